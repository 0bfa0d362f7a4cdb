/*
 * Turns a text setting into one number when latched and keeps it in an atomic, so AnisotropyLevel
 * costs a load instead of a parse.
 */
#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(std::string, pavik_anisotropic_filtering, "Game", "Orvane/Pavik",
                   "Anisotropic texture filtering: the game's own, or at least 2x, 4x, 8x or 16x.",
                   xrt::cvar::FlagRegistrar::allowed({"Game", "2x", "4x", "8x", "16x"}))

namespace {

std::atomic<uint32_t> g_level{1};

}  // namespace

void LatchAnisotropy() {
  const std::string text = pavik_anisotropic_filtering();
  // atoi stops at the first non-digit: "16x" gives 16, while "Game" gives 0 and so level 1.
  const int level = std::atoi(text.c_str());
  g_level.store(level < 2 ? 1u : uint32_t(level), std::memory_order_relaxed);
}

uint32_t AnisotropyLevel() { return g_level.load(std::memory_order_relaxed); }

}  // namespace pavik::gpu
