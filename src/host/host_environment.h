// The host application's native extension interface: the 16 service slots
// that QX_InitWrapper copies, and the form of a script function.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swfgen {

using ScriptContext = void*;
using ScriptValue = uintptr_t;  // one-word script value; integers are 2v+1
using ScriptObject = void*;

using NativeFunction = int (*)(ScriptContext context, ScriptValue thisObject,
                               int argumentCount, ScriptValue* arguments,
                               ScriptValue* result);

using RegisterNativeFn = int (*)(void* hostLibrary, const char* name,
                                 NativeFunction function, int argumentCount);
using ToTextFn = const char* (*)(ScriptContext, ScriptValue, int32_t* length);
using ToInt32Fn = int (*)(ScriptContext, ScriptValue, int32_t* out);
using ToFlagFn = int (*)(ScriptContext, ScriptValue, int32_t* out);
using ToObjectRefFn = int (*)(ScriptContext, ScriptValue, ScriptObject* out);
using MakeArrayFn = ScriptObject (*)(ScriptContext, uint32_t count,
                                     const ScriptValue* initialValues);
using ArrayCountFn = uint32_t (*)(ScriptContext, ScriptObject);
using ReadItemFn = int (*)(ScriptContext, ScriptObject, uint32_t index,
                           ScriptValue* out);
using WriteItemFn = int (*)(ScriptContext, ScriptObject, uint32_t index,
                            const ScriptValue* value);
using RaiseMessageFn = void (*)(ScriptContext, const char* message, int flags);

constexpr int kHostSlotCount = 16;

// The slots the module uses, by their index in the table.
namespace host_slot {
inline constexpr int kHostLibrary = 0;
inline constexpr int kRegisterNative = 1;
inline constexpr int kToText = 2;
inline constexpr int kToInt32 = 3;
inline constexpr int kToFlag = 5;
inline constexpr int kToObjectRef = 6;
inline constexpr int kMakeArray = 10;
inline constexpr int kArrayCount = 11;
inline constexpr int kReadItem = 12;
inline constexpr int kWriteItem = 13;
inline constexpr int kRaiseMessage = 15;
}  // namespace host_slot

// The module's copy of the host's slots, null until QX_InitWrapper.
struct HostEnvironment {
  void* slots[kHostSlotCount] = {};

  template <class Fn>
  Fn Get(int slot) const {
    return reinterpret_cast<Fn>(slots[slot]);
  }
};

// What a host hands for a value that is not there (undefined): no integer,
// no handle.
inline constexpr ScriptValue kNoValue = 0;

// Script integers are one-word values 2v + 1.
constexpr ScriptValue ScriptInteger(int32_t v) {
  return static_cast<ScriptValue>(static_cast<intptr_t>(v) * 2 + 1);
}

}  // namespace swfgen

extern "C" int QX_InitWrapper(void* hostTable, uint32_t size);
