// The Windows host has no bidirectional algorithm of its own: its lines
// reach the module in the order the script gives them.
#include "bidi.h"

namespace swfgen::host {

bool VisualOrderAvailable() { return false; }

std::string VisualOrder(std::string_view utf8) { return std::string(utf8); }

}  // namespace swfgen::host
