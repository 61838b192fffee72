/*
 * Small scanners over string views for the log masks: host and scheme lengths, and ASCII
 * lower-casing. Each byte goes through the <cctype> tests after a cast to unsigned char, since a
 * negative char is undefined there.
 */
#include "text/link_text.h"

#include <cctype>

namespace nimbra::text {
namespace {

bool is(int (*test)(int), char c) {
  return test(static_cast<unsigned char>(c)) != 0;
}

template <typename Keep>
std::size_t prefix_length(std::string_view text, Keep keep) {
  std::size_t length = 0;
  while (length < text.size() && keep(text[length])) {
    ++length;
  }
  return length;
}

}  // namespace

std::size_t host_length(std::string_view text) {
  if (text.starts_with('[')) {
    const auto digits = prefix_length(
        text.substr(1), [](char c) { return is(std::isxdigit, c) || c == ':' || c == '.'; });
    // For "[::1]:443" the bracketed part has 3 characters and text[4] is ']', so the host is 5
    // bytes. A missing ']' gives 0.
    return text.size() > digits + 1 && text[digits + 1] == ']' ? digits + 2 : 0;
  }
  return prefix_length(text, [](char c) {
    // Bytes from 0x80 up pass, so UTF-8 host names in other scripts count whole.
    return is(std::isalnum, c) || c == '.' || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
}

std::size_t scheme_end(std::string_view text) {
  const auto end = text.find("://");
  if (end == std::string_view::npos || end == 0 || !is(std::isalpha, text[0])) {
    return std::string_view::npos;
  }
  const auto scheme_length = prefix_length(
      text, [](char c) { return is(std::isalnum, c) || c == '+' || c == '-' || c == '.'; });
  return scheme_length == end ? end : std::string_view::npos;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

}  // namespace nimbra::text
