#include "swf/define_shape.h"

#include <utility>

namespace swfgen {

namespace {

constexpr unsigned kDefineShape = 2;
constexpr uint32_t kFillStyleSolid = 0x00;

// Style indices are 1-based and unsigned: exactly wide enough for the
// largest index, no sign bit.
uint32_t IndexBits(uint32_t styleCount) { return BitsNeeded(styleCount, 0); }

// The part of SHAPEWITHSTYLE that follows the style arrays.
void WriteShapeRecords(
    SWFStream& stream, uint32_t numFillBits, uint32_t numLineBits,
    const std::vector<std::unique_ptr<SWFShapeRecord>>& records) {
  BitPacker bits(stream);
  bits.Add(numFillBits, 4);
  bits.Add(numLineBits, 4);
  for (const auto& record : records) record->Pack(bits);
  bits.Align();
}

// Styles take their colour in the RGB form.
std::unique_ptr<SWFColor> OpaqueColor(std::unique_ptr<SWFColor> color) {
  if (!color) color = std::make_unique<SWFColor>(0, 0, 0);
  color->hasAlpha = false;
  return color;
}

}  // namespace

SWFSolidFillStyle::SWFSolidFillStyle(std::unique_ptr<SWFColor> color)
    : color_(OpaqueColor(std::move(color))) {}

void SWFSolidFillStyle::Write(SWFStream& stream) const {
  stream.WriteU8(kFillStyleSolid);
  color_->Write(stream);
}

SWFSolidLineStyle::SWFSolidLineStyle(int32_t width,
                                     std::unique_ptr<SWFColor> color)
    : width_(width), color_(OpaqueColor(std::move(color))) {}

void SWFSolidLineStyle::Write(SWFStream& stream) const {
  stream.WriteU16(static_cast<uint32_t>(width_));
  color_->Write(stream);
}

void SWFShapeWithStyle::Write(SWFStream& stream) const {
  fillStyles->Write(stream);
  lineStyles->Write(stream);
  WriteShapeRecords(stream, numFillBits, numLineBits, records);
}

SWFDefineShape::SWFDefineShape(std::unique_ptr<SWFRect> bounds)
    : bounds_(bounds ? std::move(bounds)
                     : std::make_unique<SWFRect>(0, 0, 0, 0)),
      fillStyles_(std::make_unique<SWFFillStyleArray>()),
      lineStyles_(std::make_unique<SWFLineStyleArray>()) {}

uint32_t SWFDefineShape::AddLineStyle(int32_t width,
                                      std::unique_ptr<SWFColor> color) {
  if (IsClosed()) return 0;  // the index widths are fixed already
  return lineStyles_->Add(
      std::make_unique<SWFSolidLineStyle>(width, std::move(color)));
}

uint32_t SWFDefineShape::AddFillStyle(std::unique_ptr<SWFColor> color) {
  if (IsClosed()) return 0;
  return fillStyles_->Add(std::make_unique<SWFSolidFillStyle>(std::move(color)));
}

void SWFDefineShape::CloseStyles() {
  if (IsClosed()) return;
  auto shape = std::make_unique<SWFShapeWithStyle>();
  shape->numFillBits = IndexBits(fillStyles_->count());
  shape->numLineBits = IndexBits(lineStyles_->count());
  shape->fillStyles = std::move(fillStyles_);
  shape->lineStyles = std::move(lineStyles_);
  shapeWithStyle_ = std::move(shape);
}

void SWFDefineShape::AddRecord(std::unique_ptr<SWFShapeRecord> record) {
  if (!record) return;
  CloseStyles();
  record->SetFillBits(shapeWithStyle_->numFillBits);
  record->SetLineBits(shapeWithStyle_->numLineBits);
  shapeWithStyle_->records.push_back(std::move(record));
}

void SWFDefineShape::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  bounds_->Write(body);
  if (IsClosed()) {
    shapeWithStyle_->Write(body);
  } else {
    // Still open, hence without records: written as CloseStyles would
    // leave it.
    fillStyles_->Write(body);
    lineStyles_->Write(body);
    WriteShapeRecords(body, IndexBits(fillStyles_->count()),
                      IndexBits(lineStyles_->count()), {});
  }
  stream.WriteTagHeader(kDefineShape, body.TotalLength(), &body);
}

}  // namespace swfgen
