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

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/entry_unit_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace walker_gunship_test {

// Drives the routines of two enemy types directly and checks work words, spawned records, shots,
// sprites and recorded calls. The fixture replaces the callees with doubles that log their
// arguments and return values held in members, so a test sets a member, calls a routine and reads
// the logs. Start() runs a real init on a reset object, while PlaceGunship() writes the work area
// by hand where the init would differ between builds. Positions are 16.16 fixed point, and angles
// run in 512 steps to the turn.
constexpr int32_t kPx = 0x10000;

// The walker's work words.
enum Walker : uint32_t {
  // These are byte offsets into the work area, read with W() and written with SetW(). Both units
  // use the same area, so the same offset means different things in the two enums: 120 is the
  // walker's target but the gunship's burst direction.
  kWSpeed = 12,
  kWDirection = 16,
  kFacing = 20,
  // The tests use four values: 0 shut, 1 opening, 2 open with the launch still due, and 3 open for
  // good. Damage counts from 2 on, and 2 and 3 draw the same hatch sprite.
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
  // The value 0 is the descent, 1 the hover and 2 the charge. The sight test that removes the
  // gunship applies in 2, so the tests set this word by hand when they need one phase.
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
  // Each animator starts with a countdown and its reload, followed by its frames. A and B carry
  // two frames and take 16 bytes, C and D carry one and take 12, which is why the offsets run 160,
  // 176, 192, 204.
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

// The defaulted comparison covers the routine address as well as the arguments, so a shot with the
// right numbers fired through the wrong routine fails. Arguments a routine doesn't take stay 0,
// which keeps shots of the three routines comparable.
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

class UnitTest : public EntryUnitTest {
 protected:
  UnitTest() {
    target_ = NewHitArea(2);
    // The failure flag is read at the call, so a test can make the next init find no target
    // without registering another double. Otherwise the same target comes back each time, and its
    // fields can be checked through target_.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = targets_fail_ ? 0 : target_; });
    UseScriptCourseDouble(script_);
    // Logging the aim positions lets a test count how often a flight aimed in one frame. The
    // answer is whatever aim_ holds, so the direction to the player is set directly and needs no
    // player position.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    // The number beside each routine tells how many further argument pairs it takes after the
    // first extra word. The checked form has none, the plain form adds b and c, and the alternate
    // form adds b to e.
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
        // The first eight integer arguments travel in r3 to r10, so b is the last one in a
        // register. From position 8 on they lie on the caller's stack and have to be read through
        // the base pointer.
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
    // The launch block is copied word by word during the call. The double keeps no pointer to it,
    // because a block on the caller's stack would be gone by the time the test looks.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Launch l{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) l.block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      launches_.push_back(l);
      c.r3 = launch_result_;
    });
    // The nine words of the block are copied, and the result is the running count, so the first
    // emitter gets 1 and a caller never sees 0 from this double.
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> block;
      for (uint32_t k = 0; k < 9; ++k) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
      emitters_.push_back(block);
      c.r3 = static_cast<uint32_t>(emitters_.size());
    });
    // These are registered without a body: the test needs just their recorded arguments. The
    // velocity and scroll routines therefore change nothing, and positions in the tests move by
    // what the units compute themselves.
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::AwardKillScore, sym::AddScore, sym::SetObjectTarget,
                         sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The names tag the records of four spawn routines, so SpawnedBy("ring") and the like can pick
    // one kind out of a destruction that calls several of them.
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
      // The offsets are signed bytes, so base + i has to stay at or below 127. The largest here is
      // 110 + 11 = 121. A new table needs a base that keeps this limit and doesn't overlap the
      // others drawn beside it.
      for (int i = 0; i < pairs; ++i) {
        Poke<int8_t>(Addr(table) + 2 * i, static_cast<int8_t>(first + i));
        Poke<int8_t>(Addr(table) + 2 * i + 1, static_cast<int8_t>(-(first + i)));
      }
    }
  }

  // Shapes form a linked list: word 28 of the target is its head, and the first word of a shape
  // leads to the next one. Shape(1) follows one link. The caller must know the shape exists, since
  // the walk doesn't test for zero.
  uint32_t Shape(uint32_t k) {
    uint32_t shape = Peek<uint32_t>(target_ + 28);
    for (uint32_t i = 0; i < k; ++i) shape = Peek<uint32_t>(shape);
    return shape;
  }
  uint32_t ShapeWord(uint32_t k, uint32_t offset) { return Peek<uint32_t>(Shape(k) + offset); }

  // A fresh object started by `init` at (120, 200) pixels on layer number 3.
  void Start(CodeSymbol init, uint32_t layer_number = 3) {
    FreeHeaps();
    ClearCalls();
    launches_.clear();
    emitters_.clear();
    // Clearing the routine slots and the target's switch below means that a slot or switch found
    // set after the call was set by this init and not by an earlier one on the same object.
    for (uint32_t o = 64; o <= 84; o += 4) Poke<uint32_t>(object_ + o, 0);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 200 * kPx);
    // Layer numbers count from 1 here while the work area keeps an index, so the default 3 ends up
    // as layer index 2. Tests that set a layer offset use that index.
    Poke<uint32_t>(object_ + 100, layer_number);
    Poke<uint32_t>(object_ + 168, 130);
    Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);
    Poke<uint32_t>(object_ + 176, 0xFFFFFFFF);
    Poke<uint32_t>(object_ + 184, 0);
    Poke<uint32_t>(target_ + 8, 0);
    Call(init, object_);
  }
  // The gunship's work area as its init leaves it in mode 3, set up by hand
  // the same in every library: at (120, 200) pixels on layer index 2, full
  // strength, its target hittable.
  void PlaceGunship() {
    FreeHeaps();
    ClearCalls();
    spawned_.clear();
    shots_.clear();
    aims_.clear();
    // The 248 bytes reach just past the last gunship word, the killer at 244. A word added behind
    // it would keep its value from the previous row unless this length grows too.
    std::memset(HostOf(work_), 0, 248);
    // The object finds its work area through word 2304 and the work area finds the object through
    // its word 0. Both links are needed, since the hit routine is called with the work area and
    // the others with the object.
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 100, 3);
    Poke<uint32_t>(object_ + 168, 135);
    Poke<uint32_t>(object_ + 184, 0);
    SetW(0, static_cast<int32_t>(object_));
    SetW(kGTarget, static_cast<int32_t>(target_));
    SetW(4, 120 * kPx);
    SetW(8, 200 * kPx);
    SetW(kGStrength, 4096);
    SetW(kGMax, 4096);
    SetW(kGLayer, 2);
    Poke<uint32_t>(target_ + 8, 1);
  }

  bool targets_fail_ = false;
  ScriptCourse script_{3, 100};
  uint32_t aim_ = 40, launch_result_ = 1;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> aims_;
  std::vector<Shot> shots_;
  std::vector<Launch> launches_;
  std::vector<std::vector<uint32_t>> emitters_;
};

// The two subclasses are empty so that the same fixture can be instantiated with different builds:
// tests on the first run for one base build, tests on the second once per build. A check that
// differs by build belongs in the second.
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
  // Modes 0 to 2 share their numbers and differ in the hatch routine. In mode 3 the named routine
  // is a placeholder that isn't compared: slot 72 must stay 0 and the strength and hatch words are
  // 0.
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
    script_.angle = 0x2FF;  // standing, facing 255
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
    // Two symbols are compared with the same slot on purpose: it holds only if both names resolve
    // to one address in the build under test.
    EXPECT_EQ(Slot(84), Addr(sym::Unit29XI_ReleaseTwinB));
    EXPECT_EQ(Slot(76), Addr(sym::HatchWalkerAnimEvent));
    EXPECT_EQ(Slot(96), 1u);
    EXPECT_EQ(Slot(12), 1u);  // the score link stays
    EXPECT_EQ(W(0), static_cast<int32_t>(object_));
    EXPECT_EQ(W(4), 120 * kPx);
    EXPECT_EQ(W(8), 200 * kPx);
    EXPECT_EQ(W(kWSpeed), 0);
    EXPECT_EQ(W(kWDirection), 0x2FF);
    // The direction keeps the raw 0x2FF while the facing keeps the low nine bits, 767 - 512 = 255.
    // Bit 9 is the standing mark, which is why the speed checked above is 0 although the script
    // gave one.
    EXPECT_EQ(W(kFacing), 0xFF);
    EXPECT_EQ(W(kWalkPeriod), 4);
    // The first leg frame comes from the high half of the next seed, modulo 6. The following check
    // on the seed proves that the init draws exactly once, so later draws in the game keep their
    // order.
    EXPECT_EQ(W(kWalkFrame), static_cast<int32_t>((NextSeed(77) >> 16) % 6));
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(77));
    EXPECT_EQ(W(kWTarget), static_cast<int32_t>(target_));
    for (uint32_t e = 32; e <= 44; e += 4) EXPECT_EQ(ShapeWord(0, e), 18u);
    // The box is tied to the address of the walker's x word and not to a copy of its position, so
    // it follows the walker as the work area changes. The four extents of 18 give a square around
    // that point.
    EXPECT_EQ(ShapeWord(0, 60), Work() + 4);
    EXPECT_EQ(Peek<uint32_t>(target_ + 32), Addr(sym::HatchWalkerOnHit));
    EXPECT_EQ(Peek<uint32_t>(target_ + 36), Work());
    EXPECT_TRUE(Hittable());
  }
}

// Numbers 0 and 1 both give index 0, and higher ones give the number less one. Only index 2 among
// these rows gets depth 100; the others get 70, replacing the 130 that Start() put there.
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
      // The two causes are kept apart: the target fails when the heap has room, and the heap is
      // full when the target would succeed. Otherwise one failure could hide how the init handles
      // the other.
      targets_fail_ = !heap_full;
      FreeHeaps();
      if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
      ClearCalls();
      for (uint32_t o = 64; o <= 84; o += 4) Poke<uint32_t>(object_ + o, 0);
      // The init's own address goes into the update slot first. Finding it unchanged afterwards
      // shows that the init wrote no update routine before it gave up, which a zero could not tell
      // from a cleared slot.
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
  // An angle of 512 or more means standing: 511 keeps speed 5 and 512 gives 0, though both are
  // stored as directions. Event 4 switches the target on and event 5 off, and both still take the
  // speed and the angle.
  const Row rows[] = {{0, 511, 5, 1}, {0, 512, 0, 1}, {4, 100, 5, 1}, {5, 100, 5, 0}};
  Start(sym::HatchWalkerInit);
  for (const Row& r : rows) {
    // The switch starts opposite to what events 4 and 5 should leave, so a routine that did
    // nothing would fail. For event 0 it starts at 1 and must stay there.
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
  // The facings sit on both sides of the two limits: 224 gives code 2, 225 and 287 give 0, and 288
  // gives 1. The row at 287 also refuses the launch, to show that the sequence of states doesn't
  // depend on the answer.
  for (const Row& r : {Row{224, 2, 1}, Row{225, 0, 1}, Row{287, 0, 0}, Row{288, 1, 1}}) {
    SCOPED_TRACE(r.facing);
    SetMode(0);
    script_.angle = r.facing;
    launch_result_ = r.result;
    Start(sym::HatchWalkerInit);
    // The position moves after the init, so the launch at x = 50 proves that the current work
    // words are used and not the 120 the walker started from.
    SetW(4, 50 * kPx);
    std::vector<int> changes;
    int32_t state = 0;
    for (int frame = 0; frame < 160; ++frame) {
      // Junk on the stack before each call shows whether the routine clears its launch block.
      // Without it, the ten words expected to be 0 could be so by chance.
      DirtyStack();
      Call(sym::HatchWalkerHatchTwinB, object_);
      if (W(kHatchState) != state) {
        state = W(kHatchState);
        changes.push_back(frame);
      }
    }
    // Frame counts start at 0, so the 128th call is frame 127. Seven hatch frames at two calls
    // each bring the end of the opening to 127 + 14 = 141, and the launch with the last state
    // change follows at 142.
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
  // The limits are exclusive: exactly 336 pixels is outside, and one 65536th of a pixel less is
  // inside. They are stated as work positions with the 8-pixel layer offset in place, so a
  // different offset would need different x rows.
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
      // The enlistment and the removal count are cleared for each case, and the target is switched
      // on again. Otherwise a walker that left in one row would still look removed in the next.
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
      // Being inside sets the seen word, and being outside leaves it as it was. That is why a
      // walker that starts beyond the edge can walk in without being removed first.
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
  // The countdown starts at 0, so the first update steps at once and reloads 4. Four updates then
  // count down and the next one steps, which puts the steps at updates 1, 6 and 11.
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
  // Direction 128 is a quarter turn, where the sine is 65536, or one pixel. Speed 3 therefore
  // moves x by 3 pixels an update and 33 over the eleven, while the cosine of 0 leaves y alone.
  EXPECT_EQ(W(4), x + 11 * 3 * 65536);
  EXPECT_EQ(W(8), y);
  const auto scrolls = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scrolls.size(), 11u);
  // The scroll gets the x address twice and the y address once, so the routine reads and writes
  // the position in place. The double doesn't move anything, which keeps the sum checked above
  // free of scrolling.
  EXPECT_EQ(scrolls[0].r[0], 2u);
  EXPECT_EQ(scrolls[0].r[1], Work() + 4);
  EXPECT_EQ(scrolls[0].r[2], Work() + 4);
  EXPECT_EQ(scrolls[0].r[3], Work() + 8);
  SetW(kWSpeed, 0);
  for (int i = 0; i < 10; ++i) Call(sym::HatchWalkerUpdate, object_);
  EXPECT_EQ(W(kWalkFrame), 3);
}

// The tint: the hit flash on every second hit frame, the first one
// included (the count after the hit is odd), else the red blink
// below a quarter of the strength on frames with bits 1 to 3 clear.
TEST_P(BaseUnitTest, WalkerTintFlashesAndBlinks) {
  struct Row {
    uint32_t hit_bits;
    int32_t hits_before, strength;
    uint32_t frame, colour;
  };
  // With a maximum of 512 the blink starts below 128, so strength 127 blinks and 128 doesn't.
  // Frame 16 has bits 1 to 3 clear and blinks, while frame 2 doesn't. In the fourth row the count
  // goes from 1 to 2, so there is no flash and the blink shows through.
  const Row rows[] = {
      {0x1, 0, 512, 0, 0xC0C000}, {0x1, 1, 512, 0, 0x808080}, {0x400, 2, 512, 0, 0xC0C000}, {0x40, 1, 100, 0, 0xFF1010},
      {0, 0, 127, 0, 0xFF1010},   {0, 0, 127, 16, 0xFF1010},  {0, 0, 127, 2, 0x808080},     {0, 0, 128, 0, 0x808080},
  };
  // The walker and the gunship keep the same tint in their own words.
  struct Unit {
    CodeSymbol init, update;
    uint32_t speed, count, strength, max, colour;
  };
  const Unit units[] = {{sym::HatchWalkerInit, sym::HatchWalkerUpdate, kWSpeed, 104, kWStrength, kWMax, kWColour},
                        {sym::TakeoffGunshipInit, sym::TakeoffGunshipUpdate, kGSpeed, 220, kGStrength, kGMax, 216}};
  for (const Unit& u : units) {
    Start(u.init);
    // A speed of 0 holds the unit in place, since the same one is updated once per row and would
    // otherwise travel toward the edge of the sight.
    SetW(u.speed, 0);
    SetW(u.max, 512);
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << Addr(u.update) << " " << std::hex << r.hit_bits << " " << r.strength << " "
                                      << r.frame);
      Poke<uint32_t>(Shape(0) + 20, r.hit_bits);
      SetW(u.count, r.hits_before);
      SetW(u.strength, r.strength);
      SetWord(sym::StageFrameCounter, r.frame);
      Call(u.update, object_);
      EXPECT_EQ(static_cast<uint32_t>(W(u.colour)), r.colour);
      // The update takes the hit bits and clears them. If they stayed, one hit would be counted
      // again on each later update and the flash would go on.
      EXPECT_EQ(ShapeWord(0, 20), 0u);
    }
  }
}

// The three views, with the hatch shut, opening and open.
TEST_P(BaseUnitTest, WalkerDrawsItsView) {
  struct Expected {
    uint32_t id;
    int32_t x, y;  // pixels from the screen point
    bool mirrored;
  };
  // The two leg pairs are three frames apart in one twelve-frame cycle. With the tables filled by
  // the fixture, l1_0 is 15, l1_3 is 18, l2 is 35, l3 is 58, l4 is 78 and h is 93, so a wrong
  // table or frame gives a visibly different offset.
  const uint32_t w0 = 5, w3 = 8, k = 3;
  const int32_t l1_0 = 10 + w0, l1_3 = 10 + w3, l2 = 30 + w0, l3 = 50 + w3, l4 = 70 + w3, h = 90 + k;
  const std::vector<Expected> legs_side = {{13691 + w0, 40, -12, false},
                                           {13703 + w3, l4 + 8, -l4 - 36, false},
                                           {13727 + w0, l2 + 24, -l2 + 8, false},
                                           {13739 + w3, l3 - 16, -l3 - 24, false}};
  // From the front the legs come in mirrored pairs, but the two sides use different frames. At
  // frames 5 and 8 the lower pair stands at 15 - 20 = -5 and 20 - 18 = 2 pixels, so it isn't
  // symmetrical.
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
  // The half pixels test the rounding: each offset drops its fraction toward zero. So 100 - 20
  // gives 80 and 150 + 30 gives 180, where rounding down would turn -30.5 into -31 and give 181.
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
    // From facing 288 on the side view is mirrored: the x offsets change sign and the y offsets
    // stay. The sprite from 13739 goes from 58 - 16 = 42 to -42.
    if (r.facing >= 288) {
      for (Expected& e : want) {
        e.x = e.id == 13691 + w0 ? -40 : e.id == 13739 + w3 ? 16 - l3 : -e.x;
        e.mirrored = true;
      }
    }
    want.insert(want.end(), r.hatch.begin(), r.hatch.end());
    ASSERT_EQ(drawn_.size(), 2 + want.size());
    // The two flagged sprites come first and one layer lower, at 79 against 80 for the body. The
    // 80 is the object's depth of 70 plus the 10 in its word 184. They keep the default colour, so
    // the tint isn't applied to them.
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

// The walker's sprites are the same in every library; its view words are
// the library's.
TEST_P(LibraryUnitTest, WalkerDrawUsesTheLibrarysSpritesAndView) {
  Start(sym::HatchWalkerInit);
  SetGameWord(Build().view_offsets, static_cast<uint32_t>(20 * kPx));
  SetW(4, 100 * kPx);
  SetW(kFacing, 100);
  SetW(kWalkFrame, 0);
  SetW(kHatchState, 3);
  drawn_.clear();
  Call(sym::HatchWalkerDraw, object_);
  // Seven sprites are two flagged ones, four legs and one open hatch, in that order. Index 2 is
  // therefore the first leg and index 6 the hatch.
  ASSERT_EQ(drawn_.size(), 7u);
  EXPECT_EQ(drawn_[0].id, 15803u);
  EXPECT_EQ(drawn_[2].id, 13691u);
  EXPECT_EQ(drawn_[2].x, (80 + 40) * kPx);
  EXPECT_EQ(drawn_[6].id, 13653u);
}

// Hits do nothing until the hatch has opened; from then on they take the
// strength, and the hit that empties it destroys the walker.
TEST_P(BaseUnitTest, WalkerTakesDamageOnlyWithTheHatchOpen) {
  struct Row {
    int32_t state, strength, damage;
    uint32_t result;
    int32_t after;
  };
  // A result of 1 means the walker goes on and 0 that this hit destroyed it. With strength already
  // 0 a hit is ignored, so a walker can't be destroyed twice. 99 out of 100 leaves 1, and 100
  // destroys.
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
    // Each row is 40 bytes, of which the first eight words are filled. The 0xABCD in the second
    // word is there to be dropped: the record must receive just the low half, i + 2.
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
  // The attacker's two words go into the object before the links are made. The link form with six
  // arguments passes the same two values on, so both places are compared with the same constants.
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
  // One form of the score routine takes the hit first and finds the object itself; the other takes
  // the object before the hit. The points are 2930 in both, one argument position apart.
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
    // A fragment's speed is 8 more than its table word, and its direction is stored raw but masked
    // for the sine. Row 4 has speed word 5 and direction 604, so the velocity is 13 times the sine
    // at 604 - 512 = 92.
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
  // Builds link a fragment to its attacker by one of two routines. The shorter takes the
  // attacker's word and address; the longer puts a 1 before them and the attacker's two words
  // after them. Nine links are expected either way, one per fragment.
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
  // The effect is left out in one combination, mode 1 with a chain word. Clearing either condition
  // brings it back. The last row empties the pools, where the spawn calls are still counted
  // although they return no record.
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
    // Nine link calls are expected even when the fragments have no records, so the link is made
    // without testing the spawn's result. The link routine is a double here and touches nothing.
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 9u);
    spawns_fail_ = false;
  }
}

// ---- The takeoff gunship -----------------------------------------------------

TEST_P(BaseUnitTest, GunshipInitTakesItsModeAndStateByteRow) {
  struct Row {
    uint32_t mode;
    uint8_t byte;
    CodeSymbol flight;
    int32_t speed, pairs, pause, count, burst, burst_period;
  };
  // Within a mode the state byte changes the pairs per volley and the burst size and nothing else.
  // In mode 3 the gunship borrows mode 0's flight at double the starting speed, with its firing
  // words left at 0.
  const Row rows[] = {
      {0, 1, sym::TakeoffGunshipFlightMode0, 24, 4, 4, 0, 2, 5},
      {0, 0, sym::TakeoffGunshipFlightMode0, 24, 1, 4, 0, 1, 5},
      {1, 1, sym::TakeoffGunshipFlightMode1, 24, 4, 8, 3, 5, 4},
      {1, 0, sym::TakeoffGunshipFlightMode1, 24, 2, 8, 3, 2, 4},
      {2, 1, sym::TakeoffGunshipFlightMode2, 24, 7, 8, 5, 5, 4},
      {2, 0, sym::TakeoffGunshipFlightMode2, 24, 2, 8, 5, 1, 4},
      {3, 1, sym::TakeoffGunshipFlightMode0, 48, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << int(r.byte));
    SetMode(r.mode, r.byte);
    Poke<uint32_t>(object_ + 136, 7);
    Start(sym::TakeoffGunshipInit);
    const bool fires = r.mode < 3;
    EXPECT_EQ(Slot(72), Addr(r.flight));
    EXPECT_EQ(W(kGSpeed), r.speed);
    EXPECT_EQ(W(kPairsPerVolley), r.pairs);
    EXPECT_EQ(W(kVolleyPausePeriod), r.pause);
    EXPECT_EQ(W(kVolleyCount), r.count);
    EXPECT_EQ(W(kBurstSize), r.burst);
    EXPECT_EQ(W(kBurstPeriod), r.burst_period);
    // The first pause is 16 in the firing modes, while the later ones use the mode's own period of
    // 4 or 8. No pair is loaded yet, so the first volley has to wait for this pause.
    EXPECT_EQ(W(kVolleyPause), fires ? 16 : 0);
    EXPECT_EQ(W(kPairPeriod), fires ? 2 : 0);
    EXPECT_EQ(W(kVolleysLeft), fires ? 2 : 0);
    EXPECT_EQ(W(kVolleysPerCycle), fires ? 2 : 0);
    EXPECT_EQ(W(kBurstCountdown), fires ? 32 : 0);
    EXPECT_EQ(W(kPairsLeft), 0);
    EXPECT_EQ(W(kGStrength), 4096);
    EXPECT_EQ(W(kGMax), 4096);
    EXPECT_EQ(W(kGDirection), 0);
    EXPECT_EQ(W(kFlight), 0);
    EXPECT_EQ(W(kTakeoffCountdown), 2);
    EXPECT_EQ(W(kTakeoffPeriod), 2);
    EXPECT_EQ(W(kVariant), 7);
    EXPECT_EQ(W(kGLayer), 2);
    EXPECT_EQ(W(4), 120 * kPx);
    EXPECT_EQ(W(8), 200 * kPx);
    EXPECT_EQ(Slot(168), 135u);
    EXPECT_EQ(Slot(12), 1u);
    EXPECT_EQ(Slot(64), Addr(sym::TakeoffGunshipUpdate));
    EXPECT_EQ(Slot(68), Addr(sym::TakeoffGunshipDraw));
    EXPECT_EQ(Slot(84), Addr(sym::TakeoffGunshipRelease));
    EXPECT_EQ(Slot(76), 0u);
    // Animators A to D: countdown, reload, frames.
    const std::vector<int32_t> animators = {2, 2, 0, 1, 0, 0, 0, 1, 2, 2, 0, 2, 2, 0};
    // The list runs straight through the four animators, because their words follow one another
    // without a gap from 160 to 212. A and B start with frames 0 and 1, so their two sprites are
    // one frame apart from the start.
    for (uint32_t i = 0; i < animators.size(); ++i) EXPECT_EQ(W(kAnimA + 4 * i), animators[i]) << i;
  }
}

// The two boxes and the two exhausts.
TEST_P(BaseUnitTest, GunshipTakesItsBoxesAndParts) {
  SetMode(0);
  Start(sym::TakeoffGunshipInit);
  struct Box {
    uint32_t right, left, down, up;
    int32_t offset_y;
  };
  // The first box is wide and flat, reaching 48 pixels to either side, and the second is narrow
  // and tall. Their centres are 20 pixels apart, at +4 and -16 from the shared position.
  const Box boxes[] = {{48, 48, 28, 4, 4 * kPx}, {18, 18, 54, 8, -16 * kPx}};
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ShapeWord(k, 24), 1u);
    EXPECT_EQ(ShapeWord(k, 32), boxes[k].right);
    EXPECT_EQ(ShapeWord(k, 36), boxes[k].left);
    EXPECT_EQ(ShapeWord(k, 40), boxes[k].down);
    EXPECT_EQ(ShapeWord(k, 44), boxes[k].up);
    EXPECT_EQ(static_cast<int32_t>(ShapeWord(k, 56)), boxes[k].offset_y);
    EXPECT_EQ(ShapeWord(k, 60), Work() + 4);
  }
  EXPECT_EQ(Peek<uint32_t>(target_ + 32), Addr(sym::TakeoffGunshipOnHit));
  EXPECT_EQ(Peek<uint32_t>(target_ + 36), Work());
  EXPECT_TRUE(Hittable());
  ASSERT_EQ(emitters_.size(), 2u);
  for (uint32_t k = 0; k < 2; ++k) {
    // The block passes the addresses of the gunship's x and direction words, so the exhausts can
    // follow them. The parts lie 28 pixels to either side, at depth 134, one below the gunship's
    // 135. Their angles 232 and 280 are 24 steps to either side of 256, half a turn.
    const std::vector<uint32_t> want = {4,
                                        Work() + 4,
                                        static_cast<uint32_t>((k == 0 ? -28 : 28) * kPx),
                                        static_cast<uint32_t>(16 * kPx),
                                        134,
                                        134,
                                        Work() + 16,
                                        k == 0 ? 232u : 280u,
                                        0};
    EXPECT_EQ(emitters_[k], want) << k;
  }
}

// Every library has the set-up and flight routines: the base library's,
// or the common build's.
TEST_P(LibraryUnitTest, GunshipRoutinesOfTheLibrary) {
  for (CodeSymbol s :
       {sym::TakeoffGunshipInit, sym::TakeoffGunshipFlightMode0, sym::TakeoffGunshipFlightMode1,
        sym::TakeoffGunshipFlightMode2, sym::TakeoffGunshipUpdate, sym::TakeoffGunshipDraw, sym::TakeoffGunshipOnHit,
        sym::TakeoffGunshipRelease, sym::TakeoffGunshipAddParts, sym::HatchWalkerInit, sym::HatchWalkerHatch,
        sym::HatchWalkerHatchTwinA, sym::HatchWalkerHatchTwinB}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

// The common build never reads the player-state byte: a clear byte gives
// the set byte's volleys and burst, and the shots come from the bullet pool
// itself, tested against the no-fire word alone.
TEST_P(LibraryUnitTest, GunshipCommonFormsIgnoreTheStateByte) {
  // The base form fires through the three routines that the fixture doubles, so the bullet checks
  // below would find nothing there. The skip leaves its shots to the tests for the base build.
  if (Build().takeoff_gunship != TakeoffGunshipVersion::kCommon) GTEST_SKIP() << "the base library's forms";
  std::vector<uint32_t> bullets;
  // The double gives a fresh 108-byte bullet and stores kind, speed and angle, since the flight
  // sets just the remaining fields. Copying the template does nothing here, so it can't overwrite
  // them.
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this, &bullets](PPCContext& c, uint8_t*) {
    const uint32_t bullet = Alloc(108);
    Poke<uint8_t>(bullet + 1, static_cast<uint8_t>(c.r3));
    Poke<uint16_t>(bullet + 12, static_cast<uint16_t>(c.r6));
    Poke<uint16_t>(bullet + 14, static_cast<uint16_t>(c.r7));
    bullets.push_back(bullet);
    c.r3 = bullet;
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate);
  SetMode(2, false);
  Start(sym::TakeoffGunshipInit);
  EXPECT_EQ(W(kPairsPerVolley), 7);
  EXPECT_EQ(W(kBurstSize), 5);

  SetW(kGSpeed, 0);
  SetW(kFlight, 1);
  SetW(kFlightCountdown, 10);
  SetW(kVolleysLeft, 0);
  aim_ = 300;
  shots_.clear();
  // The blocked shot comes first and the allowed one last, because the list is cleared for each
  // pass and the checks after the loop need the bullet of the final one.
  for (const uint32_t no_fire : {1u, 0u}) {
    SCOPED_TRACE(no_fire);
    SetWord(sym::NoFireTimer, no_fire);
    bullets.clear();
    // The burst is reloaded for each pass and its countdown set to 0, so a shot is due both times
    // and the no-fire word alone decides whether a bullet appears.
    SetW(kBurstLeft, W(kBurstSize));
    SetW(kBurstCountdown, 0);
    Call(sym::TakeoffGunshipFlightMode2, object_);
    EXPECT_TRUE(shots_.empty());
    ASSERT_EQ(bullets.size(), no_fire ? 0u : 1u);
  }
  // The fields match mode 2's burst with the state byte set: kind 18, speed 5, angle 300, then 9,
  // 24, 3 and 3. They land in 8-bit and 16-bit fields here, so the speed is read back as signed.
  const uint32_t b = bullets[0];
  EXPECT_EQ(Peek<uint8_t>(b + 1), 18u);
  EXPECT_EQ(static_cast<int16_t>(Peek<uint16_t>(b + 12)), 5);
  EXPECT_EQ(Peek<uint16_t>(b + 14), 300u);
  EXPECT_EQ(Peek<uint8_t>(b), 2u);
  EXPECT_EQ(Peek<uint16_t>(b + 22), 9u);
  EXPECT_EQ(Peek<uint16_t>(b + 24), 24u);
  EXPECT_EQ(Peek<uint16_t>(b + 18), 3u);
  EXPECT_EQ(Peek<uint16_t>(b + 20), 3u);
}

// The flight: from speed 24 down by 1 a frame to below 3 (22 frames), then
// 48 frames' hover at speed 2, both drifting toward the player; then the
// charge, turning by at most 4 for 64 frames and 1 faster every 5 frames up
// to 12. From mode 3 on the descent starts at 48 and lasts 46 frames.
TEST_P(BaseUnitTest, GunshipDescendsHoversAndCharges) {
  for (const uint32_t mode : {0u, 3u}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    Start(sym::TakeoffGunshipInit);
    SetW(8, 100 * kPx);  // above the firing line
    aim_ = 128;
    std::vector<int> changes;
    int32_t state = 0;
    int frame = 0;
    for (; frame < 200 && W(kFlight) != 2; ++frame) {
      const int32_t x = W(4);
      Call(sym::TakeoffGunshipFlightMode0, object_);
      // The drift is 32 times the sine of the aim, and aim 128 gives 65536, so x moves 32 pixels a
      // frame. The frame on which the state changes isn't checked. The speed doesn't act here,
      // because the update, which isn't called, moves the gunship by it.
      if (W(kFlight) == state) {
        EXPECT_EQ(W(4), x + 32 * 65536) << frame;
      }
      if (W(kFlight) != state) {
        state = W(kFlight);
        changes.push_back(frame);
        if (state == 1) {
          EXPECT_EQ(W(kGSpeed), 2);
        }
      }
    }
    // Speed 24 falls below 3 after 22 steps, at 2, and speed 48 after 46. Frames count from 0, so
    // the hover starts at frame 21 or 45 and the charge 48 frames later.
    const int descent = mode == 0 ? 22 : 46;
    EXPECT_EQ(changes, (std::vector<int>{descent - 1, descent - 1 + 48}));
    EXPECT_EQ(W(kGDirection), 128);
    EXPECT_EQ(W(kFlightCountdown), 64);
    // The charge toward a player at 200: four units a frame.
    aim_ = 200;
    std::vector<int32_t> speeds;
    for (int i = 0; i < 70; ++i) {
      Call(sym::TakeoffGunshipFlightMode0, object_);
      // The direction closes 72 steps at 4 a frame, so it reaches 200 on the 18th frame. The
      // minimum shows that it must stop there and not swing past the player.
      if (i < 18) {
        EXPECT_EQ(W(kGDirection), std::min(128 + 4 * (i + 1), 200)) << i;
      }
      speeds.push_back(W(kGSpeed));
    }
    EXPECT_EQ(W(kFlightCountdown), 0);
    // The charge starts from the hover's speed of 2 and rises at once to 3. It then gains 1 every
    // fifth frame, 4 at frame 5 and so on, which reaches the limit of 12 at frame 45.
    EXPECT_EQ(speeds[0], 3);
    EXPECT_EQ(speeds[4], 3);
    EXPECT_EQ(speeds[5], 4);
    EXPECT_EQ(speeds[69], 12);
    // No shot is expected in the whole flight, because y stays at 100 pixels, above the line at
    // 144 where the guns and bursts start to run.
    EXPECT_TRUE(shots_.empty());
  }
}

// The update's motion, with the layer's drift unless paused; the sight test
// only while charging, at its bounds plus and minus one.
TEST_P(LibraryUnitTest, GunshipMovesAndLeavesOnlyWhileCharging) {
  PlaceGunship();
  SetW(kGSpeed, 24);
  // The layer's steps are 4-byte words, so byte 8 is the one for layer index 2, where
  // PlaceGunship() puts the gunship. The pause takes away just this drift of 3 pixels; the
  // gunship's own speed still moves y by 24.
  SetGameWord(Build().layer_step_words + 8, static_cast<uint32_t>(3 * kPx));
  for (const bool paused : {false, true}) {
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    SetW(4, 120 * kPx);
    SetW(8, 200 * kPx);
    Call(sym::TakeoffGunshipUpdate, object_);
    EXPECT_EQ(W(4), (paused ? 120 : 123) * kPx);
    EXPECT_EQ(W(8), 200 * kPx + 24 * 65536);
  }
  SetWord(sym::ModulePauseWord, 0);
  SetW(kGSpeed, 0);
  SetGameWord(Build().layer_step_words + 8, 0);
  SetLayerOffset(2, 8 * kPx);
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // The limits lie 16 pixels further out than the walker's on all four sides. Descent and hover
  // ignore them, so a gunship may arrive from well above the screen.
  const Row rows[] = {
      {100 * kPx, -32 * kPx, false},    {100 * kPx, -32 * kPx + 1, true}, {100 * kPx, 352 * kPx - 1, true},
      {100 * kPx, 352 * kPx, false},    {-80 * kPx, 100 * kPx, false},    {-80 * kPx + 1, 100 * kPx, true},
      {304 * kPx - 1, 100 * kPx, true}, {304 * kPx, 100 * kPx, false},
  };
  for (const int32_t flight : {0, 1, 2}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << flight << " " << r.x << " " << r.y);
      Poke<uint32_t>(object_ + 112, 0);
      SetWord(sym::RemovalCount, 0);
      Poke<uint32_t>(target_ + 8, 1);
      SetW(kFlight, flight);
      SetW(kGSeen, 1);
      SetW(4, r.x);
      SetW(8, r.y);
      Call(sym::TakeoffGunshipUpdate, object_);
      const bool leaves = flight == 2 && !r.inside;
      EXPECT_EQ(Enlisted(), leaves);
      EXPECT_EQ(Hittable(), !leaves);
    }
  }
  // Never seen: it stays.
  SetW(kGSeen, 0);
  Poke<uint32_t>(object_ + 112, 0);
  // The flight word is still 2 from the last pass of the loop, so it is the cleared seen word that
  // keeps the gunship here at y = 400.
  SetW(8, 400 * kPx);
  Call(sym::TakeoffGunshipUpdate, object_);
  EXPECT_FALSE(Enlisted());
}

// The takeoff: a frame every third update, done once past frame 7; the
// animators step on their reloads and wrap after frame 11.
TEST_P(BaseUnitTest, GunshipTakesOffAndAnimates) {
  SetMode(3);
  Start(sym::TakeoffGunshipInit);
  SetW(kGSpeed, 0);
  std::vector<int> frames;
  int done_at = -1;
  for (int i = 0; i < 30; ++i) {
    Call(sym::TakeoffGunshipUpdate, object_);
    frames.push_back(W(kTakeoffFrame));
    if (done_at < 0 && W(kTakeoffDone) != 0) done_at = i;
  }
  // The countdown of 2 makes the first step fall on the third update, at index 2. The eighth step
  // comes at 2 + 7 * 3 = 23, passes frame 7 and sets the done word. The frame then stays at 8,
  // although more updates follow.
  EXPECT_EQ(frames[1], 0);
  EXPECT_EQ(frames[2], 1);
  EXPECT_EQ(frames[5], 2);
  EXPECT_EQ(done_at, 23);
  EXPECT_EQ(frames[29], 8);
  // Animator B steps every update: its frames 0 and 1 after 30 updates.
  EXPECT_EQ(W(kAnimB + 8), 30 % 12);
  EXPECT_EQ(W(kAnimB + 12), 31 % 12);
  // Animator A every third update.
  EXPECT_EQ(W(kAnimA + 8), 10);
  EXPECT_EQ(W(kAnimA + 12), 11);
  // Three more updates make 33, enough for one more step of animator A. Its first frame goes from
  // 10 to 11 and its second from 11 to 0, so each frame wraps on its own.
  Call(sym::TakeoffGunshipUpdate, object_);
  Call(sym::TakeoffGunshipUpdate, object_);
  Call(sym::TakeoffGunshipUpdate, object_);
  EXPECT_EQ(W(kAnimA + 8), 11);
  EXPECT_EQ(W(kAnimA + 12), 0);
}

// Mode 1 with the byte set: four pairs three frames apart after the first
// pause, a second volley, the burst of five from 33 frames after the last
// pair, then the volleys again. At 144 pixels nothing runs.
TEST_P(BaseUnitTest, GunshipFiresVolleysAndBursts) {
  SetMode(1, 1);
  Start(sym::TakeoffGunshipInit);
  SetW(kGSpeed, 0);
  SetW(8, 144 * kPx);
  Call(sym::TakeoffGunshipFlightMode1, object_);
  EXPECT_EQ(W(kVolleyPause), 16);
  // One 65536th of a pixel below the line is enough: at exactly 144 pixels the pause stands still
  // at 16, and just past it counts down to 15.
  SetW(8, 144 * kPx + 1);
  Call(sym::TakeoffGunshipFlightMode1, object_);
  EXPECT_EQ(W(kVolleyPause), 15);

  Start(sym::TakeoffGunshipInit);
  SetW(8, 200 * kPx);
  std::vector<int> gun_frames, burst_frames;
  for (int frame = 0; frame < 115; ++frame) {
    const size_t before = shots_.size();
    Call(sym::TakeoffGunshipFlightMode1, object_);
    // Shots are sorted by kind, 25 for the guns and the rest for the burst. A pair fires two shots
    // in one frame, which is why each gun frame appears twice in the list.
    for (size_t i = before; i < shots_.size(); ++i) {
      (shots_[i].kind == 25 ? gun_frames : burst_frames).push_back(frame);
    }
  }
  // The gap between volleys is 12 frames, from 26 to 38, and the same gap separates the last burst
  // shot at 100 from the new volley at 112. The burst itself starts at 47 + 33 = 80 and fires
  // every fifth frame.
  EXPECT_EQ(gun_frames, (std::vector<int>{17, 17, 20, 20, 23, 23, 26, 26, 38, 38, 41, 41, 44, 44, 47, 47, 112, 112}));
  EXPECT_EQ(burst_frames, (std::vector<int>{80, 85, 90, 95, 100}));
  // The volley counter goes to the guns: 3, then 4 in the second volley,
  // and 3 again once the burst has started the volleys anew.
  EXPECT_EQ(shots_[0].a, 3u);
  // Four pairs make eight shots, so index 8 opens the second volley. The second volley ends at 15
  // and the five burst shots take 16 to 20, which leaves 21 for the new cycle.
  EXPECT_EQ(shots_[8].a, 4u);
  EXPECT_EQ(shots_[21].a, 3u);  // after the five burst shots
}

// The last pair of the last volley sets the volley counter to 3 (mode 2:
// 5) and starts the burst's wait.
TEST_P(BaseUnitTest, GunshipLastVolleyStartsTheBurst) {
  const CodeSymbol flights[] = {sym::TakeoffGunshipFlightMode0, sym::TakeoffGunshipFlightMode1,
                                sym::TakeoffGunshipFlightMode2};
  for (const auto& [mode, count] : {std::pair{0u, 3}, std::pair{1u, 3}, std::pair{2u, 5}}) {
    SCOPED_TRACE(mode);
    SetMode(mode, 1);
    Start(sym::TakeoffGunshipInit);
    SetW(kGSpeed, 0);
    SetW(8, 200 * kPx);
    SetW(kFlight, 1);
    SetW(kFlightCountdown, 10);
    // One pair of one volley is left and due at once, so a single call reaches the end of the
    // cycle. The hover state with 10 frames left keeps the flight from changing phase in that
    // call.
    SetW(kPairsLeft, 1);
    SetW(kPairCountdown, 0);
    SetW(kVolleysLeft, 1);
    // The counter is set to 9, a value that none of the modes starts from, so the 3 or 5 found
    // afterwards must have been written by the end of the volley.
    SetW(kVolleyCount, 9);
    SetW(kBurstCountdown, 0);
    Call(flights[mode], object_);
    EXPECT_EQ(W(kPairsLeft), 0);
    EXPECT_EQ(W(kVolleysLeft), 0);
    EXPECT_EQ(W(kVolleyCount), count);
    EXPECT_EQ(W(kBurstCountdown), 32);
    EXPECT_EQ(W(kBurstLeft), W(kBurstSize));
  }
}

// Each mode's gun and burst shots, with the player-state byte set and
// clear at the shot.
TEST_P(BaseUnitTest, GunshipShotsByMode) {
  const int32_t x = 120 * kPx, y = 200 * kPx;
  struct Row {
    uint32_t mode;
    uint8_t byte;
    CodeSymbol gun_routine;
    int32_t gun_speed;
    uint32_t ga, gb, gc;
    CodeSymbol burst_routine;
    uint32_t burst_kind;
    int32_t burst_speed;
    uint32_t ba, bb, bc, bd, be;
  };
  const Row rows[] = {
      {0, 1, sym::FireEnemyBulletChecked, -14, 0, 0, 0, sym::FireEnemyBullet, 19, -4, 7, 16, 0, 0, 0},
      {0, 0, sym::FireEnemyBulletChecked, -24, 0, 0, 0, sym::FireEnemyBullet, 19, -14, 3, 36, 0, 0, 0},
      {1, 1, sym::FireEnemyBullet, 6, 7, 32, 0, sym::FireEnemyBullet, 18, 10, 9, 22, 0, 0, 0},
      {2, 1, sym::FireEnemyBullet, 6, 7, 6, 5, sym::FireEnemyBulletAlt, 18, 5, 9, 24, 3, 3, 0},
      {2, 0, sym::FireEnemyBullet, -9, 3, 4, 5, sym::FireEnemyBulletAlt, 18, -20, 6, 34, 2, 3, 0},
  };
  const CodeSymbol flights[] = {sym::TakeoffGunshipFlightMode0, sym::TakeoffGunshipFlightMode1,
                                sym::TakeoffGunshipFlightMode2};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << int(r.byte));
    // The init runs with the byte set, and the row's own byte is applied after it. The volley and
    // burst sizes thus stay the same while speed and the extra words change, which shows that the
    // flight reads the byte at the shot.
    SetMode(r.mode, 1);
    Start(sym::TakeoffGunshipInit);
    SetMode(r.mode, r.byte);
    SetW(kGSpeed, 0);
    SetW(4, x);
    SetW(8, y);
    SetW(kFlight, 1);
    SetW(kFlightCountdown, 10);
    SetW(kPairsPerVolley, 3);
    SetW(kPairsLeft, 3);
    SetW(kVolleyCount, 7);
    aim_ = 300;
    shots_.clear();
    aims_.clear();
    Call(flights[r.mode], object_);
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_EQ(aims_.size(), 3u);  // the drift's, then the two guns'
    // The hover drifts before it fires, so the guns' x includes the frame's drift of 32 times the
    // sine at 300. The guns sit 20 pixels to either side of that and 18 above the centre.
    const int32_t gun_x[] = {x - 20 * kPx + 32 * static_cast<int32_t>(WordAt(sym::SineTable512, 300)),
                             x + 20 * kPx + 32 * static_cast<int32_t>(WordAt(sym::SineTable512, 300))};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(shots_[i], (Shot{Addr(r.gun_routine), r.mode == 0 ? 33u : 25u, gun_x[i], y - 18 * kPx, r.gun_speed, 300,
                                 r.ga, r.gb, r.gc, 0, 0}))
          << i;
    }
    // A burst shot on its own.
    SetW(kPairsLeft, 0);
    // With no pairs and no volleys left the guns stay silent, so the single shot recorded must be
    // the burst's. Its size is loaded by hand because no last volley has done so here.
    SetW(kVolleysLeft, 0);
    SetW(kBurstLeft, W(kBurstSize));
    SetW(kBurstCountdown, 0);
    shots_.clear();
    Call(flights[r.mode], object_);
    ASSERT_EQ(shots_.size(), 1u);
    // The position is read after the call, because the hover moves the gunship once more before
    // this shot. The burst fires from the centre, 16 pixels up, and then reloads its countdown
    // from the period.
    const int32_t bx = W(4);
    EXPECT_EQ(shots_[0], (Shot{Addr(r.burst_routine), r.burst_kind, bx, y - 16 * kPx, r.burst_speed, 300, r.ba, r.bb,
                               r.bc, r.bd, r.be}));
    EXPECT_EQ(W(kBurstDirection), 300);
    EXPECT_EQ(W(kBurstCountdown), W(kBurstPeriod));
  }
}

// Mode 0's burst sweeps toward the player by 2 a shot, each shot 2 faster;
// its last shot starts the volleys again.
TEST_P(BaseUnitTest, GunshipMode0BurstSweeps) {
  SetMode(0, 1);
  Start(sym::TakeoffGunshipInit);
  SetW(kGSpeed, 0);
  SetW(8, 200 * kPx);
  // The charge is used here, so the burst must run outside the hover as well. No volleys are left,
  // and two shots remain, which is the full burst with the byte set.
  SetW(kFlight, 2);
  SetW(kVolleysLeft, 0);
  SetW(kBurstLeft, 2);
  aim_ = 100;
  // The first shot takes the aim directly and gives 100. The second aims at 110 but turns just 2,
  // to 102, and its speed goes from -4 to -2. After it the added speed is back at 0 and two
  // volleys are loaded.
  for (const auto& [a, speed, direction] : {std::tuple{100u, -4, 100u}, std::tuple{110u, -2, 102u}}) {
    aim_ = a;
    SetW(kBurstCountdown, 0);
    shots_.clear();
    Call(sym::TakeoffGunshipFlightMode0, object_);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(shots_[0].speed, speed);
    EXPECT_EQ(shots_[0].angle, direction);
  }
  EXPECT_EQ(W(kBurstSpeed), 0);
  EXPECT_EQ(W(kVolleysLeft), 2);
}

TEST_P(LibraryUnitTest, GunshipTakesDamageUntilDestroyed) {
  struct Row {
    int32_t strength, damage;
    uint32_t result;
    int32_t after;
  };
  // Strength 0 ignores the hit, as with the walker, but here no hatch guards the unit. A hit
  // larger than the strength isn't clamped: 100 - 250 leaves -150, and the gunship is destroyed.
  for (const Row& r : {Row{0, 10, 1, 0}, Row{100, 99, 1, 1}, Row{100, 100, 0, 0}, Row{100, 250, 0, -150}}) {
    PlaceGunship();
    SetW(kGStrength, r.strength);
    EXPECT_EQ(Call<uint32_t>(sym::TakeoffGunshipOnHit, Hit(r.damage, 0), 0u, Work()), r.result) << r.strength;
    EXPECT_EQ(W(kGStrength), r.after);
    EXPECT_EQ(Enlisted(), r.result == 0);
    EXPECT_EQ(Hittable(), r.result != 0);
  }
}

// The destruction in seed order: two explosions of a random kind, two of
// kind 8, six fragments (three of random direction), four hull pieces of two
// draws each (taken with the pool empty too), the score and the effect.
TEST_P(LibraryUnitTest, GunshipBreaksUp) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    PlaceGunship();
    Poke<uint32_t>(object_ + 184, 4);
    SetW(kGStrength, 1);
    const uint32_t seed = 0x1234;
    SetWord(sym::RandomSeed, seed);
    spawns_fail_ = empty;
    const uint32_t attacker = Attacker(0);
    const uint32_t hit = Hit(1, attacker);
    ASSERT_EQ(Call<uint32_t>(sym::TakeoffGunshipOnHit, hit, 0u, Work()), 0u);
    spawns_fail_ = false;
    // The lambda gives the high half of the seed after n steps, so a draw is named by its place in
    // the order. Each check then fixes both the value and when it was drawn.
    const auto draw = [&](int n) { return Steps(seed, n) >> 16; };
    // Thirteen draws are two for the ring kinds, three for the spread directions and eight for the
    // hull pieces. The count is the same with empty pools, so the random sequence after a kill
    // doesn't depend on free records.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(seed, 13));

    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].r[0], 5u);
    EXPECT_EQ(sounds[0].r[1], 91u);
    EXPECT_EQ(sounds[0].r[2], 60u);
    EXPECT_EQ(sounds[0].r[3], 33u);
    EXPECT_EQ(sounds[1].r[0], 6u);
    EXPECT_EQ(sounds[1].r[1], 101u);
    EXPECT_EQ(sounds[1].r[2], 100u);
    EXPECT_EQ(sounds[1].r[3], 50u);
    const auto rings = SpawnedBy("ring");
    ASSERT_EQ(rings.size(), 4u);
    EXPECT_EQ(rings[0].kind, 8 + draw(1) % 2);
    EXPECT_EQ(rings[1].kind, 8 + draw(2) % 2);
    EXPECT_EQ(rings[0].depth, 140);
    EXPECT_EQ(rings[2].kind, 8u);
    EXPECT_EQ(rings[3].depth, 131);

    struct Piece {
      uint32_t kind;
      int32_t depth, dx, dy, speed, direction;
      uint32_t delay, alpha, flags;
    };
    // The spread is a draw modulo 32 less 16, so it runs from -16 to 15 around direction 0. A
    // negative direction is passed on unmasked, which is why the comparison below is signed.
    const auto spread = [&](int n) { return static_cast<int32_t>(draw(n) % 32) - 16; };
    const Piece pieces[] = {
        {4, 132, 16, -8, 6, spread(3), 6, 192, 2},  {5, 132, -16, -6, 6, spread(4), 6, 192, 2},
        {5, 131, 18, -32, 6, spread(5), 3, 176, 2}, {2, 131, 32, 8, 5, 96, 3, 160, 10},
        {2, 131, -32, -20, 3, 432, 2, 128, 10},     {6, 133, 0, 4, 4, 0, 0, 64, 10},
    };
    const auto fragments = SpawnedBy("fragment");
    ASSERT_EQ(fragments.size(), 10u);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocities.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const Piece& p = pieces[i];
      EXPECT_EQ(fragments[i].kind, p.kind);
      EXPECT_EQ(fragments[i].depth, p.depth);
      EXPECT_EQ(fragments[i].x, (120 + p.dx) * kPx);
      EXPECT_EQ(fragments[i].y, (200 + p.dy) * kPx);
      EXPECT_EQ(velocities[i].r[0], fragments[i].record);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), p.speed);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), p.direction);
      // With the pools empty the spawn and velocity arguments above are still checked, while the
      // record's fields are skipped because there is no record to read.
      if (empty) continue;
      EXPECT_EQ(Peek<uint32_t>(fragments[i].record + 112), p.delay);
      EXPECT_EQ(Peek<uint32_t>(fragments[i].record + 140), p.alpha);
      EXPECT_EQ(Peek<uint32_t>(fragments[i].record + 100), p.flags);
    }
    const auto links = CallsOf(Build().target_link == TargetLinkVersion::kTwoWords ? sym::SetObjectTargetTwoWords
                                                                                   : sym::SetObjectTarget);
    // Six links for ten fragments: the four hull pieces get none, unlike the walker's fragments,
    // which are linked one by one.
    EXPECT_EQ(links.size(), 6u);
    struct Hull {
      int32_t dx, base;
      uint32_t delay;
    };
    const Hull hulls[] = {{-16, 316, 0}, {16, 188, 2}, {-16, 316, 4}, {16, 188, 6}};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const Spawned& f = fragments[6 + i];
      EXPECT_EQ(f.kind, 0u);
      EXPECT_EQ(f.depth, 132);
      EXPECT_EQ(f.x, (120 + hulls[i].dx) * kPx);
      EXPECT_EQ(f.y, 212 * kPx);
      if (empty) continue;
      // The speed runs from 48 to 96 and the direction from its base to 8 above it. Piece i takes
      // draws 6 + 2 * i and 7 + 2 * i, speed first, so the last piece uses draws 12 and 13.
      // Swapping the two would change both values.
      const int32_t v = 96 - static_cast<int32_t>(draw(6 + 2 * static_cast<int>(i)) % 49);
      const int32_t d = hulls[i].base + static_cast<int32_t>(draw(7 + 2 * static_cast<int>(i)) % 9);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 104)), v);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 108)), d);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(f.record + 36)),
                v * static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(d) & 511)));
      EXPECT_EQ(Peek<uint32_t>(f.record + 140), 192u);
      EXPECT_EQ(Peek<uint32_t>(f.record + 100), 2u);
      EXPECT_EQ(Peek<uint32_t>(f.record + 112), hulls[i].delay);
    }

    EXPECT_EQ(Slot(2328), 0x1111u);
    EXPECT_EQ(Slot(2332), 0x2222u);
    // One form adds the points to the attacker directly, so the shared score routine must stay
    // uncalled. The other hands over the object and the hit. Both give 7650 for this plain hit.
    if (Build().takeoff_gunship_scores_itself) {
      EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
      const auto adds = CallsOf(sym::AddScore);
      ASSERT_EQ(adds.size(), 1u);
      EXPECT_EQ(adds[0].r[0], attacker);
      EXPECT_EQ(adds[0].r[1], 7650u);
    } else {
      const auto score = CallsOf(sym::AwardKillScore);
      ASSERT_EQ(score.size(), 1u);
      EXPECT_EQ(score[0].r[0], object_);
      EXPECT_EQ(score[0].r[1], hit);
      EXPECT_EQ(score[0].r[2], 7650u);
    }
    // Without a chain word the kill leaves the effect.
    const auto effects = SpawnedBy("effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, 0u);
    EXPECT_EQ(effects[0].depth, GetParam() == &kSelaNormalBuild ? 125 : 140);
    EXPECT_EQ(effects[0].x, 120 * kPx);
    EXPECT_EQ(effects[0].y, 200 * kPx);
    EXPECT_FALSE(Hittable());
    EXPECT_TRUE(Enlisted());
  }
}

// The library that scores the kill itself: nothing for an unscored hit, a
// tenth for one flagged so, nothing without a player. A chaining killer
// leaves no effect.
TEST_P(LibraryUnitTest, GunshipOwnScoreAndChainedKill) {
  if (!Build().takeoff_gunship_scores_itself) GTEST_SKIP() << "scores through the kill score routine";
  struct Row {
    uint32_t flags;
    bool player;
    std::vector<uint32_t> points;
  };
  // Flag 0x20 gives a tenth, 765 of 7650. In 0x420 the added 0x400 wins over it and no points are
  // given. Without an attacker there is no player to score for, whatever the hit.
  const Row rows[] = {{0, true, {7650}}, {0x20, true, {765}}, {0x420, true, {}}, {0, false, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    PlaceGunship();
    SetW(kGStrength, 1);
    const uint32_t attacker = r.player ? Attacker(5) : 0;
    ASSERT_EQ(Call<uint32_t>(sym::TakeoffGunshipOnHit, Hit(1, attacker, r.flags), 0u, Work()), 0u);
    std::vector<uint32_t> points;
    for (const auto& call : CallsOf(sym::AddScore)) points.push_back(static_cast<uint32_t>(call.r[1]));
    EXPECT_EQ(points, r.points);
    // The effect follows the chain word and not the score: the attacker made with 5 suppresses it
    // even where no points were given, and the row without an attacker leaves one.
    EXPECT_EQ(SpawnedBy("effect").size(), r.player ? 0u : 1u);
  }
}

// The release queues the target; with the queue full the target is
// switched off all the same (both types).
TEST_P(LibraryUnitTest, ReleasesQueueTheTargetOrSwitchItOff) {
  const uint32_t limit = Build().sprite_list_entries;
  // Both releases run on the area PlaceGunship() prepares, with the target written at the type's
  // own offset. The cast just gives the two pairs one type, as the loop's list requires.
  for (const auto& [release, offset] : {std::pair{sym::TakeoffGunshipRelease, kGTarget},
                                        std::pair{sym::HatchWalkerRelease, static_cast<Gunship>(kWTarget)}}) {
    // The counts cover an empty queue, the last free entry and a full queue. At limit - 1 the
    // target goes into the final entry and the count becomes limit. At limit the count must not
    // grow, and no entry is compared.
    for (const uint32_t count : {0u, limit - 1, limit}) {
      SCOPED_TRACE(count);
      PlaceGunship();
      SetW(offset, static_cast<int32_t>(target_));
      SetWord(sym::HitRemovalCount, count);
      Call(release, object_);
      EXPECT_FALSE(Hittable());
      EXPECT_EQ(WordAt(sym::HitRemovalCount), count < limit ? count + 1 : count);
      if (count < limit) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), target_);
      }
    }
  }
}

// The takeoff sprites by variant, the shadow sliding out, and the full body
// after the takeoff, in the library's sprite ids, at the unscrolled position.
TEST_P(LibraryUnitTest, GunshipDrawsItsTakeoffAndBody) {
  PlaceGunship();
  // The view offset is set to 40 pixels although none of the expected positions contains it, so a
  // draw that subtracted it, as the walker's does, would miss by 40.
  SetGameWord(Build().view_offsets, static_cast<uint32_t>(40 * kPx));
  SetW(kGColour, 0x345678);
  SetW(kTakeoffFrame, 3);
  const int32_t x = 120 * kPx, y = 200 * kPx;
  const int32_t t0 = 13, t2 = 33;  // frame 3 of each takeoff table
  struct Row {
    uint32_t variant;
    uint32_t id;
    int32_t x;
    bool mirrored;
  };
  // Variant 0 has its own sprites and offset table, and the other variants share the second. The
  // odd ones tested, 1 and 5, mirror it, so the table's 33 pixels are subtracted from x instead of
  // added.
  for (const Row& r : {Row{0, 13627, x + t0 * kPx, false}, Row{2, 13645, x + t2 * kPx, false},
                       Row{1, 13645, x - t2 * kPx, true}, Row{5, 13645, x - t2 * kPx, true}}) {
    SCOPED_TRACE(r.variant);
    SetW(kVariant, static_cast<int32_t>(r.variant));
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::TakeoffGunshipDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, 15802u);
    // The shadow has slid 3/7 of its way at frame 3, out of 24 pixels across and 96 up. The
    // product comes before the division, so the fraction is lost once, at the end: 9 * 0x80000 / 7
    // is 674084.
    EXPECT_EQ(drawn_[0].x, x + 9 * 0x80000 / 7);
    EXPECT_EQ(drawn_[0].y, y - 9 * 0x200000 / 7);
    EXPECT_EQ(drawn_[0].layer, 134u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000);
    EXPECT_EQ(Colour(drawn_[0]), 0x909090u);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
    const int32_t t = r.variant == 0 ? t0 : t2;
    EXPECT_EQ(drawn_[1].id, r.id + 3);
    EXPECT_EQ(drawn_[1].x, r.x);
    EXPECT_EQ(drawn_[1].y, y + (8 - t) * kPx);
    EXPECT_EQ(drawn_[1].layer, 135u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | (r.mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(Colour(drawn_[1]), 0x345678u);
  }

  SetW(kTakeoffDone, 1);
  // Each animator frame gets a different number, so a sprite drawn from the wrong animator shows a
  // wrong id and a wrong offset together.
  for (const auto& [offset, value] : {std::pair{kAnimA + 8, 1}, std::pair{kAnimA + 12, 2}, std::pair{kAnimB + 8, 3},
                                      std::pair{kAnimB + 12, 4}, std::pair{kAnimC + 8, 5}, std::pair{kAnimD + 8, 6}}) {
    SetW(offset, value);
  }
  drawn_.clear();
  Call(sym::TakeoffGunshipDraw, object_);
  struct Body {
    uint32_t id, frame;
    int32_t dx, dy;  // pixels
    bool mirrored;
  };
  // Frame f of table B1 (50 on), B2 (70), B3 (90), B4 (110): (b + f, -(b + f)).
  const Body want[] = {
      {13787, 1, 51 - 20, -51 - 8, false},    {13787, 2, 20 - 52, -52 - 8, true},
      {13775, 6, 76, -76 + 20, false},        {13751, 5, 95, -95, false},
      {13763, 3, 113 - 32, -113 + 20, false}, {13763, 4, 32 - 114, -114 + 20, true},
  };
  // Seven sprites are the shadow, now at its full 24 and 96 pixels, and six body parts. The first
  // part uses frame 1 of the table that starts at 50, which puts it at 51 - 20 = 31 across and -51
  // - 8 = -59 down.
  ASSERT_EQ(drawn_.size(), 7u);
  EXPECT_EQ(drawn_[0].x, x + 24 * kPx);
  EXPECT_EQ(drawn_[0].y, y - 96 * kPx);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const DrawnSprite& s = drawn_[1 + i];
    EXPECT_EQ(s.id, want[i].id + want[i].frame);
    EXPECT_EQ(s.x, x + want[i].dx * kPx);
    EXPECT_EQ(s.y, y + want[i].dy * kPx);
    EXPECT_EQ(Header(s), kEntryHeader | (want[i].mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(Colour(s), 0x345678u);
  }
}

}  // namespace walker_gunship_test
}  // namespace orvane::module
