#pragma once
// The guest address space: one 4 GB range (plus one page for the top physical
// view) at a host base, split into the console's heaps. The three physical
// views at 0xA0000000, 0xC0000000 and 0xE0000000 show the same 512 MB of
// physical memory.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace xrt::memory {

inline constexpr uint64_t kGuestSpaceSize = 0x100000000ull + 0x1000;
inline constexpr uint32_t kPhysicalSize = 0x20000000;
inline constexpr uint32_t kLowGuard = 0x10000;  // null guest pointers fault
inline constexpr uint32_t kUpperPhysicalView = 0xE0000000;
inline constexpr uint32_t kUpperPhysicalHostOffset = 0x1000;

// Allocation type and protection codes of the heaps.
inline constexpr uint32_t kAllocReserve = 1;
inline constexpr uint32_t kAllocCommit = 2;
inline constexpr uint32_t kProtectRead = 1;
inline constexpr uint32_t kProtectWrite = 2;

// How far the upper physical view lies above its guest address on the host.
// POSIX hosts map the view at its own address with the physical offset in the
// mapping, so every guest address is base + address. Windows maps views of a
// section only from 64 KB boundaries of the section, so there the view starts
// one page higher, where physical memory starts.
#if defined(_WIN32)
inline constexpr uint32_t kUpperViewHostShift = kUpperPhysicalHostOffset;
#else
inline constexpr uint32_t kUpperViewHostShift = 0;
#endif

// Host location of a guest address: a plain add. Where the upper view is
// shifted, nearly every access still lies below it, so that case stays a
// plain add behind a predictable branch; a conditional add would put the
// compare on every chase of a guest pointer.
inline uint8_t* TranslateVirtual(uint8_t* base, uint32_t address) {
  uint8_t* host = base + address;
  if constexpr (kUpperViewHostShift != 0) {
    if (address >= kUpperPhysicalView) [[unlikely]] {
      // Opaque to the compiler, so that it keeps the branch.
      asm("" : "+r"(host));
      host += kUpperViewHostShift;
    }
  }
  return host;
}

class Memory;

// A range of the guest space handed out in pages.
class BaseHeap {
 public:
  BaseHeap(Memory& memory, uint32_t heap_base, uint32_t heap_size, uint32_t page_size,
           uint32_t host_address_offset, bool physical);
  virtual ~BaseHeap() = default;
  BaseHeap(const BaseHeap&) = delete;
  BaseHeap& operator=(const BaseHeap&) = delete;

  uint32_t heap_base() const { return heap_base_; }
  uint32_t heap_size() const { return heap_size_; }
  uint32_t page_size() const { return page_size_; }
  uint32_t host_address_offset() const { return host_address_offset_; }
  bool is_physical() const { return physical_; }
  bool Contains(uint32_t address) const { return address - heap_base_ < heap_size_; }

  // Takes a free range of at least `size` bytes, aligned to `alignment`
  // (rounded up to the page size), lowest or highest address first.
  virtual bool Alloc(uint32_t size, uint32_t alignment, uint32_t allocation_type, uint32_t protect,
                     bool top_down, uint32_t* out_address);
  // Takes exactly [address, address + size); fails when any page is in use.
  virtual bool AllocFixed(uint32_t address, uint32_t size, uint32_t allocation_type,
                          uint32_t protect);
  // Gives back the allocation that starts at `address`.
  virtual bool Release(uint32_t address, uint32_t* out_size = nullptr);
  // Size of the allocation that starts at `address`, or 0.
  uint32_t AllocationSize(uint32_t address) const;
  // True when the page holding `address` belongs to an allocation.
  bool IsPageInUse(uint32_t address) const;
  // Takes a free range within [low, high) without committing it.
  bool AllocRange(uint32_t low, uint32_t high, uint32_t size, uint32_t alignment, bool top_down,
                  uint32_t* out_address);

 protected:
  bool Reserve(uint32_t first_page, uint32_t page_count);

  Memory& memory_;

 private:
  uint32_t heap_base_;
  uint32_t heap_size_;
  uint32_t page_size_;
  uint32_t host_address_offset_;
  bool physical_;
  mutable std::mutex mutex_;
  // Per page: 0 when free, else the page count of the allocation that starts
  // here (first page) or ~0u (a following page).
  std::vector<uint32_t> pages_;
};

// A physical view. Its pages come from the one physical page table, so an
// allocation in one view is never handed out again through another.
class PhysicalHeap final : public BaseHeap {
 public:
  PhysicalHeap(Memory& memory, BaseHeap& physical_pages, uint32_t heap_base, uint32_t heap_size,
               uint32_t page_size, uint32_t host_address_offset);

  bool Alloc(uint32_t size, uint32_t alignment, uint32_t allocation_type, uint32_t protect,
             bool top_down, uint32_t* out_address) override;
  bool AllocFixed(uint32_t address, uint32_t size, uint32_t allocation_type,
                  uint32_t protect) override;
  bool Release(uint32_t address, uint32_t* out_size = nullptr) override;

  // Physical address of a guest address of this view.
  uint32_t ToPhysical(uint32_t address) const {
    return address - heap_base() + host_address_offset();
  }
  uint32_t FromPhysical(uint32_t physical) const {
    return physical + heap_base() - host_address_offset();
  }

 private:
  BaseHeap& physical_pages_;
};

// Called for guest stores into the GPU register window.
using MmioStoreHandler = void (*)(void* user, uint32_t address, uint64_t value, unsigned width);

inline constexpr uint32_t kGpuRegisterWindow = 0x7FC80000;
inline constexpr uint32_t kGpuRegisterWindowSize = 0x80000;
inline bool IsMmioAddress(uint32_t address) {
  return address - kGpuRegisterWindow < kGpuRegisterWindowSize;
}

// What stands behind a guest page, for code that walks the whole space.
// Only allocated and physical-view pages are plain memory; the others fault
// or reach devices.
enum class PageKind : uint8_t {
  kNullGuard,     // the first 64 KB, kept inaccessible
  kGpuWindow,     // the GPU register window: stores are register writes
  kUnmapped,      // no heap covers the page, or its heap has not handed it out
  kAllocated,     // a virtual heap has handed the page out
  kPhysicalView,  // a physical view, backed in full
};

class Memory {
 public:
  Memory();
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Reserves the guest space and maps the physical views. False, with a log
  // line, when the host refuses.
  bool Initialize();

  uint8_t* virtual_membase() const { return virtual_membase_; }
  // Physical address p is at physical_membase() + p.
  uint8_t* physical_membase() const { return physical_membase_; }

  uint8_t* TranslateVirtual(uint32_t address) const {
    return memory::TranslateVirtual(virtual_membase_, address);
  }
  uint8_t* TranslatePhysical(uint32_t physical) const {
    return physical_membase_ + (physical & (kPhysicalSize - 1));
  }
  // Guest address of a host pointer into the guest space.
  uint32_t HostToGuestVirtual(const void* host) const;

  BaseHeap* LookupHeap(uint32_t address);
  PageKind QueryPage(uint32_t address);
  BaseHeap* LookupHeapByType(bool physical, uint32_t page_size);

  // Makes a range usable. The virtual heaps call this for what they hand out;
  // on hosts that commit lazily it does nothing.
  bool Commit(uint32_t address, uint32_t size);

  void SetMmioStoreHandler(MmioStoreHandler handler, void* user);
  void StoreMmio(uint32_t address, uint64_t value, unsigned width) const;

 private:
  bool MapGuestSpace();
  void UnmapGuestSpace();
  // True when the host backs the page of a virtual heap's address (hosts
  // that commit lazily back every page).
  bool IsCommitted(uint32_t address) const;

  uint8_t* virtual_membase_ = nullptr;
  uint8_t* physical_membase_ = nullptr;
  std::vector<std::unique_ptr<BaseHeap>> heaps_;
  std::unique_ptr<BaseHeap> physical_pages_;
  MmioStoreHandler mmio_handler_ = nullptr;
  void* mmio_user_ = nullptr;
#if defined(_WIN32)
  void* physical_mapping_ = nullptr;
#else
  int physical_fd_ = -1;
#endif
};

// The memory that the running title uses, set by its owner before any guest
// code runs.
Memory* ActiveMemory();
void SetActiveMemory(Memory* memory);

// Host base of the active guest space, read by every typed guest pointer.
extern uint8_t* g_active_membase;
inline uint8_t* ActiveMembase() { return g_active_membase; }

}  // namespace xrt::memory
