/*
 * Tests the module's difficulty level and demo input by writing guest memory, calling the
 * library's routines by symbol and reading the results back. DifficultyTest gives each test a game
 * block behind GameBlockPointer; the level tests put course, segment, time and player bytes there
 * and run the step, reset or init routine. DemoInputTest builds on it: Record fills one slot of
 * the module's recordings, SetUpDemoPlayback picks a slot by segment and variant, and Read then
 * plays it one frame per call. Set-up has to run before Read, because it puts both players' replay
 * records at the first step.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGameBlockBytes = 8192;
// A 16-byte header followed by 4-byte steps, so one recording has room for (8200 - 16) / 4 = 2046
// steps, numbered 0 to 2045.
constexpr uint32_t kRecordingBytes = 8200;
constexpr uint32_t kDemoOffset = 316;  // the game block's demo word in the base layout

// A game block of the library's layout as the current one; the in-play
// iterator runs the level's routine for each present player.
class DifficultyTest : public ModuleTest {
 protected:
  explicit DifficultyTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    SetWord(sym::GameBlockPointer, Alloc(kGameBlockBytes));
    // PlayerLevelTerm picks its result word by this number, not by the record's address, so two
    // records with equal numbers would overwrite one word.
    for (uint32_t k = 0; k < 2; ++k) Game().player(k)->number = static_cast<int8_t>(k);
  }
  GameBlock Game() { return GameBlock(WordAt(sym::GameBlockPointer)); }
  uint8_t StatusLevel() { return c_status()->stage_byte; }
  gp<FlowStatusBlock> c_status() { return gp<FlowStatusBlock>(Addr(sym::FlowStatusBlock)); }
  // This word decides where ReadPlayerPad looks: set, it replays the demo records; at zero, it
  // reads the pads.
  void SetDemo(uint32_t on) { Game().sound_hold() = on; }
  // The launch option byte that picks the level table's column (the byte
  // the game block's player-state byte is copied from).
  void SetLevelColumn(uint8_t column) {
    Poke<uint8_t>(Addr(sym::LaunchOptions) + offsetof(LaunchOptions, player_state), column);
  }
};

// One run of the level step. The expected level is base + (frames + 1) / 512 + the larger player
// term, plus 16 in course 0 when mark and state are both set, then held to the course's cap.
struct LevelCase {
  const char* name;
  uint32_t course;
  int32_t segment;
  // May be negative: the cap treats the sum as unsigned, so -50 in course 0 counts as huge and
  // comes out as 208.
  int32_t base;
  uint32_t frames;     // before the step adds one
  // Signed, the first weighing 4 and the second 2: {-3, 1} gives -12 + 2 = -10 and {2, -1} gives 8
  // - 2 = 6, so a base of 100 becomes 106.
  int8_t bytes[2][2];  // each player's two set-up bytes
  // An absent player's term is not worked out again; its word keeps the old value, here 0. So {-3,
  // 1} beside an absent {20, 20} adds max(-10, 0) = 0.
  bool present[2];
  uint32_t mark;
  uint8_t state;
  uint32_t level;
};

// Caps seen in these rows: 208 in course 0, 232 in course 1, 248 in course 2 for segments 0 and 2
// but 255 for segments 3 and 4, and none in course 3, where 300 stays 300 and the status byte
// holds 300 - 256 = 44.
const LevelCase kLevelCases[] = {
    {"CourseOneCapsAt232", 1, 0, 300, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 232},
    {"CourseOneBelowTheCap", 1, 0, 200, 1023, {{1, 1}, {0, 0}}, {true, false}, 0, 0, 208},
    {"CourseThreeHasNoCap", 3, 0, 300, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 300},
    {"ANegativeSumTakesTheCap", 0, 0, -50, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 208},
    {"ANegativeSumInCourseTwo", 2, 0, -1, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 248},
    {"CourseTwoLateSegmentsCapAt255", 2, 3, 250, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 250},
    {"CourseTwoLateSegmentsCap", 2, 4, 400, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 255},
    {"CourseTwoEarlySegment", 2, 2, 250, 0, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 248},
    {"OneLevelEvery512Frames", 3, 0, 10, 511, {{0, 0}, {0, 0}}, {true, true}, 0, 0, 11},
    {"TheLargerTermCountsSigned", 3, 0, 100, 0, {{-3, 1}, {2, -1}}, {true, true}, 0, 0, 106},
    {"BothTermsNegative", 3, 0, 100, 0, {{-3, 1}, {-1, -1}}, {true, true}, 0, 0, 94},
    {"APlayerNotInPlayKeepsItsTerm", 3, 0, 100, 0, {{-3, 1}, {20, 20}}, {true, false}, 0, 0, 100},
    {"CourseZeroMarkAndStatePlay16Harder", 0, 0, 100, 0, {{0, 0}, {0, 0}}, {true, true}, 1, 1, 116},
    {"CourseZeroMarkWithoutState", 0, 0, 100, 0, {{0, 0}, {0, 0}}, {true, true}, 1, 0, 100},
    {"CourseZeroMarkPastTheCap", 0, 0, 200, 0, {{0, 0}, {0, 0}}, {true, true}, 1, 1, 208},
};

class LevelStepTest : public DifficultyTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelStepTest, FollowsCourseTimeAndPlayers) {
  const LevelCase& l = GetParam();
  const GameBlock b = Game();
  b->mode = l.course;
  b->stage = l.segment;
  b->level_base = l.base;
  b->level_frames = l.frames;
  b.score_mark() = l.mark;
  b->fire_anywhere = l.state;
  for (uint32_t k = 0; k < 2; ++k) {
    b.player(k)->flags = l.present[k] ? 1 : 0;
    b.player(k)->panel_columns = l.bytes[k][0];
    b.player(k)->setup_byte = l.bytes[k][1];
  }
  Call(sym::UpdateDifficultyLevel);
  EXPECT_EQ(b->level_frames.get(), l.frames + 1);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), l.level);
  EXPECT_EQ(StatusLevel(), static_cast<uint8_t>(l.level));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStepTest, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(DifficultyTest, NothingMovesWhilePlayIsFrozen) {
  SetWord(sym::ModulePauseWord, 1);
  SetWord(sym::DifficultyLevel, 42);
  Call(sym::UpdateDifficultyLevel);
  EXPECT_EQ(Game()->level_frames.get(), 0u);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 42u);
}

// One record is renumbered between calls. The terms are 4 * 5 + 2 * 3 = 26, 4 * -2 + 2 * 1 = -6
// and, at the bytes' lower limit, 4 * -128 + 2 * -128 = -768.
TEST_F(DifficultyTest, APlayersTermGoesToItsOwnWord) {
  for (const auto& [number, bytes, term] :
       {std::tuple{0, std::pair{5, 3}, 26}, std::tuple{1, std::pair{-2, 1}, -6}, std::tuple{1, std::pair{-128, -128}, -768}}) {
    const PlayerBlock r = Game().player(0);
    r->number = static_cast<int8_t>(number);
    r->panel_columns = static_cast<int8_t>(bytes.first);
    r->setup_byte = static_cast<int8_t>(bytes.second);
    Call(sym::PlayerLevelTerm, r.address(), 0u);
    EXPECT_EQ(static_cast<int32_t>(WordAt(number ? sym::LevelTermPlayer1 : sym::LevelTermPlayer0)), term);
  }
}

TEST_F(DifficultyTest, ResetStartsFromTheTable) {
  const GameBlock b = Game();
  b->level_frames = 900;
  // Old terms have to be cleared as well, since the level step reuses the word of an absent
  // player.
  SetWord(sym::LevelTermPlayer0, 7);
  SetWord(sym::LevelTermPlayer1, 8);
  b->mode = 1;
  b->stage = 2;
  SetLevelColumn(2);
  SetWord(sym::LevelTable, 123, (1 + 4 * 2) * 4 + 2);
  Call(sym::ResetDifficultyLevel);
  EXPECT_EQ(b->level_frames.get() + WordAt(sym::LevelTermPlayer0) + WordAt(sym::LevelTermPlayer1), 0u);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 123u);
  EXPECT_EQ(b->level_base.get(), 123);
  EXPECT_EQ(StatusLevel(), 123u);
}

// The demo word lies where each library keeps the game block's late words.
class LevelInitTest : public DifficultyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static in GoogleTest, so it can be read while the bases are still being
  // constructed.
  LevelInitTest() : DifficultyTest(*GetParam()) {}
};

TEST_P(LevelInitTest, ADemoPlaysTheFirstColumn) {
  const GameBlock b = Game();
  b->mode = 2;
  b->stage = 1;
  SetLevelColumn(3);
  const uint32_t row = 2 + 4 * 1;
  for (uint32_t column = 0; column < 4; ++column) SetWord(sym::LevelTable, 0x1F0 + column, row * 4 + column);
  Call(sym::InitDifficultyLevel, b.address());
  // The first character's normal module reads the first column in a game too.
  const bool first_column = GetParam()->stage_level == StageLevelVersion::kFixedTop;
  EXPECT_EQ(WordAt(sym::DifficultyLevel), first_column ? 0x1F0u : 0x1F3u);
  EXPECT_EQ(StatusLevel(), first_column ? 0xF0u : 0xF3u);
  // The column option is still 3, so where the first call gave 0x1F3 the change to 0x1F0 comes
  // from the demo word alone. The build's shift moves that word down from its base offset.
  Poke<uint32_t>(b.address() + kDemoOffset - GetParam()->late_words_shift, 1);
  Call(sym::InitDifficultyLevel, b.address());
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 0x1F0u);
  EXPECT_EQ(b->level_base.get(), 0x1F0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LevelInitTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------- demo input

struct Step {
  uint16_t frames;
  int8_t held, pressed;
};

class DemoInputTest : public DifficultyTest {
 protected:
  // Recording `index` of the module's six: steps 0 to last are played.
  uint32_t Record(uint32_t index, uint32_t last, const std::vector<Step>& steps) {
    const uint32_t r = Addr(sym::DemoRecordings) + index * kRecordingBytes;
    Poke<uint32_t>(r, last);
    Poke<uint32_t>(r + 4, 1234);
    Poke<uint32_t>(r + 8, 77);
    Poke<uint32_t>(r + 12, 0xABCDEF01);
    for (size_t i = 0; i < steps.size(); ++i) {
      Poke<uint16_t>(r + 16 + 4 * static_cast<uint32_t>(i), steps[i].frames);
      Poke<int8_t>(r + 18 + 4 * static_cast<uint32_t>(i), steps[i].held);
      Poke<int8_t>(r + 19 + 4 * static_cast<uint32_t>(i), steps[i].pressed);
    }
    return r;
  }
  // The two players' replay states lie side by side, 40 bytes each: the active state at +8, frames
  // left in the step at +24, the step index at +32 and the recording's address at +36.
  uint32_t DemoRecord(uint32_t k) { return Addr(sym::DemoInputRecords) + 40 * k; }
  std::pair<int32_t, int32_t> Read(uint32_t player) {
    const uint32_t out = Alloc(8);
    Call(sym::ReadPlayerPad, Game().player(player).address(), out, out + 4);
    return {static_cast<int32_t>(Peek<uint32_t>(out)), static_cast<int32_t>(Peek<uint32_t>(out + 4))};
  }
};

TEST_F(DemoInputTest, ReplaysAHandBuiltRecording) {
  Game()->stage_segment = 1;
  SetWord(sym::RankingCategoryWords, 2, 1);
  // The second step repeats the pressed value 8, so its single frame reads 0; the third brings 4
  // and shows it once. The steps last 2 + 1 + 3 = 6 frames, after which both values read 0.
  Record(1, 2, {{2, 5, 8}, {1, -1, 8}, {3, 3, 4}});
  Call(sym::SetUpDemoPlayback);
  EXPECT_EQ(WordAt(sym::StageFrameCounter), 1234u);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 77u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0xABCDEF01u);
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(Peek<uint32_t>(DemoRecord(k)), Game().address());
    EXPECT_EQ(Peek<uint32_t>(DemoRecord(k) + 4), 1u);
    EXPECT_EQ(Peek<uint32_t>(DemoRecord(k) + 24), 2u);
    EXPECT_EQ(Peek<uint32_t>(DemoRecord(k) + 28), 16u);
  }
  SetDemo(1);
  // The pressed value shows on the frame its step starts with a new value.
  const std::vector<std::pair<int32_t, int32_t>> frames = {{5, 8}, {5, 0}, {-1, 0}, {3, 4},
                                                           {3, 0}, {3, 0}, {0, 0}, {0, 0}};
  for (size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(Read(0), frames[f]) << "frame " << f;
  EXPECT_EQ(Read(1), frames[0]);  // player 1 replays the same recording from its own record
}

struct RecordingCase {
  uint32_t segment, variant, index;
};

TEST_F(DemoInputTest, TheRecordingFollowsSegmentAndVariant) {
  for (const RecordingCase r : {RecordingCase{0, 1, 2}, RecordingCase{0, 2, 2}, RecordingCase{0, 0, 5},
                                RecordingCase{1, 3, 4}, RecordingCase{2, 1, 0}, RecordingCase{2, 7, 3}}) {
    Game()->stage_segment = static_cast<int32_t>(r.segment);
    SetWord(sym::RankingCategoryWords, r.variant, 1);
    Call(sym::SetUpDemoPlayback);
    EXPECT_EQ(Peek<uint32_t>(DemoRecord(0) + 36), Addr(sym::DemoRecordings) + r.index * kRecordingBytes)
        << r.segment << " " << r.variant;
  }
}

// A segment without recordings keeps the earlier recording; with the
// records cleared there is none, and the demo gives no input.
TEST_F(DemoInputTest, NoRecordingGivesNoInput) {
  Call(sym::ClearDemoInput);
  Game()->stage_segment = 5;
  SetWord(sym::StageFrameCounter, 9);
  SetWord(sym::RandomSeed, 10);
  Call(sym::SetUpDemoPlayback);
  EXPECT_EQ(Peek<uint32_t>(DemoRecord(0) + 36), 0u);
  EXPECT_EQ(WordAt(sym::StageFrameCounter), 9u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 10u);
  SetDemo(1);
  EXPECT_EQ(Read(0), (std::pair<int32_t, int32_t>{0, 0}));

  // With the variant word still 0, segment 0 selects recording 5. Segment 3 has none, so the
  // second set-up leaves the address alone and player 1 still gets the first step.
  Record(5, 0, {{4, 6, 1}});
  Game()->stage_segment = 0;
  Call(sym::SetUpDemoPlayback);
  Game()->stage_segment = 3;
  Call(sym::SetUpDemoPlayback);
  EXPECT_EQ(Peek<uint32_t>(DemoRecord(1) + 36), Addr(sym::DemoRecordings) + 5 * kRecordingBytes);
  EXPECT_EQ(Read(1), (std::pair<int32_t, int32_t>{6, 1}));
}

// A recording whose last step lies past its steps plays them all and then
// nothing.
TEST_F(DemoInputTest, AStepIndexPastTheRecordingReadsNothing) {
  // A last index this large cannot end the replay, which leaves the recording's size as the only
  // limit.
  Record(0, 0xFFFFFFFF, {});
  Game()->stage_segment = 2;
  SetWord(sym::RankingCategoryWords, 1, 1);
  Call(sym::SetUpDemoPlayback);
  Poke<uint32_t>(DemoRecord(0) + 32, 2046);
  SetDemo(1);
  EXPECT_EQ(Read(0), (std::pair<int32_t, int32_t>{0, 0}));
  // The last step that fits. With one frame left, the read uses it up, moves the index to 2046 and
  // leaves a frame count of 0.
  Poke<uint32_t>(DemoRecord(0) + 32, 2045);
  Poke<uint32_t>(DemoRecord(0) + 24, 1);
  Read(0);
  EXPECT_EQ(Peek<uint32_t>(DemoRecord(0) + 32), 2046u);
  EXPECT_EQ(Peek<uint32_t>(DemoRecord(0) + 24), 0u);
}

TEST_F(DemoInputTest, NormalPlayReadsThePadOfThePlayersIndex) {
  Pad(Guest(), 0).held = 0x11;
  Pad(Guest(), 0).pressed = 0x22;
  // Bit 15 is not taken as a sign here, unlike the demo's signed bytes. Player 1 is not in play
  // and still gets its pad.
  Pad(Guest(), 1).held = 0x8000;
  Pad(Guest(), 1).pressed = 0x8001;
  Game().player(0)->flags = 1;  // only player 0 in play
  EXPECT_EQ(Read(0), (std::pair<int32_t, int32_t>{0x11, 0x22}));
  EXPECT_EQ(Read(1), (std::pair<int32_t, int32_t>{0x8000, 0x8001}));
}

TEST_F(DemoInputTest, ActiveWhileEitherRecordIsOne) {
  for (const auto& [a, b, active] : {std::tuple{0u, 0u, 0u}, std::tuple{1u, 0u, 1u}, std::tuple{0u, 1u, 1u},
                                     std::tuple{2u, 0u, 0u}}) {
    Poke<uint32_t>(DemoRecord(0) + 8, a);
    Poke<uint32_t>(DemoRecord(1) + 8, b);
    EXPECT_EQ(Call<uint32_t>(sym::IsDemoInputActive), active);
  }
  Call(sym::ClearDemoInput);
  // One pass from the first record covers both, 2 * 40 = 80 bytes.
  for (uint32_t i = 0; i < 80; i += 4) EXPECT_EQ(Peek<uint32_t>(DemoRecord(0) + i), 0u);
}

}  // namespace
}  // namespace orvane::module
