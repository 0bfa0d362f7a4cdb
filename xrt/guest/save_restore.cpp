#include "xrt/guest/save_restore.h"

#include <utility>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory_access.h"

namespace xrt::runtime {
namespace {

// General registers rN..r31 are saved below the caller's stack pointer, the
// link register (moved to r12 by the caller) in the word at -8.
template <int N>
void SaveGprLr(PPCContext& ctx, uint8_t* base) {
  const auto sp = static_cast<uint32_t>(ctx.r1);
  for (unsigned n = N; n < 32; ++n) StoreBE<uint64_t>(base, sp - 0x98 + (n - 14) * 8, ctx.gpr(n));
  StoreBE<uint32_t>(base, sp - 8, static_cast<uint32_t>(ctx.r12));
}

template <int N>
void RestGprLr(PPCContext& ctx, uint8_t* base) {
  const auto sp = static_cast<uint32_t>(ctx.r1);
  for (unsigned n = N; n < 32; ++n) ctx.gpr(n) = LoadBE<uint64_t>(base, sp - 0x98 + (n - 14) * 8);
  ctx.r12 = LoadBE<uint32_t>(base, sp - 8);
  ctx.lr = ctx.r12;
}

// Floating-point registers fN..f31 are saved below the address in r12.
template <int N>
void SaveFpr(PPCContext& ctx, uint8_t* base) {
  const auto at = static_cast<uint32_t>(ctx.r12);
  for (unsigned n = N; n < 32; ++n) StoreBE<double>(base, at - 0x90 + (n - 14) * 8, ctx.fpr(n));
}

template <int N>
void RestFpr(PPCContext& ctx, uint8_t* base) {
  const auto at = static_cast<uint32_t>(ctx.r12);
  for (unsigned n = N; n < 32; ++n) ctx.fpr(n) = LoadBE<double>(base, at - 0x90 + (n - 14) * 8);
}

// Vector registers are stored as 16 big-endian bytes; the register keeps the
// guest words in reverse lane order, so the bytes are simply reversed.
void StoreVector(uint8_t* base, uint32_t address, const PPCVRegister& v) {
  uint8_t* host = memory::TranslateVirtual(base, address & ~15u);
  for (int i = 0; i < 16; ++i) host[i] = v.u8[15 - i];
}

void LoadVector(const uint8_t* base, uint32_t address, PPCVRegister& v) {
  const uint8_t* host = memory::TranslateVirtual(const_cast<uint8_t*>(base), address & ~15u);
  for (int i = 0; i < 16; ++i) v.u8[15 - i] = host[i];
}

template <int First, int Last, int Offset, int N>
void SaveVmx(PPCContext& ctx, uint8_t* base) {
  const auto at = static_cast<uint32_t>(ctx.r12);
  for (int n = N; n <= Last; ++n) StoreVector(base, at - Offset + (n - First) * 16, ctx.v[n]);
}

template <int First, int Last, int Offset, int N>
void RestVmx(PPCContext& ctx, uint8_t* base) {
  const auto at = static_cast<uint32_t>(ctx.r12);
  for (int n = N; n <= Last; ++n) LoadVector(base, at - Offset + (n - First) * 16, ctx.v[n]);
}

// Registers entry N of a chain at `start + (N - First) * stride`.
template <int First, int Last, template <int> class Entry>
void RegisterChain(CodeSpace& space, uint32_t start, uint32_t stride) {
  if (start == 0) return;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (space.RegisterFunction(start + I * stride, &Entry<First + I>::Run), ...);
  }(std::make_integer_sequence<int, Last - First + 1>{});
}

template <int N> struct SaveGprLrEntry { static void Run(PPCContext& c, uint8_t* b) { SaveGprLr<N>(c, b); } };
template <int N> struct RestGprLrEntry { static void Run(PPCContext& c, uint8_t* b) { RestGprLr<N>(c, b); } };
template <int N> struct SaveFprEntry { static void Run(PPCContext& c, uint8_t* b) { SaveFpr<N>(c, b); } };
template <int N> struct RestFprEntry { static void Run(PPCContext& c, uint8_t* b) { RestFpr<N>(c, b); } };
template <int N> struct SaveVmxLowEntry { static void Run(PPCContext& c, uint8_t* b) { SaveVmx<14, 31, 0x120, N>(c, b); } };
template <int N> struct RestVmxLowEntry { static void Run(PPCContext& c, uint8_t* b) { RestVmx<14, 31, 0x120, N>(c, b); } };
template <int N> struct SaveVmxHighEntry { static void Run(PPCContext& c, uint8_t* b) { SaveVmx<64, 127, 0x400, N>(c, b); } };
template <int N> struct RestVmxHighEntry { static void Run(PPCContext& c, uint8_t* b) { RestVmx<64, 127, 0x400, N>(c, b); } };

}  // namespace

void RegisterSaveRestoreRoutines(CodeSpace& space, const SaveRestoreChains& chains) {
  // One instruction per general or floating-point register, two per vector
  // register (the offset load and the store).
  RegisterChain<14, 31, SaveGprLrEntry>(space, chains.savegprlr_14, 4);
  RegisterChain<14, 31, RestGprLrEntry>(space, chains.restgprlr_14, 4);
  RegisterChain<14, 31, SaveFprEntry>(space, chains.savefpr_14, 4);
  RegisterChain<14, 31, RestFprEntry>(space, chains.restfpr_14, 4);
  RegisterChain<14, 31, SaveVmxLowEntry>(space, chains.savevmx_14, 8);
  RegisterChain<14, 31, RestVmxLowEntry>(space, chains.restvmx_14, 8);
  RegisterChain<64, 127, SaveVmxHighEntry>(space, chains.savevmx_64, 8);
  RegisterChain<64, 127, RestVmxHighEntry>(space, chains.restvmx_64, 8);
}

}  // namespace xrt::runtime
