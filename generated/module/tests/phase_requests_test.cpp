#include "generated/module/bullets/phase_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRequestWorkBytes = 36000 + 128 * 120;
constexpr uint32_t kUntouched = 0x5EEDu;

// A bullet manager (or none), a game block with its play mode, a unit
// object with its work area, and recording doubles of the pool's cancel
// and of the request word.
class PhaseRequests : public ModuleTest {
 protected:
  explicit PhaseRequests(const BuildDescriptor& build = kVostikNormalBuild) : ModuleTest(build) {
    block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, block_);
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    work_ = Alloc(kRequestWorkBytes);
    object_ = Alloc(4096);
    Poke<uint32_t>(object_ + 2304, work_);
    holder_ = Alloc(32);
    player_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::ApplyRequestWord);
    RegisterRoutine(ThisImage(), sym::SetRequestWord);
  }
  BulletManager Manager() { return BulletManager(manager_); }
  void Triple(uint32_t kind, uint32_t credit) {
    Poke<uint32_t>(holder_ + 8, kind);
    Poke<uint32_t>(holder_ + 12, credit);
    Poke<uint32_t>(holder_ + 16, player_);
  }
  void Post(CodeSymbol routine) {
    if (Addr(routine) == Addr(sym::ClearMarksPostRequestA)) {
      Call(routine, object_, holder_);
    } else if (Addr(routine) == Addr(sym::ClearMarksPostRequestB) || Addr(routine) == Addr(sym::ClearMarksPostRequestC)) {
      Call(routine, object_, holder_ + 8);
    } else {
      Call(routine, holder_ + 8);
    }
  }

  uint32_t block_ = 0, manager_ = 0, work_ = 0, object_ = 0, holder_ = 0, player_ = 0;
};

struct RequestRoutine {
  CodeSymbol routine;
  uint32_t value, silent_value;
};
const RequestRoutine kRequestRoutines[] = {
    {sym::PostPhaseRequestA, 96, 96},        {sym::PostPhaseRequestB, 176, 176},
    {sym::PostPhaseRequestC, 304, 96},       {sym::ClearMarksPostRequestA, 176, 176},
    {sym::ClearMarksPostRequestB, 176, 176}, {sym::ClearMarksPostRequestC, 176, 176},
};

TEST_F(PhaseRequests, KindModeAndSwitchPickTheCancel) {
  const struct {
    uint32_t kind, credit, mode;
    bool credited;   // through SetRequestWord with the triple's player
    bool silent;     // flag -1 and the silent value
  } cases[] = {
      {2, 1, 1, false, true},   // kind 2, whatever the rest holds
      {2, 0, 0, false, true},
      {1, 1, 1, true, false},   // mode 1 with the switch: the player is credited
      {1, 0, 1, false, false},
      {1, 1, 0, false, false},  // other modes: flag 0, nobody credited
      {0, 1, 2, false, false},
  };
  for (const RequestRoutine& r : kRequestRoutines) {
    for (const auto& k : cases) {
      ClearCalls();
      Manager()->cancel_countdown = static_cast<int32_t>(kUntouched);
      Manager()->cancel_value = static_cast<int32_t>(kUntouched);
      Poke<uint32_t>(block_ + 84, k.mode);
      Triple(k.kind, k.credit);
      Post(r.routine);
      const auto applies = CallsOf(sym::ApplyRequestWord);
      const auto requests = CallsOf(sym::SetRequestWord);
      if (k.credited) {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(requests[0].r[0]), r.value);
        EXPECT_EQ(static_cast<uint32_t>(requests[0].r[1]), player_);
        EXPECT_TRUE(applies.empty());
        EXPECT_EQ(static_cast<uint32_t>(Manager()->cancel_value.get()), kUntouched);
        continue;
      }
      EXPECT_TRUE(requests.empty());
      ASSERT_EQ(applies.size(), 1u) << k.kind << " " << k.mode;
      const int32_t flag = k.silent ? -1 : 0;
      EXPECT_EQ(static_cast<int32_t>(applies[0].r[0]), flag);
      EXPECT_EQ(static_cast<uint32_t>(applies[0].r[1]), 0u);
      EXPECT_EQ(Manager()->cancel_value.get(), flag);
      EXPECT_EQ(static_cast<uint32_t>(Manager()->cancel_countdown.get()), k.silent ? r.silent_value : r.value);
    }
  }
}

TEST_F(PhaseRequests, NothingIsPostedBeforeTheManagerExists) {
  SetWord(sym::BulletManagerPtr, 0);
  Poke<uint32_t>(block_ + 84, 0);
  for (const RequestRoutine& r : kRequestRoutines) {
    for (uint32_t kind : {1u, 2u}) {
      Triple(kind, 0);
      Post(r.routine);
    }
  }
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
  EXPECT_TRUE(CallsOf(sym::SetRequestWord).empty());
}

TEST_F(PhaseRequests, MarkTablesClearOnlyTheirMarks) {
  const struct {
    CodeSymbol routine;
    uint32_t first, stride, count;  // count 0: the table has no count word
  } tables[] = {
      {sym::ClearMarksPostRequestA, 1884, 96, 14176},
      {sym::ClearMarksPostRequestB, 15784, 80, 0},
      {sym::ClearMarksPostRequestC, 35296, 120, 0},
  };
  SetWord(sym::BulletManagerPtr, 0);  // the marks clear even without a manager
  for (const auto& t : tables) {
    for (uint32_t i = 0; i < 128; ++i) {
      Poke<uint32_t>(work_ + t.first + i * t.stride, i % 3);       // 0, 1 or 2
      Poke<uint32_t>(work_ + t.first + i * t.stride + 4, 1);       // not a mark
    }
    const uint32_t after = work_ + t.first + 128 * t.stride;
    Poke<uint32_t>(after, 1);
    if (t.count != 0) Poke<uint32_t>(work_ + t.count, 77);
    Triple(1, 0);
    Post(t.routine);
    for (uint32_t i = 0; i < 128; ++i) {
      EXPECT_EQ(Peek<uint32_t>(work_ + t.first + i * t.stride), i % 3 == 1 ? 0u : i % 3) << i;
      EXPECT_EQ(Peek<uint32_t>(work_ + t.first + i * t.stride + 4), 1u);
    }
    EXPECT_EQ(Peek<uint32_t>(after), 1u);  // the table ends after 128 entries
    if (t.count != 0) {
      EXPECT_EQ(Peek<uint32_t>(work_ + t.count), 0u);
    }
  }
}

class PhaseRequestLibraries : public PhaseRequests, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PhaseRequestLibraries() : PhaseRequests(*GetParam()) {}
};

// Only the fourth character's modules carry this family; the common build's
// own family is a different set of routines. Every member runs at a symbol
// that every library registers. The type 1a-10 unit's member
// runs at that unit's phase-end report, the member of unit C and the phased
// target at their shared request routine, the first unit's at the type 1a-3
// unit's phase-end report, the three-block core's at the core's request,
// and the phase ends at the three units' phase ends, which the other
// libraries keep; the two-block and three-phase cores' members are the
// cores' own routines in every library.
TEST_P(PhaseRequestLibraries, CarriedByTheFourthCharacterOnly) {
  const bool carried = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  for (const RequestRoutine& r : kRequestRoutines) EXPECT_NE(ThisImage().RoutineOf(r.routine), nullptr);
  const struct {
    CodeSymbol symbol;
    RecompiledFunction version;
  } versions[] = {
      {sym::Type1a10ReportPhaseEnd, &xrt::kit::Entry<&PostPhaseRequestA, &ThisImage>},
      {sym::SetRequestWordPair, &xrt::kit::Entry<&PostPhaseRequestB, &ThisImage>},
      {sym::Type1a3ReportPhaseEnd, &xrt::kit::Entry<&ClearMarksPostRequestA, &ThisImage>},
      {sym::TriBlockCoreRequest, &xrt::kit::Entry<&ClearMarksPostRequestB, &ThisImage>},
      {sym::Type1a10EndPhase, &xrt::kit::Entry<&EndUnitPhaseA, &ThisImage>},
      {sym::PhaseEndByDamage, &xrt::kit::Entry<&EndUnitPhaseB, &ThisImage>},
      {sym::TriBlockCoreStage, &xrt::kit::Entry<&EndUnitPhaseC, &ThisImage>},
  };
  for (const auto& v : versions) {
    SCOPED_TRACE(Addr(v.symbol));
    ASSERT_NE(ThisImage().RoutineOf(v.symbol), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(v.symbol) == v.version, carried);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, PhaseRequestLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
