#include <future>

#include <gtest/gtest.h>

#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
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

}  // namespace
}  // namespace nimbra::main
