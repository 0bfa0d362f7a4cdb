// The move-and-cue task of a composite owner: its initialiser clears the
// task's memory and hands over to the task, which moves the owner with its
// main task, waits for the main task to reach the cue routine and 16 frames
// more, then once cues its sound, starts the follow-up task and notes the
// host's words. Afterwards it stays idle until the owner ends it.

#include <iterator>

#include "generated/module/input/play_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tasks/phase_task.h"

namespace orvane::module {
namespace {

enum MoveCueState : int32_t {
  kMoveCueStart = 0,
  kMoveCueAwait = 10,
  kMoveCueCountDown = 20,
  kMoveCueIdle = 30,
};

// The task's memory, from its initialiser.
struct MoveCueMemory {
  be<int32_t> state;
  be<int32_t> timer;
  be<uint32_t> follow_up;  // the follow-up task's handle
};
XRT_CHECK_SIZE(MoveCueMemory, 12);

// The main task's move: a speed selector, then a target and four offsets.
constexpr uint32_t kMoveCueSpeed = 6;
constexpr int32_t kMoveCueWords[] = {120 << 16, 230 << 16, 8 << 16, -8 << 16, 4 << 16, -4 << 16};
constexpr int32_t kMoveCueDelay = 16;
// The cue: slot 6, sound 220, volume 135, priority 254.
constexpr uint32_t kMoveCueSlot = 6, kMoveCueSound = 220, kMoveCueVolume = 135, kMoveCuePriority = 254;
// The play record's checkpoint it marks while a recording runs (the one
// stage 5's host sound call also marks).
constexpr uint32_t kMoveCueCheckpoint = 11;

}  // namespace

uint32_t MoveCueInit(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const gp<MoveCueMemory> memory(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle,
                                                  static_cast<uint32_t>(sizeof(MoveCueMemory))));
  if (!memory) return PhaseTask{c, owner, manager, handle}.EndWithoutMemory();
  memory->state = kMoveCueStart;
  memory->timer = 0;
  c.Call(sym::SetTaskRoutine5, manager, handle, c.Address(sym::MoveCueTask));
  return 1;
}

uint32_t MoveCueTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const gp<MoveCueMemory> memory(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, 0u));
  if (!memory) return PhaseTask{c, owner, manager, handle}.EndWithoutMemory();

  switch (memory->state.get()) {
    case kMoveCueStart: {
      memory->state = kMoveCueAwait;
      StackFrame frame(c.ctx, c.base, kTaskParameterSize);
      const gp<be<int32_t>> parameters = frame.Alloc<be<int32_t>>(kTaskParameterSize / 4);
      parameters[0] = static_cast<int32_t>(kMoveCueSpeed);
      for (uint32_t i = 0; i < std::size(kMoveCueWords); ++i) parameters[i + 1] = kMoveCueWords[i];
      c.Call(sym::InitMainTaskRecord, manager, c.Address(sym::MoveCueMainTask), parameters);
      break;
    }
    case kMoveCueAwait:
      if (manager->main.routine.get() == c.Address(sym::CycleACueTask)) {
        memory->state = kMoveCueCountDown;
        memory->timer = kMoveCueDelay;
      }
      break;
    case kMoveCueCountDown:
      memory->timer = memory->timer.get() - 1;
      if (memory->timer.get() < 1) {
        c.Call(sym::PushSoundCommand, kMoveCueSlot, kMoveCueSound, kMoveCueVolume, kMoveCuePriority);
        memory->follow_up = c.Call<uint32_t>(sym::StartTask30, manager,
                                             c.Address(sym::StartSpinEntries), 0u);
        memory->state = kMoveCueIdle;
        memory->timer = 0;
        NotePlayCheckpoint(c, kMoveCueCheckpoint);
      }
      break;
    default:
      break;
  }
  return 1;
}

XRT_GUEST_ROUTINE(sym::MoveCueInit, MoveCueInit);
XRT_GUEST_ROUTINE(sym::MoveCueTask, MoveCueTask);

}  // namespace orvane::module
