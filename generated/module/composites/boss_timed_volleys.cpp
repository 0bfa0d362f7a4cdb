// The boss's timed volleys from its centre muzzle, 68.0 above the reference
// point: after a delay of 33 frames each fires its volleys and ends itself.
// The triple volley aims every volley and adds a second bullet service's
// shot; the accelerating bursts aim every shot, three shots a burst, their
// gaps closing up; the two streams aim once when they arm and alternate
// their bullets between two spreads along that one heading.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/group56_starters.h"
#include "generated/module/composites/group5_aimed_fans.h"
#include "generated/module/composites/group5_sprays.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit5_fan_workers.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace boss_timed_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kCentreRise = 0x440000;  // 68.0
constexpr int32_t kNoAim = 256;

// Every timed volley waits 33 frames, then arms; a volley count of 0 keeps
// it re-arming every 41 frames without firing.
constexpr BossFrameStart TimedFrame(int32_t period, int32_t volleys) { return {32, 40, 0, period, volleys}; }

G2COrigin CentreMuzzle(gp<ObjectRecord> owner) {
  const G2COrigin p = BossReferencePoint(owner);
  return {p.x, SubWrap(p.y, kCentreRise)};
}

// The frame every timed volley runs, its gaps `clear_extra` frames longer
// while the byte is clear; after the last volley the task ends.
template <typename Record, typename Arm, typename Shot>
uint32_t TimedVolleyFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          int32_t clear_extra, Arm&& arm, Shot&& shot) {
  return RunBossPattern<Record>(c, owner, manager, handle, [&](const TaskRun& run, Record& r) -> uint32_t {
    int32_t period = r.frame.step_interval.get();
    if (clear_extra != 0 && r.frame.steps_left.get() != 0 && !BossPlayersSet(c)) period = AddWrap(period, clear_extra);
    if (BossCountdownFrame(
            r.frame, period, [&] { arm(r); }, [&] { shot(r); }) == BossFrameStep::kVolleyOver) {
      run.End();
    }
    return 1;
  });
}

// ---- the triple volley ---------------------------------------------------------------

struct AimedTripleVolleyRecord {
  be<int32_t> unset_0;
  G2CSchedule frame;  // +4
  be<int32_t> unused_28, unused_32;
  be<int32_t> aim;          // +36
  be<int32_t> kind;         // +40
  be<int32_t> term;         // +44
  be<int32_t> second_term;  // +48: of the second service's bullet
  be<int32_t> unused_52;
  be<int32_t> sign;       // +56: the aimed pair fires while it is negative
  be<int32_t> sign_copy;  // +60
  be<int32_t> volleys;    // +64: counted while the byte is clear
};
XRT_CHECK_OFFSET(AimedTripleVolleyRecord, aim, 36);
XRT_CHECK_OFFSET(AimedTripleVolleyRecord, sign, 56);
XRT_CHECK_SIZE(AimedTripleVolleyRecord, 68);

uint32_t AimedTripleVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartBossPattern<AimedTripleVolleyRecord>(c, owner, manager, handle, sym::AimedTripleVolleyWorker,
                                                   [&](AimedTripleVolleyRecord& r) {
                                                     const bool set = BossPlayersSet(c);
                                                     StartBossFrame(r.frame, TimedFrame(12, parameters[0].get()));
                                                     r.unused_28 = 0;
                                                     r.unused_32 = 0;
                                                     r.aim = kNoAim;
                                                     r.kind = 17;
                                                     r.term = set ? -20 : -30;
                                                     r.second_term = -40;
                                                     r.unused_52 = 0;
                                                     r.sign = BossSideOf(parameters[1].get());
                                                     r.sign_copy = r.sign.get();
                                                     // The volley counter is counted only while the byte is clear, but
                                                     // the worker reads the byte at every volley: it starts at 0 either
                                                     // way.
                                                     r.volleys = 0;
                                                   });
}

void AimedTripleVolley(GuestContext& c, gp<ObjectRecord> owner, AimedTripleVolleyRecord& r) {
  const G2COrigin m = CentreMuzzle(owner);
  if (BossPlayersSet(c)) {
    const int32_t a = BossAim(c, owner, m.x, m.y);
    r.aim = a;
    if (r.sign.get() < 0) {
      FireBossBullet(c, owner, r.kind.get(), m.x, m.y, r.term.get(), a, 18, 7, -1);
      FireBossBullet(c, owner, r.kind.get(), m.x, m.y, SubWrap(r.term.get(), 4), a, 17, 7, -1);
    }
    c.Call(sym::FireEnemyBulletAlt, owner.address(), 59, m.x, m.y, r.second_term.get(), a, 5, 4, 3, 30, -2);
  } else {
    const int32_t t = BossAim(c, owner, m.x, m.y);
    const int32_t a = FirstOfG2CSeries(r.frame) ? t : TurnSubTaskAngle(c, static_cast<uint32_t>(t), r.aim.get(), 1);
    r.aim = a;
    r.volleys = AddWrap(r.volleys.get(), 1);
    if (r.volleys.get() % 4 == 0) FireBossBullet(c, owner, r.kind.get(), m.x, m.y, r.term.get(), a, 7, 24, -1);
    c.Call(sym::FireEnemyBulletAlt, owner.address(), 59, m.x, m.y, r.second_term.get(), a, 4, 4, 3, 40, -2);
  }
  r.sign = SubWrap(0, r.sign.get());
  ToggleTargetPlayer(owner);
}

uint32_t AimedTripleVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return TimedVolleyFrame<AimedTripleVolleyRecord>(
      c, owner, manager, handle, 0, [](AimedTripleVolleyRecord&) {},
      [&](AimedTripleVolleyRecord& r) { AimedTripleVolley(c, owner, r); });
}

// ---- the accelerating bursts --------------------------------------------------------------

struct AcceleratingBurstRecord {
  be<int32_t> unset_0;
  G2CSchedule frame;  // +4: its period shrinks every shot
  be<int32_t> unused_28, unused_32;
  be<int32_t> aim;  // +36: set at arming, not used
  be<int32_t> kind;
  be<int32_t> term;  // +44
  be<int32_t> unused_48;
  be<int32_t> third_c, third_d;  // +52, +56: the values of a burst's third shot
  be<int32_t> unset_60[3];
  be<int32_t> aim_copy;  // +72: set at arming, not used
  be<int32_t> shot;      // +76: the shot in the burst, 0 to 2
  be<int32_t> unused_80[3];
};
XRT_CHECK_OFFSET(AcceleratingBurstRecord, third_c, 52);
XRT_CHECK_OFFSET(AcceleratingBurstRecord, aim_copy, 72);
XRT_CHECK_OFFSET(AcceleratingBurstRecord, shot, 76);
XRT_CHECK_SIZE(AcceleratingBurstRecord, 92);

constexpr int32_t kBurstShortestPeriod = 10;
constexpr int32_t kBurstClearDelay = 10;
constexpr int32_t kBurstGap = 8;
constexpr int32_t kBurstClearTerm = -15;
constexpr int32_t kThirdShotTopC = 5;

uint32_t AcceleratingBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartBossPattern<AcceleratingBurstRecord>(c, owner, manager, handle, sym::AcceleratingBurstWorker,
                                                   [&](AcceleratingBurstRecord& r) {
                                                     StartBossFrame(r.frame, TimedFrame(28, parameters[0].get()));
                                                     r.unused_28 = 0;
                                                     r.unused_32 = 0;
                                                     r.aim = kNoAim;
                                                     r.kind = 19;
                                                     r.term = 0;
                                                     r.unused_48 = 0;
                                                     r.third_c = 3;
                                                     r.third_d = 6;
                                                     r.aim_copy = kNoAim;
                                                     r.shot = 0;
                                                     r.unused_80[0] = 3;
                                                     r.unused_80[1] = 38;
                                                     r.unused_80[2] = 0;
                                                   });
}

void AcceleratingBurstShot(GuestContext& c, gp<ObjectRecord> owner, AcceleratingBurstRecord& r) {
  const bool set = BossPlayersSet(c);
  // Every gap is shorter than the last, down to the shortest.
  r.frame.step_interval = std::max(SubWrap(r.frame.step_interval.get(), 2), kBurstShortestPeriod);
  const G2COrigin m = CentreMuzzle(owner);
  const int32_t a = BossAim(c, owner, m.x, m.y);
  const int32_t kind = r.kind.get(), term = r.term.get();
  switch (r.shot.get()) {
    case 0:
      if (set)
        FireBossBullet(c, owner, kind, m.x, m.y, AddWrap(term, 4), a, 6, 12, 0);
      else
        FireBossBullet(c, owner, kind, m.x, m.y, kBurstClearTerm, a, 3, 36, 0);
      break;
    case 1:
      if (set)
        FireBossBullet(c, owner, kind, m.x, m.y, AddWrap(term, 16), a, 5, 12, 0);
      else
        FireBossBullet(c, owner, kind, m.x, m.y, kBurstClearTerm, a, 2, 36, 0);
      break;
    case 2:
      if (set)
        FireBossBullet(c, owner, kind, m.x, m.y, term, a, r.third_c.get(), r.third_d.get(), 0);
      else
        FireBossBullet(c, owner, kind, m.x, m.y, kBurstClearTerm, a, r.third_c.get() / 2, MulWrap(3, r.third_d.get()),
                       0);
      break;
    default:
      break;
  }
  r.shot = (r.shot.get() + 1) % 3;
  if (r.shot.get() == 0) {
    // A burst of three is done: its third shot spreads wider next time,
    // and a gap follows.
    r.third_c = std::min(AddWrap(r.third_c.get(), 1), kThirdShotTopC);
    r.frame.step_countdown = AddWrap(r.frame.step_countdown.get(), kBurstGap);
  }
}

uint32_t AcceleratingBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return TimedVolleyFrame<AcceleratingBurstRecord>(
      c, owner, manager, handle, kBurstClearDelay,
      [&](AcceleratingBurstRecord& r) {
        const G2COrigin m = CentreMuzzle(owner);
        const int32_t a = BossAim(c, owner, m.x, m.y);
        r.aim = a;
        r.aim_copy = a;
      },
      [&](AcceleratingBurstRecord& r) { AcceleratingBurstShot(c, owner, r); });
}

// ---- the fixed-heading streams ----------------------------------------------------------

struct FixedAngleStreamRecord {
  be<int32_t> unset_0;
  G2CSchedule frame;  // +4: its period from the caller
  be<int32_t> unused_28;
  be<int32_t> heading;  // +32: aimed at arming
  be<int32_t> kind;     // +36
  be<int32_t> term;     // +40
  be<int32_t> unset_44[2];
  be<int32_t> sign;  // +52: picks the bullet's spread, flipped every shot
};
XRT_CHECK_OFFSET(FixedAngleStreamRecord, heading, 32);
XRT_CHECK_OFFSET(FixedAngleStreamRecord, sign, 52);
XRT_CHECK_SIZE(FixedAngleStreamRecord, 56);

uint32_t FixedAngleStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartBossPattern<FixedAngleStreamRecord>(
      c, owner, manager, handle, sym::FixedAngleStreamWorker, [&](FixedAngleStreamRecord& r) {
        const bool set = BossPlayersSet(c);
        StartBossFrame(r.frame, TimedFrame(parameters[2].get(), parameters[0].get()));
        r.unused_28 = 0;
        r.heading = kNoAim;
        r.kind = 19;
        r.term = set ? -28 : -32;
        r.sign = BossSideOf(parameters[1].get());
      });
}

uint32_t FixedAngleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return TimedVolleyFrame<FixedAngleStreamRecord>(
      c, owner, manager, handle, 0,
      [&](FixedAngleStreamRecord& r) {
        const G2COrigin m = CentreMuzzle(owner);
        r.heading = BossAim(c, owner, m.x, m.y);
        ToggleTargetPlayer(owner);
      },
      [&](FixedAngleStreamRecord& r) {
        const G2COrigin m = CentreMuzzle(owner);
        const bool negative = r.sign.get() < 0;
        if (BossPlayersSet(c)) {
          FireBossBullet(c, owner, r.kind.get(), m.x, m.y, r.term.get(), r.heading.get(), negative ? 18 : 16, 12, 0);
        } else {
          FireBossBullet(c, owner, r.kind.get(), m.x, m.y, r.term.get(), r.heading.get(), negative ? 13 : 11, 24, 0);
        }
        r.sign = SubWrap(0, r.sign.get());
      });
}

struct FixedAngleStreamRecordB {
  be<int32_t> unset_0;
  G2CSchedule frame;  // +4: its period from the caller, half the volleys while the byte is clear
  be<int32_t> unused_28, unused_32;
  be<int32_t> heading;  // +36: aimed at arming
  be<int32_t> kind;     // +40
  be<int32_t> term;     // +44
  be<int32_t> unused_48[6];
  be<int32_t> heading_copy;  // +72: set at arming, not used
  be<int32_t> sign;          // +76: picks the bullet's spread, flipped every shot
  be<int32_t> unused_80[2];
  be<int32_t> sign_copy;  // +88
};
XRT_CHECK_OFFSET(FixedAngleStreamRecordB, heading, 36);
XRT_CHECK_OFFSET(FixedAngleStreamRecordB, heading_copy, 72);
XRT_CHECK_OFFSET(FixedAngleStreamRecordB, sign_copy, 88);
XRT_CHECK_SIZE(FixedAngleStreamRecordB, 92);

constexpr int32_t kStreamClearTermDrop = 15;

uint32_t FixedAngleStreamStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartBossPattern<FixedAngleStreamRecordB>(
      c, owner, manager, handle, sym::FixedAngleStreamWorkerB, [&](FixedAngleStreamRecordB& r) {
        const bool set = BossPlayersSet(c);
        const int32_t volleys = parameters[0].get();
        StartBossFrame(r.frame, TimedFrame(parameters[2].get(), set ? volleys : volleys / 2));
        r.unused_28 = 0;
        r.unused_32 = 0;
        r.heading = kNoAim;
        r.kind = 19;
        r.term = 0;
        const int32_t unused_48[6] = {0, 1, 16, 2, 16, -6};
        for (int i = 0; i < 6; ++i) r.unused_48[i] = unused_48[i];
        r.heading_copy = kNoAim;
        r.sign = BossSideOf(parameters[1].get());
        r.unused_80[0] = 3;
        r.unused_80[1] = 38;
        r.sign_copy = r.sign.get();
      });
}

uint32_t FixedAngleStreamWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return TimedVolleyFrame<FixedAngleStreamRecordB>(
      c, owner, manager, handle, 0,
      [&](FixedAngleStreamRecordB& r) {
        const G2COrigin m = CentreMuzzle(owner);
        const int32_t a = BossAim(c, owner, m.x, m.y);
        r.heading = a;
        r.heading_copy = a;
      },
      [&](FixedAngleStreamRecordB& r) {
        const G2COrigin m = CentreMuzzle(owner);
        if (BossPlayersSet(c)) {
          FireBossBullet(c, owner, r.kind.get(), m.x, m.y, r.term.get(), r.heading.get(), r.sign.get() < 0 ? 5 : 4, 32,
                         0);
        } else {
          FireBossBullet(c, owner, r.kind.get(), m.x, m.y, SubWrap(r.term.get(), kStreamClearTermDrop), r.heading.get(),
                         2, 64, 0);
        }
        r.sign = SubWrap(0, r.sign.get());
      });
}

}  // namespace boss_timed_volleys
}  // namespace

// The common build's double-fan lattice takes the aimed triple volley's
// place.
ORVANE_ROUTINE_VERSIONS(sym::AimedTripleVolleyStarter, &BuildDescriptor::group5_side_tasks,
                        &boss_timed_volleys::AimedTripleVolleyStarter, &DoubleFanLatticeStarter);
ORVANE_ROUTINE_VERSIONS(sym::AimedTripleVolleyWorker, &BuildDescriptor::group5_side_tasks,
                        &boss_timed_volleys::AimedTripleVolleyWorker, &DoubleFanLatticeWorker);
XRT_GUEST_ROUTINE(sym::AcceleratingBurstStarter, boss_timed_volleys::AcceleratingBurstStarter);
// The common build's libraries fire their cycling fan there; their starter
// writes what this one writes (it reads no player-state byte).
ORVANE_ROUTINE_VERSIONS(sym::AcceleratingBurstWorker, &BuildDescriptor::unit5_fan_tasks,
                        &boss_timed_volleys::AcceleratingBurstWorker, &CyclingFanWorker);
// The common build's wide-fan burst takes the fixed-angle stream's place.
ORVANE_ROUTINE_VERSIONS(sym::FixedAngleStreamStarter, &BuildDescriptor::group5_side_tasks,
                        &boss_timed_volleys::FixedAngleStreamStarter, &WideFanBurstStarter);
ORVANE_ROUTINE_VERSIONS(sym::FixedAngleStreamWorker, &BuildDescriptor::group5_side_tasks,
                        &boss_timed_volleys::FixedAngleStreamWorker, &WideFanBurstWorker);
XRT_GUEST_ROUTINE(sym::FixedAngleStreamStarterB, boss_timed_volleys::FixedAngleStreamStarterB);
XRT_GUEST_ROUTINE(sym::FixedAngleStreamWorkerB, boss_timed_volleys::FixedAngleStreamWorkerB);

}  // namespace orvane::module
