// The player indicator step, in the fourth character's libraries (their join
// prompt) and in the first character's normal module (its status extras):
// the three-sprite prompt or the lone wait label, hidden by the stage state
// word or the stored header's option byte; the button's event and its count
// (held at 9); the continue countdown's restart on a trigger change while a
// player waits. The normal module lifts its wait label by its status display
// block's word +48 and shows a number while it is lifted, and runs the
// prompt, the button and the watch only while the record's word +144 is set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/screens/status_overlay.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnit = 0x10000;
constexpr uint32_t kHideByte = 19;

// Where each library keeps the step's words: its symbol, the block's words
// before the panels (the game block's address is the last of them), the
// stage state word, player record 0 and the records' stride, and whether it
// runs the common form (lift, number and the shown word +144).
struct IndicatorLibrary {
  const BuildDescriptor* build;
  CodeSymbol symbol;
  uint32_t shared_size, state_word, first_player, player_stride;
  bool common;
};
const IndicatorLibrary kLibraries[] = {
    {&kVostikNormalBuild, sym::UpdateJoinPrompt, 44, 1844, 1448, 196, false},
    {&kSelaNormalBuild, sym::DrawPlayerStatusExtras, 64, 3452, 1712, 868, true},
};

class PlayerIndicator : public ModuleTest, public ::testing::WithParamInterface<IndicatorLibrary> {
 protected:
  PlayerIndicator() : ModuleTest(*GetParam().build), l_(GetParam()) {
    overlay_ = Alloc(380);
    stage_ = Alloc(4000);
    Poke<uint32_t>(overlay_ + l_.shared_size - 4, stage_);
    for (uint32_t n = 0; n < 2; ++n) {
      ships_[n] = Alloc(512);
      Poke<uint8_t>(Player(n) + 1, static_cast<uint8_t>(n));
      Poke<uint32_t>(Player(n) + 128, ships_[n]);
      if (l_.common) Poke<uint32_t>(Player(n) + 144, 1);
      const uint32_t layout = Alloc(24);
      Poke<int32_t>(layout + 16, (50 + 140 * static_cast<int32_t>(n)) * kUnit);
      Poke<int32_t>(layout + 20, 200 * kUnit);
      SetWord(sym::JoinPromptLayouts, layout, n);
      const uint32_t score = Alloc(24);
      Poke<int32_t>(score + 8, (20 + 100 * static_cast<int32_t>(n)) * kUnit);
      Poke<int32_t>(score + 12, 30 * kUnit);
      SetWord(sym::PlayerPanelLayouts, score, n);
    }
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
  uint32_t Player(uint32_t n) const { return stage_ + l_.first_player + l_.player_stride * n; }
  // The player's 136-byte record R of the block, and its animation counter
  // (the panel's label frame: R +72, or R +92 in the normal module).
  uint32_t Record(uint32_t n) const { return overlay_ + 136 * n; }
  uint32_t Counter(uint32_t n) const { return overlay_ + l_.shared_size + 136 * n + 28; }
  void Press(uint32_t n, bool pressed) {
    Poke<uint32_t>(Addr(sym::PadStates) + 88 * n + 8, pressed ? 0x8000 : 0x4000);
  }
  void Step(uint32_t n) {
    drawn_.clear();
    events_.clear();
    Call(l_.symbol, Player(n), overlay_);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  static constexpr uint32_t kJob = 44;
  const IndicatorLibrary l_;
  uint32_t overlay_ = 0, stage_ = 0;
  uint32_t ships_[2] = {};
  uint32_t event_running_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> events_;
};

TEST_P(PlayerIndicator, ThePromptShowsUnlessHiddenAndTheButtonRecordsTheEvent) {
  struct Case {
    std::string name;
    uint32_t state;
    uint8_t hide;
    bool pressed;
    size_t sprites, events;
  };
  const Case cases[] = {
      {"shown", 0, 0, false, 3, 0},          {"shown, pressed", 0, 0, true, 3, 1},
      {"state 1 hides, pressed", 1, 0, true, 0, 1}, {"state 2 ignores the button", 2, 0, true, 0, 0},
      {"hide byte", 0, 1, true, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(stage_ + l_.state_word, k.state);
    Poke<uint8_t>(Addr(sym::StoredHeader) + kHideByte, k.hide);
    Press(1, k.pressed);
    Poke<uint32_t>(Record(1) + 44, 1);
    Poke<uint16_t>(Counter(1), 0x13);  // frame 3
    Step(1);
    ASSERT_EQ(drawn_.size(), k.sprites);
    if (k.sprites != 0) {
      // Player 1's middle sprite is his own; the outer two are shared.
      EXPECT_EQ(Ids(), (std::vector<uint32_t>{5368 + 3, 5447 + 3, 5384 + 3}));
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
    // The event clears R +44.
    EXPECT_EQ(Peek<uint32_t>(Record(1) + 44), k.events != 0 ? 0u : 1u);
  }
}

TEST_P(PlayerIndicator, ThePressCountsEventsUpToNineAndGivesAWaitingOtherHisFirst) {
  struct Case {
    std::string name;
    uint32_t count;
    bool other_present;
    uint32_t other_count;
    uint32_t count_after, other_after;
  };
  const Case cases[] = {
      {"first", 0, false, 0, 1, 0},
      {"held at nine", 9, false, 0, 9, 0},
      {"eight to nine", 8, false, 0, 9, 0},
      {"other joined without events", 2, true, 0, 3, 1},
      {"other joined with events", 2, true, 4, 3, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(Player(0) + 28, k.count);
    Poke<uint8_t>(Player(1), k.other_present ? 1 : 0);
    Poke<uint32_t>(Player(1) + 28, k.other_count);
    Press(0, true);
    Step(0);
    EXPECT_EQ(events_, (std::vector<uint32_t>{0}));
    EXPECT_EQ(Peek<uint32_t>(Player(0) + 28), k.count_after);
    EXPECT_EQ(Peek<uint32_t>(Player(1) + 28), k.other_after);
  }
  // Held for many frames the count stays at 9.
  Poke<uint32_t>(Player(0) + 28, 0);
  for (int frame = 0; frame < 20; ++frame) Step(0);
  EXPECT_EQ(Peek<uint32_t>(Player(0) + 28), 9u);
}

// The normal module's wait label rises by the status display block's word
// +48 and, only while that word is set, the number 0 shows at the side's
// score position (its last place: 9 x 7.0 on); the fourth character's label
// stays where it is, alone.
TEST_P(PlayerIndicator, WhileAnEventRunsOnlyTheWaitLabelShows) {
  struct Case {
    std::string name;
    uint32_t side, running, pending, state;
    int32_t lift;
    size_t sprites;
  };
  const Case cases[] = {
      {"event runs", 0, 1, 0, 0, 0, 1},
      {"event pending", 0, 0, 1, 0, 0, 1},
      {"state 1", 0, 1, 0, 1, 0, 0},
      {"state 2", 0, 0, 1, 2, 0, 0},
      {"lifted", 0, 1, 0, 0, 16 * kUnit, 1},
      {"side 1 lifted by the same word", 1, 1, 0, 0, 16 * kUnit, 1},
      {"lifted, state 1", 0, 1, 0, 1, 16 * kUnit, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    event_running_ = k.running;
    GameBlock(stage_).lead_in_started() = k.pending;
    Poke<uint32_t>(stage_ + l_.state_word, k.state);
    Poke<int32_t>(overlay_ + 48, k.lift);
    Poke<uint16_t>(Counter(k.side), 0x25);  // frame 5
    Press(k.side, true);
    Step(k.side);
    const bool lifted = l_.common && k.lift != 0;
    ASSERT_EQ(drawn_.size(), k.sprites + (lifted && k.sprites != 0 ? 1 : 0));
    if (k.sprites != 0) {
      EXPECT_EQ(drawn_[0].id, 5511u + 5);
      EXPECT_EQ(drawn_[0].x, (50 + 140 * static_cast<int32_t>(k.side)) * kUnit);
      EXPECT_EQ(drawn_[0].y, 200 * kUnit - (lifted ? k.lift : 0));
      EXPECT_EQ(drawn_[0].layer, 248u);
    }
    if (lifted && k.sprites != 0) {
      EXPECT_EQ(drawn_[1].id, 439u);
      EXPECT_EQ(drawn_[1].x, (20 + 100 * static_cast<int32_t>(k.side) + 63) * kUnit);
      EXPECT_EQ(drawn_[1].y, 30 * kUnit);
      EXPECT_EQ(drawn_[1].layer, 248u);
    }
    EXPECT_TRUE(events_.empty());
  }
}

// The normal module's record word +144 at 0 ends the step after the event
// branch: no prompt, no event, no watch; the fourth character has no such
// word.
TEST_P(PlayerIndicator, OnlyTheNormalModuleWaitsForTheShownWord) {
  Poke<uint32_t>(Player(0) + 144, 0);
  Poke<uint32_t>(Player(1) + 140, 1);
  Poke<uint32_t>(Record(0) + 48, 1);
  SetWord(sym::PressCount, 2);
  Press(0, true);
  Step(0);
  EXPECT_EQ(drawn_.size(), l_.common ? 0u : 3u);
  EXPECT_EQ(events_.size(), l_.common ? 0u : 1u);
  EXPECT_EQ(Peek<uint32_t>(Player(0) + 28), l_.common ? 0u : 1u);
  EXPECT_EQ(Peek<uint32_t>(Record(0) + 48), l_.common ? 1u : 2u);
  EXPECT_EQ(Peek<uint8_t>(ships_[0] + 364), l_.common ? 0 : 9);
  // The event branch still runs. In the normal module side 0's seen word
  // is the lift word as well: set, it lifts the label and shows the number.
  event_running_ = 1;
  Step(0);
  EXPECT_EQ(drawn_.size(), l_.common ? 2u : 1u);
}

TEST_P(PlayerIndicator, ATriggerChangeRestartsTheCountdownOnlyWhileAPlayerWaits) {
  struct Case {
    std::string name;
    uint32_t side;
    bool waits;
    uint32_t state;
    uint32_t seen, trigger;
    bool restarts;
    bool effect_record;
  };
  const Case cases[] = {
      {"changed", 0, true, 0, 1, 2, true, true},
      {"unchanged", 0, true, 0, 2, 2, false, true},
      {"nobody waits", 0, false, 0, 1, 2, false, true},
      {"state 2 still watches", 0, true, 2, 1, 2, true, true},
      {"side 1's own seen word", 1, true, 0, 1, 2, true, true},
      // Without an effect record (word +128 at 0) the trigger is still
      // noted, and no countdown is written (the bottom of guest memory,
      // where it would go, is not mapped).
      {"no effect record", 0, true, 0, 1, 2, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t ship = ships_[k.side];
    Poke<uint32_t>(Player(k.side) + 128, k.effect_record ? ship : 0);
    Poke<uint32_t>(Player(1) + 140, k.waits ? 1 : 0);
    Poke<uint32_t>(stage_ + l_.state_word, k.state);
    Poke<uint32_t>(Record(k.side) + 48, k.seen);
    SetWord(sym::PressCount, k.trigger);
    for (uint32_t i = 0; i < 3; ++i) Poke<uint8_t>(ship + 364 + i, 0);
    Press(k.side, false);
    Step(k.side);
    EXPECT_EQ(Peek<uint32_t>(Record(k.side) + 48), k.restarts ? k.trigger : k.seen);
    const bool written = k.restarts && k.effect_record;
    EXPECT_EQ(Peek<uint8_t>(ship + 364), written ? 9 : 0);
    EXPECT_EQ(Peek<uint8_t>(ship + 365), written ? 90 : 0);
    EXPECT_EQ(Peek<uint8_t>(ship + 366), written ? 90 : 0);
    Poke<uint32_t>(Player(k.side) + 128, ship);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PlayerIndicator, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<IndicatorLibrary>& info) {
                           return std::string(info.param.build->library);
                         });

}  // namespace
}  // namespace orvane::module
