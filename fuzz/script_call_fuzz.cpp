// The script boundary: a host table whose every answer comes from the input
// (the argument count, which slots exist and which conversions fail, texts
// with broken lead bytes and lengths of several KB, integers at their
// extremes, record sets ragged or huge, option arrays short or long), and
// the three functions called through it with the real rasteriser, writing
// under a scratch folder. After a success the file must read back as a
// sound movie; after a failure no file may be left, not even a temporary;
// and a call reports one message when it fails, none when it succeeds.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_environment.h"
#include "host/module_state.h"
#include "host/script_functions.h"
#include "support/bytes.h"
#include "support/host_slots.h"
#include "support/read_back.h"

namespace {

using namespace swfgen;
namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Where the movies go: tmpfs when there is one, so that syncs cost nothing.
const fs::path& Scratch() {
  static const fs::path folder = [] {
    const char* base = fs::exists("/dev/shm") ? "/dev/shm" : P_tmpdir;
    std::string pattern = std::string(base) + "/swfgen-fuzz-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scratch(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

// Values: integers are 2v + 1; texts, arrays and unconvertible values are
// even handles 2 (i + 1) into values.
class FuzzHost {
 public:
  struct Value {
    enum class Kind { Text, Object, Unconvertible } kind;
    std::string text;
    std::vector<ScriptValue> items;
  };

  ScriptValue Text(std::string text) {
    return Add({Value::Kind::Text, std::move(text), {}});
  }
  ScriptValue Array(std::vector<ScriptValue> items) {
    return Add({Value::Kind::Object, {}, std::move(items)});
  }
  ScriptValue Unconvertible() {
    return Add({Value::Kind::Unconvertible, {}, {}});
  }

  void* slots[kHostSlotCount] = {};
  NativeFunction functions[3] = {SWFText, SWFGraph, SWFMoving};
  int messages = 0;
  ScriptObject resultArray = nullptr;

  void Install(uint16_t missing, uint32_t size) {
    swfgen::testing::FillHostSlots(slots, this);
    for (int i = 2; i < kHostSlotCount; ++i)
      if (missing & (1u << i)) slots[i] = nullptr;
    registered_ = 0;
    QX_InitWrapper(slots, size);
  }

  bool HasSlot(int slot) const { return Module().host.slots[slot] != nullptr; }
  Value* At(ScriptValue value) {
    if ((value & 1) || value == 0 || value / 2 > values_.size()) return nullptr;
    return &values_[value / 2 - 1];
  }

 private:
  template <class Host>
  friend void swfgen::testing::FillHostSlots(void**, Host*);

  ScriptValue Add(Value value) {
    values_.push_back(std::move(value));
    return static_cast<ScriptValue>(values_.size()) * 2;
  }
  static FuzzHost& Of(ScriptContext context) {
    return *static_cast<FuzzHost*>(context);
  }

  static int Register(void* library, const char*, NativeFunction function,
                      int) {
    FuzzHost& host = *static_cast<FuzzHost*>(library);
    if (host.registered_ < 3) host.functions[host.registered_++] = function;
    return host.registered_;
  }
  static const char* ToText(ScriptContext context, ScriptValue value,
                            int32_t*) {
    Value* v = Of(context).At(value);
    return v != nullptr && v->kind == Value::Kind::Text ? v->text.c_str()
                                                        : nullptr;
  }
  static int ToInt32(ScriptContext, ScriptValue value, int32_t* out) {
    if (!(value & 1)) return 0;
    *out = static_cast<int32_t>(static_cast<intptr_t>(value) >> 1);
    return 1;
  }
  static int ToObjectRef(ScriptContext context, ScriptValue value,
                         ScriptObject* out) {
    Value* v = Of(context).At(value);
    if (v == nullptr || v->kind != Value::Kind::Object) return 0;
    *out = reinterpret_cast<ScriptObject>(value);
    return 1;
  }
  static ScriptObject MakeArray(ScriptContext context, uint32_t count,
                                const ScriptValue*) {
    FuzzHost& host = Of(context);
    host.resultArray = reinterpret_cast<ScriptObject>(
        host.Array(std::vector<ScriptValue>(count, 0)));
    return host.resultArray;
  }
  static uint32_t ArrayCount(ScriptContext context, ScriptObject object) {
    Value* v = Of(context).At(reinterpret_cast<ScriptValue>(object));
    Check(v != nullptr && v->kind == Value::Kind::Object);
    return static_cast<uint32_t>(v->items.size());
  }
  static int ReadItem(ScriptContext context, ScriptObject object,
                      uint32_t index, ScriptValue* out) {
    Value* v = Of(context).At(reinterpret_cast<ScriptValue>(object));
    Check(v != nullptr && v->kind == Value::Kind::Object);
    // Past the end a script array reads as undefined: an unconvertible value.
    *out = index < v->items.size() ? v->items[index] : 0;
    return 1;
  }
  static int WriteItem(ScriptContext context, ScriptObject object,
                       uint32_t index, const ScriptValue* value) {
    Value* v = Of(context).At(reinterpret_cast<ScriptValue>(object));
    Check(v != nullptr && index < v->items.size());
    v->items[index] = *value;
    return 1;
  }
  static void Raise(ScriptContext context, const char* message, int flags) {
    Check(message != nullptr && message[0] != '\0' && flags == 0);
    ++Of(context).messages;
  }

  std::deque<Value> values_;  // stable: texts handed out stay valid
  int registered_ = 0;
};

// What the input says, drawn as it is needed.
class Draw {
 public:
  Draw(FuzzHost& host, FuzzedDataProvider& in) : host_(host), in_(in) {}

  // Mostly in range, sometimes anything at all.
  int32_t Integer(int32_t lo, int32_t hi) {
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return in_.ConsumeIntegral<int32_t>();
      case 1:
        return in_.PickValueInArray(
            {INT32_MIN, INT32_MAX, -1, 0, 65535, 65536});
      default:
        return in_.ConsumeIntegralInRange(lo, hi);
    }
  }
  std::string Bytes(size_t most) { return in_.ConsumeRandomLengthString(most); }

  // Now and then a value of the wrong kind in place of the one asked for.
  ScriptValue Or(ScriptValue value) {
    if (in_.ConsumeIntegralInRange(0, 15) != 0) return value;
    switch (in_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        return host_.Unconvertible();
      case 1:
        return ScriptInteger(in_.ConsumeIntegral<int32_t>());
      default:
        return host_.Array({});
    }
  }

  ScriptValue Int(int32_t lo, int32_t hi) {
    return Or(ScriptInteger(Integer(lo, hi)));
  }
  ScriptValue Text(size_t most) { return Or(host_.Text(Bytes(most))); }

  // A movie name within the scratch folder: no '/' can take it elsewhere.
  ScriptValue Url() {
    std::string name;
    for (char c : Bytes(24))
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
          c == '-')
        name += c;
    if (name.empty()) name = "movie.swf";
    const std::string folder = Scratch().string();
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return Or(host_.Text("file://localhost" + folder + "/" + name));
      case 1:
        return Or(host_.Text(folder + "/" + name));
      case 2:
        return Or(host_.Text(folder + "/missing/" + name));
      case 3:
        return Or(host_.Text("http://example.com/" + name));
      case 4:
        return Or(host_.Text("file:" + folder + "/%" + name));
      default:
        return Or(host_.Text("file://" + folder + "/" + name));
    }
  }

  ScriptValue Font() {
    if (in_.ConsumeBool()) return Text(40);
    return host_.Text(in_.PickValueInArray(
        {"DejaVu Sans", "IPAGothic", "FreeSerif", "Kadenza-Gothic-W6-JP", ""}));
  }

  ScriptValue Color() {
    if (in_.ConsumeIntegralInRange(0, 3) == 0) return Text(10);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int i = 0; i < 6; ++i) text += kHex[in_.ConsumeIntegralInRange(0, 15)];
    return Or(host_.Text(text));
  }

  // A code page: one the module reads, or a number it does not.
  ScriptValue CodePage() {
    return Or(ScriptInteger(in_.PickValueInArray({932, 1252, 65001, 437})));
  }

  // Nine elements, or fewer or more; element 11 is a code page, 12 fit.
  ScriptValue Options() {
    size_t count = 9;
    if (in_.ConsumeIntegralInRange(0, 7) == 0)
      count = in_.ConsumeIntegralInRange(0, 13);
    const int32_t ranges[9][2] = {{0, 300},    {-20, 50},   {-500, 500},
                                  {-200, 200}, {-720, 720}, {-200, 200},
                                  {-200, 200}, {0, 2},      {0, 2}};
    std::vector<ScriptValue> items;
    for (size_t i = 0; i < count; ++i)
      items.push_back(i == 11 ? CodePage()
                              : Int(ranges[i % 9][0], ranges[i % 9][1]));
    return Or(host_.Array(items));
  }

  // SWFGraph's option: its parts, seconds, code page, layout, palette,
  // notation, colours and face, each sometimes out of range, or fewer.
  ScriptValue GraphOptions() {
    const size_t count = in_.ConsumeIntegralInRange(0, 13);
    std::vector<ScriptValue> items;
    for (size_t i = 0; i < count; ++i) {
      switch (i) {
        case 4:
          items.push_back(Int(-1, 4));
          break;
        case 6:
          items.push_back(CodePage());
          break;
        case 7:
        case 8:
          items.push_back(Int(0, 2));
          break;
        case 9:
          items.push_back(Int(0, 3));
          break;
        case 10:
          items.push_back(in_.ConsumeBool() ? Or(host_.Text("#E69F00, #000000"))
                                            : Text(40));
          break;
        case 11:
          items.push_back(Font());
          break;
        default:
          items.push_back(Int(0, 1));
      }
    }
    return Or(host_.Array(items));
  }

  // A value cell: a number as people write it, or any text.
  ScriptValue Cell() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        return host_.Text(std::to_string(Integer(-100, 1000)));
      case 1:
        return host_.Text(in_.PickValueInArray({"$1,234,567", "(1,234)",
                                                "1.234,50 \x80", "12 %",
                                                "\x81\x7C"
                                                "5",
                                                "1 234", "n/a"}));
      default:
        return Text(300);
    }
  }

  // A header and data rows, ragged; sometimes one row repeated past what a
  // graph can hold.
  ScriptValue Records() {
    std::vector<ScriptValue> records;
    const size_t rows = in_.ConsumeIntegralInRange(0, 12);
    for (size_t r = 0; r < rows; ++r) {
      std::vector<ScriptValue> cells;
      const size_t count = in_.ConsumeIntegralInRange(0, 8);
      for (size_t c = 0; c < count; ++c) {
        cells.push_back(Cell());
      }
      records.push_back(Or(host_.Array(cells)));
    }
    if (!records.empty() && in_.ConsumeIntegralInRange(0, 31) == 0) {
      records.resize(in_.PickValueInArray({65537u, 70000u}), records.back());
    }
    return Or(host_.Array(records));
  }

 private:
  FuzzHost& host_;
  FuzzedDataProvider& in_;
};

std::vector<fs::path> ScratchEntries() {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(Scratch()))
    entries.push_back(entry.path());
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FuzzHost host;
  Draw draw(host, in);
  const uint16_t missing =
      in.ConsumeBool() ? in.ConsumeIntegral<uint16_t>() : 0;
  const uint32_t tableSize =
      in.ConsumeIntegralInRange(0, 15) == 0
          ? in.ConsumeIntegralInRange<uint32_t>(0, sizeof host.slots)
          : sizeof host.slots;
  host.Install(missing, tableSize);

  // SWFText, SWFGraph, SWFMoving as QX_InitWrapper registers them.
  const int which = in.ConsumeIntegralInRange(0, 2);
  std::vector<ScriptValue> arguments;
  if (which == 0) {
    arguments = {draw.Url(),
                 draw.Text(4096),
                 draw.Font(),
                 in.ConsumeBool()
                     ? host.Text(std::to_string(draw.Integer(1, 200)) + "px")
                     : draw.Text(12),
                 draw.Color(),
                 draw.Color()};
    if (in.ConsumeBool()) arguments.push_back(draw.CodePage());
    // fit: 0, 1, or a value refused.
    if (arguments.size() == 7 && in.ConsumeBool())
      arguments.push_back(draw.Int(0, 2));
  } else if (which == 1) {
    arguments = {draw.Records(), draw.Int(1, 1200), draw.Int(1, 1000),
                 draw.Url(),     draw.Text(300),    draw.Int(-1, 4)};
    if (in.ConsumeBool()) arguments.push_back(draw.GraphOptions());
  } else {
    arguments = {draw.Url(),   draw.Text(2048), draw.Font(),   draw.Int(1, 200),
                 draw.Color(), draw.Color(),    draw.Options()};
  }
  if (in.ConsumeIntegralInRange(0, 15) == 0)
    arguments.resize(in.ConsumeIntegralInRange<size_t>(0, 9), ScriptInteger(1));

  ScriptValue result = 0;
  const int outcome = host.functions[which](
      &host, 0, static_cast<int>(arguments.size()),
      arguments.empty() ? nullptr : arguments.data(), &result);
  Check(outcome == 0 || outcome == 1);
  // To pick seeds by: SWFGEN_FUZZ_VERBOSE names each call and its outcome.
  static const bool verbose = std::getenv("SWFGEN_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "call %d %d\n", which, outcome);
  const std::vector<fs::path> entries = ScratchEntries();
  if (outcome == 0) {
    Check(entries.empty());  // no movie, no temporary
    Check(host.messages == (host.HasSlot(host_slot::kRaiseMessage) ? 1 : 0));
    return 0;
  }
  Check(host.messages == 0);
  Check(entries.size() == 1);
  const swfgen::testing::ReadMovie movie =
      swfgen::testing::ReadSwf(swfgen::testing::FileBytes(entries[0]));
  if (!movie.ok()) {
    std::fprintf(stderr, "%s\n", movie.ErrorText().c_str());
    std::abort();
  }
  if (which != 1 && host.HasSlot(host_slot::kMakeArray) &&
      host.HasSlot(host_slot::kWriteItem)) {
    FuzzHost::Value* size =
        host.At(reinterpret_cast<ScriptValue>(host.resultArray));
    Check(size != nullptr && size->items.size() == 2 && (size->items[0] & 1) &&
          (size->items[1] & 1));
  }
  fs::remove(entries[0]);
  return 0;
}
