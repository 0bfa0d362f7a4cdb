/*
 * Captures log output by adding one shared sink to the registered spdlog loggers and lowering
 * their level to trace, so that no line is filtered out by a logger. Queries go through the sink,
 * which copies its lines out under its own lock. Destruction takes the sink out of the loggers
 * again.
 */
#include "xrt/testkit/log_recorder.h"

#include <algorithm>

#include "xrt/base/logging.h"

namespace xrt::testkit {

class LogRecorder::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogLine> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // base_sink already holds mutex_ here, so locking again would deadlock. The message only views
    // its text, hence the copies.
    lines_.push_back(LogLine{std::string(msg.logger_name.begin(), msg.logger_name.end()),
                             msg.level, std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}

 private:
  std::vector<LogLine> lines_;
};

LogRecorder::LogRecorder() : sink_(std::make_shared<Sink>()) {
  // The runtime's own categories, so they exist before the first line.
  for (const char* name : {"core", "cpu"}) GetLoggerRaw(name);
  spdlog::apply_all([this](const std::shared_ptr<spdlog::logger>& logger) {
    logger->sinks().push_back(sink_);
    logger->set_level(spdlog::level::trace);
    // The names show whether the default logger already has the sink; adding it twice would record
    // its lines twice.
    attached_.push_back(logger->name());
  });
  // Categories created later take the default logger's sinks.
  if (std::find(attached_.begin(), attached_.end(), spdlog::default_logger()->name()) ==
      attached_.end()) {
    spdlog::default_logger()->sinks().push_back(sink_);
  }
}

LogRecorder::~LogRecorder() {
  // The default logger may not be registered, so it is handled apart; a second removal finds
  // nothing.
  auto& defaults = spdlog::default_logger()->sinks();
  defaults.erase(std::remove(defaults.begin(), defaults.end(), sink_), defaults.end());
  spdlog::apply_all([this](const std::shared_ptr<spdlog::logger>& logger) {
    auto& sinks = logger->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  });
}

std::vector<LogLine> LogRecorder::lines() const { return sink_->lines(); }
void LogRecorder::Clear() { sink_->Clear(); }

bool LogRecorder::Contains(const std::string& text) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const LogLine& line) { return line.text.find(text) != std::string::npos; });
}

}  // namespace xrt::testkit
