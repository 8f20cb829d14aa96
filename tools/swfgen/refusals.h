// The module's refusals in the user's words: which option, which value and
// which limit, ahead of the module's own (Japanese) message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "swfgen/refusal.h"

namespace swfgen::cli {

// The values the user gave, by option name ("--size" -> "5000").
using OptionValues = std::map<std::string, std::string>;

// An English sentence for what the module refused of a call that command
// made; refusal is nothing when the module's message is none it gives.
std::string ExplainRefusal(std::string_view command,
                           const std::optional<Refusal>& refusal,
                           const OptionValues& values);

}  // namespace swfgen::cli
