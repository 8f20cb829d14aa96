// DefineButton2 (34) with its BUTTONRECORDs and BUTTONCONDACTIONs;
// DefineButton (7), the first form, and DefineButtonCxform (23), which
// gives its records colour transforms.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "swf/actions.h"
#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

// DefineButton2's records always carry a MATRIX and a CXFORMWITHALPHA:
// by default the identity and the neutral transform; DefineButton's carry
// no colour transform. From version 8 a record may carry a FILTERLIST
// (kept as its bytes, its count first) and a BlendMode after them.
struct SWFButtonRecord {
  bool ButtonStateHitTest = false;
  bool ButtonStateDown = false;
  bool ButtonStateOver = false;
  bool ButtonStateUp = false;
  CharacterId CharacterID = 0;
  uint16_t PlaceDepth = 0;
  SWFMatrix PlaceMatrix;
  SWFCxformWithAlpha ColorTransform;
  std::optional<std::vector<uint8_t>> FilterList;
  std::optional<uint8_t> BlendMode;
  uint8_t ButtonReserved = 0;  // the two bits above the flags
  bool operator==(const SWFButtonRecord&) const = default;
};

// hasCxform: DefineButton2's records, not DefineButton's.
void WriteButtonRecord(SWFStream& stream, const SWFButtonRecord& record,
                       bool hasCxform = true);
// One record from its flag byte, which is not CharacterEndFlag.
SWFButtonRecord ReadButtonRecord(SWFReader& reader, uint8_t flags,
                                 bool hasCxform = true);
// Records up to CharacterEndFlag.
std::vector<SWFButtonRecord> ReadButtonRecords(SWFReader& reader,
                                               bool hasCxform);

// The actions and the state transitions that run them.
struct SWFButtonCondAction {
  // Numbers 1..9 (after reduction to 16 bits) set one condition each:
  // 1 CondOverDownToIdle, then 2..9 the first byte's flags from its top,
  // CondIdleToOverDown down to CondIdleToOverUp; others set none.
  void SetCondition(int number);
  bool operator==(const SWFButtonCondAction&) const = default;

  bool CondIdleToOverDown = false;
  bool CondOutDownToIdle = false;
  bool CondOutDownToOverDown = false;
  bool CondOverDownToOutDown = false;
  bool CondOverDownToOverUp = false;  // released over the button
  bool CondOverUpToOverDown = false;
  bool CondOverUpToIdle = false;
  bool CondIdleToOverUp = false;
  bool CondOverDownToIdle = false;
  uint8_t CondKeyPress = 0;  // a key code; never set by the builders
  std::vector<SWFAction> Actions;
};

// The condition flags as their two bytes are written: the first byte's
// flags in the low byte, CondOverDownToIdle as bit 8, CondKeyPress above.
uint16_t ConditionBits(const SWFButtonCondAction& condAction);
// CondActionSize is the entry's size, or 0 for the last entry.
void WriteButtonCondAction(SWFStream& stream,
                           const SWFButtonCondAction& condAction, bool last);

// A button without condition actions is written with ActionOffset 0, the
// SWF form for "no actions".
class SWFDefineButton2 final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineButton2; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineButton2&) const = default;

  bool TrackAsMenu = false;
  std::vector<SWFButtonRecord> Characters;
  std::vector<SWFButtonCondAction> Actions;
};

SWFDefineButton2 ReadDefineButton2(SWFReader& reader);

// DefineButton: the records, then the actions run on release.
class SWFDefineButton final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineButton; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineButton&) const = default;

  std::vector<SWFButtonRecord> Characters;
  std::vector<SWFAction> Actions;
};

SWFDefineButton ReadDefineButton(SWFReader& reader);

// DefineButtonCxform: CXFORMs for a DefineButton's records, in order.
class SWFDefineButtonCxform final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineButtonCxform; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDefineButtonCxform&) const = default;

  CharacterId ButtonId = 0;
  std::vector<SWFCxformWithAlpha> ButtonColorTransforms;
};

SWFDefineButtonCxform ReadDefineButtonCxform(SWFReader& reader);

}  // namespace swfgen
