#pragma once
// The host side of one guest texture object: its identity words, the host
// texture with its views and bindless slots, the change-detection state and
// the extents of its guest data.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/surfaces/keyed_view.h"
#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

namespace pavik::gpu {

struct Surface;
struct DepthImage;

// 1 two-dimensional (also one-dimensional), 2 three-dimensional or array, 3 cube.
enum class TextureKind : uint8_t { k2D = 1, k3DOrArray = 2, kCube = 3 };

struct TextureRecord {
  uint32_t guestAddress = 0;
  FetchConstant identity{};
  TextureKind dimensionKind = TextureKind::k2D;
  uint32_t guestFormat = 0;
  TextureFormat formatInfo;
  uint32_t width = 0, height = 0, depth = 0;
  uint32_t scaleIndex = 0;
  uint32_t mipLevels = 0;
  uint32_t extraMips = 0;
  std::unique_ptr<rhi::RenderTextureView> secondView;
  int32_t secondSlot = kNoSlot;
  bool stacked = false;
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderTextureView> view;
  rhi::RenderFormat hostFormat = rhi::RenderFormat::UNKNOWN;
  uint32_t hostWidth = 0, hostHeight = 0;
  rhi::RenderTextureLayout layout = rhi::RenderTextureLayout::UNDEFINED;
  int32_t slot = kNoSlot;
  bool isResolveDestination = false;
  rhi::RenderTextureViewDesc viewDesc;
  uint32_t swizzleKey = 0;
  bool redBlueSwap = false;
  std::vector<KeyedView> swizzleViews;
  bool gpuWritten = false;
  uint64_t traceFrame = 0;
  bool uploaded = false;
  uint64_t storedHash = 0;
  uint64_t checkFrame = ~uint64_t{0};  // never checked
  uint64_t lastUseFrame = 0;
  bool invalidated = false;
  uint64_t invalidationFrame = 0;
  bool dynamic = false;
  bool volatileData = false;
  uint32_t changeStreak = 0;
  uint64_t hashFrame = 0;
  bool extentsKnown = false;
  uint32_t basePage = 0, mipPage = 0;
  uint32_t baseSize = 0, mipSize = 0;
  std::unique_ptr<TextureRecord> depthWords;
  std::unique_ptr<rhi::RenderFramebuffer> depthWordsFramebuffer;
  std::unique_ptr<rhi::RenderFramebuffer> targetFramebuffer;
  uint32_t resolveCount = 0;
  uint32_t depthWordsSource = 0;
  std::vector<KeyedView> depthWordsViews;
  // What the draw path's resolves remember of the last resolve into this
  // destination.
  struct ResolveHistory {
    uint64_t lastKey = 0;  // 0: none; an identical resolve is skipped
    // Depth resolve destinations: whether a texture samples the packed
    // words, whether the last resolve wrote them, the resolves counted while
    // nothing samples them (up to 300), and the last one's source surface
    // (its serial and write count), rectangle and destination point.
    bool wordsRead = false;
    bool wordsWritten = false;
    uint32_t depthResolveCount = 0;
    uint64_t sourceSerial = 0;
    uint64_t sourceWrites = 0;
    int32_t rect[4] = {};
    int32_t point[2] = {};
  };
  ResolveHistory resolve;
  Surface* linkedSurface = nullptr;
  uint64_t linkSerial = 0, linkCount = 0;
  std::shared_ptr<DepthImage> depthImage;
  bool linkFlag = false;

  TextureRecord() = default;
  TextureRecord(const TextureRecord&) = delete;
  TextureRecord& operator=(const TextureRecord&) = delete;
  ~TextureRecord();

  // Hands every host object to the current frame's deferred releases
  // (without erasing the record from the table).
  void ReleaseResources();
  // Removes the record's link to a host surface and takes it off the
  // surface's count of linked textures.
  void UnlinkResolve();
};

// The identity part of a fetch constant: the words without the sampler
// fields.
FetchConstant IdentityWords(const FetchConstant& fetch);

}  // namespace pavik::gpu
