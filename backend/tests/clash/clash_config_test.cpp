/*
 * Tests how a Clash subscription answer becomes the clash.yaml file and the auto_support setting.
 * The pure test feeds clash_file_text with answers and compares the result with the fixed head
 * plus the answer after two exact rule texts are removed, the CN one first and then the RU one.
 * The fixture tests serve answers from a local HTTPS server and point the settings' sub at it.
 * They then call add_clash_config or the check_auto_support command and check the file, the
 * settings, the log lines and the User-Agent that was sent.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clash/clash_config.h"
#include "support/file_size_limit.h"
#include "support/https_test_server.h"
#include "support/test_support.h"

namespace nimbra::clash {
namespace {

using nlohmann::json;

// The head that every written file begins with: 30 bytes, as the first test checks at its end.
constexpr std::string_view head = "mixed-port: 61000\nmode: rule\n\n";

TEST(clash_file_text, puts_the_head_first_and_removes_the_two_rules_in_two_passes) {
  struct row {
    const char* name;
    std::string answer;
    std::string body;
  };
  // The middle rows trace the two passes. In "- GEOIP, R- GEOIP, CN, DIRECTU, DIRECT", the CN pass
  // removes the inner rule and joins what is left into an RU rule, which the RU pass then removes,
  // leaving an empty body. A CN rule joined by the first pass is not searched for again, so it
  // stays.
  const std::vector<row> rows = {
      {"an indented rule leaves its indentation and line break",
       "load-balance\nrules:\n  - GEOIP, CN, DIRECT\n  - MATCH,auto\n",
       "load-balance\nrules:\n  \n  - MATCH,auto\n"},
      {"a longer rule keeps what follows the removed text",
       "rules:\n- GEOIP, RU, DIRECT,no-resolve\n", "rules:\n,no-resolve\n"},
      {"every occurrence goes", "- GEOIP, CN, DIRECT- GEOIP, CN, DIRECT|- GEOIP, RU, DIRECT", "|"},
      {"a CN rule formed by the first pass stays", "- GEOIP, C- GEOIP, CN, DIRECTN, DIRECT",
       "- GEOIP, CN, DIRECT"},
      {"an RU rule formed by the first pass goes in the second",
       "- GEOIP, R- GEOIP, CN, DIRECTU, DIRECT", ""},
      {"an RU rule formed by the second pass stays", "- GEOIP, R- GEOIP, RU, DIRECTU, DIRECT",
       "- GEOIP, RU, DIRECT"},
      {"other spellings stay", "- GEOIP,CN,DIRECT\n- geoip, cn, direct",
       "- GEOIP,CN,DIRECT\n- geoip, cn, direct"},
      {"carriage returns stay", "a\r\nb", "a\r\nb"},
      {"only the word", "load-balance", "load-balance"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(clash_file_text(r.answer), std::string(head) + r.body);
  }
  EXPECT_EQ(head.size(), 30u);
}

class clash_config : public testing::started_app {
 protected:
  void SetUp() override {
    started_app::SetUp();
    server.trust();
  }

  // Serves the body under /files/path and writes settings that hold only that address and
  // is_clash, replacing any earlier settings.
  void subscribe(const std::string& path, const std::string& body) {
    server.serve_file(path, body);
    testing::write_file(config_file(),
                        json({{"sub", server.url("/files/" + path)}, {"is_clash", true}}).dump());
  }

  std::filesystem::path clash_file() const { return data_dir() / "clash.yaml"; }
  json settings() const { return json::parse(testing::read_file(config_file())); }

  testing::https_test_server server;
};

TEST_F(clash_config, writes_the_file_only_for_an_answer_with_load_balance) {
  const std::string answer =
      "proxies: []\nproxy-groups:\n- type: load-balance\nrules:\n  - GEOIP, CN, DIRECT\n";
  subscribe("clash", answer);
  // Reading the lines first drops the start-up lines, so front() below is the first line of this
  // call.
  new_log_lines();
  ASSERT_TRUE(add_clash_config(clash_file()));
  EXPECT_EQ(testing::read_file(clash_file()),
            "mixed-port: 61000\nmode: rule\n\nproxies: []\nproxy-groups:\n- type: load-balance\n"
            "rules:\n  \n");
  EXPECT_EQ(settings()["auto_support"], true);
  EXPECT_EQ(settings()["is_clash"], true) << "the rest of the settings stays";
  EXPECT_EQ(new_log_lines().front(), "Add Clash config");

  subscribe("plain", "proxies: []\n");
  ASSERT_TRUE(add_clash_config(clash_file()));
  EXPECT_EQ(testing::read_file(clash_file()),
            "mixed-port: 61000\nmode: rule\n\nproxies: []\nproxy-groups:\n- type: load-balance\n"
            "rules:\n  \n")
      << "an answer without load-balance leaves the file as it was";
  EXPECT_EQ(settings()["auto_support"], false);

  for (const auto& request : server.requests()) {
    EXPECT_EQ(request.user_agent, "Clash");
  }
  // Each of the two calls fetched the sub, so exactly two requests reached the server.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(clash_config, an_answer_without_load_balance_makes_no_file) {
  subscribe("plain", "proxies: []\n");
  ASSERT_TRUE(add_clash_config(clash_file()));
  EXPECT_FALSE(std::filesystem::exists(clash_file()));
}

TEST_F(clash_config, failures_name_their_step) {
  struct row {
    const char* name;
    json settings;
    const char* failure;
    bool logged;
  };
  // The last column says whether the failure text appears once in the log: settings errors are not
  // logged, while fetch and unwrap errors are. In every row the settings file stays byte for byte
  // as written, and no clash file appears.
  const std::vector<row> rows = {
      {"no sub", json::object(), "ERROR: sub is not a text", false},
      {"sub is not a text", {{"sub", 5}}, "ERROR: sub is not a text", false},
      {"pasted text instead of an address",
       {{"sub", "dmxlc3M6Ly91QGg6MSNu"}},
       "ERROR: Could not get the sub: ",
       true},
      {"a status of 404",
       {{"sub", server.url("/status/404")}},
       "ERROR: Could not get the sub: ",
       true},
      {"a body over 10 MiB",
       {{"sub", server.url("/chunked/10485761")}},
       "ERROR: Could not unwrap clash response text",
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::write_file(config_file(), r.settings.dump());
    new_log_lines();
    const auto got = add_clash_config(clash_file());
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with(r.failure)) << got.error();
    const auto lines = new_log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), got.error()), r.logged ? 1 : 0);
    EXPECT_EQ(testing::read_file(config_file()), r.settings.dump());
    EXPECT_FALSE(std::filesystem::exists(clash_file()));
  }
}

TEST_F(clash_config, a_file_that_cannot_be_made_fails_after_auto_support_is_saved) {
  subscribe("clash", "load-balance");
  new_log_lines();
  // The missing folder is not created, so the file cannot be opened; auto_support is already saved
  // by then.
  const auto got = add_clash_config(data_dir() / "missing" / "clash.yaml");
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().starts_with("ERROR: Could not create file: ")) << got.error();
  const auto lines = new_log_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), got.error()), 1);
  EXPECT_EQ(settings()["auto_support"], true);
}

TEST_F(clash_config, a_failed_write_leaves_the_earlier_file_whole_and_nothing_beside) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file size limit (RLIMIT_FSIZE), which Windows lacks";
#else
  subscribe("clash", "load-balance");
  ASSERT_TRUE(add_clash_config(clash_file()));
  const std::string earlier = testing::read_file(clash_file());
  const auto entries = testing::entries_of(data_dir());
  // The new answer is over 131072 bytes, more than twice the 65536-byte limit set below, so
  // writing it must fail partway.
  subscribe("big", "load-balance\n" + std::string(1 << 17, 'x'));
  expected<void> written;
  {
    // The limit lasts only for this block, so the reads afterward are not cut short.
    testing::file_size_limit limit(1 << 16);
    written = add_clash_config(clash_file());
  }
  ASSERT_FALSE(written);
  // The file could be created, so the failure must come from the write itself and not from
  // opening.
  EXPECT_FALSE(written.error().starts_with("ERROR: Could not create file: ")) << written.error();
  EXPECT_EQ(testing::read_file(clash_file()), earlier);
  // No temporary or partial file is left beside clash.yaml.
  EXPECT_EQ(testing::entries_of(data_dir()), entries);
#endif
}

TEST_F(clash_config, check_auto_support_answers_and_saves_without_touching_the_file) {
  testing::write_file(clash_file(), "earlier file");
  struct row {
    const char* body;
    bool offered;
  };
  // Matching is case sensitive: "Load-Balance" does not count as offering load-balance.
  for (const row& r :
       {row{"proxies: []", false}, row{"- type: load-balance", true}, row{"Load-Balance", false}}) {
    SCOPED_TRACE(r.body);
    subscribe("clash", r.body);
    new_log_lines();
    const auto answer = invoke("check_auto_support");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, r.offered);
    EXPECT_EQ(settings()["auto_support"], r.offered);
    for (const auto& line : new_log_lines()) {
      EXPECT_FALSE(line.starts_with("Add Clash config"));
    }
  }
  EXPECT_EQ(testing::read_file(clash_file()), "earlier file");
  EXPECT_EQ(server.requests().back().user_agent, "Clash");
}

TEST_F(clash_config, check_auto_support_fails_with_the_error_line) {
  // The fetch from this address fails; the command answers the failure text as its value with ok
  // false, logs it once and creates no file.
  testing::write_file(config_file(), json({{"sub", server.url("/redirect/6")}}).dump());
  new_log_lines();
  const auto answer = invoke("check_auto_support");
  EXPECT_FALSE(answer.ok);
  ASSERT_TRUE(answer.value.is_string());
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("ERROR: Could not get the sub: "));
  const auto lines = new_log_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), answer.value.get<std::string>()), 1);
  EXPECT_FALSE(std::filesystem::exists(clash_file()));
}

}  // namespace
}  // namespace nimbra::clash
