#pragma once
// Composite unit 3A, the two-block core's own tasks: the entry task brings
// the unit in, holds it, arms it and hands it over to the follow-up task of
// the game mode; the watch task makes it give up the fight after its time;
// the destruction task plays its break-up and removes it. The work area is
// the two-block core's (TwinBlockCoreWork).

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"

namespace orvane::module {

// The entry task's block.
struct Composite3ASequenceBlock {
  be<int32_t> state;  // 0 set-up, 1 hold, 10 arming, 20 waiting for the position
  be<int32_t> countdown;
  be<uint32_t> attack_task;  // the 20-pool handle of the layer's attack start, 0 while none
};
XRT_CHECK_SIZE(Composite3ASequenceBlock, 12);

// The destruction task's block.
struct Composite3ADestructionBlock {
  be<int32_t> state;  // 0, 1, 2, 10, 20, 25, 30, 34, 35, 40
  be<int32_t> volley_countdown;
  be<int32_t> volley_period;
  be<int32_t> offset_index;  // into the volley offsets, 0..7
  be<int32_t> volley_part;   // into the volley descriptors, 0..7
  be<int32_t> volleys_left;
  be<int32_t> phase_countdown;
  be<int32_t> spare_timer;
  be<int32_t> spare_word;
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(Composite3ADestructionBlock, phase_countdown, 24);
XRT_CHECK_SIZE(Composite3ADestructionBlock, 56);

// Throws one group of the unit's parts: per descriptor of `table` a piece
// at the descriptor's offset from `base`, a spark at `base` and the
// descriptor's effects. The seed is advanced three times per descriptor
// from a copy taken at the start, whether or not the pools had room.
void Composite3APartBurst(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> base, uint32_t kind,
                          uint32_t link);

}  // namespace orvane::module
