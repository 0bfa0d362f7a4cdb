// The plain, fade-fire, turning and countdown bullet kinds: their inits and
// their frame-by-frame updates, against doubles of the sprite drawing, the
// firing routines and the hit registry's shape switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/bullets/live_bullet.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace basic_bullet_kinds_test {

// Runs bullet inits and updates as guest routines on one bullet built in guest memory, then checks
// the fields, sprites and shots that result. The fixture fills the sine and direction tables with
// values that give away their index, and its doubles record sprite and firing calls instead of
// carrying them out. Tests of an update usually run the init first and overwrite fields
// afterwards, because the init would reset them. The update is then stepped by hand or by a loop
// that advances the frame word. The tests use the default build, except two at the end that repeat
// for the builds in AllBuilds().
constexpr uint32_t kHeader = 0x00000001;
constexpr uint32_t kOwner = 0x4000;

class BulletKindsTest : public ModuleTest {
 protected:
  // One call of the sprite routine. The command is the guest address handed back, or 0 for a
  // refused sprite, so a test can read afterwards what the update wrote into it.
  struct Drawn {
    uint32_t id;
    int32_t x, y, layer;
    uint32_t command;
  };
  struct Fired {
    uint32_t routine;
    std::vector<uint32_t> args;  // from the owner on
  };

  explicit BulletKindsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    // A sine table whose entries name their index, and directions whose
    // sprite steps and codes name theirs (the code's high byte is noise).
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 1000 * i + 7, i);
    // An entry is 4 bytes: the sprite step in the first half-word, the code in the second. The
    // steps start at 10, so a step taken for the index itself shows up as a wrong sprite id.
    for (uint32_t d = 0; d < 64; ++d) {
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * d, static_cast<uint16_t>(10 + d));
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * d + 2, static_cast<uint16_t>(0xA500 | d));
    }
    game_block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, game_block_);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      // Every accepted sprite gets a command of its own, so both sprites of one update can be read
      // afterwards. A refused call is still recorded, with command 0.
      const uint32_t command = refuse_sprites_ ? 0 : Alloc(kSpriteCommandSize);
      // The header starts with one bit set. Expectations of the form kHeader | bits therefore fail
      // if an update overwrites the header instead of adding to it.
      if (command) Poke<uint32_t>(command, kHeader);
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), command});
      c.r3 = command;
    });
    for (CodeSymbol s : {sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant3, sym::FireEnemyBulletVariant1}) {
      // One recorder serves three firing routines and tells them apart by address. It takes r3 to
      // r10 first and then two words from the caller's stack, which makes ten arguments whatever
      // the routine.
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        const uint32_t sp = static_cast<uint32_t>(c.r1);
        fired_.push_back({Addr(s),
                          {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                           static_cast<uint32_t>(c.r6), static_cast<uint32_t>(c.r7), static_cast<uint32_t>(c.r8),
                           static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10), Peek<uint32_t>(sp + 84),
                           Peek<uint32_t>(sp + 92)}});
      });
    }
    bullet_ = gp<LiveBullet>(Alloc(sizeof(LiveBullet)));
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    bullet_->layer = 213;
    bullet_->owner = kOwner;
    // The bullet's hit entry with two shapes, both switched on.
    entry_ = gp<HitEntry>(Alloc(sizeof(HitEntry)));
    for (uint32_t i = 0; i < 2; ++i) shapes_[i] = gp<HitShape>(Alloc(sizeof(HitShape)));
    entry_->first_shape = shapes_[0].address();
    shapes_[0]->next = shapes_[1].address();
    for (const gp<HitShape>& shape : shapes_) shape->enabled = 1;
    bullet_->hit_entry = entry_.address();
  }

  // The routines take the bullet's guest address as their one argument. For an update, a result of
  // 0 means that the bullet has ended.
  uint32_t Run(CodeSymbol routine) { return Call<uint32_t>(routine, bullet_.address()); }
  // Runs updates with the frame word counting up from `frame_word`, until
  // one returns 0 or `limit` have run; the number run.
  int RunUntilEnd(CodeSymbol update, uint32_t frame_word, int limit) {
    // Reaching the limit and ending on the last allowed update both return `limit`. A test that
    // wants to prove an end must pass a larger limit, as with 40 for an end expected after 16.
    for (int n = 1; n <= limit; ++n) {
      SetWord(sym::StageFrameCounter, frame_word++);
      if (Run(update) == 0) return n;
    }
    return limit;
  }
  // The tally of flagged sprites adds up over the whole test, so expected values count the sprites
  // of all updates run so far.
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  bool ShapeZeroOn() { return shapes_[0]->enabled.get() != 0; }

  uint32_t game_block_ = 0;
  gp<LiveBullet> bullet_;
  gp<HitEntry> entry_;
  gp<HitShape> shapes_[2];
  std::vector<Drawn> drawn_;
  std::vector<Fired> fired_;
  bool refuse_sprites_ = false;
};

// Gives the value the fixture put in the sine table for an angle. The mask wraps at a full turn of
// 512. Tests take x from the angle and y from the angle + 128, a quarter turn on.
int32_t SineOf(uint32_t a) { return static_cast<int32_t>(1000 * (a & 511) + 7); }

// --- Inits ----------------------------------------------------------------

TEST_F(BulletKindsTest, InitsLaunchTheBulletAndSetItsLook) {
  struct Row {
    const char* what;
    CodeSymbol init;
    uint32_t sprite;
    uint8_t flags;
    int8_t frame, reload;
    int16_t layer;
  };
  // Angle 100: direction entry 13 (sprite step 23, code 13).
  const std::vector<Row> rows = {
      {"plain", sym::PlainBulletInit, 4 * 23 + 2431, 13, 5, 1, 213},
      {"fade-fire", sym::FadeFireBulletInit, 372, 0x77, 47, 0, 213},
      {"turning", sym::TurningBulletInit, 4 * (23 + 859), 13, 48, 1, 213 + 6},
      {"countdown", sym::CountdownBulletInit, 372, 13, 48, 1, 214},
      {"second countdown", sym::CountdownBulletInitB, 372, 13, 48, 1, 211},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bullet_->angle = 100;
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    bullet_->layer = 213;
    bullet_->flags = 0x77;
    bullet_->frame = 5;
    bullet_->low = 6;
    EXPECT_EQ(Run(row.init), 1u);
    // The launch carries the bullet 64 velocity units along its angle. For angle 100, x grows by
    // 64 * 100007 and y by 64 * 228007, the entries at 100 and 228.
    EXPECT_EQ(bullet_->x.get(), 0x100000 + 64 * SineOf(100));
    EXPECT_EQ(bullet_->y.get(), 0x200000 + 64 * SineOf(228));
    EXPECT_EQ(bullet_->sprite_mode.get(), 0xA9F);
    EXPECT_EQ(bullet_->sprite.get(), row.sprite);
    EXPECT_EQ(bullet_->flags, row.flags);
    EXPECT_EQ(bullet_->frame, row.frame);
    EXPECT_EQ(bullet_->timer_reload, row.reload);
    EXPECT_EQ(bullet_->layer.get(), row.layer);
  }
}

TEST_F(BulletKindsTest, InitsSetTheirKindsWords) {
  // The countdown init stores this speed negated as the bullet's fire speed, which is why -12 is
  // expected below.
  SetWord(sym::EmitterShotSpeed, 12);
  Run(sym::FadeFireBulletInit);
  EXPECT_EQ(bullet_->level.get(), 128);
  EXPECT_EQ(bullet_->phase.get(), 0);
  EXPECT_EQ(bullet_->low.get(), 10);

  // A nonzero value is put in first, so that the 0 expected afterwards must have been written by
  // the init. The glow below is treated the same way.
  bullet_->level = 9;
  Run(sym::TurningBulletInit);
  EXPECT_EQ(bullet_->level.get(), 0);  // the turn countdown

  bullet_->glow = 40;
  Run(sym::CountdownBulletInit);
  EXPECT_EQ(bullet_->low.get(), 17);
  EXPECT_EQ(bullet_->fire_speed.get(), -12);
  EXPECT_EQ(bullet_->glow.get(), 0);
  // The fire layer is the same shift the init applies to the bullet's own layer: +1 here, -2 for
  // the second countdown init.
  EXPECT_EQ(bullet_->fire_layer.get(), 1);
  Run(sym::CountdownBulletInitB);
  EXPECT_EQ(bullet_->fire_layer.get(), -2);
}

TEST_F(BulletKindsTest, TheDirectionIsTheNearestOfSixtyFour) {
  struct Row {
    uint32_t angle, entry;
  };
  // The rows sit on the rounding borders. An entry covers 8 angle units centred on its direction,
  // so (angle + 4) / 8 modulo 64 gives the index: 11 gives 1, 12 gives 2, and 508 gives 64, which
  // wraps to 0.
  for (const Row& row : std::vector<Row>{{508, 0}, {511, 0}, {0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}}) {
    SCOPED_TRACE(row.angle);
    bullet_->angle = static_cast<uint16_t>(row.angle);
    Run(sym::PlainBulletInit);
    EXPECT_EQ(bullet_->sprite.get(), 4 * (10 + row.entry) + 2431);
    EXPECT_EQ(bullet_->flags, row.entry);
  }
}

TEST_F(BulletKindsTest, TheCountdownInitSwitchesOffShapeZeroOnlyOfAnEntry) {
  Run(sym::CountdownBulletInit);
  EXPECT_FALSE(ShapeZeroOn());
  EXPECT_EQ(shapes_[1]->enabled.get(), 1u);
  // A bullet without a hit entry: nothing is written through it.
  shapes_[0]->enabled = 1;
  bullet_->hit_entry = 0;
  Run(sym::CountdownBulletInitB);
  EXPECT_TRUE(ShapeZeroOn());
  // The rest of the init still ran without an entry. The first init had raised the layer from 213
  // to 214, and the second lowers it by 2 to 212.
  EXPECT_EQ(bullet_->layer.get(), 214 + 1 - 3);
}

// --- Plain ----------------------------------------------------------------

TEST_F(BulletKindsTest, APlainBulletStepsItsFourFramesEveryReloadPlusOneUpdates) {
  bullet_->sprite = 100;
  bullet_->flags = 2;
  // A reload of 1 holds each frame for two updates. The first update already steps from frame 0 to
  // 1, and after frame 3 the count returns to 0, hence 101, 101, 102, 102 up to 100, 100, 101.
  bullet_->timer_reload = 1;
  bullet_->vx = 3;
  bullet_->vy = -5;
  std::vector<uint32_t> ids;
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(Run(sym::PlainBulletUpdate), 1u);
    ids.push_back(drawn_.back().id);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{101, 101, 102, 102, 103, 103, 100, 100, 101}));
  // Nine updates add the velocity nine times: 9 * 3 = 27 and 9 * -5 = -45.
  EXPECT_EQ(bullet_->x.get(), 0x100000 + 27);
  EXPECT_EQ(bullet_->y.get(), 0x200000 - 45);
  // The sprite is drawn at the position after the move, not the one before it.
  EXPECT_EQ(drawn_.back().x, bullet_->x.get());
  EXPECT_EQ(drawn_.back().layer, 213);
  // The flags land in the header from bit 26 up, next to the bits already there.
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command), kHeader | 2u << 26);
  // With a refused sprite there is no command to decorate, yet the bullet must live on and the
  // update still return 1.
  refuse_sprites_ = true;
  EXPECT_EQ(Run(sym::PlainBulletUpdate), 1u);
}

// --- Fade-fire ------------------------------------------------------------

TEST_F(BulletKindsTest, AFadeFireBulletHalvesItsFallTowardZero) {
  Run(sym::FadeFireBulletInit);
  // Read after the init, because the launch has already moved the bullet.
  const int32_t y = bullet_->y;
  for (int32_t vy : {-3, 3}) {
    SCOPED_TRACE(vy);
    bullet_->y = y;
    bullet_->vy = vy;
    Run(sym::FadeFireBulletUpdate);
    // C++ division drops the fraction, so -3 moves the bullet by -1 and 3 by 1. An arithmetic
    // shift would give -2 for -3 and fail here.
    EXPECT_EQ(bullet_->y.get(), y + vy / 2);
  }
}

TEST_F(BulletKindsTest, AFadeFireBulletGlowsUpFiresOnceAndFadesOut) {
  bullet_->angle = 200;
  Run(sym::FadeFireBulletInit);
  // From 128 by 2: full glow on the 64th update, then 16 updates of fading.
  EXPECT_EQ(RunUntilEnd(sym::FadeFireBulletUpdate, 1, 63), 63);
  // 63 updates of 2 bring the level from 128 to 254. The next would make 256, is held at 255, and
  // is the one that fires.
  EXPECT_EQ(bullet_->level.get(), 254);
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(RunUntilEnd(sym::FadeFireBulletUpdate, 64, 1), 1);
  EXPECT_EQ(bullet_->level.get(), 255);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletChecked));
  // The recorder keeps ten words for any routine. Only the first seven are compared here.
  const std::vector<uint32_t> args(fired_[0].args.begin(), fired_[0].args.begin() + 7);
  EXPECT_EQ(args, (std::vector<uint32_t>{kOwner, 0x83, static_cast<uint32_t>(bullet_->x.get()),
                                         static_cast<uint32_t>(bullet_->y.get()), static_cast<uint32_t>(-30), 0, 2}));
  EXPECT_EQ(bullet_->phase.get(), 1);
  EXPECT_EQ(bullet_->low.get(), 0);
  EXPECT_FALSE(ShapeZeroOn());
  EXPECT_EQ(shapes_[1]->enabled.get(), 1u);
  // The limit of 40 lies well above 16, so the result shows a real end. The frame word goes on
  // from 65 as if the run had not been split.
  EXPECT_EQ(RunUntilEnd(sym::FadeFireBulletUpdate, 65, 40), 16);
  EXPECT_EQ(fired_.size(), 1u);
  // Both sprites of every update are drawn, the last update's too.
  EXPECT_EQ(drawn_.size(), 2u * 80);
  // 63 + 1 + 16 updates with two sprites each make 160, and both sprites count as flagged.
  EXPECT_EQ(Flagged(), 2u * 80);
}

TEST_F(BulletKindsTest, AFadeFireBulletAimsUpOrDownByItsOwnAngle) {
  struct Row {
    uint32_t angle, aim;
  };
  // The rows stand on both sides of the two borders: angles 97 to 415 aim at 0, the others at 256,
  // half a turn away.
  for (const Row& row : std::vector<Row>{{96, 256}, {97, 0}, {415, 0}, {416, 256}, {0, 256}}) {
    SCOPED_TRACE(row.angle);
    fired_.clear();
    bullet_->angle = static_cast<uint16_t>(row.angle);
    Run(sym::FadeFireBulletInit);
    // One step of 2 takes 253 to 255, full glow, so a single update is enough to fire.
    bullet_->level = 253;
    Run(sym::FadeFireBulletUpdate);
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0].args[5], row.aim);
  }
}

TEST_F(BulletKindsTest, AFadeFireBulletsSpritesAndFrames) {
  Run(sym::FadeFireBulletInit);
  bullet_->frame = 12;
  bullet_->level = 0x130;  // only the low byte reaches the header
  bullet_->phase = 1;
  SetWord(sym::StageFrameCounter, 0x45);
  Run(sym::FadeFireBulletUpdate);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 372u + 12);
  // The first sprite goes three layers above the bullet's own 213.
  EXPECT_EQ(drawn_[0].layer, 216);
  // The level's low byte fills bits 8 to 15 of the header, so 0x130 appears as 0x30 and its upper
  // bit does not spill into the fixed bits above.
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 0x02210000u | 0x30u << 8);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command + 48), 0x00802020u);
  EXPECT_EQ(drawn_[1].id, 5260u + 5);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].command), kHeader | 0x02230000u | 0x30u << 8);
  EXPECT_EQ(bullet_->frame, 12);  // odd frame word
  // The frame falls on even frame words down to the lowest frame.
  bullet_->low = 10;
  std::vector<int> frames;
  for (uint32_t w = 0x46; w < 0x4E; ++w) {
    SetWord(sym::StageFrameCounter, w);
    Run(sym::FadeFireBulletUpdate);
    frames.push_back(bullet_->frame);
  }
  // Starting from 12, word 0x46 gives 11 and word 0x48 gives 10. From 0x4A on, the lowest frame
  // holds it there.
  EXPECT_EQ(frames, (std::vector<int>{11, 11, 10, 10, 10, 10, 10, 10}));
  // Refused sprites are not decorated, and nothing is counted.
  refuse_sprites_ = true;
  // Taken just before the update, since the earlier updates of this test have already added to the
  // tally.
  const uint32_t flagged = Flagged();
  Run(sym::FadeFireBulletUpdate);
  EXPECT_EQ(Flagged(), flagged);
}

TEST_F(BulletKindsTest, AFadeFireBulletWithoutAHitEntryFiresAndWritesNothingThroughIt) {
  Run(sym::FadeFireBulletInit);
  bullet_->hit_entry = 0;
  bullet_->level = 253;
  Run(sym::FadeFireBulletUpdate);
  EXPECT_EQ(fired_.size(), 1u);
  // The shape still exists but the bullet no longer points to its entry, so its switch must stay
  // as it was while the shot and the phase change go ahead.
  EXPECT_TRUE(ShapeZeroOn());
  EXPECT_EQ(bullet_->phase.get(), 1);
}

// --- Turning --------------------------------------------------------------

TEST_F(BulletKindsTest, ATurningBulletTurnsOnConsecutiveUpdatesThenFliesStraight) {
  bullet_->angle = 0;
  Run(sym::TurningBulletInit);
  bullet_->speed = 2;
  bullet_->speed_limit = 0;  // no speed-up
  bullet_->phase = 3;        // turns left
  // With an interval of 0 nothing separates the turns, so the three updates that phase 3 allows
  // each add 40.
  bullet_->turn_interval = 0;
  bullet_->turn_step = 40;
  std::vector<uint32_t> angles;
  for (int n = 0; n < 5; ++n) {
    Run(sym::TurningBulletUpdate);
    angles.push_back(bullet_->angle);
  }
  EXPECT_EQ(angles, (std::vector<uint32_t>{40, 80, 120, 120, 120}));
  EXPECT_EQ(bullet_->speed.get(), 2);
  // A turn also renews the velocity from the new angle, at the unchanged speed of 2.
  EXPECT_EQ(bullet_->vx.get(), 2 * SineOf(120));
  EXPECT_EQ(bullet_->vy.get(), 2 * SineOf(248));
  // Direction 15 (angle 120): its sprite row and code.
  EXPECT_EQ(bullet_->sprite.get(), 4 * (25 + 859));
  EXPECT_EQ(bullet_->flags, 15);
}

TEST_F(BulletKindsTest, ATurningBulletsTurnsAreSpacedByItsInterval) {
  bullet_->angle = 500;
  Run(sym::TurningBulletInit);
  // The phase runs down with the updates, not with the turns made. Phase 4 with interval 1 leaves
  // room for turns on updates 1 and 3, and the angle then stays at 28. The first turn also wraps:
  // 500 + 20 = 520 becomes 8.
  bullet_->phase = 4;
  bullet_->turn_interval = 1;
  bullet_->turn_step = 20;
  std::vector<uint32_t> angles;
  for (int n = 0; n < 6; ++n) {
    Run(sym::TurningBulletUpdate);
    angles.push_back(bullet_->angle);
  }
  // The first turn at once (the countdown starts at 0), then every second.
  EXPECT_EQ(angles, (std::vector<uint32_t>{8, 8, 28, 28, 28, 28}));
}

TEST_F(BulletKindsTest, ATurningBulletSpeedsUpToItsLimit) {
  bullet_->angle = 64;
  Run(sym::TurningBulletInit);
  bullet_->speed = 1;
  bullet_->speed_limit = 6;
  bullet_->speed_step = 2;
  // The counter delays the first step to the second update, and a reload of 1 then gives a step on
  // every update. The speed goes 1, 3, 5, and the next step to 7 is cut to the limit of 6.
  bullet_->step_counter = 2;
  bullet_->step_reload = 1;
  std::vector<int> speeds;
  for (int n = 0; n < 6; ++n) {
    Run(sym::TurningBulletUpdate);
    speeds.push_back(bullet_->speed.get());
  }
  EXPECT_EQ(speeds, (std::vector<int>{1, 3, 5, 6, 6, 6}));
  EXPECT_EQ(bullet_->vx.get(), 6 * SineOf(64));
  EXPECT_EQ(bullet_->vy.get(), 6 * SineOf(192));
}

TEST_F(BulletKindsTest, ATurningBulletCyclesFourFrames) {
  Run(sym::TurningBulletInit);
  // Set after the init, which leaves frame 48 and reload 1. A reload of 0 steps the frame on every
  // update, so 2 runs through 3 and wraps to 0.
  bullet_->frame = 2;
  bullet_->timer_reload = 0;
  std::vector<int> frames;
  for (int n = 0; n < 4; ++n) {
    Run(sym::TurningBulletUpdate);
    frames.push_back(drawn_.back().id - bullet_->sprite.get());
  }
  EXPECT_EQ(frames, (std::vector<int>{3, 0, 1, 2}));
}

// --- Countdown ------------------------------------------------------------

TEST_F(BulletKindsTest, ACountdownBulletDrawsFramesDownToFourteenFiresAtFifteenAndEndsAtThirteen) {
  Run(sym::CountdownBulletInit);
  // Without this flag the default build fires only when the frame word is a multiple of five.
  // Frame 15 is reached on update 33, whose frame word is 33, so no shot would be seen.
  gp<GameBlockFixed>(game_block_)->fire_anywhere = 1;
  EXPECT_EQ(RunUntilEnd(sym::CountdownBulletUpdate, 1, 100), 35);
  // The frame drops by one per update from 48. Updates 1 to 34 draw frames 47 to 14. Update 35
  // reaches 13 and ends the bullet without drawing it or raising the glow.
  ASSERT_EQ(drawn_.size(), 34u);
  EXPECT_EQ(drawn_.front().id, 372u + 47);
  EXPECT_EQ(drawn_.back().id, 372u + 14);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(bullet_->glow.get(), 34 * 4);
}

TEST_F(BulletKindsTest, ACountdownBulletsGlowRisesToFullAndColoursItsSprite) {
  Run(sym::CountdownBulletInit);
  bullet_->glow = 250;
  Run(sym::CountdownBulletUpdate);
  EXPECT_EQ(bullet_->glow.get(), 254);
  Run(sym::CountdownBulletUpdate);
  EXPECT_EQ(bullet_->glow.get(), 255);
  EXPECT_EQ(drawn_.back().layer, 214);
  // The glow is raised before the sprite is drawn: 250 + 4 = 254, then 258 held at 255, and the
  // second sprite already carries 0xFF in bits 8 to 15.
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command), kHeader | 0x02210000u | 0xFFu << 8);
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command + 48), 0x00804080u);
  EXPECT_EQ(Flagged(), 2u);
}

TEST_F(BulletKindsTest, ACountdownBulletsTimedSpeedUp) {
  struct Row {
    const char* what;
    uint16_t timed;
    int32_t limit;
    std::vector<int> speeds;
  };
  // For this kind a limit of 0 means no cap, while for the turning bullet it means no speed-up at
  // all. Without the timed flag the speed stays at 1 whatever the step words hold.
  const std::vector<Row> rows = {
      {"capped at its limit", 1, 7, {1, 4, 7, 7}},
      {"no cap with limit 0", 1, 0, {1, 4, 7, 10}},
      {"without the timed flag", 0, 7, {1, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bullet_->angle = 30;
    Run(sym::CountdownBulletInit);
    bullet_->timed_motion = row.timed;
    bullet_->speed = 1;
    bullet_->speed_limit = row.limit;
    bullet_->speed_step = 3;
    bullet_->step_counter = 2;
    bullet_->step_reload = 1;
    // Cleared so that a matching vx at the end can only come from the update working it out again
    // from speed and angle.
    bullet_->vx = 0;
    std::vector<int> speeds;
    for (int n = 0; n < 4; ++n) {
      Run(sym::CountdownBulletUpdate);
      speeds.push_back(bullet_->speed.get());
    }
    EXPECT_EQ(speeds, row.speeds);
    if (row.timed) {
      EXPECT_EQ(bullet_->vx.get(), row.speeds.back() * SineOf(30));
    }
  }
}

// The bullet at frame 16 with its timer run out: the next update fires.
void PrimeToFire(gp<LiveBullet> b) {
  // The init must run before this, as it resets the frame and the firing words. The handle is
  // passed by value, but the writes reach the same guest bullet.
  b->frame = 16;
  b->timer = -1;
  b->angle = 40;
  b->low = 17;
  b->fire_speed = -12;
  b->fire_layer = -2;
}

TEST_F(BulletKindsTest, ACountdownBulletsFiringFormFollowsTheGameBlockAndTheFrame) {
  struct Row {
    const char* what;
    uint8_t fire_anywhere;
    uint32_t frame_word;
    CodeSymbol routine;
    bool fires;
  };
  // The first row uses word 7, not a multiple of five, to show that the first form ignores the
  // frame word. Words 10 and 11 show that the second form depends on it.
  const std::vector<Row> rows = {
      {"first form", 1, 7, sym::FireEnemyBulletVariant3, true},
      {"second form on a fifth frame", 0, 10, sym::FireEnemyBulletVariant1, true},
      {"second form between", 0, 11, sym::FireEnemyBulletVariant1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fired_.clear();
    Run(sym::CountdownBulletInit);
    PrimeToFire(bullet_);
    gp<GameBlockFixed>(game_block_)->fire_anywhere = row.fire_anywhere;
    SetWord(sym::StageFrameCounter, row.frame_word);
    EXPECT_EQ(Run(sym::CountdownBulletUpdate), 1u);
    if (!row.fires) {
      EXPECT_TRUE(fired_.empty());
      continue;
    }
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0].routine, Addr(row.routine));
    // The seventh argument differs between the two forms; the other nine are the same. The angle
    // passed is the bullet's own plus half a turn, 256 + 40, and the layer shift of -2 travels on
    // the stack.
    const uint32_t seventh = row.fire_anywhere != 0 ? 1 : static_cast<uint32_t>(-70);
    EXPECT_EQ(fired_[0].args,
              (std::vector<uint32_t>{kOwner, 17, static_cast<uint32_t>(bullet_->x.get()),
                                     static_cast<uint32_t>(bullet_->y.get()), static_cast<uint32_t>(-12), 256 + 40,
                                     seventh, 16, 7, static_cast<uint32_t>(-2)}));
  }
}

// --- Per library ----------------------------------------------------------

class BulletKindsBuildTest : public BulletKindsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter is already set when googletest constructs the fixture, so the build can be
  // handed to the base class here.
  BulletKindsBuildTest() : BulletKindsTest(*GetParam()) {}
};

TEST_P(BulletKindsBuildTest, OnlyTheBaseLibraryPicksTheCountdownsFiringForm) {
  Run(sym::CountdownBulletInit);
  PrimeToFire(bullet_);
  gp<GameBlockFixed>(game_block_)->fire_anywhere = 0;
  // Word 11 separates the libraries: the base one takes the second form and stays silent between
  // fifth frames, while the others fire the first form even with the flag at 0.
  SetWord(sym::StageFrameCounter, 11);
  Run(sym::CountdownBulletUpdate);
  const bool base = GetParam() == &kSelaRuzareraBuild;
  ASSERT_EQ(fired_.size(), base ? 0u : 1u);
  if (!base) {
    EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletVariant3));
  }
}

TEST_P(BulletKindsBuildTest, TheNormalSelaLibrarysPlainAndTurningInitsMarkWord188) {
  const uint32_t expected = GetParam() == &kSelaNormalBuild ? 16 : 0x1234;
  for (CodeSymbol init : {sym::PlainBulletInit, sym::TurningBulletInit}) {
    // A marker value no init is expected to write, so a word left alone can be told from one set
    // to 16.
    bullet_->word_188 = 0x1234;
    Run(init);
    EXPECT_EQ(bullet_->word_188.get(), expected);
  }
  bullet_->word_188 = 0x1234;
  Run(sym::CountdownBulletInit);
  EXPECT_EQ(bullet_->word_188.get(), 0x1234u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BulletKindsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace basic_bullet_kinds_test
}  // namespace orvane::module
