// The two exports of a module library, compiled into each of the eight with
// ORVANE_MODULE_BUILD naming the library's descriptor.

#include "generated/module/module_image.h"
#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"
#include "xrt/runtime/plugin_entry.h"

#ifndef ORVANE_MODULE_BUILD
#error "ORVANE_MODULE_BUILD must name the library's build descriptor"
#endif

namespace orvane::module {
namespace {

// The library's descriptor is in force from the moment it is loaded.
const bool g_build_set = (SetBuild(ORVANE_MODULE_BUILD), true);

// The symbols without an address get theirs in the code space that maps the
// module (routines in the dispatcher's range, data in a block of the image's
// own) for as long as the library stays loaded: the runtime unloads the
// image before it closes the library, and closing it gives them back.
struct UnplacedSymbols {
  // The image is made first, so that it is destroyed after this.
  UnplacedSymbols() { ThisImage(); }
  ~UnplacedSymbols() { ThisImage().Unbind(); }

  void BindTo(xrt::runtime::CodeSpace& space) {
    GuestImage& image = ThisImage();
    const PPCImageInfo info = ImageInfo();
    // The runtime has just added the module's (empty) table; binding adds it
    // again with the image's routines and places the unplaced symbols.
    image.Unbind();
    space.RemoveImage(info.image_base);
    if (!image.Bind(space, info)) {
      XRT_LOG_ERROR(GameLog(), "{}: the module's routines cannot be bound", Build().library);
    }
  }
};

UnplacedSymbols g_unplaced;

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

XRT_MODULE_EXPORT void XrtModule_Register(ModuleFunctionRegistry* registry) {
  using namespace orvane::module;
  if (xrt::runtime::CodeSpace* space = xrt::runtime::ActiveCodeSpace()) g_unplaced.BindTo(*space);
  for (const GuestFunctionMapping* m = XrtModule_GetImageInfo()->functions; m->guest; ++m) {
    registry->RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
}
