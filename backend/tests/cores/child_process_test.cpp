/*
 * Tests how core executables are started as child processes: create_core_command builds the
 * command for a named core in the test executable's folder, spawn starts it, and each fake core's
 * run (name, arguments, working folder, pid) is read back from a JSON lines file in a temporary
 * folder. The tests check that arguments arrive unchanged, that kill returns once the core is
 * reaped, that dropping the handle closes the core's input but leaves it running, that a core
 * inherits no other core's pipes, and that the threads added per child end with it. The checks of
 * descriptors and process states read /proc and so build only off Windows.
 */
#ifndef _WIN32
#include <fcntl.h>

#include <csignal>
#endif

#include <fstream>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "support/fake_cores.h"
#include "support/test_support.h"

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;
using testing::eventually;

class child_process_test : public ::testing::Test {
 protected:
  testing::temp_dir root_;
  // Declared after root_ and therefore built after it, since its file lies inside that temporary
  // folder.
  testing::fake_core_record cores_{root_.path() / "fake_cores.jsonl"};
};

ChildProcess spawn_core(std::string_view name, const std::vector<std::string>& args = {}) {
  auto command = create_core_command(name);
  // EXPECT is used because gtest's ASSERT works only in functions returning void; the error text
  // goes into the failure message.
  EXPECT_TRUE(command) << command.error();
  command->add_args(args);
  auto child = spawn(*command);
  EXPECT_TRUE(child) << child.error();
  return std::move(*child);
}

#ifndef _WIN32
// Returns the descriptors this process would hand to any child: those without close-on-exec.
std::set<int> inheritable_fds() {
  std::set<int> fds;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = ::fcntl(fd, F_GETFD);
    // A negative result means fcntl failed, for example because the descriptor closed after it was
    // listed, and such a descriptor is skipped.
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
      fds.insert(fd);
    }
  }
  return fds;
}

std::set<int> open_fds(int pid) {
  std::set<int> fds;
  // The entries' names are the other process's descriptor numbers, counted whether or not they are
  // close-on-exec.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    fds.insert(std::stoi(entry.path().filename().string()));
  }
  return fds;
}
#endif

TEST_F(child_process_test, a_core_beside_the_executable_runs_with_its_arguments_unchanged) {
  const auto own_dir = own_executable_dir();
  ASSERT_TRUE(own_dir) << own_dir.error();
  auto command = create_core_command("xray");
  ASSERT_TRUE(command);
  // The program path joins the test executable's own folder, the core name and the platform's
  // executable suffix.
  EXPECT_EQ(command->program(), *own_dir / ("xray" + std::string(executable_suffix)));

  // A blank, an empty argument, a quote and shell characters would each show as a changed list if
  // spawn quoted or expanded them.
  const std::vector<std::string> args = {"run", "-c", "a b.json", "", "quote\"d", "$HOME;*"};
  auto child = spawn_core("xray", args);
  // Waits until one run has been recorded and takes it.
  const auto run = cores_.wait_for(1).at(0);
  EXPECT_EQ(run.name, "xray");
  EXPECT_EQ(run.args, args);
  EXPECT_EQ(run.cwd, fs::current_path().string());

  ASSERT_TRUE(std::move(child).kill());
  EXPECT_TRUE(testing::process_gone(run.pid)) << "kill returns once the core is reaped";
}

#ifndef _WIN32
// The process's state letter as /proc gives it (R, S, T, Z...), or '?' once it is gone.
char process_state(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in /proc/<pid>/stat sits in parentheses and may itself hold spaces or parentheses, so
  // the state is taken two characters after the last closing one; an empty or short line, as for a
  // process that is gone, gives '?'.
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() ? line[end_of_name + 2]
                                                                           : '?';
}

// Returns how many of this process's descriptors are the pipe that the core reads as its input.
int own_ends_of_core_input(int pid) {
  // The core's descriptor 0 resolves to its pipe's identity; every descriptor of this process with
  // the same target is an end of that pipe.
  const auto input = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0");
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    // Descriptors may close between listing and reading, so errors are collected instead of
    // thrown, and a failed read gives an empty path that does not match.
    count += fs::read_symlink(entry.path(), gone) == input ? 1 : 0;
  }
  return count;
}

TEST_F(child_process_test, releasing_the_handle_closes_the_input_and_leaves_the_core_running) {
  std::optional<ChildProcess> child = spawn_core("singbox");
  const auto run = cores_.wait_for(1).at(0);
  // While the handle lives, this process holds exactly one end of the core's input pipe.
  EXPECT_EQ(own_ends_of_core_input(run.pid), 1);
  // Destroying the ChildProcess must close that end.
  child.reset();
  EXPECT_EQ(own_ends_of_core_input(run.pid), 0);
  // Only a running process stops: one that the release killed, or sent a signal that ends it
  // (each such signal comes before SIGSTOP), ends instead.
  ASSERT_EQ(::kill(run.pid, SIGSTOP), 0);
  EXPECT_TRUE(eventually([&] { return process_state(run.pid) == 'T'; }))
      << "state " << process_state(run.pid);
  ::kill(run.pid, SIGCONT);
}
#endif

TEST_F(child_process_test, a_core_that_ended_by_itself_is_reaped_and_counts_as_killed) {
  auto child = spawn_core("xray");
  const auto run = cores_.wait_for(1).at(0);
  // The core is ended from outside, without the handle.
  testing::kill_process(run.pid);
  EXPECT_TRUE(eventually([&] { return testing::process_gone(run.pid); }))
      << "the waiter reaps the core, so no zombie stays";
  // kill still answers success for a core that ended by itself and was already reaped.
  EXPECT_TRUE(std::move(child).kill());
}

#ifndef _WIN32
TEST_F(child_process_test, a_core_inherits_no_pipe_of_another_core) {
  const auto expected_fds = [] {
    auto fds = inheritable_fds();
    // The set is taken before either core starts, so a second core that got the first core's pipe
    // ends would show extra descriptors.
    fds.insert({0, 1, 2});
    return fds;
  }();
  auto first = spawn_core("xray");
  auto second = spawn_core("singbox");
  for (const auto& run : cores_.wait_for(2)) {
    SCOPED_TRACE(run.name);
    EXPECT_EQ(open_fds(run.pid), expected_fds);
  }
  EXPECT_TRUE(std::move(first).kill());
  EXPECT_TRUE(std::move(second).kill());
}
#endif

TEST_F(child_process_test, the_reader_and_waiter_threads_end_with_the_process) {
  // A first core lets any thread that a sanitizer makes once come into being; the count is
  // taken when that core's threads have ended.
  ASSERT_TRUE(spawn_core("xray").kill());
  int before = testing::thread_count();
  // The loop ends only after five readings in a row, 10 ms apart, give the same count; the counter
  // changes in the body, not in the header.
  for (int same = 0; same < 5; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
    const int now = testing::thread_count();
    same = now == before ? same + 1 : 0;
    before = now;
  }
  auto child = spawn_core("xray");
  // Spawning adds three threads, counted right after spawn returns, before the core has even
  // recorded its run.
  EXPECT_EQ(testing::thread_count(), before + 3);
  cores_.wait_for(1);
  ASSERT_TRUE(std::move(child).kill());
  // After kill the count falls back to the settled baseline, so the added threads have ended.
  EXPECT_TRUE(eventually([&] { return testing::thread_count() == before; }))
      << testing::thread_count() << " threads, " << before << " before";
}

TEST_F(child_process_test, a_missing_executable_fails_with_the_system_description) {
  const int before = testing::thread_count();
  // The command is built on the temporary folder, where no core executable exists.
  const core_command command(root_.path(), "xray");
  EXPECT_EQ(command.program(), root_.path() / ("xray" + std::string(executable_suffix)));
  auto child = spawn(command);
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error(), testing::missing_file_text());
  // A failed spawn leaves no added thread and no recorded run.
  EXPECT_EQ(testing::thread_count(), before);
  EXPECT_TRUE(cores_.runs().empty());
}

}  // namespace
}  // namespace nimbra::platform
