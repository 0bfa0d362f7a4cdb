// The fourth character's score items: the homing items' frames (the
// distances at which they start homing and tremble, the glow level, the
// single sprite), the pop-up's count-up, and a counted item's touch, which
// turns it into a fading number flying to the player's corner or, while
// another number is on its way, removes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "generated/module/effects/score_items.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/effect_manager_fixture.h"

namespace orvane::module {
namespace {

// Runs the item routines with the search, the random numbers and the drawing under the test's
// control. The search stub reports `nearest` as the distance, and each draw is kept with its
// command so that the words written to it afterwards can be read back.
class VostikScoreItemTest : public EffectManagerTest {
 protected:
  VostikScoreItemTest() : EffectManagerTest(kVostikNormalBuild) {
    // The entry carries the address of a box at +28, so code that follows that word finds real
    // memory.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = Alloc(40), box = Alloc(100);
      Poke<uint32_t>(entry + 28, box);
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // A fresh command is returned, not 0, because the item code sets header bits and a colour on
      // it after the draw call. Header() and Colour() read these once the update is over.
      const uint32_t command = NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      random_requests.push_back(static_cast<uint32_t>(ctx.r3));
      // A constant 0 makes the tremble predictable, and the logged argument still shows which
      // range was asked for.
      ctx.r3 = 0;
    });
    // The search: the nearest player (player 1) at `nearest`.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t*) {
      const EffectRecord r(static_cast<uint32_t>(ctx.r5));
      r->nearest_distance = nearest;
      r.target_player() = 1;
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AimItemAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    for (const CodeSymbol neighbour : {sym::AddScore, sym::PushSoundCommandB}) RegisterRoutine(ThisImage(), neighbour);
  }

  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t command;
  };

  EffectRecord NewItem(CodeSymbol init) {
    const EffectRecord r(Spawn());
    EXPECT_EQ(Call<uint32_t>(init, r.address()), 1u);
    return r;
  }
  // Both lists are emptied here, so they must be checked before the next Run, also when that one
  // is for another item.
  uint32_t Run(CodeSymbol update, const EffectRecord& r) {
    sprites.clear();
    random_requests.clear();
    return Call<uint32_t>(update, r.address());
  }
  uint32_t Header(const Sprite& s) { return Peek<uint32_t>(s.command); }
  uint32_t Colour(const Sprite& s) { return Peek<uint32_t>(s.command + 48); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  std::vector<Sprite> sprites;
  std::vector<uint32_t> random_requests;
  int32_t nearest = 0x1400000;
};

// ---- Homing items ------------------------------------------------------------

struct HomingRow {
  const char* name;
  CodeSymbol init, update;
  int32_t distance;
  int32_t glow_before;
  // Expected: homing, the reload, the glow level, the distance kept, the
  // random draws (0 none, else per offset).
  bool homes;
  int32_t reload;
  int32_t glow;
  // On a near frame this is not the distance the search gave: the update writes 320.0 back. Homing
  // and far frames keep the search's value.
  int32_t distance_after;
  size_t randoms;
  uint32_t random_range;
};

constexpr int32_t kFar = 0x1400000;  // 320.0

TEST_F(VostikScoreItemTest, HomingItemsHomeTrembleAndGlowByDistance) {
  // Both limits are inclusive: kind A homes up to 64.0 and is near up to 112.0, kind B up to 48.0
  // and 96.0. The 0x400001 row is one unit past the first limit. The glow gains 2 on a near frame
  // and is held at 128 (127 + 2 gives 128), loses 1 on a far frame down to 0, and goes straight to
  // 0 when homing starts.
  const HomingRow rows[] = {
      {"A at 64.0 homes", sym::InitItemKindA, sym::UpdateItemKindA, 0x400000, 50, true, 0, 0, 0x400000, 0, 0},
      {"A just past 64.0 is near", sym::InitItemKindA, sym::UpdateItemKindA, 0x400001, 50, false, 0, 52, kFar, 2, 3},
      {"A near holds its glow at 128", sym::InitItemKindA, sym::UpdateItemKindA, 0x700000, 127, false, 0, 128, kFar,
       2, 3},
      {"A past 112.0 is far", sym::InitItemKindA, sym::UpdateItemKindA, 0x700001, 50, false, 1, 49, 0x700001, 0, 0},
      {"A far glow stops at 0", sym::InitItemKindA, sym::UpdateItemKindA, kFar, 0, false, 1, 0, kFar, 0, 0},
      {"B at 48.0 homes", sym::InitItemKindB, sym::UpdateItemKindB, 0x300000, 50, true, 0, 0, 0x300000, 0, 0},
      {"B just past 48.0 is near", sym::InitItemKindB, sym::UpdateItemKindB, 0x300001, 50, false, 0, 52, kFar, 2, 1},
      {"B past 96.0 is far", sym::InitItemKindB, sym::UpdateItemKindB, 0x600001, 50, false, 1, 49, 0x600001, 0, 0},
  };
  for (const HomingRow& row : rows) {
    SCOPED_TRACE(row.name);
    const EffectRecord r = NewItem(row.init);
    r->jitter_countdown = 0;  // kind A trembles on this frame
    // No row expects 5, so the 0 or 1 checked below must come from the update.
    r->anim_reload = 5;
    r.alpha() = row.glow_before;
    nearest = row.distance;
    EXPECT_EQ(Run(row.update, r), 1u);
    EXPECT_EQ(r->motion_state, row.homes ? 1 : 0);
    EXPECT_EQ(r->anim_reload, row.reload);
    EXPECT_EQ(r.alpha(), row.glow);
    EXPECT_EQ(r->nearest_distance, row.distance_after);
    // A trembling item draws twice, once for each axis, with range 3 for kind A and range 1 for
    // kind B.
    ASSERT_EQ(random_requests.size(), row.randoms);
    for (const uint32_t range : random_requests) EXPECT_EQ(range, row.random_range);
    if (row.homes) {
      EXPECT_EQ(r->speed, 80);
      EXPECT_EQ(r.layer(), 140);
    }
  }
}

TEST_F(VostikScoreItemTest, KindATremblesOnlyWhenItsCountdownRunsOutKindBEveryNearFrame) {
  const EffectRecord a = NewItem(sym::InitItemKindA);
  const EffectRecord b = NewItem(sym::InitItemKindB);
  // The countdown goes 2, 1, 0 over two quiet frames, the third finds it at 0, trembles and
  // reloads it, and the fourth is quiet again. This gives 0, 0, 2, 0 draws.
  a->jitter_countdown = 2;
  a->jitter_reload = 2;
  // 80.0 lies in the near band of both kinds: above 64.0 and 48.0, below 112.0 and 96.0.
  nearest = 0x500000;
  std::vector<size_t> a_draws, b_draws;
  for (int frame = 0; frame < 4; ++frame) {
    Run(sym::UpdateItemKindA, a);
    a_draws.push_back(random_requests.size());
    Run(sym::UpdateItemKindB, b);
    b_draws.push_back(random_requests.size());
  }
  EXPECT_EQ(a_draws, (std::vector<size_t>{0, 0, 2, 0}));
  EXPECT_EQ(b_draws, (std::vector<size_t>{2, 2, 2, 2}));
  // RandomInt gives 0: kind A trembles by -2.0, kind B by -1.0; the
  // offsets last the one frame.
  EXPECT_EQ(b->jitter_x, -kU);
  EXPECT_EQ(b->jitter_y, -kU);
  // The fourth frame was a quiet one for kind A, so the offset of the third has already been taken
  // back.
  EXPECT_EQ(a->jitter_x, 0);
}

TEST_F(VostikScoreItemTest, AHomingItemDrawsItsMainSpriteAloneAtTheView) {
  // Kind B draws kind A's sprites too: 827 + frame.
  {
    const EffectRecord b = NewItem(sym::InitItemKindB);
    b->motion_state = 1;
    b.target_player() = 1;
    b->anim_frame = 3;
    // With 5 frames still to run the picture does not advance, which keeps the id at 827 + 3.
    b->anim_countdown = 5;
    Run(sym::UpdateItemKindB, b);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].id, 830u);
  }
  const EffectRecord r = NewItem(sym::InitItemKindA);
  r->motion_state = 1;
  r.target_player() = 1;
  r->speed = 80;
  r->anim_frame = 3;
  r->anim_countdown = 5;
  r.layer() = 140;
  // The two view offsets differ, so swapped axes would show in the position checks.
  Poke<int32_t>(Addr(sym::PlayerBlock) + kVostikNormalBuild.view_offsets, 4 * kU);
  Poke<int32_t>(Addr(sym::PlayerBlock) + kVostikNormalBuild.view_offsets + 4, 6 * kU);
  const uint32_t flagged = Flagged();
  Run(sym::UpdateItemKindA, r);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 830u);
  // The item's position is read after the update, so the sprite is compared with where the item
  // stands at the end of the frame.
  EXPECT_EQ(sprites[0].x, r->x - 4 * kU);
  EXPECT_EQ(sprites[0].y, r->y - 6 * kU);
  EXPECT_EQ(sprites[0].layer, 140u);
  EXPECT_EQ(Colour(sprites[0]), 0x606060u);
  // Only these bits are required; others in the header may be set.
  EXPECT_EQ(Header(sprites[0]) & 0x2136000u, 0x2136000u);
  // Compared with the count taken just before the update, since kind B's draw above may already
  // have raised the tally.
  EXPECT_EQ(Flagged(), flagged + 1);

  // A player who may not score sends it back to drifting, at rest.
  Poke<uint32_t>(GameBlock(Addr(sym::PlayerBlock)).player(1).address() + kVostikNormalBuild.player_busy_word, 1);
  Run(sym::UpdateItemKindA, r);
  EXPECT_EQ(r->motion_state, 0);
  EXPECT_EQ(r->speed, 0);
}

// ---- The pop-up ----------------------------------------------------------------

TEST_F(VostikScoreItemTest, ThePopupCountsUpByAThirdThenFadesBySixteen) {
  // Each frame adds a third of what is left, rounded down, plus one: 10 left gives 4, 6 gives 3, 3
  // gives 2 and 1 gives 1. The added one is what lets the count reach its target.
  const EffectRecord r(Spawn());
  r.fade() = 40;
  r.shown_number() = 0;
  r.target_number() = 10;
  std::vector<int32_t> shown, fades;
  std::vector<uint32_t> results;
  for (int frame = 0; frame < 6; ++frame) {
    results.push_back(Run(sym::DrawValuePopup, r));
    shown.push_back(r.shown_number());
    fades.push_back(r.fade());
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{4, 7, 9, 10, 10, 10}));
  // The fade starts in the same frame in which the number arrives, the fourth, and the last step
  // from 8 is held at 0 instead of going to -8.
  EXPECT_EQ(fades, (std::vector<int32_t>{40, 40, 40, 24, 8, 0}));
  // The result turns to 0 in the frame where the fade reaches 0.
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
}

// ---- A counted item's touch ------------------------------------------------------

struct CountTouchRow {
  const char* name;
  int32_t guard;
  uint32_t player;
  bool flies;
  int32_t x, heading, mirrored;
};

TEST_F(VostikScoreItemTest, ACountedItemFliesToItsPlayersCornerUnlessANumberIsOnItsWay) {
  // The two corners mirror each other: the headings 264 and 248 lie 8 to either side of 256, and
  // only player 1's number has the mirrored flag.
  const CountTouchRow rows[] = {
      {"player 0 flies left", 0, 0, true, 8 * kU, 264, 0},
      {"player 1 flies right", 0, 1, true, 181 * kU, 248, 1},
      {"a number on its way", 2, 0, false, 0, 0, 0},
  };
  for (const CountTouchRow& row : rows) {
    SCOPED_TRACE(row.name);
    Manager().collect_guard() = row.guard;
    const PlayerBlock p = Player(row.player);
    p->number = static_cast<int32_t>(row.player);
    p.item_value() = 100;
    const EffectRecord r(Spawn());
    r->in_use = 1;
    r.sprite_entry() = NewHitEntry();
    r.target_number() = 7;
    r.pickup_mode() = 16;
    r->motion_state = 1;
    const uint32_t report = Alloc(32);
    // Word +8 of the report names who touched the item; the value is taken from that player.
    Poke<uint32_t>(report + 8, p.address());
    EXPECT_EQ(Call<uint32_t>(sym::CollectDrainItem, report, 0u, r.address()), 0u);

    // The item's pickup mode of 16 is the amount taken, 100 - 16 = 84. This happens on both paths,
    // so an item removed because of the guard still costs the player its value.
    EXPECT_EQ(p.item_value(), 84);
    EXPECT_EQ(r->value, 84);
    EXPECT_EQ(Peek<uint32_t>(r.sprite_entry() + 8), 0u);
    if (!row.flies) {
      // Removal is marked by -1 in in_use, and the guard stays as it was for the number already
      // flying.
      EXPECT_EQ(r->in_use, -1);
      EXPECT_EQ(Manager().collect_guard(), row.guard);
      continue;
    }
    EXPECT_EQ(r->in_use, 1);
    EXPECT_EQ(r->motion_state, 0);
    EXPECT_EQ(r->anim_frame, 0);
    EXPECT_EQ(r->anim_countdown, 0);
    EXPECT_EQ(r->anim_reload, 1);
    EXPECT_EQ(r.layer(), 140);
    EXPECT_EQ(r->speed, 56);
    // The field that held the amount 16 is reused here, so the subtraction has to come before this
    // write.
    EXPECT_EQ(r.pickup_mode(), 1);
    EXPECT_EQ(r.alpha(), 240);
    EXPECT_EQ(r->x, row.x);
    EXPECT_EQ(r->y, 262 * kU);
    EXPECT_EQ(r->heading, row.heading);
    EXPECT_EQ(r.mirrored(), row.mirrored);
    EXPECT_EQ(r.fly_off(), 1);
    // Taking flight raises the guard from 0 to 3, whereas the removed item left it alone.
    EXPECT_EQ(Manager().collect_guard(), 3);
    // The record stays in use and only its routine is exchanged, so the same record lives on as
    // the flying number.
    EXPECT_EQ(r.routine(), Addr(sym::UpdateFlyingValue));
  }
}

}  // namespace
}  // namespace orvane::module
