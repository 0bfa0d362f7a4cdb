// The GPU side of the memory-export streams: the per-slot buffers, the
// placing and seeding before an exporting draw, the readback copies after
// it, the GPU conversion of exported vertex streams and the copy of a
// retired slot's results into guest memory.

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload_internal.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export_state.h"
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"

namespace pavik::gpu {

namespace {

constexpr uint64_t kFirstCapacity = 0x400000;

// The size stays unset here because EnsureNamedBuffer fills it in. The current slot's export
// buffers and the scratch buffers share this description.
rhi::RenderBufferDesc ExportDesc() {
  rhi::RenderBufferDesc desc;
  desc.heapType = rhi::RenderHeapType::DEFAULT;
  desc.flags = ExportBufferFlags() | FetchBufferFlags();
  return desc;
}

// Does nothing for a null list or buffer, so callers can pass on what they got without a check of
// their own.
void Barrier(rhi::RenderCommandList* list, rhi::RenderBarrierStages stages, rhi::RenderBuffer* buffer,
             rhi::RenderBufferAccessBits access) {
  if (list == nullptr || buffer == nullptr) return;
  const rhi::RenderBufferBarrier barrier{buffer, access};
  list->barriers(stages, &barrier, 1, nullptr, 0);
}

// The current slot's export buffer of at least `minimum` bytes; a buffer
// that was missing or too small starts in the write state.
rhi::RenderBuffer* EnsureExportBuffer(Video& video, uint64_t minimum) {
  DrawPathState::SlotBuffer& slot = video.drawPath.exportBuffers[CurrentFrameSlot()];
  // Read before the call below, which updates the buffer and capacity; afterwards a new buffer
  // could no longer be told from one that already fitted.
  const bool fits = slot.buffer != nullptr && slot.capacity >= minimum;
  if (!EnsureNamedBuffer(video, slot.buffer, slot.capacity, minimum, ExportDesc(),
                         "pavik memexport buffer")) {
    return nullptr;
  }
  if (!fits) Barrier(video.CurrentCommandList(), rhi::RenderBarrierStage::GRAPHICS, slot.buffer.get(),
                     rhi::RenderBufferAccess::WRITE);
  return slot.buffer.get();
}

// One GPU copy into the current slot's export buffer. The source offset counts in the export
// buffer of `sourceSlot`, the destination offset in the current slot's.
struct CopyJob {
  uint32_t sourceSlot = 0;
  uint64_t sourceOffset = 0;
  uint64_t destinationOffset = 0;
  uint64_t length = 0;
};

// A half-open range of guest addresses. 64 bits keep address plus size from wrapping.
struct Interval {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// The parts of [begin, end) that no interval of `covered` holds; they are
// added to `covered`.
void Uncovered(uint64_t begin, uint64_t end, std::vector<Interval>& covered, std::vector<Interval>& parts) {
  parts.clear();
  std::sort(covered.begin(), covered.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
  uint64_t at = begin;
  for (const Interval& c : covered) {
    if (c.end <= at || c.begin >= end) continue;
    if (c.begin > at) parts.push_back({at, c.begin});
    at = std::max(at, c.end);
    if (at >= end) break;
  }
  if (at < end) parts.push_back({at, end});
  covered.insert(covered.end(), parts.begin(), parts.end());
}

// Copy jobs that bring the newest pending results overlapping the stream
// into its place: the current slot's ranges first, then the other slot's,
// each from newest to oldest.
void ChainJobs(const MemExportStream& stream, uint64_t place, uint32_t current, std::vector<CopyJob>& jobs) {
  std::vector<Interval> covered;
  std::vector<Interval> parts;
  const uint64_t begin = stream.address;
  const uint64_t end = begin + stream.size;
  for (uint32_t slot : {current, 1 - current}) {
    const std::vector<MemExportRange>& ranges = ExportSlot(slot).ranges;
    // Ranges are appended in draw order by RecordMemExportResults, so the back of the list is the
    // newest.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
      const uint64_t from = std::max<uint64_t>(begin, range->address);
      const uint64_t to = std::min<uint64_t>(end, uint64_t{range->address} + range->length);
      if (from >= to) continue;
      Uncovered(from, to, covered, parts);
      for (const Interval& part : parts) {
        // For a stream at 0x1000 placed at 0x500 and a range at 0xF80 of length 0x100 with offset
        // 0x300, the overlap is [0x1000, 0x1080). The job copies 0x80 bytes from 0x380 to 0x500.
        jobs.push_back({slot, range->offset + (part.begin - range->address), place + (part.begin - begin),
                        part.end - part.begin});
      }
    }
  }
}

}  // namespace

// A buffer that is large enough is kept as it is and never shrinks. Otherwise the size doubles
// until it fits: from 4 MB, a need of 9 MB passes 8 MB and gives 16 MB. If creation fails, the
// capacity drops to 0, so the next call starts again from the first size.
bool EnsureNamedBuffer(Video& video, std::unique_ptr<rhi::RenderBuffer>& buffer, uint64_t& capacity,
                       uint64_t minimum, const rhi::RenderBufferDesc& desc, const char* name) {
  if (buffer != nullptr && capacity >= minimum) return true;
  uint64_t size = capacity * 2 <= kFirstCapacity + 1 ? kFirstCapacity : capacity * 2;
  while (size < minimum) size *= 2;
  // Commands already recorded this frame may still use the old buffer, so its release is deferred
  // instead of being done here.
  if (buffer != nullptr) video.ReleaseBufferAfterFrame(buffer);
  buffer.reset();
  rhi::RenderBufferDesc sized = desc;
  sized.size = size;
  if (video.device != nullptr) buffer = video.device->createBuffer(sized);
  if (buffer == nullptr) {
    capacity = 0;
    return false;
  }
  buffer->setName(name);
  capacity = size;
  return true;
}

rhi::RenderBuffer* MemExportBuffer(Video& video, uint64_t minimum) { return EnsureExportBuffer(video, minimum); }

// Seeds in two layers: first the bytes guest memory holds now, then over them the pending results
// that have not reached guest memory yet. `offsets` receives each stream's place and must be
// handed unchanged to RecordMemExportResults after the draw. The fill level is not moved here, so
// places that are never recorded are handed out again.
bool PrepareMemExportBuffers(Video& video, const MemExportStream* streams, uint32_t count, SharedConstants& shared,
                             uint64_t* offsets) {
  const uint32_t current = CurrentFrameSlot();
  uint64_t end = ExportSlot(current).fill;
  for (uint32_t i = 0; i < count; ++i) {
    // Places start on multiples of 256. With a fill level of 0x200 and sizes 0x130 and 0x40, the
    // offsets are 0x200 and 0x400, and `end` is 0x500.
    offsets[i] = end;
    end += RoundUp(streams[i].size, 256);
  }
  rhi::RenderBuffer* exportBuffer = EnsureExportBuffer(video, end);
  if (exportBuffer == nullptr) return false;
  DrawPathState::SlotBuffer& readback = video.drawPath.readbackBuffers[current];
  rhi::RenderBufferDesc readbackDesc;
  readbackDesc.heapType = rhi::RenderHeapType::READBACK;
  // Sized to the same `end` as the export buffer, because a range uses one offset for both
  // buffers.
  if (!EnsureNamedBuffer(video, readback.buffer, readback.capacity, end, readbackDesc, "pavik memexport readback")) {
    return false;
  }

  rhi::RenderCommandList* list = video.CurrentCommandList();
  const uint8_t* physical = PhysicalToHost(0);
  if (list == nullptr || physical == nullptr) return false;
  UploadRing& ring = video.UploadRingForFrame();
  Barrier(list, rhi::RenderBarrierStage::COPY, exportBuffer, rhi::RenderBufferAccess::WRITE);
  for (uint32_t i = 0; i < count; ++i) {
    const MemExportStream& stream = streams[i];
    // The mask keeps the address inside the 512 MB of guest physical memory. The upload takes the
    // bytes as they are now, which is why pending results still have to be laid over them below.
    const UploadAllocation seed = ring.Upload(physical + (stream.address & 0x1FFFFFFF), stream.size, 256);
    if (seed.cpu == nullptr) return false;
    list->copyBufferRegion({exportBuffer, offsets[i]}, {seed.buffer, seed.offset}, stream.size);
    // The shader's view of the stream: guest address, size in bytes and byte offset in the export
    // buffer.
    shared.memExportStreams[i][0] = stream.address;
    shared.memExportStreams[i][1] = stream.size;
    shared.memExportStreams[i][2] = static_cast<uint32_t>(offsets[i]);
    shared.memExportStreams[i][3] = 0;
  }
  // Has to come before the early return below, since a draw with no pending overlap uses the
  // buffer straight after the seed copies.
  Barrier(list, rhi::RenderBarrierStage::GRAPHICS, exportBuffer, rhi::RenderBufferAccess::WRITE);

  std::vector<CopyJob> jobs;
  // The streams of this draw are not recorded yet, so the jobs only refer to results of earlier
  // draws.
  for (uint32_t i = 0; i < count; ++i) ChainJobs(streams[i], offsets[i], current, jobs);
  if (jobs.empty()) return true;

  uint64_t scratchBytes = 0;
  for (const CopyJob& job : jobs) {
    // Only results from the current slot need scratch space; those of the other slot lie in a
    // different buffer and are copied directly.
    if (job.sourceSlot == current) scratchBytes += job.length;
  }
  rhi::RenderBuffer* other = video.drawPath.exportBuffers[1 - current].buffer.get();
  rhi::RenderBuffer* scratch = nullptr;
  if (scratchBytes != 0) {
    DrawPathState::SlotBuffer& slot = video.drawPath.scratchBuffers[current];
    if (!EnsureNamedBuffer(video, slot.buffer, slot.capacity, scratchBytes, ExportDesc(),
                           "pavik memexport scratch")) {
      return false;
    }
    scratch = slot.buffer.get();
    // A buffer cannot be copied into itself: the current slot's results
    // go through the scratch buffer.
    const rhi::RenderBufferBarrier toScratch[2] = {{exportBuffer, rhi::RenderBufferAccess::READ},
                                                   {scratch, rhi::RenderBufferAccess::WRITE}};
    list->barriers(rhi::RenderBarrierStage::COPY, toScratch, 2, nullptr, 0);
    uint64_t at = 0;
    // Packs the current slot's pieces back to back in job order. The second loop below must visit
    // the jobs in the same order, as it finds each piece only by adding up the lengths again.
    for (const CopyJob& job : jobs) {
      if (job.sourceSlot != current) continue;
      list->copyBufferRegion({scratch, at}, {exportBuffer, job.sourceOffset}, job.length);
      at += job.length;
    }
  }
  // The roles swap: the export buffer becomes the destination, and the scratch buffer and the
  // other slot's buffer become sources. This barrier also makes the copies into scratch finish
  // before they are read.
  rhi::RenderBufferBarrier toPlaces[3];
  uint32_t n = 0;
  toPlaces[n++] = {exportBuffer, rhi::RenderBufferAccess::WRITE};
  if (scratch != nullptr) toPlaces[n++] = {scratch, rhi::RenderBufferAccess::READ};
  if (other != nullptr) toPlaces[n++] = {other, rhi::RenderBufferAccess::READ};
  list->barriers(rhi::RenderBarrierStage::COPY, toPlaces, n, nullptr, 0);
  uint64_t at = 0;
  for (const CopyJob& job : jobs) {
    if (job.sourceSlot == current) {
      list->copyBufferRegion({exportBuffer, job.destinationOffset}, {scratch, at}, job.length);
      at += job.length;
    } else if (other != nullptr) {
      list->copyBufferRegion({exportBuffer, job.destinationOffset}, {other, job.sourceOffset}, job.length);
    }
  }
  // Both export buffers go back to the write state for the draw. The scratch buffer is left out
  // because its next use here sets its state first.
  rhi::RenderBufferBarrier back[2];
  n = 0;
  back[n++] = {exportBuffer, rhi::RenderBufferAccess::WRITE};
  if (other != nullptr) back[n++] = {other, rhi::RenderBufferAccess::WRITE};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, back, n, nullptr, 0);
  return true;
}

// Must follow the exporting draw in the same frame slot, with the streams, count and offsets given
// to PrepareMemExportBuffers. This is the only step here that raises the fill level, which keeps
// later draws from overwriting these results.
void RecordMemExportResults(Video& video, const MemExportStream* streams, uint32_t count, const uint64_t* offsets) {
  const uint32_t current = CurrentFrameSlot();
  rhi::RenderBuffer* exportBuffer = video.drawPath.exportBuffers[current].buffer.get();
  rhi::RenderBuffer* readback = video.drawPath.readbackBuffers[current].buffer.get();
  rhi::RenderCommandList* list = video.CurrentCommandList();
  if (exportBuffer == nullptr || readback == nullptr || list == nullptr) return;
  Barrier(list, rhi::RenderBarrierStage::COPY, exportBuffer, rhi::RenderBufferAccess::READ);
  SlotExports& slot = ExportSlot(current);
  for (uint32_t i = 0; i < count; ++i) {
    list->copyBufferRegion({readback, offsets[i]}, {exportBuffer, offsets[i]}, streams[i].size);
    // Appending keeps the list in draw order. ChainJobs reads it from the back to find the newest
    // result, and CopyMemExportReadbacks from the front so that the newest is written last.
    slot.ranges.push_back({streams[i].address, streams[i].size, offsets[i]});
    MarkExportPages(streams[i].address, streams[i].size);
    slot.fill = offsets[i] + RoundUp(streams[i].size, 256);
  }
  Barrier(list, rhi::RenderBarrierStage::GRAPHICS, exportBuffer, rhi::RenderBufferAccess::WRITE);
}

void CopyMemExportReadbacks(uint32_t slot) { CopyMemExportReadbacks(Video::Get(), slot); }

void CopyMemExportReadbacks(Video& video, uint32_t slotIndex) {
  slotIndex %= kFrameSlotCount;
  SlotExports& slot = ExportSlot(slotIndex);
  // Ranges and fill level are raised together, so a slot without ranges has nothing to copy or
  // reset.
  if (slot.ranges.empty()) return;
  DrawPathState::SlotBuffer& readback = video.drawPath.readbackBuffers[slotIndex];
  uint8_t* physical = PhysicalToHost(0);
  const uint8_t* bytes = nullptr;
  if (readback.buffer != nullptr && physical != nullptr) {
    bytes = static_cast<const uint8_t*>(readback.buffer->map(0, nullptr));
  }
  if (bytes != nullptr) {
    // Oldest first: where two ranges overlap, the later export overwrites the earlier one in guest
    // memory.
    for (const MemExportRange& range : slot.ranges) {
      std::memcpy(physical + (range.address & 0x1FFFFFFF), bytes + range.offset, range.length);
    }
    readback.buffer->unmap(0, nullptr);
  }
  // Done even when nothing could be mapped. The pages are rebuilt only after the ranges are gone,
  // so this slot no longer counts as pending.
  slot.ranges.clear();
  slot.fill = 0;
  RebuildExportPages();
  ProcessStreamCache().AdvanceKickEpoch();
}

// Plans all streams first, so the output buffer grows at most once per call and before any
// dispatch is recorded. Having nothing to convert is a success with all sizes 0.
bool ConvertExportedStreams(Video& video, const uint8_t* device, const DrawCall& call,
                            const ShaderRecord* vertexShader, const uint32_t* fetchStrides,
                            const VertexDeclarationRecord* declaration, const DrawGeometry& geometry,
                            ConvertedStreamBindings& out) {
  out = {};
  if (video.streamConvertPipeline == nullptr || video.streamConvertLayout == nullptr || !AnyExportPending() ||
      drune_pavik_diag_no_stream_convert()) {
    return true;
  }
  struct Planned {
    uint32_t stream = 0;
    uint32_t vertices = 0;
    ExportedStreamConversion conversion;
  };
  Planned planned[kVertexStreamCount];
  uint32_t plannedCount = 0;
  uint64_t total = 0;
  for (uint32_t s = 0; s < kVertexStreamCount; ++s) {
    ExportedStreamConversion conversion;
    if (!PrepareExportedStreamConversion(device, call, vertexShader, fetchStrides, declaration, s, conversion)) {
      continue;
    }
    if (geometry.firstVertex >= conversion.elementCount) continue;
    // Stops at the end of the exported data: with 100 elements, a first vertex of 90 and a range
    // of 20, only 10 vertices are converted. The check above keeps the subtraction from wrapping.
    const uint32_t vertices = std::min(conversion.elementCount - geometry.firstVertex, geometry.vertexRange);
    if (vertices == 0) continue;
    planned[plannedCount++] = {s, vertices, conversion};
    // Rounded just as the cursor is advanced after each dispatch, so the space reserved here
    // covers all planned streams.
    total += RoundUp(uint64_t{conversion.hostStride} * vertices, 256);
  }
  if (plannedCount == 0) return true;

  const uint32_t current = CurrentFrameSlot();
  DrawPathState::SlotBuffer& output = video.drawPath.convertBuffers[current];
  uint64_t& used = video.drawPath.cursors[current][DrawPathState::kConvertCursor];
  if (output.buffer == nullptr || output.capacity < used + total) {
    rhi::RenderBufferDesc desc;
    desc.heapType = rhi::RenderHeapType::DEFAULT;
    desc.flags = ExportBufferFlags() | rhi::RenderBufferFlag::VERTEX;
    if (!EnsureNamedBuffer(video, output.buffer, output.capacity, used + total, desc, "pavik exported streams")) {
      return false;
    }
    // The buffer was just created, so writing starts at its beginning. Streams converted earlier
    // this frame stay in the old one, which lives until the frame is done.
    used = 0;
  }
  rhi::RenderBuffer* outputBuffer = output.buffer.get();
  rhi::RenderBuffer* exports[2] = {video.drawPath.exportBuffers[0].buffer.get(),
                                   video.drawPath.exportBuffers[1].buffer.get()};
  // The position of an export buffer equals its frame slot, which is the number pushed as
  // `source`. A missing export buffer is replaced by the output buffer so that no binding stays
  // empty.
  const std::array<const rhi::RenderBuffer*, 3> bound = {exports[0] != nullptr ? exports[0] : outputBuffer,
                                                         exports[1] != nullptr ? exports[1] : outputBuffer,
                                                         outputBuffer};
  DrawPathState& state = video.drawPath;
  // The set is kept between calls and rebuilt only when one of the three buffers changes. The old
  // set may still be in use by recorded commands, so it too is released after the frame.
  if (state.convertSet == nullptr || state.convertSetBuffers != bound) {
    std::unique_ptr<rhi::RenderDescriptorSet> set = detail::CreateDescriptorSet(video);
    if (set == nullptr) return false;
    const uint64_t sizes[3] = {exports[0] != nullptr ? state.exportBuffers[0].capacity : output.capacity,
                               exports[1] != nullptr ? state.exportBuffers[1].capacity : output.capacity,
                               output.capacity};
    for (uint32_t i = 0; i < 3; ++i) set->setBuffer(i, bound[i], sizes[i]);
    if (state.convertSet != nullptr) video.ReleaseDescriptorSetAfterFrame(state.convertSet);
    state.convertSet = std::move(set);
    state.convertSetBuffers = bound;
  }

  rhi::RenderCommandList* list = video.CurrentCommandList();
  if (list == nullptr) return false;
  rhi::RenderBufferBarrier writable[3];
  uint32_t n = 0;
  writable[n++] = {outputBuffer, rhi::RenderBufferAccess::WRITE};
  for (rhi::RenderBuffer* buffer : exports) {
    if (buffer != nullptr) writable[n++] = {buffer, rhi::RenderBufferAccess::WRITE};
  }
  list->barriers(rhi::RenderBarrierStage::COMPUTE, writable, n, nullptr, 0);
  static const uint32_t label = gpu_profile::InternString("exported stream conversion");
  gpu_profile::Mark(label);
  list->setComputePipelineLayout(video.streamConvertLayout.get());
  list->setPipeline(video.streamConvertPipeline.get());
  list->setComputeDescriptorSet(state.convertSet.get(), 0);

  // No barrier is needed between the dispatches, since each writes its own part of the output
  // buffer.
  for (uint32_t p = 0; p < plannedCount; ++p) {
    const Planned& plan = planned[p];
    const ExportedStreamConversion& c = plan.conversion;
    StreamConvertPush push;
    push.source = c.sourceSlot;
    // The conversion begins at the draw's first vertex: a range at 0x400 with stride 12 and first
    // vertex 10 starts reading at 0x478. The output view therefore begins with that vertex, not
    // with vertex 0.
    push.sourceOffset = static_cast<uint32_t>(c.sourceOffset + uint64_t{geometry.firstVertex} * c.guestStride);
    push.destOffset = static_cast<uint32_t>(used);
    push.vertices = plan.vertices;
    // Strides are passed in units of 4 bytes, so 12 becomes 3, while the source and destination
    // offsets stay in bytes.
    push.guestStrideWords = c.guestStride / 4;
    push.hostStrideWords = c.hostStride / 4;
    push.elementCount = c.elementsPerVertex;
    push.pad = 0;
    for (uint32_t i = 0; i < kStreamConvertMaxElements; ++i) {
      // Two elements share a row of four words: element 3 lands in row 1, words 2 and 3.
      push.elements[i / 2][(i % 2) * 2] = c.descriptors[i][0];
      push.elements[i / 2][(i % 2) * 2 + 1] = c.descriptors[i][1];
    }
    list->setComputePushConstants(0, &push, 0, sizeof(push));
    list->dispatch(StreamConvertGroups(plan.vertices, c.elementsPerVertex), 1, 1);
    const uint32_t size = c.hostStride * plan.vertices;
    out.views[plan.stream] = {outputBuffer, used};
    out.sizes[plan.stream] = size;
    used += RoundUp(size, 256);
  }
  // Makes the draw wait for the converted vertices before it fetches them.
  Barrier(list, rhi::RenderBarrierStage::GRAPHICS, outputBuffer, rhi::RenderBufferAccess::READ);
  // The compute pipeline has replaced what was bound on the list. Clearing the remembered state
  // makes the draw bind its own pipeline and framebuffer again; the early returns before any
  // binding leave it untouched.
  BoundState().pipeline = nullptr;
  BoundState().framebuffer = nullptr;
  return true;
}

}  // namespace pavik::gpu
