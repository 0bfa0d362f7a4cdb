/*
 * Resolves the surface addresses in a device image to host surfaces and makes their framebuffer
 * current. GatherTargets fills a DrawTargets, and BindTargets then transitions its surfaces, finds
 * a framebuffer and sets it unless BoundState already holds it. Between those two caches sits
 * g_lookup, a single remembered lookup that spares consecutive draws on the same targets a
 * framebuffer search. The label methods name the same targets for the GPU profile, building each
 * text once and then returning its interned id.
 */
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"

#include <string>
#include <unordered_map>

#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {
namespace {

// The framebuffer lookup taken over by the following draws on the same
// targets, valid while neither generation moved on.
struct RememberedLookup {
  bool valid = false;
  Surface* colors[4] = {};
  uint32_t colorCount = 0;
  Surface* depth = nullptr;
  uint64_t surfaceGeneration = 0;
  uint64_t framebufferGeneration = 0;
  rhi::RenderFramebuffer* framebuffer = nullptr;
};

RememberedLookup g_lookup;
uint64_t g_drawsSinceChange = 0;
uint32_t g_mixedScaleWarnings = 0;
uint32_t g_reuseMismatchWarnings = 0;

bool Matches(const RememberedLookup& lookup, const DrawTargets& targets) {
  // Equal pointers are not enough: a step in either generation drops the entry. A null framebuffer
  // never matches, so a failed lookup is tried again on the next draw.
  if (!lookup.valid || lookup.framebuffer == nullptr || lookup.colorCount != targets.colorCount ||
      lookup.depth != targets.depth || lookup.surfaceGeneration != SurfaceGeneration() ||
      lookup.framebufferGeneration != FramebufferChangeCount()) {
    return false;
  }
  // The counts are equal by now, so comparing the first colorCount entries covers both sides.
  for (uint32_t i = 0; i < targets.colorCount; ++i) {
    if (lookup.colors[i] != targets.colors[i]) return false;
  }
  return true;
}

void Remember(const DrawTargets& targets, rhi::RenderFramebuffer* framebuffer) {
  g_lookup = RememberedLookup{};
  g_lookup.valid = true;
  for (uint32_t i = 0; i < targets.colorCount; ++i) g_lookup.colors[i] = targets.colors[i];
  g_lookup.colorCount = targets.colorCount;
  g_lookup.depth = targets.depth;
  // Both counters are read after the caller's lookup, so a step made during that lookup does not
  // make the new entry stale at once.
  g_lookup.surfaceGeneration = SurfaceGeneration();
  g_lookup.framebufferGeneration = FramebufferChangeCount();
  g_lookup.framebuffer = framebuffer;
}

rhi::RenderFramebuffer* FindFramebuffer(const DrawTargets& targets) {
  // Both settings are read on the first call and then fixed for the process; later changes have no
  // effect here.
  static const bool reuse = drune_pavik_chain_reuse();
  static const bool verify = reuse && drune_pavik_chain_reuse_verify();
  if (reuse && Matches(g_lookup, targets)) {
    if (!verify) return g_lookup.framebuffer;
    rhi::RenderFramebuffer* found = GetFramebufferLocked(targets.colorCount, targets.colors, targets.depth);
    // In verify mode the fresh lookup is what gets returned, and g_lookup stays as it was, so the
    // same mismatch can warn again until the limit of 8.
    if (found != g_lookup.framebuffer && g_reuseMismatchWarnings < 8) {
      ++g_reuseMismatchWarnings;
      PAVIK_LOG_WARN("drune_pavik_chain_reuse_verify: the reused framebuffer differs from the one looked up");
    }
    return found;
  }
  rhi::RenderFramebuffer* found = GetFramebufferLocked(targets.colorCount, targets.colors, targets.depth);
  if (reuse) Remember(targets, found);
  return found;
}

void TraceTargetChange(const DrawTargets& targets) {
  const Surface* c0 = targets.colorCount > 0 ? targets.colors[0] : nullptr;
  const Surface* c1 = targets.colorCount > 1 ? targets.colors[1] : nullptr;
  const Surface* d = targets.depth;
  PAVIK_LOG_INFO(
      "[trace] targets: {} draws before; now {} colour {:08X} {:08X} ({}x{} fmt {} samples {}), depth {:08X} "
      "({}x{} samples {})",
      g_drawsSinceChange, targets.colorCount, c0 ? c0->guestAddress : 0, c1 ? c1->guestAddress : 0,
      c0 ? c0->width : 0, c0 ? c0->height : 0, c0 ? uint32_t(c0->format) : 0, c0 ? c0->samples : 0,
      d ? d->guestAddress : 0, d ? d->width : 0, d ? d->height : 0, d ? d->samples : 0);
  g_drawsSinceChange = 0;
}

}  // namespace

bool GatherTargets(const uint8_t* image, DrawTargets& targets) {
  targets = DrawTargets{};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t address = device_words::Word(image, device_words::kRenderTargets + 4 * i);
    // Stopping at the first gap keeps colors[0] to colors[colorCount - 1] non-null, which the
    // loops in this file rely on. With targets 0 and 2 set but 1 empty, colorCount is 1 and target
    // 2 is ignored.
    if (address == 0) break;
    Surface* surface = GetHostSurface(address);
    if (surface == nullptr || surface->isDepth) break;
    targets.colors[targets.colorCount++] = surface;
  }
  const uint32_t depthAddress = device_words::Word(image, device_words::kDepthSurface);
  if (depthAddress != 0) {
    Surface* surface = GetHostSurface(depthAddress);
    // An unknown or non-depth surface leaves depth null, which is a failure only when there is no
    // colour target either.
    if (surface != nullptr && surface->isDepth) targets.depth = surface;
  }
  const Surface* reference = targets.Reference();
  if (reference == nullptr) return false;
  targets.width = int32_t(reference->width);
  targets.height = int32_t(reference->height);
  targets.scaleIndex = reference->scaleIndex;
  if (targets.colorCount > 1) {
    for (uint32_t i = 1; i < targets.colorCount; ++i) {
      // Target 0's scale stands for the whole draw. A differing target causes at most one warning
      // per call and 8 in total, and the gather still succeeds.
      if (targets.colors[i]->scaleIndex == targets.scaleIndex) continue;
      if (g_mixedScaleWarnings < 8) {
        ++g_mixedScaleWarnings;
        PAVIK_LOG_WARN("Draw binds color targets of different render scales ({}x{} at {:.3g}x)", targets.width,
                       targets.height, ResolutionScaleFor(targets.scaleIndex).factor());
      }
      break;
    }
  }
  // The size word stores width minus 1 from bit 18 up and height minus 1 in bits 3 to 17. For
  // 0x13FC1678 these are 1279 and 719, giving 1280x720.
  targets.requestedWidth = int32_t(reference->sizeWord >> 18) + 1;
  targets.requestedHeight = int32_t((reference->sizeWord >> 3) & 0x7FFF) + 1;
  return true;
}

void NoteTargetsDraw() { ++g_drawsSinceChange; }

void ResetTargetsDrawCount() { g_drawsSinceChange = 0; }

bool DrawTargets::BindTargets() const {
  if (gpu_profile::ProfileActive() && !drune::pavik_gpu::Tuning().diag_gpu_shaders.load(std::memory_order_relaxed)) {
    gpu_profile::Mark(TargetsProfileLabel());
  }
  // Transitions come before the check for an unchanged framebuffer, since a surface can have left
  // its target layout while its framebuffer stayed bound.
  for (uint32_t i = 0; i < colorCount; ++i) TransitionSurface(colors[i], rhi::RenderTextureLayout::COLOR_WRITE);
  if (depth != nullptr) TransitionSurface(depth, rhi::RenderTextureLayout::DEPTH_WRITE);
  rhi::RenderFramebuffer* framebuffer = FindFramebuffer(*this);
  if (framebuffer == nullptr) return false;
  CommandListState& bound = BoundState();
  // A reset for a new command list sets the remembered framebuffer to null, so the first bind
  // after it always reaches setFramebuffer.
  if (framebuffer == bound.framebuffer) return true;
  if (drune::pavik_gpu::TraceActive()) TraceTargetChange(*this);
  Video& video = Video::Get();
  video.CurrentCommandList()->setFramebuffer(framebuffer);
  bound.framebuffer = framebuffer;
  return true;
}

uint32_t DrawTargets::TargetsProfileLabel() const {
  Surface* reference = Reference();
  if (reference == nullptr) return 0;
  static constexpr const char* kKinds[3] = {"color", "color+depth", "depth"};
  const uint32_t kind = colorCount == 0 ? 2 : (depth != nullptr ? 1 : 0);
  // The draw path's account of a surface gives it three cached label ids,
  // one per kind; the surface record's own account has two fields for the
  // target binding's per-surface state. The record's holds: a colour
  // surface is the reference of kinds 0 and 1 only, a depth surface of
  // kind 2 only, so kind 2 shares the first field and each text is still
  // built and interned once per surface and kind.
  int32_t& cached = kind == 1 ? reference->targetState1 : reference->targetState0;
  // A negative value marks a label not built yet; from then on the field holds the interned id.
  if (cached < 0) {
    const std::string text =
        fmt::format("draws {}x{} {}", reference->ScaledWidth(), reference->ScaledHeight(), kKinds[kind]);
    cached = int32_t(gpu_profile::InternString(text));
  }
  return uint32_t(cached);
}

uint32_t DrawTargets::PassProfileLabel(const ShaderRecord* pixelShader, const PipelineKey& key) const {
  // Kept for the life of the process, so the text is formatted on the first draw with a given key
  // and later draws cost a lookup.
  static std::unordered_map<uint64_t, uint32_t> labels;
  const uint32_t targetsLabel = TargetsProfileLabel();
  // The mask keeps the factors and blend operations of colour and alpha and drops bits 13 to 15
  // and 29 to 31. 0x00010001 is source one, destination zero with operation 0, which writes the
  // source unchanged; 0x07060706 differs from it and counts as blended.
  const bool blended = key.colorCount > 0 && (key.blendControl[0] & 0x1FFF1FFFu) != 0x00010001u;
  // Without a pixel shader the blend bit still enters the key but not the text, so two keys can
  // carry the same text.
  const uint64_t labelKey = (uint64_t{targetsLabel} << 44) ^
                            (pixelShader != nullptr ? pixelShader->hash : 0x5A5A5A5Aull) ^ (uint64_t{blended} << 63);
  const auto found = labels.find(labelKey);
  if (found != labels.end()) return found->second;
  const std::string& targetsText = gpu_profile::LabelName(targetsLabel);
  const std::string text =
      pixelShader != nullptr
          ? fmt::format("{} | PS {:016X}{}", targetsText, pixelShader->hash, blended ? " blended" : "")
          : fmt::format("{} | no pixel shader", targetsText);
  const uint32_t id = gpu_profile::InternString(text);
  labels.emplace(labelKey, id);
  return id;
}

}  // namespace pavik::gpu
