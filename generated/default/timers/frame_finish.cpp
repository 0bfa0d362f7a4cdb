// The end of a frame outside the frame loop: paced and presented while
// frames are presented, the root published and the counter's float copy
// refreshed. Unlike the loop it leaves the latched counter alone.

#include "generated/default/engine/game_app.h"

namespace orvane::main_image {
namespace {

void FinishFrame(GuestContext& c, gp<GameApp> app) {
  if (c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get()) c.Call(sym::FramePacer);
  *c.Data<be<uint32_t>>(sym::LastFrameRoot) = app->root.address();
  app->frame_step_float = static_cast<float>(app->frame_step.get());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::GameApp_FinishFrame, FinishFrame);

}  // namespace orvane::main_image
