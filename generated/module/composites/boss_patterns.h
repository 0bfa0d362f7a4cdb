#pragma once
// The boss's attack patterns: starter/worker pairs on the 30-record pool of
// the boss's task manager (the three-block core's work area), started by the
// boss's attack script or reached through the game's data. Every muzzle is
// offset from the boss's reference point, the body position the core keeps
// in its work area.
//
// Most patterns count with one frame: a delay before each volley (+4) and
// its reload (+8), a shot countdown (+12) and its reload (+16), the shots
// left in the volley (+20, 0 while pausing) and the shots of a volley
// (+24). Countdowns are lowered before they are tested and act when they
// pass below 0, so a reload of P acts once every P + 1 frames.
//
// This header holds the frame, the reference point, the starter's protocol
// and the table of the patterns built on the frame here.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

// ---- the record's head ----------------------------------------------------------

// The words every pattern record starts with: a word of the pattern's own
// at +0, the frame from +4. The pattern's words follow from +28.
struct BossPatternHead {
  be<int32_t> word_0;
  G2CSchedule frame;  // +4: delay, its reload, shot countdown, its reload, shots left, shots per volley
};
XRT_CHECK_OFFSET(BossPatternHead, frame, 4);
XRT_CHECK_SIZE(BossPatternHead, 28);

// The frame as a starter leaves it: no shots left, so the worker starts by
// counting down the delay.
struct BossFrameStart {
  int32_t delay, pause, countdown, period, shots;
};
inline void StartBossFrame(G2CSchedule& f, const BossFrameStart& s) {
  StartG2CSchedule(f, {.wait = s.delay, .pause = s.pause, .step_countdown = s.countdown, .step_interval = s.period,
                       .steps = s.shots});
}

// ---- the reference point and the shared inputs ------------------------------------

// The boss body position every muzzle is offset from, read afresh at each
// use (the body moves).
inline G2COrigin BossReferencePoint(gp<ObjectRecord> owner) { return G2CAttackOrigin(owner); }
// The launch point of the repeated object launches: the core's own position.
inline G2COrigin BossLaunchPoint(gp<ObjectRecord> owner) {
  const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
  return {area->x.get(), area->y.get()};
}

// The player-state byte: the patterns take their easier constants while it
// is clear.
inline bool BossPlayersSet(const GuestContext& c) { return PlayerStateSet(c); }

// aim(x, y): the heading from (x, y) to the owner's target player, 256 with
// no player in play.
inline int32_t BossAim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  return static_cast<int32_t>(SubTaskAim(c, owner, x, y));
}

// The random bit some starters draw without the generator's routine: one
// step of the seed, bit 0 of its high half. Two draws take two steps.
inline uint32_t BossRandomBit(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) & 1; }
// A random sign from the same bit: +1 for 0, -1 for 1.
inline int32_t BossRandomSign(const GuestContext& c) { return BossRandomBit(c) == 0 ? 1 : -1; }
// A side from a parameter word: +1 when it is non-zero, -1 when it is 0.
inline int32_t BossSideOf(int32_t word) { return word != 0 ? 1 : -1; }

// The frame counter, for the patterns that fire only on every third frame
// while the player-state byte is clear.
inline bool BossThirdFrame(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get() % 3 == 0; }

// The three bullet calls of the patterns, in the bullet services' argument
// order. A heading is handed on as it stands: the services take its low 16
// bits.
inline void FireBossBulletChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y,
                                  int32_t term, int32_t heading, int32_t extra) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, x, y, term, heading, extra);
}
inline void FireBossBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t term,
                           int32_t heading, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, term, heading, a, b, extra);
}
inline void FireBossBulletVariant5(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y,
                                   int32_t term, int32_t heading, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBulletVariant5, owner.address(), kind, x, y, term, heading, a, b, extra);
}

// ---- the frame ----------------------------------------------------------------------

// What one frame of the countdown did.
enum class BossFrameStep : uint8_t {
  kCounted,     // paused or counting: nothing fired (an arming frame included)
  kShot,        // the shot fired and the volley goes on
  kVolleyOver,  // the shot fired was the volley's last
};

// One frame of the countdown. While no shots are left the delay counts down
// and, when it runs out, is reloaded with the shots of a volley and `arm`
// runs. Otherwise the shot countdown counts down and, when it runs out, is
// reloaded with `period` (the patterns that slow down while the byte is
// clear pass a longer one) and `shot` fires; then one shot less is left.
template <typename Arm, typename Shot>
BossFrameStep BossCountdownFrame(G2CSchedule& f, int32_t period, Arm&& arm, Shot&& shot) {
  if (SubTaskWaits(f, [&] {
        ArmG2CSeries(f);
        arm();
      })) {
    return BossFrameStep::kCounted;
  }
  if (!SubTaskStepDue(f, period)) return BossFrameStep::kCounted;
  shot();
  return CountStep(f) ? BossFrameStep::kShot : BossFrameStep::kVolleyOver;
}
// The frame for the patterns that do nothing more as a volley is armed.
template <typename Shot>
BossFrameStep BossCountdownFrame(G2CSchedule& f, int32_t period, Shot&& shot) {
  return BossCountdownFrame(f, period, [] {}, shot);
}

// The end of a volley of the patterns that run until they are asked to
// stop: with the stop word set the task ends (result 0), otherwise it goes
// on to its next pause (result 1).
inline uint32_t BossEndOnRequest(const TaskRun& run) { return SubTaskStopRequested(run) ? run.End() : 1; }

// One run of a pattern on the owner's 30-record pool.
inline TaskRun BossPatternRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SubTaskRun(c, owner, manager, handle);
}

// A pattern's starter: takes the record of `Record`'s size, lets `fill`
// write it and switches the task to `worker` (result 1). Without a record
// the task ends and nothing is written.
template <typename Record, typename Fill>
uint32_t StartBossPattern(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          CodeSymbol worker, Fill&& fill) {
  return StartQuietSubTask<Record>(c, owner, manager, handle, worker, fill);
}

// A pattern's worker frame: fetches the record and runs `step` over it.
// Without a record the task ends.
template <typename Record, typename Step>
uint32_t RunBossPattern(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Step&& step) {
  const TaskRun run = BossPatternRun(c, owner, manager, handle);
  return RunWorker<Record>(run, [&](gp<Record> r) -> uint32_t { return step(run, *r); });
}

// ---- the patterns' table --------------------------------------------------------------

// A pattern built on the frame: its two routines, the size of its record
// and what its worker returns on the frame it ends its own task.
struct BossPatternRoutines {
  const char* name;
  CodeSymbol worker, starter;
  uint32_t record_bytes;
  uint32_t last_result;
  bool ends_on_request;  // ends at a volley's end once asked to stop
};
inline constexpr size_t kBossPatterns = 19;
extern const BossPatternRoutines kBossPatternTable[kBossPatterns];

}  // namespace orvane::module
