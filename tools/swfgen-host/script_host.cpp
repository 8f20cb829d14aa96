// The host's side of the native extension interface, on Duktape.
//
// Script values cross the interface as one word: an integer v as 2v + 1,
// anything else as an even handle 2(k + 1) into a table of values (a script
// array in the global stash) that keeps them alive. Entries made during a
// call of a module function are dropped when that call returns. Module
// calls into the host's services must never unwind through the module, so
// every engine operation that may run script code (getters, proxies,
// coercions) goes through a protected call.
#include "script_host.h"

#include <duktape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bidi.h"
#include "explanation.h"
#include "host/host_environment.h"
#include "install_layout.h"
#include "platform.h"
#include "script_text.h"

namespace swfgen::host {

namespace {

constexpr const char* kValueTable = "swfgenValues";
// The hidden properties of a refusal's Error: that it is one, and what the
// module refused (its kind and argument, when its message is the module's).
#define SWFGEN_KEY_REFUSED DUK_HIDDEN_SYMBOL("swfgenRefused")
#define SWFGEN_KEY_REFUSAL_KIND DUK_HIDDEN_SYMBOL("swfgenRefusalKind")
#define SWFGEN_KEY_REFUSAL_ARGUMENT DUK_HIDDEN_SYMBOL("swfgenRefusalArgument")
// The property of a refusal's Error that holds its English line.
constexpr const char* kExplanation = "explanation";

void Fatal(void*, const char* message) {
  std::fprintf(stderr, "swfgen-host: script engine failure: %s\n",
               message ? message : "?");
  std::abort();
}

// A module function's call: the context the module passes back to every
// service.
struct CallFrame {
  CallFrame(duk_context* c, duk_idx_t t, duk_uarridx_t base)
      : ctx(c), table(t), tableBase(base) {}

  duk_context* ctx;
  duk_idx_t table;          // the value table's index in the call
  duk_uarridx_t tableBase;  // table length when the call began
  std::optional<ScriptFunction> scriptFunction;  // the one called, if known
  ScriptValue firstArgument = 0;
  std::deque<std::string> texts;  // texts handed to the module
  std::string message;            // decoded message of raiseMessage
  bool raised = false;
  std::optional<Refusal> refusal;        // what the message says was refused
  std::vector<ScriptObject> madeArrays;  // arrays made for the module this call
  // Why the last conversion the module asked for failed, in English; a
  // failed element read is kept for the conversion of what it gave, and so
  // is a read past an array's end.
  std::string problem;
  std::string readFailure;
  std::optional<ItemPastEnd> readPastEnd, failedPastEnd;
  // The last record read from the first argument, and its index there.
  ScriptValue lastRecord = 0;
  uint32_t lastRecordIndex = 0;
  // The values whose texts are drawn (a line, a title, a chart's cells),
  // and the arrays whose elements are: under UTF-8 these reach the module
  // in the order they are drawn.
  // Sets: a chart's table adds each of its rows and cells, and each is
  // looked up when it is read or converted.
  std::unordered_set<ScriptValue> drawn;
  std::unordered_set<ScriptObject> drawnArrays;
  // The call's function and the code page it names for its texts.
  std::string function;
  int codePage = 932;

  void Failed(std::string why) {
    problem = readFailure.empty() ? std::move(why) : readFailure;
    failedPastEnd = readPastEnd;
  }
};

CallFrame& Frame(ScriptContext context) {
  return *static_cast<CallFrame*>(context);
}

// -- The value table ------------------------------------------------------

// What the host keeps with its heap (as the heap's user data): the value
// table's address, so that reaching the table is one push and not a lookup
// through the stash (which keeps it alive), and the module's registered
// functions, found by the magic number of the script function that stands
// for each.
struct HeapState {
  void* valueTable = nullptr;
  // When the script being run must end, if it must; set once it has.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool timedOut = false;
  TextCodePage encoding = TextCodePage::ShiftJis;  // of the module's texts
  bool visualOrder = true;  // drawn UTF-8 texts in the order they are seen
  std::vector<NativeFunction> natives;
  std::vector<std::string> nativeNames;
};

}  // namespace

// The engine's execution-timeout check, asked between instructions: true,
// and ever after while the script unwinds, once the deadline has passed.
extern "C" int swfgen_duk_exec_timeout(void* udata) {
  auto* state = static_cast<HeapState*>(udata);
  if (state == nullptr || !state->deadline) return 0;
  if (!state->timedOut && std::chrono::steady_clock::now() >= *state->deadline)
    state->timedOut = true;
  return state->timedOut ? 1 : 0;
}

namespace {

HeapState& StateOf(duk_context* ctx) {
  duk_memory_functions functions{};
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<HeapState*>(functions.udata);
}

// Pushes the value table; returns its index. A module call pushes it once,
// a protected call (a frame of its own) once more.
duk_idx_t PushTable(duk_context* ctx) {
  duk_push_heapptr(ctx, StateOf(ctx).valueTable);
  return duk_get_top_index(ctx);
}

bool IsScriptInteger(double d, int32_t& v) {
  // 2v + 1 must fit the word: on a 32-bit host a 31-bit integer.
  constexpr double kLeast = static_cast<double>(INTPTR_MIN / 2);
  constexpr double kMost = static_cast<double>(INTPTR_MAX / 2);
  if (!(d >= std::max<double>(INT32_MIN, kLeast) &&
        d <= std::min<double>(INT32_MAX, kMost)))
    return false;
  if (d != std::trunc(d) || (d == 0 && std::signbit(d))) return false;
  v = static_cast<int32_t>(d);
  return true;
}

// The one-word value of the script value at index (the table at table).
ScriptValue TakeValue(duk_context* ctx, duk_idx_t table, duk_idx_t index) {
  int32_t v = 0;
  if (duk_is_number(ctx, index) &&
      IsScriptInteger(duk_get_number(ctx, index), v))
    return ScriptInteger(v);
  if (duk_is_undefined(ctx, index)) return 0;
  index = duk_normalize_index(ctx, index);
  const auto slot = static_cast<duk_uarridx_t>(duk_get_length(ctx, table));
  duk_dup(ctx, index);
  duk_put_prop_index(ctx, table, slot);
  return static_cast<ScriptValue>(slot + 1) * 2;
}

void PushValue(duk_context* ctx, duk_idx_t table, ScriptValue value) {
  if (value & 1) {
    duk_push_int(ctx,
                 static_cast<duk_int_t>(static_cast<intptr_t>(value) >> 1));
  } else if (value == 0) {
    duk_push_undefined(ctx);
  } else {
    duk_get_prop_index(ctx, table, static_cast<duk_uarridx_t>(value / 2 - 1));
  }
}

void PushValue(const CallFrame& frame, ScriptValue value) {
  PushValue(frame.ctx, frame.table, value);
}

// Runs body in a protected call that takes the nargs topmost values (body
// finds them on top of the stack) and leaves one value in their place, so
// that an error thrown by script code (a getter, a proxy, a coercion) stops
// here instead of unwinding through the module.
template <class Body>
bool Protected(duk_context* ctx, duk_idx_t nargs, Body body) {
  auto trampoline = [](duk_context* c, void* udata) -> duk_ret_t {
    (*static_cast<Body*>(udata))(c);
    return 0;
  };
  return duk_safe_call(ctx, trampoline, &body, nargs, 1) == DUK_EXEC_SUCCESS;
}

// What the value at index is, for a message: "an array", "undefined".
std::string TypeName(duk_context* ctx, duk_idx_t index) {
  switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_UNDEFINED:
      return "undefined";
    case DUK_TYPE_NULL:
      return "null";
    case DUK_TYPE_BOOLEAN:
      return "a boolean";
    case DUK_TYPE_NUMBER:
      return "a number";
    case DUK_TYPE_STRING:
      return "a text";
    case DUK_TYPE_OBJECT:
      if (duk_is_array(ctx, index)) return "an array";
      if (duk_is_function(ctx, index)) return "a function";
      return "an object";
    default:
      return "a value of the engine's own";
  }
}

// -- The host services (slots) ---------------------------------------------

// A text the host passes as UTF-8 to a call that names another code page
// is read by the module in that page: its characters beyond ASCII come out
// as others. Said on standard error, with the fix.
void WarnOfMisreadText(const CallFrame& frame, std::string_view utf8) {
  if (frame.codePage == 65001) return;
  std::string characters;
  int count = 0;
  for (size_t at = 0; at < utf8.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = DecodeUtf8(utf8, at, true);
    if (!c) break;
    const std::string named =
        Quote(utf8.substr(start, at - start)) + " (" + CodePointName(*c) + ")";
    if (*c < 0x80 || characters.find(named) != std::string::npos) continue;
    if (!characters.empty()) characters += ", ";
    characters += named;
    ++count;
  }
  if (characters.empty()) return;
  const std::string page = std::to_string(frame.codePage);
  const std::string line =
      "swfgen-host: warning: " + frame.function + ": the text " +
      Quote(Utf8Text(utf8)) + " holds " + characters +
      (count == 1 ? ", which reaches" : ", which reach") +
      " the module as UTF-8 under --text-encoding utf-8 and " +
      (count == 1 ? "is" : "are") + " read in code page " + page +
      ", the call's, as other characters: pass 65001 as the code page, or "
      "--text-encoding cp" +
      page + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

const char* ToText(ScriptContext context, ScriptValue value, int32_t* length) {
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  PushValue(frame, value);
  std::optional<std::string> converted;
  // Numbers and booleans become their text; no script code runs for these
  // types. Any other value is no text.
  const duk_int_t type = duk_get_type(ctx, -1);
  if (type == DUK_TYPE_NUMBER || type == DUK_TYPE_BOOLEAN)
    duk_to_string(ctx, -1);
  if (type == DUK_TYPE_STRING || type == DUK_TYPE_NUMBER ||
      type == DUK_TYPE_BOOLEAN) {
    duk_size_t size = 0;
    const char* bytes = duk_get_lstring(ctx, -1, &size);
    std::string_view utf8(bytes, size);
    const TextCodePage encoding = StateOf(ctx).encoding;
    std::string visual;
    const bool drawn = frame.drawn.count(value) != 0;
    if (encoding == TextCodePage::Utf8 && drawn) WarnOfMisreadText(frame, utf8);
    if (encoding == TextCodePage::Utf8 && StateOf(ctx).visualOrder && drawn) {
      visual = VisualOrder(utf8);
      utf8 = visual;
    }
    // A NUL inside would cut the module's text short.
    if (utf8.find('\0') == std::string_view::npos)
      converted = ModuleText(utf8, encoding);
    if (!converted) frame.Failed(EncodingProblem(utf8, encoding));
  } else {
    frame.Failed("it is " + TypeName(ctx, -1) +
                 ", not a text, number or boolean");
  }
  duk_pop(ctx);
  if (!converted) return nullptr;
  if (length != nullptr) *length = static_cast<int32_t>(converted->size());
  return frame.texts.emplace_back(std::move(*converted)).c_str();
}

// A finite number within the 32-bit range, truncated toward zero; booleans
// count as 0 and 1 when allowBoolean.
bool ToNumber(ScriptContext context, ScriptValue value, int32_t* out,
              bool allowBoolean) {
  if (value & 1) {
    *out = static_cast<int32_t>(static_cast<intptr_t>(value) >> 1);
    return true;
  }
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  PushValue(frame, value);
  bool ok = false;
  if (duk_is_number(ctx, -1)) {
    double d = std::trunc(duk_get_number(ctx, -1));
    if (d >= INT32_MIN && d <= INT32_MAX) {
      *out = static_cast<int32_t>(d);
      ok = true;
    } else {
      frame.Failed(std::string(duk_safe_to_string(ctx, -1)) +
                   " is not an integer from -2147483648 to 2147483647");
    }
  } else if (allowBoolean && duk_is_boolean(ctx, -1)) {
    *out = duk_get_boolean(ctx, -1) ? 1 : 0;
    ok = true;
  } else {
    frame.Failed("it is " + TypeName(ctx, -1) + ", not a number" +
                 (allowBoolean ? " or boolean" : ""));
  }
  duk_pop(ctx);
  return ok;
}

int ToInt32(ScriptContext context, ScriptValue value, int32_t* out) {
  return out != nullptr && ToNumber(context, value, out, false);
}

int ToFlag(ScriptContext context, ScriptValue value, int32_t* out) {
  return out != nullptr && ToNumber(context, value, out, true);
}

int ToObjectRef(ScriptContext context, ScriptValue value, ScriptObject* out) {
  if (out == nullptr) return 0;
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  PushValue(frame, value);
  const bool object = duk_is_object(ctx, -1) != 0;
  if (!object) frame.Failed("it is " + TypeName(ctx, -1) + ", not an array");
  duk_pop(ctx);
  if (!object) return 0;
  *out = reinterpret_cast<ScriptObject>(value);
  return 1;
}

// Stores value at index of the array on top of the stack as an own data
// property: defining, unlike assigning, consults no prototype, so no setter
// a script put on Array.prototype runs. For the host's own arrays only.
void DefineItem(const CallFrame& frame, uint32_t index, ScriptValue value) {
  duk_context* ctx = frame.ctx;
  duk_push_uint(ctx, index);
  PushValue(frame, value);
  duk_def_prop(ctx, -3,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE |
                   DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
}

ScriptObject MakeArray(ScriptContext context, uint32_t count,
                       const ScriptValue* initialValues) {
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  duk_push_array(ctx);
  for (uint32_t i = 0; initialValues != nullptr && i < count; ++i) {
    DefineItem(frame, i, initialValues[i]);
  }
  duk_push_uint(ctx, count);
  duk_put_prop_string(ctx, -2, "length");
  ScriptValue array = TakeValue(ctx, frame.table, -1);
  duk_pop(ctx);
  auto object = reinterpret_cast<ScriptObject>(array);
  frame.madeArrays.push_back(object);
  return object;
}

ScriptValue ObjectValue(ScriptObject object) {
  return reinterpret_cast<ScriptValue>(object);
}

// A genuine Array's length is its own data property, so reading it runs no
// script code. A proxy (which has no prototype of its own here) or any other
// object is asked through the protected path.
bool IsGenuineArray(duk_context* ctx, duk_idx_t index) {
  if (!duk_is_array(ctx, index)) return false;
  duk_get_prototype(ctx, index);
  const bool hasPrototype = !duk_is_undefined(ctx, -1);
  duk_pop(ctx);
  return hasPrototype;
}

uint32_t ArrayCount(ScriptContext context, ScriptObject object) {
  const CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  uint32_t count = 0;
  PushValue(frame, ObjectValue(object));
  if (IsGenuineArray(ctx, -1)) {
    count = static_cast<uint32_t>(duk_get_length(ctx, -1));
    duk_pop(ctx);
    return count;
  }
  Protected(ctx, 1, [&count](duk_context* c) {
    duk_get_prop_string(c, -1, "length");
    count = duk_to_uint32(c, -1);
  });
  duk_pop(ctx);
  return count;
}

int ReadItem(ScriptContext context, ScriptObject object, uint32_t index,
             ScriptValue* out) {
  if (out == nullptr) return 0;
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  *out = 0;
  PushValue(frame, ObjectValue(object));
  // Past a genuine array's end (its length read without script code), for
  // an explanation that names the index and the count.
  frame.readPastEnd.reset();
  if (IsGenuineArray(ctx, -1)) {
    const auto count = static_cast<uint32_t>(duk_get_length(ctx, -1));
    if (index >= count) {
      frame.readPastEnd = ItemPastEnd{index, count, std::nullopt};
      if (ObjectValue(object) == frame.lastRecord)
        frame.readPastEnd->record = frame.lastRecordIndex;
    }
  }
  bool ok = Protected(ctx, 1, [&](duk_context* c) {
    duk_get_prop_index(c, -1, index);
    *out = TakeValue(c, PushTable(c), -2);
  });
  // An element of an array whose texts are drawn is drawn, and so are its
  // own elements (a chart's rows and their cells).
  if (ok && *out != 0 && (*out & 1) == 0 &&
      frame.drawnArrays.count(object) != 0) {
    frame.drawn.insert(*out);
    frame.drawnArrays.insert(reinterpret_cast<ScriptObject>(*out));
  }
  // The protected call left what it threw.
  frame.readFailure =
      ok ? std::string()
         : "reading it failed: " + Utf8Text(duk_safe_to_string(ctx, -1));
  duk_pop(ctx);
  if (ok && ObjectValue(object) == frame.firstArgument) {
    frame.lastRecord = *out;
    frame.lastRecordIndex = index;
  }
  return ok;
}

// An array the host made for the module in this call is written without a
// protected call (nothing of the script can be reached from it); any other
// object through the protected path.
int WriteItem(ScriptContext context, ScriptObject object, uint32_t index,
              const ScriptValue* value) {
  if (value == nullptr) return 0;
  CallFrame& frame = Frame(context);
  duk_context* ctx = frame.ctx;
  PushValue(frame, ObjectValue(object));
  if (std::find(frame.madeArrays.begin(), frame.madeArrays.end(), object) !=
      frame.madeArrays.end()) {
    DefineItem(frame, index, *value);
    duk_pop(ctx);
    return 1;
  }
  bool ok = Protected(ctx, 1, [&](duk_context* c) {
    const duk_idx_t table = PushTable(c);
    PushValue(c, table, *value);
    duk_put_prop_index(c, -3, index);
  });
  duk_pop(ctx);
  return ok;
}

// The message is told apart from the module's other messages by its bytes,
// the one thing the interface gives.
void RaiseMessage(ScriptContext context, const char* message, int) {
  CallFrame& frame = Frame(context);
  frame.message = message ? Cp932ToUtf8(message) : std::string();
  frame.raised = true;
  if (message != nullptr && frame.scriptFunction)
    frame.refusal = RefusalRaised(*frame.scriptFunction, message);
}

}  // namespace

struct ScriptHost::Engine {
  HeapState heapState;
  duk_context* ctx = nullptr;
  std::optional<std::chrono::duration<double>> timeLimit;

  // The deadline of a run that starts now, if it has one.
  void Start() {
    heapState.timedOut = false;
    heapState.deadline.reset();
    if (timeLimit)
      heapState.deadline =
          std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              *timeLimit);
  }
  // Whether the run that ended timed out; the engine runs on unchecked.
  bool Stop() {
    heapState.deadline.reset();
    return heapState.timedOut;
  }
  ~Engine() {
    if (ctx != nullptr) duk_destroy_heap(ctx);
  }
};

namespace {

// A text pushed as the engine keeps it.
void PushUtf8(duk_context* ctx, std::string_view utf8) {
  size_t bad = 0;
  const std::string text = EngineText(utf8, bad).value_or(std::string(utf8));
  duk_push_lstring(ctx, text.data(), text.size());
}

// The arguments at the bottom of the stack as they read in a script, for
// the English line of a refusal: texts quoted (when short), numbers and
// booleans as they are, nothing for the rest; and the texts as they are.
// No script code runs for these.
void ReadArguments(duk_context* ctx, duk_idx_t argc, RefusedCall& call) {
  for (duk_idx_t i = 0; i < argc; ++i) {
    std::string value;
    std::optional<std::string> text;
    if (duk_is_string(ctx, i)) {
      duk_size_t size = 0;
      const char* bytes = duk_get_lstring(ctx, i, &size);
      text = Utf8Text(std::string_view(bytes, size));
      const bool plain = std::none_of(text->begin(), text->end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
      });
      if (plain && text->size() <= 40) value = Quote(*text);
    } else if (duk_is_number(ctx, i) || duk_is_boolean(ctx, i)) {
      duk_dup(ctx, i);
      value = duk_safe_to_string(ctx, -1);
      duk_pop(ctx);
    }
    call.values.push_back(std::move(value));
    call.texts.push_back(std::move(text));
  }
}

// Pushes the module's refusal: an Error with the module's message, marked
// as a refusal with what was refused, and with its English line as the
// property explanation.
void PushRefusal(duk_context* ctx, const CallFrame& frame, duk_idx_t argc) {
  const HeapState& state = StateOf(ctx);
  const std::string message =
      frame.raised ? frame.message : std::string("module call failed");
  RefusedCall call;
  call.function =
      state.nativeNames[static_cast<size_t>(duk_get_current_magic(ctx))];
  call.argumentCount = static_cast<int>(argc);
  call.refusal = frame.refusal;
  call.problem = frame.problem;
  call.pastEnd = frame.failedPastEnd;
  ReadArguments(ctx, argc, call);
  const std::string explanation = ExplainRefusedCall(call);
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", message.c_str());
  duk_push_true(ctx);
  duk_put_prop_string(ctx, -2, SWFGEN_KEY_REFUSED);
  if (frame.refusal) {
    duk_push_uint(ctx, static_cast<duk_uint_t>(frame.refusal->kind));
    duk_put_prop_string(ctx, -2, SWFGEN_KEY_REFUSAL_KIND);
    duk_push_uint(ctx, static_cast<duk_uint_t>(frame.refusal->argument));
    duk_put_prop_string(ctx, -2, SWFGEN_KEY_REFUSAL_ARGUMENT);
  }
  if (!explanation.empty()) {
    PushUtf8(ctx, explanation);
    duk_put_prop_string(ctx, -2, kExplanation);
  }
}

// The code page a call names for its texts: SWFText's seventh argument,
// SWFMoving's option element 11, SWFGraph's option element 6; 932 when it
// names none. Read as the module will, through a protected get.
int CallCodePage(duk_context* ctx, const std::string& function,
                 duk_idx_t argc) {
  duk_idx_t index = 6;
  int element = function == "SWFMoving" ? 11 : function == "SWFGraph" ? 6 : -1;
  if (argc <= index) return 932;
  int page = 932;
  if (element < 0) {
    if (duk_is_number(ctx, index)) page = duk_get_int(ctx, index);
    return page;
  }
  if (!duk_is_object(ctx, index)) return page;
  duk_dup(ctx, index);
  Protected(ctx, 1, [&](duk_context* c) {
    duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(element));
    if (duk_is_number(c, -1)) page = duk_get_int(c, -1);
  });
  duk_pop(ctx);
  return page;
}

// The arguments whose texts are drawn: SWFText's and SWFMoving's text,
// SWFGraph's title and every cell of its record set. Only UTF-8 texts are
// reordered or warned of, so only they are marked.
void MarkDrawn(CallFrame& frame, const std::string& function,
               const std::vector<ScriptValue>& arguments) {
  frame.function = function;
  if (StateOf(frame.ctx).encoding != TextCodePage::Utf8) return;
  const auto mark = [&](size_t i) {
    if (i < arguments.size()) frame.drawn.insert(arguments[i]);
  };
  if (function == "SWFGraph") {
    mark(4);
    if (!arguments.empty())
      frame.drawnArrays.insert(reinterpret_cast<ScriptObject>(arguments[0]));
  } else {
    mark(1);
  }
}

// A module function called from script: converts the arguments, calls it
// and turns a failure into a thrown Error carrying the module's message.
duk_ret_t CallNative(duk_context* ctx) {
  duk_idx_t argc = duk_get_top(ctx);
  const NativeFunction function =
      StateOf(ctx).natives[duk_get_current_magic(ctx)];

  int ok = 0;
  {
    const duk_idx_t table = PushTable(ctx);
    CallFrame frame(ctx, table,
                    static_cast<duk_uarridx_t>(duk_get_length(ctx, table)));
    const std::string& name =
        StateOf(ctx)
            .nativeNames[static_cast<size_t>(duk_get_current_magic(ctx))];
    frame.scriptFunction = FunctionNamed(name);
    std::vector<ScriptValue> arguments(static_cast<size_t>(argc));
    for (duk_idx_t i = 0; i < argc; ++i)
      arguments[i] = TakeValue(ctx, table, i);
    if (!arguments.empty()) frame.firstArgument = arguments[0];
    MarkDrawn(frame, name, arguments);
    if (StateOf(ctx).encoding == TextCodePage::Utf8)
      frame.codePage = CallCodePage(ctx, name, argc);
    ScriptValue result = 0;
    ok = function(&frame, 0, static_cast<int>(argc), arguments.data(), &result);
    if (ok)
      PushValue(frame, result);
    else
      PushRefusal(ctx, frame, argc);
    // The call's values go; the table keeps those of the calls around it.
    duk_push_uint(ctx, frame.tableBase);
    duk_put_prop_string(ctx, table, "length");
  }
  // Throwing unwinds by longjmp: no C++ object of this call is alive here.
  return ok ? 1 : duk_throw(ctx);
}

int RegisterNative(void* hostLibrary, const char* name, NativeFunction function,
                   int) {
  auto* engine = static_cast<ScriptHost::Engine*>(hostLibrary);
  if (engine == nullptr || name == nullptr || function == nullptr) return 0;
  std::vector<NativeFunction>& natives = engine->heapState.natives;
  if (natives.size() > INT16_MAX) return 0;  // the magic number is 16 bits
  duk_context* ctx = engine->ctx;
  duk_push_c_function(ctx, CallNative, DUK_VARARGS);
  duk_set_magic(ctx, -1, static_cast<duk_int_t>(natives.size()));
  natives.push_back(function);
  engine->heapState.nativeNames.emplace_back(name);
  duk_put_global_string(ctx, name);
  return 1;
}

// print(...) and console.log(...): the arguments as text, separated by
// spaces, as a line of UTF-8 on stdout (magic 0) or stderr (magic 1).
duk_ret_t Print(duk_context* ctx) {
  duk_push_string(ctx, " ");
  duk_insert(ctx, 0);
  duk_join(ctx, duk_get_top(ctx) - 1);
  std::FILE* stream = duk_get_current_magic(ctx) == 1 ? stderr : stdout;
  try {
    const std::string line = Utf8Text(duk_get_string(ctx, -1)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
  } catch (...) {
    std::fputs("swfgen-host: out of memory printing a line\n", stderr);
  }
  std::fflush(stream);
  return 0;
}

// The text of a UTF-8 file, as the engine keeps texts, without a leading
// byte-order mark; nothing with problem set when it cannot be had. Only a
// regular file of kMaxReadTextBytes at most is read.
std::optional<std::string> ReadUtf8File(const std::string& path,
                                        std::string& problem) noexcept try {
  std::optional<std::string> bytes =
      ReadRegularFile(path, kMaxReadTextBytes, problem);
  if (!bytes) {
    problem = "cannot read " + path + ": " + problem;
    return std::nullopt;
  }
  if (bytes->starts_with("\xEF\xBB\xBF")) bytes->erase(0, 3);
  size_t bad = 0;
  std::optional<std::string> text = EngineText(*bytes, bad);
  if (!text) {
    char where[64];
    std::snprintf(where, sizeof where, " (byte 0x%02X at offset %zu)",
                  static_cast<unsigned char>((*bytes)[bad]), bad);
    problem = path + " is not UTF-8 text" + where;
  }
  return text;
} catch (...) {
  problem = "out of memory reading " + path;
  return std::nullopt;
}

// readText(path): the text of a UTF-8 file; an Error when there is none.
duk_ret_t ReadText(duk_context* ctx) {
  const char* argument = duk_require_string(ctx, 0);
  bool ok = false;
  {
    std::string problem;
    const std::optional<std::string> text =
        ReadUtf8File(Utf8Text(argument), problem);
    ok = text.has_value();
    if (ok) {
      duk_push_lstring(ctx, text->data(), text->size());
    } else {
      PushUtf8(ctx, "readText: " + problem);
      duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", duk_get_string(ctx, -1));
    }
  }
  // Throwing unwinds by longjmp: no C++ object is alive here.
  return ok ? 1 : duk_throw(ctx);
}

// The host's own globals: print, console and readText.
void DefineGlobals(duk_context* ctx) {
  duk_push_c_function(ctx, Print, DUK_VARARGS);
  duk_put_global_string(ctx, "print");
  duk_push_object(ctx);
  constexpr struct {
    const char* name;
    int magic;
  } kConsole[] = {{"log", 0}, {"info", 0}, {"warn", 1}, {"error", 1}};
  for (const auto& method : kConsole) {
    duk_push_c_function(ctx, Print, DUK_VARARGS);
    duk_set_magic(ctx, -1, method.magic);
    duk_put_prop_string(ctx, -2, method.name);
  }
  duk_put_global_string(ctx, "console");
  duk_push_c_function(ctx, ReadText, 1);
  duk_put_global_string(ctx, "readText");
}

// The host's 16 service slots; 4, 7, 8, 9 and 14 are services the module
// does not use.
void FillServiceTable(void* table[kHostSlotCount], ScriptHost::Engine* engine) {
  for (int i = 0; i < kHostSlotCount; ++i) table[i] = nullptr;
  table[host_slot::kHostLibrary] = engine;
  table[host_slot::kRegisterNative] = reinterpret_cast<void*>(&RegisterNative);
  table[host_slot::kToText] = reinterpret_cast<void*>(&ToText);
  table[host_slot::kToInt32] = reinterpret_cast<void*>(&ToInt32);
  table[host_slot::kToFlag] = reinterpret_cast<void*>(&ToFlag);
  table[host_slot::kToObjectRef] = reinterpret_cast<void*>(&ToObjectRef);
  table[host_slot::kMakeArray] = reinterpret_cast<void*>(&MakeArray);
  table[host_slot::kArrayCount] = reinterpret_cast<void*>(&ArrayCount);
  table[host_slot::kReadItem] = reinterpret_cast<void*>(&ReadItem);
  table[host_slot::kWriteItem] = reinterpret_cast<void*>(&WriteItem);
  table[host_slot::kRaiseMessage] = reinterpret_cast<void*>(&RaiseMessage);
}

// The thrown value's message: an Error's message, else its text.
std::string ErrorText(duk_context* ctx) {
  std::string text;
  duk_dup(ctx, -1);
  Protected(ctx, 1, [&text](duk_context* c) {
    if (duk_is_error(c, -1)) {
      duk_get_prop_string(c, -1, "message");
    } else {
      duk_dup(c, -1);
    }
    text = Utf8Text(duk_safe_to_string(c, -1));
  });
  duk_pop(ctx);
  return text;
}

// What the thrown value on top of the stack says of a module's refusal:
// whether it is one, what was refused and its English line. Read through
// the protected path, as the value may be anything a script threw.
void ReadRefusal(duk_context* ctx, Outcome& outcome) {
  duk_dup(ctx, -1);
  Protected(ctx, 1, [&outcome](duk_context* c) {
    if (!duk_is_object(c, -1)) return;
    duk_get_prop_string(c, -1, SWFGEN_KEY_REFUSED);
    outcome.refused = duk_to_boolean(c, -1);
    duk_pop(c);
    if (!outcome.refused) return;
    duk_get_prop_string(c, -1, SWFGEN_KEY_REFUSAL_KIND);
    duk_get_prop_string(c, -2, SWFGEN_KEY_REFUSAL_ARGUMENT);
    if (duk_is_number(c, -2) && duk_is_number(c, -1) &&
        duk_get_uint(c, -2) <= static_cast<duk_uint_t>(RefusalKind::Write) &&
        duk_get_uint(c, -1) < kArgumentCount)
      outcome.refusal = Refusal{static_cast<RefusalKind>(duk_get_uint(c, -2)),
                                static_cast<Argument>(duk_get_uint(c, -1))};
    duk_pop_2(c);
    duk_get_prop_string(c, -1, kExplanation);
    if (duk_is_string(c, -1))
      outcome.explanation = Utf8Text(duk_get_string(c, -1));
  });
  duk_pop(ctx);
}

// The outcome of a call that threw the value on top of the stack.
Outcome Thrown(duk_context* ctx) {
  Outcome outcome;
  outcome.error = ErrorText(ctx);
  ReadRefusal(ctx, outcome);
  return outcome;
}

// Pushes the values of a call: each array made, filled and placed as its
// elements come, each other value placed as it is pushed. The engine's
// stack holds the arguments and the arrays still open.
class EngineWriter final : public ValueWriter {
 public:
  explicit EngineWriter(duk_context* ctx) : ctx_(ctx) {}

  void Null() override {
    if (!Room()) return;
    duk_push_null(ctx_);
    Place();
  }
  void Boolean(bool value) override {
    if (!Room()) return;
    duk_push_boolean(ctx_, value);
    Place();
  }
  void Number(double value) override {
    if (!Room()) return;
    duk_push_number(ctx_, value);
    Place();
  }
  void Text(std::string_view utf8) override {
    if (!Room()) return;
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    });
    if (ascii) {
      duk_push_lstring(ctx_, utf8.data(), utf8.size());
    } else {
      size_t bad = 0;
      const std::optional<std::string> text = EngineText(utf8, bad);
      if (!text) {
        problem_ = "an argument is not UTF-8 text";
        return;
      }
      duk_push_lstring(ctx_, text->data(), text->size());
    }
    Place();
  }
  void BeginArray() override {
    if (!Room()) return;
    duk_push_array(ctx_);
    open_.push_back({duk_get_top_index(ctx_), 0});
  }
  void EndArray() override {
    if (!problem_.empty()) return;
    if (open_.empty()) {
      problem_ = "an array ends that never began";
      return;
    }
    open_.pop_back();
    Place();
  }

  // Why the values cannot be passed; empty when they can.
  std::string Problem() const {
    if (problem_.empty() && !open_.empty()) return "an array does not end";
    return problem_;
  }
  duk_idx_t Arguments() const { return arguments_; }

 private:
  struct OpenArray {
    duk_idx_t index;
    duk_uarridx_t next;
  };

  bool Room() {
    if (!problem_.empty()) return false;
    if (duk_check_stack(ctx_, 1)) return true;
    problem_ = "the arguments do not fit the engine's stack";
    return false;
  }
  // The value on top becomes the open array's next element, or the next
  // argument.
  void Place() {
    if (open_.empty()) {
      ++arguments_;
      return;
    }
    OpenArray& array = open_.back();
    duk_put_prop_index(ctx_, array.index, array.next++);
  }

  duk_context* ctx_;
  std::vector<OpenArray> open_;
  duk_idx_t arguments_ = 0;
  std::string problem_;
};

}  // namespace

ScriptHost::ScriptHost(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine)) {}

ScriptHost::~ScriptHost() = default;

std::unique_ptr<ScriptHost> ScriptHost::Create(const std::string& modulePath,
                                               std::string& error) {
  InitWrapperFn init = LoadModule(modulePath, error);
  if (init == nullptr) return nullptr;
  auto engine = std::make_unique<Engine>();
  engine->ctx =
      duk_create_heap(nullptr, nullptr, nullptr, &engine->heapState, Fatal);
  if (engine->ctx == nullptr) {
    error = "cannot create the script engine";
    return nullptr;
  }
  duk_context* ctx = engine->ctx;
  duk_push_global_stash(ctx);
  duk_push_array(ctx);
  engine->heapState.valueTable = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, kValueTable);
  duk_pop(ctx);
  DefineGlobals(ctx);

  void* table[kHostSlotCount];
  FillServiceTable(table, engine.get());
  if (init(table, sizeof(table)) == 0 || engine->heapState.natives.empty()) {
    error = modulePath + ": QX_InitWrapper registered no function";
    return nullptr;
  }
  return std::unique_ptr<ScriptHost>(new ScriptHost(std::move(engine)));
}

void ScriptHost::SetTimeLimit(
    std::optional<std::chrono::duration<double>> limit) {
  engine_->timeLimit = limit;
}

void ScriptHost::SetTextEncoding(TextCodePage encoding) {
  engine_->heapState.encoding = encoding;
}

void ScriptHost::SetVisualOrder(bool visual) {
  engine_->heapState.visualOrder = visual;
}

void ScriptHost::SetScriptArguments(const std::vector<std::string>& arguments) {
  duk_context* ctx = engine_->ctx;
  duk_push_array(ctx);
  for (size_t i = 0; i < arguments.size(); ++i) {
    duk_push_lstring(ctx, arguments[i].data(), arguments[i].size());
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_put_global_string(ctx, "scriptArgs");
}

Outcome ScriptHost::Evaluate(std::string_view source,
                             const std::string& fileName) {
  duk_context* ctx = engine_->ctx;
  Outcome outcome;
  duk_idx_t top = duk_get_top(ctx);
  duk_push_lstring(ctx, fileName.data(), fileName.size());
  engine_->Start();
  bool ok = duk_pcompile_lstring_filename(ctx, DUK_COMPILE_EVAL, source.data(),
                                          source.size()) == 0 &&
            duk_pcall(ctx, 0) == DUK_EXEC_SUCCESS;
  const bool timedOut = engine_->Stop();
  if (ok) {
    outcome.ok = true;
    if (!duk_is_undefined(ctx, -1)) {
      Protected(ctx, 1, [&outcome](duk_context* c) {
        const char* json = duk_json_encode(c, -1);
        if (json != nullptr) outcome.json = json;
      });
    }
  } else {
    outcome = Thrown(ctx);
    outcome.timedOut = timedOut;
  }
  duk_set_top(ctx, top);
  return outcome;
}

Outcome ScriptHost::Call(std::string_view function,
                         const std::function<void(ValueWriter&)>& arguments) {
  duk_context* ctx = engine_->ctx;
  const duk_idx_t top = duk_get_top(ctx);
  Outcome outcome;
  duk_get_global_lstring(ctx, function.data(), function.size());
  EngineWriter writer(ctx);
  arguments(writer);
  outcome.error = writer.Problem();
  if (outcome.error.empty()) {
    engine_->Start();
    const bool ok = duk_pcall(ctx, writer.Arguments()) == DUK_EXEC_SUCCESS;
    const bool timedOut = engine_->Stop();
    if (ok) {
      outcome.ok = true;
    } else {
      outcome = Thrown(ctx);
      outcome.timedOut = timedOut;
    }
  }
  duk_set_top(ctx, top);
  return outcome;
}

std::string ModulePath(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("SWFGEN_MODULE"); env && *env) return env;
  return BesideExecutable({SWFGEN_INSTALLED_MODULE, SWFGEN_BUILD_TREE_MODULE});
}

}  // namespace swfgen::host
