#pragma once
// The program exports of the library test program (program_exports.cpp).

#include <cstdint>
#include <vector>

#include "xrt/guest/ppc_context.h"

namespace orvane::module::testing {

struct ProgramExports {
  int32_t count = 45;  // what OrvanePavikEntries writes
  bool table = true;   // whether it hands out its table
};

struct HookCall {
  uint32_t slot;
  bool with_free;  // through OrvanePavikCallWithFree
};

void SetProgramExports(const ProgramExports& exports);
// The hooks called since the exports were last set, in order.
std::vector<HookCall> HookCalls();

}  // namespace orvane::module::testing
