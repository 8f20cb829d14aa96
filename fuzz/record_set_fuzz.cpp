// The command line's record-set readers: any bytes are decoded (UTF-8 or
// Shift-JIS) and parsed as CSV with the delimiter they suggest, and as
// JSON, or refused with a message; what is parsed is an array of records,
// each an array of strings and numbers (CSV gives strings only), and the
// number reading, the chart checks and the chart builder's own check take
// it without fault.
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
    const bool lenient = mark == swfgen::cli::DecimalMark::Detect;
    if (!records->empty())
      swfgen::cli::ReadChartNumbers(*records, 0, {mark, delimiter, lenient});
  }
  for (const char* label : {"0", "1", "label"}) {
    const swfgen::cli::ChartCheck check =
        swfgen::cli::CheckChartRecords(*records, label, 65001);
    if (check.error) continue;
    Check(check.label >= 0);
    const auto column = static_cast<size_t>(check.label);
    const std::optional<swfgen::GraphTable> table = swfgen::cli::ModuleTable(
        *records, column,
        [](std::string_view text) { return std::string(text); });
    Check(table.has_value());
    // Every problem of the table has its sentence.
    swfgen::GraphOptions options{.values = true, .seconds = 2};
    options.codePage = swfgen::TextCodePage::Utf8;
    for (auto layout :
         {swfgen::GraphLayoutKind::Slides, swfgen::GraphLayoutKind::Grouped}) {
      options.layout = layout;
      if (const auto problem =
              swfgen::CheckGraphMovie(*table, 400, 300, "T", options))
        Check(!swfgen::cli::ChartProblemSentence(*problem, *records, column,
                                                 options, 400, 300)
                   .empty());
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
