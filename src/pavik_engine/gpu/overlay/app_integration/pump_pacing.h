#pragma once
// When the overlay pump has the UI thread draw and present a frame while
// the game has no device yet. Then the pump's frames are all there is on
// screen (the launcher, the shell's dialogs), and nothing else paces them:
// the pump draws at most once per display refresh, and only while the
// picture may change: input or a window event came, the dialogs want a
// frame (they came or went, they animate), or the few frames just after
// such a change, in which ImGui settles. With nothing to draw it looks again
// one refresh later, or as soon as input comes. Once the game has its
// device, the game's presents show the dialogs and the pump keeps its fixed
// tick (app_integration.cpp). Without the pacing the pump's tick drew and
// presented the idle launcher some 60 times a second, which on a software
// driver kept several cores busy behind a dialog waiting for a click.
// Times are monotonic nanoseconds.

#include <cstdint>

namespace pavik::gpu {

// The refresh rate assumed when the display reports none.
inline constexpr double kDefaultRefreshHz = 60.0;
// The pump's own tick: paced frames never come closer together than the
// pump's ticks do, however fast the display refreshes.
inline constexpr uint64_t kPumpTickNs = 16'000'000;
// Frames drawn after the last change: ImGui takes a click's press and
// release on frames of their own, and a window that changed its contents
// settles its layout over the next frame.
inline constexpr int32_t kSettleFrames = 3;

// The time between paced frames on a display at `refresh_hz`
// (kDefaultRefreshHz for 0 or less): one refresh, and no less than the
// pump's tick, in nanoseconds.
uint64_t FramePeriodNs(double refresh_hz);

// What the pump sees when it looks.
struct PumpLook {
  uint64_t now_ns = 0;
  double refresh_hz = 0;     // the display's refresh rate; 0 when it reports none
  bool input = false;        // input or a window event came since the last look
  bool wants_frame = false;  // the dialogs want a frame (ImGuiDrawer::WantsFrame)
};

// What it does then.
struct PumpStep {
  bool draw = false;           // draw and present a frame now
  uint64_t next_look_ns = 0;   // look again then at the latest
  bool look_on_input = false;  // or as soon as input comes before that
};

class PumpPacer {
 public:
  PumpStep Next(const PumpLook& look);

 private:
  // The refresh slot of the next frame: none is drawn before it.
  uint64_t next_frame_ns_ = 0;
  // Input seen while it was too early for a frame.
  bool input_pending_ = false;
  // The window's first frames settle as after a change.
  int32_t settle_frames_ = kSettleFrames;
};

}  // namespace pavik::gpu
