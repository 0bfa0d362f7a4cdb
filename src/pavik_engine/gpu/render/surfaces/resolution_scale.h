#pragma once
// The internal render resolution: a scale index 0-4 chosen by the
// pavik_resolution setting and latched once per frame, the rule that scales
// a guest size by it, and the change counters that the draw path's memos
// compare.

#include <cstdint>
#include <string_view>

namespace pavik::gpu {

constexpr uint32_t kResolutionScaleCount = 5;
constexpr uint32_t kBaseFrameWidth = 1280;
constexpr uint32_t kBaseFrameHeight = 720;

struct ResolutionScale {
  uint32_t numerator = 1;
  uint32_t denominator = 1;
  float factor() const { return float(numerator) / float(denominator); }
};

// 1/1, 2/3, 3/2, 2/1, 3/1 for indices 0 to 4; other indices give 1/1.
ResolutionScale ResolutionScaleFor(uint32_t index);
// s x numerator / denominator to the nearest integer (halves away from
// zero), at least 1.
uint32_t ScaleGuestSize(uint32_t size, uint32_t index);
// "480p" 1, "1080p" 2, "1440p" 3, "4K" 4 (exact, case-sensitive); any other
// text 0.
uint32_t ResolutionIndexForText(std::string_view text);

// Reads the setting and latches its index; a change (or the first latch)
// logs the resolution and counts as a surface change. Render thread.
void LatchResolutionScaleLocked();
// Latches once when nothing is latched yet.
void EnsureResolutionLatchedLocked();
uint32_t LatchedResolutionIndex();

// Incremented whenever a surface, a surface's key or the latched scale
// changes (starts at 1), and whenever a framebuffer leaves the cache.
uint64_t SurfaceChangeCount();
uint64_t FramebufferChangeCount();
void NoteSurfaceChange();
void NoteFramebufferChange();
// The surface generation moves only when a surface's image is made (first
// or again) or exchanged, and when the latched scale changes; a guest
// address entered or re-keyed, or a surface released, leaves it alone (a
// released image's framebuffers leave the cache, which the framebuffer
// count already says). The draw path's framebuffer take-over compares it.
// NoteSurfaceImageChange raises it together with the change count.
uint64_t SurfaceGeneration();
void NoteSurfaceImageChange();

}  // namespace pavik::gpu
