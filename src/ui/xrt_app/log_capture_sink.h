#pragma once
// Keeps the latest log messages of the whole process in memory for the log
// console (the backtick key): an spdlog sink that every logger reaches once
// it is added to the logging (xrt::AddSink), read through the console's
// LogRing interface.

#include <spdlog/sinks/base_sink.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "xrt/ui/log_ring.h"

namespace xrt {

struct LogEntry {
  int level = 2;  // spdlog's: 0 trace ... 5 critical
  std::string logger_name;
  std::string line;  // as formatted, without line ends at the end
};

class LogCaptureSink final : public spdlog::sinks::base_sink<std::mutex>, public ui::LogRing {
 public:
  static constexpr uint64_t kCapacity = 2048;

  LogCaptureSink() = default;

  struct Snapshot {
    uint64_t count = 0;
    uint64_t write_index = 0;
    uint64_t total = 0;
    std::vector<LogEntry> entries;  // the valid entries, oldest first
  };
  Snapshot Read() const;

  uint64_t ReadSince(uint64_t seen, std::vector<ui::LogRingEntry>& out) const override;

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override {}

 private:
  std::array<LogEntry, kCapacity> entries_{};
  uint64_t write_index_ = 0;
  uint64_t count_ = 0;
  uint64_t total_ = 0;
  // Guards the ring against its readers; taken inside the base sink's mutex.
  mutable std::mutex ring_mutex_;
};

}  // namespace xrt
