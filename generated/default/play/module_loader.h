#pragma once
// The module loader: the guest object through which the main image loads a
// gameplay module image for one character and style, talks to it through the
// module's command entry and relays its requests to the stage. Eight loader
// classes share its code; they differ in their virtual table and the texts
// of their module's image path.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

using LoaderRef = gp<ModuleLoaderWords>;

// The commands of the module's entry.
enum ModuleCommand : uint32_t {
  kCommandStartBlock = 1,
  kCommandModuleText = 2,
  kCommandShutDown = 3,
  kCommandFrame = 5,
  kCommandFirstWord = 6,
  kCommandSecondWord = 7,
  kCommandStatusAddress = 8,
  kCommandCallbacks = 9,
  kCommandHold = 10,
  kCommandStepValue = 11,
  kCommandReset = 12,
  kCommandStateOne = 13,
  kCommandStateTwo = 14,
  kCommandStartParameters = 15,
  kCommandParameter = 16,
  kCommandCheckRecord = 17,
  kCommandParameterBlock = 18,
  kCommandSelect = 19,
  kCommandSaveEntry = 20,
};

// What the play asks of the stage (the loader's request word).
inline constexpr int32_t kRequestNone = 0;
inline constexpr int32_t kRequestPause = 1;
inline constexpr int32_t kRequestEnd = 2;
inline constexpr int32_t kRequestHold = 5;
// The play modes whose end of play the request word reports as themselves.
inline constexpr int32_t kModeRestarted = 3;
inline constexpr int32_t kModeStepped = 4;

inline constexpr uint32_t kModuleLoaderSize = 256;
inline constexpr int32_t kDefaultStepValue = 4;
inline constexpr int32_t kNoController = -1;

// The module's status bytes, at the address it reports for the status
// command.
struct ModuleStatus {
  uint8_t overlay;          // non-zero: the module shows its overlay; no pause then
  uint8_t slot_busy[2];     // per player slot: 0 lets the slot pause
  uint8_t byte3;
  uint8_t phase;
  uint8_t byte5;
  uint8_t sub_phase;
};
XRT_CHECK_OFFSET(ModuleStatus, phase, 4);
XRT_CHECK_OFFSET(ModuleStatus, sub_phase, 6);

inline constexpr uint8_t kPhaseResult = 5;

// The play's result in the module's data.
struct ModuleResult {
  uint8_t owned_0[24];
  uint8_t kind;
  uint8_t owned_25;
  uint8_t slot_pairs[2][2];  // by result slot
  uint8_t owned_30[10];
  be<uint64_t> score;
  be<uint32_t> slot_words[2];  // by result slot
  uint8_t slot;
  uint8_t owned_57;
  uint8_t extra[2];
};
XRT_CHECK_OFFSET(ModuleResult, kind, 24);
XRT_CHECK_OFFSET(ModuleResult, slot_pairs, 26);
XRT_CHECK_OFFSET(ModuleResult, score, 40);
XRT_CHECK_OFFSET(ModuleResult, slot_words, 48);
XRT_CHECK_OFFSET(ModuleResult, slot, 56);
XRT_CHECK_OFFSET(ModuleResult, extra, 58);

// A new loader of the class that the character and style index selects,
// or 0 when its memory could not be had.
LoaderRef NewModuleLoader(GuestContext& c, int32_t index);

// Sends a command to the module and gives its answer. A loader without a
// module entry (the image or its entry is missing) sends nothing and
// answers 0.
int32_t SendModuleCommand(GuestContext& c, LoaderRef loader, uint32_t command, uint32_t argument);

// The controller events of the user services.
gp<InputMapping> PadEvents(GuestContext& c);
// The save data's entry and word of a module index; 0 for an index outside
// the save data.
uint32_t SaveEntryAddress(GuestContext& c, int32_t index);
uint32_t SaveWordAddress(GuestContext& c, int32_t index);

// The player reset: the current player's slot gets the active controller,
// the other slot none, and nobody has joined.
void ResetPlayers(GuestContext& c, LoaderRef loader);
int32_t SlotForController(GuestContext& c, LoaderRef loader, int32_t controller);

// A one-bit mask as the processor shifts: by the count modulo 64, nothing
// from 32 on (so a controller index of -1 selects no bit).
inline uint32_t ShiftedBit(int32_t count) {
  const uint32_t n = uint32_t(count) & 63;
  return n < 32 ? 1u << n : 0;
}

}  // namespace orvane::main_image
