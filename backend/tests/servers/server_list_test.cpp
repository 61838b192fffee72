/*
 * Drives the get_servers and test_servers commands through a started application. Each test writes
 * the settings file first, then compares the JSON answer and the new log lines. The rows fix how
 * each settings shape is listed: ids are positions in the servers array, names come from an
 * entry's keys, and domain, port and country code are derived as the rows show. The last test
 * measures loopback servers and expects reachable servers by rising speed, then unreachable ones.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "servers/loopback.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

using nlohmann::json;

// Builds the expected wire form of one server. speed defaults to 0 and is_running is false, as
// get_servers reports them without a test.
json server(int id, const std::string& name, const std::string& domain, int port,
            const std::string& country_code, int speed = 0) {
  return {{"id", id},
          {"name", name},
          {"domain", domain},
          {"port", port},
          {"speed", speed},
          {"is_running", false},
          {"country_code", country_code}};
}

// Answers are compared after sorting by id, so the rows do not depend on the order in which
// entries come back.
json by_id(json list) {
  std::sort(list.begin(), list.end(),
            [](const json& a, const json& b) { return a["id"] < b["id"]; });
  return list;
}

bool logged(const std::vector<std::string>& lines, std::string_view message) {
  return std::find(lines.begin(), lines.end(), message) != lines.end();
}

class server_list : public testing::started_app {};

// no_servers_line marks the shapes that log "No servers in config found": a missing servers
// member, a servers member that is not an array, a file that is not JSON, and a document that is
// not an object. An empty array is listed without that line.
TEST_F(server_list, settings_documents_as_listed) {
  struct row {
    const char* name;
    std::string settings;
    // Expected answer in id order. An entry without a key is skipped but still uses up its
    // position, so the third entry gets id 2. Of two keys, the smaller in sort order names the
    // server. The port is kept only when it is a JSON integer from 0 to 65535; a text, a fraction,
    // 1e3, a negative number, 65536, null or a missing port all give 0.
    json servers;
    // A domain that is not a text is listed as its JSON text with every double quote removed:
    // 12345 becomes "12345" and a missing domain becomes "null". A text with escapes keeps them
    // but loses its quotes, so a"b\c is listed as a\b\\c.
    bool no_servers_line;
  };
  // A name whose first two bytes are not whole characters gets an empty country_code, as do
  // one-letter and empty names. The example.com row still gets the first two letters of its name
  // and a speed of 0.
  const std::vector<row> rows = {
      {"no servers key", R"({"sub":""})", json::array(), true},
      {"servers holding a text", R"({"servers":"DE x"})", json::array(), true},
      {"a settings file that is not JSON", "not json", json::array(), true},
      {"a document that is an array", R"([{"DE x":{"domain":"a","port":1}}])", json::array(), true},
      {"an empty array", R"({"servers":[]})", json::array(), false},
      {"entries without a server keep their positions",
       R"({"servers":[5,{},{"DE one":{"domain":"a.example","port":443}}]})",
       {server(2, "DE one", "a.example", 443, "DE")},
       false},
      {"of two keys the smaller names the server",
       R"({"servers":[{"US b":{"domain":"b.example","port":2},"NL a":{"domain":"a.example","port":1}}]})",
       {server(0, "NL a", "a.example", 1, "NL")},
       false},
      {"a value that is a text",
       R"({"servers":[{"FR x":"text"}]})",
       {server(0, "FR x", "null", 0, "FR")},
       false},
      {"port forms",
       R"({"servers":[{"P1":{"domain":"h","port":"443"}},{"P2":{"domain":"h","port":65535}},)"
       R"({"P3":{"domain":"h","port":65536}},{"P4":{"domain":"h","port":443.5}},)"
       R"({"P5":{"domain":"h","port":-1}},{"P6":{"domain":"h","port":0}},)"
       R"({"P7":{"domain":"h","port":1e3}},{"P8":{"domain":"h"}},{"P9":{"domain":"h","port":null}}]})",
       {server(0, "P1", "h", 0, "P1"), server(1, "P2", "h", 65535, "P2"),
        server(2, "P3", "h", 0, "P3"), server(3, "P4", "h", 0, "P4"), server(4, "P5", "h", 0, "P5"),
        server(5, "P6", "h", 0, "P6"), server(6, "P7", "h", 0, "P7"), server(7, "P8", "h", 0, "P8"),
        server(8, "P9", "h", 0, "P9")},
       false},
      {"domain forms",
       R"({"servers":[{"D1":{"domain":12345,"port":1}},{"D2":{"port":1}},)"
       R"({"D3":{"domain":"a\"b\\c","port":1}},{"D4":{"domain":"\u00e9\n","port":1}}]})",
       {server(0, "D1", "12345", 1, "D1"), server(1, "D2", "null", 1, "D2"),
        server(2, "D3", "a\\b\\\\c", 1, "D3"), server(3, "D4", "\xC3\xA9\\n", 1, "D4")},
       false},
      {"names without a country code are listed with an empty one",
       "{\"servers\":[{\"A\":{\"domain\":\"h\",\"port\":1}},{\"\":{\"domain\":\"h\",\"port\":1}},"
       "{\"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Berlin\":{\"domain\":\"h\",\"port\":1}},"
       "{\"A\xC3\xA9\":{\"domain\":\"h\",\"port\":1}},"
       "{\"\xC3\x91u\":{\"domain\":\"h\",\"port\":1}}]}",
       {server(0, "A", "h", 1, ""), server(1, "", "h", 1, ""),
        server(2, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Berlin", "h", 1, ""),
        server(3, "A\xC3\xA9", "h", 1, ""), server(4, "\xC3\x91u", "h", 1, "\xC3\x91")},
       false},
      {"the reserved example domain is listed untested",
       R"({"servers":[{"Expires 2030-01-01":{"domain":"example.com","port":443}}]})",
       {server(0, "Expires 2030-01-01", "example.com", 443, "Ex")},
       false},
  };
  // Each row rewrites the settings file and drops the earlier log lines. The log of get_servers
  // must then start with "Getting servers".
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), r.settings);
    new_log_lines();
    const auto answer = invoke("get_servers");
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(by_id(answer.value), r.servers);
    const auto lines = new_log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Getting servers");
    EXPECT_EQ(logged(lines, "No servers in config found"), r.no_servers_line);
  }
}

// nlohmann::json keeps object members sorted by key, so the dumped answer lists them
// alphabetically.
TEST_F(server_list, the_wire_form_lists_its_keys_in_sorted_order) {
  testing::write_file(config_file(),
                      R"({"servers":[{"DE one":{"domain":"a.example","port":443}}]})");
  const auto answer = invoke("get_servers");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value.dump(),
            R"([{"country_code":"DE","domain":"a.example","id":0,"is_running":false,)"
            R"("name":"DE one","port":443,"speed":0}])");
}

// With no servers, nothing is logged after the settings are read: the last line is the one from
// the read itself.
TEST_F(server_list, an_empty_array_logs_nothing_after_the_settings_are_read) {
  testing::write_file(config_file(), R"({"servers":[]})");
  new_log_lines();
  EXPECT_EQ(invoke("test_servers", {{"timeout", 1}}).value, json::array());
  const auto lines = new_log_lines();
  EXPECT_EQ(lines.front(), "Testing servers");
  EXPECT_EQ(lines.back(), "Successfully read config");
}

// That the example domain is never contacted shows behind a resolver that answers it (slow_dns).
TEST_F(server_list, tests_order_reachable_servers_first_and_the_example_domain_among_the_last) {
  // Ids follow the push order: 0 is the closed port, 1 the example domain, and 2 and 3 the two
  // listeners. The example domain points at a listening port yet must come out unreachable. The
  // server whose name starts with a flag has no country code but is still measured.
  testing::loopback_listener first;
  testing::loopback_listener second;
  const auto closed = testing::closed_loopback_port();
  json servers = json::array();
  servers.push_back({{"XX closed", {{"domain", "127.0.0.1"}, {"port", closed}}}});
  servers.push_back({{"Expires", {{"domain", "example.com"}, {"port", first.port()}}}});
  servers.push_back({{"DE up", {{"domain", "127.0.0.1"}, {"port", first.port()}}}});
  servers.push_back({{"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA up",
                      {{"domain", "127.0.0.1"}, {"port", second.port()}}}});
  testing::write_file(config_file(), json{{"servers", servers}}.dump());
  new_log_lines();

  const auto answer = invoke("test_servers", {{"timeout", 5}});
  ASSERT_TRUE(answer.ok) << answer.value;
  ASSERT_EQ(answer.value.size(), 4u);
  std::vector<int> reachable;
  std::vector<int> unreachable;
  std::int64_t last_speed = 0;
  // Walking the answer in order, every reachable server must come before the first unreachable
  // one, and speeds must not fall. Unreachable servers carry exactly -1.
  for (const auto& s : answer.value) {
    EXPECT_EQ(s["is_running"], false);
    const auto speed = s["speed"].get<std::int64_t>();
    (speed >= 0 ? reachable : unreachable).push_back(s["id"].get<int>());
    if (speed >= 0) {
      EXPECT_TRUE(unreachable.empty()) << "a reachable server after an unreachable one";
      EXPECT_GE(speed, last_speed);
      last_speed = speed;
    } else {
      EXPECT_EQ(speed, -1);
    }
  }
  // Sorting the ids makes the membership checks independent of which listener answered faster.
  std::sort(reachable.begin(), reachable.end());
  std::sort(unreachable.begin(), unreachable.end());
  EXPECT_EQ(reachable, (std::vector<int>{2, 3}));
  EXPECT_EQ(unreachable, (std::vector<int>{0, 1}));
  EXPECT_EQ(new_log_lines().front(), "Testing servers");
}

}  // namespace
}  // namespace nimbra::commands
