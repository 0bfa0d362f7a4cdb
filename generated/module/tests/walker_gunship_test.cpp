// The hatch walker and the takeoff gunship through their entries: the
// inits by game mode and player-state byte (and those that give up without
// room or a target), the hatch cycle and its launch, the walk, flight and
// sight bounds, the volleys and bursts, the drawing by view and takeoff
// frame, the destructions with their draws in seed order, the release with
// a full queue, and the other libraries' routines, sprites and scores.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace walker_gunship_test {

constexpr int32_t kPx = 0x10000;

// The walker's work words.
enum Walker : uint32_t {
  kWSpeed = 12,
  kWDirection = 16,
  kFacing = 20,
  kHatchState = 24,
  kShut = 28,
  kWalkCountdown = 32,
  kWalkPeriod = 36,
  kWalkFrame = 40,
  kHatchCountdown = 44,
  kHatchPeriod = 48,
  kHatchFrame = 52,
  kWStrength = 88,
  kWMax = 96,
  kWColour = 100,
  kWSeen = 108,
  kWLayer = 112,
  kWTarget = 120,
  kWKillerWord = 128,
  kWKiller = 132,
};
// The gunship's.
enum Gunship : uint32_t {
  kGSpeed = 12,
  kGDirection = 16,
  kGStrength = 20,
  kGMax = 24,
  kFlight = 28,
  kFlightCountdown = 32,
  kSlowCountdown = 36,
  kSpeedUpCountdown = 44,
  kSpeedUpPeriod = 48,
  kTakeoffCountdown = 52,
  kTakeoffPeriod = 56,
  kTakeoffFrame = 60,
  kTakeoffDone = 64,
  kVariant = 68,
  kVolleyPause = 72,
  kVolleyPausePeriod = 76,
  kPairCountdown = 80,
  kPairPeriod = 84,
  kPairsLeft = 88,
  kPairsPerVolley = 92,
  kVolleysLeft = 96,
  kVolleysPerCycle = 100,
  kVolleyCount = 112,
  kBurstSpeed = 116,
  kBurstDirection = 120,
  kBurstCountdown = 132,
  kBurstPeriod = 136,
  kBurstLeft = 140,
  kBurstSize = 144,
  kAnimA = 160,
  kAnimB = 176,
  kAnimC = 192,
  kAnimD = 204,
  kGColour = 216,
  kGSeen = 224,
  kGLayer = 228,
  kGTarget = 236,
  kGKillerWord = 240,
  kGKiller = 244,
};

struct Spawned {
  std::string spawner;
  uint32_t kind;
  int32_t depth;
  int32_t x, y;
  uint32_t record;
  uint32_t seed;  // the seed when the spawner was called
};

struct Shot {
  uint32_t routine, kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t a, b, c, d, e;
  bool operator==(const Shot&) const = default;
};

struct Launch {
  uint32_t type;
  int32_t x, y;
  uint32_t block[11];
};

class UnitTest : public EnemyTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  UnitTest() : EnemyTest(GetParam() ? *GetParam() : kSelaRuzareraBuild) {
    Poke<uint32_t>(object_ + 2300, game_block_);
    target_ = NewHitArea(2);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = targets_fail_ ? 0 : target_; });
    // The script double raises the object's event with the fixture's course.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t* base) {
      const auto object = static_cast<uint32_t>(c.r3);
      const uint32_t event = Peek<uint32_t>(object + 76);
      if (event != 0 && Peek<uint32_t>(object + 96) != 0) {
        GuestContext g{c, base, ThisImage()};
        g.Call<uint32_t>(event, 0u, script_speed_, script_angle_, 0u, object);
      }
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    for (const auto& [fire, words] : {std::pair{sym::FireEnemyBullet, 1}, std::pair{sym::FireEnemyBulletChecked, 0},
                                      std::pair{sym::FireEnemyBulletAlt, 2}}) {
      RegisterRoutine(ThisImage(), fire, [this, fire, words](PPCContext& c, uint8_t* base) {
        Shot s{Addr(fire),
               static_cast<uint32_t>(c.r4),
               static_cast<int32_t>(c.r5),
               static_cast<int32_t>(c.r6),
               static_cast<int32_t>(c.r7),
               static_cast<uint32_t>(c.r8),
               static_cast<uint32_t>(c.r9),
               0,
               0,
               0,
               0};
        if (words > 0) {
          s.b = static_cast<uint32_t>(c.r10);
          s.c = static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8));
        }
        if (words > 1) {
          s.d = static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 9));
          s.e = static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 10));
        }
        shots_.push_back(s);
      });
    }
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Launch l{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) l.block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      launches_.push_back(l);
      c.r3 = launch_result_;
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> block;
      for (uint32_t k = 0; k < 9; ++k) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      emitters_.push_back(block);
      c.r3 = static_cast<uint32_t>(emitters_.size());
    });
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::AwardKillScore, sym::AddScore, sym::SetObjectTarget,
                         sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
    Spawner(sym::SpawnPooledEffect, "ring", 56);
    Spawner(sym::SpawnDelayedEffect, "fragment", 188);
    Spawner(sym::SpawnLayerSprite, "blast", 40);
    Spawner(sym::SpawnEffect, "effect", 200);
    // Distinct offset pairs in every table: frame i of a table holds
    // (base + i, -(base + i)) pixels.
    for (const auto& [table, pairs, first] :
         {std::tuple{sym::HatchWalkerLegOffsets1, 12, 10}, std::tuple{sym::HatchWalkerLegOffsets2, 12, 30},
          std::tuple{sym::HatchWalkerLegOffsets3, 12, 50}, std::tuple{sym::HatchWalkerLegOffsets4, 12, 70},
          std::tuple{sym::HatchWalkerHatchOffsets, 8, 90}, std::tuple{sym::TakeoffGunshipLiftOffsets0, 8, 10},
          std::tuple{sym::TakeoffGunshipLiftOffsets2, 8, 30}, std::tuple{sym::TakeoffGunshipBodyOffsets1, 12, 50},
          std::tuple{sym::TakeoffGunshipBodyOffsets2, 12, 70}, std::tuple{sym::TakeoffGunshipBodyOffsets3, 12, 90},
          std::tuple{sym::TakeoffGunshipBodyOffsets4, 12, 110}}) {
      for (int i = 0; i < pairs; ++i) {
        Poke<int8_t>(Addr(table) + 2 * i, static_cast<int8_t>(first + i));
        Poke<int8_t>(Addr(table) + 2 * i + 1, static_cast<int8_t>(-(first + i)));
      }
    }
  }

  // A spawner double that hands out fresh records (none while
  // spawns_fail_) and records what it was asked for.
  void Spawner(CodeSymbol symbol, const char* name, uint32_t size) {
    RegisterRoutine(ThisImage(), symbol, [this, name, size](PPCContext& c, uint8_t*) {
      const uint32_t record = spawns_fail_ ? 0 : Alloc(size);
      spawned_.push_back({name, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                          static_cast<int32_t>(WordAt(sym::CreationWords, 0)),
                          static_cast<int32_t>(WordAt(sym::CreationWords, 2)), record, WordAt(sym::RandomSeed)});
      c.r3 = record;
    });
  }
  std::vector<Spawned> SpawnedBy(const std::string& name) const {
    std::vector<Spawned> out;
    for (const Spawned& s : spawned_) {
      if (s.spawner == name) out.push_back(s);
    }
    return out;
  }

  uint32_t Work() { return Peek<uint32_t>(object_ + 2304); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  void SetW(uint32_t offset, int32_t value) { Poke<uint32_t>(Work() + offset, static_cast<uint32_t>(value)); }
  uint32_t Slot(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }
  uint32_t Shape(uint32_t k) {
    uint32_t shape = Peek<uint32_t>(target_ + 28);
    for (uint32_t i = 0; i < k; ++i) shape = Peek<uint32_t>(shape);
    return shape;
  }
  uint32_t ShapeWord(uint32_t k, uint32_t offset) { return Peek<uint32_t>(Shape(k) + offset); }
  bool Hittable() { return Peek<uint32_t>(target_ + 8) != 0; }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Hit(int32_t damage, uint32_t attacker, uint32_t flags = 0) {
    return Words({flags, static_cast<uint32_t>(damage), attacker});
  }
  // An attacker record with its chain word and the build's two words.
  uint32_t Attacker(uint32_t chain_word) {
    const uint32_t a = Alloc(400);
    Poke<uint32_t>(a + 20, chain_word);
    Poke<uint32_t>(a + Build().target_attacker_word, 0x1111);
    Poke<uint32_t>(a + Build().target_attacker_power, 0x2222);
    return a;
  }
  void SetLayerOffset(uint32_t layer, int32_t value) {
    SetGameWord(Build().layer_x_offsets + 4 * layer, static_cast<uint32_t>(value));
  }

  // A fresh object started by `init` at (120, 200) pixels on layer number 3.
  void Start(CodeSymbol init, uint32_t layer_number = 3) {
    FreeHeaps();
    ClearCalls();
    launches_.clear();
    emitters_.clear();
    for (uint32_t o = 64; o <= 84; o += 4) Poke<uint32_t>(object_ + o, 0);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 200 * kPx);
    Poke<uint32_t>(object_ + 100, layer_number);
    Poke<uint32_t>(object_ + 168, 130);
    Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);
    Poke<uint32_t>(object_ + 176, 0xFFFFFFFF);
    Poke<uint32_t>(object_ + 184, 0);
    Poke<uint32_t>(target_ + 8, 0);
    Call(init, object_);
  }
  uint32_t target_ = 0;
  bool targets_fail_ = false, spawns_fail_ = false;
  uint32_t script_speed_ = 3, script_angle_ = 100;
  uint32_t aim_ = 40, launch_result_ = 1;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> aims_;
  std::vector<Shot> shots_;
  std::vector<Launch> launches_;
  std::vector<std::vector<uint32_t>> emitters_;
  std::vector<Spawned> spawned_;
};

class BaseUnitTest : public UnitTest {};
INSTANTIATE_TEST_SUITE_P(Base, BaseUnitTest, testing::Values(&kSelaRuzareraBuild), BuildName);
class LibraryUnitTest : public UnitTest {};
INSTANTIATE_TEST_SUITE_P(Builds, LibraryUnitTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- The hatch walker --------------------------------------------------------

// The set-up is the same in every library.
TEST_P(LibraryUnitTest, WalkerInitTakesItsModeRow) {
  struct Row {
    uint32_t mode;
    CodeSymbol hatch;
    int32_t strength, shut, hatch_steps;
  };
  const Row rows[] = {
      {0, sym::HatchWalkerHatchTwinB, 512, 128, 1},
      {1, sym::HatchWalkerHatchTwinA, 512, 128, 1},
      {2, sym::HatchWalkerHatch, 512, 128, 1},
      {3, sym::HatchWalkerInit, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    SetMode(r.mode);
    SetWord(sym::RandomSeed, 77);
    script_angle_ = 0x2FF;  // standing, facing 255
    Start(sym::HatchWalkerInit);
    EXPECT_EQ(Slot(72), r.mode < 3 ? Addr(r.hatch) : 0u);
    EXPECT_EQ(W(kWStrength), r.strength);
    EXPECT_EQ(W(kWMax), r.strength);
    EXPECT_EQ(W(kShut), r.shut);
    EXPECT_EQ(W(kHatchCountdown), r.hatch_steps);
    EXPECT_EQ(W(kHatchPeriod), r.hatch_steps);
    EXPECT_EQ(Slot(64), Addr(sym::HatchWalkerUpdate));
    EXPECT_EQ(Slot(68), Addr(sym::HatchWalkerDraw));
    EXPECT_EQ(Slot(84), Addr(sym::HatchWalkerRelease));
    EXPECT_EQ(Slot(84), Addr(sym::Unit29XI_ReleaseTwinB));
    EXPECT_EQ(Slot(76), Addr(sym::HatchWalkerAnimEvent));
    EXPECT_EQ(Slot(96), 1u);
    EXPECT_EQ(Slot(12), 1u);  // the score link stays
    EXPECT_EQ(W(0), static_cast<int32_t>(object_));
    EXPECT_EQ(W(4), 120 * kPx);
    EXPECT_EQ(W(8), 200 * kPx);
    EXPECT_EQ(W(kWSpeed), 0);
    EXPECT_EQ(W(kWDirection), 0x2FF);
    EXPECT_EQ(W(kFacing), 0xFF);
    EXPECT_EQ(W(kWalkPeriod), 4);
    EXPECT_EQ(W(kWalkFrame), static_cast<int32_t>((NextSeed(77) >> 16) % 6));
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(77));
    EXPECT_EQ(W(kWTarget), static_cast<int32_t>(target_));
    for (uint32_t e = 32; e <= 44; e += 4) EXPECT_EQ(ShapeWord(0, e), 18u);
    EXPECT_EQ(ShapeWord(0, 60), Work() + 4);
    EXPECT_EQ(Peek<uint32_t>(target_ + 32), Addr(sym::HatchWalkerOnHit));
    EXPECT_EQ(Peek<uint32_t>(target_ + 36), Work());
    EXPECT_TRUE(Hittable());
  }
}

TEST_P(BaseUnitTest, WalkerLayerSetsItsDepth) {
  for (const auto& [number, layer, depth] :
       {std::tuple{0, 0, 70}, std::tuple{1, 0, 70}, std::tuple{2, 1, 70}, std::tuple{3, 2, 100}}) {
    Start(sym::HatchWalkerInit, static_cast<uint32_t>(number));
    EXPECT_EQ(W(kWLayer), layer) << number;
    EXPECT_EQ(static_cast<int32_t>(Slot(168)), depth) << number;
  }
}

// Without a target, or without room for a work area, both inits enlist the
// object and install nothing.
TEST_P(BaseUnitTest, InitsGiveUpWithoutRoomOrATarget) {
  for (CodeSymbol init : {sym::HatchWalkerInit, sym::TakeoffGunshipInit}) {
    for (const bool heap_full : {false, true}) {
      SCOPED_TRACE(heap_full);
      targets_fail_ = !heap_full;
      FreeHeaps();
      if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
      ClearCalls();
      for (uint32_t o = 64; o <= 84; o += 4) Poke<uint32_t>(object_ + o, 0);
      Poke<uint32_t>(object_ + 64, Addr(init));
      Call(init, object_);
      EXPECT_TRUE(Enlisted());
      EXPECT_EQ(Slot(64), Addr(init));
      EXPECT_EQ(Slot(72), 0u);
      EXPECT_EQ(Slot(76), 0u);
      EXPECT_EQ(Slot(84), 0u);
      EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 0u);
      EXPECT_TRUE(emitters_.empty());
    }
  }
  targets_fail_ = false;
}

TEST_P(BaseUnitTest, WalkerScriptEventSteersAndSwitchesTheTarget) {
  struct Row {
    uint32_t event, angle;
    int32_t speed;
    uint32_t enabled;
  };
  const Row rows[] = {{0, 511, 5, 1}, {0, 512, 0, 1}, {4, 100, 5, 1}, {5, 100, 5, 0}};
  Start(sym::HatchWalkerInit);
  for (const Row& r : rows) {
    Poke<uint32_t>(target_ + 8, r.event == 4 ? 0 : 1);
    EXPECT_EQ(Call<uint32_t>(sym::HatchWalkerAnimEvent, r.event, 5u, r.angle, 0u, object_), 1u);
    EXPECT_EQ(W(kWSpeed), r.speed) << r.angle;
    EXPECT_EQ(static_cast<uint32_t>(W(kWDirection)), r.angle);
    EXPECT_EQ(Peek<uint32_t>(target_ + 8), r.enabled);
  }
}

// The hatch: 128 frames shut, the opening through frame 7 a step every
// second frame, one launch, then open for good. The launch block names the
// facing and holds nothing else; a refused launch opens the hatch all the
// same.
TEST_P(BaseUnitTest, WalkerHatchOpensAndLaunchesOnce) {
  struct Row {
    uint32_t facing, code, result;
  };
  for (const Row& r : {Row{224, 2, 1}, Row{225, 0, 1}, Row{287, 0, 0}, Row{288, 1, 1}}) {
    SCOPED_TRACE(r.facing);
    SetMode(0);
    script_angle_ = r.facing;
    launch_result_ = r.result;
    Start(sym::HatchWalkerInit);
    SetW(4, 50 * kPx);
    std::vector<int> changes;
    int32_t state = 0;
    for (int frame = 0; frame < 160; ++frame) {
      DirtyStack();
      Call(sym::HatchWalkerHatchTwinB, object_);
      if (W(kHatchState) != state) {
        state = W(kHatchState);
        changes.push_back(frame);
      }
    }
    EXPECT_EQ(changes, (std::vector<int>{127, 141, 142}));
    EXPECT_EQ(W(kHatchFrame), 7);
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_EQ(launches_[0].type, 109u);
    EXPECT_EQ(launches_[0].x, 50 * kPx);
    EXPECT_EQ(launches_[0].y, 200 * kPx);
    for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(launches_[0].block[k], k == 4 ? r.code : 0u) << k;
  }
  launch_result_ = 1;
}

// The walk, the scroll and the sight bounds at plus and minus one.
TEST_P(LibraryUnitTest, WalkerLeavesOnlyAfterBeingSeen) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  const int32_t offset = 8 * kPx;
  const Row rows[] = {
      {100 * kPx, -16 * kPx, false},    {100 * kPx, -16 * kPx + 1, true}, {100 * kPx, 336 * kPx - 1, true},
      {100 * kPx, 336 * kPx, false},    {-64 * kPx, 100 * kPx, false},    {-64 * kPx + 1, 100 * kPx, true},
      {288 * kPx - 1, 100 * kPx, true}, {288 * kPx, 100 * kPx, false},
  };
  Start(sym::HatchWalkerInit);
  SetLayerOffset(2, offset);
  for (const Row& r : rows) {
    for (const uint32_t seen : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << r.x << " " << r.y << " seen " << seen);
      Poke<uint32_t>(object_ + 112, 0);
      SetWord(sym::RemovalCount, 0);
      Poke<uint32_t>(target_ + 8, 1);
      SetW(kWSpeed, 0);
      SetW(4, r.x);
      SetW(8, r.y);
      SetW(kWSeen, static_cast<int32_t>(seen));
      Call(sym::HatchWalkerUpdate, object_);
      const bool leaves = !r.inside && seen == 1;
      EXPECT_EQ(Enlisted(), leaves);
      EXPECT_EQ(Hittable(), !leaves);
      EXPECT_EQ(W(kWSeen), r.inside ? 1 : static_cast<int32_t>(seen));
    }
  }
}

// The legs step every fifth update while the walker walks; standing, they
// stop. The walk moves along the direction, the layer scroll follows.
TEST_P(BaseUnitTest, WalkerWalksAndItsLegsStep) {
  Start(sym::HatchWalkerInit);
  SetW(kWalkFrame, 0);
  SetW(kWalkCountdown, 0);
  SetW(kWSpeed, 3);
  SetW(kWDirection, 128);
  const int32_t x = W(4), y = W(8);
  std::vector<int32_t> frames;
  for (int i = 0; i < 11; ++i) {
    Call(sym::HatchWalkerUpdate, object_);
    frames.push_back(W(kWalkFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
  EXPECT_EQ(W(4), x + 11 * 3 * 65536);
  EXPECT_EQ(W(8), y);
  const auto scrolls = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scrolls.size(), 11u);
  EXPECT_EQ(scrolls[0].r[0], 2u);
  EXPECT_EQ(scrolls[0].r[1], Work() + 4);
  EXPECT_EQ(scrolls[0].r[2], Work() + 4);
  EXPECT_EQ(scrolls[0].r[3], Work() + 8);
  SetW(kWSpeed, 0);
  for (int i = 0; i < 10; ++i) Call(sym::HatchWalkerUpdate, object_);
  EXPECT_EQ(W(kWalkFrame), 3);
}

// The tint: the hit flash on every second hit frame, else the red blink
// below a quarter of the strength on frames with bits 1 to 3 clear.
TEST_P(BaseUnitTest, WalkerTintFlashesAndBlinks) {
  struct Row {
    uint32_t hit_bits;
    int32_t hits_before, strength;
    uint32_t frame, colour;
  };
  const Row rows[] = {
      {0x1, 0, 512, 0, 0x808080}, {0x1, 1, 512, 0, 0xC0C000}, {0x400, 1, 512, 0, 0xC0C000}, {0x40, 1, 100, 0, 0xFF1010},
      {0, 0, 127, 0, 0xFF1010},   {0, 0, 127, 16, 0xFF1010},  {0, 0, 127, 2, 0x808080},     {0, 0, 128, 0, 0x808080},
  };
  Start(sym::HatchWalkerInit);
  SetW(kWSpeed, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.hit_bits << " " << r.strength << " " << r.frame);
    Poke<uint32_t>(Shape(0) + 20, r.hit_bits);
    SetW(104, r.hits_before);
    SetW(kWStrength, r.strength);
    SetWord(sym::StageFrameCounter, r.frame);
    Call(sym::HatchWalkerUpdate, object_);
    EXPECT_EQ(static_cast<uint32_t>(W(kWColour)), r.colour);
    EXPECT_EQ(ShapeWord(0, 20), 0u);
  }
}

// The three views, with the hatch shut, opening and open.
TEST_P(BaseUnitTest, WalkerDrawsItsView) {
  struct Expected {
    uint32_t id;
    int32_t x, y;  // pixels from the screen point
    bool mirrored;
  };
  const uint32_t w0 = 5, w3 = 8, k = 3;
  const int32_t l1_0 = 10 + w0, l1_3 = 10 + w3, l2 = 30 + w0, l3 = 50 + w3, l4 = 70 + w3, h = 90 + k;
  const std::vector<Expected> legs_side = {{13691 + w0, 40, -12, false},
                                           {13703 + w3, l4 + 8, -l4 - 36, false},
                                           {13727 + w0, l2 + 24, -l2 + 8, false},
                                           {13739 + w3, l3 - 16, -l3 - 24, false}};
  const std::vector<Expected> legs_front = {{13655 + w0, -20, -32, false},
                                            {13655 + w3, 20, -32, true},
                                            {13679 + w0, l1_0 - 20, -l1_0 - 8, false},
                                            {13679 + w3, 20 - l1_3, -l1_3 - 8, true}};
  struct Row {
    uint32_t facing;
    int32_t state;
    std::vector<Expected> hatch;
  };
  const Row rows[] = {
      {224, 0, {{13715 + w0, 0, 0, false}}},
      {224, 1, {{13654, -4, 12, false}, {13637 + k, h, -h, false}}},
      {224, 3, {{13653, 0, 0, false}}},
      {225, 0, {{13667 + w0, 0, 0, false}}},
      {287, 1, {{13636, 0, 12, false}, {13619 + k, 0, 0, false}}},
      {287, 2, {{13635, 0, 0, false}}},
      {288, 0, {{13715 + w0, 0, 0, true}}},
      {288, 1, {{13654, 4, 12, true}, {13637 + k, -h, -h, true}}},
      {400, 3, {{13653, 0, 0, true}}},
  };
  Start(sym::HatchWalkerInit);
  Poke<uint32_t>(object_ + 168, 70);
  Poke<uint32_t>(object_ + 184, 10);
  SetGameWord(Build().view_offsets, static_cast<uint32_t>(20 * kPx + 0x8000));
  SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-30 * kPx - 0x8000));
  SetW(4, 100 * kPx);
  SetW(8, 150 * kPx);
  SetW(kWalkFrame, 17);  // 17 mod 12 = 5; (17 + 3) mod 12 = 8
  SetW(kHatchFrame, static_cast<int32_t>(k));
  SetW(kWColour, 0x123456);
  const int32_t sx = 80, sy = 180;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.facing << " state " << r.state);
    SetW(kFacing, static_cast<int32_t>(r.facing));
    SetW(kHatchState, r.state);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::HatchWalkerDraw, object_);
    std::vector<Expected> want = r.facing > 224 && r.facing < 288 ? legs_front : legs_side;
    if (r.facing >= 288) {
      for (Expected& e : want) {
        e.x = e.id == 13691 + w0 ? -40 : e.id == 13739 + w3 ? 16 - l3 : -e.x;
        e.mirrored = true;
      }
    }
    want.insert(want.end(), r.hatch.begin(), r.hatch.end());
    ASSERT_EQ(drawn_.size(), 2 + want.size());
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(drawn_[i].id, 15803u);
      EXPECT_EQ(drawn_[i].x, (sx + 4) * kPx);
      EXPECT_EQ(drawn_[i].y, (sy + (i == 0 ? -6 : -38)) * kPx);
      EXPECT_EQ(drawn_[i].layer, 79u);
      EXPECT_EQ(Header(drawn_[i]), kEntryHeader | 0x02060000);
      EXPECT_EQ(Colour(drawn_[i]), kEntryColour);
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 2u);
    for (size_t i = 0; i < want.size(); ++i) {
      const DrawnSprite& s = drawn_[2 + i];
      SCOPED_TRACE(i);
      EXPECT_EQ(s.id, want[i].id);
      EXPECT_EQ(s.x, (sx + want[i].x) * kPx);
      EXPECT_EQ(s.y, (sy + want[i].y) * kPx);
      EXPECT_EQ(s.layer, 80u);
      EXPECT_EQ(Header(s), kEntryHeader | (want[i].mirrored ? 0x04000000u : 0u));
      EXPECT_EQ(Colour(s), 0x123456u);
    }
  }
}

// The walker's sprites are the library's own ids; its view words are the
// library's.
TEST_P(LibraryUnitTest, WalkerDrawUsesTheLibrarysSpritesAndView) {
  Start(sym::HatchWalkerInit);
  SetGameWord(Build().view_offsets, static_cast<uint32_t>(20 * kPx));
  SetW(4, 100 * kPx);
  SetW(kFacing, 100);
  SetW(kWalkFrame, 0);
  SetW(kHatchState, 3);
  drawn_.clear();
  Call(sym::HatchWalkerDraw, object_);
  ASSERT_EQ(drawn_.size(), 7u);
  EXPECT_EQ(drawn_[0].id, BuildSpriteId(15803));
  EXPECT_EQ(drawn_[2].id, BuildSpriteId(13691));
  EXPECT_EQ(drawn_[2].x, (80 + 40) * kPx);
  EXPECT_EQ(drawn_[6].id, BuildSpriteId(13653));
}

// Hits do nothing until the hatch has opened; from then on they take the
// strength, and the hit that empties it destroys the walker.
TEST_P(BaseUnitTest, WalkerTakesDamageOnlyWithTheHatchOpen) {
  struct Row {
    int32_t state, strength, damage;
    uint32_t result;
    int32_t after;
  };
  const Row rows[] = {
      {1, 512, 600, 1, 512}, {2, 0, 10, 1, 0}, {2, 100, 99, 1, 1}, {3, 100, 100, 0, 0}, {0, 0, 5, 1, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.state << " " << r.strength << " " << r.damage);
    SetMode(0);
    Start(sym::HatchWalkerInit);
    SetW(kHatchState, r.state);
    SetW(kWStrength, r.strength);
    EXPECT_EQ(Call<uint32_t>(sym::HatchWalkerOnHit, Hit(r.damage, 0), 0u, Work()), r.result);
    EXPECT_EQ(W(kWStrength), r.after);
    EXPECT_EQ(Enlisted(), r.result == 0);
  }
}

// The destruction: sound, score, six explosions, the nine fragments of the
// table, the blast and the effect, per library: the attacker's words, the
// score call and the fragments' link call.
TEST_P(LibraryUnitTest, WalkerBreaksUp) {
  SetMode(0);
  Start(sym::HatchWalkerInit);
  Poke<uint32_t>(object_ + 172, 20);
  Poke<uint32_t>(object_ + 188, 3);
  Poke<uint32_t>(object_ + 176, 40);
  Poke<uint32_t>(object_ + 192, 5);
  Poke<uint32_t>(object_ + 184, 10);
  SetW(4, 60 * kPx);
  SetW(8, 90 * kPx);
  SetW(kHatchState, 3);
  SetW(kWStrength, 5);
  const uint32_t table = Addr(sym::HatchWalkerFragments);
  for (uint32_t i = 0; i < 9; ++i) {
    const uint32_t row = table + 40 * i;
    const uint32_t words[8] = {
        i + 1, 0xABCD0000 | (i + 2), (i * 2) << 16, static_cast<uint32_t>(-3 * kPx), i + 1, 600 + i, i & 1, 7 * i};
    for (uint32_t k = 0; k < 8; ++k) Poke<uint32_t>(row + 4 * k, words[k]);
  }
  const uint32_t attacker = Attacker(9);
  const uint32_t hit = Hit(5, attacker);
  spawned_.clear();
  ASSERT_EQ(Call<uint32_t>(sym::HatchWalkerOnHit, hit, 0u, Work()), 0u);

  EXPECT_EQ(W(kWKillerWord), 9);
  EXPECT_EQ(W(kWKiller), static_cast<int32_t>(attacker));
  EXPECT_EQ(Slot(2328), 0x1111u);
  EXPECT_EQ(Slot(2332), 0x2222u);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[0], 5u);
  EXPECT_EQ(sound[0].r[1], 94u);
  EXPECT_EQ(sound[0].r[2], 60u);
  EXPECT_EQ(sound[0].r[3], 33u);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  if (Build().kill_score_from_report) {
    EXPECT_EQ(score[0].r[0], hit);
    EXPECT_EQ(score[0].r[1], 2930u);
  } else {
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[1], hit);
    EXPECT_EQ(score[0].r[2], 2930u);
  }

  const auto rings = SpawnedBy("ring");
  ASSERT_EQ(rings.size(), 6u);
  for (const Spawned& s : rings) {
    EXPECT_EQ(s.kind, 8u);
    EXPECT_EQ(s.depth, 24);
    EXPECT_EQ(s.x, 60 * kPx);
    EXPECT_EQ(s.y, 90 * kPx);
  }
  const auto fragments = SpawnedBy("fragment");
  ASSERT_EQ(fragments.size(), 9u);
  for (uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const Spawned& f = fragments[i];
    EXPECT_EQ(f.kind, i + 1);
    EXPECT_EQ(f.depth, 111);
    EXPECT_EQ(f.x, static_cast<int32_t>(60 * kPx + ((i * 2) << 16)));
    EXPECT_EQ(f.y, 87 * kPx);
    const int32_t v = static_cast<int32_t>(i) + 9;
    const uint32_t d = (600 + i) & 511;
    EXPECT_EQ(Peek<uint32_t>(f.record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(f.record + 108), 600 + i);
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 104)), v);
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 36)),
              v * static_cast<int32_t>(WordAt(sym::SineTable512, d)));
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 40)),
              v * static_cast<int32_t>(WordAt(sym::SineTable512, (d + 128) & 511)));
    EXPECT_EQ(Peek<uint32_t>(f.record + 148), i & 1);
    EXPECT_EQ(Peek<uint32_t>(f.record + 100), i + 2);
    EXPECT_EQ(Peek<uint32_t>(f.record + 112), 7 * i);
    EXPECT_EQ(Peek<uint32_t>(f.record + 144), 2u);
  }
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    const auto links = CallsOf(sym::SetObjectTargetTwoWords);
    ASSERT_EQ(links.size(), 9u);
    EXPECT_EQ(links[0].r[0], fragments[0].record);
    EXPECT_EQ(links[0].r[1], 9u);
    EXPECT_EQ(links[0].r[2], attacker);
  } else {
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), 9u);
    EXPECT_EQ(links[0].r[0], fragments[0].record);
    EXPECT_EQ(links[0].r[1], 1u);
    EXPECT_EQ(links[0].r[2], 9u);
    EXPECT_EQ(links[0].r[3], attacker);
    EXPECT_EQ(links[0].r[4], 0x1111u);
    EXPECT_EQ(links[0].r[5], 0x2222u);
  }
  const auto blasts = SpawnedBy("blast");
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0].kind, 2u);
  EXPECT_EQ(blasts[0].depth, 43);
  EXPECT_EQ(Peek<uint8_t>(blasts[0].record + 24), 2u);
  const auto effects = SpawnedBy("effect");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 3u);
  EXPECT_EQ(effects[0].depth, 44);
  EXPECT_EQ(Peek<uint32_t>(effects[0].record + 16), 2u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 44u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 3u);
  EXPECT_FALSE(Hittable());
  EXPECT_TRUE(Enlisted());
}

// Mode 1 leaves the effect out when a chaining player destroyed the walker;
// empty pools give no records and the calls go on.
TEST_P(BaseUnitTest, WalkerEffectAndEmptyPools) {
  struct Row {
    uint32_t mode, chain;
    bool fail;
    size_t effects;
  };
  for (const Row& r : {Row{1, 9, false, 0}, Row{1, 0, false, 1}, Row{0, 9, false, 1}, Row{2, 9, true, 1}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.chain);
    SetMode(r.mode);
    Start(sym::HatchWalkerInit);
    SetW(kHatchState, 2);
    SetW(kWStrength, 1);
    spawned_.clear();
    spawns_fail_ = r.fail;
    EXPECT_EQ(Call<uint32_t>(sym::HatchWalkerOnHit, Hit(1, Attacker(r.chain)), 0u, Work()), 0u);
    EXPECT_EQ(SpawnedBy("effect").size(), r.effects);
    EXPECT_EQ(SpawnedBy("fragment").size(), 9u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 9u);
    spawns_fail_ = false;
  }
}

}  // namespace walker_gunship_test
}  // namespace orvane::module
