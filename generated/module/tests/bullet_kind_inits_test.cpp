// The emitter and shooter bullet kinds' inits and the steps their updates
// share: the look and kind words of each init, the inline random steps, the
// collision switch, the speed trail, the direct request and the library
// differences.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace bullet_kind_inits_test {

// The shared start step an init calls. kNone also stands for the inits that clear the hit entry's
// enabled flag, so one value drives both checks.
enum class Start { kNone, kCommon, kAbove };

struct Look {
  const char* what;
  CodeSymbol init;
  Start start;
  // A row such as 4 * 7 + 3555 expects 3583 and fails if the start step leaves another sprite step
  // than 7.
  uint32_t sprite;  // with the start step's sprite step 7
  int8_t reload;
  bool marks_188;   // in the library whose bullet drawing reads it
  // Set for the no-hit kinds A to C, where marks_188 is false. The build test takes either flag as
  // a mark, so a kind with both false, such as drift, must leave +188 alone in all libraries.
  bool common_build_version;  // the library with the highlight overlay marks +188 in it too
};
const std::vector<Look>& Looks() {
  static const std::vector<Look> looks = {
      {"tri-shot", sym::TriShotBulletInit, Start::kCommon, 3233, 1, true, false},
      {"twin spread", sym::TwinSpreadBulletInit, Start::kCommon, 3169, 1, true, false},
      {"alternate fan", sym::AlternateFanBulletInit, Start::kCommon, 4 * 7 + 3555, 1, true, false},
      {"decelerating burst", sym::DeceleratingBurstBulletInit, Start::kNone, 3169, 0, true, false},
      {"no-hit A", sym::NoHitBulletInitA, Start::kNone, 3229, 0, false, true},
      {"no-hit B", sym::NoHitBulletInitB, Start::kNone, 3169, 0, false, true},
      {"no-hit C", sym::NoHitBulletInitC, Start::kNone, 3229, 2, false, true},
      {"no-hit D", sym::NoHitBulletInitD, Start::kNone, 3169, 2, true, false},
      {"no-hit E", sym::NoHitBulletInitE, Start::kNone, 3169, 1, true, false},
      {"drift B", sym::DriftBulletInitB, Start::kCommon, 3165, 2, true, false},
      {"drift", sym::DriftBulletInit, Start::kCommon, 3139, 2, false, false},
      {"aimed fan", sym::AimedFanShooterInit, Start::kAbove, 4 * 7 + 2363, 1, true, false},
      {"side stream", sym::SideStreamShooterInit, Start::kCommon, 3169, 1, true, false},
      {"pair drop", sym::PairDropShooterInit, Start::kCommon, 4 * 7 + 2363, 1, true, false},
      {"delayed turn", sym::DelayedTurnBulletInit, Start::kCommon, 3 * 7 + 3385, 2, false, false},
      {"signal pair", sym::SignalPairShooterInit, Start::kCommon, 4 * 7 + 3555, 1, true, false},
  };
  return looks;
}

// Adds to the bullet fixture a known starting state and the reads to compare with it. An init
// overwrites only part of the bullet, so MarkBullet has to come before Run for an untouched field
// to be recognised.
class BulletKindInitsTest : public BulletKindsBTest {
 protected:
  explicit BulletKindInitsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {}

  // Fills the kind words, the word +188 and the timer with marks that no
  // init writes.
  void MarkBullet() {
    // Thirteen words from +64 to +112, each marked with its own offset, so a word copied from
    // another one shows its source. No-hit C, for example, leaves 0xA0000 + 92 at +96: it copied
    // +92.
    for (uint32_t offset = 64; offset <= 112; offset += 4) Poke<uint32_t>(bullet_.address() + offset, 0xA0000 + offset);
    bullet_->word_188 = 0xEEEE;
    bullet_->timer = 9;
    bullet_->frame = 5;
    bullet_->sprite = 0xFFFF;
    bullet_->angle = 100;
    bullet_->speed = 20;
    bullet_->vx = 11;
    bullet_->vy = 22;
  }
  int32_t WordOf(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(bullet_.address() + offset)); }
  size_t Starts(Start start) {
    return CallsOf(start == Start::kAbove ? sym::InitBulletCommonAbove : sym::InitBulletCommon).size();
  }
};

TEST_F(BulletKindInitsTest, EachInitTakesItsStartStepAndLook) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.what);
    ClearCalls();
    MarkBullet();
    // Set again for each row, since a collision-free init before it has cleared the flag.
    entry_->enabled = 1;
    EXPECT_EQ(Run(look.init), 1u);
    EXPECT_EQ(Starts(Start::kCommon), look.start == Start::kCommon ? 1u : 0u);
    EXPECT_EQ(Starts(Start::kAbove), look.start == Start::kAbove ? 1u : 0u);
    if (look.start != Start::kNone) {
      EXPECT_EQ(CallsOf(look.start == Start::kAbove ? sym::InitBulletCommonAbove : sym::InitBulletCommon)[0].r[0],
                bullet_.address());
    }
    // A kind without the start step takes the bullet out of the collisions.
    EXPECT_EQ(entry_->enabled.get(), look.start == Start::kNone ? 0u : 1u);
    // The sprite is built on the sprite step the start step left.
    EXPECT_EQ(bullet_->sprite.get(), look.sprite);
    EXPECT_EQ(bullet_->timer_reload, look.reload);
    EXPECT_EQ(bullet_->word_188.get(), 0xEEEEu);  // the base library marks nothing
  }
}

// The kind words each init sets; unlisted words keep their marks.
TEST_F(BulletKindInitsTest, EachInitSetsItsKindWords) {
  struct Row {
    const char* what;
    CodeSymbol init;
    std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
    int8_t frame, timer;
  };
  // The alternate fan's -12 at +84 is this bias negated; the tri-shot test shows the same with 30
  // and -30.
  SetWord(sym::BulletSpeedBias, 12);
  const int32_t step_counter = 0x5151;
  // The pair drop and the tri-shot aren't listed: their words depend on the firing mode and on the
  // random seed, and they have their own tests.
  const std::vector<Row> rows = {
      {"twin spread", sym::TwinSpreadBulletInit,
       {{64, 0}, {68, 2}, {72, 500}, {76, 64}, {80, 45}, {84, -40}, {88, 16}, {92, -64}, {96, -16}, {100, 0}}, 5, 9},
      {"alternate fan", sym::AlternateFanBulletInit,
       {{64, 0}, {68, 2}, {72, 80}, {76, 96}, {80, 26}, {84, -12}, {88, 0}, {92, -96}, {96, 0}, {100, 0}}, 5, 9},
      {"decelerating burst", sym::DeceleratingBurstBulletInit, {{64, 100}, {68, 0}, {72, 2}, {80, 0}}, 20, 9},
      {"no-hit A", sym::NoHitBulletInitA,
       {{68, step_counter}, {72, 4}, {76, 7}, {80, 0}, {84, 0}, {88, -24}}, 28, 1},
      {"no-hit B", sym::NoHitBulletInitB, {{76, 96}, {80, 10}, {84, 0}, {88, 0}, {92, 0}}, 31, 1},
      {"no-hit C", sym::NoHitBulletInitC, {{76, -18}, {80, 100}, {84, 0}, {88, 1}, {96, 0xA0000 + 92}}, 5, 9},
      {"no-hit D", sym::NoHitBulletInitD, {{76, 96}, {80, 10}, {84, 0}, {88, 0}, {92, 0}}, 31, 9},
      {"no-hit E", sym::NoHitBulletInitE, {{76, 96}, {80, 10}, {84, 0}, {88, 0}, {92, 0}}, 31, 9},
      {"drift B", sym::DriftBulletInitB,
       {{76, 2}, {80, 4}, {84, 0}, {88, 0}, {92, 0}, {96, 1}, {100, 0}, {104, 0}, {108, 0}}, 5, 9},
      {"drift", sym::DriftBulletInit, {{108, 0}, {112, 0}}, 5, 9},
      {"aimed fan", sym::AimedFanShooterInit, {{68, 4}, {72, 2}, {76, 7}}, 5, 0},
      {"side stream", sym::SideStreamShooterInit, {{68, 0}, {72, 1}, {76, -8}}, 5, 0},
      {"delayed turn", sym::DelayedTurnBulletInit, {{108, 0}, {112, 0}}, 5, 9},
      {"signal pair", sym::SignalPairShooterInit, {}, 5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MarkBullet();
    // Among these rows only no-hit A takes the counter into a kind word, at +68; in another row
    // 0x5151 would show up as a lost mark.
    bullet_->step_counter = step_counter;
    Run(row.init);
    for (uint32_t offset = 64; offset <= 112; offset += 4) {
      // Starts from the mark, so an empty list like the signal pair's demands that all thirteen
      // words stay unchanged.
      int32_t expected = static_cast<int32_t>(0xA0000 + offset);
      for (const auto& [at, value] : row.words) {
        if (at == offset) expected = value;
      }
      EXPECT_EQ(WordOf(offset), expected) << "+" << offset;
    }
    EXPECT_EQ(bullet_->frame, row.frame);
    EXPECT_EQ(bullet_->timer, row.timer);
  }
}

TEST_F(BulletKindInitsTest, TheDeceleratingBurstTakesItsFrameFromTheSpeedsLowByte) {
  struct Row {
    int16_t speed;
    int8_t frame;
  };
  // The low byte is read as signed and then capped at 31. 200 is 0xC8, or -56, which is under the
  // cap and stays; 0x120 has the low byte 32 and becomes 31.
  for (const Row& row : std::vector<Row>{{20, 20}, {30, 30}, {31, 31}, {40, 31}, {200, -56}, {0x120, 31}}) {
    SCOPED_TRACE(row.speed);
    MarkBullet();
    bullet_->speed = row.speed;
    Run(sym::DeceleratingBurstBulletInit);
    EXPECT_EQ(bullet_->frame, row.frame);
  }
}

TEST_F(BulletKindInitsTest, NoHitDFliesBackSlowlyAndKeepsItsSpeedAndDirection) {
  struct Row {
    uint16_t angle;
    uint32_t back;
  };
  // The direction back is the angle plus half of a 512-step turn, wrapped: 100 gives 356, 256
  // gives 0, and 300 gives 556 - 512 = 44.
  for (const Row& row : std::vector<Row>{{100, 356}, {256, 0}, {300, 44}}) {
    SCOPED_TRACE(row.angle);
    MarkBullet();
    bullet_->angle = row.angle;
    Run(sym::NoHitBulletInitD);
    EXPECT_EQ(bullet_->vx.get(), 4 * static_cast<int32_t>(1000 * row.back + 7));
    // The vertical part uses the same formula a quarter turn (128 steps) on: for angle 100, (356 +
    // 128) & 511 is 484, so vy is 4 * 484007 = 1936028.
    EXPECT_EQ(bullet_->vy.get(), 4 * static_cast<int32_t>(1000 * ((row.back + 128) & 511) + 7));
    EXPECT_EQ(bullet_->speed.get(), 20);
    EXPECT_EQ(bullet_->angle.get(), row.angle);
  }
}

// The tri-shot's rotation and turn come from two inline steps of the seed.
TEST_F(BulletKindInitsTest, TheTriShotDrawsItsRotationAndTurnFromTheSeed) {
  SetWord(sym::BulletSpeedBias, 30);
  int turns_each_way[2] = {0, 0};
  for (uint32_t seed : {0u, 1u, 2u, 3u, 0x12345678u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    MarkBullet();
    bullet_->turn_step = 0x1FE;  // its low byte becomes the frame
    SetWord(sym::RandomSeed, seed);
    Run(sym::TriShotBulletInit);
    // Unsigned arithmetic wraps at 32 bits here. Seed 0 gives first = 12345, whose upper half is
    // 0, so the rotation is 0; second is 3554416254, whose bit 16 is 0, so the turn is 16. The
    // stored seed must be the second value: another number of steps would shift the random
    // sequence that follows.
    const uint32_t first = seed * 1103515245u + 12345u;
    const uint32_t second = first * 1103515245u + 12345u;
    EXPECT_EQ(WordAt(sym::RandomSeed), second);
    const auto rotation = static_cast<int32_t>((first >> 16) & 511);
    const int32_t turn = ((second >> 16) & 1) != 0 ? -16 : 16;
    // Index 1 counts the negative turns, so the checks after the loop prove that both signs were
    // tried.
    ++turns_each_way[turn < 0];
    EXPECT_EQ(WordOf(76), rotation);
    EXPECT_EQ(WordOf(88), turn);
    EXPECT_EQ(WordOf(92), -rotation);
    EXPECT_EQ(WordOf(96), -turn);
    EXPECT_EQ(WordOf(64), 0);
    EXPECT_EQ(WordOf(68), 0);
    EXPECT_EQ(WordOf(72), 0xA0000 + 72);  // the volley count is the template's
    EXPECT_EQ(WordOf(80), 136);
    EXPECT_EQ(WordOf(84), -30);
    EXPECT_EQ(WordOf(100), 0);
    EXPECT_EQ(bullet_->frame, -2);
  }
  // The seeds above give both turns.
  EXPECT_GT(turns_each_way[0], 0);
  EXPECT_GT(turns_each_way[1], 0);
}

TEST_F(BulletKindInitsTest, ThePairDropReadsTheModeOfItsOwnGameBlock) {
  // A second block makes the two sources differ: the bullet's own game_block and the block that
  // SetFullFire changes.
  const uint32_t other_block = Alloc(2048);
  struct Row {
    bool own_full, pointer_full;
    int32_t interval;
  };
  // The first two rows decide it: with only the bullet's own block full the interval is 3, with
  // only the other one full it is 6.
  for (const Row& row : std::vector<Row>{{true, false, 3}, {false, true, 6}, {false, false, 6}, {true, true, 3}}) {
    SCOPED_TRACE(testing::Message() << row.own_full << row.pointer_full);
    MarkBullet();
    bullet_->game_block = other_block;
    GameBlock(other_block)->fire_anywhere = row.own_full ? 1 : 0;
    SetFullFire(row.pointer_full);
    Run(sym::PairDropShooterInit);
    EXPECT_EQ(WordOf(68), 0);
    EXPECT_EQ(WordOf(72), row.interval);
    EXPECT_EQ(bullet_->timer, 0);
  }
}

// A bullet without a hit entry: the collision-free inits write nothing
// through the missing entry (low guest memory would fault) and do the rest.
TEST_F(BulletKindInitsTest, ACollisionFreeInitWithoutAHitEntrySetsItsWordsOnly) {
  for (CodeSymbol init : {sym::DeceleratingBurstBulletInit, sym::NoHitBulletInitA, sym::NoHitBulletInitB,
                          sym::NoHitBulletInitC, sym::NoHitBulletInitD, sym::NoHitBulletInitE}) {
    MarkBullet();
    bullet_->hit_entry = 0;
    EXPECT_EQ(Run(init), 1u);
    // Shows that the init went on past the missing entry, as the mark 0xFFFF is gone.
    EXPECT_NE(bullet_->sprite.get(), 0xFFFF);
    EXPECT_EQ(bullet_->hit_entry.get(), 0u);
  }
}

// --- Shared steps: the speed trail ------------------------------------------

class SpeedTrailTest : public BulletKindsBTest {
 protected:
  // Sprite 300 and frame 2 give the id 302 that the images are drawn with. The opposite signs of
  // vx and vy let a test tell that both offsets are subtracted from the position.
  SpeedTrailTest() {
    bullet_->sprite = 300;
    bullet_->frame = 2;
    bullet_->flags = 3;
    bullet_->vx = 0x10000;
    bullet_->vy = -0x20000;
    bullet_->trail_length = 3;
    bullet_->timer = 100;  // the frame stays
    SetWord(sym::TrailFadeCount, 10);
    SetWord(sym::TrailFadeStep, 20);
    SetWord(sym::TrailFadeBase, 5);
  }
  // Runs one tri-shot update (which fires nothing with no volleys) and
  // returns the trail images drawn.
  std::vector<Drawn> Trail() {
    // Cleared so that the result covers this one update. The tri-shot's own sprite goes through
    // DrawPoolEntrySprite and isn't among the images counted here.
    drawn_.clear();
    Poke<uint32_t>(bullet_.address() + 72, 0);
    Run(sym::TriShotBulletUpdate);
    return drawn_;
  }
};

TEST_F(SpeedTrailTest, TheTrailStartsAtTheModesSpeed) {
  struct Row {
    uint32_t mode;
    int16_t speed;
    int8_t length;
    size_t images;
  };
  // Mode 0 starts at 42 and mode 1 at 66, with one less giving no image. A length of 0 or -1 draws
  // nothing, and the speed is compared with its sign, so -100 counts as slow.
  const std::vector<Row> rows = {
      {0, 41, 3, 0}, {0, 42, 3, 3}, {1, 65, 3, 0}, {1, 66, 3, 3}, {2, 90, 2, 2},
      {0, 100, 0, 0}, {0, 100, -1, 0}, {0, -100, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.speed << " " << int{row.length});
    SetWord(sym::BulletModeWord, row.mode);
    bullet_->speed = row.speed;
    bullet_->trail_length = row.length;
    EXPECT_EQ(Trail().size(), row.images);
    EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).back().r[0], bullet_.address());
  }
}

TEST_F(SpeedTrailTest, TrailImagesLieBehindAndFadeByTheStep) {
  bullet_->speed = 50;
  const std::vector<Drawn> images = Trail();
  ASSERT_EQ(images.size(), 3u);
  const int32_t x = bullet_->x.get(), y = bullet_->y.get();
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const Drawn& d = images[i - 1];
    EXPECT_EQ(d.id, 302u);
    EXPECT_EQ(d.x, x - i * 0x10000);
    EXPECT_EQ(d.y, y + i * 0x20000);
    EXPECT_EQ(d.layer, 213);
    // The first image has the full count, (10 - 0) * 20 + 5 = 205, and the next two 185 and 165.
    // The level fills bits 8 to 15 of the command word, and the bullet's flags value 3 goes in
    // from bit 26.
    const uint32_t level = (10 - (i - 1)) * 20 + 5;
    EXPECT_EQ(Peek<uint32_t>(d.command), kHeader | 0x02210000u | (level & 255) << 8 | 3u << 26);
  }
  EXPECT_EQ(Flagged(), 3u);
  // The bullet itself is drawn before its trail.
  EXPECT_LT(CallsOf(sym::DrawPoolEntrySprite).size(), CalledAddresses().size());
  EXPECT_EQ(CalledAddresses().front(), Addr(sym::DrawPoolEntrySprite));
}

TEST_F(SpeedTrailTest, RefusedImagesAreNeitherDecoratedNorCounted) {
  bullet_->speed = 50;
  // A refusal doesn't end the loop: three draws are still tried, and none of them is tallied.
  refuse_sprites_ = true;
  EXPECT_EQ(Trail().size(), 3u);
  EXPECT_EQ(Flagged(), 0u);
}

// --- Library differences ----------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  int32_t sprite_shift;
  bool marks_188;
  bool pair_by_mode;    // the pair drop's interval follows the firing mode
};
// LibraryRow finds the row by its build pointer, so a build that AllBuilds() yields needs a row
// here. Only the two Sela rows have a flag set, a different one in each, and only the Ambrel rows
// shift the sprites.
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, 0, false, true},  {&kSelaNormalBuild, 0, true, false},
      {&kTamoRuzareraBuild, 0, false, false}, {&kTamoNormalBuild, 0, false, false},
      {&kAmbrelRuzareraBuild, 16, false, false}, {&kAmbrelNormalBuild, 16, false, false},
      {&kVostikRuzareraBuild, 0, false, false}, {&kVostikNormalBuild, 0, false, false},
  };
  return libraries;
}

class BulletKindInitsBuildTest : public BulletKindInitsTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BulletKindInitsBuildTest() : BulletKindInitsTest(*GetParam()) {}
};

TEST_P(BulletKindInitsBuildTest, SpritesWordAndVersionsFollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.what);
    ASSERT_NE(ThisImage().RoutineOf(look.init), nullptr);
    MarkBullet();
    Run(look.init);
    // For the tri-shot, 3233 becomes 3249 in the Ambrel libraries and stays 3233 in the others.
    EXPECT_EQ(bullet_->sprite.get(), static_cast<uint16_t>(look.sprite + library.sprite_shift));
    // The library with the highlight overlay names its sprite in the
    // collision-free kinds A to C too.
    const bool marks = look.marks_188 || look.common_build_version;
    // 27 is expected only where both the kind and the library mark the word; otherwise the 0xEEEE
    // from MarkBullet must survive.
    EXPECT_EQ(bullet_->word_188.get(), marks && library.marks_188 ? 27u : 0xEEEEu);
  }
  // The pair drop in reduced fire.
  MarkBullet();
  // Reduced fire is the mode that separates the libraries: with full fire the interval is 3 in the
  // base library too.
  SetFullFire(false);
  Run(sym::PairDropShooterInit);
  EXPECT_EQ(WordOf(72), library.pair_by_mode ? 6 : 3);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BulletKindInitsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace bullet_kind_inits_test
}  // namespace orvane::module
