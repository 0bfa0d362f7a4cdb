#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kIteratorBlockBytes = 4096;
constexpr uint32_t kArgument = 0x5EED0A0Au;
constexpr uint32_t kPlayerJobs[2] = {0x41, 0x42};

// A game block with its two player records under one library's layout, the
// player jobs 0x41 and 0x42 (alive as the test says) and a recording routine
// for the iterators to call.
class PlayerIteratorTest : public ModuleTest {
 protected:
  explicit PlayerIteratorTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Alloc(kIteratorBlockBytes);
    Poke<uint32_t>(block_ + 52, kPlayerJobs[0]);
    Poke<uint32_t>(block_ + 56, kPlayerJobs[1]);
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = alive_.count(static_cast<uint32_t>(ctx.r3)) != 0 ? 1 : 0;
    });
    routine_ = NewRoutine();
  }
  uint32_t Record(uint32_t k) { return GameBlock(block_).player(k).address(); }
  // The records the routine was called with, each checked for the argument.
  std::vector<uint32_t> Visited() {
    std::vector<uint32_t> records;
    for (const auto& call : calls()) {
      if (call.address != routine_) continue;
      EXPECT_EQ(static_cast<uint32_t>(call.r[1]), kArgument);
      records.push_back(static_cast<uint32_t>(call.r[0]));
    }
    return records;
  }

  uint32_t block_ = 0, routine_ = 0;
  std::set<uint32_t> alive_;
};

struct PlayerState {
  uint8_t flags;
  bool job_alive;
  uint32_t out_of_play;  // record +136
};
struct IteratorRow {
  const char* name;
  PlayerState players[2];
  // The players each iterator visits: slot A, B, C, D.
  std::vector<uint32_t> a, b, c, d;
};

const IteratorRow kIteratorRows[] = {
    {"BothInPlay", {{1, true, 0}, {1, true, 0}}, {}, {0, 1}, {0, 1}, {0, 1}},
    {"NoneInPlay", {{0, true, 0}, {0, true, 0}}, {0, 1}, {}, {}, {}},
    {"OtherFlagBitsWithoutBitZero", {{0xFE, true, 0}, {0x80, true, 0}}, {0, 1}, {}, {}, {}},
    {"OtherFlagBitsWithBitZero", {{0xFF, true, 0}, {0x81, true, 0}}, {}, {0, 1}, {0, 1}, {0, 1}},
    {"OnlyPlayerOneInPlay", {{0, true, 0}, {1, true, 0}}, {0}, {1}, {1}, {1}},
    {"BothPlayerJobsEnded", {{1, false, 0}, {1, false, 0}}, {}, {0, 1}, {}, {}},
    {"PlayerZeroJobEnded", {{1, false, 0}, {1, true, 0}}, {}, {0, 1}, {1}, {1}},
    {"PlayerZeroOutOfPlay", {{1, true, 7}, {1, true, 0}}, {}, {0, 1}, {0, 1}, {1}},
    {"BothOutOfPlay", {{1, true, 1}, {1, true, 0x80000000}}, {}, {0, 1}, {0, 1}, {}},
};

class IteratorCaseTest : public PlayerIteratorTest, public ::testing::WithParamInterface<IteratorRow> {};

TEST_P(IteratorCaseTest, VisitsTheSelectedPlayersInOrderAndSaysWhetherAnyRan) {
  const IteratorRow& row = GetParam();
  for (uint32_t k = 0; k < 2; ++k) {
    Poke<uint8_t>(Record(k), row.players[k].flags);
    Poke<uint8_t>(Record(k) + 1, static_cast<uint8_t>(k));
    Poke<uint32_t>(Record(k) + 136, row.players[k].out_of_play);
    if (row.players[k].job_alive) alive_.insert(kPlayerJobs[k]);
  }
  const struct {
    const char* name;
    CodeSymbol symbol;
    const std::vector<uint32_t>& players;
  } iterators[] = {{"A", sym::RunCallbackSlotA, row.a},
                   {"B", sym::RunCallbackSlotB, row.b},
                   {"C", sym::RunCallbackSlotC, row.c},
                   {"D", sym::RunCallbackSlotD, row.d}};
  for (const auto& iterator : iterators) {
    SCOPED_TRACE(iterator.name);
    ClearCalls();
    std::vector<uint32_t> expected;
    for (uint32_t k : iterator.players) expected.push_back(Record(k));
    EXPECT_EQ(Call<uint32_t>(iterator.symbol, block_, routine_, kArgument), expected.empty() ? 0u : 1u);
    EXPECT_EQ(Visited(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, IteratorCaseTest, ::testing::ValuesIn(kIteratorRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame step picks each object's target player through slot D and the
// objects' target routine: the record of the object's preferred player, and
// a count of the players in play.
TEST_F(PlayerIteratorTest, FrameStepIteratorPicksTheObjectsPlayer) {
  const uint32_t object = Alloc(64);
  for (uint32_t k = 0; k < 2; ++k) {
    Poke<uint8_t>(Record(k), 1);
    Poke<uint8_t>(Record(k) + 1, static_cast<uint8_t>(k));
    alive_.insert(kPlayerJobs[k]);
  }
  Poke<uint32_t>(object + 8, 1);
  EXPECT_EQ(Call<uint32_t>(sym::RunCallbackSlotD, block_, Addr(sym::PickObjectTargetPlayer), object), 1u);
  EXPECT_EQ(Peek<uint32_t>(object + 16), Record(1));
  EXPECT_EQ(Peek<uint32_t>(object + 20), 2u);
}

// The records lie where each library keeps its player blocks.
class IteratorLayoutTest : public PlayerIteratorTest,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  IteratorLayoutTest() : PlayerIteratorTest(*GetParam()) {}
};

TEST_P(IteratorLayoutTest, VisitsTheRecordsAtTheLibrarysOffsets) {
  const uint32_t records[2] = {block_ + GetParam()->player_block_a, block_ + GetParam()->player_block_b};
  for (uint32_t record : records) Poke<uint8_t>(record, 1);
  alive_ = {kPlayerJobs[0], kPlayerJobs[1]};
  EXPECT_EQ(Call<uint32_t>(sym::RunCallbackSlotD, block_, routine_, kArgument), 1u);
  EXPECT_EQ(Visited(), (std::vector<uint32_t>{records[0], records[1]}));
}

// The walk passes over a player whose lock word is set: +136 in the shorter
// records, +140 in the first character's normal module's record (whose
// +136 the walk leaves alone).
TEST_P(IteratorLayoutTest, TheFrameStepWalkPassesOverALockedPlayer) {
  const uint32_t records[2] = {block_ + GetParam()->player_block_a, block_ + GetParam()->player_block_b};
  for (uint32_t record : records) Poke<uint8_t>(record, 1);
  alive_ = {kPlayerJobs[0], kPlayerJobs[1]};
  const bool slot_record = GetParam() == &kSelaNormalBuild;
  Poke<uint32_t>(records[0] + (slot_record ? 140 : 136), 1);
  if (slot_record) Poke<uint32_t>(records[1] + 136, 1);
  EXPECT_EQ(Call<uint32_t>(sym::RunCallbackSlotD, block_, routine_, kArgument), 1u);
  EXPECT_EQ(Visited(), (std::vector<uint32_t>{records[1]}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, IteratorLayoutTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The counting routines, called as the iterators call them (record, block).
struct CountRow {
  const char* name;
  CodeSymbol routine;
  uint32_t player;
  uint32_t segment_state;  // record +12
  // The counts +328, +332, +336 after one call, from 5, 6 and 7.
  uint32_t active, joined, live;
  // The player's flag +1936 + 4k after the call, from 0xAAAA.
  uint32_t flag;
};
const CountRow kCountRows[] = {
    {"LivePlayer", sym::CountLivePlayer, 0, 1, 5, 6, 8, 0xAAAA},
    {"ActivePlayer", sym::CountActivePlayer, 1, 1, 6, 6, 7, 0xAAAA},
    {"JoinedPlayerWithSegmentState", sym::CountJoinedPlayer, 1, 3, 5, 7, 7, 1},
    {"JoinedPlayerWithoutSegmentState", sym::CountJoinedPlayer, 0, 0, 5, 7, 7, 0xAAAA},
};

class CountTest : public PlayerIteratorTest, public ::testing::WithParamInterface<CountRow> {};

TEST_P(CountTest, CountsThePlayerIntoTheBlock) {
  const CountRow& row = GetParam();
  const uint32_t record = Record(row.player);
  const uint32_t other = row.player ^ 1;
  Poke<uint8_t>(record + 1, static_cast<uint8_t>(row.player));
  Poke<uint32_t>(record + 12, row.segment_state);
  Poke<int32_t>(record + 164, -70000);
  Poke<uint32_t>(block_ + 328, 5);
  Poke<uint32_t>(block_ + 332, 6);
  Poke<uint32_t>(block_ + 336, 7);
  for (uint32_t k = 0; k < 2; ++k) {
    Poke<uint32_t>(block_ + 1936 + 4 * k, 0xAAAA);
    Poke<uint32_t>(block_ + 1944 + 4 * k, 0xBBBB);
  }
  Call(row.routine, record, block_);
  EXPECT_EQ(Peek<uint32_t>(block_ + 328), row.active);
  EXPECT_EQ(Peek<uint32_t>(block_ + 332), row.joined);
  EXPECT_EQ(Peek<uint32_t>(block_ + 336), row.live);
  EXPECT_EQ(Peek<uint32_t>(block_ + 1936 + 4 * row.player), row.flag);
  const bool joined = row.routine.index == sym::CountJoinedPlayer.index;
  EXPECT_EQ(Peek<uint32_t>(block_ + 1944 + 4 * row.player), joined ? uint32_t(-70000) : 0xBBBBu);
  // The other player's words stay.
  EXPECT_EQ(Peek<uint32_t>(block_ + 1936 + 4 * other), 0xAAAAu);
  EXPECT_EQ(Peek<uint32_t>(block_ + 1944 + 4 * other), 0xBBBBu);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountTest, ::testing::ValuesIn(kCountRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
