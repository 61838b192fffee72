/*
 * Answers the tests' questions about processes by reading /proc: whether a pid runs, whether it
 * has vanished, whether it is a child of this process, and how many threads this process has. A
 * zombie ('Z') counts as not running but not gone, because its /proc entry stays until it is
 * reaped.
 */
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "support/fake_cores.h"

namespace nimbra::testing {
namespace {

// Returns the state letter and the parent's id of a process, or nothing when it is gone.
std::optional<std::pair<char, int>> process_state(int pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold ')' or spaces, so parsing starts after the last ')'; a
  // missing stat file reads as empty, has no ')', and gives nothing.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream rest(text.substr(name_end + 1));
  char state = 0;
  int parent = 0;
  // The state letter and the parent's id follow the name, so " S 1234 ..." gives {'S', 1234}.
  rest >> state >> parent;
  return std::pair{state, parent};
}

}  // namespace

bool process_running(int pid) {
  const auto state = process_state(pid);
  return state && state->first != 'Z';
}

bool process_gone(int pid) {
  return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

bool runs_as_own_child(int pid) {
  const auto state = process_state(pid);
  return state && state->first != 'Z' && state->second == ::getpid();
}

void kill_process(int pid) {
  ::kill(pid, SIGKILL);
}

int thread_count() {
  auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

}  // namespace nimbra::testing
