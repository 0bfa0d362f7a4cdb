#pragma once
// The draw log: one "[drawlog]" line for every draw of two whole frames,
// starting drune_pavik_diag_draw_log_s seconds after the first draw, with
// the shaders, counts, target and pipeline state of each draw; and the
// once-decided gates that tell the draw path whether it calls the log and
// whether it keeps its per-draw counts. Render thread only.

#include <cstdint>
#include <string>

#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"

namespace spdlog {
class logger;
}

namespace pavik::gpu {

// What one draw tells the log.
struct DrawLogDraw {
  const DrawCall* call = nullptr;
  const DrawGeometry* geometry = nullptr;
  uint64_t vertexShaderHash = 0;
  uint64_t pixelShaderHash = 0;  // 0 without a pixel shader
  const DrawTargets* targets = nullptr;
  const PipelineKey* key = nullptr;
  uint32_t fetchDataBytes = 0;
  uint32_t exportCount = 0;
};

class DrawLogger {
 public:
  // `seconds`: the setting as read at the first call; `logger`: where the
  // lines go (null: nowhere).
  DrawLogger(int32_t seconds, spdlog::logger* logger) : seconds_(seconds), logger_(logger) {}

  // At frame `frame` and monotonic time `nowNs`: the first call with at
  // least one second set starts the clock; once the seconds have passed,
  // frames F and F + 1 after the frame that reached them are logged.
  void Log(const DrawLogDraw& draw, uint64_t frame, uint64_t nowNs);

  uint64_t FirstFrame() const { return firstFrame_; }

 private:
  int32_t seconds_;
  spdlog::logger* logger_;
  bool started_ = false;
  uint64_t startNs_ = 0;
  uint64_t firstFrame_ = 0;
  uint64_t lastFrame_ = 0;
  uint32_t drawIndex_ = 0;
};

// The line's text for `draw` as the log writes it.
void FormatDrawLogLine(const DrawLogDraw& draw, uint64_t frame, uint32_t index, std::string& out);

// The process's draw log at the renderer's frame number and the monotonic clock.
void DrawLog(const DrawLogDraw& draw);
// Decided at the first call: drune_pavik_diag_draw_log_s above 0 or
// drune_pavik_lean_diagnostics off.
bool DrawLogWanted();
// Decided at the first call: drune_pavik_lean_diagnostics off, or the
// "core" logger exists with a level of info or lower.
bool DrawCountsKept();
// The decision rule of DrawCountsKept, for a logger level (-1: no logger).
bool DrawCountsKeptFor(bool leanDiagnostics, int coreLevel);

}  // namespace pavik::gpu
