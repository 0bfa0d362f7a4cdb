#pragma once
// Assembly type 4: the figure drawn from its owner's part records, the
// scaled echoes of it (type 4A), and the owner's ring of elements that rise,
// fade and fly around the figure.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Priority-task routines: the owner's ObjectRecord, its task manager, the
// task's handle and its parameter block; each draws and returns 1.
uint32_t DrawAssembly4(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                       uint32_t params);
uint32_t DrawAssembly4A(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                        uint32_t params);
uint32_t RingElementTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                         uint32_t params);

// Moves and fades the active elements of the owner's ring (its class calls
// it once a frame), and draws them (only the owner is used).
void UpdateRingElements(GuestContext& c, uint32_t owner);
void DrawRingElements(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                      uint32_t params);

}  // namespace orvane::module
