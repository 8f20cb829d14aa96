// Action records (NextFrame 0x04, PreviousFrame 0x05, Play 0x06, Stop 0x07,
// GotoFrame 0x81) and the DoAction tag (12).
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "swf/tag.h"

namespace swfgen {

struct SWFActionNextFrame {};

struct SWFActionPreviousFrame {};

struct SWFActionPlay {};

struct SWFActionStop {};

struct SWFActionGotoFrame {
  uint16_t Frame = 0;  // 0 is the first frame
};

using SWFAction =
    std::variant<SWFActionNextFrame, SWFActionStop, SWFActionGotoFrame,
                 SWFActionPreviousFrame, SWFActionPlay>;

void WriteActionNextFrame(SWFStream& stream);
void WriteActionPreviousFrame(SWFStream& stream);
void WriteActionPlay(SWFStream& stream);
void WriteActionStop(SWFStream& stream);
void WriteActionGotoFrame(SWFStream& stream, const SWFActionGotoFrame& action);
// ACTIONRECORD: the action of whichever kind it holds.
void WriteActionRecord(SWFStream& stream, const SWFAction& action);
// The records, then ActionEndFlag.
void WriteActionRecords(SWFStream& stream,
                        const std::vector<SWFAction>& actions);

class SWFDoAction final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;

  std::vector<SWFAction> Actions;
};

}  // namespace swfgen
