// The actions of DoAction tags and buttons as the exporter plays them: only
// what moves the playhead: Stop, Play, NextFrame, PreviousFrame, GotoFrame
// and GotoFrame2 with a constant frame (a Push just before it). Any other
// action is refused by name.
#pragma once

#include <string>
#include <vector>

#include "playback/movie.h"
#include "swf/actions.h"

namespace swfgen::playback {

// An action whose target frame is a label, resolved once the timeline's
// labels are known.
struct ReadAction {
  Action action;
  std::string label;  // GotoFrame to this label, when not empty
};

// The actions played of records; where names the frame, for a refusal.
std::vector<ReadAction> PlayedActions(const std::vector<SWFAction>& records,
                                      const std::string& where);

// The name of an action code: "Trace (0x26)".
std::string ActionLabel(uint8_t code);

}  // namespace swfgen::playback
