// What the module refuses, and why, in the terms of its messages: the
// arguments the messages name, the kinds of message, and the result type
// that carries a refusal. Header-only, so that the programs that read the
// module's messages name the same things without linking the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace swfgen {

// The arguments of SWFText, SWFMoving and SWFGraph, with the elements of
// SWFMoving's option array and of SWFGraph's record set.
enum class Argument : uint8_t {
  FileUrl,
  Text,
  FontName,
  Height,  // SWFText's height, SWFMoving's size, SWFGraph's height
  Color,
  BgColor,
  Option,
  TotalFrame,
  TextDelayFrame,
  TextScale,
  TextAlpha,
  TextRotate,
  Dx,
  Dy,
  ShowOrFalse,
  RightOrLeft,
  Loop,
  FrameRate,
  RecordSet,
  Record,
  Cell,  // an element of a record
  Width,
  Title,
  Sub,
  CodePage,  // SWFText's seventh argument, SWFMoving's option element 11
  Fit,       // SWFText's eighth argument, SWFMoving's option element 12
};

struct ArgumentName {
  Argument argument;
  std::string_view name;
};

// The name each argument has in the messages, in the order of Argument.
inline constexpr ArgumentName kArgumentNames[] = {
    {Argument::FileUrl, "fileURL"},
    {Argument::Text, "text"},
    {Argument::FontName, "fontName"},
    {Argument::Height, "szHeight"},
    {Argument::Color, "szColor"},
    {Argument::BgColor, "szBGColor"},
    {Argument::Option, "jsOption"},
    {Argument::TotalFrame, "totalFrame"},
    {Argument::TextDelayFrame, "textdelayFrame"},
    {Argument::TextScale, "textScale"},
    {Argument::TextAlpha, "textAlpha"},
    {Argument::TextRotate, "textRotate"},
    {Argument::Dx, "dx"},
    {Argument::Dy, "dy"},
    {Argument::ShowOrFalse, "ShowOrFalse"},
    {Argument::RightOrLeft, "RightOrLeft"},
    {Argument::Loop, "loop"},
    {Argument::FrameRate, "frameRate"},
    {Argument::RecordSet, "jsRecordSet"},
    {Argument::Record, "jsRecord"},
    {Argument::Cell, "tmp"},
    {Argument::Width, "szWidth"},
    {Argument::Title, "title"},
    {Argument::Sub, "szSub"},
    {Argument::CodePage, "codePage"},
    {Argument::Fit, "fit"},
};

constexpr bool ArgumentNamesInOrder() {
  for (size_t i = 0; i < std::size(kArgumentNames); ++i)
    if (static_cast<size_t>(kArgumentNames[i].argument) != i) return false;
  return true;
}
static_assert(ArgumentNamesInOrder());

constexpr std::string_view NameOf(Argument argument) {
  return kArgumentNames[static_cast<size_t>(argument)].name;
}

// Each kind of refusal is one message of the module.
enum class RefusalKind : uint8_t {
  Usage,       // a wrong argument count: the function's call form
  Conversion,  // the host could not convert the argument
  Value,       // a value the movie cannot hold
  Path,        // the file URL has no local path
  Write,       // the movie file could not be written
};

// A usage refusal names no argument; its argument is FileUrl, the first.
struct Refusal {
  RefusalKind kind;
  Argument argument;
  bool operator==(const Refusal&) const = default;
};

constexpr Refusal ValueRefused(Argument argument) {
  return {RefusalKind::Value, argument};
}

// The first line of each kind's message as a host shows it (decoded from
// Shift-JIS); the name of what failed follows after kNameSeparator. Path
// and write refusals always name the same thing.
inline constexpr std::string_view kConversionFailedLine =
    "メモリの確保に失敗しました";
inline constexpr std::string_view kValueRefusedLine =
    "引数の値が正しくありません";
inline constexpr std::string_view kPathFailedLine =
    "ファイル名の取得に失敗しました";
inline constexpr std::string_view kWriteFailedLine =
    "ファイルの書き込みに失敗しました";
inline constexpr std::string_view kUsageLine = "引数の指定が間違っています";
inline constexpr std::string_view kNameSeparator = "\n - ";
// The host service that a path refusal names: ordinal 10 of the notes
// library.
inline constexpr std::string_view kPathServiceName = "FilePathToLocalURL";

// The refusal behind one of the module's messages as a host shows it,
// looked up whole (usage messages by their first line, the rest of which is
// the function's call form); nothing for a message the module does not
// give.
inline std::optional<Refusal> RefusalOf(std::string_view message) {
  using Messages = std::map<std::string, Refusal, std::less<>>;
  static const Messages kMessages = [] {
    const auto text = [](std::string_view firstLine, std::string_view name) {
      return std::string(firstLine) + std::string(kNameSeparator) +
             std::string(name);
    };
    Messages messages;
    for (const ArgumentName& argument : kArgumentNames) {
      messages.emplace(text(kConversionFailedLine, argument.name),
                       Refusal{RefusalKind::Conversion, argument.argument});
      messages.emplace(text(kValueRefusedLine, argument.name),
                       ValueRefused(argument.argument));
    }
    messages.emplace(text(kPathFailedLine, kPathServiceName),
                     Refusal{RefusalKind::Path, Argument::FileUrl});
    messages.emplace(text(kWriteFailedLine, NameOf(Argument::FileUrl)),
                     Refusal{RefusalKind::Write, Argument::FileUrl});
    return messages;
  }();
  if (message.starts_with(kUsageLine) &&
      message.substr(kUsageLine.size()).starts_with('\n'))
    return Refusal{RefusalKind::Usage, Argument::FileUrl};
  const auto found = kMessages.find(message);
  if (found == kMessages.end()) return std::nullopt;
  return found->second;
}

// A value, or the refusal that stands in its place.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  Result(Refusal refusal) : outcome_(std::in_place_index<1>, refusal) {}

  explicit operator bool() const { return outcome_.index() == 0; }
  T& operator*() { return std::get<0>(outcome_); }
  const T& operator*() const { return std::get<0>(outcome_); }
  T* operator->() { return &std::get<0>(outcome_); }
  const T* operator->() const { return &std::get<0>(outcome_); }
  const Refusal& refusal() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, Refusal> outcome_;
};

}  // namespace swfgen
