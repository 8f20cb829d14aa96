// A chart's table as its script gives it, and its value cells read once as
// numbers before anything is laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swfgen {

// Rows of cells; cell 0 of a row is its label, row 0 the header.
using GraphRow = std::vector<std::string>;
using GraphTable = std::vector<GraphRow>;

// The values of a table's data rows: values[r - 1][i - 1] is cell i of row
// r, and the range of them all.
struct GraphValues {
  std::vector<std::vector<double>> rows;
  double largest = -1000;  // the largest value, or -1000 when all are below
  double smallest = 0;     // the smallest value, or 0 when none is below

  const std::vector<double>& Row(size_t dataRow) const {
    return rows[dataRow];
  }
};

// Every value cell of the data rows read as its leading decimal number.
GraphValues ReadGraphValues(const GraphTable& table);

}  // namespace swfgen
