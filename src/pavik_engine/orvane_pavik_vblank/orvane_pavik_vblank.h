#pragma once
// The "Pavik VBlank" thread: with the Pavik renderer it raises the game's
// vertical-blank interrupt, on a timer or locked to the display's shown
// images (vblank_pacer.h). The application starts it after set-up and stops
// it at shutdown.

#include <cstdint>
#include <mutex>

namespace xrt::system {
class KernelState;
}

namespace orvane::pavik_vblank {

// The game's Direct3D vertical-blank handler and the guest processor the
// interrupt runs on.
inline constexpr uint32_t kVblankHandlerAddress = 0x820A4C08;
inline constexpr uint32_t kVblankHandlerSize = 276;
inline constexpr uint32_t kVblankGuestProcessor = 2;
inline constexpr uint32_t kVblankThreadStackSize = 0x20000;

// Starts the thread; nothing when it runs already or there is no kernel
// state.
void Start();
// Stops the thread and waits for it to end; nothing when it is not running.
void Stop();

// The current refresh rate of the display that shows the game's window
// (the primary display while there is no window), in Hz; 0 when it reports
// none. Any thread.
double DisplayRefreshRate();

// 64-bit FNV-1a of the handler's code as the game loaded it.
uint64_t HandlerCodeHash(const xrt::system::KernelState& kernel_state);

// Whether the game's handler is the one of the digest: decided the first
// time an interrupt is about to be raised, and kept from then on. With a
// digest of 0 any handler is taken and its digest is logged; with another
// that differs, a warning says that no guest vertical blank follows.
class HandlerCheck {
 public:
  bool Accepted(const xrt::system::KernelState& kernel_state, uint64_t handler_digest);

 private:
  std::once_flag once_;
  bool accepted_ = false;
};

// The process's decision: every thread that Start makes shares it, so the
// handler is compared once per process.
HandlerCheck& ProcessHandlerCheck();

// The game's vertical-blank interrupt as the thread raises it, for the
// handler whose code has `handler_digest` (orvane_vblank_handler_digest; 0
// for any handler).
class VblankInterrupt {
 public:
  VblankInterrupt(HandlerCheck& check, uint64_t handler_digest) : check_(check), handler_digest_(handler_digest) {}

  // Runs the handler at kVblankHandlerAddress once with the game's current
  // device, as an interrupt on the calling kernel thread. Nothing without a
  // device, a kernel thread or a kernel state, or when `check` did not
  // accept the handler's code.
  void Raise();

 private:
  HandlerCheck& check_;
  const uint64_t handler_digest_;
};

}  // namespace orvane::pavik_vblank
