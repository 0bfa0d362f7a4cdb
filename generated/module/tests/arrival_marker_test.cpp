// The arrival marker: its set-up with the hit body, the glide and its
// timeline, the report to the object it names, its drawing and its
// release, with the mends for a missing work area, a gone object to tell
// and a full release queue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace arrival_marker_tests {
namespace {

constexpr uint32_t kUpdateSlot = 64, kDrawSlot = 68, kReleaseSlot = 84;
constexpr int32_t kLayerOrigin = 20 * kPixel;  // of layer 2
constexpr int32_t kDrift = 3;
// Work-area words.
constexpr uint32_t kX = 8, kY = 12, kSpeed = 16, kState = 24, kFrame = 56, kBody = 60;
// The told object's words.
constexpr uint32_t kToldX = 4, kToldY = 8, kArrived = 28;

class ArrivalMarkerTest : public ChildTest {
 protected:
  explicit ArrivalMarkerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChildTest(build) {
    // Straight along +x: sine 1.0 at angle 128 and cosine 0.
    SetWord(sym::SineTable512, 0x10000, 128);
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 128; });
    SetLayerOffset(2, kLayerOrigin);
    SetLayerStep(2, kDrift);
  }

  // A marker whose spawn parameter names the parent record.
  void MakeMarker() {
    MakeChild(0, 0, 0, 0);
    Poke<uint32_t>(child() + kUpdateSlot, Addr(sym::ArrivalMarkerInit));
    Run(sym::ArrivalMarkerInit);
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n && !Enlisted(); ++i) RunSlot(kUpdateSlot);
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  uint32_t Told(uint32_t offset) { return Peek<uint32_t>(parent_work() + offset); }
  uint32_t Counter() { return WordAt(sym::ArrivalMarkerCounter); }
};

TEST_F(ArrivalMarkerTest, InitPlacesTheMarkerWithItsBody) {
  MakeMarker();
  EXPECT_EQ(ChildWord(0), child());
  EXPECT_EQ(ChildWord(4), parent());
  EXPECT_EQ(Work(kX), -120 * kPixel - kLayerOrigin);
  EXPECT_EQ(Work(kY), 400 * kPixel);
  EXPECT_EQ(Work(kSpeed), 96);
  EXPECT_EQ(ChildWord(44), 2u);
  EXPECT_EQ(ChildWord(48), 40u);
  EXPECT_EQ(ChildWord(52), 2u);
  EXPECT_EQ(Peek<uint32_t>(child() + 168), 130u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::ArrivalMarkerInit));
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ArrivalMarkerUpdate));
  EXPECT_EQ(Peek<uint32_t>(child() + kDrawSlot), Addr(sym::ArrivalMarkerDraw));
  EXPECT_EQ(Peek<uint32_t>(child() + kReleaseSlot), Addr(sym::ArrivalMarkerRelease));

  ASSERT_EQ(entries.size(), 1u);
  const uint32_t body = entries[0];
  EXPECT_EQ(ChildWord(kBody), body);
  EXPECT_EQ(Peek<uint32_t>(body + 16), 1u);  // one box, mode 1
  EXPECT_EQ(Peek<uint32_t>(body + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(body + 32), Addr(sym::GuestReturnOneArrivalMarker));
  EXPECT_EQ(Peek<uint32_t>(body + 36), child());
  const uint32_t box = Cell(body, 0);
  EXPECT_EQ(Peek<uint32_t>(box + 24), 2u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), ChildWork() + kX);
  const std::vector<uint32_t> extents = {Peek<uint32_t>(box + 32), Peek<uint32_t>(box + 36),
                                         Peek<uint32_t>(box + 40), Peek<uint32_t>(box + 44)};
  EXPECT_EQ(extents, (std::vector<uint32_t>{128, 128, 64, 48}));
  EXPECT_EQ(Call<uint32_t>(sym::GuestReturnOneArrivalMarker), 1u);
}

TEST_F(ArrivalMarkerTest, WithoutABodyTheMarkerStillGlidesAndLeaves) {
  entries_left = 0;
  MakeMarker();
  EXPECT_EQ(ChildWord(kBody), 0u);
  Frame(200);
  EXPECT_TRUE(Enlisted());
  RunSlot(kReleaseSlot);
  EXPECT_EQ(ReleaseCount(), 0u);
}

TEST_F(ArrivalMarkerTest, AFailedWorkAreaRemovesTheMarkerUnset) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  MakeMarker();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(child() + 2304), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ArrivalMarkerInit));
  EXPECT_EQ(Peek<uint32_t>(child() + kDrawSlot), 0u);
  EXPECT_TRUE(entries.empty());
}

// Frame 0 is shown for 41 frames (the set-up's and 40 updates) and every
// later one for 3, so frames 0 to 10 take the first 70 updates; the
// animation then stays on frame 15.
TEST_F(ArrivalMarkerTest, TheAnimationCountsForSeventyUpdates) {
  MakeMarker();
  struct Row {
    int updates;  // in all
    uint32_t frame, counter;
  };
  const Row rows[] = {{1, 0, 1500},        {40, 0, 40 * 1500},  {41, 1, 41 * 1500},
                      {70, 10, 70 * 1500}, {71, 11, 70 * 1500}, {83, 15, 70 * 1500},
                      {96, 15, 70 * 1500}};
  int done = 0;
  for (const Row& row : rows) {
    Frame(row.updates - done);
    done = row.updates;
    SCOPED_TRACE(row.updates);
    EXPECT_EQ(ChildWord(kFrame), row.frame);
    EXPECT_EQ(Counter(), row.counter);
  }
}

TEST_F(ArrivalMarkerTest, GlidesSlowingDownAndTellsWhereItStopped) {
  MakeMarker();
  const int32_t x0 = Work(kX);
  Frame();
  // The aim: the marker's direction to (120, 256) of the layer.
  const auto aim = CallsOf(sym::AngleStep);
  ASSERT_EQ(aim.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[0]), 120 * kPixel - kLayerOrigin);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[1]), 256 * kPixel);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[2]), x0);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[3]), 400 * kPixel);
  EXPECT_EQ(Work(kState), 1);
  EXPECT_EQ(Work(kX), x0 + 96 * 0x10000 + kDrift);

  // Speeds 95 down to 1 in the next 95 frames; the 97th frame reaches 0.
  Frame(95);
  EXPECT_EQ(Work(kSpeed), 1);
  EXPECT_EQ(Told(kArrived), 0u);
  int32_t travelled = 0;
  for (int32_t v = 96; v >= 1; --v) travelled += v * 0x10000 + kDrift;
  EXPECT_EQ(Work(kX), x0 + travelled);
  const int32_t stop_x = Work(kX);
  Frame();
  EXPECT_EQ(Work(kState), 2);
  EXPECT_EQ(Work(kSpeed), 0);
  EXPECT_EQ(Told(kArrived), 1u);
  // The position before this frame's step, which adds only the drift.
  EXPECT_EQ(static_cast<int32_t>(Told(kToldX)), stop_x);
  EXPECT_EQ(static_cast<int32_t>(Told(kToldY)), 400 * kPixel);
  EXPECT_EQ(Work(kX), stop_x + kDrift);

  // Two frames on the body stops taking hits and the marker goes.
  Frame();
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(Work(kX), stop_x + 2 * kDrift);
  Frame();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Work(kX), stop_x + 2 * kDrift);
  EXPECT_EQ(Peek<uint32_t>(entries[0] + 8), 0u);
}

TEST_F(ArrivalMarkerTest, ThePauseWordHoldsTheDrift) {
  MakeMarker();
  SetWord(sym::ModulePauseWord, 1);
  const int32_t x0 = Work(kX);
  Frame();
  EXPECT_EQ(Work(kX), x0 + 96 * 0x10000);
}

// The object to tell is its record word +132, set only with a parameter
// block: a marker whose object has gone tells nobody and still leaves.
TEST_F(ArrivalMarkerTest, AGoneObjectToTellIsNotTold) {
  const struct {
    const char* how;
    uint32_t active, work;  // of the named record; work 0: none
    bool named;
  } rows[] = {{"NoneNamed", 1, 1, false}, {"Freed", 0, 1, true}, {"NoWorkArea", 1, 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    RestoreParent();
    Poke<uint32_t>(parent_work() + kArrived, 0);
    Poke<uint32_t>(parent_work() + kToldX, 0);
    MakeMarker();
    if (!row.named) Poke<uint32_t>(ChildWork() + 4, 0);
    Poke<uint32_t>(parent(), row.active);
    if (row.work == 0) Poke<uint32_t>(parent() + 2304, 0);
    Frame(100);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Told(kArrived), 0u);
    EXPECT_EQ(Told(kToldX), 0u);
    Poke<uint32_t>(child() + 112, 0);
  }
}

TEST_F(ArrivalMarkerTest, DrawsItsFramesGroupBesideItsPoint) {
  MakeMarker();
  Poke<uint32_t>(child() + 184, 5);
  SetChildWord(kFrame, 3);
  SetChildWord(kX, static_cast<uint32_t>(50 * kPixel));
  SetChildWord(kY, static_cast<uint32_t>(60 * kPixel));
  Poke<int8_t>(Addr(sym::ArrivalMarkerOffsets) + 6, 4);
  Poke<int8_t>(Addr(sym::ArrivalMarkerOffsets) + 7, -2);
  const uint32_t offsets = Alloc(4);
  Poke<int8_t>(offsets, 1);
  Poke<int8_t>(offsets + 1, 2);
  Poke<int8_t>(offsets + 2, -1);
  Poke<int8_t>(offsets + 3, 0);
  const uint32_t group = Addr(sym::ArrivalMarkerGroups) + 8 * 3;
  Poke<uint16_t>(group, 900);
  Poke<uint16_t>(group + 2, 2);
  Poke<uint32_t>(group + 4, offsets);
  RunSlot(kDrawSlot);
  ASSERT_EQ(sprites.size(), 2u);
  const int32_t x = (50 + 4 - 28) * kPixel, y = (60 - 2 - 20) * kPixel;
  EXPECT_EQ(sprites[0].id, 900u);
  EXPECT_EQ(sprites[0].x, x + kPixel);
  EXPECT_EQ(sprites[0].y, y + 2 * kPixel);
  EXPECT_EQ(sprites[1].id, 901u);
  EXPECT_EQ(sprites[1].x, x - kPixel);
  EXPECT_EQ(sprites[1].y, y);
  for (const Sprite& s : sprites) {
    EXPECT_EQ(s.layer, 135u);
    EXPECT_EQ(SpriteMode(s), 0x11000000u);  // plain: no blend, not counted
  }

  // The group's first id and count are signed: at 0x8000 and up the group
  // is empty.
  const struct {
    uint16_t first, count;
  } empty[] = {{0x8001, 2}, {900, 0xFFFF}};
  for (const auto& row : empty) {
    SCOPED_TRACE(row.first);
    sprites.clear();
    Poke<uint16_t>(group, row.first);
    Poke<uint16_t>(group + 2, row.count);
    RunSlot(kDrawSlot);
    EXPECT_TRUE(sprites.empty());
  }
}

TEST_F(ArrivalMarkerTest, ReleaseQueuesTheBody) {
  MakeMarker();
  RunSlot(kReleaseSlot);
  EXPECT_EQ(ReleaseCount(), 1u);
  EXPECT_EQ(Released(0), entries[0]);
  EXPECT_EQ(Peek<uint32_t>(entries[0] + 8), 0u);
}

// With the queue full the body stays in the lists; switched off, a hit on
// it no longer reaches the marker's work area after the record goes.
TEST_F(ArrivalMarkerTest, AFullReleaseQueueSwitchesTheBodyOff) {
  MakeMarker();
  const uint32_t limit = Build().sprite_list_entries;
  Poke<uint32_t>(Addr(sym::HitRemovalCount), limit);
  RunSlot(kReleaseSlot);
  EXPECT_EQ(ReleaseCount(), limit);
  EXPECT_EQ(Peek<uint32_t>(entries[0] + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entries[0] + 32), 0u) << "and it loses its hit routine";
}

TEST_F(ArrivalMarkerTest, TheSecondReleaseAddressRunsTheSameRelease) {
  MakeMarker();
  Call(sym::ArrivalMarkerReleaseTwin, child());
  EXPECT_EQ(ReleaseCount(), 1u);
  EXPECT_EQ(Released(0), entries[0]);
}

class ArrivalMarkerBuildTest : public ArrivalMarkerTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ArrivalMarkerBuildTest() : ArrivalMarkerTest(*GetParam()) {}
};

// The game block's layer words lie 4 bytes lower in the modules of the
// second to fourth characters, and sela_normal's release queue holds
// 10,000 bodies.
TEST_P(ArrivalMarkerBuildTest, ReadsTheLibrarysLayerWordsAndReleaseQueue) {
  const BuildDescriptor& build = *GetParam();
  Poke<int32_t>(game_block() + build.layer_x_offsets + 8, 12 * kPixel);
  Poke<int32_t>(game_block() + build.layer_step_words + 8, 5);
  MakeMarker();
  const int32_t x0 = -120 * kPixel - 12 * kPixel;
  EXPECT_EQ(Work(kX), x0);
  Frame();
  const auto aim = CallsOf(sym::AngleStep);
  ASSERT_EQ(aim.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(aim[0].r[0]), 120 * kPixel - 12 * kPixel);
  EXPECT_EQ(Work(kX), x0 + 96 * 0x10000 + 5);

  const uint32_t limit = build.sprite_list_entries;
  Poke<uint32_t>(Addr(sym::HitRemovalCount), limit - 1);
  RunSlot(kReleaseSlot);
  EXPECT_EQ(ReleaseCount(), limit);
  EXPECT_EQ(Released(limit - 1), entries[0]);
}

INSTANTIATE_TEST_SUITE_P(Builds, ArrivalMarkerBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace arrival_marker_tests
}  // namespace orvane::module
