// The display services the kernel keeps beside the video mode: the
// display's gamma and the shut-down of the graphics engines.

#include <bit>

#include "xrt/kernel/exports/export_support.h"

namespace xrt::kernel::exports {
namespace {

// The console's display gamma: the transfer curve of high-definition
// television (type 2) with its power of 1 / 0.45.
constexpr uint32_t kGammaTypeBt709 = 2;
constexpr float kGammaPower = 1.0f / 0.45f;

// VdGetCurrentDisplayGamma(type out, power out)
void VdGetCurrentDisplayGamma(PPCContext& ctx, uint8_t* base) {
  StoreIf<uint32_t>(base, Arg(ctx, base, 0), kGammaTypeBt709);
  StoreIf<uint32_t>(base, Arg(ctx, base, 1), std::bit_cast<uint32_t>(kGammaPower));
}

// VdShutdownEngines(): the graphics engines belong to the renderer on the
// host, which stops them with the title; nothing is left to do here.
void VdShutdownEngines(PPCContext&, uint8_t*) {}

const Export kDisplayExports[] = {
    {"VdGetCurrentDisplayGamma", &VdGetCurrentDisplayGamma},
    {"VdShutdownEngines", &VdShutdownEngines},
};

}  // namespace

void RegisterDisplayExports() { RegisterAll(kDisplayExports); }

}  // namespace xrt::kernel::exports
