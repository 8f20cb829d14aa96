// Bounds-checked reads of SWF fields: little-endian integers on byte
// boundaries and bit fields most significant bit first. Every read that
// would pass the end of the current tag throws, naming the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace swfgen::playback {

class BitReader {
 public:
  // data: the whole uncompressed movie; reads run from begin to end.
  BitReader(std::span<const uint8_t> data, size_t begin, size_t end);

  uint8_t U8();
  uint16_t U16();
  int16_t S16();
  uint32_t U32();
  // UB[n] and SB[n], n up to 32.
  uint32_t Bits(unsigned n);
  int32_t SignedBits(unsigned n);
  // FB[n]: 16.16 fixed point.
  double FixedBits(unsigned n) { return SignedBits(n) / 65536.0; }
  // Skips to the next byte boundary (byte fields start there).
  void Align() {
    if (bit_) {
      bit_ = 0;
      ++pos_;
    }
  }
  // A NUL-terminated string without its NUL.
  std::string String();
  // count bytes as they stand.
  std::string Bytes(size_t count);
  void Skip(size_t count);

  // A reader over the next count bytes, which this one skips.
  BitReader Sub(size_t count);

  size_t Offset() const { return pos_; }  // of the next byte read
  size_t Remaining() const { return end_ - pos_; }
  bool AtEnd() const { return pos_ >= end_; }

 private:
  void Need(size_t bytes);
  [[noreturn]] void Short();

  std::span<const uint8_t> data_;
  size_t pos_;
  size_t end_;
  unsigned bit_ = 0;  // bits of data_[pos_] already read; 0 when aligned
};

}  // namespace swfgen::playback
