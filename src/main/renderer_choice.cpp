#include "src/main/renderer_choice.h"

#include "xrt/base/cvar.h"

namespace orvane {

std::atomic<int8_t> renderer_is_pavik_cache{0};

namespace {

std::string& RendererText() {
  static std::string text = "default";
  return text;
}

xrt::cvar::FlagEntry RendererEntry() {
  xrt::cvar::FlagEntry entry;
  entry.name = "orvane_renderer";
  entry.type = xrt::cvar::FlagType::kString;
  entry.category = "Orvane";
  entry.help =
      "Renderer, chosen at start-up. \"default\" keeps the usual path with the runtime's emulated "
      "Xenos GPU; \"pavik\" selects the Direct3D-level renderer, which runs the game's Direct3D "
      "calls natively through the render hardware interface (Vulkan or Direct3D 12 on the PC), "
      "with no PM4 command ring and no EDRAM model; the renderer's own pavik settings then apply";
  entry.parse = [](std::string_view text) {
    RendererText() = std::string(text);
    return true;
  };
  entry.format = [] { return RendererText(); };
  entry.change = [](std::string_view) {};
  entry.default_text = "default";
  return entry;
}

const xrt::cvar::FlagRegistrar g_renderer_setting(
    RendererEntry(), {xrt::cvar::FlagRegistrar::allowed({"default", "pavik"}),
                      xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup)});

}  // namespace

const std::string& orvane_renderer() { return RendererText(); }

bool ComputeRendererIsPavik() { return RendererText() == "pavik"; }

bool RendererIsPavik() {
  static const bool answer = ComputeRendererIsPavik();
  renderer_is_pavik_cache.store(answer ? 1 : -1, std::memory_order_relaxed);
  return answer;
}

}  // namespace orvane
