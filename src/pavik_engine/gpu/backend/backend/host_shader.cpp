/*
 * Picks the compiled blob that belongs to a back end and has the device build a named shader from
 * it. The public function only supplies the active back end; the detail function takes it as a
 * parameter, so any back end can be asked for.
 */
#include "src/pavik_engine/gpu/backend/backend/host_shader.h"

#include <string>

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

std::unique_ptr<rhi::RenderShader> CreateHostShader(rhi::RenderDevice* device, const HostShaderBlobs& blobs,
                                                    std::string_view name) {
  return detail::CreateHostShaderFor(ActiveBackend(), device, blobs, name);
}

namespace detail {

std::unique_ptr<rhi::RenderShader> CreateHostShaderFor(Backend backend, rhi::RenderDevice* device,
                                                       const HostShaderBlobs& blobs, std::string_view name) {
  // Every value other than Vulkan and D3D12 takes the deko3d blob.
  const ShaderBlob& blob = backend == Backend::Vulkan ? blobs.spirv
                           : backend == Backend::D3D12 ? blobs.dxil
                                                       : blobs.deko3d;
  // Checked before createShader, so that a missing blob gives its own log line.
  if (device == nullptr || blob.data == nullptr || blob.size == 0) {
    PAVIK_LOG_ERROR("Host shader '{}' has no {} blob", name, BackendName(backend));
    return nullptr;
  }
  std::unique_ptr<rhi::RenderShader> shader =
      device->createShader(blob.data, blob.size, "main", ShaderFormatFor(backend));
  if (shader == nullptr) {
    PAVIK_LOG_ERROR("createShader failed for host shader '{}'", name);
    return nullptr;
  }
  shader->setName(std::string(name));
  return shader;
}

}  // namespace detail

}  // namespace pavik::gpu
