#pragma once
// A stream cache on a render device without a GPU: the frame slot is the
// test's, and chunks released after the frame are kept for inspection.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/tests/fake_render_device.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu::testing_support {

class FakeStreamHost final : public StreamCacheHost {
 public:
  rhi::RenderDevice* Device() override { return &device; }
  uint32_t CurrentFrameSlot() override { return slot; }
  void ReleaseBufferAfterFrame(std::unique_ptr<rhi::RenderBuffer>& buffer) override {
    released.push_back(std::move(buffer));
  }

  FakeRenderDevice device;
  uint32_t slot = 0;
  std::vector<std::unique_ptr<rhi::RenderBuffer>> released;
};

// A host stream of `stride` bytes that copies the guest words as they are.
inline HostVertexLayout::Stream CopyStream(uint32_t stride) {
  HostVertexLayout::Stream stream;
  stream.used = true;
  stream.stride = stride;
  VertexStreamElement element;
  element.hostSize = stride;
  stream.elements.push_back(element);
  return stream;
}

// Advances the cache to the frame after `frame` frames have passed.
inline void RunFrames(StreamCache& cache, uint64_t frames) {
  for (uint64_t i = 0; i < frames; ++i) cache.AdvanceFrame();
}

}  // namespace pavik::gpu::testing_support
