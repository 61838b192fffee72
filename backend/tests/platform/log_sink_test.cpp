/*
 * Tests the log sink. format_line_prefix builds "[hours:mm:ss.mmm] (thread in hex) LEVEL" from
 * elapsed time. file_sink takes a clock, drops records until install() gives it a truncated log
 * file, and measures time from that moment. Multi-line records get one prefix, and bytes that are
 * not well-formed UTF-8 are written as lowercase \x escapes. Lines from concurrent threads never
 * mix.
 */
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "platform/log_sink.h"
#include "support/test_support.h"

namespace nimbra::log {
namespace {

using namespace std::chrono_literals;

TEST(log_line_prefix, formats_elapsed_time_thread_and_level) {
  struct row {
    const char* name;
    std::chrono::nanoseconds elapsed;
    std::uint64_t thread;
    spdlog::level::level_enum level;
    const char* expected;
  };
  // Example: 2min + 7045ms is 127.045s, printed as 00:02:07.045. The level is padded to six
  // characters plus a space, so INFO gets three spaces and ERROR two. Hours take at least two
  // digits and grow past 99, and the thread id is unpadded lowercase hex.
  const std::vector<row> rows = {
      {"the example line", 2min + 7045ms, 0x2b3c, spdlog::level::info,
       "[00:02:07.045] (2b3c) INFO   "},
      {"errors pad to six", 0ns, 1, spdlog::level::err, "[00:00:00.000] (1) ERROR  "},
      {"warn", 1h + 1s, 0xabc, spdlog::level::warn, "[01:00:01.000] (abc) WARN   "},
      {"hours do not wrap at a day", 25h, 16, spdlog::level::info, "[25:00:00.000] (10) INFO   "},
      {"three hour digits past 99", 100h + 59min + 59s + 999999999ns, 255, spdlog::level::info,
       "[100:59:59.999] (ff) INFO   "},
      {"sub-millisecond remainder dropped", 1999999ns, 7, spdlog::level::info,
       "[00:00:00.001] (7) INFO   "},
      {"negative elapsed time counts as zero", -5s, 7, spdlog::level::info,
       "[00:00:00.000] (7) INFO   "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(format_line_prefix(r.elapsed, r.thread, r.level), r.expected);
  }
}

// Lets a test set the time exactly, so the elapsed time in the prefix is known.
class fake_clock {
 public:
  std::chrono::steady_clock::time_point now() const { return now_; }
  void advance(std::chrono::nanoseconds by) { now_ += by; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

struct sink_fixture : ::testing::Test {
  testing::temp_dir dir;
  fake_clock clock;
  // The sink reads time through this lambda, so clock.advance moves what it records.
  std::shared_ptr<file_sink> sink = std::make_shared<file_sink>([this] { return clock.now(); });
  spdlog::logger logger{"test", sink};
  std::filesystem::path file = dir.path() / "test.log";

  void install() { sink->install(platform::log_file::create_truncated(file).value()); }
};

// 5h pass before install and 100h + 1ms after. The prefix shows 100:00:00.001, so the time before
// installation is not counted and the early record is dropped, not buffered.
TEST_F(sink_fixture, drops_records_before_installation_and_counts_from_installation) {
  logger.info("before");
  clock.advance(5h);
  install();
  clock.advance(100h + 1ms);
  logger.info("late");
  const std::string text = testing::read_file(file);
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_EQ(text.substr(0, 15), "[100:00:00.001]");
  EXPECT_TRUE(text.ends_with(" INFO   late\n"));
}

TEST_F(sink_fixture, writes_a_multi_line_record_with_one_prefix) {
  install();
  logger.info("START: TUN result: Ok(\n    (),\n)");
  const auto lines = testing::log_messages(file);
  EXPECT_EQ(lines, (std::vector<std::string>{"START: TUN result: Ok(", "    (),", ")"}));
}

// Each byte of an ill-formed sequence becomes its own escape, and a well-formed byte after a cut
// sequence, like "z", stays as it is.
TEST_F(sink_fixture, writes_every_byte_of_an_ill_formed_sequence_as_hex) {
  struct row {
    const char* name;
    std::string message;
    const char* written;
  };
  const std::vector<row> rows = {
      {"half a typographic quote", "last read: '\xE2'", "last read: '\\xe2'"},
      {"a sequence cut short keeps what follows", "a\xE2\x80z", "a\\xe2\\x80z"},
      {"a lone continuation byte", "\x80", "\\x80"},
      {"overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
      {"well-formed text stays", "\xE2\x80\x9Cx\xE2\x80\x9D \xF0\x9F\x98\x80",
       "\xE2\x80\x9Cx\xE2\x80\x9D \xF0\x9F\x98\x80"},
  };
  install();
  for (const auto& r : rows) {
    logger.info(r.message);
  }
  const auto lines = testing::log_messages(file);
  ASSERT_EQ(lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(lines[i], rows[i].written);
  }
}

TEST_F(sink_fixture, empties_an_existing_file_on_installation) {
  testing::write_file(file, "yesterday's run\n");
  install();
  EXPECT_EQ(testing::read_file(file), "");
}

// Two threads each write 500 lines of 300 characters; every line read back must be wholly one of
// the two texts.
TEST_F(sink_fixture, never_interleaves_lines_of_two_threads) {
  install();
  const std::string a(300, 'a');
  const std::string b(300, 'b');
  auto write_many = [this](const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      logger.info(text);
    }
  };
  std::thread first(write_many, a);
  std::thread second(write_many, b);
  first.join();
  second.join();
  const auto lines = testing::log_messages(file);
  // Exactly 1000 lines means no record was split or lost.
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) {
    EXPECT_TRUE(line == a || line == b);
  }
}

}  // namespace
}  // namespace nimbra::log
