/*
 * Writes one file through a temporary beside it, or passes the bytes to standard output. The order
 * is what protects the target: mode, bytes, fsync and close must all succeed before the rename,
 * and a failure at any of them removes the temporary instead.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "output_file.h"
#include "platform.h"

namespace swfgen::cli {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a.svg" the part before the slash would be empty, so the root is named outright.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     std::string& error) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) error = "cannot write to standard output";
    return static_cast<bool>(std::cout);
  }
  struct stat target {};
  std::string temporary = FolderOf(path) + "/.swfgen-XXXXXX";
  const bool folderTarget =
      ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  const int fd = folderTarget ? -1 : ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + WriteProblem(path);
    return false;
  }
  // mkstemp makes the file private; a new file gets the usual mode, an
  // existing one keeps its own.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 a new file gets 0644.
  const mode_t mode = ::stat(path.c_str(), &target) == 0
                          ? target.st_mode & 07777
                          : 0666 & ~mask;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int saved = errno;
  // close comes first in the expression so that it runs even when ok is already false.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int reason = errno ? errno : saved;
    ::unlink(temporary.c_str());
    error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

}  // namespace swfgen::cli
