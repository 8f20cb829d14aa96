/*
 * Converts what the SWF tags store into the values playback computes with. Fixed-point matrices
 * and colour transforms become doubles that can be chained, outer on inner, and a placement's
 * values are read from its tag again on request. Actions are spelled from one table in three
 * forms. Shapes and texts are flattened too: style tables into one indexed list, and text records
 * into runs that each carry their full style.
 */
#include "playback/movie.h"

#include <algorithm>
#include <cmath>

#include "swf/overloaded.h"

namespace swfgen::playback {

namespace {

// 16.16 matrix terms and 8.8 multiply terms.
constexpr double kFixed16 = 65536;
constexpr double kFixed8 = 256;

}  // namespace

// Parts absent from the record keep Matrix's defaults. Scale and skew are divided down, so 98304
// becomes 1.5, while the translation is copied undivided and stays in twips.
Matrix MatrixOf(const SWFMatrix& matrix) {
  Matrix m;
  if (matrix.Scale) {
    m.a = matrix.Scale->ScaleX / kFixed16;
    m.d = matrix.Scale->ScaleY / kFixed16;
  }
  if (matrix.Rotate) {
    m.b = matrix.Rotate->RotateSkew0 / kFixed16;
    m.c = matrix.Rotate->RotateSkew1 / kFixed16;
  }
  if (matrix.Translate) {
    m.tx = matrix.Translate->TranslateX;
    m.ty = matrix.Translate->TranslateY;
  }
  return m;
}

// Only the multipliers are fixed point: a stored 128 means 0.5. The add terms are already in
// colour steps on the 0 to 255 scale.
ColorTransform ColorTransformOf(const SWFCxformWithAlpha& cxform) {
  ColorTransform t;
  if (const auto& mult = cxform.MultTerms) {
    const int32_t terms[4] = {mult->RedMultTerm, mult->GreenMultTerm,
                              mult->BlueMultTerm, mult->AlphaMultTerm};
    for (int i = 0; i < 4; ++i) t.mult[i] = terms[i] / kFixed8;
  }
  if (const auto& add = cxform.AddTerms) {
    const int32_t terms[4] = {add->RedAddTerm, add->GreenAddTerm,
                              add->BlueAddTerm, add->AlphaAddTerm};
    for (int i = 0; i < 4; ++i) t.add[i] = terms[i];
  }
  return t;
}

PlacedValues ValuesOf(const Movie& movie, const Placement& placement) {
  PlacedValues values;
  // With neither value present there is nothing to fetch, so the tag isn't parsed.
  if (!placement.hasMatrix && !placement.hasCxform) return values;
  // The tag was read whole once: read again, it reads the same.
  uint16_t code = 0;
  SWFReader body = TagBodyAt(movie.data, placement.offset, code);
  // TagBodyAt reports the tag's code, which selects the reader, since the first PlaceObject has a
  // layout of its own.
  if (code == static_cast<uint16_t>(TagCode::PlaceObject)) {
    SWFPlaceObject place = ReadPlaceObject(body);
    values.matrix = place.Matrix;
    values.cxform = place.ColorTransform;
  } else {
    SWFPlaceObject2 place = ReadPlaceObject2(
        body, code == static_cast<uint16_t>(TagCode::PlaceObject3) ? 3 : 2);
    values.matrix = place.Matrix;
    values.cxform = place.ColorTransform;
  }
  return values;
}

bool Matrix::IsFinite() const {
  for (double term : {a, b, c, d, tx, ty})
    if (!std::isfinite(term)) return false;
  return true;
}

// The result applies inner first and this matrix second, so the order matters: inner's translation
// goes through this matrix's scale and skew. With a = 2 and tx = 10 here and inner.tx = 5, tx
// becomes 20.
Matrix Matrix::Then(const Matrix& inner) const {
  Matrix m;
  m.a = a * inner.a + c * inner.b;
  m.b = b * inner.a + d * inner.b;
  m.c = a * inner.c + c * inner.d;
  m.d = b * inner.c + d * inner.d;
  m.tx = a * inner.tx + c * inner.ty + tx;
  m.ty = b * inner.tx + d * inner.ty + ty;
  return m;
}

// The longer of the two transformed unit axes: a = 3 and b = 4 give 5 for the x axis, even where
// the matrix also rotates.
double Matrix::ScaleFactor() const {
  return std::max(std::hypot(a, b), std::hypot(c, d));
}

// Also true for a transform that changes nothing, as alpha isn't looked at. Exact comparison works
// because a stored 256 divides to exactly 1.
bool ColorTransform::ChangesAlphaOnly() const {
  for (int i = 0; i < 3; ++i)
    if (mult[i] != 1 || add[i] != 0) return false;
  return true;
}

SWFRGBA ColorTransform::Apply(SWFRGBA color) const {
  const uint8_t in[4] = {color.Red, color.Green, color.Blue, color.Alpha};
  uint8_t out[4];
  for (int i = 0; i < 4; ++i) {
    // Clamping comes before the narrowing to a byte: 200 * 1.5 = 300 ends as 255 rather than
    // wrapping.
    const double value = std::clamp(in[i] * mult[i] + add[i], 0.0, 255.0);
    out[i] = static_cast<uint8_t>(std::lround(value));
  }
  return {out[0], out[1], out[2], out[3]};
}

// Inner acts first, so its add terms are scaled by this multiplier: inner 0.5 and +20 under 2 and
// +10 gives 1 and +50. Nothing is clamped between the two.
ColorTransform ColorTransform::Then(const ColorTransform& inner) const {
  ColorTransform t;
  for (int i = 0; i < 4; ++i) {
    t.mult[i] = mult[i] * inner.mult[i];
    t.add[i] = inner.add[i] * mult[i] + add[i];
  }
  return t;
}

namespace {

// Each action's names, in the order of Action::Op.
struct ActionNames {
  const char* name;
  const char* words;
  char code;
};
// Indexed directly by op, so a new action needs its row at the matching position.
constexpr ActionNames kActionNames[] = {
    {"Stop", "Stop", 'S'},
    {"Play", "Play", 'P'},
    {"NextFrame", "Next frame", 'n'},
    {"PreviousFrame", "Previous frame", 'p'},
    {"GotoFrame", "Go to frame", 'g'},
};

}  // namespace

std::string Action::Name() const {
  const std::string name = kActionNames[op].name;
  // Readers see frames counted from 1: a stored frame 4 is shown as 5.
  return op == GotoFrame ? name + " " + std::to_string(frame + 1) : name;
}

std::string Action::Words() const {
  const std::string words = kActionNames[op].words;
  return op == GotoFrame ? words + " " + std::to_string(frame + 1) : words;
}

std::string Action::Code() const {
  const std::string code(1, kActionNames[op].code);
  // Here the frame stays counted from 0, and the semicolon ends the number so that codes can be
  // strung together: frame 4 gives "g4;".
  return op == GotoFrame ? code + std::to_string(frame) + ";" : code;
}

// Entry 0 is the shape's own styles and later entries follow NewStyles in order. The entries are
// pointers into the shape, so it must outlive the list.
std::vector<StyleTable> StyleTablesOf(const SWFShapeWithStyle& shape) {
  std::vector<StyleTable> tables;
  tables.reserve(1 + shape.NewStyles.size());
  tables.push_back({&shape.FillStyles, &shape.LineStyles});
  for (const SWFShapeStyles& styles : shape.NewStyles)
    tables.push_back({&styles.FillStyles, &styles.LineStyles});
  return tables;
}

std::vector<TextRun> TextRuns(const SWFDefineText2& text) {
  std::vector<TextRun> runs;
  TextRun style;  // what the records set, carried from one to the next
  for (const SWFTextRecord& record : text.TextRecords) {
    std::visit(
        Overloaded{
            [&](const SWFTextStyleRecord& change) {
              if (change.FontID) {
                style.fontId = *change.FontID;
                // The height is taken only along with a font; otherwise the earlier one carries
                // on.
                style.height = change.TextHeight;
              }
              if (change.TextColor) style.color = *change.TextColor;
              if (change.XOffset) style.x = *change.XOffset;
              if (change.YOffset) style.y = *change.YOffset;
            },
            [&](const SWFGlyphRecord& glyphs) {
              // Copied before x advances, so the run keeps its starting position.
              TextRun run = style;
              run.glyphs.reserve(glyphs.GlyphEntries.size());
              for (const SWFGlyphEntry& entry : glyphs.GlyphEntries) {
                run.glyphs.push_back({entry.GlyphIndex, entry.GlyphAdvance});
                // A following record without an XOffset continues where this one ended: from x =
                // 100, advances of 40 and 60 start it at 200.
                style.x += entry.GlyphAdvance;
              }
              if (!run.glyphs.empty()) runs.push_back(std::move(run));
            }},
        record);
  }
  return runs;
}

}  // namespace swfgen::playback
