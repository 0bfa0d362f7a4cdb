// G2C's aimed sweeps and streams: single shots at the target player from a
// muzzle above the attack origin. The sweeps aim every shot afresh and turn
// it by an offset that crosses the aim line during a series, the next series
// the other way; the aimed sweep ends after its series, the endless sweep
// only when its starter's routine ends it. The streams aim once as their
// series starts, fire the whole series along that heading with a fan count
// alternating between 8 and 9, and end after it. A frame that ends a task
// still returns 1.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/common_attack_starters.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_sweeps {

// ---- aimed sweeps ---------------------------------------------------------------

constexpr int32_t kSweepFirstWait = 30;
constexpr int32_t kSweepKind = 20;
constexpr int32_t kSweepStartSpeed = -16;
constexpr int32_t kSweepStep = 11;
// The series start aims from below the muzzle, the shots from above it.
constexpr int32_t kSweepStartAimDrop = 0x40000;
constexpr int32_t kSweepShotRise = 0xC0000;

int32_t DirectionOf(int32_t word) { return word != 0 ? 1 : -1; }

// The words both starters set alike.
void FillSweep(G2CSweepHead& h, G2CSweepLine& line, gp<be<int32_t>> parameters) {
  h.parameter_0 = parameters[0].get();
  h.counters.wait = kSweepFirstWait;
  h.counters.step_countdown = 0;
  h.counters.steps_left = 0;
  h.growth = 0;
  h.heading = 64;
  h.unused_40 = 49;
  h.speed = kSweepStartSpeed;
  h.cleared_48 = 0;
  line.direction = DirectionOf(parameters[1]);
  line.muzzle_dx = 0;
  line.muzzle_dy = 0;
  line.unused_12 = 1;
  line.step = kSweepStep;
}

// A series starts: the heading taken (kept but not used) and the first
// shot's offset, step * (shots / 2).
void StartSweepSeries(GuestContext& c, gp<ObjectRecord> owner, G2CSweepHead& h, G2CSweepLine& line) {
  const G2COrigin o = G2CAttackOrigin(owner);
  h.heading = static_cast<int32_t>(
      SubTaskAim(c, owner, AddWrap(o.x, line.muzzle_dx), AddWrap(AddWrap(o.y, line.muzzle_dy), kSweepStartAimDrop)));
  line.offset = MulWrap(line.step.get(), h.counters.steps.get() / 2);
}

// A shot's muzzle and its fresh aim; `fire` gets them, then the offset moves
// one step on.
template <typename Fire>
void SweepShot(GuestContext& c, gp<ObjectRecord> owner, G2CSweepLine& line, Fire&& fire) {
  const G2COrigin o = G2CAttackOrigin(owner);
  const int32_t x = AddWrap(o.x, line.muzzle_dx);
  const int32_t y = SubWrap(AddWrap(o.y, line.muzzle_dy), kSweepShotRise);
  fire(x, y, static_cast<int32_t>(SubTaskAim(c, owner, x, y)));
  line.offset = SubWrap(line.offset.get(), line.step.get());
}

// A series ends: the next one sweeps the other way with its shots closer
// together and after a shorter wait.
void EndSweepSeries(G2CSweepHead& h, G2CSweepLine& line) {
  G2CSchedule& n = h.counters;
  n.steps_left = 0;
  h.cleared_48 = 0;
  n.steps = AddWrap(n.steps.get(), h.growth.get());
  line.direction = SubWrap(0, line.direction.get());
  n.step_interval = std::max(SubWrap(n.step_interval.get(), 1), 1);
  n.pause = SubWrap(n.pause.get(), 1);
}

uint32_t G2CAimedSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CAimedSweepBlock>(c, owner, manager, handle, sym::G2CAimedSweep,
                                               [&](G2CAimedSweepBlock& b) {
                                                 const bool players = PlayerStateSet(c);
                                                 FillSweep(b.head, b.line, parameters);
                                                 b.head.counters.pause = 16;
                                                 b.head.counters.step_interval = 2;
                                                 b.head.counters.steps = players ? 16 : 8;
                                                 b.head.series_left = parameters[2].get();
                                                 b.bullet_first = 1;
                                               });
}

uint32_t G2CAimedSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CAimedSweepBlock>(run, [&](gp<G2CAimedSweepBlock> b) -> uint32_t {
    G2CSweepHead& h = b->head;
    G2CSchedule& n = h.counters;
    const bool players = PlayerStateSet(c);
    const int32_t interval = players ? n.step_interval.get() : AddWrap(n.step_interval.get(), 5);
    const bool series_done = G2CSeriesFrame(
        n, interval,
        [&] {
          n.wait = n.pause.get();
          StartSweepSeries(c, owner, h, b->line);
        },
        [&] {
          SweepShot(c, owner, b->line, [&](int32_t x, int32_t y, int32_t aim) {
            const int32_t heading = AddWrap(aim, MulWrap(b->line.direction.get(), b->line.offset.get()));
            c.Call(sym::FireEnemyBulletVariant5, owner.address(), static_cast<uint32_t>(kSweepKind), x, y,
                   static_cast<uint32_t>(h.speed.get()), static_cast<uint32_t>(heading),
                   static_cast<uint32_t>(b->bullet_first.get()), static_cast<uint32_t>(players ? -4 : -2),
                   static_cast<uint32_t>(-1));
          });
        });
    if (!series_done) return 1;

    EndSweepSeries(h, b->line);
    h.speed = AddWrap(h.speed.get(), 2);
    b->bullet_first = AddWrap(b->bullet_first.get(), 1);
    h.series_left = SubWrap(h.series_left.get(), 1);
    if (h.series_left.get() <= 0) run.End();
    return 1;
  });
}

// The common build's starter never reads the byte: the values of a set one.
template <bool Common>
uint32_t StartEndlessSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CEndlessSweepBlock>(c, owner, manager, handle, sym::G2CEndlessSweep,
                                                 [&](G2CEndlessSweepBlock& b) {
                                                   const bool players = Common || PlayerStateSet(c);
                                                   FillSweep(b.head, b.line, parameters);
                                                   b.head.counters.pause = players ? 16 : 48;
                                                   b.head.counters.step_interval = players ? 2 : 6;
                                                   b.head.counters.steps = players ? 16 : 8;
                                                   b.head.series_left = parameters[2].get();
                                                   b.unused_52 = 1;
                                                   b.unused_56 = 16;
                                                   b.series_count = 0;
                                                 });
}

// The common build's sweep takes its bullet from the pool unless the
// no-fire word is set, never reads the byte, counts its series (+84) and
// speeds up by the library's rise to its top.
template <bool Common>
uint32_t EndlessSweep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CEndlessSweepBlock>(run, [&](gp<G2CEndlessSweepBlock> b) -> uint32_t {
    G2CSweepHead& h = b->head;
    G2CSchedule& n = h.counters;
    const bool series_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          // The wait shortens by 4 at each series start, held at 0 from
          // there (a series end can still take it to -1).
          const int32_t wait = n.pause.get();
          const int32_t next = SubWrap(wait, 4);
          n.pause = next <= 0 ? 0 : next;
          n.wait = wait;
          StartSweepSeries(c, owner, h, b->line);
        },
        [&] {
          SweepShot(c, owner, b->line, [&](int32_t x, int32_t y, int32_t aim) {
            const int32_t turn = MulWrap(b->line.direction.get(), b->line.offset.get());
            if constexpr (Common) {
              if (PoolNoFire(c)) return;
              TakeOwnedPoolShot(c, owner.address(), {kSweepKind, x, y, h.speed.get(), AddWrap(aim, turn)});
              return;
            }
            // With the byte clear the bullets are slower and the sweep
            // twice as wide.
            const bool players = PlayerStateSet(c);
            const int32_t speed = players ? h.speed.get() : SubWrap(h.speed.get(), 15);
            const int32_t heading = AddWrap(aim, players ? turn : MulWrap(2, turn));
            c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(kSweepKind), x, y,
                   static_cast<uint32_t>(speed), static_cast<uint32_t>(heading), 0u);
          });
        });
    if (!series_done) return 1;

    EndSweepSeries(h, b->line);
    if constexpr (Common) {
      const Unit2BSweepWords& words = Build().unit_2b_sweep_words;
      h.speed = std::min(AddWrap(h.speed.get(), words.sweep_speed_rise), static_cast<int32_t>(words.sweep_speed_top));
      b->series_count = AddWrap(b->series_count.get(), 1);
      return 1;
    }
    h.speed = PlayerStateSet(c) ? std::min(AddWrap(h.speed.get(), 4), 20) : std::min(AddWrap(h.speed.get(), 1), 6);
    return 1;
  });
}

// ---- aimed streams --------------------------------------------------------------

constexpr int32_t kStreamFirstWait = 32;
constexpr int32_t kStreamPause = 40;
constexpr int32_t kStreamKind = 19;
constexpr int32_t kStreamSpeed = 4;
constexpr int32_t kStreamMuzzleRise = 0x440000;
constexpr int32_t kPairStreamFirstInterval = 28;
constexpr int32_t kPairStreamLeastInterval = 12;
// The pair stream's second fan: 4 bullets of kind 18, 12 slower.
constexpr int32_t kPairKind = 18, kPairWays = 4, kPairSpacing = 24, kPairSlower = 12;

// The words both starters set alike.
void FillStream(G2CStreamHead& h, gp<be<int32_t>> parameters) {
  G2CSchedule& n = h.counters;
  n.wait = kStreamFirstWait;
  n.pause = kStreamPause;
  n.step_countdown = 0;
  n.steps_left = 0;
  n.steps = parameters[0].get();
  h.unused_28[0] = 0;
  h.unused_28[1] = 0;
  h.heading = 256;
  h.kind = kStreamKind;
  h.speed = kStreamSpeed;
}

// One frame of a stream: the series starts with the aim from the muzzle,
// which `keep` stores; `shot` gets the muzzle. True on the frame that fired
// the series' last shot.
template <typename Keep, typename Shot>
bool StreamFrame(GuestContext& c, gp<ObjectRecord> owner, G2CStreamHead& h, int32_t interval, Keep&& keep,
                 Shot&& shot) {
  const G2COrigin o = G2CAttackOrigin(owner);
  const int32_t y = SubWrap(o.y, kStreamMuzzleRise);
  G2CSchedule& n = h.counters;
  return G2CSeriesFrame(
      n, interval,
      [&] {
        n.wait = n.pause.get();
        keep(static_cast<int32_t>(SubTaskAim(c, owner, o.x, y)));
      },
      [&] { shot(o.x, y); });
}

// The fan count alternates with the sign: 8 ways while it is not negative.
int32_t AlternatingWays(be<int32_t>& sign) {
  const int32_t ways = sign.get() >= 0 ? 8 : 9;
  sign = SubWrap(0, sign.get());
  return ways;
}

// The stream starters store the same words in every library; the common
// build runs its aimed bursts at the stream workers.
uint32_t G2CAimedPairStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CAimedPairStreamBlock>(c, owner, manager, handle, sym::G2CAimedPairStream,
                                                    [&](G2CAimedPairStreamBlock& b) {
                                                      FillStream(b.head, parameters);
                                                      b.head.counters.step_interval = kPairStreamFirstInterval;
                                                      b.unused_48 = 0;
                                                      b.sign = DirectionOf(parameters[1]);
                                                      b.sign_copy = b.sign.get();
                                                    });
}

uint32_t G2CAimedPairStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CAimedPairStreamBlock>(run, [&](gp<G2CAimedPairStreamBlock> b) -> uint32_t {
    G2CStreamHead& h = b->head;
    const bool series_done = StreamFrame(
        c, owner, h, h.counters.step_interval.get(), [&](int32_t aim) { h.heading = aim; },
        [&](int32_t x, int32_t y) {
          // Each shot comes one frame sooner than the last, down to every
          // 13th frame.
          const int32_t interval = SubWrap(h.counters.step_interval.get(), 1);
          h.counters.step_interval = std::max(interval, kPairStreamLeastInterval);
          FireSubTaskFan(c, owner, {h.kind, x, y, h.speed, h.heading, AlternatingWays(b->sign), 32, 0});
          FireSubTaskFan(c, owner,
                         {kPairKind, x, y, SubWrap(h.speed.get(), kPairSlower), h.heading, kPairWays, kPairSpacing, 0});
        });
    if (series_done) run.End();
    return 1;
  });
}

uint32_t G2CAimedStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CAimedStreamBlock>(c, owner, manager, handle, sym::G2CAimedStream,
                                                [&](G2CAimedStreamBlock& b) {
                                                  FillStream(b.head, parameters);
                                                  b.head.counters.step_interval = parameters[2].get();
                                                  static constexpr int32_t kUnused48[] = {0, 1, 16, 2, 16, -2};
                                                  for (int i = 0; i < 6; ++i) b.unused_48[i] = kUnused48[i];
                                                  b.heading_copy = 256;
                                                  b.sign = DirectionOf(parameters[1]);
                                                  b.sign_copy = b.sign.get();
                                                });
}

uint32_t G2CAimedStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CAimedStreamBlock>(run, [&](gp<G2CAimedStreamBlock> b) -> uint32_t {
    G2CStreamHead& h = b->head;
    const bool series_done = StreamFrame(
        c, owner, h, h.counters.step_interval.get(),
        [&](int32_t aim) {
          h.heading = aim;
          b->heading_copy = aim;
        },
        [&](int32_t x, int32_t y) {
          FireSubTaskFan(c, owner, {h.kind, x, y, h.speed, h.heading, AlternatingWays(b->sign), 24, 0});
        });
    if (series_done) run.End();
    return 1;
  });
}

}  // namespace g2c_sweeps
}  // namespace

// The common libraries start the narrowing pairs here, with the values of a
// set player-state byte: their group-2 attack starter stands in for the
// aimed sweep's (an 84-byte block where the base build's is 80, the same
// words but +80), so their aimed sweep is never started.
ORVANE_ROUTINE_VERSIONS(sym::G2CAimedSweepStarter, &BuildDescriptor::common_attack_tasks,
                        &g2c_sweeps::G2CAimedSweepStarter, &common_attack_starters::Group2AttackStarterA);
XRT_GUEST_ROUTINE(sym::G2CAimedSweep, g2c_sweeps::G2CAimedSweep);
ORVANE_ROUTINE_VERSIONS(sym::G2CEndlessSweepStarter, &BuildDescriptor::unit_2b_sweeps,
                        &g2c_sweeps::StartEndlessSweep<false>, &g2c_sweeps::StartEndlessSweep<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2CEndlessSweep, &BuildDescriptor::unit_2b_sweeps, &g2c_sweeps::EndlessSweep<false>,
                        &g2c_sweeps::EndlessSweep<true>);
XRT_GUEST_ROUTINE(sym::G2CAimedPairStreamStarter, g2c_sweeps::G2CAimedPairStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CAimedPairStream, &BuildDescriptor::common_attack_tasks, &g2c_sweeps::G2CAimedPairStream,
                        &AimedBurstTaskA);
XRT_GUEST_ROUTINE(sym::G2CAimedStreamStarter, g2c_sweeps::G2CAimedStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CAimedStream, &BuildDescriptor::common_attack_tasks, &g2c_sweeps::G2CAimedStream,
                        &AimedBurstTaskB);

}  // namespace orvane::module
