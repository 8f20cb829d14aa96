#include "refusals.h"

#include <string>

#include "swfgen/limits.h"

namespace swfgen::cli {
namespace {

std::optional<ScriptFunction> FunctionOf(std::string_view command) {
  if (command == "text") return ScriptFunction::Text;
  if (command == "moving") return ScriptFunction::Moving;
  if (command == "graph") return ScriptFunction::Graph;
  return std::nullopt;
}

// "--size 5000", or what the command line calls the argument ("the text").
std::string Subject(std::string_view option, const OptionValues& values) {
  std::string subject(option);
  const auto value = values.find(subject);
  if (value != values.end()) subject += " " + value->second;
  return subject;
}

}  // namespace

std::string ExplainRefusal(std::string_view command,
                           const std::optional<Refusal>& refusal,
                           const OptionValues& values) {
  const std::optional<ScriptFunction> function = FunctionOf(command);
  // A usage message names no argument (the command line never gives one).
  if (!refusal || !function || refusal->kind == RefusalKind::Usage)
    return "the module refused the call (no reason given)";
  // The module writes into a folder of the command line's own, which then
  // puts the movie in place.
  if (refusal->kind == RefusalKind::Write)
    return "the module could not write the movie: the system's temporary "
           "folder refused it (is it full?)";
  if (refusal->kind == RefusalKind::Path)
    return "the module cannot take the path of the system's temporary "
           "folder (it takes at most " +
           std::to_string(kLocalPathSize - 1) + " bytes)";
  const RefusalReason* reason = ReasonFor(*function, *refusal);
  if (refusal->kind == RefusalKind::Value && reason != nullptr)
    return Subject(reason->option, values) + " " + WordsOf(*reason).Sentence();
  return "the module refused the call (" +
         std::string(NameOf(refusal->argument)) + ")";
}

}  // namespace swfgen::cli
