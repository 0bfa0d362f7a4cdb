// Marked bullets in the library that highlights them: the bouncing, plain and
// turning bullets' own sprite tinted under the overlay sprite (drawn even
// when its own sprite wasn't), the tri-shot's afterimages left out, and the
// libraries that draw marked bullets as any other.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace bullet_highlight_test {

constexpr uint32_t kTint = 0x00123456;

class BulletHighlightTest : public BulletKindsBTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BulletHighlightTest() : BulletKindsBTest(*GetParam()) {
    SetWord(sym::BulletTintColour, kTint);
    bullet_->sprite = 500;
    bullet_->layer = 220;
    bullet_->word_188 = 27;
    bullet_->vx = 0x10000;
    bullet_->vy = 0x10000;
    bullet_->timer = 100;
  }
  bool Highlights() const { return GetParam() == &kSelaNormalBuild; }
};

// The bouncing bullet (in the bullet tint), the plain and the turning bullet
// draw their own sprite and then, marked, the overlay.
TEST_P(BulletHighlightTest, AMarkedBouncingPlainOrTurningBulletIsTintedUnderItsOverlay) {
  struct Row {
    const char* what;
    CodeSymbol update;
    uint32_t mark;
    int refused;   // the draw refused: 1 its own sprite
    bool in_tint;  // unmarked, drawn in the bullet tint
  };
  const std::vector<Row> rows = {{"bouncing, unmarked", sym::BouncingBulletUpdate, 0, 0, true},
                                 {"bouncing, marked", sym::BouncingBulletUpdate, 1, 0, true},
                                 {"bouncing, marked, own sprite refused", sym::BouncingBulletUpdate, 7, 1, true},
                                 {"plain, unmarked", sym::PlainBulletUpdate, 0, 0, false},
                                 {"plain, marked", sym::PlainBulletUpdate, 1, 0, false},
                                 {"plain, marked, own sprite refused", sym::PlainBulletUpdate, 1, 1, false},
                                 {"turning, unmarked", sym::TurningBulletUpdate, 0, 0, false},
                                 {"turning, marked", sym::TurningBulletUpdate, 1, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    draws_ = 0;
    refused_draw_ = row.refused;
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    bullet_->word_156 = row.mark;
    EXPECT_EQ(Run(row.update), 1u);

    const bool overlay = Highlights() && row.mark != 0;
    ASSERT_EQ(drawn_.size(), overlay ? 2u : 1u);
    if (row.refused == 0) {
      if (overlay) {
        EXPECT_EQ(Peek<uint32_t>(drawn_[0].command + 48), 0x404080u);
      } else if (row.in_tint) {
        EXPECT_EQ(Peek<uint32_t>(drawn_[0].command + 48), kTint);
      }
      EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader);
    }
    if (!overlay) {
      EXPECT_EQ(Flagged(), 0u);
      continue;
    }
    const Drawn& o = drawn_[1];
    EXPECT_EQ(o.id, 27u + 372u);
    EXPECT_EQ(o.x, bullet_->x.get());
    EXPECT_EQ(o.y, bullet_->y.get());
    EXPECT_EQ(o.layer, 220);
    EXPECT_EQ(Peek<uint32_t>(o.command), kHeader | 0x02218000u);
    EXPECT_EQ(Peek<uint32_t>(o.command + 48), 0x008000u);
    EXPECT_EQ(Flagged(), 1u);
  }
}

// A marked tri-shot draws no afterimages whatever its speed; unmarked, the
// highlighting library's trail starts at speed 64, each image tinted.
TEST_P(BulletHighlightTest, AMarkedTriShotDrawsNoAfterimages) {
  SetWord(sym::TrailFadeCount, 8);
  SetWord(sym::TrailFadeStep, 6);
  SetWord(sym::TrailFadeBase, 10);
  SetWord(sym::BulletModeWord, 0);
  bullet_->trail_length = 2;
  Poke<uint32_t>(bullet_.address() + 72, 0);  // no volleys
  struct Row {
    uint32_t mark;
    int16_t speed;
    size_t images;
  };
  const bool own = Highlights();
  for (const Row& row : std::vector<Row>{{0, 64, 2}, {0, 63, own ? 0u : 2u}, {1, 200, own ? 0u : 2u}}) {
    SCOPED_TRACE(testing::Message() << "mark " << row.mark << " speed " << row.speed);
    drawn_.clear();
    bullet_->word_156 = row.mark;
    bullet_->speed = row.speed;
    Run(sym::TriShotBulletUpdate);
    ASSERT_EQ(drawn_.size(), row.images);
    for (const Drawn& d : drawn_) EXPECT_EQ(Peek<uint32_t>(d.command + 48) == 0x707080u, own);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BulletHighlightTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace bullet_highlight_test
}  // namespace orvane::module
