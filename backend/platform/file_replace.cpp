/*
 * Writes a file in full under a temporary name and renames it into place, and sweeps away such
 * temporaries once stale. A temporary is named as the target plus "." plus 16 lowercase hex digits
 * plus ".tmp", and is_replacement_name accepts only that shape, so the sweep leaves other files
 * alone.
 */
#include "platform/file_replace.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/flushed_file.h"

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::u8string_view replacement_suffix = u8".tmp";
constexpr std::size_t unique_digits = 16;

// Joins two 32-bit draws into 64 random bits and writes them as 16 hex digits, lowest nibble
// first.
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
  // Piece by piece: GCC 12 takes "." + a temporary string for an overlapping copy (-Wrestrict).
  replacement += ".";
  replacement += unique_text();
  replacement += replacement_suffix;
  return replacement;
}

// Returns whether `name` is a file name that replace_file gives its new files.
bool is_replacement_name(const fs::path& name) {
  const std::u8string text = name.u8string();
  // For "a.json.0123456789abcdef.tmp" the tail is 1 + 16 + 4 = 21 characters; a name of only 21
  // has no base part and is refused.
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
  if (auto written = write_flushed_file(replacement, bytes, path); !written) {
    return written;
  }
  std::error_code renamed;
  // When the rename fails, the new file is removed and the old one is left as it was; the failure
  // counts as the write step.
  fs::rename(replacement, path, renamed);
  if (renamed) {
    std::error_code ignored;
    fs::remove(replacement, ignored);
    return unexpected(replace_failure{replace_failure::step::write, renamed.message()});
  }
  flush_folder(path.parent_path());
  return {};
}

void remove_unfinished_replacements(const fs::path& folder, std::chrono::seconds age) {
  std::error_code error;
  const auto cutoff = fs::file_time_type::clock::now() - age;
  // A listing error ends the sweep quietly, and an entry whose type or time cannot be read is
  // skipped.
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
