// The game's frame loop over the game application's lists and the root task.

#include "generated/default/engine/game_app.h"
#include "generated/default/graphics/frame_pacer.h"

namespace orvane::main_image {
namespace {

void UpdateIfRunning(GuestContext& c, gp<GameApp> app, size_t list_offset) {
  const gp<TaskList> list = ListAt(app, list_offset);
  if (list->task.state == kTaskRunning) c.CallVirtual(list, kTaskSlotUpdate);
}

}  // namespace

// Runs frames until the root stops running, and at least one whatever its state. A suspended root
// also ends the loop, but only a finished one is deleted here.
void RunMainLoop(GuestContext& c, gp<Task> root) {
  const gp<GameApp> app = TheGameApp(c);
  app->root = root;
  // Gives the first frame's readers the current step; the float form is not refreshed until that
  // frame's end.
  app->latched_frame_step = app->frame_step.get();
  do {
    if (app->skip_frame) {
      // The skip lasts one frame, and pacing and lists A and D still run in it.
      app->skip_frame = 0;
    } else {
      UpdateIfRunning(c, app, offsetof(GameApp, list_b));
      if (root->state == kTaskRunning) c.CallVirtual(root, kTaskSlotUpdate);
      // Drawn whatever its state.
      if (!root->hidden) c.CallVirtual(root, kTaskSlotDraw, uint32_t{0});
      UpdateIfRunning(c, app, offsetof(GameApp, list_c));
    }
    if (root->state == kTaskFinished) {
      // +152 keeps the old root.
      DeleteTask(c, root);
      // Clearing the local pointer keeps the loop condition from reading the deleted task.
      root = gp<Task>();
    }
    app->frame_end = 1;
    if (c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get()) FramePacer(c);
    app->frame_end = 0;
    // One read feeds both latched forms, so they agree: a step of 2 gives 2 and 2.0.
    const uint32_t step = app->frame_step;
    app->latched_frame_step = step;
    app->frame_step_float = static_cast<float>(static_cast<double>(step));
    *c.Data<be<uint32_t>>(sym::LastFrameRoot) = app->root.address();
    UpdateIfRunning(c, app, offsetof(GameApp, list_a));
    UpdateIfRunning(c, app, offsetof(GameApp, list_d));
  } while (root && root->state == kTaskRunning);
}

XRT_GUEST_ROUTINE(sym::RunMainLoop, RunMainLoop);

}  // namespace orvane::main_image
