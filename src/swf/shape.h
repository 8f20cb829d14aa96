// Shape records (style change, straight edge, curved edge, end) and SWFShape,
// the SHAPE structure without style arrays that holds one font glyph.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

#include "swf/stream.h"

namespace swfgen {

class SWFShapeRecord {
 public:
  virtual ~SWFShapeRecord() = default;
  virtual void Write(SWFStream& stream) const = 0;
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
  void Write(SWFStream& stream) const override;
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
  SWFStraightEdgeRecord(int32_t dx, int32_t dy);
  void Write(SWFStream& stream) const override;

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
                      int32_t anchorDeltaX, int32_t anchorDeltaY);
  void Write(SWFStream& stream) const override;

  uint32_t numBits;
  int32_t controlDeltaX;
  int32_t controlDeltaY;
  int32_t anchorDeltaX;
  int32_t anchorDeltaY;
};

class SWFEndShapeRecord final : public SWFShapeRecord {
 public:
  void Write(SWFStream& stream) const override;
};

// Owns one record of a shape: records built by the shape live in its arena
// and are only destroyed, records handed in were made on the heap.
struct SWFShapeRecordDeleter {
  bool fromHeap = true;
  void operator()(SWFShapeRecord* record) const {
    if (fromHeap) {
      delete record;
    } else {
      record->~SWFShapeRecord();
    }
  }
};
using SWFShapeRecordPtr = std::unique_ptr<SWFShapeRecord, SWFShapeRecordDeleter>;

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
    void* place = arena_.allocate(sizeof(Record), alignof(Record));
    SWFShapeRecordPtr record(new (place) Record(std::forward<Args>(args)...),
                             SWFShapeRecordDeleter{false});
    records_.push_back(std::move(record));
  }
  void SetNumFillBits(unsigned n) { numFillBits = n; }
  void SetNumLineBits(unsigned n) { numLineBits = n; }
  virtual void Write(SWFStream& stream) const;
  const std::vector<SWFShapeRecordPtr>& Records() const { return records_; }

  unsigned numFillBits = 0;
  unsigned numLineBits = 0;

 private:
  // Declared before the records, which are destroyed first.
  std::pmr::monotonic_buffer_resource arena_;
  std::vector<SWFShapeRecordPtr> records_;
};

}  // namespace swfgen
