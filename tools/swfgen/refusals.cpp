#include "refusals.h"

#include "platform.h"

namespace swfgen::cli {
namespace {

// The first lines of the module's messages (UTF-8, as the host hands them
// on); the name of what failed follows on the next line after " - ".
constexpr std::string_view kValueRefused = "引数の値が正しくありません";
constexpr std::string_view kWriteFailed = "ファイルの書き込みに失敗しました";
constexpr std::string_view kPathFailed = "ファイル名の取得に失敗しました";

// What the module's limits mean for one option of one subcommand. The
// numbers follow from the SWF fields the module writes; the command-line
// tests pin each at its boundary.
struct Limit {
  std::string_view command;  // "" for every subcommand without a row
  std::string_view argument;
  std::string_view option;  // "" when no single option is to blame
  std::string_view reason;
};

constexpr Limit kLimits[] = {
    {"", "szHeight", "--size",
     "is out of range: a text height is 1 to 3276 px (SWF keeps it in 16 "
     "bits of twips)"},
    {"text", "text", "",
     "the text does not fit in one movie: its characters and outlines need "
     "more than the movie's 16-bit ids and offsets can hold; use fewer or "
     "simpler characters"},
    {"moving", "text", "",
     "the animation does not fit in one movie: at most 65535 characters are "
     "placed, a character's advance is at most 3276 px (65535 twips), and "
     "the characters and outlines must fit the movie's 16-bit ids and "
     "offsets"},
    {"moving", "totalFrame", "--frames",
     "is out of range: a movie holds at most 65535 frames"},
    {"moving", "textScale", "--scale",
     "is too large: a character's matrix holds scales up to 16383 times "
     "(1638300 %)"},
    {"moving", "textAlpha", "--alpha",
     "is out of range: the fade must start at an opacity the colour "
     "transform can hold (-6299 to 6499 %)"},
    {"moving", "dx", "--dx",
     "moves the characters beyond the coordinates a matrix can hold"},
    {"moving", "dy", "--dy",
     "moves the characters beyond the coordinates a matrix can hold"},
    {"graph", "szWidth", "--width",
     "is out of range: a chart is 0 to 3640 px wide (its axis is one shape "
     "edge of at most 65535 twips)"},
    {"graph", "szHeight", "--height",
     "is out of range: a chart is 0 to 3684 px high (its axis is one shape "
     "edge of at most 65535 twips)"},
    {"graph", "jsRecordSet", "",
     "the table does not fit in one chart movie: at most 65535 data rows "
     "(one frame each), 65532 title lines and bars in all, and bars within "
     "the stage's coordinates"},
    {"graph", "title", "--title",
     "is too long: its characters and the labels' need more than the "
     "movie's 16-bit ids and offsets can hold"},
};

// The line after " - " in the module's message.
std::string_view ArgumentOf(std::string_view message) {
  const size_t at = message.rfind(" - ");
  return at == std::string_view::npos ? std::string_view()
                                      : message.substr(at + 3);
}

std::string Subject(std::string_view option, const OptionValues& values) {
  std::string subject(option);
  const auto value = values.find(std::string(option));
  if (value != values.end()) subject += " " + value->second;
  return subject;
}

}  // namespace

std::string ExplainRefusal(std::string_view command, std::string_view message,
                           const OptionValues& values,
                           const std::string& output) {
  if (message.starts_with(kWriteFailed))
    return "cannot write " + output + ": " + WriteProblem(output);
  if (message.starts_with(kPathFailed))
    return "the module cannot take the output path " + output +
           " (it takes at most 259 bytes)";
  const std::string_view argument = ArgumentOf(message);
  if (message.starts_with(kValueRefused)) {
    // A subcommand's own row before the one for every subcommand.
    const Limit* found = nullptr;
    for (const Limit& limit : kLimits) {
      if (limit.argument != argument) continue;
      if (limit.command == command) found = &limit;
      if (limit.command.empty() && found == nullptr) found = &limit;
    }
    if (found != nullptr && found->option.empty())
      return std::string(found->reason);
    if (found != nullptr)
      return Subject(found->option, values) + " " + std::string(found->reason);
  }
  return "the module refused the call (" +
         (argument.empty() ? std::string("no reason given")
                           : std::string(argument)) +
         ")";
}

}  // namespace swfgen::cli
