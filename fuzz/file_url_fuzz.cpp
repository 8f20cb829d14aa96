// The file-URL converter: whatever the URL, a success is a non-empty path,
// NUL-terminated within the buffer, with no NUL decoded into it (it would cut
// the path short), and nothing is written past the buffer's size. A text
// without a colon is a plain path and comes back as it stands.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/file_url.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string url = input.c_str();    // the host hands a C string
  char buffer[swfgen::kLocalPathSize + 1];  // one guard byte past the size
  std::memset(buffer, 0x5A, sizeof buffer);
  const int converted =
      swfgen::FilePathToLocalURL(url.c_str(), buffer, swfgen::kLocalPathSize);
  Check(buffer[swfgen::kLocalPathSize] == 0x5A);
  if (converted == 0) return 0;

  const void* end = std::memchr(buffer, '\0', swfgen::kLocalPathSize);
  Check(end != nullptr);
  const std::string path(
      buffer, static_cast<size_t>(static_cast<const char*>(end) - buffer));
  Check(!path.empty());
  if (url.find(':') == std::string::npos) Check(path == url);
  if (strncasecmp(url.c_str(), "file:", 5) == 0) {
    Check(path[0] == '/');
    const std::string name = url.substr(0, url.find_first_of("?#"));
    Check(name.find("%00") == std::string::npos);
  }
  return 0;
}
