/*
 * Formats each log message into a fixed ring that overwrites its oldest entry when full. Readers
 * copy entries out under the ring's own mutex, either all of them or those after a running total
 * they got from their last call.
 */
#include "src/ui/xrt_app/log_capture_sink.h"

#include <algorithm>

namespace xrt {

void LogCaptureSink::sink_it_(const spdlog::details::log_msg& message) {
  std::string logger_name(message.logger_name.begin(), message.logger_name.end());
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  std::string line(formatted.data(), formatted.size());
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();

  std::lock_guard lock(ring_mutex_);
  entries_[write_index_] =
      LogEntry{static_cast<int>(message.level), std::move(logger_name), std::move(line)};
  // The mask wraps 2047 to 0 and needs a capacity that is a power of two.
  write_index_ = (write_index_ + 1) & (kCapacity - 1);
  if (count_ < kCapacity) ++count_;
  ++total_;
}

LogCaptureSink::Snapshot LogCaptureSink::Read() const {
  std::lock_guard lock(ring_mutex_);
  Snapshot snapshot{count_, write_index_, total_, {}};
  snapshot.entries.reserve(count_);
  for (uint64_t i = 0; i < count_; ++i) {
    // Adding the capacity first keeps the unsigned index from wrapping below zero.
    snapshot.entries.push_back(entries_[(write_index_ + kCapacity - count_ + i) % kCapacity]);
  }
  return snapshot;
}

uint64_t LogCaptureSink::ReadSince(uint64_t seen, std::vector<ui::LogRingEntry>& out) const {
  std::lock_guard lock(ring_mutex_);
  // The ring holds the last `count_` of `total_` messages.
  const uint64_t first_held = total_ - count_;
  // A reader that fell behind resumes at the oldest entry held.
  for (uint64_t n = std::max(seen, first_held); n < total_; ++n) {
    const LogEntry& entry = entries_[(write_index_ + kCapacity - (total_ - n)) % kCapacity];
    out.push_back(ui::LogRingEntry{entry.level, entry.logger_name, entry.line});
  }
  return total_;
}

}  // namespace xrt
