// AtomicFile on POSIX. The calls of a save, and what each is for (a save of
// the module to a target that is no link makes ten, a new file nine):
//   open(folder)       the target's folder, for the calls below and its sync;
//   fstatat(target)    one stat: does the target exist, is it a regular file,
//                      a device or a link to follow (io/save_target.h), and
//                      its mode, owner and links;
//   openat(O_TMPFILE)  an unnamed temporary in the target's folder, which a
//                      kill takes with it (it goes with its last descriptor),
//                      with a new file's mode (0666 less the umask), and
//                      O_DSYNC where its bytes come in one write (the
//                      module's movie): that write returns once they are on
//                      the device. Where the file system refuses O_TMPFILE,
//                      openat(temporary) with O_CREAT | O_EXCL instead, a
//                      named one, exclusive, locked with flock for as long as
//                      it has a name: the mark of a save in progress;
//   fchown, fchmod     only for an existing target: its owner and group
//                      where the process may (fchown only when they are not
//                      the process's own), and its mode kept whole;
//   write              the movie's bytes, short and interrupted writes resumed;
//   fsync(temporary)   where the temporary is not O_DSYNC and the caller does
//                      not sync the whole file system: the data on the device
//                      before it can replace the target, so that a crash
//                      never leaves a truncated movie;
//   linkat             only for the unnamed temporary, once complete: a name
//                      beside the target, its first free slot
//                      (io/save_orphans.h), through AT_EMPTY_PATH where the
//                      process may, else /proc/self/fd; from here to the
//                      rename a kill leaves that name, which the next save
//                      of the target finds in the slot and removes;
//   renameat           the temporary over the target in one step (with -n,
//                      linkat to the target's name instead, which keeps a
//                      file made there meanwhile);
//   close(temporary)   its result is checked (network file systems report
//                      write errors here), though the new movie is in place;
//   fsync(folder)      the rename on the device, so that a save reported as
//                      done survives a power loss;
//   close(folder).
// Only a named temporary makes a save list its folder for the temporaries
// of the same target that killed saves left (getdents, and for each one
// openat, fstat and flock, and if it is an orphan fstatat and unlinkat):
// an unnamed one costs the same in a folder of any size.
// Each temporary has a name of its own, and a save removes another's only
// once it is an orphan (no process holds it, and a complete one stays in its
// slot a quarter of a second), so that two saves of one target never take
// each other's file: the later rename wins, and both succeed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "io/atomic_file.h"
#include "io/process_ids.h"
#include "io/save_orphans.h"
#include "io/save_steps.h"

namespace swfgen {

namespace {

constexpr int kTemporaryAttempts = 100;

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

// Whether AT_EMPTY_PATH names files here: it needs CAP_DAC_READ_SEARCH,
// which the first attempt finds out (ENOENT without it).
std::atomic<bool> emptyPathLinks{true};

// Gives the unnamed file fd the name in folder.
long LinkUnnamed(int fd, int folder, const char* name) {
  if (emptyPathLinks.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return -1;
    emptyPathLinks.store(false, std::memory_order_relaxed);
  }
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW);
}

// A replaced file's owner and group, where the process may give them (a
// member of the file's group may give it that group alone), then its mode,
// which the open cut by the umask and which a change of owner may cut too.
bool KeepOwnerAndMode(int fd, const struct stat& existing) {
  const ProcessIds ids = CurrentProcessIds();
  if ((existing.st_uid != ids.euid || existing.st_gid != ids.egid) &&
      fchown(fd, existing.st_uid, existing.st_gid) != 0)
    (void)fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  return fchmod(fd, existing.st_mode & 07777) == 0;
}

}  // namespace

bool SyncFolder(int folder) {
  return RunStep(SaveStep::FolderSync,
                 [&](const StepFault&) { return fsync(folder); }) == 0 ||
         errno == EINVAL;
}

bool SyncFileSystem(int fd) {
  return RunStep(SaveStep::Sync,
                 [&](const StepFault&) { return syncfs(fd); }) == 0;
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(SaveStep step) {
  error_ = errno;
  failedStep_ = step;
  return false;
}

bool AtomicFile::Open(const char* targetPath) {
  Discard();
  rules_ = SaveRules{};
  error_ = 0;
  namedFromCreation_ = false;
  if (targetPath == nullptr || *targetPath == '\0') return false;
  TargetCheck check;
  owned_ = ResolveTarget(targetPath, check);
  if (owned_ && CheckTarget(*owned_, rules_).ok() && Create(*owned_))
    return true;
  Discard();
  return false;
}

bool AtomicFile::Open(const SaveTarget& target, const SaveRules& rules) {
  Discard();
  rules_ = rules;
  error_ = 0;
  namedFromCreation_ = false;
  if (Create(target)) return true;
  Discard();
  return false;
}

bool AtomicFile::Create(const SaveTarget& target) {
  folder_ = target.folder->get();
  target_ = target.name;
  const std::optional<struct stat>& existing = target.existing;
  if (target.IsDevice()) {
    // Written straight; what is opened must still be a device, never a
    // file put there since the check, which this open would write over.
    const long fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return Fail(SaveStep::Create);
    file_ = fd;
    device_ = true;
    struct stat opened;
    if (fstat(static_cast<int>(fd), &opened) != 0)
      return Fail(SaveStep::Create);
    errno = ENODEV;
    return S_ISCHR(opened.st_mode) || Fail(SaveStep::Create);
  }
  const mode_t mode = existing ? existing->st_mode & 07777 : 0666;
  const int sync = rules_.sync == SaveRules::Sync::OnWrite ? O_DSYNC : 0;
  long fd = -1;
  if (CanNameUnnamedFiles()) {
    fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(static_cast<int>(folder_), ".",
                    O_WRONLY | O_TMPFILE | O_CLOEXEC | sync, mode);
    });
    if (fd < 0 && !RefusesUnnamed(errno)) return Fail(SaveStep::Create);
    unnamed_ = fd >= 0;
  }
  // A named temporary; a name that another save took meanwhile costs
  // another attempt.
  for (int attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt) {
    std::string name = TemporaryName(target_, TemporaryKind::Named);
    fd = RunStep(SaveStep::Create, [&](const StepFault&) {
      return openat(static_cast<int>(folder_), name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | sync, mode);
    });
    if (fd >= 0) {
      temporary_ = std::move(name);
      namedFromCreation_ = true;
      // Locked before anything else is done with it; a file system without
      // locks has no orphans removed either.
      flock(static_cast<int>(fd), LOCK_EX | LOCK_NB);
    } else if (errno != EEXIST) {
      return Fail(SaveStep::Create);
    }
  }
  if (fd < 0) return Fail(SaveStep::Create);
  file_ = fd;
  if (existing && !KeepOwnerAndMode(static_cast<int>(fd), *existing))
    return Fail(SaveStep::Create);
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
      if (written == 0) errno = EIO;
      failed_ = true;
      return Fail(SaveStep::Write);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool AtomicFile::PutInPlace() {
  const int fd = static_cast<int>(file_);
  const int folder = static_cast<int>(folder_);
  if (rules_.keepExisting) {
    // Linked to the target's name, which fails (EEXIST) for a file made
    // there meanwhile, instead of renamed over it.
    const long linked = RunStep(SaveStep::Rename, [&](const StepFault&) {
      return unnamed_ ? LinkUnnamed(fd, folder, target_.c_str())
                      : linkat(folder, temporary_.c_str(), folder,
                               target_.c_str(), 0);
    });
    if (linked != 0) return Fail(SaveStep::Rename);
    if (!unnamed_) unlinkat(folder, temporary_.c_str(), 0);
    temporary_.clear();
    return true;
  }
  // The unnamed temporary's name beside the target: the first slot that is
  // free, or that holds an orphan, which is removed (io/save_orphans.h).
  for (int slot = 0, tries = 0; unnamed_ && temporary_.empty(); ++tries) {
    std::string name = TemporaryName(target_, TemporaryKind::Complete, slot);
    if (RunStep(SaveStep::Keep, [&](const StepFault&) {
          return LinkUnnamed(fd, folder, name.c_str());
        }) == 0)
      temporary_ = std::move(name);
    else if (errno != EEXIST || tries == kTemporaryAttempts)
      return Fail(SaveStep::Keep);
    else if (slot >= kTemporarySlots || !ClearSlot(folder, name.c_str()))
      ++slot;
  }
  if (RunStep(SaveStep::Rename, [&](const StepFault&) {
        return renameat(folder, temporary_.c_str(), folder, target_.c_str());
      }) != 0)
    return Fail(SaveStep::Rename);
  temporary_.clear();
  return true;
}

bool AtomicFile::Sync() {
  if (file_ == kNone || failed_) return false;
  if (synced_ || device_ || rules_.sync == SaveRules::Sync::ByCaller)
    return true;
  // An O_DSYNC temporary's writes were synced as they went: the step makes
  // no call of its own then.
  const bool each = rules_.sync == SaveRules::Sync::OnCommit;
  const int fd = static_cast<int>(file_);
  synced_ = RunStep(SaveStep::Sync, [&](const StepFault&) {
              return each ? fsync(fd) : 0;
            }) == 0;
  return synced_ || Fail(SaveStep::Sync);
}

bool AtomicFile::Commit() {
  if (file_ == kNone) return false;
  const int fd = static_cast<int>(file_);
  if (device_) {
    file_ = kNone;
    const bool closed = CloseStep(fd) || Fail(SaveStep::Close);
    Discard();
    return closed;
  }
  const bool ok = !failed_ && Sync();
  // The temporary stays open until it has replaced the target.
  if (!(ok && PutInPlace())) {
    Discard();
    return false;
  }
  const bool closed = CloseStep(fd) || Fail(SaveStep::Close);
  file_ = kNone;
  bool synced = true;
  if (owned_) {
    synced =
        SyncFolder(static_cast<int>(folder_)) || Fail(SaveStep::FolderSync);
    if (namedFromCreation_) RemoveOrphans(static_cast<int>(folder_), {target_});
  }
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
  owned_.reset();
  folder_ = kNone;
  failed_ = false;
  unnamed_ = false;
  device_ = false;
  synced_ = false;
}

}  // namespace swfgen
