#pragma once
// A short message near the bottom of the window that goes away by itself.

#include <chrono>
#include <string>
#include <string_view>

#include "xrt/ui/imgui_dialog.h"

namespace xrt::ui {

class ToastDialog final : public ImGuiDialog {
 public:
  // Shows `text` for `seconds`; the drawer owns the toast and destroys it
  // afterwards.
  static void Show(ImGuiDrawer* drawer, std::string_view text, float seconds);

  bool WithholdsInput() const override { return false; }

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  ToastDialog(ImGuiDrawer* drawer, std::string_view text, float seconds);

  std::string text_;
  std::chrono::steady_clock::duration duration_;
  std::string window_name_;
  std::chrono::steady_clock::time_point shown_since_{};
  bool shown_ = false;
};

}  // namespace xrt::ui
