/*
 * Holds the table of gameplay modules and registers each row with the kernel state, tying a module
 * image to the library with its recompiled code.
 */
#include "src/main/module_table.h"

#include "xrt/kernel/kernel_state.h"

namespace orvane {

// The strings are literals, so pointers to them stay valid for the whole run. The image path
// repeats the row's file name and the stem carries no extension; a new row also needs the array's
// size changed here and in the header.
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

void RegisterModuleImages(xrt::system::KernelState* kernel_state) {
  for (const ModuleRow& row : kModuleTable) {
    kernel_state->RegisterRecompiledModule(row.file_name, row.image_path, row.library_stem);
  }
}

}  // namespace orvane
