#pragma once
// The segment chain: sixteen segments stretched between its parent, a
// chain anchor, and a head that flies off to the playfield's edge. The
// segments fade in, fire while the parent's trigger is set, pass their
// damage and last hit to the parent, and burst one after another once the
// parent ends.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"

namespace orvane::module {

struct ChainSegment {
  be<uint32_t> state;  // a SegmentState
  be<int32_t> burst_delay;
  be<uint32_t> hidden;
  be<int32_t> shade;        // 0 to 80
  be<int32_t> shade_delay;
  be<int32_t> x, y;
  be<uint32_t> armed;
  uint8_t unused_32[4];
};
XRT_CHECK_SIZE(ChainSegment, 36);

enum SegmentState : uint32_t { kSegmentLive = 0, kSegmentCounting = 1, kSegmentBurst = 2 };

struct SegmentChainWork {
  static constexpr uint32_t kSize = 752;
  static constexpr uint32_t kSegments = 16;

  be<uint32_t> parent;  // the anchor's work area
  be<uint32_t> object;
  be<int32_t> head_x, head_y;
  ChainSegment segments[kSegments];
  uint8_t unused_592[16];
  be<uint32_t> flight;  // 0 flying, 1 stopped at the edge
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> chain_angle;  // from the parent towards the head
  uint8_t unused_624[8];
  be<uint32_t> launch_angle;
  be<uint32_t> word_636, word_640;
  be<int32_t> frame_countdown, frame_period;
  be<uint32_t> frame;
  be<uint32_t> word_656, word_660;
  be<int32_t> damage;  // this frame's
  be<uint32_t> word_668;
  uint8_t unused_672[12];
  be<uint32_t> layer;
  uint8_t unused_688[4];
  be<uint32_t> variant;        // mode 2's firing after the switch signal
  be<int32_t> shot_parameter;  // mode 2's switched bullets
  be<int32_t> shot_reset;
  be<uint32_t> entry;
  uint8_t unused_708[32];
  be<uint32_t> mode;
  be<uint32_t> word_744;
  be<uint32_t> burst_kind;  // 0 intact, else the parent's end kind
};
XRT_CHECK_OFFSET(SegmentChainWork, segments, 16);
XRT_CHECK_OFFSET(SegmentChainWork, flight, 608);
XRT_CHECK_OFFSET(SegmentChainWork, launch_angle, 632);
XRT_CHECK_OFFSET(SegmentChainWork, frame_countdown, 644);
XRT_CHECK_OFFSET(SegmentChainWork, damage, 664);
XRT_CHECK_OFFSET(SegmentChainWork, layer, 684);
XRT_CHECK_OFFSET(SegmentChainWork, variant, 692);
XRT_CHECK_OFFSET(SegmentChainWork, entry, 704);
XRT_CHECK_OFFSET(SegmentChainWork, mode, 740);
XRT_CHECK_SIZE(SegmentChainWork, SegmentChainWork::kSize);

}  // namespace orvane::module
