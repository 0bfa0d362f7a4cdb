// Emitter parts: when they emit, where and how their children start, and
// when the children go; bad intervals and failed allocations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/tests/layout_frame_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using testing::StringRef;
using Vec3 = std::array<float, 3>;

// The children vector lies inside EmitterState, so its guest address is emitter_ plus this offset.
constexpr uint32_t kChildren = offsetof(EmitterState, children);

// Each test builds an emitter with MakeEmitter, adjusts its fields through Set or Poke, and calls
// Run to have the guest routine evaluate one frame. The results are then read back from guest
// memory. The helpers that write to the emitter need MakeEmitter first, because emitter_ is 0
// until then.
class EmittersTest : public LayoutFrameTest {
 protected:
  EmittersTest() {
    // Children show a block of no parts that plays for ten frames.
    owner_ = NewLibrary({Definition({{"spark", b_.Block({}, 10)}})});
  }

  // A layout whose part 1 is a shown emitter at (10, 20, 30), running, with
  // an unturned matrix; it spawns from the list of (group, block) entries.
  void MakeEmitter(const std::vector<std::pair<std::string, std::string>>& spawns = {{"menu", "spark"}}) {
    // A new layout and a new emitter are made on each call, so a test can call this once per case
    // and nothing carries over from the case before.
    layout_ = NewLayout(2);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, owner), owner_);
    part_ = Part(layout_, 1);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, kind), kEmitterPart);
    Poke<float>(part_ + offsetof(LayoutPart, matrix), 1);
    Poke<float>(part_ + offsetof(LayoutPart, matrix) + 12, 1);
    // These go into the evaluated state and not the base state, as no step here computes the one
    // from the other before the emitter is run.
    Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, enabled), 1);
    Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, visible), 1);
    const Vec3 at{10, 20, 30};
    for (uint32_t k = 0; k < 3; ++k) Poke<float>(part_ + kEvaluated + offsetof(PartState, x) + 4 * k, at[k]);
    emitter_ = HeapAlloc(sizeof(EmitterState));
    GuestContext c = Guest();
    // The vector must be constructed before the first frame or the first call of Children, both of
    // which take it to be a valid list.
    ConstructVector(c, gp<GuestVector>(emitter_ + kChildren));
    Poke<uint32_t>(part_ + offsetof(LayoutPart, payload), emitter_);
    Poke<uint8_t>(emitter_ + offsetof(EmitterState, running), 1);
    Poke<uint32_t>(emitter_ + offsetof(EmitterState, child_limit), 4);
    // A retention of 1 leaves a child's speed unchanged, since 1 to any power is 1; tests can then
    // compare velocities with the plain starting speed.
    Poke<float>(emitter_ + offsetof(EmitterState, retention), 1);
    SetKeyValues(100, 2, 0);

    std::vector<testing::Bytes> entries;
    for (const auto& [group, block] : spawns) {
      entries.push_back(b_.Indexed({StringRef(b_.AddString(group)), StringRef(b_.AddString(block))}));
    }
    const uint32_t tree = LayoutTest::Open(b_.File(b_.Keyed({{"spawn", b_.Indexed(entries)}})));
    // The node is copied as raw bytes, so it keeps the packed form it has in the tree.
    std::memcpy(base() + emitter_ + offsetof(EmitterState, spawn_list), base() + Find(Root(tree), "spawn"),
                sizeof(PackedNode));
    // The 1 is the index of the emitter within the layout and must match the part set up above.
    SetWords(layout_ + offsetof(AnimatedLayout, emitter_parts), {1});
  }
  // Intervals and speeds as single values, so that no draw is needed.
  void SetKeyValues(float interval, float speed, float spread) {
    // Five floats in a row from the start of the key: both bounds of the interval, both bounds of
    // the speed, then the spread.
    const float values[5] = {interval, interval, speed, speed, spread};
    for (uint32_t m = 0; m < 5; ++m) Poke<float>(emitter_ + offsetof(EmitterState, key) + 4 * m, values[m]);
  }
  template <typename T>
  void Set(size_t field, T value) {
    Poke<T>(emitter_ + uint32_t(field), value);
  }
  template <typename T>
  T Get(size_t field) {
    return Peek<T>(emitter_ + uint32_t(field));
  }
  // Returns a copy of the child layouts' guest addresses. A list taken before a Run is not updated
  // by it.
  std::vector<uint32_t> Children() { return VectorWords(emitter_ + kChildren); }
  template <typename T>
  T ChildRoot(uint32_t child, size_t field) {
    // Reads the base state of the child's part 0, which is where the emission writes the starting
    // values, not its evaluated state.
    return Peek<T>(Part(child, 0) + offsetof(LayoutPart, base) + uint32_t(field));
  }
  Vec3 Velocity(uint32_t child) {
    const uint32_t at = child + offsetof(AnimatedLayout, velocity);
    return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8)};
  }
  void Run(float dt) {
    // The routine takes only the layout as its argument, so the step is passed through the
    // layout's own field.
    Poke<float>(layout_ + offsetof(AnimatedLayout, dt), dt);
    Call(sym::EvaluateEmitterParts, layout_);
  }

  uint32_t owner_ = 0, layout_ = 0, part_ = 0, emitter_ = 0;
};

// The cases cover stopping, starting and counting. A stopped emitter keeps its countdown, a
// starting one adds an interval without subtracting the step, and a running one subtracts the step
// and emits once the result is zero or less.
TEST_F(EmittersTest, TheCountdownDecidesWhenChildrenAreSpawned) {
  struct Case {
    const char* what;
    uint8_t enabled, visible, running;
    float countdown, dt, interval;
    bool spawns;
    uint8_t now_running;
    float now_countdown;
    size_t children;
  };
  // In the long step, 1 - 5 = -4, and adding 2 per child gives -2, 0 and 2; zero still emits,
  // hence three children. A fresh start gives 1 + 2 = 3, while -3 + 2 = -1 is raised to 0.
  // Intervals of zero, below zero or NaN could never bring the countdown above zero, so they are
  // added once and the frame's emissions end: 0.5 - 1 - 1 = -1.5.
  const Case cases[] = {
      {"hidden: stopped", 1, 0, 1, 1, 5, 2, true, 0, 1, 0},
      {"disabled: stopped", 0, 1, 1, 1, 5, 2, true, 0, 1, 0},
      {"starting: a fresh interval, no child yet", 1, 1, 0, 1, 5, 2, true, 1, 3, 0},
      {"starting: never below ZERO", 1, 1, 0, -3, 5, 2, true, 1, 0, 0},
      {"counting down", 1, 1, 1, 1, 0.5f, 2, true, 1, 0.5f, 0},
      {"running out: one child", 1, 1, 1, 1, 1, 2, true, 1, 2, 1},
      {"a long step: a child per interval", 1, 1, 1, 1, 5, 2, true, 1, 2, 3},
      {"an empty spawn list: none, the countdown refilled", 1, 1, 1, 1, 5, 2, false, 1, 2, 0},
      {"an interval of zero: one child a frame", 1, 1, 1, 0.5f, 1, 0, true, 1, -0.5f, 1},
      {"a negative interval: one child a frame", 1, 1, 1, 0.5f, 1, -1, true, 1, -1.5f, 1},
      {"an interval that is no number: one child a frame", 1, 1, 1, 0.5f, 1, kNaN, true, 1, kNaN, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MakeEmitter(test.spawns ? std::vector<std::pair<std::string, std::string>>{{"menu", "spark"}}
                            : std::vector<std::pair<std::string, std::string>>{});
    Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, enabled), test.enabled);
    Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, visible), test.visible);
    Set<uint8_t>(offsetof(EmitterState, running), test.running);
    Set<float>(offsetof(EmitterState, countdown), test.countdown);
    SetKeyValues(test.interval, 0, 0);
    Run(test.dt);
    EXPECT_EQ(Get<uint8_t>(offsetof(EmitterState, running)), test.now_running);
    // NaN compares unequal even to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(test.now_countdown)) {
      EXPECT_TRUE(std::isnan(Get<float>(offsetof(EmitterState, countdown))));
    } else {
      EXPECT_EQ(Get<float>(offsetof(EmitterState, countdown)), test.now_countdown);
    }
    EXPECT_EQ(Children().size(), test.children);
  }
}

// With the emitter at (10, 20, 30), a speed of 2 and an unturned matrix, the plain velocity is (2,
// 0, 0). A radial child at offset (1, 1) moves along the diagonal instead, 2 / sqrt(2) = 1.4142 on
// each axis, which is also why its first angle is 45 degrees.
TEST_F(EmittersTest, ChildrenStartFromTheAreaWithTheirSpeedAndDirection) {
  struct Case {
    const char* what;
    uint32_t area, plane;
    uint8_t radial, initial_angle;
    std::vector<float> fractions;
    std::pair<float, float> pivot;
    Vec3 position, velocity;
    std::optional<float> angle;
  };
  const float diagonal = 1.41421354f;
  // In the square, fractions 0.25 and 0.75 become offsets 0.5 and 1.5, so its sides are 2 long and
  // its centre is at offset (1, 1). In the disc, the point lies a quarter turn round, 0.5 from
  // that centre: (11, 21 + 0.5). The pivot is subtracted: 11 - 0.5 = 10.5 and 21 - 0.25 = 20.75.
  // The x-z plane applies the second offset to z.
  const Case cases[] = {
      {"a point: the area's centre, along the part's x axis", 0, 0, 0, 0, {}, {0, 0}, {11, 21, 30}, {2, 0, 0}, {}},
      {"a point, radial: away from the centre", 0, 0, 1, 0, {}, {0, 0}, {11, 21, 30}, {diagonal, diagonal, 0}, {}},
      {"the x-z plane", 0, 1, 0, 0, {}, {0, 0}, {11, 20, 31}, {2, 0, 0}, {}},
      {"neither plane: where its block puts it", 0, 2, 0, 0, {}, {0, 0}, {0, 0, 0}, {0, 0, 0}, {}},
      {"a square", 2, 0, 0, 0, {0.25f, 0.75f}, {0, 0}, {10.5f, 21.5f, 30}, {2, 0, 0}, {}},
      {"a disc", 1, 0, 0, 0, {0.25f, 0.25f}, {0, 0}, {11, 21.5f, 30}, {2, 0, 0}, {}},
      {"the key's pivot moves the point", 0, 0, 0, 0, {}, {0.5f, 0.25f}, {10.5f, 20.75f, 30}, {2, 0, 0}, {}},
      {"a first angle: the part's", 0, 0, 0, 1, {}, {0, 0}, {11, 21, 30}, {2, 0, 0}, 33},
      {"a first angle, radial: the direction", 0, 0, 1, 1, {}, {0, 0}, {11, 21, 30}, {diagonal, diagonal, 0}, 45},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MakeEmitter();
    Poke<uint32_t>(part_ + offsetof(LayoutPart, plane), test.plane);
    Poke<float>(part_ + kKeys + offsetof(PartKey, pivot_x), test.pivot.first);
    Poke<float>(part_ + kKeys + offsetof(PartKey, pivot_y), test.pivot.second);
    // Only flip_x is set, so the checks below would notice if the two flips were swapped on their
    // way to the child.
    Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, flip_x), 1);
    Poke<float>(part_ + kEvaluated + offsetof(PartState, angle), 33);
    Poke<uint32_t>(part_ + kEvaluated + offsetof(PartState, alpha), 100);
    Set<uint32_t>(offsetof(EmitterState, area), test.area);
    Set<uint8_t>(offsetof(EmitterState, radial), test.radial);
    Set<uint8_t>(offsetof(EmitterState, initial_angle), test.initial_angle);
    // These feed the draws that pick a place in the area. A point needs none, so its list is
    // empty.
    fractions_.assign(test.fractions.begin(), test.fractions.end());
    // A step of zero still emits when the countdown has run out, and it leaves the child where it
    // started.
    Run(0);

    ASSERT_EQ(Children().size(), 1u);
    const uint32_t child = Children()[0];
    const Vec3 velocity = Velocity(child);
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(ChildRoot<float>(child, offsetof(PartState, x) + 4 * k), test.position[k], 1e-6) << k;
      EXPECT_NEAR(velocity[k], test.velocity[k], 1e-6) << k;
    }
    EXPECT_EQ(ChildRoot<uint8_t>(child, offsetof(PartState, visible)), 1);
    EXPECT_EQ(ChildRoot<uint8_t>(child, offsetof(PartState, flip_x)), 1);
    EXPECT_EQ(ChildRoot<uint8_t>(child, offsetof(PartState, flip_y)), 0);
    EXPECT_EQ(ChildRoot<uint32_t>(child, offsetof(PartState, alpha)), 100u);
    EXPECT_NEAR(ChildRoot<float>(child, offsetof(PartState, angle)), test.angle.value_or(0), 1e-4);
    EXPECT_EQ(Peek<uint32_t>(Part(child, 0) + offsetof(LayoutPart, clip)), 0u);
  }
}

// The part's displacement is divided by the step to get a velocity, then added to the child's own:
// (1, 2, 3) / 0.5 + (2, 0, 0) = (4, 4, 6). With a step of zero there is nothing to divide by, and
// the child keeps only (2, 0, 0).
TEST_F(EmittersTest, ChildrenTakeOverThePartsMotionUnlessTheStepIsZero) {
  struct Case {
    float dt;
    Vec3 velocity;
  };
  std::vector<double> exponents;
  // The replacement records the exponent and returns 1, so the velocity stays exact and the
  // slowing is checked through the exponent alone.
  RegisterRoutine(ThisImage(), sym::pow, [&](PPCContext& ctx, uint8_t*) {
    exponents.push_back(ctx.f2);
    ctx.f1 = 1.0;
  });
  for (const Case& test : {Case{0.5f, {4, 4, 6}}, Case{0, {2, 0, 0}}}) {
    SCOPED_TRACE(test.dt);
    exponents.clear();
    MakeEmitter();
    Set<uint8_t>(offsetof(EmitterState, inherit_velocity), 1);
    Set<float>(offsetof(EmitterState, retention), 0.75f);
    // A countdown equal to the step reaches exactly zero, which emits one child in both cases.
    Set<float>(offsetof(EmitterState, countdown), test.dt);
    const Vec3 moved{1, 2, 3};
    for (uint32_t k = 0; k < 3; ++k) Poke<float>(part_ + offsetof(LayoutPart, displacement) + 4 * k, moved[k]);
    // The child's own retention then slows it by 0.75 ^ (RETENTION_SCALE dt).
    Run(test.dt);
    ASSERT_EQ(Children().size(), 1u);
    const uint32_t child = Children()[0];
    EXPECT_EQ(Velocity(child), test.velocity);
    EXPECT_EQ(Peek<float>(child + offsetof(AnimatedLayout, retention)), 0.75f);
    EXPECT_THAT(exponents, ::testing::ElementsAre(double(0.5f * test.dt)));
  }
}

TEST_F(EmittersTest, ChildrenGoWhenTheirAnimationEndsOrNewerOnesPushThemOut) {
  // The first frame goes 1 - 5 = -4 and emits at -4, -2 and 0. With a limit of 2, the third child
  // pushes out the oldest.
  MakeEmitter();
  Set<uint32_t>(offsetof(EmitterState, child_limit), 2);
  SetKeyValues(2, 0, 0);
  Set<float>(offsetof(EmitterState, countdown), 1);
  // Created after the setup, so that the count covers only what the frames below allocate and fail
  // to release.
  LiveBlocks live;
  Run(5);
  const std::vector<uint32_t> kept = Children();
  ASSERT_EQ(kept.size(), 2u) << "the first of three was pushed out";
  for (uint32_t child : kept) {
    EXPECT_EQ(Peek<float>(child + offsetof(AnimatedLayout, dt)), 5) << "evaluated in the frame of its emission";
  }

  // Two finished children next to each other go in one pass, also while the
  // emitter is stopped.
  for (uint32_t child : kept) Poke<uint8_t>(child + offsetof(AnimatedLayout, block_applied), 0);
  Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, visible), 0);
  Run(1);
  // Removing an entry moves its neighbour into its place; a pass that stepped on regardless would
  // leave the second child behind.
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(live.count(), 1u) << "only the list's storage is left";

  // Shown again, the emitter starts over; stopped, its children play on to
  // their end and then go.
  Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, visible), 1);
  Run(15);
  EXPECT_TRUE(Children().empty()) << "the first frame of a run draws an interval";
  // The restart left the countdown at 2 + 2 = 4. This step takes it to -11, and six intervals
  // bring it back to 1; of the six children, the limit keeps the newest two.
  Run(15);
  EXPECT_EQ(Children().size(), 2u);
  Poke<uint8_t>(part_ + kEvaluated + offsetof(PartState, visible), 0);
  // At ten frames the children have reached their block's length but not passed it, so they stay;
  // the next frame makes eleven. The long step in which they were emitted does not count towards
  // their age.
  Run(10);
  EXPECT_EQ(Children().size(), 2u);
  Run(1);
  EXPECT_TRUE(Children().empty()) << "played past their end";
}

TEST_F(EmittersTest, ALimitOfZeroAndABlockNoTreeHoldsLeaveNoChild) {
  struct Case {
    const char* what;
    uint32_t limit;
    std::string block;
  };
  const Case cases[] = {{"the new child pushes itself out", 0, "spark"}, {"no such block", 4, "missing"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MakeEmitter({{"menu", test.block}});
    Set<uint32_t>(offsetof(EmitterState, child_limit), test.limit);
    Set<float>(offsetof(EmitterState, countdown), 0);
    LiveBlocks live;
    Run(1);
    EXPECT_TRUE(Children().empty());
    // At most one block, since the list need not have allocated storage if no child was ever added
    // to it.
    EXPECT_LE(live.count(), 1u) << "nothing but the list's storage";
  }
}

TEST_F(EmittersTest, AnAllocationThatFailsStopsTheEmissionCleanly) {
  MakeEmitter();
  Set<float>(offsetof(EmitterState, countdown), 0);
  uint32_t needed = 0;
  {
    // A limit this high is never reached, so this run only counts the allocations of one emission.
    // The scope ends the counting before the next emitter is built.
    xrt::testkit::FailingAllocator count(0xFFFFFFFF);
    Run(1);
    needed = count.allocations();
  }
  // Makes sure that the counted run really emitted a child; otherwise the loop below would not
  // cover the allocations of an emission.
  ASSERT_EQ(Children().size(), 1u);
  for (uint32_t n = 1; n <= needed; ++n) {
    SCOPED_TRACE(n);
    MakeEmitter();
    Set<float>(offsetof(EmitterState, countdown), 0);
    // Installed after MakeEmitter, so n counts from the first allocation of the frame and the
    // setup cannot fail.
    xrt::testkit::FailingAllocator fail(n);
    try {
      Run(1);
    } catch (const GameAborted&) {
      continue;  // a block the child's parts cannot do without: the game ends
    }
    // Depending on which allocation fails, the child is either lost or still added, so both
    // outcomes are accepted.
    EXPECT_LE(Children().size(), 1u);
  }

  // With no room for any child, one interval is added and the frame's
  // emissions end.
  MakeEmitter();
  SetKeyValues(2, 0, 0);
  Set<float>(offsetof(EmitterState, countdown), 1);
  // Here every allocation fails from the first one on, so no later attempt in the frame could
  // succeed.
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  Run(5);
  EXPECT_TRUE(Children().empty());
  // 1 - 5 + 2 = -2. Had the loop carried on as in a normal frame, the countdown would have ended
  // at 2.
  EXPECT_EQ(Get<float>(offsetof(EmitterState, countdown)), -2);
}

}  // namespace
}  // namespace orvane::main_image
