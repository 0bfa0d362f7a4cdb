// The scene states of the definition scene: build the display tree, then
// show, hold and fade out each of the two pictures.

#include "generated/default/crt_calls.h"
#include "generated/default/scene/definition_scene.h"
#include "generated/default/text/guest_string.h"
#include "xrt/guestlib/containers/checked_iterator.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kCameraListSize = 28;
constexpr uint32_t kTransformListSize = 72;
constexpr uint32_t kFourPartObjectSize = 144;
constexpr uint32_t kNamedItemSize = 556;

constexpr int32_t kFadeFrames = 60;
constexpr int32_t kHoldFrames = 120;

uint32_t WordAt(uint32_t address) { return gp<be<uint32_t>>(address)->get(); }

// Links a node at the tail of a display list (its tail link at +20).
void LinkChild(uint32_t list, uint32_t child) {
  if (list && child) LinkAtTail(gp<TaskList>(list), gp<Task>(child));
}

void SetHidden(uint32_t item, uint8_t hidden) {
  if (item) *gp<uint8_t>(item + kItemHidden) = hidden;
}

// Marks the item's first entry as shown or hidden. An item without entries
// trips the guest code's assertion; nothing is written then.
void SetFirstEntryShown(GuestContext& c, uint32_t item, uint8_t shown) {
  if (!item) return;
  const uint32_t first = WordAt(item + kItemEntriesFirst);
  const uint32_t end = WordAt(item + kItemEntriesEnd);
  if ((end - first) / kItemEntrySize == 0) {
    xrt::containers::RaiseIteratorTrap(c);
    return;
  }
  *gp<uint8_t>(first + kItemEntryShown) = shown;
}

void Colour(GuestContext& c, uint32_t item, uint32_t colour) {
  if (item) c.Call(sym::SetNodeColour, item + kItemDisplayNode, colour);
}

uint32_t FadeLevel(GuestContext& c, int32_t counter) {
  const float k1 = *c.Data<be<float>>(sym::FadeScaleFirst);
  const float k2 = *c.Data<be<float>>(sym::FadeScaleSecond);
  const float x = Single(Single(static_cast<float>(counter) * k1) * k2);
  return static_cast<uint32_t>(TruncateSaturate64(x)) & 0xFF;
}

uint32_t ColourOfLevel(uint32_t a) { return a * 0x01010100u + 0x80u; }

// A picture item named by a literal, under the definition's objects.
uint32_t NewPicture(GuestContext& c, uint32_t parent, DataSymbol name, DataSymbol parameters) {
  const gp<void> item = GuestNew(c, kNamedItemSize);
  if (!item) return 0;
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> text = frame.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, text, c.Address(name));
    c.Call(sym::NamedItem_NamedItem, item, parent, text);
  }
  c.Call(sym::ReadParameterBlock, item.address() + kItemDisplayNode, c.Address(parameters), uint32_t{0});
  SetHidden(item.address(), 1);
  SetFirstEntryShown(c, item.address(), 0);
  return item.address();
}

// One pass of a timed state: the counter is stored one on; at `last` the
// counter restarts and the next state follows.
bool Advance(gp<DefinitionSceneTask> task, int32_t counter, int32_t last) {
  task->counter = counter + 1;
  if (counter < last) return false;
  task->counter = 0;
  return true;
}

void SetState(GuestContext& c, gp<DefinitionSceneTask> task, CodeSymbol next) {
  task->state_routine = c.Address(next);
}

}  // namespace

uint32_t FadeInColour(GuestContext& c, int32_t counter) { return ColourOfLevel(FadeLevel(c, counter)); }

uint32_t FadeOutColour(GuestContext& c, int32_t counter) {
  return ColourOfLevel((128 - FadeLevel(c, counter)) & 0xFF);
}

void BuildState(GuestContext& c, gp<DefinitionSceneTask> task) {
  // A read that delivered nothing (a missing or empty file) leaves no tree
  // to build the pictures of: the scene has nothing to show and finishes.
  if (!task->tree) return SetState(c, task, sym::DefinitionSceneTask_FinishState);

  // Objects whose allocation failed are left out of the tree.
  const gp<void> camera = GuestNew(c, kCameraListSize);
  if (camera) c.Call(sym::CameraList_CameraList, camera);
  task->camera = camera.address();

  const gp<void> transform = GuestNew(c, kTransformListSize);
  if (transform) c.Call(sym::TransformList_TransformList, transform);
  task->transform = transform.address();

  const gp<void> objects = GuestNew(c, kFourPartObjectSize);
  if (objects) c.Call(sym::FourPartObject_FourPartObject, objects);
  task->objects = objects.address();
  if (objects) {
    c.Call(sym::BuildObjectsFromDefinition, objects, task->tree.get());
    SetHidden(objects.address(), 0);
    LinkChild(transform.address(), objects.address());
  }

  task->first_picture = NewPicture(c, objects.address(), sym::FirstPictureName, sym::FirstPictureParameters);
  LinkChild(transform.address(), task->first_picture);
  task->second_picture =
      NewPicture(c, objects.address(), sym::SecondPictureName, sym::SecondPictureParameters);
  LinkChild(transform.address(), task->second_picture);

  LinkChild(camera.address(), transform.address());
  if (camera) LinkAtTail(ParallelOf(task.at<TaskGroup>()), camera.at<Task>());
  task->counter = 0;
  SetState(c, task, sym::DefinitionSceneTask_ShowFirstState);
}

void ShowFirstState(GuestContext& c, gp<DefinitionSceneTask> task) {
  if (task->counter == 0) {
    SetHidden(task->first_picture, 0);
    SetFirstEntryShown(c, task->first_picture, 1);
  }
  if (task->advance) {
    task->advance = 0;
    task->counter = kFadeFrames;
  }
  const int32_t counter = task->counter;
  Colour(c, task->first_picture, FadeInColour(c, counter));
  if (Advance(task, counter, kFadeFrames)) SetState(c, task, sym::DefinitionSceneTask_HoldFirstState);
}

namespace {

// The holds leave the advance byte set, so a press also cuts the fade-out.
void Hold(GuestContext& c, gp<DefinitionSceneTask> task, CodeSymbol next) {
  if (task->advance) task->counter = kHoldFrames;
  if (Advance(task, task->counter, kHoldFrames)) SetState(c, task, next);
}

}  // namespace

void HoldFirstState(GuestContext& c, gp<DefinitionSceneTask> task) {
  Hold(c, task, sym::DefinitionSceneTask_FadeOutFirstState);
}

void FadeOutFirstState(GuestContext& c, gp<DefinitionSceneTask> task) {
  if (task->advance) task->counter = kFadeFrames;
  const int32_t counter = task->counter;
  Colour(c, task->first_picture, FadeOutColour(c, counter));
  if (Advance(task, counter, kFadeFrames)) SetState(c, task, sym::DefinitionSceneTask_ShowSecondState);
}

void ShowSecondState(GuestContext& c, gp<DefinitionSceneTask> task) {
  if (task->counter == 0) {
    SetHidden(task->first_picture, 1);
    SetFirstEntryShown(c, task->first_picture, 0);
    SetHidden(task->second_picture, 0);
    SetFirstEntryShown(c, task->second_picture, 1);
  }
  if (task->advance) {
    task->advance = 0;
    task->counter = kFadeFrames;
  }
  const int32_t counter = task->counter;
  Colour(c, task->second_picture, FadeInColour(c, counter));
  if (Advance(task, counter, kFadeFrames)) SetState(c, task, sym::DefinitionSceneTask_HoldSecondState);
}

void HoldSecondState(GuestContext& c, gp<DefinitionSceneTask> task) {
  Hold(c, task, sym::DefinitionSceneTask_FadeOutSecondState);
}

void FadeOutSecondState(GuestContext& c, gp<DefinitionSceneTask> task) {
  if (task->advance) task->counter = kFadeFrames;
  const int32_t counter = task->counter;
  Colour(c, task->second_picture, FadeOutColour(c, counter));
  if (Advance(task, counter, kFadeFrames)) {
    SetHidden(task->second_picture, 1);
    SetFirstEntryShown(c, task->second_picture, 0);
    SetState(c, task, sym::DefinitionSceneTask_FinishState);
  }
}

void StepAndFinish(GuestContext& c, gp<Task> task) {
  c.CallVirtual(task, kTaskGroupSlotStep);
  task->state = kTaskFinished;
}

XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_BuildState, BuildState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_ShowFirstState, ShowFirstState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_HoldFirstState, HoldFirstState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_FadeOutFirstState, FadeOutFirstState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_ShowSecondState, ShowSecondState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_HoldSecondState, HoldSecondState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_FadeOutSecondState, FadeOutSecondState);
XRT_GUEST_ROUTINE(sym::Task_StepAndFinish, StepAndFinish);

}  // namespace orvane::main_image
