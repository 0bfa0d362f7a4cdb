#pragma once
// Fixture of the save data tests: the image's screen settings constants
// and tint tables, the services' storage device, a video mode, and doubles
// of the sound system and the sprite batch that log what they were asked.

#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

struct Logged {
  std::string what;
  std::vector<uint32_t> words = {};
  float value = 0;
  bool operator==(const Logged&) const = default;
};

class SaveDataTest : public MainImageTest {
 protected:
  SaveDataTest();

  // The constants the tests seed.
  static constexpr float kPositionScale = 0.5f;
  static constexpr float kItemSizeScale = 0.25f;
  static constexpr float kStyleA = 0.125f;
  static constexpr float kStyleE = 0.0625f;
  static constexpr float kAdjustA = 0.5f;
  static constexpr float kAdjustB = 0.25f;
  static constexpr float kAdjustC = 0.03125f;
  static constexpr float kAdjustD = 0.015625f;
  static constexpr float kQuarterTurn = 1.5f;
  static constexpr float kAngleBase = 0.25f;
  static constexpr float kSideSwap = 0.75f;
  static constexpr float kBase = 1.0f;
  static constexpr float kOriginHeight = 240.0f;
  static constexpr float kLevelScale = 0.01f;
  static constexpr float kDefaultVolume = 1.0f;
  static float TintColumn(int i) { return 0.5f + 0.125f * float(i); }
  static float TintRow(int i) { return 2.0f + float(i); }
  // Layout preset p's item table: item k's word j is 100 p + 10 k + j.
  static int32_t PresetItemWord(int p, int k, int j) { return 100 * p + 10 * k + j; }

  // The video mode XGetVideoMode reports.
  void SetVideoMode(int32_t width, uint32_t widescreen);
  // Starts a sound system record whose slots the tests mark busy.
  uint32_t StartSoundSystem();
  void SetSlotBusy(uint32_t slot, bool busy);
  void SetDevice(uint32_t device) { Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), device); }
  // The hub as it is when its storage-device part could not be made.
  void DropDevicePart() { Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), 0); }

  // The sound groups: group g names the variables "g<g>a" and "g<g>b",
  // group 2 none.
  std::vector<Logged> log_;
  uint32_t sound_ = 0;

 private:
  uint32_t console_ = 0;
  uint32_t device_ = 0;
  int32_t video_width_ = 1280;
  uint32_t widescreen_ = 1;
};

}  // namespace orvane::main_image
