#pragma once
// The front end's service objects as the screens reach them: the service
// hub (its address in `ServiceHubPointer`) leads to the console services and
// the file request queue, the console services to the user state and the
// input mapping.

#include <cstdint>

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr uint32_t kNoUser = 4;  // active user index 4 or more: none
inline constexpr uint32_t kSignedInOnline = 2;

struct UserState {
  uint8_t owned_0[24];
  be<uint32_t> sign_in[kNoUser];  // per user; kSignedInOnline when signed in online
  be<uint32_t> active_user;       // unsigned; kNoUser or more for none
};
XRT_CHECK_OFFSET(UserState, sign_in, 24);
XRT_CHECK_OFFSET(UserState, active_user, 40);

// The input mapping's words the screens touch.
// The pressing pad of an input mapping that no pad holds.
inline constexpr int32_t kNoPad = -1;

struct InputMapping {
  uint8_t owned_0[20];
  be<uint32_t> move_first;  // the pending cursor moves
  be<uint32_t> move_second;
  uint8_t owned_28[8];
  be<int32_t> active_pad;
  be<int32_t> pressing_pad;
  uint8_t owned_44[552];
  be<uint32_t> newly_pressed;  // the buttons pressed since the last frame
};
XRT_CHECK_OFFSET(InputMapping, move_first, 20);
XRT_CHECK_OFFSET(InputMapping, move_second, 24);
XRT_CHECK_OFFSET(InputMapping, active_pad, 36);
XRT_CHECK_OFFSET(InputMapping, pressing_pad, 40);
XRT_CHECK_OFFSET(InputMapping, newly_pressed, 596);

// The input mapping's controller entries: controllers 0 to 3, then entry 4
// for all of them together, each with the buttons that went down this
// frame (its event word).
inline constexpr uint32_t kPadEntryCount = 5;
inline constexpr uint32_t kFirstPadEntry = 60;
inline constexpr uint32_t kPadEntrySize = 132;
inline constexpr uint32_t kPadEntryEvents = 8;
inline gp<be<uint32_t>> PadEventsOf(gp<InputMapping> mapping, uint32_t entry) {
  return gp<be<uint32_t>>(mapping.address() + kFirstPadEntry + kPadEntrySize * entry + kPadEntryEvents);
}

// The console services object is also the network status record that
// `SystemVersion::IsSupported` tests; its own status word 0 means the
// network cannot be used.
struct ConsoleServices {
  uint8_t owned_0[76];
  be_gp<UserState> user_state;
  be_gp<InputMapping> input_mapping;
  be<uint32_t> network_status;
};
XRT_CHECK_OFFSET(ConsoleServices, user_state, 76);
XRT_CHECK_OFFSET(ConsoleServices, input_mapping, 80);
XRT_CHECK_OFFSET(ConsoleServices, network_status, 84);

struct ServiceHub {
  uint8_t owned_0[76];
  be_gp<ConsoleServices> console;
  be<uint32_t> file_queue;  // the file request queue
};
XRT_CHECK_OFFSET(ServiceHub, console, 76);
XRT_CHECK_OFFSET(ServiceHub, file_queue, 80);

gp<ServiceHub> FrontEndServiceHub(GuestContext& c);
gp<UserState> UserStateObject(GuestContext& c);
gp<InputMapping> InputMappingObject(GuestContext& c);
// The active user index (unsigned; kNoUser or more for none).
uint32_t ActiveUser(GuestContext& c);
// An active user is there and signed in online.
bool ActiveUserSignedIn(GuestContext& c);

}  // namespace orvane::main_image
