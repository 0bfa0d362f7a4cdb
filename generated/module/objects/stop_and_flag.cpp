// The step of the larger object types' sequences that stops cue slot 0 and
// flags every live entry of the routine entry table.
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRoutineEntries = 26;
constexpr uint32_t kRoutineEntrySize = 152;
constexpr uint32_t kEntryFlag = 136;

uint32_t StopSlot0AndFlagEntries(GuestContext& c) {
  c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 0;
  const GameBlock block = GameBlock::Current(c);
  c.Call(sym::StopSoundInSlot, 0u);
  Word(c, sym::DispatchWord) = 0;
  block->sounds_stopped = 1;
  const BuildDescriptor& build = Build();
  const uint32_t table = c.Address(sym::RoutineEntryTable);
  uint32_t count = *gp<be<uint32_t>>(table + build.routine_entry_count_offset);
  // The count is the game's own; the table holds no more than its entries.
  if (count > kRoutineEntries) count = kRoutineEntries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = table + i * kRoutineEntrySize;
    if (*HostOf(entry) != 0) *gp<be<uint32_t>>(entry + kEntryFlag) = 1;
  }
  if (build.flags_game_block_144) block->sounds_stopped_b = 1;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StopSlot0AndFlagEntries, StopSlot0AndFlagEntries);

}  // namespace orvane::module
