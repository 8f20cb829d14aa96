// A movie as the exporter reads it back: its header, the characters its
// defining tags declare, and the control tags and actions of each frame.
// Units are the file's own: twips for coordinates, 16.16 matrices and 8.8
// colour transforms turned into doubles, which hold them exactly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace swfgen::playback {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Twips, as every coordinate of the file.
struct Rect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool operator==(const Rect&) const = default;
};

// MATRIX: (x, y) -> (a x + c y + tx, b x + d y + ty); a = ScaleX,
// b = RotateSkew0, c = RotateSkew1, d = ScaleY, translation in twips.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Matrix&) const = default;
  bool IsIdentity() const { return *this == Matrix{}; }
  // This matrix applied after inner: the parent of a nested placement.
  Matrix Then(const Matrix& inner) const;
  double ScaleFactor() const;  // the larger of the two axis scales
};

// CXFORM(WITHALPHA): each channel becomes channel * mult + add, clamped.
struct ColourTransform {
  double mult[4] = {1, 1, 1, 1};  // red, green, blue, alpha
  double add[4] = {0, 0, 0, 0};   // in channel units, 0..255
  bool operator==(const ColourTransform&) const = default;
  bool IsIdentity() const { return *this == ColourTransform{}; }
  // Only alpha changes: the colours keep their red, green and blue.
  bool ChangesAlphaOnly() const;
  Rgba Apply(Rgba colour) const;
  // This transform applied after inner.
  ColourTransform Then(const ColourTransform& inner) const;
};

struct GradientStop {
  uint8_t ratio = 0;
  Rgba colour;
  bool operator==(const GradientStop&) const = default;
};

enum class FillKind { Solid, LinearGradient, RadialGradient };
enum class Spread { Pad, Reflect, Repeat };

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba colour;                      // Solid
  Matrix matrix;                    // gradients: the gradient square's map
  Spread spread = Spread::Pad;      // gradients
  std::vector<GradientStop> stops;  // gradients
  bool operator==(const FillStyle&) const = default;
};

struct LineStyle {
  uint16_t width = 0;  // twips
  Rgba colour;
  bool operator==(const LineStyle&) const = default;
};

struct StyleTable {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
};

// One SHAPERECORD. Style indices are 1-based, 0 for none, as in the file.
struct ShapeRecord {
  enum Kind : uint8_t { StyleChange, Straight, Curved } kind = Straight;
  // StyleChange: which fields it sets.
  bool hasMove = false, hasFill0 = false, hasFill1 = false, hasLine = false;
  int32_t moveX = 0, moveY = 0;  // absolute, from the shape's origin
  uint32_t fill0 = 0, fill1 = 0, line = 0;
  // A StyleChange with NewStyles: index into Shape::styles (0 is the
  // shape's first table); -1 when the record keeps the current tables.
  int newStyles = -1;
  // Edges: deltas from the pen; a curve's control then anchor.
  int32_t dx = 0, dy = 0, anchorDx = 0, anchorDy = 0;
};

struct Shape {
  Rect bounds;
  std::vector<StyleTable> styles;  // [0] the initial table, then NewStyles
  std::vector<ShapeRecord> records;
};

struct Glyph {
  std::vector<ShapeRecord> records;  // one implied fill style
};

struct Font {
  std::string tagName;       // DefineFont, DefineFont2 or DefineFont3
  double unitsPerEm = 1024;  // 20480 for DefineFont3
  std::string name;          // as stored: Shift-JIS, ANSI or UTF-8 bytes
  std::vector<Glyph> glyphs;
  std::vector<uint16_t> codes;  // from the font or its DefineFontInfo
  // How codes read: UCS-2 (version 6 and later, or flagged neither
  // Shift-JIS nor ANSI), Shift-JIS or ANSI (CP1252); Unknown for a font
  // without codes.
  enum class Encoding {
    Unknown,
    ShiftJis,
    Ansi,
    Ucs2
  } encoding = Encoding::Unknown;
};

// One run of glyphs of a DefineText, styles resolved: the font, height and
// colour in force and the pen position where the run starts.
struct TextRun {
  uint16_t fontId = 0;
  uint16_t height = 0;  // twips
  Rgba colour;
  int32_t x = 0, y = 0;  // twips, in the text's own space
  struct Entry {
    uint32_t glyph = 0;
    int32_t advance = 0;
  };
  std::vector<Entry> glyphs;
};

struct Text {
  Rect bounds;
  Matrix matrix;
  std::vector<TextRun> runs;
};

// The frame and button scripts the exporter plays: all else is refused.
struct Action {
  enum Op : uint8_t { Stop, Play, NextFrame, PreviousFrame, GotoFrame } op;
  uint32_t frame = 0;  // GotoFrame: 0-based
  bool operator==(const Action&) const = default;

  // "GotoFrame 3": the action as the format names it, frames 1-based.
  std::string Name() const;
  // "Go to frame 3": what it does, in words for a button's label.
  std::string Words() const;
  // "g2;": the code a page's script runs (S, P, n, p, or gN; with N
  // 0-based).
  std::string Code() const;
};

struct ButtonRecord {
  bool up = false, over = false, down = false, hitTest = false;
  uint16_t characterId = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColourTransform cxform;
};

struct Button {
  std::vector<ButtonRecord> records;
  std::vector<Action> releaseActions;  // OverDownToOverUp
};

// One control tag of a frame, in file order.
struct Placement {
  enum Kind : uint8_t { Place, Remove } kind = Place;
  uint16_t depth = 0;
  bool move = false;  // changes the object at the depth
  std::optional<uint16_t> characterId;
  std::optional<Matrix> matrix;
  std::optional<ColourTransform> cxform;
  std::optional<uint16_t> clipDepth;
  uint64_t offset = 0;  // of its tag, for a message
};

struct Frame {
  std::vector<Placement> placements;
  std::vector<Action> actions;  // its DoActions, run after the placements
  std::string label;
};

struct Sprite {
  std::vector<Frame> frames;
};

using Character = std::variant<Shape, Font, Text, Button, Sprite>;

struct Movie {
  uint8_t version = 0;
  bool compressed = false;
  uint32_t fileLength = 0;  // as the header says: the uncompressed length
  Rect frameSize;
  double frameRate = 0;     // frames per second
  uint16_t frameCount = 0;  // as the header says
  std::optional<Rgba> background;
  std::map<uint16_t, Character> characters;
  // Where each character was defined: its tag's code and the frame of the
  // main timeline (0-based).
  struct Definition {
    uint16_t tag = 0;
    uint32_t frame = 0;
  };
  std::map<uint16_t, Definition> definedBy;
  std::vector<Frame> frames;  // one per ShowFrame of the main timeline

  template <class T>
  const T* Find(uint16_t id) const {
    auto it = characters.find(id);
    return it == characters.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

}  // namespace swfgen::playback
