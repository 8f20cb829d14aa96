// Shape records (style change, straight edge, curved edge, end) and SWFShape,
// the SHAPE structure without style arrays that holds one font glyph.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "swf/stream.h"
#include "swfgen/limits.h"

namespace swfgen {

// Field widths of the records, inline because a glyph builds an edge record
// for nearly every outline point.
namespace shape_bits {

// The style-index widths in front of a shape's records.
inline constexpr unsigned kNumFillBitsWidth = 4;
inline constexpr unsigned kNumLineBitsWidth = 4;
// A style change's MoveBits field.
inline constexpr unsigned kMoveBitsWidth = 5;
// An edge's NumBits field holds the width of its deltas less kNumBitsOffset.
inline constexpr unsigned kNumBitsWidth = kEdgeNumBitsWidth;
inline constexpr uint32_t kNumBitsOffset = kEdgeNumBitsOffset;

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
  return std::max(kNumBitsOffset, SignedBits(Magnitude(a) | Magnitude(b) |
                                             Magnitude(c) | Magnitude(d)));
}

}  // namespace shape_bits

class SWFShapeRecord {
 public:
  virtual ~SWFShapeRecord() = default;
  // Appends the record's bits to the stream; each kind says how in Pack.
  void Write(SWFStream& stream) const {
    BitPacker bits(stream);
    Pack(bits);
  }
  // The same through a packer that the records of one shape share, so that
  // consecutive records reach the stream in a few wide writes.
  virtual void Pack(BitPacker& bits) const = 0;
  // The containing shape's style-index widths; only style changes use them.
  virtual void SetFillBits(unsigned) {}
  virtual void SetLineBits(unsigned) {}
};

class SWFStyleChangeRecord final : public SWFShapeRecord {
 public:
  // Flags in written order (fill style 1 before fill style 0); the move is
  // absolute, relative to the shape origin.
  SWFStyleChangeRecord(int32_t stateNewStyles, int32_t stateLineStyle,
                       int32_t stateFillStyle1, int32_t stateFillStyle0,
                       int32_t stateMoveTo, int32_t moveDeltaX,
                       int32_t moveDeltaY, uint32_t fillStyle0,
                       uint32_t fillStyle1, uint32_t lineStyle);
  void Pack(BitPacker& bits) const override;
  void SetFillBits(unsigned n) override { fillBits = n; }
  void SetLineBits(unsigned n) override { lineBits = n; }

  int32_t stateNewStyles;
  int32_t stateLineStyle;
  int32_t stateFillStyle0;
  int32_t stateFillStyle1;
  int32_t stateMoveTo;
  uint32_t moveBits;
  uint32_t fillBits = 0;
  uint32_t lineBits = 0;
  int32_t moveDeltaX;
  int32_t moveDeltaY;
  uint32_t fillStyle0;
  uint32_t fillStyle1;
  uint32_t lineStyle;
};

class SWFStraightEdgeRecord final : public SWFShapeRecord {
 public:
  // Classifies the pen movement as vertical, general or horizontal.
  SWFStraightEdgeRecord(int32_t dx, int32_t dy) {
    if (dx == 0) {
      vertLineFlag = 1;
      deltaY = dy;
    } else if (dy != 0) {
      generalLineFlag = 1;
      generalDeltaX = dx;
      generalDeltaY = dy;
    } else {
      deltaX = dx;
    }
    numBits =
        shape_bits::EdgeBits(generalDeltaX, generalDeltaY, deltaX, deltaY);
  }
  void Pack(BitPacker& bits) const override;

  uint32_t numBits;
  int32_t generalLineFlag = 0;
  int32_t generalDeltaX = 0;
  int32_t generalDeltaY = 0;
  int32_t vertLineFlag = 0;
  int32_t deltaX = 0;
  int32_t deltaY = 0;
};

class SWFCurvedEdgeRecord final : public SWFShapeRecord {
 public:
  SWFCurvedEdgeRecord(int32_t controlDeltaX, int32_t controlDeltaY,
                      int32_t anchorDeltaX, int32_t anchorDeltaY)
      : numBits(shape_bits::EdgeBits(controlDeltaX, controlDeltaY, anchorDeltaX,
                                     anchorDeltaY)),
        controlDeltaX(controlDeltaX),
        controlDeltaY(controlDeltaY),
        anchorDeltaX(anchorDeltaX),
        anchorDeltaY(anchorDeltaY) {}
  void Pack(BitPacker& bits) const override;

  uint32_t numBits;
  int32_t controlDeltaX;
  int32_t controlDeltaY;
  int32_t anchorDeltaX;
  int32_t anchorDeltaY;
};

class SWFEndShapeRecord final : public SWFShapeRecord {
 public:
  void Pack(BitPacker& bits) const override;
};

// Owns one record of a shape. Records handed in were made on the heap and
// are deleted; records the shape built itself hold only numbers and simply
// end with the arena that stores them. Their kind is kept as well, so that
// the shape writes them without a virtual call per record.
enum class SWFShapeRecordKind : uint8_t {
  kHeap,
  kStyleChange,
  kStraightEdge,
  kCurvedEdge,
  kEnd
};

struct SWFShapeRecordDeleter {
  SWFShapeRecordKind kind = SWFShapeRecordKind::kHeap;
  void operator()(SWFShapeRecord* record) const {
    if (kind == SWFShapeRecordKind::kHeap) delete record;
  }
};
using SWFShapeRecordPtr =
    std::unique_ptr<SWFShapeRecord, SWFShapeRecordDeleter>;

// Bump storage for the records a shape builds itself. Blocks are only added
// and all are freed with the arena; a record is never freed on its own.
class SWFShapeRecordArena {
 public:
  // Every record's alignment divides this, and every piece handed out is a
  // multiple of it, so the free space always starts aligned.
  static constexpr size_t kAlignment = alignof(void*);

  explicit SWFShapeRecordArena(size_t firstBlockBytes)
      : nextBlockBytes_(firstBlockBytes) {}

  void* Allocate(size_t bytes) {
    bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (bytes > left_) AddBlock(bytes);
    void* place = free_;
    free_ += bytes;
    left_ -= bytes;
    return place;
  }

 private:
  void AddBlock(size_t atLeast);

  std::unique_ptr<std::byte[]> firstBlock_;
  std::vector<std::unique_ptr<std::byte[]>> laterBlocks_;
  std::byte* free_ = nullptr;
  size_t left_ = 0;
  size_t nextBlockBytes_;
};

// Lets a shape's record list take its storage from the shape's arena, next
// to the records: a glyph then costs one block instead of two allocations.
// The storage goes with the arena; growing leaves the old piece unused.
template <class T>
struct SWFShapeArenaAllocator {
  using value_type = T;
  explicit SWFShapeArenaAllocator(SWFShapeRecordArena& arena) : arena(&arena) {}
  template <class U>
  SWFShapeArenaAllocator(const SWFShapeArenaAllocator<U>& other)
      : arena(other.arena) {}
  T* allocate(size_t n) {
    static_assert(SWFShapeRecordArena::kAlignment % alignof(T) == 0);
    return static_cast<T*>(arena->Allocate(n * sizeof(T)));
  }
  void deallocate(T*, size_t) {}
  bool operator==(const SWFShapeArenaAllocator& other) const {
    return arena == other.arena;
  }

  SWFShapeRecordArena* arena;
};

class SWFShape {
 public:
  // recordHint: how many records are expected, so that a glyph's records
  // take one block of memory instead of one allocation each.
  explicit SWFShape(size_t recordHint = 0);
  virtual ~SWFShape() = default;
  SWFShape(const SWFShape&) = delete;
  SWFShape& operator=(const SWFShape&) = delete;

  void AddRecord(std::unique_ptr<SWFShapeRecord> record);
  // Builds the record in the shape's own storage.
  template <class Record, class... Args>
  void EmplaceRecord(Args&&... args) {
    // The records whose members need no destruction, so that leaving their
    // destructors out changes nothing.
    constexpr SWFShapeRecordKind kind =
        std::is_same_v<Record, SWFStyleChangeRecord>
            ? SWFShapeRecordKind::kStyleChange
        : std::is_same_v<Record, SWFStraightEdgeRecord>
            ? SWFShapeRecordKind::kStraightEdge
        : std::is_same_v<Record, SWFCurvedEdgeRecord>
            ? SWFShapeRecordKind::kCurvedEdge
        : std::is_same_v<Record, SWFEndShapeRecord> ? SWFShapeRecordKind::kEnd
                                                    : SWFShapeRecordKind::kHeap;
    static_assert(kind != SWFShapeRecordKind::kHeap);
    static_assert(SWFShapeRecordArena::kAlignment % alignof(Record) == 0);
    void* place = arena_.Allocate(sizeof(Record));
    SWFShapeRecordPtr record(new (place) Record(std::forward<Args>(args)...),
                             SWFShapeRecordDeleter{kind});
    records_.push_back(std::move(record));
  }
  void SetNumFillBits(unsigned n) { numFillBits = n; }
  void SetNumLineBits(unsigned n) { numLineBits = n; }
  virtual void Write(SWFStream& stream) const;
  using RecordList =
      std::vector<SWFShapeRecordPtr, SWFShapeArenaAllocator<SWFShapeRecordPtr>>;
  const RecordList& Records() const { return records_; }

  unsigned numFillBits = 0;
  unsigned numLineBits = 0;

 private:
  // Declared before the records, which are destroyed first.
  SWFShapeRecordArena arena_;
  RecordList records_;
};

}  // namespace swfgen
