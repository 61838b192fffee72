/*
 * Tests the commands that set and clear the is_clash and is_tun flags; each answers null and logs
 * its own line first and "Write config" last.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace nimbra::commands {
namespace {

using nlohmann::json;

class mode_commands : public testing::started_app {};

TEST_F(mode_commands, flags_start_unset_and_follow_the_commands) {
  EXPECT_EQ(invoke("is_clash").value, false);
  EXPECT_EQ(invoke("is_tun").value, false);
  EXPECT_TRUE(std::filesystem::exists(config_file()));

  struct step {
    const char* command;
    const char* first_line;
    bool clash;
    bool tun;
  };
  // The two flags are separate: enabling Clash keeps TUN on, and enabling a flag that is already
  // set changes nothing.
  const std::vector<step> steps = {
      {"enable_tun", "ENABLE TUN", false, true},
      {"enable_clash", "ENABLE CLASH", true, true},
      {"enable_clash", "ENABLE CLASH", true, true},
      {"disable_tun", "DISABLE TUN", true, false},
      {"disable_clash", "DISABLE CLASH", false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.command);
    new_log_lines();
    const auto answer = invoke(s.command);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, nullptr);
    const auto lines = new_log_lines();
    EXPECT_EQ(lines.front(), s.first_line);
    EXPECT_EQ(lines.back(), "Write config");
    EXPECT_EQ(invoke("is_clash").value, s.clash);
    EXPECT_EQ(invoke("is_tun").value, s.tun);
  }
}

TEST_F(mode_commands, clearing_an_absent_flag_writes_false) {
  testing::write_file(config_file(), R"({"sub":"x"})");
  EXPECT_TRUE(invoke("disable_clash").ok);
  // Clearing an absent flag adds it as false; the keys come out in sorted order, and sub is kept.
  EXPECT_EQ(testing::read_file(config_file()), R"({"is_clash":false,"sub":"x"})");
}

}  // namespace
}  // namespace nimbra::commands
