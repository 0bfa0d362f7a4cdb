#pragma once
// The "Pavik VBlank" thread: with the Pavik renderer it raises the game's
// vertical-blank interrupt, on a timer or locked to the display's shown
// images (vblank_pacer.h). The application starts it after set-up and stops
// it at shutdown.

#include <cstdint>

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

// 64-bit FNV-1a of the handler's code as the game loaded it.
uint64_t HandlerCodeHash(const xrt::system::KernelState& kernel_state);

}  // namespace orvane::pavik_vblank
