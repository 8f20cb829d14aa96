// SWFText, SWFMoving and SWFGraph: argument conversion through the host's
// slots, then the movie builder; the first refusal becomes the call's one
// message.
#include "host/script_functions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "builders/build_result.h"
#include "builders/graph_movie.h"
#include "builders/leading_integer.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "host/file_url.h"
#include "host/module_state.h"

namespace swfgen {
namespace {

struct LocalPath {
  char bytes[kLocalPathSize];
};

// One script call. Every converter gives its value or the refusal of what it
// converts, and the call stops at the first refusal: at most one message a
// call. Each converter also notes what it converts, the argument an
// exception out of the call is reported for.
class ScriptCall {
 public:
  ScriptCall(ScriptContext context, ScriptFunction function)
      : context_(context), host_(Module().host), function_(function) {}

  // Shows the message of refusal through slot 15, when the host has it,
  // and gives the failure result. Takes no memory, so that it can report a
  // lack of it.
  int Report(const Refusal& refusal) const noexcept {
    if (auto raise = host_.Get<RaiseMessageFn>(host_slot::kRaiseMessage))
      raise(context_, RefusalMessage(function_, refusal).CString(), 0);
    return 0;
  }
  // What is being converted, or the text while a builder runs.
  Argument Processing() const noexcept { return processing_; }

  // A NUL-terminated text owned by the host for the call.
  Result<const char*> Text(ScriptValue value, Argument argument) const {
    processing_ = argument;
    auto convert = host_.Get<ToTextFn>(host_slot::kToText);
    int32_t length = 0;
    const char* text = convert ? convert(context_, value, &length) : nullptr;
    if (text == nullptr) return Failed(argument);
    return text;
  }

  Result<int32_t> Int32(ScriptValue value, Argument argument) const {
    return Scalar(host_.Get<ToInt32Fn>(host_slot::kToInt32), value, argument);
  }

  // True exactly when the host's flag is 1.
  Result<bool> Flag(ScriptValue value, Argument argument) const {
    const Result<int32_t> flag =
        Scalar(host_.Get<ToFlagFn>(host_slot::kToFlag), value, argument);
    if (!flag) return flag.refusal();
    return *flag == 1;
  }

  Result<ScriptObject> Object(ScriptValue value, Argument argument) const {
    processing_ = argument;
    auto convert = host_.Get<ToObjectRefFn>(host_slot::kToObjectRef);
    ScriptObject object = nullptr;
    if (convert == nullptr || convert(context_, value, &object) == 0)
      return Failed(argument);
    return object;
  }

  // Without readItem or arrayCount an element cannot be had: it counts as a
  // failed conversion of what was being read.
  Result<ScriptValue> Item(ScriptObject object, uint32_t index,
                           Argument argument) const {
    processing_ = argument;
    auto read = host_.Get<ReadItemFn>(host_slot::kReadItem);
    if (read == nullptr) return Failed(argument);
    ScriptValue value = 0;
    read(context_, object, index, &value);
    return value;
  }
  // The host's element count, or assumed when it has no arrayCount.
  uint32_t CountOr(ScriptObject object, uint32_t assumed) const {
    auto count = host_.Get<ArrayCountFn>(host_slot::kArrayCount);
    return count != nullptr ? count(context_, object) : assumed;
  }
  Result<uint32_t> Count(ScriptObject object, Argument argument) const {
    processing_ = argument;
    auto count = host_.Get<ArrayCountFn>(host_slot::kArrayCount);
    if (count == nullptr) return Failed(argument);
    return count(context_, object);
  }

  // The file URL as a local path.
  Result<LocalPath> LocalPathOf(ScriptValue value) const {
    const Result<const char*> url = Text(value, Argument::FileUrl);
    if (!url) return url.refusal();
    LocalPath path;
    if (FilePathToLocalURL(*url, path.bytes, kLocalPathSize) == 0)
      return Refusal{RefusalKind::Path, Argument::FileUrl};
    return path;
  }

  // A switch: 0 or 1 (false or true); any other value is refused.
  Result<bool> Switch(ScriptValue value, Argument argument) const {
    const Result<int32_t> flag =
        Scalar(host_.Get<ToFlagFn>(host_slot::kToFlag), value, argument);
    if (!flag) return flag.refusal();
    if (*flag != 0 && *flag != 1) return ValueRefused(argument);
    return *flag == 1;
  }

  // A code page by its number: 932, 1252 or 65001.
  Result<TextCodePage> CodePage(ScriptValue value, Argument argument) const {
    const Result<int32_t> number = Int32(value, argument);
    if (!number) return number.refusal();
    const std::optional<TextCodePage> page = TextCodePageOf(*number);
    if (!page) return ValueRefused(argument);
    return *page;
  }

  // A colour text #RRGGBB; its first character is skipped unchecked.
  Result<uint32_t> Color(ScriptValue value, Argument argument) const {
    const Result<const char*> text = Text(value, argument);
    if (!text) return text.refusal();
    std::string_view digits(*text);
    if (!digits.empty()) digits.remove_prefix(1);
    const std::optional<uint32_t> color = ParseHexColor(digits);
    if (!color) return ValueRefused(argument);
    return *color;
  }

  // What a builder reports: blamed on the text, should it throw.
  template <class Builder>
  BuildResult Build(Builder build) const {
    processing_ = Argument::Text;
    return build();
  }

  // A two-element array of script integers; without makeArray the result is
  // null, without writeItem the elements stay unset.
  void StoreSize(const MovieSize& size, ScriptValue* result) const {
    auto make = host_.Get<MakeArrayFn>(host_slot::kMakeArray);
    ScriptObject array = make ? make(context_, 2, nullptr) : nullptr;
    auto write = host_.Get<WriteItemFn>(host_slot::kWriteItem);
    if (array != nullptr && write != nullptr) {
      const ScriptValue items[2] = {ScriptInteger(size.width),
                                    ScriptInteger(size.height)};
      write(context_, array, 0, &items[0]);
      write(context_, array, 1, &items[1]);
    }
    if (result != nullptr) *result = reinterpret_cast<ScriptValue>(array);
  }

 private:
  static Refusal Failed(Argument argument) {
    return {RefusalKind::Conversion, argument};
  }

  template <class Fn>
  Result<int32_t> Scalar(Fn convert, ScriptValue value,
                         Argument argument) const {
    processing_ = argument;
    int32_t out = 0;
    if (convert == nullptr || convert(context_, value, &out) == 0)
      return Failed(argument);
    return out;
  }

  ScriptContext context_;
  const HostEnvironment& host_;
  ScriptFunction function_;
  mutable Argument processing_ = Argument::FileUrl;
};

// What a script function gives the host: the movie's size stored as the
// result when storeSize is set, 1; or the one message of its refusal, 0.
// Runs under the module's lock, with no C++ exception crossing into the
// host: one that escapes (bad_alloc above all) ends the call with the
// memory message of what was being processed. No file is left, since a
// save writes a temporary that unwinding removes.
template <class Body>
int RunScriptCall(ScriptContext context, ScriptFunction function,
                  ScriptValue* result, bool storeSize, Body body) noexcept {
  try {
    const std::lock_guard lock(Module().lock);
    const ScriptCall call(context, function);
    try {
      const BuildResult built = body(call);
      if (!built) return call.Report(built.refusal());
      if (storeSize) call.StoreSize(*built, result);
      return 1;
    } catch (...) {
      return call.Report({RefusalKind::Conversion, call.Processing()});
    }
  } catch (...) {
    return 0;  // the lock could not be taken
  }
}

// The elements of SWFMoving's option array, read in this order, and how
// each converts.
struct OptionElement {
  enum Kind : uint8_t { Number, Flag, CodePage, Switch };
  Argument argument;
  Kind kind;
  double MovingTextOptions::*number = nullptr;  // Number
  bool MovingTextOptions::*flag = nullptr;      // Flag and Switch
};

constexpr OptionElement kOptionElements[] = {
    {Argument::TotalFrame, OptionElement::Number,
     &MovingTextOptions::totalFrame},
    {Argument::TextDelayFrame, OptionElement::Number,
     &MovingTextOptions::textdelayFrame},
    {Argument::TextScale, OptionElement::Number, &MovingTextOptions::textScale},
    {Argument::TextAlpha, OptionElement::Number, &MovingTextOptions::textAlpha},
    {Argument::TextRotate, OptionElement::Number,
     &MovingTextOptions::textRotate},
    {Argument::Dx, OptionElement::Number, &MovingTextOptions::dx},
    {Argument::Dy, OptionElement::Number, &MovingTextOptions::dy},
    {Argument::ShowOrFalse, OptionElement::Flag, nullptr,
     &MovingTextOptions::showOrFalse},
    {Argument::RightOrLeft, OptionElement::Flag, nullptr,
     &MovingTextOptions::rightOrLeft},
    // Read only when the array holds them.
    {Argument::Loop, OptionElement::Flag, nullptr, &MovingTextOptions::loop},
    {Argument::FrameRate, OptionElement::Number, &MovingTextOptions::frameRate},
    {Argument::CodePage, OptionElement::CodePage},
    {Argument::Fit, OptionElement::Switch, nullptr, &MovingTextOptions::fit},
};
// The first nine are always read, even from a shorter array.
constexpr uint32_t kRequiredOptions = 9;

Result<MovingTextOptions> ReadOptions(const ScriptCall& call,
                                      ScriptObject option) {
  MovingTextOptions options;
  const uint32_t count = std::clamp<uint32_t>(
      call.CountOr(option, kRequiredOptions), kRequiredOptions,
      static_cast<uint32_t>(std::size(kOptionElements)));
  for (uint32_t index = 0; index < count; ++index) {
    const OptionElement& element = kOptionElements[index];
    const Result<ScriptValue> value =
        call.Item(option, index, element.argument);
    if (!value) return value.refusal();
    switch (element.kind) {
      case OptionElement::Number: {
        const Result<int32_t> number = call.Int32(*value, element.argument);
        if (!number) return number.refusal();
        options.*element.number = *number;
        break;
      }
      case OptionElement::CodePage: {
        const Result<TextCodePage> page =
            call.CodePage(*value, element.argument);
        if (!page) return page.refusal();
        options.codePage = *page;
        break;
      }
      case OptionElement::Flag:
      case OptionElement::Switch: {
        const Result<bool> flag = element.kind == OptionElement::Flag
                                      ? call.Flag(*value, element.argument)
                                      : call.Switch(*value, element.argument);
        if (!flag) return flag.refusal();
        options.*element.flag = *flag;
        break;
      }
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

// The text of the element at index, as the row's next cell, within the
// budget.
Result<std::string> ReadCell(const ScriptCall& call, ScriptObject record,
                             uint32_t index, TableBudget& budget) {
  const Result<ScriptValue> element = call.Item(record, index, Argument::Cell);
  if (!element) return element.refusal();
  const Result<const char*> text = call.Text(*element, Argument::Cell);
  if (!text) return text.refusal();
  const size_t length = std::strlen(*text);
  if (!budget.Take(0, static_cast<int64_t>(sizeof(std::string) + length)))
    return ValueRefused(Argument::RecordSet);
  return std::string(*text, length);
}

// One row of the graph table: the element at sub first, then the others in
// index order. Indices are unsigned, so a negative sub skips no element.
// A data row's title line and bars are counted before its cells are read.
Result<GraphRow> ReadRecord(const ScriptCall& call, ScriptObject record,
                            uint32_t sub, bool dataRow, TableBudget& budget) {
  GraphRow row;
  Result<std::string> label = ReadCell(call, record, sub, budget);
  if (!label) return label.refusal();
  row.push_back(std::move(*label));
  const Result<uint32_t> count = call.Count(record, Argument::Record);
  if (!count) return count.refusal();
  const int64_t bars = int64_t{*count} - (sub < *count ? 1 : 0);
  if (!budget.Take(dataRow ? 1 + bars : 0, 0))
    return ValueRefused(Argument::RecordSet);
  row.reserve(std::max<uint32_t>(*count, 1));
  for (uint32_t j = 0; j < *count; ++j) {
    if (j == sub) continue;
    Result<std::string> cell = ReadCell(call, record, j, budget);
    if (!cell) return cell.refusal();
    row.push_back(std::move(*cell));
  }
  return row;
}

Result<GraphTable> ReadRecordSet(const ScriptCall& call, ScriptObject recordSet,
                                 int32_t sub) {
  const Result<uint32_t> count = call.Count(recordSet, Argument::RecordSet);
  if (!count) return count.refusal();
  // One frame per data row: more than a movie counts is refused unread.
  if (int64_t{*count} - 1 > kMaxGraphDataRows)
    return ValueRefused(Argument::RecordSet);
  GraphTable table;
  TableBudget budget;
  table.reserve(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    const Result<ScriptValue> item = call.Item(recordSet, i, Argument::Record);
    if (!item) return item.refusal();
    const Result<ScriptObject> record = call.Object(*item, Argument::Record);
    if (!record) return record.refusal();
    Result<GraphRow> row =
        ReadRecord(call, *record, static_cast<uint32_t>(sub), i > 0, budget);
    if (!row) return row.refusal();
    table.push_back(std::move(*row));
  }
  return table;
}

constexpr Refusal kUsage = {RefusalKind::Usage, Argument::FileUrl};

// The arguments SWFText and SWFMoving share, in the order they are read:
// fileURL, text and fontName; then, after the height, color and bgcolor.
struct TextArguments {
  LocalPath path;
  const char* text;
  const char* fontName;
};

struct Colors {
  uint32_t color;
  uint32_t bgcolor;
};

Result<TextArguments> ReadTextArguments(const ScriptCall& call,
                                        const ScriptValue* arguments) {
  const Result<LocalPath> path = call.LocalPathOf(arguments[0]);
  if (!path) return path.refusal();
  const Result<const char*> text = call.Text(arguments[1], Argument::Text);
  if (!text) return text.refusal();
  const Result<const char*> fontName =
      call.Text(arguments[2], Argument::FontName);
  if (!fontName) return fontName.refusal();
  return TextArguments{*path, *text, *fontName};
}

Result<Colors> ReadColors(const ScriptCall& call,
                          const ScriptValue* arguments) {
  const Result<uint32_t> color = call.Color(arguments[4], Argument::Color);
  if (!color) return color.refusal();
  const Result<uint32_t> bgcolor = call.Color(arguments[5], Argument::BgColor);
  if (!bgcolor) return bgcolor.refusal();
  return Colors{*color, *bgcolor};
}

BuildResult TextCall(const ScriptCall& call, int argumentCount,
                     ScriptValue* arguments) {
  if (argumentCount < 6 || argumentCount > 8 || arguments == nullptr)
    return kUsage;
  const Result<TextArguments> text = ReadTextArguments(call, arguments);
  if (!text) return text.refusal();
  const Result<const char*> height = call.Text(arguments[3], Argument::Height);
  if (!height) return height.refusal();
  const Result<Colors> colors = ReadColors(call, arguments);
  if (!colors) return colors.refusal();
  const Result<TextCodePage> page =
      argumentCount >= 7 ? call.CodePage(arguments[6], Argument::CodePage)
                         : Result<TextCodePage>(TextCodePage::ShiftJis);
  if (!page) return page.refusal();
  const Result<bool> fit = argumentCount == 8
                               ? call.Switch(arguments[7], Argument::Fit)
                               : Result<bool>(false);
  if (!fit) return fit.refusal();
  return call.Build([&] {
    return BuildTextMovie({text->path.bytes, Module().carriedIds}, text->text,
                          text->fontName, LeadingInteger(*height),
                          colors->color, colors->bgcolor, *page, *fit);
  });
}

BuildResult MovingCall(const ScriptCall& call, int argumentCount,
                       ScriptValue* arguments) {
  if (argumentCount != 7 || arguments == nullptr) return kUsage;
  const Result<TextArguments> text = ReadTextArguments(call, arguments);
  if (!text) return text.refusal();
  const Result<int32_t> size = call.Int32(arguments[3], Argument::Height);
  if (!size) return size.refusal();
  const Result<Colors> colors = ReadColors(call, arguments);
  if (!colors) return colors.refusal();
  const Result<ScriptObject> option =
      call.Object(arguments[6], Argument::Option);
  if (!option) return option.refusal();
  const Result<MovingTextOptions> options = ReadOptions(call, *option);
  if (!options) return options.refusal();
  return call.Build([&] {
    return BuildMovingTextMovie({text->path.bytes, Module().carriedIds},
                                text->text, text->fontName, *size,
                                colors->color, colors->bgcolor, *options);
  });
}

// The elements of SWFGraph's jsOption, read in this order, each into its
// field of the options; elements past the last are not read.
using GraphOptionReader = std::optional<Refusal> (*)(const ScriptCall&,
                                                     ScriptValue,
                                                     GraphOptions&);

template <bool GraphOptions::*flag>
std::optional<Refusal> ReadGraphFlag(const ScriptCall& call, ScriptValue value,
                                     GraphOptions& options) {
  const Result<bool> read = call.Flag(value, Argument::Option);
  if (!read) return read.refusal();
  options.*flag = *read;
  return std::nullopt;
}

// A number from 0 to most, read with toInt32: a count, or the value of an
// enum.
template <auto field, int32_t most>
std::optional<Refusal> ReadGraphNumber(const ScriptCall& call,
                                       ScriptValue value,
                                       GraphOptions& options) {
  using Field = std::remove_reference_t<decltype(options.*field)>;
  const Result<int32_t> number = call.Int32(value, Argument::Option);
  if (!number) return number.refusal();
  if (*number < 0 || *number > most) return ValueRefused(Argument::Option);
  options.*field = static_cast<Field>(*number);
  return std::nullopt;
}

std::optional<Refusal> ReadGraphCodePage(const ScriptCall& call,
                                         ScriptValue value,
                                         GraphOptions& options) {
  const Result<TextCodePage> page = call.CodePage(value, Argument::Option);
  if (!page) return page.refusal();
  options.codePage = *page;
  return std::nullopt;
}

// "#RRGGBB,#RRGGBB": colours apart by commas, blanks around them; an empty
// text gives none.
std::optional<Refusal> ReadGraphColors(const ScriptCall& call,
                                       ScriptValue value,
                                       GraphOptions& options) {
  const Result<const char*> text = call.Text(value, Argument::Option);
  if (!text) return text.refusal();
  std::string_view list(*text);
  options.colors.clear();
  while (list.find_first_not_of(" \t") != std::string_view::npos) {
    const size_t comma = std::min(list.find(','), list.size());
    std::string_view item = list.substr(0, comma);
    list.remove_prefix(std::min(comma + 1, list.size()));
    item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
    item = item.substr(0, item.find_last_not_of(" \t") + 1);
    const std::optional<uint32_t> color = item.size() == 7 && item[0] == '#'
                                              ? ParseHexColor(item.substr(1))
                                              : std::nullopt;
    if (!color || options.colors.size() == kMaxGraphColors)
      return ValueRefused(Argument::Option);
    options.colors.push_back(*color);
  }
  return std::nullopt;
}

std::optional<Refusal> ReadGraphFace(const ScriptCall& call, ScriptValue value,
                                     GraphOptions& options) {
  const Result<const char*> text = call.Text(value, Argument::Option);
  if (!text) return text.refusal();
  options.faceName = *text;
  return std::nullopt;
}

constexpr GraphOptionReader kGraphOptionElements[] = {
    ReadGraphFlag<&GraphOptions::legend>,                            // [0]
    ReadGraphFlag<&GraphOptions::values>,                            // [1]
    ReadGraphFlag<&GraphOptions::axis>,                              // [2]
    ReadGraphFlag<&GraphOptions::buttons>,                           // [3]
    ReadGraphNumber<&GraphOptions::seconds, kMaxGraphSlideSeconds>,  // [4]
    ReadGraphFlag<&GraphOptions::fit>,                               // [5]
    ReadGraphCodePage,                                               // [6]
    // [7] 0 slides, 1 grouped; [8] 0 the wheel, 1 safe; [9] 0 leading,
    // 1 decimal points, 2 decimal commas
    ReadGraphNumber<&GraphOptions::layout, 1>,
    ReadGraphNumber<&GraphOptions::palette, 1>,
    ReadGraphNumber<&GraphOptions::numbers, 2>,
    ReadGraphColors,  // [10] "#RRGGBB,..."
    ReadGraphFace,    // [11] the texts' face name
};

// Every element is optional: one past the array's end, or one the host
// gives as no value (an undefined element, or a hole), is absent and keeps
// its default; a host without arrayCount has none. Any that is there must
// convert.
Result<GraphOptions> ReadGraphOptions(const ScriptCall& call,
                                      ScriptValue argument) {
  const Result<ScriptObject> option = call.Object(argument, Argument::Option);
  if (!option) return option.refusal();
  GraphOptions options;
  const uint32_t count = std::min<uint32_t>(
      call.CountOr(*option, 0),
      static_cast<uint32_t>(std::size(kGraphOptionElements)));
  for (uint32_t index = 0; index < count; ++index) {
    const Result<ScriptValue> value =
        call.Item(*option, index, Argument::Option);
    if (!value) return value.refusal();
    if (*value == kNoValue) continue;
    if (auto refused = kGraphOptionElements[index](call, *value, options))
      return *refused;
  }
  return options;
}

BuildResult GraphCall(const ScriptCall& call, int argumentCount,
                      ScriptValue* arguments) {
  if ((argumentCount != 6 && argumentCount != 7) || arguments == nullptr)
    return kUsage;
  const Result<int32_t> width = call.Int32(arguments[1], Argument::Width);
  if (!width) return width.refusal();
  const Result<int32_t> height = call.Int32(arguments[2], Argument::Height);
  if (!height) return height.refusal();
  const Result<LocalPath> path = call.LocalPathOf(arguments[3]);
  if (!path) return path.refusal();
  const Result<const char*> title = call.Text(arguments[4], Argument::Title);
  if (!title) return title.refusal();
  const Result<int32_t> sub = call.Int32(arguments[5], Argument::Sub);
  if (!sub) return sub.refusal();
  const Result<ScriptObject> recordSet =
      call.Object(arguments[0], Argument::RecordSet);
  if (!recordSet) return recordSet.refusal();
  const Result<GraphTable> table = ReadRecordSet(call, *recordSet, *sub);
  if (!table) return table.refusal();
  const Result<GraphOptions> options =
      argumentCount == 7 ? ReadGraphOptions(call, arguments[6])
                         : Result<GraphOptions>(GraphOptions{});
  if (!options) return options.refusal();
  return call.Build([&] {
    return BuildGraphMovie(*table, *width, *height,
                           {path->bytes, Module().carriedIds}, *title,
                           *options);
  });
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

int SWFText(ScriptContext context, ScriptValue, int argumentCount,
            ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, ScriptFunction::Text, result, true,
                       [&](const ScriptCall& call) {
                         return TextCall(call, argumentCount, arguments);
                       });
}

int SWFMoving(ScriptContext context, ScriptValue, int argumentCount,
              ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, ScriptFunction::Moving, result, true,
                       [&](const ScriptCall& call) {
                         return MovingCall(call, argumentCount, arguments);
                       });
}

// The result value stays as the host set it.
int SWFGraph(ScriptContext context, ScriptValue, int argumentCount,
             ScriptValue* arguments, ScriptValue* result) {
  return RunScriptCall(context, ScriptFunction::Graph, result, false,
                       [&](const ScriptCall& call) {
                         return GraphCall(call, argumentCount, arguments);
                       });
}

}  // namespace swfgen
