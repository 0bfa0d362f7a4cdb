#pragma once
// The screen fade that the module's frame drawing shows over everything: the
// control block's level (0 clear to 255 covered), colour and layer words.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct ScreenFade {
  be<int32_t> level;
  be<uint32_t> colour;
  be<uint32_t> layer;
};
XRT_CHECK_SIZE(ScreenFade, 12);

inline constexpr uint32_t kScreenFadeLayer = 248;

inline void SetScreenFade(const GuestContext& c, int32_t level, uint32_t colour, uint32_t layer) {
  const gp<ScreenFade> fade = c.Data<ScreenFade>(sym::ScreenFadeWords);
  fade->level = level;
  fade->colour = colour;
  fade->layer = layer;
}
inline void SetScreenFade(const GuestContext& c, int32_t level, uint32_t colour) {
  SetScreenFade(c, level, colour, kScreenFadeLayer);
}

}  // namespace orvane::module
