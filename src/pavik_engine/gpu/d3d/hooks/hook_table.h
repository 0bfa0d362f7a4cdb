#pragma once
// The switchboard between the game's Direct3D routines and the host hooks.
// HookTable holds the 45 hooks that the plug-in libraries reach in binding
// order (the slot numbers are an interface); the program's two exports hand
// it out. Every hook has the recompiled-routine form: arguments in r3..r10
// (low 32 bits) and f1..f6, the result in r3.

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr int32_t kHookCount = 45;
using HookFunction = RecompiledFunction;

extern const std::array<HookFunction, kHookCount> HookTable;
// The hook each slot stands for, by name.
extern const std::array<std::string_view, kHookCount> kHookNames;

// The renderer flag, one process-wide byte: 0 not yet known, +1 the Pavik
// renderer is chosen, -1 it is not. The first reader that finds 0 asks the
// program's one-time decision, which stores +1 or -1 here; the value then
// never changes. Read in line, as every guest call of a library routine
// asks it.
inline std::atomic<int8_t> renderer_is_pavik_cache{0};
// The program's decision (thread-safe, once per process); given before any
// image can call a hook.
inline std::atomic<bool (*)()> g_renderer_decision{nullptr};
inline void SetRendererDecision(bool (*decide)()) { g_renderer_decision.store(decide, std::memory_order_release); }
inline void SetPavikRendererChosen(bool chosen) {
  renderer_is_pavik_cache.store(chosen ? 1 : -1, std::memory_order_relaxed);
}
inline bool PavikRendererChosen() {
  const int8_t known = renderer_is_pavik_cache.load(std::memory_order_relaxed);
  if (known != 0) [[likely]] return known > 0;
  bool (*const decide)() = g_renderer_decision.load(std::memory_order_acquire);
  if (decide == nullptr) return false;
  const bool pavik = decide();
  SetPavikRendererChosen(pavik);
  return pavik;
}

// A routine that returns at once and changes nothing.
void EmptyGuestFunction(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu

#if defined(_WIN32)
#define ORVANE_PROGRAM_EXPORT __declspec(dllexport)
#else
#define ORVANE_PROGRAM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Writes 45 to *count (when count is not null) and returns the hook table,
// or null when the Pavik renderer is not chosen.
ORVANE_PROGRAM_EXPORT const pavik::gpu::HookFunction* OrvanePavikEntries(int32_t* count);
// Calls slot `slot` (below 45) with `free_routine` as the calling thread's
// free routine for the length of the call.
ORVANE_PROGRAM_EXPORT void OrvanePavikCallWithFree(uint32_t slot, PPCContext& ctx, uint8_t* base,
                                                   pavik::gpu::HookFunction free_routine);
}
