// DefineButton2 with its BUTTONRECORDs and BUTTONCONDACTIONs.
#include "swf/button.h"

#include <array>

namespace swfgen {

namespace {

constexpr uint8_t kEndFlag = 0x00;
// Size fields that count themselves.
constexpr uint32_t kOffsetFieldSize = 2;

// The condition bit of numbers 1..9: CondOverDownToIdle lives in the second
// byte, the other eight fill the first byte from bit 7 down.
constexpr std::array<uint16_t, 10> kConditionBits = {
    0, 0x0100, 0x0080, 0x0040, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001};

}  // namespace

void SWFButtonCondAction::AddAction(std::unique_ptr<SWFAction> action) {
  if (!action) return;
  actions.push_back(std::move(action));
}

void SWFButtonCondAction::SetCondition(int number) {
  const uint16_t reduced = static_cast<uint16_t>(number);
  if (reduced < kConditionBits.size()) conditions |= kConditionBits[reduced];
}

void SWFButtonCondAction::WriteEntry(SWFStream& stream) const {
  SWFStream entry;
  entry.WriteU16(conditions);
  for (const auto& action : actions) action->Write(entry);
  entry.WriteU8(kEndFlag);
  stream.WriteU16(entry.TotalLength() + kOffsetFieldSize);
  stream.AppendStream(entry);
}

// CondActionSize 0 marks the last entry.
void SWFButtonCondAction::WriteLastEntry(SWFStream& stream) const {
  stream.WriteU16(0);
  stream.WriteU16(conditions);
  for (const auto& action : actions) action->Write(stream);
  stream.Align();
  stream.WriteU8(kEndFlag);
}

SWFButtonRecord::SWFButtonRecord(uint8_t hitTest, uint8_t down, uint8_t over,
                                 uint8_t up, uint16_t characterId,
                                 uint16_t depth,
                                 std::unique_ptr<SWFMatrix> matrix,
                                 std::unique_ptr<SWFColorTransform> cxform)
    : hitTest(hitTest),
      down(down),
      over(over),
      up(up),
      depth(depth),
      matrix(std::move(matrix)),
      cxform(std::move(cxform)),
      characterId(characterId) {}

// Four reserved bits and the four state bits fill the first byte. DefineButton2
// records always carry a MATRIX and a CXFORMWITHALPHA; missing ones are
// written as the identity and the neutral transform.
void SWFButtonRecord::Write(SWFStream& stream) const {
  stream.WriteBits(0, 4);
  for (uint8_t state : {hitTest, down, over, up})
    stream.WriteBits(state & 1, 1);
  stream.WriteU16(characterId);
  stream.WriteU16(depth);
  if (matrix) {
    matrix->Write(stream);
  } else {
    SWFMatrix().Write(stream);
  }
  if (cxform) {
    cxform->Write(stream);
  } else {
    SWFCxform(0, 0, 0, 0, 0, 0, 0, 0, 0, 0).Write(stream);
  }
}

void SWFDefineButton2::AddRecord(std::unique_ptr<SWFButtonRecord> record) {
  if (!record) return;
  records_.push_back(std::move(record));
}

void SWFDefineButton2::AddCondAction(
    std::unique_ptr<SWFButtonCondAction> condAction) {
  if (!condAction) return;
  condActions_.push_back(std::move(condAction));
}

// ActionOffset counts from its own first byte to the first BUTTONCONDACTION;
// 0 says the button has none.
void SWFDefineButton2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  body.WriteU8(flags_);
  SWFStream characters;
  for (const auto& record : records_) record->Write(characters);
  characters.WriteU8(kEndFlag);
  const bool hasActions = !condActions_.empty();
  body.WriteU16(hasActions ? characters.TotalLength() + kOffsetFieldSize : 0);
  body.AppendStream(characters);
  for (size_t i = 0; i + 1 < condActions_.size(); ++i) {
    condActions_[i]->WriteEntry(body);
  }
  if (hasActions) condActions_.back()->WriteLastEntry(body);
  stream.WriteTagHeader(TagCode::DefineButton2, body.TotalLength(), &body);
}

}  // namespace swfgen
