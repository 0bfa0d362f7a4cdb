#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

gp<ServiceHub> FrontEndServiceHub(GuestContext& c) {
  return gp<ServiceHub>(c.Data<be<uint32_t>>(sym::ConsoleServicesRoot)->get());
}

gp<UserState> UserStateObject(GuestContext& c) { return FrontEndServiceHub(c)->console->user_state; }

gp<InputMapping> InputMappingObject(GuestContext& c) { return FrontEndServiceHub(c)->console->input_mapping; }

gp<StorageDevice> StorageDeviceObject(GuestContext& c) {
  return gp<StorageDevice>(FrontEndServiceHub(c)->console->storage_device.address());
}

gp<SaveDataObject> TheSaveData(GuestContext& c) {
  return gp<SaveDataObject>(c.Data<be<uint32_t>>(sym::SaveDataPointer)->get());
}

uint32_t ActiveUser(GuestContext& c) { return UserStateObject(c)->active_user; }

bool ActiveUserSignedIn(GuestContext& c) {
  const uint32_t user = ActiveUser(c);
  return user < kNoUser && UserStateObject(c)->sign_in[user].get() == kSignedInOnline;
}

}  // namespace orvane::main_image
