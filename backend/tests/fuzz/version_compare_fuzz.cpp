// The version comparison on a built-in and an offered version text split from the input at its
// first line feed: no two texts are each newer than the other, and none is newer than itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/version_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nimbra::commands::is_newer_version;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_feed = input.find('\n');
  const auto built_in = input.substr(0, line_feed);
  const auto offered = line_feed == std::string_view::npos ? input : input.substr(line_feed + 1);
  if (is_newer_version(offered, offered) ||
      (is_newer_version(built_in, offered) && is_newer_version(offered, built_in))) {
    std::abort();
  }
  return 0;
}
