/*
 * Ties each change a test makes, whether a folder on disk, an environment variable or an added log
 * sink, to an object whose destructor undoes it at the end of the scope. The three classes that do
 * this can't be copied, since a copy would undo the same change a second time. The file helpers
 * open binary streams, so line ends pass through unchanged on Windows as well.
 */
#pragma once
// Small helpers of the base tests: a scratch folder, whole-file reads and
// writes, environment variables for one test, and a recorder of log lines.

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "xrt/base/logging.h"

namespace xrt::test {

class TempDir {
 public:
  TempDir() {
    // Two random numbers in the name keep apart the folders of tests that run at the same time.
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("xrt_base_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value makes _putenv_s remove the variable, so on Windows an empty string and no value
  // have the same effect.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

// Sets (or, with nothing, removes) an environment variable for its lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // The old value is copied before the change, because changing the environment may invalidate
    // the pointer that getenv returned.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    SetEnvironment(name_, value);
  }
  ~ScopedEnvironment() { SetEnvironment(name_, old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Records the messages of one log category while it exists.
class CapturedLog {
 public:
  explicit CapturedLog(std::string_view category)
      : logger_(GetLoggerRaw(category)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~CapturedLog() {
    auto& sinks = logger_->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  bool Contains(const std::string& text) const {
    std::lock_guard lock(sink_->mutex);
    return std::any_of(sink_->lines.begin(), sink_->lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    // base_sink holds its own mutex around sink_it_; this second one is open to Contains, so a
    // test can search the lines while other threads log.
    std::mutex mutex;
    std::vector<std::string> lines;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(mutex);
      // The payload is a view that lasts only for this call, so its text is copied.
      lines.emplace_back(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}
  };

  spdlog::logger* logger_;
  std::shared_ptr<Sink> sink_;
};

}  // namespace xrt::test
