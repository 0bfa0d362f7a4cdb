#pragma once
// The renderer's own shaders (present, resolves, expansion, overlays), which
// the program carries compiled once per back end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"

namespace pavik::gpu {

struct ShaderBlob {
  const uint8_t* data = nullptr;
  size_t size = 0;  // 0 or a null pointer: no code for that back end
};

struct HostShaderBlobs {
  ShaderBlob spirv;
  ShaderBlob dxil;
  ShaderBlob deko3d;
};

// The active back end's form of the shader (ActiveBackend), with entry point
// "main" and the shader given its name; null (with an error line naming the
// shader) when there is none or the device refuses it.
std::unique_ptr<rhi::RenderShader> CreateHostShader(rhi::RenderDevice* device, const HostShaderBlobs& blobs,
                                                    std::string_view name);

namespace detail {
// CreateHostShader on a given back end.
std::unique_ptr<rhi::RenderShader> CreateHostShaderFor(Backend backend, rhi::RenderDevice* device,
                                                       const HostShaderBlobs& blobs, std::string_view name);
}  // namespace detail

}  // namespace pavik::gpu
