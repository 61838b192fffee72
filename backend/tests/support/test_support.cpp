/*
 * Provides shared test helpers: temporary folders, environment variables, file reading and
 * writing, log parsing, and the started_app fixture. The fixture points the data and state folders
 * into a fresh temp_dir and runs init_app on a headless app. It then reopens what an earlier
 * test's quit job closed, and TearDown drops the folder. Commands go through
 * main::dispatch_command with a reply that fills a promise; send returns that promise's future,
 * and invoke blocks on it.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <regex>
#include <system_error>

#include "cores/core_process.h"
#include "main/command_table.h"
#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "platform/log.h"
#include "shell/headless_app.h"
#include "system_proxy/system_proxy.h"

#ifdef _WIN32
#include "platform/windows/wide_text.h"
#endif

namespace nimbra::testing {

temp_dir::temp_dir() : temp_dir(std::filesystem::temp_directory_path()) {}

temp_dir::temp_dir(const std::filesystem::path& base) {
  std::random_device random;
  // create_directory returns false when the name already exists, so the loop draws new random
  // names until it makes a folder of its own.
  for (;;) {
    path_ = base / ("nimbra-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) {
      break;
    }
  }
}

temp_dir::~temp_dir() {
  // One pass over a list made first: on Windows a file that is still open (the log file) cannot
  // be removed, and remove_all would then go round the folder for ever.
  std::error_code ignored;
  std::vector<std::filesystem::path> entries;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    entries.push_back(it->path());
  }
  // A folder is listed before its contents, so walking the list backwards removes children before
  // their parents; an entry that cannot be removed is just left behind.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    std::filesystem::remove(*entry, ignored);
  }
  std::filesystem::remove(path_, ignored);
}

void set_env(const char* name, const std::filesystem::path& value) {
#ifdef _WIN32
  // The name goes through fs::path to become the wide text _wputenv_s needs.
  _wputenv_s(std::filesystem::path(name).c_str(), value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

void unset_env(const char* name) {
#ifdef _WIN32
  // On Windows, setting a variable to an empty value removes it.
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

std::string missing_file_text() {
#ifdef _WIN32
  return platform::system_message(ERROR_FILE_NOT_FOUND);
#else
  return std::system_category().message(ENOENT);
#endif
}

bool running_under_wine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string mode_text(const std::filesystem::path& path) {
  char text[8];
  // Only the permission bits are kept, so mode 0600 gives "0600"; the eight bytes hold four digits
  // plus the terminator.
  std::snprintf(text, sizeof text, "%04o",
                static_cast<unsigned>(std::filesystem::status(path).permissions() &
                                      std::filesystem::perms::mask));
  return text;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> entries_of(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> log_messages(const std::filesystem::path& log_file) {
  // The prefix is a bracketed time, a hex id in parentheses and a four- or five-letter upper-case
  // level, then spaces; "[12:03:04.567] (1a2b) INFO  started" gives "started". Only the first
  // match per line is removed.
  static const std::regex prefix(R"(^\[\d{2,}:\d{2}:\d{2}\.\d{3}\] \([0-9a-f]+\) [A-Z]{4,5} +)");
  std::vector<std::string> messages;
  std::istringstream in(read_file(log_file));
  for (std::string line; std::getline(in, line);) {
    messages.push_back(
        std::regex_replace(line, prefix, "", std::regex_constants::format_first_only));
  }
  return messages;
}

void started_app::SetUp() {
  root_ = std::make_unique<temp_dir>();
  // Both variables point into the fresh folder, so each test starts on empty data and state.
  set_env("XDG_DATA_HOME", root_->path() / "data");
  set_env("XDG_STATE_HOME", root_->path() / "state");
#ifdef _WIN32
  // The roaming application-data folder cannot be redirected through the environment.
  app_ = std::make_shared<shell::headless_app>("com.nimbra.dev", root_->path() / "data");
#else
  app_ = std::make_shared<shell::headless_app>("com.nimbra.dev");
#endif
  data_dir_ = root_->path() / "data" / "com.nimbra.dev";
  // block_on runs the start-up coroutine to its end; on failure the assertion shows the error and
  // stops SetUp.
  auto started = platform::block_on(main::init_app(app_));
  ASSERT_TRUE(started) << started.error();
  open_after_quit();
}

void open_after_quit() {
  system_proxy::reopen_system_proxy();
  platform::block_on([]() -> boost::asio::awaitable<void> {
    // A quit job leaves both holders marked closed; clearing the flag under each holder's lock
    // lets the next test start cores again.
    for (auto* holder : {&cores::XRAY_PROCESS, &cores::SING_BOX_PROCESS}) {
      auto held = co_await holder->lock();
      held->closed = false;
    }
  }());
}

void started_app::TearDown() {
  // Deleting the root removes the test's data and state; entries that are still open stay behind,
  // because temp_dir removes only what it can.
  root_.reset();
}

std::filesystem::path started_app::log_file() const {
  return log::installed_file();
}

std::vector<std::string> started_app::new_log_lines() {
  auto all = log();
  std::vector<std::string> fresh(
      all.begin() + static_cast<std::ptrdiff_t>(std::min(log_seen_, all.size())), all.end());
  log_seen_ = all.size();
  return fresh;
}

shell::invoke_answer started_app::invoke(const std::string& name, nlohmann::json args) {
  // get() blocks until the command replies, so a command that never replies hangs the test.
  return send(name, std::move(args)).get();
}

std::future<shell::invoke_answer> started_app::send(const std::string& name, nlohmann::json args) {
  // The promise is shared so that it outlives send, since the reply may come on another thread
  // after this function has returned.
  auto answered = std::make_shared<std::promise<shell::invoke_answer>>();
  auto answer = answered->get_future();
  main::dispatch_command(
      {name, std::move(args), "main", app_, shell::reply_once([answered](shell::invoke_answer a) {
         answered->set_value(std::move(a));
       })});
  return answer;
}

}  // namespace nimbra::testing
