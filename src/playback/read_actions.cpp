/*
 * Turns the action records of a frame or a button into the few playhead moves the exporter plays,
 * and throws a refusal naming the action for the rest. PlayedActions walks the records in order
 * and holds back a Push until the next record shows whether it is the target of a GotoFrame2.
 * FrameOfPush then reads the pushed value as a frame number or a label, and AddGotoFrame2 makes
 * the actions from it. A label leaves here unresolved: the caller must find its frame or refuse
 * it.
 */
#include "playback/read_actions.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>

#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

struct ActionName {
  uint8_t code;
  const char* name;
};

// Names for messages only: a code listed here is not thereby played, which PlayedActions decides.
// A code that is not listed is shown by its hex value alone.
constexpr ActionName kActionNames[] = {
    {0x04, "NextFrame"},
    {0x05, "PreviousFrame"},
    {0x06, "Play"},
    {0x07, "Stop"},
    {0x08, "ToggleQuality"},
    {0x09, "StopSounds"},
    {0x0A, "Add"},
    {0x0B, "Subtract"},
    {0x0C, "Multiply"},
    {0x0D, "Divide"},
    {0x0E, "Equals"},
    {0x0F, "Less"},
    {0x10, "And"},
    {0x11, "Or"},
    {0x12, "Not"},
    {0x13, "StringEquals"},
    {0x14, "StringLength"},
    {0x15, "StringExtract"},
    {0x17, "Pop"},
    {0x18, "ToInteger"},
    {0x1C, "GetVariable"},
    {0x1D, "SetVariable"},
    {0x20, "SetTarget2"},
    {0x21, "StringAdd"},
    {0x22, "GetProperty"},
    {0x23, "SetProperty"},
    {0x24, "CloneSprite"},
    {0x25, "RemoveSprite"},
    {0x26, "Trace"},
    {0x27, "StartDrag"},
    {0x28, "EndDrag"},
    {0x29, "StringLess"},
    {0x30, "RandomNumber"},
    {0x34, "GetTime"},
    {0x3D, "CallFunction"},
    {0x3E, "Return"},
    {0x40, "NewObject"},
    {0x43, "InitObject"},
    {0x47, "Add2"},
    {0x4E, "GetMember"},
    {0x4F, "SetMember"},
    {0x52, "CallMethod"},
    {0x81, "GotoFrame"},
    {0x83, "GetURL"},
    {0x87, "StoreRegister"},
    {0x88, "ConstantPool"},
    {0x8A, "WaitForFrame"},
    {0x8B, "SetTarget"},
    {0x8C, "GoToLabel"},
    {0x8D, "WaitForFrame2"},
    {0x8E, "DefineFunction2"},
    {0x8F, "Try"},
    {0x94, "With"},
    {0x96, "Push"},
    {0x99, "Jump"},
    {0x9A, "GetURL2"},
    {0x9B, "DefineFunction"},
    {0x9D, "If"},
    {0x9E, "Call"},
    {0x9F, "GotoFrame2"},
};

// Gives, for example, "frame 3: the action Trace (0x26) is not run: ...". It always throws, so
// callers need no path after it.
[[noreturn]] void Refuse(const std::string& where, uint8_t code,
                         const std::string& why) {
  ThrowRefused(where, "the action " + ActionLabel(code) + " " + why);
}

constexpr const char* kNotRun =
    "is not run: the export plays only Stop, Play, NextFrame, PreviousFrame, "
    "GotoFrame and GotoFrame2 to a constant frame";

// The one value a Push before GotoFrame2 gives: a frame number or a label.
struct PushedFrame {
  // When this is set, the label is empty: FrameOfPush never gives both.
  std::optional<double> number;
  std::string label;
};

// Called only once a GotoFrame2 follows the Push, so what the Push holds is not judged before
// then. Whether a number is a usable frame is left to AddGotoFrame2.
PushedFrame FrameOfPush(const SWFActionPush& push, const std::string& where) {
  if (push.Values.size() != 1)
    Refuse(
        where, kActionPush,
        push.Values.empty() ? "pushes nothing" : "pushes more than one value");
  const SWFPushValue& value = push.Values.front();
  PushedFrame pushed;
  switch (value.Type) {
    case 0:  // string: a label, or a frame number written as text
      pushed.label = value.String;
      break;
    case 1:  // float
      // The value holds the float's bits, so they are reinterpreted, not converted: 0x40400000 is
      // 3.0.
      pushed.number = std::bit_cast<float>(static_cast<uint32_t>(value.Value));
      break;
    case 6: {  // double, its two 32-bit halves swapped
      // The half read first, in the low 32 bits, is the double's high half. A value of
      // 0x0000000040080000 becomes 0x4008000000000000, which is 3.0.
      const uint64_t high = value.Value & 0xFFFFFFFF;
      const uint64_t low = value.Value >> 32;
      pushed.number = std::bit_cast<double>(high << 32 | low);
      break;
    }
    case 7:  // integer
      // Going through 32 bits keeps the sign: 0xFFFFFFFF is -1, which AddGotoFrame2 then refuses,
      // rather than a huge frame number.
      pushed.number = static_cast<int32_t>(static_cast<uint32_t>(value.Value));
      break;
    default:
      Refuse(where, kActionPush, "pushes a value that is not a constant frame");
  }
  if (!pushed.label.empty()) {
    // A label of digits is a frame number, as the player reads it.
    const bool digits =
        pushed.label.size() <= 5 &&
        pushed.label.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
      // At most five digits get here, so stod cannot fail or overflow. "12" becomes 12, while
      // "100000" stays a label.
      pushed.number = std::stod(pushed.label);
      pushed.label.clear();
    }
  }
  return pushed;
}

// GotoFrame2: the frame from the Push before it; play afterwards when its
// play flag is set.
void AddGotoFrame2(const SWFActionGotoFrame2& go, const PushedFrame& pushed,
                   const std::string& where, std::vector<ReadAction>& out) {
  const uint32_t bias = go.SceneBias.value_or(0);
  // For a label, frame 0 only holds the place until the label is looked up.
  ReadAction goTo{{Action::GotoFrame, 0}, pushed.label};
  if (pushed.number) {
    const double number = *pushed.number;
    // Written as !(number >= 1) so that NaN is refused too. Infinity equals its own floor and is
    // caught by the upper bound, which also keeps the cast below in range.
    if (!(number >= 1) || number != std::floor(number) || number > 65535)
      Refuse(where, kActionGotoFrame2,
             "goes to a frame that is not a frame number");
    // Pushed frames count from 1 and Action::frame from 0: frame 3 with a bias of 10 gives 12.
    goTo.action.frame = static_cast<uint32_t>(number) - 1 + bias;
  } else if (bias) {
    Refuse(where, kActionGotoFrame2, "goes to a label in another scene");
  }
  out.push_back(goTo);
  // The play flag becomes an action of its own, so one GotoFrame2 record can give two actions.
  if (go.PlayFlag) out.push_back({{Action::Play, 0}, ""});
}

}  // namespace

std::string ActionLabel(uint8_t code) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", code);
  for (const ActionName& entry : kActionNames)
    if (entry.code == code) return std::string(entry.name) + " (" + hex + ")";
  return hex;
}

// Returns the actions in the order of their records, or throws at the first one it cannot play; no
// partial list comes back. Empty records give an empty list.
std::vector<ReadAction> PlayedActions(const std::vector<SWFAction>& records,
                                      const std::string& where) {
  std::vector<ReadAction> actions;
  // The Push still waiting for its GotoFrame2, or null. It points into records, which outlives the
  // loop.
  const SWFActionPush* pushed = nullptr;
  for (const SWFAction& record : records) {
    const uint8_t code = ActionCodeOf(record);
    // A value pushed for anything but GotoFrame2 is a script: the action
    // that uses it is named, or the Push when that one is run.
    if (pushed && code != kActionGotoFrame2) {
      const bool run = code == kActionStop || code == kActionPlay ||
                       code == kActionNextFrame ||
                       code == kActionPreviousFrame || code == kActionGotoFrame;
      // Push then Trace names Trace, but Push then Stop names the Push, since Stop by itself would
      // be played. A second Push in a row is refused here as well.
      Refuse(where, run ? kActionPush : code, kNotRun);
    }
    if (const auto* push = std::get_if<SWFActionPush>(&record)) {
      pushed = push;
      continue;
    }
    if (std::holds_alternative<SWFActionStop>(record)) {
      actions.push_back({{Action::Stop, 0}, ""});
    } else if (std::holds_alternative<SWFActionPlay>(record)) {
      actions.push_back({{Action::Play, 0}, ""});
    } else if (std::holds_alternative<SWFActionNextFrame>(record)) {
      actions.push_back({{Action::NextFrame, 0}, ""});
    } else if (std::holds_alternative<SWFActionPreviousFrame>(record)) {
      actions.push_back({{Action::PreviousFrame, 0}, ""});
    } else if (const auto* go = std::get_if<SWFActionGotoFrame>(&record)) {
      // This record's frame is taken as 0-based already, so nothing is subtracted, unlike the
      // number pushed for GotoFrame2.
      actions.push_back({{Action::GotoFrame, go->Frame}, ""});
    } else if (const auto* go2 = std::get_if<SWFActionGotoFrame2>(&record)) {
      if (!pushed) Refuse(where, code, "goes to a frame computed by a script");
      AddGotoFrame2(*go2, FrameOfPush(*pushed, where), where, actions);
    } else {
      Refuse(where, code, kNotRun);
    }
    // The Push is used up, so a second GotoFrame2 needs one of its own.
    pushed = nullptr;
  }
  // A Push at the end has no action after it to trigger the check in the loop.
  if (pushed) Refuse(where, kActionPush, kNotRun);
  return actions;
}

}  // namespace swfgen::playback
