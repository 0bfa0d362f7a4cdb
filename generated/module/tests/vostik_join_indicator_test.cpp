// The fourth character's join indicator of a player slot: the three-sprite
// prompt or the lone wait label, hidden by the stage state word or the
// stored header's option byte; the join button's event and continue
// counting (held at 9); the continue countdown's restart on a trigger
// change while a player waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/screens/status_overlay.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnit = 0x10000;
// These 44 bytes are eleven words; the last of them, at +40, holds the stage's address, and the
// panels follow directly after it.
constexpr uint32_t kSharedSize = 44;  // the overlay block's words before the panels
constexpr uint32_t kStageState = 1844;
constexpr uint32_t kHideByte = 19;

// Stands in for the three routines that UpdateJoinPrompt reaches, so a test sees which sprites and
// events one step produced. The overlay, stage, ships and layouts are plain zeroable blocks filled
// by offset, and the player records lie inside the stage block.
class VostikJoinIndicator : public ModuleTest {
 protected:
  VostikJoinIndicator() : ModuleTest(kVostikNormalBuild) {
    overlay_ = Alloc(320);
    stage_ = Alloc(4000);
    Poke<uint32_t>(overlay_ + kSharedSize - 4, stage_);
    for (uint32_t n = 0; n < 2; ++n) {
      ships_[n] = Alloc(512);
      Poke<uint8_t>(Player(n) + 1, static_cast<uint8_t>(n));
      Poke<uint32_t>(Player(n) + 128, ships_[n]);
      const uint32_t layout = Alloc(24);
      // Player 0's prompt is anchored at x 50 and player 1's at 190, both at y 200. The expected
      // sprite positions are offsets from these anchors.
      Poke<int32_t>(layout + 16, (50 + 140 * static_cast<int32_t>(n)) * kUnit);
      Poke<int32_t>(layout + 20, 200 * kUnit);
      SetWord(sym::JoinPromptLayouts, layout, n);
    }
    // Only the handle stored at stage +12 gets event_running_ as its answer. A lookup with another
    // handle reads as no event, so a wrong handle makes the "event runs" case fail.
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = ctx.r3 == kJob ? event_running_ : 0;
    });
    Poke<uint32_t>(stage_ + 12, kJob);
    RegisterRoutine(ThisImage(), sym::RecordPlayerEvent, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6)});
      ctx.r3 = 0;
    });
  }
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
  };
  uint32_t Player(uint32_t n) { return stage_ + (n == 0 ? 1448u : 1644u); }
  // Two panels of 136 bytes after the 44 shared ones end at 316, inside the 320 bytes allocated
  // for the overlay.
  uint32_t Panel(uint32_t n) { return overlay_ + kSharedSize + 136 * n; }
  // The released state still sets a bit, 0x4000, so code that took any nonzero pad word for a
  // press would fail the "shown" case.
  void Press(uint32_t n, bool pressed) {
    Poke<uint32_t>(Addr(sym::PadStates) + 88 * n + 8, pressed ? 0x8000 : 0x4000);
  }
  // Clearing first means that drawn_ and events_ describe this one step, even inside a loop over
  // cases.
  void Step(uint32_t n) {
    drawn_.clear();
    events_.clear();
    Call(sym::UpdateJoinPrompt, Player(n), overlay_);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  static constexpr uint32_t kJob = 44;
  uint32_t overlay_ = 0, stage_ = 0;
  uint32_t ships_[2] = {};
  uint32_t event_running_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> events_;
};

TEST_F(VostikJoinIndicator, ThePromptShowsUnlessHiddenAndTheButtonRecordsTheEvent) {
  struct Case {
    std::string name;
    uint32_t state;
    uint8_t hide;
    bool pressed;
    size_t sprites, events;
  };
  // Drawing and the button are gated separately: state 1 removes the sprites but still accepts a
  // press, while state 2 and the hide byte stop both.
  const Case cases[] = {
      {"shown", 0, 0, false, 3, 0},          {"shown, pressed", 0, 0, true, 3, 1},
      {"state 1 hides, pressed", 1, 0, true, 0, 1}, {"state 2 ignores the button", 2, 0, true, 0, 0},
      {"hide byte", 0, 1, true, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(stage_ + kStageState, k.state);
    Poke<uint8_t>(Addr(sym::StoredHeader) + kHideByte, k.hide);
    Press(1, k.pressed);
    // Starts at 1 so that the check at the end of the loop can tell a press, which clears this
    // word, from a step that leaves it alone.
    Poke<uint32_t>(Panel(1), 1);
    // The ids advance by 3 and not by 0x13 = 19, so the 0x10 bit must not reach the sprite number.
    Poke<uint16_t>(Panel(1) + 28, 0x13);  // frame 3
    Step(1);
    ASSERT_EQ(drawn_.size(), k.sprites);
    if (k.sprites != 0) {
      // Player 1's middle sprite is his own; the outer two are shared.
      EXPECT_EQ(Ids(), (std::vector<uint32_t>{5368 + 3, 5447 + 3, 5384 + 3}));
      // Measured from the anchor (190, 200), the sprites stand at (-20, +4), (-16, -4) and (+16,
      // -4).
      EXPECT_EQ(drawn_[0].x, 170 * kUnit);
      EXPECT_EQ(drawn_[0].y, 204 * kUnit);
      EXPECT_EQ(drawn_[1].x, 174 * kUnit);
      EXPECT_EQ(drawn_[1].y, 196 * kUnit);
      EXPECT_EQ(drawn_[2].x, 206 * kUnit);
      EXPECT_EQ(drawn_[2].y, 196 * kUnit);
      for (const Drawn& d : drawn_) EXPECT_EQ(d.layer, 248u);
    }
    EXPECT_EQ(events_.size(), k.events);
    if (k.events != 0) {
      EXPECT_EQ(events_[0], 1u);
    }
    EXPECT_EQ(Peek<uint32_t>(Panel(1)), k.events != 0 ? 0u : 1u);
  }
}

TEST_F(VostikJoinIndicator, ThePressCountsContinuesUpToNineAndGivesAWaitingOtherHisFirst) {
  struct Case {
    std::string name;
    uint32_t continues;
    bool other_present;
    uint32_t other_continues;
    uint32_t continues_after, other_after;
  };
  // The other player's count is raised only from 0 and only when his record's first byte says he
  // is present: 0 becomes 1, but 4 stays 4.
  const Case cases[] = {
      {"first", 0, false, 0, 1, 0},
      {"held at nine", 9, false, 0, 9, 0},
      {"eight to nine", 8, false, 0, 9, 0},
      {"other joined without continues", 2, true, 0, 3, 1},
      {"other joined with continues", 2, true, 4, 3, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(Player(0) + 28, k.continues);
    Poke<uint8_t>(Player(1), k.other_present ? 1 : 0);
    Poke<uint32_t>(Player(1) + 28, k.other_continues);
    Press(0, true);
    Step(0);
    EXPECT_EQ(events_, (std::vector<uint32_t>{0}));
    EXPECT_EQ(Peek<uint32_t>(Player(0) + 28), k.continues_after);
    EXPECT_EQ(Peek<uint32_t>(Player(1) + 28), k.other_after);
  }
  // Held for many frames the count stays at 9.
  Poke<uint32_t>(Player(0) + 28, 0);
  // The pad word is still pressed from the last case and each step counts it again, so the count
  // climbs to 9 in nine steps and the other eleven must leave it there.
  for (int frame = 0; frame < 20; ++frame) Step(0);
  EXPECT_EQ(Peek<uint32_t>(Player(0) + 28), 9u);
}

TEST_F(VostikJoinIndicator, WhileAnEventRunsOnlyTheWaitLabelShows) {
  struct Case {
    std::string name;
    uint32_t running, pending, state;
    size_t sprites;
  };
  // A running event and a pending one have the same effect, each tested with the other at 0.
  // States 1 and 2 then hide the wait label as well.
  const Case cases[] = {
      {"event runs", 1, 0, 0, 1},
      {"event pending", 0, 1, 0, 1},
      {"state 1", 1, 0, 1, 0},
      {"state 2", 0, 1, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    event_running_ = k.running;
    // This word's offset depends on the build, hence the shift taken from the descriptor.
    Poke<uint32_t>(stage_ + 308 - kVostikNormalBuild.late_words_shift, k.pending);
    Poke<uint32_t>(stage_ + kStageState, k.state);
    Poke<uint16_t>(Panel(0) + 28, 0x25);  // frame 5
    Press(0, true);
    Step(0);
    ASSERT_EQ(drawn_.size(), k.sprites);
    if (k.sprites != 0) {
      EXPECT_EQ(drawn_[0].id, 5511u + 5);
      // The wait label is drawn at the anchor itself, without the offsets that the three prompt
      // sprites have.
      EXPECT_EQ(drawn_[0].x, 50 * kUnit);
      EXPECT_EQ(drawn_[0].y, 200 * kUnit);
      EXPECT_EQ(drawn_[0].layer, 248u);
    }
    // The button is down in every case here, so an empty list shows that the event blocks the
    // press, not just the prompt.
    EXPECT_TRUE(events_.empty());
  }
}

TEST_F(VostikJoinIndicator, ATriggerChangeRestartsTheCountdownOnlyWhileAPlayerWaits) {
  struct Case {
    std::string name;
    bool waits;
    uint32_t state;
    uint32_t seen, trigger;
    bool restarts;
  };
  // The seen word follows the trigger only when the countdown restarts. With nobody waiting it
  // stays at 1 against a trigger of 2, so the change is still there to be noticed once a player
  // waits.
  const Case cases[] = {
      {"changed", true, 0, 1, 2, true},
      {"unchanged", true, 0, 2, 2, false},
      {"nobody waits", false, 0, 1, 2, false},
      {"state 2 still watches", true, 2, 1, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The waiting word is set on player 1 while slot 0 is stepped, and the countdown bytes checked
    // are on player 0's ship: the wait of the other player is enough.
    Poke<uint32_t>(Player(1) + 140, k.waits ? 1 : 0);
    Poke<uint32_t>(stage_ + kStageState, k.state);
    Poke<uint32_t>(Panel(0) + 4, k.seen);
    SetWord(sym::PressCount, k.trigger);
    // Zeroed for each case, as the bytes 9, 90, 90 left by an earlier restart would otherwise hide
    // a missing one.
    for (uint32_t i = 0; i < 3; ++i) Poke<uint8_t>(ships_[0] + 364 + i, 0);
    Press(0, false);
    Step(0);
    EXPECT_EQ(Peek<uint32_t>(Panel(0) + 4), k.restarts ? k.trigger : k.seen);
    EXPECT_EQ(Peek<uint8_t>(ships_[0] + 364), k.restarts ? 9 : 0);
    EXPECT_EQ(Peek<uint8_t>(ships_[0] + 365), k.restarts ? 90 : 0);
    EXPECT_EQ(Peek<uint8_t>(ships_[0] + 366), k.restarts ? 90 : 0);
  }
}

}  // namespace
}  // namespace orvane::module
