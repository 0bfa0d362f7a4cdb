#pragma once
// The emblem scene's words: its mode, its countdown (a pre-delay before the
// fade-in, then the hold), the emblem's animation frame with its countdown
// and reload, and the screen fade level it shows. The section restart sets
// them up to run the scene as its loading transition. The second
// character's modules keep them 6,840 bytes into their own game block; the
// other libraries have them as module words of their own (the first
// character's base module beside its fade scenes' words).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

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

// The scene's words where the library in force keeps them.
inline gp<EmblemSceneWords> TransitionWords(const GuestContext& c) {
  const uint32_t in_block = Build().stage_block_words.transition;
  return in_block != 0 ? gp<EmblemSceneWords>(GameBlock::Fixed(c).address() + in_block)
                       : c.Data<EmblemSceneWords>(sym::EmblemSceneWords);
}

}  // namespace orvane::module
