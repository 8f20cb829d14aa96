/*
 * Moves one cursor, a byte position plus a count of bits used in that byte, through a bounded
 * window of the movie. Byte reads go through Need, which aligns and checks the bounds before data_
 * is touched; Bits checks for itself and may stop inside a byte. Reads that build a string or
 * vector charge the budget between that check and the copy.
 */
#include "swf/reader.h"

namespace swfgen {

SWFReadError::SWFReadError(Kind kind, uint64_t offset, const std::string& what)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + what),
      kind_(kind),
      offset_(offset),
      problem_(what) {}

void ThrowReadError(uint64_t offset, const std::string& what) {
  throw SWFReadError(SWFReadError::Kind::Malformed, offset, what);
}

void ReadBudget::Charge(uint64_t bytes, uint64_t offset) {
  // Comparing before subtracting keeps left_ from wrapping below zero.
  if (bytes > left_)
    throw SWFReadError(SWFReadError::Kind::TooLarge, offset,
                       "the movie's records take more than the " +
                           std::to_string(total_ >> 20) +
                           " MiB kept in memory for a movie of its size");
  left_ -= bytes;
}

SWFReader::SWFReader(std::span<const uint8_t> data, size_t begin, size_t end,
                     ReadBudget* budget)
    : data_(data),
      pos_(begin),
      end_(end < data.size() ? end : data.size()),
      budget_(budget) {
  // A begin past the end gives an empty reader, and pos_ <= end_ holds from here on, so end_ -
  // pos_ cannot wrap.
  if (pos_ > end_) pos_ = end_;
}

void SWFReader::Short() const { ThrowReadError(pos_, "the data ends early"); }

void SWFReader::Fail(const std::string& what) const {
  ThrowReadError(pos_, what);
}

void SWFReader::Need(size_t bytes) {
  Align();
  // Compared with what remains, not as pos_ + bytes > end_, which a huge count could overflow.
  if (bytes > end_ - pos_) Short();
}

uint8_t SWFReader::U8() {
  Need(1);
  return data_[pos_++];
}

uint16_t SWFReader::U16() {
  Need(2);
  const auto value = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return value;
}

uint32_t SWFReader::U32() {
  Need(4);
  const uint32_t value =
      uint32_t{data_[pos_]} | uint32_t{data_[pos_ + 1]} << 8 |
      uint32_t{data_[pos_ + 2]} << 16 | uint32_t{data_[pos_ + 3]} << 24;
  pos_ += 4;
  return value;
}

// Up to 32 bits after up to 7 read ones span at most 5 bytes: they are
// gathered into one window and cut out of it.
uint32_t SWFReader::Bits(unsigned n) {
  if (n == 0) return 0;
  if (n > 32) n = 32;
  const uint64_t available = uint64_t{end_ - pos_} * 8 - bit_;
  if (pos_ >= end_ || n > available) Short();
  // With bit_ 3 and n 7, 2 bytes are gathered and 6 low bits are unused: the shift drops those,
  // the mask drops the 3 bits read before, and the cursor ends 1 byte and 2 bits on.
  const unsigned bytes = (bit_ + n + 7) / 8;
  uint64_t window = 0;
  for (unsigned i = 0; i < bytes; ++i) window = window << 8 | data_[pos_ + i];
  const unsigned unused = bytes * 8 - bit_ - n;
  const uint64_t value = (window >> unused) & ((uint64_t{1} << n) - 1);
  const unsigned consumed = bit_ + n;
  pos_ += consumed / 8;
  bit_ = consumed % 8;
  return static_cast<uint32_t>(value);
}

int32_t SWFReader::SignedBits(unsigned n) {
  if (n == 0) return 0;
  if (n > 32) n = 32;
  const uint32_t raw = Bits(n);
  // A set top bit means a negative value: 5 bits 11101 are 29, and 29 - 32 is -3. At n 32 the cast
  // alone does this.
  if (n < 32 && (raw >> (n - 1)) & 1)
    return static_cast<int32_t>(int64_t{raw} - (int64_t{1} << n));
  return static_cast<int32_t>(raw);
}

std::string SWFReader::String() {
  Align();
  size_t end = pos_;
  while (end < end_ && data_[end] != 0) ++end;
  if (end >= end_) {
    // The error then names the end of the record, where the NUL was missed, not the start of the
    // string.
    pos_ = end_;
    Short();
  }
  Charge(end - pos_);
  std::string text(reinterpret_cast<const char*>(data_.data() + pos_),
                   end - pos_);
  pos_ = end + 1;
  return text;
}

std::string SWFReader::Text(size_t count) {
  Need(count);
  Charge(count);
  std::string text(reinterpret_cast<const char*>(data_.data() + pos_), count);
  pos_ += count;
  return text;
}

std::vector<uint8_t> SWFReader::Bytes(size_t count) {
  Need(count);
  Charge(count);
  std::vector<uint8_t> bytes(
      data_.begin() + static_cast<ptrdiff_t>(pos_),
      data_.begin() + static_cast<ptrdiff_t>(pos_ + count));
  pos_ += count;
  return bytes;
}

void SWFReader::Skip(size_t count) {
  Need(count);
  pos_ += count;
}

SWFReader SWFReader::Sub(size_t count) {
  Need(count);
  // The sub-reader keeps the whole data_ and absolute positions, so its errors still count in the
  // movie, and it draws on the same budget.
  SWFReader sub(data_, pos_, pos_ + count, budget_);
  pos_ += count;
  return sub;
}

}  // namespace swfgen
