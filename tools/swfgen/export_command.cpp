/*
 * Turns an SWF movie into an SVG or HTML page or a Lottie animation, and prints a report on a
 * movie for inspect. An export reads the bytes, parses and plays them into a ReadBack, checks the
 * web options against the format, renders the page as one string in memory and hands it to an
 * OutputSet to write and commit. Inspect parses for its report and does not play the movie. The
 * helpers report a problem through the Speaker they are given and return nothing, so their callers
 * only pass on an exit code. Bad input or options end with kUsage, a failed output with kFailed.
 */
#include "export_command.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "input_file.h"
#include "output_format.h"
#include "playback/dotlottie.h"
#include "playback/export.h"
#include "playback/inspect.h"
#include "playback/lottie.h"
#include "playback/movie_error.h"
#include "playback/read_movie.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

namespace pb = playback;

// 2 for what was given (a damaged or unsupported movie, bad options), 1
// when the file cannot be written.
constexpr int kUsage = host::kUsageExit;
constexpr int kFailed = 1;

const Speaker kExport{"swfgen export"};
const Speaker kInspect{"swfgen inspect"};

// An id for the page's elements from the movie's bytes, so that two
// exports pasted into one page keep theirs apart.
std::string PageId(const std::string& bytes) {
  // 32-bit FNV-1a: the unsigned product wraps by design, and the same bytes give the same id on
  // every run. Two exports of one movie therefore share an id unless --id sets them apart.
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  char id[16];
  // The leading letter is needed because an XML id may not start with a digit. The low 24 bits are
  // kept, so the id is seven characters long: with no bytes at all the hash stays 0x811c9dc5 and
  // the id is "s1c9dc5".
  std::snprintf(id, sizeof id, "s%06x", hash & 0xFFFFFF);
  return id;
}

// A name that is an XML id and a CSS identifier as it stands, so that the
// page's style and references hold it without escapes.
bool GoodId(const std::string& id) {
  // The empty test must come before id[0] is looked at. The casts to unsigned char matter too:
  // isalpha and isalnum are undefined for the negative values a plain char can hold.
  if (id.empty() || id.size() > 64 ||
      !std::isalpha(static_cast<unsigned char>(id[0])))
    return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// The options that do not fit the format asked for.
std::optional<std::string> Misfit(const std::string& format,
                                  const WebOptions& web) {
  // Checked ahead of the format, so a malformed id gets this message even for Lottie, where a
  // well-formed one is refused further down. An empty id means none was given.
  if (!web.id.empty() && !GoodId(web.id))
    return "--id " + Quote(web.id) +
           ": give a letter, then letters, digits, - or _, 64 at most";
  const bool lottie = format == "lottie" || format == "dotlottie";
  if (format == "html") {
    if (web.animate) return "--animate is for SVG: a page always plays";
    if (!web.frame.empty()) return "--frame is for a still SVG";
  } else if (lottie) {
    if (web.animate) return "--animate is for SVG: a Lottie animation plays";
    if (!web.frame.empty()) return "--frame is for a still SVG";
    if (web.fragment) return "--fragment is for an HTML page";
    if (web.responsive) return "--responsive is for an SVG or HTML page";
    if (!web.id.empty()) return "--id is for an SVG or HTML page";
  } else {
    // SVG is what remains here. It may be still or animated, but --frame only makes sense for the
    // still one, hence the test of the pair.
    if (web.smooth) return "--smooth is for an HTML page or a Lottie animation";
    if (web.fragment) return "--fragment is for an HTML page";
    if (web.animate && !web.frame.empty())
      return "--frame picks the frame of a still SVG, not of --animate";
  }
  return std::nullopt;
}

// The page format of -o and --format for export; nothing, with the
// problem said, for any other.
std::optional<std::string> ExportFormat(const std::string& output,
                                        const WebOptions& web) {
  // --format wins over the extension; the path is looked at only when no format was named.
  std::optional<OutputFormat> format =
      web.format.empty() ? FormatOfPath(output) : FormatNamed(web.format);
  // A format that is known but is not a page, such as a picture, falls through to the same message
  // as an unknown one.
  if (format && format->kind == OutputKind::Page)
    return std::string(format->name);
  kExport.Problem("cannot tell the format of " + Quote(ShownPath(output)) +
                      ": name it " + ExtensionsOf({OutputKind::Page}) +
                      ", or give --format",
                  kUsage);
  return std::nullopt;
}

// Runs body, which reads the movie called name; false, with the problem
// said, when it throws.
template <class Body>
bool Reading(const Speaker& speaker, const std::string& name, Body body) {
  // Only MovieError is turned into a message; any other exception passes through to the caller.
  try {
    body();
    return true;
  } catch (const pb::MovieError& e) {
    const bool damaged = e.kind() == pb::MovieError::Kind::Malformed;
    speaker.Problem(
        ShownPath(name) + (damaged ? " is damaged: " : ": ") + e.what(),
        kUsage);
    return false;
  }
}

}  // namespace

// The title an animation carries inside a dotLottie file: "out/title.lottie" gives "title", and
// standard output, which has no name, gives a fixed word.
std::string AnimationName(const std::string& output) {
  if (output == "-") return "animation";
  return std::filesystem::path(output).stem().string();
}

namespace {

// A view, not a copy: the string must outlive the span and stay unchanged while it is used.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

// Parses and plays a movie, keeping its bytes alongside the result because ExportPage derives the
// default page id from them. Warnings do not make it fail: they are said once the movie has been
// read, and the result is still returned.
std::optional<ReadBack> ReadBackMovie(const Speaker& speaker,
                                      const std::string& name,
                                      std::string bytes) {
  ReadBack back;
  // Moved before parsing, so that the span handed to ReadMovie views the string held in back and
  // not the emptied parameter.
  back.bytes = std::move(bytes);
  const bool read = Reading(speaker, name, [&] {
    back.movie = pb::ReadMovie(Span(back.bytes));
    back.playback = pb::Play(back.movie);
  });
  if (!read) return std::nullopt;
  // What is drawn otherwise than the movie's player would: said, with the
  // movie's own words (a font's name) escaped as a file name is.
  for (const std::string& warning : back.movie.warnings)
    speaker.say(speaker.name + ": " + ShownPath(name) + ": " +
                ShownPath(warning));
  return back;
}

// Turns the frame as people count it, from 1, into the index from 0 that the playback uses. error
// is set only when nothing is returned.
std::optional<uint32_t> ChosenFrame(const std::string& value,
                                    const pb::Playback& playback,
                                    std::string& error) {
  const size_t frames = playback.frameCount;
  if (value.empty()) return pb::DefaultFrame(playback);
  if (value == "first") return 0;
  if (value == "last") return static_cast<uint32_t>(frames - 1);
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // Trailing text leaves end short of the terminator, so "12x" is refused, and so is "abc", where
  // nothing was read. A number too large for long comes back as LONG_MAX and fails the upper
  // bound.
  if (*end || n < 1 || static_cast<size_t>(n) > frames) {
    error = "--frame " + Quote(value) + ": give first, last or 1 to " +
            std::to_string(frames);
    return std::nullopt;
  }
  // In a movie of 10 frames "1" becomes 0 and "10" becomes 9, the same index as "last".
  return static_cast<uint32_t>(n - 1);
}

// Renders the page in memory and writes no file, so a refusal here leaves the output untouched.
// format must be a page format's name: anything but lottie, dotlottie and html is rendered as SVG.
std::optional<std::string> ExportPage(const Speaker& speaker,
                                      const ReadBack& back,
                                      const std::string& format,
                                      const WebOptions& web) {
  if (std::optional<std::string> misfit = Misfit(format, web)) {
    speaker.Problem(*misfit, kUsage);
    return std::nullopt;
  }
  pb::ExportOptions options;
  std::string error;
  // With no --frame, options.frame stays unset and the choice is left to the writer; ChosenFrame's
  // own default is not used on this path.
  if (!web.frame.empty()) {
    options.frame = ChosenFrame(web.frame, back.playback, error);
    if (!options.frame) {
      speaker.Problem(error, kUsage);
      return std::nullopt;
    }
  }
  options.animate = web.animate;
  options.scale = web.scale;
  options.slideSeconds = web.slideSeconds;
  options.smooth = web.smooth;
  options.fragment = web.fragment;
  // The id given by the user has already passed GoodId in Misfit, so it can go into the page
  // without escapes.
  options.id = web.id.empty() ? PageId(back.bytes) : web.id;
  options.responsive = web.responsive;
  options.transparent = web.transparent;
  try {
    if (format == "lottie" || format == "dotlottie") {
      pb::LottieOptions lottie;
      lottie.smooth = web.smooth;
      lottie.transparent = web.transparent;
      lottie.slideSeconds = web.slideSeconds;
      std::string json = pb::WriteLottie(back.movie, back.playback, lottie);
      if (format == "lottie") return json;
      // dotLottie is a package around the same JSON, so both formats share one rendering; only the
      // package needs the name and whether the movie loops.
      return pb::WriteDotLottie(json, web.name, back.playback.loops);
    }
    return format == "html" ? pb::WriteHtml(back.movie, back.playback, options)
                            : pb::WriteSvg(back.movie, back.playback, options);
  } catch (const pb::MovieError& e) {
    // A movie that parsed can still hold something a writer cannot express; that counts as a
    // problem of the input, so it gets kUsage.
    speaker.Problem(e.what(), kUsage);
    return std::nullopt;
  }
}

// CLI11 keeps references to these fields and fills them when the command line is parsed, so web
// must outlive command. Combinations that do not fit the format are not refused here but by
// Misfit, once the format is known.
void AddPageOptions(CLI::App& command, WebOptions& web) {
  command.add_option("--frame", web.frame,
                     "the frame of a still SVG or PNG: N, first or last "
                     "(default: the frame the movie stops on, else the last)");
  command.add_flag("--animate", web.animate,
                   "SVG: the whole timeline as CSS animation, for an <img>");
  command.add_flag("--smooth", web.smooth,
                   "HTML and Lottie: move smoothly between frames instead of "
                   "frame by frame");
  command.add_flag("--fragment", web.fragment,
                   "HTML: only the <svg> element with its style and script, "
                   "to paste into a page");
  command.add_flag("--responsive", web.responsive,
                   "SVG, HTML: as wide as what holds it, its height in "
                   "proportion, instead of a size in pixels");
  command.add_option("--id", web.id,
                     "SVG, HTML: the name the page's ids start with, so that "
                     "exports share a page (default: one from the movie's "
                     "bytes)");
}

// Both flags may be set by the parser; RunExportCommand refuses the pair itself.
void AddOutputPolicyOptions(CLI::App& command, OutputPolicy& policy) {
  command.add_flag("-n,--no-clobber", policy.noClobber,
                   "keep an existing file: refuse to write over it");
  command.add_flag("--force", policy.force,
                   "replace a read-only or hard-linked file");
}

void AddExportOptions(CLI::App& command, ExportCommand& options) {
  command.add_option("movie", options.input, "the SWF movie (FWS or CWS)")
      ->required();
  command.add_option("-o,--output", options.output,
                     "OUT.svg, OUT.html (or .htm), OUT.json (Lottie), "
                     "OUT.lottie (dotLottie), or - for standard output "
                     "(default: the movie's name with .svg, here)");
  command
      .add_option("--format", options.web.format,
                  "svg, html, lottie or dotlottie (default: from the "
                  "output's extension; needed with -o -)")
      ->check(CLI::IsMember({"svg", "html", "lottie", "dotlottie"}));
  command
      .add_option("--scale", options.web.scale,
                  "width and height per stage pixel (default 1)")
      ->check(CLI::Range(0.01, 100.0));
  AddPageOptions(command, options.web);
  command.add_flag("--transparent", options.web.transparent,
                   "without the stage background (Lottie: no layer for it)");
  // Here alone: graph's own --slide-seconds times the movie itself, whose
  // export then keeps that pace; text and moving have no slides.
  command
      .add_option("--slide-seconds", options.web.slideSeconds,
                  "animated SVG or Lottie of a chart: seconds each slide "
                  "shows (default 2)")
      ->check(CLI::Range(0.05, 3600.0));
  AddOutputPolicyOptions(command, options.policy);
}

void AddInspectOptions(CLI::App& command, InspectCommand& options) {
  command.add_option("movie", options.input, "the SWF movie (FWS or CWS)")
      ->required();
  command.add_flag("--json", options.json, "print the report as JSON");
}

// The format, the policy and the target are checked before the movie is read, so a command that
// cannot succeed stops before reading its input or doing the work of rendering.
int RunExportCommand(const ExportCommand& command) {
  std::string output = command.output;
  // Only the file name is kept, so "movies/intro.swf" is written as "intro.svg" in the current
  // folder, not beside the movie.
  if (output.empty())
    output = std::filesystem::path(command.input)
                 .filename()
                 .replace_extension(".svg")
                 .string();
  const std::optional<std::string> format = ExportFormat(output, command.web);
  if (!format) return kUsage;
  if (command.policy.force && command.policy.noClobber)
    return kExport.Problem("-n and --force exclude each other", kUsage);
  OutputSet outputs;
  if (std::optional<std::string> refusal =
          outputs.Check(output, command.policy))
    return kExport.Problem(*refusal, kFailed);
  std::string error;
  std::optional<std::string> bytes =
      ReadInput(command.input, kMovieInput, error);
  if (!bytes) return kExport.Problem(error, kUsage);
  std::optional<ReadBack> back =
      ReadBackMovie(kExport, InputName(command.input), std::move(*bytes));
  if (!back) return kUsage;
  WebOptions web = command.web;
  // Set on a copy, as the command is const and the name follows from the output chosen above.
  web.name = AnimationName(output);
  const std::optional<std::string> page =
      ExportPage(kExport, *back, *format, web);
  if (!page) return kUsage;
  // Commit runs only after Write has succeeded; a failure of either is reported the same way.
  std::optional<std::string> failure = outputs.Write(output, *page);
  if (!failure) failure = outputs.Commit();
  return failure ? kExport.Problem(*failure, kFailed) : 0;
}

int RunInspectCommand(const InspectCommand& command) {
  std::string error;
  std::optional<std::string> bytes =
      ReadInput(command.input, kMovieInput, error);
  if (!bytes) return kInspect.Problem(error, kUsage);
  // Declared outside the lambda so that it survives Reading, which returns only whether the body
  // went through.
  pb::Movie movie;
  if (!Reading(kInspect, InputName(command.input), [&] {
        movie = pb::ReadMovie(Span(*bytes), pb::ReadFor::Inspect);
      }))
    return kUsage;
  // The text report is given ShownPath to escape the movie's own words for a terminal; the JSON
  // writer takes no such function.
  if (command.json)
    pb::WriteInspectJson(movie, std::cout);
  else
    pb::WriteInspectText(movie, ShownPath, std::cout);
  return 0;
}

}  // namespace swfgen::cli
