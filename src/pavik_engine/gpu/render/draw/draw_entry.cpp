/*
 * Forwards the renderer's draws, clears, resolves and notes to whichever draw path is installed,
 * and drops them while there is none. The link pointer is atomic because shader notes may come
 * from any thread; the serial and the change hint are plain globals of the render thread.
 */
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"

#include <atomic>

namespace pavik::gpu {

namespace {

std::atomic<DrawPathLink*> g_link{nullptr};
// Only the render thread draws, so the serial and the hint need no lock.
// 0 is never handed out: callers use it for a draw without a serial.
uint64_t g_draw_serial = 1;
DrawChangeHint g_change_hint;

}  // namespace

// The release store pairs with the acquire load below, so a thread that sees the link also sees
// what was written before it was installed. The link isn't owned here and must outlive calls
// through it.
void SetDrawPathLink(DrawPathLink* link) { g_link.store(link, std::memory_order_release); }

DrawPathLink* ActiveDrawPathLink() { return g_link.load(std::memory_order_acquire); }

void DrawStateLocked(const uint8_t* image, const DrawCall* call, const ConstantUploadHint* hint) {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->DrawStateLocked(image, call, hint);
}

void ClearStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                      const float* colour, float depth, uint32_t stencil) {
  if (DrawPathLink* link = ActiveDrawPathLink()) {
    link->ClearStateLocked(image, flags, rect, colour, depth, stencil);
  }
}

void ResolveStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                        uint32_t dest_texture, const uint8_t* fetch_constant, int32_t x, int32_t y,
                        uint32_t level, uint32_t slice, const float* colour, float depth,
                        uint32_t stencil) {
  if (DrawPathLink* link = ActiveDrawPathLink()) {
    link->ResolveStateLocked(image, flags, rect, dest_texture, fetch_constant, x, y, level, slice,
                             colour, depth, stencil);
  }
}

void AdvanceStreamCacheFrameLocked() {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->AdvanceStreamCacheFrameLocked();
}

void QueueShaderForPrebuild(const ShaderCacheEntry* entry) {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->QueueShaderForPrebuild(entry);
}

void ForgetStreamSource(uint32_t address) {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->ForgetStreamSource(address);
}

// Increments before returning, so the first serial is 2.
uint64_t NextDrawSerial() { return ++g_draw_serial; }

// Returns the shared object itself, so whatever is written stays until it is overwritten.
DrawChangeHint& CurrentDrawChangeHint() { return g_change_hint; }

}  // namespace pavik::gpu
