// The two exports of a module library, compiled into each of the eight with
// ORVANE_MODULE_BUILD naming the library's descriptor.
//
// The description's table is the module image's own (ThisImage()), so the
// runtime finds the image behind it and places the symbols without an
// address once the routines are registered (xrt::loader::ModulePlugin); the
// registration itself only hands over the table's pairs.

#include "generated/module/module_image.h"
#include "xrt/runtime/plugin_entry.h"

#ifndef ORVANE_MODULE_BUILD
#error "ORVANE_MODULE_BUILD must name the library's build descriptor"
#endif

namespace orvane::module {
namespace {

// The library's descriptor is in force from the moment it is loaded.
const bool g_build_set = (SetBuild(ORVANE_MODULE_BUILD), true);

}  // namespace
}  // namespace orvane::module

XRT_MODULE_EXPORT const PPCImageInfo* XrtModule_GetImageInfo() {
  using namespace orvane::module;
  static const PPCImageInfo info = [] {
    PPCImageInfo made = ImageInfo();
    made.functions = ThisImage().mappings();
    return made;
  }();
  return &info;
}

// One call of the registry per pair of the table, in its order, and nothing
// else.
XRT_MODULE_EXPORT void XrtModule_Register(ModuleFunctionRegistry* registry) {
  for (const GuestFunctionMapping* m = XrtModule_GetImageInfo()->functions; m->guest; ++m) {
    registry->RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
}
