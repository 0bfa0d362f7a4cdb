#pragma once
// The per-play pools of the module: cleared together when a play starts.

#include <cstdint>
#include <cstring>

#include "generated/module/module_image.h"

namespace orvane::module {

// The segment gauge that the multi-phase enemies fill and the status
// display draws: eight tracked values with their maxima, the fade and low
// marks of their segments, the owner's request and the gauge's own slide and
// fill state. The pools' reset clears it and starts three of its words.
struct GaugeBlock {
  static constexpr uint32_t kBars = 8;

  be<uint32_t> state;       // 0 reset, 1 hidden, 2 sliding in, 3 filling, 4 showing, 5 sliding out
  be<int32_t> slide;        // 16.16; drawn at y = 296.0 + slide / 4
  be<int32_t> fill_length;  // pixels, 0 to 232
  be<int32_t> slide_speed;  // in half pixels
  be<int32_t> priority;
  be<int32_t> slide_timer;  // frames left of the slide, 0 to 50
  be<int32_t> fill_frame;   // 0 to 15
  be<int32_t> fill_frame_timer;
  be<int32_t> fill_frame_period;
  be<int32_t> glow_phase;
  be<int32_t> maxima[kBars];
  be<int32_t> values[kBars];
  be<uint16_t> display_a[kBars];  // fade-in of each segment's boundary marks, 0 to 252
  be<uint16_t> display_b[kBars];  // set once a segment's value falls to 7,168 or less
  be<uint32_t> refill;            // the owner's request: set while the gauge is to be shown
  be<uint32_t> visible;
  be<uint32_t> fill_visible;
};
XRT_CHECK_OFFSET(GaugeBlock, fill_length, 8);
XRT_CHECK_OFFSET(GaugeBlock, priority, 16);
XRT_CHECK_OFFSET(GaugeBlock, fill_frame_period, 32);
XRT_CHECK_OFFSET(GaugeBlock, glow_phase, 36);
XRT_CHECK_OFFSET(GaugeBlock, maxima, 0x28);
XRT_CHECK_OFFSET(GaugeBlock, values, 0x48);
XRT_CHECK_OFFSET(GaugeBlock, display_a, 0x68);
XRT_CHECK_OFFSET(GaugeBlock, display_b, 0x78);
XRT_CHECK_OFFSET(GaugeBlock, refill, 0x88);
XRT_CHECK_OFFSET(GaugeBlock, fill_visible, 144);
XRT_CHECK_SIZE(GaugeBlock, 148);

// The gauge's request word under the name the composites' sequences give
// it (their encounter flag): set while a boss fight holds the gauge on
// screen, cleared as the fight ends (the phase-change signal clears it too).
inline be<uint32_t>& HoldEndFlag(const GuestContext& c) { return c.Data<GaugeBlock>(sym::GaugeBlock)->refill; }

// What a play starts the gauge's words with.
inline constexpr int32_t kGaugeStartFillLength = 0;
inline constexpr int32_t kGaugeStartPriority = 241;
inline constexpr int32_t kGaugeStartFillPeriod = 2;

// Clears the record and starts its three leading words.
inline void StartGaugeBlock(const GuestContext& c) {
  const gp<GaugeBlock> gauge = c.Data<GaugeBlock>(sym::GaugeBlock);
  std::memset(gauge.get(), 0, sizeof(GaugeBlock));
  gauge->priority = kGaugeStartPriority;
  gauge->fill_frame_period = kGaugeStartFillPeriod;
  gauge->fill_length = kGaugeStartFillLength;
}

void ResetGamePools(GuestContext& c, uint32_t game_block);

}  // namespace orvane::module
