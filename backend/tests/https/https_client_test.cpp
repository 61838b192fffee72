/*
 * Tests https_get and fetch_text against a local test server whose authority is refused until
 * server.trust() is called. Table rows cover status codes, redirect counts, the body size cap for
 * plain and chunked bodies, redirects that would leave https, an optional header, proxy variables
 * in the environment, and inputs that are not web addresses. Each failure carries a stage, request
 * or body, and a text. Several cases check what that text must not contain.
 */
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/https_client.h"
#include "platform/web_address.h"
#include "support/https_test_server.h"
#include "text/https_text.h"

namespace nimbra::platform {
namespace {

using stage = https_failure::stage;

// Whether a failure text tells of a refused certificate: libcurl's texts say "SSL certificate
// problem"; WinHTTP's refusal can also come as a secure connection that could not be made.
bool tells_of_certificate_refusal(const std::string& text) {
#ifdef _WIN32
  // WinHTTP refusals are matched loosely, on either phrase.
  return text.find("certificate") != std::string::npos ||
         text.find("secure connection") != std::string::npos;
#else
  return text.find("SSL certificate problem") != std::string::npos;
#endif
}

// Returns the path at which the test server redirects to `location`.
std::string redirect_to(std::string_view location) {
  // Every byte other than a letter or digit is percent-encoded in upper-case hex, e.g. ':' (0x3A)
  // becomes %3A, so a whole address fits in one path piece. Nesting redirect_to encodes the '%'
  // signs again.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string path = "/redirect-to/";
  for (const char c : location) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      path += c;
    } else {
      path += {'%', digits[byte >> 4], digits[byte & 0x0F]};
    }
  }
  return path;
}

class https_client : public ::testing::Test {
 protected:
  // Each test gets a fresh server, so trust and recorded requests do not carry over between tests.
  testing::https_test_server server;
};

TEST_F(https_client, refuses_the_test_authority_until_a_test_trusts_it) {
  server.serve_file("a", "hello");
  const auto refused = https_get(server.url("/files/a"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().at, stage::request);
  EXPECT_TRUE(tells_of_certificate_refusal(refused.error().text)) << refused.error().text;

  // Trusting the authority is all that changes, and it turns the same request into a success.
  server.trust();
  const auto fetched = https_get(server.url("/files/a"));
  ASSERT_TRUE(fetched) << fetched.error().text;
  EXPECT_EQ(*fetched, "hello");
}

TEST_F(https_client, answers_and_failures) {
  server.trust();
  constexpr std::size_t cap = https_body_cap;
  struct row {
    const char* name;
    std::string path;
    bool ok;
    // size is checked only for rows that succeed, and stage only for rows that fail.
    std::size_t size;  // of the body when ok
    stage at;          // when not ok
  };
  // The boundary pairs pin the limits. 5 redirects pass and 6 fail. A body of exactly
  // https_body_cap bytes is read, while cap + 1 fails at the body stage, whether it is sent with a
  // length or chunked.
  const std::vector<row> rows = {
      {"a status of 400 or above fails the request", "/status/404", false, 0, stage::request},
      {"a status of 500 fails the request", "/status/500", false, 0, stage::request},
      {"a status of 399 or below is an answer", "/status/204", true, 0, stage::request},
      {"five redirects are followed", "/redirect/5", true, 7, stage::request},
      {"a sixth redirect fails the request", "/redirect/6", false, 0, stage::request},
      {"a body of exactly the cap is read", "/size/" + std::to_string(cap), true, cap, stage::body},
      {"one byte over the cap fails the body", "/size/" + std::to_string(cap + 1), false, 0,
       stage::body},
      {"a chunked body of exactly the cap is read", "/chunked/" + std::to_string(cap), true, cap,
       stage::body},
      {"a chunked body over the cap fails the body", "/chunked/" + std::to_string(cap + 1), false,
       0, stage::body},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = https_get(server.url(r.path));
    ASSERT_EQ(got.has_value(), r.ok) << (got ? std::string() : got.error().text);
    if (r.ok) {
      EXPECT_EQ(got->size(), r.size);
    } else {
      EXPECT_EQ(got.error().at, r.at) << got.error().text;
      EXPECT_FALSE(got.error().text.empty());
    }
  }
}

TEST_F(https_client, follows_redirects_from_https_to_https_alone) {
  server.trust();
  server.serve_file("a", "token");
  // Strips the leading 'https:' so each row can put its own scheme before '//host:port/files/a'.
  const std::string host_and_path = server.url("/files/a").substr(std::string("https:").size());
  struct row {
    const char* name;
    std::string path;
    bool followed;
  };
  const std::vector<row> rows = {
      {"an address without a scheme stays https", redirect_to(host_and_path), true},
      {"to http", redirect_to("http:" + host_and_path), false},
      {"to http in upper case", redirect_to("HTTP:" + host_and_path), false},
      {"to another scheme", redirect_to("ftp:" + host_and_path), false},
      {"to http at the second redirect", redirect_to(redirect_to("http:" + host_and_path)), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = https_get(server.url(r.path));
    if (r.followed) {
      ASSERT_TRUE(got) << got.error().text;
      EXPECT_EQ(*got, "token");
    } else {
      ASSERT_FALSE(got) << *got;
      // A refused redirect fails at the request stage with exactly https_downgrade_refusal, even
      // when the downgrade comes at the second hop.
      EXPECT_EQ(got.error().at, stage::request);
      EXPECT_EQ(got.error().text, https_downgrade_refusal);
    }
  }
}

TEST_F(https_client, sends_a_user_agent_only_when_asked) {
  server.trust();
  server.serve_file("a", "x");
  ASSERT_TRUE(https_get(server.url("/files/a")));
  ASSERT_TRUE(https_get(server.url("/files/a"), https_header{"User-Agent", "Clash"}));
  const auto seen = server.requests();
  // The server records each request. The first was sent with no header, so it must carry no
  // User-Agent at all.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].user_agent, std::nullopt);
  EXPECT_EQ(seen[1].user_agent, "Clash");
}

TEST_F(https_client, ignores_proxy_settings_of_the_environment) {
  server.trust();
  server.serve_file("a", "direct");
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY"}) {
    // A request routed through these proxies would go to port 9 on loopback, not to the server, so
    // getting 'direct' back shows they were ignored.
    testing::set_env(name, "http://127.0.0.1:9");
  }
  const auto got = https_get(server.url("/files/a"));
  // The variables are unset before any assertion, so a failing ASSERT cannot leave them set for
  // later tests.
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY"}) {
    testing::unset_env(name);
  }
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(*got, "direct");
}

TEST_F(https_client, refuses_what_is_not_a_web_address) {
  for (const char* url : {"dmxlc3M6Ly9hQGI6MSNu", "file:///etc/hostname", "ftp://127.0.0.1/", ""}) {
    SCOPED_TRACE(url);
    const auto got = https_get(url);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().at, stage::request);
    // The first input is not an address, and the failure text must not contain its leading piece.
    EXPECT_EQ(got.error().text.find("dmxlc3M6"), std::string::npos);
  }
}

TEST_F(https_client, text_is_lossy_utf8_and_failures_hide_the_path) {
  server.trust();
  server.serve_file("bytes", "ok \xff end");
  const auto text = text::fetch_text(server.url("/files/bytes"));
  ASSERT_TRUE(text);
  // Byte 0xFF is not valid UTF-8 and comes back as U+FFFD (EF BF BD) rather than failing the
  // fetch.
  EXPECT_EQ(*text, "ok \xEF\xBF\xBD end");

  // Nothing listens on port 1; the failure text may name the host but never the path.
  const auto refused = text::fetch_text("https://127.0.0.1:1/s3cret-token");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text.find("s3cret-token"), std::string::npos);
}

}  // namespace
}  // namespace nimbra::platform
