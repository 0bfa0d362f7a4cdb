#pragma once
// Which back end of the render interface the renderer draws through,
// decided once per process from pavik_gpu_backend, and the few values that
// differ between the back ends (shader format, buffer flags).

#include <atomic>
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

// The decided back end plus 1; 0 while undecided. Hot paths read it and call
// ActiveBackend only when they find 0.
extern std::atomic<uint8_t> g_backendCache;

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

// The back end for the whole process: decided at the first call (thread-safe),
// the fallback reason logged once.
Backend ActiveBackend();

inline Backend CachedBackend() {
  const uint8_t cached = g_backendCache.load(std::memory_order_relaxed);
  return cached != 0 ? static_cast<Backend>(cached - 1) : ActiveBackend();
}

// "Vulkan", "deko3d", or "D3D12" for any other value.
const char* BackendName(Backend backend);

// DXIL on Direct3D 12, SPIR-V on Vulkan, 4 on deko3d.
rhi::RenderShaderFormat ShaderFormatFor(Backend backend);
inline rhi::RenderShaderFormat ShaderFormatForBackend() { return ShaderFormatFor(CachedBackend()); }

// Buffer flags of vertex-fetch and memory-export buffers: the constant and
// storage usages are added on the back ends other than Direct3D 12.
uint32_t FetchBufferFlagsFor(Backend backend);
uint32_t ExportBufferFlagsFor(Backend backend);
inline uint32_t FetchBufferFlags() { return FetchBufferFlagsFor(CachedBackend()); }
inline uint32_t ExportBufferFlags() { return ExportBufferFlagsFor(CachedBackend()); }

}  // namespace pavik::gpu
