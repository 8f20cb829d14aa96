// The record set of `swfgen graph`: rows of values read from a CSV file
// (RFC 4180, UTF-8, first row the header) or a JSON array of arrays.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace swfgen::cli {

// An array of arrays of strings and numbers, ready to be handed to a script.
using RecordSet = nlohmann::json;

// Parses CSV text; nothing with error set ("line 3: ...") when malformed.
std::optional<RecordSet> ParseCsv(std::string_view text, std::string& error);
// Parses JSON text that must be an array of arrays of strings and numbers.
std::optional<RecordSet> ParseJsonRecords(std::string_view text,
                                          std::string& error);
// Reads path as JSON when it ends in .json, else as CSV.
std::optional<RecordSet> ReadRecordSet(const std::string& path,
                                       std::string& error);

// The index of the label column: a header cell equal to label, else label
// as a decimal index.
std::optional<int> LabelIndex(const RecordSet& records, const std::string& label,
                              std::string& error);

}  // namespace swfgen::cli
