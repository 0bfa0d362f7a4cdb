#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_shaders.h"

#include <cstdint>

#include "overlay_frag_spv.h"
#include "overlay_vert_spv.h"

namespace pavik::gpu {
namespace {

template <size_t kWords>
HostShaderBlobs SpirvOnly(const uint32_t (&words)[kWords]) {
  HostShaderBlobs blobs;
  blobs.spirv = {reinterpret_cast<const uint8_t*>(words), sizeof(words)};
  return blobs;
}

}  // namespace

// SPIR-V only, as the renderer's fixed shaders: on Direct3D 12 the
// overlays cannot be made.
HostShaderBlobs OverlayVertexShaderBlobs() { return SpirvOnly(overlay_vert_spv); }
HostShaderBlobs OverlayPixelShaderBlobs() { return SpirvOnly(overlay_frag_spv); }

}  // namespace pavik::gpu
