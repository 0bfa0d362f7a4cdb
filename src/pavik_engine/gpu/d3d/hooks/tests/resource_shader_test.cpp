#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"

namespace pavik::gpu {
namespace {

class ResourceTest : public testing_support::DeviceTest {
 protected:
  ResourceTest() {
    EXPECT_TRUE(records::Init());
    // The list is static because the free callback captures nothing, so entries from an earlier
    // test must be dropped here.
    freed_.clear();
    SetMainImageFree([](PPCContext& ctx, uint8_t*) {
      freed_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
    });
  }
  // Removes the callback so that it does not outlive the test that installed it.
  ~ResourceTest() override { SetMainImageFree(nullptr); }
  // A shader container: magic, kind bit, header and microcode sizes.
  uint32_t Container(uint32_t flags, uint32_t header_size, uint32_t microcode_size) {
    // The object has 256 bytes whatever sizes its header claims, so a test can state sizes far
    // larger than the memory behind them.
    return Object({{0, flags}, {4, header_size}, {8, microcode_size}}, 256);
  }
  static inline std::vector<std::pair<uint32_t, uint32_t>> freed_;
};

TEST_F(ResourceTest, ReferenceCounts) {
  // Null is accepted by both calls and counts as 0.
  EXPECT_EQ(ResourceAddRef(0), 0u);
  EXPECT_EQ(ResourceRelease(0), 0u);
  const uint32_t buffer = Object({{0, 1}, {4, 3}});
  EXPECT_EQ(ResourceRelease(buffer), 2u);
  EXPECT_TRUE(freed_.empty());
  const uint32_t parent = Object({{0, 3}, {4, 0}});
  // Bit 30 marks a surface with a parent, whose address is in word +24. Raising the surface's
  // count from 0 to 1 takes a reference on that parent.
  const uint32_t surface = Object({{0, 0x40000004}, {4, 0}, {24, parent}});
  EXPECT_EQ(ResourceAddRef(surface), 1u);
  EXPECT_EQ(Peek<uint32_t>(parent + 4), 1u);  // a live surface keeps its parent
  EXPECT_EQ(ResourceAddRef(surface), 2u);
}

TEST_F(ResourceTest, TheLastReleaseFreesTheMemoryAndTheObject) {
  const uint32_t data = Alloc(64);
  // The two low bits of the address word are not part of the address: data | 3 must be freed as
  // data.
  const uint32_t buffer = Object({{0, 1}, {4, 1}, {24, data | 3}});
  EXPECT_EQ(ResourceRelease(buffer), 0u);
  ASSERT_EQ(freed_.size(), 2u);
  // The memory goes first, then the object that holds its address, with a different second
  // argument for each.
  EXPECT_EQ(freed_[0], std::make_pair(data, 0xB1800000u));
  EXPECT_EQ(freed_[1], std::make_pair(buffer, 0x24800000u));
}

TEST_F(ResourceTest, UnstampedObjectsAreFreedWithoutWaitingForTheQueuedWork) {
  // Only a write fence is waited for: with none, the memory goes back at
  // once although the render thread has not run what was queued before.
  testing_support::TestRenderThread render;
  render.Hold(true);
  render_thread::QueueUnlocked([] {});
  const uint32_t buffer = Object({{0, 2}, {4, 1}, {24, Alloc(64)}});
  // Runs on another thread so that a release that wrongly waits shows up as a timeout rather than
  // hanging the test.
  auto release = std::async(std::launch::async, [&] { ResourceRelease(buffer); });
  const bool returned = release.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  // Still empty, which proves that the render thread was held during the release.
  EXPECT_TRUE(render.Log().empty());
  // Lets go of the thread before get(), so that even a blocked release can finish and the failure
  // is reported.
  render.Hold(false);
  release.get();
  EXPECT_TRUE(returned);
  EXPECT_EQ(freed_.size(), 2u);
  render.Finish();
  // The held task, then the host caches told to forget the buffer.
  EXPECT_EQ(render.Log(), (std::vector<std::string>{"task", "task"}));
}

TEST_F(ResourceTest, TypesByTheFetchConstant) {
  struct Row {
    uint32_t common, word32, word48, type;
  };
  // For objects of kind 3, bits 9 and 10 of word +48 choose the type: 0 gives 20, 1 gives 3, 2
  // gives 17 and 3 gives 18. Bit 10 of word +32 turns the 3 into 19. Kinds 4 and 1 are returned as
  // they are.
  for (const Row& row : {Row{3, 0, 1u << 9, 3}, Row{3, 0x400, 1u << 9, 19}, Row{3, 0, 2u << 9, 17},
                         Row{3, 0, 3u << 9, 18}, Row{3, 0, 0, 20}, Row{4, 0, 0, 4},
                         Row{1, 0, 0, 1}}) {
    const uint32_t object = Object({{0, row.common}, {32, row.word32}, {48, row.word48}});
    EXPECT_EQ(ResourceGetType(object), row.type) << row.common << " " << row.word48;
  }
  const uint32_t volume = Object({{48, 2u << 9}});
  // A surface with bit 30 set takes its type from the parent: a volume texture makes it 16, not 4.
  EXPECT_EQ(ResourceGetType(Object({{0, 0x40000004}, {24, volume}})), 16u);
}

TEST_F(ResourceTest, ShaderContainersAreCheckedBeforeTheyAreHashed) {
  EXPECT_EQ(CreateShaderRecord(Container(0, 36, 4), 0), 0u);
  EXPECT_TRUE(log().Contains("CreateVertexShader: not a shader container (flags 00000000)"));
  // Every refusal is logged, however many there are.
  log().Clear();
  for (int i = 0; i < 20; ++i) CreateShaderRecord(Container(0x12345600, 36, 4), 1);
  size_t refusals = 0;
  for (const xrt::testkit::LogLine& line : log().lines()) {
    refusals += line.text.find("CreatePixelShader: not a shader container (flags 12345600)") != std::string::npos;
  }
  EXPECT_EQ(refusals, 20u);
  // Sizes beyond what a container may have are refused, not read.
  EXPECT_EQ(CreateShaderRecord(Container(0x102A1100, 36, 0x7FFFFFFF), 1), 0u);
  EXPECT_EQ(CreateShaderRecord(Container(0x102A1100, 0x7FFFFFF0, 4), 1), 0u);
  // One byte less than the 36 that is accepted below.
  EXPECT_EQ(CreateShaderRecord(Container(0x102A1100, 35, 4), 1), 0u);
  const uint32_t a = CreateShaderRecord(Container(0x102A1101, 36, 4), 0);
  const uint32_t b = CreateShaderRecord(Container(0x102A1100, 36, 4), 1);  // kind bit not tested
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(Peek<uint32_t>(a), 0x00100006u);
  EXPECT_EQ(Peek<uint32_t>(b), 0x00100007u);
  EXPECT_EQ(Peek<uint32_t>(a + 4), 1u);
  // The two containers are written alike except for the flag word, so the hash must cover that
  // word.
  EXPECT_NE(FindShaderRecord(a)->hash, FindShaderRecord(b)->hash);
  ResourceDestroy(a);  // without a render thread the record goes at once
  EXPECT_EQ(FindShaderRecord(a), nullptr);
  // Destroying a created shader does not go through the main image's free function.
  EXPECT_TRUE(freed_.empty());
}

TEST_F(ResourceTest, VertexDeclarations) {
  // Elements take 12 bytes: stream, offset, then the type at +4. There is room for 66, two more
  // than a declaration keeps.
  const uint32_t list = Alloc(12 * 66);
  auto element = [&](uint32_t i, uint16_t stream, uint16_t offset, uint32_t type) {
    Poke<uint16_t>(list + 12 * i, stream);
    Poke<uint16_t>(list + 12 * i + 2, offset);
    Poke<uint32_t>(list + 12 * i + 4, type);
  };
  // A type of 0xFFFFFFFF ends the list, so this one is empty yet still gives a declaration.
  element(0, 0, 0, 0xFFFFFFFF);
  const uint32_t empty = CreateVertexDeclaration(list);
  ASSERT_NE(empty, 0u);
  EXPECT_TRUE(FindVertexDeclarationRecord(empty)->elements.empty());
  // No end marker this time; reading has to stop by itself after 64 elements.
  for (uint32_t i = 0; i < 66; ++i) element(i, 0, static_cast<uint16_t>(4 * i), 0x2A23B9);
  const uint32_t full = CreateVertexDeclaration(list);
  EXPECT_EQ(FindVertexDeclarationRecord(full)->elements.size(), 64u);
  EXPECT_EQ(Peek<uint32_t>(full), 0x00100005u);
  // Puts the end marker at index 1, leaving one element. Two declarations made from the same list
  // must agree on the layout hash.
  element(1, 0, 0, 0xFFFFFFFF);
  const uint32_t one = CreateVertexDeclaration(list);
  const uint32_t same = CreateVertexDeclaration(list);
  EXPECT_EQ(FindVertexDeclarationRecord(one)->layout_hash,
            FindVertexDeclarationRecord(same)->layout_hash);
  EXPECT_EQ(CreateVertexDeclaration(0), 0u);
  // Once a render thread exists, destruction is queued as a task, so the record is looked for
  // after Finish.
  testing_support::TestRenderThread render;
  ResourceDestroy(one);
  render.Finish();
  EXPECT_EQ(FindVertexDeclarationRecord(one), nullptr);
  EXPECT_EQ(render.Log(), std::vector<std::string>{"task"});
}

}  // namespace
}  // namespace pavik::gpu
