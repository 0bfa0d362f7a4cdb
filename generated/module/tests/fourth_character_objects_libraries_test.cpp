// Which libraries carry the fourth character's own object routines: the
// two fourth-character libraries register them, the six others nothing at
// their symbols; and where the two run their versions at symbols that
// every library registers.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/composites/fourth_character_task_starters.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/ring_formation_update.h"
#include "generated/module/enemies/turret_crawler.h"
#include "generated/module/screens/composition_screen.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct OwnObjectRow {
  const BuildDescriptor* build;
  bool carried;
};

const std::vector<OwnObjectRow>& OwnObjectRows() {
  static const std::vector<OwnObjectRow> rows = {
      {&kSelaRuzareraBuild, false},  {&kSelaNormalBuild, false},  {&kTamoRuzareraBuild, false},
      {&kTamoNormalBuild, false},    {&kAmbrelRuzareraBuild, false}, {&kAmbrelNormalBuild, false},
      {&kVostikRuzareraBuild, true}, {&kVostikNormalBuild, true},
  };
  return rows;
}

class FourthCharacterObjectLibraries : public ModuleTest,
                                       public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FourthCharacterObjectLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(FourthCharacterObjectLibraries, OnlyTheFourthCharacterRegistersThem) {
  const OwnObjectRow& row = LibraryRow(OwnObjectRows(), GetParam());
  EXPECT_EQ(ThisImage().RoutineOf(sym::MeterTargetHit) != nullptr, row.carried);
}

// The aimed shooter is the turret crawler of the fourth character's
// libraries: they run their own shot at the crawler's mode-0 symbol, which
// every other library keeps for the crawler's shot.
TEST_P(FourthCharacterObjectLibraries, TheAimedShooterRunsAtTheCrawlersMode0Symbol) {
  const OwnObjectRow& row = LibraryRow(OwnObjectRows(), GetParam());
  ASSERT_NE(ThisImage().RoutineOf(sym::TurretCrawler_AltMotionMode0), nullptr);
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::TurretCrawler_AltMotionMode0) == &::xrt::kit::Entry<&AimedEnemyShot, &ThisImage>),
      row.carried);
}

// The formation's frame and growth, the large sprite event's frame, the
// first composite unit's break entry and the five-way fan are the fourth
// character's versions of the segment ring's update and growth, of the
// composition screen's variant B frame, of the unit's first break starter
// and of the pair shooter's mode-1 routine: its libraries run them at those
// symbols, which every library registers.
TEST_P(FourthCharacterObjectLibraries, TheFormationAndLargeSpriteFramesRunAtTheSharedSymbols) {
  const OwnObjectRow& row = LibraryRow(OwnObjectRows(), GetParam());
  const struct {
    CodeSymbol symbol;
    RecompiledFunction version;
  } versions[] = {
      {sym::SegmentRingUpdate, &::xrt::kit::Entry<&FormationUpdate, &ThisImage>},
      {sym::SegmentRingGrow, &::xrt::kit::Entry<&FormationStateStep, &ThisImage>},
      {sym::CompositionStepB, &::xrt::kit::Entry<&LargeSpriteFrameStep, &ThisImage>},
      {sym::StartCompositeBBreakPhase1, &::xrt::kit::Entry<&EnterUnitStageA, &ThisImage>},
      {sym::PairShooterFireMode1, &::xrt::kit::Entry<&FiveWayFanShot, &ThisImage>},
  };
  for (const auto& v : versions) {
    ASSERT_NE(ThisImage().RoutineOf(v.symbol), nullptr) << ThisImage().Address(v.symbol);
    EXPECT_EQ(ThisImage().RoutineOf(v.symbol) == v.version, row.carried) << ThisImage().Address(v.symbol);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, FourthCharacterObjectLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
