#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The presets push into the ring; the test reads the entries they wrote.
class SoundPresetTest : public ModuleTest {
 protected:
  SoundPresetTest() {
    Call(sym::ResetSoundRing);
    RegisterRoutine(ThisImage(), sym::GetSlotRequest,
                    [this](PPCContext& c, uint8_t*) { c.r3 = slot_request_; });
    slot_request_ = Alloc(12);
    RegisterRoutine(ThisImage(), sym::PlaySoundInSlot);
  }
  uint32_t Pushed() { return WordAt(sym::SoundRingWriteIndex); }
  std::vector<uint8_t> Last() {
    const uint32_t index = (Pushed() + 127) % 128;
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < 5; ++i)
      out.push_back(Peek<uint8_t>(Addr(sym::SoundCommandRing) + 5 * index + i));
    return out;
  }
  void Turn() { Call(sym::SoundRingStep); }
  void Preset(CodeSymbol preset, uint32_t x = 0) { Call(preset, x); }

  using Bytes = std::vector<uint8_t>;
  uint32_t slot_request_ = 0;
};

TEST_F(SoundPresetTest, PushesItsFixedCommand) {
  struct Case {
    CodeSymbol preset;
    uint32_t x;
    Bytes entry;  // sound, kind, volume, priority, slot
  };
  const Case cases[] = {
      {sym::SoundPreset1, 9, {220, 2, 135, 254, 6}},
      {sym::SoundPreset14, 2, {198, 2, 105, 254, 7}},
      {sym::SoundPreset36, 0, {181, 2, 105, 85, 5}},
      {sym::SoundPreset62, 0, {126, 0, 72, 50, 6}},
      {sym::SoundPreset74, 0, {100, 0, 110, 50, 6}},
      {sym::SoundPreset74B, 0, {100, 0, 110, 50, 6}},
      {sym::SoundPreset117, 1, {89, 0, 40, 42, 4}},
      {sym::SoundPreset130, 0, {90, 1, 40, 32, 5}},
      {sym::SoundPreset201v115, 1, {201, 2, 115, 254, 6}},
      {sym::SoundPresetLead1, 0, {122, 1, 61, 254, 4}},
  };
  for (const Case& k : cases) {
    Preset(k.preset, k.x);
    EXPECT_EQ(Last(), k.entry) << static_cast<int>(k.entry[0]);
  }
}

TEST_F(SoundPresetTest, RepeatGuardsHoldSoundsForSomeTurns) {
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 1u);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 1u);
  // Guard A also holds preset 81, though guard B is free.
  Preset(sym::SoundPreset81);
  EXPECT_EQ(Pushed(), 1u);
  for (int i = 0; i < 3; ++i) Turn();
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 2u);
  // Guard B running: 80 still pushes, 81 and 85 do not.
  SetWord(sym::SoundRepeatGuardA, 0);
  Preset(sym::SoundPreset85);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 2u);
  const uint32_t before = Pushed();
  Preset(sym::SoundPreset81);
  Preset(sym::SoundPreset85);
  EXPECT_EQ(Pushed(), before);
  SetWord(sym::SoundRepeatGuardA, 0);
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), before + 1);
}

TEST_F(SoundPresetTest, AHeldSoundStartsOnceUntilItIsStopped) {
  Preset(sym::SoundPreset96, 1);
  EXPECT_EQ(Last(), (Bytes{88, 3, 20, 74, 4}));
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 1), 1u);
  Preset(sym::SoundPreset96, 1);
  EXPECT_EQ(Pushed(), 1u);
  Call(sym::PushSoundCommandE, 1u);
  Preset(sym::SoundPreset96, 1);
  EXPECT_EQ(Pushed(), 3u);
  // Only held sounds 0 and 1 exist.
  Preset(sym::SoundPreset96, 2);
  EXPECT_EQ(Pushed(), 3u);
}

TEST_F(SoundPresetTest, TheConditionalPresetsWaitForSlotSixToBeFree) {
  Poke<uint32_t>(slot_request_, 1);
  Preset(sym::SoundPresetLead6);
  EXPECT_EQ(Pushed(), 0u);
  Poke<uint32_t>(slot_request_, 0);
  Preset(sym::SoundPresetLead6);
  EXPECT_EQ(Last(), (Bytes{251, 2, 125, 254, 6}));
}

}  // namespace
}  // namespace orvane::module
