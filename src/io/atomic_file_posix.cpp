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

#include "io/atomic_file.h"
#include "io/save_steps.h"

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

// What a path names, looked at without following a link: its folder, open,
// its name there, and its stat unless nothing is there yet.
struct Entry {
  int folder = -1;
  std::string name;
  std::optional<struct stat> info;

  bool IsLink() const { return info && S_ISLNK(info->st_mode); }
};

// Nothing, with no folder left open, when the folder cannot be opened, the
// path names a folder ("dir/"), or the stat fails otherwise than for a
// missing file.
std::optional<Entry> LookUp(const std::string& path) {
  Entry entry{OpenFolder(path), NameOf(path), std::nullopt};
  if (entry.folder < 0) return std::nullopt;
  if (!entry.name.empty()) {
    struct stat info;
    if (fstatat(entry.folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
        0)
      entry.info = info;
    if (entry.info || errno == ENOENT) return entry;
  }
  close(entry.folder);
  return std::nullopt;
}

// The entry at the end of path's links, existing or not: a dangling link is
// written through, as opening it would create the file it names. Nothing
// when a link cannot be read or ends a chain longer than the kernel follows.
std::optional<Entry> FollowLinks(std::string path) {
  for (int links = 0;; ++links) {
    std::optional<Entry> entry = LookUp(path);
    if (!entry || !entry->IsLink()) return entry;
    std::optional<std::string> next = LinkTarget(entry->folder, path);
    close(entry->folder);
    if (links == kMaxLinks || !next) return std::nullopt;
    path = std::move(*next);
  }
}

// An existing target that opening it for writing would refuse: not a
// regular file, or one we may not write.
bool OpeningWouldRefuse(int folder, const std::string& name,
                        const struct stat& info) {
  return !S_ISREG(info.st_mode) ||
         faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0;
}

struct Temporary {
  long fd = -1;
  std::string name;
};

// The temporary beside target, created exclusively with mode; a name that
// another save took meanwhile costs another attempt.
std::optional<Temporary> CreateTemporary(int folder, const std::string& target,
                                         mode_t mode) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    Temporary temporary{-1, TemporaryName(target)};
    temporary.fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(folder, temporary.name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
    if (temporary.fd >= 0) return temporary;
    if (errno != EEXIST) break;
  }
  return std::nullopt;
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
  std::optional<Entry> target = FollowLinks(targetPath);
  if (!target) return false;
  folder_ = target->folder;
  target_ = std::move(target->name);
  const std::optional<struct stat>& existing = target->info;
  if (existing && OpeningWouldRefuse(target->folder, target_, *existing))
    return refuse();
  const mode_t mode = existing ? existing->st_mode & 07777 : 0666;
  std::optional<Temporary> temporary =
      CreateTemporary(target->folder, target_, mode);
  if (!temporary) return refuse();
  file_ = temporary->fd;
  temporary_ = std::move(temporary->name);
  // The open applied the umask; an existing file's own mode is kept whole.
  if (existing && fchmod(static_cast<int>(file_), mode) != 0) return refuse();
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
  ok = ok &&
       RunStep(SaveStep::Rename, [&](const StepFault&) {
         return renameat(folder, temporary_.c_str(), folder, target_.c_str());
       }) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  // A file system that keeps no folder data of its own to sync says EINVAL.
  const bool synced =
      RunStep(SaveStep::FolderSync,
              [&](const StepFault&) { return fsync(folder); }) == 0 ||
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
