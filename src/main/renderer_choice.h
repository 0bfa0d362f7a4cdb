#pragma once
// Which renderer draws the game: the runtime's emulated GPU plug-in
// ("default") or the built-in Pavik renderer ("pavik"), chosen by the
// setting orvane_renderer and fixed for the process at the first question.
//
// Callers on hot paths read the cache byte first and ask only while it is 0:
//
//   const int8_t cached = orvane::renderer_is_pavik_cache.load(std::memory_order_relaxed);
//   const bool pavik = cached != 0 ? cached > 0 : orvane::RendererIsPavik();

#include <atomic>
#include <cstdint>
#include <string>

#include "xrt/base/setting.h"

namespace orvane {

// 1: the Pavik renderer is chosen; -1: it is not; 0: not yet known.
extern std::atomic<int8_t> renderer_is_pavik_cache;

// The answer, evaluated once per process (thread-safe).
bool RendererIsPavik();
// The setting as it stands: true exactly when its text is "pavik".
bool ComputeRendererIsPavik();

XRT_DECLARE_SETTING(std::string, orvane_renderer)

}  // namespace orvane
