/*
 * Connects the guest's controller calls to the input system, with arguments and results passing
 * through the guest registers.
 */
#include "xrt/xam/input_exports.h"

#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/input/input_system.h"

namespace xrt::system::xam {
namespace {

constexpr uint32_t kErrorEmpty = 4306;  // no keystroke is queued

// Removal walks this list, so it has to hold each name registered below; one left out would keep
// its handler after RemoveInputExports.
constexpr const char* kInputExportNames[] = {"XInputGetState", "XamInputGetState",
                                             "XInputGetKeystrokeEx"};

}  // namespace

void RegisterInputExports(input::InputSystem* input) {
  auto get_state = [input](PPCContext& ctx, uint8_t* base) {
    const auto user = static_cast<uint32_t>(ctx.r3);
    const auto state = static_cast<uint32_t>(ctx.r4);
    if (!input || !state) {
      ctx.r3 = input::kResultDeviceNotConnected;
      return;
    }
    // The guest address is translated to a host pointer, so GetState fills the guest's record in
    // place and its return value goes back unchanged.
    ctx.r3 = input->GetState(
        user, reinterpret_cast<input::X_INPUT_STATE*>(memory::TranslateVirtual(base, state)));
  };
  runtime::RegisterImport("XInputGetState", get_state);
  runtime::RegisterImport("XamInputGetState", get_state);
  runtime::RegisterImport("XInputGetKeystrokeEx",
                          [](PPCContext& ctx, uint8_t*) { ctx.r3 = kErrorEmpty; });
}

void RemoveInputExports() {
  for (const char* name : kInputExportNames) runtime::RegisterImport(name, {});
}

}  // namespace xrt::system::xam
