// Shape records (style change, straight edge, curved edge, end) and SWFShape,
// the SHAPE structure without style arrays that holds one font glyph. A
// shape, glyph or DefineShape, keeps its records as values in one list, the
// end record last; each record is written and read by the functions named
// after it, its flags and field widths derived from the fields it holds.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "swf/inline_vector.h"
#include "swf/reader.h"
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

// The widest MoveBits and edge NumBits hold. A delta of -2^(n-1) takes the
// n bits its two's complement needs; a wider one does not fit at all.
inline constexpr uint32_t kMaxMoveBits = (1u << kMoveBitsWidth) - 1;
inline constexpr uint32_t kMaxEdgeBits =
    (1u << kEdgeNumBitsWidth) - 1 + kEdgeNumBitsOffset;

// Edge deltas share one signed width; the NumBits field stores it less the
// offset, so the offset is the smallest width an edge can have.
inline uint32_t EdgeBits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return std::clamp(
      SignedBits(Magnitude(a) | Magnitude(b) | Magnitude(c) | Magnitude(d)),
      uint32_t{kEdgeNumBitsOffset}, kMaxEdgeBits);
}

}  // namespace shape_bits

// A move to (MoveDeltaX, MoveDeltaY), relative to the shape's origin.
struct SWFMoveTo {
  int32_t MoveDeltaX = 0;
  int32_t MoveDeltaY = 0;
  bool operator==(const SWFMoveTo&) const = default;
};

// StateMoveTo, StateFillStyle0, StateFillStyle1 and StateLineStyle say
// which parts are present. Style indices are 1-based. StateNewStyles, which
// only the shapes of DefineShape2 and later set, starts new style arrays
// after the record's fields: the shape that holds the record keeps them,
// the n-th such record taking its n-th tables (SWFShapeWithStyle).
struct SWFStyleChangeRecord {
  std::optional<SWFMoveTo> MoveTo;
  std::optional<uint16_t> FillStyle0;
  std::optional<uint16_t> FillStyle1;
  std::optional<uint16_t> LineStyle;
  bool StateNewStyles = false;
  bool operator==(const SWFStyleChangeRecord&) const = default;
};

// The pen movement; written as a vertical line when DeltaX is 0, a
// horizontal one when only DeltaY is 0, else as a general line.
struct SWFStraightEdgeRecord {
  int32_t DeltaX = 0;
  int32_t DeltaY = 0;
  bool operator==(const SWFStraightEdgeRecord&) const = default;
};

struct SWFCurvedEdgeRecord {
  int32_t ControlDeltaX = 0;
  int32_t ControlDeltaY = 0;
  int32_t AnchorDeltaX = 0;
  int32_t AnchorDeltaY = 0;
  bool operator==(const SWFCurvedEdgeRecord&) const = default;
};

struct SWFEndShapeRecord {
  bool operator==(const SWFEndShapeRecord&) const = default;
};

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

// NumFillBits and NumLineBits: the widths of style indices.
struct SWFStyleBits {
  unsigned numFillBits = 0;
  unsigned numLineBits = 0;
  bool operator==(const SWFStyleBits&) const = default;
};

// Reads the new style arrays of a StateNewStyles record, with the widths
// after them; DefineShape's implements it.
class SWFNewStylesReader {
 public:
  virtual SWFStyleBits Read(SWFReader& reader) = 0;

 protected:
  ~SWFNewStylesReader() = default;
};

// One SHAPERECORD, its style indices bits wide. A record with
// StateNewStyles is followed by its arrays, which the caller reads.
SWFShapeRecord ReadShapeRecord(SWFReader& reader, SWFStyleBits bits);

// SHAPERECORDs up to the end record, which is kept last; then aligns.
// newStyles reads the arrays a StateNewStyles record starts; without it
// (a glyph) such a record is malformed.
void ReadShapeRecords(SWFReader& reader, SWFStyleBits bits,
                      SWFShapeRecords& records,
                      SWFNewStylesReader* newStyles = nullptr);

// SHAPE: NumFillBits and NumLineBits are those of the tag that holds the
// shape (a DefineFont's glyphs take 1 and 0), the records end with the end
// record. A shape read with other widths keeps them in StyleBits, so that
// indices that do not fit the widths its tag gives are written back as
// they were read.
struct SWFShape {
  SWFShapeRecords ShapeRecords;
  std::optional<SWFStyleBits> StyleBits;
  bool operator==(const SWFShape&) const = default;
};

void WriteShape(SWFStream& stream, const SWFShape& shape, unsigned numFillBits,
                unsigned numLineBits);
// usual: the widths the shape's tag gives its shapes, which StyleBits
// stays empty for.
SWFShape ReadShape(SWFReader& reader, SWFStyleBits usual);

}  // namespace swfgen
