// AtomicFile on POSIX. The calls of a save, and what each is for:
//   open(folder)       the target's folder, for the calls below and its sync;
//   fstatat(target)    one stat: does the target exist, is it a regular file
//                      or a link to follow, and its mode;
//   faccessat(target)  only for an existing target: a file we may not write
//                      is refused, as opening it for writing would be;
//   openat(temporary)  O_CREAT | O_EXCL: the exclusive temporary, which gets
//                      a new file's mode (0666 less the umask) from the open;
//   fchmod             only for an existing target, whose mode it keeps;
//   write              the movie's bytes, short and interrupted writes resumed;
//   fsync(temporary)   the data on the device before it can replace the
//                      target, so that a crash never leaves a truncated movie;
//   close(temporary)   its result is checked (network file systems report
//                      write errors here);
//   renameat           the temporary over the target in one step;
//   fsync(folder)      the rename on the device, so that a save reported as
//                      done survives a power loss;
//   close(folder).
// A symbolic link costs a readlinkat and another open and fstatat per link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

#include "swf/file_output.h"
#include "swf/save_steps.h"

namespace swfgen {

namespace {

// As the kernel resolves paths: a chain of more links is an error (ELOOP).
constexpr int kMaxLinks = 40;
constexpr int kTemporaryAttempts = 100;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One call of step under the save seam: an injected failure sets errno and
// skips the call; an interruption, injected or real, is retried.
template <class Call>
[[nodiscard]] long RunStep(SaveStep step, Call call) {
  for (;;) {
    const StepFault fault = FaultBefore(step);
    long result = -1;
    switch (fault.kind) {
      case StepFault::Fail:
        errno = fault.error;
        return -1;
      case StepFault::Interrupted:
        errno = EINTR;
        break;
      case StepFault::None:
      case StepFault::Short:
        result = call(fault);
        break;
    }
    if (result != -1 || errno != EINTR) return result;
  }
}

// Closes fd whatever happens. Linux releases a descriptor even when close is
// interrupted, and the data was synced before, so EINTR is no failure; a
// failure injected at Close still releases the descriptor.
[[nodiscard]] bool CloseStep(int fd) {
  const StepFault fault = FaultBefore(SaveStep::Close);
  const bool closed = close(fd) == 0 || errno == EINTR;
  if (fault.kind == StepFault::Fail) {
    errno = fault.error;
    return false;
  }
  return closed;
}

// A name for the temporary that no other save picks at the same time; a
// collision only costs another attempt, since the temporary is created
// exclusively.
std::string TemporaryName(const std::string& name) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> serial{0};
  const auto now = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t bits = (serial.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ now ^
                  reinterpret_cast<uintptr_t>(&name);
  std::string temporary = "." + name + ".";
  for (int i = 0; i < 6; ++i) {
    temporary += kLetters[bits % 62];
    bits /= 62;
  }
  return temporary;
}

int OpenFolder(const std::string& path) {
  for (;;) {
    const int fd =
        open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// The path a link names, taken relative to the folder the link lies in.
std::optional<std::string> LinkTarget(int folder, const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length =
        readlinkat(folder, NameOf(link).c_str(), target.data(), target.size());
    if (length <= 0) return std::nullopt;
    if (static_cast<size_t>(length) < target.size()) {
      target.resize(static_cast<size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.front() == '/') return target;
  return FolderOf(link) + "/" + target;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const char* targetPath) {
  Discard();
  const auto refuse = [this] {
    Discard();
    return false;
  };
  if (targetPath == nullptr || *targetPath == '\0') return false;
  // Follow links to the file they name, existing or not: a dangling link is
  // written through, as opening it would create the file it names.
  std::string path = targetPath;
  struct stat info;
  bool exists = false;
  for (int links = 0;; ++links) {
    folder_ = OpenFolder(path);
    target_ = NameOf(path);
    if (folder_ == kNone || target_.empty()) return refuse();  // "dir/" too
    const int folder = static_cast<int>(folder_);
    if (fstatat(folder, target_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return refuse();
      break;
    }
    exists = !S_ISLNK(info.st_mode);
    if (exists) break;
    std::optional<std::string> next = LinkTarget(folder, path);
    if (links == kMaxLinks || !next) return refuse();
    path = std::move(*next);
    Discard();
  }

  const int folder = static_cast<int>(folder_);
  if (exists && (!S_ISREG(info.st_mode) ||
                 faccessat(folder, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
    return refuse();
  }
  const mode_t mode = exists ? info.st_mode & 07777 : 0666;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string name = TemporaryName(target_);
    const long fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(folder, name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
    if (fd >= 0) {
      file_ = fd;
      temporary_ = name;
      break;
    }
    if (errno != EEXIST) break;
  }
  if (file_ == kNone) return refuse();
  // The open applied the umask; an existing file's own mode is kept whole.
  if (exists && fchmod(static_cast<int>(file_), mode) != 0) return refuse();
  return true;
}

bool AtomicFile::Write(const uint8_t* data, size_t size) {
  if (file_ == kNone || failed_) return false;
  const int fd = static_cast<int>(file_);
  while (size > 0) {
    const long written = RunStep(SaveStep::Write, [&](const StepFault& fault) {
      const size_t chunk =
          fault.kind == StepFault::Short ? std::min(size, fault.bytes) : size;
      return write(fd, data, chunk);
    });
    // A write that takes nothing would never finish: a failure too.
    if (written <= 0) {
      failed_ = true;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == kNone) return false;
  const int fd = static_cast<int>(file_);
  bool ok = !failed_ && RunStep(SaveStep::Sync, [&](const StepFault&) {
                          return fsync(fd);
                        }) == 0;
  ok = CloseStep(fd) && ok;
  file_ = kNone;
  const int folder = static_cast<int>(folder_);
  ok = ok && RunStep(SaveStep::Rename, [&](const StepFault&) {
               return renameat(folder, temporary_.c_str(), folder,
                               target_.c_str());
             }) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  // A file system that keeps no folder data of its own to sync says EINVAL.
  const bool synced = RunStep(SaveStep::FolderSync, [&](const StepFault&) {
                        return fsync(folder);
                      }) == 0 ||
                      errno == EINVAL;
  Discard();
  return synced;
}

void AtomicFile::Discard() {
  if (file_ != kNone) {
    close(static_cast<int>(file_));
    file_ = kNone;
  }
  if (!temporary_.empty()) {
    unlinkat(static_cast<int>(folder_), temporary_.c_str(), 0);
    temporary_.clear();
  }
  if (folder_ != kNone) {
    close(static_cast<int>(folder_));
    folder_ = kNone;
  }
  failed_ = false;
}

}  // namespace swfgen
