/*
 * Calls the module's sound presets and checks the five-byte command each one leaves in the sound
 * ring. The fixture resets the ring and stands in for the slot request lookup; a test then runs a
 * preset and compares the newest entry or the write index. Guard words and held flags carry over
 * from one preset call to the next, so the order of calls within a test matters. A second,
 * parameterised suite runs against several builds and checks which presets each registers before
 * calling them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The presets push into the ring; the test reads the entries they wrote.
class SoundPresetTest : public ModuleTest {
 protected:
  // The default build lets TEST_F construct the fixture without arguments, while derived fixtures
  // pass a build of their own.
  explicit SoundPresetTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    Call(sym::ResetSoundRing);
    // The handler reads slot_request_ when it is called, not when it is registered, so the
    // allocation below may follow it. Each asked slot is recorded, and the same 12-byte request
    // answers for whichever slot was asked.
    RegisterRoutine(ThisImage(), sym::GetSlotRequest, [this](PPCContext& c, uint8_t*) {
      asked_slots_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = slot_request_;
    });
    slot_request_ = Alloc(12);
    RegisterRoutine(ThisImage(), sym::PlaySoundInSlot);
  }
  // Equals the number of pushes since the reset as long as fewer than 128 were made; after that
  // the index wraps to 0.
  uint32_t Pushed() { return WordAt(sym::SoundRingWriteIndex); }
  std::vector<uint8_t> Last() {
    // The write index names the next free entry, so the newest one lies just before it. Adding 127
    // instead of subtracting 1 keeps the wrap right: index 1 gives entry 0, and index 0 gives
    // entry 127. The result means something only after a push.
    const uint32_t index = (Pushed() + 127) % 128;
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < 5; ++i) out.push_back(Peek<uint8_t>(Addr(sym::SoundCommandRing) + 5 * index + i));
    return out;
  }
  void Turn() { Call(sym::SoundRingStep); }
  void Preset(CodeSymbol preset, uint32_t x = 0) { Call(preset, x); }

  using Bytes = std::vector<uint8_t>;
  uint32_t slot_request_ = 0;
  std::vector<uint32_t> asked_slots_;
};

TEST_F(SoundPresetTest, PushesItsFixedCommand) {
  struct Case {
    CodeSymbol preset;
    uint32_t x;
    Bytes entry;  // sound, kind, volume, priority, slot
  };
  const Case cases[] = {
      {sym::SoundPreset1, 9, {220, 2, 135, 254, 6}}, {sym::SoundPreset14, 2, {198, 2, 105, 254, 7}},
      {sym::SoundPreset36, 0, {181, 2, 105, 85, 5}}, {sym::SoundPreset62, 0, {126, 0, 72, 50, 6}},
      {sym::SoundPreset74, 0, {100, 0, 110, 50, 6}}, {sym::SoundPreset74B, 0, {100, 0, 110, 50, 6}},
      {sym::SoundPreset117, 1, {89, 0, 40, 42, 4}},  {sym::SoundPreset130, 0, {90, 1, 40, 32, 5}},
  };
  // The cases share one ring without a reset: eight pushes fit well within 128 entries, and Last
  // follows the write index.
  for (const Case& k : cases) {
    Preset(k.preset, k.x);
    EXPECT_EQ(Last(), k.entry) << static_cast<int>(k.entry[0]);
  }
}

TEST_F(SoundPresetTest, RepeatGuardsHoldSoundsForSomeTurns) {
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 1u);
  // The push itself loads guard A, and the next call finds it nonzero and pushes nothing.
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 1u);
  // Guard A also holds preset 81, though guard B is free.
  Preset(sym::SoundPreset81);
  EXPECT_EQ(Pushed(), 1u);
  // Each turn takes one off guard A, so three turns bring it from 3 to 0 and preset 80 may push
  // again.
  for (int i = 0; i < 3; ++i) Turn();
  Preset(sym::SoundPreset80);
  EXPECT_EQ(Pushed(), 2u);
  // Guard B running: 80 still pushes, 81 and 85 do not.
  SetWord(sym::SoundRepeatGuardA, 0);
  Preset(sym::SoundPreset85);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardB), 2u);
  // Taken after preset 85 has loaded guard B, so the two held calls below must leave the index
  // exactly here.
  const uint32_t before = Pushed();
  Preset(sym::SoundPreset81);
  Preset(sym::SoundPreset85);
  EXPECT_EQ(Pushed(), before);
  // Guard A is cleared once more so that guard B is the one still running when 80 is tried.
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
  // Pushing the stop takes an entry of its own and clears the held flag at once, without a turn of
  // the ring. The count of 3 below is therefore start, stop, start.
  Call(sym::PushSoundCommandE, 1u);
  Preset(sym::SoundPreset96, 1);
  EXPECT_EQ(Pushed(), 3u);
  // Only held sounds 0 and 1 exist.
  Preset(sym::SoundPreset96, 2);
  EXPECT_EQ(Pushed(), 3u);
}

// The presets that only some libraries carry, each with the entry it
// pushes for x = 1 (sound, kind, volume, priority, slot).
struct LibraryPreset {
  CodeSymbol preset;
  std::vector<uint8_t> entry;
};
// One sound can appear in two presets that differ in another byte: 201 has volume 105 or 115, and
// 251 goes to slot 4 or slot 6. The whole entry is compared for that reason, not just the sound.
const LibraryPreset kLibraryPresets[] = {
    {sym::SoundPreset7, {214, 2, 125, 254, 6}},       {sym::SoundPreset100, {84, 1, 22, 17, 4}},
    {sym::SoundPreset101, {83, 1, 14, 16, 4}},        {sym::SoundPreset114, {70, 1, 30, 16, 4}},
    {sym::SoundPreset182v105, {182, 2, 105, 254, 6}}, {sym::SoundPreset201v105, {201, 2, 105, 254, 6}},
    {sym::SoundPreset222v95, {222, 2, 95, 254, 6}},   {sym::SoundPreset241v95, {241, 2, 95, 254, 6}},
    {sym::SoundPreset199v125, {199, 2, 125, 254, 6}}, {sym::SoundPreset201v115, {201, 2, 115, 254, 6}},
    {sym::SoundPreset239v95, {239, 2, 95, 254, 6}},   {sym::SoundPreset241v105, {241, 2, 105, 254, 6}},
    {sym::SoundPresetLead1, {122, 1, 61, 254, 4}},    {sym::SoundPresetLead2, {254, 2, 125, 254, 4}},
    {sym::SoundPresetLead3, {253, 2, 125, 254, 6}},   {sym::SoundPresetLead4, {252, 2, 125, 254, 6}},
    {sym::SoundPresetLead5, {251, 2, 125, 254, 4}},   {sym::SoundPresetLead6, {251, 2, 125, 254, 6}},
    {sym::SoundPresetLead7, {250, 2, 125, 254, 6}},   {sym::SoundPresetLead8, {249, 2, 125, 254, 6}},
    {sym::SoundPresetLead9, {248, 2, 125, 254, 6}},   {sym::SoundPresetLead10, {247, 2, 125, 254, 6}},
};

// Which of them each library carries.
struct LibraryPresets {
  const BuildDescriptor* build;
  std::vector<CodeSymbol> carried;
};
// Five of the rows below share this list. No preset in it appears in kAmbrelPresets, and the
// normal Sela build has just the first of the four.
const std::vector<CodeSymbol> kBasePresets = {sym::SoundPreset7, sym::SoundPreset100, sym::SoundPreset101,
                                              sym::SoundPreset114};
const std::vector<CodeSymbol> kAmbrelPresets = {
    sym::SoundPreset199v125, sym::SoundPreset201v115, sym::SoundPreset239v95, sym::SoundPreset241v105,
    sym::SoundPresetLead1,   sym::SoundPresetLead2,   sym::SoundPresetLead3,  sym::SoundPresetLead4,
    sym::SoundPresetLead5,   sym::SoundPresetLead6,   sym::SoundPresetLead7,  sym::SoundPresetLead8,
    sym::SoundPresetLead9,   sym::SoundPresetLead10};
// The suite runs once per build from AllBuilds and looks up its row here, so a build added there
// needs a row too.
const std::vector<LibraryPresets> kLibraryRows = {
    {&kSelaRuzareraBuild, kBasePresets},
    {&kTamoRuzareraBuild, kBasePresets},
    {&kTamoNormalBuild, kBasePresets},
    {&kVostikRuzareraBuild, kBasePresets},
    {&kVostikNormalBuild, kBasePresets},
    {&kSelaNormalBuild,
     {sym::SoundPreset7, sym::SoundPreset182v105, sym::SoundPreset201v105, sym::SoundPreset222v95,
      sym::SoundPreset241v95}},
    {&kAmbrelRuzareraBuild, kAmbrelPresets},
    {&kAmbrelNormalBuild, kAmbrelPresets},
};

class SoundPresetLibraryTest : public SoundPresetTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already choose
  // the build for the base class.
  SoundPresetLibraryTest() : SoundPresetTest(*GetParam()) {}
};

// A library registers the presets it carries and nothing at the others'
// symbols; each of its own pushes its command.
TEST_P(SoundPresetLibraryTest, RegistersOnlyItsOwnPresets) {
  const std::vector<CodeSymbol>& carried = LibraryRow(kLibraryRows, GetParam()).carried;
  for (const LibraryPreset& k : kLibraryPresets) {
    // Symbols are matched by their index, for presets the build carries and for those it does not.
    const bool has =
        std::any_of(carried.begin(), carried.end(), [&](CodeSymbol s) { return s.index == k.preset.index; });
    // This is an assertion, not an expectation, because the call further down needs the routine to
    // be registered.
    ASSERT_EQ(ThisImage().RoutineOf(k.preset) != nullptr, has) << static_cast<int>(k.entry[0]);
    if (!has) continue;
    // Starting each preset from an empty ring makes a write index of 1 mean exactly one push.
    Call(sym::ResetSoundRing);
    Preset(k.preset, 1);
    EXPECT_EQ(Pushed(), 1u) << static_cast<int>(k.entry[0]);
    EXPECT_EQ(Last(), k.entry) << static_cast<int>(k.entry[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SoundPresetLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The third character's two conditional presets push only while cue slot
// 6 has no request.
class SoundPresetAmbrelTest : public SoundPresetTest {
 protected:
  SoundPresetAmbrelTest() : SoundPresetTest(kAmbrelRuzareraBuild) {}
};

TEST_F(SoundPresetAmbrelTest, TheConditionalPresetsWaitForSlotSixToBeFree) {
  struct Case {
    CodeSymbol preset;
    Bytes entry;
  };
  const Case cases[] = {
      {sym::SoundPresetLead6, {251, 2, 125, 254, 6}},
      {sym::SoundPresetLead8, {249, 2, 125, 254, 6}},
  };
  for (const Case& k : cases) {
    Call(sym::ResetSoundRing);
    asked_slots_.clear();
    // The request's first word says whether the slot is requested; 1 must keep the preset from
    // pushing.
    Poke<uint32_t>(slot_request_, 1);
    Preset(k.preset);
    EXPECT_EQ(Pushed(), 0u) << static_cast<int>(k.entry[0]);
    Poke<uint32_t>(slot_request_, 0);
    Preset(k.preset);
    EXPECT_EQ(Last(), k.entry) << static_cast<int>(k.entry[0]);
    // One lookup per call, both for slot 6: the first was refused and the second allowed, so the
    // request is read afresh each time.
    EXPECT_EQ(asked_slots_, (std::vector<uint32_t>{6, 6})) << static_cast<int>(k.entry[0]);
  }
}

}  // namespace
}  // namespace orvane::module
