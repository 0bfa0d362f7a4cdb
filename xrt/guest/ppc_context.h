#pragma once
// The guest register file. Every recompiled routine receives one of these and
// the guest memory base. One context per guest thread; the runtime owns them.

#include <cstddef>
#include <cstdint>

struct PPCCRField {
  uint8_t lt;
  uint8_t gt;
  uint8_t eq;
  uint8_t so;
};

struct PPCXERRegister {
  uint8_t so;
  uint8_t ov;
  uint8_t ca;
};

// A vector register. The guest's four words are stored in reverse lane order,
// so guest word 0 is u32[3].
union alignas(16) PPCVRegister {
  uint8_t u8[16];
  uint16_t u16[8];
  uint32_t u32[4];
  uint64_t u64[2];
  float f32[4];
};

// Machine-state bit that enables external interrupts.
inline constexpr uint32_t kMsrInterruptEnable = 0x8000;
// Machine state of a fresh context for a call from host into guest code.
inline constexpr uint32_t kMsrHostCall = 0x0200A000;

struct PPCContext {
  uint64_t r3;
  uint64_t r0;
  uint64_t r1;  // guest stack pointer
  uint64_t r2;
  uint64_t r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17;
  uint64_t r18, r19, r20, r21, r22, r23, r24, r25, r26, r27, r28, r29, r30, r31;
  uint64_t lr;
  uint64_t ctr;
  PPCXERRegister xer;
  uint64_t reserved;  // value of the last load-reserved
  uint32_t msr;       // write through WriteMsr(), never directly
  PPCCRField cr0, cr1, cr2, cr3, cr4, cr5, cr6, cr7;
  uint32_t fpscr;  // floating-point control in host SSE (MXCSR) form
  uint32_t spare;
  uint32_t last_indirect_target;  // written before every resolver call
  double f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
  double f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31;
  PPCVRegister v[128];

  // General-purpose register n (0..31), for code that indexes registers.
  uint64_t& gpr(unsigned n) {
    static constexpr size_t kOffsets[32] = {
        8, 16, 24, 0, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120,
        128, 136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240, 248};
    return *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(this) + kOffsets[n]);
  }
  double& fpr(unsigned n) { return (&f0)[n]; }
};

static_assert(offsetof(PPCContext, r3) == 0);
static_assert(offsetof(PPCContext, r0) == 8);
static_assert(offsetof(PPCContext, r1) == 16);
static_assert(offsetof(PPCContext, r2) == 24);
static_assert(offsetof(PPCContext, r4) == 32);
static_assert(offsetof(PPCContext, r13) == 104);
static_assert(offsetof(PPCContext, r31) == 248);
static_assert(offsetof(PPCContext, lr) == 256);
static_assert(offsetof(PPCContext, ctr) == 264);
static_assert(offsetof(PPCContext, xer) == 272);
static_assert(offsetof(PPCContext, reserved) == 280);
static_assert(offsetof(PPCContext, msr) == 288);
static_assert(offsetof(PPCContext, cr0) == 292);
static_assert(offsetof(PPCContext, cr7) == 320);
static_assert(offsetof(PPCContext, fpscr) == 324);
static_assert(offsetof(PPCContext, spare) == 328);
static_assert(offsetof(PPCContext, last_indirect_target) == 332);
static_assert(offsetof(PPCContext, f0) == 336);
static_assert(offsetof(PPCContext, f31) == 584);
static_assert(offsetof(PPCContext, v) == 592);
static_assert(sizeof(PPCContext) == 592 + 128 * 16);

// A recompiled guest routine.
using RecompiledFunction = void (*)(PPCContext& ctx, uint8_t* base);

// Writes the machine-state word. Clearing the interrupt-enable bit enters the
// runtime's global critical region; setting it leaves the region again.
void WriteMsr(PPCContext& ctx, uint32_t value);

namespace xrt::runtime {

// Floating-point control words for guest code: scalar code runs with
// flush-to-zero and denormals-are-zero cleared, vector code with both set.
inline constexpr uint32_t kFpscrScalar = 0x1F80;
inline constexpr uint32_t kFpscrVector = 0x1F80 | 0x8040;

}  // namespace xrt::runtime
