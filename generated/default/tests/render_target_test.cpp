/*
 * Tests drawing a task into a texture and drawing that texture back as rectangles.
 * RenderTargetTest replaces the device calls with doubles that record created textures, the bound
 * surface, clears and releases. Its child probes note the surface and the clear flag while they
 * are being drawn, since both can change again before the update returns. TargetViewTest adds a
 * render target and a view laid out by hand, and checks corners, texels and colours of the
 * recorded draws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>

#include "generated/default/graphics/frame_profiler.h"
#include "generated/default/tests/drawing_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Made-up handles that the creation doubles return. They differ, so the texture and its surface
// can be told apart in the record and in the list of releases.
constexpr uint32_t kTexture = 0x4000D000;
constexpr uint32_t kSurface = 0x4000E000;

class RenderTargetTest : public DrawingTest {
 protected:
  RenderTargetTest() {
    RegisterRoutine(ThisImage(), sym::D3DDevice_CreateTexture, [this](PPCContext& ctx, uint8_t*) {
      // Keeps width, height, format and one further argument of the creation call for the
      // construction test.
      created_.push_back({ctx.r3, ctx.r4, ctx.r8, ctx.r9});
      ctx.r3 = kTexture;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_CreateSurface, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kSurface; });
    // The device's side of drawing into a texture: the surface drawn into,
    // whether it was cleared since, and the resources given back.
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderTarget, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      EXPECT_EQ(ctx.r4, 0u);
      surface_ = uint32_t(ctx.r5);
      // Binding resets the flag, so a clear made before the surface was bound does not count:
      // bind, clear, draw is seen as true, and clear, bind, draw as false.
      cleared_ = false;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_Clear, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      cleared_ = true;
    });
    // The device reports no surface as bound and, below, no resource as still set.
    RegisterRoutine(ThisImage(), sym::D3DDevice_GetRenderTarget, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::D3DResource_IsSet, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::D3DResource_Release, [this](PPCContext& ctx, uint8_t*) {
      // The order of releases is kept, because the destruction test expects the texture before its
      // surface.
      released_.push_back(uint32_t(ctx.r3));
      ctx.r3 = 0;
    });
    // Starting values that differ from those a render target sets for itself, so state that is not
    // put back afterwards shows up.
    SetViewState(-640, 7);
    SetTargetSize(1280, 720);
    // One transform is on the stack at the start; a depth of 2 during a draw therefore means that
    // exactly one was pushed.
    SetStack({reference::Identity34()});
    SeedTable(sym::RenderTarget_vtable, {Addr(sym::RenderTarget_DeletingDestructor), Addr(sym::RenderTarget_Update)});
  }

  void SetViewState(float first, uint8_t flag) {
    // The eight floats count up from first, so two swapped slots are noticed as well as a lost
    // one.
    for (uint32_t i = 0; i < 8; ++i) Poke<float>(dc_ + 76 + 4 * i, first + float(i));
    Poke<uint8_t>(dc_ + 124, flag);
  }
  // Returns eleven numbers: the eight floats, the flag byte as a float, and the two floats at 128
  // and 132, which hold the size while a target is drawn.
  std::vector<float> ViewState() {
    std::vector<float> out;
    for (uint32_t i = 0; i < 8; ++i) out.push_back(Peek<float>(dc_ + 76 + 4 * i));
    out.push_back(Peek<uint8_t>(dc_ + 124));
    out.push_back(Peek<float>(dc_ + 128));
    out.push_back(Peek<float>(dc_ + 132));
    return out;
  }
  std::vector<float> Floats(uint32_t at, uint32_t count) {
    std::vector<float> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(Peek<float>(at + 4 * i));
    return out;
  }
  uint32_t NewRenderTarget(uint32_t child) {
    // Taken from the heap because the deleting destructor gives the block back.
    const uint32_t rt = HeapAlloc(sizeof(RenderTarget));
    Call(sym::RenderTarget_RenderTarget, rt, child);
    return rt;
  }
  // The surface of the render target's own texture record.
  uint32_t SurfaceOf(uint32_t rt) { return Peek<uint32_t>(Peek<uint32_t>(rt + 92) + 12); }
  // The draw target's texture records.
  std::vector<uint32_t> Listed() { return VectorWords(dt_ + offsetof(DrawTarget, textures)); }
  // A child whose Update sets the given state and whose Draw records the
  // surface it is drawn into and the stack depth.
  uint32_t NewChild(int32_t initial, int32_t after_update) {
    const uint32_t child = NewProbe(3);
    // The word at offset 8 is the state a render target looks at to decide whether the child is
    // updated and drawn. Setting it again from inside the update lets a test change that decision
    // midway.
    Poke<int32_t>(child + 8, initial);
    OnSlot(child, kTaskSlotUpdate, [this, child, after_update](PPCContext&, uint8_t*) {
      Poke<int32_t>(child + 8, after_update);
    });
    OnSlot(child, kTaskSlotDraw, [this, child](PPCContext&, uint8_t*) {
      // Copies the surface and flag at the moment of drawing; reading them after the update would
      // show what was bound last instead.
      rendered_.push_back({child, surface_, cleared_});
      depths_.push_back(Stack().size());
    });
    return child;
  }

  struct Rendered {
    uint32_t task, surface;
    bool cleared;
    // ElementsAre compares whole records, which needs this operator.
    bool operator==(const Rendered&) const = default;
  };
  std::vector<std::vector<uint64_t>> created_;
  std::vector<Rendered> rendered_;
  std::vector<size_t> depths_;
  std::vector<uint32_t> released_;
  uint32_t surface_ = 0;  // the device's render target
  bool cleared_ = false;
};

TEST_F(RenderTargetTest, ConstructionMakesTheTextureAndTheBlocks) {
  const uint32_t child = NewChild(0, 0);
  const uint32_t rt = NewRenderTarget(child);
  EXPECT_EQ(Peek<uint32_t>(rt), Addr(sym::RenderTarget_vtable));
  EXPECT_EQ(Peek<int32_t>(rt + 8), 0);
  EXPECT_EQ(Peek<uint8_t>(rt + 12), 0);
  EXPECT_EQ(Peek<uint32_t>(rt + 16), child);
  // The drawn area is 640 by 480 but the texture is 640 by 512. The bottom of the picture
  // therefore lies at v = 480 / 512 = 0.9375, not at 1.
  EXPECT_EQ(Peek<int32_t>(rt + 20), 640);
  EXPECT_EQ(Peek<int32_t>(rt + 24), 480);
  EXPECT_EQ(Peek<int32_t>(rt + 28), 640);
  EXPECT_EQ(Peek<int32_t>(rt + 32), 512);
  EXPECT_EQ(Peek<uint32_t>(rt + 36), 0x12CA00u);
  const uint32_t pixels = Peek<uint32_t>(rt + 40);
  ASSERT_TRUE(IsLiveBlock(pixels));
  // Looks at the last word of the buffer, which shows that clearing reached its end and not just
  // its start.
  EXPECT_EQ(Peek<uint32_t>(pixels + 0x12CA00 - 4), 0u);
  EXPECT_THAT(created_, ElementsAre(ElementsAre(640, 512, 0x28280186, 0))) << "X8R8G8B8 with a surface";
  const uint32_t record = Peek<uint32_t>(rt + 92);
  EXPECT_EQ(Peek<uint32_t>(record + 8), kTexture);
  EXPECT_EQ(Peek<uint32_t>(record + 12), kSurface);
  const uint32_t block = Peek<uint32_t>(rt + 88);
  ASSERT_TRUE(IsLiveBlock(block));
  EXPECT_EQ(Peek<uint8_t>(block), 0);
}

TEST_F(RenderTargetTest, FailedAllocationsLeaveTheirWordsZero) {
  {
    // The first heap allocation, the pixel buffer, is the one to fail. The object itself comes
    // from Alloc, so it does not use up that turn.
    xrt::testkit::FailingAllocator fail(1);
    const uint32_t rt = Alloc(sizeof(RenderTarget));
    Call(sym::RenderTarget_RenderTarget, rt, uint32_t{0});
    EXPECT_EQ(Peek<uint32_t>(rt + 40), 0u) << "the pixel buffer is not cleared through address 0";
    // One failed allocation does not stop the constructor: the texture record is still made.
    EXPECT_NE(Peek<uint32_t>(rt + 92), 0u);
  }
  {
    // After the pixel buffer, the texture record and the draw target's
    // list of records: the byte block.
    xrt::testkit::FailingAllocator fail(4);
    const uint32_t rt = Alloc(sizeof(RenderTarget));
    Call(sym::RenderTarget_RenderTarget, rt, uint32_t{0});
    EXPECT_NE(Peek<uint32_t>(rt + 40), 0u);
    EXPECT_EQ(Peek<uint32_t>(rt + 88), 0u);
  }
}

TEST_F(RenderTargetTest, ChildIsUpdatedAndDrawnByItsState) {
  struct Case {
    int32_t initial, after_update;
    bool updated, drawn;
  };
  // The third case matters most: the child starts at 0, its update sets 2, and the draw is skipped
  // in the same call, so the state must be read again after the update. State 1 draws without
  // updating, and 2 does neither.
  for (const Case& test : {Case{0, 0, true, true}, Case{1, 1, false, true}, Case{0, 2, true, false},
                           Case{2, 2, false, false}}) {
    SCOPED_TRACE(test.initial * 10 + test.after_update);
    const uint32_t child = NewChild(test.initial, test.after_update);
    const uint32_t rt = NewRenderTarget(child);
    // Drops what earlier cases and the construction recorded, leaving only the calls made by this
    // update.
    rendered_.clear();
    ClearCalls();
    Call(sym::RenderTarget_Update, rt);
    std::vector<int> slots;
    if (test.updated) slots.push_back(kTaskSlotUpdate);
    if (test.drawn) slots.push_back(kTaskSlotDraw);
    // The expected slots are in call order, so drawing before updating would fail here too.
    EXPECT_EQ(SlotsCalledOn(child), slots);
    if (test.drawn) {
      // The flag is false because the plain render target does not clear its surface before the
      // child draws; the profiled one does.
      EXPECT_THAT(rendered_, ElementsAre(Rendered{child, SurfaceOf(rt), false}));
    } else {
      EXPECT_THAT(rendered_, IsEmpty());
    }
  }
}

TEST_F(RenderTargetTest, UpdateDrawsThroughTheTargetViewAndRestoresTheContext) {
  // The clip rectangle is primed with 1 to 4. Finding 0, 0, 1280, 720 afterwards then shows that
  // it was computed from the target's size, not put back from a saved copy.
  for (uint32_t i = 0; i < 4; ++i) Poke<float>(dc_ + 136 + 4 * i, float(i + 1));
  const std::vector<float> before = ViewState();
  const uint32_t child = NewChild(0, 0);
  const uint32_t rt = NewRenderTarget(child);
  std::vector<float> during;
  std::vector<float> clip_during;
  // Takes the place of the draw routine from NewChild, so depths_ gets one entry here, not two.
  OnSlot(child, kTaskSlotDraw, [&](PPCContext&, uint8_t*) {
    during = ViewState();
    clip_during = Floats(dc_ + 136, 4);
    depths_.push_back(Stack().size());
  });
  Call(sym::RenderTarget_Update, rt);
  // The view is centred on the origin: half of 640 is 320 and half of 480 is 240, giving -320,
  // -240, 320, 240 twice. Then come the flag, now 0 instead of 7, and the size.
  EXPECT_THAT(during, ElementsAre(-320, -240, 320, 240, -320, -240, 320, 240, 0, 640, 480));
  EXPECT_THAT(clip_during, ElementsAre(0, 0, 640, 480));
  EXPECT_THAT(depths_, ElementsAre(2)) << "the transform was duplicated";
  EXPECT_EQ(ViewState(), before);
  EXPECT_THAT(Floats(dc_ + 136, 4), ElementsAre(0, 0, 1280, 720)) << "the whole restored target";
  EXPECT_THAT(Stack(), SizeIs(1));
  // The saved view state stays in the render target from offset 44 on, even after it has been put
  // back into the context.
  EXPECT_THAT(Floats(rt + 44, 8), ElementsAre(-640, -639, -638, -637, -636, -635, -634, -633));
}

TEST_F(RenderTargetTest, RenderTargetWithoutAChildRendersNothing) {
  // Child 0 must be accepted by both kinds of update. surface_ starts at 0 and changes only when a
  // surface is bound, so it serves as the check below.
  const uint32_t rt = NewRenderTarget(0);
  Call(sym::RenderTarget_Update, rt);
  Call(sym::ProfiledRenderTarget_Update, rt);
  EXPECT_THAT(rendered_, IsEmpty());
  EXPECT_EQ(surface_, 0u) << "no surface was bound";
  EXPECT_THAT(Stack(), SizeIs(1));
}

TEST_F(RenderTargetTest, ProfiledTargetClearsBetweenTwoMarks) {
  const uint32_t profiler = HeapAlloc(sizeof(FrameProfiler));
  Poke<int64_t>(profiler + 792, 1000);
  // The counter gives 5 on each call, so the test does not depend on real time.
  FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t*) { Poke<int64_t>(uint32_t(ctx.r3), 5); });
  struct Case {
    bool video_setup, profiler;
    std::vector<uint32_t> labels;
  };
  // Two labels are expected only if both the video setup and the profiler are present. The clear
  // does not depend on either: each case expects the child to be drawn into a cleared surface.
  for (const Case& test : {Case{true, true, {0xFF00FF00, 0xFFFF00FF}}, Case{false, true, {}}, Case{true, false, {}}}) {
    SCOPED_TRACE(test.video_setup * 2 + test.profiler);
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), test.video_setup ? 0x1234 : 0);
    Poke<uint32_t>(Addr(sym::FrameStatistics) + 20, test.profiler ? profiler : 0);
    // Resets the number of marks. Without it the two labels of the first case would be read again
    // in the later ones.
    Poke<uint32_t>(profiler + 16, 0);
    const uint32_t child = NewChild(0, 0);
    const uint32_t rt = NewRenderTarget(child);
    rendered_.clear();
    Call(sym::ProfiledRenderTarget_Update, rt);
    EXPECT_THAT(rendered_, ElementsAre(Rendered{child, SurfaceOf(rt), true}));
    std::vector<uint32_t> labels;
    for (uint32_t i = 0; i < Peek<uint32_t>(profiler + 16); ++i) labels.push_back(Peek<uint32_t>(profiler + 536 + 4 * i));
    EXPECT_EQ(labels, test.labels);
  }
}

TEST_F(RenderTargetTest, DestructionReleasesTheTextureOnlyWhileTheContextLives) {
  for (bool context : {true, false}) {
    SCOPED_TRACE(context);
    // Construction enters the texture record in the draw target's list, so the context has to be
    // there in both rounds. It is taken away only just before the destruction.
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc_);
    const uint32_t child = NewProbe(3);
    // The child's deleting destructor is emptied: the call is still recorded as slot 0, but the
    // probe is not torn down.
    OnSlot(child, kTaskSlotDeletingDestructor, [](PPCContext&, uint8_t*) {});
    const uint32_t rt = NewRenderTarget(child);
    // These addresses are read first, because the render target's own block is freed by the call
    // below.
    const uint32_t pixels = Peek<uint32_t>(rt + 40);
    const uint32_t block = Peek<uint32_t>(rt + 88);
    const uint32_t record = Peek<uint32_t>(rt + 92);
    ASSERT_THAT(Listed(), ElementsAre(record));
    if (!context) Poke<uint32_t>(Addr(sym::DrawContextPointer), 0);
    released_.clear();
    Call(sym::RenderTarget_DeletingDestructor, rt, uint32_t{1});
    if (context) {
      EXPECT_THAT(released_, ElementsAre(kTexture, kSurface));
      EXPECT_THAT(Listed(), IsEmpty()) << "the record left the draw target";
      EXPECT_FALSE(IsLiveBlock(record));
    } else {
      EXPECT_THAT(released_, IsEmpty());
      // Without a context the record stays allocated and listed and nothing is released to the
      // device. The pixel buffer, the byte block and the render target itself are freed in both
      // rounds.
      EXPECT_THAT(Listed(), ElementsAre(record));
      EXPECT_TRUE(IsLiveBlock(record));
    }
    EXPECT_FALSE(IsLiveBlock(pixels));
    EXPECT_FALSE(IsLiveBlock(block));
    EXPECT_FALSE(IsLiveBlock(rt));
    EXPECT_THAT(SlotsCalledOn(child), ElementsAre(0));
  }
}

TEST_F(RenderTargetTest, ProfiledDestructorEndsWithTheTaskTable) {
  const uint32_t rt = NewRenderTarget(0);
  // This is the destructor that does not free, so the object can still be inspected. As C++
  // destructors hand over to the base class, the table pointer ends at Task's.
  Call(sym::ProfiledRenderTarget_Destructor, rt);
  EXPECT_EQ(Peek<uint32_t>(rt), Addr(sym::Task_vtable));
  EXPECT_TRUE(IsLiveBlock(rt));
}

// The view is not made by a constructor of the image. The fixture lays out the parts needed for
// drawing: the table at 0, the render target at 80 and the vector of pieces at 108, 112 and 116.
class TargetViewTest : public RenderTargetTest {
 protected:
  TargetViewTest() {
    rt_ = NewRenderTarget(NewChild(0, 0));
    view_ = HeapAlloc(sizeof(TargetView));
    const uint32_t table = Alloc(11 * 4);
    Poke<uint32_t>(view_, table);
    Poke<uint32_t>(table + 7 * 4, Addr(sym::TargetView_GetPosition));
    // The rectangle is returned through memory: r3 is where the four floats go, which moves the
    // view itself to r4. A test can change rect_ later, since it is read on each call.
    Poke<uint32_t>(table + 8 * 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r4), view_);
      for (uint32_t i = 0; i < 4; ++i) Poke<float>(uint32_t(ctx.r3) + 4 * i, rect_[i]);
    }));
    Poke<uint32_t>(view_ + 80, rt_);
    Call(sym::TargetView_SetColour, view_, uint32_t{0x80FFFFFF});
    // The centre of the 640 by 480 picture, from which the offset view's source is moved.
    SetFloat(sym::TargetSourceX, 320);
    SetFloat(sym::TargetSourceY, 240);
  }
  // A piece is eight floats, 32 bytes. Last and end of capacity are equal because the block is
  // exactly full, and with no pieces all three pointers are 0.
  void SetPieces(const std::vector<std::array<float, 8>>& pieces) {
    const auto count = static_cast<uint32_t>(pieces.size());
    const uint32_t storage = count ? HeapAlloc(count * 32) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      for (uint32_t k = 0; k < 8; ++k) Poke<float>(storage + 32 * i + 4 * k, pieces[i][k]);
    }
    Poke<uint32_t>(view_ + 108, storage);
    Poke<uint32_t>(view_ + 112, storage + 32 * count);
    Poke<uint32_t>(view_ + 116, storage + 32 * count);
  }
  // Corner positions (undoing the half-pixel shift) and texel coordinates
  // of one draw.
  std::vector<float> Corners(const DrawCall& draw) {
    std::vector<float> out;
    for (const HostVertex& v : draw.vertices) {
      out.push_back(v.x + 0.5f);
      out.push_back(v.y + 0.5f);
    }
    return out;
  }
  std::vector<float> Texels(const DrawCall& draw) {
    // Vertices 0 and 2 are opposite corners. Scaling by the texture's 640 by 512 turns v = 0.9375
    // into 480, so expectations can be written in pixels.
    return {draw.vertices[0].u * 640, draw.vertices[0].v * 512, draw.vertices[2].u * 640, draw.vertices[2].v * 512};
  }

  uint32_t rt_ = 0;
  uint32_t view_ = 0;
  std::array<float, 4> rect_ = {100, 50, 420, 290};
};

TEST_F(TargetViewTest, PiecesMapTheViewOntoTheLayerRectangle) {
  struct Case {
    std::array<float, 8> piece;
    std::vector<float> corners, texels;
  };
  // The first four numbers of a piece choose a part of the picture, the last four its place in the
  // layer rectangle. In the second case the source starts at 0.5 * 640 = 320, and the right edge
  // is 100 + 0.5 * 320 = 260.
  for (const Case& test : {Case{{0, 0, 1, 1, 0, 0, 1, 1}, {100, 50, 420, 50, 420, 290, 100, 290}, {0, 0, 640, 480}},
                           Case{{0.5f, 0, 1, 1, 0, 0, 0.5f, 1}, {100, 50, 260, 50, 260, 290, 100, 290}, {320, 0, 640, 480}}}) {
    SetPieces({test.piece});
    draws_.clear();
    Call(sym::TargetView_Draw, view_, uint32_t{0});
    ASSERT_THAT(draws_, SizeIs(1));
    EXPECT_EQ(Corners(draws_[0]), test.corners);
    EXPECT_EQ(Texels(draws_[0]), test.texels);
    EXPECT_EQ(draws_[0].vertices[1].colour, 0x80FFFFFFu);
  }
  // An upper and a lower half: each piece is drawn by a call of its own, even where they meet.
  SetPieces({{0, 0, 1, 0.5f, 0, 0, 1, 0.5f}, {0, 0.5f, 1, 1, 0, 0.5f, 1, 1}});
  draws_.clear();
  Call(sym::TargetView_Draw, view_, uint32_t{0});
  EXPECT_THAT(draws_, SizeIs(2));
}

TEST_F(TargetViewTest, EmptyPieceListDrawsNothing) {
  // Both ways of drawing have to cope with null vector pointers.
  SetPieces({});
  Call(sym::TargetView_Draw, view_, uint32_t{0});
  Call(sym::OffsetTargetView_Draw, view_, uint32_t{0});
  EXPECT_THAT(draws_, IsEmpty());
}

TEST_F(TargetViewTest, OffsetViewMovesTheSourceWithItsPosition) {
  SetPieces({{0, 0, 1, 1, 0, 0, 1, 1}});
  // The position goes in as raw float bits, x in the high half and y in the low half. The right
  // and bottom texels expected below are 300 + 640 = 940 and 250 + 480 = 730.
  Call(sym::TargetView_SetPosition, view_, uint64_t{std::bit_cast<uint32_t>(40.0f)} << 32 | std::bit_cast<uint32_t>(-20.0f));
  Call(sym::OffsetTargetView_Draw, view_, uint32_t{0});
  ASSERT_THAT(draws_, SizeIs(1));
  // Left 320 - 40/2, top 240 + 20/2; the size stays the view's.
  EXPECT_EQ(Texels(draws_[0]), (std::vector<float>{300, 250, 940, 730}));
  // The fixture gave the view the colour 0x80FFFFFF, yet the offset view draws with opaque white:
  // it does not use that colour.
  EXPECT_EQ(draws_[0].vertices[0].colour, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace orvane::main_image
