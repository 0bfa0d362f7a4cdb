/*
 * Holds the process-wide renderer link; the release store and acquire load let a thread that sees
 * the pointer also see the link's construction.
 */
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"

#include <atomic>

namespace pavik::gpu {

namespace {
std::atomic<HookRendererLink*> g_hook_renderer_link{nullptr};
}  // namespace

void SetHookRendererLink(HookRendererLink* link) {
  g_hook_renderer_link.store(link, std::memory_order_release);
}

HookRendererLink* ActiveHookRendererLink() {
  return g_hook_renderer_link.load(std::memory_order_acquire);
}

}  // namespace pavik::gpu
