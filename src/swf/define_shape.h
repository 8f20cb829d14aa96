// DefineShape (2): a character of shape records drawn with solid fill and
// line styles (SHAPEWITHSTYLE).
#pragma once

#include <cstdint>
#include <memory>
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

class SWFSolidFillStyle final : public SWFFillStyle {
 public:
  explicit SWFSolidFillStyle(std::unique_ptr<SWFColor> color);
  void Write(SWFStream& stream) const override;

 private:
  std::unique_ptr<SWFColor> color_;
};

class SWFSolidLineStyle final : public SWFLineStyle {
 public:
  SWFSolidLineStyle(int32_t width, std::unique_ptr<SWFColor> color);
  void Write(SWFStream& stream) const override;

 private:
  int32_t width_;
  std::unique_ptr<SWFColor> color_;
};

// FILLSTYLEARRAY / LINESTYLEARRAY: a count (extended from 255 on), then the
// styles.
template <class Style>
class SWFStyleArray {
 public:
  virtual ~SWFStyleArray() = default;
  uint32_t Add(std::unique_ptr<Style> style) {
    styles.push_back(std::move(style));
    return count();
  }
  uint32_t count() const { return static_cast<uint32_t>(styles.size()); }
  virtual void Write(SWFStream& stream) const {
    if (count() < 255) {
      stream.WriteU8(count());
    } else {
      stream.WriteU8(0xFF);
      stream.WriteU16(count());
    }
    for (const auto& style : styles) style->Write(stream);
  }

  std::vector<std::unique_ptr<Style>> styles;
};
using SWFFillStyleArray = SWFStyleArray<SWFFillStyle>;
using SWFLineStyleArray = SWFStyleArray<SWFLineStyle>;

struct SWFShapeWithStyle {
  void Write(SWFStream& stream) const;

  std::unique_ptr<SWFFillStyleArray> fillStyles;
  std::unique_ptr<SWFLineStyleArray> lineStyles;
  uint32_t numFillBits = 0;
  uint32_t numLineBits = 0;
  std::vector<std::unique_ptr<SWFShapeRecord>> records;
};

// Styles are added first, CloseStyles fixes the index widths, then records
// follow. Out of that order the calls stay harmless: a style added after
// closing is refused (result 0), and a record added or a tag written before
// closing closes the styles first.
class SWFDefineShape final : public SWFCharacter {
 public:
  explicit SWFDefineShape(std::unique_ptr<SWFRect> bounds);
  // Both return the new style's 1-based index, or 0 once closed.
  uint32_t AddLineStyle(int32_t width, std::unique_ptr<SWFColor> color);
  uint32_t AddFillStyle(std::unique_ptr<SWFColor> color);
  void CloseStyles();
  void AddRecord(std::unique_ptr<SWFShapeRecord> record);
  void Write(SWFStream& stream) const override;
  bool IsClosed() const { return shapeWithStyle_ != nullptr; }
  const SWFRect& Bounds() const { return *bounds_; }

 private:
  std::unique_ptr<SWFRect> bounds_;
  std::unique_ptr<SWFFillStyleArray> fillStyles_;
  std::unique_ptr<SWFLineStyleArray> lineStyles_;
  std::unique_ptr<SWFShapeWithStyle> shapeWithStyle_;
};

}  // namespace swfgen
