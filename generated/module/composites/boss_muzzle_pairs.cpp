// The boss's paired-muzzle patterns: two muzzles set symmetrically about the
// reference point. The converging streams close on each other shot by shot
// and cross after the twelfth, then end; the aimed pair fires both muzzles
// along one aim; the alternating volley fires one side per volley and
// lengthens its cycles; the two turning streams swing toward the player by
// one unit a shot. All but the converging streams repeat until asked to
// stop.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group56_common_fans.h"
#include "generated/module/composites/boss_patterns.h"
#include "xrt/kit/numeric.h"
#include "generated/module/composites/unit5_gun_fans.h"  // the common libraries' bodies

namespace orvane::module {
namespace {
namespace boss_muzzle_pairs {

constexpr int32_t kMuzzleOut = 0x2D0000;    // 45.0 either side
constexpr int32_t kMuzzleDown = 0x290000;   // 41.0 below the reference point
constexpr int32_t kTurningOut = 0x1E0000;   // 30.0 either side, at the reference point's height
constexpr int32_t kStraightUp = 256;
constexpr int32_t kSlowerWhileClear = 10;   // frames added to the shot period while the byte is clear

// ---- the records ------------------------------------------------------------------

// The converging streams' and the aimed pair's record.
struct MuzzlePairRecord {
  BossPatternHead head;
  be<int32_t> word_28;    // 1, not read
  be<int32_t> word_32;    // not read
  be<int32_t> heading;    // +36: aimed at each volley's first shot
  be<int32_t> spread;     // +40: the streams' spread, set as a volley is armed
  be<int32_t> unset_44;   // neither written nor read
  be<int32_t> kind;       // +48
  be<int32_t> term;       // +52
  be<int32_t> word_56;    // cleared at each volley's end
  be<int32_t> word_60;    // not read
  be<int32_t> word_64;    // not read
  be<int32_t> word_68;    // not read
};
XRT_CHECK_OFFSET(MuzzlePairRecord, heading, 36);
XRT_CHECK_OFFSET(MuzzlePairRecord, kind, 48);
XRT_CHECK_OFFSET(MuzzlePairRecord, word_68, 68);
XRT_CHECK_SIZE(MuzzlePairRecord, 72);

struct ConvergingStreamRecordB {
  MuzzlePairRecord pair;
  be<int32_t> unset_72;
  be<int32_t> word_76;  // 0, not read
};
XRT_CHECK_SIZE(ConvergingStreamRecordB, 80);

struct AlternatingVolleyRecord {
  BossPatternHead head;
  be<int32_t> word_28;          // 1, not read
  be<int32_t> volleys_left;     // +32: of the cycle
  be<int32_t> volleys;          // +36: per cycle, one more each cycle (at most 6)
  be<int32_t> heading;          // +40: aimed at each volley's first shot
  be<int32_t> unset_44[2];
  be<int32_t> kind;             // +52
  be<int32_t> term;             // +56
  be<int32_t> word_60;          // cleared at each volley's end
  be<int32_t> ways;             // +64: one more each cycle (at most 3)
  be<int32_t> spacing;          // +68
  be<int32_t> side;             // +72: odd fires from the left muzzle, even from the right
  be<int32_t> unset_76;
  be<int32_t> word_80;          // 0, not read
};
XRT_CHECK_OFFSET(AlternatingVolleyRecord, volleys_left, 32);
XRT_CHECK_OFFSET(AlternatingVolleyRecord, kind, 52);
XRT_CHECK_OFFSET(AlternatingVolleyRecord, side, 72);
XRT_CHECK_SIZE(AlternatingVolleyRecord, 84);

struct TurningStreamRecord {
  BossPatternHead head;
  be<int32_t> word_28;       // 0, not read
  be<int32_t> volleys_left;  // +32: of the cycle
  be<int32_t> volleys;       // +36: per cycle, one more each cycle
  be<int32_t> heading;       // +40: turned toward the aim by one unit a shot
  be<int32_t> kind;          // +44
  be<int32_t> term;          // +48: reset as a volley is armed
  be<int32_t> word_52;       // 0, not read
  be<int32_t> spread;        // +56: the first stream's volley count (its parity picks the fan), the second's half spread
  be<int32_t> sign;          // +60: a random sign, not read
};
XRT_CHECK_OFFSET(TurningStreamRecord, heading, 40);
XRT_CHECK_OFFSET(TurningStreamRecord, spread, 56);
XRT_CHECK_SIZE(TurningStreamRecord, 64);

static_assert(sizeof(MuzzlePairRecord) == 72 && sizeof(AlternatingVolleyRecord) == 84);

// ---- the converging streams -----------------------------------------------------------

constexpr int32_t kStreamSpread = 160;
constexpr int32_t kStreamClose = 14;  // per shot and stream: the streams close by 28 a shot

void FillConvergingStream(MuzzlePairRecord& r, int32_t delay, int32_t period, int32_t shots, int32_t word_32,
                          int32_t kind, int32_t term) {
  StartBossFrame(r.head.frame, {.delay = delay, .pause = 16, .countdown = 0, .period = period, .shots = shots});
  r.word_28 = 1;
  r.word_32 = word_32;
  r.heading = kStraightUp;
  r.kind = kind;
  r.term = term;
  r.word_56 = 0;
}

uint32_t ConvergingMuzzleStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>> p) {
  return StartBossPattern<MuzzlePairRecord>(c, owner, manager, handle, sym::ConvergingMuzzleStreamWorker,
                                            [&](MuzzlePairRecord& r) {
                                              FillConvergingStream(r, p[0], 4, 24, 2, 19, -32);
                                              r.word_68 = 0;
                                            });
}

// The second stream's start; `set` says whether the player-state byte's
// set values are taken.
uint32_t StartConvergingStreamB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p, bool set) {
  return StartBossPattern<ConvergingStreamRecordB>(
      c, owner, manager, handle, sym::ConvergingMuzzleStreamWorkerB, [&](ConvergingStreamRecordB& r) {
        FillConvergingStream(r.pair, p[0], set ? 4 : 8, 20, set ? 2 : 1, 18, -16);
        r.pair.word_60 = 2;
        r.pair.word_64 = 256;
        r.word_76 = 0;
      });
}

uint32_t ConvergingMuzzleStreamStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  return StartConvergingStreamB(c, owner, manager, handle, p, BossPlayersSet(c));
}
// The common build's narrowing pair B never reads the byte: it always
// starts with the set byte's values.
uint32_t CommonNarrowingPairVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> p) {
  return StartConvergingStreamB(c, owner, manager, handle, p, true);
}

// One frame of a converging stream; `wide` (the second stream with the byte
// clear) fires at three times the spread and a slower term, `thin` (the
// first with the byte clear) only on every third frame.
uint32_t ConvergingStreamFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, MuzzlePairRecord& r,
                               int32_t period, bool thin, bool wide) {
  G2CSchedule& f = r.head.frame;
  const BossFrameStep step = BossCountdownFrame(
      f, period, [&] { r.spread = kStreamSpread; },
      [&] {
        const G2COrigin a = BossReferencePoint(owner);
        const int32_t y = AddWrap(a.y, kMuzzleDown);
        if (FirstOfG2CSeries(f)) r.heading = BossAim(c, owner, a.x, y);
        if (!thin || BossThirdFrame(c)) {
          const int32_t spread = wide ? MulWrap(3, r.spread.get()) : r.spread.get();
          const int32_t term = wide ? SubWrap(r.term.get(), 10) : r.term.get();
          FireBossBulletChecked(c, owner, r.kind, AddWrap(a.x, kMuzzleOut), y, term, SubWrap(r.heading.get(), spread),
                                0);
          FireBossBulletChecked(c, owner, r.kind, SubWrap(a.x, kMuzzleOut), y, term, AddWrap(r.heading.get(), spread),
                                0);
        }
        // The volley counts every shot frame, fired or not.
        r.spread = SubWrap(r.spread.get(), kStreamClose);
      });
  if (step != BossFrameStep::kVolleyOver) return 1;
  f.steps_left = 0;
  r.word_56 = 0;
  return run.End();
}

uint32_t ConvergingMuzzleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return RunBossPattern<MuzzlePairRecord>(c, owner, manager, handle, [&](const TaskRun& run, MuzzlePairRecord& r) -> uint32_t {
    return ConvergingStreamFrame(c, owner, run, r, r.head.frame.step_interval, !BossPlayersSet(c), false);
  });
}

uint32_t ConvergingMuzzleStreamWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return RunBossPattern<ConvergingStreamRecordB>(
      c, owner, manager, handle, [&](const TaskRun& run, ConvergingStreamRecordB& r) -> uint32_t {
        const bool set = BossPlayersSet(c);
        const int32_t period = r.pair.head.frame.step_interval.get();
        return ConvergingStreamFrame(c, owner, run, r.pair, set ? period : AddWrap(period, kSlowerWhileClear), false,
                                     !set);
      });
}

// ---- the aimed pair -----------------------------------------------------------------------

uint32_t TwinMuzzleAimedPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartBossPattern<MuzzlePairRecord>(c, owner, manager, handle, sym::TwinMuzzleAimedPairWorker,
                                            [&](MuzzlePairRecord& r) {
                                              r.head.word_0 = p[0].get();
                                              FillConvergingStream(r, 0, 4, 3, 1, 19, 0);
                                              r.word_60 = BossSideOf(p[1]);
                                              r.word_64 = r.word_60.get();
                                              r.word_68 = 0;
                                            });
}

uint32_t TwinMuzzleAimedPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunBossPattern<MuzzlePairRecord>(c, owner, manager, handle, [&](const TaskRun& run, MuzzlePairRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const int32_t period = BossPlayersSet(c) ? f.step_interval.get() : AddWrap(f.step_interval.get(), kSlowerWhileClear);
    const BossFrameStep step = BossCountdownFrame(f, period, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const int32_t y = AddWrap(a.y, kMuzzleDown);
      if (FirstOfG2CSeries(f)) r.heading = BossAim(c, owner, a.x, y);
      // Both muzzles fire along the one aim.
      FireBossBullet(c, owner, r.kind, AddWrap(a.x, kMuzzleOut), y, r.term, r.heading, 5, 48, 0);
      FireBossBullet(c, owner, r.kind, SubWrap(a.x, kMuzzleOut), y, r.term, r.heading, 5, 24, 0);
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    f.steps_left = 0;
    r.word_56 = 0;
    return BossEndOnRequest(run);
  });
}

// ---- the alternating volley -------------------------------------------------------------

constexpr int32_t kMostVolleys = 6, kMostWays = 3;
constexpr int32_t kLongerPause = 32;

uint32_t AlternatingMuzzleVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return StartBossPattern<AlternatingVolleyRecord>(
      c, owner, manager, handle, sym::AlternatingMuzzleVolleyWorker, [&](AlternatingVolleyRecord& r) {
        const bool set = BossPlayersSet(c);
        StartBossFrame(r.head.frame,
                       {.delay = set ? 16 : 32, .pause = set ? 4 : 8, .countdown = 0, .period = 4, .shots = set ? 4 : 1});
        r.word_28 = 1;
        r.volleys_left = set ? 4 : 1;
        r.volleys = set ? 4 : 1;
        r.heading = kStraightUp;
        r.kind = 19;
        r.term = set ? -8 : -18;
        r.word_60 = 0;
        r.ways = 1;
        r.spacing = 24;
        r.side = static_cast<int32_t>(BossRandomBit(c));
        r.word_80 = 0;
      });
}

uint32_t AlternatingMuzzleVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return RunBossPattern<AlternatingVolleyRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, AlternatingVolleyRecord& r) -> uint32_t {
        G2CSchedule& f = r.head.frame;
        const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
          const G2COrigin a = BossReferencePoint(owner);
          const int32_t x = (r.side.get() & 1) != 0 ? SubWrap(a.x, kMuzzleOut) : AddWrap(a.x, kMuzzleOut);
          const int32_t y = AddWrap(a.y, kMuzzleDown);
          if (FirstOfG2CSeries(f)) r.heading = BossAim(c, owner, x, y);
          FireBossBullet(c, owner, r.kind, x, y, r.term, r.heading, r.ways, r.spacing, 0);
        });
        if (step != BossFrameStep::kVolleyOver) return 1;
        f.steps_left = 0;
        r.word_60 = 0;
        r.side = AddWrap(r.side.get(), 1);  // the next volley from the other side
        r.volleys_left = SubWrap(r.volleys_left.get(), 1);
        if (r.volleys_left.get() < 1) {
          // A cycle over: the next has one volley more, fans one bullet
          // wider and a longer pause before it.
          r.volleys = std::min(AddWrap(r.volleys.get(), 1), kMostVolleys);
          r.ways = std::min(AddWrap(r.ways.get(), 1), kMostWays);
          r.volleys_left = r.volleys.get();
          f.wait = AddWrap(f.wait.get(), kLongerPause);
        }
        return BossEndOnRequest(run);
      });
}

// ---- the turning streams ------------------------------------------------------------------

constexpr int32_t kTurningFanSpread = 56;  // the first streams' heading either side
constexpr int32_t kLongerGap = 4;          // frames added to the gap after each volley
constexpr int32_t kMostTurningVolleys = 8, kMostTurningVolleysB = 4;
constexpr int32_t kShortestPauseB = 16, kPauseStepB = 4;
constexpr int32_t kNarrowestSpreadB = 32;
constexpr uint32_t kTurnStep = 1;

void FillTurningStream(TurningStreamRecord& r, int32_t p0, const BossFrameStart& frame, int32_t term) {
  StartBossFrame(r.head.frame, frame);
  r.word_28 = 0;
  r.volleys_left = p0;
  r.volleys = p0;
  r.heading = kStraightUp;
  r.kind = 61;
  r.term = term;
  r.word_52 = 0;
}

uint32_t TurningTwinStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartBossPattern<TurningStreamRecord>(
      c, owner, manager, handle, sym::TurningTwinStreamWorker, [&](TurningStreamRecord& r) {
        FillTurningStream(r, p[0], {.delay = 0, .pause = 64, .countdown = 0, .period = 4, .shots = 4}, -8);
        r.spread = static_cast<int32_t>(BossRandomBit(c));
        r.sign = BossRandomSign(c);
      });
}

uint32_t TurningTwinStreamStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartBossPattern<TurningStreamRecord>(
      c, owner, manager, handle, sym::TurningTwinStreamWorkerB, [&](TurningStreamRecord& r) {
        FillTurningStream(r, p[0], {.delay = 0, .pause = 24, .countdown = 0, .period = 2, .shots = 1}, 12);
        r.spread = kTurningFanSpread;
        r.sign = BossRandomSign(c);
      });
}

// The stream's heading turned one unit toward the player; the shot fires
// from both muzzles at the reference point's height.
int32_t TurnTowardPlayer(GuestContext& c, gp<ObjectRecord> owner, TurningStreamRecord& r, const G2COrigin& a) {
  r.heading = TurnSubTaskAngle(c, static_cast<uint32_t>(BossAim(c, owner, a.x, a.y)), r.heading, kTurnStep);
  return r.heading;
}

// After a volley the next follows at once, after a gap 4 frames longer.
void NextTurningVolley(TurningStreamRecord& r) {
  r.head.frame.step_countdown = AddWrap(r.head.frame.step_countdown.get(), kLongerGap);
  r.head.frame.steps_left = r.head.frame.steps.get();
}

// A cycle's volley counted; once the cycle is over the stream pauses and
// the next cycle has one volley more, up to `most`. True at a cycle's end.
bool CountTurningVolley(TurningStreamRecord& r, int32_t most) {
  r.volleys_left = SubWrap(r.volleys_left.get(), 1);
  if (r.volleys_left.get() >= 1) return false;
  r.head.frame.steps_left = 0;
  r.volleys = std::min(AddWrap(r.volleys.get(), 1), most);
  r.volleys_left = r.volleys.get();
  return true;
}

uint32_t TurningTwinStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return RunBossPattern<TurningStreamRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, TurningStreamRecord& r) -> uint32_t {
        G2CSchedule& f = r.head.frame;
        const BossFrameStep step = BossCountdownFrame(
            f, f.step_interval, [&] { r.term = -8; },
            [&] {
              const G2COrigin a = BossReferencePoint(owner);
              const int32_t h = TurnTowardPlayer(c, owner, r, a);
              const int32_t ways = AddWrap(4, r.spread.get() & 1);
              FireBossBullet(c, owner, r.kind, SubWrap(a.x, kTurningOut), a.y, r.term, AddWrap(h, kTurningFanSpread),
                             ways, 24, -1);
              FireBossBullet(c, owner, r.kind, AddWrap(a.x, kTurningOut), a.y, r.term, SubWrap(h, kTurningFanSpread),
                             ways, 24, -1);
            });
        if (step != BossFrameStep::kVolleyOver) return 1;
        NextTurningVolley(r);
        r.spread = AddWrap(r.spread.get(), 1);
        if (SubTaskStopRequested(run)) return run.End();
        CountTurningVolley(r, kMostTurningVolleys);
        return 1;
      });
}

uint32_t TurningTwinStreamWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return RunBossPattern<TurningStreamRecord>(
      c, owner, manager, handle, [&](const TaskRun& run, TurningStreamRecord& r) -> uint32_t {
        G2CSchedule& f = r.head.frame;
        const BossFrameStep step = BossCountdownFrame(
            f, f.step_interval,
            [&] {
              // Each pause shorter than the last, down to 17 frames.
              f.pause = std::max(SubWrap(f.pause.get(), kPauseStepB), kShortestPauseB);
              r.term = 12;
            },
            [&] {
              const G2COrigin a = BossReferencePoint(owner);
              const int32_t h = TurnTowardPlayer(c, owner, r, a);
              const bool set = BossPlayersSet(c);
              const int32_t ways = set ? 4 : 2, spacing = set ? 24 : 48;
              const int32_t left_term = set ? r.term.get() : r.term.get() / 2;
              FireBossBullet(c, owner, r.kind, SubWrap(a.x, kTurningOut), a.y, left_term, AddWrap(h, r.spread.get()),
                             ways, spacing, -1);
              FireBossBullet(c, owner, r.kind, AddWrap(a.x, kTurningOut), a.y, r.term, SubWrap(h, r.spread.get()),
                             ways, spacing, -1);
            });
        if (step != BossFrameStep::kVolleyOver) return 1;
        NextTurningVolley(r);
        if (SubTaskStopRequested(run)) return run.End();
        if (CountTurningVolley(r, kMostTurningVolleysB)) {
          // The pair closes by 2 units a cycle.
          r.spread = std::max(SubWrap(r.spread.get(), 1), kNarrowestSpreadB);
        }
        return 1;
      });
}

}  // namespace boss_muzzle_pairs
}  // namespace

using namespace boss_muzzle_pairs;

XRT_GUEST_ROUTINE(sym::ConvergingMuzzleStreamStarter, ConvergingMuzzleStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingMuzzleStreamWorker, &BuildDescriptor::unit5_fan_tasks, &ConvergingMuzzleStreamWorker,
                        &CommonNarrowingPairVolleyWorker);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingMuzzleStreamStarterB, &BuildDescriptor::unit5_fan_tasks,
                        &ConvergingMuzzleStreamStarterB, &boss_muzzle_pairs::CommonNarrowingPairVolleyStarterB);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingMuzzleStreamWorkerB, &BuildDescriptor::unit5_fan_tasks, &ConvergingMuzzleStreamWorkerB,
                        &CommonNarrowingPairVolleyWorker);
// The aimed pair's starter reads no player-state byte, so every library
// writes the same words; the common libraries fire the pair as their
// paired-gun fans.
XRT_GUEST_ROUTINE(sym::TwinMuzzleAimedPairStarter, TwinMuzzleAimedPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinMuzzleAimedPairWorker, &BuildDescriptor::unit5_fan_tasks, &TwinMuzzleAimedPairWorker,
                        &CommonPairedGunFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::AlternatingMuzzleVolleyStarter, &BuildDescriptor::group56_fan_forms,
                        &boss_muzzle_pairs::AlternatingMuzzleVolleyStarter, &CommonAlternatingSideFanStarter,
                        &CommonAlternatingSideFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::AlternatingMuzzleVolleyWorker, &BuildDescriptor::group56_fan_forms,
                        &boss_muzzle_pairs::AlternatingMuzzleVolleyWorker, &CommonAlternatingSideFanWorker,
                        &CommonAlternatingSideFanWorker);
XRT_GUEST_ROUTINE(sym::TurningTwinStreamStarter, TurningTwinStreamStarter);
XRT_GUEST_ROUTINE(sym::TurningTwinStreamWorker, TurningTwinStreamWorker);
XRT_GUEST_ROUTINE(sym::TurningTwinStreamStarterB, TurningTwinStreamStarterB);
XRT_GUEST_ROUTINE(sym::TurningTwinStreamWorkerB, TurningTwinStreamWorkerB);

}  // namespace orvane::module
