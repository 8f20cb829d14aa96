#include "builders/graph_table.h"

#include <algorithm>

#include "builders/leading_integer.h"

namespace swfgen {

GraphValues ReadGraphValues(const GraphTable& table) {
  GraphValues values;
  values.rows.reserve(table.empty() ? 0 : table.size() - 1);
  for (size_t r = 1; r < table.size(); ++r) {
    const GraphRow& row = table[r];
    std::vector<double>& read = values.rows.emplace_back();
    read.reserve(row.empty() ? 0 : row.size() - 1);
    for (size_t i = 1; i < row.size(); ++i) {
      const double value = LeadingDecimal(row[i]);
      read.push_back(value);
      values.largest = std::max(values.largest, value);
      values.smallest = std::min(values.smallest, value);
    }
  }
  return values;
}

}  // namespace swfgen
