// The composite owners' 20-pool task routines that step a word of the work
// area toward a goal: the level steppers, the fades, the follow offset and
// the alpha fade-out that stops the body drawing task; and the two record
// routines that module data names beside them.
//
// Sections: level steppers · fades · follow offset · alpha fade-out · record
// words.
#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/objects/pool_task_frame.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- level steppers ---------------------------------------------------------

constexpr int32_t kTopLevel = 15;

// A stepper's block: its clock and the target it was started for.
struct LevelStepBlock {
  uint8_t unused_0[4];
  be<int32_t> countdown;
  be<int32_t> interval;
  be<int32_t> target;
};
XRT_CHECK_SIZE(LevelStepBlock, 16);

uint32_t StartLevelStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                        uint32_t parameters) {
  const gp<LevelStepBlock> b(TaskBlock(c, manager, handle, sizeof(LevelStepBlock)));
  // No task memory: nothing can be stepped, so the task ends.
  if (!b) return EndTask(c, manager, handle);
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  const int32_t interval = static_cast<int32_t>(gp<be<uint32_t>>(parameters)->get());
  b->countdown = interval;
  b->interval = interval;
  b->target = w->level_target.get();
  SwitchTask(c, manager, handle, w->level < w->level_target ? sym::LevelStepUpTask : sym::LevelStepDownTask);
  return 1;
}

// One step of a level stepper, up (+1) or down (-1): the level stops at the
// target or, short of it, at the end of the range. A newer request has
// replaced the target the stepper was started for when the two differ: it
// ends without a step.
template <int32_t kStep>
uint32_t StepLevel(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<LevelStepBlock> b(TaskBlock(c, manager, handle, 0));
  if (!b) return EndTask(c, manager, handle);
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  const int32_t target = w->level_target;
  if (b->target != target) return EndTask(c, manager, handle);
  if (!IntervalStep(b->countdown, b->interval)) return 1;
  const int32_t level = AddWrap(w->level, kStep);
  w->level = level;
  if (kStep > 0 ? target <= level : target >= level) {
    w->level = target;
    return EndTask(c, manager, handle);
  }
  constexpr int32_t kEnd = kStep > 0 ? kTopLevel : 0;
  if (kStep > 0 ? level >= kEnd : level <= kEnd) {
    w->level = kEnd;
    return EndTask(c, manager, handle);
  }
  return 1;
}

uint32_t LevelStepUpTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StepLevel<1>(c, object, manager, handle);
}

uint32_t LevelStepDownTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StepLevel<-1>(c, object, manager, handle);
}

// ---- fades ------------------------------------------------------------------

constexpr int32_t kFadeDown = 0, kFadeUp = 1;
constexpr int32_t kFadeDownStep = 4;
// Fading up is slower in the dark half and faster from 128 on.
constexpr int32_t kFadeUpStepDark = 5, kFadeUpStepBright = 7, kFadeUpBright = 128;
constexpr int32_t kFullFade = 240;

struct FadeBlock {
  uint8_t unused_0[4];
  be<int32_t> countdown;
  be<int32_t> interval;
  uint8_t unused_12[4];
};
XRT_CHECK_SIZE(FadeBlock, 16);

uint32_t StartFade(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                   int32_t direction, CodeSymbol worker) {
  const gp<FadeBlock> b(TaskBlock(c, manager, handle, sizeof(FadeBlock)));
  if (!b) return EndTask(c, manager, handle);
  PhasedTargetWorkOf(object)->fade_direction = direction;
  b->countdown = 0;
  b->interval = 0;
  SwitchTask(c, manager, handle, worker);
  return 1;
}

uint32_t StartFadeDown(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartFade(c, object, manager, handle, kFadeDown, sym::FadeDownTask);
}

uint32_t StartFadeUp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartFade(c, object, manager, handle, kFadeUp, sym::FadeUpTask);
}

// One step of a fade, down or up, which stops at 0 or at full. A fade ends at
// once when a fade the other way has been started since.
template <int32_t kDirection>
uint32_t StepFade(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<FadeBlock> b(TaskBlock(c, manager, handle, 0));
  if (!b) return EndTask(c, manager, handle);
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  if (w->fade_direction != kDirection) return EndTask(c, manager, handle);
  if (!IntervalStep(b->countdown, b->interval)) return 1;
  const int32_t before = w->fade_level;
  const int32_t step = kDirection == kFadeDown     ? -kFadeDownStep
                       : before >= kFadeUpBright ? kFadeUpStepBright
                                                 : kFadeUpStepDark;
  const int32_t level = AddWrap(before, step);
  w->fade_level = level;
  constexpr int32_t kEnd = kDirection == kFadeDown ? 0 : kFullFade;
  if (kDirection == kFadeDown ? level <= kEnd : level >= kEnd) {
    w->fade_level = kEnd;
    return EndTask(c, manager, handle);
  }
  return 1;
}

uint32_t FadeDownTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StepFade<kFadeDown>(c, object, manager, handle);
}

uint32_t FadeUpTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StepFade<kFadeUp>(c, object, manager, handle);
}

// ---- follow offset ----------------------------------------------------------

// The body is drawn against the view's vertical offset for eleven frames,
// then put back.
constexpr uint32_t kFollowBlockSize = 96;
constexpr int32_t kFollowFrames = 10;  // frames after the first

struct FollowBlock {
  uint8_t unused_0[44];
  be<int32_t> countdown;
  uint8_t unused_48[48];
};
XRT_CHECK_OFFSET(FollowBlock, countdown, 44);
XRT_CHECK_SIZE(FollowBlock, kFollowBlockSize);

uint32_t StartFollowOffset(GuestContext& c, uint32_t, uint32_t manager, uint32_t handle) {
  const gp<FollowBlock> b(TaskBlock(c, manager, handle, kFollowBlockSize));
  if (!b) return EndTask(c, manager, handle);
  b->countdown = kFollowFrames;
  SwitchTask(c, manager, handle, sym::FollowOffsetTask);
  return 1;
}

uint32_t FollowOffsetTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<FollowBlock> b(TaskBlock(c, manager, handle, 0));
  if (!b) return EndTask(c, manager, handle);
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  const GameBlock game(gp<ObjectRecord>(object)->game_block.get());
  w->follow_x = 0;
  w->follow_y = SubWrap(0, game.view_y());
  b->countdown = SubWrap(b->countdown, 1);
  if (b->countdown >= 0) return 1;
  w->follow_x = 0;
  w->follow_y = 0;
  return EndTask(c, manager, handle);
}

// ---- alpha fade-out ---------------------------------------------------------

// From full alpha (255) the body is gone after 32 frames; its drawing task
// is then stopped.
constexpr int32_t kAlphaStep = 8;

uint32_t AlphaFadeOutTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  const int32_t alpha = SubWrap(w->alpha, kAlphaStep);
  w->alpha = alpha;
  if (alpha > 0) return 1;
  w->alpha = 0;
  c.Call(sym::StopCompositeDrawLit, manager);
  return EndTask(c, manager, handle);
}

// ---- record words -----------------------------------------------------------

struct FlaggedRecord {
  uint8_t unused_0[20];
  be<uint32_t> value;
  be<uint32_t> flag;
};
XRT_CHECK_OFFSET(FlaggedRecord, flag, 24);

constexpr uint32_t kFlaggedValue = 0x50000;

uint32_t SetRecordWords20And24(GuestContext&, gp<FlaggedRecord> record) {
  record->value = kFlaggedValue;
  record->flag = 1;
  return record.address();
}

uint32_t IsRecordWord24Set(GuestContext&, gp<FlaggedRecord> record) { return record->flag != 0 ? 1 : 0; }

}  // namespace

uint32_t RequestLevelStep(GuestContext& c, uint32_t object, int32_t target, uint32_t interval) {
  const gp<PhasedTargetWork> w = PhasedTargetWorkOf(object);
  w->level_target = target;
  // Only the interval is given; the rest of the block is zeroed, not left to
  // the frame's contents.
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> parameters = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  *parameters = interval;
  return StartTask20(c, gp<TaskManager>(w->manager.get()), c.Address(sym::StartLevelStep),
                     parameters.address());
}

XRT_GUEST_ROUTINE(sym::StartLevelStep, StartLevelStep);
XRT_GUEST_ROUTINE(sym::RequestLevelStep, RequestLevelStep);
XRT_GUEST_ROUTINE(sym::LevelStepUpTask, LevelStepUpTask);
XRT_GUEST_ROUTINE(sym::LevelStepDownTask, LevelStepDownTask);
XRT_GUEST_ROUTINE(sym::StartFadeDown, StartFadeDown);
XRT_GUEST_ROUTINE(sym::StartFadeUp, StartFadeUp);
XRT_GUEST_ROUTINE(sym::FadeDownTask, FadeDownTask);
XRT_GUEST_ROUTINE(sym::FadeUpTask, FadeUpTask);
XRT_GUEST_ROUTINE(sym::StartFollowOffset, StartFollowOffset);
XRT_GUEST_ROUTINE(sym::FollowOffsetTask, FollowOffsetTask);
XRT_GUEST_ROUTINE(sym::AlphaFadeOutTask, AlphaFadeOutTask);
XRT_GUEST_ROUTINE(sym::SetRecordWords20And24, SetRecordWords20And24);
XRT_GUEST_ROUTINE(sym::IsRecordWord24Set, IsRecordWord24Set);

}  // namespace orvane::module
