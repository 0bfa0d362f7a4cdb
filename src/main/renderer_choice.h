#pragma once
// Which renderer draws the game: the runtime's emulated GPU plug-in
// ("default") or the built-in Pavik renderer ("pavik"), chosen by the
// setting orvane_renderer and fixed for the process at the first question.
// The answer goes into the renderer flag that the hook entries and the
// program's exports read first (pavik::gpu::PavikRendererChosen), and they
// ask this only while that flag is 0.

#include <string>

#include "xrt/base/setting.h"

namespace orvane {

// The answer, evaluated once per process (thread-safe).
bool RendererIsPavik();
// The setting as it stands: true exactly when its text is "pavik".
bool ComputeRendererIsPavik();

XRT_DECLARE_SETTING(std::string, orvane_renderer)

}  // namespace orvane
