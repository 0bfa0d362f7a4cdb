/*
 * Tracks guest memory whose newest bytes are memory-export results still in a GPU buffer, and
 * decides how a later draw may read it. The ranges are kept per frame slot in g_slots, with
 * g_pages as a coarse filter over all slots. PendingExportOverlap tells which slots touch a range,
 * and ExportedRangeBufferOffset where its bytes lie in an export buffer. WaitForMemExportResults
 * builds on both: a draw goes ahead if its vertex data can be taken from the export buffer, and
 * otherwise the results are first brought back through CopyMemExportReadbacks.
 */
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"

#include <algorithm>
#include <atomic>
#include <bitset>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload_internal.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export_state.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_hash.h"
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"

namespace pavik::gpu {

namespace {

// 8192 pages of 64 KB cover the 512 MB physical range.
constexpr uint32_t kPageCount = 8192;
constexpr uint32_t kPageShift = 16;
constexpr uint32_t kLastPageEnd = 0x1FFF0000;
constexpr uint32_t kMaxStreamBytes = 0x4000000;
constexpr uint32_t kExportMemoSize = 512;
constexpr uint32_t kMaxGuestStride = 1020;

// Indexed by frame slot. Code below picks the other slot as 1 - current, so it relies on there
// being two.
SlotExports g_slots[kFrameSlotCount];
std::bitset<kPageCount> g_pages;

// A guest address in the physical range: the upper physical view lies
// 4 KB further on.
uint32_t FoldPhysical(uint32_t address) {
  // Physical addresses pass unchanged. 0xA0001000 gives 0x1000, and so does 0xE0000000, because of
  // the added 4 KB.
  if (address <= 0x1FFFFFFF) return address;
  if (address >= 0xE0000000) address += 0x1000;
  return address & 0x1FFFFFFF;
}

// Both ranges are half-open, so [0, 16) and [16, 32) do not overlap. The sums are formed in 64
// bits so that a range near the top of the address space cannot wrap.
bool Overlaps(uint64_t a, uint64_t aSize, uint64_t b, uint64_t bSize) { return a < b + bSize && b < a + aSize; }

// The last range of `slot` that overlaps [address, address + size).
const MemExportRange* LastOverlap(uint32_t slot, uint32_t address, uint32_t size) {
  // The search does not stop at the first hit, because a later range takes precedence over an
  // earlier one. The result points into the slot's vector and holds only until that vector
  // changes.
  const MemExportRange* found = nullptr;
  for (const MemExportRange& range : g_slots[slot].ranges) {
    if (Overlaps(range.address, range.length, address, size)) found = &range;
  }
  return found;
}

// Accepts formats with one texel per block and 32, 64 or 128 bits, which give 4, 8 or 16 bytes.
// `bytes` is left alone on refusal.
bool UsableElementBits(uint32_t format, uint32_t& bytes) {
  const BlockSize block = GetGuestFormatBlockSize(format);
  const uint32_t bits = GuestFormatBitsPerTexel(format);
  if (block.width != 1 || block.height != 1 || bits == 0 || bits > 128 || bits % 32 != 0 || bits == 96) return false;
  bytes = bits / 8;
  return true;
}

// Remembers for a shader entry whether it names any export constant, so that repeated draws skip
// the scan. The key is the entry's address, so the answer holds only while the entry's words stay
// the same. `entry` must not be null.
bool HasExports(const ShaderCacheEntry* entry) {
  struct Memo {
    const ShaderCacheEntry* entry = nullptr;
    bool any = false;
  };
  static Memo memo[kExportMemoSize];
  Memo& slot = memo[(reinterpret_cast<uintptr_t>(entry) >> 4) % kExportMemoSize];
  if (slot.entry != entry) {
    slot.entry = entry;
    slot.any = std::any_of(std::begin(entry->memExportStreamConstants), std::end(entry->memExportStreamConstants),
                           [](uint32_t word) { return word != 0; });
  }
  return slot.any;
}

// The layout converts every stream it uses into the host vertex layout.
bool LayoutConverts(const VertexDeclarationRecord* declaration, uint32_t stream) {
  return declaration != nullptr && stream < kVertexStreamCount && declaration->layout.streams[stream].used &&
         !declaration->layout.streams[stream].elements.empty();
}

const char* WaitReasonName(uint32_t reason) {
  // Indexed by the reason codes that WaitForMemExportResults sets, so the order has to match them.
  static const char* const kNames[] = {"none", "vertex stream", "vertex fetch", "indices", "texture", "capacity"};
  return reason < 6 ? kNames[reason] : "none";
}

bool StreamConversionAvailable() {
  Video* video = VideoIfBuilt();
  return video != nullptr && video->streamConvertPipeline != nullptr && video->streamConvertLayout != nullptr;
}

// The guest words at a buffer object (index or stream source): its data
// address and size; false when the object is not in guest memory.
bool BufferObjectRange(uint32_t object, uint32_t& address, uint32_t& size) {
  // On failure both outputs keep their old values. The size is handed out as the raw word, and
  // FetchConstantRange masks it before use.
  if (object == 0 || GuestToHost(object) == nullptr) return false;
  address = ReadGuestWord(object + 24);
  size = ReadGuestWord(object + 28);
  return true;
}

}  // namespace

SlotExports& ExportSlot(uint32_t slot) { return g_slots[slot % kFrameSlotCount]; }

// Marks each page the range touches, up to its last byte: 0x20 bytes at 0x1FFF0 end at 0x2000F and
// mark pages 1 and 2. A range that runs past the physical end is cut to the last page.
void MarkExportPages(uint32_t address, uint32_t size) {
  if (size == 0) return;
  address &= 0x1FFFFFFF;
  const uint32_t first = address >> kPageShift;
  const uint64_t end = uint64_t{address} + size - 1;
  const uint32_t last = end > 0x1FFEFFFF ? kPageCount - 1 : static_cast<uint32_t>(end >> kPageShift);
  for (uint32_t page = first; page <= last && page < kPageCount; ++page) g_pages.set(page);
}

// One page bit may stand for several ranges of either slot, so it cannot be cleared for a single
// range; the map is built anew from the ranges that remain. Bits left over from dropped ranges
// would cost needless searches but no wrong answers, as PendingExportOverlap checks the ranges
// themselves.
void RebuildExportPages() {
  g_pages.reset();
  for (const SlotExports& slot : g_slots) {
    for (const MemExportRange& range : slot.ranges) MarkExportPages(range.address, range.length);
  }
}

uint32_t CurrentFrameSlot() {
  const Video* video = VideoIfBuilt();
  // Without a video object, slot 0 is used.
  return video != nullptr ? video->frameIndex % kFrameSlotCount : 0;
}

bool AnyExportPending() { return !g_slots[0].ranges.empty() || !g_slots[1].ranges.empty(); }

const std::vector<MemExportRange>& PendingExportRanges(uint32_t slot) { return ExportSlot(slot).ranges; }
uint64_t MemExportFillLevel(uint32_t slot) { return ExportSlot(slot).fill; }

// Appends from `count` on and does not reset it, so the caller has to set it first and can collect
// the streams of several shaders in one list. The constants are read through `source`, so that
// lines a chained draw keeps in its alternate base are found there.
void GatherMemExportStreams(const ShaderCacheEntry* entry, const ConstantSource& source, MemExportStream* streams,
                            uint32_t& count) {
  if (entry == nullptr || !HasExports(entry)) return;
  for (uint32_t c = 0; c < 256; ++c) {
    if ((entry->memExportStreamConstants[c / 32] & (1u << (c % 32))) == 0) continue;
    const uint8_t* constant = source.Constant(c);
    uint32_t words[4];
    for (uint32_t i = 0; i < 4; ++i) words[i] = device_words::Word(constant, 4 * i);
    const uint32_t format = (words[2] >> 8) & 63;
    const uint32_t elements = words[3] & 0x7FFFFF;
    // The low 30 bits count 32-bit words, and the top two bits must be 1: 0x40001000 passes and
    // gives byte address 0x4000.
    const uint32_t address = (words[0] & 0x3FFFFFFF) * 4;
    uint32_t elementBytes = 0;
    if ((words[0] >> 30) != 1 || elements == 0 || !UsableElementBits(format, elementBytes) ||
        address >= kGuestPhysicalBytes) {
      static std::atomic<uint32_t> logged{0};
      if (WithinLogLimit(logged, 8)) {
        PAVIK_LOG_WARN("Memexport stream in c{} not exported: {:08X} {:08X} {:08X} {:08X} (format {}, {} elements)",
                       c, words[0], words[1], words[2], words[3], format, elements);
      }
      continue;
    }
    const uint64_t wanted = uint64_t{elementBytes} * elements;
    // 1000 elements of 8 bytes want 8000 bytes, but at address 0x1FFFF000 only the 4096 up to the
    // physical end are taken.
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>({wanted, kGuestPhysicalBytes - address, kMaxStreamBytes}));
    const bool known = std::any_of(streams, streams + count, [&](const MemExportStream& s) {
      return s.address == address && s.size == size;
    });
    // Constants that describe the same range count once, and streams beyond the limit are left
    // out.
    if (known || count >= kMaxMemExportStreams) continue;
    streams[count++] = {address, size, format, words[2] & 7, (words[2] >> 16) & 7};
  }
}

// Returns a mask with bit s set when slot s has a pending export that touches the range. The page
// map is tested first, so a range far from any export costs only a few bit tests. A marked page is
// no more than a hint, and the exact ranges decide.
uint32_t PendingExportOverlap(uint32_t address, uint32_t size) {
  if (size == 0) return 0;
  address = FoldPhysical(address);
  const uint32_t end = address + size;
  const uint32_t first = address >> kPageShift;
  // An end beyond the start of the last page counts as the last page, which keeps the index below
  // kPageCount: 0x10000 bytes at 0x1FFF8000 test page 8191 only.
  const uint32_t last = end >= 1 && end <= kLastPageEnd ? (end - 1) >> kPageShift : kPageCount - 1;
  if (last < first) return 0;
  bool marked = false;
  for (uint32_t page = first; page <= last && !marked; ++page) marked = g_pages.test(page);
  if (!marked) return 0;
  uint32_t mask = 0;
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    if (LastOverlap(slot, address, size) != nullptr) mask |= 1u << slot;
  }
  return mask;
}

bool ExportedRangeBufferOffset(uint32_t address, uint32_t size, uint32_t& slot, uint64_t& offset) {
  address = FoldPhysical(address);
  const uint32_t current = CurrentFrameSlot();
  // The current slot comes last, so that its exports win over those of the other slot.
  const uint32_t order[2] = {1 - current, current};
  const MemExportRange* found = nullptr;
  uint32_t foundSlot = 0;
  for (uint32_t s : order) {
    if (const MemExportRange* range = LastOverlap(s, address, size)) {
      found = range;
      foundSlot = s;
    }
  }
  // The winning range has to hold the whole request. If it covers only a part, the call fails even
  // when an earlier range holds everything, because that range's bytes are superseded where the
  // two overlap.
  if (found == nullptr || address < found->address ||
      uint64_t{address} + size > uint64_t{found->address} + found->length) {
    return false;
  }
  slot = foundSlot;
  // For a range at 0x10000 stored at offset 512, a request at 0x10100 is read from 512 + 256 =
  // 768.
  offset = found->offset + (address - found->address);
  return true;
}

bool FindExportedFetch(const uint8_t* device, const void* userVertexData, uint32_t fetch, uint32_t& slot,
                       uint64_t& offset) {
  // User data replaces stream 0 for this draw, so exports at the address in its fetch constant do
  // not matter.
  if (fetch == kLastVertexFetch && userVertexData != nullptr) return false;
  const uint32_t address = FetchWord(device, fetch, 0) & 0xFFFFFFFC;
  const uint32_t size = std::min(FetchWord(device, fetch, 1) & 0x03FFFFFC, kMaxFetchBytes);
  if (address == 0 || size == 0 || PendingExportOverlap(address, size) == 0) return false;
  return ExportedRangeBufferOffset(address, size, slot, offset);
}

// Resolves where one stream is read from, with its stride, byte order and vertex count. It starts
// from the physical address and moves to the buffer object's own virtual address when the fetch
// begins inside that object; only then is `guestAddress` set. A stream number out of range gives
// an empty result.
void FetchConstantRange(FetchRange& out, const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                        const uint32_t* fetchStrides, uint32_t stream) {
  out = {};
  if (stream >= kVertexStreamCount) return;
  if (stream == 0 && call.user_vertex_data != nullptr) {
    out.data = static_cast<const uint8_t*>(call.user_vertex_data);
    out.stride = call.vertex_stride;
    out.endian = 2;
    out.count = call.vertex_count;
    return;
  }
  const uint32_t fetch = kLastVertexFetch - stream;
  const uint32_t word0 = FetchWord(device, fetch, 0);
  const uint32_t word1 = FetchWord(device, fetch, 1);
  // The first stride that is not 0 wins: the shader's own, then the stream source's, converted
  // from words to bytes, then the one the vertex shader implies.
  uint32_t stride = fetchStrides != nullptr ? fetchStrides[stream] : 0;
  if (stride == 0) stride = StreamSourceStrideWords(device, stream) * 4;
  if (stride == 0 && vertexShader != nullptr) stride = vertexShader->implied_strides[stream];
  out.stride = stride;
  out.endian = word1 & 3;
  const uint32_t address = word0 & 0x1FFFFFFC;
  // Taken as it stands, the fetch's size may reach past the end of the
  // 512 MB physical range, where nothing of the guest is mapped; the read
  // is cut there.
  uint32_t size = std::min(word1 & 0x03FFFFFC, kGuestPhysicalBytes - address);
  const uint8_t* physical = PhysicalToHost(0);
  out.data = physical != nullptr ? physical + address : nullptr;
  if (out.data == nullptr) size = 0;

  uint32_t objectAddress = 0;
  uint32_t objectSizeWord = 0;
  if (BufferObjectRange(StreamSourceObject(device, stream), objectAddress, objectSizeWord) &&
      objectAddress > 0x1FFFFFFF) {
    // The object's address is brought to physical form to compare it with the fetch: an object at
    // 0xE0000000 lies at 0x1000, so a fetch at 0x1100 starts 0x100 inside it and is read at
    // 0xE0000100.
    const uint32_t objectPhysical = (objectAddress & 0x1FFFFFFC) + (objectAddress >= 0xE0000000 ? 0x1000 : 0);
    const uint32_t objectSize = objectSizeWord & 0x03FFFFFC;
    if (address >= objectPhysical && address - objectPhysical < objectSize) {
      const uint32_t inside = address - objectPhysical;
      const uint32_t virtualAddress = (objectAddress & 0xFFFFFFFC) + inside;
      uint8_t* host = GuestToHost(virtualAddress);
      if (host != nullptr) {
        out.data = host;
        out.guestAddress = virtualAddress;
        // In the object's virtual space the fetch is read only as far as
        // the object reaches: its size may say more, and the virtual pages
        // after the object need not be mapped.
        size = std::min(size, objectSize - inside);
      }
    }
  }
  // An incomplete last vertex is not counted: 100 bytes at stride 24 give 4. Without a stride, a
  // range with any bytes counts as one vertex.
  out.count = stride != 0 ? size / stride : (size != 0 ? 1 : 0);
}

// Describes how to convert a stream straight from the export buffer that holds it. `out` is
// written only after the last check, so a refusal leaves it as it was; WaitForMemExportResults
// takes a refusal as a reason to wait.
bool PrepareExportedStreamConversion(const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                                     const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                                     uint32_t stream, ExportedStreamConversion& out) {
  if (!StreamConversionAvailable() || (stream == 0 && call.user_vertex_data != nullptr) ||
      !LayoutConverts(declaration, stream)) {
    return false;
  }
  const uint32_t fetch = kLastVertexFetch - stream;
  const uint32_t address = FetchWord(device, fetch, 0) & 0xFFFFFFFC;
  const uint32_t size = FetchWord(device, fetch, 1) & 0x03FFFFFC;
  if (address == 0 || size == 0 || PendingExportOverlap(address, size) == 0) return false;

  FetchRange range;
  FetchConstantRange(range, device, call, vertexShader, fetchStrides, stream);
  const HostVertexLayout::Stream& layout = declaration->layout.streams[stream];
  if (range.stride == 0 || range.stride > kMaxGuestStride || range.stride % 4 != 0 || layout.stride % 4 != 0 ||
      layout.elements.size() > kStreamConvertMaxElements) {
    return false;
  }
  for (const VertexStreamElement& element : layout.elements) {
    // Each element has to start on a 32-bit word and have at least that word inside the vertex: at
    // stride 16 the offsets 0, 4, 8 and 12 pass.
    if (element.guestOffset % 4 != 0 || element.guestOffset + 4 > range.stride) return false;
  }
  StreamConvertPush push;
  if (!EncodeStreamConvertElements(layout, range.stride, range.endian, push)) return false;
  uint32_t slot = 0;
  uint64_t offset = 0;
  if (!ExportedRangeBufferOffset(address, size, slot, offset)) return false;
  out = {};
  out.sourceSlot = slot;
  out.sourceOffset = offset;
  out.guestStride = range.stride;
  out.hostStride = layout.stride;
  // The fetch's full size can be used here, because ExportedRangeBufferOffset succeeds only if the
  // export holds all of it.
  out.elementCount = size / range.stride;
  out.elementsPerVertex = push.elementCount;
  for (uint32_t i = 0; i < push.elementCount; ++i) {
    // A row of `push` holds two elements of two words each, so element 3 is found in row 1, words
    // 2 and 3.
    out.descriptors[i][0] = push.elements[i / 2][(i % 2) * 2];
    out.descriptors[i][1] = push.elements[i / 2][(i % 2) * 2 + 1];
  }
  return true;
}

// Holds a draw back until none of its inputs needs pending results it cannot take from an export
// buffer, and until its own exports have room. Each pass finds the first reason, settles the slots
// concerned and checks everything again, since the inputs may depend on both slots. The loop
// relies on CopyMemExportReadbacks to empty the slot it is given; otherwise the same reason would
// be found again.
void WaitForMemExportResults(Video& video, const uint8_t* device, const DrawCall& call,
                             const ShaderRecord* vertexShader, const ShaderRecord* pixelShader,
                             const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                             const MemExportStream* streams, uint32_t count) {
  const ShaderCacheEntry* vsEntry = vertexShader != nullptr ? vertexShader->entry : nullptr;
  const ShaderCacheEntry* psEntry = pixelShader != nullptr ? pixelShader->entry : nullptr;
  while (AnyExportPending()) {
    uint32_t reason = 0;
    uint32_t slots = 0;
    const uint32_t current = CurrentFrameSlot();

    if (declaration != nullptr) {
      uint32_t seen = 0;
      for (const GuestVertexElement& element : declaration->elements) {
        const uint32_t stream = element.stream;
        // The range test comes before the shift, and `seen` lets a stream that several elements
        // use be checked once.
        if (stream >= kVertexStreamCount || (seen & (1u << stream)) != 0) continue;
        seen |= 1u << stream;
        if (stream == 0 && call.user_vertex_data != nullptr) continue;
        const uint32_t fetch = kLastVertexFetch - stream;
        const uint32_t overlap = PendingExportOverlap(FetchWord(device, fetch, 0) & 0xFFFFFFFC,
                                                      FetchWord(device, fetch, 1) & 0x03FFFFFC);
        if (overlap == 0) continue;
        ExportedStreamConversion conversion;
        uint32_t slot = 0;
        uint64_t offset = 0;
        // A stream with a host layout has to be convertible from the export buffer. Any other
        // stream only has to lie wholly inside one pending export.
        const bool accepted =
            LayoutConverts(declaration, stream)
                ? PrepareExportedStreamConversion(device, call, vertexShader, fetchStrides, declaration, stream,
                                                  conversion)
                : FindExportedFetch(device, call.user_vertex_data, fetch, slot, offset);
        if (!accepted) {
          reason = 1;
          slots = overlap;
          break;
        }
      }
    }
    if (reason == 0 && vsEntry != nullptr) {
      for (uint32_t b = 0; b < 32 && reason == 0; ++b) {
        if ((vsEntry->memoryFetchSlots & (1u << b)) == 0) continue;
        const uint32_t fetch = 64 + b;
        const uint32_t overlap = PendingExportOverlap(FetchWord(device, fetch, 0) & 0xFFFFFFFC,
                                                      FetchWord(device, fetch, 1) & 0x03FFFFFC);
        uint32_t slot = 0;
        uint64_t offset = 0;
        // The fetch upload can copy such a fetch from the export buffer, so a wait is needed only
        // when no single export holds all of it.
        if (overlap != 0 && !FindExportedFetch(device, call.user_vertex_data, fetch, slot, offset)) {
          reason = 2;
          slots = overlap;
        }
      }
    }
    if (reason == 0 && call.flag != 0 && call.user_index_data == nullptr && call.wide_flag == 0) {
      uint32_t address = 0;
      uint32_t size = 0;
      if (BufferObjectRange(device_words::Word(device, offsetof(GuestDeviceState, index_buffer)), address, size)) {
        // No way to read indices from an export buffer is tried, so any overlap means a wait. The
        // same goes for textures below.
        const uint32_t overlap = PendingExportOverlap(address, size);
        if (overlap != 0) {
          reason = 3;
          slots = overlap;
        }
      }
    }
    if (reason == 0) {
      const uint32_t textures = (vsEntry != nullptr ? vsEntry->textureFetchConstantsUsed : 0) |
                                (psEntry != nullptr ? psEntry->textureFetchConstantsUsed : 0);
      for (uint32_t t = 0; t < 32 && reason == 0; ++t) {
        if ((textures & (1u << t)) == 0) continue;
        FetchConstant fetch;
        for (uint32_t w = 0; w < 6; ++w) {
          // Texture constants take 24 bytes of the block in which vertex fetch constants take 8,
          // so texture t uses the same words as vertex fetches 3t to 3t + 2.
          fetch[w] = device_words::Word(device, offsetof(GuestDeviceState, fetch_constants) + 24 * t + 4 * w);
        }
        const TextureExtentsInfo extents = TextureExtents(fetch);
        uint32_t overlap = 0;
        // Base level and mips are separate ranges, and a page of 0 is skipped.
        if (extents.basePage != 0) overlap |= PendingExportOverlap(extents.basePage * 4096, extents.baseSize);
        if (extents.mipPage != 0) overlap |= PendingExportOverlap(extents.mipPage * 4096, extents.mipSize);
        if (overlap != 0) {
          reason = 4;
          slots = overlap;
        }
      }
    }
    if (reason == 0) {
      uint64_t wanted = 0;
      // Streams of 100 and 300 bytes want 256 + 512 = 768.
      for (uint32_t i = 0; i < count; ++i) wanted += RoundUp(streams[i].size, 256);
      const uint64_t fill = g_slots[current].fill;
      const uint64_t room = std::min(video.drawPath.exportBuffers[current].capacity,
                                     video.drawPath.readbackBuffers[current].capacity);
      // An empty slot is never waited for: it has nothing to release, so the loop would make no
      // progress.
      if (fill != 0 && fill + wanted > room) {
        reason = 5;
        slots = 1u << current;
      }
    }
    if (reason == 0) return;

    const bool roundTrip = (slots & (1u << current)) != 0;
    static std::atomic<uint32_t> logged{0};
    if (WithinLogLimit(logged, 8)) {
      PAVIK_LOG_WARN("Draw waits for memexport results ({}; VS {:016X}, PS {:016X}{})", WaitReasonName(reason),
                     vertexShader != nullptr ? vertexShader->hash : 0, pixelShader != nullptr ? pixelShader->hash : 0,
                     roundTrip ? ", this frame's: GPU round trip" : "");
    }
    const uint32_t other = 1 - current;
    // The other slot is settled for any reason, even when only the current one is named, so that
    // its bytes reach guest memory first and the current slot's exports land on top of them.
    if (!g_slots[other].ranges.empty()) {
      video.RetireFrameLocked(other);
      CopyMemExportReadbacks(video, other);
    }
    // The current slot's exports are still being recorded, so the frame has to be submitted before
    // they can be read back. This happens only when the reason names the current slot.
    if (roundTrip && !g_slots[current].ranges.empty()) {
      video.SubmitFrameLocked();
      CopyMemExportReadbacks(video, current);
    }
  }
}

}  // namespace pavik::gpu
