#include "src/main/renderer_choice.h"

#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"

namespace orvane {

using xrt::cvar::FlagRegistrar;

XRT_DEFINE_SETTING(std::string, orvane_renderer, "default", "Orvane",
                   "Renderer, chosen at start-up. \"default\" keeps the usual path with the runtime's emulated "
                   "Xenos GPU; \"pavik\" selects the Direct3D-level renderer, which runs the game's Direct3D "
                   "calls natively through the render hardware interface (Vulkan or Direct3D 12 on the PC), "
                   "with no PM4 command ring and no EDRAM model; the renderer's own pavik settings then apply",
                   FlagRegistrar::allowed({"default", "pavik"}),
                   FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup))

bool ComputeRendererIsPavik() { return orvane_renderer() == "pavik"; }

bool RendererIsPavik() {
  static const bool answer = ComputeRendererIsPavik();
  // Each call, after the one-time evaluation, puts the answer into the cache
  // byte: +1 for Pavik, -1 for the default renderer.
  pavik::gpu::SetPavikRendererChosen(answer);
  return answer;
}

namespace {
// The hooks and the program's exports ask this at their first call.
const bool kDecisionGiven = (pavik::gpu::SetRendererDecision(&RendererIsPavik), true);
}  // namespace

}  // namespace orvane
