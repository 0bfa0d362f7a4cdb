#pragma once
// Fixture of the sound system's tests: a sound system over a fake sound
// engine whose sound banks hold named cues and hand out a new cue per play,
// and critical sections that really lock, so that every engine, bank and cue
// call can check that it runs with SoundLock released.

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "generated/default/sound/sound_system.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

inline constexpr float kNeutralLevel = 0.0f;
inline constexpr float kFadeEndLevel = -1.0f;
inline constexpr uint32_t kSoundSystemBytes = 632;
inline constexpr uint32_t kSlotBytes = 28;
inline constexpr uint32_t kBankBytes = 32;
inline constexpr uint32_t kNoCategory = 0xFFFF;
inline constexpr int32_t kFailure = int32_t(0x80004005);

class SoundTest : public MainImageTest {
 protected:
  SoundTest();

  // A started sound system over the fake engine, without a thread.
  uint32_t NewSoundSystem();
  uint32_t Slot(uint32_t i) const { return sound_ + 268 + kSlotBytes * i; }
  uint32_t Bank(uint32_t i) const { return sound_ + 12 + kBankBytes * i; }
  // Bank record i with an in-memory wave bank, prepared, whose sound bank
  // holds these cues.
  void PrepareBank(uint32_t i, const std::vector<std::string>& cues);
  // The fake engine's categories, by name.
  void AddCategory(const std::string& name, uint32_t index) { categories_[name] = index; }
  // Appends a listed category with its stored volume.
  void ListCategory(const std::string& name, float volume);

  // Calls of one slot of a fake object, in order.
  std::vector<xrt::testkit::RecordedCall> CallsOn(uint32_t object, int slot) const;
  // Makes a slot of a fake object answer a status and check SoundLock.
  void Answer(uint32_t object, int slot, int32_t status);

  // The depth of SoundLock on the calling thread.
  static int& SoundLockDepth();

  uint32_t sound_ = 0;
  uint32_t engine_ = 0;
  std::vector<uint32_t> cues_;  // in the order they are started
  size_t plays_ = 0;
  // The coefficient blocks applied to each cue, in order.
  std::map<uint32_t, std::vector<std::vector<float>>> coefficients_;
  std::map<uint32_t, std::vector<std::string>> bank_cues_;  // sound bank -> cue names
  std::map<std::string, uint32_t> categories_;

 private:
  std::recursive_mutex& LockAt(uint32_t address);

  std::mutex locks_guard_;
  std::map<uint32_t, std::recursive_mutex> locks_;
};

}  // namespace orvane::main_image
