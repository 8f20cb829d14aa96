// DefineButton2 with its BUTTONRECORDs and BUTTONCONDACTIONs, DefineButton
// and DefineButtonCxform.
#include "swf/button.h"

#include <array>

namespace swfgen {

namespace {

// A record starts with its flag byte, so a zero in that place ends the list.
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

// A record's flag byte: two reserved bits, ButtonHasBlendMode,
// ButtonHasFilterList, then the four states.
constexpr uint8_t kHasBlendMode = 0x20, kHasFilterList = 0x10;

// The bytes after each filter's FilterID, by FilterID: DropShadow, Blur,
// Glow and Bevel are fixed; GradientGlow (4) and GradientBevel (7) have
// NumColors colours and ratios, Convolution (5) a MatrixX by MatrixY
// matrix; ColorMatrix (6) is twenty floats.
size_t FilterBytes(SWFReader& reader, uint8_t id) {
  // The zeros for 4, 5 and 7 are placeholders: those sizes are worked out below from counts in the
  // data.
  constexpr size_t kFixed[] = {23, 9, 15, 27, 0, 0, 80, 0};
  switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
      return kFixed[id];
    case 4:
    case 7: {
      // The count byte is consumed here and is not part of the result. Each colour takes 4 bytes
      // and its ratio 1, so two colours give 5 * 2 + 19 = 29 bytes still to skip.
      const size_t colors = reader.U8();
      return 5 * colors + 19;
    }
    case 5: {
      // Both dimensions are consumed here, so the result covers what follows them: a 3 by 3 matrix
      // gives 4 + 4 + 36 + 4 + 1 = 49.
      const size_t x = reader.U8();
      const size_t y = reader.U8();
      return 4 + 4 + 4 * x * y + 4 + 1;
    }
    default:
      // An unknown filter has no known size, so neither the next filter nor the rest of the record
      // could be found.
      reader.Fail("filter " + std::to_string(id));
  }
}

// FILTERLIST as its bytes: the count, then each filter.
std::vector<uint8_t> ReadFilterList(SWFReader& reader) {
  const size_t start = reader.Offset();
  const unsigned count = reader.U8();
  // The inner U8 takes the FilterID, FilterBytes may then take its counts, and Skip passes over
  // what is left of the filter.
  for (unsigned i = 0; i < count; ++i)
    reader.Skip(FilterBytes(reader, reader.U8()));
  // The first pass only finds where the list ends; a second reader over the same span then copies
  // it whole, count byte included. One Blur gives 1 + 1 + 9 = 11 bytes.
  SWFReader list(reader.Data(), start, reader.Offset(), reader.Budget());
  return list.Bytes(list.Remaining());
}

}  // namespace

void WriteButtonRecord(SWFStream& stream, const SWFButtonRecord& record,
                       bool hasCxform) {
  // The first eight bits form the flag byte that ReadButtonRecord is given, so their order must
  // match its masks. The two optional parts are announced here by whether they hold a value.
  stream.WriteBits(record.ButtonReserved, 2);
  stream.WriteBits(record.BlendMode ? 1 : 0, 1);
  stream.WriteBits(record.FilterList ? 1 : 0, 1);
  for (bool state : {record.ButtonStateHitTest, record.ButtonStateDown,
                     record.ButtonStateOver, record.ButtonStateUp})
    stream.WriteBits(state ? 1 : 0, 1);
  stream.WriteU16(record.CharacterID);
  stream.WriteU16(record.PlaceDepth);
  WriteMatrix(stream, record.PlaceMatrix);
  if (hasCxform) WriteCxformWithAlpha(stream, record.ColorTransform);
  // The filter list goes before the blend mode, although the blend mode's flag is the higher bit.
  // The stored bytes already start with their count.
  if (record.FilterList)
    stream.WriteBytes(record.FilterList->data(), record.FilterList->size());
  if (record.BlendMode) stream.WriteU8(*record.BlendMode);
}

// The flag byte comes from the caller, which has to read it anyway to recognise the end of the
// list. Flags of 0x19, for example, mean a filter list and the hit-test and up states.
SWFButtonRecord ReadButtonRecord(SWFReader& reader, uint8_t flags,
                                 bool hasCxform) {
  SWFButtonRecord record;
  record.ButtonReserved = flags >> 6;
  record.ButtonStateHitTest = flags & 0x08;
  record.ButtonStateDown = flags & 0x04;
  record.ButtonStateOver = flags & 0x02;
  record.ButtonStateUp = flags & 0x01;
  record.CharacterID = reader.U16();
  record.PlaceDepth = reader.U16();
  record.PlaceMatrix = ReadMatrix(reader);
  if (hasCxform) record.ColorTransform = ReadCxformWithAlpha(reader);
  // Same order as in WriteButtonRecord. A list with a count of 0 is still kept, as one byte, so it
  // stays distinct from no list at all.
  if (flags & kHasFilterList) record.FilterList = ReadFilterList(reader);
  if (flags & kHasBlendMode) record.BlendMode = reader.U8();
  return record;
}

std::vector<SWFButtonRecord> ReadButtonRecords(SWFReader& reader,
                                               bool hasCxform) {
  std::vector<SWFButtonRecord> records;
  // The zero flag byte that ends the loop is consumed, leaving the reader on whatever follows the
  // records.
  while (const uint8_t flags = reader.U8()) {
    reader.MakeRoom(records);
    records.push_back(ReadButtonRecord(reader, flags, hasCxform));
  }
  return records;
}

void SWFButtonCondAction::SetCondition(int number) {
  // The reduction wraps: 65537 becomes 1 and sets CondOverDownToIdle, while -1 becomes 65535 and
  // sets nothing.
  const auto reduced = static_cast<uint16_t>(number);
  // Entry 0 of the table is a null member pointer and must not be used. Conditions are only ever
  // set here, so several calls add up.
  if (reduced != 0 && reduced < kConditions.size())
    this->*kConditions[reduced] = true;
}

uint16_t ConditionBits(const SWFButtonCondAction& condAction) {
  // The key code sits above the nine condition bits: key 13 gives 13 << 9 = 0x1A00. Seven bits are
  // left for it in the 16.
  auto bits =
      static_cast<uint16_t>(condAction.CondKeyPress << 9 |
                            (condAction.CondOverDownToIdle ? 0x0100 : 0));
  // CondIdleToOverDown in bit 7 down to CondIdleToOverUp in bit 0.
  for (size_t number = 2; number < kConditions.size(); ++number) {
    // The table's order gives the bit as 9 - number, so number 2 is bit 7 and number 9 is bit 0.
    // Reordering kConditions would change the written form and what SetCondition means, as well as
    // what CondActionOf reads.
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
  // The size includes its own two bytes: an entry without actions has two condition bytes and an
  // end flag, so it is written as 5. Just the last entry may say 0, because a reader takes 0 to
  // mean that the entry runs to the end of the tag.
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
  // Built apart from the body because ActionOffset comes before the records but depends on their
  // length. With no records the end flag alone gives an offset of 1 + 2 = 3.
  SWFStream characters;
  for (const SWFButtonRecord& record : Characters)
    WriteButtonRecord(characters, record);
  characters.WriteU8(kCharacterEndFlag);
  body.WriteU16(Actions.empty() ? 0
                                : characters.TotalLength() + kOffsetFieldSize);
  body.AppendStream(characters);
  for (size_t i = 0; i < Actions.size(); ++i)
    WriteButtonCondAction(body, Actions[i], i + 1 == Actions.size());
  WriteTagBody(stream, TagCode::DefineButton2, body);
}

namespace {

// The inverse of ConditionBits, through the same table and the same bit formula; change the two
// together.
SWFButtonCondAction CondActionOf(uint16_t bits) {
  SWFButtonCondAction condAction;
  condAction.CondOverDownToIdle = bits & 0x0100;
  for (size_t number = 2; number < kConditions.size(); ++number)
    condAction.*kConditions[number] =
        bits & (1u << (kConditions.size() - 1 - number));
  condAction.CondKeyPress = static_cast<uint8_t>(bits >> 9);
  return condAction;
}

// BUTTONCONDACTIONs: each counts its own size, up to the last, which says
// 0 and runs to the end of the tag.
std::vector<SWFButtonCondAction> ReadButtonCondActions(SWFReader& reader) {
  std::vector<SWFButtonCondAction> condActions;
  for (bool more = true; more;) {
    const size_t at = reader.Offset();
    const uint16_t size = reader.U16();
    // A nonzero size has to cover the size field and the condition bits, four bytes in all.
    // Without this check the subtraction below would go under zero.
    if (size != 0 && size < 2 * kOffsetFieldSize)
      ThrowReadError(at,
                     "a button action of " + std::to_string(size) + " bytes");
    SWFButtonCondAction condAction = CondActionOf(reader.U16());
    // Size 5 leaves one byte for actions. Parsing them in a reader of their own keeps an action
    // list from running into the next entry.
    SWFReader actions = reader.Sub(size == 0 ? reader.Remaining()
                                             : size - 2 * kOffsetFieldSize);
    condAction.Actions = ReadActionRecords(actions);
    reader.MakeRoom(condActions);
    condActions.push_back(std::move(condAction));
    // The loop always reads at least one entry, so it is meant to be entered when the button is
    // known to have some.
    more = size != 0;
  }
  return condActions;
}

}  // namespace

SWFDefineButton2 ReadDefineButton2(SWFReader& reader) {
  SWFDefineButton2 button;
  button.SetId(reader.U16());
  reader.Bits(7);  // ReservedFlags
  button.TrackAsMenu = reader.Flag();
  // Used just to tell whether there are actions. They are read from where the records end, and
  // Write works the offset out afresh.
  const uint16_t actionOffset = reader.U16();
  button.Characters = ReadButtonRecords(reader, true);
  if (actionOffset != 0) button.Actions = ReadButtonCondActions(reader);
  return button;
}

void SWFDefineButton::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  // Records here have no colour transform, and ReadDefineButton must pass the same false, or it
  // would read the next bytes as one. No offset is needed: the actions start right after the end
  // flag.
  for (const SWFButtonRecord& record : Characters)
    WriteButtonRecord(body, record, false);
  body.WriteU8(kCharacterEndFlag);
  WriteActionRecords(body, Actions);
  WriteTagBody(stream, TagCode::DefineButton, body);
}

SWFDefineButton ReadDefineButton(SWFReader& reader) {
  SWFDefineButton button;
  button.SetId(reader.U16());
  button.Characters = ReadButtonRecords(reader, false);
  button.Actions = ReadActionRecords(reader);
  return button;
}

void SWFDefineButtonCxform::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(ButtonId);
  // Written without a count, since the reader goes on to the end of the tag; nothing may follow
  // the transforms in the body.
  for (const SWFCxformWithAlpha& cxform : ButtonColorTransforms)
    WriteCxform(body, cxform);
  WriteTagBody(stream, TagCode::DefineButtonCxform, body);
}

// One CXFORM per record, as far as the tag goes.
SWFDefineButtonCxform ReadDefineButtonCxform(SWFReader& reader) {
  SWFDefineButtonCxform cxform;
  cxform.ButtonId = reader.U16();
  while (!reader.AtEnd()) {
    reader.MakeRoom(cxform.ButtonColorTransforms);
    cxform.ButtonColorTransforms.push_back(ReadCxform(reader));
  }
  return cxform;
}

}  // namespace swfgen
