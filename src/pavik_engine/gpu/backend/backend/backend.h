#pragma once
// Which back end of the render interface the renderer draws through,
// decided once from pavik_gpu_backend when the program starts the renderer
// (and then held by the Video), and the few values that differ between the
// back ends (shader format, buffer flags).

#include <cstdint>
#include <string>
#include <string_view>

#include "rhi/rhi.h"
#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DECLARE_SETTING(std::string, pavik_gpu_backend)
XRT_DECLARE_SETTING(bool, pavik_gpu_dred)
XRT_DECLARE_SETTING(bool, pavik_vulkan_debug_layers)

// 2 is the render interface's console back end, which this program never
// selects.
enum class Backend : uint8_t { D3D12 = 0, Vulkan = 1, Deko3d = 2 };

// What the build offers the choice.
struct BackendPlatform {
  bool d3d12Built = false;           // the Direct3D 12 back end is part of the build (Windows)
  bool d3d12GameShaders = false;     // the program carries DXIL for the game's shaders
};

struct BackendChoice {
  Backend backend = Backend::Vulkan;
  // Why the setting's choice was not taken, for the log; empty when it was.
  std::string fallback;
};

// Exactly "d3d12" asks for Direct3D 12, any other text gives Vulkan. A
// Direct3D 12 request falls back to Vulkan, with the reason, when the build
// has no Direct3D 12 or no Direct3D 12 code for the game's shaders (the game
// would not be drawn).
BackendChoice ChooseBackend(std::string_view setting, const BackendPlatform& platform);

// The platform of this build.
BackendPlatform ThisBuildPlatform();

// The back end this build draws with under pavik_gpu_backend, the fallback
// reason logged; the program calls it once, when it starts the renderer.
Backend DecideBackend();

// "Vulkan", "deko3d", or "D3D12" for any other value.
const char* BackendName(Backend backend);

// DXIL on Direct3D 12, SPIR-V on Vulkan, 4 on deko3d.
rhi::RenderShaderFormat ShaderFormatFor(Backend backend);

// Buffer flags of vertex-fetch and memory-export buffers: the constant and
// storage usages are added on the back ends other than Direct3D 12.
uint32_t FetchBufferFlagsFor(Backend backend);
uint32_t ExportBufferFlagsFor(Backend backend);

}  // namespace pavik::gpu
