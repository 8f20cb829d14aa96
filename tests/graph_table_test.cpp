// Numbers as people write them in a chart's cells, in each code page the
// module reads, and the table's values read once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "builders/graph_table.h"

namespace swfgen {
namespace {

constexpr auto kPoint = NumberNotation::Point;
constexpr auto kComma = NumberNotation::Comma;
constexpr auto kUtf8 = TextCodePage::Utf8;
constexpr auto kWestern = TextCodePage::Western;
constexpr auto kShiftJis = TextCodePage::ShiftJis;

TEST(ReadWrittenNumber, NumbersAsSpreadsheetsAndPeopleWriteThem) {
  struct Case {
    std::string cell;
    NumberNotation notation;
    TextCodePage page;
    std::optional<double> value;
  };
  const Case cases[] = {
      // Thousands, a decimal point or comma, and the blanks around them.
      {"1234567", kPoint, kUtf8, 1234567},
      {"1,234,567", kPoint, kUtf8, 1234567},
      {"1,234.5", kPoint, kUtf8, 1234.5},
      {" 12.50 ", kPoint, kUtf8, 12.5},
      {".5", kPoint, kUtf8, 0.5},
      {"0.25", kPoint, kUtf8, 0.25},
      {"1.234,50", kComma, kUtf8, 1234.5},
      {"1.234.567", kComma, kUtf8, 1234567},
      {"0,5", kComma, kUtf8, 0.5},
      {"1.234", kPoint, kUtf8, 1.234},
      {"1,234", kComma, kUtf8, 1.234},
      {"1 234", kPoint, kUtf8, 1234},
      {"1\u00A0234,5", kComma, kUtf8, 1234.5},          // no-break space
      {"1\u202F234\u202F567", kComma, kUtf8, 1234567},  // narrow no-break
      {"1'234.50", kPoint, kUtf8, 1234.5},
      {"1\xA0"
       "234",
       kPoint, kWestern, 1234},
      // Currency before or after, a sign either side of it, ISO codes.
      {"$1,234,567", kPoint, kUtf8, 1234567},
      {"1.234.567 €", kComma, kUtf8, 1234567},
      {"-$5.50", kPoint, kUtf8, -5.5},
      {"$-5.50", kPoint, kUtf8, -5.5},
      {"EUR 12", kPoint, kUtf8, 12},
      {"12 CHF", kPoint, kUtf8, 12},
      {"R$ 1.234,56", kComma, kUtf8, 1234.56},
      {"1 234,50 zł", kComma, kUtf8, 1234.5},
      {"¥1,000", kPoint, kUtf8, 1000},
      {"1,000円", kPoint, kUtf8, 1000},
      {"\x80"
       "5",
       kPoint, kWestern, 5},  // the euro sign of CP1252
      {"\xA3"
       "5",
       kPoint, kWestern, 5},  // the pound sign
      // Minus signs, accounting negatives, percentages.
      {"\u2212"
       "45",
       kPoint, kUtf8, -45},
      {"+3", kPoint, kUtf8, 3},
      {"(1,234)", kPoint, kUtf8, -1234},
      {"($1,234.50)", kPoint, kUtf8, -1234.5},
      {"( 12 )", kPoint, kUtf8, -12},
      {"12 %", kPoint, kUtf8, 12},
      {"-12.5%", kPoint, kUtf8, -12.5},
      // Shift-JIS: full-width forms, the JIS yen at 0x5C, 円.
      {"\x82\x50\x82\x51\x82\x52", kPoint, kShiftJis, 123},  // １２３
      {"\x81\x7C\x82\x54", kPoint, kShiftJis, -5},           // −５
      {"\\1,000", kPoint, kShiftJis, 1000},                  // ¥1,000
      {"1,000\x89\x7E", kPoint, kShiftJis, 1000},            // 1,000円
      {"\x81\x8F\x82\x50\x81\x43\x82\x4F\x82\x4F\x82\x4F", kPoint, kShiftJis,
       1000},                                 // ￥１，０００
      {"12\x81\x93", kPoint, kShiftJis, 12},  // 12％
      // Not numbers: words, ranges, misplaced separators, two signs.
      {"", kPoint, kUtf8, std::nullopt},
      {"n/a", kPoint, kUtf8, std::nullopt},
      {"-", kPoint, kUtf8, std::nullopt},
      {"$", kPoint, kUtf8, std::nullopt},
      {"12-15", kPoint, kUtf8, std::nullopt},
      {"12.5 kg", kPoint, kUtf8, std::nullopt},
      {"1e3", kPoint, kUtf8, std::nullopt},
      {"1,5", kPoint, kUtf8, std::nullopt},
      {"1.5", kComma, kUtf8, std::nullopt},
      {"1234,567", kPoint, kUtf8, std::nullopt},
      {"0,123", kPoint, kUtf8, std::nullopt},
      {"1,23", kPoint, kUtf8, std::nullopt},
      {"1,234 567", kPoint, kUtf8, std::nullopt},  // two kinds of separator
      {"12.", kPoint, kUtf8, std::nullopt},
      {"--5", kPoint, kUtf8, std::nullopt},
      {"-(5)", kPoint, kUtf8, std::nullopt},
      {"(5", kPoint, kUtf8, std::nullopt},
      {"$5 %", kPoint, kUtf8, std::nullopt},
      {"\x82\xA0", kPoint, kShiftJis, std::nullopt},  // あ
      // 15 digits before the point at most: a double holds them all.
      {"999,999,999,999,999.5", kPoint, kUtf8, 999999999999999.5},
      {"1,000,000,000,000,000", kPoint, kUtf8, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(ReadWrittenNumber(c.cell, c.notation, c.page), c.value);
  }
  // The leading number, as charts have always read their cells, is always
  // one.
  EXPECT_EQ(ReadWrittenNumber("$5", NumberNotation::Leading, kUtf8), 0);
  EXPECT_EQ(ReadWrittenNumber("12.5 kg", NumberNotation::Leading, kUtf8), 12.5);
}

TEST(ReadGraphValues, EveryDataRowOnceWithTheRangeAndTheFirstNonNumber) {
  const GraphTable table = {{"city", "a", "b"},
                            {"Oslo", "1.234,5", "-4"},
                            {"Roma", "n/a", "8,25", "12 abc"}};
  const GraphValues values = ReadGraphValues(table, kComma, kUtf8);
  // A cell that writes no number reads as its leading number.
  EXPECT_EQ(values.rows,
            (std::vector<std::vector<double>>{{1234.5, -4}, {0, 8.25, 12}}));
  EXPECT_EQ(values.largest, 1234.5);
  EXPECT_EQ(values.smallest, -4);
  EXPECT_EQ(values.firstNonNumber, (CellPosition{2, 1}));

  // Read as always, every cell is a number; the range starts at -1000 and 0.
  const GraphValues leading = ReadGraphValues({{"h", "v"}, {"r", "-2000"}});
  EXPECT_EQ(leading.largest, -1000);
  EXPECT_EQ(leading.smallest, -2000);
  EXPECT_FALSE(leading.firstNonNumber);
}

}  // namespace
}  // namespace swfgen
