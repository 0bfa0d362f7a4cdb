#pragma once
// The title's achievements: an overlay that lists them, and the notification
// that tells of one just unlocked. Both read the achievements through what
// the runtime's achievement manager hands them.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "xrt/ui/imgui_dialog.h"

namespace xrt::ui {

struct AchievementInfo {
  uint32_t id = 0;
  std::string name;
  std::string description;
  uint32_t gamerscore = 0;
  bool unlocked = false;
};

// The overlay (F7 by default): every achievement of the title, unlocked ones
// first, with the gamerscore won so far.
class AchievementsOverlayDialog final : public ImGuiDialog {
 public:
  // The title's achievements as they stand; asked once per frame.
  using AchievementSource = std::function<std::vector<AchievementInfo>()>;

  AchievementsOverlayDialog(ImGuiDrawer* drawer, AchievementSource source);

  bool WithholdsInput() const override { return true; }

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  AchievementSource source_;
};

// Tells of achievements as they are unlocked. Notify may be called from any
// thread; the dialog shows the notices on the UI thread.
class AchievementNotificationDialog : public ImGuiDialog {
 public:
  explicit AchievementNotificationDialog(ImGuiDrawer* drawer) : ImGuiDialog(drawer) {}

  void Notify(const AchievementInfo& achievement);

  bool WithholdsInput() const override { return false; }

 protected:
  // The notices that arrived since the last call, oldest first. UI thread.
  std::vector<AchievementInfo> TakeNotices();

 private:
  std::mutex mutex_;
  std::vector<AchievementInfo> incoming_;
};

// Shows each unlocked achievement for a few seconds in the top-right corner,
// one after the other.
class AchievementToastDialog final : public AchievementNotificationDialog {
 public:
  static constexpr float kSecondsShown = 5.0f;

  explicit AchievementToastDialog(ImGuiDrawer* drawer) : AchievementNotificationDialog(drawer) {}

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  std::deque<AchievementInfo> queue_;
  float shown_for_ = 0.0f;  // seconds the front of the queue has been shown
};

}  // namespace xrt::ui
