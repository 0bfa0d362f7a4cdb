#include "xrt/runtime/gpu_plugin.h"

#include "xrt/base/logging.h"

namespace xrt::system {

std::unique_ptr<IGraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view api) {
  XRT_LOG_ERROR(GetLoggerRaw("core"),
                "GPU plug-in '{}' ({}) is not available: this build has no emulated GPU; choose "
                "the program's own renderer instead",
                name, api);
  return nullptr;
}

}  // namespace xrt::system
