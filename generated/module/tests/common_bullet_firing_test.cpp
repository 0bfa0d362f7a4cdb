#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/players/player_record.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// ---- The firing family ------------------------------------------------------

// A game block that would hold back or slow every shot of the base form (the
// player-state byte 0, the slow mode, a shooter near the top), a bullet pool
// double that hands out one entry with the pool's defaults, and a template
// copy that works as the pool's does.
class CommonFiringTest : public ModuleTest {
 protected:
  explicit CommonFiringTest(const BuildDescriptor& build) : ModuleTest(build) {
    const uint32_t block = Alloc(512);
    Poke<uint32_t>(block + 84, 1);  // the slow mode
    Poke<uint8_t>(block + 144, 0);  // the player-state byte
    SetWord(sym::GameBlockPointer, block);
    entry_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const auto kind = static_cast<uint8_t>(c.r3);
      c.r3 = 0;
      if (pool_full_) return;
      std::memset(HostOf(entry_), 0, 108);
      Poke<uint8_t>(entry_, 1);
      Poke<uint8_t>(entry_ + 1, kind);
      for (const auto& [offset, value] : kDefaults) Poke<uint16_t>(entry_ + offset, value);
      c.r3 = entry_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      const auto entry = static_cast<uint32_t>(c.r3);
      const auto source = static_cast<uint32_t>(c.r4);
      c.r3 = 0;
      if (!entry || !source) return;
      Poke<uint32_t>(entry + 32, 1);
      std::memcpy(base + entry + 36, base + source, 72);
      c.r3 = 1;
    });
  }

  // The pool's defaults of the motion halves.
  static inline const std::map<uint32_t, uint16_t> kDefaults{{16, 0}, {18, 1}, {20, 0}, {22, 1},
                                                             {24, 0}, {26, 1}, {28, 0}};
  static constexpr uint32_t kShooter = 0x40001000;
  static constexpr int32_t kNearTheTop = 0x9F0000;

  size_t Placed() { return CallsTo(Addr(sym::AllocBullet)); }
  uint32_t entry_ = 0;
  bool pool_full_ = false;
};

struct FiringRow {
  const char* name;
  CodeSymbol routine;
  bool tests_no_fire;
  std::map<uint32_t, uint16_t> halves;  // entry halves the shot sets
  uint16_t selector;
  bool callers_template;
  std::map<uint32_t, uint32_t> template_words;  // beyond +0 and the selector
};

// Arguments 7 to 11 have 7 to 11 in their low halves; `FireEnemyBulletKind2`
// takes the caller's template as its ninth.
const std::vector<FiringRow>& FiringRows() {
  static const std::vector<FiringRow> rows{
      {"FireEnemyBullet", sym::FireEnemyBullet, true, {{18, 7}, {20, 8}, {16, 9}}, 0, false, {}},
      {"FireEnemyBulletKind2", sym::FireEnemyBulletKind2, true, {{18, 7}, {20, 8}}, 0, true, {}},
      {"FireEnemyBulletAlt",
       sym::FireEnemyBulletAlt,
       true,
       {{22, 7}, {24, 8}, {18, 9}, {20, 10}, {16, 11}},
       0,
       false,
       {}},
      {"FireEnemyBulletVariant5", sym::FireEnemyBulletVariant5, false, {{26, 7}, {28, 8}, {16, 9}}, 0,
       false, {}},
      {"FireEnemyBulletVariant6",
       sym::FireEnemyBulletVariant6,
       true,
       {{18, 7}, {20, 8}, {26, 9}, {28, 10}, {16, 11}},
       0,
       false,
       {}},
      {"FireEnemyBulletVariant7",
       sym::FireEnemyBulletVariant7,
       true,
       {{18, 7}, {20, 8}},
       1,
       false,
       {{8, 0x10009}, {12, 0x1000A}, {16, 0x1000B}, {20, 0xFFFFFFFF}}},
  };
  return rows;
}

class CommonFiringLibraryTest : public CommonFiringTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonFiringLibraryTest() : CommonFiringTest(*GetParam()) {}
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
};

// Every member, with and without the no-fire word, with a free and a full
// pool. The shooter is near the top in the slow mode with the player-state
// byte 0: the base library holds every such shot back, the common form
// places it with its values as passed.
TEST_P(CommonFiringLibraryTest, PlacesEveryShotTheNoFireWordAllows) {
  for (const FiringRow& row : FiringRows()) {
    for (uint32_t no_fire : {0u, 224u}) {
      for (bool full : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + (no_fire ? " no-fire" : "") + (full ? " full" : ""));
        ClearCalls();
        pool_full_ = full;
        std::memset(HostOf(entry_), 0, 108);
        SetWord(sym::NoFireTimer, no_fire);
        const uint32_t callers = Alloc(72);
        std::memset(HostOf(callers), 0xAA, 72);
        Poke<uint16_t>(callers + 6, 9);
        const uint32_t ninth = row.callers_template ? callers : 0x10009u;

        Call(row.routine, kShooter, 0x114u, 0x10000, kNearTheTop, 0x1FFFFu, 0x12345u, 0x10007u,
             0x10008u, ninth, 0x1000Au, 0x1000Bu);

        const bool fires = no_fire == 0 || !row.tests_no_fire;
        ASSERT_EQ(Placed(), Common() && fires ? 1u : 0u);
        if (row.callers_template) {
          // The caller's template gets the shooter and selector 0 before the
          // pool is asked, so a full pool leaves them; the no-fire word
          // leaves the template alone.
          const bool filled = Common() && fires;
          EXPECT_EQ(Peek<uint32_t>(callers), filled ? kShooter : 0xAAAAAAAAu);
          EXPECT_EQ(Peek<uint16_t>(callers + 6), filled ? 0u : 9u);
        }
        if (Placed() == 0) continue;
        const auto alloc = CallsOf(sym::AllocBullet)[0];
        EXPECT_EQ(alloc.r[0], 0x14u);
        EXPECT_EQ(alloc.r[1], 0x10000u);
        EXPECT_EQ(alloc.r[2], static_cast<uint32_t>(kNearTheTop));
        EXPECT_EQ(static_cast<int32_t>(alloc.r[3]), -1);
        EXPECT_EQ(alloc.r[4], 0x2345u);
        if (full) {
          // Nothing reaches the entry.
          for (uint32_t offset = 0; offset < 108; offset += 4) EXPECT_EQ(Peek<uint32_t>(entry_ + offset), 0u);
          continue;
        }
        EXPECT_EQ(Peek<uint8_t>(entry_), 2u);
        for (const auto& [offset, value] : kDefaults) {
          const auto set = row.halves.find(offset);
          EXPECT_EQ(Peek<uint16_t>(entry_ + offset), set == row.halves.end() ? value : set->second)
              << "+" << offset;
        }
        EXPECT_EQ(Peek<uint32_t>(entry_ + 32), 1u);
        const uint32_t copy = entry_ + 36;
        EXPECT_EQ(Peek<uint32_t>(copy), kShooter);
        EXPECT_EQ(Peek<uint16_t>(copy + 6), row.selector);
        if (row.callers_template) continue;
        // An own template is cleared before it is filled.
        for (uint32_t offset = 8; offset < 72; offset += 4) {
          const auto set = row.template_words.find(offset);
          EXPECT_EQ(Peek<uint32_t>(copy + offset), set == row.template_words.end() ? 0u : set->second)
              << "+" << offset;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonFiringLibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

class CommonFiringEdgeTest : public CommonFiringTest {
 protected:
  CommonFiringEdgeTest() : CommonFiringTest(kSelaNormalBuild) {}
};

TEST_F(CommonFiringEdgeTest, StoresOnlyANonZeroTrailingParameter) {
  struct Case {
    CodeSymbol routine;
    uint32_t trailing_argument;  // its number
  };
  for (const Case& k : {Case{sym::FireEnemyBullet, 9}, Case{sym::FireEnemyBulletAlt, 11},
                        Case{sym::FireEnemyBulletVariant5, 9}, Case{sym::FireEnemyBulletVariant6, 11}}) {
    for (uint32_t trailing : {0u, 0xFFFFFFFCu, 0x10000u}) {
      std::vector<uint32_t> a(12, 0);
      a[k.trailing_argument] = trailing;
      Call(k.routine, kShooter, 3u, 0, 0, 0u, 0u, a[7], a[8], a[9], a[10], a[11]);
      // A value whose low half is 0 writes a 0 over the default 0 all the same.
      EXPECT_EQ(Peek<uint16_t>(entry_ + 16), static_cast<uint16_t>(trailing)) << trailing;
    }
  }
}

TEST_F(CommonFiringEdgeTest, TheEighthVariantIsTheMainMember) {
  // The common form has one routine for both: the same words, and no slow
  // mode, at any height.
  Call(sym::FireEnemyBulletVariant8, kShooter, 3u, 0, -0x10000, 0u, 0u, 0x9000u, 0x8001u, 5u);
  ASSERT_EQ(Placed(), 1u);
  EXPECT_EQ(Peek<uint16_t>(entry_ + 18), 0x9000u);
  EXPECT_EQ(Peek<uint16_t>(entry_ + 20), 0x8001u);
  EXPECT_EQ(Peek<uint16_t>(entry_ + 16), 5u);
}

// ---- The kill effect's link to the player -----------------------------------

class KillEntryLinkTest : public ModuleTest {
 protected:
  explicit KillEntryLinkTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    entry_ = gp<DelayedEffectRecord>(Alloc(kDelayedEffectSize));
    player_ = gp<SlotPlayerRecord>(Alloc(kSlotPlayerRecordSize));
  }
  void Mark() {
    entry_->burst_parameter = 0x5A5A5A5A;
    entry_->burst_count = 0x5A5A5A5A;
    entry_->burst_object = 0x5A5A5A5A;
  }
  gp<DelayedEffectRecord> entry_;
  gp<SlotPlayerRecord> player_;
};

TEST_F(KillEntryLinkTest, LinksByTheSwitchWordAndMarksTheStrongEffect) {
  struct Case {
    uint32_t switch_word;
    uint32_t pickups;
    uint32_t current_slot;
    int32_t gauge0, gauge1;
    uint32_t strong;
  };
  const Case cases[] = {
      // A kill through the switch: the player's pick-up count, unsigned.
      {1, 19999, 0, 9999, 9999, 0},
      {1, 20000, 0, 0, 0, 1},
      {0x80000000, 0xFFFFFFFF, 0, 0, 0, 1},
      // Otherwise the gauge of the slot the player does not steer, signed.
      {0, 0xFFFFFFFF, 0, 9999, 9998, 0},
      {0, 0, 0, 0, 9999, 1},
      {0, 0, 0, 9999, -1, 0},
      {0, 0, 1, 9999, 0, 1},
      {0, 0, 1, 9998, 9999, 0},
      {0, 0, 3, 10000, 0, 1},  // only the low bit picks the slot
  };
  for (const Case& k : cases) {
    Mark();
    player_->pickup_total = static_cast<int32_t>(k.pickups);
    player_->current_slot = k.current_slot;
    player_->slots[0].gauge = k.gauge0;
    player_->slots[1].gauge = k.gauge1;
    EXPECT_EQ(Call<uint32_t>(sym::LinkKillEntry, entry_.address(), k.switch_word, player_.address()), 1u);
    EXPECT_EQ(entry_->burst_parameter.get(), k.strong) << k.switch_word << " " << k.pickups;
    EXPECT_EQ(entry_->burst_count.get(), 1);
    EXPECT_EQ(entry_->burst_object.get(), k.switch_word ? player_.address() : 0u);
  }
}

TEST_F(KillEntryLinkTest, AMissingEntryOrPlayerWritesNothing) {
  Mark();
  EXPECT_EQ(Call<uint32_t>(sym::LinkKillEntry, 0u, 1u, player_.address()), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::LinkKillEntry, entry_.address(), 1u, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::LinkKillEntry, entry_.address(), 0u, 0u), 0u);
  EXPECT_EQ(entry_->burst_parameter.get(), 0x5A5A5A5Au);
  EXPECT_EQ(entry_->burst_count.get(), 0x5A5A5A5A);
  EXPECT_EQ(entry_->burst_object.get(), 0x5A5A5A5Au);
}

TEST_F(KillEntryLinkTest, TheTwoWordNameRunsTheSameLink) {
  player_->pickup_total = 20000;
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTargetTwoWords, entry_.address(), 1u, player_.address()), 1u);
  EXPECT_EQ(entry_->burst_object.get(), player_.address());
  EXPECT_EQ(entry_->burst_parameter.get(), 1u);
}

class KillEntryLinkLibraryTest : public KillEntryLinkTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  KillEntryLinkLibraryTest() : KillEntryLinkTest(*GetParam()) {}
};

// The base library and the second character's keep the six-word routine,
// the first character's normal style has the two-word link, the fourth
// character's its fixed-step link and the third's its own: every library
// has one. Every library but the base one also has the two-word link under
// its two-word name.
TEST_P(KillEntryLinkLibraryTest, EachLibraryRegistersItsOwnLink) {
  const bool two_words = GetParam() == &kSelaNormalBuild;
  EXPECT_NE(ThisImage().RoutineOf(sym::LinkKillEntry), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetObjectTargetTwoWords) != nullptr, GetParam() != &kSelaRuzareraBuild);
  if (!two_words) return;
  player_->current_slot = 1;
  player_->slots[0].gauge = 9999;
  EXPECT_EQ(Call<uint32_t>(sym::LinkKillEntry, entry_.address(), 0u, player_.address()), 1u);
  EXPECT_EQ(entry_->burst_parameter.get(), 1u);
  EXPECT_EQ(entry_->burst_count.get(), 1);
  EXPECT_EQ(entry_->burst_object.get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, KillEntryLinkLibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
