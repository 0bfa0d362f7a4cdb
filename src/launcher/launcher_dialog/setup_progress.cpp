/*
 * One mutex guards both the log lines and the fraction, so Snapshot can copy the two together
 * while other threads keep adding to them.
 */
#include "src/launcher/launcher_dialog/setup_progress.h"

#include <utility>

namespace orvane::launcher {

void SetupProgress::AddLine(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

void SetupProgress::SetFraction(float fraction) {
  std::lock_guard lock(mutex_);
  fraction_ = fraction;
}

SetupProgress::State SetupProgress::Snapshot() const {
  std::lock_guard lock(mutex_);
  return State{lines_, fraction_};
}

}  // namespace orvane::launcher
