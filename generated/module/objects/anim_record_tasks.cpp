// The animation records' tasks: each counts a record's frame up or down one
// step per interval while the record's mode asks for that movement, and
// leaves the record in its next mode at the end. The opening piece's open
// and close run beside the owner's fade.
#include "generated/module/objects/composite_tasks.h"

namespace orvane::module {
namespace {

struct AnimTaskBlock {
  uint8_t unused_0[4];
  be<uint32_t> record;
  be<int32_t> countdown;
  be<int32_t> interval;
  uint8_t unused_16[20];
};
XRT_CHECK_SIZE(AnimTaskBlock, 36);

constexpr int32_t kAnyMode = -1;
constexpr int32_t kModeKept = -1;

// A worker: the mode it runs in, its step, the frame that ends it and what
// it leaves in the record.
struct AnimWorker {
  int32_t mode;
  int32_t step;         // +1 counts up (ends at or above `limit`), -1 down (at or below)
  int32_t limit;
  int32_t final_frame;
  int32_t final_mode;
  bool completes;       // the record's completion value becomes 256
  bool marks_opened;
  bool waits_open;      // in mode 3 it waits for the completion, then falls
};

constexpr AnimWorker kCountDown{kAnimFalling, -1, 0, 0, kAnimIdle, false, false, false};
constexpr AnimWorker kCountUp128{kAnimRising, 1, 128, 128, kModeKept, false, false, false};
constexpr AnimWorker kRaise{kAnyMode, 1, 21, 21, kAnimRising, true, false, false};
constexpr AnimWorker kCountUp24{kAnimRising, 1, 24, 23, kModeKept, false, false, false};
constexpr AnimWorker kClose{kAnimFalling, -1, 0, 0, kAnimIdle, false, false, true};
constexpr AnimWorker kOpen{kAnimRising, 1, 8, 7, kAnimOpen, true, true, false};

template <const AnimWorker& W>
uint32_t AnimTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                  uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<AnimTaskBlock> b = t.Memory<AnimTaskBlock>();
  // A task without its block has nothing to count.
  if (!b) return t.End();
  AnimRecord& record = *gp<AnimRecord>(b->record.get());
  if (W.waits_open && record.mode.get() == kAnimOpen) {
    // The close waits until the opening has completed.
    if (record.completion.get() != kAnimComplete) return 1;
    record.mode = kAnimFalling;
  }
  if (W.mode != kAnyMode && record.mode.get() != W.mode) return t.End();
  if (!IntervalStep(b->countdown, b->interval)) return 1;
  const int32_t frame = AddWrap(record.frame.get(), W.step);
  record.frame = frame;
  if (W.step > 0 ? frame < W.limit : frame > W.limit) return 1;
  record.frame = W.final_frame;
  if (W.final_mode != kModeKept) record.mode = W.final_mode;
  if (W.completes) record.completion = kAnimComplete;
  if (W.marks_opened) record.opened = 1;
  return t.End();
}

// A starter: the record it animates, the mode it sets, the interval and the
// worker it hands over to.
struct AnimStarter {
  uint32_t anim;
  int32_t mode;
  int32_t interval;
  const CodeSymbol* worker;
};

constexpr CodeSymbol kRaiseWorker = sym::AnimRaiseTask;
constexpr CodeSymbol kCountDownWorker = sym::AnimCountDownTaskB;
constexpr CodeSymbol kCountUpWorker = sym::AnimCountUpTask24;
constexpr CodeSymbol kCloseWorker = sym::AnimCloseTask;
constexpr CodeSymbol kOpenWorker = sym::AnimOpenTask;

constexpr AnimStarter kRaiseB{kPartAnims + 1, kAnimIdle, 4, &kRaiseWorker};
constexpr AnimStarter kRaiseA{kPartAnims, kAnimIdle, 4, &kRaiseWorker};
constexpr AnimStarter kCountDownB{kRightPiece, kAnimFalling, 2, &kCountDownWorker};
constexpr AnimStarter kCountDownA{kLeftPiece, kAnimFalling, 2, &kCountDownWorker};
constexpr AnimStarter kCountUpB{kRightPiece, kAnimRising, 2, &kCountUpWorker};
constexpr AnimStarter kCountUpA{kLeftPiece, kAnimRising, 2, &kCountUpWorker};

// Sets up the block; 0 when the task memory heap has none (the task has
// then ended).
gp<AnimTaskBlock> StartAnim(const PoolTask& t, const AnimStarter& s, int32_t mode) {
  const gp<AnimTaskBlock> b = t.Allocate<AnimTaskBlock>();
  if (!b) {
    t.End();
    return b;
  }
  const gp<AnimRecord> record = AnimAt(t.work(), s.anim);
  b->record = record.address();
  record->mode = mode;
  b->countdown = s.interval;
  b->interval = s.interval;
  return b;
}

template <const AnimStarter& S>
uint32_t StartAnimTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                       uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  if (!StartAnim(t, S, S.mode)) return 0;
  return t.SwitchTo(*S.worker);
}

constexpr AnimStarter kClosing{kOpeningPiece, kAnimFalling, 5, &kCloseWorker};
constexpr AnimStarter kOpening{kOpeningPiece, kAnimRising, 3, &kOpenWorker};
constexpr int32_t kCloseRequestA = 256;
constexpr int32_t kCloseRequestB = 2;

// The close: at once when the opening has completed, else it waits open.
uint32_t StartAnimClose(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                        uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<PhasedTargetWork> work = t.work();
  const bool completed = work->anims[kOpeningPiece].completion.get() == kAnimComplete;
  if (!StartAnim(t, kClosing, completed ? kAnimFalling : kAnimOpen)) return 0;
  work->request_a = kCloseRequestA;
  work->request_b = kCloseRequestB;
  StartTask20(c, manager, c.Address(sym::StartFadeDown), 0);
  return t.SwitchTo(*kClosing.worker);
}

uint32_t StartAnimOpen(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                       uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  if (!StartAnim(t, kOpening, kOpening.mode)) return 0;
  StartTask20(c, manager, c.Address(sym::StartFadeUp), 0);
  return t.SwitchTo(*kOpening.worker);
}

}  // namespace

// Keeps the owner's two request words and opens the opening piece unless it
// is opening or open already; the new task's handle (0 when none started).
uint32_t RequestAnimOpen(GuestContext& c, gp<ObjectRecord> owner, int32_t a, int32_t b) {
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(owner.address());
  work->request_a = a;
  work->request_b = b;
  const int32_t mode = work->anims[kOpeningPiece].mode.get();
  if (mode != kAnimIdle && mode != kAnimFalling) return 0;
  return StartTask20(c, gp<TaskManager>(work->manager.get()), c.Address(sym::StartAnimOpen), 0);
}

XRT_GUEST_ROUTINE(sym::AnimCountDownTask, AnimTask<kCountDown>);
XRT_GUEST_ROUTINE(sym::AnimCountDownTaskB, AnimTask<kCountDown>);
XRT_GUEST_ROUTINE(sym::AnimCountUpTask128, AnimTask<kCountUp128>);
XRT_GUEST_ROUTINE(sym::AnimRaiseTask, AnimTask<kRaise>);
XRT_GUEST_ROUTINE(sym::AnimCountUpTask24, AnimTask<kCountUp24>);
XRT_GUEST_ROUTINE(sym::AnimCloseTask, AnimTask<kClose>);
XRT_GUEST_ROUTINE(sym::AnimOpenTask, AnimTask<kOpen>);
XRT_GUEST_ROUTINE(sym::StartAnimRaiseB, StartAnimTask<kRaiseB>);
XRT_GUEST_ROUTINE(sym::StartAnimRaiseA, StartAnimTask<kRaiseA>);
XRT_GUEST_ROUTINE(sym::StartAnimCountDownB, StartAnimTask<kCountDownB>);
XRT_GUEST_ROUTINE(sym::StartAnimCountDownA, StartAnimTask<kCountDownA>);
XRT_GUEST_ROUTINE(sym::StartAnimCountUpB, StartAnimTask<kCountUpB>);
XRT_GUEST_ROUTINE(sym::StartAnimCountUpA, StartAnimTask<kCountUpA>);
XRT_GUEST_ROUTINE(sym::StartAnimClose, StartAnimClose);
XRT_GUEST_ROUTINE(sym::StartAnimOpen, StartAnimOpen);
XRT_GUEST_ROUTINE(sym::RequestAnimOpen, RequestAnimOpen);

}  // namespace orvane::module
