/*
 * Reads the arguments of swfgen render, makes one job for each movie and draws the jobs on several
 * threads. Control runs from RunNativeRender through Read, which turns arguments into options, and
 * JobsOf, which checks how they fit together, to RenderJob, which reads, checks and writes one
 * movie. Wrong usage found by Read or JobsOf is thrown as UsageProblem and ends the run before a
 * job starts; arguments left to the render tools end it without an exit code. The workers share
 * the job list, the staging folder and the table of outcomes, and their messages are printed in
 * the order of the movies.
 */
#include "render_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "command_line.h"
#include "export_command.h"
#include "input_file.h"
#include "movie_staging.h"
#include "output_set.h"
#include "picture_output.h"
#include "playback/movie_error.h"
#include "playback/read_movie.h"
#include "swfgen/limits.h"
#include "text_input.h"
#include "warnings.h"

namespace swfgen::cli {
namespace {

constexpr int kUsage = host::kUsageExit;
constexpr int kFailed = 1;
const Speaker kRender{"swfgen render"};

// Thrown by the parsing helpers and by JobsOf, and caught in RunNativeRender, which says the
// message and returns kUsage.
struct UsageProblem {
  std::string message;
};

// Frame numbers stay 1-based here until JobsOf subtracts one. A jobs of 0 means that -j was not
// given, and the number of cores is used.
struct RenderOptions {
  std::vector<std::string> movies;
  std::string output, format, name;
  std::optional<uint32_t> frame;                        // 1-based as given
  std::optional<std::pair<uint32_t, uint32_t>> frames;  // 1-based
  bool allFrames = false;
  std::optional<double> slideSeconds;
  pictures::RasterOptions raster;
  unsigned jobs = 0;
  OutputPolicy policy;
  bool strict = false, noLoop = false;
};

// "--frames 2-5": a whole number or a range, as the player's options read
// them.
uint32_t Integer(const std::string& text, const std::string& what,
                 long long min) {
  // At most nine digits keeps the value at 999999999 or below, so neither stoll nor the cast to 32
  // bits can overflow. Signs, spaces and empty text fail the digit test.
  const bool digits = !text.empty() && text.size() < 10 &&
                      std::all_of(text.begin(), text.end(), ::isdigit);
  if (!digits)
    throw UsageProblem{what + " needs an integer, got " + Quote(text)};
  const long long n = std::stoll(text);
  if (n < min)
    throw UsageProblem{what + " must be at least " + std::to_string(min)};
  return static_cast<uint32_t>(n);
}

double Number(const std::string& text, const std::string& what, double max,
              const std::string& needs) {
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  // strtod alone would take more than a plain decimal: the first character must be a digit (no
  // sign, space, inf or nan), nothing may follow the number, and exponents and hexadecimal are
  // refused. So 0.5 passes, while .5, 1e2 and 2x do not.
  const bool plain = !text.empty() && ::isdigit(text[0]) && *end == 0 &&
                     text.find_first_of("eExX") == std::string::npos;
  if (!plain || !(n > 0 && n <= max))
    throw UsageProblem{what + " needs " + needs + ", got " + Quote(text)};
  return n;
}

// The last --frames wins: all clears an earlier range, and a range clears an earlier all. For 2-5
// the dash is at 1, which gives a = 2 and b = 5; 5-2 is refused, and so is -5, whose first half is
// empty.
void SetFrames(RenderOptions& o, const std::string& text) {
  if (text == "all") {
    o.allFrames = true;
    o.frames.reset();
    return;
  }
  const size_t dash = text.find('-');
  const std::string problem =
      "--frames needs all or A-B with 1 <= A <= B, got " + Quote(text);
  if (dash == std::string::npos) throw UsageProblem{problem};
  try {
    const uint32_t a = Integer(text.substr(0, dash), "--frames", 1);
    const uint32_t b = Integer(text.substr(dash + 1), "--frames", 1);
    if (b < a) throw UsageProblem{problem};
    o.frames = {a, b};
    o.allFrames = false;
  } catch (const UsageProblem&) {
    // Integer's message speaks of one number; the user gets the form of the whole option instead.
    throw UsageProblem{problem};
  }
}

const std::vector<std::string> kFormats = {"png", "gif", "apng", "webp",
                                           "webm"};

// The player's options: a command line with one of them is rendered by
// the render tools.
bool PlayerOption(const std::string& name) {
  return name == "--click" || name == "--job-file" || name == "--browser" ||
         name == "-h" || name == "--help";
}

// --player's value, taken out of args: native (the default) or ruffle.
std::string TakePlayer(std::vector<std::string>& args) {
  std::string player = "native";
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // From -- on, arguments are copied as they are, the -- included, because Read has to meet it
      // too. A movie named --player can be given after it.
      rest.insert(rest.end(), args.begin() + static_cast<ptrdiff_t>(i),
                  args.end());
      break;
    }
    std::optional<std::string> value;
    if (arg == "--player") {
      if (i + 1 >= args.size() || args[i + 1].empty())
        throw UsageProblem{"--player needs a value"};
      value = args[++i];
    } else if (arg.starts_with("--player=")) {
      // Nine is the length of --player= with its equals sign. An empty value gets through here and
      // is refused by the test of the two names below.
      value = arg.substr(9);
    }
    if (!value) {
      rest.push_back(arg);
      continue;
    }
    if (*value != "native" && *value != "ruffle")
      throw UsageProblem{"--player needs native or ruffle, got " +
                         Quote(*value)};
    player = *value;
  }
  // args changes only once the whole list has been read; a UsageProblem thrown above leaves it as
  // it was.
  args = std::move(rest);
  return player;
}

// The options read, or nothing when the render tools take them.
std::optional<RenderOptions> Read(std::vector<std::string>& args) {
  // --player must come out first, since the loop below does not know it and would hand the command
  // line over. The answer is kept until the end, so with ruffle the values read on the way are
  // still checked.
  const bool native = TakePlayer(args) == "native";
  RenderOptions o;
  bool onlyArguments = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone - is a movie (standard input), not an option. An empty argument is taken as a movie
    // as well, which also keeps arg[0] from being read on empty text.
    if (onlyArguments || arg == "-" || arg.empty() || arg[0] != '-') {
      o.movies.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyArguments = true;
      continue;
    }
    // Splits an option from a value attached to it: --scale=2 gives --scale and 2, and both -j4
    // and -j=4 give -j and 4. Without an attached value inline_ stays unset and value() looks at
    // the next argument.
    std::string name = arg;
    std::optional<std::string> inline_;
    if (arg.starts_with("--")) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inline_ = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      inline_ = arg[2] == '=' ? arg.substr(3) : arg.substr(2);
    }
    // Call this once for an option: without an attached value it moves i on to the next argument.
    // That argument may start with a dash, which -o - relies on.
    const auto value = [&]() -> std::string {
      if (inline_) {
        if (inline_->empty()) throw UsageProblem{name + " needs a value"};
        return *inline_;
      }
      if (i + 1 >= args.size() || args[i + 1].empty())
        throw UsageProblem{name + " needs a value"};
      return args[++i];
    };
    // Called before a switch is set, so that --strict=no is refused rather than read as --strict.
    const auto flag = [&] {
      if (inline_) throw UsageProblem{name + " takes no value"};
    };
    if (PlayerOption(name)) return std::nullopt;
    if (name == "-o" || name == "--output") {
      o.output = value();
    } else if (name == "--format") {
      o.format = value();
      if (std::find(kFormats.begin(), kFormats.end(), o.format) ==
          kFormats.end())
        throw UsageProblem{"--format needs png, gif, apng, webp or webm, got " +
                           Quote(o.format)};
    } else if (name == "--name") {
      o.name = value();
    } else if (name == "--frame") {
      o.frame = Integer(value(), "--frame", 1);
    } else if (name == "--frames") {
      SetFrames(o, value());
    } else if (name == "--slide-seconds") {
      o.slideSeconds = Number(value(), "--slide-seconds", 3600,
                              "seconds above 0 and up to 3600");
    } else if (name == "--quality") {
      const std::string q = value();
      if (q == "low")
        o.raster.quality = pictures::Quality::Low;
      else if (q == "medium")
        o.raster.quality = pictures::Quality::Medium;
      else if (q == "high")
        o.raster.quality = pictures::Quality::High;
      else
        throw UsageProblem{"--quality needs low, medium or high, got " +
                           Quote(q)};
    } else if (name == "--scale") {
      o.raster.scale = Number(value(), "--scale", kMaxPictureScale,
                              "a number above 0 and up to 8");
    } else if (name == "-j" || name == "--jobs") {
      // The minimum of 1 keeps 0 free to mean that no count was given.
      o.jobs = Integer(value(), "-j", 1);
      if (o.jobs > 256) throw UsageProblem{"-j must be at most 256"};
    } else if (name == "--transparent") {
      flag();
      o.raster.transparent = true;
    } else if (name == "-n" || name == "--no-clobber") {
      flag();
      o.policy.noClobber = true;
    } else if (name == "--force") {
      flag();
      o.policy.force = true;
    } else if (name == "--strict") {
      flag();
      o.strict = true;
    } else if (name == "--no-loop") {
      flag();
      o.noLoop = true;
    } else {
      // Unknown here: the render tools answer it in their words.
      return std::nullopt;
    }
  }
  if (!native) return std::nullopt;
  return o;
}

// A given format wins over the file name's ending, and an empty result means that neither names a
// kind, which JobsOf refuses. OUT.PNG gives png, as the ending is compared in lower case.
std::string KindOf(const std::string& output, const std::string& format) {
  std::string named = format;
  if (named.empty()) {
    std::string lower = output;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // The dot is part of the comparison, so a.apng does not also match png.
    for (const char* ext : {"gif", "apng", "webp", "webm", "png"})
      if (lower.ends_with(std::string(".") + ext)) named = ext;
  }
  if (named == "png" && HasFramePattern(output)) return "png-sequence";
  return named;
}

// Gives the text that replaces %n: movies/a.swf becomes a, and standard input becomes stdin unless
// --name is given. A name from --name loses its folder and ending in the same way.
std::string MovieName(const std::string& movie, const std::string& name) {
  const std::string& from = name.empty() ? movie : name;
  if (from == "-" && name.empty()) return "stdin";
  return std::filesystem::path(from).stem().string();
}

std::string Replace(std::string text, const std::string& from,
                    const std::string& to) {
  // The search goes on after the inserted text. A movie called %n.swf would otherwise put %n back
  // each time and the loop would never end.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// movie is the argument as given, which RenderJob opens; picture.name is the wording for messages.
// Frames in picture count from 0.
struct Job {
  std::string movie;
  PictureJob picture;
  std::string shownOutput;
};

// Checks the options against each other, which has to wait until Read has seen them all, as their
// order is free. The kind of output is settled midway, because the rules on frames and slide
// seconds depend on it.
std::vector<Job> JobsOf(const RenderOptions& o) {
  if (o.movies.empty()) throw UsageProblem{"no movie given"};
  if (!o.name.empty() && o.movies.size() > 1)
    throw UsageProblem{"--name names one movie: give it once for each"};
  if (std::count(o.movies.begin(), o.movies.end(), "-") > 1)
    throw UsageProblem{"standard input holds one movie: give - once"};
  if (o.output.empty())
    throw UsageProblem{
        "render needs -o OUT (.png, .gif, .apng, .webp, .webm, "
        "frame-%03d.png or -)"};
  if (o.movies.size() > 1 && o.output.find("%n") == std::string::npos)
    throw UsageProblem{
        "several movies need %n in -o, which stands for each movie's name "
        "(-o out/%n.png)"};
  if (o.policy.noClobber && o.policy.force)
    throw UsageProblem{"-n and --force exclude each other"};
  // Standard output has no ending to tell the kind by, so it is png unless --format says
  // otherwise.
  const std::string kind = KindOf(
      o.output,
      o.format.empty() && o.output == kStandardOutput ? "png" : o.format);
  if (kind.empty())
    throw UsageProblem{"-o " + ShownPath(o.output) +
                       ": give .png, .gif, .apng, .webp, .webm, a pattern "
                       "such as frame-%03d.png, or --format"};
  const bool animated = IsAnimationKind(kind);
  const bool ranged = o.frames || o.allFrames;
  if (o.frame && ranged)
    throw UsageProblem{"--frame and --frames exclude each other"};
  if (animated && o.frame)
    throw UsageProblem{"--frame makes one picture; -o " + ShownPath(o.output) +
                       " takes --frames"};
  if (!animated && ranged)
    throw UsageProblem{
        "--frames makes several pictures: -o needs .gif, .apng, .webp, .webm "
        "or a pattern such as frame-%03d.png (with -o -: --format gif, apng, "
        "webp or webm)"};
  if (!animated && o.slideSeconds)
    throw UsageProblem{
        "--slide-seconds times an animation: -o needs .gif, .apng, .webp or "
        ".webm"};
  std::vector<Job> jobs;
  for (const std::string& movie : o.movies) {
    Job job;
    job.movie = movie;
    PictureJob& p = job.picture;
    p.kind = kind;
    p.output = Replace(o.output, "%n", MovieName(movie, o.name));
    p.name = ShownPath(!o.name.empty() ? o.name
                       : movie == "-"  ? "standard input"
                                       : movie);
    // From 1-based to 0-based: --frames 2-5 becomes 1 to 4. Integer refused 0, so the subtraction
    // cannot wrap. With --frames all the range stays unset.
    if (o.frame) p.frame = *o.frame - 1;
    if (o.frames) p.range = {o.frames->first - 1, o.frames->second - 1};
    p.raster = o.raster;
    p.slideSeconds = o.slideSeconds;
    p.noLoop = o.noLoop;
    jobs.push_back(std::move(job));
  }
  // Two jobs that would write one file are refused before any work.
  std::map<std::string, std::string> writers;
  for (const Job& job : jobs) {
    const std::string& out = job.picture.output;
    // Absolute, normalized paths make out/a.png and ./out/a.png one key. This works on the text
    // alone, so links are not followed. With -o out/%n.png, a/x.swf and b/x.swf both lead to
    // out/x.png and are refused.
    const std::string key =
        out == kStandardOutput
            ? out
            : std::filesystem::absolute(out).lexically_normal().string();
    if (auto [it, added] = writers.emplace(key, job.picture.name); !added)
      throw UsageProblem{
          it->second + " and " + job.picture.name + " would both write " +
          (out == kStandardOutput ? "standard output" : ShownPath(out))};
  }
  return jobs;
}

// What one job leaves for RunNativeRender to print. There a code of -1 marks a job that is not
// finished; a finished one has 0, kUsage or kFailed.
struct Outcome {
  int code = 0;
  std::vector<std::string> lines;  // on standard error: warnings, problems
  std::string report;              // the line of what was written
  bool toStandardError = false;
};

// Runs on a worker thread, so it prints nothing itself: messages are collected and returned in the
// outcome. The cheap refusals come first, then the output targets are checked, and after that the
// pictures are written and committed.
Outcome RenderJob(Job& job, const RenderOptions& o, const std::string& folder) {
  Outcome out;
  std::vector<std::string> said;
  const Speaker speaker{"swfgen render",
                        [&](const std::string& line) { said.push_back(line); }};
  // Copies the lines said so far, so a problem has to be spoken before done is called. The returns
  // below rely on the comma operator, which evaluates its left side first.
  const auto done = [&](int code) {
    out.code = code;
    out.lines = said;
    return out;
  };
  std::string error;
  std::optional<std::string> bytes = ReadInput(job.movie, kMovieInput, error);
  if (!bytes) return speaker.Problem(error, kUsage), done(kUsage);
  std::optional<ReadBack> back =
      ReadBackMovie(speaker, job.picture.name, std::move(*bytes));
  if (!back) {
    // A movie whole but beyond what is drawn here may still play.
    if (!said.empty() && said.back().find(" is damaged: ") == std::string::npos)
      said.push_back("swfgen render: --player ruffle renders " +
                     job.picture.name + " in the emulator");
    return done(kUsage);
  }
  PictureCheck check = CheckPicture(*back, job.picture);
  if (check.code)
    return speaker.Problem(check.problem, check.code), done(check.code);
  // With --strict the warnings are joined into one error, and the job ends here, before an output
  // is checked or written.
  if (!check.warnings.empty() && o.strict) {
    std::string joined;
    for (const std::string& w : check.warnings)
      joined += (joined.empty() ? "" : "; ") + w;
    speaker.Problem(joined + "; --strict makes that an error", kUsage);
    return done(kUsage);
  }
  for (const std::string& w : check.warnings)
    said.push_back("swfgen render: warning: " + w);
  job.picture.stagingFolder = folder;
  OutputSet outputs;
  // Every target is checked before drawing starts, so a sequence with one refused file costs no
  // rendering.
  for (const std::string& target : PictureTargets(*back, job.picture))
    if (std::optional<std::string> refusal = outputs.Check(target, o.policy))
      return speaker.Problem(*refusal, kFailed), done(kFailed);
  PictureMade made;
  std::optional<std::string> failure =
      WritePictures(*back, job.picture, outputs, made);
  // Commit runs only when all pictures were written. A failure of either step discards the set,
  // and made.refused decides whether it counts as wrong usage or as a failed run.
  if (!failure) failure = outputs.Commit();
  if (failure) {
    outputs.Discard();
    const int code = made.refused ? kUsage : kFailed;
    return speaker.Problem(*failure, code), done(code);
  }
  out.report = PictureLine(job.picture, made);
  // The picture itself goes to standard output here, and a report line there would end up among
  // its bytes.
  out.toStandardError = job.picture.output == kStandardOutput;
  return done(0);
}

}  // namespace

// The movies among args that the reader finds damaged, each said: the
// player's log would say less.
bool AnyDamaged(const std::vector<std::string>& args) {
  bool damaged = false;
  for (const std::string& arg : args) {
    std::string lower = arg;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::error_code error;
    // Arguments are not parsed here, so options and their values are passed over by this test:
    // only existing files ending in .swf are read. The error code keeps is_regular_file from
    // throwing.
    if (!lower.ends_with(".swf") ||
        !std::filesystem::is_regular_file(arg, error))
      continue;
    std::string refusal;
    std::optional<std::string> bytes = ReadInput(arg, kMovieInput, refusal);
    if (!bytes) continue;  // the render tools say why
    // The movie read is thrown away; what counts is whether reading it throws. Errors of a kind
    // other than Malformed are left to the render tools.
    try {
      playback::ReadMovie(
          {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    } catch (const playback::MovieError& e) {
      if (e.kind() != playback::MovieError::Kind::Malformed) continue;
      kRender.Problem(ShownPath(arg) + " is damaged: " + e.what(), kUsage);
      damaged = true;
    }
  }
  return damaged;
}

// Returns nothing only when Read hands the arguments over and no damaged movie is found among
// them. Otherwise the result is the highest code of the jobs, or the code of the problem that kept
// them from starting.
std::optional<int> RunNativeRender(std::vector<std::string>& args) {
  std::vector<Job> jobs;
  RenderOptions options;
  try {
    std::optional<RenderOptions> read = Read(args);
    if (!read) {
      if (AnyDamaged(args)) return kUsage;
      return std::nullopt;
    }
    options = std::move(*read);
    jobs = JobsOf(options);
  } catch (const UsageProblem& problem) {
    return kRender.Problem(problem.message, kUsage);
  }
  std::string error;
  // The jobs share this folder. The threads are joined before the function returns, so staging
  // outlives their use of it.
  std::unique_ptr<MovieStaging> staging = MovieStaging::Create(error);
  if (!staging) return kRender.Problem(error, kFailed);
  std::vector<Outcome> outcomes(jobs.size());
  // hardware_concurrency may return 0 when the number is unknown; at least one worker is needed.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // No more workers than jobs: -j 8 with three movies gives three.
  const size_t workers =
      std::min<size_t>(options.jobs ? options.jobs : cores, jobs.size());
  // Guards next, reported, the outcomes and the printing while the workers run.
  std::mutex lock;
  size_t next = 0, reported = 0;
  // Lines come out in the order of the movies, each as soon as the jobs
  // before it are done.
  const auto report = [&] {
    while (reported < jobs.size() && outcomes[reported].code >= 0) {
      const Outcome& o = outcomes[reported++];
      for (const std::string& line : o.lines) std::cerr << line << "\n";
      if (!o.report.empty())
        (o.toStandardError ? std::cerr : std::cout) << o.report << "\n";
    }
  };
  // A new Outcome has code 0, which report would take for finished, so this must come before the
  // threads start.
  for (Outcome& o : outcomes) o.code = -1;
  const auto work = [&] {
    for (;;) {
      size_t i;
      {
        // The lock covers just the taking of an index; drawing runs without it, or the jobs would
        // go one after another.
        std::lock_guard<std::mutex> guard(lock);
        if (next == jobs.size()) return;
        i = next++;
      }
      Outcome outcome;
      try {
        outcome = RenderJob(jobs[i], options, staging->folder());
      } catch (const std::bad_alloc&) {
        // An exception leaving a thread would end the program. The job also needs an outcome,
        // since report stops at the first one still at -1.
        outcome.code = kFailed;
        outcome.lines = {"swfgen render: " + jobs[i].picture.name +
                         ": out of memory"};
      }
      std::lock_guard<std::mutex> guard(lock);
      outcomes[i] = std::move(outcome);
      report();
    }
  };
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread is a worker too; with one worker no thread is
  // started.
  for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  int code = 0;
  size_t failed = 0;
  for (const Outcome& o : outcomes) {
    // The threads are joined, so the outcomes are read without the lock.
    code = std::max(code, o.code);
    failed += o.code != 0;
  }
  if (failed && jobs.size() > 1)
    std::cerr << "swfgen render: " << failed << " of " << jobs.size()
              << " movies failed\n";
  return code;
}

}  // namespace swfgen::cli
