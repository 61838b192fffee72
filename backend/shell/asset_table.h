#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace nimbra::shell {

// One page file compiled into the program: its path on the application's origin and its bytes as a
// Brotli stream, with the size they have once decompressed.
struct embedded_asset {
  std::string_view path;
  const unsigned char* data;
  std::size_t stored_size;
  std::size_t plain_size;
};

// The page files of one program, sorted by path.
using asset_table = std::span<const embedded_asset>;

// Returns the page files compiled into this program; the asset embedder generates its definition.
asset_table embedded_page_assets();

}  // namespace nimbra::shell
