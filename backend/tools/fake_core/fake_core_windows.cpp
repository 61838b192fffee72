/*
 * Provides the Windows side of what the fake core needs from the system. Its folder comes from the
 * module's file name. Its arguments are reparsed from the wide command line and turned into UTF-8.
 * Lines are appended through a handle opened with append-only access, and Sleep(INFINITE) in a
 * loop holds the process until it is terminated.
 */
#include <windows.h>

#include <shellapi.h>

#include "fake_core.h"

namespace nimbra::fake_core {
namespace {

std::string utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // n counts the terminator, so 1 means an empty string and 0 a failed conversion; both give "".
  if (n <= 1) {
    return {};
  }
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  // Drops the terminator that the -1 length included in n.
  text.pop_back();
  return text;
}

}  // namespace

std::filesystem::path own_folder() {
  // 32768 wide characters covers the longest extended-length path; n is the count written, without
  // the terminator.
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  return std::filesystem::path(buffer).parent_path();
}

long process_id() {
  return static_cast<long>(GetCurrentProcessId());
}

// Reads the command line again: argv holds it in the system's code page, not in UTF-8.
std::vector<std::string> arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Index 0 is the program's name, which is skipped just as argv + 1 skips it on POSIX.
  for (int i = 1; i < count; ++i) {
    args.push_back(utf8(wide[i]));
  }
  LocalFree(wide);
  return args;
}

bool append_line(const std::filesystem::path& file, const std::string& line) {
  // FILE_APPEND_DATA alone makes every write go to the end, and the share flags let other cores
  // hold the file open at the same time.
  HANDLE out = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                  written == line.size();
  CloseHandle(out);
  return ok;
}

void wait_for_kill() {
  for (;;) {
    Sleep(INFINITE);
  }
}

}  // namespace nimbra::fake_core
