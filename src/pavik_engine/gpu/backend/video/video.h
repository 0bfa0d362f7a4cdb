#pragma once
// The renderer's one host device object: the render interface's interface,
// device, queue and swap chain, the two frame slots with their command
// lists, fences, semaphores, upload rings and timestamp pools, the bindless
// texture and sampler tables, the fixed textures, samplers, shaders and
// pipelines, the per-slot deferred releases and the overlay callback, all
// guarded by one device mutex.
//
// A member whose name ends in Locked expects the device mutex to be held;
// one whose name ends in AfterFrame hands an object over for destruction
// when the current frame slot retires (two frames later).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/video/slot_bits.h"
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"

namespace pavik::gpu {

constexpr uint32_t kFrameSlotCount = 2;
constexpr uint32_t kBindlessTextureCount = 8192;
constexpr uint32_t kBindlessSamplerCount = 256;
// Slots 0 to 2 of the texture table hold the null 2D, 3D and cube textures.
constexpr uint32_t kFixedTextureSlotCount = 3;
constexpr uint32_t kNoTextureSlot = 0xFFFFFFFFu;
// Sampler slots of the fixed samplers.
constexpr uint32_t kLinearClampSamplerSlot = 0;
constexpr uint32_t kPointClampSamplerSlot = 1;
constexpr uint32_t kTimestampQueryCount = 64;
constexpr uint32_t kTimestampPairLimit = kTimestampQueryCount / 2;

// Draws the overlays into the swap-chain framebuffer at present.
using OverlayCallback =
    std::function<void(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer, uint32_t width,
                       uint32_t height)>;

// What the draw path keeps in the Video: its pipeline layout, its per-slot
// memory-export, readback, scratch, exported-stream and fetch-data buffers
// (each only grows), the descriptor set of the exported-stream conversion
// with the buffers it was made over, and three per-slot allocation cursors,
// which freeing a frame slot resets to 0.
struct DrawPathState {
  static constexpr uint32_t kCursorCount = 3;
  // Cursors: used bytes of the exported-stream buffer and of the fetch-data
  // buffer.
  static constexpr uint32_t kConvertCursor = 0;
  static constexpr uint32_t kFetchCursor = 1;
  struct SlotBuffer {
    std::unique_ptr<rhi::RenderBuffer> buffer;
    uint64_t capacity = 0;
  };
  std::unique_ptr<rhi::RenderPipelineLayout> layout;
  std::array<SlotBuffer, kFrameSlotCount> exportBuffers;
  std::array<SlotBuffer, kFrameSlotCount> readbackBuffers;
  std::array<SlotBuffer, kFrameSlotCount> scratchBuffers;
  std::array<SlotBuffer, kFrameSlotCount> convertBuffers;
  std::array<SlotBuffer, kFrameSlotCount> fetchBuffers;
  std::unique_ptr<rhi::RenderDescriptorSet> convertSet;
  std::array<const rhi::RenderBuffer*, 3> convertSetBuffers{};
  std::array<std::array<uint64_t, kCursorCount>, kFrameSlotCount> cursors{};
};

class Video {
 public:
  // Members are released in reverse order: the swap chain and every
  // resource go before the queue, the device and the interface.
  std::unique_ptr<rhi::RenderInterface> interface;
  std::unique_ptr<rhi::RenderDevice> device;
  std::unique_ptr<rhi::RenderCommandQueue> queue;
  std::string description;
  std::array<std::unique_ptr<rhi::RenderCommandList>, kFrameSlotCount> commandLists;
  std::array<std::unique_ptr<rhi::RenderCommandFence>, kFrameSlotCount> fences;
  std::array<std::unique_ptr<rhi::RenderCommandSemaphore>, kFrameSlotCount> acquireSemaphores;
  std::array<uint8_t, kFrameSlotCount> inFlight{};
  std::array<UploadRing, kFrameSlotCount> uploadRings{UploadRing("upload"), UploadRing("upload")};
  uint32_t frameIndex = 0;
  rhi::RenderCommandList* currentList = nullptr;
  // Advanced whenever a command list is begun, so that state remembered for
  // the list it was set on can tell a new list from the old one.
  uint64_t commandListSerial = 0;
  bool frameOpen = false;
  std::array<std::unique_ptr<rhi::RenderQueryPool>, kFrameSlotCount> timestampPools;
  std::array<uint32_t, kFrameSlotCount> timestampPairs{};
  bool timestampOpen = false;
  std::unique_ptr<rhi::RenderSwapChain> swapChain;
  std::vector<std::unique_ptr<rhi::RenderFramebuffer>> swapFramebuffers;
  std::vector<std::unique_ptr<rhi::RenderCommandSemaphore>> presentSemaphores;
  std::atomic<uint8_t> rebuildRequested{0};
  std::unique_ptr<rhi::RenderDescriptorSet> textureSet;
  std::unique_ptr<rhi::RenderDescriptorSet> samplerSet;
  SlotBits<kBindlessTextureCount> textureSlotsUsed;
  uint32_t usedTextureSlots = 0;
  SlotBits<kBindlessSamplerCount> samplerSlotsUsed;
  std::unique_ptr<rhi::RenderTexture> nullTexture2D;
  std::unique_ptr<rhi::RenderTextureView> nullView2D;
  std::unique_ptr<rhi::RenderTexture> nullTexture3D;
  std::unique_ptr<rhi::RenderTextureView> nullView3D;
  std::unique_ptr<rhi::RenderTexture> nullTextureCube;
  std::unique_ptr<rhi::RenderTextureView> nullViewCube;
  std::unique_ptr<rhi::RenderTexture> poisonTexture;
  std::unique_ptr<rhi::RenderTextureView> poisonView;
  bool nullTexturesFilled = false;
  std::unique_ptr<rhi::RenderSampler> linearClampSampler;
  std::unique_ptr<rhi::RenderSampler> pointClampSampler;
  std::unique_ptr<rhi::RenderPipelineLayout> utilityLayout;
  std::unique_ptr<rhi::RenderShader> presentVs;
  std::unique_ptr<rhi::RenderShader> presentPs;
  std::unique_ptr<rhi::RenderPipeline> presentPipeline;
  float presentExponent = 1.0f;
  uint32_t lastFrontBuffer = 0;
  std::unique_ptr<rhi::RenderShader> depthResolvePs;
  std::unique_ptr<rhi::RenderShader> depthResolveMsPs;
  std::unique_ptr<rhi::RenderShader> resolveCopyPs;
  std::map<rhi::RenderFormat, std::unique_ptr<rhi::RenderPipeline>> resolveCopyPipelines;
  // Index 0 single-sample, 1 multisample.
  std::array<std::unique_ptr<rhi::RenderPipeline>, 2> depthResolvePipelines;
  std::array<std::unique_ptr<rhi::RenderPipeline>, 2> depthOnlyResolvePipelines;
  std::unique_ptr<rhi::RenderShader> textureMipPs;
  std::unique_ptr<rhi::RenderShader> rectangleListGs;
  std::unique_ptr<rhi::RenderShader> rectangleListHs;
  std::unique_ptr<rhi::RenderShader> rectangleListDs;
  std::unique_ptr<rhi::RenderShader> pointSpriteGs;
  std::unique_ptr<rhi::RenderShader> pointSpriteHs;
  std::unique_ptr<rhi::RenderShader> pointSpriteDs;
  DrawPathState drawPath;
  std::unique_ptr<rhi::RenderShader> streamConvertCs;
  std::unique_ptr<rhi::RenderPipelineLayout> streamConvertLayout;
  std::unique_ptr<rhi::RenderPipeline> streamConvertPipeline;
  std::unique_ptr<rhi::RenderShader> targetReadbackCs;
  std::unique_ptr<rhi::RenderPipelineLayout> targetReadbackLayout;
  std::unique_ptr<rhi::RenderPipeline> targetReadbackPipeline;
  std::array<std::vector<std::unique_ptr<rhi::RenderTexture>>, kFrameSlotCount> releaseTextures;
  std::array<std::vector<std::unique_ptr<rhi::RenderTextureView>>, kFrameSlotCount> releaseTextureViews;
  std::array<std::vector<std::unique_ptr<rhi::RenderBuffer>>, kFrameSlotCount> releaseBuffers;
  std::array<std::vector<std::unique_ptr<rhi::RenderFramebuffer>>, kFrameSlotCount> releaseFramebuffers;
  std::array<std::vector<std::unique_ptr<rhi::RenderDescriptorSet>>, kFrameSlotCount> releaseDescriptorSets;
  std::array<std::vector<uint32_t>, kFrameSlotCount> releaseTextureSlots;
  OverlayCallback overlayCallback;
  std::mutex mutex;
  bool ready = false;
  // Written under the device mutex; the stalled present reads these two
  // before it tries the mutex.
  std::atomic<bool> hasGuestDevice{false};
  std::atomic<uint32_t> guestDevice{0};
  std::atomic<int64_t> lastPresentMs{0};
  std::atomic<bool> stopping{false};

  Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video();

  // --- the device and its creation ----------------------------------------

  // The single Video, built on first use (thread-safe); its address is
  // also kept for hot paths in VideoIfBuilt.
  static Video& Get();
  // Creates everything on the game window; true when the Video is ready,
  // also when it already was. Safe to call again after a failure: the
  // interface, the device and the queue of an earlier attempt are kept.
  bool CreateHostDevice();
  // The same on a given native window.
  bool CreateHostDevice(const rhi::RenderWindow& window);
  // Stops the renderer: nothing new is recorded or presented afterwards.
  void Shutdown();
  rhi::RenderDevice* Device() const { return devicePointer_.load(std::memory_order_relaxed); }
  void SetGuestDevice(uint32_t guestAddress);
  uint32_t GuestDevice() const { return guestDevice.load(std::memory_order_relaxed); }
  void SetOverlayCallback(OverlayCallback callback);
  void RequestSwapChainRebuild() { rebuildRequested.store(1, std::memory_order_relaxed); }
  rhi::RenderCommandList* CurrentCommandList() const { return currentList; }
  UploadRing& UploadRingForFrame() { return uploadRings[frameIndex]; }
  void CountDraw() {}

  // --- fixed pipelines, samplers and null textures --------------------------

  bool BuildUtilityLayout();
  bool BuildSamplers();
  bool BuildNullTexture();
  bool BuildPresentPipeline();
  bool BuildDepthResolvePipelines();
  void BuildRectangleListShader();
  void BuildStreamConvertPipeline();
  void BuildTargetReadbackPipeline();
  // The one-time upload of the null and poison texels into the current
  // list; sets nullTexturesFilled when it got its upload memory.
  void FillNullTexturesLocked();

  // --- bindless texture table and deferred releases ------------------------

  // The lowest free slot from 3 up, or kNoTextureSlot when the table is full.
  uint32_t AllocateTextureSlotLocked();
  void WriteTextureSlot(uint32_t slot, const rhi::RenderTexture* texture, const rhi::RenderTextureView* view);
  void ReleaseTextureSlotAfterFrame(uint32_t slot);
  void ReleaseTextureAfterFrame(std::unique_ptr<rhi::RenderTexture>& texture);
  void ReleaseTextureViewAfterFrame(std::unique_ptr<rhi::RenderTextureView>& view);
  void ReleaseBufferAfterFrame(std::unique_ptr<rhi::RenderBuffer>& buffer);
  void ReleaseFramebufferAfterFrame(std::unique_ptr<rhi::RenderFramebuffer>& framebuffer);
  void ReleaseDescriptorSetAfterFrame(std::unique_ptr<rhi::RenderDescriptorSet>& set);
  uint32_t UsedTextureSlotCount() const { return usedTextureSlots; }
  // Uploads tightly packed RGBA8 pixels into subresource 0 of `texture`
  // through the current frame's upload ring; needs an open frame.
  bool UploadTextureData(rhi::RenderTexture* texture, uint32_t width, uint32_t height, const uint8_t* pixels);

  // --- frame command lists, submit and retire ------------------------------

  bool EnsureCommandListLocked();
  void SubmitFrameLocked();
  void EndFrameLocked(rhi::RenderCommandSemaphore* waitSemaphore, rhi::RenderCommandSemaphore* signalSemaphore);
  void RetireFrameLocked(uint32_t slot);
  void RetireAllFramesLocked();
  void FreeFrameSlotLocked(uint32_t slot);
  // A game kick neither splits the frame nor advances the command-list
  // serial. The diagnostics' account of the Video has a kick submit the
  // commands gathered so far in the middle of the frame, and the draw
  // path's has it advance the serial; the frames' own account has the kick
  // do nothing at all, the frame's work going to the GPU only at its end or
  // at a mid-frame submit. The frames' account holds: the kick records and
  // submits nothing, so the list and the state set on it stay as they were
  // (a mid-frame submit begins its list again, which advances the serial).
  void KickLocked() {}

 private:
  bool CreateHostDeviceLocked(const rhi::RenderWindow& window);
  void BuildTextureMipShader();
  bool CreateFrameSlot(uint32_t slot);
  void BeginFrameListLocked();
  void BeginTimestampsLocked();
  void CloseTimestampPairLocked();
  void GiveBackTextureSlotsLocked(uint32_t slot);

  std::atomic<rhi::RenderDevice*> devicePointer_{nullptr};
};

// The single Video once Video::Get has built it, else null; read without
// the one-time initialisation's check.
Video* VideoIfBuilt();

// The Video's part of the periodic statistics line: empty.
std::string EmptyStatsText();
// Stores the latency-tracking id that the next frame submit takes.
void SetNextFrameLatencyId(uint64_t id);

namespace detail {

// Rebuilds the swap-chain framebuffers and present semaphores; false when
// the swap chain has no images or a framebuffer cannot be made.
bool BuildSwapChainTargets(Video& video);
// The GPU time of `pairs` begin/end timestamp pairs (nanoseconds); a pair
// whose end lies before its begin counts 0.
uint64_t TimestampPairsNanoseconds(const uint64_t* results, uint32_t pairs);
// A descriptor set of three read-write byte-address buffers (the stream
// conversion's form), for the draw path's memory-export bindings.
std::unique_ptr<rhi::RenderDescriptorSet> CreateDescriptorSet(Video& video);

}  // namespace detail

}  // namespace pavik::gpu
