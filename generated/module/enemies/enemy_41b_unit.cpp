// The six-legged walker's set-up and small routines: its init, the hit
// routine that takes damage and starts the destruction at the fatal hit,
// the script's event routine and the release.
//
// The walker's hit entry hands its routine the object record, not the work
// area.

#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41b.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace walker_unit {

constexpr uint32_t kWalkerWorkSize = sizeof(WalkerWork);
constexpr uint32_t kWalkerBoxes = 1, kWalkerHitList = 0;
constexpr UnitBox kWalkerReach{56, 56, 60, 40};
constexpr int32_t kWalkerBoxLift = 0x400000;
constexpr int32_t kWalkerDrawLayer = 90, kWalkerBackDrawLayer = 120;
constexpr uint32_t kWalkerBackLayer = 3;
constexpr int32_t kWalkerGaugeStep = 2;
constexpr uint32_t kWalkerFastStep = 7;
constexpr uint32_t kWalkerLegStarts[kWalkerLegs] = {0, 192, 224, 32, 64, 256};
constexpr int32_t kWalkerSwingStarts[kWalkerMovingSwings] = {256, 300, 344};
constexpr int32_t kWalkerGuardFrames = 256;
constexpr uint32_t kWalkerScore = 14820;

// An arm at spawn: its tip beside and above the body, its heading, and its
// root's swing angle and phase.
struct WalkerArmStart {
  int32_t dx, dy;
  int32_t heading, swing_angle, swing_phase;
};
constexpr WalkerArmStart kWalkerArmStarts[2] = {
    {-0x100000, -0x2E0000, 272, 288, 0},
    {0x100000, -0x2E0000, 240, 224, 4},
};

// The attack words of a game mode. The "calm" values are those of the
// base library while the player-state byte is 0.
struct WalkerModeSetUp {
  int32_t wait_countdown, calm_wait_countdown;
  int32_t wait_period, calm_wait_period;
  int32_t shot_period, calm_shot_period;
  int32_t burst_size, calm_burst_size;
  int32_t fan_countdown, calm_fan_countdown;
  int32_t fan_period, calm_fan_period;
  int32_t fans;
  bool timed_volleys;  // the volley period falls with the difficulty word
  int32_t volley_shot_period;
  int32_t volley_size, calm_volley_size;
  int32_t hit_points, calm_hit_points;
  bool second_weapon;
  uint32_t draws;  // inline random draws; the last picks the volley side
};
constexpr WalkerModeSetUp kWalkerModes[3] = {
    // mode 0: the first attack, with its second weapon
    {32, 32, 1, 1, 3, 3, 2, 2, 8, 8, 16, 16, 3, false, 2, 6, 3, 15872, 15872, true, 3},
    // mode 1: the second attack
    {32, 32, 1, 1, 3, 3, 3, 3, 8, 8, 16, 16, 2, true, 4, 3, 3, 15360, 13360, false, 2},
    // mode 2: the third attack, slower while calm
    {32, 64, 1, 9, 3, 11, 3, 2, 8, 48, 16, 32, 2, true, 4, 3, 3, 15360, 13360, false, 2},
};
// The mode-0 second weapon: its delay, its period (calm, else), its arm
// value (calm, else) and its spread.
constexpr int32_t kSecondDelay = 64, kSecondDelayPeriod = 16;
constexpr int32_t kSecondPeriod = 7, kCalmSecondPeriod = 9;
constexpr int32_t kArmValue = 4, kCalmArmValue = 2;
constexpr int32_t kSecondSpread = 192;
constexpr int32_t kVolleyBase = 48;

// The game mode whose set-up and attack the walker takes: where the library
// doesn't tell mode 2 from mode 1, mode 2 takes mode 1's. That holds for the
// attack routine in slot +72 too: the common build's init stores the second
// attack in mode 2 and leaves the third (its own mode-2 motion, which such
// a library still carries at the third attack's symbol) unused. An outline
// of the common init names that motion for mode 2, but the walker's init
// as it is laid out word by word gives mode 2 the mode-1 column with the
// second attack, and that init decides.
uint32_t WalkerSetUpMode(uint32_t mode) { return mode == 2 && !Build().walker.mode_2_apart ? 1 : mode; }

void SetUpWalkerBox(gp<HitEntry> entry, gp<WalkerWork> work) {
  const gp<HitShape> box(entry->first_shape);
  if (!box) return;
  HitShapeParams& p = box->params;
  p.extent_right = kWalkerReach.right;
  p.extent_left = kWalkerReach.left;
  p.extent_down = kWalkerReach.down;
  p.extent_up = kWalkerReach.up;
  p.offset_word_y = static_cast<uint32_t>(kWalkerBoxLift);
  p.position = work.address() + offsetof(WalkerWork, x);
}

void SetUpWalkerAttacks(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w, uint32_t mode) {
  const WalkerModeSetUp& m = kWalkerModes[WalkerSetUpMode(mode)];
  const bool calm = PlayerStateHoldsFire(c);
  w.wait_countdown = calm ? m.calm_wait_countdown : m.wait_countdown;
  w.wait_period = calm ? m.calm_wait_period : m.wait_period;
  w.shot_period = calm ? m.calm_shot_period : m.shot_period;
  w.burst_size = calm ? m.calm_burst_size : m.burst_size;
  w.fan_countdown = calm ? m.calm_fan_countdown : m.fan_countdown;
  w.fan_period = calm ? m.calm_fan_period : m.fan_period;
  w.fans = m.fans;
  if (m.timed_volleys) {
    w.volley_period = SubWrap(kVolleyBase, static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 3));
  }
  w.volley_shot_period = m.volley_shot_period;
  w.volley_size = calm ? m.calm_volley_size : m.volley_size;
  if (m.second_weapon) {
    w.second_delay_countdown = kSecondDelay;
    w.second_delay_period = kSecondDelayPeriod;
    w.second_period = calm ? kCalmSecondPeriod : kSecondPeriod;
    w.arm_value = calm ? kCalmArmValue : kArmValue;
    w.second_spread = kSecondSpread;
  }
  w.hit_points = calm ? m.calm_hit_points : m.hit_points;
  w.volley_side = 1;
  w.guard = kWalkerGuardFrames;

  // The first draw picks the burst side; the last, set, turns the volleys
  // the other way first (mode 0 draws one between that it doesn't use).
  w.side_counter = static_cast<int32_t>(StepUnitSeed(c) & 1);
  for (uint32_t k = 1; k + 1 < m.draws; ++k) StepUnitSeed(c);
  if ((StepUnitSeed(c) & 1) != 0) w.volley_side = -1;

  SetModeRoutine(c, object, WalkerSetUpMode(mode), sym::Enemy41BAttackA, sym::Enemy41BAttackB, sym::Enemy41BAttackC);
}

void Enemy41BInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<WalkerWork> work(TakeUnitWork(c, object, kWalkerWorkSize, sym::Enemy41BInit, ScoreLink::kKeep).address());
  if (!work) return;
  WalkerWork& w = *work;

  // Without a hit entry the walker could never be hit or removed cleanly:
  // it leaves at once, with no routine installed.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, kWalkerBoxes, kWalkerHitList));
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.hit_entry = entry.address();
  entry->context = object.address();
  entry->handler = c.Address(sym::Enemy41BHitRoutine);
  entry->enabled = 1;
  SetUpWalkerBox(entry, work);

  object->draw_order = kWalkerDrawLayer;
  w.x = object->x.get();
  w.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41BAnimEvent);

  w.layer = static_cast<uint32_t>(LayerIndex(object));
  if (w.layer == kWalkerBackLayer) object->draw_order = kWalkerBackDrawLayer;

  for (WalkerGauge& g : w.gauges) {
    g.countdown = kWalkerGaugeStep;
    g.period = kWalkerGaugeStep;
    g.frame = 0;
  }
  w.fast_step = kWalkerFastStep;
  for (uint32_t i = 0; i < kWalkerLegs; ++i) w.leg_phases[i] = kWalkerLegStarts[i];
  for (WalkerPoint& p : w.trail) {
    p.x = w.x.get();
    p.y = w.y.get();
  }
  for (uint32_t k = 0; k < kWalkerMovingSwings; ++k) w.swings[k].samples[0].phase = kWalkerSwingStarts[k];
  for (uint32_t side = 0; side < 2; ++side) {
    const WalkerArmStart& s = kWalkerArmStarts[side];
    WalkerArm& arm = w.arms[side];
    arm.tip_x = AddWrap(w.x.get(), s.dx);
    arm.tip_y = AddWrap(w.y.get(), s.dy);
    arm.heading = s.heading;
    arm.swing_angle = s.swing_angle;
    arm.swing_phase = s.swing_phase;
  }

  Word(c, sym::Unit29_132Word) = 1;
  const uint32_t mode = GameBlock::Current(c)->mode;
  w.game_mode = mode;
  // A mode of 3 or more gives a walker that cannot be destroyed and never
  // attacks.
  if (mode < 3) SetUpWalkerAttacks(c, object, w, mode);
  w.full_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::Enemy41BUpdate, sym::Enemy41BDraw, sym::Enemy41BRelease);
}

// The fatal hit's bullet cancel: through the request routine for a kill
// with a chain word in the library's modes, else straight in the manager.
void CancelWalkerBullets(GuestContext& c, const WalkerWork& w) {
  const WalkerRules& rules = Build().walker;
  if (rules.cancel == WalkerCancelRule::kNone) return;
  if (WalkerChainKill(w)) {
    RequestBulletCancel(c, 8, w.scorer.get(), w.scorer_tag.get(), w.scorer_counters[1].get());
    return;
  }
  const auto mode = static_cast<int32_t>(w.game_mode.get());
  uint32_t frames = 6;
  if (rules.cancel == WalkerCancelRule::kAnyModeRequest) {
    if (mode > 0) frames = 8;
  } else if (mode == 1) {
    frames = 8;
  } else if (mode == 2) {
    frames = 12;
  }
  ApplyBulletRequest(c, frames, Build().unit_cancel_flag);
}

uint32_t Enemy41BHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  WalkerWork& w = *WalkerOf(object);
  if (w.hit_points <= 0) return 1;
  // While the guard runs, hits land but do no damage.
  if (w.guard == 0) w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  TakeKillAttribution(object, hit, w.scorer_tag, w.scorer);
  w.scorer_counters[0] = object->free_words[0].get();
  w.scorer_counters[1] = object->free_words[1].get();
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardPartSlotScore(c, object.address(), hit.address(), kWalkerScore);
  w.exit_countdown = 0;
  w.exit_state = 1;
  CancelWalkerBullets(c, w);
  w.death_phase = 1;
  SetEntryActive(WalkerEntry(w), 0);
  return 1;
}

uint32_t Enemy41BAnimEvent(GuestContext&, uint32_t event, uint32_t speed, uint32_t heading, uint32_t,
                           gp<ObjectRecord> object) {
  WalkerWork& w = *WalkerOf(object);
  return FollowScriptEvent(event, w.heading, w.speed, speed, heading, WalkerEntry(w));
}

void Enemy41BRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the removal queue full the entry is switched off all the same, so
  // that the hit pass never calls it for a record that has gone.
  RetireHitEntry(c, WalkerEntry(*WalkerOf(object)));
  Word(c, sym::VolleyStartWord) = 0;
  Word(c, sym::Unit29_132Word) = 0;
}

}  // namespace walker_unit

XRT_GUEST_ROUTINE(sym::Enemy41BInit, walker_unit::Enemy41BInit);
XRT_GUEST_ROUTINE(sym::Enemy41BHitRoutine, walker_unit::Enemy41BHitRoutine);
XRT_GUEST_ROUTINE(sym::Enemy41BAnimEvent, walker_unit::Enemy41BAnimEvent);
XRT_GUEST_ROUTINE(sym::Enemy41BRelease, walker_unit::Enemy41BRelease);

}  // namespace orvane::module
