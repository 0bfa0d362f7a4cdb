#pragma once
// The drawing layer's shared resources, made once and kept in guest
// globals: the screen size, the wide-screen flag, five render-target
// surfaces in EDRAM for the screen effects, three vertex formats, twenty
// shader slots and nine pattern textures with their texel scales. The
// backdrop fade's constructor makes them; the backdrop layer's teardown
// gives them back.

#include "generated/default/graphics/vertex_formats.h"

namespace orvane::main_image {

inline constexpr uint32_t kShaderSlots = 20;
inline constexpr uint32_t kPatterns = 9;
inline constexpr uint32_t kGlowLevels = 3;

// Shader slots with a vertex format of their own; every other slot draws
// with `PositionPairFormat`.
inline constexpr uint32_t kPositionShaderSlot = 16;
inline constexpr uint32_t kOutlineShaderSlot = 18;

struct PatternScale {
  be<float> u;  // one / width of the pattern's top level
  be<float> v;  // one / height
};
XRT_CHECK_SIZE(PatternScale, 8);

// The backdrop cross-fade's record: two texture slots with their fade
// values and picture numbers, the brightness, and the requests.
struct BackdropFade {
  be<uint32_t> texture[2];
  be<float> value[2];
  be<uint32_t> number[2];
  be<float> target_brightness;
  be<float> brightness;
  be<uint32_t> pending_number;
  be<uint32_t> queued_number;
  be<uint32_t> load_buffer;
  be<float> flash;
  uint8_t defer;
  uint8_t pad49[3];
  be<uint32_t> deferred_number;
  be<uint32_t> deferred_mode;
};
XRT_CHECK_OFFSET(BackdropFade, value, 8);
XRT_CHECK_OFFSET(BackdropFade, number, 16);
XRT_CHECK_OFFSET(BackdropFade, target_brightness, 24);
XRT_CHECK_OFFSET(BackdropFade, pending_number, 32);
XRT_CHECK_OFFSET(BackdropFade, flash, 44);
XRT_CHECK_OFFSET(BackdropFade, defer, 48);
XRT_CHECK_OFFSET(BackdropFade, deferred_mode, 56);
XRT_CHECK_SIZE(BackdropFade, 60);

void InitDrawResources(GuestContext& c);
void CreateDrawShaders(GuestContext& c);
void ReleaseDrawShaders(GuestContext& c);
gp<BackdropFade> BackdropFadeConstructor(GuestContext& c, gp<BackdropFade> fade);

// The teardown of InitDrawResources, and the same after the fade's two
// textures.
void ReleaseDrawResources(GuestContext& c);
void ReleaseBackdropFadeTextures(GuestContext& c, gp<BackdropFade> fade);

}  // namespace orvane::main_image
