/*
 * Writes one log line per draw for two consecutive frames, once a set number of seconds has passed
 * since the first logged call. DrawLog feeds a static DrawLogger with the current frame and a
 * monotonic time; Log decides whether the draw falls in the window and FormatDrawLogLine builds
 * the text. The remaining functions tell callers whether the log and the draw counts are wanted,
 * and their answers are fixed at first use.
 */
#include "src/pavik_engine/gpu/render/draw/streams/draw_log.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <iterator>

#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"

namespace pavik::gpu {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;

uint64_t MonotonicNs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

int32_t FormatNumber(const Surface* surface) { return surface != nullptr ? int32_t(surface->format) : -1; }

}  // namespace

// The geometry, targets, key and call pointers must be set. Missing color or depth surfaces are
// allowed and print as size 0x0 and format -1. The previous content of out is discarded.
void FormatDrawLogLine(const DrawLogDraw& draw, uint64_t frame, uint32_t index, std::string& out) {
  const DrawGeometry& geometry = *draw.geometry;
  const DrawTargets& targets = *draw.targets;
  const PipelineKey& key = *draw.key;
  const Surface* color = targets.colorCount > 0 ? targets.colors[0] : nullptr;
  out.clear();
  fmt::format_to(std::back_inserter(out),
                 "[drawlog] frame {} draw {}: vs {:016X} ps {:016X} prim {} count {} -> {} {} inst {}{} target {}x{} "
                 "fmt {} x{} depth {} dc {:08X} blend {:08X} mask {:X} a2c {} vfetch {} bytes, exports {}",
                 frame, index, draw.vertexShaderHash, draw.pixelShaderHash, draw.call->primitive_type,
                 draw.call->count_word, geometry.indexed != 0 ? "indices" : "vertices",
                 geometry.indexed != 0 ? geometry.indexCount : geometry.vertexCount, geometry.instanceCount,
                 geometry.tessellated != 0 ? " tess" : "", color != nullptr ? color->width : 0,
                 color != nullptr ? color->height : 0, FormatNumber(color), targets.colorCount,
                 FormatNumber(targets.depth), key.depthControl, key.blendControl[0], key.colorWriteMask,
                 key.alphaToCoverage, draw.fetchDataBytes, draw.exportCount);
}

void DrawLogger::Log(const DrawLogDraw& draw, uint64_t frame, uint64_t nowNs) {
  if (seconds_ < 1) return;
  if (!started_) {
    started_ = true;
    startNs_ = nowNs;
  }
  // Zero means the wait is still running. The window opens at the next frame, since the current
  // one may be partly drawn: if time runs out in frame 100, frames 101 and 102 are logged.
  if (firstFrame_ == 0) {
    if (nowNs - startNs_ < uint64_t(seconds_) * kNanosecondsPerSecond) return;
    firstFrame_ = frame + 1;
  }
  if (frame < firstFrame_ || frame > firstFrame_ + 1) return;
  if (frame != lastFrame_) {
    lastFrame_ = frame;
    drawIndex_ = 0;
  }
  if (logger_ == nullptr || !logger_->should_log(spdlog::level::info)) return;
  std::string line;
  // The index advances just for lines that are written, and restarts with each frame.
  FormatDrawLogLine(draw, frame, drawIndex_++, line);
  XRT_LOG_INFO(logger_, "{}", line);
}

void DrawLog(const DrawLogDraw& draw) {
  // Built on the first call, which fixes the delay and the logger for the rest of the process.
  static DrawLogger logger(drune_pavik_diag_draw_log_s(), GpuLogger());
  logger.Log(draw, TextureFrame(), MonotonicNs());
}

bool DrawLogWanted() {
  static const bool wanted = drune_pavik_diag_draw_log_s() > 0 || !drune_pavik_lean_diagnostics();
  return wanted;
}

bool DrawCountsKeptFor(bool leanDiagnostics, int coreLevel) {
  if (!leanDiagnostics) return true;
  // The -1 that stands for an absent core logger fails the first test, so lean diagnostics then
  // keep no counts.
  return coreLevel >= 0 && coreLevel < int(spdlog::level::warn);
}

bool DrawCountsKept() {
  static const bool kept = [] {
    spdlog::logger* core = xrt::GetLoggerRaw("core");
    return DrawCountsKeptFor(drune_pavik_lean_diagnostics(), core != nullptr ? int(core->level()) : -1);
  }();
  return kept;
}

}  // namespace pavik::gpu
