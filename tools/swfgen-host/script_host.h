// A script host standing in for the authoring application: a Duktape
// JavaScript engine, the module loaded as a native extension through
// QX_InitWrapper, and each registered function exposed as a global.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace swfgen::host {

// What evaluating script code came to.
struct Outcome {
  bool ok = false;
  // The completion value as JSON text (empty for undefined) when ok.
  std::string json;
  // The uncaught error's message, UTF-8, when not ok.
  std::string error;
  // Set when the error is a module function's refusal (it returned 0).
  bool refused = false;
  // For a refusal: one English line on what the call gave wrongly, in the
  // terms of the script (empty when the host has none).
  std::string explanation;
};

class ScriptHost {
 public:
  // Loads the module and lets it register its functions; null with error
  // set when the module cannot be loaded or registers nothing.
  [[nodiscard]] static std::unique_ptr<ScriptHost> Create(
      const std::string& modulePath, std::string& error);
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Runs source (UTF-8) as global code; fileName names it in errors.
  [[nodiscard]] Outcome Evaluate(std::string_view source,
                                 const std::string& fileName);

  // Sets the global scriptArgs to these strings.
  void SetScriptArguments(const std::vector<std::string>& arguments);

  // What script texts are converted to for the module; code page 932
  // unless set. The module's messages are Shift-JIS whatever it is.
  void SetTextEncoding(ScriptEncoding encoding);
  // Under UTF-8, the texts the module draws reach it in the order they are
  // seen, right-to-left runs reordered and Arabic joined (VisualOrder);
  // false passes them as the script orders them. True unless set.
  void SetVisualOrder(bool visual);

  struct Engine;

 private:
  explicit ScriptHost(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

// The module to load: the option if given, else $SWFGEN_MODULE, else the
// module beside the running program, installed or in its build tree.
std::string ModulePath(const std::string& option);

}  // namespace swfgen::host
