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
// has no Direct3D 12 or no Direct3D 12 code for the game's shaders. Taking
// "d3d12" as Direct3D 12 whatever the build carries would start a device on
// which none of the game's shaders can be made, so the game would run with
// an empty picture; drawing with Vulkan, and saying why, keeps the picture.
BackendChoice ChooseBackend(std::string_view setting, const BackendPlatform& platform);

// The platform of this build.
BackendPlatform ThisBuildPlatform();

// The back-end cache: the decided back end plus 1, 0 while it is not decided.
// Every call of ActiveBackend stores the same value, so a reader that finds
// it non-zero has the process's back end without calling.
inline std::atomic<uint8_t> g_backend_cache{0};

// The back end this process draws with: ChooseBackend for pavik_gpu_backend
// on this build's platform, decided at the first call (thread-safe; the
// fallback reason is logged then) and the same for the whole process. A later
// change of the setting takes effect after a restart.
Backend ActiveBackend();

// The back-end cache as the hot paths of the renderer read it: the cached
// value, or ActiveBackend while the cache still holds 0.
inline Backend CachedBackend() {
  const uint8_t cached = g_backend_cache.load(std::memory_order_relaxed);
  if (cached != 0) [[likely]] return static_cast<Backend>(cached - 1);
  return ActiveBackend();
}

// "Vulkan", "deko3d", or "D3D12" for any other value.
const char* BackendName(Backend backend);

// The active back end's shader format: DXIL on Direct3D 12, SPIR-V on
// Vulkan, 4 on deko3d.
rhi::RenderShaderFormat ShaderFormatForBackend();

// Buffer flags of vertex-fetch and memory-export buffers on the active back
// end: the constant and storage usages are added on the back ends other than
// Direct3D 12.
uint32_t FetchBufferFlags();
uint32_t ExportBufferFlags();

namespace detail {
// The per-back-end values behind the three above.
rhi::RenderShaderFormat ShaderFormatFor(Backend backend);
uint32_t FetchBufferFlagsFor(Backend backend);
uint32_t ExportBufferFlagsFor(Backend backend);
}  // namespace detail

}  // namespace pavik::gpu
