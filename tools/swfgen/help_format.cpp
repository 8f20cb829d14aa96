/*
 * Builds the help by overriding pieces of CLI11's formatter and wrapping what they produce.
 * Options and subcommands go through Entry, which sets the name in one column and wraps the
 * description under the next, while descriptions and footers go straight to Wrapped. Words are
 * measured in terminal columns, not bytes, against a width read once when the formatter is built.
 * An indent counter, raised while a group is expanded, narrows the options inside it.
 */
#include "help_format.h"

#include <algorithm>
#include <cstdlib>

#include "swfgen-host/script_text.h"

namespace swfgen::cli {
namespace {

constexpr size_t kDefaultWidth = 80;
// Narrower than this, the descriptions' column would hold a word a line.
constexpr size_t kMinWidth = 50;

// Text that is not a number parses as 0 and, like a negative value, gives the default; COLUMNS=30
// is raised to 50.
size_t HelpWidth() {
  const char* columns = std::getenv("COLUMNS");
  const long width = columns != nullptr ? std::strtol(columns, nullptr, 10) : 0;
  if (width <= 0) return kDefaultWidth;
  return std::max(kMinWidth, static_cast<size_t>(width));
}

// The columns text takes on a terminal: the East Asian wide characters
// (kana, ideographs, full-width forms) two each.
size_t Columns(std::string_view text) {
  // The loop relies on DecodeUtf8 to move at past what it decodes; an undecodable byte is stepped
  // over here as one column.
  size_t columns = 0;
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = DecodeUtf8(text, at);
    if (!c) {
      ++at, ++columns;
      continue;
    }
    const bool wide =
        (*c >= 0x1100 && *c <= 0x115F) || (*c >= 0x2E80 && *c <= 0xA4CF) ||
        (*c >= 0xAC00 && *c <= 0xD7A3) || (*c >= 0xF900 && *c <= 0xFAFF) ||
        (*c >= 0xFF00 && *c <= 0xFF60) || (*c >= 0xFFE0 && *c <= 0xFFE6);
    columns += wide ? 2 : 1;
  }
  return columns;
}

// One line of text wrapped at its spaces, its later lines indented.
std::string WrappedLine(std::string_view line, size_t width, size_t indent) {
  if (indent == std::string::npos)
    indent = std::min(line.find_first_not_of(' '), line.size());
  std::string out;
  size_t column = 0;
  for (size_t at = 0; at < line.size();) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    const std::string_view word = line.substr(start, end - start);
    // The first word keeps the line's leading spaces and is never moved down. At width 10, "  ab
    // cdefgh" breaks before its second word, since 4 + 1 + 6 is 11.
    const size_t gap = out.empty() ? start : start - at;
    if (!out.empty() && column + gap + Columns(word) > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else {
      out.append(gap, ' ');
      column += gap;
    }
    out += word;
    column += Columns(word);
    at = end;
  }
  return out;
}

}  // namespace

std::string Wrapped(const std::string& text, size_t width, size_t indent) {
  std::string out;
  // The bound is inclusive so that empty text, or the empty piece after a final newline, still
  // gets its pass.
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    out +=
        WrappedLine(std::string_view(text).substr(at, end - at), width, indent);
    if (end < text.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

HelpFormatter::HelpFormatter() : width_(HelpWidth()) {}

std::string HelpFormatter::Entry(const std::string& name,
                                 const std::string& description,
                                 size_t width) const {
  const size_t column = get_column_width();
  std::string entry = "  " + name;
  if (description.empty()) return entry + "\n";
  // A name reaching the column would touch its description, which then starts on the next line.
  if (Columns(entry) >= column)
    entry += '\n' + std::string(column, ' ');
  else
    entry.append(column - Columns(entry), ' ');
  // Wrapped as if it began at the column, which the entry already fills.
  const std::string body =
      Wrapped(std::string(column, ' ') + description, width, column);
  return entry + body.substr(column) + "\n";
}

std::string HelpFormatter::make_option(const CLI::Option* option,
                                       bool positional) const {
  // At 80 columns an option one group deep gets 78; the min keeps the unsigned subtraction from
  // wrapping round.
  return Entry(make_option_name(option, positional) + make_option_opts(option),
               make_option_desc(option), width_ - std::min(width_, indent_));
}

std::string HelpFormatter::make_subcommand(const CLI::App* subcommand) const {
  return Entry(subcommand->get_display_name(true),
               subcommand->get_description(), width_);
}

std::string HelpFormatter::make_expanded(const CLI::App* sub) const {
  // CLI11 indents what it expands (an option group, "Pages and pictures")
  // by two columns more.
  indent_ += 2;
  std::string expanded = CLI::Formatter::make_expanded(sub);
  indent_ -= 2;
  return expanded;
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  return Wrapped(CLI::Formatter::make_description(app), width_);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  return Wrapped(CLI::Formatter::make_footer(app), width_);
}

}  // namespace swfgen::cli
