// The large swaying enemy's attacks (side volleys from its two guns, then a
// stream from its turret aimed at the player, by mode), its shot routine
// and its hit routine with the death sequence.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_l.h"
#include "generated/module/enemies/directed_fire.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Runs the enemy's attack as two alternating phases and handles its hits. A mode's routine picks
// that mode's row of numbers and function pointers, then counts down either the side volleys or
// the turret stream, and each phase hands over to the other when its shot counter runs out. Both
// phases work on the counters and angles in the shared work area that init and update also use.
// The hit routine subtracts damage and, on the killing hit, records the killer, spawns the
// wreckage, awards the score and retires the object.
constexpr int32_t kUnitLSideDx = 30 * kUnit, kUnitLSideDy = kUnit, kUnitLStreamDy = 16 * kUnit;
constexpr uint32_t kUnitLSideBullet = 25, kUnitLStreamBullet = 18;
constexpr int32_t kUnitLScore = 1800;

int32_t UnitLLevelShift(const GuestContext& c, uint32_t shift) {
  return static_cast<int32_t>(Word(c, sym::StageLevelWord).get() >> shift);
}
int32_t UnitLLevelEighths(const GuestContext& c) {
  return static_cast<int32_t>((Word(c, sym::StageLevelWord).get() >> 3) & 0x0FFFFFFF);
}

bool UnitLStateByte(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

void UnitLFire(GuestContext& c, gp<UnitLWork> work, gp<ObjectRecord> shooter, int32_t x, int32_t y, int32_t speed,
               uint32_t angle) {
  // Mode 2 fires through the fuller bullet call, whose two numbers after the angle depend on the
  // player-state byte; the other modes fire a simple shot.
  if (work->mode == 2) {
    const bool b = UnitLStateByte(c);
    c.Call(sym::FireEnemyBullet, shooter, kUnitLSideBullet, x, y, speed, angle, b ? 5u : 3u, b ? 18u : 72u, 0u);
    return;
  }
  FireSimpleShot(c, shooter, kUnitLSideBullet, x, y, speed, angle);
}

// What a mode's attack does: its heights, its volley and stream shots, how
// its volleys and streams end and the waits after them.
struct UnitLAttack {
  int32_t (*volley_height)(bool b);
  void (*volley)(GuestContext& c, gp<ObjectRecord> object, gp<UnitLWork> work, bool b);
  // With a starting count of n, true gives n volleys and false gives n + 1, because the count is
  // tested after it is lowered.
  bool volleys_end_at_zero;  // else below zero
  // Loaded into the volley countdown as the stream takes over. That countdown stands still during
  // the stream, so this delays the first volley after it.
  int32_t (*rest)(const GuestContext& c, bool b);
  // Shots come one update further apart than this number, since the countdown fires below zero: 4
  // means every fifth update.
  int32_t interval;
  int32_t stream_height;
  bool turns;  // the stream angle follows the aim, else keeps the first
  void (*stream)(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t x, int32_t y, bool b);
  // Mode 0 starts from 2. With the byte clear, the first shot leaves 1, below 2, and the stream
  // ends; with it set, shots go out at 2, 1 and 0, three in all.
  int32_t stream_end_clear;  // without the byte the stream ends below this many shots left, else below 0
  // Loaded into the stream countdown at the stream's end, but counted only after the next set of
  // volleys, when the stream phase runs again.
  int32_t (*pause)(const GuestContext& c, bool b);
};

void UnitLVolley0(GuestContext& c, gp<ObjectRecord> object, gp<UnitLWork> work, bool b) {
  // With the byte clear nothing is fired, yet the caller still counts the volley and moves on to
  // the stream.
  if (!b) return;
  const UnitLWork& w = *work;
  const int32_t y = SubWrap(w.y, kUnitLSideDy);
  const int32_t left = SubWrap(w.x, kUnitLSideDx), right = AddWrap(w.x, kUnitLSideDx);
  const uint32_t l = w.gun_angles[0].get(), r = w.gun_angles[1].get();
  c.Call(sym::FireEnemyBulletChecked, object, kUnitLSideBullet, left, y, 8, l, 0u);
  // Each gun fires a second bullet 4 angle units off its first, with opposite signs for the two
  // guns, so the volley is symmetrical.
  c.Call(sym::FireEnemyBulletChecked, object, kUnitLSideBullet, left, y, 8, l + 4, 0u);
  c.Call(sym::FireEnemyBulletChecked, object, kUnitLSideBullet, right, y, 8, r, 0u);
  c.Call(sym::FireEnemyBulletChecked, object, kUnitLSideBullet, right, y, 8, r - 4, 0u);
}

template <int32_t kSpeedSet, int32_t kSpeedClear>
void UnitLSideShots(GuestContext& c, gp<ObjectRecord> object, gp<UnitLWork> work, bool b) {
  const int32_t y = SubWrap(work->y, kUnitLSideDy);
  const int32_t speed = b ? kSpeedSet : kSpeedClear;
  UnitLFire(c, work, object, SubWrap(work->x, kUnitLSideDx), y, speed, work->gun_angles[0]);
  UnitLFire(c, work, object, AddWrap(work->x, kUnitLSideDx), y, speed, work->gun_angles[1]);
}

void UnitLStream0(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t x, int32_t y, bool b) {
  c.Call(sym::FireEnemyBulletChecked, object, kUnitLStreamBullet, x, y, b ? 10 : 0, w.stream_angle.get(), 0u);
}

void UnitLStreamShot(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t x, int32_t y, int32_t speed,
                     uint32_t first, uint32_t second) {
  c.Call(sym::FireEnemyBullet, object, kUnitLStreamBullet, x, y, speed, w.stream_angle.get(), first, second, 0u);
}

void UnitLStream1(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t x, int32_t y, bool) {
  // The count is still unlowered here. From a start of 4, the shots at 4, 3 and 2 pass a stream
  // count of 1, 2 and 3, and those at 1 and 0 each fire the pair below.
  if (w.stream_left > 1) {
    UnitLStreamShot(c, object, w, x, y, 6, static_cast<uint32_t>(w.stream_count.get()), 2);
    return;
  }
  UnitLStreamShot(c, object, w, x, y, 4, 2, 16);
  UnitLStreamShot(c, object, w, x, y, 4, 2, 8);
}

void UnitLStream2(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t x, int32_t y, bool b) {
  // The stream count is 1 on the first shot and grows by one per shot. With the byte set, the last
  // shot, at 0 left, drops it and fires a fixed pair instead.
  const auto count = static_cast<uint32_t>(w.stream_count.get());
  if (!b) {
    UnitLStreamShot(c, object, w, x, y, -11, count, 2);
  } else if (w.stream_left != 0) {
    UnitLStreamShot(c, object, w, x, y, 4, count, 8);
  } else {
    UnitLStreamShot(c, object, w, x, y, 0, 2, 80);
    UnitLStreamShot(c, object, w, x, y, 0, 2, 64);
  }
}

// Indexed by play mode. The waits shrink with the level: at level 128 mode 0 rests 32 - 2 = 30,
// while mode 1 rests 40 - 16 = 24 and pauses 16 - 2 = 14.
constexpr UnitLAttack kUnitLAttacks[3] = {
    {[](bool) { return 160; }, &UnitLVolley0, true,
     [](const GuestContext& c, bool) { return SubWrap(32, UnitLLevelShift(c, 6)); }, 4, 160, true, &UnitLStream0, 2,
     [](const GuestContext& c, bool) { return SubWrap(32, UnitLLevelShift(c, 6)); }},
    {[](bool) { return 136; }, &UnitLSideShots<10, 10>, false,
     [](const GuestContext& c, bool) { return SubWrap(40, UnitLLevelEighths(c)); }, 3, 136, false, &UnitLStream1, 0,
     [](const GuestContext& c, bool) { return SubWrap(16, UnitLLevelShift(c, 6)); }},
    {[](bool b) { return b ? 112 : 160; }, &UnitLSideShots<4, -11>, false,
     [](const GuestContext& c, bool b) { return b ? SubWrap(40, UnitLLevelEighths(c)) : 64; }, 3, 112, false,
     &UnitLStream2, 0, [](const GuestContext& c, bool b) { return b ? SubWrap(16, UnitLLevelShift(c, 6)) : 16; }},
};

void UnitLSideVolleys(GuestContext& c, gp<ObjectRecord> object, gp<UnitLWork> work, const UnitLAttack& a, bool b) {
  UnitLWork& w = *work;
  w.volley_countdown = SubWrap(w.volley_countdown, 1);
  if (w.volley_countdown >= 0) return;
  // Set before the height test, so update stops turning the guns from the first expiry even if the
  // enemy is still too high to fire.
  w.gun_hold = 1;
  w.volley_countdown = SubWrap(5, UnitLLevelShift(c, 6));
  // At or above this height the volley is neither fired nor counted; the next try comes after the
  // short interval just loaded.
  if (w.y <= a.volley_height(b) * kUnit) return;
  a.volley(c, object, work, b);
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (a.volleys_end_at_zero ? w.volleys_left > 0 : w.volleys_left >= 0) return;
  // Hands over to the stream: the shot count restarts at 1, the guns may turn again, and the
  // volley counters are refilled for the next round.
  w.phase = 1;
  w.stream_count = 1;
  w.gun_hold = 0;
  w.volleys_left = w.volleys_reload.get();
  w.volley_countdown = a.rest(c, b);
}

void UnitLStream(GuestContext& c, gp<ObjectRecord> object, UnitLWork& w, const UnitLAttack& a, bool b) {
  w.stream_countdown = SubWrap(w.stream_countdown, 1);
  if (w.stream_countdown >= 0) return;
  w.stream_countdown = a.interval;
  if (w.y <= a.stream_height * kUnit) return;
  const int32_t x = w.x, y = SubWrap(w.y, kUnitLStreamDy);
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
  // The first shot of a stream snaps to the target. Later shots keep that angle unless the mode
  // turns, in which case the angle moves toward the aim in steps of 4.
  if (w.stream_left == w.stream_reload) w.stream_angle = aim;
  if (a.turns) w.stream_angle = TurnAngle(aim, w.stream_angle, 4);
  a.stream(c, object, w, x, y, b);
  // Both counters change only after the shot, because the stream functions choose their pattern
  // from the values before it.
  w.stream_count = AddWrap(w.stream_count, 1);
  w.stream_left = SubWrap(w.stream_left, 1);
  if (w.stream_left >= (b ? 0 : a.stream_end_clear)) return;
  w.phase = 0;
  w.stream_left = w.stream_reload.get();
  w.stream_countdown = a.pause(c, b);
}

template <uint32_t kMode>
void UnitLAttackMode(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitLWork> work(object->work_address);
  const UnitLAttack& a = kUnitLAttacks[kMode];
  const bool b = UnitLStateByte(c);
  // Only the current phase's countdown runs; a phase value other than 0 or 1 does nothing.
  if (work->phase == 0) {
    UnitLSideVolleys(c, object, work, a, b);
  } else if (work->phase == 1) {
    UnitLStream(c, object, *work, a, b);
  }
}

// ---- the hit and the death sequence ----------------------------------------

// A row of the death sequence's movers.
struct UnitLMoverRow {
  uint32_t kind;
  int32_t depth_add;
  int32_t dx, dy;  // pixels
  bool moves;
  int32_t speed;
  int32_t angle;  // -1: a random angle
  int32_t look;   // -1: unchanged
  uint32_t value, alpha;
};
// The first three pieces fly off at random angles, the next two at fixed ones, and the last stays
// where it is spawned.
constexpr UnitLMoverRow kUnitLMovers[] = {
    {4, 2, 16, -20, true, 6, -1, 6, 10, 192},   {5, 2, -16, -18, true, 6, -1, 6, 2, 192},
    {5, 1, 18, -44, true, 6, -1, 3, 10, 176},   {2, 1, 32, -4, true, 5, 96, 3, 2, 160},
    {2, 1, -32, -32, true, 3, 432, -1, 2, 128}, {6, 0, 0, -8, false, 0, 0, -1, 10, 192},
};

// Needs the killer words in the work area and the object's free words already filled, since each
// piece is linked to the killer through them.
void UnitLMovers(GuestContext& c, gp<ObjectRecord> object, const UnitLWork& w, int32_t d2) {
  CreationWords& spawn = Creation(c);
  for (const UnitLMoverRow& row : kUnitLMovers) {
    // The spawn call takes only a kind and a depth; the position goes through the shared creation
    // words, so it must be written before each call.
    spawn.x = AddWrap(w.x, row.dx * kUnit);
    spawn.y = AddWrap(w.y, row.dy * kUnit);
    const int32_t depth = AddWrap(d2, row.depth_add);
    if (!row.moves) {
      spawn.kind = row.kind;
      spawn.number = static_cast<uint32_t>(d2);
    }
    const gp<DebrisRecord> m(c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind, depth));
    if (row.moves) {
      // Subtracting 16 centres the random spread on angle 0: a draw of 0 gives -16 and a draw of
      // 16 gives 0.
      const int32_t angle = row.angle < 0 ? static_cast<int32_t>(DebrisDraw(c, 32)) - 16 : row.angle;
      c.Call<uint32_t>(sym::SetVelocityFromAngle, m, row.speed, angle);
    }
    if (m) {
      if (row.look >= 0) m->look = row.look;
      m->value = row.value;
      m->alpha = static_cast<int32_t>(row.alpha);
    }
    LinkKill(c, m.address(), object->class_word.get(), w.killer_word.get(), w.killer.get(), object->free_words[0].get(),
             object->free_words[1].get());
  }
}

// Returns 0 for the killing hit alone and 1 otherwise, including hits that are ignored.
uint32_t UnitLHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<UnitLWork> work) {
  UnitLWork& w = *work;
  // The first test keeps a further hit after death from repeating the wreckage and the score; the
  // second ignores hits during the 48 updates of protection set by init.
  if (w.hit_points <= 0 || w.protection != 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object(w.owner);
  const int32_t d1 = AddWrap(object->draw_order, object->draw_order_offset);
  const int32_t d2 = OverrideDepth(object, 0);
  const uint32_t killer = hit->source;
  const HitSource from = HitSourceOf(killer);
  // Stored before the effects because UnitLMovers reads these words back, and the choice of the
  // final effect below depends on the first.
  w.killer_word = from.value;
  w.killer = killer;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;
  if (w.encounter_countdown == 0) Word(c, sym::UnitLEncounterFlag) = 1;
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);

  CreationWords& spawn = Creation(c);
  // Eight effects at the enemy's position: in each round two of a randomly drawn kind at the
  // object's own depth plus 1, then two of kind 0 at the override depth plus 1.
  for (uint32_t round = 0; round < 2; ++round) {
    for (uint32_t i = 0; i < 4; ++i) {
      spawn.x = w.x.get();
      spawn.y = w.y.get();
      const uint32_t kind = i < 2 ? DebrisBit(c) : 0;
      const auto depth = static_cast<uint32_t>(AddWrap(i < 2 ? d1 : d2, 1));
      c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth);
    }
  }
  UnitLMovers(c, object, w, d2);
  AwardKill(c, object.address(), hit.address(), kUnitLScore);
  // Switched off before the object is retired, so the entry takes no more hits for a dead enemy.
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  // Without a chain the kill leaves the library's ordinary destruction
  // effect. The third character's libraries take these hits with the base
  // build's routine: read as that routine unchanged, their blast would be
  // the base build's 140; the description of this hit routine's copies in
  // the other libraries gives them 125 in place of 140, and that holds.
  if (w.killer_word == 0) {
    const uint32_t effect = Build().end_effect_value;
    // Written again because the movers left the creation words at their last piece, 8 pixels off
    // in y.
    spawn.x = w.x.get();
    spawn.y = w.y.get();
    spawn.kind = 0;
    spawn.number = effect;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, effect, 0u);
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

// The other libraries run the common build's trail-gun weapons.
ORVANE_ROUTINE_VERSIONS(sym::UnitLAttackMode0, &BuildDescriptor::unit_l_attacks, &UnitLAttackMode<0>,
                        &trail_gun_attacks::TrailGunEnemyMotion<0>);
ORVANE_ROUTINE_VERSIONS(sym::UnitLAttackMode1, &BuildDescriptor::unit_l_attacks, &UnitLAttackMode<1>,
                        &trail_gun_attacks::TrailGunEnemyMotion<1>);
ORVANE_ROUTINE_VERSIONS(sym::UnitLAttackMode2, &BuildDescriptor::unit_l_attacks, &UnitLAttackMode<2>,
                        &trail_gun_attacks::TrailGunEnemyMotion<2>);
ORVANE_ROUTINE_VERSIONS(sym::UnitLFire, &BuildDescriptor::unit_l_attacks, &UnitLFire,
                        &trail_gun_attacks::TrailGunEnemyShotEntry);
// One hit in every library: the first character's normal module's own form
// breaks the unit up alike, and the attacker's credit words (`HitSourceOf`),
// the kill score (`AwardKill`) and the wreck's link to the attacker
// (`LinkKill`) take the library's offsets and form.
XRT_GUEST_ROUTINE(sym::UnitLHit, UnitLHit);

}  // namespace orvane::module
