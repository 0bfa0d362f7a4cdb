/*
 * Filters state calls to a command list: each bind helper compares its arguments with what g_state
 * remembers, skips the call when they match, and otherwise makes it and records the new value.
 * ResetCommandListState has to see a new list's serial before the helpers are used on that list,
 * or state bound on the old one would be taken as still bound. DrawBlendConstant stands apart: it
 * leaves the cache alone and works out a value from the device image and the blend controls.
 */
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"

#include <algorithm>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"

namespace pavik::gpu {
namespace {

CommandListState g_state;

bool SameViewport(const rhi::RenderViewport& a, const rhi::RenderViewport& b) {
  // Float comparison on purpose: a NaN never matches, so it is set again.
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.minDepth == b.minDepth &&
         a.maxDepth == b.maxDepth;
}

bool SameRect(const rhi::RenderRect& a, const rhi::RenderRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The array holds four copies, so count must not exceed 4; SetViewportAndScissor clamps it before
// calling.
void SetViewports(rhi::RenderCommandList& list, const rhi::RenderViewport& viewport, uint32_t count) {
  rhi::RenderViewport copies[4];
  std::fill(copies, copies + count, viewport);
  list.setViewports(copies, count);
}

void SetScissors(rhi::RenderCommandList& list, const rhi::RenderRect& scissor, uint32_t count) {
  rhi::RenderRect copies[4];
  std::fill(copies, copies + count, scissor);
  list.setScissors(copies, count);
}

}  // namespace

CommandListState& BoundState() { return g_state; }

void ResetCommandListState(const Video& video) { ResetCommandListState(video.commandListSerial); }

void ResetCommandListState(uint64_t listSerial) {
  // Repeated calls with the same serial change nothing, so the cache lasts as long as the list
  // does.
  if (g_state.listSerial == listSerial) return;
  const bool viewportValid = g_state.viewportValid;
  const uint64_t generation = g_state.generation;
  g_state = CommandListState{};
  // Of the viewport state just the flag is carried over. viewportCount falls to 0, so the next
  // SetViewportAndScissor, which wants at least 1, still sets everything.
  g_state.viewportValid = viewportValid;
  g_state.generation = generation + 1;
  g_state.listSerial = listSerial;
}

void SetViewportAndScissor(rhi::RenderCommandList& list, const rhi::RenderViewport& viewport,
                           const rhi::RenderRect& scissor, uint32_t colorCount) {
  // A depth-only draw has no colour targets but still needs one viewport, hence the lower bound of
  // 1.
  const uint32_t wanted = std::clamp<uint32_t>(colorCount, 1, 4);
  CommandListState& s = g_state;
  // After a draw with 2 targets, one with 4 sets four copies; a later one with 1 leaves
  // viewportCount at 4 and compares values.
  if (!s.viewportValid || wanted > s.viewportCount) {
    SetViewports(list, viewport, wanted);
    SetScissors(list, scissor, wanted);
    s.viewportCount = wanted;
  } else {
    // Fewer targets than last time: keep setting as many copies as before,
    // so the extra targets' copies stay equal to the first.
    if (!SameViewport(viewport, s.viewport)) SetViewports(list, viewport, s.viewportCount);
    if (!SameRect(scissor, s.scissor)) SetScissors(list, scissor, s.viewportCount);
  }
  s.viewport = viewport;
  s.scissor = scissor;
  s.viewportValid = true;
}

void BindRootBuffer(rhi::RenderCommandList& list, const rhi::RenderBuffer* buffer, uint64_t offset,
                    uint32_t rootIndex) {
  if (rootIndex >= kRootBufferCount) return;
  CommandListState::RootBuffer& slot = g_state.rootBuffers[rootIndex];
  // The valid flag tells an empty slot from a null buffer bound at offset 0.
  if (slot.valid && slot.buffer == buffer && slot.offset == offset) return;
  list.setGraphicsRootDescriptor(rhi::RenderBufferReference(buffer, offset), rootIndex);
  slot = {true, buffer, offset};
}

void BindDescriptorSetWithOffset(rhi::RenderCommandList& list, rhi::RenderDescriptorSet* set, uint32_t setIndex,
                                 uint32_t dynamicOffset) {
  // Set indices 5 to 7 map to slots 0 to 2; other indices return without binding.
  if (setIndex < kFirstDynamicSetIndex || setIndex >= kFirstDynamicSetIndex + kDynamicSetCount) return;
  CommandListState::DynamicSet& slot = g_state.dynamicSets[setIndex - kFirstDynamicSetIndex];
  if (slot.set == set && slot.offset == dynamicOffset) return;
  list.setGraphicsDescriptorSetWithOffsets(set, setIndex, &dynamicOffset, 1);
  slot = {set, dynamicOffset};
}

void BindIndexBuffer(rhi::RenderCommandList& list, const rhi::RenderIndexBufferView& view) {
  CommandListState& s = g_state;
  if (s.indexBufferValid && s.indexBuffer.buffer.ref == view.buffer.ref &&
      s.indexBuffer.buffer.offset == view.buffer.offset && s.indexBuffer.size == view.size &&
      s.indexBuffer.format == view.format) {
    return;
  }
  list.setIndexBuffer(&view);
  s.indexBuffer = view;
  s.indexBufferValid = true;
}

bool DrawBlendConstant(const uint8_t* image, uint32_t colorCount, const uint32_t blendControl[4], float out[4]) {
  if (colorCount == 0) return false;
  bool colorReadsColor = false, colorReadsAlpha = false, anyConstant = false;
  for (uint32_t i = 0; i < std::min<uint32_t>(colorCount, 4); ++i) {
    // Each control word holds four five-bit factors: colour source at bit 0, colour destination at
    // bit 8, alpha source at bit 16, alpha destination at bit 24. Factors 12 and 13 read the
    // constant colour, 14 and 15 its alpha. A lone 0x0001010E has 14 at bit 0, so out becomes four
    // copies of the constant alpha.
    const uint32_t control = blendControl[i];
    const uint32_t colorFactors[2] = {control & 31, (control >> 8) & 31};
    const uint32_t alphaFactors[2] = {(control >> 16) & 31, (control >> 24) & 31};
    for (uint32_t factor : colorFactors) {
      if (factor >= 12 && factor <= 15) {
        anyConstant = true;
        (factor <= 13 ? colorReadsColor : colorReadsAlpha) = true;
      }
    }
    // Alpha factors need no split between colour and alpha, as out[3] is the constant alpha in
    // both branches below.
    for (uint32_t factor : alphaFactors) anyConstant |= factor >= 12 && factor <= 15;
  }
  if (!anyConstant) return false;
  if (colorReadsColor && colorReadsAlpha) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      PAVIK_LOG_WARN("Blend control {:08X} reads both the constant colour and alpha; the host uses the colour",
                     blendControl[0]);
    }
  }
  const float alpha = device_words::Float(image, device_words::kBlendRed + 12);
  if (colorReadsAlpha && !colorReadsColor) {
    out[0] = out[1] = out[2] = out[3] = alpha;
  } else {
    out[0] = device_words::Float(image, device_words::kBlendRed);
    out[1] = device_words::Float(image, device_words::kBlendRed + 4);
    out[2] = device_words::Float(image, device_words::kBlendRed + 8);
    out[3] = alpha;
  }
  return true;
}

}  // namespace pavik::gpu
