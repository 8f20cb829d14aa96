// On Windows the host's notes library converts the URL: ordinal 10 of
// QXNOTES.DLL, called as (URL, buffer, buffer size).
#include <windows.h>

#include "host/file_url.h"

namespace swfgen {

int FilePathToLocalURL(const char* url, char* buffer, uint32_t bufferSize) {
  using ConvertFn = int(WINAPI*)(const char*, char*, int);
  static HMODULE notes = LoadLibraryA("QXNOTES.DLL");
  if (notes == nullptr || url == nullptr || buffer == nullptr) return 0;
  auto convert = reinterpret_cast<ConvertFn>(
      reinterpret_cast<void*>(GetProcAddress(notes, MAKEINTRESOURCEA(10))));
  if (convert == nullptr) return 0;
  return convert(url, buffer, static_cast<int>(bufferSize));
}

}  // namespace swfgen
