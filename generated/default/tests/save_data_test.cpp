/*
 * Seeds the guest memory that save data tests read and puts doubles behind the routines they
 * reach. The constructor writes distinct values at the image's symbols, links hub to console
 * services to storage device by guest pointers, and registers handlers that either answer from
 * members or append to log_. The setters then change those members or records between calls, so a
 * test can alter its surroundings after construction.
 */
#include "generated/default/tests/save_data_test.h"

#include "generated/default/graphics/video_setup.h"
#include "generated/default/sound/front_end_sound.h"

namespace orvane::main_image {

SaveDataTest::SaveDataTest() {
  const std::pair<DataSymbol, float> constants[] = {
      {sym::ScreenPositionScale, kPositionScale}, {sym::ScreenItemSizeScale, kItemSizeScale},
      {sym::PictureStyleConstantA, kStyleA},      {sym::PictureStyleConstantE, kStyleE},
      {sym::ScreenAdjustConstantA, kAdjustA},     {sym::ScreenAdjustConstantB, kAdjustB},
      {sym::ScreenAdjustConstantC, kAdjustC},     {sym::ScreenAdjustConstantD, kAdjustD},
      {sym::ScreenQuarterTurnAngle, kQuarterTurn}, {sym::ScreenAngleBase, kAngleBase},
      {sym::ScreenSideSwapFactor, kSideSwap},     {sym::ScreenBaseConstant, kBase},
      {sym::ScreenDefaultOriginHeight, kOriginHeight}, {sym::SoundLevelScale, kLevelScale},
      {sym::DefaultSoundVolume, kDefaultVolume},
  };
  for (const auto& [symbol, value] : constants) Poke<float>(Addr(symbol), value);
  for (int i = 0; i < 6; ++i) {
    Poke<float>(Addr(sym::ScreenTintColumnTable) + 4 * i, TintColumn(i));
    Poke<float>(Addr(sym::ScreenTintRowTable) + 4 * i, TintRow(i));
  }
  const std::pair<DataSymbol, int> presets[] = {
      {sym::ScreenLayoutPresetItems1, 1}, {sym::ScreenLayoutPresetItems3, 3}, {sym::ScreenLayoutPresetItems4, 4},
      {sym::ScreenLayoutPresetItems5, 5}, {sym::ScreenLayoutPresetItems6, 6}, {sym::ScreenLayoutPresetItems7, 7},
  };
  for (const auto& [symbol, p] : presets) {
    // Preset 3 has two items, preset 5 one and the others four, and nothing past an item table's
    // end may be written.
    const int items = p == 3 ? 2 : p == 5 ? 1 : 4;
    for (int k = 0; k < items; ++k) {
      // An item is six words, 24 bytes. Word 2 of item 1 in preset 3 lands at offset 24 + 8 = 32
      // and holds 312, so a wrong value read back tells which preset, item and word it came from.
      for (int j = 0; j < 6; ++j) Poke<int32_t>(Addr(symbol) + 24 * k + 4 * j, PresetItemWord(p, k, j));
    }
  }

  const uint32_t hub = Alloc(sizeof(ServiceHub));
  console_ = Alloc(sizeof(ConsoleServices));
  device_ = Alloc(sizeof(StorageDevice));
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
  Poke<uint32_t>(hub + offsetof(ServiceHub, console), console_);
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), device_);

  // The handler reads the members at call time, so SetVideoMode affects later queries without
  // registering again.
  FakeImport("XGetVideoMode", [this](PPCContext& ctx, uint8_t*) {
    const auto mode = uint32_t(ctx.r3);
    Poke<int32_t>(mode + offsetof(DisplayMode, width), video_width_);
    Poke<uint32_t>(mode + offsetof(DisplayMode, widescreen), widescreen_);
  });
  RegisterRoutine(ThisImage(), sym::SetSpriteBatchMode, [this](PPCContext& ctx, uint8_t*) {
    log_.push_back({"mode", {uint32_t(ctx.r3), uint32_t(ctx.r4)}});
  });

  // Sound groups 0 and 1 with two names each, group 2 empty.
  const uint32_t groups = Addr(sym::SoundVariableGroups);
  for (uint32_t g = 0; g < 3; ++g) {
    const uint32_t list = Alloc(12);
    if (g < 2) {
      Poke<uint32_t>(list, String("g" + std::to_string(g) + "a"));
      Poke<uint32_t>(list + 4, String("g" + std::to_string(g) + "b"));
    }
    Poke<uint32_t>(groups + 4 * g, list);
  }
  RegisterRoutine(ThisImage(), sym::SoundSystem_RequestByName, [this](PPCContext& ctx, uint8_t* base) {
    log_.push_back({reinterpret_cast<const char*>(base + uint32_t(ctx.r3)), {}, float(ctx.f1)});
  });
}

void SaveDataTest::SetVideoMode(int32_t width, uint32_t widescreen) {
  video_width_ = width;
  widescreen_ = widescreen;
}

// Each call allocates a fresh record, so slots marked busy before it stay behind in the old one.
uint32_t SaveDataTest::StartSoundSystem() {
  sound_ = Alloc(sizeof(SoundSystem));
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
  return sound_;
}

// Needs StartSoundSystem first: until then sound_ is 0 and the computed address belongs to no
// record.
void SaveDataTest::SetSlotBusy(uint32_t slot, bool busy) {
  Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + sizeof(SoundSlot) * slot + offsetof(SoundSlot, active),
                 busy ? 1 : 0);
}

}  // namespace orvane::main_image
