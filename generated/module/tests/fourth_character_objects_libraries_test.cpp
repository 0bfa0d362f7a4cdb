// Which libraries carry the fourth character's own object routines: the
// two fourth-character libraries register them, the six others nothing at
// their symbols.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/enemies/turret_crawler.h"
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
  for (CodeSymbol s :
       {sym::MeterTargetHit, sym::LargeSpriteFrameStep, sym::FormationUpdate, sym::FiveWayFanShot,
        sym::FamilyATaskStarter, sym::EnterUnitStageA}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, row.carried) << ThisImage().Address(s);
  }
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

INSTANTIATE_TEST_SUITE_P(AllLibraries, FourthCharacterObjectLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
