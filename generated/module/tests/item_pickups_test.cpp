/*
 * Drives the item pool's pickup routines one call at a time and checks what they leave in guest
 * memory and in the logs of the doubled sprite, score, sound and event routines. A hit raises the
 * player's level or pays points, gives up the item's list entry and hands the item to an effect,
 * whose step routine the later tests call until it returns 0. The tests share one item, player and
 * ship laid out by the fixture class, so those that loop over rows must reset state between hits.
 * The last suite repeats the library-dependent checks for each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/item_fixture.h"

namespace orvane::module::item_pickups_test {
namespace {

// Positions are 16.16 fixed point, so 50 * kPixel is 50 whole pixels and 0x8000 is half a pixel.
constexpr int32_t kPixel = 0x10000;
// Byte offset into the ship block for the default build; the parameterised test at the end picks
// other offsets for some libraries.
constexpr uint32_t kShipStopWord = 1892;

class ItemPickupTest : public ItemTest {
 protected:
  // Writes the item's fields directly instead of using PlaceItem, so the pool's in-use count stays
  // as it was and no step routine is set at +148. The tests call the routines themselves and don't
  // run the pool.
  explicit ItemPickupTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ItemTest(build) {
    item = Item(3);
    Poke<uint8_t>(item, 1);
    Poke<int32_t>(item + 12, 50 * kPixel);
    Poke<int32_t>(item + 16, 60 * kPixel);
    Poke<uint32_t>(item + 20, 180);
    Poke<uint32_t>(item + 140, block());
    entry = GiveListEntry(item);
    player = block() + Build().player_block_a;
    ship = Alloc(4096);
    Poke<uint32_t>(player + Build().player_game_block, ship);
    // The hit routines take the collecting player from the third word of the hit information, and
    // the ship is then reached through that player's block.
    hit = Words({0, 0, player});
  }
  uint32_t Hit(CodeSymbol routine) { return Call<uint32_t>(routine, hit, 0u, item); }
  // Requires exactly one score call, credited to this player, so the call log must be cleared
  // before each hit. With no call logged it returns 0 after the failure is recorded, which avoids
  // indexing an empty list.
  uint32_t Points() {
    const auto scores = CallsOf(sym::AddScoreB);
    EXPECT_EQ(scores.size(), 1u);
    if (scores.empty()) return 0;
    EXPECT_EQ(scores[0].r[0], player);
    return static_cast<uint32_t>(scores[0].r[1]);
  }
  uint32_t item = 0, entry = 0, player = 0, ship = 0, hit = 0;
};

// ---- Hits ------------------------------------------------------------------

TEST_F(ItemPickupTest, EachHitCollectsTheItemForThePlayer) {
  // The level before the hit picks the reward. An aimed item at level 5 gives level 6, 500 points
  // and the pickup effect; at 6 the level stays and 100000 points are paid with the bonus display.
  // Bouncing A jumps straight from 2 to 7, while bouncing B climbs one level at a time, and going
  // from 6 to 7 still pays the ordinary 500.
  const struct {
    const char* name;
    CodeSymbol hit;
    uint8_t level_a, level_b;  // the player's +6 and +7 before
    uint8_t after_a, after_b;
    uint32_t points;
    CodeSymbol effect;
    uint32_t sub_type_or_value;
    size_t sounds_b, sounds_c;
  } kRows[] = {
      {"fixed", sym::FixedItemHit, 0, 0, 0, 0, 0, sym::PickupEffectStep, 3, 0, 1},
      {"aimed to the top", sym::AimedItemHit, 5, 0, 6, 0, 500, sym::PickupEffectStep, 2, 0, 0},
      {"aimed at the top", sym::AimedItemHit, 6, 0, 6, 0, 100000, sym::BonusScoreEffectStep, 100000, 1, 0},
      {"bouncing A below the top", sym::BouncingItemHitA, 0, 2, 0, 7, 1000, sym::PickupEffectStep, 1, 1, 0},
      {"bouncing A at the top", sym::BouncingItemHitA, 0, 7, 0, 7, 10000, sym::BonusScoreEffectStep, 10000, 1, 0},
      {"bouncing B below the top", sym::BouncingItemHitB, 0, 3, 0, 4, 500, sym::PickupEffectStep, 0, 1, 0},
      {"bouncing B to the top", sym::BouncingItemHitB, 0, 6, 0, 7, 500, sym::PickupEffectStep, 0, 1, 0},
      {"bouncing B at the top", sym::BouncingItemHitB, 0, 7, 0, 7, 10000, sym::BonusScoreEffectStep, 10000, 1, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    // The previous row's hit left the item at 255 with no list entry, so each row re-arms both.
    // Emptying the release stack makes slot 0 this row's entry.
    Poke<uint8_t>(item, 1);
    entry = GiveListEntry(item);
    SetReleased(0);
    Poke<uint8_t>(player + 6, row.level_a);
    Poke<uint8_t>(player + 7, row.level_b);
    ClearCalls();
    EXPECT_EQ(Hit(row.hit), 0u);
    EXPECT_EQ(Peek<uint8_t>(player + 6), row.after_a);
    EXPECT_EQ(Peek<uint8_t>(player + 7), row.after_b);
    // The fixed item adds to a capped count and pays no score, so Points() would fail for it.
    if (Addr(row.hit) == Addr(sym::FixedItemHit)) {
      ASSERT_EQ(CallsOf(sym::AddCappedCount).size(), 1u);
      EXPECT_EQ(CallsOf(sym::AddCappedCount)[0].r[0], player);
      EXPECT_TRUE(CallsOf(sym::AddScoreB).empty());
      EXPECT_EQ(CallsOf(sym::PushSoundCommandC)[0].r[1], 113u);
    } else {
      EXPECT_EQ(Points(), row.points);
    }
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), row.sounds_b);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), row.sounds_c);
    // The item is finished and runs its effect; its entry is given up.
    EXPECT_EQ(Peek<uint8_t>(item), 255u);
    EXPECT_EQ(Peek<uint32_t>(item + 148), Addr(row.effect));
    // The two effects keep their parameter in different places: a 16-bit sub-type at +72 for the
    // pickup effect, a 32-bit value at +4 for the bonus display.
    if (Addr(row.effect) == Addr(sym::PickupEffectStep)) {
      EXPECT_EQ(Peek<uint16_t>(item + 72), row.sub_type_or_value);
    } else {
      EXPECT_EQ(Peek<uint32_t>(item + 4), row.sub_type_or_value);
    }
    // Giving an entry up takes three writes: the item forgets its pointer, the entry's live word
    // goes to 0, and the entry is pushed on the release stack.
    EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    EXPECT_EQ(Released(), 1u);
    EXPECT_EQ(ReleasedEntry(0), entry);
  }
}

// Both levels lie below the top of 6, so without the stop word they would rise. The points are
// paid all the same.
TEST_F(ItemPickupTest, TheShipsStopWordHoldsTheAimedLevel) {
  Poke<uint32_t>(ship + kShipStopWord, 1);
  for (uint8_t level : {2, 5}) {
    Poke<uint8_t>(player + 6, level);
    ClearCalls();
    Hit(sym::AimedItemHit);
    EXPECT_EQ(Peek<uint8_t>(player + 6), level);
    EXPECT_EQ(Points(), 500u);
  }
}

TEST_F(ItemPickupTest, AnItemHitTwiceInOnePassGivesItsEntryUpOnce) {
  // Set up as the pool does, then hit twice the way the list's hit test
  // calls an entry: its routine with the hit information and its argument.
  Call(sym::SetupBouncingItemB, item);
  ASSERT_EQ(list_entries.size(), 1u);
  const uint32_t listed = list_entries[0];
  GuestContext c = Guest();
  for (int pass = 0; pass < 2; ++pass) {
    // Calls through the routine and argument that the setup stored in the entry at +32 and +36, so
    // this also checks that the setup filled them in correctly.
    EXPECT_EQ(c.Call<uint32_t>(Peek<uint32_t>(listed + 32), hit, 0u, Peek<uint32_t>(listed + 36)), 0u);
  }
  // The second hit finds no entry: nothing is written or queued for it.
  EXPECT_EQ(Peek<uint32_t>(listed + 8), 0u);
  EXPECT_EQ(ReleasedEntry(0), listed);
  EXPECT_EQ(Released(), 1u);
  EXPECT_EQ(Peek<uint8_t>(item), 255u);
  // Only the release is guarded against a second hit: the reward is given both times, taking the
  // level from 0 to 2.
  EXPECT_EQ(Peek<uint8_t>(player + 7), 2u);
}

// With no room to push, the count must stay at its limit rather than run past the stack, yet the
// entry is still switched off and forgotten by the item.
TEST_F(ItemPickupTest, AHitWithTheReleaseStackFullStillSwitchesTheEntryOff) {
  FillReleaseStack();
  Hit(sym::AimedItemHit);
  EXPECT_EQ(Released(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
}

TEST_F(ItemPickupTest, TheHitsRaiseTheirEventOnceTheGameHasMoreEvents) {
  // An event is signalled only if the count is greater than its number, events are enabled and its
  // hold word is 0. Event 21 therefore needs a count of at least 22.
  const struct {
    const char* name;
    CodeSymbol hit;
    uint32_t event, count, enabled, hold;
    bool signals, pends;
  } kRows[] = {
      {"aimed", sym::AimedItemHit, 21, 22, 1, 0, true, false},
      {"bouncing A", sym::BouncingItemHitA, 20, 21, 1, 0, true, false},
      {"bouncing B", sym::BouncingItemHitB, 19, 20, 1, 0, true, false},
      {"a count equal to the event", sym::AimedItemHit, 21, 21, 1, 0, false, false},
      {"events disabled", sym::AimedItemHit, 21, 40, 0, 0, false, false},
      {"the event held", sym::BouncingItemHitB, 19, 40, 1, 1, false, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    SetWord(sym::OneShotCount, row.count);
    SetWord(sym::OneShotEnabled, row.enabled);
    // Each event owns two consecutive words: the hold word at 2 * event and the pending word after
    // it. A held event sets the pending word to 1 in place of signalling.
    SetWord(sym::OneShotKeys, row.hold, 2 * row.event);
    SetWord(sym::OneShotKeys, 0, 2 * row.event + 1);
    ClearCalls();
    Hit(row.hit);
    const auto signals = CallsOf(sym::SignalOneShotEvent);
    EXPECT_EQ(signals.size(), row.signals ? 1u : 0u);
    if (row.signals) {
      EXPECT_EQ(signals[0].r[0], row.event);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * row.event + 1), row.pends ? 1u : 0u);
  }
  // The fixed item raises none.
  SetWord(sym::OneShotCount, 40);
  SetWord(sym::OneShotEnabled, 1);
  ClearCalls();
  Hit(sym::FixedItemHit);
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
}

// ---- Effects ---------------------------------------------------------------

TEST_F(ItemPickupTest, TheEffectsLeaveTowardTheFartherSideAtARandomSpeed) {
  const struct {
    int32_t x;
    uint16_t angle;
  } kRows[] = {{0x77FFFF, 128}, {0x780000, 384}};
  // 0x780000 is 120 pixels, the first x that turns the effect the other way. With 512 angle units
  // to a turn, 128 and 384 are opposite directions.
  for (const auto& row : kRows) {
    for (CodeSymbol start : {sym::StartPickupEffect, sym::StartBonusScoreEffect}) {
      Poke<int32_t>(item + 12, row.x);
      // The seed is copied before the start routine advances it, so Draw predicts the same random
      // value. r & 6 is 0, 2, 4 or 6, which makes the speed 14, 18, 22 or 26.
      uint32_t seed = WordAt(sym::RandomSeed);
      const uint32_t r = Draw(seed);
      EXPECT_EQ(Call<uint32_t>(start, item, 1u), 1u);
      EXPECT_EQ(Peek<uint16_t>(item + 34), row.angle);
      EXPECT_EQ(Peek<uint16_t>(item + 32), 2 * ((r & 6) + 7));
      EXPECT_EQ(Peek<uint32_t>(item + 84), 5u);
      EXPECT_EQ(Peek<uint32_t>(item + 88), 255u);
    }
  }
}

TEST_F(ItemPickupTest, ThePickupEffectDrawsItsLayersAndEndsAfter53Frames) {
  // Table: frame e has common piece 2 and sub-type piece 1 for frames below 30,
  // common piece 20 after.
  const uint32_t table = Addr(sym::PickupEffectTable);
  // Each of the 53 frames has one signed byte per layer naming a piece, and a piece is an x, y
  // pair of signed bytes, so piece 2 starts at byte 4 of its group.
  for (uint32_t e = 0; e < 53; ++e) {
    Poke<int8_t>(table + 48 + 192 + e, static_cast<int8_t>(e < 30 ? 2 : 20));
    Poke<int8_t>(table + 48 + 248 + e, 1);
  }
  Poke<int8_t>(table + 4, -3);           // common piece 2: (-3, 7)
  Poke<int8_t>(table + 5, 7);
  Poke<int8_t>(table + 48 + 96 + 2, 4);  // layer B piece 1: (4, -2)
  Poke<int8_t>(table + 48 + 96 + 3, -2);
  Call(sym::StartPickupEffect, item, 1u);
  Poke<uint16_t>(item + 32, 0);  // no motion: only the drift
  const uint32_t blend = BlendCount();
  EXPECT_EQ(Call<uint32_t>(sym::PickupEffectStep, item), 1u);
  EXPECT_EQ(Peek<int32_t>(item + 16), 60 * kPixel + 0x8000);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, 3949u);
  EXPECT_EQ(sprites[0].x, 47 * kPixel);
  // The 15 pixels are the piece's own 7 plus a fixed 8; the second layer adds 3 to its -2, giving
  // 1. The half pixel is this step's drift, applied before drawing.
  EXPECT_EQ(sprites[0].y, 60 * kPixel + 0x8000 + 15 * kPixel);
  // The double's 0x11 must survive, since the blend bits are ORed in. Alpha sits in bits 8 to 15:
  // three quarters of the fade for the common layer, here 191, and the full 255 for the other.
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command), 0x11u | 0x2230000u | (3 * 255 / 4) << 8);
  EXPECT_EQ(sprites[1].id, 3924u);
  EXPECT_EQ(sprites[1].x, 54 * kPixel);
  EXPECT_EQ(sprites[1].y, 60 * kPixel + 0x8000 + 1 * kPixel);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command), 0x11u | 0x2230000u | 255u << 8);
  EXPECT_EQ(BlendCount(), blend + 2);
  EXPECT_EQ(Peek<uint32_t>(item + 40), 1u);
  EXPECT_EQ(Peek<uint32_t>(item + 88), 249u);

  // A sub-type past the four draws the common layer alone.
  Poke<uint16_t>(item + 72, 4);
  sprites.clear();
  Call(sym::PickupEffectStep, item);
  EXPECT_EQ(sprites.size(), 1u);

  // Two steps have already run. The loop leaves out the call that returns 0, hence the + 1 below,
  // and the limit of 100 stops a step that never ends from hanging the test.
  int calls = 2;
  while (Call<uint32_t>(sym::PickupEffectStep, item) != 0 && calls < 100) ++calls;
  EXPECT_EQ(calls + 1, 53);
  EXPECT_EQ(Peek<uint32_t>(item + 40), 53u);
  // At 6 a step, 255 is used up on the 43rd step, so the last ten would go below zero without the
  // clamp.
  EXPECT_EQ(Peek<uint32_t>(item + 88), 0u);  // the fade stops at 0
}

TEST_F(ItemPickupTest, TheScoreDigitsSkipLeadingZerosButKeepTheirPlaces) {
  // Sprite ids are 144 plus the digit. Six places, 8 pixels apart, start at the item's x of 50:
  // 507 has three leading zeros, so its first digit lands at 50 + 3 * 8 = 74. Its inner zero is
  // drawn, while a value of 0 draws nothing.
  const struct {
    uint32_t value, t;
    std::vector<uint32_t> ids;
    int32_t first_x;
    uint32_t colour;
  } kRows[] = {
      {10000, 0, {145, 144, 144, 144, 144}, 58 * kPixel, 0xFFFF00},
      {100000, 2, {145, 144, 144, 144, 144, 144}, 50 * kPixel, 0x808080},
      {507, 1, {149, 144, 151}, 74 * kPixel, 0xFFFF00},
      {0, 0, {}, 0, 0},
  };
  Poke<uint32_t>(item + 88, 0x1C8);  // its low byte is the alpha
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.value);
    Poke<uint32_t>(item + 4, row.value);
    SetWord(sym::StageFrameCounter, row.t);
    sprites.clear();
    Call(sym::DrawScoreDigits, item);
    std::vector<uint32_t> ids;
    for (const Sprite& s : sprites) ids.push_back(s.id);
    EXPECT_EQ(ids, row.ids);
    if (ids.empty()) continue;
    for (size_t k = 0; k < sprites.size(); ++k) {
      EXPECT_EQ(sprites[k].x, row.first_x + static_cast<int32_t>(k) * 8 * kPixel);
      EXPECT_EQ(Peek<uint32_t>(sprites[k].command), 0x11u | 0x2230000u | 0xC8u << 8);
      EXPECT_EQ(Peek<uint32_t>(sprites[k].command + 48), row.colour);
    }
  }
}

TEST_F(ItemPickupTest, TheBonusDisplayComesInBlinksAndFadesOut) {
  Call(sym::StartBonusScoreEffect, item, 10000u);
  Poke<uint16_t>(item + 32, 0);
  std::vector<uint8_t> phases;
  int calls = 0;
  size_t last_draws = 0;
  for (; calls < 1000; ++calls) {
    sprites.clear();
    if (Call<uint32_t>(sym::BonusScoreEffectStep, item) == 0) break;
    last_draws = sprites.size();
    const uint8_t phase = Peek<uint8_t>(item + 1);
    // Records only changes of phase, so the expected list proves the order and that no phase is
    // returned to.
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
  }
  EXPECT_EQ(phases, (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_TRUE(sprites.empty());  // the last call draws nothing
  EXPECT_EQ(last_draws, 5u);
  EXPECT_LT(calls, 1000);
  // Phase 2 fades by 21 a step for its 12 steps.
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(item + 88)), 255 - 21 * 12);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(item + 84)), -1);
}

// ---- A row per library -----------------------------------------------------

class ItemPickupBuildTest : public ItemPickupTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ItemPickupBuildTest() : ItemPickupTest(*GetParam()) {}
};

// The event count of 40 is above the aimed item's event 21, so a missing signal here comes from
// the library and not from the count.
TEST_P(ItemPickupBuildTest, SpritesEventsAndShipWordsAreTheLibrarys) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool events = library == "orvane_sela_ruzarera" || library.find("tamo") != std::string::npos;
  const uint32_t stop = ambrel ? 2164 : library.find("tamo") != std::string::npos ? 1884
                                    : library.find("vostik") != std::string::npos ? 1868
                                                                                  : 1892;
  SetWord(sym::OneShotCount, 40);
  SetWord(sym::OneShotEnabled, 1);
  Poke<uint32_t>(ship + stop, 1);
  Poke<uint8_t>(player + 6, 3);
  Hit(sym::AimedItemHit);
  EXPECT_EQ(Peek<uint8_t>(player + 6), 3u);  // held by the library's own stop word
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), events ? 1u : 0u);

  // The near word the fixed item's hit clears.
  const uint32_t near = block() + 1848 - Build().late_words_shift;
  Poke<uint32_t>(near, 1);
  Hit(sym::FixedItemHit);
  EXPECT_EQ(Peek<uint32_t>(near), GetParam()->item_near_screen_word ? 0u : 1u);

  sprites.clear();
  // The fixed hit above has already started the pickup effect, so one step is enough to draw. The
  // sprite ids of one library run 16 higher than the others'.
  Call(sym::PickupEffectStep, item);
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites[0].id, ambrel ? 3963u : 3947u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ItemPickupBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::item_pickups_test
