// The checks are a player's: the writer's own functions are not asked, the
// model's reader gives the tags, and each reference is followed to what it
// names.
#include "support/read_back.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "swf/overloaded.h"
#include "swf/sprite.h"

namespace swfgen::testing {
namespace {

// Walks the tags once in file order and remembers what has been defined and placed so far, so a
// reference counts only when its definition came earlier. Findings are appended to the movie's
// errors and the walk goes on, so one run can report several.
class Checker {
 public:
  explicit Checker(ReadMovie& movie) : movie_(movie) {}

  void Check(const std::vector<uint8_t>& bytes) {
    SWFStream again;
    WriteMovieFile(again, movie_.file);
    // Index -1 marks an error of the whole movie, which gets no tag number in its text.
    if (again.Bytes() != bytes) Error(-1, FirstDifference(bytes, again));
    if (movie_.Header().FrameCount != movie_.ShowFrames())
      Error(-1, "frame count " + std::to_string(movie_.Header().FrameCount) +
                    " but " + std::to_string(movie_.ShowFrames()) +
                    " ShowFrames");
    for (size_t i = 0; i < movie_.file.Tags.size(); ++i) {
      // Error(what) takes the tag number from here, so this must be set before the tag is checked.
      index_ = static_cast<int>(i);
      CheckTag(*movie_.file.Tags[i]);
    }
  }

 private:
  void Error(int index, const std::string& what) {
    movie_.errors.push_back(
        index < 0 ? what : "tag " + std::to_string(index) + ": " + what);
  }
  void Error(const std::string& what) { Error(index_, what); }

  static std::string FirstDifference(const std::vector<uint8_t>& bytes,
                                     const SWFStream& again) {
    const std::vector<uint8_t> written = again.Bytes();
    size_t at = 0;
    // When one sequence is the start of the other, the loop stops at the shorter length: 100 bytes
    // read and 98 equal ones written differ from byte 98.
    while (at < bytes.size() && at < written.size() && bytes[at] == written[at])
      ++at;
    return "written again, the movie differs from byte " + std::to_string(at) +
           " (" + std::to_string(bytes.size()) + " bytes read, " +
           std::to_string(written.size()) + " written)";
  }

  void Define(uint16_t id) {
    if (id == 0) Error("character id 0");
    // insert reports false in second when the id was already there, so the test and the recording
    // are one step.
    if (!defined_.insert(id).second)
      Error("character id " + std::to_string(id) + " defined twice");
  }
  void Needs(uint16_t id, const char* what) {
    if (!defined_.count(id))
      Error(std::string(what) + " of undefined character " +
            std::to_string(id));
  }

  // Updates the state for definitions, placements and removals, and checks references against it.
  // ShowFrame, SetBackgroundColor and DoAction pass without a check; a tag of a kind not listed
  // here is an error.
  void CheckTag(const SWFTag& tag) {
    if (const auto* shape = dynamic_cast<const SWFDefineShape*>(&tag)) {
      Define(shape->GetId());
      CheckStyles(shape->Shapes);
    } else if (const auto* font = dynamic_cast<const SWFDefineFont*>(&tag)) {
      Define(font->GetId());
      // Kept for the tags that follow: font info must list exactly this many codes, and text may
      // use glyph indices below it.
      glyphs_[font->GetId()] = font->GlyphCount();
    } else if (const auto* info =
                   dynamic_cast<const SWFDefineFontInfo*>(&tag)) {
      auto it = glyphs_.find(info->FontID);
      if (it == glyphs_.end())
        Error("font info for an undefined font " +
              std::to_string(info->FontID));
      else if (it->second != info->CodeTable.size())
        Error("font info lists " + std::to_string(info->CodeTable.size()) +
              " codes for " + std::to_string(it->second) + " glyphs");
    } else if (const auto* text = dynamic_cast<const SWFDefineText2*>(&tag)) {
      Define(text->GetId());
      CheckText(*text);
    } else if (const auto* place = dynamic_cast<const SWFPlaceObject2*>(&tag)) {
      CheckPlacement(*place);
    } else if (const auto* remove =
                   dynamic_cast<const SWFRemoveObject2*>(&tag)) {
      // erase returns how many entries it removed, so 0 means nothing stood at that depth.
      // Otherwise the depth is free for a new placement.
      if (depths_.erase(remove->Depth) == 0)
        Error("removal from empty depth " + std::to_string(remove->Depth));
    } else if (const auto* button =
                   dynamic_cast<const SWFDefineButton2*>(&tag)) {
      Define(button->GetId());
      for (const SWFButtonRecord& record : button->Characters)
        Needs(record.CharacterID, "a button state");
    } else if (!dynamic_cast<const SWFShowFrame*>(&tag) &&
               !dynamic_cast<const SWFSetBackgroundColor*>(&tag) &&
               !dynamic_cast<const SWFDoAction*>(&tag)) {
      Error("unexpected " + TagLabel(tag.Code()));
    }
  }

  void CheckStyles(const SWFShapeWithStyle& shape) {
    const size_t fills = shape.FillStyles.size(),
                 lines = shape.LineStyles.size();
    for (const SWFShapeRecord& record : shape.ShapeRecords) {
      const auto* style = std::get_if<SWFStyleChangeRecord>(&record);
      if (!style) continue;
      if (style->StateNewStyles) Error("new styles in a DefineShape");
      // Style indices count from 1 and 0 means no style, hence the comparison with > and not >=:
      // with two fills, index 2 is valid and 3 is not. An index the record leaves out counts as 0.
      if (style->FillStyle0.value_or(0) > fills ||
          style->FillStyle1.value_or(0) > fills ||
          style->LineStyle.value_or(0) > lines)
        Error("style index beyond the style arrays");
    }
  }

  void CheckText(const SWFDefineText2& text) {
    size_t glyphLimit = 0;
    bool haveFont = false;
    for (const SWFTextRecord& record : text.TextRecords) {
      if (const auto* style = std::get_if<SWFTextStyleRecord>(&record)) {
        // A style record without a font, one that changes only the colour for instance, leaves the
        // current font in force.
        if (!style->FontID) continue;
        auto font = glyphs_.find(*style->FontID);
        if (font == glyphs_.end()) {
          // The previous font's limit, if there is one, stays in force for the glyphs that follow.
          Error("text uses undefined font " + std::to_string(*style->FontID));
        } else {
          glyphLimit = font->second;
          haveFont = true;
        }
        continue;
      }
      const auto& glyphs = std::get<SWFGlyphRecord>(record);
      // Reported once per glyph record; the loop below skips its glyphs because there is no limit
      // to hold them against.
      if (!haveFont) Error("glyphs before a font is selected");
      for (const SWFGlyphEntry& entry : glyphs.GlyphEntries)
        if (haveFont && entry.GlyphIndex >= glyphLimit)
          Error("glyph index beyond the font");
    }
  }

  // Move and the character id together say what the tag does: Move alone modifies what is at the
  // depth, Move with a character replaces it, and a character alone is a new placement, which
  // needs an empty depth.
  void CheckPlacement(const SWFPlaceObject2& place) {
    if (place.ClipActions) Error("clip actions in a version 4 movie");
    if (place.CharacterId) Needs(*place.CharacterId, "a placement");
    const bool occupied = depths_.count(place.Depth) != 0;
    if (place.Move && !occupied)
      Error("modification of empty depth " + std::to_string(place.Depth));
    if (!place.Move && !place.CharacterId)
      Error("placement without a character");
    if (!place.Move && occupied)
      Error("placement on occupied depth " + std::to_string(place.Depth));
    // Marked occupied even after an error, so one bad placement does not make later changes to the
    // same depth look wrong too.
    depths_.insert(place.Depth);
  }

  ReadMovie& movie_;
  int index_ = -1;
  std::set<uint16_t> defined_;
  std::map<uint16_t, size_t> glyphs_;  // font id -> glyph count
  std::set<uint16_t> depths_;          // occupied depths
};

}  // namespace

std::string ReadMovie::ErrorText() const {
  std::ostringstream out;
  for (const std::string& e : errors) out << e << "\n";
  return out.str();
}

std::vector<uint16_t> ReadMovie::Codes() const {
  std::vector<uint16_t> codes;
  for (const auto& tag : file.Tags)
    codes.push_back(static_cast<uint16_t>(tag->Code()));
  return codes;
}

uint32_t ReadMovie::ShowFrames() const {
  uint32_t frames = 0;
  for (const auto& tag : file.Tags) frames += tag->IsShowFrame() ? 1 : 0;
  return frames;
}

// Counts the ShowFrames before the tag, so a ShowFrame belongs to the frame it ends. An index past
// the end gives the count of all ShowFrames.
uint32_t ReadMovie::FrameOf(size_t index) const {
  uint32_t frame = 0;
  for (size_t i = 0; i < index && i < file.Tags.size(); ++i)
    frame += file.Tags[i]->IsShowFrame() ? 1 : 0;
  return frame;
}

std::vector<uint8_t> ReadMovie::TagBody(size_t index) const {
  if (index >= file.Tags.size())
    throw std::runtime_error("no tag " + std::to_string(index));
  // The offsets are keyed by the tag object's address and point at its header in bytes.
  const size_t at = offsets.at(file.Tags[index].get());
  // RECORDHEADER: the length in the low 6 bits, 0x3F for the long form.
  size_t length = bytes.at(at) & 0x3F, start = at + 2;
  if (length == 0x3F) {
    // The long form holds the length in four bytes, lowest first: 00 01 00 00 is 256. The top byte
    // is widened before its shift because 0x80 or more shifted by 24 does not fit a positive
    // 32-bit int.
    length = bytes.at(at + 2) | bytes.at(at + 3) << 8 | bytes.at(at + 4) << 16 |
             size_t{bytes.at(at + 5)} << 24;
    start = at + 6;
  }
  return {bytes.begin() + static_cast<ptrdiff_t>(start),
          bytes.begin() + static_cast<ptrdiff_t>(start + length)};
}

uint8_t FontInfoFlags(const ReadMovie& movie, size_t index) {
  // Called only for its check: it throws when the tag is no font info, before its body is read as
  // one.
  movie.Tag<SWFDefineFontInfo>(index);
  // FontID, FontNameLen, the name, then the flags.
  const std::vector<uint8_t> body = movie.TagBody(index);
  // Two bytes of font id and one of name length come first, so a name of 5 bytes puts the flags at
  // byte 8.
  return body.at(3 + body.at(2));
}

// Compares addresses, so the tag must be the movie's own object; an equal copy is not found and
// throws.
uint32_t ReadMovie::FrameOf(const SWFTag& tag) const {
  uint32_t frame = 0;
  for (const auto& t : file.Tags) {
    if (t.get() == &tag) return frame;
    frame += t->IsShowFrame() ? 1 : 0;
  }
  throw std::runtime_error("the tag is not the movie's");
}

// Unreadable bytes give a movie with an error instead of an exception, so callers must look at
// ok() before relying on the tags. The checks run only once the whole file has been parsed.
ReadMovie ReadSwf(const std::vector<uint8_t>& bytes) {
  ReadMovie movie;
  movie.bytes = bytes;
  // The size test comes first so that the three signature bytes can be indexed.
  if (bytes.size() < 3 || bytes[0] != 'F' || bytes[1] != 'W' ||
      bytes[2] != 'S') {
    movie.errors.push_back("no FWS signature");
    return movie;
  }
  try {
    movie.file = ReadMovieFile(bytes, {nullptr, &movie.offsets});
  } catch (const SWFReadError& error) {
    movie.errors.push_back(error.what());
    return movie;
  }
  Checker(movie).Check(bytes);
  return movie;
}

ReadMovie ReadSwfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ReadMovie movie;
    movie.errors.push_back("cannot open " + path);
    return movie;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  return ReadSwf(bytes);
}

uint32_t ColorValue(const SWFRGB& c) {
  // Red FF, green 80 and blue 00 give 0xFF8000.
  return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
}

uint32_t ColorValue(const SWFRGBA& c) {
  // Shifts the RGB value up a byte to make room for alpha: 0xFF8000 with alpha 40 becomes
  // 0xFF800040.
  return ColorValue(c.WithoutAlpha()) << 8 | c.Alpha;
}

// Alpha is dropped, so fills that differ only in alpha compare equal here.
std::vector<uint32_t> FillColors(const SWFDefineShape& shape) {
  std::vector<uint32_t> colors;
  for (const SWFFillStyle& fill : shape.Shapes.FillStyles)
    colors.push_back(ColorValue(fill.Color.WithoutAlpha()));
  return colors;
}

std::vector<std::pair<uint16_t, uint32_t>> LineStyles(
    const SWFDefineShape& shape) {
  std::vector<std::pair<uint16_t, uint32_t>> lines;
  for (const SWFLineStyle& line : shape.Shapes.LineStyles)
    lines.emplace_back(line.Width, ColorValue(line.Color.WithoutAlpha()));
  return lines;
}

std::vector<uint8_t> ActionCodes(const std::vector<SWFAction>& actions) {
  std::vector<uint8_t> codes;
  for (const SWFAction& action : actions) codes.push_back(ActionCodeOf(action));
  return codes;
}

std::vector<uint16_t> GotoFrames(const std::vector<SWFAction>& actions) {
  std::vector<uint16_t> frames;
  for (const SWFAction& action : actions)
    if (const auto* go = std::get_if<SWFActionGotoFrame>(&action))
      frames.push_back(go->Frame);
  return frames;
}

std::vector<uint16_t> Conditions(const SWFDefineButton2& button) {
  std::vector<uint16_t> conditions;
  for (const SWFButtonCondAction& condAction : button.Actions)
    conditions.push_back(ConditionBits(condAction));
  return conditions;
}

namespace {

// Throws where std::get_if would give null, so a test that expects another kind of record stops
// with a message naming that kind. The reference points into the record passed in and lives no
// longer than it.
template <class T>
const T& RecordOf(const SWFShapeRecord& record, const char* kind) {
  const T* r = std::get_if<T>(&record);
  if (r == nullptr)
    throw std::runtime_error(std::string("the record is no ") + kind);
  return *r;
}

}  // namespace

const SWFStyleChangeRecord& StyleChange(const SWFShapeRecord& record) {
  return RecordOf<SWFStyleChangeRecord>(record, "style change");
}

const SWFStraightEdgeRecord& StraightEdge(const SWFShapeRecord& record) {
  return RecordOf<SWFStraightEdgeRecord>(record, "straight edge");
}

const SWFCurvedEdgeRecord& CurvedEdge(const SWFShapeRecord& record) {
  return RecordOf<SWFCurvedEdgeRecord>(record, "curved edge");
}

// Fails in two ways with different messages: StyleChange throws for a record of another kind, and
// this throws for a style change without a move.
const SWFMoveTo& MoveOf(const SWFShapeRecord& record) {
  const SWFStyleChangeRecord& style = StyleChange(record);
  if (!style.MoveTo) throw std::runtime_error("the style change has no move");
  return *style.MoveTo;
}

// The pointers refer to records inside text, so text must outlive the list and keep its records
// unchanged.
std::vector<const SWFGlyphRecord*> GlyphRecords(const SWFDefineText2& text) {
  std::vector<const SWFGlyphRecord*> records;
  for (const SWFTextRecord& record : text.TextRecords)
    if (const auto* glyphs = std::get_if<SWFGlyphRecord>(&record))
      records.push_back(glyphs);
  return records;
}

// Picks the other alternative of the same variant, so how style and glyph records interleave is
// lost; as in GlyphRecords, the pointers depend on text.
std::vector<const SWFTextStyleRecord*> StyleRecords(
    const SWFDefineText2& text) {
  std::vector<const SWFTextStyleRecord*> records;
  for (const SWFTextRecord& record : text.TextRecords)
    if (const auto* style = std::get_if<SWFTextStyleRecord>(&record))
      records.push_back(style);
  return records;
}

}  // namespace swfgen::testing
