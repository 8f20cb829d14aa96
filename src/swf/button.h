// DefineButton2 (34) with its BUTTONRECORDs and BUTTONCONDACTIONs.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/actions.h"
#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

// DefineButton2's records always carry a MATRIX and a CXFORMWITHALPHA:
// by default the identity and the neutral transform.
struct SWFButtonRecord {
  bool ButtonStateHitTest = false;
  bool ButtonStateDown = false;
  bool ButtonStateOver = false;
  bool ButtonStateUp = false;
  uint16_t CharacterID = 0;
  uint16_t PlaceDepth = 0;
  SWFMatrix PlaceMatrix;
  SWFCxformWithAlpha ColorTransform;
};

void WriteButtonRecord(SWFStream& stream, const SWFButtonRecord& record);

// The actions and the state transitions that run them (CondKeyPress is
// never set).
struct SWFButtonCondAction {
  // Numbers 1..9 (after reduction to 16 bits) set one condition each:
  // 1 CondOverDownToIdle, then 2..9 the first byte's flags from its top,
  // CondIdleToOverDown down to CondIdleToOverUp; others set none.
  void SetCondition(int number);

  bool CondIdleToOverDown = false;
  bool CondOutDownToIdle = false;
  bool CondOutDownToOverDown = false;
  bool CondOverDownToOutDown = false;
  bool CondOverDownToOverUp = false;  // released over the button
  bool CondOverUpToOverDown = false;
  bool CondOverUpToIdle = false;
  bool CondIdleToOverUp = false;
  bool CondOverDownToIdle = false;
  std::vector<SWFAction> Actions;
};

// The condition flags as their two bytes are written: the first byte's
// flags in the low byte, CondOverDownToIdle as bit 8.
uint16_t ConditionBits(const SWFButtonCondAction& condAction);
// CondActionSize is the entry's size, or 0 for the last entry.
void WriteButtonCondAction(SWFStream& stream,
                           const SWFButtonCondAction& condAction, bool last);

// A button without condition actions is written with ActionOffset 0, the
// SWF form for "no actions".
class SWFDefineButton2 final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;

  bool TrackAsMenu = false;
  std::vector<SWFButtonRecord> Characters;
  std::vector<SWFButtonCondAction> Actions;
};

}  // namespace swfgen
