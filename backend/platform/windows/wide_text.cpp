/*
 * Converts between UTF-8 and UTF-16, and turns Windows error codes into UTF-8 text.
 */
#include "platform/windows/wide_text.h"

namespace nimbra::platform {

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // When the system has no text for the code, the message is built from the number, such as
  // "Windows error 5".
  std::string message =
      n == 0 ? "Windows error " + std::to_string(code) : from_wide(std::wstring_view(text, n));
  LocalFree(text);
  // System messages end in a line break; trailing CR and LF are stripped.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  // Each conversion calls the API twice, once to measure and once to fill; empty input returns
  // early because the API fails on a zero length.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string from_wide(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace nimbra::platform
