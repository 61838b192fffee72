/*
 * Starts a core program as a Windows child process with its standard streams on pipes, and later
 * ends it. spawn hands the child only its own pipe ends and closes those ends here. It then starts
 * detached threads that drain the child's output and error streams and wait on its handle.
 * ChildProcess keeps the write end of the child's input and a shared record of the process handle.
 * kill consumes the object, terminates the child and waits a bounded time for it to be gone.
 */
#include "platform/child_process.h"

#include <windows.h>

#include <array>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/windows/wide_text.h"

namespace nimbra::platform {

const std::string_view executable_suffix = ".exe";

namespace {

// How long a kill waits for the killed process to be gone.
constexpr DWORD end_wait_ms = 5000;

// A handle that is closed when the object goes.
class unique_handle {
 public:
  unique_handle() = default;
  explicit unique_handle(HANDLE handle) : handle_(handle) {}
  unique_handle(unique_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~unique_handle() { reset(); }

  HANDLE get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

struct pipe_ends {
  unique_handle read;
  unique_handle write;
};

// Makes a pipe whose `child_end` (read or write) can be inherited; the other end stays ours.
expected<pipe_ends> make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // Both ends are created inheritable, and the end this process keeps is then made
  // non-inheritable. On any failure after this, the unique_handles in `ends` close both ends.
  if (!CreatePipe(&read, &write, &inheritable, 0)) {
    return unexpected(system_message(GetLastError()));
  }
  pipe_ends ends{unique_handle(read), unique_handle(write)};
  const HANDLE own = child_reads ? write : read;
  if (!SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0)) {
    return unexpected(system_message(GetLastError()));
  }
  return ends;
}

// Quotes one argument so that the child's command-line parser gives it back unchanged.
std::wstring quoted(const std::wstring& arg) {
  // An argument with no blank, tab, line break or quote is passed bare. An empty argument becomes
  // "".
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return arg;
  }
  std::wstring out = L"\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out.push_back(*it);
  }
  out.push_back(L'"');
  return out;
}

std::wstring command_line(const core_command& command) {
  std::wstring line = quoted(command.program().wstring());
  for (const auto& arg : command.args()) {
    line += L' ';
    line += quoted(to_wide(arg));
  }
  return line;
}

// Only the three pipe ends that the child uses are handed to it, so that no core inherits the
// pipes of a core started at the same time.
class inherited_handles {
 public:
  explicit inherited_handles(std::array<HANDLE, 3> handles) : handles_(handles) {
    SIZE_T size = 0;
    // This first call only reports the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    // The list receives a pointer to handles_, so that array is a member and lives as long as the
    // list does.
    ready_ = InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
             UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       sizeof(HANDLE) * handles_.size(), nullptr, nullptr);
  }
  ~inherited_handles() {
    if (list_ != nullptr) {
      DeleteProcThreadAttributeList(list_);
    }
  }
  inherited_handles(const inherited_handles&) = delete;
  inherited_handles& operator=(const inherited_handles&) = delete;

  bool ready() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::array<HANDLE, 3> handles_;
  std::string storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

// The process as the handle and the waiter thread share it; the process handle is closed when
// both are done with it.
struct process_record {
  // The waiter thread holds its own shared_ptr, so the handle stays open until the child has
  // ended, even after the ChildProcess is gone.
  explicit process_record(HANDLE process) : handle(process) {}
  unique_handle handle;
};

void discard_output(unique_handle source) {
  std::array<char, 4096> buffer{};
  DWORD got = 0;
  // Reads until ReadFile fails, which happens once no write end of the pipe is left open. The read
  // end is closed on return.
  while (ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
  }
}

void wait_for_end(std::shared_ptr<process_record> process) {
  WaitForSingleObject(process->handle.get(), INFINITE);
}

}  // namespace

struct ChildProcess::impl {
  std::shared_ptr<process_record> process;
  unique_handle stdin_pipe;
};

ChildProcess::ChildProcess(std::unique_ptr<impl> state) : impl_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

expected<void> ChildProcess::kill() && {
  // The state is moved out first, so afterwards the object holds nothing; kill on an empty object
  // succeeds at once.
  const auto state = std::move(impl_);
  if (!state) {
    return {};
  }
  const HANDLE process = state->process->handle.get();
  if (!TerminateProcess(process, 1)) {
    const DWORD failure = GetLastError();
    // Windows refuses to terminate a process that has ended: that one counts as killed.
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code) || code == STILL_ACTIVE) {
      return unexpected(system_message(failure));
    }
    return {};
  }
  // kill reports success whether or not the child is gone within end_wait_ms.
  WaitForSingleObject(process, end_wait_ms);
  return {};
}

expected<std::filesystem::path> own_executable_dir() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      return unexpected(system_message(GetLastError()));
    }
    // A return equal to the buffer size means the path was cut short. The buffer then doubles
    // (260, 520, …) and the call repeats.
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

expected<ChildProcess> spawn(const core_command& command) {
  auto input = make_pipe(true);
  auto output = make_pipe(false);
  auto errors = make_pipe(false);
  // The first failed pipe supplies the error. Any pipes already made are closed by their handles.
  for (const auto* made : {&input, &output, &errors}) {
    if (!*made) {
      return unexpected(made->error());
    }
  }
  inherited_handles handles({input->read.get(), output->write.get(), errors->write.get()});
  if (!handles.ready()) {
    return unexpected(system_message(GetLastError()));
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input->read.get();
  startup.StartupInfo.hStdOutput = output->write.get();
  startup.StartupInfo.hStdError = errors->write.get();
  startup.lpAttributeList = handles.list();

  const std::wstring program = command.program().wstring();
  std::wstring line = command_line(command);
  PROCESS_INFORMATION started{};
  // bInheritHandles is TRUE, but the attribute list limits what the child inherits to the three
  // handles.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &startup.StartupInfo, &started)) {
    return unexpected(system_message(GetLastError()));
  }
  CloseHandle(started.hThread);
  // This process drops its copies of the child's ends. The drain threads then see their pipes end
  // when the child exits, since the child holds the only write ends.
  input->read.reset();
  output->write.reset();
  errors->write.reset();

  auto process = std::make_shared<process_record>(started.hProcess);
  try {
    std::thread(discard_output, std::move(output->read)).detach();
    std::thread(discard_output, std::move(errors->read)).detach();
    std::thread(wait_for_end, process).detach();
  } catch (const std::system_error& failure) {
    // Without its threads the core's output could fill its pipes: end it here.
    TerminateProcess(started.hProcess, 1);
    return unexpected(std::string(failure.what()));
  }
  auto state = std::make_unique<ChildProcess::impl>();
  state->process = std::move(process);
  // Closing this write end gives the child end of input.
  state->stdin_pipe = std::move(input->write);
  return ChildProcess(std::move(state));
}

}  // namespace nimbra::platform
