// The pad manager: made once at start-up and kept for the life of the game.
// Its two bases put a proxy in list C (after the game logic: a new frame
// begins) and one in list A (end of frame: poll), so the controllers are read
// at most once between two list C updates, whoever asks first.

#include "generated/default/input/pad_manager.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/input/controller_state.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

inline constexpr uint32_t kButtonCount = 16;
// A map entry for a button that turns on nothing.
inline constexpr uint32_t kUnmappedButton = 0xFFFFFFFF;

// Both limits are exclusive: a stick at exactly the dead zone, or a trigger
// at exactly its threshold, sets nothing.
inline constexpr int16_t kStickDeadZone = 8689;
inline constexpr uint8_t kTriggerThreshold = 30;

inline constexpr uint32_t kStickUp = 0x00000100;
inline constexpr uint32_t kStickDown = 0x00000200;
inline constexpr uint32_t kStickLeft = 0x00000400;
inline constexpr uint32_t kStickRight = 0x00000800;
inline constexpr uint32_t kLeftTrigger = 0x00001000;
inline constexpr uint32_t kRightTrigger = 0x00002000;

uint32_t PadWordOf(GuestContext& c, const Gamepad& state) {
  const gp<be<uint32_t>> map = c.Data<be<uint32_t>>(sym::PadButtonMap);
  uint32_t w = 0;
  for (uint32_t b = 0; b < kButtonCount; ++b) {
    if ((state.buttons & (1u << b)) && map[b] != kUnmappedButton) w |= map[b];
  }

  if (state.left_trigger > kTriggerThreshold) w |= kLeftTrigger;
  if (state.right_trigger > kTriggerThreshold) w |= kRightTrigger;

  if (state.left_x > kStickDeadZone) w |= kStickRight;
  if (state.left_x < -kStickDeadZone) w |= kStickLeft;
  if (state.left_y > kStickDeadZone) w |= kStickUp;
  if (state.left_y < -kStickDeadZone) w |= kStickDown;
  return w;
}

gp<PadManager> PadManagerConstructor(GuestContext& c, gp<PadManager> pads) {
  c.Call(sym::SystemObject_RegisterSecondProxy, pads.at<SystemObject>(offsetof(PadManager, reset_base)));
  c.Call(sym::SystemObject_SystemObject, pads.at<SystemObject>(offsetof(PadManager, poll_base)), uint8_t{1});
  pads->reset_base.vtable = c.Address(sym::PadManager_vtable);
  pads->poll_base.vtable = c.Address(sym::PadManager_vtableA);
  pads->polled = 0;
  for (uint8_t& byte : pads->reserved) byte = 0;
  return pads;
}

void PadManagerDestructor(GuestContext& c, gp<PadManager> pads) {
  pads->reset_base.vtable = c.Address(sym::PadManager_vtable);
  pads->poll_base.vtable = c.Address(sym::PadManager_vtableA);
  c.Call(sym::SystemObject_Destructor, pads.at<SystemObject>(offsetof(PadManager, poll_base)));
  c.Call(sym::SystemObjectC_Destructor, pads.at<SystemObject>(offsetof(PadManager, reset_base)));
}

// The polling base's slots are entered with that base; the object starts
// 12 bytes before it.
gp<PadManager> OwnerOf(gp<SystemObject> poll_base) {
  return poll_base.at<PadManager>(-int32_t{offsetof(PadManager, poll_base)});
}

gp<PadManager> DeletePadManagerFromPollBase(GuestContext& c, gp<SystemObject> poll_base, uint32_t flags) {
  return DeleteWithBody<PadManagerDestructor>(c, OwnerOf(poll_base), flags);
}

void PollOnceFromPollBase(GuestContext& c, gp<SystemObject> poll_base) { PollPadsOnce(c, OwnerOf(poll_base)); }

void ResetPolled(GuestContext&, gp<PadManager> pads) { pads->polled = 0; }

void CreatePadManager(GuestContext& c) {
  be_gp<PadManager>& global = *c.Data<be_gp<PadManager>>(sym::PadManagerPointer);
  if (global.get()) return;
  const gp<PadManager> pads = GuestNew<PadManager>(c, sizeof(PadManager));
  if (pads) PadManagerConstructor(c, pads);
  global = pads;
}

}  // namespace

gp<PadManager> ThePadManager(GuestContext& c) { return *c.Data<be_gp<PadManager>>(sym::PadManagerPointer); }

void PollAllPads(GuestContext& c, gp<PadManager> pads) {
  StackFrame frame(c.ctx, c.base, sizeof(ControllerState));
  const gp<ControllerState> state = frame.Alloc<ControllerState>();
  for (uint32_t port = 0; port < kControllerPorts; ++port) {
    pads->pad_words[port] = 0;
    *state = ControllerState{};
    // No controller (any failure) leaves the port's word 0 for this frame.
    if (c.Import<uint32_t>("XInputGetState", port, state) != 0) continue;
    pads->pad_words[port] = PadWordOf(c, state->gamepad);
  }
}

void PollPadsOnce(GuestContext& c, gp<PadManager> pads) {
  if (pads->polled) return;
  pads->polled = 1;
  PollAllPads(c, pads);
}

XRT_GUEST_ROUTINE(sym::CreatePadManager, CreatePadManager);
XRT_GUEST_ROUTINE(sym::PadManager_PadManager, PadManagerConstructor);
XRT_GUEST_ROUTINE(sym::PadManager_Destructor, PadManagerDestructor);
XRT_GUEST_ROUTINE(sym::PadManager_DeletingDestructor, DeleteWithBody<PadManagerDestructor>);
XRT_GUEST_ROUTINE(sym::PadManager_DeletingDestructorA, DeletePadManagerFromPollBase);
XRT_GUEST_ROUTINE(sym::PadManager_PollAll, PollAllPads);
XRT_GUEST_ROUTINE(sym::PadManager_PollOnce, PollOnceFromPollBase);
XRT_GUEST_ROUTINE(sym::PadManager_ResetPolled, ResetPolled);

}  // namespace orvane::main_image
