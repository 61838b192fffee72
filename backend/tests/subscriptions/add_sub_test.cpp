/*
 * Tests the add_sub command, which takes either an https address to fetch or pasted Base64 text.
 * It decodes the text into one share link per line and saves sub in the settings, then adds each
 * line and then each hand-added link in turn. The fixture resets the settings to compact_defaults
 * and drains the log before every test, and steps() drops CONFIG: lines so the expected logs stay
 * short. The tests cover the exact log trail, how line breaks split the text, and which failures
 * happen before or after sub is saved. They also cover the masking of secrets and control
 * characters in the log, and a selection saved while an import runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/settings_document.h"
#include "import_fixture.h"
#include "text/log_text.h"
#include "utils/endpoints.h"
#include "xray/share_link.h"

namespace nimbra::xray {
namespace {

using nlohmann::json;
using testing::to_base64;

// Written before every test, so each import starts with no servers, no hand-added links and an
// empty sub.
constexpr const char* compact_defaults =
    R"({"auto_support":false,"manual_servers":[],"selected_server":"","servers":[],"sub":""})";
const std::string link_a = "trojan://pass-a@a.example:443?security=tls#A";
const std::string link_b = "trojan://pass-b@b.example:8443?security=tls&type=ws&path=%2Fw#B";
const std::string link_m = "vless://uuid-m@m.example:443?security=reality&fp=f&pbk=k&sni=s&sid=d#M";

// Builds the {name: {domain, port}} entry that an import stores for each link.
json entry(const std::string& name, const std::string& domain, int port) {
  return json::object({{name, {{"domain", domain}, {"port", port}}}});
}

class add_sub : public testing::import_fixture {
 protected:
  void SetUp() override {
    import_fixture::SetUp();
    testing::write_file(config_file(), compact_defaults);
    new_log_lines();
  }

  // Expects the answer's value to equal its ok flag, that is true on success and false on failure,
  // and prints the value if not.
  bool import(const std::string& sub) {
    const auto answer = invoke("add_sub", {{"sub", sub}});
    EXPECT_EQ(answer.value, answer.ok) << answer.value;
    return answer.ok;
  }

  // Returns the log lines since the last call, without the settings text lines.
  std::vector<std::string> steps() {
    std::vector<std::string> kept;
    for (auto& line : new_log_lines()) {
      if (!line.starts_with("CONFIG: ")) {
        kept.push_back(std::move(line));
      }
    }
    return kept;
  }
};

TEST_F(add_sub, pasted_subscription_logs_every_step_in_order) {
  // Two links joined by one line feed, then Base64 encoded and pasted as text.
  const std::string sub = to_base64(link_a + "\n" + link_b);
  ASSERT_TRUE(import(sub));

  const std::string reading = "Reading " + config_file().string();
  const std::string writing = "Writing " + config_file().string();
  // version_endpoint is appended directly after the text, with no separator.
  const std::string final_line = "FINAL config update" + std::string(utils::version_endpoint);
  // Pasted text is logged only by its length; a sub of 120 characters would show as [120
  // characters].
  const std::string length = "[" + std::to_string(sub.size()) + " characters]";
  // sub is saved first. For each link the server file is written before the settings are read,
  // given the entry and written. A last read and write records the sub again; the line break in
  // Parsed sub is shown escaped as \n.
  const std::vector<std::string> expected = {
      "Adding sub: " + length,
      "Adding sub xray: " + length,
      "created dir",
      "Created client",
      "Detected manual sub",
      "decoded sub",
      "Parsed sub: trojan://***@a.example:443?security=tls#A\\n"
      "trojan://***@b.example:8443?security=tls&type=ws&path=%2Fw#B",
      reading,
      "Successfully read config",
      "Updated sub in config",
      writing,
      "Successfully wrote to config",
      "Updated config",
      "Got 2 servers",
      "Adding server xray: trojan://***@a.example:443?security=tls#A",
      "Added server: a.example",
      reading,
      "Successfully read config",
      R"({"A":{"domain":"a.example","port":443}})",
      writing,
      "Successfully wrote to config",
      final_line,
      "Adding server xray: trojan://***@b.example:8443?security=tls&type=ws&path=%2Fw#B",
      "Added server: b.example",
      reading,
      "Successfully read config",
      R"({"B":{"domain":"b.example","port":8443}})",
      writing,
      "Successfully wrote to config",
      final_line,
      reading,
      "Successfully read config",
      "Updated sub",
      writing,
      "Successfully wrote to config",
  };
  EXPECT_EQ(steps(), expected);

  const auto saved = settings();
  EXPECT_EQ(saved["sub"], sub);
  EXPECT_EQ(saved["servers"],
            json::array({entry("A", "a.example", 443), entry("B", "b.example", 8443)}));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json", "b.example.json"}));
  // Subscription lines use LinkRules::SubscriptionLine, so the file is compared with that rule's
  // output, not with the Single rule that add_server uses.
  const auto b = share_link_to_outbound(link_b, LinkRules::SubscriptionLine);
  EXPECT_EQ(testing::read_file(servers_dir() / "b.example.json"), config::saved_form(b->document));
}

TEST_F(add_sub, address_is_fetched_without_a_user_agent_of_its_own) {
  server->serve_file("sub", to_base64(link_a));
  const std::string address = server->url("/files/sub");
  ASSERT_TRUE(import(address));
  const auto lines = steps();
  EXPECT_EQ(count(lines, "sub starrts with https"), 1u);
  EXPECT_EQ(count(lines, "Got sub: [" + std::to_string(to_base64(link_a).size()) + " characters]"),
            1u);
  // A fetched address is not treated as a manual sub.
  EXPECT_EQ(count(lines, "Detected manual sub"), 0u);
  EXPECT_EQ(count(lines, "Got 1 servers"), 1u);
  ASSERT_EQ(server->requests().size(), 1u);
  // nullopt means the request reached the server with no User-Agent header.
  EXPECT_EQ(server->requests()[0].user_agent, std::nullopt);
  // sub keeps the address, not the fetched text.
  EXPECT_EQ(settings()["sub"], address);
  EXPECT_EQ(settings()["servers"], json::array({entry("A", "a.example", 443)}));
}

TEST_F(add_sub, a_final_line_break_ends_the_last_line_and_the_hand_added_links_follow) {
  testing::write_file(config_file(), R"({"manual_servers":[")" + link_m + R"("],"servers":[]})");
  // One final line feed ends the last line instead of making an empty one, so 2 servers are
  // counted, and the hand-added link M is added after them.
  ASSERT_TRUE(import(to_base64(link_a + "\n" + link_b + "\n")));
  EXPECT_EQ(count(steps(), "Got 2 servers"), 1u);
  EXPECT_EQ(settings()["servers"],
            json::array({entry("A", "a.example", 443), entry("B", "b.example", 8443),
                         entry("M", "m.example", 443)}));
  EXPECT_EQ(server_files(),
            (std::vector<std::string>{"a.example.json", "b.example.json", "m.example.json"}));
}

TEST_F(add_sub, crlf_lines_leave_a_carriage_return_in_the_names) {
  // Only \n splits lines, so each \r stays at the end of its link and becomes part of the name.
  ASSERT_TRUE(import(to_base64(link_a + "\r\n" + link_b + "\r\n")));
  EXPECT_EQ(settings()["servers"],
            json::array({entry("A\r", "a.example", 443), entry("B\r", "b.example", 8443)}));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json", "b.example.json"}));
}

TEST_F(add_sub, empty_lines_other_than_a_final_line_break_still_fail) {
  struct row {
    const char* name;
    std::string decoded;
    const char* got;
    std::size_t entries;
  };
  // Only one final break is dropped. link_a\n\n gives two pieces, A and an empty one that fails.
  // link_a\n\nlink_b gives three pieces and stops at the empty middle, so B is never added. A lone
  // \n leaves one empty piece and no entry.
  const std::vector<row> rows = {
      {"two line breaks at the end", link_a + "\n\n", "Got 2 servers", 1},
      {"an empty line inside", link_a + "\n\n" + link_b, "Got 3 servers", 1},
      {"a lone line break", "\n", "Got 1 servers", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), compact_defaults);
    // Drains the log so the count below sees only this row's lines.
    steps();
    EXPECT_FALSE(import(to_base64(r.decoded)));
    EXPECT_EQ(count(steps(), r.got), 1u);
    EXPECT_EQ(settings()["servers"].size(), r.entries);
  }
}

TEST_F(add_sub, empty_pasted_text_saves_the_empty_sub_and_fails_on_its_one_piece) {
  testing::write_file(config_file(), R"({"servers":[],"sub":"old"})");
  // Empty text still yields one empty piece, which is logged and then refused, and the old sub is
  // replaced by the empty text.
  EXPECT_FALSE(import(""));
  const auto lines = steps();
  EXPECT_EQ(count(lines, "Got 1 servers"), 1u);
  EXPECT_EQ(count(lines, "Adding server xray: "), 1u);
  EXPECT_EQ(settings(), json::parse(R"({"servers":[],"sub":""})"));
  EXPECT_TRUE(server_files().empty());
}

TEST_F(add_sub, two_imports_double_the_entries_and_one_host_keeps_one_file) {
  const std::string same_host = "trojan://pass-c@a.example:9443?security=tls#C";
  const std::string sub = to_base64(link_a + "\n" + same_host);
  ASSERT_TRUE(import(sub));
  ASSERT_TRUE(import(sub));
  const json a = entry("A", "a.example", 443);
  const json c = entry("C", "a.example", 9443);
  // The second import appends A and C again, while the single a.example.json keeps the port
  // written last, 9443.
  EXPECT_EQ(settings()["servers"], json::array({a, c, a, c}));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json"}));
  EXPECT_EQ(server_file("a.example.json")["outbounds"][0]["settings"]["servers"][0]["port"], 9443);
}

// What each failure leaves: "sub" unsaved and the servers folder only, unless said otherwise.
TEST_F(add_sub, failures_before_anything_is_saved) {
  server->serve_file("not-utf8", to_base64("\xff\xfe"));
  // A valid Base64 body with CR LF appended, to show that fetched text is not trimmed before
  // decoding.
  server->serve_file("crlf", to_base64(link_a) + "\r\n");
  struct row {
    const char* name;
    std::string sub;
    const char* error_line;  // the start of the Error line, or nullptr for none
  };
  const std::vector<row> rows = {
      {"a status of 404", server->url("/status/404"), "ERROR: Could not get the sub: "},
      {"six redirects", server->url("/redirect/6"), "ERROR: Could not get the sub: "},
      {"nothing listens", "https://127.0.0.1:1/files/sub", "ERROR: Could not get the sub: "},
      {"a body of 10 MiB and one byte", server->url("/size/10485761"), nullptr},
      {"fetched Base64 with a final CR LF", server->url("/files/crlf"),
       "ERROR: Could not decode from base64: "},
      {"fetched content that is not UTF-8", server->url("/files/not-utf8"), nullptr},
      {"http is pasted text", "http://127.0.0.1/files/sub",
       "ERROR: Could not decode from base64: "},
      {"upper-case scheme is pasted text", "HTTPS://127.0.0.1/x",
       "ERROR: Could not decode from base64: "},
      {"a leading blank is pasted text", " " + server->url("/files/sub"),
       "ERROR: Could not decode from base64: "},
      {"pasted Base64 with a final line feed", to_base64(link_a) + "\n",
       "ERROR: Could not decode from base64: "},
      {"pasted Base64 with blanks",
       to_base64(link_a.substr(0, 3)) + " " + to_base64(link_a.substr(3)),
       "ERROR: Could not decode from base64: "},
      {"pasted Base64 without its =", "YQ", "ERROR: Could not decode from base64: "},
      {"pasted content that is not UTF-8", to_base64("\xc3\x28"), nullptr},
  };
  const std::string before = R"({"servers":[],"sub":"before"})";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), before);
    // The folder is removed first, and the check below shows the import makes it again even when
    // it fails.
    std::filesystem::remove_all(servers_dir());
    EXPECT_FALSE(import(r.sub));
    const auto lines = steps();
    EXPECT_EQ(has_line_starting(lines, "ERROR: "), r.error_line != nullptr);
    if (r.error_line != nullptr) {
      EXPECT_TRUE(has_line_starting(lines, r.error_line));
    }
    EXPECT_EQ(count(lines, "Updated sub in config"), 0u);
    // The settings file is unchanged byte for byte, so sub was never saved.
    EXPECT_EQ(testing::read_file(config_file()), before);
    EXPECT_TRUE(std::filesystem::is_directory(servers_dir()));
    EXPECT_TRUE(server_files().empty());
  }
}

TEST_F(add_sub, a_slow_body_fails_without_an_error_line) {
  testing::write_file(config_file(), R"({"servers":[]})");
  // The slow body fails the import without an ERROR line and leaves the settings untouched.
  EXPECT_FALSE(import(server->url("/slow")));
  EXPECT_FALSE(has_line_starting(steps(), "ERROR: "));
  EXPECT_EQ(testing::read_file(config_file()), R"({"servers":[]})");
}

TEST_F(add_sub, a_hand_added_link_that_is_not_text_fails_after_sub_is_saved) {
  // The second hand-added item is the number 7, not a string.
  testing::write_file(config_file(), R"({"manual_servers":[")" + link_m + R"(",7],"servers":[]})");
  EXPECT_FALSE(import(to_base64(link_a)));
  // The import fails after saving sub but before any Adding server line, so not even link_a is
  // added.
  EXPECT_EQ(count(steps(), "Adding server xray: "), 0u);
  EXPECT_EQ(settings()["sub"], to_base64(link_a));
  EXPECT_EQ(settings()["servers"], json::array());
  EXPECT_TRUE(server_files().empty());
}

TEST_F(add_sub, failures_while_converting_keep_what_came_before) {
  // A 300-character host gives a file name that the file system refuses.
  const std::string long_host = "trojan://p@" + std::string(300, 'h') + ":443#L";
  struct row {
    const char* name;
    std::string settings;
    std::string decoded;
    std::vector<std::string> files;
    std::size_t entries;
  };
  // Conversion stops at the first bad line and keeps link_a's file and entry, written before it.
  // When servers is not an array or is missing, link_a's file is written but no entry, and in
  // every row sub has already been saved.
  const std::vector<row> rows = {
      {"a line without #",
       R"({"servers":[]})",
       link_a + "\ntrojan://p@x.example:443",
       {"a.example.json"},
       1},
      {"a port that is not a number",
       R"({"servers":[]})",
       link_a + "\ntrojan://p@x.example:44x#X",
       {"a.example.json"},
       1},
      {"a file the file system refuses",
       R"({"servers":[]})",
       link_a + "\n" + long_host,
       {"a.example.json"},
       1},
      {"servers is not an array", R"({"servers":5})", link_a, {"a.example.json"}, 0},
      {"servers is missing", R"({})", link_a, {"a.example.json"}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), r.settings);
    std::filesystem::remove_all(servers_dir());
    const std::string sub = to_base64(r.decoded);
    EXPECT_FALSE(import(sub));
    const auto saved = settings();
    EXPECT_EQ(saved["sub"], sub);
    // value() falls back to null when servers is missing, which counts as 0 entries.
    const json servers = saved.value("servers", json());
    EXPECT_EQ(servers.is_array() ? servers.size() : 0u, r.entries);
    EXPECT_EQ(server_files(), r.files);
  }
}

TEST_F(add_sub, settings_that_do_not_parse_are_kept_aside_and_the_import_fails) {
  // Unparsable settings are copied to the .bak file and replaced by a document holding only sub;
  // as in the missing-servers row above, a.example.json is written and the import fails.
  testing::write_file(config_file(), "{not json");
  EXPECT_FALSE(import(to_base64(link_a)));
  EXPECT_EQ(settings(), json::parse(R"({"sub":")" + to_base64(link_a) + R"("})"));
  EXPECT_EQ(testing::read_file(config_file().string() + ".bak"), "{not json");
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json"}));
}

TEST_F(add_sub, the_log_holds_no_user_id_token_or_base64_text) {
  // Each secret carries the marker 5ecret or t0k3n, so one search of the whole log finds any leak.
  const std::string secret_link = "vless://uid-5ecret-7777@s.example:443?security=reality#S";
  const std::string content = to_base64(secret_link + "\n" + link_a);
  server->serve_file("t0k3n-XYZ", content);
  ASSERT_TRUE(import(server->url("/files/t0k3n-XYZ")));
  // The fetched address, a hand-added link, update_sub and a pasted repeat each log through a
  // different path.
  EXPECT_TRUE(invoke("add_server", {{"s", "trojan://uid-5ecret-8888@h.example:443#H"}}).ok);
  EXPECT_TRUE(invoke("update_sub").ok);
  ASSERT_TRUE(import(content));
  // A link typed without its scheme: refused by add_server, imported from the settings.
  const std::string schemeless = "uid-5ecret-9999@host.example:443#n";
  EXPECT_FALSE(invoke("add_server", {{"s", schemeless}}).ok);
  // A raw "@" in the password: refused as malformed, and no piece of the password is logged.
  EXPECT_FALSE(
      invoke("add_server", {{"s", "trojan://pa@ss-uid-5ecret@h.example:443?security=tls#n"}}).ok);
  // The schemeless link is placed in manual_servers by hand, so the import tries it, logs it
  // masked and then fails.
  auto edited = settings();
  edited["manual_servers"] = {schemeless};
  testing::write_file(config_file(), edited.dump());
  new_log_lines();
  EXPECT_FALSE(import(content));
  EXPECT_EQ(count(steps(), "Adding server xray: ***@host.example:443#n"), 1u);

  const std::string log = testing::read_file(log_file());
  EXPECT_EQ(log.find("uid-5ecret"), std::string::npos);
  EXPECT_EQ(log.find("pass-a"), std::string::npos);
  EXPECT_EQ(log.find("t0k3n"), std::string::npos);
  EXPECT_EQ(log.find(content), std::string::npos);
  // Not even the first 16 characters of the Base64 text may appear, not just the whole of it.
  EXPECT_EQ(log.find(content.substr(0, 16)), std::string::npos);
}

// What providers hand out, pasted where it does not belong or carrying a credential in its query.
TEST_F(add_sub, what_a_user_pastes_never_reaches_the_log) {
  const std::string vmess_payload =
      to_base64(R"({"add":"v.example","id":"uid-5ecret-1","port":"443","ps":"V"})");
  const std::string ss_payload = to_base64("aes-256-gcm:pw-5ecret-2@s.example:8388");
  const std::string hysteria =
      "hysteria2://uid-5ecret-3@hy.example:443?obfs=salamander&obfs-password=obfs-5ecret-3#H";
  const std::string hysteria_shown =
      "hysteria2://***@hy.example:443?obfs=salamander&obfs-password=***#H";
  // Text that cannot be masked is logged only by its length.
  const auto length = [](const std::string& pasted) {
    return "[" + std::to_string(pasted.size()) + " characters]";
  };
  struct row {
    const char* name;
    const char* command;
    json args;
    std::string shown;
  };
  const std::vector<row> rows = {
      {"a vmess link in the subscription box",
       "add_sub",
       {{"sub", "vmess://" + vmess_payload}},
       "Adding sub: " + length("vmess://" + vmess_payload)},
      {"an ss link in the subscription box",
       "add_sub",
       {{"sub", "ss://" + ss_payload + "#S"}},
       "Adding sub xray: " + length("ss://" + ss_payload + "#S")},
      {"a vmess payload without its scheme",
       "add_server",
       {{"s", vmess_payload}},
       "Adding server xray: " + length(vmess_payload)},
      {"a subscription of such payloads",
       "add_sub",
       {{"sub", to_base64(vmess_payload)}},
       "Parsed sub: " + length(vmess_payload)},
      {"a credential in a link's query",
       "add_server",
       {{"s", hysteria}},
       "Adding server xray: " + hysteria_shown},
      {"the same link in a subscription",
       "add_sub",
       {{"sub", to_base64(hysteria)}},
       "Parsed sub: " + hysteria_shown},
      {"two links on one line of a subscription, the second one becoming the name",
       "add_sub",
       {{"sub", to_base64("trojan://p@two.example:443#A vmess://" + vmess_payload + "#V")}},
       R"({"A vmess://***":{"domain":"two.example","port":443}})"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    invoke(r.command, r.args);
    const auto lines = new_log_lines();
    EXPECT_GE(count(lines, r.shown), 1u) << ::testing::PrintToString(lines);
    // Each row's args has a single key, so begin() gives the pasted text.
    const auto pasted = r.args.begin()->get<std::string>();
    for (const auto& line : lines) {
      EXPECT_EQ(line.find("5ecret"), std::string::npos) << line;
      EXPECT_EQ(line.find(vmess_payload.substr(0, 12)), std::string::npos) << line;
      EXPECT_EQ(line.find(ss_payload.substr(0, 12)), std::string::npos) << line;
      // Only pasted text without :// is checked this way, because its first 12 characters would be
      // a raw payload.
      if (pasted.find("://") == std::string::npos) {
        EXPECT_EQ(line.find(pasted.substr(0, 12)), std::string::npos) << line;
      }
    }
  }

  // Stored in the settings, as a hand edit or an earlier version may have left them: masked in
  // every settings text that the commands read, and where update_sub shows the subscription.
  auto edited = settings();
  edited["manual_servers"] = {hysteria};
  edited["sub"] = "ss://" + ss_payload + "#S";
  testing::write_file(config_file(), edited.dump());
  new_log_lines();
  invoke("update_sub");
  invoke("add_sub", {{"sub", to_base64(link_a)}});
  const auto lines = new_log_lines();
  // update_sub logs the stored sub only by its length.
  EXPECT_EQ(count(lines, "Sub in config: " + length("ss://" + ss_payload + "#S")), 1u);
  std::size_t config_lines = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("5ecret"), std::string::npos) << line;
    EXPECT_EQ(line.find(ss_payload.substr(0, 12)), std::string::npos) << line;
    // Counts the CONFIG lines that show the masked link; the bool adds 0 or 1.
    config_lines += line.starts_with("CONFIG: ") && line.find(hysteria_shown) != std::string::npos;
  }
  // At least two, since update_sub and add_sub both read the settings.
  EXPECT_GE(config_lines, 2u);
}

// A hostile subscription: a carriage return and an escape sequence in a name, DEL and NULs.
TEST_F(add_sub, hostile_lines_cannot_forge_log_lines_or_write_control_characters) {
  // Shaped like a real log line, so an unescaped CR could make it look like an entry of its own.
  const std::string forged = "[00:00:09.000] (1) INFO   forged";
  const std::string hostile = "trojan://p@h.example:443#N\x1b[2J\r" + forged + "\x7f";
  // A line of three NULs follows; the hostile link is added first, and the import then fails on
  // the NUL line.
  EXPECT_FALSE(import(to_base64(hostile + "\n" + std::string(3, '\0'))));

  const auto lines = steps();
  EXPECT_EQ(count(lines, "Parsed sub: trojan://***@h.example:443#N\\x1b[2J\\r" + forged +
                             "\\x7f\\n[3 characters]"),
            1u);
  EXPECT_EQ(count(lines,
                  "Adding server xray: trojan://***@h.example:443#N\\x1b[2J\\r" + forged + "\\x7f"),
            1u);
  EXPECT_EQ(
      count(lines, R"({"N\u001b[2J\r)" + forged + R"(\x7f":{"domain":"h.example","port":443}})"),
      1u);
  EXPECT_EQ(count(lines, "Adding server xray: [3 characters]"), 1u);
  // The forged text never stands as a line of its own, so the CR did not split the line.
  EXPECT_EQ(count(lines, "forged"), 0u);
  const std::string log = testing::read_file(log_file());
  // The raw log file contains none of CR, ESC, DEL or NUL; the length 4 keeps the NUL in the set.
  EXPECT_EQ(log.find_first_of(std::string("\r\x1b\x7f\0", 4)), std::string::npos);
  // The name itself is kept as it came.
  EXPECT_EQ(settings()["servers"][0].begin().key(), "N\x1b[2J\r" + forged + "\x7f");
}

TEST_F(add_sub, a_huge_hostile_line_is_logged_cut_with_the_count_of_what_was_left_out) {
  // 4 MiB of NULs, each of which grows to four characters when escaped as \x00.
  const std::size_t size = 4 << 20;
  // No "#": the line is refused after it is logged, before its entry would be.
  EXPECT_FALSE(import(to_base64("trojan://p@h.example:443?x=" + std::string(size, '\0'))));
  const std::string link_start = "trojan://***@h.example:443?x=";
  std::string shown = link_start;
  // The value is cut after text::log_value_limit characters: the 29-character link start is kept,
  // and each remaining slot shows one NUL as \x00. The note then reports 29 + 4194304 minus the
  // limit as left out.
  for (std::size_t i = link_start.size(); i < text::log_value_limit; ++i) {
    shown += "\\x00";
  }
  shown += "... [" + std::to_string(link_start.size() + size - text::log_value_limit) +
           " characters left out]";
  const auto lines = steps();
  EXPECT_EQ(count(lines, "Parsed sub: " + shown), 1u);
  EXPECT_EQ(count(lines, "Adding server xray: " + shown), 1u);
  // The log stays under 100000 bytes, so the cut happens before the line is written.
  EXPECT_LT(std::filesystem::file_size(log_file()), 100'000u);
}

TEST_F(add_sub, a_selection_saved_during_an_import_is_kept) {
  std::string many;
  for (int i = 0; i < 150; ++i) {
    many += "trojan://p@host-" + std::to_string(i) + ".example:443#N" + std::to_string(i) + "\n";
  }
  // 150 links give the import enough work for the selections below to be saved while it runs.
  auto imported = send("add_sub", {{"sub", to_base64(many)}});
  std::vector<std::future<shell::invoke_answer>> selections;
  for (int i = 0; i < 40; ++i) {
    selections.push_back(send("set_selected_server", {{"server", "pick-" + std::to_string(i)}}));
    // Each selection is awaited before the next is sent, so pick-39 is the last one saved.
    selections.back().wait();
  }
  EXPECT_TRUE(imported.get().ok);
  const auto saved = settings();
  // The import's own saves did not restore an earlier selected_server, and all 150 entries still
  // arrived.
  EXPECT_EQ(saved["selected_server"], "pick-39");
  EXPECT_EQ(saved["servers"].size(), 150u);
}

}  // namespace
}  // namespace nimbra::xray
