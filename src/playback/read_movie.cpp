#include "playback/read_movie.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "playback/bit_reader.h"
#include "playback/movie_error.h"
#include "playback/read_actions.h"
#include "playback/tag_table.h"

namespace swfgen::playback {
namespace {

// Signature, version and file length come before the part CWS compresses.
constexpr size_t kFilePrefix = 8;

// ---- basic records ----

Rect ReadRect(BitReader& in) {
  const unsigned n = in.Bits(5);
  Rect rect;
  rect.xMin = in.SignedBits(n);
  rect.xMax = in.SignedBits(n);
  rect.yMin = in.SignedBits(n);
  rect.yMax = in.SignedBits(n);
  in.Align();
  return rect;
}

Matrix ReadMatrix(BitReader& in) {
  Matrix m;
  if (in.Bits(1)) {
    const unsigned n = in.Bits(5);
    m.a = in.FixedBits(n);
    m.d = in.FixedBits(n);
  }
  if (in.Bits(1)) {
    const unsigned n = in.Bits(5);
    m.b = in.FixedBits(n);
    m.c = in.FixedBits(n);
  }
  const unsigned n = in.Bits(5);
  m.tx = in.SignedBits(n);
  m.ty = in.SignedBits(n);
  in.Align();
  return m;
}

// CXFORM, or CXFORMWITHALPHA when withAlpha.
ColourTransform ReadCxform(BitReader& in, bool withAlpha) {
  ColourTransform cx;
  const bool hasAdd = in.Bits(1), hasMult = in.Bits(1);
  const unsigned n = in.Bits(4);
  const int channels = withAlpha ? 4 : 3;
  if (hasMult)
    for (int i = 0; i < channels; ++i) cx.mult[i] = in.SignedBits(n) / 256.0;
  if (hasAdd)
    for (int i = 0; i < channels; ++i) cx.add[i] = in.SignedBits(n);
  in.Align();
  return cx;
}

Rgba ReadRgb(BitReader& in) {
  Rgba c;
  c.r = in.U8();
  c.g = in.U8();
  c.b = in.U8();
  return c;
}

Rgba ReadRgba(BitReader& in) {
  Rgba c = ReadRgb(in);
  c.a = in.U8();
  return c;
}

// ---- the reading of one movie ----

// The header after the prefix: the frame's size, rate and count.
void ReadFrameHeader(BitReader& in, Movie& movie) {
  movie.frameSize = ReadRect(in);
  movie.frameRate = in.U16() / 256.0;  // 8.8 fixed point
  movie.frameCount = in.U16();
}

// The most the header takes: the prefix, a RECT of four 31-bit fields, the
// rate and the count.
constexpr size_t kMaxHeaderBytes = kFilePrefix + (5 + 4 * 31 + 7) / 8 + 4;

// Where a tag stands: its frame, and the sprite it is in.
struct Place {
  uint32_t frame = 1;   // of the main timeline
  uint16_t sprite = 0;  // 0: the main timeline
  uint32_t spriteFrame = 1;
  std::string Name() const {
    std::string name = "frame " + std::to_string(frame);
    if (sprite)
      name = "frame " + std::to_string(spriteFrame) + " of sprite " +
             std::to_string(sprite) + " (placed in " + name + ")";
    return name;
  }
};

class MovieReader {
 public:
  MovieReader(std::span<const uint8_t> data, Movie& movie)
      : data_(data), movie_(movie) {}

  void Read() {
    BitReader in(data_, kFilePrefix, data_.size());
    ReadFrameHeader(in, movie_);
    Place place;
    ReadTimeline(in, movie_.frames, place);
  }

 private:
  struct TagHeader {
    uint16_t code = 0;
    size_t start = 0;  // of the header
    size_t length = 0;
  };

  TagHeader ReadTagHeader(BitReader& in) {
    TagHeader tag;
    tag.start = in.Offset();
    const uint16_t codeAndLength = in.U16();
    tag.code = codeAndLength >> 6;
    tag.length = codeAndLength & 0x3F;
    if (tag.length == 0x3F) tag.length = in.U32();
    if (tag.length > in.Remaining())
      ThrowMalformed(tag.start, TagLabel(tag.code) + " says it is " +
                                    std::to_string(tag.length) +
                                    " bytes long, past the end of the movie");
    return tag;
  }

  // Tags up to End: the main timeline's, or a sprite's.
  void ReadTimeline(BitReader& in, std::vector<Frame>& frames, Place place) {
    Frame frame;
    std::vector<std::pair<size_t, ReadAction>> pending;  // label gotos
    for (;;) {
      if (in.Remaining() == 0)
        ThrowMalformed(in.Offset(), place.sprite
                                        ? "the sprite ends without its End tag"
                                        : "the movie ends without its End tag");
      const TagHeader tag = ReadTagHeader(in);
      BitReader body = in.Sub(tag.length);
      if (tag.code == static_cast<uint16_t>(Tag::End)) break;
      if (tag.code == static_cast<uint16_t>(Tag::ShowFrame)) {
        frames.push_back(std::move(frame));
        frame = Frame{};
        ++(place.sprite ? place.spriteFrame : place.frame);
        continue;
      }
      try {
        ReadTag(tag, body, frame, place, pending, frames.size());
      } catch (const MovieError& error) {
        if (error.kind() != MovieError::Kind::Malformed) throw;
        throw MovieError(MovieError::Kind::Malformed,
                         std::string(error.what()) + ", in " +
                             TagLabel(tag.code) + " at byte " +
                             std::to_string(tag.start) + " (" + place.Name() +
                             ")");
      }
    }
    ResolveLabels(frames, pending, place);
  }

  void ResolveLabels(std::vector<Frame>& frames,
                     std::vector<std::pair<size_t, ReadAction>>& pending,
                     const Place& place) {
    for (auto& [index, read] : pending) {
      const std::string& label = read.label;
      auto labelled =
          std::find_if(frames.begin(), frames.end(),
                       [&](const Frame& f) { return f.label == label; });
      if (labelled == frames.end()) {
        Place at = place;
        (place.sprite ? at.spriteFrame : at.frame) =
            static_cast<uint32_t>(index + 1);
        ThrowRefused(at.Name(), "GotoFrame2 goes to the label '" + read.label +
                                    "', which no frame has");
      }
      read.action.frame = static_cast<uint32_t>(labelled - frames.begin());
      if (index < frames.size()) frames[index].actions.push_back(read.action);
    }
  }

  void ReadTag(const TagHeader& tag, BitReader& body, Frame& frame,
               const Place& place,
               std::vector<std::pair<size_t, ReadAction>>& pending,
               size_t frameIndex) {
    const TagInfo info = LookUpTag(tag.code);
    if (info.use == TagUse::Skip) return;
    place_ = place;
    tagCode_ = tag.code;
    if (info.use == TagUse::Refuse)
      ThrowRefused(place.Name(),
                   TagLabel(tag.code) + " cannot be exported: " + info.reason);
    const Tag code = static_cast<Tag>(tag.code);
    switch (code) {
      case Tag::PlaceObject:
        frame.placements.push_back(ReadPlaceObject(body));
        frame.placements.back().offset = tag.start;
        return;
      case Tag::PlaceObject2:
        frame.placements.push_back(ReadPlaceObject2(body, place));
        frame.placements.back().offset = tag.start;
        return;
      case Tag::RemoveObject:
        body.U16();  // the character id: the depth alone says what goes
        frame.placements.push_back(Removal(body.U16()));
        return;
      case Tag::RemoveObject2:
        frame.placements.push_back(Removal(body.U16()));
        return;
      case Tag::DoAction:
        if (as3_)
          ThrowRefused(place.Name(),
                       "DoAction in an ActionScript 3 movie, whose player "
                       "does not run it");
        for (ReadAction& read : ReadActions(body, place.Name())) {
          if (read.label.empty())
            frame.actions.push_back(read.action);
          else
            pending.emplace_back(frameIndex, read);
        }
        return;
      case Tag::FrameLabel:
        frame.label = body.String();
        return;
      default:
        break;
    }
    if (place.sprite)
      ThrowMalformed(tag.start, TagLabel(tag.code) + " inside a DefineSprite");
    switch (code) {
      case Tag::SetBackgroundColor: {
        const Rgba colour = ReadRgb(body);
        if (movie_.background && !(*movie_.background == colour))
          ThrowRefused(place.Name(),
                       "SetBackgroundColor changes the background colour "
                       "during the movie");
        movie_.background = colour;
        return;
      }
      case Tag::FileAttributes:
        as3_ = body.U32() & 0x08;
        return;
      case Tag::DefineShape:
        return Define(body, tag, place, ReadDefineShape(body, 1));
      case Tag::DefineShape2:
        return Define(body, tag, place, ReadDefineShape(body, 2));
      case Tag::DefineShape3:
        return Define(body, tag, place, ReadDefineShape(body, 3));
      case Tag::DefineFont:
        return Define(body, tag, place, ReadDefineFont(body));
      case Tag::DefineFont2:
      case Tag::DefineFont3:
        return Define(body, tag, place, ReadDefineFont2(body, code));
      case Tag::DefineFontInfo:
      case Tag::DefineFontInfo2:
        return ReadDefineFontInfo(body, code == Tag::DefineFontInfo2);
      case Tag::DefineText:
        return Define(body, tag, place, ReadDefineText(body, false));
      case Tag::DefineText2:
        return Define(body, tag, place, ReadDefineText(body, true));
      case Tag::DefineButton:
        return Define(body, tag, place, ReadDefineButton(body, place));
      case Tag::DefineButton2:
        return Define(body, tag, place, ReadDefineButton2(body, place));
      case Tag::DefineButtonCxform:
        return ReadDefineButtonCxform(body);
      case Tag::DefineSprite:
        return DefineSprite(body, tag, place);
      default:
        ThrowMalformed(tag.start, "unexpected " + TagLabel(tag.code));
    }
  }

  // A defining tag's character, under the id read first. As players do,
  // the first definition of an id stands.
  template <class T>
  void Define(BitReader&, const TagHeader& tag, const Place& place,
              std::pair<uint16_t, T> defined) {
    if (movie_.characters.count(defined.first)) return;
    movie_.characters.emplace(defined.first, std::move(defined.second));
    movie_.definedBy.emplace(defined.first,
                             Movie::Definition{tag.code, place.frame - 1});
  }

  // ---- shapes ----

  // FILLSTYLEARRAY and LINESTYLEARRAY of a DefineShape of shapeVersion.
  StyleTable ReadStyles(BitReader& in, int shapeVersion) {
    StyleTable table;
    const size_t fills = ReadStyleCount(in, shapeVersion);
    for (size_t i = 0; i < fills; ++i)
      table.fills.push_back(ReadFillStyle(in, shapeVersion));
    const size_t lines = ReadStyleCount(in, shapeVersion);
    for (size_t i = 0; i < lines; ++i) {
      LineStyle line;
      line.width = in.U16();
      line.colour = shapeVersion >= 3 ? ReadRgba(in) : ReadRgb(in);
      table.lines.push_back(line);
    }
    return table;
  }

  static size_t ReadStyleCount(BitReader& in, int shapeVersion) {
    const size_t count = in.U8();
    return count == 0xFF && shapeVersion >= 2 ? in.U16() : count;
  }

  FillStyle ReadFillStyle(BitReader& in, int shapeVersion) {
    const size_t at = in.Offset();
    FillStyle fill;
    const uint8_t type = in.U8();
    switch (type) {
      case 0x00:
        fill.colour = shapeVersion >= 3 ? ReadRgba(in) : ReadRgb(in);
        return fill;
      case 0x10:
      case 0x12:
        fill.kind =
            type == 0x10 ? FillKind::LinearGradient : FillKind::RadialGradient;
        ReadGradient(in, shapeVersion, fill, at);
        return fill;
      case 0x13:
        Refuse("a focal radial gradient fill");
      case 0x40:
      case 0x41:
      case 0x42:
      case 0x43:
        Refuse("a bitmap fill");
      default:
        ThrowMalformed(at, "fill style type " + std::to_string(type));
    }
  }

  void ReadGradient(BitReader& in, int shapeVersion, FillStyle& fill,
                    size_t at) {
    fill.matrix = ReadMatrix(in);
    const uint8_t flags = in.U8();
    switch (flags >> 6) {
      case 0:
        fill.spread = Spread::Pad;
        break;
      case 1:
        fill.spread = Spread::Reflect;
        break;
      case 2:
        fill.spread = Spread::Repeat;
        break;
      default:
        ThrowMalformed(at, "a gradient with spread mode 3");
    }
    if ((flags >> 4 & 3) != 0) Refuse("a gradient interpolated in linear RGB");
    for (unsigned i = 0; i < (flags & 0x0F); ++i) {
      GradientStop stop;
      stop.ratio = in.U8();
      stop.colour = shapeVersion >= 3 ? ReadRgba(in) : ReadRgb(in);
      fill.stops.push_back(stop);
    }
  }

  // Shape records up to ENDSHAPERECORD. styles receives the tables of
  // NewStyles records; null for a glyph, which has none.
  void ReadShapeRecords(BitReader& in, unsigned fillBits, unsigned lineBits,
                        int shapeVersion, std::vector<ShapeRecord>& records,
                        std::vector<StyleTable>* styles) {
    for (;;) {
      ShapeRecord r;
      if (in.Bits(1)) {  // an edge
        const bool straight = in.Bits(1);
        const unsigned n = in.Bits(4) + 2;
        if (straight) {
          r.kind = ShapeRecord::Straight;
          if (in.Bits(1)) {  // general line
            r.dx = in.SignedBits(n);
            r.dy = in.SignedBits(n);
          } else if (in.Bits(1)) {  // vertical
            r.dy = in.SignedBits(n);
          } else {
            r.dx = in.SignedBits(n);
          }
        } else {
          r.kind = ShapeRecord::Curved;
          r.dx = in.SignedBits(n);
          r.dy = in.SignedBits(n);
          r.anchorDx = in.SignedBits(n);
          r.anchorDy = in.SignedBits(n);
        }
        records.push_back(r);
        continue;
      }
      const unsigned flags = in.Bits(5);
      if (flags == 0) break;
      r.kind = ShapeRecord::StyleChange;
      if (flags & 0x01) {
        const unsigned n = in.Bits(5);
        r.hasMove = true;
        r.moveX = in.SignedBits(n);
        r.moveY = in.SignedBits(n);
      }
      if (flags & 0x02) r.hasFill0 = true, r.fill0 = in.Bits(fillBits);
      if (flags & 0x04) r.hasFill1 = true, r.fill1 = in.Bits(fillBits);
      if (flags & 0x08) r.hasLine = true, r.line = in.Bits(lineBits);
      if (flags & 0x10) {
        if (!styles) ThrowMalformed(in.Offset(), "new styles in a glyph");
        in.Align();
        styles->push_back(ReadStyles(in, shapeVersion));
        r.newStyles = static_cast<int>(styles->size() - 1);
        const uint8_t bits = in.U8();
        fillBits = bits >> 4;
        lineBits = bits & 0x0F;
      }
      records.push_back(r);
    }
    in.Align();
  }

  std::pair<uint16_t, Shape> ReadDefineShape(BitReader& in, int version) {
    const uint16_t id = in.U16();
    Shape shape;
    shape.bounds = ReadRect(in);
    shape.styles.push_back(ReadStyles(in, version));
    const uint8_t bits = in.U8();
    ReadShapeRecords(in, bits >> 4, bits & 0x0F, version, shape.records,
                     &shape.styles);
    return {id, std::move(shape)};
  }

  // ---- fonts and texts ----

  // One glyph's SHAPE, which runs from begin to end of the movie's bytes.
  Glyph ReadGlyph(size_t begin, size_t end) {
    BitReader in(data_, begin, end);
    Glyph glyph;
    const uint8_t bits = in.U8();
    ReadShapeRecords(in, bits >> 4, bits & 0x0F, 1, glyph.records, nullptr);
    return glyph;
  }

  // Glyph shapes at the offsets of a table that starts at tableStart; the
  // last runs to shapesEnd.
  std::vector<Glyph> ReadGlyphs(const std::vector<uint32_t>& offsets,
                                size_t tableStart, size_t shapesEnd) {
    for (size_t i = 0; i < offsets.size(); ++i) {
      if (tableStart + offsets[i] > shapesEnd)
        ThrowMalformed(tableStart, "glyph offset " + std::to_string(i) +
                                       " points outside the glyph table");
      if (i && offsets[i] < offsets[i - 1])
        ThrowMalformed(tableStart, "glyph offset " + std::to_string(i) +
                                       " comes before the one before it");
    }
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < offsets.size(); ++i) {
      const size_t end =
          i + 1 < offsets.size() ? tableStart + offsets[i + 1] : shapesEnd;
      glyphs.push_back(ReadGlyph(tableStart + offsets[i], end));
    }
    return glyphs;
  }

  std::pair<uint16_t, Font> ReadDefineFont(BitReader& in) {
    const uint16_t id = in.U16();
    Font font;
    font.tagName = "DefineFont";
    if (in.Remaining() == 0) return {id, std::move(font)};
    const size_t tableStart = in.Offset();
    const size_t tableEnd = tableStart + in.Remaining();
    const uint16_t first = in.U16();
    std::vector<uint32_t> offsets{first};
    for (size_t i = 1; i < first / 2u; ++i) offsets.push_back(in.U16());
    font.glyphs = ReadGlyphs(offsets, tableStart, tableEnd);
    return {id, std::move(font)};
  }

  std::pair<uint16_t, Font> ReadDefineFont2(BitReader& in, Tag code) {
    const uint16_t id = in.U16();
    Font font;
    font.tagName = code == Tag::DefineFont3 ? "DefineFont3" : "DefineFont2";
    if (code == Tag::DefineFont3) font.unitsPerEm = 20480;
    const uint8_t flags = in.U8();
    const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
    // Before version 6 the flags name the code page, and codes flagged
    // neither are UCS-2.
    font.encoding = movie_.version >= 6 ? Font::Encoding::Ucs2
                    : flags & 0x40      ? Font::Encoding::ShiftJis
                    : flags & 0x10      ? Font::Encoding::Ansi
                                        : Font::Encoding::Ucs2;
    in.U8();  // language
    font.name = in.Bytes(in.U8());
    const uint16_t count = in.U16();
    if (count == 0) return {id, std::move(font)};
    const size_t tableStart = in.Offset();
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < count; ++i)
      offsets.push_back(wideOffsets ? in.U32() : in.U16());
    const uint32_t codeTable = wideOffsets ? in.U32() : in.U16();
    const size_t shapesEnd = tableStart + codeTable;
    if (shapesEnd < in.Offset() ||
        codeTable > in.Remaining() + (in.Offset() - tableStart))
      ThrowMalformed(tableStart,
                     "the code table offset points outside the tag");
    font.glyphs = ReadGlyphs(offsets, tableStart, shapesEnd);
    in.Skip(shapesEnd - in.Offset());
    for (size_t i = 0; i < count; ++i)
      font.codes.push_back(wideCodes ? in.U16() : in.U8());
    // The layout (advances, bounds, kerning) serves text fields only.
    return {id, std::move(font)};
  }

  void ReadDefineFontInfo(BitReader& in, bool version2) {
    const size_t at = in.Offset();
    const uint16_t fontId = in.U16();
    auto it = movie_.characters.find(fontId);
    Font* font = it == movie_.characters.end() ? nullptr
                                               : std::get_if<Font>(&it->second);
    if (!font)
      ThrowMalformed(at, "font info for character " + std::to_string(fontId) +
                             ", which is no font defined before it");
    font->name = in.Bytes(in.U8());
    const uint8_t flags = in.U8();
    if (version2) in.U8();  // language
    const bool wide = flags & 0x01;
    // As DefineFont2's: neither flag means UCS-2.
    font->encoding = version2 || movie_.version >= 6 ? Font::Encoding::Ucs2
                     : flags & 0x10                  ? Font::Encoding::ShiftJis
                     : flags & 0x08                  ? Font::Encoding::Ansi
                                                     : Font::Encoding::Ucs2;
    font->codes.clear();
    while (in.Remaining() >= (wide ? 2u : 1u))
      font->codes.push_back(wide ? in.U16() : in.U8());
  }

  std::pair<uint16_t, Text> ReadDefineText(BitReader& in, bool withAlpha) {
    const uint16_t id = in.U16();
    Text text;
    text.bounds = ReadRect(in);
    text.matrix = ReadMatrix(in);
    const unsigned glyphBits = in.U8(), advanceBits = in.U8();
    if (glyphBits > 32 || advanceBits > 32)
      ThrowMalformed(in.Offset() - 2, "glyph fields wider than 32 bits");
    TextRun style;  // what the records set, carried from one to the next
    for (;;) {
      const size_t at = in.Offset();
      const uint8_t flags = in.U8();
      if (flags == 0) break;
      if (!(flags & 0x80))
        ThrowMalformed(at, "a text record without its type bit");
      if (flags & 0x08) style.fontId = in.U16();
      if (flags & 0x04) style.colour = withAlpha ? ReadRgba(in) : ReadRgb(in);
      if (flags & 0x01) style.x = in.S16();
      if (flags & 0x02) style.y = in.S16();
      if (flags & 0x08) style.height = in.U16();
      TextRun run = style;
      const uint8_t count = in.U8();
      for (unsigned i = 0; i < count; ++i) {
        TextRun::Entry entry;
        entry.glyph = in.Bits(glyphBits);
        entry.advance = in.SignedBits(advanceBits);
        style.x += entry.advance;
        run.glyphs.push_back(entry);
      }
      in.Align();
      if (!run.glyphs.empty()) text.runs.push_back(std::move(run));
    }
    return {id, std::move(text)};
  }

  // ---- display list ----

  static Placement Removal(uint16_t depth) {
    Placement p;
    p.kind = Placement::Remove;
    p.depth = depth;
    return p;
  }

  Placement ReadPlaceObject(BitReader& in) {
    Placement p;
    p.characterId = in.U16();
    p.depth = in.U16();
    p.matrix = ReadMatrix(in);
    if (in.Remaining() > 0) p.cxform = ReadCxform(in, false);
    return p;
  }

  Placement ReadPlaceObject2(BitReader& in, const Place& place) {
    const size_t at = in.Offset();
    const uint8_t flags = in.U8();
    Placement p;
    p.depth = in.U16();
    p.move = flags & 0x01;
    if (flags & 0x02) p.characterId = in.U16();
    if (!p.move && !p.characterId)
      ThrowMalformed(at, "a PlaceObject2 that neither places nor moves");
    if (flags & 0x04) p.matrix = ReadMatrix(in);
    if (flags & 0x08) p.cxform = ReadCxform(in, true);
    if (flags & 0x10) in.U16();     // ratio: morph shapes only
    if (flags & 0x20) in.String();  // instance name
    if (flags & 0x40) p.clipDepth = in.U16();
    if (flags & 0x80)
      ThrowRefused(place.Name(),
                   "PlaceObject2 with clip actions (onClipEvent scripts), "
                   "which the export does not run");
    return p;
  }

  // ---- buttons ----

  ButtonRecord ReadButtonRecord(BitReader& in, uint8_t flags, bool version2,
                                const Place& place) {
    if (flags & 0x30)
      ThrowRefused(place.Name(),
                   "a button with filters or a blend mode, which the export "
                   "does not draw");
    ButtonRecord r;
    r.hitTest = flags & 0x08;
    r.down = flags & 0x04;
    r.over = flags & 0x02;
    r.up = flags & 0x01;
    r.characterId = in.U16();
    r.depth = in.U16();
    r.matrix = ReadMatrix(in);
    if (version2) r.cxform = ReadCxform(in, true);
    return r;
  }

  static std::vector<Action> ButtonActions(BitReader& in,
                                           const std::string& where) {
    std::vector<Action> actions;
    for (const ReadAction& read : ReadActions(in, where)) {
      if (!read.label.empty())
        ThrowRefused(where, "a button goes to the label '" + read.label +
                                "', which the export resolves only in frame "
                                "actions");
      actions.push_back(read.action);
    }
    return actions;
  }

  std::pair<uint16_t, Button> ReadDefineButton(BitReader& in,
                                               const Place& place) {
    const uint16_t id = in.U16();
    Button button;
    while (const uint8_t flags = in.U8())
      button.records.push_back(ReadButtonRecord(in, flags, false, place));
    button.releaseActions = ButtonActions(in, ButtonWhere(place, id));
    return {id, std::move(button)};
  }

  static std::string ButtonWhere(const Place& place, uint16_t id) {
    return place.Name() + ", button " + std::to_string(id);
  }

  std::pair<uint16_t, Button> ReadDefineButton2(BitReader& in,
                                                const Place& place) {
    const uint16_t id = in.U16();
    in.U8();  // TrackAsMenu: release is release either way
    const uint16_t actionOffset = in.U16();
    Button button;
    while (const uint8_t flags = in.U8())
      button.records.push_back(ReadButtonRecord(in, flags, true, place));
    const std::string where = ButtonWhere(place, id);
    for (bool more = actionOffset != 0; more;) {
      const size_t at = in.Offset();
      const uint16_t size = in.U16();
      const uint16_t conditions = in.U16();
      if (size != 0 && size < 4)
        ThrowMalformed(at,
                       "a button action of " + std::to_string(size) + " bytes");
      BitReader actions = in.Sub(size == 0 ? in.Remaining() : size - 4u);
      more = size != 0;
      RefuseConditions(conditions, where);
      for (const Action& action : ButtonActions(actions, where))
        button.releaseActions.push_back(action);
    }
    return {id, std::move(button)};
  }

  // Only OverDownToOverUp, the release, is played: an HTML page has no
  // rollover scripts to give.
  static void RefuseConditions(uint16_t conditions, const std::string& where) {
    struct Condition {
      uint16_t bit;
      const char* name;
    };
    static constexpr Condition kConditions[] = {
        {0x0001, "roll over (IdleToOverUp)"},
        {0x0002, "roll out (OverUpToIdle)"},
        {0x0004, "press (OverUpToOverDown)"},
        {0x0010, "drag out (OverDownToOutDown)"},
        {0x0020, "drag over (OutDownToOverDown)"},
        {0x0040, "release outside (OutDownToIdle)"},
        {0x0080, "menu drag over (IdleToOverDown)"},
        {0x0100, "menu drag out (OverDownToIdle)"},
    };
    if (conditions >> 9)
      ThrowRefused(where,
                   "a button action on a key press, which the export "
                   "does not run");
    for (const Condition& c : kConditions)
      if (conditions & c.bit)
        ThrowRefused(where, std::string("a button action on ") + c.name +
                                ": the export runs release actions only");
  }

  void ReadDefineButtonCxform(BitReader& in) {
    const size_t at = in.Offset();
    const uint16_t id = in.U16();
    auto it = movie_.characters.find(id);
    Button* button = it == movie_.characters.end()
                         ? nullptr
                         : std::get_if<Button>(&it->second);
    if (!button)
      ThrowMalformed(at, "a colour transform for character " +
                             std::to_string(id) + ", which is no button");
    // One transform per record, in order, as players apply them.
    for (ButtonRecord& record : button->records) {
      if (in.Remaining() == 0) break;
      record.cxform = ReadCxform(in, false);
    }
  }

  // ---- sprites ----

  void DefineSprite(BitReader& in, const TagHeader& tag, const Place& place) {
    const uint16_t id = in.U16();
    in.U16();  // frame count: the ShowFrames say it
    Sprite sprite;
    Place inside = place;
    inside.sprite = id;
    inside.spriteFrame = 1;
    ReadTimeline(in, sprite.frames, inside);
    Define(in, tag, place, std::pair<uint16_t, Sprite>{id, std::move(sprite)});
  }

  // Something inside the tag being read that cannot be drawn.
  [[noreturn]] void Refuse(const std::string& what) {
    ThrowRefused(place_.Name(), TagLabel(tagCode_) + " has " + what +
                                    ", which cannot be exported");
  }

  std::span<const uint8_t> data_;
  Movie& movie_;
  bool as3_ = false;
  Place place_;  // of the tag being read
  uint16_t tagCode_ = 0;
};

std::vector<uint8_t> Inflate(std::span<const uint8_t> file, uint32_t length) {
  if (length < kFilePrefix)
    ThrowMalformed(4, "the movie's length field says " +
                          std::to_string(length) + " bytes");
  if (length > kMaxMovieBytes)
    ThrowMalformed(4, "the movie says it is " + std::to_string(length) +
                          " bytes uncompressed, more than the " +
                          std::to_string(kMaxMovieBytes >> 20) +
                          " MiB the exporter reads");
  std::vector<uint8_t> data(length);
  std::memcpy(data.data(), file.data(), kFilePrefix);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) ThrowMalformed(kFilePrefix, "zlib cannot start");
  z.next_in = const_cast<Bytef*>(file.data() + kFilePrefix);
  z.avail_in = static_cast<uInt>(file.size() - kFilePrefix);
  z.next_out = data.data() + kFilePrefix;
  z.avail_out = static_cast<uInt>(length - kFilePrefix);
  const int result = inflate(&z, Z_FINISH);
  const size_t produced = kFilePrefix + z.total_out;
  inflateEnd(&z);
  if (result != Z_STREAM_END && !(result == Z_BUF_ERROR && z.avail_out == 0) &&
      !(result == Z_OK && z.avail_out == 0))
    ThrowMalformed(produced, result == Z_BUF_ERROR
                                 ? "the compressed data ends early"
                                 : "the compressed data is damaged");
  data.resize(produced);
  return data;
}

}  // namespace

namespace {

// The first most bytes of the uncompressed movie (all of them by default),
// with the file's signature and length checked.
std::vector<uint8_t> Uncompressed(std::span<const uint8_t> file,
                                  size_t most = SIZE_MAX) {
  if (file.size() < kFilePrefix)
    ThrowMalformed(file.size(), "too short for an SWF header");
  const std::string signature(file.begin(), file.begin() + 3);
  const uint32_t length = file[4] | file[5] << 8 | file[6] << 16 |
                          static_cast<uint32_t>(file[7]) << 24;
  if (signature == "CWS")
    return Inflate(file, static_cast<uint32_t>(std::min<size_t>(length, most)));
  if (signature == "ZWS")
    ThrowRefused("the header",
                 "LZMA-compressed movies (ZWS) cannot be exported");
  if (signature != "FWS")
    ThrowMalformed(0, "not an SWF movie (it starts with neither FWS nor CWS)");
  if (length > file.size())
    ThrowMalformed(file.size(), "the file ends before the " +
                                    std::to_string(length) +
                                    " bytes its header gives");
  const size_t size = std::min(std::max<size_t>(length, kFilePrefix), most);
  return {file.begin(), file.begin() + std::min(size, file.size())};
}

// The movie of the prefix's fields.
Movie PrefixOf(std::span<const uint8_t> file) {
  Movie movie;
  movie.compressed = file[0] == 'C';
  movie.version = file[3];
  movie.fileLength = file[4] | file[5] << 8 | file[6] << 16 |
                     static_cast<uint32_t>(file[7]) << 24;
  if (movie.version == 0) ThrowMalformed(3, "SWF version 0");
  return movie;
}

}  // namespace

std::vector<uint8_t> UncompressedMovie(std::span<const uint8_t> file) {
  return Uncompressed(file);
}

Movie ReadMovie(std::span<const uint8_t> file) {
  const std::vector<uint8_t> data = Uncompressed(file);
  Movie movie = PrefixOf(file);
  MovieReader(data, movie).Read();
  return movie;
}

Movie ReadMovieHeader(std::span<const uint8_t> file) {
  const std::vector<uint8_t> head = Uncompressed(file, kMaxHeaderBytes);
  Movie movie = PrefixOf(file);
  BitReader in(head, kFilePrefix, head.size());
  ReadFrameHeader(in, movie);
  return movie;
}

}  // namespace swfgen::playback
