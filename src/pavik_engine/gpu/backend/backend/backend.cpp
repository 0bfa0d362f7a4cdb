#include "src/pavik_engine/gpu/backend/backend/backend.h"

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(std::string, pavik_gpu_backend, "d3d12", "Cogwork/Graphics",
                   "Renderer backend: d3d12 or vulkan. Takes effect after a restart. Non-Windows "
                   "builds always use vulkan. \"deko3d\" means vulkan here.",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart),
                   xrt::cvar::FlagRegistrar::allowed({"d3d12", "vulkan", "deko3d"}))
XRT_DEFINE_SETTING(bool, pavik_gpu_dred, false, "Cogwork/Graphics",
                   "D3D12 device removed diagnostics (DRED breadcrumbs and page faults) for "
                   "debugging GPU crashes. Costs CPU and GPU time on every command. Takes effect "
                   "after a restart.",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, pavik_vulkan_debug_layers, false, "Cogwork/Graphics",
                   "Vulkan validation and crash diagnostic layers (needs the Vulkan SDK): API "
                   "misuse goes to logs/vulkan_validation.log, and a lost device writes what the "
                   "GPU was executing to logs/vulkan_crash. Very slow. Takes effect after a "
                   "restart.",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

BackendChoice ChooseBackend(std::string_view setting, const BackendPlatform& platform) {
  // Two accounts of the setting differ. The device's creation, as the
  // shell describes what it uses of it, takes the Vulkan interface for the
  // value "vulkan" and the Direct3D 12 one for every other value, "deko3d"
  // included; the back-end decision's own account takes Direct3D 12 for
  // exactly "d3d12" and Vulkan for any other text. The decision's own
  // account holds: "deko3d" means Vulkan, as its help text says.
  if (setting != "d3d12") return {Backend::Vulkan, {}};
  if (!platform.d3d12Built) {
    return {Backend::Vulkan, "pavik_gpu_backend is d3d12, which this build does not have; drawing with Vulkan"};
  }
  if (!platform.d3d12GameShaders) {
    return {Backend::Vulkan,
            "pavik_gpu_backend is d3d12, but this build carries no Direct3D 12 shaders for the game, "
            "so nothing of it would be drawn; drawing with Vulkan"};
  }
  return {Backend::D3D12, {}};
}

BackendPlatform ThisBuildPlatform() {
  BackendPlatform platform;
#if defined(_WIN32)
  platform.d3d12Built = true;
#endif
  // The shader tools generate the game's shader table with SPIR-V code only
  // (its DXIL blob is empty): the game's shaders reach the host on Vulkan.
  platform.d3d12GameShaders = false;
  return platform;
}

Backend ActiveBackend() {
  static const Backend decided = [] {
    const BackendPlatform platform = ThisBuildPlatform();
    const BackendChoice choice = ChooseBackend(pavik_gpu_backend(), platform);
    // Without Direct3D 12 in the build, Vulkan is the documented choice;
    // with it, a request that cannot draw the game is worth a warning.
    if (!choice.fallback.empty() && platform.d3d12Built) PAVIK_LOG_WARN("{}", choice.fallback);
    if (!choice.fallback.empty() && !platform.d3d12Built) PAVIK_LOG_INFO("{}", choice.fallback);
    return choice.backend;
  }();
  g_backend_cache.store(static_cast<uint8_t>(static_cast<uint8_t>(decided) + 1), std::memory_order_relaxed);
  return decided;
}

const char* BackendName(Backend backend) {
  switch (backend) {
    case Backend::Vulkan:
      return "Vulkan";
    case Backend::Deko3d:
      return "deko3d";
    default:
      return "D3D12";
  }
}

rhi::RenderShaderFormat ShaderFormatForBackend() { return detail::ShaderFormatFor(ActiveBackend()); }

uint32_t FetchBufferFlags() { return detail::FetchBufferFlagsFor(ActiveBackend()); }

uint32_t ExportBufferFlags() { return detail::ExportBufferFlagsFor(ActiveBackend()); }

namespace detail {

rhi::RenderShaderFormat ShaderFormatFor(Backend backend) {
  switch (backend) {
    case Backend::D3D12:
      return rhi::RenderShaderFormat::DXIL;
    case Backend::Vulkan:
      return rhi::RenderShaderFormat::SPIRV;
    default:
      // The console back end's code 4. The render interface's own list of
      // formats stops at SPIR-V (none, DXIL, SPIR-V) and holds; the console
      // code is given here as a number, which no back end of this program
      // takes, since deko3d is never the active back end.
      return static_cast<rhi::RenderShaderFormat>(4);
  }
}

uint32_t FetchBufferFlagsFor(Backend backend) {
  constexpr uint32_t kFetch = rhi::RenderBufferFlag::SHADER_RESOURCE;
  return backend == Backend::D3D12 ? kFetch : kFetch | rhi::RenderBufferFlag::CONSTANT;
}

uint32_t ExportBufferFlagsFor(Backend backend) {
  return backend == Backend::D3D12 ? uint32_t{rhi::RenderBufferFlag::UNORDERED_ACCESS}
                                   : uint32_t{rhi::RenderBufferFlag::UNORDERED_ACCESS | rhi::RenderBufferFlag::STORAGE};
}

}  // namespace detail

}  // namespace pavik::gpu
