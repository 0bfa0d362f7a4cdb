// The walking machine's set-up, script motion, frame update, the three
// weapon routines (one per mode, sharing one gun-and-hatch cycle) and its
// hit and destruction.
#include "generated/module/enemies/class_k.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/hatch_turret_motions.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Runs a large walking enemy from creation to destruction. UnitKInit claims the shared work area,
// registers a hit entry whose context is that area, starts the script and stores the routines. The
// script motion sets course and speed; UnitKUpdate then moves the machine, records its trail,
// steps its swings and turns the turret. The weapon routine chosen by play mode takes weapon_state
// through 2, 4, 0, 1, 3 and back to 4, so hatch and gun volleys alternate. UnitKHit counts down
// the hit points and, on the killing hit, awards the score, spawns the effects and enlists the
// object.
constexpr int32_t kUnitKDepth = 100;
// UnitKInit copies this to start_hit_points, and the update passes FrameTint a low-health flag
// below a quarter of it, that is from 383 points down.
constexpr int32_t kUnitKHitPoints = 1536;
constexpr uint32_t kUnitKModes = 3;
constexpr int32_t kUnitKBoxX = 32, kUnitKBoxY = 28;
constexpr uint32_t kUnitKBoxValue = 32767;
constexpr int32_t kUnitKScore = 2600;
constexpr uint32_t kUnitKDebrisRows = 11;
// Guns and hatch all shoot from 16 pixels below the machine's y; the paired guns of modes 1 and 2
// stand 16 pixels to either side of its x.
constexpr int32_t kUnitKMuzzleDy = 16 * kUnit, kUnitKGunDx = 16 * kUnit;
constexpr int32_t kUnitKBandTop = 320 * kUnit, kUnitKRearmY = 112 * kUnit;
constexpr int32_t kUnitKHatchOpen = 7;
constexpr int32_t kUnitKTurretPoint = 2560;

// The starting phases of swing groups 0 to 8 (group 9 holds the turret).
constexpr int32_t kUnitKSwingPhases[] = {344, 0, 256, 256, 0, 300, 256, 256, 432};

// A row of the debris table (game data).
struct UnitKDebrisRow {
  // The rows are read in place from game data, so field order, widths and the unused bytes must
  // stay as they are; the checks below hold the 40-byte stride that rows[i] relies on.
  be<uint32_t> kind;
  be<uint32_t> value;
  be<int32_t> dx, dy;  // 16.16
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> look;
  uint8_t unused_28[8];
  be<uint32_t> mark;
};
XRT_CHECK_OFFSET(UnitKDebrisRow, look, 24);
XRT_CHECK_OFFSET(UnitKDebrisRow, mark, 36);
XRT_CHECK_SIZE(UnitKDebrisRow, 40);

// The word of a spawned effect that its spawner sets to its layer.
struct UnitKEffectHead {
  uint8_t pool_owned_0[16];
  be<uint32_t> layer;
};
XRT_CHECK_OFFSET(UnitKEffectHead, layer, 16);

// Holds only after UnitKInit has taken the work block, since work_address is what it turns into a
// typed pointer.
gp<UnitKWork> UnitKWorkOf(gp<ObjectRecord> object) { return gp<UnitKWork>(object->work_address); }

// Reduced to a bool because callers use the result as the index, 0 or 1, into the two-row weapon
// tables.
bool UnitKStateByte(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// A countdown that runs out when, decremented, it goes below 0; it is then
// reloaded from its period.
bool UnitKRunsOut(be<int32_t>& countdown, int32_t period) {
  // A period of n therefore gives one run-out every n + 1 calls: with period 10 the countdown goes
  // 10, 9, ... 0 and fires on the eleventh. A countdown of 0 runs out on the very next call, which
  // is how a volley's first shot comes without delay.
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = period;
  return true;
}

// Places the turret group's point on a circle from the turret angle. Adding 128, a quarter of the
// 512-step turn, makes a sine into a cosine, and the added 4096 shifts the second coordinate's
// range. The phase of this group is not used.
void UnitKSetSwingPoint(const GuestContext& c, UnitKWork& w) {
  UnitKSwing& turret = w.swing[UnitKWork::kTurretGroup].entries[0];
  const uint32_t a = w.turret_angle.get();
  turret.second = MulWrap(kUnitKTurretPoint, Sine(c, a));
  turret.value = MulWrap(kUnitKTurretPoint, AddWrap(Sine(c, a + 128), 4096));
}

// ---- the weapons ------------------------------------------------------------

// A volley's numbers: shots, shot period and the third word (the aiming
// time of a gun volley, the hatch speed of a hatch volley).
struct UnitKVolley {
  int32_t shots, period, third;
};

// What a mode's weapon does differently; [1] is the row while the
// player-state byte is set, [0] while it is clear.
struct UnitKWeapon {
  // The weapon acts only while y lies strictly between this and 320 pixels; mode 2, at 144, starts
  // earliest and mode 0, at 192, latest.
  int32_t band_low;  // pixels
  UnitKVolley guns[2];
  UnitKVolley hatch_start[2], hatch_after[2];
  int32_t pause_after[2];
};
constexpr UnitKWeapon kUnitKWeapons[kUnitKModes] = {
    {192, {{2, 10, 32}, {2, 10, 32}}, {{4, 6, 4}, {4, 6, 4}}, {{4, 6, 4}, {4, 6, 4}}, {72, 72}},
    {160, {{4, 4, 32}, {4, 4, 32}}, {{3, 16, 7}, {3, 16, 7}}, {{3, 16, 7}, {3, 16, 7}}, {72, 72}},
    {144, {{3, 12, 64}, {6, 4, 32}}, {{2, 32, -8}, {3, 16, -8}}, {{4, 32, -4}, {6, 16, -4}}, {104, 72}},
};
constexpr int32_t kUnitKStartPause = 32;

// Runs on every call of the aiming time, so the last call's angles are the ones the whole gun
// volley uses. Mode 0 has one gun in the middle and leaves aim[1] alone; the other modes aim each
// gun from its own muzzle.
void UnitKAimGuns(GuestContext& c, gp<ObjectRecord> object, UnitKWork& w, uint32_t mode) {
  const int32_t y = AddWrap(w.y, kUnitKMuzzleDy);
  if (mode == 0) {
    w.aim[0] = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), y);
    return;
  }
  w.aim[0] = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, SubWrap(w.x, kUnitKGunDx), y);
  w.aim[1] = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, AddWrap(w.x, kUnitKGunDx), y);
}

// Fires one shot of the gun volley at the angles stored by UnitKAimGuns, without aiming again. The
// muzzle offsets must match those used there, or the bullets would leave from a point other than
// the one they were aimed from.
void UnitKGunStep(GuestContext& c, gp<ObjectRecord> object, UnitKWork& w, uint32_t mode, bool b) {
  const int32_t y = AddWrap(w.y, kUnitKMuzzleDy);
  if (mode == 0) {
    c.Call(sym::FireEnemyBullet, object, 19u, w.x.get(), y, b ? 10 : -5, w.aim[0].get(), b ? 5u : 3u, b ? 30u : 45u,
           0u);
    return;
  }
  for (uint32_t gun = 0; gun < 2; ++gun) {
    const int32_t x = gun == 0 ? SubWrap(w.x, kUnitKGunDx) : AddWrap(w.x, kUnitKGunDx);
    const uint32_t angle = w.aim[gun].get();
    if (mode == 1) {
      c.Call(sym::FireEnemyBullet, object, 18u, x, y, 4, angle, 5u, 24u, 0u);
    } else if (b) {
      c.Call(sym::FireEnemyBulletAlt, object, 18u, x, y, 2, angle, 9u, 16u, 3u, 32u, 0u);
    } else {
      c.Call(sym::FireEnemyBullet, object, 18u, x, y, -8, angle, 5u, 32u, 0u);
    }
  }
}

// Fires one hatch shot and, in modes 1 and 2, changes hatch_speed for the next, so the shots of a
// volley differ in speed. Mode 1 starts at 7 and its three shots go out with 7, 9 and 11.
void UnitKHatchShot(GuestContext& c, gp<ObjectRecord> object, UnitKWork& w, uint32_t mode, bool b) {
  const int32_t x = w.x, y = AddWrap(w.y, kUnitKMuzzleDy);
  const int32_t speed = w.hatch_speed;
  const uint32_t angle = w.aim[0].get();
  if (mode == 0) {
    // Mode 0 keeps hatch_speed at 4 for the whole volley: the shot is given 4 with the state byte
    // set and 4 - 15 = -11 with it clear.
    c.Call(sym::FireEnemyBullet, object, 18u, x, y, b ? speed : SubWrap(speed, 15), angle, b ? 3u : 2u, b ? 40u : 55u,
           0u);
  } else if (mode == 1) {
    c.Call(sym::FireEnemyBullet, object, 19u, x, y, speed, angle, 5u, 24u, 0u);
    w.hatch_speed = AddWrap(speed, 2);
  } else if (b) {
    c.Call(sym::FireEnemyBulletVariant6, object, 18u, x, y, speed, angle, 7u, 12u, 3u, 8u, 0u);
    // The opening volley of three shots goes -8, -4, 0; a later one of six starts at -4 and ends
    // at 16.
    w.hatch_speed = AddWrap(speed, 4);
  } else {
    c.Call(sym::FireEnemyBulletVariant6, object, 18u, x, y, speed, angle, 3u, 24u, 2u, 4u, 0u);
    w.hatch_speed = AddWrap(speed, 1);
  }
}

// One call of state 4, in three stages that each return early: pause while closing the hatch, open
// it to frame 7, then shoot. The hatch is not closed after the last shot; it stays open through
// the gun volley and closes in the next pause.
void UnitKHatchVolley(GuestContext& c, gp<ObjectRecord> object, UnitKWork& w, uint32_t mode, bool b) {
  if (w.weapon_timer > 0) {
    // The hatch closes during the pause.
    if (w.hatch_frame > 0 && UnitKRunsOut(w.hatch_countdown, w.hatch_period)) {
      w.hatch_frame = std::max(SubWrap(w.hatch_frame, 1), 0);
    }
    w.weapon_timer = std::max(SubWrap(w.weapon_timer, 1), 0);
    return;
  }
  if (w.hatch_frame < kUnitKHatchOpen) {
    if (UnitKRunsOut(w.hatch_countdown, w.hatch_period)) {
      w.hatch_frame = std::min(AddWrap(w.hatch_frame, 1), kUnitKHatchOpen);
    }
    return;
  }
  if (w.hatch_frame != kUnitKHatchOpen) return;
  const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), AddWrap(w.y, kUnitKMuzzleDy));
  // Mode 0 keeps the first shot's angle for the whole burst.
  if (mode != 0 || w.shots_left == w.first_shot) w.aim[0] = a;
  if (!UnitKRunsOut(w.shot_countdown, w.shot_period)) return;
  UnitKHatchShot(c, object, w, mode, b);
  w.shots_left = SubWrap(w.shots_left, 1);
  // Back to state 0, from which the next volley is a gun volley.
  if (w.shots_left <= 0) w.weapon_state = 0;
}

// One step of the weapon cycle. The state byte is read on each call: it picks a volley's numbers
// when the volley is set up, but the bullet pattern at the moment of each shot, so a change in
// mid-volley alters the pattern and not the count or period.
void UnitKFire(GuestContext& c, gp<ObjectRecord> object, uint32_t mode) {
  UnitKWork& w = *UnitKWorkOf(object);
  const UnitKWeapon& weapon = kUnitKWeapons[mode];
  // Outside the band nothing here advances: timers, shots and hatch keep their values and go on
  // from there when the machine is back inside.
  if (w.y <= weapon.band_low * kUnit || w.y >= kUnitKBandTop) return;
  const bool b = UnitKStateByte(c);
  switch (w.weapon_state.get()) {
    case 0:
      if (w.y > kUnitKRearmY) {
        const UnitKVolley& v = weapon.guns[b];
        w.shots_left = v.shots;
        w.shot_period = v.period;
        w.weapon_timer = v.third;
        // Zero makes the first shot come on the first call after the aiming time. In mode 0 that
        // is 32 calls of aiming, a shot on the 33rd and the second shot 11 calls later.
        w.shot_countdown = 0;
        w.weapon_state = 1;
      }
      break;
    case 1:
      if (w.weapon_timer > 0) {
        UnitKAimGuns(c, object, w, mode);
        w.weapon_timer = std::max(SubWrap(w.weapon_timer, 1), 0);
      } else if (UnitKRunsOut(w.shot_countdown, w.shot_period)) {
        UnitKGunStep(c, object, w, mode, b);
        w.shots_left = SubWrap(w.shots_left, 1);
        // State 3 sets up the hatch volley that follows the guns.
        if (w.shots_left <= 0) w.weapon_state = 3;
      }
      break;
    case 2:
    case 3: {
      // State 2 is entered only from UnitKInit, so the hatch_start numbers and the 32-call pause
      // serve the first volley alone; later hatch volleys come through state 3 with their own
      // numbers and a longer pause.
      const bool start = w.weapon_state == 2;
      const UnitKVolley& v = start ? weapon.hatch_start[b] : weapon.hatch_after[b];
      w.shots_left = v.shots;
      w.shot_period = v.period;
      w.hatch_speed = v.third;
      w.shot_countdown = 0;
      w.weapon_timer = start ? kUnitKStartPause : weapon.pause_after[b];
      // Must follow the setting of shots_left, since UnitKHatchVolley compares the two to
      // recognise the first shot.
      if (mode == 0) w.first_shot = w.shots_left.get();
      w.weapon_state = 4;
      break;
    }
    case 4:
      UnitKHatchVolley(c, object, w, mode, b);
      break;
    default:
      break;
  }
}

void UnitKFireMode0(GuestContext& c, gp<ObjectRecord> object) { UnitKFire(c, object, 0); }
void UnitKFireMode1(GuestContext& c, gp<ObjectRecord> object) { UnitKFire(c, object, 1); }
void UnitKFireMode2(GuestContext& c, gp<ObjectRecord> object) { UnitKFire(c, object, 2); }

// ---- the update -------------------------------------------------------------

void UnitKShiftSwings(UnitKWork& w) {
  for (UnitKSwingGroup& g : w.swing) {
    // Copies from the oldest entry down, so no frame is overwritten before it has moved on. Entry
    // 0 keeps its value, which the steps after this build on.
    for (uint32_t i = UnitKSwingGroup::kHistory - 1; i > 0; --i) g.entries[i] = g.entries[i - 1];
  }
}

// One oscillator step: the phase advances by `step` and the value gathers
// the cosine of the new phase times `gain`.
void UnitKSwingStep(const GuestContext& c, UnitKSwing& s, int32_t step, int32_t gain) {
  // The mask keeps the phase within 0 to 511 on wrapping. A step of 4 gives a full swing in 128
  // updates, and because the value is a running sum, it depends on what earlier steps left in it.
  s.phase = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(s.phase, step)) & kAngleMask);
  s.value = AddWrap(s.value, MulWrap(gain, Sine(c, static_cast<uint32_t>(s.phase.get()) + 128)));
}

// Derives leg height and frame straight from the phase, with no running sum. Legs 0 and 3 start at
// phase 0 and legs 1 and 2 at 256, so the pairs move half a cycle apart.
void UnitKWalkLimbs(const GuestContext& c, UnitKWork& w) {
  for (uint32_t g = 1; g <= UnitKWork::kLimbs; ++g) {
    UnitKSwing& s = w.swing[g].entries[0];
    const auto phase = static_cast<uint32_t>(SubWrap(s.phase, w.swing_step)) & kAngleMask;
    s.phase = static_cast<int32_t>(phase);
    s.value = MulWrap(320, Sine(c, phase - 160));
    // The phase runs downward, so it is negated to make the frames count up from 0 to 31. From
    // phase 256 a step of 7 gives 249; 512 - 249 = 263, and 263 >> 4 is frame 16.
    w.limb_frames[g - 1] = static_cast<int32_t>(((0u - phase) & kAngleMask) >> 4);
  }
}

// The legs settle one step toward rest.
void UnitKRestStep(UnitKWork& w) {
  be<int32_t>& first = w.limb_frames[0];
  // The first leg takes the shorter way round to frame 0: 16 and below count down, 17 and above
  // count up and wrap at 32. The other legs only count down.
  if (first >= 1 && first <= 16) {
    first = first - 1;
  } else if (first >= 17) {
    first = first + 1 >= 32 ? 0 : first + 1;
  }
  for (uint32_t i = 1; i < UnitKWork::kLimbs; ++i) w.limb_frames[i] = std::max(w.limb_frames[i] - 1, 0);
  for (uint32_t g = 1; g <= UnitKWork::kLimbs; ++g) {
    be<int32_t>& value = w.swing[g].entries[0].value;
    // Values below -1 are left as they are; others sink by one pixel a step and stop at -2, which
    // the drawing's division by 10 turns into 0. The phases are untouched, so walking resumes from
    // where the cycle stopped.
    if (value < -1) continue;
    const int32_t v = SubWrap(value, kUnit);
    value = v <= -2 ? -2 : v;
  }
}

// Turns the turret at most 2 steps a call toward the target, held within 144 to 368, by the
// shorter way round.
void UnitKTurnTurret(GuestContext& c, gp<ObjectRecord> object, UnitKWork& w) {
  const auto aim = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), w.y.get()));
  const auto t = static_cast<uint32_t>(std::clamp(aim, 144, 368));
  const uint32_t now = w.turret_angle.get() & kAngleMask;
  // The masked difference tells the direction: from 200 to 300 it is 100, so the angle rises to
  // 202; from 300 to 200 it is 412, so it falls to 298. Differences of 2 or less either way land
  // on the target exactly, which avoids jitter around it.
  const uint32_t d = (t - now) & kAngleMask;
  if (d == 0) {
    w.turret_angle = now;
  } else if (d <= 2 || d >= 510) {
    w.turret_angle = t;
  } else if (d <= 255) {
    w.turret_angle = (w.turret_angle.get() + 2) & kAngleMask;
  } else {
    w.turret_angle = (w.turret_angle.get() - 2) & kAngleMask;
  }
}

void UnitKUpdate(GuestContext& c, gp<ObjectRecord> object) {
  UnitKWork& w = *UnitKWorkOf(object);
  const GameBlock block = GameBlock::Current(c);

  w.tint = FrameTint(c, gp<HitEntry>(w.hit_entry), w.flash_count, w.hit_points < w.start_hit_points / 4);

  const CourseStep step = StepAlong(c, w.walk_angle, w.walk_speed);
  w.x = AddWrap(w.x, step.x);
  w.y = AddWrap(w.y, step.y);
  // The scroll routine takes addresses of the position words in the work area, not their values,
  // hence the offsets.
  const uint32_t x_word = object->work_address.get() + static_cast<uint32_t>(offsetof(UnitKWork, x));
  const uint32_t y_word = object->work_address.get() + static_cast<uint32_t>(offsetof(UnitKWork, y));
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x_word, x_word, y_word);

  // Older trail points are moved by the layer's step so that they keep up with the scrolling;
  // while the module is paused they must not drift, so the step is 0. The loop runs from the
  // oldest point down so that each takes its neighbour's earlier position.
  const int32_t scroll = ModulePaused(c) ? 0 : block.layer_step(w.layer.get()).get();
  for (uint32_t i = UnitKWork::kTrailLength - 1; i > 0; --i) {
    w.trail[i][0] = AddWrap(w.trail[i - 1][0], scroll);
    w.trail[i][1] = w.trail[i - 1][1].get();
  }
  w.trail[0][0] = w.x.get();
  w.trail[0][1] = w.y.get();

  // The history has to move before any oscillator steps, or entry 1 would receive this frame's
  // state in place of the last one's.
  UnitKShiftSwings(w);
  UnitKSwingStep(c, w.swing[0].entries[0], 4, 16);
  if (w.walk_speed != 0) {
    UnitKWalkLimbs(c, w);
  } else if (UnitKRunsOut(w.rest_countdown, w.rest_period)) {
    UnitKRestStep(w);
  }
  for (uint32_t g = 5; g <= 7; ++g) UnitKSwingStep(c, w.swing[g].entries[0], 4, 17);
  UnitKSwing& g8 = w.swing[8].entries[0];
  g8.phase = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(g8.phase, 4)) & kAngleMask);
  UnitKSetSwingPoint(c, w);

  // The machine may start outside the field, so leaving counts only after it has once been inside.
  // It then stops taking hits and skips the rest of the update.
  if (TouchesField(AddWrap(w.x, block.layer_x_offset(w.layer.get())), w.y, 32, 48)) {
    w.visited = 1;
  } else if (w.visited != 0) {
    SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  // The body frame advances every eighth update and only while walking; standing still holds both
  // the frame and its countdown.
  if (w.walk_speed != 0 && UnitKRunsOut(w.walk_countdown, w.walk_period)) {
    w.walk_frame = w.walk_frame + 1 >= 16 ? 0 : w.walk_frame + 1;
  }
  UnitKTurnTurret(c, object, w);
}

// ---- set-up, script motion, hit -----------------------------------------------

uint32_t UnitKScriptMotion(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t,
                           gp<ObjectRecord> object) {
  // Each script call sets the course that UnitKUpdate follows until the next one. Events 4 and 5
  // switch the hit entry on and off, so the script decides when the machine can be hit.
  UnitKWork& w = *UnitKWorkOf(object);
  SetCourseOfFrame(w.walk_angle, w.walk_speed, static_cast<uint32_t>(speed), static_cast<uint32_t>(angle));
  if (event == 4) SetEntryActive(gp<HitEntry>(w.hit_entry), 1);
  if (event == 5) SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  return 1;
}

void UnitKInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap, or without a hit entry, the machine leaves at
  // once.
  const gp<UnitKWork> work(TakeWorkOrLeave(c, object, UnitKWork::kSize, kUntaggedWorkBlocks));
  if (!work) return;
  UnitKWork& w = *work;
  // UnitKHit is handed the work area and not the object, so the owner is stored here for it to
  // find its way back.
  w.owner = object.address();
  w.type = object->type.get();
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  w.hit_entry = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  entry->context = work.address();
  entry->handler = c.Address(sym::UnitKHit);
  entry->enabled = 1;
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    box->params.value = kUnitKBoxValue;
    box->params.extent_right = kUnitKBoxX;
    box->params.extent_left = kUnitKBoxX;
    // The box holds the address of the x and y pair, so it follows the machine with no copying; y
    // must stay directly after x in the work area.
    box->params.position = work.address() + static_cast<uint32_t>(offsetof(UnitKWork, x));
    box->params.extent_down = kUnitKBoxY;
    box->params.extent_up = kUnitKBoxY;
  }

  object->draw_order = kUnitKDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  // Position and hit entry are in place before the script starts, because the script motion uses
  // the entry.
  StartScriptNow(c, object, sym::UnitKScriptMotion);

  w.layer = StartLayer(object);
  // Fills all 60 points, so that the trail begins at the starting position and not at stray
  // coordinates.
  for (auto& point : w.trail) {
    point[0] = w.x.get();
    point[1] = w.y.get();
  }
  for (uint32_t g = 0; g < std::size(kUnitKSwingPhases); ++g) w.swing[g].entries[0].phase = kUnitKSwingPhases[g];
  w.swing_step = 7;

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  const CodeSymbol weapons[kUnitKModes] = {sym::UnitKFireMode0, sym::UnitKFireMode1, sym::UnitKFireMode2};
  // The check also guards the index into the weapon array; a mode of 3 or more sets neither hit
  // points nor a second update here.
  if (mode < kUnitKModes) {
    w.hit_points = kUnitKHitPoints;
    object->second_update = c.Address(weapons[mode]);
  }
  w.walk_period = 7;
  w.walk_frame = 0;
  for (auto& frame : w.limb_frames) frame = 0;
  // Taken after the hit points are set, since it is the full amount the low-health test divides.
  w.start_hit_points = w.hit_points.get();
  w.rest_period = 3;
  w.hatch_period = 1;
  // The cycle opens with the hatch volley.
  w.weapon_state = 2;
  SetClassRoutines(c, object, sym::UnitKUpdate, sym::UnitKDraw, sym::UnitKRelease);
}

// Spawns one delayed effect per table row, one draw level farther than the machine. The position
// goes through the shared creation words, which must be set before each spawn.
void UnitKDebris(GuestContext& c, gp<ObjectRecord> object, const UnitKWork& w) {
  CreationWords& spawn = Creation(c);
  const gp<UnitKDebrisRow> rows = c.Data<UnitKDebrisRow>(sym::UnitKDebrisTable);
  const int32_t depth = AddWrap(AddWrap(object->draw_order, object->draw_order_offset), 1);
  for (uint32_t i = 0; i < kUnitKDebrisRows; ++i) {
    const UnitKDebrisRow& row = rows[i];
    spawn.x = AddWrap(w.x, row.dx);
    spawn.y = AddWrap(w.y, row.dy);
    const gp<DebrisRecord> m(c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind.get(), depth));
    if (m) {
      const uint32_t angle = row.angle.get();
      const int32_t speed = row.speed;
      m->alpha = 192;
      m->angle = angle;
      m->speed = speed;
      // Angle 0 points along y and 128 along x: the quarter turn is added for y, so at angle 0 the
      // whole speed goes into velocity_y.
      m->velocity_y = MulWrap(speed, Sine(c, angle + 128));
      m->velocity_x = MulWrap(speed, Sine(c, angle));
      m->mark = row.mark.get();
      m->value = row.value.get();
      m->look = row.look.get();
      m->link = w.layer.get();
    }
    LinkKill(c, m, object->class_word.get(), w.killer_word.get(), w.killer.get(),
                     object->free_words[0].get(), object->free_words[1].get());
  }
}

// Five effects, one in the centre and four at the corners 19 pixels out, one draw level nearer
// than the machine. The last also sets the number and kind words before its spawn.
void UnitKExplosions(GuestContext& c, gp<ObjectRecord> object, const UnitKWork& w) {
  struct Offset {
    int32_t dx, dy;
  };
  constexpr int32_t d = 19 * kUnit;
  constexpr Offset kAt[] = {{0, 0}, {-d, d}, {-d, -d}, {d, d}, {d, -d}};
  CreationWords& spawn = Creation(c);
  const auto depth = static_cast<uint32_t>(SubWrap(AddWrap(object->draw_order, object->draw_order_offset), 1));
  for (uint32_t i = 0; i < std::size(kAt); ++i) {
    spawn.x = AddWrap(w.x, kAt[i].dx);
    spawn.y = AddWrap(w.y, kAt[i].dy);
    if (i + 1 == std::size(kAt)) {
      spawn.number = depth;
      spawn.kind = 3;
    }
    if (const gp<UnitKEffectHead> e{c.Call<uint32_t>(sym::SpawnEffect, 3u, depth, 0u)}) e->layer = w.layer.get();
  }
}

uint32_t UnitKHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<UnitKWork> work) {
  UnitKWork& w = *work;
  // A machine already at 0 or below ignores further hits, so score and effects come only once even
  // if several hits arrive together.
  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object(w.owner);
  const auto depth_a = static_cast<uint32_t>(AddWrap(OverrideDepth(object, 0), 1));
  const uint32_t killer = hit->source;
  // Without a source there is no player block to read, so the word is 0. Both killer words are set
  // before UnitKDebris, which passes them on with each piece.
  w.killer_word = killer ? PlayerBlock(killer)->chain_hold.get() : 0;
  w.killer = killer;
  // The class reads +164 and +176 and has some modules read them elsewhere
  // without saying where; the record's layout decides (KeepKillerWords).
  KeepKillerWords(object, killer);
  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 98u, 85u, 50u);
  AwardKill(c, object, hit, kUnitKScore);

  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < 3; ++i) {
    spawn.x = w.x.get();
    spawn.y = w.y.get();
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth_a);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth_a);
  }
  UnitKDebris(c, object, w);

  // The debris loop has left its last piece's position in the creation words, so the centre is set
  // again for the blast.
  spawn.x = w.x.get();
  spawn.y = w.y.get();
  spawn.kind = 2;
  const auto depth_b = static_cast<uint32_t>(SubWrap(OverrideDepth(object, 1), 1));
  spawn.number = depth_b;
  if (const gp<LayerSpriteEntry> blast{c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, depth_b)}) {
    blast->layer = static_cast<uint8_t>(w.layer.get());
  }
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  // In mode 1 a kill with a nonzero killer_word leaves out the five explosions; the other effects
  // still appear.
  if (!(GameBlock::Current(c)->mode.get() == 1 && w.killer_word != 0)) UnitKExplosions(c, object, w);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// The release of the record: the hit entry goes to the removal queue (and is
// switched off at once when the queue is full).
void UnitKRelease(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(UnitKWork, hit_entry));
}

}  // namespace

// UnitKInit stores routines by symbol, and these registrations tie each symbol to its function; a
// new routine needs one too.
XRT_GUEST_ROUTINE(sym::UnitKInit, UnitKInit);
XRT_GUEST_ROUTINE(sym::UnitKRelease, UnitKRelease);
XRT_GUEST_ROUTINE(sym::UnitKScriptMotion, UnitKScriptMotion);
XRT_GUEST_ROUTINE(sym::UnitKUpdate, UnitKUpdate);
// The common build's machine fires fans in play modes 0 and 2, from the same
// work words. Its play-mode-0 weapon is told apart from the base one only by
// its values: the base machine's single gun with the lower band at 192 is
// the base build's alone, and the common one acts from 160 down with both
// guns and the values of the base mode 1. That weapon stands in the slot for
// play mode 0 as the common init stores it; play mode 1 keeps the base
// routine in every library.
ORVANE_ROUTINE_VERSIONS(sym::UnitKFireMode0, &BuildDescriptor::hatch_turret_motions, &UnitKFireMode0,
                        &HatchTurretModeZeroMotion, &HatchTurretModeZeroMotion, &HatchTurretModeZeroMotion);
XRT_GUEST_ROUTINE(sym::UnitKFireMode1, UnitKFireMode1);
// Mode 2 is chosen by build in the same way as mode 0; the replacements work on the same work
// area, so its layout has to suit both.
ORVANE_ROUTINE_VERSIONS(sym::UnitKFireMode2, &BuildDescriptor::hatch_turret_motions, &UnitKFireMode2,
                        &HatchTurretModeTwoMotion, &HatchTurretModeTwoMotion, &HatchTurretModeTwoMotion);
XRT_GUEST_ROUTINE(sym::UnitKHit, UnitKHit);

}  // namespace orvane::module
