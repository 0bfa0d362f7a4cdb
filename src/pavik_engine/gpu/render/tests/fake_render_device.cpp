/*
 * Builds the fake objects a test asks for, reading the failure flags on each call so that a test
 * can switch them between requests.
 */
#include "fake_render_device.h"

namespace pavik::gpu::testing_support {

std::unique_ptr<rhi::RenderDescriptorSet> FakeRenderDevice::createDescriptorSet(
    const rhi::RenderDescriptorSetDesc& desc) {
  if (failDescriptorSets) return nullptr;
  return std::make_unique<FakeDescriptorSet>(desc);
}

std::unique_ptr<rhi::RenderShader> FakeRenderDevice::createShader(const void* data, uint64_t size, const char*,
                                                                  rhi::RenderShaderFormat format) {
  return std::make_unique<FakeShader>(data, size, format);
}

std::unique_ptr<rhi::RenderBuffer> FakeRenderDevice::createBuffer(const rhi::RenderBufferDesc& desc) {
  if (failBuffers) return nullptr;
  // Mapping is decided here for the buffer's whole life; changing failMaps later does not affect
  // it.
  auto buffer = std::make_unique<FakeBuffer>(desc, !failMaps);
  buffers.push_back(buffer.get());
  return buffer;
}

}  // namespace pavik::gpu::testing_support
