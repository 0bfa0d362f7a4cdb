#pragma once
// Fixture of the scripted enemy units' tests (the two-stage gunner, the
// hover gunship, the gun carrier, the side turret): the enemy fixture's
// object and game block with doubles at the hit list, the spawners (which
// log the creation words they were handed), the aim and area tests, the
// firing routines and the bullet pool, the script step (which raises the
// object's event routine with the fixture's course), the overlay, emitter
// and object spawners and the recorded services. RandomInt is the module's
// own, on the shared seed. The doubles the spinner and walker fixture
// shares stand in ScriptedDoublesTest.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

// The doubles both scripted-unit fixtures stand on: the game's sine table,
// the object's view record, the hit list (none while list_full_), the
// spawners (records of `record_size` bytes), the aim and area tests, the
// script course and the child links (whose blocks are kept in block_).
class ScriptedDoublesTest : public EnemyTest {
 protected:
  ScriptedDoublesTest(const BuildDescriptor& build, uint32_t record_size) : EnemyTest(build) {
    UseGameSineTable();
    Poke<uint32_t>(object_ + 2300, game_block_);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      c.r3 = entry_;
    });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect},
                      record_size);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = window_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    UseScriptCourseDouble(script_);
    RegisterRoutine(ThisImage(), sym::AddChildLink, [this](PPCContext& c, uint8_t*) {
      for (uint32_t k = 0; k < 7; ++k) block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      c.r3 = link_key_;
    });
  }

  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  uint32_t Box() { return Peek<uint32_t>(entry_ + 28); }
  // A hit of `damage` from `attacker` (0 = none).
  uint32_t Hit(int32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  // An attacker whose word at each offset k is 0x1000 + k.
  uint32_t NumberedAttacker() {
    const uint32_t attacker = Alloc(256);
    for (uint32_t k = 0; k < 64; ++k) Poke<uint32_t>(attacker + 4 * k, 0x1000 + 4 * k);
    return attacker;
  }
  void ClearLogs() {
    effect_spawns_.clear();
    block_.clear();
    drawn_.clear();
    ClearCalls();
  }

  bool list_full_ = false;
  uint32_t aim_ = 256, window_ = 1, clear_ = 1, link_key_ = 5;
  ScriptCourse script_;
  uint32_t entry_ = 0;
  std::vector<uint32_t> block_;
};

}  // namespace orvane::module

namespace orvane::module::scripted_unit_tests {

inline constexpr int32_t kPx = 0x10000;

// Object record words.
inline constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72,
                          kEvent = 76, kScriptWord = 80, kRelease = 84, kRunning = 96, kVariant = 100, kRemoval = 112,
                          kSide = 164, kDepth = 168, kDepthB = 172, kDepthC = 176, kOffset = 184, kOffsetB = 188,
                          kOffsetC = 192, kLastHitB = 2328, kLastHitA = 2332, kWorkTag = 2304 + 16,
                          kWorkSize = 2304 + 12;

inline uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The module generator's value for RandomInt(n), advancing the seed.
inline uint32_t RandomDraw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % (n + 1);
}
// An inline step: the upper half of the next seed.
inline uint32_t InlineDraw(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}

inline bool IsAmbrel(const BuildDescriptor& b) { return &b == &kAmbrelRuzareraBuild || &b == &kAmbrelNormalBuild; }
inline bool IsVostik(const BuildDescriptor& b) { return &b == &kVostikRuzareraBuild || &b == &kVostikNormalBuild; }
inline bool IsSelaNormal(const BuildDescriptor& b) { return &b == &kSelaNormalBuild; }
inline bool IsBase(const BuildDescriptor& b) { return &b == &kSelaRuzareraBuild; }

class ScriptedUnitTest : public ScriptedDoublesTest {
 protected:
  explicit ScriptedUnitTest(const BuildDescriptor& build) : ScriptedDoublesTest(build, 200) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kVariant, 2);
    Poke<int32_t>(object_ + kDepth, 130);
    for (uint32_t k = 0; k < 3; ++k) Poke<int32_t>(object_ + kDepthB + 4 * k, -1);

    for (CodeSymbol fire : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletNoHeight}) {
      RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
        shots_.push_back({Addr(fire),
                          static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6),
                          static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8),
                          static_cast<uint32_t>(c.r3),
                          {static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10),
                           static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8))},
                          0});
      });
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = bullets_full_ ? 0 : Alloc(108);
      shots_.push_back({Addr(sym::AllocBullet),
                        static_cast<uint32_t>(c.r3),
                        static_cast<int32_t>(c.r4),
                        static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6),
                        static_cast<uint32_t>(c.r7),
                        0,
                        {},
                        bullet});
      c.r3 = bullet;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const auto t = static_cast<uint32_t>(c.r4);
      templates_.push_back(
          {static_cast<uint32_t>(c.r3), Peek<uint32_t>(t), Peek<uint32_t>(t + 4), Peek<uint32_t>(t + 68)});
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      for (uint32_t k = 0; k < 9; ++k) block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      c.r3 = 7;
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Listed l{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) l.block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      listed_.push_back(l);
      c.r3 = 0;
    });
    for (CodeSymbol s : {sym::EnlistObject, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::SetVelocityFromAngle, sym::AwardKillScore, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::ApplyLayerScroll, sym::SetRequestWord, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  static constexpr uint32_t kSeed = 0x2468ACE1;

  struct Shot {
    uint32_t routine, kind;
    int32_t x, y, speed;
    uint32_t angle, shooter;
    uint32_t words[3];  // r9, r10 and the ninth argument
    uint32_t bullet;    // the pool's record (AllocBullet)
  };
  struct Template {
    uint32_t bullet, owner, word_4, word_68;
  };
  struct Listed {
    uint32_t type;
    int32_t x, y;
    uint32_t block[11];
  };

  void SetMode(uint32_t mode, uint8_t state) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state);
  }
  // Runs the unit's init in game mode `mode` with the player-state byte
  // `state`; work_ is then the work area it took.
  void RunInit(CodeSymbol init, uint32_t mode, uint8_t state) {
    SetMode(mode, state);
    Call(init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // Without room in the heap, then without a hit target, `init` enlists the
  // object and leaves before the script starts and its routines are set.
  template <typename Init>
  void ExpectInitLeavesWithoutRoom(Init init) {
    for (bool heap_full : {true, false}) {
      FreeHeaps();
      ClearLogs();
      if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
      list_full_ = !heap_full;
      Poke<uint32_t>(object_ + kUpdate, 0x1234);
      init();
      EXPECT_EQ(Enlisted(), 1u) << heap_full;
      EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), heap_full ? 0u : 1u);
      EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
      EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), 0x1234u);
      EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
    }
    list_full_ = false;
  }
  // The common visible area's exit: for each case the unit stands at
  // (x, y) (the work words at `position`), seen before or not; `update`
  // makes it leave exactly when it was seen and stands outside (the bounds
  // exclusive), and then ends before the gun's x word at `gun_x` follows the
  // unit. The seen word at `seen` keeps its value in every case.
  template <typename Init, typename Update>
  void ExpectLeavesOutOfSight(uint32_t position, uint32_t seen, uint32_t gun_x, Init init, Update update) {
    const struct {
      int32_t x, y;
      uint32_t seen_before;
      bool leaves;
    } rows[] = {
        {100 * kPx, -16 * kPx, 1, true},  {100 * kPx, -16 * kPx + 1, 1, false},
        {100 * kPx, 336 * kPx, 1, true},  {100 * kPx, 336 * kPx - 1, 1, false},
        {-56 * kPx, 100 * kPx, 1, true},  {-56 * kPx + 1, 100 * kPx, 1, false},
        {296 * kPx, 100 * kPx, 1, true},  {296 * kPx - 1, 100 * kPx, 1, false},
        {296 * kPx, 100 * kPx, 0, false},
    };
    for (const auto& r : rows) {
      FreeHeaps();
      ClearLogs();
      init();
      SetWorkWord(position, U(r.x));
      SetWorkWord(position + 4, U(r.y));
      SetWorkWord(seen, r.seen_before);
      SetWorkWord(gun_x, 0);
      update();
      EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y;
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u) << r.x << "," << r.y;
      EXPECT_EQ(WorkWord(gun_x), r.leaves ? 0u : U(r.x)) << r.x << "," << r.y;
      EXPECT_EQ(WorkWord(seen), r.seen_before);
    }
  }
  // The work words of a unit's tint: the word that must be 1 before the
  // low-strength blink shows (0: the unit has none), the strength and its
  // reference, the count of hit frames and the tint itself; and which count
  // flashes when odd.
  struct TintWords {
    uint32_t blink_gate, strength, reference, hit_count, tint;
    FlashCount odd = FlashCount::kBefore;
  };
  // The tint table every unit runs: the flash on every second frame with a
  // counted hit, the blink below a quarter of the reference strength on the
  // frames whose counter has bits 1 to 3 clear (once the gate is set), the
  // normal colour otherwise; the boxes' hit bits are cleared each time.
  template <typename Update>
  void ExpectTints(const TintWords& words, Update update) {
    constexpr uint32_t kNormal = 0x808080, kFlash = 0xC0C000, kBlink = 0xFF1010;
    const struct {
      uint32_t gate, hit_bits, old_count, frame;
      int32_t strength;
      uint32_t gated, ungated;  // the tint with and without a blink gate
    } rows[] = {
        {0, 0x1, 1, 0, 10, kFlash, kFlash},     {0, 0x1, 2, 0, 10, kNormal, kNormal},
        {0, 0x1000, 1, 0, 10, kNormal, kBlink}, {0, 0, 0, 0, 10, kNormal, kBlink},
        {1, 0, 0, 0, 19, kBlink, kBlink},       {1, 0, 0, 2, 19, kNormal, kNormal},
        {1, 0, 0, 16, 19, kBlink, kBlink},      {1, 0, 0, 0, 20, kNormal, kNormal},
        {1, 0x2, 1, 0, 19, kFlash, kFlash},
    };
    for (const auto& r : rows) {
      if (words.blink_gate != 0) SetWorkWord(words.blink_gate, r.gate);
      SetWorkWord(words.strength, U(r.strength));
      SetWorkWord(words.reference, 80);
      // Where the count after the hit is tested, one less before it gives
      // the row's flash.
      const bool counted = (r.hit_bits & 0xC3F) != 0;
      SetWorkWord(words.hit_count, words.odd == FlashCount::kAfter && counted ? r.old_count - 1 : r.old_count);
      SetWord(sym::StageFrameCounter, r.frame);
      Poke<uint32_t>(Box() + 20, r.hit_bits);
      update();
      EXPECT_EQ(WorkWord(words.tint), words.blink_gate != 0 ? r.gated : r.ungated)
          << r.gate << "/" << r.hit_bits << "/" << r.frame << "/" << r.strength;
      EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    }
  }
  GameBlock Game() { return GameBlock(game_block_); }
  std::vector<Shot> ShotsOf(CodeSymbol routine) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.routine == ThisImage().Address(routine)) out.push_back(s);
    }
    return out;
  }
  // The init's hit target: hittable through `on_hit` with the work area,
  // its box with the hit word and extents (right, left, down, up) given on
  // the unit's position.
  void ExpectHitTarget(CodeSymbol on_hit, uint32_t hit_word = 1,
                       const std::array<uint32_t, 4>& extents = {18, 18, 18, 18}) {
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(on_hit));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
    EXPECT_EQ(Peek<uint32_t>(Box() + 28), hit_word);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), extents[k]) << k;
    EXPECT_EQ(Peek<uint32_t>(Box() + 48), 0x7FFFu);
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + 4);
  }
  // The record's two attacker words from a NumberedAttacker in the library
  // in force.
  void ExpectKillWords(const BuildDescriptor& b) {
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + (IsAmbrel(b) ? 196 : IsSelaNormal(b) ? 184 : 176));
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + (IsAmbrel(b) ? 184 : IsSelaNormal(b) ? 168 : 164));
  }
  // The link of a kill by a NumberedAttacker to `effect`: the object's
  // class word, the attacker's chain word, the attacker and the two words
  // the library keeps from it.
  KillLink NumberedKillLink(uint32_t effect, uint32_t attacker) {
    const BuildDescriptor& b = Build();
    return {effect,   Peek<uint32_t>(object_ + kClassWord), 0x1014,
            attacker, 0x1000 + b.hit_source_words.b,      0x1000 + b.hit_source_words.c};
  }
  static int32_t SpriteShift(const BuildDescriptor& b) { return LibrarySpriteShift(b); }
  void ClearLogs() {
    ScriptedDoublesTest::ClearLogs();
    shots_.clear();
    templates_.clear();
    listed_.clear();
  }

  bool bullets_full_ = false;
  std::vector<Shot> shots_;
  std::vector<Template> templates_;
  std::vector<Listed> listed_;
};

}  // namespace orvane::module::scripted_unit_tests
