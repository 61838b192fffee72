/*
 * Turns a WinHTTP error code into readable text. Common codes get fixed phrases, any other code
 * gets the system's message, and the decimal code is always appended.
 */
#include "platform/windows/winhttp_errors.h"

#include <winhttp.h>

#include <string_view>

#include "platform/windows/wide_text.h"

namespace nimbra::platform {
namespace {

// WinHTTP keeps its messages in winhttp.dll, which not every system fills in: the common ones
// are named here.
std::string_view known_text(DWORD code) {
  // An empty view tells the caller that no fixed phrase exists for the code.
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return "the request timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "the host name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection to the server was reset or ended";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server's answer could not be read";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "the address is not valid";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "the server's certificate was refused";
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return "the server's certificate does not chain to a trusted root";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return "the server's certificate names another host";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return "the server's certificate has expired or is not valid yet";
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return "the server's certificate has been revoked";
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return "the server's certificate is not valid";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "the secure connection could not be made";
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return "the request was cancelled";
    default:
      return {};
  }
}

}  // namespace

// Example: ERROR_WINHTTP_TIMEOUT gives "the request timed out (WinHTTP error N)", with N its
// decimal code. An unlisted code gets system_message's text, which may itself read "Windows error
// N".
std::string winhttp_error_text(DWORD code) {
  const std::string_view known = known_text(code);
  const std::string text = known.empty() ? system_message(code) : std::string(known);
  return text + " (WinHTTP error " + std::to_string(code) + ")";
}

}  // namespace nimbra::platform
