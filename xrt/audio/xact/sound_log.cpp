/*
 * Fetches the "xact" logger once, at the first call, and keeps the pointer.
 */
#include "xrt/audio/xact/sound_log.h"

#include "xrt/base/logging.h"

namespace xrt::audio::xact {

spdlog::logger* SoundLog() {
  static spdlog::logger* logger = GetLoggerRaw("xact");
  return logger;
}

}  // namespace xrt::audio::xact
