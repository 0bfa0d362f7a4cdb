// What a Direct3D library routine costs the guest code that calls it: the
// alpha-test setter called through the dispatcher as the main image's code
// calls it, and as a gameplay library's code calls it (at the library's
// symbol, which holds the program's routine), against the same state
// written through the hook path: the register file and a call through a
// hook's slot, as every hooked routine is reached.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "generated/default/image.h"
#include "generated/module/module_image.h"
#include "src/main/main_image.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane {
namespace {

namespace rs = pavik::gpu::render_state;

// The main image and the base gameplay library bound in one guest space, as
// the program has them while a module plays, with one device record.
class LibrarySpace {
 public:
  LibrarySpace() : space_(main_image::ThisImage(), MainImageInfo()) {
    pavik::gpu::SetPavikRendererChosen(true);
    module::SetBuild(module::kSelaRuzareraBuild);
    const PPCImageInfo info = module::ImageInfo();
    xrt::memory::BaseHeap* heap = space_.memory().LookupHeap(info.image_base);
    if (!heap ||
        !heap->AllocFixed(info.image_base, info.image_size, xrt::memory::kAllocReserve | xrt::memory::kAllocCommit,
                          xrt::memory::kProtectRead | xrt::memory::kProtectWrite) ||
        !module::ThisImage().Bind(space_.code(), info)) {
      throw std::runtime_error("module image not bound");
    }
    device_ = pavik::gpu::records::AllocPhysicalBlock(pavik::gpu::kDeviceRecordSize);
  }

  xrt::kit::GuestContext MainImage() { return space_.Context(); }
  xrt::kit::GuestContext Module() {
    const xrt::kit::GuestContext c = space_.Context();
    return xrt::kit::GuestContext{c.ctx, c.base, module::ThisImage()};
  }
  uint32_t device() const { return device_; }

 private:
  xrt::testkit::BenchGuestSpace space_;
  uint32_t device_ = 0;
};

LibrarySpace& TheSpace() {
  static LibrarySpace space;
  return space;
}

void BM_MainImageEntry(benchmark::State& state) {
  LibrarySpace& space = TheSpace();
  xrt::kit::GuestContext c = space.MainImage();
  uint32_t value = 0;
  for (auto _ : state) {
    c.Call(main_image::sym::D3DDevice_SetRenderState_AlphaTestEnable, space.device(), ++value & 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MainImageEntry);

void BM_ModuleCall(benchmark::State& state) {
  LibrarySpace& space = TheSpace();
  xrt::kit::GuestContext c = space.Module();
  uint32_t value = 0;
  for (auto _ : state) {
    c.Call(module::sym::D3DDevice_SetRenderState_AlphaTestEnable, space.device(), ++value & 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ModuleCall);

// The hook path: the state's hook called as a plug-in calls a hooked setter
// through its slot of the hook table (the arguments in the register file,
// one call through the slot), the hook reading them and running the state's
// setter-table row. The guest entries run this same hook after the
// dispatcher's look-up and the renderer check.
void BM_HookSlot(benchmark::State& state) {
  LibrarySpace& space = TheSpace();
  xrt::kit::GuestContext c = space.MainImage();
  RecompiledFunction volatile hook = &pavik::gpu::D3DDevice_SetRenderState_hook<rs::kAlphaTestEnable>;
  uint32_t value = 0;
  for (auto _ : state) {
    c.ctx.r3 = space.device();
    c.ctx.r4 = ++value & 1;
    hook(c.ctx, c.base);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HookSlot);

ORVANE_BENCH_RATIO("the alpha-test setter through the main image's entry against its hook slot", "BM_MainImageEntry",
                   "BM_HookSlot", 1.25);
ORVANE_BENCH_RATIO("the alpha-test setter through a gameplay library's symbol against its hook slot", "BM_ModuleCall",
                   "BM_HookSlot", 1.25);

}  // namespace
}  // namespace orvane
