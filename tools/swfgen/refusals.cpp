/*
 * Turns a message from the module into one English sentence for the user. RefusalOf sorts the
 * message into a kind first; usage, write and path refusals get fixed sentences, while a value
 * refusal is looked up in a table by subcommand and argument. The row found supplies the option to
 * blame and the reason, and the value the user typed is put between them. Nothing here checks a
 * value itself: the limits only appear in the wording, built from the shared constants so that the
 * text follows them when they change.
 */
#include "refusals.h"

#include <optional>
#include <string>
#include <vector>

#include "swfgen/limits.h"
#include "swfgen/refusal.h"

namespace swfgen::cli {
namespace {

// What the module's limits mean for one option of one subcommand. The
// numbers are the module's own; the command-line tests pin each at its
// boundary.
struct Limit {
  std::string_view command;  // "" for every subcommand without a row
  Argument argument;
  std::string_view option;  // "" when no single option is to blame
  // Owned text, because most reasons are joined at run time from literals and numbers, whereas the
  // two views above point at literals. It is either a whole sentence, when option is empty, or a
  // predicate that has to read on from the option and its value.
  std::string reason;
};

std::string N(int64_t value) { return std::to_string(value); }

// Built once, on the first call, and shared by later ones; the rows hand out pointers in
// ExplainRefusal, so the list has to stay constant. A new row needs a reason phrased to match its
// option field: "is out of range..." after an option, a full sentence without one.
const std::vector<Limit>& Limits() {
  static const std::vector<Limit> kLimits = {
      {"", Argument::Height, "--size",
       "is out of range: a text height is " + N(kMinTextHeight) + " to " +
           N(kMaxTextHeight) + " px (SWF keeps it in 16 bits of twips)"},
      {"text", Argument::Text, "",
       "the text does not fit in one movie: its characters and outlines "
       "need more than the movie's 16-bit ids and offsets can hold; use "
       "fewer or simpler characters"},
      {"moving", Argument::Text, "",
       "the animation does not fit in one movie: at most " +
           N(kMaxMovingCharacters) +
           " characters are placed, a character's advance is at most " +
           N(kMaxGlyphAdvance) + " px (" + N(kMaxGlyphAdvanceTwips) +
           " twips), and the characters and outlines must fit the movie's "
           "16-bit ids and offsets"},
      {"moving", Argument::TotalFrame, "--length",
       "is out of range: a movie holds at most " + N(kMaxFrames) + " frames"},
      {"moving", Argument::TextScale, "--glyph-scale",
       "is too large: a character's matrix holds scales up to " +
           N(kMaxScalePercent) + " % (its 16.16 scale in 31 bits)"},
      {"moving", Argument::TextAlpha, "--alpha",
       "is out of range: the fade must start at an opacity the colour "
       "transform can hold (" +
           N(kMinAlphaPercent) + " to " + N(kMaxAlphaPercent) + " %)"},
      {"moving", Argument::Dx, "--dx",
       "moves the characters beyond the coordinates a matrix can hold"},
      {"moving", Argument::Dy, "--dy",
       "moves the characters beyond the coordinates a matrix can hold"},
      {"graph", Argument::Width, "--width",
       "is out of range: a chart is 0 to " + N(kMaxGraphWidth) +
           " px wide (its axis is one shape edge of at most " +
           N(kEdgeDeltaMax) + " twips)"},
      {"graph", Argument::Height, "--height",
       "is out of range: a chart is 0 to " + N(kMaxGraphHeight) +
           " px high (its axis is one shape edge of at most " +
           N(kEdgeDeltaMax) + " twips)"},
      {"graph", Argument::RecordSet, "",
       "the table does not fit in one chart movie: its bars must stay "
       "within the stage's coordinates, the legend must leave room for the "
       "plot, and with --fit every legend name and value must fit the "
       "stage at " +
           N(kMinGraphFitHeight) + " px"},
      {"graph", Argument::Title, "--title",
       "is too long: its characters and the labels' need more than the "
       "movie's 16-bit ids and offsets can hold, or with --fit it is wider "
       "than the stage at " +
           N(kMinGraphFitHeight) + " px"},
      {"graph", Argument::Sub, "--label",
       "gives a label that makes its title line wider than the stage, even "
       "fitted at " +
           N(kMinGraphFitHeight) + " px"},
      {"graph", Argument::Option, "--slide-seconds",
       "makes more frames than a movie holds: " + N(kGraphFrameRate) +
           " a second for every slide, at most " + N(kMaxFrames)},
  };
  return kLimits;
}

// Gives "--size 5000" when the user set the option and plain "--size" when it was left at its
// default, so the sentence reads properly either way.
std::string Subject(std::string_view option, const OptionValues& values) {
  std::string subject(option);
  const auto value = values.find(std::string(option));
  if (value != values.end()) subject += " " + value->second;
  return subject;
}

}  // namespace

std::string ExplainRefusal(std::string_view command, std::string_view message,
                           const OptionValues& values) {
  const std::optional<Refusal> refusal = RefusalOf(message);
  // A usage message names no argument (the command line never gives one).
  if (!refusal || refusal->kind == RefusalKind::Usage)
    return "the module refused the call (no reason given)";
  // The module writes into a folder of the command line's own, which then
  // puts the movie in place.
  if (refusal->kind == RefusalKind::Write)
    return "the module could not write the movie: the system's temporary "
           "folder refused it (is it full?)";
  if (refusal->kind == RefusalKind::Path)
    return "the module cannot take the path of the system's temporary "
           "folder (it takes at most " +
           N(kLocalPathSize - 1) + " bytes)";
  if (refusal->kind == RefusalKind::Value) {
    // A subcommand's own row before the one for every subcommand.
    const Limit* found = nullptr;
    // The loop runs to the end instead of stopping at the first match, since the general row may
    // stand before the specific one. For graph and Height it first meets the "--size" row and then
    // replaces it with the "--height" row; for moving and Height the "--size" row stays.
    for (const Limit& limit : Limits()) {
      if (limit.argument != refusal->argument) continue;
      if (limit.command == command) found = &limit;
      // The null test keeps a general row from displacing a subcommand's own row found earlier, so
      // the order of the table does not matter.
      if (limit.command.empty() && found == nullptr) found = &limit;
    }
    if (found != nullptr && found->option.empty())
      return std::string(found->reason);
    if (found != nullptr)
      return Subject(found->option, values) + " " + std::string(found->reason);
  }
  // Also reached by a value refusal without a matching row, such as Title under text; the user
  // then learns at least which argument was refused.
  return "the module refused the call (" +
         std::string(NameOf(refusal->argument)) + ")";
}

}  // namespace swfgen::cli
