#pragma once
// The host routines behind the guest's sound engine objects, one per slot of
// each interface's virtual table, and the engine factory. Slots the game
// doesn't use answer "not implemented" and log it once.

#include <span>

#include "xrt/audio/xact/xact_system.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kit/guest_image.h"

namespace xrt::audio::xact {

// The routines of an interface's virtual table, in slot order.
std::span<const RecompiledFunction> InterfaceSlots(Interface kind);

// The factory: (creation flags, address of the word that receives the
// engine) -> status.
RecompiledFunction CreateEngineEntry();

// The sound engine's routines sit at addresses of their own; their bodies use
// only the register file and guest memory. This empty image is the one their
// entries hand to the bodies.
kit::GuestImage& XactImage();

}  // namespace xrt::audio::xact
