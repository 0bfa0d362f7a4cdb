#pragma once
// The module's 45 Direct3D entry points hold thunks to the program's hooks
// (hook_thunks.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kHookSlotCount = 45;

// The entry point whose thunk stands at a slot of the program's hook table
// (and calls that slot, or the one that reads its arguments), and the module
// library's own copy of it.
CodeSymbol HookEntryPoint(uint32_t slot);
CodeSymbol HookFallback(uint32_t slot);

}  // namespace orvane::module
