#include "record_set.h"

#include <fstream>
#include <sstream>

namespace swfgen::cli {

std::optional<RecordSet> ParseCsv(std::string_view text, std::string& error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // BOM
  RecordSet records = RecordSet::array();
  RecordSet record = RecordSet::array();
  std::string field;
  bool quoted = false;      // inside a quoted field
  bool wasQuoted = false;   // the current field was quoted
  int line = 1;
  auto endField = [&] {
    record.push_back(field);
    field.clear();
    wasQuoted = false;
  };
  auto endRecord = [&] {
    endField();
    records.push_back(std::move(record));
    record = RecordSet::array();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      if (!field.empty() || wasQuoted) {
        error = "line " + std::to_string(line) + ": quote inside a field";
        return std::nullopt;
      }
      quoted = wasQuoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
      ++line;
    } else {
      if (wasQuoted) {
        error = "line " + std::to_string(line) + ": text after a closing quote";
        return std::nullopt;
      }
      field += c;
    }
  }
  if (quoted) {
    error = "line " + std::to_string(line) + ": unterminated quoted field";
    return std::nullopt;
  }
  // A last line without its line break still counts.
  if (!field.empty() || wasQuoted || !record.empty()) endRecord();
  return records;
}

std::optional<RecordSet> ParseJsonRecords(std::string_view text,
                                          std::string& error) {
  RecordSet records = RecordSet::parse(text, nullptr, false);
  if (records.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!records.is_array()) {
    error = "expected an array of records";
    return std::nullopt;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (!records[i].is_array()) {
      error = "record " + std::to_string(i) + " is not an array";
      return std::nullopt;
    }
    for (const auto& value : records[i]) {
      if (!value.is_string() && !value.is_number()) {
        error = "record " + std::to_string(i) +
                " holds a value that is neither a string nor a number";
        return std::nullopt;
      }
    }
  }
  return records;
}

std::optional<RecordSet> ReadRecordSet(const std::string& path,
                                       std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
  std::optional<RecordSet> records =
      json ? ParseJsonRecords(text.str(), error) : ParseCsv(text.str(), error);
  if (!records) error = path + ": " + error;
  return records;
}

std::optional<int> LabelIndex(const RecordSet& records, const std::string& label,
                              std::string& error) {
  if (!records.empty()) {
    const RecordSet& header = records[0];
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i].is_string() && header[i].get<std::string>() == label)
        return static_cast<int>(i);
  }
  if (!label.empty() && label.size() < 10 &&
      label.find_first_not_of("0123456789") == std::string::npos)
    return std::stoi(label);
  error = "no column named " + label;
  return std::nullopt;
}

}  // namespace swfgen::cli
