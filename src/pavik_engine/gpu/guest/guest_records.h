#pragma once
// Guest-visible records of the renderer (shader and declaration records,
// surface objects, small guest words of the device hooks): one 64 MiB block
// of guest physical memory carved by a constant-time heap, the kinds of the
// records by guest address, and plain reservations of guest physical memory.

#include <cstdint>

namespace pavik::gpu::records {

enum class RecordKind : uint32_t {
  kVertexShader = 0,
  kPixelShader = 1,
  kVertexDeclaration = 2,
  kSurface = 4,
};

inline constexpr uint32_t kArenaSize = 0x4000000;

// Creates the record heap unless it exists; true when it exists afterwards.
bool Init();
// A block of at least `size` bytes (a request of 0 gets 1), 16-byte
// aligned and not zeroed; null before Init or when the heap is full.
void* AllocRaw(uint64_t size);
// Gives a block back; null, and any call before Init, is ignored.
void Free(void* block);

// A separate block of guest physical memory (64 KiB pages and alignment,
// from the top of the heap); its guest address, 0 on failure. Never given
// back here.
uint32_t AllocPhysicalBlock(uint32_t size);

void Register(uint32_t address, RecordKind kind);
void Unregister(uint32_t address);
// True, with the kind, when the address is registered.
bool FindKind(uint32_t address, RecordKind& kind);

// Drops the heap and every registered kind without freeing anything, for a
// guest memory that is gone (a test's).
void ForgetHeap();

}  // namespace pavik::gpu::records
