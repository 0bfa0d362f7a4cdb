#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"

#include <xxhash.h>

#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/render/vertex_format/vertex_stream.h"

namespace pavik::gpu {
namespace {

// A copy is made once the guest bytes hashed equal at this many kicks after
// the first: three kicks in a row with the same bytes.
constexpr uint32_t kStableKicksForCopy = 2;

// Counts the candidate's kick and, once its bytes stayed the same long
// enough, converts the stream once more into a persistent copy.
void NoteCandidate(const PendingStreamConversion& conversion, StreamCache& cache) {
  StreamEntry* entry = cache.FindStreamEntry(conversion.key);
  if (entry == nullptr || !entry->copy.empty() || entry->unstable) return;
  const uint64_t hash = XXH3_64bits(conversion.source, size_t(conversion.key.GuestBytes()));
  entry->stableCount = hash == entry->contentHash ? entry->stableCount + 1 : 0;
  entry->contentHash = hash;
  if (entry->stableCount < kStableKicksForCopy) return;
  const uint64_t size = uint64_t(conversion.count) * conversion.stream.stride;
  if (!cache.WithinBudget(size)) return;
  StreamCacheAllocation copy = cache.StreamCacheAllocate(size);
  if (copy.empty()) return;
  ConvertVertexStream(conversion.stream, conversion.source, conversion.guestStride, conversion.count,
                      conversion.endian, copy.cpu);
  cache.KeepStreamCopy(*entry, copy, uint32_t(size));
}

}  // namespace

void PendingConversions::Append(const HostVertexLayout::Stream& stream, const uint8_t* source, uint32_t guestStride,
                                uint32_t count, uint32_t endian, uint8_t* destination, const StreamKey& key,
                                bool candidate) {
  if (used_ == list_.size()) list_.emplace_back();
  PendingStreamConversion& record = list_[used_++];
  record.stream.used = stream.used;
  record.stream.stride = stream.stride;
  record.stream.elements.assign(stream.elements.begin(), stream.elements.end());
  record.source = source;
  record.guestStride = guestStride;
  record.count = count;
  record.endian = endian;
  record.destination = destination;
  record.key = key;
  record.candidate = candidate;
}

void PendingConversions::ConvertPendingStreams(StreamCache& cache) {
  cache.AdvanceKickEpoch();
  drune::pavik_gpu::CountKick();
  for (size_t i = 0; i < used_; ++i) {
    const PendingStreamConversion& conversion = list_[i];
    ConvertVertexStream(conversion.stream, conversion.source, conversion.guestStride, conversion.count,
                        conversion.endian, conversion.destination);
    if (conversion.candidate) NoteCandidate(conversion, cache);
  }
  used_ = 0;
  uploadSerial_++;
}

}  // namespace pavik::gpu
