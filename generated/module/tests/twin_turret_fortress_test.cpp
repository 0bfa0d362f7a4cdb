// The twin-turret fortress through its entries: the set-up by game mode and
// player-state byte (and without room for its work area or hit entry), the
// hit routine, the frame's tint, motion, bounds, animation and recoil, the
// staged death with its durations, explosions and the seed's order in the
// final burst, the drawing, and the three attack routines phase by phase;
// with rows per library.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace twin_turret_fortress_test {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x13579BDF;

enum WorkWord : uint32_t {
  kX = 4,
  kY = 8,
  kTurret2X = 12,
  kTurret2Y = 16,
  kTurret1X = 20,
  kTurret1Y = 24,
  kTurret2Recoil = 28,
  kTurret2RecoilDirection = 32,
  kTurret1Recoil = 36,
  kTurret1RecoilDirection = 40,
  kSpeed = 44,
  kDirection = 48,
  kTurret2Direction = 52,
  kTurret1Direction = 68,
  kArmsA = 80,
  kArmsB = 96,
  kBody1 = 112,
  kBody2 = 128,
  kBody3 = 144,
  kHatchCountdown = 156,
  kHatchInterval = 160,
  kHatchFrame = 164,
  kTurretCountdown = 168,
  kTurretInterval = 172,
  kBurstWaitCountdown = 192,
  kBurstWait = 196,
  kBurstShotCountdown = 200,
  kBurstShotInterval = 204,
  kBurstShotsLeft = 208,
  kBurstLength = 212,
  kRightArmDirection = 216,
  kLeftArmDirection = 220,
  kBurstSpeed = 224,
  kVolleyWaitCountdown = 240,
  kVolleyWait = 244,
  kVolleyShotCountdown = 248,
  kVolleyShotInterval = 252,
  kVolleyShotsLeft = 256,
  kVolleyLength = 260,
  kVolleysLeft = 264,
  kVolleyDirection = 268,
  kVolleySpeed = 272,
  kVolleyPattern = 276,
  kAttackPhase = 280,
  kStrength = 288,
  kMaxStrength = 296,
  kColour = 300,
  kHitCount = 304,
  kSeen = 308,
  kLayer = 312,
  kHitEntry = 320,
  kDeathState = 328,
  kDeathTimer = 332,
  kBlastCountdown = 336,
  kBlastIndex = 352,
  kRiseSpeed = 356,
  kKillerWord = 360,
  kKiller = 364,
};

class FortressTest : public EnemyTest {
 protected:
  explicit FortressTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      asked_boxes_ = static_cast<uint32_t>(c.r3);
      c.r3 = entry_fails_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect});
    Log(sym::SetVelocityFromAngle, 3);
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletVariant5, 9);
    Log(sym::FireEnemyBulletAlt, 11);
    Log(sym::AimAtTargetPlayer, 3, [this] { return aim_; });
    Log(sym::DrawDirectionSpriteA, 5);
    for (CodeSymbol s :
         {sym::TwinTurretFortressEnemy_DefaultsSetup, sym::PushSoundCommandC, sym::AwardKillScore, sym::SetRequestWord,
          sym::ApplyRequestWord, sym::SetObjectTarget, sym::SetObjectTargetTwoWords}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 100, 2);                                                    // layer 2: index 1
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(object_ + 172 + 4 * k, 0xFFFFFFFF);  // no depth overrides
    Poke<uint32_t>(object_ + 168, 0);
    Poke<uint32_t>(object_ + 184, 7);
  }

  // A new unit at (x, y) pixels in game mode `mode`; its work area.
  uint32_t NewUnit(uint32_t mode = 0, bool state_byte = true, int32_t x = 120, int32_t y = 100) {
    FreeHeaps();
    SetMode(mode, state_byte);
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x * kPx));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y * kPx));
    Call(sym::TwinTurretFortressEnemy_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    log_.clear();
    return work_;
  }
  uint32_t W(uint32_t offset) { return WorkWord(offset); }
  int32_t SW(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void Set(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Box(uint32_t k) {
    uint32_t box = Peek<uint32_t>(W(kHitEntry) + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }

  void Update() { Call(sym::TwinTurretFortressEnemy_Update, object_); }
  using EnemyTest::Draw;
  void Draw() { Call(sym::TwinTurretFortressEnemy_Draw, object_); }
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::TwinTurretFortressEnemy_AttackMode0, sym::TwinTurretFortressEnemy_AttackMode1,
                                   sym::TwinTurretFortressEnemy_AttackMode2};
    Call(routines[mode], object_);
  }

  // A contact from a player record whose chain word and killer words are
  // set, or from none.
  uint32_t Hit(uint32_t flags, int32_t damage, bool from_player = true) {
    const uint32_t player = from_player ? Alloc(256) : 0;
    if (player != 0) {
      Poke<uint32_t>(player + 20, 0xC4A1);
      Poke<uint32_t>(player + Build().hit_source_words.b, 0xB0B0);
      Poke<uint32_t>(player + Build().hit_source_words.c, 0xC0C0);
    }
    const uint32_t contact = Alloc(32);
    Poke<uint32_t>(contact, flags);
    Poke<uint32_t>(contact + 4, static_cast<uint32_t>(damage));
    Poke<uint32_t>(contact + 8, player);
    return Call<uint32_t>(sym::TwinTurretFortressEnemy_HitHandler, contact, Box(0) + 24, object_);
  }

  size_t Spawns(CodeSymbol s) { return SpawnsOf(s).size(); }
  int32_t TableSine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }

  uint32_t aim_ = 200;
  uint32_t asked_boxes_ = 0;
};

// ---- set-up --------------------------------------------------------------------

TEST_F(FortressTest, SetUpByModeAndPlayerStateByte) {
  struct Row {
    uint32_t mode;
    bool byte;
    int32_t strength, hatch, burst_wait_countdown, burst_wait, burst_interval, burst_length;
    int32_t volley_wait_countdown, volley_interval, volley_length, pattern, turret2, turret1;
    int attack;  // -1 none
    uint32_t hold_word;
  };
  const Row rows[] = {
      {0, false, 49152, 64, 16, 24, 8, 1, 64, 13, 2, 3, 384, 128, 0, 1},
      {0, true, 49152, 64, 16, 24, 8, 1, 64, 8, 4, 3, 384, 128, 0, 1},
      {1, false, 57344, 64, 64, 8, 3, 1, 32, 4, 4, 3, 384, 128, 1, 7},
      {1, true, 57344, 64, 64, 8, 3, 3, 32, 4, 12, 3, 384, 128, 1, 7},
      {2, false, 63488, 64, 16, 8, 4, 1, 32, 2, 5, 5, 320, 192, 2, 1},
      {2, true, 63488, 64, 16, 8, 4, 1, 32, 2, 19, 5, 320, 192, 2, 1},
      // Another mode keeps the first hit points and sets no attack value.
      {3, false, 49152, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 7},
      {3, true, 49152, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 7},
  };
  const CodeSymbol attacks[] = {sym::TwinTurretFortressEnemy_AttackMode0, sym::TwinTurretFortressEnemy_AttackMode1,
                                sym::TwinTurretFortressEnemy_AttackMode2};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte);
    SetWord(sym::HoldFireWordB, 7);
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 12, 0x5C0);
    ASSERT_NE(NewUnit(r.mode, r.byte), 0u);
    EXPECT_EQ(SW(kStrength), r.strength);
    EXPECT_EQ(SW(kMaxStrength), r.strength);
    EXPECT_EQ(SW(kHatchCountdown), r.hatch);
    EXPECT_EQ(SW(kHatchInterval), 1);
    EXPECT_EQ(SW(kTurretCountdown), r.attack < 0 ? 0 : 16);
    EXPECT_EQ(SW(kTurretInterval), r.attack < 0 ? 0 : 4);
    EXPECT_EQ(SW(kBurstWaitCountdown), r.burst_wait_countdown);
    EXPECT_EQ(SW(kBurstWait), r.burst_wait);
    EXPECT_EQ(SW(kBurstShotInterval), r.burst_interval);
    EXPECT_EQ(SW(kBurstLength), r.burst_length);
    EXPECT_EQ(SW(kVolleyWaitCountdown), r.volley_wait_countdown);
    EXPECT_EQ(SW(kVolleyWait), r.attack < 0 ? 0 : 16);
    EXPECT_EQ(SW(kVolleyShotInterval), r.volley_interval);
    EXPECT_EQ(SW(kVolleyLength), r.volley_length);
    EXPECT_EQ(SW(kVolleysLeft), r.attack < 0 ? 0 : 2);
    EXPECT_EQ(SW(kVolleyPattern), r.pattern);
    EXPECT_EQ(SW(kTurret2Direction), r.turret2);
    EXPECT_EQ(SW(kTurret1Direction), r.turret1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.attack < 0 ? 0u : Addr(attacks[r.attack]));
    EXPECT_EQ(WordAt(sym::HoldFireWordB), r.hold_word);
    // The record's score link stays as the spawner gave it.
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0x5C0u);
  }
}

TEST_F(FortressTest, SetUpTakesItsWorkAreaHitBoxesSlotsAndStartValues) {
  ASSERT_NE(NewUnit(0, true, 120, 100), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 368u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::TwinTurretFortressEnemy_Init));
  EXPECT_EQ(W(0), object_);
  EXPECT_EQ(SW(kX), 120 * kPx);
  EXPECT_EQ(SW(kY), 100 * kPx);
  EXPECT_EQ(SW(kTurret2X), 120 * kPx);
  EXPECT_EQ(SW(kTurret2Y), 112 * kPx);
  EXPECT_EQ(SW(kTurret1X), 120 * kPx);
  EXPECT_EQ(SW(kTurret1Y), 136 * kPx);
  EXPECT_EQ(SW(kLayer), 1);
  for (uint32_t pair : {kArmsA, kArmsB, kBody1, kBody2}) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(SW(pair), 1);
    EXPECT_EQ(SW(pair + 4), 1);
    EXPECT_EQ(SW(pair + 8), 0);
    EXPECT_EQ(SW(pair + 12), 1);
  }
  EXPECT_EQ(SW(kBody3), 1);
  EXPECT_EQ(SW(kBody3 + 4), 1);
  EXPECT_EQ(SW(kBody3 + 8), 0);
  EXPECT_EQ(SW(kAttackPhase), 0);

  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::TwinTurretFortressEnemy_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinTurretFortressEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TwinTurretFortressEnemy_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TwinTurretFortressEnemy_MessageHandler));
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
  ASSERT_EQ(CallsOf(sym::TwinTurretFortressEnemy_DefaultsSetup).size(), 1u);
  EXPECT_EQ(CallsOf(sym::TwinTurretFortressEnemy_DefaultsSetup)[0].r[0], object_);

  const uint32_t entry = W(kHitEntry);
  EXPECT_EQ(asked_boxes_, 3u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::TwinTurretFortressEnemy_HitHandler));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  struct BoxRow {
    uint32_t power;
    int32_t right, left, down, up;
    int16_t offset_y;
  };
  const BoxRow boxes[] = {{1, 58, 58, 70, 24, -20}, {0, 90, 90, 70, -8, -20}, {1, 16, 16, 48, 64, 0}};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const uint32_t box = Box(k);
    EXPECT_EQ(Peek<uint32_t>(box + 24), boxes[k].power);
    EXPECT_EQ(Peek<int32_t>(box + 32), boxes[k].right);
    EXPECT_EQ(Peek<int32_t>(box + 36), boxes[k].left);
    EXPECT_EQ(Peek<int32_t>(box + 40), boxes[k].down);
    EXPECT_EQ(Peek<int32_t>(box + 44), boxes[k].up);
    EXPECT_EQ(Peek<int16_t>(box + 56), boxes[k].offset_y);
    EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + 4);
  }
}

// Without room for the work area or a hit entry the object is enlisted and
// the set-up writes nothing further.
TEST_F(FortressTest, SetUpWithoutWorkAreaOrHitEntryIsEnlistedAndInstallsNothing) {
  for (bool work_fails : {true, false}) {
    SCOPED_TRACE(work_fails);
    FreeHeaps();
    SetMode(0);
    SetWord(sym::HoldFireWordB, 0);
    entry_fails_ = !work_fails;
    asked_boxes_ = 0;
    Poke<uint32_t>(object_ + 64, Addr(sym::TwinTurretFortressEnemy_Init));
    for (uint32_t slot : {68u, 72u, 76u, 84u}) Poke<uint32_t>(object_ + slot, 0);
    if (work_fails) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    Call(sym::TwinTurretFortressEnemy_Init, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(asked_boxes_, work_fails ? 0u : 3u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinTurretFortressEnemy_Init));
    for (uint32_t slot : {68u, 72u, 76u, 84u}) EXPECT_EQ(Peek<uint32_t>(object_ + slot), 0u) << slot;
    EXPECT_EQ(WordAt(sym::HoldFireWordB), 0u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_TRUE(CallsOf(sym::TwinTurretFortressEnemy_DefaultsSetup).empty());
  }
}

// ---- hits ----------------------------------------------------------------------

TEST_F(FortressTest, HitsTakeDamageAndTheFatalOneStartsTheDeath) {
  struct Row {
    const char* what;
    uint32_t flags;
    int32_t strength, damage;
    bool from_player;
    uint32_t result;
    int32_t strength_after, death_state;
    bool killer_words;  // refreshed from the contact
  };
  const Row rows[] = {
      {"unscored contact", 0x400, 100, 50, true, 1, 100, 0, false},
      {"survives", 0, 100, 99, true, 1, 1, 0, true},
      {"exactly 0", 0, 1, 1, true, 0, 0, 1, true},
      {"below 0", 0, 10, 30, true, 0, -20, 1, true},
      {"without a player", 0, 10, 30, false, 0, -20, 1, true},
      {"already dead", 0, 0, 5, true, 1, 0, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(NewUnit(), 0u);
    SetWord(sym::HoldFireWordB, 1);
    Set(kStrength, r.strength);
    for (uint32_t at : {kKillerWord, kKiller}) Set(at, 0x7777);
    Poke<uint32_t>(object_ + 2328, 0x7777);
    Poke<uint32_t>(object_ + 2332, 0x7777);
    const size_t sounds = CallsOf(sym::PushSoundCommandC).size();
    const size_t awards = CallsOf(sym::AwardKillScore).size();

    EXPECT_EQ(Hit(r.flags, r.damage, r.from_player), r.result);
    EXPECT_EQ(SW(kStrength), r.strength_after);
    EXPECT_EQ(SW(kDeathState), r.death_state);
    const uint32_t player = r.killer_words ? W(kKiller) : 0;
    if (r.killer_words) {
      EXPECT_EQ(W(kKillerWord), r.from_player ? 0xC4A1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.from_player ? 0xB0B0u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.from_player ? 0xC0C0u : 0u);
      EXPECT_EQ(player != 0, r.from_player);
    } else {
      EXPECT_EQ(W(kKillerWord), 0x7777u);
      EXPECT_EQ(W(kKiller), 0x7777u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x7777u);
    }
    const bool fatal = r.death_state == 1;
    ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size() - sounds, fatal ? 2u : 0u);
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size() - awards, fatal ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(W(kHitEntry) + 8), fatal ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::HoldFireWordB), fatal ? 0u : 1u);
    if (fatal) {
      const auto sound = CallsOf(sym::PushSoundCommandC);
      EXPECT_EQ(sound[sounds].r[0], 5u);
      EXPECT_EQ(sound[sounds].r[1], 96u);
      EXPECT_EQ(sound[sounds + 1].r[1], 133u);
      EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[0], object_);
      EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[2], 31300u);
    }
  }
}

// A contact after the fatal one only refreshes the killer words.
TEST_F(FortressTest, AContactAfterTheFatalHitOnlyRefreshesTheKiller) {
  ASSERT_NE(NewUnit(), 0u);
  Set(kStrength, 5);
  EXPECT_EQ(Hit(0, 10, false), 0u);
  EXPECT_EQ(W(kKiller), 0u);
  EXPECT_EQ(Hit(0, 10, true), 1u);
  EXPECT_EQ(SW(kStrength), -5);
  EXPECT_EQ(SW(kDeathState), 1);
  EXPECT_EQ(W(kKillerWord), 0xC4A1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
}

// ---- the frame -----------------------------------------------------------------

TEST_F(FortressTest, TintByContactStrengthAndDeath) {
  struct Row {
    const char* what;
    uint32_t contact;
    int32_t strength, hit_count, death_state;
    uint32_t frame;
    uint32_t colour;
    int32_t hit_count_after;
  };
  const Row rows[] = {
      {"plain", 0, 49152, 0, 0, 0, 0x808080, 0},
      {"at a quarter", 0, 12288, 0, 0, 0, 0x808080, 0},
      {"below a quarter", 0, 12287, 0, 0, 16, 0xFF1010, 0},
      {"below a quarter, bits 1-3 set", 0, 12287, 0, 0, 2, 0x808080, 0},
      {"contact, even count", 1, 100, 4, 0, 0, 0x808080, 5},
      {"contact, odd count", 0x800, 100, 5, 0, 0, 0xC0C000, 6},
      {"contact bit outside the mask", 0x400, 12287, 5, 0, 0, 0xFF1010, 5},
      {"dying", 1, 100, 5, 2, 0, 0xFFFFFF, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(NewUnit(0, true, 120, 100), 0u);
    Set(kStrength, r.strength);
    Set(kHitCount, r.hit_count);
    Set(kDeathState, r.death_state);
    Set(kDeathTimer, 40);
    SetWord(sym::StageFrameCounter, r.frame);
    Poke<uint32_t>(Box(2) + 20, r.contact);
    Update();
    EXPECT_EQ(W(kColour), r.colour);
    EXPECT_EQ(SW(kHitCount), r.hit_count_after);
    EXPECT_EQ(Peek<uint32_t>(Box(2) + 20), 0u);
  }
}

TEST_F(FortressTest, MotionLayerScrollAndBounds) {
  constexpr uint32_t kLayerStep = 208 + 4, kLayerOffset = 224 + 4;  // layer index 1
  struct Row {
    const char* what;
    int32_t x, y;  // pixels, before the frame's move of 5 (2 paused)
    uint32_t seen;
    int32_t offset;
    bool paused;
    bool inside;
  };
  const Row rows[] = {
      {"inside", 120, 100, 0, 0, false, true},
      {"paused", 120, 100, 1, 0, true, true},
      {"above, not seen yet", 120, -40, 0, 0, false, false},
      {"above after being seen", 120, -40, 1, 0, false, false},
      {"just inside the top", 120, -31, 1, 0, false, true},
      {"at the top edge", 120, -32, 1, 0, false, false},
      {"just inside the bottom", 120, 351, 1, 0, false, true},
      {"at the bottom edge", 120, 352, 1, 0, false, false},
      {"left by the layer offset", 10, 100, 1, -135, false, false},
      {"just inside the left", 10, 100, 1, -134, false, true},
      {"just inside the right", 354, 100, 1, 0, false, true},
      {"at the right edge", 355, 100, 1, 0, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(NewUnit(0, true, r.x, r.y), 0u);
    // The script's course: speed 2 along direction 128 (+x); the layer adds
    // 3 pixels unless paused. The bounds are tested after both.
    Set(kSpeed, 2);
    Set(kDirection, 128);
    Set(kSeen, static_cast<int32_t>(r.seen));
    SetGameWord(kLayerStep, static_cast<uint32_t>(3 * kPx));
    SetGameWord(kLayerOffset, static_cast<uint32_t>(r.offset * kPx));
    SetWord(sym::ModulePauseWord, r.paused ? 1 : 0);
    Update();
    SetWord(sym::ModulePauseWord, 0);
    const int32_t x = (r.x + (r.paused ? 2 : 5)) * kPx;
    EXPECT_EQ(SW(kX), x);
    EXPECT_EQ(SW(kY), r.y * kPx);
    const bool leaves = !r.inside && r.seen != 0;
    EXPECT_EQ(Enlisted(), leaves);
    EXPECT_EQ(Peek<uint32_t>(W(kHitEntry) + 8), leaves ? 0u : 1u);
    EXPECT_EQ(W(kSeen), r.inside || r.seen != 0 ? 1u : 0u);
    // The anchors follow the body unless it left.
    EXPECT_EQ(SW(kTurret1X), leaves ? r.x * kPx : x);
    EXPECT_EQ(SW(kTurret2Y), (r.y + 12) * kPx);
  }
}

TEST_F(FortressTest, BodyAnimationsWrapAndRecoilDecays) {
  ASSERT_NE(NewUnit(), 0u);
  Set(kBody1 + 8, 15);
  Set(kBody1 + 12, 14);
  Set(kBody2, 3);  // waits
  Set(kBody3 + 8, 15);
  Set(kTurret2Recoil, 20);
  Set(kTurret1Recoil, 5);
  Update();  // body 1 and 3 count 1 -> 0
  EXPECT_EQ(SW(kBody1 + 8), 15);
  Update();  // ... -> -1: step
  EXPECT_EQ(SW(kBody1 + 8), 0);
  EXPECT_EQ(SW(kBody1 + 12), 15);
  EXPECT_EQ(SW(kBody1), 1);
  EXPECT_EQ(SW(kBody3 + 8), 0);
  EXPECT_EQ(SW(kBody2), 1);
  EXPECT_EQ(SW(kBody2 + 8), 0);
  EXPECT_EQ(SW(kTurret2Recoil), 4);
  EXPECT_EQ(SW(kTurret1Recoil), 0);
  // The arm sets stay for the attack routines.
  EXPECT_EQ(SW(kArmsA), 1);
}

// ---- dying ---------------------------------------------------------------------

class FortressDeathTest : public FortressTest {
 protected:
  // A unit out of the field that has not been in it, so that the death runs
  // through to its end; its blast table and fragment table.
  void NewDyingUnit(uint32_t mode = 0) {
    ASSERT_NE(NewUnit(mode, true, 120, -400), 0u);
    const uint32_t blasts = Addr(sym::TwinTurretFortressBlasts);
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<uint32_t>(blasts + 40 * i, 20 + i);
      Poke<uint32_t>(blasts + 40 * i + 4, 0xABCD1230 + i);
      Poke<uint32_t>(blasts + 40 * i + 16, 3);
      Poke<uint32_t>(blasts + 40 * i + 20, 100 + i);
      Poke<uint32_t>(blasts + 40 * i + 36, 2);
    }
    const uint32_t fragments = Addr(sym::TwinTurretFortressFragments);
    for (uint32_t i = 0; i < 18; ++i) {
      const uint32_t f = fragments + 40 * i;
      Poke<uint32_t>(f, 40 + i);
      Poke<uint32_t>(f + 4, 0x12345670 + i);
      Poke<int32_t>(f + 8, -10 * kPx);
      Poke<int32_t>(f + 12, -18 * kPx);
      Poke<int32_t>(f + 16, 21);
      Poke<int32_t>(f + 20, 300);
      Poke<int32_t>(f + 24, 9);
      Poke<uint32_t>(f + 28, 77);
      Poke<int32_t>(f + 32, i == 4 ? 3 : 0);
      Poke<uint32_t>(f + 36, 1);
    }
    Set(kDeathState, 1);
  }
  size_t SparksOfKind(uint32_t kind) {
    size_t n = 0;
    for (const EffectSpawn& s : SpawnsOf(sym::SpawnPooledEffect)) n += s.kind == kind ? 1 : 0;
    return n;
  }
};

// 65 frames of the first phase (the first in the death start's frame), 17
// of the second, then one frame of the final burst and the removal; the
// explosions come every 2nd frame, every 5th once the timer is 32 or less,
// and from the first frame of each phase.
TEST_F(FortressDeathTest, PhasesLastTheirFramesWithTheirExplosions) {
  NewDyingUnit();
  std::vector<int> blast_frames;
  int state_3_from = 0, state_4_from = 0, removed_at = 0;
  for (int frame = 1; frame <= 90 && removed_at == 0; ++frame) {
    const size_t pieces = Spawns(sym::SpawnDelayedEffect);
    Update();
    if (Enlisted()) removed_at = frame;
    if (Spawns(sym::SpawnDelayedEffect) != pieces && removed_at == 0) blast_frames.push_back(frame);
    if (SW(kDeathState) == 3 && state_3_from == 0) state_3_from = frame;
    if (SW(kDeathState) == 4 && state_4_from == 0) state_4_from = frame;
  }
  EXPECT_EQ(state_3_from, 65);
  EXPECT_EQ(state_4_from, 82);
  EXPECT_EQ(removed_at, 83);
  std::vector<int> expected;
  for (int f = 1; f <= 33; f += 2) expected.push_back(f);
  for (int f = 38; f <= 63; f += 5) expected.push_back(f);
  for (int f = 66; f <= 81; f += 5) expected.push_back(f);
  EXPECT_EQ(blast_frames, expected);
  // 23 explosions of the first phase lower the rise speed by 2, 4 of the
  // second by 8.
  EXPECT_EQ(SW(kRiseSpeed), 256 - 2 * 23 - 8 * 4);
}

TEST_F(FortressDeathTest, TheDeathStartCancelsTheBulletsBySetsTheWordsAndDrawsTheRecoil) {
  struct Row {
    uint32_t mode, killer_word;
    bool manager;
    bool request;
  };
  const Row rows[] = {{1, 5, true, true}, {1, 0, true, false}, {0, 5, true, false}, {2, 0, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " killer " << r.killer_word << " manager " << r.manager);
    NewDyingUnit(r.mode);
    Set(kKillerWord, static_cast<int32_t>(r.killer_word));
    Set(kKiller, 0x4400);
    Poke<uint32_t>(object_ + 2332, 0xC0C0);
    const uint32_t manager = r.manager ? Alloc(296024) : 0;
    SetWord(sym::BulletManagerPtr, manager);
    const size_t requests = CallsOf(sym::SetRequestWord).size(), applies = CallsOf(sym::ApplyRequestWord).size();
    uint32_t seed = Seed();
    const uint32_t recoil = Draw(seed, 16) + 504;
    Update();
    EXPECT_EQ(CallsOf(sym::SetRequestWord).size() - requests, r.request ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size() - applies, !r.request && r.manager ? 1u : 0u);
    if (r.request) {
      const auto call = CallsOf(sym::SetRequestWord).back();
      EXPECT_EQ(call.r[0], 64u);
      EXPECT_EQ(call.r[1], 0x4400u);
      EXPECT_EQ(call.r[2], r.killer_word);
      EXPECT_EQ(call.r[3], 0xC0C0u);
    } else if (r.manager) {
      EXPECT_EQ(Peek<uint32_t>(manager + 296020), 64u);
      EXPECT_EQ(Peek<uint32_t>(manager + 296016), 0u);
    }
    EXPECT_EQ(SW(kDeathState), 2);
    EXPECT_EQ(SW(kDeathTimer), 63);
    EXPECT_EQ(SW(kTurret2Recoil), 40);  // 48, less the frame's 8
    EXPECT_EQ(W(kTurret2RecoilDirection), recoil);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).back().r[1], 92u);
    SetWord(sym::BulletManagerPtr, 0);
  }
}

// The first explosion: two sparks at the body, a piece at a random offset
// with the blast row's words, and the seed's draws in order.
TEST_F(FortressDeathTest, FirstPhaseExplosionPlacesItsEffects) {
  NewDyingUnit();
  uint32_t seed = Seed();
  Draw(seed, 16);  // the recoil direction
  const int32_t a = static_cast<int32_t>(Draw(seed, 128)), b = static_cast<int32_t>(Draw(seed, 64));
  Update();
  EXPECT_EQ(Seed(), seed);  // the rumble waits for its countdown
  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 2u);
  // Depth: the draw depth 130 + 7 (no group override), one above.
  for (const EffectSpawn& s : sparks) {
    EXPECT_EQ(s.kind, 10u);
    EXPECT_EQ(s.depth, 138);
    EXPECT_EQ(s.x, 120 * kPx);
    EXPECT_EQ(s.y, -400 * kPx);
  }
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, 20u);
  EXPECT_EQ(pieces[0].depth, 138);
  EXPECT_EQ(pieces[0].x, 120 * kPx + (a - 64) * kPx);
  EXPECT_EQ(pieces[0].y, -400 * kPx + (b - 32) * kPx);
  EXPECT_EQ(pieces[0].number_word, 138u);
  EXPECT_EQ(pieces[0].kind_word, 20u);
  const uint32_t piece = pieces[0].record;
  EXPECT_EQ(Peek<uint32_t>(piece + 140), 192u);
  EXPECT_EQ(Peek<uint32_t>(piece + 148), 2u);
  EXPECT_EQ(Peek<uint32_t>(piece + 100), 0x1230u);
  EXPECT_EQ(Peek<uint32_t>(piece + 144), 1u);
  const auto velocity = Logged(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 1u);
  EXPECT_EQ(velocity[0], (std::vector<uint32_t>{piece, 12u, 100u}));
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
  EXPECT_EQ(SW(kBlastIndex), 1);
  EXPECT_EQ(SW(kBlastCountdown), 1);
}

// With the pools full the effects' words are skipped, but the velocity and
// target calls are made with the empty record and every random number is
// still drawn, so the seed ends the same.
TEST_F(FortressDeathTest, TheFinalBurstDrawsTheSameNumbersWithPoolsFullOrFree) {
  uint32_t seeds[2] = {};
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    NewDyingUnit();
    Set(kDeathState, 4);
    Set(kRiseSpeed, 100);
    spawners_full_ = full;
    effect_spawns_.clear();
    SetWord(sym::RandomSeed, kSeed);
    const size_t targets = CallsOf(sym::SetObjectTarget).size();
    Update();
    seeds[full ? 1 : 0] = Seed();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(SW(kDirection), 256);
    EXPECT_EQ(SW(kSpeed), 6);
    EXPECT_EQ(SW(kY), -400 * kPx);  // no motion in the burst's frame
    // Four sparks at the body, three of fragment 4, two side pieces,
    // eighteen fragments and six flashes.
    EXPECT_EQ(Spawns(sym::SpawnPooledEffect), 7u);
    EXPECT_EQ(SparksOfKind(77), 3u);
    EXPECT_EQ(Spawns(sym::SpawnDelayedEffect), 2u + 18u + 6u);
    EXPECT_EQ(Logged(sym::SetVelocityFromAngle).size(), 2u + 18u + 6u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() - targets, 2u + 18u);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest, 0), 6u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).back().r[1], 102u);
  }
  // Two spark kinds, two side directions, three numbers per fragment, six
  // flash directions and three spark words.
  EXPECT_EQ(seeds[0], Steps(kSeed, 2 + 2 + 3 * 18 + 6 + 3));
  EXPECT_EQ(seeds[1], seeds[0]);
}

TEST_F(FortressDeathTest, TheFinalBurstsFragmentsTakeTheirRowsAndDraws) {
  NewDyingUnit();
  Set(kDeathState, 4);
  SetWord(sym::RandomSeed, kSeed);
  uint32_t seed = kSeed;
  Update();
  for (int i = 0; i < 4; ++i) Draw(seed, i < 2 ? 1 : 15);
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_GE(pieces.size(), 4u);
  // The side pieces: kind 3 at 32 pixels to each side, at the group depth.
  EXPECT_EQ(pieces[0].kind, 3u);
  EXPECT_EQ(pieces[0].x, 88 * kPx);
  EXPECT_EQ(pieces[0].depth, 137);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 148), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 6u);
  // Fragment 0, then its flash.
  const EffectSpawn& f = pieces[2];
  EXPECT_EQ(f.kind, 40u);
  EXPECT_EQ(f.x, 110 * kPx);
  EXPECT_EQ(f.y, -400 * kPx - 8 * kPx - 18 * kPx / 4);
  EXPECT_EQ(f.number_word, 137u);
  const uint32_t d1 = NextSeed(seed) >> 16, d2 = NextSeed(NextSeed(seed)) >> 16;
  const uint32_t d3 = NextSeed(NextSeed(NextSeed(seed))) >> 16;
  const auto velocity = Logged(sym::SetVelocityFromAngle);
  EXPECT_EQ(velocity[2][1], 9 * 21 / 10 + d1 % 17);
  EXPECT_EQ(velocity[2][2], 300 + d2 % 17 - 40);
  EXPECT_EQ(Peek<uint32_t>(f.record + 112), 9 + (d3 & 1));
  EXPECT_EQ(Peek<uint32_t>(f.record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(f.record + 100), 0x5670u);
  const EffectSpawn& flash = pieces[3];
  EXPECT_EQ(flash.kind, 11u);
  EXPECT_EQ(flash.depth, 138);
  EXPECT_EQ(flash.y, -408 * kPx);
  EXPECT_EQ(Peek<uint32_t>(flash.record + 100), 4u);
  EXPECT_EQ(Peek<uint32_t>(flash.record + 140), 160u);
  // Fragment 4's sparks sit at its full offset with a word drawn for each.
  for (const EffectSpawn& s : SpawnsOf(sym::SpawnPooledEffect)) {
    if (s.kind != 77) continue;
    EXPECT_EQ(s.x, 110 * kPx);
    EXPECT_EQ(s.y, -426 * kPx);
    EXPECT_EQ(s.depth, 138);
    EXPECT_EQ(s.kind_word, 77u);
    EXPECT_GE(Peek<uint16_t>(s.record + 26), 480u);
    EXPECT_LT(Peek<uint16_t>(s.record + 26), 544u);
  }
}

// ---- drawing -------------------------------------------------------------------

class FortressDrawTest : public FortressTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FortressDrawTest() : FortressTest(*GetParam()) {}
};

TEST_P(FortressDrawTest, BodySpritesInOrderWithTheLibrarysIds) {
  const int32_t shift = LibrarySpriteShift(*GetParam());
  ASSERT_NE(NewUnit(0, true, 120, 100), 0u);
  Set(kColour, 0x123456);
  // Frames: arms B 2/3, body 2 4/5, body 3 6, arms A 7/8, body 1 9/10,
  // hatch 11; each table pair i is (i, -i).
  Set(kArmsB + 8, 2);
  Set(kArmsB + 12, 3);
  Set(kBody2 + 8, 4);
  Set(kBody2 + 12, 5);
  Set(kBody3 + 8, 6);
  Set(kArmsA + 8, 7);
  Set(kArmsA + 12, 8);
  Set(kBody1 + 8, 9);
  Set(kBody1 + 12, 10);
  Set(kHatchFrame, 11);
  for (DataSymbol table :
       {sym::TwinTurretFortressArmAOffsets, sym::TwinTurretFortressArmBOffsets, sym::TwinTurretFortressBody1Offsets,
        sym::TwinTurretFortressBody2Offsets, sym::TwinTurretFortressBody3Offsets}) {
    for (uint32_t i = 0; i < 16; ++i) {
      Poke<int8_t>(Addr(table) + 2 * i, static_cast<int8_t>(i));
      Poke<int8_t>(Addr(table) + 2 * i + 1, static_cast<int8_t>(-static_cast<int32_t>(i)));
    }
  }
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Draw();

  struct Row {
    uint32_t id;
    int32_t x, y;  // pixels from the body
    bool mirrored;
  };
  const Row rows[] = {
      {15785, 24, -88, false},
      {15392, -44, -16, false},
      {15392, 44, -16, true},
      {15356 + 2, 2 - 44, -2 - 40, false},
      {15356 + 3, 44 - 3, -3 - 40, true},
      {15425 + 4, 4 - 56, -4, false},
      {15425 + 5, 56 - 5, -5, true},
      {15393 + 6, 6, -6 + 32, false},
      {15391, 0, 0, false},
      {15340 + 7, 7 - 24, -7 - 32, false},
      {15340 + 8, 24 - 8, -8 - 32, true},
      {15409 + 9, 9 - 24, -9 + 24, false},
      {15409 + 10, 24 - 10, -10 + 24, true},
      {15390, 0, -32, false},
      {15389, 0, -40, false},
      {15388, 0, -48, false},
      {15372 + 11, 0, -48, false},
  };
  ASSERT_EQ(drawn_.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const DrawnSprite& s = drawn_[i];
    EXPECT_EQ(s.id, static_cast<uint32_t>(static_cast<int32_t>(rows[i].id) + shift));
    EXPECT_EQ(s.x, (120 + rows[i].x) * kPx);
    EXPECT_EQ(s.y, (100 + rows[i].y) * kPx);
    EXPECT_EQ(s.layer, i == 0 ? 136u : 137u);
    EXPECT_EQ(Header(s), kEntryHeader | (i == 0 ? 0x02060000u : rows[i].mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(Colour(s), i == 0 ? kEntryColour : 0x123456u);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 1);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FortressDrawTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The turrets are pushed back along their recoil by whole pixels, the
// fraction dropped toward zero.
TEST_F(FortressTest, TurretsDrawPushedBackByTheirRecoil) {
  ASSERT_NE(NewUnit(0, true, 120, 100), 0u);
  Set(kColour, 0xFFFFFF);
  Set(kTurret1Recoil, 3);
  Set(kTurret1RecoilDirection, 128 + 512);  // +x, 3 pixels
  Set(kTurret2Recoil, 3);
  Set(kTurret2RecoilDirection, 96);  // 3 sin, 3 cos of 3/4 of a quarter turn
  Set(kTurret2Direction, 520);
  Draw();
  const auto turrets = Logged(sym::DrawDirectionSpriteA);
  ASSERT_EQ(turrets.size(), 2u);
  EXPECT_EQ(turrets[0], (std::vector<uint32_t>{static_cast<uint32_t>(123 * kPx), static_cast<uint32_t>(136 * kPx), 128u,
                                               137u, 0xFFFFFFu}));
  // 3 x 0.92 = 2.77 and 3 x 0.38 = 1.15: 2 and 1 pixels.
  EXPECT_EQ(turrets[1], (std::vector<uint32_t>{static_cast<uint32_t>(122 * kPx), static_cast<uint32_t>(113 * kPx), 520u,
                                               137u, 0xFFFFFFu}));
  Set(kTurret2RecoilDirection, 256 + 96);  // the other way: -2 and -1 pixels toward zero
  log_.clear();
  Draw();
  EXPECT_EQ(Logged(sym::DrawDirectionSpriteA)[1][0], static_cast<uint32_t>(118 * kPx));
}

// ---- attacks -------------------------------------------------------------------

// The hatch opens in phase 0: its first step after 65 frames, then one
// every 2 frames, and phase 1 starts once it is at 15.
TEST_F(FortressTest, TheHatchOpensThenPhaseOneStarts) {
  ASSERT_NE(NewUnit(0), 0u);
  int steps_at[3] = {}, phase_1_at = 0;
  int steps = 0;
  for (int frame = 1; frame <= 200 && phase_1_at == 0; ++frame) {
    const int32_t before = SW(kHatchFrame);
    Attack(0);
    if (SW(kHatchFrame) != before && steps < 3) steps_at[steps++] = frame;
    if (SW(kAttackPhase) == 1) phase_1_at = frame;
  }
  EXPECT_EQ(steps_at[0], 65);
  EXPECT_EQ(steps_at[1], 67);
  EXPECT_EQ(steps_at[2], 69);
  EXPECT_EQ(phase_1_at, 65 + 2 * 14);
  EXPECT_EQ(SW(kHatchFrame), 15);
  EXPECT_TRUE(Logged(sym::FireEnemyBullet).empty());
}

// Mode 0's volley rhythm by the byte: a shot every 29 frames in volleys of
// 2 with the byte 0, every 9 in volleys of 4 with it set.
TEST_F(FortressTest, ModeZeroVolleysByTheByte) {
  for (bool byte : {false, true}) {
    SCOPED_TRACE(byte);
    ASSERT_NE(NewUnit(0, byte), 0u);
    Set(kAttackPhase, 1);
    Set(kVolleyWaitCountdown, 0);
    std::vector<int> shots;
    for (int frame = 1; frame <= 100; ++frame) {
      const size_t before = Logged(sym::FireEnemyBulletChecked).size();
      Attack(0);
      if (Logged(sym::FireEnemyBulletChecked).size() != before) shots.push_back(frame);
    }
    // The volley starts on frame 1; its shots follow.
    const std::vector<int> expected = byte ? std::vector<int>{2, 11, 20, 29} : std::vector<int>{2, 31};
    ASSERT_GE(shots.size(), expected.size());
    EXPECT_EQ(std::vector<int>(shots.begin(), shots.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    const auto first = Logged(sym::FireEnemyBullet)[0];
    EXPECT_EQ(first[1], 19u);
    EXPECT_EQ(first[2], 120u * kPx);
    EXPECT_EQ(first[3], 50u * kPx);
    EXPECT_EQ(static_cast<int32_t>(first[4]), byte ? -16 : -26);
    EXPECT_EQ(first[5], 200u);
    EXPECT_EQ(first[6], 2u);
    EXPECT_EQ(first[7], 4u);
    EXPECT_EQ(static_cast<int32_t>(Logged(sym::FireEnemyBulletChecked)[0][4]), byte ? -12 : -22);
  }
}

// The volley counters: mode 1 fires the whole volley along its first aim and
// raises its pattern by 2 a volley, mode 2 turns toward the aim at every
// shot and raises it by 1; phase 1 ends with the last volley.
TEST_F(FortressTest, VolleysByModeEndPhaseOne) {
  struct Row {
    uint32_t mode;
    bool byte;
    int32_t pattern_after_first;
    uint32_t p2, extra;
    int32_t speed_offset;
  };
  const Row rows[] = {{1, true, 5, 48, 0, 0}, {2, true, 6, 48, 1, 0}, {2, false, 6, 63, 1, -10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte);
    ASSERT_NE(NewUnit(r.mode, r.byte), 0u);
    Set(kAttackPhase, 1);
    Set(kTurretCountdown, 1000);  // the turrets wait
    Set(kVolleyLength, 2);
    Set(kVolleyShotInterval, 0);
    Set(kVolleyWaitCountdown, 0);
    Set(kVolleyWait, 0);
    aim_ = 100;
    Attack(r.mode);  // the volley starts
    Attack(r.mode);  // first shot
    aim_ = 120;
    Attack(r.mode);  // second shot: the volley ends
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(shots[0][4]), -8 + r.speed_offset);
    EXPECT_EQ(static_cast<int32_t>(shots[1][4]), -4 + r.speed_offset);
    EXPECT_EQ(shots[0][5], 100u);
    EXPECT_EQ(shots[1][5], r.mode == 1 ? 100u : 101u);
    EXPECT_EQ(shots[0][6], r.mode == 1 ? 3u : 5u);
    EXPECT_EQ(shots[0][7], r.mode == 1 ? 48u : r.p2);
    EXPECT_EQ(shots[0][8], r.extra);
    EXPECT_EQ(SW(kVolleyPattern), r.pattern_after_first);
    EXPECT_EQ(SW(kVolleysLeft), 1);
    EXPECT_EQ(SW(kAttackPhase), 1);
    Attack(r.mode);  // the second volley starts
    Attack(r.mode);
    Attack(r.mode);
    EXPECT_EQ(SW(kVolleysLeft), 0);
    EXPECT_EQ(SW(kAttackPhase), 2);
    // The second volley starts again from the volley's speed, with the
    // pattern value the first left.
    const auto second = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[2][4], shots[0][4]);
    EXPECT_EQ(static_cast<int32_t>(second[2][6]), r.pattern_after_first);
  }
}

// A turret fires along its exact direction from the muzzle of its 32-step
// frame, recoils and turns; turret 2 before turret 1.
TEST_F(FortressTest, TurretFansByModeFromTheRoundedMuzzle) {
  struct Row {
    uint32_t mode;
    bool byte;
    int32_t direction;
    uint32_t muzzle_step;
    std::vector<std::vector<int32_t>> fans;  // speed, direction, a, b, extra
    int32_t turn;
  };
  const Row rows[] = {
      {0, false, 503, 496, {{-20, 503, 3, -2, 0}}, 24},
      {0, true, 504, 0, {{6, 504, 4, -6, 0}}, 24},
      {1, false, 100, 96, {{-8, 100, 4, 4, 0}}, 24},
      {2, false, 20, 16, {{-13, 20, 8, -1, 2}, {-13, 276, 8, -1, 2}}, 12},
      {2, true, 20, 16, {{-8, 20, 8, -2, 2}, {-8, 276, 8, -2, 2}}, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte << " direction " << r.direction);
    ASSERT_NE(NewUnit(r.mode, r.byte), 0u);
    Set(kAttackPhase, 1);
    Set(kVolleyWaitCountdown, 1000);
    Set(kTurretCountdown, 0);
    Set(kTurret2Direction, r.direction);
    Set(kTurret1Direction, 300);
    Attack(r.mode);
    const auto fans = Logged(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(fans.size(), 2 * r.fans.size());
    for (size_t k = 0; k < r.fans.size(); ++k) {
      SCOPED_TRACE(k);
      const auto& f = fans[k];
      EXPECT_EQ(f[1], 33u);
      const uint32_t q = r.muzzle_step;
      EXPECT_EQ(static_cast<int32_t>(f[2]), 120 * kPx + TableSine(q) * 128);
      EXPECT_EQ(static_cast<int32_t>(f[3]), 112 * kPx + TableSine(q + 128) * 128);
      for (size_t j = 0; j < 5; ++j) EXPECT_EQ(static_cast<int32_t>(f[4 + j]), r.fans[k][j]) << j;
    }
    EXPECT_EQ(static_cast<int32_t>(fans[r.fans.size()][5]), 300);
    EXPECT_EQ(SW(kTurret2Direction), r.direction + r.turn);
    EXPECT_EQ(SW(kTurret1Direction), 300 + r.turn);
    EXPECT_EQ(SW(kTurret2Recoil), 32);
    EXPECT_EQ(W(kTurret2RecoilDirection), static_cast<uint32_t>(r.direction - 256) & 511);
    EXPECT_EQ(SW(kTurretCountdown), 4 + (r.mode == 0 && !r.byte ? 5 : 0));
  }
}

// Phase 2 closes the hatch and unfolds both arm sets; it ends on arm set
// B's right frame alone.
TEST_F(FortressTest, ArmsUnfoldAndPhaseTwoEndsOnArmSetBsRightFrame) {
  ASSERT_NE(NewUnit(2), 0u);
  Set(kAttackPhase, 2);
  Set(kHatchCountdown, 0);
  Set(kHatchFrame, 15);
  Set(kArmsA, 0);
  Set(kArmsA + 8, 14);
  Set(kArmsA + 12, 0);
  Set(kArmsB, 0);
  Set(kArmsB + 4, 0);
  Set(kArmsB + 8, 3);
  Set(kArmsB + 12, 13);
  Attack(2);
  EXPECT_EQ(SW(kHatchFrame), 14);
  EXPECT_EQ(SW(kArmsA + 8), 15);
  EXPECT_EQ(SW(kArmsA + 12), 1);
  EXPECT_EQ(SW(kArmsB + 12), 14);
  EXPECT_EQ(SW(kAttackPhase), 2);
  Attack(2);
  EXPECT_EQ(SW(kArmsA + 8), 15);  // held at 15
  EXPECT_EQ(SW(kArmsB + 8), 5);
  EXPECT_EQ(SW(kArmsB + 12), 15);
  EXPECT_EQ(SW(kAttackPhase), 3);
  EXPECT_EQ(SW(kArmsA + 12), 1);  // set A waits for its interval
}

// Phase 3: a burst starts when the wait runs out and fires nothing that
// frame; mode 0 lengthens its bursts to 4 at most, modes 1 and 2 keep
// theirs and close each with a freshly aimed pair.
TEST_F(FortressTest, BurstsByMode) {
  struct Row {
    uint32_t mode;
    bool byte;
    std::vector<int32_t> lengths;  // after each of four bursts
    size_t shots_per_burst_shot;
    size_t closing_pairs;
  };
  const Row rows[] = {
      {0, true, {2, 3, 4, 4}, 2, 0},
      {1, true, {3, 3, 3, 3}, 2, 2},
      {2, false, {1, 1, 1, 1}, 10, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode);
    ASSERT_NE(NewUnit(r.mode, r.byte), 0u);
    Set(kAttackPhase, 3);
    Set(kBurstWaitCountdown, 0);
    Set(kBurstWait, 0);
    Set(kBurstShotInterval, 0);
    Set(kBurstLength, r.mode == 0 ? 1 : SW(kBurstLength));
    std::vector<int32_t> lengths;
    int32_t shots = 0;
    for (int frame = 0; frame < 200 && lengths.size() < 4; ++frame) {
      const int32_t left = SW(kBurstShotsLeft);
      Attack(r.mode);
      if (left > 0) ++shots;
      if (left == 1 && SW(kBurstShotsLeft) == 0) lengths.push_back(SW(kBurstLength));
    }
    EXPECT_EQ(lengths, r.lengths);
    const size_t fired = r.mode == 0 ? Logged(sym::FireEnemyBulletAlt).size() : Logged(sym::FireEnemyBullet).size();
    EXPECT_EQ(fired, r.shots_per_burst_shot * static_cast<size_t>(shots));
    if (r.mode != 0) {
      EXPECT_EQ(Logged(sym::FireEnemyBulletAlt).size(), r.closing_pairs * 4);
    }
  }
}

// The byte is read afresh at each shot: a change in the middle of a burst
// changes the next shot's pattern value and the wait after it.
TEST_F(FortressTest, TheByteChangingMidBurst) {
  ASSERT_NE(NewUnit(1, true), 0u);
  Set(kAttackPhase, 3);
  Set(kBurstWaitCountdown, 0);
  Set(kBurstLength, 3);
  Set(kBurstShotInterval, 3);
  std::vector<int> frames;
  std::vector<uint32_t> patterns;
  for (int frame = 1; frame <= 20; ++frame) {
    if (frame == 3) SetMode(1, false);
    const size_t before = Logged(sym::FireEnemyBullet).size();
    Attack(1);
    if (Logged(sym::FireEnemyBullet).size() != before) {
      frames.push_back(frame);
      patterns.push_back(Logged(sym::FireEnemyBullet).back()[7]);
    }
  }
  // The first shot one frame after the burst's start (the countdown still
  // 0), the second 3 + 1 frames later with the byte 0, the third 3 + 5 + 1.
  EXPECT_EQ(frames, (std::vector<int>{2, 6, 15}));
  EXPECT_EQ(patterns, (std::vector<uint32_t>{40, 70, 70}));
  EXPECT_EQ(SW(kBurstShotsLeft), 0);
}

// The burst shots of each mode and byte: arms, speeds, pattern values.
TEST_F(FortressTest, BurstShotsAndClosingPairsByModeAndByte) {
  struct Shot {
    int32_t x;  // pixels from the body; y is 40 above it
    int32_t speed;
    uint32_t direction;
    std::vector<uint32_t> words;
  };
  struct Row {
    uint32_t mode;
    bool byte;
    CodeSymbol routine;
    std::vector<Shot> shots;  // the first burst shot's, then the closing pair's
  };
  // The aim: 200 for either arm. Mode 0 turns its arm directions toward it
  // by 4 from the first shot's aim (200): they stay 200.
  const Row rows[] = {
      {0, true, sym::FireEnemyBulletAlt, {{-48, -12, 200, {2, 5, 5, 28, 0}}, {48, -12, 200, {2, 5, 5, 28, 0}}}},
      {0, false, sym::FireEnemyBulletAlt, {{-48, -22, 200, {1, 5, 5, 43, 0}}, {48, -15, 200, {1, 5, 3, 58, 0}}}},
      {1, true, sym::FireEnemyBullet, {{-48, -12, 200, {7, 40, 1}}, {48, -12, 200, {7, 40, 1}}}},
      {1, false, sym::FireEnemyBullet, {{-48, -12, 200, {7, 70, 1}}, {48, -12, 200, {7, 70, 1}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte);
    ASSERT_NE(NewUnit(r.mode, r.byte), 0u);
    Set(kAttackPhase, 3);
    Set(kBurstWaitCountdown, 0);
    Set(kBurstLength, 1);
    Attack(r.mode);  // the burst starts
    Attack(r.mode);  // its one shot, and its end
    const auto shots = Logged(r.routine);
    ASSERT_GE(shots.size(), r.shots.size());
    for (size_t k = 0; k < r.shots.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(static_cast<int32_t>(shots[k][2]), (120 + r.shots[k].x) * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[k][3]), 60 * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[k][4]), r.shots[k].speed);
      EXPECT_EQ(shots[k][5], r.shots[k].direction);
      for (size_t j = 0; j < r.shots[k].words.size(); ++j) EXPECT_EQ(shots[k][6 + j], r.shots[k].words[j]) << j;
    }
    if (r.mode == 1) {
      const auto pair = Logged(sym::FireEnemyBulletAlt);
      ASSERT_EQ(pair.size(), 2u);
      EXPECT_EQ(static_cast<int32_t>(pair[0][4]), -16);
      EXPECT_EQ(pair[0][9], r.byte ? 32u : 62u);
      EXPECT_EQ(static_cast<int32_t>(pair[1][2]), 168 * kPx);
    }
  }
}

TEST_F(FortressTest, ModeTwoStreamsAndClosingPair) {
  for (bool byte : {false, true}) {
    SCOPED_TRACE(byte);
    ASSERT_NE(NewUnit(2, byte), 0u);
    Set(kAttackPhase, 3);
    Set(kBurstWaitCountdown, 0);
    Attack(2);
    Attack(2);
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 10u);
    const int32_t c = byte ? 0 : 15;
    for (size_t k = 0; k < 10; ++k) {
      const bool left = k < 4;
      const int32_t step = static_cast<int32_t>(left ? k : k - 4) * 2;
      EXPECT_EQ(static_cast<int32_t>(shots[k][2]), (left ? 72 : 168) * kPx) << k;
      EXPECT_EQ(static_cast<int32_t>(shots[k][4]), -12 + step - c) << k;
      EXPECT_EQ(shots[k][6], 7u);
      EXPECT_EQ(shots[k][7], 40u);
      EXPECT_EQ(shots[k][8], 1u);
    }
    const auto pair = Logged(sym::FireEnemyBulletAlt);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(pair[0][4]), byte ? -16 : -31);
    EXPECT_EQ(pair[0][6], byte ? 6u : 3u);
    EXPECT_EQ(pair[0][9], 48u);
  }
}

// Mode 0's arms turn toward the aim by 4 at every burst shot; a burst's
// first shot aims them afresh.
TEST_F(FortressTest, ModeZeroArmsTurnTowardTheAim) {
  ASSERT_NE(NewUnit(0), 0u);
  Set(kAttackPhase, 3);
  Set(kBurstWaitCountdown, 0);
  Set(kBurstLength, 3);
  Set(kBurstShotInterval, 0);
  Attack(0);
  aim_ = 200;
  Attack(0);  // first shot: aimed at 200
  EXPECT_EQ(SW(kLeftArmDirection), 200);
  aim_ = 220;
  Attack(0);
  EXPECT_EQ(SW(kLeftArmDirection), 204);
  EXPECT_EQ(SW(kRightArmDirection), 204);
}

// The attack routines do nothing once the unit is dying.
TEST_F(FortressTest, DyingStopsTheAttacks) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    ASSERT_NE(NewUnit(mode), 0u);
    Set(kAttackPhase, 1);
    Set(kTurretCountdown, 0);
    Set(kVolleyShotsLeft, 1);
    Set(kDeathState, 2);
    Attack(mode);
    EXPECT_EQ(SW(kTurretCountdown), 0);
    EXPECT_EQ(SW(kVolleyShotCountdown), 0);
  }
  EXPECT_TRUE(Logged(sym::FireEnemyBulletVariant5).empty());
}

// ---- with the shared members ---------------------------------------------------

// The unit with its real shared members: the set-up attaches its two
// emitters, the script's course reaches the motion through the anim event,
// and once it has left the field the release clears hold-fire word B and
// queues its hit entry.
TEST_F(FortressTest, ALifeWithTheSharedMembers) {
  for (CodeSymbol s : {sym::TwinTurretFortressEnemy_AnimEvent, sym::TwinTurretFortressEnemy_MessageHandler,
                       sym::TwinTurretFortressEnemy_DefaultsSetup}) {
    UseModuleRoutine(s);
  }
  RegisterRoutine(ThisImage(), sym::AddObjectEmitter);
  const ScriptCourse course{4, 128};
  UseScriptCourseDouble(course);
  ASSERT_NE(NewUnit(2, true, 300, 100), 0u);
  EXPECT_EQ(CallsOf(sym::AddObjectEmitter).size(), 2u);
  EXPECT_EQ(WordAt(sym::HoldFireWordB), 1u);
  EXPECT_EQ(SW(kSpeed), 4);
  EXPECT_EQ(SW(kDirection), 128);

  // Speed 4 to the right: the body leaves past x = 360 after being seen.
  int frames = 0;
  while (!Enlisted() && frames < 40) {
    Call<uint32_t>(sym::ScriptInterpreter, object_);
    Update();
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(Peek<uint32_t>(W(kHitEntry) + 8), 0u);

  SetWord(sym::HitRemovalCount, 0);
  Call(sym::TwinTurretFortressEnemy_MessageHandler, object_);
  EXPECT_EQ(WordAt(sym::HoldFireWordB), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
}

// ---- the other libraries -------------------------------------------------------

class FortressBuildTest : public FortressTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FortressBuildTest() : FortressTest(*GetParam()) {}
};

// Every library has the three attack routines (the others the common
// build's for modes 0 and 1, the base one's copy for mode 2), and only the
// base library reads the byte in its set-up; the hit routine calls the
// library's form of the kill score with its killer words.
TEST_P(FortressBuildTest, AttacksAndKillScoreByLibrary) {
  const BuildDescriptor& build = *GetParam();
  EXPECT_NE(ThisImage().RoutineOf(sym::TwinTurretFortressEnemy_AttackMode0), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::TwinTurretFortressEnemy_AttackMode1), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::TwinTurretFortressEnemy_AttackMode2), nullptr);
  // Without the player-state rules the set-up takes the values of the byte
  // set.
  const bool rules = build.player_state_fire_rules;
  ASSERT_NE(NewUnit(1, false), 0u);
  EXPECT_EQ(SW(kBurstLength), rules ? 1 : 3);
  EXPECT_EQ(SW(kVolleyLength), rules ? 4 : 12);

  ASSERT_NE(NewUnit(0), 0u);
  Set(kStrength, 1);
  EXPECT_EQ(Hit(0, 1), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xB0B0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xC0C0u);
  const auto award = CallsOf(sym::AwardKillScore).back();
  if (build.short_kill_calls) {
    EXPECT_EQ(award.r[1], 31300u);
  } else {
    EXPECT_EQ(award.r[0], object_);
    EXPECT_EQ(award.r[2], 31300u);
  }
}

// The layer words lie where the library keeps them, and the death's pieces
// are credited in the library's form of the target call.
TEST_P(FortressBuildTest, LayerWordsAndPieceCreditByLibrary) {
  const BuildDescriptor& build = *GetParam();
  ASSERT_NE(NewUnit(0, true, 120, 100), 0u);
  SetGameWord(build.layer_step_words + 4, static_cast<uint32_t>(3 * kPx));
  SetGameWord(build.layer_x_offsets + 4, static_cast<uint32_t>(-300 * kPx));
  Set(kSeen, 1);
  Update();
  EXPECT_EQ(SW(kX), 123 * kPx);
  EXPECT_TRUE(Enlisted());  // moved out of the field by the layer's offset

  ASSERT_NE(NewUnit(0, true, 120, -400), 0u);
  Set(kDeathState, 1);
  const size_t four = CallsOf(sym::SetObjectTarget).size(), two = CallsOf(sym::SetObjectTargetTwoWords).size();
  Update();
  const bool two_words = build.target_link == TargetLinkVersion::kTwoWords;
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() - four, two_words ? 0u : 1u);
  EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size() - two, two_words ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FortressBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace twin_turret_fortress_test
}  // namespace orvane::module
