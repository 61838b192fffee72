#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "shell/asset_table.h"

namespace nimbra::shell {

// A page file as the web view receives it.
struct served_asset {
  std::string body;
  std::string_view content_type;
};

// Finds the file that answers a request for `request_path`: one trailing "/" dropped, the path
// percent-decoded, the empty path standing for "/index.html"; on a miss the path with ".html",
// then "/index.html". The first miss is reported as a line on `misses`. Returns nullptr when even
// "/index.html" is missing.
const embedded_asset* find_asset(asset_table table, std::string_view request_path,
                                 std::ostream& misses);

// Returns the decompressed bytes of `asset`, or why they cannot be had.
expected<std::string> decompress_asset(const embedded_asset& asset);

// Returns the content type that suits the file's kind, judged by its name.
std::string_view content_type_for(std::string_view path);

// Looks the request up and decompresses what it finds; fails with "not found" on a miss.
expected<served_asset> serve_asset(asset_table table, std::string_view request_path,
                                   std::ostream& misses);

}  // namespace nimbra::shell
