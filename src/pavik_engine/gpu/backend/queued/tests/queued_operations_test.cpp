#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/tests/idle_draw_path.h"

namespace pavik::gpu {
namespace {

// The draw path's side: what each entry received.
class RecordingDrawPath final : public testing_support::IdleDrawPath {
 public:
  struct Draw {
    std::vector<uint8_t> image;
    std::vector<uint8_t> vertices;
    bool hinted;
    DrawChangeHint change;
  };
  struct Target {
    std::string what;
    bool rect, fetch_constant, colour;
    uint32_t flags;
  };

  RecordingDrawPath() { SetDrawPathLink(this); }
  ~RecordingDrawPath() override { SetDrawPathLink(nullptr); }

  void DrawStateLocked(const uint8_t* image, const DrawCall* call,
                       const ConstantUploadHint* hint) override {
    const auto* vertices = static_cast<const uint8_t*>(call->user_vertex_data);
    draws.push_back({{image, image + kDeviceImageSize},
                     vertices ? std::vector<uint8_t>(vertices, vertices + call->vertex_stride)
                              : std::vector<uint8_t>{},
                     hint != nullptr, CurrentDrawChangeHint()});
  }
  void ClearStateLocked(const uint8_t*, uint32_t flags, const ClearRect* rect, const float*, float,
                        uint32_t) override {
    targets.push_back({"clear", rect != nullptr, false, true, flags});
  }
  void ResolveStateLocked(const uint8_t*, uint32_t flags, const ClearRect* rect, uint32_t,
                          const uint8_t* fetch_constant, int32_t, int32_t, uint32_t, uint32_t,
                          const float* colour, float, uint32_t) override {
    targets.push_back({"resolve", rect != nullptr, fetch_constant != nullptr, colour != nullptr, flags});
  }

  std::vector<Draw> draws;
  std::vector<Target> targets;
};

class QueuedOperationsTest : public testing_support::DeviceTest {
 protected:
  QueuedOperationsTest() {
    ResetDeferredChain();
    SnapshotStatsText();  // what earlier tests left
  }
  static int32_t Scissor(const uint8_t* image) {
    int32_t value;
    std::memcpy(&value, image + offsetof(GuestDeviceState, scissor), 4);
    return static_cast<int32_t>(xrt::ByteSwap(static_cast<uint32_t>(value)));
  }

  std::vector<DrawCapture> captures_;
  testing_support::TestRenderThread::Consumer Keep() {
    return [this](const DrawCapture& capture) { captures_.push_back(capture); };
  }
  DrawCall call_;
};

// A Begin*Vertices draw waits for its vertices and goes with the device
// state of its own call, not with what the game set afterwards: as a delta
// of the chain, or, when another device's draw moved the chain meanwhile,
// as a whole copy of that state. (The second device stays known to the
// process's chain, so both cases are in this one test.)
TEST_F(QueuedOperationsTest, PendingDrawsGoWithTheStateOfTheirOwnCall) {
  testing_support::TestRenderThread render(Keep());
  const uint32_t area = Alloc(16);
  QueueDrawUserData(device_, call_, 0, 0);
  d().scissor[0] = 3;
  QueueDraw(device_, call_, GuestToHost(area), 16);
  d().scissor[0] = 4;
  PrepareGuestDeviceCapture(device_);
  render.Finish();
  ASSERT_EQ(captures_.size(), 2u);
  EXPECT_EQ(captures_[1].kind, CaptureKind::kDelta);
  {
    DeviceRebuilder rebuilder(DeviceCaptureChain().options());
    rebuilder.Apply(captures_[0], 1);
    const DeviceRebuilder::Draw draw = rebuilder.Apply(captures_[1], 2);
    EXPECT_EQ(Scissor(draw.image), 3);
  }
  captures_.clear();
  ResetDeferredChain();

  const uint32_t second = records::AllocPhysicalBlock(kDeviceRecordSize);
  QueueDrawUserData(device_, call_, 0, 0);  // starts the chain
  d().scissor[0] = 5;
  d().SetWord(kConstantArea0, 0x3F800000u);  // constant group 0, marked as the game marks it
  d().dirty[0] = uint64_t{1} << 63;
  QueueDraw(device_, call_, GuestToHost(area), 16);  // a delta that carries the group
  Poke<uint32_t>(area + 12, 0xABCD0123u);  // the game writes its vertices
  d().scissor[0] = 9;                       // and sets up its next draw
  std::vector<uint8_t> user(16, 0x77);
  DrawCall from_user = call_;
  from_user.user_vertex_data = user.data();
  QueueDrawUserData(second, from_user, 16, 0);
  PrepareGuestDeviceCapture(device_);
  render.Finish();
  ASSERT_EQ(captures_.size(), 3u);
  EXPECT_EQ(captures_[1].kind, CaptureKind::kChainStart);  // the second device's
  const DrawCapture& pending = captures_[2];
  EXPECT_EQ(pending.kind, CaptureKind::kWhole);
  EXPECT_EQ(Scissor(pending.image.data()), 5);
  uint32_t constant;
  std::memcpy(&constant, pending.image.data() + kConstantArea0, 4);
  EXPECT_EQ(xrt::ByteSwap(constant), 0x3F800000u);
  ASSERT_EQ(pending.vertices.size(), 16u);
  EXPECT_EQ(pending.vertices[12], 0xAB);
  EXPECT_NE(SnapshotStatsText().find("(1 of them deltas whose base another device's draw had moved)"),
            std::string::npos);

  // The chain goes on soundly: replayed in queue order, every draw sees the
  // state of its own call.
  d().scissor[0] = 11;
  QueueDrawUserData(device_, call_, 0, 0);
  render.Finish();
  ASSERT_EQ(captures_.size(), 4u);
  DeviceRebuilder rebuilder(DeviceCaptureChain().options());
  std::vector<int32_t> drawn;
  for (size_t i = 0; i < captures_.size(); ++i) {
    const DeviceRebuilder::Draw draw = rebuilder.Apply(captures_[i], i + 1);
    drawn.push_back(Scissor(draw.image));
  }
  EXPECT_EQ(drawn, (std::vector<int32_t>{4, 0, 5, 11}));
}

TEST_F(QueuedOperationsTest, ClearsAndResolvesLeaveTheDirtyMasksDrawsConsumeThem) {
  testing_support::TestRenderThread render(Keep());
  d().dirty[0] = 1;
  d().dirty[3] = 2;
  const float colour[4] = {1, 0, 0, 1};
  QueueClear(device_, 1, nullptr, colour, 1.0f, 0);
  QueueResolve(device_, 0, nullptr, 0, 0, 0, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(d().dirty[0].get(), 1u);
  EXPECT_EQ(d().dirty[3].get(), 2u);
  QueueDrawUserData(device_, call_, 0, 0);
  EXPECT_EQ(d().dirty[0].get() | d().dirty[3].get(), 0u);
  render.Finish();
  EXPECT_EQ(render.Log(), (std::vector<std::string>{"clear", "resolve", "draw"}));
}

// On the render thread each capture reaches its draw-path entry; the
// optional arguments go only when the game gave them.
TEST_F(QueuedOperationsTest, CapturesReachTheirDrawPathEntries) {
  RecordingDrawPath path;
  const ClearRect rect{1, 2, 3, 4};
  const float colour[4] = {};
  const uint32_t texture = Alloc(0x40);
  struct Case {
    const char* what;
    std::function<void()> queue;
    RecordingDrawPath::Target expected;
  };
  const Case cases[] = {
      {"clear without a rectangle", [&] { QueueClear(device_, 3, nullptr, colour, 0, 0); },
       {"clear", false, false, true, 3}},
      {"clear with a rectangle", [&] { QueueClear(device_, 4, &rect, colour, 0, 0); },
       {"clear", true, false, true, 4}},
      {"resolve with nothing", [&] { QueueResolve(device_, 5, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0); },
       {"resolve", false, false, false, 5}},
      {"resolve into a texture with a colour",
       [&] { QueueResolve(device_, 6, &rect, texture, 0, 0, 0, 0, colour, 0, 0); },
       {"resolve", true, true, true, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    path.targets.clear();
    captures_.clear();
    {
      testing_support::TestRenderThread render(Keep());
      c.queue();
      render.Finish();
    }
    ASSERT_EQ(captures_.size(), 1u);
    RunCapture(std::make_unique<DrawCapture>(captures_[0]));
    ASSERT_EQ(path.targets.size(), 1u);
    const auto& got = path.targets[0];
    EXPECT_EQ(got.what, c.expected.what);
    EXPECT_EQ(got.rect, c.expected.rect);
    EXPECT_EQ(got.fetch_constant, c.expected.fetch_constant);
    EXPECT_EQ(got.colour, c.expected.colour);
    EXPECT_EQ(got.flags, c.expected.flags);
  }
}

// A queued draw: the chain's draws get the constant-upload hint and the
// change hint while they run; a whole copy gets neither.
TEST_F(QueuedOperationsTest, DrawsCarryTheirHintsOnlyWhileTheyRun) {
  RecordingDrawPath path;
  std::vector<uint8_t> vertices(8, 0x42);
  DrawCall call = call_;
  call.vertex_stride = 8;
  {
    std::lock_guard lock(DeviceCaptureChain().lock());
    auto start = DeviceCaptureChain().CaptureDelta(device_, call);
    start->vertices = vertices;
    d().scissor[0] = 2;
    auto delta = DeviceCaptureChain().CaptureDelta(device_, call);
    auto whole = DeviceCaptureChain().CaptureWhole(device_, call);
    d().scissor[0] = 4;
    auto after_whole = DeviceCaptureChain().CaptureDelta(device_, call);
    DeviceForDraw(std::move(start));
    DeviceForDraw(std::move(delta));
    DeviceForDraw(std::move(whole));
    DeviceForDraw(std::move(after_whole));
  }
  ASSERT_EQ(path.draws.size(), 4u);
  // A whole copy takes no serial: the chain's next delta still follows the
  // chain's previous draw and names only what changed.
  EXPECT_EQ(path.draws[3].change.serial, path.draws[1].change.serial + 1);
  EXPECT_EQ(path.draws[3].change.chunks_high, uint64_t{1} << 8);
  EXPECT_EQ(path.draws[0].vertices, vertices);
  EXPECT_TRUE(path.draws[1].vertices.empty());
  EXPECT_TRUE(path.draws[0].hinted);
  EXPECT_TRUE(path.draws[1].hinted);
  EXPECT_FALSE(path.draws[2].hinted);
  EXPECT_EQ(path.draws[0].change.chunks_low, ~uint64_t{0});
  EXPECT_EQ(path.draws[1].change.serial, path.draws[0].change.serial + 1);
  EXPECT_EQ(path.draws[1].change.chunks_high, uint64_t{1} << 8);  // the scissor's chunk
  EXPECT_EQ(path.draws[2].change.serial, 0u);
  EXPECT_EQ(Scissor(path.draws[1].image.data()), 2);
  EXPECT_EQ(CurrentDrawChangeHint().serial, 0u);
}

}  // namespace
}  // namespace pavik::gpu
