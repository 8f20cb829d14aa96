// The one way the command line writes a file of its own (an export, a
// page): a temporary file in the target's folder, renamed over the target
// once every byte is on the device, so that a failure never leaves half a
// file. "-" is standard output.
#pragma once

#include <string>
#include <string_view>

namespace swfgen::cli {

// false with the reason in error when the file cannot be written.
bool WriteOutputFile(const std::string& path, std::string_view bytes,
                     std::string& error);

}  // namespace swfgen::cli
