// The HTTPS client over WinHTTP. WinHTTP checks server certificates against the system's roots;
// that check is never switched off. Only when a test has added trust anchors may the root be one
// the system does not know, and the chain must then end in one of those anchors. Redirects are
// followed here, not by WinHTTP, so that the limit and the schemes allowed (an https address leads
// to https alone) are the same as everywhere else, and the whole request shares one time limit:
// every blocking step is given what is left of it.

#include "platform/https_client.h"

#include <windows.h>

#include <winhttp.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "platform/web_address.h"
#include "platform/windows/test_anchors.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/winhttp_errors.h"

namespace nimbra::platform {
namespace {

using stage = https_failure::stage;
using clock = std::chrono::steady_clock;

// One budget for the whole https_get call, redirects included; every step receives what remains of
// it.
constexpr auto request_time_limit = std::chrono::seconds(10);
// Ceiling for the connect step alone; limit_steps passes the smaller of this and the time left.
constexpr auto connect_time_limit = std::chrono::seconds(30);
// Up to five redirects are followed; a sixth redirect answer ends the call with an error.
constexpr int max_redirects = 5;

// Deleter that lets internet_handle close any session, connection or request handle when it goes
// out of scope.
struct handle_closer {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using internet_handle = std::unique_ptr<void, handle_closer>;

// Pairs the stage with WinHTTP-aware text for the code, so callers see which step failed and why.
https_failure failed(stage at, DWORD code) {
  return https_failure{at, winhttp_error_text(code)};
}

// Gives every blocking step of `request` what is left until `deadline`.
bool limit_steps(HINTERNET request, clock::time_point deadline) {
  using std::chrono::milliseconds;
  // Example: with 7.5 s left, left is 7500, so resolve, send and receive each get 7500 ms and
  // connect gets min(7500, 30000) = 7500 ms. At zero or below nothing is set, and the caller's
  // GetLastError reads the timeout code.
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock::now()).count();
  if (left <= 0) {
    SetLastError(ERROR_WINHTTP_TIMEOUT);
    return false;
  }
  const int step = static_cast<int>(left);
  const int connect = static_cast<int>(std::min<long long>(
      left, std::chrono::duration_cast<milliseconds>(connect_time_limit).count()));
  // WinHttpSetTimeouts takes resolve, connect, send and receive, in that order.
  return WinHttpSetTimeouts(request, step, connect, step, step) != FALSE;
}

// The parts of an address that a request needs.
struct address_parts {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query, without the fragment
};

expected<address_parts, https_failure> split_address(const std::string& url) {
  // sendable_address first encodes what a request line cannot carry, so the path and query cracked
  // from it go out unchanged.
  const std::wstring wide = to_wide(sendable_address(url));
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // A length of -1 with a null pointer makes WinHttpCrackUrl point into `wide` instead of copying,
  // so the assigns below copy each part while `wide` is still alive.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  address_parts out;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  std::wstring extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  out.object += extra.substr(0, extra.find(L'#'));
  if (out.object.empty()) {
    out.object = L"/";
  }
  return out;
}

// One exchange: the answer's status, the Location of a redirect, and the open request from which
// the body is read.
struct exchange {
  // The connection is declared before the request, so the request handle is destroyed first.
  internet_handle connection;
  internet_handle request;
  DWORD status = 0;
  std::string location;
};

std::string header_text(HINTERNET request, DWORD which) {
  DWORD size = 0;
  // This first call has no buffer: it fails with ERROR_INSUFFICIENT_BUFFER and writes the size
  // needed, in bytes, into `size`. An absent header fails differently and gives an empty string.
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return {};
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  // On success `size` holds the value's length in bytes without the terminator.
  value.resize(size / sizeof(wchar_t));
  return from_wide(value);
}

struct certificate_freer {
  void operator()(PCCERT_CONTEXT cert) const { CertFreeCertificateContext(cert); }
};

// Null when WinHTTP gives no certificate; the context is freed when the pointer goes away.
std::unique_ptr<const CERT_CONTEXT, certificate_freer> server_certificate(HINTERNET request) {
  PCCERT_CONTEXT cert = nullptr;
  DWORD size = sizeof(cert);
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size)) {
    return nullptr;
  }
  return std::unique_ptr<const CERT_CONTEXT, certificate_freer>(cert);
}

// Opens a fresh connection and GET request, sends it with at most one extra header and waits for
// the answer's headers, leaving the body unread in the returned request.
expected<exchange, https_failure> send(HINTERNET session, const std::string& url,
                                       const std::optional<https_header>& header,
                                       clock::time_point deadline) {
  auto parts = split_address(url);
  if (!parts) {
    return unexpected(std::move(parts).error());
  }
  exchange out;
  out.connection.reset(WinHttpConnect(session, parts->host.c_str(), parts->port, 0));
  if (!out.connection) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  // The address goes out as the caller wrote it (sendable_address has encoded what a request
  // line cannot hold).
  const DWORD flags = (parts->secure ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE |
                      WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  out.request.reset(WinHttpOpenRequest(out.connection.get(), L"GET", parts->object.c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  HINTERNET request = out.request.get();
  if (!request) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  // WinHTTP must not follow redirects itself, or https_get could not apply its own limit and
  // scheme rule.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never)) ||
      !limit_steps(request, deadline)) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  // The root check is relaxed only for https while test anchors exist, and only for an unknown
  // root; every other certificate fault still fails inside WinHTTP.
  const bool test_roots = parts->secure && test_anchors_added();
  if (test_roots) {
    DWORD unknown_root = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &unknown_root,
                          sizeof(unknown_root))) {
      return unexpected(failed(stage::request, GetLastError()));
    }
  }
  std::wstring extra_header;
  if (header) {
    extra_header = to_wide(header->name + ": " + header->value);
  }
  const BOOL sent = WinHttpSendRequest(
      request, extra_header.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : extra_header.c_str(),
      static_cast<DWORD>(extra_header.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
  // Timeouts are set again so that the wait for the answer gets only what sending left over.
  if (!sent || !limit_steps(request, deadline) || !WinHttpReceiveResponse(request, nullptr)) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  // The unknown root let through above must be one of the test anchors. If it is not, the request
  // fails as an invalid CA before the status is read.
  if (test_roots && !chains_to_test_anchor(server_certificate(request).get())) {
    return unexpected(failed(stage::request, ERROR_WINHTTP_SECURE_INVALID_CA));
  }
  DWORD size = sizeof(out.status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &out.status, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  // Empty when there is no Location header; https_get then treats the answer as final.
  out.location = header_text(request, WINHTTP_QUERY_LOCATION);
  return out;
}

// Renews the timeouts before each wait and appends pieces as WinHTTP reports them available, until
// zero bytes are available.
expected<std::string, https_failure> read_body(HINTERNET request, clock::time_point deadline) {
  std::string body;
  for (;;) {
    DWORD available = 0;
    if (!limit_steps(request, deadline) || !WinHttpQueryDataAvailable(request, &available)) {
      return unexpected(failed(stage::body, GetLastError()));
    }
    if (available == 0) {
      return body;
    }
    // The check comes before the buffer grows, so at most https_body_cap bytes are ever held; a
    // body of exactly the cap is accepted.
    if (body.size() + available > https_body_cap) {
      return unexpected(https_failure{
          stage::body, "the body is larger than " + std::to_string(https_body_cap) + " bytes"});
    }
    // The buffer grows by the amount reported, then shrinks to what was actually read.
    const std::size_t at = body.size();
    body.resize(at + available);
    DWORD got = 0;
    if (!WinHttpReadData(request, body.data() + at, available, &got)) {
      return unexpected(failed(stage::body, GetLastError()));
    }
    body.resize(at + got);
  }
}

// 304 and 300 are not in this set, so they come back as final answers with their bodies.
bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

expected<std::string, https_failure> https_get(std::string_view url,
                                               const std::optional<https_header>& header) {
  if (!is_web_address(url)) {
    return unexpected(https_failure{stage::request, "not an http or https address"});
  }
  // Fixed once here, so redirects never restart the clock.
  const auto deadline = clock::now() + request_time_limit;
  // No agent name: the request carries no User-Agent unless the caller gives one.
  internet_handle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    return unexpected(failed(stage::request, GetLastError()));
  }
  std::string address(url);
  for (int redirects = 0;; ++redirects) {
    auto answer = send(session.get(), address, header, deadline);
    if (!answer) {
      return unexpected(std::move(answer).error());
    }
    // Any status of 400 or more fails with its number, and the body is not read.
    if (answer->status >= 400) {
      return unexpected(https_failure{
          stage::request, "the server answered with status " + std::to_string(answer->status)});
    }
    // A redirect status without a Location ends the chain, and its own body is returned.
    if (!is_redirect(answer->status) || answer->location.empty()) {
      return read_body(answer->request.get(), deadline);
    }
    if (redirects == max_redirects) {
      return unexpected(https_failure{stage::request,
                                      "more than " + std::to_string(max_redirects) + " redirects"});
    }
    // Location is resolved against the current address, then redirect_refusal applies the scheme
    // rule; a refusal's text becomes the failure message.
    std::string next = redirect_target(address, answer->location);
    if (const auto refused = redirect_refusal(address, next)) {
      return unexpected(https_failure{stage::request, std::string(*refused)});
    }
    address = std::move(next);
  }
}

}  // namespace nimbra::platform
