// AtomicFile on POSIX: mkstemp in the target's folder, fsync, rename.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "swf/file_output.h"

namespace swfgen {

namespace {

// A symbolic link is written through, as opening it for writing would do,
// rather than replaced by a regular file.
std::string ResolveTarget(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) return path;
  return resolved;
}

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

// An existing file keeps its mode; a new one gets what creating it would
// give (0666 less the umask), not mkstemp's 0600.
mode_t FinalMode(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// An existing target that we may not write is refused, as opening it
// for writing would be.
bool TargetWritable(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return true;
  return S_ISREG(info.st_mode) && access(target.c_str(), W_OK) == 0;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);  // best effort: the rename itself has already succeeded
  close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const char* targetPath) {
  Discard();
  if (targetPath == nullptr || *targetPath == '\0') return false;
  target_ = ResolveTarget(targetPath);
  if (!TargetWritable(target_)) return false;
  std::string name = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  temporary_ = name;
  if (fchmod(fd, FinalMode(target_)) != 0 ||
      (file_ = fdopen(fd, "wb")) == nullptr) {
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) return false;
  bool ok = std::fflush(file_) == 0;
  ok = fsync(fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  SyncFolder(FolderOf(target_));
  return true;
}

void AtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace swfgen
