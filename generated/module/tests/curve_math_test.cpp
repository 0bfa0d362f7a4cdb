/*
 * Calls small arithmetic routines of the module by symbol and compares their results with values
 * worked out by hand. Points live in module memory: a test creates them with Words, passes their
 * addresses to Call and reads the output with Peek. The projection and the rotations also depend
 * on scales and a sine table behind data symbols, which have to be written before the call. The
 * last test checks which routines each library's image carries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <cstring>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class CurveMathTest : public ModuleTest {
 protected:
  void SetDouble(DataSymbol symbol, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Poke<uint64_t>(Addr(symbol), bits);
  }
  uint32_t Point(uint32_t x, uint32_t y) { return Words({x, y}); }
};

TEST_F(CurveMathTest, BlendsFromTheFirstPointToTheLast) {
  struct Case {
    uint32_t t;
    uint32_t x, y;
  };
  const uint32_t p0 = Point(10, 20), p1 = Point(50, 60), p2 = Point(70, 80), p3 = Point(90, 100);
  const uint32_t out = Point(0, 0);
  // A t of 200 lies past the end and must give the same point as 128.
  for (const Case& k : {Case{0, 10, 20}, Case{128, 90, 100}, Case{200, 90, 100}}) {
    Call(sym::ClampedBlend, k.t, p0, p1, p2, p3, out);
    EXPECT_EQ(Peek<uint32_t>(out), k.x) << k.t;
    EXPECT_EQ(Peek<uint32_t>(out + 4), k.y) << k.t;
  }
  const uint32_t same = Point(100, 50);
  for (uint32_t t = 0; t <= 128; t += 16) {
    Call(sym::ClampedBlend, t, same, same, same, same, out);
    EXPECT_EQ(Peek<uint32_t>(out), 100u);
    EXPECT_EQ(Peek<uint32_t>(out + 4), 50u);
  }
  const uint32_t origin = Point(0, 0), distant = Point(128, 0);
  // Halfway the weights are 1/8, 3/8, 3/8 and 1/8. Only the first point has x = 0, so the blend is
  // 128 * 7/8 = 112.
  Call(sym::ClampedBlend, 64u, origin, distant, distant, distant, out);
  EXPECT_EQ(Peek<uint32_t>(out), 112u);
}

TEST_F(CurveMathTest, ProjectionSaturatesAtTheEye) {
  // The two scales multiply to 0x1F40000, the depth of the eye, so a point at depth 0 keeps its x
  // and y. At the eye itself the remaining depth is zero.
  SetDouble(sym::ProjectionScaleA, 2.0);
  SetDouble(sym::ProjectionScaleB, 0x1F40000 * 0.5);
  const uint32_t p = Words({0x10000, 0xFFFF0000u, 0});
  const uint32_t out = Words({0, 0, 0x5555});
  Call(sym::ProjectPoint, out, p);
  EXPECT_EQ(Peek<int32_t>(out), 0x10000);
  EXPECT_EQ(Peek<int32_t>(out + 4), -0x10000);
  EXPECT_EQ(Peek<uint32_t>(out + 8), 0x5555u);
  const uint32_t eye = Words({0x10000, 0, 0x1F40000});
  Call(sym::ProjectPoint, out, eye);
  // The PowerPC conversion to a 32-bit integer holds a too large value at the maximum and turns a
  // NaN into 0x80000000.
  EXPECT_EQ(Peek<uint32_t>(out), 0x7FFFFFFFu);      // +infinity
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0x80000000u);  // 0 times infinity: NaN
}

TEST_F(CurveMathTest, RotatesInPlaceAsIntoAnotherPoint) {
  // A sine table of whole turns in units of 1 << 12 (shifted by 4 to 1 << 16).
  for (uint32_t i = 0; i < 512; ++i) {
    const double value = std::sin(i * 2 * std::numbers::pi / 512) * 4096;
    // Rounding matters for the expected values: an eighth turn gives 2896.3, stored as 2896, and
    // 2896 * 16 is the 46,336 used below.
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(value))), i);
  }
  // Shifted sines and coordinates both carry 16 fraction bits, so their product needs 1/65536 to
  // get back to the coordinates' unit.
  SetDouble(sym::RotationScale, 1.0 / 65536);
  // (16, 32, 48) whole units turned in each routine's plane: a quarter turn,
  // and an eighth turn (cosine 46,336 and sine -46,336 after the shift, so
  // each turned word is 46,336 times a sum of two whole units).
  struct Case {
    CodeSymbol routine;
    uint32_t angle;
    int32_t x, y, z;
  };
  // Each routine keeps one coordinate: z, y and x in turn. A quarter turn is 128 of 512 units and
  // swaps the other two with one sign changed, so (16, 32) becomes (32, -16).
  for (const Case& k : {
           Case{sym::RotatePointFma, 128, 0x200000, -0x100000, 0x300000},
           Case{sym::RotatePointFmaB, 128, -0x300000, 0x200000, 0x100000},
           Case{sym::RotatePointFmaC, 128, 0x100000, 0x300000, -0x200000},
           Case{sym::RotatePointFma, 64, 46336 * (16 + 32), 46336 * (32 - 16), 0x300000},
           Case{sym::RotatePointFmaB, 64, 46336 * (16 - 48), 0x200000, 46336 * (48 + 16)},
           Case{sym::RotatePointFmaC, 64, 0x100000, 46336 * (32 + 48), 46336 * (48 - 32)},
       }) {
    SCOPED_TRACE(k.angle);
    const uint32_t p = Words({0x100000, 0x200000, 0x300000});
    const uint32_t out = Words({0, 0, 0});
    Call(k.routine, out, p, k.angle);
    EXPECT_EQ(Peek<int32_t>(out), k.x);
    EXPECT_EQ(Peek<int32_t>(out + 4), k.y);
    EXPECT_EQ(Peek<int32_t>(out + 8), k.z);
    // Here the output overlies the input, so a routine that stored its first turned coordinate
    // before reading both would get the second one wrong.
    Call(k.routine, p, p, k.angle);
    for (uint32_t i = 0; i < 12; i += 4) EXPECT_EQ(Peek<uint32_t>(p + i), Peek<uint32_t>(out + i));
  }
  // A quarter turn of (x, y) in the x-y plane; z is kept.
  const uint32_t p = Words({0x100000, 0, 0x300000});
  Call(sym::RotatePointFma, p, p, 128u);
  EXPECT_EQ(Peek<int32_t>(p), 0);
  EXPECT_EQ(std::abs(Peek<int32_t>(p + 4)), 0x100000);
  EXPECT_EQ(Peek<int32_t>(p + 8), 0x300000);
}

TEST_F(CurveMathTest, CountsDecimalDigits) {
  struct Case {
    uint32_t n, digits;
  };
  // Zero counts as no digits, not one. The other values sit at the edges of powers of ten, and
  // 4294967295 needs an unsigned reading.
  for (const Case& k : {Case{0, 0}, Case{9, 1}, Case{10, 2}, Case{999999999, 9},
                        Case{1000000000, 10}, Case{4294967295u, 10}}) {
    EXPECT_EQ(Call<uint32_t>(sym::CountDecimalDigits, k.n), k.digits) << k.n;
  }
}

// Which of the leaf routines a library carries: the third character's have
// neither the projection nor the rotations, and they and the first
// character's normal module have no digit count.
struct CurveRoutinesRow {
  const BuildDescriptor* build;
  // The rotations flag stands for the projection too.
  bool rotations, digits;
};
const CurveRoutinesRow kCurveRoutinesRows[] = {
    {&kSelaRuzareraBuild, true, true},    {&kSelaNormalBuild, true, false},
    {&kTamoRuzareraBuild, true, true},    {&kTamoNormalBuild, true, true},
    {&kAmbrelRuzareraBuild, false, false}, {&kAmbrelNormalBuild, false, false},
    {&kVostikRuzareraBuild, true, true},  {&kVostikNormalBuild, true, true},
};
class CurveRoutinesTest : public ModuleTest, public ::testing::WithParamInterface<CurveRoutinesRow> {
 protected:
  CurveRoutinesTest() : ModuleTest(*GetParam().build) {}
};

TEST_P(CurveRoutinesTest, CarriesTheRoutinesItsLibraryHas) {
  for (const CodeSymbol routine : {sym::ProjectPoint, sym::RotatePointFma, sym::RotatePointFmaB, sym::RotatePointFmaC}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, GetParam().rotations) << Addr(routine);
  }
  EXPECT_EQ(ThisImage().RoutineOf(sym::CountDecimalDigits) != nullptr, GetParam().digits);
  EXPECT_NE(ThisImage().RoutineOf(sym::ClampedBlend), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, CurveRoutinesTest, ::testing::ValuesIn(kCurveRoutinesRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
