/*
 * Steps the attract flow through its modes over garbage-filled module memory and checks the words,
 * jobs and host calls that each step leaves behind. InitAttractFlow sets the start-up mode; frames
 * then lead to the first job, the title and demo cycle, play, the full reset and back to the
 * cycle, with a held quit branching off to a quit job and start-up again. Jobs exist as ids in a
 * set shared by the start, alive and cancel doubles, so a test ends a job by removing its id and
 * sees the flow react on the next frame. The Enter helpers build on one another and must run on a
 * fresh fixture. Tests of the overlay and the request words skip the start-up and write the idle
 * mode directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_words.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/stage/attract_flow.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The one pad bit that starts play. The start rows press 0x7FFF, all the lower bits together, to
// show that no other button among them does it.
constexpr uint32_t kStart = 0x8000;
constexpr uint32_t kJobKind = 29;
constexpr uint32_t kClearedGameBytes = 1936;
constexpr uint32_t kTiles = 80;
// A fixed tick makes the random seed predictable: the start-up adds 0x31037FFD to it, which gives
// 0xCBBF8120.
constexpr uint32_t kTick = 0x9ABC0123;
// Demos are numbered from 1, so entry 0 is a filler that lets the demo counter index the array.
// The addresses serve as labels to compare; the job double records them and runs nothing.
constexpr uint32_t kDemoRoutines[] = {0, 0x88200010, 0x88200020, 0x88200030};

// The arguments of one StartJob call, with the id the double answered.
struct StartedJob {
  uint32_t id, routine, kind, argument;
};

// The attract flow over seeded module memory, with scripted job doubles: a
// started job lives until the test ends it; the game flow returns what the
// test scripts; the sprite drawing hands out records of a scratch pool.
class AttractFlowTest : public ModuleTest {
 protected:
  AttractFlowTest() {
    game_ = Addr(sym::PlayerBlock);
    // The garbage runs past the 1936 bytes that a reset clears, so a test can tell cleared bytes
    // from those that must stay.
    Scramble(game_, 4908, 0xA77C);
    Scramble(Addr(sym::AttractMode), kAttractModeBytes, 0x3A0D);
    Scramble(Addr(sym::FlowStatusBlock), sizeof(FlowStatusBlock), 0x57A7);
    Scramble(Addr(sym::LaunchOptions), sizeof(LaunchOptions), 0x1A0C);
    // Must follow the scramble, which leaves a random start kind; 0 selects the ordinary start,
    // and a test of the direct start writes 18 itself.
    Launch(Guest()).start_kind = 0;
    // A zero opacity keeps the overlay from drawing, so the sprite count starts from what the flow
    // itself covers.
    SetWord(sym::ScreenFadeWords, 0);
    for (uint32_t n = 1; n <= 3; ++n) SetWord(sym::DemoJobTable, kDemoRoutines[n], n);
    // All ones means that no phase is waiting; any garbage here could pass for a prefetch request.
    SetWord(sym::PhasePrefetchRequest, 0xFFFFFFFF);

    RegisterRoutine(ThisImage(), sym::StartJob, [this](PPCContext& ctx, uint8_t*) {
      // The job is built before r3 is overwritten, because r3 carries the routine in and the id
      // out. Ids count up from 0x40, so none of them equals the 0 that the flow keeps for no job.
      const StartedJob job{next_id_++, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                           static_cast<uint32_t>(ctx.r5)};
      started_.push_back(job);
      alive_.insert(job.id);
      ctx.r3 = job.id;
    });
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = alive_.count(static_cast<uint32_t>(ctx.r3)) != 0 ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::CancelJob, [this](PPCContext& ctx, uint8_t*) {
      alive_.erase(static_cast<uint32_t>(ctx.r3));
    });
    RegisterRoutine(ThisImage(), sym::QueryTickCounter, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kTick; });
    sprites_ = Alloc(kTiles * kSpriteCommandSize);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // The record index wraps at 80, one full screen cover, so a test that draws several covers
      // stays inside the pool. Draw 80 reuses record 0, so records match draws one to one only for
      // the first cover.
      const uint32_t record = sprites_ + (drawn_++ % kTiles) * kSpriteCommandSize;
      // The drawn position is kept in the record so that the overlay test can compare it with the
      // x and y the flow writes afterwards.
      Poke<uint32_t>(record + offsetof(SpriteCommand, reference_x), static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(record + offsetof(SpriteCommand, reference_y), static_cast<uint32_t>(ctx.r5));
      ctx.r3 = record;
    });
    // These get no behaviour of their own; the tests look at how often they were called or with
    // which arguments.
    for (CodeSymbol symbol :
         {sym::RunJobs, sym::ResetJobList, sym::RunListedObjects, sym::PostHostRequest, sym::ReportGameResult,
          sym::HostChannelRequest64, sym::SendStartChannelTriple, sym::SendChannelLoop,
          sym::StartStageParams, sym::RequestArchiveReset, sym::RequestArchivePurge, sym::PrefetchEntry,
          sym::ReleaseSprite}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }
  // The fixed seed gives the same garbage on each run, so a failure can be repeated.
  void Scramble(uint32_t address, uint32_t size, uint32_t seed) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < size; ++i) Poke<uint8_t>(address + i, static_cast<uint8_t>(random()));
  }
  AttractModeHead& Head() { return *AttractHead(Guest()); }
  FlowStatusBlock& Status() { return StatusBytes(Guest()); }
  uint32_t Mode() { return Head().mode.get(); }
  void Frame() { Call(sym::RunAttractFlow); }
  // Ending a job tells the flow nothing. It finds out on its next frame, when it asks whether the
  // id is alive.
  void End(uint32_t job) { alive_.erase(job); }
  // The pressed word stays as written until the next call, since no pad is polled here. Pass 0
  // after the frame that should see the press, or the following frames see it again.
  void PressStart(uint32_t player, uint32_t buttons = kStart) { Pad(Guest(), player).pressed = buttons; }
  void SetQuitBit(bool on) { Poke<uint8_t>(Addr(sym::HostStateByte), on ? 2 : 0); }
  // The flow after its start-up, the first job ended and the title started.
  void EnterCycle() {
    // The order matters: the first frame starts the first job, and the flow waits in that mode
    // until the job has ended, so the second frame can start the title only after End.
    Call(sym::InitAttractFlow);
    Frame();
    End(Head().attract_job);
    Frame();
    // A failed ASSERT leaves this helper but not the test that called it, so later failures in the
    // same test may be mere consequences of this one.
    ASSERT_EQ(Mode(), kAttractCycle);
  }
  // The same, with the first demo running.
  void EnterDemo() {
    EnterCycle();
    Frame();
    ASSERT_EQ(Head().demo_counter.get(), 1u);
  }
  // The same, with play started from the first demo by a start press.
  void EnterPlay() {
    EnterDemo();
    PressStart(0);
    Frame();
    // Released before the caller's next frame, so that play does not begin with start still
    // pressed.
    PressStart(0, 0);
    ASSERT_EQ(Mode(), kAttractPlay);
  }
  const StartedJob& LastJob() { return started_.back(); }
  size_t Calls(CodeSymbol symbol) { return CallsOf(symbol).size(); }
  // The game block's first bytes cleared, but for the player records'
  // links to the block and their numbers.
  bool GameBytesClear() {
    for (uint32_t i = 0; i < kClearedGameBytes; ++i) {
      // For bytes before the records the subtraction wraps around to a large unsigned value; the
      // range check below keeps that result from being used. For byte 1649 it gives 197 % 196 = 1,
      // the number byte of the second record.
      const uint32_t in_record = (i - kRecords) % kRecordSize;
      if (i >= kRecords && i < kRecords + 2 * kRecordSize &&
          (in_record == kRecordNumber || (in_record >= kRecordOwner && in_record < kRecordOwner + 4))) {
        continue;
      }
      if (Peek<uint8_t>(game_ + i) != 0) return false;
    }
    // The skipped bytes are checked here instead: record 0 must hold number 0 and record 1 number
    // 1, both linked to this game block. A plain zero fill of the block would fail this.
    for (uint32_t k = 0; k < 2; ++k) {
      if (Peek<uint8_t>(Record(k) + kRecordNumber) != k || Peek<uint32_t>(Record(k) + kRecordOwner) != game_) {
        return false;
      }
    }
    return true;
  }
  // The base build's player records in the game block.
  uint32_t Record(uint32_t k) const { return game_ + kRecords + kRecordSize * k; }
  bool RecordsCleared() {
    for (uint32_t k = 0; k < 2; ++k) {
      if (Peek<uint8_t>(Record(k) + kRecordMark) != 0) return false;
    }
    return true;
  }
  // Puts a non-zero byte in both records, so that RecordsCleared afterwards tells whether the flow
  // cleared the players in between.
  void MarkRecords() {
    for (uint32_t k = 0; k < 2; ++k) Poke<uint8_t>(Record(k) + kRecordMark, 0x77);
  }
  // The two records take bytes 1452 to 1843, inside the 1936 cleared ones, which is why
  // GameBytesClear has to make an exception for their numbers and owner links.
  static constexpr uint32_t kRecords = 1452, kRecordSize = 196;
  static constexpr uint32_t kRecordNumber = 1, kRecordMark = 2, kRecordOwner = 128;

  uint32_t game_ = 0;
  uint32_t sprites_ = 0;
  uint32_t drawn_ = 0;
  uint32_t next_id_ = 0x40;
  std::vector<StartedJob> started_;
  // The ids that count as running. A test may also insert an id of its own to stand for a job the
  // flow did not start here.
  std::set<uint32_t> alive_;
};

TEST_F(AttractFlowTest, StartUpClearsTheBlockSeedsTheRandomWordAndResetsTheStage) {
  Pad(Guest(), 0).held = 0x40;
  // The extra 0x8000 shows that the start-up tests the 0x40 bit and does not compare the whole
  // held word.
  Pad(Guest(), 1).held = 0x8040;
  for (DataSymbol word : {sym::SoundRingBusyWord, sym::SoundRingGuardWord, sym::SoundRingWriteIndex,
                          sym::SoundRingReadIndex, sym::SoundRepeatGuardC, sym::FlowResetWord,
                          sym::DifficultyLevel, sym::StageFrameCounter}) {
    // Any non-zero value would do; it makes the zeros checked below the work of the start-up.
    SetWord(word, 7);
  }
  Call(sym::InitAttractFlow);

  EXPECT_EQ(Mode(), kAttractStartUp);
  EXPECT_EQ(Head().demo_counter.get(), 0u);
  EXPECT_EQ(Head().attract_job.get(), 0u);
  EXPECT_EQ(Head().quit_hold.get(), 0u);
  EXPECT_EQ(WordAt(sym::LastPrefetchedPhase), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::RandomSeed), kTick + 0x31037FFDu);
  EXPECT_EQ(WordAt(sym::SeedClearWord), 1u);
  for (DataSymbol word : {sym::SoundRingBusyWord, sym::SoundRingGuardWord, sym::SoundRingWriteIndex,
                          sym::SoundRingReadIndex, sym::SoundRepeatGuardC, sym::FlowResetWord,
                          sym::DifficultyLevel, sym::StageFrameCounter}) {
    EXPECT_EQ(WordAt(word), 0u);
  }
  EXPECT_TRUE(GameBytesClear());
  EXPECT_NE(Peek<uint32_t>(game_ + kClearedGameBytes), 0u);  // the block's later words stay
  EXPECT_EQ(Calls(sym::ResetJobList), 1u);
  EXPECT_EQ(Calls(sym::RunJobs), 10u);  // the teardown's passes
  // The start-up itself starts no job; the first one comes with the first frame.
  EXPECT_TRUE(started_.empty());
}

TEST_F(AttractFlowTest, TheSeedClearWordNeedsTheButtonHeldOnBothPads) {
  // The first row sets the word and the next must bring it back to 0, so the start-up has to write
  // it in both cases. The last row holds a button on both pads, but the wrong one.
  const uint32_t rows[][3] = {{0x40, 0x40, 1}, {0x40, 0, 0}, {0, 0x40, 0}, {0x8000, 0x8000, 0}};
  for (const auto& row : rows) {
    Pad(Guest(), 0).held = row[0];
    Pad(Guest(), 1).held = row[1];
    Call(sym::InitAttractFlow);
    EXPECT_EQ(WordAt(sym::SeedClearWord), row[2]) << row[0] << " " << row[1];
  }
}

TEST_F(AttractFlowTest, StartUpRunsTheFirstJobThenTheTitle) {
  Call(sym::InitAttractFlow);
  Frame();
  EXPECT_EQ(Mode(), kAttractFirstJob);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(LastJob().routine, Addr(sym::InitPageSequence));
  EXPECT_EQ(LastJob().kind, kJobKind);
  EXPECT_EQ(Head().attract_job.get(), LastJob().id);
  EXPECT_EQ(Status().pair[0], 1);
  EXPECT_EQ(drawn_, kTiles);  // the screen cover

  // The first job keeps the quit hold at 0 while it runs.
  SetQuitBit(true);
  // With the quit bit set, a hold that was being counted would go to 51; the 0 expected below
  // shows that the first job drops it.
  Head().quit_hold = 50;
  Frame();
  EXPECT_EQ(Mode(), kAttractFirstJob);
  EXPECT_EQ(Head().quit_hold.get(), 0u);

  Launch(Guest()).title_option = 0x5C;
  End(Head().attract_job);
  Frame();
  EXPECT_EQ(Mode(), kAttractCycle);
  EXPECT_EQ(LastJob().routine, Addr(sym::TitleJobRoutine));
  EXPECT_EQ(Head().title_job.get(), LastJob().id);
  EXPECT_EQ(WordAt(sym::TitleFlag), 1u);
  EXPECT_EQ(WordAt(sym::RankingThirdCategory), 0x5Cu);
  EXPECT_EQ(Status().pair[0], 3);
  EXPECT_EQ(Status().pair[1], 0);
  // The start-up cleared the counter and three frames have run since, across the mode changes, so
  // each frame added one.
  EXPECT_EQ(WordAt(sym::StageFrameCounter), 3u);
}

// The title's job is the blinking notice: on its first run it turns its own
// entry into the notice's blinking draw.
TEST_F(AttractFlowTest, TheTitleJobIsTheBlinkingNotice) {
  EXPECT_EQ(Addr(sym::TitleJobRoutine), Addr(sym::StartBlinkingNotice));
  EXPECT_NE(ThisImage().RoutineOf(sym::TitleJobRoutine), nullptr);
}

TEST_F(AttractFlowTest, TheDemoCycleWrapsToTheNextSegmentAfterTheThirdDemo) {
  EnterCycle();
  // Indexed by the pass: three demos share a segment, and the segment after 2 is 0 again.
  const uint32_t expected_segment[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0};
  for (uint32_t k = 0; k < 10; ++k) {
    // Set again on each pass, so that the passes without a wrap prove the values are left alone
    // and the wrapping ones prove they are cleared.
    SetWord(sym::RankingSetWord, 5);
    SetWord(sym::RankingCategoryWords, 1, 1);
    SetWord(sym::SoundRingBusyWord, 9);
    MarkRecords();
    End(Head().attract_job);
    Frame();
    const uint32_t n = k % 3 + 1;
    // Pass 0 also starts demo 1 but follows the title, not a third demo, so it is no wrap. Passes
    // 3, 6 and 9 are, which accounts for the three host channel requests expected after the loop.
    const bool wrapped = k >= 3 && n == 1;
    EXPECT_EQ(Head().demo_counter.get(), n) << k;
    EXPECT_EQ(LastJob().routine, kDemoRoutines[n]) << k;
    EXPECT_EQ(LastJob().argument, expected_segment[k]) << k;
    EXPECT_EQ(Head().demo_segment.get(), expected_segment[k]) << k;
    EXPECT_EQ(Status().pair[1], n) << k;
    EXPECT_EQ(WordAt(sym::RankingSetWord), wrapped ? 0u : 5u) << k;
    EXPECT_EQ(WordAt(sym::RankingCategoryWords, 1), wrapped ? 0u : 1u) << k;
    EXPECT_EQ(WordAt(sym::SoundRingBusyWord), wrapped ? 0u : 9u) << k;
    EXPECT_EQ(RecordsCleared(), wrapped) << k;  // a fresh stage clears the players
  }
  EXPECT_EQ(Calls(sym::HostChannelRequest64), 3u);
  EXPECT_EQ(Mode(), kAttractCycle);
}

struct StartRow {
  const char* name;
  // 18 is the direct start, which looks at the pads and ignores the start request; the other rows
  // use 0.
  uint8_t start_kind;
  uint32_t pressed0, pressed1, start_request;
  bool plays;
  // Compared for the direct start alone; an ordinary start is expected to leave player 0 current
  // whichever pad was pressed.
  int32_t main_player;
  bool channel_triple;
};
// DirectFirstPad presses start on both pads at once, which settles that the first pad wins.
const StartRow kStartRows[] = {
    {"FirstPadPress", 0, kStart, 0, 0, true, 0, true},
    {"SecondPadPressStillMainPlayerZero", 0, 0, kStart, 0, true, 0, true},
    {"StartRequest", 0, 0, 0, 1, true, 0, true},
    {"OtherButtons", 0, 0x0F, 0x7FFF, 0, false, 0, false},
    {"DirectFirstPad", 18, kStart, kStart, 0, true, 0, false},
    {"DirectSecondPadIsMainPlayer", 18, 0, kStart, 0, true, 1, false},
    {"DirectIgnoresTheRequest", 18, 0, 0, 1, false, 0, false},
};

class AttractStartTest : public AttractFlowTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(AttractStartTest, AStartPressOrRequestHandsOverToPlay) {
  const StartRow& row = GetParam();
  EnterDemo();
  // Read before the frame, since the hand-over may change the fields and the check below needs the
  // ids of the jobs that were running.
  const uint32_t demo = Head().attract_job, title = Head().title_job;
  Launch(Guest()).start_kind = row.start_kind;
  SetWord(sym::PageSkipFlag, row.start_request);
  // A visible overlay, so that the check at the end can tell a start that clears it from one that
  // keeps it.
  SetWord(sym::ScreenFadeWords, 40);
  PressStart(0, row.pressed0);
  PressStart(1, row.pressed1);
  Frame();

  EXPECT_EQ(Mode(), row.plays ? kAttractPlay : kAttractCycle);
  EXPECT_EQ(alive_.count(demo) == 0 && alive_.count(title) == 0, row.plays);
  EXPECT_EQ(Calls(sym::SendStartChannelTriple), row.channel_triple ? 1u : 0u);
  if (!row.plays) {
    // A start that is refused must not use up the request: in the direct row with a request the
    // word still reads 1.
    EXPECT_EQ(WordAt(sym::PageSkipFlag), row.start_request);
    return;
  }
  EXPECT_EQ(Status().pair[0], 5);
  EXPECT_EQ(Status().pair[1], 0);
  EXPECT_EQ(GameBlock(game_)->current_player.get(), row.start_kind == 18 ? row.main_player : 0);
  EXPECT_EQ(WordAt(sym::PageSkipFlag), row.start_kind == 18 ? row.start_request : 0u);
  // The direct start clears the overlay; the other keeps it.
  EXPECT_EQ(WordAt(sym::ScreenFadeWords), row.start_kind == 18 ? 0u : 40u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AttractStartTest, ::testing::ValuesIn(kStartRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttractFlowTest, PlayRunsTheGameFlowAndReturnsToTheTitleThroughTheFullReset) {
  EnterPlay();

  // The transition begins only on the frame its request arrives, before the
  // game flow's step: the step finds the block countdown held by the
  // transition's stopped sounds.
  GameBlock play(game_);
  play->flow_mode = 4;  // play
  play->body_leave_word = 10;
  // Command 14 asks for the transition once the hold byte is clear.
  Status().hold = 0;
  ASSERT_EQ(Command(14), 0u);
  const size_t before = started_.size();
  Frame();
  EXPECT_EQ(WordAt(sym::FlowRequest), 0u);
  ASSERT_EQ(started_.size(), before + 1);
  EXPECT_EQ(Status().hold, 1);
  EXPECT_EQ(LastJob().routine, Addr(sym::StartSegmentTransition));
  EXPECT_EQ(play->segment_job.get(), LastJob().id);
  EXPECT_EQ(play->body_leave_word.get(), 0x7FFFFFFFu);
  const size_t jobs = started_.size();
  // Lets the countdown move again; the next frame takes it from 0x7FFFFFFF to 0x7FFFFFFE, which is
  // how the test sees that the game flow stepped.
  play->sounds_stopped = 0;
  Frame();
  EXPECT_EQ(started_.size(), jobs);                 // no second transition
  EXPECT_EQ(play->body_leave_word.get(), 0x7FFFFFFEu);  // the game flow stepped
  EXPECT_EQ(Mode(), kAttractPlay);

  // The game flow ends with its report.
  play->flow_mode = 8;
  play.play_kind() = 3;  // a play without a result
  Frame();
  EXPECT_EQ(Calls(sym::ReportGameResult), 1u);
  EXPECT_EQ(Mode(), kAttractFullReset);
  EXPECT_EQ(Status().pair[0], 2);

  // The full reset: the flow's jobs cancelled, the tables from 2 on
  // released, the players and the game block's first bytes cleared, then
  // the title.
  Scramble(game_, kClearedGameBytes, 0x99);
  GameBlock block(game_);
  block->segment_job = 0x77;
  alive_.insert(0x77);
  const gp<StageTableGroup> groups(Addr(sym::StageTableGroups));
  // Table 1 lies just below the released range. Textures are 0x500 plus the table number, so
  // tables 2 and 34 give 0x502 and 0x522, and 0x501 must be absent from the list.
  for (uint32_t table : {1u, 2u, 34u}) {
    groups[table].count = 1;
    groups[table].entries[0].built = 1;
    groups[table].entries[0].texture = 0x500 + table;
  }
  Head().demo_counter = 2;
  Scramble(Addr(sym::DemoInputRecords), 80, 0x5D);
  for (DataSymbol word : {sym::FlowResetWord, sym::ModulePauseWord, sym::NoFireTimer, sym::DifficultyLevel,
                          sym::LoadRequestSerial}) {
    SetWord(word, 3);
  }
  block->record_job = 0x78;  // the record job outlives the reset
  alive_.insert(0x78);
  // The start-up has already reset the job list, so only the difference counts.
  const size_t job_list_resets = Calls(sym::ResetJobList);
  Frame();
  EXPECT_EQ(alive_.count(0x77), 0u);
  std::vector<uint32_t> released;
  for (const auto& call : CallsOf(sym::ReleaseSprite)) released.push_back(static_cast<uint32_t>(call.r[0]));
  EXPECT_EQ(released, (std::vector<uint32_t>{0x502, 0x522}));
  EXPECT_EQ(alive_.count(0x78), 1u);
  EXPECT_TRUE(GameBytesClear());
  for (uint32_t i = 0; i < 80; ++i) EXPECT_EQ(Peek<uint8_t>(Addr(sym::DemoInputRecords) + i), 0) << i;
  for (DataSymbol word : {sym::FlowResetWord, sym::ModulePauseWord, sym::NoFireTimer, sym::DifficultyLevel,
                          sym::LoadRequestSerial}) {
    EXPECT_EQ(WordAt(word), 0u);
  }
  EXPECT_EQ(Calls(sym::ResetJobList) - job_list_resets, 1u);
  EXPECT_EQ(Head().demo_counter.get(), 0u);
  EXPECT_EQ(WordAt(sym::TitleFlag), 1u);
  EXPECT_EQ(WordAt(sym::PressHandler), Addr(sym::PressHookSound));
  EXPECT_EQ(Mode(), kAttractCycle);
  EXPECT_EQ(LastJob().routine, Addr(sym::TitleJobRoutine));
  EXPECT_EQ(Status().pair[0], 3);
}

// Play runs the game flow the library registers: the first character's
// normal module has its own.
TEST_F(AttractFlowTest, PlayRunsTheGameFlowThroughItsSymbol) {
  EnterPlay();
  // The base flow would end the game too, with its report.
  GameBlock play(game_);
  play->flow_mode = 8;
  play.play_kind() = 3;
  // A 0 from the game flow ends play. The report count of 0 below shows that this double ran in
  // place of the base flow.
  RegisterRoutine(ThisImage(), sym::RunGameFlow, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Frame();
  EXPECT_EQ(Calls(sym::RunGameFlow), 1u);
  EXPECT_EQ(Calls(sym::ReportGameResult), 0u);
  EXPECT_EQ(Mode(), kAttractFullReset);
}

TEST_F(AttractFlowTest, ARestartRequestLeadsStraightBackToPlay) {
  EnterDemo();
  PressStart(0);
  Frame();
  PressStart(0, 0);
  // The play record's mode and counters, the play mode and the ranking
  // block's changed word.
  for (uint32_t offset : {48u, 52u, 56u, 64u, 76u}) Poke<uint32_t>(Addr(sym::FlowStatusBlock) + offset, 0x11);
  // Command 13 asks for the restart.
  ASSERT_EQ(Command(13), 0u);
  // A game flow step would count this down, so the unchanged 10 shows that the restart is taken
  // before the step.
  GameBlock(game_)->body_leave_word = 10;
  Frame();
  EXPECT_EQ(Mode(), kAttractFullReset);
  // The request outlives this frame on purpose: the full reset on the next one reads it to choose
  // play over the title, and clears it then.
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), 1u);
  EXPECT_EQ(GameBlock(game_)->body_leave_word.get(), 10u);  // no game flow step
  for (uint32_t offset : {48u, 52u, 56u, 64u, 76u}) {
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::FlowStatusBlock) + offset), 0u) << offset;
  }

  const size_t jobs = started_.size();
  Frame();
  EXPECT_EQ(Mode(), kAttractPlay);
  EXPECT_EQ(Status().pair[0], 5);
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), 0u);
  EXPECT_EQ(started_.size(), jobs);  // no title job
}

TEST_F(AttractFlowTest, AQuitHeldForMoreThan120FramesStartsTheQuitJob) {
  EnterDemo();
  SetQuitBit(true);
  // Half the limit, then a release. If the count survived the release, the 120 frames that follow
  // would pass the limit at their 61st.
  for (uint32_t frame = 0; frame < 60; ++frame) Frame();
  SetQuitBit(false);
  Frame();
  EXPECT_EQ(Head().quit_hold.get(), 0u);  // dropped before the limit

  SetQuitBit(true);
  for (uint32_t frame = 0; frame < 120; ++frame) Frame();
  EXPECT_EQ(Mode(), kAttractCycle);
  EXPECT_EQ(Calls(sym::SendChannelLoop), 0u);
  const size_t resets = Calls(sym::ResetJobList);
  // The 121st frame in a row with the bit set; 120 are still not enough.
  Frame();
  EXPECT_EQ(Mode(), kAttractQuit);
  EXPECT_EQ(Status().pair[0], 6);
  EXPECT_EQ(LastJob().routine, Addr(sym::StartStepDriver));
  EXPECT_EQ(Head().attract_job.get(), LastJob().id);
  EXPECT_EQ(Calls(sym::SendChannelLoop), 1u);
  EXPECT_EQ(Calls(sym::ResetJobList) - resets, 1u);
  EXPECT_EQ(WordAt(sym::QuitStartedWord), 1u);
  // The quit puts up a full-strength overlay of colour 0.
  const ScreenFade overlay = *Guest().Data<ScreenFade>(sym::ScreenFadeWords);
  EXPECT_EQ(overlay.level.get(), 255);
  EXPECT_EQ(overlay.colour.get(), 0u);
  EXPECT_EQ(overlay.layer.get(), 0u);

  // The quit mode waits for its job just as the first job's mode does; only the end of the job
  // leads back to the start-up.
  Frame();
  EXPECT_EQ(Mode(), kAttractQuit);
  End(Head().attract_job);
  Frame();
  EXPECT_EQ(Mode(), kAttractStartUp);
}

TEST_F(AttractFlowTest, TheOverlayDrawsOnlyWhileItsOpacityIsSet) {
  Head().mode = kAttractIdle;
  // A start value other than 0 shows that the cover adds its tiles to the tally, 4 + 80 = 84, and
  // does not replace it.
  SetWord(sym::FrameTallies, 4, kFlaggedSpriteTally);
  Frame();
  EXPECT_EQ(drawn_, 0u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 4u);

  Call(sym::SetScreenOverlay, 0x1C0, 0x00FF8040u, 250u);
  Frame();
  ASSERT_EQ(drawn_, kTiles);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 4u + kTiles);
  const auto draws = CallsOf(sym::DrawSpriteById);
  for (uint32_t i = 0; i < kTiles; ++i) {
    EXPECT_EQ(draws[i].r[0], 368u);
    // The tiles go row by row, eight to a row and ten rows. Tile 13 is column 5 of row 1, so x is
    // 0xA00000 and y is 0x200000.
    EXPECT_EQ(draws[i].r[1], (i % 8) * 0x200000u);
    EXPECT_EQ(draws[i].r[2], (i / 8) * 0x200000u);
    EXPECT_EQ(draws[i].r[3], 250u);
    // Record i belongs to draw i because nothing was drawn before this frame.
    const SpriteCommand& tile = *gp<SpriteCommand>(sprites_ + i * kSpriteCommandSize);
    // The mask leaves the low byte and the top six bits of the header unchecked.
    EXPECT_EQ(tile.header.get() & 0x03FFFF00u, 0x0223C000u);
    EXPECT_EQ(tile.colour.get(), 0x00FF8040u);
    EXPECT_EQ(tile.x.get(), tile.reference_x.get());
    EXPECT_EQ(tile.y.get(), tile.reference_y.get());
  }
}

TEST_F(AttractFlowTest, TheRequestWordsAreTakenOncePerFrame) {
  // The idle mode starts no jobs or stages, so the calls counted below come from the request
  // words.
  Head().mode = kAttractIdle;
  // Every stage table names one file.
  for (uint32_t n = 0; n < kStageTables; ++n) {
    const gp<StageFileEntry> table(Alloc(2 * sizeof(StageFileEntry)));
    table[0].file = static_cast<int16_t>(n);
    // The -1 ends the table, so each table prefetched makes exactly one PrefetchEntry call and the
    // count of calls is the count of tables.
    table[1].file = -1;
    SetWord(sym::StageTableDirectory, table.address(), n);
  }
  SetWord(sym::LastPrefetchedPhase, 0xFFFFFFFF);
  // A saved ranking handed over with command 20 asks for the start
  // parameters; a play header handed over with command 15 (selector 2,
  // which posts no start press) brings new options; command 19 posts
  // phase 3 for the prefetch.
  ASSERT_EQ(Command(20, Words({Alloc(kPlayExtraBlockSize), 0})), 0u);
  const uint32_t header = Alloc(20);  // the 16 header bytes, then the selector
  // Byte i holds 0x18 + i, so an option's value tells which header byte it came from: 0x19 is byte
  // 1 and 0x1F is byte 7.
  for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(header + i, static_cast<uint8_t>(0x18 + i));
  Poke<uint32_t>(header + 16, 2);
  ASSERT_EQ(Command(15, header), 0u);
  ASSERT_EQ(Command(19, Words({3})), 0u);
  // Copied after the commands and before the frame, so the differences found later were made by
  // the frame and not by posting the requests.
  const LaunchOptions before = Launch(Guest());
  Frame();

  EXPECT_EQ(WordAt(sym::PhasePrefetchRequest), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::LastPrefetchedPhase), 3u);
  EXPECT_EQ(Calls(sym::RequestArchivePurge), 1u);
  EXPECT_EQ(Calls(sym::PrefetchEntry), 4u);  // phase 3's four tables
  EXPECT_EQ(WordAt(sym::OptionRequest), 0u);
  EXPECT_EQ(WordAt(sym::StartParamsRequest), 0u);
  EXPECT_EQ(Calls(sym::StartStageParams), 1u);
  LaunchOptions expected = before;
  expected.extend_setting[0] = 0x19;
  expected.extend_setting[1] = 0x1A;
  expected.extend_setting[2] = 0x1B;
  // Header byte 4 is 0x1C, and one is added to it. The next option is also 0x1D, but that is byte
  // 5 taken as it stands.
  expected.start_stock = 0x1D;  // +12 plus 1
  expected.start_special = 0x1D;
  expected.respawn_special = 0x1E;
  expected.continues_allowed = 0x1F;
  expected.join_prompt_hold = 0;  // the header's byte 8, which command 15 clears
  // Comparing the whole structure also proves that the options not listed above kept their
  // scrambled values.
  EXPECT_EQ(std::memcmp(&Launch(Guest()), &expected, sizeof(LaunchOptions)), 0);

  // No request: nothing is prefetched or copied.
  Frame();
  EXPECT_EQ(Calls(sym::RequestArchivePurge), 1u);
  EXPECT_EQ(Calls(sym::StartStageParams), 1u);
}

// The job names the flow and its block call are the scheduler's routines,
// so a cancel of the flow's jobs reaches host code in every library.
TEST_F(AttractFlowTest, TheJobNamesAreTheSchedulersRoutines) {
  const CodeSymbol pairs[][2] = {{sym::StartJob, sym::SetEventEntry},
                                 {sym::IsJobAlive, sym::EventTableLookup},
                                 {sym::CancelJob, sym::CallTableEntryRoutine},
                                 {sym::RunJobs, sym::CallTableRoutines},
                                 {sym::QueryTickCounter, sym::StampFrameTick}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(Addr(pair[0]), Addr(pair[1]));
    EXPECT_NE(ThisImage().RoutineOf(pair[1]), nullptr);
  }
}

TEST_F(AttractFlowTest, TheModeBlockRoutines) {
  // Each row is a course and the demo variant it gives: course 2 shares variant 1 with course 1,
  // and the 9 set further down gives 3 like course 3.
  const uint32_t courses[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}};
  for (const auto& row : courses) {
    Call(sym::SetLastCourse, row[0]);
    EXPECT_EQ(Call<uint32_t>(sym::GetLastCourseWord), row[0]);
    EXPECT_EQ(Call<uint32_t>(sym::GetDemoVariant), row[1]);
  }
  Call(sym::SetLastCourseWord, 9u);
  EXPECT_EQ(Call<uint32_t>(sym::GetLastCourseWord), 9u);
  EXPECT_EQ(Call<uint32_t>(sym::GetDemoVariant), 3u);
  Call(sym::SetCycleWord, 0x44u);
  EXPECT_EQ(Call<uint32_t>(sym::GetCycleWord), 0x44u);

  // The title start is taken only while the first job runs.
  for (uint32_t mode = 0; mode <= 6; ++mode) {
    // Cleared for each mode, or the 1 set during the first job would still be there when the later
    // modes are checked.
    SetWord(sym::PageSkipFlag, 0);
    Head().mode = mode;
    Call(sym::RequestTitleStart);
    EXPECT_EQ(WordAt(sym::PageSkipFlag), mode == kAttractFirstJob ? 1u : 0u) << mode;
  }
  SetWord(sym::QuickRestartRequest, 0);
  Call(sym::RequestQuickRestart);
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), 1u);
}

}  // namespace
}  // namespace orvane::module
