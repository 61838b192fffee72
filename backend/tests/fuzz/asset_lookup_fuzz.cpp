// The page-asset lookup on any request path, over a small page: every request is answered with one
// of the page's files, whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "shell/asset_lookup.h"

namespace nimbra::testing {
shell::asset_table fixture_assets();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto table = nimbra::testing::fixture_assets();
  std::ostringstream misses;
  const auto* found = nimbra::shell::find_asset(table, path, misses);
  if (found == nullptr || found < table.data() || found >= table.data() + table.size()) {
    std::abort();
  }
  const auto served = nimbra::shell::serve_asset(table, path, misses);
  if (!served || served->body.size() != found->plain_size) {
    std::abort();
  }
  return 0;
}
