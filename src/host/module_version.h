// The module's version, kept in its read-only data as a marker string so
// that a tool can tell which build a module file is without loading it and
// without a second export.
#pragma once

// The marker is this prefix followed by the version and a NUL.
#define SWFGEN_MODULE_VERSION_PREFIX "@(#)swfgen module "
