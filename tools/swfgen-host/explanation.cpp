#include "explanation.h"

#include "host/messages.h"
#include "platform.h"
#include "script_text.h"

namespace swfgen::host {
namespace {

// A parameter as the module's messages name it and as scripts know it.
struct Parameter {
  std::string_view moduleName;
  std::string_view scriptName;
};

struct Signature {
  std::string_view function;
  std::vector<Parameter> parameters;
};

const Signature kSignatures[] = {
    {"SWFText",
     {{"fileURL", "fileURL"},
      {"text", "text"},
      {"fontName", "fontName"},
      {"szHeight", "height"},
      {"szColor", "color"},
      {"szBGColor", "bgcolor"}}},
    {"SWFMoving",
     {{"fileURL", "fileURL"},
      {"text", "text"},
      {"fontName", "fontName"},
      {"szHeight", "size"},
      {"szColor", "color"},
      {"szBGColor", "bgcolor"},
      {"jsOption", "option"}}},
    {"SWFGraph",
     {{"jsRecordSet", "record"},
      {"szWidth", "width"},
      {"szHeight", "height"},
      {"fileURL", "filename"},
      {"title", "title"},
      {"szSub", "sub"}}},
};

// Values inside the arguments, as the module's messages name them.
const Parameter kElements[] = {
    {"totalFrame", "option[0] (totalFrame)"},
    {"textdelayFrame", "option[1] (textdelayFrame)"},
    {"textScale", "option[2] (textScale)"},
    {"textAlpha", "option[3] (textAlpha)"},
    {"textRotate", "option[4] (textRotate)"},
    {"dx", "option[5] (dx)"},
    {"dy", "option[6] (dy)"},
    {"ShowOrFalse", "option[7] (ShowOrFalse)"},
    {"RightOrLeft", "option[8] (RightOrLeft)"},
    {"loop", "option[9] (loop)"},
    {"frameRate", "option[10] (frameRate)"},
    {"jsRecord", "a row of record"},
    {"tmp", "a cell of record"},
};

// Why the module refuses a value it could read: the movie cannot hold it.
// A function's own row before the one for every function ("").
struct Limit {
  std::string_view function;
  std::string_view moduleName;
  std::string_view reason;
};

const Limit kLimits[] = {
    {"", "szHeight",
     "is out of range: a text is 1 to 3276 px high (SWF keeps its height in "
     "16 bits of twips)"},
    {"SWFGraph", "szHeight",
     "is out of range: a chart is 0 to 3684 px high (its axis is one shape "
     "edge of at most 65535 twips)"},
    {"SWFGraph", "szWidth",
     "is out of range: a chart is 0 to 3640 px wide (its axis is one shape "
     "edge of at most 65535 twips)"},
    {"", "szColor", "is not a colour: give '#' and six hexadecimal digits"},
    {"", "szBGColor", "is not a colour: give '#' and six hexadecimal digits"},
    {"SWFText", "text",
     "does not fit in one movie: its characters and outlines need more than "
     "the movie's 16-bit ids and offsets hold"},
    {"SWFMoving", "text",
     "does not fit in one movie: at most 65535 characters are placed, each "
     "advances at most 3276 px, and the outlines must fit the movie's 16-bit "
     "ids and offsets"},
    {"", "totalFrame",
     "is out of range: a movie has 0 to 65535 frames, and its file at most "
     "4 GiB"},
    {"", "textdelayFrame",
     "makes the movie too large: with this delay it outgrows a file of 4 GiB"},
    {"", "textScale",
     "is too large: a character's matrix holds scales up to 16383 times "
     "(1638300 %)"},
    {"", "textAlpha",
     "is out of range: the fade must start at an opacity the colour "
     "transform can hold (-6299 to 6499 %)"},
    {"", "dx", "moves the characters beyond the coordinates a matrix holds"},
    {"", "dy", "moves the characters beyond the coordinates a matrix holds"},
    {"", "frameRate", "is out of range: a whole number from 1 to 120"},
    {"", "jsRecordSet",
     "does not fit in one chart: it needs a header row of two columns or "
     "more, and holds at most 65535 data rows (one frame each) and 65532 "
     "title lines and bars in all"},
    {"", "title",
     "is too long: its characters with the labels' need more than the "
     "movie's 16-bit ids and offsets hold"},
};

// The first line of a module message, as the host hands it on.
std::string FirstLine(const char* cp932) {
  std::string utf8 = Cp932ToUtf8(cp932);
  return utf8.substr(0, utf8.find('\n'));
}

bool Says(std::string_view message, const char* cp932) {
  return message.starts_with(FirstLine(cp932));
}

// The name after " - " on the message's last line.
std::string_view NamedIn(std::string_view message) {
  const size_t at = message.rfind(" - ");
  return at == std::string_view::npos ? std::string_view()
                                      : message.substr(at + 3);
}

const Signature* SignatureOf(std::string_view function) {
  for (const Signature& s : kSignatures)
    if (s.function == function) return &s;
  return nullptr;
}

// "height (argument 4, '5000')", "option[2] (textScale)".
std::string Subject(const RefusedCall& call, const Signature& signature,
                    std::string_view moduleName) {
  for (size_t i = 0; i < signature.parameters.size(); ++i) {
    if (signature.parameters[i].moduleName != moduleName) continue;
    std::string subject = std::string(signature.parameters[i].scriptName) +
                          " (argument " + std::to_string(i + 1);
    if (i < call.values.size() && !call.values[i].empty())
      subject += ", " + call.values[i];
    return subject + ")";
  }
  for (const Parameter& element : kElements)
    if (element.moduleName == moduleName)
      return std::string(element.scriptName);
  return std::string(moduleName);
}

std::string CallForm(const Signature& signature) {
  std::string form = std::string(signature.function) + "(";
  for (size_t i = 0; i < signature.parameters.size(); ++i)
    form += (i ? ", " : "") + std::string(signature.parameters[i].scriptName);
  return form + ")";
}

std::string_view LimitOf(std::string_view function, std::string_view name) {
  std::string_view reason;
  for (const Limit& limit : kLimits) {
    if (limit.moduleName != name) continue;
    if (limit.function == function) return limit.reason;
    if (limit.function.empty()) reason = limit.reason;
  }
  return reason.empty() ? "is a value the module cannot take" : reason;
}

}  // namespace

std::string ExplainRefusedCall(const RefusedCall& call) {
  const Signature* signature = SignatureOf(call.function);
  if (signature == nullptr) return {};
  const std::string function(call.function);
  const std::string_view name = NamedIn(call.message);
  if (Says(call.message, messages::kTextUsage)) {
    return function + " takes " + std::to_string(signature->parameters.size()) +
           " arguments, not " + std::to_string(call.argumentCount) + ": " +
           CallForm(*signature);
  }
  if (Says(call.message, messages::kConversionFailed)) {
    const std::string problem =
        call.problem.empty() ? std::string("the module ran out of memory")
                             : std::string(call.problem);
    return function + ": " + Subject(call, *signature, name) +
           " cannot be passed to the module: " + problem;
  }
  if (Says(call.message, messages::kValueRefused)) {
    return function + ": " + Subject(call, *signature, name) + " " +
           std::string(LimitOf(call.function, name));
  }
  if (Says(call.message, messages::kPathFailed)) {
    return function + ": " + Subject(call, *signature, "fileURL") +
           " is neither a local path nor a file: URL of this machine "
           "(file:///folder/name.swf), or is longer than 259 bytes as a "
           "local path";
  }
  if (Says(call.message, messages::kWriteFailed)) {
    return function + ": the movie could not be written to " +
           Subject(call, *signature, "fileURL") +
           ": its folder must exist and take new files, and the file, if "
           "there is one, must be writable";
  }
  return {};
}

std::string ShiftJisProblem(std::string_view engineText) {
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
             CodePointName(joined) +
             ") cannot be written in Shift-JIS, the module's text encoding";
    }
    if (*c >= 0xD800 && *c <= 0xDFFF)
      return "it holds a lone surrogate (" + CodePointName(*c) +
             "), which is half of a character";
    if (*c == 0)
      return "it holds a NUL character, which would cut the text short";
    const std::string_view character = engineText.substr(start, at - start);
    if (!Utf8ToCp932(character))
      return Quote(character) + " (" + CodePointName(*c) +
             ") cannot be written in Shift-JIS, the module's text encoding";
  }
  return "it cannot be written in Shift-JIS, the module's text encoding";
}

}  // namespace swfgen::host
