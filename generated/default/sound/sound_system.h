#pragma once
// The sound system: the one object through which the main image plays its
// sound over the sound engine, with its eight bank records, eight cue slots
// and the listed sound categories, and the sound thread that owns the engine.

#include "generated/default/crt_calls.h"
#include "xrt/audio/xact/guest_records.h"
#include "xrt/guestlib/containers/string.h"
#include "xrt/guestlib/containers/vector.h"

namespace orvane::main_image {

inline constexpr uint32_t kSoundBankCount = 8;
inline constexpr uint32_t kSoundSlotCount = 8;
// The coefficient template holds two source channels for at most this many
// output channels.
inline constexpr uint32_t kMaxMixChannels = 8;

// One sound bank with its wave bank. The sound calls' owner fills the data
// words before the banks are created.
struct SoundBankRecord {
  be<uint32_t> wave_bank;
  be<uint32_t> sound_bank;
  be<uint32_t> wave_data;  // array, freed at shut-down
  be<uint32_t> sound_data;  // array, freed at shut-down
  be<uint32_t> wave_data_size;
  be<uint32_t> sound_data_size;
  be<int32_t> wave_file;  // a streaming wave bank's file; -1 for one in memory
  be<uint32_t> prepared;  // 1 once the wave bank can play
};
XRT_CHECK_OFFSET(SoundBankRecord, wave_file, 24);
XRT_CHECK_SIZE(SoundBankRecord, 32);

// A cue slot: empty (cue 0), playing (active 1) or finished (active 0 after
// its stop notification) until it is reset.
struct SoundSlot {
  be<uint32_t> cue;
  be<uint32_t> active;
  be<uint32_t> started;
  be<float> volume;
  be<float> fade_level;  // the neutral level once a fade starts
  be<uint32_t> fade_length;  // service passes; 0 while no fade runs
  be<uint32_t> fade_countdown;
};
XRT_CHECK_OFFSET(SoundSlot, fade_countdown, 24);
XRT_CHECK_SIZE(SoundSlot, 28);

struct SoundSystem {
  be<uint32_t> engine;
  be<uint32_t> settings;  // the copy of the global settings, 0 for none
  be<uint32_t> settings_size;
  SoundBankRecord banks[kSoundBankCount];
  SoundSlot slots[kSoundSlotCount];
  be<uint32_t> channel_count;  // of the engine's final mix
  be<float> coefficients[2 * kMaxMixChannels];
  be<uint32_t> thread;
  be<uint32_t> start_event;
  be<uint32_t> stop_event;
  be<uint32_t> tick_callback;  // guest routine called on every pass, 0 for none
  be<uint32_t> pass_counter;  // 0..15
  xrt::containers::GuestVector category_names;  // guest strings
  xrt::containers::GuestVector category_volumes;  // floats, parallel to the names
  be<uint32_t> categories_muted;
};
XRT_CHECK_OFFSET(SoundSystem, banks, 12);
XRT_CHECK_OFFSET(SoundSystem, slots, 268);
XRT_CHECK_OFFSET(SoundSystem, channel_count, 492);
XRT_CHECK_OFFSET(SoundSystem, coefficients, 496);
XRT_CHECK_OFFSET(SoundSystem, thread, 560);
XRT_CHECK_OFFSET(SoundSystem, tick_callback, 572);
XRT_CHECK_OFFSET(SoundSystem, category_names, 580);
XRT_CHECK_OFFSET(SoundSystem, category_volumes, 604);
XRT_CHECK_OFFSET(SoundSystem, categories_muted, 628);
XRT_CHECK_SIZE(SoundSystem, 632);

// Where a one-off menu sound plays: the first of the play slots 1 to 7 that
// is not active, slot 1 when all are.
inline uint32_t FirstFreePlaySlot(gp<SoundSystem> sound) {
  for (uint32_t slot = 1; slot < kSoundSlotCount; ++slot) {
    if (sound->slots[slot].active == 0u) return slot;
  }
  return 1;
}

// The slots of the engine's interfaces that the sound system calls.
enum SoundEngineSlot : uint32_t {
  kEngineRelease = 1,
  kEngineGetFinalMixFormat = 4,
  kEngineInitialize = 5,
  kEngineShutDown = 6,
  kEngineDoWork = 7,
  kEngineCreateSoundBank = 8,
  kEngineCreateInMemoryWaveBank = 9,
  kEngineCreateStreamingWaveBank = 10,
  kEngineRegisterNotification = 14,
  kEngineUnregisterNotification = 15,
  kEngineGetCategory = 16,
  kEngineStopCategory = 17,
  kEngineSetVolume = 18,
  kEnginePause = 19,
};
enum SoundBankSlot : uint32_t {
  kSoundBankGetNumCues = 1,
  kSoundBankGetCueProperties = 2,
  kSoundBankPlay = 4,
};
enum CueSlot : uint32_t {
  kCueDestroy = 3,
  kCueSetMatrixCoefficients = 4,
};

// The one sound system, 0 while none runs.
inline gp<SoundSystem> TheSoundSystem(GuestContext& c) {
  return gp<SoundSystem>(c.Data<be<uint32_t>>(sym::SoundSystemPointer)->get());
}

// SoundLock guards the slots and the tick-callback word; it is never held
// across a call into the engine, a bank, a cue or the tick callback.
class SoundLockScope {
 public:
  explicit SoundLockScope(GuestContext& c) : c_(c) { c_.Import("RtlEnterCriticalSection", c_.Address(sym::SoundLock)); }
  ~SoundLockScope() { c_.Import("RtlLeaveCriticalSection", c_.Address(sym::SoundLock)); }
  SoundLockScope(const SoundLockScope&) = delete;
  SoundLockScope& operator=(const SoundLockScope&) = delete;

 private:
  GuestContext& c_;
};

// The image's levels: the neutral level (no change, the muted level, the
// off-diagonal coefficients) and the level a finished fade ends at.
inline float NeutralSoundLevel(GuestContext& c) { return c.Data<be<float>>(sym::SoundNeutralLevel)->get(); }

// Engine, bank and cue operations answer a status word, negative on failure.
inline bool SoundFailed(int32_t status) { return status < 0; }

// The listed categories: guest strings with a parallel array of volumes.
inline constexpr uint32_t kCategoryNameSize = 28;
inline uint32_t CategoryCount(gp<SoundSystem> sound) {
  return (sound->category_names.last - sound->category_names.first) / kCategoryNameSize;
}
inline uint32_t CategoryName(gp<SoundSystem> sound, uint32_t i) {
  return xrt::containers::TextOf(gp<xrt::containers::GuestString>(sound->category_names.first + i * kCategoryNameSize));
}
inline gp<be<float>> CategoryVolume(gp<SoundSystem> sound, uint32_t i) {
  return gp<be<float>>(sound->category_volumes.first + 4 * i);
}

// The engine, 0 without a sound system or engine; the bank records' address
// under the same condition.
uint32_t GetSoundEngine(GuestContext& c);
uint32_t GetSoundBankRecords(GuestContext& c);
// Looks a category up by name; kNoIndex for one the engine does not have.
uint16_t SoundCategoryIndex(GuestContext& c, gp<SoundSystem> sound, uint32_t name);
void ResetSoundSlot(GuestContext& c, uint32_t slot);
void SetSoundSlotVolume(GuestContext& c, gp<SoundSystem> sound, uint32_t slot, float volume);
void OnSoundNotification(GuestContext& c, uint32_t notification);

}  // namespace orvane::main_image
