// Unit B, the objects the ship-type-3 hold fire launches in straight lines:
// a group of sixteen per side. A side's spawn places a pattern's slots and
// then waits out a short cooldown that the unit's frame step counts down;
// the first object of a spawn sounds the launch.
//
//   [pool]   ResetStageUnitB, StepStageUnitB, ClearStageUnitCPool
//   [spawn]  SpawnStageObjectsB

#include "generated/module/players/stage_unit_b.h"

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

namespace stage_unit_b {

constexpr uint32_t kSides = 2;
// A slot's cap is 8 at most while two players are in play.
constexpr int32_t kTwoPlayerCap = 8;
constexpr int32_t kCallRotationLast = 7;
constexpr int32_t kCallCountLast = 13;
constexpr uint8_t kAnimationReload = 1;
constexpr ShotSound kLaunchSound{86, 18, 16};

// ---- [pool] -----------------------------------------------------------------

// Unit C has no reset of its own; its pool (of the standard groups, in
// every library) is cleared through this entry.
void ClearStageUnitCPool(GuestContext& c) { ClearShotPool(c, kStageUnitCShape); }

// ---- [spawn] ----------------------------------------------------------------

// Fills slot number `i`'s object from the pattern's tables and registers its
// collision entry; false when the registry had none and the slot went back.
bool Place(GuestContext& c, const ShotGroup& group, gp<ShotSlot> slot, uint32_t i, uint32_t pattern, uint32_t slot_data,
           gp<ShotRequest> request) {
  // The frame words are read once the claim has moved the slot number's
  // rotation: past slot 0 the rotation words are the group's call words.
  ClaimShotSlot(group, slot, i, 0, 0, ShotLevelEntry(c, sym::PatternTypeRecordsB, pattern, i, 8), request);
  slot->frame = static_cast<int8_t>(group.phase().get());
  slot->spread = static_cast<uint8_t>(Word(c, sym::FrameOffsetsB, static_cast<uint32_t>(group.spread().get())).get());
  slot->countdown = static_cast<int8_t>(kAnimationReload);
  slot->reload = kAnimationReload;
  slot->glow_countdown = static_cast<int8_t>(TypeGlowRecordOf(c, slot->sprite_set)->reload.get());
  slot->glow_step = 0;
  slot->level = static_cast<uint8_t>(pattern);

  // The pattern's offsets are not turned by any heading.
  const uint32_t offsets = ShotLevelEntry(c, sym::PatternOffsetsB, pattern, i, 12);
  slot->x = AddWrap(request->x.get(), ShotEntryWord(offsets, 0));
  slot->y = AddWrap(request->y.get(), ShotEntryWord(offsets, 1));
  const int32_t speed = ShotEntryHalf(slot_data + 4 * i, 0);
  slot->speed = speed;
  const uint32_t heading = static_cast<uint32_t>(ShotEntryWord(offsets, 2)) & kAngleMask;
  slot->heading = static_cast<int32_t>(heading);

  SetShotDamage(slot, ShotLevelEntry(c, sym::PatternStrengthB, pattern, i, 8));
  SetShotVelocity(c, slot, speed, heading);

  AttachShotBody(c, slot, 1, sym::HitStageObjectB, sym::StartStageObjectB);
  if (!slot->body) {
    GiveBackShotSlot(group, slot, i);
    return false;
  }
  slot->spawn_cleared = 0;
  return true;
}

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  const uint32_t side = static_cast<uint32_t>(static_cast<int32_t>(PlayerBlock(request->player_record)->number));
  const ShotGroup group = ShotGroupOf(c, kStageUnitBShape, side);
  if (group.spawn_cooldown() != 0) return 0;

  group.spawn_cooldown() = Build().stage_unit_b_cooldown;
  const uint32_t pattern = request->level;
  const int32_t slots = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::PatternSlotCountB) + pattern));
  const uint32_t slot_data = Word(c, sym::PatternSlotDataB, pattern).get();
  const PatternPicks picks = SearchPatternSlots(c, group, slots, slot_data, kTwoPlayerCap);

  AdvanceShotCounter(group.phase(), kCallRotationLast);
  AdvanceShotCounter(group.spread(), kCallCountLast);

  // The launch gate is written once, after the whole pattern: the first
  // object that finds both gates open sounds and the rest stay quiet.
  uint32_t launch_gate = LaunchGate(c);
  bool sounded = false;
  for (int32_t i = 0; i < slots; ++i) {
    const int32_t pick = picks[static_cast<uint32_t>(i)];
    if (pick == kNoPatternSlot) continue;
    if (!Place(c, group, group.slot(static_cast<uint32_t>(pick)), static_cast<uint32_t>(i), pattern, slot_data,
               request)) {
      continue;
    }
    if (!sounded && LaunchGate(c) == 0 && KillGate(c) == 0) {
      PlayShotSound(c, side, kLaunchSound);
      launch_gate = kShotGateHold;
      sounded = true;
    }
  }
  if (slots > 0) LaunchGate(c) = launch_gate;
  return 1;
}

}  // namespace stage_unit_b

void ResetStageUnitB(GuestContext& c) { ResetShotPool(c, kStageUnitBShape); }

void StepStageUnitB(GuestContext& c) {
  for (uint32_t side = 0; side < stage_unit_b::kSides; ++side) {
    be<int32_t>& cooldown = ShotGroupOf(c, kStageUnitBShape, side).spawn_cooldown();
    if (cooldown != 0) cooldown = cooldown - 1;
  }
  WalkShotPool(c, kStageUnitBShape);
}

XRT_GUEST_ROUTINE(sym::ResetStageUnitB, ResetStageUnitB);
XRT_GUEST_ROUTINE(sym::StepStageUnitB, StepStageUnitB);
XRT_GUEST_ROUTINE(sym::ClearStageUnitCPool, stage_unit_b::ClearStageUnitCPool);
XRT_GUEST_ROUTINE(sym::SpawnStageObjectsB, stage_unit_b::Spawn);

}  // namespace orvane::module
