#pragma once
// A guest stack frame for locals whose address reaches guest code. It lowers
// r1, stores the back chain, hands out zeroed blocks above the frame header
// and the parameter area, and restores r1 when it goes out of scope.

#include <cstdint>
#include <cstring>

#include "xrt/guest/memory_access.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kit/args.h"
#include "xrt/kit/guest_ptr.h"

namespace xrt::kit {

class StackFrame {
 public:
  // Room for the frame header and eight parameter-area doublewords.
  static constexpr uint32_t kLocalsOffset = kParameterAreaOffset + 8 * 8;

  StackFrame(PPCContext& ctx, uint8_t* base, uint32_t locals_size)
      : ctx_(ctx), base_(base), saved_r1_(ctx.r1) {
    const auto old_sp = static_cast<uint32_t>(saved_r1_);
    const uint32_t size = (kLocalsOffset + locals_size + 15) & ~15u;
    sp_ = (old_sp - size) & ~15u;
    limit_ = sp_ + kLocalsOffset + locals_size;
    next_ = sp_ + kLocalsOffset;
    // Only the locals are cleared: the header and the parameter area are
    // written by the frame and its calls. Their size is known where the
    // frame is made, so the clear is a few stores.
    std::memset(memory::TranslateVirtual(base, next_), 0, locals_size);
    // The stack is plain memory: the back chain needs no device-window test.
    reinterpret_cast<be<uint32_t>*>(memory::TranslateVirtual(base, sp_))->set(old_sp);
    ctx.r1 = sp_;
  }
  ~StackFrame() { ctx_.r1 = saved_r1_; }
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;

  uint32_t sp() const { return sp_; }

  // A zeroed block of `count` elements of T in the frame's locals.
  template <typename T>
  gp<T> Alloc(uint32_t count = 1, uint32_t alignment = 8) {
    next_ = (next_ + alignment - 1) & ~(alignment - 1);
    const uint32_t address = next_;
    next_ += static_cast<uint32_t>(sizeof(T)) * count;
    if (next_ > limit_) [[unlikely]] {
      // A frame declared too small is a programming error in the routine.
      __builtin_trap();
    }
    return gp<T>(address);
  }

 private:
  PPCContext& ctx_;
  uint8_t* base_;
  uint64_t saved_r1_;
  uint32_t sp_;
  uint32_t limit_;
  uint32_t next_;
};

}  // namespace xrt::kit
