#pragma once
// A further view of a host texture with its bindless slot, keyed by a
// component swizzle or mapping.

#include <cstdint>
#include <memory>

#include "rhi/rhi.h"

namespace pavik::gpu {

constexpr int32_t kNoSlot = -1;

struct KeyedView {
  uint32_t key = 0;
  std::unique_ptr<rhi::RenderTextureView> view;
  int32_t slot = kNoSlot;
};

}  // namespace pavik::gpu
