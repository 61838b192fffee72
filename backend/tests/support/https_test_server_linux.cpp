/*
 * Starts the HTTPS test server on POSIX. The constructor uses the openssl command line to make a
 * fresh authority and a server certificate in a temporary folder, spawns python3 on the server
 * script with that folder and the certificate files, and waits for the script to write its port.
 * The destructor clears every test trust anchor and then kills and reaps the process. The
 * temporary folder is removed afterwards, when the process struct goes.
 */
#include "support/https_test_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/https_test_anchor.h"

extern char** environ;

namespace nimbra::testing {
namespace {

void run(const std::string& command) {
  // Output is silenced; any nonzero exit throws with the command that failed.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

// Makes ca.pem, and server.pem with server.key for 127.0.0.1 and localhost signed by it.
void make_certificates(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  // Unencrypted EC keys on the P-256 curve, shared by both requests.
  const std::string ec_key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run("openssl req -x509" + ec_key + " -keyout " + d + "ca.key -out " + d +
      "ca.pem -days 2 -subj '/CN=Nimbra Test Authority'"
      " -addext 'basicConstraints=critical,CA:TRUE'"
      " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
  write_file(dir / "server.ext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
             "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
  run("openssl req" + ec_key + " -keyout " + d + "server.key -out " + d +
      "server.csr -subj '/CN=127.0.0.1'");
  // -CAcreateserial also writes a serial file into the same folder.
  run("openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
      "ca.key -CAcreateserial -days 2 -extfile " + d + "server.ext -out " + d + "server.pem");
}

}  // namespace

struct https_test_server::process {
  temp_dir dir;
  pid_t pid = -1;
};

https_test_server::https_test_server() : process_(std::make_unique<process>()) {
  dir_ = process_->dir.path();
  ca_file_ = dir_ / "ca.pem";
  const auto& dir = dir_;
  make_certificates(dir);
  std::filesystem::create_directory(dir / "files");
  const std::string script = NIMBRA_TEST_SUPPORT_DIR "/https_test_server.py";
  const std::string folder = dir.string();
  const std::string cert = (dir / "server.pem").string();
  const std::string key = (dir / "server.key").string();
  // posix_spawnp takes non-const char pointers, hence the casts. The strings they point into stay
  // alive through the spawn, and the list must end with nullptr.
  std::vector<char*> argv = {const_cast<char*>("python3"),      const_cast<char*>(script.c_str()),
                             const_cast<char*>(folder.c_str()), const_cast<char*>(cert.c_str()),
                             const_cast<char*>(key.c_str()),    nullptr};
  // posix_spawnp searches PATH for python3. Only a failure to spawn is caught here; a script that
  // fails after it starts shows up only when the deadline passes.
  if (posix_spawnp(&process_->pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start python3");
  }
  // python3 may be a version manager's shim, slow to start on a busy machine: a passing run never
  // comes near this bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The script writes its port file once it listens, so the server is ready once the file exists.
  while (!std::filesystem::exists(dir / "port")) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the test server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  port_ = std::stoi(read_file(dir / "port"));
}

https_test_server::~https_test_server() {
  platform::clear_https_trust_anchors_for_testing();
  // SIGKILL gives the server no chance to linger, and waitpid reaps it so that no zombie is left
  // behind.
  if (process_->pid > 0) {
    ::kill(process_->pid, SIGKILL);
    int status = 0;
    ::waitpid(process_->pid, &status, 0);
  }
}

}  // namespace nimbra::testing
