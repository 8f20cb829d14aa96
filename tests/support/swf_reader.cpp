// Decodes SWF files with a bit reader of its own, following the SWF format
// description rather than the module's writer.
#include "support/swf_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace swfgen::testing {
namespace {

// Bits come from the highest of each byte down, while U16 and U32 start on a byte boundary and are
// little-endian. Reading past the end sets a lasting failed flag and yields 0, so parsers can read
// a whole structure and have the failure noticed afterwards.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool failed() const { return failed_; }
  // A byte of which some bits were taken counts as used, so positions compare directly with byte
  // offsets and lengths.
  size_t BytePos() const { return (bit_ + 7) / 8; }
  size_t Remaining() const { return size_ > BytePos() ? size_ - BytePos() : 0; }
  // Leaves the failed flag set: a new position doesn't undo an earlier overrun.
  void Seek(size_t bytePos) { bit_ = bytePos * 8; }

  uint32_t UB(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      if (bit_ / 8 >= size_) {
        failed_ = true;
        return 0;
      }
      v = (v << 1) | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
      ++bit_;
    }
    return v;
  }
  int32_t SB(unsigned n) {
    if (n == 0) return 0;
    const uint32_t v = UB(n);
    // Fills the bits above the sign bit with ones: for n = 5, 30 | ~31 is -2. The test for n < 32
    // comes first because shifting a 32-bit value by 32 is undefined.
    if (n < 32 && (v >> (n - 1)) & 1u)
      return static_cast<int32_t>(v | ~((1u << n) - 1));
    return static_cast<int32_t>(v);
  }
  void Align() { bit_ = (bit_ + 7) / 8 * 8; }
  uint8_t U8() {
    Align();
    return static_cast<uint8_t>(UB(8));
  }
  uint16_t U16() {
    // The low byte is read in a statement of its own, so the order is fixed: the bytes 34 12 give
    // 0x1234.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  bool AtEnd() const { return BytePos() >= size_; }
  // Neither advances nor sets the failed flag, and gives 0 at the end, just as for a real zero
  // byte; AtEnd tells the two apart.
  uint8_t Peek() const { return BytePos() < size_ ? data_[BytePos()] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t bit_ = 0;
  bool failed_ = false;
};

// bits, when given, receives the RECT's Nbits.
ReadRect Rect(BitReader& in, unsigned* bits = nullptr) {
  // One width serves four values stored as x pair, then y pair. With n = 15 the RECT takes 5 + 60
  // = 65 bits, and the final alignment moves on to the ninth byte's end.
  const unsigned n = in.UB(5);
  if (bits != nullptr) *bits = n;
  ReadRect r;
  r.xMin = in.SB(n);
  r.xMax = in.SB(n);
  r.yMin = in.SB(n);
  r.yMax = in.SB(n);
  in.Align();
  return r;
}

ReadMatrix Matrix(BitReader& in) {
  ReadMatrix m;
  // Scale and rotation have a flag and a width of their own and take no further bits when the flag
  // is 0. The translation has no flag; its width may be 0, which reads as no movement.
  if ((m.hasScale = in.UB(1))) {
    const unsigned n = in.UB(5);
    m.scaleX = in.SB(n);
    m.scaleY = in.SB(n);
  }
  if ((m.hasRotate = in.UB(1))) {
    const unsigned n = in.UB(5);
    m.rotateSkew0 = in.SB(n);
    m.rotateSkew1 = in.SB(n);
  }
  const unsigned n = in.UB(5);
  m.translateX = in.SB(n);
  m.translateY = in.SB(n);
  in.Align();
  return m;
}

ReadCxform CxformWithAlpha(BitReader& in) {
  ReadCxform c;
  c.hasAdd = in.UB(1);
  c.hasMult = in.UB(1);
  const unsigned n = in.UB(4);
  // The add flag precedes the multiply flag, yet the multiply terms are stored first; swapping
  // these two loops would exchange the values.
  if (c.hasMult)
    for (int32_t& v : c.mult) v = in.SB(n);
  if (c.hasAdd)
    for (int32_t& v : c.add) v = in.SB(n);
  in.Align();
  return c;
}

uint32_t Rgb(BitReader& in) {
  const uint32_t r = in.U8(), g = in.U8(), b = in.U8();
  return r << 16 | g << 8 | b;
}

// Walks one movie from start to end, collecting errors instead of stopping at the first where it
// can. The tables of characters, fonts and depths grow with the tags, so each tag is checked
// against what came before it, and one Reader serves a single Read.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  ReadMovie Read();

 private:
  // Prefixes the message with the current tag's index and code, which Read keeps up to date;
  // faults of the file as a whole go into the list without this prefix.
  void Error(const std::string& what) {
    char where[64];
    std::snprintf(where, sizeof where, "tag %zu (code %u): ", tagIndex_,
                  currentCode_);
    movie_.errors.push_back(where + what);
  }
  void ReadTagBody(ReadTag& tag, BitReader& in);
  std::vector<ReadShapeRecord> ShapeRecords(BitReader& in, unsigned fillBits,
                                            unsigned lineBits);
  void DefineShape(ReadTag& tag, BitReader& in);
  void DefineFont(ReadTag& tag, BitReader& in);
  void DefineFontInfo(ReadTag& tag, BitReader& in);
  void DefineText2(ReadTag& tag, BitReader& in);
  void PlaceObject2(ReadTag& tag, BitReader& in);
  void RemoveObject2(ReadTag& tag, BitReader& in);
  void DefineButton2(ReadTag& tag, BitReader& in);
  // The action codes; each GotoFrame's frame goes to gotoFrames.
  std::vector<uint8_t> Actions(BitReader& in,
                               std::vector<uint16_t>& gotoFrames);
  void Define(ReadTag& tag, uint16_t id) {
    tag.id = id;
    // emplace leaves an existing entry alone, so a repeated id is reported and the first
    // definition stays.
    if (!defined_.emplace(id, tag.code).second)
      Error("character id " + std::to_string(id) + " defined twice");
  }
  bool IsDefined(uint16_t id) const { return defined_.count(id) != 0; }

  const std::vector<uint8_t>& bytes_;
  ReadMovie movie_;
  std::map<uint16_t, uint16_t> defined_;   // id -> defining tag code
  // Filled in when a DefineFont has been read through; font info compares its code count with it,
  // and text its glyph indices.
  std::map<uint16_t, size_t> fontGlyphs_;  // font id -> glyph count
  std::set<uint16_t> depths_;              // occupied depths
  size_t tagIndex_ = 0;
  unsigned currentCode_ = 0;
};

std::vector<ReadShapeRecord> Reader::ShapeRecords(BitReader& in,
                                                  unsigned fillBits,
                                                  unsigned lineBits) {
  std::vector<ReadShapeRecord> records;
  // An overrun ends this loop quietly; ReadTagBody reports it from the failed flag.
  while (!in.failed()) {
    ReadShapeRecord r;
    if (in.UB(1) == 0) {
      const unsigned flags = in.UB(5);
      if (flags == 0) break;  // EndShapeRecord
      // New style arrays would change the index widths for the records after them, so reading
      // can't go on past this flag.
      if (flags & 0x10) {
        Error("new styles inside a shape");
        break;
      }
      r.kind = ReadShapeRecord::StyleChange;
      if (flags & 0x01) {
        const unsigned n = in.UB(5);
        r.hasMove = true;
        r.moveX = in.SB(n);
        r.moveY = in.SB(n);
      }
      // The optional fields follow in the order move, fill 0, fill 1, line. Each index takes the
      // width given in the shape's header, so a skipped or swapped one would shift the rest.
      if (flags & 0x02) r.fill0 = static_cast<int32_t>(in.UB(fillBits));
      if (flags & 0x04) r.fill1 = static_cast<int32_t>(in.UB(fillBits));
      if (flags & 0x08) r.line = static_cast<int32_t>(in.UB(lineBits));
    } else if (in.UB(1) == 1) {
      r.kind = ReadShapeRecord::Straight;
      // The stored width is two less than the real one, so its four bits cover 2 to 17.
      const unsigned n = in.UB(4) + 2;
      // A set bit means both deltas follow; otherwise one more bit picks the axis, 1 for vertical,
      // and the other delta keeps its initial value.
      if (in.UB(1)) {
        r.dx = in.SB(n);
        r.dy = in.SB(n);
      } else if (in.UB(1)) {
        r.dy = in.SB(n);
      } else {
        r.dx = in.SB(n);
      }
    } else {
      r.kind = ReadShapeRecord::Curved;
      const unsigned n = in.UB(4) + 2;
      r.dx = in.SB(n);
      r.dy = in.SB(n);
      r.dx2 = in.SB(n);
      r.dy2 = in.SB(n);
    }
    records.push_back(r);
  }
  // The next structure starts on a whole byte, so the padding after the end record is dropped.
  in.Align();
  return records;
}

void Reader::DefineShape(ReadTag& tag, BitReader& in) {
  Define(tag, in.U16());
  tag.bounds = Rect(in);
  unsigned count = in.U8();
  if (count == 0xFF) count = in.U16();
  for (unsigned i = 0; i < count && !in.failed(); ++i) {
    // Just solid fills are read. Another type has a different layout after its type byte, so
    // reading stops instead of taking that for a colour.
    if (const uint8_t type = in.U8(); type != 0x00) {
      Error("fill style type " + std::to_string(type));
      return;
    }
    tag.shape.fillColours.push_back(Rgb(in));
  }
  count = in.U8();
  if (count == 0xFF) count = in.U16();
  for (unsigned i = 0; i < count && !in.failed(); ++i) {
    const uint16_t width = in.U16();
    tag.shape.lineStyles.emplace_back(width, Rgb(in));
  }
  const unsigned fillBits = in.UB(4), lineBits = in.UB(4);
  tag.shape.records = ShapeRecords(in, fillBits, lineBits);
  for (const ReadShapeRecord& r : tag.shape.records) {
    if (r.kind != ReadShapeRecord::StyleChange) continue;
    // Indices count from 1, with 0 for no style, so an index equal to the array's size is still
    // valid: with two colours, 2 passes and 3 is reported.
    if (r.fill0 > static_cast<int32_t>(tag.shape.fillColours.size()) ||
        r.fill1 > static_cast<int32_t>(tag.shape.fillColours.size()) ||
        r.line > static_cast<int32_t>(tag.shape.lineStyles.size())) {
      Error("style index beyond the style arrays");
    }
  }
}

void Reader::DefineFont(ReadTag& tag, BitReader& in) {
  const uint16_t id = in.U16();
  Define(tag, id);
  // Glyph offsets count from the offset table, which begins after the two-byte id, so 2 is added
  // to turn them into body positions.
  const size_t bodyStart = 2, bodyEnd = tag.length;
  std::vector<uint32_t> offsets;
  if (tag.length > 2) {
    const uint16_t first = in.U16();
    // The first glyph follows the table directly, so its offset is also the table's size: 6 means
    // three two-byte offsets and a first glyph at body byte 8. An odd or zero value can't be such
    // a size. Returning here leaves the font without a glyph count, so later font info or text
    // naming it is reported too.
    if (first % 2 != 0 || first == 0) {
      Error("bad first glyph offset");
      return;
    }
    offsets.push_back(first);
    for (size_t i = 1; i < first / 2u; ++i) offsets.push_back(in.U16());
  }
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t start = bodyStart + offsets[i];
    // A glyph ends where the next one starts, and the last one ends with the tag.
    const size_t end =
        i + 1 < offsets.size() ? bodyStart + offsets[i + 1] : bodyEnd;
    if (start > end || end > bodyEnd) {
      Error("glyph offsets out of order or past the tag");
      return;
    }
    in.Seek(start);
    const unsigned fillBits = in.UB(4), lineBits = in.UB(4);
    tag.glyphs.push_back(ShapeRecords(in, fillBits, lineBits));
    // Catches both gaps and overlaps between glyphs; the seek at the next round starts that glyph
    // at its own offset regardless.
    if (in.BytePos() != end)
      Error("glyph " + std::to_string(i) + " does not end at the next offset");
  }
  fontGlyphs_[id] = offsets.size();
  // Puts the position at the body's end, so that a glyph of the wrong length, already reported,
  // isn't reported again as a wrong tag length.
  in.Seek(bodyEnd);
}

void Reader::DefineFontInfo(ReadTag& tag, BitReader& in) {
  const uint16_t fontId = in.U16();
  // The tag describes a font instead of defining a character, so the id goes into characterId and
  // is not passed to Define.
  tag.characterId = fontId;
  const uint8_t nameLength = in.U8();
  for (unsigned i = 0; i < nameLength; ++i)
    tag.fontName.push_back(static_cast<char>(in.U8()));
  const uint8_t flags = in.U8();
  tag.fontInfoFlags = flags;
  tag.wideCodes = flags & 0x01;
  // The codes have no count of their own and fill the rest of the body. With wide codes, an odd
  // byte left over makes U16 run past the end and set the failed flag.
  while (!in.AtEnd() && !in.failed())
    tag.codes.push_back(tag.wideCodes ? in.U16() : in.U8());
  auto font = fontGlyphs_.find(fontId);
  if (font == fontGlyphs_.end()) {
    Error("font info for an undefined font " + std::to_string(fontId));
  } else if (font->second != tag.codes.size()) {
    Error("font info lists " + std::to_string(tag.codes.size()) +
          " codes for " + std::to_string(font->second) + " glyphs");
  }
}

void Reader::DefineText2(ReadTag& tag, BitReader& in) {
  Define(tag, in.U16());
  tag.bounds = Rect(in);
  tag.matrix = Matrix(in);
  const unsigned glyphBits = in.U8(), advanceBits = in.U8();
  size_t glyphLimit = 0;
  bool haveFont = false;
  while (!in.failed()) {
    // Glyph entries are packed in bits, but each record starts on a byte: three glyphs of 4 + 9
    // bits take 39 bits, and the fortieth is padding.
    in.Align();
    if (in.AtEnd()) {
      Error("text records without end");
      return;
    }
    // A style record has its top bit set, so a zero byte is either the end flag or a glyph record
    // with a count of 0. The position noted here follows the first such byte, where a player
    // stops.
    if (in.Peek() == 0) {  // EndOfRecordsFlag
      in.U8();
      tag.textRecordsEnd = static_cast<uint32_t>(in.BytePos());
      break;
    }
    ReadTextRecord r;
    const uint8_t first = in.Peek();
    if (in.UB(1) == 1) {
      r.isStyle = true;
      r.flags = first;
      // Steps over three reserved bits. A first byte of 0x8C, for example, is a style record with
      // a font and a colour.
      in.UB(3);
      r.hasFont = in.UB(1);
      r.hasColor = in.UB(1);
      r.hasY = in.UB(1);
      r.hasX = in.UB(1);
      if (r.hasFont) r.fontId = in.U16();
      if (r.hasColor) {
        const uint32_t rgb = Rgb(in);
        r.rgba = rgb << 8 | in.U8();
      }
      // The values come as x, then y, although the flags come as y, then x; the height follows
      // both and is present just when a font is named.
      if (r.hasX) r.xOffset = static_cast<int16_t>(in.U16());
      if (r.hasY) r.yOffset = static_cast<int16_t>(in.U16());
      if (r.hasFont) {
        r.height = in.U16();
        auto font = fontGlyphs_.find(r.fontId);
        if (font == fontGlyphs_.end()) {
          Error("text uses undefined font " + std::to_string(r.fontId));
        } else {
          glyphLimit = font->second;
          haveFont = true;
        }
      }
    } else {
      const unsigned count = in.UB(7);
      if (!haveFont) Error("glyphs before a font is selected");
      for (unsigned i = 0; i < count; ++i) {
        const uint32_t index = in.UB(glyphBits);
        const int32_t advance = in.SB(advanceBits);
        // The limit comes from the last known font selected, which stays in force across records
        // until another style record names one.
        if (haveFont && index >= glyphLimit)
          Error("glyph index beyond the font");
        r.glyphs.emplace_back(index, advance);
      }
    }
    tag.textRecords.push_back(std::move(r));
  }
  // An empty glyph record reads like the end flag; players stop there and
  // skip the rest of the tag, which may only be the real end flag.
  while (!in.AtEnd() && in.Peek() == 0) in.U8();
}

void Reader::PlaceObject2(ReadTag& tag, BitReader& in) {
  const uint8_t flags = in.U8();
  if (flags & 0x80) Error("clip actions in a version 4 movie");
  const uint16_t depth = in.U16();
  tag.depth = depth;
  tag.move = flags & 0x01;
  // The optional fields follow in the order of their flag bits, from 0x02 up to 0x40. Ratio, name
  // and clip depth are read even though their values are dropped, because the fields after them
  // depend on the position.
  if (flags & 0x02) {
    tag.characterId = in.U16();
    if (!IsDefined(static_cast<uint16_t>(tag.characterId)))
      Error("placement of undefined character " +
            std::to_string(tag.characterId));
  }
  if (flags & 0x04) tag.matrix = Matrix(in);
  if (flags & 0x08) tag.cxform = CxformWithAlpha(in);
  if ((tag.hasRatio = flags & 0x10)) in.U16();
  if (flags & 0x20)
    while (!in.failed() && in.U8() != 0) {
    }
  if (flags & 0x40) in.U16();
  // A move needs something at its depth, with or without a new character; a plain placement needs
  // the depth to be free.
  const bool occupied = depths_.count(depth) != 0;
  if (tag.move && !occupied)
    Error("modification of empty depth " + std::to_string(depth));
  if (!tag.move && !(flags & 0x02)) Error("placement without a character");
  if (!tag.move && occupied)
    Error("placement on occupied depth " + std::to_string(depth));
  // Done after a reported fault too, so later tags at this depth are checked as if the placement
  // had worked.
  depths_.insert(depth);
}

void Reader::RemoveObject2(ReadTag& tag, BitReader& in) {
  tag.depth = in.U16();
  // Frees the depth for a later placement; erase returns 0 when nothing was there.
  if (depths_.erase(static_cast<uint16_t>(tag.depth)) == 0)
    Error("removal from empty depth " + std::to_string(tag.depth));
}

std::vector<uint8_t> Reader::Actions(BitReader& in,
                                     std::vector<uint16_t>& gotoFrames) {
  constexpr uint8_t kGotoFrame = 0x81;
  std::vector<uint8_t> codes;
  while (!in.failed()) {
    const uint8_t code = in.U8();
    if (code == 0) break;
    codes.push_back(code);
    // Codes below 0x80 have no body, and the others carry a 16-bit length. The bytes 81 02 00 05
    // 00 thus add code 0x81 and the frame 5.
    if (code < 0x80) continue;
    const uint16_t length = in.U16();
    if (code == kGotoFrame && length == 2) {
      gotoFrames.push_back(in.U16());
      continue;
    }
    // Unknown bodies are read byte by byte instead of jumped over, so one that runs past the end
    // sets the failed flag.
    for (unsigned i = 0; i < length; ++i) in.U8();
  }
  return codes;
}

void Reader::DefineButton2(ReadTag& tag, BitReader& in) {
  Define(tag, in.U16());
  in.U8();  // flags
  // ActionOffset counts from its own field, so that position is kept. With the field at byte 3 and
  // one record of 7 bytes from byte 5, the end flag is byte 12 and the actions start at 13, giving
  // an offset of 10.
  const size_t offsetField = in.BytePos();
  const uint16_t actionOffset = in.U16();
  while (!in.failed() && in.Peek() != 0) {
    ReadButtonRecord r;
    in.UB(4);
    r.hitTest = in.UB(1);
    r.down = in.UB(1);
    r.over = in.UB(1);
    r.up = in.UB(1);
    r.characterId = in.U16();
    r.depth = in.U16();
    // The matrix and colour transform have variable lengths, so they're parsed just to find the
    // next record.
    Matrix(in);
    CxformWithAlpha(in);
    if (!IsDefined(r.characterId))
      Error("button shows undefined character " +
            std::to_string(r.characterId));
    tag.buttonRecords.push_back(r);
  }
  // When the records run out without an end flag, Peek has ended the loop with its 0, and this
  // read sets the failed flag.
  in.U8();  // CharacterEndFlag
  if (actionOffset != 0 && offsetField + actionOffset != in.BytePos())
    Error("ActionOffset does not reach the condition actions");
  // An offset of 0 means no condition actions; what is left in the body then shows up in the
  // length check of ReadTagBody.
  if (actionOffset == 0) return;
  while (!in.failed()) {
    const size_t start = in.BytePos();
    // The size counts from its own first byte, and 0 marks the last entry. Conditions and actions
    // are added in pairs, so equal indices belong together, while gotoFrames gathers the frames of
    // all entries.
    const uint16_t size = in.U16();
    tag.conditions.push_back(in.U16());
    tag.actions.push_back(Actions(in, tag.gotoFrames));
    if (size == 0) break;
    if (start + size != in.BytePos())
      Error("CondActionSize does not reach the next entry");
    // Follows the declared size even after a mismatch. A nonzero size moves on from start, so the
    // loop can't stay in place.
    in.Seek(start + size);
  }
}

void Reader::ReadTagBody(ReadTag& tag, BitReader& in) {
  switch (static_cast<TagCode>(tag.code)) {
    case TagCode::ShowFrame:
      break;
    case TagCode::DefineShape:
      DefineShape(tag, in);
      break;
    case TagCode::SetBackgroundColor:
      tag.rgb = Rgb(in);
      break;
    case TagCode::DefineFont:
      DefineFont(tag, in);
      break;
    case TagCode::DoAction:
      tag.actions.push_back(Actions(in, tag.gotoFrames));
      break;
    case TagCode::DefineFontInfo:
      DefineFontInfo(tag, in);
      break;
    case TagCode::PlaceObject2:
      PlaceObject2(tag, in);
      break;
    case TagCode::RemoveObject2:
      RemoveObject2(tag, in);
      break;
    case TagCode::DefineText2:
      DefineText2(tag, in);
      break;
    case TagCode::DefineButton2:
      DefineButton2(tag, in);
      break;
    default:
      Error("unexpected tag");
      // The body was not read, so the length check below would just add a second error.
      return;
  }
  // A body must be used up exactly. The overrun comes first because the position says little once
  // reading has failed.
  if (in.failed())
    Error("body shorter than its fields");
  else if (in.BytePos() != tag.length)
    Error("body of " + std::to_string(tag.length) + " bytes, fields end at " +
          std::to_string(in.BytePos()));
}

ReadMovie Reader::Read() {
  BitReader header(bytes_.data(), bytes_.size());
  // Eight bytes hold the signature, version and file length; the size is tested first so that the
  // signature bytes can be indexed.
  if (bytes_.size() < 8 || bytes_[0] != 'F' || bytes_[1] != 'W' ||
      bytes_[2] != 'S') {
    movie_.errors.push_back("no FWS signature");
    return movie_;
  }
  header.Seek(3);
  movie_.version = header.U8();
  movie_.fileLength = header.U32();
  if (movie_.fileLength != bytes_.size())
    movie_.errors.push_back("file length field differs from the file size");
  movie_.frame = Rect(header, &movie_.frameBits);
  movie_.frameRate = header.U16();
  movie_.frameCount = header.U16();
  if (header.failed()) {
    movie_.errors.push_back("truncated header");
    return movie_;
  }
  size_t pos = header.BytePos();
  bool ended = false;
  uint32_t frame = 0;
  while (pos + 2 <= bytes_.size()) {
    // The upper ten bits are the code and the lower six the length. The bytes BF 00 make 191: code
    // 2 and length 63, which announces a 32-bit length.
    const uint16_t codeAndLength =
        static_cast<uint16_t>(bytes_[pos] | bytes_[pos + 1] << 8);
    pos += 2;
    ReadTag tag;
    tag.code = codeAndLength >> 6;
    tag.length = codeAndLength & 0x3F;
    if (tag.length == 0x3F) {
      // Leaving the loop here is reported below as a missing End tag.
      if (pos + 4 > bytes_.size()) break;
      tag.length = bytes_[pos] | bytes_[pos + 1] << 8 | bytes_[pos + 2] << 16 |
                   static_cast<uint32_t>(bytes_[pos + 3]) << 24;
      pos += 4;
    }
    currentCode_ = tag.code;
    // Compared by subtraction, which can't wrap because pos is at most the size. Without a usable
    // length the next tag can't be found, so reading ends.
    if (tag.length > bytes_.size() - pos) {
      Error("length past the end of the file");
      return movie_;
    }
    // End is not added to the tags, so Codes and TagsOf don't show it.
    if (tag.code == kEnd) {
      if (tag.length != 0) Error("End with a body");
      ended = true;
      pos += tag.length;
      break;
    }
    // Set before the counter moves, so a ShowFrame carries the number of the frame it completes,
    // and the tags after it the next one.
    tag.frame = frame;
    // Limited to this tag's bytes, so a faulty body can't read into the next tag.
    BitReader body(bytes_.data() + pos, tag.length);
    ReadTagBody(tag, body);
    if (tag.code == kShowFrame) {
      if (tag.length != 0) Error("ShowFrame with a body");
      ++frame;
      ++movie_.showFrames;
    }
    // Moves by the declared length whatever the body's parser used, so one bad body doesn't throw
    // off the tags after it.
    pos += tag.length;
    movie_.tags.push_back(std::move(tag));
    ++tagIndex_;
  }
  if (!ended) movie_.errors.push_back("no End tag");
  if (pos != bytes_.size()) movie_.errors.push_back("bytes after the End tag");
  if (movie_.frameCount != movie_.showFrames)
    movie_.errors.push_back("frame count " + std::to_string(movie_.frameCount) +
                            " but " + std::to_string(movie_.showFrames) +
                            " ShowFrames");
  return movie_;
}

}  // namespace

// One error per line; the text is empty for a movie without errors.
std::string ReadMovie::ErrorText() const {
  std::ostringstream out;
  for (const std::string& e : errors) out << e << "\n";
  return out.str();
}

std::vector<uint16_t> ReadMovie::Codes() const {
  std::vector<uint16_t> codes;
  for (const ReadTag& t : tags) codes.push_back(t.code);
  return codes;
}

// The pointers refer to this movie's own tags, so they hold only while it lives and its tags
// aren't changed; don't call this on a temporary and keep the result.
std::vector<const ReadTag*> ReadMovie::TagsOf(uint16_t code) const {
  std::vector<const ReadTag*> found;
  for (const ReadTag& t : tags)
    if (t.code == code) found.push_back(&t);
  return found;
}

ReadMovie ReadSwf(const std::vector<uint8_t>& bytes) {
  return Reader(bytes).Read();
}

ReadMovie ReadSwfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that can't be opened comes back as a movie with an error, so callers check one place
  // for both kinds of failure.
  if (!file) {
    ReadMovie movie;
    movie.errors.push_back("cannot open " + path);
    return movie;
  }
  // Stream buffer iterators take the raw bytes, whitespace included, and the binary mode above
  // prevents newline translation.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  return ReadSwf(bytes);
}

}  // namespace swfgen::testing
