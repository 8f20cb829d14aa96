// text, moving and graph: their options, what is checked before the module
// call, the call itself, and the movie put where -o says, in the format its
// extension (or --format) names: the SWF, a page exported from it, or a
// picture the render tools make of it. A batch runs the same steps for
// each of its jobs.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "builders/graph_movie.h"
#include "export_command.h"
#include "movie_file.h"
#include "movie_staging.h"
#include "output_format.h"
#include "output_set.h"
#include "picture_output.h"
#include "platform.h"
#include "refusals.h"
#include "script_host.h"
#include "warnings.h"

namespace swfgen::cli {

// How a picture of the movie is drawn.
struct ImageOptions {
  std::string quality;  // low, medium or high; empty: high
  bool transparent = false;
  double scale = 1;  // device pixels per stage pixel
};

// Where a movie subcommand's movie goes and how it is reported.
struct MovieOutput {
  std::string path;
  std::string format;   // --format; empty: from the path
  std::string keepSwf;  // --swf FILE beside a page or picture
  WebOptions web;
  ImageOptions image;
  OutputPolicy policy;
  bool json = false;
  bool printCall = false;
  bool strict = false;
};

// Options shared by the text subcommands.
struct TextOptions {
  MovieOutput output;
  std::string text = "こんにちは swfgen";
  std::string textFile;
  std::string font;
  int size = 32;
  std::string color = "#000000";
  std::string bgcolor = "#FFFFFF";
  std::optional<int> codePage;  // --code-page; chosen when not given
  // --exact-size: the module's stage of the text's advances and line
  // height, which ink may leave; otherwise the stage holds all the ink.
  bool exactSize = false;
};

struct MovingOptions {
  int length = 60;
  int delay = 6;
  int glyphScale = 300;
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
  MovieOutput output;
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
  bool lenient = false;  // cells that are no number read as their leading one
  std::string layout = "slides";    // or grouped
  std::string palette = "default";  // or safe
  std::string colors;               // "#RRGGBB,..." or names, in place of it
  std::string font;  // the chart's face; chosen for its texts when empty
  std::optional<int> codePage;  // --code-page; chosen when not given
};

// What the parser writes into, each subcommand's options apart.
struct MovieOptions {
  TextOptions text, moving;
  MovingOptions animation;
  GraphOptions graph;
  MovieOptions();
};

void AddTextCommandOptions(CLI::App& command, MovieOptions& options);
void AddMovingCommandOptions(CLI::App& command, MovieOptions& options);
void AddGraphCommandOptions(CLI::App& command, MovieOptions& options);
// The options of the movie subcommand named command; null for another.
using MovieOptionsAdder = void (*)(CLI::App& command, MovieOptions& options);
MovieOptionsAdder MovieCommandOptions(std::string_view command);
// The output of the subcommand named command.
MovieOutput& OutputOf(MovieOptions& options, std::string_view command);

// What a chart's call asks of the module beside its records: enough to
// say why the module refuses it in the user's words (ChartRefusal).
struct ChartCall {
  size_t label = 0;  // the label column of the records
  int32_t width = 0, height = 0;
  std::string title;
  swfgen::GraphOptions options;  // as the call passes them
  std::string source;            // the table, as messages name it
};

// One movie: the module call that makes it and where it goes.
struct MovieJob {
  std::string command;   // text, moving or graph
  std::string function;  // SWFText, SWFMoving or SWFGraph
  nlohmann::json arguments;
  int codePage = 932;       // what the host converts the call's texts to
  size_t fileArgument = 0;  // the element of arguments that names the file
  OptionValues values;      // as given, for the explanation of a refusal
  MovieOutput output;
  OutputFormat format{"swf", OutputKind::Movie};
  // What messages call the movie: --swf FILE, the output's name, or what
  // the subcommand makes by default.
  std::string movieName;
  // A chart's, whose refusal by the module is explained from it.
  std::optional<ChartCall> chart;
};

// What preparing a job needs of the run.
struct JobContext {
  Warnings& warnings;
  FontCatalogue& fonts;
  OutputSet& outputs;  // the job's targets are checked in it
};

// Reads what subcommand parsed into a job: checks the output and the
// input, and says the warnings (refused under --strict). 0, or the exit
// code with the problem said.
int PrepareMovieJob(const CLI::App& subcommand, MovieOptions& options,
                    JobContext& context, MovieJob& job);

// The script call of job, its movie written at path, as a script would
// write it (--print-call).
std::string CallOf(const MovieJob& job, const std::string& path);

// Has host make job's movie at path, the job's arguments handed to the
// engine as values; false, with the refusal explained and code set, when
// the module refuses it (a chart's refusal in the terms of its table and
// options, when its limits are what refuse it).
bool CallModule(const MovieJob& job, host::ScriptHost& host,
                const std::string& path, const Speaker& speaker, int& code);
// The movie the module made and what the command line reads of it: the
// header, and the whole movie read back and played when a page or the
// frame of a picture needs it (then the bytes are the read-back movie's).
struct MadeMovie {
  std::optional<ReadBack> back;
  std::string bytes;
  MovieHeader header;

  const std::string& Bytes() const { return back ? back->bytes : bytes; }
};

// What job needs of movie, read once; nothing, with the problem said and
// code set, when it cannot be read.
std::optional<MadeMovie> ReadMadeMovie(const MovieJob& job, std::string movie,
                                       const Speaker& speaker, int& code);
// The module's movie for job, written at path through host and read;
// nothing, with the problem (or the refusal explained) said and code set,
// when there is none.
std::optional<MadeMovie> MakeMovie(const MovieJob& job, host::ScriptHost& host,
                                   const std::string& path,
                                   const Speaker& speaker, int& code);

// Writes the movie, its page, and --swf, to their temporaries in outputs
// (a picture is DrawPicture's to write); 0, or the exit code with the
// problem said. size is what -o receives, in bytes.
int WriteMovieOutputs(const MovieJob& job, const MadeMovie& made,
                      OutputSet& outputs, const Speaker& speaker,
                      uintmax_t& size);

// The picture job's picture: its kind, file, frame and drawing; nothing,
// with the problem said, for a frame the movie lacks.
std::optional<PictureJob> PictureJobOf(const MovieJob& job,
                                       const MadeMovie& made,
                                       const Speaker& speaker);

// Draws the picture of job from made into outputs, its warnings said (or
// under --strict refused); bytes: its size. The exit code, the problem
// said.
int DrawPicture(const MovieJob& job, const MadeMovie& made,
                const MovieStaging& staging, OutputSet& outputs,
                Warnings& warnings, std::optional<uintmax_t>& bytes);

// What --json reports of a movie, page or picture written; size is what -o
// received, in bytes, when known.
nlohmann::json ReportFields(const MovieJob& job, const MovieHeader& header,
                            std::optional<uintmax_t> size);
// The frame a still (PNG, or SVG without --animate) of made shows, 0-based;
// nothing for any other output.
std::optional<uint32_t> StillFrame(const MovieJob& job, const MadeMovie& made);
// "wrote PATH: ..." (or ReportFields as one JSON object) on standard output,
// or standard error when the output is standard output; stillFrame: the
// frame of a still, which the line names for a movie of several.
void ReportMovie(const MovieJob& job, const MovieHeader& header,
                 std::optional<uintmax_t> size,
                 std::optional<uint32_t> stillFrame = std::nullopt);

// The render tools: installed beside the program, or in the source tree of
// its build; SWFGEN_RENDERER names others.
std::string RendererPath();

// A text, moving or graph command from its parsed options; module names
// the module to load (empty: the default). The exit code.
int RunMovieCommand(const CLI::App& subcommand, MovieOptions& options,
                    const std::string& module);

}  // namespace swfgen::cli
