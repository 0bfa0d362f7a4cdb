#pragma once
// The steps of the draw path's spine that decide something on their own:
// the chain position and the reuse rule, the unknown-draw message, the fur
// shell thinning, the alpha test and the point sizes. Render thread only.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/shared_constants.h"

namespace pavik::gpu {

struct DrawTargets;
struct PipelineKey;
struct ShaderRecord;

// The caller's chain position: the serial (0: no chain) and the changed
// 64-byte device chunks (bit n of the 128).
struct ChainPosition {
  uint64_t serial = 0;
  uint64_t chunks[2] = {~uint64_t{0}, ~uint64_t{0}};

  bool Changed(uint32_t chunk) const { return ((chunks[chunk / 64] >> (chunk % 64)) & 1) != 0; }
  bool AnyChanged(uint32_t first, uint32_t last) const {
    for (uint32_t c = first; c <= last; c++) {
      if (Changed(c)) return true;
    }
    return false;
  }
};
ChainPosition CurrentChainPosition();

// A cache filled by the draw of `cachedSerial` serves the draw of `serial`
// only when both are chain draws and `serial` comes right after it.
inline bool ChainFollows(bool reuseOn, uint64_t serial, uint64_t cachedSerial) {
  return reuseOn && serial != 0 && serial == cachedSerial + 1;
}

// Logs (at most 16 times per run) that a draw is dropped because its vertex
// shader (`shaderMissing`) or its declaration at `address` is unknown.
void LogUnknownDraw(bool shaderMissing, uint32_t address);

// The fur-shell thinning: of the draws of one fur part in a frame only
// every `shells`-th is drawn.
struct FurShellKey {
  uint64_t frame = 0;
  const ShaderRecord* vertexShader = nullptr;
  const ShaderRecord* pixelShader = nullptr;
  uint32_t startIndex = 0;
  uint32_t startVertex = 0;
  uint32_t count = 0;
  uint32_t baseVertex = 0;
  uint8_t indexed = 0;
  uint8_t smallTarget = 0;
};

class FurShellTable {
 public:
  static constexpr uint32_t kEntries = 64;
  // Whether the draw of `key` is drawn with `shells` shells; a draw not yet
  // in the table is drawn and recorded in an entry of an earlier frame.
  bool ShouldDraw(const FurShellKey& key, uint32_t shells);
  void Clear();

 private:
  struct Entry {
    FurShellKey key;
    uint32_t counter = 0;
    bool used = false;
  };
  Entry entries_[kEntries];
};

// Whether a pixel shader hash is one of the fur shaders that get thinned.
bool IsFurPixelShader(uint64_t hash);

// The alpha test the shaders apply (function 0-7, 7 always; threshold).
// RB_COLORCONTROL and RB_ALPHA_REF as read; alpha to mask becomes a test
// at 0.5 on a single-sampled target while the alpha test is not in effect.
struct AlphaTest {
  uint32_t function = kAlphaTestAlways;
  float threshold = 0.0f;
};
AlphaTest ComputeAlphaTest(uint32_t colorControl, float alphaRef, bool alphaToMaskTest, bool hasPixelShader,
                           uint32_t targetSamples);

// A point list's size (PA_SU_POINT_SIZE) and limits (PA_SU_POINT_MINMAX) in
// pixels into the block.
void WritePointSize(SharedConstants& shared, uint32_t pointSize, uint32_t pointMinMax, bool minMaxRadius);

// The render scale of a render scale index (1, 2/3, 3/2, 2, 3; 1 for any
// other index).
float RenderScaleOf(uint32_t scaleIndex);

// The write counts of the surfaces a draw writes, so that a later resolve
// knows they changed, and the depth surface's stencil-used flag.
void CountSurfaceWrites(const DrawTargets& targets, const PipelineKey& key);

}  // namespace pavik::gpu
