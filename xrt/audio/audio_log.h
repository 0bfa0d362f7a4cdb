#pragma once
// The sound system's log category.

#include "xrt/base/logging.h"

namespace xrt::audio {

inline spdlog::logger* AudioLog() {
  static spdlog::logger* const logger = GetLoggerRaw("audio");
  return logger;
}

}  // namespace xrt::audio
