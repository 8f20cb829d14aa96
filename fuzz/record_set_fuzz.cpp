// The command line's record-set readers: any text is parsed or refused with
// a message, and what is parsed is an array of records, each an array of
// strings and numbers (CSV gives strings only).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "record_set.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRecords(const std::optional<swfgen::cli::RecordSet>& records,
                  const std::string& error, bool stringsOnly) {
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
  std::string labelError;
  swfgen::cli::LabelIndex(*records, "label", labelError);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  CheckRecords(swfgen::cli::ParseCsv(text, error), error, true);
  error.clear();
  CheckRecords(swfgen::cli::ParseJsonRecords(text, error), error, false);
  return 0;
}
