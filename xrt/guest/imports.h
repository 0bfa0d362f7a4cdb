#pragma once
// The emulated system's exports that guest code imports, by name. The
// runtime registers its implementations; tests replace them with fakes.

#include <functional>
#include <string_view>

#include "xrt/guest/ppc_context.h"

namespace xrt::runtime {

using ImportFunction = std::function<void(PPCContext& ctx, uint8_t* base)>;

// Registers (or, with an empty function, removes) the export `name` and
// returns what was registered before.
ImportFunction RegisterImport(std::string_view name, ImportFunction function);

// Calls the export `name`. An export the runtime doesn't provide stops the
// guest thread with an error naming it.
void CallImport(std::string_view name, PPCContext& ctx, uint8_t* base);

}  // namespace xrt::runtime
