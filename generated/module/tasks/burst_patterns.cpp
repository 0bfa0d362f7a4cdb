// The burst patterns of the three-phase core: a worker that walks the core
// through its attack (home, the paired part tasks, the support sub-tasks or
// the tracking fire, then bursts or volleys of shots while it wanders), and
// a director per pattern that keeps the worker alive and flips its
// direction after every run.
//
// The core's movement is its manager's main task: the workers restart it
// with the move-to routine and know that a move has arrived when the main
// task has handed over to the wander routine.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.

#include <algorithm>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/family_b_tasks.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace burst_patterns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The home point of the pattern, (120.0, 292.0).
constexpr int32_t kHomeX = 0x00780000;
constexpr int32_t kHomeY = 0x01240000;
// The core's speed word before the first move home.
constexpr int32_t kHomeSpeedWord = 12;

// The block of burst-pattern tasks A and B.
struct BurstBlock {
  be<int32_t> state;       // +0: 0, 5, 10, 20, 30 or 11
  be<int32_t> timer;       // +4
  be<uint32_t> support_a;  // +8
  be<uint32_t> support_b;  // +12
  uint8_t unused_16[8];
  be<uint32_t> part_a;      // +24: also each shot's handle
  be<uint32_t> part_b;      // +28
  be<uint32_t> extra_a;     // +32
  be<uint32_t> extra_b;     // +36
  be<int32_t> side;         // +40: the direction, then the shot side 0/1
  be<int32_t> wander_sign;  // +44: +1 or -1
  uint8_t unused_48[12];
  be<int32_t> support_countdown;  // +60
  be<int32_t> support_reload;     // +64
  be<int32_t> level;              // +68: 1 to 2
  be<int32_t> shot_countdown;     // +72
  be<int32_t> shot_interval;      // +76
  be<int32_t> shot_word2;         // +80
  be<int32_t> shot_word3;         // +84
  be<int32_t> shots_left;         // +88
  be<int32_t> burst_base;         // +92
};
XRT_CHECK_OFFSET(BurstBlock, support_a, 8);
XRT_CHECK_OFFSET(BurstBlock, part_a, 24);
XRT_CHECK_OFFSET(BurstBlock, side, 40);
XRT_CHECK_OFFSET(BurstBlock, support_countdown, 60);
XRT_CHECK_OFFSET(BurstBlock, shot_word3, 84);
XRT_CHECK_OFFSET(BurstBlock, burst_base, 92);
XRT_CHECK_SIZE(BurstBlock, 96);

// The block of burst-pattern task C.
struct VolleyBlock {
  be<int32_t> state;  // +0: 0, 5, 10 or 11
  be<int32_t> timer;  // +4
  uint8_t unused_8[16];
  be<uint32_t> part_a;           // +24: also each shot's handle
  be<uint32_t> part_b;           // +28: then the tracking fire's handle
  be<uint32_t> extra_a;          // +32
  be<uint32_t> extra_b;          // +36
  be<int32_t> side;              // +40
  be<int32_t> volley_countdown;  // +44
  be<int32_t> volley_interval;   // +48
  be<int32_t> shot_countdown;    // +52
  be<int32_t> shot_interval;     // +56
  be<int32_t> shots_left;        // +60
  be<int32_t> shots_per_volley;  // +64
  be<int32_t> shot_word2;        // +68
  be<int32_t> shot_word3;        // +72
};
XRT_CHECK_OFFSET(VolleyBlock, part_a, 24);
XRT_CHECK_OFFSET(VolleyBlock, side, 40);
XRT_CHECK_OFFSET(VolleyBlock, shot_interval, 56);
XRT_CHECK_OFFSET(VolleyBlock, shot_word3, 72);
XRT_CHECK_SIZE(VolleyBlock, 76);

// The director's block.
struct DirectorBlock {
  be<int32_t> phase;      // +0: 0, 10 or 90
  be<int32_t> timer;      // +4: 0 throughout
  be<uint32_t> pattern;   // +8: the burst-pattern task's handle
  be<int32_t> direction;  // +12: +1 or -1 for the next run
};
XRT_CHECK_OFFSET(DirectorBlock, direction, 12);
XRT_CHECK_SIZE(DirectorBlock, 16);

gp<ThreePhaseCoreWork> CoreOf(uint32_t owner) {
  return gp<ThreePhaseCoreWork>(gp<ObjectRecord>(owner)->work_address.get());
}

// Lowers a state timer by one, held at 0: true once it is 0. The states
// that wait "while the timer is not 0" only count on such a frame, so a
// timer of n lets the state act on frame n + 1.
bool CountDown(be<int32_t>& timer) {
  timer = SubWrap(timer.get(), 1);
  if (timer.get() > 0) return false;
  timer = 0;
  return true;
}

using family_b::MoveTo;
using family_b::Running20;
using family_b::Running30;
using family_b::StartWith;
using family_b::Wandering;

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// State 0 of every worker: the core goes home at speed index 1.
template <typename Block>
void GoHome(GuestContext& c, uint32_t owner, uint32_t manager, Block& b) {
  if (!CountDown(b.timer)) return;
  CoreOf(owner)->word_28 = kHomeSpeedWord;
  MoveTo(c, manager, 1, kHomeX, kHomeY);
  b.part_a = 0;
  b.part_b = 0;
  b.extra_a = 0;
  b.extra_b = 0;
  b.state = 5;
  b.timer = 0;
}

// State 5: once the core is home, the two paired part tasks, the first on
// the side the direction gives.
template <typename Block>
bool StartPairedParts(GuestContext& c, uint32_t manager, Block& b, CodeSymbol paired) {
  if (!Wandering(c, manager) || !CountDown(b.timer)) return false;
  const int32_t s = b.side.get() <= 0 ? 1 : 0;
  b.part_a = StartWith(c, sym::StartTask30, manager, paired, {10, s});
  b.part_b = StartWith(c, sym::StartTask30, manager, paired, {11, 1 - s});
  b.state = 10;
  b.timer = 64;
  return true;
}

// State 10's wait: none of the four handles runs and the core wanders.
template <typename Block>
bool PartsDone(GuestContext& c, uint32_t manager, const Block& b) {
  for (uint32_t h : {b.part_a.get(), b.part_b.get(), b.extra_a.get(), b.extra_b.get()}) {
    if (Running30(c, manager, h)) return false;
  }
  return Wandering(c, manager);
}

// ---- tasks A and B ---------------------------------------------------------

// What sets the members of the burst pattern apart.
struct BurstMember {
  CodeSymbol worker;
  CodeSymbol paired;
  CodeSymbol shot;
  int32_t start_word2, start_word3;
  int32_t interval_floor;
  bool raises_words;  // B: word 2 grows after each shot, word 3 after each burst
  int32_t pause;      // the frames after a burst
};

constexpr BurstMember kMemberA = {
    sym::BurstPatternTaskA, sym::StartPairedPartTaskA, sym::StartBurstShotTaskA, 10, 1, 80, false, 256};
constexpr BurstMember kMemberB = {
    sym::BurstPatternTaskB, sym::StartPairedPartTaskB, sym::StartBurstShotTaskB, 8, 0, 64, true, 128};

uint32_t StartBurst(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params,
                    const BurstMember& m) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<BurstBlock> block = run.Take<BurstBlock>();
  if (!block) return run.End();
  const gp<be<uint32_t>> seed = c.Data<be<uint32_t>>(sym::RandomSeed);
  *seed = AddWrap(MulWrap(seed->get(), 1103515245u), 12345u);
  BurstBlock& b = *block;
  b.state = 0;
  b.timer = 0;
  b.side = params[0].get();
  b.support_countdown = 64;
  b.support_reload = 96;
  b.level = 1;
  b.shot_countdown = 0;
  b.shot_interval = 80;
  b.shot_word2 = m.start_word2;
  b.shot_word3 = m.start_word3;
  b.shots_left = 5;
  b.burst_base = 5;
  return run.SwitchTo(m.worker);
}

// State 11's shot step.
void BurstShot(GuestContext& c, uint32_t manager, BurstBlock& b, const BurstMember& m) {
  b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
  if (b.shot_countdown.get() >= 0) return;
  int32_t reload = b.shot_interval.get();
  // Only where the build reads it: with the player-state byte clear the
  // second pattern fires at half the rate.
  if (m.raises_words && Build().burst_reload_by_player_byte && !PlayerStateSet(c)) reload = MulWrap(reload, 2);
  b.shot_countdown = reload;
  b.shot_interval = std::max(SubWrap(b.shot_interval.get(), 4), m.interval_floor);
  b.part_a =
      StartWith(c, sym::StartTask30, manager, m.shot, {10, b.side.get(), b.shot_word2.get(), b.shot_word3.get()});
  if (m.raises_words) b.shot_word2 = std::min(AddWrap(b.shot_word2.get(), 6), 32);
  b.side = 1 - b.side.get();
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() > 0) return;
  b.shots_left = std::min(AddWrap(b.burst_base.get(), 1), 5);
  b.support_countdown = b.support_reload.get();
  b.support_reload = std::min(AddWrap(b.support_reload.get(), 32), 128);
  if (m.raises_words) b.shot_word3 = std::min(AddWrap(b.shot_word3.get(), 1), 1);
  b.state = 20;
  b.timer = m.pause;
}

void BurstFrame(GuestContext& c, uint32_t owner, uint32_t manager, BurstBlock& b, const BurstMember& m) {
  switch (b.state.get()) {
    case 0:
      GoHome(c, owner, manager, b);
      break;
    case 5:
      if (StartPairedParts(c, manager, b, m.paired)) {
        b.wander_sign = Draw(c, 1) == 1 ? -1 : 1;
      }
      break;
    case 10:
      if (!PartsDone(c, manager, b)) break;
      if (b.timer.get() != 0) {
        CountDown(b.timer);
        break;
      }
      b.side = Draw(c, 1);
      b.timer = 0;
      b.state = 20;
      b.support_a = 0;
      b.support_b = 0;
      break;
    case 20:
      if (b.timer.get() != 0) {
        if (CountDown(b.timer)) MoveTo(c, manager, 4, kHomeX, kHomeY);
        break;
      }
      if (Running20(c, manager, b.support_a.get())) break;
      b.support_countdown = SubWrap(b.support_countdown.get(), 1);
      if (b.support_countdown.get() >= 0) break;
      b.support_countdown = b.support_reload.get();
      {
        const uint32_t support_manager = CoreOf(owner)->task_manager.get();
        b.support_a = StartWith(c, sym::StartTask20, support_manager, sym::StartSupportSubTaskA, {b.level.get()});
        b.support_b = StartWith(c, sym::StartTask20, support_manager, sym::StartSupportSubTaskB, {b.level.get()});
      }
      b.level = std::min(AddWrap(b.level.get(), 1), 2);
      b.state = 30;
      break;
    case 30:
      if (b.timer.get() != 0) {
        CountDown(b.timer);
        break;
      }
      // The sub-tasks run on the core's support manager, but the wait asks
      // this task's own manager, as the game does.
      if (Running20(c, manager, b.support_a.get()) || Running20(c, manager, b.support_b.get())) break;
      b.state = 11;
      b.timer = 32;
      break;
    case 11:
      if (b.timer.get() != 0) {
        CountDown(b.timer);
        break;
      }
      if (Wandering(c, manager)) {
        const int32_t g = Draw(c, 5);
        const int32_t x =
            static_cast<int32_t>(static_cast<uint32_t>(SubWrap(15, MulWrap(g, b.wander_sign.get()))) << 19);
        const int32_t j = Draw(c, 8);
        const int32_t y = AddWrap(static_cast<int32_t>(static_cast<uint32_t>(j) << 19), 0x01020000);
        MoveTo(c, manager, 4, x, y);
        b.wander_sign = -b.wander_sign.get();
      }
      BurstShot(c, manager, b, m);
      break;
    default:
      break;
  }
}

uint32_t RunBurst(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, const BurstMember& m) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<BurstBlock> block = run.Resume<BurstBlock>();
  if (!block) return run.End();
  BurstFrame(c, owner, manager, *block, m);
  return 1;
}

uint32_t StartBurstPatternTaskA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> params) {
  return StartBurst(c, owner, manager, handle, params, kMemberA);
}
uint32_t BurstPatternTaskA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunBurst(c, owner, manager, handle, kMemberA);
}
uint32_t StartBurstPatternTaskB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> params) {
  return StartBurst(c, owner, manager, handle, params, kMemberB);
}
uint32_t BurstPatternTaskB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunBurst(c, owner, manager, handle, kMemberB);
}

// ---- task C ------------------------------------------------------------------

uint32_t StartBurstPatternTaskC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> params) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<VolleyBlock> block = run.Take<VolleyBlock>();
  if (!block) return run.End();
  const BurstVolleyRow& row = Build().burst_volleys;
  VolleyBlock& b = *block;
  b.state = 0;
  b.timer = 0;
  b.side = params[0].get();
  b.volley_countdown = 0;
  b.volley_interval = row.start_interval;
  b.shot_countdown = 0;
  b.shot_interval = row.shot_interval;
  b.shots_left = 0;
  b.shots_per_volley = 2;
  b.shot_word2 = 8;
  b.shot_word3 = 0;
  return run.SwitchTo(sym::BurstPatternTaskC);
}

void VolleyFrame(GuestContext& c, uint32_t owner, uint32_t manager, VolleyBlock& b) {
  const BurstVolleyRow& row = Build().burst_volleys;
  switch (b.state.get()) {
    case 0:
      GoHome(c, owner, manager, b);
      break;
    case 5:
      StartPairedParts(c, manager, b, sym::StartPairedPartTaskC);
      break;
    case 10:
      if (!PartsDone(c, manager, b)) break;
      if (b.timer.get() != 0) {
        CountDown(b.timer);
        break;
      }
      // The tracking fire reads no parameters; it gets a zeroed block.
      b.part_b = StartWith(c, sym::StartTask30, manager, sym::StartTrackingFireTask, {0});
      b.side = Draw(c, 1);
      b.state = 11;
      b.timer = 96;
      break;
    case 11:
      if (b.timer.get() != 0) {
        CountDown(b.timer);
        break;
      }
      if (b.shots_left.get() != 0) {
        b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
        if (b.shot_countdown.get() >= 0) break;
        b.shot_countdown = b.shot_interval.get();
        b.part_a = StartWith(c, sym::StartTask30, manager, sym::StartBurstShotTaskC,
                             {10, b.side.get(), b.shot_word2.get(), b.shot_word3.get()});
        b.side = 1 - b.side.get();
        b.shots_left = SubWrap(b.shots_left.get(), 1);
        if (b.shots_left.get() <= 0) b.shot_word3 = std::min(AddWrap(b.shot_word3.get(), row.rise_step), row.rise_cap);
        break;
      }
      b.volley_countdown = SubWrap(b.volley_countdown.get(), 1);
      if (b.volley_countdown.get() >= 0) break;
      b.volley_countdown = b.volley_interval.get();
      b.volley_interval = std::max(SubWrap(b.volley_interval.get(), row.interval_step), row.interval_floor);
      b.shot_countdown = 0;
      b.shots_left = b.shots_per_volley.get();
      break;
    default:
      break;  // the states between do nothing
  }
}

uint32_t BurstPatternTaskC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<VolleyBlock> block = run.Resume<VolleyBlock>();
  if (!block) return run.End();
  VolleyFrame(c, owner, manager, *block);
  return 1;
}

// ---- the directors -----------------------------------------------------------

struct DirectorMember {
  CodeSymbol director;
  CodeSymbol pattern;  // the burst-pattern starter
};
constexpr DirectorMember kDirectorA = {sym::BurstPatternDirectorA, sym::StartBurstPatternTaskA};
constexpr DirectorMember kDirectorB = {sym::BurstPatternDirectorB, sym::StartBurstPatternTaskB};
constexpr DirectorMember kDirectorC = {sym::BurstPatternDirectorC, sym::StartBurstPatternTaskC};

// The core's count of finished runs (its place differs between builds).
gp<be<int32_t>> RunCounter(uint32_t owner) {
  return gp<be<int32_t>>(CoreOf(owner).address() + Build().burst_run_counter);
}

uint32_t StartDirector(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, const DirectorMember& m) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<DirectorBlock> block = run.Take<DirectorBlock>();
  if (!block) return run.End();
  block->phase = 0;
  block->timer = 0;
  block->direction = CoreOf(owner)->x.get() < kHomeX ? 1 : -1;
  *RunCounter(owner) = 0;
  return run.SwitchTo(m.director);
}

uint32_t RunDirector(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, const DirectorMember& m) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<DirectorBlock> block = run.Resume<DirectorBlock>();
  if (!block) return run.End();
  DirectorBlock& b = *block;
  switch (b.phase.get()) {
    case 0:
      if (!CountDown(b.timer)) break;
      b.phase = 10;
      b.timer = 0;
      break;
    case 10: {
      if (!CountDown(b.timer)) break;
      const uint32_t h = StartWith(c, sym::StartTask5, manager, m.pattern, {b.direction.get()});
      b.direction = -b.direction.get();
      b.pattern = h;
      c.Call(sym::IsTaskRunning5, manager, h);
      b.phase = 90;
      b.timer = 0;
      break;
    }
    case 90: {
      if (c.Call<uint32_t>(sym::GetTaskWord5, manager, b.pattern.get()) != 0) break;
      if (!CountDown(b.timer)) break;
      const gp<be<int32_t>> counter = RunCounter(owner);
      *counter = AddWrap(counter->get(), 1);
      b.phase = 10;
      b.timer = 0;
      break;
    }
    default:
      break;
  }
  return 1;
}

uint32_t StartBurstPatternDirectorA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartDirector(c, owner, manager, handle, kDirectorA);
}
uint32_t BurstPatternDirectorA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunDirector(c, owner, manager, handle, kDirectorA);
}
uint32_t StartBurstPatternDirectorB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartDirector(c, owner, manager, handle, kDirectorB);
}
uint32_t BurstPatternDirectorB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunDirector(c, owner, manager, handle, kDirectorB);
}
uint32_t StartBurstPatternDirectorC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartDirector(c, owner, manager, handle, kDirectorC);
}
uint32_t BurstPatternDirectorC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunDirector(c, owner, manager, handle, kDirectorC);
}

}  // namespace burst_patterns
}  // namespace

XRT_GUEST_ROUTINE(sym::StartBurstPatternTaskA, burst_patterns::StartBurstPatternTaskA);
XRT_GUEST_ROUTINE(sym::BurstPatternTaskA, burst_patterns::BurstPatternTaskA);
XRT_GUEST_ROUTINE(sym::StartBurstPatternTaskB, burst_patterns::StartBurstPatternTaskB);
XRT_GUEST_ROUTINE(sym::BurstPatternTaskB, burst_patterns::BurstPatternTaskB);
XRT_GUEST_ROUTINE(sym::StartBurstPatternTaskC, burst_patterns::StartBurstPatternTaskC);
XRT_GUEST_ROUTINE(sym::BurstPatternTaskC, burst_patterns::BurstPatternTaskC);
XRT_GUEST_ROUTINE(sym::StartBurstPatternDirectorA, burst_patterns::StartBurstPatternDirectorA);
XRT_GUEST_ROUTINE(sym::BurstPatternDirectorA, burst_patterns::BurstPatternDirectorA);
XRT_GUEST_ROUTINE(sym::StartBurstPatternDirectorB, burst_patterns::StartBurstPatternDirectorB);
XRT_GUEST_ROUTINE(sym::BurstPatternDirectorB, burst_patterns::BurstPatternDirectorB);
XRT_GUEST_ROUTINE(sym::StartBurstPatternDirectorC, burst_patterns::StartBurstPatternDirectorC);
XRT_GUEST_ROUTINE(sym::BurstPatternDirectorC, burst_patterns::BurstPatternDirectorC);

}  // namespace orvane::module
