#pragma once
// The backdrop layer: the front-end task that owns the backdrop cross-fade
// and the drawing layer's resources, and builds the objects of the
// definition file its current record names into a target list.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// A record of the list: the definition file and the item to build of it.
struct BackdropRecord {
  GuestString path;
  GuestString item_name;
};
XRT_CHECK_SIZE(BackdropRecord, 56);

struct BackdropLayer {
  TaskGroup group;
  be<uint32_t> state_routine;  // 0: no state yet, the step waits
  be<uint32_t> definition;     // the loaded data of the current record
  be<uint32_t> unused80;
  be_gp<TaskList> target;
  be_gp<Task> object;  // the built FourPartObject
  be_gp<Task> item;    // the built NamedItem
  GuestVector records;  // BackdropRecords
  be<float> aspect_offset[2];
  be<uint32_t> current;
  be<uint32_t> requested;
};
XRT_CHECK_OFFSET(BackdropLayer, state_routine, 72);
XRT_CHECK_OFFSET(BackdropLayer, target, 84);
XRT_CHECK_OFFSET(BackdropLayer, item, 92);
XRT_CHECK_OFFSET(BackdropLayer, records, 96);
XRT_CHECK_OFFSET(BackdropLayer, aspect_offset, 120);
XRT_CHECK_OFFSET(BackdropLayer, current, 128);
XRT_CHECK_OFFSET(BackdropLayer, requested, 132);
XRT_CHECK_SIZE(BackdropLayer, 136);

gp<BackdropLayer> BackdropLayerConstructor(GuestContext& c, gp<BackdropLayer> layer);
void BackdropLayerDestructor(GuestContext& c, gp<BackdropLayer> layer);
void BackdropLayerStep(GuestContext& c, gp<BackdropLayer> layer);
void BackdropLayerLoadState(GuestContext& c, gp<BackdropLayer> layer);
void BackdropLayerBuildState(GuestContext& c, gp<BackdropLayer> layer);
void BackdropLayerWaitState(GuestContext& c, gp<BackdropLayer> layer);
void ApplyAspectOffset(GuestContext& c, gp<BackdropLayer> layer);
float ComputeAspectOffset(GuestContext& c);
void DrawBackdropOnce(GuestContext& c);
void DrawBackdropAndResetStates(GuestContext& c);

}  // namespace orvane::main_image
