#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nimbra::platform {

// Returns whether `text` starts with `prefix`, letters compared in either case.
inline bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace nimbra::platform
