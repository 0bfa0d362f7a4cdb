/*
 * Hands out upload memory by advancing an offset through a list of persistently mapped chunks.
 * Init creates the first chunk, Take serves the allocation methods and adds a chunk when none
 * ahead has room, and TrimIdleChunks rewinds to the start. Nothing is freed individually and no
 * fence is checked here, so the caller must rewind only after the GPU has finished with the
 * earlier allocations.
 */
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

constexpr rhi::RenderBufferFlags kChunkFlags = rhi::RenderBufferFlag::VERTEX | rhi::RenderBufferFlag::INDEX |
                                               rhi::RenderBufferFlag::CONSTANT | 0x400;

// The descriptor is dynamic, so its offset is supplied at bind time and one set can serve many
// allocations in the chunk. A bind exposes `range` bytes from that offset.
std::unique_ptr<rhi::RenderDescriptorSet> ConstantSet(rhi::RenderDevice& device, const rhi::RenderBuffer& buffer,
                                                      uint64_t range) {
  rhi::RenderDescriptorRange descriptor;
  descriptor.type = rhi::RenderDescriptorRangeType::DYNAMIC_CONSTANT_BUFFER;
  descriptor.count = 1;
  descriptor.binding = 0;
  rhi::RenderDescriptorSetDesc desc;
  desc.descriptorRanges = &descriptor;
  desc.descriptorRangesCount = 1;
  std::unique_ptr<rhi::RenderDescriptorSet> set = device.createDescriptorSet(desc);
  if (set != nullptr) set->setBuffer(0, &buffer, range);
  return set;
}

// The mask form requires a power-of-two alignment: 100 aligned to 16 gives 112.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

}  // namespace

bool UploadRing::Init(rhi::RenderDevice* device, const char* name, bool constantSets) {
  device_ = device;
  name_ = name;
  constantSets_ = constantSets;
  chunks_.clear();
  current_ = 0;
  offset_ = 0;
  return AddChunk(kUploadChunkBytes);
}

// The chunk joins the list only after every step has succeeded; on failure the local object
// releases what it had created and the list is unchanged.
bool UploadRing::AddChunk(uint64_t minimumBytes) {
  Chunk chunk;
  chunk.size = std::max(minimumBytes, kUploadChunkBytes);
  rhi::RenderBufferDesc desc;
  desc.size = chunk.size;
  desc.heapType = rhi::RenderHeapType::UPLOAD;
  desc.flags = kChunkFlags;
  chunk.buffer = device_->createBuffer(desc);
  if (chunk.buffer == nullptr) {
    PAVIK_LOG_ERROR("Upload ring '{}': createBuffer({} bytes) failed", name_, chunk.size);
    return false;
  }
  chunk.cpu = static_cast<uint8_t*>(chunk.buffer->map(0, nullptr));
  if (chunk.cpu == nullptr) {
    PAVIK_LOG_ERROR("Upload ring '{}': map failed", name_);
    return false;
  }
  // The list has not grown yet, so its size is the new chunk's index and the first chunk is #0.
  chunk.buffer->setName(std::string(name_) + " #" + std::to_string(chunks_.size()));
  chunk.gpuAddress = chunk.buffer->getDeviceAddress();
  if (constantSets_) {
    chunk.constantSet4112 = ConstantSet(*device_, *chunk.buffer, kFloatConstantsRange);
    chunk.constantSet1360 = ConstantSet(*device_, *chunk.buffer, kSharedConstantsRange);
    if (chunk.constantSet4112 == nullptr || chunk.constantSet1360 == nullptr) {
      PAVIK_LOG_ERROR("Upload ring '{}': constant descriptor sets failed", name_);
      return false;
    }
  }
  chunks_.push_back(std::move(chunk));
  return true;
}

// `bytes` is what the offset advances by, `fit` is the room that must remain after the start. With
// 100 and 4112, a chunk with 4000 bytes left is passed over, yet only 100 bytes are consumed. Zero
// bytes or an empty chunk list gives an empty result.
UploadAllocation UploadRing::Take(uint64_t bytes, uint64_t fit, uint64_t alignment) {
  UploadAllocation result;
  if (bytes == 0 || chunks_.empty()) return result;
  const uint64_t align = std::max<uint64_t>(alignment, 16);
  uint64_t i = current_;
  uint64_t start = AlignUp(offset_, align);
  // An offset near the top of the address range must not wrap.
  while (start < offset_ || chunks_[i].size < start || chunks_[i].size - start < fit) {
    // The rest of the chunk being left goes unused until the next rewind.
    ++i;
    if (i >= chunks_.size()) {
      // A new chunk holds at least `fit` bytes, so the retry at offset 0 succeeds and the loop
      // ends.
      if (!AddChunk(fit)) return result;
      i = chunks_.size() - 1;
    }
    current_ = i;
    offset_ = 0;
    start = 0;
  }
  Chunk& chunk = chunks_[i];
  result.buffer = chunk.buffer.get();
  result.offset = start;
  result.cpu = chunk.cpu + start;
  // A chunk address of 0 is passed on as 0 instead of becoming a bare offset that looks like an
  // address.
  result.gpuAddress = chunk.gpuAddress != 0 ? chunk.gpuAddress + start : 0;
  result.size = uint32_t(bytes);
  result.chunkSize = chunk.size;
  result.constantSet4112 = chunk.constantSet4112.get();
  result.constantSet1360 = chunk.constantSet1360.get();
  offset_ = start + bytes;
  chunk.used = offset_;
  return result;
}

UploadAllocation UploadRing::Allocate(uint64_t bytes, uint64_t alignment) { return Take(bytes, bytes, alignment); }

UploadAllocation UploadRing::AllocateAligned(uint64_t bytes, uint64_t reserve, uint64_t alignment) {
  // The larger value guards against a reserve smaller than the data itself.
  return Take(bytes, std::max(bytes, reserve), alignment);
}

UploadAllocation UploadRing::Upload(const void* source, uint64_t bytes, uint64_t alignment) {
  UploadAllocation result = Allocate(bytes, alignment);
  // With a null source the space is still allocated but left unwritten for the caller to fill.
  if (result.cpu != nullptr && source != nullptr) std::memcpy(result.cpu, source, bytes);
  return result;
}

void UploadRing::TrimIdleChunks() {
  // current_ is an index, so the number of chunks in use is one more.
  peakChunks_ = std::max(peakChunks_, current_ + 1);
  if (++framesSinceTrim_ >= drune::pavik_gpu::UploadTrimFrames(300, 2)) {
    // Chunks beyond the window's peak are destroyed from the end: with 5 chunks and a peak of 2,
    // the last 3 go. The peak then restarts at 1, so the first chunk is kept.
    if (chunks_.size() > peakChunks_) chunks_.resize(peakChunks_);
    peakChunks_ = 1;
    framesSinceTrim_ = 0;
  }
  // From here new allocations overwrite the old ones from the first chunk on.
  current_ = 0;
  offset_ = 0;
  for (Chunk& chunk : chunks_) chunk.used = 0;
}

uint64_t UploadRing::Size() const {
  uint64_t total = 0;
  for (const Chunk& chunk : chunks_) total += chunk.size;
  return total;
}

}  // namespace pavik::gpu
