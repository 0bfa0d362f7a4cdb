#pragma once
// Frame-scoped upload memory: large upload-heap buffers (chunks), mapped
// once and filled by a bump pointer, reset when the ring's frame slot has
// retired, and trimmed when a whole trim period did not need them.

#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"

namespace pavik::gpu {

// Ranges of the constant descriptor sets each chunk carries.
constexpr uint64_t kFloatConstantsRange = 4112;
constexpr uint64_t kSharedConstantsRange = 1360;
constexpr uint64_t kUploadChunkBytes = 32ull << 20;

struct UploadAllocation {
  rhi::RenderBuffer* buffer = nullptr;
  uint64_t offset = 0;
  uint8_t* cpu = nullptr;  // null: failed or empty
  uint64_t gpuAddress = 0;
  uint32_t size = 0;
  uint64_t chunkSize = 0;
  rhi::RenderDescriptorSet* constantSet4112 = nullptr;
  rhi::RenderDescriptorSet* constantSet1360 = nullptr;
};

class UploadRing {
 public:
  struct Chunk {
    std::unique_ptr<rhi::RenderBuffer> buffer;
    uint8_t* cpu = nullptr;
    uint64_t size = 0;
    uint64_t gpuAddress = 0;
    std::unique_ptr<rhi::RenderDescriptorSet> constantSet4112;
    std::unique_ptr<rhi::RenderDescriptorSet> constantSet1360;
    uint64_t used = 0;
    // Members die in reverse order: the 1,360-byte set, the 4,112-byte set,
    // then the buffer.
  };

  explicit UploadRing(const char* name = "upload") : name_(name) {}
  UploadRing(const UploadRing&) = delete;
  UploadRing& operator=(const UploadRing&) = delete;

  // Drops every chunk and makes the first one; false when it cannot be made.
  bool Init(rhi::RenderDevice* device, const char* name, bool constantSets);
  bool AddChunk(uint64_t minimumBytes);
  UploadAllocation Allocate(uint64_t bytes, uint64_t alignment);
  // As Allocate, but `reserve` bytes from the returned offset lie inside the
  // chunk while the ring advances by `bytes` only.
  UploadAllocation AllocateAligned(uint64_t bytes, uint64_t reserve, uint64_t alignment);
  // Allocate, then copy from `source` when it is not null.
  UploadAllocation Upload(const void* source, uint64_t bytes, uint64_t alignment);
  // The slot retired: trim the chunks that a whole trim period of resets
  // did not need (the tuning's upload trim frames, halved, 300 without the
  // memory policy), then reset.
  void TrimIdleChunks();
  uint64_t Size() const;

  const std::vector<Chunk>& chunks() const { return chunks_; }
  uint64_t current() const { return current_; }
  uint64_t offset() const { return offset_; }

 private:
  UploadAllocation Take(uint64_t bytes, uint64_t fit, uint64_t alignment);

  rhi::RenderDevice* device_ = nullptr;
  const char* name_;
  bool constantSets_ = false;
  std::vector<Chunk> chunks_;
  uint64_t current_ = 0;
  uint64_t offset_ = 0;
  uint64_t peakChunks_ = 1;
  uint32_t framesSinceTrim_ = 0;
};

}  // namespace pavik::gpu
