/*
 * Gives the subscription tests a Base64 encoder for building subscription texts, and a fixture
 * over started_app that reads back the settings file and the servers folder that the imports
 * write. A second fixture adds a local HTTPS server that the program trusts. import_fixture makes
 * and trusts its server only after the application is set up, and drops the server before the
 * application is torn down.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/https_test_server.h"
#include "support/test_support.h"

namespace nimbra::testing {

// Returns `bytes` as standard Base64 with padding.
inline std::string to_base64(std::string_view bytes) {
  // Standard alphabet: index 62 is '+' and index 63 is '/'.
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each pass turns three input bytes into four characters. An empty input skips the loop and
  // returns an empty text.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // A position past the end reads as zero, so a last group of one or two bytes is filled out
    // with zero bits.
    const auto b = [&](std::size_t k) {
      return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned group = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    // left is the number of real bytes in this group. With one, the last two characters are '=';
    // with two, only the last is. For example, "ab" gives group 0x616200 and then "YWI=".
    const std::size_t left = bytes.size() - i;
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += left > 1 ? alphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? alphabet[group & 63] : '=';
  }
  return out;
}

// A started application with helpers to read what the imports leave.
class app_fixture : public started_app {
 protected:
  std::filesystem::path servers_dir() const { return data_dir() / "servers"; }

  nlohmann::json settings() const { return nlohmann::json::parse(read_file(config_file())); }

  // Returns the names of the files in the servers folder, sorted.
  std::vector<std::string> server_files() const {
    std::vector<std::string> names;
    // directory_iterator throws std::filesystem::filesystem_error when the servers folder is
    // missing. It yields entries in no set order, which is why the names are sorted.
    for (const auto& e : std::filesystem::directory_iterator(servers_dir())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  nlohmann::json server_file(const std::string& name) const {
    return nlohmann::json::parse(read_file(servers_dir() / name));
  }

  // Counts lines equal to `line` in full, so a longer line that only begins with it is not
  // counted.
  static std::size_t count(const std::vector<std::string>& lines, std::string_view line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }

  static bool has_line_starting(const std::vector<std::string>& lines, std::string_view start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(start); });
  }
};

// The same with a trusted local HTTPS server beside it.
class import_fixture : public app_fixture {
 protected:
  void SetUp() override {
    app_fixture::SetUp();
    // The server starts only after the application is up, so the trust it adds is not lost while
    // the application starts.
    server = std::make_unique<https_test_server>();
    server->trust();
  }
  void TearDown() override {
    // The server goes before the application. Its destructor clears the test trust anchors and
    // kills the server process.
    server.reset();
    app_fixture::TearDown();
  }

  std::unique_ptr<https_test_server> server;
};

}  // namespace nimbra::testing
