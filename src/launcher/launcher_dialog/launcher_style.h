#pragma once
// What every page of the launcher draws with: its text colours and its log.

#include <imgui.h>

#include "xrt/base/logging.h"

namespace orvane::launcher {

inline constexpr ImVec4 kNoticeColour{1.0f, 0.75f, 0.45f, 1.0f};  // notices, warnings
inline constexpr ImVec4 kFailureColour{1.0f, 0.6f, 0.5f, 1.0f};
inline constexpr ImVec4 kSuccessColour{0.6f, 1.0f, 0.6f, 1.0f};

inline spdlog::logger* LauncherLog() { return xrt::GetLoggerRaw("core"); }

// Wrapped text in `colour`.
inline void ColouredWrappedText(const ImVec4& colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

}  // namespace orvane::launcher
