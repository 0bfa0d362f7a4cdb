/*
 * Serves the guest's XMem calls by turning their arguments into parameters and host memory for the
 * LZX codec. Creating a context checks the parameters, keeps them in a shared table and writes a
 * handle to guest memory. Compressing and decompressing look the handle up, translate both
 * buffers, run the codec and write back the size. The table's mutex is held only for the lookup or
 * change itself, so the codec runs outside it.
 */
#include "xrt/xam/xmem_exports.h"

#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "xrt/guest/memory.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/xam/xmem_codec.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Return;

constexpr uint32_t kCodecDefault = 0;
constexpr uint32_t kCodecLzx = 1;

// The contexts by the handle the guest keeps. A context only holds its
// parameters: every call compresses or decompresses on its own.
class Contexts {
 public:
  uint32_t Add(bool compression, const LzxParameters& parameters) {
    std::lock_guard lock(mutex_);
    // The counter only goes up, so a destroyed handle is not given to a later context unless the
    // counter wraps.
    const uint32_t handle = next_++;
    contexts_[handle] = {compression, parameters};
    return handle;
  }
  // Returns a copy, so another thread may destroy the context while a call still works with its
  // parameters.
  std::optional<LzxParameters> Find(uint32_t handle, bool compression) const {
    std::lock_guard lock(mutex_);
    const auto it = contexts_.find(handle);
    // Both kinds share one run of handles; this test keeps a decompression handle from being used
    // to compress, and the reverse.
    if (it == contexts_.end() || it->second.compression != compression) return std::nullopt;
    return it->second.parameters;
  }
  void Remove(uint32_t handle) {
    std::lock_guard lock(mutex_);
    contexts_.erase(handle);
  }

 private:
  struct Context {
    bool compression;
    LzxParameters parameters;
  };
  mutable std::mutex mutex_;
  uint32_t next_ = 0x584D0001;
  std::map<uint32_t, Context> contexts_;
};

Contexts& TheContexts() {
  // Made on first use and kept until the process ends. RemoveXMemExports doesn't empty it, so
  // contexts the guest never destroyed stay in the table.
  static Contexts contexts;
  return contexts;
}

// Guest bytes [address, address + size) as host memory; none when the range
// is null, wraps the guest space or crosses into the upper physical view.
std::optional<std::span<uint8_t>> GuestRange(uint8_t* base, uint32_t address, uint32_t size) {
  // An empty range is valid at any address, null included, so an empty source still reaches the
  // codec.
  if (size == 0) return std::span<uint8_t>{};
  // Added in 64 bits: 0xFFFFF000 plus 0x1000 gives 0x100000000, which is allowed, where a 32-bit
  // sum would wrap to 0.
  const uint64_t end = uint64_t{address} + size;
  if (!address || end > 0x100000000ull ||
      (address < memory::kUpperPhysicalView && end > memory::kUpperPhysicalView)) {
    return std::nullopt;
  }
  // Only the start is translated, so the whole range has to lie on one side of the upper physical
  // view.
  return std::span<uint8_t>{memory::TranslateVirtual(base, address), size};
}

// XMemCreate(De)CompressionContext(codec type, parameters, flags, context out)
uint32_t CreateContext(uint8_t* base, bool compression, uint32_t type, uint32_t parameters_address,
                       uint32_t flags, uint32_t context_out) {
  if ((type != kCodecDefault && type != kCodecLzx) || !context_out) return kXMemInvalidArgument;
  LzxParameters parameters;
  parameters.flags = flags;
  if (parameters_address) {
    // The record's first word is not read; the flags come from the call's own argument. A window
    // of 65536 with a partition of 0 gives 65536 and 524288.
    if (const uint32_t window = LoadBE<uint32_t>(base, parameters_address + 4)) {
      parameters.window_size = window;
    }
    if (const uint32_t partition = LoadBE<uint32_t>(base, parameters_address + 8)) {
      parameters.partition_size = partition;
    }
  }
  // Checked once the defaults are filled in and before Add, so a refused call leaves no context
  // behind and `context_out` unwritten.
  if (!IsValidLzxParameters(parameters)) return kXMemInvalidArgument;
  StoreBE<uint32_t>(base, context_out, TheContexts().Add(compression, parameters));
  return kXMemSuccess;
}

void XMemCreateCompressionContext(PPCContext& ctx, uint8_t* base) {
  Return(ctx, CreateContext(base, true, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                            Arg(ctx, base, 3)));
}

void XMemCreateDecompressionContext(PPCContext& ctx, uint8_t* base) {
  Return(ctx, CreateContext(base, false, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                            Arg(ctx, base, 3)));
}

// XMem(De)Compress(context, destination, destination size in/out, source,
// source size)
uint32_t Transform(uint8_t* base, bool compression, uint32_t context, uint32_t destination,
                   uint32_t size_address, uint32_t source, uint32_t source_size) {
  const std::optional<LzxParameters> parameters = TheContexts().Find(context, compression);
  // The size address has to be checked before the destination's capacity is loaded from it below.
  if (!parameters || !size_address) return kXMemInvalidArgument;
  const std::optional<std::span<uint8_t>> in = GuestRange(base, source, source_size);
  const std::optional<std::span<uint8_t>> out =
      GuestRange(base, destination, LoadBE<uint32_t>(base, size_address));
  if (!in || !out) return kXMemInvalidArgument;
  size_t produced = 0;
  const uint32_t result = compression ? XMemLzxCompress(*parameters, *in, *out, &produced)
                                      : XMemLzxDecompress(*parameters, *in, *out, &produced);
  // The word held the destination's capacity on entry. On failure it keeps that value, so the
  // guest doesn't learn the size it would have needed.
  if (result == kXMemSuccess)
    StoreBE<uint32_t>(base, size_address, static_cast<uint32_t>(produced));
  return result;
}

void XMemCompress(PPCContext& ctx, uint8_t* base) {
  Return(ctx, Transform(base, true, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                        Arg(ctx, base, 3), Arg(ctx, base, 4)));
}

void XMemDecompress(PPCContext& ctx, uint8_t* base) {
  Return(ctx, Transform(base, false, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                        Arg(ctx, base, 3), Arg(ctx, base, 4)));
}

// XMemReset(De)CompressionContext(context): nothing carries over between
// calls, so there is nothing to reset.
void XMemResetCompressionContext(PPCContext& ctx, uint8_t* base) {
  // The lookup is only a check: an unknown handle, or one of the other kind, is an invalid
  // argument.
  Return(ctx, TheContexts().Find(Arg(ctx, base, 0), true) ? kXMemSuccess : kXMemInvalidArgument);
}

void XMemResetDecompressionContext(PPCContext& ctx, uint8_t* base) {
  Return(ctx, TheContexts().Find(Arg(ctx, base, 0), false) ? kXMemSuccess : kXMemInvalidArgument);
}

// XMemDestroy(De)CompressionContext(context): either kind, as the title's
// compression tasks rely on.
void XMemDestroyContext(PPCContext& ctx, uint8_t* base) {
  // Removing an unknown handle does nothing, and the result is 0 all the same.
  TheContexts().Remove(Arg(ctx, base, 0));
  Return(ctx, 0);
}

// Registration and removal both walk this table, so a call added here is also taken away. The two
// destroy names share a handler because Remove doesn't look at the kind.
constexpr kernel::exports::Export kXMemExports[] = {
    {"XMemCreateCompressionContext", &XMemCreateCompressionContext},
    {"XMemCreateDecompressionContext", &XMemCreateDecompressionContext},
    {"XMemCompress", &XMemCompress},
    {"XMemDecompress", &XMemDecompress},
    {"XMemResetCompressionContext", &XMemResetCompressionContext},
    {"XMemResetDecompressionContext", &XMemResetDecompressionContext},
    {"XMemDestroyCompressionContext", &XMemDestroyContext},
    {"XMemDestroyDecompressionContext", &XMemDestroyContext},
};

}  // namespace

void RegisterXMemExports() { kernel::exports::RegisterAll(kXMemExports); }

void RemoveXMemExports() {
  for (const kernel::exports::Export& e : kXMemExports) runtime::RegisterImport(e.name, {});
}

}  // namespace xrt::system::xam
