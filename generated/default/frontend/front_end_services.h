#pragma once
// The front end's service objects as the screens reach them: the service
// hub (its address in `ServiceHubPointer`) leads to the console services and
// the file request queue, the console services to the user state and the
// input mapping.

#include <cstdint>

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/input/controller_state.h"
#include "generated/default/services/system_records.h"
#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr uint32_t kNoUser = 4;  // active user index 4 or more: none
inline constexpr uint32_t kSignedInOnline = 2;

// The sign-in part of the console services: the users' sign-in states at
// the last refresh, the game's active user and the request for the
// system's sign-in UI. Its request state is idle (1) while no request is
// pending; notification 10 (sign-in changed) sets `changed` with its
// parameter, the users it concerns as a bit mask, until the game clears it.
inline constexpr uint32_t kNoSignInPending = 1;
inline constexpr uint32_t kUserNameSize = 16;

struct UserState {
  Task task;
  be<uint32_t> listener;  // the hub's system listener, shared
  be<uint32_t> state;     // the request state: 0 new, 1 idle, 2 asked, 3 UI awaited, 4 UI shown
  be<uint32_t> sign_in[kNoUser];  // per user: 0 out, 1 local, kSignedInOnline
  be<uint32_t> active_user;       // unsigned; kNoUser or more (-1) for none
  be<uint32_t> requested_user;    // the user the sign-in UI was asked for
  char active_name[kUserNameSize];
  be<uint32_t> changed;        // 1 after a sign-in-changed notification
  be<uint32_t> changed_users;  // its parameter: bit u for user u
};
XRT_CHECK_OFFSET(UserState, listener, 16);
XRT_CHECK_OFFSET(UserState, state, 20);
XRT_CHECK_OFFSET(UserState, sign_in, 24);
XRT_CHECK_OFFSET(UserState, active_user, 40);
XRT_CHECK_OFFSET(UserState, requested_user, 44);
XRT_CHECK_OFFSET(UserState, active_name, 48);
XRT_CHECK_OFFSET(UserState, changed, 64);
XRT_CHECK_OFFSET(UserState, changed_users, 68);
XRT_CHECK_SIZE(UserState, 72);

// The storage-device part of the console services: the chosen device and
// the request for the system's device selector. A screen asks for the
// selector by writing the state kDeviceRequestPending with the selector's
// flags; the part opens the selector (state 3) and, once it has closed,
// keeps whatever device it chose and goes back to "chosen". Two slots keep
// a device each; the current one is `device_id`. A reset forgets the
// choice: the slot, both slot devices and the device id cleared, the state
// word back at "chosen".
inline constexpr uint32_t kStorageDeviceChosen = 1;
inline constexpr uint32_t kDeviceRequestPending = 2;
inline constexpr uint32_t kStorageSlots = 2;
struct StorageDevice {
  Task task;
  be<uint32_t> listener;  // the hub's system listener, shared
  be<uint32_t> state;     // 0 new, 1 chosen, 2 selector asked, 3 selector shown
  Overlapped overlapped;  // of the device selector
  be<uint32_t> device_id;  // 0 for none
  be<uint32_t> selector_flags;
  be<uint32_t> content_size;     // bytes the device must have room for
  be<uint32_t> devices_changed;  // 1 after a storage-devices-changed notification
  be<uint32_t> slot;
  be<uint32_t> slot_devices[kStorageSlots];  // each slot's device while the other is current
};
XRT_CHECK_OFFSET(StorageDevice, listener, 16);
XRT_CHECK_OFFSET(StorageDevice, state, 20);
XRT_CHECK_OFFSET(StorageDevice, overlapped, 24);
XRT_CHECK_OFFSET(StorageDevice, device_id, 52);
XRT_CHECK_OFFSET(StorageDevice, selector_flags, 56);
XRT_CHECK_OFFSET(StorageDevice, content_size, 60);
XRT_CHECK_OFFSET(StorageDevice, devices_changed, 64);
XRT_CHECK_OFFSET(StorageDevice, slot, 68);
XRT_CHECK_OFFSET(StorageDevice, slot_devices, 72);
XRT_CHECK_SIZE(StorageDevice, 80);
// A hub whose storage-device part could not be made has it at 0: the
// helpers below skip it, and its followers read no device.
inline void ResetStorageDevice(gp<StorageDevice> device) {
  if (!device) return;
  device->slot = 0;
  device->slot_devices[0] = 0;
  device->slot_devices[1] = 0;
  device->device_id = 0;
  if (device->state != kStorageDeviceChosen) device->state = kStorageDeviceChosen;
}
// Makes a slot (0 or 1) current: the slot being left keeps the current
// device, the new slot's device becomes current. With `keep`, a slot that
// holds no device leaves the current device in place.
inline void SelectStorageSlot(gp<StorageDevice> device, uint32_t slot, bool keep) {
  if (!device) return;
  const uint32_t left = device->slot;
  if (slot == left) return;
  const uint32_t current = device->device_id;
  // A slot word outside 0 and 1 has nothing to keep the device in.
  if (left < kStorageSlots) device->slot_devices[left] = current;
  const uint32_t next = device->slot_devices[slot];
  device->device_id = keep && next == 0 ? current : next;
  device->slot = slot;
}

// The pad part of the console services (the input mapping): one record per
// controller and a fifth for all four together, each with the game's
// button masks of this frame, auto-repeat and a keyboard code.
// The pressing pad of an input mapping that no pad holds.
inline constexpr int32_t kNoPad = -1;

inline constexpr uint32_t kPadEntries = 5;
inline constexpr uint32_t kAllPads = 4;
inline constexpr uint32_t kRepeatBits = 24;  // the mask bits that can auto-repeat
struct PadEntry {
  be<uint32_t> connected;  // 1 when the last read succeeded
  be<uint32_t> current;    // the buttons held this frame
  be<uint32_t> previous;
  be<uint32_t> pressed;  // the buttons pressed since the last frame
  be<uint32_t> repeat;   // pressed, and again at the auto-repeat rate while held
  be<uint32_t> counters[kRepeatBits];  // per bit: frames to its next repeat
  be<uint32_t> key_code;  // 1-26 A-Z, 27 point, 28 enter, 29 backspace; 0 none
  Gamepad gamepad;        // the last read's raw copy
};
XRT_CHECK_OFFSET(PadEntry, current, 4);
XRT_CHECK_OFFSET(PadEntry, pressed, 12);
XRT_CHECK_OFFSET(PadEntry, repeat, 16);
XRT_CHECK_OFFSET(PadEntry, counters, 20);
XRT_CHECK_OFFSET(PadEntry, key_code, 116);
XRT_CHECK_OFFSET(PadEntry, gamepad, 120);
XRT_CHECK_SIZE(PadEntry, 132);
// The word a module loader takes the top byte of the player's input from:
// the controller's keyboard code word (byte 172 + 132 x controller of the
// mapping).
inline uint32_t ModuleInputWord(const PadEntry& entry) { return entry.key_code; }

struct InputMapping {
  Task task;
  be<uint32_t> listener;    // the hub's system listener, shared
  be<uint32_t> event_flag;  // 1 once a connection check found a controller gone
  be<uint32_t> event_mask;  // bit c: controller c lost at the last check
  be<uint32_t> connected_mask;  // bit c: controller c present at the last check
  be<uint32_t> recheck;         // 1: check the connections at the next update
  be<int32_t> active_pad;    // the controller that pressed start, kNoPad for none
  be<int32_t> pressing_pad;  // the controller found holding a mask, kNoPad for none
  be<uint32_t> repeat_mask;      // the buttons that auto-repeat, -1 for all
  be<uint32_t> repeat_delay;     // frames from a press to its first repeat
  be<uint32_t> repeat_interval;  // frames between later repeats
  // The records follow the last word at once: the held word of controller c
  // lies at 60 + 132 x c and the newly pressed word of all controllers at
  // 596, where the front end and the module loader read them.
  PadEntry pads[kPadEntries];
};
XRT_CHECK_OFFSET(InputMapping, listener, 16);
XRT_CHECK_OFFSET(InputMapping, event_flag, 20);
XRT_CHECK_OFFSET(InputMapping, event_mask, 24);
XRT_CHECK_OFFSET(InputMapping, connected_mask, 28);
XRT_CHECK_OFFSET(InputMapping, recheck, 32);
XRT_CHECK_OFFSET(InputMapping, active_pad, 36);
XRT_CHECK_OFFSET(InputMapping, pressing_pad, 40);
XRT_CHECK_OFFSET(InputMapping, repeat_mask, 44);
XRT_CHECK_OFFSET(InputMapping, repeat_interval, 52);
XRT_CHECK_OFFSET(InputMapping, pads, 56);
XRT_CHECK_SIZE(InputMapping, 716);

// The menus' cursor repeat: every button, first after 20 frames, then
// every 3. Without a pad part there is no repeat to set.
inline void SetMenuRepeat(gp<InputMapping> mapping) {
  if (!mapping) return;
  mapping->repeat_mask = 0xFFFFFFFFu;
  mapping->repeat_delay = 20u;
  mapping->repeat_interval = 3u;
}

// The system-status part of the console services: the three notification
// listeners, the online-service probe thread and the status words the
// game reads. `player_control` is 1 while the game controls the music
// playback (the system's music player is idle); the front end holds the
// listed sound categories at the neutral level while it is 0.
struct SystemStatus {
  Task task;
  be<uint32_t> system_listener;  // area 1: the system
  be<uint32_t> live_listener;    // area 2: the online service
  be<uint32_t> player_listener;  // area 0x20: the music player
  be<uint32_t> probe_thread;
  be<uint32_t> system_ui_shown;    // non-zero while the system UI covers the game
  be<uint32_t> connection_status;  // of the last connection notification, 0 before one
  be<uint32_t> content_installed;  // 1 after new content arrived, until taken
  be<uint32_t> player_control;
  be<uint32_t> reachable;  // the probe's last verdict, copied every frame
  be<uint32_t> reachable_previous;
  be<uint32_t> link_state;  // the network link
};
XRT_CHECK_OFFSET(SystemStatus, system_listener, 16);
XRT_CHECK_OFFSET(SystemStatus, probe_thread, 28);
XRT_CHECK_OFFSET(SystemStatus, content_installed, 40);
XRT_CHECK_OFFSET(SystemStatus, player_control, 44);
XRT_CHECK_OFFSET(SystemStatus, link_state, 56);
XRT_CHECK_SIZE(SystemStatus, 60);

// The console services' notification hub: a group whose second list
// updates its four parts every frame. A part that could not be made is 0.
struct ConsoleServices {
  TaskGroup group;
  be_gp<SystemStatus> status;
  be_gp<UserState> user_state;
  be_gp<InputMapping> input_mapping;
  be_gp<StorageDevice> storage_device;
};
XRT_CHECK_OFFSET(ConsoleServices, status, 72);
XRT_CHECK_OFFSET(ConsoleServices, user_state, 76);
XRT_CHECK_OFFSET(ConsoleServices, input_mapping, 80);
XRT_CHECK_OFFSET(ConsoleServices, storage_device, 84);
XRT_CHECK_SIZE(ConsoleServices, 88);

// The front end's services task (the storage task): the console services,
// the file request queue, the sound set-up and the storage words the flow
// reads.
// The sound data loading task: it reads the engine's settings and the
// bank files, starts the sound system and makes the banks.
struct SoundLoadTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> handle;  // closed at destruction when not 0
  be<uint32_t> settings_data;  // the settings file, read by the file loader
  be<uint32_t> settings_size;
  be<uint32_t> ready;  // 1 once the sound banks are made
};
XRT_CHECK_OFFSET(SoundLoadTask, state_routine, 72);
XRT_CHECK_OFFSET(SoundLoadTask, ready, 88);
XRT_CHECK_SIZE(SoundLoadTask, 92);
using SoundSetupTask = SoundLoadTask;

// The services root: the one task that owns the console services (the
// notification listener, the file loader, the sound data loading task, the
// pop-up placement) and the two content loaders.
inline constexpr uint32_t kContentLoaders = 2;
struct ServiceHub {
  TaskGroup group;
  be<uint32_t> state_routine;
  be_gp<ConsoleServices> console;  // the notification listener
  be<uint32_t> file_queue;  // the file loader and its request queue
  be_gp<SoundSetupTask> sound_setup;
  be<uint32_t> popup_placement;
  be<int32_t> presence;  // the last rich-presence value set
  be<uint32_t> root_argument;
  // The load-started word: 1 once the title's profile check is passed or
  // skipped (the save data load starts), and while the flow is in scene 4,
  // 5 or 6.
  be<uint32_t> past_title;
  // The user-lost word: the active player signed out after the load had
  // started; a storage change wants its notice.
  be<uint32_t> storage_changed;
  be<uint32_t> background_download;  // 1 while a screen has background downloads on
  be<uint32_t> content_changed;      // 1 after the content loaders were rebuilt
  be<uint32_t> content_loaders[kContentLoaders];  // each may be 0
  // Per content loader: its storage device is watched. The first is set
  // while a module loader of index 4 or 5 lives.
  uint8_t watch_content[kContentLoaders];
  uint8_t unused_126[2];
};
XRT_CHECK_OFFSET(ServiceHub, state_routine, 72);
XRT_CHECK_OFFSET(ServiceHub, console, 76);
XRT_CHECK_OFFSET(ServiceHub, file_queue, 80);
XRT_CHECK_OFFSET(ServiceHub, sound_setup, 84);
XRT_CHECK_OFFSET(ServiceHub, popup_placement, 88);
XRT_CHECK_OFFSET(ServiceHub, presence, 92);
XRT_CHECK_OFFSET(ServiceHub, root_argument, 96);
XRT_CHECK_OFFSET(ServiceHub, past_title, 100);
XRT_CHECK_OFFSET(ServiceHub, storage_changed, 104);
XRT_CHECK_OFFSET(ServiceHub, background_download, 108);
XRT_CHECK_OFFSET(ServiceHub, content_changed, 112);
XRT_CHECK_OFFSET(ServiceHub, content_loaders, 116);
XRT_CHECK_OFFSET(ServiceHub, watch_content, 124);
XRT_CHECK_SIZE(ServiceHub, 128);
using ServicesRoot = ServiceHub;

// The save data (its address in `SaveDataPointer`): the block with the
// start block and one entry and one word per module index, the key
// configurations of the two players, the screen settings, the sound
// levels and the save options.
inline constexpr uint32_t kModuleIndices = 8;
inline constexpr uint32_t kSaveEntrySize = 720;
inline constexpr uint32_t kStartBlockSize = 16;
struct SaveDataBlock {
  uint8_t start_block[kStartBlockSize];
  uint8_t entries[kModuleIndices][kSaveEntrySize];
  be<uint32_t> words[kModuleIndices];
};
XRT_CHECK_OFFSET(SaveDataBlock, entries, 16);
XRT_CHECK_OFFSET(SaveDataBlock, words, 5776);

// Four button codes, one per function.
struct KeyConfiguration {
  be<uint32_t> codes[4];
};

inline constexpr uint32_t kSaveImageSize = 7272;

struct SaveDataObject {
  be_gp<SaveDataBlock> block;
  be_gp<KeyConfiguration> key_configuration[2];  // by player
  be_gp<ScreenSettings> screen_settings;
  be_gp<SoundLevels> sound_levels;
  be_gp<SaveOptions> save_options;
  // The save image (what the save file carries) and the comparison image
  // taken whenever the stored and the live state agree, with the storage
  // device it was taken on.
  uint8_t save_image[kSaveImageSize];
  uint8_t compare_image[kSaveImageSize];
  be<uint32_t> compare_device;
  be<uint32_t> without_profile;  // 1 when the player goes on without a profile
  be<uint32_t> content_present;  // bit i: content package i is there
  uint8_t unused_14580[4];
};
XRT_CHECK_OFFSET(SaveDataObject, save_image, 24);
XRT_CHECK_OFFSET(SaveDataObject, compare_image, 7296);
XRT_CHECK_OFFSET(SaveDataObject, compare_device, 14568);
XRT_CHECK_OFFSET(SaveDataObject, without_profile, 14572);
XRT_CHECK_OFFSET(SaveDataObject, content_present, 14576);
XRT_CHECK_SIZE(SaveDataObject, 14584);
XRT_CHECK_OFFSET(SaveDataObject, key_configuration, 4);
XRT_CHECK_OFFSET(SaveDataObject, screen_settings, 12);
XRT_CHECK_OFFSET(SaveDataObject, sound_levels, 16);
XRT_CHECK_OFFSET(SaveDataObject, save_options, 20);

gp<ServiceHub> FrontEndServiceHub(GuestContext& c);
// The pad part (the input mapping) through the services root and the hub;
// 0 when the root, the hub or the part is not there. Without it no
// controller holds or presses anything and no controller is found.
gp<InputMapping> InputMappingObject(GuestContext& c);
// The controller that pressed start; kNoPad for none (also without a pad
// part).
int32_t ActivePad(GuestContext& c);
// The controller found holding a mask; kNoPad for none (also without a pad
// part).
int32_t PressingPad(GuestContext& c);
// Forgets the controller found holding a mask (nothing to forget without a
// pad part).
void ClearPressingPad(GuestContext& c);
// The buttons of a controller; an index outside 0 to 4 (4: all of them
// together) reads none, and so does every index without a pad part.
struct Buttons {
  uint32_t held = 0;
  uint32_t pressed = 0;
  uint32_t repeat = 0;
};
Buttons ControllerButtons(GuestContext& c, int32_t controller);
// The buttons of the active controller, its index read anew at each call:
// a response called between two tests may have switched it.
Buttons ActiveControllerButtons(GuestContext& c);
// The word after the input mapping's address is the address of the
// storage-device request record; 0 when the root, the hub or the part is
// not there.
gp<StorageDevice> StorageDeviceObject(GuestContext& c);
// The current storage device, 0 for none (also without a storage-device
// part).
uint32_t CurrentStorageDevice(GuestContext& c);
// The storage device once no selector is open: true with the current
// device (0 for none) in `device`; false, with 0, while a selector is asked
// for or shown. Without a storage-device part no selector can open and no
// device is chosen.
bool SettledStorageDevice(GuestContext& c, uint32_t& device);
gp<SaveDataObject> TheSaveData(GuestContext& c);
// The active user index (unsigned; kNoUser or more for none), read through
// the services root, the hub and the sign-in part; kNoUser while any of
// them is 0 (TheSigninState).
uint32_t ActiveUser(GuestContext& c);
// An active user is there and signed in online (false while the sign-in
// part cannot be reached).
bool ActiveUserSignedIn(GuestContext& c);

}  // namespace orvane::main_image
