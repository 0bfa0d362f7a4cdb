// Resolve destinations, their depth words and what binds make of them.

#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"

#include <gtest/gtest.h>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "rhi/rhi_vulkan.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shaders.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/render/textures/texture_binding.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_view_source.h"
#include "statistics_lines.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::StatisticsLine;
using testing_support::StatisticsLines;
using testing_support::TextureShape;

// Every object made through this fixture is remembered in objects_, so TearDown can release its
// texture before the base class's own tear-down runs.
class ResolveTargetTest : public testing_support::HeadlessVideoTest {
 protected:
  // ReleaseTexture runs for each remembered object, including those that a test only sampled and
  // that never got a record of their own.
  void TearDown() override {
    for (uint32_t object : objects_) ReleaseTexture(object);
    HeadlessVideoTest::TearDown();
  }
  // Writes the six fetch constant words from byte 28 of a new 64-byte guest block; they end at
  // byte 52. Each call gives a new address, even for an equal shape, so two calls with one shape
  // make two objects over the same texture memory.
  uint32_t TextureObject(const TextureShape& shape) {
    const FetchConstant fetch = MakeFetch(shape);
    const uint32_t object = Alloc(64);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    objects_.push_back(object);
    return object;
  }
  // A tiled shape with its pitch rounded up to a multiple of 32 texels: a width of 48 gives (48 +
  // 31) / 32 * 32 = 64, and 64 stays 64. Tests use different base pages wherever their textures
  // must not share memory.
  static TextureShape Shape(uint32_t width, uint32_t height, uint32_t page) {
    TextureShape shape;
    shape.width = width;
    shape.height = height;
    shape.tiled = true;
    shape.pitchTexels = (width + 31) / 32 * 32;
    shape.basePage = page;
    return shape;
  }

  std::vector<uint32_t> objects_;
};

TEST_F(ResolveTargetTest, AResolveReusesItsDestinationUntilTheFormatChanges) {
  const uint32_t object = TextureObject(Shape(64, 32, 0x5000));
  TextureRecord* first = ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->gpuWritten);
  EXPECT_TRUE(first->uploaded);
  // The index is keyed by the base page from the fetch constant, not by the object's address.
  EXPECT_EQ(ResolveDestinationIndex().at(0x5000), first);
  const rhi::RenderTexture* texture = first->texture.get();
  // An equal host texture pointer shows that the second resolve made nothing new. The pointer is
  // not used after the format change below.
  EXPECT_EQ(ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 0, nullptr)->texture.get(), texture);
  TextureRecord* other = ResolveTargetFor(object, rhi::RenderFormat::R16G16B16A16_FLOAT, 0, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->hostFormat, rhi::RenderFormat::R16G16B16A16_FLOAT);
  // The new format has four 16-bit channels, so 8 bytes a texel: 64 * 32 * 8 = 16,384 bytes.
  EXPECT_EQ(TextureRecordBytes(*other), 64u * 32 * 8);
  const TextureMemoryFigures figures = TextureMemory();
  // These are lower bounds, since only this destination's share of the totals is known here.
  EXPECT_GE(figures.resolveCount, 1u);
  EXPECT_GE(figures.resolveBytes, 64u * 32 * 8);

  const PresentSource source = TextureViewForAddress(object);
  EXPECT_EQ(source.texture, other->texture.get());
  EXPECT_EQ(source.slot, other->slot);
  EXPECT_EQ(source.textureWidth, 64u);
  EXPECT_EQ(source.imageWidth, 64u);
  EXPECT_EQ(source.imageHeight, 32u);
  EXPECT_FALSE(TextureViewForAddress(object + 0x1000).HasImage());
  EXPECT_EQ(TextureFlagAt(object), 1u);
  EXPECT_EQ(TextureFlagAt(object + 0x1000), 0u);
  // The real slot is put back at the end, so that TearDown releases the record with the slot it
  // was given.
  const int32_t slot = other->slot;
  other->slot = kNoSlot;
  EXPECT_EQ(TextureViewForAddress(object).texture, nullptr) << "a texture without a slot is no source";
  other->slot = slot;
}

// drune_pavik_diag_show_texture shows a two-dimensional texture whole, at
// its host size; a stacked array or a cube is not shown.
TEST_F(ResolveTargetTest, TheDiagnosticTextureIsATwoDimensionalTextureShownWhole) {
  const uint32_t object = TextureObject(Shape(48, 24, 0x5500));
  TextureRecord* record = ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 3, nullptr);
  ASSERT_NE(record, nullptr);
  const PresentSource shown = DiagnosticTextureForAddress(object);
  EXPECT_EQ(shown.texture, record->texture.get());
  EXPECT_EQ(shown.layout, &record->layout);
  EXPECT_EQ(shown.slot, record->slot);
  EXPECT_EQ(shown.textureWidth, 96u) << "48 texels at 2x";
  EXPECT_EQ(shown.textureHeight, 48u);
  EXPECT_EQ(shown.imageWidth, 0u) << "the whole texture";
  EXPECT_EQ(shown.imageHeight, 0u);
  EXPECT_FALSE(DiagnosticTextureForAddress(object + 0x1000).HasImage()) << "no texture there";

  TextureShape stackedShape = Shape(16, 16, 0x5600);
  stackedShape.stacked = true;
  const uint32_t stacked = TextureObject(stackedShape);
  TextureShape cubeShape = Shape(16, 16, 0x5700);
  cubeShape.dimension = TextureDimension::kCube;
  cubeShape.depth = 6;
  const uint32_t cube = TextureObject(cubeShape);
  // Both textures are bound first and their records checked. The missing image then comes from the
  // kind of texture and not from an object without a record.
  for (uint32_t other : {stacked, cube}) {
    TextureBindNote note;
    BindTextureLocked(other, MakeFetch(other == stacked ? stackedShape : cubeShape), &note);
    ASSERT_NE(note.record, nullptr);
    EXPECT_FALSE(DiagnosticTextureForAddress(other).HasImage()) << std::hex << other;
  }
}

TEST_F(ResolveTargetTest, ATextureOverAResolveUnderAnotherAddressSamplesTheResolve) {
  const TextureShape shape = Shape(32, 32, 0x5100);
  // Two objects carry the same six words, but only the first is resolved to. The bind of the
  // second has to find the resolve by the memory it covers, since its address is unknown to the
  // cache.
  const uint32_t destination = TextureObject(shape), sampler = TextureObject(shape);
  TextureRecord* resolved = ResolveTargetFor(destination, rhi::RenderFormat::R8G8B8A8_UNORM, 0, nullptr);
  ASSERT_NE(resolved, nullptr);
  TextureBindNote note;
  const TextureBinding binding = BindTextureLocked(sampler, MakeFetch(shape), &note);
  EXPECT_EQ(note.record, resolved);
  EXPECT_EQ(binding.slot, resolved->slot);
  // The bind returned the other object's record and left none under the sampling address.
  EXPECT_EQ(FindTexture(sampler), nullptr) << "no texture is made from guest memory";
}

TEST_F(ResolveTargetTest, WideDestinationsFitOnlyBelowTheScaledLimit) {
  // Scale index 4 triples the size, 6000 * 3 = 18,000, and index 3 doubles it, 6000 * 2 = 12,000.
  // The refusal at index 4 must not stop the same object from getting its target at index 3.
  const uint32_t object = TextureObject(Shape(6000, 4, 0x5200));
  EXPECT_EQ(ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 4, nullptr), nullptr)
      << "18,000 host texels are above 16,384";
  TextureRecord* record = ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 3, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->hostWidth, 12000u);
}

TEST_F(ResolveTargetTest, AStackedTextureOfOneLayerHasTwo) {
  TextureShape shape = Shape(16, 16, 0x5300);
  shape.stacked = true;
  const uint32_t object = TextureObject(shape);
  TextureBindNote note;
  const TextureBinding binding = BindTextureLocked(object, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  // Kind 2 is the array kind, so the host texture needs to be an array even though the fetch
  // constant names a single layer.
  EXPECT_EQ(binding.dimensionKind, 2u);
  EXPECT_TRUE(binding.stacked);
  EXPECT_EQ(static_cast<rhi::VulkanTexture&>(*note.record->texture).desc.arraySize, 2u);
}

// While a frame is traced, the first bind of a resolved texture in the
// frame says so, once.
TEST_F(ResolveTargetTest, ATracedFrameNamesTheFirstBindOfAResolvedTexture) {
  const TextureShape shape = Shape(32, 32, 0x5800);
  const uint32_t object = TextureObject(shape);
  ASSERT_NE(ResolveTargetFor(object, rhi::RenderFormat::R8G8B8A8_UNORM, 0, nullptr), nullptr);
  // The setting has to be on before the frame start below, which is where the trace begins.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_resolve_trace", "true"));
  // The frame step: the texture frame, then the trace's start.
  AdvanceTextureFrame();
  const uint64_t at = uint64_t{1} << 62;  // far from any earlier trace
  // The same call begins the trace here and, made again after the binds, ends it. The texture
  // frame was advanced before, so the first bind below is also the first of its frame.
  drune::pavik_gpu::ResolveTraceFrameStartAt(at);
  ASSERT_TRUE(drune::pavik_gpu::TraceActive());
  xrt::testkit::LogRecorder log;
  BindTextureLocked(object, MakeFetch(shape), nullptr);
  BindTextureLocked(object, MakeFetch(shape), nullptr);
  drune::pavik_gpu::ResolveTraceFrameStartAt(at);  // the traced frame ends
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_resolve_trace", "false"));
  const std::string line = fmt::format("[trace] sample resolved {:08X} (32x32 levels 1 fmt 20)", object);
  uint32_t traced = 0;
  // Matching lines are counted, because a plain search would also pass if the second bind wrote
  // the line again.
  for (const xrt::testkit::LogLine& l : log.lines()) traced += l.text.find(line) != std::string::npos ? 1 : 0;
  EXPECT_EQ(traced, 1u);
}

TEST_F(ResolveTargetTest, AColourFetchOverADepthResolveSamplesItsWords) {
  const TextureShape shape = Shape(32, 16, 0x5400);
  TextureShape depthShape = shape;
  depthShape.format = 22;  // 24-bit depth with stencil
  const uint32_t destination = TextureObject(depthShape);
  // The record holds two textures for one resolve: the float target in texture, and the raw words
  // in depthWords for fetches that read the memory as colour.
  TextureRecord* depth = DepthResolveWordsTexture(destination, 0, nullptr);
  ASSERT_NE(depth, nullptr);
  ASSERT_NE(depth->depthWords, nullptr);
  EXPECT_EQ(depth->resolveCount, 1u);
  EXPECT_EQ(DepthWordsIndex().at(0x5400), depth);
  // The depth resolve pass writes the float target and the words at once.
  const auto& attachments = static_cast<rhi::VulkanFramebuffer&>(*depth->depthWordsFramebuffer).colorAttachments;
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0], depth->texture.get());
  EXPECT_EQ(attachments[1], depth->depthWords->texture.get());

  // The same memory sampled as 8:8:8:8 through another object: the bind
  // has the resolves prepare the words (noting that they are read), then
  // copies them into the sampling texture. No depth resolve was drawn in
  // this process before: the bind asks the resolves all the same.
  const uint32_t sampler = TextureObject(shape);
  // The result is dropped: the call is made so that the counts compared further down cover only
  // the binds from here on.
  StatisticsLines();
  TextureBindNote note;
  EXPECT_FALSE(depth->resolve.wordsRead);
  BindTextureLocked(sampler, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_TRUE(note.samplesDepthWords);
  EXPECT_TRUE(depth->resolve.wordsRead) << "the resolves prepared the words";
  EXPECT_TRUE(note.record->uploaded) << "the words were copied";
  // The copy notes the number of the resolve it was taken from, here the first, matching
  // resolveCount above. A value of 0 means that nothing has been copied yet.
  EXPECT_EQ(note.record->depthWordsSource, 1u);

  // A record over the words whose texture could not be made: its read is
  // counted all the same, and the draw samples the null texture.
  const uint32_t textureless = TextureObject(shape);
  // The record is put into the table by hand with matching identity words but no texture. The bind
  // therefore meets an existing entry that it cannot sample, and gives slot 0, the null slot of a
  // two-dimensional texture.
  auto record = std::make_unique<TextureRecord>();
  record->guestAddress = textureless;
  record->identity = IdentityWords(MakeFetch(shape));
  TextureTableSlot(textureless) = std::move(record);
  EXPECT_EQ(BindTextureLocked(textureless, MakeFetch(shape), nullptr).slot, 0);

  // The float target itself, through its own object and through another
  // object over the same memory.
  BindTextureLocked(destination, MakeFetch(depthShape), &note);
  EXPECT_EQ(note.record, depth);
  BindTextureLocked(TextureObject(depthShape), MakeFetch(depthShape), &note);
  EXPECT_EQ(note.record, depth);
  // The two binds with the copy are those of sampler and textureless; the two of the float target
  // are those just above. Only the first 216 characters are compared, which is the length of the
  // expected text.
  EXPECT_EQ(StatisticsLine(StatisticsLines(), "[pavik] depth resolve words:").substr(0, 216),
            "[pavik] depth resolve words: 0 binds through the resolve's own texture (drune_gpu_depth_words_view), 2 "
            "with the copy (made only when resolved since); 2 binds of a depth resolve's float target; 0 colour "
            "resolves drawn");

  // A bind without an open command list copies nothing; the next bind with
  // one makes the copy.
  const uint32_t listless = TextureObject(shape);
  // Ending the frame and retiring all frames leaves no open command list, which the check below
  // confirms before the bind.
  video().EndFrameLocked(nullptr, nullptr);
  video().RetireAllFramesLocked();
  ASSERT_EQ(video().CurrentCommandList(), nullptr);
  BindTextureLocked(listless, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_FALSE(note.record->uploaded);
  // The source stays 0, so the failed copy is not taken for a current one. That lets the second
  // bind below try again without a new resolve.
  EXPECT_EQ(note.record->depthWordsSource, 0u);
  ASSERT_TRUE(video().EnsureCommandListLocked());
  BindTextureLocked(listless, MakeFetch(shape), &note);
  EXPECT_TRUE(note.record->uploaded);
  EXPECT_EQ(note.record->depthWordsSource, 1u);
  // The copies recorded above are submitted and waited for before TearDown releases the textures
  // they use.
  SubmitAndWait();
}

// One profiled frame that uploads a guest texture and makes the host mips of
// an upscaled resolve: the profile's report names both kinds of work.
TEST_F(ResolveTargetTest, AProfiledFrameNamesTextureUploadsAndHostMips) {
  if (video().presentVs == nullptr) {
    ASSERT_TRUE(video().BuildPresentPipeline());
  }
  // Remembered so that the end of the test takes away the shader only if it was made here.
  const bool mipShaderWasBuilt = video().textureMipPs != nullptr;
  if (!mipShaderWasBuilt) {
    video().textureMipPs = CreateFixedShader(video().device.get(), FixedShader::TextureMipPs);
  }
  ASSERT_NE(video().textureMipPs, nullptr);
  // The skip comes before the profile setting is changed, so a skipped run leaves that setting as
  // it was.
  if (!video().device->getCapabilities().timestampQueries) GTEST_SKIP() << "no timestamp queries";
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_profile", "0.000001"));
  // The profile decides at a frame's first list: the next frame is measured.
  video().EndFrameLocked(nullptr, nullptr);
  video().RetireAllFramesLocked();
  ASSERT_TRUE(video().EnsureCommandListLocked());

  const TextureShape shape = Shape(32, 32, 0x5800);
  const uint32_t guest = TextureObject(shape);
  TextureBindNote note;
  // No resolve covers this page, so the bind fills the texture from guest memory, which is the
  // first kind of work the report must name.
  BindTextureLocked(guest, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_TRUE(note.record->uploaded);

  // The resolve uses a page of its own; over the page bound above it would be tied to the same
  // memory as the guest texture.
  TextureRecord* resolved = ResolveTargetFor(TextureObject(Shape(32, 32, 0x5900)),
                                             rhi::RenderFormat::R8G8B8A8_UNORM, 3, nullptr);
  ASSERT_NE(resolved, nullptr);
  ASSERT_EQ(resolved->extraMips, 1u) << "2x scale";
  // The rectangle is in host texels and covers the whole target: 32 x 32 at 2x is 64 x 64, with
  // one extra level below it.
  GenerateMipsLocked(*resolved, MipRect{0, 0, resolved->hostWidth, resolved->hostHeight});

  // The recorder has to exist before the frame ends, because the report is written while the
  // measured frame is ended and retired.
  xrt::testkit::LogRecorder log;
  video().EndFrameLocked(nullptr, nullptr);
  video().RetireAllFramesLocked();
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_profile", "0"));
  if (!mipShaderWasBuilt) video().textureMipPs.reset();
  // Retiring the frames left no command list, so one is opened again before the fixture's
  // tear-down.
  ASSERT_TRUE(video().EnsureCommandListLocked());
  EXPECT_TRUE(log.Contains("GPU profile: "));
  EXPECT_TRUE(log.Contains("  texture uploads"));
  EXPECT_TRUE(log.Contains("  resolve host mip levels"));
}

}  // namespace
}  // namespace pavik::gpu
