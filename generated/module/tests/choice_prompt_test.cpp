#include <gtest/gtest.h>

#include <string>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A prompt event with its work record; sprite draws return a command of
// their own (the sprite table names each id's own number as its cache
// sprite, so that the submission shows the id), and the sound ring takes
// the prompt's sounds.
class ChoicePromptTest : public ModuleTest {
 protected:
  explicit ChoicePromptTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    Scheduler(Guest()).serial = 10;
    Call(sym::ResetSoundRing);
    command_ = Alloc(52);
    for (uint32_t id = 0; id < kSpriteIds; ++id) Poke<uint16_t>(Addr(sym::SpriteTable) + 10 * id, id);
    RegisterRoutine(ThisImage(), sym::SubmitSpriteById, [this](PPCContext& c, uint8_t*) {
      ++draws_;
      if (first_id_ == 0 && c.r3 != 368) first_id_ = static_cast<uint32_t>(c.r3);
      Poke<uint32_t>(command_, 0);
      c.r3 = command_;
    });
    RegisterRoutine(ThisImage(), sym::FindEventRequest, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::ArmOneShotEvent);
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i < 256 ? 1 : 0, i);
    work_ = Alloc(456);
    player_ = Alloc(196);
    Poke<uint32_t>(work_ + 4, player_);
    for (uint32_t s = 0; s < 10; ++s) Poke<uint32_t>(work_ + 56 + 40 * s, 3);  // idle streaks
    GuestContext g = Guest();
    serial_ = SetEventEntry(g, Addr(sym::ChoicePromptRoutineA), 5, work_);
    Call(sym::CallTableRoutines);
  }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }
  void SetW(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + offset, value); }
  void Frame(CodeSymbol routine = sym::ChoicePromptRoutineA) {
    draws_ = 0;
    first_id_ = 0;
    Call(routine, serial_, 0u);
  }

  static constexpr uint32_t kSpriteIds = 8192;
  uint32_t work_ = 0, player_ = 0, command_ = 0, serial_ = 0;
  int draws_ = 0;
  uint32_t first_id_ = 0;
};

TEST_F(ChoicePromptTest, TheBackdropFadesInThenThePanelFliesIn) {
  SetW(16, 176);
  Frame();
  EXPECT_EQ(W(16), 184u);
  EXPECT_EQ(W(8), 0u);
  Frame();
  EXPECT_EQ(W(16), 192u);
  EXPECT_EQ(W(8), 1u);
  SetW(36, 10);
  SetW(40, 4);
  Frame();
  Frame();
  EXPECT_EQ(W(36), 2u);
  const uint32_t tally = WordAt(sym::FrameTallies, 9);
  Frame();
  EXPECT_EQ(W(8), 2u);
  EXPECT_EQ(W(36), 0u);
  EXPECT_EQ(W(24), 255u);
  // Each changed header is counted.
  EXPECT_EQ(WordAt(sym::FrameTallies, 9) - tally, static_cast<uint32_t>(draws_));
}

TEST_F(ChoicePromptTest, MovesTheCursorAndConfirms) {
  SetW(8, 2);
  Poke<uint32_t>(Addr(sym::PadStates) + 12, 0x4);
  Frame();
  EXPECT_EQ(W(32), 0u);
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 0u);
  Poke<uint32_t>(Addr(sym::PadStates) + 12, 0x8);
  Frame();
  EXPECT_EQ(W(32), 1u);
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::SoundCommandRing)), 65u);
  Poke<uint32_t>(Addr(sym::PadStates) + 12, 0);
  SetWord(sym::CountdownExpiredWord, 1);
  Frame();
  EXPECT_EQ(W(8), 5u);
  EXPECT_EQ(WordAt(sym::PromptChoiceWord), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::SoundCommandRing) + 5), 66u);
}

TEST_F(ChoicePromptTest, EndsAfterTheFadeAndStopsItsEvent) {
  SetW(8, 5);
  SetW(20, 12);
  Frame();
  EXPECT_EQ(draws_, 0);
  EXPECT_EQ(Scheduler(Guest()).stop_count.get(), 1u);
}

TEST_F(ChoicePromptTest, StreaksStartAgainPastTheirExitSide) {
  struct Case {
    uint32_t angle;
    int32_t x;  // before the move (the sine table moves angle 64 by +1.0, 448 by 0)
    int32_t after;
  };
  const Case cases[] = {
      {448, -224 * 0x10000, 0},
      {448, -223 * 0x10000, -223 * 0x10000},
      {64, 223 * 0x10000, 0},
      {64, 222 * 0x10000, 223 * 0x10000},
  };
  const uint32_t s = work_ + 56;
  for (const Case& k : cases) {
    Poke<uint32_t>(s, 4);
    Poke<uint32_t>(s + 12, 0x10000);
    Poke<uint32_t>(s + 20, k.angle);
    Poke<int32_t>(s + 24, k.x);
    Poke<int32_t>(s + 28, 5);
    SetW(8, 9);
    Frame();
    EXPECT_EQ(Peek<int32_t>(s + 24), k.after) << k.angle << " " << k.x;
  }
}

struct ShiftRow {
  const BuildDescriptor* build;
  uint32_t first_streak_sprite;
};
const ShiftRow kShiftRows[] = {
    {&kSelaRuzareraBuild, 5741},   {&kSelaNormalBuild, 5741},     {&kTamoRuzareraBuild, 5741},
    {&kTamoNormalBuild, 5741},     {&kAmbrelRuzareraBuild, 5757}, {&kAmbrelNormalBuild, 5757},
    {&kVostikRuzareraBuild, 5739}, {&kVostikNormalBuild, 5739},
};
class ChoicePromptBuildTest : public ChoicePromptTest,
                              public ::testing::WithParamInterface<ShiftRow> {
 protected:
  ChoicePromptBuildTest() : ChoicePromptTest(*GetParam().build) {}
};

TEST_P(ChoicePromptBuildTest, ShiftsItsSpriteIdsButTheBackdropTile) {
  Poke<uint32_t>(work_ + 56, 4);
  Poke<uint32_t>(work_ + 56 + 8, 100);
  SetW(8, 9);
  Frame();
  EXPECT_EQ(first_id_, GetParam().first_streak_sprite);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ChoicePromptBuildTest, ::testing::ValuesIn(kShiftRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
