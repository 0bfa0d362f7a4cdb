// Composite enemy G5B's alternating-side sweeps: an aim that turns slowly
// toward the target every frame, and bursts from the guns left and right of
// the enemy, one side per burst in turn, whose shots sweep across the aim.
// The closing sweep starts 48 units either side of the aim and grows by
// three shots a burst; the opening sweep starts on the aim and reaches
// further out with every burst.
#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_side_sweeps {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct SideSweepWords {
  G5BStepHead schedule;
  uint8_t unused_24[4];
  be<int32_t> shots_fired;            // +28: the common opening sweep's count of a burst's shots, never read
  be<int32_t> burst_aim[2];           // +32, +36: the common opening sweep's aim at a burst's start, never read
  be<int32_t> sweep_odd, sweep_even;  // +40, +44: where each side's next shot points
  be<int32_t> aim;                    // +48
  be<int32_t> unread_52;              // +52: cleared by the common starters
  be<int32_t> bursts;                 // +56: its parity picks the side
  be<int32_t> offset;                 // +60
  be<int32_t> bursts_left;            // +64
  be<int32_t> parameter_1;            // +68: the common starters keep parameter word 1 here, never read
  be<int32_t> word_e;                 // +72: the closing sweep's
  uint8_t unused_76[16];
  be<int32_t> kind;    // +92: the opening sweep's
  be<int32_t> word96;  // +96: the closing sweep's kind, the opening sweep's speed
};
XRT_CHECK_OFFSET(SideSweepWords, shots_fired, 28);
XRT_CHECK_OFFSET(SideSweepWords, burst_aim, 32);
XRT_CHECK_OFFSET(SideSweepWords, sweep_odd, 40);
XRT_CHECK_OFFSET(SideSweepWords, aim, 48);
XRT_CHECK_OFFSET(SideSweepWords, bursts, 56);
XRT_CHECK_OFFSET(SideSweepWords, word_e, 72);
XRT_CHECK_OFFSET(SideSweepWords, kind, 92);
XRT_CHECK_SIZE(SideSweepWords, 100);

struct ClosingSweepBlock {
  SideSweepWords words;
  be<int32_t> speed, speed_reload;  // +100, +104
  uint8_t unused_108[8];
};
XRT_CHECK_OFFSET(ClosingSweepBlock, speed, 100);
XRT_CHECK_SIZE(ClosingSweepBlock, 116);

struct OpeningSweepBlock {
  SideSweepWords words;
  uint8_t unused_100[12];
};
XRT_CHECK_SIZE(OpeningSweepBlock, 112);

constexpr uint32_t kAimTurn = 2;

// The wait between bursts shortens by two frames a burst down to none.
void ReloadWait(G5BStepHead& s) {
  const int32_t pause = s.pause.get();
  s.wait = pause;
  s.pause = pause - 2 > 0 ? pause - 2 : 0;
  s.steps_left = s.steps.get();
}

// One frame of either sweep; `first` sets the sweep at a burst's first
// shot, `direction` gives a shot's direction from the side's sweep, `fire`
// shoots, `end` grows the next burst; `reload` starts a burst.
template <typename Block, typename First, typename Direction, typename Fire, typename End, typename Reload>
uint32_t SweepFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Block& block, int32_t sweep_step,
                    First&& first, Direction&& direction, Fire&& fire, End&& end, Reload&& reload) {
  SideSweepWords& b = block.words;
  G5BStepHead& s = b.schedule;
  const G2AWorkArea& w = *G2AWorkAreaOf(owner.address());
  // The aim follows the target from between the guns in every frame.
  const G2APoint middle{w.origin_x.get(), G2ASideMuzzle(w, true).y};
  b.aim = TurnSubTaskAngle(c, static_cast<uint32_t>(G5BAim(c, owner, middle)), b.aim.get(), kAimTurn);
  if (SubTaskWaits(s, [&] {
        ReloadWait(s);
        reload(block);
      })) {
    return 1;
  }
  if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
  if (G5BFirstShot(s)) first(b);
  // Even bursts fire from the right gun, odd ones from the left.
  const bool even = (b.bursts.get() & 1) == 0;
  fire(block, G2ASideMuzzle(w, even), direction(b, even));
  b.sweep_even = SubWrap(b.sweep_even.get(), sweep_step);
  b.sweep_odd = AddWrap(b.sweep_odd.get(), sweep_step);
  if (CountStep(s)) return 1;
  b.bursts = AddWrap(b.bursts.get(), 1);
  end(block);
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() <= 0) return run.End();
  return 1;
}

uint32_t ClosingStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, ClosingSweepBlock& block) {
  constexpr int32_t kStartSpread = 48, kSweepStep = 14;
  return SweepFrame(
      c, owner, run, block, kSweepStep,
      [](SideSweepWords& b) {
        b.sweep_odd = SubWrap(b.aim.get(), kStartSpread);
        b.sweep_even = AddWrap(b.aim.get(), kStartSpread);
      },
      [](const SideSweepWords& b, bool even) {
        return even ? SubWrap(b.sweep_even.get(), b.offset.get()) : AddWrap(b.sweep_odd.get(), b.offset.get());
      },
      [&](ClosingSweepBlock& b, G2APoint gun, int32_t direction) {
        FireG5BVariant5(c, owner, b.words.word96.get(), gun, b.speed.get(), direction, b.words.word_e.get(), -3, -1);
      },
      [](ClosingSweepBlock& b) {
        b.words.offset = SubWrap(b.words.offset.get(), 16);
        b.words.schedule.steps = AddWrap(b.words.schedule.steps.get(), 3);
        b.words.word_e = AddWrap(b.words.word_e.get(), 2);
      },
      [](ClosingSweepBlock& b) { b.speed = b.speed_reload.get(); });
}

// The opening sweep's shot: through the checked firing routine, or in the
// common copy from the pool itself, held back only by the no-fire word and
// at any height.
void OpeningShot(GuestContext& c, gp<ObjectRecord> owner, bool common, int32_t kind, G2APoint gun, int32_t speed,
                 int32_t direction) {
  if (!common) return G2AFireChecked(c, owner, kind, gun, speed, direction, 0);
  if (!PoolNoFire(c)) TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, gun.x, gun.y, speed, direction});
}

uint32_t OpeningStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, OpeningSweepBlock& block,
                     bool common) {
  constexpr int32_t kSweepStep = 12;
  const bool mode = common || PlayerStateSet(c);
  return SweepFrame(
      c, owner, run, block, kSweepStep,
      [&](SideSweepWords& b) {
        b.sweep_odd = b.aim.get();
        b.sweep_even = b.aim.get();
        if (common) {
          b.burst_aim[0] = b.aim.get();
          b.burst_aim[1] = b.aim.get();
        }
      },
      [](const SideSweepWords& b, bool even) {
        return even ? AddWrap(b.sweep_even.get(), b.offset.get()) : SubWrap(b.sweep_odd.get(), b.offset.get());
      },
      [&](OpeningSweepBlock& b, G2APoint gun, int32_t direction) {
        const int32_t speed = mode ? b.words.word96.get() : SubWrap(b.words.word96.get(), 15);
        OpeningShot(c, owner, common, b.words.kind.get(), gun, speed, direction);
        if (common) b.words.shots_fired = AddWrap(b.words.shots_fired.get(), 1);
      },
      [&](OpeningSweepBlock& b) {
        b.words.offset = AddWrap(b.words.offset.get(), mode ? 24 : 28);
        b.words.word96 = AddWrap(b.words.word96.get(), mode ? 12 : 4);
      },
      [&](OpeningSweepBlock& b) {
        if (common) b.words.shots_fired = 0;
      });
}

void FillWords(GuestContext& c, SideSweepWords& b, uint32_t parameters, int32_t interval, int32_t steps) {
  FillSubTaskCounters(b.schedule, 0, interval, steps);
  b.aim = 256;
  b.bursts = static_cast<int32_t>(G5BRandomValue(c) & 1);
  b.offset = 16;
  b.bursts_left = G5BParameter(parameters, 0);
}

// The common build's copy (`kCommon`, the tracked side fan's starter)
// never reads the mode byte, writes what this one writes while the byte is
// set, and also clears +52 and keeps parameter word 1 at +68.
template <bool kCommon>
uint32_t StartClosingSideSweepG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const bool mode = kCommon || PlayerStateSet(c);
  return StartG5BStep<ClosingSweepBlock>(c, object, manager, handle, sym::ClosingSideSweepG5BWorker,
                                         [&](ClosingSweepBlock& b) {
                                           FillWords(c, b.words, parameters, 1, G5BByMode(mode, 12, 8));
                                           if (kCommon) {
                                             b.words.unread_52 = 0;
                                             b.words.parameter_1 = G5BParameter(parameters, 1);
                                           }
                                           b.words.word_e = 1;
                                           b.words.word96 = 20;
                                           b.speed = -7;
                                           b.speed_reload = -7;
                                         });
}
uint32_t ClosingSideSweepG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunOwnG5BStep<ClosingSweepBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<ClosingSweepBlock> b) {
    return ClosingStep(c, gp<ObjectRecord>(object), run, *b);
  });
}

uint32_t StartOpeningSideSweepG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<OpeningSweepBlock>(
      c, object, manager, handle, sym::OpeningSideSweepG5BWorker, [&](OpeningSweepBlock& b) {
        FillWords(c, b.words, parameters, G5BByMode(mode, 1, 2), G5BByMode(mode, 12, 6));
        b.words.kind = 20;
        b.words.word96 = -36;
      });
}
// The common build's copy (`kCommon`) never reads the mode byte and always
// does what this one does while the byte is set, testing no height; it
// also counts a burst's shots at +28 and keeps the aim at +32 and +36.
template <bool kCommon>
uint32_t OpeningSideSweepG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunOwnG5BStep<OpeningSweepBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<OpeningSweepBlock> b) {
    return OpeningStep(c, gp<ObjectRecord>(object), run, *b, kCommon);
  });
}

}  // namespace g5b_side_sweeps
}  // namespace

// The common build's tracked side fan starts the closing sweep there.
ORVANE_ROUTINE_VERSIONS(sym::StartClosingSideSweepG5B, &BuildDescriptor::group5_side_tasks,
                        &g5b_side_sweeps::StartClosingSideSweepG5B<false>,
                        &g5b_side_sweeps::StartClosingSideSweepG5B<true>);
// The closing sweep never reads the mode byte and fires through the
// library's own FireEnemyBulletVariant5, so every library's copy (the
// common build's tracked side fan) runs this one body; the other
// libraries' copy is settled with the base library's values.
XRT_GUEST_ROUTINE(sym::ClosingSideSweepG5BWorker, g5b_side_sweeps::ClosingSideSweepG5BWorker);
// The common build's sub-task starter A (its tracked side-sweep starter)
// starts the opening sweep, whose worker there runs as the base library's
// does with the mode byte set and also keeps the burst's shot count and
// first aim.
ORVANE_ROUTINE_VERSIONS(sym::StartOpeningSideSweepG5B, &BuildDescriptor::common_sub_tasks,
                        &g5b_side_sweeps::StartOpeningSideSweepG5B, &SubTaskStartA, &SubTaskStartA);
ORVANE_ROUTINE_VERSIONS(sym::OpeningSideSweepG5BWorker, &BuildDescriptor::common_sub_tasks,
                        &g5b_side_sweeps::OpeningSideSweepG5BWorker<false>,
                        &g5b_side_sweeps::OpeningSideSweepG5BWorker<true>,
                        &g5b_side_sweeps::OpeningSideSweepG5BWorker<true>);

}  // namespace orvane::module
