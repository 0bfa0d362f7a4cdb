#pragma once
// The chain barrier: two end pieces that a parent drops 64 pixels below
// itself, which run apart to the playfield's edges and then rise out of the
// view, with a chain of links strung between them. Its set-up, step,
// drawing, burst and removal are in chain_barrier.cpp; the motion routines
// of its three firing modes in chain_barrier_motion.cpp.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kBarrierWorkSize = 404;
inline constexpr uint32_t kBarrierLinkSlots = 10;
// End piece 1 runs to the left edge, end piece 2 to the right one.
inline constexpr uint32_t kBarrierEndPieces = 2;

enum BarrierState : uint32_t { kBarrierSpreading = 0, kBarrierRisen = 1 };

struct ChainBarrierWork {
  be<uint32_t> parent;         // the parent's work area (P)
  be<uint32_t> parent_object;  // kept, never read
  uint8_t unused_8[4];
  be<uint32_t> state;  // a BarrierState
  be<int32_t> links;   // N, the links that are placed, drawn and burst
  be<int32_t> end[kBarrierEndPieces][2];  // x, y
  be<int32_t> run_speed[kBarrierEndPieces];
  be<int32_t> run_direction[kBarrierEndPieces];
  be<int32_t> rise_speed[kBarrierEndPieces];  // subtracted from y every frame
  be<uint32_t> arrived[kBarrierEndPieces];
  be<int32_t> phase;       // 0..255: how far the links have crept along a step
  be<int32_t> phase_step;  // 5, or -5 for a barrier on the other side
  be<int32_t> link[kBarrierLinkSlots][2];
  be<int32_t> chain_delay;  // frames with the chain's middle low enough before it fires
  be<int32_t> chain_delay_period;
  be<int32_t> chain_countdown;
  be<int32_t> chain_period;
  be<int32_t> chain_switch;  // 0 until the delay has run out
  be<int32_t> chain_switch_value;
  be<int32_t> end_fire_countdown;
  be<int32_t> end_fire_period;
  be<int32_t> stream_direction;
  be<int32_t> aimed_speed;   // mode 0
  be<int32_t> volleys_left;  // mode 0
  be<int32_t> pair_countdown;  // mode 2, from here to pairs_left
  be<int32_t> pair_period;
  be<int32_t> pair_direction[kBarrierEndPieces];  // drawn at each end piece's arrival
  be<int32_t> pair_speed;
  be<int32_t> pairs_left;
  be<int32_t> spawn_x, spawn_y;  // kept, never read
  be<uint16_t> kept_232[4];      // 2, 2, 40, 40, never read
  uint8_t unused_240[12];
  be<uint32_t> parent_word;  // spawn parameter 5, kept, never read
  uint8_t unused_256[4];
  be<uint32_t> kept_260;  // 47, never read
  uint8_t unused_264[68];
  be<uint32_t> kept_332;  // 32, never read
  uint8_t unused_336[4];
  be<int32_t> heading;
  uint8_t unused_344[32];
  be<uint32_t> object;
  uint8_t unused_380[16];
  be<uint32_t> layer;  // the scroll layer the end pieces drift with
  be<uint32_t> entry;  // the hit-area entry, 0 = none
};
XRT_CHECK_OFFSET(ChainBarrierWork, state, 12);
XRT_CHECK_OFFSET(ChainBarrierWork, end, 20);
XRT_CHECK_OFFSET(ChainBarrierWork, run_direction, 44);
XRT_CHECK_OFFSET(ChainBarrierWork, arrived, 60);
XRT_CHECK_OFFSET(ChainBarrierWork, link, 76);
XRT_CHECK_OFFSET(ChainBarrierWork, chain_delay, 156);
XRT_CHECK_OFFSET(ChainBarrierWork, chain_switch, 172);
XRT_CHECK_OFFSET(ChainBarrierWork, end_fire_countdown, 180);
XRT_CHECK_OFFSET(ChainBarrierWork, stream_direction, 188);
XRT_CHECK_OFFSET(ChainBarrierWork, pair_countdown, 200);
XRT_CHECK_OFFSET(ChainBarrierWork, pair_direction, 208);
XRT_CHECK_OFFSET(ChainBarrierWork, pairs_left, 220);
XRT_CHECK_OFFSET(ChainBarrierWork, kept_232, 232);
XRT_CHECK_OFFSET(ChainBarrierWork, parent_word, 252);
XRT_CHECK_OFFSET(ChainBarrierWork, kept_260, 260);
XRT_CHECK_OFFSET(ChainBarrierWork, kept_332, 332);
XRT_CHECK_OFFSET(ChainBarrierWork, heading, 340);
XRT_CHECK_OFFSET(ChainBarrierWork, object, 376);
XRT_CHECK_OFFSET(ChainBarrierWork, layer, 396);
XRT_CHECK_OFFSET(ChainBarrierWork, entry, 400);
XRT_CHECK_SIZE(ChainBarrierWork, kBarrierWorkSize);

}  // namespace orvane::module
