// The settings loader on any text of config.json, then one command's edit of the document it read
// and the save: the edit is saved, and the saved text loads again as the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "config/settings_document.h"
#include "config/settings_store.h"

namespace {

namespace config = nimbra::config;
namespace fs = std::filesystem;

// A data folder of this process's own under the temporary folder, emptied for every input.
const fs::path& fresh_folder() {
  static const fs::path folder = [] {
    auto path = fs::temp_directory_path() / ("settings-loader-fuzz-" + std::to_string(getpid()));
    config::set_config_path(path / "config.json");
    return path;
  }();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Loads, edits and saves the settings file as one command does.
void load_edit_and_save() {
  auto expected = config::load_config();
  if (!expected) {
    std::abort();
  }
  const bool unset = !config::flag_set(*expected, "new");
  const auto edited = config::edit_config([&](nlohmann::json& document) {
    (void)config::member(document, "sub");
    return config::set_member(document, "new", unset);
  });
  if (edited && !config::set_member(*expected, "new", unset)) {
    std::abort();
  }
  const auto saved = config::load_config();
  if (!saved || config::saved_form(*saved) != config::saved_form(*expected)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(fresh_folder() / "config.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  load_edit_and_save();
  return 0;
}
