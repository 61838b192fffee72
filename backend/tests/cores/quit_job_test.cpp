#include <algorithm>
#include <future>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "cores/core_process.h"
#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
#include "support/proxy_values.h"
#include "support/test_support.h"

namespace nimbra::main {
namespace {

using strings = std::vector<std::string>;
using testing::has_child;

class quit_job : public testing::app_with_fake_cores {
 protected:
  strings tail(std::size_t count) {
    const auto lines = log();
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
  }
  bool proxy_enabled() const {
    const auto values = testing::proxy_values(root_->path() / "state" / "com.nimbra.dev");
    return values.at("ProxyEnable").at("data") != "00000000";
  }
};

TEST_F(quit_job, resets_the_proxy_and_stops_xray_and_singbox) {
  ASSERT_TRUE(invoke("enable_tun").ok);
  ASSERT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  const auto runs = cores().wait_for(2);

  platform::block_on(cleanup_before_quit());

  for (const auto& run : runs) {
    EXPECT_TRUE(testing::process_gone(run.pid)) << run.name;
  }
  EXPECT_FALSE(has_child(cores::XRAY_PROCESS));
  EXPECT_FALSE(has_child(cores::SING_BOX_PROCESS));
  EXPECT_EQ(tail(3), (strings{"Reseting system proxy", "Stopping xray", "Disable TUN"}));
}

TEST_F(quit_job, with_no_core_running_it_only_logs_its_steps) {
  platform::block_on(cleanup_before_quit());
  EXPECT_EQ(tail(3), (strings{"Reseting system proxy", "Stopping xray", "Disable TUN"}));
}

TEST_F(quit_job, waits_while_another_task_holds_the_xray_holder) {
  ASSERT_EQ(invoke("start", {{"server", "example.org"}}).value, true);
  const auto run = cores().wait_for(1).at(0);

  std::promise<void> holding;
  std::promise<void> release;
  auto released = release.get_future().share();
  // Holds XRAY_PROCESS from a task of another runtime, as an import does.
  auto importer = std::async(std::launch::async, [&] {
    platform::block_on(
        [](std::promise<void>* held, std::shared_future<void> go) -> boost::asio::awaitable<void> {
          auto guard = co_await cores::XRAY_PROCESS.lock();
          held->set_value();
          go.wait();
        }(&holding, released));
  });
  holding.get_future().wait();

  auto quit = std::async(std::launch::async, [] { platform::block_on(cleanup_before_quit()); });
  EXPECT_TRUE(testing::eventually([] { return cores::XRAY_PROCESS.waiting() == 1; }))
      << cores::XRAY_PROCESS.waiting() << " tasks wait for the Xray holder";
  EXPECT_EQ(quit.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_TRUE(testing::process_running(run.pid));
  EXPECT_EQ(tail(1), strings{"Reseting system proxy"});

  release.set_value();
  importer.get();
  quit.get();
  EXPECT_TRUE(testing::process_gone(run.pid));
  EXPECT_EQ(tail(2), (strings{"Stopping xray", "Disable TUN"}));
}

TEST_F(quit_job, afterwards_no_core_is_started_and_no_proxy_set) {
  ASSERT_TRUE(invoke("enable_tun").ok);
  platform::block_on(cleanup_before_quit());
  new_log_lines();

  const auto started = invoke("start", {{"server", "example.org"}});
  EXPECT_FALSE(started.ok);
  EXPECT_EQ(started.value, "ERROR: The program is quitting, not starting xray");
  const auto set = invoke("set_proxy");
  EXPECT_FALSE(set.ok);
  EXPECT_EQ(set.value, "ERROR: The program is quitting");

  EXPECT_FALSE(proxy_enabled());
  EXPECT_FALSE(has_child(cores::XRAY_PROCESS));
  EXPECT_TRUE(cores().runs().empty());
  const auto lines = testing::without_settings_lines(new_log_lines());
  EXPECT_EQ(lines,
            (strings{"Starting example.org", "START: Clash IS null",
                     "ERROR: The program is quitting, not starting xray", "Setting system proxy"}));
}

// How a command and the quit job met in one round, read from the order of their log lines and
// from whether the command got through: only what the command's body and the job did counts, not
// the time the call takes to reach the body and to bring the answer back.
enum class meeting { raced, quit_too_early, quit_too_late, unclear };

// `quit` is where the job's first line stands, `first` the command's first line, and `last` the
// command's last line before it is through (for a command without one, its first). A command that
// got through took what the job closes before the job did: when the job's first line stands
// before `last`, both ran at once. A command that the job turned away did so after its first
// line: when that line stands before the job's, both ran at once. Any other order may have been
// one after the other, and says which way the job missed.
meeting meeting_of(const shell::invoke_answer& answer, std::optional<std::size_t> quit,
                   std::optional<std::size_t> first, std::optional<std::size_t> last) {
  // A line that is missing tells nothing of the order.
  if (!quit || !first || !last) {
    return meeting::unclear;
  }
  if (answer.ok) {
    return *quit < *last ? meeting::raced : meeting::quit_too_late;
  }
  const auto& refusal = answer.value;
  if (!refusal.is_string() ||
      !refusal.get<std::string>().starts_with("ERROR: The program is quitting")) {
    return meeting::unclear;
  }
  return *first < *quit ? meeting::raced : meeting::quit_too_early;
}

// Returns where the first line that begins with `start` stands.
std::optional<std::size_t> line_of(const strings& lines, std::string_view start) {
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return line.starts_with(start); });
  if (found == lines.end()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - lines.begin());
}

// Random moments may miss the short time a body runs. Each round that missed a command tells
// whether the job came too early or too late for it, which narrows the moments left for it to
// those between (offsets in microseconds from the calls). A later round may contradict an earlier
// one, as the time to reach a body varies: the moments between the two are kept then, and never
// fewer than the span's sixty-fourth.
struct aim {
  std::int64_t early;
  std::int64_t late;
  void learn(meeting met, std::int64_t offset, std::int64_t span) {
    if (met == meeting::quit_too_early) {
      early = std::max(early, offset);
    } else if (met == meeting::quit_too_late) {
      late = std::min(late, offset);
    }
    if (early > late) {
      std::swap(early, late);
    }
    const auto room = span / 64;
    if (late - early < room) {
      const auto middle = early + (late - early) / 2;
      early = middle - room / 2;
      late = middle + room / 2;
    }
  }
};

// A start and a set_proxy race the quit job, which begins at a random moment before, during or
// after them. Whichever comes first, every round must end with the proxy off and no core left.
TEST_F(quit_job, work_in_flight_leaves_no_core_running_and_the_proxy_off) {
  ASSERT_TRUE(invoke("enable_tun").ok);
#if defined(__SANITIZE_THREAD__) || defined(_WIN32)
  // ThreadSanitizer, and wine's process starts, slow every round tenfold: fewer rounds there.
  constexpr int rounds = 12;
#else
  constexpr int rounds = 40;
#endif
#if defined(__SANITIZE_THREAD__)
  // Its runs share the machine with the other sanitizer builds: more aimed rounds to meet the short
  // body of set_proxy.
  constexpr int most_rounds = 8 * rounds;
#else
  constexpr int most_rounds = 4 * rounds;
#endif
  // The moments are spread over the time that the two commands take in this build, once warm.
  std::int64_t span = 0;
  for (int warm_up = 0; warm_up < 2; ++warm_up) {
    testing::open_after_quit();
    const auto began = std::chrono::steady_clock::now();
    auto start = send("start", {{"server", "example.org"}});
    auto set = send("set_proxy");
    ASSERT_TRUE(start.get().ok);
    ASSERT_TRUE(set.get().ok);
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 began)
               .count();
    platform::block_on(cleanup_before_quit());
  }

  std::mt19937 random(20261215);
  int proxy_left_on = 0;
  int cores_left = 0;
  int starts_through = 0;
  int sets_through = 0;
  // Rounds in which the quit job ran while the command's body did: the race itself.
  int starts_raced = 0;
  int sets_raced = 0;
  // Until each command has raced once, further rounds begin the job within the moments its aim
  // keeps.
  aim start_aim{-span, span};
  aim set_aim{-span, span};
  const auto aimed_offset = [&] {
    const auto& at = sets_raced == 0 ? set_aim : start_aim;
    return std::uniform_int_distribution<std::int64_t>(at.early, at.late)(random);
  };
  std::uniform_int_distribution<std::int64_t> quit_after_us(-span, span);
  platform::async_runtime quit_runtime(1);
  int round = 0;
  for (; round < rounds || ((starts_raced == 0 || sets_raced == 0) && round < most_rounds);
       ++round) {
    testing::open_after_quit();
    new_log_lines();
    const auto offset = round < rounds ? quit_after_us(random) : aimed_offset();
    // No thread is made between the moments: the calls go to the command runtime, the quit job
    // to a runtime of its own that is already running.
    std::future<void> quit;
    const auto begin_quit = [&] {
      quit = boost::asio::co_spawn(quit_runtime.executor(), cleanup_before_quit(),
                                   boost::asio::use_future);
    };
    if (offset < 0) {
      begin_quit();
      std::this_thread::sleep_for(std::chrono::microseconds(-offset));
    }
    auto start = send("start", {{"server", "example.org"}});
    auto set = send("set_proxy");
    if (offset >= 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(offset));
      begin_quit();
    }
    quit.get();
    const auto started = start.get();
    const auto was_set = set.get();
    starts_through += started.ok ? 1 : 0;
    sets_through += was_set.ok ? 1 : 0;

    const auto lines = new_log_lines();
    const auto quit_line = line_of(lines, "Reseting system proxy");
    const auto set_line = line_of(lines, "Setting system proxy");
    // With TUN on, a start that gets through ends with singbox's result.
    const auto start_met = meeting_of(started, quit_line, line_of(lines, "Starting example.org"),
                                      line_of(lines, "START: TUN result: "));
    const auto set_met = meeting_of(was_set, quit_line, set_line, set_line);
    starts_raced += start_met == meeting::raced ? 1 : 0;
    sets_raced += set_met == meeting::raced ? 1 : 0;
    start_aim.learn(start_met, offset, span);
    set_aim.learn(set_met, offset, span);

    proxy_left_on += proxy_enabled() ? 1 : 0;
    cores_left +=
        (has_child(cores::XRAY_PROCESS) ? 1 : 0) + (has_child(cores::SING_BOX_PROCESS) ? 1 : 0);
    testing::empty_core_holders();
  }
  const auto seen = "starts through " + std::to_string(starts_through) + ", sets through " +
                    std::to_string(sets_through) + ", starts raced " +
                    std::to_string(starts_raced) + ", sets raced " + std::to_string(sets_raced) +
                    " of " + std::to_string(round) + ", moments within " + std::to_string(span) +
                    " us";
  EXPECT_EQ(proxy_left_on, 0) << seen;
  EXPECT_EQ(cores_left, 0) << seen;
  EXPECT_GT(starts_raced, 0) << seen;
  EXPECT_GT(sets_raced, 0) << seen;
  for (const auto& run : cores().runs()) {
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(run.pid); })) << run.name;
  }
  std::cout << seen << "\n";
}

}  // namespace
}  // namespace nimbra::main
