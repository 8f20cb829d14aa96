#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "io/save_orphans.h"

namespace swfgen {
namespace {

constexpr size_t kRandomLetters = 6;  // after ".target." or ".target~"
// Longer than a save takes from creating a named temporary to locking it.
constexpr auto kNamedOrphanAge = std::chrono::seconds(2);

constexpr char kNamedMark = '.';
constexpr char kCompleteMark = '~';

// The target a name is a temporary of, and how old the temporary must be
// before it may be taken for an orphan; nothing for any other name.
struct Parsed {
  std::string_view target;
  std::chrono::seconds age;
};

std::optional<Parsed> ParseTemporary(std::string_view name) {
  if (name.size() < 2 + 1 + kRandomLetters || name[0] != '.') return {};
  const size_t mark = name.size() - 1 - kRandomLetters;
  const std::string_view target = name.substr(1, mark - 1);
  if (name[mark] == kCompleteMark)
    return Parsed{target, std::chrono::seconds(0)};
  if (name[mark] == kNamedMark) return Parsed{target, kNamedOrphanAge};
  return {};
}

// When the file was made, or last linked or renamed.
std::chrono::system_clock::time_point ChangeTime(const struct stat& info) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_ctim.tv_sec) +
          std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

// Removes the temporary name in folder when it is a regular file that no
// process holds and old enough, and still the file that was looked at.
void RemoveIfOrphaned(int folder, const char* name, std::chrono::seconds age,
                      std::chrono::system_clock::time_point now) {
  const int fd =
      openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened, named;
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
      ChangeTime(opened) + age <= now && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    unlinkat(folder, name, 0);
  close(fd);
}

}  // namespace

std::string TemporaryName(std::string_view target, TemporaryKind kind) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> serial{0};
  const auto now = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t bits = (serial.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ now ^
                  reinterpret_cast<uintptr_t>(&target);
  std::string temporary = ".";
  temporary += target;
  temporary += kind == TemporaryKind::Complete ? kCompleteMark : kNamedMark;
  for (size_t i = 0; i < kRandomLetters; ++i) {
    temporary += kLetters[bits % 62];
    bits /= 62;
  }
  return temporary;
}

void RemoveOrphans(int folder,
                   const std::set<std::string, std::less<>>& targets) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = readdir(entries)) {
    const std::optional<Parsed> parsed = ParseTemporary(entry->d_name);
    if (parsed && targets.contains(parsed->target))
      RemoveIfOrphaned(folder, entry->d_name, parsed->age, now);
  }
  closedir(entries);
}

}  // namespace swfgen
