#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace nimbra::testing {

// A local HTTPS server on 127.0.0.1 with a certificate of a throw-away authority made for it
// (routes in https_test_server.py). The server ends with the object. Here the object starts the
// server itself; on Windows it asks the server spool that NIMBRA_TEST_HTTPS_SPOOL names (started
// by scripts/test-windows) for a server of its own.
class https_test_server {
 public:
  struct request {
    std::string path;
    std::optional<std::string> user_agent;
  };

  https_test_server();
  ~https_test_server();
  https_test_server(const https_test_server&) = delete;
  https_test_server& operator=(const https_test_server&) = delete;

  // Returns "https://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path) const;
  // Makes /files/<name> answer `body`.
  void serve_file(std::string_view name, std::string_view body) const;
  // Returns the authority's certificate (PEM).
  std::string ca_pem() const;
  // Lets the program's HTTPS client trust the authority until the object goes.
  void trust() const;
  // Returns the requests the server has received, in order.
  std::vector<request> requests() const;

 private:
  struct process;
  std::unique_ptr<process> process_;
  // The server's folder: its files, its record of requests, the authority's certificate.
  std::filesystem::path dir_;
  std::filesystem::path ca_file_;
  int port_ = 0;
};

}  // namespace nimbra::testing
