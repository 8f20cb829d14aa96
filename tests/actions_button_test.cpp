// Action records, DoAction and DefineButton2, checked against known bytes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "support/byte_cases.h"
#include "swf/actions.h"
#include "swf/button.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs one writer on a fresh stream and returns what it wrote. Each record must leave the stream
// on a byte boundary. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value, so the caller's comparison still runs after a failure.
Bytes Written(const std::function<void(SWFStream&)>& write) {
  SWFStream stream;
  write(stream);
  EXPECT_TRUE(stream.IsAligned());
  return stream.Bytes();
}

SWFDoAction DoAction(std::vector<SWFAction> actions) {
  SWFDoAction tag;
  tag.Actions = std::move(actions);
  return tag;
}

using testing::ByteCase;
using testing::Hex;
using testing::TagRow;

// Runs the test once for each row of kActionCases; a new action needs only a new row there.
class ActionBytesTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ActionBytesTest, WritesAndReadsExpectedBytes) {
  testing::ExpectWrittenAndRead(GetParam());
}

// Type 0 marks a string value. In the bytes it is the type, the text and a closing zero: "end"
// becomes 00 65 6E 64 00, the five bytes the Push length counts.
SWFPushValue PushedString(const char* text) {
  return {.Type = 0, .String = text};
}

// Each row starts with the short header, little-endian: code 12 shifted left by six is 0x0300,
// plus the body length, which counts the closing zero. Stop is 07 00, two bytes, so its header is
// 02 03. Actions from 0x80 up carry a 16-bit length after their code, while lower codes such as
// 0x07 or 0x26 stand alone.
const ByteCase kActionCases[] = {
    TagRow("EmptyDoAction", DoAction({}), {0x01, 0x03, 0x00}),
    TagRow("Stop", DoAction({SWFActionStop{}}), {0x02, 0x03, 0x07, 0x00}),
    TagRow("NextFrameThenStop",
           DoAction({SWFActionNextFrame{}, SWFActionStop{}}),
           {0x03, 0x03, 0x04, 0x07, 0x00}),
    TagRow("GotoFirstFrame", DoAction({SWFActionGotoFrame{0}}),
           {0x06, 0x03, 0x81, 0x02, 0x00, 0x00, 0x00, 0x00}),
    TagRow("GotoFrame258", DoAction({SWFActionGotoFrame{258}}),
           {0x06, 0x03, 0x81, 0x02, 0x00, 0x02, 0x01, 0x00}),
    TagRow("PreviousFrame", DoAction({SWFActionPreviousFrame{}}),
           {0x02, 0x03, 0x05, 0x00}),
    // A slide show's step: the first frame of slide 3 of 12-frame slides.
    TagRow("GotoFrame24ThenPlay",
           DoAction({SWFActionGotoFrame{24}, SWFActionPlay{}}),
           {0x07, 0x03, 0x81, 0x02, 0x00, 0x18, 0x00, 0x06, 0x00}),
    // Other movies' actions: a Push of a label and of an integer before
    // GotoFrame2 (its play flag, its scene bias), and any other action as
    // its code and data.
    TagRow("PushLabelThenGotoFrame2",
           DoAction({SWFActionPush{{PushedString("end")}},
                     SWFActionGotoFrame2{.PlayFlag = false}}),
           Hex("0D 03 96 05 00 00 65 6E 64 00 9F 01 00 00 00")),
    TagRow("PushIntegerThenGotoFrame2WithBias",
           DoAction({SWFActionPush{{{.Type = 7, .Value = 3}}},
                     SWFActionGotoFrame2{.PlayFlag = true, .SceneBias = 5}}),
           Hex("0F 03 96 05 00 07 03 00 00 00 9F 03 00 03 05 00 00")),
    TagRow("TraceAndGetUrl",
           DoAction({SWFActionRecord{0x26, {}},
                     SWFActionRecord{0x83, {0x61, 0x00, 0x62, 0x00}}}),
           Hex("09 03 26 83 04 00 61 00 62 00 00")),
};

// The row names become part of the test names, so googletest needs them unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(ByteExamples, ActionBytesTest,
                         ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return info.param.name; });

// Every action the tags hold is written once, in order.
TEST(ActionRecordsTest, EachActionIsWrittenOnce) {
  // Round brackets matter here: they ask for three copies of Stop, where braces could be read as a
  // list of elements.
  const std::vector<SWFAction> three(3, SWFActionStop{});
  EXPECT_EQ(Written([&](SWFStream& s) { DoAction(three).Write(s); }),
            (Bytes{0x04, 0x03, 0x07, 0x07, 0x07, 0x00}));
  // No condition is set and the entry is written as the last one, so its size and its conditions
  // are both zero and the actions start at the fifth byte.
  SWFButtonCondAction condAction;
  condAction.Actions = {SWFActionStop{}, SWFActionNextFrame{}};
  EXPECT_EQ(Written([&](SWFStream& s) {
              WriteButtonCondAction(s, condAction, true);
            }),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x07, 0x04, 0x00}));
}

// Number n from 1 to 9 sets bit 9 - n, so 6 gives 1 << 3 = 0x0008 and 9 gives 0x0001. Numbers add
// up, and a repeated one changes nothing.
TEST(ButtonConditionTest, SetConditionSetsTheTableBits) {
  struct Case {
    std::vector<int> numbers;
    uint16_t expected;
  };
  // Only the low 16 bits of a number count: 65536 + 6 acts as 6, and 65536 as 0. What is then
  // outside 1 to 9, such as 0, 10 or -1, sets no bit and leaves the others alone.
  const Case cases[] = {
      {{6}, 0x0008},    {{1}, 0x0100},
      {{6, 1}, 0x0108}, {{6, 6}, 0x0008},
      {{0}, 0},         {{10}, 0},
      {{65536}, 0},     {{65536 + 6}, 0x0008},
      {{-1}, 0},        {{2}, 0x0080},
      {{9}, 0x0001},    {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x01FF},
  };
  for (const auto& c : cases) {
    // A new entry for each case, since SetCondition adds to the bits already set.
    SWFButtonCondAction condAction;
    for (int number : c.numbers) condAction.SetCondition(number);
    EXPECT_EQ(ConditionBits(condAction), c.expected)
        << ::testing::PrintToString(c.numbers);
  }
}

// The named conditions are the bits the numbers set.
TEST(ButtonConditionTest, NamedConditionsAreTheirBits) {
  SWFButtonCondAction released;
  released.CondOverDownToOverUp = true;
  EXPECT_EQ(ConditionBits(released), 0x0008);
  // Two flags together give 0x0100 + 0x0080, the bits that numbers 1 and 2 set.
  SWFButtonCondAction dragOut;
  dragOut.CondOverDownToIdle = true;
  dragOut.CondIdleToOverDown = true;
  EXPECT_EQ(ConditionBits(dragOut), 0x0180);
}

// Conditions 6 and 1 make 0x0108, written low byte first as 08 01 after the two size bytes.
TEST(ButtonConditionTest, ConditionBytesAreLittleEndian) {
  SWFButtonCondAction condAction;
  condAction.SetCondition(6);
  condAction.SetCondition(1);
  EXPECT_EQ(Written([&](SWFStream& s) {
              WriteButtonCondAction(s, condAction, true);
            }),
            (Bytes{0x00, 0x00, 0x08, 0x01, 0x00}));
}

// The size counts its own two bytes, the two of the conditions and the closing zero, so an empty
// entry that is not the last says 5. The last one says 0 but is just as long.
TEST(ButtonConditionTest, EmptyEntryIsFiveBytesInEitherForm) {
  const SWFButtonCondAction condAction;
  EXPECT_EQ(Written([&](SWFStream& s) {
              WriteButtonCondAction(s, condAction, false);
            }),
            (Bytes{0x05, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Written([&](SWFStream& s) {
              WriteButtonCondAction(s, condAction, true);
            }),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x00}));
}

// The states come in the order of their bits, highest first: hit test 8, down 4, over 2, up 1.
// Keep that order in calls, as four bools in a row are easily swapped unnoticed.
SWFButtonRecord StateRecord(bool hitTest, bool down, bool over, bool up,
                            uint16_t characterId) {
  return {.ButtonStateHitTest = hitTest,
          .ButtonStateDown = down,
          .ButtonStateOver = over,
          .ButtonStateUp = up,
          .CharacterID = characterId,
          .PlaceDepth = 1};
}

// One condition number and its actions; without actions the entry is the five bytes of an empty
// one.
SWFButtonCondAction CondAction(int condition,
                               std::vector<SWFAction> actions = {}) {
  SWFButtonCondAction condAction;
  condAction.SetCondition(condition);
  condAction.Actions = std::move(actions);
  return condAction;
}

// The graph's step button: state shapes 5..8 (up, over, down, hit test),
// each at depth 1, and one condition action.
class GraphButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button.SetId(9);  // after the fonts, axes and the state shapes
    button.Characters = {StateRecord(false, false, false, true, 5),
                         StateRecord(false, false, true, false, 6),
                         StateRecord(false, true, false, false, 7),
                         StateRecord(true, false, false, false, 8)};
  }

  // Drops the two bytes of a short header. That holds only for bodies below 63 bytes; a longer one
  // has a six-byte header, and part of it would stay in the result.
  Bytes Body() {
    Bytes bytes = Written([&](SWFStream& s) { button.Write(s); });
    return Bytes(bytes.begin() + 2, bytes.end());
  }

  SWFDefineButton2 button;
};

TEST_F(GraphButtonTest, NextFrameButtonIsTheKnownFortyTwoBytes) {
  button.Actions.push_back(CondAction(6, {SWFActionNextFrame{}}));
  ASSERT_EQ(button.GetId(), 9);
  // The header is 34 << 6 | 40 = 0x08A8. After the id and the flags byte, ActionOffset is 0x1F =
  // 31, counted from its own first byte: 2 for itself, four records of 7 and the end flag. The
  // condition entry therefore starts at body byte 3 + 31 = 34 and takes the last 6.
  const Bytes expected = {0xA8, 0x08, 0x09, 0x00, 0x00, 0x1F, 0x00, 0x01, 0x05,
                          0x00, 0x01, 0x00, 0x00, 0x04, 0x02, 0x06, 0x00, 0x01,
                          0x00, 0x00, 0x04, 0x04, 0x07, 0x00, 0x01, 0x00, 0x00,
                          0x04, 0x08, 0x08, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00,
                          0x00, 0x00, 0x08, 0x00, 0x04, 0x00};
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }), expected);
  EXPECT_TRUE(testing::ReadsBackAs(expected, button));
  EXPECT_EQ(Body().size(), 40u);
}

TEST_F(GraphButtonTest, GotoFrameButtonBodyIsFortyFourBytes) {
  button.Actions.push_back(CondAction(6, {SWFActionGotoFrame{0}}));
  const Bytes body = Body();
  ASSERT_EQ(body.size(), 44u);
  // The entry is 10 bytes: size 2, conditions 2, GotoFrame 5 and the closing zero. With the 34
  // bytes before it the body has 44.
  const Bytes lastEntry(body.end() - 10, body.end());
  EXPECT_EQ(lastEntry, (Bytes{0x00, 0x00, 0x08, 0x00, 0x81, 0x02, 0x00, 0x00,
                              0x00, 0x00}));
}

// Write must leave the button as it was, and sizes and offsets must be worked out afresh on each
// call.
TEST_F(GraphButtonTest, WritingTwiceGivesTheSameBytes) {
  button.Actions.push_back(CondAction(6, {SWFActionNextFrame{}}));
  EXPECT_EQ(Body(), Body());
}

// Only the last entry carries CondActionSize 0; earlier ones their size.
TEST_F(GraphButtonTest, EarlierEntriesCarryTheirSize) {
  button.Actions.push_back(CondAction(6, {SWFActionNextFrame{}}));
  button.Actions.push_back(CondAction(1, {SWFActionStop{}}));
  const Bytes body = Body();
  // Id 2, flags 1, the 31 bytes ActionOffset spans, then two entries of 6. The ASSERT guards the
  // iterator below, which needs at least 34 bytes.
  ASSERT_EQ(body.size(), 2u + 1 + 31 + 6 + 6);
  EXPECT_EQ(Bytes(body.begin() + 34, body.end()),
            (Bytes{0x06, 0x00, 0x08, 0x00, 0x04, 0x00,  // size 6
                   0x00, 0x00, 0x00, 0x01, 0x07, 0x00}));
}

// A button without records and a condition action without actions: the
// end flags alone.
TEST(ButtonTest, ButtonWithoutRecordsHasActionOffsetThree) {
  // ActionOffset still counts itself and the end flag, 2 + 1 = 3, so it differs from the 0 of a
  // button without condition actions.
  SWFDefineButton2 button;
  button.SetId(1);
  button.Actions.push_back(CondAction(6));
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }),
            (Bytes{0x8B, 0x08, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
                   0x08, 0x00, 0x00}));
}

// No condition action: ActionOffset 0 says "no actions", and nothing follows
// the CharacterEndFlag.
TEST(ButtonTest, ButtonWithoutConditionActionsWritesNoActions) {
  SWFDefineButton2 button;
  button.SetId(1);
  button.TrackAsMenu = true;
  button.Characters.push_back(StateRecord(true, true, true, true, 4));
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }),
            (Bytes{0x8D, 0x08, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0F, 0x04, 0x00,
                   0x01, 0x00, 0x00, 0x04, 0x00}));
}

// Hit test 8 and over 2 make 0x0A. The id and the depth have two different bytes each, so swapped
// bytes or swapped fields would show.
TEST(ButtonTest, StateFlagsFillTheLowNibble) {
  const SWFButtonRecord record{.ButtonStateHitTest = true,
                               .ButtonStateOver = true,
                               .CharacterID = 0x0201,
                               .PlaceDepth = 0x0403};
  EXPECT_EQ(Written([&](SWFStream& s) { WriteButtonRecord(s, record); }),
            (Bytes{0x0A, 0x01, 0x02, 0x03, 0x04, 0x00, 0x04}));
}

// A body of 62 bytes keeps the short header, 63 bytes switch to the long one.
TEST(ButtonTest, LongHeaderFromSixtyThreeBytes) {
  struct Case {
    int records;
    int gotoActions;
    uint32_t bodySize;
  };
  // Id, flags and ActionOffset (5), 7 per record, the end flag (1), and a
  // last entry of 5 plus 5 per GotoFrame.
  const Case cases[] = {{3, 6, 62}, {6, 2, 63}, {7, 0, 60}, {10, 3, 96}};
  for (const auto& c : cases) {
    SWFDefineButton2 button;
    for (int i = 0; i < c.records; ++i)
      button.Characters.push_back(StateRecord(false, false, false, true, 1));
    SWFButtonCondAction condAction;
    for (int i = 0; i < c.gotoActions; ++i)
      condAction.Actions.push_back(SWFActionGotoFrame{0});
    button.Actions.push_back(condAction);
    const Bytes bytes = Written([&](SWFStream& s) { button.Write(s); });
    const bool longForm = c.bodySize >= 63;
    // The long form adds a 32-bit length to the two header bytes, hence 6 instead of 2.
    ASSERT_EQ(bytes.size(), c.bodySize + (longForm ? 6 : 2)) << c.bodySize;
    // The first two bytes, low byte first, hold the code in the upper ten bits and the length in
    // the lower six. There 63 stands for the long form, so a body of exactly 63 bytes needs it
    // too.
    const uint16_t field = bytes[0] | bytes[1] << 8;
    EXPECT_EQ(field >> 6, 34);
    EXPECT_EQ(field & 0x3F, longForm ? 63u : c.bodySize);
  }
}

}  // namespace
}  // namespace swfgen
