// dlopen for the module, iconv for code page 932.
#include <dlfcn.h>
#include <iconv.h>

#include <cerrno>

#include "platform.h"

namespace swfgen::host {

InitWrapperFn LoadModule(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    error = "cannot load module " + path + ": " + (reason ? reason : "?");
    return nullptr;
  }
  void* entry = dlsym(module, "QX_InitWrapper");
  if (entry == nullptr) {
    error = path + " has no QX_InitWrapper";
    dlclose(module);
    return nullptr;
  }
  return reinterpret_cast<InitWrapperFn>(entry);
}

namespace {

// One iconv conversion; with replace, an undecodable byte becomes U+FFFD
// (only meaningful towards UTF-8), otherwise it fails the conversion.
std::optional<std::string> Convert(const char* to, const char* from,
                                   std::string_view text, bool replace) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string input(text);
  char* in = input.data();
  size_t inLeft = input.size();
  bool ok = true;
  char chunk[256];
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
    if (done != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (!replace) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
    out += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
  }
  if (ok) {
    // Flush any shift state.
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view text) {
  return Convert("CP932", "UTF-8", text, false);
}

std::string Cp932ToUtf8(std::string_view text) {
  return Convert("UTF-8", "CP932", text, true).value_or(std::string());
}

}  // namespace swfgen::host
