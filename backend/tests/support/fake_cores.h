#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/core_process.h"
#include "platform/async_runtime.h"
#include "support/test_support.h"

// The fake cores that the build puts beside the test binaries as xray, mihomo and singbox: each
// records its name, arguments, working folder and id, then waits until it is killed.
namespace nimbra::testing {

struct fake_core_run {
  int pid = 0;
  std::string name;
  std::vector<std::string> args;
  std::string cwd;
};

// Returns whether `done` comes to hold within `limit`, asking every few milliseconds.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether the process runs: it exists and has not ended (here: is not a zombie).
bool process_running(int pid);

// Whether the process is gone: here removed from the process table, so reaped as well; on Windows
// ended.
bool process_gone(int pid);

// Whether the process runs as a child of this process.
bool runs_as_own_child(int pid);

// Ends the process at once, as a kill from outside would.
void kill_process(int pid);

// The number of this process's threads.
int thread_count();

// Points the fake cores at a record file of its own (NIMBRA_FAKE_CORE_LOG) and reads back what they
// recorded. When it goes it kills every recorded core that still runs as a child of this process,
// and checks that every recorded core is gone, not even left as a zombie.
class fake_core_record {
 public:
  explicit fake_core_record(std::filesystem::path file) : file_(std::move(file)) {
    set_env("NIMBRA_FAKE_CORE_LOG", file_);
  }
  ~fake_core_record() { end_all(); }
  fake_core_record(const fake_core_record&) = delete;
  fake_core_record& operator=(const fake_core_record&) = delete;

  std::vector<fake_core_run> runs() const {
    std::vector<fake_core_run> found;
    std::istringstream lines(read_file(file_));
    for (std::string line; std::getline(lines, line);) {
      const auto record = nlohmann::json::parse(line);
      found.push_back({record.at("pid").get<int>(), record.at("name").get<std::string>(),
                       record.at("args").get<std::vector<std::string>>(),
                       record.at("cwd").get<std::string>()});
    }
    return found;
  }

  // Waits until `count` cores have recorded themselves: a core records just after it starts.
  std::vector<fake_core_run> wait_for(std::size_t count) const {
    EXPECT_TRUE(eventually([&] { return runs().size() >= count; }))
        << "expected " << count << " fake cores, found " << runs().size();
    return runs();
  }

  void end_all() {
    const auto recorded = runs();
    for (const auto& run : recorded) {
      if (runs_as_own_child(run.pid)) {
        kill_process(run.pid);
      }
    }
    for (const auto& run : recorded) {
      EXPECT_TRUE(eventually([&] { return process_gone(run.pid); }))
          << run.name << " " << run.pid << " was left behind";
    }
  }

 private:
  std::filesystem::path file_;
};

// Takes every child out of the three core holders and kills it, so that no test leaves a core
// recorded for the next one.
inline void empty_core_holders() {
  platform::block_on([]() -> boost::asio::awaitable<void> {
    for (auto* holder : {&cores::XRAY_PROCESS, &cores::SING_BOX_PROCESS, &cores::CLASH_PROCESS}) {
      auto held = co_await holder->lock();
      held->child.write([](std::optional<platform::ChildProcess>& child) {
        if (child) {
          (void)std::move(*child).kill();
          child.reset();
        }
      });
    }
  }());
}

// Returns whether the holder has a child recorded.
inline bool has_child(cores::core_holder& holder) {
  return platform::block_on([](cores::core_holder* h) -> boost::asio::awaitable<bool> {
    auto held = co_await h->lock();
    co_return held->child.write([](auto& child) { return child.has_value(); });
  }(&holder));
}

// The started application with the fake cores recording into its temporary folder.
class app_with_fake_cores : public started_app {
 protected:
  void SetUp() override {
    started_app::SetUp();
    cores_.emplace(root_->path() / "fake_cores.jsonl");
  }
  void TearDown() override {
    empty_core_holders();
    cores_.reset();
    started_app::TearDown();
  }

  fake_core_record& cores() { return *cores_; }

  std::optional<fake_core_record> cores_;
};

// Returns the log's messages without the settings store's own lines.
inline std::vector<std::string> without_settings_lines(const std::vector<std::string>& lines) {
  static const std::vector<std::string> store_lines = {"Reading ",
                                                       "CONFIG: ",
                                                       "Successfully read config",
                                                       "Wrote all to config file",
                                                       "Writing ",
                                                       "Successfully wrote to config"};
  std::vector<std::string> kept;
  for (const auto& line : lines) {
    bool from_store = false;
    for (const auto& prefix : store_lines) {
      from_store = from_store || line.starts_with(prefix);
    }
    if (!from_store) {
      kept.push_back(line);
    }
  }
  return kept;
}

}  // namespace nimbra::testing
