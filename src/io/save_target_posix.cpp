// ResolveTarget and CheckTarget. A target whose last part is no link costs
// two calls: open(folder) and fstatat(name). A link costs an openat2 of the
// whole path and its fstat, and a readlinkat, an openat of the next folder
// and an fstatat for each link of the chain.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <cstring>

#include "io/process_ids.h"
#include "io/save_target.h"

namespace swfgen {
namespace {

// As the kernel follows links: a longer chain is an error (ELOOP).
constexpr int kMaxLinks = 40;

// The folder and the name of a path as node's dirname and basename give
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

int OpenFolder(int base, const std::string& folder) {
  for (;;) {
    const int fd =
        openat(base, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// The file path names, as the kernel follows its links, opened O_PATH;
// links through /proc's magic entries refused (ELOOP) where openat2 can.
int OpenThroughLinks(const std::string& path, bool magicLinks) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_MAGICLINKS)
  if (!magicLinks) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const long fd =
        syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  }
#else
  (void)magicLinks;
#endif
  return open(path.c_str(), O_PATH | O_CLOEXEC);
}

// The text of the link name in folder.
std::optional<std::string> ReadLink(int folder, const std::string& name) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length =
        readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length <= 0) return std::nullopt;
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TargetCheck Problem(TargetProblem problem, int error = 0,
                    std::string folder = {}) {
  return TargetCheck{problem, error, std::move(folder), 0};
}

// A folder that cannot be opened, in the words of what it is.
TargetCheck FolderProblem(int error, const std::string& folder) {
  if (error == ENOENT) return Problem(TargetProblem::FolderMissing, 0, folder);
  if (error == ENOTDIR) return Problem(TargetProblem::NotAFolder, 0, folder);
  return Problem(TargetProblem::FolderRefuses, error, folder);
}

// A path ending in a slash names a folder, never a file.
std::optional<SaveTarget> ResolveFolderPath(const std::string& path,
                                            TargetCheck& check) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const int fd = OpenFolder(AT_FDCWD, path);
  check =
      fd >= 0 ? Problem(TargetProblem::IsFolder) : FolderProblem(errno, folder);
  if (fd >= 0) close(fd);
  return std::nullopt;
}

// What the kernel finds at path, when its last part was a link: the file
// the walk found must be that one. A file reached through /proc's magic
// links has no folder of its own to be replaced in, so only a device (as
// /dev/stdout may be) is taken from there.
void ConfirmThroughKernel(std::optional<SaveTarget>& target,
                          TargetCheck& check) {
  int fd = OpenThroughLinks(target->path, false);
  bool magic = false;
  if (fd < 0 && errno == ELOOP) {
    fd = OpenThroughLinks(target->path, true);
    magic = fd >= 0;
  }
  if (fd < 0) {
    if (errno == ENOENT && !target->existing) return;
    check = errno == ENOENT ? Problem(TargetProblem::Changed)
                            : Problem(TargetProblem::System, errno);
    target.reset();
    return;
  }
  struct stat found;
  const bool looked = fstat(fd, &found) == 0;
  const int error = errno;
  close(fd);
  if (!looked) {
    check = Problem(TargetProblem::System, error);
  } else if (magic && S_ISCHR(found.st_mode)) {
    target->existing = found;
    return;
  } else if (magic) {
    check = Problem(TargetProblem::NotRegular);
  } else if (target->existing && SameFile(found, *target->existing)) {
    return;
  } else {
    check = Problem(TargetProblem::Changed);
  }
  target.reset();
}

}  // namespace

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

std::optional<SaveTarget> ResolveTarget(const std::string& path,
                                        TargetCheck& check) {
  check = {};
  if (path.empty()) {
    check = Problem(TargetProblem::System, ENOENT);
    return std::nullopt;
  }
  if (path.back() == '/') return ResolveFolderPath(path, check);
  std::optional<SaveTarget> target(std::in_place);
  target->path = path;
  // The path as its links spell it, for the folder's name in messages.
  std::string spelt = path;
  int base = AT_FDCWD;
  std::string folderPart = DirName(path);
  std::string name = BaseName(path);
  UniqueFd folderFd;
  bool followed = false;
  for (int links = 0;; ++links) {
    const int folder = OpenFolder(base, folderPart);
    const int error = errno;
    folderFd.Reset(folder);  // the previous folder, base, goes
    target->folderPath = DirName(spelt);
    if (folder < 0) {
      check = FolderProblem(error, target->folderPath);
      return std::nullopt;
    }
    target->name = name;
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        check = Problem(TargetProblem::System, errno);
        return std::nullopt;
      }
      target->existing.reset();
      break;
    }
    target->existing = info;
    if (!S_ISLNK(info.st_mode)) break;
    std::optional<std::string> text = ReadLink(folder, name);
    if (!text || links == kMaxLinks) {
      check = Problem(TargetProblem::System, text ? ELOOP : errno);
      return std::nullopt;
    }
    const bool absolute = text->front() == '/';
    spelt = absolute ? *text : DirName(spelt) + "/" + *text;
    base = absolute ? AT_FDCWD : folder;
    folderPart = DirName(*text);
    name = BaseName(*text);
    followed = true;
  }
  target->folder = std::make_shared<const UniqueFd>(std::move(folderFd));
  if (followed) ConfirmThroughKernel(target, check);
  return target;
}

TargetCheck CheckTarget(const SaveTarget& target, const SaveRules& rules) {
  if (target.existing) {
    const struct stat& info = *target.existing;
    if (S_ISDIR(info.st_mode)) return Problem(TargetProblem::IsFolder);
    if (S_ISCHR(info.st_mode)) {
      if (rules.refuseTerminals) {
        const int fd = open(target.path.c_str(),
                            O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool terminal = fd >= 0 && isatty(fd);
        if (fd >= 0) close(fd);
        if (terminal) return Problem(TargetProblem::Terminal);
      }
      return {};
    }
    if (!S_ISREG(info.st_mode)) return Problem(TargetProblem::NotRegular);
    if (rules.keepExisting) return Problem(TargetProblem::Exists);
  }
  if (rules.checkFolder &&
      faccessat(target.folder->get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
    return Problem(TargetProblem::FolderRefuses, errno, target.folderPath);
  if (!target.existing) return {};
  const struct stat& info = *target.existing;
  const ProcessIds ids = CurrentProcessIds();
  bool readOnly = false;
  if (ids.euid == 0)
    readOnly = rules.rootKeepsReadOnly && (info.st_mode & 0222) == 0;
  else if (info.st_uid == ids.euid)
    readOnly = (info.st_mode & S_IWUSR) == 0;
  else
    readOnly = faccessat(target.folder->get(), target.name.c_str(), W_OK,
                         AT_EACCESS) != 0;
  if (readOnly && !rules.replaceReadOnly)
    return Problem(TargetProblem::ReadOnly);
  if (info.st_nlink > 1 && !rules.splitLinks)
    return TargetCheck{TargetProblem::HardLinked, 0, {}, info.st_nlink};
  return {};
}

std::optional<FileIdentity> IdentityOf(const SaveTarget& target) {
  if (target.existing)
    return FileIdentity{target.existing->st_dev, target.existing->st_ino, {}};
  struct stat folder;
  if (fstat(target.folder->get(), &folder) != 0) return std::nullopt;
  return FileIdentity{folder.st_dev, folder.st_ino, target.name};
}

}  // namespace swfgen
