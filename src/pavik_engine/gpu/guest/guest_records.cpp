/*
 * Hands out blocks from one arena in guest physical memory and remembers which kind of record
 * lives at which guest address. The two parts have separate locks and know nothing of each other:
 * allocating registers no kind, and freeing removes none. Callers therefore pair Register with
 * Unregister themselves, or a reused address keeps its old kind. Init must succeed before AllocRaw
 * can return a block, whereas the kind functions work without it.
 */
#include "src/pavik_engine/gpu/guest/guest_records.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/record_arena.h"
#include "xrt/guest/memory.h"

namespace pavik::gpu::records {

namespace {

// 64-bit FNV-1a over the address's bytes, least significant first.
struct AddressHash {
  size_t operator()(uint32_t address) const {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 4; ++i) {
      hash ^= (address >> (8 * i)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
    return static_cast<size_t>(hash);
  }
};

// Lookups share the lock and run side by side; registering and unregistering take it alone.
struct KindMap {
  std::shared_mutex mutex;
  std::unordered_map<uint32_t, RecordKind, AddressHash> kinds{8};
};

KindMap& Kinds() {
  static KindMap map;
  return map;
}

// Made at the first device creation and kept for the rest of the process:
// a later device creation reuses it.
struct RecordHeap {
  std::mutex mutex;
  RecordArena* arena = nullptr;
  // Keeps a full heap from logging on every request. Only ForgetHeap clears it, so blocks freed in
  // between do not bring the message back.
  bool exhaustion_reported = false;
};

RecordHeap& Heap() {
  static RecordHeap heap;
  return heap;
}

}  // namespace

// Returns 0 both when there is no heap and when the reservation fails; the log tells the two
// apart.
uint32_t AllocPhysicalBlock(uint32_t size) {
  xrt::memory::Memory* memory = GuestMemory();
  xrt::memory::BaseHeap* heap = memory ? memory->LookupHeapByType(true, 0x10000) : nullptr;
  if (heap == nullptr) {
    PAVIK_LOG_ERROR("No guest physical heap");
    return 0;
  }
  uint32_t address = 0;
  if (!heap->Alloc(size, 0x10000, xrt::memory::kAllocReserve | xrt::memory::kAllocCommit,
                   xrt::memory::kProtectRead | xrt::memory::kProtectWrite, true, &address)) {
    PAVIK_LOG_ERROR("Reserving {} bytes of guest physical memory failed", size);
    return 0;
  }
  return address;
}

bool Init() {
  RecordHeap& heap = Heap();
  // Held through the whole creation, so two first calls at once reserve one block between them.
  // After a failure the arena stays null and the next call tries again.
  std::lock_guard lock(heap.mutex);
  if (heap.arena) return true;
  const uint32_t block = AllocPhysicalBlock(kArenaSize);
  if (block == 0) {
    PAVIK_LOG_ERROR("Record heap: reserving {} bytes failed", kArenaSize);
    return false;
  }
  heap.arena = RecordArena::Create(GuestToHost(block), kArenaSize);
  if (heap.arena == nullptr) {
    // The block stays reserved; a later call reserves a new one.
    PAVIK_LOG_ERROR("Record heap: o1heapInit failed");
    return false;
  }
  return true;
}

void* AllocRaw(uint64_t size) {
  RecordHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  if (heap.arena == nullptr) {
    PAVIK_LOG_ERROR("Record heap used before Init");
    return nullptr;
  }
  // A size above the arena's, such as 0x4000001, never reaches the arena and is treated as
  // exhaustion.
  void* block = size <= kArenaSize ? heap.arena->Allocate(size == 0 ? 1 : size) : nullptr;
  if (block == nullptr && !heap.exhaustion_reported) {
    heap.exhaustion_reported = true;
    PAVIK_LOG_ERROR("Record heap exhausted ({} bytes requested)", size);
  }
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  RecordHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  if (heap.arena) heap.arena->Free(block);
}

void Register(uint32_t address, RecordKind kind) {
  KindMap& map = Kinds();
  std::unique_lock lock(map.mutex);
  // Registering an address again replaces its kind.
  map.kinds[address] = kind;
}

void Unregister(uint32_t address) {
  KindMap& map = Kinds();
  std::unique_lock lock(map.mutex);
  map.kinds.erase(address);
}

// Leaves `kind` untouched when the address is unknown, so callers must check the result first.
bool FindKind(uint32_t address, RecordKind& kind) {
  KindMap& map = Kinds();
  std::shared_lock lock(map.mutex);
  const auto it = map.kinds.find(address);
  if (it == map.kinds.end()) return false;
  kind = it->second;
  return true;
}

// Blocks handed out earlier must not be passed to Free once Init has made a new arena, which did
// not allocate them. The locks are taken one after the other, never nested.
void ForgetHeap() {
  RecordHeap& heap = Heap();
  {
    std::lock_guard lock(heap.mutex);
    heap.arena = nullptr;
    heap.exhaustion_reported = false;
  }
  KindMap& map = Kinds();
  std::unique_lock lock(map.mutex);
  map.kinds.clear();
}

}  // namespace pavik::gpu::records
