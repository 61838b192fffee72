/*
 * Compiles the pattern anew on every call and searches anywhere in the address, so only anchors in
 * the pattern force a whole-address match.
 */
#include "shell/link_pattern.h"

#include <regex>
#include <string>

namespace nimbra::shell {

bool link_matches(std::string_view pattern, std::string_view address) {
  try {
    const std::regex expression{std::string(pattern), std::regex::ECMAScript};
    return std::regex_search(address.begin(), address.end(), expression);
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace nimbra::shell
