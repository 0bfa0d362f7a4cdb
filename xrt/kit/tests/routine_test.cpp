#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_image.h"
#include "xrt/kit/stack_frame.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::kit_test {
namespace {

using ::testing::ElementsAre;

class RoutineTest : public testkit::GuestTest {
 protected:
  RoutineTest() { BindImage(ThisImage(), ImageInfo()); }

  void Enter(CodeSymbol symbol) { ThisImage().RoutineOf(symbol)(ctx(), base()); }
  GuestContext Context() { return GuestContext{ctx(), base(), ThisImage()}; }
  uint32_t Sp() { return static_cast<uint32_t>(ctx().r1); }
};

TEST_F(RoutineTest, EntryUnpacksIntegerPositions) {
  ctx().r3 = 0xFFFFFFFF80000000ull;  // only the low word counts
  ctx().r4 = 0x1FF;
  ctx().r5 = 0x12345678;
  ctx().r6 = 0xFFFF8001;
  Enter(sym::Probe_Ints);
  EXPECT_THAT(LastSeen().ints, ElementsAre(INT32_MIN, 0xFF, -32767));
  EXPECT_EQ(LastSeen().pointer, 0x12345678u);
}

TEST_F(RoutineTest, EntryGivesFloatsTheirOwnRegistersAndPositions) {
  ctx().r3 = 7;
  ctx().f1 = 1.5;
  ctx().r4 = 999;  // the float's position: not read
  ctx().r5 = 8;
  ctx().f2 = -0.25;
  ctx().r7 = 9;
  Enter(sym::Probe_Mixed);
  EXPECT_THAT(LastSeen().ints, ElementsAre(7, 8, 9));
  EXPECT_THAT(LastSeen().floats, ElementsAre(1.5, -0.25));
}

TEST_F(RoutineTest, EntryUnpacksRecordsByValueHighHalfFirst) {
  ctx().r3 = 5;
  ctx().r4 = (uint64_t{std::bit_cast<uint32_t>(2.0f)} << 32) | std::bit_cast<uint32_t>(-3.0f);
  ctx().r5 = (uint64_t{1} << 32) | 2;
  ctx().r6 = (uint64_t{3} << 32) | 4;
  ctx().r7 = uint64_t{5} << 32;
  Enter(sym::Probe_Pair);
  EXPECT_THAT(LastSeen().floats, ElementsAre(2.0, -3.0));
  EXPECT_THAT(LastSeen().ints, ElementsAre(5, 1, 2, 3, 4, 5));
}

TEST_F(RoutineTest, EntryWritesThroughTheHiddenPointerAndReturnsIt) {
  const uint32_t out = Alloc(8);
  ctx().r3 = out;
  ctx().f1 = 4.0;
  ctx().r4 = 77;
  Enter(sym::Probe_Hidden);
  EXPECT_EQ(ctx().r3, out);
  EXPECT_EQ(Peek<float>(out), 4.0f);
  EXPECT_EQ(Peek<float>(out + 4), -4.0f);
}

TEST_F(RoutineTest, EntryReadsArgumentsPastTheRegistersFromTheParameterArea) {
  for (unsigned i = 0; i < 8; ++i) ctx().gpr(3 + i) = i + 1;
  Poke<uint32_t>(Sp() + 0x54, 0xFFFFFFF7);  // the ninth: low word of its doubleword
  Poke<uint32_t>(Sp() + 0x5C, 10);
  Poke<double>(Sp() + 0x60, 11.5);  // the eleventh is a double past f1: by position
  ctx().f1 = 11.5;
  Enter(sym::Probe_Stack);
  EXPECT_THAT(LastSeen().ints, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, -9, 10));
  EXPECT_THAT(LastSeen().floats, ElementsAre(11.5));
}

TEST_F(RoutineTest, ResultsGoToR3WithTheirSignOrToF1) {
  struct Case {
    int32_t value;
    uint64_t r3;
  };
  for (const Case& c : {Case{5, 5}, Case{-1, ~0ull}, Case{INT32_MIN, 0xFFFFFFFF80000000ull}}) {
    ctx().r3 = static_cast<uint32_t>(c.value);
    Enter(sym::Probe_Results);
    EXPECT_EQ(ctx().r3, c.r3);
  }
}

TEST_F(RoutineTest, CallsLayArgumentsOutAsEntriesReadThem) {
  GuestContext c = Context();
  const uint64_t caller_sp = ctx().r1;
  PPCContext seen{};
  uint32_t ninth = 0, tenth = 0;
  double eleventh = 0;
  const uint32_t target = NewRoutine([&](PPCContext& callee, uint8_t*) {
    seen = callee;
    const auto sp = static_cast<uint32_t>(callee.r1);
    ninth = Peek<uint32_t>(sp + 0x54);
    tenth = Peek<uint32_t>(sp + 0x5C);
    eleventh = Peek<double>(sp + 0x60);
    EXPECT_EQ(Peek<uint32_t>(sp), caller_sp) << "back chain to the caller's frame";
    callee.r3 = 1234;
  });
  const auto result = c.Call<uint32_t>(target, 1u, 2.5f, 3u, 4u, 5u, 6u, 7u, 8u, -9, 10u, 11.5);
  EXPECT_EQ(result, 1234u);
  EXPECT_EQ(ctx().r1, caller_sp) << "the call's own parameter area is gone again";
  EXPECT_EQ(seen.r3, 1u);
  EXPECT_EQ(seen.f1, 2.5);
  EXPECT_EQ(seen.r5, 3u);
  EXPECT_EQ(seen.r10, 8u);
  EXPECT_EQ(ninth, 0xFFFFFFF7u);
  EXPECT_EQ(tenth, 10u);
  EXPECT_EQ(eleventh, 11.5);
  EXPECT_EQ(seen.f2, 11.5);
  EXPECT_EQ(seen.last_indirect_target, target) << "another image's routine: through the resolver";
}

TEST_F(RoutineTest, CallRoundTripThroughTheDispatcher) {
  GuestContext c = Context();
  ctx().last_indirect_target = 0;
  c.Call(sym::Probe_Stack, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, -9, 10u, 0.75);
  EXPECT_EQ(ctx().last_indirect_target, 0u) << "a hit in the image's own table";
  EXPECT_THAT(LastSeen().ints, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, -9, 10));
  EXPECT_THAT(LastSeen().floats, ElementsAre(0.75));
  const uint32_t out = Alloc(8);
  EXPECT_EQ(c.Call<uint32_t>(sym::Probe_Hidden, Hidden<Vec2>{gp<Vec2>(out)}, 2.0f), out);
  EXPECT_EQ(Peek<float>(out + 4), -2.0f);
}

TEST_F(RoutineTest, VirtualCallsGoThroughTheObjectsTable) {
  GuestContext c = Context();
  const uint32_t probe = NewProbe(4);
  OnSlot(probe, 2, [](PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r4 * 2; });
  EXPECT_EQ(c.CallVirtual<uint32_t>(gp<void>(probe), 2, 21u), 42u);
  EXPECT_THAT(SlotsCalledOn(probe), ElementsAre(2));
}

TEST_F(RoutineTest, AVirtualCallThroughAnEmptySlotNamesTheTableAndTheSlotThenStops) {
  GuestContext c = Context();
  const uint32_t table = ThisImage().Address(sym::Probe_Table);  // unplaced room: zeroed, never filled
  const uint32_t object = Alloc(8);
  Poke<uint32_t>(object, table);
  EXPECT_THROW(c.CallVirtual(gp<void>(object), 3, 7u), runtime::GuestThreadStop);
  EXPECT_TRUE(log().Contains(fmt::format("Virtual call through empty slot 3 of Probe::Table ({:08X})", table)));
  EXPECT_TRUE(log().Contains("Call to guest address 00000000 from image kit_test reached no host code"));
}

TEST_F(RoutineTest, CallToAPlacedSymbolWithoutCodeNamesItAndStops) {
  GuestContext c = Context();
  EXPECT_THROW(c.Call(sym::Probe_Missing), runtime::GuestThreadStop);
  EXPECT_TRUE(log().Contains("82010018 (Probe::Missing) in image kit_test from image kit_test"));
  EXPECT_EQ(ctx().last_indirect_target, 0x82010018u);
}

TEST_F(RoutineTest, StackFrameLowersR1KeepsTheChainAndZeroesLocals) {
  const uint64_t before = ctx().r1;
  uint32_t block = 0;
  {
    // Leave garbage where the frame will be.
    for (uint32_t a = static_cast<uint32_t>(before) - 0x200; a < before; a += 4) {
      Poke<uint32_t>(a, 0xCCCCCCCC);
    }
    StackFrame frame(ctx(), base(), 28);
    EXPECT_EQ(ctx().r1 % 16, 0u);
    EXPECT_LE(ctx().r1 + StackFrame::kLocalsOffset + 28, before);
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(ctx().r1)), static_cast<uint32_t>(before));
    block = frame.Alloc<uint8_t>(28).address();
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(Peek<uint8_t>(block + i), 0) << i;
  }
  EXPECT_EQ(ctx().r1, before);
}

}  // namespace
}  // namespace xrt::kit_test
