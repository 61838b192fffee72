/*
 * Renders an AppError as its variant name with its text quoted and escaped, as in
 * Xray("bad\nline"). Also wraps a start's result in a three-line Ok or Err layout indented by four
 * spaces.
 */
#include "cores/app_error.h"

#include <cstdio>
#include <string_view>

namespace nimbra::cores {
namespace {

// Main is also the answer for any value outside the three listed.
std::string_view variant_name(AppError::variant kind) {
  switch (kind) {
    case AppError::variant::Xray:
      return "Xray";
    case AppError::variant::Config:
      return "Config";
    case AppError::variant::Main:
      break;
  }
  return "Main";
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string diagnostic_form(const AppError& error) {
  return std::string(variant_name(error.kind)) + "(" + quoted(error.text) + ")";
}

std::string multi_line_form(const core_start& result) {
  if (result) {
    return "Ok(\n    (),\n)";
  }
  return "Err(\n    " + diagnostic_form(result.error()) + ",\n)";
}

}  // namespace nimbra::cores
