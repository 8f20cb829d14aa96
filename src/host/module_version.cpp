#include "host/module_version.h"

namespace swfgen {
namespace {

// Referenced by nothing: `used` keeps it in the object file, and on ELF
// `retain` in the module, whose unreferenced sections the linker drops.
#if defined(__ELF__)
[[gnu::used, gnu::retain]]
#else
[[gnu::used]]
#endif
constexpr char kModuleVersionMarker[] =
    SWFGEN_MODULE_VERSION_PREFIX SWFGEN_VERSION;

}  // namespace
}  // namespace swfgen
