#pragma once
// The front end's services task (the storage task) under the name the
// flow and the sound thread give it: the one record behind
// `StorageTaskPtr`, seen through the service hub's view.

#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {

using StorageTask = ServiceHub;
using NotifyListener = ConsoleServices;

inline gp<StorageTask> TheStorageTask(GuestContext& c) { return FrontEndServiceHub(c); }

}  // namespace orvane::main_image
