// Sub-tasks of the pool of 20 that the composite enemies start on their own
// managers: the fade of the body's overlay from full, the start of the
// second composite's flash, and the body animation element's two sequences,
// which run the element's frame word up one step every second frame while
// its mode word holds their mode.
//
// Sections: [overlay fade] [flash] [body animation]
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace body_part_sub_tasks {

// ---- [overlay fade] ------------------------------------------------------------

// The overlay's task is resumed at full level; the fade then lowers the level
// by 8 a frame and suspends it again at 0. The fade keeps no task memory.
constexpr int32_t kFullFade = 255;

// The level is counted as a signed word.
be<int32_t>& OverlayFade(gp<ObjectRecord> owner) {
  return *gp<be<int32_t>>(Type1a3WorkOf(owner.address()).address() + offsetof(Type1a3Work, overlay_fade));
}

uint32_t StartFadeFromFull(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  OverlayFade(owner) = kFullFade;
  c.Call(sym::ResumeType1a8OverlayTask, manager);
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::FadeFromFullTask);
}

uint32_t FadeFromFullTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return FadeOutFrame(TaskRun(c, owner.address(), manager, handle), OverlayFade(owner), sym::SuspendType1a8OverlayTask);
}

// ---- [flash] -------------------------------------------------------------------

// The flash draws the body again as draw task 1a-11's overlay instance, in
// white at the full level, and its worker takes over.
constexpr uint32_t kFlashColour = 9884, kFlashLevel = 9880;
constexpr uint32_t kWhite = 0x00FFFFFF, kFullLevel = 0xFF;

uint32_t StartCompositeBFlashTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const uint32_t work = owner->work_address.get();
  *gp<be<uint32_t>>(work + kFlashColour) = kWhite;
  *gp<be<uint32_t>>(work + kFlashLevel) = kFullLevel;
  Word(c, sym::Type1a11OverlayTaskHandle) =
      StartTintedDrawTask(c, manager, sym::Type1a11DrawTask, work + kFlashColour, work + kFlashLevel);
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::CompositeBFlashWorker);
}

// ---- [body animation] ----------------------------------------------------------

// The body animation element in the owner's work area: its frame word and,
// 68 bytes on, its mode word; and the word that picks the first sequence's
// sound.
constexpr uint32_t kElement = 9064, kModeWord = 68, kSoundChoice = 9896;

struct AnimationBlock {
  uint8_t unused_0[4];
  be<uint32_t> element;
  be<int32_t> tick;    // counts down; a step when it goes below 0
  be<int32_t> reload;  // and then starts again from here
};
XRT_CHECK_SIZE(AnimationBlock, 16);
constexpr int32_t kStepEvery = 1;  // a step on every second frame

struct Sequence {
  int32_t mode;       // the mode it sets and runs in
  int32_t last;       // the frame word's last frame; passing it ends the sequence
  int32_t next_mode;  // the mode it leaves, with the frame word back at 0
  bool sound;         // the opening sequence's sound
  CodeSymbol worker;
};
constexpr Sequence kOpening{1, 7, 2, true, sym::BodyAnimationWorker1};
constexpr Sequence kClosing{3, 3, 0, false, sym::BodyAnimationWorker3};

be<int32_t>& Element(gp<ObjectRecord> owner, uint32_t offset) {
  return *gp<be<int32_t>>(owner->work_address.get() + kElement + offset);
}

template <const Sequence& kSequence>
uint32_t StartBodyAnimation(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartWorker<AnimationBlock>(
      TaskRun(c, owner.address(), manager, handle), kSequence.worker, [&](gp<AnimationBlock> m) {
        m->element = owner->work_address.get() + kElement;
        m->tick = kStepEvery;
        m->reload = kStepEvery;
        be<int32_t>& mode = Element(owner, kModeWord);
        if (mode.get() != kSequence.mode) Element(owner, 0) = 0;
        mode = kSequence.mode;
        if (!kSequence.sound) return;
        // The sound by the owner's choice word: 216 for 0, 215 for 1, none
        // for another value.
        const int32_t choice = gp<be<int32_t>>(owner->work_address.get() + kSoundChoice)->get();
        if (choice == 0 || choice == 1) c.Call(sym::PushSoundCommand, 6u, choice == 0 ? 216u : 215u, 125u, 254u);
      });
}

// Another routine that changes the mode ends the sequence at once, frame
// as it stands.
template <const Sequence& kSequence>
uint32_t RunBodyAnimation(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<AnimationBlock>(run, [&](gp<AnimationBlock> m) -> uint32_t {
    const gp<be<int32_t>> element(m->element.get());
    be<int32_t>& frame = element[0];
    be<int32_t>& mode = element[kModeWord / 4];
    if (mode.get() != kSequence.mode) return run.End();
    m->tick = xrt::kit::SubWrap(m->tick.get(), 1);
    if (m->tick.get() >= 0) return 1;
    m->tick = m->reload.get();
    frame = xrt::kit::AddWrap(frame.get(), 1);
    if (frame.get() <= kSequence.last) return 1;
    frame = 0;
    mode = kSequence.next_mode;
    return run.End();
  });
}

}  // namespace body_part_sub_tasks
}  // namespace

using namespace body_part_sub_tasks;

XRT_GUEST_ROUTINE(sym::StartFadeFromFull, StartFadeFromFull);
XRT_GUEST_ROUTINE(sym::FadeFromFullTask, FadeFromFullTask);
XRT_GUEST_ROUTINE(sym::StartCompositeBFlashTask, StartCompositeBFlashTask);
XRT_GUEST_ROUTINE(sym::StartBodyAnimationTask1, StartBodyAnimation<kOpening>);
XRT_GUEST_ROUTINE(sym::BodyAnimationWorker1, RunBodyAnimation<kOpening>);
XRT_GUEST_ROUTINE(sym::StartBodyAnimationTask3, StartBodyAnimation<kClosing>);
XRT_GUEST_ROUTINE(sym::BodyAnimationWorker3, RunBodyAnimation<kClosing>);

}  // namespace orvane::module
