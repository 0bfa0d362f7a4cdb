// The third character's kill credit link: the gauge rule of modes 1 and up,
// the period rule of mode 0, the cases that write nothing, and which
// libraries run it at the common link's symbol.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/routine.h"

namespace orvane::module {
namespace {

// Calls the credit routine with a synthetic attacker and object and compares its result and the
// three words it may write at +176, +180 and +184 of the object. The mode is reached through the
// attacker, whose +148 points to the game block with the mode at +84. Those object words are
// filled with this marker beforehand, so a refused credit shows as three unchanged words. The
// parameterised class repeats the set-up for each build to check which routine stands at the
// shared symbol.
constexpr uint32_t kUntouched = 0xAAAAAAAAu;

class AmbrelKillLinkTest : public ModuleTest {
 protected:
  explicit AmbrelKillLinkTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    attacker_ = game_ + 1700;
    Poke<uint32_t>(attacker_ + 148, game_);
    object_ = Alloc(188);
    for (uint32_t o = 176; o < 188; o += 4) Poke<uint32_t>(object_ + o, kUntouched);
  }
  uint32_t Bonus() { return Peek<uint32_t>(object_ + 176); }
  uint32_t State() { return Peek<uint32_t>(object_ + 180); }
  uint32_t Linked() { return Peek<uint32_t>(object_ + 184); }

  uint32_t game_ = 0, attacker_ = 0, object_ = 0;
};

// One call's inputs and the outcome expected of it. value_b is the gauge read in modes 1 and up;
// value_a is the counter that mode 0 divides by the period.
struct CreditRow {
  const char* what;
  int32_t mode;
  uint32_t type_flag, hit_kind, value_a;
  int32_t value_b;
  uint32_t period;
  uint32_t result;
  // Expected credit words when written; linked 1 stands for the attacker.
  uint32_t bonus, state, linked;
};

constexpr uint32_t kNone = kUntouched;

TEST_F(AmbrelKillLinkTest, CreditFollowsTheAttackersModeHitKindAndValues) {
  // With a gauge, 40 is the threshold for bonus 1, and a hit then also gives state 2. An empty
  // gauge links the attacker on a hit, with the type flag as bonus. In mode 0 the parity of
  // value_a / period decides: 300 / 100 = 3 is odd, 749 / 250 = 2 is even. 0xFFFFFFFF / 2 is odd
  // when unsigned, while a signed -1 / 2 would give an even 0.
  const CreditRow rows[] = {
      // The gauge rule, modes 1 and up.
      {"mode 1, hit, gauge 39", 1, 0, 1, 0, 39, 0, 1, 0, 1, 0},
      {"mode 1, hit, gauge 40", 1, 0, 1, 0, 40, 0, 1, 1, 2, 0},
      {"mode 1, hit, negative gauge", 1, 0, 1, 0, -5, 0, 1, 0, 1, 0},
      {"mode 1, hit, empty gauge, no type flag", 1, 0, 1, 0, 0, 0, 1, 0, 1, 1},
      {"mode 1, hit, empty gauge, type flag", 1, 1, 1, 0, 0, 0, 1, 1, 1, 1},
      {"mode 1, no hit kind, empty gauge", 1, 1, 0, 0, 0, 0, 0, kNone, kNone, kNone},
      {"mode 1, no hit kind, gauge 39", 1, 1, 0, 0, 39, 0, 1, 0, 1, 0},
      {"mode 1, no hit kind, gauge 40", 1, 0, 0, 0, 40, 0, 1, 1, 1, 0},
      {"mode 2, hit, gauge 40", 2, 0, 1, 0, 40, 0, 1, 1, 2, 0},
      {"mode 3 as mode 1", 3, 1, 1, 0, 0, 0, 1, 1, 1, 1},
      // The period rule, mode 0 (the gauge value plays no part).
      {"mode 0, hit, odd phase", 0, 1, 1, 300, 40, 100, 1, 1, 1, 0},
      {"mode 0, hit, even phase", 0, 1, 1, 200, 0, 100, 1, 0, 1, 0},
      {"mode 0, no hit kind, odd phase", 0, 0, 0, 399, 40, 100, 0, kNone, kNone, kNone},
      {"mode 0, no hit kind, even phase", 0, 0, 0, 749, 0, 250, 1, 1, 1, 0},
      {"mode 0, no period: every phase even", 0, 0, 0, 300, 0, 0, 1, 1, 1, 0},
      {"mode 0, hit, no period", 0, 0, 1, 300, 0, 0, 1, 0, 1, 0},
      {"mode 0, the counter divides unsigned", 0, 0, 1, 0xFFFFFFFFu, 0, 2, 1, 1, 1, 0},
      // Negative modes credit nobody.
      {"mode -1", -1, 1, 1, 0, 0, 100, 0, kNone, kNone, kNone},
  };
  for (const CreditRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Marked again for each row, or the words of an earlier credit would still be there when a
    // later row expects no write.
    for (uint32_t o = 176; o < 188; o += 4) Poke<uint32_t>(object_ + o, kUntouched);
    Poke<int32_t>(game_ + 84, row.mode);
    SetWord(sym::SidePhaseDivisor, row.period);
    EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, object_, row.type_flag, row.hit_kind, attacker_, row.value_a,
                             row.value_b),
              row.result);
    EXPECT_EQ(Bonus(), row.bonus);
    EXPECT_EQ(State(), row.state);
    // The attacker's address exists only at run time, so the table's 1 is swapped for it here; 0
    // and the marker are compared as they are.
    EXPECT_EQ(Linked(), row.linked == 1 ? attacker_ : row.linked);
  }
}

TEST_F(AmbrelKillLinkTest, AMissingObjectOrAttackerGetsNothing) {
  Poke<int32_t>(game_ + 84, 1);
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, 0u, 1u, 1u, attacker_, 0u, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, object_, 1u, 1u, 0u, 0u, 0u), 0u);
  EXPECT_EQ(State(), kUntouched);
  EXPECT_EQ(Linked(), kUntouched);
}

class AmbrelKillLinkBuildTest : public AmbrelKillLinkTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelKillLinkBuildTest() : AmbrelKillLinkTest(*GetParam()) {}
};

TEST_P(AmbrelKillLinkBuildTest, OnlyTheThirdCharactersLibrariesCreditByTheirRules) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const RecompiledFunction own = &xrt::kit::Entry<&AmbrelSetObjectTarget, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetObjectTarget) == own, ambrel);
  if (!ambrel) return;
  Poke<int32_t>(game_ + 84, 1);
  // A hit with an empty gauge in mode 1 is the case that links the attacker, so reading the link
  // back shows that the routine's own symbol reaches the same rule.
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelSetObjectTarget, object_, 0u, 1u, attacker_, 0u, 0u), 1u);
  EXPECT_EQ(Linked(), attacker_);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelKillLinkBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
