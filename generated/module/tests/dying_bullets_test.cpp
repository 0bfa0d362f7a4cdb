// The enemy bullets' cancels and dying step: the cancel's selectors and
// frames, the start of dying (with the release of the hit entry), the hit
// routine, the burst's frames and effect, the number's flight, fade and
// count-up, and one bullet's life through the manager's frames.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/bullet_manager_fixture.h"

namespace orvane::module {
namespace dying_bullets_test {

class DyingBulletsTest : public BulletManagerTest {
 protected:
  DyingBulletsTest() {
    Reset();
    Configure(2, 1);
  }
  gp<LiveBullet> NewBullet(int32_t x = 0x400000, int32_t y = 0x400000) {
    return gp<LiveBullet>(Call<uint32_t>(sym::CreateBullet, kKind, x, y, 0u, 0u, 0u, 0u));
  }
  uint32_t Step(gp<LiveBullet> b) { return Call<uint32_t>(sym::UpdateDyingBullet, b.address()); }
  // A number bullet at (x, y) with the players' positions.
  gp<LiveBullet> NumberBullet(int32_t shown, int32_t target, int32_t fade) {
    const gp<LiveBullet> b = NewBullet();
    Call(sym::SetBulletDying, b.address(), 3u, 0u);
    b->number_mode = 1;
    b->vx = 0;
    b->vy = 0;
    b->shown_number = shown;
    b->number_target = target;
    b->number_fade = fade;
    b->number_hold = 0;
    b->number_flight = 0;
    return b;
  }
  void PlacePlayer(uint32_t k, int32_t x, int32_t y) {
    Player(k).x() = x;
    Player(k).y() = y;
  }
};

TEST_F(DyingBulletsTest, TheRequestWordsSelectorsPickTheEffectAndItsPlayer) {
  const uint32_t R = Player(0).address();
  struct Case {
    uint32_t record, selector_a;
    int32_t selector_b;
    int32_t kind;
    uint32_t argument;
  };
  for (const Case& k : {Case{R, 1, 40, 1, 0}, Case{R, 1, 39, 0, 0}, Case{R, 0, 40, 0, 0}, Case{R, 1, 0, 0, R},
                        Case{R, 1, -50, 0, 0}, Case{0, 1, 40, 0, 0}, Case{0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << k.record << " " << k.selector_a << " " << k.selector_b);
    const gp<LiveBullet> b = NewBullet();
    Call(sym::SetRequestWord, 10u, k.record, k.selector_a, k.selector_b);
    EXPECT_EQ(b->state, kBulletDying);
    EXPECT_EQ(b->effect_kind, k.kind);
    EXPECT_EQ(b->effect_argument.get(), k.argument);
    EXPECT_EQ(Manager()->cancel_countdown.get(), 10);
    EXPECT_EQ(Manager()->cancel_value.get(), k.kind);
  }
}

TEST_F(DyingBulletsTest, ACancelRunsOnceAtOnceAndOnceEachFrameOfItsCountdown) {
  Call(sym::CancelBulletsSilentlyFor, 2u);
  EXPECT_EQ(Manager()->cancel_value.get(), -1);
  // Bullets requested while it runs die in the frame that makes them,
  // before their start routine.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    Request(0x400000, 0x400000, 0, 0);
    Frame();
    const std::vector<gp<LiveBullet>> list = Active();
    ASSERT_FALSE(list.empty());
    const bool cancelled = frame < 2;
    EXPECT_EQ(list.back()->state, cancelled ? kBulletDying : kBulletLive);
    if (cancelled) {
      EXPECT_EQ(list.back()->effect_kind, -1);
    }
  }
  EXPECT_EQ(Manager()->cancel_countdown.get(), 0);
  EXPECT_EQ(started_.size(), 1u);

  Call(sym::CancelBulletsSilently);
  EXPECT_EQ(Manager()->cancel_countdown.get(), 8);
  // Dying and free bullets are left as they are; nothing without a manager.
  const uint32_t dying = Tally(kDyingBulletTally);
  Call(sym::ApplyRequestWord, 4u, 0u);
  EXPECT_EQ(Tally(kDyingBulletTally), dying);
  SetWord(sym::BulletManagerPtr, 0);
  Call(sym::SetRequestWord, 10u, 0u, 0u, 0u);
  Call(sym::CancelBulletsSilently);
  Call(sym::ApplyRequestWord, 4u, 0u);
}

TEST_F(DyingBulletsTest, ABulletStartsDyingAndGivesUpItsHitEntry) {
  const gp<LiveBullet> b = NewBullet();
  b->sprite_mode = 3000;
  b->frame = 5;
  b->timer = 9;
  const uint32_t entry = b->hit_entry;
  Call(sym::SetBulletDying, b.address(), 0x1FEu, 0x4444u);
  EXPECT_EQ(b->state, kBulletDying);
  EXPECT_EQ(b->sprite.get(), 3000);
  EXPECT_EQ(b->frame, 0);
  EXPECT_EQ(b->timer, 1);
  EXPECT_EQ(b->timer_reload, 1);
  EXPECT_EQ(b->effect_kind, -2);
  EXPECT_EQ(b->effect_argument.get(), 0x4444u);
  EXPECT_EQ(b->hit_entry.get(), 0u);
  EXPECT_EQ(Tally(kDyingBulletTally), 1u);
  EXPECT_EQ(Queued(), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry);
  EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 0u);

  // With the release queue full the entry is switched off all the same.
  const gp<LiveBullet> c = NewBullet();
  const uint32_t second = c->hit_entry;
  SetWord(sym::HitRemovalCount, 3000);
  Call(sym::SetBulletDying, c.address(), 0u, 0u);
  EXPECT_EQ(Queued(), 3000u);
  EXPECT_EQ(gp<HitEntry>(second)->enabled.get(), 0u);
  EXPECT_EQ(c->hit_entry.get(), 0u);
  EXPECT_EQ(c->state, kBulletDying);
}

TEST_F(DyingBulletsTest, AHitStopsTheBulletOnlyWithItsFlag) {
  for (uint32_t flags : {0x400u, 0x3FFu}) {
    SCOPED_TRACE(flags);
    const gp<LiveBullet> b = NewBullet();
    b->vx = 0x40001;
    b->vy = -0x40001;
    const uint32_t message = Words({flags});
    EXPECT_EQ(Call<uint32_t>(sym::BulletHitRoutine, message, 0u, b.address()), 1u);
    EXPECT_EQ(b->state, kBulletDying);
    EXPECT_EQ(b->effect_kind, -1);
    const int32_t x = b->x, y = b->y;
    Step(b);
    const bool stopped = flags & 0x400;
    EXPECT_EQ(b->x.get(), stopped ? x : x + 0x20000);
    EXPECT_EQ(b->y.get(), stopped ? y : y - 0x20000);
  }
}

TEST_F(DyingBulletsTest, TheBurstPlaysSixteenFramesAndSpawnsAtFrameTwelve) {
  for (int32_t kind : {7, -1}) {
    SCOPED_TRACE(kind);
    spawned_.clear();
    drawn_.clear();
    const gp<LiveBullet> b = NewBullet();
    b->vx = 0x20000;
    b->vy = 0;
    b->sprite_mode = 500;
    b->layer = -3;
    Call(sym::SetBulletDying, b.address(), static_cast<uint32_t>(kind), 0x5555u);
    std::vector<uint32_t> frames;
    int steps = 0;
    while (Step(b) != 0) {
      ASSERT_LT(++steps, 40);
      frames.push_back(drawn_.back().id - 500);
      EXPECT_EQ(drawn_.back().layer, -3);
      EXPECT_EQ(drawn_.back().x, b->x.get());
    }
    // Frame 0 for one step, frames 1 to 15 for two each; freed where 16
    // would begin.
    std::vector<uint32_t> expected = {0};
    for (uint32_t f = 1; f <= 15; ++f) expected.insert(expected.end(), {f, f});
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(b->x.get(), 0x400000 + 32 * 0x10000);
    if (kind < 0) {
      EXPECT_TRUE(spawned_.empty());
      continue;
    }
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_EQ(spawned_[0].kind, 7);
    EXPECT_EQ(spawned_[0].layer, 140u);
    EXPECT_EQ(spawned_[0].argument, 0x5555u);
    EXPECT_EQ(spawned_[0].kind_word, 7u);
    EXPECT_EQ(spawned_[0].layer_word, 140u);
    // Spawned in the step where frame 12 begins, the 24th.
    EXPECT_EQ(spawned_[0].x, 0x400000 + 24 * 0x10000);
    EXPECT_EQ(spawned_[0].y, 0x400000);
  }
}

TEST_F(DyingBulletsTest, ANumberFliesSpawnsItsEffectThenFades) {
  PlacePlayer(0, 0x7000000, 0x7000000);  // far away: the fade step stays 16
  const gp<LiveBullet> b = NumberBullet(5, 5, 40);
  b->vx = 0x10000;
  b->number_flight = 2;
  b->number_hold = 1;
  b->effect_kind = -1;
  struct Expected {
    uint32_t result;
    int32_t fade, hold;
    size_t spawned;
  };
  // Step 1: the flight counts down to 1 and the hold ends; step 2: the
  // flight ends and the effect spawns (its kind not tested); from then on the
  // fade falls by 16 a step.
  const Expected steps[] = {{1, 40, 0, 0}, {1, 24, 0, 1}, {1, 8, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}};
  for (const Expected& e : steps) {
    EXPECT_EQ(Step(b), e.result);
    EXPECT_EQ(b->number_fade.get(), e.fade);
    EXPECT_EQ(b->number_hold.get(), e.hold);
    EXPECT_EQ(spawned_.size(), e.spawned);
  }
  EXPECT_EQ(spawned_[0].kind, -1);
  EXPECT_EQ(spawned_[0].argument, 0u);
  EXPECT_EQ(spawned_[0].x, 0x400000 + 2 * 0x10000);
}

TEST_F(DyingBulletsTest, TheNearestPlayersDistancePicksTheFadeAndHold) {
  struct Case {
    int32_t dx, dy;
    uint32_t step;
    int32_t fade_after_hold;
    bool hold_ended;
  };
  // The distance is max + min / 2: (0x300000, 0x200000) is 0x400000.
  const Case cases[] = {
      {0x300000, 0x1FFFFE, 32, 256, true}, {0x300000, 0x200000, 28, 256, true},  {0x7FFFFF, 0, 28, 256, true},
      {0x800000, 0, 24, 256, false},       {0, -0xBFFFFF, 24, 256, false},       {0xC00000, 0, 20, 256, false},
      {0xFFFFFF, 0, 20, 256, false},       {0x1000000, 0, 16, 0x1000000, false}, {-0x1100000, 0, 16, 0x1100000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << " " << k.dy);
    const gp<LiveBullet> b = NumberBullet(1, 1, 0x7FFFFFFF);
    b->number_hold = 9;
    PlacePlayer(0, b->x + k.dx, b->y + k.dy);
    EXPECT_EQ(Call<uint32_t>(sym::GetNumberFadeStep, b.address()), k.step);
    Call(sym::HoldNumberNearPlayer, Player(0).address(), b.address());
    EXPECT_EQ(b->number_fade.get(), k.fade_after_hold);
    EXPECT_EQ(b->number_hold.get(), k.hold_ended ? 0 : 9);
  }

  // With two players the one handled last decides the step.
  const gp<LiveBullet> b = NumberBullet(1, 1, 256);
  present_[1] = true;
  PlacePlayer(0, b->x, b->y);
  PlacePlayer(1, b->x + 0xC00000, b->y);
  EXPECT_EQ(Call<uint32_t>(sym::GetNumberFadeStep, b.address()), 20u);
}

TEST_F(DyingBulletsTest, TheNumberIsDrawnPlaceByPlaceAndCountsUp) {
  PlacePlayer(0, 0x7000000, 0x7000000);
  struct Case {
    int32_t value;
    std::vector<uint32_t> ids;
    std::vector<int32_t> places;  // x of each sprite, in 8-pixel places from the bullet
  };
  for (const Case& k : {Case{7, {0, 8}, {2, 3}}, Case{1024, {0, 2, 1, 3, 5}, {-1, 0, 1, 2, 3}},
                        Case{90, {0, 10, 1}, {1, 2, 3}}, Case{0, {}, {}}}) {
    SCOPED_TRACE(k.value);
    drawn_.clear();
    const gp<LiveBullet> b = NumberBullet(k.value, k.value, 256);
    Call(sym::DrawBulletNumber, b.address());
    ASSERT_EQ(drawn_.size(), k.ids.size());
    for (size_t i = 0; i < drawn_.size(); ++i) {
      EXPECT_EQ(drawn_[i].id, k.ids[i]);
      EXPECT_EQ(drawn_[i].x, b->x + k.places[i] * 0x80000);
      EXPECT_EQ(drawn_[i].y, b->y.get());
      EXPECT_EQ(drawn_[i].layer, 154);
      EXPECT_EQ(Peek<uint32_t>(drawn_[i].command + 48), 0x707070u);
      EXPECT_EQ(Peek<uint32_t>(drawn_[i].command),
                kHeader);  // opaque: no fade bits
    }
  }
  EXPECT_EQ(Tally(kFlaggedSpriteTally), 0u);

  // Fading: the fade bits and one flagged sprite each.
  drawn_.clear();
  const gp<LiveBullet> faded = NumberBullet(7, 7, 0x1C0);
  Call(sym::DrawBulletNumber, faded.address());
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 0x02230000u | 0xC000u);
  EXPECT_EQ(Tally(kFlaggedSpriteTally), 2u);

  // From 1 toward 100, a fifth of the way and one more each drawn frame.
  const gp<LiveBullet> counting = NumberBullet(1, 100, 256);
  std::vector<int32_t> shown;
  for (int i = 0; i < 17; ++i) {
    shown.push_back(counting->shown_number);
    Call(sym::DrawBulletNumber, counting.address());
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 21, 37, 50, 61, 69, 76, 81, 85, 89, 92, 94, 96, 97, 98, 99, 100}));
  EXPECT_EQ(counting->shown_number.get(), 100);
}

TEST_F(DyingBulletsTest, BeyondFiveHundredAndOneNumbersAFrameTheRestWait) {
  PlacePlayer(0, 0x7000000, 0x7000000);
  const gp<LiveBullet> b = NumberBullet(1, 100, 256);
  SetWord(sym::BulletNumberCount, 500);
  Call(sym::DrawBulletNumber, b.address());
  EXPECT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(WordAt(sym::BulletNumberCount), 501u);
  drawn_.clear();
  Call(sym::DrawBulletNumber, b.address());
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(b->shown_number.get(), 21);
  // The manager's frame starts the count again, and the number is drawn in
  // its dying step.
  Frame();
  EXPECT_EQ(WordAt(sym::BulletNumberCount), 1u);
  EXPECT_EQ(b->shown_number.get(), 37);
}

// One bullet's life: requested in a pattern, made and started, updated,
// cancelled for a player, its burst played out and its effect spawned, and
// freed back into the ring.
TEST_F(DyingBulletsTest, ABulletLivesFromItsRequestToItsRelease) {
  Reset();
  Configure(2, 1);
  const uint32_t r = Request(0x500000, 0x500000, 0, 128);
  ASSERT_NE(r, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetShotWays, r, 3u, 16u), 1u);
  Frame();
  std::vector<gp<LiveBullet>> list = Active();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(Tally(kCreatedBulletTally), 3u);
  EXPECT_EQ(Tally(kLiveBulletTally), 3u);
  EXPECT_EQ(WordAt(sym::BulletRingTake), 3u);
  for (const gp<LiveBullet>& b : list) {
    b->vx = 0;
    b->vy = 0;
  }

  Frame();
  EXPECT_EQ(list[1]->state, kBulletLive);
  const uint32_t entry = list[1]->hit_entry;

  Call(sym::SetRequestWord, 0u, Player(0).address(), 0u, 0u);
  EXPECT_EQ(Tally(kDyingBulletTally), 3u);
  EXPECT_EQ(Queued(), 3u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 1), entry);
  EXPECT_EQ(list[1]->effect_argument.get(), Player(0).address());

  int frames = 0;
  while (Manager()->count != 0) {
    ASSERT_LT(++frames, 40);
    Frame();
  }
  EXPECT_EQ(frames, 32);
  ASSERT_EQ(spawned_.size(), 3u);
  EXPECT_EQ(spawned_[1].kind, 0);
  EXPECT_EQ(spawned_[1].argument, Player(0).address());
  EXPECT_EQ(Manager()->head.get(), 0u);
  EXPECT_EQ(Manager()->tail.get(), 0u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(RingSlot(k), list[k].address());
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 3u);
  EXPECT_EQ(Queued(), 3u);  // the dying bullets had given their entries up
}

}  // namespace dying_bullets_test
}  // namespace orvane::module
