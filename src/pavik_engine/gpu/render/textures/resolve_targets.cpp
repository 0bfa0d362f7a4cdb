/*
 * Makes and reuses the textures that resolves write, and records the GPU work that carries their
 * contents further. ResolveTarget finds or rebuilds the record in the guest object's table slot;
 * DepthResolveWordsTexture adds a second texture to it, which CopyDepthWords later copies into
 * sampling records. GenerateMipsLocked draws smaller levels into shared scratch targets and copies
 * them back into the destination. Work goes to the Video's current command list, and each
 * texture's layout is tracked beside it, so the stored layout must change exactly when a barrier
 * is recorded.
 */
#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/fnv_hash.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {

// Members are destroyed in reverse order, so the view and framebuffer go before the texture in the
// record that they refer to. The sampling slot stays kNoSlot until ScratchSamplingSlot is first
// asked for it.
struct ScratchEntry {
  TextureRecord record;
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
  std::unique_ptr<rhi::RenderTextureView> samplingView;
  int32_t samplingSlot = kNoSlot;
};

namespace {

// Entries are held by pointer, so a ScratchEntry handed out stays where it is when the map grows.
// No entry is ever erased.
std::unordered_map<uint64_t, std::unique_ptr<ScratchEntry>, Fnv1aHash>& ScratchTargets() {
  static std::unordered_map<uint64_t, std::unique_ptr<ScratchEntry>, Fnv1aHash> targets;
  return targets;
}

std::map<rhi::RenderFormat, std::unique_ptr<rhi::RenderPipeline>>& MipPipelines() {
  static std::map<rhi::RenderFormat, std::unique_ptr<rhi::RenderPipeline>> pipelines;
  return pipelines;
}


// Prepares a freshly made texture for drawing: the barrier comes first, then the discard declares
// the old contents worthless. Without a command list the stored layout is left as it was, so a
// later transition still records the barrier.
void MoveToColorTarget(rhi::RenderTexture* texture, rhi::RenderTextureLayout& layout) {
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  if (list == nullptr) return;
  const rhi::RenderTextureBarrier barrier{texture, rhi::RenderTextureLayout::COLOR_WRITE};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
  layout = rhi::RenderTextureLayout::COLOR_WRITE;
  list->discardTexture(texture);
}

std::unique_ptr<rhi::RenderTexture> CreateTarget(uint32_t width, uint32_t height, rhi::RenderFormat format) {
  Video& video = Video::Get();
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = format;
  desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
  std::unique_ptr<rhi::RenderTexture> texture = video.device->createTexture(desc);
  // A wrapper object can exist without a native texture behind it, so a null check alone is not
  // enough. Callers get null after the loss is reported.
  if (!IsNativeObjectPresent(texture.get())) {
    texture.reset();
    ReportDeviceLost(video.device.get());
  }
  return texture;
}

// The order of the arguments is the order of the colour targets, which must match the pipeline
// drawn with. The textures are only referred to and stay owned by their records.
std::unique_ptr<rhi::RenderFramebuffer> FramebufferOver(const rhi::RenderTexture* texture,
                                                        const rhi::RenderTexture* second = nullptr) {
  const rhi::RenderTexture* colors[] = {texture, second};
  rhi::RenderFramebufferDesc desc;
  desc.colorAttachments = colors;
  desc.colorAttachmentsCount = second != nullptr ? 2 : 1;
  return Video::Get().device->createFramebuffer(desc);
}

// Signals a texture change only when the page gets a different record, so repeated resolves into
// the same destination do not signal one each time.
void EnterIndex(TexturePageIndex& index, uint32_t page, TextureRecord* record) {
  TextureRecord*& entry = index[page];
  if (entry != record) {
    entry = record;
    NoteTextureChange();
  }
}

rhi::RenderPipeline* MipPipeline(rhi::RenderFormat format) {
  auto& pipelines = MipPipelines();
  if (auto it = pipelines.find(format); it != pipelines.end()) return it->second.get();
  Video& video = Video::Get();
  rhi::RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = video.utilityLayout.get();
  desc.vertexShader = video.presentVs.get();
  desc.pixelShader = video.textureMipPs.get();
  desc.renderTargetFormat[0] = format;
  desc.renderTargetCount = 1;
  std::unique_ptr<rhi::RenderPipeline> pipeline = video.device->createGraphicsPipeline(desc);
  if (!IsNativePipelinePresent(pipeline.get())) {
    PAVIK_LOG_ERROR("Texture mip pipeline creation failed (format {})", uint32_t(format));
    pipeline.reset();
  } else {
    pipeline->setName("pavik texture mip");
  }
  // A failed pipeline is stored as null, so it is neither retried nor logged again for that
  // format, and callers must expect null.
  return (pipelines[format] = std::move(pipeline)).get();
}

// Records a barrier only when the layout differs. With no command list `current` keeps its old
// value, because claiming the new layout would make the next call skip a barrier that was never
// recorded.
void Transition(rhi::RenderTexture* texture, rhi::RenderTextureLayout& current, rhi::RenderTextureLayout layout,
                uint32_t stage) {
  if (texture == nullptr || current == layout) return;
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  if (list == nullptr) return;
  const rhi::RenderTextureBarrier barrier{texture, layout};
  list->barriers(stage, nullptr, 0, &barrier, 1);
  current = layout;
}

// The slot is remembered only once its descriptor has been written. If the view or the slot cannot
// be had, kNoSlot is returned and the next call tries again.
int32_t ScratchSamplingSlot(ScratchEntry& s) {
  if (s.samplingSlot != kNoSlot) return s.samplingSlot;
  Video& video = Video::Get();
  rhi::RenderTextureViewDesc desc;
  desc.format = s.record.hostFormat;
  desc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  s.samplingView = s.record.texture->createTextureView(desc);
  if (s.samplingView == nullptr) return kNoSlot;
  const uint32_t slot = video.AllocateTextureSlotLocked();
  if (slot == kNoTextureSlot) return kNoSlot;
  video.WriteTextureSlot(slot, s.record.texture.get(), s.samplingView.get());
  s.samplingSlot = int32_t(slot);
  return s.samplingSlot;
}

}  // namespace

// A record is reused only while it is a resolve destination with the same identity words, host
// format and scale; otherwise it is released and made anew in the same slot. Null means a zero
// address, unreadable or unsuitable fetch words, or a failed creation.
TextureRecord* ResolveTarget(uint32_t address, rhi::RenderFormat hostFormat, uint32_t scaleIndex,
                             const uint8_t* fetchWords, bool depth, FetchConstant& fetch) {
  if (address == 0) return nullptr;
  if (fetchWords == nullptr) fetchWords = GuestToHost(address + 28);
  if (fetchWords == nullptr) return nullptr;
  fetch = ReadFetchConstant(fetchWords);
  // The low two bits of word 0 must be 2. `fetch` has already been filled by now, so callers
  // should use it only when a record is returned.
  if ((fetch[0] & 3) != 2) return nullptr;
  const FetchConstant identity = IdentityWords(fetch);
  std::unique_ptr<TextureRecord>& slot = TextureTableSlot(address);
  // A change of scale alone is enough to rebuild: a record made at index 0 does not serve a
  // resolve at index 1.
  if (slot != nullptr && !(slot->isResolveDestination && slot->identity == identity && slot->texture != nullptr &&
                           slot->hostFormat == hostFormat && slot->scaleIndex == scaleIndex)) {
    slot->ReleaseResources();
    slot.reset();
  }
  if (slot == nullptr) {
    slot = std::make_unique<TextureRecord>();
    slot->guestAddress = address;
    slot->identity = identity;
    // Set when bits 1-3 of word 3 are not zero, and never for depth.
    const bool redBlue = ((fetch[3] >> 1) & 7) != 0 && !depth;
    if (!Create(*slot, fetch, true, hostFormat, redBlue, scaleIndex, !depth)) {
      // The size is read from the record, so the message has to come before the reset. The emptied
      // slot lets the next resolve try again.
      PAVIK_LOG_ERROR("Resolve destination {:08X}: {}x{} target creation failed", address, slot->width,
                      slot->height);
      slot->ReleaseResources();
      slot.reset();
      return nullptr;
    }
    // Only a new texture is moved and discarded here; a reused one keeps its contents and its
    // tracked layout.
    MoveToColorTarget(slot->texture.get(), slot->layout);
  }
  TextureRecord& t = *slot;
  // The contents come from the GPU, so the record counts as uploaded although nothing was read
  // from guest memory.
  t.gpuWritten = true;
  t.uploaded = true;
  t.lastUseFrame = TextureFrame();
  EnterIndex(ResolveDestinationIndex(), FetchBasePage(fetch), &t);
  return &t;
}

TextureRecord* ResolveTargetFor(uint32_t address, rhi::RenderFormat hostFormat, uint32_t scaleIndex,
                                const uint8_t* fetchWords) {
  FetchConstant fetch;
  return ResolveTarget(address, hostFormat, scaleIndex, fetchWords, false, fetch);
}

// The words texture is made once per destination record and lives in it, so a record rebuilt by
// ResolveTarget starts without one and gets a new one here.
TextureRecord* DepthResolveWordsTexture(uint32_t address, uint32_t scaleIndex, const uint8_t* fetchWords) {
  FetchConstant fetch;
  TextureRecord* r = ResolveTarget(address, rhi::RenderFormat::R32_FLOAT, scaleIndex, fetchWords, true, fetch);
  if (r == nullptr) return nullptr;
  if (r->depthWords == nullptr) {
    auto w = std::make_unique<TextureRecord>();
    w->width = r->width;
    w->height = r->height;
    w->scaleIndex = r->scaleIndex;
    w->hostWidth = r->hostWidth;
    w->hostHeight = r->hostHeight;
    w->hostFormat = rhi::RenderFormat::R8G8B8A8_UNORM;
    w->mipLevels = 1;
    w->depth = 1;
    // Uses the destination's host size, since both textures are attached to one framebuffer.
    w->texture = CreateTarget(w->hostWidth, w->hostHeight, w->hostFormat);
    if (w->texture == nullptr) return nullptr;
    w->texture->setName("pavik depth resolve words");
    // One reading gives this framebuffer the words texture as its only
    // colour target; the depth resolve pass, though, draws with a pipeline
    // of two colour targets, the 32-bit float depth first and the 8:8:8:8
    // words second, and fills both the destination and its words. Over the
    // words alone that pipeline's first target would meet a texture of
    // another format and the float destination, which ordinary fetches of
    // this memory sample, would never receive the resolved depth. So the
    // framebuffer is made over the two, the float target first.
    r->depthWordsFramebuffer = FramebufferOver(r->texture.get(), w->texture.get());
    if (r->depthWordsFramebuffer == nullptr) {
      // The words texture is handed over for release after the frame. depthWords is still null, so
      // the next resolve starts again from here.
      Video::Get().ReleaseTextureAfterFrame(w->texture);
      return nullptr;
    }
    MoveToColorTarget(w->texture.get(), w->layout);
    r->depthWords = std::move(w);
  }
  EnterIndex(DepthWordsIndex(), FetchBasePage(fetch), r);
  NoteDepthResolve();
  // Counts every successful call, also for a reused record; CopyDepthWords relies on this number
  // to notice new contents.
  ++r->resolveCount;
  return r;
}

// Compares counts instead of contents: with resolveCount 3 and a source count of 2 one copy is
// recorded and 3 is stored, so the next bind returns at once. The destination must already have
// its depthWords.
void CopyDepthWords(TextureRecord& n, TextureRecord& r) {
  if (n.depthWordsSource == r.resolveCount) return;
  // A sampling record whose texture could not be made has nothing to copy
  // into, and a bind without an open command list nothing to record the
  // copy on: the copy is left for a later bind (the source count stays
  // behind) instead of being recorded through nothing.
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  if (n.texture == nullptr || list == nullptr) return;
  NoteTextureChange();
  TextureRecord& w = *r.depthWords;
  Transition(w.texture.get(), w.layout, rhi::RenderTextureLayout::COPY_SOURCE, rhi::RenderBarrierStage::COPY);
  TransitionTexture(n, rhi::RenderTextureLayout::COPY_DEST);
  rhi::RenderBox box;
  // The region is the sampling record's own guest size brought to its scale, measured from the top
  // left corner of the words texture.
  box.right = int32_t(ScaleGuestSize(n.width, n.scaleIndex));
  box.bottom = int32_t(ScaleGuestSize(n.height, n.scaleIndex));
  box.back = 1;
  list->copyTextureRegion(rhi::RenderCopyLocation::Subresource(n.texture.get(), 0, 0),
                          rhi::RenderCopyLocation::Subresource(w.texture.get(), 0, 0), 0, 0, 0, &box);
  // Stored only after the copy is recorded, so that an early return above leaves the copy due.
  n.depthWordsSource = r.resolveCount;
  n.uploaded = true;
}

ScratchEntry* ScratchTarget(rhi::RenderFormat format, uint32_t width, uint32_t height) {
  // Height takes bits 0-19, width bits 20-39 and the format the bits above. Keys are distinct as
  // long as both sizes stay below 2^20 = 1048576.
  const uint64_t key = uint64_t(format) << 40 | uint64_t{width} << 20 | height;
  auto& targets = ScratchTargets();
  if (auto it = targets.find(key); it != targets.end() && it->second != nullptr) return it->second.get();
  auto s = std::make_unique<ScratchEntry>();
  s->record.hostFormat = format;
  s->record.width = s->record.hostWidth = width;
  s->record.height = s->record.hostHeight = height;
  s->record.mipLevels = 1;
  s->record.depth = 1;
  s->record.texture = CreateTarget(width, height, format);
  // Nothing enters the map on failure, so a later call tries to make the target again.
  if (s->record.texture == nullptr) return nullptr;
  s->record.texture->setName("pavik scratch target");
  s->framebuffer = FramebufferOver(s->record.texture.get());
  if (s->framebuffer == nullptr) return nullptr;
  MoveToColorTarget(s->record.texture.get(), s->record.layout);
  return (targets[key] = std::move(s)).get();
}

TextureRecord& ScratchRecord(ScratchEntry& entry) { return entry.record; }

// Builds a chain in which level 1 samples the destination itself and each further level samples
// the scratch target drawn before it. Copies into the destination wait until all draws are
// recorded.
void GenerateMipsLocked(TextureRecord& t, const MipRect& rect) {
  Video& video = Video::Get();
  rhi::RenderCommandList* list = video.CurrentCommandList();
  if (t.texture == nullptr || list == nullptr || t.extraMips == 0 || video.textureMipPs == nullptr) return;
  rhi::RenderPipeline* pipeline = MipPipeline(t.hostFormat);
  if (pipeline == nullptr) return;
  if (t.secondSlot == kNoSlot) {
    rhi::RenderTextureViewDesc desc = t.viewDesc;
    // The view is cut to a single level and kept in the record for later calls.
    desc.mipLevels = 1;
    t.secondView = t.texture->createTextureView(desc);
    if (t.secondView == nullptr) return;
    const uint32_t slot = video.AllocateTextureSlotLocked();
    if (slot == kNoTextureSlot) return;
    video.WriteTextureSlot(slot, t.texture.get(), t.secondView.get());
    t.secondSlot = int32_t(slot);
  }
  static const uint32_t profileLabel = gpu_profile::InternString("resolve host mip levels");
  gpu_profile::Mark(profileLabel);
  // At most three levels are made, which is also the size of `levels` below.
  const uint32_t n = std::min(t.extraMips, 3u);
  const uint32_t a = 1u << n;
  // Widens the rectangle to multiples of 2^n, so its edges fall on whole texels at each level;
  // right and bottom become inclusive. With n = 3, left 5 and right 13 become 0 and 15. A right
  // edge of 0 wraps to the largest value, and the addition below wraps it back to an empty level.
  const uint32_t left = rect.left / a * a, top = rect.top / a * a;
  const uint32_t right = (rect.right + a - 1) / a * a - 1, bottom = (rect.bottom + a - 1) / a * a - 1;
  TransitionTexture(t, rhi::RenderTextureLayout::SHADER_READ);

  struct Level {
    ScratchEntry* scratch;
    uint32_t left, top, right, bottom;
  };
  Level levels[3];
  uint32_t made = 0;
  int32_t sourceSlot = t.secondSlot;
  for (uint32_t l = 1; l <= n; ++l) {
    const uint32_t wl = std::max(t.hostWidth >> l, 1u), hl = std::max(t.hostHeight >> l, 1u);
    // Left and top are shifted down, right and bottom become exclusive again, and all are clamped
    // to the level size. An inclusive right of 15 gives 8, 4 and 2 for levels 1 to 3; at a host
    // width of 12, level 1 is clamped to 6.
    Level level{nullptr, std::min(wl, left >> l), std::min(hl, top >> l), std::min(wl, (right + (1u << l)) >> l),
                std::min(hl, (bottom + (1u << l)) >> l)};
    if (level.left >= level.right || level.top >= level.bottom) break;
    level.scratch = ScratchTarget(t.hostFormat, wl, hl);
    if (level.scratch == nullptr) break;
    // Every earlier level was made or the loop would have ended, so levels[made - 1] is the target
    // just drawn, which this draw samples.
    if (l > 1) {
      ScratchEntry& previous = *levels[made - 1].scratch;
      Transition(previous.record.texture.get(), previous.record.layout, rhi::RenderTextureLayout::SHADER_READ,
                 rhi::RenderBarrierStage::GRAPHICS);
    }
    ScratchEntry& s = *level.scratch;
    // Scratch targets are shared by format and size, so an earlier call may have left this one as
    // a copy source.
    Transition(s.record.texture.get(), s.record.layout, rhi::RenderTextureLayout::COLOR_WRITE,
               rhi::RenderBarrierStage::GRAPHICS);
    list->setFramebuffer(s.framebuffer.get());
    list->setGraphicsPipelineLayout(video.utilityLayout.get());
    list->setPipeline(pipeline);
    list->setGraphicsDescriptorSet(video.textureSet.get(), 0);
    list->setGraphicsDescriptorSet(video.samplerSet.get(), 1);
    // The viewport spans the whole level, and the scissor alone limits the draw to the rectangle.
    // Shrinking the viewport instead would squeeze the full image into it.
    const rhi::RenderViewport viewport{0.0f, 0.0f, float(wl), float(hl), 0.0f, 1.0f};
    list->setViewports(&viewport, 1);
    const rhi::RenderRect scissor{int32_t(level.left), int32_t(level.top), int32_t(level.right),
                                  int32_t(level.bottom)};
    list->setScissors(&scissor, 1);
    const UtilityPush push{{1.0f, 1.0f}, {0.0f, 0.0f}, uint32_t(sourceSlot), 1, 2.0f, 0};
    list->setGraphicsPushConstants(0, &push, 0, sizeof(push));
    list->drawInstanced(3, 1, 0, 0);
    levels[made++] = level;
    sourceSlot = ScratchSamplingSlot(s);
    // A level whose sampling view or slot could not be made ends the chain
    // here: the next level would otherwise sample bindless slot -1, past the
    // end of the texture table. The levels made so far are still copied.
    if (sourceSlot == kNoSlot) break;
  }

  // Must follow the draws, because level 1 samples this texture as a shader resource.
  TransitionTexture(t, rhi::RenderTextureLayout::COPY_DEST);
  for (uint32_t i = 0; i < made; ++i) {
    const Level& level = levels[i];
    ScratchEntry& s = *level.scratch;
    Transition(s.record.texture.get(), s.record.layout, rhi::RenderTextureLayout::COPY_SOURCE,
               rhi::RenderBarrierStage::COPY);
    rhi::RenderBox box;
    box.left = int32_t(level.left);
    box.top = int32_t(level.top);
    box.right = int32_t(level.right);
    box.bottom = int32_t(level.bottom);
    box.back = 1;
    // levels[0] holds mip 1, hence i + 1. The destination position equals the box origin, so
    // texels keep their place and those outside the rectangle stay untouched.
    list->copyTextureRegion(rhi::RenderCopyLocation::Subresource(t.texture.get(), i + 1, 0),
                            rhi::RenderCopyLocation::Subresource(s.record.texture.get(), 0, 0), level.left, level.top,
                            0, &box);
  }
  // Returns the destination to the sampled layout even when no level was made.
  TransitionTexture(t, rhi::RenderTextureLayout::SHADER_READ);
}

}  // namespace pavik::gpu
