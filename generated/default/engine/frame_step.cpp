// The game application's frame step as a float, for code that reaches it
// through a routine pointer.

#include "generated/default/engine/game_app.h"

namespace orvane::main_image {
namespace {

float FrameStepAsFloat(GuestContext& c) {
  const gp<GameApp> app = *c.Data<be_gp<GameApp>>(sym::GameAppPointer);
  // While the step is not latched the live one is converted.
  if (!app->latched_step_flag) return static_cast<float>(static_cast<double>(uint64_t{app->frame_step.get()}));
  return app->frame_step_float;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FrameStepAsFloat, FrameStepAsFloat);

}  // namespace orvane::main_image
