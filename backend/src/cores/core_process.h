#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "platform/async_holder.h"
#include "platform/child_process.h"

namespace nimbra::cores {

// The slot that holds the core started last, under a reader-writer lock.
class child_slot {
 public:
  child_slot() = default;
  child_slot(child_slot&& other) noexcept : child_(other.take()) {}
  // Takes over the other slot's child; a child held here before is released, not killed.
  child_slot& operator=(child_slot&& other) noexcept {
    if (this != &other) {
      auto taken = other.take();
      std::unique_lock lock(lock_);
      child_ = std::move(taken);
    }
    return *this;
  }

  // Runs `f` on the slot's content with the lock taken for writing.
  template <class F>
  decltype(auto) write(F&& f) {
    std::unique_lock lock(lock_);
    return std::forward<F>(f)(child_);
  }

 private:
  std::optional<platform::ChildProcess> take() {
    std::unique_lock lock(lock_);
    return std::exchange(child_, std::nullopt);
  }

  std::shared_mutex lock_;
  std::optional<platform::ChildProcess> child_;
};

// The state of one outside core. Once `closed` (the quit job closes Xray and singbox), no core
// is started into it, so that none can outlive the program.
struct CoreProcess {
  child_slot child;
  std::filesystem::path config_path;
  bool closed = false;
};

using core_holder = platform::async_holder<CoreProcess>;

inline core_holder XRAY_PROCESS{[] { return CoreProcess{{}, {}}; }};
inline core_holder SING_BOX_PROCESS{[] { return CoreProcess{{}, "tun.json"}; }};
inline core_holder CLASH_PROCESS{[] { return CoreProcess{{}, "clash.yaml"}; }};

}  // namespace nimbra::cores
