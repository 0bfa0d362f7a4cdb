/*
 * Turns the environment setting into a path; unset and empty give the same empty result, so
 * callers needn't distinguish them.
 */
#include "shader_recompiler/tools/compiler_library.h"

#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

namespace deridivevov {

std::filesystem::path DxcLibraryPath() {
  if (auto value = xrt::platform::EnvironmentValue("ORVANE_PAVIK_DXCOMPILER");
      value && !value->empty()) {
    return xrt::to_path(*value);
  }
  return {};
}

}  // namespace deridivevov
