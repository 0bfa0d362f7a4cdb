#pragma once
// The root state machine, the spine of the front end: it creates the
// services every screen needs, waits for the texts and the sound banks,
// and then moves the game through its scenes. A storage or device change
// at any time replaces the scene by a notice and leads back to the title.

#include "generated/default/frontend/online_screens.h"

namespace orvane::main_image {

enum SceneId : int32_t {
  kBackdropScene = 1,
  kOpeningScene = 2,
  kTitleScene = 3,
  kProfileScene = 4,
  kMenuScene = 5,
  kStageScene = 6,
};

struct RootStateMachine {
  StateMachineTask machine;  // the second list holds the lasting services
  be<int32_t> current_scene;
  be<int32_t> requested_scene;
  be<uint32_t> scene_parameter;  // the menu's character/style choice for the stage
  be<uint32_t> unused88;
  be_gp<TaskList> screen_list;  // the current scene's screens, one after another
};
XRT_CHECK_OFFSET(RootStateMachine, current_scene, 76);
XRT_CHECK_OFFSET(RootStateMachine, requested_scene, 80);
XRT_CHECK_OFFSET(RootStateMachine, scene_parameter, 84);
XRT_CHECK_OFFSET(RootStateMachine, screen_list, 92);
XRT_CHECK_SIZE(RootStateMachine, 96);

}  // namespace orvane::main_image
