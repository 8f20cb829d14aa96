// DefineFont (10): one glyph shape per character; DefineFontInfo (13): the
// face name and the character code of each glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swf/shape.h"
#include "swf/tag.h"

namespace swfgen {

enum FontEncoding : uint16_t { ShiftJIS = 1, Unicode = 2, ANSI = 3 };

class SWFDefineFont final : public SWFCharacter {
 public:
  // Gives the glyph the font's index widths (1 and 0) and takes it.
  void AddGlyph(std::unique_ptr<SWFShape> shape);
  // Room for count glyphs, so that a font's lists are allocated once.
  void ReserveGlyphs(size_t count);
  void Write(SWFStream& stream) const override;
  bool CanWrite() const override { return OffsetsFit(); }
  bool CanRefuseWrite() const override { return true; }
  // False when the 16-bit offset table cannot address every glyph: such a
  // font must not be written.
  [[nodiscard]] bool OffsetsFit() const;
  size_t GlyphCount() const { return glyphs_.size(); }
  const std::vector<std::unique_ptr<SWFShape>>& Glyphs() const {
    return glyphs_;
  }
  // The bytes each glyph takes in the font body, in glyph order.
  const std::vector<uint32_t>& GlyphSizes() const { return glyphSizes_; }

 private:
  std::vector<std::unique_ptr<SWFShape>> glyphs_;
  // Every glyph serialised once, when it was added, back to back (each ends
  // byte-aligned); Write copies these bytes instead of writing the shapes
  // again.
  SWFStream glyphBytes_;
  std::vector<uint32_t> glyphSizes_;  // bytes of each glyph as written
  uint32_t glyphFillBits_ = 1;
  uint32_t glyphLineBits_ = 0;
};

class SWFDefineFontInfo final : public SWFCharacter {
 public:
  // Takes an id of its own, which is never written. The name is kept up to
  // its NUL and cut on a character boundary to fit its one-byte length.
  SWFDefineFontInfo(std::string_view name, uint16_t fontId, uint16_t encoding,
                    uint16_t italic, uint16_t bold);
  void SetFontId(uint16_t fontId) { fontId_ = fontId; }
  size_t AddCode(uint16_t code);
  void ReserveCodes(size_t count) { codes_.reserve(count); }
  void Write(SWFStream& stream) const override;
  const std::vector<uint16_t>& Codes() const { return codes_; }

 private:
  std::string name_;
  uint16_t encoding_;
  uint16_t italic_;
  uint16_t bold_;
  std::vector<uint16_t> codes_;
  uint16_t fontId_;
};

}  // namespace swfgen
