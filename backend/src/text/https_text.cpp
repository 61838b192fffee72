/*
 * Wraps the HTTPS GET so that bodies come back as UTF-8 text.
 */
#include "text/https_text.h"

#include "text/log_masks.h"
#include "text/utf8.h"

namespace nimbra::text {

expected<std::string, platform::https_failure> fetch_text(
    std::string_view url, const std::optional<platform::https_header>& header) {
  auto body = platform::https_get(url, header);
  if (!body) {
    auto failure = std::move(body).error();
    // Every copy of the full url in the failure text becomes its masked form.
    failure.text = mask_address_in(failure.text, url);
    return unexpected(std::move(failure));
  }
  return to_utf8_lossy(*body);
}

}  // namespace nimbra::text
