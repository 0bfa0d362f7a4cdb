#pragma once
// The 192-byte record that names one draw pipeline. It is compared and
// hashed as raw bytes, so every byte MakeKey does not set is zero. Guest
// register words are stored byte-swapped to host order; their bit numbers
// are those of the Xenos registers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rhi/rhi.h"

struct ShaderCacheEntry;

namespace pavik::gpu {

struct DrawTargets;
struct ShaderRecord;
struct VertexDeclarationRecord;

struct PipelineKey {
  // The shader-library entries of the draw's shaders (the entry's first
  // field is the shader's 64-bit hash); pixelShader is null without one.
  const ShaderCacheEntry* vertexShader;
  const ShaderCacheEntry* pixelShader;
  uint64_t vertexLayoutHash;
  uint32_t topology;         // rhi::RenderPrimitiveTopology
  uint32_t colorFormats[4];  // rhi::RenderFormat of the bound colour targets, 0 for the others
  uint32_t depthFormat;      // 0 without a depth target
  uint32_t colorCount;
  uint32_t sampleCount;
  uint32_t blendControl[4];     // RB_BLENDCONTROL0 to 3
  uint32_t colorWriteMask;      // low 16 bits of RB_COLOR_MASK
  uint32_t depthControl;        // RB_DEPTHCONTROL with a depth target, else 0
  uint32_t stencilRefMask;      // RB_STENCILREFMASK bits 0-23 with a depth target, else 0
  uint32_t stencilRefMaskBack;  // RB_STENCILREFMASK_BF bits 0-23 with a depth target, else 0
  uint32_t polygonMode;         // PA_SU_SC_MODE_CNTL bits 0-2
  uint32_t alphaToCoverage;     // RB_COLORCONTROL bit 4
  uint32_t tessellated;
  uint32_t rectListExpansion;
  uint32_t pointSpriteExpansion;
  uint8_t reserved[72];
  uint32_t alphaFunction;  // 0, or the effective alpha function plus 1
  uint32_t variantFlags;   // kVariant* bits
  uint32_t padding;
};

static_assert(sizeof(PipelineKey) == 192);
static_assert(offsetof(PipelineKey, vertexLayoutHash) == 16);
static_assert(offsetof(PipelineKey, topology) == 24);
static_assert(offsetof(PipelineKey, colorFormats) == 28);
static_assert(offsetof(PipelineKey, depthFormat) == 44);
static_assert(offsetof(PipelineKey, colorCount) == 48);
static_assert(offsetof(PipelineKey, sampleCount) == 52);
static_assert(offsetof(PipelineKey, blendControl) == 56);
static_assert(offsetof(PipelineKey, colorWriteMask) == 72);
static_assert(offsetof(PipelineKey, depthControl) == 76);
static_assert(offsetof(PipelineKey, stencilRefMask) == 80);
static_assert(offsetof(PipelineKey, stencilRefMaskBack) == 84);
static_assert(offsetof(PipelineKey, polygonMode) == 88);
static_assert(offsetof(PipelineKey, alphaToCoverage) == 92);
static_assert(offsetof(PipelineKey, tessellated) == 96);
static_assert(offsetof(PipelineKey, rectListExpansion) == 100);
static_assert(offsetof(PipelineKey, pointSpriteExpansion) == 104);
static_assert(offsetof(PipelineKey, reserved) == 108);
static_assert(offsetof(PipelineKey, alphaFunction) == 180);
static_assert(offsetof(PipelineKey, variantFlags) == 184);

// variantFlags: shader variants built without one deko3d feature while the
// in-run A/B test switches that feature off.
inline constexpr uint32_t kVariantNoLightBranch = 1;  // A/B target 15
inline constexpr uint32_t kVariantNoGpr32 = 2;        // A/B target 16
inline constexpr uint32_t kVariantNoSkinOnce = 4;     // A/B target 17

inline bool operator==(const PipelineKey& a, const PipelineKey& b) {
  return std::memcmp(&a, &b, sizeof(PipelineKey)) == 0;
}
inline bool operator!=(const PipelineKey& a, const PipelineKey& b) { return !(a == b); }

// XXH3-64 (default seed and secret) of the key's 192 bytes.
uint64_t PipelineKeyHash(const PipelineKey& key);

// The 64-bit hash of a key's shader entry, 0 for none.
uint64_t ShaderEntryHash(const ShaderCacheEntry* entry);

// Fills `key` for one draw: `image` is the captured device image (its
// register words big-endian), the shaders are the draw's shader records
// (`pixelShader` null without one), `declaration` the vertex declaration
// the draw uses, `primitiveType` the guest primitive type, `tessellated`
// whether the geometry was prepared as a patch draw and `alphaFunction` the
// effective alpha-test function (RB_COLORCONTROL bits 0-2 with the test on,
// 7 otherwise). Render thread only; no allocation.
void MakeKey(PipelineKey& key, const uint8_t* image, const ShaderRecord* vertexShader, const ShaderRecord* pixelShader,
             const VertexDeclarationRecord* declaration, const DrawTargets& targets, uint32_t primitiveType,
             bool tessellated, int32_t alphaFunction);

// The host topology of a guest primitive type.
rhi::RenderPrimitiveTopology TopologyForPrimitive(uint32_t primitiveType);

}  // namespace pavik::gpu
