// SWFStream: the one output primitive. Bit fields are packed most significant
// bit first, multi-byte integers are written little-endian, as SWF requires.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "io/byte_sink.h"
#include "swf/tag_code.h"

namespace swfgen {

// The mask of the n low bits (n in 0..63): a field's bits out of a wider
// value. Every field and run the stream takes is narrower than 64 bits.
constexpr uint64_t LowBits(unsigned n) { return (uint64_t{1} << n) - 1; }

class SWFStream {
 public:
  SWFStream();
  // A moved-from stream is empty.
  SWFStream(SWFStream&& other) noexcept;
  SWFStream& operator=(SWFStream&& other) noexcept;

  // The widest run of bits one write takes: 57 bits, so that with up to 7
  // pending bits they fill at most the 64-bit accumulator.
  static constexpr unsigned kMaxWideBits = 57;

  // Appends the low n bits of value (n in 0..32), most significant first.
  void WriteBits(uint32_t value, unsigned n) {
    WriteBitsWide(value, n > 32 ? 32 : n);
  }
  // The same for a run of up to kMaxWideBits bits: several fields joined.
  // Inline: the shape records of a glyph call it for nearly every point.
  void WriteBitsWide(uint64_t value, unsigned n) {
    if (n == 0) return;
    if (n > kMaxWideBits) n = kMaxWideBits;
    Reserve(kMaxBytesPerWrite);
    const unsigned total = pendingBits_ + n;  // at most 64
    const uint64_t bits = pending_ << n | (value & LowBits(n));
    StoreBigEndian(data_ + size_, bits << (64 - total));
    size_ += total / 8;
    pendingBits_ = total % 8;
    pending_ = bits & LowBits(pendingBits_);
  }
  void WriteU8(uint32_t value);
  void WriteU16(uint32_t value);
  void WriteU32(uint32_t value);
  // Completes a partial byte with zero bits; nothing when aligned.
  void Align();
  void WriteString(std::string_view text, bool terminate);
  // Appends bytes as they are (one copy when aligned).
  void WriteBytes(const uint8_t* data, size_t size);

  // Completed bytes plus the sizes of all external blocks.
  uint32_t TotalLength() const;
  // Splices caller-owned memory in at the current completed position.
  void AddBlock(const uint8_t* data, uint32_t size);
  // Copies source's completed bytes and moves its blocks over.
  void AppendStream(SWFStream& source);
  // Hands the completed bytes, blocks spliced in, to sink in order and
  // empties the block list. Returns false when the sink refused any bytes.
  [[nodiscard]] bool WriteTo(ByteSink& sink);
  // WriteTo a stdio file; false when fwrite took fewer bytes. What stdio
  // still buffers is reported by the caller's fflush or fclose.
  [[nodiscard]] bool WriteToFile(std::FILE* file);
  // SWF RECORDHEADER in short or long form, then AppendStream(*body).
  void WriteTagHeader(TagCode code, uint32_t length, SWFStream* body);

  bool IsAligned() const { return pendingBits_ == 0; }
  // The bits of the partial byte (right-aligned) and how many there are.
  uint32_t PartialBits() const { return static_cast<uint32_t>(pending_); }
  unsigned PartialBitCount() const { return pendingBits_; }
  uint32_t Completed() const { return static_cast<uint32_t>(size_); }
  // The completed bytes (any partial byte excluded).
  const uint8_t* Data() const { return data_; }
  uint8_t* MutableData() { return data_; }
  std::vector<uint8_t> Bytes() const { return {Data(), Data() + size_}; }

 private:
  // A run of up to 57 bits after up to 7 pending bits: 8 completed bytes and
  // the byte after them.
  static constexpr size_t kMaxBytesPerWrite = 9;

  // The 8 bytes of v, most significant first, at p (the accumulator's one
  // store: completed bytes and the partial byte land in place).
  static void StoreBigEndian(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      v = __builtin_bswap64(v);
      std::memcpy(p, &v, sizeof v);
    } else if constexpr (std::endian::native == std::endian::big) {
      std::memcpy(p, &v, sizeof v);
    } else {
      for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    }
  }

  struct ExternalBlock {
    uint32_t position;
    const uint8_t* data;
    uint32_t size;
  };

  // Room for bytes more bytes, the partial byte included.
  void Reserve(size_t bytes) {
    if (bytes > capacity_ - size_) Grow(bytes);
  }
  void Grow(size_t bytes);

  // The first kInlineCapacity bytes live in the stream itself, enough for
  // most tag bodies, so that a tag's local stream costs no allocation;
  // beyond that the bytes move to the heap, growing geometrically.
  static constexpr size_t kInlineCapacity = 1024;
  // The accumulator's store reaches 8 bytes past the first incomplete byte.
  static constexpr size_t kStoreSlack = 8;

  // data_ holds capacity_ bytes and kStoreSlack more. The first size_ are
  // the completed bytes; while pendingBits_ > 0 the byte at size_ holds the
  // pending bits already in place (high bits first, zeros below).
  uint8_t* data_;
  std::unique_ptr<uint8_t[]> heap_;  // data_ once the bytes outgrow inline_
  size_t size_ = 0;
  size_t capacity_ = kInlineCapacity;
  uint64_t pending_ = 0;  // the pendingBits_ (0..7) bits not yet a byte
  unsigned pendingBits_ = 0;
  std::vector<ExternalBlock> blocks_;
  alignas(8) uint8_t inline_[kInlineCapacity + kStoreSlack];
};

// Joins consecutive bit fields (of a record, or of all records of a shape)
// in a register and hands them to the stream a run of up to kMaxWideBits
// bits at a time, instead of one stream write per field. Flushes when
// destroyed; nothing else may write to the stream while it holds bits.
class BitPacker {
 public:
  explicit BitPacker(SWFStream& stream) : stream_(stream) {}
  ~BitPacker() { Flush(); }
  BitPacker(const BitPacker&) = delete;
  BitPacker& operator=(const BitPacker&) = delete;

  // The low n bits of value (n in 0..32), like SWFStream::WriteBits.
  void Add(uint32_t value, unsigned n) {
    if (n > 32) n = 32;
    if (count_ + n > SWFStream::kMaxWideBits) Flush();
    bits_ = (bits_ << n) | (uint64_t{value} & LowBits(n));
    count_ += n;
  }
  // A run of n bits (n in 0..kMaxWideBits) already joined by the caller;
  // value has no bits above them.
  void AddRun(uint64_t value, unsigned n) {
    if (count_ + n > SWFStream::kMaxWideBits) Flush();
    bits_ = (bits_ << n) | value;
    count_ += n;
  }
  void Flush() {
    if (count_ == 0) return;
    stream_.WriteBitsWide(bits_, count_);
    bits_ = 0;
    count_ = 0;
  }
  // Hands over what it holds and completes the stream's partial byte.
  void Align() {
    Flush();
    stream_.Align();
  }

 private:
  SWFStream& stream_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// extra plus the number of significant bits of value.
unsigned BitsNeeded(uint32_t value, uint16_t extra);
// BitsNeeded's extra for a field that holds a sign bit above the magnitude.
inline constexpr uint16_t kSignBit = 1;
// The largest of the four magnitudes (|INT32_MIN| is reported as 2^31).
uint32_t MaxAbs4(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace swfgen
