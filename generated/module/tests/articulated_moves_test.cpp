#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/articulated_fixture.h"

namespace orvane::module {
namespace articulated_moves_tests {

constexpr int32_t kPx = 0x10000;

class ArticulatedMovesTest : public ArticulatedTest {
 protected:
  explicit ArticulatedMovesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ArticulatedTest(build) {
    UseGameSineTable();
    manager_ = Alloc(sizeof(TaskManager));
    record_ = manager_ + offsetof(TaskManager, main);
    Body().task_manager = manager_;
    for (uint32_t i = 0; i < 2; ++i) Arm(i).move_state = kArmParked;
    // The layers stand still, so that a straight move stays straight.
    for (uint32_t layer = 0; layer < GameBlock::kLayers; ++layer) GameBlock(game_block_).layer_step(layer) = 0;
    // Profile p: reload 2 + p, speed step 3 + p.
    for (uint32_t p = 0; p < 16; ++p) {
      SetWord(sym::BodyMoveProfileTable, 2 + p, 2 * p);
      SetWord(sym::BodyMoveProfileTable, 3 + p, 2 * p + 1);
    }
    RegisterRoutine(ThisImage(), sym::StartTask20, [this](PPCContext& c, uint8_t*) {
      ramp_parameter_ = Peek<uint32_t>(static_cast<uint32_t>(c.r5));
      c.r3 = start_task_result_;
    });
    SetWord(sym::RandomSeed, 0x12345678);
  }

  MainTaskRecord& Record() { return *gp<MainTaskRecord>(record_); }
  uint32_t MemoryWord(uint32_t offset) { return Peek<uint32_t>(Record().memory.address.get() + offset); }
  // Restarts the stand-alone record with a family's first routine.
  void Start(CodeSymbol first, std::vector<uint32_t> words = {}) {
    const uint32_t params = Alloc(kTaskParameterSize);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(params + 4 * i, words[i]);
    Call(sym::InitMainTaskRecord, manager_, Addr(first), params);
  }
  // One frame of the record's routine.
  uint32_t Frame() {
    GuestContext c = Guest();
    return c.Call<uint32_t>(Record().routine.get(), object_, manager_, record_, record_ + 16);
  }
  uint32_t Routine() { return Record().routine; }
  // The draw RandomInt(n) makes from the seed, advancing it.
  static int32_t HostDraw(uint32_t& seed, uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % (n + 1));
  }
  size_t Moves() { return CallsOf(sym::StepBodyLanding).size(); }

  uint32_t manager_ = 0, record_ = 0;
  uint32_t start_task_result_ = 3;
  uint32_t ramp_parameter_ = 0xFFFFFFFF;
};

// The move's set-up takes its profile (held to 0..15), its target and the
// half of its start distance, points the body at the target and hands over;
// the body stays where it is this frame.
TEST_F(ArticulatedMovesTest, TheMoveSetUp) {
  struct Case {
    int32_t profile;
    uint32_t row;
    int32_t speed, speed_after;
    int32_t target_dy;  // pixels below the body
    int32_t heading;
  };
  const Case cases[] = {{-3, 0, 0, 1, 80, 0}, {40, 15, 16, 16, -60, 256}, {7, 7, -2, -2, 40, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.profile);
    ArticulatedBody& b = Body();
    b.x = 50 * kPx;
    b.y = 100 * kPx;
    b.speed = k.speed;
    b.heading = 77;
    const int32_t tx = 50 * kPx + LayerOffset(0), ty = (100 + k.target_dy) * kPx;
    Start(sym::BodyMoveToTask,
          {static_cast<uint32_t>(k.profile), static_cast<uint32_t>(tx), static_cast<uint32_t>(ty)});
    ClearCalls();
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Routine(), Addr(sym::BodyMovingTask));
    EXPECT_EQ(MemoryWord(0), 0u);
    EXPECT_EQ(MemoryWord(16), static_cast<uint32_t>(tx));
    EXPECT_EQ(MemoryWord(20), static_cast<uint32_t>(ty));
    EXPECT_EQ(MemoryWord(24), 2 + k.row);
    EXPECT_EQ(MemoryWord(28), 2 + k.row);
    EXPECT_EQ(MemoryWord(32), 3 + k.row);
    EXPECT_EQ(static_cast<int32_t>(MemoryWord(36)), std::abs(k.target_dy) * kPx / 2);
    EXPECT_EQ(b.speed.get(), k.speed_after);
    EXPECT_EQ(b.heading.get(), k.heading);
    EXPECT_EQ(b.x.get(), 50 * kPx);
    EXPECT_EQ(b.y.get(), 100 * kPx);
    EXPECT_EQ(Moves(), 0u);
  }
}

// A move accelerates to half way, decelerates and, within 4 pixels or once
// its speed is spent, stops and restarts the record with the hover set-up
// at speed 4.
TEST_F(ArticulatedMovesTest, AMoveArrivesAndHovers) {
  struct Case {
    const char* name;
    int32_t target_dy;
    int32_t speed;
    bool decelerates_at_once;
    bool near_target;  // the speed lasts: it stops within 4 pixels
  };
  const Case cases[] = {
      {"close by", 3, 0, false, true}, {"far", 120, 16, false, true}, {"speed spent", 200, 20, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ArticulatedBody& b = Body();
    b.x = 60 * kPx;
    b.y = 40 * kPx;
    b.speed = k.speed;
    const int32_t ty = (40 + k.target_dy) * kPx;
    Start(sym::BodyMoveToTask, {2, static_cast<uint32_t>(60 * kPx + LayerOffset(0)), static_cast<uint32_t>(ty)});
    Frame();
    if (k.decelerates_at_once) Poke<uint32_t>(Record().memory.address.get(), 1);
    int frames = 0;
    int32_t top_speed = 0;
    while (Routine() == Addr(sym::BodyMovingTask) && frames < 2000) {
      Frame();
      ++frames;
      top_speed = std::max(top_speed, b.speed.get());
      EXPECT_EQ(b.heading.get(), 0);
    }
    ASSERT_EQ(Routine(), Addr(sym::BodyHoverSetupTask));
    if (k.target_dy == 3) {
      EXPECT_EQ(frames, 1);
    }
    EXPECT_EQ(b.speed.get(), 0);
    EXPECT_EQ(Record().initial.get(), Addr(sym::BodyHoverSetupTask));
    EXPECT_EQ(Record().memory.address.get(), 0u);
    const int32_t miss = std::abs(b.y.get() - ty);
    if (k.near_target) {
      EXPECT_LT(miss, 4 * kPx);
    } else {
      EXPECT_GE(miss, 4 * kPx);
    }
    if (k.target_dy == 120) {
      EXPECT_GT(top_speed, 16);
    }

    const int32_t x = b.x, y = b.y;
    uint32_t seed = WordAt(sym::RandomSeed);
    const int32_t r1 = HostDraw(seed, 48), r2 = HostDraw(seed, 24);
    Frame();
    EXPECT_EQ(Routine(), Addr(sym::BodyHoverTask));
    EXPECT_EQ(b.speed.get(), 4);
    EXPECT_EQ(b.x.get(), x);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(static_cast<int32_t>(MemoryWord(8)), x);
    EXPECT_EQ(static_cast<int32_t>(MemoryWord(12)), y);
    EXPECT_EQ(static_cast<int32_t>(MemoryWord(16)), x + (r1 - 24) * kPx);
    EXPECT_EQ(static_cast<int32_t>(MemoryWord(20)), y + (r2 - 12) * kPx);
  }
}

// While accelerating the heading points at the target every frame; once
// decelerating it stays as it was.
TEST_F(ArticulatedMovesTest, TheHeadingSnapsOnlyWhileAccelerating) {
  uint32_t answer = 10;
  RegisterRoutine(ThisImage(), sym::AngleStep, [&answer](PPCContext& c, uint8_t*) { c.r3 = answer; });
  Body().speed = 16;
  Start(sym::BodyMoveToTask, {0, static_cast<uint32_t>(500 * kPx), static_cast<uint32_t>(400 * kPx)});
  Frame();
  answer = 20;
  Frame();
  EXPECT_EQ(Body().heading.get(), 20);
  EXPECT_EQ(MemoryWord(0), 0u);
  Poke<uint32_t>(Record().memory.address.get(), 1);  // decelerating
  answer = 30;
  Frame();
  EXPECT_EQ(Body().heading.get(), 20);
}

// Hovering turns the body by at most 4 toward its target, taken in screen or
// layer coordinates by the hover flag, and draws a new target around home
// within 16 pixels of the old one.
TEST_F(ArticulatedMovesTest, Hovering) {
  struct Case {
    const char* name;
    int32_t in_layer;
    int32_t target_dx;  // pixels from the body, layer coordinates
    int32_t heading, heading_after;
    bool redraws;
  };
  const Case cases[] = {
      {"screen target far", 0, 40, 120, 124, false},
      {"screen target near", 0, 16, 128, 128, true},
      {"layer target far", 1, 40, 120, 124, false},
      {"layer target near", 1, 10, 128, 128, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ArticulatedBody& b = Body();
    b.x = 100 * kPx;
    b.y = 100 * kPx;
    b.speed = 0;
    b.hover_in_layer = k.in_layer;
    Start(sym::BodyHoverSetupTask, {0});
    Frame();
    b.heading = k.heading;
    const int32_t tx = (100 + k.target_dx) * kPx + (k.in_layer ? 0 : LayerOffset(0));
    Poke<int32_t>(Record().memory.address.get() + 16, tx);
    Poke<int32_t>(Record().memory.address.get() + 20, 100 * kPx);
    const uint32_t seed_before = WordAt(sym::RandomSeed);
    uint32_t seed = seed_before;
    const int32_t r1 = HostDraw(seed, 48), r2 = HostDraw(seed, 24);
    ClearCalls();
    Frame();
    EXPECT_EQ(Moves(), 1u);
    EXPECT_EQ(b.heading.get(), k.heading_after);
    if (k.redraws) {
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      EXPECT_EQ(static_cast<int32_t>(MemoryWord(16)), 100 * kPx + (r1 - 24) * kPx);
      EXPECT_EQ(static_cast<int32_t>(MemoryWord(20)), 100 * kPx + (r2 - 12) * kPx);
    } else {
      EXPECT_EQ(WordAt(sym::RandomSeed), seed_before);
      EXPECT_EQ(static_cast<int32_t>(MemoryWord(16)), tx);
    }
  }
}

// The retreat waits for the drift to run out, pauses, then runs off at speed
// 13 along heading 256 with a drift of 48 and starts the ramp of the phase
// rate toward 15; without a free task record it runs off all the same.
TEST_F(ArticulatedMovesTest, TheRetreat) {
  for (const uint32_t started : {3u, 0u}) {
    SCOPED_TRACE(started);
    start_task_result_ = started;
    ArticulatedBody& b = Body();
    b.drift_speed = 3;
    b.drift_heading = 0;
    b.speed = 9;
    b.heading = 5;
    b.part_phase_rate_target = 0;
    Start(sym::BodyRetreatSetupTask);
    ClearCalls();
    Frame();
    EXPECT_EQ(Moves(), 0u);
    EXPECT_EQ(Routine(), Addr(sym::BodyRetreatTask));
    EXPECT_EQ(b.speed.get(), 1);
    EXPECT_EQ(b.heading.get(), 256);
    EXPECT_EQ(MemoryWord(0), 0u);

    int frame = 0;
    int drift_out = -1;
    while (MemoryWord(0) != 2 && frame < 100) {
      Frame();
      ++frame;
      if (drift_out < 0 && b.drift_speed.get() == 0) drift_out = frame;
      if (MemoryWord(0) == 2) break;
      EXPECT_EQ(b.speed.get(), 1);
    }
    EXPECT_EQ(drift_out, 3);
    EXPECT_EQ(frame, drift_out + 17);
    EXPECT_EQ(b.speed.get(), 13);
    EXPECT_EQ(b.part_phase_rate_target.get(), 15);
    EXPECT_EQ(b.drift_heading.get(), 256);
    EXPECT_EQ(b.drift_speed.get(), 47);  // 48, less this frame's decay
    const auto ramps = CallsOf(sym::StartTask20);
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_EQ(ramps[0].r[0], manager_);
    EXPECT_EQ(ramps[0].r[1], Addr(sym::RampPartPhaseRateTask));
    EXPECT_EQ(ramp_parameter_, 0u);
    EXPECT_EQ(Moves(), static_cast<size_t>(frame));
    Frame();
    EXPECT_EQ(MemoryWord(0), 2u);
    EXPECT_EQ(CallsOf(sym::StartTask20).size(), 1u);
  }
}

// The drift family takes no memory: its set-up hands over and its task
// moves the body every frame.
TEST_F(ArticulatedMovesTest, TheDrift) {
  Body().speed = 16;
  Body().heading = 0;
  Start(sym::BodyDriftSetupTask);
  Frame();
  EXPECT_EQ(Routine(), Addr(sym::BodyDriftTask));
  EXPECT_EQ(Moves(), 0u);
  EXPECT_EQ(Record().memory.address.get(), 0u);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Moves(), 1u);
  EXPECT_EQ(Body().y.get(), 16 * 4096);
}

// Without task memory a routine stays idle for the frame: it neither moves
// the body nor hands over, and runs again with the next frame.
TEST_F(ArticulatedMovesTest, WithoutTaskMemoryTheRecordIdles) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemoryUnits, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  for (const CodeSymbol routine : {sym::BodyMoveToTask, sym::BodyMovingTask, sym::BodyHoverSetupTask,
                                   sym::BodyHoverTask, sym::BodyRetreatSetupTask, sym::BodyRetreatTask}) {
    SCOPED_TRACE(Addr(routine));
    Body().speed = 5;
    Body().heading = 3;
    Body().x = 10 * kPx;
    Start(routine, {1, static_cast<uint32_t>(80 * kPx), static_cast<uint32_t>(90 * kPx)});
    ClearCalls();
    for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Routine(), Addr(routine));
    EXPECT_EQ(Moves(), 0u);
    EXPECT_EQ(Body().speed.get(), 5);
    EXPECT_EQ(Body().heading.get(), 3);
    EXPECT_EQ(Body().x.get(), 10 * kPx);
    EXPECT_EQ(CallsOf(sym::AllocTaskMemoryUnits).size(), 2u);
  }
}

// The target's screen x is taken to the body's layer by the module's layer
// offsets, at +224 in the first character's modules and +220 in the others.
class ArticulatedMovesBuildTest : public ArticulatedMovesTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ArticulatedMovesBuildTest() : ArticulatedMovesTest(*GetParam()) {}
};

TEST_P(ArticulatedMovesBuildTest, TheLayerOffsetOfTheModule) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t offsets;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 224},   {&kSelaNormalBuild, 224},     {&kTamoRuzareraBuild, 220},
      {&kTamoNormalBuild, 220},     {&kAmbrelRuzareraBuild, 220}, {&kAmbrelNormalBuild, 220},
      {&kVostikRuzareraBuild, 220}, {&kVostikNormalBuild, 220},
  };
  const Row& row = LibraryRow(rows, GetParam());
  for (uint32_t offset = 200; offset < 240; offset += 4) SetGameWord(offset, 0);
  SetGameWord(row.offsets + 4, static_cast<uint32_t>(30 * kPx));
  Body().layer = 1;
  Body().x = 0;
  Body().y = 0;
  Start(sym::BodyMoveToTask, {0, static_cast<uint32_t>(30 * kPx), static_cast<uint32_t>(40 * kPx)});
  Frame();
  EXPECT_EQ(static_cast<int32_t>(MemoryWord(36)), 20 * kPx);
  EXPECT_EQ(Body().heading.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ArticulatedMovesBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace articulated_moves_tests
}  // namespace orvane::module
