#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSegmentSeed = 0x51A6E5;
constexpr uint32_t kFirstJob = 500;
constexpr uint32_t kTransitionJob = 321;

// The game block with job doubles: each start hands out the next id, a job
// is alive while the test says so, and the neighbours the segments reach
// record their calls.
class StageSegmentTest : public ModuleTest {
 protected:
  explicit StageSegmentTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    SetWord(sym::RandomSeed, kSegmentSeed);
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = next_job_++; });
    RegisterRoutine(ThisImage(), sym::EventTableLookup,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = alive_.count(static_cast<uint32_t>(ctx.r3)); });
    for (CodeSymbol s : {sym::CallTableEntryRoutine, sym::RunListedObjects, sym::PostHostRequest, sym::SetEventRoutine,
                         sym::SetEventEndRoutine, sym::RequestHostSound, sym::ResetGamePools, sym::UpdateBulletPool,
                         sym::ResetPlayerForSegment}) {
      RegisterRoutine(ThisImage(), s);
    }
    // Every segment has its table of (empty) meter entries.
    for (uint32_t n = 0; n < 6; ++n) SetWord(sym::SegmentEntryTables, Alloc(4 * 20), n);
  }
  GameBlock Block() { return GameBlock(Addr(sym::PlayerBlock)); }
  FlowStatusBlock& Status() { return *gp<FlowStatusBlock>(Addr(sym::FlowStatusBlock)); }
  StageControlBlock& Segment() { return *gp<StageControlBlock>(Addr(sym::SegmentState)); }
  uint32_t Meter(uint32_t word) { return WordAt(sym::SegmentMeter, word); }
  std::vector<uint32_t> Cancelled() {
    std::vector<uint32_t> ids;
    for (const auto& call : CallsOf(sym::CallTableEntryRoutine)) ids.push_back(static_cast<uint32_t>(call.r[0]));
    return ids;
  }
  uint32_t Fade(uint32_t word) { return WordAt(sym::ScreenFadeWords, word); }

  uint32_t next_job_ = kFirstJob;
  std::set<uint32_t> alive_;
};

// A segment's start: numbers above 5 do nothing; a live end job stops it
// after the listed objects are gone; segment 5 keeps the segment words.
TEST_F(StageSegmentTest, StartStageSegmentStartsTheEndJob) {
  struct Case {
    const char* name;
    uint32_t segment;
    bool job_alive;
    bool acts;
    bool starts;
    bool clears_words;
  };
  const Case cases[] = {
      {"Segment0", 0, false, true, true, true},
      {"Segment4", 4, false, true, true, true},
      {"Segment5KeepsItsWords", 5, false, true, true, false},
      {"Segment6", 6, false, false, false, false},
      {"Negative", 0xFFFFFFFF, false, false, false, false},
      {"EndJobStillRuns", 2, true, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    alive_ = {};
    Block()->segment_job = 40;
    if (k.job_alive) alive_.insert(40);
    Block()->segment_word_104 = 0x104;
    Block()->stage_segment = 9;
    Status().bytes[2] = 8;
    Status().transition_countdown = 77;
    Status().hold = 0;
    SetWord(sym::SegmentRestartWord, 1);

    Call(sym::StartStageSegment, Block().address(), k.segment);

    EXPECT_EQ(WordAt(sym::SegmentRestartWord), k.acts ? 0u : 1u);
    EXPECT_EQ(CallsOf(sym::RunListedObjects).size(), k.acts ? 1u : 0u);
    EXPECT_EQ(Block()->segment_word_104.get(), k.clears_words ? 0u : 0x104u);
    EXPECT_EQ(Status().bytes[2], k.clears_words ? 0 : 8);
    const auto starts = CallsOf(sym::SetEventEntry);
    ASSERT_EQ(starts.size(), k.starts ? 1u : 0u);
    if (!k.starts) {
      EXPECT_EQ(Block()->segment_job.get(), 40u);
      EXPECT_EQ(Block()->stage_segment.get(), 9);
      EXPECT_EQ(Status().transition_countdown.get(), 77u);
      continue;
    }
    EXPECT_EQ(starts[0].r[0], Addr(sym::SegmentEndJob));
    EXPECT_EQ(starts[0].r[1], 44u);
    EXPECT_EQ(starts[0].r[2], Block().address());
    EXPECT_EQ(Block()->segment_job.get(), next_job_ - 1);
    EXPECT_EQ(Block()->stage_segment.get(), static_cast<int32_t>(k.segment));
    EXPECT_EQ(Status().transition_countdown.get(), 0u);
    EXPECT_EQ(Status().hold, 1);
  }
}

// The transition's start waits for the end job, tells the main image of
// the players who are not there, clears the play's records, holds the
// layers through their hold words and starts the transition job.
TEST_F(StageSegmentTest, BeginSegmentTransitionStartsTheTransitionJob) {
  const uint32_t player_out = NewRoutine();
  SetWord(sym::PlayerOutCallback, player_out, 0);
  SetWord(sym::PlayerOutCallback, 0xAB0B, 1);
  Block().player_present(0) = 1;
  Block()->segment_job = 40;
  alive_ = {40};
  Call(sym::BeginSegmentTransition);
  EXPECT_TRUE(CallsOf(sym::SetEventEntry).empty());
  EXPECT_TRUE(CallsOf(sym::PostHostRequest).empty());
  EXPECT_TRUE(CallsOf(sym::RunListedObjects).empty());

  alive_ = {};
  SetWord(sym::SegmentRestartWord, 1);
  for (StageLayer& layer : Segment().layers) layer.draw_priority = 0x1234;
  Status().record_mode = 2;
  Status().record_run_length = 3;
  Status().record_entry_count = 4;
  Status().play_mode = 5;
  Status().ranking_block_changed = 6;
  Status().transition_countdown = 9;
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::GaugeBlock, 0x55, 20);
  Block()->flow_word_128 = 1;
  ClearCalls();
  Call(sym::BeginSegmentTransition);

  const auto told = CallsOf(sym::PostHostRequest);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].r[0], 16u);
  ASSERT_EQ(CallsTo(player_out), 1u);  // only player 1 is missing
  for (const auto& call : calls()) {
    if (call.address != player_out) continue;
    EXPECT_EQ(call.r[0], 0xAB0Bu);
    EXPECT_EQ(call.r[1], 1u);
    EXPECT_EQ(call.r[2], 0u);
  }
  EXPECT_EQ(CallsOf(sym::RunListedObjects).size(), 1u);
  EXPECT_EQ(WordAt(sym::SegmentRestartWord), 0u);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 4), 241u);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 8), 2u);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 20), 0u);
  for (const StageLayer& layer : Segment().layers) {
    EXPECT_EQ(layer.end_flag.get(), 1u);           // the hold word
    EXPECT_EQ(layer.draw_priority.get(), 0x1234u);  // not the draw priority
  }
  EXPECT_EQ(Status().record_mode.get(), 0u);
  EXPECT_EQ(Status().record_run_length.get(), 0u);
  EXPECT_EQ(Status().record_entry_count.get(), 0u);
  EXPECT_EQ(Status().play_mode.get(), 0u);
  EXPECT_EQ(Status().ranking_block_changed.get(), 0u);
  EXPECT_EQ(Status().transition_countdown.get(), 0u);
  EXPECT_EQ(WordAt(sym::OneShotEnabled), 0u);
  EXPECT_EQ(Block()->flow_word_128.get(), 0u);
  EXPECT_EQ(Block()->sounds_stopped.get(), 1u);
  const auto starts = CallsOf(sym::SetEventEntry);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].r[0], Addr(sym::StartSegmentTransition));
  EXPECT_EQ(starts[0].r[1], 44u);
  EXPECT_EQ(Block()->segment_job.get(), kFirstJob);
  EXPECT_EQ(Block().freeze_step_word().get(), 1u);
}

// The transition job frame by frame: stop the players, wait 4 frames and
// restart the play jobs, wait 2 and restart the segment with its music,
// wait 4 (fast-forwarding a replay of the late phases), then fade the white
// overlay out in 43 frames and end.
TEST_F(StageSegmentTest, TransitionRunsThroughItsStates) {
  struct Case {
    const char* name;
    int32_t segment;
    uint32_t play_kind, late;
    bool music;
    uint32_t fast_forward;
  };
  const Case cases[] = {
      {"Segment2", 2, 0, 0, true, 0},
      {"Segment5HasNoMusic", 5, 0, 0, false, 0},
      {"ReplayFastForwards", 1, 2, 1, true, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    Block()->stage = k.segment;
    Block()->segment_run_job = 61;
    Block()->player_jobs[0] = 62;
    Block()->segment_play_job_a = 0;
    Block()->segment_play_job_b = 0;
    Block()->stage_play_job = 0;
    Block().player_present(0) = 1;
    Block().player_present(1) = 0;
    // What the snapshot restores: the segment and the play kind.
    Poke<uint32_t>(Block().snapshot_area() + 92, static_cast<uint32_t>(k.segment));
    Poke<uint32_t>(Block().snapshot_area() + 1864, k.play_kind);
    Poke<uint32_t>(Block().snapshot_area() + 1896, k.late);
    SetWord(sym::FastForwardCounts, k.fast_forward, static_cast<uint32_t>(k.segment));
    // A long camera table counts the segment frames a fast-forward runs.
    const uint32_t table = Alloc(8 * 16);
    for (uint32_t i = 0; i < 16; ++i) Poke<uint32_t>(table + 8 * i, 1);
    SetWord(sym::CameraTableState, 0, 1);
    SetWord(sym::CameraTableState, table, 4);
    // The segment job has built its state by the time a fast-forward runs.
    Segment().flow = Block().address();
    Segment().event_list = Words({0xFFFF0000});

    Call(sym::StartSegmentTransition, kTransitionJob, Block().address());
    EXPECT_EQ(WordAt(sym::TransitionRecord, 0), Block().address());
    EXPECT_EQ(WordAt(sym::TransitionRecord, 2), 255u);
    EXPECT_EQ(WordAt(sym::TransitionRecord, 4), static_cast<uint32_t>(k.segment));
    ASSERT_EQ(CallsOf(sym::SetEventRoutine).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SetEventRoutine)[0].r[1], Addr(sym::RunSegmentTransition));
    ASSERT_EQ(CallsOf(sym::SetEventEndRoutine).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SetEventEndRoutine)[0].r[1], Addr(sym::EndSegmentTransition));
    EXPECT_EQ(CallsOf(sym::SetEventEndRoutine)[0].r[2], Addr(sym::TransitionRecord));

    auto frame = [&] { Call(sym::RunSegmentTransition, kTransitionJob, Block().address()); };
    frame();  // stop the players and the segment job
    EXPECT_EQ(Cancelled(), (std::vector<uint32_t>{62, 0, 0, 0, 0, 61}));
    EXPECT_EQ(Block()->segment_run_job.get(), 0u);
    EXPECT_EQ(Fade(0), 255u);
    EXPECT_EQ(Fade(1), 0xFFFFFFu);
    EXPECT_EQ(Fade(2), 248u);
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(Block()->stage_play_job.get(), 0u);
    frame();  // the play jobs start again, without the play start
    EXPECT_EQ(Block()->segment_play_job_a.get(), next_job_ - 3);
    EXPECT_EQ(Block()->segment_play_job_b.get(), next_job_ - 2);
    EXPECT_EQ(Block()->stage_play_job.get(), next_job_ - 1);
    for (int f = 0; f < 2; ++f) frame();
    EXPECT_TRUE(CallsOf(sym::ResetGamePools).empty());
    frame();  // restore the snapshot and restart the segment
    ASSERT_EQ(CallsOf(sym::ResetGamePools).size(), 1u);
    EXPECT_EQ(CallsOf(sym::ResetGamePools)[0].r[0], Block().address());
    const auto music = CallsOf(sym::RequestHostSound);
    ASSERT_EQ(music.size(), k.music ? 1u : 0u);
    if (k.music) {
      EXPECT_EQ(music[0].r[0], Addr(sym::SegmentMusic) + 24 * static_cast<uint32_t>(k.segment));
    }
    EXPECT_EQ(Block()->stage_segment.get(), k.segment);
    EXPECT_EQ(Block()->stage.get(), k.segment);
    EXPECT_EQ(Block()->player_jobs[0].get(), next_job_ - 2);  // then the segment job
    EXPECT_EQ(Block()->segment_run_job.get(), next_job_ - 1);
    EXPECT_EQ(Block()->body_leave_word.get(), 128u);
    EXPECT_EQ(Block()->sounds_stopped.get(), 0u);
    EXPECT_EQ(Block()->flow_word_128.get(), 0u);

    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(Block()->flow_word_128.get(), 0u);
    frame();  // the wait ends
    EXPECT_EQ(Block()->flow_word_128.get(), 1u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), k.fast_forward);
    EXPECT_EQ(Segment().hold.get(), 0u);
    EXPECT_EQ(Fade(0), 255u);

    std::vector<uint32_t> fades;
    while (WordAt(sym::TransitionRecord, 1) != 5 && fades.size() < 100) {
      frame();
      fades.push_back(Fade(0));
    }
    ASSERT_EQ(fades.size(), 43u);
    EXPECT_EQ(fades[0], 249u);
    EXPECT_EQ(fades[41], 3u);
    EXPECT_EQ(fades[42], 0u);
    ClearCalls();
    frame();  // the job ends itself
    EXPECT_EQ(Cancelled(), (std::vector<uint32_t>{kTransitionJob}));
  }
}

// A fast-forward runs the segment frames with the skipping word set, so
// that only the listed row events spawn, and clears it after, also when it
// runs no frame.
TEST_F(StageSegmentTest, FastForwardRunsSkippingFrames) {
  RegisterRoutine(ThisImage(), sym::SpawnStageObject);
  const uint32_t events = Words({0x00000030, 0, 0, 0x000000ED, 0, 0, 0xFFFF0000});
  const uint32_t table = Alloc(8 * 8);
  for (uint32_t i = 0; i < 8; ++i) Poke<uint32_t>(table + 8 * i, 1);
  for (uint32_t frames : {0u, 1u, 3u}) {
    SCOPED_TRACE(frames);
    ClearCalls();
    Segment().flow = Block().address();
    Segment().event_list = events;
    Segment().parameter_table = Words({0x600D});
    Segment().event_index = 0;
    Segment().hold = 1;
    SetWord(sym::SegmentRestartWord, 1);
    SetWord(sym::CameraTableState, 0, 1);
    SetWord(sym::CameraTableState, table, 4);
    Call(sym::FastForwardSegment, Block().address(), frames);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), frames);
    EXPECT_EQ(Segment().hold.get(), 0u);
    const auto spawned = CallsOf(sym::SpawnStageObject);
    ASSERT_EQ(spawned.size(), frames ? 1u : 0u);
    if (frames) {
      EXPECT_EQ(spawned[0].r[0], 0xEDu);
    }
  }
}

// The restored players' units start again in the form the library's
// set-up takes: player k's record, or where the player runs two slot units,
// unit k (never the record's address as a unit number).
class RestoredPlayersTest : public StageSegmentTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RestoredPlayersTest() : StageSegmentTest(*GetParam()) {}
};

TEST_P(RestoredPlayersTest, EachPresentPlayersUnitStartsInTheLibrarysForm) {
  const bool unit_numbers = GetParam()->player_units == PlayerUnitVersion::kSlotUnits;
  Block().player_present(0) = 1;
  Block().player_present(1) = 1;
  Call(sym::RestoreSnapshotPlayers);
  const auto starts = CallsOf(sym::SetEventEntry);
  ASSERT_EQ(starts.size(), 2u);
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(starts[k].r[0], Addr(sym::SetupPlayerShip));
    EXPECT_EQ(starts[k].r[1], k == 0 ? 40u : 39u);
    EXPECT_EQ(starts[k].r[2], unit_numbers ? k : Block().player(k).address());
    EXPECT_EQ(Block()->player_jobs[k].get(), kFirstJob + k);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RestoredPlayersTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The transition clears the recording words of the flow status block in
// every library, the ranking block's changed word among them: a record
// finished after it carries no extra block.
class TransitionWordsTest : public StageSegmentTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TransitionWordsTest() : StageSegmentTest(*GetParam()) {}
};

TEST_P(TransitionWordsTest, ARecordFinishedAfterTheTransitionCarriesNoExtraBlock) {
  const uint32_t extra = Alloc(720);
  Poke<uint8_t>(extra, 1);
  Call(sym::SetPlayExtraBlock, extra, 1u);
  Call(sym::BeginSegmentTransition);
  uint32_t handed = 0xFFFFFFFF;
  SetWord(sym::HostCallbackA, NewRoutine([&](PPCContext& ctx, uint8_t*) { handed = static_cast<uint32_t>(ctx.r5); }));
  Call(sym::StartPlayRecording, 0u, 0u);
  Call(sym::EndPlayRecording, Alloc(24));
  EXPECT_EQ(handed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TransitionWordsTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(StageSegmentTest, TransitionEndStartsTheHostCountdown) {
  Call(sym::EndSegmentTransition, kTransitionJob, Addr(sym::TransitionRecord));
  EXPECT_EQ(Status().transition_countdown.get(), 90u);
}

// A segment restart: the players reset, the segment job started again, the
// segment words cleared, the units and bullets reset and the host's words
// recorded while the host records.
TEST_F(StageSegmentTest, RestartSegmentStartsTheSegmentJobAgain) {
  struct Case {
    const char* name;
    int32_t segment;
    uint32_t seed_reset;
    uint32_t recording;
    bool recorded;
  };
  const Case cases[] = {
      {"Recorded", 3, 0, 2, true},
      {"NotRecording", 3, 0, 1, false},
      {"SeedCleared", 2, 1, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    std::memset(HostOf(CheckpointAddress(0)), 0, 256);
    SetWord(sym::RandomSeed, kSegmentSeed);
    SetWord(sym::SeedClearWord, k.seed_reset);
    Block()->stage_segment = k.segment;
    Block()->segment_pair[1] = 0x77;
    Block()->segment_run_job = 55;
    Block()->segment_word_104 = 1;
    Block().layer_row(3) = 5;
    Block().lead_in_started() = 1;
    Block().player(1)->flags = 1;
    Status().bytes[2] = 1;
    Status().record_mode = k.recording;
    Status().record_run_length = 0xAAAA1234;
    Status().record_entry_count = 0xBBBB;
    const uint32_t units = Addr(sym::LayerSpriteEntries);
    for (uint32_t i = 0; i < 128; ++i) Poke<uint16_t>(units + 40 * i, 0x0101);
    SetWord(sym::LayerSpriteCount, 7);
    SetWord(sym::LayerSpriteRingIndex, 8);
    SetWord(sym::LevelTable, 33, 4 * 4 * static_cast<uint32_t>(k.segment));

    Call(sym::RestartSegment, Block().address());

    const auto resets = CallsOf(sym::ResetPlayerForSegment);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].r[0], Block().player(1).address());
    EXPECT_EQ(resets[0].r[1], Block().address());
    EXPECT_EQ(Cancelled(), (std::vector<uint32_t>{55}));
    const auto starts = CallsOf(sym::SetEventEntry);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].r[0], Addr(sym::StartSegmentJob));
    EXPECT_EQ(starts[0].r[1], 43u);
    EXPECT_EQ(Block()->segment_run_job.get(), next_job_ - 1);
    EXPECT_EQ(Block()->segment_pair[0].get(), 0x77u);
    EXPECT_EQ(Block()->stage.get(), k.segment);
    EXPECT_EQ(Block()->segment_word_104.get(), 0u);
    EXPECT_EQ(Block().layer_row(3).get(), 0);
    EXPECT_EQ(Block().lead_in_started().get(), 0u);
    EXPECT_EQ(Block()->level_base.get(), 33);
    EXPECT_EQ(Status().bytes[2], 0);
    EXPECT_EQ(Status().bytes[1], static_cast<uint8_t>(k.segment));
    EXPECT_EQ(WordAt(sym::SegmentRestartWord), 1u);
    for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(Peek<uint16_t>(units + 40 * i), 0x0001) << i;
    EXPECT_EQ(WordAt(sym::LayerSpriteCount), 0u);
    EXPECT_EQ(WordAt(sym::LayerSpriteRingIndex), 0u);
    EXPECT_EQ(CallsOf(sym::UpdateBulletPool).size(), 1u);
    EXPECT_EQ(WordAt(sym::RandomSeed), k.seed_reset ? 0u : kSegmentSeed);
    const uint32_t record = CheckpointAddress(2 * static_cast<uint32_t>(k.segment));
    EXPECT_EQ(Peek<uint32_t>(record), k.recorded ? 0xBBBBu : 0u);
    EXPECT_EQ(Peek<uint16_t>(record + 4), k.recorded ? 0x1234 : 0);
    Block().player(1)->flags = 0;
  }
}

// A segment's entry loads the meter; an entry whose thresholds are both 0
// leaves it absent.
TEST_F(StageSegmentTest, SelectSegmentEntryLoadsTheMeter) {
  struct Case {
    const char* name;
    uint32_t a, b;
    bool present;
  };
  const Case cases[] = {{"BothThresholds", 5, 6, true}, {"FirstOnly", 5, 0, true},
                        {"SecondOnly", 0, 6, true},   {"Absent", 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Block()->stage_segment = 2;
    Block()->mode = 1;
    const uint32_t entries = Words({9, 9, 9, 9, 9, k.a, k.b, 30, 4, 50});
    SetWord(sym::SegmentEntryTables, entries, 2);
    for (uint32_t i = 0; i < 9; ++i) SetWord(sym::SegmentMeter, 0xEE, i);
    Block().segment_entry_word() = 1;
    Call(sym::SelectSegmentEntry, Block().address());
    EXPECT_EQ(Block().segment_entry_present().get(), k.present ? 1u : 0u);
    EXPECT_EQ(Block().segment_entry_word().get(), 0u);
    EXPECT_EQ(Meter(5), k.present ? 1u : 0u);
    EXPECT_EQ(Meter(8), 0u);  // the level
    if (!k.present) {
      EXPECT_EQ(Meter(0), 0xEEu);
      continue;
    }
    EXPECT_EQ(Meter(0), k.a);
    EXPECT_EQ(Meter(1), k.b);
    EXPECT_EQ(Meter(2), 30u);
    EXPECT_EQ(Meter(3), 4u);
    EXPECT_EQ(Meter(4), 50u);
    EXPECT_EQ(Meter(6), 0u);
    EXPECT_EQ(Meter(7), 30u);
  }
}

// Where each library's game block keeps the segment-entry words, the quit
// word, the meter's reload and the high-tally mark: the base layout's
// +348, +352, +356, +360 and +364, 4 bytes lower in the second and fourth
// characters' blocks, 4 bytes higher in the third character's.
struct SegmentWordsRow {
  const BuildDescriptor* build;
  uint32_t present, entry_word, quit, reload, high_tally;
};

class SegmentWordsTest : public StageSegmentTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SegmentWordsTest() : StageSegmentTest(*GetParam()) {}
};

TEST_P(SegmentWordsTest, TheMeterTheQuitAndTheMarkUseTheLibrarysWords) {
  static const std::vector<SegmentWordsRow> rows = {
      {&kSelaRuzareraBuild, 348, 352, 356, 360, 364},   {&kSelaNormalBuild, 348, 352, 356, 360, 364},
      {&kTamoRuzareraBuild, 344, 348, 352, 356, 360},   {&kTamoNormalBuild, 344, 348, 352, 356, 360},
      {&kAmbrelRuzareraBuild, 352, 356, 360, 364, 368}, {&kAmbrelNormalBuild, 352, 356, 360, 364, 368},
      {&kVostikRuzareraBuild, 344, 348, 352, 356, 360}, {&kVostikNormalBuild, 344, 348, 352, 356, 360},
  };
  const SegmentWordsRow& row = LibraryRow(rows, GetParam());
  const uint32_t block = Block().address();
  const auto word = [&](uint32_t offset) { return Peek<uint32_t>(block + offset); };

  // A present entry: its word is cleared, the present word raised.
  Block()->stage_segment = 2;
  Block()->mode = 0;
  SetWord(sym::SegmentEntryTables, Words({5, 6, 30, 4, 50}), 2);
  Poke<uint32_t>(block + row.entry_word, 1);
  Call(sym::SelectSegmentEntry, block);
  EXPECT_EQ(word(row.present), 1u);
  EXPECT_EQ(word(row.entry_word), 0u);

  // With the entry word set the countdown runs out and restarts from the
  // block's reload (7); a quiet screen then takes one off.
  Poke<uint32_t>(block + row.entry_word, 1);
  Poke<uint32_t>(block + row.reload, 7);
  Block().panels_shown() = 1;
  const uint32_t meter[] = {100, 200, 3, 4, 10, 1, 0, 3, 5};
  for (uint32_t i = 0; i < 9; ++i) SetWord(sym::SegmentMeter, meter[i], i);
  SetWord(sym::BulletManagerPtr, 0);
  SetWord(sym::EffectRecordPointer, 0);
  Call(sym::StepSegmentMeter);
  EXPECT_EQ(static_cast<int32_t>(Meter(6)), 6);

  // The quit, outside a normal play, sets only its word.
  Block().play_kind() = 1;
  Call(sym::RequestQuit);
  EXPECT_EQ(word(row.quit), 1u);

  Poke<uint32_t>(block + row.high_tally, 0x5A);
  EXPECT_EQ(Call<uint32_t>(sym::GetHighTallyFlag, block), 0x5Au);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SegmentWordsTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The meter: absent, it rests; a busy screen raises the level by the step
// each time the countdown runs out, up to the limit; a quiet one lets it
// sink back; too many effects hold the requests at 1.
TEST_F(StageSegmentTest, SegmentMeterStepsItsLevel) {
  struct Case {
    const char* name;
    uint32_t present, entry_word, enable, meter_present, frozen;
    uint32_t a, b, load;
    int32_t countdown, level;
    uint32_t request;  // 0: left as it was (0xAA)
    int32_t countdown_after, level_after;
  };
  // Thresholds 100 and 200, reload 3, step 4, limit 10; the game block's
  // reload 7.
  const Case cases[] = {
      {"Absent", 0, 1, 1, 1, 0, 500, 500, 0, 2, 5, 0xAA, 0, 0},
      {"BusyCountsDown", 1, 0, 1, 1, 0, 100, 0, 0, 2, 5, 0xAA, 1, 5},
      {"BusyRaisesTheLevel", 1, 0, 1, 1, 0, 0, 200, 0, 0, 5, 2, 3, 9},
      {"BusyStopsAtTheLimit", 1, 0, 1, 1, 0, 100, 0, 0, 0, 8, 2, 3, 10},
      {"QuietSinksBack", 1, 0, 1, 1, 0, 99, 199, 0, 2, 5, 0xAA, 1, 4},
      {"QuietRunsOut", 1, 0, 1, 1, 0, 99, 199, 0, 0, 5, 2, 3, 4},
      {"QuietAtLevelZero", 1, 0, 1, 1, 0, 99, 199, 0, 2, 0, 0xAA, 0, 0},
      {"Disabled", 1, 0, 0, 1, 0, 500, 500, 0, 2, 5, 0xAA, 0, 0},
      {"MeterAbsent", 1, 0, 1, 0, 0, 500, 500, 0, 2, 5, 0xAA, 0, 0},
      {"Frozen", 1, 0, 1, 1, 1, 500, 500, 0, 2, 5, 0xAA, 0, 5},
      {"FrozenAndLoaded", 1, 0, 1, 1, 1, 500, 500, 15, 2, 5, 1, 0, 5},
      {"EntryWordRunsOut", 1, 1, 0, 1, 0, 0, 0, 0, 0, 5, 2, 0, 0},
      {"EntryWordLoaded", 1, 1, 0, 1, 0, 0, 0, 15, 0, 5, 1, 0, 0},
      {"LoadedHoldsTheRequest", 1, 0, 1, 1, 0, 0, 200, 15, 0, 5, 1, 3, 9},
      {"NoRecordsCountAsQuiet", 1, 0, 1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2, 5, 0xAA, 1, 4},
  };
  const uint32_t bullets = Alloc(0x48448 + 4);
  const uint32_t effects = Alloc(0x2D00C + 4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool records = k.a != 0xFFFFFFFF;
    SetWord(sym::BulletManagerPtr, records ? bullets : 0);
    SetWord(sym::EffectRecordPointer, records ? effects : 0);
    if (records) {
      Poke<uint32_t>(bullets + 0x48448, k.a);
      Poke<uint32_t>(effects + 0x2D00C, k.b);
    }
    const uint32_t meter[] = {100, 200, 3, 4, 10, k.meter_present, static_cast<uint32_t>(k.countdown), 3,
                              static_cast<uint32_t>(k.level)};
    for (uint32_t i = 0; i < 9; ++i) SetWord(sym::SegmentMeter, meter[i], i);
    Block().segment_entry_present() = k.present;
    Block().segment_entry_word() = k.entry_word;
    Block().panels_shown() = k.enable;
    Block().meter_reload() = 7;
    SetWord(sym::ModulePauseWord, k.frozen);
    SetWord(sym::SpawnLoadWord, k.load);
    SetWord(sym::SegmentMeterRequest, 0xAA);

    Call(sym::StepSegmentMeter);

    EXPECT_EQ(WordAt(sym::SegmentMeterRequest), k.request);
    EXPECT_EQ(static_cast<int32_t>(Meter(6)), k.countdown_after);
    EXPECT_EQ(static_cast<int32_t>(Meter(8)), k.level_after);
    if (k.present == 0) {
      EXPECT_EQ(Block().segment_entry_word().get(), 0u);
    }
  }
}

}  // namespace
}  // namespace orvane::module
