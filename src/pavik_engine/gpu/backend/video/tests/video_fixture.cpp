/*
 * Builds a Video without a window and gives tests the means to upload, run and read back GPU work.
 * CreateVideo does by hand what the normal device start does, minus the swap chain. Fill,
 * ReadTexels and the tests' own commands all go through Run and Submit, which wait for the GPU, so
 * temporary buffers can be locals. Textures are left in the shader-read layout between these
 * steps. The validation log is measured from before the Video is made until after it is destroyed.
 */
#include "src/pavik_engine/gpu/backend/video/tests/video_fixture.h"

#include <cstring>

#include "vulkan_fixture.h"

namespace pavik::gpu::testing_support {

namespace {

constexpr uint32_t kRowPitch = 256;

// Rounds up to the next multiple of kRowPitch: 4 and 256 bytes both give 256, 260 gives 512.
uint32_t RowPitch(uint32_t rowBytes) { return (rowBytes + kRowPitch - 1) / kRowPitch * kRowPitch; }

}  // namespace

// Runs once per suite before the first SetUp, so the environment is in place when CreateVideo
// makes the Vulkan interface.
void HeadlessVideoTest::SetUpTestSuite() { rhi::testing_support::PrepareVulkanEnvironment(); }

void HeadlessVideoTest::SetUp() {
  // Taken before the Video exists, so that messages from its creation count against this test
  // while those of earlier tests do not.
  logOffset_ = rhi::testing_support::ValidationLogSize();
  CreateVideo();
  // CreateVideo returns early without a failure when there is no interface. Skipping here keeps
  // the test body from running, but TearDown still runs, so the cleanup has to cope with a Video
  // that has no device or queue.
  if (video_->interface == nullptr) GTEST_SKIP() << "no Vulkan driver";
}

void HeadlessVideoTest::CreateVideo() {
  // The old Video goes first, so two of them are never alive together in one fixture.
  DestroyVideo();
  video_ = std::make_unique<Video>();
  Video& v = *video_;
  v.interface = rhi::CreateVulkanInterface();
  if (v.interface == nullptr) return;
  v.device = v.interface->createDevice(std::string());
  ASSERT_NE(v.device, nullptr);
  v.queue = v.device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
  ASSERT_NE(v.queue, nullptr);
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    v.commandLists[slot] = v.queue->createCommandList();
    v.fences[slot] = v.device->createCommandFence();
    v.acquireSemaphores[slot] = v.device->createCommandSemaphore();
    ASSERT_TRUE(v.uploadRings[slot].Init(v.device.get(), "test upload ring", true));
    // Without timestamp queries the pools stay null, which the tests that need them check for.
    if (v.device->getCapabilities().timestampQueries) {
      v.timestampPools[slot] = v.device->createQueryPool(kTimestampQueryCount);
    }
  }
  // The order is the one Video::CreateHostDeviceLocked uses. The rectangle-list shader and the
  // target readback pipeline are left to the tests that need them.
  ASSERT_TRUE(v.BuildUtilityLayout());
  ASSERT_TRUE(v.BuildSamplers());
  ASSERT_TRUE(v.BuildNullTexture());
  ASSERT_TRUE(v.BuildPresentPipeline());
  ASSERT_TRUE(v.BuildDepthResolvePipelines());
  // Set last: no frame can be opened before it, so a Video that failed part way through never
  // records anything.
  v.ready = true;
}

void HeadlessVideoTest::DestroyVideo() {
  // The frames in flight must be finished before the objects they use are destroyed. A null queue
  // means nothing was ever submitted.
  if (video_ != nullptr && video_->queue != nullptr) video_->RetireAllFramesLocked();
  video_.reset();
}

void HeadlessVideoTest::TearDown() {
  // Destroyed before the log is read, so that what the validation layer reports about the
  // destruction itself, such as a leaked object, fails the test too.
  DestroyVideo();
  const std::string reported = rhi::testing_support::ValidationLogSince(logOffset_);
  EXPECT_TRUE(reported.empty()) << reported;
}

void HeadlessVideoTest::RetireCurrentSlot() {
  // Keeps a frame that is already open, or opens one. Starting in slot 0, the first end submits it
  // and turns to slot 1; the second turns back to slot 0 and retires it, which carries out its
  // releases.
  video().EnsureCommandListLocked();
  video().EndFrameLocked(nullptr, nullptr);
  video().EnsureCommandListLocked();
  video().EndFrameLocked(nullptr, nullptr);
}

void HeadlessVideoTest::Submit(rhi::RenderCommandList& list) {
  std::unique_ptr<rhi::RenderCommandFence> fence = video().device->createCommandFence();
  const rhi::RenderCommandList* lists[] = {&list};
  video().queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
  // Waits for this one submission, after which the fence and whatever the list used may be
  // destroyed by the caller.
  video().queue->waitForCommandFence(fence.get());
}

std::vector<uint8_t> HeadlessVideoTest::ReadTexels(rhi::RenderTexture& texture, uint32_t width, uint32_t layer,
                                                   rhi::RenderFormat format) {
  // The pitch is in bytes while the footprint below takes its row length in texels, hence the
  // division by 4.
  const uint32_t pitch = RowPitch(width * 4);
  rhi::RenderBufferDesc desc;
  desc.size = pitch;
  desc.heapType = rhi::RenderHeapType::READBACK;
  std::unique_ptr<rhi::RenderBuffer> buffer = video().device->createBuffer(desc);
  Run([&](rhi::RenderCommandList& list) {
    rhi::RenderTextureBarrier toCopy = {&texture, rhi::RenderTextureLayout::COPY_SOURCE};
    list.barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    list.copyTextureRegion(
        rhi::RenderCopyLocation::PlacedFootprint(buffer.get(), format, width, 1, 1, pitch / 4, 0),
        rhi::RenderCopyLocation::Subresource(&texture, 0, layer));
    // Put back into the shader-read layout so that the texture can be sampled or read again
    // afterwards.
    rhi::RenderTextureBarrier toRead = {&texture, rhi::RenderTextureLayout::SHADER_READ};
    list.barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
  });
  const auto* bytes = static_cast<const uint8_t*>(buffer->map());
  // Only the texels are copied, not the padding up to the row pitch.
  std::vector<uint8_t> texels(bytes, bytes + width * 4);
  buffer->unmap();
  return texels;
}

std::unique_ptr<rhi::RenderTexture> HeadlessVideoTest::CreateTexture(uint32_t width, uint32_t height,
                                                                     rhi::RenderFormat format,
                                                                     rhi::RenderTextureFlags flags) {
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = format;
  desc.flags = flags;
  return video().device->createTexture(desc);
}

void HeadlessVideoTest::Fill(rhi::RenderTexture& texture, rhi::RenderFormat format, uint32_t width, uint32_t height,
                             const void* bytes, uint32_t texelBytes) {
  const uint32_t pitch = RowPitch(width * texelBytes);
  rhi::RenderBufferDesc desc;
  desc.size = uint64_t(pitch) * height;
  desc.heapType = rhi::RenderHeapType::UPLOAD;
  std::unique_ptr<rhi::RenderBuffer> buffer = video().device->createBuffer(desc);
  auto* mapped = static_cast<uint8_t*>(buffer->map());
  for (uint32_t row = 0; row < height; ++row) {
    // Source rows are packed and buffer rows start at the pitch. For 2 x 2 texels of 4 bytes the
    // second row goes from source byte 8 to buffer byte 256.
    std::memcpy(mapped + row * pitch, static_cast<const uint8_t*>(bytes) + row * width * texelBytes,
                width * texelBytes);
  }
  buffer->unmap();
  Run([&](rhi::RenderCommandList& list) {
    rhi::RenderTextureBarrier toCopy = {&texture, rhi::RenderTextureLayout::COPY_DEST};
    list.barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // pitch / texelBytes is the row length in texels, 64 for 4-byte and 256 for 1-byte texels. The
    // division must leave no remainder, so the texel size has to divide the pitch.
    list.copyTextureRegion(rhi::RenderCopyLocation::Subresource(&texture, 0, 0),
                           rhi::RenderCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1,
                                                                    pitch / texelBytes, 0));
    rhi::RenderTextureBarrier toRead = {&texture, rhi::RenderTextureLayout::SHADER_READ};
    list.barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
  });
}

}  // namespace pavik::gpu::testing_support
