/*
 * Tests replace_file, which writes a whole text to a path. On failure it reports a replace_failure
 * naming the step that failed, create or write, with a description. Concurrent writers must leave
 * exactly one writer's complete text and no extra entries in the folder. A failed replacement must
 * add no new file.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_replace.h"
#include "support/test_support.h"

namespace nimbra::platform {
namespace {

TEST(file_replace, writers_at_the_same_time_each_replace_the_file_whole_and_leave_nothing_beside) {
  testing::temp_dir folder;
  const auto file = folder.path() / "config.json";
  std::vector<std::string> texts;
  for (int i = 0; i < 8; ++i) {
    // Each text has its own length and letter, so a mixed or truncated result cannot equal any of
    // them.
    texts.push_back(std::string(1000 + i, static_cast<char>('a' + i)));
  }
  std::vector<std::string> failures(texts.size());
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    writers.emplace_back([&, i] {
      for (int n = 0; n < 50; ++n) {
        if (auto replaced = replace_file(file, texts[i]); !replaced) {
          failures[i] = replaced.error().description;
        }
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
#ifndef _WIN32
  // Windows refuses a rename over a file that another rename is replacing at that moment.
  EXPECT_EQ(failures, std::vector<std::string>(texts.size()));
#endif
  // The surviving content must be one writer's text, whole.
  EXPECT_NE(std::find(texts.begin(), texts.end(), testing::read_file(file)), texts.end());
  EXPECT_EQ(testing::entries_of(folder.path()), std::vector<std::string>{"config.json"});
}

TEST(file_replace, a_replacement_that_fails_leaves_no_new_file) {
  testing::temp_dir folder;
  // A folder in the file's place refuses the rename.
  const auto file = folder.path() / "config.json";
  // With a folder in the file's place the failure is reported at the write step.
  std::filesystem::create_directories(file / "inside");
  const auto replaced = replace_file(file, "{}");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().at, replace_failure::step::write);
  EXPECT_EQ(testing::entries_of(folder.path()), std::vector<std::string>{"config.json"});

  // A missing parent folder fails at the create step.
  const auto uncreated = replace_file(folder.path() / "missing" / "config.json", "{}");
  ASSERT_FALSE(uncreated);
  EXPECT_EQ(uncreated.error().at, replace_failure::step::create);
}

}  // namespace
}  // namespace nimbra::platform
