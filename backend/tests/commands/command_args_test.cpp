/*
 * Tests how the command table reads arguments: the refusal texts for missing, wrongly typed and
 * out-of-range values, exact matching of command names, and that read_i32_arg and read_usize_arg
 * hand over every in-range whole number unchanged. Each refusal row fixes the whole text, which
 * names the key, the command and the cause.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "main/command_args.h"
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
  // A null, a number, a boolean, an array or an object where a text is wanted gives "invalid
  // type", as does a fraction or a text for a number. A whole number outside the range gives
  // "invalid value": 2147483648 is 2^31, one past the largest i32, and -2147483649 is one below
  // the smallest.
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

// The bridge parses the page's text, which makes every whole number of 0 or more an unsigned JSON
// number; a number built in C++ from a signed value is a signed one. Both reach the body unchanged.
TEST(command_args, hands_over_every_whole_number_in_range_unchanged) {
  struct row {
    const char* text;
    std::int64_t value;
  };
  // The range edges 2147483647 and -2147483648 are included, and each row is read both from parsed
  // text and from a signed C++ number.
  const std::vector<row> i32_rows = {
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"-1", -1},
      {"-5", -5},
      {"65536", 65536},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
  };
  for (const auto& r : i32_rows) {
    SCOPED_TRACE(r.text);
    for (const auto& args :
         {json::parse(std::string(R"({"timeout":)") + r.text + "}"), json{{"timeout", r.value}}}) {
      const auto read = read_i32_arg(args, "test_servers", "timeout");
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(*read, r.value);
    }
  }
  // The usize rows run up to the largest int64, the highest value the signed row column can hold;
  // 4294967296 is 2^32, just past a 32-bit value.
  const std::vector<row> usize_rows = {
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"4294967296", 4294967296LL},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& r : usize_rows) {
    SCOPED_TRACE(r.text);
    for (const auto& args :
         {json::parse(std::string(R"({"server":)") + r.text + "}"), json{{"server", r.value}}}) {
      const auto read = read_usize_arg(args, "delete_manual_server", "server");
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(*read, static_cast<std::uint64_t>(r.value));
    }
  }
  // 18446744073709551615 is 2^64 - 1, which only the parsed, unsigned form can carry, so it is
  // checked on its own.
  const auto largest = read_usize_arg(json::parse(R"({"server":18446744073709551615})"),
                                      "delete_manual_server", "server");
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(*largest, std::numeric_limits<std::uint64_t>::max());
}

// The index that reaches the body is the one that was sent: each one removes its own link.
TEST_F(command_table, delete_manual_server_removes_the_link_at_the_index_sent) {
  const json links = {"l0", "l1", "l2", "l3"};
  // Each index starts from the same four links, so a wrong index would remove a different link.
  for (std::size_t index = 0; index < links.size(); ++index) {
    SCOPED_TRACE(index);
    testing::write_file(config_file(), json{{"manual_servers", links}}.dump());
    // The index goes through parsed text, as the page sends it, so it arrives as an unsigned
    // number.
    const auto answer =
        invoke("delete_manual_server", json::parse(R"({"server":)" + std::to_string(index) + "}"));
    ASSERT_TRUE(answer.ok) << answer.value;
    json left = links;
    // erase with an index removes that array element, giving the list expected after the command.
    left.erase(index);
    EXPECT_EQ(json::parse(testing::read_file(config_file()))["manual_servers"], left);
  }
}

TEST_F(command_table, matches_names_exactly) {
  // Case changes, a trailing space, a prefix and the empty name all miss, and the refusal names
  // the text as it was given.
  for (const char* name : {"Start", "start ", "star", "START", ""}) {
    SCOPED_TRACE(name);
    const auto answer = invoke(name, {{"server", "x"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "command " + std::string(name) + " not found");
  }
  // is_supported ignores its arguments: both extra keys and a null argument are accepted.
  EXPECT_EQ(invoke("is_supported", {{"anything", 1}}).value, true);
  EXPECT_TRUE(invoke("is_supported", nullptr).ok);
}

TEST_F(command_table, a_refused_name_logs_nothing_and_reads_no_setting) {
  new_log_lines();
  // An unknown name and a missing key are both refused before any command body runs, so no log
  // line is written and no settings file is made.
  invoke("Start", {{"server", "x"}});
  invoke("add_sub", json::object());
  EXPECT_TRUE(new_log_lines().empty());
  EXPECT_FALSE(std::filesystem::exists(config_file()));
}

}  // namespace
}  // namespace nimbra::main
