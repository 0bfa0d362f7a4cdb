#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    commands_ = Alloc(52 * kCommands);
    for (uint32_t id = 0; id < kSpriteIds; ++id) Poke<uint16_t>(Addr(sym::SpriteTable) + 10 * id, id);
    RegisterRoutine(ThisImage(), sym::SubmitSpriteById, [this](PPCContext& c, uint8_t*) {
      ++draws_;
      if (first_id_ == 0 && c.r3 != 368) first_id_ = static_cast<uint32_t>(c.r3);
      // A fresh command as the pool hands it out, and what it was asked for.
      const uint32_t command = commands_ + 52 * (drawn_.size() % kCommands);
      Poke<uint32_t>(command, 0x11000000);
      Poke<uint32_t>(command + 48, 0x808080);
      const uint32_t record = static_cast<uint32_t>(c.r4);
      drawn_.push_back({static_cast<uint32_t>(c.r3), Peek<int32_t>(record), Peek<int32_t>(record + 4),
                        Peek<uint32_t>(record + 8), command});
      c.r3 = command;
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
    drawn_.clear();
    Call(routine, serial_, 0u);
  }

  // A drawn sprite: its id, the parameter record's screen position (the
  // prompt's y, x in whole units) and level, and its command.
  struct Drawn {
    uint32_t id;
    int32_t screen_x, screen_y;
    uint32_t level, command;
  };
  static constexpr uint32_t kSpriteIds = 8192;
  static constexpr uint32_t kCommands = 200;
  uint32_t work_ = 0, player_ = 0, commands_ = 0, serial_ = 0;
  int draws_ = 0;
  uint32_t first_id_ = 0;
  std::vector<Drawn> drawn_;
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
  // A choice screen's countdown ran out: its time-up flag confirms at once.
  SetWord(sym::DrumTimeUpFlag, 1);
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

// One frame's overlay after the streaks: the panel with the cursor on the
// second choice, the four pulsing rows and the highlights, each sprite with
// its place, level, blend and alpha.
TEST_F(ChoicePromptTest, DrawsThePanelRowsAndHighlightsWithTheirBlends) {
  constexpr uint32_t kB = 0x02230000, kA = 0x02210000, kMirrored = 0x04000000, kBase = 0x02060000;
  SetW(8, 2);
  SetW(16, 100);  // backdrop
  SetW(20, 200);  // panel
  SetW(24, 200);  // glow
  SetW(28, 0);    // phase
  SetW(32, 1);
  for (uint32_t s = 0; s < 10; ++s) Poke<int32_t>(work_ + 56 + 40 * s + 24, 1000 * 0x10000);  // off screen
  SetWord(sym::StageFrameCounter, 13);
  SetWord(sym::SineTable512, 0x1000, 4);  // the phase's next step pulses at 128
  Frame();
  struct Expected {
    uint32_t id;
    int32_t x, y;
    uint32_t level, mask;
    int32_t alpha;
    uint32_t colour;
  };
  std::vector<Expected> expected = {
      {5723, 120, 31, 242, kBase, 0, 0x9B9B9B},  // 255 - 200 / 2 in each colour byte
      {5716, 120, 52, 242, kB, 200, 0x808080},
      {5717, 120, 52, 242, kA, 200, 0x808080},
      {5724, 120, 36, 243, kB, 200, 0x808080},
      {5745, 120, 28, 242, kB, 200, 0x808080},
      {5746, 73, 12, 242, kB, 200, 0x808080},
      {5747, 164, 12, 242, kB, 200, 0x808080},
      {5744, 128, 13, 242, kB, 200, 0x808080},
      {5744, 200, 13, 242, kB | kMirrored, 200, 0x808080},
  };
  // The rows at phases 13, 0, 3 and 6 of the counter, alpha 200 x (8, 63,
  // 50, 37) / 255.
  const struct {
    int32_t c, alpha;
  } rows[] = {{13, 6}, {0, 49}, {3, 39}, {6, 29}};
  for (const auto& row : rows) {
    const int32_t y = 211 + row.c;
    for (const Expected& piece : std::initializer_list<Expected>{
             {5748, 102, y + 34, 243, kA, row.alpha, 0x808080},
             {5748, 142, y + 34, 243, kA | kMirrored, row.alpha, 0x808080},
             {5749, 94, y - 26, 243, kA, row.alpha, 0x808080},
             {5749, 150, y - 26, 243, kA | kMirrored, row.alpha, 0x808080},
             {5751, 74, y - 26, 243, kA, row.alpha, 0x808080},
             {5751, 170, y - 26, 243, kA | kMirrored, row.alpha, 0x808080},
             {5752, 110, y - 82, 243, kA, row.alpha, 0x808080},
             {5752, 134, y - 82, 243, kA | kMirrored, row.alpha, 0x808080},
         }) {
      expected.push_back(piece);
    }
  }
  for (const Expected& piece : std::initializer_list<Expected>{
           {5750, 106, 186, 242, kB, 150, 0x808080},
           {5750, 138, 186, 242, kB | kMirrored, 150, 0x808080},
           {5748, 102, 246, 242, kB, 200, 0x808080},
           {5748, 142, 246, 242, kB | kMirrored, 200, 0x808080},
           {5749, 94, 186, 242, kB, 200, 0x808080},
           {5749, 150, 186, 242, kB | kMirrored, 200, 0x808080},
           {5751, 74, 186, 242, kB, 200, 0x808080},
           {5751, 170, 186, 242, kB | kMirrored, 200, 0x808080},
           {5752, 110, 130, 242, kB, 200, 0x808080},
           {5752, 134, 130, 242, kB | kMirrored, 200, 0x808080},
           {5753, 124, 208, 242, kB, 150, 0x401010},
           {5753, 122, 210, 242, kA, 100, 0x808080},
           {5753, 122, 210, 242, kA, 128, 0x808080},
           {5754, 124, 160, 242, kB, 150, 0x401010},
           {5754, 122, 162, 242, kA, 100, 0x808080},
           {5754, 122, 162, 242, kA, 128, 0x808080},
       }) {
    expected.push_back(piece);
  }
  // The 80 backdrop tiles come first, placed by their corners.
  ASSERT_EQ(drawn_.size(), 80 + expected.size());
  EXPECT_EQ(drawn_[9].id, 368u);
  EXPECT_EQ(drawn_[9].screen_x, 32);
  EXPECT_EQ(drawn_[9].screen_y, 32);
  EXPECT_EQ(Peek<uint32_t>(drawn_[9].command), 0x11000000u | kB | 100 << 8);
  EXPECT_EQ(Peek<uint32_t>(drawn_[9].command + 48), 0u);
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    const Drawn& d = drawn_[80 + k];
    const Expected& e = expected[k];
    EXPECT_EQ(d.id, e.id);
    // The record takes the position crosswise: screen x from y, screen y from x.
    EXPECT_EQ(d.screen_x, e.y);
    EXPECT_EQ(d.screen_y, e.x);
    EXPECT_EQ(d.level, e.level);
    EXPECT_EQ(Peek<uint32_t>(d.command), 0x11000000u | e.mask | static_cast<uint32_t>(e.alpha) << 8);
    EXPECT_EQ(Peek<uint32_t>(d.command + 48), e.colour);
  }
}

// The panel base's grey is 255 - alpha / 2 in each of the three low bytes,
// shifted and OR-ed whole: a panel alpha below 0 brings its high bits along.
TEST_F(ChoicePromptTest, ThePanelBaseTakesItsGreyWhole) {
  const struct {
    int32_t alpha;
    uint32_t colour;
  } cases[] = {{200, 0x9B9B9B}, {0, 0xFFFFFF}, {-2, 0x1010100}};
  for (const auto& k : cases) {
    SetW(8, 9);
    SetW(20, static_cast<uint32_t>(k.alpha));
    Frame();
    const auto base = std::find_if(drawn_.begin(), drawn_.end(), [](const Drawn& d) { return d.id == 5723; });
    ASSERT_NE(base, drawn_.end());
    EXPECT_EQ(Peek<uint32_t>(base->command + 48), k.colour) << k.alpha;
  }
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
  bool second_arms_event;  // the second routine arms event 40 as the panel leaves
};
const ShiftRow kShiftRows[] = {
    {&kSelaRuzareraBuild, 5741, true},    {&kSelaNormalBuild, 5741, false},
    {&kTamoRuzareraBuild, 5741, true},    {&kTamoNormalBuild, 5741, true},
    {&kAmbrelRuzareraBuild, 5757, false}, {&kAmbrelNormalBuild, 5757, false},
    {&kVostikRuzareraBuild, 5739, false}, {&kVostikNormalBuild, 5739, false},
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

TEST_P(ChoicePromptBuildTest, TheSecondRoutineArmsItsEventAsThePanelLeaves) {
  SetW(8, 3);
  SetW(40, 1);
  Frame(sym::ChoicePromptRoutineB);
  Frame(sym::ChoicePromptRoutineA);
  const std::vector<xrt::testkit::RecordedCall> armed = CallsOf(sym::ArmOneShotEvent);
  ASSERT_EQ(armed.size(), GetParam().second_arms_event ? 1u : 0u);
  if (!armed.empty()) {
    EXPECT_EQ(armed[0].r[0], 40u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ChoicePromptBuildTest, ::testing::ValuesIn(kShiftRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
