/*
 * Owns the process-wide Video and takes it from nothing to a device that can draw and present, and
 * back down again. The start runs under the mutex in a fixed order: interface, device, queue,
 * frame slots, swap chain, then the fixed pipelines, with ready set at the very end. It may be
 * called again after a failure, when it keeps the first three and rebuilds the rest. Shutdown
 * first refuses new frames, then stops the threads, and only then retires the frames still in
 * flight.
 */
#include "src/pavik_engine/gpu/backend/video/video.h"

#include <utility>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/backend/render_interface.h"
#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/backend/present/present_wait.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_thread.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/backend/video/std_error_log.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/pavik_settings.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

// Lets VideoIfBuilt answer without constructing the Video. The release store pairs with the
// acquire load there, so whoever sees the pointer also sees a fully constructed object.
std::atomic<Video*> g_video{nullptr};

}  // namespace

Video& Video::Get() {
  // Constructed by the first call; the language makes other threads wait until that is done. Later
  // calls store the same address again, which changes nothing.
  static Video video;
  g_video.store(&video, std::memory_order_release);
  return video;
}

Video* VideoIfBuilt() { return g_video.load(std::memory_order_acquire); }

Video::~Video() = default;

bool Video::CreateHostDevice() {
  std::lock_guard lock(mutex);
  // A second call after a successful start changes nothing, even with another window.
  if (ready) return true;
  rhi::RenderWindow window{};
  if (!GetNativeRenderWindow(window)) return false;
  return CreateHostDeviceLocked(window);
}

bool Video::CreateHostDevice(const rhi::RenderWindow& window) {
  std::lock_guard lock(mutex);
  if (ready) return true;
  return CreateHostDeviceLocked(window);
}

bool Video::CreateHostDeviceLocked(const rhi::RenderWindow& window) {
  RedirectStdErrorWhenDetached();

  // A retry after a failure keeps the interface, the device and the queue it
  // already has: replacing the interface under a live device would destroy
  // them in the wrong order, and the device-creation hooks (with the
  // pipeline-cache saver they start) run once per device.
  if (interface == nullptr) {
    drune::pavik_gpu::BeforeDeviceCreated();
    interface = CreateRenderInterface();
    if (interface == nullptr) {
      PAVIK_LOG_ERROR("{} render interface creation failed", BackendName(ActiveBackend()));
      return false;
    }
  }
  if (device == nullptr) {
    device = interface->createDevice(std::string());
    if (device == nullptr) {
      PAVIK_LOG_ERROR("{} device creation failed", BackendName(ActiveBackend()));
      return false;
    }
    devicePointer_.store(device.get(), std::memory_order_relaxed);
    drune::pavik_gpu::OnDeviceCreated(device.get());
    description = std::string(BackendName(ActiveBackend())) + " on " + device->getDescription().name;
    PAVIK_LOG_INFO("Renderer: {}", description);
  }
  if (queue == nullptr) {
    queue = device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
    if (queue == nullptr) {
      PAVIK_LOG_ERROR("Command queue creation failed");
      return false;
    }
  }

  // Unlike the device, the slots are made anew on each attempt. No frame can be using them, since
  // none opens while ready is false.
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    if (!CreateFrameSlot(slot)) return false;
  }

  const bool doubleBuffer = orvane::pavik::DoubleBufferFlag();
  const uint32_t imageCount = doubleBuffer ? 2 : 3;
  PAVIK_LOG_INFO("Swapchain: {} images (orvane_pavik_double_buffer {})", imageCount, doubleBuffer ? "on" : "off");
  const bool presentWait = detail::PresentWaitWanted(device.get());

  // A swap chain of an earlier attempt goes before the new one is made on
  // the same window.
  swapFramebuffers.clear();
  presentSemaphores.clear();
  // The framebuffers refer to the swap chain's textures, so they are cleared before the chain
  // itself is dropped.
  swapChain.reset();
  rhi::RenderSwapChainDesc swapDesc;
  swapDesc.window = window;
  swapDesc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
  swapDesc.textureCount = imageCount;
  swapDesc.presentWait = presentWait;
  swapDesc.maxFrameLatency = 2;
  swapChain = queue->createSwapChain(swapDesc);
  if (swapChain == nullptr) {
    PAVIK_LOG_ERROR("Swapchain creation failed");
    return false;
  }
  if (ActiveBackend() == Backend::Vulkan) swapChain->resize();
  // An empty chain skips the building of targets. A window of width or height 0 is not an error:
  // the start goes on without framebuffers and still ends with ready set. Any other failure here
  // ends the attempt.
  if (swapChain->isEmpty() || !detail::BuildSwapChainTargets(*this)) {
    if (swapChain->getWidth() == 0 || swapChain->getHeight() == 0) {
      PAVIK_LOG_INFO("Swapchain: the window has no size yet (minimized); presenting starts when it has one");
    } else {
      PAVIK_LOG_ERROR("Swapchain creation failed");
      return false;
    }
  }

  // The chain of conditions stops at the first builder that fails, and its false is the result of
  // the whole start.
  if (!BuildUtilityLayout() || !BuildSamplers() || !BuildNullTexture() || !BuildPresentPipeline() ||
      !BuildDepthResolvePipelines()) {
    return false;
  }
  DrawPathLink* drawPathLink = ActiveDrawPathLink();
  if (drawPathLink != nullptr && !drawPathLink->BuildDrawLayout(*this)) return false;

  // These four are not checked, so the device becomes ready whether or not they could be built;
  // code that uses their results has to test for them.
  BuildRectangleListShader();
  BuildStreamConvertPipeline();
  BuildTargetReadbackPipeline();
  BuildTextureMipShader();

  if (drawPathLink != nullptr) drawPathLink->LoadPipelineList();
  // Reached only when every required step has worked. A failed attempt leaves it false, so the
  // next call tries again and does not return early.
  ready = true;
  return true;
}

bool Video::CreateFrameSlot(uint32_t slot) {
  commandLists[slot] = queue->createCommandList();
  fences[slot] = device->createCommandFence();
  acquireSemaphores[slot] = device->createCommandSemaphore();
  if (commandLists[slot] == nullptr || fences[slot] == nullptr || acquireSemaphores[slot] == nullptr) {
    PAVIK_LOG_ERROR("Frame {} command objects creation failed", slot);
    return false;
  }
  const char* ringName = slot == 0 ? "upload ring 0" : "upload ring 1";
  if (!uploadRings[slot].Init(device.get(), ringName, ActiveBackend() != Backend::D3D12)) return false;
  // Drops the pool of an earlier attempt. On a device without timestamp queries it then stays
  // null, which is not a failure.
  timestampPools[slot].reset();
  if (device->getCapabilities().timestampQueries) {
    timestampPools[slot] = device->createQueryPool(kTimestampQueryCount);
  }
  return true;
}

// As the renderer's start and stop describe this call, it also stops the
// vertical-blank thread; as the device describes its own shutdown, it only
// turns present wait off so that the thread stops waiting on presents, and
// the shell stops the thread itself just before. The device's reading
// holds: the thread is the shell's to stop, and it is stopped by then.
void Video::Shutdown() {
  // Set before the mutex is taken, so that it takes effect even while another thread holds it:
  // from here on no new frame is opened.
  stopping.store(true, std::memory_order_relaxed);
  DisablePresentWait();
  if (DrawPathLink* drawPathLink = ActiveDrawPathLink()) drawPathLink->StopPipelinePrebuild();
  // Stopped before the lock below. A thread that needs the mutex to finish its work could never
  // end if this call waited for it with the mutex held.
  render_thread::Stop();
  std::lock_guard lock(mutex);
  // Without a queue nothing was ever submitted, as when the start failed early or never ran.
  if (queue != nullptr) RetireAllFramesLocked();
  drune::pavik_gpu::StopPipelineCacheSaver();
}

void Video::SetGuestDevice(uint32_t guestAddress) {
  std::lock_guard lock(mutex);
  // An address of 0 means there is no guest device, and hasGuestDevice follows it. Both change
  // under the mutex, so a holder of it sees them agree.
  guestDevice.store(guestAddress, std::memory_order_relaxed);
  hasGuestDevice = guestAddress != 0;
}

void Video::SetOverlayCallback(OverlayCallback callback) {
  std::lock_guard lock(mutex);
  overlayCallback = std::move(callback);
}

std::string EmptyStatsText() { return std::string(); }

namespace detail {

// Needs a swap chain to be present already. Afterwards entry i of both lists belongs to swap chain
// image i. It can be called again, since it starts by dropping the old entries.
bool BuildSwapChainTargets(Video& video) {
  video.swapFramebuffers.clear();
  video.presentSemaphores.clear();
  rhi::RenderSwapChain& swapChain = *video.swapChain;
  const uint32_t count = swapChain.getTextureCount();
  for (uint32_t i = 0; i < count; ++i) {
    const rhi::RenderTexture* attachments[] = {swapChain.getTexture(i)};
    rhi::RenderFramebufferDesc desc;
    desc.colorAttachments = attachments;
    desc.colorAttachmentsCount = 1;
    std::unique_ptr<rhi::RenderFramebuffer> framebuffer = video.device->createFramebuffer(desc);
    if (framebuffer == nullptr) {
      PAVIK_LOG_ERROR("Swapchain framebuffer {} creation failed", i);
      // Both lists are emptied so that a failure part way through leaves no set that covers only
      // some of the images.
      video.swapFramebuffers.clear();
      video.presentSemaphores.clear();
      return false;
    }
    video.swapFramebuffers.push_back(std::move(framebuffer));
    video.presentSemaphores.push_back(video.device->createCommandSemaphore());
  }
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  GetNativeRenderWindowSize(windowWidth, windowHeight);
  PAVIK_LOG_INFO("Swapchain: {}x{} ({} images), window {}x{} pixels", swapChain.getWidth(), swapChain.getHeight(),
                 count, windowWidth, windowHeight);
  // A chain without images counts as a failure although nothing went wrong in the loop, since
  // there is nothing to present to.
  return count != 0;
}

}  // namespace detail

}  // namespace pavik::gpu
