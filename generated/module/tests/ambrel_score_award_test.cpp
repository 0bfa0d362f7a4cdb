// The third character's score award and counter C, and its plain bullet
// firing: the owner-link rule, counter C's steps and tops by mode, mode 0's
// alternating score effect, and the firing member without the tag word.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Runs score award, capped counter and bullet firing routines against hand-built memory, and
// checks both what they write and which routines they call. The fixture lays out a game block,
// player, report and owner, and puts recorders in place of the score and effect routines, so their
// calls land in vectors. The award tables set the player's words and the award state first, clear
// the recorder, make one award, then compare. A parameterised suite derives from the same fixture
// and repeats shorter checks on the library builds, where presence of a routine depends on the
// build.
constexpr uint32_t kEffectLayer = 125;

// The player record sits inside the game block's allocation, at +1700, and points back to the
// block through +148. Both places must be filled, because the mode is set in the block while the
// gauge and counters are set in the player.
class AmbrelScoreAwardTest : public ModuleTest {
 protected:
  explicit AmbrelScoreAwardTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    player_ = game_ + 1700;
    Poke<uint32_t>(player_ + 148, game_);
    report_ = Alloc(64);
    owner_ = Alloc(64);
    Poke<uint32_t>(report_ + 12, owner_);
    position_ = Words({0x100000, 0x200000});
    // The recorder replaces the score routine, so an award leaves only an entry here. Comparing
    // the whole vector therefore checks the number of calls as well as the points.
    RegisterRoutine(ThisImage(), sym::AddScore, [this](PPCContext& ctx, uint8_t*) {
      scores_.push_back(static_cast<uint32_t>(ctx.r4));
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), player_);
    });
    // The creation words are read during the call, while they still hold this effect's values.
    // Layer and kind arrive twice, in registers and in the block at +12 and +16, and both copies
    // are kept so that a test can compare them.
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t block = Addr(sym::CreationWords);
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                          Peek<uint32_t>(block), Peek<uint32_t>(block + 8), Peek<uint32_t>(block + 12),
                          Peek<uint32_t>(block + 16)});
    });
  }

  // The recorder fills this by position: three register values, then block words +0, +8, +12 and
  // +16. Reordering the fields without the recorder would put values under the wrong names.
  struct Effect {
    uint32_t kind, layer, extra, x, y, block_layer, block_kind;
  };
  void Award(uint32_t units, uint32_t flag) {
    Call(sym::AwardScoreWithEffect, report_, player_, units, position_, flag);
  }
  // The player's words: mode, rule flag, gauge, counter C and counter A.
  void SetPlayer(uint32_t mode, uint32_t rule, int32_t gauge, uint32_t counter_c, uint32_t counter_a = 0) {
    Poke<uint32_t>(game_ + 84, mode);
    Poke<uint32_t>(player_ + 20, rule);
    Poke<int32_t>(player_ + 196, gauge);
    Poke<uint32_t>(player_ + 180, counter_c);
    Poke<uint32_t>(player_ + 184, counter_a);
  }
  uint32_t CounterC() { return Peek<uint32_t>(player_ + 180); }

  uint32_t game_ = 0, player_ = 0, report_ = 0, owner_ = 0, position_ = 0;
  std::vector<uint32_t> scores_;
  std::vector<Effect> effects_;
};

// One award with its starting state: before is counter C going in, after is what must be left. The
// rows are filled by position, so the field order matters.
struct CounterRow {
  const char* what;
  uint32_t mode, rule;
  int32_t gauge;
  uint32_t state, flag, before, after;
};

// In mode 2 the step is a share of counter C with the fraction dropped: 25000 gives 5 at a
// five-thousandth, 25 at a thousandth and 2 at a ten-thousandth. The top applies after the step,
// so 29990 plus 29 stops at 30000. With the rule flag set, the expected steps are small fixed
// numbers and any gauge above 0 stops them.
TEST_F(AmbrelScoreAwardTest, CounterCRisesByTheModesRules) {
  const CounterRow rows[] = {
      {"mode 1, flagged rule, full rule", 1, 1, 0, 0, 1, 100, 103},
      {"mode 1, flagged rule, a gauge", 1, 1, 5, 0, 1, 100, 100},
      {"mode 1, flagged rule, award state 2", 1, 1, 0, 2, 1, 100, 100},
      {"mode 1, flagged rule, no flag", 1, 1, 0, 0, 0, 100, 100},
      {"mode 1, gauge below 40", 1, 0, 39, 0, 1, 100, 100},
      {"mode 1, full gauge, no flag", 1, 0, 40, 0, 0, 100, 101},
      {"mode 1, full gauge, flag", 1, 0, 40, 0, 1, 100, 102},
      {"mode 1, award state 2, flag", 1, 0, 40, 2, 1, 100, 103},
      {"mode 1, award state 2, no flag", 1, 0, 40, 2, 0, 100, 100},
      {"mode 1, held at 9,999", 1, 0, 40, 0, 1, 9998, 9999},
      {"mode 2, below 10,000", 2, 0, 40, 0, 0, 9999, 9999},
      {"mode 2, a fifth-thousandth", 2, 0, 40, 0, 0, 25000, 25005},
      {"mode 2, flagged: a thousandth", 2, 0, 40, 0, 1, 25000, 25025},
      {"mode 2, award state 2: a ten-thousandth", 2, 0, 40, 2, 1, 25000, 25002},
      {"mode 2, gauge below 40", 2, 0, 39, 0, 1, 25000, 25000},
      {"mode 2, flagged rule, award state 2", 2, 1, 0, 2, 0, 25000, 25001},
      {"mode 2, flagged rule, flag", 2, 1, 0, 0, 1, 25000, 25003},
      {"mode 2, flagged rule, no flag", 2, 1, 0, 0, 0, 25000, 25002},
      {"mode 2, flagged rule, a gauge", 2, 1, 1, 0, 0, 25000, 25000},
      {"mode 2, held at 30,000", 2, 0, 40, 0, 1, 29990, 30000},
      {"another mode: the score only", 3, 0, 40, 0, 1, 100, 100},
  };
  for (const CounterRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetPlayer(row.mode, row.rule, row.gauge, row.before);
    SetWord(sym::AwardStateWord, row.state);
    scores_.clear();
    Award(4, row.flag);
    // Points are ten times the units plus one, so 4 units give 50. They stay the same in every
    // row, even where counter C does not move. The braces make a vector with the single element
    // 50.
    EXPECT_EQ(scores_, std::vector<uint32_t>{50});
    EXPECT_EQ(CounterC(), row.after);
    EXPECT_TRUE(effects_.empty());
  }
}

struct EffectRow {
  const char* what;
  uint32_t state, flag, rule, period, counter_a, boost;
  int kind;  // 0: no effect
};

// The phase is counter A divided by the period, fraction dropped. 25 / 10 is 2, even, and spawns;
// 15 / 10 is 1, odd, and does not. The rule flag swaps the two, so the same 15 / 10 then spawns. A
// period of 0 counts as an even phase, which the flagged rule turns into no effect.
TEST_F(AmbrelScoreAwardTest, ModeZeroSpawnsItsEffectOnAlternatingPhases) {
  const EffectRow rows[] = {
      {"no period: an even phase", 0, 1, 0, 0, 15, 0, 4},
      {"no period, flagged rule", 0, 1, 1, 0, 15, 0, 0},
      {"odd phase, flagged rule", 0, 1, 1, 10, 15, 0, 4},
      {"odd phase", 0, 1, 0, 10, 15, 0, 0},
      {"even phase", 0, 1, 0, 10, 25, 0, 4},
      {"course 0's period: an odd phase", 0, 1, 0, 500, 1500, 0, 0},
      {"course 2's period: an even phase", 0, 1, 0, 2000, 1500, 0, 4},
      {"the boost word makes kind 5", 0, 1, 0, 10, 25, 1, 5},
      {"no flag", 0, 0, 0, 0, 0, 0, 0},
      {"award state 1", 1, 1, 0, 0, 0, 0, 0},
  };
  for (const EffectRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetPlayer(0, row.rule, 0, 7, row.counter_a);
    Poke<uint32_t>(game_ + 368, row.boost);
    SetWord(sym::AwardStateWord, row.state);
    // The period word that the game flow sets by course.
    SetWord(sym::SidePhaseDivisor, row.period);
    effects_.clear();
    Award(0, row.flag);
    // Counter C starts at 7 rather than 0, so a reset would show up as well as a step.
    EXPECT_EQ(CounterC(), 7u);
    if (row.kind == 0) {
      EXPECT_TRUE(effects_.empty());
      continue;
    }
    ASSERT_EQ(effects_.size(), 1u);
    const Effect& e = effects_[0];
    EXPECT_EQ(e.kind, static_cast<uint32_t>(row.kind));
    EXPECT_EQ(e.layer, kEffectLayer);
    EXPECT_EQ(e.extra, 0u);
    EXPECT_EQ(e.x, 0x100000u);
    EXPECT_EQ(e.y, 0x200000u);
    EXPECT_EQ(e.block_layer, kEffectLayer);
    EXPECT_EQ(e.block_kind, static_cast<uint32_t>(row.kind));
  }
}

// Three outcomes follow from the links: no owner ends the award, a linked shape whose own word +28
// is set receives the owner's word +24 at its +64, and other owners score. The first two must
// leave the score list empty, which the final comparison relies on.
TEST_F(AmbrelScoreAwardTest, TheOwnerAndItsLinkDecideWhetherAnythingScores) {
  SetPlayer(1, 0, 40, 0);
  // No other party: nothing.
  Poke<uint32_t>(report_ + 12, 0);
  Award(2, 1);
  EXPECT_TRUE(scores_.empty());
  EXPECT_EQ(CounterC(), 0u);

  // A linked shape with a link of its own takes the party's word, no score.
  Poke<uint32_t>(report_ + 12, owner_);
  const uint32_t shape = Alloc(128);
  Poke<uint32_t>(owner_ + 24, 0xABC);
  Poke<uint32_t>(owner_ + 28, shape);
  Poke<uint32_t>(shape + 28, 1);
  Award(2, 1);
  EXPECT_TRUE(scores_.empty());
  EXPECT_EQ(Peek<uint32_t>(shape + 64), 0xABCu);

  // Without a link of its own, and without a linked shape, the award goes on.
  Poke<uint32_t>(shape + 28, 0);
  Award(2, 1);
  Poke<uint32_t>(owner_ + 28, 0);
  Award(9, 1);
  EXPECT_EQ(scores_, (std::vector<uint32_t>{30, 100}));
  // Two awards came through, each adding 2 for a full gauge with the flag set. The two stopped
  // awards had the same gauge and flag, so a leak would make this larger.
  EXPECT_EQ(CounterC(), 4u);
}

// Calls the adding routine directly, without the award's conditions. 9990 + 20 stops at 9999 in
// mode 0, while in mode 2 the sum 9999 + 1 passes to 10000 because the top there is 30000. Mode 3
// has no top at these values: 40000 + 5 stays 40005.
TEST_F(AmbrelScoreAwardTest, CounterCIsHeldByTheModesTop) {
  struct Row {
    uint32_t mode, before, amount, after;
  };
  const Row rows[] = {{0, 9990, 20, 9999}, {1, 0, 9999, 9999}, {2, 29000, 5000, 30000},
                      {2, 9999, 1, 10000}, {3, 40000, 5, 40005}};
  for (const Row& row : rows) {
    SetPlayer(row.mode, 0, 0, row.before);
    Call<uint32_t>(sym::AddToCounterC, player_, row.amount);
    EXPECT_EQ(CounterC(), row.after) << row.mode << " " << row.before;
  }
}

// The libraries: the third character's award and counter C only in its
// own; its plain firing member at the ten-argument member's symbol.
class AmbrelScoreAwardBuildTest : public AmbrelScoreAwardTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member in GoogleTest, so it can be used here although the base that
  // provides it is constructed after the fixture.
  AmbrelScoreAwardBuildTest() : AmbrelScoreAwardTest(*GetParam()) {}
};

TEST_P(AmbrelScoreAwardBuildTest, OnlyTheThirdCharactersLibrariesAwardTheirWay) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool slot_units = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::AddToCounterC) != nullptr, ambrel);
  EXPECT_NE(ThisImage().RoutineOf(sym::AwardScoreWithEffect), nullptr);
  // Where a library has its own award, its shots' hit score is that award.
  if (ambrel || slot_units) {
    EXPECT_EQ(ThisImage().RoutineOf(sym::AwardHitScore), ThisImage().RoutineOf(sym::AwardScoreWithEffect));
  }
  if (!ambrel) return;
  SetPlayer(1, 0, 40, 0);
  Award(0, 1);
  EXPECT_EQ(CounterC(), 2u);
}

// The recorders capture the locals by reference, so changing hand_out later changes what the next
// allocation returns.
TEST_P(AmbrelScoreAwardBuildTest, ThePlainFiringMemberLeavesTheTagWordAlone) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const uint32_t entry = Alloc(128);
  std::vector<std::vector<uint32_t>> allocs;
  std::vector<uint8_t> copied;
  uint32_t hand_out = entry;
  RegisterRoutine(ThisImage(), sym::AllocBullet, [&](PPCContext& ctx, uint8_t*) {
    allocs.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                      static_cast<uint32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7)});
    ctx.r3 = hand_out;
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [&](PPCContext& ctx, uint8_t*) {
    const uint32_t slot = static_cast<uint32_t>(ctx.r3);
    const uint32_t from = static_cast<uint32_t>(ctx.r4);
    copied.clear();
    for (uint32_t i = 0; i < 72; ++i) copied.push_back(Peek<uint8_t>(from + i));
    EXPECT_EQ(slot, hand_out);
  });
  const uint32_t source = Alloc(16);
  auto fire = [&] {
    Call(sym::FireEnemyBulletPlain, source, 0x1234u, 0x11u, 0x22u, 0x1FFFFu, 0x3FFFFu, 0x77u, 0x88u, 0x99u, 0x5u);
  };
  fire();
  ASSERT_EQ(allocs.size(), 1u);
  // The arguments are narrowed on the way to the pool: 0x1234 keeps its low byte 0x34, 0x1FFFF
  // keeps 16 bits and is sign-extended to 0xFFFFFFFF, and 0x3FFFF keeps 16 bits without a sign,
  // 0xFFFF.
  EXPECT_EQ(allocs[0], (std::vector<uint32_t>{0x34, 0x11, 0x22, 0xFFFFFFFF, 0xFFFF}));
  ASSERT_EQ(copied.size(), 72u);
  std::vector<uint8_t> expected(72, 0);
  auto put = [&](uint32_t at, uint32_t value) {
    // Writes the most significant byte first, matching the byte order of the words in the
    // template.
    for (uint32_t k = 0; k < 4; ++k) expected[at + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
  };
  put(0, source);
  expected[7] = 1;
  put(8, 1);
  put(12, 0x88);
  put(16, 0x99);
  put(20, 0x77);
  EXPECT_EQ(copied, expected);
  // The common member's tenth argument reaches the entry's word +16; the
  // third character's has none.
  EXPECT_EQ(Peek<uint16_t>(entry + 16), ambrel ? 0u : 5u);

  // The no-fire word takes no entry; a full pool gets nothing written.
  SetWord(sym::NoFireTimer, 1);
  fire();
  EXPECT_EQ(allocs.size(), 1u);
  SetWord(sym::NoFireTimer, 0);
  // A zero entry stands for a full pool. The count must still rise to 2, since the pool has to be
  // asked before it can refuse, unlike the no-fire case above.
  hand_out = 0;
  fire();
  EXPECT_EQ(allocs.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelScoreAwardBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
