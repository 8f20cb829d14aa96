// AtomicFile on Windows: a temporary created with CREATE_NEW in the target's
// folder, FlushFileBuffers, then MoveFileExA over the target. Paths are in
// the ANSI code page (as the notes library returns them), where the second
// byte of a double-byte character may be a backslash.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "swf/file_output.h"

namespace swfgen {

namespace {

constexpr int kTemporaryAttempts = 100;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the folder part of path (up to and including its last
// separator, or a drive's colon); 0 when path is a bare name.
size_t FolderLength(const std::string& path) {
  size_t folder = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsDBCSLeadByte(byte) && i + 1 < path.size()) {
      ++i;  // a trail byte is never a separator
    } else if (IsSeparator(path[i]) || (i == 1 && path[i] == ':')) {
      folder = i + 1;
    }
  }
  return folder;
}

// An existing target that is a folder or read-only is refused, as opening
// it for writing would be.
bool TargetWritable(const std::string& target) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// Step 1: a new file of our own beside the target, never an existing one.
HANDLE CreateTemporary(const std::string& target, std::string& name) {
  const size_t folder = FolderLength(target);
  const std::string prefix =
      target.substr(0, folder) + "." + target.substr(folder) + "." +
      std::to_string(GetCurrentProcessId()) + ".";
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = prefix + std::to_string(GetTickCount() + ++counter);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

// The C stream over the handle; it owns the handle from then on, and its
// writes are checked WriteFile calls in the C runtime.
std::FILE* StreamOver(HANDLE file) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

// Step 3: every byte on the disk before the name changes.
bool FlushToDisk(std::FILE* stream) {
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return file != INVALID_HANDLE_VALUE && FlushFileBuffers(file) != 0;
}

// Step 5: the temporary takes the target's name in one step.
bool ReplaceTarget(const std::string& temporary, const std::string& target) {
  return MoveFileExA(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const char* targetPath) {
  Discard();
  if (targetPath == nullptr || *targetPath == '\0') return false;
  target_ = targetPath;
  if (!TargetWritable(target_)) return false;
  HANDLE file = CreateTemporary(target_, temporary_);
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = StreamOver(file);
  if (file_ == nullptr) {
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) return false;
  // Step 2 (the writes) happened through Stream(); what the C runtime still
  // buffers is written now.
  bool ok = std::fflush(file_) == 0;
  ok = FlushToDisk(file_) && ok;
  // Step 4: closing the stream closes the handle.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  ok = ok && ReplaceTarget(temporary_, target_);
  if (!ok) {
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    DeleteFileA(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace swfgen
