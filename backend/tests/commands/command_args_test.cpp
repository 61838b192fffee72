#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace nimbra::main {
namespace {

using nlohmann::json;

class command_table : public testing::started_app {};

TEST_F(command_table, refuses_arguments_it_cannot_read_with_the_refusal_texts) {
  struct row {
    const char* name;
    const char* command;
    json args;
    const char* refusal;
  };
  const std::vector<row> rows = {
      {"missing text", "add_sub", json::object(),
       "invalid args `sub` for command `add_sub`: command add_sub missing required key sub"},
      {"null text",
       "add_server",
       {{"s", nullptr}},
       "invalid args `s` for command `add_server`: invalid type: null, expected a borrowed string"},
      {"number for a text",
       "start",
       {{"server", 5}},
       "invalid args `server` for command `start`: invalid type: integer `5`, expected a borrowed "
       "string"},
      {"boolean for a text",
       "set_selected_server",
       {{"server", true}},
       "invalid args `server` for command `set_selected_server`: invalid type: boolean `true`, "
       "expected a borrowed string"},
      {"array for a text",
       "add_sub",
       {{"sub", json::array()}},
       "invalid args `sub` for command `add_sub`: invalid type: sequence, expected a borrowed "
       "string"},
      {"object for a text",
       "add_sub",
       {{"sub", json::object()}},
       "invalid args `sub` for command `add_sub`: invalid type: map, expected a borrowed string"},
      {"fraction for i32",
       "test_servers",
       {{"timeout", 2.5}},
       "invalid args `timeout` for command `test_servers`: invalid type: floating point `2.5`, "
       "expected i32"},
      {"past i32",
       "test_servers",
       {{"timeout", 2147483648LL}},
       "invalid args `timeout` for command `test_servers`: invalid value: integer `2147483648`, "
       "expected i32"},
      {"below i32",
       "test_servers",
       {{"timeout", -2147483649LL}},
       "invalid args `timeout` for command `test_servers`: invalid value: integer `-2147483649`, "
       "expected i32"},
      {"text for i32",
       "test_servers",
       {{"timeout", "3"}},
       "invalid args `timeout` for command `test_servers`: invalid type: string \"3\", expected "
       "i32"},
      {"negative usize",
       "delete_manual_server",
       {{"server", -1}},
       "invalid args `server` for command `delete_manual_server`: invalid value: integer `-1`, "
       "expected usize"},
      {"text for usize",
       "delete_manual_server",
       {{"server", "0"}},
       "invalid args `server` for command `delete_manual_server`: invalid type: string \"0\", "
       "expected usize"},
      {"missing usize", "delete_manual_server", json::object(),
       "invalid args `server` for command `delete_manual_server`: command delete_manual_server "
       "missing required key server"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto answer = invoke(r.command, r.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, r.refusal);
  }
}

TEST_F(command_table, reads_whole_numbers_in_range) {
  for (const long long timeout : {3LL, -5LL, -2147483648LL}) {
    SCOPED_TRACE(timeout);
    const auto answer = invoke("test_servers", {{"timeout", timeout}});
    // The refusal texts all begin with "invalid args"; a read argument reaches the body.
    EXPECT_FALSE(answer.value.is_string() &&
                 answer.value.get<std::string>().starts_with("invalid args"));
  }
}

TEST_F(command_table, matches_names_exactly) {
  for (const char* name : {"Start", "start ", "star", "START", ""}) {
    SCOPED_TRACE(name);
    const auto answer = invoke(name, {{"server", "x"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "command " + std::string(name) + " not found");
  }
  EXPECT_EQ(invoke("is_supported", {{"anything", 1}}).value, true);
  EXPECT_TRUE(invoke("is_supported", nullptr).ok);
}

TEST_F(command_table, a_refused_name_logs_nothing_and_reads_no_setting) {
  new_log_lines();
  invoke("Start", {{"server", "x"}});
  invoke("add_sub", json::object());
  EXPECT_TRUE(new_log_lines().empty());
  EXPECT_FALSE(std::filesystem::exists(config_file()));
}

}  // namespace
}  // namespace nimbra::main
