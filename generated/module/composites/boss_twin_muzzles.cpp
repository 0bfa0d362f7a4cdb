// The boss's twin-muzzle patterns. Two muzzles sit 48.0 either side of the
// boss's reference point, 88.0 above it, and every volley fires from both
// and leaves a trail entry at each.
//
// The sweeping shooters fire around one aim that turns slowly toward the
// player, the two groups pushed apart by a spread that closes over the first
// frames and wobbled by a sine term that speeds up once the spread has
// closed; they fire until they are asked to end. The template volley aims
// anew from the boss's launch point every volley and marks each bullet's
// side in its template; the rounds latch one aim per muzzle at the first
// volley of a round and turn the next rounds by a cycling offset.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/group5_sprays.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace boss_twin_muzzles {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kMuzzleSide = 0x300000;  // 48.0 either side
constexpr int32_t kMuzzleRise = 0x580000;  // 88.0 above the reference point
constexpr int32_t kLaunchRise = 0x400000;  // the template volley aims from 64.0 above the launch point
constexpr uint32_t kBulletTemplateBytes = 72;

void LeaveTrail(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t direction, int32_t value,
                int32_t extra) {
  c.Call(sym::UnitStepA, owner.address(), x, y, direction, value, extra);
}

// ---- the sweeping shooters ---------------------------------------------------------

struct SweepingTwinRecord {
  be<int32_t> trail_extra;  // +0: the trail entries' last word
  be<int32_t> delay, delay_reload;
  be<int32_t> volley_countdown, volley_period;
  be<int32_t> firing;        // +20: 0 while pausing
  be<int32_t> firing_value;  // +24: what firing becomes when the delay runs out
  be<int32_t> unused_28, unused_32;
  be<int32_t> aim;  // +36: turns toward the player a step a volley
  be<int32_t> kind;
  be<int32_t> term;  // +44: also the trail entries' value
  be<int32_t> term_addend;
  be<int32_t> caller_word;  // +52: the caller's handle, kept
  be<int32_t> unused_56;
  be<int32_t> side;  // +60: +1 or -1
  be<int32_t> unused_64;
  be<int32_t> wobble_phase, wobble_speed, wobble_amplitude;  // +68, +72, +76
  be<int32_t> spread;                                        // +80
};
XRT_CHECK_OFFSET(SweepingTwinRecord, firing, 20);
XRT_CHECK_OFFSET(SweepingTwinRecord, aim, 36);
XRT_CHECK_OFFSET(SweepingTwinRecord, side, 60);
XRT_CHECK_OFFSET(SweepingTwinRecord, wobble_phase, 68);
XRT_CHECK_OFFSET(SweepingTwinRecord, spread, 80);
XRT_CHECK_SIZE(SweepingTwinRecord, 84);

// What the two sweeping shooters differ in.
struct SweepingTwinStyle {
  bool fan;  // the fan: a group per muzzle, its spread closing to 0
  int32_t kind, term, spread, spread_floor;
  uint32_t turn;
  CodeSymbol worker;
};
constexpr int32_t kWobbleTopSpeed = 16;

const SweepingTwinStyle& FanStyle() {
  static const SweepingTwinStyle style{true, 61, 0, 64, 0, 1, sym::SweepingTwinFanWorker};
  return style;
}
const SweepingTwinStyle& ShotStyle() {
  static const SweepingTwinStyle style{false, 27, 4, 88, 16, 4, sym::SweepingTwinShotWorker};
  return style;
}

uint32_t StartSweepingTwin(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> parameters, const SweepingTwinStyle& style) {
  return StartBossPattern<SweepingTwinRecord>(c, owner, manager, handle, style.worker, [&](SweepingTwinRecord& r) {
    const G2COrigin p = BossReferencePoint(owner);
    // The trail entries carry this word; nothing else sets it.
    r.trail_extra = 0;
    r.delay = 0;
    r.delay_reload = 24;
    r.volley_countdown = 0;
    r.volley_period = 2;
    r.firing = 0;
    r.firing_value = 16;
    r.unused_28 = 2;
    r.unused_32 = 3;
    r.aim = BossAim(c, owner, p.x, SubWrap(p.y, kMuzzleRise));
    r.kind = style.kind;
    r.term = style.term;
    r.term_addend = 0;
    r.caller_word = parameters[0].get();
    r.unused_56 = 36;
    r.side = BossSideOf(parameters[1].get());
    r.unused_64 = 0;
    r.wobble_phase = 0;
    r.wobble_speed = 4;
    r.wobble_amplitude = 22;
    r.spread = style.spread;
  });
}

// One group of bullets from a muzzle: `directions` relative to its base.
void FireSweepGroup(GuestContext& c, gp<ObjectRecord> owner, const SweepingTwinRecord& r, int32_t x, int32_t y,
                    std::initializer_list<int32_t> directions) {
  const int32_t term = AddWrap(r.term.get(), r.term_addend.get());
  for (int32_t d : directions) {
    FireBossBulletChecked(c, owner, r.kind.get(), x, y, term, d, 0);
  }
}

uint32_t SweepingTwinFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepingTwinRecord& r,
                           const SweepingTwinStyle& style) {
  // The wobble: its phase runs on every frame; each full turn after the
  // spread has closed makes it faster.
  r.wobble_phase = AddWrap(r.wobble_phase.get(), r.wobble_speed.get());
  const int32_t s = MulWrap(Sine(c, static_cast<uint32_t>(r.wobble_phase.get())), r.wobble_amplitude.get()) >> 13;
  if (r.wobble_phase.get() >= 512) {
    r.wobble_phase = r.wobble_phase.get() - 512;
    const bool settled = style.fan ? r.spread.get() == 0 : r.spread.get() <= style.spread_floor;
    if (settled) r.wobble_speed = std::min(AddWrap(r.wobble_speed.get(), 2), kWobbleTopSpeed);
  }
  // The spread closes by one a frame down to its floor.
  if (style.fan) {
    if (r.spread.get() != 0) r.spread = std::max(SubWrap(r.spread.get(), 1), 0);
  } else {
    r.spread = std::max(SubWrap(r.spread.get(), 1), style.spread_floor);
  }

  if (r.firing.get() == 0) {
    if (CountDown(r.delay)) {
      r.delay = r.delay_reload.get();
      r.firing = r.firing_value.get();
      if (style.fan) ToggleTargetPlayer(owner);
    }
    return 1;
  }
  if (!CountDown(r.volley_countdown)) return 1;
  r.volley_countdown = r.volley_period.get();

  const G2COrigin p = BossReferencePoint(owner);
  const int32_t my = SubWrap(p.y, kMuzzleRise);
  const int32_t t = BossAim(c, owner, p.x, my);
  const int32_t a = TurnSubTaskAngle(c, static_cast<uint32_t>(t), r.aim.get(), style.turn);
  r.aim = a;
  const int32_t offset = MulWrap(kMuzzleSide, r.side.get());
  const int32_t m1 = AddWrap(p.x, offset), m2 = SubWrap(p.x, offset);
  const int32_t b1 = AddWrap(a, r.spread.get()), b2 = SubWrap(a, r.spread.get());
  const bool set = BossPlayersSet(c);
  if (style.fan && set) {
    FireSweepGroup(c, owner, r, m1, my,
                   {b1 + s + 32, b1 - s + 96, b1 + s + 160, b1 - s + 32, b1 + s + 96, b1 - s + 160});
  } else if (style.fan) {
    FireSweepGroup(c, owner, r, m1, my, {b1 - s + 64, b1 + s + 128, b1 + s + 64, b1 - s + 128});
  } else if (set) {
    FireSweepGroup(c, owner, r, m1, my, {b1 + s});
  } else {
    FireSweepGroup(c, owner, r, m1, my, {b1 + s, b1 + s + 15});
  }
  LeaveTrail(c, owner, m1, my, b1, r.term.get(), r.trail_extra.get());
  if (style.fan && set) {
    FireSweepGroup(c, owner, r, m2, my,
                   {b2 - s - 32, b2 + s - 96, b2 - s - 160, b2 + s - 32, b2 - s - 96, b2 + s - 160});
  } else if (style.fan) {
    FireSweepGroup(c, owner, r, m2, my, {b2 + s - 64, b2 - s - 128, b2 - s - 64, b2 + s - 128});
  } else if (set) {
    FireSweepGroup(c, owner, r, m2, my, {b2 - s});
  } else {
    FireSweepGroup(c, owner, r, m2, my, {b2 - s, b2 - s - 15});
  }
  LeaveTrail(c, owner, m2, my, b2, r.term.get(), r.trail_extra.get());
  // An end request is seen only after a volley, so one more volley leaves.
  if (SubTaskStopRequested(run)) run.End();
  return 1;
}

uint32_t RunSweepingTwin(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         const SweepingTwinStyle& style) {
  return RunBossPattern<SweepingTwinRecord>(c, owner, manager, handle, [&](const TaskRun& run, SweepingTwinRecord& r) {
    return SweepingTwinFrame(c, owner, run, r, style);
  });
}

uint32_t SweepingTwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> parameters) {
  return StartSweepingTwin(c, owner, manager, handle, parameters, FanStyle());
}
uint32_t SweepingTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return RunSweepingTwin(c, owner, manager, handle, FanStyle());
}
uint32_t SweepingTwinShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartSweepingTwin(c, owner, manager, handle, parameters, ShotStyle());
}
uint32_t SweepingTwinShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return RunSweepingTwin(c, owner, manager, handle, ShotStyle());
}

// ---- the template volley -------------------------------------------------------------

struct TemplateVolleyRecord {
  be<int32_t> trail_extra;  // +0
  G2CSchedule frame;        // +4 .. +24
  be<int32_t> unused_28, unused_32;
  be<int32_t> unset_36;
  be<int32_t> kind;              // +40
  be<int32_t> term;              // +44: also the trail entries' value
  be<int32_t> term_ramp;         // +48: grows after every volley
  be<int32_t> value_c, value_d;  // +52, +56
  be<int32_t> side;              // +60
  be<int32_t> template_word;     // +64: the templates' word +12
};
XRT_CHECK_OFFSET(TemplateVolleyRecord, frame, 4);
XRT_CHECK_OFFSET(TemplateVolleyRecord, kind, 40);
XRT_CHECK_OFFSET(TemplateVolleyRecord, side, 60);
XRT_CHECK_SIZE(TemplateVolleyRecord, 68);

// The words of the bullet template the volley marks; the firing service
// writes the shooter and clears +6 itself.
struct TwinBulletTemplate {
  be<uint32_t> shooter;
  be<uint32_t> service_4;
  be<int32_t> side;  // +8: +1 for the first muzzle's bullet, -1 for the second's
  be<int32_t> word;  // +12
  be<int32_t> unset_16[14];
};
XRT_CHECK_OFFSET(TwinBulletTemplate, side, 8);
XRT_CHECK_SIZE(TwinBulletTemplate, kBulletTemplateBytes);

uint32_t TwinMuzzleTemplateVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> parameters) {
  return StartBossPattern<TemplateVolleyRecord>(
      c, owner, manager, handle, sym::TwinMuzzleTemplateVolleyWorker, [&](TemplateVolleyRecord& r) {
        const bool set = BossPlayersSet(c);
        r.trail_extra = 0;
        StartBossFrame(r.frame, {0, set ? 24 : 40, 0, set ? 32 : 64, set ? 4 : 3});
        r.unused_28 = 2;
        r.unused_32 = 3;
        r.kind = 77;
        r.term = -16;
        r.term_ramp = 0;
        r.value_c = parameters[0].get();
        r.value_d = set ? 36 : 56;
        r.side = BossRandomSign(c);
        r.template_word = parameters[1].get();
      });
}

// The ramp after each volley: 8, or 4 with the player-state byte clear;
// the other libraries always add 8.
int32_t TemplateRampStep(const GuestContext& c) {
  return Build().twin_volley_ramp_ignores_byte || BossPlayersSet(c) ? 8 : 4;
}

uint32_t TwinMuzzleTemplateVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return RunBossPattern<TemplateVolleyRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, TemplateVolleyRecord& r) -> uint32_t {
        const BossFrameStep step = BossCountdownFrame(r.frame, r.frame.step_interval.get(), [&] {
          const int32_t k = SubWrap(r.frame.steps.get(), r.frame.steps_left.get());
          const bool trail = (k & 3) == 0;
          const G2COrigin launch = BossLaunchPoint(owner);
          const int32_t a = BossAim(c, owner, launch.x, SubWrap(launch.y, kLaunchRise));
          const G2COrigin p = BossReferencePoint(owner);
          const int32_t my = SubWrap(p.y, kMuzzleRise);
          const int32_t offset = MulWrap(kMuzzleSide, r.side.get());
          const int32_t m1 = AddWrap(p.x, offset), m2 = SubWrap(p.x, offset);
          const int32_t term = AddWrap(r.term.get(), r.term_ramp.get());
          // One template, zeroed, serves both bullets: only its side changes.
          xrt::kit::StackFrame frame(c.ctx, c.base, kBulletTemplateBytes);
          const gp<TwinBulletTemplate> t = frame.Alloc<TwinBulletTemplate>();
          t->side = 1;
          t->word = r.template_word.get();
          c.Call(sym::FireEnemyBulletKind2, owner.address(), r.kind.get(), m1, my, term, a, r.value_c.get(),
                 r.value_d.get(), t.address());
          if (trail) LeaveTrail(c, owner, m1, my, a, r.term.get(), r.trail_extra.get());
          t->side = -1;
          c.Call(sym::FireEnemyBulletKind2, owner.address(), r.kind.get(), m2, my, term, a, r.value_c.get(),
                 r.value_d.get(), t.address());
          if (trail) LeaveTrail(c, owner, m2, my, a, r.term.get(), r.trail_extra.get());
          r.term_ramp = AddWrap(r.term_ramp.get(), TemplateRampStep(c));
        });
        if (step == BossFrameStep::kVolleyOver) run.End();
        return 1;
      });
}

// ---- the rounds ----------------------------------------------------------------------

struct TwinRoundsRecord {
  be<int32_t> trail_extra;  // +0
  G2CSchedule frame;        // +4 .. +24
  be<int32_t> unused_28;
  be<int32_t> rounds_left;                // +32
  be<int32_t> right_aim, left_aim;        // +36, +40: latched at a round's first volley
  be<int32_t> kind;                       // +44
  be<int32_t> term;                       // +48: also the trail entries' value
  be<int32_t> term_addend;                // +52
  be<int32_t> value_c, value_d;           // +56, +60
  be<int32_t> side;                       // +64: orders the round offsets
  be<int32_t> round_offset, round_index;  // +68, +72
};
XRT_CHECK_OFFSET(TwinRoundsRecord, rounds_left, 32);
XRT_CHECK_OFFSET(TwinRoundsRecord, kind, 44);
XRT_CHECK_OFFSET(TwinRoundsRecord, side, 64);
XRT_CHECK_OFFSET(TwinRoundsRecord, round_index, 72);
XRT_CHECK_SIZE(TwinRoundsRecord, 76);

constexpr int32_t kRoundTurn = 32;
constexpr int32_t kClearTermDrop = 10;

uint32_t TwinMuzzleRoundsStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartBossPattern<TwinRoundsRecord>(c, owner, manager, handle, sym::TwinMuzzleRoundsWorker,
                                            [&](TwinRoundsRecord& r) {
                                              const bool set = BossPlayersSet(c);
                                              r.trail_extra = 0;
                                              StartBossFrame(r.frame, {0, 4, 0, 2, set ? 4 : 2});
                                              r.unused_28 = 2;
                                              r.rounds_left = parameters[0].get();
                                              r.kind = 61;
                                              r.term = -8;
                                              r.term_addend = 0;
                                              r.value_c = 1;
                                              r.value_d = 36;
                                              r.side = BossRandomSign(c);
                                              r.round_offset = 0;
                                              r.round_index = 0;
                                            });
}

// One muzzle's bullet along its latched aim (aimed anew at a round's first
// volley), and its trail entry on every fourth volley of the round.
void FireRoundMuzzle(GuestContext& c, gp<ObjectRecord> owner, TwinRoundsRecord& r, be<int32_t>& aim, int32_t x,
                     int32_t y, int32_t k, int32_t term) {
  if (k == 0) aim = BossAim(c, owner, x, y);
  const int32_t d = AddWrap(aim.get(), r.round_offset.get());
  FireBossBullet(c, owner, r.kind.get(), x, y, term, d, r.value_c.get(), r.value_d.get(), 0);
  if ((k & 3) == 0) LeaveTrail(c, owner, x, y, d, r.term.get(), r.trail_extra.get());
}

uint32_t TwinMuzzleRoundsWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return RunBossPattern<TwinRoundsRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, TwinRoundsRecord& r) -> uint32_t {
        const BossFrameStep step = BossCountdownFrame(r.frame, r.frame.step_interval.get(), [&] {
          const int32_t k = SubWrap(r.frame.steps.get(), r.frame.steps_left.get());
          const G2COrigin p = BossReferencePoint(owner);
          const int32_t my = SubWrap(p.y, kMuzzleRise);
          int32_t term = AddWrap(r.term_addend.get(), r.term.get());
          if (!BossPlayersSet(c)) term = SubWrap(term, kClearTermDrop);
          FireRoundMuzzle(c, owner, r, r.right_aim, AddWrap(p.x, kMuzzleSide), my, k, term);
          FireRoundMuzzle(c, owner, r, r.left_aim, SubWrap(p.x, kMuzzleSide), my, k, term);
        });
        if (step != BossFrameStep::kVolleyOver) return 1;
        // The round is over: pause, then turn the next round by the offset of
        // its place in the cycle of three.
        r.frame.steps_left = 0;
        r.term_addend = 0;
        r.round_offset = 0;
        r.round_index = (r.round_index.get() + 1) % 3;
        if (r.round_index.get() == 1) r.round_offset = MulWrap(kRoundTurn, r.side.get());
        if (r.round_index.get() == 2) r.round_offset = MulWrap(-kRoundTurn, r.side.get());
        r.term = AddWrap(r.term.get(), 4);
        r.rounds_left = SubWrap(r.rounds_left.get(), 1);
        if (r.rounds_left.get() <= 0) run.End();
        return 1;
      });
}

}  // namespace boss_twin_muzzles
}  // namespace

XRT_GUEST_ROUTINE(sym::SweepingTwinFanStarter, boss_twin_muzzles::SweepingTwinFanStarter);
// The common build's wobble spray takes the sweeping twin fan's place; its
// starter writes the same words in every library.
ORVANE_ROUTINE_VERSIONS(sym::SweepingTwinFanWorker, &BuildDescriptor::group5_side_tasks,
                        &boss_twin_muzzles::SweepingTwinFanWorker, &WobbleSprayWorker);
XRT_GUEST_ROUTINE(sym::SweepingTwinShotStarter, boss_twin_muzzles::SweepingTwinShotStarter);
XRT_GUEST_ROUTINE(sym::SweepingTwinShotWorker, boss_twin_muzzles::SweepingTwinShotWorker);
// The common build's sub-task starter D starts the template volley there:
// it installs this volley's worker on a block of the same 68 bytes with
// this starter's set-byte words. The mirror pair's starter, whose words
// (kind 27, speed -8, its direction from a parameter) are the nearest to
// the ones starter D leaves out, belongs to another unit and installs a
// worker of its own.
ORVANE_ROUTINE_VERSIONS(sym::TwinMuzzleTemplateVolleyStarter, &BuildDescriptor::common_sub_tasks,
                        &boss_twin_muzzles::TwinMuzzleTemplateVolleyStarter, &SubTaskStartD, &SubTaskStartD);
XRT_GUEST_ROUTINE(sym::TwinMuzzleTemplateVolleyWorker, boss_twin_muzzles::TwinMuzzleTemplateVolleyWorker);
XRT_GUEST_ROUTINE(sym::TwinMuzzleRoundsStarter, boss_twin_muzzles::TwinMuzzleRoundsStarter);
XRT_GUEST_ROUTINE(sym::TwinMuzzleRoundsWorker, boss_twin_muzzles::TwinMuzzleRoundsWorker);

}  // namespace orvane::module
