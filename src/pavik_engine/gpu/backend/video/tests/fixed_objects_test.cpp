/*
 * Draws and dispatches with the fixed objects of a headless Video and compares the bytes that come
 * back with hand-computed ones. Most checks take one path: texels are uploaded with Fill, their
 * texture is written into a slot of the bindless table, a shader reads that slot through Draw or a
 * compute dispatch, and the result is copied to host memory. Releases take effect only when their
 * frame slot is retired, so the tests retire it before they look. The poison tests switch a
 * process-wide flag and need a new Video for it to count.
 */
#include <gtest/gtest.h>

#include <bit>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rhi/rhi_desc_builders.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"
#include "src/pavik_engine/gpu/backend/video/tests/video_fixture.h"
#include "rectangle_corners_vert_spv.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "white_frag_spv.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

using testing_support::HeadlessVideoTest;

// Expected texels are byte vectors in red, green, blue, alpha order, the form ReadTexels returns
// for one R8G8B8A8 texel, so that they can be compared directly.
const std::vector<uint8_t> kTransparentBlack = {0, 0, 0, 0};
const std::vector<uint8_t> kMagenta = {0xFF, 0x00, 0xFF, 0xFF};

class FixedObjectsTest : public HeadlessVideoTest {
 protected:
  void TearDown() override {
    // The flag belongs to the process and not to the Video, so it is put back after each test,
    // whether or not the test set it. Otherwise every later test in this process would build its
    // Video with poison slots.
    xrt::cvar::SetFlagByName("drune_pavik_diag_poison_slots", "false");
    drune::pavik_gpu::RefreshTuningSnapshot();
    HeadlessVideoTest::TearDown();
  }

  void UsePoisonSlots() {
    // SetUp has already built a Video with the flag off. The flag therefore comes first, then the
    // snapshot, and only then a new Video to replace the old one. Slots and textures taken from
    // the earlier Video must not be used after this.
    ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_poison_slots", "true"));
    drune::pavik_gpu::RefreshTuningSnapshot();
    CreateVideo();
    ASSERT_NE(video().poisonTexture, nullptr);
  }

  // Fills the null textures through the first list of a frame, then waits
  // for the frame.
  void FillFixedTexels() {
    // The flag is already true once the list is open, but then the fill is only recorded. The
    // texels can be relied on after the slot is retired.
    ASSERT_TRUE(video().EnsureCommandListLocked());
    EXPECT_TRUE(video().nullTexturesFilled);
    RetireCurrentSlot();
  }

  // Draws `pipeline` of the utility layout over a target of `width` x 1
  // texels of each format and reads the targets back.
  std::vector<std::vector<uint8_t>> Draw(const rhi::RenderPipeline& pipeline, const UtilityPush& push,
                                         const std::vector<rhi::RenderFormat>& formats, uint32_t width = 1) {
    // The textures are owned here and the framebuffer description takes raw pointers to them in
    // the same order, so output i of the pixel shader lands in formats[i].
    std::vector<std::unique_ptr<rhi::RenderTexture>> targets;
    std::vector<const rhi::RenderTexture*> attachments;
    for (rhi::RenderFormat format : formats) {
      targets.push_back(CreateTexture(width, 1, format, rhi::RenderTextureFlag::RENDER_TARGET));
      attachments.push_back(targets.back().get());
    }
    rhi::RenderFramebufferDesc desc;
    desc.colorAttachments = attachments.data();
    desc.colorAttachmentsCount = uint32_t(attachments.size());
    std::unique_ptr<rhi::RenderFramebuffer> framebuffer = video().device->createFramebuffer(desc);
    // Run waits for the GPU before it returns, which is why the push constants, the framebuffer
    // and the targets can be locals of this function.
    Run([&](rhi::RenderCommandList& list) {
      for (auto& target : targets) {
        const rhi::RenderTextureBarrier toTarget = {target.get(), rhi::RenderTextureLayout::COLOR_WRITE};
        list.barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
      }
      list.setFramebuffer(framebuffer.get());
      // A new target may lie in the memory of an earlier one.
      for (uint32_t i = 0; i < targets.size(); ++i) list.clearColor(i, {0.0f, 0.0f, 0.0f, 0.0f});
      const rhi::RenderViewport viewport = {0, 0, float(width), 1, 0, 1};
      const rhi::RenderRect scissor = {0, 0, int32_t(width), 1};
      list.setViewports(&viewport, 1);
      list.setScissors(&scissor, 1);
      list.setPipeline(&pipeline);
      list.setGraphicsPipelineLayout(video().utilityLayout.get());
      // The same texture table is bound as set 0 and as set 2, with the samplers between them, so
      // a slot number names the same texture through either set.
      list.setGraphicsDescriptorSet(video().textureSet.get(), 0);
      list.setGraphicsDescriptorSet(video().samplerSet.get(), 1);
      list.setGraphicsDescriptorSet(video().textureSet.get(), 2);
      list.setGraphicsPushConstants(0, &push, 0, sizeof(push));
      // No vertex or index buffer is bound: the vertex shader has to make its three corners
      // without one.
      list.drawInstanced(3, 1, 0, 0);
      list.setFramebuffer(nullptr);
    });
    std::vector<std::vector<uint8_t>> texels;
    // ReadTexels reads width * 4 bytes, so each format passed in must have 4-byte texels, as
    // R32_FLOAT and R8G8B8A8_UNORM do. The result holds one byte vector per target, in the order
    // of the formats.
    for (size_t i = 0; i < targets.size(); ++i) texels.push_back(ReadTexels(*targets[i], width, 0, formats[i]));
    return texels;
  }

  // The shaders are the Video's own, so this pipeline has to go before the Video is replaced. It
  // writes a single R8G8B8A8 target, the one format ReadSlot draws to.
  std::unique_ptr<rhi::RenderPipeline> ResolveCopyPipeline() {
    rhi::RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = video().utilityLayout.get();
    desc.vertexShader = video().presentVs.get();
    desc.pixelShader = video().resolveCopyPs.get();
    desc.renderTargetFormat[0] = rhi::RenderFormat::R8G8B8A8_UNORM;
    desc.renderTargetCount = 1;
    return video().device->createGraphicsPipeline(desc);
  }

  // What a shader reads through texture slot `slot`.
  std::vector<uint8_t> ReadSlot(uint32_t slot) {
    std::unique_ptr<rhi::RenderPipeline> pipeline = ResolveCopyPipeline();
    UtilityPush push = {};
    push.textureIndex = slot;
    // The target is one pixel, so the result is four bytes. The element is copied out before the
    // temporary vector that holds it is destroyed.
    return Draw(*pipeline, push, {rhi::RenderFormat::R8G8B8A8_UNORM})[0];
  }
};

TEST_F(FixedObjectsTest, TheTablesAndFixedSlotsAreMarkedUsed) {
  for (uint32_t slot = 0; slot < kFixedTextureSlotCount; ++slot) EXPECT_TRUE(video().textureSlotsUsed.Test(slot));
  // The fixed slots are 0 up to kFixedTextureSlotCount - 1; the slot right after them must still
  // be free for ordinary textures.
  EXPECT_FALSE(video().textureSlotsUsed.Test(kFixedTextureSlotCount));
  EXPECT_EQ(video().UsedTextureSlotCount(), 0u) << "the fixed slots are not counted";
  EXPECT_TRUE(video().samplerSlotsUsed.Test(kLinearClampSamplerSlot));
  EXPECT_TRUE(video().samplerSlotsUsed.Test(kPointClampSamplerSlot));
  EXPECT_FALSE(video().samplerSlotsUsed.Test(2));
  EXPECT_EQ(video().poisonTexture, nullptr) << "only with drune_pavik_diag_poison_slots";
  EXPECT_NE(video().depthOnlyResolvePipelines[0], nullptr);
  EXPECT_NE(video().depthOnlyResolvePipelines[1], nullptr);
}

TEST_F(FixedObjectsTest, NullTexturesReadTransparentBlack) {
  // The null textures get their texels from the first list of a frame, so this has to run before
  // anything is read. After it they are checked twice: by a direct copy, with the cube's faces as
  // layers 0 to 5, and through the table as a shader sees them.
  FillFixedTexels();
  EXPECT_EQ(ReadTexels(*video().nullTexture2D, 1), kTransparentBlack);
  EXPECT_EQ(ReadTexels(*video().nullTexture3D, 1), kTransparentBlack);
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(ReadTexels(*video().nullTextureCube, 1, face), kTransparentBlack) << "face " << face;
  }
  EXPECT_EQ(ReadSlot(0), kTransparentBlack);
  // The last index of the table. No test code wrote it, so its descriptor must have been given the
  // null texture when the table was built.
  EXPECT_EQ(ReadSlot(kBindlessTextureCount - 1), kTransparentBlack) << "a slot never written";
}

TEST_F(FixedObjectsTest, ThePoisonTextureIsOpaqueMagenta) {
  // This replaces the Video, so it has to come before the fill: texels written for the old Video
  // would be gone with it.
  UsePoisonSlots();
  FillFixedTexels();
  EXPECT_EQ(ReadTexels(*video().poisonTexture, 1), kMagenta);
  EXPECT_EQ(ReadTexels(*video().nullTexture2D, 1), kTransparentBlack);
}

TEST_F(FixedObjectsTest, ASlotGivenBackReadsAHarmlessTexture) {
  struct Case {
    const char* name;
    bool poison;
    std::vector<uint8_t> expected;
  };
  // The poison case replaces the Video in the middle of the loop. That works because the texture
  // of the first case is a local of its iteration and is gone by then.
  for (const Case& c : {Case{"null texture", false, kTransparentBlack}, Case{"poison texture", true, kMagenta}}) {
    SCOPED_TRACE(c.name);
    if (c.poison) UsePoisonSlots();
    FillFixedTexels();
    std::unique_ptr<rhi::RenderTexture> texture = CreateTexture(1, 1, rhi::RenderFormat::R8G8B8A8_UNORM);
    const uint8_t green[4] = {0x00, 0xFF, 0x00, 0xFF};
    Fill(*texture, rhi::RenderFormat::R8G8B8A8_UNORM, 1, 1, green, 4);
    const uint32_t slot = video().AllocateTextureSlotLocked();
    video().WriteTextureSlot(slot, texture.get(), nullptr);
    // Shows that the slot really reads the new texture first. Without this, a write that did
    // nothing would pass the null texture case as well.
    EXPECT_EQ(ReadSlot(slot), std::vector<uint8_t>(green, green + 4));

    // Both releases wait for the frame that may still use the slot and the texture.
    // RetireCurrentSlot ends that frame and the one after it, which brings the slot round and
    // carries the releases out.
    video().ReleaseTextureSlotAfterFrame(slot);
    video().ReleaseTextureAfterFrame(texture);
    RetireCurrentSlot();
    // Nothing has written the slot in between, so what it reads now was put there by the release
    // itself.
    EXPECT_EQ(ReadSlot(slot), c.expected);
  }
}

TEST_F(FixedObjectsTest, WritingPastTheTableChangesNothing) {
  std::unique_ptr<rhi::RenderTexture> texture = CreateTexture(1, 1, rhi::RenderFormat::R8G8B8A8_UNORM);
  // kBindlessTextureCount is the first index past the end of the table. A write that reached the
  // descriptor set would be an invalid descriptor update, which the validation layer can report
  // when TearDown looks at its log.
  video().WriteTextureSlot(kBindlessTextureCount, texture.get(), nullptr);
  video().WriteTextureSlot(kNoTextureSlot, texture.get(), nullptr);
  EXPECT_EQ(video().UsedTextureSlotCount(), 0u);
}

// The guest depth-stencil word from a depth and a stencil value.
TEST_F(FixedObjectsTest, DepthResolveWritesTheGuestDepthWord) {
  // The word holds depth in its upper 24 bits and stencil in the low 8. floatDepth selects the
  // floating-point depth encoding over the unsigned one; without withStencil the low byte must be
  // 0 whatever the stencil texture holds.
  struct Case {
    float depth;
    uint8_t stencil;
    bool floatDepth;
    bool withStencil;
    uint32_t word;
  };
  // Unsigned depth is scaled by 0xFFFFFF: 0.5 gives 8388607.5, which rounds to 0x800000, and 1.5
  // is clamped to 0xFFFFFF. Float depth has a 4-bit exponent above a 20-bit mantissa: 1.0 is
  // exponent 15 with mantissa 0, so 0xF00000, and 0.5 is one exponent lower, 0xE00000.
  const Case cases[] = {
      {1.0f, 0x80, false, true, 0xFFFFFF80u},
      {1.0f, 0x80, true, true, 0xF0000080u},
      {0.5f, 0x00, false, true, 0x80000000u},
      {0.0f, 0x12, false, true, 0x00000012u},
      {1.0f, 0x80, false, false, 0xFFFFFF00u},
      {1.5f, 0x00, false, true, 0xFFFFFF00u},
      {0.5f, 0x00, true, true, 0xE0000000u},
      {0.0f, 0x00, true, true, 0x00000000u},
  };
  std::unique_ptr<rhi::RenderTexture> depth = CreateTexture(1, 1, rhi::RenderFormat::R32_FLOAT);
  std::unique_ptr<rhi::RenderTexture> stencil = CreateTexture(1, 1, rhi::RenderFormat::R8_UINT);
  const uint32_t depthSlot = video().AllocateTextureSlotLocked();
  const uint32_t stencilSlot = video().AllocateTextureSlotLocked();
  // The slots are written once for all cases. Fill changes the texels of the same two textures, so
  // the descriptors stay valid from case to case.
  video().WriteTextureSlot(depthSlot, depth.get(), nullptr);
  video().WriteTextureSlot(stencilSlot, stencil.get(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " stencil " << int(c.stencil) << " float "
                                    << c.floatDepth);
    Fill(*depth, rhi::RenderFormat::R32_FLOAT, 1, 1, &c.depth, 4);
    Fill(*stencil, rhi::RenderFormat::R8_UINT, 1, 1, &c.stencil, 1);
    UtilityPush push = {};
    push.textureIndex = depthSlot;
    // This shader samples nothing through a sampler slot here; the field carries the texture slot
    // of the stencil.
    push.samplerIndex = stencilSlot;
    push.param0 = c.floatDepth ? 1.0f : 0.0f;
    // param1 is an integer field, so the flag travels as the bits of a float: 1.0f becomes
    // 0x3F800000. param0 is a float and takes its flag directly.
    push.param1 = std::bit_cast<uint32_t>(c.withStencil ? 1.0f : 0.0f);
    const auto texels = Draw(*video().depthResolvePipelines[0], push,
                             {rhi::RenderFormat::R32_FLOAT, rhi::RenderFormat::R8G8B8A8_UNORM});
    float writtenDepth = 0;
    std::memcpy(&writtenDepth, texels[0].data(), 4);
    // The first target receives the depth unchanged, 1.5 included: the clamp applies to the word
    // alone. An exact comparison is right because the value is only copied.
    EXPECT_EQ(writtenDepth, c.depth);
    // Red is the lowest byte of the word. For 0xFFFFFF80 the target holds the bytes 80 FF FF FF,
    // so the stencil is in red and the depth in green, blue and alpha.
    const uint32_t word = uint32_t(texels[1][0]) | uint32_t(texels[1][1]) << 8 | uint32_t(texels[1][2]) << 16 |
                          uint32_t(texels[1][3]) << 24;
    EXPECT_EQ(word, c.word) << std::hex << word;
  }
}

// Three corners of a rectangle drawn through the rectangle-list geometry
// shader cover the whole rectangle, wherever the right angle is: the pixel
// of the fourth corner is drawn too.
TEST_F(FixedObjectsTest, RectangleListsGetTheirFourthCorner) {
  if (!video().device->getCapabilities().geometryShader) GTEST_SKIP() << "no geometry shaders";
  // The fixture does not build this shader with the other fixed objects, so the test does, after
  // the capability check: without geometry shaders no pipeline could use it.
  video().BuildRectangleListShader();
  ASSERT_NE(video().rectangleListGs, nullptr);
  std::unique_ptr<rhi::RenderShader> corners = video().device->createShader(
      rectangle_corners_vert_spv, sizeof(rectangle_corners_vert_spv), "main", rhi::RenderShaderFormat::SPIRV);
  std::unique_ptr<rhi::RenderShader> white =
      video().device->createShader(white_frag_spv, sizeof(white_frag_spv), "main", rhi::RenderShaderFormat::SPIRV);
  rhi::RenderGraphicsPipelineDesc desc;
  // With the utility layout this pipeline fits Draw, which binds the utility sets and pushes a
  // UtilityPush.
  desc.pipelineLayout = video().utilityLayout.get();
  desc.vertexShader = corners.get();
  desc.geometryShader = video().rectangleListGs.get();
  desc.pixelShader = white.get();
  desc.renderTargetFormat[0] = rhi::RenderFormat::R8G8B8A8_UNORM;
  desc.renderTargetCount = 1;
  std::unique_ptr<rhi::RenderPipeline> pipeline = video().device->createGraphicsPipeline(desc);
  // Two pixels: the left one lies in the triangle of the three corners, the
  // right one only in the rectangle's other half.
  const std::vector<uint8_t> bothWhite(8, 0xFF);
  // param1 is a plain integer here and tells the vertex shader which of its three vertices has the
  // right angle. Draw clears to zero first, so if the fourth corner were missing the right pixel
  // would read 00 00 00 00 and not white.
  for (uint32_t rightAngle = 0; rightAngle < 3; ++rightAngle) {
    UtilityPush push = {};
    push.param1 = rightAngle;
    EXPECT_EQ(Draw(*pipeline, push, {rhi::RenderFormat::R8G8B8A8_UNORM}, 2)[0], bothWhite)
        << "right angle at vertex " << rightAngle;
  }
}

// A render target read back as guest words: each output pixel averages its
// box of host texels, stored as the bytes FF, red, green, blue.
TEST_F(FixedObjectsTest, TargetReadbackAveragesTheScaledBoxOfEachPixel) {
  // Also left out by the fixture, so it has to be built before the pipeline and its layout are
  // used below.
  video().BuildTargetReadbackPipeline();
  ASSERT_NE(video().targetReadbackPipeline, nullptr);
  // width and height count output pixels, numerator / denominator is the number of host texels per
  // pixel along each axis, and words holds 4 bytes for each output pixel.
  struct Case {
    const char* name;
    uint32_t width, height, numerator, denominator;
    std::vector<uint8_t> words;
  };
  // At scale 2 the single pixel covers all four texels: red is (0x10 + 0x50 + 0x90 + 0xD0) / 4 =
  // 448 / 4 = 112 = 0x70, and green and blue come to 0x80 and 0x90 in the same way.
  const Case cases[] = {
      {"at scale 1 each pixel is its texel", 2, 2, 1, 1,
       {0xFF, 0x10, 0x20, 0x30, 0xFF, 0x50, 0x60, 0x70, 0xFF, 0x90, 0xA0, 0xB0, 0xFF, 0xD0, 0xE0, 0xF0}},
      {"at scale 2 one pixel averages four texels", 1, 1, 2, 1, {0xFF, 0x70, 0x80, 0x90}},
      {"a scale denominator of 0 writes nothing", 1, 1, 1, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  // Alpha is 0 in every texel, so the FF that leads each expected word cannot have been copied
  // from the target.
  const uint8_t texels[] = {0x10, 0x20, 0x30, 0x00, 0x50, 0x60, 0x70, 0x00,
                            0x90, 0xA0, 0xB0, 0x00, 0xD0, 0xE0, 0xF0, 0x00};
  std::unique_ptr<rhi::RenderTexture> target = CreateTexture(2, 2, rhi::RenderFormat::R8G8B8A8_UNORM);
  Fill(*target, rhi::RenderFormat::R8G8B8A8_UNORM, 2, 2, texels, 4);
  const uint32_t slot = video().AllocateTextureSlotLocked();
  video().WriteTextureSlot(slot, target.get(), nullptr);

  rhi::DescriptorSetDescBuilder wordsDesc;
  wordsDesc.addRange(rhi::RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rhi::RenderBufferDesc desc;
    desc.size = c.words.size();
    desc.heapType = rhi::RenderHeapType::READBACK;
    desc.flags = rhi::RenderBufferFlag::STORAGE | rhi::RenderBufferFlag::UNORDERED_ACCESS;
    std::unique_ptr<rhi::RenderBuffer> words = video().device->createBuffer(desc);
    // The pattern marks bytes the shader did not write. The case with denominator 0 expects it
    // untouched, and in the others a skipped pixel would show up as EE.
    std::memset(words->map(), 0xEE, c.words.size());
    words->unmap();
    std::unique_ptr<rhi::RenderDescriptorSet> wordsSet = video().device->createDescriptorSet(wordsDesc.build());
    wordsSet->setBuffer(0, words.get());
    TargetReadbackPush push = {slot, c.width, c.height, c.numerator, c.denominator, 0, 0, 0};
    Run([&](rhi::RenderCommandList& list) {
      list.setPipeline(video().targetReadbackPipeline.get());
      list.setComputePipelineLayout(video().targetReadbackLayout.get());
      list.setComputeDescriptorSet(video().textureSet.get(), 0);
      list.setComputeDescriptorSet(wordsSet.get(), 1);
      list.setComputePushConstants(0, &push, 0, sizeof(push));
      // One group has to be enough for the largest case, 2 x 2 pixels.
      list.dispatch(1, 1, 1);
      // Makes the shader's writes available to reads before the list ends; Run then waits for the
      // list, and only after that is the buffer mapped.
      rhi::RenderBufferBarrier toHost = {words.get(), rhi::RenderBufferAccess::READ};
      list.barriers(rhi::RenderBarrierStage::COPY, &toHost, 1, nullptr, 0);
    });
    const auto* bytes = static_cast<const uint8_t*>(words->map());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.words.size()), c.words);
    words->unmap();
  }
}

}  // namespace
}  // namespace pavik::gpu
