#include "explanation.h"

#include <optional>

#include "platform.h"
#include "script_text.h"
#include "swfgen/limits.h"
#include "swfgen/refusal.h"

namespace swfgen::host {
namespace {

// A parameter as the module's messages name it and as scripts know it.
struct Parameter {
  Argument argument;
  std::string_view scriptName;
};

struct Signature {
  std::string_view function;
  std::vector<Parameter> parameters;
  size_t optional = 0;  // the last parameters that may be left out
};

const Signature kSignatures[] = {
    {"SWFText",
     {{Argument::FileUrl, "fileURL"},
      {Argument::Text, "text"},
      {Argument::FontName, "fontName"},
      {Argument::Height, "height"},
      {Argument::Color, "color"},
      {Argument::BgColor, "bgcolor"},
      {Argument::CodePage, "codePage"},
      {Argument::Fit, "fit"}},
     2},
    {"SWFMoving",
     {{Argument::FileUrl, "fileURL"},
      {Argument::Text, "text"},
      {Argument::FontName, "fontName"},
      {Argument::Height, "size"},
      {Argument::Color, "color"},
      {Argument::BgColor, "bgcolor"},
      {Argument::Option, "option"}}},
    {"SWFGraph",
     {{Argument::RecordSet, "record"},
      {Argument::Width, "width"},
      {Argument::Height, "height"},
      {Argument::FileUrl, "filename"},
      {Argument::Title, "title"},
      {Argument::Sub, "sub"},
      {Argument::Option, "option"}},
     1},
};

// Values inside the arguments, as the module's messages name them.
const Parameter kElements[] = {
    {Argument::TotalFrame, "option[0] (totalFrame)"},
    {Argument::TextDelayFrame, "option[1] (textdelayFrame)"},
    {Argument::TextScale, "option[2] (textScale)"},
    {Argument::TextAlpha, "option[3] (textAlpha)"},
    {Argument::TextRotate, "option[4] (textRotate)"},
    {Argument::Dx, "option[5] (dx)"},
    {Argument::Dy, "option[6] (dy)"},
    {Argument::ShowOrFalse, "option[7] (ShowOrFalse)"},
    {Argument::RightOrLeft, "option[8] (RightOrLeft)"},
    {Argument::Loop, "option[9] (loop)"},
    {Argument::FrameRate, "option[10] (frameRate)"},
    {Argument::CodePage, "option[11] (codePage)"},
    {Argument::Fit, "option[12] (fit)"},
    {Argument::Record, "a row of record"},
    {Argument::Cell, "a cell of record"},
};

// Why the module refuses a value it could read: the movie cannot hold it.
// A function's own row before the one for every function ("").
struct Limit {
  std::string_view function;
  Argument argument;
  std::string reason;
};

std::string N(int64_t value) { return std::to_string(value); }

const std::vector<Limit>& Limits() {
  static const std::vector<Limit> kLimits = {
      {"", Argument::Height,
       "is out of range: a text is " + N(kMinTextHeight) + " to " +
           N(kMaxTextHeight) +
           " px high (SWF keeps its height in 16 bits of twips)"},
      {"SWFGraph", Argument::Height,
       "is out of range: a chart is 0 to " + N(kMaxGraphHeight) +
           " px high (its axis is one shape edge of at most " +
           N(kEdgeDeltaMax) + " twips)"},
      {"SWFGraph", Argument::Width,
       "is out of range: a chart is 0 to " + N(kMaxGraphWidth) +
           " px wide (its axis is one shape edge of at most " +
           N(kEdgeDeltaMax) + " twips)"},
      {"", Argument::Color,
       "is not a colour: give '#' and six hexadecimal digits"},
      {"", Argument::BgColor,
       "is not a colour: give '#' and six hexadecimal digits"},
      {"SWFText", Argument::Text,
       "holds bytes that its code page cannot read, or does not fit in one "
       "movie: its characters and outlines need more than the movie's "
       "16-bit ids and offsets hold"},
      {"SWFGraph", Argument::Text,
       "is what the title or a cell holds: bytes that the code page of "
       "option[6] cannot read"},
      {"", Argument::CodePage,
       "is not a code page the module reads: 932 (Shift-JIS), 1252 "
       "(Western) or 65001 (UTF-8)"},
      {"SWFMoving", Argument::Text,
       "holds bytes that its code page cannot read, or does not fit in one "
       "movie: at most " +
           N(kMaxMovingCharacters) +
           " characters are placed, each advances at most " +
           N(kMaxGlyphAdvance) +
           " px, and the outlines must fit the movie's 16-bit ids and "
           "offsets"},
      {"", Argument::Fit,
       "is not 0 or 1: 1 grows the stage to hold the ink of every glyph, 0 "
       "keeps the stage the text's advances and line height"},
      {"", Argument::TotalFrame,
       "is out of range: a movie has 0 to " + N(kMaxFrames) +
           " frames, and its file at most 4 GiB"},
      {"", Argument::TextDelayFrame,
       "makes the movie too large: with this delay it outgrows a file of 4 "
       "GiB"},
      {"", Argument::TextScale,
       "is too large: a character's matrix holds scales up to " +
           N(kMaxScalePercent) + " % (its 16.16 scale in 31 bits)"},
      {"", Argument::TextAlpha,
       "is out of range: the fade must start at an opacity the colour "
       "transform can hold (" +
           N(kMinAlphaPercent) + " to " + N(kMaxAlphaPercent) + " %)"},
      {"", Argument::Dx,
       "moves the characters beyond the coordinates a matrix holds"},
      {"", Argument::Dy,
       "moves the characters beyond the coordinates a matrix holds"},
      {"", Argument::FrameRate,
       "is out of range: a whole number from " + N(kMinFrameRate) + " to " +
           N(kMaxFrameRate)},
      {"", Argument::RecordSet,
       "does not fit in one chart: it needs a header row of two columns or "
       "more and a data row at least, and holds at most " +
           N(kMaxGraphDataRows) + " data rows (one frame each) and " +
           N(kMaxCharacterId - kGraphFixedIds) +
           " title lines and bars in all (fewer with values, a legend or an "
           "axis, which take ids of their own); a legend name or value to be "
           "fitted must fit the stage at " +
           N(kMinGraphFitHeight) + " px"},
      {"", Argument::Title,
       "is too long: its characters with the labels' need more than the "
       "movie's 16-bit ids and offsets hold, or, to be fitted, it is wider "
       "than the stage at " +
           N(kMinGraphFitHeight) + " px"},
      {"", Argument::Sub,
       "names the labels of a title line too wide for the stage, even "
       "fitted at " +
           N(kMinGraphFitHeight) + " px"},
      {"SWFGraph", Argument::Option,
       "is out of range: its seconds ([4]) are 0 to " +
           N(kMaxGraphSlideSeconds) + ", and its slides, " +
           N(kGraphFrameRate) + " frames a second each, at most " +
           N(kMaxFrames) +
           " frames in all; its code page ([6]) is 932, "
           "1252 or 65001; its layout ([7]) 0 or 1, its palette ([8]) 0 or "
           "1, its notation ([9]) 0, 1 or 2; its colours ([10]) at most " +
           N(kMaxGraphColours) + " of '#RRGGBB', apart by commas"},
  };
  return kLimits;
}

const Signature* SignatureOf(std::string_view function) {
  for (const Signature& s : kSignatures)
    if (s.function == function) return &s;
  return nullptr;
}

// "height (argument 4, '5000')", "option[2] (textScale)".
std::string Subject(const RefusedCall& call, const Signature& signature,
                    Argument argument) {
  for (size_t i = 0; i < signature.parameters.size(); ++i) {
    if (signature.parameters[i].argument != argument) continue;
    std::string subject = std::string(signature.parameters[i].scriptName) +
                          " (argument " + std::to_string(i + 1);
    if (i < call.values.size() && !call.values[i].empty())
      subject += ", " + call.values[i];
    return subject + ")";
  }
  for (const Parameter& element : kElements)
    if (element.argument == argument) return std::string(element.scriptName);
  return std::string(NameOf(argument));
}

// "SWFGraph(record, ..., sub[, option])".
std::string CallForm(const Signature& signature) {
  const size_t required = signature.parameters.size() - signature.optional;
  std::string form = std::string(signature.function) + "(";
  for (size_t i = 0; i < signature.parameters.size(); ++i) {
    if (i == required) form += "[";
    form += (i ? ", " : "") + std::string(signature.parameters[i].scriptName);
  }
  return form + (signature.optional ? "])" : ")");
}

// "6", "6 or 7" when the last may be left out, "6 to 8" for more.
std::string ArgumentCounts(const Signature& signature) {
  const size_t most = signature.parameters.size();
  const std::string counts = std::to_string(most - signature.optional);
  if (signature.optional == 0) return counts;
  return counts + (signature.optional == 1 ? " or " : " to ") +
         std::to_string(most);
}

std::string LimitOf(std::string_view function, Argument argument) {
  const std::string* reason = nullptr;
  for (const Limit& limit : Limits()) {
    if (limit.argument != argument) continue;
    if (limit.function == function) return limit.reason;
    if (limit.function.empty()) reason = &limit.reason;
  }
  return reason ? *reason : "is a value the module cannot take";
}

}  // namespace

std::string ExplainRefusedCall(const RefusedCall& call) {
  const Signature* signature = SignatureOf(call.function);
  const std::optional<Refusal> refusal = RefusalOf(call.message);
  if (signature == nullptr || !refusal) return {};
  const std::string function(call.function);
  switch (refusal->kind) {
    case RefusalKind::Usage:
      return function + " takes " + ArgumentCounts(*signature) +
             " arguments, not " + std::to_string(call.argumentCount) + ": " +
             CallForm(*signature);
    case RefusalKind::Conversion: {
      const std::string problem =
          call.problem.empty() ? std::string("the module ran out of memory")
                               : std::string(call.problem);
      return function + ": " + Subject(call, *signature, refusal->argument) +
             " cannot be passed to the module: " + problem;
    }
    case RefusalKind::Value:
      return function + ": " + Subject(call, *signature, refusal->argument) +
             " " + LimitOf(call.function, refusal->argument);
    case RefusalKind::Path:
      return function + ": " + Subject(call, *signature, Argument::FileUrl) +
             " is neither a local path nor a file: URL of this machine "
             "(file:///folder/name.swf), or is longer than " +
             N(kLocalPathSize - 1) + " bytes as a local path";
    case RefusalKind::Write:
      return function + ": the movie could not be written to " +
             Subject(call, *signature, Argument::FileUrl) +
             ": its folder must exist and take new files, and the file, if "
             "there is one, must be writable";
  }
  return {};
}

namespace {

// The words that name encoding in a problem.
std::string CannotBeWritten(ScriptEncoding encoding) {
  switch (encoding) {
    case ScriptEncoding::Cp932:
      break;
    case ScriptEncoding::Cp1252:
      return ") cannot be written in code page 1252, the host's text encoding";
    case ScriptEncoding::Utf8:
      return ") lies beyond U+FFFF, which the module's 16-bit codes cannot "
             "name";
  }
  return ") cannot be written in Shift-JIS, the module's text encoding";
}

// One character of the engine's text in encoding.
bool Converts(std::string_view character, char32_t c, ScriptEncoding encoding) {
  switch (encoding) {
    case ScriptEncoding::Cp932:
      break;
    case ScriptEncoding::Cp1252:
      return Utf8ToCp1252(character).has_value();
    case ScriptEncoding::Utf8:
      return c <= 0xFFFF;
  }
  return Utf8ToCp932(character).has_value();
}

}  // namespace

std::string ShiftJisProblem(std::string_view engineText) {
  return EncodingProblem(engineText, ScriptEncoding::Cp932);
}

std::string EncodingProblem(std::string_view engineText,
                            ScriptEncoding encoding) {
  for (size_t at = 0; at < engineText.size();) {
    const size_t start = at;
    std::optional<char32_t> c = DecodeUtf8(engineText, at, true);
    if (!c) return "it is not a well-formed text";
    // A pair of surrogates is one character beyond U+FFFF.
    size_t next = at;
    std::optional<char32_t> low = DecodeUtf8(engineText, next, true);
    if (*c >= 0xD800 && *c <= 0xDBFF && low && *low >= 0xDC00 &&
        *low <= 0xDFFF) {
      const char32_t joined = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
      return Quote(Utf8Text(engineText.substr(start, next - start))) + " (" +
             CodePointName(joined) + CannotBeWritten(encoding);
    }
    if (*c >= 0xD800 && *c <= 0xDFFF)
      return "it holds a lone surrogate (" + CodePointName(*c) +
             "), which is half of a character";
    if (*c == 0)
      return "it holds a NUL character, which would cut the text short";
    const std::string_view character = engineText.substr(start, at - start);
    if (!Converts(character, *c, encoding))
      return Quote(character) + " (" + CodePointName(*c) +
             CannotBeWritten(encoding);
  }
  return "it cannot be written in " +
         std::string(encoding == ScriptEncoding::Cp932
                         ? "Shift-JIS, the module's text encoding"
                         : "the host's text encoding");
}

std::optional<std::string> ModuleText(std::string_view engineText,
                                      ScriptEncoding encoding) {
  switch (encoding) {
    case ScriptEncoding::Cp932:
      break;
    case ScriptEncoding::Cp1252:
      return Utf8ToCp1252(engineText);
    case ScriptEncoding::Utf8:
      for (size_t at = 0; at < engineText.size();) {
        const std::optional<char32_t> c = DecodeUtf8(engineText, at, true);
        if (!c || *c > 0xFFFF || (*c >= 0xD800 && *c <= 0xDFFF))
          return std::nullopt;
      }
      return std::string(engineText);
  }
  return Utf8ToCp932(engineText);
}

}  // namespace swfgen::host
