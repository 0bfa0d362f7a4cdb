#pragma once
// The chain anchor: an outer part of the gauged core that follows it,
// launches eight segment chains around itself and paces their fire, passes
// its own damage and its chains' on to the core, fires patterns of its own
// once the core lets it go, and bursts with the core or on its own.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"

namespace orvane::module {

// How a chain's parent ended, as the chains read it.
enum AnchorEndKind : uint32_t { kAnchorIntact = 0, kAnchorWithCore = 1, kAnchorOnItsOwn = 2 };

struct ChainAnchorWork {
  static constexpr uint32_t kSize = 172;

  be<uint32_t> core;  // the core's work area
  be<uint32_t> object;
  be<int32_t> x, y;  // its hit node's anchor pair
  be<uint32_t> state;  // an AnchorState
  be<int32_t> health;
  be<int32_t> max_health;
  be<int32_t> chain_damage;  // the largest of its chains' this frame
  be<uint32_t> fire_trigger; // the chains fire in frames it is set
  be<int32_t> side_angle;    // of the chains' side bullets
  be<uint32_t> switch_signal;
  be<uint32_t> colour;       // of its body and its chains'
  be<uint32_t> flash_counter;
  uint8_t unused_52[4];
  be<uint32_t> layer;        // its scroll layer
  be<int32_t> own_damage;
  be<uint32_t> entry;
  be<int32_t> launch_countdown, launch_reload;
  be<int32_t> chains_left, chains;
  be<uint32_t> launch_angle;
  be<uint32_t> end_kind;     // an AnchorEndKind, the chains' end signal
  be<int32_t> removal_countdown;
  be<int32_t> pacing, pacing_reload;
  be<int32_t> ticks;
  be<int32_t> shot_countdown, shot_interval;
  be<uint32_t> pattern_angle;
  be<int32_t> shot_count;
  be<int32_t> speed_offset;
  HitRecord chain_hit;       // its chains' last
  be<uint32_t> mode;
  be<int32_t> shade;         // of its shadow, 0 to 80
  uint8_t unused_168[4];
};
XRT_CHECK_OFFSET(ChainAnchorWork, chain_damage, 28);
XRT_CHECK_OFFSET(ChainAnchorWork, colour, 44);
XRT_CHECK_OFFSET(ChainAnchorWork, layer, 56);
XRT_CHECK_OFFSET(ChainAnchorWork, end_kind, 88);
XRT_CHECK_OFFSET(ChainAnchorWork, pacing, 96);
XRT_CHECK_OFFSET(ChainAnchorWork, chain_hit, 128);
XRT_CHECK_OFFSET(ChainAnchorWork, shade, 164);
XRT_CHECK_SIZE(ChainAnchorWork, ChainAnchorWork::kSize);

enum AnchorState : uint32_t { kAnchorAttached = 0, kAnchorReleased = 1, kAnchorBurst = 2 };

}  // namespace orvane::module
