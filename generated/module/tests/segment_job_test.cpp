#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/render/display_list.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kJobSeed = 0x5EC70B;
constexpr int32_t kOne = 0x10000;
constexpr uint32_t kJob = 77;
constexpr uint32_t kStage = 1;
constexpr uint32_t kMapColumns = 12;  // a map 48 units wide
constexpr uint32_t kMapRows = 16;     // and 64 units tall
constexpr uint32_t kCellBufferBytes = 64 * 64 * 8;
constexpr uint32_t kMark = 0xDEADBEEF;

struct LayerSpec {
  int32_t start_x, start_y;
  uint32_t divisor;
};

struct EventSpec {
  uint16_t row, type, parameter;
  uint8_t a, b;
  int16_t value_b, value_a;
};

// A small stage: a course table of layers over one map, an event list and
// its parameters, a tile-layer output table with room for layer 0 only, and
// recording doubles at the spawners, the draw list and the job list.
class SegmentJobTest : public ModuleTest {
 protected:
  SegmentJobTest() {
    SetWord(sym::RandomSeed, kJobSeed);
    for (CodeSymbol s : {sym::StageSpawner, sym::SpawnStageObject, sym::SetEventRoutine, sym::QueueDeferredCall}) {
      RegisterRoutine(ThisImage(), s);
    }
    Block()->stage = static_cast<int32_t>(kStage);
    map_ = Alloc(kMapRows * kMapColumns * 4);
    for (uint32_t r = 0; r < kMapRows; ++r) {
      for (uint32_t col = 0; col < kMapColumns; ++col) Poke<uint32_t>(MapCell(r, col), 0x10000 * r + col + 1);
    }
    parameters_ = Words({0x1111, 0x2222, 0x3333, 0x4444});
    outputs_ = Alloc(4 * 16);
    for (uint32_t i = 0; i < 16; ++i) Poke<uint32_t>(outputs_ + 4 * i, kMark);
    cells_ = Alloc(kCellBufferBytes);
    Poke<uint32_t>(outputs_ + 12, cells_);
    SetWord(sym::TileLayerTable, outputs_);
    SetWord(sym::TileLayerCount, 1);
  }

  GameBlock Block() { return GameBlock(Addr(sym::PlayerBlock)); }
  StageControlBlock& State() { return *gp<StageControlBlock>(Addr(sym::SegmentState)); }
  StageLayer& Layer(uint32_t k) { return State().layers[k]; }
  uint32_t LayerAt(uint32_t k) { return Addr(sym::SegmentState) + 64 + 212 * k; }
  uint32_t MapCell(uint32_t row, uint32_t column) { return map_ + 4 * (row * kMapColumns + column); }

  // Builds the course table of the test's stage and starts the segment job.
  void Start(const std::vector<LayerSpec>& layers, const std::vector<EventSpec>& events,
             uint32_t count_word = 0xFFFFFFFF) {
    const uint32_t entries = Alloc(36 * static_cast<uint32_t>(layers.size()));
    for (uint32_t k = 0; k < layers.size(); ++k) {
      const uint32_t e = entries + 36 * k;
      Poke<uint32_t>(e + 0, 0x5150 + k);
      Poke<uint32_t>(e + 4, map_);
      Poke<int32_t>(e + 8, layers[k].start_x);
      Poke<int32_t>(e + 12, layers[k].start_y);
      Poke<int32_t>(e + 16, 4 * kMapRows);
      Poke<int32_t>(e + 20, 4 * kMapColumns);
      Poke<uint32_t>(e + 24, layers[k].divisor);
      Poke<uint32_t>(e + 28, 0xF000 + k);
      Poke<uint32_t>(e + 32, 0xF100 + k);
    }
    event_list_ = Alloc(12 * static_cast<uint32_t>(events.size() + 1));
    for (uint32_t i = 0; i <= events.size(); ++i) {
      const uint32_t at = event_list_ + 12 * i;
      if (i == events.size()) {
        Poke<uint16_t>(at, 0xFFFF);
        break;
      }
      const EventSpec& v = events[i];
      Poke<uint16_t>(at, v.row);
      Poke<uint16_t>(at + 2, v.type);
      Poke<uint16_t>(at + 4, v.parameter);
      Poke<uint8_t>(at + 6, v.a);
      Poke<uint8_t>(at + 7, v.b);
      Poke<int16_t>(at + 8, v.value_b);
      Poke<int16_t>(at + 10, v.value_a);
    }
    const uint32_t count = count_word == 0xFFFFFFFF ? static_cast<uint32_t>(layers.size()) : count_word;
    SetWord(sym::CourseTables, Words({count, entries, 0, 0, event_list_, parameters_}), kStage);
    Call(sym::StartSegmentJob, kJob, Block().address());
    ClearCalls();
  }
  void Frame() { Call(sym::RunSegment, kJob, Block().address()); }

  // The spawned row events as (type, row) pairs.
  std::vector<std::pair<uint32_t, uint32_t>> Spawned() {
    std::vector<std::pair<uint32_t, uint32_t>> spawned;
    for (const auto& call : CallsOf(sym::SpawnStageObject)) {
      spawned.emplace_back(static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]));
    }
    return spawned;
  }
  void SetPlayer(uint32_t k, int32_t x, int32_t move_x) {
    const PlayerBlock player = Block().player(k);
    player->flags = 1;
    player->number = static_cast<int8_t>(k);
    player.x() = x;
    player.own_move_x() = move_x;
  }

  uint32_t map_ = 0, parameters_ = 0, outputs_ = 0, cells_ = 0, event_list_ = 0;
};

TEST_F(SegmentJobTest, StartBuildsTheLayersFromTheCourseTable) {
  // Words the start must clear.
  Layer(3).x = 0x1234;
  State().offset = 0x50000;
  SetWord(sym::CameraTableState, 0x99, 4);
  Block().layer_row(2) = 9;
  Start({{16 * kOne, 100 * kOne, 0x20000}, {-20 * kOne, 57 * kOne + 0x8000, 0}}, {});

  EXPECT_EQ(WordAt(sym::SegmentPlayerBlock), Block().address());
  EXPECT_EQ(State().flow.get(), Block().address());
  EXPECT_EQ(State().layer_count.get(), 2u);
  EXPECT_EQ(State().player_delay[0].get(), 1u);
  EXPECT_EQ(State().player_delay[1].get(), 1u);
  EXPECT_EQ(State().event_list.get(), event_list_);
  EXPECT_EQ(State().parameter_table.get(), parameters_);
  EXPECT_EQ(State().toggle_flag.get(), 1u);  // a layer takes a share of the offset
  EXPECT_EQ(State().offset.get(), 0);
  EXPECT_EQ(Layer(3).x.get(), 0);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0u);
  EXPECT_EQ(WordAt(sym::SegmentRestartWord), 1u);
  EXPECT_EQ(Block().segment_job_word().get(), 2u);
  EXPECT_EQ(Block().layer_row(2).get(), 0);

  const StageLayer& one = Layer(1);
  EXPECT_EQ(one.index.get(), 1u);
  EXPECT_EQ(one.map_cells.get(), map_);
  EXPECT_EQ(one.cursor.table.get(), 0x5151u);
  EXPECT_EQ(one.map_width.get(), 48);
  EXPECT_EQ(one.map_height.get(), 64);
  EXPECT_EQ(one.control.get(), Addr(sym::SegmentState));
  EXPECT_EQ(one.colours[0].get(), 0x808080u);
  EXPECT_EQ(one.colours[1].get(), 0x808080u);
  EXPECT_EQ(one.x.get(), -20 * kOne);
  EXPECT_EQ(one.start_y.get(), 57 * kOne + 0x8000);
  EXPECT_EQ(one.origin_x.get(), -2);  // -20 / 8 toward zero
  EXPECT_EQ(one.origin_y.get(), 7);
  // The base words keep their low 13 and 12 bits.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TileLayerOrigin) + 8), 0x1001u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TileLayerOrigin) + 12), 0x101u);

  // Layer 0 has an output entry: its scroll words start at 0x800; layer
  // 1's entry is not the table's.
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 4), 0x800u);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 8), 0x800u);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 20), kMark);
}

// The start hands each layer's row 0 to the stage spawner and turns the job
// into the segment frame; the layer count from the table is held to the
// state's four layer records.
TEST_F(SegmentJobTest, StartSpawnsRowZeroOfEachLayerWithinFourLayers) {
  struct Case {
    const char* name;
    uint32_t count_word;
    uint32_t divisor;
    uint32_t layers;
    uint32_t enable;
  };
  const Case cases[] = {
      {"TwoLayers", 2, 0, 2, 0},
      {"SharedOffset", 2, 0x30000, 2, 1},
      {"NoLayers", 0, 0x30000, 0, 0},
      {"SevenHeldToFour", 7, 0, 4, 0},
      {"HugeCountHeldToFour", 0x80000001, 0, 4, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    const uint32_t entries = Alloc(36 * 7);
    for (uint32_t i = 0; i < 7; ++i) {
      Poke<uint32_t>(entries + 36 * i + 4, map_);
      Poke<uint32_t>(entries + 36 * i + 24, k.divisor);
    }
    SetWord(sym::CourseTables, Words({k.count_word, entries, 0, 0, Words({0xFFFF0000}), parameters_}), kStage);
    Call(sym::StartSegmentJob, kJob, Block().address());

    EXPECT_EQ(State().layer_count.get(), k.layers);
    EXPECT_EQ(State().toggle_flag.get(), k.enable);
    const auto spawns = CallsOf(sym::StageSpawner);
    ASSERT_EQ(spawns.size(), k.layers);
    for (uint32_t i = 0; i < k.layers; ++i) {
      EXPECT_EQ(spawns[i].r[0], i);
      EXPECT_EQ(spawns[i].r[1], 0u);
      EXPECT_EQ(spawns[i].r[2], LayerAt(i));
      EXPECT_EQ(spawns[i].r[3], LayerAt(i) + 196);
    }
    // Nothing is written past the four layer records.
    EXPECT_EQ(State().hold.get(), 0u);
    EXPECT_EQ(WordAt(sym::SegmentPlayerBlock), Block().address());
    const auto routines = CallsOf(sym::SetEventRoutine);
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(routines[0].r[0], kJob);
    EXPECT_EQ(routines[0].r[1], Addr(sym::RunSegment));
  }
}

// A layer moves by the game block's velocity pair, gathers its row from the
// distance, keeps its window over the map and hands new rows to the stage
// spawner; its window is copied into the tile layer's cell buffer.
TEST_F(SegmentJobTest, LayerMovesRowByRowAndCopiesItsWindow) {
  Start({{16 * kOne, 100 * kOne, 0}}, {});
  Layer(0).speed = 64;
  Layer(0).display_mode = 2;
  Block().scroll_x(0) = 0x8000;
  Block().scroll_y(0) = -kOne;  // the second word negated: the layer moves down

  Frame();
  const StageLayer& layer = Layer(0);
  EXPECT_EQ(layer.step_x.get(), 0x8000);
  EXPECT_EQ(layer.step_y.get(), kOne);
  EXPECT_EQ(layer.x.get(), 16 * kOne + 0x8000);
  EXPECT_EQ(layer.y.get(), 101 * kOne);
  EXPECT_EQ(layer.words_112[0].get(), 0x8000);
  EXPECT_EQ(layer.words_112[1].get(), 0);
  EXPECT_EQ(Block().layer_x(0).get(), 0);
  EXPECT_EQ(Block().layer_y(0).get(), kOne);
  EXPECT_EQ(layer.distance.get(), 64);
  EXPECT_EQ(layer.time.get(), 0);
  EXPECT_EQ(layer.tile_row.get(), 3);     // 101 / 32
  EXPECT_EQ(layer.tile_column.get(), 1);  // (16 + 40) / 32
  EXPECT_EQ(layer.origin_x.get(), 2);
  EXPECT_EQ(layer.origin_y.get(), 12);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 4), 0x800u - 101);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 8), 0x800u - 56);
  EXPECT_TRUE(CallsOf(sym::StageSpawner).empty());
  EXPECT_TRUE(CallsOf(sym::QueueDeferredCall).empty());  // draw word 2: window only
  for (uint32_t r = 0; r < 12; ++r) {
    for (uint32_t col = 0; col < 11; ++col) {
      const uint32_t buffer_cell = ((3 + r) & 63) + 64 * ((1 + col) & 63);
      EXPECT_EQ(Peek<uint32_t>(cells_ + 8 * buffer_cell), Peek<uint32_t>(MapCell(3 + r, 1 + col))) << r << "," << col;
      EXPECT_EQ(Peek<uint32_t>(cells_ + 8 * buffer_cell + 4), 0u);
    }
  }

  Frame();
  EXPECT_EQ(layer.time.get(), 1);
  EXPECT_EQ(layer.previous_time.get(), 0);
  EXPECT_EQ(Block().layer_row(0).get(), 1);
  EXPECT_EQ(Block().layer_x(0).get(), kOne);  // two halves make a whole unit
  EXPECT_EQ(layer.words_112[0].get(), 0);
  const auto spawns = CallsOf(sym::StageSpawner);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].r[0], 0u);
  EXPECT_EQ(spawns[0].r[1], 1u);
  EXPECT_EQ(spawns[0].r[2], LayerAt(0));
  EXPECT_EQ(spawns[0].r[3], LayerAt(0) + 196);
  EXPECT_EQ(layer.last_time.get(), 1);

  Frame();  // still row 1: no second spawn
  EXPECT_EQ(CallsOf(sym::StageSpawner).size(), 1u);
}

// A held layer keeps its position and row; its window and draw entry are
// still kept. The draw word 1 queues the layer's draw at its level.
TEST_F(SegmentJobTest, HeldLayerStandsStillButIsDrawn) {
  Start({{16 * kOne, 100 * kOne, 0}, {0, 0, 0}}, {});
  SetWord(sym::SegmentLayerPriorities, 0x3F1, 0);
  Layer(0).speed = 300;
  Layer(0).display_mode = 1;
  Layer(0).end_flag = 1;
  Block().scroll_x(0) = 3 * kOne;
  Block().scroll_y(0) = 3 * kOne;
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(Layer(0).x.get(), 16 * kOne);
  EXPECT_EQ(Layer(0).y.get(), 100 * kOne);
  EXPECT_EQ(Layer(0).distance.get(), 0);
  EXPECT_EQ(Layer(0).step_x.get(), 0);
  EXPECT_EQ(Layer(0).draw_priority.get(), 0x3F1u);
  const auto draws = CallsOf(sym::QueueDeferredCall);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].r[0], Addr(sym::DrawItemTileLayer));
  EXPECT_EQ(draws[0].r[1], LayerAt(0));
  EXPECT_EQ(draws[0].r[2], 0x1F1u);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 4), 0x800u - 100);

  // Layer 1 has no output entry: it gets no scroll words, and its draw
  // word alone puts nothing in any cell buffer.
  Layer(1).display_mode = 2;
  Frame();
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 20), kMark);
  EXPECT_EQ(Peek<uint32_t>(outputs_ + 24), kMark);
}

// With the draw list full no further layer is drawn that frame.
TEST_F(SegmentJobTest, FullDrawListTakesNoLayer) {
  UseModuleRoutine(sym::QueueDeferredCall);
  Start({{16 * kOne, 100 * kOne, 0}}, {});
  Layer(0).display_mode = 1;
  for (uint32_t count : {29'999u, 30'000u}) {
    SCOPED_TRACE(count);
    SetWord(sym::DeferredCallCount, count);
    std::memset(HostOf(Addr(sym::DeferredCallLevels)), 0, 4096);
    Frame();
    EXPECT_EQ(WordAt(sym::DeferredCallCount), 30'000u);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::DeferredCallLevels)) != 0, count < 30'000u);
  }
}

// The position limits and windows: x stays within the map, y wraps over
// the map's span below the screen, and the four windows turn the layer.
TEST_F(SegmentJobTest, PositionIsLimitedWrappedAndWindowed) {
  struct Case {
    const char* name;
    int32_t x, y;
    uint32_t window;  // 0 none, else 1 + window index
    int32_t limit, amount;
    int32_t x_after, y_after;
    bool fraction_cleared;
  };
  const int32_t right = 8 * 8 * kOne;      // (48 - 40) x 8.0
  const int32_t span = 192 * kOne;         // 64 x 8.0 - 320.0
  const Case cases[] = {
      {"Inside", 10 * kOne, 10 * kOne, 0, 0, 0, 10 * kOne, 10 * kOne, false},
      {"LeftOfTheMap", -kOne, 10 * kOne, 0, 0, 0, 0, 10 * kOne, true},
      {"RightOfTheMap", right + 1, 10 * kOne, 0, 0, 0, right, 10 * kOne, true},
      {"AtTheRightEdge", right, 10 * kOne, 0, 0, 0, right, 10 * kOne, false},
      {"BelowTheSpan", 10 * kOne, span + 5, 0, 0, 0, 10 * kOne, 5, false},
      {"AboveTheMap", 10 * kOne, -3, 0, 0, 0, 10 * kOne, span - 3, false},
      {"WindowRight", 30 * kOne, 10 * kOne, 1, 20 * kOne, 16 * kOne, 14 * kOne, 10 * kOne, false},
      {"WindowDown", 10 * kOne, 50 * kOne, 2, 40 * kOne, 32 * kOne, 10 * kOne, 18 * kOne, false},
      {"WindowLeft", 10 * kOne, 10 * kOne, 3, 20 * kOne, 16 * kOne, 26 * kOne, 10 * kOne, false},
      {"WindowUp", 10 * kOne, 10 * kOne, 4, 40 * kOne, 32 * kOne, 10 * kOne, 42 * kOne, false},
      {"WindowNotReached", 10 * kOne, 10 * kOne, 1, 20 * kOne, 16 * kOne, 10 * kOne, 10 * kOne, false},
  };
  Start({{0, 0, 0}}, {});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StageLayer& layer = Layer(0);
    layer.x = k.x;
    layer.y = k.y;
    layer.words_112[0] = 0x1234;
    for (uint32_t w = 0; w < 4; ++w) layer.channel_enable[w] = 0;
    if (k.window) {
      layer.channel_enable[k.window - 1] = 1;
      layer.channel_first[k.window - 1] = k.limit;
      layer.channel_second[k.window - 1] = k.amount;
    }
    SetWord(sym::ModulePauseWord, 1);  // frozen: only the limits move the layer
    Frame();
    EXPECT_EQ(layer.x.get(), k.x_after);
    EXPECT_EQ(layer.y.get(), k.y_after);
    EXPECT_EQ(layer.words_112[0].get(), k.fraction_cleared ? 0 : 0x1234);
  }
}

// The tint moves toward its target by at most the step per component,
// never past it; frozen, it stays.
TEST_F(SegmentJobTest, TintStepsTowardItsTarget) {
  struct Case {
    const char* name;
    uint32_t tint, target, step;
    bool frozen;
    uint32_t after;
  };
  const Case cases[] = {
      {"EachComponentMoves", 0x808080, 0x90A070, 8, false, 0x888878},
      {"StopsAtTheTarget", 0x808080, 0x848084, 8, false, 0x848084},
      {"DownToTheTarget", 0x808080, 0x000000, 0x90, false, 0x000000},
      {"FrozenStays", 0x808080, 0x90A070, 8, true, 0x808080},
  };
  Start({{16 * kOne, 100 * kOne, 0}}, {});
  Layer(0).display_mode = 2;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Layer(0).colours[0] = k.tint;
    Layer(0).colours[1] = k.target;
    Layer(0).colours[2] = k.step;
    SetWord(sym::ModulePauseWord, k.frozen ? 1 : 0);
    Frame();
    EXPECT_EQ(Layer(0).colours[0].get(), k.after);
  }
}

// Row events of the lead layer spawn as the layer reaches their rows; types
// of 256 and above are passed over; a layer that goes back finds its events
// again from the list's start.
TEST_F(SegmentJobTest, RowEventsSpawnAsTheLeadLayerReachesThem) {
  Start({{16 * kOne, 100 * kOne, 0}},
        {{0, 0x10, 1, 5, 6, -7, 8}, {1, 0x20, 2, 0, 0, 0, 0}, {1, 0x130, 0, 0, 0, 0, 0}, {3, 0x40, 3, 0, 0, 0, 0}});
  Layer(0).speed = 64;
  Frame();
  const auto first = CallsOf(sym::SpawnStageObject);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].r[0], 0x10u);
  EXPECT_EQ(first[0].r[1], 0u);
  EXPECT_EQ(static_cast<int32_t>(first[0].r[2]), 8);   // the half at +10
  EXPECT_EQ(static_cast<int32_t>(first[0].r[3]), -7);  // the half at +8
  EXPECT_EQ(first[0].r[4], 5u);
  EXPECT_EQ(first[0].r[5], 6u);
  EXPECT_EQ(first[0].r[6], 0x2222u);
  EXPECT_EQ(State().event_index.get(), 1u);

  for (int f = 0; f < 7; ++f) Frame();  // rows 1, 1, 2, 2, 3, 3, 4
  using Spawn = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(Spawned(), (std::vector<Spawn>{{0x10, 0}, {0x20, 1}, {0x40, 3}}));
  EXPECT_EQ(State().event_index.get(), 4u);

  // Back to row 1: the events before it are stepped over, row 1's spawn again.
  ClearCalls();
  Layer(0).distance = 128 - 64;
  Frame();
  EXPECT_EQ(Spawned(), (std::vector<Spawn>{{0x20, 1}}));
  EXPECT_EQ(State().event_index.get(), 3u);

  // Without the segment-restart word no event spawns.
  ClearCalls();
  SetWord(sym::SegmentRestartWord, 0);
  Layer(0).distance = 0;
  Frame();
  EXPECT_TRUE(Spawned().empty());
}

// A fast-forward spawns only the types that set up what follows; a replay
// of the late phases leaves two types out.
TEST_F(SegmentJobTest, FastForwardAndReplaySpawnOnlyTheirTypes) {
  struct Case {
    const char* name;
    uint16_t row, type;
    bool skipping;
    uint32_t play_kind, late;
    bool spawned;
  };
  const Case cases[] = {
      {"Plain", 0, 0x30, false, 0, 0, true},
      {"FastForwardListed", 0, 0xED, true, 0, 0, true},
      {"FastForwardListedB", 0, 0x77, true, 0, 0, true},
      {"FastForwardOther", 0, 0x30, true, 0, 0, false},
      {"FastForwardRowTypeElsewhere", 0, 0x4B, true, 0, 0, false},
      {"FastForwardRowTypeAtItsRow", 0x235, 0x4B, true, 0, 0, true},
      {"ReplaySkipsType30", 0, 0x30, false, 2, 1, false},
      {"ReplaySkipsTypeE5", 0, 0xE5, false, 2, 1, false},
      {"ReplayKeepsOthers", 0, 0x63, false, 2, 1, true},
      {"KindTwoWithoutLatePhases", 0, 0x30, false, 2, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start({{16 * kOne, 100 * kOne, 0}}, {{k.row, k.type, 0, 0, 0, 0, 0}});
    Layer(0).display_mode = 2;
    Layer(0).distance = 128 * k.row;
    Layer(0).time = k.row;
    Layer(0).last_time = k.row;
    Block().play_kind() = k.play_kind;
    Block().late_phases() = k.late;
    State().hold = k.skipping ? 1 : 0;
    Frame();
    EXPECT_EQ(Spawned().size(), k.spawned ? 1u : 0u);
    EXPECT_EQ(State().event_index.get(), 1u);  // passed either way
    // While skipping, no window or draw entry is kept.
    EXPECT_EQ(Peek<uint32_t>(outputs_ + 4), k.skipping ? 0x800u : 0x800u - 100);
  }
}

// The lead layer's index comes from the course table: one past the layer
// records spawns nothing rather than reading a layer beyond the state.
TEST_F(SegmentJobTest, LeadLayerPastTheRecordsSpawnsNothing) {
  Start({{16 * kOne, 100 * kOne, 0}}, {{0, 0x10, 0, 0, 0, 0, 0}});
  State().lead_layer = 4;
  Frame();
  EXPECT_TRUE(Spawned().empty());
  EXPECT_EQ(State().event_index.get(), 0u);
}

// The segment offset follows the players' strongest movement in steps of
// 1.0 once it has gathered 2.75, within -40.0 .. 40.0; the return flag
// brings it back by 0.25 a frame; a pushed player at an edge holds it.
TEST_F(SegmentJobTest, OffsetFollowsThePlayers) {
  struct Case {
    const char* name;
    int32_t offset;
    int32_t move;
    int frames;
    int32_t offset_after;
    int32_t sum_after;
  };
  const Case cases[] = {
      {"GathersToOneStep", 0, kOne, 3, kOne, 0x4000},
      {"NotYet", 0, kOne, 2, 0, 2 * kOne},
      {"StopsAtForty", 39 * kOne, kOne, 9, 40 * kOne, 0x4000},
      {"Backward", 0, -3 * kOne, 2, -2 * kOne, -0x8000},
      {"StopsAtMinusForty", -40 * kOne, -3 * kOne, 2, -40 * kOne, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start({{16 * kOne, 100 * kOne, 0x20000}}, {});
    SetPlayer(0, 100 * kOne, k.move);
    State().offset = k.offset;
    for (int f = 0; f < k.frames; ++f) Frame();
    EXPECT_EQ(State().offset.get(), k.offset_after);
    EXPECT_EQ(State().shift_sum.get(), k.sum_after);
    EXPECT_EQ(State().peak_move.get(), k.move);
  }
}

TEST_F(SegmentJobTest, ReturnFlagBringsTheOffsetBack) {
  struct Case {
    const char* name;
    int32_t offset;
    std::vector<int32_t> offsets;  // after each frame
  };
  const Case cases[] = {
      {"FromAbove", kOne, {0xC000, 0x8000, 0x4000, 0}},
      {"FromBelowPassingZero", -0x6000, {-0x2000, 0}},
      {"FromZero", 0, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start({{16 * kOne, 100 * kOne, 0x20000}}, {});
    State().offset = k.offset;
    State().toggle = 1;
    for (size_t f = 0; f < k.offsets.size(); ++f) {
      Frame();
      EXPECT_EQ(State().offset.get(), k.offsets[f]) << f;
      const uint16_t flag = f + 1 == k.offsets.size() ? 0 : 1;
      EXPECT_EQ(State().toggle.get(), flag) << f;
    }
    EXPECT_EQ(State().toggle_flag.get(), 0u);  // the players no longer push it
  }
}

// A resting player pushed against the edge holds the shift back, and the
// layers take their share of the offset.
TEST_F(SegmentJobTest, EdgeHoldsTheShiftAndLayersTakeTheirShare) {
  Start({{16 * kOne, 100 * kOne, 0x20000}}, {});
  SetPlayer(0, 100 * kOne, 3 * kOne);
  SetPlayer(1, 8 * kOne, 0);
  State().player_delay[1] = 0;
  State().offset = 6 * kOne;
  Frame();
  EXPECT_EQ(State().edge_flag.get(), 1);
  EXPECT_EQ(State().shift.get(), 0);
  EXPECT_EQ(State().offset.get(), 6 * kOne);
  // A share of 3 pixels: the layer's change and share words, and its
  // window three pixels further.
  EXPECT_EQ(Layer(0).share.get(), 3);
  EXPECT_EQ(Block().layer_step(0).get(), -3 * kOne);
  EXPECT_EQ(Block().layer_x_offset(0).get(), 3 * kOne);
  EXPECT_EQ(Layer(0).tile_column.get(), (16 + 40 + 3) / 32);
  Frame();
  EXPECT_EQ(Block().layer_step(0).get(), 0);
}

// The camera table steps once a frame and its scaled pair becomes the game
// block's camera words; frozen, the players leave the offset alone.
TEST_F(SegmentJobTest, CameraWordsAndFreeze) {
  Start({{16 * kOne, 100 * kOne, 0x20000}}, {});
  const uint32_t table = Words({480, 224, 0, 0});
  gp<EffectPatternRequestBlock>(Addr(sym::CameraTableState))->pattern = table;
  Frame();
  EXPECT_EQ(Block().view_y().get(), 320);
  EXPECT_EQ(Block().view_x().get(), 240);

  SetPlayer(0, 100 * kOne, 3 * kOne);
  SetWord(sym::ModulePauseWord, 1);
  Block().scroll_x(0) = kOne;
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(State().offset.get(), 0);
  EXPECT_EQ(State().shift_sum.get(), 0);
  EXPECT_EQ(Layer(0).x.get(), 16 * kOne);
  EXPECT_EQ(Layer(0).step_x.get(), kOne);
}

}  // namespace
}  // namespace orvane::module
