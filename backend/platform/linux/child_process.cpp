#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace nimbra::platform {

const std::string_view executable_suffix = "";

namespace {

std::string system_text(int error) {
  return std::system_category().message(error);
}

// A file descriptor that is closed when the object goes.
class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) : fd_(fd) {}
  unique_fd(unique_fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~unique_fd() { reset(); }

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
};

struct pipe_ends {
  unique_fd read;
  unique_fd write;
};

// Both ends are close-on-exec, so that no core inherits another core's pipes; the spawn's dup2
// onto 0, 1 and 2 clears the flag on the copies the child keeps.
expected<pipe_ends> make_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
    return unexpected(system_text(errno));
  }
  return pipe_ends{unique_fd(fds[0]), unique_fd(fds[1])};
}

// How long a kill waits for the waiter to reap the killed process.
constexpr auto reap_wait = std::chrono::seconds(5);

// The process as the handle and the waiter thread share it. The waiter reaps the process only
// under `lock`, and a kill sends its signal only under `lock` while `reaped` is false, so the
// signal can never reach another process that was given the same id.
struct process_record {
  explicit process_record(pid_t id) : pid(id) {}
  const pid_t pid;
  std::mutex lock;
  std::condition_variable ended;
  bool reaped = false;
};

void wait_and_reap(std::shared_ptr<process_record> process) {
  siginfo_t info{};
  // Waits for the end without reaping, so the id stays taken until the lock below is held.
  while (::waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard lock(process->lock);
  int status = 0;
  while (::waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
  }
  process->reaped = true;
  process->ended.notify_all();
}

void discard_output(unique_fd source) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got > 0 || (got < 0 && errno == EINTR)) {
      continue;
    }
    return;
  }
}

// Restores the default disposition and an empty signal mask in the child: the runtime's worker
// threads block every signal, and a blocked or ignored signal would survive the exec.
class spawn_settings {
 public:
  spawn_settings() {
    ::posix_spawnattr_init(&attr_);
    ::posix_spawn_file_actions_init(&actions_);
    sigset_t none;
    ::sigemptyset(&none);
    sigset_t all;
    ::sigfillset(&all);
    ::sigdelset(&all, SIGKILL);
    ::sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setsigdefault(&attr_, &all);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~spawn_settings() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  spawn_settings(const spawn_settings&) = delete;
  spawn_settings& operator=(const spawn_settings&) = delete;

  int connect(int fd, int target) {
    return ::posix_spawn_file_actions_adddup2(&actions_, fd, target);
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

struct ChildProcess::impl {
  std::shared_ptr<process_record> process;
  unique_fd stdin_pipe;
};

ChildProcess::ChildProcess(std::unique_ptr<impl> state) : impl_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

expected<void> ChildProcess::kill() && {
  const auto state = std::move(impl_);
  if (!state) {
    return {};
  }
  auto& process = *state->process;
  std::unique_lock lock(process.lock);
  if (process.reaped) {
    return {};
  }
  // An ended process that is not reaped yet still takes the signal without failing.
  if (::kill(process.pid, SIGKILL) != 0 && errno != ESRCH) {
    return unexpected(system_text(errno));
  }
  // Returns once the process is gone, so that nothing of it outlives a stop.
  process.ended.wait_for(lock, reap_wait, [&] { return process.reaped; });
  return {};
}

expected<std::filesystem::path> own_executable_dir() {
  std::error_code failure;
  auto own = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    return unexpected(failure.message());
  }
  return own.parent_path();
}

expected<ChildProcess> spawn(const core_command& command) {
  auto input = make_pipe();
  auto output = make_pipe();
  auto errors = make_pipe();
  for (const auto* made : {&input, &output, &errors}) {
    if (!*made) {
      return unexpected(made->error());
    }
  }
  spawn_settings settings;
  for (auto [fd, target] : {std::pair{input->read.get(), 0}, std::pair{output->write.get(), 1},
                            std::pair{errors->write.get(), 2}}) {
    if (const int failed = settings.connect(fd, target); failed != 0) {
      return unexpected(system_text(failed));
    }
  }
  const std::string program = command.program().string();
  auto argv = argv_of(program, command.args());
  pid_t pid = -1;
  if (const int failed = ::posix_spawn(&pid, program.c_str(), settings.actions(), settings.attr(),
                                       argv.data(), environ);
      failed != 0) {
    return unexpected(system_text(failed));
  }
  input->read.reset();
  output->write.reset();
  errors->write.reset();

  auto process = std::make_shared<process_record>(pid);
  try {
    std::thread(discard_output, std::move(output->read)).detach();
    std::thread(discard_output, std::move(errors->read)).detach();
    std::thread(wait_and_reap, process).detach();
  } catch (const std::system_error& failure) {
    // Without its waiter the process could be neither watched nor reaped: end it here.
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return unexpected(std::string(failure.what()));
  }
  auto state = std::make_unique<ChildProcess::impl>();
  state->process = std::move(process);
  state->stdin_pipe = std::move(input->write);
  return ChildProcess(std::move(state));
}

}  // namespace nimbra::platform
