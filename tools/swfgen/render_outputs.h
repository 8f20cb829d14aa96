// The render tools' files (pictures, animations, preview pages and player
// folders) are put in place here, by the command line's output sets, so
// that every file swfgen writes takes one path (output_set.h). The tools
// write each file into the run's staging folder and hand it over on their
// output channel (descriptor 3, which SWFGEN_OUTPUTS names; the folder is
// SWFGEN_STAGING), one request a line of JSON, each answered with a line:
//   {"op":"check","set":N,"path":P,"force":F,"noClobber":K}
//   {"op":"write","set":N,"path":P,"file":STAGED}
//   {"op":"commit","set":N}
//   {"op":"discard","set":N}
// answered {"ok":true}, or {"error":"cannot write P: ..."} in the output
// set's words. A set N is one of the tools' output sets: checked before
// any work, written, then committed or discarded as a whole. A staged file
// is taken over (and removed) when written; only files of the staging
// folder are taken.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "movie_staging.h"
#include "output_set.h"
#include "platform.h"

namespace swfgen::cli {

class RenderOutputs {
 public:
  explicit RenderOutputs(std::string staging);

  // The answer to one request line.
  std::string Answer(const std::string& request);

 private:
  std::string staging_;
  std::map<long long, std::unique_ptr<OutputSet>> sets_;
};

// Runs the render tools (RendererPath()) with run, their files staged in
// staging and put in place here; their exit code, or nothing with error
// set when they cannot be run.
std::optional<int> RunRenderTools(RendererRun run, const MovieStaging& staging,
                                  std::string& error);

}  // namespace swfgen::cli
