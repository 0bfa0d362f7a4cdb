// The objects the type-3 options launch along their paths: the pool's stage
// reset (with the two ramp tables beside it), its per-frame walk, the spawn
// of a pattern's objects and the release of one object.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/stage_unit_a.h"

namespace orvane::module {

namespace stage_unit_a {

constexpr uint32_t kRampEntries = 65;
// The rotation words run 0 to 3, the call counter 0 to 13; a slot's cap is
// 12 at most while two players are in play.
constexpr int32_t kRotationLast = 3;
constexpr int32_t kCallCountLast = 13;
constexpr int32_t kTwoPlayerCap = 12;
constexpr uint32_t kGroupsPerSide = 4;

struct Ramps {
  uint32_t a, b;
};
// Entry i of the two ramps: three byte channels each, rising and falling
// with i.
Ramps SharedRamps(uint32_t i) {
  const uint32_t a = 32 * i / 64, b = 48 * i / 64, c = 127 * i / 64, d = 16 * i / 64;
  return {(128 + b) << 16 | 128 << 8 | (160 - a), (128 + c) << 16 | (128 - d) << 8 | (128 + a)};
}
Ramps ModuleOwnRamps(uint32_t i) {
  const uint32_t a = 32 * i / 64, c = 127 * i / 64, d = 16 * i / 64;
  return {0xFFFFFFE0u - a, (128 + c) << 16 | (128 - d) << 8 | (32 + a)};
}

}  // namespace stage_unit_a

void ResetStageUnitA(GuestContext& c) {
  using namespace stage_unit_a;
  ResetShotPool(c, kStageUnitAShape);
  for (uint32_t i = 0; i < kRampEntries; ++i) {
    const Ramps ramps = RunVersion<&SharedRamps, &ModuleOwnRamps>(Build().stage_unit_a, i);
    Word(c, sym::StageUnitARampA, i) = ramps.a;
    Word(c, sym::StageUnitARampB, i) = ramps.b;
  }
}

void StepStageUnitA(GuestContext& c) { WalkShotPool(c, kStageUnitAShape); }

namespace stage_unit_a {

// Fills slot `i`'s object from the pattern's tables and registers its
// collision entry; a slot whose entry the registry cannot give is handed
// back free.
void Place(GuestContext& c, const ShotGroup& group, gp<ShotSlot> slot, uint32_t i, uint32_t pattern,
           uint32_t slot_data, gp<ShotRequest> request) {
  ClaimShotSlot(group, slot, i, group.phase(), 0, ShotLevelEntry(c, sym::PatternTypeRecordsA, pattern, i, 8),
                request);
  slot->option_link = request->option_link.get();
  slot->countdown = 2;
  slot->hit_phase = static_cast<uint8_t>(group.phase() & 1);
  slot->spawn_cleared_byte = 0;
  slot->level = static_cast<uint8_t>(pattern);

  PlaceTurnedShot(c, slot, request, ShotLevelEntry(c, sym::PatternOffsetsA, pattern, i, 12));
  const uint32_t heading = static_cast<uint16_t>(request->heading.get()) & kAngleMask;
  slot->heading = static_cast<int32_t>(heading);
  slot->path_t = 0;
  const int32_t speed = ShotEntryHalf(slot_data + 4 * i, 0);
  slot->speed = speed;

  // While the side's options hold a lock the pattern's lock power replaces
  // the slot's own.
  const uint32_t strength = ShotLevelEntry(c, sym::PatternStrengthA, pattern, i, 8);
  const int32_t power = Type3BlockOf(c, slot->player)->lock[0] != 0
                            ? static_cast<int32_t>(Word(c, sym::PatternPowerA, pattern).get())
                            : ShotEntryWord(strength, 0);
  slot->launch_damage = static_cast<int32_t>(static_cast<uint32_t>(power) * 100u / 100u);
  slot->damage = power;
  slot->hit_points = ShotEntryWord(strength, 1);
  SetShotVelocity(c, slot, speed, heading);

  AttachShotBody(c, slot, 1, sym::HitStageObjectA, sym::StartStageObjectA);
  if (!slot->body) {
    GiveBackShotSlot(group, slot, i);
    return;
  }
  slot->mark = 0;
  slot->hit_effect = 0;
}

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  const ShotUnitShape& shape = kStageUnitAShape;
  const int32_t side = PlayerBlock(request->player_record)->number;
  const int64_t group_index = static_cast<int64_t>(kGroupsPerSide) * side + request->member.get();
  if (group_index < 0 || group_index >= shape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, shape, static_cast<uint32_t>(group_index));
  const uint32_t pattern = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(request->level.get())));
  const int32_t slots = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::PatternSlotCountA) + pattern));
  const uint32_t slot_data = Word(c, sym::PatternSlotDataA, pattern).get();

  const PatternPicks picks = SearchPatternSlots(c, group, slots, slot_data, kTwoPlayerCap);
  AdvanceShotCounter(group.phase(), kRotationLast);
  AdvanceShotCounter(group.spread(), kCallCountLast);

  for (int32_t i = 0; i < slots; ++i) {
    if (picks[static_cast<uint32_t>(i)] == kNoPatternSlot) continue;
    Place(c, group, group.slot(static_cast<uint32_t>(picks[static_cast<uint32_t>(i)])), static_cast<uint32_t>(i),
          pattern, slot_data, request);
  }
  return 1;
}

// The slot units' volley: the pool of the firing unit (the request's word
// +32) and selector, no cap with two players, every shot with the request's
// curve flag, a halo level of 4 and its unit's number, its hit node marked
// with the unit; and one sound for a curve volley from the first selector
// while neither sound gate is up. A shot whose collision entry the list
// cannot give flies without one.
constexpr int32_t kNoCap = INT32_MAX;
constexpr uint8_t kVolleyHalo = 4;
constexpr uint32_t kVolleyFlightReload = 2;
constexpr uint32_t kVolleyGateHold = 3;
constexpr ShotSound kCurveVolleySound{86, 18, 16};

void PlaceCurveShot(GuestContext& c, const ShotGroup& group, gp<ShotSlot> shot, uint32_t i, uint32_t pattern,
                    uint32_t slot_data, gp<ShotRequest> request, uint32_t unit) {
  ClaimShotSlot(group, shot, i, group.phase(), 0, ShotLevelEntry(c, sym::PatternTypeRecordsA, pattern, i, 8),
                request);
  shot->option_link = gp<OwnerBlockShotRequest>(request.address())->option_link.get();
  shot->countdown = static_cast<int8_t>(kVolleyFlightReload);
  shot->hit_phase = static_cast<uint8_t>(group.phase() & 1);
  shot->player = static_cast<uint8_t>(unit);
  shot->halo = kVolleyHalo;
  shot->level = static_cast<uint8_t>(pattern);

  PlaceTurnedShot(c, shot, request, ShotLevelEntry(c, sym::PatternOffsetsA, pattern, i, 12));
  const uint32_t heading = static_cast<uint16_t>(request->heading.get()) & kAngleMask;
  const int32_t speed = ShotEntryHalf(slot_data + 4 * i, 0);
  shot->speed = speed;
  shot->heading = static_cast<int32_t>(heading);
  shot->path_t = 0;

  const uint32_t strength = ShotLevelEntry(c, sym::PatternStrengthA, pattern, i, 8);
  const int32_t power = Type3BlockOf(c, unit)->lock[0] != 0
                            ? static_cast<int32_t>(Word(c, sym::PatternPowerA, pattern).get())
                            : ShotEntryWord(strength, 0);
  shot->damage = power;
  shot->launch_damage = static_cast<int32_t>(static_cast<uint32_t>(power) * 100u / 100u);
  shot->curve_flag = static_cast<uint8_t>(request->split.get());
  shot->hit_points = ShotEntryWord(strength, 1);
  SetShotVelocity(c, shot, speed, heading);

  // The collision list is the player's (its number, not the unit's).
  const int8_t player_index = PlayerBlock(request->player_record)->number;
  shot->body = c.Call<uint32_t>(sym::AddCollisionBody, 1u, static_cast<uint32_t>(player_index + 4));
  if (const gp<HitEntry> body = ShotBodyOf(shot)) {
    const gp<HitShape> node(body->first_shape.get());
    if (node) {
      if (const uint32_t word = body->copy_word) node->params.copy_word = word;
      node->params.tag = 1;
      gp<LongHitShape>(node.address())->side = unit;
    }
    body->handler = c.Address(sym::HitStageObjectA);
    body->context = shot.address();
  }
  shot->mark = 0;
  shot->hit_effect = 0;
  shot->started = 0;
  shot->routine = c.Address(sym::StartStageObjectA);
}

uint32_t SpawnCurveShotVolley(GuestContext& c, gp<ShotRequest> request) {
  const ShotUnitShape& shape = kStageUnitAShape;
  // The request names the firing unit where the base build's names the
  // option's link, and the link (the shot descriptor) after it.
  const uint32_t unit = request->owner_side.get();
  const int64_t group_index = static_cast<int64_t>(kGroupsPerSide) * unit + request->member.get();
  if (group_index < 0 || group_index >= shape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, shape, static_cast<uint32_t>(group_index));
  const uint32_t pattern = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(request->level.get())));
  const int32_t slots = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::PatternSlotCountA) + pattern));
  const uint32_t slot_data = Word(c, sym::PatternSlotDataA, pattern).get();
  // The routine keeps its own copy of the gate it raises.
  uint32_t gate_a = Word(c, sym::SoundGateA).get();

  const PatternPicks picks = SearchPatternSlots(c, group, slots, slot_data, kNoCap);
  AdvanceShotCounter(group.phase(), kRotationLast);
  AdvanceShotCounter(group.spread(), kCallCountLast);

  for (int32_t i = 0; i < slots; ++i) {
    if (picks[static_cast<uint32_t>(i)] == kNoPatternSlot) continue;
    PlaceCurveShot(c, group, group.slot(static_cast<uint32_t>(picks[static_cast<uint32_t>(i)])),
                   static_cast<uint32_t>(i), pattern, slot_data, request, unit);
    if (request->split.get() != 0 && request->member.get() == 0 && gate_a == 0 &&
        Word(c, sym::SoundGateB).get() == 0) {
      gate_a = kVolleyGateHold;
      Word(c, sym::SoundGateA) = kVolleyGateHold;
      PlayShotSound(c, unit, kCurveVolleySound);
    }
  }
  return 1;
}

// An object's end outside the walk: freed with its collision entry given
// back and its mark cleared; its group's counts stay as they are.
void Release(GuestContext& c, gp<ShotSlot> slot) {
  ReleaseShotSlot(c, slot);
  slot->mark = 0;
}

}  // namespace stage_unit_a

XRT_GUEST_ROUTINE(sym::ResetStageUnitA, ResetStageUnitA);
XRT_GUEST_ROUTINE(sym::StepStageUnitA, StepStageUnitA);
ORVANE_ROUTINE_VERSIONS(sym::SpawnStageObjectsA, &BuildDescriptor::slot_unit_shots, &stage_unit_a::Spawn, kNotBuilt,
                        &stage_unit_a::SpawnCurveShotVolley);
XRT_GUEST_ROUTINE(sym::ReleaseStageObjectA, stage_unit_a::Release);

}  // namespace orvane::module
