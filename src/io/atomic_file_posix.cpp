// AtomicFile on POSIX. The calls of a save, and what each is for:
//   open(folder)       the target's folder, for the calls below and its sync;
//   fstatat(target)    one stat: does the target exist, is it a regular file
//                      or a link to follow, and its mode;
//   faccessat(target)  only for an existing target: a file we may not write
//                      is refused, as opening it for writing would be;
//   openat(O_TMPFILE)  an unnamed temporary in the target's folder, which a
//                      kill takes with it (it goes with its last descriptor),
//                      with a new file's mode (0666 less the umask); where the
//                      file system refuses O_TMPFILE, openat(temporary) with
//                      O_CREAT | O_EXCL instead, a named one, exclusive;
//   flock(temporary)   held until the temporary is renamed: the mark of a save
//                      in progress (below);
//   fchmod             only for an existing target, whose mode it keeps;
//   write              the movie's bytes, short and interrupted writes resumed;
//   fsync(temporary)   the data on the device before it can replace the
//                      target, so that a crash never leaves a truncated movie;
//   linkat             only for the unnamed temporary, once complete: a name
//                      beside the target, through /proc/self/fd; from here to
//                      the rename a kill leaves that name behind;
//   renameat           the temporary over the target in one step;
//   close(temporary)   its result is checked (network file systems report
//                      write errors here), though the new movie is in place;
//   fsync(folder)      the rename on the device, so that a save reported as
//                      done survives a power loss;
//   getdents(folder)   a listing for temporaries of the same target that
//                      killed saves left (the listing opens the folder once
//                      more): for each one, openat, fstat and flock, and if
//                      no process holds it (a named one must also be two
//                      seconds old) fstatat and unlinkat;
//   close(folder).
// A symbolic link costs a readlinkat and another open and fstatat per link.
// Each temporary has a name of its own, and a save removes another's only
// once no process holds its lock (a killed one holds none), so that two
// saves of one target never take each other's file: the later rename wins,
// and both succeed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "io/atomic_file.h"
#include "io/save_orphans.h"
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

// An unnamed file can be given a name through its /proc/self/fd entry
// without privileges; without /proc the temporary is a named one.
bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

// What a file system or a kernel without O_TMPFILE answers.
bool RefusesUnnamed(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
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
  std::string name;  // empty for an unnamed one
};

// The named temporary beside target, created exclusively with mode; a name
// that another save took meanwhile costs another attempt.
std::optional<Temporary> CreateNamed(int folder, const std::string& target,
                                     mode_t mode) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    Temporary temporary{-1, TemporaryName(target, TemporaryKind::Named)};
    temporary.fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(folder, temporary.name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
    if (temporary.fd >= 0) return temporary;
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

// The unnamed temporary in folder, else the named one where the file
// system refuses unnamed files.
std::optional<Temporary> CreateTemporary(int folder, const std::string& target,
                                         mode_t mode) {
  if (CanNameUnnamedFiles()) {
    const long fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    });
    if (fd >= 0) return Temporary{fd, {}};
    if (!RefusesUnnamed(errno)) return std::nullopt;
  }
  return CreateNamed(folder, target, mode);
}

// A name beside target for the complete unnamed temporary fd; nothing when
// it cannot be named.
std::optional<std::string> NameTemporary(int fd, int folder,
                                         const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = TemporaryName(target, TemporaryKind::Complete);
    if (RunStep(SaveStep::Keep, [&](const StepFault&) {
          return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(),
                        AT_SYMLINK_FOLLOW);
        }) == 0)
      return name;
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
  unnamed_ = temporary_.empty();
  // Locked before anything else is done with it; a file system without
  // locks has no orphans removed either.
  flock(static_cast<int>(file_), LOCK_EX | LOCK_NB);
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
  const int folder = static_cast<int>(folder_);
  bool ok = !failed_ && RunStep(SaveStep::Sync, [&](const StepFault&) {
                          return fsync(fd);
                        }) == 0;
  if (ok && unnamed_) {
    std::optional<std::string> name = NameTemporary(fd, folder, target_);
    ok = name.has_value();
    if (ok) temporary_ = std::move(*name);
  }
  // The temporary stays open, and locked, until it has replaced the target.
  ok = ok &&
       RunStep(SaveStep::Rename, [&](const StepFault&) {
         return renameat(folder, temporary_.c_str(), folder, target_.c_str());
       }) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  const bool closed = CloseStep(fd);
  file_ = kNone;
  // A file system that keeps no folder data of its own to sync says EINVAL.
  const bool synced =
      RunStep(SaveStep::FolderSync,
              [&](const StepFault&) { return fsync(folder); }) == 0 ||
      errno == EINVAL;
  RemoveOrphans(folder, {target_});
  Discard();
  return closed && synced;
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
  unnamed_ = false;
}

}  // namespace swfgen
