/*
 * Runs the camera table routines on a list of eight tables and a shared state of five words.
 * Selecting a table records its number and address and sets the step count to 0; each step then
 * copies the next pair of the table into the state and counts it. A pair whose sum is zero ends
 * the run by clearing the table address, after which further steps change nothing. Scaling reads
 * the table number and the current pair from the same state, and clearing zeroes all five words.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCameraSeed = 0x2468ACE1;

// Eight tables in the list, each a run of word pairs of the test's choice,
// and a state that holds marks where a routine must leave it alone.
class CameraTableTest : public ModuleTest {
 protected:
  CameraTableTest() {
    SetWord(sym::RandomSeed, kCameraSeed);
    // The list holds made-up addresses, 0x10000 for table 0 up to 0x10700 for table 7. Selecting
    // only stores the address, so a test that steps must first put a real table in the list.
    for (uint32_t n = 0; n < 8; ++n) SetWord(sym::CameraTableList, 0x10000 + 0x100 * n, n);
    for (uint32_t i = 0; i < 5; ++i) SetWord(sym::CameraTableState, 0xA0A0A000 + i, i);
  }
  EffectPatternRequestBlock& State() { return *gp<EffectPatternRequestBlock>(Addr(sym::CameraTableState)); }
  uint32_t Table(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    const uint32_t table = Alloc(8 * static_cast<uint32_t>(pairs.size()));
    for (uint32_t i = 0; i < pairs.size(); ++i) {
      Poke<int32_t>(table + 8 * i, pairs[i].first);
      Poke<int32_t>(table + 8 * i + 4, pairs[i].second);
    }
    return table;
  }
  // Compares all five words, so a write to a field that should have kept its mark fails as well.
  void Expect(uint32_t kind, uint32_t step, int32_t first, int32_t second, uint32_t pattern) {
    EXPECT_EQ(State().kind.get(), kind);
    EXPECT_EQ(State().step.get(), step);
    EXPECT_EQ(State().value[0].get(), first);
    EXPECT_EQ(State().value[1].get(), second);
    EXPECT_EQ(State().pattern.get(), pattern);
  }
};

// Both addresses select alike; a number outside the eight changes nothing,
// and the current pair is never touched.
TEST_F(CameraTableTest, SelectStartsTheListedTableAndRefusesOthers) {
  struct Case {
    uint32_t n;
    bool taken;
  };
  // The last two numbers are negative when read as signed, so a signed test against 8 alone would
  // let them through.
  const Case cases[] = {{0, true}, {7, true}, {8, false}, {0xFFFFFFFF, false}, {0x80000000, false}};
  for (const CodeSymbol routine : {sym::SelectCameraTable, sym::SelectCameraTableTwin}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.n);
      // The marks are set again for each case because a taken selection overwrites the number, the
      // step and the address.
      for (uint32_t i = 0; i < 5; ++i) SetWord(sym::CameraTableState, 0xA0A0A000 + i, i);
      Call(routine, k.n);
      if (k.taken) {
        Expect(k.n, 0, static_cast<int32_t>(0xA0A0A002), static_cast<int32_t>(0xA0A0A003), 0x10000 + 0x100 * k.n);
      } else {
        Expect(0xA0A0A000, 0xA0A0A001, static_cast<int32_t>(0xA0A0A002), static_cast<int32_t>(0xA0A0A003),
               0xA0A0A004);
      }
    }
  }
}

TEST_F(CameraTableTest, StepsTakePairsUntilOneSumsToZero) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    uint32_t steps_to_end;
  };
  // In the first row 3 + 4 and -7 + 2 are not zero, so the run goes on to its third pair.
  // INT32_MIN added to itself wraps to 0 in 32 bits and so ends the table too.
  const Case cases[] = {
      {"EndsOnZeroPair", {{3, 4}, {-7, 2}, {0, 0}}, 3},
      {"EndsOnOpposites", {{10, 20}, {5, -5}}, 2},
      {"FirstPairEnds", {{0, 0}}, 1},
      {"WrappedSumEnds", {{INT32_MIN, INT32_MIN}}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t table = Table(k.pairs);
    SetWord(sym::CameraTableList, table, 3);
    Call(sym::SelectCameraTable, 3u);
    for (uint32_t s = 0; s < k.steps_to_end; ++s) {
      Call(sym::StepCameraTable);
      // The pair that ends the table is still stored and counted; only the address becomes 0.
      Expect(3, s + 1, k.pairs[s].first, k.pairs[s].second, s + 1 == k.steps_to_end ? 0 : table);
    }
    // The last pair stays current once the table has ended.
    Call(sym::StepCameraTable);
    const auto& last = k.pairs[k.steps_to_end - 1];
    Expect(3, k.steps_to_end, last.first, last.second, 0);
  }
}

TEST_F(CameraTableTest, StepWithoutATableLeavesThePair) {
  // With the address 0 the step count keeps its mark too, so an idle step is not counted.
  State().pattern = 0;
  Call(sym::StepCameraTable);
  Expect(0xA0A0A000, 0xA0A0A001, static_cast<int32_t>(0xA0A0A002), static_cast<int32_t>(0xA0A0A003), 0);
}

// The 20 bytes and nothing past them.
TEST_F(CameraTableTest, ClearZeroesTheState) {
  SetWord(sym::CameraTableState, 0x77777777, 5);
  Call(sym::ClearCameraTableState);
  Expect(0, 0, 0, 0, 0);
  EXPECT_EQ(WordAt(sym::CameraTableState, 5), 0x77777777u);
}

TEST_F(CameraTableTest, ScaleMapsThePairAndHalvesTableOne) {
  struct Case {
    uint32_t table;
    int32_t a, b;
    int32_t p, q;
  };
  // The first value becomes a * 320 / 480 and the second b * 240 / 224. In the last row 0x01000000
  // * 320 wraps to 0x40000000, and 1073741824 / 480 gives 2236962.
  const Case cases[] = {
      {0, 480, 224, 320, 240},
      {1, 480, 224, 160, 120},
      {2, -3, -1, -2, -1},
      {1, -3, -1, -1, 0},      // -960 / 480 = -2, halved toward zero
      {5, 7, 5, 4, 5},         // 2240 / 480 and 1200 / 224 truncate
      {0, 0x01000000, 0, 2236962, 0},  // the product wraps as the guest's does
  };
  const uint32_t results = Alloc(8);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.table << " " << k.a << " " << k.b);
    State().kind = k.table;
    State().value[0] = k.a;
    State().value[1] = k.b;
    Call(sym::ScaleCameraPair, results, results + 4);
    EXPECT_EQ(Peek<int32_t>(results), k.p);
    EXPECT_EQ(Peek<int32_t>(results + 4), k.q);
  }
}

}  // namespace
}  // namespace orvane::module
