#pragma once
// The module stage: the front-end task that hosts one play. It creates the
// module loader of the chosen character and style with the objects that
// show the module's picture, watches the loader's requests and answers each
// with a screen of the front end, then acts on the screen's choice.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/transform_lists.h"

namespace orvane::main_image {

inline constexpr uint32_t kModuleStageSize = 192;

// What the end-of-play screen fills in for the stage.
struct PlayParameters {
  uint8_t start_block[16];      // sent with the start of choice 1
  uint8_t parameter_block[40];  // handed to the loader for choice 2
  be<int32_t> second_start_player;
  be<int32_t> start_player;
  be<uint32_t> choice_task_word;
  be<int32_t> end_request;      // the loader's request when the screen opened
};
XRT_CHECK_OFFSET(PlayParameters, parameter_block, 16);
XRT_CHECK_OFFSET(PlayParameters, second_start_player, 56);
XRT_CHECK_OFFSET(PlayParameters, start_player, 60);
XRT_CHECK_OFFSET(PlayParameters, choice_task_word, 64);
XRT_CHECK_OFFSET(PlayParameters, end_request, 68);
XRT_CHECK_SIZE(PlayParameters, 72);

struct ModuleStage {
  TaskGroup group;  // the first list holds the open screen, the second the frame and the display list
  be<uint32_t> state_routine;
  be_gp<TaskList> display_list;
  be_gp<TransformList> display_node;
  be<uint32_t> tint_target;  // 0 for none
  uint8_t owned_88[16];
  be<int32_t> index;         // the character and style index
  be<int32_t> choice;        // written by the screens
  PlayParameters parameters;
  be<uint32_t> loader;       // 0 when it could not be made
  uint8_t owned_188[4];
};
XRT_CHECK_OFFSET(ModuleStage, state_routine, 72);
XRT_CHECK_OFFSET(ModuleStage, display_list, 76);
XRT_CHECK_OFFSET(ModuleStage, display_node, 80);
XRT_CHECK_OFFSET(ModuleStage, tint_target, 84);
XRT_CHECK_OFFSET(ModuleStage, index, 104);
XRT_CHECK_OFFSET(ModuleStage, choice, 108);
XRT_CHECK_OFFSET(ModuleStage, parameters, 112);
XRT_CHECK_OFFSET(ModuleStage, loader, 184);
XRT_CHECK_SIZE(ModuleStage, kModuleStageSize);

// The object the stage tints while a screen is open.
struct TintTarget {
  uint8_t owned_0[120];
  be<uint32_t> colour;
};
XRT_CHECK_OFFSET(TintTarget, colour, 120);

}  // namespace orvane::main_image
