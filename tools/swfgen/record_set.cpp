/*
 * Turns the bytes of a CSV or JSON file into rows of strings and numbers, checks that the rows can
 * make a chart, and words every refusal for the user. ReadRecordSet decodes the bytes, settles the
 * delimiter and picks a parser; the delimiter it leaves in the options is what ReadChartNumbers
 * later needs to detect decimal commas. CheckChartRecords finds the label column and should pass
 * before ReadChartNumbers, ModuleTable or ChartProblemSentence run, since parts of these index the
 * header without testing for it. Failures come back as an empty optional plus an error string, or
 * as text inside a result struct.
 */
#include "record_set.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "builders/leading_integer.h"
#include "input_file.h"
#include "swfgen-host/platform.h"
#include "text_input.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};

// An empty field is blank too. The carriage return counts as blank, but a tab does not.
bool IsBlank(std::string_view field) {
  return field.find_first_not_of(" \r") == std::string_view::npos;
}

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

// get_ref needs a value that really is a string, so numbers take the other branch and appear as
// their JSON text, without quotes.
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
  // The header's own cells get no name in parentheses, and neither do cells beyond the header's
  // width or under a header cell that is a number or empty.
  if (row != 0 && column < header.size() && header[column].is_string() &&
      !header[column].get<std::string>().empty())
    name += " (" + header[column].get<std::string>() + ")";
  return name;
}

// Indices here start at 0, unlike the rows and columns of CellName, because they are the numbers
// LabelIndex accepts for a label.
std::string ColumnList(const RecordSet& header) {
  std::string list;
  for (size_t i = 0; i < header.size(); ++i) {
    if (i) list += ", ";
    list += std::to_string(i) + " " + Quoted(header[i]);
  }
  return list;
}

}  // namespace

// Counts each candidate in the first line that has text. For the header "a;b;c,d" the counts are 1
// comma, 2 semicolons and 0 tabs, so ';' is chosen.
char DetectDelimiter(std::string_view text) {
  text = WithoutBom(text);
  std::array<size_t, kDelimiters.size()> counts{};
  bool quoted = false, lineHasText = false;
  for (char c : text) {
    // A doubled quote flips the state twice and so leaves it as it was. Delimiters and line breaks
    // inside quotes are passed over, so a quoted header cell may span lines.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') {
      if (lineHasText) break;  // the header is the first line with text
      continue;
    }
    // A delimiter counts as text, so a line of delimiters alone is taken for the header. Lines
    // skipped before it hold only spaces and carriage returns and add nothing to the counts.
    if (c != ' ' && c != '\r') lineHasText = true;
    for (size_t i = 0; i < kDelimiters.size(); ++i)
      if (c == kDelimiters[i]) ++counts[i];
  }
  // max_element returns the first of equal counts, so ties go by the order of kDelimiters: comma
  // before semicolon before tab.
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

  // Runs once per scanner: the position, line counters and records are members that are not reset,
  // and the records are moved out at the end. The two character handlers may step i_ past a second
  // character themselves, and the loop's own increment then goes on from there.
  std::optional<RecordSet> Scan(std::string& error) {
    for (i_ = 0; i_ < text_.size(); ++i_) {
      const char* problem = quoted_ ? QuotedCharacter() : UnquotedCharacter();
      if (problem) return Refuse(problem, error);
    }
    // Must come before the last EndRecord, which would otherwise accept the unfinished field as a
    // complete one.
    if (quoted_) return Refuse("unterminated quoted field", error);
    // A last line without its line break still counts.
    EndRecord();
    return std::move(records_);
  }

 private:
  // Takes the next character when it is c.
  bool Take(char c) {
    // The bound is tested first, so a quote or carriage return as the very last character is
    // handled without reading past the text.
    if (i_ + 1 >= text_.size() || text_[i_ + 1] != c) return false;
    ++i_;
    return true;
  }

  // Inside quotes everything is the field's, line breaks too, up to the
  // closing quote; a doubled quote stands for one.
  const char* QuotedCharacter() {
    const char c = text_[i_];
    if (c == '"') {
      // The text \"a\"\"b\" inside the file gives the field a\"b: the first quote of the pair
      // takes the second along, and one quote is stored. A quote with no second one after it
      // closes the field.
      if (Take('"')) {
        field_ += '"';
      } else {
        quoted_ = false;
      }
      return nullptr;
    }
    // Line breaks inside quotes advance line_ but not start_, so a later problem names the line it
    // is really on while the record keeps the line it began on.
    if (c == '\n') ++line_;
    field_ += c;
    return nullptr;
  }

  // Outside quotes: a quote opens a field, the delimiter and a line break
  // (LF, CR LF or CR) end one; the problem with the character, if any.
  const char* UnquotedCharacter() {
    const char c = text_[i_];
    if (c == '"') {
      // A quote may only open a field that has nothing in it yet. Even a space before it is
      // refused, and so is a second quoted part after the first has closed.
      if (!field_.empty() || wasQuoted_) return "quote inside a field";
      quoted_ = wasQuoted_ = true;
    } else if (c == delimiter_) {
      EndField();
    } else if (c == '\r' || c == '\n') {
      // CR LF is taken as one line break; otherwise the LF would count as a line of its own and
      // every later line number would be too high.
      if (c == '\r') Take('\n');
      EndRecord();
      start_ = ++line_;
    } else {
      // After the closing quote only a delimiter, a line break or the end of the text may follow;
      // a space there is refused too.
      if (wasQuoted_) return "text after a closing quote";
      field_ += c;
    }
    return nullptr;
  }

  void EndField() {
    // Each CSV value is stored as a string, even one that looks like a number; reading it as a
    // number is left to ReadChartNumbers.
    record_.push_back(field_);
    field_.clear();
    wasQuoted_ = false;
  }

  void EndRecord() {
    // A line with nothing on it (or only spaces) is no record.
    if (record_.empty() && !wasQuoted_ && IsBlank(field_)) {
      // The spaces of a blank line must go, or they would be put in front of the next record's
      // first field.
      field_.clear();
      return;
    }
    EndField();
    records_.push_back(std::move(record_));
    // The old value was moved from, so the next record starts from a fresh empty array.
    record_ = RecordSet::array();
    // Pushed only together with a record, so entry n of the list belongs to record n, blank lines
    // left out.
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
  // Borrowed from the caller and may be null; the vector has to outlive the scan.
  std::vector<int>* lines_;
};

}  // namespace

// The mark is removed before scanning, as it would otherwise become part of the first header cell
// and keep a label from matching that name.
std::optional<RecordSet> ParseCsv(std::string_view text, std::string& error,
                                  const CsvOptions& options) {
  return CsvScanner(WithoutBom(text), options).Scan(error);
}

std::optional<RecordSet> ParseJsonRecords(std::string_view text,
                                          std::string& error) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which has to
  // be tested before anything else is asked of it.
  RecordSet records = RecordSet::parse(text, nullptr, false);
  if (records.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!records.is_array()) {
    error = "expected an array of records";
    return std::nullopt;
  }
  // Records are numbered from 0 in these messages. Booleans, nulls and nested values are refused
  // here, so later code can take any cell that is not a string for a number. An empty array
  // passes, and ShapeProblem turns it down later.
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

// Letter case is ignored. An unknown name gives nothing and sets no message, so the caller has to
// report it.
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
  // Plain ASCII is valid UTF-8, so Detect takes it as UTF-8. Shift-JIS is tried only when the
  // bytes fail this test or the caller asks for it.
  const bool utf8 = IsUtf8(bytes);
  if (encoding == TextEncoding::Utf8 ||
      (encoding == TextEncoding::Detect && utf8)) {
    if (!utf8) {
      error = "not UTF-8 text (--encoding shift-jis reads Shift-JIS)";
      return std::nullopt;
    }
    // A leading byte-order mark stays in the text; the CSV functions drop it themselves.
    return std::string(bytes);
  }
  // Code page 932 has no U+FFFD: one in the result marks a byte that does
  // not decode.
  std::string text = host::Cp932ToUtf8(bytes);
  // One replacement character anywhere refuses the whole text, so no partly decoded record set
  // gets through.
  if (text.find(kReplacement) != std::string::npos) {
    error = encoding == TextEncoding::Detect
                ? "neither UTF-8 nor Shift-JIS text"
                : "not Shift-JIS text";
    return std::nullopt;
  }
  return text;
}

// options is both input and output: after a CSV it holds the delimiter used, even when the parse
// then failed, and after a JSON text it holds none.
std::optional<RecordSet> ReadRecordSet(const std::string& path,
                                       ReadOptions& options,
                                       std::string& error) {
  std::optional<std::string> bytes = ReadInput(path, kRecordInput, error);
  if (!bytes) return std::nullopt;
  // When decoding fails, both branches below are skipped, records stays empty and the error set
  // here gets its file name at the end.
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
  // Covers decoding and parsing problems alike. A failure of ReadInput has returned earlier with
  // its message as it was.
  if (!records) error = InputName(path) + ": " + error;
  return records;
}

// Names win over indices: with a header cell \"2\", the label 2 means that cell, wherever it
// stands. Otherwise, for three columns, 2 gives the last one and 3 is refused. Among equal names
// the first is taken.
std::optional<int> LabelIndex(const RecordSet& records,
                              const std::string& label, std::string& error) {
  // A const JSON array must not be indexed past its end, so an empty record set is given an empty
  // header here.
  const RecordSet header = records.empty() ? RecordSet::array() : records[0];
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i].is_string() && header[i].get<std::string>() == label)
      return static_cast<int>(i);
  // At most nine digits, so the value stays below 1000000000 and std::stoi can neither throw nor
  // overflow a 32-bit int. Longer digit strings are reported as unknown column names.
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
  // Has to be asked first, since the next lines read records[0].
  if (records.empty())
    return "no records: a chart needs a header row and data rows";
  const size_t columns = records[0].size();
  // A header of no columns can come from JSON such as [[]]; a CSV record has at least one cell. A
  // wrong delimiter typically leaves the whole header in one column, hence the hint.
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
  // A row may be shorter than the header as long as it reaches the label: with labels in column 2,
  // a row needs three cells.
  if (records[row].size() > labelColumn) return std::nullopt;
  return "row " + std::to_string(row + 1) +
         " has no cell in the label column " + std::to_string(labelColumn) +
         " (" + Quoted(records[0][labelColumn]) + ")";
}

// Every text in the code page; a label, drawn in a title line, on one line.
std::optional<std::string> TextProblem(const RecordSet& records, size_t row,
                                       size_t column, size_t labelColumn,
                                       int codePage) {
  // The cell must be a string, which CheckRow makes sure of before calling.
  const std::string& text = records[row][column].get_ref<const std::string&>();
  // Header cells and value cells only have to fit the code page; the stricter one-line test is for
  // the labels of data rows.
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
  // With a header of 3 cells, a row of 5 is warned about and a row of 2 is not.
  if (row == 0 || records[row].size() <= columns) return std::nullopt;
  return "row " + std::to_string(row + 1) + " has " +
         std::to_string(records[row].size()) + " cells, the header " +
         std::to_string(columns) +
         ": its extra bars stand beyond the end of the axis";
}

// A problem in the row ends the check; its warnings join those before.
void CheckRow(const RecordSet& records, size_t row, size_t labelColumn,
              int codePage, ChartCheck& check) {
  // The assignment is the test: check.error stays empty when there is no problem, and the loop in
  // CheckChartRecords stops on it.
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

// Goes from the shape to the label column to the single rows, as each step relies on the one
// before. Only the first error is reported; warnings from earlier rows stay in the result beside
// it.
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

// -- Numbers as people write them ---------------------------------------------

// A value cell's text as the script engine gives it to the module: a
// number's own text.
std::string CellText(const RecordSet& cell) {
  // A JSON number is printed from its parsed value, so 2.50 in the file comes out as 2.5.
  return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

std::optional<double> Written(const std::string& text,
                              NumberNotation notation) {
  return ReadWrittenNumber(text, notation, TextCodePage::Utf8);
}

// Calls visit(row, column, text) for every value cell: the data rows'
// cells outside the label column.
template <class Visit>
void ForEachValueCell(const RecordSet& records, size_t labelColumn,
                      Visit&& visit) {
  // Starts below the header and goes row by row, left to right, which gives the order of
  // notNumbers and decides which cell is the first example.
  for (size_t r = 1; r < records.size(); ++r)
    for (size_t c = 0; c < records[r].size(); ++c)
      if (c != labelColumn) visit(r, c, CellText(records[r][c]));
}

// The first cell that reads only with decimal commas, when every value cell
// that is not blank reads with them (or, unless lenient, every one that
// reads as a number at all).
std::optional<std::string> DecimalCommaExample(const RecordSet& records,
                                               size_t labelColumn,
                                               bool lenient) {
  bool all = true;
  std::optional<std::string> example;
  ForEachValueCell(
      records, labelColumn, [&](size_t, size_t, const std::string& text) {
        // Empty cells say nothing about the notation and must not rule out decimal commas.
        if (text.find_first_not_of(' ') == std::string::npos) return;
        const bool point = Written(text, NumberNotation::Point).has_value();
        if (!Written(text, NumberNotation::Comma)) {
          // A cell such as n/a that reads neither way rules out commas only when lenient;
          // otherwise it is passed over here and reported later. A cell that reads with a point
          // but not with a comma rules them out in both modes.
          if (lenient || point) all = false;
        } else if (!example && !point) {
          example = text;
        }
      });
  // Nothing also comes back when every cell reads both ways, as there is then no sign of decimal
  // commas and the point stays.
  return all ? example : std::nullopt;
}

}  // namespace

NumberReading ReadChartNumbers(const RecordSet& records, size_t labelColumn,
                               const NumberOptions& options) {
  NumberReading reading;
  if (records.empty()) return reading;
  if (options.mark == DecimalMark::Comma)
    reading.notation = NumberNotation::Comma;
  // Only the semicolon makes detection worthwhile to try: a comma-separated file uses the comma
  // for its columns, and JSON has no delimiter. An explicit mark skips this step.
  if (options.mark == DecimalMark::Detect && options.delimiter == ';') {
    if (const std::optional<std::string> example =
            DecimalCommaExample(records, labelColumn, options.lenient)) {
      reading.notation = NumberNotation::Comma;
      std::ostringstream value;
      // The optional is known to hold a value, because DecimalCommaExample returns only a text
      // that it has read with this same notation.
      value << *Written(*example, reading.notation);
      reading.detected =
          "the numbers have decimal commas, as the cells of this "
          "';'-separated file write them: " +
          Quote(*example) + " reads as " + value.str() +
          " (--decimal-point reads them with points)";
    }
  }
  // A second pass, since the notation must be settled from all cells before any one is judged.
  ForEachValueCell(
      records, labelColumn, [&](size_t r, size_t c, const std::string& text) {
        const std::optional<double> number = Written(text, reading.notation);
        if (number) {
          // One cell whose full reading differs from its leading number is enough to set the flag
          // for the whole table.
          if (*number != LeadingDecimal(text)) reading.asWritten = true;
          return;
        }
        const std::string cell = CellName(records, r, c) + ": ";
        const bool blank = text.find_first_not_of(' ') == std::string::npos;
        if (options.lenient) {
          reading.notNumbers.push_back(
              cell + Quote(text) +
              " is not a number; the chart reads its leading number (0 when "
              "there is none)");
        } else {
          reading.notNumbers.push_back(
              cell + (blank ? std::string("the cell is empty")
                            : Quote(text) + " is not a number"));
        }
      });
  return reading;
}

// All or nothing: one text that convert refuses, or one row without a label cell, discards the
// whole table.
std::optional<GraphTable> ModuleTable(
    const RecordSet& records, size_t labelColumn,
    const std::function<std::optional<std::string>(std::string_view)>&
        convert) {
  GraphTable table;
  table.reserve(records.size());
  for (const RecordSet& record : records) {
    GraphRow& row = table.emplace_back();
    row.reserve(record.size());
    const auto add = [&](const RecordSet& cell) {
      std::optional<std::string> text = convert(CellText(cell));
      if (text) row.push_back(std::move(*text));
      return text.has_value();
    };
    // The label goes in first and is skipped in the loop below. With labels in column 2 of four, a
    // row's cells come out in the order 2, 0, 1, 3; ModuleCellName undoes this order.
    if (labelColumn >= record.size() || !add(record[labelColumn]))
      return std::nullopt;
    for (size_t c = 0; c < record.size(); ++c)
      if (c != labelColumn && !add(record[c])) return std::nullopt;
  }
  return table;
}

namespace {

// -- Charts past what a movie holds -------------------------------------------

std::string N(int64_t value) { return std::to_string(value); }

// "a character id for its title line and one for each bar, ...".
std::string RowCost(const GraphParts& parts) {
  std::string cost = std::string("a character id for its ") +
                     (parts.grouped ? "label" : "title line") +
                     " and one for each bar";
  if (parts.values) cost += " and each value";
  if (GraphSlideButtonIds(parts) != 0)
    cost += ", and " + N(GraphSlideButtonIds(parts)) +
            " for the buttons of its slide";
  return cost;
}

std::string FixedParts(const GraphParts& parts) {
  std::string list =
      parts.grouped ? "the font, axes and title" : "the font, axes and buttons";
  if (parts.legend) list += ", the legend";
  if (parts.axis) list += ", the axis";
  return list;
}

std::string RowsSentence(const GraphProblem& p, const RecordSet& records,
                         const GraphParts& parts) {
  // Leaves out the label column, so this is the number of value columns; the header must therefore
  // exist.
  const int64_t columns = static_cast<int64_t>(records[0].size()) - 1;
  const std::string cost = RowCost(parts) + ", of the movie's " +
                           N(kMaxCharacterId) + " (16 bits), " +
                           N(GraphFixedIds(parts, columns)) +
                           " of which go to " + FixedParts(parts);
  // A bound of 0 means not even one row fits, and \"at most 0\" would explain nothing.
  if (p.bound == 0)
    return "data row 1 alone does not fit in one chart movie: a row takes " +
           cost;
  return "the table has " + N(p.given) +
         " data rows, and one chart movie holds at most " + N(p.bound) +
         " of them: each takes " + cost;
}

// "row 3, column 2 (summer)" of a problem's cell, whose column counts the
// module's (label first); the header's cell names its column alone.
std::string ModuleCellName(const RecordSet& records, size_t labelColumn,
                           const CellPosition& cell) {
  // With labels in column 2, module cells 0, 1, 2 and 3 are columns 2, 0, 1 and 3 of the file.
  // Cells up to labelColumn moved one place right to make room for the label; those after it kept
  // theirs.
  const size_t column = cell.cell == 0             ? labelColumn
                        : cell.cell <= labelColumn ? cell.cell - 1
                                                   : cell.cell;
  if (cell.row == 0)
    return "column " + N(static_cast<int64_t>(column) + 1) + " (" +
           Quoted(records[0][column]) + ")";
  return CellName(records, cell.row, column);
}

}  // namespace

// What p.given and p.bound measure depends on p.limit: rows, bars, columns, frames or pixels. Each
// case must pair them with the right unit, and only the cases that name a cell read p.cell.
std::string ChartProblemSentence(const GraphProblem& p,
                                 const RecordSet& records, size_t labelColumn,
                                 const swfgen::GraphOptions& options,
                                 int32_t width, int32_t height) {
  const GraphParts parts = options.Parts();
  const std::string margins =
      ", and the stage has " + N(p.bound) + " px between its margins";
  switch (p.limit) {
    case GraphLimit::CharacterIds:
    case GraphLimit::Depths:
      return RowsSentence(p, records, parts);
    // The units differ here: p.given counts frames while p.bound counts slides, so the number of
    // slides asked for is taken from the records, less the header.
    case GraphLimit::SlideFrames: {
      const std::string seconds = N(options.seconds);
      const int64_t rows = static_cast<int64_t>(records.size()) - 1;
      return N(rows) + " slides of " + seconds + " s are " + N(p.given) +
             " frames at " + N(kGraphFrameRate) + " a second, and a movie " +
             "holds " + N(kMaxFrames) + ": at most " + N(p.bound) +
             " slides of " + seconds + " s fit (--slide-seconds)";
    }
    case GraphLimit::RowBars:
      return "the widest row has " + N(p.given) + " bars, and at --width " +
             N(width) +
             " a row's bars stay within the shapes' coordinates up to " +
             N(p.bound);
    case GraphLimit::BarHeight:
      return "a bar " + N(p.given) + " px tall is longer than one shape " +
             "edge draws (" + N(p.bound) + " px): give a lower --height";
    case GraphLimit::LegendRoom:
      return "the legend of " + N(p.given) +
             " columns leaves no room for the plot at --height " + N(height) +
             ": at most " + N(p.bound) +
             " columns fit with --legend (a larger --height or --width holds "
             "more)";
    case GraphLimit::PlotWidth:
      return "--width " + N(width) + " leaves no room for the plot" +
             (parts.axis ? " beside the axis's numbers" : "") +
             ": it needs at least " + N(p.bound) + " px";
    case GraphLimit::PlotHeight:
      return "--height " + N(height) + " leaves no room for the plot" +
             (parts.legend ? " under the legend" : "") +
             ": it needs at least " + N(p.bound) + " px";
    case GraphLimit::LegendName:
      // The minimum text height is mentioned only with the fit option, where the width given is
      // that of the text at that height.
      return ModuleCellName(records, labelColumn, p.cell) +
             ": the legend name is " + N(p.given) + " px wide" +
             (options.fit ? " even at " + N(kMinGraphFitHeight) + " px" : "") +
             margins;
    case GraphLimit::ValueText:
      return ModuleCellName(records, labelColumn, p.cell) + ": the value is " +
             N(p.given) + " px wide" +
             (options.fit ? " even at " + N(kMinGraphFitHeight) + " px" : "") +
             margins;
    case GraphLimit::TitleLine:
      return ModuleCellName(records, labelColumn, p.cell) +
             ": its title line is more than one text's records hold";
    case GraphLimit::FontIds:
      return "the texts' " + N(p.given) +
             " distinct characters need more fonts than the movie's ids have "
             "left";
    case GraphLimit::GroupedBars: {
      // A group's places: the header's value columns, or the widest row's.
      size_t places = records[0].size() - 1;
      for (size_t r = 1; r < records.size(); ++r)
        places = std::max(places, records[r].size() - 1);
      return N(p.given) + " rows of " + N(static_cast<int64_t>(places)) +
             " bars, a bar's gap after each row, need " +
             N(kMinGroupedBarPitch) + " px a bar, and the plot at --width " +
             N(width) + " holds at most " + N(p.bound) +
             " rows: give fewer rows or a larger --width";
    }
    // These limits have no sentence of their own and share the general one after the switch.
    case GraphLimit::Texts:
    case GraphLimit::Table:
    case GraphLimit::StageWidth:
    case GraphLimit::StageHeight:
      break;
  }
  return "the table does not fit in one chart movie";
}

}  // namespace swfgen::cli
