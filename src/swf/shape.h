// Shape records (style change, straight edge, curved edge, end) and SWFShape,
// the SHAPE structure without style arrays that holds one font glyph. A
// shape, glyph or DefineShape, keeps its records as values in one list;
// each record is written by the function named after it, its flags and
// field widths derived from the fields it holds.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "swf/inline_vector.h"
#include "swf/stream.h"
#include "swfgen/limits.h"

namespace swfgen {

// Field widths of the records, inline because a glyph has an edge record for
// nearly every outline point.
namespace shape_bits {

// The style-index widths in front of a shape's records.
inline constexpr unsigned kNumFillBitsWidth = 4;
inline constexpr unsigned kNumLineBitsWidth = 4;
// A style change's MoveBits field.
inline constexpr unsigned kMoveBitsWidth = 5;

inline uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The signed width of values whose magnitudes are or-ed together: the
// largest magnitude's top bit is the or's top bit, plus one sign bit.
inline uint32_t SignedBits(uint32_t magnitudes) {
  return kSignBit + static_cast<uint32_t>(std::bit_width(magnitudes));
}

// Edge deltas share one signed width; the NumBits field stores it less the
// offset, so the offset is the smallest width an edge can have.
inline uint32_t EdgeBits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return std::max(
      uint32_t{kEdgeNumBitsOffset},
      SignedBits(Magnitude(a) | Magnitude(b) | Magnitude(c) | Magnitude(d)));
}

}  // namespace shape_bits

// A move to (MoveDeltaX, MoveDeltaY), relative to the shape's origin.
struct SWFMoveTo {
  int32_t MoveDeltaX = 0;
  int32_t MoveDeltaY = 0;
};

// StateMoveTo, StateFillStyle0, StateFillStyle1 and StateLineStyle say
// which parts are present; StateNewStyles is never set, as a DefineShape
// cannot start new style arrays. Style indices are 1-based.
struct SWFStyleChangeRecord {
  std::optional<SWFMoveTo> MoveTo;
  std::optional<uint16_t> FillStyle0;
  std::optional<uint16_t> FillStyle1;
  std::optional<uint16_t> LineStyle;
};

// The pen movement; written as a vertical line when DeltaX is 0, a
// horizontal one when only DeltaY is 0, else as a general line.
struct SWFStraightEdgeRecord {
  int32_t DeltaX = 0;
  int32_t DeltaY = 0;
};

struct SWFCurvedEdgeRecord {
  int32_t ControlDeltaX = 0;
  int32_t ControlDeltaY = 0;
  int32_t AnchorDeltaX = 0;
  int32_t AnchorDeltaY = 0;
};

struct SWFEndShapeRecord {};

using SWFShapeRecord = std::variant<SWFStyleChangeRecord, SWFStraightEdgeRecord,
                                    SWFCurvedEdgeRecord, SWFEndShapeRecord>;
// A chart's rectangle (a move, four edges, the end) stays inline.
using SWFShapeRecords = InlineVector<SWFShapeRecord, 6>;

// The widths the fields of a record take, as its writer derives them.
uint32_t MoveBits(const SWFMoveTo& move);
uint32_t NumBits(const SWFStraightEdgeRecord& edge);
uint32_t NumBits(const SWFCurvedEdgeRecord& edge);
inline bool GeneralLineFlag(const SWFStraightEdgeRecord& edge) {
  return edge.DeltaX != 0 && edge.DeltaY != 0;
}
inline bool VertLineFlag(const SWFStraightEdgeRecord& edge) {
  return edge.DeltaX == 0;
}

// The records' bits go through a BitPacker: a shape's records reach the
// stream in runs of up to 57 bits, not one write per field. A style change
// takes the style-index widths of the shape that holds it.
void WriteStyleChangeRecord(BitPacker& bits, const SWFStyleChangeRecord& record,
                            unsigned numFillBits, unsigned numLineBits);
void WriteStraightEdgeRecord(BitPacker& bits,
                             const SWFStraightEdgeRecord& record);
void WriteCurvedEdgeRecord(BitPacker& bits, const SWFCurvedEdgeRecord& record);
// The end record is the one that aligns, so a shape always ends on a byte
// boundary.
void WriteEndShapeRecord(BitPacker& bits);
// SHAPERECORD: the record of whichever kind it holds.
void WriteShapeRecord(BitPacker& bits, const SWFShapeRecord& record,
                      unsigned numFillBits, unsigned numLineBits);

// SHAPE: NumFillBits and NumLineBits are those of the tag that holds the
// shape (a DefineFont's glyphs take 1 and 0), the records end with the end
// record.
struct SWFShape {
  SWFShapeRecords ShapeRecords;
};

void WriteShape(SWFStream& stream, const SWFShape& shape, unsigned numFillBits,
                unsigned numLineBits);

}  // namespace swfgen
