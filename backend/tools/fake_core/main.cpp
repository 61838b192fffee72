// The fake core: stands in for xray, mihomo and singbox in tests. It appends one JSON line
// {"args": [...], "cwd": "...", "name": "...", "pid": n} to the file named by NIMBRA_FAKE_CORE_LOG
// (else to "fake_core.log" beside itself), then waits until it is killed.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace {

std::filesystem::path record_file() {
  if (const char* named = std::getenv("NIMBRA_FAKE_CORE_LOG"); named != nullptr && *named != 0) {
    return named;
  }
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "fake_core.log";
}

// One write on a file opened for appending, so that cores started together never mix lines.
bool append_line(const std::filesystem::path& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  nlohmann::json record;
  record["name"] = std::filesystem::path(argv[0]).filename().string();
  record["args"] = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) {
    record["args"].push_back(argv[i]);
  }
  std::error_code ignored;
  record["cwd"] = std::filesystem::current_path(ignored).string();
  record["pid"] = ::getpid();
  if (!append_line(record_file(),
                   record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
    return 1;
  }
  for (;;) {
    ::pause();
  }
}
