#pragma once
// The front end's service objects as the screens reach them: the service
// hub (its address in `ServiceHubPointer`) leads to the console services and
// the file request queue, the console services to the user state and the
// input mapping.

#include <cstdint>

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr uint32_t kNoUser = 4;  // active user index 4 or more: none
inline constexpr uint32_t kSignedInOnline = 2;

// The user state's state word while no sign-in request is pending.
inline constexpr uint32_t kNoSignInPending = 1;

struct UserState {
  uint8_t owned_0[20];
  be<uint32_t> state;  // 2 while the system's sign-in request runs
  be<uint32_t> sign_in[kNoUser];  // per user; kSignedInOnline when signed in online
  be<uint32_t> active_user;       // unsigned; kNoUser or more for none
  be<uint32_t> changed_users;     // bit u: the last sign-in event concerned user u
  be<uint32_t> sign_in_event;     // set by the listener's thread when a sign-in event arrives
};
XRT_CHECK_OFFSET(UserState, state, 20);
XRT_CHECK_OFFSET(UserState, sign_in, 24);
XRT_CHECK_OFFSET(UserState, active_user, 40);
XRT_CHECK_OFFSET(UserState, changed_users, 44);
XRT_CHECK_OFFSET(UserState, sign_in_event, 48);

// The listener's content-event block: its event word is set by the
// listener's thread when new content has arrived.
struct ContentEvents {
  uint8_t owned_0[20];
  be<uint32_t> event;
};
XRT_CHECK_OFFSET(ContentEvents, event, 20);

// The chosen storage device and the request for the system's device
// selector: a screen asks for the selector by writing the state
// kDeviceRequestPending with the selector's flags; the console services open
// the selector (state 3) and, once it has closed, store the chosen device and
// go back to "chosen". A reset forgets the choice: the device id, the
// slot and both slots' devices cleared, the state word back at "chosen".
// Two slots keep a device each: the current slot's device is the current
// device, the other slot's waits in `slot_devices`.
inline constexpr uint32_t kStorageDeviceChosen = 1;
inline constexpr uint32_t kDeviceRequestPending = 2;
struct StorageDevice {
  uint8_t owned_0[20];
  be<uint32_t> state;
  uint8_t owned_24[28];
  be<uint32_t> device_id;  // 0 for none
  be<uint32_t> selector_flags;
  uint8_t owned_60[8];
  be<uint32_t> slot;  // 0 or 1
  be<uint32_t> slot_devices[2];
};
XRT_CHECK_OFFSET(StorageDevice, state, 20);
XRT_CHECK_OFFSET(StorageDevice, device_id, 52);
XRT_CHECK_OFFSET(StorageDevice, selector_flags, 56);
XRT_CHECK_OFFSET(StorageDevice, slot, 68);
XRT_CHECK_OFFSET(StorageDevice, slot_devices, 72);
inline void ResetStorageDevice(gp<StorageDevice> device) {
  device->slot = 0;
  device->slot_devices[0] = 0;
  device->slot_devices[1] = 0;
  device->device_id = 0;
  if (device->state != kStorageDeviceChosen) device->state = kStorageDeviceChosen;
}

// The input mapping's words the screens touch.
// The pressing pad of an input mapping that no pad holds.
inline constexpr int32_t kNoPad = -1;

// A controller's entry of the input mapping: entries 0 to 3 for the
// controllers, entry 4 for all of them together.
inline constexpr uint32_t kPadEntries = 5;
inline constexpr uint32_t kAllPads = 4;
struct PadEntry {
  be<uint32_t> buttons;
  uint8_t owned_4[4];
  be<uint32_t> newly_pressed;  // the buttons pressed since the last frame
  be<uint32_t> repeat;         // newly pressed, and again at the auto-repeat rate while held
  uint8_t owned_16[96];
  be<uint32_t> extra;          // its top byte: bits a module loader adds to the player's input
  uint8_t owned_116[16];
};
XRT_CHECK_OFFSET(PadEntry, newly_pressed, 8);
XRT_CHECK_OFFSET(PadEntry, repeat, 12);
XRT_CHECK_OFFSET(PadEntry, extra, 112);
XRT_CHECK_SIZE(PadEntry, 132);

struct InputMapping {
  uint8_t owned_0[20];
  be<uint32_t> event_flag;  // a controller event is pending
  be<uint32_t> event_mask;  // bit c: controller c
  uint8_t owned_28[8];
  be<int32_t> active_pad;
  be<int32_t> pressing_pad;
  be<uint32_t> repeat_mask;      // the buttons that auto-repeat, -1 for all
  be<uint32_t> repeat_delay;     // frames from a press to its first repeat
  be<uint32_t> repeat_interval;  // frames between later repeats
  uint8_t owned_56[4];
  PadEntry pads[kPadEntries];
};
XRT_CHECK_OFFSET(InputMapping, event_flag, 20);
XRT_CHECK_OFFSET(InputMapping, event_mask, 24);
XRT_CHECK_OFFSET(InputMapping, active_pad, 36);
XRT_CHECK_OFFSET(InputMapping, pressing_pad, 40);
XRT_CHECK_OFFSET(InputMapping, repeat_mask, 44);
XRT_CHECK_OFFSET(InputMapping, repeat_interval, 52);
XRT_CHECK_OFFSET(InputMapping, pads, 60);

// The menus' cursor repeat: every button, first after 20 frames, then
// every 3.
inline void SetMenuRepeat(gp<InputMapping> mapping) {
  mapping->repeat_mask = 0xFFFFFFFFu;
  mapping->repeat_delay = 20u;
  mapping->repeat_interval = 3u;
}
XRT_CHECK_SIZE(InputMapping, 720);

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

// The record the console services point at for the sound; its gate word
// is 0 while the front end holds the listed sound categories at the
// neutral level.
struct ListenerSoundState {
  uint8_t unused_0[44];
  be<uint32_t> sound_gate;
};
XRT_CHECK_OFFSET(ListenerSoundState, sound_gate, 44);

// The console services object (the notification listener) is also the
// network status record that `SystemVersion::IsSupported` tests; it counts
// as offline while it has no storage device record.
struct ConsoleServices {
  uint8_t owned_0[72];
  be<uint32_t> sound_state;  // a ListenerSoundState
  be_gp<UserState> user_state;
  be_gp<InputMapping> input_mapping;
  be_gp<StorageDevice> storage_device;
  be_gp<ContentEvents> content_events;
};
XRT_CHECK_OFFSET(ConsoleServices, sound_state, 72);
XRT_CHECK_OFFSET(ConsoleServices, content_events, 88);
XRT_CHECK_OFFSET(ConsoleServices, user_state, 76);
XRT_CHECK_OFFSET(ConsoleServices, input_mapping, 80);
XRT_CHECK_OFFSET(ConsoleServices, storage_device, 84);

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
gp<UserState> UserStateObject(GuestContext& c);
gp<InputMapping> InputMappingObject(GuestContext& c);
// The word after the input mapping's address is the address of the
// storage-device request record.
gp<StorageDevice> StorageDeviceObject(GuestContext& c);
gp<SaveDataObject> TheSaveData(GuestContext& c);
// The active user index (unsigned; kNoUser or more for none).
uint32_t ActiveUser(GuestContext& c);
// An active user is there and signed in online.
bool ActiveUserSignedIn(GuestContext& c);

}  // namespace orvane::main_image
