#pragma once
// The game modes in which kills chain: mode 1, or in the libraries whose
// chain runs in every mode, any mode from 1 up.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

inline bool KillChainMode(uint32_t mode) {
  return Build().chain_in_every_mode ? static_cast<int32_t>(mode) >= 1 : mode == 1;
}

}  // namespace orvane::module
