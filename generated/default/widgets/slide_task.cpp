// The slide task: construction, the per-frame step over the five parts,
// one part's step and destruction.
//
// The first part arrives after 10 frames, the other four after 14; an
// opening slide counts 0 to 31, a closing one 30 down to -1, and the last
// update puts part entry 0 at its end values and ends the task.

#include "generated/default/widgets/slide_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Indexed like the names in SlideTask_PartNames. Each value is the counter at which that part
// reaches its end position, and also a divisor in StepSlidePart, so it must not be 0.
constexpr int32_t kSlideDurations[kSlidePartCount] = {10, 14, 14, 14, 14};

gp<be<uint32_t>> FadeOf(uint32_t entry) { return gp<be<uint32_t>>(entry + kItemEntryWord512); }
gp<Vec2> PositionOf(uint32_t entry) { return gp<Vec2>(entry + kItemEntryPosition); }

// Two flags of opposite sense are written together: hidden on the model and shown on the entry.
void ShowTarget(gp<NamedItemEntries> model, uint32_t entry, bool shown) {
  model->hidden = shown ? 0 : 1;
  *gp<uint8_t>(entry + kItemEntryShown) = shown ? 1 : 0;
}

// A t of 0 gives start and 1 gives end; nothing is clamped, so values outside that range run past
// the ends.
float SlideAt(float start, float end, float t) { return start + (end - start) * t; }

}  // namespace

// Nothing shows until the first update.
gp<SlideTask> SlideTaskConstructor(GuestContext& c, gp<SlideTask> task, uint32_t target, uint8_t closing) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::SlideTask_vtable);
  task->target = target;
  task->closing = closing;
  task->slide_counter = closing ? kSlideLastCounter : 0;
  // Without a target the positions and fades stay unwritten. UpdateSlideTask and StepSlidePart
  // both test for this before they would read them.
  if (!target) return task;
  // A model without entries has nothing to slide; the task ends at its
  // first update.
  const uint32_t first = FirstItemEntry(target);
  if (!first) return task;
  // The entry's current place is taken as the end of the slide, and the start differs from it in x
  // alone. A task that finishes puts entry 0 back there, so a later task on the same model reads
  // the same end values.
  const Vec2 at = *PositionOf(first);
  task->start_position = MakeVec2(at.x.get() + ImageFloat(c, sym::SlideOffset), at.y.get());
  task->end_position = at;
  task->start_fade = 0;
  task->end_fade = FadeOf(first)->get();
  ShowTarget(gp<NamedItemEntries>(target), first, false);
  return task;
}

void SlideTaskDestructor(GuestContext& c, gp<SlideTask> task) {
  task->group.task.vtable = c.Address(sym::SlideTask_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

// A part that has arrived keeps what it has.
void StepSlidePart(GuestContext& c, gp<SlideTask> task, gp<SlidePart> part) {
  if (!task->target || !part) return;
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> index = frame.Alloc<be<uint32_t>>();
  const uint32_t list = task->target + kModelEntryList;
  // A name the model has no entry for is skipped; otherwise the search leaves its index in the
  // frame's word.
  if (!c.Call<uint32_t>(sym::Entry524List_FindByKey, list, TextOf(part.at<GuestString>()), index)) return;
  const uint32_t entry = c.Call<uint32_t>(sym::Entry524List_At, list, index->get());

  const int32_t counter = task->slide_counter.get();
  // Equality still passes, so the part lands exactly on its end: with a duration of 14, counter 14
  // gives t = 1 and 15 changes nothing. A closing slide skips that part from 30 down to 15 and
  // moves it from 14 on.
  if (counter > part->duration.get()) return;
  const float t = static_cast<float>(counter) / static_cast<float>(part->duration.get());
  *PositionOf(entry) = MakeVec2(SlideAt(task->start_position.x.get(), task->end_position.x.get(), t),
                                SlideAt(task->start_position.y.get(), task->end_position.y.get(), t));
  const float span = static_cast<float>(task->end_fade.get() - task->start_fade.get());
  // The fraction is cut off in the conversion below: a fade from 0 to 255 at counter 3 of 10 gives
  // 76.5, stored as 76.
  const float step = span * t;
  *FadeOf(entry) = task->start_fade.get() + static_cast<uint32_t>(static_cast<int64_t>(step));
}

void UpdateSlideTask(GuestContext& c, gp<SlideTask> task) {
  const gp<NamedItemEntries> model(task->target);
  const uint32_t first = model ? FirstItemEntry(model.address()) : 0;
  if (!first) {
    task->group.task.state = kTaskFinished;
    return;
  }
  ShowTarget(model, first, true);

  StackFrame frame(c.ctx, c.base, sizeof(SlidePart) * kSlidePartCount);
  const gp<SlidePart> parts = frame.Alloc<SlidePart>(kSlidePartCount);
  const gp<be<uint32_t>> names = c.Data<be<uint32_t>>(sym::SlideTask_PartNames);
  for (uint32_t i = 0; i < kSlidePartCount; ++i) {
    const gp<SlidePart> part(parts.address() + i * uint32_t(sizeof(SlidePart)));
    MakeEmpty(part.at<GuestString>());
    AssignText(c, part.at<GuestString>(), names.at<be<uint32_t>>(i * 4)->get());
    part->duration = kSlideDurations[i];
  }
  for (uint32_t i = 0; i < kSlidePartCount; ++i) {
    StepSlidePart(c, task, gp<SlidePart>(parts.address() + i * uint32_t(sizeof(SlidePart))));
  }

  // The end test uses the counter the parts were just stepped with, not the moved one. Opening
  // therefore takes 32 updates, 0 to 31, and closing 32 as well, 30 to -1.
  const int32_t counter = task->slide_counter.get();
  const bool closing = task->closing != 0;
  task->slide_counter = closing ? SubWrap(counter, 1) : AddWrap(counter, 1);
  const bool done = closing ? counter < 0 : counter > kSlideLastCounter;
  if (done) {
    *PositionOf(first) = task->end_position;
    *FadeOf(first) = task->end_fade.get();
    // A finished closing slide hides the model although entry 0 is back at its end values.
    ShowTarget(model, first, !closing);
    task->group.task.state = kTaskFinished;
  }

  for (uint32_t i = 0; i < kSlidePartCount; ++i) {
    ReleaseString(c, gp<GuestString>(parts.address() + i * uint32_t(sizeof(SlidePart))));
  }
}

XRT_GUEST_ROUTINE(sym::SlideTask_SlideTask, SlideTaskConstructor);
XRT_GUEST_ROUTINE(sym::SlideTask_Destructor, SlideTaskDestructor);
XRT_GUEST_ROUTINE(sym::SlideTask_DeletingDestructor, DeleteWithBody<SlideTaskDestructor>);
XRT_GUEST_ROUTINE(sym::SlideTask_StepPart, StepSlidePart);
XRT_GUEST_ROUTINE(sym::SlideTask_Update, UpdateSlideTask);

constexpr auto kSlideTaskTable = TaskGroupTable(sym::SlideTask_DeletingDestructor, sym::SlideTask_Update);
XRT_GUEST_DATA_FILLER(sym::SlideTask_vtable, FillRoutineTable<kSlideTaskTable>);

}  // namespace orvane::main_image
