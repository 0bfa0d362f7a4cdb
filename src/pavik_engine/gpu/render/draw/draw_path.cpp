#include "src/pavik_engine/gpu/render/draw/draw_path.h"

#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/draw_state.h"
#include "src/pavik_engine/gpu/render/draw/geometry/clears.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_range_cache.h"
#include "src/pavik_engine/gpu/render/draw/geometry/resolves.h"
#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/pipeline/draw_layout.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"

namespace pavik::gpu {

bool DrawPath::BuildDrawLayout(Video& video) { return ::pavik::gpu::BuildDrawLayout(video); }

void DrawPath::LoadPipelineList() { ::pavik::gpu::LoadPipelineList(); }

void DrawPath::StopPipelinePrebuild() { ::pavik::gpu::StopPipelinePrebuild(); }

void DrawPath::FlushPendingConversions(Video&) { ::pavik::gpu::FlushPendingConversions(); }

void DrawPath::CopyMemExportReadbacks(uint32_t slot) { ::pavik::gpu::CopyMemExportReadbacks(slot); }

void DrawPath::ReleaseStreamCacheFrame(uint32_t slot) { ::pavik::gpu::ReleaseStreamCacheFrame(slot); }

void DrawPath::DrawStateLocked(const uint8_t* image, const DrawCall* call, const ConstantUploadHint* hint) {
  if (call != nullptr) RunDrawStateLocked(image, *call, hint);
}

void DrawPath::ClearStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, const float* colour,
                                float depth, uint32_t stencil) {
  RunClearLocked(image, flags, rect, colour, depth, stencil);
}

void DrawPath::ResolveStateLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect,
                                  uint32_t dest_texture, const uint8_t* fetch_constant, int32_t x, int32_t y,
                                  uint32_t level, uint32_t slice, const float* colour, float depth,
                                  uint32_t stencil) {
  RunResolveLocked(image, flags, rect, dest_texture, fetch_constant, x, y, level, slice, colour, depth, stencil);
}

// The swap's frame steps of the draw path: the pipeline list reaches the
// disk when something was appended a while ago, then the stream cache's
// frame step. The draw path's account of the swap has the swap's render-
// thread closure commit the pipeline list itself; the closure's own list of
// steps runs the texture, stream-cache and resolution-scale steps and has no
// commit. The commit is made here, in the one step of the draw path that the
// closure runs each frame, so both readings keep one commit check per swap on
// the render thread.
void DrawPath::AdvanceStreamCacheFrameLocked() {
  CommitPipelineListIfDue();
  StreamCacheFrameStep();
}

void DrawPath::QueueShaderForPrebuild(const ShaderCacheEntry* entry) { QueueShaderForPipelinePrebuild(entry); }

void DrawPath::ForgetStreamSource(uint32_t address) { ForgetDeclaration(address); }

void StreamCacheMemory(StreamCacheFigures& out) {
  const StreamCache& cache = ProcessStreamCache();
  out.chunkBytes = cache.ChunkBytes();
  out.cachedBytes = cache.TotalBytes();
  out.cachedStreams = cache.CachedStreamCount();
  out.indexRanges = IndexRangeCount();
}

DrawPath& ProcessDrawPath() {
  static DrawPath path;
  return path;
}

void InstallDrawPath() { SetDrawPathLink(&ProcessDrawPath()); }

}  // namespace pavik::gpu
