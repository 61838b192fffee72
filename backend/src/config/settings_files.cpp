#include "config/settings_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace nimbra::config {
namespace {

std::string system_error_text(int code) {
  return std::generic_category().message(code);
}

class disk_files final : public settings_files {
 public:
  expected<std::string> read(const std::filesystem::path& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      return unexpected(system_error_text(errno));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      return unexpected(system_error_text(errno));
    }
    return bytes;
  }

  expected<void, replace_failure> replace(const std::filesystem::path& path,
                                          std::string_view text) override {
    // The temporary file lies in the same folder, so that the rename never crosses file systems.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) {
        return unexpected(replace_failure{replace_failure::step::create, system_error_text(errno)});
      }
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      if (!out) {
        const int code = errno;
        out.close();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return unexpected(replace_failure{replace_failure::step::write, system_error_text(code)});
      }
    }
    std::error_code renamed;
    std::filesystem::rename(temp, path, renamed);
    if (renamed) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return unexpected(replace_failure{replace_failure::step::write, renamed.message()});
    }
    return {};
  }
};

std::atomic<settings_files*> replacement{nullptr};

}  // namespace

settings_files& current_settings_files() {
  static disk_files disk;
  settings_files* test_files = replacement.load();
  return test_files != nullptr ? *test_files : disk;
}

void use_settings_files_for_testing(settings_files* files) {
  replacement.store(files);
}

}  // namespace nimbra::config
