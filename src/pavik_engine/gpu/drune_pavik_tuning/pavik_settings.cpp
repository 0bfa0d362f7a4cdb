/*
 * Defines the tunable settings of the renderer, each with its type, default, group, help text and,
 * for some, a permitted range or a startup lifecycle. The macro makes each setting callable by its
 * name, and the five accessors at the end wrap such calls so that callers include a small header
 * instead of the settings library. The accessors hold no state and add no checks: a value passes
 * straight from the setting to the caller. The other settings have no accessor here.
 */
#include "src/pavik_engine/gpu/drune_pavik_tuning/pavik_settings.h"

#include "xrt/base/setting.h"

// The renderer's settings that live beside the tuning unit: the swap
// chain's image count, thread placement, the CPU check and the GPU
// enhancements the tuning snapshot and the device hooks read.
namespace orvane::pavik {

using xrt::cvar::FlagRegistrar;
using xrt::cvar::Lifecycle;

// The text after the group is the help text and, as the accessors return these calls directly, the
// setting's name becomes a function giving its value. A range travels with its setting: the two
// core settings accept -1 to 3, where -1 means no pinning, so code using them must handle -1
// before treating the value as a core index.
XRT_DEFINE_SETTING(bool, orvane_pavik_double_buffer, true, "Orvane/Pavik",
                   "The swap chain has 2 images (double buffering: one image less queued before the display) instead of "
                   "3.", FlagRegistrar::lifecycle(Lifecycle::kStartup))
XRT_DEFINE_SETTING(int32_t, drune_ring_core, 1, "Orvane/Pavik",
                   "The core the render thread is pinned to (-1 = the process's whole mask).", FlagRegistrar::range(-1, 3))
XRT_DEFINE_SETTING(int32_t, drune_background_compile_core, 2, "Orvane/Pavik",
                   "The core the background compile threads (pipeline pre-build, bool specialisations) are pinned to (-1 "
                   "= the whole mask).", FlagRegistrar::range(-1, 3))
XRT_DEFINE_SETTING(int32_t, drune_prewarm_threads, 1, "Orvane/Pavik",
                   "Threads that pre-build the pipeline list, all at the lowest priority.", FlagRegistrar::range(1, 3))
XRT_DEFINE_SETTING(bool, drune_cpu_verify, false, "Orvane/Pavik",
                   "The renderer's CPU enhancements check themselves against the unoptimised path and report \"[verify] "
                   "... differences: N\" (must be 0); slower, for testing.", FlagRegistrar::lifecycle(Lifecycle::kStartup))
XRT_DEFINE_SETTING(bool, drune_gpu_blend_skip, true, "Orvane/Pavik",
                   "Transparent pixels whose blend leaves an RGBA8 target unchanged are discarded before the blend "
                   "(together with drune_pavik_blend_skip).")
XRT_DEFINE_SETTING(bool, drune_gpu_bool_spec, true, "Orvane/Pavik",
                   "A pipeline is created with the values of the bool constants its shaders test (specialisation "
                   "constants), so code behind a false bool is not compiled.")
XRT_DEFINE_SETTING(bool, drune_gpu_tess_grid, true, "Orvane/Pavik",
                   "Tessellated triangle patches are drawn as a precomputed grid.")
XRT_DEFINE_SETTING(bool, drune_gpu_robustness_off, true, "Orvane/Pavik",
                   "On Vulkan, the game's pipelines are created with buffer and image robustness disabled "
                   "(VK_EXT_pipeline_robustness).")
XRT_DEFINE_SETTING(bool, drune_gpu_nvk_draw_contract, true, "Orvane/Pavik",
                   "The console Vulkan driver's per-draw contract.")
XRT_DEFINE_SETTING(bool, halvorn_native_nvk_emission, true, "Orvane/Pavik",
                   "The console Vulkan driver writes each draw command in one go.")
XRT_DEFINE_SETTING(bool, halvorn_native_nvk_cbufs, true, "Orvane/Pavik",
                   "The console Vulkan driver checks only constant-buffer slots that can get dirty.")
XRT_DEFINE_SETTING(bool, halvorn_native_nvk_dynamic, true, "Orvane/Pavik",
                   "The console Vulkan driver emits only dirty dynamic-state groups.")
XRT_DEFINE_SETTING(bool, halvorn_native_nvk_preload, true, "Orvane/Pavik",
                   "Cache hints for the pipeline and shaders before use.")
XRT_DEFINE_SETTING(int32_t, halvorn_native_nvk_measure, 0, "Orvane/Pavik",
                   "Measures parts inside the console Vulkan driver on 1 call in N (a power of 2); 0 = no measuring.", FlagRegistrar::range(0, 4096))
XRT_DEFINE_SETTING(bool, halvorn_native_set4_differences, true, "Orvane/Pavik",
                   "Descriptor set 4 (uniform-buffer constants) updated by differences.")

bool DoubleBufferFlag() { return orvane_pavik_double_buffer(); }
// Gives one half of the condition: by the setting's own text the discard also depends on
// drune_pavik_blend_skip, which is not looked at here.
bool BlendSkipFlag() { return drune_gpu_blend_skip(); }
// Read anew on each call, so a caller that needs one answer throughout a pipeline's creation
// should keep the result.
bool BoolSpecFlag() { return drune_gpu_bool_spec(); }
bool TessGridFlag() { return drune_gpu_tess_grid(); }
// True means disabled, the reverse of a plain robustness flag. The setting speaks of Vulkan, but
// the accessor does not test for the back end in use.
bool RobustnessOffFlag() { return drune_gpu_robustness_off(); }

}  // namespace orvane::pavik
