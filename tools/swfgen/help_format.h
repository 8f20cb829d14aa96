// The help of every subcommand as a terminal (and the man page) shows it:
// CLI11's layout, an option's name in a column of its own, with every line
// wrapped at the width ($COLUMNS when it is set, else 80 columns), the
// descriptions under their column.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace swfgen::cli {

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();

  std::string make_option(const CLI::Option* option,
                          bool positional) const override;
  std::string make_subcommand(const CLI::App* subcommand) const override;
  std::string make_expanded(const CLI::App* sub) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;

 private:
  // "  NAME      description", the description wrapped under its column.
  std::string Entry(const std::string& name, const std::string& description,
                    size_t width) const;

  size_t width_;
  mutable size_t indent_ = 0;  // of what is being expanded
};

// text wrapped at width columns: each line of it at its spaces, the lines
// after the first of each indented by indent columns, or by as much as the
// line itself is indented when indent is npos.
std::string Wrapped(const std::string& text, size_t width,
                    size_t indent = std::string::npos);

}  // namespace swfgen::cli
