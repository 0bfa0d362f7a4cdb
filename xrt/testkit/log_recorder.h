#pragma once
// Records what the runtime's loggers write while it exists.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xrt::testkit {

struct LogLine {
  std::string logger;
  spdlog::level::level_enum level;
  std::string text;
};

class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<LogLine> lines() const;
  void Clear();
  // True when some line contains `text`.
  bool Contains(const std::string& text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  std::vector<std::string> attached_;
};

}  // namespace xrt::testkit
