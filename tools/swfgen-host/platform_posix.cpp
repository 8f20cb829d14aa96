// dlopen for the module, open and fstat for the files scripts read, iconv
// for code page 932.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_kind_posix.h"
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

std::string NotRegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  const char* type = S_ISCHR(mode)    ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a FIFO (a named pipe)"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "something else";
  return std::string("it is ") + type + ", not a regular file";
}

std::optional<std::string> ReadRegularFile(const std::string& path,
                                           uint64_t limit,
                                           std::string& problem) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = NotRegularFile(status.st_mode);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(status.st_size) > limit) {
    problem = TooLarge(limit);
    return std::nullopt;
  }
  // The file may grow while it is read: no more than limit bytes are kept.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(status.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<uint64_t>(got) > limit) {
      problem = TooLarge(limit);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

namespace {

// One direction of conversion, opened on first use and kept for the life of
// the host (per thread: a descriptor carries state); each conversion starts
// from the initial shift state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // With replace, an undecodable byte becomes U+FFFD (only meaningful towards
  // UTF-8), otherwise it fails the conversion.
  std::optional<std::string> Convert(std::string_view text, bool replace) {
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::string input(text);
    char* in = input.data();
    size_t inLeft = input.size();
    char chunk[256];
    while (inLeft > 0) {
      char* outPtr = chunk;
      size_t outLeft = sizeof(chunk);
      size_t done = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(chunk, sizeof(chunk) - outLeft);
      if (done != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (!replace) return std::nullopt;
      // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
    }
    // Flush any shift state.
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
    return out;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t cd_;
};

// Code page 932 keeps the ASCII range as it is (0x5C stays the backslash),
// so such a text needs no conversion: most texts of a chart are numbers.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// iconv's CP932 also takes characters the code page has no form of, by a
// near one (U+00A5 as 0x5C, U+2016 as 0x8161, U+2212 as 0x817C): Windows
// converts exactly or not at all, and so does the host, keeping only a
// conversion that decodes back to the text.
std::optional<std::string> Exactly(std::string_view text, Converter& to,
                                   Converter& back) {
  if (IsAscii(text)) return std::string(text);
  std::optional<std::string> bytes = to.Convert(text, false);
  if (!bytes || back.Convert(*bytes, false) != text) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view text) {
  thread_local Converter toCp932("CP932", "UTF-8");
  thread_local Converter back("UTF-8", "CP932");
  return Exactly(text, toCp932, back);
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  thread_local Converter toCp1252("CP1252", "UTF-8");
  thread_local Converter back("UTF-8", "CP1252");
  return Exactly(text, toCp1252, back);
}

std::string Cp932ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  thread_local Converter toUtf8("UTF-8", "CP932");
  return toUtf8.Convert(text, true).value_or(std::string());
}

}  // namespace swfgen::host
