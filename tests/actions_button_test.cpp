// Action records, DoAction and DefineButton2, checked against known bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"
#include "swf/actions.h"
#include "swf/button.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(SWFStream&)>& write) {
  SWFStream stream;
  write(stream);
  EXPECT_TRUE(stream.IsAligned());
  return stream.Bytes();
}

template <class... Actions>
SWFDoAction DoAction() {
  SWFDoAction tag;
  (tag.AddAction(std::make_unique<Actions>()), ...);
  return tag;
}

using BytesCase = testing::WriteCase;

class ActionBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ActionBytesTest, WritesExpectedBytes) {
  EXPECT_EQ(Written(GetParam().write), GetParam().expected);
}

const BytesCase kActionCases[] = {
    {"EmptyDoAction",
     [](SWFStream& s) { DoAction<>().Write(s); },
     {0x01, 0x03, 0x00}},
    {"Stop",
     [](SWFStream& s) { DoAction<SWFActionStop>().Write(s); },
     {0x02, 0x03, 0x07, 0x00}},
    {"NextFrameThenStop",
     [](SWFStream& s) {
       DoAction<SWFActionNextFrame, SWFActionStop>().Write(s);
     },
     {0x03, 0x03, 0x04, 0x07, 0x00}},
    {"GotoFirstFrame",
     [](SWFStream& s) {
       SWFDoAction tag;
       tag.AddAction(std::make_unique<SWFActionGotoFrame>(0));
       tag.Write(s);
     },
     {0x06, 0x03, 0x81, 0x02, 0x00, 0x00, 0x00, 0x00}},
    {"GotoFrame258",
     [](SWFStream& s) {
       SWFDoAction tag;
       tag.AddAction(std::make_unique<SWFActionGotoFrame>(258));
       tag.Write(s);
     },
     {0x06, 0x03, 0x81, 0x02, 0x00, 0x02, 0x01, 0x00}},
};

INSTANTIATE_TEST_SUITE_P(ByteExamples, ActionBytesTest,
                         ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return info.param.name; });

// Counts destructions, so ownership mistakes show as a wrong count.
struct CountedAction final : SWFAction {
  explicit CountedAction(int* destroyed) : destroyed(destroyed) {}
  ~CountedAction() override { ++*destroyed; }
  void Write(SWFStream& stream) const override { stream.WriteU8(0x07); }
  int* destroyed;
};

TEST(ActionOwnershipTest, DoActionDestroysEachActionOnce) {
  int destroyed = 0;
  {
    SWFDoAction tag;
    for (int i = 0; i < 3; ++i) {
      tag.AddAction(std::make_unique<CountedAction>(&destroyed));
    }
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(ActionOwnershipTest, ButtonDestroysItsConditionActions) {
  int destroyed = 0;
  {
    SWFDefineButton2 button(0);
    auto condAction = std::make_unique<SWFButtonCondAction>();
    condAction->AddAction(std::make_unique<CountedAction>(&destroyed));
    condAction->AddAction(std::make_unique<CountedAction>(&destroyed));
    button.AddCondAction(std::move(condAction));
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(ButtonConditionTest, SetConditionSetsTheTableBits) {
  struct Case {
    std::vector<int> numbers;
    uint16_t expected;
  };
  const Case cases[] = {
      {{6}, 0x0008},    {{1}, 0x0100},
      {{6, 1}, 0x0108}, {{6, 6}, 0x0008},
      {{0}, 0},         {{10}, 0},
      {{65536}, 0},     {{65536 + 6}, 0x0008},
      {{-1}, 0},        {{2}, 0x0080},
      {{9}, 0x0001},    {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x01FF},
  };
  for (const auto& c : cases) {
    SWFButtonCondAction condAction;
    for (int number : c.numbers) condAction.SetCondition(number);
    EXPECT_EQ(condAction.conditions, c.expected)
        << ::testing::PrintToString(c.numbers);
  }
}

TEST(ButtonConditionTest, ConditionBytesAreLittleEndian) {
  SWFButtonCondAction condAction;
  condAction.SetCondition(6);
  condAction.SetCondition(1);
  EXPECT_EQ(Written([&](SWFStream& s) { condAction.WriteLastEntry(s); }),
            (Bytes{0x00, 0x00, 0x08, 0x01, 0x00}));
}

TEST(ButtonConditionTest, EmptyEntryIsFiveBytesInEitherForm) {
  SWFButtonCondAction condAction;
  EXPECT_EQ(Written([&](SWFStream& s) { condAction.WriteEntry(s); }),
            (Bytes{0x05, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Written([&](SWFStream& s) { condAction.WriteLastEntry(s); }),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0x00}));
}

std::unique_ptr<SWFButtonRecord> StateRecord(uint8_t hitTest, uint8_t down,
                                             uint8_t over, uint8_t up,
                                             uint16_t characterId) {
  return std::make_unique<SWFButtonRecord>(
      hitTest, down, over, up, characterId, 1, std::make_unique<SWFMatrix>(),
      std::make_unique<SWFCxform>(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

std::unique_ptr<SWFButtonCondAction> CondAction(
    int condition, std::unique_ptr<SWFAction> action) {
  auto condAction = std::make_unique<SWFButtonCondAction>();
  condAction->SetCondition(condition);
  if (action) condAction->AddAction(std::move(action));
  return condAction;
}

// The graph's step button: state shapes 5..8 (up, over, down, hit test),
// each at depth 1, and one condition action.
class GraphButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button = std::make_unique<SWFDefineButton2>(0);
    button->SetId(9);  // after the fonts, axes and the state shapes
    button->AddRecord(StateRecord(0, 0, 0, 1, 5));
    button->AddRecord(StateRecord(0, 0, 1, 0, 6));
    button->AddRecord(StateRecord(0, 1, 0, 0, 7));
    button->AddRecord(StateRecord(1, 0, 0, 0, 8));
  }

  Bytes Body() {
    Bytes bytes = Written([&](SWFStream& s) { button->Write(s); });
    return Bytes(bytes.begin() + 2, bytes.end());
  }

  std::unique_ptr<SWFDefineButton2> button;
};

TEST_F(GraphButtonTest, NextFrameButtonIsTheKnownFortyTwoBytes) {
  button->AddCondAction(CondAction(6, std::make_unique<SWFActionNextFrame>()));
  ASSERT_EQ(button->GetId(), 9);
  const Bytes expected = {0xA8, 0x08, 0x09, 0x00, 0x00, 0x1F, 0x00, 0x01, 0x05,
                          0x00, 0x01, 0x00, 0x00, 0x04, 0x02, 0x06, 0x00, 0x01,
                          0x00, 0x00, 0x04, 0x04, 0x07, 0x00, 0x01, 0x00, 0x00,
                          0x04, 0x08, 0x08, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00,
                          0x00, 0x00, 0x08, 0x00, 0x04, 0x00};
  EXPECT_EQ(Written([&](SWFStream& s) { button->Write(s); }), expected);
  EXPECT_EQ(Body().size(), 40u);
}

TEST_F(GraphButtonTest, GotoFrameButtonBodyIsFortyFourBytes) {
  button->AddCondAction(CondAction(6, std::make_unique<SWFActionGotoFrame>(0)));
  const Bytes body = Body();
  ASSERT_EQ(body.size(), 44u);
  const Bytes lastEntry(body.end() - 10, body.end());
  EXPECT_EQ(lastEntry, (Bytes{0x00, 0x00, 0x08, 0x00, 0x81, 0x02, 0x00, 0x00,
                              0x00, 0x00}));
}

TEST_F(GraphButtonTest, WritingTwiceGivesTheSameBytes) {
  button->AddCondAction(CondAction(6, std::make_unique<SWFActionNextFrame>()));
  EXPECT_EQ(Body(), Body());
}

// Only the last entry carries CondActionSize 0; earlier ones their size.
TEST_F(GraphButtonTest, EarlierEntriesCarryTheirSize) {
  button->AddCondAction(CondAction(6, std::make_unique<SWFActionNextFrame>()));
  button->AddCondAction(CondAction(1, std::make_unique<SWFActionStop>()));
  const Bytes body = Body();
  ASSERT_EQ(body.size(), 2u + 1 + 31 + 6 + 6);
  EXPECT_EQ(Bytes(body.begin() + 34, body.end()),
            (Bytes{0x06, 0x00, 0x08, 0x00, 0x04, 0x00,  // size 6
                   0x00, 0x00, 0x00, 0x01, 0x07, 0x00}));
}

TEST(ButtonTest, ButtonWithoutRecordsHasActionOffsetThree) {
  SWFDefineButton2 button(0);
  button.SetId(1);
  button.AddCondAction(CondAction(6, nullptr));
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }),
            (Bytes{0x8B, 0x08, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
                   0x08, 0x00, 0x00}));
}

// No condition action: ActionOffset 0 says "no actions", and nothing follows
// the CharacterEndFlag.
TEST(ButtonTest, ButtonWithoutConditionActionsWritesNoActions) {
  SWFDefineButton2 button(1);
  button.SetId(1);
  button.AddRecord(StateRecord(1, 1, 1, 1, 4));
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }),
            (Bytes{0x8D, 0x08, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0F, 0x04, 0x00,
                   0x01, 0x00, 0x00, 0x04, 0x00}));
}

// Null parts are left out rather than dereferenced when written.
TEST(ButtonTest, NullPartsAreIgnored) {
  SWFDoAction doAction;
  doAction.AddAction(nullptr);
  EXPECT_EQ(Written([&](SWFStream& s) { doAction.Write(s); }),
            (Bytes{0x01, 0x03, 0x00}));

  SWFDefineButton2 button(0);
  button.SetId(1);
  button.AddRecord(nullptr);
  button.AddCondAction(nullptr);
  auto condAction = CondAction(6, nullptr);
  condAction->AddAction(nullptr);
  button.AddCondAction(std::move(condAction));
  EXPECT_EQ(Written([&](SWFStream& s) { button.Write(s); }),
            (Bytes{0x8B, 0x08, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
                   0x08, 0x00, 0x00}));
}

TEST(ButtonTest, StateFlagsContributeOnlyBitZero) {
  const SWFButtonRecord record(3, 2, 0xFF, 0, 0x0201, 0x0403, nullptr, nullptr);
  EXPECT_EQ(Written([&](SWFStream& s) { record.Write(s); }),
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
    SWFDefineButton2 button(0);
    for (int i = 0; i < c.records; ++i)
      button.AddRecord(StateRecord(0, 0, 0, 1, 1));
    auto condAction = std::make_unique<SWFButtonCondAction>();
    for (int i = 0; i < c.gotoActions; ++i) {
      condAction->AddAction(std::make_unique<SWFActionGotoFrame>(0));
    }
    button.AddCondAction(std::move(condAction));
    const Bytes bytes = Written([&](SWFStream& s) { button.Write(s); });
    const bool longForm = c.bodySize >= 63;
    ASSERT_EQ(bytes.size(), c.bodySize + (longForm ? 6 : 2)) << c.bodySize;
    const uint16_t field = bytes[0] | bytes[1] << 8;
    EXPECT_EQ(field >> 6, 34);
    EXPECT_EQ(field & 0x3F, longForm ? 63u : c.bodySize);
  }
}

}  // namespace
}  // namespace swfgen
