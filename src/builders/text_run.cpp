#include "builders/text_run.h"

#include <algorithm>

#include "swf/records.h"
#include "swf/twips.h"

namespace swfgen {

namespace {

// The bounds reach one height left of the first pen position, right of the
// last advance and above the baseline, and two heights below it.
int64_t Margin(int32_t height) { return TwipsFromPixels(height); }

bool BoundsFit(const MeasuredGlyphs& glyphs) {
  const int64_t margin = Margin(glyphs.height);
  return FitsBitField31(-margin) && FitsBitField31(glyphs.advance + margin) &&
         FitsBitField31(2 * margin);
}

// A continuation (every style record after the first) states the pen
// position, even 0, so each record pair says where its glyphs start. A pen
// beyond XOffset's signed 16 bits cannot be stated; without an XOffset a
// player carries the pen on from the previous glyph record, which draws the
// same line.
SWFTextStyleRecord StyleRecord(uint16_t fontId, int32_t height, uint32_t color,
                               bool continuation, int64_t penX) {
  SWFTextStyleRecord style{
      .FontID = fontId,
      .TextColor = Opaque(RGBFromValue(color)),
      .TextHeight = static_cast<uint16_t>(TwipsFromPixels(height))};
  if (continuation && penX <= INT16_MAX)
    style.XOffset = static_cast<int16_t>(penX);
  return style;
}

}  // namespace

// A glyph record counts its entries in 7 bits and draws from one font:
// longer texts, and texts whose characters lie in another font, continue in
// further records, each after a style record that names the font and moves
// the pen back to where the previous record left it.
std::optional<MeasuredGlyphs> MeasureGlyphs(const SelectedFont& font,
                                            std::string_view text,
                                            int32_t height,
                                            const FontSet& fonts,
                                            bool withInk) {
  MeasuredGlyphs measured;
  measured.height = height;
  // A height of 0 draws nothing but can be written.
  bool fits = height == 0 || TextHeightFits(height);
  measured.runs.resize(1);
  measured.runs.back().fontId = fonts.FirstFontId();
  const double scale = height * kEmUnitsToTwips;
  ForEachCode(text, font.page(), [&](const CodeUnit& unit) {
    const std::optional<FontSet::Glyph> glyph = fonts.Find(unit.code);
    const SelectedFont& face =
        glyph && glyph->face != nullptr ? *glyph->face : font;
    const double width = AdvanceTwips(face, unit.code, height);
    if (!glyph) return;  // not in the font: drawn as nothing
    const int64_t advance = TruncToInt64(width);
    if (const GlyphInk* ink = withInk ? fonts.InkOf(*glyph) : nullptr)
      AddInk(measured.ink, *ink, scale, static_cast<double>(measured.advance));
    if (!AdvanceFits(advance)) fits = false;
    const auto entryAdvance = static_cast<uint16_t>(advance);
    GlyphRun& run = measured.runs.back();
    if (run.glyphs.GlyphEntries.empty()) {
      run.fontId = glyph->fontId;  // the first run starts in any font
    }
    const SWFGlyphEntry entry{glyph->index, entryAdvance};
    if (run.fontId != glyph->fontId || !run.glyphs.AddGlyph(entry)) {
      GlyphRun& next = measured.runs.emplace_back();
      next.fontId = glyph->fontId;
      next.penX = measured.advance;
      // An empty record always takes a glyph.
      [[maybe_unused]] const bool added = next.glyphs.AddGlyph(entry);
    }
    measured.advance += advance;
  });
  if (!fits || !BoundsFit(measured)) return std::nullopt;
  return measured;
}

std::unique_ptr<SWFDefineText2> DefineTextRun(MeasuredGlyphs glyphs,
                                              uint32_t color) {
  const int64_t margin = Margin(glyphs.height);
  auto text = std::make_unique<SWFDefineText2>();
  text->TextBounds = {.Xmin = BitField31(-margin),
                      .Xmax = BitField31(glyphs.advance + margin),
                      .Ymin = BitField31(-margin),
                      .Ymax = BitField31(2 * margin)};
  text->TextRecords.reserve(2 * glyphs.runs.size());
  for (GlyphRun& run : glyphs.runs) {
    const bool continuation = &run != &glyphs.runs.front();
    text->TextRecords.emplace_back(
        StyleRecord(run.fontId, glyphs.height, color, continuation, run.penX));
    text->TextRecords.emplace_back(std::move(run.glyphs));
  }
  return text;
}

std::unique_ptr<SWFDefineText2> DefineTextLines(
    std::vector<MeasuredGlyphs> lines, uint32_t color, int64_t lineStep) {
  if (lines.empty() || lineStep * int64_t(lines.size() - 1) > INT16_MAX)
    return nullptr;
  int64_t widest = 0;
  for (const MeasuredGlyphs& line : lines)
    widest = std::max(widest, line.advance);
  const int32_t height = lines.front().height;
  const int64_t below = lineStep * static_cast<int64_t>(lines.size() - 1);
  const int64_t margin = Margin(height);
  if (!FitsBitField31(widest + margin) || !FitsBitField31(2 * margin + below))
    return nullptr;
  auto text = std::make_unique<SWFDefineText2>();
  text->TextBounds = {.Xmin = BitField31(-margin),
                      .Xmax = BitField31(widest + margin),
                      .Ymin = BitField31(-margin),
                      .Ymax = BitField31(2 * margin + below)};
  for (size_t l = 0; l < lines.size(); ++l) {
    for (GlyphRun& run : lines[l].runs) {
      const bool first = &run == &lines[l].runs.front();
      SWFTextStyleRecord style =
          StyleRecord(run.fontId, height, color, l > 0 || !first, run.penX);
      // A line starts back at the left, one step lower.
      if (l > 0 && first) style.YOffset = static_cast<int16_t>(lineStep * l);
      text->TextRecords.emplace_back(style);
      text->TextRecords.emplace_back(std::move(run.glyphs));
    }
  }
  return text;
}

}  // namespace swfgen
