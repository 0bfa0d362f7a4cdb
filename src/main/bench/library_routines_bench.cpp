// What a Direct3D library routine costs the guest code that calls it: the
// alpha-test setter called through the dispatcher as the main image's code
// calls it, and as a gameplay library's code calls it (at the library's
// symbol, which holds the program's routine), against the same state
// written through its setter-table row as the hooks write it.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "generated/default/image.h"
#include "generated/module/module_image.h"
#include "src/main/main_image.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane {
namespace {

using pavik::gpu::GuestDeviceRef;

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

// As a hook writes a state: the device from its guest address, then the row.
void BM_SetterRow(benchmark::State& state) {
  LibrarySpace& space = TheSpace();
  uint8_t* base = space.MainImage().base;
  uint32_t value = 0;
  for (auto _ : state) {
    pavik::gpu::RenderStateSetterTable[pavik::gpu::render_state::kAlphaTestEnable](
        GuestDeviceRef::FromGuest(space.device(), base), ++value & 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetterRow);

ORVANE_BENCH_RATIO("the alpha-test setter through the main image's entry against its setter row", "BM_MainImageEntry",
                   "BM_SetterRow", 1.25);
ORVANE_BENCH_RATIO("the alpha-test setter through a gameplay library's symbol against its setter row", "BM_ModuleCall",
                   "BM_SetterRow", 1.25);

}  // namespace
}  // namespace orvane
