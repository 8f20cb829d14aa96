// What tells a batch that a job's files are up to date: each file it
// wrote carries, in the extended attribute user.swfgen.job, a stamp of the
// swfgen version, the job's words (its options as the batch gives them to
// the subcommand, the batch's -n, --force and --strict left out) and its
// inputs' absolute paths. A job whose files all carry its stamp and are no
// older than its inputs (--text-file, the chart's table) is not run again.
//
// An attribute rather than a manifest beside the outputs: it goes with the
// file when it is renamed or moved on its file system and goes away with
// it, a folder that is uploaded holds nothing but what was asked for, and
// two batches writing into one folder cannot lose each other's records. A
// file that loses it (a copy, a file system that keeps none, a replacement
// by another program) is simply made again.
#pragma once

#include <string>
#include <vector>

namespace swfgen::cli {

// "swfgen 0.1.0 3f2a...": the stamp of a job of these words and inputs.
std::string JobStamp(const std::vector<std::string>& words,
                     const std::vector<std::string>& inputs);

// True when every target carries stamp and is no older than every input.
bool UpToDate(const std::vector<std::string>& targets,
              const std::vector<std::string>& inputs, const std::string& stamp);

// Puts stamp on target; 0, or errno (ENOTSUP: its file system keeps no
// extended attributes).
int StampFile(const std::string& target, const std::string& stamp);

}  // namespace swfgen::cli
