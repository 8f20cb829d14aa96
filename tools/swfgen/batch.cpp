/*
 * Runs many movie jobs from one CSV or JSON Lines file, each record turned into the words of a
 * command line and parsed like one. A BatchRun holds the jobs with a result for each and works in
 * passes: workers prepare jobs, one thread calls the module, workers write the movies, then the
 * pass's files are committed together and stamped. A job whose files exist under -n or are up to
 * date is skipped, and one that fails leaves the others running. Jobs go by their index, which
 * keeps messages and reports in the file's order whatever finishes first.
 */
#include "batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "arguments.h"
#include "command_line.h"
#include "export_command.h"
#include "input_file.h"
#include "job_stamp.h"
#include "movie_command.h"
#include "movie_staging.h"
#include "platform.h"
#include "progress.h"
#include "record_set.h"
#include "render_outputs.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kFailed = 1;
constexpr int kUsage = host::kUsageExit;
// Descriptors kept for everything but the temporaries: the folders, the
// module, the fonts, the render tools' pipes.
constexpr size_t kOtherDescriptors = 256;
constexpr size_t kFailedLinesListed = 10;
// Prepared jobs waiting for the module, at most.
constexpr size_t kQueuedCalls = 256;

// One record of the jobs file.
struct JobLine {
  int line = 0;
  // In the record's order, names in lower case. An empty CSV cell is kept as an empty value, since
  // an empty text is still a text.
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<std::string> problem;  // the record cannot be a job
};

// A known extension decides; otherwise, as for standard input given as -, the first character
// after blanks and a byte order mark does, and { means JSON Lines.
bool IsJsonLines(const std::string& path, std::string_view text) {
  const std::string extension =
      AsciiLower(std::filesystem::path(path).extension().string());
  if (extension == ".jsonl" || extension == ".ndjson" || extension == ".json")
    return true;
  if (extension == ".csv" || extension == ".tsv" || extension == ".txt")
    return false;
  const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first != std::string_view::npos && text[first] == '{';
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(
      text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::optional<std::vector<JobLine>> CsvJobs(std::string_view text,
                                            std::string& error) {
  std::vector<int> lines;
  CsvOptions options;
  options.delimiter = DetectDelimiter(text);
  options.recordLines = &lines;
  const std::optional<RecordSet> records = ParseCsv(text, error, options);
  if (!records) return std::nullopt;
  std::vector<JobLine> jobs;
  if (records->empty()) return jobs;
  std::vector<std::string> keys;
  // Header names are trimmed and put in lower case to match the option names; the cells below keep
  // their spaces, which may belong to a text.
  for (const json& cell : (*records)[0])
    keys.push_back(AsciiLower(Trimmed(cell.get<std::string>())));
  for (size_t row = 1; row < records->size(); ++row) {
    JobLine job;
    // A quoted cell may span lines, so the line cannot be told from the row number.
    job.line = lines[row];
    const json& cells = (*records)[row];
    // A cell beyond the header has no option to go to, so this job fails while the others run.
    // Fewer cells than the header just leave the last options out.
    if (cells.size() > keys.size())
      job.problem = "the record has " + std::to_string(cells.size()) +
                    " cells, the header " + std::to_string(keys.size());
    for (size_t i = 0; i < cells.size() && i < keys.size(); ++i)
      job.fields.emplace_back(keys[i], cells[i].get<std::string>());
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// A JSON Lines value as a command-line word; nothing for null, or the
// problem.
std::optional<std::string> JsonWord(const ordered_json& value,
                                    std::optional<std::string>& problem,
                                    const std::string& key) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return value.dump();
  problem = key + ": give a text, a number or true or false";
  return std::nullopt;
}

std::vector<JobLine> JsonLineJobs(std::string_view text) {
  std::vector<JobLine> jobs;
  int line = 0;
  for (size_t at = 0; at <= text.size();) {
    // On the last line find gives npos; min makes that text.size(), and at = end + 1 then lies
    // beyond it and ends the loop.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view record = text.substr(at, end - at);
    at = end + 1;
    ++line;
    if (line == 1 && record.starts_with("\xEF\xBB\xBF"))
      record.remove_prefix(3);
    // Blank lines are passed over but counted, so the numbers in messages match the file.
    if (record.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    JobLine job;
    job.line = line;
    // With false as its last argument parse throws nothing: a bad record gives a discarded value
    // and fails its own job alone.
    const ordered_json object = ordered_json::parse(record, nullptr, false);
    if (object.is_discarded()) {
      job.problem = "not JSON";
    } else if (!object.is_object()) {
      job.problem = "not a JSON object";
    } else {
      for (const auto& [key, value] : object.items())
        if (std::optional<std::string> word = JsonWord(value, job.problem, key))
          job.fields.emplace_back(AsciiLower(key), *word);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::optional<std::vector<JobLine>> ReadJobs(const std::string& path,
                                             std::string& error) {
  std::optional<std::string> bytes = ReadInput(path, kJobInput, error);
  if (!bytes) return std::nullopt;
  std::optional<std::string> text =
      DecodeText(*bytes, TextEncoding::Detect, error);
  if (!text) {
    error = ShownPath(path) + ": " + error;
    return std::nullopt;
  }
  if (IsJsonLines(path, *text)) return JsonLineJobs(*text);
  std::optional<std::vector<JobLine>> jobs = CsvJobs(*text, error);
  if (!jobs) error = ShownPath(path) + ": " + error;
  return jobs;
}

// An empty command cell counts as absent, so a CSV column may be filled for some rows only.
std::string CommandOf(const JobLine& job) {
  for (const auto& [key, value] : job.fields)
    if (key == "command" && !value.empty()) return value;
  return "text";
}

// The argument's key: the text of text and moving, the table of graph.
std::string_view ArgumentKey(const std::string& command) {
  return command == "graph" ? "input" : "text";
}

std::string FieldOf(const JobLine& job,
                    std::initializer_list<std::string_view> keys) {
  for (const auto& [key, value] : job.fields)
    for (std::string_view wanted : keys)
      if (key == wanted) return value;
  return {};
}

bool IsTrue(const std::string& value) {
  const std::string v = AsciiLower(value);
  return v == "true" || v == "yes" || v == "1" || v == "on";
}

// Not the opposite of IsTrue: a value such as maybe is neither, which JobWords reports.
bool IsFalse(const std::string& value) {
  const std::string v = AsciiLower(value);
  return v == "false" || v == "no" || v == "0" || v == "off";
}

// The options a job may not set: the batch's own, and standard streams.
std::optional<std::string> RefusedField(const std::string& key,
                                        const std::string& value,
                                        const std::string& command) {
  if (key == "json" || key == "print-call" || key == "help")
    return "--" + key + " belongs on the command line, not in a job";
  if ((key == "output" || key == "o") && value == "-")
    return "standard output takes one file: give each job a file";
  if ((key == ArgumentKey(command) || key == "text-file") && value == "-")
    return "standard input holds no " +
           std::string(command == "graph" ? "table" : "text") +
           " for a job: give it in the record or as a file";
  return std::nullopt;
}

// The parser of one job: the program with the job's subcommand alone.
struct JobParser {
  CLI::App app{"", "swfgen"};
  // Parsing writes into this member, so it is read after app has parsed and while the parser
  // lives.
  MovieOptions options;
  CLI::App* command = nullptr;

  explicit JobParser(const std::string& name) {
    // Set before the subcommand is added, since CLI11 copies the option defaults into a subcommand
    // when it is created.
    app.option_defaults()->multi_option_policy(
        CLI::MultiOptionPolicy::TakeLast);
    app.require_subcommand(1);
    command = app.add_subcommand(name);
    // The name must be one MovieCommandOptions knows, as its result is called at once; Prepare
    // tests that before it makes a parser.
    MovieCommandOptions(name)(*command, options);
  }
};

// The command line of job, as the batch's options and the record give it;
// nothing, with problem set, when the record cannot be one.
std::optional<std::vector<std::string>> JobWords(const JobLine& job,
                                                 const BatchCommand& batch,
                                                 const CLI::App& command,
                                                 std::string& problem) {
  const std::string name = command.get_name();
  std::vector<std::string> words = {"swfgen", name};
  std::optional<std::string> argument;
  for (const auto& [key, value] : job.fields) {
    // An empty text is a text (and warned of); other empty cells are
    // options left out.
    if (key == "command" || (value.empty() && key != ArgumentKey(name)))
      continue;
    if (std::optional<std::string> refused = RefusedField(key, value, name)) {
      problem = *refused;
      return std::nullopt;
    }
    if (key == ArgumentKey(name)) {
      argument = value;
      continue;
    }
    const std::string option = (key.size() == 1 ? "-" : "--") + key;
    const CLI::Option* known = command.get_option_no_throw(option);
    // A name the parser does not know goes on as written, so that ReadArguments can rename an old
    // one (for moving, frames becomes length) or answer with the closest.
    if (known == nullptr || known->get_lnames().empty()) {
      words.push_back(option + (key.size() == 1 ? "" : "=") + value);
      continue;
    }
    // As --long=VALUE, so that a value starting with - stays a value.
    const std::string spelt = "--" + known->get_lnames().front();
    // A flag takes no value: hide given as yes puts --hide among the words, no leaves it out, and
    // an unclear value fails the job.
    if (known->get_type_size_max() == 0) {
      if (IsTrue(value))
        words.push_back(spelt);
      else if (!IsFalse(value)) {
        problem = key + ": " + Quote(value) + " is neither true nor false";
        return std::nullopt;
      }
    } else {
      words.push_back(spelt + "=" + value);
    }
  }
  // Added to each job's words; StampWords takes them out again, so runs with and without them
  // compare the same stamps.
  if (batch.strict) words.push_back("--strict");
  if (batch.policy.noClobber) words.push_back("-n");
  if (batch.policy.force) words.push_back("--force");
  // Behind --, a text such as --force is an argument and not an option.
  if (argument) words.insert(words.end(), {"--", *argument});
  return words;
}

// The words of a job that its stamp is made of: the policy and --strict,
// which decide whether it is written and not what, left out.
std::vector<std::string> StampWords(const std::vector<std::string>& words) {
  std::vector<std::string> kept;
  // True until the first --; from there on the words are the job's argument, and a text that reads
  // --force is kept.
  bool options = true;
  for (const std::string& word : words) {
    options = options && word != "--";
    if (!options || (word != "-n" && word != "--no-clobber" &&
                     word != "--force" && word != "--strict"))
      kept.push_back(word);
  }
  return kept;
}

// The files a job reads beside the jobs file.
std::vector<std::string> InputsOf(const MovieOptions& options,
                                  const std::string& command) {
  const std::string& input = command == "graph"    ? options.graph.input
                             : command == "moving" ? options.moving.textFile
                                                   : options.text.textFile;
  // A text given in the record needs no entry here: it is among the words the stamp is made of.
  if (input.empty()) return {};
  return {input};
}

// The lines said of jobs in the jobs' order, whatever order they finish
// in: the lines of a job wait until every job before it is done.
class OrderedLines {
 public:
  explicit OrderedLines(Say say) : say_(std::move(say)) {}

  // A pass over the jobs first to last, each of which will be Done.
  void Start(size_t first, size_t last) {
    const std::lock_guard lock(lock_);
    next_ = first;
    last_ = last;
  }
  void Add(size_t index, const std::string& line) {
    const std::lock_guard lock(lock_);
    // The first job not yet done speaks at once, as do lines outside a pass; later jobs wait. say_
    // runs under the lock, so lines come out one at a time.
    if (index <= next_ || next_ >= last_)
      say_(line);
    else
      waiting_[index].push_back(line);
  }
  // With jobs 0 to 2, when 2 is done first it only enters done_. When 0 is done, next_ becomes 1
  // and what 1 has said so far comes out, though it still runs. When 1 is done, the loop says 2's
  // lines, finds 2 in done_ and moves on to 3. A job that is never Done holds back those after it
  // until End.
  void Done(size_t index) {
    const std::lock_guard lock(lock_);
    done_.insert(index);
    while (next_ < last_ && done_.erase(next_)) SayWaiting(++next_);
  }
  // The pass is over: whatever still waits is said.
  void End() {
    const std::lock_guard lock(lock_);
    for (; next_ < last_; ++next_) SayWaiting(next_);
    for (const auto& [index, lines] : waiting_)
      for (const std::string& line : lines) say_(line);
    waiting_.clear();
    done_.clear();
  }

 private:
  // The caller holds lock_, so it must not be taken again here.
  void SayWaiting(size_t index) {
    const auto found = waiting_.find(index);
    if (found == waiting_.end()) return;
    for (const std::string& line : found->second) say_(line);
    waiting_.erase(found);
  }

  Say say_;
  std::mutex lock_;
  // next_ is the first job not yet done; done_ holds the finished ones beyond it, waiting_ the
  // lines of jobs beyond it.
  size_t next_ = 0, last_ = 0;
  std::map<size_t, std::vector<std::string>> waiting_;
  std::set<size_t> done_;
};

// What one job came to.
struct JobResult {
  enum class Outcome { Made, UpToDate, Kept };
  // 0 until a step fails; the job goes on to its next step only while it is 0.
  int code = 0;
  Outcome outcome = Outcome::Made;
  std::string message;  // the last problem said, for --json
  std::string stamp;    // what its files are stamped with once written
  MovieJob job;
  std::optional<MovieHeader> header;
  // For a picture job the picture's bytes, otherwise what WriteMovieOutputs counted.
  std::optional<uintmax_t> size;
};

// What the jobs share while they run.
class BatchRun {
 public:
  BatchRun(const BatchCommand& command, std::vector<JobLine> jobs)
      : command_(command),
        label_(ShownPath(command.jobs)),
        jobs_(std::move(jobs)),
        results_(jobs_.size()),
        outputs_(Durability::OncePerSet),
        lines_([this](const std::string& line) { progress_->Say(line); }) {}

  int Run(const std::string& module);

 private:
  Speaker JobSpeaker(size_t index) {
    std::string name =
        "swfgen batch: " + label_ + ":" + std::to_string(jobs_[index].line);
    // Taken before name is moved away. The message for --json is the line without the name and the
    // two characters after it; min keeps substr from throwing on a shorter line.
    const size_t start = name.size() + 2;
    return {std::move(name), [this, index, start](const std::string& line) {
              results_[index].message =
                  line.substr(std::min(start, line.size()));
              lines_.Add(index, line);
            }};
  }
  void Say(const std::string& line) { progress_->Say("swfgen batch: " + line); }
  void Notice(const std::string& notice);
  void RefuseSharedTargets();
  unsigned Workers() const;
  size_t JobsAtOnce() const;
  bool Prepare(size_t index);
  bool Skipped(size_t index, MovieOptions& options, const std::string& name,
               const std::vector<std::string>& words);
  void Call(size_t index, host::ScriptHost& host);
  void Finish(size_t index);
  void RunJobs(size_t first, size_t last, const std::string& module);
  void StampFiles(size_t first, size_t last);
  int Report(std::chrono::steady_clock::duration took);

  // Kept by reference: the BatchCommand must outlive the run, as it does in RunBatchCommand.
  const BatchCommand& command_;
  std::string label_;
  // Declared before results_, whose size the constructor takes from jobs_ once the argument has
  // been moved there.
  std::vector<JobLine> jobs_;
  // Not resized after construction, so threads may work on different elements without a lock. An
  // index changes hands through the queues of RunJobs, whose mutex orders the accesses.
  std::vector<JobResult> results_;
  OutputSet outputs_;
  FontCatalogue fonts_;
  std::unique_ptr<MovieStaging> staging_;
  // Made by Run and not by the constructor; lines_ looks it up with each line, so nothing may be
  // said before Run has made it.
  std::unique_ptr<Progress> progress_;
  std::mutex lock_;
  std::set<std::string> notices_;
  OrderedLines lines_;
  bool unstamped_ = false;  // a folder kept no stamp: said once
};

void BatchRun::Notice(const std::string& notice) {
  {
    const std::lock_guard lock(lock_);
    // insert tells whether the notice is new, so one that a thousand jobs bring is said once. Say
    // runs after the lock is released.
    if (!notices_.insert(notice).second) return;
  }
  Say(notice);
}

// Two jobs that would write one file: the later ones fail before any work.
// Paths are told apart by the file the kernel finds for them (through
// links to files or folders, hard links and ".."); one that cannot be
// resolved is refused by its job's own check, and until then is taken as
// it is spelt.
void BatchRun::RefuseSharedTargets() {
  using Key = std::pair<std::optional<FileIdentity>, std::filesystem::path>;
  // Holds the line of the first job to claim each file. The jobs are gone through in the file's
  // order, so the earliest one keeps it.
  std::map<Key, int> writers;
  for (JobLine& job : jobs_) {
    if (job.problem) continue;
    const std::string command = CommandOf(job);
    const std::string output = FieldOf(job, {"output", "o"});
    // A job without an output writes to its command's name, so of two text jobs that give none,
    // both claim text.swf and the second is refused.
    for (const std::string& path :
         {output.empty() ? command + ".swf" : output, FieldOf(job, {"swf"})}) {
      if (path.empty()) continue;
      OutputFile file = OutputIdentity(path);
      if (file.device) continue;
      Key key{std::move(file.identity), {}};
      // Without an identity the path is made absolute and normalized, so that out/./a.swf and
      // out/a.swf still give one key.
      if (!key.first) {
        std::error_code error;  // no working folder: the path as given
        key.second = std::filesystem::absolute(path, error);
        key.second = (error ? std::filesystem::path(path) : key.second)
                         .lexically_normal();
      }
      const auto [first, added] = writers.emplace(std::move(key), job.line);
      // A job that gives one file as both output and swf is caught here too, with its own line as
      // the other writer.
      if (!added && !job.problem)
        job.problem = "line " + std::to_string(first->second) + " writes " +
                      ShownPath(path) + " too";
    }
  }
}

unsigned BatchRun::Workers() const {
  if (command_.workers > 0) return command_.workers;
  // hardware_concurrency may return 0 when the number of cores is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

// Every temporary holds a descriptor until the files are in place: as many
// jobs at once as the descriptors allow, two files each.
size_t BatchRun::JobsAtOnce() const {
  const size_t descriptors = RaiseOpenFileLimit();
  // 0 is taken as no limit, and all jobs go in one pass.
  if (descriptors == 0) return jobs_.size();
  // With 1024 descriptors, 768 are left for the temporaries, which makes 384 jobs a pass.
  const size_t free = descriptors > 2 * kOtherDescriptors
                          ? descriptors - kOtherDescriptors
                          : kOtherDescriptors;
  return std::max<size_t>(1, free / 2);
}

// Takes a job from its record to a MovieJob ready for the module. False means the module is not
// needed: either the job has failed, with result.code set, or Skipped has found nothing to do,
// with the code still 0.
bool BatchRun::Prepare(size_t index) {
  const JobLine& line = jobs_[index];
  JobResult& result = results_[index];
  const Speaker speaker = JobSpeaker(index);
  if (line.problem) {
    result.code = speaker.Problem(*line.problem, kUsage);
    return false;
  }
  const std::string name = CommandOf(line);
  if (!MovieCommandOptions(name)) {
    const std::optional<std::string> closest =
        Closest(name, {"text", "moving", "graph"});
    result.code =
        speaker.Problem("unknown command " + Quote(name) +
                            (closest ? " (did you mean " + *closest + "?)"
                                     : ": give text, moving or graph"),
                        kUsage);
    return false;
  }
  JobParser parser(name);
  std::string problem;
  std::optional<std::vector<std::string>> words =
      JobWords(line, command_, *parser.command, problem);
  if (!words) {
    result.code = speaker.Problem(problem, kUsage);
    return false;
  }
  // The same reading as for a typed command, which gives the records old option names and
  // suggestions for misspelt ones.
  Arguments arguments = ReadArguments(parser.app, std::move(*words));
  if (arguments.problem) {
    result.code = speaker.Problem(*arguments.problem, kUsage);
    return false;
  }
  for (const std::string& notice : arguments.notices) Notice(notice);
  try {
    // The parser takes the words after the program, last first.
    std::vector<std::string> reversed(arguments.words.rbegin(),
                                      arguments.words.rend() - 1);
    parser.app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    result.code = speaker.Problem(e.what(), kUsage);
    return false;
  }
  // Needs the parsed targets, and may change the options, so it stands between the parsing and
  // PrepareMovieJob. A skipped job is spared the preparation.
  if (Skipped(index, parser.options, name, arguments.words)) return false;
  const MovieOutput& o = OutputOf(parser.options, name);
  Warnings warnings(speaker, o.strict);
  JobContext context{warnings, fonts_, outputs_};
  result.code =
      PrepareMovieJob(*parser.command, parser.options, context, result.job);
  return result.code == 0;
}

// True when the job need not run: under -n every file it writes exists
// (kept, as cp -n keeps them); else, unless --force-all, every one is up
// to date. Under -n a job of which one file exists writes the other alone.
bool BatchRun::Skipped(size_t index, MovieOptions& options,
                       const std::string& name,
                       const std::vector<std::string>& words) {
  JobResult& result = results_[index];
  MovieOutput& o = OutputOf(options, name);
  const std::vector<std::string> inputs = InputsOf(options, name);
  // Set whether or not the job is skipped: StampFiles needs it once the files are written.
  result.stamp = JobStamp(StampWords(words), inputs);
  std::vector<std::string> targets = {o.path};
  if (!o.keepSwf.empty()) targets.push_back(o.keepSwf);
  // Under -n only the files' existence counts; stamps and --force-all play no part.
  if (o.policy.noClobber) {
    std::error_code error;
    const bool made = std::filesystem::exists(o.path, error);
    const bool kept =
        !o.keepSwf.empty() && std::filesystem::exists(o.keepSwf, error);
    if (made && (o.keepSwf.empty() || kept)) {
      result.outcome = JobResult::Outcome::Kept;
      // Report names the path of a skipped job, which does not reach PrepareMovieJob.
      result.job.output = o;
      return true;
    }
    // The movie exists and the output does not: without keepSwf the job writes the output alone.
    if (kept) o.keepSwf.clear();
    // For a.gif with swf a.swf, where only a.gif exists, the path becomes a.swf and the picture's
    // settings are dropped.
    if (made) {
      // The movie alone, as --swf names it.
      o.path = std::exchange(o.keepSwf, {});
      o.format = "swf";
      o.web = {};
      o.image = {};
    }
    return false;
  }
  if (command_.forceAll || !UpToDate(targets, inputs, result.stamp))
    return false;
  result.outcome = JobResult::Outcome::UpToDate;
  result.job.output = o;
  return true;
}

void BatchRun::Call(size_t index, host::ScriptHost& host) {
  JobResult& result = results_[index];
  // The module writes to a staging path that belongs to this index, where Finish looks for it. A
  // failure is left in result.code, which RunJobs tests.
  CallModule(result.job, host, staging_->PathFor(index), JobSpeaker(index),
             result.code);
}

void BatchRun::Finish(size_t index) {
  JobResult& result = results_[index];
  const MovieJob& job = result.job;
  const Speaker speaker = JobSpeaker(index);
  // A call may come back without an error and still have left no file, so that is tested before
  // anything else.
  std::optional<std::string> taken =
      MovieStaging::Take(staging_->PathFor(index));
  if (!taken) {
    result.code = speaker.Problem("the module wrote no movie", kFailed);
    return;
  }
  const std::optional<MadeMovie> made =
      ReadMadeMovie(job, std::move(*taken), speaker, result.code);
  if (!made) return;
  result.header = made->header;
  std::optional<uintmax_t> pictureBytes;
  if (job.format.kind == OutputKind::Image) {
    // Drawn here, on this worker, as every other job's picture is on its.
    Warnings warnings(speaker, job.output.strict);
    result.code =
        DrawPicture(job, *made, *staging_, outputs_, warnings, pictureBytes);
    if (result.code) return;
  }
  uintmax_t size = 0;
  // The files go into outputs_ and reach their places when Run commits the pass.
  result.code = WriteMovieOutputs(job, *made, outputs_, speaker, size);
  if (!result.code)
    result.size = job.format.kind == OutputKind::Image ? pictureBytes
                                                       : std::optional(size);
}

// The jobs first to last in three steps: the workers prepare a job and
// queue it for the module, one thread makes the movies one after another,
// and the workers write each movie as it comes. The module makes one movie
// at a time in any case; so its calls follow each other without a wait,
// and everything around them runs meanwhile.
void BatchRun::RunJobs(size_t first, size_t last, const std::string& module) {
  // Guards the two queues, next, prepared and moduleDone. It is released around Prepare, Call and
  // Finish, so the long work runs in parallel.
  std::mutex lock;
  // The module's thread waits for a job to call, the workers for a movie
  // to write or room to queue another call.
  std::condition_variable callable, workable;
  std::deque<size_t> toCall, toWrite;
  // next is the first job no worker has taken; prepared moves up to last as workers come back from
  // Prepare, whether or not the job goes on to the module.
  size_t next = first, prepared = first;
  bool moduleDone = false;
  lines_.Start(first, last);

  std::thread caller([&] {
    std::string error;
    // Made on the thread that uses it, while the workers already prepare jobs. When it cannot be
    // made, each queued job fails with this error and the pass still runs to its end.
    std::unique_ptr<host::ScriptHost> host =
        host::ScriptHost::Create(host::ModulePath(module), error);
    std::unique_lock held(lock);
    for (;;) {
      // prepared, not next, tells that nothing more can come: a job a worker has taken may still
      // be on its way into toCall.
      callable.wait(held, [&] { return !toCall.empty() || prepared == last; });
      if (toCall.empty()) break;
      const size_t index = toCall.front();
      toCall.pop_front();
      held.unlock();
      if (host)
        Call(index, *host);
      else
        results_[index].code = JobSpeaker(index).Problem(error, kFailed);
      // A failed job ends here and is marked done here; a good one is passed on, and the worker
      // that writes it marks it.
      if (results_[index].code) {
        lines_.Done(index);
        progress_->Advance();
      }
      held.lock();
      if (!results_[index].code) toWrite.push_back(index);
      // Also after a failed call: taking a job from toCall made room, which a worker may be
      // waiting for.
      workable.notify_one();
    }
    // The lock is still held from the loop, so a worker cannot miss the change between its test
    // and its wait.
    moduleDone = true;
    workable.notify_all();
  });

  const auto worker = [&] {
    std::unique_lock held(lock);
    for (;;) {
      workable.wait(held, [&] {
        return !toWrite.empty() ||
               (next < last && toCall.size() < kQueuedCalls) || moduleDone;
      });
      // Writing goes before preparing, which keeps finished movies from piling up. It also makes
      // the end right: with moduleDone set, a worker leaves only once toWrite is empty.
      if (!toWrite.empty()) {
        const size_t index = toWrite.front();
        toWrite.pop_front();
        held.unlock();
        Finish(index);
        lines_.Done(index);
        progress_->Advance();
        held.lock();
      } else if (next < last && toCall.size() < kQueuedCalls) {
        const size_t index = next++;
        held.unlock();
        const bool ready = Prepare(index);
        if (!ready) {
          lines_.Done(index);
          progress_->Advance();
        }
        held.lock();
        // Queued before prepared is counted, under the same hold of the lock; otherwise the
        // module's thread could find prepared == last with the last job not yet queued, and stop.
        if (ready) toCall.push_back(index);
        // ++prepared stands first because || may skip its right side. The module's thread is also
        // woken when the last job was not ready, or it would wait for good.
        if (++prepared == last || ready) callable.notify_one();
      } else {
        break;
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::min<size_t>(Workers(), last - first); ++w)
    workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();
  caller.join();
  lines_.End();
}

int BatchRun::Run(const std::string& module) {
  const auto start = std::chrono::steady_clock::now();
  progress_ = std::make_unique<Progress>(jobs_.size(), "batch");
  std::string error;
  staging_ = MovieStaging::Create(error);
  if (!staging_) {
    std::cerr << "swfgen batch: " << error << "\n";
    return kFailed;
  }
  // Runs over all jobs before the first pass, so that a job is also held against the files of
  // other passes.
  RefuseSharedTargets();
  const size_t atOnce = JobsAtOnce();
  int commitFailed = 0;
  // With 1000 jobs and 384 at once the passes are 0 to 384, 384 to 768 and 768 to 1000. No jobs
  // means no pass, and a report of 0 of 0.
  for (size_t first = 0; first < jobs_.size(); first += atOnce) {
    const size_t last = std::min(jobs_.size(), first + atOnce);
    RunJobs(first, last, module);
    // Committing after each pass frees the temporaries' descriptors for the next. A failure is
    // remembered and later passes still run, but this pass gets no stamps, as its files may not be
    // in place.
    if (std::optional<std::string> failure = outputs_.Commit()) {
      Say(*failure);
      commitFailed = kFailed;
    } else {
      StampFiles(first, last);
    }
  }
  progress_->End();
  return std::max(commitFailed,
                  Report(std::chrono::steady_clock::now() - start));
}

// The files of the jobs first to last that were made, now in place, with
// their stamps.
void BatchRun::StampFiles(size_t first, size_t last) {
  for (size_t index = first; index < last; ++index) {
    const JobResult& result = results_[index];
    if (result.code || result.outcome != JobResult::Outcome::Made) continue;
    const MovieOutput& o = result.job.output;
    for (const std::string& path : {o.path, o.keepSwf}) {
      // The tests go left to right, so unstamped_ is set only when a file system has refused a
      // stamp; exchange returns the old value, which makes the message come once a run.
      if (path.empty() || StampFile(path, result.stamp) != ENOTSUP ||
          std::exchange(unstamped_, true))
        continue;
      // Empty for a bare name such as a.swf, which is shown as the current folder.
      const std::string folder =
          std::filesystem::path(path).parent_path().string();
      Say("the file system of " + ShownPath(folder.empty() ? "." : folder) +
          " keeps no extended attributes, which tell a file made by a job "
          "as up to date: its files are made again on every run");
    }
  }
}

int BatchRun::Report(std::chrono::steady_clock::duration took) {
  std::vector<int> failedLines;
  size_t upToDate = 0, kept = 0;
  for (size_t index = 0; index < jobs_.size(); ++index) {
    const JobResult& result = results_[index];
    const bool skipped = result.outcome != JobResult::Outcome::Made;
    if (result.code) failedLines.push_back(jobs_[index].line);
    upToDate += result.outcome == JobResult::Outcome::UpToDate;
    kept += result.outcome == JobResult::Outcome::Kept;
    if (!command_.json) continue;
    json report = {{"line", jobs_[index].line}};
    if (result.code)
      report["error"] = result.message;
    else if (skipped)
      report.update(
          {{"path", result.job.output.path},
           {result.outcome == JobResult::Outcome::Kept ? "kept" : "upToDate",
            true}});
    else if (result.header)
      report.update(ReportFields(result.job, *result.header, result.size));
    // The replace handler puts U+FFFD for bytes that are not UTF-8, which a path may hold; dump
    // would otherwise throw on them.
    std::cout << report.dump(-1, ' ', false, json::error_handler_t::replace)
              << "\n";
  }
  const double seconds = std::chrono::duration<double>(took).count();
  // The three counts do not overlap, as a skipped job has code 0: 10 jobs with 1 failed, 2 up to
  // date and 1 kept make 6 written.
  const size_t written = jobs_.size() - failedLines.size() - upToDate - kept;
  if (!command_.json) {
    std::cout << "wrote " << written << " of " << jobs_.size() << " jobs in "
              << std::fixed << std::setprecision(2) << seconds << " s";
    // The tests prevent a division by zero and leave out a rate of 0. 45 jobs in 10 s give 4.5 a
    // second; 300 give 30, without a decimal.
    if (seconds > 0 && written > 0)
      std::cout << " (" << std::setprecision(written < 10 * seconds ? 1 : 0)
                << written / seconds << " a second)";
    if (upToDate) std::cout << ", " << upToDate << " up to date";
    if (kept) std::cout << ", " << kept << " kept (-n)";
    std::cout << "\n";
  }
  if (failedLines.empty()) return 0;
  std::string lines;
  for (size_t i = 0; i < failedLines.size() && i < kFailedLinesListed; ++i)
    lines += (i ? ", " : "") + std::to_string(failedLines[i]);
  if (failedLines.size() > kFailedLinesListed) lines += ", ...";
  std::cerr << "swfgen batch: " << failedLines.size() << " of " << jobs_.size()
            << " jobs failed (line" << (failedLines.size() == 1 ? " " : "s ")
            << lines << ")\n";
  // A job's own code, kUsage or kFailed, counts only as failed; the batch returns kFailed for
  // either.
  return kFailed;
}

}  // namespace

void AddBatchOptions(CLI::App& command, BatchCommand& options) {
  command.footer(
      "Each record is one job: \"command\" (text, moving or graph; text "
      "when absent), \"text\" (graph: \"input\"), \"output\" (any extension "
      "the subcommand takes) and any other option of the subcommand by its "
      "long name (size, color, font, length, swf; a flag as true or false). "
      "For example, a CSV file:\n"
      "  command,text,output,size\n"
      "  text,Spring sale,out/spring.png,40\n"
      "  moving,Welcome,out/welcome.swf,\n"
      "or JSON Lines:\n"
      "  {\"command\": \"moving\", \"text\": \"Hi\", \"output\": \"hi.gif\", "
      "\"hide\": true}");
  command
      .add_option("file", options.jobs,
                  "the jobs: a CSV file (a header row naming the columns) or "
                  "JSON Lines (one object a line), or - for standard input")
      ->required();
  // 0 cannot be given, so Workers can read it as the option left out.
  command
      .add_option("-j,--jobs", options.workers,
                  "jobs at once (default: one a core)")
      ->check(CLI::Range(1, 1024));
  command.add_flag("--json", options.json,
                   "print one JSON object a job, in the file's order: its "
                   "line and what --json of its subcommand prints, or its "
                   "error");
  command.add_flag("--strict", options.strict,
                   "every job's warnings are errors: it fails, nothing "
                   "written for it");
  command.add_flag("--force-all", options.forceAll,
                   "run every job, also one whose files are up to date");
  AddOutputPolicyOptions(command, options.policy);
}

int RunBatchCommand(const BatchCommand& command, const std::string& module) {
  std::string error;
  // Only a file that cannot be read as a whole stops the batch here; a bad record stays in the
  // list with its problem and fails alone in Prepare.
  std::optional<std::vector<JobLine>> jobs = ReadJobs(command.jobs, error);
  if (!jobs) {
    std::cerr << "swfgen batch: " << error << "\n";
    return kUsage;
  }
  // JobWords would hand both options to each job, so the conflict is settled once, before anything
  // runs.
  if (command.policy.noClobber && command.policy.force) {
    std::cerr << "swfgen batch: -n and --force exclude each other\n";
    return kUsage;
  }
  BatchRun run(command, std::move(*jobs));
  return run.Run(module);
}

}  // namespace swfgen::cli
