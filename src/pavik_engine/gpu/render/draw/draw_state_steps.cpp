/*
 * Settles the small questions of a draw: where it stands in a replayed chain, whether a fur shell
 * is left out, which alpha test and point sizes the shaders get, and which surfaces count as
 * written. The functions do not depend on each other and can be called in any order. What lasts
 * between calls is the fur table's entries, the log limit's counter, and the write counts and
 * stencil flag kept on the surfaces themselves.
 */
#include "src/pavik_engine/gpu/render/draw/draw_state_steps.h"

#include <atomic>
#include <cstring>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {

ChainPosition CurrentChainPosition() {
  const DrawChangeHint& hint = CurrentDrawChangeHint();
  ChainPosition position;
  position.serial = hint.serial;
  position.chunks[0] = hint.chunks_low;
  position.chunks[1] = hint.chunks_high;
  return position;
}

// Both kinds of drop share one counter. The limit is tested first, so a suppressed message reads
// no guest memory. The words stay 0 when the address is 0 or does not translate.
void LogUnknownDraw(bool shaderMissing, uint32_t address) {
  static std::atomic<uint32_t> count{0};
  if (!WithinLogLimit(count, 16)) return;
  uint32_t words[2] = {0, 0};
  if (address != 0) {
    if (const uint8_t* host = GuestToHost(address)) {
      words[0] = device_words::Word(host, 0);
      words[1] = device_words::Word(host, 4);
    }
  }
  PAVIK_LOG_WARN("Draw dropped: {} {:08X} is not one the renderer knows (words {:08X} {:08X})",
                 shaderMissing ? "vertex shader" : "vertex declaration", address, words[0], words[1]);
}

namespace {

// The frame is compared too, so an entry left from another frame never matches and counting starts
// afresh.
bool SameFurPart(const FurShellKey& a, const FurShellKey& b) {
  return a.frame == b.frame && a.vertexShader == b.vertexShader && a.pixelShader == b.pixelShader &&
         a.startIndex == b.startIndex && a.startVertex == b.startVertex && a.count == b.count &&
         a.baseVertex == b.baseVertex && a.indexed == b.indexed && a.smallTarget == b.smallTarget;
}

}  // namespace

// The first draw of a part is recorded with counter 0 and drawn; later ones count up and are drawn
// on multiples of `shells`. With 3 shells, draws 1, 4 and 7 appear. A value of 0 draws all of
// them.
bool FurShellTable::ShouldDraw(const FurShellKey& key, uint32_t shells) {
  for (Entry& entry : entries_) {
    if (entry.used && SameFurPart(entry.key, key)) {
      entry.counter++;
      return shells == 0 || entry.counter % shells == 0;
    }
  }
  // When all entries belong to the current frame nothing is recorded, so further parts are drawn
  // unthinned.
  for (Entry& entry : entries_) {
    if (!entry.used || entry.key.frame != key.frame) {
      entry.key = key;
      entry.counter = 0;
      entry.used = true;
      break;
    }
  }
  return true;
}

void FurShellTable::Clear() {
  for (Entry& entry : entries_) entry = Entry{};
}

bool IsFurPixelShader(uint64_t hash) {
  return hash == 0x2F36770769087F99ull || hash == 0xB3C10F3D80EF61E2ull || hash == 0xC92BA80672FB9774ull ||
         hash == 0xD40EBF0336F89333ull;
}

AlphaTest ComputeAlphaTest(uint32_t colorControl, float alphaRef, bool alphaToMaskTest, bool hasPixelShader,
                           uint32_t targetSamples) {
  AlphaTest test;
  const bool testEnabled = (colorControl & 0x8u) != 0;
  test.function = testEnabled ? (colorControl & 0x7u) : kAlphaTestAlways;
  test.threshold = alphaRef;
  const bool alphaToMask = (colorControl & 0x10u) != 0;
  // An enabled test with function 7 also counts as not in effect. For example, 0x10 becomes
  // function 6 at 0.5, while 0x1C keeps function 4 and `alphaRef`.
  if (alphaToMask && test.function == kAlphaTestAlways && alphaToMaskTest && hasPixelShader && targetSamples == 1) {
    test.function = 6;  // greater or equal
    test.threshold = 0.5f;
  }
  return test;
}

// The halves are read in opposite order: the size takes its high half first, the limits their low
// half. A size of 0x00080010 gives 1 and 2; limits of 0x02000010 give 1 and 32, or 2 and 64 with
// `minMaxRadius`.
void WritePointSize(SharedConstants& shared, uint32_t pointSize, uint32_t pointMinMax, bool minMaxRadius) {
  shared.pointSize[0] = float(pointSize >> 16) * 0.125f;
  shared.pointSize[1] = float(pointSize & 0xFFFFu) * 0.125f;
  const float divisor = minMaxRadius ? 8.0f : 16.0f;
  shared.pointSizeLimits[0] = float(pointMinMax & 0xFFFFu) / divisor;
  shared.pointSizeLimits[1] = float(pointMinMax >> 16) / divisor;
}

// The draw path's account of the render scales has eight (1, 2/3, 3/2, 2,
// 3, 4, 6, 4/3); the surfaces' resolution rule, which every scaled size
// follows, has the first five and gives 1 for any other index. The rule
// holds: the draw path writes the scale of the same table the targets were
// made with, and a latched scale index is never above 4.
float RenderScaleOf(uint32_t scaleIndex) { return ResolutionScaleFor(scaleIndex).factor(); }

void CountSurfaceWrites(const DrawTargets& targets, const PipelineKey& key) {
  const uint32_t colours = targets.colorCount < key.colorCount ? targets.colorCount : key.colorCount;
  // The write mask has four bits per target, so 0xF0 counts target 1 alone.
  for (uint32_t i = 0; i < colours; i++) {
    if (targets.colors[i] != nullptr && ((key.colorWriteMask >> (4 * i)) & 0xFu) != 0) targets.colors[i]->writeCount++;
  }
  if (targets.depth == nullptr) return;
  const bool depthWrite = (key.depthControl & 0x6u) == 0x6u;
  const bool stencilTest = (key.depthControl & 0x1u) != 0;
  const bool stencilWrite = stencilTest && ((key.stencilRefMask >> 16) & 0xFFu) != 0;
  if (depthWrite || stencilWrite) targets.depth->writeCount++;
  // Set by the test alone, even when the stencil write mask is 0 and nothing is counted as
  // written.
  if (stencilTest) targets.depth->stencilUsed = true;
}

}  // namespace pavik::gpu
