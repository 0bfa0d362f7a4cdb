#include "src/main/module_table.h"

#include "xrt/runtime/module_manager.h"

namespace orvane {

const std::array<ModuleRow, 8> kModuleTable = {{
    {"tamo_normal.xex", "media/module/tamo_normal.xex", "orvane_tamo_normal"},
    {"tamo_ruzarera.xex", "media/module/tamo_ruzarera.xex", "orvane_tamo_ruzarera"},
    {"sela_normal.xex", "media/module/sela_normal.xex", "orvane_sela_normal"},
    {"sela_ruzarera.xex", "media/module/sela_ruzarera.xex", "orvane_sela_ruzarera"},
    {"vostik_normal.xex", "media/module/vostik_normal.xex", "orvane_vostik_normal"},
    {"vostik_ruzarera.xex", "media/module/vostik_ruzarera.xex", "orvane_vostik_ruzarera"},
    {"ambrel_normal.xex", "media/module/ambrel_normal.xex", "orvane_ambrel_normal"},
    {"ambrel_ruzarera.xex", "media/module/ambrel_ruzarera.xex", "orvane_ambrel_ruzarera"},
}};

void RegisterModuleRows(xrt::system::ModuleManager& manager) {
  for (const ModuleRow& row : kModuleTable) {
    manager.RegisterRecompiledModule(row.file_name, row.image_path, row.library_stem);
  }
}

// The module table belongs to the runtime's image services, which the kernel
// state's runtime keeps as the process's module manager.
void RegisterModuleImages(xrt::system::KernelState*) {
  if (xrt::system::ModuleManager* manager = xrt::system::module_manager()) {
    RegisterModuleRows(*manager);
  }
}

}  // namespace orvane
