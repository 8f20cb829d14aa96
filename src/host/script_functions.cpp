// SWFText, SWFMoving and SWFGraph: argument conversion through the host's
// slots, one message for the first failure, then the movie builder.
#include "host/script_functions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "builders/build_result.h"
#include "builders/graph_movie.h"
#include "builders/leading_integer.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "host/file_url.h"
#include "host/messages.h"
#include "host/module_state.h"

namespace swfgen {
namespace {

using LocalPath = char[kLocalPathSize];

// One script call. Every converter reports its own failure, so a function
// stops at the first one that returns nothing: at most one message a call.
// Each converter also notes the name of what it converts, the one an
// exception out of the call is reported for.
class ScriptCall {
 public:
  explicit ScriptCall(ScriptContext context)
      : context_(context), host_(Module().host) {}

  // Shows the message text + name (when the host has slot 15) and gives the
  // failure result. Takes no memory, so that it can report a lack of it.
  int Report(std::string_view text, std::string_view name = {}) const noexcept {
    if (auto raise = host_.Get<RaiseMessageFn>(raiseMessage)) {
      char message[256];
      const size_t textSize = std::min(text.size(), sizeof message - 1);
      const size_t nameSize =
          std::min(name.size(), sizeof message - 1 - textSize);
      text.copy(message, textSize);
      name.copy(message + textSize, nameSize);
      message[textSize + nameSize] = '\0';
      raise(context_, message, 0);
    }
    return 0;
  }
  int ConversionFailed(std::string_view name) const noexcept {
    return Report(messages::kConversionFailed, name);
  }
  int ValueRefused(std::string_view name) const {
    return Report(messages::kValueRefused, name);
  }
  // What is being converted, or "text" while a builder runs.
  std::string_view Processing() const noexcept { return processing_; }

  // A NUL-terminated text owned by the host for the call, or null.
  [[nodiscard]] const char* Text(ScriptValue value,
                                 std::string_view name) const {
    processing_ = name;
    auto convert = host_.Get<ToTextFn>(toText);
    int32_t length = 0;
    const char* text = convert ? convert(context_, value, &length) : nullptr;
    if (text == nullptr) ConversionFailed(name);
    return text;
  }

  [[nodiscard]] std::optional<int32_t> Int32(ScriptValue value,
                                             std::string_view name) const {
    return Scalar(host_.Get<ToInt32Fn>(toInt32), value, name);
  }

  // True exactly when the host's flag is 1.
  [[nodiscard]] std::optional<bool> Flag(ScriptValue value,
                                         std::string_view name) const {
    std::optional<int32_t> flag =
        Scalar(host_.Get<ToFlagFn>(toFlag), value, name);
    if (!flag) return std::nullopt;
    return *flag == 1;
  }

  [[nodiscard]] std::optional<ScriptObject> Object(
      ScriptValue value, std::string_view name) const {
    processing_ = name;
    auto convert = host_.Get<ToObjectRefFn>(toObjectRef);
    ScriptObject object = nullptr;
    if (convert == nullptr || convert(context_, value, &object) == 0) {
      ConversionFailed(name);
      return std::nullopt;
    }
    return object;
  }

  // Without readItem or arrayCount an element cannot be had: it counts as a
  // failed conversion of what was being read.
  [[nodiscard]] std::optional<ScriptValue> Item(ScriptObject object,
                                                uint32_t index,
                                                std::string_view name) const {
    processing_ = name;
    auto read = host_.Get<ReadItemFn>(readItem);
    if (read == nullptr) {
      ConversionFailed(name);
      return std::nullopt;
    }
    ScriptValue value = 0;
    read(context_, object, index, &value);
    return value;
  }
  // The host's element count, or assumed when it has no arrayCount.
  uint32_t CountOr(ScriptObject object, uint32_t assumed) const {
    auto count = host_.Get<ArrayCountFn>(arrayCount);
    return count != nullptr ? count(context_, object) : assumed;
  }
  [[nodiscard]] std::optional<uint32_t> Count(ScriptObject object,
                                              std::string_view name) const {
    processing_ = name;
    auto count = host_.Get<ArrayCountFn>(arrayCount);
    if (count == nullptr) {
      ConversionFailed(name);
      return std::nullopt;
    }
    return count(context_, object);
  }

  // The file URL as a local path in path.
  [[nodiscard]] bool LocalPathOf(ScriptValue value, LocalPath& path) const {
    const char* url = Text(value, "fileURL");
    if (url == nullptr) return false;
    if (FilePathToLocalURL(url, path, kLocalPathSize) == 0) {
      Report(messages::kPathFailed);
      return false;
    }
    return true;
  }

  // A colour text #RRGGBB; its first character is skipped unchecked.
  [[nodiscard]] std::optional<uint32_t> Colour(ScriptValue value,
                                               std::string_view name) const {
    const char* text = Text(value, name);
    if (text == nullptr) return std::nullopt;
    std::string_view digits(text);
    if (!digits.empty()) digits.remove_prefix(1);
    std::optional<uint32_t> colour = ParseHexColor(digits);
    if (!colour) ValueRefused(name);
    return colour;
  }

  // Runs the builder and gives its outcome as the function's result: 1 on
  // success, with [width, height] stored when storeSize is set.
  template <class Builder>
  int Finish(Builder build, ScriptValue* result, bool storeSize) const {
    processing_ = "text";
    const BuildResult built = build();
    switch (built.status) {
      case BuildStatus::ValueRefused:
        return ValueRefused(built.argument ? built.argument : "");
      case BuildStatus::WriteFailed:
        return Report(messages::kWriteFailed);
      case BuildStatus::Ok:
        break;
    }
    if (storeSize) StoreSize(built.width, built.height, result);
    return 1;
  }

 private:
  template <class Fn>
  std::optional<int32_t> Scalar(Fn convert, ScriptValue value,
                                std::string_view name) const {
    processing_ = name;
    int32_t out = 0;
    if (convert == nullptr || convert(context_, value, &out) == 0) {
      ConversionFailed(name);
      return std::nullopt;
    }
    return out;
  }

  // A two-element array of script integers; without makeArray the result is
  // null, without writeItem the elements stay unset.
  void StoreSize(int32_t width, int32_t height, ScriptValue* result) const {
    auto make = host_.Get<MakeArrayFn>(makeArray);
    ScriptObject array = make ? make(context_, 2, nullptr) : nullptr;
    auto write = host_.Get<WriteItemFn>(writeItem);
    if (array != nullptr && write != nullptr) {
      const ScriptValue items[2] = {ScriptInteger(width),
                                    ScriptInteger(height)};
      write(context_, array, 0, &items[0]);
      write(context_, array, 1, &items[1]);
    }
    if (result != nullptr) *result = reinterpret_cast<ScriptValue>(array);
  }

  ScriptContext context_;
  const HostEnvironment& host_;
  mutable std::string_view processing_;
};

// A script function's body under the module's lock, with no C++ exception
// crossing into the host: one that escapes (bad_alloc above all) ends the
// call with the memory message of what was being processed. No file is
// left, since a save writes a temporary that unwinding removes.
template <class Body>
int RunScriptCall(ScriptContext context, Body body) noexcept {
  try {
    const std::lock_guard lock(Module().lock);
    ScriptCall call(context);
    try {
      return body(call);
    } catch (...) {
      return call.ConversionFailed(call.Processing());
    }
  } catch (...) {
    return 0;  // the lock could not be taken
  }
}

// The elements of SWFMoving's option array, read in this order.
struct OptionElement {
  const char* name;
  double MovingTextOptions::*number;  // set for toInt32 elements
  bool MovingTextOptions::*flag;      // set for toFlag elements
};

constexpr OptionElement kOptionElements[] = {
    {"totalFrame", &MovingTextOptions::totalFrame, nullptr},
    {"textdelayFrame", &MovingTextOptions::textdelayFrame, nullptr},
    {"textScale", &MovingTextOptions::textScale, nullptr},
    {"textAlpha", &MovingTextOptions::textAlpha, nullptr},
    {"textRotate", &MovingTextOptions::textRotate, nullptr},
    {"dx", &MovingTextOptions::dx, nullptr},
    {"dy", &MovingTextOptions::dy, nullptr},
    {"ShowOrFalse", nullptr, &MovingTextOptions::showOrFalse},
    {"RightOrLeft", nullptr, &MovingTextOptions::rightOrLeft},
    // Read only when the array holds them.
    {"loop", nullptr, &MovingTextOptions::loop},
    {"frameRate", &MovingTextOptions::frameRate, nullptr},
};
// The first nine are always read, even from a shorter array.
constexpr uint32_t kRequiredOptions = 9;

[[nodiscard]] std::optional<MovingTextOptions> ReadOptions(
    const ScriptCall& call, ScriptObject option) {
  MovingTextOptions options;
  const uint32_t count = std::clamp<uint32_t>(
      call.CountOr(option, kRequiredOptions), kRequiredOptions,
      static_cast<uint32_t>(std::size(kOptionElements)));
  for (uint32_t index = 0; index < count; ++index) {
    const OptionElement& element = kOptionElements[index];
    std::optional<ScriptValue> value = call.Item(option, index, element.name);
    if (!value) return std::nullopt;
    if (element.number != nullptr) {
      std::optional<int32_t> number = call.Int32(*value, element.name);
      if (!number) return std::nullopt;
      options.*element.number = *number;
    } else {
      std::optional<bool> flag = call.Flag(*value, element.name);
      if (!flag) return std::nullopt;
      options.*element.flag = *flag;
    }
  }
  return options;
}

// What the record set read so far holds, against the bounds of a graph.
struct TableBudget {
  int64_t objects = 0;  // title lines and bars of the data rows
  int64_t bytes = 0;    // cells: their strings and texts

  [[nodiscard]] bool Take(int64_t moreObjects, int64_t moreBytes) {
    objects += moreObjects;
    bytes += moreBytes;
    return objects <= kMaxGraphObjects && bytes <= kMaxGraphTableBytes;
  }
};

// Appends the text of value as the row's next cell, within the budget.
[[nodiscard]] bool ReadCell(const ScriptCall& call, ScriptObject record,
                            uint32_t index, TableBudget& budget,
                            GraphRow& row) {
  std::optional<ScriptValue> element = call.Item(record, index, "tmp");
  const char* text = element ? call.Text(*element, "tmp") : nullptr;
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  if (!budget.Take(0, static_cast<int64_t>(sizeof(std::string) + length))) {
    call.ValueRefused("jsRecordSet");
    return false;
  }
  row.emplace_back(text, length);
  return true;
}

// One row of the graph table: the element at sub first, then the others in
// index order. Indices are unsigned, so a negative sub skips no element.
// A data row's title line and bars are counted before its cells are read.
[[nodiscard]] std::optional<GraphRow> ReadRecord(const ScriptCall& call,
                                                 ScriptObject record,
                                                 uint32_t sub, bool dataRow,
                                                 TableBudget& budget) {
  GraphRow row;
  if (!ReadCell(call, record, sub, budget, row)) return std::nullopt;
  std::optional<uint32_t> count = call.Count(record, "jsRecord");
  if (!count) return std::nullopt;
  const int64_t bars = int64_t{*count} - (sub < *count ? 1 : 0);
  if (!budget.Take(dataRow ? 1 + bars : 0, 0)) {
    call.ValueRefused("jsRecordSet");
    return std::nullopt;
  }
  row.reserve(std::max<uint32_t>(*count, 1));
  for (uint32_t j = 0; j < *count; ++j) {
    if (j == sub) continue;
    if (!ReadCell(call, record, j, budget, row)) return std::nullopt;
  }
  return row;
}

[[nodiscard]] std::optional<GraphTable> ReadRecordSet(const ScriptCall& call,
                                                      ScriptObject recordSet,
                                                      int32_t sub) {
  std::optional<uint32_t> count = call.Count(recordSet, "jsRecordSet");
  if (!count) return std::nullopt;
  // One frame per data row: more than a movie counts is refused unread.
  if (int64_t{*count} - 1 > kMaxGraphDataRows) {
    call.ValueRefused("jsRecordSet");
    return std::nullopt;
  }
  GraphTable table;
  TableBudget budget;
  table.reserve(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    std::optional<ScriptValue> item = call.Item(recordSet, i, "jsRecord");
    if (!item) return std::nullopt;
    std::optional<ScriptObject> record = call.Object(*item, "jsRecord");
    if (!record) return std::nullopt;
    std::optional<GraphRow> row =
        ReadRecord(call, *record, static_cast<uint32_t>(sub), i > 0, budget);
    if (!row) return std::nullopt;
    table.push_back(std::move(*row));
  }
  return table;
}

}  // namespace

std::optional<uint32_t> ParseHexColor(std::string_view digits) {
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  constexpr std::string_view kLower = "0123456789abcdef";
  if (digits.size() > 6) return std::nullopt;
  uint32_t result = 0;
  for (char c : digits) {
    size_t digit = kUpper.find(c);
    if (digit == std::string_view::npos) digit = kLower.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    result = (result << 4) | static_cast<uint32_t>(digit);
  }
  return result;
}

namespace {

int TextCall(const ScriptCall& call, int argumentCount, ScriptValue* arguments,
             ScriptValue* result) {
  if (argumentCount != 6 || arguments == nullptr)
    return call.Report(messages::kTextUsage);
  LocalPath path;
  if (!call.LocalPathOf(arguments[0], path)) return 0;
  const char* text = call.Text(arguments[1], "text");
  if (text == nullptr) return 0;
  const char* fontName = call.Text(arguments[2], "fontName");
  if (fontName == nullptr) return 0;
  const char* height = call.Text(arguments[3], "szHeight");
  if (height == nullptr) return 0;
  std::optional<uint32_t> color = call.Colour(arguments[4], "szColor");
  if (!color) return 0;
  std::optional<uint32_t> bgcolor = call.Colour(arguments[5], "szBGColor");
  if (!bgcolor) return 0;
  return call.Finish(
      [&] {
        return BuildTextMovie(path, text, fontName, LeadingInteger(height),
                              *color, *bgcolor);
      },
      result, true);
}

int MovingCall(const ScriptCall& call, int argumentCount,
               ScriptValue* arguments, ScriptValue* result) {
  if (argumentCount != 7 || arguments == nullptr)
    return call.Report(messages::kMovingUsage);
  LocalPath path;
  if (!call.LocalPathOf(arguments[0], path)) return 0;
  const char* text = call.Text(arguments[1], "text");
  if (text == nullptr) return 0;
  const char* fontName = call.Text(arguments[2], "fontName");
  if (fontName == nullptr) return 0;
  std::optional<int32_t> size = call.Int32(arguments[3], "szHeight");
  if (!size) return 0;
  std::optional<uint32_t> color = call.Colour(arguments[4], "szColor");
  if (!color) return 0;
  std::optional<uint32_t> bgcolor = call.Colour(arguments[5], "szBGColor");
  if (!bgcolor) return 0;
  std::optional<ScriptObject> option = call.Object(arguments[6], "jsOption");
  if (!option) return 0;
  std::optional<MovingTextOptions> options = ReadOptions(call, *option);
  if (!options) return 0;
  return call.Finish(
      [&] {
        return BuildMovingTextMovie(path, text, fontName, *size, *color,
                                    *bgcolor, *options);
      },
      result, true);
}

int GraphCall(const ScriptCall& call, int argumentCount, ScriptValue* arguments,
              ScriptValue* result) {
  if (argumentCount != 6 || arguments == nullptr)
    return call.Report(messages::kGraphUsage);
  std::optional<int32_t> width = call.Int32(arguments[1], "szWidth");
  if (!width) return 0;
  std::optional<int32_t> height = call.Int32(arguments[2], "szHeight");
  if (!height) return 0;
  LocalPath path;
  if (!call.LocalPathOf(arguments[3], path)) return 0;
  const char* title = call.Text(arguments[4], "title");
  if (title == nullptr) return 0;
  std::optional<int32_t> sub = call.Int32(arguments[5], "szSub");
  if (!sub) return 0;
  std::optional<ScriptObject> recordSet =
      call.Object(arguments[0], "jsRecordSet");
  if (!recordSet) return 0;
  std::optional<GraphTable> table = ReadRecordSet(call, *recordSet, *sub);
  if (!table) return 0;
  // The result value stays as the host set it.
  return call.Finish(
      [&] { return BuildGraphMovie(*table, *width, *height, path, title); },
      result, false);
}

}  // namespace

int SWFText(ScriptContext context, ScriptValue, int argumentCount,
            ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, [&](const ScriptCall& call) {
    return TextCall(call, argumentCount, arguments, result);
  });
}

int SWFMoving(ScriptContext context, ScriptValue, int argumentCount,
              ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, [&](const ScriptCall& call) {
    return MovingCall(call, argumentCount, arguments, result);
  });
}

int SWFGraph(ScriptContext context, ScriptValue, int argumentCount,
             ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, [&](const ScriptCall& call) {
    return GraphCall(call, argumentCount, arguments, result);
  });
}

}  // namespace swfgen
