// The fixture's rule for stand-ins: a call that reaches a test routine at a
// module routine that the bound library registers no routine at fails the
// test, unless the test names that routine's line of the known unreached
// calls for the library.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class StandIns : public ModuleTest {};

TEST_F(StandIns, ACallReachesOneOnlyWhereTheLibraryRegistersARoutine) {
  const struct {
    const BuildDescriptor* build;
    CodeSymbol symbol;
    bool called, caught;
  } cases[] = {
      // Not described in this library; described nowhere.
      {&kSelaNormalBuild, sym::DispatchByTableA, true, true},
      {&kSelaNormalBuild, sym::DestructionSideTask, true, true},
      // A stand-in there to show that no call is made.
      {&kSelaNormalBuild, sym::DispatchByTableA, false, false},
      // The base library's ship type set-up, and the first character's
      // normal module's units' level change at its symbol.
      {&kSelaRuzareraBuild, sym::RaiseSideLevel, true, false},
      {&kSelaNormalBuild, sym::RaiseSideLevel, true, false},
      // Outside the module's own code.
      {&kSelaNormalBuild, sym::ModuleSoundTick, true, false},
  };
  for (const auto& k : cases) {
    const std::string name = ThisImage().symbols()[k.symbol.index].name;
    SCOPED_TRACE(std::string(k.build->library) + " " + name);
    SetBuild(*k.build);
    RegisterRoutine(ThisImage(), k.symbol);
    if (k.called) Call(k.symbol);
    if (k.caught) {
      EXPECT_NONFATAL_FAILURE(CheckStandIns(), "a call reached the stand-in at " + name + ", where " +
                                                   k.build->library + " registers no routine");
    } else {
      CheckStandIns();
    }
  }
}

// Naming the line takes the call; the line must be the library's.
TEST_F(StandIns, AtAKnownStopWhenTheTestNamesItsLine) {
  SetBuild(kSelaNormalBuild);
  RegisterRoutine(ThisImage(), sym::DispatchByTableA);
  ExpectKnownUnreached(sym::DispatchByTableA);
  Call(sym::DispatchByTableA);
  CheckStandIns();

  SetBuild(kTamoNormalBuild);
  EXPECT_NONFATAL_FAILURE(ExpectKnownUnreached(sym::DispatchByTableA),
                          "known_unreached.txt has no line of DispatchByTableA for orvane_tamo_normal");
}

}  // namespace
}  // namespace orvane::module
