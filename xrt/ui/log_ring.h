#pragma once
// The latest log messages of the process as the console dialog reads them:
// the log capture sink that keeps them implements this.

#include <cstdint>
#include <string>
#include <vector>

namespace xrt::ui {

struct LogRingEntry {
  int level = 2;  // spdlog's: 0 trace ... 5 critical
  std::string logger;
  std::string line;
};

class LogRing {
 public:
  virtual ~LogRing() = default;
  // Appends to `out`, oldest first, the messages captured after the first
  // `seen` ones of all ever captured, as far as the ring still holds them,
  // and returns how many have been captured in all. Any thread.
  virtual uint64_t ReadSince(uint64_t seen, std::vector<LogRingEntry>& out) const = 0;
};

}  // namespace xrt::ui
