#pragma once
// What is bound on the render thread's command list: every piece of state
// the draw, clear and resolve paths set is remembered for the list it was
// set on, and a set call is made only when the value differs. A new command
// list (the Video's command-list serial moved on) forgets it all. Render
// thread only.

#include <cstdint>

#include "rhi/rhi.h"

namespace pavik::gpu {

class Video;

inline constexpr uint32_t kRootBufferCount = 5;        // Direct3D 12 root indices 0 to 4
inline constexpr uint32_t kFirstDynamicSetIndex = 5;   // Vulkan set indices 5 to 7
inline constexpr uint32_t kDynamicSetCount = 3;
inline constexpr uint32_t kVertexBufferSlotCount = 17;

struct CommandListState {
  uint64_t listSerial = 0;
  // Advanced by every reset; caches kept elsewhere per command list compare
  // it with the value they were filled under.
  uint64_t generation = 0;

  const rhi::RenderFramebuffer* framebuffer = nullptr;
  const rhi::RenderPipeline* pipeline = nullptr;
  bool layoutBound = false;

  rhi::RenderViewport viewport{0, 0, 0, 0, 0, 1};
  bool viewportValid = false;  // survives a reset; the resolve path clears it
  uint32_t viewportCount = 0;
  rhi::RenderRect scissor{0, 0, 0, 0};

  struct RootBuffer {
    bool valid = false;
    const rhi::RenderBuffer* buffer = nullptr;
    uint64_t offset = 0;
  };
  RootBuffer rootBuffers[kRootBufferCount];

  struct DynamicSet {
    const rhi::RenderDescriptorSet* set = nullptr;
    uint32_t offset = 0;
  };
  DynamicSet dynamicSets[kDynamicSetCount];

  bool indexBufferValid = false;
  rhi::RenderIndexBufferView indexBuffer;

  struct VertexBuffer {
    bool valid = false;
    rhi::RenderVertexBufferView view;
    uint32_t stride = 0;
    rhi::RenderInputSlotClassification classification = rhi::RenderInputSlotClassification::PER_VERTEX_DATA;
  };
  VertexBuffer vertexBuffers[kVertexBufferSlotCount];

  bool blendConstantValid = false;
  float blendConstant[4] = {};
};

// The one cache, of the render thread's command list.
CommandListState& BoundState();

// When the Video's command-list serial differs from the remembered one,
// forgets everything but the viewport's valid flag and remembers the serial.
void ResetCommandListState(const Video& video);
// The same with the serial given.
void ResetCommandListState(uint64_t listSerial);

// Sets the viewport and scissor as max(1, min(4, colorCount)) copies, one per
// colour target, skipping what is already bound.
void SetViewportAndScissor(rhi::RenderCommandList& list, const rhi::RenderViewport& viewport,
                           const rhi::RenderRect& scissor, uint32_t colorCount);
// Direct3D 12: a root buffer view at root index 0 to 4.
void BindRootBuffer(rhi::RenderCommandList& list, const rhi::RenderBuffer* buffer, uint64_t offset,
                    uint32_t rootIndex);
// Vulkan: a descriptor set with one dynamic offset at set index 5, 6 or 7.
void BindDescriptorSetWithOffset(rhi::RenderCommandList& list, rhi::RenderDescriptorSet* set, uint32_t setIndex,
                                 uint32_t dynamicOffset);
void BindIndexBuffer(rhi::RenderCommandList& list, const rhi::RenderIndexBufferView& view);

// The blend constant a draw needs: false when no blend factor of the first
// `colorCount` targets' blend controls reads the constant; otherwise `out`
// is the guest blend colour (alpha in all four when only the constant alpha
// is read). `image`: the captured device image.
bool DrawBlendConstant(const uint8_t* image, uint32_t colorCount, const uint32_t blendControl[4], float out[4]);

}  // namespace pavik::gpu
