#include "record_set.h"

#include <algorithm>
#include <array>
#include <map>

#include "input_file.h"
#include "swfgen-host/platform.h"
#include "text_input.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};

bool IsBlank(std::string_view field) {
  return field.find_first_not_of(" \r") == std::string_view::npos;
}

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::string Quoted(const RecordSet& value) {
  return value.is_string() ? Quote(value.get_ref<const std::string&>())
                           : value.dump();
}

// "row 3, column 2 (summer)": rows count the header as row 1, as a
// spreadsheet shows them.
std::string CellName(const RecordSet& records, size_t row, size_t column) {
  std::string name = "row " + std::to_string(row + 1) + ", column " +
                     std::to_string(column + 1);
  const RecordSet& header = records[0];
  if (row != 0 && column < header.size() && header[column].is_string() &&
      !header[column].get<std::string>().empty())
    name += " (" + header[column].get<std::string>() + ")";
  return name;
}

std::string ColumnList(const RecordSet& header) {
  std::string list;
  for (size_t i = 0; i < header.size(); ++i) {
    if (i) list += ", ";
    list += std::to_string(i) + " " + Quoted(header[i]);
  }
  return list;
}

}  // namespace

char DetectDelimiter(std::string_view text) {
  text = WithoutBom(text);
  std::array<size_t, kDelimiters.size()> counts{};
  bool quoted = false, lineHasText = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') {
      if (lineHasText) break;  // the header is the first line with text
      continue;
    }
    if (c != ' ' && c != '\r') lineHasText = true;
    for (size_t i = 0; i < kDelimiters.size(); ++i)
      if (c == kDelimiters[i]) ++counts[i];
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ','
                    : kDelimiters[static_cast<size_t>(most - counts.begin())];
}

namespace {

// CSV read a character at a time: the field scanner follows quotes and
// doubled quotes, and record assembly takes each field at its delimiter and
// each record at its line break. A problem names the line it is on.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, const CsvOptions& options)
      : text_(text),
        delimiter_(options.delimiter),
        lines_(options.recordLines) {}

  std::optional<RecordSet> Scan(std::string& error) {
    for (i_ = 0; i_ < text_.size(); ++i_) {
      const char* problem = quoted_ ? QuotedCharacter() : UnquotedCharacter();
      if (problem) return Refuse(problem, error);
    }
    if (quoted_) return Refuse("unterminated quoted field", error);
    // A last line without its line break still counts.
    EndRecord();
    return std::move(records_);
  }

 private:
  // Takes the next character when it is c.
  bool Take(char c) {
    if (i_ + 1 >= text_.size() || text_[i_ + 1] != c) return false;
    ++i_;
    return true;
  }

  // Inside quotes everything is the field's, line breaks too, up to the
  // closing quote; a doubled quote stands for one.
  const char* QuotedCharacter() {
    const char c = text_[i_];
    if (c == '"') {
      if (Take('"')) {
        field_ += '"';
      } else {
        quoted_ = false;
      }
      return nullptr;
    }
    if (c == '\n') ++line_;
    field_ += c;
    return nullptr;
  }

  // Outside quotes: a quote opens a field, the delimiter and a line break
  // (LF, CR LF or CR) end one; the problem with the character, if any.
  const char* UnquotedCharacter() {
    const char c = text_[i_];
    if (c == '"') {
      if (!field_.empty() || wasQuoted_) return "quote inside a field";
      quoted_ = wasQuoted_ = true;
    } else if (c == delimiter_) {
      EndField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r') Take('\n');
      EndRecord();
      start_ = ++line_;
    } else {
      if (wasQuoted_) return "text after a closing quote";
      field_ += c;
    }
    return nullptr;
  }

  void EndField() {
    record_.push_back(field_);
    field_.clear();
    wasQuoted_ = false;
  }

  void EndRecord() {
    // A line with nothing on it (or only spaces) is no record.
    if (record_.empty() && !wasQuoted_ && IsBlank(field_)) {
      field_.clear();
      return;
    }
    EndField();
    records_.push_back(std::move(record_));
    record_ = RecordSet::array();
    if (lines_ != nullptr) lines_->push_back(start_);
  }

  std::nullopt_t Refuse(const char* problem, std::string& error) const {
    error = "line " + std::to_string(line_) + ": " + problem;
    return std::nullopt;
  }

  std::string_view text_;
  char delimiter_;
  size_t i_ = 0;
  RecordSet records_ = RecordSet::array();
  RecordSet record_ = RecordSet::array();
  std::string field_;
  bool quoted_ = false;     // inside a quoted field
  bool wasQuoted_ = false;  // the current field was quoted
  int line_ = 1;
  int start_ = 1;  // the line the current record starts on
  std::vector<int>* lines_;
};

}  // namespace

std::optional<RecordSet> ParseCsv(std::string_view text, std::string& error,
                                  const CsvOptions& options) {
  return CsvScanner(WithoutBom(text), options).Scan(error);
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

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  const std::string lower = AsciiLower(name);
  if (lower == "auto") return TextEncoding::Detect;
  if (lower == "utf-8" || lower == "utf8") return TextEncoding::Utf8;
  if (lower == "shift-jis" || lower == "shift_jis" || lower == "sjis" ||
      lower == "cp932" || lower == "windows-31j")
    return TextEncoding::ShiftJis;
  return std::nullopt;
}

std::optional<std::string> DecodeText(std::string_view bytes,
                                      TextEncoding encoding,
                                      std::string& error) {
  const bool utf8 = IsUtf8(bytes);
  if (encoding == TextEncoding::Utf8 ||
      (encoding == TextEncoding::Detect && utf8)) {
    if (!utf8) {
      error = "not UTF-8 text (--encoding shift-jis reads Shift-JIS)";
      return std::nullopt;
    }
    return std::string(bytes);
  }
  // Code page 932 has no U+FFFD: one in the result marks a byte that does
  // not decode.
  std::string text = host::Cp932ToUtf8(bytes);
  if (text.find(kReplacement) != std::string::npos) {
    error = encoding == TextEncoding::Detect
                ? "neither UTF-8 nor Shift-JIS text"
                : "not Shift-JIS text";
    return std::nullopt;
  }
  return text;
}

std::optional<RecordSet> ReadRecordSet(const std::string& path,
                                       ReadOptions& options,
                                       std::string& error) {
  std::optional<std::string> bytes = ReadInput(path, kRecordInput, error);
  if (!bytes) return std::nullopt;
  std::optional<std::string> text = DecodeText(*bytes, options.encoding, error);
  std::optional<RecordSet> records;
  if (text && AsciiLower(path).ends_with(".json")) {
    options.delimiter.reset();  // a JSON text has none
    records = ParseJsonRecords(*text, error);
  } else if (text) {
    // The header is scanned for its delimiter only when none is given.
    if (!options.delimiter) options.delimiter = DetectDelimiter(*text);
    records = ParseCsv(*text, error, CsvOptions{*options.delimiter});
  }
  if (!records) error = InputName(path) + ": " + error;
  return records;
}

std::optional<int> LabelIndex(const RecordSet& records,
                              const std::string& label, std::string& error) {
  const RecordSet header = records.empty() ? RecordSet::array() : records[0];
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i].is_string() && header[i].get<std::string>() == label)
      return static_cast<int>(i);
  if (!label.empty() && label.size() < 10 &&
      label.find_first_not_of("0123456789") == std::string::npos) {
    const int index = std::stoi(label);
    if (static_cast<size_t>(index) < header.size()) return index;
    error = "--label " + label + ": the header has " +
            std::to_string(header.size()) + " columns";
  } else {
    error = "no column named " + label;
  }
  error += "; the columns are " + ColumnList(header);
  return std::nullopt;
}

namespace {

// The checks of a chart's rows, each with what it says; labelColumn is the
// column of the labels.

// A header of a label column and one value column at least, and data rows.
std::optional<std::string> ShapeProblem(const RecordSet& records) {
  if (records.empty())
    return "no records: a chart needs a header row and data rows";
  const size_t columns = records[0].size();
  if (columns < 2) {
    return std::string(columns == 0 ? "the header is empty"
                                    : "the header has one column") +
           ": a chart needs a label column and at least one value column (is "
           "the delimiter right? --delimiter chooses it)";
  }
  if (records.size() < 2)
    return "a header but no data rows: each data row makes a frame";
  return std::nullopt;
}

// Every row, the header too, reaches the label column.
std::optional<std::string> LabelCellProblem(const RecordSet& records,
                                            size_t row, size_t labelColumn) {
  if (records[row].size() > labelColumn) return std::nullopt;
  return "row " + std::to_string(row + 1) +
         " has no cell in the label column " + std::to_string(labelColumn) +
         " (" + Quoted(records[0][labelColumn]) + ")";
}

// Every text in the code page; a label, drawn in a title line, on one line.
std::optional<std::string> TextProblem(const RecordSet& records, size_t row,
                                       size_t column, size_t labelColumn,
                                       int codePage) {
  const std::string& text = records[row][column].get_ref<const std::string&>();
  const bool drawn = row != 0 && column == labelColumn;
  std::optional<std::string> problem =
      drawn ? LineProblem(text, codePage) : CodePageProblem(text, codePage);
  if (!problem) return std::nullopt;
  return CellName(records, row, column) + ": " + *problem;
}

// A data row wider than the header: bars the axis has no place for.
std::optional<std::string> WideRowWarning(const RecordSet& records,
                                          size_t row) {
  const size_t columns = records[0].size();
  if (row == 0 || records[row].size() <= columns) return std::nullopt;
  return "row " + std::to_string(row + 1) + " has " +
         std::to_string(records[row].size()) + " cells, the header " +
         std::to_string(columns) +
         ": its extra bars stand beyond the end of the axis";
}

// A problem in the row ends the check; its warnings join those before.
void CheckRow(const RecordSet& records, size_t row, size_t labelColumn,
              int codePage, ChartCheck& check) {
  if ((check.error = LabelCellProblem(records, row, labelColumn))) return;
  const RecordSet& record = records[row];
  for (size_t j = 0; j < record.size(); ++j) {
    if (!record[j].is_string()) continue;
    if ((check.error = TextProblem(records, row, j, labelColumn, codePage)))
      return;
  }
  if (auto warning = WideRowWarning(records, row))
    check.warnings.push_back(*warning);
}

}  // namespace

ChartCheck CheckChartRecords(const RecordSet& records, const std::string& label,
                             int codePage) {
  ChartCheck check;
  if ((check.error = ShapeProblem(records))) return check;
  std::string error;
  const std::optional<int> index = LabelIndex(records, label, error);
  if (!index) {
    check.error = error;
    return check;
  }
  check.label = *index;
  for (size_t r = 0; r < records.size() && !check.error; ++r)
    CheckRow(records, r, static_cast<size_t>(*index), codePage, check);
  return check;
}

namespace {

// -- Numbers as spreadsheets write them --------------------------------------

// The currency signs that spreadsheets write before or after an amount.
constexpr std::string_view kCurrencySigns[] = {"$",  "€",  "£", "¥",
                                               "￥", "円", "₩", "¢"};

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How one column writes its numbers: the decimal point, and the thousands
// separator, if any.
struct Notation {
  char point;
  std::optional<char> thousands;
};

// Digits, in groups of three after the first when separated, then the
// fraction after the point: the plain digits, "1234.5", or nothing.
std::optional<std::string> PlainDigits(std::string_view text,
                                       const Notation& notation) {
  std::string plain;
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i])) plain += text[i++];
    return i - start;
  };
  const size_t first = digits();
  if (first == 0) return std::nullopt;
  if (notation.thousands && i < text.size() && text[i] == *notation.thousands) {
    // "1,234" but not "1234,567" nor "0,123".
    if (first > 3 || text[0] == '0') return std::nullopt;
    while (i < text.size() && text[i] == *notation.thousands) {
      ++i;
      if (digits() != 3) return std::nullopt;
    }
  }
  if (i < text.size() && text[i] == notation.point) {
    ++i;
    plain += '.';
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return plain;
}

// A cell's number in plain decimal text, and the signs written around it.
struct SpreadsheetNumber {
  std::string plain;    // "-1234.50"
  std::string dropped;  // the sign left out ("%", "$"), or ""
};

std::string_view TakeCurrency(std::string_view& text, bool atEnd) {
  for (std::string_view sign : kCurrencySigns) {
    if (atEnd ? text.ends_with(sign) : text.starts_with(sign)) {
      text = TrimSpaces(atEnd ? text.substr(0, text.size() - sign.size())
                              : text.substr(sign.size()));
      return sign;
    }
  }
  return {};
}

std::string_view TakeSign(std::string_view& text) {
  if (text.empty() || (text[0] != '-' && text[0] != '+')) return {};
  const std::string_view sign = text.substr(0, 1);
  text = TrimSpaces(text.substr(1));
  return sign;
}

// "12 %", "$-5", "-$1,234.50", "1.234,5 €": a sign before or after the
// currency, blanks between the parts.
std::optional<SpreadsheetNumber> ReadNumber(std::string_view cell,
                                            const Notation& notation) {
  std::string_view text = TrimSpaces(cell);
  SpreadsheetNumber number;
  if (text.ends_with('%')) {
    number.dropped = "%";
    text = TrimSpaces(text.substr(0, text.size() - 1));
  }
  std::string_view sign = TakeSign(text);
  std::string_view currency = TakeCurrency(text, false);
  if (sign.empty()) sign = TakeSign(text);
  if (currency.empty()) currency = TakeCurrency(text, true);
  if (!currency.empty()) number.dropped = currency;
  const std::optional<std::string> digits = PlainDigits(text, notation);
  if (!digits) return std::nullopt;
  number.plain = std::string(sign) + *digits;
  return number;
}

Notation PointNotation(const std::optional<char>& delimiter) {
  if (delimiter == ',') return {'.', std::nullopt};
  return {'.', ','};
}
constexpr Notation kCommaNotation = {',', '.'};

// Calls visit(cell) for every value cell that is a string: the data rows'
// cells outside the label column.
template <class Visit>
void ForEachValueCell(RecordSet& records, size_t labelColumn, Visit&& visit) {
  for (size_t r = 1; r < records.size(); ++r) {
    for (size_t c = 0; c < records[r].size(); ++c) {
      RecordSet& cell = records[r][c];
      if (c != labelColumn && cell.is_string()) visit(r, c, cell);
    }
  }
}

// The first cell that reads only with decimal commas, when every value cell
// that is not blank reads with them.
std::optional<std::string> DecimalCommaExample(RecordSet& records,
                                               size_t labelColumn,
                                               const Notation& point) {
  bool all = true;
  std::optional<std::string> example;
  ForEachValueCell(records, labelColumn, [&](size_t, size_t, RecordSet& cell) {
    const std::string& text = cell.get_ref<const std::string&>();
    if (TrimSpaces(text).empty()) return;
    if (!ReadNumber(text, kCommaNotation)) {
      all = false;
    } else if (!example && !ReadNumber(text, point)) {
      example = text;
    }
  });
  return all ? example : std::nullopt;
}

std::string ColumnName(const RecordSet& records, size_t column) {
  std::string name = "column " + std::to_string(column + 1);
  const RecordSet& header = records[0];
  if (column < header.size() && header[column].is_string() &&
      !header[column].get<std::string>().empty())
    name += " (" + header[column].get<std::string>() + ")";
  return name;
}

// "'$' and '%'".
std::string SignList(const std::vector<std::string>& signs) {
  std::string list;
  for (size_t i = 0; i < signs.size(); ++i) {
    if (i) list += i + 1 == signs.size() ? " and " : ", ";
    list += Quote(signs[i]);
  }
  return list;
}

}  // namespace

NumberReading ReadSpreadsheetNumbers(RecordSet& records, size_t labelColumn,
                                     const NumberOptions& options) {
  NumberReading reading;
  if (records.empty()) return reading;
  const Notation point = PointNotation(options.delimiter);
  Notation notation =
      options.mark == DecimalMark::Comma ? kCommaNotation : point;
  if (options.mark == DecimalMark::Detect && options.delimiter == ';') {
    if (const std::optional<std::string> example =
            DecimalCommaExample(records, labelColumn, point)) {
      notation = kCommaNotation;
      reading.detected =
          "the numbers have decimal commas, as the cells of this "
          "';'-separated file write them: " +
          Quote(*example) + " reads as " +
          ReadNumber(*example, notation)->plain +
          " (--decimal-point reads them with points)";
    }
  }
  std::map<size_t, std::vector<std::string>> dropped;  // by column
  ForEachValueCell(
      records, labelColumn, [&](size_t r, size_t c, RecordSet& cell) {
        const std::string text = cell.get<std::string>();
        const std::optional<SpreadsheetNumber> number =
            ReadNumber(text, notation);
        if (!number) {
          reading.warnings.push_back(
              CellName(records, r, c) + ": " + Quote(text) +
              " is not a number; the chart reads its leading number (0 when "
              "there is none)");
          return;
        }
        if (number->plain != TrimSpaces(text)) cell = number->plain;
        std::vector<std::string>& signs = dropped[c];
        if (!number->dropped.empty() &&
            std::find(signs.begin(), signs.end(), number->dropped) ==
                signs.end())
          signs.push_back(number->dropped);
      });
  std::vector<std::string> columnWarnings;
  for (const auto& [column, signs] : dropped) {
    if (signs.empty()) continue;
    columnWarnings.push_back(ColumnName(records, column) + ": " +
                             SignList(signs) +
                             " left out of its numbers; the chart draws the "
                             "numbers alone");
  }
  reading.warnings.insert(reading.warnings.begin(), columnWarnings.begin(),
                          columnWarnings.end());
  return reading;
}

namespace {

// "a character id for its title line and one for each bar, ...".
std::string RowCost(const GraphParts& parts) {
  std::string cost = "a character id for its title line and one for each bar";
  if (parts.values) cost += " and each value";
  if (GraphSlideButtonIds(parts) != 0)
    cost += ", and " + std::to_string(GraphSlideButtonIds(parts)) +
            " for the buttons of its slide";
  return cost;
}

std::string FixedParts(const GraphParts& parts) {
  std::string list = "the font, axes and buttons";
  if (parts.legend) list += ", the legend";
  if (parts.axis) list += ", the axis";
  return list;
}

}  // namespace

std::optional<std::string> RowLimitProblem(const RecordSet& records,
                                           size_t labelColumn,
                                           const GraphParts& parts,
                                           int32_t slideSeconds) {
  const auto rows = static_cast<int64_t>(records.size()) - 1;
  const auto columns = static_cast<int64_t>(records[0].size()) - 1;
  const int64_t fixedIds = GraphFixedIds(parts, columns);
  int64_t ids = fixedIds, depths = GraphFixedDepths(parts, columns);
  int64_t most = 0;
  for (int64_t r = 1; r <= rows && r <= kMaxGraphDataRows; ++r) {
    const RecordSet& row = records[static_cast<size_t>(r)];
    const auto bars =
        static_cast<int64_t>(row.size()) - (labelColumn < row.size() ? 1 : 0);
    ids += GraphRowIds(parts, bars);
    depths += GraphRowObjects(parts, bars);
    if (ids > kMaxCharacterId || depths > kMaxDepth) break;
    most = r;
  }
  const int64_t frames = int64_t{slideSeconds} * kGraphFrameRate;
  const int64_t mostSlides = frames > 0 ? kMaxFrames / frames : kMaxFrames;
  const std::string given = std::to_string(rows);
  if (frames > 0 && rows > mostSlides && mostSlides <= most) {
    return given + " slides of " + std::to_string(slideSeconds) + " s are " +
           std::to_string(rows * frames) + " frames at " +
           std::to_string(kGraphFrameRate) + " a second, and a movie holds " +
           std::to_string(kMaxFrames) + ": at most " +
           std::to_string(mostSlides) + " slides of " +
           std::to_string(slideSeconds) + " s fit (--slide-seconds)";
  }
  if (most == rows) return std::nullopt;
  const std::string cost = RowCost(parts) + ", of the movie's " +
                           std::to_string(kMaxCharacterId) + " (16 bits), " +
                           std::to_string(fixedIds) + " of which go to " +
                           FixedParts(parts);
  if (most == 0)
    return "data row 1 alone does not fit in one chart movie: a row takes " +
           cost;
  return "the table has " + given + " data rows, and one chart movie holds " +
         "at most " + std::to_string(most) + " of them: each takes " + cost;
}

}  // namespace swfgen::cli
