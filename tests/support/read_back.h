// A movie the module wrote, read back through the format model (src/swf)
// and checked for what a player relies on: that it reads back as it was
// written byte for byte, its frame count, and that every character id and
// depth it refers to was defined or placed before. The bytes themselves
// are pinned elsewhere: by the byte tables of the record tests, the
// third-party movies, and the JavaScript parser and Ruffle of the player
// tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "swf/actions.h"
#include "swf/button.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/font_tags.h"
#include "swf/movie_file.h"
#include "swf/text.h"

namespace swfgen::testing {

struct ReadMovie {
  SWFMovieFile file;
  std::vector<std::string> errors;  // empty when the file is sound
  std::vector<uint8_t> bytes;       // as read
  SWFTagOffsets offsets;

  bool ok() const { return errors.empty(); }
  std::string ErrorText() const;
  const SWFHeader& Header() const { return file.Header; }
  // The tag codes in order (End left out), for tag order checks.
  std::vector<uint16_t> Codes() const;
  uint32_t ShowFrames() const;
  // The 0-based frame of the i-th tag, or of a tag of the movie.
  uint32_t FrameOf(size_t index) const;
  uint32_t FrameOf(const SWFTag& tag) const;
  // The i-th tag's body as it stands in the file, for the bits the model
  // derives (a font info's flag byte, say).
  std::vector<uint8_t> TagBody(size_t index) const;

  // The i-th tag as a T; throws (which fails the test) when it is none.
  template <class T>
  const T& Tag(size_t index) const {
    if (index >= file.Tags.size())
      throw std::runtime_error("no tag " + std::to_string(index));
    const T* tag = dynamic_cast<const T*>(file.Tags[index].get());
    if (tag == nullptr)
      throw std::runtime_error("tag " + std::to_string(index) + " is " +
                               TagLabel(file.Tags[index]->Code()));
    return *tag;
  }
  // The character id the i-th tag defines; throws when it defines none.
  uint16_t IdOf(size_t index) const { return Tag<SWFCharacter>(index).GetId(); }
  // The tags that are Ts, in order.
  template <class T>
  std::vector<const T*> TagsOf() const {
    std::vector<const T*> found;
    for (const auto& tag : file.Tags)
      if (const T* t = dynamic_cast<const T*>(tag.get())) found.push_back(t);
    return found;
  }
  // The character id defines as a T; throws when it is none.
  template <class T>
  const T& Defined(uint16_t id) const {
    for (const auto& tag : file.Tags)
      if (const auto* character = dynamic_cast<const SWFCharacter*>(tag.get());
          character && character->GetId() == id &&
          !dynamic_cast<const SWFDefineFontInfo*>(tag.get())) {
        const T* defined = dynamic_cast<const T*>(tag.get());
        if (defined == nullptr)
          throw std::runtime_error("character " + std::to_string(id) + " is " +
                                   TagLabel(tag->Code()));
        return *defined;
      }
    throw std::runtime_error("no character " + std::to_string(id));
  }
};

ReadMovie ReadSwf(const std::vector<uint8_t>& bytes);
ReadMovie ReadSwfFile(const std::string& path);

// The tag codes as the model gives them, for lists of codes.
constexpr uint16_t Code(TagCode code) { return static_cast<uint16_t>(code); }
inline constexpr uint16_t kEnd = Code(TagCode::End);
inline constexpr uint16_t kShowFrame = Code(TagCode::ShowFrame);
inline constexpr uint16_t kDefineShape = Code(TagCode::DefineShape);
inline constexpr uint16_t kSetBackgroundColor =
    Code(TagCode::SetBackgroundColor);
inline constexpr uint16_t kDefineFont = Code(TagCode::DefineFont);
inline constexpr uint16_t kDoAction = Code(TagCode::DoAction);
inline constexpr uint16_t kDefineFontInfo = Code(TagCode::DefineFontInfo);
inline constexpr uint16_t kPlaceObject2 = Code(TagCode::PlaceObject2);
inline constexpr uint16_t kRemoveObject2 = Code(TagCode::RemoveObject2);
inline constexpr uint16_t kDefineText2 = Code(TagCode::DefineText2);
inline constexpr uint16_t kDefineButton2 = Code(TagCode::DefineButton2);

// A DefineFontInfo's flag byte, as written, and its FontFlagsWideCodes.
uint8_t FontInfoFlags(const ReadMovie& movie, size_t index);
inline bool WideCodes(const ReadMovie& movie, size_t index) {
  return FontInfoFlags(movie, index) & 0x01;
}

// Values the tests compare, from the model's records.
uint32_t ColorValue(const SWFRGB& color);                       // 0xRRGGBB
uint32_t ColorValue(const SWFRGBA& color);                      // 0xRRGGBBAA
std::vector<uint32_t> FillColors(const SWFDefineShape& shape);  // 0xRRGGBB
// Width and 0xRRGGBB of each line style.
std::vector<std::pair<uint16_t, uint32_t>> LineStyles(
    const SWFDefineShape& shape);
std::vector<uint8_t> ActionCodes(const std::vector<SWFAction>& actions);
// The frames of the GotoFrame actions, in order.
std::vector<uint16_t> GotoFrames(const std::vector<SWFAction>& actions);
// A DefineButton2's condition bits, one per BUTTONCONDACTION.
std::vector<uint16_t> Conditions(const SWFDefineButton2& button);

// A shape's records by kind; throw when the record is of another.
const SWFStyleChangeRecord& StyleChange(const SWFShapeRecord& record);
const SWFStraightEdgeRecord& StraightEdge(const SWFShapeRecord& record);
const SWFCurvedEdgeRecord& CurvedEdge(const SWFShapeRecord& record);
// A style change's move; throws when it has none.
const SWFMoveTo& MoveOf(const SWFShapeRecord& record);
// The glyph records of a text, and its style records.
std::vector<const SWFGlyphRecord*> GlyphRecords(const SWFDefineText2& text);
std::vector<const SWFTextStyleRecord*> StyleRecords(const SWFDefineText2& text);

}  // namespace swfgen::testing
