#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A kill effect record, the crediting player's record and the progress
// block its word +128 points to.
class VostikKillLink : public ModuleTest {
 protected:
  explicit VostikKillLink(const BuildDescriptor& build = kVostikNormalBuild) : ModuleTest(build) {
    entry_ = Alloc(192);
    player_ = Alloc(196);
    progress_ = Alloc(256);
    Poke<uint32_t>(player_ + 128, progress_);
  }
  void Fill(uint32_t word) {
    for (uint32_t at : {176u, 180u, 184u}) Poke<uint32_t>(entry_ + at, word);
  }
  std::vector<uint32_t> Link() {
    return {Peek<uint32_t>(entry_ + 176), Peek<uint32_t>(entry_ + 180), Peek<uint32_t>(entry_ + 184)};
  }
  uint32_t Run(uint32_t flag, uint32_t switch_word, int32_t value, int32_t count) {
    return Call<uint32_t>(sym::SetObjectTarget, entry_, flag, switch_word, player_, value, count);
  }

  uint32_t entry_ = 0, player_ = 0, progress_ = 0;
};

constexpr uint32_t kUntouched = 0xAAAAAAAAu;

TEST_F(VostikKillLink, DecidesByModeQuotientAndCount) {
  const uint32_t P = 1;  // stands for the player record's address in the table
  const struct {
    uint32_t mode, flag, switch_word;
    int32_t value, count;
    uint32_t result;
    std::vector<uint32_t> link;  // +176, +180, +184
  } cases[] = {
      // Modes 0 and 2: the value in steps of 500, signed.
      {0, 0, 1, 499, 0, 1, {0, 1, 0}},
      {0, 0, 1, 500, 0, 1, {1, 1, 0}},
      {0, 0, 1, 1000, 0, 1, {0, 1, 0}},
      {0, 0, 1, -500, 0, 1, {1, 1, 0}},
      {0, 0, 1, -499, 0, 1, {0, 1, 0}},
      {2, 0, 1, 500, 0, 1, {1, 1, 0}},
      {2, 0, 1, 1000, 0, 1, {0, 1, 0}},
      {0, 0, 0, 1000, 0, 1, {1, 1, 0}},
      {2, 0, 0, 400, 99, 1, {1, 1, 0}},
      {0, 0, 0, 500, 0, 0, {kUntouched, kUntouched, kUntouched}},  // odd step, no switch
      {2, 0, 0, -1500, 0, 0, {kUntouched, kUntouched, kUntouched}},
      // Mode 1: the count.
      {1, 0, 1, 0, 0, 1, {0, 1, P}},  // the only case that links the player
      {1, 1, 1, 0, 0, 1, {1, 1, P}},
      {1, 1, 1, 0, 39, 1, {0, 1, 0}},
      {1, 0, 1, 0, 40, 1, {1, 1, 0}},  // +180 stays 1 where the base rule gives 2
      {1, 0, 1, 0, 500, 1, {1, 1, 0}},
      {1, 0, 0, 0, 0, 0, {kUntouched, kUntouched, kUntouched}},
      {1, 1, 0, 0, 39, 1, {0, 1, 0}},
      {1, 0, 0, 0, 40, 1, {1, 1, 0}},
      // Any other mode writes nothing.
      {3, 0, 1, 500, 40, 0, {kUntouched, kUntouched, kUntouched}},
  };
  for (const auto& k : cases) {
    Fill(kUntouched);
    Poke<uint32_t>(progress_ + 84, k.mode);
    std::vector<uint32_t> link = k.link;
    if (link[2] == P) link[2] = player_;
    EXPECT_EQ(Run(k.flag, k.switch_word, k.value, k.count), k.result)
        << k.mode << " " << k.switch_word << " " << k.value << " " << k.count;
    EXPECT_EQ(Link(), link) << k.mode << " " << k.switch_word << " " << k.value << " " << k.count;
  }
}

TEST_F(VostikKillLink, MissingEntryOrPlayerWritesNothing) {
  Poke<uint32_t>(progress_ + 84, 0);
  Fill(kUntouched);
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, 0u, 0u, 1u, player_, 0, 0), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, entry_, 0u, 1u, 0u, 0, 0), 0u);
  EXPECT_EQ(Link(), (std::vector<uint32_t>{kUntouched, kUntouched, kUntouched}));
}

// The spend step on the fourth character's record: floor 1, no tally.
class VostikSpendStep : public VostikKillLink {};

TEST_F(VostikSpendStep, SpendsDownToOne) {
  const struct {
    int32_t value, amount, after;
  } cases[] = {
      {10, 3, 7},          {10, 9, 1},          {10, 10, 1},
      {10, 50, 1},         {10, -5, 15},        {INT32_MAX - 1, -5, 1},  // no upper limit: the sum wraps negative and meets the floor
      {INT32_MIN, 1, INT32_MAX},
  };
  for (const auto& k : cases) {
    Poke<int32_t>(player_ + 160, k.value);
    Poke<int32_t>(player_ + 164, 77);
    Call(sym::SpendWithFloorOne, player_, k.amount);
    EXPECT_EQ(Peek<int32_t>(player_ + 160), k.after) << k.value << " " << k.amount;
    EXPECT_EQ(Peek<int32_t>(player_ + 164), 77);
  }
}

// The play settings of the pool's scene reset: a manager whose block gives
// the mode and level, and the tempo word.
class VostikPlaySettings : public VostikKillLink {
 protected:
  VostikPlaySettings() {
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    Manager()->game_block = progress_;
  }
  BulletManager Manager() { return BulletManager(manager_); }
  uint32_t manager_ = 0;
};

TEST_F(VostikPlaySettings, ModeAndLevelSetTheWords) {
  const struct {
    uint32_t mode, level, tempo;
    int32_t limit;
    uint32_t tint, bonus, count, step, base;
  } cases[] = {
      {0, 0, 80, 64, 0x8C7474, 52, 8, 6, 10},
      {0, 2, 0xFFFFFFFF, 64, 0x8C7474, 0x1FFFFFFF + 42, 4, 4, 6},  // the tempo is shifted unsigned
      {1, 3, 80, 2000, 0x7A7A8A, 52, 4, 4, 6},                     // 52 whatever the level
      {1, 4, 80, 2000, 0x7A7A8A, 52, 6, 4, 6},
      {2, 0, 80, 2000, 0x7A7A8A, 56, 8, 6, 10},
      {2, 1, 80, 2000, 0x7A7A8A, 56, 6, 4, 6},
      {3, 7, 16, 2000, 0x8C7474, 44, 6, 4, 6},
  };
  for (const auto& k : cases) {
    Poke<uint32_t>(progress_ + 84, k.mode);
    Poke<uint32_t>(progress_ + 88, k.level);
    SetWord(sym::BulletSpeedUpWord, k.tempo);
    Manager()->request_count = 9;
    Call(sym::SetBulletPoolLimits);
    EXPECT_EQ(Manager()->limit.get(), k.limit) << k.mode << " " << k.level;
    EXPECT_EQ(Manager()->request_count.get(), 0);
    EXPECT_EQ(WordAt(sym::BulletModeCopy), k.mode);
    EXPECT_EQ(WordAt(sym::TrailColour), k.tint);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), k.bonus) << k.mode << " " << k.level;
    EXPECT_EQ(WordAt(sym::BulletSpeedBonusCopy), k.bonus);
    EXPECT_EQ(std::vector<uint32_t>({WordAt(sym::TrailCount), WordAt(sym::TrailStep), WordAt(sym::TrailBase)}),
              std::vector<uint32_t>({k.count, k.step, k.base}))
        << k.level;
  }
}

// The pool's reset and its set-up run these settings, not the base ones
// (which give 51 and another tint in the second mode at level 3).
TEST_F(VostikPlaySettings, ThePoolSetUpRunsThem) {
  Poke<uint32_t>(progress_ + 84, 1);
  Poke<uint32_t>(progress_ + 88, 3);
  for (bool reset : {true, false}) {
    SetWord(sym::BulletSpeedBonus, 0);
    SetWord(sym::TrailColour, 0);
    if (reset) {
      Call(sym::ResetBulletPool, progress_);
    } else {
      Call(sym::ConfigureBulletPool);
    }
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), 52u) << reset;
    EXPECT_EQ(WordAt(sym::TrailColour), 0x7A7A8Au) << reset;
  }
}

TEST_F(VostikPlaySettings, NoManagerNoWrites) {
  SetWord(sym::BulletManagerPtr, 0);
  SetWord(sym::BulletModeCopy, 77);
  Call(sym::SetBulletPoolLimits);
  EXPECT_EQ(WordAt(sym::BulletModeCopy), 77u);
}

// ---- A row per library ------------------------------------------------------

struct VostikOwnRoutines {
  const BuildDescriptor* build;
  bool fixed_step_link;  // the fourth character's kill link at the target symbol
  bool spend_floor_one;  // and the play settings of the pool's reset
};

const std::vector<VostikOwnRoutines>& VostikOwnRoutineRows() {
  static const std::vector<VostikOwnRoutines> rows = {
      {&kSelaRuzareraBuild, false, false},  {&kSelaNormalBuild, false, false},
      {&kTamoRuzareraBuild, false, false},  {&kTamoNormalBuild, false, false},
      {&kAmbrelRuzareraBuild, false, false}, {&kAmbrelNormalBuild, false, false},
      {&kVostikRuzareraBuild, true, true},  {&kVostikNormalBuild, true, true},
  };
  return rows;
}

class VostikOwnRoutineLibraries : public VostikKillLink,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  VostikOwnRoutineLibraries() : VostikKillLink(*GetParam()) {}
};

TEST_P(VostikOwnRoutineLibraries, OnlyTheFourthCharacterCarriesThem) {
  const VostikOwnRoutines& row = LibraryRow(VostikOwnRoutineRows(), GetParam());
  EXPECT_EQ(ThisImage().RoutineOf(sym::SpendWithFloorOne) != nullptr, row.spend_floor_one);
  if (row.fixed_step_link) {
    // Mode 1, count 40: the fixed-step rule keeps +180 at 1.
    Poke<uint32_t>(progress_ + 84, 1);
    Fill(kUntouched);
    EXPECT_EQ(Run(0, 1, 0, 40), 1u);
    EXPECT_EQ(Link(), (std::vector<uint32_t>{1, 1, 0}));
  }
  if (row.spend_floor_one) {
    Poke<int32_t>(player_ + 160, 10);
    Call(sym::SpendWithFloorOne, player_, 10);
    EXPECT_EQ(Peek<int32_t>(player_ + 160), 1);
  }
  if (row.spend_floor_one) {
    EXPECT_NE(ThisImage().RoutineOf(sym::SetBulletPoolLimits), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, VostikOwnRoutineLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
