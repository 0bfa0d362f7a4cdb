// The type 1a-10 enemy's twin-point barrage and arc volleys: two attack
// steps of its second sequencer, each a starter and a worker on the owner's
// 30-record pool.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include <cstring>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace {
namespace group1a_barrage_steps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the twin-point barrage ------------------------------------------------------

struct BarrageBlock {
  be<int32_t> sweep_countdown;  // +0
  uint8_t unused_4[4];
  be<int32_t> sweep_period;  // +8
  be<int32_t> sweep_left;    // +12: volleys left in the segment
  be<int32_t> sweep_set;     // +16: never read
  uint8_t unused_20[4];
  be<int32_t> direction_a, direction_b;  // +24, +28
  uint8_t unused_32[4];
  be<int32_t> speed_a, speed_b;  // +36, +40: less 16 when fired
  uint8_t unused_44[16];
  be<int32_t> turn_a, turn_b;                               // +60 added, +64 taken off
  be<int32_t> random_bit;                                   // +68: never read
  be<int32_t> stage_countdown;                              // +72
  be<int32_t> stage_left;                                   // +76: volleys left in the stage
  be<int32_t> opening_volleys;                              // +80: of a restarted cycle
  be<int32_t> cycles_left;                                  // +84
  be<int32_t> opening_speed, opening_reload, opening_step;  // +88, +92, +96
  be<int32_t> burst_interval;                               // +100
  uint8_t unused_104[4];
  be<int32_t> burst_volleys;                          // +108: reload of +76
  be<int32_t> burst_stages_left;                      // +112
  be<int32_t> burst_speed, burst_reload, burst_step;  // +116, +120, +124
  be<int32_t> bursting;                               // +128: 0 opening, 1 bursts
  uint8_t unused_132[4];
};
XRT_CHECK_OFFSET(BarrageBlock, direction_a, 24);
XRT_CHECK_OFFSET(BarrageBlock, speed_a, 36);
XRT_CHECK_OFFSET(BarrageBlock, turn_a, 60);
XRT_CHECK_OFFSET(BarrageBlock, stage_countdown, 72);
XRT_CHECK_OFFSET(BarrageBlock, burst_interval, 100);
XRT_CHECK_OFFSET(BarrageBlock, burst_volleys, 108);
XRT_CHECK_OFFSET(BarrageBlock, bursting, 128);
XRT_CHECK_SIZE(BarrageBlock, 136);

constexpr uint32_t kSweepKind = 46, kLineKind = 19, kFanKind = 37;
constexpr int32_t kFanSteps = 19, kFanRadius = 640, kFanSpeed = -48;

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// Gun point A is part 22's glow, gun point B part 21's.
FiringPoint GunA(gp<ObjectRecord> owner) { return FiringPoint(Type1a10WorkOf(owner)->Tail().anchors.part22); }
FiringPoint GunB(gp<ObjectRecord> owner) { return FiringPoint(Type1a10WorkOf(owner)->Tail().anchors.part21); }

// The two pairs' turns: s for A and t for B, both one way or both the other.
void DrawTurns(GuestContext& c, BarrageBlock& b, bool backward) {
  const int32_t s = 6 + Draw(c, 6);
  const int32_t t = 6 + Draw(c, 6);
  b.turn_a = backward ? -s : s;
  b.turn_b = backward ? -t : t;
}

void FillBarrage(GuestContext& c, BarrageBlock& b) {
  const bool players = PlayerStateSet(c);
  b.sweep_left = 59;
  b.sweep_set = 59;
  b.speed_a = -20 + Draw(c, 3);
  b.speed_b = -20 + Draw(c, 3);
  const int32_t s = 6 + Draw(c, 6);
  const int32_t t = 6 + Draw(c, 6);
  const bool backward = Draw(c, 1) == 1;
  b.turn_a = backward ? -s : s;
  b.turn_b = backward ? -t : t;
  b.direction_b = Draw(c, 511);
  // A bitwise AND of the two values, as the game has it.
  b.direction_a = AddWrap(b.direction_b.get(), 128) & (479 + Draw(c, 63));
  b.random_bit = Draw(c, 1);
  b.sweep_countdown = players ? 32 : 64;
  b.sweep_period = players ? 6 : 12;
  b.stage_countdown = 96;
  b.stage_left = players ? 3 : 1;
  b.opening_volleys = players ? 3 : -1;
  b.cycles_left = 0;
  b.opening_speed = 0;
  b.opening_reload = 0;
  b.bursting = 0;
  b.opening_step = players ? -5 : -3;
  b.burst_interval = 20;
  b.burst_volleys = players ? 5 : -1;
  b.burst_stages_left = 1;
  b.burst_speed = 4;
  b.burst_reload = 4;
  b.burst_step = players ? -7 : -3;
}

// The last stage of a cycle, before the closing fan: the sweep fires only
// downward (directions 128 to 384).
bool LastStage(const BarrageBlock& b) {
  return b.stage_left.get() == 0 && b.burst_stages_left.get() == 0 && b.cycles_left.get() == 0;
}

void SweepPair(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at, int32_t speed, int32_t direction, bool window) {
  for (const int32_t d : {direction, AddWrap(direction, 256)}) {
    const int32_t reduced = d & 511;
    if (window && (reduced < 128 || reduced > 384)) continue;
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kSweepKind, at.x, at.y, speed, d, 0);
  }
}

void Sweep(GuestContext& c, gp<ObjectRecord> owner, BarrageBlock& b) {
  if (!CountDown(b.sweep_countdown)) return;
  b.sweep_countdown = AddWrap(b.sweep_period.get(), PlayerStateSet(c) ? 0 : 5);
  const bool window = LastStage(b);
  SweepPair(c, owner, GunA(owner), SubWrap(b.speed_a.get(), 16), b.direction_a.get(), window);
  SweepPair(c, owner, GunB(owner), SubWrap(b.speed_b.get(), 16), b.direction_b.get(), window);
  b.sweep_left = SubWrap(b.sweep_left.get(), 1);
  b.direction_a = AddWrap(b.direction_a.get(), b.turn_a.get()) & 511;
  b.direction_b = SubWrap(b.direction_b.get(), b.turn_b.get()) & 511;
  if (b.sweep_left.get() >= 0) return;
  // The segment ends: a shorter period, faster pairs, and both turns reverse.
  b.sweep_period = b.sweep_period.get() - 1 < 3 ? 3 : b.sweep_period.get() - 1;
  b.speed_a = AddWrap(b.speed_a.get(), 3) > -4 ? -4 : AddWrap(b.speed_a.get(), 3);
  b.speed_b = AddWrap(b.speed_b.get(), 3) > -4 ? -4 : AddWrap(b.speed_b.get(), 3);
  b.sweep_left = 59 + 2 * Draw(c, 19);
  DrawTurns(c, b, b.turn_a.get() > 0);
  b.sweep_countdown = 6;
}

// A line of `count` bullets from `at` along `direction`, each `step` faster
// than the one before.
void Line(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at, int32_t count, int32_t base, int32_t step,
          int32_t direction) {
  for (int32_t i = 0; i < count; ++i) {
    FireGunPointPoolShot(c, owner, kLineKind, at, AddWrap(base, MulWrap(i, step)), direction);
  }
}

// The two fans that close a cycle: 19 bullets from each gun, starting 640
// out on the far side of it, the two fans opening in opposite senses.
void ClosingFan(GuestContext& c, gp<ObjectRecord> owner) {
  const FiringPoint gb = GunB(owner), ga = GunA(owner);
  const int32_t ab = static_cast<int32_t>(AimFromGunPoint(c, owner, gb));
  const int32_t aa = static_cast<int32_t>(AimFromGunPoint(c, owner, ga));
  auto fire = [&](FiringPoint gun, int32_t direction) {
    const uint32_t back = static_cast<uint32_t>(SubWrap(direction, 256));
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kFanKind, AddWrap(gun.x, MulWrap(kFanRadius, Sine(c, back))),
           AddWrap(gun.y, MulWrap(kFanRadius, Sine(c, back + 128))), kFanSpeed, direction, 0);
  };
  for (int32_t k = 0; k < kFanSteps; ++k) {
    fire(gb, AddWrap(SubWrap(ab, 2), 4 * k));
    fire(ga, SubWrap(AddWrap(aa, 2), 4 * k));
  }
}

void Stage(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, BarrageBlock& b) {
  if (!CountDown(b.stage_countdown)) return;
  const bool players = PlayerStateSet(c);
  const int32_t slower = players ? 16 : 21;
  if (b.bursting.get() == 0) {
    // The opening: lines of five aimed from both guns.
    b.stage_countdown = players ? 64 : 79;
    const int32_t base = SubWrap(b.opening_speed.get(), slower);
    const FiringPoint gb = GunB(owner);
    Line(c, owner, gb, 5, base, b.opening_step.get(), static_cast<int32_t>(AimFromGunPoint(c, owner, gb)));
    const FiringPoint ga = GunA(owner);
    Line(c, owner, ga, 5, base, b.opening_step.get(), static_cast<int32_t>(AimFromGunPoint(c, owner, ga)));
    ToggleTargetPlayer(owner);
    b.stage_left = SubWrap(b.stage_left.get(), 1);
    b.opening_speed = AddWrap(b.opening_speed.get(), 6);
    if (b.stage_left.get() < 0) {
      b.opening_reload = AddWrap(b.opening_reload.get(), 4);
      b.opening_speed = b.opening_reload.get();
      b.stage_countdown = 80;
      b.bursting = 1;
      b.stage_left = b.burst_volleys.get();
      b.opening_volleys = AddWrap(b.opening_volleys.get(), 2);
      b.opening_step = SubWrap(b.opening_step.get(), 1);
      b.random_bit = Draw(c, 1);
    }
    return;
  }
  if (LastStage(b)) {
    ClosingFan(c, owner);
    run.End();
    return;
  }
  const bool last_burst = b.stage_left.get() == 1 && b.burst_stages_left.get() == 0 && b.cycles_left.get() == 0;
  b.stage_countdown = last_burst ? AddWrap(b.burst_interval.get(), 48) : b.burst_interval.get();
  const int32_t count = b.burst_stages_left.get() == 0 ? 2 : 3;
  const int32_t base = SubWrap(b.burst_speed.get(), slower);
  // Each gun aims, then draws its burst's offset of -8 to +4.
  const FiringPoint gb = GunB(owner);
  const int32_t aim_b = static_cast<int32_t>(AimFromGunPoint(c, owner, gb));
  Line(c, owner, gb, count, base, b.burst_step.get(), AddWrap(aim_b, 4 * Draw(c, 3) - 8));
  const FiringPoint ga = GunA(owner);
  const int32_t aim_a = static_cast<int32_t>(AimFromGunPoint(c, owner, ga));
  Line(c, owner, ga, count, base, b.burst_step.get(), AddWrap(aim_a, 4 * Draw(c, 3) - 8));
  ToggleTargetPlayer(owner);
  b.burst_speed = AddWrap(b.burst_speed.get(), b.burst_stages_left.get() == 0 ? 3 : 2);
  b.stage_left = SubWrap(b.stage_left.get(), 1);
  if (b.stage_left.get() >= 0) return;
  b.burst_stages_left = SubWrap(b.burst_stages_left.get(), 1);
  if (b.burst_stages_left.get() >= 0) {
    b.stage_countdown = 40;
    b.burst_interval = 8;
    b.burst_volleys = AddWrap(b.burst_volleys.get(), 2);
    b.stage_left = b.burst_volleys.get();
    return;
  }
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() < 0) {
    run.End();
    return;
  }
  // A new cycle opens again.
  b.bursting = 0;
  b.burst_stages_left = 1;
  b.stage_left = b.opening_volleys.get();
  b.random_bit = Draw(c, 1);
  b.burst_reload = AddWrap(b.burst_reload.get(), 1);
  b.burst_speed = b.burst_reload.get();
  b.stage_countdown = 96;
  b.burst_interval = 20;
  b.burst_step = SubWrap(b.burst_step.get(), 1);
}

// ---- the arc volleys ---------------------------------------------------------------

struct ArcBlock {
  be<int32_t> countdown;  // +0
  be<int32_t> unread_4;
  be<int32_t> interval;          // +8
  be<int32_t> volleys_left;      // +12
  be<int32_t> volleys;           // +16: a segment's, reload of +12
  be<int32_t> segments_left;     // +20
  be<int32_t> segment_interval;  // +24: after a segment change
  uint8_t unused_28[8];
  be<int32_t> unread_36;
  be<int32_t> speed;  // +40
  be<int32_t> count;  // +44: up to 15
  be<int32_t> step;   // +48: down to 10
  be<int32_t> unread_52;
  be<int32_t> volley_counter;  // +56: odd volleys get one bullet more
  be<int32_t> arc_counter;     // +60: its parity turns the arc round
  be<int32_t> unread_64;
  be<int32_t> unread_68;
  be<int32_t> fan;  // +72: non-zero a centred fan next, 0 a converging arc
};
XRT_CHECK_OFFSET(ArcBlock, volleys, 16);
XRT_CHECK_OFFSET(ArcBlock, speed, 40);
XRT_CHECK_OFFSET(ArcBlock, volley_counter, 56);
XRT_CHECK_OFFSET(ArcBlock, fan, 72);
XRT_CHECK_SIZE(ArcBlock, 76);

constexpr uint32_t kArcFanKind = 37, kArcKind = 19;

// The common build's arc volleys run as the base build's do with the
// player-state byte set, and take their bullets from the pool whatever the
// height.
bool ArcPlayers(const GuestContext& c) { return CommonTwinGunRingSteps() || PlayerStateSet(c); }
void ArcShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed, int32_t direction) {
  if (CommonTwinGunRingSteps()) {
    FireCommonPoolShot(c, owner, kind, at, speed, direction);
  } else {
    FireGunPointPoolShot(c, owner, kind, at, speed, direction);
  }
}

void FillArc(GuestContext& c, ArcBlock& b) {
  const bool players = ArcPlayers(c);
  b.countdown = players ? 64 : 128;
  b.unread_4 = players ? 32 : 64;
  b.interval = players ? 16 : 32;
  b.volleys_left = 2;
  b.volleys = players ? 2 : -3;
  b.segments_left = players ? 13 : 8;
  b.segment_interval = players ? 24 : 72;
  b.unread_36 = 37;
  b.speed = 20;
  b.count = 7;
  b.step = 21;
  b.unread_52 = 3;
  b.arc_counter = 0;
  b.unread_64 = 8;
  b.unread_68 = 8;
  b.fan = 1;
  b.volley_counter = Draw(c, 1);
}

FiringPoint Offset(GuestContext& c, FiringPoint centre, int32_t rx, int32_t ry, int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  return {AddWrap(centre.x, MulWrap(rx, Sine(c, a))), AddWrap(centre.y, MulWrap(ry, Sine(c, a + 128)))};
}

// A fan of an odd number of bullets centred on `aim`, from a narrow ellipse
// about the centre.
void CentredFan(GuestContext& c, gp<ObjectRecord> owner, const ArcBlock& b, FiringPoint centre, int32_t n,
                int32_t aim) {
  if (n % 2 == 0) n -= 1;
  const int32_t speed = SubWrap(b.speed.get(), ArcPlayers(c) ? 51 : 61);
  int32_t phi = SubWrap(aim, MulWrap(b.step.get(), (n - 1) / 2));
  for (int32_t i = 0; i < n; ++i) {
    ArcShot(c, owner, kArcFanKind, Offset(c, centre, 768, 384, phi), speed, phi);
    phi = AddWrap(phi, b.step.get());
  }
}

// An arc of bullets from a wide ellipse below the centre, all aimed at one
// point on the line toward the target: beyond it for an odd count, short of
// it for an even one.
void ConvergingArc(GuestContext& c, gp<ObjectRecord> owner, ArcBlock& b, FiringPoint centre, int32_t n,
                   FiringPoint fallback) {
  // With no target in play the target routine writes nothing: the arc then
  // closes on the aim point instead of on whatever the words held.
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  target[0] = fallback.x;
  target[1] = fallback.y;
  c.Call<uint32_t>(sym::GetTargetPosition, owner.address(), target.address(), target.address() + 4);
  const FiringPoint d{centre.x, AddWrap(centre.y, 0x100000)};
  const int32_t dx = SubWrap(target[0].get(), d.x), dy = SubWrap(target[1].get(), d.y);
  const bool odd = n % 2 != 0;
  const FiringPoint v = odd ? FiringPoint{AddWrap(d.x, MulWrap(3, dx) / 2), AddWrap(d.y, MulWrap(3, dy) / 2)}
                            : FiringPoint{AddWrap(d.x, MulWrap(40, dx) / 100), AddWrap(d.y, MulWrap(40, dy) / 100)};
  b.arc_counter = AddWrap(b.arc_counter.get(), 1);
  const int32_t step = b.step.get();
  const int32_t half = odd ? MulWrap((n - 1) / 2, step) : MulWrap(n - 1, step) / 2;
  const bool forward = b.arc_counter.get() % 2 != 0;
  int32_t psi = forward ? SubWrap(256, half) : AddWrap(256, half);
  const int32_t turn = forward ? step : SubWrap(0, step);
  const int32_t speed = MulWrap(80, b.speed.get()) / 100 - 51;
  const FiringPoint low{centre.x, AddWrap(centre.y, 0x780000)};
  for (int32_t i = 0; i < n; ++i) {
    const FiringPoint s = Offset(c, low, 1536, 2304, psi);
    const uint32_t direction = c.Call<uint32_t>(sym::DirectionBetween, v.x, v.y, s.x, s.y) & 0xFFFF;
    ArcShot(c, owner, kArcKind, s, speed, static_cast<int32_t>(direction));
    psi = AddWrap(psi, turn);
  }
}

uint32_t ArcStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, ArcBlock& b) {
  if (!CountDown(b.countdown)) return 1;
  b.countdown = b.interval.get();
  const bool players = ArcPlayers(c);
  // The centre hangs 24 pixels below part 9's glow.
  const FiringPoint gun(Type1a10WorkOf(owner)->Tail().anchors.part9);
  const FiringPoint centre = ShiftedPoint(gun, 0, 0x180000);
  const uint32_t w = AimFromGunPoint(c, owner, centre) & 511;
  const FiringPoint q{AddWrap(centre.x, MulWrap(768, Sine(c, w))),
                      AddWrap(AddWrap(centre.y, 0x180000), MulWrap(576, Sine(c, w + 128)))};
  const int32_t aim = static_cast<int32_t>(AimFromGunPoint(c, owner, q));
  const int32_t n = AddWrap(b.count.get(), (b.volley_counter.get() & 1) == 0 ? 1 : 0);
  b.volley_counter = AddWrap(b.volley_counter.get(), 1);
  if (b.fan.get() != 0) {
    CentredFan(c, owner, b, centre, n, aim);
  } else {
    // With no target the common build's arc closes on the gun itself.
    ConvergingArc(c, owner, b, centre, n, CommonTwinGunRingSteps() ? gun : q);
  }
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() < 0) {
    // A segment ends: the volleys come closer, faster and denser.
    ToggleTargetPlayer(owner);
    b.segment_interval = SubWrap(b.segment_interval.get(), 1);
    b.countdown = b.segment_interval.get();
    b.volleys_left = b.volleys.get();
    b.speed = AddWrap(b.speed.get(), players ? 5 : 3);
    b.step = SubWrap(b.step.get(), 2) < 10 ? 10 : SubWrap(b.step.get(), 2);
    b.count = AddWrap(b.count.get(), 1) > 15 ? 15 : AddWrap(b.count.get(), 1);
    b.volley_counter = AddWrap(b.volley_counter.get(), 1);
    b.segments_left = SubWrap(b.segments_left.get(), 1);
    if (b.segments_left.get() < 0) {
      run.End();
      return 1;
    }
  }
  if (b.count.get() <= 7) {
    b.fan = 1;
    return 1;
  }
  // From the second segment on the shape is drawn; the wait follows the
  // change of shape.
  const int32_t old = b.fan.get();
  b.fan = Draw(c, 2);
  const int32_t interval = b.interval.get();
  if (b.fan.get() != 0) {
    if (old == 0) b.countdown = MulWrap(3, interval) / 2;
  } else if (old == 0) {
    b.countdown = MulWrap(2, interval);
  } else {
    const int32_t m = AddWrap(b.count.get(), SubWrap(b.volley_counter.get(), 1) & 1);
    b.countdown = m % 2 != 0 ? interval : interval / 2;
  }
  return 1;
}

template <typename Block, typename Step>
uint32_t RunBarrageStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(c, owner, run, *b); });
}

uint32_t StartTwinPointBarrage(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<BarrageBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::TwinPointBarrageWorker,
                                         [&](BarrageBlock& b) { FillBarrage(c, b); });
}
uint32_t TwinPointBarrageWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBarrageStep<BarrageBlock>(c, object, manager, handle,
                                      [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, BarrageBlock& b) {
                                        // The sweep runs first; the stage may end the task after it.
                                        Sweep(c, owner, b);
                                        Stage(c, owner, run, b);
                                        return 1u;
                                      });
}

uint32_t StartArcVolley(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<ArcBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::ArcVolleyWorker,
                                     [&](ArcBlock& b) { FillArc(c, b); });
}
uint32_t ArcVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunBarrageStep<ArcBlock>(c, object, manager, handle, ArcStep);
}

}  // namespace group1a_barrage_steps
}  // namespace

// The common build's libraries carry their own forms of these steps.
ORVANE_ROUTINE_VERSIONS(sym::StartTwinPointBarrage, &BuildDescriptor::twin_gun_sub_tasks, &group1a_barrage_steps::StartTwinPointBarrage, &TwinGunSprayStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinPointBarrageWorker, &BuildDescriptor::twin_gun_sub_tasks, &group1a_barrage_steps::TwinPointBarrageWorker, &TwinGunSprayWorker);
XRT_GUEST_ROUTINE(sym::StartArcVolley, group1a_barrage_steps::StartArcVolley);
XRT_GUEST_ROUTINE(sym::ArcVolleyWorker, group1a_barrage_steps::ArcVolleyWorker);

}  // namespace orvane::module
