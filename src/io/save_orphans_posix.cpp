#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "io/save_orphans.h"

namespace swfgen {
namespace {

constexpr size_t kRandomLetters = 6;  // after ".target." or ".target~"
// Longer than a save takes from creating a named temporary to locking it.
constexpr auto kNamedOrphanAge = std::chrono::seconds(2);
// Far longer than a save takes from naming a complete temporary to
// renaming it, and how often a slot is looked at meanwhile.
constexpr auto kCompleteOrphanAge = std::chrono::milliseconds(250);
constexpr auto kSlotLook = std::chrono::milliseconds(2);
// The longest name the usual file systems take, and how much of a target's
// name a temporary keeps when the whole would not fit beside the hash.
constexpr size_t kNameMax = 255;
constexpr size_t kKeptPrefix = 200;

constexpr char kNamedMark = '.';
constexpr char kCompleteMark = '~';

constexpr char kLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// What a temporary's name starts with, before its mark: "." and the
// target's name, or for a name too long for that its first bytes and a
// hash of the whole.
std::string Stem(std::string_view target) {
  std::string stem = ".";
  if (1 + target.size() + 1 + kRandomLetters <= kNameMax) {
    stem += target;
    return stem;
  }
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : target) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  stem += target.substr(0, kKeptPrefix);
  stem += '#';
  for (int shift = 28; shift >= 0; shift -= 4) stem += kHex[hash >> shift & 15];
  return stem;
}

// The stem a name is a temporary of, and how old the temporary must be
// before it may be taken for an orphan; nothing for any other name.
struct Parsed {
  std::string_view stem;
  std::chrono::seconds age;
};

std::optional<Parsed> ParseTemporary(std::string_view name) {
  if (name.size() < 2 + 1 + kRandomLetters || name[0] != '.') return {};
  const size_t mark = name.size() - 1 - kRandomLetters;
  const std::string_view stem = name.substr(0, mark);
  if (name[mark] == kCompleteMark) return Parsed{stem, std::chrono::seconds(1)};
  if (name[mark] == kNamedMark) return Parsed{stem, kNamedOrphanAge};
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
// True when the name is free afterwards.
bool RemoveIfOrphaned(int folder, const char* name, std::chrono::seconds age,
                      std::chrono::system_clock::time_point now) {
  const int fd =
      openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat opened, named;
  bool removed = false;
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
      ChangeTime(opened) + age <= now && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    removed = unlinkat(folder, name, 0) == 0 || errno == ENOENT;
  close(fd);
  return removed;
}

}  // namespace

std::string TemporaryName(std::string_view target, TemporaryKind kind,
                          int slot) {
  std::string temporary = Stem(target);
  const bool complete = kind == TemporaryKind::Complete;
  temporary += complete ? kCompleteMark : kNamedMark;
  if (complete && slot >= 0 && slot < kTemporarySlots) {
    temporary += "slot0";
    temporary += static_cast<char>('0' + slot);
    return temporary;
  }
  static std::atomic<uint64_t> serial{0};
  const auto now = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t bits = (serial.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^ now ^
                  reinterpret_cast<uintptr_t>(&target);
  for (size_t i = 0; i < kRandomLetters; ++i) {
    temporary += kLetters[bits % 62];
    bits /= 62;
  }
  return temporary;
}

bool ClearSlot(int folder, const char* name) {
  const int fd =
      openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat opened, named;
  bool free = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
              flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Unlocked: a save about to rename it, or an orphan, which stays put.
  const auto until = std::chrono::steady_clock::now() + kCompleteOrphanAge;
  while (free) {
    if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
      free = errno == ENOENT;  // renamed away
      break;
    }
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
      free = false;  // another save's by now
      break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      free = unlinkat(folder, name, 0) == 0 || errno == ENOENT;
      break;
    }
    std::this_thread::sleep_for(kSlotLook);
  }
  close(fd);
  return free;
}

void RemoveOrphans(int folder,
                   const std::set<std::string, std::less<>>& targets) {
  std::set<std::string, std::less<>> stems;
  for (const std::string& target : targets) stems.insert(Stem(target));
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
    if (parsed && stems.contains(parsed->stem))
      RemoveIfOrphaned(folder, entry->d_name, parsed->age, now);
  }
  closedir(entries);
}

}  // namespace swfgen
