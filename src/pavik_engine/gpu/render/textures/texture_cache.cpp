/*
 * Keeps the host textures made for guest texture objects in a table keyed by guest address, and
 * decides when their data is uploaded again and when they are released. Binds reach a record
 * through TextureTableSlot, where a small memo of pointers saves most table lookups; entries leave
 * through EraseTexture, which must clear that memo. AdvanceTextureFrame drives the clock by which
 * idle time and hash periods are measured, then drains queued invalidations and runs the evictions
 * when due. Only the invalidation queue has its own lock; the table, memo and counters rely on the
 * caller holding the device mutex.
 */
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "rhi/rhi_formats.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/textures/texture_hash.h"
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kSlotWatermark = kBindlessTextureCount * 3 / 4;  // 6,144
// Periods and ages here count frames. A guest texture last used at frame 1000 counts as cold from
// frame 1120 and as idle from frame 1600.
constexpr uint64_t kIdlePeriod = 120;
constexpr uint64_t kColdPeriod = 32;
constexpr uint64_t kIdleFrames = 600;
constexpr uint64_t kColdFrames = 120;
// Resolve destinations get longer because a bind does not refresh them from guest memory.
constexpr uint64_t kGpuWrittenIdleFrames = 3600;
constexpr uint64_t kRecentInvalidationFrames = 8;
constexpr uint64_t kPeriodicHashFrames = 30;
constexpr uint32_t kColdMessageLimit = 32;

// A direct-mapped memo entry. The pointer leads into the table, so it relies on elements staying
// in place while the table grows, as they do in std::unordered_map, and dies when the entry is
// erased.
struct TextureMemoEntry {
  uint32_t address = 0;
  std::unique_ptr<TextureRecord>* slot = nullptr;
};

uint64_t g_frame = 0;
uint64_t g_changes = 0;
uint64_t g_depthResolves = 0;
std::array<TextureMemoEntry, 1024> g_texture_memo;
uint32_t g_coldMessages = 0;

struct InvalidationQueue {
  std::mutex mutex;
  std::vector<uint32_t> addresses;
};

InvalidationQueue& Invalidations() {
  static InvalidationQueue queue;
  return queue;
}

// The top 10 bits of the 32-bit product give an index from 0 to 1023, matching the memo's 1024
// entries.
uint32_t MemoIndex(uint32_t address) { return (address * kFibonacciHashMultiplier) >> 22; }

void ForgetMemo(uint32_t address) {
  TextureMemoEntry& entry = g_texture_memo[MemoIndex(address)];
  // Two addresses can share an index, so the entry is cleared only if it belongs to this one. A
  // stale entry would make TextureTableSlot return a destroyed element.
  if (entry.slot != nullptr && entry.address == address) entry = {};
}

// Erases the entry of `address`, releasing its record if it has one.
void EraseTexture(TextureTable::iterator it) {
  // Resources go first, as the defaulted destructor hands nothing over for release after the
  // frame; the memo is cleared while the iterator's key is still valid.
  if (it->second != nullptr) it->second->ReleaseResources();
  ForgetMemo(it->first);
  Textures().erase(it);
}

// Table entries without a record, and records not used for `idleFrames`
// (resolve destinations for 3,600, or never while the keep rule is on).
std::vector<uint32_t> CollectIdle(uint64_t idleFrames) {
  const bool keep = drune::pavik_gpu::Tuning().keep_gpu_written.load(std::memory_order_relaxed);
  // Addresses are gathered first and erased later, because erasing an entry inside the loop would
  // invalidate its iterator.
  std::vector<uint32_t> collected;
  for (const auto& [address, record] : Textures()) {
    if (record == nullptr) {
      collected.push_back(address);
      continue;
    }
    if (record->gpuWritten && keep) continue;
    const uint64_t limit = record->gpuWritten ? kGpuWrittenIdleFrames : idleFrames;
    if (g_frame - record->lastUseFrame >= limit) collected.push_back(address);
  }
  return collected;
}

uint32_t EvictAddresses(const std::vector<uint32_t>& addresses) {
  uint32_t released = 0;
  for (uint32_t address : addresses) {
    auto it = Textures().find(address);
    if (it == Textures().end()) continue;
    // Entries without a record are erased too but not counted, so the result can be zero although
    // the table shrank.
    released += it->second != nullptr ? 1 : 0;
    EraseTexture(it);
  }
  return released;
}

constexpr uint64_t kMegabyte = 1u << 20;

void EvictIdleTexturesLocked() {
  Video& video = Video::Get();
  const uint32_t used = video.UsedTextureSlotCount();
  VideoMemoryInfo memory;
  // Above the slot watermark eviction goes ahead without asking about memory. Below it, usage must
  // reach 85% of the budget, 6,800 of 8,000 MB for example; an unknown budget evicts nothing.
  if (used < kSlotWatermark) {
    memory = QueryVideoMemory(video.device.get());
    if (!memory.valid || memory.localBudget == 0 || double(memory.localUsage) < 0.85 * double(memory.localBudget)) {
      return;
    }
  }
  const uint32_t released = EvictAddresses(CollectIdle(kIdleFrames));
  if (released == 0) return;
  // Tests the count taken before the eviction, so the message names the real cause and reads the
  // memory figures only when they were queried.
  if (used < kSlotWatermark) {
    PAVIK_LOG_WARN("Textures: video memory near its budget ({} of {} MB); {} idle host textures released",
                   memory.localUsage / kMegabyte, memory.localBudget / kMegabyte, released);
  } else {
    PAVIK_LOG_WARN("Textures: bindless table nearly full; {} idle host textures released ({} of {} slots in use)",
                   released, video.UsedTextureSlotCount(), kBindlessTextureCount);
  }
}

void EvictColdTexturesLocked() {
  const uint64_t reserve = drune::pavik_gpu::TexturesReserveBytes();
  // A reserve of zero turns this pass off.
  if (reserve == 0) return;
  Video& video = Video::Get();
  const uint32_t used = video.UsedTextureSlotCount();
  VideoMemoryInfo memory;
  if (used < kSlotWatermark) {
    memory = QueryVideoMemory(video.device.get());
    if (!memory.valid || memory.localBudget == 0) return;
    // Usage can exceed the budget; the clamp keeps the unsigned subtraction from wrapping to a
    // huge remainder. With 3,700 of 4,000 MB used, 300 MB are left, and a 512 MB reserve triggers
    // the eviction.
    const uint64_t left = memory.localBudget > memory.localUsage ? memory.localBudget - memory.localUsage : 0;
    if (left >= reserve) return;
  }
  const uint32_t released = EvictAddresses(CollectIdle(kColdFrames));
  drune::pavik_gpu::AddTexturesReleasedUnderReserve(released);
  // The limit silences only the log; releases and their statistic carry on.
  if (released == 0 || g_coldMessages >= kColdMessageLimit) return;
  ++g_coldMessages;
  if (used < kSlotWatermark) {
    const uint64_t left = memory.localBudget > memory.localUsage ? memory.localBudget - memory.localUsage : 0;
    PAVIK_LOG_WARN(
        "Textures: {} MB of the GPU memory budget left ({} of {} MB used), under the {} MB reserve "
        "(drune_pavik_memory_policy); {} cold host textures released",
        left / kMegabyte, memory.localUsage / kMegabyte, memory.localBudget / kMegabyte, reserve / kMegabyte,
        released);
  } else {
    PAVIK_LOG_WARN(
        "Textures: bindless table three quarters full (drune_pavik_memory_policy); {} cold host textures released "
        "({} of {} slots in use)",
        released, video.UsedTextureSlotCount(), kBindlessTextureCount);
  }
}

// Searches by record, not by page, so a page since taken over by another record keeps its entry.
void EraseFromIndex(TexturePageIndex& index, const TextureRecord* record) {
  std::erase_if(index, [record](const auto& entry) { return entry.second == record; });
}

void ReleaseKeyedViews(Video& video, std::vector<KeyedView>& views) {
  for (KeyedView& entry : views) {
    if (entry.slot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(entry.slot));
    video.ReleaseTextureViewAfterFrame(entry.view);
  }
  views.clear();
}

void ReleaseSlot(Video& video, int32_t& slot) {
  if (slot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(slot));
  // Resetting the slot keeps a second release from returning the same slot twice.
  slot = kNoSlot;
}

}  // namespace

uint64_t TextureFrame() { return g_frame; }
uint64_t TextureChangeCount() { return g_changes; }
void NoteTextureChange() { ++g_changes; }
uint64_t DepthResolveChangeCount() { return g_depthResolves; }
void NoteDepthResolve() { ++g_depthResolves; }

TextureTable& Textures() {
  static TextureTable table = [] {
    TextureTable t(8);
    t.max_load_factor(1.0f);
    return t;
  }();
  return table;
}

// The page indexes hold plain pointers without ownership. ReleaseResources has to remove a record
// from them before it is destroyed, or a bind would follow a dangling pointer.
TexturePageIndex& ResolveDestinationIndex() {
  static TexturePageIndex index;
  return index;
}

TexturePageIndex& DepthWordsIndex() {
  static TexturePageIndex index;
  return index;
}

// Masks out the bits that do not tell records apart. Word 3 keeps bits 0-18, so the swizzle and
// exponent adjust count: a guest texture bound with another swizzle gets a new record, while a
// change only in the dropped bits reuses the old one.
FetchConstant IdentityWords(const FetchConstant& f) {
  return {f[0] & 0xFFC003FEu, f[1], f[2], f[3] & 0x0007FFFFu, f[4] & 0x000003FCu, f[5] & 0xFFFFFE00u};
}

TextureRecord::~TextureRecord() = default;

// Has to run before a record is destroyed. Handles go to the Video for release after the frame
// rather than at once, the views and framebuffers ahead of the texture they refer to.
void TextureRecord::ReleaseResources() {
  Video& video = Video::Get();
  NoteTextureChange();
  UnlinkResolve();
  ReleaseSlot(video, slot);
  ReleaseKeyedViews(video, swizzleViews);
  ReleaseSlot(video, secondSlot);
  video.ReleaseTextureViewAfterFrame(secondView);
  video.ReleaseFramebufferAfterFrame(targetFramebuffer);
  video.ReleaseTextureViewAfterFrame(view);
  video.ReleaseTextureAfterFrame(texture);
  if (depthWords != nullptr) {
    ReleaseKeyedViews(video, depthWordsViews);
    video.ReleaseFramebufferAfterFrame(depthWordsFramebuffer);
    // The depth words are a record of their own, so this recurses; the index entry erased below
    // points to the owner, not to them.
    depthWords->ReleaseResources();
    depthWords.reset();
    EraseFromIndex(DepthWordsIndex(), this);
  }
  if (isResolveDestination) EraseFromIndex(ResolveDestinationIndex(), this);
}

void TextureRecord::UnlinkResolve() {
  if (linkedSurface == nullptr) return;
  if (linkedSurface->linkedTextures > 0) --linkedSurface->linkedTextures;
  linkedSurface = nullptr;
}

TextureRecord* FindTexture(uint32_t address) {
  auto it = Textures().find(address);
  return it != Textures().end() ? it->second.get() : nullptr;
}

// An unknown address gets an empty entry for the caller to fill; CollectIdle sweeps up those left
// empty. The reference holds only until that entry is erased, so it must not be kept across an
// eviction.
std::unique_ptr<TextureRecord>& TextureTableSlot(uint32_t address) {
  TextureMemoEntry& entry = g_texture_memo[MemoIndex(address)];
  if (entry.slot != nullptr && entry.address == address) return *entry.slot;
  std::unique_ptr<TextureRecord>& slot = Textures()[address];
  entry = {address, &slot};
  return slot;
}

void QueueTextureInvalidation(uint32_t address) {
  InvalidationQueue& queue = Invalidations();
  std::lock_guard lock(queue.mutex);
  queue.addresses.push_back(address);
}

void DrainTextureInvalidations() {
  std::vector<uint32_t> addresses;
  {
    InvalidationQueue& queue = Invalidations();
    std::lock_guard lock(queue.mutex);
    // Swapping under the lock and working outside it keeps queueing threads waiting only briefly.
    addresses.swap(queue.addresses);
  }
  for (uint32_t address : addresses) {
    // Addresses without a record are dropped. Duplicates do no harm, as they set the same values
    // again.
    if (TextureRecord* record = FindTexture(address)) {
      record->invalidated = true;
      record->invalidationFrame = g_frame;
      record->dynamic = true;
    }
  }
}

void AdvanceTextureFrame() {
  // The frame moves first, so drained invalidations carry the new number. At frame 480, a multiple
  // of both 120 and 32, the idle pass runs before the cold one.
  ++g_frame;
  DrainTextureInvalidations();
  if (g_frame % kIdlePeriod == 0) EvictIdleTexturesLocked();
  if (g_frame % kColdPeriod == 0) EvictColdTexturesLocked();
}

void ReleaseTexture(uint32_t address) {
  auto it = Textures().find(address);
  if (it == Textures().end()) return;
  EraseTexture(it);
}

// Picks how closely to watch the guest data. A record not yet uploaded, or whose upload failed,
// uploads on each call; dynamic ones follow invalidations, volatile ones upload without comparing,
// and the rest are hashed on each call.
void UpdateTexture(TextureRecord& r, const FetchConstant& fetch) {
  DrainTextureInvalidations();
  auto hash = [&] { return CheckedHash(fetch, r, false); };
  auto upload = [&] { r.uploaded = UploadTexture(r, fetch, true); };
  if (!r.uploaded) {
    r.storedHash = hash();
    upload();
    r.hashFrame = g_frame;
  } else {
    const bool periodic = g_frame - r.hashFrame >= kPeriodicHashFrames;
    if (r.dynamic) {
      if (r.invalidated) {
        r.storedHash = hash();
        upload();
      } else {
        // After an invalidation at frame 100, calls through frame 107 compare hashes each time,
        // later ones only once 30 frames have passed since the last periodic check. A change found
        // outside the recent window ends the dynamic state.
        const bool recent = g_frame - r.invalidationFrame < kRecentInvalidationFrames;
        if (recent || periodic) {
          const uint64_t h = hash();
          if (h != r.storedHash) {
            r.storedHash = h;
            upload();
            r.dynamic = recent;
          }
          if (periodic) r.hashFrame = g_frame;
        }
      }
    } else if (r.volatileData) {
      // The periodic hash can end the volatile state, but this call still uploads.
      if (periodic) {
        const uint64_t h = hash();
        r.volatileData = h != r.storedHash;
        r.changeStreak = 0;
        r.storedHash = h;
        r.hashFrame = g_frame;
      }
      upload();
      drune::pavik_gpu::CountTextureHash(uint64_t{r.baseSize} + r.mipSize, 1);
    } else {
      const uint64_t h = hash();
      if (h == r.storedHash) {
        r.changeStreak = 0;
      } else {
        r.storedHash = h;
        upload();
        // One change only starts the streak; a second at the next check makes the record volatile,
        // and an unchanged hash between them resets it.
        r.volatileData = r.changeStreak >= 1;
        ++r.changeStreak;
        r.hashFrame = g_frame;
      }
    }
  }
  r.invalidated = false;
}

uint64_t TextureRecordBytes(const TextureRecord& r) {
  if (r.texture == nullptr) return 0;
  const uint32_t format = uint32_t(r.hostFormat);
  const bool blocks = format >= 54 && format <= 74;
  // Block formats are measured in 4x4 blocks, rounded up: a width of 30 gives (30 + 3) >> 2 = 8
  // blocks.
  const uint32_t g = blocks ? 3 : 0, s = blocks ? 2 : 0;
  const bool volume = r.dimensionKind == TextureKind::k3DOrArray && !r.stacked;
  uint64_t total = 0;
  for (uint32_t i = 0; i < r.mipLevels; ++i) {
    const uint64_t w = std::max(r.hostWidth >> i, 1u), h = std::max(r.hostHeight >> i, 1u);
    uint64_t layers = 1;
    if (volume) {
      // A volume's depth halves with each level, while array and cube layers stay constant. A
      // stacked texture of depth 1 counts as two layers.
      layers = std::max(r.depth >> i, 1u);
    } else if (r.dimensionKind != TextureKind::k2D) {
      layers = r.stacked && r.depth < 3 ? 2 : r.depth;
    }
    total += uint64_t{FormatTexelBytes(r.hostFormat)} * layers * ((w + g) >> s) * ((h + g) >> s);
  }
  if (r.depthWords != nullptr) total += TextureRecordBytes(*r.depthWords);
  return total;
}

TextureMemoryFigures TextureMemory() {
  TextureMemoryFigures figures;
  for (const auto& [address, record] : Textures()) {
    if (record == nullptr || record->texture == nullptr) continue;
    const uint64_t bytes = TextureRecordBytes(*record);
    ++figures.count;
    figures.bytes += bytes;
    // Resolve destinations are also part of the totals, so the two sets of figures must not be
    // added.
    if (record->isResolveDestination) {
      ++figures.resolveCount;
      figures.resolveBytes += bytes;
    }
  }
  return figures;
}

}  // namespace pavik::gpu
