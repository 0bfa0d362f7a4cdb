// The third character's weapon-table hits and table-D sprite: the chain
// point a table-A hit takes, its short near reach and the lock rule, the
// table-D reach from the owner and its two held lock slots, the reduced
// display's alternate drawing, the entries without owner, and the
// libraries that carry them.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

class AmbrelWeaponTablesTest : public ModuleTest {
 protected:
  explicit AmbrelWeaponTablesTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    mode_block_ = Alloc(2400);
    SetWord(sym::GameBlockPointer, mode_block_ + 160);
    entry_ = Alloc(200);  // the entry from its state byte (R)
    chain_ = Alloc(512);
    owner_ = Alloc(256);
    target_ = Alloc(32);
    hit_ = Alloc(72);
    slot_object_ = Alloc(16);
    Poke<uint32_t>(target_ + 12, 0x7A);
    Poke<uint32_t>(slot_object_ + 12, 3);
    Poke<uint32_t>(entry_ + 100, owner_);
    Poke<uint32_t>(entry_ + 136, slot_object_);
    Poke<uint32_t>(entry_ + 160, chain_);
    Poke<uint8_t>(entry_ + 4, 7);
    Poke<int32_t>(entry_ + 8, 50 * kPx);
    Poke<int32_t>(entry_ + 12, 130 * kPx);
    Poke<uint32_t>(owner_ + 20, 1);
    RegisterRoutine(ThisImage(), sym::AmbrelAwardScoreWithEffect, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t point = static_cast<uint32_t>(ctx.r6);
      awards_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                         Peek<uint32_t>(point), Peek<uint32_t>(point + 4), static_cast<uint32_t>(ctx.r7)});
    });
    RegisterRoutine(ThisImage(), sym::LockSlotOnTarget, [this](PPCContext& ctx, uint8_t*) {
      locks_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
    });
    RegisterRoutine(ThisImage(), sym::HoldLockSlot, [this](PPCContext& ctx, uint8_t*) {
      holds_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
    });
  }

  // The hit box in whole pixels: x from left to right, y from top to
  // bottom (each widened by 8.0 for the chain).
  void SetBox(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    Poke<int32_t>(hit_ + 56, left);
    Poke<int32_t>(hit_ + 52, right);
    Poke<int32_t>(hit_ + 48, top);
    Poke<int32_t>(hit_ + 44, bottom);
  }
  void SetPoints(const std::vector<std::pair<int32_t, int32_t>>& points) {
    for (uint32_t i = 0; i < points.size(); ++i) {
      Poke<int32_t>(chain_ + 8 * i, points[i].first);
      Poke<int32_t>(chain_ + 8 * i + 4, points[i].second);
    }
  }
  void Clear() {
    awards_.clear();
    locks_.clear();
    holds_.clear();
  }

  uint32_t mode_block_ = 0, entry_ = 0, chain_ = 0, owner_ = 0, target_ = 0, hit_ = 0, slot_object_ = 0;
  std::vector<std::vector<uint32_t>> awards_, locks_, holds_;
};

struct ChainHitRow {
  const char* what;
  std::vector<std::pair<int32_t, int32_t>> points;
  int32_t count;
  uint32_t continue_word;
  uint32_t scored;
  int32_t point_y;  // the point awarded (and its reach from the entry's y of 130.0)
  uint32_t near;
  bool lock;
};

TEST_F(AmbrelWeaponTablesTest, ATableAHitTakesTheHighestChainPointInTheBox) {
  const ChainHitRow rows[] = {
      {"reach of exactly 16.0 is near", {{50 * kPx, 146 * kPx}}, 1, 0, 1, 146 * kPx, 1, true},
      {"reach of 16.0 and a unit is not", {{50 * kPx, 146 * kPx + 1}}, 1, 0, 1, 146 * kPx + 1, 0, true},
      {"the smallest y of the points in the box", {{50 * kPx, 200 * kPx}, {60 * kPx, 180 * kPx}, {10 * kPx, 150 * kPx}},
       3, 0, 1, 180 * kPx, 0, true},
      {"on equal y the later point", {{40 * kPx, 180 * kPx}, {61 * kPx, 180 * kPx}}, 2, 0, 1, 180 * kPx, 0, true},
      {"the box is widened by 8.0", {{68 * kPx, 142 * kPx}}, 1, 0, 1, 142 * kPx, 1, true},
      {"outside the widened box", {{68 * kPx + 1, 150 * kPx}, {50 * kPx, 338 * kPx + 1}}, 2, 0, 0, 0, 0, false},
      {"only the first points count", {{10 * kPx, 150 * kPx}, {50 * kPx, 150 * kPx}}, 1, 0, 0, 0, 0, false},
      {"past the reach already kept", {{50 * kPx, 331 * kPx}}, 1, 0, 0, 0, 0, false},
      {"at 320.0 without continue word: no lock", {{50 * kPx, 320 * kPx}}, 1, 0, 1, 320 * kPx, 0, false},
      {"just above 320.0: lock", {{50 * kPx, 320 * kPx - 1}}, 1, 0, 1, 320 * kPx - 1, 0, true},
      {"at 320.0 with the continue word: lock", {{50 * kPx, 320 * kPx}}, 1, 1, 1, 320 * kPx, 0, true},
  };
  for (const ChainHitRow& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    SetBox(40, 60, 150, 330);
    SetPoints(row.points);
    Poke<int32_t>(hit_ + 60, row.count);
    Poke<int32_t>(hit_ + 64, 200 * kPx);  // a reach kept of 200.0: y up to 330.0
    Poke<uint32_t>(mode_block_ + 472, row.continue_word);
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), row.scored);
    if (row.scored == 0) {
      EXPECT_EQ(Peek<int32_t>(hit_ + 64), 200 * kPx);
      EXPECT_TRUE(awards_.empty());
      EXPECT_TRUE(locks_.empty());
      continue;
    }
    EXPECT_EQ(Peek<int32_t>(hit_ + 64), row.point_y - 130 * kPx);
    ASSERT_EQ(awards_.size(), 1u);
    EXPECT_EQ(awards_[0], (std::vector<uint32_t>{target_, owner_, 7, static_cast<uint32_t>(50 * kPx),
                                                 static_cast<uint32_t>(row.point_y), row.near}));
    if (row.lock) {
      EXPECT_EQ(locks_, (std::vector<std::vector<uint32_t>>{{owner_, 3, 0x7A}}));
    } else {
      EXPECT_TRUE(locks_.empty());
    }
  }
}

TEST_F(AmbrelWeaponTablesTest, TableAHitsOfAnInactiveOrMissingOwnerAndLongCounts) {
  SetBox(40, 60, 150, 330);
  SetPoints({{50 * kPx, 200 * kPx}});
  Poke<int32_t>(hit_ + 64, 200 * kPx);
  Poke<int32_t>(hit_ + 60, 1);
  // An inactive owner scores but locks nothing.
  Poke<uint32_t>(owner_ + 20, 0);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 1u);
  EXPECT_EQ(awards_.size(), 1u);
  EXPECT_TRUE(locks_.empty());
  // No owner: the reach is kept, nobody scores.
  Clear();
  Poke<uint32_t>(entry_ + 100, 0);
  SetPoints({{50 * kPx, 190 * kPx}});
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 0u);
  EXPECT_EQ(Peek<int32_t>(hit_ + 64), 60 * kPx);
  EXPECT_TRUE(awards_.empty());
  EXPECT_TRUE(locks_.empty());
  // A count beyond the chain's 55 points reads none of the words behind
  // them (the countdown at +440 and on).
  Poke<uint32_t>(entry_ + 100, owner_);
  Poke<int32_t>(hit_ + 64, 200 * kPx);
  for (uint32_t i = 0; i < 64; ++i) {
    Poke<int32_t>(chain_ + 8 * i, i < 55 ? 0 : 50 * kPx);
    Poke<int32_t>(chain_ + 8 * i + 4, i < 55 ? 0 : 160 * kPx);
  }
  Clear();
  Poke<int32_t>(hit_ + 60, 1000);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 0u);
  Poke<int32_t>(hit_ + 60, -5);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryA, target_, hit_, entry_), 0u);
  EXPECT_TRUE(awards_.empty());
}

TEST_F(AmbrelWeaponTablesTest, ATableDHitIsNearByTheOwnersPositionAndHoldsBothSlots) {
  struct Row {
    const char* what;
    int32_t kept, limit_px, owner_y;
    uint32_t scored, near;
  };
  const Row rows[] = {
      {"60.0 from the owner: near", 300 * kPx, 200, 140 * kPx, 1, 1},
      {"60.0 and a unit: not near", 300 * kPx, 200, 140 * kPx - 1, 1, 0},
      {"a limit equal to the kept one", 200 * kPx, 200, 0, 1, 0},
      {"short of the limit", 200 * kPx - 1, 200, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    Poke<int32_t>(hit_ + 60, row.kept);
    Poke<int32_t>(hit_ + 48, row.limit_px);
    Poke<int32_t>(owner_ + 88, row.owner_y);
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryD, target_, hit_, entry_), row.scored);
    if (row.scored == 0) {
      EXPECT_EQ(Peek<int32_t>(hit_ + 60), row.kept);
      EXPECT_TRUE(awards_.empty());
      EXPECT_TRUE(holds_.empty());
      continue;
    }
    EXPECT_EQ(Peek<int32_t>(hit_ + 60), row.limit_px * kPx);
    EXPECT_EQ(awards_, (std::vector<std::vector<uint32_t>>{
                           {target_, owner_, 7, static_cast<uint32_t>(50 * kPx),
                            static_cast<uint32_t>(row.limit_px * kPx), row.near}}));
    EXPECT_EQ(holds_, (std::vector<std::vector<uint32_t>>{{owner_, 0x7A, 0}, {owner_, 0x7A, 1}}));
  }
  // No owner: the limit is kept, no award, no slot held.
  Clear();
  Poke<uint32_t>(entry_ + 100, 0);
  Poke<int32_t>(hit_ + 60, 300 * kPx);
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelHitWeaponEntryD, target_, hit_, entry_), 0u);
  EXPECT_EQ(Peek<int32_t>(hit_ + 60), 200 * kPx);
  EXPECT_TRUE(awards_.empty());
  EXPECT_TRUE(holds_.empty());
}

TEST_F(AmbrelWeaponTablesTest, TheReducedDisplayDrawsTableDOnAlternateFramesByPlayer) {
  struct Row {
    const char* what;
    uint32_t display, frame, player;
    int32_t direction;
    bool drawn, mirrored;
  };
  const Row rows[] = {
      {"full display, odd phase", 0, 1, 0, 0, true, false},
      {"reduced, even frame, player 0", 2, 4, 0, 0, true, false},
      {"reduced, even frame, player 1", 2, 4, 1, 0, false, false},
      {"reduced, odd frame, player 1", 2, 5, 1, 300, true, true},
      {"reduced, odd frame, player 0", 2, 5, 0, 0, false, false},
      {"mirrored from 256", 1, 0, 0, 256, true, true},
      {"255 is not mirrored", 1, 0, 0, 255, true, false},
  };
  const uint32_t sprite = Alloc(64);
  std::vector<std::vector<uint32_t>> draws;
  uint32_t queued = sprite;
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&](PPCContext& ctx, uint8_t*) {
    draws.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                     static_cast<uint32_t>(ctx.r6)});
    ctx.r3 = queued;
  });
  Poke<uint16_t>(entry_ + 56, 1200);
  Poke<uint8_t>(entry_ + 114, 5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    draws.clear();
    Poke<uint32_t>(sprite, 0x100);
    Poke<uint32_t>(mode_block_ + 484, row.display);
    SetWord(sym::StageFrameCounter, row.frame);
    Poke<uint8_t>(entry_ + 1, static_cast<uint8_t>(row.player));
    Poke<int32_t>(entry_ + 76, row.direction);
    Call(sym::AmbrelDrawWeaponSpriteD, entry_);
    if (!row.drawn) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{
                         {1205, static_cast<uint32_t>(50 * kPx), static_cast<uint32_t>(130 * kPx), 151}}));
    EXPECT_EQ(Peek<uint32_t>(sprite), row.mirrored ? 0x04000100u : 0x100u);
  }
  // Nothing queued: nothing written.
  queued = 0;
  Poke<uint32_t>(mode_block_ + 484, 0);
  Poke<int32_t>(entry_ + 76, 300);
  Call(sym::AmbrelDrawWeaponSpriteD, entry_);
  EXPECT_EQ(draws.size(), 2u);
}

class AmbrelWeaponTablesBuildTest : public AmbrelWeaponTablesTest,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelWeaponTablesBuildTest() : AmbrelWeaponTablesTest(*GetParam()) {}
};

TEST_P(AmbrelWeaponTablesBuildTest, OnlyTheThirdCharactersLibrariesCarryTheWeaponRoutines) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (const CodeSymbol routine :
       {sym::AmbrelHitWeaponEntryA, sym::AmbrelHitWeaponEntryD, sym::AmbrelDrawWeaponSpriteD}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, ambrel);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelWeaponTablesBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
