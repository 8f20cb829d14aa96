// swfgen: the module's three functions from the command line. Every
// subcommand runs through the script host and the module, as an extension
// script would call them; the command line checks what it is given before
// the call and explains a refusal after it.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "colour.h"
#include "command_line.h"
#include "export_command.h"
#include "install_layout.h"
#include "movie_file.h"
#include "platform.h"
#include "record_set.h"
#include "refusals.h"
#include "script_host.h"
#include "swfgen/limits.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

using nlohmann::json;

// 1 only when the module refuses; 2 for anything wrong with what was given.
constexpr int kSuccess = 0;
constexpr int kRefused = 1;
constexpr int kUsage = host::kUsageExit;

constexpr const char* kDefaultText = "こんにちは swfgen";
constexpr size_t kWarningsShown = 10;

// Where a movie subcommand writes its movie and how it reports it.
struct MovieOutput {
  std::string path;
  bool json = false;
  bool printCall = false;
  WebOptions web;  // for -o title.svg or title.html
};

// Options shared by the text subcommands.
struct TextOptions {
  MovieOutput output;
  std::string text = kDefaultText;
  std::string textFile;
  std::string font;
  int size = 32;
  std::string color = "#000000";
  std::string bgcolor = "#FFFFFF";
  std::optional<int> codePage;  // --code-page; chosen when not given
};

struct MovingOptions {
  int frames = 60;
  int delay = 6;
  int scale = 300;
  int alpha = 100;
  int rotate = 90;
  int dx = 0;
  int dy = 0;
  bool hide = false;
  bool fromRight = false;
  bool noLoop = false;
  std::optional<int> rate;
};

struct GraphOptions {
  MovieOutput output{"graph.swf", false, false, {}};
  std::string input;
  std::string label = "0";
  int width = 400;
  int height = 300;
  std::string title = "swfgen";
  std::string encoding = "auto";
  std::optional<char> delimiter;
  // The readable chart: each part, or all but the timer with --readable.
  bool legend = false, values = false, axis = false, buttons = false;
  bool fit = false, readable = false;
  int slideSeconds = 0;
  bool decimalComma = false, decimalPoint = false;
  bool strict = false;  // warnings are errors
  std::optional<int> codePage;
};

// Everything the command line sets, each subcommand's options apart; the
// parser writes into them.
struct Options {
  std::string module;
  TextOptions text, moving;
  MovingOptions animation;
  GraphOptions graph;
  std::string lang;  // fonts
  std::string script;
  std::vector<std::string> scriptArgs;
  ExportCommand exportCommand;
  InspectCommand inspectCommand;
};

// The record set of `swfgen graph` without --input.
json SampleRecords() {
  return json::array({json::array({"city", "spring", "summer", "autumn"}),
                      json::array({"Tokyo", 12, 25, 18}),
                      json::array({"Sapporo", 6, 20, 12}),
                      json::array({"Naha", 21, 28, 25})});
}

// A script value literal; non-ASCII as \u escapes, which the engine reads
// whatever its source encoding.
std::string Literal(const json& value) { return value.dump(-1, ' ', true); }

// "a, b, c": the literals of arguments from the first-th on.
std::string Literals(const json& arguments, size_t first = 0) {
  std::string list;
  for (size_t i = first; i < arguments.size(); ++i) {
    if (i > first) list += ", ";
    list += Literal(arguments[i]);
  }
  return list;
}

std::string Call(const std::string& function, const json& arguments) {
  return function + "(" + Literals(arguments) + ")";
}

int Usage(std::string_view command, const std::string& problem) {
  std::cerr << "swfgen " << command << ": " << problem << "\n";
  return kUsage;
}

// "lo to hi", as the help states a range.
std::string Range(int64_t lo, int64_t hi) {
  return std::to_string(lo) + " to " + std::to_string(hi);
}

void Warn(std::string_view command, const std::string& warning) {
  std::cerr << "swfgen " << command << ": warning: " << warning << "\n";
}

class Runner {
 public:
  explicit Runner(const std::string& module) : module_(module) {}

  // Evaluates source; on failure gives the exit code and prints the error,
  // unless it is the module's refusal, which the caller explains.
  std::optional<host::Outcome> Run(const std::string& source,
                                   const std::string& name, int& exitCode,
                                   const std::vector<std::string>& args = {}) {
    std::string error;
    auto scriptHost =
        host::ScriptHost::Create(host::ModulePath(module_), error);
    if (!scriptHost) {
      std::cerr << "swfgen: " << error << "\n";
      exitCode = kRefused;
      return std::nullopt;
    }
    scriptHost->SetScriptArguments(args);
    scriptHost->SetTextEncoding(encoding_);
    host::Outcome outcome = scriptHost->Evaluate(source, name);
    if (!outcome.ok) {
      exitCode = kRefused;
      lastError_ = outcome.error;
      if (!outcome.refused) std::cerr << name << ": " << outcome.error << "\n";
      refused_ = outcome.refused;
      return std::nullopt;
    }
    exitCode = kSuccess;
    return outcome;
  }

  // After a failed Run: the module's own message, when it refused the call.
  bool Refused() const { return refused_; }
  const std::string& ModuleMessage() const { return lastError_; }

  // What the texts of the next runs reach the module as.
  void SetCodePage(int codePage) {
    encoding_ = static_cast<host::ScriptEncoding>(codePage);
  }

 private:
  host::ScriptEncoding encoding_ = host::ScriptEncoding::Cp932;
  std::string module_;
  std::string lastError_;
  bool refused_ = false;
};

// A whole frame rate as an integer, the rest as they are.
json FrameRateValue(double rate) {
  if (rate == static_cast<double>(static_cast<int64_t>(rate)))
    return static_cast<int64_t>(rate);
  return rate;
}

// One movie call of a subcommand: runs it, explains a refusal in the
// user's words with the module's message after it, and reports the movie.
struct MovieCall {
  std::string_view command;
  MovieOutput output;
  OptionValues values;       // for the explanation of a refusal
  WebOutput* web = nullptr;  // the export after the movie, if asked for

  int Run(Runner& runner, const std::string& source) const {
    if (output.printCall) {
      std::cout << source << ";\n";
      return kSuccess;
    }
    int exitCode = kSuccess;
    if (!runner.Run(source, "swfgen", exitCode)) {
      if (runner.Refused()) {
        std::cerr << "swfgen " << command << ": "
                  << ExplainRefusal(command, runner.ModuleMessage(), values,
                                    output.path)
                  << "\nmodule: " << runner.ModuleMessage() << "\n";
      }
      return exitCode;
    }
    if (web) return web->Finish(command, output.json);
    Report();
    return kSuccess;
  }

  void Report() const {
    std::optional<MovieHeader> header = ReadMovieHeader(output.path);
    if (!header) {
      std::cout << "wrote " << output.path << "\n";
      return;
    }
    if (output.json) {
      json::object_t fields = {{"path", output.path},
                               {"width", header->width},
                               {"height", header->height},
                               {"frames", header->frames},
                               {"frameRate", FrameRateValue(header->frameRate)},
                               {"bytes", header->bytes}};
      std::cout << nlohmann::json(fields).dump(-1, ' ', false,
                                               json::error_handler_t::replace)
                << "\n";
      return;
    }
    std::ostringstream rate;
    rate << header->frameRate;
    std::cout << "wrote " << output.path << ": " << header->width << " x "
              << header->height << " px, " << header->frames
              << (header->frames == 1 ? " frame" : " frames") << " at "
              << rate.str() << " fps, " << header->bytes << " bytes\n";
  }
};

bool LooksLikeFontFile(const std::string& font) {
  const std::string lower = AsciiLower(font);
  return lower.find('/') != std::string::npos || lower.ends_with(".ttf") ||
         lower.ends_with(".otf") || lower.ends_with(".ttc");
}

// A warning when the face drawn is not the one asked for.
void WarnOfFontUsed(std::string_view command, const TextOptions& o,
                    FontCatalogue& fonts) {
  // Only Shift-JIS texts select the Japanese character set.
  const bool japanese =
      o.codePage.value_or(kShiftJis) == kShiftJis && NeedsJapaneseFont(o.text);
  std::optional<FontCatalogue::Choice> used =
      fonts.FamilyUsed(o.font, japanese);
  if (!used) {
    Warn(command, "no font answers for " + Quote(o.font) +
                      ": the characters stay empty");
  } else if (used->lacksCharacters) {
    Warn(command, Quote(o.font) + " has no " +
                      (japanese ? "Japanese" : "Western") +
                      " characters; the text is drawn in " +
                      Quote(used->family) + " (swfgen fonts" +
                      (japanese ? " --lang ja" : "") + " lists the families)");
  } else if (!used->asked) {
    Warn(command, (LooksLikeFontFile(o.font)
                       ? "--font takes a family name, not a file"
                       : "no font family " + Quote(o.font) + " is installed") +
                      "; the text is drawn in " + Quote(used->family) +
                      " (swfgen fonts lists the families)");
  }
}

// The code page of a call's texts, unless --code-page names one: 932 when
// they fit Shift-JIS and hold Japanese, or the face is Japanese; 1252 when
// they fit it; otherwise UTF-8 (65001), which reaches every character up to
// U+FFFF. So a Latin face keeps its own curly quotes and accents instead of
// Shift-JIS's full-width ones from the Japanese face.
int ChooseCodePage(std::optional<int> asked, std::string_view texts,
                   bool japaneseFace) {
  if (asked) return *asked;
  if (!ShiftJisProblem(texts) && (japaneseFace || HoldsJapanese(texts)))
    return kShiftJis;
  if (!CodePageProblem(texts, kWestern)) return kWestern;
  return kUtf8;
}

// True when the family the module draws family in covers Japanese.
bool IsJapaneseFace(FontCatalogue& fonts, const std::string& family) {
  const std::optional<FontCatalogue::Choice> used =
      fonts.FamilyUsed(family, false);
  if (!used) return false;
  const std::vector<std::string> japanese = fonts.Families("ja");
  return std::find(japanese.begin(), japanese.end(), used->family) !=
         japanese.end();
}

// A warning naming the characters of text that the face drawn lacks: each
// shows as the face's missing glyph.
void WarnOfMissingCharacters(std::string_view command, const TextOptions& o,
                             FontCatalogue& fonts) {
  const uint8_t charSet = o.codePage == kUtf8         ? 1    // DEFAULT_CHARSET
                          : o.codePage == kWestern    ? 0    // ANSI_CHARSET
                          : NeedsJapaneseFont(o.text) ? 128  // SHIFTJIS_CHARSET
                                                      : 0;
  const std::vector<char32_t> missing =
      fonts.MissingCharacters(o.font, charSet, DistinctCharacters(o.text));
  if (missing.empty()) return;
  std::string names;
  for (const char32_t c : missing) {
    char name[16];
    std::snprintf(name, sizeof name, "%sU+%04X", names.empty() ? "" : ", ",
                  static_cast<unsigned>(c));
    names += name;
  }
  Warn(command, Quote(o.font) + " has no glyph for " + names +
                    ": each is drawn as the face's missing glyph");
}

// The module reads face names as Shift-JIS whatever the text's code page,
// and the host converts every text of a call alike: a call in 1252 or
// 65001 names its face by the face's English family name, which is ASCII
// ("IPAゴシック" is "IPAGothic").
void NameFaceInAscii(TextOptions& o, FontCatalogue& fonts) {
  if (o.codePage == kShiftJis ||
      std::all_of(o.font.begin(), o.font.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return;
  const std::optional<FontCatalogue::Choice> used =
      fonts.FamilyUsed(o.font, false);
  if (used && used->asked) o.font = used->family;
}

// The text and font of a text subcommand, checked: the default family
// unless --font names one, the text from its file or standard input when
// asked, one line the module can draw, and a warning when the face drawn is
// not the one asked for.
int PrepareText(const CLI::App& subcommand, TextOptions& o,
                FontCatalogue& fonts) {
  const std::string& command = subcommand.get_name();
  if (o.font.empty() && !subcommand.count("--font"))
    o.font = fonts.DefaultFamily();
  std::string error;
  if (!o.textFile.empty() || o.text == "-") {
    std::optional<std::string> text =
        ReadTextFile(o.textFile.empty() ? "-" : o.textFile, error);
    if (!text) return Usage(command, error);
    o.text = std::move(*text);
  }
  if (std::optional<std::string> problem = LineProblem(o.font))
    return Usage(command, "--font: " + *problem);
  o.codePage =
      ChooseCodePage(o.codePage, o.text, IsJapaneseFace(fonts, o.font));
  if (std::optional<std::string> problem = LineProblem(o.text, *o.codePage))
    return Usage(command, "the text: " + *problem);
  NameFaceInAscii(o, fonts);
  WarnOfFontUsed(command, o, fonts);
  WarnOfMissingCharacters(command, o, fonts);
  return kSuccess;
}

MovieCall TextCall(std::string_view command, const TextOptions& o) {
  return {command, o.output, {{"--size", std::to_string(o.size)}}};
}

json TextArguments(const TextOptions& o) {
  return json::array({ModuleFileArgument(o.output.path), o.text, o.font, o.size,
                      o.color, o.bgcolor});
}

// The code page a call passes: none for Shift-JIS, the module's own, so
// that such a call stays what it always was.
bool PassesCodePage(std::optional<int> codePage) {
  return codePage.value_or(kShiftJis) != kShiftJis;
}

// -o title.svg or title.html: the module writes the movie to a file of its
// own, which is then exported; null for a movie.
std::unique_ptr<WebOutput> PrepareWeb(std::string_view command,
                                      MovieOutput& output, int& code) {
  code = kSuccess;
  if (!WebFormat(output.path, output.web)) return nullptr;
  auto web = std::make_unique<WebOutput>(output.path, output.web);
  if (!web->Prepare(command)) {
    code = kRefused;
    return nullptr;
  }
  output.path = web->SwfPath();
  return web;
}

int RunText(const CLI::App& subcommand, Options& options, Runner& runner) {
  TextOptions& o = options.text;
  FontCatalogue fonts;
  if (int code = PrepareText(subcommand, o, fonts)) return code;
  int code = kSuccess;
  std::unique_ptr<WebOutput> web = PrepareWeb("text", o.output, code);
  if (code) return code;
  // height goes through the module's decimal-text reading, as a script's
  // "32" or "32px" would.
  json arguments = TextArguments(o);
  arguments[3] = std::to_string(o.size);
  if (PassesCodePage(o.codePage)) arguments.push_back(*o.codePage);
  MovieCall call = TextCall("text", o);
  call.web = web.get();
  runner.SetCodePage(*o.codePage);
  return call.Run(runner, Call("SWFText", arguments));
}

// The option array: nine elements as scripts have always passed them; the
// loop flag (and after it the frame rate, then the code page) only when
// asked for, so that a default call stays what it was.
json MovingOptionArray(const MovingOptions& m, std::optional<int> codePage) {
  json options = json::array({m.frames, m.delay, m.scale, m.alpha, m.rotate,
                              m.dx, m.dy, !m.hide, !m.fromRight});
  const bool page = PassesCodePage(codePage);
  if (m.noLoop || m.rate || page) options.push_back(!m.noLoop);
  if (m.rate || page) options.push_back(m.rate.value_or(12));
  if (page) options.push_back(*codePage);
  return options;
}

int RunMoving(const CLI::App& subcommand, Options& options, Runner& runner) {
  TextOptions& o = options.moving;
  const MovingOptions& m = options.animation;
  FontCatalogue fonts;
  if (int code = PrepareText(subcommand, o, fonts)) return code;
  int code = kSuccess;
  std::unique_ptr<WebOutput> web = PrepareWeb("moving", o.output, code);
  if (code) return code;
  json arguments = TextArguments(o);
  arguments.push_back(MovingOptionArray(m, o.codePage));
  MovieCall call = TextCall("moving", o);
  call.web = web.get();
  runner.SetCodePage(*o.codePage);
  call.values.insert({{"--frames", std::to_string(m.frames)},
                      {"--scale", std::to_string(m.scale)},
                      {"--alpha", std::to_string(m.alpha)},
                      {"--dx", std::to_string(m.dx)},
                      {"--dy", std::to_string(m.dy)}});
  return call.Run(runner, Call("SWFMoving", arguments));
}

// At most kWarningsShown of a command's warnings about source, and how many
// more there are. Under --strict they are errors: exit 2, and nothing is
// written.
int ReportWarnings(std::string_view command, const std::string& source,
                   const std::vector<std::string>& warnings, bool strict) {
  const auto say = [&](const std::string& line) {
    if (strict) {
      std::cerr << "swfgen " << command << ": error: " << line << "\n";
    } else {
      Warn(command, line);
    }
  };
  for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
    say(source + ": " + warnings[i]);
  if (warnings.size() > kWarningsShown)
    say(std::to_string(warnings.size() - kWarningsShown) + " more like these");
  if (!strict || warnings.empty()) return kSuccess;
  return Usage(command, "--strict makes warnings errors: nothing written");
}

GraphParts PartsOf(const GraphOptions& g) {
  return {g.legend || g.readable, g.values || g.readable, g.axis || g.readable,
          g.buttons || g.readable, g.slideSeconds > 0};
}

// SWFGraph's seventh argument: [legend, values, axis, buttons, seconds,
// fit, codePage] up to the last part asked for; null when none is, so that
// the call stays the six arguments it always was.
json ReadableParts(const GraphOptions& g) {
  const GraphParts parts = PartsOf(g);
  json elements =
      json::array({parts.legend, parts.values, parts.axis, parts.buttons,
                   g.slideSeconds, g.fit || g.readable});
  if (PassesCodePage(g.codePage)) elements.push_back(*g.codePage);
  while (!elements.empty() &&
         (elements.back() == false || elements.back() == 0))
    elements.erase(elements.size() - 1);
  return elements.empty() ? json() : elements;
}

// Every text of the chart, for the choice of its code page.
std::string ChartTexts(const json& records, const std::string& title) {
  std::string texts = title;
  for (const json& record : records)
    for (const json& cell : record)
      if (cell.is_string()) texts += cell.get_ref<const std::string&>();
  return texts;
}

// The table's numbers as a spreadsheet writes them, read in place: the
// decimal mark asked for, or the one the file's cells show.
NumberReading ReadTableNumbers(json& records, const GraphOptions& g,
                               std::optional<char> delimiter) {
  std::string error;
  const std::optional<int> label =
      records.empty() ? std::nullopt : LabelIndex(records, g.label, error);
  if (!label) return {};  // the chart check says why
  NumberOptions numbers;
  numbers.delimiter = delimiter;
  if (g.decimalComma) numbers.mark = DecimalMark::Comma;
  if (g.decimalPoint) numbers.mark = DecimalMark::Point;
  return ReadSpreadsheetNumbers(records, static_cast<size_t>(*label), numbers);
}

// The call as a script would write it, and as it runs: the records read by
// JSON.parse from one string, since a literal of a large table passes the
// script compiler's limit of constants.
std::string GraphCallSource(const json& arguments, bool forPrinting) {
  if (forPrinting) return Call("SWFGraph", arguments);
  const std::string records = Literal(json(Literal(arguments[0])));
  return "SWFGraph(JSON.parse(" + records + "), " + Literals(arguments, 1) +
         ")";
}

// The chart's table, read and checked: its numbers made plain, its label
// column found, what is wrong said; 0, or the exit code that ends the
// command.
int ReadGraphTable(GraphOptions& g, json& records, int& label) {
  std::string error;
  ReadOptions read;
  read.encoding = EncodingNamed(g.encoding).value_or(TextEncoding::Detect);
  read.delimiter = g.delimiter;
  std::optional<json> table =
      g.input.empty() ? SampleRecords() : ReadRecordSet(g.input, read, error);
  if (!table) return Usage("graph", error);
  records = std::move(*table);
  const std::string source = g.input.empty() ? "the sample table" : g.input;
  const NumberReading numbers = ReadTableNumbers(
      records, g, g.input.empty() ? std::nullopt : read.delimiter);
  // The chart's face is Japanese: any texts that fit Shift-JIS stay in it.
  g.codePage = ChooseCodePage(g.codePage, ChartTexts(records, g.title), true);
  const ChartCheck check = CheckChartRecords(records, g.label, *g.codePage);
  if (check.error) return Usage("graph", source + ": " + *check.error);
  if (std::optional<std::string> problem = LineProblem(g.title, *g.codePage))
    return Usage("graph", "--title: " + *problem);
  if (numbers.detected)
    std::cerr << "swfgen graph: " << source << ": " << *numbers.detected
              << "\n";
  std::vector<std::string> warnings = numbers.warnings;
  warnings.insert(warnings.end(), check.warnings.begin(), check.warnings.end());
  if (int code = ReportWarnings("graph", source, warnings, g.strict))
    return code;
  label = check.label;
  if (std::optional<std::string> problem = RowLimitProblem(
          records, static_cast<size_t>(label), PartsOf(g), g.slideSeconds)) {
    std::cerr << "swfgen graph: " << source << ": " << *problem << "\n";
    return kRefused;
  }
  return kSuccess;
}

int RunGraph(const CLI::App&, Options& options, Runner& runner) {
  GraphOptions& g = options.graph;
  json records;
  int label = 0;
  if (int code = ReadGraphTable(g, records, label)) return code;
  // A printed call names the file asked for, not the movie an export reads.
  std::unique_ptr<WebOutput> web;
  if (!g.output.printCall) {
    int code = kSuccess;
    web = PrepareWeb("graph", g.output, code);
    if (code) return code;
  }
  json arguments =
      json::array({std::move(records), g.width, g.height,
                   ModuleFileArgument(g.output.path), g.title, label});
  if (json parts = ReadableParts(g); !parts.is_null())
    arguments.push_back(std::move(parts));
  if (g.output.printCall) {
    std::cout << GraphCallSource(arguments, true) << ";\n";
    return kSuccess;
  }
  MovieCall call{"graph",
                 g.output,
                 {{"--width", std::to_string(g.width)},
                  {"--height", std::to_string(g.height)},
                  {"--title", g.title},
                  {"--label", g.label},
                  {"--slide-seconds", std::to_string(g.slideSeconds)}}};
  call.web = web.get();
  runner.SetCodePage(*g.codePage);
  return call.Run(runner, GraphCallSource(arguments, false));
}

int RunFonts(const CLI::App&, Options& options, Runner&) {
  FontCatalogue fonts;
  for (const std::string& family : fonts.Families(options.lang))
    std::cout << family << "\n";
  return kSuccess;
}

int RunScript(const CLI::App&, Options& options, Runner& runner) {
  const std::string& script = options.script;
  std::string error;
  std::optional<std::string> source = ReadFile(script, error);
  if (!source) return Usage("run", error);
  int exitCode = kSuccess;
  if (!runner.Run(*source, script, exitCode, options.scriptArgs) &&
      runner.Refused())
    std::cerr << script << ": " << runner.ModuleMessage() << "\n";
  return exitCode;
}

// The render tools: installed beside the program, or in the source tree of
// its build.
std::string RendererPath() {
  if (const char* env = std::getenv("SWFGEN_RENDERER"); env && *env) return env;
  return host::BesideExecutable(
      {SWFGEN_INSTALLED_RENDERER, SWFGEN_BUILD_TREE_RENDERER});
}

// render and preview: the render tools take over with the arguments that
// follow the subcommand.
int RunRenderer(const CLI::App& subcommand, Options&, Runner&) {
  std::vector<std::string> args = {subcommand.get_name()};
  for (const std::string& arg : subcommand.remaining()) args.push_back(arg);
  std::string renderer = RendererPath();
  if (!std::filesystem::exists(renderer)) {
    std::cerr << "swfgen: the render tools are missing: no " << renderer
              << " (SWFGEN_RENDERER names another)\n";
    return kRefused;
  }
  return ExecRenderer(renderer, args);
}

// Colours as the module reads them: #RRGGBB.
CLI::Validator ColourOption() {
  return CLI::Validator(
      [](std::string& value) {
        std::optional<std::string> colour = ModuleColour(value);
        if (!colour) return ColourProblem(value);
        value = *colour;
        return std::string();
      },
      "COLOUR");
}

// A local path: the command line turns it into what the module takes.
CLI::Validator FileNameOption() {
  return CLI::Validator(
      [](std::string& value) {
        if (value.empty()) return std::string("needs a file name");
        if (AsciiLower(value.substr(0, 5)) == "file:")
          return std::string("takes a file path, not a file: URL");
        return std::string();
      },
      "FILE");
}

void AddMovieOptions(CLI::App& command, MovieOutput& output) {
  command
      .add_option("-o,--output", output.path,
                  "the movie file to write; a .svg or .html name writes the "
                  "movie as that instead")
      ->capture_default_str()
      ->transform(FileNameOption());
  command.add_flag("--json", output.json,
                   "print the path, width, height, frames, frame rate and "
                   "bytes written as one JSON object");
  command.add_flag(
      "--print-call", output.printCall,
      "print the extension-script call instead of making the movie");
  AddWebOptions(command, output.web, false);
}

void AddCodePageOption(CLI::App& command, std::optional<int>& codePage) {
  command
      .add_option("--code-page", codePage,
                  "what the module reads the texts as: 932 (Shift-JIS), 1252 "
                  "(Western) or 65001 (UTF-8); default: 932 for Japanese "
                  "texts or faces, else 1252 when the texts fit it, else "
                  "65001")
      ->check(CLI::IsMember({kShiftJis, kWestern, kUtf8}));
}

void AddTextOptions(CLI::App& command, TextOptions& o,
                    const std::string& defaultOutput) {
  o.output.path = defaultOutput;
  CLI::Option* text =
      command
          .add_option(
              "text", o.text,
              "the line of text (UTF-8; - reads it from standard input)")
          ->capture_default_str();
  command
      .add_option("--text-file", o.textFile,
                  "read the text from this file (UTF-8, one line)")
      ->excludes(text);
  AddMovieOptions(command, o.output);
  command.add_option("--font", o.font,
                     "font family name (swfgen fonts lists them; default: a "
                     "Japanese sans-serif family)");
  command
      .add_option(
          "--size", o.size,
          "text height in pixels, " + Range(kMinTextHeight, kMaxTextHeight))
      ->capture_default_str();
  command
      .add_option("--color", o.color,
                  "text colour: #RRGGBB, #RGB or a CSS name")
      ->capture_default_str()
      ->transform(ColourOption());
  command.add_option("--bgcolor", o.bgcolor, "background colour, as --color")
      ->capture_default_str()
      ->transform(ColourOption());
  AddCodePageOption(command, o.codePage);
}

void AddMovingOptions(CLI::App& command, MovingOptions& m) {
  command
      .add_option(
          "--frames", m.frames,
          "total number of frames, at most " + std::to_string(kMaxFrames))
      ->capture_default_str();
  command
      .add_option("--delay", m.delay,
                  "frames each character's animation overlaps the next")
      ->capture_default_str();
  command
      .add_option("--scale", m.scale,
                  "scale (percent) at the animated end, up to " +
                      std::to_string(kMaxScalePercent))
      ->capture_default_str();
  command
      .add_option("--alpha", m.alpha,
                  "fade (percent; 100 = from/to transparent), " +
                      Range(kMinAlphaPercent, kMaxAlphaPercent))
      ->capture_default_str();
  command
      .add_option("--rotate", m.rotate,
                  "rotation (degrees) at the animated end")
      ->capture_default_str();
  command.add_option("--dx", m.dx, "horizontal offset (pixels)")
      ->capture_default_str();
  command.add_option("--dy", m.dy, "vertical offset (pixels)")
      ->capture_default_str();
  command.add_flag("--hide", m.hide, "characters vanish instead of appearing");
  command.add_flag("--from-right", m.fromRight,
                   "the last character moves first");
  command.add_flag("--no-loop", m.noLoop,
                   "play once and stop on the last frame (default: loop)");
  command
      .add_option("--rate", m.rate,
                  "frames per second, " + Range(kMinFrameRate, kMaxFrameRate) +
                      " (default 12)")
      ->check(CLI::Range(kMinFrameRate, kMaxFrameRate));
}

CLI::Validator EncodingOption() {
  return CLI::Validator(
      [](std::string& value) {
        return EncodingNamed(value)
                   ? std::string()
                   : Quote(value) + ": give utf-8, shift-jis or auto";
      },
      "ENCODING");
}

CLI::Validator DelimiterOption() {
  return CLI::Validator(
      [](std::string& value) {
        return value == "," || value == ";" || value == "tab" ||
                       value == "\\t" || value == "\t"
                   ? std::string()
                   : Quote(value) + ": give , ; or tab";
      },
      "DELIMITER");
}

void AddGraphNumberOptions(CLI::App& command, GraphOptions& g) {
  CLI::Option* comma = command.add_flag(
      "--decimal-comma", g.decimalComma,
      "numbers are written 1.234,5 (the default for a ';'-separated file "
      "whose value cells all read so)");
  command
      .add_flag("--decimal-point", g.decimalPoint,
                "numbers are written 1,234.5 (the default otherwise), with "
                "any thousands separator but the delimiter")
      ->excludes(comma);
  command.add_flag("--strict", g.strict,
                   "warnings about the table are errors: exit 2, nothing "
                   "written");
}

void AddReadableOptions(CLI::App& command, GraphOptions& g) {
  command.add_flag("--legend", g.legend,
                   "the header's column names beside swatches of their bar "
                   "colours, under the title");
  command.add_flag("--values", g.values,
                   "each bar's value above it (below a bar that hangs), as "
                   "its cell reads");
  command.add_flag("--axis", g.axis,
                   "4 to 6 round ticks (1, 2 or 5 x 10^k) with their numbers "
                   "on the vertical axis, and a zero line below zero");
  command.add_flag("--buttons", g.buttons,
                   "a triangle on the next button, and a back button");
  command
      .add_option("--slide-seconds", g.slideSeconds,
                  "the slides also advance by themselves every N seconds, " +
                      Range(0, kMaxGraphSlideSeconds) +
                      " (0: only by the buttons)")
      ->capture_default_str()
      ->check(CLI::Range(0, kMaxGraphSlideSeconds));
  command.add_flag("--fit", g.fit,
                   "a title line, legend name or value too wide for the "
                   "stage is drawn smaller, down to " +
                       std::to_string(kMinGraphFitHeight) + " px");
  command.add_flag("--readable", g.readable,
                   "--legend, --values, --axis, --buttons and --fit");
}

void AddGraphOptions(CLI::App& command, Options& options) {
  GraphOptions& g = options.graph;
  AddMovieOptions(command, g.output);
  command.add_option("input,-i,--input", g.input,
                     "records: CSV (first row the header) or a .json array of "
                     "arrays, given as the argument or with -i; - reads CSV "
                     "from standard input; a sample table when omitted");
  command.add_option("--label", g.label, "label column: header name or index")
      ->capture_default_str();
  command
      .add_option("--width", g.width,
                  "movie width in pixels, " + Range(0, kMaxGraphWidth))
      ->capture_default_str();
  command
      .add_option("--height", g.height,
                  "movie height in pixels, " + Range(0, kMaxGraphHeight))
      ->capture_default_str();
  command.add_option("--title", g.title, "title line")->capture_default_str();
  command
      .add_option("--encoding", g.encoding,
                  "the CSV's encoding: utf-8, shift-jis (cp932) or auto "
                  "(valid UTF-8 is UTF-8, else Shift-JIS)")
      ->capture_default_str()
      ->check(EncodingOption());
  command
      .add_option_function<std::string>(
          "--delimiter",
          [&g](const std::string& value) {
            g.delimiter = value == "tab" || value == "\\t" ? '\t' : value[0];
          },
          "the CSV's delimiter: , ; or tab (default: the one the header uses)")
      ->check(DelimiterOption());
  AddReadableOptions(command, g);
  AddGraphNumberOptions(command, g);
  AddCodePageOption(command, g.codePage);
}

void AddTextCommandOptions(CLI::App& command, Options& options) {
  AddTextOptions(command, options.text, "text.swf");
}

void AddMovingCommandOptions(CLI::App& command, Options& options) {
  AddTextOptions(command, options.moving, "moving.swf");
  AddMovingOptions(command, options.animation);
}

void AddFontsOptions(CLI::App& command, Options& options) {
  command.add_option("--lang", options.lang,
                     "only families that cover this language (ja: "
                     "Japanese)");
}

void AddRunOptions(CLI::App& command, Options& options) {
  command.add_option("script", options.script, "the script")->required();
  command.add_option("args", options.scriptArgs, "strings for scriptArgs");
  command.positionals_at_end();
}

void AddExportCommandOptions(CLI::App& command, Options& options) {
  AddExportOptions(command, options.exportCommand);
}

int RunExport(const CLI::App&, Options& options, Runner&) {
  return RunExportCommand(options.exportCommand);
}

void AddInspectCommandOptions(CLI::App& command, Options& options) {
  AddInspectOptions(command, options.inspectCommand);
}

int RunInspect(const CLI::App&, Options& options, Runner&) {
  return RunInspectCommand(options.inspectCommand);
}

// Everything after the subcommand goes to the render tools as it is.
void AddRendererArguments(CLI::App& command, Options&) {
  command.prefix_command();
  command.set_help_flag();  // the renderer answers --help itself
}

// A subcommand: its name and line in the help, its options, and what it
// runs once they are parsed.
struct Subcommand {
  std::string_view name;
  std::string_view description;
  void (*addOptions)(CLI::App& command, Options& options);
  int (*run)(const CLI::App& command, Options& options, Runner& runner);
};

// In the order the help lists them.
constexpr Subcommand kSubcommands[] = {
    {"text", "one line of text as a one-frame movie", AddTextCommandOptions,
     RunText},
    {"moving", "characters that appear (or vanish) one after another",
     AddMovingCommandOptions, RunMoving},
    {"graph", "a bar-chart slide show, one frame per data record",
     AddGraphOptions, RunGraph},
    {"fonts", "list the font families that can be used", AddFontsOptions,
     RunFonts},
    {"run", "run an extension script (UTF-8 JavaScript)", AddRunOptions,
     RunScript},
    {"render", "render frames to PNG, GIF, APNG or WebM (render --help)",
     AddRendererArguments, RunRenderer},
    {"preview", "a web page that plays the movie (preview --help)",
     AddRendererArguments, RunRenderer},
    {"export", "the movie as SVG or an HTML page that plays without a player",
     AddExportCommandOptions, RunExport},
    {"inspect", "what a movie holds: header, frames, characters, fonts",
     AddInspectCommandOptions, RunInspect},
};

std::string SubcommandList() {
  std::string list;
  for (const Subcommand& subcommand : kSubcommands)
    list += (list.empty() ? "" : ", ") + std::string(subcommand.name);
  return list;
}

// A first argument that is neither an option nor a subcommand: named before
// the parser's own message, which would not list the subcommands.
bool RefuseUnknownSubcommand(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first.empty() || first.starts_with("-")) return false;
  for (const Subcommand& subcommand : kSubcommands)
    if (subcommand.name == first) return false;
  std::cerr << "swfgen: unknown subcommand '" << first
            << "'; the subcommands are " << SubcommandList() << "\n";
  return true;
}

void AddProgramOptions(CLI::App& app, Options& options) {
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "print the help of every subcommand");
  app.add_option("--module", options.module,
                 "the module to load (default: $SWFGEN_MODULE, else the "
                 "module installed beside this program)");
  app.set_version_flag("--version", [&options] {
    return host::VersionText("swfgen", host::ModulePath(options.module));
  });
  for (const Subcommand& subcommand : kSubcommands) {
    CLI::App* command = app.add_subcommand(std::string(subcommand.name),
                                           std::string(subcommand.description));
    subcommand.addOptions(*command, options);
  }
}

int RunSubcommand(const Subcommand& subcommand, const CLI::App& command,
                  Options& options) {
  Runner runner(options.module);
  try {
    return subcommand.run(command, options, runner);
  } catch (const json::exception&) {
    // Only dump() throws here: an argument that is not UTF-8.
    std::cerr << "swfgen: arguments must be UTF-8 text\n";
    return kUsage;
  }
}

int Main(int argc, char** argv) {
  CLI::App app{
      "swfgen writes SWF movies of text, animated text and bar "
      "charts through the swfgen module, and renders and previews "
      "them.",
      "swfgen"};
  Options options;
  AddProgramOptions(app, options);
  if (RefuseUnknownSubcommand(argc, argv)) return kUsage;
  if (std::optional<int> exit = host::ParseCommandLine(app, argc, argv))
    return *exit;
  for (const Subcommand& subcommand : kSubcommands) {
    const CLI::App& command = *app.get_subcommand(std::string(subcommand.name));
    if (command) return RunSubcommand(subcommand, command, options);
  }
  return kUsage;
}

}  // namespace
}  // namespace swfgen::cli

int main(int argc, char** argv) { return swfgen::cli::Main(argc, argv); }
