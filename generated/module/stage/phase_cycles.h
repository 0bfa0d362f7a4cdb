#pragma once
// What the phase cycles of the composite owners share: a phase is an
// initialiser that runs once as a 5-pool task and a step routine that the
// initialiser switches its task record to; the step routine counts down
// timers, waits for the owner's mover to come to rest and, at its end,
// starts the next phase's initialiser as a new 5-pool task and ends its own.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

// A satellite of cycle B: held on one of the owner's two curves until it is
// released toward the owner's target.
struct CycleBSatellite {
  be<uint32_t> released;   // 0 = held in formation
  be<int32_t> delay;       // frames until the release
  be<uint32_t> direction;  // of flight, set on release
  be<int32_t> x, y;        // the held position
};
XRT_CHECK_SIZE(CycleBSatellite, 20);

inline constexpr uint32_t kCycleBSatellites = 18;
inline constexpr uint32_t kCycleBCurvePoints = 9;

// The fields of cycle B's owner's work area that the cycle reads and writes.
struct CycleBOwnerWork {
  uint8_t owner_owned_0[8];
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t owner_owned_24[2448];
  CycleBSatellite satellites[kCycleBSatellites];  // curve 1, then curve 2
  uint8_t owner_owned_2832[10572];
  be<int32_t> curve2_start_x, curve2_start_y;
  uint8_t owner_owned_13412[80];
  be<int32_t> curve2_end_x, curve2_end_y;
  uint8_t owner_owned_13500[2028];
  be<uint32_t> swing_angle;
  be<uint32_t> aim_angle;
  be<uint32_t> releasing;
};
XRT_CHECK_OFFSET(CycleBOwnerWork, satellites, 2472);
XRT_CHECK_OFFSET(CycleBOwnerWork, curve2_start_x, 13404);
XRT_CHECK_OFFSET(CycleBOwnerWork, curve2_end_x, 13492);
XRT_CHECK_OFFSET(CycleBOwnerWork, swing_angle, 15528);
XRT_CHECK_OFFSET(CycleBOwnerWork, releasing, 15536);

// A 5-pool task routine's arguments.
struct PhaseTask {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  uint32_t handle;

  // The task's block of task memory; 0 when the task has none and none can
  // be had. An initialiser's block starts zeroed, so that the fields it
  // leaves unset read the same on every run.
  template <typename Memory>
  gp<Memory> TakeMemory() const {
    const gp<Memory> m(
        c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, uint32_t{sizeof(Memory)}));
    if (m) std::memset(m.get(), 0, sizeof(Memory));
    return m;
  }
  template <typename Memory>
  gp<Memory> Memory5() const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, 0u));
  }
  template <typename Work>
  gp<Work> OwnerWork() const {
    return gp<Work>(owner->work_address.get());
  }

  bool MoverIdle(CodeSymbol resting_routine) const {
    return manager->main.routine.get() == c.Address(resting_routine);
  }
  bool Runs30(uint32_t task) const { return c.Call<uint32_t>(sym::HasTask30, manager, task) != 0; }

  // Restarts the owner's main task with a move to (x, y) at a speed entry.
  void MoveOwner(CodeSymbol mover, uint32_t speed, int32_t x, int32_t y) const {
    StartWithWords(sym::InitMainTaskRecord, mover,
                   {speed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
  }
  // Starts a task with a parameter block whose first words are given and
  // whose others are 0; its handle.
  uint32_t StartWithWords(CodeSymbol starter, CodeSymbol routine,
                          std::initializer_list<uint32_t> words) const {
    StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
    uint32_t i = 0;
    for (uint32_t word : words) block[i++] = word;
    return c.Call<uint32_t>(starter, manager, c.Address(routine), block);
  }
  // Starts a task that reads no parameters; its handle.
  uint32_t Start(CodeSymbol starter, CodeSymbol routine) const {
    return c.Call<uint32_t>(starter, manager, c.Address(routine), 0u);
  }
  // Hands over to the next phase: its initialiser first, then this task
  // ends (also when the pool had no room for the next phase).
  uint32_t EndPhase(CodeSymbol next_init) const {
    Start(sym::StartTask5, next_init);
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
  // A task without its memory cannot go on: it ends.
  uint32_t EndWithoutMemory() const {
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
  void SwitchTo(CodeSymbol step) const {
    c.Call<uint32_t>(sym::SetTaskRoutine5, manager, handle, c.Address(step));
  }

  // Creates an object of `type` at (x, y) whose spawn parameter words 3, 4,
  // 5 and 6 are given; its other words are 0.
  void SpawnObject(uint32_t type, int32_t x, int32_t y, uint32_t word4, uint32_t word5,
                   uint32_t word6 = 0) const {
    StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(sizeof(ObjectRecord::parameters) / 4);
    block[3] = owner.address();
    block[4] = word4;
    block[5] = word5;
    block[6] = word6;
    c.Call<uint32_t>(sym::StartListedObject, type, x, y, block);
  }
};

// A phase timer: while it is non-zero it counts down (never below 0) and
// the frame is spent; true then.
inline bool CountingDown(be<int32_t>& timer) {
  if (timer.get() == 0) return false;
  timer = timer.get() - 1 < 1 ? 0 : timer.get() - 1;
  return true;
}

// A countdown that runs out when it goes below 0: it then takes `reload`.
inline bool RunsOut(be<int32_t>& countdown, int32_t reload) {
  countdown = countdown.get() - 1;
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

// The module seed advanced once, as `RandomInt` advances it.
inline uint32_t AdvanceSeed(const GuestContext& c) {
  be<uint32_t>& seed = Word(c, sym::RandomSeed);
  seed = seed.get() * 1103515245u + 12345u;
  return seed.get();
}

// Whole pixels as a 16.16 position.
inline int32_t Pixels(int32_t whole) {
  return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
}

}  // namespace orvane::module
