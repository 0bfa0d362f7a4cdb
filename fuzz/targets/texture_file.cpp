// An image file in guest memory made into a texture by the graphics
// library's texture-from-file routine, as the game makes its backdrops and
// patterns (the file's size and levels, a tiled 8:8:8:8 texture), then the
// texture destroyed. Promise: the routine reads only inside the file (the
// bytes after it are guarded), a file it refuses leaves no texture and
// takes no memory, and a texture it makes gives back all its memory.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "fuzz/fuzz_target.h"
#include "fuzz/guard_region.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/texture_from_file.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/thread_state.h"
#include "xrt/kit/graphics_records.h"

namespace {

using namespace xrt;

constexpr uint32_t kTiled8888 = 0x28280186;
constexpr uint32_t kStackSize = 0x10000;
constexpr uint32_t kLargestFile = 1u << 20;
constexpr uint32_t kGuardBytes = 0x1000;

// A guest space with the library data the routine reads and the kernel's
// physical memory (its blocks counted until they are given back).
class TextureGuest {
 public:
  TextureGuest() {
    if (!memory_.Initialize()) throw std::runtime_error("guest space unavailable");
    memory::SetActiveMemory(&memory_);
    code_ = std::make_unique<runtime::CodeSpace>(memory_);
    runtime::SetActiveCodeSpace(code_.get());
    const uint32_t stack = Alloc(kStackSize);
    thread_.Prepare(stack, kStackSize, Alloc(0x1000), 1);
    runtime::ThreadState::Bind(&thread_);
    if (!pavik::gpu::records::Init()) throw std::runtime_error("no graphics records");

    pavik::gpu::GuestLibraryData& library = pavik::gpu::GuestLibrary();
    library.format_table = Alloc(128);
    for (uint32_t f = 0; f < 64; ++f) {
      base()[library.format_table + 2 * f + 1] = static_cast<uint8_t>(pavik::gpu::GuestFormatBitsPerTexel(f));
    }
    library.hierarchical_depth_taken = Alloc(4);
    library.device_pointer = Alloc(4);
    StoreBE<uint32_t>(base(), library.device_pointer, Alloc(4));

    runtime::RegisterImport("MmAllocatePhysicalMemoryEx", [this](PPCContext& c, uint8_t*) {
      const auto size = static_cast<uint32_t>(c.r4), alignment = std::max(static_cast<uint32_t>(c.r8), 16u);
      const uint32_t block = Alloc(size + alignment);
      const uint32_t aligned = (block + alignment - 1) / alignment * alignment;
      blocks_[aligned] = block;
      c.r3 = aligned;
    });
    runtime::RegisterImport("MmFreePhysicalMemory", [this](PPCContext& c, uint8_t*) {
      const auto found = blocks_.find(static_cast<uint32_t>(c.r4));
      FUZZ_CHECK(found != blocks_.end());
      memory_.LookupHeapByType(false, 0x1000)->Release(found->second);
      blocks_.erase(found);
    });
    for (const char* quiet : {"RtlInitializeCriticalSection", "VdGetCurrentDisplayGamma"}) {
      runtime::RegisterImport(quiet, [](PPCContext&, uint8_t*) {});
    }
    runtime::RegisterImport("KeQueryPerformanceFrequency", [](PPCContext& c, uint8_t*) { c.r3 = 50000000; });
    runtime::RegisterImport("KeGetCurrentProcessType", [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    file_ = Alloc(kLargestFile + kGuardBytes);
    out_ = Alloc(4);
    parameters_ = Alloc(0x100);
  }

  uint8_t* base() { return memory_.virtual_membase(); }
  size_t blocks() const { return blocks_.size(); }

  // r3 and the texture word after the routine made a texture of the input
  // placed at the end of the file area, guarded behind.
  std::pair<uint32_t, uint32_t> Load(const uint8_t* data, uint32_t size) {
    const uint32_t at = file_ + kLargestFile - size;
    std::memcpy(base() + at, data, size);
    orvane::fuzz::GuardRegion guard(base() + at + size, kGuardBytes);
    StoreBE<uint32_t>(base(), out_, 0xDEAD);
    PPCContext& c = thread_.context();
    c.r1 = parameters_;
    c.r3 = 0, c.r4 = at, c.r5 = size;
    c.r6 = kit::kTextureSizeFromFile, c.r7 = kit::kTextureSizeFromFile, c.r8 = 0, c.r9 = 0, c.r10 = kTiled8888;
    // The parameter area: pool, filter, level filter, colour key, source
    // information, palette, where the texture goes.
    const uint32_t stacked[7] = {0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, out_};
    for (uint32_t i = 0; i < 7; ++i) StoreBE<uint32_t>(base(), parameters_ + 0x54 + 8 * i, stacked[i]);
    pavik::gpu::D3DXCreateTextureFromFileInMemoryEx_hook(c, base());
    return {static_cast<uint32_t>(c.r3), LoadBE<uint32_t>(base(), out_)};
  }

 private:
  uint32_t Alloc(uint32_t size) {
    uint32_t address = 0;
    if (!memory_.LookupHeapByType(false, 0x1000)->Alloc(size, 16, memory::kAllocReserve | memory::kAllocCommit,
                                                        memory::kProtectRead | memory::kProtectWrite, false, &address)) {
      throw std::runtime_error("guest memory exhausted");
    }
    std::memset(base() + address, 0, size);
    return address;
  }

  memory::Memory memory_;
  std::unique_ptr<runtime::CodeSpace> code_;
  runtime::ThreadState thread_;
  std::map<uint32_t, uint32_t> blocks_;  // aligned address: the block it lies in
  uint32_t file_ = 0, out_ = 0, parameters_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextureGuest guest;
  if (size > kLargestFile) return 0;
  const auto [result, texture] = guest.Load(data, uint32_t(size));
  if (result != pavik::gpu::kTextureFileDone) {
    FUZZ_CHECK(texture == 0 && guest.blocks() == 0);
    return 0;
  }
  FUZZ_CHECK(texture != 0 && texture != 0xDEAD);
  pavik::gpu::ResourceDestroy(texture);
  FUZZ_CHECK(guest.blocks() == 0);
  return 0;
}
