/*
 * Logs a failed iterator check as a guest trap, then returns.
 */
#include "xrt/guestlib/containers/checked_iterator.h"

#include "xrt/guest/trap.h"

namespace xrt::containers {

void RaiseIteratorTrap(GuestContext& c) { ppc_trap(c.ctx, c.base, kIteratorTrap); }

}  // namespace xrt::containers
