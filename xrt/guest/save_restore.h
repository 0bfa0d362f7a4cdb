#pragma once
// The guest compiler's register save and restore routines. Each is a chain of
// entry points, one per first register, which the images call in their
// prologues and epilogues. Hand-written routine bodies keep their values in
// host locals and never need them; they are registered so that guest code
// reaching them through a table still works.

#include <cstdint>

namespace xrt::runtime {

class CodeSpace;

// Address of the first entry point of each chain in an image (0 when the
// image has no such chain).
struct SaveRestoreChains {
  uint32_t savegprlr_14 = 0;
  uint32_t restgprlr_14 = 0;
  uint32_t savefpr_14 = 0;
  uint32_t restfpr_14 = 0;
  uint32_t savevmx_14 = 0;
  uint32_t restvmx_14 = 0;
  uint32_t savevmx_64 = 0;
  uint32_t restvmx_64 = 0;
};

void RegisterSaveRestoreRoutines(CodeSpace& space, const SaveRestoreChains& chains);

}  // namespace xrt::runtime
