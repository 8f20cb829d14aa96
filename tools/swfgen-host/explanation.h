// The module's messages in English, in the terms of the script call they
// answer: the function, the argument as the script gives it, and why it was
// refused. The module's own (Japanese) message stays the Error's message;
// this line goes after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "swfgen/refusal.h"

namespace swfgen::host {

// An element the module asked for past the end of a genuine array.
struct ItemPastEnd {
  uint32_t index = 0;
  uint32_t count = 0;  // the array's elements
  // The array's index in the call's first argument (SWFGraph's record
  // set), when it is one of its records.
  std::optional<uint32_t> record;
};

struct RefusedCall {
  std::string_view function;  // "SWFText"
  int argumentCount = 0;
  // What the module refused; nothing when its message is none the module
  // gives.
  std::optional<Refusal> refusal;
  // Why the host could not convert the value the module asked for, when
  // that is what failed ("it is an object, not a text").
  std::string_view problem;
  // Set when the value that failed to convert was read past an array's end.
  std::optional<ItemPastEnd> pastEnd;
  // The arguments as they read in a script (a text quoted), or empty for
  // those that are no number, text or boolean.
  std::vector<std::string> values;
  // The texts among them as they are, for what the module reads of them.
  std::vector<std::optional<std::string>> texts;
};

// One English line for the call; empty when the refusal is not known.
std::string ExplainRefusedCall(const RefusedCall& call);

// Why an engine text cannot be passed to the module as Shift-JIS (code page
// 932) text: its first character without a form there.
std::string ShiftJisProblem(std::string_view engineText);
// The same in encoding.
std::string EncodingProblem(std::string_view engineText, TextCodePage encoding);

// An engine text as the module takes it in encoding; nothing when a
// character has no form there (for UTF-8: a lone surrogate, or a character
// beyond U+FFFF, which 16-bit codes cannot name).
std::optional<std::string> ModuleText(std::string_view engineText,
                                      TextCodePage encoding);

}  // namespace swfgen::host
