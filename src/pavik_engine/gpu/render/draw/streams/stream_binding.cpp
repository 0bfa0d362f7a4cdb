/*
 * Turns the vertex streams of one draw into vertex-buffer calls, taking for each stream the first
 * source that fits. BindStreams tries a GPU-exported buffer, then a cached copy through
 * BindFromCache, then an upload already queued since the last conversion pass, and last a new ring
 * range. The upload memo holds for one upload serial and the zeroed default range for one
 * command-list generation, so a changed number retires them without any clearing. The bindings go
 * through BindVertexBuffer, whose filter compares them with the remembered slots.
 */
#include "src/pavik_engine/gpu/render/draw/streams/stream_binding.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/vertex_format/vertex_stream.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kUploadMemoSlots = 2048;
constexpr uint32_t kUploadMemoProbes = 16;

// The process-wide tickets of the stream dump and of its exported-stream line.
std::atomic<uint32_t> g_dumpTickets{0};
std::atomic<uint32_t> g_exportedDumpTickets{0};

// Each call uses up a ticket, written or not, so callers test dumpActive first to keep other draws
// from spending them. Relaxed order is enough because only the uniqueness of the number matters.
bool TakeDumpTicket(std::atomic<uint32_t>& counter) {
  return StreamDumpTicketWritten(counter.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace

// Stream index and endian are not mixed in, so keys that differ only there start at the same slot;
// BindStreams tells them apart by comparing the whole key as it probes. The final mask needs
// kUploadMemoSlots to be a power of two.
uint32_t UploadMemoSlot(const StreamKey& key) {
  const uint64_t h1 = key.source * 0x9E3779B97F4A7C15ull;
  const uint64_t h2 = h1 ^ (key.layoutHash + 0x632BE59BD9B4E019ull + (h1 << 6) + (h1 >> 2));
  const uint64_t h3 = h2 ^ ((h2 << 6) + key.stride + (h2 >> 2));
  return uint32_t((h3 ^ (uint64_t(key.count) * 1229 + (h3 << 6) + (h3 >> 2))) & (kUploadMemoSlots - 1));
}

// After ticket 15 the next ones written are 63, 127 and 191, since 63 + 1 is a multiple of 64.
bool StreamDumpTicketWritten(uint32_t ticket) { return ticket < 16 || (ticket + 1) % 64 == 0; }

// The slots start at serial 0 and the upload serial at 1, so at first the whole memo reads as
// free.
StreamBinder::StreamBinder() : uploadMemo_(kUploadMemoSlots) {}

void BindVertexBuffer(VertexBufferSink& sink, CommandListState& bound, const rhi::RenderVertexBufferView& view,
                      const rhi::RenderInputSlot& inputSlot) {
  // A slot index beyond the tracked ones is ignored: there is no state to compare it with.
  if (inputSlot.index >= kVertexBufferSlotCount) return;
  CommandListState::VertexBuffer& slot = bound.vertexBuffers[inputSlot.index];
  // The filter holds only while `bound` mirrors the command list. When a list loses its bindings,
  // `valid` has to be false again, or a needed call would be skipped here.
  if (slot.valid && slot.view.buffer.ref == view.buffer.ref && slot.view.buffer.offset == view.buffer.offset &&
      slot.view.size == view.size && slot.stride == inputSlot.stride &&
      slot.classification == inputSlot.classification) {
    return;
  }
  sink.SetVertexBuffer(inputSlot.index, view, inputSlot);
  slot.valid = true;
  slot.view = view;
  slot.stride = inputSlot.stride;
  slot.classification = inputSlot.classification;
}

bool StreamBinder::BindFromCache(StreamEntry& entry, const rhi::RenderInputSlot& slot, uint32_t hostStride,
                                 bool dumped, const StreamBindRules& rules, VertexBufferSink& sink,
                                 CommandListState& bound, StreamCache& cache) {
  const uint64_t frame = cache.Frame();
  if (rules.exact) {
    // The guest bytes are hashed at most once per cards epoch while they match; the epoch is
    // stamped only after a match, further down.
    if (entry.lastHashedEpoch != cache.CardsEpoch()) {
      const uint64_t bytes = entry.key.GuestBytes();
      bool fromMemo = false;
      const uint64_t hash =
          cache.ContentHashFromMemo(reinterpret_cast<const void*>(uintptr_t(entry.key.source)), bytes, &fromMemo);
      if (fromMemo) drune::pavik_gpu::CountStreamMemoHit(bytes);
      const bool changed = hash != entry.contentHash;
      drune::pavik_gpu::CountStreamCheck(bytes, changed, entry.lastHashedFrame == frame);
      entry.lastHashedFrame = frame;
      // Returning false sends BindStreams on to the upload path, which converts the present guest
      // bytes. The entry keeps its old hash until NoteCandidate stores the new one at a kick.
      if (changed) {
        cache.DropStreamCopy(entry);
        return false;
      }
      entry.lastHashedEpoch = cache.CardsEpoch();
    }
  } else if (entry.lastCheckedFrame == kNeverStamp || frame - entry.lastCheckedFrame >= kStreamCheckInterval) {
    // Without exact streams the copy is bound before the outcome of the check is known. A mismatch
    // drops the copy later, when the cache collects the results in AdvanceFrame.
    entry.lastCheckedFrame = frame;
    const StreamKey& key = entry.key;
    cache.QueueStreamCheck(
        {key.source, key.layoutHash, key.streamIndex, key.stride, key.count, key.endian, entry.contentHash});
  }
  rhi::RenderVertexBufferView view;
  view.buffer = rhi::RenderBufferReference(entry.copy.buffer, entry.copy.offset);
  view.size = entry.copySize;
  rhi::RenderInputSlot input = slot;
  input.stride = hostStride;
  BindVertexBuffer(sink, bound, view, input);
  if (dumped) PAVIK_LOG_INFO("[streamdump] stream {}: bound the cached copy ({} bytes)", slot.index, entry.copySize);
  return true;
}

void StreamBinder::Dump(const StreamBindInputs& in, uint32_t stream, const HostVertexLayout::Stream& layout,
                        const FetchRange& data, const uint8_t* first, uint32_t firstVertex, uint32_t count) {
  // Without guest data nothing is read, and the host words print as the zeros of the scratch
  // buffer.
  const uint32_t elements = first != nullptr ? std::min(count, 2u) : 0;
  std::string guest;
  for (uint32_t e = 0; e < elements; ++e) {
    const uint32_t words = std::min(data.stride / 4, 16u);
    for (uint32_t w = 0; w < words; ++w) {
      uint32_t word;
      // Copied rather than dereferenced, as guest vertices need not be aligned to four bytes. The
      // words are shown before any endian conversion.
      std::memcpy(&word, first + size_t(e) * data.stride + size_t(w) * 4, 4);
      guest += fmt::format("{:08X} ", word);
    }
    guest += "| ";
  }
  dumpScratch_.assign(size_t(layout.stride) * 2, 0);
  if (elements > 0) ConvertVertexStream(layout, first, data.stride, elements, data.endian, dumpScratch_.data());
  std::string host;
  // Two elements of `stride` bytes are stride / 2 words: a host stride of 24 gives 48 bytes, or 12
  // words.
  const uint32_t hostWords = std::min(layout.stride / 2, 32u);
  for (uint32_t w = 0; w < hostWords; ++w) {
    uint32_t word;
    std::memcpy(&word, dumpScratch_.data() + size_t(w) * 4, 4);
    host += fmt::format("{:08X} ", word);
  }
  PAVIK_LOG_INFO(
      "[streamdump] vs {:016X} stream {} cpu {:08X} stride {} host stride {} endian {} first {} count {} prim {} "
      "draw count {}: guest {}host {}",
      in.vertexShaderHash, stream, data.guestAddress, data.stride, layout.stride, data.endian, firstVertex, count,
      in.call->primitive_type, in.call->count_word, guest, host);
}

bool StreamBinder::BindStreams(const StreamBindInputs& in, const StreamBindRules& rules, UploadRing& ring,
                               VertexBufferSink& sink, CommandListState& bound, StreamCache& cache,
                               PendingConversions& pending) {
  const HostVertexLayout& layout = *in.layout;
  const DrawGeometry& geometry = *in.geometry;
  const bool userVertices = in.call->user_vertex_data != nullptr;
  const bool dumpActive = rules.dumpLooked && rules.dumpHash != 0 && in.vertexShaderHash == rules.dumpHash;
  // A mask of 0x5 visits streams 0 and 2 only; without the mask, the `used` test below does the
  // choosing.
  const uint32_t visit = rules.useMask ? layout.streamMask : 0xFFFFu;
  const uint64_t serial = pending.StreamUploadSerial();
  for (uint32_t i = 0; i < kVertexStreamCount; ++i) {
    if ((visit & (1u << i)) == 0) continue;
    const HostVertexLayout::Stream& stream = layout.streams[i];
    if (!stream.used) continue;
    rhi::RenderInputSlot slot;
    slot.index = i;
    slot.stride = stream.stride;
    slot.classification = geometry.tessellated != 0 ? rhi::RenderInputSlotClassification::PER_INSTANCE_DATA
                                                    : rhi::RenderInputSlotClassification::PER_VERTEX_DATA;

    // An exported stream is already in host format, so guest data, cache and upload ring are all
    // passed over. Its dump lines have their own ticket counter and take none from the guest
    // streams.
    if (in.exported != nullptr && in.exported->sizes[i] != 0) {
      rhi::RenderVertexBufferView view;
      view.buffer = in.exported->views[i];
      view.size = in.exported->sizes[i];
      BindVertexBuffer(sink, bound, view, slot);
      if (dumpActive && TakeDumpTicket(g_exportedDumpTickets)) {
        PAVIK_LOG_INFO("[streamdump] vs {:016X} stream {}: the GPU-converted exported stream ({} bytes)",
                       in.vertexShaderHash, i, view.size);
      }
      continue;
    }

    FetchRange data;
    if (in.guestData != nullptr) in.guestData(in.guestDataContext, i, data);
    // Stride 0 means one element shared by all vertices, so the draw's vertex range does not
    // apply. Otherwise the host range begins at firstVertex, not at guest vertex 0.
    const uint32_t firstVertex = data.stride == 0 ? 0 : geometry.firstVertex;
    const uint32_t range = data.stride == 0 ? 1 : geometry.vertexRange;
    const uint32_t covered = data.count;
    uint32_t count = range;
    // Cuts the range to the vertices the guest data covers: with 100 covered, firstVertex 90 and
    // range 20 leave 10, and firstVertex 100 leaves 0, which is zero-filled below.
    if (data.data != nullptr) count = firstVertex < covered ? std::min(covered - firstVertex, range) : 0;
    const uint8_t* first = data.data != nullptr && count != 0 ? data.data + size_t(firstVertex) * data.stride : nullptr;
    // At least one element, so that an empty stream still gets a range to bind.
    const uint64_t hostBytes = uint64_t(std::max(count, 1u)) * stream.stride;
    const bool zeroFill = count == 0 || data.data == nullptr;
    const bool userStream = i == 0 && userVertices;
    const bool cacheable = !zeroFill && !userStream;

    const bool dumped = dumpActive && TakeDumpTicket(g_dumpTickets);
    if (dumped) Dump(in, i, stream, data, zeroFill ? nullptr : first, firstVertex, count);

    StreamKey key;
    StreamEntry* entry = nullptr;
    if (cacheable) {
      // The source is the address of the first vertex drawn, so draws that start elsewhere in the
      // same buffer get their own entry and upload.
      key = {uint64_t(uintptr_t(first)), in.layoutHash, i, data.stride, count, data.endian};
      if (data.stride != 0) {
        entry = &cache.FindOrAddStreamEntry(key);
        entry->lastUsedFrame = cache.Frame();
        if (!entry->copy.empty() && BindFromCache(*entry, slot, stream.stride, dumped, rules, sink, bound, cache)) continue;
      }
    }

    UploadAllocation upload;
    UploadSlot* record = nullptr;
    bool fromMemo = false;
    if (cacheable) {
      const uint32_t start = UploadMemoSlot(key);
      for (uint32_t probe = 0; probe < kUploadMemoProbes; ++probe) {
        UploadSlot& candidate = uploadMemo_[(start + probe) & (kUploadMemoSlots - 1)];
        // A slot of an older serial is free. Slots are not freed within a serial, so the first
        // free one also proves that the key is not further along. If all 16 probed slots hold
        // other keys, `record` stays null and the upload is not remembered.
        if (candidate.serial != serial) {
          record = &candidate;
          break;
        }
        // The earlier draw's queued conversion fills this range before submission, so nothing is
        // queued again.
        if (candidate.key == key) {
          upload = candidate.upload;
          fromMemo = true;
          break;
        }
      }
    }
    if (!fromMemo) {
      upload = ring.Allocate(hostBytes, 16);
      if (upload.cpu == nullptr) return false;
      if (zeroFill) {
        std::memset(upload.cpu, 0, size_t(hostBytes));
      } else if (userStream) {
        // User vertices are converted during the draw, so their source is not read again at the
        // kick.
        ConvertVertexStream(stream, first, data.stride, count, data.endian, upload.cpu);
      } else {
        // `unstable` is read after BindFromCache, which may have just set it by dropping the copy.
        pending.Append(stream, first, data.stride, count, data.endian, upload.cpu, key,
                       entry != nullptr && !entry->unstable);
        if (record != nullptr) *record = {key, upload, serial};
      }
    }
    rhi::RenderVertexBufferView view;
    view.buffer = rhi::RenderBufferReference(upload.buffer, upload.offset);
    view.size = uint32_t(hostBytes);
    // Stride 0 makes the input stage read the single converted element for every vertex.
    slot.stride = data.stride == 0 ? 0 : stream.stride;
    BindVertexBuffer(sink, bound, view, slot);
  }

  // A failed allocation leaves `cpu` null, so the next draw tries again even within the same
  // generation.
  if (defaultSlotRange_.cpu == nullptr || defaultSlotGeneration_ != bound.generation) {
    defaultSlotRange_ = ring.Allocate(16, 16);
    if (defaultSlotRange_.cpu == nullptr) return false;
    defaultSlotGeneration_ = bound.generation;
    std::memset(defaultSlotRange_.cpu, 0, 16);
  }
  rhi::RenderVertexBufferView view;
  view.buffer = rhi::RenderBufferReference(defaultSlotRange_.buffer, defaultSlotRange_.offset);
  view.size = 16;
  rhi::RenderInputSlot slot;
  slot.index = kDefaultAttributeSlot;
  slot.stride = 0;
  slot.classification = rhi::RenderInputSlotClassification::PER_VERTEX_DATA;
  BindVertexBuffer(sink, bound, view, slot);
  return true;
}

}  // namespace pavik::gpu
