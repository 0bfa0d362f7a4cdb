/*
 * Calls the routines that keep the two player records (set-up, respawn, loss, continues, joins,
 * the special, pad filtering and a few readers) on a game block in emulated memory, then checks
 * the words they leave there. The fixture fills the block with repeatable noise and then writes
 * the fields it needs, so a test must set or save any other field before its call. The base-build
 * suites use raw offsets, while the per-build suite takes its offsets from a build descriptor.
 * Calls to the sound ring, the special's start and the angle routine reach doubles, whose recorded
 * arguments are compared afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace player_records_test {

constexpr uint32_t kGameBlockBytes = 4908;
constexpr uint32_t kExtendTableBytes = 240;
// One unit in 16.16 fixed point: 120 units are 0x780000 and 50 units are 0x320000.
constexpr int32_t kUnitX = 0x10000;

// The game block at its fixed place with both player records under one
// library's layout (noise beneath the fields the routines read), the
// launch options, the extend settings and doubles at the sound ring, the
// special's start and the angle routine.
class PlayerRecordsTest : public ModuleTest {
 protected:
  explicit PlayerRecordsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Addr(sym::PlayerBlock);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 noise(0x5EED0113);
    // The noise goes down first because it covers the whole block; a field set earlier would be
    // lost.
    for (uint32_t i = 0; i < kGameBlockBytes; ++i) Poke<uint8_t>(block_ + i, static_cast<uint8_t>(noise()));
    SetWord(sym::GameBlockPointer, block_);
    for (uint32_t k = 0; k < 2; ++k) {
      // The noise has overwritten each record's pointer to its block and its player number, so
      // both are put back before a routine can read them.
      Record(k).game_block() = block_;
      Record(k)->number = static_cast<int8_t>(k);
    }
    Game()->mode = 0;
    Game()->stage = 0;
    Game().sound_hold() = 0;  // the pads, not the demo
    LaunchOptions& launch = *gp<LaunchOptions>(Addr(sym::LaunchOptions));
    // Each course gets a different setting, so reading the wrong course's byte changes the
    // thresholds found.
    launch.extend_setting[0] = 1;
    launch.extend_setting[1] = 2;
    launch.extend_setting[2] = 3;
    launch.start_stock = 3;
    launch.keeps_button_40 = 0;
    // The two stocks differ so that a test can tell a new game, which gives 2, from a respawn,
    // which gives 1.
    launch.start_special = 2;
    launch.respawn_special = 1;
    // Extend setting i of course c: thresholds 0xC0I1..0xC0I3, mode 10c + i.
    for (uint32_t c = 0; c < 3; ++c) {
      for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t entry = Addr(sym::ExtendSettingTables) + 80 * c + 16 * i;
        // Each word encodes its own place, so a wrong course or setting shows in the value: course
        // 1, setting 2 holds 0x18021 to 0x18023 and mode 12.
        for (uint32_t t = 0; t < 3; ++t) Poke<uint32_t>(entry + 4 * t, 0xC000 * (c + 1) + 0x10 * i + t + 1);
        Poke<uint32_t>(entry + 12, 10 * c + i);
      }
    }
    // No handler is given: the calls are just recorded, and Sounds() collects them.
    RegisterRoutine(ThisImage(), sym::PushSoundCommand);
    // The answer is read from the member when the call happens, so a test can change it after
    // construction.
    RegisterRoutine(ThisImage(), sym::StartPlayerSpecial,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = special_result_; });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = angle_; });
  }

  GameBlock Game() { return GameBlock(block_); }
  PlayerBlock Record(uint32_t k) { return Game().player(k); }
  LaunchOptions& Launch() { return *gp<LaunchOptions>(Addr(sym::LaunchOptions)); }
  // Repeats the constructor's threshold formula, so the two have to change together. Extend(2, 4,
  // 0) is 0x24041.
  uint32_t Extend(uint32_t course, uint32_t index, uint32_t t) { return 0xC000 * (course + 1) + 0x10 * index + t + 1; }

  uint32_t block_ = 0;
  // What the double for the special's start returns; a nonzero value means that the special
  // started.
  uint32_t special_result_ = 1;
  uint32_t angle_ = 0;
};

// Base-build offsets of a player record and the game block.
constexpr uint32_t kFlags = 0, kStock = 2, kHighest = 4, kSpecial = 6, kShip = 8, kNine = 9, kTen = 10;
constexpr uint32_t kState = 12, kScore = 24, kJoins = 28, kWord32 = 32, kLosses = 36, kWord40 = 40;
constexpr uint32_t kStartX = 56, kStartY = 60, kX = 64, kY = 68, kMoveX = 72, kMoveY = 76, kWord80 = 80;
constexpr uint32_t kThresholds = 88, kExtendIndex = 100, kExtendMode = 104, kCountdown = 112;
constexpr uint32_t kOutOfPlay = 136, kContinueWait = 140, kCounts = 144, kTally = 160, kTallyTotal = 164;
constexpr uint32_t kTallyCountdown = 168, kRank = 172, kGauge = 176, kGaugeHold = 180;
// From here on the offsets count from the game block, not from a record. That is why 112 and 136
// occur in both groups: these go with Bw and SetBw, the ones above with Rw and SetRw.
constexpr uint32_t kLevelFrames = 112, kFlowCountdown = 120, kEnable = 128, kSteer = 132, kLock = 136;
constexpr uint32_t kLockOut = 168, kSegmentJobWord = 204, kLayerSteps = 208, kPlayersInPlay = 328;
constexpr uint32_t kContinue = 368, kJoinBytes = 1856, kPlayKindFlag = 1892;

class PlayerRecordsBaseTest : public PlayerRecordsTest {
 protected:
  uint32_t R(uint32_t k = 0) { return Record(k).address(); }
  uint32_t Rw(uint32_t offset, uint32_t k = 0) { return Peek<uint32_t>(R(k) + offset); }
  void SetRw(uint32_t offset, uint32_t value, uint32_t k = 0) { Poke<uint32_t>(R(k) + offset, value); }
  uint8_t Rb(uint32_t offset, uint32_t k = 0) { return Peek<uint8_t>(R(k) + offset); }
  void SetRb(uint32_t offset, uint8_t value, uint32_t k = 0) { Poke<uint8_t>(R(k) + offset, value); }
  uint32_t Bw(uint32_t offset) { return Peek<uint32_t>(block_ + offset); }
  void SetBw(uint32_t offset, uint32_t value) { Poke<uint32_t>(block_ + offset, value); }
  // Turns each recorded sound call into its first four argument registers, cut to 32 bits so that
  // they compare with plain words. An empty result means that no sound was pushed.
  std::vector<std::vector<uint32_t>> Sounds() {
    std::vector<std::vector<uint32_t>> sounds;
    for (const auto& call : CallsOf(sym::PushSoundCommand)) {
      sounds.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                        static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    return sounds;
  }
};

// ---- set-up -----------------------------------------------------------------

struct SetUpRow {
  const char* name;
  uint32_t course;
  uint8_t index_byte;  // the launch byte of the course's setting
  uint32_t table;      // the course whose settings it reads
  uint32_t entry;      // and the setting
  uint32_t tally;      // the tally value a new game starts with
};
// Course 7 has no settings of its own and falls back to course 0, for the launch byte as well as
// the table. Byte 9 lies past the five settings and is held to the last one, 4.
const SetUpRow kSetUpRows[] = {
    {"Course0", 0, 1, 0, 1, 0},
    {"Course1StartsItsTallyAt1", 1, 2, 1, 2, 1},
    {"Course2", 2, 3, 2, 3, 0},
    {"OtherCourseReadsCourse0", 7, 4, 0, 4, 0},
    {"IndexPastTheSettingsReadsTheLast", 2, 9, 2, 4, 0},
};

class SetUpTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<SetUpRow> {};

// Set-up runs over noise, so the zeros expected below have to come from the routine and not from a
// blank record.
TEST_P(SetUpTest, StartsTheRecordForANewGame) {
  const SetUpRow& row = GetParam();
  Game()->mode = row.course;
  // A course past 2 reads slot 0, so its row's byte has to go there: course 7 with byte 4 ends at
  // setting 4 of course 0.
  Launch().extend_setting[row.course < 3 ? row.course : 0] = row.index_byte;
  // A marker that set-up has to copy from byte 10 to byte 9.
  SetRb(kTen, 0x5A);
  Call(sym::InitPlayerRecord, R());

  EXPECT_EQ(Rw(kState), 0u);
  EXPECT_EQ(Rb(kSpecial), 2u);
  EXPECT_EQ(Rw(kCountdown), 256u);
  for (uint32_t offset : {kContinueWait, kOutOfPlay, kCounts, kCounts + 4, kCounts + 8, kCounts + 12, kMoveX, kMoveY,
                          kLosses, kScore, kWord80, kGauge, kGaugeHold, kTallyTotal, kTallyCountdown}) {
    EXPECT_EQ(Rw(offset), 0u) << offset;
  }
  EXPECT_EQ(Rb(kFlags), 1u);
  EXPECT_EQ(Rw(kX), 0x780000u);
  EXPECT_EQ(Rw(kY), 0x320000u);
  // The stock and the highest stock both begin at the launch options' start_stock.
  EXPECT_EQ(Peek<int16_t>(R() + kStock), 3);
  EXPECT_EQ(Peek<int16_t>(R() + kHighest), 3);
  EXPECT_EQ(Peek<int32_t>(R() + kRank), -1);
  EXPECT_EQ(Rw(kTally), row.tally);
  EXPECT_EQ(Rw(kWord40), 1u);
  EXPECT_EQ(Rb(kNine), 0x5Au);
  EXPECT_EQ(Rw(kExtendIndex), 0u);
  // Set-up copies the thresholds into the record. For course 2 with byte 9 they are 0x24041 to
  // 0x24043, and the mode is 24.
  for (uint32_t t = 0; t < 3; ++t) EXPECT_EQ(Rw(kThresholds + 4 * t), Extend(row.table, row.entry, t));
  EXPECT_EQ(Rw(kExtendMode), 10 * row.table + row.entry);
}

// The row's name becomes part of the test's name, so googletest needs it to be unique within the
// table and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Courses, SetUpTest, ::testing::ValuesIn(kSetUpRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The records' set-up under every library's layout.
class PlayerRecordsBuildTest : public PlayerRecordsTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() can be used this early because googletest sets the parameter before it constructs
  // the fixture.
  PlayerRecordsBuildTest() : PlayerRecordsTest(*GetParam()) {}
};

TEST_P(PlayerRecordsBuildTest, ClearsBothRecordsAndNamesTheirOwner) {
  const BuildDescriptor& build = *GetParam();
  // The records lie back to back, so the distance between them is the size of one.
  const uint32_t size = build.player_block_b - build.player_block_a;
  // The first byte behind the second record, kept to show that the clear stops at the record's
  // end.
  const uint8_t before = Peek<uint8_t>(block_ + build.player_block_a + 2 * size);
  Call(sym::ClearPlayerRecords);
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t record = block_ + build.player_block_a + k * size;
    for (uint32_t i = 0; i < size; ++i) {
      uint32_t want = 0;
      // Byte 1 is the player's number, so it stays 0 in the first record and becomes 1 in the
      // second.
      if (i == 1) want = k;
      if (i >= build.player_game_block && i < build.player_game_block + 4) {
        // Emulated memory is big-endian: for a block at 0x12345678 the pointer's first byte is
        // 0x12, taken with a shift of 24, and its last is 0x78.
        want = (block_ >> (8 * (3 - (i - build.player_game_block)))) & 0xFF;
      }
      // ASSERT stops at the first wrong byte; a shifted layout would otherwise report nearly the
      // whole record.
      ASSERT_EQ(Peek<uint8_t>(record + i), want) << "record " << k << " byte " << i;
    }
  }
  EXPECT_EQ(Peek<uint8_t>(block_ + build.player_block_a + 2 * size), before);
}

TEST_P(PlayerRecordsBuildTest, PlacesTheShipAtTheBuildsPositionWord) {
  const BuildDescriptor& build = *GetParam();
  // The second record is used so that an error in the build's record size moves the address under
  // test.
  const uint32_t record = block_ + build.player_block_b;
  Call(sym::InitPlayerRecord, record);
  EXPECT_EQ(Peek<int32_t>(record + build.player_position), 120 * kUnitX);

  // The third character's libraries have no respawn of their own record.
  if (build.player_counters != PlayerCounterVersion::kAmbrel) {
    Poke<uint32_t>(record + build.player_game_block, block_);
    Call(sym::RespawnPlayer, record, 0x3C0000u);
    EXPECT_EQ(Peek<int32_t>(record + build.player_position), 0x3C0000);
    // The sound's first word tells the players apart: 6 for this second record, 5 for the first.
    EXPECT_EQ(CallsOf(sym::PushSoundCommand).at(0).r[0], 6u);
  }

  Poke<uint32_t>(record + build.player_game_block, block_);
  // The number of players in play sits lower in some layouts, by the build's shift. Two players
  // are needed here, since the start position is spread for that count alone among those tested.
  Poke<uint32_t>(block_ + 328 - build.late_words_shift, 2);
  Call(sym::SetPlayerStartPosition, record, block_);
  // The start position stays at 56 and 60 in each build, so these offsets need no descriptor. The
  // second of two players starts at 180.
  EXPECT_EQ(Peek<int32_t>(record + 56), 180 * kUnitX);
  EXPECT_EQ(Peek<int32_t>(record + 60), 50 * kUnitX);
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerRecordsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- respawn and loss --------------------------------------------------------

struct RespawnRow {
  const char* name;
  uint32_t course;
  int32_t tally, total;
  int32_t tally_after, total_after;
  uint32_t player;
  uint8_t ship;
  int32_t segment;
  std::vector<uint32_t> cue;
};
// A tally becomes tally * 2 / 3, rounded toward zero: 10 gives 20 / 3 = 6 and -9 gives -6. The
// doubling is done in 32 bits, so 0x40000000 turns into -0x80000000 and ends at -0x2AAAAAAA.
// Course 1 keeps its tally at 1 or more, but not the total. The cue depends on player, ship and
// segment: ship 0 has 242 in segments 0 and 1, and 243 in segment 4.
const RespawnRow kRespawnRows[] = {
    {"TenLeavesSix", 0, 10, -9, 6, -6, 0, 0, 0, {5, 242, 95, 254}},
    {"OneInCourse1IsRaisedTo1", 1, 1, 1, 1, 0, 0, 0, 1, {5, 242, 95, 254}},
    {"OneInCourse0LeavesNothing", 0, 1, 2, 0, 1, 0, 0, 0, {5, 242, 95, 254}},
    {"HugeTallyWraps", 0, 0x40000000, 3, -0x2AAAAAAA, 2, 0, 0, 0, {5, 242, 95, 254}},
    {"Ship1LateSegmentPlayer1", 2, 30, 30, 20, 20, 1, 1, 2, {6, 203, 105, 254}},
    {"Ship0LateSegment", 0, 3, 3, 2, 2, 0, 0, 4, {5, 243, 95, 254}},
};

class RespawnTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<RespawnRow> {};

TEST_P(RespawnTest, PutsThePlayerBackWithTwoThirdsOfItsTallies) {
  const RespawnRow& row = GetParam();
  Game()->mode = row.course;
  Game()->stage = row.segment;
  const uint32_t k = row.player;
  // The row's signed values are stored as bit patterns and read back as int32_t below, which keeps
  // the negative tallies comparable.
  SetRw(kTally, static_cast<uint32_t>(row.tally), k);
  SetRw(kTallyTotal, static_cast<uint32_t>(row.total), k);
  SetRb(kShip, row.ship, k);
  SetRb(kTen, 0x0A, k);
  // The score is still noise here; a respawn must leave it as it was.
  const uint32_t score = Rw(kScore, k);
  // The second argument is the x position to come back at, 80 units here; y is not passed and
  // returns to 50 units.
  Call(sym::RespawnPlayer, R(k), 0x500000u);

  EXPECT_EQ(Peek<int32_t>(R(k) + kTally), row.tally_after);
  EXPECT_EQ(Peek<int32_t>(R(k) + kTallyTotal), row.total_after);
  EXPECT_EQ(Rw(kState, k), 0u);
  // This is the launch options' respawn_special, not the 2 that a new game starts with.
  EXPECT_EQ(Rb(kSpecial, k), 1u);
  EXPECT_EQ(Rw(kCountdown, k), 256u);
  for (uint32_t offset : {kContinueWait, kOutOfPlay, kCounts, kCounts + 12, kMoveX, kMoveY, kGauge, kGaugeHold}) {
    EXPECT_EQ(Rw(offset, k), 0u) << offset;
  }
  EXPECT_EQ(Rw(kX, k), 0x500000u);
  EXPECT_EQ(Rw(kY, k), 0x320000u);
  EXPECT_EQ(Rb(kNine, k), 0x0Au);
  EXPECT_EQ(Rw(kScore, k), score);
  EXPECT_EQ(Sounds(), (std::vector<std::vector<uint32_t>>{row.cue}));
}

INSTANTIATE_TEST_SUITE_P(Tallies, RespawnTest, ::testing::ValuesIn(kRespawnRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The reset does part of what a respawn does: it clears state and counts but pushes no sound and
// leaves position, tally and gauge alone.
TEST_F(PlayerRecordsBaseTest, ResetForRespawnKeepsPositionAndTallies) {
  // These three still hold noise, which serves as the value to be kept.
  const uint32_t x = Rw(kX), tally = Rw(kTally), gauge = Rw(kGauge);
  SetRw(kContinueWait, 1);
  Call(sym::ResetPlayerForRespawn, R());
  EXPECT_EQ(Rw(kState), 0u);
  EXPECT_EQ(Rw(kCountdown), 256u);
  EXPECT_EQ(Rw(kContinueWait), 0u);
  EXPECT_EQ(Rw(kOutOfPlay), 0u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Rw(kCounts + 4 * i), 0u);
  EXPECT_EQ(Rb(kSpecial), 1u);
  EXPECT_EQ(Rw(kX), x);
  EXPECT_EQ(Rw(kTally), tally);
  EXPECT_EQ(Rw(kGauge), gauge);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(PlayerRecordsBaseTest, LossMarksThePlayerOutAndTakesASixteenthOfTheLevelFrames) {
  struct Row {
    uint32_t frames, after;
  };
  // The frames are divided by 16 first and then multiplied by 15, so the remainder is lost: 0x35
  // is 53, 53 / 16 = 3 and 3 * 15 = 45, or 0x2D. Below 16 nothing remains. The division is
  // unsigned, as the last row shows: 0x0FFFFFFF * 15 = 0xEFFFFFF1.
  for (const Row& row : {Row{0x35, 0x2D}, Row{0x10, 0x0F}, Row{0x0F, 0x00}, Row{0xFFFFFFFF, 0xEFFFFFF1}}) {
    // One more loss wraps this to 0, so the count is a plain 32-bit addition with no upper limit.
    SetRw(kLosses, 0xFFFFFFFF);
    SetBw(kLevelFrames, row.frames);
    EXPECT_EQ(Call<uint32_t>(sym::MarkPlayerLost, R()), 1u);
    EXPECT_EQ(Rw(kLosses), 0u);
    EXPECT_EQ(Rw(kOutOfPlay), 1u);
    EXPECT_EQ(Rw(kWord32), 1u);
    EXPECT_EQ(WordAt(sym::NoFireTimer), 224u);
    EXPECT_EQ(Bw(kLevelFrames), row.after) << row.frames;
  }
}

// ---- continues and joins ------------------------------------------------------

TEST_F(PlayerRecordsBaseTest, ContinueWaitSetsTheWaitWordAndTheCountdown) {
  // Cleared first, because the countdown alone must not set the wait word; StartContinueWait does
  // that below.
  SetRw(kContinueWait, 0);
  Call(sym::StartContinueCountdown, R());
  EXPECT_EQ(Rw(kContinueWait), 0u);
  EXPECT_EQ(Peek<uint8_t>(block_ + kContinue), 9u);
  EXPECT_EQ(Peek<uint8_t>(block_ + kContinue + 1), 90u);
  EXPECT_EQ(Peek<uint8_t>(block_ + kContinue + 2), 90u);

  // Moved off 9 so that the second call has to start the countdown again.
  Poke<uint8_t>(block_ + kContinue, 3);
  // The wait word belongs to the record, but the countdown bytes lie in the game block and are
  // shared by both players.
  Call(sym::StartContinueWait, R(1));
  EXPECT_EQ(Rw(kContinueWait, 1), 1u);
  EXPECT_EQ(Peek<uint8_t>(block_ + kContinue), 9u);
}

struct WaiterRow {
  const char* name;
  uint8_t flags[2];
  uint32_t wait[2];
  bool pointers;
  uint32_t count;
  uint32_t marked[2];
};
// A player counts when bit 0 of the flags is set and the wait word is nonzero. 0xFE lacks bit 0
// and does not count, while 0x81 has it and does. The mark written is 0 or 1, so a wait word of 7
// is still marked 1.
const WaiterRow kWaiterRows[] = {
    {"BothWait", {1, 1}, {1, 7}, true, 2, {1, 1}},
    {"OnlyPlayer1Waits", {1, 1}, {0, 1}, true, 1, {0, 1}},
    {"NotInPlayDoesNotCount", {0xFE, 1}, {1, 0}, true, 0, {0, 0}},
    {"OtherFlagBitsCountWithBit0", {0x81, 0}, {1, 1}, true, 1, {1, 0}},
    {"NoPointersOnlyCounts", {1, 1}, {1, 1}, false, 2, {}},
};

class ContinueWaiterTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<WaiterRow> {};

TEST_P(ContinueWaiterTest, CountsThePlayersWaitingForAContinue) {
  const WaiterRow& row = GetParam();
  for (uint32_t k = 0; k < 2; ++k) {
    SetRb(kFlags, row.flags[k], k);
    SetRw(kContinueWait, row.wait[k], k);
  }
  // Both words start with values that are no valid mark, so a result of 0 must have been written
  // too.
  const uint32_t out = Words({0xAAAA, 0xBBBB});
  // Null pointers are allowed: the count is still returned and nothing is written.
  const uint32_t p0 = row.pointers ? out : 0, p1 = row.pointers ? out + 4 : 0;
  EXPECT_EQ(Call<uint32_t>(sym::CountContinueWaiters, p0, p1), row.count);
  if (row.pointers) {
    EXPECT_EQ(Peek<uint32_t>(out), row.marked[0]);
    EXPECT_EQ(Peek<uint32_t>(out + 4), row.marked[1]);
  } else {
    EXPECT_EQ(Peek<uint32_t>(out), 0xAAAAu);
  }
}

INSTANTIATE_TEST_SUITE_P(Waiters, ContinueWaiterTest, ::testing::ValuesIn(kWaiterRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct JoinRow {
  const char* name;
  uint32_t joins, joins_after;
  int32_t segment;
  uint8_t segment_joins, segment_joins_after;
};
// One is added before the limit of nine is applied: 9 becomes 10 and then 9 again, and 12 comes
// down to 9. The addition wraps in 32 bits, so 0xFFFFFFFF becomes 0, which is within the limit.
const JoinRow kJoinRows[] = {
    {"CountsAJoin", 0, 1, 0, 0, 1},
    {"EightBecomesNine", 8, 9, 4, 8, 9},
    {"NineStaysNine", 9, 9, 2, 9, 9},
    {"AboveNineComesDownToNine", 12, 9, 1, 200, 9},
    {"UnsignedWrapCounts", 0xFFFFFFFF, 0, 3, 0, 1},
};

class JoinTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<JoinRow> {};

TEST_P(JoinTest, CountsThePlayersJoinsAndTheSegmentsAtMostNine) {
  const JoinRow& row = GetParam();
  Game()->stage = row.segment;
  SetRw(kJoins, row.joins);
  Poke<uint8_t>(block_ + kJoinBytes + row.segment, row.segment_joins);
  // The next of the five segment bytes, with segment 4 going round to byte 0, shows that a join
  // touches no other segment.
  const uint8_t other = Peek<uint8_t>(block_ + kJoinBytes + (row.segment + 1) % 5);
  // One call raises both counts: the one in the record and the current segment's byte in the game
  // block.
  Call(sym::CountPlayerJoin, R());
  EXPECT_EQ(Rw(kJoins), row.joins_after);
  EXPECT_EQ(Peek<uint8_t>(block_ + kJoinBytes + row.segment), row.segment_joins_after);
  EXPECT_EQ(Peek<uint8_t>(block_ + kJoinBytes + (row.segment + 1) % 5), other);
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinTest, ::testing::ValuesIn(kJoinRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRecordsBaseTest, SegmentPastTheJoinCountsCountsNothing) {
  // Segments 0 to 4 have a join byte each, so 5 is the first value without one.
  Game()->stage = 5;
  // Eight bytes are copied, three more than there are counts, so a write at index 5 would show up
  // as well.
  std::vector<uint8_t> before(HostOf(block_ + kJoinBytes), HostOf(block_ + kJoinBytes) + 8);
  Call(sym::CountSegmentJoin, block_);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(block_ + kJoinBytes), HostOf(block_ + kJoinBytes) + 8), before);
}

TEST_F(PlayerRecordsBaseTest, StartPositionSpreadsTwoPlayers) {
  struct Row {
    uint32_t players, player;
    int32_t x;
  };
  // With exactly two players they stand 60 units to either side of the middle, at 60 and 180. For
  // 1 or 3 players both records get the middle, 120.
  for (const Row& row : {Row{2, 0, 60}, Row{2, 1, 180}, Row{1, 0, 120}, Row{1, 1, 120}, Row{3, 1, 120}}) {
    SetBw(kPlayersInPlay, row.players);
    Call(sym::SetPlayerStartPosition, R(row.player), block_);
    EXPECT_EQ(Peek<int32_t>(R(row.player) + kStartX), row.x * kUnitX) << row.players << "/" << row.player;
    EXPECT_EQ(Peek<int32_t>(R(row.player) + kStartY), 50 * kUnitX);
  }
}

// ---- special --------------------------------------------------------------------

struct SpecialRow {
  const char* name;
  uint8_t stock;
  uint32_t lock_out;
  uint32_t play_kind_flag;
  uint32_t started;  // what the special's start returns
  uint32_t result;
  uint8_t stock_after;
  bool asked;  // the special's start was called
};
// Without stock, or while the lock-out runs, the special's start is not called at all. When it is
// called and returns 0, nothing is spent or locked. Any nonzero answer counts as started, and the
// result is then 1, not the answer itself: 7 gives 1. The play-kind flag lets the special start
// without taking from the stock.
const SpecialRow kSpecialRows[] = {
    {"SpendsOne", 3, 0, 0, 1, 1, 2, true},
    {"NoStock", 0, 0, 0, 1, 0, 0, false},
    {"LockedOut", 3, 5, 0, 1, 0, 3, false},
    {"StartRefused", 3, 0, 0, 0, 0, 3, true},
    {"PlayKindKeepsTheStock", 1, 0, 1, 7, 1, 1, true},
};

class SpecialTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<SpecialRow> {};

TEST_P(SpecialTest, StartsTheSpecialAndLocksItOut) {
  const SpecialRow& row = GetParam();
  SetRb(kSpecial, row.stock, 1);
  SetBw(kLockOut, row.lock_out);
  SetBw(kPlayKindFlag, row.play_kind_flag);
  // A known value, so that a refused special can be seen to leave the flow countdown alone.
  SetBw(kFlowCountdown, 0x120);
  SetRw(kX, 0x400000, 1);
  SetRw(kY, 0x500000, 1);
  special_result_ = row.started;
  EXPECT_EQ(Call<uint32_t>(sym::TriggerSpecial, R(1), 4u, 0xE7u), row.result);
  EXPECT_EQ(Rb(kSpecial, 1), row.stock_after);
  const auto calls = CallsOf(sym::StartPlayerSpecial);
  // ASSERT is needed because the block below indexes the first call.
  ASSERT_EQ(calls.size(), row.asked ? 1u : 0u);
  if (row.asked) {
    const auto& r = calls[0].r;
    // The start gets the record, the player's number, the caller's 4, the position x and y, and
    // last the caller's 0xE7.
    EXPECT_EQ(std::vector<uint64_t>(std::begin(r), std::begin(r) + 6),
              (std::vector<uint64_t>{R(1), 1, 4, 0x400000, 0x500000, 0xE7}));
  }
  // A started special sets the lock-out to 64, which blocks the next one while it is nonzero; a
  // refused one leaves it as it was.
  EXPECT_EQ(Bw(kLockOut), row.result ? 64u : row.lock_out);
  // The largest signed word takes the place of the flow countdown once the special has started.
  EXPECT_EQ(Bw(kFlowCountdown), row.result ? 0x7FFFFFFFu : 0x120u);
}

INSTANTIATE_TEST_SUITE_P(Specials, SpecialTest, ::testing::ValuesIn(kSpecialRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerRecordsBaseTest, SpecialStockGrowsToSix) {
  struct Row {
    uint8_t stock;
    uint32_t flag;
    uint8_t after;
  };
  // One is added unless the flag is set, and the limit of six applies either way: with the flag, 3
  // stays 3 but 8 still drops to 6. The byte is compared as signed, so 0x7F + 1 = 0x80 counts as
  // -128 and escapes the limit. The result is 1 even when the stock does not grow.
  for (const Row& row : {Row{0, 0, 1}, Row{5, 0, 6}, Row{6, 0, 6}, Row{9, 0, 6}, Row{3, 1, 3}, Row{8, 1, 6},
                         Row{0x7F, 0, 0x80}}) {
    SetRb(kSpecial, row.stock);
    SetBw(kPlayKindFlag, row.flag);
    EXPECT_EQ(Call<uint32_t>(sym::AddSpecialStock, R()), 1u);
    EXPECT_EQ(Rb(kSpecial), row.after) << int{row.stock};
  }
}

// ---- controls --------------------------------------------------------------------

struct ControlRow {
  const char* name;
  uint32_t held, pressed;
  uint8_t keeps_40;
  uint32_t enable, lock, steer;
  int32_t dx, dy;  // the ship's place from home, in 1/256 units
  uint32_t angle;
  uint32_t held_after, pressed_after;
  bool snapped;
};
// Each restriction clears bits in both words: 0x40 when the option does not keep it, 0x30F0 when
// not enabled, 0x30FF when locked. Steering drops the pad's own directions, 0xF, and holds one
// chosen by angle / 64: 0x0100 gives 4, hence 0x2, and 0x01FF gives 7, hence 0x5. Angle 0x0200
// gives 8, which has no direction. Offsets on both axes count together: 0x180 on one axis is
// within two units, 0x180 on each is not.
const ControlRow kControlRows[] = {
    {"AutoFireTakenAway", 0xFFFF, 0x40F1, 0, 1, 0, 0, 0, 0, 0, 0xFFBF, 0x40B1, false},
    {"AutoFireKept", 0xFFFF, 0x40F1, 1, 1, 0, 0, 0, 0, 0, 0xFFFF, 0x40F1, false},
    {"MoveAndFireDisabled", 0xFFFF, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, 0xCF0F, 0xCF0F, false},
    {"AllLocked", 0xFFFF, 0xFFFF, 1, 1, 1, 0, 0, 0, 0, 0xCF00, 0xCF00, false},
    {"SteerSnapsHomeWithinTwoUnits", 0x00FF, 0x000F, 1, 1, 0, 1, 0x180, 0, 0, 0x00F0, 0x0000, true},
    {"SteerSnapsAtExactlyTwoUnits", 0x0000, 0x0000, 1, 1, 0, 1, -0x200, 0, 0, 0x0000, 0x0000, true},
    {"SteerBeyondTwoUnitsMoves", 0x0000, 0x0000, 1, 1, 0, 1, -0x180, 0x180, 0x0100, 0x2, 0x0000, false},
    {"SteerEighth0", 0x0010, 0x0001, 1, 1, 0, 1, 0x400, 0, 0x0000, 0x0011, 0x0000, false},
    {"SteerEighth1", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0040, 0x9, 0, false},
    {"SteerEighth2", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0080, 0x8, 0, false},
    {"SteerEighth3", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x00C0, 0xA, 0, false},
    {"SteerEighth4", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0100, 0x2, 0, false},
    {"SteerEighth5", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0140, 0x6, 0, false},
    {"SteerEighth6", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0180, 0x4, 0, false},
    {"SteerEighth7", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x01FF, 0x5, 0, false},
    {"SteerPastAWholeTurnSetsNoDirection", 0, 0, 1, 1, 0, 1, 0x400, 0, 0x0200, 0x0, 0, false},
};

class ControlsTest : public PlayerRecordsBaseTest, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(ControlsTest, FiltersThePadWordsAsTheFlowSays) {
  const ControlRow& row = GetParam();
  PadState& pad = *gp<PadState>(Addr(sym::PadStates));
  pad.held = row.held;
  pad.pressed = row.pressed;
  Launch().keeps_button_40 = row.keeps_40;
  SetBw(kEnable, row.enable);
  SetBw(kLock, row.lock);
  SetBw(kSteer, row.steer);
  SetRw(kStartX, 0x780000);
  SetRw(kStartY, 0x320000);
  // The row's 1/256 units are scaled to 16.16: 0x180 becomes 0x18000, or 1.5 units, and -0x200
  // puts the ship at 118.
  SetRw(kX, static_cast<uint32_t>(0x780000 + row.dx * 256));
  SetRw(kY, static_cast<uint32_t>(0x320000 + row.dy * 256));
  angle_ = row.angle;
  const uint32_t out = Words({0xDEAD, 0xBEEF});
  Call(sym::ReadPlayerControls, R(), out, out + 4);

  EXPECT_EQ(Peek<uint32_t>(out), row.held_after);
  EXPECT_EQ(Peek<uint32_t>(out + 4), row.pressed_after);
  // The angle is asked for when the ship is steered and still too far from home to snap.
  const bool steered = row.steer != 0 && !row.snapped;
  const auto angle_calls = CallsOf(sym::AngleStep);
  ASSERT_EQ(angle_calls.size(), steered ? 1u : 0u);
  if (steered) {
    const auto& r = angle_calls[0].r;
    // Home comes first and the ship second; swapping the pairs would turn the angle round by half
    // a turn.
    EXPECT_EQ(std::vector<uint64_t>(std::begin(r), std::begin(r) + 4),
              (std::vector<uint64_t>{0x780000, 0x320000, Rw(kX), Rw(kY)}));
  }
  // Snapping puts the ship exactly on its start position, so no small remainder is left to steer
  // away.
  if (row.snapped) {
    EXPECT_EQ(Rw(kX), 0x780000u);
    EXPECT_EQ(Rw(kY), 0x320000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, ControlsTest, ::testing::ValuesIn(kControlRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- readers -----------------------------------------------------------------------

TEST_F(PlayerRecordsBaseTest, OptionByte7SaysWhetherItIsAtMostSix) {
  struct Row {
    uint8_t byte;
    uint32_t result, stored;
  };
  // The byte is signed: 0xFF is -1, which is at most six, and it is stored sign-extended as
  // 0xFFFFFFFF.
  for (const Row& row : {Row{6, 1, 6}, Row{7, 0, 7}, Row{0xFF, 1, 0xFFFFFFFF}, Row{0x80, 1, 0xFFFFFF80}}) {
    SetRb(7, row.byte);
    const uint32_t out = Words({0x1234});
    EXPECT_EQ(Call<uint32_t>(sym::GetOptionByte7, R(), out), row.result);
    EXPECT_EQ(Peek<uint32_t>(out), row.stored);
    // A null output pointer is accepted and does not change the answer.
    EXPECT_EQ(Call<uint32_t>(sym::GetOptionByte7, R(), 0u), row.result);
  }
}

TEST_F(PlayerRecordsBaseTest, CountdownSumAddsTheFlowCountdown) {
  // The sum wraps in 32 bits: 0xFFFFFFF0 + 0x20 = 0x10.
  SetRw(kCountdown, 0xFFFFFFF0);
  SetBw(kFlowCountdown, 0x20);
  EXPECT_EQ(Call<uint32_t>(sym::GetCountdownSum, R()), 0x10u);
}

TEST_F(PlayerRecordsBaseTest, IndexedBlockWordWhileThePlayerDoesNotMoveByItself) {
  // Each word carries its own index, so the result 0x102 shows that entry 2 was read.
  for (uint32_t i = 0; i < 4; ++i) SetBw(kLayerSteps + 4 * i, 0x100 + i);
  SetBw(kSegmentJobWord, 2);
  SetRw(kMoveX, 0);
  SetRw(kMoveY, 0);
  EXPECT_EQ(Call<uint32_t>(sym::GetIndexedBlockWord, R()), 0x102u);
  SetRw(kMoveY, 1);
  EXPECT_EQ(Call<uint32_t>(sym::GetIndexedBlockWord, R()), 0u);
  SetRw(kMoveY, 0);
  // Just the top bit is set, so the test for movement has to look at the whole word.
  SetRw(kMoveX, 0x80000000);
  EXPECT_EQ(Call<uint32_t>(sym::GetIndexedBlockWord, R()), 0u);
}

}  // namespace player_records_test
}  // namespace orvane::module
