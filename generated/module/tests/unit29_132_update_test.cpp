// The two-bar attacker's update: the hit tint and grace period, the
// movement, parts, trail and timers frame by frame, the playfield removal,
// the dying phase as a timeline of its 65 steps (with each library's bullet
// request), and the final burst's pieces, random draws and last words.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"
#include "generated/module/tests/request_words.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
// Work-area words.
enum : uint32_t {
  kOwner = 0, kX = 4, kY = 8, kSpeed = 32, kAngle = 44, kTimerA = 60, kPeriodA = 64, kFrameA = 68, kTimerB = 72,
  kPeriodB = 76, kCountB = 96, kTimerC = 104, kPeriodC = 108, kFrameC = 112, kFrameD = 116, kHitPoints = 144,
  kBarFull = 152, kTint = 156, kFlashes = 160, kAttackEnabled = 164, kLayer = 168, kHitEntry = 172,
  kChildAlive = 572, kTrail = 636, kGrace = 1792, kParts = 1796, kDeathState = 2372, kDeathTimer = 2376,
  kDebrisTimer = 2380, kDebrisIndex = 2388, kDrift = 2392, kSoundTimer = 2396, kRemoveWhenClear = 2404,
  kKillerWord = 2416, kKiller = 2420, kKillerCopyB = 2428
};
constexpr uint32_t kNeutral = 0x808080, kYellow = 0xC0C000, kRed = 0xFF1010;

struct Spawned {
  uint32_t word, priority;
  int32_t x, y;
  uint32_t number, kind;  // the creation words' parameter and routine words at the call
  uint32_t record;        // 0 when the pool was full
};

class Unit29_132UpdateTest : public EnemyTest {
 protected:
  explicit Unit29_132UpdateTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t record = pool_full_ ? 0 : Alloc(188);
      debris_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Creation(0), Creation(2),
                         static_cast<uint32_t>(Creation(3)), static_cast<uint32_t>(Creation(4)), record});
      c.r3 = record;
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Creation(0), Creation(2), 0, 0, 0});
    });
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SetObjectTarget, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    UseModuleRoutine(sym::SetVelocityFromAngle);
    UseModuleRoutine(sym::RandomInt);
    Poke<uint32_t>(object_ + 2300, game_block_);
    Poke<int32_t>(object_ + 168, 120);
    Poke<int32_t>(object_ + 172, -1);
    entry_ = NewHitArea(1);
    request_block_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, request_block_);
    // A fresh attacker in the middle of the playfield.
    SetWorkWord(kOwner, object_);
    SetWorkWord(kHitEntry, entry_);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kX, static_cast<uint32_t>(120 * kPx));
    SetWorkWord(kY, static_cast<uint32_t>(100 * kPx));
    SetWorkWord(kHitPoints, 1000);
    SetWorkWord(kBarFull, 1000);
    SetWorkWord(kTimerA, 2);
    SetWorkWord(kPeriodA, 2);
    SetWorkWord(kTimerB, 4);
    SetWorkWord(kPeriodB, 4);
    SetWorkWord(kTimerC, 2);
  }

  int32_t Creation(uint32_t word) { return static_cast<int32_t>(WordAt(sym::CreationWords, word)); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void Update() { Call(sym::Unit29_132_Update, object_); }
  uint32_t Node() { return Peek<uint32_t>(entry_ + 28); }
  bool Enlisted() {
    for (uint32_t i = 0; i < WordAt(sym::RemovalCount); ++i) {
      if (WordAt(sym::RemovalList, i) == object_) return true;
    }
    return false;
  }
  std::vector<uint32_t> Sounds() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::PushSoundCommandC)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }
  // The killing hit: the dying phase starts on the next update.
  void Kill(uint32_t killer_word = 0) {
    SetWorkWord(kDeathState, 1);
    SetWorkWord(kKillerWord, killer_word);
    SetWorkWord(kKiller, PlayerRecord(0));
    SetWorkWord(kKillerCopyB, 44);
  }

  uint32_t entry_ = 0, request_block_ = 0;
  bool pool_full_ = false;
  std::vector<Spawned> debris_, particles_;
};

TEST_F(Unit29_132UpdateTest, TheTintFlashesOnHitsBlinksWhenLowAndStaysGreyInTheGrace) {
  struct Case {
    const char* what;
    uint32_t bits, flashes, frame;
    int32_t hit_points, grace;
    uint32_t tint, flashes_after;
  };
  const Case cases[] = {
      {"a hit with an even count", 0x001, 0, 0, 1000, 0, kYellow, 1},
      {"a hit with an odd count", 0x400, 1, 0, 1000, 0, kNeutral, 2},
      {"bits outside the mask", 0x1C0, 0, 0, 1000, 0, kNeutral, 0},
      {"bits outside the mask at low health", 0x1C0, 0, 0, 249, 0, kRed, 0},
      {"a quarter of the bar", 0, 0, 0, 250, 0, kNeutral, 0},
      {"below a quarter on a blink frame", 0, 0, 0x10, 249, 0, kRed, 0},
      {"below a quarter off the blink", 0, 0, 0x02, 249, 0, kNeutral, 0},
      {"the grace's last frame", 0x001, 0, 0, 1000, 1, kYellow, 1},
      {"in the grace", 0x001, 0, 0, 1000, 2, kNeutral, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Poke<uint32_t>(Node() + 20, k.bits);
    SetWorkWord(kFlashes, k.flashes);
    SetWord(sym::StageFrameCounter, k.frame);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWorkWord(kGrace, static_cast<uint32_t>(k.grace));
    Update();
    EXPECT_EQ(WorkWord(kTint), k.tint);
    EXPECT_EQ(WorkWord(kFlashes), k.flashes_after);
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
    EXPECT_EQ(W(kGrace), k.grace > 0 ? k.grace - 1 : 0);
  }
}

TEST_F(Unit29_132UpdateTest, ItMovesWithItsLayerAndKeepsItsTrail) {
  SetWorkWord(kLayer, 2);
  SetWord(sym::LayerStepCopy, static_cast<uint32_t>(3 * kPx), 2);
  SetGameWord(208 + 4 * 2, static_cast<uint32_t>(-kPx));  // the layer's drift, which the trail follows
  SetWorkWord(kSpeed, 10);
  SetWorkWord(kAngle, 128 + 512);  // along +x, its high bits ignored
  Update();
  EXPECT_EQ(W(kX), 120 * kPx + 4096 * 10 + 3 * kPx);
  EXPECT_EQ(W(kY), 100 * kPx);
  EXPECT_EQ(W(kTrail), W(kX));
  EXPECT_EQ(W(kTrail + 4), W(kY));
  const int32_t first_x = W(kX);
  Update();
  EXPECT_EQ(W(kTrail + 8), first_x - kPx);  // moved back, with the drift
  EXPECT_EQ(W(kTrail), W(kX));

  // Paused: no layer step, and the trail moves without drift.
  SetWord(sym::ModulePauseWord, 1);
  const int32_t x = W(kX), newest = W(kTrail), older = W(kTrail + 8);
  Update();
  EXPECT_EQ(W(kX), x + 4096 * 10);
  EXPECT_EQ(W(kTrail + 8), newest);
  EXPECT_EQ(W(kTrail + 16), older);
  // The oldest entry drops out of the 144.
  SetWorkWord(kTrail + 8 * 143, 0x7777);
  SetWorkWord(kTrail + 8 * 142, 0x5555);
  Update();
  EXPECT_EQ(W(kTrail + 8 * 143), 0x5555);
}

TEST_F(Unit29_132UpdateTest, PartsSwingWithTheirPhasesAndKeepFiveFramesOfHistory) {
  for (uint32_t k = 0; k < 8; ++k) {
    SetWorkWord(kParts + 72 * k, 504);  // the next phase is 0: sine 0, cosine 4096
    SetWorkWord(kParts + 72 * k + 4, 100 + k);
    SetWorkWord(kParts + 72 * k + 8, 200 + k);
  }
  Update();
  const int32_t swing_y[8] = {44, 48, 44, 44, 40, 40, 36, 36};
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const uint32_t part = kParts + 72 * k;
    EXPECT_EQ(W(part), 0);
    EXPECT_EQ(W(part + 4), static_cast<int32_t>(100 + k));
    EXPECT_EQ(W(part + 8), static_cast<int32_t>(200 + k) + swing_y[k] * 4096);
    EXPECT_EQ(W(part + 12), 504);  // snapshot 1: last frame's
    EXPECT_EQ(W(part + 16), static_cast<int32_t>(100 + k));
  }
  // At phase 128 (sine 4096) the side parts swing by 10 and 9 sine.
  for (uint32_t k = 0; k < 8; ++k) SetWorkWord(kParts + 72 * k + 4, 0);
  for (uint32_t k = 0; k < 8; ++k) SetWorkWord(kParts + 72 * k, 120);
  Update();
  const int32_t swing_x[8] = {0, 0, 0, 0, -10, 10, 9, -9};
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(W(kParts + 72 * k + 4), swing_x[k] * 4096) << k;
  // Five updates later snapshot 5 holds the frame of phase 128.
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_EQ(W(kParts + 60), 128);
  EXPECT_EQ(W(kParts + 64), 0);
}

TEST_F(Unit29_132UpdateTest, TheTimersRunTheirFrames) {
  SetWorkWord(kPeriodA, 0);
  SetWorkWord(kTimerA, 0);
  SetWorkWord(kFrameA, 12);
  SetWorkWord(kTimerB, 0);
  SetWorkWord(kTimerC, 0);
  SetWorkWord(kPeriodC, 1);
  SetWorkWord(kFrameC, 7);
  SetWorkWord(kFrameD, 6);
  Update();
  EXPECT_EQ(W(kFrameA), 13);
  EXPECT_EQ(W(kTimerA), 0);
  EXPECT_EQ(W(kCountB), 1);
  EXPECT_EQ(W(kTimerB), 4);
  EXPECT_EQ(W(kFrameC), 0);
  EXPECT_EQ(W(kFrameD), 7);
  EXPECT_EQ(W(kTimerC), 1);
  Update();  // a period of 0 runs out on every call
  EXPECT_EQ(W(kFrameA), 0);
  EXPECT_EQ(W(kFrameD), 7);
  Update();
  EXPECT_EQ(W(kFrameD), 0);
}

// It leaves once it has been in the playfield and is outside with no child
// alive; a full removal list leaves it running and it tries again.
TEST_F(Unit29_132UpdateTest, LeavingThePlayfieldRemovesItOnceItsChildrenAreGone) {
  struct Case {
    const char* what;
    int32_t x, y;
  };
  for (const Case& k : {Case{"above", 120, -48}, Case{"below", 120, 368}, Case{"left", -120, 100},
                        Case{"right", 360, 100}}) {
    SCOPED_TRACE(k.what);
    SetWord(sym::RemovalCount, 0);
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kAttackEnabled, 0);
    SetWorkWord(kX, static_cast<uint32_t>(k.x * kPx));
    SetWorkWord(kY, static_cast<uint32_t>(k.y * kPx));
    Update();  // never inside yet: stays
    EXPECT_FALSE(Enlisted());
    EXPECT_EQ(W(kAttackEnabled), 0);
    SetWorkWord(kAttackEnabled, 1);
    SetWorkWord(kChildAlive + 4 * 13, 1);
    Update();
    EXPECT_FALSE(Enlisted());
    SetWorkWord(kChildAlive + 4 * 13, 0);
    const int32_t timer = W(kTimerA);
    Update();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(W(kTimerA), timer);  // the timers and the trail stop with it
  }
  // A step inside the edge counts as inside.
  SetWorkWord(kAttackEnabled, 0);
  SetWorkWord(kX, static_cast<uint32_t>(-119 * kPx));
  Update();
  EXPECT_EQ(W(kAttackEnabled), 1);

  // The removal list full: nothing is listed, the entry goes off each time.
  SetWord(sym::RemovalCount, 128);
  Poke<uint32_t>(object_ + 112, 0);
  SetWorkWord(kX, static_cast<uint32_t>(400 * kPx));
  Update();
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_EQ(WordAt(sym::RemovalCount), 128u);
  SetWord(sym::RemovalCount, 3);
  Update();
  EXPECT_TRUE(Enlisted());
}

// The init leaves the hit entry 0 when the collision list is full: the
// removals then switch off no entry (an entry at 0 would be written at the
// unmapped guest page 0).
TEST_F(Unit29_132UpdateTest, WithoutAHitEntryItsRemovalsSwitchOffNothing) {
  SetWorkWord(kHitEntry, 0);
  SetWorkWord(kAttackEnabled, 1);
  SetWorkWord(kX, static_cast<uint32_t>(400 * kPx));
  Update();
  EXPECT_TRUE(Enlisted());

  SetWord(sym::RemovalCount, 0);
  Poke<uint32_t>(object_ + 112, 0);
  SetWorkWord(kX, static_cast<uint32_t>(120 * kPx));
  SetWorkWord(kRemoveWhenClear, 1);
  Update();
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

TEST_F(Unit29_132UpdateTest, AfterTheBurstItWaitsForItsChildren) {
  SetWorkWord(kRemoveWhenClear, 1);
  SetWorkWord(kDeathState, 4);
  SetWorkWord(kChildAlive, 1);
  const int32_t y = W(kY);
  SetWorkWord(kSpeed, 4);
  Update();
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  EXPECT_EQ(W(kY), y + 4 * 4096);  // still moving
  SetWorkWord(kChildAlive, 0);
  Update();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(W(kY), y + 4 * 4096);
}

// ---- The dying phase -------------------------------------------------------

class Unit29_132DyingTest : public Unit29_132UpdateTest {
 protected:
  explicit Unit29_132DyingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Unit29_132UpdateTest(build) {
    // Four debris entries: routine word 0x100 + e, word +4 0xAAAA00e0, speed
    // e + 1 quarters, angle 600 + e, mirror 0x40 + e.
    for (uint32_t e = 0; e < 4; ++e) {
      const uint32_t entry = Addr(sym::DyingDebrisTable) + 40 * e;
      Poke<uint32_t>(entry, 0x100 + e);
      Poke<uint32_t>(entry + 4, 0xAAAA00E0 + e);
      Poke<int32_t>(entry + 16, static_cast<int32_t>(e + 1));
      Poke<uint32_t>(entry + 20, 600 + e);
      Poke<uint32_t>(entry + 36, 0x40 + e);
    }
    SetWorkWord(kLayer, 1);
    Poke<int32_t>(object_ + 184, 5);  // the draw order's addend: Q = 125; no override, so P = 125 too
  }
};

TEST_F(Unit29_132DyingTest, The65DyingStepsDriftThrowDebrisAndSoundThenTheBurstFollows) {
  Kill();
  SetWord(sym::Unit29_132Word, 9);
  std::vector<int> debris_steps, sound_steps;
  for (int step = 1; step <= 65; ++step) {
    const size_t spawned = debris_.size(), sounds = CallsOf(sym::PushSoundCommandC).size();
    Update();
    if (debris_.size() != spawned) debris_steps.push_back(step);
    if (CallsOf(sym::PushSoundCommandC).size() != sounds + (step == 1 ? 1 : 0)) sound_steps.push_back(step);
    if (step == 1) {
      EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
      const auto first = CallsOf(sym::PushSoundCommandC)[0];
      EXPECT_EQ(std::vector<uint64_t>(first.r, first.r + 4), (std::vector<uint64_t>{5, 92, 70, 34}));
      EXPECT_EQ(W(kSpeed), 16);
    }
    EXPECT_EQ(W(kDeathState), step < 65 ? 2 : 3) << step;
    EXPECT_EQ(W(kAngle), 256);
  }
  std::vector<int> want_debris;
  for (int s = 1; s <= 31; s += 2) want_debris.push_back(s);
  for (int s = 33; s <= 63; s += 5) want_debris.push_back(s);
  EXPECT_EQ(debris_steps, want_debris);
  EXPECT_EQ(sound_steps, (std::vector<int>{5, 14, 23, 32, 41, 50, 59}));
  EXPECT_EQ(W(kDrift), 256 - 8 * 23);
  EXPECT_EQ(W(kSpeed), 72 / 16);
  // The bullets are cancelled on every step, all at once.
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), 65u);
  EXPECT_TRUE(CallsOf(sym::SetRequestWord).empty());
  EXPECT_EQ(static_cast<uint32_t>(BulletManager(request_block_)->cancel_countdown.get()), 64u);

  // Each piece: the table's entries in turn, with two particles first.
  ASSERT_EQ(debris_.size(), 23u);
  EXPECT_EQ(particles_.size(), 46u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 23u);
  for (size_t i = 0; i < debris_.size(); ++i) {
    SCOPED_TRACE(i);
    const Spawned& d = debris_[i];
    const uint32_t e = static_cast<uint32_t>(i % 4);
    EXPECT_EQ(d.word, 0x100 + e);
    EXPECT_EQ(d.kind, 0x100 + e);
    EXPECT_EQ(d.priority, 126u);
    EXPECT_EQ(d.number, 126u);
    EXPECT_EQ(particles_[2 * i].word, 0u);
    EXPECT_EQ(particles_[2 * i].priority, 126u);
    const uint32_t r = d.record;
    EXPECT_EQ(Peek<uint32_t>(r + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(r + 108), 600 + e);  // stored as it stands
    EXPECT_EQ(Peek<int32_t>(r + 104), static_cast<int32_t>(4 * (e + 1)));
    const uint32_t a = (600 + e) & 511;
    EXPECT_EQ(Peek<int32_t>(r + 36), static_cast<int32_t>(WordAt(sym::SineTable512, a)) * static_cast<int32_t>(4 * (e + 1)));
    EXPECT_EQ(Peek<int32_t>(r + 40),
              static_cast<int32_t>(WordAt(sym::SineTable512, (a + 128) & 511)) * static_cast<int32_t>(4 * (e + 1)));
    EXPECT_EQ(Peek<uint32_t>(r + 148), 0x40 + e);
    EXPECT_EQ(Peek<uint32_t>(r + 144), 1u);
    // Its flags only while more than 32 steps were left (the first 16 pieces).
    EXPECT_EQ(Peek<uint32_t>(r + 100), i < 16 ? 0xE0 + e : 0u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget)[i].r[0], r);
  }
}

// The first piece lies in a box of -64..+64 by -24..+40 pixels around the
// position, by the two draws of its step.
TEST_F(Unit29_132DyingTest, TheFirstPieceIsThrownAtOnceInTheBoxItsDrawsPick) {
  for (uint32_t seed : {0x00000000u, 0x12345678u, 0xFFFF0000u}) {
    SCOPED_TRACE(seed);
    debris_.clear();
    SetWord(sym::RandomSeed, seed);
    Kill();
    const int32_t x = W(kX), y = W(kY);
    Update();
    ASSERT_EQ(debris_.size(), 1u);
    const uint32_t s1 = NextSeed(seed), s2 = NextSeed(s1);
    const int32_t g1 = static_cast<int32_t>((s1 >> 16) % 129), g2 = static_cast<int32_t>((s2 >> 16) % 65);
    EXPECT_EQ(debris_[0].x, x + (g1 - 64) * kPx);
    EXPECT_EQ(debris_[0].y, y + (g2 - 24) * kPx);
    EXPECT_EQ(particles_.back().x, x);
    EXPECT_EQ(particles_.back().y, y);
  }
}

// With the pool full every piece is still drawn for, credited (to no
// record) and counted: the phase and the seed end as with room in the pool.
TEST_F(Unit29_132DyingTest, AFullPoolKeepsTheSequence) {
  std::vector<uint32_t> seeds;
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    pool_full_ = full;
    debris_.clear();
    ClearCalls();
    SetWord(sym::RandomSeed, 0x2468ACE0);
    Kill();
    for (int step = 1; step <= 65; ++step) Update();
    EXPECT_EQ(W(kDeathState), 3);
    EXPECT_EQ(debris_.size(), 23u);
    EXPECT_EQ(W(kDrift), 256 - 8 * 23);
    EXPECT_EQ(W(kDebrisIndex), 23 % 4);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(targets.size(), 23u);
    if (full) {
      for (const auto& t : targets) EXPECT_EQ(t.r[0], 0u);
    }
    seeds.push_back(WordAt(sym::RandomSeed));
  }
  EXPECT_EQ(seeds[0], seeds[1]);
}

// The killer's chain request in the chain mode: through the request routine,
// or, in the vostik modules, applied on the spot with the killer as its value
// while its word +176 is clear.
class Unit29_132DyingBuildTest : public Unit29_132DyingTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Unit29_132DyingBuildTest() : Unit29_132DyingTest(*GetParam()) {}
};

TEST_P(Unit29_132DyingBuildTest, TheChainModeHandsOnTheKillersRequest) {
  const bool inline_request = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  struct Case {
    uint32_t mode, killer_word, killer_176;
    bool chain;
  };
  for (const Case& k : {Case{1, 0x33, 0, true}, Case{1, 0x33, 5, true}, Case{1, 0, 0, false}, Case{0, 0x33, 0, false},
                        Case{2, 0x33, 0, false}}) {
    SCOPED_TRACE(k.mode * 100 + k.killer_word + k.killer_176);
    ClearCalls();
    SetGameWord(84, k.mode);
    Kill(k.killer_word);
    Poke<uint32_t>(PlayerRecord(0) + 176, k.killer_176);
    BulletManager(request_block_)->cancel_value = 7;
    Update();
    const auto requests = CallsOf(sym::SetRequestWord);
    const auto applied = CallsOf(sym::ApplyRequestWord);
    if (k.chain && !inline_request) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].r[0], 64u);
      EXPECT_EQ(requests[0].r[1], PlayerRecord(0));
      EXPECT_EQ(requests[0].r[2], 0x33u);
      if (RequestWordsOf(*GetParam()) > 3) { EXPECT_EQ(requests[0].r[3], 44u); }
      EXPECT_TRUE(applied.empty());
      continue;
    }
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].r[0], 0u);
    EXPECT_EQ(applied[0].r[1], k.chain && k.killer_176 == 0 ? PlayerRecord(0) : 0u);
    EXPECT_EQ(static_cast<uint32_t>(BulletManager(request_block_)->cancel_value.get()), 0u);
    EXPECT_EQ(static_cast<uint32_t>(BulletManager(request_block_)->cancel_countdown.get()), 64u);
  }
  // Without a bullet manager nothing is requested.
  ClearCalls();
  SetWord(sym::BulletManagerPtr, 0);
  SetGameWord(84, 0);
  Kill();
  Update();
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Unit29_132DyingBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The final burst -------------------------------------------------------

class Unit29_132BurstTest : public Unit29_132DyingTest {
 protected:
  static constexpr uint32_t kUnwritten = 0xEEEEEEEE;
  static constexpr uint32_t kPattern = 0xABC0;

  Unit29_132BurstTest() {
    for (uint32_t i = 0; i < 11; ++i) SetWord(sym::FinalBurstKindTable, 0x200 + i, i);
    SetWord(sym::EffectPatternAddresses, kPattern, 6);
    SetWorkWord(kDeathState, 3);
    SetWorkWord(kDrift, 72);
  }
  uint32_t Piece(size_t i, uint32_t offset) { return Peek<uint32_t>(debris_.at(i).record + offset); }
};

TEST_F(Unit29_132BurstTest, TheBurstThrowsItsPiecesInOrderAndEnds) {
  // The double's records start with every word marked.
  RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
    const uint32_t record = Alloc(188);
    for (uint32_t at = 0; at < 188; at += 4) Poke<uint32_t>(record + at, kUnwritten);
    debris_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Creation(0), Creation(2),
                       static_cast<uint32_t>(Creation(3)), static_cast<uint32_t>(Creation(4)), record});
    c.r3 = record;
  });
  const int32_t x = W(kX), y = W(kY);
  Update();
  EXPECT_EQ(W(kDeathState), 4);
  EXPECT_EQ(W(kRemoveWhenClear), 1);
  EXPECT_EQ(W(kAngle), 256);
  EXPECT_EQ(W(kSpeed), 72 / 16);

  ASSERT_EQ(particles_.size(), 4u);
  for (const Spawned& p : particles_) {
    EXPECT_EQ(p.priority, 126u);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  }
  EXPECT_EQ(particles_[2].word, 0u);
  EXPECT_EQ(particles_[3].word, 0u);

  ASSERT_EQ(debris_.size(), 59u);
  // The fixed pieces' routine words and offsets, and the priority of each.
  struct FixedPiece {
    size_t index;
    uint32_t word;
    int32_t dx, dy;
  };
  for (const FixedPiece& f : {FixedPiece{0, 3, -32, 24}, FixedPiece{1, 3, 32, 24}, FixedPiece{2, 2, 40, 0},
                              FixedPiece{12, 5, 80, 0}, FixedPiece{22, 1, 120, 0}, FixedPiece{30, 2, -40, 0},
                              FixedPiece{42, 5, -80, 0}, FixedPiece{50, 1, -120, 0}, FixedPiece{58, 6, -4, -32}}) {
    SCOPED_TRACE(f.index);
    EXPECT_EQ(debris_[f.index].word, f.word);
    EXPECT_EQ(debris_[f.index].x, x + f.dx * kPx);
    EXPECT_EQ(debris_[f.index].y, y + f.dy * kPx);
  }
  for (size_t i = 0; i < debris_.size(); ++i) {
    const bool near = i == 13 || i == 14 || i == 41 || i == 42;
    EXPECT_EQ(debris_[i].priority, near ? 126u : 127u) << i;
  }
  // The groups: in their boxes, with the list's words in order in its two.
  struct GroupRows {
    size_t first, count;
    int32_t left;
    bool list;
  };
  for (const GroupRows& g : {GroupRows{4, 4, 32, false}, GroupRows{8, 4, 32, true}, GroupRows{15, 4, 72, false},
                             GroupRows{19, 3, 72, false}, GroupRows{23, 4, 112, false}, GroupRows{27, 3, 112, false},
                             GroupRows{32, 4, -48, false}, GroupRows{36, 4, -48, true}, GroupRows{43, 4, -88, false},
                             GroupRows{47, 3, -88, false}, GroupRows{51, 4, -128, false},
                             GroupRows{55, 3, -128, false}}) {
    for (size_t k = 0; k < g.count; ++k) {
      const Spawned& d = debris_[g.first + k];
      SCOPED_TRACE(g.first + k);
      const int32_t dx = (d.x - x) / kPx - g.left, dy = (d.y - y) / kPx;
      EXPECT_TRUE(dx >= 0 && dx <= 16) << dx;
      EXPECT_TRUE(dy >= -16 && dy <= 16 && dy % 2 == 0) << dy;
      if (g.list) {
        EXPECT_EQ(d.word, 0x207 + k);
      } else {
        EXPECT_TRUE(d.word >= 0x200 && d.word <= 0x207) << d.word;
      }
      EXPECT_EQ(Piece(g.first + k, 100), 10u);
      EXPECT_EQ(Piece(g.first + k, 140), 160u);
      EXPECT_EQ(Piece(g.first + k, 148), kUnwritten);
    }
  }
  // The last piece's parameter and routine words.
  EXPECT_EQ(debris_[58].number, 127u);
  EXPECT_EQ(debris_[58].kind, 6u);

  // The constant-angle pieces' velocities (words +40 and +36).
  struct Velocity {
    size_t index;
    int32_t word_40, word_36;
  };
  for (const Velocity& v : {Velocity{12, 14480, 14480}, Velocity{13, 31340, 75680}, Velocity{14, -15980, 80340},
                            Velocity{22, 11375, 17025}, Velocity{30, 34050, -22750}, Velocity{31, 34050, -22750},
                            Velocity{40, 14480, -14480}, Velocity{41, 31340, -75680}, Velocity{42, -15980, -80340},
                            Velocity{50, 11375, -17025}, Velocity{58, 6825, -10215}}) {
    SCOPED_TRACE(v.index);
    EXPECT_EQ(static_cast<int32_t>(Piece(v.index, 40)), v.word_40);
    EXPECT_EQ(static_cast<int32_t>(Piece(v.index, 36)), v.word_36);
  }
  // The first piece: a negative angle, stored so, steering by its low bits;
  // its words, and the second's.
  const int32_t angle = static_cast<int32_t>(Piece(0, 108));
  EXPECT_TRUE(angle >= -16 && angle <= -1) << angle;
  EXPECT_EQ(static_cast<int32_t>(Piece(0, 36)),
            static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(angle) & 511)) * 5);
  EXPECT_EQ(Piece(0, 104), 5u);
  EXPECT_EQ(Piece(0, 148), 1u);
  EXPECT_EQ(Piece(0, 140), 192u);
  EXPECT_EQ(Piece(0, 112), kUnwritten);
  EXPECT_EQ(Piece(1, 112), 6u);
  EXPECT_EQ(Piece(13, 140), 144u);
  for (uint32_t offset : {100u, 112u, 140u, 148u}) EXPECT_EQ(Piece(58, offset), kUnwritten) << offset;
  EXPECT_EQ(Piece(58, 104), 3u);

  // The setter for the first four, the killer's credit for each row's last.
  const auto set = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(set.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(set[i].r[0], debris_[i].record);
  std::vector<uint32_t> credited;
  for (const auto& call : CallsOf(sym::SetObjectTarget)) credited.push_back(static_cast<uint32_t>(call.r[0]));
  std::vector<uint32_t> want;
  for (size_t i : {0, 2, 7, 12, 18, 22, 26, 30, 35, 40, 46, 50, 54, 58}) want.push_back(debris_[i].record);
  EXPECT_EQ(credited, want);

  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), kPattern);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4), (std::vector<uint64_t>{5, 96, 70, 37}));
  EXPECT_EQ(std::vector<uint64_t>(sounds[1].r, sounds[1].r + 4), (std::vector<uint64_t>{6, 133, 100, 50}));
}

// The burst draws 216 numbers whether or not the pool has room.
TEST_F(Unit29_132BurstTest, TheBurstDrawsTheSameWithAnEmptyPool) {
  constexpr uint32_t kSeed = 0x13579BDF;
  uint32_t want = kSeed;
  for (int i = 0; i < 216; ++i) want = NextSeed(want);
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    pool_full_ = full;
    debris_.clear();
    ClearCalls();
    SetWorkWord(kDeathState, 3);
    SetWorkWord(kRemoveWhenClear, 0);
    SetWord(sym::RandomSeed, kSeed);
    Update();
    EXPECT_EQ(WordAt(sym::RandomSeed), want);
    EXPECT_EQ(debris_.size(), 59u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 14u);
    EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 4u);
    EXPECT_EQ(W(kDeathState), 4);
  }
}

}  // namespace
}  // namespace orvane::module
