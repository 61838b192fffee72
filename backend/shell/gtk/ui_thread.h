#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace nimbra::shell::gtk {

// Marks the calling thread as the event-loop thread; called once, where the shell starts.
void claim_ui_thread();

// Returns whether the calling thread is the event-loop thread.
bool on_ui_thread();

// Runs `task` on the event-loop thread at its next idle moment. Safe from any thread; a task that
// never runs (the loop is gone) is destroyed without being called.
void post(std::function<void()> task);

// Runs `task` on the event-loop thread and waits for its result: at once on that thread, from
// another thread through post().
template <class F>
auto call_on_ui(F task) -> std::invoke_result_t<F> {
  using result = std::invoke_result_t<F>;
  if (on_ui_thread()) {
    return task();
  }
  std::packaged_task<result()> packaged(std::move(task));
  auto done = packaged.get_future();
  post([&packaged] { packaged(); });
  return done.get();
}

}  // namespace nimbra::shell::gtk
