#pragma once
// A small corner panel with the frame rate and frame time.

#include <cstdint>
#include <functional>

#include "xrt/ui/imgui_dialog.h"

namespace xrt::ui {

// What a frame statistics provider reports about the game's frames.
struct FrameStats {
  double frames_per_second = 0.0;
  double frame_time_ms = 0.0;
  uint64_t frame_count = 0;
};

class DebugOverlayDialog final : public ImGuiDialog {
 public:
  using FrameStatsProvider = std::function<FrameStats()>;

  // Without a provider, the panel shows the user interface's own frames.
  DebugOverlayDialog(ImGuiDrawer* drawer, FrameStatsProvider provider);

  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  FrameStatsProvider provider_;
};

}  // namespace xrt::ui
