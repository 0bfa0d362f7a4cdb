#pragma once
// The stage control block: up to four background layers, each playing its
// own stage table of 40-byte commands against the layer's time, and the
// stage flow record the block points to.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kStageLayers = 4;
inline constexpr uint32_t kStageChannels = 4;

// One command of a stage table; the table ends at a negative opcode.
struct StageTableEntry {
  be<int32_t> time;
  be<int32_t> opcode;
  be<uint32_t> a1;
  be<uint32_t> a2;
  be<uint32_t> a3;
  uint8_t unused_20[20];
};
XRT_CHECK_OFFSET(StageTableEntry, a3, 16);
XRT_CHECK_SIZE(StageTableEntry, 40);

// Where a layer stands in its table: the next entry's index and the table.
struct StageCursor {
  be<uint32_t> index;
  be<uint32_t> table;
};
XRT_CHECK_SIZE(StageCursor, 8);

struct StageLayer {
  be<uint32_t> display_mode;  // 0 not drawn, 1 or 2
  be<uint32_t> index;         // the layer's own number
  be<int32_t> time;           // the distance in units of 128
  // The segment job's row keeping: the previous row and the layer's pixel
  // origin in units of 8 (vertical, then horizontal).
  be<int32_t> previous_time;
  be<int32_t> origin_y;
  be<int32_t> origin_x;
  be<int32_t> last_time;      // the time of the last spawner run
  be<uint32_t> loop_inhibit;
  uint8_t layer_owned_32[4];
  be<int32_t> loop_time;      // the time of the loop entry that armed the counter
  be<int32_t> loop_counter;   // repeats still to run, 0 = not armed
  be<uint32_t> channel_enable[kStageChannels];
  be<int32_t> channel_first[kStageChannels];
  be<int32_t> channel_second[kStageChannels];
  be<int32_t> distance;
  be<uint32_t> direction;
  be<int32_t> speed;
  be<int32_t> step_x;         // per frame: speed × sine(direction)
  be<int32_t> step_y;         // per frame: speed × cosine(direction)
  be<int32_t> words_112[2];   // cleared as the final burst turns the layer
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> start_x;
  be<int32_t> start_y;
  be<int32_t> tile_row;       // the window's first map row and column (32-pixel cells)
  be<int32_t> tile_column;
  be<int32_t> pair[2];
  be<int32_t> map_width;      // the map's width and height in units of 8 pixels
  be<int32_t> map_height;
  uint8_t layer_owned_160[8];
  be<uint32_t> layer_word;    // in a segment: the share divisor of the segment offset
  be<int32_t> share;          // the segment offset's share the layer took last
  be<uint32_t> colours[3];    // in a segment: tint, target tint, tint step
  be<uint32_t> draw_priority; // the draw-list level (low 9 bits)
  be<uint32_t> end_flag;      // non-zero: the layer's distance stands still
  StageCursor cursor;
  be<uint32_t> map_cells;     // the map's cells, 4 bytes per 32-pixel cell
  be<uint32_t> control;       // the StageControlBlock
};
XRT_CHECK_OFFSET(StageLayer, previous_time, 12);
XRT_CHECK_OFFSET(StageLayer, origin_x, 20);
XRT_CHECK_OFFSET(StageLayer, last_time, 24);
XRT_CHECK_OFFSET(StageLayer, loop_counter, 40);
XRT_CHECK_OFFSET(StageLayer, channel_second, 76);
XRT_CHECK_OFFSET(StageLayer, step_y, 108);
XRT_CHECK_OFFSET(StageLayer, x, 120);
XRT_CHECK_OFFSET(StageLayer, start_y, 132);
XRT_CHECK_OFFSET(StageLayer, tile_row, 136);
XRT_CHECK_OFFSET(StageLayer, pair, 144);
XRT_CHECK_OFFSET(StageLayer, map_width, 152);
XRT_CHECK_OFFSET(StageLayer, layer_word, 168);
XRT_CHECK_OFFSET(StageLayer, share, 172);
XRT_CHECK_OFFSET(StageLayer, colours, 176);
XRT_CHECK_OFFSET(StageLayer, draw_priority, 188);
XRT_CHECK_OFFSET(StageLayer, end_flag, 192);
XRT_CHECK_OFFSET(StageLayer, cursor, 196);
XRT_CHECK_OFFSET(StageLayer, map_cells, 204);
XRT_CHECK_OFFSET(StageLayer, control, 208);
XRT_CHECK_SIZE(StageLayer, 212);

struct StageControlBlock {
  be<int32_t> offset;         // the segment offset (16.16)
  be<int32_t> shift;          // this frame's shift: 1.0, -1.0 or 0
  be<int32_t> shift_sum;      // the players' movement gathered towards a shift
  be<int32_t> peak_move;      // the strongest player movement of the frame
  be<uint16_t> edge_flag;     // a pushed player met a screen edge
  be<uint16_t> toggle;
  be<uint32_t> player_delay[2];  // frames until a resting player is pushed
  be<uint32_t> layer_count;
  be<uint32_t> flow;          // the StageFlowRecord
  be<uint32_t> toggle_flag;
  uint8_t stage_owned_40[8];
  // The segment job's row events: the lead layer whose rows they follow,
  // the next event, the event list and the table of their parameters.
  be<uint32_t> lead_layer;
  be<uint32_t> event_index;
  be<uint32_t> event_list;
  be<uint32_t> parameter_table;
  StageLayer layers[kStageLayers];
  be<uint32_t> hold;          // non-zero: no objects are started (a segment's fast-forward)
};
XRT_CHECK_OFFSET(StageControlBlock, shift, 4);
XRT_CHECK_OFFSET(StageControlBlock, peak_move, 12);
XRT_CHECK_OFFSET(StageControlBlock, edge_flag, 16);
XRT_CHECK_OFFSET(StageControlBlock, toggle, 18);
XRT_CHECK_OFFSET(StageControlBlock, player_delay, 20);
XRT_CHECK_OFFSET(StageControlBlock, layer_count, 28);
XRT_CHECK_OFFSET(StageControlBlock, toggle_flag, 36);
XRT_CHECK_OFFSET(StageControlBlock, lead_layer, 48);
XRT_CHECK_OFFSET(StageControlBlock, parameter_table, 60);
XRT_CHECK_OFFSET(StageControlBlock, layers, 64);
XRT_CHECK_OFFSET(StageControlBlock, hold, 912);
XRT_CHECK_SIZE(StageControlBlock, 916);

// A layer's scroll step as the stage flow keeps it: x, then y negated.
struct StageScrollStep {
  be<int32_t> x;
  be<int32_t> y;
};

// The fields of the stage flow's record that the stage tables touch at
// fixed places. The record is the game block: its words from +156 on (the
// segment job word, the layer scroll steps, the play-kind pair) lie lower
// in some libraries, so the commands reach those through the game block's
// own accessors, where the stage update and the game flow use them.
struct StageFlowRecord {
  uint8_t flow_owned_0[88];
  be<uint32_t> stage;
  uint8_t flow_owned_92[1808];
};
XRT_CHECK_OFFSET(StageFlowRecord, stage, 88);
XRT_CHECK_SIZE(StageFlowRecord, 1900);

// Raises layer k's scroll speed by `increase` and hands the new steps to
// the stage flow's scroll words, as a stage command that sets a layer's
// motion does.
void PushLayerScroll(GuestContext& c, uint32_t layer, int32_t increase);

// Sets layer k's motion (its direction, speed and the per-frame steps they
// give, as a composite enemy's task or the showpiece hands them) and writes
// the steps into the stage flow's scroll step pair of the layer: x, then y
// negated.
void SetLayerPolarMotion(GuestContext& c, uint32_t layer, int32_t direction, int32_t speed, int32_t step_x,
                         int32_t step_y);

// Stops a layer (and takes it off the draw when `clear_mode` is set); a
// layer of a segment hands the stop to the stage flow's step pair.
void StopStageLayer(StageLayer& layer, bool clear_mode);

}  // namespace orvane::module
