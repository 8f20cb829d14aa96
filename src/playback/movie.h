// A movie as the exporter reads it back: the model of its file (src/swf),
// and an index over it: the characters its defining tags declare, by id,
// and the control tags and actions of each frame of each timeline. The
// records stay the model's; what playing computes with (matrices and
// colour transforms as doubles, which hold the 16.16 and 8.8 fields
// exactly) is made from them where it is used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "playback/bitmaps.h"
#include "swf/button.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/font_tags.h"
#include "swf/morph_shape.h"
#include "swf/movie_file.h"
#include "swf/text.h"

namespace swfgen::playback {

// MATRIX: (x, y) -> (a x + c y + tx, b x + d y + ty); a = ScaleX,
// b = RotateSkew0, c = RotateSkew1, d = ScaleY, translation in twips.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Matrix&) const = default;
  bool IsIdentity() const { return *this == Matrix{}; }
  // False when a term is infinite or not a number.
  bool IsFinite() const;
  // This matrix applied after inner: the parent of a nested placement.
  Matrix Then(const Matrix& inner) const;
  double ScaleFactor() const;  // the larger of the two axis scales
};

Matrix MatrixOf(const SWFMatrix& matrix);

// CXFORM(WITHALPHA): each channel becomes channel * mult + add, clamped.
struct ColorTransform {
  double mult[4] = {1, 1, 1, 1};  // red, green, blue, alpha
  double add[4] = {0, 0, 0, 0};   // in channel units, 0..255
  bool operator==(const ColorTransform&) const = default;
  bool IsIdentity() const { return *this == ColorTransform{}; }
  // Only alpha changes: the colours keep their red, green and blue.
  bool ChangesAlphaOnly() const;
  SWFRGBA Apply(SWFRGBA color) const;
  // This transform applied after inner.
  ColorTransform Then(const ColorTransform& inner) const;
};

ColorTransform ColorTransformOf(const SWFCxformWithAlpha& cxform);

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

// One display-list tag of a frame, in file order: a PlaceObject,
// PlaceObject2, RemoveObject or RemoveObject2. Its matrix and colour
// transform stay in the movie's bytes, read again when wanted (ValuesOf):
// a long timeline keeps some 16 bytes a tag, not the tag.
struct Placement {
  enum Kind : uint8_t { Place, Remove } kind = Place;
  bool move = false;  // changes the object at the depth
  bool hasMatrix = false;
  bool hasCxform = false;
  uint16_t depth = 0;
  std::optional<CharacterId> characterId;
  std::optional<uint16_t> clipDepth;
  uint32_t offset = 0;  // of its tag: movies are at most 256 MiB
};

struct Frame {
  std::vector<Placement> placements;
  std::vector<Action> actions;  // its DoActions, run after the placements
  std::string label;
};

struct Sprite {
  std::vector<Frame> frames;
  bool placesSprites = false;  // a frame of it places a sprite
};

// A DefineFont, DefineFont2 or DefineFont3 with the codes and name its
// DefineFontInfo gives, if it has one.
struct Font {
  std::string tagName;       // DefineFont, DefineFont2 or DefineFont3
  double unitsPerEm = 1024;  // 20480 for DefineFont3
  std::string name;          // as stored: Shift-JIS, ANSI or UTF-8 bytes
  const std::vector<SWFShape>* glyphs = nullptr;
  std::vector<uint16_t> codes;  // from the font or its DefineFontInfo
  // How codes read: Unicode as UCS-2 (version 6 and later, or flagged
  // neither Shift-JIS nor ANSI), ShiftJis or Ansi (CP1252); nothing for a
  // font without codes.
  std::optional<FontEncoding> encoding;
  // DefineFont2 and DefineFont3: the advances and metrics, if it has them,
  // and its style, which a text field's HTML picks fonts by.
  const SWFFontLayout* layout = nullptr;
  bool bold = false;
  bool italic = false;
  size_t GlyphCount() const { return glyphs ? glyphs->size() : 0; }
};

// A DefineButton or DefineButton2: its records (a DefineButton's with the
// colour transforms of its DefineButtonCxform) and the actions it runs on
// release.
struct Button {
  std::vector<SWFButtonRecord> records;
  std::vector<Action> releaseActions;  // OverDownToOverUp
};

using Character = std::variant<const SWFDefineShape*, const SWFDefineText2*,
                               Font, Button, Sprite>;

// A tag as inspect lists it: where it stands, its code and length, the
// character it defines, and what the export says of a tag it does not
// draw.
struct TagSeen {
  uint16_t code = 0;
  CharacterId id = 0;      // of a defining tag
  CharacterId sprite = 0;  // the sprite it is in; 0: the main timeline
  uint32_t frame = 1;      // of its timeline, 1-based
  uint32_t offset = 0;     // of its RECORDHEADER
  uint32_t length = 0;     // of its body
  std::string exportNote;  // empty: the export reads it
};

struct Movie {
  // The uncompressed movie, which the placements are read from again.
  std::vector<uint8_t> data;
  // The defining tags read; the characters point into them. The control
  // tags are kept as the frames' placements, actions and labels.
  SWFMovieFile file;
  uint8_t version = 0;
  bool compressed = false;
  uint32_t fileLength = 0;  // as the header says: the uncompressed length
  SWFRect frameSize;
  double frameRate = 0;     // frames per second
  uint16_t frameCount = 0;  // as the header says
  std::optional<SWFRGB> background;
  std::map<CharacterId, Character> characters;
  // The text fields (DefineEditText) laid out as the texts they show first,
  // and the system faces of the device fonts they are drawn in: glyphs at
  // the 1024 em, with their advances and metrics.
  std::vector<std::unique_ptr<SWFDefineText2>> fieldTexts;
  struct DeviceFace {
    std::vector<SWFShape> glyphs;
    SWFFontLayout layout;
  };
  std::vector<std::unique_ptr<DeviceFace>> deviceFaces;
  // The morph shapes by id, and the shapes they are drawn as, one for each
  // ratio they are placed at (placed under ids of their own).
  std::map<CharacterId, const SWFDefineMorphShape*> morphs;
  std::vector<std::unique_ptr<SWFDefineShape>> morphShapes;
  // The bitmaps by id, which shapes' bitmap fills draw, and the tables the
  // movie's DefineBits share.
  std::map<CharacterId, Bitmap> bitmaps;
  const std::vector<uint8_t>* jpegTables = nullptr;
  // What the export draws otherwise than the movie's player would, or
  // leaves out, said to the user: a device font's face, a sound.
  std::vector<std::string> warnings;
  // Where each character was defined: its tag's code and the frame of the
  // main timeline (0-based).
  struct Definition {
    uint16_t tag = 0;
    uint32_t frame = 0;
  };
  std::map<CharacterId, Definition> definedBy;
  std::vector<Frame> frames;  // one per ShowFrame of the main timeline
  bool hasSprites = false;
  bool placesSprites = false;  // a frame of the main timeline places a sprite
  // Read for inspect: every tag in file order, and what the export says of
  // what it cannot draw that belongs to no one tag.
  std::vector<TagSeen> tags;
  std::vector<std::string> refusals;

  // The character of id as a T (SWFDefineShape, SWFDefineText2, Font,
  // Button or Sprite), or null.
  template <class T>
  const T* Find(CharacterId id) const {
    auto it = characters.find(id);
    if (it == characters.end()) return nullptr;
    if constexpr (std::is_same_v<T, SWFDefineShape> ||
                  std::is_same_v<T, SWFDefineText2>) {
      const T* const* tag = std::get_if<const T*>(&it->second);
      return tag ? *tag : nullptr;
    } else {
      return std::get_if<T>(&it->second);
    }
  }
};

// One style table of a shape: its fill and line style arrays.
struct StyleTable {
  const SWFFillStyles* fills = nullptr;
  const SWFLineStyles* lines = nullptr;
};

// The style tables of a shape, in the order its records reach them: its
// own, then those of each StateNewStyles record.
// The matrix and the colour transform a placement gives, if any.
struct PlacedValues {
  std::optional<SWFMatrix> matrix;
  std::optional<SWFCxformWithAlpha> cxform;
};
PlacedValues ValuesOf(const Movie& movie, const Placement& placement);

std::vector<StyleTable> StyleTablesOf(const SWFShapeWithStyle& shape);

// One run of glyphs of a DefineText, styles resolved: the font, height and
// colour in force and the pen position where the run starts.
struct TextRun {
  CharacterId fontId = 0;
  uint16_t height = 0;  // twips
  SWFRGBA color;
  int64_t x = 0, y = 0;  // twips, in the text's own space
  struct Entry {
    uint32_t glyph = 0;
    int32_t advance = 0;
  };
  std::vector<Entry> glyphs;
};

// A text's records as the runs they draw: each style carries on into the
// records after it, and the pen moves by every advance.
std::vector<TextRun> TextRuns(const SWFDefineText2& text);

}  // namespace swfgen::playback
