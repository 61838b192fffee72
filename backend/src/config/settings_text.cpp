#include "config/settings_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "text/log_masks.h"

namespace nimbra::config {
namespace {

// The longest piece of the file, other than a text, that a description quotes as it stands.
constexpr std::size_t shown_token_bytes = 40;

// Returns the offset of the first bracket that opens a level deeper than the bound.
std::optional<std::size_t> too_deep_at(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_settings_depth) {
        return i;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::string position_text(std::string_view text, std::size_t offset) {
  const auto before = text.substr(0, offset);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto line_start = before.rfind('\n');
  const auto column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The reader quotes the piece of the file it stopped in ("last read: '<piece>'"). From its first
// quote on that piece is a text of the file, the subscription or a link with its user id, so that
// part is shown by its length; so is any other piece too long to stand in a log line.
std::string masked_reason(const std::string& reason) {
  static constexpr std::string_view opening = "; last read: '";
  const auto begin = reason.find(opening);
  if (begin == std::string::npos || !reason.ends_with('\'')) {
    return reason;
  }
  const auto piece_begin = begin + opening.size();
  const std::string_view piece(reason.data() + piece_begin, reason.size() - 1 - piece_begin);
  const auto quote = piece.find('"');
  std::string shown;
  if (quote != std::string_view::npos && quote <= shown_token_bytes) {
    shown = std::string(piece.substr(0, quote + 1)) + text::mask_base64(piece.substr(quote + 1));
  } else if (piece.size() > shown_token_bytes) {
    shown = text::mask_base64(piece);
  } else {
    return reason;
  }
  return reason.substr(0, piece_begin) + shown + "'";
}

// Returns the digits at the front of `text` and takes them off it.
std::string take_digits(std::string_view& text) {
  const auto end = std::min(text.find_first_not_of("0123456789"), text.size());
  std::string digits(text.substr(0, end));
  text.remove_prefix(end);
  return digits;
}

// Turns the JSON reader's message into "<reason> at line L column C". It is read by hand: the
// message quotes the file and may be megabytes long, deeper than std::regex's recursion goes.
std::string parse_error_text(const nlohmann::json::parse_error& e) {
  static constexpr std::string_view lead = "parse error at line ";
  static constexpr std::string_view column_lead = ", column ";
  static constexpr std::string_view reason_lead = ": ";
  const std::string_view what = e.what();
  if (const auto at = what.find(lead); at != std::string_view::npos) {
    std::string_view rest = what.substr(at + lead.size());
    const auto line = take_digits(rest);
    if (!line.empty() && rest.starts_with(column_lead)) {
      rest.remove_prefix(column_lead.size());
      const auto column = take_digits(rest);
      if (!column.empty() && rest.starts_with(reason_lead)) {
        rest.remove_prefix(reason_lead.size());
        return masked_reason(std::string(rest)) + " at line " + line + " column " + column;
      }
    }
  }
  return masked_reason(std::string(what)) + " at line 1 column " + std::to_string(e.byte);
}

// Drops the "[json.exception.<kind>.<id>] " that leads every message of the JSON reader.
std::string reader_text(const nlohmann::json::exception& e) {
  const std::string_view what = e.what();
  const auto end = what.starts_with('[') ? what.find("] ") : std::string_view::npos;
  return std::string(end == std::string_view::npos ? what : what.substr(end + 2));
}

}  // namespace

expected<nlohmann::json> parse_settings_text(std::string_view text) {
  if (const auto at = too_deep_at(text)) {
    return unexpected("nesting deeper than " + std::to_string(max_settings_depth) + " levels" +
                      position_text(text, *at));
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return unexpected(parse_error_text(e));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond the range of a double, for one.
    return unexpected(reader_text(e));
  }
}

}  // namespace nimbra::config
