#pragma once
// Log categories of the runtime and of the code that runs on it. Each category
// is one spdlog logger; every call carries its source file, line and function.

#include <spdlog/spdlog.h>

#include <string_view>

namespace xrt {

// Registers a category (safe during static initialisation) and returns its id.
// Registering a known name again returns the same id.
int RegisterLogCategory(std::string_view name);

// The logger of a category, created on first use. Never null.
spdlog::logger* GetLoggerRaw(int category);
spdlog::logger* GetLoggerRaw(std::string_view name);

}  // namespace xrt

#define XRT_LOG(logger, level, ...) SPDLOG_LOGGER_CALL((logger), (level), __VA_ARGS__)
#define XRT_LOG_TRACE(logger, ...) XRT_LOG(logger, spdlog::level::trace, __VA_ARGS__)
#define XRT_LOG_DEBUG(logger, ...) XRT_LOG(logger, spdlog::level::debug, __VA_ARGS__)
#define XRT_LOG_INFO(logger, ...) XRT_LOG(logger, spdlog::level::info, __VA_ARGS__)
#define XRT_LOG_WARN(logger, ...) XRT_LOG(logger, spdlog::level::warn, __VA_ARGS__)
#define XRT_LOG_ERROR(logger, ...) XRT_LOG(logger, spdlog::level::err, __VA_ARGS__)
#define XRT_LOG_CRITICAL(logger, ...) XRT_LOG(logger, spdlog::level::critical, __VA_ARGS__)
