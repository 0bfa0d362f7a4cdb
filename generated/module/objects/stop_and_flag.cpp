// The step of the larger object types' sequences that stops cue slot 0 and
// marks every item of the item pool.
#include "generated/module/effects/item_pool.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {

uint32_t StopSlot0AndFlagEntries(GuestContext& c) {
  c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 0;
  const GameBlock block = GameBlock::Current(c);
  c.Call(sym::StopSoundInSlot, 0u);
  ControlEnableWord(c) = 0;
  block->sounds_stopped = 1;
  const BuildDescriptor& build = Build();
  MarkItemsInCountedSlots(c);
  if (build.flags_game_block_144) block->sounds_stopped_b = 1;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StopSlot0AndFlagEntries, StopSlot0AndFlagEntries);

}  // namespace orvane::module
