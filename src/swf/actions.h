// Action records (NextFrame 0x04, PreviousFrame 0x05, Play 0x06, Stop 0x07,
// GotoFrame 0x81, Push 0x96, GotoFrame2 0x9F, and any other as its bytes)
// and the DoAction tag (12).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "swf/tag.h"

namespace swfgen {

// ActionCode of the records the model takes apart.
inline constexpr uint8_t kActionNextFrame = 0x04;
inline constexpr uint8_t kActionPreviousFrame = 0x05;
inline constexpr uint8_t kActionPlay = 0x06;
inline constexpr uint8_t kActionStop = 0x07;
inline constexpr uint8_t kActionGotoFrame = 0x81;
inline constexpr uint8_t kActionPush = 0x96;
inline constexpr uint8_t kActionGotoFrame2 = 0x9F;

struct SWFActionNextFrame {
  bool operator==(const SWFActionNextFrame&) const = default;
};

struct SWFActionPreviousFrame {
  bool operator==(const SWFActionPreviousFrame&) const = default;
};

struct SWFActionPlay {
  bool operator==(const SWFActionPlay&) const = default;
};

struct SWFActionStop {
  bool operator==(const SWFActionStop&) const = default;
};

struct SWFActionGotoFrame {
  uint16_t Frame = 0;  // 0 is the first frame
  bool operator==(const SWFActionGotoFrame&) const = default;
};

// One value of a Push: Type 0 a string (String), 1 a float, 2 null, 3
// undefined, 4 a register, 5 a boolean, 6 a double, 7 an integer, 8 and 9
// a constant's index. Value holds the bytes of the others as they stand,
// the first in its low byte (a double's two 32-bit halves come high half
// first).
struct SWFPushValue {
  uint8_t Type = 0;
  std::string String;
  uint64_t Value = 0;
  bool operator==(const SWFPushValue&) const = default;
};

struct SWFActionPush {
  std::vector<SWFPushValue> Values;
  bool operator==(const SWFActionPush&) const = default;
};

// Goes to the frame the stack gives; SceneBias is added to a frame number.
struct SWFActionGotoFrame2 {
  bool PlayFlag = false;
  std::optional<uint16_t> SceneBias;
  bool operator==(const SWFActionGotoFrame2&) const = default;
};

// Any other action, and one whose bytes do not fit its layout: its code
// and, from 0x80 on, the data its length counts.
struct SWFActionRecord {
  uint8_t ActionCode = 0;
  std::vector<uint8_t> Data;
  bool operator==(const SWFActionRecord&) const = default;
};

using SWFAction =
    std::variant<SWFActionNextFrame, SWFActionStop, SWFActionGotoFrame,
                 SWFActionPreviousFrame, SWFActionPlay, SWFActionPush,
                 SWFActionGotoFrame2, SWFActionRecord>;

void WriteActionNextFrame(SWFStream& stream);
void WriteActionPreviousFrame(SWFStream& stream);
void WriteActionPlay(SWFStream& stream);
void WriteActionStop(SWFStream& stream);
void WriteActionGotoFrame(SWFStream& stream, const SWFActionGotoFrame& action);
void WriteActionPush(SWFStream& stream, const SWFActionPush& action);
void WriteActionGotoFrame2(SWFStream& stream,
                           const SWFActionGotoFrame2& action);
void WriteActionRecord(SWFStream& stream, const SWFActionRecord& action);
// ACTIONRECORD: the action of whichever kind it holds.
void WriteAction(SWFStream& stream, const SWFAction& action);
// The records, then ActionEndFlag.
void WriteActionRecords(SWFStream& stream,
                        const std::vector<SWFAction>& actions);
// The code an action is written with.
uint8_t ActionCodeOf(const SWFAction& action);

// Records up to ActionEndFlag or the end of the reader's bytes.
std::vector<SWFAction> ReadActionRecords(SWFReader& reader);

class SWFDoAction final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DoAction; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFDoAction&) const = default;

  std::vector<SWFAction> Actions;
};

SWFDoAction ReadDoAction(SWFReader& reader);

}  // namespace swfgen
