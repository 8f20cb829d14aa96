// The command line's record-set readers: any bytes are decoded (UTF-8 or
// Shift-JIS) and parsed as CSV with the delimiter they suggest, and as
// JSON, or refused with a message; what is parsed is an array of records,
// each an array of strings and numbers (CSV gives strings only), and the
// number reading, the chart checks and the row limit take it without
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "record_set.h"

namespace {

using swfgen::cli::RecordSet;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRecords(std::optional<RecordSet> records, const std::string& error,
                  bool stringsOnly, std::optional<char> delimiter) {
  if (!records) {
    Check(!error.empty());
    return;
  }
  Check(records->is_array());
  for (const auto& record : *records) {
    Check(record.is_array());
    for (const auto& value : record)
      Check(value.is_string() || (!stringsOnly && value.is_number()));
  }
  for (auto mark :
       {swfgen::cli::DecimalMark::Detect, swfgen::cli::DecimalMark::Comma}) {
    RecordSet read = *records;
    if (!read.empty() && !read[0].empty())
      swfgen::cli::ReadSpreadsheetNumbers(read, 0, {mark, delimiter});
    for (const char* label : {"0", "1", "label"}) {
      const swfgen::cli::ChartCheck check =
          swfgen::cli::CheckChartRecords(read, label);
      if (check.error) continue;
      Check(check.label >= 0);
      swfgen::cli::RowLimitProblem(read, static_cast<size_t>(check.label),
                                   {.values = true, .timed = true}, 2);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::string> text =
      swfgen::cli::DecodeText(bytes, swfgen::cli::TextEncoding::Detect, error);
  if (!text) {
    Check(!error.empty());
    return 0;
  }
  error.clear();
  const swfgen::cli::CsvOptions csv{swfgen::cli::DetectDelimiter(*text)};
  CheckRecords(swfgen::cli::ParseCsv(*text, error, csv), error, true,
               csv.delimiter);
  error.clear();
  CheckRecords(swfgen::cli::ParseJsonRecords(*text, error), error, false,
               std::nullopt);
  return 0;
}
