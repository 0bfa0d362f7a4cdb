#pragma once
// Render-interface objects that note their destruction in a shared list.

#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi.h"

namespace pavik::gpu::testing_support {

using DestructionLog = std::vector<std::string>;

// Works for any interface class with a default constructor. An interface with pure methods needs a
// derived class as below, while the texture view uses the template directly.
template <typename Base>
class Noted : public Base {
 public:
  // The log is held by reference and must outlive the object; the name is the object's own copy.
  Noted(DestructionLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  // Runs also when the object is deleted through a pointer to its interface, which is how the
  // release lists hold it.
  ~Noted() override { log_.push_back(name_); }

 private:
  DestructionLog& log_;
  std::string name_;
};

class NotedTexture final : public Noted<rhi::RenderTexture> {
 public:
  using Noted::Noted;
  std::unique_ptr<rhi::RenderTextureView> createTextureView(const rhi::RenderTextureViewDesc&) override {
    return nullptr;
  }
  void setName(const std::string&) override {}
};

class NotedBuffer final : public Noted<rhi::RenderBuffer> {
 public:
  using Noted::Noted;
  // Gives no memory, so these buffers suit tests of ownership and not tests that write data.
  void* map(uint32_t, const rhi::RenderRange*) override { return nullptr; }
  void unmap(uint32_t, const rhi::RenderRange*) override {}
  std::unique_ptr<rhi::RenderBufferFormattedView> createBufferFormattedView(rhi::RenderFormat) override {
    return nullptr;
  }
  void setName(const std::string&) override {}
  uint64_t getDeviceAddress() const override { return 0; }
};

class NotedFramebuffer final : public Noted<rhi::RenderFramebuffer> {
 public:
  using Noted::Noted;
  uint32_t getWidth() const override { return 0; }
  uint32_t getHeight() const override { return 0; }
};

class NotedDescriptorSet final : public Noted<rhi::RenderDescriptorSet> {
 public:
  using Noted::Noted;
  void setBuffer(uint32_t, const rhi::RenderBuffer*, uint64_t, const rhi::RenderBufferStructuredView*,
                 const rhi::RenderBufferFormattedView*) override {}
  void setTexture(uint32_t, const rhi::RenderTexture*, rhi::RenderTextureLayout,
                  const rhi::RenderTextureView*) override {}
  void setSampler(uint32_t, const rhi::RenderSampler*) override {}
  void setAccelerationStructure(uint32_t, const rhi::RenderAccelerationStructure*) override {}
};

using NotedTextureView = Noted<rhi::RenderTextureView>;

}  // namespace pavik::gpu::testing_support
