#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <system_error>

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::u8string_view replacement_suffix = u8".tmp";
constexpr std::size_t unique_digits = 16;

std::string system_error_text(int code) {
  return std::generic_category().message(code);
}

std::string unique_text() {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device source;
  std::uint64_t value = (std::uint64_t{source()} << 32) | source();
  std::string text(unique_digits, '0');
  for (auto& digit : text) {
    digit = digits[value & 0xF];
    value >>= 4;
  }
  return text;
}

fs::path replacement_for(const fs::path& path) {
  fs::path replacement = path;
  replacement += "." + unique_text();
  replacement += replacement_suffix;
  return replacement;
}

// Returns whether `name` is a file name that replace_file gives its new files.
bool is_replacement_name(const fs::path& name) {
  const std::u8string text = name.u8string();
  const std::size_t tail = 1 + unique_digits + replacement_suffix.size();
  if (text.size() <= tail || !text.ends_with(replacement_suffix)) {
    return false;
  }
  const auto unique = text.begin() + static_cast<std::ptrdiff_t>(text.size() - tail);
  return *unique == u8'.' && std::all_of(unique + 1, unique + 1 + unique_digits, [](char8_t c) {
    return (c >= u8'0' && c <= u8'9') || (c >= u8'a' && c <= u8'f');
  });
}

}  // namespace

expected<void, replace_failure> replace_file(const fs::path& path, std::string_view bytes) {
  const fs::path replacement = replacement_for(path);
  std::error_code ignored;
  {
    std::ofstream out(replacement, std::ios::binary | std::ios::trunc);
    if (!out) {
      return unexpected(replace_failure{replace_failure::step::create, system_error_text(errno)});
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      const int code = errno;
      fs::remove(replacement, ignored);
      return unexpected(replace_failure{replace_failure::step::write, system_error_text(code)});
    }
  }
  std::error_code renamed;
  fs::rename(replacement, path, renamed);
  if (renamed) {
    fs::remove(replacement, ignored);
    return unexpected(replace_failure{replace_failure::step::write, renamed.message()});
  }
  return {};
}

void remove_unfinished_replacements(const fs::path& folder, std::chrono::seconds age) {
  std::error_code error;
  const auto cutoff = fs::file_time_type::clock::now() - age;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code unknown;
    if (!it->is_regular_file(unknown) || !is_replacement_name(it->path().filename())) {
      continue;
    }
    if (const auto written = it->last_write_time(unknown); !unknown && written < cutoff) {
      fs::remove(it->path(), unknown);
    }
  }
}

}  // namespace nimbra::platform
