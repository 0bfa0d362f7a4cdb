// The segmented neck unit's update: the base's move, the hit flash and
// tint, the sway oscillators, the chaser that the head end follows, the
// curve the segments lie on, and while the body is alive the arrival burst
// and the head's swing.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/neck_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kNeckChainModeStep = 200;

// The sway: the lag of each oscillator's gain, groups 0 to 4.
constexpr int32_t kNeckSwayGains[] = {20, 19, 18, 17, 16};
constexpr uint32_t kNeckSwayStep = 4;
constexpr uint32_t kNeckStillGroup = 5;

// The body leaves once its base is this far above the view.
constexpr int32_t kNeckLeaveY = -0x700000;

// The chase target: a lateral and a vertical offset per unit of rise, and
// how far below the base it lies.
constexpr int32_t kNeckRiseX = 401, kNeckRiseY = 4076;
constexpr int32_t kNeckHeadSwayFactor = 128;
constexpr int32_t kNeckTargetDropLong = 0x820000, kNeckTargetDropShort = 0x640000;
constexpr uint32_t kNeckChaserTurn = 4;
constexpr int32_t kNeckJitterRedraw = 0x180000;
constexpr int32_t kNeckJitterStep = 0x80000;

// Rising near the top of the view, and the arrival burst.
constexpr int32_t kNeckRiseStartY = 0x1400000;
constexpr int32_t kNeckRiseStep = 12;
constexpr int32_t kNeckArrivalY = 0x1500000;
constexpr int32_t kNeckArrivalLift = 0x100000, kNeckArrivalLiftB = 0x200000;
constexpr int32_t kNeckMirroredArrivalOrder = 10;
constexpr uint32_t kNeckArrivalPattern = 6;

// The first sweep and the swing.
constexpr int32_t kNeckSweepY = 0xF00000;
constexpr int32_t kNeckLowY = 0x640000;
constexpr int32_t kNeckSweepMuzzle = 896;
constexpr int32_t kNeckSweepMuzzleDrop = 16;
constexpr int32_t kNeckLaterChaserSpeed = 8;

// Parking at the top of the view.
constexpr int32_t kNeckParkYLong = 0x40000, kNeckParkYShort = 0x640000;

constexpr uint32_t kNeckTrackTurn = 1, kNeckParkTurn = 2;

int32_t NeckCos(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a) + 128); }
int32_t NeckSin(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a)); }

// A random step, as the generator takes it: the upper half of the new seed.
uint32_t NeckDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

int32_t NeckSwingCoin(GuestContext& c) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u)) + 1; }

// The head's turn of at most `step` towards `target`; a difference within
// the step (either way) lands on it.
int32_t TurnNeckHead(int32_t head, int32_t target, uint32_t step) {
  const uint32_t d = static_cast<uint32_t>(target - head) & kAngleMask;
  if (d == 0) return head;
  if (d <= step || d >= 512 - step) return target;
  if (d < 256) return static_cast<int32_t>(static_cast<uint32_t>(head + static_cast<int32_t>(step)) & kAngleMask);
  return static_cast<int32_t>(static_cast<uint32_t>(head - static_cast<int32_t>(step)) & kAngleMask);
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

void MoveAlong(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, int32_t angle) {
  x = AddWrap(x, MulWrap(speed, NeckSin(c, angle)));
  y = AddWrap(y, MulWrap(speed, NeckCos(c, angle)));
}

// Carries the point at the work area's words `x` and `y` along with the
// body's scroll layer.
void ScrollNeckPoint(GuestContext& c, gp<NeckWork> w, size_t x, size_t y) {
  const uint32_t xa = w.address() + static_cast<uint32_t>(x), ya = w.address() + static_cast<uint32_t>(y);
  c.Call(sym::ApplyLayerScroll, w->layer.get(), xa, xa, ya);
}

void AgeNeckSway(const GuestContext& c, gp<NeckWork> w) {
  for (uint32_t g = 0; g < kNeckSwayGroups; ++g) {
    for (uint32_t r = kNeckSwayAges - 1; r > 0; --r) w->sway[g][r] = w->sway[g][r - 1];
  }
  for (uint32_t g = 0; g < std::size(kNeckSwayGains); ++g) {
    NeckSwayRecord& s = w->sway[g][0];
    s.phase = static_cast<int32_t>(static_cast<uint32_t>(s.phase.get() + kNeckSwayStep) & kAngleMask);
    s.sway_y = AddWrap(s.sway_y, MulWrap(NeckCos(c, s.phase), kNeckSwayGains[g]));
  }
  w->sway[kNeckStillGroup][0].sway_x = 0;
  w->sway[kNeckStillGroup][0].sway_y = 0;
}

void SteerNeckChaser(GuestContext& c, gp<NeckWork> w) {
  const int32_t rise = w->rise;
  const int32_t sway = MulWrap(kNeckHeadSwayFactor, NeckCos(c, w->head_angle));
  const int32_t lateral = MulWrap(kNeckRiseX, rise);
  const int32_t lift = MulWrap(kNeckRiseY, rise);
  const bool long_body = w->long_body();
  w->chase_target_x = long_body ? AddWrap(w->pos_x, lateral) : SubWrap(w->pos_x, lateral);
  w->chase_target_y = SubWrap(AddWrap(AddWrap(w->pos_y, sway), long_body ? kNeckTargetDropLong : kNeckTargetDropShort), lift);

  const int32_t tx = AddWrap(w->chase_target_x, w->jitter_x);
  const int32_t ty = AddWrap(w->chase_target_y, w->jitter_y);
  const int32_t t = static_cast<int32_t>(
      c.Call<uint32_t>(sym::AngleBetweenPoints, tx, ty, w->chaser_x.get(), w->chaser_y.get()) & kAngleMask);
  w->chaser_angle = TurnNeckHead(w->chaser_angle, t, kNeckChaserTurn);

  // Close to its target the chaser picks a new offset around it, once the
  // first sweep is over.
  if (w->phase.get() != kNeckFirstSweep) {
    const int32_t dx = std::abs(SubWrap(tx, w->chaser_x)), dy = std::abs(SubWrap(ty, w->chaser_y));
    const int32_t distance = AddWrap(std::max(dx, dy), std::min(dx, dy) >> 1);
    if (distance < kNeckJitterRedraw) {
      const int32_t w1 = static_cast<int32_t>(NeckDraw(c) % 5), w2 = static_cast<int32_t>(NeckDraw(c) % 5);
      w->jitter_x = (w1 - 2) * kNeckJitterStep;
      w->jitter_y = (w2 - 2) * kNeckJitterStep;
    }
  }

  MoveAlong(c, w->chaser_x, w->chaser_y, w->chaser_speed, w->chaser_angle);
  ScrollNeckPoint(c, w, offsetof(NeckWork, chaser_x), offsetof(NeckWork, chaser_y));

  const int32_t r = long_body ? lateral : SubWrap(0, lateral);
  w->curve_start_x = w->pos_x / kUnit;
  w->curve_start_y = w->pos_y / kUnit;
  w->curve_end_x = w->chaser_x / kUnit;
  w->curve_end_y = w->chaser_y / kUnit;
  w->curve_bend_x = SubWrap(SubWrap(w->chaser_x, r / 2), r / 3) / kUnit;
  w->curve_bend_y = SubWrap(w->pos_y, SubWrap(w->pos_y, w->chaser_y) / 2) / kUnit;
}

void ThrowNeckArrivalBurst(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  int32_t q = BaseDrawOrder(o);
  if (w->kind_word.get() == kNeckMirroredKind) q = AddWrap(q, kNeckMirroredArrivalOrder);
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = w->pos_x.get();
  at->y = SubWrap(w->pos_y, kNeckArrivalLift);
  const uint32_t layer = static_cast<uint32_t>(w->layer.get());
  const auto rows = [&](DataSymbol table) { return gp<NeckBurstRow>(c.Address(table)); };
  Unit28_201BurstPieces(c, rows(sym::NeckArrivalRowsA), 6, at, static_cast<uint32_t>(q + 1), layer);
  Unit28_201BurstPieces(c, rows(sym::NeckArrivalRowsC), 12, at, static_cast<uint32_t>(q), layer);
  at->y = SubWrap(w->pos_y, kNeckArrivalLiftB);
  Unit28_201BurstPieces(c, rows(sym::NeckArrivalRowsB), 8, at, static_cast<uint32_t>(q + 1), layer);
  StartEffectPattern(c, kNeckArrivalPattern);
  w->emerged = 1;
}

void FireNeckSweepGun(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  const NeckPoint head = NeckHeadPoint(c, w);
  const int32_t a = w->head_angle;
  const int32_t x = AddWrap(MulWrap(head.x, kUnit), MulWrap(kNeckSweepMuzzle, NeckSin(c, a)));
  const int32_t y = AddWrap(MulWrap(AddWrap(head.y, kNeckSweepMuzzleDrop), kUnit), MulWrap(kNeckSweepMuzzle, NeckCos(c, a)));
  w->sweep_shot_timer = SubWrap(w->sweep_shot_timer, 1);
  if (w->sweep_shot_timer.get() >= 0) return;
  w->sweep_shot_timer = w->sweep_shot_period.get();
  const bool facing_right = w->facing.get() >= 0;
  const int32_t aim = AddWrap(a, SubWrap(a, facing_right ? 192 : 320) / 3);
  if (GameBlock::Current(c)->fire_anywhere == 0) {
    c.Call(sym::FireEnemyBulletChecked, o, kNeckBulletKind, x, y, -20, aim, 0u);
    return;
  }
  c.Call(sym::FireEnemyBulletChecked, o, kNeckBulletKind, x, y, 8, aim, 0u);
  c.Call(sym::FireEnemyBullet, o, kNeckBulletKind, x, y, 4, aim, 2, facing_right ? 8 : 4, 0u);
}

// Turns the head a step (+1 facing right, -1 mirrored) and tells whether it
// has reached the middle of its range.
bool SwingNeckOut(gp<NeckWork> w, int32_t step) {
  const bool facing_right = w->facing.get() >= 0;
  w->head_angle = facing_right ? AddWrap(w->head_angle, step) : SubWrap(w->head_angle, step);
  return facing_right ? w->head_angle.get() > 255 : w->head_angle.get() <= 256;
}

void SwingNeckHead(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  const bool facing_right = w->facing.get() >= 0;
  switch (w->phase.get()) {
    case kNeckFirstSweep: {
      if (w->pos_y.get() >= kNeckSweepY) return;
      w->vulnerable = 1;
      Word(c, sym::NeckLowOnScreen) = w->pos_y.get() >= kNeckLowY ? 1u : 0u;
      const uint32_t mode = w->mode;
      if (mode > 2) return;
      const bool through = SwingNeckOut(w, mode == 0 ? 2 : 1);
      if (mode == 0) FireNeckSweepGun(c, o, w);
      if (!through) return;
      w->head_angle = 256;
      w->phase = mode == 0 ? kNeckTracking : kNeckSwingOut;
      w->chaser_speed = kNeckLaterChaserSpeed;
      w->swing_coin = NeckSwingCoin(c);
      return;
    }
    case kNeckSwingOut:
      if (!SwingNeckOut(w, 1)) return;
      w->head_angle = 256;
      w->phase = kNeckSwingBack;
      w->swing_coin = NeckSwingCoin(c);
      return;
    case kNeckSwingBack:
      w->head_angle = facing_right ? SubWrap(w->head_angle, 1) : AddWrap(w->head_angle, 1);
      if (facing_right ? w->head_angle.get() > 128 : w->head_angle.get() <= 383) return;
      w->head_angle = facing_right ? 128 : 384;
      w->phase = kNeckSwingOut;
      w->swing_coin = NeckSwingCoin(c);
      return;
    case kNeckTracking: {
      const NeckPoint head = NeckHeadPoint(c, w);
      int32_t g = static_cast<int32_t>(
          c.Call<uint32_t>(sym::AimAngleToPlayer, o, MulWrap(head.x, kUnit), MulWrap(head.y, kUnit)));
      g = w->kind_word.get() == kNeckMirroredKind ? Clamp(g, 256, 384) : Clamp(g, 128, 256);
      w->head_angle = TurnNeckHead(w->head_angle, g, kNeckTrackTurn);
      return;
    }
    default:
      return;
  }
}

// Near the top of the view the head parks, turning towards the player.
void ParkNeckHead(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  if (w->pos_y.get() < 0) w->chaser_y = SubWrap(w->chaser_y, kUnit);
  if (w->pos_y.get() >= (w->long_body() ? kNeckParkYLong : kNeckParkYShort)) return;
  w->phase = kNeckParked;
  const int32_t g = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAngleToPlayer, o, MulWrap(w->curve_end_x, kUnit),
                                                          MulWrap(w->curve_end_y, kUnit)));
  const int32_t head = TurnNeckHead(w->head_angle, g, kNeckParkTurn);
  w->head_angle = w->facing.get() < 0 ? Clamp(head, 256, 384) : Clamp(head, 128, 256);
}

}  // namespace

void Unit28_201Update(GuestContext& c, gp<ObjectRecord> o) {
  const gp<NeckWork> w = NeckWorkOf(o);
  if (w->mode.get() == 1) {
    be<uint32_t>& counter = Word(c, sym::ChainModeCounter);
    counter = counter.get() + kNeckChainModeStep;
  }

  const uint32_t hits = TakeHitContactFlags(NeckHitEntry(w));
  w->tint = kNeckNeutralTint;
  if ((hits & kCellHitFlags) == 0) {
    if (w->state.get() < kNeckFirstBurst && w->hit_points.get() < w->max_hit_points.get() / 4 &&
        (Word(c, sym::StageFrameCounter).get() & 0xE) == 0) {
      w->tint = kLowHealthColour;
    }
  } else {
    const uint32_t flashes = w->hit_flash_count;
    w->hit_flash_count = flashes + 1;
    if (flashes & 1) w->tint = kHitFlashColour;
  }

  MoveAlong(c, w->pos_x, w->pos_y, w->script_speed, static_cast<int32_t>(w->script_angle.get() & kAngleMask));
  ScrollNeckPoint(c, w, offsetof(NeckWork, pos_x), offsetof(NeckWork, pos_y));
  AgeNeckSway(c, w);

  // Far above the view the body goes, even while it breaks apart; its hit
  // box is left switched on for the release to give back.
  if (w->pos_y.get() <= kNeckLeaveY) {
    SetEntryActive(NeckHitEntry(w), 1);
    c.Call(sym::EnlistObject, o);
    return;
  }

  SteerNeckChaser(c, w);

  const int32_t state = w->state;
  if (state >= kNeckFirstBurst && state <= kNeckExplosions) {
    RunNeckDestruction(c, o, w);
    return;
  }

  if (w->pos_y.get() < kNeckRiseStartY) {
    const int32_t rise = SubWrap(w->rise, kNeckRiseStep);
    w->rise = rise < 1 ? 0 : rise;
  }
  if (w->emerged.get() == 0 && w->pos_y.get() < kNeckArrivalY) ThrowNeckArrivalBurst(c, o, w);
  if (state > kNeckAlive) return;

  SwingNeckHead(c, o, w);
  ParkNeckHead(c, o, w);
}

XRT_GUEST_ROUTINE(sym::Unit28_201_Update, Unit28_201Update);

}  // namespace orvane::module
