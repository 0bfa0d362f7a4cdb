#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

#include <string>

#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "src/pavik_engine/gpu/render/draw/state/format_helpers.h"
#include "xrt/base/setting.h"

namespace pavik::gpu {

// The five heights are the values offered, but the setting takes any text
// unchanged and the latch reads every other text as 720p ("4k", "900p"), so
// it registers no list of allowed values, which the registry would enforce
// by refusing the other texts.
XRT_DEFINE_SETTING(std::string, pavik_resolution, "720p", "Cogwork/Graphics",
                   "Internal render resolution, by its height: 480p, 720p (the game's own), 1080p, 1440p or 4K (2160 "
                   "lines). Applies from the next frame.")

namespace {

constexpr ResolutionScale kScales[kResolutionScaleCount] = {{1, 1}, {2, 3}, {3, 2}, {2, 1}, {3, 1}};

// Render-thread state.
uint32_t g_latchedIndex = 0;
bool g_latched = false;
uint64_t g_surfaceChanges = 1;
uint64_t g_framebufferChanges = 0;
uint64_t g_surfaceGeneration = 0;

}  // namespace

ResolutionScale ResolutionScaleFor(uint32_t index) {
  return index < kResolutionScaleCount ? kScales[index] : ResolutionScale{};
}

uint32_t ScaleGuestSize(uint32_t size, uint32_t index) {
  const ResolutionScale scale = ResolutionScaleFor(index);
  // Sizes are not negative, so rounding halves away from zero is rounding
  // them up.
  const uint64_t scaled = (uint64_t{size} * scale.numerator * 2 + scale.denominator) / (2 * uint64_t{scale.denominator});
  return scaled == 0 ? 1 : uint32_t(scaled);
}

uint32_t ResolutionIndexForText(std::string_view text) {
  if (text == "480p") return 1;
  if (text == "1080p") return 2;
  if (text == "1440p") return 3;
  if (text == "4K") return 4;
  return 0;
}

void LatchResolutionScaleLocked() {
  LatchAnisotropy();
  const std::string text = pavik_resolution();
  const uint32_t index = ResolutionIndexForText(text);
  if (g_latched && index == g_latchedIndex) return;
  PAVIK_LOG_INFO("Render resolution {}x{} ({:.3g}x)", ScaleGuestSize(NativeWidth(), index),
                 ScaleGuestSize(kBaseFrameHeight, index), ResolutionScaleFor(index).factor());
  g_latchedIndex = index;
  NoteSurfaceImageChange();
  g_latched = true;
}

void EnsureResolutionLatchedLocked() {
  if (!g_latched) LatchResolutionScaleLocked();
}

uint32_t LatchedResolutionIndex() { return g_latchedIndex; }
uint64_t SurfaceChangeCount() { return g_surfaceChanges; }
uint64_t FramebufferChangeCount() { return g_framebufferChanges; }
void NoteSurfaceChange() { ++g_surfaceChanges; }
void NoteFramebufferChange() { ++g_framebufferChanges; }
uint64_t SurfaceGeneration() { return g_surfaceGeneration; }
void NoteSurfaceImageChange() {
  NoteSurfaceChange();
  ++g_surfaceGeneration;
}

}  // namespace pavik::gpu
