// The fourth character's frame of the two per-player units, which are the
// burst unit's records and particle blocks: the flash counter, the
// behaviour by kind, the end of a unit (with the removal queue full too)
// and the effect blocks' steps after the units; carried by the fourth
// character's two modules alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kUnitSize = 116, kEffectBlockSize = 15368;

class VostikPlayerUnits : public ModuleTest {
 protected:
  VostikPlayerUnits() : ModuleTest(kVostikNormalBuild) {
    block_ = Alloc(4096);
    SetWord(sym::BurstPlayerBlock, block_);
    for (const CodeSymbol behaviour : {sym::PlayerUnitBehaviourA, sym::PlayerUnitBehaviourB}) {
      RegisterRoutine(ThisImage(), behaviour, [this](PPCContext& ctx, uint8_t*) {
        const uint32_t unit = static_cast<uint32_t>(ctx.r3);
        if (ends_.count(unit)) Poke<int32_t>(unit + 4, 0);
      });
    }
    RegisterRoutine(ThisImage(), sym::StepUnitEffectBlock);
  }
  uint32_t Unit(uint32_t k) { return Addr(sym::BurstRecords) + kUnitSize * k; }
  uint32_t EffectBlock(uint32_t k) { return Addr(sym::BurstParticleBlocks) + kEffectBlockSize * k; }
  // A living unit of `kind` for player `owner`, its object's flash at
  // `flash`, with a hit entry.
  void Live(uint32_t k, int32_t kind, int32_t owner, int32_t flash) {
    const uint32_t object = Alloc(256);
    Poke<int32_t>(object + 160, flash);
    PlayerBlock(object).game_block() = block_;
    const uint32_t entry = Alloc(sizeof(HitEntry));
    gp<HitEntry>(entry)->enabled = 1;
    gp<HitEntry>(entry)->handler = 0x1234;
    Poke<int32_t>(Unit(k) + 0, kind);
    Poke<int32_t>(Unit(k) + 4, 1);
    Poke<int32_t>(Unit(k) + 8, owner);
    Poke<uint32_t>(Unit(k) + 56, object);
    Poke<uint32_t>(Unit(k) + 80, entry);
    SetWord(sym::BurstActiveCount, WordAt(sym::BurstActiveCount) + 1);
  }
  int32_t Flash(uint32_t k) { return Peek<int32_t>(Peek<uint32_t>(Unit(k) + 56) + 160); }
  gp<HitEntry> Entry(uint32_t k) { return gp<HitEntry>(Peek<uint32_t>(Unit(k) + 80)); }
  PlayerBlock Player(uint32_t k) { return GameBlock(block_).player(k); }
  void Frame() { Call(sym::StepPlayerUnits); }

  uint32_t block_ = 0;
  std::set<uint32_t> ends_;
};

TEST_F(VostikPlayerUnits, TheFlashRunsDownAndTheKindChoosesTheBehaviour) {
  const struct {
    int32_t kind, flash;
    int32_t flash_after;
    const CodeSymbol* behaviour;  // nullptr: none
  } rows[] = {
      {0, 12, 1, &sym::PlayerUnitBehaviourA}, {1, 13, 2, &sym::PlayerUnitBehaviourA},
      {2, 100, 89, &sym::PlayerUnitBehaviourB}, {3, 0, 1, &sym::PlayerUnitBehaviourB},
      {4, 20, 9, nullptr},                    {5, 2, 1, nullptr},
      {-1, 14, 3, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    ClearCalls();
    Live(0, row.kind, 0, row.flash);
    Frame();
    EXPECT_EQ(Flash(0), row.flash_after);
    for (const CodeSymbol behaviour : {sym::PlayerUnitBehaviourA, sym::PlayerUnitBehaviourB}) {
      const bool chosen = row.behaviour != nullptr && Addr(*row.behaviour) == Addr(behaviour);
      ASSERT_EQ(CallsOf(behaviour).size(), chosen ? 1u : 0u);
      if (chosen) {
        EXPECT_EQ(static_cast<uint32_t>(CallsOf(behaviour)[0].r[0]), Unit(0));
      }
    }
    // A unit that nothing ends keeps living.
    EXPECT_EQ(Peek<int32_t>(Unit(0) + 4), 1);
  }
}

// A unit that ends gives its entry to the removal queue and its player's
// end signal back; with the queue full the entry is switched off where it
// stands and the rest happens all the same. A unit at rest is left alone,
// and both effect blocks step after the units.
TEST_F(VostikPlayerUnits, AnEndedUnitIsCountedOutWithTheQueueFullToo) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    ClearCalls();
    SetWord(sym::BurstActiveCount, 0);
    SetWord(sym::HitRemovalCount, full ? 3000 : 7);
    Live(0, 2, 1, 40);
    Live(1, 0, 0, 40);
    Poke<int32_t>(Unit(1) + 4, 0);  // at rest
    Player(1)->end_signal = 5;
    Player(0)->end_signal = 5;
    GameBlock(block_)->body_leave_word = 0;
    ends_ = {Unit(0)};
    Frame();
    EXPECT_EQ(WordAt(sym::BurstActiveCount), 1u);
    EXPECT_EQ(Player(1)->end_signal.get(), 0u);
    EXPECT_EQ(Player(0)->end_signal.get(), 5u);
    EXPECT_EQ(GameBlock(block_)->body_leave_word.get(), 64u);
    EXPECT_EQ(Entry(0)->enabled.get(), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? 3000u : 8u);
    if (!full) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, 7), Entry(0).address());
    }
    EXPECT_EQ(Entry(1)->enabled.get(), 1u);
    EXPECT_EQ(Flash(1), 40);
    ASSERT_EQ(CallsOf(sym::StepUnitEffectBlock).size(), 2u);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::StepUnitEffectBlock)[0].r[0]), EffectBlock(0));
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::StepUnitEffectBlock)[1].r[0]), EffectBlock(1));
  }
}

// An owner index outside the two players clears no player's word.
TEST_F(VostikPlayerUnits, AnOwnerPastThePlayersClearsNoRecord) {
  Live(0, 0, 2, 40);
  Player(0)->end_signal = 5;
  Player(1)->end_signal = 5;
  ends_ = {Unit(0)};
  Frame();
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
  EXPECT_EQ(Player(0)->end_signal.get(), 5u);
  EXPECT_EQ(Player(1)->end_signal.get(), 5u);
  EXPECT_EQ(GameBlock(block_)->body_leave_word.get(), 64u);
}

class VostikPlayerUnitsLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  VostikPlayerUnitsLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(VostikPlayerUnitsLibraries, OnlyTheFourthCharactersModulesRunTheFrameAsTheBurstUnits) {
  const bool fourth = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  EXPECT_NE(ThisImage().RoutineOf(sym::StepPlayerUnits), nullptr);
  EXPECT_EQ(GetParam()->burst_update == BurstUpdateVersion::kPlayerUnits, fourth);
  // The behaviours and the effect-block step it runs are the burst unit's
  // shared routines, in every library.
  for (CodeSymbol s : {sym::PlayerUnitBehaviourA, sym::PlayerUnitBehaviourB, sym::StepUnitEffectBlock}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, VostikPlayerUnitsLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
