// The running program's own path from the loader, as UTF-8.
#include <windows.h>

#include <filesystem>
#include <string>

#include "install_layout.h"

namespace swfgen::host {

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  const std::u8string utf8 =
      std::filesystem::path(path).parent_path().u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace swfgen::host
