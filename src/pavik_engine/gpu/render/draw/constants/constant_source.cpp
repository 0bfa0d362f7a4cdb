/*
 * Selects one stage's constant area in the device image and, with a chain, that stage's line mask
 * and dirty mask, so that ConstantSource::Line needs no stage.
 */
#include "src/pavik_engine/gpu/render/draw/constants/constant_source.h"

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu {

ConstantSource MakeConstantSource(const uint8_t* device, const ChainConstants* chain, ShaderStage stage) {
  ConstantSource source;
  source.primary = device;
  source.constantsOffset = stage == ShaderStage::kVertex ? kConstantArea0 : kConstantArea1;
  // The defaults stay: no alternate base, no dirty mask, generation 0.
  if (chain == nullptr) return source;
  source.alternate = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(chain->zero));
  source.lineMask = stage == ShaderStage::kVertex ? chain->all_ones_a : chain->all_ones_b;
  source.dirtyLines = stage == ShaderStage::kVertex ? chain->group_mask0 : chain->group_mask1;
  source.generation = chain->chain_token;
  return source;
}

}  // namespace pavik::gpu
