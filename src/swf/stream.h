// SWFStream: the one output primitive. Bit fields are packed most significant
// bit first, multi-byte integers are written little-endian, as SWF requires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace swfgen {

// Where a stream's bytes go when it is written out.
class ByteSink {
 public:
  // False when the bytes could not all be taken.
  virtual bool Write(const uint8_t* data, size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

class SWFStream {
 public:
  SWFStream();

  // Appends the low n bits of value (n in 0..32), most significant first.
  void WriteBits(uint32_t value, unsigned n);
  void WriteU8(uint32_t value);
  void WriteU16(uint32_t value);
  void WriteU32(uint32_t value);
  // Completes a partial byte with zero bits; nothing when aligned.
  void Align();
  void WriteString(std::string_view text, bool terminate);

  // Completed bytes plus the sizes of all external blocks.
  uint32_t TotalLength() const;
  // Splices caller-owned memory in at the current completed position.
  void AddBlock(const uint8_t* data, uint32_t size);
  // Copies source's completed bytes and moves its blocks over.
  void AppendStream(SWFStream& source);
  // Hands the completed bytes, blocks spliced in, to sink in order and
  // empties the block list. Returns false when the sink refused any bytes.
  bool WriteTo(ByteSink& sink);
  // WriteTo a stdio file.
  bool WriteToFile(std::FILE* file);
  // SWF RECORDHEADER in short or long form, then AppendStream(*body).
  void WriteTagHeader(unsigned code, uint32_t length, SWFStream* body);

  bool IsAligned() const { return bitsFree_ == 8; }
  uint32_t Completed() const { return static_cast<uint32_t>(buffer_.size()); }
  // The completed bytes (any partial byte excluded).
  const uint8_t* Data() const { return buffer_.data(); }
  uint8_t* MutableData() { return buffer_.data(); }
  std::vector<uint8_t> Bytes() const { return buffer_; }

 private:
  struct ExternalBlock {
    uint32_t position;
    const uint8_t* data;
    uint32_t size;
  };

  void CompleteByte();
  void AppendBytes(const uint8_t* data, size_t size);

  std::vector<uint8_t> buffer_;  // exactly the completed bytes
  unsigned bitsFree_ = 8;
  uint8_t partial_ = 0;
  std::vector<ExternalBlock> blocks_;
};

// extra plus the number of significant bits of value.
unsigned BitsNeeded(uint32_t value, uint16_t extra);
// The largest of the four magnitudes (|INT32_MIN| is reported as 2^31).
uint32_t MaxAbs4(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace swfgen
