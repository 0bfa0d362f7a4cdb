// The step of the larger object types' sequences that stops cue slot 0 and
// flags every live entry of the routine entry table.
#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

constexpr uint32_t kObjectGroupFlag = 136;  // in the shared state record
constexpr uint32_t kRaisedWord = 124;       // in the game block
constexpr uint32_t kSecondRaisedWord = 144;
constexpr uint32_t kRoutineEntries = 26;
constexpr uint32_t kRoutineEntrySize = 152;
constexpr uint32_t kEntryFlag = 136;

uint32_t StopSlot0AndFlagEntries(GuestContext& c) {
  *gp<be<uint32_t>>(c.Address(sym::SharedStateRecord) + kObjectGroupFlag) = 0;
  const uint32_t block = Word(c, sym::GameBlockPointer);
  c.Call(sym::StopSoundInSlot, 0u);
  Word(c, sym::DispatchWord) = 0;
  *gp<be<uint32_t>>(block + kRaisedWord) = 1;
  const BuildDescriptor& build = Build();
  const uint32_t table = c.Address(sym::RoutineEntryTable);
  uint32_t count = *gp<be<uint32_t>>(table + build.routine_entry_count_offset);
  // The count is the game's own; the table holds no more than its entries.
  if (count > kRoutineEntries) count = kRoutineEntries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = table + i * kRoutineEntrySize;
    if (*HostOf(entry) != 0) *gp<be<uint32_t>>(entry + kEntryFlag) = 1;
  }
  if (build.flags_game_block_144) *gp<be<uint32_t>>(block + kSecondRaisedWord) = 1;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StopSlot0AndFlagEntries, StopSlot0AndFlagEntries);

}  // namespace orvane::module
