/*
 * Sends 200 settings edits at once while another thread keeps reading the settings file. Every
 * edit must succeed, no read may see text that is not JSON, and both flags must end up set, which
 * shows that no edit overwrote another.
 */
#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace nimbra::config {
namespace {

class settings_concurrency : public testing::started_app {};

TEST_F(settings_concurrency, edits_sent_at_once_never_overwrite_each_other_nor_tear_the_file) {
  // Loading the settings once writes the default file, so the reader has a file to read from the
  // start.
  invoke("is_clash");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      // Windows refuses to open a file while it is being renamed over; only what was read counts.
      std::ifstream in(config_file(), std::ios::binary);
      if (!in) {
        continue;
      }
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // Text that is not JSON means a write was seen half done.
      if (!nlohmann::json::accept(text)) {
        ++torn;
      }
    }
  });

  std::vector<std::future<shell::invoke_answer>> answers;
  for (int i = 0; i < 100; ++i) {
    // Edits to two different members are interleaved, so a save built on a stale read would drop
    // one of them.
    for (const char* name : {"enable_tun", "enable_clash"}) {
      answers.push_back(send(name));
    }
  }
  for (auto& answer : answers) {
    EXPECT_TRUE(answer.get().ok);
  }
  done = true;
  reader.join();

  EXPECT_EQ(torn.load(), 0);
  const auto saved = nlohmann::json::parse(testing::read_file(config_file()));
  EXPECT_EQ(saved["is_tun"], true);
  EXPECT_EQ(saved["is_clash"], true);
}

}  // namespace
}  // namespace nimbra::config
