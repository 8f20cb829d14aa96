// DefineButton2 with its BUTTONRECORDs and BUTTONCONDACTIONs.
#include "swf/button.h"

#include <array>

namespace swfgen {

namespace {

// Serialises a button: its character records, then the actions that its state transitions run.
// Both the offset to the actions and each entry's size precede the data they measure, so those
// parts are first written to streams of their own, measured, and then appended. One table of
// member pointers ties condition numbers to flags, and both SetCondition and ConditionBits depend
// on its order.
constexpr uint8_t kCharacterEndFlag = 0x00;
// Size fields that count themselves.
constexpr uint32_t kOffsetFieldSize = 2;

// The flag each condition number sets, and the flags in written order.
constexpr std::array<bool SWFButtonCondAction::*, 10> kConditions = {
    nullptr,
    &SWFButtonCondAction::CondOverDownToIdle,
    &SWFButtonCondAction::CondIdleToOverDown,
    &SWFButtonCondAction::CondOutDownToIdle,
    &SWFButtonCondAction::CondOutDownToOverDown,
    &SWFButtonCondAction::CondOverDownToOutDown,
    &SWFButtonCondAction::CondOverDownToOverUp,
    &SWFButtonCondAction::CondOverUpToOverDown,
    &SWFButtonCondAction::CondOverUpToIdle,
    &SWFButtonCondAction::CondIdleToOverUp,
};

}  // namespace

void WriteButtonRecord(SWFStream& stream, const SWFButtonRecord& record) {
  stream.WriteBits(0, 4);  // ButtonReserved
  // Four reserved bits and these four flags fill one byte, so the UI16 after them starts on a byte
  // boundary.
  for (bool state : {record.ButtonStateHitTest, record.ButtonStateDown,
                     record.ButtonStateOver, record.ButtonStateUp})
    stream.WriteBits(state ? 1 : 0, 1);
  stream.WriteU16(record.CharacterID);
  stream.WriteU16(record.PlaceDepth);
  WriteMatrix(stream, record.PlaceMatrix);
  WriteCxformWithAlpha(stream, record.ColorTransform);
}

void SWFButtonCondAction::SetCondition(int number) {
  const auto reduced = static_cast<uint16_t>(number);
  // Entry 0 is a null member pointer and must not be dereferenced. The reduction wraps: 65537
  // becomes 1 and sets CondOverDownToIdle, while -1 becomes 65535 and sets nothing.
  if (reduced != 0 && reduced < kConditions.size())
    this->*kConditions[reduced] = true;
}

uint16_t ConditionBits(const SWFButtonCondAction& condAction) {
  uint16_t bits = condAction.CondOverDownToIdle ? 0x0100 : 0;
  // CondIdleToOverDown in bit 7 down to CondIdleToOverUp in bit 0.
  for (size_t number = 2; number < kConditions.size(); ++number) {
    // With 10 table entries the shift is 9 - number: CondOverDownToOverUp, number 6, gives bit 3,
    // or 0x0008.
    if (condAction.*kConditions[number])
      bits |= static_cast<uint16_t>(1u << (kConditions.size() - 1 - number));
  }
  return bits;
}

void WriteButtonCondAction(SWFStream& stream,
                           const SWFButtonCondAction& condAction, bool last) {
  SWFStream entry;
  entry.WriteU16(ConditionBits(condAction));
  WriteActionRecords(entry, condAction.Actions);
  // An entry holding one Stop has 2 condition bytes, the action and the end flag, so 4 bytes plus
  // this field make 6.
  stream.WriteU16(last ? 0 : entry.TotalLength() + kOffsetFieldSize);
  stream.AppendStream(entry);
}

// ActionOffset counts from its own first byte to the first BUTTONCONDACTION;
// 0 says the button has none.
void SWFDefineButton2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);    // ButtonId
  body.WriteBits(0, 7);  // ReservedFlags
  body.WriteBits(TrackAsMenu ? 1 : 0, 1);
  SWFStream characters;
  for (const SWFButtonRecord& record : Characters)
    WriteButtonRecord(characters, record);
  characters.WriteU8(kCharacterEndFlag);
  // Measured after the end flag is in, so that byte is counted: with actions but no records the
  // offset is 1 + 2 = 3.
  body.WriteU16(Actions.empty() ? 0
                                : characters.TotalLength() + kOffsetFieldSize);
  body.AppendStream(characters);
  for (size_t i = 0; i < Actions.size(); ++i)
    WriteButtonCondAction(body, Actions[i], i + 1 == Actions.size());
  stream.WriteTagHeader(TagCode::DefineButton2, body.TotalLength(), &body);
}

}  // namespace swfgen
