#pragma once
// The built-in forms of the overlay shaders overlay_vs and overlay_ps
// (shaders/overlay.vert and overlay.frag).

#include "src/pavik_engine/gpu/backend/backend/host_shader.h"

namespace pavik::gpu {

HostShaderBlobs OverlayVertexShaderBlobs();
HostShaderBlobs OverlayPixelShaderBlobs();

}  // namespace pavik::gpu
