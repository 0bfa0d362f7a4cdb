#pragma once
// The renderer's fixed shaders as the program carries them: SPIR-V compiled
// at build time from shaders/. No DXIL form is carried, so on Direct3D 12
// they cannot be made (the back-end choice then draws with Vulkan).

#include <memory>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/host_shader.h"

namespace pavik::gpu {

enum class FixedShader {
  PresentVs,
  PresentPs,
  ResolveCopyPs,
  DepthResolvePs,
  DepthResolveMsPs,
  TextureMipPs,
  RectangleListGs,
  RectangleListHs,
  RectangleListDs,
  PointSpriteGs,
  PointSpriteHs,
  PointSpriteDs,
  StreamConvertCs,
  TargetReadbackCs,
};

// "present_vs", "rectangle_list_hs", ...
const char* FixedShaderName(FixedShader shader);
HostShaderBlobs FixedShaderBlobs(FixedShader shader);
// The active back end's form of the shader; null with an error line.
std::unique_ptr<rhi::RenderShader> CreateFixedShader(rhi::RenderDevice* device, FixedShader shader);

}  // namespace pavik::gpu
