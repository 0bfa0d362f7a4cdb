#pragma once
// G2A's fight: four phase tasks on the 5-record pool of its task manager.
// The entry task brings the enemy in; attack phases A and B throw opening
// and piece bursts, start the attack sub-tasks and hand over to a follow-up;
// the main task is the last phase, with its volleys, the burst of the whole
// body and the flash that ends the fight. This header holds their blocks and
// what they share.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// ---- the blocks ---------------------------------------------------------------

struct G2AMainTaskBlock {
  be<int32_t> state;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> offset_index, kind_index;  // 0 to 7
  be<int32_t> volleys_left;
  be<int32_t> timer;         // also the first piece burst's
  be<int32_t> second_timer;  // the second piece burst's, then a spare countdown
  be<int32_t> third_timer;
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(G2AMainTaskBlock, volleys_left, 20);
XRT_CHECK_OFFSET(G2AMainTaskBlock, third_timer, 32);
XRT_CHECK_SIZE(G2AMainTaskBlock, 56);

struct G2APhaseTaskBlock {
  static constexpr uint32_t kCountdowns = 5;
  be<int32_t> state;
  be<int32_t> countdowns[kCountdowns];  // the piece bursts'; the first is then the states' timer
  uint8_t unused_24[8];
  be<int32_t> moved_home;   // phase B
  be<uint32_t> final_task;  // handle of the final 20-pool sub-task
};
XRT_CHECK_OFFSET(G2APhaseTaskBlock, moved_home, 32);
XRT_CHECK_SIZE(G2APhaseTaskBlock, 40);

struct G2AEntryTaskBlock {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> sub_task;  // handle of the arrival's 20-pool sub-task
};
XRT_CHECK_SIZE(G2AEntryTaskBlock, 12);

// ---- what the phases share ------------------------------------------------------

// One run of a G2A phase task: the owner, its work area and the task.
struct G2APhaseRun : PhaseTask {
  gp<G2AWorkArea> work;

  G2APhaseRun(GuestContext& context, uint32_t owner_address, uint32_t manager_address, uint32_t task)
      : PhaseTask{context, gp<ObjectRecord>(owner_address), gp<TaskManager>(manager_address), task},
        work(G2AWorkAreaOf(owner_address)) {}

  // The owner's order value plus `k`.
  int32_t Order(int32_t k) const { return xrt::kit::AddWrap(BaseDrawOrder(owner), k); }
  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
  // The manager the work area names, which the phases' sub-tasks are started on.
  uint32_t WorkManager() const { return work->unit_task_manager.get(); }

  // Addresses in the work area: phase record `k` (the bursts' link block),
  // the body point and the base point of segment `segment`.
  uint32_t PhaseRecord(uint32_t k) const {
    return work.address() + G2AWorkArea::TailOffset(offsetof(G2ATail, phase_results) + sizeof(RequestPair) * k);
  }
  uint32_t BodyPoint() const { return work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, origin_x)); }
  uint32_t SegmentPoint(uint32_t segment) const {
    return UnitCPartAddress(work, segment) + static_cast<uint32_t>(offsetof(G2ASegment, pos_x));
  }

  // A burst of `count` entries of `table` from the pair at `origin`, tied to
  // phase record `record`, on the body's layer.
  void Burst(CodeSymbol spawner, uint32_t record, DataSymbol table, int32_t count, uint32_t origin,
             int32_t order) const {
    c.Call(spawner, work.address(), PhaseRecord(record), c.Address(table), count, origin, order,
           work->burst_copy_word.get());
  }
  // A 20-pool sub-task without parameters on `on`; its handle.
  uint32_t StartSubTask(uint32_t on, CodeSymbol routine) const {
    return c.Call<uint32_t>(sym::StartTask20, on, c.Address(routine), 0u);
  }
  // The same with a parameter block whose first word is `first`; the rest
  // of the block is 0.
  uint32_t StartSubTask(uint32_t on, CodeSymbol routine, uint32_t first) const {
    xrt::kit::StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
    block[0] = first;
    return c.Call<uint32_t>(sym::StartTask20, on, c.Address(routine), block.address());
  }
  // Enables (1) or disables (0) the body's hit entry, when it has one.
  void SetBodyHittable(uint32_t value) const {
    const uint32_t entry = work->main_part.entry.get();
    if (entry != 0) SetEntryActive(gp<HitEntry>(entry), value);
  }
  // Installs `mover` in the main task record with a move (profile, x, y),
  // unless it is the routine the record was last started with.
  void EnsureMove(CodeSymbol mover, uint32_t profile, int32_t x, int32_t y) const {
    xrt::kit::StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
    block[0] = profile;
    block[1] = static_cast<uint32_t>(x);
    block[2] = static_cast<uint32_t>(y);
    c.Call(sym::EnsureMainTask, manager, c.Address(mover), block.address());
  }
  // The ending phase's hand-over: the follow-up the work area's selector
  // picks (none above 2), then `after` (the last words the phase writes),
  // then the task ends.
  template <typename After>
  uint32_t HandOver(const CodeSymbol (&follow_ups)[3], After&& after) const {
    const int32_t selector = work->unit_mode.get();
    if (selector >= 0 && selector <= 2) Start(sym::StartTask5, follow_ups[selector]);
    after(selector);
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
};

// Lowers a countdown and tells whether it went below 0.
inline bool G2ACountdownBelowZero(be<int32_t>& countdown) {
  countdown = xrt::kit::SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// The grey 0x00RRGGBB of level g, unmasked: above 255 the bytes overlap.
inline uint32_t G2AGrey(int32_t g) {
  const uint32_t u = static_cast<uint32_t>(g);
  return u | u << 8 | u << 16;
}

// ---- the main task ------------------------------------------------------------

// The main task's states.
enum G2AMainState : int32_t {
  kG2AMainOpening = 0,
  kG2AMainPieceBursts = 1,
  kG2AMainArm = 2,
  kG2AMainVolleys = 10,
  kG2AMainWhiten = 20,
  kG2AMainHold = 25,
  kG2AMainBurstState = 30,
  kG2AMainFlash = 34,
  kG2AMainFade = 35,
  kG2AMainEndState = 40,
};

// One frame of the main task: the phase run, its block, the point captured
// at entry (50 pixels above the body; a pair in the task's guest frame) and
// its order value.
struct G2AMainFrame {
  const G2APhaseRun& run;
  gp<G2AMainTaskBlock> block;
  uint32_t origin;  // the captured pair's address
  int32_t y0, p;
};

// States 30 to 40: the burst of the body, the flash and the end. The last
// tells whether the frame ends at once, without the flash overlay.
void G2AMainBurst(const G2AMainFrame& f);
void G2AMainFlashFade(const G2AMainFrame& f);
bool G2AMainEnd(const G2AMainFrame& f);

}  // namespace orvane::module
