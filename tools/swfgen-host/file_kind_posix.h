// What the programs say of a path that is no regular file.
#pragma once

#include <sys/stat.h>

#include <string>

namespace swfgen::host {

// "it is a folder", "it is a FIFO (a named pipe), not a regular file"...
std::string NotRegularFile(mode_t mode);

}  // namespace swfgen::host
