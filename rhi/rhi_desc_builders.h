// Builders of descriptor-set and pipeline-layout descriptions. A built
// description points into its builder, which must outlive its use.
#pragma once

#include <cstdint>
#include <vector>

#include "rhi/rhi.h"

namespace rhi {

class DescriptorSetDescBuilder {
 public:
  DescriptorSetDescBuilder& addRange(RenderDescriptorRangeType type, uint32_t count, uint32_t binding,
                                     const RenderSampler* const* immutableSamplers = nullptr) {
    ranges_.push_back({type, count, binding, immutableSamplers});
    descriptorCount_ += count;
    return *this;
  }
  // A last range whose shaders index up to `size` descriptors.
  DescriptorSetDescBuilder& addBoundlessRange(RenderDescriptorRangeType type, uint32_t size, uint32_t binding) {
    addRange(type, size, binding);
    boundlessSize_ = size;
    return *this;
  }
  uint32_t descriptorCount() const { return descriptorCount_; }

  RenderDescriptorSetDesc build() const {
    RenderDescriptorSetDesc desc;
    desc.descriptorRanges = ranges_.data();
    desc.descriptorRangesCount = uint32_t(ranges_.size());
    desc.lastRangeIsBoundless = boundlessSize_ != 0;
    desc.boundlessRangeSize = boundlessSize_;
    return desc;
  }

 private:
  std::vector<RenderDescriptorRange> ranges_;
  uint32_t descriptorCount_ = 0;
  uint32_t boundlessSize_ = 0;
};

class PipelineLayoutDescBuilder {
 public:
  PipelineLayoutDescBuilder(bool isLocal = false, bool allowInputLayout = false)
      : isLocal_(isLocal), allowInputLayout_(allowInputLayout) {}

  PipelineLayoutDescBuilder& addDescriptorSet(const RenderDescriptorSetDesc& desc) {
    sets_.push_back(desc);
    return *this;
  }
  PipelineLayoutDescBuilder& addPushConstant(uint32_t binding, uint32_t set, uint32_t offset, uint32_t size,
                                             RenderShaderStageFlags stages) {
    pushConstants_.push_back({binding, set, offset, size, stages});
    return *this;
  }

  RenderPipelineLayoutDesc build() const {
    RenderPipelineLayoutDesc desc;
    desc.pushConstantRanges = pushConstants_.data();
    desc.pushConstantRangesCount = uint32_t(pushConstants_.size());
    desc.descriptorSetDescs = sets_.data();
    desc.descriptorSetDescsCount = uint32_t(sets_.size());
    desc.isLocal = isLocal_;
    desc.allowInputLayout = allowInputLayout_;
    return desc;
  }

 private:
  bool isLocal_;
  bool allowInputLayout_;
  std::vector<RenderDescriptorSetDesc> sets_;
  std::vector<RenderPushConstantRange> pushConstants_;
};

}  // namespace rhi
