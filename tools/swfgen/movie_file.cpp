/*
 * Turns a path into the text handed to the module, and reads size, frame rate and frame count from
 * a movie's first bytes. A path that is not plain is made absolute and escaped byte by byte. The
 * header goes through one HeaderReader whose bit position moves only forward, so its fields must
 * be read in file order.
 */
#include "movie_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace swfgen::cli {
namespace {

// The slash passes so that folder separators survive; a colon does not, and becomes %3A.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '/';
}

// Reads the fields of the header, most significant bit first within bytes
// (the RECT) or little-endian bytes (the rest).
class HeaderReader {
 public:
  explicit HeaderReader(const std::vector<unsigned char>& bytes)
      : bytes_(bytes) {}

  bool Bits(unsigned count, uint32_t& value) {
    value = 0;
    for (unsigned i = 0; i < count; ++i, ++bit_) {
      if (bit_ / 8 >= bytes_.size()) return false;
      value = value << 1 | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    }
    return true;
  }
  bool SignedBits(unsigned count, int64_t& value) {
    uint32_t raw = 0;
    if (!Bits(count, raw)) return false;
    // Two's complement in count bits: with count 5, raw 31 has its top bit set and gives 31 - 32 =
    // -1. A count of 0 must not reach the shift by count - 1; it gives 0.
    value = count > 0 && (raw >> (count - 1))
                ? int64_t{raw} - (int64_t{1} << count)
                : raw;
    return true;
  }
  bool Bytes(unsigned count, uint32_t& value) {
    bit_ = (bit_ + 7) / 8 * 8;  // byte fields start on a byte
    value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (bit_ / 8 >= bytes_.size()) return false;
      value |= uint32_t{bytes_[bit_ / 8]} << (8 * i);
      bit_ += 8;
    }
    return true;
  }

 private:
  const std::vector<unsigned char>& bytes_;
  size_t bit_ = 8 * 8;  // after the signature, version and file length
};

}  // namespace

std::string ModuleFileArgument(const std::string& path) {
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != ':';
  });
  if (plain) return path;
  std::string url = "file://";
  // Unsigned, so that %02X prints two digits for bytes from 0x80 up: C3 A9 becomes %C3%A9.
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      url += escape;
    }
  }
  return url;
}

std::optional<MovieHeader> ReadMovieHeader(std::string_view movie) {
  // 64 bytes are enough: 8 fixed, at most 5 + 4 * 31 = 129 bits of RECT in 17 bytes, then 4.
  const std::vector<unsigned char> bytes(
      movie.begin(), movie.begin() + std::min<size_t>(movie.size(), 64));
  if (bytes.size() < 8 || bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != 'S')
    return std::nullopt;
  HeaderReader reader(bytes);
  uint32_t bits = 0, rate = 0, frames = 0;
  int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  if (!reader.Bits(5, bits) || !reader.SignedBits(bits, xMin) ||
      !reader.SignedBits(bits, xMax) || !reader.SignedBits(bits, yMin) ||
      !reader.SignedBits(bits, yMax) || !reader.Bytes(2, rate) ||
      !reader.Bytes(2, frames))
    return std::nullopt;
  MovieHeader header;
  // The RECT counts twentieths of a pixel: 0 to 11000 is 550 pixels.
  header.width = (xMax - xMin) / 20;
  header.height = (yMax - yMin) / 20;
  header.frameRate = rate / 256.0;  // 8.8 fixed point
  header.frames = static_cast<int>(frames);
  return header;
}

}  // namespace swfgen::cli
