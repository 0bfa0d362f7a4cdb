#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/game_flow_fixture.h"

namespace orvane::module {
namespace game_flow_test {

constexpr uint32_t kStartPress = 0x8000;
constexpr uint32_t kSegmentJob = 0x40;
constexpr uint32_t kHighScoreEntry = 36;
// The play record's start values, its entry count and its first run.
constexpr uint32_t kStartValueA = 0x18, kStartValueB = 0x20, kRecordedEntries = 0x48, kFirstRun = 0x9E48C;
// The streams of the first player's low buttons and of both players' top
// nibbles.
constexpr uint32_t kFirstButtons = 0x14C, kTopNibbles = 0x698CC;

// The mode machine with the bytes that the main image's report, the start
// record and the pads hand over.
class GameFlowModesTest : public GameFlowTest {
 protected:
  GameFlowModesTest() {
    RegisterRoutine(ThisImage(), sym::ReportGameResult, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      reports_.push_back(record == 0 ? std::vector<uint8_t>{} : Bytes(record, 24));
    });
    RegisterRoutine(ThisImage(), sym::StoreStartRecord, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      start_record_ = Bytes(record, 16);
      start_pair_offset_ = static_cast<uint32_t>(ctx.r4) - record;
    });
  }

  uint32_t Frame() { return Call<uint32_t>(sym::RunGameFlow); }
  void SetMode(uint16_t mode, uint16_t sub_state = 0) {
    Poke<uint16_t>(block_ + 76, mode);
    Poke<uint16_t>(block_ + 78, sub_state);
  }
  uint16_t SubState() { return Peek<uint16_t>(block_ + 78); }
  void Press(uint32_t pad) { Poke<uint32_t>(Addr(sym::PadStates) + 8 + 88 * pad, kStartPress); }
  void Release() {
    for (uint32_t pad = 0; pad < 2; ++pad) Poke<uint32_t>(Addr(sym::PadStates) + 8 + 88 * pad, 0);
  }
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), HostOf(address), size);
    return bytes;
  }
  // The kinds of the jobs started since `from`, in order.
  std::vector<uint32_t> KindsFrom(size_t from) const {
    std::vector<uint32_t> kinds;
    for (size_t i = from; i < started_.size(); ++i) kinds.push_back(started_[i].kind);
    return kinds;
  }
  uint32_t Packed(uint32_t entry, uint32_t offset) { return Peek<uint32_t>(Addr(sym::WorkingRankingTable) + 16 * entry + offset); }
  uint32_t Expanded(uint32_t entry, uint32_t offset) { return B(372 + kHighScoreEntry * entry + offset); }

  std::vector<std::vector<uint8_t>> reports_;
  std::vector<uint8_t> start_record_;
  uint32_t start_pair_offset_ = 0;
};

// ---- A game from the start press to the report ----

TEST_F(GameFlowModesTest, RunsANormalGameFromTheStartPressToTheReport) {
  SetB(140, 1);  // the start gate, until the stage segment starts
  SetWord(sym::RandomSeed, 0x1234);
  SetWord(sym::StageFrameCounter, 0x777);
  // The stored tables: table 0's places score 900 down to 500.
  for (uint32_t place = 0; place < 5; ++place) Poke<uint32_t>(Addr(sym::WorkingRankingTable) + 16 * place, 900 - 100 * place);

  // Mode 0: the play jobs, then the wait for the start press.
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(B(kBlockEntryPresent), 1u);  // the segment's meter entry selected
  EXPECT_EQ(CallsOf(sym::ResetSpriteList).size(), 1u);
  const std::vector<StartedJob> first = {
      Job(sym::SegmentPlayJobA, 34, block_, 0x100), Job(sym::PlayStartJob, 36, block_, 0x101),
      Job(sym::SegmentPlayJobB, 38, 0, 0x102),      Job(sym::StagePlayJob, 35, block_, 0x103),
      Job(sym::StartWaitJob, 30, 0, 0x104)};
  EXPECT_EQ(started_, first);
  EXPECT_EQ((std::vector<uint32_t>{B(24), B(20), B(36), B(32), B(0)}),
            (std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103, 0x104}));
  EXPECT_EQ(Mode(), 1);
  EXPECT_EQ(StatusByte(6), 1);
  EXPECT_EQ(Expanded(2, 0), 700u);

  // Mode 1: nothing until player 1 presses start; a frame later, mode 2.
  Frame();
  EXPECT_EQ(SubState(), 0);
  Press(1);
  Frame();
  Release();
  EXPECT_EQ(B(312), 2u);
  EXPECT_EQ(B(64), 1u);
  EXPECT_EQ(B(68), 1u);
  EXPECT_EQ(SetUpRecords(), (std::vector<uint32_t>{Record(1)}));
  EXPECT_EQ(FirstArguments(sym::NotifyPlayerPresence), (std::vector<uint32_t>{1}));
  EXPECT_EQ(SubState(), 1);
  Frame();
  EXPECT_EQ(Cancelled(), (std::vector<uint32_t>{0x104, 0}));
  EXPECT_EQ(KindsFrom(5), (std::vector<uint32_t>{31, 32}));
  EXPECT_EQ(Mode(), 2);

  // Mode 2 waits for the start gate, then records the start and spawns.
  SetR(1, 112, 5);
  Frame();
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(R(1, 112), 0u);
  EXPECT_TRUE(CallsOf(sym::StoreStartRecord).empty());
  SetB(140, 0);
  SetRByte(1, kRecordShip, 0);
  SetRByte(1, kRecordPick, 3);
  Frame();
  EXPECT_EQ(start_record_, (std::vector<uint8_t>{0, 0, 0, 0, 0, 3, 1, 2, 0, 0, 0x12, 0x34, 0, 0, 0x07, 0x77}));
  EXPECT_EQ(start_pair_offset_, 8u);
  EXPECT_EQ(CallsOf(sym::ClearStartRecord).size(), 1u);
  for (CodeSymbol step : {sym::SceneReset, sym::SceneStep, sym::UpdateBulletPool, sym::ResetEffectRecord,
                          sym::ReleaseEffects}) {
    EXPECT_EQ(CallsOf(step).size(), 1u);
  }
  EXPECT_EQ(started_.back(), Job(sym::PlayerJob, 39, Record(1), 0x107));
  EXPECT_EQ(Mode(), 3);

  // Mode 3: 64 frames of countdown once the gate is clear, then play.
  Frame();
  EXPECT_EQ(SubState(), 1);
  Frame();
  EXPECT_EQ(B(80), 64u);
  for (int frame = 0; frame < 64; ++frame) Frame();
  EXPECT_EQ(Mode(), 3);
  Frame();
  EXPECT_EQ(Mode(), 4);

  // Mode 4: the player's job ends without stock; nine frames on the game
  // freezes, the player leaves with a high score, and play ends.
  SetR(1, kRecordScore, 850);
  End(0x107);
  uint32_t frames = 0;
  while (Mode() == 4 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 10u);
  EXPECT_EQ(Mode(), 5);
  EXPECT_EQ(B(308), 1u);
  EXPECT_EQ(started_.back(), Job(sym::PlayEndJob, 46, block_, 0x108));
  EXPECT_EQ(Expanded(1, 0), 850u);  // the second place of table 0
  EXPECT_EQ(Expanded(2, 0), 800u);

  // Mode 5 waits for the end job, then the record job runs.
  Frame();
  EXPECT_EQ(Mode(), 5);
  End(0x108);
  const size_t cancels = Cancelled().size();
  Frame();
  const std::vector<uint32_t> cancelled = Cancelled();
  EXPECT_EQ(std::vector<uint32_t>(cancelled.begin() + static_cast<long>(cancels), cancelled.end()),
            (std::vector<uint32_t>{0, 0x101, 0x100, 0x106, 0x103, 0x102}));
  EXPECT_EQ(FirstArguments(sym::SignalCountedEvent), (std::vector<uint32_t>{3}));
  EXPECT_EQ(started_.back(), Job(sym::RecordJob, 47, block_, 0x109));
  EXPECT_EQ(Mode(), 6);

  // Mode 6 stores the tables back once the record job has ended.
  Frame();
  EXPECT_EQ(Packed(1, 0), 800u);
  End(0x109);
  Frame();
  EXPECT_EQ(Packed(1, 0), 850u);
  EXPECT_EQ(Packed(2, 0), 800u);
  EXPECT_EQ(Mode(), 8);

  // Mode 8 reports and ends the flow's jobs.
  SetB(44, 0x109);
  EXPECT_EQ(Frame(), 0u);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].size(), 24u);
  EXPECT_EQ(B(44), 0x109u);  // the record job's slot stays
  EXPECT_EQ(B(0), 0u);

  // The flow's reset takes a direct start back to mode 2, where the next
  // game waits for its start gate.
  SetLaunchByte(14, 18);
  Call(sym::ResetGameFlow, 0u);
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Mode(), 2);
  EXPECT_EQ(StatusByte(6), 2);
  Frame();
  EXPECT_EQ(Mode(), 2);
}

// ---- Mode 0's starts ----

struct StartRow {
  const char* name;
  uint32_t demo;
  uint8_t start_kind;   // launch byte +14
  int32_t segment;      // +92
  uint16_t mode;
  std::vector<uint32_t> kinds;  // after the four play jobs
  uint8_t setup[4];     // player 0's bytes +7..+10 after a demo start
};
const StartRow kStartRows[] = {
    {"WaitsForTheStartPress", 0, 0, 0, 1, {30}, {9, 9, 9, 9}},
    {"ADirectStartSkipsThePress", 0, 18, 0, 2, {31, 32}, {9, 9, 9, 9}},
    {"ADemoOfSegmentZero", 1, 0, 0, 3, {32}, {0, 1, 0, 0}},
    {"ADemoOfSegmentOne", 1, 18, 1, 3, {32}, {2, 0, 0, 0}},
    {"ADemoOfSegmentTwo", 1, 0, 2, 3, {32}, {4, 1, 1, 1}},
    {"ADemoOfALaterSegmentKeepsTheBytes", 1, 0, 3, 3, {32}, {9, 9, 9, 9}},
};

class StartTest : public GameFlowModesTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartTest, StartsTheModeItsWordsChoose) {
  const StartRow& row = GetParam();
  SetB(316, row.demo);
  SetLaunchByte(14, row.start_kind);
  SetB(92, static_cast<uint32_t>(row.segment));
  SetB(68, 1);
  for (uint32_t offset = 7; offset <= 10; ++offset) SetRByte(0, offset, 9);

  EXPECT_EQ(Frame(), 1u);

  EXPECT_EQ(Mode(), row.mode);
  EXPECT_EQ(StatusByte(6), row.mode);
  EXPECT_EQ(KindsFrom(4), row.kinds);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(RByte(0, 7 + i), row.setup[i]) << i;
  const bool direct = row.demo == 0 && row.start_kind == 18;
  // A direct start joins the main player; a demo plays player 0.
  EXPECT_EQ(B(312), direct ? 2u : 0u);
  EXPECT_EQ(B(64), direct ? 1u : 0u);
  EXPECT_EQ(B(60), row.demo != 0 ? 1u : 0u);
  EXPECT_EQ(SetUpRecords(),
            direct ? std::vector<uint32_t>{Record(1)}
                   : row.demo ? std::vector<uint32_t>{Record(0)} : std::vector<uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTest, ::testing::ValuesIn(kStartRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The start press ----

TEST_F(GameFlowModesTest, PlayKindThreeEndsTheGameAtThePress) {
  SetMode(1);
  SetB(0, 0x50);
  SetB(4, 0x51);
  SetStatusWord(64, 3);
  Press(0);
  Frame();
  EXPECT_EQ(SubState(), 2);
  EXPECT_EQ(B(1864), 3u);
  EXPECT_EQ(B(312), 0u);
  Frame();
  EXPECT_EQ(Cancelled(), (std::vector<uint32_t>{0x50, 0x51}));
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(Mode(), 8);
}

TEST_F(GameFlowModesTest, PlayKindTwoStartsFromThePlayKindTable) {
  SetMode(1);
  SetStatusWord(64, 2);
  const uint32_t table = Addr(sym::PlayKindTable);
  const uint8_t head[8] = {2, 1, 1, 1, 6, 5, 0xFF, 0x00};
  for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(table + i, head[i]);
  Poke<uint32_t>(table + 12, 4321);
  SetB(92, 7);
  Press(1);
  Frame();
  EXPECT_EQ(B(68), 1u);
  EXPECT_EQ(B(84), 1u);
  EXPECT_EQ(StatusByte(9), 1);
  EXPECT_EQ(RByte(1, kRecordShip), 1);  // the starting player
  EXPECT_EQ(RByte(0, kRecordShip), 0);
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(RByte(k, kRecordPick), 6);
    EXPECT_EQ(RByte(k, kRecordSetup), 5);
    EXPECT_EQ(R(k, kRecordTallyTotal), 4321u);
  }
  EXPECT_EQ(B(88), 2u);
  EXPECT_EQ(B(92), 2u);
  EXPECT_EQ((std::vector<uint32_t>{B(1888), B(1892), B(1896)}), (std::vector<uint32_t>{0, 1, 1}));
  EXPECT_EQ(SubState(), 1);
}

TEST_F(GameFlowModesTest, PlayKindOneTakesTheHostStartRecord) {
  SetMode(1);
  // The main image hands over a whole record (command 17): play kind 1.
  Poke<uint32_t>(Addr(sym::PlayRecord), 864'336);
  Poke<uint32_t>(Addr(sym::PlayRecord) + 4, 0x09092400);
  Call(sym::ModuleCommand17Handler, Addr(sym::PlayRecord), 0u);
  EXPECT_EQ(StatusWord(64), 1u);
  const uint8_t host[8] = {2, 0xEE, 1, 4, 0, 5, 1, 3};
  for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(Addr(sym::PlayRecord) + kStartValueA + i, host[i]);
  Press(0);
  Frame();
  EXPECT_EQ(B(312), 3u);
  EXPECT_EQ(FirstArguments(sym::NotifyPlayerPresence), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(B(84), 2u);
  EXPECT_EQ(StatusByte(9), 2);
  EXPECT_EQ(B(68), 1u);
  EXPECT_EQ((std::vector<uint8_t>{RByte(0, kRecordShip), RByte(0, kRecordPick), RByte(1, kRecordShip),
                                  RByte(1, kRecordPick)}),
            (std::vector<uint8_t>{1, 4, 0, 5}));
}

TEST_F(GameFlowModesTest, ARecordedPlayReplaysFromThePlayRecord) {
  SetMode(2);
  SetB(1864, 1);
  const uint32_t record = Addr(sym::PlayRecord);
  Poke<uint32_t>(record + kStartValueB, 0xABCD);
  Poke<uint32_t>(record + kStartValueB + 4, 0x321);
  Poke<uint32_t>(record + kRecordedEntries, 77);
  Poke<uint8_t>(record + kFirstRun, 12);
  // Entry 1: the first player's low buttons 0x21, the second player's top
  // nibble 1, for 4 frames.
  Poke<uint8_t>(record + kFirstButtons + 1, 0x21);
  Poke<uint8_t>(record + kTopNibbles + 1, 0x10);
  Poke<uint8_t>(record + kFirstRun + 1, 4);
  // A live frame with the first player's button held.
  SetWord(sym::PadWords, 0x40, 0);
  Call(sym::RunInputStep);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstPadButtons), 0x0001u);
  for (uint32_t offset : {108u, 112u, 124u, 128u}) Poke<uint16_t>(Addr(sym::FlowStatusBlock) + offset, 0x5555);
  Frame();
  EXPECT_EQ(FlowStatus().record_mode.get(), 4u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0xABCDu);
  EXPECT_EQ(WordAt(sym::StageFrameCounter), 0x321u);
  EXPECT_EQ((std::vector<uint32_t>{StatusWord(52), StatusWord(56), StatusWord(60)}),
            (std::vector<uint32_t>{12, 1, 77}));
  for (uint32_t offset : {108u, 112u, 124u, 128u}) {
    EXPECT_EQ(Peek<uint16_t>(Addr(sym::FlowStatusBlock) + offset), 0) << offset;
  }
  EXPECT_TRUE(CallsOf(sym::StoreStartRecord).empty());
  EXPECT_EQ(Mode(), 3);

  // The pad records take no held button from before the replay.
  Call(sym::ReadPadButtons);
  EXPECT_EQ(Call<uint32_t>(sym::GetPadHeld, 0u), 0u);
  // The input step plays the record from there: entry 0 for its 12 frames,
  // then entry 1.
  for (int frame = 1; frame < 12; ++frame) Call(sym::RunInputStep);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstPadButtons), 0u);
  Call(sym::RunInputStep);
  EXPECT_EQ(Call<uint32_t>(sym::GetFirstPadButtons), 0x21u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSecondPadButtons), 0x1000u);
  EXPECT_EQ((std::vector<uint32_t>{StatusWord(48), StatusWord(52), StatusWord(56)}),
            (std::vector<uint32_t>{4, 4, 2}));
}

struct JoinRow {
  const char* name;
  bool segment_job;
  uint32_t ending, demo, request;
  uint32_t player;
};
const JoinRow kJoinRows[] = {
    {"WhileTheSegmentJobRuns", true, 0, 0, 0, 0},
    {"WhilePlayIsEnding", false, 1, 0, 0, 0},
    {"WhileADemoPlays", false, 0, 1, 0, 1},
    {"WithARequestAlreadySet", false, 0, 0, 1, 1},
    {"ForAPlayerTheBlockHasNot", false, 0, 0, 0, 2},
};

class JoinTest : public GameFlowModesTest, public ::testing::WithParamInterface<JoinRow> {};

TEST_P(JoinTest, JoinsNoPlayer) {
  const JoinRow& row = GetParam();
  SetB(12, kSegmentJob);
  if (row.segment_job) alive_.insert(kSegmentJob);
  SetB(308, row.ending);
  SetB(316, row.demo);
  if (row.player < 2) SetB(60 + 4 * row.player, row.request);
  Call(sym::JoinPlayer, row.player);
  EXPECT_EQ(B(312), 0u);
  EXPECT_TRUE(SetUpRecords().empty());
  EXPECT_TRUE(CallsOf(sym::NotifyPlayerPresence).empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, JoinTest, ::testing::ValuesIn(kJoinRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The begin of play ----

struct EligibilityRow {
  const char* name;
  uint32_t progress, join_mask, demo, play_kind;
  bool pattern;
  uint32_t eligible;
};
const EligibilityRow kEligibilityRows[] = {
    {"AllHold", 50, 1, 0, 0, true, 1},
    {"NoProgress", 0, 1, 0, 0, true, 0},
    {"BothPlayersJoined", 50, 3, 0, 0, true, 0},
    {"ADemo", 50, 2, 1, 0, true, 0},
    {"AnotherPlayKind", 50, 1, 0, 2, true, 0},
    {"OtherLaunchOptions", 50, 1, 0, 0, false, 0},
};

class EligibilityTest : public GameFlowModesTest, public ::testing::WithParamInterface<EligibilityRow> {};

TEST_P(EligibilityTest, DecidesTheEventsOfTheStart) {
  const EligibilityRow& row = GetParam();
  SetMode(3);
  SetWord(sym::OneShotCount, row.progress);
  SetB(312, row.join_mask);
  SetB(316, row.demo);
  SetB(1864, row.play_kind);
  for (uint32_t i = 0; i < 8; ++i) {
    Poke<uint8_t>(Addr(sym::LaunchPattern) + i, static_cast<uint8_t>(0x10 + i));
    SetLaunchByte(20 + i, static_cast<uint8_t>(0x10 + i + (row.pattern || i != 7 ? 0 : 1)));
  }
  SetB(kBlockEntryWord, 7);
  Frame();
  EXPECT_EQ(WordAt(sym::OneShotEnabled), row.eligible);
  EXPECT_EQ(B(kBlockEntryPresent), 1u);  // the segment's meter entry selected
  // The play step ran the segment meter, which keeps the fresh entry's word
  // only once the entry is selected.
  EXPECT_EQ(B(kBlockEntryWord), 0u);
}

INSTANTIATE_TEST_SUITE_P(Starts, EligibilityTest, ::testing::ValuesIn(kEligibilityRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlowModesTest, TheCountdownsEndRaisesTheStartEvents) {
  SetMode(3, 2);
  SetB(80, 0);
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 50);
  SetWord(sym::SeedClearWord, 1);
  SetWord(sym::RandomSeed, 99);
  for (uint32_t k = 0; k < 2; ++k) {
    SetRByte(k, kRecordFlags, 1);
    SetRByte(k, kRecordShip, 1);
  }
  Frame();
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StatusPanelBlock) + 24), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0u);
  EXPECT_EQ(FirstArguments(sym::ArmOneShotEvent), (std::vector<uint32_t>{0, 49, 49}));
}

TEST_F(GameFlowModesTest, ADemoBeginsItsSegmentAtOnce) {
  SetMode(3);
  SetB(316, 1);
  SetB(92, 2);
  SetB(84, 2);
  // Each player in play begins against the best stored score of its table.
  Enter(0);
  SetRByte(0, kRecordShip, 1);
  Poke<uint32_t>(Addr(sym::RankingTable) + 80 * 5, 0xF0000000);
  Poke<uint32_t>(Addr(sym::RankingTable) + 80 * 2, 0xF1000000);  // player 1's table, but it is out of play
  Frame();
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(B(88), 2u);
  EXPECT_EQ(B(344), 0xF0000000u);
  EXPECT_EQ(WordAt(sym::SidePhaseDivisor), 2000u);
  EXPECT_EQ(started_.front(), Job(sym::StartSegmentJob, 43, block_, 0x100));
  EXPECT_EQ(B(16), 0x100u);
  EXPECT_EQ(WordAt(sym::SegmentRestartWord), 1u);
  EXPECT_EQ(B(128), 1u);
}

// ---- Play and its end ----

TEST_F(GameFlowModesTest, TheFreezeStepWordSkipsPlayAndItsEnd) {
  SetMode(4);
  SetB(1884, 1);
  SetB(kBlockEntryWord, 7);
  Frame();
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(B(kBlockEntryWord), 7u);  // no segment meter step
  EXPECT_TRUE(started_.empty());
}

struct QuitRow {
  const char* name;
  uint32_t play_kind;
  std::vector<uint16_t> modes;  // after each frame, the ending job ended before the next
  std::vector<uint32_t> kinds;  // of the jobs started
};
const QuitRow kQuitRows[] = {
    {"NormalPlayQuitsThroughTheRecord", 0, {7, 6, 5, 8}, {48, 47, 46}},
    {"OtherPlayReportsAtOnce", 1, {8}, {}},
};

class QuitTest : public GameFlowModesTest, public ::testing::WithParamInterface<QuitRow> {};

TEST_P(QuitTest, EndsAQuitGame) {
  const QuitRow& row = GetParam();
  SetMode(4);
  SetB(1864, row.play_kind);
  Enter(0);
  SetB(356, 1);
  std::vector<uint16_t> modes;
  for (size_t frame = 0; frame < row.modes.size(); ++frame) {
    for (const StartedJob& job : started_) End(job.id);
    Frame();
    modes.push_back(Mode());
  }
  EXPECT_EQ(modes, row.modes);
  EXPECT_EQ(KindsFrom(0), row.kinds);
  EXPECT_EQ(B(308), 1u);
  EXPECT_EQ(FirstArguments(sym::PostHostRequest),
            row.play_kind == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{16});
  if (row.play_kind == 0) {
    EXPECT_EQ(started_.back(), Job(sym::FinalEndJob, 46, block_, 0x102));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuitTest, ::testing::ValuesIn(kQuitRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlowModesTest, PlayEndingAfterThePairWordRaisesItsEvent) {
  SetMode(4);
  SetB(1848, 1);
  SetB(1852, 1);
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 44);
  SetStatusWord(32, 90);
  Frame();
  EXPECT_EQ(Mode(), 5);
  EXPECT_EQ(FirstArguments(sym::ArmOneShotEvent), (std::vector<uint32_t>{43}));
  EXPECT_EQ(B(1848), 0u);
  EXPECT_EQ(B(1852), 0u);
  EXPECT_EQ(StatusWord(32), 0u);
  EXPECT_EQ(StatusByte(3), 1);
}

// ---- The report ----

TEST_F(GameFlowModesTest, ANormalPlayReportsTwentyFilledBytesAndFourZeros) {
  SetMode(8);
  for (uint32_t i = 0; i < 8; ++i) {
    SetBByte(1872 + i, static_cast<uint8_t>(0xA0 + i));
    SetBByte(1908 + i, static_cast<uint8_t>(0xB0 + i));
  }
  SetB(1880, 0x1C2);
  SetR(0, kRecordLosses, 5);
  SetR(1, kRecordLosses, 7);
  SetB(88, 0x103);
  SetB(104, 0x2E);
  SetB(84, 2);
  // Whatever lay on the stack below the flow's frame stays out of the report.
  const uint32_t sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 512; a < sp; ++a) Poke<uint8_t>(a, 0xCC);

  EXPECT_EQ(Frame(), 0u);

  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xB0, 0xB1, 0xB2, 0xB3,
                                               0xB4, 0xB5, 0xB6, 0xB7, 0xC2, 9, 3, 0x2E, 0, 0, 0, 0}));
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 0), 2u);
  EXPECT_EQ(WordAt(sym::RankingCategoryWords, 1), 1u);
  EXPECT_EQ(B(1864), 0u);
}

TEST_F(GameFlowModesTest, AQuitGameReportsSegmentFive) {
  SetMode(8);
  SetB(356, 1);
  SetB(88, 2);
  Frame();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0][18], 5);
}

struct OtherReportRow {
  const char* name;
  uint32_t play_kind;
  uint32_t end_word;
};
const OtherReportRow kOtherReportRows[] = {
    {"ARecordedPlay", 1, 1},
    {"ATablePlay", 2, 1},
    {"NoPlay", 3, 0},
};

class OtherReportTest : public GameFlowModesTest, public ::testing::WithParamInterface<OtherReportRow> {};

TEST_P(OtherReportTest, ReportsNoRecord) {
  const OtherReportRow& row = GetParam();
  SetMode(8);
  SetB(1864, row.play_kind);
  EXPECT_EQ(Frame(), 0u);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].empty());
  EXPECT_EQ(WordAt(sym::QuickRestartRequest), row.end_word);
  EXPECT_EQ(B(1864), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherReportTest, ::testing::ValuesIn(kOtherReportRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The tables and the block countdown ----

TEST_F(GameFlowModesTest, TheTablesExpandAndPackTheirNibbles) {
  const uint32_t packed = Addr(sym::WorkingRankingTable) + 16 * 29;
  const uint8_t entry[16] = {0, 0, 0x30, 0x39, 1, 2, 0x7A, 4, 5, 6, 'A', 'B', 'C', 0, 0xEE, 0xEF};
  for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(packed + i, entry[i]);
  Frame();  // mode 0 expands
  EXPECT_EQ((std::vector<uint32_t>{Expanded(29, 0), Expanded(29, 4), Expanded(29, 8), Expanded(29, 12),
                                   Expanded(29, 16), Expanded(29, 20), Expanded(29, 24), Expanded(29, 28)}),
            (std::vector<uint32_t>{12345, 1, 2, 0xA, 7, 4, 5, 6}));
  EXPECT_EQ(B(372 + kHighScoreEntry * 29 + 32), 0x41424300u);

  SetB(372 + kHighScoreEntry * 29 + 12, 0x1F);  // only its low four bits are packed
  SetB(372 + kHighScoreEntry * 29 + 16, 3);
  SetMode(6);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(packed + 6), 0x3F);
  EXPECT_EQ(Packed(29, 0), 12345u);
  EXPECT_EQ(Peek<uint8_t>(packed + 14), 0xEE);  // not the table's
}

struct CountdownRow {
  const char* name;
  uint16_t mode;
  uint32_t countdown, hold, after;
};
const CountdownRow kCountdownRows[] = {
    {"CountsDown", 9, 5, 0, 4},
    {"StaysAtZero", 9, 0, 0, 0},
    {"TheHoldKeepsItFull", 9, 5, 1, 0x7FFFFFFF},
    {"AfterTheModesStep", 5, 5, 0, 4},
};

class BlockCountdownTest : public GameFlowModesTest, public ::testing::WithParamInterface<CountdownRow> {};

TEST_P(BlockCountdownTest, StepsTheBlockCountdown) {
  const CountdownRow& row = GetParam();
  SetMode(row.mode);
  SetB(40, 0x60);
  alive_.insert(0x60);
  SetB(120, row.countdown);
  SetB(124, row.hold);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(B(120), row.after);
  EXPECT_EQ(Mode(), row.mode);
  EXPECT_TRUE(started_.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockCountdownTest, ::testing::ValuesIn(kCountdownRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace game_flow_test
}  // namespace orvane::module
