// The shot units' pools: the stage reset of each pool, the per-frame walk of
// its live slots, and the release of a single slot.

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

namespace shot_pools {

// The player count of a two-player game.
constexpr uint32_t kTwoPlayers = 2;

// Hands a slot's collision entry back: queued for removal, or, with the
// queue full, switched off at once and its handler taken away. The entry's
// box sits on the slot's own position and its handler is handed the slot;
// the freed slot goes to the next shot spawned, which registers an entry of
// its own. Left live, the old entry would go on striking enemies unseen at
// the new shot's place with the old damage, and its handler would spend the
// hit points of a shot that is no longer its own.
void GiveBackShotBody(GuestContext& c, uint32_t body) {
  if (body != 0) RetireHitEntry(c, gp<HitEntry>(body));
}

template <const ShotUnitShape& kShape>
void ResetUnit(GuestContext& c) {
  ResetShotPool(c, kShape);
}
template <const ShotUnitShape& kShape>
void WalkUnit(GuestContext& c) {
  WalkShotPool(c, kShape);
}
void ResetSpreadingShots(GuestContext& c) { ResetShotPool(c, SpreadingShotShapeOfBuild()); }
void WalkSpreadingShots(GuestContext& c) { WalkShotPool(c, SpreadingShotShapeOfBuild()); }

}  // namespace shot_pools

ShotUnitShape SpreadingShotShapeOfBuild() { return SpreadingShotShape(Build().spreading_shot_slots); }

int32_t CappedShotLimit(const GuestContext& c, int32_t limit, int32_t cap) {
  if (GameBlock::Current(c).player_choice_mode() == shot_pools::kTwoPlayers && limit > cap) return cap;
  return limit;
}

PatternPicks SearchPatternSlots(const GuestContext& c, const ShotGroup& group, int32_t slots, uint32_t slot_data,
                                int32_t two_player_cap) {
  PatternPicks picks;
  picks.fill(kNoPatternSlot);
  int32_t k = 0;
  for (uint32_t tries = 0; tries < group.shape().slots && k < slots; ++tries) {
    const int32_t index = AdvanceShotProbe(group);
    if (group.slot(static_cast<uint32_t>(index))->state != kShotFree) continue;
    const uint32_t slot = static_cast<uint32_t>(k);
    const int32_t cap = CappedShotLimit(c, ShotEntryHalf(slot_data + 4 * slot, 1), two_player_cap);
    if (group.live(slot) < cap) picks[slot] = index;
    ++k;
  }
  return picks;
}

void ClearShotPool(GuestContext& c, const ShotUnitShape& shape) {
  c.Call(sym::memset, c.Address(shape.pool), 0u, shape.groups * shape.group_size);
}

void ResetShotPool(GuestContext& c, const ShotUnitShape& shape) {
  ClearShotPool(c, shape);
  for (uint32_t g = 0; g < shape.groups; ++g) {
    const ShotGroup group = ShotGroupOf(c, shape, g);
    for (uint32_t k = 0; k < shape.members; ++k) {
      const uint32_t value = AdvanceRandomSeed(c) >> 16;
      group.variant(k) = static_cast<int32_t>(shape.seed == ShotSeed::kMod3 ? value % 3 : value & 3);
    }
    if (shape.seeds_phase) group.phase() = static_cast<int32_t>((AdvanceRandomSeed(c) >> 24) & 3);
    if (shape.side_bytes == 0) continue;
    for (uint32_t i = 0; i < shape.slots; ++i) group.slot(i)->side_block = group.side_block(i);
  }
}

void WalkShotPool(GuestContext& c, const ShotUnitShape& shape) {
  for (uint32_t g = 0; g < shape.groups; ++g) {
    const ShotGroup group = ShotGroupOf(c, shape, g);
    if (group.in_use() == 0) continue;
    for (uint32_t i = 0; i < shape.slots; ++i) {
      const gp<ShotSlot> slot = group.slot(i);
      const int8_t state = slot->state;
      if (state == kShotFree) continue;
      // A new slot of a double-step unit runs its start and, with the
      // routine that installed, its first flight frame.
      if (shape.walk == ShotWalk::kDoubleStep && state < kShotFlying) c.Call<uint32_t>(slot->routine.get(), slot);
      if (c.Call<uint32_t>(slot->routine.get(), slot) != 0) continue;
      const uint32_t body = slot->body;
      slot->state = kShotFree;
      if (shape.bodies) shot_pools::GiveBackShotBody(c, body);
      if (shape.clears_mark) slot->mark = 0;
      // A released shot keeps its member number but counts in its group's
      // one count word: a member past the count words lowers word 0, never
      // a word of slot 0.
      const uint32_t counters = shape.counted_slots != 0 ? shape.counted_slots : shape.members;
      const uint32_t member = slot->member < counters ? slot->member : 0;
      be<int32_t>& live = group.live(member);
      live = live - 1;
      group.in_use() = group.in_use() - 1;
    }
  }
}

void ReleaseShotSlot(GuestContext& c, gp<ShotSlot> slot) {
  slot->state = kShotFree;
  shot_pools::GiveBackShotBody(c, slot->body);
}

// The pools' layouts as the shot routines and the module's data know them.
static_assert(kSpreadShotShape.next_slot_offset() == 9200 && kSpreadShotShape.variants_offset() == 9204 &&
              kSpreadShotShape.phase_offset() == 9220 && kSpreadShotShape.spread_offset() == 9224 &&
              kSpreadShotShape.in_use_offset() == 9228);
static_assert(kGunShotShape.slots_offset() == 4 && kGunShotShape.next_slot_offset() == 2628 &&
              kGunShotShape.phase_offset() == 2636 && kGunShotShape.spread_offset() == 2640 &&
              kGunShotShape.in_use_offset() == 2644);
static_assert(kPulledShotShape.slots_offset() == 20 && kPulledShotShape.next_slot_offset() == 9860 &&
              kPulledShotShape.phase_offset() == 9884 && kPulledShotShape.spread_offset() == 9888 &&
              kPulledShotShape.in_use_offset() == 9892);
static_assert(SpreadingShotShape(40).group_size == 6940 && SpreadingShotShape(40).side_offset() == 6580 &&
              SpreadingShotShape(40).next_slot_offset() == 6900 &&
              SpreadingShotShape(40).variants_offset() == 6904 && SpreadingShotShape(40).in_use_offset() == 6936);
static_assert(SpreadingShotShape(30).group_size == 5220 && SpreadingShotShape(30).side_offset() == 4940 &&
              SpreadingShotShape(30).next_slot_offset() == 5180 &&
              SpreadingShotShape(30).variants_offset() == 5184 && SpreadingShotShape(30).in_use_offset() == 5216);
namespace shot_pools {
// Every other unit's words follow its slots with nothing between.
constexpr bool IsPlainGroup(const ShotUnitShape& shape) { return shape.spread_offset() + 8 == shape.group_size; }
}  // namespace shot_pools
static_assert(shot_pools::IsPlainGroup(kSpreadShotShape) && shot_pools::IsPlainGroup(kGunShotShape) && shot_pools::IsPlainGroup(kPulledShotShape) &&
              shot_pools::IsPlainGroup(kAimedGunShotShape) && shot_pools::IsPlainGroup(kFusedCarrierShotShape) &&
              shot_pools::IsPlainGroup(kReleasedShotShape) && shot_pools::IsPlainGroup(kReleasingShotShape) &&
              shot_pools::IsPlainGroup(kShotFragmentShape) && shot_pools::IsPlainGroup(kFragmentingShotShape) &&
              shot_pools::IsPlainGroup(kStageUnitAShape));
static_assert(kStageUnitBShape.next_slot_offset() == 2628 && kStageUnitBShape.variants_offset() == 2632 &&
              kStageUnitBShape.phase_offset() == 2636 && kStageUnitBShape.spread_offset() == 2640 &&
              kStageUnitBShape.spread_offset() + 4 == 2644 && kStageUnitBShape.in_use_offset() == 2648);
static_assert(kStageUnitAShape.next_slot_offset() == 3940 && kStageUnitAShape.variants_offset() == 3944 &&
              kStageUnitAShape.phase_offset() == 3948 && kStageUnitAShape.spread_offset() == 3952 &&
              kStageUnitAShape.in_use_offset() == 3956);

XRT_GUEST_ROUTINE(sym::ResetSpreadShots, shot_pools::ResetUnit<kSpreadShotShape>);
XRT_GUEST_ROUTINE(sym::WalkSpreadShots, shot_pools::WalkUnit<kSpreadShotShape>);
XRT_GUEST_ROUTINE(sym::ResetGunShots, shot_pools::ResetUnit<kGunShotShape>);
XRT_GUEST_ROUTINE(sym::WalkGunShots, shot_pools::WalkUnit<kGunShotShape>);
XRT_GUEST_ROUTINE(sym::ResetPulledShots, shot_pools::ResetUnit<kPulledShotShape>);
XRT_GUEST_ROUTINE(sym::WalkPulledShots, shot_pools::WalkUnit<kPulledShotShape>);
XRT_GUEST_ROUTINE(sym::ResetAimedGunShots, shot_pools::ResetUnit<kAimedGunShotShape>);
XRT_GUEST_ROUTINE(sym::WalkAimedGunShots, shot_pools::WalkUnit<kAimedGunShotShape>);
XRT_GUEST_ROUTINE(sym::ResetSpreadingShots, shot_pools::ResetSpreadingShots);
XRT_GUEST_ROUTINE(sym::WalkSpreadingShots, shot_pools::WalkSpreadingShots);
XRT_GUEST_ROUTINE(sym::ResetFusedCarrierShots, shot_pools::ResetUnit<kFusedCarrierShotShape>);
XRT_GUEST_ROUTINE(sym::WalkFusedCarrierShots, shot_pools::WalkUnit<kFusedCarrierShotShape>);
XRT_GUEST_ROUTINE(sym::ResetReleasedShots, shot_pools::ResetUnit<kReleasedShotShape>);
XRT_GUEST_ROUTINE(sym::WalkReleasedShots, shot_pools::WalkUnit<kReleasedShotShape>);
XRT_GUEST_ROUTINE(sym::ResetReleasingShots, shot_pools::ResetUnit<kReleasingShotShape>);
XRT_GUEST_ROUTINE(sym::WalkReleasingShots, shot_pools::WalkUnit<kReleasingShotShape>);
XRT_GUEST_ROUTINE(sym::ResetShotFragments, shot_pools::ResetUnit<kShotFragmentShape>);
XRT_GUEST_ROUTINE(sym::WalkShotFragments, shot_pools::WalkUnit<kShotFragmentShape>);
XRT_GUEST_ROUTINE(sym::ResetFragmentingShots, shot_pools::ResetUnit<kFragmentingShotShape>);
XRT_GUEST_ROUTINE(sym::WalkFragmentingShots, shot_pools::WalkUnit<kFragmentingShotShape>);

// One release body at each unit's own address.
XRT_GUEST_ROUTINE(sym::ReleaseSpreadShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseGunShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleasePulledShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseAimedGunShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseSpreadingShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseFusedCarrierShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseReleasedShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseReleasingShot, ReleaseShotSlot);
XRT_GUEST_ROUTINE(sym::ReleaseFragmentingShot, ReleaseShotSlot);

}  // namespace orvane::module
