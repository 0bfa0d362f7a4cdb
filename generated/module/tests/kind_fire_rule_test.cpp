// The bullet kinds that fire, by library: every library but the base
// build's fires as in full enemy fire with the player block's firing-mode
// byte clear and the shooter high on the screen, requesting its bullets
// directly with only the held-fire word to stop them; the base build's
// shots go through the checked firing member, which holds them back there.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace kind_fire_rule_test {

constexpr int32_t kHighY = 0x9FFFFF;  // just above the height where the checked member always fires
constexpr uint16_t kAngle = 40;
constexpr int32_t kSpeedBias = 3;

// One bullet a member asks for: kind, speed, direction, the marker written
// into the request, and the timed step its template carries (0: none).
struct Shot {
  uint32_t kind;
  int32_t speed;
  uint32_t direction;
  uint16_t marker;
  int32_t step, first_countdown, reload, limit;
};

struct Member {
  const char* what;
  CodeSymbol update;
  std::function<void(BulletKindsBTest&, gp<LiveBullet>)> arm;  // readies it to fire on this update
  std::vector<Shot> shots;
  bool through_variant4;  // the base build's shots: through the timed member, else the checked one
  bool base_reduced;      // the base build holds the volley back in reduced fire itself
};

class KindFireRuleTest : public BulletKindsBTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  KindFireRuleTest() : BulletKindsBTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletChecked);
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant4);
    SetWord(sym::StageFrameCounter, 1);  // reduced fire would hold a volley back
    SetWord(sym::BulletSpeedBias, kSpeedBias);
    SetWord(sym::BulletBurstSignal, 1);  // read by the signal pair alone
    SetFullFire(false);
  }
  // High on the screen, at rest, flying at kAngle (the falling members
  // gather speed, the fade member turns).
  void Ready() {
    bullet_->x = 0x100000;
    bullet_->y = kHighY;
    bullet_->vx = 0;
    bullet_->vy = 0;
    bullet_->angle = kAngle;
  }

  static const std::vector<Member>& Members() {
    auto words = [](gp<LiveBullet> b, std::initializer_list<std::pair<uint32_t, int32_t>> list) {
      for (const auto& [offset, value] : list) *gp<be<int32_t>>(b.address() + offset) = value;
    };
    static const std::vector<Member> members = {
        {"fade fire",
         sym::FadeFireBulletUpdate,
         [](BulletKindsBTest&, gp<LiveBullet> b) {
           b->phase = 0;
           b->level = 254;
           b->angle = 0;
         },
         {{131, -30, 256, 2, 0, 0, 0, 0}},
         false,
         false},
        {"reverse shot blast",
         sym::ReverseShotBlastUpdate,
         [](BulletKindsBTest&, gp<LiveBullet> b) {
           b->timer = 0;
           b->frame = 1;
         },
         {{18, -36, kAngle + 256u, 1, 0, 0, 0, 0}},
         false,
         false},
        {"twin side blast",
         sym::TwinSideBlastUpdate,
         [](BulletKindsBTest&, gp<LiveBullet> b) {
           b->timer = 0;
           b->frame = 10;
         },
         {{30, -24, kAngle + 128u, 0xFFFF, 0, 0, 0, 0}, {30, -24, (kAngle - 128u) & 0xFFFF, 0xFFFF, 0, 0, 0, 0}},
         false,
         false},
        {"side shot blast, first selector",
         sym::SideShotBlastUpdate,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           b->timer = 0;
           b->frame = 20;
           words(b, {{52, 1}, {56, 0}, {60, 1}});  // +60 would pick the slow shot in reduced fire
         },
         {{61, 16 - kSpeedBias, (kAngle - 128u) & 0xFFFF, 0, 1, 16, 4, 40}},
         true,
         false},
        {"side shot blast, second selector",
         sym::SideShotBlastUpdate,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           b->timer = 0;
           b->frame = 20;
           words(b, {{52, 0}, {56, 1}, {60, 0}});
         },
         {{35, 8 - kSpeedBias, (kAngle - 128u) & 0xFFFF, 0, 1, 16, 5, 32}},
         true,
         false},
        {"twin spread",
         sym::TwinSpreadBulletUpdate,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           words(b, {{64, 0}, {68, 2}, {72, 5}, {76, 64}, {80, 45}, {84, -40}, {100, 0}});
         },
         {{45, -40, kAngle + 64u, 0, 1, 48, 4, -1}, {45, -40, (kAngle - 64u) & 0xFFFF, 0, 1, 48, 4, -1}},
         false,
         true},
        {"alternate fan",
         sym::AlternateFanBulletUpdate,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           words(b, {{64, 0}, {68, 2}, {72, 5}, {76, 96}, {80, 26}, {84, -12}, {100, 0}});
         },
         {{26, -12, kAngle + 96u, 0, 1, 112, 3, -1}},
         false,
         true},
        {"falling firing",
         sym::UpdateFallingFiringBullet,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           words(b, {{52, 8}, {68, 0}, {72, 3}, {76, 1}, {88, -20}});
         },
         {{33, -20, kAngle + 8u, 1, 0, 0, 0, 0}},
         false,
         false},
        {"falling volley",
         sym::UpdateFallingVolleyBullet,
         [words](BulletKindsBTest&, gp<LiveBullet> b) {
           words(b, {{76, -10}, {80, 200}, {84, 0}, {88, 3}, {92, 3}});
         },
         {{61, -10, 200, 0, 0, 0, 0, 0}},
         false,
         false},
        {"signal pair",
         sym::SignalPairShooterUpdate,
         [](BulletKindsBTest&, gp<LiveBullet>) {},  // the burst signal is set
         {{17, -46, kAngle + 128u, 1, 0, 0, 0, 0}, {17, -46, (kAngle - 128u) & 0xFFFF, 1, 0, 0, 0, 0}},
         false,
         false},
    };
    return members;
  }
};

// With the byte clear at y = 0x9FFFFF: the base build hands its shots to the
// checked firing members (or holds its volleys back in reduced fire), the
// others request exactly what full fire fires.
TEST_P(KindFireRuleTest, MembersFireInFullWithTheByteClearExceptInTheBaseBuild) {
  const bool in_full = GetParam() != &kSelaRuzareraBuild;
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.what);
    ClearCalls();
    requested_.clear();
    Ready();
    m.arm(*this, bullet_);
    Run(m.update);
    const size_t checked = CallsOf(sym::FireEnemyBulletChecked).size();
    const size_t timed = CallsOf(sym::FireEnemyBulletVariant4).size();
    if (!in_full) {
      EXPECT_TRUE(requested_.empty());
      const size_t handed = m.base_reduced ? 0 : m.shots.size();
      EXPECT_EQ(checked, m.through_variant4 ? 0 : handed);
      EXPECT_EQ(timed, m.through_variant4 ? handed : 0);
      continue;
    }
    EXPECT_EQ(checked + timed, 0u);
    ASSERT_EQ(requested_.size(), m.shots.size());
    for (size_t i = 0; i < m.shots.size(); ++i) {
      const Shot& s = m.shots[i];
      const Requested& r = requested_[i];
      EXPECT_EQ(r.kind, s.kind);
      EXPECT_EQ(r.x, 0x100000);
      EXPECT_EQ(r.y, kHighY);
      EXPECT_EQ(r.speed, s.speed);
      EXPECT_EQ(r.direction, s.direction);
      ASSERT_TRUE(r.copied);
      EXPECT_EQ(TemplateWord(r, 0), static_cast<int32_t>(kOwner));
      EXPECT_EQ(TemplateWord(r, 4), s.step != 0 ? 1 : 0);  // +6: the timed step runs
      EXPECT_EQ(TemplateWord(r, 8), s.step);
      EXPECT_EQ(TemplateWord(r, 12), s.first_countdown);
      EXPECT_EQ(TemplateWord(r, 16), s.reload);
      EXPECT_EQ(TemplateWord(r, 20), s.limit);
      EXPECT_EQ(Peek<uint16_t>(r.request + 16), s.marker);
    }
  }
}

// With enemy fire held none of them asks for a bullet, and with the pool
// full no marker is written anywhere; their other work goes on.
TEST_P(KindFireRuleTest, HeldFireOrAFullPoolFiresNothing) {
  for (const bool held : {true, false}) {
    SetWord(sym::NoFireTimer, held ? 5 : 0);
    pool_full_ = !held;
    for (const Member& m : Members()) {
      SCOPED_TRACE(m.what);
      requested_.clear();
      Ready();
      m.arm(*this, bullet_);
      const int8_t frame = bullet_->frame;
      Run(m.update);
      for (const Requested& r : requested_) EXPECT_EQ(r.request, 0u);
      if (held) {
        EXPECT_TRUE(requested_.empty());
      }
      if (Addr(m.update) == Addr(sym::TwinSideBlastUpdate)) {
        EXPECT_EQ(bullet_->frame, frame - 2);
      }
    }
  }
}

// The twin side blast reads the held-fire word once for its pair: fire held
// from within the first request doesn't keep the second back where the
// kinds fire in full; the base build hands both to the checked member.
TEST_P(KindFireRuleTest, TheTwinSideBlastReadsTheHeldFireWordOnceForItsPair) {
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
    const uint32_t request = Alloc(108);
    requested_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), request, {}, false});
    SetWord(sym::NoFireTimer, 5);
    c.r3 = request;
  });
  SetWord(sym::NoFireTimer, 0);
  Ready();
  bullet_->timer = 0;
  bullet_->frame = 10;
  Run(sym::TwinSideBlastUpdate);
  const bool in_full = GetParam() != &kSelaRuzareraBuild;
  EXPECT_EQ(requested_.size(), in_full ? 2u : 0u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), in_full ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, KindFireRuleTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace kind_fire_rule_test
}  // namespace orvane::module
