// SWFStream: the one output primitive. Bit fields are packed most significant
// bit first, multi-byte integers are written little-endian, as SWF requires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace swfgen {

class SWFStream {
 public:
  SWFStream();
  // A moved-from stream is empty and grows again on its next write.
  SWFStream(SWFStream&& other) noexcept;
  SWFStream& operator=(SWFStream&& other) noexcept;

  // Appends the low n bits of value (n in 0..32), most significant first.
  void WriteBits(uint32_t value, unsigned n);
  void WriteU8(uint32_t value);
  void WriteU16(uint32_t value);
  void WriteU32(uint32_t value);
  // Completes a partial byte with zero bits; nothing when aligned.
  void Align();
  void WriteString(std::string_view text, bool terminate);
  // Appends bytes as they are (one copy when aligned).
  void WriteBytes(const uint8_t* data, size_t size) { AppendBytes(data, size); }

  // Completed bytes plus the sizes of all external blocks.
  uint32_t TotalLength() const;
  // Splices caller-owned memory in at the current completed position.
  void AddBlock(const uint8_t* data, uint32_t size);
  // Copies source's completed bytes and moves its blocks over.
  void AppendStream(SWFStream& source);
  // Writes completed bytes with blocks spliced in; empties the block list.
  // Returns false when any write to the file failed.
  bool WriteToFile(std::FILE* file);
  // SWF RECORDHEADER in short or long form, then AppendStream(*body).
  void WriteTagHeader(unsigned code, uint32_t length, SWFStream* body);

  bool IsAligned() const { return pendingBits_ == 0; }
  uint32_t Completed() const { return static_cast<uint32_t>(size_); }
  // The completed bytes (any partial byte excluded).
  const uint8_t* Data() const { return storage_.get(); }
  uint8_t* MutableData() { return storage_.get(); }
  std::vector<uint8_t> Bytes() const { return {Data(), Data() + size_}; }

 private:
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
  void AppendBytes(const uint8_t* data, size_t size);

  // storage_ holds capacity_ bytes and kStoreSlack more. The first size_ are
  // the completed bytes; while pendingBits_ > 0 the byte at size_ holds the
  // pending bits already in place (high bits first, zeros below).
  std::unique_ptr<uint8_t[]> storage_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  uint64_t pending_ = 0;  // the pendingBits_ (0..7) bits not yet a byte
  unsigned pendingBits_ = 0;
  std::vector<ExternalBlock> blocks_;
};

// extra plus the number of significant bits of value.
unsigned BitsNeeded(uint32_t value, uint16_t extra);
// The largest of the four magnitudes (|INT32_MIN| is reported as 2^31).
uint32_t MaxAbs4(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace swfgen
