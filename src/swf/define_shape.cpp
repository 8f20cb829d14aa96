#include "swf/define_shape.h"

#include <algorithm>
#include <utility>

namespace swfgen {

namespace {

constexpr uint32_t kFillStyleSolid = 0x00;

// Style indices are 1-based and unsigned: exactly wide enough for the
// largest index, no sign bit.
uint32_t IndexBits(uint32_t styleCount) { return BitsNeeded(styleCount, 0); }

// Styles take their colour in the RGB form.
SWFColor OpaqueColor(const SWFColor& color) {
  SWFColor opaque = color;
  opaque.hasAlpha = false;
  return opaque;
}

SWFColor OpaqueColor(const std::unique_ptr<SWFColor>& color) {
  return color ? OpaqueColor(*color) : SWFColor(0, 0, 0);
}

}  // namespace

SWFSolidFillStyle::SWFSolidFillStyle(std::unique_ptr<SWFColor> color)
    : color_(OpaqueColor(color)) {}

SWFSolidFillStyle::SWFSolidFillStyle(const SWFColor& color)
    : color_(OpaqueColor(color)) {}

void SWFSolidFillStyle::Write(SWFStream& stream) const {
  stream.WriteU8(kFillStyleSolid);
  color_.Write(stream);
}

SWFSolidLineStyle::SWFSolidLineStyle(int32_t width,
                                     std::unique_ptr<SWFColor> color)
    : width_(width), color_(OpaqueColor(color)) {}

SWFSolidLineStyle::SWFSolidLineStyle(int32_t width, const SWFColor& color)
    : width_(width), color_(OpaqueColor(color)) {}

void SWFSolidLineStyle::Write(SWFStream& stream) const {
  stream.WriteU16(static_cast<uint32_t>(width_));
  color_.Write(stream);
}

void SWFShapeWithStyle::PackedRecords::Append(const uint8_t* data,
                                              size_t size) {
  if (heap_.empty() && size_ + size <= inline_.size()) {
    std::copy(data, data + size,
              inline_.begin() + static_cast<ptrdiff_t>(size_));
    size_ += size;
    return;
  }
  if (heap_.empty())
    heap_.assign(inline_.begin(),
                 inline_.begin() + static_cast<ptrdiff_t>(size_));
  heap_.insert(heap_.end(), data, data + size);
}

// FillStyles, LineStyles, NumFillBits, NumLineBits, then the records: the
// built ones as their bits (they start on the byte boundary after the
// widths), the added ones written now; the end record's alignment closes
// them.
void SWFShapeWithStyle::Write(SWFStream& stream) const {
  fillStyles.Write(stream);
  lineStyles.Write(stream);
  stream.WriteBits(NumFillBits(), shape_bits::kNumFillBitsWidth);
  stream.WriteBits(NumLineBits(), shape_bits::kNumLineBitsWidth);
  stream.WriteBytes(packed.data(), packed.size());
  stream.WriteBits(packed.bits, packed.bitCount);
  BitPacker bits(stream);
  for (const auto& record : records) record->Pack(bits);
  bits.Align();
}

uint32_t SWFShapeWithStyle::NumFillBits() const {
  return IndexBits(fillStyles.count());
}

uint32_t SWFShapeWithStyle::NumLineBits() const {
  return IndexBits(lineStyles.count());
}

SWFDefineShape::SWFDefineShape(std::unique_ptr<SWFRect> bounds)
    : SWFDefineShape(bounds ? *bounds : SWFRect(0, 0, 0, 0)) {}

SWFDefineShape::SWFDefineShape(const SWFRect& bounds) : bounds_(bounds) {}

uint32_t SWFDefineShape::AddLineStyle(int32_t width,
                                      std::unique_ptr<SWFColor> color) {
  if (IsClosed()) return 0;  // the index widths are fixed already
  return shapeWithStyle_.lineStyles.Add(width, std::move(color));
}

uint32_t SWFDefineShape::AddLineStyle(int32_t width, const SWFColor& color) {
  if (IsClosed()) return 0;
  return shapeWithStyle_.lineStyles.Add(width, color);
}

uint32_t SWFDefineShape::AddFillStyle(std::unique_ptr<SWFColor> color) {
  if (IsClosed()) return 0;
  return shapeWithStyle_.fillStyles.Add(std::move(color));
}

uint32_t SWFDefineShape::AddFillStyle(const SWFColor& color) {
  if (IsClosed()) return 0;
  return shapeWithStyle_.fillStyles.Add(color);
}

void SWFDefineShape::CloseStyles() { closed_ = true; }

void SWFDefineShape::GiveIndexWidths(SWFShapeRecord& record) const {
  record.SetFillBits(shapeWithStyle_.NumFillBits());
  record.SetLineBits(shapeWithStyle_.NumLineBits());
}

void SWFDefineShape::AddRecord(std::unique_ptr<SWFShapeRecord> record) {
  if (!record) return;
  CloseStyles();
  GiveIndexWidths(*record);
  shapeWithStyle_.records.push_back(std::move(record));
}

// The record's bits join those of the records built before it: the bits
// left over from them go first into a scratch stream (which holds its
// bytes inline), then the record; its completed bytes are kept, and the
// bits after them wait for the next record.
void SWFDefineShape::PackRecord(const SWFShapeRecord& record) {
  SWFShapeWithStyle::PackedRecords& packed = shapeWithStyle_.packed;
  SWFStream bits;
  bits.WriteBits(packed.bits, packed.bitCount);
  record.Write(bits);
  packed.Append(bits.Data(), bits.Completed());
  packed.bitCount = bits.PartialBitCount();
  packed.bits = bits.PartialBits();
}

// A shape still open has no records yet and is written as closing would
// leave it.
void SWFDefineShape::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  bounds_.Write(body);
  shapeWithStyle_.Write(body);
  stream.WriteTagHeader(TagCode::DefineShape, body.TotalLength(), &body);
}

}  // namespace swfgen
