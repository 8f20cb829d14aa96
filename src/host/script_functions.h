// The three script functions the module registers with the host, in the
// host's NativeFunction form, and the colour-text parser they share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/host_environment.h"

namespace swfgen {

// SWFText(fileURL, text, fontName, height, color, bgcolor[, codePage[,
// fit]]) -> [width, height]; fontName may list faces, "A, B, C".
int SWFText(ScriptContext context, ScriptValue thisObject, int argumentCount,
            ScriptValue* arguments, ScriptValue* result);
// SWFMoving(fileURL, text, fontName, size, color, bgcolor, option)
//   -> [width, height]; option is the array of the animation: nine
//   elements, then loop, frameRate, codePage and fit when given.
int SWFMoving(ScriptContext context, ScriptValue thisObject, int argumentCount,
              ScriptValue* arguments, ScriptValue* result);
// SWFGraph(record, width, height, filename, title, sub[, option]); no
// result value. option is the array of the chart's readable parts: legend,
// values, axis, buttons, seconds, fit.
int SWFGraph(ScriptContext context, ScriptValue thisObject, int argumentCount,
             ScriptValue* arguments, ScriptValue* result);

// 0xRRGGBB from the hexadecimal digits of a colour text after its '#'
// (either case). Nothing when a character is not a hexadecimal digit or
// there are more than six digits; no digits give 0.
[[nodiscard]] std::optional<uint32_t> ParseHexColor(std::string_view digits);

}  // namespace swfgen
