#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "generated/module/tests/child_fixture.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Parts sit evenly on a 512-step circle, so neighbours are 512 / 16 = 32 steps apart.
constexpr uint32_t kParts = 16;
constexpr int32_t kEye = 0x1F40000;  // 500 pixels

// Fixture that makes the projection easy to work out by hand and records what the code under test
// copies into its bullets.
class Type1a4Test : public ChildTest {
 protected:
  Type1a4Test() {
    // The three turns leave the point as it is unless a test says otherwise.
    for (CodeSymbol turn : {sym::RotatePointFma, sym::RotatePointFmaB, sym::RotatePointFmaC}) {
      RegisterRoutine(ThisImage(), turn, [this](PPCContext& ctx, uint8_t*) {
        // r3 is the destination and r4 the source of a point of three 32-bit words. Copying them
        // across unchanged makes the projected position depend on the poked point alone.
        const uint32_t out = static_cast<uint32_t>(ctx.r3), in = static_cast<uint32_t>(ctx.r4);
        for (uint32_t i = 0; i < 3; ++i) Poke<int32_t>(out + 4 * i, Peek<int32_t>(in + 4 * i));
      });
    }
    // The address must be non-zero to look like a successful allocation. Calls share the same
    // address, so bullets are told apart by their recorded arguments.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0xB0000; });
    // The 72-byte source block is inspected during the call and not afterwards, when its memory
    // may already hold something else. Word 0 is kept as the shooter, and bytes 4 to 71 are
    // reduced to one flag that says whether they are zero.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t block = static_cast<uint32_t>(ctx.r4);
      bool zero = true;
      for (uint32_t i = 4; i < 72; ++i) zero = zero && Peek<uint8_t>(block + i) == 0;
      templates.push_back({Peek<uint32_t>(block), zero});
    });
    // With the near value equal to the eye distance, a part at z = 0 gets a ratio of 500 / 500 =
    // 1, and the scale then halves it.
    SetDouble(sym::Type1a4ProjectionNear, static_cast<double>(kEye));
    SetDouble(sym::Type1a4ProjectionScale, 0.5);
  }
  // Moves the bit pattern into a 64-bit integer without converting the value, so that Poke can
  // store it like any other integer.
  void SetDouble(DataSymbol symbol, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Poke<uint64_t>(Addr(symbol), bits);
  }
  // Runs set-up only, so no motion frame has passed when it returns. The start point (120, 300) is
  // where the expected screen positions come from.
  void Spawn(uint32_t angle = 0, uint32_t sense = 0) {
    MakeChild(120 * kPixel, 300 * kPixel, angle, sense);
    Run(sym::Type1a4Init);
  }
  // Part records are 28 bytes long and start at work offset 20. Sixteen of them end at 20 + 28 *
  // 16 = 468, the next work word the tests read. Inside a record, offsets 0, 4 and 8 hold the
  // point in space, 12 and 16 the screen position and 20 the depth.
  uint32_t Part(uint32_t i) { return ChildWork() + 20 + 28 * i; }
  int32_t PartWord(uint32_t i, uint32_t offset) { return Peek<int32_t>(Part(i) + offset); }
  // The ring at full size with every part at the given point.
  void FullRing(int32_t x3, int32_t y3, int32_t z3) {
    // Word 16 marks growth as finished. Without it the motion would still be growing the ring and
    // would overwrite the points poked below.
    SetChildWord(16, 1);
    for (uint32_t i = 0; i < kParts; ++i) {
      Poke<int32_t>(Part(i), x3);
      Poke<int32_t>(Part(i) + 4, y3);
      Poke<int32_t>(Part(i) + 8, z3);
    }
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  struct Template {
    uint32_t shooter;
    bool otherwise_zero;
  };
  std::vector<Template> templates;
};

TEST_F(Type1a4Test, SetsUp) {
  Spawn(40, 0);
  EXPECT_EQ(Peek<uint32_t>(child() + 2316), 584u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::Type1a4Init));
  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(Work(8), 120 * kPixel);
  EXPECT_EQ(Work(12), 50 * kPixel);  // 300 - 250
  EXPECT_EQ(Work(468), -64);
  EXPECT_EQ(Work(472), 40);
  EXPECT_EQ(Work(488), 1);
  EXPECT_EQ(Work(504), 16);
  EXPECT_EQ(Work(508), 40);
  EXPECT_EQ(Work(524), 1);
  EXPECT_EQ(Work(536), 20);
  EXPECT_EQ(Work(544), 5);
  EXPECT_EQ(Work(552), 800);
  EXPECT_EQ(Work(560), 1);
  EXPECT_EQ(Work(564), 40);
  EXPECT_EQ(Work(568), -40);
  EXPECT_EQ(Work(572), -40);
  EXPECT_EQ(Peek<int32_t>(child() + 168), 216);
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::Type1a4Update));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::Type1a4Draw));
  EXPECT_EQ(Peek<uint32_t>(child() + 72), Addr(sym::Type1a4Motion));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::Type1a4Remove));
  const uint32_t entry = ChildWord(528);
  EXPECT_EQ(Peek<uint32_t>(entry + 20), kParts);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::GuestReturnOne));
  for (uint32_t i = 0; i < kParts; ++i) {
    const uint32_t cell = Cell(entry, i);
    EXPECT_EQ(Peek<uint32_t>(cell + 24), 63u);
    EXPECT_EQ(Peek<uint32_t>(cell + 32), 4u);
    EXPECT_EQ(Peek<uint32_t>(cell + 44), 4u);
    // The hit cell points straight at the part's screen position, so moving a part moves its hit
    // area without a copy.
    EXPECT_EQ(Peek<uint32_t>(cell + 60), Part(i) + 12);
    EXPECT_EQ(PartWord(i, 12), 120 * kPixel);
    EXPECT_EQ(PartWord(i, 16), 300 * kPixel);
  }
  // The sense argument picks the sign of word 560: 0 gives 1 and 1 gives -1.
  Spawn(40, 1);
  EXPECT_EQ(Work(560), -1);
}

TEST_F(Type1a4Test, GrowsFor88FramesThenSpins) {
  // Part 1 lies at step 32. Its sine is entry 32 and its cosine is entry 32 + 128 = 160, a quarter
  // turn further on.
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 32, 0x100);
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 160, 0x80);
  for (int32_t sense : {1, -1}) {
    Spawn(0, sense < 0 ? 1 : 0);
    Run(sym::Type1a4Motion);
    EXPECT_EQ(Work(468), -112);
    EXPECT_EQ(Work(480), 8);
    // The radius in word 480 gains 8 a frame, so after one frame the coordinate is 3 * sine * 8.
    EXPECT_EQ(PartWord(1, 0), 3 * 0x100 * 8);
    EXPECT_EQ(PartWord(1, 4), 3 * 0x80 * 8);
    EXPECT_EQ(PartWord(1, 8), 0);
    // Stops one frame short, to show that the full-size flag comes exactly on frame 88, when the
    // radius is 88 * 8 = 704.
    for (int frame = 2; frame <= 87; ++frame) Run(sym::Type1a4Motion);
    EXPECT_EQ(Work(16), 0);
    Run(sym::Type1a4Motion);
    EXPECT_EQ(Work(16), 1);
    EXPECT_EQ(Work(480), 704);
    // The spin moves every second frame, by the spin sense.
    EXPECT_EQ(Work(476), 44 * sense);
    for (int frame = 0; frame < 10; ++frame) Run(sym::Type1a4Motion);
    EXPECT_EQ(Work(476), 49 * sense);
    EXPECT_EQ(Work(468), -112);
  }
}

// Checks the perspective divide on ordinary depths, then with the divisor at zero, where the
// conversion to integer has to saturate as the guest processor does.
TEST_F(Type1a4Test, ProjectsItsPartsAndSaturatesAtTheEye) {
  struct Case {
    int32_t x3, y3, z3;
    int32_t x, y;  // on the screen, from the centre (120, 250 + 50)
    int32_t depth;
  };
  const int32_t cx = 120 * kPixel, cy = 50 * kPixel;
  // Both axes are scaled by F * N / (500 - z). At z = -100 pixels that is 0.5 * 500 / 600 = 5 /
  // 12, and at -15 it is 0.5 * 500 / 515 = 50 / 103. The saturated rows add the centre in unsigned
  // arithmetic, because the sum wraps and signed overflow is undefined in C++. NaN converts to
  // 0x80000000, the same result as minus infinity.
  const Case cases[] = {
      // N / (500 - z) is 1 at z = 0 and 2 at z = 250; F is 0.5.
      {0x40000, 0x20000, 0, cx + 0x20000, 0xFA0000 + (0x20000 + cy) / 2, 0},
      {0x40000, 0x20000, 250 * kPixel, cx + 0x40000, 0xFA0000 + 0x20000 + cy, 7},
      {-0x40000, 0, -100 * kPixel, cx - 0x40000 * 5 / 12, 0xFA0000 + cy * 5 / 12, -8},
      {0, 0, -15 * kPixel, cx, 0xFA0000 + cy / 2 * 100 / 103, -1},
      // At z = 500 the divisor is 0: infinities saturate, 0 x infinity is NaN.
      {0x40000, 0, kEye, static_cast<int32_t>(static_cast<uint32_t>(cx) + 0x7FFFFFFFu),
       static_cast<int32_t>(0xFA0000u + 0x7FFFFFFFu), 7},
      {-0x40000, -cy - 1, kEye, static_cast<int32_t>(static_cast<uint32_t>(cx) + 0x80000000u),
       static_cast<int32_t>(0xFA0000u + 0x80000000u), 7},
      {0, -cy, kEye, static_cast<int32_t>(static_cast<uint32_t>(cx) + 0x80000000u),
       static_cast<int32_t>(0xFA0000u + 0x80000000u), 7},
  };
  for (const Case& k : cases) {
    Spawn();
    FullRing(k.x3, k.y3, k.z3);
    Run(sym::Type1a4Motion);
    EXPECT_EQ(PartWord(5, 12), k.x) << k.x3 << "," << k.z3;
    EXPECT_EQ(PartWord(5, 16), k.y) << k.x3 << "," << k.z3;
    EXPECT_EQ(PartWord(5, 20), k.depth) << k.z3;
  }
}

// Compares the real turn routine with a host calculation, on inputs where fused and separate
// rounding give different integers.
TEST_F(Type1a4Test, TurnsWithTheFusedMultiplyAdd) {
  // The spin's turn where c·x and s·y cancel: the plain difference of the
  // rounded products is 0, the fused one keeps the rounding of s·y.
  UseModuleRoutine(sym::RotatePointFma);
  const int32_t cos_entry = 0x07654321, sin_entry = 0x05555555;
  // Negating 0x1F0 = 496 on a 512-step circle gives 16, so the sine is read at 16 and the cosine
  // at 16 + 128.
  const uint32_t spin = 0x1F0;  // turned by -spin: a = 16
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * (16 + 128), cos_entry);
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 16, sin_entry);
  const double scale = 1.0;
  SetDouble(sym::RotationScale, scale);
  SetDouble(sym::Type1a4ProjectionScale, 1.0);
  // After the shift by 4, s is 16 * x3 and c is 16 * y3, so both products equal 16 * x3 * y3. The
  // odd product x3 * y3 is a little above 2^53, where doubles are 2 apart, so rounding s·y is off
  // by 16. The fused form keeps that 16, and the plain one gives 0.
  const int32_t x3 = 89478485, y3 = 124076833;  // c·x = s·y exactly
  const double c = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(cos_entry) << 4));
  const double s = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(sin_entry) << 4));
  const int32_t fused = xrt::kit::TruncateSaturate(scale * std::fma(c, x3, -(s * y3)));
  const int32_t plain = xrt::kit::TruncateSaturate(scale * (c * x3 - s * y3));
  // If the two forms agreed, the test could not tell them apart, so it stops here.
  ASSERT_NE(fused, plain);

  Spawn();
  FullRing(x3, y3, 0);
  SetChildWord(476, spin);
  // Word 488 delays the spin step. A step in this frame would change the angle and with it the
  // table entries used.
  SetChildWord(488, 5);  // no spin step this frame
  Run(sym::Type1a4Motion);
  // At z = 0 with both ratio and scale at 1, the projection adds nothing, so the screen offset is
  // the turned x itself.
  EXPECT_EQ(PartWord(0, 12), 120 * kPixel + fused);
}

// In player state 0 a near part draws one random number and fires on a one-in-three result. In
// state 1 it fires without drawing. The no-fire timer stops the bullets but not the draws, so the
// random sequence advances the same either way.
TEST_F(Type1a4Test, NearPartsDrawOnceEachOnFiringFramesAndFarOnesNever) {
  struct Case {
    uint8_t state;
    uint32_t no_fire;
  };
  for (const Case& k : {Case{0, 0}, Case{0, 1}, Case{1, 0}}) {
    SetPlayerState(k.state);
    SetWord(sym::NoFireTimer, k.no_fire);
    Spawn(10);
    FullRing(0, 0, 0);
    // Parts 0 to 5 are far (depth -1), the ten others near.
    for (uint32_t i = 0; i < 6; ++i) Poke<int32_t>(Part(i) + 8, -9 * kPixel);
    // Seed, call log and templates are reset after Spawn, so the counts below come from the motion
    // frames alone.
    SetWord(sym::RandomSeed, 4242);
    DirtyStack();
    ClearCalls();
    templates.clear();

    Run(sym::Type1a4Motion);  // the burst starts: no shot yet
    EXPECT_EQ(Seed(), 4242u);
    Run(sym::Type1a4Motion);  // the first firing frame
    const int draws = k.state == 0 ? 10 : 0;
    EXPECT_EQ(Seed(), SeedAfter(4242, draws)) << int(k.state) << "/" << k.no_fire;
    uint32_t passing = 10;
    if (k.state == 0) {
      passing = 0;
      // Replays the sequence from the same seed, one draw per near part, and counts the draws
      // whose upper half divides by 3.
      for (int d = 1; d <= 10; ++d) passing += ((SeedAfter(4242, d) >> 16) % 3) == 0 ? 1 : 0;
    }
    const auto bullets = CallsOf(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), k.no_fire ? 0u : passing) << int(k.state);
    for (const auto& b : bullets) {
      EXPECT_EQ(b.r[0], 34u);
      EXPECT_EQ(static_cast<uint32_t>(b.r[3]), static_cast<uint32_t>(-40));
      // Shots leave at the object's angle plus 128, a quarter turn.
      EXPECT_EQ(b.r[4], 10u + 128);
    }
    ASSERT_EQ(templates.size(), bullets.size());
    for (const Template& t : templates) {
      EXPECT_EQ(t.shooter, child());
      EXPECT_TRUE(t.otherwise_zero);
    }
    Run(sym::Type1a4Motion);  // not a firing frame
    EXPECT_EQ(Seed(), SeedAfter(4242, draws));

    const uint32_t entry = ChildWord(528);
    for (uint32_t i = 0; i < kParts; ++i) {
      // A far part's hit cell is switched off, so only the near side of the ring can touch
      // anything.
      EXPECT_EQ(Peek<uint32_t>(Cell(entry, i) + 8), i < 6 ? 0u : 1u) << i;
      EXPECT_EQ(PartWord(i, 20), i < 6 ? -1 : 0);
    }
  }
}

TEST_F(Type1a4Test, FiresEverySixthFrameAndPausesBetweenBursts) {
  SetPlayerState(1);
  Spawn(10, 1);
  FullRing(0, 0, 0);
  SetChildWord(552, 2);  // two shots a burst
  std::vector<int> firing;
  for (int frame = 1; frame <= 70; ++frame) {
    Run(sym::Type1a4Motion);
    if (ChildWord(556) == 1) firing.push_back(frame);
  }
  // Shots in a burst are 6 frames apart (2, 8), and the next burst begins 27 frames after the last
  // shot (8 to 35), so bursts repeat every 33 frames.
  EXPECT_EQ(firing, (std::vector<int>{2, 8, 35, 41, 68}));
  // The other sense fires to the other side.
  EXPECT_EQ(CallsOf(sym::AllocBullet).front().r[4], 10u - 128 + 65536);
}

TEST_F(Type1a4Test, TravelsAndLeavesAtTheTopBound) {
  // Entry 128 is the cosine of angle 0. One frame moves the object by 16 times that entry, 16
  // pixels upwards here.
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 128, -0x10000);  // cos 0
  SetLayerStep(1, 7);
  Spawn(0);
  const int32_t y = Work(12);
  RunSlot(64);
  EXPECT_EQ(Work(12), y - 16 * 0x10000);
  EXPECT_EQ(Work(8), 120 * kPixel + 7);
  // The first start lands exactly on -250 pixels, which is screen row 0, and the object leaves.
  // The second ends one unit short of it and stays.
  for (int32_t start : {-0xFA0000 + 16 * 0x10000, -0xFA0000 + 16 * 0x10000 + 1}) {
    Spawn(0);
    SetChildWord(12, static_cast<uint32_t>(start));
    RunSlot(64);
    const bool leaves = Work(12) == -0xFA0000;
    EXPECT_EQ(Enlisted(), leaves) << start;
    EXPECT_EQ(Peek<uint32_t>(ChildWord(528) + 8), leaves ? 0u : 1u);
  }
}

// The object ends and starts one ring entry per part in each case. The target and effect calls are
// added only when the end kind is 1 and the parent still exists.
TEST_F(Type1a4Test, EveryPartBurstsWhenTheParentsSecondPhaseEnds) {
  for (const auto& [kind, parent_there] : {std::pair{1u, true}, std::pair{2u, true}, std::pair{1u, false}}) {
    // The last case frees the parent, so it is put back before each spawn.
    RestoreParent();
    Spawn();
    for (uint32_t i = 0; i < kParts; ++i) Poke<int32_t>(Part(i) + 12, static_cast<int32_t>(i) * kPixel);
    Poke<uint32_t>(parent_work() + kPhaseEndB + kEndKind, kind);
    if (!parent_there) LoseParent(ParentGone::kFreed);
    ClearCalls();
    RunSlot(64);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(ChildWord(528) + 8), 0u);
    EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), kParts);
    const bool damage = kind == 1 && parent_there;
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), damage ? kParts : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), damage ? kParts : 0u);
    // The word holds the x of the last part handled, 15 pixels for part 15, which shows that
    // positions are taken part by part.
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), 15 * kPixel);
    Poke<uint32_t>(parent_work() + kPhaseEndB + kEndKind, 0);
  }
}

TEST_F(Type1a4Test, DrawsNearPartsBrightWithTwoExtrasAndFarPartsDark) {
  Spawn();
  for (uint32_t i = 0; i < kParts; ++i) {
    Poke<int32_t>(Part(i) + 12, 10 * kPixel);
    Poke<int32_t>(Part(i) + 16, 20 * kPixel);
    Poke<int32_t>(Part(i) + 20, i == 0 ? 3 : -2);
  }
  // The offset table holds pairs of signed bytes, x then y, indexed by k = 24 - depth. Depth 3
  // gives k = 21, and the pair (2, -1) moves the sprite from (10, 20) to (12, 19).
  Poke<int8_t>(Addr(sym::Type1a4PartOffsets) + 2 * 21, 2);
  Poke<int8_t>(Addr(sym::Type1a4PartOffsets) + 2 * 21 + 1, -1);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Run(sym::Type1a4Draw);
  // Part 0 is near and yields three sprites, while the fifteen far parts yield one apiece.
  ASSERT_EQ(sprites.size(), 3u + 15);
  // Part 0, depth 3: k = 21.
  EXPECT_EQ(sprites[0].id, 34409u + 21);
  EXPECT_EQ(sprites[0].x, 12 * kPixel);
  EXPECT_EQ(sprites[0].y, 19 * kPixel);
  EXPECT_EQ(sprites[0].layer, 205u);
  EXPECT_EQ(SpriteColour(sprites[0]), 80u * 0x10101);
  EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u);
  EXPECT_EQ(sprites[1].id, 45186u + 6);
  EXPECT_EQ(sprites[1].layer, 205u);
  EXPECT_EQ(SpriteColour(sprites[1]), 0x802080u);
  EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | 0x0221FF00u);
  EXPECT_EQ(sprites[2].id, 45180u + 6);
  EXPECT_EQ(sprites[2].layer, 215u);
  EXPECT_EQ(SpriteColour(sprites[2]), 0x808080u);
  EXPECT_EQ(SpriteMode(sprites[2]), 0x11000000u | 0x02218000u);
  // The far parts, depth -2: k = 26, layer 111.
  EXPECT_EQ(sprites[3].id, 34409u + 26);
  EXPECT_EQ(sprites[3].layer, 111u);
  EXPECT_EQ(SpriteColour(sprites[3]), 60u * 0x10101);
  // The two extra sprites are what the tally counts.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 2u);
}

TEST_F(Type1a4Test, AShortCellChainLeavesTheLastPartsWithoutCells) {
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t entry = Alloc(40);
    // The chain begins at entry + 28, and each cell's first word links to the next. Three cells
    // serve parts 0 to 2, so set-up and motion must stop at the end of the chain yet still place
    // part 15.
    uint32_t previous = entry + 28;
    for (int i = 0; i < 3; ++i) {
      const uint32_t cell = Alloc(100);
      Poke<uint32_t>(previous, cell);
      previous = cell;
    }
    entries.push_back(entry);
    ctx.r3 = entry;
  });
  Spawn();
  EXPECT_EQ(Peek<uint32_t>(Cell(ChildWord(528), 2) + 60), Part(2) + 12);
  EXPECT_EQ(PartWord(15, 12), 120 * kPixel);
  FullRing(0, 0, 0);
  Run(sym::Type1a4Motion);
  EXPECT_EQ(Peek<uint32_t>(Cell(ChildWord(528), 2) + 8), 1u);
  EXPECT_EQ(PartWord(15, 12), 120 * kPixel);
}

// Covers two failures: no hit entry left, and no work blocks. In both the object is retired, and
// in the first its remove slot at 84 stays empty.
TEST_F(Type1a4Test, ASetUpWithoutRoomEndsTheObjectWritingNothing) {
  entries_left = 0;
  Spawn();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ChildWord(528), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  MakeChild(0, 0, 0, 0);
  // Cleared beforehand, so the last check shows that set-up did not store a work address after the
  // failed allocation.
  Poke<uint32_t>(child() + 2304, 0);
  Run(sym::Type1a4Init);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(child() + 2304), 0u);
}

}  // namespace
}  // namespace orvane::module
