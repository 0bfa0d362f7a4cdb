// The hatch enemy through its entries: the set-up by game mode and
// player-state byte (and without room for its work area or hit entry), its
// script events, drawing, the damage of its two boxes, the tint, the
// visible area and exit, the dying stage and the 28 pieces of the final
// burst with the seed's order, and the three attacks: volleys, the hatch,
// aimed spreads, fans and the launcher; with rows per library.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace enemy_41a_test {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;

// Work words in the base layout; those from +84 on lie 8 bytes further with
// the longer hit copies.
enum WorkWord : uint32_t {
  kX = 4,
  kY = 8,
  kHatchState = 84,
  kSpeed = 104,
  kMovedFast = 108,
  kHeading = 112,
  kFrameCountdown = 140,
  kFramePeriod = 144,
  kFrame = 148,
  kHitPoints = 156,
  kFullHitPoints = 160,
  kTint = 164,
  kFlashCount = 168,
  kSeen = 172,
  kPlane = 176,
  kHitEntry = 180,
  kBurstCountdown = 184,
  kBurstInterval = 188,
  kVolleyInterval = 196,
  kVolleysLeft = 200,
  kVolleysPerBurst = 204,
  kHatchFrame = 236,
  kFanAngle = 264,
  kAimedSpeed = 268,
  kSideCounter = 272,
  kLauncherOn = 304,
  kExitState = 308,
  kExitCountdown = 312,
  kScorerWord = 316,
  kScorer = 320,
  kScorerLevel = 328,
  kLifeState = 352,
  kDyingTimer = 356,
  kDebrisIndex = 368,
  kDrift = 372,
  kGrace = 384,
};

// A spawn and the spawn words it found.
struct Spawned {
  uint32_t routine;
  uint32_t kind, depth;
  int32_t x, y;
  uint32_t number_word, kind_word;
  uint32_t record;
};

class Enemy41ATest : public EnemyTest {
 protected:
  explicit Enemy41ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      asked_boxes_ = static_cast<uint32_t>(c.r3);
      asked_list_ = static_cast<uint32_t>(c.r4);
      c.r3 = entry_fails_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    // The script's step ends with the event routine, as the interpreter's.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const auto object = static_cast<uint32_t>(c.r3);
      GuestContext g = Guest();
      c.r3 = g.Call<uint32_t>(Peek<uint32_t>(object + 76), script_event_, Peek<uint32_t>(object + 104),
                              Peek<uint32_t>(object + 108), 0u, object);
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      std::array<uint32_t, 9> block{};
      for (uint32_t i = 0; i < 9; ++i) block[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * i);
      emitters_.push_back(block);
      c.r3 = emitters_.size();
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      std::array<uint32_t, 11> block{};
      for (uint32_t i = 0; i < 11; ++i) block[i] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * i);
      launched_.push_back(block);
      c.r3 = 0;
    });
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        const uint32_t words = Addr(sym::CreationWords);
        const uint32_t record = spawns_fail_ ? 0 : Alloc(200);
        spawned_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                            static_cast<int32_t>(Peek<uint32_t>(words)),
                            static_cast<int32_t>(Peek<uint32_t>(words + 8)), Peek<uint32_t>(words + 12),
                            Peek<uint32_t>(words + 16), record});
        c.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = Alloc(148); });
    for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::PushSoundCommandC, sym::AwardKillScore,
                         sym::SetRequestWord, sym::ApplyRequestWord, sym::FireEnemyBullet, sym::FireEnemyBulletChecked,
                         sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 100, 2);  // layer 2: index 1
    Poke<uint32_t>(object_ + 2300, game_block_);
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(object_ + 172 + 4 * k, 0xFFFFFFFF);  // no depth overrides
  }

  static uint32_t Steps(uint32_t seed, int n) {
    for (int i = 0; i < n; ++i) seed = NextSeed(seed);
    return seed;
  }

  void SetMode(uint32_t mode, bool state_byte = true) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state_byte ? 1 : 0);
  }
  // A new unit at (x, y) pixels; its work area.
  uint32_t NewUnit(int32_t x = 100, int32_t y = 100) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x * kPx));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y * kPx));
    Call(sym::Enemy41AInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    return work_;
  }
  uint32_t Shift(uint32_t offset) const { return offset >= 84 && Build().long_hit_messages ? offset + 8 : offset; }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + Shift(offset)); }
  int32_t SW(uint32_t offset) { return static_cast<int32_t>(W(offset)); }
  void SetW(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + Shift(offset), value); }
  uint32_t HitCopy(uint32_t k) { return work_ + 20 + k * (Build().long_hit_messages ? 36 : 32); }
  uint32_t Entry() { return W(kHitEntry); }
  uint32_t Box(uint32_t k) {
    uint32_t box = Peek<uint32_t>(Entry() + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  void Update() { Call(sym::Enemy41AUpdate, object_); }
  void Attack() {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(object_ + 72), object_);
  }

  uint32_t script_event_ = 0, aim_ = 200;
  uint32_t asked_boxes_ = 0, asked_list_ = 99;
  bool entry_fails_ = false, spawns_fail_ = false;
  std::vector<std::array<uint32_t, 9>> emitters_;
  std::vector<std::array<uint32_t, 11>> launched_;
  std::vector<Spawned> spawned_;
};

class Enemy41ABuildTest : public Enemy41ATest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41ABuildTest() : Enemy41ATest(*GetParam()) {}
};

// ---- set-up ------------------------------------------------------------------

TEST_F(Enemy41ATest, TheSetUpTakesItsStrengthGraceVolleysAndAttackByModeAndStateByte) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    int32_t hit_points, grace, first_burst, burst, volley, volleys;
    uint32_t attack;  // 0: none
  };
  const Row rows[] = {
      {0, true, 4080, 144, 16, 8, 2, 4, Addr(sym::Enemy41AAttackA)},
      {0, false, 4080, 144, 16, 8, 2, 4, Addr(sym::Enemy41AAttackA)},
      {1, false, 4080, 208, 16, 8, 2, 4, Addr(sym::Enemy41AAttackB)},
      {2, true, 3824, 208, 16, 8, 2, 6, Addr(sym::Enemy41AAttackC)},
      {2, false, 3824, 208, 32, 16, 3, 4, Addr(sym::Enemy41AAttackC)},
      {3, true, 0, 0, 0, 0, 0, 0, 0},
      {0xFFFFFFFF, true, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.state_byte);
    SetMode(r.mode, r.state_byte);
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 12, 7);  // the score link, which the set-up keeps
    SetWord(sym::RandomSeed, kSeed);
    emitters_.clear();
    ASSERT_NE(NewUnit(), 0u);
    EXPECT_EQ(SW(kHitPoints), r.hit_points);
    EXPECT_EQ(SW(kFullHitPoints), r.hit_points);
    EXPECT_EQ(SW(kGrace), r.grace);
    EXPECT_EQ(SW(kBurstCountdown), r.first_burst);
    EXPECT_EQ(SW(kBurstInterval), r.burst);
    EXPECT_EQ(SW(kVolleyInterval), r.volley);
    EXPECT_EQ(SW(kVolleysPerBurst), r.volleys);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.attack);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 7u);
    // Three seed steps in every mode; the second gives the frame.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 3));
    EXPECT_EQ(W(kFrame), (Steps(kSeed, 2) >> 16) & 7);
    EXPECT_EQ(emitters_.size(), 4u);
  }
}

TEST_F(Enemy41ATest, TheSetUpFillsItsWorkAreaBoxesSlotsAndEmitters) {
  SetMode(0);
  SetWord(sym::ShotHoldWordB, 0);
  SetWord(sym::BreakUpSignal, 5);
  Poke<uint32_t>(object_ + 104, 7);
  Poke<uint32_t>(object_ + 108, 300);
  Poke<uint32_t>(object_ + 184, 4);  // a layer offset: draw layer 134
  Poke<uint32_t>(object_ + 80, 9);
  DirtyStack();
  const uint32_t w = NewUnit(60, -20);
  ASSERT_NE(w, 0u);

  EXPECT_EQ(Peek<uint32_t>(w), object_);
  EXPECT_EQ(SW(kX), 60 * kPx);
  EXPECT_EQ(SW(kY), -20 * kPx);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Enemy41AAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
  EXPECT_EQ(W(kHeading), 300u);  // the script's first step
  EXPECT_EQ(W(kSpeed), 7u);
  EXPECT_EQ(WordAt(sym::ShotHoldWordB), 1u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
  EXPECT_EQ(W(kFramePeriod), 1u);
  EXPECT_EQ(W(kPlane), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy41AUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Enemy41ADraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseFireHolder));

  EXPECT_EQ(asked_boxes_, 2u);
  EXPECT_EQ(asked_list_, 0u);
  const uint32_t entry = Entry();
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::RecordBoxHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), w);
  struct BoxRow {
    uint32_t right, left, down, up, number;
  };
  const BoxRow boxes[] = {{28, 28, 32, 32, 0}, {96, 96, 20, 20, 1}};
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t box = Box(k);
    EXPECT_EQ(Peek<uint32_t>(box + 28), 1u);
    EXPECT_EQ(Peek<uint32_t>(box + 32), boxes[k].right);
    EXPECT_EQ(Peek<uint32_t>(box + 36), boxes[k].left);
    EXPECT_EQ(Peek<uint32_t>(box + 40), boxes[k].down);
    EXPECT_EQ(Peek<uint32_t>(box + 44), boxes[k].up);
    EXPECT_EQ(Peek<uint32_t>(box + 60), w + 4);
    EXPECT_EQ(Peek<uint32_t>(box + 64), boxes[k].number);
  }

  // Nine-word blocks, zero past the draw layer (the stack was dirty).
  const std::array<uint32_t, 9> expected[] = {
      {1, w + 4, static_cast<uint32_t>(32 * kPx), static_cast<uint32_t>(16 * kPx), 134, 0, 0, 0, 0},
      {1, w + 4, static_cast<uint32_t>(-32 * kPx), static_cast<uint32_t>(16 * kPx), 134, 0, 0, 0, 0},
      {0, w + 4, static_cast<uint32_t>(60 * kPx), static_cast<uint32_t>(4 * kPx), 134, 0, 0, 0, 0},
      {0, w + 4, static_cast<uint32_t>(-60 * kPx), static_cast<uint32_t>(4 * kPx), 134, 0, 0, 0, 0},
  };
  ASSERT_EQ(emitters_.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(emitters_[i], expected[i]) << i;
}

TEST_F(Enemy41ATest, ASpawnHeldOffOrWithoutRoomIsEnlistedAndInstallsNoRoutine) {
  enum class Fail { kHeld, kWorkArea, kHitEntry };
  for (Fail fail : {Fail::kHeld, Fail::kWorkArea, Fail::kHitEntry}) {
    SCOPED_TRACE(static_cast<int>(fail));
    FreeHeaps();
    SetMode(0);
    SetWord(sym::SpawnVetoWord, fail == Fail::kHeld ? 2 : 1);
    entry_fails_ = fail == Fail::kHitEntry;
    SetWord(sym::ShotHoldWordB, 0);
    asked_boxes_ = 0;
    Poke<uint32_t>(object_ + 64, Addr(sym::Enemy41AInit));
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 84, 0);
    if (fail == Fail::kWorkArea) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    Call(sym::Enemy41AInit, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(asked_boxes_, fail == Fail::kHitEntry ? 2u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy41AInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    EXPECT_EQ(WordAt(sym::ShotHoldWordB), 0u);
    EXPECT_TRUE(emitters_.empty());
  }
}

TEST_P(Enemy41ABuildTest, ModeTwoTakesTheLibrarysRowAndAttack) {
  const BuildDescriptor& build = *GetParam();
  const bool base = build.player_state_fire_rules;
  SetMode(2, false);
  ASSERT_NE(NewUnit(), 0u);
  // The work area is 396 bytes with the longer hit copies.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), build.long_hit_messages ? 396u : 388u);
  EXPECT_EQ(SW(kHitPoints), 3824);
  EXPECT_EQ(SW(kBurstCountdown), base ? 32 : 16);
  EXPECT_EQ(SW(kVolleysPerBurst), base ? 4 : 6);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(base ? sym::Enemy41AAttackC : sym::Enemy41AAttackCCommon));
  // Only the base library has its mode-2 attack; the others' own is not built.
  EXPECT_EQ(ThisImage().RoutineOf(sym::Enemy41AAttackC) != nullptr, base);
  EXPECT_EQ(ThisImage().RoutineOf(sym::Enemy41AAttackCCommon), nullptr);
}

// ---- script events -------------------------------------------------------------

TEST_F(Enemy41ATest, ScriptEventsSetTheCourseAndSwitchTheBoxes) {
  SetMode(0);
  ASSERT_NE(NewUnit(), 0u);
  struct Row {
    uint32_t event, speed, heading;
    int32_t stored_speed;
    uint32_t hittable;  // after the event; it starts at 1
  };
  const Row rows[] = {
      {0, 7, 511, 7, 1}, {0, 7, 512, 0, 1}, {0, 7, 0xFFFFFFFF, 7, 1},
      {5, 3, 100, 3, 0}, {4, 3, 100, 3, 1}, {3, 3, 100, 3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "event " << r.event << " heading " << r.heading);
    Poke<uint32_t>(Entry() + 8, r.event == 4 ? 0 : 1);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy41AAnimEvent, r.event, r.speed, r.heading, 0u, object_), 1u);
    EXPECT_EQ(W(kHeading), r.heading);
    EXPECT_EQ(SW(kSpeed), r.stored_speed);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), r.hittable);
  }
}

// ---- drawing -------------------------------------------------------------------

TEST_P(Enemy41ABuildTest, TheDrawMirrorsTheArmsAndTintsAllButTheShadow) {
  const int32_t shift = GetParam()->sprite_id_shift;
  SetMode(0);
  ASSERT_NE(NewUnit(50, 80), 0u);
  Poke<uint32_t>(object_ + 184, 2);  // draw layer 132
  SetW(kFrame, 33);                  // frame 1 of 32
  SetW(kHatchFrame, 9);
  SetW(kTint, 0x123456);
  Poke<int8_t>(Addr(sym::Enemy41ADrawOffsets) + 2, 5);
  Poke<int8_t>(Addr(sym::Enemy41ADrawOffsets) + 3, -3);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  drawn_.clear();
  Call(sym::Enemy41ADraw, object_);

  struct Row {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
  };
  const int32_t x = 50 * kPx, y = 80 * kPx;
  const Row rows[] = {
      {0x2C70, x + 24 * kPx, y - 88 * kPx, 131},
      {0x2C31, x, y + 56 * kPx, 132},
      {0x2C51, x - 43 * kPx, y - 3 * kPx, 132},
      {0x2C51, x + 43 * kPx, y - 3 * kPx, 132},
      {0x2C1F, x, y, 132},
      {0x2C29, x, y - 8 * kPx, 132},
  };
  ASSERT_EQ(drawn_.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, static_cast<uint32_t>(static_cast<int32_t>(rows[i].id) + shift));
    EXPECT_EQ(drawn_[i].x, rows[i].x);
    EXPECT_EQ(drawn_[i].y, rows[i].y);
    EXPECT_EQ(drawn_[i].layer, rows[i].layer);
    EXPECT_EQ(Colour(drawn_[i]), i == 0 ? kEntryColour : 0x123456u);
    const uint32_t flags = i == 0 ? 0x02060000u : i == 3 ? 0x04000000u : 0u;
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | flags);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);

  // Sprites the list could not take are left alone, and not counted.
  draw_fails_ = true;
  Call(sym::Enemy41ADraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

// ---- the frame -------------------------------------------------------------------

TEST_P(Enemy41ABuildTest, TheDamageOfBothBoxesAddsUpAndTheLargerSpeaksForTheKill) {
  const BuildDescriptor& build = *GetParam();
  struct Row {
    uint32_t d0, d1;
    int32_t hit_points, grace;
    int32_t after;
    bool destroyed;
    uint32_t slot;
  };
  const Row rows[] = {
      {100, 0, 4080, 0, 3980, false, 0},  {0, 0, 10, 0, 10, false, 0},
      {10, 20, 30, 0, 0, true, 1},         // equal to the hit points: destroyed
      {20, 20, 40, 0, 0, true, 0},         // a tie: box 0
      {0, 5, 5, 0, 0, true, 1},            // only box 1
      {0xFFFFFFFF, 5, 3, 0, -1, true, 0},  // unsigned: box 0's is the larger
      {500, 0, 100, 3, 100, false, 0},     // the grace drops it
      {500, 0, 0, 0, 0, false, 0},         // no hit points: no damage
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.d0 << " + " << r.d1 << " on " << r.hit_points);
    SetMode(0);
    ASSERT_NE(NewUnit(), 0u);
    SetW(kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetW(kGrace, static_cast<uint32_t>(r.grace));
    Poke<uint32_t>(HitCopy(0) + 4, r.d0);
    Poke<uint32_t>(HitCopy(1) + 4, r.d1);
    ClearCalls();
    Update();
    EXPECT_EQ(SW(kHitPoints), r.after);
    EXPECT_EQ(Peek<uint32_t>(HitCopy(0) + 4), 0u);
    EXPECT_EQ(Peek<uint32_t>(HitCopy(1) + 4), 0u);
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), r.destroyed ? 1u : 0u);
    if (!r.destroyed) {
      EXPECT_EQ(W(kLifeState), 0u);
      continue;
    }
    if (build.short_kill_calls) {
      EXPECT_EQ(scores[0].r[0], HitCopy(r.slot));
      EXPECT_EQ(scores[0].r[1], 13980u);
    } else {
      EXPECT_EQ(scores[0].r[0], object_);
      EXPECT_EQ(scores[0].r[1], HitCopy(r.slot));
      EXPECT_EQ(scores[0].r[2], 13980u);
    }
    // Destroyed and dying in the same frame: its boxes take no more hits.
    EXPECT_EQ(W(kLifeState), 2u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    EXPECT_EQ(W(kDyingTimer), 63u);
    EXPECT_EQ(W(kHeading), 256u);
    EXPECT_EQ(W(kTint), 0xFFFFFFu);
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].r[1], 91u);
    EXPECT_EQ(sounds[1].r[1], 92u);
  }
}

TEST_P(Enemy41ABuildTest, TheFatalHitCancelsTheBulletsByModeAndScorer) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t manager = Alloc(BulletManager::Size());
  SetWord(sym::BulletManagerPtr, manager);
  struct Row {
    uint32_t mode, scorer_word;
    bool requested;  // through the request routine, with the scorer
  };
  for (const Row& r : {Row{1, 9, true}, Row{1, 0, false}, Row{0, 9, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " scorer word " << r.scorer_word);
    SetMode(r.mode);
    ASSERT_NE(NewUnit(), 0u);
    SetW(kGrace, 0);
    SetW(kScorerWord, r.scorer_word);
    SetW(kScorer, 0x12340);
    SetW(kScorerLevel, 41);
    Poke<uint32_t>(HitCopy(0) + 4, 10000);
    ClearCalls();
    Update();
    const auto requests = CallsOf(sym::SetRequestWord);
    const auto cancels = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(requests.size(), r.requested ? 1u : 0u);
    ASSERT_EQ(cancels.size(), r.requested ? 0u : 1u);
    if (r.requested) {
      EXPECT_EQ(requests[0].r[0], 96u);
      EXPECT_EQ(requests[0].r[1], 0x12340u);
      EXPECT_EQ(requests[0].r[2], 9u);
      EXPECT_EQ(requests[0].r[3], 41u);
    } else {
      const uint32_t flag = build.enemy41a_unscored_cancel_flag;
      EXPECT_EQ(cancels[0].r[0], flag);
      EXPECT_EQ(cancels[0].r[1], 0u);
      EXPECT_EQ(BulletManager(manager)->cancel_countdown.get(), 96);
      EXPECT_EQ(BulletManager(manager)->cancel_value.get(), static_cast<int32_t>(flag));
    }
  }
}

TEST_F(Enemy41ATest, TheTintFlashesOnEveryOtherCountedHitAndBlinksRedWhenLow) {
  struct Row {
    int32_t grace;  // before the frame's decrement
    uint32_t hit_bits;
    int32_t flash_count;
    int32_t hit_points, full;
    uint32_t frame_counter;
    uint32_t tint;
    int32_t count_after;
  };
  const Row rows[] = {
      {0, 0, 0, 1000, 1000, 0, 0x808080, 0},
      {0, 0x1, 0, 1000, 1000, 0, 0x808080, 1},  // an even count does not flash
      {0, 0x1, 1, 1000, 1000, 0, 0xC0C000, 2},
      {0, 0x400, 3, 1000, 1000, 0, 0xC0C000, 4},
      {0, 0x40, 3, 1000, 1000, 0, 0x808080, 3},  // not a counted hit
      {1, 0x1, 1, 1000, 1000, 0, 0xC0C000, 2},   // the grace ends this frame
      {2, 0x1, 1, 1000, 1000, 0, 0x808080, 1},   // within the grace
      {0, 0, 0, 249, 1000, 0x11, 0xFF1010, 0},   // low: red on counters with bits 1-3 clear
      {0, 0, 0, 249, 1000, 0x12, 0x808080, 0},
      {0, 0, 0, 250, 1000, 0, 0x808080, 0},    // a quarter is not low
      {0, 0x1, 0, 249, 1000, 0, 0x808080, 1},  // a counted hit hides the blink
      {0, 0x40, 0, 249, 1000, 0, 0xFF1010, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "bits " << r.hit_bits << " count " << r.flash_count << " hp " << r.hit_points);
    SetMode(0);
    ASSERT_NE(NewUnit(), 0u);
    SetW(kGrace, static_cast<uint32_t>(r.grace));
    SetW(kFlashCount, static_cast<uint32_t>(r.flash_count));
    SetW(kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetW(kFullHitPoints, static_cast<uint32_t>(r.full));
    SetWord(sym::StageFrameCounter, r.frame_counter);
    Poke<uint32_t>(Box(1) + 20, r.hit_bits);
    Update();
    EXPECT_EQ(W(kTint), r.tint);
    EXPECT_EQ(SW(kFlashCount), r.count_after);
    EXPECT_EQ(Peek<uint32_t>(Box(1) + 20), 0u);
  }
}

TEST_P(Enemy41ABuildTest, TheUnitMovesAlongItsCourseAndRidesItsLayer) {
  UseGameSineTable();
  SetMode(0);
  ASSERT_NE(NewUnit(100, 100), 0u);
  SetW(kHeading, 128 + 512);  // the low nine bits
  SetW(kSpeed, 3 * kPx / 4096);
  Poke<uint32_t>(game_block_ + GetParam()->layer_step_words + 4, static_cast<uint32_t>(kPx / 2));
  Update();
  EXPECT_EQ(SW(kX), 100 * kPx + GameSine(128) * (3 * kPx / 4096) + kPx / 2);
  EXPECT_EQ(SW(kY), 100 * kPx + GameSine(256) * (3 * kPx / 4096));
  SetWord(sym::ModulePauseWord, 1);
  SetW(kSpeed, 0);
  const int32_t x = SW(kX);
  Update();
  EXPECT_EQ(SW(kX), x);
}

TEST_P(Enemy41ABuildTest, TheVisibleAreaEndsAtItsBoundsAndASeenUnitLeaves) {
  const uint32_t layer_offset = GetParam()->layer_x_offsets + 4;  // layer index 1
  struct Row {
    int32_t x, y;  // 16.16, before the layer offset
    bool inside;
  };
  const int32_t offset = 10 * kPx;
  const Row rows[] = {
      {100 * kPx, -48 * kPx + 1, true},           {100 * kPx, -48 * kPx, false},
      {100 * kPx, 368 * kPx - 1, true},           {100 * kPx, 368 * kPx, false},
      {-104 * kPx + 1 - offset, 100 * kPx, true}, {-104 * kPx - offset, 100 * kPx, false},
      {344 * kPx - 1 - offset, 100 * kPx, true},  {344 * kPx - offset, 100 * kPx, false},
  };
  for (bool seen : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << " seen " << seen);
      SetMode(0);
      ASSERT_NE(NewUnit(), 0u);
      Poke<uint32_t>(game_block_ + layer_offset, static_cast<uint32_t>(offset));
      SetW(kX, static_cast<uint32_t>(r.x));
      SetW(kY, static_cast<uint32_t>(r.y));
      SetW(kSeen, seen ? 1 : 0);
      SetW(kFrameCountdown, 0);
      const uint32_t frame = W(kFrame);
      Update();
      const bool leaves = !r.inside && seen;
      EXPECT_EQ(W(kSeen), r.inside || seen ? 1u : 0u);
      EXPECT_EQ(W(kExitState), leaves ? 2u : 0u);
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), leaves ? 0u : 1u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 68), leaves ? 0u : Addr(sym::Enemy41ADraw));
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), leaves ? 0u : Addr(sym::Enemy41AAttackA));
      // The animation steps unless the unit left this frame.
      EXPECT_EQ(W(kFrame), leaves ? frame : frame + 1);
    }
  }
}

TEST_F(Enemy41ATest, ALeavingUnitWaitsSixteenFramesStillAndIsRemoved) {
  SetMode(0);
  ASSERT_NE(NewUnit(), 0u);
  SetW(kSeen, 1);
  SetW(kY, static_cast<uint32_t>(400 * kPx));
  SetW(kSpeed, 1000);
  Update();
  ASSERT_EQ(W(kExitState), 2u);
  const uint32_t x = W(kX);
  for (int frame = 1; frame <= 16; ++frame) {
    SCOPED_TRACE(frame);
    Poke<uint32_t>(HitCopy(0) + 4, 50);  // ignored meanwhile
    EXPECT_FALSE(Enlisted());
    Update();
    EXPECT_EQ(W(kX), x);
  }
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(W(kHitPoints), 4080u);
}

TEST_F(Enemy41ATest, TheFrameAdvancesEverySecondFrame) {
  SetMode(3);
  ASSERT_NE(NewUnit(), 0u);
  const uint32_t first = W(kFrame);
  std::vector<uint32_t> frames;
  for (int i = 0; i < 4; ++i) {
    Update();
    frames.push_back(W(kFrame) - first);
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 2, 2}));
}

INSTANTIATE_TEST_SUITE_P(Builds, Enemy41ABuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace enemy_41a_test
}  // namespace orvane::module
