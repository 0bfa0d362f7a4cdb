/*
 * Collects times and counts of the renderer's draw work between log lines, and holds the text
 * setting for drawing rectangle lists without geometry shaders. Timers and count calls add to
 * shared atomics from whatever thread they run on; Report takes the totals, resets them and logs
 * averages per render frame. Both settings are read at first use and then kept, so a later change
 * has no effect on a running process.
 */
#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"

#include <atomic>
#include <mutex>

#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "xrt/base/cvar.h"
#include "xrt/base/logging.h"
#include "xrt/base/setting.h"

namespace orvane::pavik_timing {
namespace {

XRT_DEFINE_SETTING(bool, pavik_draw_timing, false, "Orvane/Pavik",
                   "Dev: time Pavik's per-draw work, binds, draw commands and submits (a 10 s log line)")

// pavik_rect_fallback keeps its text in RectFallbackValue's storage.
const xrt::cvar::FlagRegistrar rect_fallback_registrar([] {
  xrt::cvar::FlagEntry entry;
  entry.name = "pavik_rect_fallback";
  entry.type = xrt::cvar::FlagType::kString;
  entry.category = "Orvane/Pavik";
  entry.help =
      "Without geometry shaders: rectangle lists by 'tess' (tessellation) or 'plain' (one triangle each, a wrong "
      "picture; for timing only)";
  // Accepts any text; whatever isn't exactly "plain" later counts as tessellation.
  entry.parse = [](std::string_view text) {
    *RectFallbackValue() = std::string(text);
    return true;
  };
  entry.format = [] { return *RectFallbackValue(); };
  entry.default_text = "tess";
  return entry;
}());

// Phase times 0 to 3; counters 0 to 3 count their measurements, 4 draws,
// 5 rectangle lists, 6 of them tessellated, 7 pipeline binds.
std::atomic<uint64_t> g_phase_ns[4];
std::atomic<uint64_t> g_counts[8];

// Relaxed order is enough, since the cells are plain totals and no other data is published through
// them.
void Add(std::atomic<uint64_t>& cell, uint64_t n) { cell.fetch_add(n, std::memory_order_relaxed); }

}  // namespace

std::string* RectFallbackValue() {
  // Built on the first call, so the flag's closures find it ready even during static
  // initialisation. Its start value has to match the flag's default_text.
  static std::string value = "tess";
  return &value;
}

bool IsPlainRectFallback(std::string_view text) { return text == "plain"; }

bool RectListsPlain() {
  static const bool plain = IsPlainRectFallback(*RectFallbackValue());
  return plain;
}

bool DrawTimingOn() {
  static const bool on = pavik_draw_timing();
  return on;
}

void AddPhaseTime(uint32_t phase, uint64_t nanoseconds) {
  // A phase past the submits has no cell to add to.
  if (phase > kSubmitPhase) return;
  Add(g_phase_ns[phase], nanoseconds);
  Add(g_counts[phase], 1);
}

void CountDrawWork(bool rectangle_list, bool tessellated) {
  if (!DrawTimingOn()) return;
  Add(g_counts[4], 1);
  // Tessellation counts only for rectangle lists, so cell 6 never gets an addition that cell 5
  // doesn't.
  if (rectangle_list) {
    Add(g_counts[5], 1);
    if (tessellated) Add(g_counts[6], 1);
  }
}

void CountPipelineBind() {
  if (DrawTimingOn()) Add(g_counts[7], 1);
}

void Report(double elapsed_seconds, uint64_t render_frames) {
  if (!DrawTimingOn()) return;
  // An interval without frames is divided by one and so reports its plain totals.
  const double frames = double(render_frames == 0 ? 1 : render_frames);
  double phase[4];
  double count[8];
  // The exchange reads and clears in one step, so time added meanwhile goes to the next report
  // instead of being lost. From nanoseconds to milliseconds per frame: 30,000,000 ns over 60
  // frames give 0.5.
  for (int i = 0; i < 4; i++) phase[i] = double(g_phase_ns[i].exchange(0, std::memory_order_relaxed)) / 1e6 / frames;
  for (int i = 0; i < 8; i++) count[i] = double(g_counts[i].exchange(0, std::memory_order_relaxed)) / frames;
  spdlog::logger* log = xrt::GetLoggerRaw("core");
  // Tested after the reset, so a line written later covers only its own interval even if this one
  // is suppressed.
  if (!log->should_log(spdlog::level::info)) return;
  XRT_LOG_INFO(log,
               "[pavik] draw timing ({:.1f} s, rect fallback {}): per render frame {:.2f} ms in draws ({:.0f} draws, "
               "{:.0f} rectangle lists, {:.0f} of them tessellated), {:.2f} ms pipeline binds ({:.0f} binds), {:.2f} "
               "ms draw commands, {:.2f} ms submits ({:.1f} submits)",
               elapsed_seconds, RectListsPlain() ? "plain" : "tess", phase[0], count[4], count[5], count[6], phase[1],
               count[7], phase[2], phase[3], count[3]);
}

PhaseTimer::PhaseTimer(uint32_t phase) : phase_(phase), active_(DrawTimingOn()) {
  // The clock is read only while timing is on.
  if (active_) start_ = orvane::pavik_vblank::MonotonicNanoseconds();
}

void PhaseTimer::Stop() {
  if (!active_) return;
  // Makes a second Stop do nothing, so a phase is added once.
  active_ = false;
  AddPhaseTime(phase_, orvane::pavik_vblank::MonotonicNanoseconds() - start_);
}

}  // namespace orvane::pavik_timing
