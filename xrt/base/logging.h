#pragma once
// Log categories of the runtime and of the code that runs on it. Each category
// is one spdlog logger; every call carries its source file, line and function.
//
// All categories write to one shared set of destinations. Until InitLogging
// that is the standard error stream, and the latest messages are also kept so
// that the log file receives them once it is opened. InitLogging adds the log
// file and sets the levels; categories made earlier, even during static
// initialisation, take part from then on like the ones made later.

#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xrt/base/setting.h"

namespace xrt {

using LogCategoryId = int;

// Registers a category (safe during static initialisation) and returns its id.
// Registering a known name again returns the same id.
LogCategoryId RegisterLogCategory(std::string_view name);

// The logger of a category, created on first use. Never null.
spdlog::logger* GetLoggerRaw(LogCategoryId category);
spdlog::logger* GetLoggerRaw(std::string_view name);

// The program's own category, which code of every component writes to.
inline spdlog::logger* CoreLog() {
  static spdlog::logger* const logger = GetLoggerRaw("core");
  return logger;
}

struct LogConfig {
  // The log file (UTF-8; a relative path is taken from the executable's
  // folder). When empty, the file is "<app_name>.log" in log_folder, if both
  // are given; otherwise there is no log file.
  std::string log_file;
  std::string app_name;
  std::string log_folder;
  spdlog::level::level_enum level = spdlog::level::info;
  // Levels of single categories, by category name, in place of `level`.
  std::map<std::string, spdlog::level::level_enum, std::less<>> category_levels;
};

// Applies the log_level setting as given on the command line or in the
// environment, before any settings file has been read.
void InitLoggingEarly();

// The levels of single categories that a settings file gives in its
// [log_levels] table, one "category = level" line each. Empty when the file
// does not exist or has no such table.
std::map<std::string, std::string> ParseCategoryLevelsFromConfig(
    const std::filesystem::path& config_path);

// A log configuration from the settings' texts. Level words are those of the
// log_level setting, in any case ("warning" and "err" also do); an unknown
// word is reported and leaves the level at info, or the category at the
// common level.
LogConfig BuildLogConfig(std::optional<std::string_view> log_file, std::string_view level,
                         const std::map<std::string, std::string>& category_levels);

// Opens the log file (emptied, with the messages kept since the start written
// first) and sets every category's level. A log file that cannot be opened is
// reported on the remaining destinations.
void InitLogging(const LogConfig& config);

// From now on an assignment of the log_level setting changes the common level
// at once.
void RegisterLogLevelCallback();

// Every later message of every category also reaches `sink`.
void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);

// Writes out whatever the destinations still buffer.
void FlushLogging();

namespace cvar {
XRT_DECLARE_SETTING(std::string, log_file)
XRT_DECLARE_SETTING(std::string, log_level)
XRT_DECLARE_SETTING(bool, log_verbose)
}  // namespace cvar

}  // namespace xrt

#define XRT_LOG(logger, level, ...) SPDLOG_LOGGER_CALL((logger), (level), __VA_ARGS__)
#define XRT_LOG_TRACE(logger, ...) XRT_LOG(logger, spdlog::level::trace, __VA_ARGS__)
#define XRT_LOG_DEBUG(logger, ...) XRT_LOG(logger, spdlog::level::debug, __VA_ARGS__)
#define XRT_LOG_INFO(logger, ...) XRT_LOG(logger, spdlog::level::info, __VA_ARGS__)
#define XRT_LOG_WARN(logger, ...) XRT_LOG(logger, spdlog::level::warn, __VA_ARGS__)
#define XRT_LOG_ERROR(logger, ...) XRT_LOG(logger, spdlog::level::err, __VA_ARGS__)
#define XRT_LOG_CRITICAL(logger, ...) XRT_LOG(logger, spdlog::level::critical, __VA_ARGS__)
