// Bit packing and byte output for SWF. The partial byte is kept apart from
// the buffer, so the buffer holds exactly the completed bytes and aligned
// byte runs can be copied into it in one go.
#include "swf/stream.h"

#include <bit>

namespace swfgen {

namespace {

constexpr size_t kInitialCapacity = 1024;

constexpr uint64_t LowBits(unsigned n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

}  // namespace

SWFStream::SWFStream() { buffer_.reserve(kInitialCapacity); }

void SWFStream::WriteBits(uint32_t value, unsigned n) {
  if (n == 0) return;
  if (n > 32) n = 32;
  // Join the bits already in the partial byte with the new field, then emit
  // every whole byte from the top; at most 7 + 32 bits are in flight.
  const unsigned used = 8 - bitsFree_;
  unsigned total = used + n;
  const uint64_t pending = (uint64_t{partial_} >> bitsFree_) << n;
  const uint64_t bits = pending | (uint64_t{value} & LowBits(n));
  while (total >= 8) {
    total -= 8;
    buffer_.push_back(static_cast<uint8_t>(bits >> total));
  }
  bitsFree_ = 8 - total;
  partial_ = static_cast<uint8_t>((bits & LowBits(total)) << bitsFree_);
}

void SWFStream::WriteU8(uint32_t value) {
  if (IsAligned()) {
    buffer_.push_back(static_cast<uint8_t>(value));
    return;
  }
  WriteBits(value & 0xFF, 8);
}

void SWFStream::WriteU16(uint32_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value),
                            static_cast<uint8_t>(value >> 8)};
  AppendBytes(bytes, sizeof bytes);
}

void SWFStream::WriteU32(uint32_t value) {
  const uint8_t bytes[4] = {
      static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  AppendBytes(bytes, sizeof bytes);
}

void SWFStream::Align() {
  if (!IsAligned()) CompleteByte();
}

void SWFStream::CompleteByte() {
  buffer_.push_back(partial_);
  partial_ = 0;
  bitsFree_ = 8;
}

void SWFStream::WriteString(std::string_view text, bool terminate) {
  AppendBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (terminate) WriteU8(0);
}

// Aligned runs are one bulk copy (the vector grows by max(size, added), the
// geometric growth the stream relies on); unaligned runs are shifted in byte
// by byte, bit-exact at any position.
void SWFStream::AppendBytes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  if (IsAligned()) {
    buffer_.insert(buffer_.end(), data, data + size);
    return;
  }
  for (size_t i = 0; i < size; ++i) WriteBits(data[i], 8);
}

uint32_t SWFStream::TotalLength() const {
  uint32_t length = Completed();
  for (const ExternalBlock& block : blocks_) length += block.size;
  return length;
}

void SWFStream::AddBlock(const uint8_t* data, uint32_t size) {
  blocks_.push_back({Completed(), data, size});
}

void SWFStream::AppendStream(SWFStream& source) {
  if (&source == this) {
    SWFStream copy;
    copy.AppendStream(source);
    AppendStream(copy);
    return;
  }
  uint32_t next = 0;
  for (const ExternalBlock& block : source.blocks_) {
    AppendBytes(source.buffer_.data() + next, block.position - next);
    next = block.position;
    AddBlock(block.data, block.size);
  }
  source.blocks_.clear();
  AppendBytes(source.buffer_.data() + next, source.Completed() - next);
}

bool SWFStream::WriteTo(ByteSink& sink) {
  bool ok = true;
  auto put = [&](const uint8_t* data, size_t size) {
    if (ok && size != 0) ok = sink.Write(data, size);
  };
  uint32_t last = 0;
  for (const ExternalBlock& block : blocks_) {
    put(buffer_.data() + last, block.position - last);
    put(block.data, block.size);
    last = block.position;
  }
  blocks_.clear();
  put(buffer_.data() + last, Completed() - last);
  return ok;
}

bool SWFStream::WriteToFile(std::FILE* file) {
  struct FileSink final : ByteSink {
    std::FILE* file;
    explicit FileSink(std::FILE* f) : file(f) {}
    bool Write(const uint8_t* data, size_t size) override {
      return std::fwrite(data, 1, size, file) == size;
    }
  } sink(file);
  return WriteTo(sink);
}

// RECORDHEADER: code in the upper 10 bits, length in the lower 6; a length
// of 63 or more is written as 0x3F followed by the 32-bit length.
void SWFStream::WriteTagHeader(unsigned code, uint32_t length,
                               SWFStream* body) {
  constexpr uint32_t kLongForm = 0x3F;
  const uint32_t shortLength = length >= kLongForm ? kLongForm : length;
  WriteU16(((code << 6) | shortLength) & 0xFFFF);
  if (shortLength == kLongForm) WriteU32(length);
  if (body != nullptr) AppendStream(*body);
}

unsigned BitsNeeded(uint32_t value, uint16_t extra) {
  return extra + static_cast<unsigned>(std::bit_width(value));
}

uint32_t MaxAbs4(int32_t a, int32_t b, int32_t c, int32_t d) {
  auto magnitude = [](int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  };
  uint32_t largest = magnitude(a);
  for (int32_t v : {b, c, d}) {
    if (magnitude(v) > largest) largest = magnitude(v);
  }
  return largest;
}

}  // namespace swfgen
