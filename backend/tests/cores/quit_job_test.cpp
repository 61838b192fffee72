#include <future>
#include <random>

#include <gtest/gtest.h>

#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
#include "support/proxy_values.h"
#include "support/test_support.h"
#include "xray/core_process.h"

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
  EXPECT_FALSE(has_child(xray::XRAY_PROCESS));
  EXPECT_FALSE(has_child(xray::SING_BOX_PROCESS));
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
          auto guard = co_await xray::XRAY_PROCESS.lock();
          held->set_value();
          go.wait();
        }(&holding, released));
  });
  holding.get_future().wait();

  auto quit = std::async(std::launch::async, [] { platform::block_on(cleanup_before_quit()); });
  ASSERT_TRUE(testing::eventually([&] { return tail(1) == strings{"Reseting system proxy"}; }));
  EXPECT_EQ(quit.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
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
  EXPECT_FALSE(has_child(xray::XRAY_PROCESS));
  EXPECT_TRUE(cores().runs().empty());
  const auto lines = testing::without_settings_lines(new_log_lines());
  EXPECT_EQ(lines,
            (strings{"Starting example.org", "START: Clash IS null",
                     "ERROR: The program is quitting, not starting xray", "Setting system proxy"}));
}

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
  // The moments are spread over the time that the two commands take in this build, once warm.
  // How long each one takes alone aims the extra rounds below.
  std::int64_t span = 0;
  std::int64_t start_us = 0;
  std::int64_t set_us = 0;
  const auto us_since = [](std::chrono::steady_clock::time_point began) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 began)
        .count();
  };
  for (int warm_up = 0; warm_up < 2; ++warm_up) {
    testing::open_after_quit();
    const auto began = std::chrono::steady_clock::now();
    auto start = std::async(std::launch::async, [&] {
      const bool ok = invoke("start", {{"server", "example.org"}}).ok;
      start_us = us_since(began);
      return ok;
    });
    ASSERT_TRUE(invoke("set_proxy").ok);
    set_us = us_since(began);
    ASSERT_TRUE(start.get());
    span = us_since(began);
    platform::block_on(cleanup_before_quit());
  }

  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::int64_t> quit_after_us(-span, span);
  int proxy_left_on = 0;
  int cores_left = 0;
  int starts_through = 0;
  int sets_through = 0;
  // Rounds in which the quit job began while the command was under way: the race itself.
  int starts_raced = 0;
  int sets_raced = 0;
  using clock = std::chrono::steady_clock;
  struct span_of_call {
    clock::time_point began;
    clock::time_point ended;
    bool ok = false;
    bool holds(clock::time_point moment) const { return began < moment && moment < ended; }
  };
  const auto timed = [](auto call) {
    span_of_call call_span;
    call_span.began = clock::now();
    call_span.ok = call().ok;
    call_span.ended = clock::now();
    return call_span;
  };
  // Random moments may miss the time a short command is under way; until each command has raced
  // once, further rounds begin the quit job within the time that command takes.
  const auto aimed_offset = [&] {
    const auto within = sets_raced == 0 ? set_us : start_us;
    return std::uniform_int_distribution<std::int64_t>(0, within)(random);
  };
  int round = 0;
  for (; round < rounds || ((starts_raced == 0 || sets_raced == 0) && round < 4 * rounds);
       ++round) {
    testing::open_after_quit();
    const auto offset =
        std::chrono::microseconds(round < rounds ? quit_after_us(random) : aimed_offset());
    std::future<void> quit;
    clock::time_point quit_began;
    const auto begin_quit = [&] {
      quit = std::async(std::launch::async, [&quit_began] {
        quit_began = clock::now();
        platform::block_on(cleanup_before_quit());
      });
    };
    if (offset.count() < 0) {
      begin_quit();
      std::this_thread::sleep_for(-offset);
    }
    auto start = std::async(std::launch::async, [&] {
      return timed([this] { return invoke("start", {{"server", "example.org"}}); });
    });
    auto set = std::async(std::launch::async,
                          [&] { return timed([this] { return invoke("set_proxy"); }); });
    if (offset.count() >= 0) {
      std::this_thread::sleep_for(offset);
      begin_quit();
    }
    quit.get();
    const auto start_span = start.get();
    const auto set_span = set.get();
    starts_through += start_span.ok ? 1 : 0;
    sets_through += set_span.ok ? 1 : 0;
    starts_raced += start_span.holds(quit_began) ? 1 : 0;
    sets_raced += set_span.holds(quit_began) ? 1 : 0;

    proxy_left_on += proxy_enabled() ? 1 : 0;
    cores_left +=
        (has_child(xray::XRAY_PROCESS) ? 1 : 0) + (has_child(xray::SING_BOX_PROCESS) ? 1 : 0);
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
