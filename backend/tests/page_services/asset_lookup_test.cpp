/*
 * Tests the embedded web assets. find_asset percent-decodes the request, replacing invalid UTF-8,
 * and drops one trailing slash. It tries the exact key, then the path plus ".html", then the host
 * page /index.html, and writes one line to the given stream when the exact key misses. The root
 * and the empty path go straight to the host page with no line. serve_asset answers with the found
 * body and its content type, decompress_asset inflates a stored entry, and content_type_for maps
 * an extension to a MIME type.
 */
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/asset_lookup.h"
#include "support/test_support.h"

namespace nimbra::testing {
// The table the tests search; a later test requires eight entries, sorted by path, each matching
// its file under NIMBRA_FIXTURE_DIR.
shell::asset_table fixture_assets();
}

namespace nimbra::shell {
namespace {

// One row of the fallback table; an empty miss_line means the lookup wrote nothing.
struct lookup_case {
  std::string name;
  std::string request;
  std::optional<std::string> found;  // the key answered; nullopt when nothing is
  std::string miss_line;             // what goes to standard error, if anything
};

TEST(asset_lookup, finds_files_by_the_fallback_rules) {
  // Example: "/about/" loses its slash, misses "/about", writes one line and lands on
  // "/about.html". "/home" misses both "/home" and "/home.html" and ends at the host page.
  const std::vector<lookup_case> cases = {
      {"the root is the host page", "/", "/index.html", ""},
      {"the empty path is the host page", "", "/index.html", ""},
      {"an exact path", "/assets/app.js", "/assets/app.js", ""},
      {"a page route falls back to the host page", "/home", "/index.html",
       "asset /home not found, trying /home.html\n"},
      {"one trailing slash is dropped", "/settings/", "/index.html",
       "asset /settings not found, trying /settings.html\n"},
      {"a name without .html finds the .html file", "/about", "/about.html",
       "asset /about not found, trying /about.html\n"},
      {"a trailing slash before the .html fallback", "/about/", "/about.html",
       "asset /about not found, trying /about.html\n"},
      {"percent-decoding", "/docs/a%20b.txt", "/docs/a b.txt", ""},
      {"percent-decoded UTF-8", "/%C3%BCn%C3%AF.txt", "/\xC3\xBCn\xC3\xAF.txt", ""},
      {"invalid UTF-8 is replaced", "/%FF", "/index.html",
       "asset /\xEF\xBF\xBD not found, trying /\xEF\xBF\xBD.html\n"},
      {"a lone percent stays", "/100%", "/index.html",
       "asset /100% not found, trying /100%.html\n"},
      {"only one trailing slash is dropped", "/assets/app.js//", "/index.html",
       "asset /assets/app.js/ not found, trying /assets/app.js/.html\n"},
      {"a path is case-sensitive", "/INDEX.HTML", "/index.html",
       "asset /INDEX.HTML not found, trying /INDEX.HTML.html\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::ostringstream misses;
    const auto* found = find_asset(testing::fixture_assets(), row.request, misses);
    // ASSERT stops the row before a null result is dereferenced.
    ASSERT_EQ(found != nullptr, row.found.has_value());
    if (found != nullptr) {
      EXPECT_EQ(found->path, *row.found);
    }
    EXPECT_EQ(misses.str(), row.miss_line);
  }
}

// Without /index.html the last fallback has nothing to land on, so page routes and the root miss,
// while "/about" still resolves through its .html file.
TEST(asset_lookup, a_table_without_the_host_page_misses_everything) {
  std::vector<embedded_asset> without_host;
  for (const auto& asset : testing::fixture_assets()) {
    if (asset.path != "/index.html") {
      without_host.push_back(asset);
    }
  }
  std::ostringstream misses;
  EXPECT_EQ(find_asset(without_host, "/home", misses), nullptr);
  EXPECT_EQ(find_asset(without_host, "/", misses), nullptr);
  // An empty table misses even the root.
  EXPECT_EQ(find_asset({}, "/", misses), nullptr);
  auto served = serve_asset(without_host, "/nowhere", misses);
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error(), "not found");
  ASSERT_NE(find_asset(without_host, "/about", misses), nullptr);
}

TEST(asset_lookup, every_embedded_file_decompresses_to_its_bytes) {
  const auto table = testing::fixture_assets();
  ASSERT_EQ(table.size(), 8u);
  for (const auto& asset : table) {
    SCOPED_TRACE(std::string(asset.path));
    auto plain = decompress_asset(asset);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain,
              testing::read_file(std::string(NIMBRA_FIXTURE_DIR) + std::string(asset.path)));
  }
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.path < b.path; }));
}

TEST(asset_lookup, a_damaged_stream_fails_instead_of_answering_garbage) {
  const auto& original = testing::fixture_assets()[0];
  std::vector<unsigned char> damaged(original.data, original.data + original.stored_size);
  // Halving the stored bytes cuts the compressed stream short, and decompression must then report
  // failure rather than a partial body.
  damaged.resize(damaged.size() / 2);
  // Keeps the original path and plain_size, so only the stream itself differs.
  const embedded_asset cut{original.path, damaged.data(), damaged.size(), original.plain_size};
  EXPECT_FALSE(decompress_asset(cut));
}

TEST(asset_lookup, content_type_follows_the_kind) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-1.css", "text/css"},
      {"/assets/index-1.js", "text/javascript"},
      {"/shanghai.png", "image/png"},
      {"/font.woff2", "font/woff2"},
      {"/icon.svg", "image/svg+xml"},
      {"/data.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for(path), type);
  }
  std::ostringstream misses;
  // "/settings" has no file of its own, so serving it falls back to the host page and takes the
  // HTML type.
  auto served = serve_asset(testing::fixture_assets(), "/settings", misses);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->content_type, "text/html");
  EXPECT_EQ(served->body, "<!doctype html><title>host</title>\n");
}

}  // namespace
}  // namespace nimbra::shell
