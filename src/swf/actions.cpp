// Action records and the DoAction tag.
#include "swf/actions.h"

#include "swf/overloaded.h"

namespace swfgen {

namespace {

// Serialises timeline actions into SWF bytes. SWFDoAction collects its records in a separate body
// stream, where WriteActionRecords passes each variant through WriteActionRecord to the writer for
// its kind, then closes the list with a zero byte. The body must be complete before the tag header
// goes out, because the header takes its length.
constexpr uint8_t kActionNextFrame = 0x04;
constexpr uint8_t kActionPreviousFrame = 0x05;
constexpr uint8_t kActionPlay = 0x06;
constexpr uint8_t kActionStop = 0x07;
constexpr uint8_t kActionGotoFrame = 0x81;
constexpr uint8_t kActionEndFlag = 0x00;

}  // namespace

void WriteActionNextFrame(SWFStream& stream) {
  stream.WriteU8(kActionNextFrame);
}

void WriteActionPreviousFrame(SWFStream& stream) {
  stream.WriteU8(kActionPreviousFrame);
}

void WriteActionPlay(SWFStream& stream) { stream.WriteU8(kActionPlay); }

void WriteActionStop(SWFStream& stream) { stream.WriteU8(kActionStop); }

// Codes from 0x80 up carry a UI16 record length before their data.
void WriteActionGotoFrame(SWFStream& stream, const SWFActionGotoFrame& action) {
  stream.WriteU8(kActionGotoFrame);
  // Counts only the UI16 frame that follows, not the code or this field, so the whole record takes
  // 5 bytes.
  stream.WriteU16(2);
  stream.WriteU16(action.Frame);
}

void WriteActionRecord(SWFStream& stream, const SWFAction& action) {
  // The visitor needs a handler for each alternative of SWFAction: a kind added to the variant but
  // not here fails to compile.
  std::visit(Overloaded{[&](const SWFActionNextFrame&) {
                          WriteActionNextFrame(stream);
                        },
                        [&](const SWFActionStop&) { WriteActionStop(stream); },
                        [&](const SWFActionGotoFrame& gotoFrame) {
                          WriteActionGotoFrame(stream, gotoFrame);
                        },
                        [&](const SWFActionPreviousFrame&) {
                          WriteActionPreviousFrame(stream);
                        },
                        [&](const SWFActionPlay&) { WriteActionPlay(stream); }},
             action);
}

void WriteActionRecords(SWFStream& stream,
                        const std::vector<SWFAction>& actions) {
  for (const SWFAction& action : actions) WriteActionRecord(stream, action);
  // Also written for an empty list, since no count is stored and this byte alone marks the end.
  stream.WriteU8(kActionEndFlag);
}

void SWFDoAction::Write(SWFStream& stream) const {
  SWFStream body;
  WriteActionRecords(body, Actions);
  stream.WriteTagHeader(TagCode::DoAction, body.TotalLength(), &body);
}

}  // namespace swfgen
