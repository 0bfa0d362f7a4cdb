#pragma once
// A VblankEnvironment on simulated time for the vertical-blank thread's
// tests: time moves only when every participating thread (the vertical-blank
// thread and, while it runs, its measuring thread) sleeps, so a run is the
// same every time. The game answers each vertical blank with a present
// `render_ns` later, and the display shows presents in order at its
// refreshes.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "src/pavik_engine/orvane_pavik_vblank/vblank_pacer.h"

namespace orvane::pavik_vblank::testing {

class VirtualTime {
 public:
  uint64_t Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void SleepUntil(uint64_t until) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (until <= now_) return;
    Waiter waiter{until};
    waiting_.push_back(&waiter);
    AdvanceLocked();
    changed_.wait(lock, [&] { return waiter.released; });
  }
  void AddParticipant() {
    std::lock_guard<std::mutex> lock(mutex_);
    participants_++;
  }
  void RemoveParticipant() {
    std::lock_guard<std::mutex> lock(mutex_);
    participants_--;
    AdvanceLocked();
  }

 private:
  struct Waiter {
    uint64_t until;
    bool released = false;
  };
  void AdvanceLocked() {
    if (waiting_.empty() || waiting_.size() < participants_) return;
    uint64_t earliest = UINT64_MAX;
    for (Waiter* waiter : waiting_) earliest = std::min(earliest, waiter->until);
    now_ = std::max(now_, earliest);
    waiting_.remove_if([&](Waiter* waiter) {
      if (waiter->until > now_) return false;
      waiter->released = true;
      return true;
    });
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t now_ = 1'000'000'000;
  size_t participants_ = 1;
  std::list<Waiter*> waiting_;
};

struct Present {
  uint64_t submit_ns;
  uint64_t shown_ns;
};

// One wait of the vertical-blank thread: a sleep of `sleep_us`, or a yield
// (`sleep_us` 0), begun at `at_ns`.
struct Wait {
  uint64_t at_ns;
  uint64_t sleep_us;
};

class VirtualEnvironment final : public VblankEnvironment {
 public:
  explicit VirtualEnvironment(std::atomic<bool>& running) : running_(running) {}

  // The scenario.
  double video_refresh_hz = 60.0;
  double display_refresh_hz = 60.0;
  bool display_reports_refresh = true;
  double display_phase_ns = 370'000;
  uint64_t present_wait_from_ns = 0;  // UINT64_MAX: never
  uint64_t render_ns = 4'000'000;
  uint64_t latch_ns = 1'000'000;      // an image must be submitted this long before a refresh
  bool vblank_per_swap = false;
  uint64_t swap_period_ns = 33'333'333;
  uint64_t stop_at_ns = 0;
  // The first image submitted at or after this time misses its refresh and
  // is shown one refresh later.
  uint64_t missed_at_ns = UINT64_MAX;
  // From this time on the display refreshes at refresh_after_hz.
  uint64_t refresh_change_at_ns = UINT64_MAX;
  double refresh_after_hz = 0;
  // Every wait for a present fails (-1).
  bool present_waits_fail = false;
  bool watcher_can_start = true;
  // A one-time stall: the first sleep at or after `stall_at_ns` takes
  // `stall_ns` longer.
  uint64_t stall_at_ns = UINT64_MAX;
  uint64_t stall_ns = 0;
  // Runs at each raise, before it is recorded: the game's interrupt, where
  // a test raises the real one.
  std::function<void()> on_raise;

  // What happened.
  std::vector<uint64_t> raises;
  std::vector<Present> presents;
  int priority_raises = 0;
  uint64_t yields = 0;  // the vertical-blank thread's
  std::vector<Wait> waits;  // the vertical-blank thread's sleeps and yields

  static constexpr uint64_t kYieldNs = 2'000;  // how long a yield takes

  VirtualTime& time() { return time_; }

  uint64_t Now() override { return time_.Now(); }
  void Sleep(uint64_t microseconds) override {
    const uint64_t now = time_.Now();
    uint64_t until = now + microseconds * 1000;
    if (std::this_thread::get_id() == vblank_thread_) {
      waits.push_back({now, microseconds});
      if (until >= stall_at_ns) {
        until += stall_ns;
        stall_at_ns = UINT64_MAX;
      }
    }
    VblankSideWait(until);
  }
  void YieldThread() override {
    yields++;
    const uint64_t now = time_.Now();
    waits.push_back({now, 0});
    VblankSideWait(now + kYieldNs);
  }
  void RaiseVblank() override {
    if (on_raise) on_raise();
    const uint64_t now = time_.Now();
    std::lock_guard<std::mutex> lock(mutex_);
    raises.push_back(now);
    uint64_t submit = now + render_ns;
    if (!presents.empty()) submit = std::max(submit, presents.back().submit_ns);
    uint64_t shown = ShownTime(submit);
    if (submit >= missed_at_ns) {
      shown += uint64_t(PeriodAt(submit));
      missed_at_ns = UINT64_MAX;
    }
    presents.push_back({submit, shown});
  }
  void RaisePriority() override { priority_raises++; }
  double VideoModeRefresh() override { return video_refresh_hz; }
  bool VblankPerSwap() override { return vblank_per_swap; }
  uint64_t GuestSwapCount() override { return 0; }
  bool WaitSwapForVblank(uint64_t& last_seen, const std::atomic<bool>& running) override {
    const uint64_t next = (time_.Now() / swap_period_ns + 1) * swap_period_ns;
    VblankSideWait(next);
    if (!running.load()) return false;
    last_seen++;
    return true;
  }
  bool PresentWaitActive() override { return time_.Now() >= present_wait_from_ns; }
  uint64_t PresentCount() override {
    const uint64_t now = time_.Now();
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t count = 0;
    while (count < presents.size() && presents[count].submit_ns <= now) count++;
    return count;
  }
  int WaitForPresent(uint64_t serial, uint64_t timeout_ns, uint64_t* submit_ns) override {
    Present present;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (serial == 0 || serial > presents.size() || present_waits_fail) return -1;
      present = presents[serial - 1];
    }
    const uint64_t now = time_.Now();
    if (present.shown_ns > now + timeout_ns) {
      time_.SleepUntil(now + timeout_ns);
      return 0;
    }
    time_.SleepUntil(present.shown_ns);
    *submit_ns = present.submit_ns;
    return 1;
  }
  double DisplayRefresh() override { return display_reports_refresh ? display_refresh_hz : 0; }
  bool StartWatcher(std::function<void()> body) override {
    if (!watcher_can_start) return false;
    time_.AddParticipant();
    watcher_ = std::thread([this, body = std::move(body)] {
      body();
      time_.RemoveParticipant();
    });
    return true;
  }
  void JoinWatcher() override {
    // The joining thread takes no part in time meanwhile.
    time_.RemoveParticipant();
    watcher_.join();
    time_.AddParticipant();
  }
  void WaitFor(std::condition_variable&, std::unique_lock<std::mutex>& lock, uint64_t) override {
    lock.unlock();
    time_.SleepUntil(time_.Now() + 100'000);
    lock.lock();
  }

  // Runs the thread body on the calling thread until `stop_at_ns`.
  void Run() {
    vblank_thread_ = std::this_thread::get_id();
    running_.store(true);
    RunVblankThread(*this, running_);
  }

  // Vertical blanks raised in [from, to).
  size_t RaisesBetween(uint64_t from, uint64_t to) const {
    return size_t(std::count_if(raises.begin(), raises.end(), [&](uint64_t t) { return t >= from && t < to; }));
  }

 private:
  void VblankSideWait(uint64_t until) {
    time_.SleepUntil(until);
    if (time_.Now() >= stop_at_ns) running_.store(false);
  }
  // FIFO presentation: the first refresh at least latch_ns after the submit
  // that no earlier image took.
  double PeriodAt(uint64_t time) const {
    return 1e9 / (time >= refresh_change_at_ns ? refresh_after_hz : display_refresh_hz);
  }
  uint64_t ShownTime(uint64_t submit) const {
    const double period = PeriodAt(submit);
    double earliest = double(submit + latch_ns);
    if (!presents.empty()) earliest = std::max(earliest, double(presents.back().shown_ns) + period / 2);
    const double refreshes = std::ceil((earliest - display_phase_ns) / period);
    return uint64_t(display_phase_ns + refreshes * period);
  }

  std::atomic<bool>& running_;
  VirtualTime time_;
  std::mutex mutex_;
  std::thread watcher_;
  std::thread::id vblank_thread_;
};

}  // namespace orvane::pavik_vblank::testing
