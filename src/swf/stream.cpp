// Bit packing and byte output for SWF. The bytes live in one buffer with a
// few spare bytes past its capacity, so that a bit field, joined to the
// pending bits in a 64-bit accumulator, is stored with one 8-byte write:
// its completed bytes land in place and the new partial byte is already
// left-aligned behind them. Aligned byte runs are copied in one go.
#include "swf/stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace swfgen {

SWFStream::SWFStream() : data_(inline_) {}

SWFStream::SWFStream(SWFStream&& other) noexcept : data_(inline_) {
  *this = std::move(other);
}

SWFStream& SWFStream::operator=(SWFStream&& other) noexcept {
  if (this == &other) return *this;
  if (other.heap_ != nullptr) {
    heap_ = std::move(other.heap_);
    data_ = heap_.get();
  } else {
    heap_.reset();
    data_ = inline_;
    std::memcpy(inline_, other.inline_,
                other.size_ + (other.IsAligned() ? 0 : 1));
  }
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, kInlineCapacity);
  pending_ = std::exchange(other.pending_, 0);
  pendingBits_ = std::exchange(other.pendingBits_, 0);
  blocks_ = std::move(other.blocks_);
  other.blocks_.clear();
  other.data_ = other.inline_;
  return *this;
}

// Geometric: the old size plus the larger of the old size and the bytes
// being added. The partial byte moves along with the completed ones.
void SWFStream::Grow(size_t bytes) {
  const size_t capacity = size_ + std::max(size_, bytes);
  auto grown =
      std::make_unique_for_overwrite<uint8_t[]>(capacity + kStoreSlack);
  const size_t used = size_ + (IsAligned() ? 0 : 1);
  if (used != 0) std::memcpy(grown.get(), data_, used);
  heap_ = std::move(grown);
  data_ = heap_.get();
  capacity_ = capacity;
}

void SWFStream::WriteU8(uint32_t value) {
  if (!IsAligned()) {
    WriteBits(value & 0xFF, 8);
    return;
  }
  Reserve(1);
  data_[size_++] = static_cast<uint8_t>(value);
}

void SWFStream::WriteU16(uint32_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value),
                            static_cast<uint8_t>(value >> 8)};
  WriteBytes(bytes, sizeof bytes);
}

void SWFStream::WriteU32(uint32_t value) {
  const uint8_t bytes[4] = {
      static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteBytes(bytes, sizeof bytes);
}

// The partial byte is already in place with zero low bits: completing it
// only counts it.
void SWFStream::Align() {
  if (IsAligned()) return;
  ++size_;
  pending_ = 0;
  pendingBits_ = 0;
}

void SWFStream::WriteString(std::string_view text, bool terminate) {
  WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (terminate) WriteU8(0);
}

// Aligned runs are one bulk copy; unaligned runs are shifted in four bytes
// a field, bit-exact at any position.
void SWFStream::WriteBytes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  if (IsAligned()) {
    Reserve(size);
    std::memcpy(data_ + size_, data, size);
    size_ += size;
    return;
  }
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    WriteBits(uint32_t{data[i]} << 24 | uint32_t{data[i + 1]} << 16 |
                  uint32_t{data[i + 2]} << 8 | data[i + 3],
              32);
  }
  for (; i < size; ++i) WriteBits(data[i], 8);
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
    WriteBytes(source.Data() + next, block.position - next);
    next = block.position;
    AddBlock(block.data, block.size);
  }
  source.blocks_.clear();
  WriteBytes(source.Data() + next, source.Completed() - next);
}

bool SWFStream::WriteTo(ByteSink& sink) {
  bool ok = true;
  auto put = [&](const uint8_t* data, size_t size) {
    if (ok && size != 0) ok = sink.Write(data, size);
  };
  uint32_t last = 0;
  for (const ExternalBlock& block : blocks_) {
    put(Data() + last, block.position - last);
    put(block.data, block.size);
    last = block.position;
  }
  blocks_.clear();
  put(Data() + last, Completed() - last);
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
void SWFStream::WriteTagHeader(TagCode code, uint32_t length, SWFStream* body) {
  constexpr uint32_t kLongForm = 0x3F;
  const uint32_t shortLength = length >= kLongForm ? kLongForm : length;
  WriteU16(((static_cast<uint32_t>(code) << 6) | shortLength) & 0xFFFF);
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
