// An object's command script in a gameplay module, stepped frame by frame
// as the object's frame step steps it. A script has no length of its own:
// the interpreter reads on until a word stops it (the end word, a halt or
// an unknown command, a frame command, the object's removal) or a step's
// word limit, and a jump goes to whatever word its operand names. So the
// target hands it a script bounded by its data: the input's big-endian
// words, each jump's operand brought inside them, and the end word after
// the last, in memory guarded behind it (the object's record and block lie
// elsewhere), and stepped with the frames that a frame command holds
// passed at once. Promise: every step reads only inside the script, leaves its
// position inside it, and ends; the animation-event routine is told one
// of the script's events.

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/guard_region.h"
#include "fuzz/module_space.h"
#include "generated/module/objects/object_table.h"

namespace {

using namespace orvane::module;

constexpr uint32_t kLargestScript = 1u << 16;  // words, as far as a jump reaches
constexpr uint32_t kGuardBytes = 0x1000;
constexpr uint32_t kScriptEnd = 0xFFFFFFFF;
constexpr uint32_t kJump = 8;
constexpr int kMostSteps = 16;
constexpr uint32_t kGameBlockBytes = 0x1000;

struct State {
  uint32_t script = 0;  // kLargestScript + 1 words, then the guard
  uint32_t object = 0, block = 0;
  uint32_t words = 0;  // of the script in force, its end word included
  uint32_t event_routine = 0;  // the object's animation-event routine
  uint32_t event = 0;          // the last event it was told
  bool removed = false;
} state;

void Prepare(xrt::testkit::BenchGuestSpace& space) {
  state.script = space.Alloc(4 * (kLargestScript + 1) + kGuardBytes);
  state.object = space.Alloc(kObjectRecordSize);
  state.block = space.Alloc(kGameBlockBytes);
  space.code().RegisterFunction(ThisImage().Address(sym::EnlistObject),
                                [](PPCContext&, uint8_t*) { state.removed = true; });
  state.event_routine = space.code().AllocateProjectCodeAddress();
  space.code().RegisterFunction(state.event_routine,
                                [](PPCContext& c, uint8_t*) { state.event = static_cast<uint32_t>(c.r3); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size / 4, kLargestScript));
  xrt::testkit::BenchGuestSpace& space = orvane::fuzz::ModuleSpace(kSelaRuzareraBuild, Prepare);
  uint8_t* const base = space.base();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = data + 4 * i;
    uint32_t w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (w >> 25 == kJump) w = (w & 0xFFFF0000u) | ((w & 0xFFFF) % (count + 1));
    *gp<be<uint32_t>>(state.script + 4 * i) = w;
  }
  *gp<be<uint32_t>>(state.script + 4 * count) = kScriptEnd;
  state.words = count + 1;
  const uint32_t end = state.script + 4 * state.words;
  const orvane::fuzz::GuardRegion guard(base + end, state.script + 4 * (kLargestScript + 1) + kGuardBytes - end);

  ObjectRecord& o = *gp<ObjectRecord>(state.object);
  std::memset(&o, 0, kObjectRecordSize);
  std::memset(base + state.block, 0, kGameBlockBytes);
  o.script = state.script;
  o.script_step = state.event_routine;
  o.script_running = 1;
  o.scroll_layer = 1;
  o.game_block = state.block;
  state.removed = false;

  GuestContext c = space.Context();
  for (int step = 0; step < kMostSteps && !state.removed && o.script_running.get() != 0; ++step) {
    state.event = ~0u;
    const uint32_t kept = c.Call<uint32_t>(sym::ScriptInterpreter, state.object);
    FUZZ_CHECK(o.script_position.get() < state.words);
    if (kept == 0) {
      FUZZ_CHECK(state.removed);
      break;
    }
    FUZZ_CHECK(state.event == 0 || (state.event >= 3 && state.event <= 5));
    // The frames a frame command holds pass at once.
    if (o.script_countdown.get() > 0) o.script_countdown = 0;
  }
  return 0;
}
