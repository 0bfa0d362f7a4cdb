// The volley emitters: the tri-shot's rotating volleys through the firing
// family, the twin spread's pairs and the alternate fan's single bullets by
// direct request, their countdowns, the top edge, the reduced-fire gate and
// the fire hold.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace volley_emitters_test {

// Sets up emitters that move and face off zero, so a shot fired from the position before the move,
// or one that ignores the bullet's own angle, fails the comparisons.
class VolleyEmittersTest : public BulletKindsBTest {
 protected:
  VolleyEmittersTest() {
    bullet_->angle = 40;
    bullet_->vx = 0x1000;
    bullet_->vy = -0x2000;
  }
  // Emitter words: countdown, reload, count, spread, kind, speed, step,
  // mirror, mirror step, delay.
  void SetVolley(int32_t countdown, int32_t reload, int32_t count, int32_t spread, int32_t kind, int32_t speed,
                 int32_t step, int32_t mirror, int32_t mirror_step, int32_t delay) {
    const gp<BulletKindWords> w = Words();
    w->word_64 = countdown;
    w->word_68 = reload;
    w->word_72 = count;
    w->word_76 = spread;
    w->word_80 = kind;
    w->word_84 = speed;
    w->word_88 = step;
    w->word_92 = mirror;
    w->word_96 = mirror_step;
    w->word_100 = delay;
  }
  // The updates (1-based) on which the update fired or requested anything.
  std::vector<int> ShotUpdates(CodeSymbol update, int updates) {
    std::vector<int> shots;
    for (int n = 1; n <= updates; ++n) {
      const size_t before = fired_.size() + requested_.size();
      EXPECT_EQ(Run(update), 1u);
      if (fired_.size() + requested_.size() != before) shots.push_back(n);
    }
    return shots;
  }
  // Unsigned, to match the recorded argument words. Read after an update, it gives the position
  // the bullet has moved to, which is where its shots start.
  uint32_t X() { return static_cast<uint32_t>(bullet_->x.get()); }
  uint32_t Y() { return static_cast<uint32_t>(bullet_->y.get()); }
};

// --- Tri-shot ---------------------------------------------------------------

TEST_F(VolleyEmittersTest, TriShotKindsAndLayersFollowEachBulletsRotation) {
  struct Row {
    int32_t rotation;
    bool full;
    uint32_t kinds[3];
    int32_t layers[3];
  };
  // Wrapped at 512, rotation plus offset for rotation 300 gives 300, 470 and 128. The second is
  // nearest to zero and is the one with kind 135 and layer -1; the others get 136 and 2. Rotations
  // 128 and 384 put the first bullet exactly a quarter turn from zero on either side, and there it
  // already counts as one of the others.
  const std::vector<Row> rows = {
      {0, true, {135, 136, 136}, {-1, 2, 2}},
      {300, true, {136, 135, 136}, {2, -1, 2}},
      {300, false, {136, 135, 136}, {2, -1, 2}},
      {128, false, {136, 136, 135}, {2, 2, -1}},
      {384, true, {136, 135, 136}, {2, -1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.rotation << (row.full ? " full" : " reduced"));
    fired_.clear();
    SetFullFire(row.full);
    SetVolley(1, 0, 1, row.rotation, 136, -30, 16, 0, 0, 5);
    Run(sym::TriShotBulletUpdate);
    ASSERT_EQ(fired_.size(), 3u);
    // Thirds of a 512-step turn, rounded down.
    const int32_t offsets[3] = {0, 170, 340};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const Fired& f = fired_[k];
      // The direction is cut to 16 bits, not to one turn: rotation 300 sends the third bullet out
      // with 40 + 300 + 340 = 680.
      const uint32_t direction = (40 + row.rotation + offsets[k]) & 0xFFFF;
      const auto layer = static_cast<uint32_t>(row.layers[k]);
      // Reduced fire drops no tri-shot bullet. It only changes the firing routine, and with it the
      // argument list.
      if (row.full) {
        EXPECT_EQ(f.routine, Addr(sym::FireEnemyBulletVariant3));
        EXPECT_EQ(f.args, (std::vector<uint32_t>{kOwner, row.kinds[k], X(), Y(), static_cast<uint32_t>(-30), direction,
                                                 2, 21, 0, layer}));
      } else {
        EXPECT_EQ(f.routine, Addr(sym::FireEnemyBulletAccel));
        EXPECT_EQ(f.args, (std::vector<uint32_t>{kOwner, row.kinds[k], X(), Y(), static_cast<uint32_t>(-30), direction,
                                                 21, layer}));
      }
    }
    // The tri-shot counts its volleys upwards, while the twin spread and the fan count down to
    // zero.
    EXPECT_EQ(Words()->word_72.get(), 2);
    EXPECT_EQ(Words()->word_76.get(), (row.rotation + 16) & 511);
  }
}

TEST_F(VolleyEmittersTest, TriShotWithoutVolleysFiresNothingAndKeepsItsRotation) {
  // Count 0 switches the emitter off before the countdown is touched: after five updates the
  // countdown is still 1 and the rotation still 77.
  SetVolley(1, 0, 0, 77, 136, -30, 16, 0, 0, 0);
  EXPECT_TRUE(ShotUpdates(sym::TriShotBulletUpdate, 5).empty());
  EXPECT_EQ(Words()->word_76.get(), 77);
  EXPECT_EQ(Words()->word_64.get(), 1);
  EXPECT_EQ(Words()->word_72.get(), 0);
}

TEST_F(VolleyEmittersTest, TriShotCountsVolleysAndTurnsThePatternWithinATurn) {
  SetFullFire(true);
  SetVolley(3, 2, 1, 500, 136, -30, 16, 0, 0, 0);
  // The countdown of 3 delays the first volley to update 3, then the reload of 2 spaces the rest.
  // Three steps of 16 take the rotation from 500 to 548, which wraps to 36.
  EXPECT_EQ(ShotUpdates(sym::TriShotBulletUpdate, 7), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(Words()->word_72.get(), 4);
  EXPECT_EQ(Words()->word_76.get(), (500 + 48) & 511);
  EXPECT_EQ(Words()->word_64.get(), 2);

  // With reload 0 a volley goes out on every update, turning the other way.
  SetVolley(1, 0, 1, 10, 136, -30, -16, 0, 0, 0);
  EXPECT_EQ(ShotUpdates(sym::TriShotBulletUpdate, 3), (std::vector<int>{1, 2, 3}));
  // 10 - 48 is -38, stored as 474: the rotation stays within 0 to 511 when it turns backwards too.
  EXPECT_EQ(Words()->word_76.get(), 512 - 38);
}

TEST_F(VolleyEmittersTest, TriShotAnimatesCappedAtSixFrames) {
  // Count 0 keeps the emitter silent, so movement, animation and drawing are shown to go on
  // without any volley.
  SetVolley(1, 0, 0, 0, 136, 0, 0, 0, 0, 0);
  bullet_->sprite = 400;
  bullet_->timer_reload = 0;
  bullet_->frame = -3;  // counts up to 0 without wrapping
  std::vector<int> frames;
  for (int n = 0; n < 10; ++n) {
    Run(sym::TriShotBulletUpdate);
    frames.push_back(bullet_->frame);
  }
  // The wrap is an upper limit, not a mask: -2 and -1 pass unchanged, and only the step after 5
  // returns to 0.
  EXPECT_EQ(frames, (std::vector<int>{-2, -1, 0, 1, 2, 3, 4, 5, 0, 1}));
  const int32_t x = 0x100000 + 10 * 0x1000;
  EXPECT_EQ(bullet_->x.get(), x);
  EXPECT_EQ(bullet_->y.get(), 0x200000 - 10 * 0x2000);
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 10u);
}

// --- Twin spread --------------------------------------------------------------

TEST_F(VolleyEmittersTest, TwinSpreadFiresAPairWithItsTimedStep) {
  SetFullFire(true);
  SetVolley(1, 2, 500, 64, 45, -40, 16, -64, -16, 6);
  Run(sym::TwinSpreadBulletUpdate);
  ASSERT_EQ(requested_.size(), 2u);
  // The second direction is 40 - 64 = -24, which becomes 65512 in 16 bits.
  const uint32_t directions[2] = {40 + 64, (40u - 64u) & 0xFFFF};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const Requested& r = requested_[k];
    EXPECT_EQ(r.kind, 45u);
    EXPECT_EQ(r.x, bullet_->x.get());
    EXPECT_EQ(r.y, bullet_->y.get());
    EXPECT_EQ(r.speed, -40);
    EXPECT_EQ(r.direction, directions[k]);
    ASSERT_TRUE(r.copied);
    EXPECT_EQ(static_cast<uint32_t>(TemplateWord(r, 0)), kOwner);
    // One word read covers two halfwords. In big-endian order a value of 1 means 0 at +4 and 1 at
    // +6.
    EXPECT_EQ(TemplateWord(r, 4), 1);  // +4 clear, +6 the timed step on
    EXPECT_EQ(TemplateWord(r, 8), 1);
    EXPECT_EQ(TemplateWord(r, 12), 6 + 48);
    EXPECT_EQ(TemplateWord(r, 16), 4);
    EXPECT_EQ(TemplateWord(r, 20), -1);
    // The rest of the template is clear: nothing stale reaches the bullet.
    for (uint32_t offset = 24; offset < 72; offset += 4) EXPECT_EQ(TemplateWord(r, offset), 0) << offset;
  }
  const gp<BulletKindWords> w = Words();
  EXPECT_EQ(w->word_64.get(), 2);
  EXPECT_EQ(w->word_72.get(), 499);
  // The pair turns and doesn't widen: its sides go from 64 and -64 to 80 and -48, still 128 apart.
  // The delay word grows by 3 for the next pair.
  EXPECT_EQ(w->word_76.get(), 80);
  EXPECT_EQ(w->word_92.get(), -48);
  EXPECT_EQ(w->word_100.get(), 9);
}

TEST_F(VolleyEmittersTest, TwinSpreadStopsAtTheTopEdge) {
  struct Row {
    int32_t y_after_move;
    bool fires;
    int32_t count_after;
  };
  // The edge itself already counts as outside: 0x80000 stops the emitter and 0x80001 still fires.
  // Stopping sets the count to 0, so no later update has a pair left to fire, and the spread isn't
  // stepped.
  for (const Row& row : std::vector<Row>{{0x80000, false, 0}, {0x80001, true, 9}, {0x7FFFF, false, 0}}) {
    SCOPED_TRACE(row.y_after_move);
    requested_.clear();
    SetFullFire(true);
    SetVolley(1, 2, 10, 64, 45, -40, 16, -64, -16, 0);
    bullet_->vy = -0x2000;
    // Starts one move below the wanted position, because the bullet moves before the edge is
    // tested.
    bullet_->y = row.y_after_move + 0x2000;
    Run(sym::TwinSpreadBulletUpdate);
    EXPECT_EQ(requested_.size(), row.fires ? 2u : 0u);
    EXPECT_EQ(Words()->word_72.get(), row.count_after);
    EXPECT_EQ(Words()->word_76.get(), row.fires ? 80 : 64);
  }
}

// In reduced fire a pair goes out only on every third frame, but every
// expired countdown moves the pattern on.
TEST_F(VolleyEmittersTest, TwinSpreadsReducedFireKeepsItsBookkeeping) {
  struct Row {
    uint32_t frame;
    bool fires;
  };
  // Frames divisible by 3 pass the gate, 0 among them; 4 and 5 don't. The checks after the loop's
  // request test are the same for every row, since a withheld pair still uses up its count.
  for (const Row& row : std::vector<Row>{{4, false}, {5, false}, {3, true}, {0, true}}) {
    SCOPED_TRACE(row.frame);
    requested_.clear();
    SetFullFire(false);
    SetWord(sym::StageFrameCounter, row.frame);
    SetVolley(1, 2, 10, 64, 45, -40, 16, -64, -16, 0);
    Run(sym::TwinSpreadBulletUpdate);
    ASSERT_EQ(requested_.size(), row.fires ? 2u : 0u);
    if (row.fires) {
      // Reduced fire also changes what the bullets are given: 6 and -80 here, where full fire
      // gives 4 and -1.
      EXPECT_EQ(TemplateWord(requested_[0], 16), 6);
      EXPECT_EQ(TemplateWord(requested_[0], 20), -80);
    }
    const gp<BulletKindWords> w = Words();
    EXPECT_EQ(w->word_72.get(), 9);
    EXPECT_EQ(w->word_76.get(), 80);
    EXPECT_EQ(w->word_92.get(), -48);
    EXPECT_EQ(w->word_100.get(), 3);
  }
}

TEST_F(VolleyEmittersTest, TwinSpreadFromItsInitFiresAsItsCountdownRunsOutUntilTheCountIsSpent) {
  SetFullFire(true);
  Run(sym::TwinSpreadBulletInit);
  // Set after the init, so that its other words stay in force while the count runs out within the
  // twelve updates.
  Words()->word_72 = 3;
  // The countdown starts run out and is reloaded with 2: 1, then 0 fires.
  std::vector<int> shots, frames;
  for (int n = 1; n <= 12; ++n) {
    const size_t before = requested_.size();
    Run(sym::TwinSpreadBulletUpdate);
    if (requested_.size() != before) shots.push_back(n);
    frames.push_back(bullet_->frame);
  }
  EXPECT_EQ(shots, (std::vector<int>{1, 3, 5}));
  // Four frames, masked, one step every second update.
  EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(requested_.size(), 6u);
  // Requests come in pairs, so indexes 0, 2 and 4 are the first bullets of the three pairs. Their
  // delays are 48 plus a delay word of 0, 3 and 6.
  EXPECT_EQ(TemplateWord(requested_[0], 12), 48);
  EXPECT_EQ(TemplateWord(requested_[2], 12), 51);
  EXPECT_EQ(TemplateWord(requested_[4], 12), 54);
  EXPECT_EQ(requested_[2].direction, 40u + 80);
  EXPECT_EQ(Words()->word_72.get(), 0);
}

// --- Alternate fan --------------------------------------------------------------

TEST_F(VolleyEmittersTest, AlternateFanFiresToEitherSideWithFallingDelays) {
  SetFullFire(true);
  SetWord(sym::BulletSpeedBias, 25);
  Run(sym::AlternateFanBulletInit);
  EXPECT_EQ(ShotUpdates(sym::AlternateFanBulletUpdate, 5), (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(requested_.size(), 3u);
  // The side follows the count's parity: even goes to minus the spread, odd to plus. Three shots
  // leave 77, so the counts were 80, 79 and 78, and the fan starts on the minus side.
  const uint32_t directions[3] = {(40u - 96u) & 0xFFFF, 40 + 96, (40u - 96u) & 0xFFFF};
  // 112 less the delay word, which grows by 4 with each shot: 0, 4 and 8 here, leaving 12 at the
  // end.
  const int32_t delays[3] = {112, 108, 104};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Requested& r = requested_[k];
    EXPECT_EQ(r.kind, 26u);
    EXPECT_EQ(r.speed, -25);
    EXPECT_EQ(r.direction, directions[k]);
    EXPECT_EQ(TemplateWord(r, 8), 1);
    EXPECT_EQ(TemplateWord(r, 12), delays[k]);
    EXPECT_EQ(TemplateWord(r, 16), 3);
    EXPECT_EQ(TemplateWord(r, 20), -1);
  }
  const gp<BulletKindWords> w = Words();
  EXPECT_EQ(w->word_72.get(), 77);
  EXPECT_EQ(w->word_100.get(), 12);
  EXPECT_EQ(w->word_76.get(), 96);
  EXPECT_EQ(w->word_92.get(), -96);
}

TEST_F(VolleyEmittersTest, AlternateFanInReducedFire) {
  SetFullFire(false);
  // Countdown 1 with reload 0 expires on every update, so the frame gate alone decides which
  // bullets go out.
  SetVolley(1, 0, 5, 30, 26, 0, 2, 0, 1, 0);
  std::vector<uint32_t> directions;
  for (uint32_t frame = 0; frame < 4; ++frame) {
    SetWord(sym::StageFrameCounter, frame);
    Run(sym::AlternateFanBulletUpdate);
  }
  // Frames 0 and 3 pass the gate: the bullets of count 5 (odd) and 2 (even).
  ASSERT_EQ(requested_.size(), 2u);
  EXPECT_EQ(requested_[0].direction, 40u + 30);
  // By frame 3 the spread has fallen by 2 three times, from 30 to 24, and the mirror word stands
  // at -3. A direction of 40 - 24 shows that the even side negates the spread and doesn't use the
  // mirror word.
  EXPECT_EQ(requested_[1].direction, 40u - 24);
  EXPECT_EQ(TemplateWord(requested_[0], 12), 112);
  // The delay word advanced on the two withheld frames as well: 112 - 3 * 4 = 100.
  EXPECT_EQ(TemplateWord(requested_[1], 12), 100);
  EXPECT_EQ(TemplateWord(requested_[1], 16), 5);
  EXPECT_EQ(TemplateWord(requested_[1], 20), -60);
  EXPECT_EQ(Words()->word_72.get(), 1);
  EXPECT_EQ(Words()->word_76.get(), 22);
  EXPECT_EQ(Words()->word_92.get(), -4);
}

// --- Fire held, pool full ---------------------------------------------------------

// While enemy fire is held no emitter gets a bullet, and the countdowns and
// counters run on. The tri-shot's firing members are the module's own here.
TEST_F(VolleyEmittersTest, WithFireHeldNothingIsRequestedAndTheCountersRun) {
  // Replaces the recording doubles, so a tri-shot volley would travel on to the request list, the
  // only place this test looks for bullets.
  UseModuleRoutine(sym::FireEnemyBulletAccel);
  UseModuleRoutine(sym::FireEnemyBulletVariant3);
  SetWord(sym::NoFireTimer, 224);
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    SetFullFire(full);
    SetVolley(1, 0, 1, 0, 136, 0, 16, 0, 0, 0);
    Run(sym::TriShotBulletUpdate);
    EXPECT_EQ(Words()->word_72.get(), 2);
    EXPECT_EQ(Words()->word_76.get(), 16);
    SetVolley(1, 2, 10, 64, 45, -40, 16, -64, -16, 0);
    Run(sym::TwinSpreadBulletUpdate);
    EXPECT_EQ(Words()->word_72.get(), 9);
    SetVolley(1, 2, 10, 64, 26, 0, 0, -96, 0, 0);
    Run(sym::AlternateFanBulletUpdate);
    EXPECT_EQ(Words()->word_72.get(), 9);
    EXPECT_EQ(Words()->word_100.get(), 4);
  }
  EXPECT_TRUE(requested_.empty());

  // Released, the module's tri-shot members request the volley.
  SetWord(sym::NoFireTimer, 0);
  SetFullFire(false);
  SetVolley(1, 0, 1, 0, 136, 0, 16, 0, 0, 0);
  Run(sym::TriShotBulletUpdate);
  // One request for each bullet of the volley. This shows that the empty list above came from the
  // hold and not from a tri-shot that can't reach the request list.
  EXPECT_EQ(requested_.size(), 3u);
}

TEST_F(VolleyEmittersTest, AFullPoolLosesTheBulletsButNotTheCount) {
  pool_full_ = true;
  SetFullFire(true);
  SetVolley(1, 2, 10, 64, 45, -40, 16, -64, -16, 0);
  Run(sym::TwinSpreadBulletUpdate);
  // Both requests are made although the first gets nothing back. The lost pair isn't tried again:
  // the count, and the delay word too, move on as if it had been fired.
  EXPECT_EQ(requested_.size(), 2u);
  EXPECT_EQ(requested_[0].request, 0u);
  EXPECT_EQ(Words()->word_72.get(), 9);
  EXPECT_EQ(Words()->word_100.get(), 3);
}

}  // namespace volley_emitters_test
}  // namespace orvane::module
