// The record set of `swfgen graph`: rows of values read from a CSV file
// (UTF-8 or Shift-JIS, comma, semicolon or tab separated, first row the
// header) or a JSON array of arrays, and the checks a chart's rows must pass.
#pragma once

#include <nlohmann/json.hpp>

#include "builders/graph_movie.h"
#include "swfgen/limits.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swfgen::cli {

// An array of arrays of strings and numbers, ready to be handed to a script.
using RecordSet = nlohmann::json;

struct CsvOptions {
  char delimiter = ',';
  // When set, gets the line each record starts on (1 for the first).
  std::vector<int>* recordLines = nullptr;
};

// The delimiter that the first line of CSV text (outside quotes) holds most
// often of ',', ';' and tab; ',' when it holds none of them.
char DetectDelimiter(std::string_view text);

// Parses CSV text (RFC 4180 with the given delimiter; a leading byte-order
// mark and blank lines are skipped); nothing with error set ("line 3: ...")
// when malformed.
std::optional<RecordSet> ParseCsv(std::string_view text, std::string& error,
                                  const CsvOptions& options = {});
// Parses JSON text that must be an array of arrays of strings and numbers.
std::optional<RecordSet> ParseJsonRecords(std::string_view text,
                                          std::string& error);

enum class TextEncoding { Detect, Utf8, ShiftJis };

// The encoding named by --encoding (utf-8, shift-jis, sjis, cp932, auto).
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The UTF-8 text of a file's bytes in the given encoding; Detect takes
// valid UTF-8 as UTF-8 and anything else as Shift-JIS (code page 932).
std::optional<std::string> DecodeText(std::string_view bytes,
                                      TextEncoding encoding,
                                      std::string& error);

struct ReadOptions {
  TextEncoding encoding = TextEncoding::Detect;
  std::optional<char> delimiter;  // detected from the header when unset
};

// Reads path as JSON when it ends in .json (in any case), else as CSV; the
// delimiter of a CSV, when it was detected, is set in options, and that of
// a JSON text unset.
std::optional<RecordSet> ReadRecordSet(const std::string& path,
                                       ReadOptions& options,
                                       std::string& error);

// How the value cells write a number's fraction.
enum class DecimalMark { Detect, Point, Comma };

struct NumberOptions {
  DecimalMark mark = DecimalMark::Detect;
  std::optional<char> delimiter;  // the CSV's; none for JSON
  // Cells that are no number are warned about and read as their leading
  // number, as charts always read them; else each is a problem.
  bool lenient = false;
};

struct NumberReading {
  // How the module reads the cells as written.
  NumberNotation notation = NumberNotation::Point;
  // Some cell reads otherwise as written than as its leading number: the
  // call names the notation.
  bool asWritten = false;
  // The cells were read with decimal commas, as the file's look chose by
  // itself: the line that says so.
  std::optional<std::string> detected;
  // Each cell that is no number ("row 3, column 2 (summer): 'n/a' is not a
  // number ..."), in order.
  std::vector<std::string> notNumbers;
};

// How the value cells of records (not the header's, not the label
// column's) write their numbers, as the module reads them: with a decimal
// point or comma, thousands apart by a comma, point, space or no-break
// space, a currency sign or code before or after, "%", a minus sign of
// either kind or accounting parentheses. Decimal commas are detected in a
// ';'-separated file whose value cells read with them, one at least only
// with them (leniently, every cell; else those that read as a number at
// all).
NumberReading ReadChartNumbers(const RecordSet& records, size_t labelColumn,
                               const NumberOptions& options);

// The index of the label column: a header cell equal to label, else label
// as a decimal index within the header; the error lists the columns.
std::optional<int> LabelIndex(const RecordSet& records,
                              const std::string& label, std::string& error);

struct ChartCheck {
  int label = 0;                      // the label column
  std::optional<std::string> error;   // the rows cannot make a chart
  std::vector<std::string> warnings;  // they can, but not as they look
};

// What the rows of a chart come to, with its labels in the column that
// label names (LabelIndex): a header with a label and at least one value
// column, data rows below it, every text in the code page (Shift-JIS
// unless said), labels on one line; rows wider than the header are warned
// about (values that are not numbers by ReadSpreadsheetNumbers).
ChartCheck CheckChartRecords(const RecordSet& records, const std::string& label,
                             int codePage = 932);

// The module's table of records as SWFGraph reads them, each text
// converted by convert (nothing when one does not): cell 0 of a row the
// label column's, the others in order; numbers as a script writes them.
std::optional<GraphTable> ModuleTable(
    const RecordSet& records, size_t labelColumn,
    const std::function<std::optional<std::string>(std::string_view)>& convert);

// A chart's problem in the user's words, for records whose labels are in
// labelColumn, made with options at --slide-seconds slideSeconds on a stage
// of width x height: the condition that fails, with what passes.
std::string ChartProblemSentence(const GraphProblem& problem,
                                 const RecordSet& records, size_t labelColumn,
                                 const swfgen::GraphOptions& options,
                                 int32_t width, int32_t height);

}  // namespace swfgen::cli
