// The straight bullets' updates and the steps they share: every member of
// the family in one table (timed motion, the frame after frames inside and
// outside its cycle, its own sprite and afterimages), the timed speed
// change, the afterimage trail's threshold, images and fading, the library
// whose trail is tinted, and the sprite drawers.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace straight_bullets_test {

constexpr uint16_t kBase = 100;
constexpr uint8_t kFlip = 0x43;  // the flip code; only its low 6 bits reach the header
constexpr uint16_t kTable6[6] = {10, 20, 30, 40, 50, 60};
constexpr uint32_t kTable8[8] = {100, 200, 300, 400, 500, 600, 700, 800};

class StraightBulletsTest : public BulletKindsBTest {
 protected:
  static constexpr uint32_t kMirrored = kHeader | (0x03u << 26);

  explicit StraightBulletsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    RegisterRoutine(ThisImage(), sym::AdvanceTimedMotion);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint16_t>(Addr(sym::BulletFrameTable6) + 2 * i, kTable6[i]);
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::BulletFrameTable8, kTable8[i], i);
    SetWord(sym::TrailFadeCount, 8);
    SetWord(sym::TrailFadeStep, 6);
    SetWord(sym::TrailFadeBase, 10);
    SetWord(sym::BulletModeWord, 0);
    bullet_->sprite = kBase;
    bullet_->flags = kFlip;
    bullet_->vx = 0x10000;
    bullet_->vy = -0x20000;
    bullet_->speed = 200;
    bullet_->trail_length = 2;
  }

  // One update from frame `frame` with the timer running out at once.
  uint32_t RunFrom(CodeSymbol update, int8_t frame) {
    bullet_->frame = frame;
    bullet_->timer = 0;
    bullet_->timer_reload = 0;
    return Run(update);
  }
  uint32_t Header(uint32_t command) { return Peek<uint32_t>(command); }
};

// --- The family -----------------------------------------------------------------

enum class Own { kPool, kSix, kEight, kPlain };
struct Member {
  CodeSymbol update;
  bool timed;
  int next[4];  // the frame after 1, 7, 9 and -2
  Own own;
  bool afterimages, mirrored_afterimages;
};
const std::vector<Member>& Members() {
  // The frame after f: remainder by N keeps the sign of f + 1, restart sets
  // every frame from N on to 0, the mask wraps bitwise.
  constexpr int kRem4[4] = {2, 0, 2, -1}, kRem12[4] = {2, 8, 10, -1}, kRem3[4] = {2, 2, 1, -1};
  constexpr int kRestart[4] = {2, 0, 0, -1}, kMask4[4] = {2, 0, 2, 3}, kMask8[4] = {2, 0, 2, 7};
  auto m = [](CodeSymbol s, bool timed, const int(&next)[4], Own own, bool trail, bool mirrored) {
    return Member{s, timed, {next[0], next[1], next[2], next[3]}, own, trail, mirrored};
  };
  static const std::vector<Member> members = {
      m(sym::UpdateTrailBullet1, true, kRem4, Own::kPool, true, true),
      m(sym::UpdateTrailBullet2, true, kRem12, Own::kPool, true, true),
      m(sym::UpdateTrailBullet3, true, kRem4, Own::kPool, true, true),
      m(sym::UpdateTrailBullet4, true, kRem4, Own::kPool, true, true),
      m(sym::UpdateTrailBullet5, true, kRem3, Own::kPool, true, true),
      m(sym::UpdateTrailBullet6, true, kRem3, Own::kPool, true, true),
      m(sym::UpdateTrailBullet7, true, kRestart, Own::kPool, true, true),
      m(sym::UpdateTrailBullet8, true, kRestart, Own::kPool, true, true),
      m(sym::UpdateTrailBullet9, true, kRestart, Own::kPool, true, true),
      m(sym::UpdateTrailBullet10, true, kRestart, Own::kPool, true, true),
      m(sym::UpdateTrailBullet11, true, kMask4, Own::kPool, true, true),
      m(sym::UpdateTrailBullet12, true, kMask8, Own::kPool, true, true),
      m(sym::UpdateTrailBullet13, true, kMask8, Own::kPool, true, true),
      m(sym::UpdateTrailBullet14, true, kMask4, Own::kPool, true, true),
      m(sym::UpdateTrailBullet15, true, kRestart, Own::kSix, true, false),
      m(sym::UpdateTrailBullet16, true, kRestart, Own::kEight, true, false),
      m(sym::UpdateTrailBullet17, true, kMask4, Own::kPlain, true, false),
      m(sym::UpdateTrailBullet18, false, kMask4, Own::kPlain, true, false),
      m(sym::UpdateTrailBullet19, false, kRem3, Own::kPool, false, false),
  };
  return members;
}

TEST_F(StraightBulletsTest, EveryMemberMovesAnimatesDrawsAndTrailsByItsRow) {
  constexpr int8_t kProbes[4] = {1, 7, 9, -2};
  for (const Member& m : Members()) {
    SCOPED_TRACE(testing::Message() << "member at 0x" << std::hex << Addr(m.update));
    for (size_t p = 0; p < 4; ++p) {
      RunFrom(m.update, kProbes[p]);
      EXPECT_EQ(bullet_->frame, m.next[p]) << "from frame " << int{kProbes[p]};
      EXPECT_EQ(bullet_->timer, 0);  // reloaded
    }

    ClearCalls();
    drawn_.clear();
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    EXPECT_EQ(RunFrom(m.update, 1), 1u);
    EXPECT_EQ(CallsOf(sym::AdvanceTimedMotion).size(), m.timed ? 1u : 0u);
    EXPECT_EQ(bullet_->x.get(), 0x110000);
    EXPECT_EQ(bullet_->y.get(), 0x1E0000);

    // The own sprite at frame 2, then the images behind it.
    uint32_t id = kBase + 2;
    size_t first_image = 0;
    if (m.own == Own::kPool) {
      ASSERT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 1u);
      EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::DrawPoolEntrySprite)[0].r[0]), bullet_.address());
    } else {
      EXPECT_TRUE(CallsOf(sym::DrawPoolEntrySprite).empty());
      if (m.own == Own::kSix) id = kBase + kTable6[2];
      if (m.own == Own::kEight) id = kBase + kTable8[2];
      ASSERT_FALSE(drawn_.empty());
      EXPECT_EQ(drawn_[0].id, id);
      EXPECT_EQ(drawn_[0].x, 0x110000);
      EXPECT_EQ(drawn_[0].y, 0x1E0000);
      EXPECT_EQ(drawn_[0].layer, 213);
      EXPECT_EQ(Header(drawn_[0].command), m.own == Own::kPlain ? kHeader : kMirrored);
      first_image = 1;
    }
    ASSERT_EQ(drawn_.size(), first_image + (m.afterimages ? 2u : 0u));
    for (size_t i = first_image; i < drawn_.size(); ++i) {
      EXPECT_EQ(drawn_[i].id, id);
      EXPECT_EQ(Header(drawn_[i].command) & 0xFC000000u, m.mirrored_afterimages ? 0x0C000000u : 0u);
    }
  }
}

// A bullet whose countdown starts at 0 changes frame in its first update;
// with reload R it then changes every R + 1 updates, with reload 0 every
// update.
TEST_F(StraightBulletsTest, AnimationAdvancesEveryReloadPlusOneUpdates) {
  for (const int8_t reload : {int8_t{0}, int8_t{2}}) {
    SCOPED_TRACE(int{reload});
    bullet_->frame = 0;
    bullet_->timer = 0;
    bullet_->timer_reload = reload;
    std::vector<int> frames;
    for (int n = 0; n < 7; ++n) {
      Run(sym::UpdateTrailBullet2);
      frames.push_back(bullet_->frame);
    }
    EXPECT_EQ(frames, reload == 0 ? (std::vector<int>{1, 2, 3, 4, 5, 6, 7}) : (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
  }
}

// --- The afterimage trail --------------------------------------------------------

TEST_F(StraightBulletsTest, TrailNeedsTheModeSpeedAndAPositiveCount) {
  struct Row {
    uint32_t mode;
    int16_t speed;
    int8_t count;
    size_t images;
  };
  for (const Row& row :
       std::vector<Row>{{0, 41, 3, 0}, {0, 42, 3, 3}, {2, 89, 3, 0}, {2, 90, 3, 3}, {0, 300, 0, 0}, {0, 300, -2, 0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " speed " << row.speed << " count " << int{row.count});
    SetWord(sym::BulletModeWord, row.mode);
    bullet_->speed = row.speed;
    bullet_->trail_length = row.count;
    drawn_.clear();
    Run(sym::UpdateTrailBullet1);
    EXPECT_EQ(drawn_.size(), row.images);
  }
}

// The images lie behind the bullet at whole multiples of its velocity, the
// nearest the brightest; a refused image counts nothing and the rest go on.
TEST_F(StraightBulletsTest, TrailImagesFadeBehindTheBullet) {
  bullet_->trail_length = 3;
  bullet_->timer = 5;
  bullet_->frame = 1;
  refused_draw_ = 2;  // the second image
  const uint32_t flagged = Flagged();
  Run(sym::UpdateTrailBullet1);

  ASSERT_EQ(drawn_.size(), 3u);
  const uint32_t x = 0x110000, y = 0x1E0000;
  const uint32_t levels[3] = {58, 52, 46};
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, kBase + 1u);
    EXPECT_EQ(static_cast<uint32_t>(drawn_[i].x), x - (i + 1) * 0x10000);
    EXPECT_EQ(static_cast<uint32_t>(drawn_[i].y), y + (i + 1) * 0x20000);
    if (i == 1) continue;
    EXPECT_EQ(Header(drawn_[i].command), kMirrored | kAdditivePattern | levels[i] << 8);
  }
  EXPECT_EQ(Flagged(), flagged + 2);
}

// The library with the tinted trail draws it from speed 64 whatever the
// mode, only while the word +156 is clear, each image in the tint.
class TintedTrailTest : public StraightBulletsTest {
 protected:
  TintedTrailTest() : StraightBulletsTest(kSelaNormalBuild) {}
};

TEST_F(TintedTrailTest, TrailFromAFixedSpeedHeldBackByWord156) {
  struct Row {
    int16_t speed;
    uint32_t word_156;
    size_t images;
  };
  SetWord(sym::BulletModeWord, 5);
  for (const Row& row : std::vector<Row>{{63, 0, 0}, {64, 0, 2}, {64, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << row.speed << " " << row.word_156);
    bullet_->speed = row.speed;
    bullet_->word_156 = row.word_156;
    drawn_.clear();
    Run(sym::UpdateTrailBullet1);
    ASSERT_EQ(drawn_.size(), row.images);
    for (const Drawn& d : drawn_) EXPECT_EQ(Peek<uint32_t>(d.command + 48), 0x707080u);
  }
}

// --- The timed speed change ------------------------------------------------------

TEST_F(StraightBulletsTest, TimedMotionChangesSpeedWhenItsCountdownRunsOut) {
  struct Row {
    const char* what;
    uint16_t on;
    int16_t speed;
    int32_t step, counter, reload, limit;
    int16_t speed_after;
    int32_t counter_after;
    bool aimed;
  };
  UseModuleRoutine(sym::AdvanceTimedMotion);
  for (const Row& row : std::vector<Row>{
           {"off: not even counted", 0, 10, 5, 1, 4, 0, 10, 1, false},
           {"counting", 1, 10, 5, 3, 4, 0, 10, 2, false},
           {"runs out", 1, 10, 5, 1, 4, 0, 15, 4, true},
           {"reload 0", 1, 10, 5, 0, 0, 0, 15, 0, true},
           {"held at the limit", 1, 10, 5, 1, 4, 12, 12, 4, true},
           {"at the limit exactly", 1, 7, 5, 1, 4, 12, 12, 4, true},
           {"below the limit", 1, 2, 5, 1, 4, 12, 7, 4, true},
           {"a negative step under a limit", 1, 2, -40, 1, 4, 12, -38, 4, true},
           {"no limit: the speed wraps", 1, 32767, 1, 1, 4, 0, -32768, 4, true},
       }) {
    SCOPED_TRACE(row.what);
    bullet_->timed_motion = row.on;
    bullet_->speed = row.speed;
    bullet_->speed_step = row.step;
    bullet_->step_counter = row.counter;
    bullet_->step_reload = row.reload;
    bullet_->speed_limit = row.limit;
    bullet_->angle = 512 + 3;  // the velocity takes the angle masked
    bullet_->vx = 1;
    bullet_->vy = 2;
    bullet_->frame = 0;
    bullet_->timer = 5;
    drawn_.clear();

    Run(sym::UpdateTrailBullet1);
    EXPECT_EQ(bullet_->speed.get(), row.speed_after);
    EXPECT_EQ(bullet_->step_counter.get(), row.counter_after);
    const int32_t vx = row.aimed ? static_cast<int32_t>(3007u * static_cast<uint32_t>(row.speed_after)) : 1;
    const int32_t vy = row.aimed ? static_cast<int32_t>(131007u * static_cast<uint32_t>(row.speed_after)) : 2;
    EXPECT_EQ(bullet_->vx.get(), vx);
    EXPECT_EQ(bullet_->vy.get(), vy);
  }
}

// --- The sprite drawers ----------------------------------------------------------

TEST_F(StraightBulletsTest, SpriteDrawersDrawTheFrameWithOrWithoutTheFlipCode) {
  UseModuleRoutine(sym::DrawPoolEntrySprite);
  bullet_->frame = -1;
  bullet_->layer = 300;

  Call(sym::DrawPoolEntrySprite, bullet_.address());
  Call(sym::DrawPoolEntrySpriteWithFrame, bullet_.address(), 5u);
  const uint32_t plain = Call<uint32_t>(sym::DrawPoolEntrySpriteNoFlags, bullet_.address());
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, kBase - 1u);
  EXPECT_EQ(drawn_[1].id, kBase + 5u);
  EXPECT_EQ(drawn_[2].id, kBase - 1u);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(d.x, 0x100000);
    EXPECT_EQ(d.y, 0x200000);
    EXPECT_EQ(d.layer, 300);
  }
  EXPECT_EQ(Header(drawn_[0].command), kMirrored);
  EXPECT_EQ(Header(drawn_[1].command), kMirrored);
  EXPECT_EQ(plain, drawn_[2].command);
  EXPECT_EQ(Header(plain), kHeader);

  // A refused draw is left alone.
  refuse_sprites_ = true;
  Call(sym::DrawPoolEntrySprite, bullet_.address());
  EXPECT_EQ(Call<uint32_t>(sym::DrawPoolEntrySpriteNoFlags, bullet_.address()), 0u);
}

TEST_F(StraightBulletsTest, KindTableReadersReturnTheKindsWordsAndNoCodeIsRefused) {
  for (uint32_t k : {0u, 3u, 255u}) {
    SetWord(sym::BulletKindTable, 0x88100000 + k, 2 * k);
    SetWord(sym::BulletKindTable, 0x88200000 + k, 2 * k + 1);
    EXPECT_EQ(Call<uint32_t>(sym::GetBulletKindStart, k), 0x88100000 + k);
    EXPECT_EQ(Call<uint32_t>(sym::GetBulletKindUpdate, k), 0x88200000 + k);
  }

  // A word that is no code (here a data address) is handed back as it
  // stands; a call through it is refused and runs nothing.
  SetWord(sym::BulletKindTable, Addr(sym::TrailFadeBase), 2 * 7 + 1);
  const uint32_t update = Call<uint32_t>(sym::GetBulletKindUpdate, 7u);
  EXPECT_EQ(update, Addr(sym::TrailFadeBase));
  GuestContext c = Guest();
  EXPECT_THROW(c.Call<uint32_t>(update, bullet_.address()), xrt::runtime::GuestThreadStop);
  EXPECT_TRUE(drawn_.empty());
}

// --- Libraries -------------------------------------------------------------------

class StraightBulletsBuildTest : public StraightBulletsTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StraightBulletsBuildTest() : StraightBulletsTest(*GetParam()) {}
};

// Every library registers the timed speed change (the first character's
// normal module its own, with the slow-down), the pooled-entry drawer (that
// module's is the bullet pool's, with the overlay sprite) and the family.
TEST_P(StraightBulletsBuildTest, EveryLibraryRegistersTheStepsAndTheFamily) {
  EXPECT_NE(ThisImage().RoutineOf(sym::AdvanceTimedMotion), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::DrawPoolEntrySprite), nullptr);
  for (const Member& m : Members()) EXPECT_NE(ThisImage().RoutineOf(m.update), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::DrawPoolEntrySpriteWithFrame), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, StraightBulletsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace straight_bullets_test
}  // namespace orvane::module
