/*
 * Connects the tests to an HTTPS server that runs outside this process, through a shared spool
 * folder named by NIMBRA_TEST_HTTPS_SPOOL. The constructor first waits for the spool's "ready"
 * marker. It then makes its own folder inside the spool, writes a "start" file there and waits for
 * the server to write back a "port" file. The CA certificate is taken from the spool's ca.pem. The
 * destructor clears the HTTPS trust anchors, and the process member's folder is removed after the
 * destructor body runs.
 */
#include "support/https_test_server.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/https_test_anchor.h"

namespace nimbra::testing {
namespace {

namespace fs = std::filesystem;

// Returns the spool's folder; under wine the variable holds the Linux path that the script gave.
fs::path spool_folder() {
  const char* named = std::getenv("NIMBRA_TEST_HTTPS_SPOOL");
  if (named == nullptr || *named == '\0') {
    throw std::runtime_error(
        "NIMBRA_TEST_HTTPS_SPOOL is not set: the Windows suites that need an HTTPS server run "
        "through scripts/test-windows, which starts the server spool");
  }
  using to_dos_name = WCHAR* (*)(const char*);
  // Looks up wine's path converter at run time; where kernel32 has no such export, convert is null
  // and the variable is used as it stands.
  const auto convert = reinterpret_cast<to_dos_name>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  // Only a name beginning with '/' is treated as a Linux path; a name such as C:\spool goes back
  // unchanged.
  if (named[0] != '/' || convert == nullptr) {
    return named;
  }
  WCHAR* dos = convert(named);
  if (dos == nullptr) {
    throw std::runtime_error(std::string("wine cannot name ") + named);
  }
  fs::path folder(dos);
  // The converted name has been copied into folder, so its heap block can be freed here.
  HeapFree(GetProcessHeap(), 0, dos);
  return folder;
}

template <class F>
void wait_until(F done, const char* what) {
  // Each wait gives up after 15 seconds, polling every 10 ms (about 1500 checks), and throws with
  // `what` as the message.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(what);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

// The server's folder in the spool; removing it ends the server.
struct https_test_server::process {
  explicit process(const fs::path& spool) : dir(spool) {}
  temp_dir dir;
};

https_test_server::https_test_server() {
  const fs::path spool = spool_folder();
  wait_until([&] { return fs::exists(spool / "ready"); }, "the server spool is not ready");
  // The server's folder is made inside the spool so that the outside server can see the files
  // written into it.
  process_ = std::make_unique<process>(spool);
  dir_ = process_->dir.path();
  ca_file_ = spool / "ca.pem";
  fs::create_directory(dir_ / "files");
  // An empty "start" file is the signal; std::stoi throws if the "port" file's text does not begin
  // with a number.
  write_file(dir_ / "start", "");
  wait_until([&] { return fs::exists(dir_ / "port"); }, "the spool started no server");
  port_ = std::stoi(read_file(dir_ / "port"));
}

https_test_server::~https_test_server() {
  platform::clear_https_trust_anchors_for_testing();
}

}  // namespace nimbra::testing
