#pragma once
// The sound engine's diagnostics ("xact").

#include <spdlog/spdlog.h>

namespace xrt::audio::xact {

spdlog::logger* SoundLog();

}  // namespace xrt::audio::xact
