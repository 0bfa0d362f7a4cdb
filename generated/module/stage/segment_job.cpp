// The segment job: it builds the running segment from the segment's course
// table, then each frame moves the segment's tile layers, keeps the segment
// offset that follows the players' movement, updates each layer's tile
// window and draw entry, brings in the rows the layers reach and spawns the
// row events of the lead layer.

#include "generated/module/stage/segment_job.h"

#include <cstddef>
#include <span>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_iterators.h"
#include "generated/module/stage/camera_tables.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace segment_job {
namespace {

// A segment's course table and its layer entries, as the module's data
// holds them.
struct CourseTable {
  be<uint32_t> layer_count;
  be<uint32_t> layers;           // the layer entries
  be<uint32_t> lead_layer;
  be<uint32_t> first_event;
  be<uint32_t> event_list;
  be<uint32_t> parameter_table;
};
XRT_CHECK_SIZE(CourseTable, 24);

struct CourseLayerEntry {
  be<uint32_t> spawner_word;
  be<uint32_t> map_cells;
  be<int32_t> start_x;
  be<int32_t> start_y;
  be<int32_t> height;            // in units of 8 pixels
  be<int32_t> width;
  be<uint32_t> share_divisor;
  be<uint32_t> base_x;           // the low 13 bits are the layer's base words
  be<uint32_t> base_y;           // the low 12 bits
};
XRT_CHECK_SIZE(CourseLayerEntry, 36);

// One row event; the list is sorted by row and ends at row 0xFFFF.
struct RowEvent {
  be<uint16_t> row;
  be<uint16_t> type;
  be<uint16_t> parameter;        // index into the parameter table
  uint8_t byte_a;
  uint8_t byte_b;
  be<int16_t> value_b;
  be<int16_t> value_a;
};
XRT_CHECK_SIZE(RowEvent, 12);

constexpr uint16_t kEventListEnd = 0xFFFF;
constexpr uint32_t kEventTypes = 256;
constexpr uint32_t kSegmentJobWord = 2;
constexpr uint32_t kNeutralTint = 0x808080;

// The segment offset follows the players within -40.0 .. 40.0; a return
// brings it back by 0.25 a frame.
constexpr int32_t kOffsetLimit = 0x280000;
constexpr int32_t kOffsetReturnStep = 0x4000;
// The players' movement gathered toward one shift of 1.0.
constexpr int32_t kShiftThreshold = 0x2C000;
constexpr int32_t kShiftStep = 0x10000;

// A layer's map is drawn 40 units in from its left edge; the screen is 320
// pixels tall; spans of 39 or less don't wrap.
constexpr int32_t kMapMargin = 40;
constexpr int32_t kEighthPixels = 0x80000;
constexpr int32_t kScreenHeight = 320 * 0x10000;
constexpr int32_t kWrapSpanMinimum = 39;
constexpr uint32_t kRowDistance = 128;
constexpr int32_t kCellPixels = 32;
constexpr uint32_t kWindowRows = 12;
constexpr uint32_t kWindowColumns = 11;

// During a fast-forward only these event types are spawned, and type 0x4B
// only at row 565.
constexpr uint16_t kFastForwardTypes[] = {0xED, 0x63, 0x38, 0x77};
constexpr uint16_t kFastForwardRowType = 0x4B;
constexpr uint16_t kFastForwardRow = 0x235;
// In a replay of the late phases these two types stay out.
constexpr uint32_t kReplayPlayKind = 2;
constexpr uint16_t kReplaySkippedTypes[] = {0x30, 0xE5};

int32_t Whole(int32_t v) { return v / 0x10000; }

StageControlBlock& State(const GuestContext& c) { return *c.Data<StageControlBlock>(sym::SegmentState); }

// The guest address of layer record k and of its spawner cursor.
uint32_t LayerAddress(const GuestContext& c, uint32_t k) {
  return c.Address(sym::SegmentState) + offsetof(StageControlBlock, layers) + k * sizeof(StageLayer);
}
uint32_t CursorAddress(const GuestContext& c, uint32_t k) {
  return LayerAddress(c, k) + offsetof(StageLayer, cursor);
}

// The layer count comes from the course table: the state has four layer
// records, and a larger count is held to them.
uint32_t ClampedLayerCount(uint32_t count) { return count < kStageLayers ? count : kStageLayers; }
uint32_t LayerCount(const StageControlBlock& state) { return ClampedLayerCount(state.layer_count); }

bool Frozen(const GuestContext& c) { return Word(c, sym::ModulePauseWord).get() != 0; }

void StartLayer(GuestContext& c, StageControlBlock& state, uint32_t k, const CourseLayerEntry& entry,
                uint32_t& divisors) {
  StageLayer& layer = state.layers[k];
  layer.index = k;
  layer.end_flag = 0;
  layer.map_cells = entry.map_cells.get();
  layer.cursor.table = entry.spawner_word.get();
  layer.layer_word = entry.share_divisor.get();
  divisors += entry.share_divisor.get();
  layer.map_width = entry.width.get();
  layer.map_height = entry.height.get();
  layer.control = c.Address(sym::SegmentState);
  layer.colours[0] = kNeutralTint;
  layer.colours[1] = kNeutralTint;
  c.Call(sym::SetTileLayerOrigin, k, entry.base_x.get(), entry.base_y.get());
  layer.last_time = 0;
  layer.start_x = entry.start_x.get();
  layer.x = entry.start_x.get();
  layer.start_y = entry.start_y.get();
  layer.y = entry.start_y.get();
  layer.distance = 0;
  layer.time = 0;
  layer.origin_x = Whole(entry.start_x.get()) / 8;
  layer.origin_y = Whole(entry.start_y.get()) / 8;
  c.Call(sym::StageSpawner, k, 0u, LayerAddress(c, k), CursorAddress(c, k));
  // The layer's scroll words start at the middle of their range.
  c.Call(sym::SetTileLayerScroll, k, 0u, 0u);
}

// The players push the segment offset: their strongest movement of the
// frame gathers toward a shift of 1.0 either way, and a pushed player at a
// screen edge holds the shift back.
void FollowPlayers(GuestContext& c, StageControlBlock& state, const GameBlock& block) {
  const uint32_t address = c.Address(sym::SegmentState);
  if (state.toggle.get() != 0) {
    state.toggle_flag = 0;
    const int32_t offset = state.offset;
    if (offset > 0) {
      const int32_t moved = SubWrap(offset, kOffsetReturnStep);
      state.offset = moved <= 0 ? 0 : moved;
      if (moved <= 0) state.toggle = 0;
    } else {
      const int32_t moved = AddWrap(offset, kOffsetReturnStep);
      state.offset = moved >= 0 ? 0 : moved;
      if (moved >= 0) state.toggle = 0;
    }
  }

  state.peak_move = 0;
  state.shift = 0;
  const bool in_play =
      player_iterators::RunCallbackSlotB(c, block.address(), c.Address(sym::TrackPeakPlayerMove), address) != 0;
  const int32_t peak = state.peak_move;
  if (in_play && peak > 0 && state.offset.get() != kOffsetLimit) {
    state.shift_sum = AddWrap(state.shift_sum.get(), peak);
    if (state.shift_sum.get() >= kShiftThreshold) {
      state.shift_sum = state.shift_sum.get() - kShiftThreshold;
      state.shift = kShiftStep;
      if (state.offset.get() > kOffsetLimit) state.offset = kOffsetLimit;
    }
  } else if (in_play && peak < 0 && state.offset.get() != -kOffsetLimit) {
    state.shift_sum = AddWrap(state.shift_sum.get(), peak);
    if (state.shift_sum.get() <= -kShiftThreshold) {
      state.shift = -kShiftStep;
      state.shift_sum = state.shift_sum.get() + kShiftThreshold;
      if (state.offset.get() < -kOffsetLimit) state.offset = -kOffsetLimit;
    }
  }

  state.edge_flag = 0;
  player_iterators::RunCallbackSlotB(c, block.address(), c.Address(sym::DriftPlayerWithSegment), address);
  if (state.edge_flag.get() == 0) {
    state.offset = AddWrap(state.offset.get(), state.shift.get());
  } else {
    state.shift = 0;
  }
}

// Each of the tint's three components moves toward the target's by at most
// the step, without passing it.
uint32_t StepTint(uint32_t tint, uint32_t target, uint32_t step) {
  uint32_t result = tint & 0xFF000000u;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const uint32_t from = (tint >> shift) & 0xFF;
    const uint32_t to = (target >> shift) & 0xFF;
    uint32_t next = to;
    if (from < to && to - from > step) next = from + step;
    if (from > to && from - to > step) next = from - step;
    result |= next << shift;
  }
  return result;
}

// Copies the window of map cells the layer's view covers into the tile
// layer's wrapping cell buffer.
void CopyTileWindow(GuestContext& c, const StageLayer& layer, uint32_t k) {
  const int32_t row_cells = layer.map_width.get() / 4;
  const uint32_t map = layer.map_cells;
  for (uint32_t r = 0; r < kWindowRows; ++r) {
    for (uint32_t col = 0; col < kWindowColumns; ++col) {
      const int32_t row = layer.tile_row.get() + static_cast<int32_t>(r);
      const int32_t column = layer.tile_column.get() + static_cast<int32_t>(col);
      // The buffer holds the map turned: a map row is the buffer's column.
      const uint32_t cell = c.Call<uint32_t>(sym::GetTileCell, k, static_cast<uint32_t>(row),
                                             static_cast<uint32_t>(column));
      if (cell == 0) return;  // the layer has no cell buffer
      const uint32_t source = map + 4u * static_cast<uint32_t>(AddWrap(MulWrap(row, row_cells), column));
      *gp<be<uint32_t>>(cell) = gp<be<uint32_t>>(source)->get();
    }
  }
}

void StepLayer(GuestContext& c, StageControlBlock& state, const GameBlock& block, uint32_t k,
               const camera_tables::CameraPair& camera, bool frozen) {
  StageLayer& layer = state.layers[k];
  const bool held = layer.end_flag.get() != 0;
  layer.step_x = held ? 0 : block.scroll_x(k).get();
  layer.step_y = held ? 0 : SubWrap(0, block.scroll_y(k).get());

  if (!frozen) {
    const int32_t fraction_x = AddWrap(layer.words_112[0].get(), layer.step_x.get());
    const int32_t fraction_y = AddWrap(layer.words_112[1].get(), layer.step_y.get());
    layer.x = AddWrap(layer.x.get(), layer.step_x.get());
    layer.y = AddWrap(layer.y.get(), layer.step_y.get());
    layer.words_112[0] = fraction_x & 0xFFFF;
    layer.words_112[1] = fraction_y & 0xFFFF;
    block.layer_x(k) = static_cast<int32_t>(static_cast<uint32_t>(fraction_x) & 0xFFFF0000u);
    block.layer_y(k) = static_cast<int32_t>(static_cast<uint32_t>(fraction_y) & 0xFFFF0000u);
    if (!held) layer.distance = AddWrap(layer.distance.get(), layer.speed.get());
  }

  int32_t x = layer.x;
  const int32_t right = MulWrap(layer.map_width.get() - kMapMargin, kEighthPixels);
  if (x < 0 || x > right) {
    x = x < 0 ? 0 : right;
    layer.words_112[0] = 0;
    block.layer_x(k) = 0;
  }
  int32_t y = layer.y;
  const int32_t span = SubWrap(MulWrap(layer.map_height.get(), kEighthPixels), kScreenHeight);
  if (y > span && span > kWrapSpanMinimum) y -= span;
  if (y < 0 && span > kWrapSpanMinimum) y += span;

  // The four position windows turn the layer round once it passes a limit.
  if (layer.channel_enable[0].get() != 0 && x > layer.channel_first[0].get()) x = SubWrap(x, layer.channel_second[0]);
  if (layer.channel_enable[1].get() != 0 && y > layer.channel_first[1].get()) y = SubWrap(y, layer.channel_second[1]);
  if (layer.channel_enable[2].get() != 0 && x < layer.channel_first[2].get()) x = AddWrap(x, layer.channel_second[2]);
  if (layer.channel_enable[3].get() != 0 && y < layer.channel_first[3].get()) y = AddWrap(y, layer.channel_second[3]);
  layer.x = x;
  layer.y = y;

  // The layer's share of the segment offset.
  const int32_t divisor = static_cast<int32_t>(layer.layer_word.get());
  const int32_t share = divisor == 0 ? 0 : Divide(state.offset.get(), divisor);
  block.layer_step(k) = MulWrap(SubWrap(layer.share.get(), share), 0x10000);
  block.layer_x_offset(k) = MulWrap(share, 0x10000);
  layer.share = share;

  layer.previous_time = layer.time.get();
  layer.time = static_cast<int32_t>(static_cast<uint32_t>(layer.distance.get()) / kRowDistance);
  block.layer_row(k) = layer.time.get();
  const int32_t px = Whole(AddWrap(x, kOffsetLimit)) + Whole(layer.pair[0].get()) + share;
  const int32_t py = Whole(y) + Whole(layer.pair[1].get());
  layer.tile_row = (py + Whole(camera.second)) / kCellPixels;
  layer.tile_column = (px + Whole(camera.first)) / kCellPixels;
  layer.origin_x = Whole(x) / 8;
  layer.origin_y = py / 8;

  if (layer.display_mode.get() != 0 && state.hold.get() == 0) {
    c.Call(sym::SetTileLayerScroll, k, static_cast<uint32_t>(py + Whole(camera.first)),
           static_cast<uint32_t>(px + Whole(camera.second)));
    CopyTileWindow(c, layer, k);
    if (!frozen && layer.colours[0].get() != layer.colours[1].get()) {
      layer.colours[0] = StepTint(layer.colours[0], layer.colours[1], layer.colours[2]);
    }
    if (layer.display_mode.get() == 1) {
      layer.draw_priority = Word(c, sym::SegmentLayerPriorities, k).get();
      c.Call(sym::QueueDeferredCall, c.Address(sym::DrawItemTileLayer), LayerAddress(c, k),
             layer.draw_priority.get() & 511);
    }
  }

  if (layer.time.get() != layer.last_time.get()) {
    layer.last_time = layer.time.get();
    c.Call(sym::StageSpawner, k, static_cast<uint32_t>(layer.time.get()), LayerAddress(c, k),
           CursorAddress(c, k));
  }
}

bool Listed(std::span<const uint16_t> types, uint16_t type) {
  for (uint16_t each : types) {
    if (each == type) return true;
  }
  return false;
}

// Whether a row event is left out: the two types a replay of the late
// phases skips, and during a fast-forward all but the few that set up what
// follows.
bool SkipsEvent(const StageControlBlock& state, const GameBlock& block, const RowEvent& event) {
  const uint16_t type = event.type;
  if (block.play_kind().get() == kReplayPlayKind && block.late_phases().get() != 0 &&
      Listed(kReplaySkippedTypes, type)) {
    return true;
  }
  if (state.hold.get() == 0) return false;
  return !(Listed(kFastForwardTypes, type) || (type == kFastForwardRowType && event.row.get() == kFastForwardRow));
}

void SpawnRowEvents(GuestContext& c, StageControlBlock& state, const GameBlock& block) {
  // The lead layer's index comes from the course table: one past the four
  // layer records follows no layer, and no event is spawned.
  if (state.lead_layer.get() >= kStageLayers) return;
  const StageLayer& lead = state.layers[state.lead_layer.get()];
  const uint32_t row = static_cast<uint32_t>(lead.time.get());
  const gp<RowEvent> events(state.event_list.get());
  auto at = [&]() -> const RowEvent& { return events[static_cast<int32_t>(state.event_index.get())]; };

  // The layer went back: the events are found again from the list's start.
  if (row < static_cast<uint32_t>(lead.previous_time.get())) {
    state.event_index = 0;
    while (at().row.get() != kEventListEnd && at().row.get() < row) state.event_index = state.event_index + 1;
  }

  while (at().row.get() != kEventListEnd && at().row.get() == row) {
    const RowEvent& event = at();
    if (!SkipsEvent(state, block, event) && event.type.get() < kEventTypes) {
      const uint32_t parameter = gp<be<uint32_t>>(state.parameter_table.get() + 4u * event.parameter.get())->get();
      c.Call(sym::SpawnStageObject, static_cast<uint32_t>(event.type.get()), row,
             static_cast<int32_t>(event.value_a.get()), static_cast<int32_t>(event.value_b.get()),
             static_cast<uint32_t>(event.byte_a), static_cast<uint32_t>(event.byte_b), parameter);
    }
    state.event_index = state.event_index + 1;
  }
}

void StartSegmentJob(GuestContext& c, uint32_t job, uint32_t block_address) {
  const GameBlock block(block_address);
  StageControlBlock& state = State(c);
  Word(c, sym::SegmentPlayerBlock) = block_address;
  c.Call(sym::memset, c.Address(sym::SegmentState), 0u, static_cast<uint32_t>(sizeof(StageControlBlock)));
  state.flow = block_address;
  state.hold = 0;
  for (uint32_t k = 0; k < GameBlock::kLayers; ++k) block.layer_row(k) = 0;
  block.segment_job_word() = kSegmentJobWord;

  const CourseTable& course = *gp<CourseTable>(Word(c, sym::CourseTables, static_cast<uint32_t>(block->stage.get())));
  state.layer_count = ClampedLayerCount(course.layer_count);
  state.player_delay[0] = 1;
  state.player_delay[1] = 1;
  state.lead_layer = course.lead_layer.get();
  state.event_index = course.first_event.get();
  state.event_list = course.event_list.get();
  state.parameter_table = course.parameter_table.get();

  block.segment_restart_word(c) = 1;

  uint32_t divisors = 0;
  const gp<CourseLayerEntry> entries(course.layers.get());
  for (uint32_t k = 0; k < LayerCount(state); ++k) StartLayer(c, state, k, entries[static_cast<int32_t>(k)], divisors);
  if (divisors != 0) state.toggle_flag = 1;

  camera_tables::ClearCameraTableState(c);
  c.Call(sym::SetEventRoutine, job, c.Address(sym::RunSegment));
}

}  // namespace

void RunSegment(GuestContext& c, uint32_t job, uint32_t block_address) {
  (void)job;
  (void)block_address;
  StageControlBlock& state = State(c);
  const GameBlock block(state.flow.get());
  camera_tables::StepCameraTable(c);
  const bool frozen = Frozen(c);
  if (!frozen) FollowPlayers(c, state, block);

  const camera_tables::CameraPair camera = camera_tables::ScaledCameraPair(c);
  block.view_y() = camera.first;
  block.view_x() = camera.second;

  for (uint32_t k = 0; k < LayerCount(state); ++k) StepLayer(c, state, block, k, camera, frozen);

  if (block.segment_restart_word(c).get() != 0) SpawnRowEvents(c, state, block);
}

XRT_GUEST_ROUTINE(sym::StartSegmentJob, StartSegmentJob);
XRT_GUEST_ROUTINE(sym::RunSegment, RunSegment);

}  // namespace segment_job
}  // namespace orvane::module
