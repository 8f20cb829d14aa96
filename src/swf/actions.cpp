// Action records and the DoAction tag.
#include "swf/actions.h"

#include "swf/overloaded.h"

namespace swfgen {

namespace {

// Stands where the next record's code would be, so a reader can tell the end of a list by one
// byte.
constexpr uint8_t kActionEndFlag = 0x00;
// Codes from 0x80 up carry a UI16 record length before their data.
constexpr uint8_t kFirstCodeWithLength = 0x80;
// GotoFrame2's flags: SceneBiasFlag and PlayFlag below six reserved bits.
constexpr uint8_t kSceneBiasFlag = 0x02;
constexpr uint8_t kPlayFlag = 0x01;

// The bytes of each Push value type after the type, 0 for a string (up to
// its NUL); nothing past the last type.
constexpr uint8_t kPushValueBytes[] = {0, 4, 0, 0, 1, 1, 8, 4, 1, 2};
// A string has no fixed size, so its 0 in the table makes the byte loops of ReadPush and
// WriteActionPush do nothing; both handle it on its own first.
constexpr uint8_t kPushString = 0;

// The length goes out ahead of the data, so callers build the data in a stream of their own and
// pass it here when complete. The length counts neither the code nor itself.
void WriteLengthAndData(SWFStream& stream, uint8_t code, SWFStream& data) {
  stream.WriteU8(code);
  stream.WriteU16(data.TotalLength());
  stream.AppendStream(data);
}

// A Push's values, which must fill its data exactly.
std::optional<SWFActionPush> ReadPush(SWFReader& data) {
  // Empty data give a Push without values, which counts as success.
  SWFActionPush push;
  while (!data.AtEnd()) {
    SWFPushValue value;
    value.Type = data.U8();
    // The size of an unknown type is not known either, so the values after it could not be found;
    // the whole Push is given up.
    if (value.Type >= std::size(kPushValueBytes)) return std::nullopt;
    if (value.Type == kPushString) {
      // Looks for the NUL within the data before String() is called, so an unterminated string
      // ends in nullopt here.
      size_t end = data.Offset();
      while (end < data.End() && data.Data()[end] != 0) ++end;
      if (end >= data.End()) return std::nullopt;
      value.String = data.String();
    }
    const unsigned bytes = kPushValueBytes[value.Type];
    if (bytes > data.Remaining()) return std::nullopt;
    // Gathers the value low byte first: type 9 followed by 34 12 gives 0x1234.
    for (unsigned i = 0; i < bytes; ++i)
      value.Value |= uint64_t{data.U8()} << (8 * i);
    data.MakeRoom(push.Values);
    push.Values.push_back(std::move(value));
  }
  return push;
}

std::optional<SWFActionGotoFrame2> ReadGotoFrame2(SWFReader& data) {
  if (data.Remaining() == 0) return std::nullopt;
  const uint8_t flags = data.U8();
  // The model has no field for the reserved bits, so a record that sets one is refused here and
  // ReadAction keeps it as raw bytes, which loses nothing.
  if (flags & ~(kSceneBiasFlag | kPlayFlag)) return std::nullopt;
  SWFActionGotoFrame2 action;
  action.PlayFlag = flags & kPlayFlag;
  if (flags & kSceneBiasFlag) {
    // The bias must be exactly what is left: data 03 05 00 give PlayFlag and a bias of 5, while 02
    // 05 is refused.
    if (data.Remaining() != 2) return std::nullopt;
    action.SceneBias = data.U16();
  }
  if (!data.AtEnd()) return std::nullopt;
  return action;
}

// The action of a record, or the record as it stands when its data do not
// fit the layout of its code.
SWFAction ReadAction(uint8_t code, SWFReader& data) {
  // ReadActionRecords passes an empty reader for codes below 0x80, so the first four cases have no
  // data to check.
  switch (code) {
    case kActionNextFrame:
      return SWFActionNextFrame{};
    case kActionPreviousFrame:
      return SWFActionPreviousFrame{};
    case kActionPlay:
      return SWFActionPlay{};
    case kActionStop:
      return SWFActionStop{};
    case kActionGotoFrame:
      // Any other length falls through to the raw record at the end, which keeps the code and all
      // its data.
      if (data.Remaining() == 2) return SWFActionGotoFrame{data.U16()};
      break;
    case kActionPush: {
      // Parses a copy, so that after a failure data still stands at its start and the raw record
      // below gets every byte, not just those ReadPush left over.
      SWFReader values = data;
      if (std::optional<SWFActionPush> push = ReadPush(values)) return *push;
      break;
    }
    case kActionGotoFrame2: {
      SWFReader flags = data;
      if (std::optional<SWFActionGotoFrame2> go = ReadGotoFrame2(flags))
        return *go;
      break;
    }
    default:
      break;
  }
  return SWFActionRecord{code, data.Bytes(data.Remaining())};
}

}  // namespace

void WriteActionNextFrame(SWFStream& stream) {
  stream.WriteU8(kActionNextFrame);
}

void WriteActionPreviousFrame(SWFStream& stream) {
  stream.WriteU8(kActionPreviousFrame);
}

void WriteActionPlay(SWFStream& stream) { stream.WriteU8(kActionPlay); }

void WriteActionStop(SWFStream& stream) { stream.WriteU8(kActionStop); }

void WriteActionGotoFrame(SWFStream& stream, const SWFActionGotoFrame& action) {
  stream.WriteU8(kActionGotoFrame);
  // The record length: the frame number is one 16-bit field.
  stream.WriteU16(2);
  stream.WriteU16(action.Frame);
}

void WriteActionPush(SWFStream& stream, const SWFActionPush& action) {
  SWFStream data;
  for (const SWFPushValue& value : action.Values) {
    data.WriteU8(value.Type);
    if (value.Type == kPushString) data.WriteString(value.String, true);
    // Types outside the table write their type byte alone; the check also keeps the index within
    // the table.
    const unsigned bytes = value.Type < std::size(kPushValueBytes)
                               ? kPushValueBytes[value.Type]
                               : 0;
    // The mirror of the loop in ReadPush: byte i of Value is shifted down to the low end, so
    // 0x1234 of type 9 goes out as 34 12.
    for (unsigned i = 0; i < bytes; ++i)
      data.WriteU8(static_cast<uint32_t>(value.Value >> (8 * i)));
  }
  WriteLengthAndData(stream, kActionPush, data);
}

void WriteActionGotoFrame2(SWFStream& stream,
                           const SWFActionGotoFrame2& action) {
  SWFStream data;
  // The flag follows from whether SceneBias holds a value, not from the value: a bias of 0 that is
  // present still sets the flag and is written.
  data.WriteU8((action.SceneBias ? kSceneBiasFlag : 0) |
               (action.PlayFlag ? kPlayFlag : 0));
  if (action.SceneBias) data.WriteU16(*action.SceneBias);
  WriteLengthAndData(stream, kActionGotoFrame2, data);
}

void WriteActionRecord(SWFStream& stream, const SWFActionRecord& action) {
  stream.WriteU8(action.ActionCode);
  // Short codes have no length field, so Data is not written for them; a reader would take such
  // bytes for further records.
  if (action.ActionCode < kFirstCodeWithLength) return;
  stream.WriteU16(static_cast<uint32_t>(action.Data.size()));
  stream.WriteBytes(action.Data.data(), action.Data.size());
}

void WriteAction(SWFStream& stream, const SWFAction& action) {
  // The visitor needs a case for each alternative of SWFAction, here and in ActionCodeOf; a new
  // kind of action also needs its case in ReadAction, or it will be read as a raw record.
  std::visit(
      Overloaded{
          [&](const SWFActionNextFrame&) { WriteActionNextFrame(stream); },
          [&](const SWFActionStop&) { WriteActionStop(stream); },
          [&](const SWFActionGotoFrame& go) {
            WriteActionGotoFrame(stream, go);
          },
          [&](const SWFActionPreviousFrame&) {
            WriteActionPreviousFrame(stream);
          },
          [&](const SWFActionPlay&) { WriteActionPlay(stream); },
          [&](const SWFActionPush& push) { WriteActionPush(stream, push); },
          [&](const SWFActionGotoFrame2& go) {
            WriteActionGotoFrame2(stream, go);
          },
          [&](const SWFActionRecord& record) {
            WriteActionRecord(stream, record);
          }},
      action);
}

void WriteActionRecords(SWFStream& stream,
                        const std::vector<SWFAction>& actions) {
  for (const SWFAction& action : actions) WriteAction(stream, action);
  // Written for an empty list too, which is then the single byte 00.
  stream.WriteU8(kActionEndFlag);
}

uint8_t ActionCodeOf(const SWFAction& action) {
  // A raw record answers with its stored code, so a Push that ReadAction could not take apart
  // gives kActionPush just as an SWFActionPush does. Code that needs the parsed form must check
  // the alternative, not this code.
  return std::visit(
      Overloaded{
          [](const SWFActionNextFrame&) { return kActionNextFrame; },
          [](const SWFActionStop&) { return kActionStop; },
          [](const SWFActionGotoFrame&) { return kActionGotoFrame; },
          [](const SWFActionPreviousFrame&) { return kActionPreviousFrame; },
          [](const SWFActionPlay&) { return kActionPlay; },
          [](const SWFActionPush&) { return kActionPush; },
          [](const SWFActionGotoFrame2&) { return kActionGotoFrame2; },
          [](const SWFActionRecord& record) { return record.ActionCode; }},
      action);
}

std::vector<SWFAction> ReadActionRecords(SWFReader& reader) {
  std::vector<SWFAction> actions;
  while (!reader.AtEnd()) {
    const uint8_t code = reader.U8();
    // The flag is consumed but not stored, since WriteActionRecords adds it again. Bytes after it
    // stay unread.
    if (code == kActionEndFlag) break;
    // Each record is confined to a reader of its own length. For 81 02 00 05 00 07 00 the first
    // record gets the two bytes 05 00 and becomes GotoFrame 5, then 07 gets an empty reader and
    // becomes Stop, and 00 ends the list.
    SWFReader data =
        reader.Sub(code >= kFirstCodeWithLength ? reader.U16() : 0);
    reader.MakeRoom(actions);
    actions.push_back(ReadAction(code, data));
  }
  return actions;
}

void SWFDoAction::Write(SWFStream& stream) const {
  SWFStream body;
  WriteActionRecords(body, Actions);
  WriteTagBody(stream, TagCode::DoAction, body);
}

SWFDoAction ReadDoAction(SWFReader& reader) {
  SWFDoAction action;
  action.Actions = ReadActionRecords(reader);
  return action;
}

}  // namespace swfgen
