// DefineShape (2): a character of shape records drawn with solid fill and
// line styles (SHAPEWITHSTYLE).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "swf/records.h"
#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

class SWFFillStyle {
 public:
  virtual ~SWFFillStyle() = default;
  virtual void Write(SWFStream& stream) const = 0;
};

class SWFLineStyle {
 public:
  virtual ~SWFLineStyle() = default;
  virtual void Write(SWFStream& stream) const = 0;
};

// Solid styles hold their colour as a value: a chart defines a shape with
// a line and a fill style for every bar.
class SWFSolidFillStyle final : public SWFFillStyle {
 public:
  explicit SWFSolidFillStyle(std::unique_ptr<SWFColor> color);
  explicit SWFSolidFillStyle(const SWFColor& color);
  void Write(SWFStream& stream) const override;

 private:
  SWFColor color_;
};

class SWFSolidLineStyle final : public SWFLineStyle {
 public:
  SWFSolidLineStyle(int32_t width, std::unique_ptr<SWFColor> color);
  SWFSolidLineStyle(int32_t width, const SWFColor& color);
  void Write(SWFStream& stream) const override;

 private:
  int32_t width_;
  SWFColor color_;
};

// FILLSTYLEARRAY / LINESTYLEARRAY: a count (extended from 255 on), then the
// styles, held by value; the first one inline, as a chart's shapes have one
// style of each kind.
template <class Style>
class SWFStyleArray {
 public:
  template <class... Args>
  uint32_t Add(Args&&... args) {
    if (!first_) {
      first_.emplace(std::forward<Args>(args)...);
    } else {
      more_.emplace_back(std::forward<Args>(args)...);
    }
    return count();
  }
  uint32_t count() const {
    return static_cast<uint32_t>((first_ ? 1 : 0) + more_.size());
  }
  void Write(SWFStream& stream) const {
    if (count() < 255) {
      stream.WriteU8(count());
    } else {
      stream.WriteU8(0xFF);
      stream.WriteU16(count());
    }
    if (first_) first_->Write(stream);
    for (const auto& style : more_) style.Write(stream);
  }

 private:
  std::optional<Style> first_;
  std::vector<Style> more_;
};
using SWFFillStyleArray = SWFStyleArray<SWFSolidFillStyle>;
using SWFLineStyleArray = SWFStyleArray<SWFSolidLineStyle>;

// SHAPEWITHSTYLE: the styles, the index widths and the records. Records
// built in place (EmplaceRecord) are serialised at once, as their bits
// depend only on the widths, which are fixed before the first record; so
// a chart's bar keeps a few bytes per record instead of an object each.
// Records handed in as objects are kept and written after those bits.
struct SWFShapeWithStyle {
  // The built records' completed bytes, and the bits after them. A chart's
  // rectangle (a move, four edges and the end, some 20 bytes) stays inline.
  class PackedRecords {
   public:
    void Append(const uint8_t* data, size_t size);
    const uint8_t* data() const {
      return heap_.empty() ? inline_.data() : heap_.data();
    }
    size_t size() const { return heap_.empty() ? size_ : heap_.size(); }

    uint32_t bits = 0;
    unsigned bitCount = 0;

   private:
    std::array<uint8_t, 24> inline_{};
    size_t size_ = 0;            // bytes in inline_
    std::vector<uint8_t> heap_;  // all the bytes once they outgrow inline_
  };

  void Write(SWFStream& stream) const;
  // The style-index widths, taken from the style counts: the owner adds no
  // style once the first record is in.
  uint32_t NumFillBits() const;
  uint32_t NumLineBits() const;

  SWFFillStyleArray fillStyles;
  SWFLineStyleArray lineStyles;
  PackedRecords packed;
  std::vector<std::unique_ptr<SWFShapeRecord>> records;
};

// Styles are added first, CloseStyles fixes the index widths, then records
// follow. Out of that order the calls stay harmless: a style added after
// closing is refused (result 0), and a record added or a tag written before
// closing closes the styles first.
//
// Bounds, styles and colours are values and built records are bits, so a
// chart's bars cost one allocation each, for the tag.
class SWFDefineShape final : public SWFCharacter {
 public:
  explicit SWFDefineShape(std::unique_ptr<SWFRect> bounds);
  explicit SWFDefineShape(const SWFRect& bounds);
  // Both return the new style's 1-based index, or 0 once closed.
  [[nodiscard]] uint32_t AddLineStyle(int32_t width,
                                      std::unique_ptr<SWFColor> color);
  [[nodiscard]] uint32_t AddLineStyle(int32_t width, const SWFColor& color);
  [[nodiscard]] uint32_t AddFillStyle(std::unique_ptr<SWFColor> color);
  [[nodiscard]] uint32_t AddFillStyle(const SWFColor& color);
  void CloseStyles();
  void AddRecord(std::unique_ptr<SWFShapeRecord> record);
  // A record built from args and kept as its bits, in drawing order with
  // the records added; once one has been added as an object, the built
  // ones are kept as objects too.
  template <class Record, class... Args>
  void EmplaceRecord(Args&&... args) {
    Record record(std::forward<Args>(args)...);
    CloseStyles();
    if (!shapeWithStyle_.records.empty()) {
      AddRecord(std::make_unique<Record>(std::move(record)));
      return;
    }
    GiveIndexWidths(record);
    PackRecord(record);
  }
  void Write(SWFStream& stream) const override;
  bool IsClosed() const { return closed_; }
  const SWFRect& Bounds() const { return bounds_; }

 private:
  void GiveIndexWidths(SWFShapeRecord& record) const;
  void PackRecord(const SWFShapeRecord& record);

  SWFRect bounds_;
  SWFShapeWithStyle shapeWithStyle_;
  bool closed_ = false;
};

}  // namespace swfgen
