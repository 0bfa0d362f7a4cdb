/*
 * Gives overlay tests a shared Vulkan Video and a way to run one complete frame and look at its
 * pixels. The suite set-up builds the Video, and each test's set-up checks that it exists and
 * marks the current end of the validation log. Tests then make targets and pass a drawing callback
 * to Present, which records, submits, waits and copies the image back. The tear-down fails the
 * test if the log has grown since the mark.
 */
#include "overlay_gpu_fixture.h"

#include <cstring>

#include "vulkan_fixture.h"

namespace pavik::gpu::testing_support {

void OverlayGpuTest::SetUpTestSuite() {
  // Runs once for each suite, but a Video that was already built is kept.
  if (video_) return;
  rhi::testing_support::PrepareVulkanEnvironment();
  auto* video = new Video();
  video->interface = rhi::CreateVulkanInterface();
  if (video->interface) video->device = video->interface->createDevice("");
  if (!video->device) return;
  video->queue = video->device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
  // Only slot 0 of the per-frame arrays is filled: Present waits for its frame to finish, so two
  // frames are never in flight.
  video->commandLists[0] = video->queue->createCommandList();
  video->fences[0] = video->device->createCommandFence();
  if (!video->BuildUtilityLayout() || !video->BuildSamplers() || !video->BuildNullTexture() ||
      !video->uploadRings[0].Init(video->device.get(), "overlay test ring", true)) {
    return;
  }
  // Set last, so tests see either a completely built Video or null.
  video_ = video;
}

void OverlayGpuTest::SetUp() {
  // A missing device skips the test on Windows but fails it elsewhere, so a run there cannot pass
  // without having drawn anything.
  if (!video_) {
#if defined(_WIN32)
    GTEST_SKIP() << "no Vulkan device";
#else
    FAIL() << "no Vulkan device: Mesa's CPU driver (mesa-vulkan-drivers) is needed";
#endif
  }
  log_offset_ = rhi::testing_support::ValidationLogSize();
}

void OverlayGpuTest::TearDown() {
  const std::string reported = rhi::testing_support::ValidationLogSince(log_offset_);
  EXPECT_TRUE(reported.empty()) << "the validation layer reported:\n" << reported;
}

OffscreenTarget OverlayGpuTest::MakeTarget(uint32_t width, uint32_t height) {
  OffscreenTarget target;
  target.width = width;
  target.height = height;
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
  desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
  target.texture = video_->device->createTexture(desc);
  // The framebuffer is built on this texture. OffscreenTarget declares the texture first, so the
  // framebuffer is destroyed before it.
  const rhi::RenderTexture* attachments[] = {target.texture.get()};
  rhi::RenderFramebufferDesc framebuffer;
  framebuffer.colorAttachments = attachments;
  framebuffer.colorAttachmentsCount = 1;
  target.framebuffer = video_->device->createFramebuffer(framebuffer);
  return target;
}

std::vector<Bgra> OverlayGpuTest::Present(
    OffscreenTarget& target, rhi::RenderColor clear,
    const std::function<void(rhi::RenderCommandList&, rhi::RenderFramebuffer&)>& draw) {
  Video& video = *video_;
  rhi::RenderDevice& device = *video.device;
  rhi::RenderBufferDesc readback_desc;
  readback_desc.size = uint64_t{target.width} * target.height * 4;
  readback_desc.heapType = rhi::RenderHeapType::READBACK;
  std::unique_ptr<rhi::RenderBuffer> readback = device.createBuffer(readback_desc);

  rhi::RenderCommandList& list = *video.commandLists[0];
  list.begin();
  // FillNullTexturesLocked takes no list argument, so the open list is made known through the
  // Video before it is called.
  video.currentList = &list;
  video.frameOpen = true;
  if (!video.nullTexturesFilled) video.FillNullTexturesLocked();
  const rhi::RenderTextureBarrier to_target = {target.texture.get(), rhi::RenderTextureLayout::COLOR_WRITE};
  list.barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &to_target, 1);
  list.setFramebuffer(target.framebuffer.get());
  list.clearColor(0, clear);
  draw(list, *target.framebuffer);
  // The copy needs the image in the copy-source layout, and the barrier also orders it after the
  // drawing.
  const rhi::RenderTextureBarrier to_source = {target.texture.get(), rhi::RenderTextureLayout::COPY_SOURCE};
  list.barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &to_source, 1);
  // A row width equal to the target's leaves no padding between rows, which lets the single memcpy
  // below fill the image.
  list.copyTextureRegion(
      rhi::RenderCopyLocation::PlacedFootprint(readback.get(), rhi::RenderFormat::B8G8R8A8_UNORM, target.width,
                                               target.height, 1, target.width),
      rhi::RenderCopyLocation::Subresource(target.texture.get()));
  list.end();
  const rhi::RenderCommandList* lists[] = {&list};
  video.queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, video.fences[0].get());
  // Until the fence is reached the GPU may still use the slot's resources and write the readback
  // buffer, so freeing and mapping both come after it.
  video.queue->waitForCommandFence(video.fences[0].get());
  video.currentList = nullptr;
  video.frameOpen = false;
  video.FreeFrameSlotLocked(0);

  std::vector<Bgra> image(size_t{target.width} * target.height);
  const void* mapped = readback->map();
  std::memcpy(image.data(), mapped, image.size() * sizeof(Bgra));
  readback->unmap();
  return image;
}

}  // namespace pavik::gpu::testing_support
