/*
 * Draws a fixed, click-through panel with the game's frame figures, when a provider is set, and
 * ImGui's own frame rate below them. The provider is asked once per frame, so its lines show one
 * consistent snapshot.
 */
#include "xrt/ui/debug_overlay_dialog.h"

#include <imgui.h>

#include <utility>

namespace xrt::ui {

DebugOverlayDialog::DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider)
    : ImGuiDialog(drawer), provider_(std::move(provider)) {}

void DebugOverlayDialog::OnDraw(ImGuiIO& io) {
  ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.6f);
  if (ImGui::Begin("##debug_overlay", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav)) {
    if (provider_) {
      const FrameStats stats = provider_();
      ImGui::Text("Game: %.1f FPS (%.2f ms)", stats.frames_per_second, stats.frame_time_ms);
      ImGui::Text("Frames: %llu", static_cast<unsigned long long>(stats.frame_count));
    }
    // Framerate is ImGui's running average; 50 FPS prints as 20.00 ms, and zero skips the
    // division.
    ImGui::Text("UI: %.1f FPS (%.2f ms)", io.Framerate,
                io.Framerate > 0.0f ? 1000.0f / io.Framerate : 0.0f);
  }
  ImGui::End();
}

}  // namespace xrt::ui
