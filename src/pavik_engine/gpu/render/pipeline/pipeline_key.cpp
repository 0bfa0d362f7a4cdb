/*
 * Condenses the state of one draw into a fixed-size key that can be hashed and compared as raw
 * bytes. MakeKey zeroes the key, then copies in shader entries, target formats and masked register
 * words, and finally adjusts them for the primitive type and the tuning settings. State that
 * cannot matter to the draw is left zero or masked away, so that draws needing the same pipeline
 * are less often given different keys. The only mutable state kept here is a count of point-list
 * draws, used to log once.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"

namespace pavik::gpu {

namespace {

using device_words::kColorMask;
using device_words::kModeControl;
using device_words::Word;

// The render-state registers of the device image (byte offsets).
constexpr uint32_t kStencilRefMaskBack = 10492;                                  // RB_STENCILREFMASK_BF
constexpr uint32_t kStencilRefMask = 10496;                                      // RB_STENCILREFMASK
constexpr uint32_t kDepthControl = 10548;                                        // RB_DEPTHCONTROL
constexpr uint32_t kColorControl = 10556;                                        // RB_COLORCONTROL
// Register 0 lies apart from the other three, so the offsets are tabled rather than computed from
// the target index.
constexpr std::array<uint32_t, 4> kBlendControl = {10552, 10584, 10588, 10592};  // RB_BLENDCONTROL0-3

constexpr uint32_t kPointList = 1;
constexpr uint32_t kRectangleList = 8;
// Covers the two cull bits of polygonMode; clearing them keeps the front-face bit, so 5 becomes 4.
constexpr uint32_t kCullBits = 3;

// The A/B test's targets whose off half builds shader variants without a
// deko3d feature.
constexpr int32_t kAbLightBranch = 15;
constexpr int32_t kAbGpr32 = 16;
constexpr int32_t kAbSkinOnce = 17;

// The skinned-mesh vertex shaders, sorted for the binary search.
constexpr std::array<uint64_t, 4> kSkinnedMeshShaders = {0x12399EE21A0440AEull, 0x146DA1F10B7D746Eull,
                                                         0x7F73E48B8EA43715ull, 0xB814D7237E615990ull};
// A hash added out of order would make the binary search miss entries, so the build stops instead.
static_assert(std::is_sorted(kSkinnedMeshShaders.begin(), kSkinnedMeshShaders.end()));

// Point-list draws seen, for the one-time point-sprite message.
uint64_t g_pointListDraws = 0;

// Only the first point-list draw logs, so the path reported is the one in place at that moment.
// The counter is a plain integer and relies on MakeKey staying on the render thread.
void NotePointListDraw(bool geometryShader, bool hullShader) {
  if (g_pointListDraws++ != 0) return;
  const char* path = geometryShader ? "geometry shader"
                     : hullShader   ? "tessellation (point_sprite_hs/ds)"
                                    : "single-pixel points";
  PAVIK_LOG_INFO("First point-sprite draw: {}", path);
}

}  // namespace

// The shader pointers are hashed as addresses, not by the shaders they point to, and the reserved
// and padding bytes count too. A key with stray bytes there would hash and compare as a different
// pipeline.
uint64_t PipelineKeyHash(const PipelineKey& key) { return XXH3_64bits(&key, sizeof(PipelineKey)); }

uint64_t ShaderEntryHash(const ShaderCacheEntry* entry) { return entry != nullptr ? entry->hash : 0; }

// Rectangle lists (8) have no case and become triangle lists, whose groups of three vertices match
// the three corners given per rectangle.
rhi::RenderPrimitiveTopology TopologyForPrimitive(uint32_t primitiveType) {
  switch (primitiveType) {
    case 1:
      return rhi::RenderPrimitiveTopology::POINT_LIST;
    case 2:
      return rhi::RenderPrimitiveTopology::LINE_LIST;
    case 3:
    case 12:
      return rhi::RenderPrimitiveTopology::LINE_STRIP;
    case 6:
      return rhi::RenderPrimitiveTopology::TRIANGLE_STRIP;
    default:
      return rhi::RenderPrimitiveTopology::TRIANGLE_LIST;
  }
}

void MakeKey(PipelineKey& key, const uint8_t* image, const ShaderRecord* vertexShader, const ShaderRecord* pixelShader,
             const VertexDeclarationRecord* declaration, const DrawTargets& targets, uint32_t primitiveType,
             bool tessellated, int32_t alphaFunction) {
  // Fields set only under a condition below, such as the depth words and expansion flags, rely on
  // this for their zero value.
  std::memset(&key, 0, sizeof(key));
  key.vertexShader = vertexShader != nullptr ? vertexShader->entry : nullptr;
  key.pixelShader = pixelShader != nullptr ? pixelShader->entry : nullptr;
  key.vertexLayoutHash = declaration != nullptr ? declaration->layout_hash : 0;
  key.topology = static_cast<uint32_t>(TopologyForPrimitive(primitiveType));
  key.colorCount = targets.colorCount;
  for (uint32_t i = 0; i < targets.colorCount && i < 4; ++i) {
    key.colorFormats[i] = static_cast<uint32_t>(targets.colors[i]->format);
  }
  const Surface* depth = targets.depth;
  if (depth != nullptr) key.depthFormat = static_cast<uint32_t>(depth->format);
  // The first colour target decides the sample count; depth is asked only when no colour target is
  // bound, and with neither the count stays 0.
  if (targets.colorCount > 0) {
    key.sampleCount = targets.colors[0]->samples;
  } else if (depth != nullptr) {
    key.sampleCount = depth->samples;
  }

  for (uint32_t i = 0; i < 4; ++i) key.blendControl[i] = Word(image, kBlendControl[i]);
  // Four targets with four channel bits each make up the 16 bits kept.
  key.colorWriteMask = Word(image, kColorMask) & 0xFFFFu;
  // Without a depth target these words stay zero, so leftover register values do not split
  // otherwise equal draws into separate keys.
  if (depth != nullptr) {
    key.depthControl = Word(image, kDepthControl);
    key.stencilRefMask = Word(image, kStencilRefMask) & 0xFFFFFFu;
    key.stencilRefMaskBack = Word(image, kStencilRefMaskBack) & 0xFFFFFFu;
  }
  key.polygonMode = Word(image, kModeControl) & 7u;
  key.alphaToCoverage = (Word(image, kColorControl) >> 4) & 1u;

  // Video may not be built yet; a null here means no expansion is recorded for points or
  // rectangles.
  const Video* video = VideoIfBuilt();
  if (primitiveType == kPointList) {
    const bool geometryShader = video != nullptr && video->pointSpriteGs != nullptr;
    const bool hullShader = video != nullptr && video->pointSpriteHs != nullptr;
    key.pointSpriteExpansion = (geometryShader || hullShader) ? 1 : 0;
    NotePointListDraw(geometryShader, hullShader);
  }
  if (primitiveType == kRectangleList) {
    const bool expands = video != nullptr && (video->rectangleListGs != nullptr || video->rectangleListHs != nullptr);
    key.rectListExpansion = expands ? 1 : 0;
    key.polygonMode &= ~kCullBits;
  }
  if (tessellated) {
    key.tessellated = 1;
    key.polygonMode &= ~kCullBits;
  }

  const drune::pavik_gpu::TuningSnapshot& tuning = drune::pavik_gpu::Tuning();
  const bool hasPixelShader = key.pixelShader != nullptr;
  if (hasPixelShader && tuning.alpha_spec.load(std::memory_order_relaxed)) {
    // Adding one keeps function 0 distinct from the 0 that means generic: function 0 is stored as
    // 1, function 7 as 8.
    key.alphaFunction = static_cast<uint32_t>(alphaFunction) + 1;
  }
  const int32_t abOff = drune::pavik_gpu::AbOffTarget.load(std::memory_order_relaxed);
  // A flag is set only while the feature itself is on. With the feature off, AppendSpecConstants
  // leaves its constant out anyway, and the flag would only give an identical pipeline a second
  // key.
  if (hasPixelShader && abOff == kAbGpr32 && drune::pavik_gpu::Deko3dGpr32()) {
    key.variantFlags |= kVariantNoGpr32;
  }
  if (hasPixelShader && abOff == kAbLightBranch && drune::pavik_gpu::Deko3dLightBranch()) {
    key.variantFlags |= kVariantNoLightBranch;
  }
  // A missing vertex shader gives 0, which is not in the table, so the search below finds nothing.
  const uint64_t vertexHash = vertexShader != nullptr ? vertexShader->hash : 0;
  // Only the listed shaders get this flag; other vertex shaders keep the same key in both halves
  // of the test.
  if (abOff == kAbSkinOnce && drune::pavik_gpu::Deko3dSkinOnce() &&
      std::binary_search(kSkinnedMeshShaders.begin(), kSkinnedMeshShaders.end(), vertexHash)) {
    key.variantFlags |= kVariantNoSkinOnce;
  }
}

}  // namespace pavik::gpu
