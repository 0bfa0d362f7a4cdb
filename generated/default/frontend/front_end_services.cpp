/*
 * Looks up the console service parts anew at each call and turns a part that is not there into a
 * neutral answer: a null pointer, kNoPad, empty button masks, device 0 or kNoUser. The value
 * readers build on the part lookups, so their callers need no null test of their own. Nothing is
 * cached, and only ClearPressingPad writes to a part.
 */
#include "generated/default/frontend/front_end_services.h"

#include "generated/default/services/console_parts.h"

namespace orvane::main_image {

gp<ServiceHub> FrontEndServiceHub(GuestContext& c) {
  return gp<ServiceHub>(c.Data<be<uint32_t>>(sym::ConsoleServicesRoot)->get());
}

gp<InputMapping> InputMappingObject(GuestContext& c) {
  const gp<ConsoleServices> hub = TheNotifyHub(c);
  return hub ? hub->input_mapping.get() : gp<InputMapping>();
}

int32_t ActivePad(GuestContext& c) {
  const gp<InputMapping> mapping = InputMappingObject(c);
  return mapping ? mapping->active_pad.get() : kNoPad;
}

int32_t PressingPad(GuestContext& c) {
  const gp<InputMapping> mapping = InputMappingObject(c);
  return mapping ? mapping->pressing_pad.get() : kNoPad;
}

void ClearPressingPad(GuestContext& c) {
  if (const gp<InputMapping> mapping = InputMappingObject(c)) mapping->pressing_pad = kNoPad;
}

Buttons ControllerButtons(GuestContext& c, int32_t controller) {
  const gp<InputMapping> mapping = InputMappingObject(c);
  // The sign is tested before the cast, so kNoPad from ActivePad ends here with empty masks; 4
  // still passes and reads the combined record, 5 does not.
  if (!mapping || controller < 0 || uint32_t(controller) > kAllPads) return {};
  const PadEntry& pad = mapping->pads[controller];
  return {pad.current.get(), pad.pressed.get(), pad.repeat.get()};
}

Buttons ActiveControllerButtons(GuestContext& c) { return ControllerButtons(c, ActivePad(c)); }

gp<StorageDevice> StorageDeviceObject(GuestContext& c) {
  const gp<ConsoleServices> hub = TheNotifyHub(c);
  return hub ? hub->storage_device.get() : gp<StorageDevice>();
}

uint32_t CurrentStorageDevice(GuestContext& c) {
  const gp<StorageDevice> device = StorageDeviceObject(c);
  return device ? device->device_id.get() : 0;
}

bool SettledStorageDevice(GuestContext& c, uint32_t& device) {
  const gp<StorageDevice> part = StorageDeviceObject(c);
  // A state of 0 (new) also counts as not settled, not just 2 and 3.
  const bool settled = !part || part->state == kStorageDeviceChosen;
  // Written on both paths, so a caller's old value never survives a false return.
  device = settled && part ? part->device_id.get() : 0;
  return settled;
}

gp<SaveDataObject> TheSaveData(GuestContext& c) {
  return gp<SaveDataObject>(c.Data<be<uint32_t>>(sym::SaveDataPointer)->get());
}

// A services root, hub or sign-in part that is not there (0) means that
// nobody is the active user.
uint32_t ActiveUser(GuestContext& c) {
  const gp<UserState> signin = TheSigninState(c);
  return signin ? signin->active_user.get() : kNoUser;
}

// The sign-in part is read once: the probe thread asks this too, without a
// lock.
bool ActiveUserSignedIn(GuestContext& c) {
  const gp<UserState> signin = TheSigninState(c);
  if (!signin) return false;
  const uint32_t user = signin->active_user;
  // The range test must come first: an active user of -1 reads as 0xFFFFFFFF and would index far
  // past the four sign-in words. A locally signed-in user (1) gives false.
  return user < kNoUser && signin->sign_in[user] == kSignedInOnline;
}

}  // namespace orvane::main_image
