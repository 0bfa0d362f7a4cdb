#pragma once
// The frame of the task routines that the composite enemies run on their own
// task managers.
//
// A task routine receives (owner object, task manager, its own handle, its
// parameter block) and returns 1 while the task goes on and 0 on the run on
// which it ended itself. Most of them come in pairs: a starter runs once,
// takes the task's private block with its size, fills it and switches its own
// task to the worker; from the next frame on the worker fetches the same
// block (size 0) on every run. Killing the task frees the block.
//
// The task manager is its own subsystem: every call into it goes through the
// dispatcher. A task whose block can't be had (the task memory is full) ends
// at once and writes nothing, starter and worker alike.

#include <cstdint>
#include <cstring>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// The pool a task runs in, which names its manager calls.
enum class TaskPool : uint8_t { k5, k20, k30 };

// One run of a task routine.
class TaskRun {
 public:
  TaskRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, TaskPool pool = TaskPool::k20)
      : c_(c), owner_(owner), manager_(manager), handle_(handle), pool_(pool) {}

  GuestContext& c() const { return c_; }
  uint32_t owner() const { return owner_; }
  uint32_t manager() const { return manager_; }
  uint32_t handle() const { return handle_; }

  // The starter's block of `Block`'s size (0 when the task memory has no
  // room). A task that already owns a block gets that one back.
  template <typename Block>
  gp<Block> Take() const {
    return gp<Block>(Memory(sizeof(Block)));
  }
  // The same, with every byte zeroed, for the starters that zero-fill their
  // block; the task memory itself hands blocks on as earlier tasks left them.
  template <typename Block>
  gp<Block> TakeZeroed() const {
    const gp<Block> block = Take<Block>();
    if (block) std::memset(block.get(), 0, sizeof(Block));
    return block;
  }
  // The worker's block, as its starter took it (0 when there is none).
  template <typename Block>
  gp<Block> Resume() const {
    return gp<Block>(Memory(0));
  }

  // Ends the task; a task routine returns what this returns.
  uint32_t End() const {
    c_.Call<uint32_t>(Pick(sym::KillTask5, sym::KillTask20, sym::KillTask30), manager_, handle_);
    return 0;
  }
  // Runs `worker` as the task's routine from the next frame on.
  uint32_t SwitchTo(CodeSymbol worker) const {
    c_.Call<uint32_t>(Pick(sym::SetTaskRoutine5, sym::SetTaskRoutine20, sym::SetTaskRoutine30), manager_, handle_,
                      c_.Address(worker));
    return 1;
  }

 private:
  uint32_t Memory(uint32_t size) const {
    return c_.Call<uint32_t>(Pick(sym::AllocTaskMemory5, sym::AllocTaskMemory20, sym::AllocTaskMemory30), manager_,
                             handle_, size);
  }
  // The manager's routine of this task's pool.
  CodeSymbol Pick(CodeSymbol pool5, CodeSymbol pool20, CodeSymbol pool30) const {
    return pool_ == TaskPool::k5 ? pool5 : pool_ == TaskPool::k20 ? pool20 : pool30;
  }

  GuestContext& c_;
  uint32_t owner_, manager_, handle_;
  TaskPool pool_;
};

// The starter of a pair: takes the block, lets `fill` write it and switches
// to `worker`. Without a block the task ends.
template <typename Block, typename Fill>
uint32_t StartWorker(const TaskRun& run, CodeSymbol worker, Fill&& fill) {
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  fill(block);
  return run.SwitchTo(worker);
}

// One frame of a picture's fade-out task: the level falls by 8; once it is
// 0 or less it is held at 0, the picture's task is suspended (`suspend`,
// called with the manager) and the fade task ends. From 255 the picture is
// gone on the 32nd frame.
inline uint32_t FadeOutFrame(const TaskRun& run, be<int32_t>& level, CodeSymbol suspend) {
  constexpr int32_t kFadeOutStep = 8;
  level = xrt::kit::SubWrap(level.get(), kFadeOutStep);
  if (level.get() > 0) return 1;
  level = 0;
  run.c().Call(suspend, run.manager());
  return run.End();
}

// The worker of a pair: runs `step` over its block and returns what it
// returns. Without a block the task ends.
template <typename Block, typename Step>
uint32_t RunWorker(const TaskRun& run, Step&& step) {
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  return step(block);
}

// The parameter blocks a task hands to the tasks and objects it starts:
// `size` bytes in a guest frame, zeroed, with the words `fill` writes; `use`
// makes the call and its result is returned.
inline constexpr uint32_t kTaskParameterBytes = 80;
inline constexpr uint32_t kSpawnParameterBytes = 44;
template <typename Fill, typename Use>
uint32_t WithParameterBlock(GuestContext& c, uint32_t size, Fill&& fill, Use&& use) {
  xrt::kit::StackFrame frame(c.ctx, c.base, size);
  const gp<be<int32_t>> block = frame.Alloc<be<int32_t>>(size / 4);
  fill(block);
  return use(block);
}

}  // namespace orvane::module
