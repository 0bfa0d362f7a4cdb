#include "xrt/runtime/image_exports.h"

#include <string>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/runtime/module_manager.h"
#include "xrt/runtime/status.h"

namespace xrt::system {
namespace {

// Image paths are short; a longer text is cut here and then not found.
constexpr uint32_t kMaxImagePath = 1024;

std::string ReadGuestText(uint8_t* base, uint32_t address) {
  std::string text;
  if (!address) return text;
  for (uint32_t i = 0; i < kMaxImagePath; ++i) {
    const char c = static_cast<char>(LoadBE<uint8_t>(base, address + i));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

uint32_t Arg(PPCContext& ctx, unsigned n) { return static_cast<uint32_t>(ctx.gpr(3 + n)); }

// XexLoadImage(image name, flags, minimum version, handle out) -> status
void XexLoadImage(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle_address = Arg(ctx, 3);
  ModuleManager* manager = module_manager();
  uint32_t handle = 0;
  const uint32_t status = manager ? manager->XexLoadImage(ReadGuestText(base, Arg(ctx, 0)), &handle)
                                  : runtime::kStatusUnsuccessful;
  if (handle_address) StoreBE<uint32_t>(base, handle_address, handle);
  ctx.r3 = status;
}

// XexGetProcedureAddress(handle, ordinal, address out) -> status
void XexGetProcedureAddress(PPCContext& ctx, uint8_t* base) {
  const uint32_t out_address = Arg(ctx, 2);
  ModuleManager* manager = module_manager();
  uint32_t address = 0;
  const uint32_t status = manager
                              ? manager->XexGetProcedureAddress(Arg(ctx, 0), Arg(ctx, 1), &address)
                              : runtime::kStatusUnsuccessful;
  if (out_address) StoreBE<uint32_t>(base, out_address, address);
  ctx.r3 = status;
}

// XexUnloadImage(handle) -> status
void XexUnloadImage(PPCContext& ctx, uint8_t*) {
  ModuleManager* manager = module_manager();
  ctx.r3 = manager ? manager->XexUnloadImage(Arg(ctx, 0)) : runtime::kStatusUnsuccessful;
}

}  // namespace

void RegisterModuleExports() {
  runtime::RegisterImport("XexLoadImage", &XexLoadImage);
  runtime::RegisterImport("XexGetProcedureAddress", &XexGetProcedureAddress);
  runtime::RegisterImport("XexUnloadImage", &XexUnloadImage);
}

}  // namespace xrt::system
