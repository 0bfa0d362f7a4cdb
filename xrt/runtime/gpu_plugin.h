#pragma once
// Loading the emulated GPU as a plug-in of the runtime.

#include <memory>
#include <string_view>

#include "xrt/ui/graphics_system.h"

namespace xrt::system {

// Loads the GPU plug-in `name` for the host API `api` ("any": whichever the
// host offers). This build has no emulated GPU plug-in: every request is
// refused with an error line saying so, and null is returned.
std::unique_ptr<IGraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view api);

}  // namespace xrt::system
