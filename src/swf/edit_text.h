// DefineEditText (37): a text field, whose text the player lays out in the
// field's bounds: in an embedded font's glyphs (UseOutlines) or in a font
// of the system (a device font), as plain text or as the HTML of the
// player's text fields. Each field is present as its flag says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

// The Align byte of the layout fields.
inline constexpr uint8_t kAlignLeft = 0;
inline constexpr uint8_t kAlignRight = 1;
inline constexpr uint8_t kAlignCenter = 2;
inline constexpr uint8_t kAlignJustify = 3;

// HasLayout's fields, in twips.
struct SWFEditTextLayout {
  uint8_t Align = kAlignLeft;
  uint16_t LeftMargin = 0;
  uint16_t RightMargin = 0;
  uint16_t Indent = 0;
  int16_t Leading = 0;
  bool operator==(const SWFEditTextLayout&) const = default;
};

class SWFDefineEditText final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineEditText; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineEditText&) const = default;

  SWFRect Bounds;
  bool WordWrap = false;
  bool Multiline = false;
  bool Password = false;
  bool ReadOnly = false;
  bool AutoSize = false;
  bool NoSelect = false;
  bool Border = false;
  bool WasStatic = false;
  bool HTML = false;
  bool UseOutlines = false;
  // HasFont gives FontID and FontHeight; HasFontClass a class name and
  // FontHeight.
  std::optional<CharacterId> FontID;
  std::optional<std::string> FontClass;
  uint16_t FontHeight = 0;  // twips
  std::optional<SWFRGBA> TextColor;
  std::optional<uint16_t> MaxLength;
  std::optional<SWFEditTextLayout> Layout;
  std::string VariableName;
  std::optional<std::string> InitialText;  // HasText
};

SWFDefineEditText ReadDefineEditText(SWFReader& reader);

}  // namespace swfgen
