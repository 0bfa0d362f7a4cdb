// The firing and accelerating bullets' updates: each one's shots as a
// timeline from its start values (which updates fire, with which words),
// the falls and the clamped rise, the glow's one aim and its glow sprite,
// the sweep's shots with their templates and its gate per library, and
// which libraries have which of them.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace firing_bullets_test {

constexpr uint16_t kBase = 100;
constexpr uint16_t kTable6[6] = {10, 20, 30, 40, 50, 60};
constexpr uint32_t kAim = 300;
constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

class FiringBulletsTest : public BulletKindsBTest {
 protected:
  explicit FiringBulletsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    // The firing family's members of seven and nine arguments (the ninth on
    // the stack).
    for (const auto& [routine, count] :
         {std::pair{sym::FireEnemyBulletChecked, 7}, std::pair{sym::FireEnemyBullet, 9}}) {
      RegisterRoutine(ThisImage(), routine, [this, routine, count](PPCContext& c, uint8_t*) {
        std::vector<uint32_t> args;
        for (const uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10}) {
          args.push_back(static_cast<uint32_t>(r));
        }
        args.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84));
        args.resize(count);
        fired_.push_back({Addr(routine), args});
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtRandomPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    for (uint32_t i = 0; i < 6; ++i) Poke<uint16_t>(Addr(sym::BulletFrameTable6) + 2 * i, kTable6[i]);
    SetWord(sym::TrailFadeCount, 8);
    SetWord(sym::TrailFadeStep, 6);
    SetWord(sym::TrailFadeBase, 10);
    bullet_->sprite = kBase;
    bullet_->flags = 1;
    bullet_->angle = 40;
    bullet_->vx = 0x1000;
    bullet_->vy = 0x2000;
    bullet_->speed = 10;  // too slow for afterimages
  }

  void SetWords(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    for (const auto& [offset, value] : words) Poke<uint32_t>(bullet_.address() + offset, U(value));
  }
  int32_t WordOf(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(bullet_.address() + offset)); }

  // The updates (1 on) in which a shot went out (fired, or requested from
  // the pool), after `updates` updates.
  std::vector<int> ShotUpdates(CodeSymbol update, int updates, bool requests = false) {
    std::vector<int> out;
    for (int n = 1; n <= updates; ++n) {
      const size_t before = requests ? requested_.size() : fired_.size();
      EXPECT_EQ(Run(update), 1u);
      if ((requests ? requested_.size() : fired_.size()) > before) out.push_back(n);
    }
    return out;
  }
};

// --- Spread firing ---------------------------------------------------------------

// From its start values it fires in its first update and then every 9
// updates without end, each volley one speed unit faster.
TEST_F(FiringBulletsTest, SpreadFiresEveryNineUpdatesFasterEachTime) {
  SetWords({{68, 0}, {72, 8}, {76, 1}, {80, 0}, {84, 0}, {88, -44}, {92, 1}});
  EXPECT_EQ(ShotUpdates(sym::UpdateSpreadFiringBullet, 19), (std::vector<int>{1, 10, 19}));
  ASSERT_EQ(fired_.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(fired_[k].routine, Addr(sym::FireEnemyBullet));
    const uint32_t n = 9 * k + 1;  // updates moved by the shot
    EXPECT_EQ(fired_[k].args, (std::vector<uint32_t>{kOwner, 18, 0x100000 + n * 0x1000, 0x200000 + n * 0x2000,
                                                     U(-44 + static_cast<int32_t>(k)), 40, 3, 24, U(-1)}));
  }
  EXPECT_EQ(WordOf(88), -41);
  EXPECT_EQ(WordOf(92), 4);
  EXPECT_EQ(WordOf(76), 1);
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 19u);
}

TEST_F(FiringBulletsTest, SpreadWithoutVolleysLeftNeverFires) {
  SetWords({{68, 0}, {72, 8}, {76, 0}});
  EXPECT_TRUE(ShotUpdates(sym::UpdateSpreadFiringBullet, 5).empty());
  EXPECT_EQ(WordOf(68), 0);
}

// --- Falling bullets -------------------------------------------------------------

TEST_F(FiringBulletsTest, FallingFiringFallsFasterAndTurnsEachShot) {
  SetWords({{52, 100}, {68, 1}, {72, 1}, {76, 7}, {88, -30}});
  EXPECT_EQ(ShotUpdates(sym::UpdateFallingFiringBullet, 4), (std::vector<int>{2, 4}));
  // It moves by the old fall speed, then falls faster.
  EXPECT_EQ(static_cast<uint32_t>(bullet_->y.get()), 0x200000u + 4 * 0x2000 + (0 + 1 + 2 + 3) * 2048);
  EXPECT_EQ(bullet_->vy.get(), 0x2000 + 4 * 2048);
  ASSERT_EQ(fired_.size(), 2u);
  EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletChecked));
  EXPECT_EQ(fired_[0].args[1], 33u);
  EXPECT_EQ(fired_[0].args[4], U(-30));
  EXPECT_EQ(fired_[0].args[5], 140u);
  EXPECT_EQ(fired_[1].args[5], 240u);
  EXPECT_EQ(fired_[1].args[6], 1u);
  EXPECT_EQ(bullet_->angle.get(), 240);
}

TEST_F(FiringBulletsTest, FallingVolleyFiresExactlyItsShotCount) {
  for (const int32_t shots : {0, 1, 3}) {
    SCOPED_TRACE(shots);
    fired_.clear();
    bullet_->vy = 0;
    SetWords({{52, 3}, {76, 20}, {80, 64}, {84, 0}, {88, 1}, {92, shots}});
    EXPECT_EQ(ShotUpdates(sym::UpdateFallingVolleyBullet, 10).size(), U(shots));
    for (size_t k = 0; k < fired_.size(); ++k) {
      EXPECT_EQ(fired_[k].args[1], 61u);
      EXPECT_EQ(fired_[k].args[4], 20 + k);       // one faster each
      EXPECT_EQ(fired_[k].args[5], 64 + 12 * k);  // 4 x +52 further round
      EXPECT_EQ(fired_[k].args[6], 0u);
    }
    EXPECT_EQ(bullet_->vy.get(), 10 * 4096);
    // The last shot leaves both at 8, and nothing counts after it.
    if (shots > 0) {
      EXPECT_EQ(WordOf(84), 8);
      EXPECT_EQ(WordOf(88), 8);
    }
  }
}

// The falling volley's afterimages carry no flip code.
TEST_F(FiringBulletsTest, FallingVolleyTrailsUnmirrored) {
  bullet_->speed = 100;
  bullet_->trail_length = 2;
  bullet_->timer = 5;
  bullet_->frame = 1;
  Run(sym::UpdateFallingVolleyBullet);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, kBase + kTable6[1]);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 1u << 26);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(drawn_[i].id, kBase + kTable6[1]);
    EXPECT_EQ(Peek<uint32_t>(drawn_[i].command) & 0xFC000000u, 0u);
  }
}

// --- Glow firing -----------------------------------------------------------------

TEST_F(FiringBulletsTest, GlowAimsOnceAndFiresToTheSideOfItsSign) {
  for (const auto& [side, direction] : {std::pair{0, 40 - 38}, std::pair{-1, 40 + 38}}) {
    SCOPED_TRACE(side);
    fired_.clear();
    ClearCalls();
    SetWords({{52, side}, {68, 0}, {72, 1}, {76, 1}, {80, 0}, {84, 0}});
    EXPECT_EQ(ShotUpdates(sym::UpdateGlowFiringBullet, 4), (std::vector<int>{1, 3}));
    const auto aims = CallsOf(sym::AimAtRandomPlayer);
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(aims[0].r[0]), bullet_.address());
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), bullet_->x.get() - 3 * 0x1000);
    EXPECT_EQ(WordOf(80), 1);
    EXPECT_EQ(WordOf(84), static_cast<int32_t>(kAim));
    for (const Fired& f : fired_) {
      EXPECT_EQ(f.args[1], 33u);
      EXPECT_EQ(f.args[4], U(-4));
      EXPECT_EQ(f.args[5], U(direction));
      EXPECT_EQ(f.args[6], 1u);
    }
  }
}

// The glow is drawn even when the bullet's own sprite is refused.
TEST_F(FiringBulletsTest, GlowDrawnOverTheUnanimatedBullet) {
  bullet_->frame = 2;
  bullet_->timer = 0;
  refused_draw_ = 1;  // the bullet's own sprite
  const uint32_t flagged = Flagged();
  Run(sym::UpdateGlowFiringBullet);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, kBase + 2u);
  EXPECT_EQ(drawn_[0].layer, 213);
  EXPECT_EQ(drawn_[1].id, 45190u);
  EXPECT_EQ(drawn_[1].layer, 215);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].command), kHeader | 0x0221FF00u);
  EXPECT_EQ(Flagged(), flagged + 1);
  EXPECT_EQ(bullet_->frame, 2);
  EXPECT_EQ(bullet_->timer, 0);
}

// --- Countdown and rising --------------------------------------------------------

TEST_F(FiringBulletsTest, CountdownRunsOnlyWhileSwitchedOn) {
  for (const auto& [on, after] :
       std::vector<std::pair<int32_t, std::vector<int32_t>>>{{0, {1, 1, 1, 1}}, {1, {0, 6, 5, 4}}}) {
    SCOPED_TRACE(on);
    SetWords({{52, 1}, {76, 6}, {80, on}});
    std::vector<int32_t> counts;
    for (int n = 0; n < 4; ++n) {
      Run(sym::UpdateCountdownBullet);
      counts.push_back(WordOf(52));
    }
    EXPECT_EQ(counts, after);
  }
  EXPECT_EQ(drawn_.size(), 8u);
}

TEST_F(FiringBulletsTest, RisingSpeedIsClampedAtMinusFourFromTheNextUpdate) {
  SetWords({{52, -0x10000}, {56, 0}});
  bullet_->vy = 0;
  std::vector<int32_t> extra;
  for (int n = 0; n < 6; ++n) {
    const int32_t y = bullet_->y.get();
    Run(sym::UpdateRisingBullet);
    extra.push_back(bullet_->y.get() - y);
  }
  EXPECT_EQ(extra, (std::vector<int32_t>{0, -0x10000, -0x20000, -0x30000, -0x40000, -0x40000}));
  EXPECT_EQ(WordOf(56), -0x40000);
}

// --- Sweep firing ----------------------------------------------------------------

class SweepFiringTest : public FiringBulletsTest {
 protected:
  explicit SweepFiringTest(const BuildDescriptor& build = kSelaRuzareraBuild) : FiringBulletsTest(build) {
    SetFullFire(true);
    // As its start leaves it: firing from the first update every 3.
    SetWords({{52, 1}, {56, 128}, {60, -5}, {64, 256}, {68, 0}, {72, 2}, {76, 16}, {80, 16}, {84, 4}, {88, 4}});
  }
};

TEST_F(SweepFiringTest, ShotsSweepAcrossWithATimedTemplate) {
  EXPECT_EQ(ShotUpdates(sym::UpdateSweepFiringBullet, 7, true), (std::vector<int>{1, 4, 7}));
  ASSERT_EQ(requested_.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Requested& r = requested_[k];
    EXPECT_EQ(r.kind, 0u);
    // From where it stood before the update's move.
    EXPECT_EQ(static_cast<uint32_t>(r.x), 0x100000 + 3 * k * 0x1000);
    EXPECT_EQ(static_cast<uint32_t>(r.y), 0x200000 + 3 * k * 0x2000);
    EXPECT_EQ(r.speed, -5);
    EXPECT_EQ(r.direction, (128u - (256 - 12 * k)) & 0xFFFF);
    ASSERT_TRUE(r.copied);
    // Only the owner and the timed motion are set; the rest is zero.
    std::array<uint8_t, 72> expected{};
    expected[3] = 0x00, expected[2] = 0x40;  // the owner, 0x4000
    expected[7] = 1;
    expected[11] = 1;
    expected[15] = 16;
    expected[19] = 2;
    for (int i = 20; i < 24; ++i) expected[i] = 0xFF;
    EXPECT_EQ(r.copy, expected);
  }
  EXPECT_EQ(WordOf(64), 256 - 36);
}

TEST_F(SweepFiringTest, SweepSideAndWaitingPhase) {
  // A sweep side of 0 or below adds the offset.
  SetWords({{52, 0}});
  Run(sym::UpdateSweepFiringBullet);
  ASSERT_EQ(requested_.size(), 1u);
  EXPECT_EQ(requested_[0].direction, 128u + 256);

  // Waiting: the wait counts down, and as it falls below 0 it is reloaded
  // and the firing word set.
  SetWords({{84, 0}, {76, 1}, {80, 5}, {88, 9}});
  Run(sym::UpdateSweepFiringBullet);
  EXPECT_EQ(WordOf(76), 0);
  EXPECT_EQ(WordOf(84), 0);
  Run(sym::UpdateSweepFiringBullet);
  EXPECT_EQ(WordOf(76), 5);
  EXPECT_EQ(WordOf(84), 9);
  EXPECT_EQ(requested_.size(), 1u);
}

// A shot held back still moves the sweep on by 12.
TEST_F(SweepFiringTest, HeldShotStillMovesTheSweep) {
  SetWord(sym::NoFireTimer, 1);
  Run(sym::UpdateSweepFiringBullet);
  EXPECT_TRUE(requested_.empty());
  EXPECT_EQ(WordOf(64), 244);
}

// --- Libraries -------------------------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  bool player_gate;  // the sweep holds its shots high on the screen in reduced fire
};
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, true},    {&kSelaNormalBuild, false},     {&kTamoRuzareraBuild, false},
      {&kTamoNormalBuild, false},     {&kAmbrelRuzareraBuild, false}, {&kAmbrelNormalBuild, false},
      {&kVostikRuzareraBuild, false}, {&kVostikNormalBuild, false},
  };
  return libraries;
}

class FiringBulletsBuildTest : public SweepFiringTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FiringBulletsBuildTest() : SweepFiringTest(*GetParam()) {}
};

TEST_P(FiringBulletsBuildTest, SweepGateAndVersionsFollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  for (const CodeSymbol s : {sym::UpdateSpreadFiringBullet, sym::UpdateFallingFiringBullet, sym::UpdateGlowFiringBullet,
                             sym::UpdateFallingVolleyBullet, sym::UpdateCountdownBullet, sym::UpdateRisingBullet,
                             sym::UpdateSweepFiringBullet}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }

  // Reduced fire, high on the screen, then at y 160.0.
  struct Row {
    int32_t y;
    bool fires;
  };
  SetFullFire(false);
  for (const Row& row : {Row{0x9FFFFF, !library.player_gate}, Row{0xA00000, true}}) {
    SCOPED_TRACE(row.y);
    requested_.clear();
    bullet_->y = row.y;
    SetWords({{68, 0}});
    Run(sym::UpdateSweepFiringBullet);
    EXPECT_EQ(requested_.size(), row.fires ? 1u : 0u);
  }
}

// The six-frame draw of the sweep, the falls, the countdown and the rise:
// drawn by the routine itself, or in the first character's normal module
// handed to the pool's drawer (which adds a highlighted bullet's overlay)
// with the table's offset as its frame.
TEST_P(FiringBulletsBuildTest, SixFrameBulletsDrawByTheLibrarysDrawer) {
  const bool pool_drawer = GetParam() == &kSelaNormalBuild;
  RegisterRoutine(ThisImage(), sym::DrawPoolEntrySpriteWithFrame);
  for (const CodeSymbol update : {sym::UpdateSweepFiringBullet, sym::UpdateFallingFiringBullet,
                                  sym::UpdateFallingVolleyBullet, sym::UpdateCountdownBullet, sym::UpdateRisingBullet}) {
    SCOPED_TRACE(ThisImage().NameAt(Addr(update)));
    ClearCalls();
    drawn_.clear();
    bullet_->frame = 2;
    bullet_->timer = 0;
    bullet_->timer_reload = 3;
    Run(update);
    EXPECT_EQ(bullet_->frame, 3);
    const auto handed = CallsOf(sym::DrawPoolEntrySpriteWithFrame);
    if (pool_drawer) {
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(handed[0].r[0], bullet_.address());
      EXPECT_EQ(handed[0].r[1], kTable6[3]);
      EXPECT_TRUE(drawn_.empty());
    } else {
      EXPECT_TRUE(handed.empty());
      ASSERT_EQ(drawn_.size(), 1u);
      EXPECT_EQ(drawn_[0].id, kBase + kTable6[3]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, FiringBulletsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace firing_bullets_test
}  // namespace orvane::module
