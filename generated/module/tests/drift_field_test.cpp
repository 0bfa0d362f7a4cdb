// The drift field: a particle's spawn for each kind, the probe for a free
// entry, the first update's spawns and their draws, the drifters' wrap and
// sway, the cluster's own wrap and retirement, the shade's pulse, the
// drawing, and what each library changes.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace drift_field_tests {
namespace {

// One pixel in 16.16 fixed point, the unit of the positions below.
constexpr int32_t kPx = 0x10000;
// The work area starts with 65 entries of 96 bytes; 65 * 96 = 6240 is where the cursor follows
// them.
constexpr uint32_t kEntry = 96, kCursor = 6240, kSpawned = 6248;
// Particle words.
constexpr uint32_t kActive = 0, kKind = 4, kRetire = 8, kX = 12, kY = 16, kHeading = 20, kSpeed = 24,
                   kVariant = 28, kShown = 40, kDrawParameter = 44, kMode = 52, kShade = 60, kShadeStep = 64,
                   kShadeCountdown = 68, kShadeReload = 72, kPhase = 76, kSwayStep = 80, kAmplitude = 84,
                   kAmplitudeCountdown = 88, kAmplitudeReload = 92;

// Reaches straight into the particle entries, so a test can set up one particle and run a single
// routine on it. The build is a constructor argument so that the same helpers serve the tests that
// run for each library.
class DriftFieldTest : public ObjectUnitTest {
 protected:
  explicit DriftFieldTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ObjectUnitTest(build) {
    SetUp(sym::InitDriftField);
  }
  uint32_t Entry(uint32_t i) { return work_ + kEntry * i; }
  int32_t E(uint32_t i, uint32_t offset) { return Peek<int32_t>(Entry(i) + offset); }
  void SetE(uint32_t i, uint32_t offset, int32_t v) { Poke<int32_t>(Entry(i) + offset, v); }
  uint32_t Spawn(uint32_t kind, int32_t x, int32_t y, uint32_t heading, int32_t speed, uint32_t shade) {
    return Call<uint32_t>(sym::SpawnDriftParticle, object_, kind, x, y, heading, speed, shade);
  }
  // A still particle of `kind` at (x, y), its sway and pulse held.
  void Place(uint32_t i, uint32_t kind, int32_t x, int32_t y) {
    // Words not set here keep what an earlier case left, so a test that reuses an entry sets the
    // ones it depends on. The particle stands still only if its speed was never set.
    SetE(i, kActive, 1);
    SetE(i, kKind, static_cast<int32_t>(kind));
    SetE(i, kX, x);
    SetE(i, kY, y);
    SetE(i, kAmplitudeCountdown, 100);
    SetE(i, kShadeCountdown, 100);
  }
  void Step() { Call(sym::StepDriftParticles, object_); }
  void DrawField() { Call(sym::DrawDriftFieldSlot, object_); }
  void SetStageWords(int32_t progress, int32_t word_176) {
    // Some libraries keep these game words lower down, so both offsets move by the build's shift.
    const uint32_t lower = Build().late_words_shift;
    SetGameWord(184 - lower, static_cast<uint32_t>(progress));
    SetGameWord(176 - lower, static_cast<uint32_t>(word_176));
  }
};

TEST_F(DriftFieldTest, SpawnsAClusterAndADrifter) {
  const uint32_t cluster = Spawn(1, 3 * kPx, 4 * kPx, 230, 64, 0x140);
  ASSERT_EQ(cluster, Entry(1));  // the cursor moves on before it looks
  // Spawning a cluster draws no random numbers; its shade, step and countdown are fixed.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(E(1, kActive), 1);
  EXPECT_EQ(E(1, kKind), 1);
  EXPECT_EQ(E(1, kX), 3 * kPx);
  EXPECT_EQ(E(1, kY), 4 * kPx);
  EXPECT_EQ(E(1, kHeading), 230);
  EXPECT_EQ(E(1, kSpeed), 64);
  EXPECT_EQ(E(1, kShown), 0x40);  // the low byte of the shade seed
  EXPECT_EQ(E(1, kShade), 0x20);
  EXPECT_EQ(E(1, kShadeStep), -1);
  EXPECT_EQ(E(1, kShadeCountdown), 2);
  EXPECT_EQ(E(1, kShadeReload), 2);
  EXPECT_EQ(E(1, kDrawParameter), 138);
  EXPECT_EQ(E(1, 48), 30);

  SeedDraws d{kSeed};
  // Each initialiser is finished before the next begins, so r1 to r5 are five draws in a row.
  // Their order must match the routine's: variant, amplitude, phase, sway direction, shade.
  const uint32_t r1 = d(), r2 = d(), r3 = d(), r4 = d(), r5 = d();
  const uint32_t drifter = Spawn(0, 5 * kPx, 6 * kPx, 222, 33, 100);
  ASSERT_EQ(drifter, Entry(2));
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  EXPECT_EQ(E(2, kVariant), static_cast<int32_t>(r1 & 3));
  // The variant adds to the speed asked for: variant 3 turns 33 into 39.
  EXPECT_EQ(E(2, kSpeed), 33 + 2 * static_cast<int32_t>(r1 & 3));
  EXPECT_EQ(E(2, kAmplitude), static_cast<int32_t>(r2 % 9));
  EXPECT_EQ(E(2, kPhase), static_cast<int32_t>(r3 & 511));
  // The low bit is taken after the remainder, so it can differ from the low bit of the draw
  // itself: 1235 leaves 0 and sways forward.
  EXPECT_EQ(E(2, kSwayStep), (r4 % 1235) & 1 ? -1 : 1);
  EXPECT_EQ(E(2, kShade), static_cast<int32_t>(r5 & 31));
  EXPECT_EQ(E(2, kShadeStep), 1);
  EXPECT_EQ(E(2, kShadeCountdown), 1);
  EXPECT_EQ(E(2, kShadeReload), 1);
  EXPECT_EQ(E(2, kAmplitudeCountdown), 4);
  EXPECT_EQ(E(2, kAmplitudeReload), 4);
  EXPECT_EQ(E(2, kShown), 100);

  // Another kind is only marked in use.
  SetE(3, kX, 77);
  EXPECT_EQ(Spawn(5, 1, 1, 1, 1, 1), Entry(3));
  EXPECT_EQ(E(3, kActive), 1);
  EXPECT_EQ(E(3, kKind), 5);
  // The old x survives, so a caller using another kind has to fill in the entry itself.
  EXPECT_EQ(E(3, kX), 77);
}

TEST_F(DriftFieldTest, AFullFieldRefusesAfterSixtyFiveLooks) {
  for (uint32_t i = 0; i < 65; ++i) SetE(i, kActive, 1);
  // From 64 the search looks at 0 first, and its 65th look is at 64 again, which is why the cursor
  // ends where it began.
  Poke<int32_t>(work_ + kCursor, 64);
  EXPECT_EQ(Spawn(0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(Peek<int32_t>(work_ + kCursor), 64);
  // A refused spawn leaves the seed alone, so a full field does not shift later random results.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  // The cursor wraps past entry 64 to entry 0.
  SetE(0, kActive, 0);
  EXPECT_EQ(Spawn(1, 0, 0, 0, 0, 0), Entry(0));
}

TEST_F(DriftFieldTest, TheFirstUpdateSpawnsTheClusterAndSixtyFourDrifters) {
  // Repeats the draws in the update's order: the cluster's heading, then x, y, heading, speed and
  // shade for the first drifter, then the variant that the spawn draws for itself. One draw too
  // many or too few would upset every value after it.
  SeedDraws d{kSeed};
  const uint32_t heading = 228 + d() % 9;
  const uint32_t r1 = d(), r2 = d(), r3 = d(), r4 = d(), r5 = d();
  const uint32_t variant = d() & 3;
  Call(sym::UpdateDriftField, object_);
  EXPECT_EQ(Peek<uint32_t>(work_ + kSpawned), 1u);
  EXPECT_EQ(E(1, kKind), 1);
  EXPECT_EQ(E(1, kHeading), static_cast<int32_t>(heading));
  EXPECT_EQ(E(1, kSpeed), 64);
  EXPECT_EQ(E(1, kShade), 32);
  EXPECT_EQ(E(2, kKind), 0);
  EXPECT_EQ(E(2, kX), static_cast<int32_t>(r1 % 241) * kPx);
  EXPECT_EQ(E(2, kY), static_cast<int32_t>(r2 % 321) * kPx);
  EXPECT_EQ(E(2, kHeading), static_cast<int32_t>(220 + r3 % 9));
  // Two sources add up here, the caller's 32 to 40 and the spawn's 0 to 6.
  EXPECT_EQ(E(2, kSpeed), static_cast<int32_t>(32 + r4 % 9 + 2 * variant));
  EXPECT_EQ(E(2, kShown), static_cast<int32_t>(128 - r5 % 65));
  // One cluster and 64 drifters fill the 65 entries exactly. The cluster takes entry 1, the
  // drifters 2 to 64 and then 0.
  for (uint32_t i = 0; i < 65; ++i) EXPECT_EQ(E(i, kActive), 1) << i;
  EXPECT_EQ(E(0, kKind), 0);  // the last drifter, past the wrap

  // Later updates only move them: a free entry stays free.
  SetE(5, kActive, 0);
  Call(sym::UpdateDriftField, object_);
  // With the spawned word set, the update does not refill the gap, and the cursor stays at 0.
  EXPECT_EQ(E(5, kActive), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + kCursor), 0);
}

// A drifter leaving the play field on any side comes in on the other with a
// new sway; one inside keeps its own.
TEST_F(DriftFieldTest, DriftersWrapRoundThePlayFieldAndSwayAnew) {
  struct Case {
    int32_t x, y, wrapped_x, wrapped_y;
  };
  // The field is 240 by 320 pixels, 0xF00000 by 0x1400000. Wrapping adds or takes away a whole
  // width or height, so -1 becomes 0xF00000 - 1 and a particle exactly on the far edge goes to 0.
  const Case cases[] = {
      {-1, 10 * kPx, 0xF00000 - 1, 10 * kPx},
      {10 * kPx, -1, 10 * kPx, 0x1400000 - 1},
      {0xF00000, 10 * kPx, 0, 10 * kPx},
      {10 * kPx, 0x1400000, 10 * kPx, 0},
  };
  for (const Case& k : cases) {
    Place(0, 0, k.x, k.y);
    SetE(0, kPhase, 3);
    SetE(0, kSwayStep, -1);
    // Without amplitude the sway moves nothing, so the wrapped position can be compared exactly.
    // The wrap draws a new amplitude, so this is needed again in every case.
    SetE(0, kAmplitude, 0);
    // Starts from the seed as it stands now, because each wrap before this one has used three
    // draws.
    SeedDraws d{WordAt(sym::RandomSeed)};
    const uint32_t r1 = d(), r2 = d(), r3 = d();
    Step();
    EXPECT_EQ(E(0, kX), k.wrapped_x);
    EXPECT_EQ(E(0, kY), k.wrapped_y);
    EXPECT_EQ(E(0, kPhase), static_cast<int32_t>(r2 & 511));
    EXPECT_EQ(E(0, kAmplitude), static_cast<int32_t>(r1 % 9));
    EXPECT_EQ(E(0, kSwayStep), (r3 % 1235) & 1 ? -1 : 1);
    EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  }
  // Position 0 counts as inside: the seed stays put and the phase just takes its step, 3 to 2.
  Place(0, 0, 0, 0);
  SetE(0, kPhase, 3);
  SetE(0, kSwayStep, -1);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Step();
  EXPECT_EQ(E(0, kPhase), 2);
  EXPECT_EQ(E(0, kSwayStep), -1);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(DriftFieldTest, ADriftersSwayWidensEveryFifthStep) {
  Place(0, 0, 100 * kPx, 100 * kPx);
  // Four steps count this down to 0 and the fifth finds it there, widens the sway and reloads it.
  SetE(0, kAmplitudeCountdown, 4);
  SetE(0, kAmplitudeReload, 4);
  SetE(0, kPhase, 128);  // sine 1.0, moving off it by 0 a step
  SetE(0, kSwayStep, 0);
  // Half of 2 is one pixel of sway a step, which with one pixel of scroll makes 10 pixels in five
  // steps.
  SetE(0, kAmplitude, 2);
  SetLayerStep(1, kPx);
  for (int step = 1; step <= 5; ++step) Step();
  // Five steps of 1 pixel of scroll and half the amplitude of sway; the
  // amplitude rose after the fifth.
  EXPECT_EQ(E(0, kX), 100 * kPx + 5 * kPx + 5 * kPx);
  EXPECT_EQ(E(0, kAmplitude), 3);
  EXPECT_EQ(E(0, kAmplitudeCountdown), 4);
  // While the game is paused the scroll is not followed.
  SetWord(sym::ModulePauseWord, 1);
  Step();
  // The amplitude is 3 by now, so sway alone adds one and a half pixels.
  EXPECT_EQ(E(0, kX), 110 * kPx + 3 * kPx / 2);
}

TEST_F(DriftFieldTest, TheClusterWrapsAt256PixelsAndRetiresByItsFlag) {
  struct Case {
    int32_t x, y, wrapped_x, wrapped_y;
  };
  // Both axes wrap at 0x1000000, unlike the drifters' limits. In the first case x, at 240 pixels,
  // stays, while y goes from 288 to 32.
  const Case cases[] = {
      {0xF00000, 0x1200000, 0xF00000, 0x200000},
      {-1, -1, 0xFFFFFF, 0xFFFFFF},
      {0x1000000, 0x1000000, 0, 0},
  };
  for (const Case& k : cases) {
    Place(1, 1, k.x, k.y);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Step();
    EXPECT_EQ(E(1, kX), k.wrapped_x);
    EXPECT_EQ(E(1, kY), k.wrapped_y);
    // The cluster has no sway to renew, so its wrap draws nothing.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
  Place(1, 1, 0, 0);
  SetE(1, kRetire, 1);
  Step();
  // Clearing the active word frees the entry for a later spawn.
  EXPECT_EQ(E(1, kActive), 0);
}

// The shade moves by its step once every reload + 1 draws and turns at 32
// and 112.
TEST_F(DriftFieldTest, TheShadePulsesBetweenItsTurns) {
  struct Case {
    int32_t shade, step, countdown, reload, draws, shade_after, step_after;
  };
  // The second case moves 110 to 111 on its first draw, waits through the second and reaches 112
  // on the third, where the step turns. The fourth moves before it tests the limit, so 32 goes on
  // to 31 and then turns; two more draws only use up its countdown.
  const Case cases[] = {
      {110, 1, 0, 1, 1, 111, 1},  {110, 1, 0, 1, 3, 112, -1}, {33, -1, 0, 1, 1, 32, 1},
      {32, -1, 0, 2, 1, 31, 1},   {32, -1, 0, 2, 3, 31, 1},   {50, 1, 0, 0, 4, 54, 1},
  };
  for (const Case& k : cases) {
    Place(0, 2, 0, 0);  // a kind that draws nothing
    SetE(0, kShade, k.shade);
    SetE(0, kShadeStep, k.step);
    SetE(0, kShadeCountdown, k.countdown);
    SetE(0, kShadeReload, k.reload);
    for (int i = 0; i < k.draws; ++i) DrawField();
    EXPECT_EQ(E(0, kShade), k.shade_after) << k.shade << " " << k.draws;
    EXPECT_EQ(E(0, kShadeStep), k.step_after) << k.shade << " " << k.draws;
    // The shown word follows the shade on each draw, even for a kind that has no sprites.
    EXPECT_EQ(E(0, kShown), k.shade_after);
  }
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(DriftFieldTest, DrawsDriftersTintedAndTheClusterAsSixSprites) {
  const uint32_t offsets = Addr(sym::DriftClusterOffsets);
  for (int32_t i = 0; i < 6; ++i) {
    // Each pair of offsets differs from the others, so a sprite placed with the wrong entry or
    // with x and y exchanged is noticed.
    Poke<int32_t>(offsets + 8 * i, (i + 1) * kPx);
    Poke<int32_t>(offsets + 8 * i + 4, -i * kPx);
  }
  Place(0, 0, 10 * kPx, 20 * kPx);
  SetE(0, kVariant, 2);
  SetE(0, kShade, 0x45);
  SetE(0, kDrawParameter, 138);
  Place(1, 1, 30 * kPx, 40 * kPx);
  SetE(1, kShade, 0x21);
  SetE(1, kMode, 1);
  SetE(1, kDrawParameter, 138);
  // Starting from 2 shows that the draw adds to the tally: 2 + 1 drifter + 6 cluster sprites = 9.
  SetWord(sym::FrameTallies, 2, kFlaggedSpriteTally);
  DrawField();
  ASSERT_EQ(drawn_.size(), 7u);
  EXPECT_EQ(drawn_[0].id, 993u);
  EXPECT_EQ(drawn_[0].x, 10 * kPx);
  EXPECT_EQ(drawn_[0].layer, 138u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02130000u | 0x4500u);
  // A drifter's shade, 0x45, fills all three colour bytes as well as the header's second byte. The
  // cluster's sprites carry theirs in the header only and keep their colour word.
  EXPECT_EQ(Colour(drawn_[0]), 0x454545u);
  for (uint32_t i = 0; i < 6; ++i) {
    const DrawnSprite& s = drawn_[1 + i];
    EXPECT_EQ(s.id, 995u);
    EXPECT_EQ(s.x, 30 * kPx + static_cast<int32_t>(i + 1) * kPx);
    EXPECT_EQ(s.y, 40 * kPx - static_cast<int32_t>(i) * kPx);
    EXPECT_EQ(Header(s), (kEntryHeader | 0x02210000u | 0x2100u | 1u << 26));
    EXPECT_EQ(Colour(s), kEntryColour);
  }
  EXPECT_EQ(BlendCount(), 9u);

  // Refused sprites are not counted.
  draw_fails_ = true;
  DrawField();
  EXPECT_EQ(BlendCount(), 9u);
}

struct DriftLayout {
  const BuildDescriptor* build;
  uint32_t draw_parameter;
  bool stage_end;
};

// The draw parameter and the fade are listed separately because one does not follow from the
// other: one library uses 123 without fading.
const DriftLayout kDriftLayouts[] = {
    {&kSelaRuzareraBuild, 138, false},  {&kSelaNormalBuild, 123, false},    {&kTamoRuzareraBuild, 138, false},
    {&kTamoNormalBuild, 138, false},    {&kAmbrelRuzareraBuild, 123, true}, {&kAmbrelNormalBuild, 123, true},
    {&kVostikRuzareraBuild, 138, false}, {&kVostikNormalBuild, 138, false},
};

class DriftFieldBuilds : public DriftFieldTest, public ::testing::WithParamInterface<DriftLayout> {
 protected:
  // GetParam is static and the parameter is set before the fixture is built, so it can be used
  // here although the parameter base is constructed after DriftFieldTest.
  DriftFieldBuilds() : DriftFieldTest(*GetParam().build) {}
};

TEST_P(DriftFieldBuilds, SpawnsWithItsDrawParameter) {
  Spawn(1, 0, 0, 0, 0, 0);
  Spawn(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(E(1, kDrawParameter), static_cast<int32_t>(GetParam().draw_parameter));
  EXPECT_EQ(E(2, kDrawParameter), static_cast<int32_t>(GetParam().draw_parameter));
}

// Where the library fades the field at the stage's end: from progress 549 a
// falling shade falls on to 0, and the field goes once entry 0 is dark.
TEST_P(DriftFieldBuilds, FadesOutAtTheStageEndWhereTheLibraryDoes) {
  const bool fades = GetParam().stage_end;
  SetStageWords(549, 80);
  // Marks the field as already filled; otherwise the update below would spawn particles over the
  // ones placed here.
  Poke<uint32_t>(work_ + kSpawned, 1);
  Place(3, 0, 0, 0);
  SetE(3, kShade, 32);
  SetE(3, kShadeStep, -1);
  SetE(3, kShadeCountdown, 0);
  SetE(3, kShadeReload, 0);
  DrawField();
  EXPECT_EQ(E(3, kShade), 31);
  // At 31 the shade has passed the lower turn. Without the fade the step turns to 1; with it the
  // step stays -1 and the shade keeps falling.
  EXPECT_EQ(E(3, kShadeStep), fades ? -1 : 1);
  SetE(3, kShade, 1);
  SetE(3, kShadeStep, -3);
  DrawField();
  // 1 - 3 gives -2, which the fade holds at 0.
  EXPECT_EQ(E(3, kShade), fades ? 0 : -2);

  Call(sym::UpdateDriftField, object_);
  // Entry 0 was never placed, so it already counts as dark while entry 3 plays no part.
  EXPECT_EQ(Enlisted(), fades);  // entry 0's shade is 0
  SetStageWords(548, 80);
  // Cleared so that the second check answers for the second update alone; at 548, one short of the
  // limit, the field stays.
  Poke<uint32_t>(object_ + 112, 0);
  Call(sym::UpdateDriftField, object_);
  EXPECT_FALSE(Enlisted());
}

TEST_P(DriftFieldBuilds, DriftersShowFromTheStageWordWhereTheLibraryFades) {
  Place(0, 0, 0, 0);
  Place(1, 1, 0, 0);
  SetStageWords(0, 79);
  DrawField();
  // With the stage word at 79 a fading library draws only the cluster's six sprites; at 80 the
  // drifter joins them.
  EXPECT_EQ(drawn_.size(), GetParam().stage_end ? 6u : 7u);
  drawn_.clear();
  SetStageWords(0, 80);
  DrawField();
  EXPECT_EQ(drawn_.size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Builds, DriftFieldBuilds, ::testing::ValuesIn(kDriftLayouts),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace drift_field_tests
}  // namespace orvane::module
