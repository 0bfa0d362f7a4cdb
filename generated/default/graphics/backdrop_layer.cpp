// The backdrop layer. Record loading runs as a small state machine: a
// request for another record takes the objects built for the last one down
// and reads the new record's definition (LoadState), builds its objects
// into the target list once the read is in (BuildState) and waits for the
// next request (WaitState). Beside it, the backdrop's once-a-frame draw.

#include "generated/default/graphics/backdrop_layer.h"

#include "generated/default/crt_calls.h"
#include "generated/default/data/file_loader.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/backdrop_fade.h"
#include "generated/default/graphics/screen_effect_task.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/widgets/widget.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kBackdropFadeSize = 60;
constexpr uint32_t kFourPartObjectSize = 144;
constexpr uint32_t kNamedItemSize = 556;
constexpr uint32_t kDefinitionReadLimit = 0x400000;
constexpr uint32_t kItemParameterNode = 16;

gp<TaskList> TargetOf(gp<BackdropLayer> layer) { return layer->target.get(); }

gp<GuestVector> RecordsOf(gp<BackdropLayer> layer) {
  return layer.at<GuestVector>(offsetof(BackdropLayer, records));
}

// The current record, or 0 when the index lies past the list (the guest
// library's check traps).
gp<BackdropRecord> CurrentRecord(GuestContext& c, gp<BackdropLayer> layer) {
  return gp<BackdropRecord>(CheckedElement(c, RecordsOf(layer), layer->current, sizeof(BackdropRecord)));
}

void SetState(GuestContext& c, gp<BackdropLayer> layer, CodeSymbol state) { layer->state_routine = c.Address(state); }

// Unlinks a built object from the target list and deletes it.
void TakeDown(GuestContext& c, gp<BackdropLayer> layer, be_gp<Task>& built) {
  const gp<Task> task = built.get();
  built = gp<Task>();
  if (!task) return;
  c.Call(sym::TaskList_Remove, TargetOf(layer), task);
  c.CallVirtual(task, 0, kDeleteObject);
}

void ReleaseFade(GuestContext& c) {
  const gp<be<uint32_t>> pointer = c.Data<be<uint32_t>>(sym::BackdropFadePtr);
  const gp<BackdropFade> fade(pointer->get());
  if (!fade) return;
  c.Call(sym::ReleaseBackdropFadeTextures, fade);
  GuestDelete(c, fade.address());
  *pointer = 0;
}

// Frees each record's two strings, the storage and the proxy.
void DestroyRecords(GuestContext& c, gp<GuestVector> records) {
  xrt::containers::members::DestroyStrings(c, records->first, records->last);
  DestroyVector(c, records);
}

}  // namespace

gp<BackdropLayer> BackdropLayerConstructor(GuestContext& c, gp<BackdropLayer> layer) {
  ConstructTaskGroup(c, layer.at<TaskGroup>());
  layer->group.task.vtable = c.Address(sym::BackdropLayer_vtable);
  ConstructVector(c, RecordsOf(layer));

  const uint32_t fade = GuestNew<BackdropFade>(c, kBackdropFadeSize).address();
  if (fade) c.Call(sym::BackdropFade_BackdropFade, fade);
  *c.Data<be<uint32_t>>(sym::BackdropDrawn) = 0;
  *c.Data<be<uint32_t>>(sym::BackdropFadePtr) = fade;
  // No state until the owner starts the record loading: the step waits.
  layer->state_routine = 0;
  return layer;
}

void BackdropLayerDestructor(GuestContext& c, gp<BackdropLayer> layer) {
  ReleaseFade(c);
  DestroyRecords(c, RecordsOf(layer));
  c.Call(sym::TaskList_DeleteAll, ParallelOf(layer.at<TaskGroup>()));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(layer.at<TaskGroup>()));
}

void BackdropLayerStep(GuestContext& c, gp<BackdropLayer> layer) {
  if (const uint32_t state = layer->state_routine.get()) c.Call(state, layer);
}

void BackdropLayerLoadState(GuestContext& c, gp<BackdropLayer> layer) {
  // The item keeps the object's address but does not own it: each is freed
  // here, the item first.
  TakeDown(c, layer, layer->item);
  TakeDown(c, layer, layer->object);
  if (const uint32_t data = layer->definition.get()) {
    c.Call(sym::DeletePackedTree, data);
    layer->definition = 0;
  }

  // An index past the list loads nothing; the layer waits for the next
  // request.
  const gp<BackdropRecord> record = CurrentRecord(c, layer);
  if (!record) return SetState(c, layer, sym::BackdropLayer_WaitState);
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> path = frame.Alloc<GuestString>();
    MakeEmpty(path);
    AssignString(c, path, record.at<GuestString>(offsetof(BackdropRecord, path)));
    c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(), path,
           layer.address() + uint32_t(offsetof(BackdropLayer, definition)), uint32_t{0}, uint32_t{1}, uint32_t{0},
           kDefinitionReadLimit);
  }
  // A load task that could not be made is not linked.
  if (const gp<Task> load = c.Call<gp<Task>>(sym::FileRequest_New)) LinkAtTail(SequenceOf(layer.at<TaskGroup>()), load);
  SetState(c, layer, sym::BackdropLayer_BuildState);
}

void BackdropLayerBuildState(GuestContext& c, gp<BackdropLayer> layer) {
  // No data: while the file loader still holds requests the read may be
  // under way (a load task that could not be made does not hold the layer
  // back), so the build waits. Once the loader is idle the read delivered
  // nothing (a missing or empty file, or no room for its buffer): nothing is
  // built, and the layer waits for the next request instead of stopping here
  // for good.
  if (!layer->definition.get()) {
    if (PendingFileRequests(c) != 0) return;
    return SetState(c, layer, sym::BackdropLayer_WaitState);
  }

  // Nothing is built without room for the object or the item.
  const gp<Task> object = GuestNew<Task>(c, kFourPartObjectSize);
  if (!object) return SetState(c, layer, sym::BackdropLayer_WaitState);
  c.Call(sym::FourPartObject_FourPartObject, object);
  layer->object = object;
  c.Call(sym::BuildObjectsFromDefinition, object, layer->definition.get());
  object->hidden = 0;

  const gp<BackdropRecord> record = CurrentRecord(c, layer);
  const gp<Task> item = record ? GuestNew<Task>(c, kNamedItemSize) : gp<Task>();
  if (!item) {
    c.CallVirtual(object, 0, kDeleteObject);
    layer->object = gp<Task>();
    return SetState(c, layer, sym::BackdropLayer_WaitState);
  }
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> name = frame.Alloc<GuestString>();
    MakeEmpty(name);
    AssignString(c, name, record.at<GuestString>(offsetof(BackdropRecord, item_name)));
    c.Call(sym::NamedItem_NamedItem, item, object, name);
  }
  layer->item = item;

  c.Call(sym::ReadParameterBlock, item.address() + kItemParameterNode, c.Address(sym::BackdropParameterBlockName),
         uint32_t{0});
  item->hidden = 0;
  // An item whose definition gave it no entries has no entry 0 to show.
  if (const uint32_t entry = FirstItemEntry(item.address())) *gp<uint8_t>(entry + kItemEntryShown) = 1;

  LinkAtTail(TargetOf(layer), item);
  LinkAtTail(TargetOf(layer), object);
  if (!c.Data<VideoConfig>(sym::VideoConfigLive)->widescreen) ApplyAspectOffset(c, layer);
  SetState(c, layer, sym::BackdropLayer_WaitState);
}

void BackdropLayerWaitState(GuestContext& c, gp<BackdropLayer> layer) {
  if (layer->requested.get() == layer->current.get()) return;
  layer->current = layer->requested.get();
  SetState(c, layer, sym::BackdropLayer_LoadState);
}

float ComputeAspectOffset(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, sizeof(DisplayMode));
  const gp<DisplayMode> mode = frame.Alloc<DisplayMode>();
  c.Import("XGetVideoMode", mode);
  const float w = static_cast<float>(static_cast<uint32_t>(mode->width.get()));
  const float h = static_cast<float>(static_cast<uint32_t>(mode->height.get()));
  const float g = c.Data<VideoConfig>(sym::VideoConfigLive)->first_float;
  const float k = c.Data<be<float>>(sym::BackdropReferenceAspect)->get();
  const float a = w / h;
  const float p = a * g;
  return FusedMulAdd(g, k, -p);
}

void ApplyAspectOffset(GuestContext& c, gp<BackdropLayer> layer) {
  layer->aspect_offset[0] = ComputeAspectOffset(c) * c.Data<be<float>>(sym::BackdropOffsetScale)->get();
  layer->aspect_offset[1] = c.Data<be<float>>(sym::ZeroFloat)->get();
  const gp<Task> item = layer->item.get();
  if (!item) return;
  const uint32_t entry = FirstItemEntry(item.address());
  if (!entry) return;
  const gp<Vec2> position(entry + kItemEntryPosition);
  position->x = layer->aspect_offset[0].get();
  position->y = layer->aspect_offset[1].get();
}

void DrawBackdropOnce(GuestContext& c) {
  const gp<be<uint32_t>> drawn = c.Data<be<uint32_t>>(sym::BackdropDrawn);
  if (!c.Data<be<uint32_t>>(sym::BackdropFadePtr)->get() || drawn->get()) return;
  *drawn = 1;
  c.Call(sym::DrawBackdrop);
}

void DrawBackdropAndResetStates(GuestContext& c) {
  DrawBackdropOnce(c);
  *c.Data<be<uint32_t>>(sym::BackdropDrawn) = 0;
  RestoreSpriteDrawStates(c);
}

void SetupBackdropImage(GuestContext& c, int32_t image, int32_t level) {
  c.Call(sym::RequestBackdrop, AddWrap(image, 1), level);
}

uint32_t InvokeRoutineSlot(GuestContext& c, uint32_t object, uint32_t offset, uint32_t argument) {
  return c.Call<uint32_t>(gp<be<uint32_t>>(object + offset + 64)->get(), object, argument);
}

XRT_GUEST_ROUTINE(sym::BackdropLayer_BackdropLayer, BackdropLayerConstructor);
XRT_GUEST_ROUTINE(sym::BackdropLayer_Destructor, BackdropLayerDestructor);
XRT_GUEST_ROUTINE(sym::BackdropLayer_DeletingDestructor, DeleteWithBody<BackdropLayerDestructor>);
XRT_GUEST_ROUTINE(sym::BackdropLayer_Step, BackdropLayerStep);
XRT_GUEST_ROUTINE(sym::BackdropLayer_LoadState, BackdropLayerLoadState);
XRT_GUEST_ROUTINE(sym::BackdropLayer_BuildState, BackdropLayerBuildState);
XRT_GUEST_ROUTINE(sym::BackdropLayer_WaitState, BackdropLayerWaitState);
XRT_GUEST_ROUTINE(sym::BackdropLayer_ApplyAspectOffset, ApplyAspectOffset);
XRT_GUEST_ROUTINE(sym::ComputeAspectOffset, ComputeAspectOffset);
XRT_GUEST_ROUTINE(sym::DrawBackdropOnce, DrawBackdropOnce);
XRT_GUEST_ROUTINE(sym::DrawBackdropAndResetStates, DrawBackdropAndResetStates);
XRT_GUEST_ROUTINE(sym::SetupBackdropImage, SetupBackdropImage);
XRT_GUEST_ROUTINE(sym::InvokeRoutineSlot, InvokeRoutineSlot);

}  // namespace orvane::main_image
