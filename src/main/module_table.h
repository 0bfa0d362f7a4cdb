#pragma once
// Which plug-in library holds which gameplay module image: the eight rows the
// program registers with the runtime before the main image loads.

#include <array>

namespace xrt::system {
class KernelState;
}

namespace orvane {

struct ModuleRow {
  const char* file_name;
  const char* image_path;  // below the game data folder
  const char* library_stem;
};

extern const std::array<ModuleRow, 8> kModuleTable;

// The main image's module-registration callback: registers the rows in
// order with the kernel state.
void RegisterModuleImages(xrt::system::KernelState* kernel_state);

}  // namespace orvane
