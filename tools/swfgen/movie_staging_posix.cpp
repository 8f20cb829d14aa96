/*
 * Gives a run a folder of its own and clears away those of runs that died. Ownership is an flock
 * on the folder's descriptor, which the kernel drops when its process ends, so a lock that can be
 * had marks a folder as abandoned. Create sweeps the root first, then makes, locks and renames its
 * folder; the object holds the lock until its destructor has removed the folder. In between,
 * PathFor names the files, Take reads and removes them, and Place adds others.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "movie_staging.h"

namespace swfgen::cli {
namespace {

namespace fs = std::filesystem;

// A run's folder is one of these and mkdtemp's six characters, and only
// such a name is taken for one that a killed run left: a folder of the
// user's named swfgen-something stays.
constexpr std::string_view kPrefix = ".swfgen-movies-";
constexpr std::string_view kNewPrefix = ".swfgen-new-";
constexpr size_t kUniqueLength = 6;
// Far longer than a run takes from making its folder to locking it.
constexpr auto kNewFolderAge = std::chrono::minutes(1);

bool IsWritableFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// A memory file system first: the module syncs every movie it writes.
std::string StagingRoot() {
  if (IsWritableFolder("/dev/shm")) return "/dev/shm";
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && IsWritableFolder(tmpdir)) return tmpdir;
  return "/tmp";
}

bool OldEnough(const struct stat& info) {
  const auto changed = std::chrono::system_clock::from_time_t(info.st_ctime);
  // A folder last changed at 12:00:00 counts as old from 12:01:00 on.
  return changed + kNewFolderAge <= std::chrono::system_clock::now();
}

// The folders of root that killed runs left: ours, and held by no process.
void RemoveLeftFolders(const std::string& root) {
  DIR* entries = ::opendir(root.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    const bool locked = name.starts_with(kPrefix) &&
                        name.size() == kPrefix.size() + kUniqueLength;
    if (!locked && !(name.starts_with(kNewPrefix) &&
                     name.size() == kNewPrefix.size() + kUniqueLength))
      continue;
    const std::string path = root + "/" + std::string(name);
    // O_NOFOLLOW makes the open fail on a symbolic link, which is then skipped like an entry that
    // has vanished.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // The age is tested before the lock is tried, so that a young folder is not locked here while
    // its owner is between mkdtemp and flock. LOCK_NB passes over a running run's folder instead
    // of waiting for it.
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
        (locked || OldEnough(info)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code error;
      fs::remove_all(path, error);
    }
    ::close(fd);
  }
  ::closedir(entries);
}

}  // namespace

MovieStaging::MovieStaging(std::string folder, int lock)
    : folder_(std::move(folder)), lock_(lock) {}

MovieStaging::~MovieStaging() {
  std::error_code error;
  // Removed while the lock is still held, so that another run's sweep does not work on the same
  // folder.
  fs::remove_all(folder_, error);
  ::close(lock_);
}

std::unique_ptr<MovieStaging> MovieStaging::Create(std::string& error) {
  const std::string root = StagingRoot();
  RemoveLeftFolders(root);
  std::string made = root + "/" + std::string(kNewPrefix) + "XXXXXX";
  // mkdtemp writes the six characters over the X's in made itself.
  if (::mkdtemp(made.data()) == nullptr) {
    error = "cannot make a folder for the movies in " + root + ": " +
            std::strerror(errno);
    return nullptr;
  }
  // The lock belongs to this open descriptor and not to the name, so it holds through the rename
  // below.
  const int lock = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The unique part is kept: .swfgen-new-a1B2c3 becomes .swfgen-movies-a1B2c3.
  std::string folder = root + "/" + std::string(kPrefix) +
                       made.substr(made.size() - kUniqueLength);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0 ||
      ::rename(made.c_str(), folder.c_str()) != 0) {
    // The message is built before close and rmdir, which may change errno.
    error = "cannot make a folder for the movies in " + root + ": " +
            std::strerror(errno);
    if (lock >= 0) ::close(lock);
    ::rmdir(made.c_str());
    return nullptr;
  }
  // The constructor is private, out of reach of make_unique.
  return std::unique_ptr<MovieStaging>(
      new MovieStaging(std::move(folder), lock));
}

std::string MovieStaging::PathFor(size_t n) const {
  return folder_ + "/movie-" + std::to_string(n) + ".swf";
}

std::optional<std::string> MovieStaging::Take(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::string bytes;
  if (::fstat(fd, &info) == 0) bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave. If 60 of 100 bytes came, done stays 60
    // and the result is nothing, though the file is removed all the same.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  ::unlink(path.c_str());
  if (done < bytes.size()) return std::nullopt;
  return bytes;
}

std::optional<std::string> MovieStaging::Place(const std::string& name,
                                               std::string_view bytes) const {
  const std::string path = folder_ + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full device shows in the stream's state before the test
  // below.
  out.close();
  if (!out) return std::nullopt;
  return path;
}

}  // namespace swfgen::cli
