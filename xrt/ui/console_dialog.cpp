/*
 * Copies new log entries from a shared ring into a bounded list of its own and draws that list.
 * Each frame first calls Refresh, which reads on from the position kept in seen_, then draws the
 * filter box and the lines in a scrolling child window. The unfiltered view submits just the
 * visible rows, while a filter tests each line.
 */
#include "xrt/ui/console_dialog.h"

#include <imgui.h>

#include <string_view>
#include <utility>
#include <vector>

namespace xrt::ui {
namespace {

ImVec4 LevelColor(int level) {
  switch (level) {
    case 0:
    case 1: return ImVec4(0.6f, 0.6f, 0.6f, 1.0f);  // trace, debug
    case 3: return ImVec4(1.0f, 0.8f, 0.3f, 1.0f);  // warn
    case 4:
    case 5: return ImVec4(1.0f, 0.4f, 0.4f, 1.0f);  // error, critical
    default: return ImVec4(0.9f, 0.9f, 0.9f, 1.0f);
  }
}

// Folds ASCII letters only; other bytes must match exactly. An empty part matches any text.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // Adding to start, rather than subtracting the sizes, avoids unsigned wrap-around when part is
  // longer than text; the loop then never runs.
  for (size_t start = 0; start + part.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < part.size() && lower(text[start + i]) == lower(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

}  // namespace

ConsoleDialog::ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<const LogRing> ring)
    : ImGuiDialog(drawer), ring_(std::move(ring)) {}

void ConsoleDialog::Refresh() {
  if (!ring_) return;
  std::vector<LogRingEntry> fresh;
  seen_ = ring_->ReadSince(seen_, fresh);
  // Trimming drops the oldest lines: 2040 held plus 20 fresh make 2060, so 12 go.
  for (LogRingEntry& entry : fresh) lines_.push_back(std::move(entry));
  while (lines_.size() > kMaxLines) lines_.pop_front();
}

void ConsoleDialog::OnDraw(ImGuiIO& io) {
  Refresh();
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.8f, io.DisplaySize.y * 0.5f),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.1f, 16.0f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputTextWithHint("##filter", "Filter", filter_, sizeof(filter_));
    ImGui::SameLine();
    ImGui::Text("%zu messages", lines_.size());
    ImGui::Separator();
    if (ImGui::BeginChild("##lines", ImVec2(0.0f, 0.0f), ImGuiChildFlags_None,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
      // Read before this frame's lines are submitted, so newly arrived ones can't make a view at
      // the end look scrolled up.
      const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
      const std::string_view filter(filter_);
      const auto show = [](const LogRingEntry& entry) {
        ImGui::PushStyleColor(ImGuiCol_Text, LevelColor(entry.level));
        // Passing both ends prints the line as it is, with no format parsing of percent signs.
        ImGui::TextUnformatted(entry.line.data(), entry.line.data() + entry.line.size());
        ImGui::PopStyleColor();
      };
      // The clipper maps row numbers straight to indices in lines_, which holds only while no row
      // is filtered out.
      if (filter.empty()) {
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(lines_.size()));
        while (clipper.Step()) {
          for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
            show(lines_[static_cast<size_t>(i)]);
        }
      } else {
        for (const LogRingEntry& entry : lines_) {
          if (ContainsIgnoringCase(entry.line, filter)) show(entry);
        }
      }
      // Brings the line just submitted, the last one, to the bottom edge.
      if (at_end) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
  }
  ImGui::End();
}

}  // namespace xrt::ui
