#pragma once
// The start-up picture scene: a task that loads one definition file, builds
// a small display tree with two pictures from it, fades each in, holds it
// and fades it out, and then finishes. A newly pressed button cuts the
// current timed state short.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

struct DefinitionSceneTask {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, called with the task
  be<uint32_t> tree;           // the loaded definition (a packed tree), owned
  be<uint32_t> camera;         // root of the display tree
  be<uint32_t> transform;
  be<uint32_t> objects;        // built from the definition
  be<uint32_t> first_picture;
  be<uint32_t> second_picture;
  be<int32_t> counter;         // frames of the current timed state
  uint8_t advance;             // a watched button was newly pressed
  uint8_t pad[3];
};
XRT_CHECK_OFFSET(DefinitionSceneTask, state_routine, 72);
XRT_CHECK_OFFSET(DefinitionSceneTask, tree, 76);
XRT_CHECK_OFFSET(DefinitionSceneTask, camera, 80);
XRT_CHECK_OFFSET(DefinitionSceneTask, transform, 84);
XRT_CHECK_OFFSET(DefinitionSceneTask, objects, 88);
XRT_CHECK_OFFSET(DefinitionSceneTask, first_picture, 92);
XRT_CHECK_OFFSET(DefinitionSceneTask, second_picture, 96);
XRT_CHECK_OFFSET(DefinitionSceneTask, counter, 100);
XRT_CHECK_OFFSET(DefinitionSceneTask, advance, 104);
XRT_CHECK_SIZE(DefinitionSceneTask, 108);

// Fields of a picture item that the scene touches.
inline constexpr uint32_t kItemHidden = 12;
inline constexpr uint32_t kItemDisplayNode = 16;  // the node in the item, not a pointer to it
inline constexpr uint32_t kItemEntriesFirst = 268;
inline constexpr uint32_t kItemEntriesEnd = 272;
inline constexpr uint32_t kItemEntrySize = 524;
inline constexpr uint32_t kItemEntryShown = 477;

// The colour word of a fade at frame `counter`.
uint32_t FadeInColour(GuestContext& c, int32_t counter);
uint32_t FadeOutColour(GuestContext& c, int32_t counter);


}  // namespace orvane::main_image
