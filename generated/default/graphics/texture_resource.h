#pragma once
// A texture loaded from a texture description: its size and the surface
// object it shares with every other resource of the same description.

#include "generated/default/graphics/draw_target.h"

namespace orvane::main_image {

struct TextureResource {
  be<uint32_t> word0;
  be<uint32_t> word4;
  be<uint32_t> width;
  be<uint32_t> height;
  be_gp<TextureRecord> surface;
};
XRT_CHECK_OFFSET(TextureResource, surface, 16);
XRT_CHECK_SIZE(TextureResource, 20);

}  // namespace orvane::main_image
