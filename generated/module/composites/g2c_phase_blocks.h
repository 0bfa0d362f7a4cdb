#pragma once
// The G2C core's phase tasks on its 5-pool: the entry, the two attack
// phases and the final phase. Their task memory blocks, and what their
// frames share: the order value they spawn with, the move out to a point
// through the main task record and the follow-up a phase hands over to.

#include <cstdint>

#include "generated/module/composites/composite_b.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct G2CMainTaskBlock {
  be<int32_t> state;
  be<int32_t> volley_countdown;
  be<int32_t> volley_interval;
  be<int32_t> offset_index;  // 0 to 7
  be<int32_t> kind_index;    // 0 to 7
  be<int32_t> volleys_left;
  be<int32_t> timer;
  be<int32_t> second_timer;  // state 1; redrawn as it runs out in state 10
  be<int32_t> third_timer;
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(G2CMainTaskBlock, timer, 24);
XRT_CHECK_SIZE(G2CMainTaskBlock, 56);

struct G2CPhaseTaskBlock {
  be<int32_t> state;          // 0 to 4
  be<int32_t> countdowns[3];  // the first is also the timer of states 2 to 4
  uint8_t unused_16[16];
  be<uint32_t> final_task;  // the last 20-pool sub-task
};
XRT_CHECK_OFFSET(G2CPhaseTaskBlock, final_task, 32);
XRT_CHECK_SIZE(G2CPhaseTaskBlock, 36);

struct G2CEntryTaskBlock {
  be<int32_t> state;  // 0, 1, 10, 20
  be<int32_t> timer;
  be<uint32_t> entry_task;
};
XRT_CHECK_SIZE(G2CEntryTaskBlock, 12);

// One run of a G2C phase task.
struct G2CPhaseRun {
  PhaseTask t;
  gp<G2CWorkArea> w;

  G2CPhaseRun(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle)
      : t{c, owner, manager, handle}, w(owner->work_address.get()) {}

  int32_t Random(uint32_t n) const { return static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, n)); }
  // The order value the phase's spawns start from.
  int32_t Order() const {
    return xrt::kit::AddWrap(xrt::kit::AddWrap(t.owner->draw_order.get(), t.owner->draw_order_offset.get()), 5);
  }
  // Starts a 20-pool sub-task on the work area's manager; its handle.
  PhaseTask OnWorkManager() const { return PhaseTask{t.c, t.owner, gp<TaskManager>(w->task_manager.get()), t.handle}; }
  uint32_t StartSubTask(CodeSymbol routine) const { return OnWorkManager().Start(sym::StartTask20, routine); }
  uint32_t StartSubTask(CodeSymbol routine, uint32_t first_word) const {
    return OnWorkManager().StartWithWords(sym::StartTask20, routine, {first_word});
  }
  // The follow-up the work area's selector picks (0 to 2; any other value,
  // read unsigned, picks none), then `after` (the last words the phase
  // writes), then the task ends. What the ending frame returns is the
  // caller's: the attack phases report 1, the entry 0.
  template <typename After>
  void HandOver(const CodeSymbol (&follow_ups)[3], After&& after) const {
    const uint32_t selector = w->mode;
    if (selector < 3) t.Start(sym::StartTask5, follow_ups[selector]);
    after();
    t.c.Call<uint32_t>(sym::KillTask5, t.manager, t.handle);
  }
  void HandOver(const CodeSymbol (&follow_ups)[3]) const {
    HandOver(follow_ups, [] {});
  }
};

// Every part record's colour, as grey `g` (R = G = B; no masking, so a
// value above 255 carries into the next byte).
inline void G2CGreyParts(G2CWorkArea& w, int32_t g) {
  const uint32_t v = static_cast<uint32_t>(g);
  for (G2CPartRecord& part : w.blocks) part.colour = v | (v << 8) | (v << 16);
}

}  // namespace orvane::module
