// A plug-in library of two routines, described and registered the way a
// gameplay module's library does it, plus one pair outside its code range
// that the loader must drop.

#include "xrt/loader/module_exports.h"

#if defined(_WIN32)
#define TEST_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr uint32_t kCodeBase = 0x88010000;
constexpr uint32_t kCodeSize = 0x100;

void ReturnOne(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }
void ReturnTwo(PPCContext& ctx, uint8_t*) { ctx.r3 = 2; }

const GuestFunctionMapping kFunctions[] = {
    {kCodeBase, &ReturnOne}, {kCodeBase + 8, &ReturnTwo}, {0, nullptr}};

const PPCImageInfo kImage = {kCodeBase, kCodeSize, 0x88000000, 0x30000, kFunctions, false, {},
                             nullptr};

}  // namespace

TEST_MODULE_EXPORT const PPCImageInfo* XrtModule_GetImageInfo() { return &kImage; }

TEST_MODULE_EXPORT void XrtModule_Register(ModuleFunctionRegistry* registry) {
  for (const GuestFunctionMapping* m = kFunctions; m->guest; ++m) {
    registry->RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
  registry->RegisterFunction(kCodeBase + kCodeSize, &ReturnTwo);
}
