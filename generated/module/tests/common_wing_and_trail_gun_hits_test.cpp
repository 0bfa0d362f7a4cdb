// The hit routines of units L and J (the trail-gun and broad-wing enemies)
// as the first character's normal module has them: the hits that change nothing, the killing hit's attacker record,
// expiry flag, sounds, smoke (with the inline random bits), linked debris,
// score and removal, with and without an attacker and with full pools; and
// per library the form of the callbacks: the attacker's credit words, the
// particles' link, the kill score's call and the blast's value.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace trail_gun_hit_test {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x12345678;

struct Spawned {
  uint32_t kind, layer;
  int32_t x, y;  // pixels
  uint32_t value, value2, entry;
};

class TrailGunHitCallback : public ModuleTest {
 protected:
  explicit TrailGunHitCallback(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SetVelocityFromAngle, sym::SetObjectTarget,
                         sym::AwardKillScore, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    Spawner(sym::SpawnPooledEffect, pool_a_, false);
    Spawner(sym::SpawnDelayedEffect, pool_b_, true);
    Spawner(sym::SpawnEffect, blasts_, false);
    SetWord(sym::RandomSeed, kSeed);
    object_ = Alloc(2336);
    for (const auto& [offset, value] : {std::pair{168u, 10u}, {172u, 20u}, {184u, 3u}, {188u, 4u}}) {
      Poke<uint32_t>(object_ + offset, value);
    }
    work_ = Alloc(1144);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<int32_t>(work_ + 4, 100 * kPx);
    Poke<int32_t>(work_ + 8, 200 * kPx);
    Poke<int32_t>(work_ + 20, 1);
    entry_ = Alloc(64);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(work_ + 180, entry_);
    attacker_ = Alloc(256);
    Poke<uint32_t>(attacker_ + 20, 7);
    Poke<uint32_t>(attacker_ + 168, 0xA1);
    Poke<uint32_t>(attacker_ + 184, 0xB2);
    hit_ = Words({0, 1, attacker_, 0});
  }
  void Spawner(CodeSymbol s, std::vector<Spawned>& into, bool gives_entry) {
    RegisterRoutine(ThisImage(), s, [this, &into, gives_entry](PPCContext& c, uint8_t*) {
      const uint32_t block = Addr(sym::EffectSpawnBlock);
      const uint32_t entry = gives_entry && !pools_full_ ? Alloc(200) : 0;
      into.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Peek<int32_t>(block) / kPx,
                      Peek<int32_t>(block + 8) / kPx, Peek<uint32_t>(block + 12), Peek<uint32_t>(block + 16), entry});
      c.r3 = entry;
    });
  }
  uint32_t Hit() { return Call<uint32_t>(sym::UnitLHit, hit_, 0u, work_); }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }

  bool pools_full_ = false;
  uint32_t object_ = 0, work_ = 0, entry_ = 0, attacker_ = 0, hit_ = 0;
  std::vector<Spawned> pool_a_, pool_b_, blasts_;
};

TEST_F(TrailGunHitCallback, HitsThatChangeNothing) {
  struct Row {
    const char* name;
    int32_t hit_points, ignore, damage;
    int32_t left;
  };
  const Row rows[] = {{"no hit points", 0, 0, 5, 0},
                      {"ignoring hits", 9, 3, 5, 9},
                      {"one point left", 2, 0, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<int32_t>(work_ + 20, row.hit_points);
    Poke<int32_t>(work_ + 168, row.ignore);
    Poke<int32_t>(hit_ + 4, row.damage);
    EXPECT_EQ(Hit(), 1u);
    EXPECT_EQ(static_cast<int32_t>(W(20)), row.left);
  }
  EXPECT_TRUE(pool_a_.empty());
  EXPECT_TRUE(pool_b_.empty());
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
}

// A hit that leaves exactly 0 points destroys the unit, credited to the
// attacker; the unit had outlived its time, so the expiry flag goes up.
TEST_F(TrailGunHitCallback, KillingHitBreaksTheUnitUp) {
  EXPECT_EQ(Hit(), 0u);
  EXPECT_EQ(W(172), 7u);
  EXPECT_EQ(W(176), attacker_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xA1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xB2u);
  EXPECT_EQ(WordAt(sym::UnitLEncounterFlag), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);

  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ((std::vector<uint64_t>{sounds[0].r[0], sounds[0].r[1], sounds[0].r[2], sounds[0].r[3]}),
            (std::vector<uint64_t>{5, 91, 60, 33}));
  EXPECT_EQ((std::vector<uint64_t>{sounds[1].r[0], sounds[1].r[1], sounds[1].r[2], sounds[1].r[3]}),
            (std::vector<uint64_t>{6, 102, 60, 50}));

  // Smoke: two passes of (bit, bit, 0, 0) on layers M+1, M+1, L+1, L+1
  // (L = 24, M = 13), every bit one inline step of the seed.
  uint32_t seed = kSeed;
  ASSERT_EQ(pool_a_.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const bool random = i % 4 < 2;
    if (random) seed = NextSeed(seed);
    EXPECT_EQ(pool_a_[i].kind, random ? (seed >> 16) & 1 : 0u);
    EXPECT_EQ(pool_a_[i].layer, random ? 14u : 25u);
    EXPECT_EQ(pool_a_[i].x, 100);
    EXPECT_EQ(pool_a_[i].y, 200);
  }

  // Debris, each linked to the attacker; the first three along random
  // angles drawn after their spawns.
  struct Debris {
    uint32_t kind, layer;
    int32_t x, y;
    int32_t speed;  // -1: no velocity given
    int32_t angle;  // -1000: random
    int32_t w100, w112, w140;
  };
  const Debris want[] = {{4, 26, 116, 180, 6, -1000, 10, 6, 192}, {5, 26, 84, 182, 6, -1000, 2, 6, 192},
                         {5, 25, 118, 156, 6, -1000, 10, 3, 176}, {2, 25, 132, 196, 5, 96, 2, 3, 160},
                         {2, 25, 68, 168, 3, 432, 2, 0, 128},     {6, 24, 100, 192, -1, 0, 10, 0, 192}};
  ASSERT_EQ(pool_b_.size(), 6u);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(velocities.size(), 5u);
  ASSERT_EQ(links.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Spawned& s = pool_b_[i];
    EXPECT_EQ(s.kind, want[i].kind);
    EXPECT_EQ(s.layer, want[i].layer);
    EXPECT_EQ(s.x, want[i].x);
    EXPECT_EQ(s.y, want[i].y);
    EXPECT_EQ(Peek<int32_t>(s.entry + 100), want[i].w100);
    EXPECT_EQ(Peek<int32_t>(s.entry + 112), want[i].w112);
    EXPECT_EQ(Peek<int32_t>(s.entry + 140), want[i].w140);
    EXPECT_EQ(links[i].r[0], s.entry);
    EXPECT_EQ(links[i].r[1], 7u);
    EXPECT_EQ(links[i].r[2], attacker_);
    if (want[i].speed < 0) continue;
    int32_t angle = want[i].angle;
    if (angle == -1000) {
      seed = NextSeed(seed);
      angle = static_cast<int32_t>((seed >> 16) & 31) - 16;
    }
    EXPECT_EQ(velocities[i].r[0], s.entry);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), want[i].speed);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), angle);
  }
  EXPECT_EQ(pool_b_[5].value, 24u);  // the last one's spawn values: L and 6
  EXPECT_EQ(pool_b_[5].value2, 6u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  const auto scores = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].r[0], hit_);
  EXPECT_EQ(scores[0].r[1], 1800u);
  EXPECT_TRUE(blasts_.empty());
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
}

// Without an attacker the credit is all zeros and the blast effect comes;
// full pools skip the debris words but still give velocities and links; a
// unit still within its time leaves the expiry flag alone.
TEST_F(TrailGunHitCallback, KillWithoutAttackerOrRoom) {
  Poke<uint32_t>(hit_ + 8, 0);
  Poke<int32_t>(work_ + 24, 3);
  pools_full_ = true;
  EXPECT_EQ(Hit(), 0u);
  EXPECT_EQ(W(172), 0u);
  EXPECT_EQ(W(176), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
  EXPECT_EQ(WordAt(sym::UnitLEncounterFlag), 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 5u);
  for (const auto& link : CallsOf(sym::SetObjectTarget)) EXPECT_EQ(link.r[0], 0u);
  ASSERT_EQ(blasts_.size(), 1u);
  EXPECT_EQ(blasts_[0].kind, 0u);
  EXPECT_EQ(blasts_[0].layer, 125u);
  EXPECT_EQ(blasts_[0].x, 100);
  EXPECT_EQ(blasts_[0].y, 200);
  EXPECT_EQ(blasts_[0].value, 125u);
  EXPECT_EQ(blasts_[0].value2, 0u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// ---- the broad-wing enemy ---------------------------------------------------------

class BroadWingHitCallback : public TrailGunHitCallback {
 protected:
  explicit BroadWingHitCallback(const BuildDescriptor& build = kSelaNormalBuild) : TrailGunHitCallback(build) {
    // RandomInt(n) gives n / 2 here.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      draws_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = c.r3 / 2;
    });
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::UnitJDebrisKinds, 100 + i, i);
    Poke<int32_t>(work_ + 28, 1);
    Poke<uint32_t>(work_ + 248, entry_);
  }
  uint32_t WingHit() { return Call<uint32_t>(sym::UnitJHit, hit_, 0u, work_); }
  std::vector<uint32_t> draws_;
};

TEST_F(BroadWingHitCallback, HitsThatChangeNothing) {
  for (const auto& [points, ignore] : {std::pair{0, 0}, {5, 2}, {2, 0}}) {
    Poke<int32_t>(work_ + 28, points);
    Poke<int32_t>(work_ + 236, ignore);
    EXPECT_EQ(WingHit(), 1u);
  }
  EXPECT_EQ(static_cast<int32_t>(W(28)), 1);  // the last hit left one point
  EXPECT_TRUE(pool_b_.empty());
  EXPECT_TRUE(draws_.empty());
}

// The killing hit: the attacker's record, four smoke puffs, the twenty
// particles of the spray in their order of draws, the score and removal.
TEST_F(BroadWingHitCallback, KillingHitSpraysMirroredDebris) {
  EXPECT_EQ(WingHit(), 0u);
  EXPECT_EQ(W(240), 7u);
  EXPECT_EQ(W(244), attacker_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xA1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xB2u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1].r[1], 103u);
  EXPECT_EQ(sounds[1].r[2], 70u);

  ASSERT_EQ(pool_a_.size(), 4u);
  const uint32_t smoke_layers[] = {14, 14, 25, 25};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pool_a_[i].kind, 0u);
    EXPECT_EQ(pool_a_[i].layer, smoke_layers[i]);
  }

  std::vector<uint32_t> draws = {1, 1, 31};
  for (const uint32_t near : {4u, 4u, 4u, 8u, 8u, 8u}) {
    for (const uint32_t n : {16u, 16u, 7u, near, 8u}) draws.push_back(n);
    for (const uint32_t n : {16u, 16u, 7u, near == 4 ? 16u : 24u, 8u}) draws.push_back(n);
  }
  EXPECT_EQ(draws_, draws);

  struct Particle {
    uint32_t kind;
    int32_t x, y, speed, angle, w100, w112, w140;
  };
  constexpr uint32_t D = 103;  // the debris table's entry 3
  const Particle want[] = {
      {3, 100, 224, 0, -1, 10, 6, 192}, {2, 120, 200, 5, 48, 10, 3, 160},  {D, 120, 200, 10, 48, 2, 3, 160},
      {D, 120, 200, 32, 256, 2, 3, 160}, {5, 140, 200, 5, 64, 10, 6, 160}, {D, 140, 200, 10, 64, 2, 6, 160},
      {D, 140, 200, 32, 256, 2, 6, 160}, {1, 160, 200, 5, 80, 10, 9, 160}, {D, 160, 200, 10, 80, 2, 9, 160},
      {D, 160, 200, 32, 256, 2, 9, 160}, {2, 80, 200, 5, 464, 10, 3, 160}, {D, 80, 200, 8, -48, 2, 3, 160},
      {D, 80, 200, 28, 256, 2, 3, 160},  {5, 60, 200, 5, 448, 10, 6, 160}, {D, 60, 200, 8, -64, 2, 6, 160},
      {D, 60, 200, 28, 256, 2, 6, 160},  {1, 40, 200, 5, 432, 10, 9, 160}, {D, 40, 200, 8, -80, 2, 9, 160},
      {D, 40, 200, 28, 256, 2, 9, 160},  {5, 96, 168, 3, 432, 0, 0, 0}};
  ASSERT_EQ(pool_b_.size(), 20u);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(velocities.size(), 20u);
  ASSERT_EQ(links.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i + 1);
    const Spawned& s = pool_b_[i];
    EXPECT_EQ(s.kind, want[i].kind);
    EXPECT_EQ(s.layer, 26u);
    EXPECT_EQ(s.x, want[i].x);
    EXPECT_EQ(s.y, want[i].y);
    EXPECT_EQ(Peek<int32_t>(s.entry + 100), want[i].w100);
    EXPECT_EQ(Peek<int32_t>(s.entry + 112), want[i].w112);
    EXPECT_EQ(Peek<int32_t>(s.entry + 140), want[i].w140);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), want[i].speed);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), want[i].angle);
    EXPECT_EQ(links[i].r[0], s.entry);
    EXPECT_EQ(links[i].r[1], 7u);
    EXPECT_EQ(links[i].r[2], attacker_);
  }
  EXPECT_EQ(pool_b_[19].value, 26u);
  EXPECT_EQ(pool_b_[19].value2, 5u);
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[1], 4800u);
  EXPECT_TRUE(blasts_.empty());
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// Without an attacker: zeros for its data and the blast effect; a full
// pool skips the words but every particle is still given a velocity and a
// link (of 0).
TEST_F(BroadWingHitCallback, KillWithoutAttackerOrRoom) {
  Poke<uint32_t>(hit_ + 8, 0);
  pools_full_ = true;
  EXPECT_EQ(WingHit(), 0u);
  EXPECT_EQ(W(240), 0u);
  EXPECT_EQ(W(244), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 20u);
  for (const auto& link : CallsOf(sym::SetObjectTarget)) EXPECT_EQ(link.r[0], 0u);
  ASSERT_EQ(blasts_.size(), 1u);
  EXPECT_EQ(blasts_[0].layer, 125u);
  EXPECT_EQ(blasts_[0].value, 125u);
  EXPECT_EQ(blasts_[0].x, 100);
}

// ---- the libraries' forms ------------------------------------------------------------

struct WreckFormRow {
  const BuildDescriptor* build;
  uint32_t credit_a, credit_b;  // the attacker's words the wreck keeps
  bool base_form;               // the link with six words, the score with the object first
  uint32_t trail_gun_blast, broad_wing_blast;
};
// The third character's libraries leave the trail gun's blast of their own;
// the broad wing's is the base build's there too.
const WreckFormRow kWreckForms[] = {
    {&kSelaRuzareraBuild, 0xA0, 0xB0, true, 140, 140},   {&kSelaNormalBuild, 0xA1, 0xB2, false, 125, 125},
    {&kTamoRuzareraBuild, 0xA0, 0xB0, true, 140, 140},   {&kTamoNormalBuild, 0xA0, 0xB0, true, 140, 140},
    {&kAmbrelRuzareraBuild, 0xB2, 0xC6, true, 125, 140}, {&kAmbrelNormalBuild, 0xB2, 0xC6, true, 125, 140},
    {&kVostikRuzareraBuild, 0xA0, 0xB0, true, 140, 140}, {&kVostikNormalBuild, 0xA0, 0xB0, true, 140, 140},
};

class WreckHitFormTest : public BroadWingHitCallback, public ::testing::WithParamInterface<WreckFormRow> {
 protected:
  WreckHitFormTest() : BroadWingHitCallback(*GetParam().build) {
    for (const auto& [offset, value] :
         {std::pair{164u, 0xA0u}, {168u, 0xA1u}, {176u, 0xB0u}, {184u, 0xB2u}, {196u, 0xC6u}}) {
      Poke<uint32_t>(attacker_ + offset, value);
    }
    Poke<uint32_t>(object_ + 12, 0x5C);
  }
};

// Each callback's killing hit, with an attacker and then without one.
TEST_P(WreckHitFormTest, KillsInTheLibrarysForm) {
  const WreckFormRow& row = GetParam();
  struct Callback {
    const char* name;
    CodeSymbol routine;
    uint32_t hit_points, attacker_kind, score, blast;
  };
  const Callback callbacks[] = {{"trail gun", sym::UnitLHit, 20, 172, 1800, row.trail_gun_blast},
                                {"broad wing", sym::UnitJHit, 28, 240, 4800, row.broad_wing_blast}};
  for (const Callback& k : callbacks) {
    SCOPED_TRACE(k.name);
    for (const bool with_attacker : {true, false}) {
      SCOPED_TRACE(with_attacker);
      ClearCalls();
      pool_b_.clear();
      blasts_.clear();
      Poke<int32_t>(work_ + k.hit_points, 1);
      Poke<uint32_t>(hit_ + 8, with_attacker ? attacker_ : 0);
      EXPECT_EQ(Call<uint32_t>(k.routine, hit_, 0u, work_), 0u);
      EXPECT_EQ(W(k.attacker_kind), with_attacker ? 7u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), with_attacker ? row.credit_a : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), with_attacker ? row.credit_b : 0u);

      const auto links = CallsOf(sym::SetObjectTarget);
      ASSERT_EQ(links.size(), pool_b_.size());
      const uint32_t attacker = with_attacker ? attacker_ : 0;
      const uint32_t kind = with_attacker ? 7 : 0;
      const std::vector<uint64_t> want_link =
          row.base_form ? std::vector<uint64_t>{pool_b_[0].entry, 0x5C, kind, attacker,
                                                with_attacker ? row.credit_a : 0u, with_attacker ? row.credit_b : 0u}
                        : std::vector<uint64_t>{pool_b_[0].entry, kind, attacker};
      EXPECT_EQ(std::vector<uint64_t>(links[0].r, links[0].r + want_link.size()), want_link);

      const auto scores = CallsOf(sym::AwardKillScore);
      ASSERT_EQ(scores.size(), 1u);
      const std::vector<uint64_t> want_score = row.base_form ? std::vector<uint64_t>{object_, hit_, k.score}
                                                             : std::vector<uint64_t>{hit_, k.score};
      EXPECT_EQ(std::vector<uint64_t>(scores[0].r, scores[0].r + want_score.size()), want_score);

      ASSERT_EQ(blasts_.size(), with_attacker ? 0u : 1u);
      if (!with_attacker) {
        EXPECT_EQ(blasts_[0].layer, k.blast);
        EXPECT_EQ(blasts_[0].value, k.blast);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, WreckHitFormTest, ::testing::ValuesIn(kWreckForms),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace trail_gun_hit_test
}  // namespace
}  // namespace orvane::module
