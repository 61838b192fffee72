// The fake core: stands in for xray, mihomo and singbox in tests. It appends one JSON line
// {"args": [...], "cwd": "...", "name": "...", "pid": n} to the file named by NIMBRA_FAKE_CORE_LOG
// (else to "fake_core.log" beside itself), then waits until it is killed. The name is the
// executable's file name without its suffix.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fake_core.h"

namespace {

std::filesystem::path record_file() {
  if (const char* named = std::getenv("NIMBRA_FAKE_CORE_LOG"); named != nullptr && *named != 0) {
    return named;
  }
  return nimbra::fake_core::own_folder() / "fake_core.log";
}

}  // namespace

int main(int argc, char** argv) {
  namespace fake = nimbra::fake_core;
  nlohmann::json record;
  record["name"] = std::filesystem::path(argv[0]).stem().string();
  record["args"] = fake::arguments(argc, argv);
  std::error_code ignored;
  record["cwd"] = std::filesystem::current_path(ignored).string();
  record["pid"] = fake::process_id();
  if (!fake::append_line(
          record_file(),
          record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
    return 1;
  }
  fake::wait_for_kill();
}
