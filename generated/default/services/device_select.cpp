// The storage-device part of the console services: the device the game
// saves to (one kept per slot), checks that it is still there, and the
// system's device selector when the game asks for a device.
//
//   Life     DeviceSelect::DeviceSelect, DeviceSelect::Update
//   Slots    DeviceSelect::SelectSlot, ::GetDeviceId, ::Reset
//   Checks   DeviceSelect::GetFreeBytes, ::CheckDevice, ::PeekDevice,
//            ::RequestDevice

#include "generated/default/services/console_parts.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

enum SelectState : uint32_t {
  kSelectNew = 0,
  kSelectReady = kStorageDeviceChosen,
  kSelectAsked = kDeviceRequestPending,
  kSelectShown = 3,
};

// The selector lists the devices for saved games, and the package's own
// directory counts in the room it needs.
constexpr uint32_t kContentTypeSavedGame = 1;
constexpr uint32_t kSelectorFlagsAdded = 0x100;
constexpr uint32_t kContentDirectories = 1;

// What the system tells of a device.
struct DeviceData {
  be<uint32_t> device_id;
  be<uint32_t> device_type;
  be<uint64_t> total_bytes;
  be<uint64_t> free_bytes;
  be<uint16_t> name[28];
};
XRT_CHECK_OFFSET(DeviceData, free_bytes, 16);
XRT_CHECK_SIZE(DeviceData, 80);

void StoreIfGiven(gp<be<uint32_t>> out, uint32_t value) {
  if (out) *out = value;
}

}  // namespace

bool ReadDeviceData(GuestContext& c, uint32_t device, uint64_t* free_bytes) {
  StackFrame frame(c.ctx, c.base, sizeof(DeviceData));
  const gp<DeviceData> data = frame.Alloc<DeviceData>();
  if (c.Import<uint32_t>("XContentGetDeviceData", device, data.address()) != 0) return false;
  if (free_bytes) *free_bytes = data->free_bytes;
  return true;
}

gp<StorageDevice> DeviceSelectConstructor(GuestContext& c, gp<StorageDevice> device, uint32_t listener) {
  StartPart(c, device.at<Task>(), sym::DeviceSelect_vtable);
  device->listener = listener;
  device->state = kSelectNew;
  device->device_id = 0;
  device->content_size = 0;
  device->devices_changed = 0;
  device->slot = 0;
  device->slot_devices[0] = 0;
  device->slot_devices[1] = 0;
  return device;
}

// The selector's own result is not asked for: whatever device id it left
// when it closed is the current device. A selector that would not open is
// tried again every frame.
void UpdateDeviceSelect(GuestContext& c, gp<StorageDevice> device) {
  if (TakeNotification(c, device->listener, kNotifyStorageDevicesChanged)) device->devices_changed = 1;

  switch (device->state) {
    case kSelectNew:
      device->state = kSelectReady;
      break;
    case kSelectAsked: {
      const uint32_t user = ActiveUser(c);
      if (user >= kNoUser) {
        c.Import("XShowSigninUI", kSigninPanes, uint32_t{0});
        break;
      }
      const uint64_t size =
          c.Import<uint64_t>("XContentCalculateSize", uint64_t{device->content_size.get()}, kContentDirectories);
      device->overlapped = Overlapped{};
      const uint32_t started = c.Import<uint32_t>(
          "XShowDeviceSelectorUI", user, kContentTypeSavedGame, device->selector_flags | kSelectorFlagsAdded, size,
          device.address() + uint32_t(offsetof(StorageDevice, device_id)),
          device.address() + uint32_t(offsetof(StorageDevice, overlapped)));
      if (started == kCallPending) device->state = kSelectShown;
      break;
    }
    case kSelectShown:
      if (device->overlapped.result == kCallPending) break;
      device->state = kSelectReady;
      // A device chosen for the first slot lets the game save again.
      if (device->device_id != 0 && device->slot == 0) {
        if (const gp<SaveDataObject> settings = TheSaveData(c)) settings->without_profile = 0;
      }
      break;
    default:
      break;
  }
}

// Switching keeps the device of the slot being left; with `keep` a slot
// that never had a device takes the current one.
uint32_t SelectSlot(GuestContext&, gp<StorageDevice> device, uint32_t slot, uint32_t keep) {
  SelectStorageSlot(device, slot, keep != 0);
  return device->device_id;
}

uint32_t GetDeviceId(GuestContext&, gp<StorageDevice> device) { return device->device_id; }

uint64_t GetFreeBytes(GuestContext& c, gp<StorageDevice> device) {
  uint64_t free_bytes = 0;
  if (device->device_id == 0 || !ReadDeviceData(c, device->device_id, &free_bytes)) return 0;
  return free_bytes;
}

// 1 when the part was already ready.
uint32_t ResetDeviceSelect(GuestContext&, gp<StorageDevice> device) {
  const uint32_t was_ready = device->state == kSelectReady ? 1 : 0;
  ResetStorageDevice(device);
  return was_ready;
}

// A device the system no longer finds is forgotten.
uint32_t CheckDevice(GuestContext& c, gp<StorageDevice> device, gp<be<uint32_t>> id_out) {
  if (device->state == kSelectReady && device->device_id != 0) {
    if (ReadDeviceData(c, device->device_id)) {
      StoreIfGiven(id_out, device->device_id);
      return 1;
    }
    device->device_id = 0;
  }
  StoreIfGiven(id_out, 0);
  return 0;
}

// Unlike the check, a ready part without a device answers 1 with id 0.
uint32_t PeekDevice(GuestContext&, gp<StorageDevice> device, gp<be<uint32_t>> id_out) {
  if (device->state == kSelectReady) {
    StoreIfGiven(id_out, device->device_id);
    return 1;
  }
  StoreIfGiven(id_out, 0);
  return 0;
}

void RequestDevice(GuestContext& c, gp<StorageDevice> device, uint32_t force, uint32_t flags) {
  if (device->state != kSelectReady) return;
  if (device->device_id != 0 && !ReadDeviceData(c, device->device_id)) device->device_id = 0;
  if (device->device_id == 0 || force != 0) {
    device->selector_flags = flags;
    device->state = kSelectAsked;
  }
}

XRT_GUEST_ROUTINE(sym::DeviceSelect_DeviceSelect, DeviceSelectConstructor);
XRT_GUEST_ROUTINE(sym::DeviceSelect_Update, UpdateDeviceSelect);
XRT_GUEST_ROUTINE(sym::DeviceSelect_SelectSlot, SelectSlot);
XRT_GUEST_ROUTINE(sym::DeviceSelect_GetDeviceId, GetDeviceId);
XRT_GUEST_ROUTINE(sym::DeviceSelect_GetFreeBytes, GetFreeBytes);
XRT_GUEST_ROUTINE(sym::DeviceSelect_Reset, ResetDeviceSelect);
XRT_GUEST_ROUTINE(sym::DeviceSelect_CheckDevice, CheckDevice);
XRT_GUEST_ROUTINE(sym::DeviceSelect_PeekDevice, PeekDevice);
XRT_GUEST_ROUTINE(sym::DeviceSelect_RequestDevice, RequestDevice);
XRT_GUEST_ROUTINE(sym::DeviceSelect_DeletingDestructor, DeletePlainPart);

}  // namespace orvane::main_image
