#include "host/module_version.h"

namespace swfgen {
namespace {

// Referenced by nothing: `used` keeps it in the file.
[[gnu::used]] constexpr char kModuleVersionMarker[] =
    SWFGEN_MODULE_VERSION_PREFIX SWFGEN_VERSION;

}  // namespace
}  // namespace swfgen
