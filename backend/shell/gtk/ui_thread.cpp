/*
 * Records which thread runs the event loop and queues tasks as one-shot sources on GLib's default
 * main context.
 */
#include "shell/gtk/ui_thread.h"

#include <atomic>
#include <thread>

#include <glib.h>

namespace nimbra::shell::gtk {
namespace {

std::atomic<std::thread::id>& ui_thread_id() {
  // A default id names no thread, so on_ui_thread is false everywhere until claim_ui_thread runs.
  static std::atomic<std::thread::id> id{};
  return id;
}

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // Each task runs once; removal then calls drop_task.
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void claim_ui_thread() {
  ui_thread_id() = std::this_thread::get_id();
}

bool on_ui_thread() {
  return ui_thread_id().load() == std::this_thread::get_id();
}

void post(std::function<void()> task) {
  // Default priority puts tasks ahead of sources at idle priority.
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_task, new std::function<void()>(std::move(task)),
                  &drop_task);
}

}  // namespace nimbra::shell::gtk
