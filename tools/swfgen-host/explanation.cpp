/*
 * Turns a refused script call into one English line, and says why a script text has no form in an
 * encoding. ExplainRefusedCall looks up the function's form, and the kind of refusal then picks
 * the wording: argument counts, a failed conversion or the module's reason. Special wordings for a
 * text height and a column past a record's end are tried first and yield nothing when they do not
 * apply, so that the general sentence follows. The encoding half stands apart: ModuleText converts
 * or gives nothing, and EncodingProblem walks a text to name what stopped it.
 */
#include "explanation.h"

#include <optional>

#include "builders/leading_integer.h"
#include "platform.h"
#include "script_text.h"
#include "swfgen/refusal.h"

namespace swfgen::host {
namespace {

std::string N(int64_t value) { return std::to_string(value); }

// "height (argument 4, '5000')", "option[2] (textScale)"; the value left
// out without withValue.
std::string Subject(const RefusedCall& call, const FunctionForm& form,
                    Argument argument, bool withValue = true) {
  for (size_t i = 0; i < form.parameters.size(); ++i) {
    if (form.parameters[i].argument != argument) continue;
    std::string subject = std::string(form.parameters[i].scriptName) +
                          " (argument " + N(static_cast<int64_t>(i + 1));
    // values may be shorter than the parameter list, as when an optional argument is left out, so
    // the position is checked before it is used.
    if (withValue && i < call.values.size() && !call.values[i].empty())
      subject += ", " + call.values[i];
    return subject + ")";
  }
  // Reached when the argument is no parameter itself; its element name goes first, and NameOf
  // serves when that is empty.
  if (!ElementNameOf(argument).empty())
    return std::string(ElementNameOf(argument));
  return std::string(NameOf(argument));
}

// "SWFGraph(record, ..., sub[, option])".
std::string CallForm(const FunctionForm& form) {
  // Optional parameters are the last ones, and optional must not exceed the parameter count, or
  // this unsigned difference wraps. With 7 parameters and 1 optional, required is 6 and the
  // bracket opens before index 6, ahead of its comma.
  const size_t required = form.parameters.size() - form.optional;
  std::string text = std::string(form.name) + "(";
  for (size_t i = 0; i < form.parameters.size(); ++i) {
    if (i == required) text += "[";
    text += (i ? ", " : "") + std::string(form.parameters[i].scriptName);
  }
  return text + (form.optional ? "])" : ")");
}

// "6", "6 or 7" when the last may be left out, "6 to 8" for more.
std::string ArgumentCounts(const FunctionForm& form) {
  const size_t most = form.parameters.size();
  // The fewest arguments allowed: 8 parameters with 2 optional give "6 to 8".
  const std::string counts = N(static_cast<int64_t>(most - form.optional));
  if (form.optional == 0) return counts;
  return counts + (form.optional == 1 ? " or " : " to ") +
         N(static_cast<int64_t>(most));
}

// The position of argument among the parameters of form, if it is one.
std::optional<size_t> PositionOf(const FunctionForm& form, Argument argument) {
  for (size_t i = 0; i < form.parameters.size(); ++i)
    if (form.parameters[i].argument == argument) return i;
  return std::nullopt;
}

// SWFText reads its height from a text, as the C library reads a decimal
// number: what it read, when that is not the text itself ("no digits in
// 'big': the module reads 0").
std::optional<std::string> HeightRead(const RefusedCall& call,
                                      const FunctionForm& form,
                                      const ReasonWords& words) {
  if (form.function != ScriptFunction::Text) return std::nullopt;
  const std::optional<size_t> at = PositionOf(form, Argument::Height);
  // Only an argument given as a text can be misread; for a number the general sentence is enough.
  if (!at || *at >= call.texts.size() || !call.texts[*at]) return std::nullopt;
  const std::string& text = *call.texts[*at];
  const int32_t read = LeadingInteger(text);
  // When the number read prints as the very text given, the reading explains nothing more. A text
  // such as '012' read as 12 differs and is explained.
  if (std::to_string(read) == text) return std::nullopt;
  const std::string reads =
      "the module reads " + N(read) + ", and " + words.detail;
  // A text that read as 0 without a 0 in it gave no digits.
  if (read != 0 || text.find('0') != std::string::npos)
    return Subject(call, form, Argument::Height) + " " + words.verdict + ": " +
           reads;
  // values runs parallel to texts, so the same position serves both.
  const std::string quoted =
      call.values[*at].empty() ? std::string("its text") : call.values[*at];
  // Here the text holds no 0 and read as 0. 'a5' has a digit, but not where reading starts; 'big'
  // has none at all. The value is left out of the subject because it is quoted right after.
  const bool digits = text.find_first_of("123456789") != std::string::npos;
  return Subject(call, form, Argument::Height, false) +
         (digits ? ": no digits at the start of " : ": no digits in ") +
         quoted + ": " + reads;
}

// The label index of SWFGraph past the end of a record: its value, and the
// columns the record has.
std::optional<std::string> SubPastEnd(const RefusedCall& call,
                                      const FunctionForm& form) {
  // An overrun of an array that is not one of the records yields nothing, and Conversion uses its
  // general wording.
  if (form.function != ScriptFunction::Graph || !call.pastEnd ||
      !call.pastEnd->record)
    return std::nullopt;
  const ItemPastEnd& item = *call.pastEnd;
  const std::optional<size_t> sub = PositionOf(form, Argument::Sub);
  // The script's own spelling of the index is preferred; the index the module asked for stands in
  // when there is none.
  const std::string index =
      sub && *sub < call.values.size() && !call.values[*sub].empty()
          ? call.values[*sub]
          : N(item.index);
  // No columns is a case of its own because count is unsigned: 0 - 1 would print as 4294967295. A
  // count of 3 reads "3 columns (0 to 2)".
  const std::string columns =
      item.count == 0 ? "no columns"
      : item.count == 1
          ? "1 column (0)"
          : N(item.count) + " columns (0 to " + N(item.count - 1) + ")";
  const std::optional<size_t> records = PositionOf(form, Argument::RecordSet);
  const std::string record =
      std::string(records ? form.parameters[*records].scriptName : "record") +
      "[" + N(*item.record) + "]";
  return Subject(call, form, Argument::Sub) + " names column " + index +
         ", but " + record + " has " + columns;
}

std::string Conversion(const RefusedCall& call, const FunctionForm& form,
                       Argument argument) {
  // A cell that failed because the column does not exist is better explained by the column
  // argument, so this goes before the general problem.
  if (argument == Argument::Cell)
    if (std::optional<std::string> past = SubPastEnd(call, form)) return *past;
  // An empty problem is worded as lack of memory, so a conversion that fails for another reason
  // has to set it.
  const std::string problem = call.problem.empty()
                                  ? std::string("the module ran out of memory")
                                  : std::string(call.problem);
  return Subject(call, form, argument) +
         " cannot be passed to the module: " + problem;
}

// Words a refusal of a value, a path or a write. Without a known reason, only the argument is
// named.
std::string Refused(const RefusedCall& call, const FunctionForm& form,
                    const Refusal& refusal) {
  const RefusalReason* reason = ReasonFor(form.function, refusal);
  if (reason == nullptr)
    return Subject(call, form, refusal.argument) +
           " is a value the module cannot take";
  const ReasonWords words = WordsOf(*reason);
  // This compares the whole refusal, kind and argument. HeightRead gives nothing for functions
  // other than Text, whose heights get the general sentence.
  if (refusal == ValueRefused(Argument::Height))
    if (std::optional<std::string> read = HeightRead(call, form, words))
      return *read;
  if (refusal.kind == RefusalKind::Write)
    return "the movie " + words.verdict + " to " +
           Subject(call, form, refusal.argument) + ": " + words.detail;
  return Subject(call, form, refusal.argument) + " " + words.Sentence();
}

}  // namespace

// The trailing return answers a kind outside the cases with an empty line, the same as for an
// unknown function or a missing refusal.
std::string ExplainRefusedCall(const RefusedCall& call) {
  const std::optional<ScriptFunction> function = FunctionNamed(call.function);
  if (!function || !call.refusal) return {};
  const FunctionForm& form = FormOf(*function);
  const Refusal& refusal = *call.refusal;
  const std::string name(form.name);
  switch (refusal.kind) {
    case RefusalKind::Usage:
      return name + " takes " + ArgumentCounts(form) + " arguments, not " +
             N(call.argumentCount) + ": " + CallForm(form);
    case RefusalKind::Conversion:
      return name + ": " + Conversion(call, form, refusal.argument);
    case RefusalKind::Value:
    case RefusalKind::Path:
    case RefusalKind::Write:
      return name + ": " + Refused(call, form, refusal);
  }
  return {};
}

namespace {

// The words that name encoding in a problem.
std::string CannotBeWritten(TextCodePage encoding) {
  // Each wording starts with the parenthesis that closes the one EncodingProblem opens before the
  // code point's name. Shift-JIS leaves the switch for the final return.
  switch (encoding) {
    case TextCodePage::ShiftJis:
      break;
    case TextCodePage::Western:
      return ") cannot be written in code page 1252, the host's text encoding";
    case TextCodePage::Utf8:
      return ") lies beyond U+FFFF, which the module's 16-bit codes cannot "
             "name";
  }
  return ") cannot be written in Shift-JIS, the module's text encoding";
}

// One character of the engine's text in encoding.
bool Converts(std::string_view character, char32_t c, TextCodePage encoding) {
  switch (encoding) {
    case TextCodePage::ShiftJis:
      break;
    case TextCodePage::Western:
      return Utf8ToCp1252(character).has_value();
    case TextCodePage::Utf8:
      // The bound alone is enough, since EncodingProblem has dealt with surrogates before it asks.
      return c <= 0xFFFF;
  }
  return Utf8ToCp932(character).has_value();
}

}  // namespace

std::string ShiftJisProblem(std::string_view engineText) {
  return EncodingProblem(engineText, TextCodePage::ShiftJis);
}

// Meant for a text whose conversion has already failed: it returns a problem even when no
// character is at fault.
std::string EncodingProblem(std::string_view engineText,
                            TextCodePage encoding) {
  for (size_t at = 0; at < engineText.size();) {
    const size_t start = at;
    // Decoding moves at past the character, which is what advances the loop. The checks below need
    // surrogates to come through as code points.
    std::optional<char32_t> c = DecodeUtf8(engineText, at, true);
    if (!c) return "it is not a well-formed text";
    // A pair of surrogates is one character beyond U+FFFF.
    size_t next = at;
    // The look ahead uses its own cursor, so at still stands after the first character when no
    // pair follows.
    std::optional<char32_t> low = DecodeUtf8(engineText, next, true);
    if (*c >= 0xD800 && *c <= 0xDBFF && low && *low >= 0xDC00 &&
        *low <= 0xDFFF) {
      // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. No encoding is tried, as neither
      // code page has characters beyond U+FFFF and the 16-bit codes cannot name them.
      const char32_t joined = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
      return Quote(Utf8Text(engineText.substr(start, next - start))) + " (" +
             CodePointName(joined) + CannotBeWritten(encoding);
    }
    // Pairs have been handled above, so a surrogate of either half is alone here.
    if (*c >= 0xD800 && *c <= 0xDFFF)
      return "it holds a lone surrogate (" + CodePointName(*c) +
             "), which is half of a character";
    // NUL has a form in all three encodings, so Converts would let it pass.
    if (*c == 0)
      return "it holds a NUL character, which would cut the text short";
    const std::string_view character = engineText.substr(start, at - start);
    if (!Converts(character, *c, encoding))
      return Quote(character) + " (" + CodePointName(*c) +
             CannotBeWritten(encoding);
  }
  return "it cannot be written in " +
         std::string(encoding == TextCodePage::ShiftJis
                         ? "Shift-JIS, the module's text encoding"
                         : "the host's text encoding");
}

// An empty text gives an empty string, not nothing.
std::optional<std::string> ModuleText(std::string_view engineText,
                                      TextCodePage encoding) {
  switch (encoding) {
    case TextCodePage::ShiftJis:
      break;
    case TextCodePage::Western:
      return Utf8ToCp1252(engineText);
    case TextCodePage::Utf8:
      for (size_t at = 0; at < engineText.size();) {
        const std::optional<char32_t> c = DecodeUtf8(engineText, at, true);
        // A pair of surrogates fails at its first half, so the two need not be joined here as in
        // EncodingProblem.
        if (!c || *c > 0xFFFF || (*c >= 0xD800 && *c <= 0xDFFF))
          return std::nullopt;
      }
      return std::string(engineText);
  }
  return Utf8ToCp932(engineText);
}

}  // namespace swfgen::host
