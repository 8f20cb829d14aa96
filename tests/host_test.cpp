// The module against a scripted host: registration, argument conversion in
// order, one Shift-JIS message per failure, results, and the record-set walk.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "builders/graph_movie.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "host/host_environment.h"
#include "host/module_state.h"
#include "host/script_functions.h"
#include "io/save_steps.h"
#include "support/fixtures.h"
#include "support/host_slots.h"
#include "support/read_back.h"
#include "support/sjis.h"
#include "swfgen/refusal.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;

// The expected message bytes, converted here from the Japanese text.
using testing::Sjis;

// The message for an argument the host could not convert, and also for an exception thrown while
// that argument was processed. The name stands on a second line after " - ", so
// Conversion("szColor") ends in a line break and " - szColor". Two messages with the same first
// line differ only in that name.
std::string Conversion(const std::string& name) {
  return Sjis("メモリの確保に失敗しました\n - " + name);
}
// The message for a value that converted but that the module does not accept. The first line
// differs from Conversion's while the name is the same, so a test can tell a fit of 2, which is
// refused, from a fit that gives no integer at all.
std::string Refused(const std::string& name) {
  return Sjis("引数の値が正しくありません\n - " + name);
}
// The path failure names no argument of its own: SWFText, SWFMoving and SWFGraph raise the same
// bytes for a web address, a file URL of another machine, a mailto text or a path that is too
// long.
const std::string kPathMessage =
    Sjis("ファイル名の取得に失敗しました\n - FilePathToLocalURL");
// Raised after all arguments were accepted, when the movie's file cannot be written. Like the path
// message it is the same for the three functions.
const std::string kWriteMessage =
    Sjis("ファイルの書き込みに失敗しました\n - fileURL");

// Returns the whole file unchanged, in binary mode so that no line ends are translated. A file
// that cannot be opened gives an empty string, so two absent files would compare equal; the tests
// therefore check the call's and the builder's results before they compare bytes.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A host table of scripted services. Values: integers 2v + 1; texts,
// objects and unconvertible values as even handles into values.
class FakeHost {
 public:
  // One scripted value. Only Text uses text and only Object uses items; an Unconvertible value
  // fills neither, and both the text and the object service turn it down.
  struct Value {
    enum class Kind { Text, Object, Unconvertible } kind;
    std::string text;
    std::vector<ScriptValue> items;
  };

  // Filling the slots needs nothing but the address of this host. The text for reads past an
  // array's end is the first value added, so its handle is 2 in every FakeHost.
  FakeHost() {
    testing::FillHostSlots(slots, this);
    // What readItem gives past the end of an array.
    missing = Text("(missing)");
  }

  // Stores the text and returns its handle. The bytes are kept as given, so a test can pass
  // Shift-JIS, CP1252 or UTF-8 alike.
  ScriptValue Text(const std::string& text) {
    return Add({Value::Kind::Text, text, {}});
  }
  ScriptValue Unconvertible() {
    return Add({Value::Kind::Unconvertible, {}, {}});
  }
  // Stores an object whose elements are other values. Elements are handles or tagged integers, not
  // copies, so one value may stand in many arrays, or many times in one, at the cost of a single
  // stored text.
  ScriptValue Array(std::vector<ScriptValue> items) {
    return Add({Value::Kind::Object, {}, std::move(items)});
  }
  // Builds the array of arrays that SWFGraph walks. Cells are added before their record and
  // records before the outer array, since an array can only hold handles that already exist.
  ScriptValue Records(const std::vector<std::vector<std::string>>& rows) {
    std::vector<ScriptValue> records;
    for (const auto& row : rows) {
      std::vector<ScriptValue> cells;
      for (const std::string& cell : row) cells.push_back(Text(cell));
      records.push_back(Array(cells));
    }
    return Array(records);
  }
  // Turns an even handle back into its index: 2 gives 0, 4 gives 1. The value must be a handle
  // that Add returned. An odd integer such as 3 would also give index 0, and 0 would wrap around,
  // so the services test the lowest bit before they come here.
  Value& At(ScriptValue value) { return values[value / 2 - 1]; }

  // Installs the first size bytes of the table.
  int Init(uint32_t size = sizeof(slots)) {
    // The module copies the slots during this call, so a test that changes a slot afterwards must
    // call Init again before the change counts. Each call that finds registerNative also registers
    // the three functions anew.
    return QX_InitWrapper(slots, size);
  }

  // Calls a function as a script would, with this host as the context that Of later casts back.
  // The arguments are a copy, so the caller's vector can serve again. An unregistered name makes
  // at throw. The result is whatever the module stored; callers preset it to see whether it was
  // touched.
  int Call(const std::string& name, std::vector<ScriptValue> arguments,
           ScriptValue* result) {
    NativeFunction function = functions.at(name);
    return function(this, 0, static_cast<int>(arguments.size()),
                    arguments.data(), result);
  }

  // Four slots more than the sixteen the module copies, so that a table longer than the module
  // knows can be offered to it. Slots that FillHostSlots does not set stay null.
  void* slots[20] = {};
  // Filled by Register. Registering a name again replaces the function here, while the list below
  // keeps an entry for each registration.
  std::map<std::string, NativeFunction> functions;
  std::vector<std::string> registered;  // "name/count"
  // Messages gather over calls until a test clears them. Comparing the whole vector with one
  // expected entry therefore also proves that no second message was raised.
  std::vector<std::string> messages;
  std::set<ScriptValue> examined;  // every value a service converted
  // Run when a service converts the value: script code calling back, or a
  // failure thrown from within the call.
  std::map<ScriptValue, std::function<void()>> onConvert;
  ScriptValue missing = 0;

 private:
  // The services below are private static functions, and FillHostSlots must name them to put their
  // addresses into the table.
  template <class Host>
  friend void testing::FillHostSlots(void**, Host*);

  // The handle is twice the new count, so the first value gets 2, the second 4. It is never 0 and
  // its lowest bit is clear, which is what keeps handles apart from integers, stored as 2v + 1.
  ScriptValue Add(Value value) {
    values.push_back(std::move(value));
    return static_cast<ScriptValue>(values.size()) * 2;
  }
  static FakeHost& Of(ScriptContext context) {
    return *static_cast<FakeHost*>(context);
  }
  // Returns how many registrations this host has seen, so the three of a first Init answer 1, 2
  // and 3 and a test can tell which answer the module passed on. A second Init on the same host
  // goes on from 4.
  static int Register(void* library, const char* name, NativeFunction fn,
                      int count) {
    auto& host = *static_cast<FakeHost*>(library);
    host.functions[name] = fn;
    host.registered.push_back(std::string(name) + "/" + std::to_string(count));
    return static_cast<int>(host.registered.size());
  }
  // Records the value before it runs the hook, so a conversion that throws still counts as
  // examined. Both containers are keyed by value: two equal integers are one entry, and a hook set
  // for one fires for the other too.
  void Examine(ScriptValue value) {
    examined.insert(value);
    if (auto it = onConvert.find(value); it != onConvert.end()) it->second();
  }
  // The pointer handed out points into the stored value and needs no release. Integers, objects
  // and unconvertible values give null. The third parameter is not written.
  static const char* ToText(ScriptContext context, ScriptValue value,
                            int32_t*) {
    FakeHost& host = Of(context);
    host.Examine(value);
    if (value & 1) return nullptr;
    Value& v = host.At(value);
    return v.kind == Value::Kind::Text ? v.text.c_str() : nullptr;
  }
  // Only odd values are integers. The shift is done on the signed type to keep the sign: -5 is
  // stored as -9, and -9 shifted right by one is -5 again. A handle, even of a text of digits such
  // as "24", fails here.
  static int ToInt32(ScriptContext context, ScriptValue value, int32_t* out) {
    Of(context).Examine(value);
    if (!(value & 1)) return 0;
    *out = static_cast<int32_t>(static_cast<intptr_t>(value) >> 1);
    return 1;
  }
  // The handle itself serves as the object reference, and the array services cast it back. The
  // integer test must come first, because At would take an odd value for the handle of some other
  // value.
  static int ToObjectRef(ScriptContext context, ScriptValue value,
                         ScriptObject* out) {
    FakeHost& host = Of(context);
    host.Examine(value);
    if ((value & 1) || host.At(value).kind != Value::Kind::Object) return 0;
    *out = reinterpret_cast<ScriptObject>(value);
    return 1;
  }
  // The module is expected to pass no initial elements and to fill the array through WriteItem.
  // Until then the elements are 0, which is how a test sees that they were never written.
  static ScriptObject MakeArray(ScriptContext context, uint32_t count,
                                const ScriptValue* initial) {
    EXPECT_EQ(initial, nullptr);
    return reinterpret_cast<ScriptObject>(
        Of(context).Array(std::vector<ScriptValue>(count, 0)));
  }
  static uint32_t ArrayCount(ScriptContext context, ScriptObject object) {
    return static_cast<uint32_t>(
        Of(context).At(reinterpret_cast<ScriptValue>(object)).items.size());
  }
  // A read past the end succeeds and gives the text "(missing)" instead of failing. A text cell
  // can take it, but an integer element fails at its conversion. An index of -1 arrives as
  // 4294967295 and so also lands past the end.
  static int ReadItem(ScriptContext context, ScriptObject object,
                      uint32_t index, ScriptValue* out) {
    FakeHost& host = Of(context);
    auto& items = host.At(reinterpret_cast<ScriptValue>(object)).items;
    *out = index < items.size() ? items[index] : host.missing;
    return 1;
  }
  // The array must already hold the index: at throws for a write past its count instead of growing
  // it, so a wrong count in MakeArray would not go unnoticed.
  static int WriteItem(ScriptContext context, ScriptObject object,
                       uint32_t index, const ScriptValue* value) {
    Of(context).At(reinterpret_cast<ScriptValue>(object)).items.at(index) =
        *value;
    return 1;
  }
  // Copies the message into a string at once, so the module's buffer need not outlive the call.
  static void Raise(ScriptContext context, const char* message, int flags) {
    EXPECT_EQ(flags, 0);
    Of(context).messages.push_back(message);
  }

  std::deque<Value> values;  // stable: texts handed out stay valid
};

constexpr const char* kFace = "DejaVu Sans";

// Gives each test a host already installed in the module and an empty scratch directory. Most
// tests compare the file a script call writes with one a builder writes directly from the same
// values, or check that a failed call left the directory empty.
class HostTest : public ::testing::Test {
 protected:
  // Each test starts as a freshly loaded module would: no ids carried
  // over from another test's unsaved movie.
  void SetUp() override {
    Module().carriedIds = 0;
    ASSERT_NE(host.Init(), 0);
  }
  // The slots belong to a host that is about to be destroyed. Installing a table of size 0 leaves
  // all of the module's slots null.
  void TearDown() override { QX_InitWrapper(nullptr, 0); }
  std::string Path(const std::string& name) const {
    return (dir / name).string();
  }
  ScriptValue Url(const std::string& name) {
    return host.Text(testing::FileUrl(Path(name)));
  }
  // Valid SWFText arguments writing name.
  std::vector<ScriptValue> TextArguments(const std::string& name) {
    // The order is file, text, face, height, text colour, background. The height is a text here,
    // while SWFMoving takes it as an integer. Two more arguments may follow, the code page and
    // fit.
    return {Url(name),       host.Text("AB"),      host.Text(kFace),
            host.Text("24"), host.Text("#FF8000"), host.Text("#FFFFFF")};
  }
  // The options of MovingArguments, as the builder takes them.
  static MovingTextOptions MovingOptions() {
    // These values must stay in step with the nine elements in MovingArguments, or the byte
    // comparisons fail. The loop, the frame rate, the code page and fit keep their defaults, which
    // is what an array of nine elements should give.
    MovingTextOptions options;
    options.totalFrame = 10;
    options.textdelayFrame = 0;
    options.textScale = 100;
    options.textAlpha = 100;
    options.textRotate = 90;
    options.dx = 5;
    options.dy = 0;
    options.showOrFalse = false;
    options.rightOrLeft = true;
    return options;
  }
  // Valid SWFMoving arguments: 10 frames, hide mode, from the left.
  std::vector<ScriptValue> MovingArguments(const std::string& name) {
    std::vector<ScriptValue> option;
    // In order: totalFrame, textdelayFrame, textScale, textAlpha, textRotate, dx, dy, ShowOrFalse
    // and RightOrLeft. Tests replace elements by these indexes, such as 4 for the rotation of 90
    // and 7 and 8 for the two flags.
    for (int v : {10, 0, 100, 100, 90, 5, 0, 0, 1})
      option.push_back(ScriptInteger(v));
    return {Url(name),         host.Text("AB"),      host.Text(kFace),
            ScriptInteger(24), host.Text("#000000"), host.Text("#FFFFFF"),
            host.Array(option)};
  }
  // Valid SWFGraph arguments: the two-row record set, sub 0.
  std::vector<ScriptValue> GraphArguments(const std::string& name) {
    // The record set comes first in the list but is converted last, after sub. Width, height and
    // sub are integers of different values, so a test can tell by value which of them was
    // examined.
    return {host.Records({{"name", "A", "B"}, {"Tokyo", "10", "20"}}),
            ScriptInteger(400),
            ScriptInteger(300),
            Url(name),
            host.Text("Title"),
            ScriptInteger(0)};
  }
  std::vector<ScriptValue> Arguments(const std::string& function,
                                     const std::string& name) {
    // Any name other than these two gets SWFGraph's arguments. The values are made anew for each
    // call, so a test may change an array in place without touching the next row.
    if (function == "SWFText") return TextArguments(name);
    if (function == "SWFMoving") return MovingArguments(name);
    return GraphArguments(name);
  }

  FakeHost host;
  testing::ScratchDir scratch;
  // Initialized from scratch, so it must be declared after it.
  const fs::path dir = scratch.path();
};

// A host tells the refusals apart by their messages, which are all the
// module's interface gives it: each refusal of a function has a message of
// its own, and bytes the module does not raise are none of them.
TEST(RefusalMessageTest, EveryRefusalHasAMessageOfItsOwn) {
  // Checks both directions for each function: the refusal gives a message, and the message gives
  // the same refusal back.
  for (const FunctionForm& form : kFunctionForms) {
    SCOPED_TRACE(std::string(form.name));
    std::set<std::string> messages;
    size_t refusals = 0;
    ForEachRefusal([&](Refusal refusal) {
      const std::string message(RefusalMessage(form.function, refusal).View());
      messages.insert(message);
      ++refusals;
      EXPECT_EQ(RefusalRaised(form.function, message), refusal) << message;
    });
    // A set drops duplicates, so two refusals sharing a message would leave fewer messages than
    // refusals.
    EXPECT_EQ(messages.size(), refusals);
  }
  EXPECT_EQ(RefusalRaised(ScriptFunction::Text, Conversion("nothing")),
            std::nullopt);
  // The first ten bytes of a real message must not match: the lookup compares whole messages, not
  // their beginnings.
  EXPECT_EQ(
      RefusalRaised(ScriptFunction::Text, Conversion("text").substr(0, 10)),
      std::nullopt);
}

TEST(QXInitWrapper, CopiesWholeSlotsWithinSizeAndRegistersInOrder) {
  struct Row {
    uint32_t size;  // bytes
    size_t copied;  // slots expected non-null in Host()
    size_t registrations;
    int result;
  };
  constexpr uint32_t kSlot = sizeof(void*);
  // Only whole slots count. With 8-byte pointers the fourth row offers 19 bytes, which hold two
  // slots and three bytes of a third. The functions are registered as soon as the second slot is
  // there, whatever else is absent, and without it the result is 0.
  const Row rows[] = {
      {0, 0, 0, 0},
      {kSlot, 1, 0, 0},          // no registerNative
      {2 * kSlot, 2, 3, 3},      // slots 2..15 null, still registered
      {2 * kSlot + 3, 2, 3, 3},  // the partial third slot stays null
      {16 * kSlot, 16, 3, 3},
      {20 * kSlot, 16, 3, 3},  // slots past 16 ignored
  };
  for (const Row& row : rows) {
    // A new host for each row, so that its list of registrations starts empty.
    FakeHost host;
    // With each slot of the table filled, a null in the module's copy can only mean that the slot
    // was not copied.
    for (void*& slot : host.slots)
      if (slot == nullptr) slot = &host;  // unused slots non-null too
    int result = host.Init(row.size);
    EXPECT_EQ(result, row.result) << row.size;
    for (size_t i = 0; i < kHostSlotCount; ++i)
      EXPECT_EQ(Module().host.slots[i],
                i < row.copied ? host.slots[i] : nullptr)
          << "size " << row.size << " slot " << i;
    std::vector<std::string> expected = {"SWFText/6", "SWFGraph/6",
                                         "SWFMoving/7"};
    // Zero registrations cut the list to nothing and three leave it whole, so one list of names
    // serves all the rows.
    expected.resize(row.registrations);
    EXPECT_EQ(host.registered, expected) << row.size;
  }
  // The hosts of the loop are gone by now and some copied slots point to the last one, so the
  // module's table is emptied.
  QX_InitWrapper(nullptr, 0);
}

TEST(QXInitWrapper, ReturnsTheThirdRegistrationsResult) {
  FakeHost host;
  // The fake answers 1, 2, 3 for its three registrations.
  EXPECT_EQ(host.Init(), 3);
  // With no way to register, there is no third answer to return and the result falls to 0.
  host.slots[host_slot::kRegisterNative] = nullptr;
  EXPECT_EQ(host.Init(), 0);
  QX_InitWrapper(nullptr, 0);
}

TEST_F(HostTest, AWrongArgumentCountGivesTheUsageMessage) {
  const std::string usage = "引数の指定が間違っています\n";
  struct Row {
    std::string function;
    size_t count;
    std::string message;
  };
  // The counts lie just outside what each function takes: SWFText six to eight, SWFMoving exactly
  // seven, SWFGraph six or seven. Hence SWFText is tried with five and nine, SWFMoving with six
  // and eight, SWFGraph with five and eight.
  const Row rows[] = {
      {"SWFText", 5,
       usage + "SWFText( fileURL, fontName, height, text, color, bgcolor )"},
      {"SWFText", 9,
       usage + "SWFText( fileURL, fontName, height, text, color, bgcolor )"},
      {"SWFMoving", 6,
       usage +
           "SWFMoving( filename, text font, size, color, bgcolor, option )"},
      {"SWFMoving", 8,
       usage +
           "SWFMoving( filename, text font, size, color, bgcolor, option )"},
      {"SWFGraph", 5,
       usage + "SWFGraph( record, width, height, filename, title, sub )"},
      {"SWFGraph", 8,
       usage + "SWFGraph( record, width, height, filename, title, sub )"},
  };
  for (const Row& row : rows) {
    host.messages.clear();
    host.examined.clear();
    std::vector<ScriptValue> arguments = Arguments(row.function, "out.swf");
    // Shortens the valid list or lengthens it with integers. All that remains of it is valid, so
    // the count alone can be the reason for the failure.
    arguments.resize(row.count, ScriptInteger(1));
    // A mark no failing call may overwrite: the result is stored only on success.
    ScriptValue result = 77;
    EXPECT_EQ(host.Call(row.function, arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{Sjis(row.message)})
        << row.function << " " << row.count;
    // The count is checked before any conversion, so no value has been looked at.
    EXPECT_TRUE(host.examined.empty());
    EXPECT_EQ(result, 77u);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// One failing argument per row, in the order the function converts them:
// exactly its message, no later argument examined, no file written.
struct FailureCase {
  std::string function;
  size_t index;               // the argument replaced
  std::string value;          // its replacement text; empty: unconvertible
  std::string message;        // expected bytes
  std::vector<size_t> later;  // arguments that must not be examined
};

TEST_F(HostTest, TheFirstFailingArgumentGivesItsOneMessage) {
  // The lists of later arguments fix the order of conversion. SWFText and SWFMoving go from first
  // to last. SWFGraph goes 1, 2, 3, 4, 5 and then 0, so the walk over the records already knows
  // sub. A refused value, such as a colour with a G in it, stops the call at once just as a failed
  // conversion does.
  const FailureCase cases[] = {
      {"SWFText", 0, "", Conversion("fileURL"), {1, 2, 3, 4, 5}},
      {"SWFText", 0, "http://example.com/a.swf", kPathMessage, {1, 2, 3, 4, 5}},
      {"SWFText", 1, "", Conversion("text"), {2, 3, 4, 5}},
      {"SWFText", 2, "", Conversion("fontName"), {3, 4, 5}},
      {"SWFText", 3, "", Conversion("szHeight"), {4, 5}},
      {"SWFText", 4, "", Conversion("szColor"), {5}},
      {"SWFText", 4, "#00GG00", Refused("szColor"), {5}},
      {"SWFText", 4, "#FF80001", Refused("szColor"), {5}},
      {"SWFText", 5, "", Conversion("szBGColor"), {}},
      {"SWFText", 5, "#FFFFFF ", Refused("szBGColor"), {}},
      {"SWFMoving", 0, "", Conversion("fileURL"), {1, 2, 3, 4, 5, 6}},
      {"SWFMoving",
       0,
       "file://elsewhere/a.swf",
       kPathMessage,
       {1, 2, 3, 4, 5, 6}},
      {"SWFMoving", 1, "", Conversion("text"), {2, 3, 4, 5, 6}},
      {"SWFMoving", 2, "", Conversion("fontName"), {3, 4, 5, 6}},
      {"SWFMoving", 3, "", Conversion("szHeight"), {4, 5, 6}},
      {"SWFMoving", 4, "", Conversion("szColor"), {5, 6}},
      {"SWFMoving", 4, "#ff80zz", Refused("szColor"), {5, 6}},
      {"SWFMoving", 5, "", Conversion("szBGColor"), {6}},
      {"SWFMoving", 6, "", Conversion("jsOption"), {}},
      {"SWFGraph", 1, "", Conversion("szWidth"), {2, 3, 4, 5, 0}},
      {"SWFGraph", 2, "", Conversion("szHeight"), {3, 4, 5, 0}},
      {"SWFGraph", 3, "", Conversion("fileURL"), {4, 5, 0}},
      {"SWFGraph", 3, "mailto:someone", kPathMessage, {4, 5, 0}},
      {"SWFGraph", 4, "", Conversion("title"), {5, 0}},
      {"SWFGraph", 5, "", Conversion("szSub"), {0}},
      {"SWFGraph", 0, "", Conversion("jsRecordSet"), {}},
  };
  for (const FailureCase& c : cases) {
    host.messages.clear();
    host.examined.clear();
    std::vector<ScriptValue> arguments = Arguments(c.function, "out.swf");
    // An empty replacement stands for an unconvertible value, so this table cannot try an empty
    // text. For colours that is legal input, and the test of colour texts covers it.
    arguments[c.index] =
        c.value.empty() ? host.Unconvertible() : host.Text(c.value);
    ScriptValue result = 77;
    std::string label =
        c.function + " argument " + std::to_string(c.index) + " " + c.value;
    EXPECT_EQ(host.Call(c.function, arguments, &result), 0) << label;
    EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << label;
    // The later arguments each have a value different from those converted before them, so a count
    // of 0 does show that the argument itself was left alone.
    for (size_t later : c.later)
      EXPECT_EQ(host.examined.count(arguments[later]), 0u)
          << label << ": argument " << later << " examined";
    EXPECT_EQ(result, 77u) << label;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HostTest, OptionElementsFailInIndexOrder) {
  const char* names[] = {"totalFrame", "textdelayFrame", "textScale",
                         "textAlpha",  "textRotate",     "dx",
                         "dy",         "ShowOrFalse",    "RightOrLeft"};
  // Each round starts from nine good elements and spoils one, so the elements before it convert
  // and the message must name exactly this one.
  for (uint32_t i = 0; i < 9; ++i) {
    host.messages.clear();
    std::vector<ScriptValue> arguments = MovingArguments("out.swf");
    FakeHost::Value& option = host.At(arguments[6]);
    // The reference taken above stays valid although Unconvertible adds a value, because growing a
    // deque at its end does not move its elements.
    option.items[i] = host.Unconvertible();
    ScriptValue result = 0;
    EXPECT_EQ(host.Call("SWFMoving", arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{Conversion(names[i])});
  }
  // A short option array: element 8 reads as the host's value past the end.
  host.messages.clear();
  std::vector<ScriptValue> arguments = MovingArguments("out.swf");
  // Leaves indexes 0 to 7. The read of index 8 succeeds with the text "(missing)", and it is the
  // conversion to a flag that fails.
  host.At(arguments[6]).items.resize(8);
  ScriptValue result = 0;
  EXPECT_EQ(host.Call("SWFMoving", arguments, &result), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{Conversion("RightOrLeft")});
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HostTest, TheRecordSetWalkNamesTheRecordOrTheElement) {
  struct Row {
    std::vector<ScriptValue> records;
    std::string message;
  };
  // Put first in each row, so the walk has passed one whole record before it meets the bad one. A
  // record that is no object is reported as jsRecord, and a cell that is no text as tmp, whether
  // it is the label or a value.
  ScriptValue good = host.Array({host.Text("a"), host.Text("1")});
  const Row rows[] = {
      {{good, host.Text("not a record")}, Conversion("jsRecord")},
      {{good, ScriptInteger(3)}, Conversion("jsRecord")},
      {{good, host.Array({host.Unconvertible(), host.Text("1")})},
       Conversion("tmp")},  // the label element
      {{good, host.Array({host.Text("b"), host.Unconvertible()})},
       Conversion("tmp")},  // a value element
  };
  for (const Row& row : rows) {
    host.messages.clear();
    std::vector<ScriptValue> arguments = GraphArguments("out.swf");
    arguments[0] = host.Array(row.records);
    ScriptValue result = 0;
    EXPECT_EQ(host.Call("SWFGraph", arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HostTest, WithoutSlot15FailuresAreSilent) {
  host.slots[host_slot::kRaiseMessage] = nullptr;
  // Installs the table again, now without the slot. The two calls that follow fail in different
  // ways, one on the argument count and one on a conversion; both still return 0.
  ASSERT_NE(host.Init(), 0);
  std::vector<ScriptValue> arguments = TextArguments("out.swf");
  ScriptValue result = 0;
  arguments.pop_back();
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  arguments = TextArguments("out.swf");
  arguments[2] = host.Unconvertible();
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(HostTest, AMissingConversionSlotIsAFailedConversion) {
  struct Row {
    int slot;
    std::string function;
    std::string message;
  };
  // Each message names the first argument that needs the removed slot. SWFMoving converts three
  // texts before szHeight asks for an integer, and seven option elements before ShowOrFalse asks
  // for a flag. Without arrayCount SWFGraph reports the record set, but without readItem it
  // reports the record it could not fetch.
  const Row rows[] = {
      {host_slot::kToText, "SWFText", Conversion("fileURL")},
      {host_slot::kToInt32, "SWFMoving", Conversion("szHeight")},
      {host_slot::kToObjectRef, "SWFMoving", Conversion("jsOption")},
      {host_slot::kToFlag, "SWFMoving", Conversion("ShowOrFalse")},
      {host_slot::kReadItem, "SWFMoving", Conversion("totalFrame")},
      {host_slot::kToInt32, "SWFGraph", Conversion("szWidth")},
      {host_slot::kToObjectRef, "SWFGraph", Conversion("jsRecordSet")},
      {host_slot::kArrayCount, "SWFGraph", Conversion("jsRecordSet")},
      {host_slot::kReadItem, "SWFGraph", Conversion("jsRecord")},
  };
  for (const Row& row : rows) {
    // A host of its own per row. Its Init replaces the fixture's table in the module, and its
    // context is what the services then receive.
    FakeHost missing;
    missing.slots[row.slot] = nullptr;
    ASSERT_NE(missing.Init(), 0);
    std::vector<ScriptValue> arguments;
    if (row.function == "SWFText") {
      // Only the URL has to exist: without toText the call ends at the first argument, so the
      // zeros are never converted.
      arguments = {
          missing.Text(testing::FileUrl(Path("a.swf"))), 0, 0, 0, 0, 0};
    } else if (row.function == "SWFMoving") {
      std::vector<ScriptValue> option(9, ScriptInteger(1));
      arguments = {missing.Text(testing::FileUrl(Path("a.swf"))),
                   missing.Text("AB"),
                   missing.Text(kFace),
                   ScriptInteger(24),
                   missing.Text("#000000"),
                   missing.Text("#FFFFFF"),
                   missing.Array(option)};
    } else {
      arguments = {missing.Records({{"n", "A"}, {"x", "1"}}),
                   ScriptInteger(400),
                   ScriptInteger(300),
                   missing.Text(testing::FileUrl(Path("a.swf"))),
                   missing.Text("T"),
                   ScriptInteger(0)};
    }
    ScriptValue result = 0;
    EXPECT_EQ(missing.Call(row.function, arguments, &result), 0)
        << row.function << " slot " << row.slot;
    EXPECT_EQ(missing.messages, std::vector<std::string>{row.message})
        << row.function << " slot " << row.slot;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HostTest, SWFTextStoresTheSizeAsScriptIntegers) {
  // The reference movie, built without the script layer. The size it returns is what the script's
  // array must hold.
  BuildResult direct = BuildTextMovie(Path("direct.swf").c_str(), "AB", kFace,
                                      24, 0xFF8000, 0xFFFFFF);
  ASSERT_TRUE(direct);
  std::vector<ScriptValue> arguments = TextArguments("text.swf");
  // The height is read as a leading number, so this gives 24 and the file must equal the direct
  // one.
  arguments[3] = host.Text(" 24px");  // leading blanks and digits only
  ScriptValue result = 0;
  ASSERT_EQ(host.Call("SWFText", arguments, &result), 1);
  ASSERT_NE(result, 0u);
  const auto& items = host.At(result).items;
  ASSERT_EQ(items.size(), 2u);
  // Integers go back to the script in the host's form 2v + 1, so a width of 100 is stored as 201.
  EXPECT_EQ(items[0], 2u * direct->width + 1);
  EXPECT_EQ(items[1], 2u * direct->height + 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFile(Path("text.swf")), ReadFile(Path("direct.swf")));
}

TEST_F(HostTest, ColorTextsSkipTheirFirstCharacterAndAcceptBothCases) {
  struct Row {
    std::string color;
    uint32_t value;
  };
  // The first character is dropped whatever it is, which is why "x123" gives 0x123. What remains
  // may be empty and then counts as 0, so "#" and "" are both black.
  const Row rows[] = {
      {"#FF8000", 0xFF8000}, {"#00ff00", 0x00FF00}, {"#", 0}, {"", 0},
      {"x123", 0x123},       {"#aBc", 0xABC},
  };
  for (const Row& row : rows) {
    // Without this a file left by the previous row could stand in for one that was not written.
    fs::remove(Path("text.swf"));
    ASSERT_TRUE(BuildTextMovie(Path("direct.swf").c_str(), "AB", kFace, 24,
                               row.value, row.value))
        << row.color;
    std::vector<ScriptValue> arguments = TextArguments("text.swf");
    arguments[4] = arguments[5] = host.Text(row.color);
    ScriptValue result = 0;
    ASSERT_EQ(host.Call("SWFText", arguments, &result), 1) << row.color;
    EXPECT_EQ(ReadFile(Path("text.swf")), ReadFile(Path("direct.swf")))
        << row.color;
  }
}

TEST(ParseHexColor, SixDigitsOfEitherCaseAtMost) {
  struct Row {
    std::string digits;
    std::optional<uint32_t> value;
  };
  // This function gets the digits after the first character has been dropped, so a "#" is an error
  // here like any other character that is no hexadecimal digit. Fewer than six digits are read as
  // a plain number, so "7" is 7, and a seventh digit is refused rather than cut off.
  const Row rows[] = {
      {"FF8000", 0xFF8000},
      {"00ff00", 0x00FF00},
      {"ABCDEF", 0xABCDEF},
      {"", 0},
      {"7", 7},
      {"1234567", std::nullopt},
      {"GG0000", std::nullopt},
      {"12 456", std::nullopt},
      {"#12345", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ParseHexColor(row.digits), row.value) << row.digits;
}

TEST_F(HostTest, WithoutMakeArrayOrWriteItemTheCallStillSucceeds) {
  // The array is still made and returned, but its two elements keep the 0 that MakeArray gave
  // them. The movie counts as written, so the call succeeds.
  host.slots[host_slot::kWriteItem] = nullptr;
  ASSERT_NE(host.Init(), 0);
  ScriptValue result = 0;
  ASSERT_EQ(host.Call("SWFText", TextArguments("a.swf"), &result), 1);
  ASSERT_NE(result, 0u);
  EXPECT_EQ(host.At(result).items, (std::vector<ScriptValue>{0, 0}));

  host.slots[host_slot::kMakeArray] = nullptr;
  ASSERT_NE(host.Init(), 0);
  // Here the mark must disappear: with no array to return, a successful call stores 0 instead of
  // leaving the result as it was.
  result = 77;
  EXPECT_EQ(host.Call("SWFText", TextArguments("b.swf"), &result), 1);
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(fs::exists(Path("b.swf")));
}

TEST_F(HostTest, SWFMovingPassesTheOptionsAndFlagsEqualToOne) {
  MovingTextOptions options = MovingOptions();
  struct Row {
    int32_t show, right;
    bool showOrFalse, rightOrLeft;
  };
  // A flag is true only when it is exactly 1, so 2 and -1 count as false. The rows cover the four
  // combinations of the two flags, and each time the file must equal the one built with the
  // matching options.
  const Row rows[] = {{0, 1, false, true},
                      {1, 2, true, false},
                      {2, -1, false, false},
                      {1, 1, true, true}};
  for (const Row& row : rows) {
    options.showOrFalse = row.showOrFalse;
    options.rightOrLeft = row.rightOrLeft;
    BuildResult direct = BuildMovingTextMovie(Path("direct.swf").c_str(), "AB",
                                              kFace, 24, 0, 0xFFFFFF, options);
    ASSERT_TRUE(direct);
    std::vector<ScriptValue> arguments = MovingArguments("moving.swf");
    host.At(arguments[6]).items[7] = ScriptInteger(row.show);
    host.At(arguments[6]).items[8] = ScriptInteger(row.right);
    ScriptValue result = 0;
    ASSERT_EQ(host.Call("SWFMoving", arguments, &result), 1);
    EXPECT_EQ(host.At(result).items,
              (std::vector<ScriptValue>{ScriptInteger(direct->width),
                                        ScriptInteger(direct->height)}));
    EXPECT_EQ(ReadFile(Path("moving.swf")), ReadFile(Path("direct.swf")))
        << row.show << " " << row.right;
  }
}

// A tenth element is the loop flag and an eleventh the frame rate, read only
// when arrayCount says they are there: nine elements give the movie of the
// builder's defaults.
TEST_F(HostTest, SWFMovingReadsLoopAndFrameRateWhenTheArrayHoldsThem) {
  struct Row {
    std::vector<ScriptValue> extra;  // elements after the ninth
    bool loop;
    double frameRate;
    bool withoutArrayCount = false;
  };
  // The elements start at index 9. A lone loop flag leaves the rate at 12, and the rates 1 and 120
  // are the ends of the accepted range. In the row of five extras the last would fail if it were
  // converted, so success shows that it is not read.
  const Row rows[] = {
      {{}, true, 12},
      {{ScriptInteger(1)}, true, 12},
      {{ScriptInteger(0)}, false, 12},
      {{ScriptInteger(2)}, false, 12},  // a flag is true only when it is 1
      {{ScriptInteger(0), ScriptInteger(24)}, false, 24},
      {{ScriptInteger(1), ScriptInteger(120)}, true, 120},
      // Element 11 is the code page, 12 fit; 13 on is not read.
      {{ScriptInteger(1), ScriptInteger(1), ScriptInteger(932),
        ScriptInteger(0), host.Unconvertible()},
       true,
       1},
      // A host without arrayCount: nine elements, as before.
      {{ScriptInteger(0), ScriptInteger(24)}, true, 12, true},
  };
  // Kept so that the slot can be put back for the next row after one that removes it.
  void* const count = host.slots[host_slot::kArrayCount];
  for (const Row& row : rows) {
    const std::string label = std::to_string(row.extra.size()) + " extra, " +
                              std::to_string(row.frameRate);
    MovingTextOptions options = MovingOptions();
    options.loop = row.loop;
    options.frameRate = row.frameRate;
    ASSERT_TRUE(BuildMovingTextMovie(Path("direct.swf").c_str(), "AB", kFace,
                                     24, 0, 0xFFFFFF, options));
    host.slots[host_slot::kArrayCount] =
        row.withoutArrayCount ? nullptr : count;
    ASSERT_NE(host.Init(), 0);
    std::vector<ScriptValue> arguments = MovingArguments("moving.swf");
    auto& items = host.At(arguments[6]).items;
    items.insert(items.end(), row.extra.begin(), row.extra.end());
    ScriptValue result = 0;
    ASSERT_EQ(host.Call("SWFMoving", arguments, &result), 1) << label;
    EXPECT_EQ(ReadFile(Path("moving.swf")), ReadFile(Path("direct.swf")))
        << label;
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(HostTest, LoopAndFrameRateFailuresNameTheirElement) {
  struct Row {
    std::vector<ScriptValue> extra;
    std::string message;
  };
  // The loop flag is converted before the rate, so a bad first extra names loop. Rates just
  // outside the range from 1 to 120 do convert and are then refused.
  const Row rows[] = {
      {{host.Unconvertible()}, Conversion("loop")},
      {{ScriptInteger(1), host.Unconvertible()}, Conversion("frameRate")},
      {{ScriptInteger(1), ScriptInteger(0)}, Refused("frameRate")},
      {{ScriptInteger(0), ScriptInteger(121)}, Refused("frameRate")},
  };
  for (const Row& row : rows) {
    host.messages.clear();
    std::vector<ScriptValue> arguments = MovingArguments("out.swf");
    auto& items = host.At(arguments[6]).items;
    items.insert(items.end(), row.extra.begin(), row.extra.end());
    ScriptValue result = 77;
    EXPECT_EQ(host.Call("SWFMoving", arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
    EXPECT_EQ(result, 77u);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// The code page: SWFText's seventh argument, SWFMoving's option element 11,
// SWFGraph's jsOption element 6. A page the module reads gives the
// builder's movie of that page; any other number is refused by the name of
// its argument, and bytes the page cannot read by the text's.
TEST_F(HostTest, TheCodePageReachesEveryBuilder) {
  struct Row {
    ScriptValue page;
    std::string text;
    std::optional<TextCodePage> built;  // nothing: refused
    std::string textOrGraphMessage;     // SWFText's and SWFMoving's, SWFGraph's
  };
  const std::string cafe = "caf\xE9 \x80";                    // CP1252
  const std::string greek = "\xCE\xB1\xCE\xB2 \xE2\x82\xAC";  // αβ €
  // One shared handle, so that comparing a row's page with it later tells a failed conversion from
  // a refused number.
  const ScriptValue unconvertible = host.Unconvertible();
  // The refused texts are a byte that CP1252 leaves unassigned, CP1252 bytes that form no valid
  // UTF-8, and a UTF-8 character of four bytes, beyond the 16-bit range. Pages 0 and 437 are
  // integers but not pages the module reads, so they are refused before the text matters.
  const Row rows[] = {
      {ScriptInteger(932), "AB", TextCodePage::ShiftJis, ""},
      {ScriptInteger(1252), cafe, TextCodePage::Western, ""},
      {ScriptInteger(65001), greek, TextCodePage::Utf8, ""},
      {ScriptInteger(1252), "\x81", std::nullopt, "text"},
      {ScriptInteger(65001), cafe, std::nullopt, "text"},
      {ScriptInteger(65001), "\xF0\x9F\x98\x80", std::nullopt, "text"},
      {ScriptInteger(0), "AB", std::nullopt, "codePage|jsOption"},
      {ScriptInteger(437), "AB", std::nullopt, "codePage|jsOption"},
      {unconvertible, "AB", std::nullopt, "codePage|jsOption"},
  };
  for (const Row& row : rows) {
    for (const std::string function : {"SWFText", "SWFMoving", "SWFGraph"}) {
      SCOPED_TRACE(function + " " + row.text);
      host.messages.clear();
      std::vector<ScriptValue> arguments = Arguments(function, "out.swf");
      // The same records that GraphArguments passes, so that the direct chart and the scripted one
      // can be equal.
      const GraphTable table = {{"name", "A", "B"}, {"Tokyo", "10", "20"}};
      const std::string direct = Path("direct.swf");
      MovingTextOptions moving = MovingOptions();
      GraphOptions graph;
      if (row.built) {
        moving.codePage = *row.built;
        graph.codePage = *row.built;
      }
      if (function == "SWFText") {
        arguments[1] = host.Text(row.text);
        arguments.push_back(row.page);
        if (row.built) {
          ASSERT_TRUE(BuildTextMovie(direct.c_str(), row.text, kFace, 24,
                                     0xFF8000, 0xFFFFFF, *row.built));
        }
      } else if (function == "SWFMoving") {
        arguments[1] = host.Text(row.text);
        auto& items = host.At(arguments[6]).items;
        items.push_back(ScriptInteger(1));   // loop
        items.push_back(ScriptInteger(12));  // frameRate
        items.push_back(row.page);
        if (row.built) {
          ASSERT_TRUE(BuildMovingTextMovie(direct.c_str(), row.text, kFace, 24,
                                           0, 0xFFFFFF, moving));
        }
      } else {
        arguments[4] = host.Text(row.text);
        // Six elements without a value keep their defaults and put the page at index 6.
        arguments.push_back(host.Array({kNoValue, kNoValue, kNoValue, kNoValue,
                                        kNoValue, kNoValue, row.page}));
        if (row.built) {
          ASSERT_TRUE(BuildGraphMovie(table, 400, 300, direct.c_str(), row.text,
                                      graph));
        }
      }
      ScriptValue result = 77;
      const int called = host.Call(function, arguments, &result);
      if (row.built) {
        ASSERT_EQ(called, 1);
        EXPECT_EQ(ReadFile(Path("out.swf")), ReadFile(direct));
        // Removed so that the next function has to write its own file, and so that a refusal can
        // be recognized by the file's absence.
        fs::remove(Path("out.swf"));
        continue;
      }
      EXPECT_EQ(called, 0);
      const std::string& names = row.textOrGraphMessage;
      // A name with a bar holds two: "codePage|jsOption" gives codePage for SWFText and SWFMoving
      // and jsOption for SWFGraph. Without a bar the name serves all three, so a title whose bytes
      // the page cannot read is reported as text.
      const size_t bar = names.find('|');
      const std::string name = bar == std::string::npos ? names
                               : function == "SWFGraph" ? names.substr(bar + 1)
                                                        : names.substr(0, bar);
      const std::string message =
          row.page == unconvertible ? Conversion(name) : Refused(name);
      EXPECT_EQ(host.messages, std::vector<std::string>{message});
      EXPECT_FALSE(fs::exists(Path("out.swf")));
    }
  }
}

// fit: SWFText's eighth argument, SWFMoving's option element 12. 0 is the
// call without it, byte for byte; 1 the builder's fitted movie; anything
// else is refused by its name.
TEST_F(HostTest, FitReachesTheTextBuilders) {
  const struct Row {
    ScriptValue fit;
    std::optional<bool> built;  // nothing: refused
  } rows[] = {
      {ScriptInteger(0), false},
      {ScriptInteger(1), true},
      {ScriptInteger(2), std::nullopt},
      {host.Unconvertible(), std::nullopt},
  };
  for (const Row& row : rows) {
    for (const std::string function : {"SWFText", "SWFMoving"}) {
      SCOPED_TRACE(function);
      host.messages.clear();
      std::vector<ScriptValue> arguments = Arguments(function, "out.swf");
      const std::string direct = Path("direct.swf");
      if (function == "SWFText") {
        // Fit is reached only by position, so the code page before it must be given too. 932
        // matches the Shift-JIS page handed to the builder.
        arguments.push_back(ScriptInteger(932));
        arguments.push_back(row.fit);
        if (row.built) {
          ASSERT_TRUE(BuildTextMovie(direct.c_str(), "AB", kFace, 24, 0xFF8000,
                                     0xFFFFFF, TextCodePage::ShiftJis,
                                     *row.built));
        }
      } else {
        auto& items = host.At(arguments[6]).items;
        // The loop flag, the rate of 12 and the page 932 repeat the defaults that MovingOptions
        // leaves in place, so fit is the only difference between the rows.
        for (const ScriptValue item :
             {ScriptInteger(1), ScriptInteger(12), ScriptInteger(932), row.fit})
          items.push_back(item);
        MovingTextOptions moving = MovingOptions();
        moving.fit = row.built.value_or(false);
        if (row.built) {
          ASSERT_TRUE(BuildMovingTextMovie(direct.c_str(), "AB", kFace, 24, 0,
                                           0xFFFFFF, moving));
        }
      }
      ScriptValue result = 77;
      const int called = host.Call(function, arguments, &result);
      if (row.built) {
        ASSERT_EQ(called, 1) << (host.messages.empty() ? "" : host.messages[0]);
        EXPECT_EQ(ReadFile(Path("out.swf")), ReadFile(direct));
        fs::remove(Path("out.swf"));
        continue;
      }
      EXPECT_EQ(called, 0);
      // A fit of 2 converts to an integer and is then refused, while the other failing row does
      // not convert at all. Both messages name fit.
      EXPECT_EQ(host.messages,
                std::vector<std::string>{row.fit == ScriptInteger(2)
                                             ? Refused("fit")
                                             : Conversion("fit")});
    }
  }
}

// SWFGraph's seventh argument, element by element: absent elements (past
// the end, or no value) keep the chart of six arguments; flags count when
// they are 1, seconds from 0 to 3600.
// A jsOption array of the elements given, by index; the others are holes.
std::vector<ScriptValue> OptionElements(
    std::initializer_list<std::pair<size_t, ScriptValue>> elements) {
  std::vector<ScriptValue> array;
  for (const auto& [index, value] : elements) {
    // The array grows only as far as the highest index given, and the gap is filled with kNoValue.
    // {{8, one}, {9, ScriptInteger(2)}} gives ten elements, the first eight without a value. The
    // order of the pairs does not matter, and for a repeated index the last one stays.
    if (array.size() <= index) array.resize(index + 1, kNoValue);
    array[index] = value;
  }
  return array;
}

TEST_F(HostTest, SWFGraphReadsTheReadablePartsOfItsSeventhArgument) {
  struct Row {
    const char* what;
    std::vector<ScriptValue> elements;
    GraphOptions options;
  };
  const ScriptValue one = ScriptInteger(1), zero = ScriptInteger(0);
  // Each row sets elements by index and names the builder options they should amount to. Blanks
  // around a colour are dropped and hexadecimal letters may be of either case. An empty colour
  // text is the same as giving none. The last row ends with an unconvertible element at index 12,
  // which would fail the call if it were read.
  const Row rows[] = {
      {"no elements", {}, {}},
      {"every element off", {zero, zero, zero, zero, zero, zero}, {}},
      {"elements without a value", {kNoValue, kNoValue, kNoValue}, {}},
      {"a flag other than 1", {ScriptInteger(2)}, {}},
      {"legend", {one}, {.legend = true}},
      {"values", {kNoValue, one}, {.values = true}},
      {"axis", {zero, zero, one}, {.axis = true}},
      {"buttons", {zero, zero, zero, one}, {.buttons = true}},
      {"seconds", {zero, zero, zero, zero, ScriptInteger(2)}, {.seconds = 2}},
      {"fit", {zero, zero, zero, zero, zero, one}, {.fit = true}},
      {"every part",
       {one, one, one, one, ScriptInteger(3600), one},
       {true, true, true, true, 3600, true}},
      // Element 6 is the code page, 7 the layout, 8 the palette, 9 the
      // numbers' notation, 10 the colours, 11 the face; 12 on is not read.
      {"grouped",
       OptionElements({{7, one}}),
       {.layout = GraphLayoutKind::Grouped}},
      {"the safe palette, numbers with decimal commas",
       OptionElements({{8, one}, {9, ScriptInteger(2)}}),
       {.numbers = NumberNotation::Comma, .palette = GraphPalette::Safe}},
      {"colours and a face",
       OptionElements(
           {{10, host.Text(" #112233 ,#aabbcc")}, {11, host.Text(kFace)}}),
       {.colors = {0x112233, 0xAABBCC}, .faceName = kFace}},
      {"no colours", OptionElements({{10, host.Text("")}}), {}},
      {"elements past the last",
       {one, zero, zero, zero, zero, zero, ScriptInteger(932), zero, kNoValue,
        kNoValue, kNoValue, kNoValue, host.Unconvertible()},
       {.legend = true}},
  };
  const GraphTable table = {{"name", "A", "B"}, {"Tokyo", "10", "20"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(BuildGraphMovie(table, 400, 300, Path("direct.swf").c_str(),
                                "Title", row.options));
    std::vector<ScriptValue> arguments = GraphArguments("graph.swf");
    arguments.push_back(host.Array(row.elements));
    ScriptValue result = 77;
    ASSERT_EQ(host.Call("SWFGraph", arguments, &result), 1);
    // SWFGraph returns no size, so the mark survives even a successful call, unlike with the two
    // text functions.
    EXPECT_EQ(result, 77u);
    EXPECT_EQ(ReadFile(Path("graph.swf")), ReadFile(Path("direct.swf")));
  }
  // Six arguments: the chart as it was.
  ASSERT_TRUE(
      BuildGraphMovie(table, 400, 300, Path("direct.swf").c_str(), "Title"));
  ScriptValue result = 0;
  ASSERT_EQ(host.Call("SWFGraph", GraphArguments("six.swf"), &result), 1);
  EXPECT_EQ(ReadFile(Path("six.swf")), ReadFile(Path("direct.swf")));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(HostTest, SWFGraphsSeventhArgumentFailsAsJsOption) {
  struct Row {
    const char* what;
    ScriptValue option;  // 0: the elements
    std::vector<ScriptValue> elements;
    std::string message;
  };
  const ScriptValue one = ScriptInteger(1);
  // Conversion and refusal are kept apart but share the name jsOption, whichever element fails. A
  // text where a flag is expected does not convert, while 3601 seconds or layout 2 convert and are
  // out of range. In the colour list each entry needs its # and six digits, so an empty entry
  // between two commas is refused.
  const Row rows[] = {
      {"not an array", ScriptInteger(5), {}, Conversion("jsOption")},
      {"a flag that does not convert",
       0,
       {one, host.Text("yes")},
       Conversion("jsOption")},
      {"seconds that do not convert",
       0,
       {one, one, one, one, host.Unconvertible()},
       Conversion("jsOption")},
      {"seconds below 0",
       0,
       {one, one, one, one, ScriptInteger(-1)},
       Refused("jsOption")},
      {"seconds past an hour",
       0,
       {one, one, one, one, ScriptInteger(3601)},
       Refused("jsOption")},
      // Two slides of an hour: 86400 frames.
      {"more frames than a movie counts",
       0,
       {kNoValue, kNoValue, kNoValue, kNoValue, ScriptInteger(3600)},
       Refused("jsOption")},
      {"a layout past grouped", 0, OptionElements({{7, ScriptInteger(2)}}),
       Refused("jsOption")},
      {"a layout that does not convert", 0,
       OptionElements({{7, host.Unconvertible()}}), Conversion("jsOption")},
      {"a palette past the safe one", 0,
       OptionElements({{8, ScriptInteger(2)}}), Refused("jsOption")},
      {"a notation past decimal commas", 0,
       OptionElements({{9, ScriptInteger(3)}}), Refused("jsOption")},
      {"an empty colour between two", 0,
       OptionElements({{10, host.Text("#112233,,#445566")}}),
       Refused("jsOption")},
      {"a colour of five digits", 0,
       OptionElements({{10, host.Text("#12345")}}), Refused("jsOption")},
      {"a colour without its #", 0, OptionElements({{10, host.Text("112233")}}),
       Refused("jsOption")},
      {"a face that does not convert", 0,
       OptionElements({{11, host.Unconvertible()}}), Conversion("jsOption")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    host.messages.clear();
    std::vector<ScriptValue> arguments = GraphArguments("out.swf");
    // Two data rows instead of the usual one, which the frame limit needs: at 12 frames a second,
    // two slides of 3600 seconds make 86400 frames, more than the 65535 a 16-bit count holds. A
    // single slide of 43200 frames would fit.
    arguments[0] =
        host.Records({{"name", "A"}, {"Tokyo", "10"}, {"Osaka", "20"}});
    // An option of 0 means that the row describes an array by its elements; otherwise the value
    // itself is passed.
    arguments.push_back(row.option != 0 ? row.option
                                        : host.Array(row.elements));
    ScriptValue result = 77;
    EXPECT_EQ(host.Call("SWFGraph", arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
    EXPECT_EQ(result, 77u);
  }
  // A flag element with no toFlag slot to convert it.
  host.messages.clear();
  host.slots[host_slot::kToFlag] = nullptr;
  ASSERT_NE(host.Init(), 0);
  std::vector<ScriptValue> arguments = GraphArguments("out.swf");
  arguments.push_back(host.Array({ScriptInteger(1)}));
  ScriptValue result = 0;
  EXPECT_EQ(host.Call("SWFGraph", arguments, &result), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{Conversion("jsOption")});
  EXPECT_TRUE(fs::is_empty(dir));
}

// The table the walk gathers is checked through the movie it gives: the
// same bytes as the builder writes for the expected table.
TEST_F(HostTest, TheRecordSetWalkPutsTheLabelElementFirst) {
  struct Row {
    int32_t sub;
    std::vector<std::vector<std::string>> records;
    GraphTable table;
  };
  // A cell of 302 bytes whose value stands at its very end. Cut at 255 bytes it would be only
  // zeros and read as 0 instead of 12, so the chart would differ.
  const std::string longValue = std::string(300, '0') + "12";
  // The cell at index sub moves to the front and the others keep their order: with sub 2, name, A,
  // B becomes B, name, A. With sub -1 the first cell is read past the end, as "(missing)", and no
  // element is left out of the values, so each row grows by one.
  const Row rows[] = {
      {0,
       {{"name", "A", "B"}, {"Tokyo", "10", "20"}},
       {{"name", "A", "B"}, {"Tokyo", "10", "20"}}},
      {2,
       {{"name", "A", "B"}, {"Tokyo", "10", "20"}},
       {{"B", "name", "A"}, {"20", "Tokyo", "10"}}},
      // A record shorter than sub + 1: cell 0 is what the host reads there.
      {2,
       {{"name", "A", "B"}, {"Tokyo"}},
       {{"B", "name", "A"}, {"(missing)", "Tokyo"}}},
      // Negative sub: every element is a value after the cell read there.
      {-1,
       {{"name", "A"}, {"Tokyo", "10"}},
       {{"(missing)", "name", "A"}, {"(missing)", "Tokyo", "10"}}},
      // Cells are not cut at 255 bytes.
      {0,
       {{"name", "A"}, {"Tokyo", longValue}},
       {{"name", "A"}, {"Tokyo", longValue}}},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(BuildGraphMovie(row.table, 400, 300, Path("direct.swf").c_str(),
                                "Title"));
    std::vector<ScriptValue> arguments = GraphArguments("graph.swf");
    arguments[0] = host.Records(row.records);
    arguments[5] = ScriptInteger(row.sub);
    ScriptValue result = 77;
    ASSERT_EQ(host.Call("SWFGraph", arguments, &result), 1) << row.sub;
    EXPECT_EQ(result, 77u);  // no result value
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFile(Path("graph.swf")), ReadFile(Path("direct.swf")))
        << "sub " << row.sub;
  }
}

TEST_F(HostTest, ValuesTheMovieCannotHoldAreRefusedByName) {
  struct Row {
    std::string function;
    size_t index;
    ScriptValue value;
    std::string message;
  };
  // "abc" has no leading number and so reads as 0, which makes it fail like "0". These values all
  // convert; it is the movie that cannot be made with them. The last row is a record set with no
  // records at all.
  const Row rows[] = {
      {"SWFText", 3, host.Text("0"), Refused("szHeight")},
      {"SWFText", 3, host.Text("abc"), Refused("szHeight")},
      {"SWFMoving", 3, ScriptInteger(-5), Refused("szHeight")},
      {"SWFGraph", 0, host.Array({}), Refused("jsRecordSet")},
  };
  for (const Row& row : rows) {
    host.messages.clear();
    std::vector<ScriptValue> arguments = Arguments(row.function, "out.swf");
    arguments[row.index] = row.value;
    ScriptValue result = 77;
    EXPECT_EQ(host.Call(row.function, arguments, &result), 0) << row.function;
    EXPECT_EQ(host.messages, std::vector<std::string>{row.message})
        << row.function;
    EXPECT_EQ(result, 77u);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// A record set the graph must refuse is refused while it is read, before
// the part that makes it too large takes memory: more data rows than
// frames, more title lines and bars than ids, more text than a graph holds.
TEST_F(HostTest, RecordSetsBeyondAGraphAreRefusedWhileRead) {
  const ScriptValue header = host.Array({host.Text("name"), host.Text("A")});
  // Stands for the values in the wide record. If it is never converted, the walk refused that
  // record after its label and before its first value.
  const ScriptValue unread = host.Text("5");
  const ScriptValue row = host.Array({host.Text("Tokyo"), unread});
  // 65535 ids less the 5 that every chart takes (the font, the axes and a
  // button's face): 65530 title lines and bars, one more here.
  static_assert(kMaxGraphObjects == 65530);
  // One label and 65530 values. The bars alone would just fit, but the header's one title line
  // makes 65531 objects.
  std::vector<ScriptValue> wideCells(65531, unread);
  wideCells[0] = host.Text("Osaka");  // the label, read first
  const ScriptValue wide = host.Array(wideCells);
  // A single stored text of one MiB. The heavy record names it 64 times and uses it twice over, so
  // the fake host keeps one copy while the module would have to gather 128 MiB.
  const ScriptValue megabyte = host.Text(std::string(1 << 20, '7'));
  const ScriptValue heavy =
      host.Array(std::vector<ScriptValue>(64, megabyte));  // 64 MiB a record
  struct Row {
    const char* name;
    std::vector<ScriptValue> records;
    ScriptValue neverConverted;  // 0: none
  };
  // The first row has two records more than a movie has frames, one of them the header. All its
  // records are one and the same value, so that value being unexamined shows that the count was
  // checked before any record was opened.
  const Row rows[] = {
      {"a frame per data row", std::vector<ScriptValue>(65535 + 2, row), row},
      {"an id per bar", {header, wide}, unread},
      {"the cells' bytes", {header, heavy, heavy}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    host.messages.clear();
    host.examined.clear();
    std::vector<ScriptValue> arguments = GraphArguments("out.swf");
    arguments[0] = host.Array(r.records);
    ScriptValue result = 0;
    EXPECT_EQ(host.Call("SWFGraph", arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{Refused("jsRecordSet")});
    // For the row with 0 this holds by itself, since no value has the handle 0; there the message
    // is the whole check.
    EXPECT_EQ(host.examined.count(r.neverConverted), 0u);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// Throws from the save's writes, as an allocation failing deep in a
// builder would: the exception unwinds through the save.
class ThrowingSave final : public SaveFaults {
 public:
  // Installs itself for as long as the object lives and keeps what was installed before, which the
  // destructor puts back. The faults thus end with the scope, even when a test leaves it early.
  ThrowingSave() : previous_(SetSaveFaults(this)) {}
  ~ThrowingSave() { SetSaveFaults(previous_); }
  StepFault Before(SaveStep step) override {
    // Only the write step throws. The steps before it run as usual, so the exception comes while a
    // save is under way.
    if (step == SaveStep::Write) throw std::bad_alloc();
    return {};
  }

 private:
  SaveFaults* previous_;
};

// No exception reaches the host: one thrown while an argument is processed
// gives that argument's memory message, one thrown within a builder the
// message of text, and no file is written.
TEST_F(HostTest, AnExceptionBecomesTheMemoryMessageOfWhatWasProcessed) {
  struct Row {
    std::string function;
    // The value whose conversion throws, from the call's arguments.
    std::function<ScriptValue(std::vector<ScriptValue>&)> value;
    std::string name;
  };
  // Returns a function that picks argument i from the list of the call. The values do not exist
  // until each row builds its arguments, so the table can only say where to find them.
  auto argument = [](size_t i) {
    return [i](std::vector<ScriptValue>& a) { return a[i]; };
  };
  const Row rows[] = {
      {"SWFText", argument(0), "fileURL"},
      {"SWFText", argument(2), "fontName"},
      {"SWFText", argument(5), "szBGColor"},
      {"SWFMoving", argument(6), "jsOption"},
      {"SWFMoving",
       [&](std::vector<ScriptValue>& a) {
         // A value of its own, so that only this element throws.
         return host.At(a[6]).items[4] = ScriptInteger(91);
       },
       "textRotate"},
      {"SWFGraph", argument(5), "szSub"},
      {"SWFGraph",
       [&](std::vector<ScriptValue>& a) {
         // Follows the handles from the record set to its second record and on to that record's
         // third cell, the text "20".
         return host.At(host.At(a[0]).items[1]).items[2];
       },
       "tmp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function + " " + row.name);
    host.messages.clear();
    std::vector<ScriptValue> arguments = Arguments(row.function, "out.swf");
    // Replaces the whole map, so the hook of the previous row is gone. The value is looked up
    // first, which for textRotate also puts the element 91 into the option array.
    host.onConvert = {{row.value(arguments), [] { throw std::bad_alloc(); }}};
    ScriptValue result = 77;
    EXPECT_EQ(host.Call(row.function, arguments, &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{Conversion(row.name)});
    EXPECT_EQ(result, 77u);
  }
  host.onConvert.clear();

  // Within the builders: out of the save, over a previous movie that stays.
  const std::string previous = "previous movie";
  for (const std::string function : {"SWFText", "SWFMoving", "SWFGraph"}) {
    SCOPED_TRACE(function);
    host.messages.clear();
    { std::ofstream(Path("out.swf"), std::ios::binary) << previous; }
    // Created after the previous movie was written and destroyed at the end of each round, so the
    // fault touches the module's save only.
    const ThrowingSave faults;
    ScriptValue result = 77;
    EXPECT_EQ(host.Call(function, Arguments(function, "out.swf"), &result), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{Conversion("text")});
    // The old file must be unchanged, so a save that fails while writing has not yet replaced it.
    EXPECT_EQ(ReadFile(Path("out.swf")), previous);
  }
  // Anything else thrown is turned into the same message.
  host.messages.clear();
  std::vector<ScriptValue> arguments = TextArguments("out.swf");
  host.onConvert = {{arguments[1], [] { throw std::runtime_error("no"); }}};
  ScriptValue result = 0;
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{Conversion("text")});
  // Lists what remains in the directory: only out.swf, so the saves that were broken off left no
  // partial or temporary file behind.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"out.swf"});
}

// One call at a time: two threads that write different movies many times
// each get the bytes that movie has when written alone; without the lock
// their character ids and font state would interleave.
TEST_F(HostTest, TwoThreadsGetTwoWholeMovies) {
  // Each thread has its own host, arguments and file. What the two share is the module, which is
  // the thing under test.
  struct Job {
    std::string function;
    FakeHost host;
    std::vector<ScriptValue> arguments;
    std::string path;
    std::string alone;
    int mismatches = 0;
  };
  Job jobs[2];
  jobs[0].function = "SWFText";
  jobs[1].function = "SWFGraph";
  for (int i = 0; i < 2; ++i) {
    Job& job = jobs[i];
    // Only the fixture's host went through Init, so the functions are copied from it. The
    // installed services find their host through the context of each call, so they work for these
    // hosts as well.
    job.host.functions = host.functions;
    job.path = Path("movie" + std::to_string(i) + ".swf");
    if (job.function == "SWFText") {
      // The file is given as a plain local path here, not as a URL, and the call must accept it.
      job.arguments = {job.host.Text(job.path),  job.host.Text("Thread AB"),
                       job.host.Text(kFace),     job.host.Text("24"),
                       job.host.Text("#FF8000"), job.host.Text("#FFFFFF")};
    } else {
      job.arguments = {
          job.host.Records(
              {{"name", "A", "B"}, {"Tokyo", "10", "20"}, {"Naha", "5", "30"}}),
          ScriptInteger(400),
          ScriptInteger(300),
          job.host.Text(job.path),
          job.host.Text("Rain"),
          ScriptInteger(0)};
    }
    ScriptValue result = 0;
    ASSERT_EQ(job.host.Call(job.function, job.arguments, &result), 1);
    // Taken before any thread starts, as the bytes that each later round has to repeat.
    job.alone = ReadFile(job.path);
    ASSERT_FALSE(job.alone.empty());
  }
  auto run = [](Job& job) {
    for (int round = 0; round < 40; ++round) {
      ScriptValue result = 0;
      // Failures are only counted in the thread and checked after both have been joined. A failed
      // call and a file with other bytes count alike.
      if (job.host.Call(job.function, job.arguments, &result) != 1 ||
          ReadFile(job.path) != job.alone) {
        ++job.mismatches;
      }
    }
  };
  std::thread first(run, std::ref(jobs[0]));
  std::thread second(run, std::ref(jobs[1]));
  first.join();
  second.join();
  EXPECT_EQ(jobs[0].mismatches, 0);
  EXPECT_EQ(jobs[1].mismatches, 0);
}

// A conversion that runs script code which calls the module again, on the
// same thread, gets its own whole movie, and the outer call goes on.
TEST_F(HostTest, AScriptCalledFromAConversionMayCallTheModule) {
  std::vector<ScriptValue> inner = TextArguments("inner.swf");
  std::vector<ScriptValue> outer = GraphArguments("outer.swf");
  int innerResult = -1;
  // The hook sits on the title, so the inner call starts while SWFGraph is converting its
  // arguments and is already inside the module. A lock that the same thread could not take again
  // would block here for ever.
  host.onConvert = {{outer[4], [&] {
                       ScriptValue result = 0;
                       innerResult = host.Call("SWFText", inner, &result);
                     }}};
  ScriptValue result = 0;
  EXPECT_EQ(host.Call("SWFGraph", outer, &result), 1);
  EXPECT_EQ(innerResult, 1);
  // Cleared before the calls are repeated, or the title's conversion would run the inner call once
  // more.
  host.onConvert.clear();
  // Each as it is when written alone.
  const std::pair<const char*, std::vector<ScriptValue>*> calls[] = {
      {"SWFText", &inner}, {"SWFGraph", &outer}};
  for (const auto& [function, arguments] : calls) {
    const fs::path written =
        arguments == &inner ? Path("inner.swf") : Path("outer.swf");
    // Read before the repeated call overwrites the file. The nested result must equal what the
    // same arguments give on their own.
    const std::string nested = ReadFile(written);
    ASSERT_EQ(host.Call(function, *arguments, &result), 1);
    EXPECT_EQ(ReadFile(written), nested) << function;
  }
}

TEST_F(HostTest, AFileThatCannotBeWrittenIsReported) {
  for (const std::string function : {"SWFText", "SWFMoving", "SWFGraph"}) {
    host.messages.clear();
    // The directory does not exist, so the arguments are all accepted and the failure comes only
    // when the file is to be opened.
    std::vector<ScriptValue> arguments = Arguments(function, "no/such/dir.swf");
    ScriptValue result = 77;
    EXPECT_EQ(host.Call(function, arguments, &result), 0) << function;
    EXPECT_EQ(host.messages, std::vector<std::string>{kWriteMessage})
        << function;
    EXPECT_EQ(result, 77u);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// A movie whose file could not be opened leaves its ids to the next movie,
// which numbers on from them; a movie saved, refused or failing later
// leaves nothing. The font of a text movie is its first character.
TEST_F(HostTest, IdsCarryOverOnlyFromAMovieThatCouldNotBeOpened) {
  // Gives the id of the first font in a saved movie, or -1 when it has none, a value no movie id
  // can have.
  const auto firstId = [&](const std::string& name) {
    const testing::ReadMovie movie = testing::ReadSwfFile(Path(name));
    const auto fonts = movie.TagsOf<SWFDefineFont>();
    return fonts.empty() ? -1 : int{fonts.front()->GetId()};
  };
  ScriptValue result = 0;
  std::vector<ScriptValue> arguments = TextArguments("first.swf");
  ASSERT_EQ(host.Call("SWFText", arguments, &result), 1);
  EXPECT_EQ(firstId("first.swf"), 1);

  arguments = TextArguments("no/such/dir.swf");
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  arguments = TextArguments("after-unopened.swf");
  ASSERT_EQ(host.Call("SWFText", arguments, &result), 1);
  // The movie that could not be opened had used the ids 1 to 3, so this one starts at 4. The next
  // one, after a movie that was saved, starts at 1 again.
  EXPECT_EQ(firstId("after-unopened.swf"), 4);

  arguments = TextArguments("again.swf");
  ASSERT_EQ(host.Call("SWFText", arguments, &result), 1);
  EXPECT_EQ(firstId("again.swf"), 1);

  arguments = TextArguments("no/such/dir.swf");
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  arguments = TextArguments("refused.swf");
  // A height of 0 is refused between the unopened movie and the next good one. That one still
  // starts at 4, so a refusal neither adds ids of its own nor clears those left waiting.
  arguments[3] = host.Text("0");
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  arguments = TextArguments("after-refusal.swf");
  ASSERT_EQ(host.Call("SWFText", arguments, &result), 1);
  EXPECT_EQ(firstId("after-refusal.swf"), 4);
}

TEST_F(HostTest, APathLongerThanTheBufferIsAPathFailure) {
  std::vector<ScriptValue> arguments = TextArguments("out.swf");
  // A name of 300 letters in an otherwise valid URL. It is reported as a path failure and not as a
  // failed write, so the length is caught before any attempt to open the file.
  arguments[0] =
      host.Text(testing::FileUrl(Path(std::string(300, 'a') + ".swf")));
  ScriptValue result = 0;
  EXPECT_EQ(host.Call("SWFText", arguments, &result), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{kPathMessage});
}

}  // namespace
}  // namespace swfgen
