/*
 * Computes a job's stamp, stores it on output files and later checks it. JobStamp hashes the words
 * and then the inputs' paths; the inputs' contents are not hashed, so UpToDate compares
 * modification times as well.
 */
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "job_stamp.h"

namespace swfgen::cli {
namespace {

constexpr const char* kAttribute = "user.swfgen.job";

// FNV-1a, 64 bits: a stamp tells jobs apart, it guards against no one.
uint64_t Step(uint64_t hash, unsigned char c) {
  return (hash ^ c) * 0x100000001B3u;
}

// The text and a NUL, so that ["ab", "c"] and ["a", "bc"] differ.
uint64_t Hash(uint64_t hash, const std::string& text) {
  for (const unsigned char c : text) hash = Step(hash, c);
  return Step(hash, 0);
}

bool Older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

// The version is part of the text, so another version's stamps do not match. Paths are made
// absolute and normalized: "a/../b" and "b" hash alike, while the same relative name in another
// folder differs.
std::string JobStamp(const std::vector<std::string>& words,
                     const std::vector<std::string>& inputs) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const std::string& word : words) hash = Hash(hash, word);
  for (const std::string& input : inputs) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(input, error);
    hash = Hash(hash, error ? input : absolute.lexically_normal().string());
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "swfgen %s %016llx", SWFGEN_VERSION,
                static_cast<unsigned long long>(hash));
  return stamp;
}

bool UpToDate(const std::vector<std::string>& targets,
              const std::vector<std::string>& inputs,
              const std::string& stamp) {
  // Starts at the epoch, so without inputs the stamp decides for ordinary file times. Equal times
  // count as up to date.
  timespec newest{};
  for (const std::string& input : inputs) {
    struct stat info;
    if (::stat(input.c_str(), &info) != 0) return false;
    if (Older(newest, info.st_mtim)) newest = info.st_mtim;
  }
  for (const std::string& target : targets) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        Older(info.st_mtim, newest))
      return false;
    char value[128];
    // The value has no closing NUL, hence the explicit size. One longer than the buffer fails with
    // ERANGE and counts as no match.
    const ssize_t size =
        ::getxattr(target.c_str(), kAttribute, value, sizeof value);
    if (size < 0 || std::string_view(value, static_cast<size_t>(size)) != stamp)
      return false;
  }
  return !targets.empty();
}

// Flags of 0 create the attribute or replace an old one; the file's modification time does not
// change.
int StampFile(const std::string& target, const std::string& stamp) {
  if (::setxattr(target.c_str(), kAttribute, stamp.data(), stamp.size(), 0) ==
      0)
    return 0;
  return errno;
}

}  // namespace swfgen::cli
