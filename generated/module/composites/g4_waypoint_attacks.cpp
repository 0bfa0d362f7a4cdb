// Composite enemy G4's waypoint attack tasks: three workers on the owner's
// pool of 5, chosen by its mode word, each with its starter.
//
// Every frame a worker steers the body round a cycle of ten waypoints with
// random jitter, and runs its attack cycle beside it: a companion task once,
// then per cycle an entry attack (or the volley worker's escort fire and five
// volley shots) while the body turns toward the player, a follow-up attack
// that alternates with the cycle's parity while the body roams again, and an
// 80-frame pause. The workers set heading and speed only; the body's own
// update moves it. No worker ends its own task.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "generated/module/composites/g4.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_waypoint_attacks {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kWaypoints = 10;
constexpr int32_t kStartSpeed = 18, kTopSpeed = 20, kFacingSpeed = 4;
constexpr int32_t kStartTimer = 192, kPause = 80;
constexpr int64_t kArrived = 0x200000;  // 32 units

struct Waypoint {
  be<int16_t> x, y;  // whole units
};
XRT_CHECK_SIZE(Waypoint, 4);

// The block of the two attack workers; the volley worker's continues it.
struct WaypointBlock {
  be<int32_t> move;  // 0 choose a waypoint, 1 steer to it, 2 face the player
  uint8_t unused_4[8];
  be<int32_t> next;  // the next waypoint, 0..9
  be<int32_t> target_x, target_y;
  be<int32_t> steer_frames;
  uint8_t unused_28[12];
  be<int32_t> phase;  // 0, 10, 20, 30 (and 40 for the volley worker)
  be<int32_t> timer;
  be<int32_t> cycle;  // raised as the follow-up attack starts; its parity picks the variant
  uint8_t unused_52[8];
  be<uint32_t> first_task;   // the entry attack, or the escort fire
  uint8_t unused_64[4];
  be<uint32_t> follow_up;    // the follow-up (closing) attack
};
XRT_CHECK_OFFSET(WaypointBlock, next, 12);
XRT_CHECK_OFFSET(WaypointBlock, phase, 40);
XRT_CHECK_OFFSET(WaypointBlock, first_task, 60);
XRT_CHECK_OFFSET(WaypointBlock, follow_up, 68);
XRT_CHECK_SIZE(WaypointBlock, 72);

struct VolleyBlock {
  WaypointBlock head;
  be<uint32_t> last_shot;
  be<int32_t> shot_wait;
  be<int32_t> shot_delay;
  be<int32_t> first_delay;
  be<int32_t> shot_word;  // the first parameter word of each shot
  uint8_t unused_92[4];
  be<int32_t> shots_left;
  be<int32_t> shots;
};
XRT_CHECK_OFFSET(VolleyBlock, last_shot, 72);
XRT_CHECK_OFFSET(VolleyBlock, shot_word, 88);
XRT_CHECK_OFFSET(VolleyBlock, shots_left, 96);
XRT_CHECK_SIZE(VolleyBlock, 104);

// What the three workers differ in.
struct Member {
  DataSymbol waypoints;
  int32_t choose_speed;  // the top speed while a waypoint is chosen
  uint32_t steer_turn;
  CodeSymbol entry, even, odd;  // the attack workers' phase-10 and phase-20 attacks
};
constexpr Member kAttackA{sym::WaypointTableA, 18, 2, sym::StartEntryAttackTaskA, sym::StartEvenAttackTaskA,
                          sym::StartOddAttackTaskA};
constexpr Member kAttackB{sym::WaypointTableB, 18, 2, sym::StartEntryAttackTaskB, sym::StartEvenAttackTaskB,
                          sym::StartOddAttackTaskB};
constexpr Member kVolley{sym::WaypointTableVolley, 20, 3, sym::StartSignalledFireTask, sym::StartEvenAttackTaskC,
                         sym::StartOddAttackTaskC};

struct Worker {
  GuestContext& c;
  gp<ObjectRecord> owner;
  uint32_t manager;
  CompositeEnemyG4Head& w;

  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
  // A pool-30 task with a zeroed parameter block whose first two words are
  // `first` and `second`; its handle, 0 when the pool is full.
  uint32_t Start30(CodeSymbol starter, int32_t first = 0, int32_t second = 0) const {
    return WithParameterBlock(
        c, kTaskParameterBytes,
        [&](gp<be<int32_t>> p) {
          p[0] = first;
          p[1] = second;
        },
        [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask30, manager, c.Address(starter), p.address()); });
  }
  bool Runs(uint32_t handle) const { return c.Call<uint32_t>(sym::FindTaskIndex30, manager, handle) != 0; }
  void Turn(uint32_t aim, uint32_t step) const { w.heading = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.heading.get(), step); }
};

// ---- the movement ---------------------------------------------------------------------

void Move(const Member& m, const Worker& k, WaypointBlock& b) {
  CompositeEnemyG4Head& w = k.w;
  switch (b.move.get()) {
    case 0: {
      w.spread = std::min(AddWrap(w.spread.get(), 1), m.choose_speed);
      const int32_t g = b.next.get();
      // The index is the block's own, kept in 0..9; a block that came to
      // hold another value chooses from the first waypoint.
      const uint32_t entry = g >= 0 && static_cast<uint32_t>(g) < kWaypoints ? static_cast<uint32_t>(g) : 0;
      const gp<Waypoint> point(k.c.Address(m.waypoints) + sizeof(Waypoint) * entry);
      const int32_t r1 = k.Random(8);
      b.target_x = static_cast<int32_t>(static_cast<uint32_t>(point->x.get() + 4 * (r1 - 4)) << 16);
      const int32_t r2 = k.Random(8);
      b.target_y = static_cast<int32_t>(static_cast<uint32_t>(point->y.get() + 16 - 4 * r2) << 16);
      b.move = 1;
      b.next = static_cast<int32_t>((entry + 1) % kWaypoints);
      b.steer_frames = 256 + k.Random(16);
      break;
    }
    case 1: {
      w.spread = std::min(AddWrap(w.spread.get(), 1), kTopSpeed);
      const int32_t shift = GameBlock::Current(k.c).layer_x_offset(static_cast<uint32_t>(w.player.get())).get();
      const int32_t px = SubWrap(b.target_x.get(), shift);
      const uint32_t aim = k.c.Call<uint32_t>(sym::AngleStep, px, b.target_y.get(), w.x.get(), w.y.get());
      k.Turn(aim, m.steer_turn);
      const int64_t dx = std::llabs(int64_t{px} - w.x.get()), dy = std::llabs(int64_t{b.target_y.get()} - w.y.get());
      if (std::max(dx, dy) + std::min(dx, dy) / 2 <= kArrived) b.move = 0;
      b.steer_frames = SubWrap(b.steer_frames.get(), 1);
      if (b.steer_frames.get() <= 0) b.move = 0;
      break;
    }
    case 2: {
      w.spread = std::max(SubWrap(w.spread.get(), 1), kFacingSpeed);
      const uint32_t aim = k.c.Call<uint32_t>(sym::StartObjectMotion, k.owner.address(), w.x.get(), w.y.get());
      k.Turn(aim, 2);
      break;
    }
    default:
      break;
  }
}

// ---- the attack cycles --------------------------------------------------------------

// The phase timer: while it runs it is counted down and the phase does
// nothing else this frame.
bool TimerRuns(WaypointBlock& b) {
  if (b.timer.get() == 0) return false;
  b.timer = std::max(SubWrap(b.timer.get(), 1), 0);
  return true;
}

bool Odd(const WaypointBlock& b) { return (b.cycle.get() & 1) != 0; }

// Phase 0 of every worker: after the timer, the companion task and the
// parts' unit word.
void Opening(const Worker& k, WaypointBlock& b) {
  if (TimerRuns(b)) return;
  b.phase = 10;
  k.c.Call<uint32_t>(sym::StartTask20, k.manager, k.c.Address(sym::StartCompanionPriorityTask), 0u);
  k.c.Call(sym::GetUnitWord, k.owner.address(), 1u);
}

void Attack(const Member& m, const Worker& k, WaypointBlock& b) {
  constexpr int32_t kEntryBelow = 0x01040000;  // 260.0
  switch (b.phase.get()) {
    case 0:
      Opening(k, b);
      break;
    case 10:
      if (TimerRuns(b) || k.w.y.get() <= kEntryBelow) break;
      b.first_task = Odd(b) ? k.Start30(m.entry, 6, 1) : k.Start30(m.entry, 4, 0);
      b.phase = 20;
      b.move = 2;
      break;
    case 20:
      if (TimerRuns(b) || k.Runs(b.first_task.get())) break;
      b.move = 0;
      b.follow_up = Odd(b) ? k.Start30(m.odd, 1) : k.Start30(m.even);
      b.phase = 30;
      b.cycle = AddWrap(b.cycle.get(), 1);
      break;
    case 30:
      if (k.Runs(b.follow_up.get())) break;
      b.timer = kPause;
      b.phase = 10;
      break;
    default:
      break;
  }
}

void Volley(const Worker& k, VolleyBlock& v) {
  WaypointBlock& b = v.head;
  constexpr int32_t kVolleyBelow = 0x00F00000;  // 240.0
  constexpr int32_t kOddWait = 16, kLastShotsWait = 24, kOddClosingWord = 2;
  switch (b.phase.get()) {
    case 0:
      Opening(k, b);
      break;
    case 10:
      if (TimerRuns(b) || k.w.y.get() <= kVolleyBelow) break;
      b.phase = 20;
      b.move = 2;
      v.shots_left = v.shots.get();
      v.shot_wait = v.first_delay.get();
      if (Odd(b)) {
        v.shot_wait = kOddWait;
      } else {
        b.first_task = k.Start30(kVolley.entry);
      }
      break;
    case 20:
      if (TimerRuns(b) || k.Runs(v.last_shot.get())) break;
      v.shot_wait = SubWrap(v.shot_wait.get(), 1);
      if (v.shot_wait.get() >= 0) break;
      v.shot_wait = v.shot_delay.get();
      v.last_shot = k.Start30(sym::StartVolleyShotTask, v.shot_word.get());
      v.shots_left = SubWrap(v.shots_left.get(), 1);
      if (v.shots_left.get() <= 0) b.phase = 30;
      if (Odd(b)) {
        v.shot_wait = kOddWait;
      } else {
        if (v.shots_left.get() <= 2) v.shot_wait = kLastShotsWait;
        // One shot left: the escort fire is told to stop.
        if (v.shots_left.get() == 1) k.c.Call<uint32_t>(sym::IsTaskRunning30, k.manager, b.first_task.get());
      }
      break;
    case 30:
      if (TimerRuns(b) || k.Runs(v.last_shot.get())) break;
      b.move = 0;
      b.follow_up = Odd(b) ? k.Start30(kVolley.odd, kOddClosingWord) : k.Start30(kVolley.even);
      b.phase = 40;
      b.cycle = AddWrap(b.cycle.get(), 1);
      break;
    case 40:
      if (k.Runs(b.follow_up.get())) break;
      b.timer = kPause;
      b.phase = 10;
      break;
    default:
      break;
  }
}

// ---- the routines -------------------------------------------------------------------

WaypointBlock& Head(WaypointBlock& b) { return b; }
WaypointBlock& Head(VolleyBlock& b) { return b.head; }

// The starters' values. Without task memory a starter writes nothing and
// ends its task.
template <typename Block, typename Fill>
uint32_t StartWaypointWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             CodeSymbol worker, Fill&& fill) {
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k5);
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  WaypointBlock& head = Head(*block);
  head.move = 0;
  head.next = 0;
  head.phase = 0;
  head.timer = kStartTimer;
  head.cycle = 0;
  fill(*block);
  CompositeEnemyG4Of(owner)->head().spread = kStartSpeed;
  return run.SwitchTo(worker);
}

uint32_t StartWaypointAttackTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartWaypointWorker<WaypointBlock>(c, owner, manager, handle, sym::WaypointAttackTaskA, [](WaypointBlock&) {});
}
uint32_t StartWaypointAttackTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartWaypointWorker<WaypointBlock>(c, owner, manager, handle, sym::WaypointAttackTaskB, [](WaypointBlock&) {});
}
uint32_t StartWaypointVolleyTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartWaypointWorker<VolleyBlock>(c, owner, manager, handle, sym::WaypointVolleyTask, [](VolleyBlock& b) {
    b.last_shot = 0;
    b.shot_wait = 128;
    b.shot_delay = 64;
    b.first_delay = 128;
    b.shot_word = 2;
    b.shots_left = 5;
    b.shots = 5;
  });
}

template <typename Block, typename Step>
uint32_t RunWaypointWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           const Member& m, Step&& attack) {
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k5);
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  const Worker k{c, owner, manager, CompositeEnemyG4Of(owner)->head()};
  Move(m, k, Head(*block));
  attack(k, *block);
  return 1;
}

uint32_t WaypointAttackTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunWaypointWorker<WaypointBlock>(c, owner, manager, handle, kAttackA,
                                          [](const Worker& k, WaypointBlock& b) { Attack(kAttackA, k, b); });
}
uint32_t WaypointAttackTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunWaypointWorker<WaypointBlock>(c, owner, manager, handle, kAttackB,
                                          [](const Worker& k, WaypointBlock& b) { Attack(kAttackB, k, b); });
}
uint32_t WaypointVolleyTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunWaypointWorker<VolleyBlock>(c, owner, manager, handle, kVolley,
                                        [](const Worker& k, VolleyBlock& b) { Volley(k, b); });
}

}  // namespace g4_waypoint_attacks
}  // namespace

XRT_GUEST_ROUTINE(sym::StartWaypointAttackTaskA, g4_waypoint_attacks::StartWaypointAttackTaskA);
XRT_GUEST_ROUTINE(sym::WaypointAttackTaskA, g4_waypoint_attacks::WaypointAttackTaskA);
XRT_GUEST_ROUTINE(sym::StartWaypointAttackTaskB, g4_waypoint_attacks::StartWaypointAttackTaskB);
XRT_GUEST_ROUTINE(sym::WaypointAttackTaskB, g4_waypoint_attacks::WaypointAttackTaskB);
XRT_GUEST_ROUTINE(sym::StartWaypointVolleyTask, g4_waypoint_attacks::StartWaypointVolleyTask);
XRT_GUEST_ROUTINE(sym::WaypointVolleyTask, g4_waypoint_attacks::WaypointVolleyTask);

}  // namespace orvane::module
