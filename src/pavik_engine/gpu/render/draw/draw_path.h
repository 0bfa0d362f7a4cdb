#pragma once
// The draw path as the renderer reaches it: the link that joins the draw
// spine, the clears and resolves, the stream cache's steps, the pending
// conversions, the memory-export readbacks and the pipelines' layout, list
// and pre-build. Installed before the Video's device is created.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/draw_entry.h"

namespace pavik::gpu {

class DrawPath final : public DrawPathLink {
 public:
  bool BuildDrawLayout(Video& video) override;
  void LoadPipelineList() override;
  void StopPipelinePrebuild() override;
  void FlushPendingConversions(Video& video) override;
  void CopyMemExportReadbacks(uint32_t slot) override;
  void ReleaseStreamCacheFrame(uint32_t slot) override;
  void DrawStateLocked(const uint8_t* image, const DrawCall* call, const ConstantUploadHint* hint) override;
  void ClearStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, const float* colour,
                        float depth, uint32_t stencil) override;
  void ResolveStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, uint32_t dest_texture,
                          const uint8_t* fetch_constant, int32_t x, int32_t y, uint32_t level, uint32_t slice,
                          const float* colour, float depth, uint32_t stencil) override;
  void AdvanceStreamCacheFrameLocked() override;
  void QueueShaderForPrebuild(const ShaderCacheEntry* entry) override;
  void ForgetStreamSource(uint32_t address) override;
};

// The stream cache's figures for the memory report.
struct StreamCacheFigures {
  uint64_t chunkBytes = 0;      // all buffer chunks the cache has made
  uint64_t cachedBytes = 0;     // held by cached vertex and index copies
  uint64_t cachedStreams = 0;   // vertex streams with a copy
  uint64_t indexRanges = 0;     // index-range cache entries
};
void StreamCacheMemory(StreamCacheFigures& out);

// The process's draw path.
DrawPath& ProcessDrawPath();
// Installs the process's draw path as the renderer's link.
void InstallDrawPath();

}  // namespace pavik::gpu
