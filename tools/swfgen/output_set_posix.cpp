// The output set on POSIX. A file's calls, and what each is for:
//   lstat, readlink    the target, through its links;
//   stat(folder)       the folder the file lies in;
//   access(W_OK)       only for an existing target: is it read-only;
//   openat(O_TMPFILE)  an unnamed temporary in the folder (else a named one,
//                      O_CREAT | O_EXCL), locked with flock until it is in
//                      place, so that no other writer takes it for an
//                      orphan;
//   fchmod, write      an existing target's mode, then the bytes;
//   fsync              the file (Durability::EachFile), or syncfs once for
//                      each file system of the set (OncePerSet);
//   linkat, renameat   the unnamed temporary given a name beside the target
//                      (from here to the rename a kill leaves that name,
//                      which a later save removes), then renamed over it;
//                      with -n linked to the target's name instead;
//   fsync(folder)      once a folder, the renames on the device;
//   getdents(folder)   once a folder, for orphans of its targets.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "io/save_orphans.h"
#include "output_set.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

// As the kernel resolves paths: a longer chain of links is an error.
constexpr int kMaxLinks = 40;
constexpr int kTemporaryAttempts = 100;

std::string Refusal(const std::string& path, const std::string& reason) {
  return "cannot write " + ShownPath(path) + ": " + ShownPath(reason);
}

// The system's words for errno, as the render tools give them: "no space
// left on device".
std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' &&
      (reason.size() < 2 || reason[1] < 'A' || reason[1] > 'Z'))
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

// The folder and the name of a path, as node's dirname and basename give
// them: trailing slashes dropped, "." for a bare name.
std::string DirName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

// An unnamed file can be given a name through its /proc/self/fd entry
// without privileges; without /proc the temporaries are named ones.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// What a file system or a kernel without O_TMPFILE answers.
bool RefusesUnnamed(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool IsReadOnly(const std::string& file, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & 0222) == 0;
  return ::access(file.c_str(), W_OK) != 0;
}

// The file at the end of path's links, and its lstat when something is
// there; or the refusal.
struct Followed {
  std::string file;
  std::optional<struct stat> info;
  std::optional<std::string> refusal;
};

Followed FollowLinks(const std::string& given) {
  std::string path = given;
  for (int links = 0;; ++links) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return {path, {}, {}};
      return {path, {}, Refusal(given, SystemReason(errno))};
    }
    if (!S_ISLNK(info.st_mode)) return {path, info, {}};
    if (links == kMaxLinks)
      return {path, {}, Refusal(given, "too many levels of symbolic links")};
    std::string next(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
    if (length < 0) return {path, {}, Refusal(given, SystemReason(errno))};
    next.resize(static_cast<size_t>(length));
    path = next.starts_with('/') ? next : DirName(path) + "/" + next;
  }
}

}  // namespace

struct OutputSet::Target {
  std::string path;  // as given, for messages
  OutputPolicy policy;
  bool standardOutput = false;
  std::optional<std::string> refusal;  // the check's, given on every use
  std::string folder;                  // of the file the links lead to
  std::string name;                    // its name in the folder
  std::optional<mode_t> mode;          // an existing file's
  int folderFd = -1;
  int fd = -1;            // the temporary, while written and not in place
  std::string temporary;  // a named temporary's name; empty when unnamed
  std::string data;       // for standard output
  bool written = false;

  void Drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlinkat(folderFd, temporary.c_str(), 0);
    temporary.clear();
    data.clear();
    written = false;
  }
};

namespace {

using Target = OutputSet::Target;

std::optional<std::string> CheckStandardOutput() {
  if (::isatty(STDOUT_FILENO))
    return "cannot write standard output: it is a terminal (redirect it to a "
           "file or a pipe)";
  return std::nullopt;
}

void CheckFile(Target& target) {
  const std::string& path = target.path;
  const OutputPolicy& policy = target.policy;
  Followed followed = FollowLinks(path);
  if (followed.refusal) {
    target.refusal = std::move(followed.refusal);
    return;
  }
  target.folder = DirName(followed.file);
  target.name = BaseName(followed.file);
  const std::string& folder = target.folder;
  struct stat folderInfo;
  if (::stat(folder.c_str(), &folderInfo) != 0) {
    const int error = errno;
    target.refusal = Refusal(
        path, error == ENOENT ? "the folder " + folder + " does not exist"
              : error == ENOTDIR
                  ? folder + " is not a folder"
                  : SystemReason(error) + " (the folder " + folder + ")");
    return;
  }
  const std::optional<struct stat>& info = followed.info;
  if (!S_ISDIR(folderInfo.st_mode))
    target.refusal = Refusal(path, folder + " is not a folder");
  else if (info && S_ISDIR(info->st_mode))
    target.refusal = Refusal(path, "it is a folder");
  else if (info && !S_ISREG(info->st_mode))
    target.refusal = Refusal(
        path, "it is not a regular file (-o - writes to standard output)");
  else if (info && policy.noClobber)
    target.refusal = Refusal(path, "it exists (-n/--no-clobber keeps it)");
  else if (info && !policy.force && IsReadOnly(followed.file, *info))
    target.refusal = Refusal(path, "it is read-only (--force replaces it)");
  if (info) target.mode = info->st_mode & 07777;
}

// The temporary of target, open and locked in its folder: unnamed where the
// file system allows, else named; false with errno set.
bool CreateTemporary(Target& target) {
  const mode_t mode = target.mode.value_or(0666);
  if (CanNameUnnamedFiles()) {
    target.fd =
        ::openat(target.folderFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    if (target.fd < 0 && !RefusesUnnamed(errno)) return false;
  }
  for (int attempt = 0; target.fd < 0 && attempt < kTemporaryAttempts;
       ++attempt) {
    std::string name = TemporaryName(target.name, TemporaryKind::Named);
    target.fd = ::openat(target.folderFd, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (target.fd >= 0) target.temporary = std::move(name);
    if (target.fd < 0 && errno != EEXIST) return false;
  }
  if (target.fd < 0) return false;
  // A file system without locks has no orphans removed either.
  ::flock(target.fd, LOCK_EX | LOCK_NB);
  // The open applied the umask; a replaced file's mode is kept whole.
  return !target.mode || ::fchmod(target.fd, *target.mode) == 0;
}

// The unnamed temporary of target linked to name in its folder.
bool LinkUnnamed(const Target& target, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(target.fd);
  return ::linkat(AT_FDCWD, self.c_str(), target.folderFd, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

// Puts target's temporary in place; false with errno set.
bool PutInPlace(Target& target, bool noClobber) {
  const int folder = target.folderFd;
  const char* name = target.name.c_str();
  if (target.temporary.empty()) {
    if (noClobber) return LinkUnnamed(target, target.name);
    for (int attempt = 0; target.temporary.empty(); ++attempt) {
      std::string temporary =
          TemporaryName(target.name, TemporaryKind::Complete);
      if (LinkUnnamed(target, temporary))
        target.temporary = std::move(temporary);
      else if (errno != EEXIST || attempt == kTemporaryAttempts)
        return false;
    }
  }
  if (noClobber) {
    if (::linkat(folder, target.temporary.c_str(), folder, name, 0) != 0)
      return false;
    ::unlinkat(folder, target.temporary.c_str(), 0);
  } else if (::renameat(folder, target.temporary.c_str(), folder, name) != 0) {
    return false;
  }
  target.temporary.clear();
  return true;
}

std::optional<std::string> ToStandardOutput(const Target& target) {
  if (WriteAll(STDOUT_FILENO, target.data)) return std::nullopt;
  return "cannot write standard output: " + SystemReason(errno);
}

// A folder synced, so that the renames in it survive a power loss; a file
// system that keeps no folder data of its own to sync says EINVAL.
std::optional<std::string> SyncFolder(int fd, const std::string& folder) {
  if (::fsync(fd) == 0 || errno == EINVAL) return std::nullopt;
  return "cannot sync the folder " + ShownPath(folder) + ": " +
         SystemReason(errno) + " (its new files are in place)";
}

}  // namespace

OutputSet::OutputSet(Durability durability) : durability_(durability) {}

OutputSet::~OutputSet() {
  Discard();
  for (const auto& [folder, fd] : folders_)
    if (fd >= 0) ::close(fd);
}

OutputSet::Target* OutputSet::Find(const std::string& path,
                                   const OutputPolicy& policy) {
  const std::lock_guard lock(lock_);
  auto found = targets_.find(path);
  if (found != targets_.end()) return found->second.get();
  auto target = std::make_unique<Target>();
  target->path = path;
  target->policy = policy;
  if (path == kStandardOutput) {
    target->standardOutput = true;
    target->refusal = CheckStandardOutput();
  } else {
    CheckFile(*target);
  }
  if (!target->refusal && !target->standardOutput) {
    // One descriptor a folder, shared by its targets.
    auto [folder, added] = folders_.try_emplace(target->folder, -1);
    if (added)
      folder->second =
          ::open(target->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    target->folderFd = folder->second;
    if (target->folderFd < 0)
      target->refusal = Refusal(
          path, SystemReason(errno) + " (the folder " + target->folder + ")");
  }
  return targets_.emplace(path, std::move(target)).first->second.get();
}

std::optional<std::string> OutputSet::Check(const std::string& path,
                                            const OutputPolicy& policy) {
  return Find(path, policy)->refusal;
}

std::optional<std::string> OutputSet::Write(const std::string& path,
                                            std::string_view bytes) {
  Target& target = *Find(path, {});
  if (target.refusal) return target.refusal;
  if (target.written) {
    target.Drop();
    const std::lock_guard lock(lock_);
    --pending_;
  }
  if (target.standardOutput) {
    target.data = bytes;
    target.written = true;
    return std::nullopt;
  }
  if (!CreateTemporary(target)) {
    const int error = errno;
    target.Drop();
    const bool refused = error == EACCES || error == EPERM || error == EROFS;
    return Refusal(path, refused ? SystemReason(error) + " (the folder " +
                                       target.folder + ")"
                                 : SystemReason(error));
  }
  if (!WriteAll(target.fd, bytes) ||
      (durability_ == Durability::EachFile && ::fsync(target.fd) != 0)) {
    const int error = errno;
    target.Drop();
    return Refusal(path, SystemReason(error));
  }
  target.written = true;
  const std::lock_guard lock(lock_);
  ++pending_;
  return std::nullopt;
}

std::optional<std::string> OutputSet::Commit() {
  std::vector<Target*> written;
  for (auto& [path, target] : targets_)
    if (target->written) written.push_back(target.get());
  if (durability_ == Durability::OncePerSet) {
    std::set<dev_t> synced;
    for (Target* target : written) {
      struct stat info;
      if (target->standardOutput || ::fstat(target->fd, &info) != 0 ||
          !synced.insert(info.st_dev).second)
        continue;
      if (::syncfs(target->fd) != 0) {
        const std::string failure = Refusal(target->path, SystemReason(errno));
        Discard();
        return failure;
      }
    }
  }
  // Folders by descriptor, each with the names put in place there.
  std::map<int, std::set<std::string, std::less<>>> folders;
  std::map<int, std::string> folderNames;
  for (Target* target : written) {
    std::optional<std::string> failure;
    if (target->standardOutput) {
      failure = ToStandardOutput(*target);
    } else if (!PutInPlace(*target, target->policy.noClobber)) {
      failure = Refusal(target->path,
                        errno == EEXIST ? "it exists (-n/--no-clobber keeps it)"
                                        : SystemReason(errno));
    } else {
      folders[target->folderFd].insert(target->name);
      folderNames[target->folderFd] = target->folder;
    }
    target->Drop();
    {
      const std::lock_guard lock(lock_);
      --pending_;
    }
    if (failure) {
      Discard();
      return failure;
    }
  }
  std::optional<std::string> failure;
  for (const auto& [fd, names] : folders) {
    if (!failure) failure = SyncFolder(fd, folderNames[fd]);
    RemoveOrphans(fd, names);
  }
  return failure;
}

void OutputSet::Discard() {
  const std::lock_guard lock(lock_);
  for (auto& [path, target] : targets_) target->Drop();
  pending_ = 0;
}

void OutputSet::Discard(const std::string& path) {
  const std::lock_guard lock(lock_);
  auto found = targets_.find(path);
  if (found == targets_.end() || !found->second->written) return;
  found->second->Drop();
  --pending_;
}

size_t OutputSet::Pending() {
  const std::lock_guard lock(lock_);
  return pending_;
}

}  // namespace swfgen::cli
