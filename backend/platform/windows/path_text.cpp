#include "platform/path_text.h"

#include <windows.h>

namespace nimbra::platform {

std::string path_text(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD instead of failing.
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace nimbra::platform
