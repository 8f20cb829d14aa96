// An SWF reader for tests, written apart from the writer (it shares only the
// table of tag codes with src/swf, whose numbers the byte tests pin): it
// decodes the header and every tag the module writes, and checks what a
// player relies on: lengths, frame count, and that every character id and
// depth referred to was defined or placed before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swf/tag_code.h"

namespace swfgen::testing {

struct ReadRect {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool operator==(const ReadRect&) const = default;
};

struct ReadMatrix {
  bool hasScale = false, hasRotate = false;
  int32_t scaleX = 0, scaleY = 0, rotateSkew0 = 0, rotateSkew1 = 0;
  int32_t translateX = 0, translateY = 0;
};

struct ReadCxform {
  bool hasAdd = false, hasMult = false;
  int32_t mult[4] = {256, 256, 256, 256};
  int32_t add[4] = {0, 0, 0, 0};
};

struct ReadShapeRecord {
  enum Kind { StyleChange, Straight, Curved } kind = StyleChange;
  // Style change: the move (absolute) and styles when their flags are set.
  bool hasMove = false;
  int32_t moveX = 0, moveY = 0;
  int32_t fill0 = -1, fill1 = -1, line = -1;
  // Edges: the deltas (control then anchor for curves).
  int32_t dx = 0, dy = 0, dx2 = 0, dy2 = 0;
};

struct ReadShape {
  std::vector<uint32_t> fillColours;                      // 0xRRGGBB
  std::vector<std::pair<uint16_t, uint32_t>> lineStyles;  // width, colour
  std::vector<ReadShapeRecord> records;
};

struct ReadTextRecord {
  bool isStyle = false;
  // A style record's first byte as written: type, reserved and flag bits.
  uint8_t flags = 0;
  // Style record fields (present when the flag is set).
  bool hasFont = false, hasColor = false, hasX = false, hasY = false;
  uint16_t fontId = 0, height = 0;
  uint32_t rgba = 0;
  int16_t xOffset = 0, yOffset = 0;
  // Glyph record: (index, advance) pairs.
  std::vector<std::pair<uint32_t, int32_t>> glyphs;
};

struct ReadButtonRecord {
  bool hitTest = false, down = false, over = false, up = false;
  uint16_t characterId = 0, depth = 0;
};

struct ReadTag {
  uint16_t code = 0;
  uint32_t length = 0;
  uint32_t frame = 0;  // 0-based frame the tag belongs to

  int32_t id = -1;           // defining tags
  int32_t depth = -1;        // PlaceObject2, RemoveObject2
  int32_t characterId = -1;  // PlaceObject2 with a character
  bool move = false;
  bool hasRatio = false;
  std::optional<ReadMatrix> matrix;
  std::optional<ReadCxform> cxform;
  ReadRect bounds;   // DefineShape, DefineText2
  uint32_t rgb = 0;  // SetBackgroundColor
  ReadShape shape;
  std::vector<ReadTextRecord> textRecords;
  uint32_t textRecordsEnd = 0;  // the body offset after the end flag
  // DefineFont: each glyph's shape records; DefineFontInfo: codes.
  std::vector<std::vector<ReadShapeRecord>> glyphs;
  std::string fontName;
  bool wideCodes = false;
  uint8_t fontInfoFlags = 0;  // the whole flag byte
  std::vector<uint16_t> codes;
  // DefineButton2 and DoAction.
  std::vector<ReadButtonRecord> buttonRecords;
  std::vector<uint16_t> conditions;
  std::vector<std::vector<uint8_t>> actions;  // per condition / DoAction
  std::vector<uint16_t> gotoFrames;  // each GotoFrame's frame, in order
};

struct ReadMovie {
  std::vector<std::string> errors;  // empty when the file is sound
  uint8_t version = 0;
  uint32_t fileLength = 0;
  ReadRect frame;
  unsigned frameBits = 0;  // the frame RECT's Nbits
  uint16_t frameRate = 0;  // 8.8
  uint16_t frameCount = 0;
  uint32_t showFrames = 0;
  std::vector<ReadTag> tags;  // End excluded

  bool ok() const { return errors.empty(); }
  std::string ErrorText() const;
  // The tag codes in order, e.g. for tag order checks.
  std::vector<uint16_t> Codes() const;
  std::vector<const ReadTag*> TagsOf(uint16_t code) const;
};

ReadMovie ReadSwf(const std::vector<uint8_t>& bytes);
ReadMovie ReadSwfFile(const std::string& path);

// The tag codes as a ReadTag's code holds them (any 16-bit value, as read).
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

}  // namespace swfgen::testing
