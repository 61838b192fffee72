/*
 * Splits dotted version texts into numeric pieces and compares them piece by piece. A piece that
 * cannot be read counts as 0, and only positions present in both versions are compared.
 */
#include "commands/version_pieces.h"

#include <algorithm>
#include <limits>

namespace nimbra::commands {
namespace {

std::uint32_t piece_value(std::string_view piece) {
  if (piece.starts_with('+')) {
    piece.remove_prefix(1);
  }
  if (piece.empty()) {
    return 0;
  }
  std::uint64_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') {
      return 0;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value never overflows; for example "4294967296"
    // gives 0.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return 0;
    }
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::uint32_t> version_pieces(std::string_view text) {
  std::vector<std::uint32_t> pieces;
  for (;;) {
    const auto stop = text.find('.');
    // substr with npos takes the rest of the text, so "1..2" gives the pieces 1, 0, 2 and an empty
    // text gives one piece, 0.
    pieces.push_back(piece_value(text.substr(0, stop)));
    if (stop == std::string_view::npos) {
      return pieces;
    }
    text.remove_prefix(stop + 1);
  }
}

bool is_newer_version(std::string_view built_in, std::string_view offered) {
  const auto ours = version_pieces(built_in);
  const auto theirs = version_pieces(offered);
  const auto common = std::min(ours.size(), theirs.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (ours[i] != theirs[i]) {
      return ours[i] < theirs[i];
    }
  }
  // When all common pieces are equal the result is not newer; for example "1.2" against "1.2.1"
  // gives false.
  return false;
}

}  // namespace nimbra::commands
