/*
 * Resolves a request path to one of the Brotli-compressed page files compiled into the program and
 * turns it into a response body with a content type. serve_asset drives the path: find_asset
 * decodes the path, binary-searches the sorted table and falls back twice; decompress_asset
 * inflates the file to its recorded size; content_type_for picks the type from the found file's
 * own suffix. Nothing is cached, so each request decompresses again.
 */
#include "shell/asset_lookup.h"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

#include "text/percent_decode.h"

namespace nimbra::shell {
namespace {

constexpr std::string_view host_page = "/index.html";

// lower_bound only works because the table is sorted by path in plain byte order; a neighbour that
// differs from `path` is a miss, so the result is nullptr.
const embedded_asset* exact(asset_table table, std::string_view path) {
  const auto it = std::lower_bound(
      table.begin(), table.end(), path,
      [](const embedded_asset& asset, std::string_view key) { return asset.path < key; });
  return it != table.end() && it->path == path ? &*it : nullptr;
}

}  // namespace

const embedded_asset* find_asset(asset_table table, std::string_view request_path,
                                 std::ostream& misses) {
  // Only one slash is dropped, so "/docs/" and "/docs" resolve alike, and "/" becomes the empty
  // path.
  if (request_path.ends_with('/')) {
    request_path.remove_suffix(1);
  }
  std::string path = text::percent_decoded(request_path, text::decoded_bytes::lossy_utf8);
  // For example, "/" or "" reaches here empty after the slash is dropped and decoding, and is
  // answered by the host page.
  if (path.empty()) {
    path = host_page;
  }
  if (const auto* found = exact(table, path)) {
    return found;
  }
  // For example, "/settings" misses, is logged, then "/settings.html" is tried. If that also
  // misses, the host page answers without a second log line.
  const std::string with_html = path + ".html";
  misses << "asset " << path << " not found, trying " << with_html << std::endl;
  if (const auto* found = exact(table, with_html)) {
    return found;
  }
  return exact(table, host_page);
}

expected<std::string> decompress_asset(const embedded_asset& asset) {
  // The buffer is sized to the recorded plain size and the decoder may not write past it. The size
  // check also rejects output that comes out shorter than recorded.
  std::string plain(asset.plain_size, '\0');
  std::size_t size = plain.size();
  const auto result = BrotliDecoderDecompress(asset.stored_size, asset.data, &size,
                                              reinterpret_cast<std::uint8_t*>(plain.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.plain_size) {
    return unexpected("the page file " + std::string(asset.path) + " does not decompress");
  }
  return plain;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kinds = {{
      {".html", "text/html"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  // The first suffix that matches wins, and anything unlisted is served as a generic byte stream.
  for (const auto& [suffix, type] : kinds) {
    if (path.ends_with(suffix)) {
      return type;
    }
  }
  return "application/octet-stream";
}

expected<served_asset> serve_asset(asset_table table, std::string_view request_path,
                                   std::ostream& misses) {
  const auto* asset = find_asset(table, request_path, misses);
  if (asset == nullptr) {
    return unexpected(std::string("not found"));
  }
  auto body = decompress_asset(*asset);
  if (!body) {
    return unexpected(std::move(body).error());
  }
  // The type comes from the asset actually found, so a fallback to "/index.html" is served as
  // text/html. The string_view points into the static table, so it outlives this call.
  return served_asset{std::move(*body), content_type_for(asset->path)};
}

}  // namespace nimbra::shell
