// The frame step of a definition-driven object (the layout a named item
// carries at +16): its flattened list is emptied, then its phase routines run
// for the frame's time, its geometry is recomputed and its entry callback
// runs.

#include "generated/default/engine/game_app.h"
#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {

void DefinitionObjectStep(GuestContext& c, gp<AnimatedLayout> object) {
  c.Call(sym::std_vector_clear, object.at<GuestVector>(offsetof(AnimatedLayout, flattened)));

  // With the step latched, every object stepped in one frame sees one time.
  const float time = FrameStepOf(TheGameApp(c));
  c.Call(sym::RunPhaseRoutines, object, time);
  c.Call(sym::ComputeFrameGeometry, object);
  c.Call(sym::InvokeEntryCallback, object);
}

// The item's update as its list reaches it.
void DefinitionObjectStepThunk(GuestContext& c, gp<NamedItem> item) {
  DefinitionObjectStep(c, item.at<AnimatedLayout>(offsetof(NamedItem, layout)));
}

XRT_GUEST_ROUTINE(sym::DefinitionObjectStep, DefinitionObjectStep);
XRT_GUEST_ROUTINE(sym::DefinitionObjectStepThunk, DefinitionObjectStepThunk);

}  // namespace orvane::main_image
