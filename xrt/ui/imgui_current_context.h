#pragma once
// Makes an ImGui context current for the life of the object and restores
// the one that was current before.

#include <imgui.h>

namespace xrt::ui {

class CurrentImGuiContext {
 public:
  explicit CurrentImGuiContext(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~CurrentImGuiContext() { ImGui::SetCurrentContext(previous_); }
  CurrentImGuiContext(const CurrentImGuiContext&) = delete;
  CurrentImGuiContext& operator=(const CurrentImGuiContext&) = delete;

 private:
  ImGuiContext* previous_;
};

}  // namespace xrt::ui
