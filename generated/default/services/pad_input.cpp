// The pad part of the console services: reads the four controllers once a
// frame into the game's button masks (one record each and one for all of
// them together), auto-repeats held buttons, takes one key a frame from an
// attached keyboard and watches controllers being removed.
//
//   Life     PadInput::PadInput, PadInput::Update
//   Mapping  MapGamepadButtons, PadInput::ReadPad, PadInput::ReadButtons
//   Queries  PadInput::FindStartPad, ::FindPadHolding, ::GetHeld,
//            ::GetPressed, ::GetRepeat, ::EnableRepeat

#include <array>

#include "generated/default/services/console_parts.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Turns raw controller reads into per-frame button masks that the queries then look up without
// touching the hardware. Each update reads a controller into its record, maps the gamepad to a
// mask, derives the new presses from the previous mask and merges the mask into the combined
// record. Auto-repeat runs over the records after that, and the check for removed controllers
// comes last. The queries see the state of the latest update, except ReadButtons, which reads the
// controller again on the spot.
constexpr uint32_t kControllers = 4;
constexpr uint32_t kNotConnected = 0x48F;

// The record that XInputGetKeystrokeEx fills in guest memory, so field order, widths and the size
// of 8 bytes have to stay as they are.
struct Keystroke {
  be<uint16_t> virtual_key;
  be<uint16_t> unicode;
  be<uint16_t> flags;
  uint8_t user;
  uint8_t hid_code;
};
XRT_CHECK_SIZE(Keystroke, 8);

// The game's mask bits.
constexpr uint32_t kRotatedRight = 1u << 4;
constexpr uint32_t kRotatedLeft = 1u << 5;
constexpr uint32_t kRotatedUp = 1u << 6;
constexpr uint32_t kRotatedDown = 1u << 7;
// These four bits serve twice in MapGamepadButtons: first as directions coming from the button
// table, then, once cleared, as the turned directions of the result.
constexpr uint32_t kRotatedBits = kRotatedRight | kRotatedLeft | kRotatedUp | kRotatedDown;
constexpr uint32_t kLeftTrigger = 1u << 14;
constexpr uint32_t kRightTrigger = 1u << 15;
constexpr uint32_t kRight = 1u << 16;
constexpr uint32_t kLeft = 1u << 17;
constexpr uint32_t kUp = 1u << 18;
constexpr uint32_t kDown = 1u << 19;
constexpr uint32_t kRightStickRight = 1u << 20;
constexpr uint32_t kRightStickLeft = 1u << 21;
constexpr uint32_t kRightStickUp = 1u << 22;
constexpr uint32_t kRightStickDown = 1u << 23;
// What a module's read of a controller leaves out.
constexpr uint32_t kModuleButtons = 0x00FFCFFF;
// The buttons that count as "start" on the title screen.
constexpr uint32_t kStartButtons = 0x9;

// The gamepad's button word.
constexpr uint32_t kButtonCount = 16;
constexpr uint16_t kPadUp = 0x0001;
constexpr uint16_t kPadDown = 0x0002;
constexpr uint16_t kPadLeft = 0x0004;
constexpr uint16_t kPadRight = 0x0008;

// All limits are exclusive.
constexpr int32_t kDirectionDeadZone = 8689;
constexpr int32_t kLeftStickLimit = 16384;
constexpr int32_t kRightStickLimit = 12288;
constexpr uint8_t kTriggerThreshold = 30;

// Where the four directions go for each quarter turn of the screen (right,
// left, up, down); a setting past 3 gives no direction bits.
constexpr std::array<std::array<uint32_t, 4>, 4> kRotations = {{
    {kRotatedRight, kRotatedLeft, kRotatedUp, kRotatedDown},
    {kRotatedUp, kRotatedDown, kRotatedLeft, kRotatedRight},
    {kRotatedLeft, kRotatedRight, kRotatedDown, kRotatedUp},
    {kRotatedDown, kRotatedUp, kRotatedRight, kRotatedLeft},
}};

// The keys a keyboard gives: letters, the two points, enter, backspace.
constexpr uint32_t kKeyDown = 0x1;
constexpr uint32_t kKeyRepeat = 0x4;
constexpr uint32_t kKeystrokeFlags = 2;
constexpr uint32_t kKeyCodePoint = 27;
constexpr uint32_t kKeyCodeEnter = 28;
constexpr uint32_t kKeyCodeBackspace = 29;

// Letters become 1 to 26 (0x41 gives 1, 0x5A gives 26), followed by the codes 27 to 29; 0 stands
// for no usable key.
uint32_t KeyCodeOf(uint32_t key) {
  if (key >= 0x41 && key <= 0x5A) return key - 0x40;
  switch (key) {
    case 0x6E:
    case 0xBE:
      return kKeyCodePoint;
    case 0x0D:
      return kKeyCodeEnter;
    case 0x08:
      return kKeyCodeBackspace;
    default:
      return 0;
  }
}

// The screen's rotation in quarter turns; without a settings record the
// screen is not turned.
uint32_t ScreenRotation(GuestContext& c) {
  const gp<SaveDataObject> settings = TheSaveData(c);
  if (!settings || !settings->screen_settings.address()) return 0;
  // As an unsigned number a negative setting becomes a very large one, so the caller's single
  // upper-bound check turns it away too.
  return uint32_t(settings->screen_settings->quarter_b.get());
}

// Keeps the bits that changed and are down now: previous 0110 and current 0011 differ in 0101,
// which leaves 0001. The previous mask must have been saved before the current one was replaced.
uint32_t NewlyPressed(const PadEntry& pad) { return pad.current & (pad.previous ^ pad.current); }

// A held repeating button fires `delay` frames after its press, then every
// `interval` frames.
void AutoRepeat(const InputMapping& pads, PadEntry& pad) {
  // Starts from the bits the caller put there, the new presses, so a press itself counts as the
  // first repeat. With a delay of 20 and an interval of 5, a button pressed in frame 0 fires again
  // in frames 20, 25, 30 and so on.
  uint32_t repeat = pad.repeat;
  for (uint32_t bit = 0; bit < kRepeatBits; ++bit) {
    const uint32_t mask = 1u << bit;
    // A bit outside the mask keeps its counter untouched and shows in the repeat word only in the
    // frame of its press.
    if (!(pads.repeat_mask & mask)) continue;
    be<uint32_t>& counter = pad.counters[bit];
    if (pad.pressed & mask) {
      counter = pads.repeat_delay;
    } else if (pad.current & mask) {
      // A held button can have a zero counter when its bit joined the mask after the press. Its
      // delay starts now, since counting down from 0 would wrap around; this relies on a delay of
      // at least 1.
      if (counter == 0) counter = pads.repeat_delay;
      counter = counter - 1;
      if (counter == 0) {
        counter = pads.repeat_interval;
        repeat |= mask;
      }
    } else {
      counter = 0;
    }
  }
  pad.repeat = repeat;
}

uint32_t TakeKeyCode(GuestContext& c, uint32_t controller) {
  StackFrame frame(c.ctx, c.base, sizeof(Keystroke));
  const gp<Keystroke> key = frame.Alloc<Keystroke>();
  if (c.Import<uint32_t>("XInputGetKeystrokeEx", controller, kKeystrokeFlags, key.address()) != 0) return 0;
  // Only one keystroke is fetched per call, so a key release or a held key's repeat uses up this
  // frame's turn and gives 0.
  if (!(key->flags & kKeyDown) || (key->flags & kKeyRepeat)) return 0;
  return KeyCodeOf(key->virtual_key);
}

uint32_t ConnectedControllers(GuestContext& c) {
  uint32_t mask = 0;
  for (uint32_t controller = 0; controller < kControllers; ++controller) {
    StackFrame frame(c.ctx, c.base, sizeof(ControllerState));
    const gp<ControllerState> state = frame.Alloc<ControllerState>();
    // Any result but "not connected" counts as present here, whereas ReadPad accepts only 0. A
    // controller that fails to read for another reason is therefore not reported as removed.
    if (c.Import<uint32_t>("XamInputGetState", controller, state.address()) != kNotConnected) {
      mask |= 1u << controller;
    }
  }
  return mask;
}

uint32_t RecordMask(gp<InputMapping> pads, int32_t record, be<uint32_t> PadEntry::*word, uint32_t mask) {
  // The sign is tested before the cast, so a negative record number gives an empty mask instead of
  // an index outside the array.
  if (record < 0 || uint32_t(record) >= kPadEntries) return 0;
  return pads->pads[record].*word & mask;
}

}  // namespace

gp<InputMapping> PadInputConstructor(GuestContext& c, gp<InputMapping> pads, uint32_t listener) {
  StartPart(c, pads.at<Task>(), sym::PadInput_vtable);
  pads->listener = listener;
  pads->connected_mask = 0;
  // Makes the first update poll the controllers without waiting for a notification. As the
  // connected mask starts at 0, that first poll can't report a removal.
  pads->recheck = 1;
  for (PadEntry& pad : pads->pads) pad = PadEntry{};
  // With no bits set AutoRepeat skips every button, so the repeat masks equal the pressed masks
  // until a mask is set.
  pads->repeat_mask = 0;
  pads->repeat_delay = 20;
  pads->repeat_interval = 5;
  pads->active_pad = kNoPad;
  pads->pressing_pad = kNoPad;
  pads->event_flag = 0;
  pads->event_mask = 0;
  return pads;
}

uint32_t MapGamepadButtons(GuestContext& c, gp<Gamepad> pad) {
  const uint32_t buttons = pad->buttons;
  const int32_t lx = pad->left_x, ly = pad->left_y, rx = pad->right_x, ry = pad->right_y;

  const gp<be<uint32_t>> table = c.Data<be<uint32_t>>(sym::ButtonTable);
  uint32_t m = 0;
  for (uint32_t b = 0; b < kButtonCount; ++b) {
    if (buttons & (1u << b)) m |= table[b];
  }

  // The pad's own directions go straight to the unturned bits, whatever the screen's rotation.
  if (buttons & kPadUp) m |= kUp;
  if (buttons & kPadDown) m |= kDown;
  if (buttons & kPadLeft) m |= kLeft;
  if (buttons & kPadRight) m |= kRight;

  if (pad->left_trigger > kTriggerThreshold) m |= kLeftTrigger;
  if (pad->right_trigger > kTriggerThreshold) m |= kRightTrigger;

  // The table's direction bits only feed the turned directions.
  const bool right = lx > kDirectionDeadZone || (m & kRotatedRight);
  const bool left = lx < -kDirectionDeadZone || (m & kRotatedLeft);
  const bool up = ly > kDirectionDeadZone || (m & kRotatedUp);
  const bool down = ly < -kDirectionDeadZone || (m & kRotatedDown);
  // Cleared only after the four flags are taken and before the turned bits go in. Otherwise, at
  // rotation 1, a "right" from the table would leave kRotatedRight standing beside the kRotatedUp
  // it is turned into.
  m &= ~kRotatedBits;
  if (const uint32_t r = ScreenRotation(c); r < kRotations.size()) {
    if (right) m |= kRotations[r][0];
    if (left) m |= kRotations[r][1];
    if (up) m |= kRotations[r][2];
    if (down) m |= kRotations[r][3];
  }

  // The left stick has two limits: at lx = 10000 it gives only the turned direction set above, at
  // lx = 20000 also the unturned kRight.
  if (lx > kLeftStickLimit) m |= kRight;
  if (lx < -kLeftStickLimit) m |= kLeft;
  if (ly > kLeftStickLimit) m |= kUp;
  if (ly < -kLeftStickLimit) m |= kDown;

  if (rx > kRightStickLimit) m |= kRightStickRight;
  if (rx < -kRightStickLimit) m |= kRightStickLeft;
  if (ry > kRightStickLimit) m |= kRightStickUp;
  if (ry < -kRightStickLimit) m |= kRightStickDown;
  return m;
}

// A controller that cannot be read is a zero record.
void ReadPad(GuestContext& c, gp<InputMapping> pads, uint32_t controller) {
  PadEntry& pad = pads->pads[controller];
  StackFrame frame(c.ctx, c.base, sizeof(ControllerState));
  const gp<ControllerState> state = frame.Alloc<ControllerState>();
  if (c.Import<uint32_t>("XamInputGetState", controller, state.address()) == 0) {
    pad.connected = 1;
    // Only the raw state is replaced; the masks stay, so UpdatePadInput can still take the last
    // frame's current mask as the previous one.
    pad.gamepad = state->gamepad;
  } else {
    // This clears the masks and repeat counters as well, so a button already held when the
    // controller comes back counts as a new press.
    pad = PadEntry{};
  }
}

void UpdatePadInput(GuestContext& c, gp<InputMapping> pads) {
  PadEntry& all = pads->pads[kAllPads];
  // Saved before the loop, which builds the combined mask anew from 0 out of the connected
  // controllers.
  all.previous = all.current;
  all.current = 0;

  for (uint32_t controller = 0; controller < kControllers; ++controller) {
    PadEntry& pad = pads->pads[controller];
    ReadPad(c, pads, controller);
    if (pad.connected) {
      pad.previous = pad.current;
      // The mapping takes a guest pointer, so the address of the gamepad that ReadPad has just
      // stored is worked out from the record's offsets.
      pad.current = MapGamepadButtons(c, pads.at<Gamepad>(uint32_t(offsetof(InputMapping, pads) +
                                                                     sizeof(PadEntry) * controller +
                                                                     offsetof(PadEntry, gamepad))));
      pad.pressed = NewlyPressed(pad);
      pad.repeat = pad.pressed;
      all.current = all.current | pad.current;
    }
    // Asked for even when the gamepad couldn't be read. It has to follow ReadPad, which would wipe
    // the code along with the rest of the record.
    pad.key_code = TakeKeyCode(c, controller);
  }

  // Taken from the merged masks, not from the controllers' own presses: if one controller presses
  // a button that another already holds, its own record shows a press but the combined one
  // doesn't.
  all.pressed = NewlyPressed(all);
  all.repeat = all.pressed;

  // Runs once the pressed and repeat words of all records are set, since it adds to them. The
  // combined record repeats on counters of its own.
  for (PadEntry& pad : pads->pads) AutoRepeat(*pads, pad);

  // A removal stays noted until the game acknowledges it.
  if (TakeNotification(c, pads->listener, kNotifyInputDevicesChanged) || pads->recheck == 1) {
    const uint32_t connected = ConnectedControllers(c);
    // Only lost controllers count: with 0011 connected before and 0110 now, the mask is 0001 and
    // the newcomer goes unreported. The mask describes the latest check, while the flag is set
    // here but not cleared.
    pads->event_mask = pads->connected_mask & ~connected;
    if (pads->event_mask != 0) pads->event_flag = 1;
    pads->connected_mask = connected;
    pads->recheck = 0;
  }
}

// Bits 12 and 13 never reach a module; the record keeps its masks.
uint32_t ReadButtons(GuestContext& c, gp<InputMapping> pads, uint32_t controller) {
  if (controller >= kControllers) return 0;
  // Refreshes the raw state without moving the current mask to the previous one, so a read between
  // updates doesn't swallow a press. If it fails, the zeroed gamepad maps to 0.
  ReadPad(c, pads, controller);
  const gp<Gamepad> gamepad = pads.at<Gamepad>(uint32_t(offsetof(InputMapping, pads) + sizeof(PadEntry) * controller +
                                                        offsetof(PadEntry, gamepad)));
  return MapGamepadButtons(c, gamepad) & kModuleButtons;
}

// The lowest-numbered controller wins when several press start in one frame. Without a press the
// active pad keeps its earlier value, although the result is kNoPad.
int32_t FindStartPad(GuestContext&, gp<InputMapping> pads) {
  for (uint32_t controller = 0; controller < kControllers; ++controller) {
    if (pads->pads[controller].pressed & kStartButtons) {
      pads->active_pad = int32_t(controller);
      return int32_t(controller);
    }
  }
  return kNoPad;
}

int32_t FindPadHolding(GuestContext&, gp<InputMapping> pads, uint32_t mask) {
  // Unlike the active pad, this one is reset on every call, so it doesn't keep an earlier answer
  // when no controller holds the buttons.
  pads->pressing_pad = kNoPad;
  for (uint32_t controller = 0; controller < kControllers; ++controller) {
    if (pads->pads[controller].current & mask) {
      pads->pressing_pad = int32_t(controller);
      break;
    }
  }
  return pads->pressing_pad;
}

uint32_t GetHeld(GuestContext&, gp<InputMapping> pads, int32_t record, uint32_t mask) {
  return RecordMask(pads, record, &PadEntry::current, mask);
}

uint32_t GetPressed(GuestContext&, gp<InputMapping> pads, int32_t record, uint32_t mask) {
  return RecordMask(pads, record, &PadEntry::pressed, mask);
}

uint32_t GetRepeat(GuestContext&, gp<InputMapping> pads, int32_t record, uint32_t mask) {
  return RecordMask(pads, record, &PadEntry::repeat, mask);
}

void EnableRepeat(GuestContext&, gp<InputMapping> pads) { SetMenuRepeat(pads); }

XRT_GUEST_ROUTINE(sym::PadInput_PadInput, PadInputConstructor);
XRT_GUEST_ROUTINE(sym::PadInput_Update, UpdatePadInput);
XRT_GUEST_ROUTINE(sym::PadInput_ReadPad, ReadPad);
XRT_GUEST_ROUTINE(sym::MapGamepadButtons, MapGamepadButtons);
XRT_GUEST_ROUTINE(sym::PadInput_ReadButtons, ReadButtons);
XRT_GUEST_ROUTINE(sym::PadInput_FindStartPad, FindStartPad);
XRT_GUEST_ROUTINE(sym::PadInput_FindPadHolding, FindPadHolding);
XRT_GUEST_ROUTINE(sym::PadInput_GetHeld, GetHeld);
XRT_GUEST_ROUTINE(sym::PadInput_GetPressed, GetPressed);
XRT_GUEST_ROUTINE(sym::PadInput_GetRepeat, GetRepeat);
XRT_GUEST_ROUTINE(sym::PadInput_EnableRepeat, EnableRepeat);
// The part needs no destructor body of its own: the listener it polls belongs to the status part,
// which closes it.
XRT_GUEST_ROUTINE(sym::PadInput_DeletingDestructor, DeletePlainPart);

}  // namespace orvane::main_image
