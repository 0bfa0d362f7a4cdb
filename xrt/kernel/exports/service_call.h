#pragma once
// Calls of the kernel's own exports from the system library's calls built
// on them, the way guest code makes them: 32-bit arguments in r3.., the
// ninth and later in the parameter area of the caller's frame.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "xrt/guest/imports.h"
#include "xrt/kernel/exports/export_support.h"

namespace xrt::kernel::exports {

// Calls the export `name` and returns its r3. Arguments past the eighth
// need a kit::StackFrame of the caller's around the call.
inline uint32_t CallService(PPCContext& ctx, uint8_t* base, std::string_view name,
                            std::initializer_list<uint32_t> args) {
  unsigned n = 0;
  for (uint32_t arg : args) {
    if (n < kit::kRegisterArguments) {
      ctx.gpr(3 + n) = arg;
    } else {
      const uint32_t slot = static_cast<uint32_t>(ctx.r1) + kit::kParameterAreaOffset +
                            (n - kit::kRegisterArguments) * 8;
      StoreBE<uint32_t>(base, slot, 0);
      StoreBE<uint32_t>(base, slot + 4, arg);
    }
    ++n;
  }
  runtime::CallImport(name, ctx, base);
  return static_cast<uint32_t>(ctx.r3);
}

}  // namespace xrt::kernel::exports
