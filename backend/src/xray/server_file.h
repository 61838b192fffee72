#pragma once

#include <filesystem>

#include "platform/expected.h"
#include "xray/share_link.h"

namespace nimbra::xray {

inline constexpr std::string_view server_file_failure = "ERROR: Could not create the server";

// Writes the converted link's document as compact JSON into its file in `folder`, replacing a
// file of that name in one step: a failed write leaves the earlier file whole. The folder is not
// created.
expected<void> write_server_file(const std::filesystem::path& folder, const ConvertedLink& link);

}  // namespace nimbra::xray
