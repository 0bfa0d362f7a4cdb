// The wandering twin-gun craft's hit callback as the first character's
// normal module has it: hits that change nothing, the first stock's break
// (score by the hit alone, debris linked with the attacker's kind and
// record), the final wreck with its inline seed steps, the request or
// direct cancel and closing effects by game mode, the parting shots from
// the pool (no-fire word, full pool), and which libraries keep the base
// build's hit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {
namespace two_phase_common_hit_test {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;
constexpr uint32_t kAttackerKind = 7, kValueA = 0xA1, kValueB = 0xB2;
constexpr uint32_t kAim = 100;
constexpr int32_t kBase = 8;  // the craft's bullet parameter base
// The manager block's request flag and value in the first character's
// normal module.
constexpr uint32_t kRequestFlag = 432016, kRequestValue = 432020;

// Work-area words of the craft.
enum : uint32_t {
  kPhase = 80,
  kPoints = 84,
  kSecondPoints = 88,
  kPhasePoints = 92,
  kHitEntry = 112,
  kShotBase = 196,
  kDestroyed = 200,
  kDeathFrames = 204,
  kKind = 208,
  kAttacker = 212,
  kWorkValueA = 216,
  kWorkValueB = 220,
  kHasFired = 224,
  kMode = 228,
};

// A bullet as the pool saw it: the AllocBullet arguments and, when the
// template was copied onto a request, its state byte, words +18 to +28 and
// the template's owner and +4 word.
struct Bullet {
  int32_t kind, x, y, parameter, angle;
  int32_t state = -1, w18 = 0, w20 = 0, w26 = 0, w28 = 0;
  uint32_t owner = 0, word4 = 0xFFFFFFFF;
};

class TwoPhaseCommonHit : public EnemyTest {
 protected:
  explicit TwoPhaseCommonHit(const BuildDescriptor& build = kSelaNormalBuild) : EnemyTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    SetWord(sym::NoFireTimer, 0);
    SetMode(0, false);  // the byte is never read
    UseSpawnerDoubles({sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnEffect});
    for (CodeSymbol s : {sym::SetObjectTarget, sym::SetVelocityFromAngle, sym::PushSoundCommandB,
                         sym::PushSoundCommandC, sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord}) {
      Log(s, 6);
    }
    // RandomInt(n) gives n / 2; the draws are kept.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      draws_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = c.r3 / 2;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aimed_from_.push_back({static_cast<int32_t>(c.r4) / kPx, static_cast<int32_t>(c.r5) / kPx});
      c.r3 = kAim;
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      bullets_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4) / kPx,
                          static_cast<int32_t>(c.r5) / kPx, static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7)});
      c.r3 = pool_full_ ? 0 : Alloc(120);
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      ++copies_;
      const uint32_t entry = static_cast<uint32_t>(c.r3), t = static_cast<uint32_t>(c.r4);
      if (entry == 0 || bullets_.empty()) return;
      Bullet& b = bullets_.back();
      b.state = Peek<uint8_t>(entry);
      b.w18 = Peek<int16_t>(entry + 18);
      b.w20 = Peek<int16_t>(entry + 20);
      b.w26 = Peek<int16_t>(entry + 26);
      b.w28 = Peek<int16_t>(entry + 28);
      b.owner = Peek<uint32_t>(t);
      b.word4 = Peek<uint32_t>(t + 4);
    });

    // Layer words: L = +172 + +188 = 24.
    for (const auto& [offset, value] : {std::pair{168u, 10u}, {172u, 20u}, {184u, 3u}, {188u, 4u}}) {
      Poke<uint32_t>(object_ + offset, value);
    }
    Poke<uint32_t>(object_ + 68, 0x1111);
    Poke<uint32_t>(object_ + 72, 0x2222);
    work_ = Alloc(236);
    Poke<uint32_t>(object_ + 2304, work_);
    SetWorkWord(0, object_);
    SetW(4, 100 * kPx);
    SetW(8, 200 * kPx);
    SetW(kPoints, 10);
    SetW(kSecondPoints, 448);
    SetW(kShotBase, kBase);
    SetW(kHasFired, 1);
    entry_ = Alloc(64);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kHitEntry, entry_);
    box_ = Alloc(100);
    attacker_ = Alloc(512);
    Poke<uint32_t>(attacker_ + 20, kAttackerKind);
    Poke<uint32_t>(attacker_ + 168, kValueA);
    Poke<uint32_t>(attacker_ + 184, kValueB);
    manager_ = Alloc(kRequestValue + 16);
    SetWord(sym::BulletManagerPtr, manager_);
    hit_ = Words({0, 10, attacker_, 0});
  }

  uint32_t Hit() { return Call<uint32_t>(sym::WanderingTwinGun_OnHit, hit_, box_, work_); }
  // The craft in its second stock, ready for the killing hit.
  void Damaged(uint32_t mode, uint32_t has_fired) {
    SetW(kPhase, 1);
    SetW(kMode, static_cast<int32_t>(mode));
    SetW(kHasFired, static_cast<int32_t>(has_fired));
  }

  // A debris fragment of the effect tables: kind, layer, place in pixels, the
  // velocity given (speed -1: none) and the words +100, +112, +140 (-1: left
  // alone).
  struct Fragment {
    uint32_t kind;
    int32_t layer, x, y, speed, angle;
    int32_t w100, w112, w140;
  };

  void ExpectFragments(const std::vector<EffectSpawn>& spawns, const std::vector<Fragment>& want, uint32_t attacker) {
    ASSERT_EQ(spawns.size(), want.size());
    const auto velocities = Logged(sym::SetVelocityFromAngle);
    const auto links = Logged(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), want.size());
    size_t v = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "fragment " << i + 1);
      const EffectSpawn& s = spawns[i];
      EXPECT_EQ(s.kind, want[i].kind);
      EXPECT_EQ(s.depth, want[i].layer);
      EXPECT_EQ(s.x / kPx, want[i].x);
      EXPECT_EQ(s.y / kPx, want[i].y);
      if (s.record != 0) {
        for (const auto& [offset, word] : {std::pair{100u, want[i].w100}, {112u, want[i].w112}, {140u, want[i].w140}}) {
          EXPECT_EQ(SW(s.record, offset), word < 0 ? 0 : word) << "word +" << offset;
        }
      }
      // Linked with the attacker's kind and record alone.
      EXPECT_EQ(links[i][0], s.record);
      EXPECT_EQ(links[i][1], attacker ? kAttackerKind : 0u);
      EXPECT_EQ(links[i][2], attacker);
      if (want[i].speed < 0) continue;
      ASSERT_LT(v, velocities.size());
      EXPECT_EQ(velocities[v][0], s.record);
      EXPECT_EQ(static_cast<int32_t>(velocities[v][1]), want[i].speed);
      EXPECT_EQ(static_cast<int32_t>(velocities[v][2]), want[i].angle);
      ++v;
    }
    EXPECT_EQ(v, velocities.size());
  }

  uint32_t entry_ = 0, box_ = 0, attacker_ = 0, manager_ = 0, hit_ = 0;
  bool pool_full_ = false;
  int copies_ = 0;
  std::vector<uint32_t> draws_;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> aimed_from_;
  std::vector<Bullet> bullets_;
};

TEST_F(TwoPhaseCommonHit, HitsThatChangeNothing) {
  struct Row {
    const char* name;
    int32_t points, damage, left;
  };
  const Row rows[] = {{"no points left", 0, 5, 0}, {"below 0", -3, 5, -3}, {"one point left", 10, 9, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetW(kPoints, row.points);
    Poke<int32_t>(hit_ + 4, row.damage);
    EXPECT_EQ(Hit(), 1u);
    EXPECT_EQ(W(kPoints), row.left);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(effect_spawns_.empty());
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(W(kKind), 0);
}

// A hit leaving exactly 0 points ends the first stock: the second stock's
// points, the attacker's four words, the score of the hit alone, the six
// debris fragments (RandomInt draws) and four sparks.
TEST_F(TwoPhaseCommonHit, FirstStockBreaksTheSideParts) {
  EXPECT_EQ(Hit(), 1u);
  EXPECT_EQ(W(kPhase), 1);
  EXPECT_EQ(W(kPoints), 448);
  EXPECT_EQ(W(kPhasePoints), 448);
  EXPECT_EQ(Peek<uint32_t>(box_ + 24), 448u);
  EXPECT_EQ(WorkWord(kKind), kAttackerKind);
  EXPECT_EQ(WorkWord(kAttacker), attacker_);
  EXPECT_EQ(WorkWord(kWorkValueA), kValueA);
  EXPECT_EQ(WorkWord(kWorkValueB), kValueB);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), kValueA);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), kValueB);
  const auto score = Logged(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(score[0].begin(), score[0].begin() + 2), (std::vector<uint32_t>{hit_, 580}));
  const auto sound = Logged(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(sound[0].begin(), sound[0].begin() + 4), (std::vector<uint32_t>{5, 90, 40, 32}));

  EXPECT_EQ(draws_, (std::vector<uint32_t>{2, 8, 2, 8, 8, 8, 8, 8, 32, 96}));
  ExpectFragments(SpawnsOf(sym::SpawnDelayedEffect),
               {{4, 26, 82, 180, 5, 0, 10, 0, 96},
                {5, 25, 118, 172, 5, 0, 10, 3, 96},
                {0, 24, 100, 200, 28, 316, 10, 6, 96},
                {1, 24, 100, 200, 28, 196, 2, 9, 80},
                {0, 24, 100, 200, 36, 196, 2, 11, 32},
                {4, 23, 100, 200, 24, 256, 10, 13, 48}},
               attacker_);
  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 4u);
  for (const EffectSpawn& s : sparks) {
    EXPECT_EQ(s.kind, 0u);
    EXPECT_EQ(s.depth, 25);
    EXPECT_EQ(s.number_word, 25u);
    EXPECT_EQ(s.kind_word, 0u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);  // no inline step
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(W(kDestroyed), 0);
}

// The final wreck: sound, score, eight sparks (two random bits per pass,
// inline steps), ten debris fragments (inline angles and the last two's
// speeds and angles), then the switch-off.
TEST_F(TwoPhaseCommonHit, SecondStockWrecksTheCraftWithInlineSeedSteps) {
  Damaged(1, 1);
  EXPECT_EQ(Hit(), 0u);
  const auto sound = Logged(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(sound[0].begin(), sound[0].begin() + 4), (std::vector<uint32_t>{5, 91, 60, 33}));
  const auto score = Logged(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(score[0].begin(), score[0].begin() + 2), (std::vector<uint32_t>{hit_, 3110}));
  EXPECT_TRUE(draws_.empty());

  uint32_t seed = kSeed;
  const auto step = [&seed] {
    seed = NextSeed(seed);
    return seed >> 16;
  };
  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sparks[i].kind, i % 4 < 2 ? step() & 1 : 0u);
    EXPECT_EQ(sparks[i].depth, 25);
    EXPECT_EQ(sparks[i].x / kPx, 100);
    EXPECT_EQ(sparks[i].y / kPx, 200);
  }
  const int32_t a3 = static_cast<int32_t>(step() & 31) - 16;
  const int32_t a4 = static_cast<int32_t>(step() & 31) - 16;
  const int32_t a5 = static_cast<int32_t>(step() & 31) - 16;
  const int32_t s9 = 24 + static_cast<int32_t>(step() % 17), t9 = 168 + static_cast<int32_t>(step() % 17);
  const int32_t s10 = 24 + static_cast<int32_t>(step() % 17), t10 = 328 - static_cast<int32_t>(step() % 17);
  const auto debris = SpawnsOf(sym::SpawnDelayedEffect);
  ExpectFragments(debris,
               {{3, 23, 100, 216, -1, 0, 10, 16, 96},
                {2, 23, 68, 184, -1, 0, 10, 14, 80},
                {4, 23, 104, 200, 6, a3, 10, 12, 128},
                {5, 23, 96, 206, 6, a4, 10, 9, 192},
                {5, 22, 106, 224, 6, a5, 10, 6, 176},
                {1, 22, 116, 216, 5, 96, 10, 3, 160},
                {1, 22, 84, 200, 3, 432, 2, -1, 128},
                {2, 21, 100, 216, -1, 0, 10, -1, 192},
                {0, 20, 100, 200, s9, t9, -1, -1, -1},
                {0, 20, 100, 200, s10, t10, -1, -1, -1}},
               attacker_);
  ASSERT_EQ(debris.size(), 10u);
  EXPECT_EQ(debris[9].number_word, 20u);  // the last fragment's spawn words: L - 4 and 0
  EXPECT_EQ(debris[9].kind_word, 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(W(kDestroyed), 1);
  EXPECT_EQ(W(kDeathFrames), 16);
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  // A hit on the wreck changes nothing.
  log_.clear();
  EXPECT_EQ(Hit(), 1u);
  EXPECT_TRUE(log_.empty());
}

// The request or direct cancel, the closing effects (at 125) and the
// parting shots by game mode, attacker kind and whether the craft fired.
TEST_F(TwoPhaseCommonHit, RequestEffectsAndPartingShotsByMode) {
  struct Row {
    uint32_t mode, kind, has_fired;
    bool request, cancel;
    std::vector<uint32_t> effects;  // the SpawnEffect kinds, in order
    std::vector<Bullet> shots;
  };
  const uint32_t o = 0;  // the owner, filled in below
  const Row rows[] = {
      {1, kAttackerKind, 1, true, false, {}, {}},
      {1, 0, 1, false, true, {0}, {}},
      {1, kAttackerKind, 0, true, false, {}, {{61, 100, 216, kBase - 20, kAim, 2, 5, 24, 4, 2, o, 0}}},
      {0, kAttackerKind, 0, false, false, {1}, {{18, 100, 216, kBase, kAim, 2, 3, 10, 0, 0, o, 0}}},
      {0, 0, 1, false, false, {1, 0}, {}},
      {2, 0, 0, false, true, {1, 0},
       {{18, 100, 216, kBase - 28, kAim + 16, 2, 16, 32, 0, 0, o, 0},
        {15, 100, 216, kBase - 30, kAim, 2, 16, 32, 0, 0, o, 0}}},
      // Modes past 2 act as mode 2.
      {3, kAttackerKind, 0, false, true, {1},
       {{18, 100, 216, kBase - 28, kAim + 16, 2, 16, 32, 0, 0, o, 0},
        {15, 100, 216, kBase - 30, kAim, 2, 16, 32, 0, 0, o, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " kind " << row.kind << " fired " << row.has_fired);
    Damaged(row.mode, row.has_fired);
    SetW(kPoints, 10);
    SetW(kDestroyed, 0);
    Poke<uint32_t>(attacker_ + 20, row.kind);
    Poke<uint32_t>(manager_ + kRequestFlag, 0);
    Poke<uint32_t>(manager_ + kRequestValue, 0);
    log_.clear();
    effect_spawns_.clear();
    bullets_.clear();
    aimed_from_.clear();
    EXPECT_EQ(Hit(), 0u);

    const auto requests = Logged(sym::SetRequestWord);
    ASSERT_EQ(requests.size(), row.request ? 1u : 0u);
    if (row.request) {
      EXPECT_EQ(std::vector<uint32_t>(requests[0].begin(), requests[0].begin() + 3),
                (std::vector<uint32_t>{2, attacker_, row.kind}));
    }
    const auto cancels = Logged(sym::ApplyRequestWord);
    ASSERT_EQ(cancels.size(), row.cancel ? 1u : 0u);
    if (row.cancel) {
      EXPECT_EQ(std::vector<uint32_t>(cancels[0].begin(), cancels[0].begin() + 2), (std::vector<uint32_t>{1, 0}));
    }
    EXPECT_EQ(Peek<uint32_t>(manager_ + kRequestValue), row.cancel ? 2u : 0u);
    EXPECT_EQ(Peek<uint32_t>(manager_ + kRequestFlag), row.cancel ? 1u : 0u);

    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), row.effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
      EXPECT_EQ(effects[i].kind, row.effects[i]);
      EXPECT_EQ(effects[i].depth, 125);
      EXPECT_EQ(effects[i].number_word, 125u);
      EXPECT_EQ(effects[i].kind_word, row.effects[i]);
      EXPECT_EQ(effects[i].x / kPx, 100);
      EXPECT_EQ(effects[i].y / kPx, 200);
    }

    ASSERT_EQ(bullets_.size(), row.shots.size());
    EXPECT_EQ(aimed_from_.size(), row.has_fired ? 0u : 1u);
    if (!aimed_from_.empty()) {
      EXPECT_EQ(aimed_from_[0].x, 100);
      EXPECT_EQ(aimed_from_[0].y, 216);
    }
    for (size_t i = 0; i < bullets_.size(); ++i) {
      SCOPED_TRACE(i);
      const Bullet& got = bullets_[i];
      const Bullet& want = row.shots[i];
      EXPECT_EQ((std::vector<int32_t>{got.kind, got.x, got.y, got.parameter, got.angle, got.state, got.w18,
                                      got.w20, got.w26, got.w28}),
                (std::vector<int32_t>{want.kind, want.x, want.y, want.parameter, want.angle, want.state, want.w18,
                                      want.w20, want.w26, want.w28}));
      EXPECT_EQ(got.owner, object_);
      EXPECT_EQ(got.word4 & 0xFFFF, 0u);  // the template's +6 field
    }
    EXPECT_EQ(W(kDestroyed), 1);
  }
}

// A hit without an attacker stores zeros and ends with both closing
// effects; full pools skip the debris words but every fragment is still
// launched and linked (with 0).
TEST_F(TwoPhaseCommonHit, WithoutAttackerOrRoom) {
  Poke<uint32_t>(hit_ + 8, 0);
  spawners_full_ = true;
  EXPECT_EQ(Hit(), 1u);
  for (const uint32_t offset : {kKind, kAttacker, kWorkValueA, kWorkValueB}) EXPECT_EQ(WorkWord(offset), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
  EXPECT_EQ(Logged(sym::SetVelocityFromAngle).size(), 6u);
  for (const auto& link : Logged(sym::SetObjectTarget)) EXPECT_EQ(link[0], 0u);

  log_.clear();
  effect_spawns_.clear();
  Damaged(0, 1);
  SetW(kPoints, 1);
  EXPECT_EQ(Hit(), 0u);
  EXPECT_EQ(Logged(sym::SetVelocityFromAngle).size(), 7u);
  ASSERT_EQ(Logged(sym::SetObjectTarget).size(), 10u);
  for (const auto& link : Logged(sym::SetObjectTarget)) {
    EXPECT_EQ((std::vector<uint32_t>{link[0], link[1], link[2]}), (std::vector<uint32_t>{0, 0, 0}));
  }
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].kind, 1u);
  EXPECT_EQ(effects[1].kind, 0u);
  EXPECT_EQ(effects[1].number_word, 125u);
  EXPECT_EQ(effects[1].kind_word, 0u);
}

// The parting shots are held back by the no-fire word alone; a full pool
// gives no request, the template call still comes (with no entry), and the
// craft goes on to its end.
TEST_F(TwoPhaseCommonHit, PartingShotsWithFireHeldOrAFullPool) {
  struct Row {
    const char* name;
    uint32_t no_fire;
    bool full;
    size_t asked, copies;
  };
  const Row rows[] = {{"no-fire word set", 1, false, 0, 0}, {"pool full", 0, true, 2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Damaged(2, 0);
    SetW(kPoints, 10);
    SetW(kDestroyed, 0);
    SetWord(sym::NoFireTimer, row.no_fire);
    SetGameWord(144, 0);
    pool_full_ = row.full;
    bullets_.clear();
    copies_ = 0;
    EXPECT_EQ(Hit(), 0u);
    EXPECT_EQ(bullets_.size(), row.asked);
    EXPECT_EQ(copies_, static_cast<int>(row.copies));
    for (const Bullet& b : bullets_) EXPECT_EQ(b.state, -1);
    EXPECT_EQ(W(kDestroyed), 1);
  }
}

// ---- by library ----------------------------------------------------------------

class TwoPhaseHitByLibrary : public TwoPhaseCommonHit, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwoPhaseHitByLibrary() : TwoPhaseCommonHit(*GetParam()) {}
};

// Only the first character's normal module has its own hit: it scores with
// the hit alone and closes with effect value 125; every other library keeps
// the base build's, scored with the object first and closing at 140.
TEST_P(TwoPhaseHitByLibrary, OwnHitOnlyInTheFirstCharactersNormalModule) {
  const bool own = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(Build().two_phase_hit, own ? TwoPhaseHitVersion::kCommon : TwoPhaseHitVersion::kBase);
  ASSERT_NE(ThisImage().RoutineOf(sym::WanderingTwinGun_OnHit), nullptr);
  Damaged(0, 1);
  Poke<uint32_t>(attacker_ + 20, 0);
  EXPECT_EQ(Hit(), 0u);
  const auto score = Logged(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(score[0].begin(), score[0].begin() + 2),
            own ? (std::vector<uint32_t>{hit_, 3110}) : (std::vector<uint32_t>{object_, hit_}));
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].depth, own ? 125 : 140);
  EXPECT_EQ(effects[1].depth, own ? 125 : 140);
  // The inline seed steps are the first character's normal module's alone.
  EXPECT_EQ(draws_.empty(), own);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TwoPhaseHitByLibrary, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace two_phase_common_hit_test
}  // namespace
}  // namespace orvane::module
