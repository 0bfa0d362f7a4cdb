#pragma once
// The four-phase attack cycle of the three-block core: a root that turns its
// 5-pool task into the cycle, and the cycle, which runs the volley, salvo,
// wander and launch phases one after another as second 5-pool tasks, each a
// set-up and a worker. The three variants (the unit's selector word 0, 1, 2)
// are the same bodies over their rows.
//
// What the phase files share: the task's arguments, the owner's words, the
// two countdown idioms and the wander step that the volley and wander
// workers run before their state step.

#include <cstdint>
#include <initializer_list>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The playfield's centre line, x = 120.0 in 16.16.
inline constexpr int32_t kQuadCentreX = 0x00780000;

// One run of a routine of the cycle's family.
struct QuadTask {
  PhaseTask t;
  uint32_t parameters;

  GuestContext& c() const { return t.c; }
  gp<G2CWorkArea> work() const { return t.OwnerWork<G2CWorkArea>(); }
  // The owner hovers: its main record runs the routine a move ends in.
  bool Hovering() const { return t.MoverIdle(sym::HoverUnitStep); }
  // Parameter word 0, which the cycle hands each phase (its direction).
  int32_t Direction() const { return gp<be<int32_t>>(parameters)[0].get(); }
  // Sets the owner's motion speed and sends it to (x, y) at a speed entry.
  void Move(int32_t speed, uint32_t profile, int32_t x, int32_t y) const {
    work()->word_16 = speed;
    t.MoveOwner(sym::MoveUnitToPoint, profile, x, y);
  }
  // Starts a task of the 30-pool with the first words of its block given
  // (the others zeroed); its handle.
  uint32_t Start30(CodeSymbol routine, std::initializer_list<uint32_t> words = {}) const {
    return t.StartWithWords(sym::StartTask30, routine, words);
  }
  bool Runs30(uint32_t task) const { return t.Runs30(task); }
  bool Runs20(uint32_t task) const { return t.c.Call<uint32_t>(sym::HasRunningTask20, t.manager, task) != 0; }
  void Signal30(uint32_t task) const { t.c.Call<uint32_t>(sym::SignalTask30, t.manager, task); }
  // Raises or lowers the owner's two part frames: a task of the 20-pool of
  // the manager the owner names; its handle.
  uint32_t Frames(CodeSymbol routine) const {
    return t.c.Call<uint32_t>(sym::StartTask20, work()->task_manager.get(), t.c.Address(routine), 0u);
  }
  uint32_t Random(uint32_t n) const { return t.c.Call<uint32_t>(sym::RandomInt, n); }
  // Ends the phase's own task.
  uint32_t End() const {
    t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
    return 1;
  }
};

inline QuadTask MakeQuadTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return QuadTask{PhaseTask{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle}, parameters};
}

// Lowers a counter by one and stores it: true once it is 0 or less.
inline bool QuadLowered(be<int32_t>& counter) {
  counter = xrt::kit::SubWrap(counter.get(), 1);
  return counter.get() <= 0;
}

// The wander step's three words: whether the owner is waiting to move, how
// long it still hovers, and the side of the centre line it goes to next.
struct QuadWanderWords {
  be<int32_t>& phase;      // 0: waits for the owner to hover; 1: counts its hover down
  be<int32_t>& delay;      // hovering runs left before the next move
  be<int32_t>& direction;  // +1: the next move goes left of the centre line, -1 right
};

// The owner drifts from side to side: each time it has hovered a random
// while it moves to a random point on the other side of the centre line,
// at a height between `y_base` and `y_base` + 32.
void QuadWanderStep(const QuadTask& q, const QuadWanderWords& w, int32_t y_base);

}  // namespace orvane::module
