#pragma once
// A developer's measurement of the render thread's per-draw work (draws,
// pipeline binds, draw commands, submits; pavik_draw_timing, a 10 s line),
// and the choice of how rectangle lists are drawn without geometry shaders
// (pavik_rect_fallback). With the timing off every counting call costs one
// test of a flag read once per process.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::pavik_timing {

enum Phase : uint32_t { kDrawPhase = 0, kPipelineBindPhase = 1, kDrawCommandPhase = 2, kSubmitPhase = 3 };

// The storage of pavik_rect_fallback.
std::string* RectFallbackValue();
// Whether a pavik_rect_fallback text asks for plain triangles: exactly
// "plain"; any other text means tessellation.
bool IsPlainRectFallback(std::string_view text);
// The choice for this process, read once.
bool RectListsPlain();
// pavik_draw_timing for this process, read once.
bool DrawTimingOn();

void AddPhaseTime(uint32_t phase, uint64_t nanoseconds);
// One draw: whether it is a rectangle list and drawn through tessellation.
void CountDrawWork(bool rectangle_list, bool tessellated);
void CountPipelineBind();
// Logs the period's line (when the timing is on) and starts a new period.
void Report(double elapsed_seconds, uint64_t render_frames);

// Times a scope into its phase while the timing is on.
class PhaseTimer {
 public:
  explicit PhaseTimer(uint32_t phase);
  ~PhaseTimer() { Stop(); }
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;
  // Ends the measurement early; later calls do nothing.
  void Stop();

 private:
  uint32_t phase_;
  bool active_;
  uint64_t start_ = 0;
};

}  // namespace orvane::pavik_timing
