/*
 * Drives the subscription and server-list commands through invoke against a settings file written
 * fresh for each case. Each case then checks the answer's ok flag and value, the settings file and
 * servers folder afterwards, and the log lines the command adds. A call to new_log_lines before
 * each command drops the earlier lines, so the next call returns only that command's lines. The
 * table-driven tests loop over rows under SCOPED_TRACE, so a failing row is named in the output.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "import_fixture.h"

namespace nimbra::commands {
namespace {

using nlohmann::json;
using testing::to_base64;

// The fragment after '#' becomes the server's name and the host names its file, as the update_sub
// import test below shows: link_a gives "A" and a.example.json.
const std::string link_a = "trojan://pass-a@a.example:443#A";
const std::string link_m = "trojan://pass-m@m.example:443#M";

class subscription_commands : public testing::app_fixture {};

// get_sub refuses a stored text under 4 bytes, a missing sub and settings that do not parse, and
// logs the refused value as JSON (null when there is none). A text of 4 bytes or more is answered
// as stored, unescaped. Numbers are refused too, but a 6-digit number is refused without the log
// line that a 2-digit one gets.
TEST_F(subscription_commands, get_sub_refuses_short_texts_and_answers_the_others) {
  struct row {
    const char* name;
    const char* settings;
    bool ok;
    json answer;
    const char* error_line;
  };
  const std::vector<row> rows = {
      {"the default empty text", R"({"sub":""})", false, false,
       R"(Tried to get an invalid sub: "")"},
      {"no sub at all", R"({})", false, false, "Tried to get an invalid sub: null"},
      {"settings that do not parse", "oops", false, false, "Tried to get an invalid sub: null"},
      {"a text of 3 bytes", R"({"sub":"abc"})", false, false,
       R"(Tried to get an invalid sub: "abc")"},
      {"a text of 4 bytes", R"({"sub":"abcd"})", true, "abcd", nullptr},
      {"an escaped text is answered unescaped", R"({"sub":"a\"b\\c"})", true, "a\"b\\c", nullptr},
      {"a number of 6 digits", R"({"sub":123456})", false, false, nullptr},
      {"a short number", R"({"sub":12})", false, false, "Tried to get an invalid sub: 12"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), r.settings);
    new_log_lines();
    const auto answer = invoke("get_sub");
    EXPECT_EQ(answer.ok, r.ok);
    EXPECT_EQ(answer.value, r.answer);
    const auto lines = new_log_lines();
    // A null error_line makes the check stricter: no refusal line of any kind may appear.
    if (r.error_line != nullptr) {
      EXPECT_EQ(count(lines, r.error_line), 1u);
    } else {
      EXPECT_FALSE(has_line_starting(lines, "Tried to get an invalid sub"));
    }
  }
}

// With a sub shorter than 6 bytes, or none at all, update_sub still empties servers and deletes
// the servers folder before it refuses. It logs one refusal and starts no import.
TEST_F(subscription_commands, update_sub_clears_first_and_refuses_short_subscriptions) {
  for (const char* before :
       {R"({"sub":"abcd","servers":[{"x":{}}]})", R"({"servers":[{"x":{}}]})"}) {
    SCOPED_TRACE(before);
    testing::write_file(config_file(), before);
    std::filesystem::create_directories(servers_dir());
    testing::write_file(servers_dir() / "x.json", "{}");
    new_log_lines();
    const auto answer = invoke("update_sub");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, false);
    const auto lines = new_log_lines();
    // "Updating sub" must come before the clearing and the refusal.
    EXPECT_EQ(lines.front(), "Updating sub");
    EXPECT_EQ(count(lines, "Tried to get an invalid sub"), 1u);
    EXPECT_EQ(count(lines, "Adding sub"), 0u);
    EXPECT_EQ(settings()["servers"], json::array());
    EXPECT_FALSE(std::filesystem::exists(servers_dir()));
  }
  // The folder stays gone until an import makes it again.
  const auto added = invoke("add_server", {{"s", link_a}});
  EXPECT_FALSE(added.ok);
  EXPECT_EQ(added.value, "ERROR: Could not create the server");
}

// update_sub needs 6 bytes where get_sub needs 4: 5 bytes is refused, while 6 and 7 start an
// import. These texts are not real subscriptions, so the answer is false either way.
TEST_F(subscription_commands, update_sub_imports_a_stored_text_of_6_bytes_or_more) {
  struct row {
    const char* sub;
    bool imported;
  };
  const std::vector<row> rows = {{"abcde", false}, {"abcdef", true}, {"abcdefg", true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sub);
    testing::write_file(config_file(), json{{"servers", json::array()}, {"sub", r.sub}}.dump());
    new_log_lines();
    EXPECT_EQ(invoke("update_sub").value, false);
    const auto lines = new_log_lines();
    EXPECT_EQ(count(lines, "Tried to get an invalid sub"), r.imported ? 0u : 1u);
    EXPECT_EQ(count(lines, "Adding sub"), r.imported ? 1u : 0u);
  }
}

// The stored value ab\cdefgh (9 characters) is dumped as the JSON text "ab\\cdefgh". With its
// quotes stripped, that gives the 10-character ab\\cdefgh, which is stored back and logged by its
// length.
TEST_F(subscription_commands, update_sub_stores_and_imports_the_quote_stripped_text) {
  testing::write_file(config_file(), R"({"sub":"ab\\cdefgh","servers":[]})");
  new_log_lines();
  EXPECT_EQ(invoke("update_sub").value, false);
  EXPECT_EQ(settings()["sub"], "ab\\\\cdefgh");
  const auto lines = new_log_lines();
  EXPECT_EQ(count(lines, "Sub in config: [10 characters]"), 1u);
  EXPECT_EQ(count(lines, "Adding sub"), 1u);
  EXPECT_EQ(count(lines, "Updated sub"), 1u);
  EXPECT_EQ(count(lines, "Adding sub xray: [10 characters]"), 1u);
}

// The subscription is the Base64 of link_a. The old entry and old.json are replaced: first by the
// subscription's server, then by the hand-added link. Each is listed by name with its domain and
// port and written as <host>.json.
TEST_F(subscription_commands, update_sub_imports_the_subscription_then_the_hand_added_links) {
  const std::string sub = to_base64(link_a);
  testing::write_file(config_file(), R"({"manual_servers":[")" + link_m +
                                         R"("],"servers":[{"old":{}}],"sub":")" + sub + R"("})");
  std::filesystem::create_directories(servers_dir());
  testing::write_file(servers_dir() / "old.json", "{}");
  const auto answer = invoke("update_sub");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, true);
  EXPECT_EQ(
      settings()["servers"],
      json::parse(
          R"([{"A":{"domain":"a.example","port":443}},{"M":{"domain":"m.example","port":443}}])"));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json", "m.example.json"}));
}

// The address holds a quote. The request path shows that add_sub fetches the address with the
// quote, while the settings keep it with every quote removed.
TEST_F(subscription_commands, add_sub_stores_the_text_without_quotes_after_the_import) {
  testing::https_test_server server;
  server.trust();
  // serve_file stores the quote as %22 in the file name; the server still answers the route with
  // the quote.
  server.serve_file("s\"q", to_base64(link_a));
  const std::string address = server.url("/files/s\"q");
  testing::write_file(config_file(), R"({"servers":[]})");
  new_log_lines();
  const auto answer = invoke("add_sub", {{"sub", address}});
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(server.requests().at(0).path, "/files/s\"q");
  std::string stripped = address;
  std::erase(stripped, '"');
  EXPECT_EQ(settings()["sub"], stripped);
  const auto lines = new_log_lines();
  // The address as scheme and host alone: without the test server's port.
  EXPECT_EQ(lines.front(), "Adding sub: https://127.0.0.1");
  EXPECT_EQ(count(lines, "Updated sub"), 1u);
}

// A failed import answers false, logs no "Updated sub" and keeps the sub that was stored before.
TEST_F(subscription_commands, add_sub_that_fails_answers_false_and_stores_nothing_more) {
  testing::write_file(config_file(), R"({"servers":[],"sub":"kept"})");
  new_log_lines();
  const auto answer = invoke("add_sub", {{"sub", "not base64"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, false);
  EXPECT_EQ(count(new_log_lines(), "Updated sub"), 0u);
  EXPECT_EQ(settings()["sub"], "kept");
}

// Only the text elements of an array are answered. A missing key, a non-array value, or settings
// that are themselves an array all give an empty array, and the command still succeeds.
TEST_F(subscription_commands, get_manual_servers_answers_the_texts_only) {
  struct row {
    const char* settings;
    json answer;
  };
  const std::vector<row> rows = {
      {R"({"manual_servers":["a",1,null,"b"]})", json::array({"a", "b"})},
      {R"({})", json::array()},
      {R"({"manual_servers":"a"})", json::array()},
      {"[1]", json::array()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.settings);
    testing::write_file(config_file(), r.settings);
    new_log_lines();
    const auto answer = invoke("get_manual_servers");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, r.answer);
    EXPECT_EQ(new_log_lines().front(), "Getting manual servers");
  }
}

TEST_F(subscription_commands, delete_manual_server_removes_one_link_by_its_index) {
  testing::write_file(config_file(), R"({"manual_servers":["a","b","c"]})");
  new_log_lines();
  // Success answers null, and the settings file is rewritten as compact JSON.
  EXPECT_EQ(invoke("delete_manual_server", {{"server", 1}}).value, nullptr);
  EXPECT_EQ(testing::read_file(config_file()), R"({"manual_servers":["a","c"]})");
  const auto lines = new_log_lines();
  EXPECT_EQ(lines.front(), "Deleting manual server");
  EXPECT_EQ(lines.back(), "Deleted manual server");

  // Removing the last link leaves an empty array; the key is kept.
  testing::write_file(config_file(), R"({"manual_servers":["a"]})");
  EXPECT_TRUE(invoke("delete_manual_server", {{"server", 0}}).ok);
  EXPECT_EQ(testing::read_file(config_file()), R"({"manual_servers":[]})");
}

// The settings texts carry a space after the colon, so comparing the file byte for byte proves
// that it was not rewritten. Each case fails with a text answer.
TEST_F(subscription_commands, delete_manual_server_out_of_range_changes_nothing) {
  for (const char* before : {R"({"manual_servers": ["a"]})", R"({"manual_servers": "a"})", "{}"}) {
    SCOPED_TRACE(before);
    testing::write_file(config_file(), before);
    new_log_lines();
    const auto answer = invoke("delete_manual_server", {{"server", 1}});
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.value.is_string());
    EXPECT_EQ(testing::read_file(config_file()), before);
    EXPECT_EQ(count(new_log_lines(), "Deleted manual server"), 0u);
  }
}

// get_selected_server answers the value's JSON text with its quotes removed. An empty text stays
// empty, a missing key gives "null" and 7 gives "7". The value a"b\c dumps as "a\"b\\c", and
// dropping every quote leaves a\b\\c.
TEST_F(subscription_commands, selected_server_round_trip) {
  struct row {
    const char* settings;
    json answer;
  };
  const std::vector<row> rows = {
      {R"({"selected_server":""})", ""},
      {R"({})", "null"},
      {R"({"selected_server":"a.example"})", "a.example"},
      {R"({"selected_server":"a\"b\\c"})", "a\\b\\\\c"},
      {R"({"selected_server":7})", "7"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.settings);
    testing::write_file(config_file(), r.settings);
    EXPECT_EQ(invoke("get_selected_server").value, r.answer);
  }

  testing::write_file(config_file(), R"({"sub":"x"})");
  new_log_lines();
  EXPECT_EQ(invoke("set_selected_server", {{"server", "b.example"}}).value, nullptr);
  // Keys come out in sorted order, so selected_server is written before sub.
  EXPECT_EQ(testing::read_file(config_file()), R"({"selected_server":"b.example","sub":"x"})");
  EXPECT_EQ(invoke("get_selected_server").value, "b.example");
  const auto lines = new_log_lines();
  EXPECT_EQ(lines.front(), "Setting selected server");
  EXPECT_EQ(count(lines, "Updated sub"), 1u);
  EXPECT_EQ(count(lines, "Getting selected server"), 1u);
}

// When the settings are a JSON array, every command that writes fails and leaves the file byte for
// byte. Each answer is the command's own error value, or a text that names the key and the
// settings' kind.
TEST_F(subscription_commands, commands_that_write_fail_on_settings_that_are_not_an_object) {
  struct row {
    const char* command;
    json args;
    json answer;
  };
  // The commands whose error value is false answer false; the single-link import reads "servers"
  // and check_auto_support reads "sub" before they write, and they answer their own texts.
  const std::vector<row> rows = {
      {"enable_clash", json::object(), R"(cannot access key "is_clash" in JSON array)"},
      {"disable_clash", json::object(), R"(cannot access key "is_clash" in JSON array)"},
      {"enable_tun", json::object(), R"(cannot access key "is_tun" in JSON array)"},
      {"disable_tun", json::object(), R"(cannot access key "is_tun" in JSON array)"},
      {"get_new", json::object(), R"(cannot access key "new" in JSON array)"},
      {"set_selected_server",
       {{"server", "b.example"}},
       R"(cannot access key "selected_server" in JSON array)"},
      {"delete_manual_server",
       {{"server", 0}},
       R"(cannot access key "manual_servers" in JSON array)"},
      {"add_sub", {{"sub", to_base64(link_a)}}, false},
      {"update_sub", json::object(), false},
      {"add_server", {{"s", link_a}}, "ERROR: servers is not an array"},
      {"check_auto_support", json::object(), "ERROR: sub is not a text"},
  };
  // The object inside the array holds manual_servers, so each command has to refuse the top-level
  // array rather than find the key one level down.
  const std::string before = R"(["a",{"manual_servers":["b"]}])";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    testing::write_file(config_file(), before);
    // The servers folder exists, so add_server's failure cannot come from a missing folder.
    std::filesystem::create_directories(servers_dir());
    const auto answer = invoke(r.command, r.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, r.answer);
    EXPECT_EQ(testing::read_file(config_file()), before);
  }
}

// For the other non-object kinds, the error text ends with that kind's name: boolean, number or
// string.
TEST_F(subscription_commands, delete_manual_server_names_the_kind_of_settings_it_cannot_change) {
  struct row {
    const char* before;
    const char* kind;
  };
  const std::vector<row> rows = {{"true", "boolean"}, {"0", "number"}, {R"("text")", "string"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.before);
    testing::write_file(config_file(), r.before);
    const auto answer = invoke("delete_manual_server", {{"server", 0}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, std::string(R"(cannot access key "manual_servers" in JSON )") + r.kind);
    EXPECT_EQ(testing::read_file(config_file()), r.before);
  }
}

}  // namespace
}  // namespace nimbra::commands
