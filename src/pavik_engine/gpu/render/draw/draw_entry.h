#pragma once
// What the renderer asks of the draw path: its pipeline layout at device
// creation, the pipeline list and its pre-build, the captured draws, clears
// and resolves the render thread hands it, the conversions recorded before
// a submit, the per-frame and per-slot steps, and the notes the hooks give
// it. The draw path installs its link before the device is created; while
// none is installed nothing is built, drawn, converted or released, and
// every step is skipped. Unless a member says otherwise it runs on the
// render thread with the Video's device mutex held.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/draw_call.h"

struct ShaderCacheEntry;

namespace pavik::gpu {

class Video;

class DrawPathLink {
 public:
  virtual ~DrawPathLink() = default;
  // Builds the draw pipeline layout into video.drawPath; false (after its
  // own error line) fails the device creation.
  virtual bool BuildDrawLayout(Video& video) = 0;
  // Reads the persistent pipeline list and starts the pre-build threads.
  virtual void LoadPipelineList() = 0;
  // Stops the pre-build threads and waits until none runs.
  virtual void StopPipelinePrebuild() = 0;
  // Records the frame's pending stream and texture conversions into the
  // current command list.
  virtual void FlushPendingConversions(Video& video) = 0;
  // After `slot` retired: copies its memory-export results to guest memory.
  virtual void CopyMemExportReadbacks(uint32_t slot) = 0;
  // Hands the stream-cache buffers that ended in `slot` to the Video's
  // deferred releases.
  virtual void ReleaseStreamCacheFrame(uint32_t slot) = 0;
  virtual void DrawStateLocked(const uint8_t* image, const DrawCall* call,
                               const ConstantUploadHint* hint) = 0;
  virtual void ClearStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                                const float* colour, float depth, uint32_t stencil) = 0;
  virtual void ResolveStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                                  uint32_t dest_texture, const uint8_t* fetch_constant, int32_t x,
                                  int32_t y, uint32_t level, uint32_t slice, const float* colour,
                                  float depth, uint32_t stencil) = 0;
  // The swap's per-frame step of the draw path, before the present.
  virtual void AdvanceStreamCacheFrameLocked() = 0;
  // A shader the game created, noted for the pipeline pre-build (any thread).
  virtual void QueueShaderForPrebuild(const ShaderCacheEntry* entry) = 0;
  // The address stops being the draw path's current stream source.
  virtual void ForgetStreamSource(uint32_t address) = 0;
};

void SetDrawPathLink(DrawPathLink* link);
DrawPathLink* ActiveDrawPathLink();

// Draws one captured draw (`image`: the 12,888-byte device image) into the
// render thread's open command list. With a hint the constant upload
// compares only the groups the hint's masks mark.
void DrawStateLocked(const uint8_t* image, const DrawCall* call, const ConstantUploadHint* hint);
// Clears the targets the flags select, as the image's target state gives them.
void ClearStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                      const float* colour, float depth, uint32_t stencil);
// Copies the source surface into the destination texture (`fetch_constant`:
// its 24 bytes as they lie in guest memory, or null) and applies the clears
// the flags ask for.
void ResolveStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                        uint32_t dest_texture, const uint8_t* fetch_constant, int32_t x, int32_t y,
                        uint32_t level, uint32_t slice, const float* colour, float depth,
                        uint32_t stencil);

// The per-frame step of the vertex stream cache; once per frame, by the
// swap's frame closure.
void AdvanceStreamCacheFrameLocked();

// Notes a created shader's row for the pipeline pre-build.
void QueueShaderForPrebuild(const ShaderCacheEntry* entry);
// A destroyed vertex declaration or buffer is no stream source any more.
void ForgetStreamSource(uint32_t address);

// Increments the process-wide draw serial and returns it: two consecutive
// serials mean that no other draw ran in between.
uint64_t NextDrawSerial();

// The change hint of the draw that runs; written by the render thread
// around each queued draw and read by the draw path while it runs.
DrawChangeHint& CurrentDrawChangeHint();

}  // namespace pavik::gpu
