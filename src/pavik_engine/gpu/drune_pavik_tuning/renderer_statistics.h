#pragma once
// What the renderer's enhancements and fall-backs do, counted where it
// happens and written every ten seconds of game frames as a block of "core"
// log lines by StatsGameFrame; and the one-frame resolve trace.

#include <atomic>
#include <cstdint>
#include <string>

namespace drune::pavik_gpu {

// --- counting (no locks; callable from the threads named in each) -------------

void CountDraw(bool reused);
void CountStreamCheck(uint64_t bytes, bool stale, bool repeat);
void CountStreamMemoHit(uint64_t bytes);
void CountKick();
void CountFenceQuery();
void AddStaleFoundLate(uint64_t n);
void AddTexturesReleasedUnderReserve(uint64_t n);
// 0: a draw with specialised bools; 1: such a draw on the generic pipeline
// while its own was built; other: a specialised pipeline built.
void CountBoolSpec(int kind);
void CountTessGrid(uint64_t corners, uint64_t grid_vertices);
// 0: from an immediate capture; 1: replayed from a recorded command buffer.
void CountDrawSource(int kind);
void CountStoreCardCopy(uint64_t bytes, bool proven);
void CountStoreCardVerifyMismatch();
// 0 proven, 1 hashed, 2 dynamic re-upload not made, 3 changed under clean
// cards; 0 and 2 add `bytes` to the bytes not read.
void CountStoreCardTextureCheck(uint64_t bytes, int kind);
// 0: a texture hash; 1: a dynamic re-upload.
void CountTextureHash(uint64_t bytes, int kind);
void CountDrawKind(bool is_depth_only, bool without_alpha_test, bool writes_nothing, bool writes_part);
void CountDepthOnlyDrawnWithoutShader();
void CountDepthWordsViewBind(bool own_texture);
void CountDepthFloatTargetBind();
void CountColourResolveDrawn();
void CountResolveSkipped(bool depth);
// 0: a depth resolve without its words; 1: words written late; 2: read stale.
void CountLazyDepthWords(int kind);
// 0: a list submitted at a kick; 1: by the cleaner thread; 2: by the render
// thread.
void CountUploadRingClean(int kind);
void CountUploadRingCleanedBytes(uint64_t bytes);
void CountExponentAdjust(int exponent);
void CountFurShell(bool drawn);
void CountHeaderVsDevice(uint32_t dword_mask);
void CountDeviceSwizzleDiff(uint32_t frame);
// 0 resolve not drawn, 1 bind of a target's image, 2 image taken at a whole
// clear, 3 resolve drawn after all, 4 of those one from a taken image, 5 lost.
void CountDepthHandover(int index);

// --- frames ------------------------------------------------------------------

// One game frame (game thread): the period statistics and, once ten seconds
// have passed since the period began, the report.
void StatsGameFrame();
// The same at a given monotonic time.
void StatsGameFrameAt(uint64_t now_ns);

// The report's line of the capture hand-off (its snapshot deltas), which
// the renderer installs when it starts; without it the line is left out.
using ReportText = std::string (*)();
void SetCaptureStatsText(ReportText text);

// Once per render frame: decides whether this frame is traced
// (drune_pavik_diag_resolve_trace, one frame every 30 s).
void ResolveTraceFrameStart();
void ResolveTraceFrameStartAt(uint64_t now_ns);
// A frame is being traced; the resolve, clear, target and texture code
// write their "[trace]" lines meanwhile.
bool TraceActive();

}  // namespace drune::pavik_gpu
