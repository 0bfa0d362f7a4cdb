// The enemy-bullet pool and the manager's frame: the shot requests and their
// patterns, the pool's settings by mode and level, the new bullet's speed,
// afterimages and hit entry, the free ring, and the list walk.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "generated/module/tests/bullet_manager_fixture.h"

namespace orvane::module {
namespace bullet_pool_test {

// Drives the enemy-bullet pool through its whole cycle: shot requests are queued, a frame turns
// them into bullets taken from the free ring, and later frames move the listed bullets and give
// the ended ones back to the ring. Tests either queue requests and run Frame(), or call
// CreateBullet and FreeBullet directly, and then read records, index words and tallies out of the
// module's memory. Order matters in the set-up: Configure() drops the requests queued before it
// and rewrites the speed bonus, so requests and bonus overrides come after it. The parameterised
// tests at the end repeat the layout and settings checks for each library.
class BulletPoolTest : public BulletManagerTest {
 protected:
  // The reset fills the free ring before a test body runs; without it the first creation would
  // have no record to take.
  BulletPoolTest() { Reset(); }

  // The angles and speeds of the bullets the frame made, in creation order.
  struct Made {
    uint32_t angle;
    int16_t speed;
  };
  // Runs one frame and reads the active list afterwards, so the result also holds bullets from
  // before the frame. A caller that wants just the new ones has to start from an empty list.
  std::vector<Made> MadeByFrame() {
    Frame();
    std::vector<Made> made;
    // requested_speed is the speed after the bonus is added but before the extra speed and the
    // reduced fire, so a pattern's speed steps show in it undisturbed.
    for (const gp<LiveBullet>& b : Active()) made.push_back({b->angle, b->requested_speed});
    return made;
  }
};

TEST_F(BulletPoolTest, RequestsTakeTheDefaultsOfOneBulletUntilTheQueueIsFull) {
  // The arguments carry bits above the field widths to show the truncation: speed 0x1FFFB keeps
  // 0xFFFB, which is -5 as a signed halfword, direction 0x30123 keeps 0x0123, and kind 0x107 keeps
  // 7.
  const gp<BulletRequest> r(Request(0x10000, 0x20000, 0x1FFFB, 0x30123, 0x107));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.address(), Manager().request(0).address());
  EXPECT_EQ(r->state, kRequestSingle);
  EXPECT_EQ(r->kind, 7);
  EXPECT_EQ(r->speed.get(), -5);
  EXPECT_EQ(r->direction.get(), 0x0123);
  EXPECT_EQ(r->fan_count.get(), 1);
  EXPECT_EQ(r->ways.get(), 1);
  EXPECT_EQ(r->speed_steps.get(), 1);
  EXPECT_EQ(r->has_template.get(), 0u);

  // Starts at 1 because the request above already holds slot 0. The call after the loop is the
  // first without a slot: it returns 0 and leaves the count at 500.
  for (uint32_t i = 1; i < kShotRequests; ++i) ASSERT_NE(Request(0, 0, 0, 0), 0u);
  EXPECT_EQ(Request(0, 0, 0, 0), 0u);
  EXPECT_EQ(Manager()->request_count.get(), 500);

  // With no manager set, a request and the bullet count both give 0 instead of following the null
  // pointer.
  SetWord(sym::BulletManagerPtr, 0);
  EXPECT_EQ(Request(0, 0, 0, 0), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetBulletCount), 0u);
}

TEST_F(BulletPoolTest, TheSettersWidenARequestAndTheTemplateIsCopiedWhole) {
  struct Case {
    CodeSymbol setter;
    // Byte offset inside the request, read raw below so that the test pins the layout as well as
    // the setter.
    uint32_t offset;  // of the first of the two halfwords
    bool pattern;
  };
  // The three pattern setters write two halfwords and turn the request from single to pattern. The
  // priority setter leaves it single, and just its first halfword is checked.
  for (const Case& k : {Case{sym::SetShotSpeedSteps, 26, true}, Case{sym::SetShotWays, 22, true},
                        Case{sym::SetShotSpread, 18, true}, Case{sym::SetShotPriority, 16, false}}) {
    const uint32_t r = Request(0, 0, 0, 0);
    // 0x10003 is stored as 3, since the fields are halfwords; 0xFFFE has to survive as it is.
    EXPECT_EQ(Call<uint32_t>(k.setter, r, 0x10003u, 0xFFFEu), 1u);
    EXPECT_EQ(Peek<uint16_t>(r + k.offset), 3u);
    if (k.pattern) {
      EXPECT_EQ(Peek<uint16_t>(r + k.offset + 2), 0xFFFEu);
    }
    EXPECT_EQ(Peek<uint8_t>(r), k.pattern ? kRequestPattern : kRequestSingle);
    // A null request is refused with 0, so a caller can pass on the result of a failed request
    // unchecked.
    EXPECT_EQ(Call<uint32_t>(k.setter, 0u, 3u, 4u), 0u);
  }

  const uint32_t r = Request(0, 0, 0, 0);
  std::vector<uint32_t> words;
  // The 18 words differ from one another, 0x01010101 up to 0x12121212, so a skipped or swapped
  // word shows up in the comparison.
  for (uint32_t i = 0; i < 18; ++i) words.push_back(0x01010101u * (i + 1));
  const uint32_t source = Alloc(72);
  for (uint32_t i = 0; i < 18; ++i) Poke<uint32_t>(source + 4 * i, words[i]);
  EXPECT_EQ(Call<uint32_t>(sym::CopyBulletTemplate, r, source), 1u);
  // The word at +32 marks the template as present; the copy itself follows at +36 and runs for 72
  // bytes, to +107.
  EXPECT_EQ(Peek<uint32_t>(r + 32), 1u);
  for (uint32_t i = 0; i < 18; ++i) EXPECT_EQ(Peek<uint32_t>(r + 36 + 4 * i), words[i]);
  EXPECT_EQ(Call<uint32_t>(sym::CopyBulletTemplate, r, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::CopyBulletTemplate, 0u, source), 0u);
}

TEST_F(BulletPoolTest, TheModeAndLevelSetTheLimitBonusAndAfterimages) {
  // The word counts in mode 0, where 42 + 10 gives the bonus of 52. Modes 1 and 2 do not add it:
  // mode 2 has 56 here and also in the speed test, where the word is 0.
  SetWord(sym::BulletSpeedUpWord, 0x50);  // 10 after the shift of the bonus
  struct Case {
    uint32_t mode, level;
    int32_t limit;
    uint32_t bonus, colour, trail[3];
  };
  // Mode 0 is the one with a limit of 64. In mode 1 the level moves the bonus, 50 at levels 1 and
  // 2, 51 at 3 and 52 at 4, and shortens the trail count to 4 at levels 2 and 3. The last row is
  // an out-of-range mode, which takes mode 0's colour but the trail values {6, 4, 6}.
  const Case cases[] = {
      {0, 0, 64, 52, 0x8C7474, {8, 6, 10}},   {1, 1, 2000, 50, 0x8A7A7A, {6, 4, 6}},
      {1, 2, 2000, 50, 0x8A7A7A, {4, 4, 6}},  {1, 3, 2000, 51, 0x8A7A7A, {4, 4, 6}},
      {1, 4, 2000, 52, 0x8A7A7A, {6, 4, 6}},  {2, 9, 2000, 56, 0x8A7A7A, {6, 4, 6}},
      {3, 0, 2000, 52, 0x8C7474, {8, 6, 10}}, {0xFFFFFFFF, 0xFFFFFFFF, 2000, 52, 0x8C7474, {6, 4, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.level);
    // Leaves one request waiting, so that the count of 0 checked below is the work of the
    // configuration.
    Request(0, 0, 0, 0);
    Configure(k.mode, k.level);
    EXPECT_EQ(Manager()->limit.get(), k.limit);
    EXPECT_EQ(Manager()->request_count.get(),
              0);  // the frame's requests are dropped
    EXPECT_EQ(WordAt(sym::BulletModeCopy), k.mode);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), k.bonus);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonusCopy), k.bonus);
    EXPECT_EQ(WordAt(sym::TrailColour), k.colour);
    EXPECT_EQ(WordAt(sym::TrailCount), k.trail[0]);
    EXPECT_EQ(WordAt(sym::TrailStep), k.trail[1]);
    EXPECT_EQ(WordAt(sym::TrailBase), k.trail[2]);
  }
}

TEST_F(BulletPoolTest, TheResetFillsTheRingInAddressOrderAndDrawsThreeValues) {
  // Uses the pool first, so the reset has a request and a bullet to clear away rather than
  // untouched memory.
  Request(0, 0, 0, 0);
  Frame();
  // Set right before the reset, because the three values drawn there are predicted from this seed.
  SetWord(sym::RandomSeed, 0x12345678);
  Reset();
  const BulletManager m = Manager();
  EXPECT_EQ(m.address(), Addr(sym::BulletManagerBlock));
  EXPECT_EQ(m->count.get(), 0);
  EXPECT_EQ(m->head.get(), 0u);
  EXPECT_EQ(m->game_block.get(), game_block_);
  // First, second and last of the 2,000 records: enough to show the stride and that the fill
  // reaches the end of the ring.
  for (uint32_t k : {0u, 1u, 1999u}) {
    EXPECT_EQ(RingSlot(k), m.record(k).address());
    EXPECT_EQ(m.record(k)->game_block.get(), game_block_);
    EXPECT_EQ(m.record(k)->state, kBulletFree);
  }
  EXPECT_EQ(WordAt(sym::BulletRingTake), 0u);
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 0u);

  uint32_t seed = 0x12345678;
  uint32_t draws[3];
  // The inner assignment keeps the full 32-bit seed for the next draw, while the draw itself is
  // its upper half. The order of the draws is fixed by this chain: phase, start frame, start word.
  for (uint32_t& d : draws) d = (seed = seed * 1103515245u + 12345u) >> 16;
  EXPECT_EQ(WordAt(sym::BulletAnimPhase), draws[0] & 3);
  EXPECT_EQ(WordAt(sym::BulletStartFrame), draws[1] & 7);
  EXPECT_EQ(WordAt(sym::BulletStartWord), draws[2] & 7);
  // The seed matches after exactly three steps, so the reset makes no further draw that would
  // shift later random values.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(BulletPoolTest, PatternsSpreadTheirWaysAndFansAroundTheirAngle) {
  // Ways are centred on the angle, and so are the bullets inside a way. Four ways 16 apart begin
  // at 128 - 3 x 16 / 2 = 104. Two ways 64 apart lie at -32 and 32, and their two bullets 4 apart
  // at -34, -30, 30 and 34, of which the negative ones read 478 and 482 in 9 bits. An increment of
  // 0xFFFD is -3, hence speeds 20 and 17. A zero in ways, bullets or steps makes nothing.
  struct Case {
    uint32_t angle, ways, way_spacing, per_way, spacing, steps, increment;
    std::vector<uint32_t> angles;
    std::vector<int16_t> speeds;
  };
  const Case cases[] = {
      {128, 3, 16, 1, 0, 1, 0, {112, 128, 144}, {20, 20, 20}},
      {128, 4, 16, 1, 0, 1, 0, {104, 120, 136, 152}, {20, 20, 20, 20}},
      // Two ways of two bullets, 4 apart inside a way.
      {0, 2, 64, 2, 4, 1, 0, {478, 482, 30, 34}, {20, 20, 20, 20}},
      // Each bullet at every speed step before the next bullet.
      {10, 1, 0, 2, 6, 2, 0xFFFD, {7, 7, 13, 13}, {20, 17, 20, 17}},
      // The angles wrap in 16 bits, the bullet keeps the low 9.
      {0xFFFF, 1, 0, 3, 2, 1, 0, {509, 511, 1}, {20, 20, 20}},
      {128, 0, 16, 1, 0, 1, 0, {}, {}},
      {128, 1, 16, 0, 0, 1, 0, {}, {}},
      {128, 1, 16, 1, 0, 0, 0, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.angle << " " << k.ways << "x" << k.per_way << "x" << k.steps);
    // Empties the list left by the previous case, since MadeByFrame returns whatever is active.
    Reset();
    Configure(2, 1);
    // Has to follow Configure, which writes this word. With no bonus the expected speeds are the
    // plain request speeds.
    SetWord(sym::BulletSpeedBonus, 0);
    const uint32_t r = Request(0x100000, 0x100000, 20, k.angle);
    Call(sym::SetShotWays, r, k.ways, k.way_spacing);
    Call(sym::SetShotSpread, r, k.per_way, k.spacing);
    Call(sym::SetShotSpeedSteps, r, k.steps, k.increment);
    const std::vector<Made> made = MadeByFrame();
    ASSERT_EQ(made.size(), k.angles.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].angle, k.angles[i]) << i;
      EXPECT_EQ(made[i].speed, k.speeds[i]) << i;
    }
    // The request is used up in one frame, including the cases that made no bullet.
    EXPECT_EQ(Peek<uint8_t>(r), kRequestEmpty);
    EXPECT_EQ(Manager()->request_count.get(), 0);
  }
}

TEST_F(BulletPoolTest, ARefusedBulletEndsItsPattern) {
  // Fire held: a pattern of 65,535 ways of 65,535 bullets at 65,535 speeds
  // makes nothing and returns at once.
  const uint32_t held = Request(0x100000, 0x100000, 20, 0);
  // 65,535 cubed is about 2.8 x 10^14 tries, so a pattern that went on after a refusal would hang
  // the test rather than fail it.
  for (CodeSymbol setter : {sym::SetShotWays, sym::SetShotSpread, sym::SetShotSpeedSteps}) {
    Call(setter, held, 0xFFFFu, 1u);
  }
  SetWord(sym::NoFireWord, 1);
  Frame();
  EXPECT_EQ(Manager()->count.get(), 0);
  SetWord(sym::NoFireWord, 0);

  // At the first mode's limit the pattern stops with 64 made; the next
  // request is still served (a kind without a start routine makes nothing).
  Configure(0, 0);
  // Queued after the switch to the first mode, because the configuration would have dropped it.
  const uint32_t wide = Request(0x100000, 0x100000, 20, 0);
  Call(sym::SetShotWays, wide, 0xFFFFu, 1u);
  Call(sym::SetShotSpread, wide, 0xFFFFu, 1u);
  Request(0x100000, 0x100000, 20, 0, kNoStartKind);
  Frame();
  EXPECT_EQ(Manager()->count.get(), kFirstModeBulletLimit);
  // The tally counts the bullets created, so the refusal that ended the pattern adds nothing to
  // it.
  EXPECT_EQ(Tally(kCreatedBulletTally), 64u);
  EXPECT_EQ(Manager()->request_count.get(), 0);
}

TEST_F(BulletPoolTest, ANewBulletsSpeedFollowsTheMode) {
  // Row by row: request + bonus gives the base, with a floor of 16 in the first mode, as -40 + 42
  // = 2 becomes 16. The moving speed starts from the base and takes the extra speed, the floor of
  // 2 and the reduced fire. In the second mode -49 + 50 = 1 is raised to 2, and the reduction then
  // makes it 2 x (2 / 3) = 0 in integer division, so the floor comes before the reduction.
  struct Case {
    uint32_t mode, level, speed_up, extra;
    uint8_t player_state;
    int16_t request;
    int16_t base, speed;
    // Signed: slow bullets get a negative length here, not one cut off at 0.
    int8_t trail;
  };
  // With the speed-up word 0x40 the first mode's bonus is 50, it adds 2, 4
  // more from level 3, and with the extra-speed switch 4 + 2 + 8 to the
  // moving speed.
  const Case cases[] = {
      {0, 0, 0, 0, 1, -40, 16, 16, -3},   // the bonus of 42, held at 16
      {0, 0, 0x40, 0, 1, 10, 62, 62, 2},  // 10 + 50 + 2
      {0, 3, 0x40, 0, 1, 10, 66, 66, 2},  // and 4 more from level 3
      {0, 0, 0x40, 1, 1, 10, 62, 76, 4},  // the extra speed
      {0, 0, 0, 0, 1, 60, 102, 102, 5},   // at most five afterimages
      {1, 0, 0, 0, 1, -49, 1, 2, -4},     // never below 2; no minimum of 16
      {1, 0, 0, 0, 0, -49, 1, 0, -5},     // the reduced fire: 2 x (2 / 3)
      {1, 0, 0, 0, 0, 100, 150, 100, 0},  // 2 x (150 / 3)
      {2, 0, 0, 0, 0, 100, 156, 156, 3},  // the reduction is the second mode's only
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.request << " " << k.speed_up);
    Reset();
    // Read when the mode is configured, so it must be in place before Configure below.
    SetWord(sym::BulletSpeedUpWord, k.speed_up);
    // Adds to the moving speed alone: with the switch on, the base stays 62 while the speed goes
    // from 62 to 76.
    Block().bullet_extra_speed(false) = k.extra;
    Block()->fire_anywhere = k.player_state;
    Configure(k.mode, k.level);
    // The negative request speeds are sign-extended into the 32-bit argument, as a caller's
    // register would hold them.
    const gp<LiveBullet> b(
        Call<uint32_t>(sym::CreateBullet, kKind, 0x100000, 0x200000, static_cast<uint32_t>(k.request), 128u, 0u, 0u));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->requested_speed.get(), k.base);
    EXPECT_EQ(b->speed.get(), k.speed);
    EXPECT_EQ(b->trail_length, k.trail);
    // The fixture's sine gives 1000 x index + 7, so the product reveals the index used: the angle
    // itself, 128, for x, and a quarter turn of 128 further, 256, for y.
    EXPECT_EQ(b->vx.get(), static_cast<int32_t>((1000 * 128 + 7) * k.speed));
    EXPECT_EQ(b->vy.get(), static_cast<int32_t>((1000 * 256 + 7) * k.speed));
  }
}

TEST_F(BulletPoolTest, ANewBulletTakesItsRequestTemplateAndHitEntry) {
  // Taken off the requested x at creation: 0x100000 - 0x30000 = 0xD0000. The y stays as requested.
  Block().bullet_start_drift(false) = 0x30000;
  const uint32_t source = Alloc(72);
  Poke<uint32_t>(source, 0xAABBCCDD);
  Poke<uint16_t>(source + 4, 0x1122);
  Poke<uint16_t>(source + 6, 0x3344);
  // Sixteen words numbered from 100 behind the 8-byte head, so the first and the last one can be
  // told apart in the bullet.
  for (uint32_t i = 0; i < 16; ++i) Poke<uint32_t>(source + 8 + 4 * i, 100 + i);
  entry_copy_word_ = 0x77;
  // Kind and angle carry extra high bits: the kind keeps its low byte and the angle its low 9
  // bits, 0x3FF becoming 0x1FF.
  const gp<LiveBullet> b(
      Call<uint32_t>(sym::CreateBullet, 0x100u | kKind, 0x100000, 0x200000, 30u, 0x3FFu, source, 400u));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->state, kBulletNew);
  EXPECT_EQ(b->kind, kKind);
  EXPECT_EQ(b->x.get(), 0xD0000);
  EXPECT_EQ(b->y.get(), 0x200000);
  EXPECT_EQ(b->angle.get(), 0x1FFu);
  // 400 + 213 = 613, which wraps to 101 in the 9-bit layer; priority and base layer are also kept
  // apart, unwrapped.
  EXPECT_EQ(b->layer.get(), (400 + 213) & 511);
  EXPECT_EQ(b->priority.get(), 400);
  EXPECT_EQ(b->base_layer.get(), 213);
  EXPECT_EQ(b->sprite_mode.get(), 2719);
  EXPECT_EQ(b->bounded, 1);
  EXPECT_EQ(b->created, 1);
  EXPECT_EQ(b->owner.get(), 0xAABBCCDDu);
  EXPECT_EQ(b->template_word_4.get(), 0x1122);
  EXPECT_EQ(b->timed_motion.get(), 0x3344);
  EXPECT_EQ(b->speed_step.get(), 100);
  // The sixteenth template word, 100 + 15, lands at +112.
  EXPECT_EQ(Peek<uint32_t>(b.address() + 112), 115u);

  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(registered_[0].shapes, 1u);
  EXPECT_EQ(registered_[0].group, 20u);
  const gp<HitEntry> entry(b->hit_entry);
  EXPECT_EQ(entry.address(), entries_[0]);
  EXPECT_EQ(entry->handler.get(), Addr(sym::BulletHitRoutine));
  // The entry points back to its bullet, which ties a hit on the entry to this record.
  EXPECT_EQ(entry->context.get(), b.address());
  EXPECT_EQ(entry->enabled.get(), 1u);
  const gp<HitShape> shape(entry->first_shape);
  // The shape holds the address of the bullet's words at +20, not a copy of them, so it stays tied
  // to this record as the bullet moves.
  EXPECT_EQ(shape->params.position.get(), b.address() + 20);
  EXPECT_EQ(shape->params.copy_word.get(), 0x77u);

  // Without a template the timed motion is off, the other words are left.
  b->speed_step = 9;
  b->state = kBulletFree;
  Call(sym::FreeBullet, Manager().address(), b.address());
  // Puts the freed record into the last ring slot and points the take index there, so the next
  // creation reuses this same record and also has to wrap the index.
  Poke<uint32_t>(Addr(sym::BulletRingTake), 1999);
  Poke<uint32_t>(Addr(sym::BulletFreeRing) + 4 * 1999, b.address());
  const gp<LiveBullet> again(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u));
  EXPECT_EQ(again.address(), b.address());
  EXPECT_EQ(again->timed_motion.get(), 0);
  // The 9 from the record's previous use survives. A start routine that relies on such a word has
  // to write it itself.
  EXPECT_EQ(again->speed_step.get(), 9);
  EXPECT_EQ(WordAt(sym::BulletRingTake), 0u);  // the take index wraps
}

TEST_F(BulletPoolTest, ABulletWithoutAHitEntryFliesWithoutOne) {
  // A full registry costs the bullet its hit entry but not its creation: it is still listed, with
  // 0 as its entry.
  registry_full_ = true;
  const gp<LiveBullet> b(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->hit_entry.get(), 0u);
  EXPECT_EQ(Active().size(), 1u);

  // An entry without a shape still gets its handler; no shape is written.
  registry_full_ = false;
  entries_without_shape_ = true;
  const gp<LiveBullet> c(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u));
  const gp<HitEntry> entry(c->hit_entry);
  EXPECT_EQ(entry->context.get(), c.address());
  EXPECT_EQ(entry->enabled.get(), 1u);
}

TEST_F(BulletPoolTest, CreationIsRefusedWithFireHeldAtTheLimitAndForKindsWithoutStart) {
  // Asked first, while the ring and the limit leave room, so the missing start routine is the
  // reason for the refusal.
  EXPECT_EQ(Call<uint32_t>(sym::CreateBullet, kNoStartKind, 0, 0, 30u, 0u, 0u, 0u), 0u);
  SetWord(sym::NoFireWord, 1);
  EXPECT_EQ(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u), 0u);
  SetWord(sym::NoFireWord, 0);
  // Lowered by hand, so that the second creation meets the limit after a single bullet.
  Manager()->limit = 1;
  EXPECT_NE(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u), 0u);
  EXPECT_EQ(Tally(kCreatedBulletTally), 1u);
  // Only the bullet that was made took a ring slot; the three refusals left the index alone, so
  // they cost the pool no record.
  EXPECT_EQ(WordAt(sym::BulletRingTake), 1u);
}

TEST_F(BulletPoolTest, FreedBulletsReturnToTheRingInTheOrderFreed) {
  std::vector<uint32_t> made;
  for (int i = 0; i < 4; ++i) made.push_back(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u));
  const uint32_t m = Manager().address();
  // The result is the next bullet in the list, or 0 at the end, which lets a list walk go on after
  // freeing the bullet it stands on. The three calls unlink a middle bullet, the head and the
  // tail.
  EXPECT_EQ(Call<uint32_t>(sym::FreeBullet, m, made[2]), made[3]);
  EXPECT_EQ(Call<uint32_t>(sym::FreeBullet, m, made[0]), made[1]);
  EXPECT_EQ(Call<uint32_t>(sym::FreeBullet, m, made[3]), 0u);
  // The return index is separate from the take index: four records were taken from slots 0 to 3,
  // and the freed ones fill these slots again from 0 in the order of the calls, not of their
  // addresses.
  EXPECT_EQ(RingSlot(0), made[2]);
  EXPECT_EQ(RingSlot(1), made[0]);
  EXPECT_EQ(RingSlot(2), made[3]);
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 3u);
  EXPECT_EQ(Active(), std::vector<gp<LiveBullet>>{gp<LiveBullet>(made[1])});
  EXPECT_EQ(gp<LiveBullet>(made[2])->state, kBulletFree);
  // Their entries went to the release queue, switched off.
  EXPECT_EQ(Queued(), 3u);
  EXPECT_EQ(gp<HitEntry>(entries_[2])->enabled.get(), 0u);
  // The freed record still holds the address of its old entry, so this field alone does not tell
  // that a bullet is in use; the state does.
  EXPECT_EQ(gp<LiveBullet>(made[2])->hit_entry.get(), entries_[2]);

  // The only bullet freed leaves an empty list.
  EXPECT_EQ(Call<uint32_t>(sym::FreeBullet, m, made[1]), 0u);
  // Both ends have to be cleared, or the next creation would link itself behind a freed record.
  EXPECT_EQ(Manager()->head.get(), 0u);
  EXPECT_EQ(Manager()->tail.get(), 0u);
  EXPECT_EQ(Manager()->count.get(), 0);

  // The return index wraps.
  SetWord(sym::BulletRingReturn, 1999);
  // The creation goes by the take index, so moving the return index to 1999 does not affect which
  // record it gets.
  const uint32_t b = Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u);
  Call(sym::FreeBullet, m, b);
  EXPECT_EQ(RingSlot(1999), b);
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 0u);
}

TEST_F(BulletPoolTest, AFullReleaseQueueSwitchesTheFreedBulletsEntryOff) {
  const uint32_t b = Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 30u, 0u, 0u, 0u);
  // Pretends that the queue is full by setting its count to the capacity of this build.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
  Call(sym::FreeBullet, Manager().address(), b);
  // The count stays at the capacity, so nothing was appended. Switching the entry off and
  // returning the bullet to the ring do not depend on room in the queue.
  EXPECT_EQ(Queued(), Build().sprite_list_entries);
  EXPECT_EQ(gp<HitEntry>(entries_[0])->enabled.get(), 0u);
  EXPECT_EQ(RingSlot(0), b);
}

TEST_F(BulletPoolTest, TheFrameStartsNewBulletsUpdatesLiveOnesAndFreesThoseThatEnd) {
  Block()->stage = 1;
  // The false word serves levels other than 0 and the true word serves level 0; their different
  // values show which one a frame used.
  Block().bullet_drift(false) = 0x20000;
  Block().bullet_drift(true) = 0x50000;
  // Equal to the drift, so that the shift taken off at creation and the one added by the same
  // frame cancel out.
  Block().bullet_start_drift(false) = 0x20000;
  const uint32_t r = Request(0x100000, 0x100000, 0, 0);
  Call(sym::SetShotWays, r, 2u, 128u);
  Frame();
  std::vector<gp<LiveBullet>> list = Active();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Tally(kLiveBulletTally), 2u);
  // The start routines ran in list order within the frame that made the bullets.
  EXPECT_EQ(started_, (std::vector<uint32_t>{list[0].address(), list[1].address()}));
  // Made this frame, shifted once: back at the requested x.
  EXPECT_EQ(list[0]->x.get(), 0x100000);
  EXPECT_EQ(list[0]->state, kBulletLive);

  // The next frame updates them; the one whose update ends is freed.
  end_bullet_ = list[0].address();
  // Saved before the frame, because the expected move is the drift plus the bullet's own speed.
  // The first frame added the drift alone.
  const int32_t x1 = list[1]->x, vx1 = list[1]->vx;
  Frame();
  // The head was freed in the middle of the walk, and the bullet behind it was still updated.
  EXPECT_EQ(Active(), std::vector<gp<LiveBullet>>{list[1]});
  EXPECT_EQ(list[1]->x.get(), x1 + 0x20000 + vx1);
  // Still two: a live bullet is not started a second time.
  EXPECT_EQ(started_.size(), 2u);

  // Level 0 takes the other drift word.
  Block()->stage = 0;
  const int32_t x2 = list[1]->x;
  Frame();
  EXPECT_EQ(list[1]->x.get(), x2 + 0x50000 + vx1);
}

TEST_F(BulletPoolTest, BoundedBulletsLeaveWithTheScreenAndOthersNever) {
  struct Case {
    int32_t x, y;
    uint8_t bounded;
    bool kept;
  };
  // The bounds are inclusive: x from 0 to 0xF00000, which is 240 x 65,536, and y from 0 to
  // 0x1400000, which is 320 x 65,536. One unit beyond an edge ends a bounded bullet; the last row
  // is far outside and stays because its flag is 0.
  for (const Case& k :
       {Case{0, 0, 1, true}, Case{0xF00000, 0x1400000, 1, true}, Case{-1, 0, 1, false}, Case{0xF00001, 0, 1, false},
        Case{0, -1, 1, false}, Case{0, 0x1400001, 1, false}, Case{-0x800000, -0x800000, 0, true}}) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    Reset();
    const gp<LiveBullet> b(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 0u, 0u, 0u, 0u));
    // No speed of its own, so the frame judges the position written below.
    b->vx = 0;
    b->vy = 0;
    b->x = k.x;
    b->y = k.y;
    b->bounded = k.bounded;
    // Skips the start step, so this first frame takes the path of a live bullet.
    b->state = kBulletLive;
    Frame();
    EXPECT_EQ(Manager()->count.get(), k.kept ? 1 : 0);
  }
}

// --- Per library -----------------------------------------------------------

TEST_P(BulletManagerBuildTest, TheLibraryLaysOutTheManagerAndReadsItsOwnWords) {
  struct Library {
    const BuildDescriptor* build;
    uint32_t record_size;
    uint32_t drift[2];  // level 0, other levels
    uint32_t start_drift, extra_speed;
    bool slows_reduced_fire, dying_mark;
    uint32_t release_queue;
  };
  // The start drift can share its word with one of the two drift words, as at 212 in the first
  // row. The single library with 216-byte records is also the one with a dying mark, at +212 in
  // that longer record.
  const Library libraries[] = {
      {&kSelaRuzareraBuild, 148, {216, 212}, 212, 364, true, false, 3000},
      {&kSelaNormalBuild, 216, {216, 212}, 212, 364, true, true, 10000},
      {&kTamoRuzareraBuild, 148, {212, 208}, 208, 360, false, false, 3000},
      {&kTamoNormalBuild, 148, {212, 208}, 208, 360, false, false, 3000},
      {&kAmbrelRuzareraBuild, 148, {212, 208}, 212, 364, true, false, 3000},
      {&kAmbrelNormalBuild, 148, {212, 208}, 212, 364, true, false, 3000},
      {&kVostikRuzareraBuild, 148, {212, 208}, 208, 360, false, false, 3000},
      {&kVostikNormalBuild, 148, {212, 208}, 208, 360, false, false, 3000},
  };
  const Library* library = nullptr;
  for (const Library& l : libraries) {
    if (l.build == GetParam()) library = &l;
  }
  ASSERT_NE(library, nullptr);
  // The normal style's own pool takes its limits from a routine of its own
  // (its emission and frame are tested in common_bullet_pool_test.cpp).
  const bool common = Build().bullet_pool == BulletPoolVersion::kCommon;
  if (common) {
    // Replaces the routine before the Reset below, so that the pool has a limit when the reset is
    // done.
    RegisterRoutine(ThisImage(), sym::SetBulletPoolLimits, [this](PPCContext&, uint8_t*) { Manager()->limit = 2000; });
  }

  Reset();
  const BulletManager m = Manager();
  EXPECT_EQ(m.record(1).address() - m.address(), library->record_size);
  // The manager's address is that of record 0, and its header lies behind the 2,000 records: at
  // 296,000 bytes for records of 148 and at 432,000 for records of 216.
  EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uint8_t*>(m.operator->()) - HostOf(m.address())),
            2000 * library->record_size);
  EXPECT_EQ(RingSlot(1), m.record(1).address());
  // The third and fourth characters start their bullets by rules of their
  // own (tested with the common pool's, common_bullet_pool_test.cpp).
  const bool own_start = Build().bullet_pool == BulletPoolVersion::kAmbrel ||
                         Build().bullet_pool == BulletPoolVersion::kVostik;
  if (common || own_start) {
    const gp<LiveBullet> b(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 100u, 0u, 0u, 0u));
    // Leaves room for one entry, so the queue ends exactly at its capacity.
    SetWord(sym::HitRemovalCount, library->release_queue - 1);
    Call(sym::SetBulletDying, b.address(), 0u, 0u);
    EXPECT_EQ(Queued(), library->release_queue);
    // In a library with 148-byte records +212 is byte 64 of the next record, so a 0 there also
    // shows that the neighbour was not touched.
    EXPECT_EQ(Peek<uint8_t>(b.address() + 212), library->dying_mark ? 1 : 0);
    return;
  }

  // The drift and extra-speed words, where the library reads them.
  Configure(0, 1);
  // Has no effect in the first mode; it is set for the second mode's reduced fire further down.
  Block()->fire_anywhere = 0;
  Poke<int32_t>(game_block_ + library->start_drift, 0x10000);
  Poke<uint32_t>(game_block_ + library->extra_speed, 1);
  const gp<LiveBullet> b(Call<uint32_t>(sym::CreateBullet, kKind, 0x100000, 0x100000, 20u, 0u, 0u, 0u));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->x.get(), 0xF0000);
  // The request of 20 plus the bonus of 42 is 62, and the extra-speed switch adds 8.
  EXPECT_EQ(b->speed.get(), 62 + 8);

  // Written after the creation, because one of these offsets may be the start drift's word, which
  // has done its work by now.
  Poke<int32_t>(game_block_ + library->drift[1], 0x30000);
  Poke<int32_t>(game_block_ + library->drift[0], 0x70000);
  // Leaves the drift as the sole movement, so each of the two frames below shows which drift word
  // it read.
  b->vx = 0;
  Frame();
  EXPECT_EQ(b->x.get(), 0xF0000 + 0x30000);
  Block()->stage = 0;
  Frame();
  EXPECT_EQ(b->x.get(), 0xF0000 + 0x30000 + 0x70000);

  // The second mode's reduced fire.
  Configure(1, 1);
  const gp<LiveBullet> slow(Call<uint32_t>(sym::CreateBullet, kKind, 0, 0, 100u, 0u, 0u, 0u));
  // 100 + 50 = 150, and the reduction makes it 2 x (150 / 3) = 100 where the library has one.
  EXPECT_EQ(slow->speed.get(), library->slows_reduced_fire ? 100 : 150);

  // The dying mark and the release queue's capacity.
  const uint32_t entry = slow->hit_entry;
  SetWord(sym::HitRemovalCount, library->release_queue - 1);
  Call(sym::SetBulletDying, slow.address(), 0u, 0u);
  EXPECT_EQ(Queued(), library->release_queue);
  // The queue holds addresses of 4 bytes; the entry went into the last slot.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalQueue) + 4 * (library->release_queue - 1)), entry);
  EXPECT_EQ(Peek<uint8_t>(slow.address() + 212), library->dying_mark ? 1 : 0);
}

// Every library sets a scene's play settings by its own rules, both on the
// pool's reset and when the stage's set-ups ask for them again: here the
// second mode at level 3.
TEST_P(BulletManagerBuildTest, TheSceneSettingsFollowTheLibrarysOwnRules) {
  struct Settings {
    BulletPoolVersion version;
    uint32_t bonus, colour, trail[3];
  };
  const Settings libraries[] = {
      {BulletPoolVersion::kBase, 51, 0x8A7A7A, {4, 4, 6}},
      {BulletPoolVersion::kCommon, 51, 0x7A7A8A, {3, 3, 6}},
      {BulletPoolVersion::kAmbrel, 51, 0x8A7A7A, {4, 3, 4}},
      {BulletPoolVersion::kVostik, 52, 0x7A7A8A, {4, 4, 6}},
  };
  const Settings* settings = nullptr;
  for (const Settings& l : libraries) {
    if (l.version == Build().bullet_pool) settings = &l;
  }
  ASSERT_NE(settings, nullptr);
  Block()->mode = 1;
  Block()->stage = 3;
  for (const bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "stage set-up");
    // Clears the words in both passes. Otherwise the second pass could succeed on the values left
    // by the reset.
    for (DataSymbol word : {sym::BulletSpeedBonus, sym::TrailColour, sym::TrailCount, sym::TrailStep, sym::TrailBase}) {
      SetWord(word, 0);
    }
    if (reset) {
      Reset();
    } else {
      Call(sym::ConfigureBulletPool);
    }
    EXPECT_EQ(Manager()->limit.get(), 2000);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), settings->bonus);
    EXPECT_EQ(WordAt(sym::TrailColour), settings->colour);
    EXPECT_EQ(std::vector<uint32_t>({WordAt(sym::TrailCount), WordAt(sym::TrailStep), WordAt(sym::TrailBase)}),
              std::vector<uint32_t>(std::begin(settings->trail), std::end(settings->trail)));
  }
}

// Runs both parameterised tests for each build; a new build also needs a row in the tables above.
INSTANTIATE_TEST_SUITE_P(Libraries, BulletManagerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace bullet_pool_test
}  // namespace orvane::module
