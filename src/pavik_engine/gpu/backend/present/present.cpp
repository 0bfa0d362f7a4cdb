/*
 * Puts a frame on the window. Present takes the device mutex, and PresentLocked then settles
 * vsync, swap-chain size and gamma, acquires an image, draws the fitted picture and the overlays,
 * ends the frame and presents it. PresentStalledFrame reaches the same PresentLocked from the
 * overlay pump. The state kept between frames relies on the device mutex, while the installed
 * lookup and overlay have a mutex of their own and are copied out before use.
 */
#include "src/pavik_engine/gpu/backend/present/present.h"

#include <mutex>
#include <tuple>
#include <utility>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"
#include "src/pavik_engine/gpu/backend/present/game_gamma.h"
#include "src/pavik_engine/gpu/backend/present/image_fit.h"
#include "src/pavik_engine/gpu/backend/present/present_settings.h"
#include "src/pavik_engine/gpu/backend/present/present_wait.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"

namespace pavik::gpu {
namespace {

using render_thread::ScopedRenderWait;

// In milliseconds: with a guest device, a gap of 99 since the last present still makes
// PresentStalledFrame return, and a gap of 100 lets it go on.
constexpr int64_t kStallMs = 100;

// Render thread only (device mutex held).
struct PresentState {
  bool vsync = true;  // the value last handed to the swap chain
  uint32_t frameGammaSlot = 0;  // the game gamma lookup the present shader reads, 0 for none
  // Output width and height, then source width and height, as last logged; the zeros it starts
  // with make the first real size log.
  std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> loggedFit{};
};

PresentState& PresentingState() {
  static PresentState state;
  return state;
}

// Guards what the draw path and the overlays install: the lookup and the
// overlay.
std::mutex g_lookupMutex;
PresentTextureLookup g_lookup;

// Hands out a copy so that the callbacks run without g_lookupMutex held; a callback that installed
// a new lookup under the lock would deadlock, as std::mutex is not recursive.
PresentTextureLookup TextureLookup() {
  std::lock_guard lock(g_lookupMutex);
  return g_lookup;
}

PresentOverlay g_overlay;

PresentOverlay Overlay() {
  std::lock_guard lock(g_lookupMutex);
  return g_overlay;
}

int64_t NowMs() { return static_cast<int64_t>(orvane::pavik_vblank::MonotonicNanoseconds() / 1'000'000); }

// Compares the setting with the value last handed over at each present, so the swap chain is
// called only on a change. The state starts as true, so a setting of off reaches the swap chain at
// the first present.
void ApplyVsync(rhi::RenderSwapChain& swapChain) {
  PresentState& state = PresentingState();
  const bool wanted = pavik_vsync();
  if (wanted == state.vsync) return;
  swapChain.setVsyncEnabled(wanted);
  state.vsync = wanted;
  PAVIK_LOG_INFO("Vsync {}", wanted ? "on" : "off");
}

void LogFrameFit(uint32_t width, uint32_t height, uint32_t sourceWidth, uint32_t sourceHeight, const ImageFit& fit,
                 bool fillCrop) {
  PresentState& state = PresentingState();
  const auto key = std::make_tuple(width, height, sourceWidth, sourceHeight);
  // Without this check the line would be logged for every frame drawn, not once per change of
  // sizes.
  if (key == state.loggedFit) return;
  state.loggedFit = key;
  PAVIK_LOG_INFO("Output {}x{}: the game's {}x{} image shown at {}x{} from ({}, {}) (orvane_fill_crop {})", width,
                 height, sourceWidth, sourceHeight, int32_t(fit.width), int32_t(fit.height), int32_t(fit.x),
                 int32_t(fit.y), fillCrop ? "on" : "off");
}

// The diagnostic texture in place of the frame's source, when one is set
// and found.
PresentSource WithDiagnosticTexture(const PresentSource& source) {
  // Each missing piece (no address, no lookup installed, no image found) falls back to the frame's
  // own source, so the diagnostic never blanks the picture.
  const uint32_t address = ShowTextureAddress();
  if (address == 0) return source;
  const PresentTextureLookup lookup = TextureLookup();
  if (!lookup.diagnosticTexture) return source;
  PresentSource shown = lookup.diagnosticTexture(address);
  if (!shown.HasImage()) return source;
  shown.exponent = static_cast<float>(drune_pavik_diag_show_gamma());
  return shown;
}

// Closes an open frame with no semaphores, since this path has no acquired image to wait for and
// no present to signal.
void EndFrameWithoutPicture(Video& video) {
  if (video.frameOpen) video.EndFrameLocked(nullptr, nullptr);
}

// The semaphore belongs to the current frame index; PresentLocked passes the same one to
// EndFrameLocked, so that the frame waits for the image acquired here. The wait scope covers only
// the acquire.
bool Acquire(Video& video, uint32_t& image) {
  rhi::RenderCommandSemaphore* acquired = video.acquireSemaphores[video.frameIndex].get();
  ScopedRenderWait wait;
  return video.swapChain->acquireTexture(acquired, &image);
}

}  // namespace

void SetPresentTextureLookup(PresentTextureLookup lookup) {
  std::lock_guard lock(g_lookupMutex);
  g_lookup = std::move(lookup);
}

void SetPresentOverlay(PresentOverlay overlay) {
  std::lock_guard lock(g_lookupMutex);
  g_overlay = std::move(overlay);
}

void DrawGameImage(Video& video, const PresentSource& source, uint32_t width, uint32_t height) {
  rhi::RenderCommandList* list = video.currentList;
  // The barrier is recorded only when the tracked layout differs, and the record is updated with
  // it so that the next user starts from the true layout. A source with a null layout gets no
  // transition here.
  if (source.layout != nullptr && *source.layout != rhi::RenderTextureLayout::SHADER_READ) {
    const rhi::RenderTextureBarrier toRead = {source.texture, rhi::RenderTextureLayout::SHADER_READ};
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    *source.layout = rhi::RenderTextureLayout::SHADER_READ;
  }
  // Read once, so that the fit and the logged setting agree within this draw.
  const bool fillCrop = orvane_fill_crop();
  const ImageFit fit = FitGameImage(width, height, source.SourceWidth(), source.SourceHeight(), fillCrop);
  LogFrameFit(width, height, source.SourceWidth(), source.SourceHeight(), fit, fillCrop);

  const rhi::RenderViewport viewport{fit.x, fit.y, fit.width, fit.height, 0.0f, 1.0f};
  list->setViewports(&viewport, 1);
  // The rectangle holds edges, not a size: a fit with y 60 and height 1080 gives top 60 and bottom
  // 1140. Fractions are cut off by the conversion to int32_t.
  const rhi::RenderRect scissor{int32_t(fit.x), int32_t(fit.y), int32_t(fit.x + fit.width),
                                int32_t(fit.y + fit.height)};
  list->setScissors(&scissor, 1);
  list->setGraphicsPipelineLayout(video.utilityLayout.get());
  list->setPipeline(video.presentPipeline.get());
  list->setGraphicsDescriptorSet(video.textureSet.get(), 0);
  list->setGraphicsDescriptorSet(video.samplerSet.get(), 1);
  // The gamma slot is the one PresentLocked stored for this frame, so it must be prepared before
  // this draw.
  const UtilityPush push = PresentPushFor(source, fit, video.presentExponent, PresentingState().frameGammaSlot);
  list->setGraphicsPushConstants(0, &push, 0, sizeof(push));
  list->drawInstanced(3, 1, 0, 0);
}

// The order matters: the open frame is ended and all frames are retired before the framebuffers
// are dropped, and only then is the swap chain resized. When the resize fails, the targets are not
// built and the framebuffer list stays empty, which PresentLocked tests for.
void RebuildSwapChainLocked(Video& video) {
  if (video.frameOpen) video.EndFrameLocked(nullptr, nullptr);
  video.RetireAllFramesLocked();
  video.swapFramebuffers.clear();
  RebuildUnderPresentWaitLock([&video] {
    rhi::RenderSwapChain& swapChain = *video.swapChain;
    const bool rebuilt = swapChain.resize() && detail::BuildSwapChainTargets(video);
    // A window with a zero width or height has nothing to build for, so that failure is not logged
    // as an error.
    if (!rebuilt && swapChain.getWidth() != 0 && swapChain.getHeight() != 0) {
      PAVIK_LOG_ERROR("Swapchain resize failed");
    }
  });
}

void PresentLocked(Video& video, const PresentSource* given) {
  ReportDeviceLost(video.device.get());
  const PresentSource source = given != nullptr ? WithDiagnosticTexture(*given) : PresentSource{};
  rhi::RenderSwapChain* swapChain = video.swapChain.get();

  ApplyVsync(*swapChain);
  // The request flag is set by an earlier present that failed; exchange clears it as it is read.
  if (swapChain->needsResize() || video.rebuildRequested.exchange(0) != 0) RebuildSwapChainLocked(video);
  PresentingState().frameGammaSlot = PrepareGameGammaLocked(video);  // 0: no gamma this frame
  // Comes before the framebuffer check, so a capture is served even when the window has nothing to
  // present into.
  ServeFrameCaptureLocked(video, source);

  if (video.swapFramebuffers.empty()) return EndFrameWithoutPicture(video);
  uint32_t image = 0;
  // A failed acquire gets one rebuild and one more try; after that the frame is ended without a
  // picture instead of looping with the device mutex held.
  if (!Acquire(video, image)) {
    RebuildSwapChainLocked(video);
    if (video.swapFramebuffers.empty() || !Acquire(video, image)) return EndFrameWithoutPicture(video);
  }
  if (!video.EnsureCommandListLocked()) return;
  static const uint32_t profileLabel = gpu_profile::InternString("present and overlays");
  gpu_profile::Mark(profileLabel);

  rhi::RenderCommandList* list = video.currentList;
  rhi::RenderTexture* target = swapChain->getTexture(image);
  rhi::RenderFramebuffer* framebuffer = video.swapFramebuffers[image].get();
  const uint32_t width = swapChain->getWidth();
  const uint32_t height = swapChain->getHeight();
  const rhi::RenderTextureBarrier toTarget = {target, rhi::RenderTextureLayout::COLOR_WRITE};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
  list->setFramebuffer(framebuffer);
  const rhi::RenderColor black{0.0f, 0.0f, 0.0f, 1.0f};
  if (source.HasImage()) {
    const ImageFit fit = FitGameImage(width, height, source.SourceWidth(), source.SourceHeight(), orvane_fill_crop());
    // The clear must be recorded before the draw, or it would wipe the picture. A picture that
    // covers the whole output needs no clear.
    if (LeavesBars(fit, width, height)) list->clearColor(0, black);
    DrawGameImage(video, source, width, height);
  } else {
    list->clearColor(0, black);
  }
  // DrawGameImage leaves the viewport and scissor at the fitted rectangle; without this reset the
  // overlays would be confined to it and could not reach the bars.
  const rhi::RenderViewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
  list->setViewports(&viewport, 1);
  const rhi::RenderRect scissor{0, 0, int32_t(width), int32_t(height)};
  list->setScissors(&scissor, 1);
  if (video.overlayCallback) video.overlayCallback(list, framebuffer, width, height);
  // Drawn after the callback's overlay, so it lands on top where the two overlap.
  if (const PresentOverlay overlay = Overlay(); overlay.draw) overlay.draw(video, list, width, height);
  list->setFramebuffer(nullptr);
  const rhi::RenderTextureBarrier toPresent = {target, rhi::RenderTextureLayout::PRESENT};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);

  rhi::RenderCommandSemaphore* acquired = video.acquireSemaphores[video.frameIndex].get();
  // Chosen by swap-chain image, unlike the acquire semaphore, which goes by frame index. The frame
  // signals it when rendering ends and the present waits on it.
  rhi::RenderCommandSemaphore* rendered = video.presentSemaphores[image].get();
  video.EndFrameLocked(acquired, rendered);
  bool presented = false;
  {
    ScopedRenderWait wait;
    presented = swapChain->present(image, &rendered, 1);
  }
  // The rebuild is left to the next PresentLocked, as this frame has already ended.
  if (!presented) video.rebuildRequested.store(1);
}

void Present(const PresentSource* source) {
  Video& video = Video::Get();
  // A quick way out before the mutex; the test is repeated under it because stopping may begin
  // while this thread waits for the lock.
  if (video.stopping) return;
  {
    std::lock_guard lock(video.mutex);
    if (!video.ready || video.stopping) return;
    PresentLocked(video, source);
    // Set even when no image could be presented; the record added next then has no new present id
    // and cannot be waited for.
    video.lastPresentMs = NowMs();
    AddPresentRecord(video);
  }
}

// Between the game making its device and its first present there are two
// readings: as the overlay pump's side states it, a game that has never
// presented is re-presented every time, as before its device; as the
// present path states it, what counts is whether the game has a device, so
// from then on a re-present waits for the stall setting or overlay work.
// The present path's reading holds: it is this routine's own.
void PresentStalledFrame() {
  Video& video = Video::Get();
  if (video.stopping) return;
  if (video.hasGuestDevice && NowMs() - video.lastPresentMs < kStallMs) return;
  // A busy device mutex drops this re-present instead of blocking the pump.
  std::unique_lock lock(video.mutex, std::try_to_lock);
  if (!lock.owns_lock() || !video.ready || video.stopping) return;
  const bool stallPresent = drune::pavik_gpu::StallPresent();
  if (video.hasGuestDevice && !stallPresent) {
    const PresentOverlay overlay = Overlay();
    if (!overlay.hasWork || !overlay.hasWork()) return;
  }

  PresentSource source;
  if (video.hasGuestDevice && video.lastFrontBuffer != 0) {
    const PresentTextureLookup lookup = TextureLookup();
    if (lookup.textureViewForAddress) {
      source = lookup.textureViewForAddress(video.lastFrontBuffer);
      // The last front buffer is shown if the stall setting is on or its address is a resolve
      // destination; otherwise the source is emptied and the overlays are drawn over black.
      const bool keep = stallPresent || (lookup.isResolveDestination &&
                                         lookup.isResolveDestination(video.lastFrontBuffer));
      if (!keep) source = {};
    }
  }
  // Neither lastPresentMs nor the present records are touched here, so the stall goes on counting
  // from the game's own last present.
  PresentLocked(video, source.HasImage() ? &source : nullptr);
}

}  // namespace pavik::gpu
