/*
 * Keeps the sound banks, wave banks, cues and categories of a sound engine, mixes the playing cues
 * and works out which notifications are due. Initialize opens the driver and comes first; the
 * Create calls then fill maps keyed by object address, which PlayCue searches to turn a cue into
 * voices. Each DoWork call tops up the driver's queue, moves cues with nothing left to play to the
 * stopped state, reports stops and prepared banks, and drops cues nobody holds. The public methods
 * take one mutex, while the private helpers, apart from DecodeFound, rely on their caller holding
 * it.
 */
#include "xrt/audio/xact/engine.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <utility>

#include "xrt/audio/xact/global_settings_file.h"
#include "xrt/audio/xact/sound_log.h"
#include "xrt/audio/xact/wave_decoder.h"
#include "xrt/base/logging.h"

namespace xrt::audio::xact {
namespace {

// Context, flags and cue index take no part, so two registrations that differ in those alone count
// as the same here.
bool SameObjects(const NotificationDescription& a, const NotificationDescription& b) {
  return a.type == b.type && a.sound_bank == b.sound_bank && a.wave_bank == b.wave_bank &&
         a.cue == b.cue && a.wave == b.wave;
}

const char* FormatName(WaveFormat format) {
  switch (format) {
    case WaveFormat::kPcm: return "PCM";
    case WaveFormat::kXma: return "XMA";
    case WaveFormat::kAdpcm: return "ADPCM";
    case WaveFormat::kWma: return "WMA";
  }
  // Reached by a value outside the four cases, so a log line still gets a printable name.
  return "unknown";
}

}  // namespace

// The factory is just stored here. Initialize calls it, so an engine started again after ShutDown
// gets a new driver.
Engine::Engine(std::function<std::unique_ptr<AudioDriver>()> open_driver)
    : open_driver_(std::move(open_driver)) {}

Engine::~Engine() = default;

// Unreadable settings don't fail the call: the engine starts with an empty category table, and
// cues then mix at full gain.
uint32_t Engine::Initialize(uint32_t notification_callback, std::span<const uint8_t> global_settings) {
  std::lock_guard lock(mutex_);
  // Holds until ShutDown clears the flag; a second call leaves the running driver and its cues
  // untouched.
  if (initialized_) return kErrorAlreadyInitialized;
  categories_.clear();
  if (!global_settings.empty()) {
    std::string error;
    if (std::optional<GlobalSettingsFile> settings = ParseGlobalSettings(global_settings, error)) {
      // The position in this table is the category number that cues and the category calls use, so
      // the file's order must be kept.
      for (std::string& name : settings->category_names) categories_.push_back(Category{std::move(name)});
    } else {
      XRT_LOG_WARN(SoundLog(), "The sound engine's global settings can't be read ({}); it runs "
                               "without sound categories", error);
    }
  }
  callback_ = notification_callback;
  driver_ = open_driver_();
  // Zero point of the time stamps that CollectNotifications computes.
  started_ = std::chrono::steady_clock::now();
  initialized_ = true;
  XRT_LOG_DEBUG(SoundLog(), "Sound engine initialised with {} categories", categories_.size());
  return kOk;
}

// Cues come first in the returned list, then sound banks, then wave banks. The addresses are
// gathered before the maps are cleared, since the map keys are where they are kept.
std::vector<uint32_t> Engine::ShutDown() {
  std::lock_guard lock(mutex_);
  std::vector<uint32_t> gone;
  for (const auto& [address, cue] : cues_) gone.push_back(address);
  for (const auto& [address, bank] : sound_banks_) gone.push_back(address);
  for (const auto& [address, bank] : wave_banks_) gone.push_back(address);
  cues_.clear();
  sound_banks_.clear();
  wave_banks_.clear();
  registrations_.clear();
  categories_.clear();
  // DoWork uses the driver without a null test. That holds because initialized_ is cleared under
  // the same lock.
  driver_.reset();
  initialized_ = false;
  return gone;
}

uint32_t Engine::notification_callback() const {
  std::lock_guard lock(mutex_);
  return callback_;
}

// Without an initialised engine the result is empty and no driver is touched. Otherwise the order
// is mix, notify, release, each step working on the cue states the one before left behind.
Engine::Work Engine::DoWork() {
  Work work;
  std::lock_guard lock(mutex_);
  if (!initialized_) return work;
  // Bounded: a driver that never plays anything doesn't hold the caller.
  for (uint32_t i = 0; i < kQueuedFramesTarget && driver_->QueuedFrames() < kQueuedFramesTarget; ++i) {
    // Starts as zeros, so a pass with no cue playing still submits a frame of silence.
    std::array<float, kFrameValues> frame{};
    MixFrame(frame);
    driver_->Submit(frame);
  }
  // Must run before the erase below: a cue that has just stopped has to be in the map still for
  // its stop to be reported.
  CollectNotifications(work.notifications);
  std::erase_if(cues_, [&](const auto& entry) {
    if (!entry.second.release_when_stopped || entry.second.state != kCueStateStopped) return false;
    // The engine forgets the cue here; its address goes out so that the interface can take the
    // object back.
    work.released.push_back(entry.first);
    return true;
  });
  return work;
}

// Adds the voices of the playing cues into one frame. The caller holds the lock.
void Engine::MixFrame(std::span<float, kFrameValues> frame) {
  for (auto& [address, cue] : cues_) {
    if (cue.state != kCueStatePlaying) continue;
    float gain = 1.0f;
    // A category number outside the table, such as the kNoIndex of a cue without a sound, means
    // gain 1.0 and no pausing.
    if (cue.category < categories_.size()) {
      // Skipped before its voices are touched, so a paused cue keeps its place and can't finish
      // while paused.
      if (categories_[cue.category].paused) continue;
      gain = categories_[cue.category].volume;
    }
    // True until a voice says otherwise, so a cue with no voices stops on its first pass. With two
    // voices, the cue plays on until both have finished.
    bool finished = true;
    for (Voice& voice : cue.voices) {
      voice.MixInto(frame, gain);
      finished = finished && voice.finished();
    }
    if (finished) cue.state = kCueStateStopped;
  }
}

// Registrations are tried in the order they were made, and the first match wins. The caller holds
// the lock.
std::optional<NotificationDescription> Engine::TakeRegistration(
    const std::function<bool(const NotificationDescription&)>& match) {
  for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
    if (!match(*it)) continue;
    // Copied before the erase, which would leave the iterator invalid.
    NotificationDescription found = *it;
    if (!(found.flags & kNotifyFlagPersist)) registrations_.erase(it);
    return found;
  }
  return std::nullopt;
}

// One event uses one registration. If two cues have stopped and a single non-persistent
// registration fits both, the cue with the lower address is reported, and the other waits for a
// later registration.
void Engine::CollectNotifications(std::vector<PendingNotification>& out) {
  // Taken once, so the notifications of one pass share a time stamp.
  const auto now = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started_)
                                            .count());
  for (auto& [address, cue] : cues_) {
    if (cue.state != kCueStateStopped || cue.stop_notified) continue;
    const uint32_t cue_address = address;
    const Cue& stopped = cue;
    std::optional<NotificationDescription> registration =
        TakeRegistration([&](const NotificationDescription& d) {
          if (d.type != kNotifyCueStop) return false;
          // A registration that names a cue is decided by that address alone; its bank and cue
          // index are not looked at.
          if (d.cue != 0) return d.cue == cue_address;
          // With no cue named, a zero bank and a kNoIndex cue index each act as a wildcard. Both
          // at once match the stop of any cue.
          return (d.sound_bank == 0 || d.sound_bank == stopped.bank) &&
                 (d.cue_index == kNoIndex || d.cue_index == stopped.index);
        });
    // A stop nobody has asked about yet is told to a registration made later.
    if (!registration) continue;
    cue.stop_notified = true;
    out.push_back(PendingNotification{kNotifyCueStop, now, registration->context, cue.index, cue.bank,
                                      address, 0});
  }
  for (auto& [address, bank] : wave_banks_) {
    if (bank.prepared_notified) continue;
    const uint32_t bank_address = address;
    std::optional<NotificationDescription> registration =
        TakeRegistration([&](const NotificationDescription& d) {
          // A bank is in the map only after its tables have been parsed, so being there is enough
          // to count as prepared. A zero wave bank matches any of them.
          return d.type == kNotifyWaveBankPrepared && (d.wave_bank == 0 || d.wave_bank == bank_address);
        });
    if (!registration) continue;
    bank.prepared_notified = true;
    out.push_back(PendingNotification{kNotifyWaveBankPrepared, now, registration->context, 0, 0, 0,
                                      address});
  }
}

// Parsing happens before the lock is taken, so a large bank doesn't hold up the mix. Bad data is
// therefore reported ahead of a missing Initialize.
uint32_t Engine::CreateSoundBank(uint32_t object, std::span<const uint8_t> data) {
  std::string error;
  std::optional<SoundBankFile> file = ParseSoundBank(data, error);
  if (!file) {
    XRT_LOG_ERROR(SoundLog(), "Sound bank refused: {}", error);
    return kErrorInvalidData;
  }
  std::lock_guard lock(mutex_);
  if (!initialized_) return kErrorNotInitialized;
  XRT_LOG_DEBUG(SoundLog(), "Sound bank \"{}\": {} cues", file->name, file->cues.size());
  // A set of feature bits, several of which may be set together. They lead to a warning, and the
  // bank is still accepted.
  if (file->unapplied) {
    std::vector<std::string_view> features;
    if (file->unapplied & kUnappliedCurves) features.push_back("curves");
    if (file->unapplied & kUnappliedEffects) features.push_back("effects");
    if (file->unapplied & kUnappliedFurtherEvents) {
      features.push_back("events after a track's first play-wave event");
    }
    XRT_LOG_WARN(SoundLog(), "Sound bank \"{}\": not applied to its sounds: {}", file->name,
                 fmt::join(features, ", "));
  }
  sound_banks_[object] = SoundBank{std::move(*file)};
  return kOk;
}

uint32_t Engine::CreateInMemoryWaveBank(uint32_t object, std::span<const uint8_t> data) {
  std::string error;
  std::optional<WaveBankFile> file = ParseWaveBank(data, data.size(), error);
  if (!file) {
    XRT_LOG_ERROR(SoundLog(), "Wave bank refused: {}", error);
    return kErrorInvalidData;
  }
  std::lock_guard lock(mutex_);
  if (!initialized_) return kErrorNotInitialized;
  XRT_LOG_DEBUG(SoundLog(), "Wave bank \"{}\" in memory: {} waves", file->name, file->entries.size());
  WaveBank& bank = wave_banks_[object];
  bank.file = std::move(*file);
  // Only the view is kept, not the bytes. The caller's memory must stay valid while the bank is
  // registered, because FindWave copies waves out of it later.
  bank.memory = data;
  return kOk;
}

// Reads the bank in two steps, first the fixed-size header to learn where the tables end, then
// everything up to that end. Wave data stays in the file until a cue needs it. The reads run
// without the lock.
uint32_t Engine::CreateStreamingWaveBank(uint32_t object, FileReader read, uint64_t file_size,
                                         uint64_t offset) {
  std::vector<uint8_t> tables(kWaveBankHeaderSize);
  // Testing the offset first keeps file_size - offset below from wrapping round. The vector's size
  // tells the reader how many bytes to fetch.
  if (offset > file_size || !read(offset, tables)) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: its header can't be read");
    return kErrorReadFile;
  }
  const std::optional<uint64_t> tables_end = WaveBankTablesEnd(tables);
  // Checked before the resize, so a damaged header can't ask for a huge allocation. With a bank at
  // 4096 in a file of 10000 bytes, the tables must end by 5904.
  if (!tables_end || *tables_end > kMaxWaveBankTableBytes || *tables_end > file_size - offset) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: {}",
                  !tables_end ? "the file is not a wave bank"
                  : *tables_end > kMaxWaveBankTableBytes ? "its tables are too large"
                                                         : "its tables lie outside the file");
    return kErrorInvalidData;
  }
  tables.resize(*tables_end);
  if (!read(offset, tables)) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: its tables can't be read");
    return kErrorReadFile;
  }
  std::string error;
  // The size passed is that of the bank within the file, not of the bytes read, since the wave
  // data lies beyond the tables held here.
  std::optional<WaveBankFile> file = ParseWaveBank(tables, file_size - offset, error);
  if (!file) {
    XRT_LOG_ERROR(SoundLog(), "Streaming wave bank refused: {}", error);
    return kErrorInvalidData;
  }
  std::lock_guard lock(mutex_);
  if (!initialized_) return kErrorNotInitialized;
  XRT_LOG_DEBUG(SoundLog(), "Wave bank \"{}\" streamed: {} waves", file->name, file->entries.size());
  WaveBank& bank = wave_banks_[object];
  bank.file = std::move(*file);
  // A non-empty reader is what marks the bank as streaming for FindWave and DecodeFound.
  bank.read = std::move(read);
  bank.file_offset = offset;
  return kOk;
}

// Duplicates are kept. The same non-persistent registration made twice can therefore deliver two
// notifications.
uint32_t Engine::RegisterNotification(const NotificationDescription& description) {
  std::lock_guard lock(mutex_);
  if (!initialized_) return kErrorNotInitialized;
  // With no callback there is nobody to deliver to, so the registration is refused rather than
  // stored.
  if (callback_ == 0) return kErrorNoNotificationCallback;
  registrations_.push_back(description);
  return kOk;
}

uint32_t Engine::UnregisterNotification(const NotificationDescription& description) {
  std::lock_guard lock(mutex_);
  if (!initialized_) return kErrorNotInitialized;
  // Removes every match, and finding none is still a success.
  std::erase_if(registrations_,
                [&](const NotificationDescription& d) { return SameObjects(d, description); });
  return kOk;
}

uint16_t Engine::GetCategory(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < categories_.size(); ++i) {
    if (categories_[i].name == name) return static_cast<uint16_t>(i);
  }
  return kNoIndex;
}

// Changes states only. The stop notifications and the release of unheld cues follow in the next
// DoWork.
uint32_t Engine::StopCategory(uint16_t category) {
  std::lock_guard lock(mutex_);
  if (category >= categories_.size()) return kErrorInvalidCategory;
  for (auto& [address, cue] : cues_) {
    if (cue.category == category && cue.state != kCueStateStopped) cue.state = kCueStateStopped;
  }
  return kOk;
}

uint32_t Engine::SetCategoryVolume(uint16_t category, float volume) {
  std::lock_guard lock(mutex_);
  if (category >= categories_.size()) return kErrorInvalidCategory;
  // Negative volumes become 0, while values above 1 pass through and amplify. Frames already
  // submitted to the driver keep the old volume.
  categories_[category].volume = std::max(volume, 0.0f);
  return kOk;
}

uint32_t Engine::PauseCategory(uint16_t category, bool pause) {
  std::lock_guard lock(mutex_);
  if (category >= categories_.size()) return kErrorInvalidCategory;
  // The cues themselves stay in the playing state; MixFrame and CueState look at this flag
  // instead.
  categories_[category].paused = pause;
  return kOk;
}

uint16_t Engine::GetCueIndex(uint32_t bank, std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = sound_banks_.find(bank);
  if (it == sound_banks_.end()) return kNoIndex;
  const std::vector<CueEntry>& cues = it->second.file.cues;
  // Stopping short of kNoIndex keeps a real index from being mistaken for "not found".
  for (size_t i = 0; i < cues.size() && i < kNoIndex; ++i) {
    // Nameless cues are passed over, so an empty name finds nothing instead of the first cue
    // without one.
    if (!cues[i].name.empty() && cues[i].name == name) return static_cast<uint16_t>(i);
  }
  return kNoIndex;
}

std::optional<uint16_t> Engine::CueCount(uint32_t bank) const {
  std::lock_guard lock(mutex_);
  auto it = sound_banks_.find(bank);
  if (it == sound_banks_.end()) return std::nullopt;
  // Capped to match GetCueIndex, whose highest possible index is kNoIndex - 1.
  return static_cast<uint16_t>(std::min<size_t>(it->second.file.cues.size(), kNoIndex));
}

// A cue that exists but has no name gives an empty text; nullopt means the bank or the index is
// unknown.
std::optional<std::string> Engine::CueName(uint32_t bank, uint16_t index) const {
  std::lock_guard lock(mutex_);
  auto it = sound_banks_.find(bank);
  if (it == sound_banks_.end() || index >= it->second.file.cues.size()) return std::nullopt;
  return it->second.file.cues[index].name;
}

// Gathers under the lock what DecodeFound needs without it. The caller holds the lock. The
// result's bank stays 0 when there is nothing to decode, either because the wave is missing or
// because it is decoded already.
Engine::WaveLookup Engine::FindWave(const SoundBank& sound_bank, const CueWave& sound) {
  WaveLookup found;
  found.bank_name = sound_bank.file.wave_bank_names[sound.wave_bank];
  found.wave = sound.wave;
  // Cues refer to wave banks by name. If two loaded banks share one, the bank with the lower
  // address is used.
  auto bank = std::find_if(wave_banks_.begin(), wave_banks_.end(),
                           [&](const auto& entry) { return entry.second.file.name == found.bank_name; });
  if (bank == wave_banks_.end()) {
    XRT_LOG_DEBUG(SoundLog(), "Cue of \"{}\" plays nothing: wave bank \"{}\" is not loaded",
                  sound_bank.file.name, found.bank_name);
    return found;
  }
  const WaveBank& wave_bank = bank->second;
  if (sound.wave >= wave_bank.file.entries.size()) {
    XRT_LOG_DEBUG(SoundLog(), "Cue of \"{}\" plays nothing: wave {} of \"{}\" (of {})",
                  sound_bank.file.name, sound.wave, found.bank_name, wave_bank.file.entries.size());
    return found;
  }
  if (auto cached = wave_bank.decoded.find(sound.wave); cached != wave_bank.decoded.end()) {
    // Shares the decoded wave with other cues, so playing it again costs no decoding.
    found.ready = cached->second;
    return found;
  }
  // A non-zero bank tells PlayCue that this wave still has to be decoded.
  found.bank = bank->first;
  found.entry = wave_bank.file.entries[sound.wave];
  // A copy: the game may free a bank's memory once the engine has shut
  // down, which can happen while the wave decodes.
  if (!wave_bank.read) {
    const std::span<const uint8_t> data = wave_bank.memory.subspan(found.entry.data_offset, found.entry.data_length);
    found.data.assign(data.begin(), data.end());
  }
  // The lookup holds its own reader, so the file can be read even if the bank goes meanwhile.
  found.read = wave_bank.read;
  found.file_offset = wave_bank.file_offset;
  return found;
}

// Works on the lookup alone, plus one atomic flag, which is why it needs no lock. It ends in one
// of three ways: a wave, a null wave for data that doesn't decode, or unreadable for a failed
// read.
Engine::DecodeResult Engine::DecodeFound(const WaveLookup& found) {
  const WaveEntry& entry = found.entry;
  DecodeResult result;
  if (entry.format == WaveFormat::kWma) {
    // Atomic because several threads may be starting cues at once; the exchange lets one of them
    // log.
    if (!undecodable_logged_.exchange(true)) {
      XRT_LOG_WARN(SoundLog(), "Wave data in the console's {} format can't be decoded in this "
                               "build; its cues play silence", FormatName(entry.format));
    }
    result.wave = std::make_shared<const DecodedWave>(SilentWave(entry));
    return result;
  }
  std::vector<uint8_t> data;
  if (found.read) {
    data.resize(entry.data_length);
    // Entry offsets count from the start of the bank: a bank at 2048 with a wave at 512 is read
    // from 2560.
    if (!found.read(found.file_offset + entry.data_offset, data)) {
      XRT_LOG_WARN(SoundLog(), "Wave {} of \"{}\" can't be read; its cue plays nothing", found.wave,
                   found.bank_name);
      // Keeps a failed read apart from damaged data: PlayCue adds no voice for the first and a
      // silent one for the second.
      result.unreadable = true;
      return result;
    }
  }
  std::optional<DecodedWave> wave = DecodeWave(entry, found.read ? data : found.data);
  if (wave) result.wave = std::make_shared<const DecodedWave>(std::move(*wave));
  return result;
}

// Works in three stages: look the waves up under the lock, decode without it, then take it again
// to build the voices and add the cue. Bank references from the first stage must not be used in
// the third, as the banks may have changed.
uint32_t Engine::PlayCue(uint32_t bank_address, uint16_t index, uint32_t cue_address,
                         bool release_when_stopped) {
  // The category stays kNoIndex unless the cue has a sound to take it from.
  Cue cue{bank_address, index, kNoIndex, {}, release_when_stopped};
  CueEntry entry;
  std::vector<WaveLookup> found;  // one a wave of the cue's sound
  {
    std::lock_guard lock(mutex_);
    if (!initialized_) return kErrorNotInitialized;
    auto bank = sound_banks_.find(bank_address);
    if (bank == sound_banks_.end()) return kErrorInvalidArgument;
    if (index >= bank->second.file.cues.size()) return kErrorInvalidCueIndex;
    // A copy, because the loop counts are needed after the lock has been let go.
    entry = bank->second.file.cues[index];
    if (entry.sound) {
      cue.category = entry.sound->category;
      // Misses are added too. That keeps found, results and the sound's waves in step, so one
      // index serves all three.
      for (const CueWave& wave : entry.sound->waves) found.push_back(FindWave(bank->second, wave));
    } else {
      XRT_LOG_DEBUG(SoundLog(), "Cue \"{}\" of \"{}\" plays nothing: its sound plays no wave",
                    entry.name, bank->second.file.name);
    }
  }

  // Decoding a long wave takes a while: the mix goes on meanwhile.
  std::vector<DecodeResult> results(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (!found[i].ready && found[i].bank != 0) results[i] = DecodeFound(found[i]);
  }

  std::lock_guard lock(mutex_);
  // Asked again, since ShutDown may have run during the decode.
  if (!initialized_) return kErrorNotInitialized;
  std::vector<Voice> voices;
  for (size_t i = 0; i < found.size(); ++i) {
    const WaveLookup& lookup = found[i];
    std::shared_ptr<const DecodedWave> wave = lookup.ready;
    if (!wave && lookup.bank != 0) {
      // The bank may have gone meanwhile (the engine shut down and started
      // again): then nothing is kept in it.
      auto bank = wave_banks_.find(lookup.bank);
      // Address and name must both match, as a new bank may have been created at the same address.
      WaveBank* lives = bank != wave_banks_.end() && bank->second.file.name == lookup.bank_name
                            ? &bank->second
                            : nullptr;
      wave = std::move(results[i].wave);
      if (!wave && !results[i].unreadable) {
        // Damaged data: told once per wave, played as silence.
        if (!lives || lives->undecodable.insert(lookup.wave).second) {
          XRT_LOG_WARN(SoundLog(), "Wave {} of \"{}\" ({}) doesn't decode; its cues play silence",
                       lookup.wave, lookup.bank_name, FormatName(lookup.entry.format));
        }
        // For a bank in memory the silence is kept like a decoded wave, so later cues don't try
        // the damaged data again.
        wave = std::make_shared<const DecodedWave>(SilentWave(lookup.entry));
      }
      // Streamed waves (music) are long and played rarely: not kept.
      if (wave && lives && !lookup.read) lives->decoded[lookup.wave] = wave;
    }
    // A wave that wasn't found or couldn't be read is left out, and the cue plays with the others.
    if (wave) voices.emplace_back(std::move(wave), entry.sound->waves[i].loop_count);
  }
  // Counted here, after the decode: other cues may have started meanwhile.
  size_t playing = 0;
  for (const auto& [address, other] : cues_) {
    // A cue in a paused category still has the playing state, so its voices count towards the
    // limit.
    if (other.state != kCueStatePlaying) continue;
    playing += std::count_if(other.voices.begin(), other.voices.end(),
                             [](const Voice& voice) { return !voice.finished(); });
  }
  // With 250 voices playing, a cue of 6 still fits (256) and one of 7 fails (257). A cue without
  // voices passes even at the limit.
  if (!voices.empty() && playing + voices.size() > kMaxVoices) {
    if (!std::exchange(voice_limit_logged_, true)) {
      XRT_LOG_WARN(SoundLog(), "{} voices are playing, and the engine mixes at most {}; cues that "
                               "would go past them fail", playing, kMaxVoices);
    }
    return kErrorFail;
  }
  cue.voices = std::move(voices);
  // A cue without voices is stored as well, so it can stop in the next mix and have its stop
  // reported. An earlier cue at the same address is replaced.
  cues_.insert_or_assign(cue_address, std::move(cue));
  return kOk;
}

// Stopping a cue twice succeeds, and the stop is still reported once, because stop_notified isn't
// reset.
uint32_t Engine::StopCue(uint32_t cue) {
  std::lock_guard lock(mutex_);
  auto it = cues_.find(cue);
  if (it == cues_.end()) return kErrorInvalidArgument;
  it->second.state = kCueStateStopped;
  return kOk;
}

std::optional<uint32_t> Engine::CueState(uint32_t cue) const {
  std::lock_guard lock(mutex_);
  auto it = cues_.find(cue);
  if (it == cues_.end()) return std::nullopt;
  const Cue& found = it->second;
  // Pausing belongs to the category, so the paused bit is worked out here and added to the playing
  // one. A stopped cue in a paused category reports just stopped.
  if (found.state == kCueStatePlaying && found.category < categories_.size() &&
      categories_[found.category].paused) {
    return kCueStatePlaying | kCueStatePaused;
  }
  return found.state;
}

// The cue goes at once, so a stop not yet collected by DoWork is not reported, and the address
// doesn't appear in its released list.
bool Engine::DestroyCue(uint32_t cue) {
  std::lock_guard lock(mutex_);
  return cues_.erase(cue) != 0;
}

uint32_t Engine::SetCueMatrix(uint32_t cue, uint32_t sources, uint32_t destinations,
                              std::span<const float> levels) {
  std::lock_guard lock(mutex_);
  auto it = cues_.find(cue);
  if (it == cues_.end()) return kErrorInvalidArgument;
  for (Voice& voice : it->second.voices) {
    // A voice may refuse the matrix, which ends the call with an error. A cue without voices
    // accepts any.
    if (!voice.SetMatrix(sources, destinations, levels)) return kErrorInvalidArgument;
  }
  return kOk;
}

}  // namespace xrt::audio::xact
