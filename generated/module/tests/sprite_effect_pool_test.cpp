// The sprite effect pool: what a spawn writes, the velocity setter over a
// seeded sine table, the update's start, move, drift and steering in each
// library, its live-count tally, and the setters and getters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSpriteEffectBytes = 84, kSpriteEffectKinds = 8;
constexpr uint32_t kSineSeed = 0x5EED1234;
constexpr int32_t kStep = 4681;

class SpriteEffectPoolTest : public EffectPoolsTest {
 protected:
  explicit SpriteEffectPoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectPoolsTest(build) {
    FillKindTable(sym::SpriteEffectKindTable, kSpriteEffectKinds);
    uint32_t seed = kSineSeed;
    for (uint32_t a = 0; a < 512; ++a) {
      seed = seed * 1103515245u + 12345u;
      SetWord(sym::SineTable512, (seed >> 16) - 0x8000, a);
    }
    Call(sym::ResetManagerA, stage_);
  }
  uint32_t Record(uint32_t k) { return Addr(sym::SpriteEffectRecords) + kSpriteEffectBytes * k; }
  uint32_t Spawn(uint32_t kind, uint32_t parameter = 0, int32_t frame = 0) {
    return Call<uint32_t>(sym::SpawnSpriteEffect, kind, parameter, frame);
  }
  int32_t SineEntry(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a)); }
};

TEST_F(SpriteEffectPoolTest, SpawnFillsItsFieldsAndKeepsTheKindsOwnWords) {
  for (uint32_t at = 0; at < kSpriteEffectBytes; at += 4) Poke<uint32_t>(Record(0) + at, 0xA5000000 + at);
  SetSpawnPosition(Px(17), -Px(4));
  ASSERT_EQ(Spawn(0x10005, 0x20006, -7), Record(0));
  struct Field {
    uint32_t offset, value;
  };
  const Field fields[] = {
      {0, 1},         {4, 0},          {8, 0x10005},         {12, 0xFFFFFFFF},          {16, uint32_t(Px(17))},
      {20, uint32_t(-Px(4))}, {24, 0}, {28, 0},              {32, 0x20006},             {36, 0},
      {40, 0xA5000028}, {44, 0xA500002C}, {48, uint32_t(-7)}, {52, 0},                  {56, 0},
      {60, 0},        {64, 0xA5000040}, {68, 0xA5000044},    {72, 0xA5000048},          {76, 0xA500004C},
      {80, 0x00808080},
  };
  for (const Field& f : fields) EXPECT_EQ(Peek<uint32_t>(Record(0) + f.offset), f.value) << "+" << f.offset;
}

TEST_F(SpriteEffectPoolTest, ResetClearsOnlyTheInUseWords) {
  const uint32_t s = Spawn(1);
  Poke<uint32_t>(s + 72, 99);
  Call(sym::ResetManagerA, stage_ + 4);
  EXPECT_EQ(WordAt(sym::SpriteEffectStage), stage_ + 4);
  EXPECT_EQ(Peek<uint32_t>(s), 0u);
  EXPECT_EQ(Peek<uint32_t>(s + 72), 99u);
  EXPECT_EQ(WordAt(sym::SpriteEffectCount), 0u);
  EXPECT_EQ(WordAt(sym::SpriteEffectTake), 0u);
}

TEST_F(SpriteEffectPoolTest, SetsTheVelocityFromTheMaskedAngle) {
  struct Case {
    int32_t speed;
    uint32_t angle;
    uint32_t entry;  // the sine entry of vx; vy's is 128 on
  };
  const Case cases[] = {{100, 128, 128}, {100, 640, 128}, {-3, 0, 0}, {0x7FFF, 511, 511}, {7, 0xFFFFFF80, 384}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    const uint32_t s = Spawn(0);
    EXPECT_EQ(Call<uint32_t>(sym::SetVelocityFromAngleB, s, k.speed, k.angle), 1u);
    EXPECT_EQ(Peek<int32_t>(s + 36), k.speed);
    EXPECT_EQ(Peek<uint32_t>(s + 44), k.angle);
    EXPECT_EQ(Peek<int32_t>(s + 24),
              static_cast<int32_t>(static_cast<uint32_t>(SineEntry(k.entry)) * static_cast<uint32_t>(k.speed)));
    EXPECT_EQ(Peek<int32_t>(s + 28), static_cast<int32_t>(static_cast<uint32_t>(SineEntry((k.entry + 128) & 511)) *
                                                          static_cast<uint32_t>(k.speed)));
  }
  EXPECT_EQ(Call<uint32_t>(sym::SetVelocityFromAngleB, 0u, 100, 128u), 0u);
}

// In a record's first update its start runs before the move, so the move
// already uses a velocity that the start gave it; the step runs after.
TEST_F(SpriteEffectPoolTest, StartsBeforeTheFirstMoveAndStepsAfterIt) {
  const uint32_t start = NewRoutine([this](PPCContext& c, uint8_t*) {
    Poke<int32_t>(static_cast<uint32_t>(c.r3) + 24, Px(2));
    c.r3 = 1;
  });
  int32_t x_at_step = 0;
  on_step_ = [&](uint32_t record) { x_at_step = Peek<int32_t>(record + 16); };
  SetKindRow(sym::SpriteEffectKindTable, 3, start, step_);
  SetSpawnPosition(Px(10), Px(20));
  const uint32_t s = Spawn(3);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(x_at_step, Px(12));
  EXPECT_EQ(Peek<uint32_t>(s + 4), 1u);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(CallsTo(start), 1u);
  EXPECT_EQ(Peek<int32_t>(s + 16), Px(14));
  EXPECT_EQ(Peek<int32_t>(s + 20), Px(20));
}

TEST_F(SpriteEffectPoolTest, TalliesTheLiveCountEveryFrame) {
  SetWord(sym::FrameTallies, 55, 7);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(WordAt(sym::FrameTallies, 7), 0u);
  const uint32_t a = Spawn(0);
  Spawn(0);
  frees_ = {a};
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(WordAt(sym::FrameTallies, 7), 2u);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(WordAt(sym::FrameTallies, 7), 1u);
}

// Drift and steering lanes, by library: the drift words as the effect
// pool's; the lanes' target pairs at +240 + 8n, 4 bytes lower in the second
// to fourth characters' modules. The first character's normal module steers
// the x velocity toward the lane's y target (the x target only switches the
// step on).
struct SteeringRow {
  const BuildDescriptor* build;
  uint32_t drift_selected, drift_unselected, lanes;
  bool x_by_y = false;
};

class SpriteEffectSteeringTest : public SpriteEffectPoolTest, public ::testing::WithParamInterface<SteeringRow> {
 protected:
  SpriteEffectSteeringTest() : SpriteEffectPoolTest(*GetParam().build) {}
  void SetLane(uint32_t n, int32_t vx, int32_t vy) {
    Poke<int32_t>(stage_ + GetParam().lanes + 8 * n, vx);
    Poke<int32_t>(stage_ + GetParam().lanes + 8 * n + 4, vy);
  }
};

TEST_P(SpriteEffectSteeringTest, MovesByVelocityAndDriftThenSteersTowardTheLane) {
  const SteeringRow& row = GetParam();
  Poke<int32_t>(stage_ + row.drift_selected, Px(7));
  Poke<int32_t>(stage_ + row.drift_unselected, -Px(1));
  SetLane(0, Px(9), Px(9));
  SetLane(1, 0, 0);
  SetLane(2, 100, 0);
  SetLane(3, -50000, 1000);

  struct Case {
    int32_t lane, vx, vy;
    int32_t vx_after, vy_after;
    int32_t vx_after_by_y;  // where the x step compares with the y target
  };
  const Case cases[] = {
      {-1, 10, 20, 10, 20, 10},                             // no lane
      {0, 10, 20, 10 + kStep, 20 + kStep, 10 + kStep},      // targets above
      {1, 10, 20, 10, 20, 10},                              // zero targets steer nothing
      {2, 10, 20, 10 + kStep, 20, 10 - kStep},              // only vx has a target
      {2, 100, 20, 100 - kStep, 20, 100 - kStep},           // at the target it steps down
      {3, 10, 1000, 10 - kStep, 1000 - kStep, 10 + kStep},  // the y target lies above
      {4, 10, 20, 10, 20, 10},                              // past the four lanes: nothing
      {0x7FFFFFFF, 10, 20, 10, 20, 10},
      {-2, 10, 20, 10, 20, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lane);
    Call(sym::ResetManagerA, stage_);
    SetSpawnPosition(Px(50), Px(60));
    const uint32_t s = Spawn(0);
    Call<uint32_t>(sym::SetSpriteEffectLane, s, k.lane);
    Poke<int32_t>(s + 24, k.vx);
    Poke<int32_t>(s + 28, k.vy);
    Call(sym::UpdateSpriteEffects);
    EXPECT_EQ(Peek<int32_t>(s + 16), Px(50) + k.vx - Px(1));
    EXPECT_EQ(Peek<int32_t>(s + 20), Px(60) + k.vy);
    EXPECT_EQ(Peek<int32_t>(s + 24), row.x_by_y ? k.vx_after_by_y : k.vx_after);
    EXPECT_EQ(Peek<int32_t>(s + 28), k.vy_after);
  }

  // With the selector set the other drift word moves it; a velocity at its
  // target alternates around it.
  Poke<uint32_t>(stage_ + 88, 1);
  Call(sym::ResetManagerA, stage_);
  SetSpawnPosition(0, 0);
  const uint32_t s = Spawn(0);
  Call<uint32_t>(sym::SetSpriteEffectLane, s, 2);
  Poke<int32_t>(s + 24, 100);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(Peek<int32_t>(s + 16), 100 + Px(7));
  EXPECT_EQ(Peek<int32_t>(s + 24), 100 - kStep);
  Call(sym::UpdateSpriteEffects);
  EXPECT_EQ(Peek<int32_t>(s + 24), 100);
}

INSTANTIATE_TEST_SUITE_P(Builds, SpriteEffectSteeringTest,
                         ::testing::Values(SteeringRow{&kSelaRuzareraBuild, 212, 216, 240},
                                           SteeringRow{&kSelaNormalBuild, 212, 216, 240, true},
                                           SteeringRow{&kTamoRuzareraBuild, 208, 212, 236},
                                           SteeringRow{&kTamoNormalBuild, 208, 212, 236},
                                           SteeringRow{&kAmbrelRuzareraBuild, 208, 212, 236},
                                           SteeringRow{&kAmbrelNormalBuild, 208, 212, 236},
                                           SteeringRow{&kVostikRuzareraBuild, 208, 212, 236},
                                           SteeringRow{&kVostikNormalBuild, 208, 212, 236}),
                         [](const auto& info) { return std::string(info.param.build->library); });

TEST_F(SpriteEffectPoolTest, SettersWriteAGivenRecordAndReportIt) {
  struct Case {
    CodeSymbol setter;
    uint32_t offset;
  };
  const Case cases[] = {{sym::SetSpriteEffectColour, 80}, {sym::SetSpriteEffectMode, 52}, {sym::SetSpriteEffectLane, 12}};
  const uint32_t s = Spawn(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    EXPECT_EQ(Call<uint32_t>(k.setter, s, 0x87654321u), 1u);
    EXPECT_EQ(Peek<uint32_t>(s + k.offset), 0x87654321u);
    EXPECT_EQ(Call<uint32_t>(k.setter, 0u, 5u), 0u);
  }
}

TEST_F(SpriteEffectPoolTest, GettersReadTheKindsRow) {
  SetKindRow(sym::SpriteEffectKindTable, 5, 0x880E24B0, 0x880E2DA8);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteEffectStartRoutine, 5u), 0x880E24B0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSpriteEffectStepRoutine, 5u), 0x880E2DA8u);
}

}  // namespace
}  // namespace orvane::module
