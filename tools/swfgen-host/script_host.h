// A script host standing in for the authoring application: a Duktape
// JavaScript engine, the module loaded as a native extension through
// QX_InitWrapper, and each registered function exposed as a global.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "swfgen/refusal.h"

namespace swfgen::host {

// The most a script's readText reads: a file of text far beyond any title,
// and beyond the table of the largest chart (the same 64 MiB its cells may
// hold).
inline constexpr uint64_t kMaxReadTextBytes = uint64_t{64} << 20;

// What evaluating script code came to.
struct Outcome {
  bool ok = false;
  // The completion value as JSON text (empty for undefined) when ok.
  std::string json;
  // The uncaught error's message, UTF-8, when not ok.
  std::string error;
  // Set when the error is a module function's refusal (it returned 0).
  bool refused = false;
  // What the module refused, when its message is one the module gives.
  std::optional<Refusal> refusal;
  // For a refusal: one English line on what the call gave wrongly, in the
  // terms of the script (empty when the host has none).
  std::string explanation;
  // Set when the script was ended for running past its time limit.
  bool timedOut = false;
};

// The values of a call as they go to the engine: each argument in turn, an
// array as BeginArray, its elements and EndArray. Texts are UTF-8.
class ValueWriter {
 public:
  virtual void Null() = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Number(double value) = 0;
  virtual void Text(std::string_view utf8) = 0;
  virtual void BeginArray() = 0;
  virtual void EndArray() = 0;

 protected:
  ~ValueWriter() = default;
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

  // Calls the global function with the values arguments writes, each
  // handed to the engine as it is written: no script source is made or
  // compiled. The outcome as Evaluate gives it, without the result's JSON;
  // a text that is not UTF-8 fails the call.
  [[nodiscard]] Outcome Call(
      std::string_view function,
      const std::function<void(ValueWriter&)>& arguments);

  // Ends what Evaluate or Call runs once it has run this long, between two
  // of the script's instructions (a module call that has begun finishes
  // first): the outcome is then an error with timedOut set. None unless
  // set.
  void SetTimeLimit(std::optional<std::chrono::duration<double>> limit);

  // Sets the global scriptArgs to these strings.
  void SetScriptArguments(const std::vector<std::string>& arguments);

  // What script texts are converted to for the module; code page 932
  // unless set. The module's messages are Shift-JIS whatever it is.
  void SetTextEncoding(TextCodePage encoding);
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
