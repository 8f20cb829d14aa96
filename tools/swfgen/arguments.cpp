/*
 * Rewrites command-line words into the one spelling the parser expects, and finds the first option
 * or subcommand that is unknown so it can be answered with a suggestion. ReadArguments walks the
 * program's own options up to the subcommand, then that subcommand's, through the same
 * ReadOptions, which edits the words in place and collects notices or a problem in Arguments.
 * Nothing is parsed here: options are only looked up in the CLI::App, so they must be registered
 * before the call.
 */
#include "arguments.h"

#include <algorithm>
#include <cstdlib>

#include "output_format.h"

namespace swfgen::cli {
namespace {

// An option name that changed, and the subcommand it belongs to.
struct Rename {
  std::string_view subcommand;
  std::string_view old;
  std::string_view now;
  // The old name is an option of its own where the command writes a
  // picture: --scale is then the picture's.
  bool notForPictures = false;
};

constexpr Rename kRenames[] = {
    {"moving", "--frames", "--length"},
    {"moving", "--scale", "--glyph-scale", true},
};

// True when the words name a picture as the output (-o x.png, --format gif).
bool WritesPicture(const std::vector<std::string>& words) {
  const auto picture = [](const std::optional<OutputFormat>& format) {
    return format && format->kind == OutputKind::Image;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--") break;
    // Empty after the last word, so a trailing -o is looked up with an empty path rather than read
    // past the end.
    const std::string next = i + 1 < words.size() ? words[i + 1] : "";
    if ((w == "-o" || w == "--output") && picture(FormatOfPath(next)))
      return true;
    if (w.starts_with("--output=") && picture(FormatOfPath(w.substr(9))))
      return true;
    // The attached short form: -ox.png is cut after two characters and -o=x.png after three.
    if (w.starts_with("-o") && !w.starts_with("--") && w.size() > 2 &&
        picture(FormatOfPath(w.substr(w[2] == '=' ? 3 : 2))))
      return true;
    if (w == "--format" && picture(FormatNamed(next))) return true;
    if (w.starts_with("--format=") && picture(FormatNamed(w.substr(9))))
      return true;
  }
  return false;
}

// The edits (insertions, deletions, substitutions, swaps of neighbours)
// that turn a into b.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; the first
  // row and column are pure insertions or deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1,
                                     std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] =
          std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped count as one edit: txet against text costs 1 here, where
      // substitutions alone would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The options of command that a word may name, its option groups' among
// them.
std::vector<const CLI::Option*> OptionsOf(const CLI::App& command) {
  // CLI11 keeps an option group as a subcommand without a name, so the recursion enters nameless
  // ones and leaves real subcommands out.
  std::vector<const CLI::Option*> options = command.get_options(
      [](const CLI::Option* option) { return option->nonpositional(); });
  for (const CLI::App* group : command.get_subcommands({}))
    if (group->get_name().empty())
      for (const CLI::Option* option : OptionsOf(*group))
        options.push_back(option);
  return options;
}

std::optional<std::string> UnknownOption(const CLI::App& command,
                                         const std::string& name) {
  std::vector<std::string> known;
  const bool isLong = name.starts_with("--");
  for (const CLI::Option* option : OptionsOf(command)) {
    for (const std::string& n : option->get_lnames())
      if (isLong) known.push_back("--" + n);
    for (const std::string& n : option->get_snames())
      if (!isLong) known.push_back("-" + n);
  }
  const std::optional<std::string> guess = Closest(name, known);
  return "unknown option " + name +
         (guess ? " (did you mean " + *guess + "?)" : "");
}

// The whole word must be a number, so -5 is an argument, while -5x is looked up as an option.
bool IsNumber(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0';
}

// With picture true, an entry marked notForPictures is passed over, so moving keeps --scale for a
// picture and reads it as --glyph-scale for a movie.
const Rename* RenameOf(std::string_view subcommand, std::string_view name,
                       bool picture) {
  for (const Rename& rename : kRenames)
    if (rename.subcommand == subcommand && rename.old == name &&
        !(picture && rename.notForPictures))
      return &rename;
  return nullptr;
}

// Reads the options of command from words[at]: each one known, spelt as
// the parser takes it. Returns the index after the last word it read.
size_t ReadOptions(const CLI::App& command, std::vector<std::string>& words,
                   size_t at, Arguments& arguments, bool untilArgument) {
  // Asked of all the words at once, since the output may be named after the option whose meaning
  // depends on it.
  const bool picture = WritesPicture(words);
  for (; at < words.size(); ++at) {
    std::string& word = words[at];
    if (word == "--") return words.size();
    if (word == "-" || !word.starts_with("-") || IsNumber(word)) {
      if (untilArgument) return at;
      continue;
    }
    const bool isLong = word.starts_with("--");
    // A short name is two characters and the rest its value; for a long one without an =, find
    // gives npos, which leaves the whole word as the name and inline_ empty.
    const size_t equals = isLong ? word.find('=') : 2;
    std::string name = word.substr(0, equals);
    std::string inline_ = equals < word.size() ? word.substr(equals) : "";
    if (const Rename* rename = RenameOf(arguments.subcommand, name, picture)) {
      arguments.notices.push_back(std::string(rename->old) + " is now " +
                                  std::string(rename->now) +
                                  "; the old name still works for now");
      name = rename->now;
    }
    const CLI::Option* option = command.get_option_no_throw(name);
    if (option == nullptr) {
      arguments.problem = UnknownOption(command, name);
      return words.size();
    }
    // -o=FILE is -oFILE; --output=FILE the parser takes as it is.
    if (!isLong && inline_.starts_with('=')) inline_.erase(0, 1);
    word = name + inline_;
    // The value is the next word, stepped over so that one starting with - is not looked up as an
    // option. Without a next word, at ends beyond words.size(), so a caller must test with < and
    // not !=.
    if (inline_.empty() && option->get_type_size_max() > 0) ++at;
  }
  return at;
}

}  // namespace

std::optional<std::string> Closest(std::string_view word,
                                   const std::vector<std::string>& known) {
  std::vector<std::string> starting;
  for (const std::string& k : known)
    if (k.starts_with(word)) starting.push_back(k);
  // A beginning that fits one known word wins at any distance: --gly gives --glyph-scale. Up to
  // three characters are too few to go by.
  if (starting.size() == 1 && word.size() > 3) return starting.front();
  const size_t allowed = word.size() <= 4 ? 1 : 2;
  std::optional<std::string> best;
  size_t bestDistance = allowed + 1;
  bool tie = false;
  for (const std::string& k : known) {
    const size_t distance = EditDistance(word, k);
    if (distance < bestDistance) {
      best = k, bestDistance = distance, tie = false;
    } else if (distance == bestDistance) {
      // Two equally near words leave nothing to choose between; a nearer one found later clears
      // the tie.
      tie = true;
    }
  }
  return best && !tie ? best : std::nullopt;
}

std::string UnknownSubcommand(const CLI::App& app, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({}))
    if (!command->get_name().empty()) names.push_back(command->get_name());
  const std::optional<std::string> guess = Closest(word, names);
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : ", ") + name;
  return "unknown subcommand '" + word + "'" +
         (guess ? " (did you mean " + *guess + "?)" : "") +
         "; the subcommands are " + list;
}

Arguments ReadArguments(const CLI::App& app, std::vector<std::string> words) {
  Arguments arguments;
  // Starts after the program's name and stops at the first argument, the subcommand.
  // arguments.subcommand is still empty, so no renaming applies here.
  size_t at = ReadOptions(app, words, 1, arguments, true);
  if (!arguments.problem && at < words.size()) {
    const CLI::App* command = nullptr;
    for (const CLI::App* named : app.get_subcommands({}))
      if (!named->get_name().empty() && named->get_name() == words[at])
        command = named;
    if (command == nullptr) {
      arguments.problem = UnknownSubcommand(app, words[at]);
    } else {
      arguments.subcommand = words[at];
      // render and preview read their own options.
      if (!command->get_prefix_command())
        ReadOptions(*command, words, at + 1, arguments, false);
    }
  }
  arguments.words = std::move(words);
  return arguments;
}

}  // namespace swfgen::cli
