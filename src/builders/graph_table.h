// A chart's table as its script gives it, and its value cells read once as
// numbers before anything is laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/char_codes.h"

namespace swfgen {

// Rows of cells; cell 0 of a row is its label, row 0 the header.
using GraphRow = std::vector<std::string>;
using GraphTable = std::vector<GraphRow>;

// How the value cells write their numbers.
enum class NumberNotation : uint8_t {
  // The leading decimal number, as the C library reads it: "12.5 kg" is
  // 12.5, "$5" and "n/a" are 0. Every cell reads as a number.
  Leading = 0,
  // As people and spreadsheets write them, with a decimal point:
  // "1,234.5", "$1,234,567", "1 234" (a space or no-break space between
  // thousands), "-45" with U+2212, "(1,234)" for -1234, "12 %", "EUR 5".
  Point = 1,
  // The same with a decimal comma: "1.234,50", "1 234,5 €".
  Comma = 2,
};

// The number that cell writes in notation, its bytes read in page; nothing
// when it writes none. A number as written has at most kMaxWrittenDigits
// digits before its decimal mark: a double holds every such integer.
std::optional<double> ReadWrittenNumber(std::string_view cell,
                                        NumberNotation notation,
                                        TextCodePage page);
inline constexpr size_t kMaxWrittenDigits = 15;

// A cell of a table: its row (0 the header) and its index in the row.
struct CellPosition {
  size_t row = 0;
  size_t cell = 0;
  bool operator==(const CellPosition&) const = default;
};

// The values of a table's data rows: Row(r - 1)[i - 1] is cell i of row r,
// and the range of them all.
struct GraphValues {
  std::vector<std::vector<double>> rows;
  double largest = -1000;  // the largest value, or -1000 when all are below
  double smallest = 0;     // the smallest value, or 0 when none is below
  // The first value cell that writes no number in the notation, which
  // reads as its leading number instead; never set for Leading.
  std::optional<CellPosition> firstNonNumber;

  const std::vector<double>& Row(size_t dataRow) const { return rows[dataRow]; }
};

// Every value cell of the data rows read in notation, its bytes in page.
GraphValues ReadGraphValues(const GraphTable& table,
                            NumberNotation notation = NumberNotation::Leading,
                            TextCodePage page = TextCodePage::ShiftJis);

}  // namespace swfgen
