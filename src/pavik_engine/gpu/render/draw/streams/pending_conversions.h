#pragma once
// Vertex-stream conversions that draws leave for later: the stream binding
// allocates a fresh upload range per stream and queues the conversion of
// the guest vertices into it; all of them run on the CPU right before the
// recorded work is submitted (each kick and each frame submit), so that the
// CPU writes land before the GPU reads them. The same pass counts the
// candidates' stable kicks and gives a stream that stayed unchanged its
// persistent copy in the stream cache. Render thread only.

#include <cstdint>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

struct PendingStreamConversion {
  HostVertexLayout::Stream stream;  // a copy: the declaration may go before the kick
  const uint8_t* source = nullptr;
  uint32_t guestStride = 0;
  uint32_t count = 0;
  uint32_t endian = 0;
  uint8_t* destination = nullptr;
  StreamKey key;
  bool candidate = false;  // the stream has a stream-cache entry that is not unstable
};

class PendingConversions {
 public:
  // Appends a conversion; the list's records and their element lists keep
  // their memory from kick to kick.
  void Append(const HostVertexLayout::Stream& stream, const uint8_t* source, uint32_t guestStride, uint32_t count,
              uint32_t endian, uint8_t* destination, const StreamKey& key, bool candidate);
  size_t size() const { return used_; }
  const PendingStreamConversion& operator[](size_t i) const { return list_[i]; }

  // Advances the kick epoch and counts a kick; converts every pending
  // stream in the order appended, counting the candidates' stable kicks
  // and copying a stream whose bytes hashed equal at three kicks in a row
  // into the stream cache (within its budget); empties the list and
  // advances the stream upload serial.
  void ConvertPendingStreams(StreamCache& cache);

  // The uploads placed before the last conversion pass are not shared any
  // more once this changes.
  uint64_t StreamUploadSerial() const { return uploadSerial_; }

 private:
  std::vector<PendingStreamConversion> list_;
  size_t used_ = 0;
  uint64_t uploadSerial_ = 1;
};

// The process's list.
PendingConversions& ProcessPendingConversions();
// ConvertPendingStreams of the process's list into the process's cache.
void ConvertPendingStreams();
// Before every kick and frame submit: the pending stream conversions, the
// fetch upload's pending copies, then the pending texture conversions.
void FlushPendingConversions();

}  // namespace pavik::gpu
