#include "xrt/base/logging.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "xrt/base/config_text.h"
#include "xrt/base/filesystem.h"

namespace xrt {
namespace {

constexpr std::size_t kEarlyMessages = 1024;
constexpr const char* kConsolePattern = "%^[%H:%M:%S.%e] [%n] [%l]%$ %v";
constexpr const char* kFilePattern = "[%Y-%m-%d %H:%M:%S.%e] [%t] [%n] [%l] %v";

// A log file opened through std::filesystem::path, so that a folder with
// non-ASCII characters works on Windows too.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit FileSink(std::ofstream file) : file_(std::move(file)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    file_.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  void flush_() override { file_.flush(); }

 private:
  std::ofstream file_;
};

struct Category {
  std::string name;
  std::shared_ptr<spdlog::logger> logger;
};

struct State {
  State() {
    console->set_pattern(kConsolePattern);
    destinations = std::make_shared<spdlog::sinks::dist_sink_mt>(
        std::vector<spdlog::sink_ptr>{console, early});
    // Code that logs through spdlog's default logger lands in the same place.
    spdlog::default_logger()->sinks() = {destinations};
  }

  std::mutex mutex;
  std::deque<Category> categories;  // stable addresses; ids are indices
  spdlog::sink_ptr console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  // The latest messages before InitLogging, for the log file; null after it.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> early =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kEarlyMessages);
  spdlog::sink_ptr file;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> destinations;
  spdlog::level::level_enum level = spdlog::level::info;
  std::map<std::string, spdlog::level::level_enum, std::less<>> category_levels;
  std::atomic<bool> level_follows_setting{false};
};

// Function-local so that categories registered during static initialisation
// find it constructed.
State& TheState() {
  static State state;
  return state;
}

spdlog::level::level_enum LevelOf(const State& state, std::string_view category) {
  auto it = state.category_levels.find(category);
  return it != state.category_levels.end() ? it->second : state.level;
}

void ApplyLevels(State& state) {
  for (Category& category : state.categories) {
    if (category.logger) category.logger->set_level(LevelOf(state, category.name));
  }
  spdlog::default_logger()->set_level(state.level);
}

spdlog::logger* LoggerOf(State& state, Category& category) {
  if (!category.logger) {
    category.logger = spdlog::get(category.name);
    if (!category.logger) {
      // The default logger's sinks are the shared destinations (and whatever
      // a test has added to them).
      auto& sinks = spdlog::default_logger()->sinks();
      category.logger = std::make_shared<spdlog::logger>(category.name, sinks.begin(), sinks.end());
      category.logger->set_level(LevelOf(state, category.name));
      category.logger->flush_on(spdlog::level::warn);
      spdlog::register_logger(category.logger);
    }
  }
  return category.logger.get();
}

std::optional<spdlog::level::level_enum> LevelFromWord(std::string_view word) {
  std::string lower;
  for (char c : word) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  using spdlog::level::level_enum;
  static const std::pair<const char*, level_enum> kWords[] = {
      {"trace", level_enum::trace}, {"debug", level_enum::debug},
      {"info", level_enum::info},   {"warn", level_enum::warn},
      {"warning", level_enum::warn}, {"error", level_enum::err},
      {"err", level_enum::err},     {"critical", level_enum::critical},
      {"off", level_enum::off},
  };
  for (const auto& [name, level] : kWords) {
    if (lower == name) return level;
  }
  return std::nullopt;
}

void SetCommonLevel(spdlog::level::level_enum level) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.level = level;
  ApplyLevels(state);
}

// The checks of the log_level setting: the words BuildLogConfig takes.
bool IsLevelWord(std::string_view word) { return LevelFromWord(word).has_value(); }

// The change function of the log_level setting.
void FollowLevelSetting(std::string_view word) {
  if (!TheState().level_follows_setting) return;
  if (std::optional<spdlog::level::level_enum> level = LevelFromWord(word)) SetCommonLevel(*level);
}

std::filesystem::path LogFilePath(const LogConfig& config) {
  if (!config.log_file.empty()) {
    std::filesystem::path path = to_path(config.log_file);
    return path.is_absolute() ? path : filesystem::GetExecutableFolder() / path;
  }
  if (!config.app_name.empty() && !config.log_folder.empty()) {
    return to_path(config.log_folder) / to_path(config.app_name + ".log");
  }
  return {};
}

}  // namespace

namespace cvar {

XRT_DEFINE_SETTING(std::string, log_file, "", "Logging",
                   "The log file (a relative path is taken from the program's folder); empty: "
                   "the application's own log file in its logs folder",
                   FlagRegistrar::lifecycle(Lifecycle::kRestart))
XRT_DEFINE_SETTING(std::string, log_level, "info", "Logging",
                   "How much the log holds: trace, debug, info, warn, error, critical or off",
                   FlagRegistrar::validate(&IsLevelWord),
                   FlagRegistrar::change(&FollowLevelSetting))
XRT_DEFINE_SETTING(bool, log_verbose, false, "Logging",
                   "With log_level info, log everything (trace) instead",
                   FlagRegistrar::lifecycle(Lifecycle::kRestart))

}  // namespace cvar

LogCategoryId RegisterLogCategory(std::string_view name) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  for (size_t i = 0; i < state.categories.size(); ++i) {
    if (state.categories[i].name == name) return static_cast<LogCategoryId>(i);
  }
  state.categories.push_back(Category{std::string(name), nullptr});
  return static_cast<LogCategoryId>(state.categories.size() - 1);
}

spdlog::logger* GetLoggerRaw(LogCategoryId category) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (category < 0 || static_cast<size_t>(category) >= state.categories.size()) {
    return spdlog::default_logger_raw();
  }
  return LoggerOf(state, state.categories[static_cast<size_t>(category)]);
}

spdlog::logger* GetLoggerRaw(std::string_view name) { return GetLoggerRaw(RegisterLogCategory(name)); }

void InitLoggingEarly() {
  if (std::optional<spdlog::level::level_enum> level = LevelFromWord(cvar::log_level())) {
    SetCommonLevel(*level);
  }
}

std::map<std::string, std::string> ParseCategoryLevelsFromConfig(
    const std::filesystem::path& config_path) {
  std::map<std::string, std::string> levels;
  std::optional<std::string> text = config_text::ReadFile(config_path);
  if (!text) return levels;
  for (const config_text::Line& line : config_text::ReadLines(*text)) {
    if (line.kind != config_text::Line::Kind::kAssignment ||
        !config_text::SameName(line.section, "log_levels")) {
      continue;
    }
    if (line.value) {
      levels[line.key] = *line.value;
    } else {
      XRT_LOG_WARN(GetLoggerRaw("core"), "{}:{}: the level of category {} is not a word; ignored",
                   path_to_utf8(config_path), line.number, line.key);
    }
  }
  return levels;
}

LogConfig BuildLogConfig(std::optional<std::string_view> log_file, std::string_view level,
                         const std::map<std::string, std::string>& category_levels) {
  LogConfig config;
  if (log_file) config.log_file = std::string(*log_file);
  if (std::optional<spdlog::level::level_enum> common = LevelFromWord(level)) {
    config.level = *common;
  } else {
    XRT_LOG_WARN(GetLoggerRaw("core"), "Unknown log level '{}'; logging at info", level);
  }
  for (const auto& [category, word] : category_levels) {
    if (std::optional<spdlog::level::level_enum> category_level = LevelFromWord(word)) {
      config.category_levels[category] = *category_level;
    } else {
      XRT_LOG_WARN(GetLoggerRaw("core"), "Unknown log level '{}' for category {}; ignored", word,
                   category);
    }
  }
  return config;
}

void InitLogging(const LogConfig& config) {
  const std::filesystem::path path = LogFilePath(config);
  std::string failure;
  spdlog::sink_ptr file;
  if (!path.empty()) {
    std::error_code ignored;  // a missing folder shows as the open's failure
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (stream) {
      file = std::make_shared<FileSink>(std::move(stream));
      file->set_pattern(kFilePattern);
    } else {
      failure = std::generic_category().message(errno);
    }
  }

  State& state = TheState();
  {
    std::lock_guard lock(state.mutex);
    if (state.file) state.destinations->remove_sink(state.file);
    state.file = file;
    if (state.early) {
      if (file) {
        for (const auto& message : state.early->last_raw()) file->log(message);
      }
      state.destinations->remove_sink(state.early);
      state.early.reset();
    }
    if (file) state.destinations->add_sink(file);
    state.level = config.level;
    state.category_levels = config.category_levels;
    ApplyLevels(state);
  }
  // Buffered lines reach the file within a second even if the process dies.
  spdlog::flush_every(std::chrono::seconds(1));

  if (!failure.empty()) {
    XRT_LOG_ERROR(GetLoggerRaw("core"), "Cannot open the log file {}: {}", path_to_utf8(path),
                  failure);
  }
}

void RegisterLogLevelCallback() { TheState().level_follows_setting = true; }

void AddSink(std::shared_ptr<spdlog::sinks::sink> sink) { TheState().destinations->add_sink(std::move(sink)); }

void FlushLogging() { TheState().destinations->flush(); }

}  // namespace xrt
