/*
 * Gathers the guest memory a vertex shader fetches and gives the draw one buffer and a slot table
 * to index it with. UploadVertexFetchData turns the fetch mask into records, sizes an upload ring
 * allocation and takes one of two paths: the bytes are read in place from the ring, or a block is
 * assembled by GPU copies when a record's bytes are still in a memory-export buffer. Both paths
 * fill ring memory through FillFetch, which queues guest copies instead of making them and notes
 * each place in the upload memo. GatherBoundFetches returns its streams in the bit order of that
 * mask, so the two can be joined.
 */
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload_internal.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/stream_dump.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kFirstVertexFetch = 64;
constexpr uint32_t kBoundFetchFlag = 4;
constexpr uint32_t kBoundFetchEntries = 16;
constexpr uint32_t kUploadMemoSize = 256;
constexpr uint32_t kBoundMemoSize = 256;

// One fetch to place. A size of 0 marks a fetch without readable memory, which still gets its slot
// table entry. `exportOffset` counts from the start of the export buffer of `exportSlot`,
// `sharedOffset` from the start of the ring chunk.
struct FetchRecord {
  uint32_t fetch = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t endian = 0;
  bool user = false;
  bool exported = false;
  uint32_t exportSlot = 0;
  uint64_t exportOffset = 0;
  bool shared = false;
  uint64_t sharedOffset = 0;
};

// Where a guest range was last placed in the upload ring. An entry counts only while its serial
// and chunk match the current ones, so old entries need no clearing.
struct UploadMemoEntry {
  const uint8_t* pointer = nullptr;
  uint32_t size = 0;
  uint64_t serial = 0;
  const rhi::RenderBuffer* chunk = nullptr;
  uint64_t offset = 0;
};

UploadMemoEntry g_uploadMemo[kUploadMemoSize];

// Picks the range's only possible entry: the top 8 bits of the product index the 256 entries, so
// the shift of 56 has to change together with kUploadMemoSize. Ranges that collide replace each
// other, which costs another copy but never gives wrong bytes, since MemoNames compares the full
// key.
UploadMemoEntry& MemoFor(const uint8_t* pointer, uint32_t size) {
  const uint64_t key = (uint64_t{size} << 40) ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
  return g_uploadMemo[(key * 0x9E3779B97F4A7C15ull) >> 56];
}

bool MemoNames(const UploadMemoEntry& memo, const uint8_t* pointer, uint32_t size, uint64_t serial,
               const rhi::RenderBuffer* chunk) {
  return memo.pointer == pointer && memo.size == size && memo.serial == serial && memo.chunk == chunk;
}

// The fetch records of a mask, in record order: fetch constants 64 to 94,
// then 95.
uint32_t BuildFetchRecords(const uint8_t* device, const DrawCall& call, uint32_t mask,
                           std::array<FetchRecord, 32>& records) {
  const uint8_t* physical = PhysicalToHost(0);
  uint32_t count = 0;
  for (uint32_t j = 0; j < 32; ++j) {
    if ((mask & (1u << j)) == 0) continue;
    FetchRecord& r = records[count++];
    r = {};
    r.fetch = kFirstVertexFetch + j;
    const uint32_t word0 = FetchWord(device, r.fetch, 0);
    const uint32_t word1 = FetchWord(device, r.fetch, 1);
    // User vertex data takes the place of stream 0, which is fetch constant 95, and wins over the
    // device's words. The product is formed in 64 bits so that a large stride and count are cut to
    // the limit and do not wrap.
    if (r.fetch == kLastVertexFetch && call.user_vertex_data != nullptr) {
      r.user = true;
      r.data = static_cast<const uint8_t*>(call.user_vertex_data);
      r.size = static_cast<uint32_t>(
          std::min<uint64_t>(uint64_t{call.vertex_stride} * call.vertex_count, kMaxFetchBytes));
      r.endian = 2;
    } else if (word0 >= 4 && physical != nullptr) {
      // The mask drops the address view and the two low bits: 0xA0001003 gives physical address
      // 0x1000.
      const uint32_t address = word0 & 0x1FFFFFFC;
      r.data = physical + address;
      r.endian = word1 & 3;
      // Taken as it stands, the fetch's size may reach up to 32 MB past the
      // end of the 512 MB physical range, where nothing of the guest is
      // mapped; the read is cut at the end of the range as well.
      r.size = std::min({word1 & 0x03FFFFFC, kMaxFetchBytes, kGuestPhysicalBytes - address});
    }
    if (r.size != 0 && !r.user) {
      r.exported = FindExportedFetch(device, call.user_vertex_data, r.fetch, r.exportSlot, r.exportOffset);
    }
  }
  return count;
}

void LogFetch(const FetchRecord& r, bool direct, uint32_t slotOffset, uint64_t chunkOffset) {
  static std::atomic<uint32_t> logged{0};
  if (!WithinLogLimit(logged, 48)) return;
  uint32_t words[4] = {};
  // Shorter fetches log zeros, since the four words would reach past their end.
  if (r.size >= 16) {
    for (uint32_t i = 0; i < 4; ++i) {
      words[i] = uint32_t(r.data[4 * i]) << 24 | uint32_t(r.data[4 * i + 1]) << 16 |
                 uint32_t(r.data[4 * i + 2]) << 8 | r.data[4 * i + 3];
    }
  }
  PAVIK_LOG_INFO(
      "[fetchdump] fetch {} src {} size {} endian {} exported {} (slot {} offset {}) shared {} at {} chunk offset {} "
      "guest {:08X} {:08X} {:08X} {:08X}",
      r.fetch, static_cast<const void*>(r.data), r.size, r.endian, r.exported ? 1 : 0, r.exportSlot, r.exportOffset,
      direct ? 1 : 0, slotOffset, chunkOffset, words[0], words[1], words[2], words[3]);
}

// Fills a fetch's bytes at `offset` of the allocation's chunk: user data at
// once; guest data by a pending copy just before the submit, unless the
// upload memo names this very place already, and the memo then names it.
void FillFetch(const FetchRecord& r, const UploadAllocation& allocation, uint64_t offset) {
  // `cpu` points at the allocation's start while `offset` counts from the chunk's start: with the
  // allocation at 512 and `offset` 544, the bytes go to cpu + 32.
  uint8_t* destination = allocation.cpu - allocation.offset + offset;
  if (r.user) {
    std::memcpy(destination, r.data, r.size);
    return;
  }
  const uint64_t serial = FetchUploadSerial();
  UploadMemoEntry& memo = MemoFor(r.data, r.size);
  if (!(MemoNames(memo, r.data, r.size, serial, allocation.buffer) && memo.offset == offset)) {
    // The source is read only when the queue is worked off, so all draws of one serial get the
    // bytes as they are then. This is what lets a later draw share the place.
    QueuePendingCopy(r.data, destination, r.size);
  }
  memo = {r.data, r.size, serial, allocation.buffer, offset};
}

void UploadDirect(UploadAllocation& binding, UploadAllocation& allocation, std::array<FetchRecord, 32>& records,
                  uint32_t count, SharedConstants& shared, bool dump) {
  // Offsets count from the chunk's start and not the allocation's, so that new fetches and those
  // an earlier draw placed are reached from one base. New fetches of 20 and 40 bytes in an
  // allocation at 512 get offsets 512 and 544.
  uint64_t running = allocation.offset;
  for (uint32_t k = 0; k < count; ++k) {
    FetchRecord& r = records[k];
    uint64_t offset = running;
    // Read as it stands, a fetch's running offset counts the sizes of every
    // fetch before it, shared ones included; but the allocation holds only
    // the fetches that are not shared, so the later fetches would be
    // written past its end, over whatever the ring hands out next. Only the
    // fetches placed in this allocation advance the running offset.
    if (r.shared) {
      offset = r.sharedOffset;
    } else {
      running += RoundUp(r.size, 16);
      if (r.size != 0) FillFetch(r, allocation, offset);
    }
    // Offsets are multiples of 16, because the allocation is aligned to 256 and each size is
    // rounded up, which leaves the low bits free for the endian code: offset 544 with endian 2 is
    // stored as 546.
    shared.vertexFetchSlots[r.fetch] = static_cast<uint32_t>(offset) | r.endian;
    if (dump) LogFetch(r, true, static_cast<uint32_t>(offset), allocation.offset);
  }
  // Address and binding move back to the chunk's start to match the slot offsets, and the size
  // spans the chunk. A GPU address of 0 stays 0, as the subtraction would wrap it into a false
  // one.
  shared.fetchDataAddress = allocation.gpuAddress != 0 ? allocation.gpuAddress - allocation.offset : 0;
  shared.fetchDataSize = count != 0 ? static_cast<uint32_t>(std::min<uint64_t>(allocation.chunkSize, 0xFFFFFFF0u)) : 0;
  binding = allocation;
  binding.cpu = allocation.cpu - allocation.offset;
  binding.offset = 0;
  if (binding.gpuAddress != 0) binding.gpuAddress -= allocation.offset;
}

// Builds the block in the frame slot's own GPU buffer; here the slot offsets count from the start
// of the draw's region. The caller shares nothing when a fetch is exported, so the allocation has
// room for all of `total` and every record can be placed.
void UploadOnGpu(UploadAllocation& binding, Video& video, UploadAllocation& allocation,
                 std::array<FetchRecord, 32>& records, uint32_t count, uint64_t total, SharedConstants& shared,
                 bool dump) {
  const uint32_t slot = video.frameIndex;
  DrawPathState::SlotBuffer& fetchBuffer = video.drawPath.fetchBuffers[slot];
  uint64_t& used = video.drawPath.cursors[slot][DrawPathState::kFetchCursor];
  const rhi::RenderBuffer* before = fetchBuffer.buffer.get();
  rhi::RenderBufferDesc desc;
  desc.heapType = rhi::RenderHeapType::DEFAULT;
  desc.flags = FetchBufferFlags();
  if (!EnsureNamedBuffer(video, fetchBuffer.buffer, fetchBuffer.capacity, used + total, desc,
                         "pavik gpu fetch data")) {
    binding = {};
    return;
  }
  // A new buffer holds no blocks yet, so the cursor starts over. In a buffer that was kept, the
  // region goes after what the cursor already covers.
  if (fetchBuffer.buffer.get() != before) used = 0;
  const uint64_t region = used;
  used += RoundUp(total, 256);

  rhi::RenderCommandList* list = video.CurrentCommandList();
  rhi::RenderBuffer* target = fetchBuffer.buffer.get();
  // One entry for the target and one for each frame slot's export buffer, so the array has to grow
  // with kFrameSlotCount.
  rhi::RenderBufferBarrier barriers[3];
  uint32_t barrierCount = 0;
  barriers[barrierCount++] = {target, rhi::RenderBufferAccess::WRITE};
  rhi::RenderBuffer* exportBuffers[kFrameSlotCount] = {};
  uint32_t exportCount = 0;
  for (uint32_t s = 0; s < kFrameSlotCount; ++s) {
    exportBuffers[s] = video.drawPath.exportBuffers[s].buffer.get();
    if (exportBuffers[s] != nullptr) {
      barriers[barrierCount++] = {exportBuffers[s], rhi::RenderBufferAccess::READ};
      ++exportCount;
    }
  }
  list->barriers(rhi::RenderBarrierStage::COPY, barriers, barrierCount, nullptr, 0);

  uint64_t running = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const FetchRecord& r = records[k];
    const uint64_t offset = running;
    running += RoundUp(r.size, 16);
    if (r.size != 0) {
      if (r.exported && exportBuffers[r.exportSlot] != nullptr) {
        list->copyBufferRegion({target, region + offset}, {exportBuffers[r.exportSlot], r.exportOffset}, r.size);
      } else {
        // The ring allocation mirrors the block, with the same relative offset on both sides. The
        // GPU copy reads bytes that may only be queued so far, so the pending copies have to be
        // made before this list is submitted.
        FillFetch(r, allocation, allocation.offset + offset);
        list->copyBufferRegion({target, region + offset}, {allocation.buffer, allocation.offset + offset}, r.size);
      }
    }
    shared.vertexFetchSlots[r.fetch] = static_cast<uint32_t>(offset) | r.endian;
    if (dump) LogFetch(r, false, static_cast<uint32_t>(offset), 0);
  }
  const rhi::RenderBufferBarrier readable{target, rhi::RenderBufferAccess::READ};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS | rhi::RenderBarrierStage::COMPUTE, &readable, 1, nullptr, 0);
  if (exportCount != 0) {
    // The export buffers return to WRITE, the state in which later draws can export into them
    // again.
    rhi::RenderBufferBarrier writable[kFrameSlotCount];
    uint32_t n = 0;
    for (rhi::RenderBuffer* buffer : exportBuffers) {
      if (buffer != nullptr) writable[n++] = {buffer, rhi::RenderBufferAccess::WRITE};
    }
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, writable, n, nullptr, 0);
  }
  // After the copies and barriers recorded above, no framebuffer counts as bound any more.
  BoundState().framebuffer = nullptr;

  // On Direct3D 12 the address stays 0, and the block is reached through the binding's buffer and
  // offset.
  shared.fetchDataAddress = CachedBackend() == Backend::D3D12 ? 0 : target->getDeviceAddress() + region;
  shared.fetchDataSize = count != 0 ? static_cast<uint32_t>(total) : 0;
  binding = {};
  binding.buffer = target;
  binding.offset = region;
  binding.cpu = allocation.cpu;
  binding.size = static_cast<uint32_t>(total);
  binding.gpuAddress = shared.fetchDataAddress;
}

}  // namespace

// Matches each marked input to the first declaration element with the same usage and usage index.
// Entry i of the table belongs to input i, so an input without a match leaves its entry as the
// caller had it and adds no stream to the mask.
uint32_t GatherBoundFetches(const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                            const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                            SharedConstants& shared) {
  const ShaderCacheEntry* entry = vertexShader != nullptr ? vertexShader->entry : nullptr;
  HookRendererLink* link = ActiveHookRendererLink();
  if (entry == nullptr || link == nullptr) return 0;

  // Whether the entry has bound fetches at all, memoised by the entry.
  struct BoundMemo {
    const ShaderCacheEntry* entry = nullptr;
    bool any = false;
  };
  static BoundMemo memo[kBoundMemoSize];
  BoundMemo& slot = memo[(reinterpret_cast<uintptr_t>(entry) >> 4) % kBoundMemoSize];
  // A remembered "none" returns before the link is asked for the inputs. Two entries that fall on
  // the same slot only cause the flags to be scanned again.
  if (slot.entry == entry && !slot.any) return 0;
  const std::span<const ShaderVertexInput> inputs = link->VertexInputs(*entry);
  if (slot.entry != entry) {
    slot.entry = entry;
    slot.any = false;
    for (size_t i = 0; i < inputs.size() && i < kBoundFetchEntries; ++i) {
      if ((inputs[i].flags & kBoundFetchFlag) != 0) slot.any = true;
    }
  }
  if (!slot.any) return 0;

  uint32_t mask = 0;
  for (uint32_t i = 0; i < inputs.size() && i < kBoundFetchEntries; ++i) {
    const ShaderVertexInput& input = inputs[i];
    if ((input.flags & kBoundFetchFlag) == 0) continue;
    const GuestVertexElement* element = nullptr;
    for (const GuestVertexElement& e : declaration->elements) {
      if (e.usage == input.usage && e.usage_index == input.usageIndex) {
        element = &e;
        break;
      }
    }
    if (element == nullptr) continue;
    const uint32_t stream = element->stream;
    if (stream >= kVertexStreamCount) continue;
    FetchRange range;
    FetchConstantRange(range, device, call, vertexShader, fetchStrides, stream);
    // Offset and stride are stored in 32-bit words: an element at byte 12 of a 32-byte vertex
    // gives 3 and 8.
    shared.boundFetches[i][0] = kLastVertexFetch - stream;
    shared.boundFetches[i][1] = element->offset / 4u;
    shared.boundFetches[i][2] = range.stride / 4;
    shared.boundFetches[i][3] = NormalizeElementTypeWord(element->type) & 0x3FFFFF;
    // Stream s reads fetch constant 95 - s, which is bit 31 - s of the upload mask: stream 2 gives
    // fetch 93 and bit 29.
    mask |= 1u << (31 - stream);
  }
  return mask;
}

void UploadVertexFetchData(UploadAllocation& binding, Video& video, const uint8_t* device, const DrawCall& call,
                           uint32_t mask, SharedConstants& shared, bool dump) {
  std::array<FetchRecord, 32> records;
  const uint32_t count = BuildFetchRecords(device, call, mask, records);
  bool anyExported = false;
  // The first 16 bytes keep the allocation from being empty even without records. Fetches of 20
  // and 64 bytes give 16 + 32 + 64 = 112; if the second is shared, the upload shrinks to 48.
  uint64_t total = 16;
  for (uint32_t k = 0; k < count; ++k) {
    total += RoundUp(records[k].size, 16);
    anyExported |= records[k].exported;
  }

  UploadRing& ring = video.UploadRingForFrame();
  uint64_t uploadSize = total;
  bool sharing = false;
  const rhi::RenderBuffer* memoChunk = nullptr;
  // Only places in the ring's current chunk can be shared, since the draw binds a single chunk and
  // the slot offsets have to lie in it.
  if (!anyExported && count != 0 && !ring.chunks().empty()) {
    memoChunk = ring.chunks()[ring.current()].buffer.get();
    const uint64_t serial = FetchUploadSerial();
    for (uint32_t k = 0; k < count; ++k) {
      FetchRecord& r = records[k];
      if (r.size == 0 || r.user) continue;
      const UploadMemoEntry& memo = MemoFor(r.data, r.size);
      if (MemoNames(memo, r.data, r.size, serial, memoChunk)) {
        r.shared = true;
        r.sharedOffset = memo.offset;
        uploadSize -= RoundUp(r.size, 16);
        sharing = true;
      }
    }
  }

  UploadAllocation allocation = ring.Allocate(uploadSize, 256);
  if (sharing && allocation.cpu != nullptr && allocation.buffer != memoChunk) {
    // The upload went to a new chunk: the shared bytes are not in it.
    for (uint32_t k = 0; k < count; ++k) records[k].shared = false;
    // The first allocation was sized without the shared fetches. Now that each of them has to be
    // placed, it may be too small, and a full one replaces it.
    if (allocation.size < total) allocation = ring.Allocate(total, 256);
  }
  // Nothing in `shared` has been written by this function at this point, so the caller has to
  // check the binding before it uses the slot table.
  if (allocation.cpu == nullptr) {
    binding = {};
    return;
  }
  if (anyExported) {
    UploadOnGpu(binding, video, allocation, records, count, total, shared, dump);
  } else {
    UploadDirect(binding, allocation, records, count, shared, dump);
  }
}

uint64_t StreamDumpShaderHash() {
  // The static is set by the first call, so a later change of the setting has no effect.
  static const uint64_t hash = StreamDumpHash(StreamDumpText());
  return hash;
}

}  // namespace pavik::gpu
