#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/assembly_type4_fixture.h"

namespace orvane::module {
namespace {

// Element words.
constexpr uint32_t kActive = 0, kKind = 4, kPhase = 8, kX = 12, kY = 16, kAngle = 28;
constexpr uint32_t kSpeed = 32, kFrame = 36, kCountdown = 40, kPeriod = 44, kLevel = 48;
constexpr uint32_t kLayer = 52;
// The owner's position words and where it stood before.
constexpr uint32_t kOwnerX = 14664, kOwnerY = 14668, kOwnerLastX = 14672, kOwnerLastY = 14676;

class RingTest : public Assembly4Test {
 protected:
  explicit RingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Assembly4Test(build) {
    RegisterRoutine(ThisImage(), sym::GetLayerStep, [this](PPCContext& c, uint8_t*) {
      layer_steps_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = static_cast<uint32_t>(scroll_);
    });
  }
  uint32_t Element(uint32_t i) { return work_ + 15784 + Build().assembly4_ring_shift + 80 * i; }
  int32_t Get(uint32_t i, uint32_t word) { return static_cast<int32_t>(Peek<uint32_t>(Element(i) + word)); }
  void Set(uint32_t i, uint32_t word, int32_t value) {
    Poke<uint32_t>(Element(i) + word, static_cast<uint32_t>(value));
  }
  // An active element of `kind` at (x, y) in layer 220, with its countdown
  // and period at 1, as the spawn leaves it.
  void Spawn(uint32_t i, uint32_t kind, int32_t x, int32_t y) {
    Set(i, kActive, 1);
    Set(i, kKind, static_cast<int32_t>(kind));
    Set(i, kX, x);
    Set(i, kY, y);
    Set(i, kCountdown, 1);
    Set(i, kPeriod, 1);
    Set(i, kLayer, 220);
  }
  void Update(uint32_t frames = 1) {
    for (uint32_t n = 0; n < frames; ++n) Call(sym::UpdateRingElements, object_);
  }
  void Draw() { EXPECT_EQ(Call<uint32_t>(sym::RingElementTask, object_, 0u, 0u, 0u), 1u); }

  int32_t scroll_ = 0;
  std::vector<uint32_t> layer_steps_;
};

// A spark made by the spawn: every second update steps its frame, its level
// rises by 8 to 160, and from frame 31 it fades and frees its element.
TEST_F(RingTest, SparkRisesToFrame31AndFadesOut) {
  Call(sym::AddRingElement, object_, 50 * kPx, 60 * kPx, 0u, 0u, 0u);
  const uint32_t i = 1;  // the cursor moves on from 0 first
  ASSERT_EQ(Get(i, kActive), 1);
  Update(20);
  EXPECT_EQ(Get(i, kLevel), 160);
  EXPECT_EQ(Get(i, kFrame), 10);
  Update(41);
  EXPECT_EQ(Get(i, kFrame), 30);
  EXPECT_EQ(Get(i, kPhase), 0);
  Update();
  EXPECT_EQ(Get(i, kFrame), 31);
  EXPECT_EQ(Get(i, kPhase), 1);
  EXPECT_EQ(Get(i, kLevel), 160);
  Update(19);
  EXPECT_EQ(Get(i, kActive), 1);
  EXPECT_EQ(Get(i, kLevel), 8);
  Update();
  EXPECT_EQ(Get(i, kActive), 0);
  EXPECT_EQ(Get(i, kLevel), 0);
}

struct StepCase {
  std::string name;
  uint32_t kind, phase;
  int32_t level, frame, countdown;
  // After one update:
  int32_t active_after, phase_after, level_after, frame_after, countdown_after;
};

class RingStepTest : public RingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RingStepTest, OneUpdate) {
  const StepCase& k = GetParam();
  Spawn(3, k.kind, 0, 0);
  Set(3, kPhase, static_cast<int32_t>(k.phase));
  Set(3, kLevel, k.level);
  Set(3, kFrame, k.frame);
  Set(3, kCountdown, k.countdown);
  Set(3, kPeriod, 5);
  Update();
  EXPECT_EQ(Get(3, kActive), k.active_after);
  EXPECT_EQ(Get(3, kPhase), k.phase_after);
  EXPECT_EQ(Get(3, kLevel), k.level_after);
  EXPECT_EQ(Get(3, kFrame), k.frame_after);
  EXPECT_EQ(Get(3, kCountdown), k.countdown_after);
}

const StepCase kStepCases[] = {
    {"SparkCountsDown", 0, 0, 40, 3, 2, 1, 0, 48, 3, 1},
    {"SparkStepsAFrameAndReloads", 0, 0, 156, 3, 0, 1, 0, 160, 4, 5},
    {"SparkFallsFromFrame31", 0, 0, 160, 30, 0, 1, 1, 160, 31, 5},
    {"SparkFadesWithoutCounting", 0, 1, 100, 31, 0, 1, 1, 92, 31, 0},
    {"FadingSparkFades", 1, 0, 20, 4, 0, 1, 0, 12, 4, 0},
    {"FadingSparkIsFreedAt0", 1, 0, 8, 4, 0, 0, 0, 0, 4, 0},
    {"FadingSparkInPhase1Only", 1, 1, 8, 4, 0, 1, 1, 8, 4, 0},
    {"FlareRisesFourFrames", 2, 0, 100, 8, 0, 1, 0, 116, 12, 5},
    {"FlareStopsAt192", 2, 0, 190, 8, 3, 1, 0, 192, 8, 2},
    {"FlareFallsPast47", 2, 0, 100, 44, 0, 1, 1, 116, 47, 5},
    {"FlareFadesAndRunsBack", 2, 1, 100, 20, 0, 1, 1, 98, 19, 5},
    // Its level gone, a flare is freed with frames left, and the frames still step.
    {"FlareFreedByItsLevel", 2, 1, 2, 20, 0, 0, 1, 0, 19, 5},
    {"FlareFreedByItsFrames", 2, 1, 100, 0, 0, 0, 1, 98, 0, 5},
    {"OtherPhasesOnlyMove", 0, 2, 100, 5, 0, 1, 2, 100, 5, 0},
    {"KindsAbove3AreLeftAlone", 4, 0, 100, 5, 0, 1, 0, 100, 5, 0},
};
INSTANTIATE_TEST_SUITE_P(Elements, RingStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return info.param.name; });

// Kinds 0 to 2 follow the owner's move and the scroll of layer 1; a flying
// shape takes only the scroll.
TEST_F(RingTest, ElementsFollowTheOwnerAndTheScroll) {
  SetWorkWord(kOwnerX, 110 * kPx);
  SetWorkWord(kOwnerLastX, 100 * kPx);
  SetWorkWord(kOwnerY, 50 * kPx);
  SetWorkWord(kOwnerLastY, 53 * kPx);
  scroll_ = 2 * kPx;
  for (uint32_t kind = 0; kind < 3; ++kind) Spawn(kind, kind, 20 * kPx, 30 * kPx);
  Spawn(3, 3, 20 * kPx, 30 * kPx);
  Update();
  for (uint32_t kind = 0; kind < 3; ++kind) {
    EXPECT_EQ(Get(kind, kX), 32 * kPx) << kind;
    EXPECT_EQ(Get(kind, kY), 27 * kPx) << kind;
  }
  EXPECT_EQ(Get(3, kX), 22 * kPx);
  EXPECT_EQ(Get(3, kY), 30 * kPx);
  EXPECT_EQ(layer_steps_, (std::vector<uint32_t>{1, 1, 1, 1}));
}

// While the module is paused the layer step gives 0: the elements keep to
// the owner only.
TEST_F(RingTest, APausedUpdateAddsNoScroll) {
  UseModuleRoutine(sym::GetLayerStep);
  Poke<int32_t>(game_block_ + Build().layer_step_words + 4, 3 * kPx);
  SetWord(sym::ModulePauseWord, 1);
  SetWorkWord(kOwnerX, 1 * kPx);
  Spawn(0, 0, 20 * kPx, 30 * kPx);
  Update();
  EXPECT_EQ(Get(0, kX), 21 * kPx);
  SetWord(sym::ModulePauseWord, 0);
  Update();
  EXPECT_EQ(Get(0, kX), 25 * kPx);
}

struct FlightCase {
  int32_t x, y;
  uint32_t angle;
  int32_t speed;
  bool stays;
};

// A flying shape moves by speed times the sine of its angle across and its
// cosine down, and leaves the ring at the bounds, x counted after the scroll
// (one pixel here).
TEST_F(RingTest, FlyingShapesLeaveAtTheBounds) {
  const FlightCase cases[] = {
      {279 * kPx - 1, 100 * kPx, 0, 0, true},
      {279 * kPx, 100 * kPx, 0, 0, false},
      {-41 * kPx + 1, 100 * kPx, 0, 0, true},
      {-41 * kPx, 100 * kPx, 0, 0, false},
      {100 * kPx, -40 * kPx + 1, 0, 0, true},
      {100 * kPx, -40 * kPx, 0, 0, false},
      {100 * kPx, 392 * kPx - 1, 0, 0, true},
      {100 * kPx, 392 * kPx, 0, 0, false},
      {100 * kPx, 392 * kPx - 2, 0, 1, false},  // a step down along the cosine
      {100 * kPx, 392 * kPx - 2, 256, 1, true},  // and one up
  };
  scroll_ = kPx;
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    const FlightCase& k = cases[i];
    Spawn(i, 3, k.x, k.y);
    Set(i, kAngle, static_cast<int32_t>(k.angle));
    Set(i, kSpeed, k.speed);
  }
  Update();
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Get(i, kActive), cases[i].stays ? 1 : 0) << i;
  }
}

TEST_F(RingTest, FlyingShapesMoveAlongTheirAngle) {
  Spawn(0, 3, 100 * kPx, 100 * kPx);
  Set(0, kAngle, 512 + 128);  // a quarter turn, low 9 bits
  Set(0, kSpeed, 3);
  Update();
  EXPECT_EQ(Get(0, kX), 103 * kPx);
  EXPECT_EQ(Get(0, kY), 100 * kPx);
  EXPECT_EQ(Get(0, kActive), 1);
}

// ---- Drawing ---------------------------------------------------------------------

constexpr uint32_t kAdditive = 0x02210000;

TEST_F(RingTest, SparksAndFlaresDrawTwoSpritesEach) {
  struct Case {
    uint32_t kind;
    int32_t frame, level;
    uint32_t first_id, first_colour, first_header;
    uint32_t second_id, second_colour, second_header;
  };
  const Case cases[] = {
      {0, 10, 100, 382, 0x00806010, kAdditive | 132 << 8, 375, kEntryColour, kAdditive | 100 << 8},
      {1, 31, 160, 403, 0x00601080, kAdditive | 192 << 8, 382, kEntryColour, kAdditive | 160 << 8},
      // The first sprite's level wraps in its byte.
      {0, 0, 240, 372, 0x00806010, kAdditive | 16 << 8, 372, kEntryColour, kAdditive | 240 << 8},
      {2, 10, 100, 45176, 0x00601080, kAdditive | 132 << 8, 45172, 0x00646464, 0x02070000},
      {2, 47, 192, 45213, 0x00601080, kAdditive | 224 << 8, 45197, 0x00C0C0C0, 0x02070000},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Spawn(7, k.kind, 40 * kPx, 50 * kPx);
    Set(7, kFrame, k.frame);
    Set(7, kLevel, k.level);
    Draw();
    ASSERT_EQ(drawn_.size(), 2u) << k.kind;
    EXPECT_EQ(drawn_[0].id, k.first_id);
    EXPECT_EQ(drawn_[0].layer, 220u);
    EXPECT_EQ(drawn_[0].x, 40 * kPx);
    EXPECT_EQ(drawn_[0].y, 50 * kPx);
    EXPECT_EQ(Colour(drawn_[0]), k.first_colour);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | k.first_header);
    EXPECT_EQ(drawn_[1].id, k.second_id);
    EXPECT_EQ(drawn_[1].layer, 221u);
    EXPECT_EQ(Colour(drawn_[1]), k.second_colour);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | k.second_header);
    EXPECT_EQ(Flagged(), 2u);
  }
}

TEST_F(RingTest, ARefusedSpriteGetsNoFinish) {
  Spawn(0, 0, 0, 0);
  Spawn(1, 2, 0, 0);
  draw_fails_ = true;
  Draw();
  EXPECT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(Flagged(), 0u);
}

TEST_F(RingTest, FlyingShapesDrawTheirSpritesUndressed) {
  struct Seen {
    uint32_t id;
    int32_t dx, dy;  // pixels
  };
  struct Case {
    int32_t shape;
    std::vector<Seen> sprites;
  };
  const Case cases[] = {
      {0, {{966, -80, 0}, {967, -56, 16}, {968, -56, 0}, {969, -64, -40}, {970, -16, -72},
           {971, 0, -88}, {972, 8, -112}}},
      {1, {{973, -32, 64}, {974, -40, 32}, {975, 24, 32}, {976, -40, -40}, {977, -40, -72},
           {978, -24, -96}, {979, -8, -96}}},
      {2, {{980, -16, 24}, {981, -32, -16}, {982, -48, -72}}},
      {3, {}},
      {-1, {}},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    Spawn(9, 3, 100 * kPx, 200 * kPx);
    Set(9, kFrame, k.shape);
    Draw();
    ASSERT_EQ(drawn_.size(), k.sprites.size()) << k.shape;
    for (size_t n = 0; n < drawn_.size(); ++n) {
      EXPECT_EQ(drawn_[n].id, k.sprites[n].id);
      EXPECT_EQ(drawn_[n].x, (100 + k.sprites[n].dx) * kPx) << drawn_[n].id;
      EXPECT_EQ(drawn_[n].y, (200 + k.sprites[n].dy) * kPx) << drawn_[n].id;
      EXPECT_EQ(drawn_[n].layer, 220u);
      EXPECT_EQ(Header(drawn_[n]), kEntryHeader);
      EXPECT_EQ(Colour(drawn_[n]), kEntryColour);
    }
  }
  EXPECT_EQ(Flagged(), 0u);
}

// Elements that are free, held (active word 2) or of a kind above 3 are
// neither drawn nor moved.
TEST_F(RingTest, OnlyActiveElementsOfKnownKindsTakePart) {
  Spawn(0, 0, 10 * kPx, 10 * kPx);
  Set(0, kActive, 0);
  Spawn(1, 0, 10 * kPx, 10 * kPx);
  Set(1, kActive, 2);
  Spawn(2, 4, 10 * kPx, 10 * kPx);
  scroll_ = kPx;
  Draw();
  Update();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_TRUE(layer_steps_.empty());
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Get(i, kX), 10 * kPx) << i;
  EXPECT_EQ(Get(1, kActive), 2);
}

// ---- Per library ----------------------------------------------------------------

struct RingBuildRow {
  const BuildDescriptor* build;
  uint32_t ring_shift;
  uint32_t flare_sprite;
};
const RingBuildRow kRingBuildRows[] = {
    {&kSelaRuzareraBuild, 0, 45166},  {&kSelaNormalBuild, 4, 45166},
    {&kTamoRuzareraBuild, 0, 45166},  {&kTamoNormalBuild, 0, 45166},
    {&kAmbrelRuzareraBuild, 0, 45373}, {&kAmbrelNormalBuild, 0, 45373},
    {&kVostikRuzareraBuild, 0, 45164}, {&kVostikNormalBuild, 0, 45164},
};

class RingBuildTest : public RingTest, public ::testing::WithParamInterface<RingBuildRow> {
 protected:
  RingBuildTest() : RingTest(*GetParam().build) {}
};

// The ring lies where the library has it, and the flare's sprites are the
// library's; the sparks' are the same everywhere.
TEST_P(RingBuildTest, RingPlaceAndSprites) {
  const RingBuildRow& row = GetParam();
  ASSERT_EQ(Element(0), work_ + 15784 + row.ring_shift);
  Spawn(0, 2, 0, 0);
  Spawn(1, 0, 0, 0);
  Set(1, kFrame, 3);
  Draw();
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[0].id, row.flare_sprite);
  EXPECT_EQ(drawn_[1].id, row.flare_sprite);
  EXPECT_EQ(drawn_[2].id, 375u);
  EXPECT_EQ(drawn_[3].id, 373u);
  // The update finds the elements at the same place.
  Update();
  EXPECT_EQ(Get(0, kLevel), 16);
  EXPECT_EQ(Get(1, kLevel), 8);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingBuildTest, ::testing::ValuesIn(kRingBuildRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
