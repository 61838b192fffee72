#pragma once

#include <string>
#include <string_view>

// How values that may carry credentials are written into log lines.
namespace nimbra::utils {

// Returns the share link with its user id (between the first "://" and the first "@" after it)
// replaced by a mask; a link without both is returned unchanged.
std::string mask_share_link(std::string_view link);

// Returns a subscription for the log: an address as its scheme and host alone, anything else
// (pasted Base64 text) as its length.
std::string mask_subscription(std::string_view sub);

// Returns Base64 content as its length.
std::string mask_base64(std::string_view content);

}  // namespace nimbra::utils
