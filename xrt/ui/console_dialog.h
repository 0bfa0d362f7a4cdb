#pragma once
// The log console: the latest log messages, coloured by level, with a text
// filter; it follows new messages while scrolled to the end.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/log_ring.h"

namespace xrt::ui {

class ConsoleDialog final : public ImGuiDialog {
 public:
  // At most this many messages are shown, the latest.
  static constexpr size_t kMaxLines = 2048;

  ConsoleDialog(ImGuiDrawer* drawer, std::shared_ptr<const LogRing> ring);

  bool WithholdsInput() const override { return true; }

  // The messages the console holds now, oldest first.
  const std::deque<LogRingEntry>& lines() const { return lines_; }
  // Takes in what the ring captured since the last time.
  void Refresh();

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  std::shared_ptr<const LogRing> ring_;
  uint64_t seen_ = 0;
  std::deque<LogRingEntry> lines_;
  char filter_[128] = {};
};

}  // namespace xrt::ui
