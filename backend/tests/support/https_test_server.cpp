/*
 * Implements the HTTPS test server's members that work on its folder alone. Files to serve go
 * under files/, requests are read back from requests.jsonl, and trust hands the authority's
 * certificate to the program's HTTPS client.
 */
#include "support/https_test_server.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/https_test_anchor.h"

namespace nimbra::testing {

std::string https_test_server::url(std::string_view path) const {
  // port_ is the number the constructor read from the server's port file.
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Windows file names cannot hold some characters that a route may: the server looks each up as
// %XX.
void https_test_server::serve_file(std::string_view name, std::string_view body) const {
  std::string stored;
  for (const char c : name) {
    // Each listed character is stored as % and two upper-case hex digits. A quote, 0x22, becomes
    // %22, so the name s"q is stored as s%22q. The same mapping applies on every platform.
    if (std::string_view("\"<>:|?*\\").find(c) != std::string_view::npos) {
      static constexpr char digits[] = "0123456789ABCDEF";
      stored += '%';
      stored += digits[static_cast<unsigned char>(c) >> 4];
      stored += digits[c & 0x0F];
    } else {
      stored += c;
    }
  }
  write_file(dir_ / "files" / stored, body);
}

std::string https_test_server::ca_pem() const {
  return read_file(ca_file_);
}

void https_test_server::trust() const {
  platform::add_https_trust_anchor_for_testing(ca_pem());
}

std::vector<https_test_server::request> https_test_server::requests() const {
  std::vector<request> seen;
  std::istringstream lines(read_file(dir_ / "requests.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto record = nlohmann::json::parse(line);
    // A record whose user_agent is missing or not a text keeps user_agent empty. A line that does
    // not parse makes json::parse throw.
    request r{record["path"].get<std::string>(), std::nullopt};
    if (record["user_agent"].is_string()) {
      r.user_agent = record["user_agent"].get<std::string>();
    }
    seen.push_back(std::move(r));
  }
  return seen;
}

}  // namespace nimbra::testing
