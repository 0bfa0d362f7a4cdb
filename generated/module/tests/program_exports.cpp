// The program's two exports as this test program gives them to the module
// libraries it loads: a hook table of recording hooks and a call-with-free
// that records the free routine it was handed and runs it before the hook.

#include "generated/module/tests/program_exports.h"

#include <array>
#include <mutex>
#include <utility>

namespace orvane::module::testing {
namespace {

std::mutex g_mutex;
ProgramExports g_exports;
std::vector<HookCall> g_calls;

void Record(uint32_t slot, bool with_free) {
  std::lock_guard lock(g_mutex);
  g_calls.push_back(HookCall{slot, with_free});
}

template <uint32_t kSlot>
void RecordingHook(PPCContext&, uint8_t*) {
  Record(kSlot, false);
}

template <uint32_t... kSlot>
constexpr std::array<RecompiledFunction, sizeof...(kSlot)> MakeHooks(
    std::integer_sequence<uint32_t, kSlot...>) {
  return {&RecordingHook<kSlot>...};
}

const std::array<RecompiledFunction, 45> kHooks = MakeHooks(std::make_integer_sequence<uint32_t, 45>{});

}  // namespace

void SetProgramExports(const ProgramExports& exports) {
  std::lock_guard lock(g_mutex);
  g_exports = exports;
  g_calls.clear();
}

std::vector<HookCall> HookCalls() {
  std::lock_guard lock(g_mutex);
  return g_calls;
}

}  // namespace orvane::module::testing

using namespace orvane::module::testing;

extern "C" const RecompiledFunction* OrvanePavikEntries(int32_t* count) {
  ProgramExports exports;
  {
    std::lock_guard lock(g_mutex);
    exports = g_exports;
  }
  if (count) *count = exports.count;
  return exports.table ? kHooks.data() : nullptr;
}

extern "C" void OrvanePavikCallWithFree(uint32_t slot, PPCContext& ctx, uint8_t* base,
                                        RecompiledFunction free_routine) {
  // The hook would free through the routine; run it once so the test sees
  // which one it was.
  free_routine(ctx, base);
  Record(slot, true);
  kHooks[slot](ctx, base);
}
