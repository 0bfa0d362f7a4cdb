#pragma once
// The pending memory-export ranges of the two frame slots and the page
// bitmap over them, shared by the export bookkeeping and its GPU steps.

#include <cstdint>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"

namespace pavik::gpu {

struct SlotExports {
  std::vector<MemExportRange> ranges;
  uint64_t fill = 0;  // next free byte of the slot's export buffer
};

SlotExports& ExportSlot(uint32_t slot);
// Marks the 64 KB pages of [address, address + size) of the physical range.
void MarkExportPages(uint32_t address, uint32_t size);
// Clears the bitmap and marks the pages of every range still pending.
void RebuildExportPages();
// The Video's current frame slot (0 before the Video exists).
uint32_t CurrentFrameSlot();
bool AnyExportPending();

}  // namespace pavik::gpu
