#pragma once
// Which plug-in library holds which gameplay module image: the eight rows the
// program registers with the runtime before the main image loads.

#include <array>

namespace xrt::system {
class KernelState;
class ModuleManager;
}  // namespace xrt::system

namespace orvane {

struct ModuleRow {
  const char* file_name;
  const char* image_path;  // below the game data folder
  const char* library_stem;
};

extern const std::array<ModuleRow, 8> kModuleTable;

// The main image's module-registration callback: registers the rows in
// order with the process's module manager.
void RegisterModuleImages(xrt::system::KernelState* kernel_state);
void RegisterModuleRows(xrt::system::ModuleManager& manager);

}  // namespace orvane
