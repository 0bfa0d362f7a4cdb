/*
 * Checks how guest addresses are bound to host routines. Each test adds small images or loose
 * registrations to the fixture's code space, then looks addresses up through
 * ResolveIndirectFunction or reads an image's table directly. RoutineA and RoutineB are told apart
 * by pointer and are not run here. The lookups depend on what was registered before them, so the
 * order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include "xrt/guest/code_space.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt {
namespace {

using runtime::ResolveIndirectFunction;

void RoutineA(PPCContext& ctx, uint8_t*) { ctx.r3 = 0xA; }
void RoutineB(PPCContext& ctx, uint8_t*) { ctx.r3 = 0xB; }

class CodeSpaceTest : public testkit::GuestTest {
 protected:
  // Code starts 0x10000 into the image and is 0x1000 bytes long, which makes 0x400 instruction
  // slots. A null function list is allowed and gives an image whose slots start out empty.
  static PPCImageInfo Info(uint32_t image_base, const GuestFunctionMapping* functions) {
    PPCImageInfo info{};
    info.image_base = image_base;
    info.image_size = 0x20000;
    info.code_base = image_base + 0x10000;
    info.code_size = 0x1000;
    info.functions = functions;
    return info;
  }
};

TEST_F(CodeSpaceTest, ResolvesThroughTablesAndLooseRegistrations) {
  // The {0, nullptr} entry ends the list. 0x82010FFC is the last slot: 0x82010000 + 0x1000 - 4.
  const GuestFunctionMapping main_functions[] = {
      {0x82010000, &RoutineA}, {0x82010FFC, &RoutineB}, {0, nullptr}};
  const GuestFunctionMapping module_functions[] = {{0x88010010, &RoutineB}, {0, nullptr}};
  ASSERT_TRUE(code_space().AddImage("main", Info(0x82000000, main_functions)));
  ASSERT_TRUE(code_space().AddImage("module", Info(0x88000000, module_functions)));
  code_space().RegisterFunction(0x70000000, &RoutineB);

  struct Case {
    const char* what;
    uint32_t address;
    RecompiledFunction expected;
  };
  const Case cases[] = {
      {"registered slot of the first image", 0x82010000, &RoutineA},
      {"empty slot", 0x82010004, nullptr},
      {"slot of the other image", 0x88010010, &RoutineB},
      {"misaligned target", 0x82010001, nullptr},
      {"last instruction of the code range", 0x82010FFC, &RoutineB},
      {"misaligned inside the last instruction", 0x82010FFE, nullptr},
      {"first address past the code range", 0x82011000, nullptr},
      {"last instruction before the code range", 0x8200FFFC, nullptr},
      {"image data, outside the code range", 0x82000100, nullptr},
      {"registered outside every image", 0x70000000, &RoutineB},
      {"unknown address", 0x12345678, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveIndirectFunction(c.address), c.expected) << c.what;

  // The table lies right after the image, one 8-byte slot per instruction.
  auto* table = reinterpret_cast<RecompiledFunction*>(memory().TranslateVirtual(0x82020000));
  // The image ends at 0x82000000 + 0x20000 = 0x82020000, where the table begins. Slot 0 stands for
  // the first code address, 0x82010000, not for the image base.
  EXPECT_EQ(table[0], &RoutineA);
  EXPECT_EQ(code_space().RangeOf(0x82010000).table, table);
}

TEST_F(CodeSpaceTest, RemovedImageNoLongerResolvesAndCanComeBack) {
  const GuestFunctionMapping functions[] = {{0x88010010, &RoutineB}, {0, nullptr}};
  ASSERT_TRUE(code_space().AddImage("module", Info(0x88000000, functions)));
  // An image is removed by its base address, not by its name or code address.
  code_space().RemoveImage(0x88000000);
  EXPECT_EQ(ResolveIndirectFunction(0x88010010), nullptr);
  ASSERT_TRUE(code_space().AddImage("module", Info(0x88000000, functions)));
  EXPECT_EQ(ResolveIndirectFunction(0x88010010), &RoutineB);
}

TEST_F(CodeSpaceTest, RefusesOverlappingImages) {
  ASSERT_TRUE(code_space().AddImage("main", Info(0x82000000, nullptr)));
  // The first image covers 0x82000000 to 0x8201FFFF, so a base of 0x82010000 falls inside it even
  // though the names differ.
  EXPECT_FALSE(code_space().AddImage("again", Info(0x82010000, nullptr)));
  EXPECT_TRUE(log().Contains("overlaps"));
}

TEST_F(CodeSpaceTest, RoutinesRegisteredEarlyMoveIntoTheirImage) {
  code_space().RegisterFunction(0x82010008, &RoutineA);
  // The image brings no functions of its own, so the slot can only be filled from the registration
  // made before it.
  ASSERT_TRUE(code_space().AddImage("main", Info(0x82000000, nullptr)));
  EXPECT_EQ(*code_space().RangeOf(0x82010008).Slot(0x82010008), &RoutineA);
}

TEST_F(CodeSpaceTest, MissingCodeIsReportedAndStopsTheThread) {
  ASSERT_TRUE(code_space().AddImage("module", Info(0x88000000, nullptr)));
  const int describer = code_space().AddDescriber(
      [](uint32_t address) { return address == 0x88010020 ? std::string("EnemyStep") : ""; });
  bool stopped = false;
  try {
    runtime::ReportMissingFunction(ctx(), 0x88010020, "default");
  } catch (const runtime::GuestThreadStop& stop) {
    // The stop carries the address that was missing, so a stop for another target would not pass.
    stopped = stop.address == 0x88010020;
  }
  code_space().RemoveDescriber(describer);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ctx().last_indirect_target, 0x88010020u);
  EXPECT_TRUE(log().Contains("88010020 (EnemyStep) in image module from image default"));
}

TEST_F(CodeSpaceTest, ProjectRangeAddressesAreReused) {
  const uint32_t a = code_space().AllocateProjectCodeAddress();
  const uint32_t b = code_space().AllocateProjectCodeAddress();
  EXPECT_EQ(a, runtime::kProjectCodeBase);
  EXPECT_EQ(b, a + 4);
  code_space().RegisterFunction(a, &RoutineA);
  EXPECT_EQ(ResolveIndirectFunction(a), &RoutineA);
  code_space().ReleaseProjectCodeAddress(a);
  EXPECT_EQ(ResolveIndirectFunction(a), nullptr);
  // The address given back is handed out again before a fresh one; b is still in use at a + 4.
  EXPECT_EQ(code_space().AllocateProjectCodeAddress(), a);
}

}  // namespace
}  // namespace xrt
