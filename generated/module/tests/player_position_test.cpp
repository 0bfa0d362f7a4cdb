#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/library_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Where a library keeps its player blocks and their positions.
struct PlayerRow {
  const BuildDescriptor* build;
  uint32_t block_a, block_b, position;
};
const PlayerRow kPlayerRows[] = {
    {&kSelaRuzareraBuild, 1452, 1648, 64}, {&kTamoRuzareraBuild, 1448, 1644, 64},
    {&kTamoNormalBuild, 1448, 1644, 64},   {&kAmbrelRuzareraBuild, 1700, 1916, 84},
    {&kAmbrelNormalBuild, 1700, 1916, 84}, {&kVostikRuzareraBuild, 1448, 1644, 64},
    {&kVostikNormalBuild, 1448, 1644, 64},
};

// Two player blocks in a game block; the players in play are the blocks the
// test lists, visited by the player-callback double as the stage code does.
class PlayerPositionTest : public ModuleTest, public ::testing::WithParamInterface<PlayerRow> {
 protected:
  PlayerPositionTest() : ModuleTest(*GetParam().build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    a_ = game_block_ + GetParam().block_a;
    b_ = game_block_ + GetParam().block_b;
    Poke<uint8_t>(a_ + 1, 0);
    Poke<uint8_t>(b_ + 1, 1);
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t* base) {
      const uint32_t routine = static_cast<uint32_t>(ctx.r4);
      const uint32_t object = static_cast<uint32_t>(ctx.r5);
      GuestContext c{ctx, base, ThisImage()};
      for (uint32_t block : in_play_) c.Call(routine, block, object);
      c.ctx.r3 = in_play_.empty() ? 0 : 1;
    });
    object_ = Addr(sym::ObjectTable);
  }
  void Place(uint32_t block, int32_t x, int32_t y) {
    Poke<int32_t>(block + GetParam().position, x);
    Poke<int32_t>(block + GetParam().position + 4, y);
  }

  uint32_t game_block_ = 0, a_ = 0, b_ = 0, object_ = 0;
  std::vector<uint32_t> in_play_;
};

TEST_P(PlayerPositionTest, AimsAtTheTargetPlayerOrStraightDownWithoutOne) {
  Poke<uint32_t>(object_ + 8, 1);
  EXPECT_EQ(Call<uint32_t>(sym::AimAtTargetPlayer, object_, 0, 0), 256u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 16), a_);  // the fallback for player 1
  EXPECT_EQ(Peek<uint32_t>(object_ + 20), 0u);
  in_play_ = {a_, b_};
  Place(b_, 10 * kUnit, 0);
  EXPECT_EQ(Call<uint32_t>(sym::AimAtTargetPlayer, object_, 0, 0), 128u);  // +x
  EXPECT_EQ(Peek<uint32_t>(object_ + 16), b_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 20), 2u);
}

TEST_P(PlayerPositionTest, GivesTheTargetPlayersPosition) {
  const uint32_t out = Words({0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GetTargetPlayerPosition, object_, out, out + 4), 0u);
  // Only player 0's block is in play and the object prefers player 1: the
  // fallback block gives the position.
  in_play_ = {a_};
  Poke<uint32_t>(object_ + 8, 1);
  Place(a_, 1, 2);
  EXPECT_EQ(Call<uint32_t>(sym::GetTargetPlayerPosition, object_, out, out + 4), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 1);
  EXPECT_EQ(Peek<int32_t>(out + 4), 2);
}

TEST_P(PlayerPositionTest, GivesTheNearerPlayerAndPlayerZeroOnATie) {
  const uint32_t out = Words({0, 0});
  const uint32_t point = Words({0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GetNearestPlayerPosition, object_, point, out, out + 4), 0u);
  in_play_ = {a_, b_};
  Place(a_, 4 * kUnit, 4 * kUnit);  // distance 6.0
  Place(b_, -6 * kUnit, 0);         // distance 6.0
  EXPECT_EQ(Call<uint32_t>(sym::GetNearestPlayerPosition, object_, point, out, out + 4), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 4 * kUnit);
  Place(b_, -5 * kUnit, 0);
  Call<uint32_t>(sym::GetNearestPlayerPosition, object_, point, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out), -5 * kUnit);
  in_play_ = {b_};
  Place(b_, 7, 8);
  Call<uint32_t>(sym::GetNearestPlayerPosition, object_, point, out, out + 4);
  EXPECT_EQ(Peek<int32_t>(out + 4), 8);
}

TEST_P(PlayerPositionTest, IsAwayOnlyBeyondTheLimitFromBothPlayers) {
  Place(a_, 10 * kUnit, 3 * kUnit);  // distance 11.5 from the origin
  Place(b_, 100 * kUnit, 0);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayersBy, 0, 0, 0xB8000), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayersBy, 0, 0, 0xB7FFF), 1u);
  Place(b_, 0, 0);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayersBy, 0, 0, 0xB7FFF), 0u);
  // The stage's distance, 8 units less in mode 1 and 16 in mode 2.
  Place(b_, 100 * kUnit, 0);
  Poke<uint32_t>(game_block_ + 88, 1);
  Poke<int32_t>(Addr(sym::StageDistanceTable) + 4, 0xB8000 + 8 * kUnit);
  Poke<uint32_t>(game_block_ + 84, 0);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayers, 0, 0), 0u);
  Poke<uint32_t>(game_block_ + 84, 1);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayers, 0, 0), 0u);
  Poke<uint32_t>(game_block_ + 84, 2);
  EXPECT_EQ(Call<uint32_t>(sym::IsAwayFromPlayers, 0, 0), 1u);
}

// One library keeps the target position in the player block's current
// 312-byte sub-entry.
class SubEntryPositionTest : public ModuleTest {
 protected:
  SubEntryPositionTest() : ModuleTest(kSelaNormalBuild) {}
};

TEST_F(SubEntryPositionTest, ReadsTheTargetPositionFromTheCurrentSubEntry) {
  const uint32_t game_block = Alloc(4096);
  SetWord(sym::GameBlockPointer, game_block);
  const uint32_t block = game_block + 1712;
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [block](PPCContext& ctx, uint8_t* base) {
    GuestContext c{ctx, base, ThisImage()};
    c.Call(static_cast<uint32_t>(ctx.r4), block, static_cast<uint32_t>(ctx.r5));
  });
  const uint32_t object = Addr(sym::ObjectTable);
  Poke<uint32_t>(object + 8, 1);
  Poke<uint8_t>(block + 1, 1);
  Poke<uint32_t>(block + 832, 2);
  Poke<int32_t>(block + 624 + 220, 11);
  Poke<int32_t>(block + 624 + 224, 12);
  const uint32_t out = Words({0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GetTargetPlayerPosition, object, out, out + 4), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 11);
  EXPECT_EQ(Peek<int32_t>(out + 4), 12);
}

// The aiming routine's sub-entry: bit 0 of the first word of block A, or
// of block B when the selecting word is non-zero.
TEST_F(SubEntryPositionTest, AimsAtTheSubEntryThatTheSelectedPlayerBlockNames) {
  const uint32_t game_block = Alloc(4096);
  SetWord(sym::GameBlockPointer, game_block);
  const uint32_t block_a = game_block + 1712;
  const uint32_t block_b = game_block + 2580;
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [block_a](PPCContext& ctx, uint8_t* base) {
    GuestContext c{ctx, base, ThisImage()};
    c.Call(static_cast<uint32_t>(ctx.r4), block_a, static_cast<uint32_t>(ctx.r5));
  });
  const uint32_t object = Addr(sym::ObjectTable);
  Poke<uint32_t>(object + 8, 1);
  Poke<uint8_t>(block_a + 1, 1);
  Poke<uint32_t>(block_a + 832, 7);  // the current sub-entry: not read here
  // Sub-entry 0 lies right of the origin, sub-entry 1 left of it.
  Poke<int32_t>(block_a + 220, 10 * kUnit);
  Poke<int32_t>(block_a + 312 + 220, -10 * kUnit);
  struct Case {
    uint32_t a_word, b_word, selector, angle;
  };
  for (const Case& k : {Case{0, 1, 0, 128}, Case{3, 0, 0, 384}, Case{3, 0, 1, 128},
                        Case{0, 0xFFFFFFFF, 2, 384}}) {
    Poke<uint32_t>(block_a, k.a_word | 0x01000000u);  // presence bit and player number kept
    Poke<uint8_t>(block_a + 1, 1);
    Poke<uint32_t>(block_b, k.b_word);
    SetWord(sym::AimSubEntryPlayer, k.selector);
    EXPECT_EQ(Call<uint32_t>(sym::AimAtTargetPlayer, object, 0, 0), k.angle)
        << k.a_word << " " << k.b_word << " " << k.selector;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, PlayerPositionTest, ::testing::ValuesIn(kPlayerRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

// The active area moves and widens with the mode.
class ActiveAreaTest : public ModuleTest {
 protected:
  ActiveAreaTest() {
    game_block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_block_);
    Poke<uint32_t>(game_block_ + 88, 0);
    Poke<int32_t>(Addr(sym::StageAreaTable), 300 * kUnit);  // upper y bound
    Poke<int32_t>(Addr(sym::StageAreaTable) + 4, 20 * kUnit);
    Poke<int32_t>(Addr(sym::StageMarginTable), 10 * kUnit);
  }
  uint32_t Inside(uint32_t mode, int32_t x, int32_t y) {
    Poke<uint32_t>(game_block_ + 84, mode);
    return Call<uint32_t>(sym::IsInActiveArea, x * kUnit, y * kUnit);
  }
  uint32_t game_block_ = 0;
};

TEST_F(ActiveAreaTest, TestsTheModesBounds) {
  struct Case {
    uint32_t mode;
    int32_t x, y;
    uint32_t inside;
  };
  const Case cases[] = {
      {0, 10, 20, 1},   {0, 230, 300, 1},    {0, 9, 100, 0},  {0, 231, 100, 0}, {0, 100, 301, 0},
      {0, 100, 19, 0},  {1, 2, 52, 1},       {1, 1, 100, 0},  {1, 238, 332, 1}, {1, 239, 100, 0},
      {1, 100, 51, 0},  {1, 100, 333, 0},    {2, 100, 44, 1}, {2, 100, 43, 0},  {2, 100, 316, 1},
      {2, 100, 317, 0}, {3, -1000, 1000, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Inside(k.mode, k.x, k.y), k.inside) << k.mode << ": " << k.x << "," << k.y;
  }
}

// The tables of the module's data with an entry per stage, read by the game
// block's stage index: in every library each stage's entry lies in the
// table's own room, not in the storage of the symbol after it.
class StageTablesTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StageTablesTest() : ModuleTest(*GetParam()) {}
};

TEST_P(StageTablesTest, HoldAnEntryForEveryStage) {
  constexpr uint32_t kStages = 6;
  struct Table {
    DataSymbol table;
    uint32_t entry_size;
  };
  const Table tables[] = {
      {sym::StageValueTable, 4},  {sym::StageDistanceTable, 4},     {sym::StageAreaTable, 8},
      {sym::StageMarginTable, 4}, {sym::SmallGunnerFiringLines, 4},
  };
  for (const Table& t : tables) {
    EXPECT_TRUE(HasOwnRoom(ThisImage(), Addr(t.table), kStages * t.entry_size)) << ThisImage().NameAt(Addr(t.table));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, StageTablesTest, ::testing::ValuesIn(testing::kBuilds),
                         [](const auto& info) { return std::string(info.param->library); });

}  // namespace
}  // namespace orvane::module
