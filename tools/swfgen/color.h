// Colours as people write them, turned into the module's form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace swfgen::cli {

// "#RRGGBB" (upper case, what the module reads) for #RRGGBB, #RGB or a CSS
// colour name in any case; nothing for anything else.
std::optional<std::string> ModuleColor(std::string_view text);

// "name #RRGGBB" for every CSS colour name, one a line, by name.
std::string ColorList();

// Why text is not a colour, for the option's message.
std::string ColorProblem(std::string_view text);

}  // namespace swfgen::cli
