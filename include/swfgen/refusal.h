// What the module refuses, and why, in one table: the script functions and
// their parameters, the arguments the messages name, the kinds of message
// with their Shift-JIS lines, and why a value, a path or a file is refused.
// From it come the module's messages (exact bytes), the script host's
// English explanations and the command line's sentences. Header-only, so
// that the programs name the same things without linking the module.
//
// To add an argument: a row of SWFGEN_ARGUMENTS (its message name must be
// one no other argument has: a host tells refusals apart by their
// messages). To say why a value is refused: a row of kRefusalReasons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "swfgen/limits.h"

namespace swfgen {

// The arguments of SWFText, SWFMoving and SWFGraph, with the elements of
// SWFMoving's option array and of SWFGraph's record set: X(enumerator,
// name in the module's messages, name in a script where the argument is
// not one of the function's parameters).
#define SWFGEN_ARGUMENTS(X)                                         \
  X(FileUrl, "fileURL", "")                                         \
  X(Text, "text", "the title or a cell")                            \
  X(FontName, "fontName", "")                                       \
  /* SWFText's height, SWFMoving's size, SWFGraph's height */       \
  X(Height, "szHeight", "")                                         \
  X(Color, "szColor", "")                                           \
  X(BgColor, "szBGColor", "")                                       \
  X(Option, "jsOption", "")                                         \
  X(TotalFrame, "totalFrame", "option[0] (totalFrame)")             \
  X(TextDelayFrame, "textdelayFrame", "option[1] (textdelayFrame)") \
  X(TextScale, "textScale", "option[2] (textScale)")                \
  X(TextAlpha, "textAlpha", "option[3] (textAlpha)")                \
  X(TextRotate, "textRotate", "option[4] (textRotate)")             \
  X(Dx, "dx", "option[5] (dx)")                                     \
  X(Dy, "dy", "option[6] (dy)")                                     \
  X(ShowOrFalse, "ShowOrFalse", "option[7] (ShowOrFalse)")          \
  X(RightOrLeft, "RightOrLeft", "option[8] (RightOrLeft)")          \
  X(Loop, "loop", "option[9] (loop)")                               \
  X(FrameRate, "frameRate", "option[10] (frameRate)")               \
  X(RecordSet, "jsRecordSet", "")                                   \
  X(Record, "jsRecord", "a row of record")                          \
  /* an element of a record */                                      \
  X(Cell, "tmp", "a cell of record")                                \
  X(Width, "szWidth", "")                                           \
  X(Title, "title", "")                                             \
  X(Sub, "szSub", "")                                               \
  /* SWFText's seventh argument, SWFMoving's option element 11 */   \
  X(CodePage, "codePage", "option[11] (codePage)")                  \
  /* SWFText's eighth argument, SWFMoving's option element 12 */    \
  X(Fit, "fit", "option[12] (fit)")

enum class Argument : uint8_t {
#define SWFGEN_ARGUMENT_ENUMERATOR(argument, message, element) argument,
  SWFGEN_ARGUMENTS(SWFGEN_ARGUMENT_ENUMERATOR)
#undef SWFGEN_ARGUMENT_ENUMERATOR
};

struct ArgumentNames {
  std::string_view message;
  std::string_view element;
};

inline constexpr ArgumentNames kArgumentNames[] = {
#define SWFGEN_ARGUMENT_NAMES(argument, message, element) {message, element},
    SWFGEN_ARGUMENTS(SWFGEN_ARGUMENT_NAMES)
#undef SWFGEN_ARGUMENT_NAMES
};

inline constexpr size_t kArgumentCount = std::size(kArgumentNames);

// The name the module's messages give argument.
constexpr std::string_view NameOf(Argument argument) {
  return kArgumentNames[static_cast<size_t>(argument)].message;
}

// How a script knows argument when it is not a parameter of the function
// ("option[2] (textScale)"); empty for a parameter.
constexpr std::string_view ElementNameOf(Argument argument) {
  return kArgumentNames[static_cast<size_t>(argument)].element;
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

// The first line of each kind's message, as the Shift-JIS (code page 932)
// bytes of the module's messages; the name of what failed follows after
// "\n - ", or for a usage message the call form after "\n".
struct RefusalKindLine {
  RefusalKind kind;
  std::string_view line;
  // What the message names in place of the argument; empty for its name.
  std::string_view fixedName;
};

inline constexpr RefusalKindLine kRefusalKindLines[] = {
    // 引数の指定が間違っています (the arguments are given wrongly)
    {RefusalKind::Usage,
     "\x88\xf8\x90\x94\x82\xcc\x8e\x77\x92\xe8\x82\xaa\x8a\xd4\x88\xe1\x82\xc1"
     "\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
     ""},
    // メモリの確保に失敗しました (obtaining memory failed)
    {RefusalKind::Conversion,
     "\x83\x81\x83\x82\x83\x8a\x82\xcc\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73"
     "\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     ""},
    // 引数の値が正しくありません (the argument's value is not right)
    {RefusalKind::Value,
     "\x88\xf8\x90\x94\x82\xcc\x92\x6c\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0"
     "\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     ""},
    // ファイル名の取得に失敗しました (obtaining the file name failed), naming
    // the host service: ordinal 10 of the notes library.
    {RefusalKind::Path,
     "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\xe6\x93\xbe\x82\xc9"
     "\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     "FilePathToLocalURL"},
    // ファイルの書き込みに失敗しました (writing the file failed)
    {RefusalKind::Write,
     "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd"
     "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
     ""},
};

constexpr bool KindLinesInOrder() {
  for (size_t i = 0; i < std::size(kRefusalKindLines); ++i)
    if (static_cast<size_t>(kRefusalKindLines[i].kind) != i) return false;
  return true;
}
static_assert(KindLinesInOrder());

// -- The script functions ------------------------------------------------

enum class ScriptFunction : uint8_t { Text, Moving, Graph };

// A parameter as the function's messages name it and as scripts know it.
struct Parameter {
  Argument argument;
  std::string_view scriptName;
};

struct FunctionForm {
  ScriptFunction function;
  std::string_view name;  // as registered: "SWFText"
  // The call form of the usage message, as it has always read (its names
  // and order are not always the parameters').
  std::string_view usage;
  std::span<const Parameter> parameters;
  size_t optional = 0;  // the last parameters that may be left out
};

inline constexpr Parameter kTextParameters[] = {
    {Argument::FileUrl, "fileURL"},   {Argument::Text, "text"},
    {Argument::FontName, "fontName"}, {Argument::Height, "height"},
    {Argument::Color, "color"},       {Argument::BgColor, "bgcolor"},
    {Argument::CodePage, "codePage"}, {Argument::Fit, "fit"},
};
inline constexpr Parameter kMovingParameters[] = {
    {Argument::FileUrl, "fileURL"},   {Argument::Text, "text"},
    {Argument::FontName, "fontName"}, {Argument::Height, "size"},
    {Argument::Color, "color"},       {Argument::BgColor, "bgcolor"},
    {Argument::Option, "option"},
};
inline constexpr Parameter kGraphParameters[] = {
    {Argument::RecordSet, "record"}, {Argument::Width, "width"},
    {Argument::Height, "height"},    {Argument::FileUrl, "filename"},
    {Argument::Title, "title"},      {Argument::Sub, "sub"},
    {Argument::Option, "option"},
};

inline constexpr FunctionForm kFunctionForms[] = {
    {ScriptFunction::Text, "SWFText",
     "SWFText( fileURL, fontName, height, text, color, bgcolor )",
     kTextParameters, 2},
    {ScriptFunction::Moving, "SWFMoving",
     "SWFMoving( filename, text font, size, color, bgcolor, option )",
     kMovingParameters, 0},
    {ScriptFunction::Graph, "SWFGraph",
     "SWFGraph( record, width, height, filename, title, sub )",
     kGraphParameters, 1},
};

constexpr const FunctionForm& FormOf(ScriptFunction function) {
  return kFunctionForms[static_cast<size_t>(function)];
}

constexpr std::optional<ScriptFunction> FunctionNamed(std::string_view name) {
  for (const FunctionForm& form : kFunctionForms)
    if (form.name == name) return form.function;
  return std::nullopt;
}

// -- The messages ----------------------------------------------------------

// The message of a refusal as raiseMessage shows it, NUL-terminated. Made
// in place, taking no memory, so that it can report a lack of it.
class RefusalMessage {
 public:
  constexpr RefusalMessage(ScriptFunction function, Refusal refusal) noexcept {
    const RefusalKindLine& kind =
        kRefusalKindLines[static_cast<size_t>(refusal.kind)];
    Append(kind.line);
    if (refusal.kind == RefusalKind::Usage) {
      Append("\n");
      Append(FormOf(function).usage);
      return;
    }
    Append("\n - ");
    Append(kind.fixedName.empty() ? NameOf(refusal.argument) : kind.fixedName);
  }

  constexpr std::string_view View() const noexcept { return {bytes_, size_}; }
  const char* CString() const noexcept { return bytes_; }

 private:
  constexpr void Append(std::string_view text) noexcept {
    for (char c : text)
      if (size_ + 1 < sizeof bytes_) bytes_[size_++] = c;
  }

  char bytes_[128] = {};
  size_t size_ = 0;
};

// Every refusal a function can give: one usage, one path and one write
// refusal, and a conversion and a value refusal of each argument.
template <class Visit>
constexpr void ForEachRefusal(Visit visit) {
  visit(Refusal{RefusalKind::Usage, Argument::FileUrl});
  visit(Refusal{RefusalKind::Path, Argument::FileUrl});
  visit(Refusal{RefusalKind::Write, Argument::FileUrl});
  for (size_t i = 0; i < kArgumentCount; ++i) {
    visit(Refusal{RefusalKind::Conversion, static_cast<Argument>(i)});
    visit(Refusal{RefusalKind::Value, static_cast<Argument>(i)});
  }
}

// The refusal of function whose message is message, told by the bytes the
// module raises through a host's slot 15, which are all the module's
// interface gives a host; nothing for bytes that are no message of the
// module. Every refusal has a message of its own.
constexpr std::optional<Refusal> RefusalRaised(ScriptFunction function,
                                               std::string_view message) {
  std::optional<Refusal> raised;
  ForEachRefusal([&](Refusal refusal) {
    if (!raised && RefusalMessage(function, refusal).View() == message)
      raised = refusal;
  });
  return raised;
}

// -- Why a value, a path or a file is refused -------------------------------

// One reason: the verdict and, after ": ", the detail, each {} in them the
// next of figures. A function's own row before the row for every function
// (no function). option is what the command line gives the value with, or
// calls it by when no option gives it alone ("the text").
struct RefusalReason {
  RefusalKind kind;
  std::optional<ScriptFunction> function;
  Argument argument;
  std::string_view option;
  std::string_view verdict;
  std::string_view detail;
  std::array<int64_t, 4> figures = {};
};

inline constexpr RefusalReason kRefusalReasons[] = {
    {RefusalKind::Value,
     std::nullopt,
     Argument::Height,
     "--size",
     "is out of range",
     "a text is {} to {} px high (SWF keeps its height in 16 bits of twips)",
     {kMinTextHeight, kMaxTextHeight}},
    {RefusalKind::Value,
     ScriptFunction::Graph,
     Argument::Height,
     "--height",
     "is out of range",
     "a chart is 0 to {} px high (its axis is one shape edge of at most {} "
     "twips)",
     {kMaxGraphHeight, kEdgeDeltaMax}},
    {RefusalKind::Value,
     ScriptFunction::Graph,
     Argument::Width,
     "--width",
     "is out of range",
     "a chart is 0 to {} px wide (its axis is one shape edge of at most {} "
     "twips)",
     {kMaxGraphWidth, kEdgeDeltaMax}},
    {RefusalKind::Value, std::nullopt, Argument::Color, "--color",
     "is not a colour", "give '#' and six hexadecimal digits"},
    {RefusalKind::Value, std::nullopt, Argument::BgColor, "--bgcolor",
     "is not a colour", "give '#' and six hexadecimal digits"},
    {RefusalKind::Value, ScriptFunction::Text, Argument::Text, "the text",
     "holds bytes that its code page cannot read, or does not fit in one "
     "movie",
     "its characters and outlines need more than the movie's 16-bit ids and "
     "offsets hold"},
    {RefusalKind::Value,
     ScriptFunction::Moving,
     Argument::Text,
     "the text",
     "holds bytes that its code page cannot read, or does not fit in one "
     "movie",
     "at most {} characters are placed, each advances at most {} px ({} "
     "twips), and the outlines must fit the movie's 16-bit ids and offsets",
     {kMaxMovingCharacters, kMaxGlyphAdvance, kMaxGlyphAdvanceTwips}},
    {RefusalKind::Value, ScriptFunction::Graph, Argument::Text,
     "the title or a cell",
     "holds bytes that the chart's code page cannot read", ""},
    {RefusalKind::Value, std::nullopt, Argument::CodePage, "--code-page",
     "is not a code page the module reads",
     "932 (Shift-JIS), 1252 (Western) or 65001 (UTF-8)"},
    {RefusalKind::Value, std::nullopt, Argument::Fit, "--exact-size",
     "is not 0 or 1",
     "1 grows the stage to hold the ink of every glyph, 0 keeps the stage the "
     "text's advances and line height"},
    {RefusalKind::Value,
     std::nullopt,
     Argument::TotalFrame,
     "--length",
     "is out of range",
     "a movie has 0 to {} frames, and its file at most 4 GiB",
     {kMaxFrames}},
    {RefusalKind::Value, std::nullopt, Argument::TextDelayFrame, "--delay",
     "makes the movie too large",
     "with this delay it outgrows a file of 4 GiB"},
    {RefusalKind::Value,
     std::nullopt,
     Argument::TextScale,
     "--glyph-scale",
     "is too large",
     "a character's matrix holds scales up to {} % (its 16.16 scale in 31 "
     "bits)",
     {kMaxScalePercent}},
    {RefusalKind::Value,
     std::nullopt,
     Argument::TextAlpha,
     "--alpha",
     "is out of range",
     "the fade must start at an opacity the colour transform can hold ({} to "
     "{} %)",
     {kMinAlphaPercent, kMaxAlphaPercent}},
    {RefusalKind::Value, std::nullopt, Argument::Dx, "--dx",
     "moves the characters beyond the coordinates a matrix holds", ""},
    {RefusalKind::Value, std::nullopt, Argument::Dy, "--dy",
     "moves the characters beyond the coordinates a matrix holds", ""},
    {RefusalKind::Value,
     std::nullopt,
     Argument::FrameRate,
     "--rate",
     "is out of range",
     "a whole number from {} to {}",
     {kMinFrameRate, kMaxFrameRate}},
    {RefusalKind::Value,
     std::nullopt,
     Argument::RecordSet,
     "the table",
     "does not fit in one chart",
     "it needs a header row of two columns or more and a data row at least, "
     "and holds at most {} data rows (one frame each) and {} title lines and "
     "bars in all (fewer with values, a legend or an axis, which take ids of "
     "their own); its bars must stay within the stage's coordinates, the "
     "legend must leave room for the plot, and a legend name or value to be "
     "fitted must fit the stage at {} px",
     {kMaxGraphDataRows, kMaxCharacterId - kGraphFixedIds, kMinGraphFitHeight}},
    {RefusalKind::Value,
     std::nullopt,
     Argument::Title,
     "--title",
     "is too long",
     "its characters and the labels' need more than the movie's 16-bit ids "
     "and offsets can hold, or, to be fitted, it is wider than the stage at "
     "{} px",
     {kMinGraphFitHeight}},
    {RefusalKind::Value,
     std::nullopt,
     Argument::Sub,
     "--label",
     "gives a label that makes its title line wider than the stage, even "
     "fitted at {} px",
     "",
     {kMinGraphFitHeight}},
    {RefusalKind::Value,
     ScriptFunction::Graph,
     Argument::Option,
     "--slide-seconds",
     "is out of range",
     "its seconds ([4]) are 0 to {}, and its slides, {} frames a second "
     "each, at most {} frames in all; its code page ([6]) is 932, 1252 or "
     "65001; its layout ([7]) 0 or 1, its palette ([8]) 0 or 1, its notation "
     "([9]) 0, 1 or 2; its colours ([10]) at most {} of '#RRGGBB', apart by "
     "commas",
     {kMaxGraphSlideSeconds, kGraphFrameRate, kMaxFrames, kMaxGraphColors}},
    {RefusalKind::Path,
     std::nullopt,
     Argument::FileUrl,
     "",
     "is neither a local path nor a file: URL of this machine "
     "(file:///folder/name.swf), or is longer than {} bytes as a local path",
     "",
     {kLocalPathSize - 1}},
    {RefusalKind::Write, std::nullopt, Argument::FileUrl, "",
     "could not be written",
     "its folder must exist and take new files, and the file, if there is "
     "one, must be writable"},
};

// The reason function gives refusal, or null when there is none.
constexpr const RefusalReason* ReasonFor(ScriptFunction function,
                                         Refusal refusal) {
  const RefusalReason* found = nullptr;
  for (const RefusalReason& reason : kRefusalReasons) {
    if (reason.kind != refusal.kind || reason.argument != refusal.argument)
      continue;
    if (reason.function == function) return &reason;
    if (!reason.function && found == nullptr) found = &reason;
  }
  return found;
}

// text with each {} replaced by the next of figures.
inline std::string WithFigures(std::string_view text,
                               const std::array<int64_t, 4>& figures,
                               size_t& next) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.substr(at, 2) == "{}" && next < figures.size()) {
      out += std::to_string(figures[next++]);
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

// The verdict and the detail of reason, figures in place.
struct ReasonWords {
  std::string verdict;
  std::string detail;  // empty when the verdict says it all

  // "is out of range: a text is 1 to 3276 px high (...)".
  std::string Sentence() const {
    return detail.empty() ? verdict : verdict + ": " + detail;
  }
};

inline ReasonWords WordsOf(const RefusalReason& reason) {
  size_t next = 0;
  ReasonWords words;
  words.verdict = WithFigures(reason.verdict, reason.figures, next);
  words.detail = WithFigures(reason.detail, reason.figures, next);
  return words;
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
