#pragma once
// The selection screen's work area: the screen's own words, and the records
// of its moving pieces (tiles that spiral in, sliding panels, a tile trail)
// and of its burst and spark pools.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct SpiralPiece {
  be<uint32_t> state;
  be<int32_t> countdown;
  be<int32_t> spin;
  be<int32_t> fade;
  be<int32_t> radius;
  be<uint32_t> angle;
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> settle_a;
  be<int32_t> settle_b;
};
XRT_CHECK_SIZE(SpiralPiece, 40);

struct SlidePanel {
  be<uint32_t> state;
  be<uint32_t> level;
  be<int32_t> speed;
  be<uint32_t> angle;
  uint8_t unused_16[4];
  be<int32_t> scale;
  be<int32_t> steps;
  uint8_t unused_28[4];
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_OFFSET(SlidePanel, scale, 20);
XRT_CHECK_OFFSET(SlidePanel, x, 32);
XRT_CHECK_SIZE(SlidePanel, 40);

struct TrailEntry {
  be<int32_t> spin;  // non-zero: the entry is used
  be<uint32_t> piece;
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_SIZE(TrailEntry, 16);

// A record of the burst and spark pools.
struct ScreenEffect {
  be<uint32_t> phase;  // 0: free; bursts of kinds 1 to 4: 1 rising, 2 falling
  be<uint32_t> kind;
  be<int32_t> level;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> delay;  // frames before it starts
};
XRT_CHECK_SIZE(ScreenEffect, 32);

inline constexpr uint32_t kSelectionPieces = 10, kSelectionPanels = 3, kSelectionTrail = 150;
inline constexpr uint32_t kSelectionBursts = 32, kSelectionSparks = 128;

struct SelectionWork {
  be<uint32_t> sub_event_a;  // keys of the sub-events the screen waits for
  be<uint32_t> sub_event_b;
  be<uint32_t> owner;
  be<int32_t> pieces_start;
  uint8_t screen_owned_16[24];
  be<uint32_t> slide_side;  // 0: panels slide along angle 384, else along 128
  uint8_t screen_owned_44[76];
  be<int32_t> spiral_step;
  uint8_t screen_owned_124[4];
  be<int32_t> slide_step;
  uint8_t screen_owned_132[160];
  SpiralPiece pieces[kSelectionPieces];
  uint8_t screen_owned_692[72];
  SlidePanel panels[kSelectionPanels];
  TrailEntry trail[kSelectionTrail];
  uint8_t screen_owned_3284[152];
  ScreenEffect effects[kSelectionBursts];
  ScreenEffect flashes[kSelectionSparks];
  be<uint32_t> shared_word;
  uint8_t screen_owned_8560[508];
};
XRT_CHECK_OFFSET(SelectionWork, owner, 8);
XRT_CHECK_OFFSET(SelectionWork, slide_side, 40);
XRT_CHECK_OFFSET(SelectionWork, spiral_step, 120);
XRT_CHECK_OFFSET(SelectionWork, slide_step, 128);
XRT_CHECK_OFFSET(SelectionWork, pieces, 0x124);
XRT_CHECK_OFFSET(SelectionWork, panels, 0x2FC);
XRT_CHECK_OFFSET(SelectionWork, trail, 0x374);
XRT_CHECK_OFFSET(SelectionWork, effects, 0xD6C);
XRT_CHECK_OFFSET(SelectionWork, flashes, 0x116C);
XRT_CHECK_OFFSET(SelectionWork, shared_word, 0x216C);
XRT_CHECK_SIZE(SelectionWork, 9068);

inline gp<SelectionWork> SelectionWorkOf(const GuestContext& c) {
  return c.Data<SelectionWork>(sym::SelectionScreenWork);
}

}  // namespace orvane::module
