/*
 * Answers the render tools' file requests, one line of JSON at a time, by passing them to output
 * sets kept under the number the tools give. RunRenderTools creates the RenderOutputs, hooks its
 * Answer into the run as the request callback and starts the renderer, so the sets last as long as
 * that run.
 */
#include "render_outputs.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "movie_command.h"

namespace swfgen::cli {
namespace {

using nlohmann::json;

// A message may hold a path that is not UTF-8; the replace handler substitutes such bytes, where
// dump would by default throw.
std::string Answered(const std::optional<std::string>& failure) {
  return failure ? json{{"error", *failure}}.dump(
                       -1, ' ', false, json::error_handler_t::replace)
                 : R"({"ok":true})";
}

}  // namespace

RenderOutputs::RenderOutputs(std::string staging)
    : staging_(std::move(staging)) {}

std::string RenderOutputs::Answer(const std::string& request) {
  // With exceptions off, a malformed line gives a discarded value, which is no object and is
  // refused below.
  const json message = json::parse(request, nullptr, false);
  if (!message.is_object() || !message.contains("op") ||
      !message["op"].is_string() || !message.contains("set") ||
      !message["set"].is_number_integer())
    return Answered("the render tools asked for what is no request");
  const std::string op = message["op"];
  const long long id = message["set"];
  const std::string path = message.value("path", "");
  if (op == "commit" || op == "discard") {
    // A number without a set is answered ok. Once erased, a number can be used again for a new
    // set.
    const auto found = sets_.find(id);
    std::optional<std::string> failure;
    if (found != sets_.end()) {
      if (op == "commit") failure = found->second->Commit();
      sets_.erase(found);  // discards what was not committed
    }
    return Answered(failure);
  }
  std::unique_ptr<OutputSet>& set = sets_[id];
  if (!set) set = std::make_unique<OutputSet>();
  if (op == "check") {
    const OutputPolicy policy{message.value("force", false),
                              message.value("noClobber", false)};
    return Answered(set->Check(path, policy));
  }
  if (op == "write") {
    const std::filesystem::path file = message.value("file", "");
    // The parent must equal the staging folder itself, so a file in a subfolder is refused.
    if (file.parent_path() != staging_ || file.filename().empty())
      return Answered("cannot write " + path +
                      ": the render tools staged it outside their folder");
    return Answered(set->WriteStaged(path, file.string()));
  }
  return Answered("the render tools asked for " + op + ", which is no request");
}

std::optional<int> RunRenderTools(RendererRun run, const MovieStaging& staging,
                                  std::string& error) {
  const std::string renderer = RendererPath();
  if (!std::filesystem::exists(renderer)) {
    error = "the render tools are missing: no " + renderer +
            " (SWFGEN_RENDERER names another)";
    return std::nullopt;
  }
  // A frame of a sequence holds a descriptor until the sequence is put in
  // place.
  RaiseOpenFileLimit();
  RenderOutputs outputs(staging.folder());
  // The callback holds a reference to outputs, which must outlive the RunRenderer call.
  run.request = [&outputs](const std::string& line) {
    return outputs.Answer(line);
  };
  run.environment.emplace_back("SWFGEN_STAGING", staging.folder());
  return RunRenderer(renderer, run, error);
}

}  // namespace swfgen::cli
