/*
 * Runs the game's transform and camera routines on guest memory and compares their uploads with
 * matrices recomputed on the host. A test prepares the matrix stack, zoom and node fields, calls a
 * routine through its symbol, then reads constants_, where the fixture keeps the uploads in call
 * order. Comparisons are exact, so the helpers repeat the order of operations and round to float
 * after each step. The record of uploads keeps growing, so a loop that reads it clears it for each
 * case. Tests that start a frame fake the performance counter first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "generated/default/tests/drawing_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using reference::M34;
using reference::M44;
using ::testing::ElementsAre;
using ::testing::SizeIs;

const M34 kSample = {0.5f, -1.25f, 3, 7, 2, 0.75f, -4, -9, 0.125f, 6, 1.5f, 11};

// What the game uploads for a transform: the matrix in row-vector form with
// half the back-buffer height as its z translation, times the projection.
M44 Upload(const M34& m, float width, float height, float zoom, float override_aspect, int32_t back_height) {
  using namespace reference;
  // m holds three rows of four, with the translation in elements 3, 7 and 11. The copy turns rows
  // into columns: for kSample the translation 7, -9, 11 lands in t[12], t[13] and t[14], and the
  // last column stays 0, 0, 0, 1.
  M44 t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    for (int r = 0; r < 3; ++r) t[4 * i + r] = m[4 * r + i];
  }
  // Overwrites the z just copied: a back buffer 720 high gives 360, whatever m[11] held.
  t[14] = Mul(R(double(back_height)), 0.5f);
  float aspect = R(double(Mul(width, 0.5f)) / double(Mul(height, 0.5f)));
  // Zero means no override. Because the test is != and not >, negative values count as overrides,
  // and so does NaN, which compares unequal to 0.
  if (override_aspect != 0.0f) aspect = override_aspect;
  M44 p = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  p[12] = p[13] = p[15] = 0;
  p[0] = R(1.0 / double(aspect));
  // With p[15] at 0, this 1 makes w equal to the view z. The scaling that follows applies the zoom
  // to x and y and clears the z column but leaves this element alone.
  p[11] = 1;
  p = Multiply44(p, Scaling(zoom, zoom, 0));
  return Transpose(Multiply44(t, p));
}

class TransformTest : public DrawingTest {
 protected:
  // Holds for a 1280 by 720 target and back buffer with no aspect override. A test that changes
  // one of these has to work out its own expectation.
  M44 Expected(const M34& m) { return Upload(m, 1280, 720, zoom_, 0, 720); }
  // Sets the zoom on both sides: Expected reads zoom_, the game reads the device field. If they
  // differ, the exact comparisons fail.
  void SetZoom(float zoom) {
    zoom_ = zoom;
    Poke<float>(gd_ + offsetof(GraphicsDevice, zoom), zoom);
  }
  uint32_t NewMatrix(const M34& m) {
    const uint32_t at = Alloc(48);
    WriteMatrix(at, m);
    return at;
  }
  uint32_t NewTransformList() {
    const uint32_t node = HeapAlloc(sizeof(TransformList));
    Call(sym::TransformList_TransformList, node);
    SeedTable(sym::TransformList_vtable, {0, 0, Addr(sym::TransformList_Draw)});
    return node;
  }
  void SetRect(uint32_t at, std::array<float, 4> r) {
    for (uint32_t i = 0; i < 4; ++i) Poke<float>(at + 4 * i, r[i]);
  }
  std::array<float, 4> Clip() {
    const uint32_t at = dc_ + offsetof(DrawContext, clip);
    return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8), Peek<float>(at + 12)};
  }
  // The eye sits 100 units from the point it looks at, with the same x and y, so the view slides
  // over the plane without tilting.
  M34 Camera(float x, float y) {
    using namespace reference;
    return Multiply(RotationZ(0), LookAt({x, y, 100}, {0, 1, 0}, {x, y, 0}));
  }
  // The node's own transform, built as the game builds it.
  M34 NodeTransform(float g, float angle, float global, float px, float py, float ox, float oy, float sx, float sy) {
    using namespace reference;
    // A zero made by multiplying keeps the sign of its factors, which a literal 0 in the matrix
    // below would lose.
    const float z = Mul(g, 0);
    M34 s = {Mul(sx, g), Mul(sx, z), Mul(sx, z), Mul(sx, z), Mul(sy, z), Mul(sy, g), Mul(sy, z), Mul(sy, z),
             0, 0, 1, 0};
    // The order matters: move the pivot to the origin, turn by the node's angle, then by the
    // global one, move back, then subtract the offset. Pivot and offset are scaled by g first, so
    // with g at 1.5 a pivot x of 12.5 shifts by 18.75. Adding the two angles into one rotation
    // could change the last bits.
    s = TranslateXY(s, -Mul(px, g), -Mul(py, g));
    s = Multiply(RotationZ(angle), s);
    s = Multiply(RotationZ(global), s);
    s = TranslateXY(s, Mul(px, g), Mul(py, g));
    return TranslateXY(s, -Mul(ox, g), -Mul(oy, g));
  }

  float zoom_ = 1.0f;
};

TEST_F(TransformTest, ConstantsCombineTheViewWithTheProjection) {
  struct Case {
    float width, height, override_aspect;
    float c0x;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SetZoom(2);
  // c0x is the zoom divided by the aspect: 2 / (1280 / 720) = 1.125, 2 / 1 = 2, 2 / -2 = -1 and 2
  // / (640 / 480) = 1.5.
  for (const Case& test : {Case{1280, 720, 0, 1.125f}, Case{1280, 720, 1, 2}, Case{1280, 720, -2, -1},
                           Case{640, 480, 0, 1.5f}, Case{1280, 720, nan, nan}}) {
    SCOPED_TRACE(test.override_aspect);
    SetTargetSize(test.width, test.height);
    Poke<float>(gd_ + offsetof(GraphicsDevice, aspect_override), test.override_aspect);
    constants_.clear();
    events_.clear();
    ByValue<Matrix44> identity{};
    for (uint32_t i = 0; i < 16; ++i) identity.value.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    Call(sym::DrawTarget_SetTransformConstants, dt_, identity);
    EXPECT_THAT(events_, ElementsAre("SetVertexDeclaration(0)"));
    ASSERT_THAT(constants_, SizeIs(1));
    const M44& c = constants_[0];
    // NaN is unequal to itself, so this case cannot use the exact comparison below.
    if (std::isnan(test.c0x)) {
      EXPECT_TRUE(std::isnan(c[0])) << "an unordered override replaces the aspect";
      continue;
    }
    EXPECT_EQ(c[0], test.c0x);
    EXPECT_THAT(std::vector<float>(c.begin() + 4, c.end()),
                ElementsAre(0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0)) << "c2 flattened, c3 carries w = z";
  }
}

TEST_F(TransformTest, MatrixArrivesWholeThroughRegistersAndTheParameterArea) {
  ByValue<Matrix44> view{};
  // Sixteen different values reveal a lost or swapped word. The matrix is 64 bytes and dt_ already
  // takes one of the eight 8-byte argument registers, so the tail of the matrix has to travel in
  // memory.
  for (uint32_t i = 0; i < 16; ++i) view.value.m[i] = float(i + 1);
  Call(sym::DrawTarget_SetTransformConstants, dt_, view);
  M44 v{};
  for (uint32_t i = 0; i < 16; ++i) v[i] = float(i + 1);
  using namespace reference;
  const float aspect = R(double(Mul(1280, 0.5f)) / double(Mul(720, 0.5f)));
  M44 p = {R(1.0 / double(aspect)), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  p = Multiply44(p, Scaling(1, 1, 0));
  ASSERT_THAT(constants_, SizeIs(1));
  EXPECT_EQ(constants_[0], Transpose(Multiply44(v, p)));
}

TEST_F(TransformTest, AppliedTransformTakesHalfTheBackBufferHeightAsDepth) {
  // The three depths must give one and the same upload, so the expectation is built from kSample
  // and not from m.
  for (float z : {0.0f, 11.0f, -1e6f}) {
    M34 m = kSample;
    m[11] = z;
    constants_.clear();
    Call(sym::ApplyTransform, NewMatrix(m));
    ASSERT_THAT(constants_, SizeIs(1));
    EXPECT_EQ(constants_[0], Expected(kSample)) << "the translation's z is dropped";
  }
}

// One frame of the display tree: the frame start, a camera over the origin,
// a transform node under it and a child under that. Every upload matches the
// reference rounded after each step.
TEST_F(TransformTest, FrameOfTransformsMatchesTheReference) {
  SetZoom(1.25f);
  SetFloat(sym::DrawingScale, 1.5f);
  SetFloat(sym::RotationAngle, 0.3f);
  // Leaves two old entries for the frame start to discard. The child's depth of 2 checked below
  // then counts just the camera and the node.
  SetStack({kSample, kSample});
  FakeImport("QueryPerformanceFrequency", [this](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), 1000); });
  FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), 0); });

  const uint32_t camera = HeapAlloc(28);
  Call(sym::CameraList_CameraList, camera);
  SeedTable(sym::CameraList_vtable, {0, 0, Addr(sym::CameraList_Draw)});
  const uint32_t node = NewTransformList();
  // Both floats travel in one 64-bit register, the first in the high word and the second in the
  // low word. The values here, the angle at offset 52 and the two globals above must match the
  // arguments of NodeTransform below.
  Call(sym::TransformList_SetPivot, node, uint64_t{std::bit_cast<uint32_t>(12.5f)} << 32 | std::bit_cast<uint32_t>(-3.0f));
  Call(sym::TransformList_SetOffset, node, uint64_t{std::bit_cast<uint32_t>(4.0f)} << 32 | std::bit_cast<uint32_t>(7.25f));
  Call(sym::TransformList_SetScale, node, uint64_t{std::bit_cast<uint32_t>(2.0f)} << 32 | std::bit_cast<uint32_t>(0.75f));
  Poke<float>(node + 52, 1.1f);
  LinkAtTail(gp<TaskList>(camera), gp<Task>(node));
  LinkAtTail(gp<TaskList>(node), gp<Task>(NewRecordingChild()));

  // The frame start has to come first: it leaves a single identity on the stack, and the camera
  // then replaces that top. In the other order the camera would be thrown away.
  Call(sym::DrawContext_BeginFrame, dc_);
  Call(sym::CameraList_Draw, camera, uint32_t{0});

  const M34 cam = Camera(0, 0);
  const M34 combined =
      reference::Multiply(cam, NodeTransform(1.5f, 1.1f, 0.3f, 12.5f, -3.0f, 4.0f, 7.25f, 2.0f, 0.75f));
  ASSERT_THAT(constants_, SizeIs(4));
  EXPECT_EQ(constants_[0], Expected(reference::Identity34())) << "the frame start";
  EXPECT_EQ(constants_[1], Expected(cam)) << "the camera";
  EXPECT_EQ(constants_[2], Expected(combined)) << "the node under the camera";
  EXPECT_EQ(constants_[3], Expected(cam)) << "the camera again after the node";
  EXPECT_THAT(child_depths_, ElementsAre(2));
  EXPECT_THAT(Stack(), ElementsAre(cam)) << "the camera stays the top";
}

TEST_F(TransformTest, CameraReplacesTheTopOverItsCentre) {
  // Two equal entries tell replacing from pushing: the lower one must survive and the depth must
  // stay 2.
  SetStack({kSample, kSample});
  Call(sym::SetCameraLookAt, uint64_t{std::bit_cast<uint32_t>(3.0f)} << 32 | std::bit_cast<uint32_t>(-2.5f));
  EXPECT_THAT(Stack(), ElementsAre(kSample, Camera(3.0f, -2.5f))) << "replaced, not pushed";
  EXPECT_THAT(constants_, ElementsAre(Expected(Camera(3.0f, -2.5f))));
}

TEST_F(TransformTest, FrameStartCountsFramesPerSecond) {
  const int64_t f = 1000;
  int64_t now = 0;
  FakeImport("QueryPerformanceFrequency", [&](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), f); });
  // Captures now by reference, so setting it in the loop below moves the clock for the next frame.
  FakeImport("QueryPerformanceCounter", [&](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), now); });
  struct Step {
    int64_t now;
    uint32_t published, counter;
    double boundary;
  };
  const uint32_t fps = Addr(sym::FrameStatistics) + 8;
  // At 1000 ticks a second, the frame at 1200 is the first past a full second: it is counted
  // itself, so 3 + 1 = 4 is published and the counter returns to 0. The boundary moves by whole
  // seconds, to 1000 and not 1200, and the long gap to 4700 takes it to 4000. The frame at 4800
  // counts towards the next second and leaves the published 1 alone.
  for (const Step& step : {Step{0, 0, 1, 0}, Step{400, 0, 2, 0}, Step{800, 0, 3, 0}, Step{1200, 4, 0, 1000},
                           Step{4700, 1, 0, 4000}, Step{4800, 1, 1, 4000}}) {
    SCOPED_TRACE(step.now);
    now = step.now;
    Call(sym::DrawContext_BeginFrame, dc_);
    EXPECT_EQ(Peek<uint32_t>(fps), step.published);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameCounter)), step.counter);
    EXPECT_EQ(Peek<double>(Addr(sym::SecondBoundary)), step.boundary);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::SecondBoundaryGuard)) & 1, 1u);
  }
}

TEST_F(TransformTest, StackOperationsWorkOnTheTop) {
  FakeImport("QueryPerformanceFrequency", [this](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), 1); });
  FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), 0); });
  SetStack({kSample, kSample, kSample});
  Call(sym::DrawContext_BeginFrame, dc_);
  EXPECT_THAT(Stack(), ElementsAre(reference::Identity34())) << "whatever depth it had";

  // Pushes beyond the storage grow it and keep every element.
  const M34 other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  constants_.clear();
  Call(sym::DrawContext_SetTransform, dc_, NewMatrix(other));
  EXPECT_THAT(constants_, ElementsAre(Expected(other)));
  // A push duplicates the top, so four pushes turn the single entry into five equal ones.
  for (int i = 0; i < 4; ++i) Call(sym::PushTransform);
  EXPECT_THAT(Stack(), ElementsAre(other, other, other, other, other));
  EXPECT_EQ(constants_.size(), 1u) << "a push does not upload";
  const uint32_t out = Alloc(48);
  Call(sym::GetCurrentTransform, out);
  EXPECT_EQ(ReadMatrix(out), other);
}

TEST_F(TransformTest, StackThatCannotGrowStaysAsItWas) {
  SetStack({kSample});
  const uint32_t storage = Peek<uint32_t>(dc_ + 60);
  {
    // The scope limits the failure to the push, so the checks after it run with normal allocation.
    // They expect the same storage address in a block that is still live: the old block may not be
    // freed before a new one is secured.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::PushTransform);
  }
  EXPECT_THAT(Stack(), ElementsAre(kSample));
  EXPECT_EQ(Peek<uint32_t>(dc_ + 60), storage);
  EXPECT_TRUE(IsLiveBlock(storage));
}

TEST_F(TransformTest, EmptyStackTripsTheIteratorCheckAndTouchesNothing) {
  // The output is filled beforehand, so finding kSample in it afterwards shows that the read from
  // the empty stack wrote nothing there.
  const uint32_t out = NewMatrix(kSample);
  Call(sym::GetCurrentTransform, out);
  Call(sym::PushTransform);
  Call(sym::DrawContext_SetTransform, dc_, NewMatrix(kSample));
  EXPECT_EQ(ReadMatrix(out), kSample);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(constants_.size(), 1u) << "the transform is still applied";
  EXPECT_TRUE(log().Contains("trap"));
}

TEST_F(TransformTest, NodeClipRectangleIsIntersectedWhileItsChildrenDraw) {
  struct Case {
    std::array<float, 4> node;
    std::array<float, 4> seen;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<float, 4> parent = {0, 0, 640, 480};
  // Edges are left, top, right, bottom. A left of -50 is raised to the parent's 0. A left of 300
  // with a right of 100 is inverted, and 700 to 800 becomes 700 to 640 after clamping, so both
  // fall back to the parent. A NaN edge gives way to the parent's, while the empty rectangle at 5
  // is kept, because its edges are equal and not inverted.
  for (const Case& test : {Case{{100, 50, 300, 200}, {100, 50, 300, 200}}, Case{{-50, -50, 100, 100}, {0, 0, 100, 100}},
                           Case{{300, 0, 100, 100}, parent}, Case{{700, 0, 800, 100}, parent},
                           Case{{nan, 0, 100, 100}, {0, 0, 100, 100}}, Case{{5, 5, 5, 5}, {5, 5, 5, 5}}}) {
    SCOPED_TRACE(::testing::PrintToString(test.node));
    SetStack({kSample});
    SetRect(dc_ + offsetof(DrawContext, clip), parent);
    const uint32_t node = NewTransformList();
    SetRect(node + 56, test.node);
    LinkAtTail(gp<TaskList>(node), gp<Task>(NewRecordingChild()));
    child_clips_.clear();
    child_depths_.clear();
    constants_.clear();
    Call(sym::TransformList_Draw, node, uint32_t{0});
    EXPECT_THAT(child_clips_, ElementsAre(test.seen));
    EXPECT_THAT(child_depths_, ElementsAre(2));
    EXPECT_EQ(Clip(), parent);
    EXPECT_THAT(Stack(), ElementsAre(kSample));
    // One upload for the node and one when the parent is restored.
    ASSERT_THAT(constants_, SizeIs(2));
    EXPECT_EQ(constants_[1], Expected(kSample)) << "the parent's transform is in force again";
  }
}

TEST_F(TransformTest, NeutralNodeKeepsTheParentTransform) {
  SetStack({kSample});
  const uint32_t node = NewTransformList();
  // With scale 1, angle 0 and offset 0 from the constructor, the shift by minus the pivot and the
  // shift back cancel, so a pivot alone must not move anything.
  Call(sym::TransformList_SetPivot, node, uint64_t{std::bit_cast<uint32_t>(3.0f)} << 32 | std::bit_cast<uint32_t>(4.0f));
  Call(sym::TransformList_Draw, node, uint32_t{0});
  ASSERT_THAT(constants_, SizeIs(2));
  EXPECT_EQ(constants_[0], Expected(kSample));
}

TEST_F(TransformTest, ConstructorsSetTheNeutralNode) {
  // The far clip edges are a copy of the word, whatever float it holds.
  Poke<uint32_t>(Addr(sym::CameraUpY), 0x7FC01234);
  const uint32_t node = Alloc(sizeof(TransformList));
  // Marks the words at 4 and 24, which the constructor has to leave untouched.
  Poke<uint32_t>(node + 4, 0xAAAA);
  Poke<uint32_t>(node + 24, 0xBBBB);
  Call(sym::TransformList_TransformList, node);
  EXPECT_EQ(Peek<uint32_t>(node), Addr(sym::TransformList_vtable));
  EXPECT_EQ(Peek<uint32_t>(node + 4), 0xAAAAu);
  // This word points into the node itself, so a node copied byte by byte would still refer to the
  // old one.
  EXPECT_EQ(Peek<uint32_t>(node + 20), node + 16);
  EXPECT_EQ(Peek<uint32_t>(node + 24), 0xBBBBu);
  std::vector<float> fields;
  for (uint32_t at = 28; at < 64; at += 4) fields.push_back(Peek<float>(node + at));
  EXPECT_THAT(fields, ElementsAre(0, 0, 0, 0, 1, 1, 0, 1, 1));
  // Compared as words, since the planted bits are a NaN and would fail a float comparison even
  // when copied exactly.
  EXPECT_EQ(Peek<uint32_t>(node + 64), 0x7FC01234u);
  EXPECT_EQ(Peek<uint32_t>(node + 68), 0x7FC01234u);

  const uint32_t camera = Alloc(28);
  Call(sym::CameraList_CameraList, camera);
  EXPECT_EQ(Peek<uint32_t>(camera), Addr(sym::CameraList_vtable));
  EXPECT_EQ(Peek<uint32_t>(camera + 20), camera + 16);
}

}  // namespace
}  // namespace orvane::main_image
