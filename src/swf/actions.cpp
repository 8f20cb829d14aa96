// Action records and the DoAction tag.
#include "swf/actions.h"

namespace swfgen {

namespace {

constexpr uint8_t kActionNextFrame = 0x04;
constexpr uint8_t kActionStop = 0x07;
constexpr uint8_t kActionGotoFrame = 0x81;
constexpr uint8_t kActionEndFlag = 0x00;

}  // namespace

void SWFActionNextFrame::Write(SWFStream& stream) const {
  stream.WriteU8(kActionNextFrame);
}

void SWFActionStop::Write(SWFStream& stream) const {
  stream.WriteU8(kActionStop);
}

// Codes from 0x80 up carry a UI16 record length before their data.
void SWFActionGotoFrame::Write(SWFStream& stream) const {
  stream.WriteU8(kActionGotoFrame);
  stream.WriteU16(2);
  stream.WriteU16(frame);
}

void SWFDoAction::AddAction(std::unique_ptr<SWFAction> action) {
  if (!action) return;
  actions_.push_back(std::move(action));
}

void SWFDoAction::Write(SWFStream& stream) const {
  SWFStream body;
  for (const auto& action : actions_) action->Write(body);
  body.WriteU8(kActionEndFlag);
  stream.WriteTagHeader(TagCode::DoAction, body.TotalLength(), &body);
}

}  // namespace swfgen
