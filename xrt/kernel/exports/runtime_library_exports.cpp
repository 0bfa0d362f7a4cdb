// The runtime library's services that guest code imports from the kernel:
// the two formatting routines of the C runtime, debug output, the
// structured-exception handler and the image header look-up.

#include <algorithm>
#include <string_view>

#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/print.h"
#include "xrt/guestlib/crt/registration.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"

namespace xrt::kernel::exports {
namespace {

// The results of a structured-exception handler.
constexpr uint32_t kExceptionContinueSearch = 1;

// The image header as the loader copies it into guest memory: the header's
// size at +8, the count of optional headers at +20, then (key, value) pairs.
constexpr uint32_t kHeaderSizeOffset = 0x08;
constexpr uint32_t kHeaderCountOffset = 0x14;
constexpr uint32_t kHeaderDirectoryOffset = 0x18;
constexpr uint32_t kDirectoryEntrySize = 8;

// The C runtime's own entry for `name`.
RecompiledFunction CrtEntry(std::string_view name) {
  const auto routines = crt::CrtRoutines();
  const auto it = std::find_if(routines.begin(), routines.end(),
                               [name](const crt::CrtRoutine& r) { return r.name == name; });
  return it != routines.end() ? it->entry : nullptr;
}

// DbgPrint(format, ...) -> 0: the text goes to the log like printf's.
void DbgPrint(PPCContext& ctx, uint8_t* base) {
  kit::GuestContext c{ctx, base, crt::CrtImage()};
  crt::RegisterArguments args(ctx, base, 1);
  crt::PrintfWith(c, kit::gp<char>(Arg(ctx, base, 0)), args);
  Return(ctx, kStatusSuccess);
}

// __C_specific_handler(exception record, establisher frame, context,
// dispatcher context) -> disposition. Recompiled code keeps no scope tables,
// and the kernel answers the exceptions guest code raises itself, so no
// guest scope ever handles one.
void CSpecificHandler(PPCContext& ctx, uint8_t*) { Return(ctx, kExceptionContinueSearch); }

// RtlImageXexHeaderField(image header, key) -> the value of an optional
// header that keeps it in the directory, else the guest address of its data;
// 0 when the header has no such key.
void RtlImageXexHeaderField(PPCContext& ctx, uint8_t* base) {
  const uint32_t header = Arg(ctx, base, 0);
  const uint32_t key = Arg(ctx, base, 1);
  if (!header) return Return(ctx, 0);
  const uint32_t header_size = LoadBE<uint32_t>(base, header + kHeaderSizeOffset);
  const uint32_t count = LoadBE<uint32_t>(base, header + kHeaderCountOffset);
  // The directory never reaches past the header.
  const uint32_t fitting = header_size > kHeaderDirectoryOffset
                               ? (header_size - kHeaderDirectoryOffset) / kDirectoryEntrySize
                               : 0;
  for (uint32_t i = 0; i < std::min(count, fitting); ++i) {
    const uint32_t entry = header + kHeaderDirectoryOffset + i * kDirectoryEntrySize;
    if (LoadBE<uint32_t>(base, entry) != key) continue;
    const uint32_t value = LoadBE<uint32_t>(base, entry + 4);
    return Return(ctx, (key & 0xFF) <= 1 ? value : header + value);
  }
  Return(ctx, 0);
}

}  // namespace

void RegisterRuntimeLibraryExports() {
  const Export exports[] = {
      {"sprintf", CrtEntry("sprintf")},
      {"_vsnprintf", CrtEntry("_vsnprintf")},
      {"DbgPrint", &DbgPrint},
      {"__C_specific_handler", &CSpecificHandler},
      {"RtlImageXexHeaderField", &RtlImageXexHeaderField},
  };
  RegisterAll(exports);
}

}  // namespace xrt::kernel::exports
