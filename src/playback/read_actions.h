// ACTIONRECORDs of DoAction tags and button actions. The exporter plays
// only what moves the playhead: Stop, Play, NextFrame, PreviousFrame,
// GotoFrame and GotoFrame2 with a constant frame (a Push just before it).
// Any other action is refused by name.
#pragma once

#include <string>
#include <vector>

#include "playback/bit_reader.h"
#include "playback/movie.h"

namespace swfgen::playback {

// An action whose target frame is a label, resolved once the timeline's
// labels are known.
struct ReadAction {
  Action action;
  std::string label;  // GotoFrame to this label, when not empty
};

// Reads action records up to ActionEndFlag or the end of in. where names
// the frame, for a refusal.
std::vector<ReadAction> ReadActions(BitReader& in, const std::string& where);

// The name of an action code: "Trace (0x26)".
std::string ActionLabel(uint8_t code);

}  // namespace swfgen::playback
