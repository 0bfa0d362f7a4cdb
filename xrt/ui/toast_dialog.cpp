#include "xrt/ui/toast_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

namespace xrt::ui {

void ToastDialog::Show(ImGuiDrawer* drawer, std::string_view text, float seconds) {
  if (!drawer) return;
  // Owned by the drawer from here on: it closes itself when its time is up.
  new ToastDialog(drawer, text, seconds);
}

ToastDialog::ToastDialog(ImGuiDrawer* drawer, std::string_view text, float seconds)
    : ImGuiDialog(drawer),
      text_(text),
      duration_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<float>(std::max(seconds, 0.0f)))),
      // Named after the toast's address: several toasts may be shown at once.
      window_name_(fmt::format("##toast{}", static_cast<const void*>(this))) {}

void ToastDialog::OnDraw(ImGuiIO& io) {
  const auto now = std::chrono::steady_clock::now();
  // The time counts from the first frame that shows the toast.
  if (!shown_) {
    shown_ = true;
    shown_since_ = now;
  }
  if (now - shown_since_ >= duration_) {
    Close();
    return;
  }
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 32.0f),
                          ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.75f);
  if (ImGui::Begin(window_name_.c_str(), nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav)) {
    ImGui::TextUnformatted(text_.c_str());
  }
  ImGui::End();
}

}  // namespace xrt::ui
