/*
 * Checks two libraries' layouts of a many-part body, and the motions that steer it, by calling the
 * module's routines on records built in its memory. A test installs a starter on the main task
 * record; when run, the starter prepares the body and puts its motion in its own place, and the
 * motion moves and lays out the body from the next frame on. Both libraries share one work area,
 * read through A() or B(). Expected values come from host copies of the sine, random and heading
 * routines, so a test must predict its draws in the module's order and before the module makes
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/composites/part_layout_b.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Positions are fixed point with 16 fraction bits, so this is one pixel. Sines are scaled to 4096,
// which makes a speed of 16 one pixel a frame.
constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kSeed = 0x13579BDF;
constexpr int32_t kLayer = 2;

// A full turn is 512 units and 1.0 is 4096, so SineOf(128) is 4096. The mask lets callers pass
// angles outside one turn, including negated unsigned ones.
int32_t SineOf(uint32_t a) {
  return static_cast<int32_t>(std::lround(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}
// The cosine is the sine a quarter turn, 128 units, further on.
int32_t CosOf(uint32_t a) { return SineOf(a + 128); }
// The host copy of the module's generator: RandomInt(n) from the next seed.
uint32_t NextDraw(uint32_t& seed, uint32_t n) {
  // The multiplication wraps at 32 bits by design of the unsigned type. The seed is updated in
  // place, so successive calls follow the module's sequence.
  seed = seed * 1103515245u + 12345u;
  // The result runs from 0 to n inclusive: a draw with n = 8 can give nine values.
  return (seed >> 16) % (n + 1);
}
// The heading from (x0, y0) toward (x1, y1): 0 along +y, 128 along +x; 64
// for one point.
uint32_t HeadingOf(int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  // The integer division drops fractions before the angle is taken, so headings depend on whole
  // pixels, and two points less than a pixel apart on both axes count as one.
  const double dx = (x1 - x0) / 65536, dy = (y1 - y0) / 65536;
  if (dx == 0 && dy == 0) return 64;
  // Half a turn is 256 units. The mask folds negative angles: straight along -x gives -128, which
  // becomes 384.
  return static_cast<uint32_t>(std::lround(std::atan2(dx, dy) * 256 / std::numbers::pi)) & 511;
}

// An owner with a task manager of the landed task system (its task memory
// can be filled up) and a work area large enough for either library; a
// small sine table, a known seed, a game block whose layer 2 drifts, a
// double at the heading routine and a recording double at the particle
// ring.
class PartLayoutTest : public ModuleTest {
 protected:
  // Builds the whole scene that the layout and motion routines read. The owner is needed before
  // its task manager, and the work area before A() can be used.
  explicit PartLayoutTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    SetWord(sym::RandomSeed, kSeed);
    block_ = Alloc(8192);
    SetWord(sym::GameBlockPointer, block_);
    // The two tables hold pairs of countdown and step, 8 bytes apart. Their ranges don't overlap,
    // so a value tells both the table and the entry it came from: a step of 104 is entry 4 of A,
    // and 204 is entry 4 of B.
    for (uint32_t n = 0; n < 16; ++n) {
      Poke<int32_t>(Addr(sym::ApproachTableA) + 8 * n, static_cast<int32_t>(n));
      Poke<int32_t>(Addr(sym::ApproachTableA) + 8 * n + 4, static_cast<int32_t>(100 + n));
      Poke<int32_t>(Addr(sym::ApproachTableB) + 8 * n, static_cast<int32_t>(20 + n));
      Poke<int32_t>(Addr(sym::ApproachTableB) + 8 * n + 4, static_cast<int32_t>(200 + n));
    }

    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    manager_ = gp<TaskManager>(Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u));
    owner_->work_address = Alloc(sizeof(PartLayoutAreaB));
    // The two draw orders add up to the 35 that the particle test expects among the arguments.
    owner_->draw_order = 30;
    owner_->draw_order_offset = 5;
    A().owner = owner_.address();
    // This is library A's place for the layer. Library B keeps another field at the same word, so
    // its tests must reset the area before they use it.
    A().layer = kLayer;

    // Stands in for the module's heading routine with the arguments in the order target x, target
    // y, own x, own y.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = HeadingOf(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<int32_t>(ctx.r6));
    });
    RegisterRoutine(ThisImage(), sym::AddBodyParticle);
  }

  // A() and B() are two views of the same memory. Writing through one changes what the other
  // shows, so a test should stay with the view of the library it runs.
  PartLayoutArea& A() { return *gp<PartLayoutArea>(owner_->work_address.get()); }
  PartLayoutAreaB& B() { return *gp<PartLayoutAreaB>(owner_->work_address.get()); }
  MainTaskRecord& Record() { return manager_->main; }
  uint32_t RecordAddress() { return manager_.address() + offsetof(TaskManager, main); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  void SetDrift(int32_t drift) { GameBlock(block_).layer_step(kLayer) = drift; }
  void SetLayerOffset(int32_t offset) { GameBlock(block_).layer_x_offset(kLayer) = offset; }

  // Starts the main task record on `starter` as the enemy code does.
  void Start(CodeSymbol starter, std::vector<int32_t> parameters = {}) {
    // Installs the starter without running it: the first Run or Frame afterwards does that. Values
    // set on the body between the two are what the starter finds.
    const uint32_t p = Alloc(kTaskParameterSize);
    for (size_t n = 0; n < parameters.size(); ++n) Poke<int32_t>(p + 4 * static_cast<uint32_t>(n), parameters[n]);
    Call(sym::InitMainTaskRecord, manager_, Addr(starter), p);
  }
  // Runs one routine of the record as the task system calls it.
  uint32_t Run(CodeSymbol routine) {
    // Calls the routine directly and does not look at the record's own routine word. Tests that
    // run a motion this way set that word themselves when they check afterwards whether it
    // changed.
    return Call<uint32_t>(routine, owner_.address(), manager_, RecordAddress(),
                          RecordAddress() + offsetof(MainTaskRecord, parameters));
  }
  // One frame of the owner's tasks.
  void Frame() { Call(sym::RunTasks, owner_.address(), manager_); }
  // The record's block, which the starters write through.
  template <typename Block>
  Block& Memory() {
    // Valid only while the record holds a block; the address is 0 before one is taken. The caller
    // chooses the type that fits the routine in use.
    return *gp<Block>(Record().memory.address.get());
  }
  // Takes every unit of task memory.
  void FillTaskMemory() {
    for (uint32_t n = 0; n < kTaskMemoryUnits; ++n) {
      // The descriptors are kept because releasing the memory later needs the same ones.
      const uint32_t d = Alloc(sizeof(TaskMemoryDescriptor));
      Call<uint32_t>(sym::AllocTaskMemoryUnits, d, 0u);
      fillers_.push_back(d);
    }
  }
  void FreeTaskMemory() {
    for (const uint32_t d : fillers_) Call(sym::FreeTaskMemory, d);
    // Forgetting the descriptors keeps a second call from releasing them again.
    fillers_.clear();
  }

  uint32_t block_ = 0;
  gp<ObjectRecord> owner_;
  gp<TaskManager> manager_;
  std::vector<uint32_t> fillers_;
};

// ---- Library A: layout ---------------------------------------------------

// A head at (100, 50) over a trail whose point 0 is (100, 50) and point k
// lies k pixels further down.
class LayoutATest : public PartLayoutTest {
 protected:
  LayoutATest() { Reset(); }
  // Puts the head exactly on trail point 0, the state in which the layout sees no movement of the
  // head.
  void Reset() {
    A().x = 100 * kPixel;
    A().y = 50 * kPixel;
    for (uint32_t k = 0; k < PartLayoutArea::kTrailPoints; ++k) {
      A().trail[k].x = 100 * kPixel;
      A().trail[k].y = (50 + static_cast<int32_t>(k)) * kPixel;
    }
  }
  void Layout() { Call(sym::LayoutPartsA, owner_->work_address.get()); }
};

// Drift must move the head and the trail together, since otherwise the drift itself would look
// like a movement of the head and push a point. In the paused row the drift word is set but must
// have no effect.
TEST_F(LayoutATest, DriftMovesHeadAndTrailAndTheTrailGrowsOnlyWhenTheHeadMoved) {
  struct Row {
    const char* name;
    bool paused;
    int32_t drift, head_dy;
    bool pushed;
  };
  const Row rows[] = {
      {"still, no drift", false, 0, 0, false},
      {"drift alone moves head and trail together", false, 3 * kPixel, 0, false},
      {"the head moved", false, 3 * kPixel, 2 * kPixel, true},
      {"paused: no drift", true, 3 * kPixel, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    SetWord(sym::ModulePauseWord, row.paused ? 1 : 0);
    SetDrift(row.drift);
    // Marks the last trail point. It survives as 7 plus the drift while nothing is pushed, and is
    // replaced by the old point 460 when a point is.
    A().trail[461].x = 7;
    // Moves the head away from point 0, which is what makes the layout add a point.
    A().y = A().y.get() + row.head_dy;
    Layout();
    const int32_t drift = row.paused ? 0 : row.drift;
    const PartLayoutArea& w = A();
    EXPECT_EQ(w.x.get(), 100 * kPixel + drift);
    EXPECT_EQ(w.trail[0].x.get(), w.x.get());
    EXPECT_EQ(w.trail[0].y.get(), w.y.get());
    if (row.pushed) {
      // Point 1 is the old point 0; the old last point is lost.
      EXPECT_EQ(w.trail[1].y.get(), 50 * kPixel);
      EXPECT_EQ(w.trail[461].y.get(), (50 + 460) * kPixel);
      EXPECT_EQ(w.trail[461].x.get(), 100 * kPixel + drift);
    } else {
      EXPECT_EQ(w.trail[1].y.get(), 51 * kPixel);
      EXPECT_EQ(w.trail[461].x.get(), 7 + drift);
    }
  }
}

TEST_F(LayoutATest, BodyPartsAgeAndSwayButPartsFiveToEightAreLeftAlone) {
  for (uint32_t n = 0; n < PartLayoutArea::kBodyParts; ++n) {
    LayoutBodyPart& p = A().parts[n];
    // Tags the slots 1, 11, 21 and so on, so that each can be recognised after the shift: the 41
    // found in slot 5 came from slot 4.
    for (uint32_t s = 0; s < LayoutBodyPart::kSlots; ++s)
      p.slots[s].enemy_owned_0[0] = static_cast<uint8_t>(10 * s + 1);
    // The phase steps by 8, so 500 becomes 508 and the cosine is 4091. Part 0 then gains 52 * 4091
    // on top of its offset of 1000.
    p.slots[0].sway_phase = 500;
    p.slots[0].sway_offset = 1000;
  }
  Layout();

  struct Row {
    uint32_t part;
    int32_t amplitude;  // 0: no sway
  };
  // The rows take parts at the borders of the amplitude groups: 0 and 3 with 52, 4, 9 and 16 with
  // 48, 17 and 24 with 44, and 5 and 8 without sway.
  for (const Row row :
       {Row{0, 52}, Row{3, 52}, Row{4, 48}, Row{5, 0}, Row{8, 0}, Row{9, 48}, Row{16, 48}, Row{17, 44}, Row{24, 44}}) {
    SCOPED_TRACE(row.part);
    const LayoutBodyPart& p = A().parts[row.part];
    // The cosine is taken of the new phase, (500 + 8) & 511.
    EXPECT_EQ(p.slots[0].sway_phase.get(), row.amplitude ? 508u : 500u);
    EXPECT_EQ(p.slots[0].sway_offset.get(), 1000 + row.amplitude * CosOf(508));
    // Slot 1 holds slot 0 as it was before the sway; slot 5 the old slot 4.
    EXPECT_EQ(p.slots[1].sway_phase.get(), 500u);
    // These checks also cover parts 5 and 8: their history shifts like the others', although their
    // sway stays as it was.
    EXPECT_EQ(p.slots[1].enemy_owned_0[0], 1);
    EXPECT_EQ(p.slots[5].enemy_owned_0[0], 41);
  }
}

TEST_F(LayoutATest, SegmentsSampleEvery22ndPointWithBandsAndDirectionsTowardTheHead) {
  // Points 0 to 219 to the right of the head, and a row of one point.
  for (uint32_t k = 0; k < PartLayoutArea::kTrailPoints; ++k) {
    // Point 110 lies at x = 100 - 110 = -10, which is what segment 5 must show, as 5 * 22 = 110.
    // From point 220, the sample of segment 10, the points coincide.
    A().trail[k].x = (k < 220 ? 100 - static_cast<int32_t>(k) : -120) * kPixel;
    A().trail[k].y = (k < 220 ? 50 : -31) * kPixel;
  }
  // Keeps the head on point 0. A head elsewhere would push a point and shift the samples by one.
  A().x = A().trail[0].x;
  A().y = A().trail[0].y;
  Layout();

  struct Row {
    uint32_t segment;
    int32_t x, y, band;
    uint32_t direction;
  };
  const Row rows[] = {
      {0, 100, 50, 3, 128},  // toward segment 0 from segment 1: +x
      {5, -10, 50, 3, 128},  // from segment 6 toward segment 4
      // The band rounds toward zero: -31 x 21 / 320.
      {10, -120, -31, -2, HeadingOf(-98 * kPixel, 50 * kPixel, -120 * kPixel, -31 * kPixel)},
      {15, -120, -31, -2, 64},  // segments 14 and 16 coincide
      {20, -120, -31, -2, 64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.segment);
    // A segment's band follows from its height: 50 * 21 / 320 is 3 after rounding. Its direction
    // runs from the next segment to the one before it, or to itself at the front.
    const LayoutTrailSegment& s = A().segments[row.segment];
    EXPECT_EQ(s.x.get(), row.x * kPixel);
    EXPECT_EQ(s.y.get(), row.y * kPixel);
    EXPECT_EQ(s.band.get(), row.band);
    EXPECT_EQ(s.direction.get(), row.direction);
  }
}

TEST_F(LayoutATest, ArmsHangFromTheShoulderToTheirEndPointsAndSway) {
  // The head points along +y (direction 0) and its trail runs up behind it.
  for (uint32_t k = 0; k < PartLayoutArea::kTrailPoints; ++k) A().trail[k].y = (50 - static_cast<int32_t>(k)) * kPixel;
  // The layout adds 52 * CosOf(8) to this offset. Subtracting it beforehand leaves exactly 200, a
  // tenth of which is the 20 in the shoulder's height below.
  A().parts[0].slots[0].sway_offset = 200 - 52 * CosOf(8);  // 200 after the sway
  for (LayoutArmRecord& arm : A().arms) {
    // The elements' phase steps by 9, so 503 wraps to 0, where the cosine is a full 4096 and each
    // offset shows its amplitude directly.
    for (LayoutArmElement& e : arm.elements) e.sway_phase = 503;  // 0 after the step: cos 4096
    arm.swing_phase = 511;                                        // 0 after the step: t = 0
    arm.wobble1 = 0;
    arm.wobble2 = 0;
  }
  Layout();
  ASSERT_EQ(A().segments[0].direction.get(), 0u);

  // The sway grows from the shoulder outward, quickly up to element 7 and by one per element after
  // that.
  const int32_t amplitudes[21] = {0, 4, 9, 13, 18, 22, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
  struct Row {
    uint32_t arm;
    int32_t side;
  };
  for (const Row row : {Row{0, -1}, Row{1, 1}}) {
    SCOPED_TRACE(row.arm);
    const LayoutArmRecord& arm = A().arms[row.arm];
    for (uint32_t i = 0; i < 21; ++i) EXPECT_EQ(arm.elements[i].sway_offset.get(), amplitudes[i] * 4096) << i;

    // Shoulder: 128 to the side, 320 ahead, 12 pixels down and O/10.
    const int32_t s = row.side;
    // 128 * 4096 is 8 pixels, so arm 0 starts at x = 108 and arm 1 at 92.
    const int32_t sx = (100 * kPixel - s * 128 * 4096) / kPixel;
    // 786432 is 12 pixels and 320 * 4096 is 20, which gives 50 + 12 + 20 = 82; the remaining 20
    // units are lost in the division.
    const int32_t sy = (50 * kPixel + 786432 + 20 + 320 * 4096) / kPixel;
    // End: trail point 6 plus 1024 at 176 units to the side.
    const uint32_t bend = static_cast<uint32_t>(-176 * s) & 511;
    // For arm 0 the angle is 176 units, which puts the end about 53 pixels to the right of trail
    // point 6 and 36 above it, at whole pixels (153, 8).
    const int32_t ex = 100 * kPixel + 1024 * SineOf(bend), ey = 44 * kPixel + 1024 * CosOf(bend);
    EXPECT_EQ(arm.end_x.get(), ex);
    EXPECT_EQ(arm.end_y.get(), ey);
    EXPECT_EQ(arm.swing_phase.get(), 0u);
    const int32_t exw = ex / kPixel, eyw = ey / kPixel;
    const int32_t dx = std::abs(sx - exw), dy = std::abs(sy - eyw);
    // The distance is an estimate without a square root: the longer side plus half the shorter.
    // Arm 0 has sides of 45 and 74, so 74 + 22 = 96.
    const int32_t dist = std::max(dx, dy) + std::min(dx, dy) / 2;
    // Half of 96 would be 48, so the limit of 21 applies here.
    EXPECT_EQ(arm.reach.get(), std::min(dist / 2, 21));

    // Wobble angles turn one unit each way per frame.
    const uint32_t w1 = static_cast<uint32_t>(s) & 511, w2 = static_cast<uint32_t>(-s) & 511;
    EXPECT_EQ(arm.wobble1.get(), w1);
    EXPECT_EQ(arm.wobble2.get(), w2);
    // The first wobble uses the negated angle and a radius of 84, the second its own angle and
    // 140. Mixing up the signs would mirror the motion of one handle.
    EXPECT_EQ(arm.wobble1_x.get(), 84 * SineOf(0 - w1));
    EXPECT_EQ(arm.wobble2_y.get(), 140 * CosOf(w2));

    // The handle is a third of the distance, in sixteenths of a pixel, because a sine of 4096 is a
    // sixteenth of one. A distance of 96 gives 512, which is 32 pixels along an axis.
    const int32_t handle = 16 * dist / 3;
    const uint32_t leave = static_cast<uint32_t>(-144 * s) & 511;
    // Four points as x and y pairs: the shoulder, the handle leaving it, the handle arriving at
    // the end, and the end. The terms are divided separately because every division truncates, and
    // a single division of the sum could differ by a pixel.
    const int32_t expected[8] = {
        sx,
        sy,
        sx + SineOf(leave) * handle / kPixel + 84 * SineOf(0 - w1) / kPixel,
        sy + CosOf(leave) * handle / kPixel + 84 * CosOf(0 - w1) / kPixel,
        exw + 0 + 140 * SineOf(w2) / kPixel,
        eyw + 4096 * handle / kPixel + 140 * CosOf(w2) / kPixel,
        exw,
        eyw,
    };
    for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(arm.control[n].get(), expected[n]) << n;
  }
}

// Compares three directions of the head. Pointing up, the shoulder lies 224 * 4096, or 14 pixels,
// ahead instead of 20.
TEST_F(LayoutATest, TheShoulderSitsNearerTheHeadWhileItPointsUpAndTheReachStopsAt21) {
  struct Row {
    const char* name;
    int32_t trail_dx, trail_dy;  // from each trail point to the next
    int32_t ahead;               // 320 or 224
  };
  const Row rows[] = {
      {"pointing down", 0, -1, 320},
      {"pointing up", 0, 1, 224},
      {"pointing right", -1, 0, 320},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint32_t k = 0; k < PartLayoutArea::kTrailPoints; ++k) {
      A().trail[k].x = (100 + row.trail_dx * static_cast<int32_t>(k)) * kPixel;
      A().trail[k].y = (50 + row.trail_dy * static_cast<int32_t>(k)) * kPixel;
    }
    A().x = A().trail[0].x;
    A().y = A().trail[0].y;
    // Clears the sway that the previous row left, so that each row adds exactly one step of it.
    A().parts[0].slots[0].sway_offset = 0;
    A().parts[0].slots[0].sway_phase = 0;
    Layout();
    const uint32_t d = A().segments[0].direction.get();
    const int32_t sway = 52 * CosOf(8) / 10;
    // Traced for the head pointing up, direction 256: the side term is 0 and the way ahead is -14
    // pixels, so the height is 50 + 12 - 14 = 48. The sway adds about a third of a pixel.
    const int32_t sy = (50 * kPixel + 786432 + 128 * CosOf(d + 128) + sway + row.ahead * CosOf(d)) / kPixel;
    EXPECT_EQ(A().arms[0].control[1].get(), sy);
    // The end lies 64 pixels out: far beyond 42.
    EXPECT_EQ(A().arms[0].reach.get(), 21);
    // The second handle meets the end along the head's direction, a third
    // of the shoulder-to-end distance long, plus its wobble.
    const LayoutArmRecord& arm = A().arms[0];
    const int32_t dx = std::abs(arm.control[0].get() - arm.control[6].get());
    const int32_t dy = std::abs(arm.control[1].get() - arm.control[7].get());
    const int32_t handle = 16 * (std::max(dx, dy) + std::min(dx, dy) / 2) / 3;
    const uint32_t w2 = arm.wobble2.get();
    EXPECT_EQ(arm.control[4].get() - arm.control[6].get(), SineOf(d) * handle / kPixel + 140 * SineOf(w2) / kPixel);
    EXPECT_EQ(arm.control[5].get() - arm.control[7].get(), CosOf(d) * handle / kPixel + 140 * CosOf(w2) / kPixel);
  }
}

TEST_F(LayoutATest, TheMoverStepsAlongTheMaskedHeadingAndLaysOut) {
  A().speed = 16;
  // The extra 512 is a full turn that must be masked off, leaving 128, the direction of +x.
  A().heading = 128 + 512;
  EXPECT_EQ(Call<uint32_t>(sym::MovePartLayoutA, owner_->work_address.get()), 1u);
  EXPECT_EQ(A().x.get(), 100 * kPixel + 16 * 4096);
  EXPECT_EQ(A().y.get(), 50 * kPixel);
  EXPECT_EQ(A().trail[0].x.get(), A().x.get());
  // A phase of 8 is exactly one sway step, so the layout ran once within the move.
  EXPECT_EQ(A().parts[0].slots[0].sway_phase.get(), 8u);
}

// Every layer's drift under each library's layout of the game block: the
// tamo, ambrel and vostik blocks keep their layer words a word lower.
struct DriftRow {
  // The build, with the byte offsets in its game block of the first drift word and the first layer
  // offset word; a layer's word lies 4 bytes further on per layer.
  const BuildDescriptor* build;
  uint32_t drift_words, offset_words;
};
class LayoutADriftTest : public PartLayoutTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Passes the build on to the base class, so that the whole scene is set up in that build's own
  // layout.
  LayoutADriftTest() : PartLayoutTest(*GetParam()) {}
};

TEST_P(LayoutADriftTest, ReadsTheLayerWordsWhereTheLibraryKeepsThem) {
  const std::vector<DriftRow> rows = {
      {&kSelaRuzareraBuild, 208, 224},   {&kSelaNormalBuild, 208, 224},     {&kTamoRuzareraBuild, 204, 220},
      {&kTamoNormalBuild, 204, 220},     {&kAmbrelRuzareraBuild, 204, 220}, {&kAmbrelNormalBuild, 204, 220},
      {&kVostikRuzareraBuild, 204, 220}, {&kVostikNormalBuild, 204, 220},
  };
  const DriftRow& row = LibraryRow(rows, GetParam());
  // Written by raw offset rather than through SetDrift, since the helper's idea of the layout is
  // not what is being checked here.
  Poke<int32_t>(block_ + row.drift_words + 4 * kLayer, 5 * kPixel);
  Poke<int32_t>(block_ + row.offset_words + 4 * kLayer, 40 * kPixel);
  A().x = 10 * kPixel;
  Call(sym::LayoutPartsA, owner_->work_address.get());
  EXPECT_EQ(A().x.get(), 15 * kPixel);
  // The trail was never filled in this fixture, so a point far back holds nothing but the drift.
  EXPECT_EQ(A().trail[300].x.get(), 5 * kPixel);

  // The approach aims at its target less the layer's offset.
  Start(sym::StartMotionApproachA, {0, 40 * kPixel, 0});
  // Puts the body level with the target, which leaves a pure -x direction once the offset of 40
  // has cancelled the target's 40.
  A().y = 0;
  Run(sym::StartMotionApproachA);
  EXPECT_EQ(A().heading.get(), 384u);  // from x 15 toward x 0
}

INSTANTIATE_TEST_SUITE_P(Libraries, LayoutADriftTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- Library A: motions --------------------------------------------------

TEST_F(PartLayoutTest, HeadToZeroTurnsByTwoAndSnapsOnTheLastStep) {
  struct Row {
    uint32_t heading, expect;
  };
  // The turn takes the shorter way and lands on 0 from up to 2 units away: 3 becomes 1, 510
  // becomes 0. Headings 256 and 257 lie on either side of the half turn, so one goes down to 254
  // and the other up to 259.
  for (const Row row : {Row{0, 0}, Row{1, 0}, Row{2, 0}, Row{3, 1}, Row{256, 254}, Row{257, 259}, Row{509, 511},
                        Row{510, 0}, Row{511, 0}, Row{128 + 512, 126}}) {
    SCOPED_TRACE(row.heading);
    Start(sym::MotionHeadToZeroA);
    A().heading = row.heading;
    A().speed = 3;
    A().x = 0;
    A().y = 0;
    EXPECT_EQ(Run(sym::MotionHeadToZeroA), 1u);
    EXPECT_EQ(A().heading.get(), row.expect);
    EXPECT_EQ(A().speed.get(), 16);
    // The turn comes before the move.
    EXPECT_EQ(A().x.get(), 16 * SineOf(row.expect));
    // The starter was not run in this test, so this block was taken by the motion itself.
    EXPECT_NE(Record().memory.address.get(), 0u);
  }
}

TEST_F(PartLayoutTest, TheSimpleStartersInstallTheirMotionsWithoutMovingTheBody) {
  struct Row {
    CodeSymbol starter, motion;
    // The first flag tells whether the starter takes task memory, the second whether the starter
    // itself sets the speed to 0.
    bool takes_memory, stops;
    int32_t moving_speed;  // of the next frame
  };
  const Row rows[] = {
      {sym::StartMotionHeadToZeroA, sym::MotionHeadToZeroA, true, false, 16},
      {sym::StartMotionHoldA, sym::MotionHoldA, true, false, 0},
      {sym::StartMotionCoastA, sym::MotionCoastA, true, true, 0},
      {sym::StartMotionCoastBareA, sym::MotionCoastBareA, false, false, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Addr(row.starter));
    Start(row.starter);
    A().x = 0;
    A().trail[0].x = 0;
    A().speed = 9;
    A().heading = 128;
    EXPECT_EQ(Run(row.starter), 1u);
    EXPECT_EQ(Record().routine.get(), Addr(row.motion));
    // The routine word changes but the initial word keeps naming the starter. Arrivals compare
    // against the initial word to see whether a follow-up was already started.
    EXPECT_EQ(Record().initial.get(), Addr(row.starter));
    EXPECT_EQ(Record().memory.address.get() != 0, row.takes_memory);
    EXPECT_EQ(A().speed.get(), row.stops ? 0 : 9);
    EXPECT_EQ(A().x.get(), 0);
    EXPECT_EQ(A().trail[0].x.get(), 0);

    // From the next frame on the motion moves the body.
    Frame();
    // Hold leaves the speed alone in its starter and stops the body here, on its first frame; the
    // bare coast keeps the 9 it was given.
    EXPECT_EQ(A().speed.get(), row.moving_speed);
    EXPECT_EQ(A().x.get(), row.moving_speed * SineOf(A().heading.get()));
    EXPECT_EQ(A().trail[0].x.get(), A().x.get());
  }
}

TEST_F(PartLayoutTest, ApproachStartTakesItsClampedEntryARandomSpeedAndAimsAtTheLayerTarget) {
  struct Row {
    int32_t index, entry;
  };
  // The index is clamped to 0 to 15, the ends of the table: -1 reads entry 0, and 16 and 20 read
  // entry 15.
  for (const Row row : {Row{-1, 0}, Row{4, 4}, Row{15, 15}, Row{16, 15}, Row{20, 15}}) {
    SCOPED_TRACE(row.index);
    SetLayerOffset(10 * kPixel);
    A().x = 20 * kPixel;
    A().y = 20 * kPixel;
    A().speed = 16;
    A().heading = 256;
    Start(sym::StartMotionApproachA, {row.index, 90 * kPixel, 60 * kPixel});
    uint32_t seed = Seed();
    // One draw with n = 8 makes a speed of 16 to 24. The seed comparison below would notice any
    // further draw.
    const int32_t speed = 16 + static_cast<int32_t>(NextDraw(seed, 8));

    EXPECT_EQ(Run(sym::StartMotionApproachA), 1u);

    const LayoutApproachA& m = Memory<LayoutApproachA>();
    EXPECT_EQ(m.state.get(), 0);
    EXPECT_EQ(m.countdown.get(), row.entry);
    EXPECT_EQ(m.reload.get(), row.entry);
    EXPECT_EQ(m.step.get(), 100 + row.entry);
    // The target is stored as it was passed, still in layer coordinates; the offset of 10 pixels
    // enters only into the distance and the heading.
    EXPECT_EQ(m.target_x.get(), 90 * kPixel);
    EXPECT_EQ(m.target_y.get(), 60 * kPixel);
    // Target (80, 60) in body coordinates: 60 and 40 away.
    EXPECT_EQ(m.half_distance.get(), (60 + 20) * kPixel / 2);
    EXPECT_EQ(A().speed.get(), speed);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(A().heading.get(), HeadingOf(80 * kPixel, 60 * kPixel, 20 * kPixel, 20 * kPixel));
    EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachA));
    EXPECT_EQ(A().x.get(), 20 * kPixel);
  }
}

// One approach frame of a body at the origin heading along +x at speed 0
// before the move (so it does not move), the target `distance` along +x.
struct ApproachARow {
  const char* name;
  // The distance is along +x and in fixed-point units like the half distance, which is the point
  // where speeding up turns into slowing down.
  int32_t state, distance, half, countdown, speed, step;
  int32_t expect_state, expect_countdown, expect_speed;
  bool arrives;
};
class ApproachATest : public PartLayoutTest, public ::testing::WithParamInterface<ApproachARow> {};

TEST_P(ApproachATest, Frame) {
  const ApproachARow& row = GetParam();
  // The starter is installed but not run. The motion's block is then taken by hand, so that its
  // fields can be set before the motion sees them.
  Start(sym::StartMotionApproachA, {0, 0, 0});
  Record().routine = Addr(sym::MotionApproachA);
  Call<uint32_t>(sym::AllocTaskMemoryUnits, RecordAddress() + offsetof(MainTaskRecord, memory), 56u);
  LayoutApproachA& m = Memory<LayoutApproachA>();
  m.state = row.state;
  m.target_x = row.distance;
  m.target_y = 0;
  m.half_distance = row.half;
  m.countdown = row.countdown;
  // A reload of 2 shows in the countdown when it has just been restarted, and 1 shows one that was
  // restarted and then counted down in the same frame.
  m.reload = 2;
  m.step = row.step;
  A().speed = row.speed;
  A().heading = 0;
  // The move of this frame goes along +y: keep it out of the distance by
  // starting the body where the move ends.
  A().y = -row.speed * 4096;
  EXPECT_EQ(Run(sym::MotionApproachA), 1u);

  if (row.arrives) {
    EXPECT_EQ(A().speed.get(), 0);
    // Arrival restarts the record on the coast starter, changing both words. The test returns here
    // because the approach's block no longer belongs to the record's routine.
    EXPECT_EQ(Record().routine.get(), Addr(sym::StartMotionCoastA));
    EXPECT_EQ(Record().initial.get(), Addr(sym::StartMotionCoastA));
    return;
  }
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachA));
  EXPECT_EQ(m.state.get(), row.expect_state);
  EXPECT_EQ(m.countdown.get(), row.expect_countdown);
  EXPECT_EQ(A().speed.get(), row.expect_speed);
  // Re-aimed only while speeding up.
  EXPECT_EQ(A().heading.get(), row.state == 0 ? 128u : 0u);
}

// States 0 and 1 speed up and slow down. In the near row the countdown of 0 lets the speed rise
// from 20 to 23 and restarts at 2; the state then changes and the slowing half counts down to 1 in
// the same frame. In the row without a floor, 2 - 3 falls below zero, which counts as an arrival
// and leaves speed 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApproachATest,
    ::testing::Values(
        ApproachARow{"speeds up when the countdown runs out", 0, 100 * kPixel, 10 * kPixel, 0, 17, 3, 0, 2, 20, false},
        ApproachARow{"waits for the countdown", 0, 100 * kPixel, 10 * kPixel, 2, 17, 3, 0, 1, 17, false},
        ApproachARow{"capped at 24", 0, 100 * kPixel, 10 * kPixel, 0, 22, 3, 0, 2, 24, false},
        ApproachARow{"halfway: slows down on the same frame", 0, 10 * kPixel, 10 * kPixel, 0, 20, 3, 1, 2, 17, false},
        ApproachARow{"near: speeds up, then slows down", 0, 8 * kPixel, 1 * kPixel, 0, 20, 3, 1, 1, 23, false},
        ApproachARow{"slowing has no floor until arrival", 1, 50 * kPixel, 0, 0, 2, 3, 1, 2, 0, true},
        ApproachARow{"a step of 0 keeps the speed", 1, 50 * kPixel, 0, 0, 5, 0, 1, 2, 5, false},
        ApproachARow{"within 4 pixels: arrived", 0, 3 * kPixel, 0, 5, 20, 3, 0, 0, 0, true},
        ApproachARow{"another state only checks arrival", 4, 50 * kPixel, 0, 0, 5, 3, 4, 0, 5, false}),
    [](const ::testing::TestParamInfo<ApproachARow>& info) { return "Row" + std::to_string(info.index); });

TEST_F(PartLayoutTest, AnArrivalAlreadyStartedWithCoastDoesNotRestart) {
  // Makes the coast starter the record's initial routine, the sign that the follow-up has already
  // been started.
  Start(sym::StartMotionCoastA);
  Record().routine = Addr(sym::MotionApproachA);
  Call<uint32_t>(sym::AllocTaskMemoryUnits, RecordAddress() + offsetof(MainTaskRecord, memory), 56u);
  LayoutApproachA& m = Memory<LayoutApproachA>();
  m.state = 1;
  m.countdown = 5;
  m.step = 0;
  m.target_x = 90 * kPixel;
  m.target_y = 0;
  // A speed of 0 fulfils the arrival condition although the target is 90 pixels away, so it is the
  // initial word alone that prevents the restart.
  A().speed = 0;
  Run(sym::MotionApproachA);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachA));
  EXPECT_NE(Record().memory.address.get(), 0u);
}

// The chain on the landed task system: starter, approach, coast. With the
// task memory full the starter writes nothing and keeps its place, so the
// body keeps still; once there is room the approach starts.
TEST_F(PartLayoutTest, ApproachChainRunsToACoastAndWaitsOutAFullTaskMemory) {
  A().x = 20 * kPixel;
  A().y = 100 * kPixel;
  A().speed = 16;
  A().heading = 256;
  FillTaskMemory();
  Start(sym::StartMotionApproachA, {4, 120 * kPixel, 100 * kPixel});
  // Read after the start, so that an unchanged seed shows that the blocked starter did not even
  // draw its speed.
  const uint32_t seed = Seed();
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMotionApproachA));
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(A().speed.get(), 16);
  EXPECT_EQ(A().heading.get(), 256u);
  EXPECT_EQ(A().x.get(), 20 * kPixel);

  FreeTaskMemory();
  Frame();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachA));
  EXPECT_EQ(A().heading.get(), 128u);
  int frames = 0;
  // The limit keeps an approach that fails to arrive from hanging the test; the check after the
  // loop reports it.
  while (Record().routine.get() == Addr(sym::MotionApproachA) && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_LT(frames, 200);
  EXPECT_EQ(Record().initial.get(), Addr(sym::StartMotionCoastA));
  // Arrival only installs the coast starter. It takes this further frame for the starter to
  // install the coast itself.
  Frame();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionCoastA));
  EXPECT_EQ(A().speed.get(), 0);
  const int32_t x = A().x.get();
  Frame();
  EXPECT_EQ(A().x.get(), x);
}

// A motion that finds its block gone (the task memory full) keeps the
// body going at its speed and heading and writes no motion state.
TEST_F(PartLayoutTest, ApproachFramesWithoutTaskMemoryOnlyMoveTheBody) {
  Start(sym::StartMotionApproachA, {4, 120 * kPixel, 100 * kPixel});
  Record().routine = Addr(sym::MotionApproachA);
  // Filled after the start and before the first run, so the motion cannot take the block that it
  // lacks.
  FillTaskMemory();
  A().speed = 2;
  A().heading = 128;
  A().x = 0;
  EXPECT_EQ(Run(sym::MotionApproachA), 1u);
  EXPECT_EQ(A().x.get(), 2 * 4096);
  EXPECT_EQ(A().speed.get(), 2);
  EXPECT_EQ(A().heading.get(), 128u);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachA));
  EXPECT_EQ(Record().memory.address.get(), 0u);
}

// ---- Library B: layout ---------------------------------------------------

// An anchor at (100, 50) and a second point at (10, 20), both still; the
// trail's point k at (k, 0).
class LayoutBTest : public PartLayoutTest {
 protected:
  LayoutBTest() { Reset(); }
  // Sets the layer again in library B's own place and clears the words that the base class wrote
  // through A's view.
  void Reset() {
    PartLayoutAreaB& w = B();
    w.layer = kLayer;
    w.push_speed = 0;  // where library A keeps its layer
    w.second_push_speed = 0;
    w.x = 100 * kPixel;
    w.y = 50 * kPixel;
    w.second_x = 10 * kPixel;
    w.second_y = 20 * kPixel;
    w.push_heading = 128;
    w.second_push_heading = 0;
    // Particles are off by default because they draw from the random generator, which would upset
    // the seeds other tests predict.
    w.particles_off = 1;
    w.anim_mode = 5;
    for (uint32_t k = 0; k < PartLayoutAreaB::kTrailPoints; ++k) {
      w.trail[k].x = static_cast<int32_t>(k) * kPixel;
      w.trail[k].y = 0;
    }
  }
  void Layout() { Call(sym::LayoutPartsB, owner_->work_address.get()); }
};

TEST_F(LayoutBTest, PushesMoveBothPointsAndDieAwayAndTheTrailGrowsEveryFrame) {
  struct Row {
    const char* name;
    int32_t push, expect_push;
  };
  // A push moves its point by push * 4096 along its heading and then loses 2, stopping at 0: 5
  // becomes 3, 1 becomes 0, and a negative push is dropped after one move.
  const Row rows[] = {
      {"no push: only the drift moves the body", 0, 0},
      {"a push of 1 is gone after a frame", 1, 0},
      {"a negative push moves once and stops", -3, 0},
      {"a push loses 2", 5, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    SetDrift(3 * kPixel);
    B().push_speed = row.push;
    B().second_push_speed = row.push;
    Layout();
    const PartLayoutAreaB& w = B();
    EXPECT_EQ(w.x.get(), 100 * kPixel + row.push * 4096 + 3 * kPixel);
    EXPECT_EQ(w.y.get(), 50 * kPixel);
    // The second point takes its push but not the drift.
    EXPECT_EQ(w.second_x.get(), 10 * kPixel);
    EXPECT_EQ(w.second_y.get(), 20 * kPixel + row.push * 4096);
    EXPECT_EQ(w.push_speed.get(), row.expect_push);
    EXPECT_EQ(w.second_push_speed.get(), row.expect_push);
    EXPECT_EQ(w.trail[0].x.get(), w.x.get());
    EXPECT_EQ(w.trail[0].y.get(), w.y.get());
    EXPECT_EQ(w.trail[1].x.get(), 3 * kPixel);  // the old point 0, drifted
    // The old point 70 moved on by one place and drifted 3 pixels: 70 + 3 = 73.
    EXPECT_EQ(w.trail[71].x.get(), 73 * kPixel);
  }

  // Standing still, the trail still takes a point every frame.
  Reset();
  SetDrift(0);
  Layout();
  Layout();
  // Point 1 is the anchor as the first layout stored it, and point 2 the old point 0. Library A
  // would have added no point here.
  EXPECT_EQ(B().trail[1].x.get(), 100 * kPixel);
  EXPECT_EQ(B().trail[2].x.get(), 0);
}

TEST_F(LayoutBTest, TheAnimationAdvancesEveryThirdFrameAndWrapsByItsMode) {
  struct Row {
    int32_t mode, frame, countdown;
    int32_t expect_frame, expect_countdown, expect_mark;
  };
  // When the countdown is 0 the frame advances and the countdown and the mark both become 2. Modes
  // 0 and 7 wrap after frame 15 and mode 2 after 7, while mode 3 leaves everything as it is.
  for (const Row row : {Row{0, 15, 0, 0, 2, 2}, Row{7, 3, 0, 4, 2, 2}, Row{7, 15, 0, 0, 2, 2}, Row{2, 7, 0, 0, 2, 2},
                        Row{2, 5, 2, 5, 1, 9}, Row{3, 5, 0, 5, 0, 9}}) {
    SCOPED_TRACE(testing::Message() << row.mode << "/" << row.frame);
    Reset();
    B().anim_mode = row.mode;
    B().anim_frame = row.frame;
    B().anim_countdown = row.countdown;
    // A value the layout doesn't write, so a mark of 9 means that the animation did not advance.
    B().anim_mark = 9;
    Layout();
    EXPECT_EQ(B().anim_frame.get(), row.expect_frame);
    EXPECT_EQ(B().anim_countdown.get(), row.expect_countdown);
    EXPECT_EQ(B().anim_mark.get(), row.expect_mark);
  }
  Reset();
  B().anim_mode = 0;
  B().anim_frame = 0;
  B().anim_countdown = 2;
  std::vector<int32_t> frames;
  for (int n = 0; n < 7; ++n) {
    Layout();
    frames.push_back(B().anim_frame.get());
  }
  // Starting from a countdown of 2, the first two layouts only count down and the third advances;
  // from then on a frame lasts three layouts.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2}));
}

TEST_F(LayoutBTest, ParticlesComeOnEvenFramesWhileSwitchedOn) {
  struct Row {
    int32_t off;
    uint32_t counter;
    bool emits;
  };
  for (const Row row : {Row{0, 4, true}, Row{0, 5, false}, Row{1, 4, false}}) {
    SCOPED_TRACE(testing::Message() << row.off << "/" << row.counter);
    Reset();
    // The recorded calls pile up across rows, so they are dropped before each count.
    ClearCalls();
    B().particles_off = row.off;
    B().particle_x = 7 * kPixel;
    B().particle_y = 9 * kPixel;
    SetWord(sym::StageFrameCounter, row.counter);
    uint32_t seed = Seed();
    // The life is 1 to 5. In rows without a particle the seed must stay untouched, so no draw is
    // predicted for them.
    const uint32_t life = row.emits ? 1 + NextDraw(seed, 4) : 0;
    Layout();
    EXPECT_EQ(Seed(), seed);
    const auto calls = CallsOf(sym::AddBodyParticle);
    ASSERT_EQ(calls.size(), row.emits ? 1u : 0u);
    if (!row.emits) continue;
    // The particle appears 4 pixels below the stored point, which is the 0x40000, and its fifth
    // argument is the owner's draw order plus offset, 30 + 5.
    const uint64_t expected[8] = {owner_.address(), 0, 7 * kPixel, 9 * kPixel + 0x40000, 35, 256, life, 0};
    for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(static_cast<uint32_t>(calls[0].r[n]), expected[n]) << n;
  }
}

TEST_F(LayoutBTest, AHeldSecondPointUndoesTheAnchorsOwnMoveButNotTheDrift) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    Reset();
    SetDrift(3 * kPixel);
    // Puts trail point 0 on the anchor, so that the anchor's own move in this layout is exactly
    // its push of 5 * 4096.
    B().trail[0].x = B().x;
    B().trail[0].y = B().y;
    B().push_speed = 5;         // 5 x 4096 along +x
    B().second_push_speed = 4;  // the point's own push along +y stays
    B().second_hold = held ? 1 : 0;
    Layout();
    EXPECT_EQ(B().second_x.get(), 10 * kPixel - (held ? 5 * 4096 : 0));
    EXPECT_EQ(B().second_y.get(), 20 * kPixel + 4 * 4096);
  }
}

TEST_F(LayoutBTest, TheLevelStepsByTwoTowardTheRequestAndSnapsNearIt) {
  struct Row {
    int32_t level, request;
    int32_t expect_level, expect_request;
  };
  // The level moves on a circle of 1024 and takes the shorter way: from 1000 to 10 it climbs to
  // 1002. A difference of 2 or less lands on the request and clears it to 0, and a request of 0
  // means there is nothing to do, as the row with 77 shows.
  for (const Row row : {Row{0, 300, 2, 255},  // cut to 255
                        Row{250, 255, 252, 255}, Row{253, 255, 255, 0}, Row{0, 1, 1, 0}, Row{10, 5, 8, 5},
                        Row{1000, 10, 1002, 10},  // the short way round the circle
                        Row{1023, 1, 1, 0}, Row{40, 40, 40, 0}, Row{77, 0, 77, 0}}) {
    SCOPED_TRACE(testing::Message() << row.level << " -> " << row.request);
    Reset();
    B().level = row.level;
    B().requested_level = row.request;
    Layout();
    EXPECT_EQ(B().level.get(), row.expect_level);
    EXPECT_EQ(B().requested_level.get(), row.expect_request);
  }
}

TEST_F(LayoutBTest, TheMoverMovesTheSecondPointOnlyWithASpeed) {
  for (const int32_t speed : {0, 3}) {
    SCOPED_TRACE(speed);
    Reset();
    B().speed = 2;
    // Reduces to 128 once the full turn is masked off, so the body moves along +x.
    B().heading = 128 + 512;
    B().second_speed = speed;
    B().second_heading = 0;
    EXPECT_EQ(Call<uint32_t>(sym::MovePartLayoutB, owner_->work_address.get()), 1u);
    EXPECT_EQ(B().x.get(), 100 * kPixel + 2 * 4096);
    // With a second speed of 0 this expects the point unmoved, and with 3 it expects 3 * 4096
    // along +y.
    EXPECT_EQ(B().second_y.get(), 20 * kPixel + speed * 4096);
    EXPECT_EQ(B().trail[0].x.get(), B().x.get());
  }
}

// ---- Library B: motions --------------------------------------------------

// Library B's motions on the owner's main task record.
class MotionBTest : public LayoutBTest {
 protected:
  // The record started and its starter run (box: speed 0 around (100, 100),
  // 8 pixels either way in x, 4 in y).
  void StartWanderBox() {
    // The parameters are the speed, the centre x and y, and then the largest and smallest offset
    // from it, first for x and then for y.
    Start(sym::StartMotionWanderBoxB,
          {0, 100 * kPixel, 100 * kPixel, 8 * kPixel, -8 * kPixel, 4 * kPixel, -4 * kPixel});
    Run(sym::StartMotionWanderBoxB);
  }
  // Both accessors read the same block of the record as different types, so the one to use depends
  // on the motion that is installed.
  LayoutWanderB& Wander() { return Memory<LayoutWanderB>(); }
  LayoutApproachB& Approach() { return Memory<LayoutApproachB>(); }
  int32_t Parameter(uint32_t n) {
    // Reads the record's own copy of the parameters, where an arrival leaves the values for the
    // next starter.
    return Peek<int32_t>(RecordAddress() + offsetof(MainTaskRecord, parameters) + 4 * n);
  }
};

TEST_F(MotionBTest, WanderBoxStartClearsAReusedBlocksTurnAndTakesItsBox) {
  Start(sym::StartMotionWanderBoxB, {6, 100 * kPixel, 110 * kPixel, 8 * kPixel, -8 * kPixel, 4 * kPixel, -4 * kPixel});
  // The block an earlier owner left behind.
  Call<uint32_t>(sym::AllocTaskMemoryUnits, RecordAddress() + offsetof(MainTaskRecord, memory), 52u);
  // A block can come back with old contents. A turning flag left set would make the new wander
  // steer toward a stale heading, so the starter has to clear both fields.
  Wander().turn_heading = 0x1234;
  Wander().turning = 1;
  EXPECT_EQ(Run(sym::StartMotionWanderBoxB), 1u);
  EXPECT_EQ(Wander().turning, 0);
  EXPECT_EQ(Wander().turn_heading.get(), 0);
  EXPECT_EQ(Wander().target_x.get(), 100 * kPixel);
  EXPECT_EQ(Wander().target_y.get(), 110 * kPixel);
  EXPECT_EQ(B().speed.get(), 6);
  EXPECT_EQ(B().box_max_x.get(), 8 * kPixel);
  EXPECT_EQ(B().box_min_x.get(), -8 * kPixel);
  EXPECT_EQ(B().box_max_y.get(), 4 * kPixel);
  EXPECT_EQ(B().box_min_y.get(), -4 * kPixel);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionWanderBoxB));
}

TEST_F(MotionBTest, WanderBoxTurnsBackIntoTheBoxFromTheFirstSideLeft) {
  struct Row {
    const char* name;
    int32_t x, y;
    int32_t base;  // 0: inside
  };
  // The base is 8 less than the direction back into the box and the draw adds 0 to 15. On the left
  // that gives 120 to 135 around +x, and above the box -8 to 7 around +y, which is why the stored
  // heading is signed.
  const Row rows[] = {
      {"inside", 100, 100, 0},
      {"left", 91, 100, 120},
      {"right", 109, 100, 376},
      {"below", 100, 105, 248},
      {"above", 100, 95, -8},
      {"left and below: left first", 91, 105, 120},
      {"on the edge is inside", 92, 104, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starting again for each row clears the turning flag that the row before may have set.
    StartWanderBox();
    B().x = row.x * kPixel;
    B().y = row.y * kPixel;
    B().heading = 40;
    uint32_t seed = Seed();
    // A draw is made only when the body is outside the box, so the inside rows expect the seed
    // unchanged.
    const int32_t draw = row.base ? static_cast<int32_t>(NextDraw(seed, 15)) : 0;
    EXPECT_EQ(Run(sym::MotionWanderBoxB), 1u);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(B().heading.get(), 40u);  // the turn starts next frame
    EXPECT_EQ(Wander().turning, row.base ? 1 : 0);
    if (row.base) {
      EXPECT_EQ(Wander().turn_heading.get(), row.base + draw);
    }
    EXPECT_EQ(B().trail[0].x.get(), B().x.get());
  }
}

TEST_F(MotionBTest, WanderBoxTurnsBy8AndClearsItsFlagOnTheTarget) {
  struct Row {
    int16_t target;
    uint32_t heading, expect_heading;
    bool still_turning;
  };
  // From 100 the heading takes a full step of 8 to 108. From 126 the target of 130 is only 4 away,
  // so the heading lands on it and the turn ends.
  for (const Row row :
       {Row{130, 100, 108, true}, Row{130, 126, 130, false}, Row{-5, 3, 507, true}, Row{-5, 507, 507, true}}) {
    SCOPED_TRACE(testing::Message() << row.target << " from " << row.heading);
    StartWanderBox();
    // Keeps the body in the middle of the box, so that the side checks start no turn of their own.
    B().x = 100 * kPixel;
    B().y = 100 * kPixel;
    Wander().turning = 1;
    Wander().turn_heading = row.target;
    B().heading = row.heading;
    Run(sym::MotionWanderBoxB);
    EXPECT_EQ(B().heading.get(), row.expect_heading);
    EXPECT_EQ(Wander().turning != 0, row.still_turning);
  }
}

TEST_F(MotionBTest, HomingSpeedsUpWhenFarTurnsBy4AndRaisesTheGlowInMode7) {
  Start(sym::StartMotionHomeB);
  EXPECT_EQ(Run(sym::StartMotionHomeB), 1u);
  EXPECT_EQ(B().speed.get(), 4);
  EXPECT_EQ(B().heading.get(), 256u);
  EXPECT_EQ(Wander().target_x.get(), 0x780000);
  EXPECT_EQ(Wander().target_y.get(), 0xC00000);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionHomeB));

  struct Row {
    int32_t dx;  // from the homing target, pixels
    int32_t mode, glow;
    int32_t expect_speed, expect_glow;
  };
  // The limit is 16 pixels: at 17 the speed is 6, at 16 it is 4 again. In mode 7 the glow rises by
  // 4 and stops at 255, so 253 gains only 2; in mode 0 it stays.
  for (const Row row : {Row{17, 0, 100, 6, 100}, Row{16, 7, 100, 4, 104}, Row{-40, 7, 253, 6, 255}}) {
    SCOPED_TRACE(row.dx);
    B().x = 0x780000 + row.dx * kPixel;
    B().y = 0xC00000;
    B().heading = 0;
    B().anim_mode = row.mode;
    B().homing_glow = row.glow;
    Run(sym::MotionHomeB);
    EXPECT_EQ(B().speed.get(), row.expect_speed);
    // The target lies along -x when the body is to its right, so the shorter turn from 0 goes down
    // by 4 and wraps to 508.
    EXPECT_EQ(B().heading.get(), row.dx > 0 ? 508u : 4u);
    EXPECT_EQ(B().homing_glow.get(), row.expect_glow);
  }
}

TEST_F(MotionBTest, WanderNearDrawsEveryTargetAroundItsStartingPoint) {
  SetLayerOffset(10 * kPixel);
  B().x = 50 * kPixel;
  B().y = 60 * kPixel;
  Start(sym::StartMotionWanderNearB, {2});
  uint32_t seed = Seed();
  // The x draw comes before the y draw. Taking 24 and 12 away centres them, so a target lies at
  // most 24 pixels to the side and 12 up or down.
  const int32_t a = static_cast<int32_t>(NextDraw(seed, 48)), b = static_cast<int32_t>(NextDraw(seed, 24));
  EXPECT_EQ(Run(sym::StartMotionWanderNearB), 1u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Wander().start_x.get(), 50 * kPixel);
  EXPECT_EQ(Wander().start_y.get(), 60 * kPixel);
  EXPECT_EQ(Wander().target_x.get(), (50 + a - 24) * kPixel);
  EXPECT_EQ(Wander().target_y.get(), (60 + b - 12) * kPixel);
  EXPECT_EQ(B().speed.get(), 2);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionWanderNearB));

  // The target is a layer x unless the area's flag says body x; within 16
  // pixels a new one is drawn around the start, not the current place.
  struct Row {
    int32_t flag, target_x;
    bool redraws;
  };
  // The layer offset is 10 and the body stands at 100. A layer target of 127 is body x 117, 17
  // pixels away and kept; 126 is 16 away and replaced. With the flag set the offset is left out
  // and the same limit falls at 116.
  for (const Row row : {Row{0, 127, false}, Row{0, 126, true}, Row{1, 116, true}, Row{1, 117, false}}) {
    SCOPED_TRACE(testing::Message() << row.flag << "/" << row.target_x);
    B().near_target_in_body = row.flag;
    // Without speed the body stays in place, so the distance in the row is the one the motion
    // measures.
    B().speed = 0;
    B().x = 100 * kPixel;
    B().y = 60 * kPixel;
    B().heading = 0;
    Wander().target_x = row.target_x * kPixel;
    Wander().target_y = 60 * kPixel;
    seed = Seed();
    const int32_t na = static_cast<int32_t>(NextDraw(seed, 48)), nb = static_cast<int32_t>(NextDraw(seed, 24));
    Run(sym::MotionWanderNearB);
    EXPECT_EQ(B().heading.get(), 4u);  // toward +x, by 4
    if (row.redraws) {
      EXPECT_EQ(Seed(), seed);
      // The new target is centred on the starting x of 50, although the body now stands at 100;
      // this keeps the wander from creeping away.
      EXPECT_EQ(Wander().target_x.get(), (50 + na - 24) * kPixel);
      EXPECT_EQ(Wander().target_y.get(), (60 + nb - 12) * kPixel);
    } else {
      EXPECT_EQ(Wander().target_x.get(), row.target_x * kPixel);
    }
  }
}

TEST_F(MotionBTest, ApproachStartTakesItsClampedEntryAndAtLeastSpeed1) {
  struct Row {
    int32_t index, entry, speed, expect_speed;
  };
  // A speed of 0 is raised to 1 and one of 5 is kept. The index is clamped as in library A, here
  // into the table whose countdowns begin at 20.
  for (const Row row : {Row{2, 2, 0, 1}, Row{20, 15, 5, 5}, Row{-4, 0, 0, 1}}) {
    SCOPED_TRACE(row.index);
    SetLayerOffset(10 * kPixel);
    B().x = 20 * kPixel;
    B().y = 20 * kPixel;
    B().speed = row.speed;
    Start(sym::StartMotionApproachB, {row.index, 90 * kPixel, 60 * kPixel});
    EXPECT_EQ(Run(sym::StartMotionApproachB), 1u);
    const LayoutApproachB& m = Approach();
    EXPECT_EQ(m.state.get(), 0);
    EXPECT_EQ(m.countdown.get(), 20 + row.entry);
    EXPECT_EQ(m.reload.get(), 20 + row.entry);
    EXPECT_EQ(m.step.get(), 200 + row.entry);
    EXPECT_EQ(m.target_x.get(), 90 * kPixel);
    // The target lies 60 and 40 pixels away after the offset, so the estimate is 60 + 20 = 80 and
    // its half 40.
    EXPECT_EQ(m.half_distance.get(), 40 * kPixel);
    EXPECT_EQ(B().speed.get(), row.expect_speed);
    EXPECT_EQ(B().heading.get(), HeadingOf(80 * kPixel, 60 * kPixel, 20 * kPixel, 20 * kPixel));
    EXPECT_EQ(Record().routine.get(), Addr(sym::MotionApproachB));
  }
}

// One frame of either approach: the body ends its move at the origin, the
// target lies `distance` pixels along +x (a layer x for MotionApproachB,
// less the layer's offset).
struct ApproachBRow {
  const char* name;
  // Chooses the motion under test: the box approach, or the near one whose target is a layer x.
  bool box;
  int32_t state, distance, countdown, speed, step;
  uint32_t heading;
  int32_t expect_countdown, expect_speed;
  uint32_t expect_heading;
  bool arrives;
  int32_t layer_offset = 0;  // pixels
};
class ApproachBTest : public MotionBTest, public ::testing::WithParamInterface<ApproachBRow> {};

TEST_P(ApproachBTest, Frame) {
  const ApproachBRow& row = GetParam();
  const CodeSymbol motion = row.box ? sym::MotionApproachBoxB : sym::MotionApproachB;
  SetLayerOffset(row.layer_offset * kPixel);
  // Makes the homing starter the initial routine. With one of the wander starters there, an
  // arrival would be taken as already started and would not restart the record.
  Start(sym::StartMotionHomeB);
  Record().routine = Addr(motion);
  Call<uint32_t>(sym::AllocTaskMemoryUnits, RecordAddress() + offsetof(MainTaskRecord, memory), 48u);
  LayoutApproachB& m = Approach();
  m.state = row.state;
  m.target_x = row.distance * kPixel;
  m.target_y = 0;
  m.half_distance = 0;
  m.countdown = row.countdown;
  m.reload = 2;
  m.step = row.step;
  // Four distinct small values, so that an exchange of two limits on their way into the wander's
  // parameters would show.
  B().box_max_x = 1;
  B().box_min_x = 2;
  B().box_max_y = 3;
  B().box_min_y = 4;
  B().speed = row.speed;
  B().heading = row.heading;
  // Takes back the move that the motion makes at its start, so that the distance is then measured
  // from the origin.
  B().x = -row.speed * SineOf(row.heading);
  B().y = -row.speed * CosOf(row.heading);

  EXPECT_EQ(Run(motion), 1u);

  EXPECT_EQ(B().heading.get(), row.expect_heading);
  if (row.arrives) {
    EXPECT_EQ(B().speed.get(), 0);
    const CodeSymbol wander = row.box ? sym::StartMotionWanderBoxB : sym::StartMotionWanderNearB;
    EXPECT_EQ(Record().routine.get(), Addr(wander));
    EXPECT_EQ(Parameter(0), 3);
    // The box wander is centred on the approach's target and receives the limits in the order max
    // x, min x, max y, min y. The near wander gets just its speed, and the rest must be 0.
    const std::vector<int32_t> box = {row.distance * kPixel, 0, 1, 2, 3, 4};
    for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(Parameter(1 + n), row.box ? box[n] : 0) << n;
    return;
  }
  EXPECT_EQ(Record().routine.get(), Addr(motion));
  EXPECT_EQ(m.countdown.get(), row.expect_countdown);
  EXPECT_EQ(B().speed.get(), row.expect_speed);
}

// The heading turns by 4 toward the aim of 128, and speed is gained only if less than 64 then
// remains: 60 turns to 64 and gains nothing, 70 turns to 74 and does. With an offset of 97 the
// layer target of 100 is 3 pixels away and counts as reached, while the box approach ignores the
// offset.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApproachBTest,
    ::testing::Values(ApproachBRow{"aimed: speeds up", false, 0, 100, 0, 17, 3, 128, 2, 20, 128, false},
                      ApproachBRow{"64 or more off: no speed gain", false, 0, 100, 0, 17, 3, 60, 2, 17, 64, false},
                      ApproachBRow{"within 64: speeds up", false, 0, 100, 0, 17, 3, 70, 2, 20, 74, false},
                      ApproachBRow{"capped at 28", false, 0, 100, 0, 27, 3, 128, 2, 28, 128, false},
                      ApproachBRow{"the box approach has no cap", true, 0, 100, 0, 27, 3, 128, 2, 30, 128, false},
                      ApproachBRow{"near: slows on the same frame", false, 0, 8, 0, 20, 3, 128, 1, 23, 128, false},
                      ApproachBRow{"slowing keeps the heading", false, 1, 50, 0, 20, 3, 100, 2, 17, 100, false},
                      ApproachBRow{"arrives into the near wander", false, 1, 50, 0, 2, 3, 128, 0, 0, 128, true},
                      ApproachBRow{"arrives into the box wander", true, 0, 3, 5, 20, 3, 128, 0, 0, 128, true},
                      ApproachBRow{"the layer's offset brings the target within 4", false, 0, 100, 0, 20, 3, 128, 0,
                                   0, 128, true, 97},
                      ApproachBRow{"the box target is a body x", true, 0, 100, 0, 17, 3, 128, 2, 20, 128, false, 97}),
    [](const ::testing::TestParamInfo<ApproachBRow>& info) { return "Row" + std::to_string(info.index); });

TEST_F(MotionBTest, AnArrivalAlreadyStartedWithTheWanderDoesNotRestart) {
  for (const bool box : {false, true}) {
    SCOPED_TRACE(box);
    // The record starts out with the wander starter as its initial routine, so the arrival caused
    // by the speed of 0 must leave the record alone.
    Start(box ? sym::StartMotionWanderBoxB : sym::StartMotionWanderNearB);
    const CodeSymbol motion = box ? sym::MotionApproachBoxB : sym::MotionApproachB;
    Record().routine = Addr(motion);
    Call<uint32_t>(sym::AllocTaskMemoryUnits, RecordAddress() + offsetof(MainTaskRecord, memory), 48u);
    Approach().state = 1;
    Approach().countdown = 5;
    Approach().target_x = 90 * kPixel;
    B().speed = 0;
    Run(motion);
    EXPECT_EQ(Record().routine.get(), Addr(motion));
  }
}

// Without task memory the starters keep their place and write nothing; the
// motions only move the body.
TEST_F(MotionBTest, WithTheTaskMemoryFullNothingIsSteered) {
  FillTaskMemory();
  for (const CodeSymbol starter :
       {sym::StartMotionWanderBoxB, sym::StartMotionHomeB, sym::StartMotionWanderNearB, sym::StartMotionApproachB}) {
    SCOPED_TRACE(Addr(starter));
    // The first parameter is 7 and the speed is then set to 9, so a starter that wrote its speed
    // without having a block would be noticed.
    Start(starter, {7, 1, 2, 3, 4, 5, 6});
    B().speed = 9;
    B().heading = 100;
    const uint32_t seed = Seed();
    EXPECT_EQ(Run(starter), 1u);
    EXPECT_EQ(Record().routine.get(), Addr(starter));
    EXPECT_EQ(B().speed.get(), 9);
    EXPECT_EQ(B().heading.get(), 100u);
    EXPECT_EQ(B().box_max_x.get(), 0);
    EXPECT_EQ(Seed(), seed);
  }
  for (const CodeSymbol motion : {sym::MotionWanderBoxB, sym::MotionHomeB, sym::MotionWanderNearB, sym::MotionApproachB,
                                  sym::MotionApproachBoxB, sym::MotionCoastBareB}) {
    SCOPED_TRACE(Addr(motion));
    Reset();
    B().speed = 2;
    B().heading = 128;
    B().x = 0;
    B().y = 0;
    // Mode 7 is the one in which homing raises the glow, so a glow still at 0 shows that the
    // motion stopped short of it.
    B().anim_mode = 7;
    B().homing_glow = 0;
    const uint32_t seed = Seed();
    EXPECT_EQ(Run(motion), 1u);
    EXPECT_EQ(B().x.get(), 2 * 4096);
    EXPECT_EQ(B().speed.get(), 2);
    EXPECT_EQ(B().heading.get(), 128u);
    EXPECT_EQ(B().homing_glow.get(), 0);
    EXPECT_EQ(Seed(), seed);
  }
}

// The chain on the landed task system: the approach hands over to the near
// wander at speed 3 around the arrival point; a full task memory only
// delays each start.
TEST_F(MotionBTest, ApproachChainHandsOverToTheNearWander) {
  B().x = 20 * kPixel;
  B().y = 100 * kPixel;
  B().speed = 0;
  FillTaskMemory();
  Start(sym::StartMotionApproachB, {2, 120 * kPixel, 100 * kPixel});
  Frame();
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMotionApproachB));
  EXPECT_EQ(B().speed.get(), 0);
  FreeTaskMemory();

  int frames = 0;
  // Watches the initial word instead of the routine: the routine changes already when the approach
  // starts, but the initial word changes only on arrival.
  while (Record().initial.get() == Addr(sym::StartMotionApproachB) && frames < 400) {
    Frame();
    ++frames;
  }
  ASSERT_LT(frames, 400);
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMotionWanderNearB));
  EXPECT_EQ(B().speed.get(), 0);
  const int32_t x = B().x.get(), y = B().y.get();
  Frame();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MotionWanderNearB));
  // The 3 is the speed that the arrival left as the wander's first parameter; the body itself had
  // stopped.
  EXPECT_EQ(B().speed.get(), 3);
  EXPECT_EQ(Wander().start_x.get(), x);
  EXPECT_EQ(Wander().start_y.get(), y);
  for (int n = 0; n < 100; ++n) {
    Frame();
    // The start point stays fixed, so however many targets are drawn in these frames, they remain
    // within 24 and 12 pixels of the arrival point.
    EXPECT_LE(std::abs(Wander().target_x.get() - x), 24 * kPixel);
    EXPECT_LE(std::abs(Wander().target_y.get() - y), 12 * kPixel);
  }
}

}  // namespace
}  // namespace orvane::module
