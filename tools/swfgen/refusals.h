// The module's refusals in the user's words: which option, which value and
// which limit, ahead of the module's own (Japanese) message.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace swfgen::cli {

// The values the user gave, by option name ("--size" -> "5000").
using OptionValues = std::map<std::string, std::string>;

// An English sentence for the module's message about a call that command
// made.
std::string ExplainRefusal(std::string_view command, std::string_view message,
                           const OptionValues& values);

}  // namespace swfgen::cli
