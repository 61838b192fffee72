/*
 * Checks version_pieces, which splits a version text at each full stop into unsigned 32-bit
 * numbers, and is_newer_version against 0.2.3, each through a table run under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "commands/version_pieces.h"

namespace nimbra::commands {
namespace {

TEST(version_pieces, split_at_every_full_stop_and_read_strictly) {
  struct row {
    const char* name;
    std::string_view text;
    std::vector<std::uint32_t> pieces;
  };
  // Each piece is read on its own: an empty piece, or one with a blank, line break, letter, minus,
  // two plus signs or a value above 4294967295, becomes 0, so " 1.2" gives {0, 2}.
  const std::vector<row> rows = {
      {"a dotted version", "0.2.3", {0, 2, 3}},
      {"no full stop", "7", {7}},
      {"empty text", "", {0}},
      {"leading, doubled and trailing stops", ".1..2.", {0, 1, 0, 2, 0}},
      {"one plus sign", "+1.0", {1, 0}},
      {"two plus signs", "++1", {0}},
      {"a plus sign alone", "+", {0}},
      {"a minus sign", "-1", {0}},
      {"a blank", " 1.2", {0, 2}},
      {"a line break", "0.2.4\n", {0, 2, 0}},
      {"a letter", "v1.0.0", {0, 0, 0}},
      {"the largest piece", "4294967295", {4294967295u}},
      {"a piece too large", "4294967296.0.0", {0, 0, 0}},
      {"leading zeros", "007", {7}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(version_pieces(r.text), r.pieces);
  }
}

TEST(is_newer_version, compares_piece_by_piece_over_the_shorter_list) {
  struct row {
    std::string_view offered;
    bool newer;
  };
  const std::vector<row> rows = {
      {"0.2.3", false},          {"0.2.4", true},   {"0.3", true},    {"1", true},
      {"0.2.10", true},          {"0.2", false},    {"0.1.9", false}, {"0.2.3.1", false},
      {"0.2.4\n", false},        {"v1.0.0", false}, {"+1.0.0", true}, {"", false},
      {"4294967296.0.0", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.offered));
    EXPECT_EQ(is_newer_version("0.2.3", r.offered), r.newer);
  }
}

}  // namespace
}  // namespace nimbra::commands
