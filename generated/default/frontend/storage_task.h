#pragma once
// The front end's services task and the notification listener it keeps: the
// fields other code reads.

#include "generated/default/image.h"

namespace orvane::main_image {

// The record the listener points at; its gate word is 0 while the front end
// holds the listed sound categories at the neutral level.
struct ListenerSoundState {
  uint8_t unused_0[44];
  be<uint32_t> sound_gate;
};
XRT_CHECK_OFFSET(ListenerSoundState, sound_gate, 44);

struct NotifyListener {
  uint8_t unused_0[72];
  be<uint32_t> sound_state;  // a ListenerSoundState
};
XRT_CHECK_OFFSET(NotifyListener, sound_state, 72);

struct StorageTask {
  uint8_t task[76];
  be<uint32_t> notify_listener;
};
XRT_CHECK_OFFSET(StorageTask, notify_listener, 76);

inline gp<StorageTask> TheStorageTask(GuestContext& c) {
  return gp<StorageTask>(c.Data<be<uint32_t>>(sym::StorageTaskPtr)->get());
}

}  // namespace orvane::main_image
