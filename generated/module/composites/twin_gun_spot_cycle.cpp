// The type 1a-10 enemy's spot-cycle volley as the common build has it.
// Three schedules run side by side: bursts of fan-group volleys whose spot
// cycles through four places about the glow points Q (part 17's) and P
// (part 18's), each burst end opening the part; two series of ten aimed
// fans from below the body, the part closing after each; and a sweep of six
// fans from about Q and P that turns slowly toward the target. The task ends
// with the last fan of the second series.

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace twin_gun_spot_cycle {

using namespace twin_gun_shots;
using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct SpotCycleBlock {
  be<int32_t> sweep_countdown;  // +0
  be<int32_t> unread_4;         // 128
  be<int32_t> sweep_interval;   // +8
  be<int32_t> sweeps_left;      // +12: re-aimed when it goes below 0
  be<int32_t> sweeps;           // +16: its reload
  be<int32_t> aimed_countdown;  // +20: 0 while no series runs
  be<int32_t> aimed_left;       // +24: 9 down to 0
  be<int32_t> series_left;      // +28
  be<int32_t> aimed_speed;      // +32: less the fans left
  be<int32_t> aimed_count;      // +36: up to 21
  be<int32_t> next_count;       // +40: up to 21
  be<int32_t> aimed_spacing;    // +44
  be<int32_t> close_countdown;  // +48: 0 while none is due
  be<int32_t> sweep_first;      // +52
  be<int32_t> sweep_second;     // +56
  be<int32_t> sweep_centre;     // +60
  be<int32_t> aimed_angle;      // +64
  be<int32_t> group_count;      // +68
  be<int32_t> group_spacing;    // +72
  be<int32_t> volley_speed;     // +76
  be<int32_t> order;            // +80
  be<int32_t> unread_84;        // 15
  be<int32_t> sweep_speed;      // +88
  be<int32_t> sweep_speed_reload;  // +92
  be<int32_t> unread_96;        // 0
  be<int32_t> volley_countdown;    // +100
  be<int32_t> burst_pause;         // +104
  be<int32_t> volley_interval;     // +108
  be<int32_t> volley_index;        // +112
  be<int32_t> first_index;         // +116
  be<int32_t> last_index;          // +120
};
XRT_CHECK_OFFSET(SpotCycleBlock, close_countdown, 48);
XRT_CHECK_OFFSET(SpotCycleBlock, aimed_angle, 64);
XRT_CHECK_OFFSET(SpotCycleBlock, order, 80);
XRT_CHECK_OFFSET(SpotCycleBlock, sweep_speed, 88);
XRT_CHECK_OFFSET(SpotCycleBlock, volley_countdown, 100);
XRT_CHECK_OFFSET(SpotCycleBlock, last_index, 120);
XRT_CHECK_SIZE(SpotCycleBlock, 124);

constexpr int32_t kDx = 0x180000, kDy = 0xE0000;
constexpr int32_t kBodyDrop = 0x340000;
constexpr int32_t kVolleyKind = 61, kAimedKind = 58, kSweepKind = 15;
constexpr int32_t kCountTop = 21;

FiringPoint Q(gp<Type1a10Work> w, int32_t dx = 0, int32_t dy = 0) {
  return ShiftedPoint(w->Tail().anchors.part17, dx, dy);
}
FiringPoint P(gp<Type1a10Work> w, int32_t dx = 0, int32_t dy = 0) {
  return ShiftedPoint(w->Tail().anchors.part18, dx, dy);
}

// The spot of volley index m (modulo 4): order 1 starts beside Q, order 0
// beside P.
FiringPoint Spot(gp<Type1a10Work> w, int32_t m, bool order) {
  switch (m) {
    case 0:
      return order ? Q(w, kDx, -kDy) : P(w, -kDx, -kDy);
    case 1:
      return order ? P(w, -kDx, -kDy) : Q(w, kDx, -kDy);
    case 2:
      return order ? Q(w) : P(w);
    default:
      return order ? P(w) : Q(w);
  }
}

// A fan request, unless fire is held; `outer` adds the group words.
void FanRequest(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed, int32_t angle,
                int32_t count, int32_t spacing, const SpotCycleBlock* outer = nullptr) {
  if (PoolNoFire(c)) return;
  const int32_t ways = outer ? outer->group_count.get() : 0, way_spacing = outer ? outer->group_spacing.get() : 0;
  TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, speed, angle}, [&](gp<BulletRequest> r) {
    CarryWords(count, spacing)(r);
    if (outer) {
      r->ways = static_cast<uint16_t>(ways);
      r->way_spacing = static_cast<uint16_t>(way_spacing);
    }
  });
}

void Volley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, SpotCycleBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.volley_countdown)) return;
  b.volley_countdown = b.volley_interval.get();
  const FiringPoint e = Spot(w, b.volley_index.get() % 4, b.order.get() != 0);
  const int32_t a = AimFromGunPoint(c, owner, e);
  const int32_t speed = b.volley_speed.get();
  FanRequest(c, owner, kVolleyKind, e, speed, a, 7, 12, &b);
  FanRequest(c, owner, kVolleyKind, e, SubWrap(speed, 8), a, 6, 18, &b);
  b.volley_index = AddWrap(b.volley_index.get(), 1);
  if (b.last_index.get() >= b.volley_index.get()) return;
  // The burst is over: the next starts from the first spot in a new order,
  // is longer, and an aimed series follows; the part opens.
  b.volley_interval = 76;
  b.group_count = 4;
  b.group_spacing = 2;
  b.volley_index = b.first_index.get();
  b.volley_countdown = b.burst_pause.get();
  b.volley_speed = -34;
  b.order = RandomUpTo(c, 1);
  b.aimed_countdown = 32;
  b.last_index = AddWrap(b.last_index.get(), Build().twin_gun_sub_task_rules.spot_cycle_burst_growth);
  b.aimed_left = 9;
  StartPartAnimation(c, manager, sym::PartModeOneStarter);
}

// The aimed series; true when its last fan has ended the task's pattern.
bool AimedSeries(GuestContext& c, gp<ObjectRecord> owner, SpotCycleBlock& b, gp<Type1a10Work> w) {
  if (b.aimed_countdown.get() == 0) return false;
  b.aimed_countdown = SubWrap(b.aimed_countdown.get(), 1);
  if (b.aimed_countdown.get() >= 1) return false;
  const FiringPoint r{w->x.get(), AddWrap(w->y.get(), kBodyDrop)};
  // All ten fans of a series fly the way the first was aimed.
  if (b.aimed_left.get() == 9) b.aimed_angle = AimFromGunPoint(c, owner, r);
  FanRequest(c, owner, kAimedKind, r, SubWrap(b.aimed_speed.get(), b.aimed_left.get()), b.aimed_angle.get(),
             b.aimed_count.get(), b.aimed_spacing.get());
  b.aimed_count = Min(AddWrap(b.aimed_count.get(), 1), kCountTop);
  b.aimed_left = SubWrap(b.aimed_left.get(), 1);
  if (b.aimed_left.get() >= 0) {
    b.aimed_countdown = 6;
    return false;
  }
  b.series_left = SubWrap(b.series_left.get(), 1);
  if (b.series_left.get() < 0) return true;
  b.next_count = Min(AddWrap(b.next_count.get(), 1), kCountTop);
  b.aimed_count = b.next_count.get();
  if (b.aimed_spacing.get() < 7) b.aimed_spacing = 6;
  b.close_countdown = 32;
  return false;
}

void Sweep(GuestContext& c, gp<ObjectRecord> owner, SpotCycleBlock& b, gp<Type1a10Work> w) {
  if (!CountDown(b.sweep_countdown)) return;
  b.sweep_countdown = b.sweep_interval.get();
  b.sweep_first = SubWrap(b.sweep_centre.get(), 24);
  b.sweep_second = AddWrap(b.sweep_centre.get(), 24);
  const int32_t first = b.sweep_first.get(), second = b.sweep_second.get();
  const int32_t speed = b.sweep_speed.get();
  auto fan = [&](FiringPoint at, int32_t angle) { FanRequest(c, owner, kSweepKind, at, speed, angle, 7, 36); };
  fan(P(w, -kDx, -kDy), first);
  fan(Q(w, kDx, -kDy), second);
  fan(P(w), SubWrap(first, 8));
  fan(Q(w), AddWrap(second, 8));
  fan(P(w, kDx, kDy), SubWrap(first, 16));
  fan(Q(w, -kDx, kDy), AddWrap(second, 16));
  b.sweeps_left = SubWrap(b.sweeps_left.get(), 1);
  if (b.sweeps_left.get() >= 0) return;
  // The centre turns a little toward the aim from the body.
  const uint32_t aim = static_cast<uint32_t>(AimFromGunPoint(c, owner, FiringPoint{w->x.get(), w->y.get()}));
  b.sweep_centre = TurnSubTaskAngle(c, aim, b.sweep_centre.get(), 2);
  b.sweep_countdown = 16;
  b.sweeps_left = b.sweeps.get();
  b.sweep_speed = b.sweep_speed_reload.get();
}

uint32_t Starter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<SpotCycleBlock>(c, owner, manager, handle, sym::FourPointFanWorker, [&](SpotCycleBlock& b) {
    b.order = Draw(c) & 1;
    b.sweep_countdown = 16;
    b.unread_4 = 128;
    b.sweep_interval = 3;
    b.sweeps_left = 1;
    b.sweeps = 1;
    b.aimed_countdown = 0;
    b.series_left = 1;
    b.aimed_speed = -5;
    b.aimed_count = 7;
    b.next_count = 7;
    b.aimed_spacing = 14;
    b.close_countdown = 0;
    b.sweep_centre = 256;
    b.aimed_angle = 256;
    b.group_count = 4;
    b.group_spacing = 2;
    b.volley_speed = -34;
    b.unread_84 = 15;
    b.sweep_speed = -33;
    b.sweep_speed_reload = -33;
    b.unread_96 = 0;
    b.volley_countdown = 96;
    b.burst_pause = 128;
    b.volley_interval = 76;
    b.volley_index = 0;
    b.first_index = 0;
    b.last_index = Build().twin_gun_sub_task_rules.spot_cycle_last_index;
    // The linked part takes hits while the volley runs.
    ArmLinkedHitEntry(*Type1a10WorkOf(owner));
  });
}

uint32_t Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpotCycleBlock>(run, [&](gp<SpotCycleBlock> block) -> uint32_t {
    SpotCycleBlock& b = *block;
    const gp<Type1a10Work> w = Type1a10WorkOf(owner);
    Volley(c, owner, manager, b, w);
    if (AimedSeries(c, owner, b, w)) {
      // The last fan of the second series ends the task; nothing more runs.
      run.End();
      return 1;
    }
    if (b.close_countdown.get() != 0) {
      b.close_countdown = SubWrap(b.close_countdown.get(), 1);
      if (b.close_countdown.get() < 1) StartPartAnimation(c, manager, sym::PartModeThreeStarter);
    }
    Sweep(c, owner, b, w);
    return 1;
  });
}

}  // namespace twin_gun_spot_cycle
}  // namespace

uint32_t SpotCycleVolleyStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_spot_cycle::Starter(c, object, manager, handle);
}
uint32_t SpotCycleVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_spot_cycle::Worker(c, object, manager, handle);
}

}  // namespace orvane::module
