#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/log.h"
#include "text/log_pieces.h"

// The log as the system's own code writes it: a fixed format and the pieces it names, never a
// finished string (text/log_pieces.h lists the pieces).
namespace nimbra::log {

namespace detail {

inline constexpr std::size_t lone_brace = static_cast<std::size_t>(-1);

// Returns how many "{}" slots the format holds, or lone_brace when a brace stands anywhere else.
constexpr std::size_t slot_count(std::string_view format) {
  std::size_t slots = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{' && i + 1 < format.size() && format[i + 1] == '}') {
      ++slots;
      ++i;
    } else if (format[i] == '{' || format[i] == '}') {
      return lone_brace;
    }
  }
  return slots;
}

void format_needs_one_slot_per_piece();

template <class Piece>
void append_slot(std::string& line, std::string_view& rest, const Piece& piece) {
  const auto slot = rest.find("{}");
  line.append(rest.substr(0, slot));
  append(line, piece);
  rest.remove_prefix(slot + 2);
}

}  // namespace detail

// The fixed text of a log line with one "{}" for each piece, known when the program is built; a
// runtime text, another brace or a slot count that differs from the pieces does not compile.
template <log_piece... Pieces>
class line_format {
 public:
  template <class Text>
  requires std::convertible_to<const Text&, std::string_view>
  consteval line_format(const Text& text) : text_(text) {
    if (detail::slot_count(text_) != sizeof...(Pieces)) {
      detail::format_needs_one_slot_per_piece();
    }
  }
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

template <class... Pieces>
using format_for = line_format<std::type_identity_t<Pieces>...>;

// Returns the line: the format's text with each "{}" replaced by the next piece as its kind writes
// it.
template <log_piece... Pieces>
std::string line_text(format_for<Pieces...> format, const Pieces&... pieces) {
  std::string line;
  std::string_view rest = format.text();
  (detail::append_slot(line, rest, pieces), ...);
  line.append(rest);
  return line;
}

// Logs the line at Info under `target` and returns its text.
template <log_piece... Pieces>
std::string info(std::string_view target, format_for<Pieces...> format, const Pieces&... pieces) {
  auto line = line_text<Pieces...>(format, pieces...);
  detail::write(level::info, target, line);
  return line;
}

// Logs the line at Error under `target` and returns its text, for a failure that answers with it.
template <log_piece... Pieces>
std::string error(std::string_view target, format_for<Pieces...> format, const Pieces&... pieces) {
  auto line = line_text<Pieces...>(format, pieces...);
  detail::write(level::error, target, line);
  return line;
}

}  // namespace nimbra::log
