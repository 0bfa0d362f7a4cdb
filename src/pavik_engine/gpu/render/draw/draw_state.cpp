/*
 * Carries out one guest draw: RunDrawStateLocked turns the guest device image and a draw call into
 * commands on the host command list. It finds the shaders and declaration, gathers the targets,
 * fills one shared constant block step by step and uploads it, then makes the key, finds the
 * pipeline, binds and draws. Function-local statics keep the last targets, texture words,
 * viewport, key and pipeline, which a following draw of the chain takes over when the recorded
 * inputs still match. Those statics have no lock of their own here, so the caller must keep draws
 * from overlapping.
 */
#include "src/pavik_engine/gpu/render/draw/draw_state.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/constants/stage_constants.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/draw/draw_state_steps.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/shared_constants.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/draw/state/texture_words.h"
#include "src/pavik_engine/gpu/render/draw/state/viewport.h"
#include "src/pavik_engine/gpu/render/draw/streams/draw_log.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_binding.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_cache.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"

namespace pavik::gpu {
namespace {

using device_words::Word;

// Register words of the device image the spine reads itself.
constexpr uint32_t kBoolConstants = offsetof(GuestDeviceState, bool_constants);
// This offset and those after it count bytes from the start of the device image, not words.
constexpr uint32_t kAlphaRef = 10500;        // RB_ALPHA_REF, float
constexpr uint32_t kColorControl = 10556;    // RB_COLORCONTROL
constexpr uint32_t kPointSize = 10596;       // PA_SU_POINT_SIZE
constexpr uint32_t kPointMinMax = 10600;     // PA_SU_POINT_MINMAX
constexpr uint32_t kDeclaration = 11992;
constexpr uint32_t kPixelShader = 12868;
constexpr uint32_t kVertexShader = 12872;
constexpr uint32_t kTextureObjectWords = 28;  // the six fetch words in a texture object

// The chunks of the device image each cached item is made from.
constexpr uint32_t kTargetChunk = 69;
// ViewportFor tests this chunk for changes. KeyFor does not, because it compares the shader
// entries themselves.
constexpr uint32_t kShaderChunk = 73;

// --- companions' state -------------------------------------------------------

struct TilingState {
  // All bits are set until ExchangeDrawFlags stores a value.
  uint32_t select = ~0u;
  // An own copy of the rectangles; CurrentTileState hands out a pointer into it.
  std::vector<TileRect> rects;
};
TilingState& Tiling() {
  static TilingState state;
  return state;
}

// A cache of one entry. Address 0 marks it empty, which works because ResolveDeclaration handles
// address 0 without looking here.
struct DeclarationCache {
  uint32_t address = 0;
  const VertexDeclarationRecord* record = nullptr;
};
DeclarationCache& Declarations() {
  static DeclarationCache cache;
  return cache;
}

// --- chain reuse ------------------------------------------------------------

bool ChainReuseOn() {
  // Read once and kept for the life of the process, so all the chain caches agree on whether they
  // are in use.
  static const bool on = drune_pavik_chain_reuse();
  return on;
}
bool ChainVerifyOn() {
  // Verifying has an effect only with reuse on, since there is nothing taken over to compare
  // otherwise.
  static const bool on = ChainReuseOn() && drune_pavik_chain_reuse_verify();
  return on;
}

// Each caller passes its own counter, so a flood of one kind of mismatch does not use up the log
// limit of another kind.
void VerifyWarning(std::atomic<uint32_t>& count, const char* text) {
  if (WithinLogLimit(count, 8)) PAVIK_LOG_WARN("{}", text);
}

// The targets of the last draw with the inputs they came from. The words hold three values for
// each of four colour surfaces and then the depth surface. They are needed because the surface
// objects lie in guest memory outside the device image, where a change to one leaves the image's
// chunks as they were.
struct TargetsCache {
  uint64_t serial = 0;
  uint64_t surfaceChanges = 0;
  uint32_t words[5][3] = {};
  DrawTargets targets;
};

// The texture and sampler words of the last draw with the inputs reuse compares. The fetch words
// are copies from the guest's texture objects, which can change without any change in the device
// image. The slot records let a reusing draw repeat the per-slot work that filling would have
// done.
struct TextureWordsCache {
  uint64_t serial = 0;
  uint32_t mask = 0;
  uint64_t frame = 0;
  // The texture table's two change counters: records made or released,
  // and the second one, which every depth resolve raises.
  uint64_t textureChanges = 0;
  uint64_t depthResolves = 0;
  // The depth target is an input of the fill, so the same textures drawn against another depth
  // surface are filled anew.
  const Surface* depth = nullptr;
  uint32_t fetchWords[kFilledTextureSlots][6] = {};
  uint32_t words[kTextureWordCount] = {};
  TextureSlotRecord slots[kFilledTextureSlots];
};

// The last viewport record, with the target sizes, scale and tile values that reuse compares next
// to the changed chunks.
struct ViewportCache {
  uint64_t serial = 0;
  int32_t width = 0, height = 0;
  uint32_t scaleIndex = 0;
  int32_t requestedWidth = 0, requestedHeight = 0;
  uint32_t select = 0;
  uint32_t tileCount = 0;
  ViewportRecord record{};
};

// The last pipeline key with its inputs from outside the device image's chunks. The pointers are
// held for comparing identity only; nothing here owns or follows them.
struct KeyCache {
  uint64_t serial = 0;
  const ShaderCacheEntry* vertexEntry = nullptr;
  const ShaderCacheEntry* pixelEntry = nullptr;
  const HostVertexLayout* layout = nullptr;
  uint32_t primitiveType = 0;
  bool tessellated = false;
  int32_t alphaFunction = 0;
  uint32_t colorCount = 0;
  Surface* colors[4] = {};
  Surface* depth = nullptr;
  uint64_t surfaceChanges = 0;
  int32_t abOffTarget = 0;
  PipelineKey key{};
};

// The pipeline of the last draw. The two counters note the state of the pipeline lookups and
// specialisations when it was stored, so that a later change to either sends the next draw back to
// the lookup.
struct PipelineCache {
  uint64_t serial = 0;
  uint64_t lookups = 0;
  uint64_t specializations = 0;
  rhi::RenderPipeline* pipeline = nullptr;
};

// Each cache has its own serial, because a draw may fail or be left out after some of them were
// brought up to date and before the others were.
struct ChainCaches {
  TargetsCache targets;
  TextureWordsCache textures;
  ViewportCache viewport;
  KeyCache key;
  PipelineCache pipeline;
};
ChainCaches& Chain() {
  static ChainCaches caches;
  return caches;
}

// The per-command-list constant caches of the two stages.
struct StageCaches {
  // Starts at a value with all bits set, so the first draw finds a different generation in the
  // list state and resets both stage caches.
  uint64_t generation = ~uint64_t{0};
  StageConstantCache vertex;
  StageConstantCache pixel;
};
StageCaches& Stages() {
  static StageCaches caches;
  return caches;
}

FurShellTable& FurShells() {
  static FurShellTable table;
  return table;
}

// The three words of a surface object the targets cache compares (bytes
// 36, 24 and 40 of the guest object).
void SurfaceObjectWords(uint32_t address, uint32_t out[3]) {
  // Zeroes come first, so an unbound surface or an address that does not map gives a fixed value
  // and two such draws compare equal.
  out[0] = out[1] = out[2] = 0;
  const uint8_t* host = address != 0 ? GuestToHost(address) : nullptr;
  if (host == nullptr) return;
  out[0] = Word(host, 36);
  out[1] = Word(host, 24);
  out[2] = Word(host, 40);
}

// Rows 0 to 3 are the colour targets and row 4 is the depth surface, the order TargetsCache
// compares and stores them in.
void TargetAddressWords(const uint8_t* image, uint32_t words[5][3]) {
  for (uint32_t i = 0; i < 4; i++) SurfaceObjectWords(Word(image, device_words::kRenderTargets + 4 * i), words[i]);
  SurfaceObjectWords(Word(image, device_words::kDepthSurface), words[4]);
}

// Used only to check a reuse. Surfaces are compared by pointer, and all four colour slots count,
// even those at or past colorCount.
bool SameTargets(const DrawTargets& a, const DrawTargets& b) {
  if (a.colorCount != b.colorCount || a.depth != b.depth || a.width != b.width || a.height != b.height ||
      a.scaleIndex != b.scaleIndex || a.requestedWidth != b.requestedWidth ||
      a.requestedHeight != b.requestedHeight) {
    return false;
  }
  for (uint32_t i = 0; i < 4; i++) {
    if (a.colors[i] != b.colors[i]) return false;
  }
  return true;
}

// The draw's targets, from the chain cache or gathered.
bool DrawTargetsFor(const uint8_t* image, const ChainPosition& chain, DrawTargets& targets) {
  TargetsCache& cache = Chain().targets;
  const uint64_t surfaceChanges = SurfaceChangeCount();
  uint32_t words[5][3];
  TargetAddressWords(image, words);
  // Reuse needs the chain to follow on from the stored draw, the target chunk untouched, no
  // surface change counted since, and the fifteen surface words equal.
  const bool reuse = ChainFollows(ChainReuseOn(), chain.serial, cache.serial) && !chain.Changed(kTargetChunk) &&
                     cache.surfaceChanges == surfaceChanges && std::memcmp(words, cache.words, sizeof(words)) == 0;
  if (reuse && !ChainVerifyOn()) {
    targets = cache.targets;
  } else {
    targets = DrawTargets{};
    const bool found = GatherTargets(image, targets);
    // Reached with reuse set only while verifying. The gathered targets are the ones used and
    // stored, so a mismatch is reported without reaching the draw.
    if (reuse && (!found || !SameTargets(targets, cache.targets))) {
      static std::atomic<uint32_t> count{0};
      VerifyWarning(count, "drune_pavik_chain_reuse_verify: the reused targets differ from those gathered");
    }
    if (!found) {
      // A failed gather has nothing to store. The serial goes back to its initial 0, so it no
      // longer names the earlier draw.
      cache.serial = 0;
      return false;
    }
  }
  if (ChainReuseOn()) {
    // Stamped after a reuse as well, so the next draw is measured against this one and a long
    // chain can go on reusing.
    cache.serial = chain.serial;
    cache.surfaceChanges = surfaceChanges;
    std::memcpy(cache.words, words, sizeof(words));
    cache.targets = targets;
  }
  return true;
}

// The six fetch words of each texture object of `mask` as they lie in
// guest memory; false when a texture of the mask has no object.
bool TextureObjectWords(const uint8_t* image, uint32_t mask, uint32_t out[kFilledTextureSlots][6]) {
  // Slots outside the mask stay zero, which lets the caller compare the whole array with one
  // memcmp and no leftover stack bytes.
  std::memset(out, 0, sizeof(uint32_t) * kFilledTextureSlots * 6);
  for (uint32_t slot = 0; slot < kFilledTextureSlots; slot++) {
    if ((mask & (1u << slot)) == 0) continue;
    const uint32_t object = Word(image, device_words::kTextures + 4 * slot);
    const uint8_t* host = object != 0 ? GuestToHost(object) : nullptr;
    // The slots after this one stay zero. The caller takes false as a ban on reuse and fills the
    // words.
    if (host == nullptr) return false;
    std::memcpy(out[slot], host + kTextureObjectWords, 24);
  }
  return true;
}

// The texture and sampler words, copied from the chain cache
// (with the layout moves the fill made) or filled.
void TextureWordsFor(const uint8_t* image, const ChainPosition& chain, uint32_t mask, const DrawTargets& targets,
                     SharedConstants& shared) {
  TextureWordsCache& cache = Chain().textures;
  const uint64_t frame = TextureFrame();
  const uint64_t textureChanges = TextureChangeCount();
  const uint64_t depthResolves = DepthResolveChangeCount();
  uint32_t fetchWords[kFilledTextureSlots][6];
  const bool objectsPresent = TextureObjectWords(image, mask, fetchWords);
  // Besides the chunks and counters, the frame must be the same, so the words are filled at least
  // once in each frame that has draws. The mask must match too, because it chooses which slots
  // were read and recorded.
  const bool reuse = ChainFollows(ChainReuseOn(), chain.serial, cache.serial) && cache.mask == mask &&
                     !chain.AnyChanged(18, 27) && !chain.AnyChanged(70, 72) && cache.frame == frame &&
                     cache.textureChanges == textureChanges && cache.depthResolves == depthResolves &&
                     cache.depth == targets.depth && objectsPresent &&
                     std::memcmp(fetchWords, cache.fetchWords, sizeof(fetchWords)) == 0;
  uint32_t words[kTextureWordCount];
  if (reuse && !ChainVerifyOn()) {
    // Copying the words alone would miss what the fill does besides writing them, so the record of
    // each used slot is replayed too.
    std::memcpy(&shared, cache.words, kSharedConstantsWordsBytes);
    for (uint32_t slot = 0; slot < kFilledTextureSlots; slot++) {
      if ((mask & (1u << slot)) != 0) ReplayTextureSlot(cache.slots[slot]);
    }
    // Only the serial moves on: the mask, frame, counters, depth and fetch words were just found
    // equal to the stored ones.
    cache.serial = chain.serial;
    return;
  }
  bool mayKeep = true;
  TextureSlotRecord slots[kFilledTextureSlots];
  // The slot records and the keep flag are asked for only with reuse on. With it off the slots
  // array stays unset, and the return further down comes before it would be copied.
  FillTextures(image, mask, words, ChainReuseOn() ? slots : nullptr, ChainReuseOn() ? &mayKeep : nullptr,
               targets.depth);
  std::memcpy(&shared, words, kSharedConstantsWordsBytes);
  // The compare runs in two parts, 384 bytes (words 0 to 95) and then 128 bytes from word 96,
  // together the first 512 bytes of the block.
  if (reuse && (std::memcmp(words, cache.words, 384) != 0 || std::memcmp(words + 96, cache.words + 96, 128) != 0)) {
    static std::atomic<uint32_t> count{0};
    VerifyWarning(count, "drune_pavik_chain_reuse_verify: the reused texture words differ from those filled");
  }
  if (!ChainReuseOn()) return;
  // The fill can clear mayKeep. The words then serve this draw, but the entry gets serial 0 in
  // place of this draw's serial.
  cache.serial = mayKeep ? chain.serial : 0;
  cache.mask = mask;
  cache.frame = frame;
  cache.textureChanges = textureChanges;
  cache.depthResolves = depthResolves;
  cache.depth = targets.depth;
  std::memcpy(cache.fetchWords, fetchWords, sizeof(fetchWords));
  std::memcpy(cache.words, words, sizeof(words));
  for (uint32_t slot = 0; slot < kFilledTextureSlots; slot++) cache.slots[slot] = slots[slot];
}

// The viewport record, from the chain cache or computed.
void ViewportFor(const uint8_t* image, const ChainPosition& chain, const DrawTargets& targets,
                 ViewportRecord& record) {
  ViewportCache& cache = Chain().viewport;
  const TileState tiles = CurrentTileState();
  // The target sizes and scale are compared by value rather than by surface, so two different
  // surfaces of equal size and scale can share a record.
  const bool reuse = ChainFollows(ChainReuseOn(), chain.serial, cache.serial) && !chain.AnyChanged(35, 37) &&
                     !chain.Changed(39) && !chain.Changed(kShaderChunk) && cache.width == targets.width &&
                     cache.height == targets.height && cache.scaleIndex == targets.scaleIndex &&
                     cache.requestedWidth == targets.requestedWidth &&
                     cache.requestedHeight == targets.requestedHeight && cache.select == tiles.select &&
                     cache.tileCount == tiles.count;
  if (reuse && !ChainVerifyOn()) {
    record = cache.record;
  } else {
    ComputeViewport(record, image, targets, tiles);
    // While verifying, the record just computed stays in use and replaces the cached one, whatever
    // this compare finds.
    if (reuse && std::memcmp(&record, &cache.record, sizeof(record)) != 0) {
      static std::atomic<uint32_t> count{0};
      VerifyWarning(count, "drune_pavik_chain_reuse_verify: the reused viewport differs from the one computed");
    }
  }
  if (!ChainReuseOn()) return;
  cache.serial = chain.serial;
  cache.width = targets.width;
  cache.height = targets.height;
  cache.scaleIndex = targets.scaleIndex;
  cache.requestedWidth = targets.requestedWidth;
  cache.requestedHeight = targets.requestedHeight;
  cache.select = tiles.select;
  cache.tileCount = tiles.count;
  cache.record = record;
}

// The pipeline key, from the chain cache or made. `reused` tells
// whether the cached key served.
void KeyFor(const uint8_t* image, const ChainPosition& chain, const ShaderRecord* vs, const ShaderRecord* ps,
            const VertexDeclarationRecord* declaration, const DrawTargets& targets, uint32_t primitiveType,
            bool tessellated, int32_t alphaFunction, PipelineKey& key, bool& reused) {
  KeyCache& cache = Chain().key;
  const uint64_t surfaceChanges = SurfaceChangeCount();
  const int32_t abOff = drune::pavik_gpu::AbOffTarget.load(std::memory_order_relaxed);
  // The vertex shader must be present here, which the draw checks before this step. The pixel
  // shader may be null and then counts as a null entry.
  const ShaderCacheEntry* vsEntry = vs->entry;
  const ShaderCacheEntry* psEntry = ps != nullptr ? ps->entry : nullptr;
  // The layout is compared by address, so the same declaration record must be in use; another
  // record with equal contents makes the key again. The off-target tuning value is loaded once
  // above, so the value compared and the value stored are the same even if it changes meanwhile.
  bool reuse = ChainFollows(ChainReuseOn(), chain.serial, cache.serial) && !chain.AnyChanged(30, 37) &&
               cache.vertexEntry == vsEntry && cache.pixelEntry == psEntry &&
               cache.layout == &declaration->layout && cache.primitiveType == primitiveType &&
               cache.tessellated == tessellated && cache.alphaFunction == alphaFunction &&
               cache.colorCount == targets.colorCount && cache.depth == targets.depth &&
               cache.surfaceChanges == surfaceChanges && cache.abOffTarget == abOff;
  // Compares all four colour slots and stops at the first difference, as reuse is part of the loop
  // condition.
  for (uint32_t i = 0; reuse && i < 4; i++) reuse = cache.colors[i] == targets.colors[i];
  reused = reuse;
  if (reuse && !ChainVerifyOn()) {
    key = cache.key;
  } else {
    // The caller's key arrives without set contents. Zeroing all its bytes keeps stack leftovers
    // out of any field or padding that MakeKey leaves alone.
    std::memset(&key, 0, sizeof(key));
    // The draw's account hands the key the block's boolean words as well;
    // the key's own account lists no such argument and no field made from
    // them. The key's holds: the booleans reach the shaders through the
    // block, not through the pipeline.
    MakeKey(key, image, vs, ps, declaration, targets, primitiveType, tessellated, alphaFunction);
    if (reuse && key != cache.key) {
      static std::atomic<uint32_t> count{0};
      if (WithinLogLimit(count, 8)) {
        PAVIK_LOG_WARN("drune_pavik_chain_reuse_verify: the reused pipeline key differs from the one made (VS {:016X})",
                       vs->hash);
      }
      // The cached pipeline belongs to the cached key. With the keys different, PipelineFor must
      // not take it, so the flag is withdrawn.
      reused = false;
    }
  }
  if (!ChainReuseOn()) return;
  cache.serial = chain.serial;
  cache.vertexEntry = vsEntry;
  cache.pixelEntry = psEntry;
  cache.layout = &declaration->layout;
  cache.primitiveType = primitiveType;
  cache.tessellated = tessellated;
  cache.alphaFunction = alphaFunction;
  cache.colorCount = targets.colorCount;
  for (uint32_t i = 0; i < 4; i++) cache.colors[i] = targets.colors[i];
  cache.depth = targets.depth;
  cache.surfaceChanges = surfaceChanges;
  cache.abOffTarget = abOff;
  cache.key = key;
}

// The pipeline, from the chain cache or looked up.
rhi::RenderPipeline* PipelineFor(const ChainPosition& chain, bool keyReused, const PipelineKey& key,
                                 const PipelineInputs& inputs) {
  PipelineCache& cache = Chain().pipeline;
  // A reused key is required, since the cached pipeline was found for exactly that key. A null
  // pipeline is not reused, so a draw after a failed lookup tries again.
  const bool reuse = keyReused && cache.pipeline != nullptr &&
                     ChainFollows(ChainReuseOn(), chain.serial, cache.serial) &&
                     cache.lookups == PipelineLookupCount() && cache.specializations == SpecializationGeneration();
  rhi::RenderPipeline* pipeline = nullptr;
  if (reuse && !ChainVerifyOn()) {
    pipeline = cache.pipeline;
  } else {
    pipeline = GetPipelineSlow(&key, &inputs);
    if (reuse && pipeline != cache.pipeline) {
      static std::atomic<uint32_t> count{0};
      VerifyWarning(count, "drune_pavik_chain_reuse_verify: the reused pipeline differs from the one looked up");
    }
  }
  if (ChainReuseOn()) {
    cache.serial = chain.serial;
    // Both counters are read after the lookup, so whatever the lookup itself did to them does not
    // count as a change for the next draw.
    cache.lookups = PipelineLookupCount();
    cache.specializations = SpecializationGeneration();
    cache.pipeline = pipeline;
  }
  return pipeline;
}

// The declaration of the draw and, when it came from the vertex
// shader's own fetches, the shader's per-stream strides.
const VertexDeclarationRecord* ResolveDeclaration(uint32_t address, ShaderRecord* vs, const uint32_t*& fetchStrides) {
  // Cleared first, so the caller sees strides only when the layout was implied by the shader's own
  // fetches.
  fetchStrides = nullptr;
  if (address != 0) {
    DeclarationCache& cache = Declarations();
    // A lookup that finds nothing is kept as well. It stays until another address is asked for or
    // ForgetDeclaration drops this one.
    if (cache.address != address) {
      cache.address = address;
      cache.record = FindVertexDeclarationRecord(address);
    }
    return cache.record;
  }
  // Gives a non-null declaration even without a vertex shader, so the caller's failure log then
  // names the shader as the missing part.
  if (vs == nullptr) return BuildDefaultDeclaration();
  if (const VertexDeclarationRecord* implied = BuildShaderVertexLayout(vs)) {
    fetchStrides = vs->implied_strides.data();
    return implied;
  }
  return BuildDefaultDeclaration();
}

// Whether a fur shell is left out.
bool ThinnedFurShell(const DrawParamsView& params, const DrawTargets& targets, const ShaderRecord* vs,
                     const ShaderRecord* ps) {
  if (ps == nullptr) return false;
  // Both sides must fit: 128 by 128 counts as small and takes the portrait setting, 256 by 128
  // does not.
  const bool small = targets.width <= 128 && targets.height <= 128;
  const int32_t shells = small ? drune::pavik_gpu::PortraitFurShells() : drune::pavik_gpu::FurShells();
  // A setting below 2 turns the thinning off, and draws with other pixel shaders are left alone.
  if (shells < 2 || !IsFurPixelShader(ps->hash)) return false;
  FurShellKey key;
  // With the frame in the key, the same shell drawn in the next frame has a different key.
  key.frame = TextureFrame();
  key.vertexShader = vs;
  key.pixelShader = ps;
  key.startIndex = params.startIndex;
  key.startVertex = params.startVertex;
  key.count = params.count;
  key.baseVertex = params.baseVertex;
  key.indexed = params.indexed ? 1 : 0;
  key.smallTarget = small ? 1 : 0;
  const bool drawn = FurShells().ShouldDraw(key, uint32_t(shells));
  drune::pavik_gpu::CountFurShell(drawn);
  return !drawn;
}

// The memory-export stream slots of a shader entry name stream constants
// 0 to 31 in their first word.
bool ExportsWithLowConstants(const ShaderCacheEntry* entry) {
  return entry != nullptr && entry->memExportStreamConstants[0] != 0;
}

// The draw kinds of the statistics, from the key and the block's
// alpha-test function. The kinds are read from the key, but the key holds
// the alpha function only while alpha specialisation is on and a pixel
// shader is bound; what "without alpha test" means otherwise is not given,
// so the function the draw's shaders test with, the block's, decides.
void CountDrawKinds(const PipelineKey& key, bool hasDepth, uint32_t alphaFunction, const ShaderRecord* vs,
                    const ShaderRecord* ps) {
  // The mask holds four bits for each of four targets. For example, 0x00F7 writes part of target 0
  // and the whole of target 1, so it counts as a partial write.
  const uint32_t mask = key.colorWriteMask & 0xFFFFu;
  const bool depthOnly = hasDepth && mask == 0;
  // Counts depth-only draws that still have a pixel shader bound although no alpha test or
  // alpha-to-coverage gives it a say in the depth result.
  const bool withoutAlpha =
      depthOnly && ps != nullptr && alphaFunction == kAlphaTestAlways && key.alphaToCoverage == 0;
  // Both bits 1 and 2 must be set: 0x6 counts as a depth write, while 0x2 or 0x4 alone does not.
  const bool depthWrite = (key.depthControl & 0x6u) == 0x6u;
  // Stencil counts as written only when bit 0 is set and bits 16 to 23 of the ref-mask word, taken
  // here as the write mask, are not all zero.
  const bool stencilWrite = (key.depthControl & 0x1u) != 0 && ((key.stencilRefMask >> 16) & 0xFFu) != 0;
  const bool writesNothing = mask == 0 && !ExportsWithLowConstants(vs->entry) &&
                             !ExportsWithLowConstants(ps != nullptr ? ps->entry : nullptr) && !depthWrite &&
                             !stencilWrite;
  bool writesPart = false;
  for (uint32_t i = 0; i < 4; i++) {
    const uint32_t targetMask = (mask >> (4 * i)) & 0xFu;
    if (targetMask != 0 && targetMask != 0xFu) writesPart = true;
  }
  drune::pavik_gpu::CountDrawKind(depthOnly, withoutAlpha, writesNothing, writesPart);
}

// The layout and the five descriptor sets on a new list, then the
// pipeline unless it is bound.
void BindLayoutAndPipeline(Video& video, rhi::RenderCommandList& list, rhi::RenderPipeline* pipeline) {
  CommandListState& bound = BoundState();
  // A new list starts with nothing bound. The recorded pipeline, root buffers and dynamic sets are
  // cleared along with it, or a later compare could skip a bind that this list still needs.
  if (!bound.layoutBound) {
    list.setGraphicsPipelineLayout(video.drawPath.layout.get());
    rhi::RenderDescriptorSet* textures = video.textureSet.get();
    // One texture set serves indices 0, 1, 2 and 4, and index 3 takes the samplers.
    list.setGraphicsDescriptorSet(textures, 0);
    list.setGraphicsDescriptorSet(textures, 1);
    list.setGraphicsDescriptorSet(textures, 2);
    list.setGraphicsDescriptorSet(video.samplerSet.get(), 3);
    list.setGraphicsDescriptorSet(textures, 4);
    bound.layoutBound = true;
    bound.pipeline = nullptr;
    for (auto& root : bound.rootBuffers) root = CommandListState::RootBuffer{};
    for (auto& set : bound.dynamicSets) set = CommandListState::DynamicSet{};
  }
  if (bound.pipeline != pipeline) {
    orvane::pavik_timing::PhaseTimer timer(orvane::pavik_timing::kPipelineBindPhase);
    // The draw path calls this count its submit count; the draw timing's
    // counter of the role is the pipeline binds, counted right before the
    // bind.
    orvane::pavik_timing::CountPipelineBind();
    list.setPipeline(pipeline);
    bound.pipeline = pipeline;
    // Off Direct3D 12 a pipeline bind voids the recorded blend constant. BindBlendConstant has to
    // run after this function, so that it sends the constant again even when its value is the
    // same.
    if (CachedBackend() != Backend::D3D12) bound.blendConstantValid = false;
  }
}

// The blend constant, when the pipeline blends with it.
void BindBlendConstant(const uint8_t* image, rhi::RenderCommandList& list, const PipelineKey& key) {
  float wanted[4];
  // A draw that does not blend with the constant leaves the list and the recorded value untouched,
  // so the value can still match for a later draw.
  if (!DrawBlendConstant(image, key.colorCount, key.blendControl, wanted)) return;
  CommandListState& bound = BoundState();
  if (bound.blendConstantValid && std::memcmp(bound.blendConstant, wanted, sizeof(wanted)) == 0) return;
  // On failure the record is left as it was, so a value the backend did not take is never noted as
  // set. The draw itself goes on.
  if (!SetBlendConstants(&list, wanted[0], wanted[1], wanted[2], wanted[3])) {
    static std::atomic<uint32_t> count{0};
    if (WithinLogLimit(count, 1)) PAVIK_LOG_WARN("Draws blend with the blend constant, which this backend cannot set");
    return;
  }
  std::memcpy(bound.blendConstant, wanted, sizeof(wanted));
  bound.blendConstantValid = true;
}

// The two stages' constants, the block, and on Direct3D 12 the
// fetch data and the export buffer.
void BindConstants(Backend backend, rhi::RenderCommandList& list, const UploadAllocation& vertex,
                   const UploadAllocation& pixel, const UploadAllocation& block, const UploadAllocation& fetch,
                   rhi::RenderBuffer* exportBuffer) {
  // Off Direct3D 12 the shaders get three 64-bit addresses, 24 bytes, as push constants, and the
  // same three allocations as dynamic sets. The fetch data and export buffer are not bound here;
  // the block carries their addresses, which is why it must be complete before its upload.
  if (backend != Backend::D3D12) {
    const uint64_t addresses[3] = {vertex.gpuAddress, pixel.gpuAddress, block.gpuAddress};
    list.setGraphicsPushConstants(0, addresses, 0, sizeof(addresses));
    BindDescriptorSetWithOffset(list, vertex.constantSet4112, kFirstDynamicSetIndex, uint32_t(vertex.offset));
    BindDescriptorSetWithOffset(list, pixel.constantSet4112, kFirstDynamicSetIndex + 1, uint32_t(pixel.offset));
    BindDescriptorSetWithOffset(list, block.constantSet1360, kFirstDynamicSetIndex + 2, uint32_t(block.offset));
    return;
  }
  // The last argument is the root index: 0 and 1 for the stages, 2 for the block, 3 for fetch data
  // and 4 for the export buffer.
  BindRootBuffer(list, vertex.buffer, vertex.offset, 0);
  BindRootBuffer(list, pixel.buffer, pixel.offset, 1);
  BindRootBuffer(list, block.buffer, block.offset, 2);
  BindRootBuffer(list, fetch.buffer, fetch.offset, 3);
  BindRootBuffer(list, exportBuffer, 0, 4);
}

// The GPU profile's label of the draw.
void ProfileDraw(const DrawTargets& targets, const ShaderRecord* ps, const PipelineKey& key) {
  if (!gpu_profile::ProfileActive()) return;
  // Per-shader labels can change between draws on the same targets, so a mark goes with each such
  // draw. Otherwise the draw is only counted under the label of its targets.
  const bool perShader = drune::pavik_gpu::Tuning().diag_gpu_shaders.load(std::memory_order_relaxed);
  const uint32_t label = perShader ? targets.PassProfileLabel(ps, key) : targets.TargetsProfileLabel();
  if (perShader) gpu_profile::Mark(label);
  gpu_profile::CountLabelDraw(label);
}

}  // namespace

// Swaps the tile select word and returns the old one, so a caller can put it back afterwards.
uint32_t ExchangeDrawFlags(uint32_t select) {
  const uint32_t previous = Tiling().select;
  Tiling().select = select;
  return previous;
}

// Copies the rectangles, so the caller's array need not outlive the call. A null pointer empties
// the list whatever the count says. Pointers from an earlier CurrentTileState may no longer be
// valid afterwards.
void SetTileRects(const TileRect* rects, uint32_t count) {
  std::vector<TileRect>& list = Tiling().rects;
  if (rects == nullptr) count = 0;
  list.assign(rects, rects + count);
}

// The result points into the stored list and owns nothing. It is meant for use at once, as
// ViewportFor does, not for keeping past the next SetTileRects.
TileState CurrentTileState() {
  const TilingState& state = Tiling();
  TileState tiles;
  tiles.select = state.select;
  tiles.rects = state.rects.data();
  tiles.count = uint32_t(state.rects.size());
  return tiles;
}

// Drops the cached record when its declaration goes away, so that a new declaration at the same
// guest address is looked up afresh. Other addresses leave the cache alone.
void ForgetDeclaration(uint32_t address) {
  DeclarationCache& cache = Declarations();
  if (cache.address != address) return;
  cache.address = 0;
  cache.record = nullptr;
}

// Made once on first use and kept until the process ends, so callers hold the pointer without
// owning it. The record has only what Finish gives an otherwise fresh object.
const VertexDeclarationRecord* BuildDefaultDeclaration() {
  static const std::unique_ptr<VertexDeclarationRecord> declaration = [] {
    auto record = std::make_unique<VertexDeclarationRecord>();
    record->Finish();
    return record;
  }();
  return declaration.get();
}

// Returns true when the draw was recorded and also when a fur shell was left out on purpose; false
// means a needed part was missing. A false return can come after earlier steps have updated the
// caches or bound state on the list, so each cache and the bound state must be right by itself at
// any exit.
bool RunDrawStateLocked(const uint8_t* image, const DrawCall& call, const ChainConstants* chainConstants) {
  if (image == nullptr) return false;
  orvane::pavik_timing::PhaseTimer drawTimer(orvane::pavik_timing::kDrawPhase);
  NoteTargetsDraw();
  const ChainPosition chain = CurrentChainPosition();
  const DrawParamsView params = ReadDrawParams(call);

  // Shaders and declaration.
  Video& video = Video::Get();
  const uint32_t vsAddress = Word(image, kVertexShader);
  ShaderRecord* vs = LookupShaderRecord(vsAddress, 0);
  ShaderRecord* ps = LookupShaderRecord(Word(image, kPixelShader), 1);
  const uint32_t declarationAddress = Word(image, kDeclaration);
  const uint32_t* fetchStrides = nullptr;
  const VertexDeclarationRecord* declaration = ResolveDeclaration(declarationAddress, vs, fetchStrides);
  // When both are missing the vertex shader is the one reported, with its guest address.
  if (vs == nullptr || declaration == nullptr) {
    LogUnknownDraw(vs == nullptr, vs == nullptr ? vsAddress : declarationAddress);
    return false;
  }

  // Memory-export streams and the results the draw reads.
  const ConstantSource vertexSource = MakeConstantSource(image, chainConstants, ShaderStage::kVertex);
  const ConstantSource pixelSource = MakeConstantSource(image, chainConstants, ShaderStage::kPixel);
  // One array serves both stages: the pixel shader's streams are added behind the vertex shader's
  // through the running streamCount.
  MemExportStream streams[kMaxMemExportStreams];
  uint32_t streamCount = 0;
  GatherMemExportStreams(vs->entry, vertexSource, streams, streamCount);
  if (ps != nullptr) GatherMemExportStreams(ps->entry, pixelSource, streams, streamCount);
  // Runs before any of this draw's data is read or uploaded, so results of earlier exports that it
  // uses are in place by then.
  WaitForMemExportResults(video, image, call, vs, ps, fetchStrides, declaration, streams, streamCount);

  // Command list and host shaders.
  if (!video.EnsureCommandListLocked()) return false;
  ResetCommandListState(video);
  StageCaches& stages = Stages();
  // The constant caches refer to uploads made for one command list. When the list's generation has
  // moved on they are reset, and the new generation is noted so this happens once per list.
  if (stages.generation != BoundState().generation) {
    stages.vertex.Reset();
    stages.pixel.Reset();
    stages.generation = BoundState().generation;
  }
  // These shared pointers live to the end of the draw and keep the host shaders alive while
  // PipelineInputs holds plain pointers to them.
  const std::shared_ptr<rhi::RenderShader> vsHost = GetHostShader(vs);
  const std::shared_ptr<rhi::RenderShader> psHost = ps != nullptr ? GetHostShader(ps) : nullptr;
  // A draw without a pixel shader is fine, but one whose pixel shader has no host version is given
  // up.
  if (vsHost == nullptr || (ps != nullptr && psHost == nullptr)) return false;

  // Targets and fur shells.
  DrawTargets targets;
  if (!DrawTargetsFor(image, chain, targets)) return false;
  if (ThinnedFurShell(params, targets, vs, ps)) return true;

  // The shared constant block.
  SharedConstants shared;
  // With the partial clear on, the texture and sampler words at the front are not zeroed, so
  // TextureWordsFor must write them all before the block is uploaded.
  ResetSharedConstants(shared, drune_pavik_shared_partial_clear());
  // A slot is handled if either stage fetches from it. The mask is also part of what the texture
  // cache compares.
  uint32_t textureMask = vs->entry != nullptr ? vs->entry->textureFetchConstantsUsed : 0;
  if (ps != nullptr && ps->entry != nullptr) textureMask |= ps->entry->textureFetchConstantsUsed;
  TextureWordsFor(image, chain, textureMask, targets, shared);
  for (uint32_t i = 0; i < 8; i++) shared.boolConstants[i] = Word(image, kBoolConstants + 4 * i);
  // Without a reference surface the alpha test is computed for one sample.
  const Surface* reference = targets.Reference();
  const AlphaTest alpha =
      ComputeAlphaTest(Word(image, kColorControl), device_words::Float(image, kAlphaRef),
                       drune::pavik_gpu::Tuning().alpha_to_mask_test.load(std::memory_order_relaxed), ps != nullptr,
                       reference != nullptr ? reference->samples : 1);
  shared.alphaThreshold = alpha.threshold;
  shared.alphaTestFunc = alpha.function;
  ViewportRecord viewport;
  ViewportFor(image, chain, targets, viewport);
  std::memcpy(shared.guestViewportSize, viewport.guestViewportSize, sizeof(shared.guestViewportSize));
  shared.shaderTransform = viewport.shaderTransform;
  std::memcpy(shared.shaderScale, viewport.shaderScale, sizeof(shared.shaderScale));
  std::memcpy(shared.shaderOffset, viewport.shaderOffset, sizeof(shared.shaderOffset));
  std::memcpy(shared.tileOrigin, viewport.tileOrigin, sizeof(shared.tileOrigin));
  shared.renderScale = RenderScaleOf(targets.scaleIndex);
  // Only point lists need these values; for other primitives the block keeps what the reset left
  // there.
  if (params.primitiveType == kPrimPointList) {
    WritePointSize(shared, Word(image, kPointSize), Word(image, kPointMinMax),
                   drune::pavik_gpu::Tuning().point_minmax_radius.load(std::memory_order_relaxed));
  }

  // Geometry and exported streams.
  DrawGeometry geometry;
  if (params.tessellated) {
    TessellationParams tessellation;
    // The parameters go out of the block and back in, so fields PrepareTessellation does not touch
    // keep their values from the reset.
    std::memcpy(&tessellation, shared.tessellation, sizeof(tessellation));
    if (!PrepareTessellation(image, call, geometry, tessellation)) return false;
    std::memcpy(shared.tessellation, &tessellation, sizeof(tessellation));
  } else {
    if (!PrepareGeometry(image, call, geometry)) return false;
    // The draw commands at the end pass 0 as their start vertex, so the geometry's first vertex
    // travels in the block instead.
    shared.tessellation[3] = geometry.firstVertex;
  }
  ConvertedStreamBindings exported;
  if (!ConvertExportedStreams(video, image, call, vs, fetchStrides, declaration, geometry, exported)) return false;

  // Vertex fetch data.
  uint32_t fetchMask = vs->entry != nullptr ? vs->entry->memoryFetchSlots : 0;
  // Adds the fetches bound through the declaration to the slots the vertex shader reads by itself;
  // the upload below covers the union.
  fetchMask |= GatherBoundFetches(image, call, vs, fetchStrides, declaration, shared);
  const uint64_t dumpHash = StreamDumpShaderHash();
  // A hash of 0 means no shader was chosen for the dump, so it is ruled out before the compare.
  const bool dump = dumpHash != 0 && dumpHash == vs->hash;
  UploadAllocation fetchData;
  UploadVertexFetchData(fetchData, video, image, call, fetchMask, shared, dump);
  if (dump) {
    static std::atomic<uint32_t> count{0};
    if (WithinLogLimit(count, 24)) {
      PAVIK_LOG_INFO("[fetchdump] draw: mask {:08X} fetch data {:X} bytes {} prim {} count {} tess {}", fetchMask,
                     shared.fetchDataAddress, shared.fetchDataSize, params.primitiveType, params.count,
                     params.tessellated ? 1 : 0);
    }
  }

  // Float constants.
  UploadAllocation vertexConstants;
  UploadAllocation pixelConstants;
  UploadStageConstants(vertexConstants, vertexSource, EntryConstantUse(vs->entry), stages.vertex, vs->entry);
  UploadStageConstants(pixelConstants, pixelSource, ps != nullptr ? EntryConstantUse(ps->entry) : NoConstantsUsed(),
                       stages.pixel, ps != nullptr ? ps->entry : nullptr);

  // Memory-export buffers.
  uint64_t exportOffsets[kMaxMemExportStreams] = {};
  // If the export buffers cannot be prepared the draw still runs, only without exports: the count
  // goes to 0, which skips recording results later, and the block's stream words are cleared so
  // none describes an unprepared stream.
  if (streamCount != 0 && !PrepareMemExportBuffers(video, streams, streamCount, shared, exportOffsets)) {
    streamCount = 0;
    std::memset(shared.memExportStreams, 0, sizeof(shared.memExportStreams));
  }
  // Asked for even when the draw exports nothing, since Direct3D 12 binds it at root index 4 for
  // each draw. The check below gives the draw up if there is none.
  rhi::RenderBuffer* exportBuffer = MemExportBuffer(video, 256);
  if (exportBuffer != nullptr && CachedBackend() != Backend::D3D12) {
    shared.memExportAddress = exportBuffer->getDeviceAddress();
  }

  // The block's upload.
  const UploadAllocation block = video.UploadRingForFrame().Upload(&shared, sizeof(shared), 256);
  drune::pavik_gpu::CountDraw(false);
  if (fetchData.cpu == nullptr || vertexConstants.cpu == nullptr || pixelConstants.cpu == nullptr ||
      exportBuffer == nullptr || block.cpu == nullptr) {
    return false;
  }

  // Key, draw kinds and pipeline.
  PipelineKey key;
  bool keyReused = false;
  const uint32_t colorControl = Word(image, kColorControl);
  // Bit 3 enables the test and the low three bits choose the function: 0x0C gives 4, while 0x04
  // has the enable bit clear and gives kAlphaTestAlways.
  const int32_t keyAlphaFunction = (colorControl & 0x8u) != 0 ? int32_t(colorControl & 0x7u) : int32_t(kAlphaTestAlways);
  KeyFor(image, chain, vs, ps, declaration, targets, params.primitiveType, geometry.tessellated != 0,
         keyAlphaFunction, key, keyReused);
  // Uses the function from ComputeAlphaTest, not the key's function worked out just above.
  if (DrawCountsKept()) CountDrawKinds(key, targets.depth != nullptr, alpha.function, vs, ps);
  PipelineInputs inputs;
  inputs.vertexShader = vsHost.get();
  inputs.pixelShader = psHost.get();
  inputs.layout = &declaration->layout;
  rhi::RenderPipeline* pipeline = PipelineFor(chain, keyReused, key, inputs);
  if (pipeline == nullptr) return false;

  // Bindings.
  if (!targets.BindTargets()) return false;
  rhi::RenderCommandList& list = *video.CurrentCommandList();
  const rhi::RenderViewport hostViewport{viewport.viewport[0], viewport.viewport[1], viewport.viewport[2],
                                         viewport.viewport[3], viewport.depthRange[0], viewport.depthRange[1]};
  const rhi::RenderRect scissor{viewport.scissor[0], viewport.scissor[1], viewport.scissor[2], viewport.scissor[3]};
  SetViewportAndScissor(list, hostViewport, scissor, targets.colorCount);
  BindLayoutAndPipeline(video, list, pipeline);
  BindBlendConstant(image, list, key);
  BindConstants(CachedBackend(), list, vertexConstants, pixelConstants, block, fetchData, exportBuffer);

  // The draw's account hands the stream binding the block; the binding's
  // own account takes, in its place, the table of streams the memory-export
  // conversion produced, and reads nothing of the block. The binding's
  // holds.
  bool anyExported = false;
  // One stream with a size is enough to pass the table; when no stream was converted, BindStreams
  // gets null.
  for (uint32_t size : exported.sizes) anyExported = anyExported || size != 0;
  if (!BindStreams(video, image, call, vs, vs->hash, fetchStrides, declaration->layout, declaration->layout_hash,
                   geometry, anyExported ? &exported : nullptr)) {
    return false;
  }

  // Profile, draw log and counts.
  ProfileDraw(targets, ps, key);
  if (DrawLogWanted()) {
    DrawLogDraw logged;
    logged.call = &call;
    logged.geometry = &geometry;
    logged.vertexShaderHash = vs->hash;
    logged.pixelShaderHash = ps != nullptr ? ps->hash : 0;
    logged.targets = &targets;
    logged.key = &key;
    logged.fetchDataBytes = shared.fetchDataSize;
    logged.exportCount = streamCount;
    DrawLog(logged);
  }
  CountSurfaceWrites(targets, key);
  video.CountDraw();
  // A draw counts as a rectangle list by its primitive type or by the key's expansion field, as
  // the key may ask for expansion by itself.
  const bool rectangleList = params.primitiveType == kPrimRectangleList || key.rectListExpansion != 0;
  orvane::pavik_timing::CountDrawWork(rectangleList, key.rectListExpansion != 0 && video.rectangleListGs == nullptr);

  // The draw.
  {
    orvane::pavik_timing::PhaseTimer commandTimer(orvane::pavik_timing::kDrawCommandPhase);
    if (geometry.indexed) {
      // Start index, base vertex and first instance are all passed as 0, so any offset must
      // already be in the index view.
      BindIndexBuffer(list, geometry.indexView);
      list.drawIndexedInstanced(geometry.indexCount, geometry.instanceCount, 0, 0, 0);
    } else {
      list.drawInstanced(geometry.vertexCount, geometry.instanceCount, 0, 0);
    }
    if (streamCount != 0) {
      RecordMemExportResults(video, streams, streamCount, exportOffsets);
      // Recording the results puts further work on the list after the draw. Forgetting the
      // framebuffer makes the next draw bind its targets again instead of taking them as still
      // bound.
      BoundState().framebuffer = nullptr;
    }
  }
  return true;
}

}  // namespace pavik::gpu
