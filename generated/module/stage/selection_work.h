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
  be<uint32_t> colour;
  be<int32_t> scale;
  be<int32_t> steps;
  be<uint32_t> index;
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

// A glow ring left behind the cursor as it scrolls.
struct SelectionRipple {
  be<int32_t> level;  // 0: free
  be<int32_t> frame;
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_SIZE(SelectionRipple, 16);

// One of the three slide-ins of the screen's frame.
struct SelectionSlide {
  be<int32_t> delay;
  be<int32_t> level;
  be<int32_t> speed;  // 0: arrived
  be<uint32_t> angle;
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_SIZE(SelectionSlide, 24);

struct RowPosition {
  be<int32_t> x;
  be<int32_t> y;
};

inline constexpr uint32_t kSelectionPieces = 10, kSelectionPanels = 3, kSelectionTrail = 150;
inline constexpr uint32_t kSelectionBursts = 32, kSelectionSparks = 128;
inline constexpr uint32_t kSelectionRipples = 10, kSelectionSlides = 3, kSelectionRows = 4;
inline constexpr uint32_t kDissolveColumns = 9, kDissolveRows = 11;

struct SelectionWork {
  be<uint32_t> sub_event_a;  // keys of the sub-events the screen waits for
  be<uint32_t> sub_event_b;
  be<uint32_t> owner;
  be<int32_t> state;
  be<int32_t> timer;
  be<int32_t> repeat_delay;
  be<int32_t> cursor;
  be<int32_t> display;  // its low half is the sequencer's fade level
  be<int32_t> row_spacing;
  be<int32_t> row_count;
  be<uint32_t> controlling_player;  // also the panels' slide side: 0 along angle 384, else along 128
  be<int32_t> participants;
  be<int32_t> count_frames;
  be<int32_t> count_reload;
  be<int32_t> countdown;  // seconds
  be<int32_t> fade_out;
  be<int32_t> anim_frame;
  be<int32_t> anim_timer;
  be<int32_t> anim_reload;
  uint8_t unused_76[4];
  be<int32_t> list_offset;
  be<int32_t> scroll_phase;
  be<int32_t> scroll_offset;
  be<int32_t> scroll_direction;
  be<int32_t> cursor_level;
  be<uint32_t> scrolling;
  be<uint32_t> layout_a;
  be<uint32_t> layout_b;
  be<int32_t> list_base_y;
  be<int32_t> auto_moves;
  be<int32_t> spiral_step;
  be<int32_t> slide_in_step;
  be<int32_t> slide_step;
  SelectionRipple ripples[kSelectionRipples];
  SpiralPiece pieces[kSelectionPieces];
  SelectionSlide slides[kSelectionSlides];
  SlidePanel panels[kSelectionPanels];
  TrailEntry trail[kSelectionTrail];
  be<int32_t> row_delay[kSelectionRows];
  be<int32_t> row_level[kSelectionRows];
  be<int32_t> row_highlight[kSelectionRows];
  be<int32_t> row_flash[kSelectionRows];
  be<int32_t> pulse_phase;
  be<int32_t> bounce_phase;
  be<int32_t> arrow_level;
  be<int32_t> cursor_flash;
  RowPosition frame;
  RowPosition bar;
  RowPosition rows[kSelectionRows];
  be<int32_t> slide_out_time;
  be<int32_t> slide_out_step;
  be<int32_t> blink;
  be<uint32_t> confirming_block;
  be<uint32_t> sub_event_owner;
  uint8_t unused_3432[4];
  ScreenEffect effects[kSelectionBursts];
  ScreenEffect flashes[kSelectionSparks];
  be<uint32_t> shared_word;  // a sub-event's result
  be<int32_t> glow_phase;
  be<int32_t> grid[kDissolveRows * kDissolveColumns];
  be<int32_t> column_sweep[kDissolveColumns];
  be<int32_t> row_sweep[kDissolveRows];
  be<int32_t> sweep_x;
  be<int32_t> sweep_y;
  be<int32_t> sweep_speed;
  uint8_t unused_9052[4];
  be<int32_t> sweep_frame;
  be<int32_t> sweep_timer;
  be<int32_t> sweep_reload;
};
XRT_CHECK_OFFSET(SelectionWork, owner, 8);
XRT_CHECK_OFFSET(SelectionWork, controlling_player, 40);
XRT_CHECK_OFFSET(SelectionWork, ripples, 132);
XRT_CHECK_OFFSET(SelectionWork, slides, 692);
XRT_CHECK_OFFSET(SelectionWork, row_delay, 3284);
XRT_CHECK_OFFSET(SelectionWork, rows, 3380);
XRT_CHECK_OFFSET(SelectionWork, confirming_block, 3424);
XRT_CHECK_OFFSET(SelectionWork, glow_phase, 8560);
XRT_CHECK_OFFSET(SelectionWork, column_sweep, 8960);
XRT_CHECK_OFFSET(SelectionWork, row_sweep, 8996);
XRT_CHECK_OFFSET(SelectionWork, sweep_speed, 9048);
XRT_CHECK_OFFSET(SelectionWork, sweep_reload, 9064);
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
