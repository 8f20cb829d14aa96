/*
 * Decodes little-endian integers, zero-terminated strings and bit fields, highest bit first, from
 * a range of bytes, advancing a byte position and a bit offset within it. Whole-byte reads align
 * first, so they can follow bit fields. A read past the end throws MovieError with the byte
 * position reached.
 */
#include "playback/bit_reader.h"

#include "playback/movie_error.h"

namespace swfgen::playback {

void ThrowMalformed(uint64_t offset, const std::string& what) {
  throw MovieError(MovieError::Kind::Malformed,
                   "byte " + std::to_string(offset) + ": " + what);
}

void ThrowRefused(const std::string& where, const std::string& what) {
  throw MovieError(MovieError::Kind::Refused, where + ": " + what);
}

BitReader::BitReader(std::span<const uint8_t> data, size_t begin, size_t end)
    : data_(data), pos_(begin), end_(end < data.size() ? end : data.size()) {}

void BitReader::Short() { ThrowMalformed(pos_, "the data ends early"); }

void BitReader::Need(size_t bytes) {
  Align();
  // With pos_ past end_ the subtraction wraps to a huge count, which the second test catches;
  // comparing pos_ + bytes instead could overflow.
  if (end_ - pos_ < bytes || pos_ > end_) Short();
}

uint8_t BitReader::U8() {
  Need(1);
  return data_[pos_++];
}

uint16_t BitReader::U16() {
  Need(2);
  const uint16_t value = data_[pos_] | data_[pos_ + 1] << 8;
  pos_ += 2;
  return value;
}

int16_t BitReader::S16() { return static_cast<int16_t>(U16()); }

uint32_t BitReader::U32() {
  Need(4);
  const uint32_t value =
      uint32_t{data_[pos_]} | uint32_t{data_[pos_ + 1]} << 8 |
      uint32_t{data_[pos_ + 2]} << 16 | uint32_t{data_[pos_ + 3]} << 24;
  pos_ += 4;
  return value;
}

uint32_t BitReader::Bits(unsigned n) {
  uint64_t value = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (pos_ >= end_) Short();
    value = value << 1 | ((data_[pos_] >> (7 - bit_)) & 1);
    if (++bit_ == 8) {
      bit_ = 0;
      ++pos_;
    }
  }
  return static_cast<uint32_t>(value);
}

int32_t BitReader::SignedBits(unsigned n) {
  if (n == 0) return 0;
  const uint32_t raw = Bits(n);
  // With n = 5, raw 29 has its top bit set and gives 29 - 32 = -3; at n = 32 the cast below does
  // this alone.
  if (n < 32 && (raw >> (n - 1)) & 1)
    return static_cast<int32_t>(int64_t{raw} - (int64_t{1} << n));
  return static_cast<int32_t>(raw);
}

std::string BitReader::String() {
  Align();
  std::string text;
  for (;;) {
    if (pos_ >= end_) Short();
    const char c = static_cast<char>(data_[pos_++]);
    if (c == '\0') return text;
    text += c;
  }
}

std::string BitReader::Bytes(size_t count) {
  Need(count);
  std::string bytes(reinterpret_cast<const char*>(data_.data() + pos_), count);
  pos_ += count;
  return bytes;
}

void BitReader::Skip(size_t count) {
  Need(count);
  pos_ += count;
}

// The part keeps positions in the whole data, so its errors name absolute offsets; this reader
// moves past it at once.
BitReader BitReader::Sub(size_t count) {
  Need(count);
  BitReader sub(data_, pos_, pos_ + count);
  pos_ += count;
  return sub;
}

}  // namespace swfgen::playback
