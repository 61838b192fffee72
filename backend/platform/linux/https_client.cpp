/*
 * Fetches one address over HTTP or HTTPS with a libcurl loaded at run time and returns the body.
 * Each call builds its own easy handle. The header and body callbacks record what the answers said
 * into a transfer: they cap the body and stop redirects that redirect_refusal rejects. After
 * easy_perform, the transfer's flags decide which failure stage and text are reported. The trusted
 * roots are the built-in PEM list plus any anchors tests add through a mutex-guarded static.
 */
#include "platform/https_client.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/builtin_roots.h"
#include "platform/https_test_anchor.h"
#include "platform/linux/curl_library.h"
#include "platform/web_address.h"

namespace nimbra::platform {
namespace {

constexpr long request_time_limit_ms = 10'000;
constexpr long connect_time_limit_ms = 30'000;
constexpr long max_redirects = 5;

struct added_anchors {
  std::mutex lock;
  std::string pem;
};

// A function-local static, so the mutex and the text exist before their first use from any thread.
added_anchors& test_anchors() {
  static added_anchors anchors;
  return anchors;
}

// Returns the PEM text of every root to trust: the built-in list, then what a test added.
std::string trusted_roots() {
  std::string roots(builtin_roots_pem);
  auto& added = test_anchors();
  std::lock_guard lock(added.lock);
  if (!added.pem.empty()) {
    // The newlines keep the PEM markers of the two lists from running together.
    roots.append("\n").append(added.pem).append("\n");
  }
  return roots;
}

// Returns `text` without the blanks, tabs and line ends around it.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  // For example, "  a b\r\n" gives "a b", and text of blanks only gives empty text.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What one transfer has seen so far.
struct transfer {
  const curl_library* curl = nullptr;
  CURL* handle = nullptr;
  std::string body;
  // Set when on_body stopped the transfer at the cap, so curl's write error can be reported as a
  // body that is too large.
  bool over_cap = false;
  // The headers of the answer whose body is read (not an interim or redirect answer) are in.
  bool answer_headers_in = false;
  // The status of the latest status line. It is reset for each answer, so every redirect or 1xx
  // answer has its own.
  int status = 0;
  // The first Location header of the current answer; later ones are ignored.
  std::optional<std::string> location;
  // Why a redirect was not followed.
  std::optional<std::string_view> refused;
};

// Returns why the redirect that `location` asks for from the address now being fetched must not be
// followed, or nothing when it may be.
std::optional<std::string_view> refusal(const transfer& t, std::string_view location) {
  const char* current = nullptr;
  // The effective URL is the address being fetched now, before the redirect. A null result becomes
  // empty text.
  t.curl->easy_getinfo(t.handle, CURLINFO_EFFECTIVE_URL, &current);
  const std::string_view from = current != nullptr ? current : "";
  return redirect_refusal(from, redirect_target(from, location));
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<transfer*>(user);
  const std::size_t length = size * count;
  // Any body byte marks the final answer as reached, so a later failure counts as a body-stage
  // failure.
  t.answer_headers_in = true;
  if (t.body.size() + length > https_body_cap) {
    t.over_cap = true;
    // Returning fewer bytes than given makes curl abort with a write error. The chunk that would
    // pass the cap is not appended at all.
    return 0;
  }
  t.body.append(data, length);
  return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  // A status line starts a new answer (a 1xx, a redirect or the final one), so the status and
  // location start over.
  if (line.starts_with("HTTP/")) {
    const auto code_at = line.find(' ');
    t.status = 0;
    if (code_at != std::string_view::npos) {
      // "HTTP/1.1 301 Moved" gives 301, because from_chars stops at the next space. A missing or
      // malformed code leaves the status at 0.
      std::from_chars(line.data() + code_at + 1, line.data() + line.size(), t.status);
    }
    t.location.reset();
  } else if (starts_with_no_case(line, "location:") && !t.location) {
    // substr(9) skips the 9 characters of "location:".
    t.location = std::string(trimmed(line.substr(9)));
  } else if (line == "\r\n" || line == "\n") {
    const bool interim = t.status >= 100 && t.status < 200;
    const bool redirect = t.status >= 300 && t.status < 400 && t.location;
    if (redirect) {
      t.refused = refusal(t, *t.location);
      if (t.refused) {
        // Returning 0 makes curl stop before following the redirect; refused tells https_get why.
        return 0;
      }
    }
    if (!interim && !redirect) {
      t.answer_headers_in = true;
    }
  }
  return length;
}

struct curl_deleter {
  const curl_library* curl;
  void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
struct slist_deleter {
  const curl_library* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

}  // namespace

expected<std::string, https_failure> https_get(std::string_view url,
                                               const std::optional<https_header>& header) {
  using stage = https_failure::stage;
  if (!is_web_address(url)) {
    return unexpected(https_failure{stage::request, "not an http or https address"});
  }
  std::string why;
  const curl_library* curl = load_curl(why);
  if (curl == nullptr) {
    return unexpected(https_failure{stage::request, std::move(why)});
  }
  // curl_deleter frees the handle on every return path.
  std::unique_ptr<CURL, curl_deleter> handle(curl->easy_init(), curl_deleter{curl});
  if (!handle) {
    return unexpected(https_failure{stage::request, "could not make an HTTP client"});
  }
  CURL* h = handle.get();
  const std::string address(url);
  // With CURL_BLOB_NOCOPY curl uses this buffer in place, so roots must outlive easy_perform.
  std::string roots = trusted_roots();
  curl_blob roots_blob{roots.data(), roots.size(), CURL_BLOB_NOCOPY};
  char error_text[CURL_ERROR_SIZE] = {};
  transfer seen;
  seen.curl = curl;
  seen.handle = h;

  std::unique_ptr<curl_slist, slist_deleter> headers(nullptr, slist_deleter{curl});
  if (header) {
    const std::string line = header->name + ": " + header->value;
    // Appending to a null list starts a new list. If the append fails, headers stays empty and the
    // request goes out without the header.
    headers.reset(curl->slist_append(nullptr, line.c_str()));
  }

  curl->easy_setopt(h, CURLOPT_URL, address.c_str());
  curl->easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // The header callback refuses a redirect from https to another scheme before it is followed;
  // from an https address curl's own list of redirect schemes holds https alone as well.
  const bool secure = starts_with_no_case(address, "https://");
  curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
  curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, request_time_limit_ms);
  curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connect_time_limit_ms);
  // Makes an HTTP status of 400 or above end as CURLE_HTTP_RETURNED_ERROR instead of delivering a
  // body.
  curl->easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // "*" bypasses any proxy from the environment for every host.
  curl->easy_setopt(h, CURLOPT_NOPROXY, "*");
  // Keeps curl from using signals for its timeouts, which matters when requests run on several
  // threads.
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots_blob);
  // Clearing CAPATH stops curl from also reading a default certificate folder.
  curl->easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl->easy_setopt(h, CURLOPT_WRITEDATA, &seen);
  curl->easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl->easy_setopt(h, CURLOPT_HEADERDATA, &seen);
  if (headers) {
    curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  }

  const CURLcode done = curl->easy_perform(h);
  if (done == CURLE_OK) {
    return std::move(seen.body);
  }
  // A refused redirect, or curl itself rejecting a non-https scheme after an https start, is
  // reported as a request-stage refusal.
  if (seen.refused || (secure && done == CURLE_UNSUPPORTED_PROTOCOL)) {
    return unexpected(
        https_failure{stage::request, std::string(seen.refused.value_or(https_downgrade_refusal))});
  }
  if (seen.over_cap) {
    return unexpected(https_failure{
        stage::body, "the body is larger than " + std::to_string(https_body_cap) + " bytes"});
  }
  std::string text = error_text[0] != '\0' ? error_text : curl->easy_strerror(done);
  // An HTTP error status is a request failure even though its headers arrived. Other errors after
  // the answer began, such as a timeout in the middle of the body, are body failures.
  const bool body_stage = seen.answer_headers_in && done != CURLE_HTTP_RETURNED_ERROR;
  return unexpected(https_failure{body_stage ? stage::body : stage::request, std::move(text)});
}

void add_https_trust_anchor_for_testing(std::string pem) {
  auto& added = test_anchors();
  std::lock_guard lock(added.lock);
  // Each call appends, so anchors added by several tests accumulate until they are cleared.
  added.pem.append("\n").append(pem);
}

void clear_https_trust_anchors_for_testing() {
  auto& added = test_anchors();
  std::lock_guard lock(added.lock);
  added.pem.clear();
}

}  // namespace nimbra::platform
