// The type 1a-10 enemy's six-point and four-point fans: two attack steps
// of its sequencers. Each worker runs four activities on their own
// countdowns, in order: fans from points taken in turn about the two base
// points, the low fans from below the body that end the task after their
// second series, the part animation after the first series, and the side
// volleys.
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group1a_point_fans {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The points about the two base points (B0 part 17's glow, B1 part 18's).
constexpr int32_t kOut = 0x180000, kUp = 0xE0000;
constexpr int32_t kLowDrop = 0x340000;  // the low fans start 52 pixels below the body

FiringPoint B0(gp<Type1a10Work> w, int32_t dx = 0, int32_t dy = 0) { return ShiftedPoint(w->Tail().anchors.part17, dx, dy); }
FiringPoint B1(gp<Type1a10Work> w, int32_t dx = 0, int32_t dy = 0) { return ShiftedPoint(w->Tail().anchors.part18, dx, dy); }

// The fan point of index k in the cycle (k outside the table fires from B1);
// `order` 1 mirrors the cycle.
FiringPoint FanPoint(gp<Type1a10Work> w, int32_t k, int32_t order) {
  const bool mirrored = order != 0;
  switch (k) {
    case 0:
      return mirrored ? B0(w, kOut, -kUp) : B1(w, -kOut, -kUp);
    case 1:
      return mirrored ? B1(w, -kOut, -kUp) : B0(w, kOut, -kUp);
    case 2:
      return mirrored ? B0(w) : B1(w);
    case 3:
      return mirrored ? B1(w) : B0(w);
    case 4:
      return mirrored ? B0(w, -0x100000, kUp) : B1(w, 0x100000, kUp);
    case 5:
      return mirrored ? B1(w, 0x100000, kUp) : B0(w, -0x100000, kUp);
    default:
      return B1(w);
  }
}

void Fire(GuestContext& c, gp<ObjectRecord> owner, uint32_t kind, FiringPoint at, int32_t speed, int32_t direction,
          int32_t count, int32_t step) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, speed, direction, count, step, 0);
}

// The common build's six-point fans run as the base build's do with the
// player-state byte set, and make every bullet a fan request of their own,
// held back only by the no-fire word.
bool SixPlayers(const GuestContext& c) { return CommonTwinGunRingSteps() || PlayerStateSet(c); }
void SixFire(GuestContext& c, gp<ObjectRecord> owner, uint32_t kind, FiringPoint at, int32_t speed,
             int32_t direction, int32_t count, int32_t step) {
  if (CommonTwinGunRingSteps()) {
    InlinePoolShot(c, owner.address(), PoolShot{static_cast<int32_t>(kind), at.x, at.y, speed, direction}, count,
                   step);
  } else {
    Fire(c, owner, kind, at, speed, direction, count, step);
  }
}

int32_t Aim(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at) {
  return static_cast<int32_t>(AimFromGunPoint(c, owner, at));
}

// A countdown that idles at 0: when armed, lowered by one; true when it
// reached 0 or less.
bool ArmedCountDown(be<int32_t>& countdown) {
  if (countdown.get() == 0) return false;
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() <= 0;
}

// ---- six-point fans ---------------------------------------------------------------

struct SixFanBlock {
  be<int32_t> side_countdown;  // +0
  be<int32_t> unread_4;
  be<int32_t> side_period;                     // +8: not below 14 after a segment
  be<int32_t> side_left, side_volleys;         // +12, +16
  be<int32_t> low_countdown;                   // +20: 0 idle
  be<int32_t> low_left;                        // +24: 1, then 0
  be<int32_t> low_series_left;                 // +28
  be<int32_t> low_speed, low_count, low_step;  // +32, +36, +40
  be<int32_t> anim_countdown;                  // +44: 0 idle
  be<int32_t> side_low, side_high;             // +48, +52: the side aim less and plus 8
  be<int32_t> fan_count, fan_step, fan_speed;  // +56, +60, +64: speed less 16 when fired
  be<int32_t> order;                           // +68
  be<int32_t> unread_72;
  be<int32_t> side_speed, next_side_speed;  // +76, +80
  be<int32_t> unread_84;
  be<int32_t> fan_countdown, cycle_pause, fan_interval;  // +88, +92, +96
  be<int32_t> fan_index, first_index, last_index;        // +100, +104, +108
  uint8_t unread_112;
  uint8_t unused_113[11];
};
XRT_CHECK_OFFSET(SixFanBlock, low_countdown, 20);
XRT_CHECK_OFFSET(SixFanBlock, anim_countdown, 44);
XRT_CHECK_OFFSET(SixFanBlock, fan_count, 56);
XRT_CHECK_OFFSET(SixFanBlock, side_speed, 76);
XRT_CHECK_OFFSET(SixFanBlock, fan_countdown, 88);
XRT_CHECK_OFFSET(SixFanBlock, last_index, 108);
XRT_CHECK_OFFSET(SixFanBlock, unread_112, 112);
XRT_CHECK_SIZE(SixFanBlock, 124);

constexpr uint32_t kSixFanKind = 59, kSixLowKind = 46, kSixSideKind = 19;

void FillSixFan(GuestContext& c, SixFanBlock& b) {
  b.side_countdown = 16;
  b.unread_4 = 128;
  b.side_period = 36;
  b.side_left = 5;
  b.side_volleys = 5;
  b.low_countdown = 0;
  b.low_series_left = 1;
  b.low_speed = 10;
  b.low_count = 7;
  b.low_step = 12;
  b.anim_countdown = 0;
  b.fan_count = 5;
  b.fan_step = 16;
  b.fan_speed = -28;
  // Two draws of 0..1. The base build keeps the first as the point order
  // and the second in the unread byte; the common build keeps the second in
  // both.
  const int32_t first = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  const int32_t second = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  b.order = CommonTwinGunRingSteps() ? second : first;
  b.unread_112 = static_cast<uint8_t>(second);
  b.unread_72 = 19;
  b.side_speed = -15;
  b.next_side_speed = -15;
  b.unread_84 = 0;
  b.fan_countdown = 96;
  b.cycle_pause = 192;
  b.fan_interval = 28;
  b.fan_index = 0;
  b.first_index = 0;
  b.last_index = 11;
}

void SixPointFans(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, SixFanBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.fan_countdown)) return;
  b.fan_countdown = b.fan_interval.get();
  const FiringPoint e = FanPoint(w, b.fan_index.get() % 6, b.order.get());
  const int32_t a = Aim(c, owner, e);
  const bool players = SixPlayers(c);
  SixFire(c, owner, kSixFanKind, e, SubWrap(b.fan_speed.get(), 16), a,
       players ? b.fan_count.get() : SubWrap(b.fan_count.get(), 3),
       players ? b.fan_step.get() : AddWrap(b.fan_step.get(), 30));
  b.fan_index = AddWrap(b.fan_index.get(), 1);
  if (b.last_index.get() < b.fan_index.get()) {
    // The cycle ends: it starts over in a new order, the part opens and the
    // low fans are armed.
    b.fan_interval = 28;
    b.fan_count = 5;
    b.fan_step = 16;
    b.fan_index = b.first_index.get();
    b.fan_countdown = b.cycle_pause.get();
    b.fan_speed = -28;
    b.order = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
    b.low_countdown = 24;
    b.low_left = 1;
    StartPartAnimation(c, manager, sym::StartPartModeAnimC);
  } else if (b.fan_index.get() == 6) {
    b.fan_speed = 0;
    b.fan_step = 12;
    b.fan_interval = 10;
    b.fan_countdown = 72;
    b.fan_count = 3;
  } else if (b.fan_index.get() == 12) {
    b.fan_speed = 28;
    b.fan_step = 4;
    b.fan_interval = 7;
    b.fan_countdown = 56;
    b.fan_count = 3;
  }
}

// True when the last series is done and the task is to end.
bool SixLowFans(GuestContext& c, gp<ObjectRecord> owner, SixFanBlock& b, gp<Type1a10Work> w) {
  if (!ArmedCountDown(b.low_countdown)) return false;
  const FiringPoint p{w->x.get(), AddWrap(w->y.get(), kLowDrop)};
  // The series' first fan flies straight down, the second is aimed.
  const int32_t left = b.low_left.get();
  const int32_t a = left == 1 ? 256 : Aim(c, owner, p);
  const int32_t speed = SubWrap(b.low_speed.get(), MulWrap(35, left));
  const int32_t step = AddWrap(MulWrap(4, left), b.low_step.get());
  if (SixPlayers(c)) {
    SixFire(c, owner, kSixLowKind, p, SubWrap(speed, 16), a, b.low_count.get(), step);
  } else {
    SixFire(c, owner, kSixLowKind, p, SubWrap(speed, 31), a, SubWrap(b.low_count.get(), 4), AddWrap(step, 15));
  }
  b.low_count = AddWrap(b.low_count.get(), 4);
  b.low_left = SubWrap(left, 1);
  if (b.low_left.get() >= 0) {
    b.low_countdown = 32;
    return false;
  }
  b.low_series_left = SubWrap(b.low_series_left.get(), 1);
  if (b.low_series_left.get() < 0) return true;
  b.anim_countdown = 32;
  b.low_speed = AddWrap(b.low_speed.get(), 10);
  b.low_step = SubWrap(b.low_step.get(), 2);
  return false;
}

void SixSideVolleys(GuestContext& c, gp<ObjectRecord> owner, SixFanBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.side_countdown)) return;
  b.side_countdown = b.side_period.get();
  const int32_t a = Aim(c, owner, FiringPoint{w->x.get(), w->y.get()});
  b.side_high = AddWrap(a, 8);
  b.side_low = SubWrap(a, 8);
  const int32_t s = b.side_speed.get();
  const bool players = SixPlayers(c);
  auto shot = [&](FiringPoint at, int32_t speed, int32_t direction) {
    SixFire(c, owner, kSixSideKind, at, speed, direction, 1, 16);
  };
  shot(B1(w, -kOut, -kUp), SubWrap(s, 16), AddWrap(a, 24));
  shot(B0(w, kOut, -kUp), SubWrap(s, 16), SubWrap(a, 24));
  if (players) {
    shot(B1(w, -0x40000, 0), SubWrap(s, 8), AddWrap(a, 8));
    shot(B0(w, 0x40000, 0), SubWrap(s, 8), SubWrap(a, 8));
  }
  shot(B1(w, 0xC0000, kUp), s, SubWrap(a, 8));
  shot(B0(w, -0xC0000, kUp), s, AddWrap(a, 8));
  b.side_left = SubWrap(b.side_left.get(), 1);
  if (b.side_left.get() >= 0) return;
  ToggleTargetPlayer(owner);
  const int32_t period = SubWrap(b.side_period.get(), 6);
  b.side_period = period <= 14 ? 14 : period;
  b.side_countdown = 40;
  b.next_side_speed = AddWrap(b.next_side_speed.get(), 3);
  b.side_speed = b.next_side_speed.get();
  b.side_left = b.side_volleys.get();
}

uint32_t SixFanStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SixFanBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  SixPointFans(c, owner, run.manager(), b, w);
  const bool done = SixLowFans(c, owner, b, w);
  // The common build ends the task at once, before the frame's later
  // activities, which then don't run.
  if (done && CommonTwinGunRingSteps()) {
    run.End();
    return 1;
  }
  if (ArmedCountDown(b.anim_countdown)) StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
  SixSideVolleys(c, owner, b, w);
  // Killing the task frees the block, so the frame's last activities run
  // on it first and the task ends after them.
  if (done) run.End();
  return 1;
}

// ---- four-point fans ----------------------------------------------------------------

struct FourFanBlock {
  be<int32_t> side_countdown;  // +0
  be<int32_t> unread_4;
  be<int32_t> side_period;                // +8
  be<int32_t> side_left, side_volleys;    // +12, +16
  be<int32_t> low_countdown;              // +20: 0 idle
  be<int32_t> low_left;                   // +24: 9 down to 0
  be<int32_t> low_series_left;            // +28
  be<int32_t> low_speed;                  // +32
  be<int32_t> low_count, next_low_count;  // +36, +40: up to 21
  be<int32_t> low_step;                   // +44
  be<int32_t> anim_countdown;             // +48: 0 idle
  be<int32_t> side_first, side_second;    // +52, +56
  be<int32_t> side_reference;             // +60
  be<int32_t> low_direction;              // +64: aimed at a series' first fan
  be<int32_t> fan_a1, fan_a2;             // +68, +72
  be<int32_t> fan_speed;                  // +76
  be<int32_t> order;                      // +80
  be<int32_t> unread_84;
  be<int32_t> side_speed, side_speed_reload;  // +88, +92
  be<int32_t> unread_96;
  be<int32_t> fan_countdown, cycle_pause, fan_interval;  // +100, +104, +108
  be<int32_t> fan_index, first_index, last_index;        // +112, +116, +120: the last grows by 2 a cycle
};
XRT_CHECK_OFFSET(FourFanBlock, anim_countdown, 48);
XRT_CHECK_OFFSET(FourFanBlock, low_direction, 64);
XRT_CHECK_OFFSET(FourFanBlock, order, 80);
XRT_CHECK_OFFSET(FourFanBlock, side_speed, 88);
XRT_CHECK_OFFSET(FourFanBlock, fan_countdown, 100);
XRT_CHECK_OFFSET(FourFanBlock, last_index, 120);
XRT_CHECK_SIZE(FourFanBlock, 124);

constexpr uint32_t kFourFanKind = 61, kFourLowKind = 58, kFourSideKind = 15;
constexpr int32_t kLowCountTop = 21;

void FillFourFan(GuestContext& c, FourFanBlock& b) {
  b.side_countdown = 16;
  b.unread_4 = 128;
  b.side_period = 3;
  b.side_left = 1;
  b.side_volleys = 1;
  b.low_countdown = 0;
  b.low_series_left = 1;
  b.low_speed = -5;
  b.low_count = 7;
  b.next_low_count = 7;
  b.low_step = 14;
  b.anim_countdown = 0;
  b.side_reference = 256;
  b.low_direction = 256;
  b.fan_a1 = 4;
  b.fan_a2 = 2;
  b.fan_speed = -34;
  b.order = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  b.unread_84 = 15;
  b.side_speed = -33;
  b.side_speed_reload = -33;
  b.unread_96 = 0;
  b.fan_countdown = 96;
  b.cycle_pause = 128;
  b.fan_interval = 76;
  b.fan_index = 0;
  b.first_index = 0;
  b.last_index = 5;
}

void FourPointFans(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, FourFanBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.fan_countdown)) return;
  b.fan_countdown = b.fan_interval.get();
  const int32_t k = b.fan_index.get() % 4;
  const FiringPoint e = FanPoint(w, k, b.order.get());
  const int32_t a = Aim(c, owner, e);
  const bool players = PlayerStateSet(c);
  const int32_t a1 = players ? b.fan_a1.get() : 2;
  const int32_t speed = b.fan_speed.get();
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kFourFanKind, e.x, e.y, speed, a, a1, b.fan_a2.get(), 7,
         players ? 12 : 27, 0);
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kFourFanKind, e.x, e.y, SubWrap(speed, 8), a, a1, b.fan_a2.get(), 6,
         players ? 18 : 33, 0);
  b.fan_index = AddWrap(b.fan_index.get(), 1);
  if (b.last_index.get() >= b.fan_index.get()) return;
  // The cycle ends: the next is two pairs longer, in a new order; the part
  // opens and the low fans are armed.
  b.fan_interval = 76;
  b.fan_a1 = 4;
  b.fan_a2 = 2;
  b.fan_index = b.first_index.get();
  b.fan_countdown = b.cycle_pause.get();
  b.fan_speed = -34;
  b.order = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  b.low_countdown = 32;
  b.last_index = AddWrap(b.last_index.get(), 2);
  b.low_left = 9;
  StartPartAnimation(c, manager, sym::StartPartModeAnimC);
}

// True when the last series is done and the task is to end.
bool FourLowFans(GuestContext& c, gp<ObjectRecord> owner, FourFanBlock& b, gp<Type1a10Work> w) {
  if (!ArmedCountDown(b.low_countdown)) return false;
  const FiringPoint p{w->x.get(), AddWrap(w->y.get(), kLowDrop)};
  // All ten fans of a series fly the way the first was aimed.
  if (b.low_left.get() == 9) b.low_direction = Aim(c, owner, p);
  const int32_t speed = SubWrap(b.low_speed.get(), b.low_left.get());
  if (PlayerStateSet(c)) {
    Fire(c, owner, kFourLowKind, p, speed, b.low_direction.get(), b.low_count.get(), b.low_step.get());
  } else {
    Fire(c, owner, kFourLowKind, p, SubWrap(speed, 10), b.low_direction.get(), b.low_count.get() / 3,
         MulWrap(3, b.low_step.get()));
  }
  b.low_count = AddWrap(b.low_count.get(), 1) > kLowCountTop ? kLowCountTop : AddWrap(b.low_count.get(), 1);
  b.low_left = SubWrap(b.low_left.get(), 1);
  if (b.low_left.get() >= 0) {
    b.low_countdown = 6;
    return false;
  }
  b.low_series_left = SubWrap(b.low_series_left.get(), 1);
  if (b.low_series_left.get() < 0) return true;
  b.next_low_count =
      AddWrap(b.next_low_count.get(), 1) > kLowCountTop ? kLowCountTop : AddWrap(b.next_low_count.get(), 1);
  b.low_count = b.next_low_count.get();
  b.anim_countdown = 32;
  return false;
}

void FourSideVolleys(GuestContext& c, gp<ObjectRecord> owner, FourFanBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.side_countdown)) return;
  b.side_countdown = b.side_period.get();
  const bool players = PlayerStateSet(c);
  const int32_t ref = b.side_reference.get();
  b.side_first = SubWrap(ref, players ? 24 : 19);
  b.side_second = AddWrap(ref, players ? 24 : 29);
  const int32_t count = players ? 7 : 2, step = players ? 36 : 81;
  const int32_t o1 = players ? 8 : 16, o2 = players ? 16 : 32;
  const int32_t first = b.side_first.get(), second = b.side_second.get();
  const int32_t speed = b.side_speed.get();
  auto shot = [&](FiringPoint at, int32_t direction) {
    Fire(c, owner, kFourSideKind, at, speed, direction, count, step);
  };
  shot(B1(w, -kOut, -kUp), first);
  shot(B0(w, kOut, -kUp), second);
  shot(B1(w), SubWrap(first, o1));
  shot(B0(w), AddWrap(second, o1));
  shot(B1(w, kOut, kUp), SubWrap(first, o2));
  shot(B0(w, -kOut, kUp), AddWrap(second, o2));
  b.side_left = SubWrap(b.side_left.get(), 1);
  if (b.side_left.get() >= 0) return;
  // The segment ends: the reference turns a little toward the aim from the
  // body.
  const uint32_t a = AimFromGunPoint(c, owner, FiringPoint{w->x.get(), w->y.get()});
  b.side_reference = TurnSubTaskAngle(c, a, b.side_reference.get(), 2);
  b.side_countdown = 16;
  b.side_left = b.side_volleys.get();
  b.side_speed = b.side_speed_reload.get();
}

uint32_t FourFanStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, FourFanBlock& b) {
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  FourPointFans(c, owner, run.manager(), b, w);
  const bool done = FourLowFans(c, owner, b, w);
  if (ArmedCountDown(b.anim_countdown)) StartPartAnimation(c, run.manager(), sym::StartPartModeAnimD);
  FourSideVolleys(c, owner, b, w);
  // As with the six-point fans: the block's last uses first, then the end.
  if (done) run.End();
  return 1;
}

template <typename Block, typename Fill>
uint32_t StartPointFan(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                       Fill&& fill) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<Block>(c, owner, manager, handle, worker, [&](Block& b) {
    fill(c, b);
    ArmLinkedHitEntry(*Type1a10WorkOf(owner));
  });
}

template <typename Block, typename Step>
uint32_t RunPointFan(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(c, owner, run, *b); });
}

uint32_t StartSixPointFan(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartPointFan<SixFanBlock>(c, object, manager, handle, sym::SixPointFanWorker, FillSixFan);
}
uint32_t SixPointFanWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPointFan<SixFanBlock>(c, object, manager, handle, SixFanStep);
}

uint32_t StartFourPointFan(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartPointFan<FourFanBlock>(c, object, manager, handle, sym::FourPointFanWorker, FillFourFan);
}
uint32_t FourPointFanWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPointFan<FourFanBlock>(c, object, manager, handle, FourFanStep);
}

}  // namespace group1a_point_fans
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSixPointFan, group1a_point_fans::StartSixPointFan);
XRT_GUEST_ROUTINE(sym::SixPointFanWorker, group1a_point_fans::SixPointFanWorker);
// The common build's libraries carry their own forms of these steps.
ORVANE_ROUTINE_VERSIONS(sym::StartFourPointFan, &BuildDescriptor::twin_gun_sub_tasks, &group1a_point_fans::StartFourPointFan, &SpotCycleVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::FourPointFanWorker, &BuildDescriptor::twin_gun_sub_tasks, &group1a_point_fans::FourPointFanWorker, &SpotCycleVolleyWorker);

}  // namespace orvane::module
