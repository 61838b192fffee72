/*
 * Tests check_for_update against a trusted local server that serves a version text, inside a
 * started app whose log is read through new_log_lines. Each check must log two lines, the built-in
 * version and then the answer with control characters escaped, and must return whether the answer
 * is newer. A failed request logs only its error text and returns that same text as the error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/update_check.h"
#include "commands/version_pieces.h"
#include "support/https_test_server.h"
#include "support/test_support.h"

namespace nimbra::commands {
namespace {

class update_check : public testing::started_app {
 protected:
  void SetUp() override {
    started_app::SetUp();
    server.trust();
  }
  testing::https_test_server server;
};

TEST_F(update_check, compares_the_endpoints_answer_with_our_version) {
  struct row {
    const char* name;
    const char* answer;
    bool newer;
    const char* logged = nullptr;  // the answer as the log shows it, when not as it came
  };
  // All rows compare against the built-in 0.2.3. 'v1.2.3' reads as 0.2.3 and is not newer,
  // '0.2.4\n' reads as 0.2.0, '0.+3' reads as 0.3, and '0.3' is newer although it has fewer
  // pieces.
  const std::vector<row> rows = {
      {"a newer patch", "0.2.4", true},
      {"the same version", "0.2.3", false},
      {"an older one", "0.2.2", false},
      {"a newer minor with fewer pieces", "0.3", true},
      {"more pieces, equal so far", "0.2.3.1", false},
      {"a line break makes the last piece 0", "0.2.4\n", false, "0.2.4\\n"},
      {"a plus sign is allowed", "0.+3", true},
      {"letters count 0", "v1.2.3", false},
      {"an answer cannot forge a log line", "0.1\r\n[00:00:01.000] (1) INFO   x\x1b", false,
       "0.1\\r\\n[00:00:01.000] (1) INFO   x\\x1b"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    server.serve_file("version", r.answer);
    // Called once to drain older lines, so the next call returns only this check's lines.
    new_log_lines();
    auto newer = check_for_update(server.url("/files/version"));
    ASSERT_TRUE(newer) << newer.error();
    EXPECT_EQ(*newer, r.newer);
    const auto lines = new_log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Curent version: 0.2.3");
    // The logged answer has CR, LF and ESC escaped, so a served text cannot start a log line of
    // its own.
    EXPECT_EQ(lines[1], std::string("Newest version: ") + (r.logged ? r.logged : r.answer));
  }
}

TEST_F(update_check, a_failed_request_is_logged_bare_and_answered) {
  new_log_lines();
  auto newer = check_for_update(server.url("/status/404"));
  ASSERT_FALSE(newer);
  EXPECT_NE(newer.error().find("404"), std::string::npos) << newer.error();
  EXPECT_EQ(new_log_lines(), std::vector<std::string>{newer.error()});
}

}  // namespace
}  // namespace nimbra::commands
