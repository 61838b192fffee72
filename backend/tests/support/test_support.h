#pragma once

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/invoke_message.h"

namespace nimbra::testing {

// A temporary folder (in `base`, by default the system's folder for temporary files) that is
// removed with everything in it when the object goes.
class temp_dir {
 public:
  temp_dir();
  explicit temp_dir(const std::filesystem::path& base);
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable of this process.
void set_env(const char* name, const std::filesystem::path& value);
void unset_env(const char* name);

// Returns the system's description of a file that is not there, as a failed spawn gives it.
std::string missing_file_text();

// Whether this is a Windows program running under wine, which cannot show every Windows behaviour.
bool running_under_wine();

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Returns the permission bits of the file or folder as four octal digits, such as "0600".
std::string mode_text(const std::filesystem::path& path);

// Returns the names of the folder's entries, sorted.
std::vector<std::string> entries_of(const std::filesystem::path& folder);

// Returns the messages of the log file's lines (the text after the line prefix), in order; lines
// without a prefix (continuations of a multi-line record) are returned as they are.
std::vector<std::string> log_messages(const std::filesystem::path& log_file);

// Undoes what a quit job closed (the system proxy, the Xray and singbox holders), as a new run
// would find them.
void open_after_quit();

// A fixture that runs the real start-up job on a fresh data folder (XDG_DATA_HOME and
// XDG_STATE_HOME point into a temporary folder) before each test, with nothing closed by the quit
// job of an earlier test.
class started_app : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path config_file() const { return data_dir_ / "config.json"; }
  std::filesystem::path log_file() const;
  std::vector<std::string> log() const { return log_messages(log_file()); }
  // Returns the log's messages written since the last call.
  std::vector<std::string> new_log_lines();

  // Sends one call through the command table and waits for its answer.
  shell::invoke_answer invoke(const std::string& name,
                              nlohmann::json args = nlohmann::json::object());
  // Sends one call through the command table without waiting for its answer.
  std::future<shell::invoke_answer> send(const std::string& name,
                                         nlohmann::json args = nlohmann::json::object());

  std::unique_ptr<temp_dir> root_;
  std::filesystem::path data_dir_;
  std::shared_ptr<commands::app_handle> app_;
  std::size_t log_seen_ = 0;
};

}  // namespace nimbra::testing
