// SWFReader: the one reader of SWF fields, the writer's counterpart. Bit
// fields are read most significant bit first, multi-byte integers
// little-endian; every read checks that its bytes lie inside the record it
// reads (a tag body, a glyph), and a read that would pass that end throws
// an SWFReadError naming the byte. Offsets count in the whole uncompressed
// movie, so that an error points at the byte a hex dump shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace swfgen {

// Why a movie could not be read: its bytes are not a sound movie
// (Malformed), or reading it would take more memory than the reader may
// (TooLarge).
class SWFReadError : public std::runtime_error {
 public:
  enum class Kind { Malformed, TooLarge };
  SWFReadError(Kind kind, uint64_t offset, const std::string& what);
  Kind kind() const { return kind_; }
  uint64_t offset() const { return offset_; }
  // The problem without the byte: "fill style type 7".
  const std::string& problem() const { return problem_; }

 private:
  Kind kind_;
  uint64_t offset_;
  std::string problem_;
};

// "byte N: what": a malformed movie.
[[noreturn]] void ThrowReadError(uint64_t offset, const std::string& what);

// The memory a reading may take for what it holds: every record read is
// charged before it is kept, so that a small file that claims many records
// is refused before they are allocated, not after.
class ReadBudget {
 public:
  explicit ReadBudget(uint64_t bytes) : total_(bytes), left_(bytes) {}
  // Takes bytes from the budget; a TooLarge SWFReadError at offset when
  // there are not that many left.
  void Charge(uint64_t bytes, uint64_t offset);
  // Gives back what was charged for what is not kept after all.
  void Refund(uint64_t bytes) { left_ += bytes; }
  uint64_t Left() const { return left_; }

 private:
  uint64_t total_;
  uint64_t left_;
};

class SWFReader {
 public:
  // Reads data from begin to end (offsets into data, the whole movie).
  SWFReader(std::span<const uint8_t> data, size_t begin, size_t end,
            ReadBudget* budget = nullptr);

  uint8_t U8();
  uint16_t U16();
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  // UB[n] and SB[n], n up to 32; FB[n] is SB[n] in 16.16 fixed point.
  uint32_t Bits(unsigned n);
  int32_t SignedBits(unsigned n);
  bool Flag() { return Bits(1) != 0; }
  // Skips to the next byte boundary. Byte fields start there: U8, U16,
  // U32, String and Bytes align first.
  void Align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }
  // A NUL-terminated string, without its NUL.
  std::string String();
  // count bytes as they stand, as text or as bytes.
  std::string Text(size_t count);
  std::vector<uint8_t> Bytes(size_t count);
  void Skip(size_t count);
  // A reader over the next count bytes, which this one passes over.
  SWFReader Sub(size_t count);

  // The offset of the next byte read (of the byte being read, between bit
  // fields).
  size_t Offset() const { return pos_; }
  size_t End() const { return end_; }
  size_t Remaining() const { return end_ - pos_; }
  bool AtEnd() const { return pos_ >= end_; }
  std::span<const uint8_t> Data() const { return data_; }

  // A malformed record at the byte being read.
  [[noreturn]] void Fail(const std::string& what) const;
  // Memory for count values of T about to be kept.
  template <class T>
  void Charge(size_t count) const {
    Charge(static_cast<uint64_t>(count) * sizeof(T));
  }
  void Charge(uint64_t bytes) const {
    if (budget_ != nullptr) budget_->Charge(bytes, pos_);
  }
  // Room for one more of items, which are read one by one: the vector
  // grows by doubling, and its room to spare is charged with it.
  template <class Items>
  void MakeRoom(Items& items) const;
  ReadBudget* Budget() const { return budget_; }

 private:
  // Aligns, then checks that bytes more bytes are there.
  void Need(size_t bytes);
  [[noreturn]] void Short() const;

  std::span<const uint8_t> data_;
  size_t pos_;
  size_t end_;
  unsigned bit_ = 0;  // bits of data_[pos_] already read; 0 when aligned
  ReadBudget* budget_;
};

// Room for one more of items, which grow one by one as a movie is read:
// the list grows by doubling, and its room to spare is charged to budget
// (if any) with it, at offset.
template <class Items>
void MakeRoom(ReadBudget* budget, Items& items, uint64_t offset) {
  if (items.size() < items.capacity()) return;
  const size_t room = std::max<size_t>(4, 2 * items.capacity());
  if (budget != nullptr)
    budget->Charge(
        (room - items.capacity()) * sizeof(typename Items::value_type), offset);
  items.reserve(room);
}

template <class Items>
void SWFReader::MakeRoom(Items& items) const {
  swfgen::MakeRoom(budget_, items, pos_);
}

}  // namespace swfgen
