// Part-layout library C: the layout routine and mover on a synthetic work
// area, and the motion chains on the owner's task manager, whose task
// memory can be made to run out.

#include "generated/module/composites/part_layout_c.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Coordinates carry 16 fraction bits, so kUnit is one whole unit. Sines peak at 4096, so a speed
// of 1 along an axis moves 4096, a sixteenth of a unit, per frame.
constexpr int32_t kUnit = 0x10000;

// Tests write the work area through W(), run the routine under test by Layout(), Move() or
// Frame(), and read the area back. Routines outside the part library are replaced by stubs that
// record their arguments, so a test can check what was spawned or released as well as what moved.
class PartLayoutCTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x13579BDF;
  static constexpr int32_t kLayer = 1;
  static constexpr int32_t kDrift = 3 * kUnit;

  // The build is a parameter so that the per-library suite below can run the same setup on each
  // image.
  explicit PartLayoutCTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    // A full turn is 512 steps, so the table holds one whole period: entry 0 is 0, entry 128 is
    // 4096 and entry 384 is -4096.
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    // Each entry encodes its own index, so a speed read back names the entry used: 105 can only be
    // entry 5, and 123 the last one.
    for (uint32_t n = 0; n < 24; ++n) SetWord(sym::DistanceSpeedTable, 100 + n, n);
    // The profiles are pairs of reload and step. Profile n gives 10 + n and n, so profile 4 reads
    // as 14 and 4, and both halves show which row was picked.
    for (uint32_t n = 0; n < 16; ++n) {
      SetWord(sym::ApproachProfileTableC, 10 + n, 2 * n);
      SetWord(sym::ApproachProfileTableC, n, 2 * n + 1);
    }
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t block = Alloc(1024);
    SetWord(sym::GameBlockPointer, block);
    game_block_ = block;

    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    area_ = Alloc(sizeof(PartLayoutAreaC));
    owner_->work_address = area_;
    W().owner = owner_.address();
    W().layer = kLayer;
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    record_ = manager_ + offsetof(TaskManager, main);

    // The stub reads aim_ at call time, so a test can change the aim between two layouts.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });
    // The first pair of registers is the point aimed at and the second pair the point aimed from,
    // the same order HeadingOf takes.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = HeadingOf(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<int32_t>(ctx.r6));
    });
    // The creation words are copied during the call because they are shared memory that a later
    // spawn may overwrite. With pool_full_ set the stub returns 0, as for a spawn that found no
    // room.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& spawn = Creation(Guest());
      puffs_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), spawn.x.get(), spawn.y.get(),
                        spawn.kind.get(), static_cast<int32_t>(spawn.number.get())});
      ctx.r3 = pool_full_ ? 0 : Alloc(256);
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle);
    // Keeps three registers and then the eleven parameter words that the fourth points at, so
    // parameter word i is entry 3 + i. They are copied now because the caller's memory need not
    // outlive the call.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      std::vector<int32_t> words = {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                                    static_cast<int32_t>(ctx.r5)};
      for (uint32_t i = 0; i < 11; ++i) words.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      released_.push_back(words);
    });
    RegisterRoutine(ThisImage(), sym::RemoveObjectEmitter);
  }

  static int32_t SineOf(uint32_t a) {
    return static_cast<int32_t>(std::lround(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
  }
  static int32_t CosOf(uint32_t a) { return SineOf(a + 128); }
  // The heading from point 2 toward point 1, rounded to the nearest unit.
  static uint32_t HeadingOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Both coordinates become doubles before the subtraction, so far apart points cannot overflow.
    // With dx as the first argument of atan2, heading 0 is +y, 128 is +x and 256 is -y. The mask
    // folds negatives: -128 becomes 384.
    const double dx = (static_cast<double>(x1) - x2) / kUnit, dy = (static_cast<double>(y1) - y2) / kUnit;
    return static_cast<uint32_t>(std::lround(std::atan2(dx, dy) * 256 / std::numbers::pi)) & 511;
  }

  PartLayoutAreaC& W() { return *gp<PartLayoutAreaC>(area_); }
  MainTaskRecord& Record() { return *gp<MainTaskRecord>(record_); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  void Pause(bool paused) { SetWord(sym::ModulePauseWord, paused ? 1 : 0); }
  // The body's layer drifts by kDrift a frame (no drift otherwise).
  void Drift() { GameBlock(game_block_).layer_step(kLayer) = kDrift; }
  void Layout() { Call(sym::LayoutPartsC, area_); }
  void Move() { Call(sym::MovePartLayoutC, area_); }

  // Starts the main task record on `starter` with parameter words `p`, as
  // the enemy's code does.
  void Start(CodeSymbol starter, std::initializer_list<uint32_t> p = {}) {
    // An empty list passes a null parameter pointer. Nothing of the starter has run when this
    // returns; it runs on the next Frame().
    Call(sym::InitMainTaskRecord, manager_, Addr(starter), p.size() == 0 ? 0u : Words(p));
  }
  void Frame() { Call(sym::RunTasks, owner_.address(), manager_); }
  uint32_t Routine() { return Record().routine.get(); }
  // The address is read from the record on each call, since a chained starter may leave the record
  // with another block. Do not keep the result across a change of motion.
  gp<be<int32_t>> Block() { return gp<be<int32_t>>(Record().memory.address.get()); }
  // Every unit of the task memory taken, or given back.
  void FillTaskMemory(bool full) { std::memset(HostOf(Addr(sym::TaskMemoryMap)), full ? 1 : 0, 400); }

  // One recorded spawn. kind and layer come from the call's registers, the other fields from the
  // creation words, so tests can compare the two sources.
  struct Puff {
    uint32_t kind;
    int32_t layer, x, y;
    uint32_t aux;
    int32_t spawn_layer;
  };

  gp<ObjectRecord> owner_;
  uint32_t game_block_ = 0, area_ = 0, manager_ = 0, record_ = 0;
  // 256 is straight along -y.
  uint32_t aim_ = 256;
  bool pool_full_ = false;
  std::vector<Puff> puffs_;
  // One entry per release: three register values, then eleven parameter words.
  std::vector<std::vector<int32_t>> released_;
};

// ---- layout ------------------------------------------------------------------

TEST_F(PartLayoutCTest, KicksDecayByTwoAndStop) {
  // moving_calls counts the calls that still move the point.
  struct Row {
    int32_t speed;
    int32_t moving_calls;
  };
  // Speed 48 runs 48, 46 down to 2, which is 24 calls and a sum of 600. The odd speeds 1 and 3
  // check that the decay stops at 0 and does not step past it to -1.
  for (const Row& row : {Row{48, 24}, Row{1, 1}, Row{3, 2}}) {
    SCOPED_TRACE(row.speed);
    W().x = 0;
    W().second_y = 0;
    W().kick_speed = row.speed;
    W().kick_heading = 128 + 512;  // the heading's low 9 bits count
    W().second_kick_speed = row.speed;
    // Heading 0 moves along +y as 128 does along +x, both by 4096 per unit of speed, so one
    // expected sum serves both points.
    W().second_kick_heading = 0;
    int32_t expected = 0;
    for (int32_t k = row.speed, n = 0; n < row.moving_calls; ++n, k -= 2) expected += k * 4096;
    // The three extra calls show that a spent kick adds nothing more.
    for (int32_t n = 0; n < row.moving_calls + 3; ++n) Layout();
    EXPECT_EQ(W().x.get(), expected);
    EXPECT_EQ(W().second_y.get(), expected);
    EXPECT_EQ(W().kick_speed.get(), 0);
    EXPECT_EQ(W().second_kick_speed.get(), 0);
  }
}

TEST_F(PartLayoutCTest, DriftMovesAnchorAndTrailUnlessPausedAndTheTrailTakesEveryFrame) {
  // Every point gets its own x, so the shift by one place can be read off: after the layout, point
  // i must hold old point i - 1 plus the drift.
  for (uint32_t i = 0; i < PartLayoutAreaC::kTrail; ++i) {
    W().trail[i].x = static_cast<int32_t>(i) * kUnit;
    W().trail[i].y = 7;
  }
  W().x = 100 * kUnit;
  W().y = 50 * kUnit;
  Drift();
  Layout();
  EXPECT_EQ(W().x.get(), 100 * kUnit + kDrift);
  EXPECT_EQ(W().trail[0].x.get(), W().x.get());
  EXPECT_EQ(W().trail[0].y.get(), 50 * kUnit);
  EXPECT_EQ(W().trail[1].x.get(), kDrift);  // old point 0, drifted
  // The last slot now holds old point 70; old point 71 has dropped off the end.
  EXPECT_EQ(W().trail[71].x.get(), 70 * kUnit + kDrift);

  // Standing still (paused: no drift) the trail still takes a point each
  // frame, until all 72 are the anchor.
  Pause(true);
  // Each call puts the anchor at point 0 and pushes the rest back one place, so 72 calls are
  // enough to replace the whole trail.
  for (int n = 0; n < 72; ++n) Layout();
  for (const TrailPointC& p : W().trail) {
    EXPECT_EQ(p.x.get(), 100 * kUnit + kDrift);
    EXPECT_EQ(p.y.get(), 50 * kUnit);
  }
}

TEST_F(PartLayoutCTest, PartsKeepFiveFramesOfHistoryAndSwayByTheirRows) {
  // Distinct phases and layers tell the parts apart, and the non-zero sways show whether a row
  // adds to the old value or replaces it.
  for (uint32_t i = 0; i < PartLayoutAreaC::kBodyParts; ++i) {
    BodyPartRecordC::Slot& s = W().parts[i].slots[0];
    s.phase = 10 * i;
    s.sway_x = 1000;
    s.sway_y = 2000;
    s.smoke_layer = static_cast<int32_t>(i);
  }
  Layout();
  struct Row {
    uint32_t part;
    int32_t dx, dy;  // from the new phase p
  };
  // The phase advances by 6 before it is used, so part 3 goes from 30 to 36 and sways by the sine
  // and cosine of 36.
  const auto p = [](uint32_t part) { return (10 * part + 6) & 511; };
  const Row rows[] = {
      {0, 0, 64 * CosOf(p(0))},
      {1, 0, 32 * CosOf(p(1))},
      {3, -16 * SineOf(p(3)), 64 * CosOf(p(3))},
      {13, 14 * SineOf(p(13)), 56 * CosOf(p(13))},
      {14, 68 * SineOf(p(14)) / 3, 34 * CosOf(p(14))},
      {17, -(68 * SineOf(p(17))) / 3, 34 * CosOf(p(17))},
      {19, -16 * SineOf(p(19)), 64 * CosOf(p(19)) / 3},
      {20, 0, 48 * CosOf(p(20))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.part);
    const BodyPartRecordC& part = W().parts[row.part];
    EXPECT_EQ(part.slots[0].phase.get(), p(row.part));
    EXPECT_EQ(part.slots[0].sway_x.get(), 1000 + row.dx);
    EXPECT_EQ(part.slots[0].sway_y.get(), 2000 + row.dy);
    // Slot 0 is the new frame and slot 1 the one before it, so slot 1 must still show the phase
    // from before the advance.
    EXPECT_EQ(part.slots[1].phase.get(), 10 * row.part);  // the frame before
    EXPECT_EQ(part.slots[1].smoke_layer.get(), static_cast<int32_t>(row.part));
  }
  // The last part hangs by its phase, which does not advance.
  const BodyPartRecordC::Slot& hanging = W().parts[22].slots[0];
  // Part 22 started at phase 10 * 22 and keeps it. Its vertical sway replaces the old 2000 instead
  // of adding to it, which is why a second layout gives the same value.
  EXPECT_EQ(hanging.phase.get(), 220u);
  EXPECT_EQ(hanging.sway_x.get(), 1000);
  EXPECT_EQ(hanging.sway_y.get(), -1920 * SineOf(220));
  Layout();
  EXPECT_EQ(hanging.sway_y.get(), -1920 * SineOf(220));
  // Two layouts have moved part 0's first phase, 0, from slot 0 to slot 2.
  EXPECT_EQ(W().parts[0].slots[2].phase.get(), 0u);
}

TEST_F(PartLayoutCTest, BodyAnimationStepsByKind) {
  struct Row {
    int32_t kind, frame, expected;  // after three calls from countdown 0
  };
  // Kinds 0 and 7 wrap from frame 15 to 0 and kind 2 from 7 to 0, while kind 5 steps from 3 to 4.
  // Kinds -1, 1, 6 and 8 leave the frame alone.
  const Row rows[] = {
      {0, 15, 0}, {5, 3, 4}, {7, 15, 0}, {2, 7, 0}, {2, 5, 6}, {1, 3, 3}, {8, 3, 3}, {-1, 3, 3}, {6, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    UnitPartRecord& body = W().elements[19];
    body.anim_state = row.kind;
    body.anim_frame = row.frame;
    // From a countdown of 2 the three calls below bring exactly one step, so an expected frame
    // differs from its start by one step or a wrap.
    body.frame_countdown = 2;
    for (int n = 0; n < 3; ++n) Layout();
    EXPECT_EQ(body.anim_frame.get(), row.expected);
  }
}

TEST_F(PartLayoutCTest, ElementsTurnTowardTheTargetInsideTheirRanges) {
  struct Row {
    uint32_t element;
    int32_t mode, hold;
    uint32_t aim, angle;
    uint32_t expected_angle;
    int32_t expected_frame;
  };
  // An angle turns by at most 2 per call and stops on the held aim: 319 goes to 320, not 321. For
  // elements 16 and 17 the frame is the angle's distance from 256 divided by 6, so 320 and 192
  // both give 10, and 100 on element 16 gives -156 / 6 = -26.
  const Row rows[] = {
      {16, 0, 0, 256, 98, 100, -26},                                // still turning into 256..320
      {16, 0, 0, 400, 319, 320, 10},                                // the aim held at 320
      {17, 0, 0, 100, 193, 192, 10},                                // the aim held at 192
      {17, 0, 0, 256, 250, 252, 0},  {17, 0, 1, 100, 250, 250, 5},  // aim disabled: the frame stays
      {0, 2, 0, 100, 200, 198, 1},                                  // animates and aims
      {0, 2, 1, 100, 200, 200, 1},                                  // animates only
      {0, 0, 0, 100, 200, 200, 5},                                  // neither
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.element * 100 + row.aim);
    UnitPartRecord& e = W().elements[row.element];
    e.anim_state = row.mode;
    e.hold_flag = row.hold;
    e.turn_angle = row.angle;
    e.anim_frame = 5;
    // A countdown of 0 makes an animation step due on this very call.
    e.frame_countdown = 0;
    aim_ = row.aim;
    Layout();
    EXPECT_EQ(e.turn_angle.get(), row.expected_angle);
    // Element 0 animates by mode and not by angle: mode 2 steps frame 5 to 6, mode 0 keeps it.
    if (row.element == 0) {
      EXPECT_EQ(e.anim_frame.get(), row.mode == 2 ? 6 : 5);
    } else {
      EXPECT_EQ(e.anim_frame.get(), row.expected_frame);
    }
  }
}

TEST_F(PartLayoutCTest, ArmStartsAboveTheAnchorAndHangsTowardTheTrail) {
  W().x = 120 * kUnit;
  W().y = 200 * kUnit;
  W().arm_control = 1;
  // These two sways enter the arm divided by 10 with truncation: 95 gives 9 at its root and -47
  // gives -4 at its hand. Their sum is the bend of 5 expected below.
  W().parts[2].slots[0].sway_y = 95;  // slot 1 after the history step
  W().parts[1].slots[0].sway_y = -47;
  Layout();

  const ArmRecordC& arm = W().arm;
  EXPECT_EQ(W().arm_control.get(), 2);
  // The trail's point 18 is the anchor too (the trail took it this frame
  // only at point 0; the rest are 0): the goal is (0, -128 units).
  const uint32_t heading = HeadingOf(0, -0x800000, 120 * kUnit, 200 * kUnit - 0x380000);
  EXPECT_EQ(arm.hand_heading.get(), heading);
  EXPECT_EQ(arm.hand_speed.get(), 123);  // far: the table's last entry
  // The hand starts 56 units above the anchor and takes one step of the table speed along its
  // heading within the same call.
  const int32_t hx = 120 * kUnit + 123 * SineOf(heading);
  const int32_t hy = 200 * kUnit - 0x380000 + 123 * CosOf(heading);
  EXPECT_EQ(arm.hand_x.get(), hx);
  EXPECT_EQ(arm.hand_y.get(), hy);

  // Control points are whole units. The root lies 88 units above the anchor, and the 9 is only a
  // fraction there: 112 units plus 9 / 65536 truncates to 112.
  const int32_t q0x = 120, q0y = (200 * kUnit + 9 - 0x580000) / kUnit;
  const int32_t q3x = hx / kUnit, q3y = (hy - 4) / kUnit;
  EXPECT_EQ(arm.control[0][0].get(), q0x);
  EXPECT_EQ(arm.control[0][1].get(), q0y);
  EXPECT_EQ(arm.control[3][0].get(), q3x);
  EXPECT_EQ(arm.control[3][1].get(), q3y);
  EXPECT_EQ(arm.bend.get(), 5);
  // This heading is taken between the truncated control points, not the full positions, so it can
  // differ from the hand's own heading.
  const uint32_t g = HeadingOf(q3x * kUnit, q3y * kUnit, q0x * kUnit, q0y * kUnit);
  // The curve's direction halves the distance from straight up: a heading of 200 becomes 228, and
  // 300 becomes 278.
  const uint32_t m = g <= 256 ? 256 - (256 - g) / 2 : 256 + (g - 256) / 2;
  const int32_t dx = std::abs(q3x - q0x), dy = std::abs(q3y - q0y);
  // The length is an estimate without a square root, the larger side plus half the smaller: sides
  // of 30 and 40 give 55, not 50.
  const int32_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
  // A scale of 720 / 100 times 4096 / 65536 is 0.45, so for a length of 100 the first inner point
  // lies up to 45 units from the root. The 1200 of the second inner point gives 75.
  EXPECT_EQ(arm.control[1][0].get(), q0x + SineOf(m) * (d * 720 / 100) / kUnit);
  EXPECT_EQ(arm.control[1][1].get(), q0y + CosOf(m) * (d * 720 / 100) / kUnit);
  EXPECT_EQ(arm.control[2][0].get(), q0x + SineOf(m) * (d * 1200 / 100) / kUnit);
  EXPECT_EQ(arm.control[2][1].get(), q0y + CosOf(m) * (d * 1200 / 100) / kUnit);

  // An arm that is off is left alone.
  W().arm_control = 0;
  const int32_t before = arm.hand_x.get();
  Layout();
  EXPECT_EQ(arm.hand_x.get(), before);
}

TEST_F(PartLayoutCTest, SeekSpeedComesFromTheDistanceTable) {
  struct Row {
    int32_t dx;
    int32_t speed;
  };
  const uint32_t speed = Alloc(8), heading = speed + 4;
  // The distance in whole units picks the entry and its fraction is dropped, so 5 units and a bit
  // read entry 5. Beyond 23 units the last entry holds. INT32_MIN has no positive counterpart in
  // 32 bits and must still count as far away.
  for (const Row& row :
       {Row{0, 100}, Row{5 * kUnit + 1, 105}, Row{23 * kUnit, 123}, Row{400 * kUnit, 123}, Row{INT32_MIN, 123}}) {
    SCOPED_TRACE(row.dx);
    // A marker value: with a null heading pointer the routine must leave this word untouched.
    Poke<uint32_t>(heading, 0xDEAD);
    Call(sym::SeekSpeedByDistance, row.dx, 0, 0, 0, speed, 0u);
    EXPECT_EQ(Peek<int32_t>(speed), row.speed);
    EXPECT_EQ(Peek<uint32_t>(heading), 0xDEADu);
  }
  Call(sym::SeekSpeedByDistance, 0, 10 * kUnit, 0, 0, speed, heading);
  // The first point lies 10 units along +y from the second, which is heading 0.
  EXPECT_EQ(Peek<uint32_t>(heading), 0u);
}

TEST_F(PartLayoutCTest, MoverMovesBothPointsAndAFollowingSecondPointStaysInTheWorld) {
  W().speed = 2;
  W().heading = 128;
  W().second_speed = 3;
  W().second_heading = 0;
  Move();
  EXPECT_EQ(W().x.get(), 2 * 4096);
  EXPECT_EQ(W().second_y.get(), 3 * 4096);
  W().second_follows = 1;
  Drift();
  Move();
  // The anchor moved by 2·4096 and drifted; the second point gave back the
  // move but not the drift.
  EXPECT_EQ(W().x.get(), 4 * 4096 + kDrift);
  // The second point is an offset from the anchor. Taking the anchor's own step off again keeps it
  // in place in the world, while its own speed still carries it along y.
  EXPECT_EQ(W().second_x.get(), -2 * 4096);
  EXPECT_EQ(W().second_y.get(), 6 * 4096);
  // With no speed and no following, the second point must stay put even though the anchor goes on
  // moving.
  W().second_speed = 0;
  W().second_follows = 0;
  Move();
  EXPECT_EQ(W().second_y.get(), 6 * 4096);
}

// ---- approach and wander -------------------------------------------------------

TEST_F(PartLayoutCTest, ApproachStarterPreparesTheBlockAndTheBox) {
  struct Row {
    int32_t profile;
    int32_t speed, expected_speed;
    int32_t reload, step;
  };
  // The profile number is held to 0..15: -3 reads profile 0 and 99 reads profile 15, with reload
  // 25 and step 15. A speed of 0 is raised to 1, while 5 is kept.
  for (const Row& row : {Row{-3, 0, 1, 10, 0}, Row{99, 5, 5, 25, 15}, Row{4, 0, 1, 14, 4}}) {
    SCOPED_TRACE(row.profile);
    W().x = 0;
    W().y = 0;
    W().speed = row.speed;
    Start(sym::StartMotionApproachC,
          {static_cast<uint32_t>(row.profile), 40 * kUnit, 30 * kUnit, 16 * kUnit, 4 * kUnit});
    Frame();
    EXPECT_EQ(Routine(), Addr(sym::MotionApproachC));
    EXPECT_EQ(W().speed.get(), row.expected_speed);
    EXPECT_EQ(W().heading.get(), HeadingOf(40 * kUnit, 30 * kUnit, 0, 0));
    EXPECT_EQ(W().x.get(), 0);  // the starter does not move the body
    const gp<be<int32_t>> m = Block();
    EXPECT_EQ(m[0].get(), 0);
    EXPECT_EQ(m[4].get(), 40 * kUnit);
    EXPECT_EQ(m[5].get(), 30 * kUnit);
    EXPECT_EQ(m[6].get(), row.reload);
    EXPECT_EQ(m[7].get(), row.reload);
    EXPECT_EQ(m[8].get(), row.step);
    // Half the starting distance, by the same estimate as the arm's: 40 + 30 / 2 is 55, so the
    // word holds 27.5 units.
    EXPECT_EQ(m[9].get(), (40 * kUnit + 15 * kUnit) / 2);
    const WanderBoxC& box = W().wander_box();
    // The last two parameters are half extents, stored as a box of plus and minus each and
    // relative to the target.
    EXPECT_EQ(box.largest_x.get(), 16 * kUnit);
    EXPECT_EQ(box.smallest_x.get(), -16 * kUnit);
    EXPECT_EQ(box.largest_y.get(), 4 * kUnit);
    EXPECT_EQ(box.smallest_y.get(), -4 * kUnit);
  }
}

TEST_F(PartLayoutCTest, ApproachArrivesAndTheRecordWandersAroundTheTarget) {
  W().x = 0;
  W().y = 0;
  Start(sym::StartMotionApproachC, {4, 0, 60 * kUnit, 8 * kUnit, 2 * kUnit});
  Frame();
  // What the heap unit held before: the wander block reuses it.
  Poke<uint32_t>(Record().memory.address.get() + 48, 0xFFFFFFFF);
  bool decelerated = false;
  int frames = 0;
  // The frame cap makes a motion that does not arrive fail the check below instead of hanging the
  // test.
  while (Routine() != Addr(sym::MotionWanderC) && frames < 2000) {
    Frame();
    ++frames;
    if (Routine() == Addr(sym::MotionApproachC) && Block()[0].get() == 1) decelerated = true;
  }
  ASSERT_EQ(Routine(), Addr(sym::MotionWanderC));
  EXPECT_TRUE(decelerated);
  // The approach chains by installing the wander's starter, which then put its motion in the
  // record.
  EXPECT_EQ(Record().initial.get(), Addr(sym::StartMotionWanderC));
  EXPECT_EQ(W().speed.get(), 3);
  const gp<be<int32_t>> m = Block();
  EXPECT_EQ(m[4].get(), 0);
  EXPECT_EQ(m[5].get(), 60 * kUnit);
  // The heading word and the flag byte after it were filled with ones above, so zeros here prove
  // that the starter clears them in reused memory.
  EXPECT_EQ(Peek<uint16_t>(Record().memory.address.get() + 48), 0u);
  EXPECT_EQ(Peek<uint8_t>(Record().memory.address.get() + 50), 0u);
  EXPECT_EQ(W().wander_box().largest_x.get(), 8 * kUnit);
  EXPECT_EQ(W().wander_box().smallest_y.get(), -2 * kUnit);
}

TEST_F(PartLayoutCTest, ApproachFramesSpeedUpOnlyWhenAimedAndSlowDownNearTheTarget) {
  struct Row {
    const char* what;
    int32_t state;
    uint32_t heading;
    int32_t countdown, target_y, half;
    int32_t expected_state;
    uint32_t expected_heading;
    int32_t expected_countdown, expected_speed;
  };
  // The first row turns by 4, from 256 to 252, and reloads its countdown without gaining speed. In
  // the third the countdown falls from 5 to 3 in one frame, as the change of state and the slowing
  // both take their turn. In the last, 2 - 5 = -3 marks an arrival.
  const Row rows[] = {
      {"turn above 63: reload, no rise", 0, 256, 0, 100 * kUnit, 10 * kUnit, 0, 252, 9, 2},
      {"aimed: the speed rises", 0, 0, 0, 100 * kUnit, 10 * kUnit, 0, 0, 9, 7},
      {"within 8 units: slows down on the same frame", 0, 0, 5, 6 * kUnit, 0, 1, 0, 3, 2},
      {"slowing down: the heading holds", 1, 100, 0, 100 * kUnit, 10 * kUnit, 1, 100, 9, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    W().x = 0;
    W().y = 0;
    // The parameters only serve to get a block; its words are then set by hand to put the motion
    // in the state under test.
    Start(sym::StartMotionApproachC, {0, 0, 0, 0, 0});
    Frame();
    const gp<be<int32_t>> m = Block();
    m[0] = row.state;
    m[5] = row.target_y;
    m[6] = row.countdown;
    m[7] = 9;
    m[8] = 5;
    m[9] = row.half;
    W().heading = row.heading;
    W().speed = 2;
    Frame();
    EXPECT_EQ(m[0].get(), row.expected_state);
    EXPECT_EQ(W().heading.get(), row.expected_heading);
    EXPECT_EQ(m[6].get(), row.expected_countdown);
    // A speed that falls to 0 or below is an arrival.
    EXPECT_EQ(W().speed.get(), row.expected_speed > 0 ? row.expected_speed : 0);
  }
}

TEST_F(PartLayoutCTest, ApproachWithStepZeroEndsOnlyNearTheTarget) {
  W().speed = 0;
  Start(sym::StartMotionApproachC, {0, 0, 20 * kUnit, 0, 0});  // profile 0: step 0
  Frame();
  // Speed 1 along +y, 4096 a frame, until it is within 4 units.
  int moves = 0;
  // The starter's frame did not move the body, so this counts the moving frames alone.
  while (Routine() == Addr(sym::MotionApproachC) && moves < 1000) {
    ASSERT_EQ(W().speed.get(), 1) << moves;
    Frame();
    ++moves;
  }
  // After 256 frames the body has gone 16 units and is exactly 4 away, which does not yet count as
  // near. Frame 257 brings it inside.
  EXPECT_EQ(moves, 257);
  EXPECT_EQ(W().y.get(), 16 * kUnit + 4096);
  EXPECT_EQ(W().speed.get(), 0);
}

TEST_F(PartLayoutCTest, StartersWithoutTaskMemoryKeepThePreviousMotion) {
  Start(sym::StartMotionCoastBareC);
  W().speed = 2;
  W().heading = 128;
  Frame();
  Frame();
  // Two frames give one step, because the first only ran the starter.
  EXPECT_EQ(W().x.get(), 2 * 4096);

  FillTaskMemory(true);
  for (CodeSymbol starter : {sym::StartMotionApproachC, sym::StartMotionWanderC, sym::StartMotionSeekC}) {
    Start(starter, {7, 50 * kUnit, 50 * kUnit, 1, 2, 3, 4});
    // A copy of the whole area, so that any write by a starter that got no block shows up in the
    // comparison.
    const PartLayoutAreaC before = W();
    Frame();
    EXPECT_EQ(Routine(), Addr(starter));  // tries again next frame
    EXPECT_EQ(std::memcmp(&before, &W(), sizeof(PartLayoutAreaC)), 0);
  }
  // Installed without a block, the motions move the body on as it was.
  for (CodeSymbol motion : {sym::MotionApproachC, sym::MotionWanderC, sym::MotionSeekReleaseC}) {
    // Installing the motion itself skips its starter, so it runs with no block at all.
    Start(motion);
    const int32_t x = W().x.get();
    Frame();
    EXPECT_EQ(W().x.get(), x + 2 * 4096);
    EXPECT_EQ(W().speed.get(), 2);
    EXPECT_EQ(Routine(), Addr(motion));
  }
  FillTaskMemory(false);
  Start(sym::StartMotionWanderC, {7, 50 * kUnit, 50 * kUnit, 1, 2, 3, 4});
  Frame();
  EXPECT_EQ(Routine(), Addr(sym::MotionWanderC));
  EXPECT_EQ(W().speed.get(), 7);
}

TEST_F(PartLayoutCTest, WanderTurnsBackIntoTheBoxXFirst) {
  struct Row {
    int32_t x, y;
    int32_t base;  // of the new target heading; -100 for none
  };
  // A base plus a draw of 0 to 15 points back inside: 120 to 135 is about +x, 376 to 391 about -x,
  // 248 to 263 about -y and -8 to 7 about +y. The row outside on both axes takes the x answer.
  const Row rows[] = {
      {-20, 0, 120}, {20, 0, 376}, {0, 10, 248}, {0, -10, -8}, {-20, 10, 120}, {0, 0, -100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x * 100 + row.y);
    Start(sym::StartMotionWanderC,
          {5, 0, 0, 16 * kUnit, static_cast<uint32_t>(-16 * kUnit), 4 * kUnit, static_cast<uint32_t>(-4 * kUnit)});
    Frame();
    W().x = row.x * kUnit;
    W().y = row.y * kUnit;
    W().heading = 0;
    uint32_t seed = Seed();
    Frame();
    const uint32_t block = Record().memory.address.get();
    if (row.base == -100) {
      // Inside the box no random number may be used up, since every later draw would shift.
      EXPECT_EQ(Seed(), seed);
      EXPECT_EQ(Peek<uint8_t>(block + 50), 0u);
      continue;
    }
    // The expected draw repeats the generator's step and takes the bits from 16 up. The target
    // stays signed, because a base of -8 can give a negative heading.
    seed = seed * 1103515245u + 12345u;
    EXPECT_EQ(Seed(), seed);
    const int16_t target = static_cast<int16_t>(row.base + static_cast<int32_t>((seed >> 16) % 16));
    EXPECT_EQ(Peek<int16_t>(block + 48), target);
    EXPECT_EQ(Peek<uint8_t>(block + 50), 1u);
    EXPECT_EQ(W().speed.get(), 5);
    // The next frame turns by 8 toward it.
    W().x = 0;
    // Back inside the box, so this frame only turns and picks no new target.
    W().y = 0;
    Frame();
    EXPECT_EQ(W().heading.get(), TurnAngle(static_cast<uint32_t>(target), 0, 8));
  }
}

// ---- seek ----------------------------------------------------------------------

TEST_F(PartLayoutCTest, SeekReleaseKicksSeventeenFramesAfterTheKickEndsAndReleases) {
  W().kick_speed = 0;
  W().attachment = 0x55;
  W().fade = 9;
  W().release_word = 77;
  W().parts[9].slots[0].smoke_layer = 30;
  W().elements[19].anim_state = 7;
  Start(sym::StartMotionSeekReleaseC);
  Frame();
  EXPECT_EQ(Routine(), Addr(sym::MotionSeekReleaseC));
  EXPECT_EQ(W().speed.get(), 1);
  EXPECT_EQ(W().heading.get(), 256u);
  EXPECT_EQ(W().second_speed.get(), 4);
  EXPECT_EQ(W().second_kick_speed.get(), 64);
  EXPECT_EQ(W().second_kick_heading.get(), 32u);
  EXPECT_EQ(Block()[4].get(), 0x780000);
  EXPECT_EQ(Block()[5].get(), 0xC00000);

  int frame = 0;
  // State 3 means released. The cap of 40 keeps a motion that never gets there from looping on.
  while (Block()[0].get() != 3 && frame < 40) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(frame));
    Frame();
    ++frame;
    if (frame == 1) {
      EXPECT_EQ(Block()[0].get(), 1);
    }
  }
  // One frame leaves the first state and seventeen more lead to the kick and the release.
  EXPECT_EQ(frame, 18);
  EXPECT_EQ(W().speed.get(), 13);
  EXPECT_EQ(W().kick_heading.get(), 256u);
  EXPECT_EQ(W().kick_speed.get(), 46);  // kicked 48, then laid out once
  EXPECT_EQ(W().elements[19].anim_state.get(), 8);
  EXPECT_EQ(W().elements[2].hidden_flag.get(), 1);
  EXPECT_EQ(W().attachment.get(), 0u);
  ASSERT_EQ(CallsOf(sym::RemoveObjectEmitter).size(), 1u);
  EXPECT_EQ(CallsOf(sym::RemoveObjectEmitter)[0].r[1], 0x55u);
  // The fade rose by 4 a frame while the body faded, to its cap.
  EXPECT_EQ(W().fade.get(), std::min(255, 9 + 4 * frame));

  ASSERT_EQ(released_.size(), 1u);
  const std::vector<int32_t>& r = released_[0];
  // The second point is an offset, so the place of release is the anchor plus that offset.
  const int32_t px = W().x.get() + W().second_x.get(), py = W().y.get() + W().second_y.get();
  EXPECT_EQ(r[0], 244);
  EXPECT_EQ(r[1], px);
  EXPECT_EQ(r[2], py + W().parts[9].slots[0].sway_y.get() / 10);
  EXPECT_EQ(r[3 + 0], W().second_speed.get());
  EXPECT_EQ(r[3 + 1], static_cast<int32_t>(W().second_heading.get()));
  EXPECT_EQ(r[3 + 2], 0);
  EXPECT_EQ(r[3 + 3], W().fade.get());
  EXPECT_EQ(r[3 + 5], 77);
  // The released object still gets the first target, while the block below has already changed to
  // the release x and a y of 0.
  EXPECT_EQ(r[3 + 6], 0x780000);
  EXPECT_EQ(r[3 + 7], 0xC00000);
  for (int i = 8; i < 11; ++i) EXPECT_EQ(r[3 + i], 0) << i;
  EXPECT_EQ(Block()[4].get(), px);
  EXPECT_EQ(Block()[5].get(), 0);

  // Puffs on the frames with the counter's two low bits clear, before the
  // kick only, on layer 29.
  EXPECT_EQ(puffs_.size(), 5u);  // frames 0, 4, 8, 12, 16
  for (const Puff& p : puffs_) {
    EXPECT_EQ(p.layer, 29);
    EXPECT_EQ(p.spawn_layer, 29);
    EXPECT_EQ(p.aux, p.kind);
  }
  // Once released it steers up at the release x and releases nothing more.
  Frame();
  EXPECT_EQ(released_.size(), 1u);
}

TEST_F(PartLayoutCTest, SeekPuffDrawsComeInOrder) {
  struct Row {
    CodeSymbol motion;
    int32_t state;
    int draws;
  };
  for (const Row& row : {Row{sym::MotionSeekC, 1, 5}, Row{sym::MotionSeekHoverReleaseC, 1, 6},
                         Row{sym::MotionSeekHoverReleaseC, 3, 7}}) {
    SCOPED_TRACE(row.draws);
    W().kick_speed = 10;
    W().x = 100 * kUnit;
    W().y = 100 * kUnit;
    W().second_x = 0;
    W().second_y = 0;
    W().parts[9].slots[0].smoke_layer = 30;
    puffs_.clear();
    Start(sym::StartMotionSeekC);
    Frame();
    // The starter supplies a valid block, and then the routine and the state are swapped by hand
    // to reach the case of this row.
    Record().routine = Addr(row.motion);  // the hovering one is installed from the module's data
    Block()[0] = row.state;
    Block()[1] = 100;
    // The two low bits are clear, so a puff is due on this frame.
    SetWord(sym::StageFrameCounter, 8);
    uint32_t seed = Seed();
    // Mirrors the module's generator and returns 0 to n inclusive. Each call below is a statement
    // of its own because the order of the draws is what is being tested.
    const auto draw = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int32_t>((seed >> 16) % (n + 1));
    };
    int32_t layer = 29;
    if (row.draws == 7) layer += draw(2);
    // The draws spread the puff by -8 to 8 units in x, and by -24 to -8 in y.
    const int32_t x = 100 * kUnit + (draw(16) - 8) * kUnit;
    const int32_t y = 100 * kUnit + (draw(16) - 24) * kUnit;
    const uint32_t kind = 20 + static_cast<uint32_t>(draw(1));
    // The value is not compared, but the draw must be made here or the speed and heading after it
    // would come from the wrong numbers.
    if (row.draws >= 6) draw(2);
    const int32_t speed = 16 + draw(8);
    const int32_t heading = 248 + draw(16);
    Frame();
    // Equal seeds prove that the number of draws matches, not just their results.
    EXPECT_EQ(Seed(), seed);
    ASSERT_EQ(puffs_.size(), 1u);
    EXPECT_EQ(puffs_[0].kind, kind);
    EXPECT_EQ(puffs_[0].layer, layer);
    EXPECT_EQ(puffs_[0].x, x);
    EXPECT_EQ(puffs_[0].y, y);
    // Calls pile up over the rows, so the last one belongs to this row.
    const auto v = CallsOf(sym::SetVelocityFromAngle).back();
    EXPECT_EQ(static_cast<int32_t>(v.r[1]), speed);
    EXPECT_EQ(static_cast<int32_t>(v.r[2]), heading);
  }
}

TEST_F(PartLayoutCTest, AFullFragmentPoolGivesNoPuff) {
  pool_full_ = true;
  W().kick_speed = 10;
  Start(sym::StartMotionSeekC);
  Frame();
  SetWord(sym::StageFrameCounter, 4);
  Frame();
  ASSERT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 1u);
  // The velocity call is still made once, with the 0 that the full pool returned as its object.
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
}

TEST_F(PartLayoutCTest, SecondPointSpeedSwitchesAtSixteenUnits) {
  // A distance of exactly 16 units keeps speed 4; the smallest fraction more gives 6.
  for (const auto& [dy, speed] : {std::pair{0x100000, 4}, std::pair{0x100001, 6}}) {
    SCOPED_TRACE(dy);
    W().kick_speed = 10;
    W().x = 0x780000;
    W().y = 0xC00000 - dy;
    W().second_x = 0;
    W().second_y = 0;
    Start(sym::StartMotionSeekC);
    Frame();
    // A kick still running would move the second point and spoil a distance that is exact to one
    // fraction.
    W().second_kick_speed = 0;
    SetWord(sym::StageFrameCounter, 1);
    Frame();
    EXPECT_EQ(W().second_speed.get(), speed);
    EXPECT_EQ(W().elements[2].turn_angle.get(), W().second_heading.get());
  }
}

TEST_F(PartLayoutCTest, SeekStaysKickedAndHoverReleasesTheBody) {
  W().kick_speed = 0;
  W().attachment = 0x55;
  W().elements[19].anim_state = 3;
  Start(sym::StartMotionSeekC);
  SetWord(sym::StageFrameCounter, 1);
  // Thirty frames are well past the eighteen a releasing motion needs, so state 2 is where this
  // motion stays.
  for (int n = 0; n < 30; ++n) Frame();
  EXPECT_EQ(Block()[0].get(), 2);
  EXPECT_TRUE(released_.empty());

  Start(sym::StartMotionSeekC);
  W().kick_speed = 0;
  Frame();
  Record().routine = Addr(sym::MotionSeekHoverReleaseC);
  for (int n = 0; n < 18; ++n) Frame();
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(released_[0][0], 249);
  EXPECT_EQ(Block()[0].get(), 3);
  // This variant hides the body's element and leaves its animation state and the attachment as
  // they were, unlike the release tested above.
  EXPECT_EQ(W().elements[19].hidden_flag.get(), 1);
  EXPECT_EQ(W().elements[19].anim_state.get(), 3);
  EXPECT_EQ(W().attachment.get(), 0x55u);
  // Hovering: 10, 11, 12, 10 straight up, element 2 blinking by the counter.
  W().second_speed = 9;
  const int expected[] = {10, 11, 12, 10};
  for (int n = 0; n < 4; ++n) {
    // A sixth of the counter is n + 4, which drives the blink. The added 1 keeps the two low bits
    // from both being clear, so no puff falls due.
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(6 * (n + 4)) + 1);
    Frame();
    EXPECT_EQ(W().second_speed.get(), expected[n]);
    EXPECT_EQ(W().second_heading.get(), 256u);
    EXPECT_EQ(W().elements[2].turn_angle.get(), 256u);
    const int v = (n + 4) % 10;
    // The frame runs down from 7 to 2 and back up over ten steps: here v is 4, 5, 6 and 7, which
    // gives 3, 2, 3 and 4.
    EXPECT_EQ(W().elements[2].anim_frame.get(), v < 5 ? 7 - v : 7 - (10 - v));
  }
}

// ---- per library ---------------------------------------------------------------

class PartLayoutCBuildTest : public PartLayoutCTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PartLayoutCBuildTest() : PartLayoutCTest(*GetParam()) {}
};

// What differs from library to library, as raw byte offsets, so that the tests check the real
// layout and not the accessors.
struct LibraryRowC {
  const BuildDescriptor* build;
  uint32_t drift;  // the game block's word of layer 0's drift
  uint32_t box;    // where the wander box lies
  uint32_t flags;  // the pulse flags, 0 without the task
  bool hover_starter;
};
const std::vector<LibraryRowC> kLibraryRowsC = {
    {&kSelaRuzareraBuild, 208, 10216, 1692, false},   {&kSelaNormalBuild, 208, 10220, 1696, false},
    {&kTamoRuzareraBuild, 204, 10216, 1692, false},   {&kTamoNormalBuild, 204, 10216, 1692, false},
    {&kAmbrelRuzareraBuild, 204, 10216, 0, true},     {&kAmbrelNormalBuild, 204, 10216, 0, true},
    {&kVostikRuzareraBuild, 204, 10216, 1692, false}, {&kVostikNormalBuild, 204, 10216, 1692, false},
};

TEST_P(PartLayoutCBuildTest, AnchorAndHandDriftByTheLibrarysLayerWord) {
  const LibraryRowC& row = LibraryRow(kLibraryRowsC, GetParam());
  // The drift is written by address and not through Drift(), so a wrong offset in the layout
  // routine shows up as no movement.
  Poke<int32_t>(game_block_ + row.drift + 4 * kLayer, kDrift);
  // A value of 2 means the arm is already running, so the hand starts from the 0 set here and is
  // not placed above the anchor first.
  W().arm_control = 2;
  W().arm.hand_speed = 0;
  W().arm.hand_x = 0;
  Layout();
  EXPECT_EQ(W().x.get(), kDrift);
  EXPECT_EQ(W().trail[0].x.get(), kDrift);
  // The hand took its table speed toward the goal, then the drift.
  EXPECT_EQ(W().arm.hand_x.get(), MulWrap(W().arm.hand_speed.get(), SineOf(W().arm.hand_heading.get())) + kDrift);
}

TEST_P(PartLayoutCBuildTest, WanderBoxLiesAtTheLibrarysOffset) {
  const LibraryRowC& row = LibraryRow(kLibraryRowsC, GetParam());
  // The parameters are the speed, the centre x and y, then the largest and smallest x and the
  // largest and smallest y.
  Start(sym::StartMotionWanderC, {8, 0x780000, 0x10E0000, 0x100000, 0xFFF00000, 0x40000, 0xFFFC0000});
  Frame();
  EXPECT_EQ(Peek<uint32_t>(area_ + row.box), 0x100000u);
  // The fourth word is the smallest y, so the two checks pin both ends of the box.
  EXPECT_EQ(Peek<uint32_t>(area_ + row.box + 12), 0xFFFC0000u);
}

TEST_P(PartLayoutCBuildTest, PulseFlagsRiseOnTheFramesOfAPulse) {
  const LibraryRowC& row = LibraryRow(kLibraryRowsC, GetParam());
  // Checked before the early return, so that it also covers the libraries without the pulse task.
  EXPECT_EQ(ThisImage().RoutineOf(sym::StartMotionSeekHoverReleaseC) != nullptr, row.hover_starter);
  if (row.flags == 0) {
    EXPECT_EQ(ThisImage().RoutineOf(sym::PulseFlagsTask), nullptr);
    return;
  }
  const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::PulseFlagsTask), 0u);
  // The 52 bytes are thirteen words, so p[12] is the last one.
  const gp<be<int32_t>> p(Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 52u));
  // Pause 1 (two frames), then two pulses one frame apart.
  p[0] = 0;
  p[1] = 1;
  p[2] = 0;
  p[3] = 1;
  p[4] = 0;
  p[5] = 2;
  p[11] = 100;
  p[12] = 5;
  // The flags are up for single frames, 1 and 3 for the first burst of two pulses and 7 for the
  // next burst.
  const int expected[] = {0, 1, 0, 1, 0, 0, 0, 1, 0};
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    // A 7 is neither of the values the task writes, so the check shows that the flag is set on
    // every frame, also when it is 0.
    Poke<int32_t>(area_ + row.flags, 7);
    Frame();
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<int32_t>(area_ + row.flags + 4 * i), expected[n]) << i;
  }
  // The accumulator rose by the step; the step turned at each burst's end.
  EXPECT_EQ(p[11].get(), 105);
  EXPECT_EQ(p[12].get(), -5);

  // Without its block the task ends and writes nothing.
  Call(sym::KillTask30, manager_, handle);
  FillTaskMemory(true);
  const uint32_t bare = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::PulseFlagsTask), 0u);
  Poke<int32_t>(area_ + row.flags, 7);
  Frame();
  EXPECT_EQ(Peek<int32_t>(area_ + row.flags), 7);
  // The handle no longer names a running task, so the task did not stay on to try again as the
  // motion starters do.
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, bare), 0u);
}

// Each library test runs once per build, so a new build also needs its row in kLibraryRowsC.
INSTANTIATE_TEST_SUITE_P(Libraries, PartLayoutCBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
