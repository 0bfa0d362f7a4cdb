#pragma once
// The game application object: the frame scheduler with its four parallel
// lists, updated at fixed points around the root task.

#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

struct GameApp {
  be<uint32_t> vtable;
  be<uint32_t> frame_step;
  be<uint32_t> latched_frame_step;
  be<float> frame_step_float;
  be<float> defaults[3];
  uint8_t latched_step_flag;
  uint8_t skip_frame;  // skips one frame's list B, root and list C work
  uint8_t frame_end;   // 1 while the frame is paced and presented
  uint8_t pad31;
  TaskList list_a;  // after present: the engine's system objects
  TaskList list_b;  // before the root's update
  TaskList list_c;  // after the root's draw
  TaskList list_d;  // last
  be<uint32_t> proxy;
  be<uint32_t> reserved;
  be_gp<Task> root;
};
XRT_CHECK_OFFSET(GameApp, frame_step, 4);
XRT_CHECK_OFFSET(GameApp, latched_frame_step, 8);
XRT_CHECK_OFFSET(GameApp, frame_step_float, 12);
XRT_CHECK_OFFSET(GameApp, defaults, 16);
XRT_CHECK_OFFSET(GameApp, latched_step_flag, 28);
XRT_CHECK_OFFSET(GameApp, skip_frame, 29);
XRT_CHECK_OFFSET(GameApp, frame_end, 30);
XRT_CHECK_OFFSET(GameApp, list_a, 32);
XRT_CHECK_OFFSET(GameApp, list_b, 60);
XRT_CHECK_OFFSET(GameApp, list_c, 88);
XRT_CHECK_OFFSET(GameApp, list_d, 116);
XRT_CHECK_OFFSET(GameApp, proxy, 144);
XRT_CHECK_OFFSET(GameApp, root, 152);
XRT_CHECK_SIZE(GameApp, 156);

// A task that names its owner at +16.
struct OwnerProxy {
  Task task;
  be<uint32_t> owner;
};
XRT_CHECK_OFFSET(OwnerProxy, owner, 16);
XRT_CHECK_SIZE(OwnerProxy, 20);

inline gp<TaskList> ListAt(gp<GameApp> app, size_t offset) { return app.at<TaskList>(int32_t(offset)); }

// The game application named by its global word (0 before it exists).
gp<GameApp> TheGameApp(GuestContext& c);

// The frame step as a float: the latched one while the latch flag is set,
// else the live counter converted as an unsigned number.
inline float FrameStepOf(gp<GameApp> app) {
  if (!app->latched_step_flag) return static_cast<float>(static_cast<double>(uint64_t{app->frame_step.get()}));
  return app->frame_step_float;
}

gp<GameApp> GameAppConstructor(GuestContext& c, gp<GameApp> app);

}  // namespace orvane::main_image
