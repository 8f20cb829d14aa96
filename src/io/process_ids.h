// The effective user and group of the process, which every save asks
// about: looked up once, and again in a child after fork, so that a child
// that changes its ids before saving is seen as what it became. POSIX.
#pragma once

#include <sys/types.h>

namespace swfgen {

struct ProcessIds {
  uid_t euid;
  gid_t egid;
};

ProcessIds CurrentProcessIds();

}  // namespace swfgen
