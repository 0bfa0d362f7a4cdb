// Sounds that game code plays and stops directly, outside the sound ring:
// requests in cue slot 0 (a record's, a table entry's, or the one fixed
// sound the stage scripts call for) and stopping every slot but those of
// sound 64.
#include <array>
#include <utility>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sound/slot_requests.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKeptSound = 64;
constexpr uint32_t kSoundTableEntrySize = 12;

struct SoundRequest {
  be<int16_t> sound;
  be<int16_t> level;
};

void RequestHostSound(GuestContext& c, gp<SoundRequest> record) {
  if (QuietPlayWord(c).get() != 0) return;
  const int32_t sound = record->sound.get();
  const gp<SlotRequest> request = RequestOf(c, 0);
  request->requested = 1;
  request->sound = static_cast<uint32_t>(sound);
  request->tag = 0;
  c.Call(sym::PlayCueInSlot, 0u, sound, record->level.get() / 2, 0u);
}

// The stage scripts' sound call: the fixed record in the module's data.
void HostSoundCue(GuestContext& c) { RequestHostSound(c, gp<SoundRequest>(c.Address(sym::HostSoundCueRequest))); }

void StopSlot0Sound(GuestContext& c) { c.Call(sym::StopSoundInSlot, 0u); }

void StopAllSoundsExcept64(GuestContext& c) {
  for (uint32_t slot = 0; slot < kCueSlots; ++slot) {
    const gp<SlotRequest> request = RequestOf(c, slot);
    if (request->sound.get() == kKeptSound) continue;
    if (Word(c, sym::SoundEngineWord).get() != 0) c.Call(sym::StopCueSlot, slot);
    *request = SlotRequest{};
  }
}

// The twelve table-entry routines, by the entry each plays.
constexpr std::pair<CodeSymbol, uint32_t> kTableEntries[] = {
    {sym::RequestSoundTableEntry20, 20}, {sym::RequestSoundTableEntry18, 18},
    {sym::RequestSoundTableEntry16, 16}, {sym::RequestSoundTableEntry14, 14},
    {sym::RequestSoundTableEntry12, 12}, {sym::RequestSoundTableEntry9, 9},
    {sym::RequestSoundTableEntry8, 8},   {sym::RequestSoundTableEntry6, 6},
    {sym::RequestSoundTableEntry4, 4},   {sym::RequestSoundTableEntry3, 3},
    {sym::RequestSoundTableEntry1, 1},   {sym::RequestSoundTableEntry0, 0},
};

template <size_t kIndex>
void RequestSoundTableEntry(GuestContext& c) {
  RequestHostSound(c, gp<SoundRequest>(c.Address(sym::SoundRequestTable) +
                                       kSoundTableEntrySize * kTableEntries[kIndex].second));
}

template <size_t... kIndex>
std::array<RoutineRegistrar, sizeof...(kIndex)> RegisterTableEntries(
    std::index_sequence<kIndex...>) {
  return {RoutineRegistrar(ThisImage(), kTableEntries[kIndex].first,
                           &Entry<&RequestSoundTableEntry<kIndex>, &ThisImage>)...};
}

const auto kTableEntryRegistrars = RegisterTableEntries(std::make_index_sequence<12>());

}  // namespace

XRT_GUEST_ROUTINE(sym::RequestHostSound, RequestHostSound);
XRT_GUEST_ROUTINE(sym::HostSoundCue, HostSoundCue);
XRT_GUEST_ROUTINE(sym::StopSlot0Sound, StopSlot0Sound);
XRT_GUEST_ROUTINE(sym::StopAllSoundsExcept64, StopAllSoundsExcept64);

}  // namespace orvane::module
