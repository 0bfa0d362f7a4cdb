/*
 * Checks how the player choice screen behaves over time: its set-up, states, input, countdown,
 * offsets and the picks it writes back. The timeline tests count frames from Init, so an event is
 * pinned to an exact frame. Run drives pad 0 from a script, notes the sound commands and hands
 * each finished frame to a callback. Input is set before a frame and state is read after it. Tests
 * with several rows share one fixture between them, and each row calls Init to begin again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "generated/module/tests/player_choice_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kUp = 0x01, kDown = 0x02, kConfirm = 0x10;

TEST_F(PlayerChoiceTest, InitClearsTheWorkAreaWindsTheSlidesAndHooksItsEntry) {
  // The fill is non-zero so that a field Init leaves uncleared shows up, and 0xC20 bytes reach
  // past the last work area offset the fixture names.
  std::vector<uint8_t> junk(0xC20, 0xAB);
  std::memcpy(base() + W(), junk.data(), junk.size());
  Poke<uint8_t>(Block(0) + 10, 5);
  Poke<uint8_t>(Block(1) + 10, 6);
  Init(1);

  EXPECT_EQ(Field(kState), 0);
  EXPECT_EQ(Field(kPlayerMode), 1);
  for (uint32_t offset : {kCountdown, kCountdown - 4, kCountdownFrames}) EXPECT_EQ(Field(offset), 60);
  EXPECT_EQ(Field(kOffsets + 16), 0);
  EXPECT_EQ(Field(kTrails), 0);
  EXPECT_EQ(Pick(0), 0);
  EXPECT_EQ(Pick(1), 0);
  // Each slide is wound out and left idle: (steps, angle, speed step, delay).
  const uint32_t expected[5][4] = {{24, 384, 10, 1}, {24, 128, 10, 2}, {16, 256, 32, 0}, {16, 256, 36, 1},
                                   {16, 256, 40, 2}};
  const auto inits = CallsOf(sym::InitMotionTrack);
  ASSERT_EQ(inits.size(), 5u);
  for (uint32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(inits[k].r[0], W() + kSlides + 36 * k);
    // Argument 0 is the slide's address, so the four values of the table are arguments 1 to 4.
    for (uint32_t a = 0; a < 4; ++a) EXPECT_EQ(static_cast<uint32_t>(inits[k].r[1 + a]), expected[k][a]);
    EXPECT_EQ(Peek<uint32_t>(W() + kSlides + 36 * k), 0u);
    EXPECT_EQ(Peek<int32_t>(W() + kSlides + 36 * k + 28), static_cast<int32_t>(expected[k][0]));
  }
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::ChoiceScreenFrame));
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::EmptyRoutineChoiceScreen));
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), W());

  // Ending the entry runs the empty routine, which leaves the work area be.
  Poke<int32_t>(W() + kState, 3);
  Call(sym::EmptyRoutineChoiceScreen, kKey, W());
  EXPECT_EQ(Field(kState), 3);

  // Without its entry on the list the work area is still set up.
  Poke<uint32_t>(node_ + 8, kKey + 1);
  // The node still holds the routines hooked by the first Init. They are zeroed so that the checks
  // below can tell that the second Init, finding 78 where it looks for 77, hooks nothing.
  Poke<uint32_t>(node_ + 12, 0);
  Poke<uint32_t>(node_ + 16, 0);
  Poke<int32_t>(game_ + 72, 2);
  Call(sym::ChoiceScreenInit, kKey, game_);
  EXPECT_EQ(Field(kPlayerMode), 2);
  EXPECT_EQ(Field(kState), 0);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), 0u);
}

// A frame of the screen as the timeline sees it.
struct TimelineRow {
  int frame;
  int32_t screen, player, countdown, selection, moving, list_offset, slide;
  uint32_t done;
  // Lets a whole row be compared at once; the printer below then names each value when a row
  // fails.
  bool operator==(const TimelineRow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TimelineRow& r) {
  return out << "frame " << r.frame << ": screen " << r.screen << ", player " << r.player << ", countdown "
             << r.countdown << ", selection " << r.selection << ", moving " << r.moving << ", list "
             << r.list_offset << ", slide " << r.slide << ", done " << r.done;
}

class PlayerChoiceTimelineTest : public PlayerChoiceTest {
 protected:
  TimelineRow Row(int frame) {
    return {frame,
            Field(kState),
            PlayerField(0, kPlayerState),
            Field(kCountdown),
            PlayerField(0, kSelection),
            PlayerField(0, kMoving),
            PlayerField(0, kListOffset),
            PlayerField(0, kSlidePosition),
            WordAt(sym::LeadInDoneFlags, 2)};
  }
  // Runs `frames` frames, giving pad 0 the buttons the script names for a
  // frame (held, pressed); returns the frames at which sounds were pushed.
  std::map<int, uint32_t> Run(int frames, const std::function<std::pair<uint32_t, uint32_t>(int)>& pads,
                              const std::function<void(int)>& after = {}) {
    // Frames are numbered from 1 in each call to Run, so the numbers match those since Init only
    // when Run follows it directly.
    std::map<int, uint32_t> sounds;
    for (int frame = 1; frame <= frames; ++frame) {
      const auto [held, pressed] = pads(frame);
      SetPad(0, held, pressed);
      // The call log grows from frame to frame, so a sound is noticed by the count rising.
      const size_t before = CallsOf(sym::PushSoundCommandB).size();
      Frame();
      const auto calls = CallsOf(sym::PushSoundCommandB);
      // One value is kept for a frame, the last one pushed, even if several were.
      if (calls.size() != before) sounds[frame] = static_cast<uint32_t>(calls.back().r[1]);
      if (after) after(frame);
    }
    return sounds;
  }
};

TEST_F(PlayerChoiceTimelineTest, OnePlayerMovesConfirmsAndSlidesOut) {
  SetActive(0, true);
  Init(1);
  std::map<int, TimelineRow> rows;
  const std::map<int, uint32_t> sounds = Run(
      112, [](int frame) -> std::pair<uint32_t, uint32_t> {
        // The screen takes a direction from the held word and the confirm from the pressed word,
        // so the two buttons sit in different halves of the pair.
        if (frame == 64) return {kDown, 0};
        if (frame == 80) return {0, kConfirm};
        return {0, 0};
      },
      [&](int frame) { rows[frame] = Row(frame); });
  // The rows below stand on both sides of each change. The countdown drops at frame 61 because its
  // frame counter starts at 60, reaches 0 in frame 60, and a unit ends in the frame after. Down at
  // 64 starts a move that ends at 74 with the list at -96 pixels.
  constexpr int32_t kSecond = -96 * kPixel;
  const TimelineRow expected[] = {
      {1, 1, 0, 60, 0, 0, 0, 0, 0},
      {33, 1, 0, 60, 0, 0, 0, 0, 0},
      {34, 2, 0, 60, 0, 0, 0, 0, 0},
      {57, 2, 0, 60, 0, 0, 0, 0, 0},
      {58, 3, 0, 60, 0, 0, 0, 0, 0},
      {59, 4, 0, 60, 0, 0, 0, 0, 0},
      {60, 4, 1, 60, 0, 0, 0, -32 * kPixel, 0},
      {61, 4, 2, 59, 0, 0, 0, -32 * kPixel, 0},
      {62, 4, 3, 59, 0, 0, 0, -28 * kPixel, 0},
      {63, 4, 4, 59, 0, 0, 0, -28 * kPixel, 0},
      {64, 4, 4, 59, 1, 1, 0, -28 * kPixel, 0},
      {73, 4, 4, 59, 1, 1, 0, -28 * kPixel, 0},
      {74, 4, 4, 59, 1, 0, kSecond, -28 * kPixel, 0},
      {80, 4, 5, 59, 1, 0, kSecond, -28 * kPixel, 0},
      {96, 4, 5, 59, 1, 0, kSecond, -28 * kPixel, 0},
      {97, 4, 5, 59, 1, 0, kSecond, -30 * kPixel, 0},
      {98, 5, 6, 59, 1, 0, kSecond, -32 * kPixel, 0},
      {99, 6, 6, 59, 1, 0, kSecond, -32 * kPixel, 0},
      {111, 6, 6, 59, 1, 0, kSecond, -32 * kPixel, 0},
      {112, 7, 6, 59, 1, 0, kSecond, -32 * kPixel, 1},
  };
  for (const TimelineRow& row : expected) EXPECT_EQ(rows[row.frame], row);
  EXPECT_EQ(sounds, (std::map<int, uint32_t>{{64, 0x41}, {80, 0x42}}));
  // In player mode 1 the one pick goes to both blocks.
  EXPECT_EQ(Pick(0), 1);
  EXPECT_EQ(Pick(1), 1);
  EXPECT_EQ(PickFlag(), 1u);
  // This word follows the countdown: 59 here, and 0 once the time is up in the time-up test.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageSequencerBlock) + 32), 59u);
  EXPECT_EQ(PlayerField(1, kPlayerState), 0);
  // The phase moves 6 a frame up to the outro, then 64.
  EXPECT_EQ(Field(0xBE8), (98 * 6 + 14 * 64) & 511);
  // The time-up never came.
  EXPECT_EQ(WordAt(sym::ChoiceTimeUpFlag), 0u);
}

TEST_F(PlayerChoiceTimelineTest, HeldDirectionsRepeatTwelveFramesAfterAMoveEnds) {
  struct Case {
    const char* name;
    uint32_t first, later;  // held at frame 64, then from frame 65 on
    std::map<int, uint32_t> sounds;
    int32_t selection;
  };
  // A move begun at 64 ends at 74, and a direction still held acts again at 74 + 12 = 86. There
  // are two entries, so down on entry 1 and up on entry 0 give neither a move nor a sound.
  for (const Case& k : {Case{"down held against the end", kDown, kDown, {{64, 0x41}}, 1},
                        Case{"down, then up held", kDown, kUp, {{64, 0x41}, {86, 0x41}}, 0},
                        Case{"up from the first entry", kUp, kUp, {}, 0}}) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    SetActive(0, true);
    Init(1);
    const auto sounds = Run(130, [&](int frame) -> std::pair<uint32_t, uint32_t> {
      if (frame < 64) return {0, 0};
      return {frame == 64 ? k.first : k.later, 0};
    });
    EXPECT_EQ(sounds, k.sounds);
    EXPECT_EQ(PlayerField(0, kSelection), k.selection);
    EXPECT_EQ(PlayerField(0, kMoving), 0);
    EXPECT_EQ(PlayerField(0, kListOffset), k.selection == 0 ? 0 : -96 * kPixel);
  }
}

TEST_F(PlayerChoiceTimelineTest, ASecondPlayerJoinsOnceAndRestartsTheCountdown) {
  SetActive(0, true);
  // Byte 1 of a player's block selects its pad. With pad 1 here, the confirm sent on pad 0 further
  // down does not reach player 1.
  Poke<int8_t>(Block(1) + 1, 1);
  Init(1);
  Run(70, [](int) { return std::pair<uint32_t, uint32_t>{0, 0}; });
  // The raised flag and the countdown of 12 are planted so that the join has something to undo.
  SetWord(sym::ChoiceTimeUpFlag, 1);
  Poke<int32_t>(W() + kCountdown, 12);
  SetActive(1, true);
  Frame();
  EXPECT_EQ(WordAt(sym::ChoiceTimeUpFlag), 0u);
  EXPECT_EQ(Field(kPlayerMode), 2);
  EXPECT_EQ(Field(kCountdown), 60);
  EXPECT_EQ(Field(kCountdownFrames), 60);
  // Player 1's portrait starts sliding in with both its flashes; player 0's
  // had started already.
  EXPECT_EQ(Peek<uint32_t>(W() + kSlides + 36), 1u);
  EXPECT_EQ(Field(kFlashes), 0);
  EXPECT_EQ(Field(kFlashes + 4), 255);
  EXPECT_EQ(Field(kFlashes + 12), 255);
  EXPECT_EQ(PlayerField(1, kPlayerState), 1);
  // Once only: the next frame counts on.
  Frame();
  // A join that fired again would have put 60 back.
  EXPECT_EQ(Field(kCountdownFrames), 59);
  // In player mode 2 a pick stays the player's own.
  Poke<uint8_t>(Block(1) + 10, 9);
  SetPad(0, 0, kConfirm);
  Frame();
  EXPECT_EQ(PlayerField(0, kConfirmed), 1);
  EXPECT_EQ(Pick(0), 0);
  EXPECT_EQ(Pick(1), 9);
  // Player 1 reads pad 1 when its block says so.
  SetPad(0, 0, 0);
  Poke<int8_t>(Block(1) + 1, 1);
  SetPad(1, kDown, 0);
  Frame();
  EXPECT_EQ(PlayerField(1, kSelection), 1);
}

TEST_F(PlayerChoiceTimelineTest, TheTimeUpConfirmsEveryPlayerThatCanTakeInput) {
  struct Case {
    const char* name;
    int time_up_at;  // the countdown's last unit ends in this frame
    int hold_down_at;
    int confirmed_at;
    uint8_t pick;
  };
  // A time-up does not cut a move short: down at 63 keeps player 0 moving through frame 73, so it
  // is confirmed at 74 with entry 1, while player 1 is taken at 64. A time-up in frame 1 waits
  // until 61, the frame after the players enter.
  for (const Case& k : {Case{"while choosing", 64, 0, 64, 0}, Case{"while a cursor moves", 64, 63, 74, 1},
                        Case{"before the players can choose", 1, 0, 61, 0}}) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    // The row before leaves the flag raised, which would confirm the players too early in this
    // one.
    SetWord(sym::ChoiceTimeUpFlag, 0);
    SetActive(0, true);
    SetActive(1, true);
    Poke<int8_t>(Block(1) + 1, 1);
    Init(2);
    std::map<uint32_t, int> confirmed_at;
    for (int frame = 1; frame <= 80; ++frame) {
      if (frame == k.time_up_at) {
        // With one unit left and its frame counter at 0, the frame about to run ends the
        // countdown.
        Poke<int32_t>(W() + kCountdown, 1);
        Poke<int32_t>(W() + kCountdownFrames, 0);
      }
      SetPad(0, frame == k.hold_down_at ? kDown : 0, 0);
      Frame();
      if (frame == k.time_up_at) {
        EXPECT_EQ(WordAt(sym::ChoiceTimeUpFlag), 1u);
        EXPECT_EQ(Field(kCountdown), 0);
        EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageSequencerBlock) + 32), 0u);
      }
      for (uint32_t i = 0; i < 2; ++i) {
        // Keeps the first frame alone. A player that is not confirmed within the 80 frames reads
        // as 0 in the checks below and fails them.
        if (PlayerField(i, kConfirmed) != 0 && !confirmed_at.contains(i)) confirmed_at[i] = frame;
      }
    }
    EXPECT_EQ(confirmed_at[0], k.confirmed_at);
    EXPECT_EQ(confirmed_at[1], k.time_up_at == 1 ? 61 : 64);
    EXPECT_EQ(Pick(0), k.pick);
    EXPECT_EQ(Pick(1), 0);
  }
}

TEST_F(PlayerChoiceTest, TheOffsetTablePlaysIntoTheOffsetsAndMovesTheCursors) {
  SetActive(0, true);
  Init(1);
  // Made of x and y pairs. The address is stored after Init, which clears it.
  const uint32_t table = Words({static_cast<uint32_t>(480 * kPixel), static_cast<uint32_t>(224 * kPixel),
                                static_cast<uint32_t>(3 * kPixel), static_cast<uint32_t>(-3 * kPixel)});
  Poke<uint32_t>(W() + kOffsets + 16, table);
  Frames(61);
  // Two pairs were played; the second sums to 0 and ends the table.
  EXPECT_EQ(Field(kOffsets + 4), 2);
  EXPECT_EQ(Field(kOffsets + 16), 0);
  EXPECT_EQ(Field(kOffsets + 8), 3 * kPixel);
  // The cursor lies at the windows' slide plus the scaled offsets: a
  // quarter of 3 x 320 / 480 and a half of -3 x 240 / 224 (toward zero).
  const int32_t slide_x = Peek<int32_t>(W() + kSlides + 72 + 20);
  const int32_t slide_y = Peek<int32_t>(W() + kSlides + 72 + 24);
  // 3 pixels are 196608; times 320 / 480 that is 131072, and a quarter of it is 32768, half a
  // pixel.
  EXPECT_EQ(PlayerField(0, kCursorX), slide_x + (3 * kPixel * 320 / 480) / 4 + 68 * kPixel);
  // -196608 * 240 / 224 is cut to -210651, and half of that to -105325. The order of the steps
  // matters, since each division drops its own remainder.
  EXPECT_EQ(PlayerField(0, kCursorY), slide_y + (-3 * kPixel * 240 / 224) / 2 + 172 * kPixel);
  // In scale mode 1 both are halved first.
  Poke<int32_t>(W() + kOffsets, 1);
  // The last pair's offsets outlive the table, so one more frame is enough to scale them anew: the
  // x part falls from 32768 to 16384.
  Frame();
  EXPECT_EQ(PlayerField(0, kCursorX),
            Peek<int32_t>(W() + kSlides + 92) + (3 * kPixel * 320 / 480 / 2) / 4 + 68 * kPixel);
}

// A row per library: which have the screen's start, where the picks land,
// the pick flag and the countdown's display.
class PlayerChoiceBuildTest : public PlayerChoiceTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PlayerChoiceBuildTest() : PlayerChoiceTest(*GetParam()) {}
};

TEST_P(PlayerChoiceBuildTest, RegistersItsRoutinesAndUsesItsPlayerBlocks) {
  const bool has_init = GetParam()->stage_lead_in == StageLeadInVersion::kThreeScreens;
  // The three libraries are named outright, so that a changed stage_lead_in value in a build's
  // description fails here.
  const bool without = GetParam() == &kSelaNormalBuild || GetParam() == &kAmbrelRuzareraBuild ||
                       GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(has_init, !without);
  EXPECT_EQ(ThisImage().RoutineOf(sym::ChoiceScreenInit) != nullptr, has_init);
  EXPECT_NE(ThisImage().RoutineOf(sym::ChoiceScreenFrame), nullptr);
  // These libraries have no routine for Init() to call, so the rest does not apply to them.
  if (!has_init) return;

  SetActive(0, true);
  Init(1);
  Frames(63);
  SetPad(0, kDown, 0);
  // Down is held through frame 80. The move ends at 74 and a repeat would come at 86, so the list
  // rests on entry 1 when the confirm arrives at 81.
  Frames(17);
  // A 7 beforehand shows that the single pick is really written over player 1's in player mode 1.
  Poke<uint8_t>(Block(1) + 10, 7);
  SetPad(0, 0, kConfirm);
  Frame();
  EXPECT_EQ(PlayerField(0, kConfirmed), 1);
  EXPECT_EQ(Pick(0), 1);
  EXPECT_EQ(Pick(1), 1);
  EXPECT_EQ(PickFlag(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageSequencerBlock) + 32), 59u);
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerChoiceBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
