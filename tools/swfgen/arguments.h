// The command line as the parser reads it, each option spelt one way, as
// the render tools read theirs (tools/render/options.mjs):
//   -o FILE, -oFILE, -o=FILE, --output FILE and --output=FILE mean the same;
//   a repeated option takes its last value (the parser's policy);
//   -- ends the options; a lone - is an argument;
//   an old option name is read as its new one, with a one-line notice;
//   a misspelt subcommand or option is answered with the closest one there
//   is.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swfgen::cli {

// The known word that word most likely misspells: the one that starts with
// it, or the nearest within two edits (one for short words); nothing when
// none or several are as near.
std::optional<std::string> Closest(std::string_view word,
                                   const std::vector<std::string>& known);

struct Arguments {
  std::vector<std::string> words;    // for the parser, the program first
  std::vector<std::string> notices;  // "--frames is now --length ..."
  // Set when the words cannot be parsed: the subcommand they name (empty
  // before one) and what is wrong.
  std::optional<std::string> problem;
  std::string subcommand;
};

// words (the program first) as the parser of app takes them.
Arguments ReadArguments(const CLI::App& app, std::vector<std::string> words);

// The one line for an unknown subcommand word of app.
std::string UnknownSubcommand(const CLI::App& app, const std::string& word);

}  // namespace swfgen::cli
