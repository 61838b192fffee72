/*
 * Unit tests for the address helpers behind the https client. They cover resolving a redirect
 * Location against the current address, refusing redirects that leave the web or step down from
 * https, encoding what a request line cannot hold, and recognising web addresses. Scheme checks
 * ignore case throughout.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/web_address.h"

namespace nimbra::platform {
namespace {

TEST(redirect_target, resolves_each_form_of_location) {
  struct row {
    const char* name;
    const char* from;
    const char* location;
    const char* expected;
  };
  // A location starting with '//' takes the old scheme. One starting with '/' takes the old
  // scheme, host and port. A bare name replaces the last path piece, and a location starting with
  // '?' keeps the whole path.
  const std::vector<row> rows = {
      {"an absolute address is taken as it is", "https://a.example/x/y", "http://b.example/z",
       "http://b.example/z"},
      {"a scheme in another case is still a scheme", "https://a.example/x", "HTTPS://b.example/",
       "HTTPS://b.example/"},
      {"// keeps the scheme", "https://a.example:8443/x", "//b.example/z", "https://b.example/z"},
      {"/ keeps scheme, host and port", "https://a.example:8443/x/y?q=1", "/z?r=2",
       "https://a.example:8443/z?r=2"},
      {"a relative path replaces the last piece", "https://a.example/x/y?q=1", "z",
       "https://a.example/x/z"},
      {"a relative path from the bare host", "https://a.example", "z", "https://a.example/z"},
      {"a query alone keeps the path", "https://a.example/x/y?q=1", "?r=2",
       "https://a.example/x/y?r=2"},
      {"a colon after a slash is no scheme", "https://a.example/x/", "y/a:b",
       "https://a.example/x/y/a:b"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(redirect_target(r.from, r.location), r.expected);
  }
}

TEST(redirect_refusal, lets_https_lead_to_https_alone) {
  struct row {
    const char* from;
    const char* to;
    std::optional<std::string_view> refusal;
  };
  // From http any web scheme is allowed, and a non-web scheme gets non_web_redirect_refusal. From
  // https only https is allowed, and any other scheme, ftp included, counts as a downgrade.
  const std::vector<row> rows = {
      {"https://a.example/", "https://b.example/", std::nullopt},
      {"HTTPS://a.example/", "hTtPs://b.example/", std::nullopt},
      {"http://a.example/", "https://b.example/", std::nullopt},
      {"http://a.example/", "http://b.example/", std::nullopt},
      {"https://a.example/", "http://b.example/", https_downgrade_refusal},
      {"Https://a.example/", "HTTP://b.example/", https_downgrade_refusal},
      {"https://a.example/", "ftp://b.example/", https_downgrade_refusal},
      {"http://a.example/", "ftp://b.example/", non_web_redirect_refusal},
      {"http://a.example/", "file:///etc/passwd", non_web_redirect_refusal},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(redirect_refusal(r.from, r.to), r.refusal) << r.from << " -> " << r.to;
  }
}

TEST(sendable_address, encodes_only_what_a_request_line_cannot_hold) {
  // Quotes, existing '%' escapes and '~' pass through untouched, so an already-encoded address is
  // not encoded twice.
  EXPECT_EQ(sendable_address("https://a.example/s\"q?x=%41&y=~"),
            "https://a.example/s\"q?x=%41&y=~");
  // Space, tab, DEL and non-ASCII bytes are encoded one byte at a time, e.g. 'é' becomes its UTF-8
  // pair %C3%A9.
  EXPECT_EQ(sendable_address("https://a.example/a b\t\xc3\xa9\x7f"),
            "https://a.example/a%20b%09%C3%A9%7F");
}

TEST(is_web_address, takes_http_and_https_in_any_case_only) {
  for (const char* url : {"https://a", "HTTP://a", "hTtPs://a"}) {
    EXPECT_TRUE(is_web_address(url)) << url;
  }
  // The text must start exactly with a scheme and '://', so a leading blank or a single slash is
  // refused.
  for (const char* url : {"ftp://a", " https://a", "https:/a", "file:///x", ""}) {
    EXPECT_FALSE(is_web_address(url)) << url;
  }
  // The explicit length keeps the embedded NUL, and an address holding one is refused.
  EXPECT_FALSE(is_web_address(std::string("https://a\0b", 11)));
}

}  // namespace
}  // namespace nimbra::platform
