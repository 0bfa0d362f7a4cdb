#pragma once
// The sound engine behind the guest's engine interface: its sound banks,
// wave banks and cues, the categories of its global settings, the
// notifications the game registers, and the mix. Guest objects are named by
// their guest addresses; the interface routines (interfaces.cpp) turn guest
// calls into calls of this class and deliver the notifications it collects.
//
// Everything runs on the threads that call it, under one lock: the mix
// happens in DoWork, which the game's sound thread calls about every 16 ms,
// and keeps its driver kQueuedFramesTarget frames ahead. Only a starting
// cue reads and decodes its wave without the lock (PlayCue), since a long
// wave would hold the mix up past what the driver has queued.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/audio/audio_driver.h"
#include "xrt/audio/xact/guest_records.h"
#include "xrt/audio/xact/sound_bank_file.h"
#include "xrt/audio/xact/voice.h"
#include "xrt/audio/xact/wave_bank_file.h"

namespace xrt::audio::xact {

// Status words of the engine's interface.
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kErrorNotImplemented = 0x80004001;
inline constexpr uint32_t kErrorFail = 0x80004005;
inline constexpr uint32_t kErrorOutOfMemory = 0x8007000E;
inline constexpr uint32_t kErrorInvalidArgument = 0x80070057;
inline constexpr uint32_t kErrorAlreadyInitialized = 0x8AC70001;
inline constexpr uint32_t kErrorNotInitialized = 0x8AC70002;
inline constexpr uint32_t kErrorNoNotificationCallback = 0x8AC70004;
inline constexpr uint32_t kErrorInvalidData = 0x8AC70007;
inline constexpr uint32_t kErrorInvalidCategory = 0x8AC7000B;
inline constexpr uint32_t kErrorInvalidCueIndex = 0x8AC7000C;
inline constexpr uint32_t kErrorReadFile = 0x8AC70010;

// The final mix: the console's output (audio_driver.h).
inline constexpr uint32_t kMixChannelMask = 0x3F;  // 5.1

// Reads `buffer.size()` bytes at `offset` of a streaming wave bank's file.
using FileReader = std::function<bool(uint64_t offset, std::span<uint8_t> buffer)>;

// A notification due, for the interface to hand to the game's callback.
struct PendingNotification {
  uint8_t type;
  int32_t time_stamp;  // milliseconds since the engine was initialised
  uint32_t context;
  uint16_t cue_index;
  uint32_t sound_bank;
  uint32_t cue;
  uint32_t wave_bank;
};

class Engine {
 public:
  static constexpr uint32_t kQueuedFramesTarget = 8;  // about 43 ms
  // Voices playing at once (paused ones too); a cue started beyond them
  // fails. The mix's time grows with its voices, and the game's cue objects
  // alone would allow thousands, past what the sound thread mixes in time.
  static constexpr uint32_t kMaxVoices = 256;

  explicit Engine(std::function<std::unique_ptr<AudioDriver>()> open_driver);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // `global_settings` may be empty. Settings that can't be read leave the
  // engine without categories (logged).
  uint32_t Initialize(uint32_t notification_callback, std::span<const uint8_t> global_settings);
  // Stops every cue and forgets the banks and cues. Returns the guest
  // objects that are gone, for the interface to take back.
  std::vector<uint32_t> ShutDown();
  uint32_t notification_callback() const;

  struct Work {
    std::vector<PendingNotification> notifications;
    std::vector<uint32_t> released;  // cues nobody holds that have stopped
  };
  // Mixes, collects the notifications now due and lets go of the stopped
  // cues that nobody holds.
  Work DoWork();

  uint32_t CreateSoundBank(uint32_t object, std::span<const uint8_t> data);
  uint32_t CreateInMemoryWaveBank(uint32_t object, std::span<const uint8_t> data);
  // A bank at `offset` of a file of `file_size` bytes.
  uint32_t CreateStreamingWaveBank(uint32_t object, FileReader read, uint64_t file_size,
                                   uint64_t offset);

  uint32_t RegisterNotification(const NotificationDescription& description);
  uint32_t UnregisterNotification(const NotificationDescription& description);

  uint16_t GetCategory(std::string_view name) const;
  uint32_t StopCategory(uint16_t category);
  uint32_t SetCategoryVolume(uint16_t category, float volume);
  uint32_t PauseCategory(uint16_t category, bool pause);

  uint16_t GetCueIndex(uint32_t bank, std::string_view name) const;
  std::optional<uint16_t> CueCount(uint32_t bank) const;
  std::optional<std::string> CueName(uint32_t bank, uint16_t index) const;
  // Starts cue `index` of `bank` as the cue object `cue`. A cue started
  // without a holder (`release_when_stopped`) goes once it has stopped.
  // A cue whose voices would take the engine past kMaxVoices fails
  // (kErrorFail).
  uint32_t PlayCue(uint32_t bank, uint16_t index, uint32_t cue, bool release_when_stopped);

  uint32_t StopCue(uint32_t cue);
  std::optional<uint32_t> CueState(uint32_t cue) const;
  // False when there is no such cue.
  bool DestroyCue(uint32_t cue);
  uint32_t SetCueMatrix(uint32_t cue, uint32_t sources, uint32_t destinations,
                        std::span<const float> levels);

 private:
  struct WaveBank {
    WaveBankFile file;
    std::span<const uint8_t> memory;  // a bank in guest memory
    FileReader read;                  // a streaming bank
    uint64_t file_offset = 0;
    bool prepared_notified = false;
    std::map<uint16_t, std::shared_ptr<const DecodedWave>> decoded;  // in-memory banks
    std::set<uint16_t> undecodable;  // waves whose data doesn't decode (logged)
  };
  struct SoundBank {
    SoundBankFile file;
  };
  struct Cue {
    uint32_t bank;
    uint16_t index;
    uint16_t category;
    std::vector<Voice> voices;  // one a wave; none: nothing to play
    bool release_when_stopped;
    uint32_t state = kCueStatePlaying;
    bool stop_notified = false;
  };
  struct Category {
    std::string name;
    float volume = 1.0f;
    bool paused = false;
  };

  // Where the wave of a cue's sound is: decoded already (`ready`), to be
  // decoded from the bank at `bank`, or nowhere (bank 0; logged).
  struct WaveLookup {
    std::shared_ptr<const DecodedWave> ready;
    uint32_t bank = 0;
    std::string bank_name;
    uint16_t wave = 0;
    WaveEntry entry;
    std::vector<uint8_t> data;  // of a bank in memory
    FileReader read;            // of a streaming bank
    uint64_t file_offset = 0;
  };
  struct DecodeResult {
    std::shared_ptr<const DecodedWave> wave;  // null: the data doesn't decode
    bool unreadable = false;                  // the file can't be read (logged)
  };
  WaveLookup FindWave(const SoundBank& bank, const CueWave& sound);
  // Without the lock: reads and decodes what FindWave found.
  DecodeResult DecodeFound(const WaveLookup& found);
  void MixFrame(std::span<float, kFrameValues> frame);
  void CollectNotifications(std::vector<PendingNotification>& out);
  // Takes the first registration matching `match`; one without the persist
  // flag is used up.
  std::optional<NotificationDescription> TakeRegistration(
      const std::function<bool(const NotificationDescription&)>& match);

  const std::function<std::unique_ptr<AudioDriver>()> open_driver_;
  mutable std::mutex mutex_;
  bool initialized_ = false;
  uint32_t callback_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<AudioDriver> driver_;
  std::vector<Category> categories_;
  std::map<uint32_t, SoundBank> sound_banks_;
  std::map<uint32_t, WaveBank> wave_banks_;
  std::map<uint32_t, Cue> cues_;
  std::vector<NotificationDescription> registrations_;
  std::atomic<bool> undecodable_logged_ = false;
  bool voice_limit_logged_ = false;
};

}  // namespace xrt::audio::xact
