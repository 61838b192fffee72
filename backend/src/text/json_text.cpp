/*
 * Two small JSON text helpers: a compact dump and quote stripping.
 */
#include "text/json_text.h"

#include <algorithm>

namespace nimbra::text {

std::string compact_json(const nlohmann::json& value) {
  // An indent of -1 writes no newlines, and ensure_ascii false keeps non-ASCII as it is.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string without_quotes(std::string text) {
  std::erase(text, '"');
  return text;
}

}  // namespace nimbra::text
