#pragma once
// The emblem scene's words: its mode, its countdown (a pre-delay before the
// fade-in, then the hold), the emblem's animation frame with its countdown
// and reload, and the screen fade level it shows. The section restart sets
// them up to run the scene as its loading transition. Where they lie is the
// library's address file's to say: the second character's modules keep them
// 6,840 bytes into their game block, the first character's base module
// beside its fade scenes' words.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct EmblemSceneWords {
  be<uint32_t> mode;
  uint8_t scene_owned_4[4];
  be<int32_t> countdown;  // the pre-delay in mode 0, then the hold
  uint8_t scene_owned_12[4];
  be<uint32_t> frame;
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<int32_t> level;
};
XRT_CHECK_OFFSET(EmblemSceneWords, countdown, 8);
XRT_CHECK_OFFSET(EmblemSceneWords, frame, 16);
XRT_CHECK_OFFSET(EmblemSceneWords, frame_countdown, 20);
XRT_CHECK_OFFSET(EmblemSceneWords, frame_reload, 24);
XRT_CHECK_OFFSET(EmblemSceneWords, level, 28);
XRT_CHECK_SIZE(EmblemSceneWords, 32);

}  // namespace orvane::module
