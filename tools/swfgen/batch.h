// swfgen batch: many text, moving and graph jobs from one CSV or JSON Lines
// file (or standard input), in one process with the module loaded once.
//
// Each record is a job: a column or key "command" (text, moving or graph;
// text when absent), "text" (graph: "input") for the argument, and any
// other the subcommand's option of that name ("output", "size", "font",
// "hide": true). Empty cells but the text, and nulls, are left out. Jobs run on
// -j workers, each with a script host of its own; the module makes one movie at
// a time, and everything around its calls runs meanwhile.
//
// The movies and pages of every job are written to their temporaries, then
// each file system is synced once, the temporaries renamed and each folder
// synced once: a crash before the end leaves every target old or new.
// Pictures are rendered by one run of the render tools, one browser for
// all. A job that fails is said with its line ("swfgen batch:
// titles.csv:12: ...") and the others are still written; then the exit
// code is 1, after a summary. The lines of the jobs come in the file's
// order, whatever order the jobs finish in.
//
// As make does, a job whose files are up to date is not run again: each
// file a job writes is stamped with the job's options and swfgen's
// version (job_stamp.h), and a job whose files all carry its stamp and are
// no older than its inputs is counted "up to date"; --force-all runs it
// all the same. Under -n a job whose files exist is counted as kept, as
// cp -n keeps them, not as failed.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "output_set.h"

namespace swfgen::cli {

struct BatchCommand {
  std::string jobs;       // a file, or - for standard input
  unsigned workers = 0;   // 0: one a core
  bool json = false;      // one JSON object a job on standard output
  bool strict = false;    // for every job
  bool forceAll = false;  // run the jobs that are up to date too
  OutputPolicy policy;    // for every job
};

void AddBatchOptions(CLI::App& command, BatchCommand& options);
int RunBatchCommand(const BatchCommand& command, const std::string& module);

}  // namespace swfgen::cli
