#include "config/settings_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "text/log_masks.h"

namespace nimbra::config {
namespace {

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

// What the reader may write after the piece of the file it quotes: nothing, or the token it
// expected instead.
constexpr std::array<std::string_view, 17> reader_endings = {
    "",
    "; expected <uninitialized>",
    "; expected true literal",
    "; expected false literal",
    "; expected null literal",
    "; expected string literal",
    "; expected number literal",
    "; expected '['",
    "; expected '{'",
    "; expected ']'",
    "; expected '}'",
    "; expected ':'",
    "; expected ','",
    "; expected <parse error>",
    "; expected end of input",
    "; expected '[', '{', or a literal",
    "; expected unknown token",
};

// Returns where the quote that closes the piece of the file starting at `piece_begin` stands: the
// piece may hold quotes and "; expected" itself, so it is taken to run up to the longest of the
// reader's endings that closes the message, or to the end of the message when none does.
std::size_t closing_quote(std::string_view reason, std::size_t piece_begin) {
  auto closing = reason.size();
  for (const auto ending : reader_endings) {
    if (reason.size() < piece_begin + ending.size() + 1 || !reason.ends_with(ending)) {
      continue;
    }
    const auto quote = reason.size() - ending.size() - 1;
    if (reason[quote] == '\'' && quote < closing) {
      closing = quote;
    }
  }
  return closing;
}

// The reader quotes the piece of the file where it stopped ("last read: '<piece>'") or the number
// it could not hold ("parsing '<number>'"). In a text that does not parse any piece may be the
// subscription or a link with its user id, so the piece is shown by its length alone, and what
// stays shown is always the reader's own text.
std::string masked_reason(std::string_view reason) {
  for (const std::string_view lead : {"; last read: '", "number overflow parsing '"}) {
    const auto begin = reason.find(lead);
    if (begin == std::string_view::npos) {
      continue;
    }
    const auto piece_begin = begin + lead.size();
    const auto closing = closing_quote(reason, piece_begin);
    const auto ending = closing < reason.size() ? reason.substr(closing + 1) : std::string_view();
    return std::string(reason.substr(0, piece_begin - 1))
        .append(text::mask_base64(reason.substr(piece_begin, closing - piece_begin)))
        .append(ending);
  }
  return std::string(reason);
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
        return masked_reason(rest) + " at line " + line + " column " + column;
      }
    }
  }
  return masked_reason(what) + " at line 1 column " + std::to_string(e.byte);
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
    return unexpected(masked_reason(reader_text(e)));
  }
}

}  // namespace nimbra::config
