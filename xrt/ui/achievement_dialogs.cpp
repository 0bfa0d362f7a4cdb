/*
 * Draws the full achievement list and the unlock toasts. The list is rebuilt from its source each
 * frame, so nothing is cached between frames. Notices travel in two stages: Notify appends to a
 * buffer under a mutex, and the toast's OnDraw empties it through TakeNotices into a queue that
 * needs no lock, because drawing alone uses it. The toast times the queue's front by adding up
 * frame times.
 */
#include "xrt/ui/achievement_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

namespace xrt::ui {

AchievementsOverlayDialog::AchievementsOverlayDialog(ImGuiDrawer* drawer, AchievementSource source)
    : ImGuiDialog(drawer), source_(std::move(source)) {}

void AchievementsOverlayDialog::OnDraw(ImGuiIO& io) {
  std::vector<AchievementInfo> achievements = source_ ? source_() : std::vector<AchievementInfo>{};
  // Stable, so achievements keep the source's order within the unlocked and the locked group.
  std::stable_partition(achievements.begin(), achievements.end(),
                        [](const AchievementInfo& achievement) { return achievement.unlocked; });
  // An unlocked achievement worth 20 and a locked one worth 30 give won 20, total 50 and unlocked
  // 1.
  uint32_t won = 0;
  uint32_t total = 0;
  size_t unlocked = 0;
  for (const AchievementInfo& achievement : achievements) {
    total += achievement.gamerscore;
    if (achievement.unlocked) {
      won += achievement.gamerscore;
      ++unlocked;
    }
  }
  // These apply only when the window first appears, so the player's later moves and resizes stay.
  // A 1280x720 display gives 640x504, centred by the 0.5 pivot.
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.7f),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  if (ImGui::Begin("Achievements", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
    if (achievements.empty()) {
      ImGui::TextUnformatted("This title has no achievements.");
    } else {
      ImGui::Text("%zu of %zu unlocked, %u of %u gamerscore", unlocked, achievements.size(), won,
                  total);
      ImGui::Separator();
      for (const AchievementInfo& achievement : achievements) {
        const ImVec4 color = achievement.unlocked ? ImVec4(1.0f, 1.0f, 1.0f, 1.0f)
                                                  : ImVec4(0.55f, 0.55f, 0.55f, 1.0f);
        ImGui::TextColored(color, "%s (%u)", achievement.name.c_str(), achievement.gamerscore);
        ImGui::Indent();
        ImGui::TextWrapped("%s", achievement.description.c_str());
        ImGui::Unindent();
      }
    }
  }
  // ImGui wants End even when Begin returned false for a collapsed window.
  ImGui::End();
}

void AchievementNotificationDialog::Notify(const AchievementInfo& achievement) {
  std::lock_guard lock(mutex_);
  incoming_.push_back(achievement);
}

std::vector<AchievementInfo> AchievementNotificationDialog::TakeNotices() {
  std::lock_guard lock(mutex_);
  // Takes the whole batch and leaves an empty vector under one lock, so a notice arriving
  // meanwhile goes into the next batch.
  return std::exchange(incoming_, {});
}

void AchievementToastDialog::OnDraw(ImGuiIO& io) {
  for (AchievementInfo& notice : TakeNotices()) queue_.push_back(std::move(notice));
  if (queue_.empty()) return;
  shown_for_ += io.DeltaTime;
  // At most one notice is dropped per frame, and its successor is drawn in this same frame with a
  // fresh timer. The reset also leaves the timer at zero for whatever arrives after the queue has
  // run empty.
  if (shown_for_ >= kSecondsShown) {
    queue_.pop_front();
    shown_for_ = 0.0f;
    if (queue_.empty()) return;
  }
  const AchievementInfo& achievement = queue_.front();
  // The pivot (1, 0) pins the top-right corner, so the auto-sized window grows leftwards: on a
  // 1920-wide display its right edge stays at 1904.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 16.0f, 16.0f), ImGuiCond_Always,
                          ImVec2(1.0f, 0.0f));
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (ImGui::Begin("##achievement_toast", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav)) {
    ImGui::TextUnformatted("Achievement unlocked");
    ImGui::Text("%s (%u)", achievement.name.c_str(), achievement.gamerscore);
  }
  ImGui::End();
}

}  // namespace xrt::ui
