// The small object units' set-ups: each takes its work area under its own
// tag, clears it, installs its slots and publishes its object where it has
// a module word; without a work area each object goes unset.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace unit_set_up_tests {
namespace {

struct SetUpCase {
  const char* name;
  CodeSymbol init;
  uint32_t size;
  CodeSymbol update, draw, release;
  bool draws;
  std::optional<DataSymbol> published;
  uint32_t cleared;  // a work word the set-up leaves as cleared
};

const SetUpCase kSetUps[] = {
    {"SwayParticleField", sym::InitSwayParticleField, 10260, sym::UpdateSwayParticlesForwarder,
     sym::DrawSwayParticlesForwarder, sym::ForgetSwayParticleField, true, sym::ActiveSwayParticleField, 10256},
    {"PlayerEventRunner", sym::InitPlayerEventRunner, 24, sym::UpdatePlayerEventRunner, sym::EmptyRoutine,
     sym::EmptyRoutinePlayerEventRunner, false, std::nullopt, 0},
    {"DriftField", sym::InitDriftField, 6260, sym::UpdateDriftField, sym::DrawDriftFieldSlot,
     sym::ForgetDriftField, true, sym::ActiveDriftField, 6256},
    {"TileLayers", sym::InitTileLayers, 180, sym::UpdateTileLayers, sym::DrawTileLayers,
     sym::EmptyRoutineTileLayers, true, std::nullopt, 164},
};

class ObjectUnitSetUpTest : public ObjectUnitTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(ObjectUnitSetUpTest, TakesAClearedWorkAreaAndInstallsItsSlots) {
  const SetUpCase& u = GetParam();
  Poke<uint32_t>(object_ + 68, 0xD0D0);
  Poke<uint32_t>(object_ + 2304, 0);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& c, uint8_t*) {
    Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 2304, work_);
    c.r3 = 1;
  });
  const uint32_t work = work_;
  Poke<uint32_t>(work + u.cleared, 0xFFFFFFFF);
  SetUp(u.init);
  EXPECT_EQ(work_, work);
  const auto allocs = CallsOf(sym::AllocWorkBlocks);
  ASSERT_EQ(allocs.size(), 1u);
  EXPECT_EQ(allocs[0].r[1], u.size);
  EXPECT_EQ(allocs[0].r[2], Addr(u.init));  // the set-up's own address is the tag
  EXPECT_EQ(Peek<uint32_t>(work + u.cleared), 0u);
  EXPECT_EQ(Slot(64), Addr(u.update));
  EXPECT_EQ(Slot(68), u.draws ? Addr(u.draw) : 0xD0D0u);
  EXPECT_EQ(Slot(84), Addr(u.release));
  if (u.published) {
    EXPECT_EQ(WordAt(*u.published), object_);
  }
  EXPECT_FALSE(Enlisted());
}

// Without room in the heap the object is enlisted and keeps none of its
// routines; nothing is written through the missing work area.
TEST_P(ObjectUnitSetUpTest, WithoutAWorkAreaTheObjectGoesUnset) {
  const SetUpCase& u = GetParam();
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Poke<uint32_t>(object_ + 2304, 0);
  Call(u.init, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Slot(64), 0u);
  EXPECT_EQ(Slot(68), 0u);
  EXPECT_EQ(Slot(84), 0u);
  if (u.published) {
    EXPECT_EQ(WordAt(*u.published), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Units, ObjectUnitSetUpTest, ::testing::ValuesIn(kSetUps),
                         [](const auto& info) { return std::string(info.param.name); });

// The units' removal slots forget the published object; the others only
// return.
TEST_F(ObjectUnitTest, RemovalSlotsForgetThePublishedFields) {
  SetWord(sym::ActiveSwayParticleField, object_);
  SetWord(sym::ActiveDriftField, object_);
  Call(sym::ForgetSwayParticleField);
  EXPECT_EQ(WordAt(sym::ActiveSwayParticleField), 0u);
  EXPECT_EQ(WordAt(sym::ActiveDriftField), object_);
  Call(sym::ForgetDriftField, object_, 7u);
  EXPECT_EQ(WordAt(sym::ActiveDriftField), 0u);
}

}  // namespace
}  // namespace unit_set_up_tests
}  // namespace orvane::module
