// The arrival carrier: its set-up, the approach with its particles, the
// animation, the hand-over to its partner and its drawing.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

// Offset in the child of the routine run each frame. The draw routine's address follows at 68.
constexpr uint32_t kCarrierUpdateSlot = 64;
// The angle the replaced AngleStep answers. The table has 512 steps to a turn, and the cosine is
// read a quarter turn on, at index 128, where 4096 stands for 1.0.
constexpr uint32_t kCarrierAngle = 0;
constexpr uint32_t kCarrierGaugeVisible = 0x88;
constexpr int32_t kCarrierViewOffset = 20 * kPixel;  // of side 2

class ArrivalCarrierTest : public ChildTest {
 protected:
  ArrivalCarrierTest() {
    // Straight down: sine 0, cosine 1.0.
    SetWord(sym::SineTable512, 4096, 128);
    // Movement no longer depends on the aim, so positions can be computed exactly while the aim is
    // checked through the recorded arguments.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kCarrierAngle; });
    RegisterRoutine(ThisImage(), sym::SpawnOwnerRingParticle);
    SetLayerOffset(2, kCarrierViewOffset);
  }

  // The init routine goes into the update slot first, because a failed set-up relies on being run
  // again from there.
  void MakeCarrier() {
    MakeChild(0, 0, 0, 0);
    Poke<uint32_t>(child() + kCarrierUpdateSlot, Addr(sym::ArrivalCarrierInit));
    Run(sym::ArrivalCarrierInit);
  }
  void Frame(int n = 1) {
    // Stops once the carrier is enlisted, so a finished carrier's slot isn't run again.
    for (int i = 0; i < n && !Enlisted(); ++i) RunSlot(kCarrierUpdateSlot);
  }
  uint32_t State() { return ChildWord(24); }
  int32_t Speed() { return static_cast<int32_t>(ChildWord(16)); }
  uint32_t AnimationFrame() { return ChildWord(56); }
  // The partner is the child's parent; this reads its work area, where the hand-over writes.
  uint32_t PartnerWord(uint32_t offset) { return Peek<uint32_t>(parent_work() + offset); }
};

TEST_F(ArrivalCarrierTest, InitStartsAboveTheScreenAtScreenX360) {
  MakeCarrier();
  EXPECT_EQ(ChildWord(0), child());
  EXPECT_EQ(ChildWord(4), parent());
  // Positions are stored without the side's view offset: screen x 360 with an offset of 20 is
  // stored as 340 pixels.
  EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), 360 * kPixel - kCarrierViewOffset);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), -120 * kPixel);
  EXPECT_EQ(Speed(), 120);
  EXPECT_EQ(ChildWord(44), 2u);
  EXPECT_EQ(ChildWord(52), 1u);
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 168), 120u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::ArrivalCarrierInit));
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::ArrivalCarrierUpdate));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::ArrivalCarrierDraw));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::EmptyRoutine));
}

TEST_F(ArrivalCarrierTest, AFailedWorkAreaLeavesTheInitToRunAgain) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  MakeCarrier();
  // With no work area the slot still holds the init routine and no draw routine is set, so the
  // next frame simply tries again.
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::ArrivalCarrierInit));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), 0u);
  EXPECT_FALSE(Enlisted());
  UseModuleRoutine(sym::AllocWorkBlocks);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::ArrivalCarrierUpdate));
}

TEST_F(ArrivalCarrierTest, StartAimsAtScreenPoint120By256AndShowsTheGauge) {
  MakeCarrier();
  Frame();
  const auto aim = CallsOf(sym::AngleStep);
  ASSERT_EQ(aim.size(), 1u);
  // The target comes first, then the start. Both x values have the view offset taken off: 120 - 20
  // = 100 and 360 - 20 = 340 pixels.
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[0]), 120 * kPixel - kCarrierViewOffset);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[1]), 256 * kPixel);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[2]), 360 * kPixel - kCarrierViewOffset);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[3]), -120 * kPixel);
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GaugeBlock) + kCarrierGaugeVisible), 1u);
  // The first frame moves too: 120 × cosine, and the side's scroll.
  EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), -120 * kPixel + 120 * 4096);
}

TEST_F(ArrivalCarrierTest, ApproachSlowsToAStopIn102FramesAnimatingOnceSlow) {
  MakeCarrier();
  Frame();
  int frames = 0;
  uint32_t first_animated_speed = 0;
  // The limit of 200 frames keeps a carrier that never stops from hanging the test.
  while (State() == 1 && frames < 200) {
    const int32_t speed = Speed();
    const uint32_t before = AnimationFrame();
    Frame();
    ++frames;
    // Records the speed from before the frame that takes the animation from 0 to 1, which is the
    // speed that let it start.
    if (before == 0 && AnimationFrame() == 1) first_animated_speed = static_cast<uint32_t>(speed);
  }
  EXPECT_EQ(frames, 102);
  EXPECT_EQ(State(), 2u);
  EXPECT_EQ(Speed(), 0);
  EXPECT_EQ(first_animated_speed, 80u);
  // 63 frames at 80 or less, one step every second frame from the first.
  EXPECT_EQ(AnimationFrame(), 31u);
}

// The particles' owner is the sway particle field its set-up publishes.
TEST_F(ArrivalCarrierTest, ParticlesDrawTheirRandomsInOrderWithOrWithoutTheOwner) {
  std::vector<uint32_t> seeds;
  for (uint32_t owner : {0u, 0x1234u}) {
    SCOPED_TRACE(owner);
    // Both passes start from the same seed, so their final seeds can be compared at the end.
    SetWord(sym::RandomSeed, 77);
    SetWord(sym::ActiveSwayParticleField, owner);
    MakeCarrier();
    Frame();
    ClearCalls();
    SetChildWord(8, 50 * kPixel);
    SetChildWord(12, 60 * kPixel);
    const uint32_t seed = Seed();
    Frame();
    // Four particles take four draws each, and all 16 are taken even without an owner. Skipping
    // them would shift each later random value depending on whether the owner exists.
    EXPECT_EQ(Seed(), SeedAfter(seed, 16));
    seeds.push_back(Seed());
    const auto spawned = CallsOf(sym::SpawnOwnerRingParticle);
    ASSERT_EQ(spawned.size(), owner ? 4u : 0u);
    // The first particle's draws from the seed before the frame.
    uint32_t s = seed;
    // Repeats the module's generator: step the seed, take its upper 16 bits, then the remainder by
    // n + 1, so n itself can come up. The draws have to stay in this order, x, y, a, b, to match.
    auto draw = [&s](uint32_t n) {
      s = s * 1103515245u + 12345u;
      return ((s >> 16) & 0xFFFF) % (n + 1);
    };
    // A draw of 0 to 16 less 8 places the particle up to 8 pixels to either side of the carrier.
    // The two later values range over 440 to 456 and 32 to 112.
    const int32_t dx = static_cast<int32_t>(draw(16)) - 8;
    const int32_t dy = static_cast<int32_t>(draw(16)) - 8;
    const uint32_t a = 440 + draw(16);
    const uint32_t b = 32 + draw(80);
    if (owner) {
      EXPECT_EQ(static_cast<int32_t>(spawned[0].r[0]), 50 * kPixel + dx * kPixel);
      EXPECT_EQ(static_cast<int32_t>(spawned[0].r[1]), 60 * kPixel + dy * kPixel);
      EXPECT_EQ(spawned[0].r[2], a);
      EXPECT_EQ(spawned[0].r[3], b);
    }
  }
  EXPECT_EQ(seeds[0], seeds[1]);

  // Past frame 23 it sheds nothing and draws nothing.
  SetChildWord(56, 24);
  const uint32_t seed = Seed();
  ClearCalls();
  Frame();
  EXPECT_EQ(Seed(), seed);
  EXPECT_TRUE(CallsOf(sym::SpawnOwnerRingParticle).empty());
}

TEST_F(ArrivalCarrierTest, HandsOverOnlyWhenStoppedAtFrame31AndLeavesTheFrameAfter) {
  MakeCarrier();
  Frame();
  // Frame 31 reached while still approaching: it keeps going.
  SetChildWord(56, 31);
  SetChildWord(16, 40);
  Frame();
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(PartnerWord(16), 0u);
  // The animation holds at its last frame, 31, instead of starting over.
  EXPECT_EQ(AnimationFrame(), 31u);

  // At speed 19 a single frame ends the approach; at 40 it didn't.
  SetChildWord(16, 19);
  Frame();
  EXPECT_EQ(State(), 2u);
  SetChildWord(8, 70 * kPixel);
  SetChildWord(12, 80 * kPixel);
  Frame();
  EXPECT_EQ(State(), 3u);
  // The partner gets the carrier's position at 8 and 12 and a 1 at 16. The carrier stays for one
  // more frame after that.
  EXPECT_EQ(PartnerWord(16), 1u);
  EXPECT_EQ(PartnerWord(8), static_cast<uint32_t>(70 * kPixel));
  EXPECT_EQ(PartnerWord(12), static_cast<uint32_t>(80 * kPixel));
  EXPECT_FALSE(Enlisted());

  // A scroll step of one pixel would show in x if the last frame still moved the carrier.
  SetLayerStep(2, kPixel);
  const uint32_t x = ChildWord(8);
  Frame();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ChildWord(8), x);  // the last frame doesn't move
  EXPECT_EQ(ReleaseCount(), 0u);
}

TEST_F(ArrivalCarrierTest, WithoutAPartnerNothingIsHandedOver) {
  // Three ways for the partner to be missing. `how` only counts when `keep_partner` is true.
  struct Row {
    const char* what;
    bool keep_partner;
    ParentGone how;
  };
  const Row rows[] = {{"no partner", false, ParentGone::kFreed},
                      {"partner freed", true, ParentGone::kFreed},
                      {"partner without blocks", true, ParentGone::kNoBlocks}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Undoes the loss from the row before, so each carrier is made with a live parent.
    RestoreParent();
    MakeCarrier();
    if (!row.keep_partner) SetChildWord(4, 0);
    if (row.keep_partner) LoseParent(row.how);
    Poke<uint32_t>(parent_work() + 16, 0);
    // State 2, animation frame 31 and speed 0 are what a hand-over needs, so the missing partner
    // is the one thing that prevents it. The carrier has to leave all the same.
    SetChildWord(24, 2);
    SetChildWord(56, 31);
    SetChildWord(16, 0);
    Frame(2);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(PartnerWord(16), 0u);
  }
}

TEST_F(ArrivalCarrierTest, MovesAlongItsAngleWithItsSidesScrollUnlessPaused) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    MakeCarrier();
    SetChildWord(24, 4);  // a state that only moves
    SetChildWord(16, 2);
    SetLayerStep(2, 3 * kPixel);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    const int32_t x = static_cast<int32_t>(ChildWord(8)), y = static_cast<int32_t>(ChildWord(12));
    Frame();
    // Pausing stops the side's scroll of 3 pixels but not the carrier's own movement, which adds 2
    // × 4096 to y in both passes.
    EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), x + (paused ? 0 : 3 * kPixel));
    EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), y + 2 * 4096);
  }
}

TEST_F(ArrivalCarrierTest, DrawsTheFramesSpriteGroupAtItsPlacement) {
  MakeCarrier();
  SetChildWord(56, 5);
  SetChildWord(8, 50 * kPixel);
  SetChildWord(12, 60 * kPixel);
  Poke<uint32_t>(child() + 184, 7);
  // Placements are pairs of signed bytes, one pair to a frame: frame 5 has its x at byte 10 and
  // its y at byte 11.
  Poke<int8_t>(Addr(sym::ArrivalCarrierPlacements) + 10, -3);
  Poke<int8_t>(Addr(sym::ArrivalCarrierPlacements) + 11, 4);
  // Group 5: two sprites from 3000, one pixel right and two down, then one left.
  const uint32_t offsets = Alloc(4);
  Poke<int8_t>(offsets, 1);
  Poke<int8_t>(offsets + 1, 2);
  Poke<int8_t>(offsets + 2, -1);
  Poke<int8_t>(offsets + 3, 0);
  const uint32_t group = Addr(sym::ArrivalCarrierGroups) + 5 * 8;
  // A group takes 8 bytes: the first sprite's number, the sprite count and the address of the
  // offset pairs. Sprite numbers run on from the first, here 3000 and 3001.
  Poke<uint16_t>(group, 3000);
  Poke<uint16_t>(group + 2, 2);
  Poke<uint32_t>(group + 4, offsets);
  Run(sym::ArrivalCarrierDraw);
  ASSERT_EQ(sprites.size(), 2u);
  // Frame placement and a fixed shift of 8 and -40 are added to the position: x = 55 and y = 24
  // pixels. The sprites' own offsets then give (56, 26) and (54, 24).
  const int32_t x = (50 - 3 + 8) * kPixel, y = (60 + 4 - 40) * kPixel;
  EXPECT_EQ(sprites[0].id, 3000u);
  EXPECT_EQ(sprites[0].x, x + kPixel);
  EXPECT_EQ(sprites[0].y, y + 2 * kPixel);
  EXPECT_EQ(sprites[1].id, 3001u);
  EXPECT_EQ(sprites[1].x, x - kPixel);
  EXPECT_EQ(sprites[1].y, y);
  // The layer is the 120 set by the init, plus the 7 written at 184 above, less 1: 126 for both
  // sprites.
  for (const Sprite& s : sprites) EXPECT_EQ(s.layer, 120u + 7 - 1);
}

}  // namespace
}  // namespace orvane::module
