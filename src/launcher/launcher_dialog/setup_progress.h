#pragma once
// The progress sink that a launcher job shares with the dialog: log lines,
// the fraction done and the cancel flag.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::launcher {

class SetupProgress {
 public:
  struct State {
    std::vector<std::string> lines;
    float fraction = -1.0f;
  };

  // Appends one log line.
  void AddLine(std::string line);
  // 0 to 1; -1 until a worker knows.
  void SetFraction(float fraction);
  State Snapshot() const;

  // Set by the dialog (Cancel, its back key, its destructor); the workers
  // read it in their loops and stop early.
  std::atomic<bool> cancel{false};
  bool Cancelled() const { return cancel.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  float fraction_ = -1.0f;
};

}  // namespace orvane::launcher
