// Sizing the viewport and scissor to a render texture or to the screen
// before an effect kind draws, and binding a texture to a stage.

#include "generated/default/graphics/target_viewport.h"

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The screen's size as the guest converts it: through a saturating 64-bit
// integer, of which the low word is used.
uint32_t ScreenSize(GuestContext& c, DataSymbol size) {
  return static_cast<uint32_t>(TruncateSaturate64(ImageFloat(c, size)));
}

}  // namespace

// A record of width or height 0 gives an empty viewport and scissor.
void SetTargetViewport(GuestContext& c, gp<TextureStageRecord> record) {
  const uint32_t width = record ? record->width.get() : ScreenSize(c, sym::ScreenWidth);
  const uint32_t height = record ? record->height.get() : ScreenSize(c, sym::ScreenHeight);
  SetViewportSize(c, width, height);
  SetScissorSize(c, width, height);
}

// Only stages 0 to 31 have a fetch-constant bit in the pending mask.
void BindStageTexture(GuestContext& c, uint32_t stage, uint32_t texture) {
  const uint64_t pending = stage < kFetchConstants ? FetchPending(stage) : 0;
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), stage, texture, pending);
}

XRT_GUEST_ROUTINE(sym::SetTargetViewport, SetTargetViewport);
XRT_GUEST_ROUTINE(sym::BindStageTexture, BindStageTexture);

}  // namespace orvane::main_image
