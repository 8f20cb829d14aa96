/*
 * Reads a whole input, a path or standard input, into memory under the limit of its kind.
 * ReadInput opens the descriptor, checks what it is and how much it holds, and only then lets
 * ReadUpTo fetch the bytes. The size is checked twice, since what fstat reports can be missing or
 * out of date by the time the reading ends. Every refusal leaves through one lambda that words the
 * error and returns nothing.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "input_file.h"
#include "swfgen-host/file_kind_posix.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

constexpr size_t kChunk = size_t{64} << 10;
// The first bytes looked at for a signature: an SWF file's prefix (the
// signature, version and length), which the reader's refusals name.
constexpr size_t kPrefixBytes = 8;

// Closes the descriptor on every return path; a negative one is left alone, which is how standard
// input stays open.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

// What a file that is not a regular one is, and what to give instead.
std::string NotAFile(mode_t mode) {
  std::string reason = host::NotRegularFile(mode);
  if (S_ISFIFO(mode) || S_ISSOCK(mode))
    reason += " (- reads standard input: redirect it there)";
  return reason;
}

bool HasSignature(std::string_view bytes, const InputKind& kind) {
  // An empty first slot means the kind has no signature. Later empty slots are skipped, because
  // every string starts with the empty one.
  if (kind.signatures[0].empty()) return true;
  return std::any_of(
      kind.signatures.begin(), kind.signatures.end(),
      [&](std::string_view s) { return !s.empty() && bytes.starts_with(s); });
}

// Reads fd to its end into bytes, at most limit + 1 bytes, and stops after
// the prefix when it lacks the kind's signature; 0, or errno.
int ReadUpTo(int fd, const InputKind& kind, std::string& bytes) {
  const size_t limit = static_cast<size_t>(kind.maxBytes);
  bool looked = kind.signatures[0].empty();
  std::vector<char> chunk(kChunk);
  // One byte past the limit is enough to tell an input that is too long from one that exactly
  // fills it, so the last request may be for a single byte.
  while (bytes.size() <= limit) {
    const size_t want = std::min(kChunk, limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, chunk.data(), want);
    if (got < 0 && errno == EINTR) continue;
    // Standard input can arrive already set to non-blocking; poll sleeps until there is data
    // instead of spinning.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (got < 0) return errno;
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<size_t>(got));
    // Reads may come back short, so the check waits for 8 bytes. An input that ends sooner is
    // returned unchecked, and a mismatch still counts as success with the bytes read so far.
    if (!looked && bytes.size() >= kPrefixBytes) {
      looked = true;
      if (!HasSignature(bytes, kind)) break;
    }
  }
  return 0;
}

}  // namespace

std::string SizeText(int64_t bytes) {
  constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) value /= 1024, ++unit;
  char text[32];
  // Whole values and those from 10 up drop the decimal: 1536 gives "1.5 KiB", 2048 gives "2 KiB".
  if (unit == 0 || value >= 10 || value == static_cast<int64_t>(value))
    std::snprintf(text, sizeof text, "%.0f %s", value, kUnits[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string InputName(const std::string& path) {
  return path == "-" ? "standard input" : ShownPath(path);
}

std::optional<std::string> ReadInput(const std::string& path,
                                     const InputKind& kind,
                                     std::string& error) {
  const bool standard = path == "-";
  const auto refuse = [&](const std::string& reason) {
    error = "cannot read " + InputName(path) + ": " + reason;
    return std::nullopt;
  };
  const std::string limit =
      SizeText(kind.maxBytes) + " " + std::string(kind.noun) + " may be";
  // Not blocking: a FIFO that nobody writes is refused, not waited for.
  const int fd =
      standard
          ? STDIN_FILENO
          : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return refuse(std::strerror(errno));
  const Descriptor closer(standard ? -1 : fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) return refuse(std::strerror(errno));
  const bool regular = S_ISREG(info.st_mode);
  if (!standard && !regular) return refuse(NotAFile(info.st_mode));
  if (standard && !kind.fromTerminal && ::isatty(fd))
    return refuse("it is a terminal (pipe " + std::string(kind.noun) +
                  " into it)");
  std::string bytes;
  if (regular) {
    // Redirected standard input may already be partly read, so only the rest counts: 300 MiB at
    // offset 100 MiB is 200 MiB. A failed seek counts as offset 0.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const int64_t size = info.st_size - std::max<off_t>(at, 0);
    if (size > kind.maxBytes)
      return refuse("it is " + SizeText(size) + ", more than the " + limit);
    bytes.reserve(static_cast<size_t>(std::max<int64_t>(size, 0)) + 1);
  }
  if (const int failed = ReadUpTo(fd, kind, bytes))
    return refuse(std::strerror(failed));
  // Catches pipes, which have no size beforehand, and files that grew while being read.
  if (bytes.size() > static_cast<size_t>(kind.maxBytes))
    return refuse("it holds more than the " + limit);
  return bytes;
}

}  // namespace swfgen::cli
