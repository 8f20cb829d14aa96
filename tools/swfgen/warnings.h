// Who speaks for a subcommand, and what it says of what it was given
// before any work: a problem, a warning for what will come out otherwise
// than asked, or a notice. A warning is said at once, or under --strict
// kept and refused once the checks are done (exit 2, nothing written), in
// the render tools' words:
//   swfgen text: WARNING; WARNING; --strict makes that an error
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace swfgen::cli {

// A file name as messages show it: what a terminal would act on or hide is
// written as an escape instead, so that a name cannot start a line of its
// own ("evil\nwrote fake.swf") or reorder or recolour what follows. Line
// breaks and tabs are \n, \r and \t; the other C0 controls, DEL and bytes
// that are not UTF-8 are \xHH; C1 controls, the line and paragraph
// separators and the bidirectional controls are \uHHHH. The render tools
// show names alike (tools/render/shown-path.mjs).
std::string ShownPath(std::string_view path);

// Takes one line (which may hold line breaks of its own).
using Say = std::function<void(const std::string& line)>;

// Says a line on standard error.
void SayOnStandardError(const std::string& line);

// The start of every line ("swfgen text", "swfgen batch: jobs.csv:3") and
// where the lines go.
struct Speaker {
  std::string name;
  Say say = SayOnStandardError;

  // Says "NAME: problem"; returns code.
  int Problem(const std::string& problem, int code) const;
};

class Warnings {
 public:
  Warnings(Speaker speaker, bool strict);

  void Warn(const std::string& warning);
  // A line that is no warning: --strict lets it pass.
  void Notice(const std::string& notice) const;
  // Once every check is done: 0, or under --strict after a warning the
  // usage exit code, with the warnings said as one error.
  int Settle();

  const Speaker& speaker() const { return speaker_; }

 private:
  Speaker speaker_;
  bool strict_;
  std::vector<std::string> kept_;
};

}  // namespace swfgen::cli
