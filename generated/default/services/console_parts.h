#pragma once
// The notification hub's parts as the rest of the console services reach
// them, and their routines that the hub and the other parts call.

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

// The notification ids the parts take from their listeners.
inline constexpr uint32_t kNotifySystemUi = 9;
inline constexpr uint32_t kNotifySigninChanged = 10;
inline constexpr uint32_t kNotifyStorageDevicesChanged = 0x0B;
inline constexpr uint32_t kNotifyInputDevicesChanged = 0x12;

// The system's sign-in UI is asked for with one pane.
inline constexpr uint32_t kSigninPanes = 1;

// The active user (0 to 3; -1 or any value of 4 or more: none) and the
// active pad share one place in their parts, and two routines serve both.
static_assert(offsetof(UserState, active_user) == offsetof(InputMapping, pressing_pad));

// The hub's parts through the services root, each 0 while it is not there.
gp<ConsoleServices> TheNotifyHub(GuestContext& c);
gp<SystemStatus> TheSystemStatus(GuestContext& c);
gp<UserState> TheSigninState(GuestContext& c);
// Whether the online service is out of reach (the connection or the probe).
uint32_t IsOnlineUnavailable(GuestContext& c, gp<SystemStatus> status);

// Takes one queued notification of one id from a listener: true when one
// was there, with its parameter.
bool TakeNotification(GuestContext& c, uint32_t listener, uint32_t id, uint32_t* parameter = nullptr);

gp<SystemStatus> SystemStatusConstructor(GuestContext& c, gp<SystemStatus> status);
gp<UserState> SigninStateConstructor(GuestContext& c, gp<UserState> signin, uint32_t listener);
gp<StorageDevice> DeviceSelectConstructor(GuestContext& c, gp<StorageDevice> device, uint32_t listener);
gp<InputMapping> PadInputConstructor(GuestContext& c, gp<InputMapping> pads, uint32_t listener);
void RefreshSignin(GuestContext& c, gp<UserState> signin);
// The task header of a part: its class's virtual table, running, shown.
inline void StartPart(GuestContext& c, gp<Task> part, DataSymbol vtable) {
  part->vtable = c.Address(vtable);
  part->state = kTaskRunning;
  part->hidden = 0;
}

// The device data of a storage device, with its free bytes when asked;
// false when the system does not find the device.
bool ReadDeviceData(GuestContext& c, uint32_t device, uint64_t* free_bytes = nullptr);
// DeviceSelect::RequestDevice: only a ready part is looked at; a device the
// system no longer finds is forgotten, and without a device (or with
// `force`) the selector is asked for with `flags`.
void RequestDevice(GuestContext& c, gp<StorageDevice> device, uint32_t force, uint32_t flags);

// A part with nothing of its own to release: its task base's virtual
// table, then the memory when bit 0 of the flags is set.
gp<Task> DeletePlainPart(GuestContext& c, gp<Task> part, uint32_t flags);

}  // namespace orvane::main_image
