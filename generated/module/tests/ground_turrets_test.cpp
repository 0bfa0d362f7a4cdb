// The ground turret and the turret crawler: their inits by game mode,
// player-state byte and library, the turret's opening and firing timeline
// and its shots by mode, the crawler's course, gun and track, its firing
// routines and its two-stage destruction, the draws per library, the seed
// after every routine that draws, and the mends (a carried crawler's
// script number past its table, a carried crawler without a carrier pair,
// a heap or hit list without room).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace ground_turrets_test {

// One pixel in 16.16 fixed point, so a bound such as 192 * kPx - 1 lies one fraction unit short of
// pixel 192.
constexpr int32_t kPx = 0x10000;

// The ground turret's work-area words.
namespace gt {
// Byte offsets into the turret's work area. The object's address sits at 0, and the script's speed
// and angle at 12 and 16.
constexpr uint32_t kX = 4, kY = 8, kBurstAim = 24, kBursts = 28, kFrameTimer = 32, kFrame = 40, kFireDelay = 44,
                   kShotsLeft = 52, kShotsPerBurst = 56, kFired = 60, kPhase = 64, kStrength = 68, kMax = 72,
                   kColour = 76, kHitCount = 80, kSeen = 84, kLayer = 88, kKillerWord = 92, kKiller = 96, kTarget = 100;
}
// The turret crawler's.
namespace tc {
// The crawler keeps x and y at the same offsets as the turret but shifts most other words:
// strength is at 72 here and at 68 there, so the two sets cannot be mixed.
constexpr uint32_t kX = 4, kY = 8, kSpawnKind = 12, kCarrier = 16, kGunX = 20, kGunY = 24, kSpeed = 28, kDirection = 32,
                   kGunAngle = 36, kGunTurnDelay = 40, kGunTurnPeriod = 44, kTrackDelay = 48, kTrackPeriod = 52,
                   kTrackFrame = 56, kFireDelay = 60, kTurretLost = 68, kStrength = 72, kHull = 76, kMax = 80,
                   kColour = 84, kHitCount = 88, kSeen = 92, kLayer = 96, kKillerWord = 100, kKiller = 104,
                   kTarget = 108, kLinkKey = 112;
}

// Runs the guest routines against doubles whose answers come from the fields at the end of the
// class. The doubles read those fields when called, so a test can change an answer between two
// calls without registering anything again.
class TurretTest : public EnemyTest {
 protected:
  explicit TurretTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    // The entry is 0 while list_full_ is set, which is how an init sees a hit list without room.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(1);
      if (c.r3) Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 24, 0x55);  // the target's link value
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      // The script's first step sets the course.
      const auto object = static_cast<uint32_t>(c.r3);
      // The event goes to whatever routine slot 76 holds, so an init has to fill that slot before
      // it starts the script, and its course words are set by the time the interpreter returns.
      GuestContext g = Guest();
      g.Call<uint32_t>(Peek<uint32_t>(object + 76), 0u, script_speed_, script_angle_, 0u, object);
      c.r3 = 1;
    });
    // These routines get no behaviour of their own; the tests read their logged arguments through
    // CallsOf.
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::SetVelocityFromAngle, sym::SetObjectTarget,
                         sym::AwardKillScore, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::FireEnemyBulletChecked, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    // A nonzero result lets a direct shot carry on to copying its template, which the library test
    // counts.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [](PPCContext& c, uint8_t*) { c.r3 = 0x4000; });
    // Keeps the seven words of the link block as they stand during the call, and returns a
    // recognisable key that the crawler must store.
    RegisterRoutine(ThisImage(), sym::AddChildLink, [this](PPCContext& c, uint8_t*) {
      // The words are appended, so a test has to clear link_block_ before the call it wants to
      // examine.
      for (uint32_t i = 0; i < 7; ++i) link_block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * i));
      c.r3 = 0x2B;
    });
    UseSpawnerDoubles({sym::SpawnPooledEffect}, 64);
    UseSpawnerDoubles({sym::SpawnDelayedEffect}, 188);
    UseSpawnerDoubles({sym::SpawnLayerSprite}, 40);
    UseSpawnerDoubles({sym::SpawnEffect}, 192);
    // The guest is big-endian, so the byte at offset 144 is the top byte of this word.
    SetGameWord(144, 0x01000000);  // the player-state byte set
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
  }

  // A fresh heap, then the init; the work area it took.
  void Init(CodeSymbol init, uint32_t mode) {
    // The mode has to be in place before the call, since the init picks its delays, strength and
    // firing routine by it.
    SetGameWord(84, mode);
    // Freeing the heaps on each call lets a test run many rows without using up the work blocks.
    FreeHeaps();
    Poke<uint32_t>(object_ + 64, Addr(init));
    Call(init, object_);
    // This is 0 if the init found no room, which is why the tests assert it before reading work
    // words.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void SetPlayerState(uint32_t byte) { SetGameWord(144, byte << 24); }
  // Serves both enemies, as x and y are at 4 and 8 in either work area. It must follow Init, which
  // may move the work area.
  void SetPosition(int32_t x, int32_t y) {
    SetWorkWord(4, static_cast<uint32_t>(x));
    SetWorkWord(8, static_cast<uint32_t>(y));
  }
  // For words that can go below zero, such as speeds, positions and the fire delays.
  int32_t SignedWork(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // A hittable target of one box, in the work area at `offset`.
  uint32_t GiveTarget(uint32_t offset) {
    const uint32_t entry = NewHitArea(1);
    // Word 8 of the entry is the hittable switch: the routines under test clear it when the enemy
    // leaves or is destroyed.
    Poke<uint32_t>(entry + 8, 1);
    SetWorkWord(offset, entry);
    return entry;
  }
  // A hit record of `damage` from the attacker (0 for none).
  uint32_t HitOf(int32_t damage, uint32_t attacker) {
    // The damage sits at byte 4 and the attacker at byte 8, the two words that the hit tests vary.
    return Words({0, static_cast<uint32_t>(damage), attacker, 0, 0, 0, 0, 0});
  }
  uint32_t Attacker() {
    const uint32_t a = Alloc(512);
    // The word at offset k holds 0x1000 + k, so a copied value names its source: 0x1000 + 164 can
    // have come only from offset 164.
    for (uint32_t k = 0; k < 128; ++k) Poke<uint32_t>(a + 4 * k, 0x1000 + 4 * k);
    return a;
  }
  // The module generator's values, as the routines draw them.
  static uint32_t Step(uint32_t& seed) {
    // Advances the caller's seed in place and returns the upper 16 bits. Tests replay the draws in
    // the routine's own order and then compare the final seed, which catches a missing, extra or
    // reordered draw.
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  // A seed whose next RandomInt(n) is 0 (or not).
  static uint32_t SeedDrawing(uint32_t n, bool zero) {
    for (uint32_t s = 1;; ++s) {
      // The draw works on a copy, so the seed returned is the one before the draw and can be
      // stored for the routine to use.
      uint32_t t = s;
      if ((Draw(t, n) == 0) == zero) return s;
    }
  }
  // The init's hit target: hittable through `hit` with the work area, its
  // box with the flags, hit word and four extents, following x, y with the
  // target's link value.
  void ExpectHitTarget(uint32_t entry, CodeSymbol hit, uint32_t flags, uint32_t hit_word, uint32_t extent) {
    // The entry holds the switch, handler and handler argument; the box it points to holds the
    // flags, the extents and the followed position.
    const uint32_t box = Peek<uint32_t>(entry + 28);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(hit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    EXPECT_EQ(Peek<uint32_t>(box + 24), flags);
    EXPECT_EQ(Peek<uint32_t>(box + 28), hit_word);
    // The four extents are equal, so the box is a square centred on the position.
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(box + 32 + 4 * k), extent);
    // The box is tied to the address of x in the work area, not to a copy, so moving the enemy
    // moves its box.
    EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + 4);
    EXPECT_EQ(Peek<uint32_t>(box + 64), 0x55u);
  }
  // Slot 72, the firing routine, is left to the callers because mode 3 installs none.
  void ExpectSlots(CodeSymbol update, CodeSymbol draw, CodeSymbol release) {
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(release));
  }
  // Counts since the last ClearCalls; a single call is the sign that the object has given itself
  // up.
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }

  static constexpr uint32_t kSeed = 0x1234567;
  bool list_full_ = false;
  // The defaults let shots through: clear of the players and inside the firing area.
  uint32_t aim_ = 100, clear_ = 1, inside_ = 1;
  int32_t script_speed_ = 6;
  uint32_t script_angle_ = 136;
  std::vector<uint32_t> link_block_;
};

// ---- [ground turret] -------------------------------------------------------

TEST_F(TurretTest, GroundTurretInitSetsUpByModeAndPlayerState) {
  struct Row {
    uint32_t mode, state;
    int32_t spawn_variant;
    uint32_t fire_delay, strength;
    CodeSymbol fire;  // the alternate motion; ScriptInterpreter for none
    uint32_t layer;
    int32_t depth;
  };
  // The variant decides layer and depth: 2 gives layer 1 at 90, 3 gives layer 2 at 120, and 0
  // gives layer 0 at 120. Mode 2 with the byte clear is the one row with a long first delay, 96
  // instead of 8.
  const Row rows[] = {
      {0, 1, 2, 8, 84, sym::GroundTurret_AltMotionMode0, 1, 90},
      {1, 0, 3, 8, 84, sym::GroundTurret_AltMotionMode1, 2, 120},
      {2, 1, 0, 8, 84, sym::GroundTurret_AltMotionMode2, 0, 120},
      {2, 0, 2, 96, 84, sym::GroundTurret_AltMotionMode2, 1, 90},
      {3, 1, 2, 0, 0, sym::ScriptInterpreter, 1, 90},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.state);
    SetPlayerState(r.state);
    Poke<int32_t>(object_ + 100, r.spawn_variant);
    Poke<int32_t>(object_ + 32, 50 * kPx);
    Poke<int32_t>(object_ + 36, 70 * kPx);
    // Set to a nonzero value so that the check below proves the init clears it.
    Poke<uint32_t>(object_ + 12, 1);
    // Cleared first, because mode 3 leaves this slot alone and a routine from the previous row
    // would otherwise remain.
    Poke<uint32_t>(object_ + 72, 0);
    ClearCalls();
    Init(sym::GroundTurret_Init, r.mode);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    ExpectHitTarget(WorkWord(gt::kTarget), sym::GroundTurret_OnHit, 1, 0, 8);  // box flags, no hit word
    EXPECT_EQ(WorkWord(gt::kLayer), r.layer);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);
    EXPECT_EQ(SignedWork(gt::kX), 50 * kPx);
    EXPECT_EQ(SignedWork(gt::kY), 70 * kPx);
    // The script's first step: its course kept in the work area.
    EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::GroundTurret_AnimEvent));
    // The speed and angle handed over by the script double, 6 and 136, have reached the work area
    // through the event routine.
    EXPECT_EQ(WorkWord(12), 6u);
    EXPECT_EQ(WorkWord(16), 136u);
    EXPECT_EQ(WorkWord(gt::kPhase), 1u);
    EXPECT_EQ(WorkWord(36), 2u);
    EXPECT_EQ(WorkWord(gt::kFireDelay), r.fire_delay);
    EXPECT_EQ(WorkWord(gt::kShotsLeft), r.mode < 3 ? 1u : 0u);
    EXPECT_EQ(WorkWord(gt::kShotsPerBurst), r.mode < 3 ? 1u : 0u);
    EXPECT_EQ(WorkWord(gt::kStrength), r.strength);
    EXPECT_EQ(WorkWord(gt::kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.fire) : 0u);
    ExpectSlots(sym::GroundTurret_Update, sym::GroundTurret_Draw, sym::GroundTurret_OnRelease);
  }
}

TEST_F(TurretTest, InitsWithoutRoomLeaveAtOnce) {
  struct Row {
    CodeSymbol init;
    bool heap_full, list_full;
  };
  // Each init is tried once with the heap full and once with the hit list full, so both early
  // exits are covered.
  for (const Row& r : {Row{sym::GroundTurret_Init, true, false}, Row{sym::GroundTurret_Init, false, true},
                       Row{sym::TurretCrawler_Init, true, false}, Row{sym::TurretCrawler_Init, false, true}}) {
    SCOPED_TRACE(r.heap_full);
    ClearCalls();
    list_full_ = r.list_full;
    SetGameWord(84, 0);
    FreeHeaps();
    // Only the allocator is replaced, and the end of the round puts the module's own back so that
    // the following list-full row really gets its work area.
    if (r.heap_full) RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    Poke<uint32_t>(object_ + 64, Addr(r.init));
    Call(r.init, object_);
    EXPECT_EQ(Enlisted(), 1u);
    // The slot still names the init, and no script has been started for an object that never got
    // its parts.
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(r.init));
    EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 0u);
    UseModuleRoutine(sym::AllocWorkBlocks);
  }
}

// The opening takes 43 frames; the first shot is due 9 frames after it,
// then one every pause + 1 frames.
TEST_F(TurretTest, GroundTurretOpensThenLoopsItsFramesAndFires) {
  SetPlayerState(1);
  Init(sym::GroundTurret_Init, 0);
  SetPosition(100 * kPx, 200 * kPx);
  std::vector<uint32_t> shot_frames;
  for (uint32_t frame = 1; frame <= 200; ++frame) {
    const size_t before = CallsOf(sym::FireEnemyBulletChecked).size();
    // The motion routine is called without the update, so the opening, the frame loop and the
    // firing are all shown to be its work.
    Call(sym::GroundTurret_AltMotionMode0, object_);
    if (CallsOf(sym::FireEnemyBulletChecked).size() != before) shot_frames.push_back(frame);
    // A picture lasts three frames: picture 14 shows at frame 42, and picture 15 at 43 begins the
    // loop.
    if (frame == 42) {
      EXPECT_EQ(WorkWord(gt::kPhase), 1u);
      EXPECT_EQ(WorkWord(gt::kFrame), 14u);
    }
    if (frame == 43) {
      EXPECT_EQ(WorkWord(gt::kPhase), 2u);
      EXPECT_EQ(WorkWord(gt::kFrame), 15u);
    }
    // Once the turret is open the pictures must not fall back into the opening range below 15.
    EXPECT_GE(WorkWord(gt::kFrame), frame >= 43 ? 15u : 0u);
    EXPECT_LE(WorkWord(gt::kFrame), 30u);
    // Frames 15 to 30 come round every 48 frames.
    if (frame == 88) {
      EXPECT_EQ(WorkWord(gt::kFrame), 30u);
    }
    // Sixteen pictures of three frames make the 48: 43 + 48 = 91 and 91 + 48 = 139.
    if (frame == 91 || frame == 139) {
      EXPECT_EQ(WorkWord(gt::kFrame), 15u);
    }
  }
  // The first delay of 8 runs out nine frames after frame 43, at 52; a pause of 64 then puts the
  // shots 65 frames apart, at 117 and 182.
  EXPECT_EQ(shot_frames, (std::vector<uint32_t>{52, 117, 182}));
  EXPECT_EQ(WorkWord(gt::kFired), 0u);
  // Eighteen frames have passed since the shot at 182, which leaves 46.
  EXPECT_EQ(WorkWord(gt::kFireDelay), 64u - (200u - 182u));
}

// Shows which conditions hold a shot back and what happens anyway. The pause restarts in each row
// whether or not a shot was made. Mode 0 aims only when it fires and counts no bursts, while modes
// 1 and 2 aim and count a burst even when the shot is held.
TEST_F(TurretTest, GroundTurretShotsByModeAndPlayerState) {
  struct Row {
    const char* name;
    CodeSymbol routine;
    uint32_t state;
    int32_t y;
    uint32_t clear;
    bool draw_zero;   // for the byte clear: the chance comes up
    uint32_t chance;  // RandomInt's bound, 0 for no draw
    bool fires;
    uint32_t kind;
    int32_t speed;
    uint32_t angle;
    uint32_t aims;  // calls of the aiming routine
    int32_t pause;  // the fire delay after the burst
    uint32_t bursts;
  };
  // The level is 40: mode 1 pauses 40 - 5, mode 2 52 - 7.
  const Row rows[] = {
      {"mode 0", sym::GroundTurret_AltMotionMode0, 1, 192 * kPx, 1, false, 0, true, 17, -7, 104, 1, 64, 0},
      {"mode 0 too high", sym::GroundTurret_AltMotionMode0, 1, 192 * kPx - 1, 1, false, 0, false, 0, 0, 0, 0, 64, 0},
      {"mode 0 near", sym::GroundTurret_AltMotionMode0, 1, 200 * kPx, 0, false, 0, false, 0, 0, 0, 0, 64, 0},
      {"mode 0 calm", sym::GroundTurret_AltMotionMode0, 0, 200 * kPx, 1, true, 5, true, 17, -12, 104, 1, 64, 0},
      {"mode 0 calm, no luck", sym::GroundTurret_AltMotionMode0, 0, 200 * kPx, 1, false, 5, false, 0, 0, 0, 0, 64, 0},
      {"mode 1", sym::GroundTurret_AltMotionMode1, 1, 160 * kPx, 1, false, 0, true, 34, -9, 104, 1, 35, 1},
      {"mode 1 too high", sym::GroundTurret_AltMotionMode1, 1, 160 * kPx - 1, 1, false, 0, false, 0, 0, 0, 1, 35, 1},
      {"mode 1 calm", sym::GroundTurret_AltMotionMode1, 0, 170 * kPx, 1, true, 4, true, 34, -9, 104, 1, 35, 1},
      {"mode 2", sym::GroundTurret_AltMotionMode2, 1, 144 * kPx, 1, false, 0, true, 35, -9, 112, 1, 45, 1},
      {"mode 2 near", sym::GroundTurret_AltMotionMode2, 1, 144 * kPx, 0, false, 0, false, 0, 0, 0, 1, 45, 1},
      {"mode 2 calm", sym::GroundTurret_AltMotionMode2, 0, 150 * kPx, 1, true, 3, true, 35, -32, 112, 1, 128, 1},
      {"mode 2 calm, no luck", sym::GroundTurret_AltMotionMode2, 0, 150 * kPx, 1, false, 3, false, 0, 0, 0, 1, 128, 1},
  };
  SetWord(sym::DifficultyLevel, 40);
  // The aim is not passed on unchanged in each mode: 104 leaves as 104 in modes 0 and 1 but as 112
  // in mode 2.
  aim_ = 104;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetPlayerState(r.state);
    clear_ = r.clear;
    // Picks a seed whose first draw decides the chance as the row wants; rows without a draw keep
    // the fixed seed, which must come back unchanged.
    const uint32_t seed = r.chance ? SeedDrawing(r.chance, r.draw_zero) : kSeed;
    SetWord(sym::RandomSeed, seed);
    SetPosition(60 * kPx, r.y);
    // Phase 2 skips the opening, and the zero delay below makes the shot due in this very call.
    SetWorkWord(gt::kPhase, 2);
    SetWorkWord(gt::kFrameTimer, 5);
    SetWorkWord(gt::kFireDelay, 0);
    SetWorkWord(gt::kShotsLeft, 1);
    SetWorkWord(gt::kShotsPerBurst, 1);
    SetWorkWord(gt::kBursts, 0);
    ClearCalls();
    Call(r.routine, object_);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    // Must be an assert, as the checks below index the first shot.
    ASSERT_EQ(shots.size(), r.fires ? 1u : 0u);
    if (r.fires) {
      EXPECT_EQ(shots[0].r[0], object_);
      EXPECT_EQ(shots[0].r[1], r.kind);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 60 * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), r.y);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), r.speed);
      EXPECT_EQ(shots[0].r[5], r.angle);
      EXPECT_EQ(shots[0].r[6], 0u);
    }
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), r.aims);
    EXPECT_EQ(SignedWork(gt::kFireDelay), r.pause);
    // The burst has ended and the count is loaded again from the shots per burst.
    EXPECT_EQ(WorkWord(gt::kShotsLeft), 1u);
    EXPECT_EQ(WorkWord(gt::kBursts), r.bursts);
    // One draw only where the byte is clear and the shot may be made.
    uint32_t expected_seed = seed;
    if (r.chance) Step(expected_seed);
    EXPECT_EQ(WordAt(sym::RandomSeed), expected_seed);
  }
}

// One update per row, with the work words set by hand. The colour comes from the hit bits, the hit
// count and the strength; leaving depends on the position and on whether the turret has been seen
// before.
TEST_F(TurretTest, GroundTurretUpdateFlashesBlinksRidesItsLayerAndLeaves) {
  struct Row {
    const char* name;
    uint32_t hit_bits;
    int32_t hit_count, strength;
    uint32_t frame;
    int32_t y;
    uint32_t seen;
    uint32_t colour;
    bool leaves;
  };
  const Row rows[] = {
      {"normal", 0, 0, 84, 0, 100 * kPx, 0, kPartColour, false},
      {"flash", 0x001, 1, 84, 0, 100 * kPx, 0, kHitFlashColour, false},
      {"even hit", 0x001, 2, 20, 0, 100 * kPx, 0, kPartColour, false},
      {"blink", 0, 0, 20, 16, 100 * kPx, 0, kLowHealthColour, false},
      {"at a quarter", 0, 0, 21, 16, 100 * kPx, 0, kPartColour, false},
      {"blink off frame", 0, 0, 20, 2, 100 * kPx, 0, kPartColour, false},
      {"top edge inside", 0, 0, 84, 0, -16 * kPx + 1, 1, kPartColour, false},
      {"top edge, seen", 0, 0, 84, 0, -16 * kPx, 1, kPartColour, true},
      {"outside, not seen", 0, 0, 84, 0, 336 * kPx, 0, kPartColour, false},
      {"bottom edge inside, seen", 0, 0, 84, 0, 336 * kPx - 1, 1, kPartColour, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new target for each row, because a row that leaves switches its own off.
    const uint32_t entry = GiveTarget(gt::kTarget);
    Poke<uint32_t>(Peek<uint32_t>(entry + 28) + 20, r.hit_bits);
    // With the hit bit set, count 1 gives the flash colour and count 2 the plain one, even though
    // the strength of 20 in that row is low enough to blink.
    SetWorkWord(gt::kHitCount, static_cast<uint32_t>(r.hit_count));
    SetWorkWord(gt::kStrength, static_cast<uint32_t>(r.strength));
    // A quarter of 84 is 21, and the blink needs less than that: 20 blinks at frame 16, 21 does
    // not. The same 20 shows plain at frame 2, so the blink also depends on the stage frame.
    SetWorkWord(gt::kMax, 84);
    SetWorkWord(gt::kSeen, r.seen);
    SetWorkWord(gt::kLayer, 2);
    SetWord(sym::StageFrameCounter, r.frame);
    SetPosition(100 * kPx, r.y);
    ClearCalls();
    Call(sym::GroundTurret_Update, object_);
    EXPECT_EQ(WorkWord(gt::kColour), r.colour);
    const auto scroll = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0].r[0], 2u);
    // The position is both input and output, so the scroll moves the turret in place.
    EXPECT_EQ(scroll[0].r[1], work_ + 4);
    EXPECT_EQ(scroll[0].r[2], work_ + 4);
    EXPECT_EQ(scroll[0].r[3], work_ + 8);
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), r.leaves ? 0u : 1u);
    // Both bounds are exclusive. A turret outside them that has not been seen stays alive, so one
    // placed beyond the edge still gets its chance to come in.
    const bool inside = r.y > -16 * kPx && r.y < 336 * kPx;
    EXPECT_EQ(WorkWord(gt::kSeen), inside ? 1u : r.seen);
  }
}

// Strength at or below zero after the hit destroys the turret, but one that starts at 0 ignores
// hits altogether. The hit routine returns 1 while the turret stands and 0 once it is gone.
TEST_F(TurretTest, GroundTurretHitsAndItsDestruction) {
  struct Row {
    // In mode 1 a kill by an attacker leaves out the closing effect; without an attacker it is
    // made as in the other modes.
    const char* name;
    int32_t strength, damage;
    uint32_t mode;
    bool attacker, pools_full;
    bool destroyed, closing_effect;
  };
  const Row rows[] = {
      {"no strength", 0, 5, 0, true, false, false, false},
      {"takes the hit", 84, 83, 0, true, false, false, false},
      {"destroyed", 84, 84, 0, true, false, true, true},
      {"chained kill in mode 1", 10, 20, 1, true, false, true, false},
      {"mode 1 without an attacker", 10, 20, 1, false, false, true, true},
      {"full pools", 10, 20, 2, true, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetGameWord(84, r.mode);
    const uint32_t entry = GiveTarget(gt::kTarget);
    SetWorkWord(0, object_);
    SetWorkWord(gt::kStrength, static_cast<uint32_t>(r.strength));
    SetWorkWord(gt::kLayer, 3);
    SetPosition(80 * kPx, 120 * kPx);
    Poke<int32_t>(object_ + 168, 100);  // D = 100 + 2
    Poke<int32_t>(object_ + 184, 2);
    Poke<int32_t>(object_ + 172, 50);  // P = 50 + 1
    Poke<int32_t>(object_ + 188, 1);
    // With these words D is 102 and P is 51. The checks below expect the particles at P + 1, the
    // pieces at P + 2, the blast at D - 2 and the closing effect at D - 1.
    Poke<int32_t>(object_ + 176, -1);  // the blast takes D
    Poke<uint32_t>(object_ + 12, 7);
    // Full pools hand back no record, yet the spawn calls are still logged, so the counts below
    // hold for this row too.
    spawners_full_ = r.pools_full;
    effect_spawns_.clear();
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    const uint32_t attacker = r.attacker ? Attacker() : 0;
    const uint32_t hit = HitOf(r.damage, attacker);
    EXPECT_EQ(Call<uint32_t>(sym::GroundTurret_OnHit, hit, 0u, work_), r.destroyed ? 0u : 1u);
    if (!r.destroyed) {
      // 84 - 83 leaves 1, one short of destruction; a strength of 0 is not lowered further.
      EXPECT_EQ(SignedWork(gt::kStrength), r.strength > 0 ? r.strength - r.damage : r.strength);
      EXPECT_TRUE(effect_spawns_.empty());
      EXPECT_EQ(Enlisted(), 0u);
      continue;
    }
    // The killer's details are copied from the attacker's words at 20, 164 and 176, or are 0 when
    // there is no attacker.
    EXPECT_EQ(WorkWord(gt::kKillerWord), attacker ? 0x1000u + 20 : 0u);
    EXPECT_EQ(WorkWord(gt::kKiller), attacker);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), attacker ? 0x1000u + 164 : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), attacker ? 0x1000u + 176 : 0u);
    const auto sound = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].r[0], 5u);
    EXPECT_EQ(sound[0].r[1], 93u);
    EXPECT_EQ(sound[0].r[2], 40u);
    EXPECT_EQ(sound[0].r[3], 32u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[2], 470u);

    const auto particles = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(particles.size(), 4u);
    for (const EffectSpawn& s : particles) {
      EXPECT_EQ(s.kind, 0u);
      EXPECT_EQ(s.depth, 52);
      EXPECT_EQ(s.x, 80 * kPx);
    }
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].kind, 7u);
    // The first piece is shifted four pixels both ways; the second starts at the turret's own x.
    EXPECT_EQ(pieces[0].x, 84 * kPx);
    EXPECT_EQ(pieces[0].y, 124 * kPx);
    EXPECT_EQ(pieces[1].kind, 9u);
    EXPECT_EQ(pieces[2].kind, 4u);
    EXPECT_EQ(pieces[3].kind, 4u);
    for (const EffectSpawn& s : pieces) EXPECT_EQ(s.depth, 53);
    EXPECT_EQ(pieces[1].x, 80 * kPx);

    // The routine draws five times: one angle for the flash, then a speed and an angle for each of
    // two pieces.
    uint32_t seed = kSeed;
    const uint32_t s = Step(seed);
    const uint32_t u0 = Step(seed), v0 = Step(seed), u1 = Step(seed), v1 = Step(seed);
    // Also checked with full pools: the draws are made even when no piece can use them, so the
    // random sequence does not depend on free room.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    if (!r.pools_full) {
      EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 8u);
      EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 3u);
      const uint32_t flash = pieces[1].record;
      // The remainder of 9 less 4 gives -4 to 4, a nearly straight course; masking with 511 stores
      // -4 as 508.
      const int32_t a = static_cast<int32_t>(s % 9) - 4;
      EXPECT_EQ(Peek<uint32_t>(flash + 104), 8u);
      EXPECT_EQ(Peek<uint32_t>(flash + 108), static_cast<uint32_t>(a) & 511);
      // The angle plus 128, a quarter of the 512-step circle, turns the sine into the cosine for
      // the y speed.
      EXPECT_EQ(Peek<int32_t>(flash + 40), 8 * GameSine(static_cast<uint32_t>(a + 128)));
      EXPECT_EQ(Peek<int32_t>(flash + 36), 8 * GameSine(static_cast<uint32_t>(a)));
      EXPECT_EQ(Peek<uint32_t>(flash + 100), 8u);
      const uint32_t us[] = {u0, u1}, vs[] = {v0, v1};
      for (uint32_t j = 0; j < 2; ++j) {
        const uint32_t e = pieces[2 + j].record;
        // Speeds run from 12 to 16, and the angle below from -128 to 128, half a circle.
        const int32_t speed = 16 - static_cast<int32_t>(us[j] % 5);
        const int32_t b = static_cast<int32_t>(vs[j] % 257) - 128;
        EXPECT_EQ(Peek<int32_t>(e + 104), speed);
        EXPECT_EQ(Peek<uint32_t>(e + 108), static_cast<uint32_t>(b) & 511);
        EXPECT_EQ(Peek<int32_t>(e + 36), speed * GameSine(static_cast<uint32_t>(b)));
        EXPECT_EQ(Peek<int32_t>(e + 40), speed * GameSine(static_cast<uint32_t>(b + 128)));
        EXPECT_EQ(Peek<uint32_t>(e + 140), 96u);
        EXPECT_EQ(Peek<uint32_t>(e + 100), 10u);
        EXPECT_EQ(Peek<uint32_t>(e + 112), j + 2);
        EXPECT_EQ(Peek<uint32_t>(e + 144), 3u);
      }
    }
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), 1u);
    // The killer's details go to the second piece, and the call is made in the full-pools row as
    // well.
    EXPECT_EQ(target[0].r[0], pieces[1].record);
    EXPECT_EQ(target[0].r[1], 7u);
    EXPECT_EQ(target[0].r[2], WorkWord(gt::kKillerWord));
    EXPECT_EQ(target[0].r[3], attacker);
    EXPECT_EQ(target[0].r[4], Peek<uint32_t>(object_ + 2328));
    EXPECT_EQ(target[0].r[5], Peek<uint32_t>(object_ + 2332));

    const auto blast = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_EQ(blast[0].kind, 10u);
    EXPECT_EQ(blast[0].depth, 100);
    EXPECT_EQ(blast[0].kind_word, 10u);
    EXPECT_EQ(blast[0].number_word, 100u);
    if (blast[0].record) {
      // The layer is a single byte in this record but a whole word in the closing effect.
      EXPECT_EQ(*HostOf(blast[0].record + 24), 3u);
    }

    // The hit target is switched off, so the destroyed turret cannot be hit again.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    const auto closing = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(closing.size(), r.closing_effect ? 1u : 0u);
    if (r.closing_effect) {
      EXPECT_EQ(closing[0].kind, 2u);
      EXPECT_EQ(closing[0].depth, 101);
      EXPECT_EQ(closing[0].kind_word, 2u);
      EXPECT_EQ(closing[0].number_word, 101u);
      if (closing[0].record) {
        EXPECT_EQ(Peek<uint32_t>(closing[0].record + 16), 3u);
      }
    }
    EXPECT_EQ(Enlisted(), 1u);
  }
}

TEST_F(TurretTest, GroundTurretDrawsItsShadowAndBodyFrame) {
  GuestContext c = Guest();
  GameBlock::Current(c).view_x() = 3 * kPx + 0x8000;  // whole pixels, dropped toward zero
  GameBlock::Current(c).view_y() = -2 * kPx - 0x8000;
  // The offsets are pairs of signed bytes, x then y, two bytes per picture; picture 17 starts at
  // byte 34.
  Poke<int8_t>(Addr(sym::GroundTurretBodyOffsets) + 2 * 17, -3);
  Poke<int8_t>(Addr(sym::GroundTurretBodyOffsets) + 2 * 17 + 1, 5);
  SetPosition(40 * kPx, 60 * kPx);
  SetWorkWord(gt::kFrame, 17);
  SetWorkWord(gt::kColour, kHitFlashColour);
  Poke<int32_t>(object_ + 168, 120);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::GroundTurret_Draw, object_);
  // Just the shadow adds to the tally, and the body does not.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 11681u);
  // The view counts as 3 and -2 whole pixels. The shadow lies 12 right and 12 up of the turret,
  // which gives x 49 and y 50.
  EXPECT_EQ(drawn_[0].x, (40 + 12 - 3) * kPx);
  EXPECT_EQ(drawn_[0].y, (60 - (-2 + 12)) * kPx);
  // One layer below the body, so the shadow stays under it.
  EXPECT_EQ(drawn_[0].layer, 119u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  EXPECT_EQ(drawn_[1].id, 11649u + 17);
  // The table's -3 and the view's 3 both come off x, giving 34; y is 60 + 5 + 2 = 67.
  EXPECT_EQ(drawn_[1].x, (40 - 3 - 3) * kPx);
  EXPECT_EQ(drawn_[1].y, (60 + 5 + 2) * kPx);
  EXPECT_EQ(drawn_[1].layer, 120u);
  EXPECT_EQ(Colour(drawn_[1]), kHitFlashColour);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
}

// ---- [turret crawler] ------------------------------------------------------

TEST_F(TurretTest, TurretCrawlerInitSetsUpByModeAndPlayerState) {
  struct Row {
    uint32_t mode, state;
    uint32_t strength;
    CodeSymbol fire;
  };
  // The strength is 84 in the three playing modes and 0 in mode 3, which also gets no firing
  // routine.
  const Row rows[] = {
      {0, 1, 84, sym::TurretCrawler_AltMotionMode0},
      {1, 0, 84, sym::TurretCrawler_AltMotionMode1},
      {2, 1, 84, sym::TurretCrawler_AltMotionMode2},
      {2, 0, 84, sym::TurretCrawler_AltMotionMode2},
      {3, 1, 0, sym::ScriptInterpreter},
  };
  SetWord(sym::DifficultyLevel, 40);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.state);
    SetPlayerState(r.state);
    Poke<int32_t>(object_ + 100, 3);
    // Kind 40 is a crawler on its own course, so the spawn variant chooses its layer; kind 87 is
    // the carried one tested below.
    Poke<uint32_t>(object_ + 4, 40);
    Poke<int32_t>(object_ + 32, 50 * kPx);
    Poke<int32_t>(object_ + 36, 70 * kPx);
    Poke<uint32_t>(object_ + 72, 0);
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    Init(sym::TurretCrawler_Init, r.mode);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(WorkWord(0), object_);
    ExpectHitTarget(WorkWord(tc::kTarget), sym::TurretCrawler_OnHit, 0, 1, 18);
    EXPECT_EQ(WorkWord(tc::kSpawnKind), 40u);
    EXPECT_EQ(WorkWord(tc::kLayer), 2u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 120);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::TurretCrawler_AnimEvent));
    EXPECT_EQ(SignedWork(tc::kSpeed), 6);
    EXPECT_EQ(WorkWord(tc::kDirection), 136u);
    // The gun starts out pointing along the script's course.
    EXPECT_EQ(WorkWord(tc::kGunAngle), 136u);
    EXPECT_EQ(SignedWork(tc::kGunX), 50 * kPx);
    EXPECT_EQ(SignedWork(tc::kGunY), 74 * kPx);
    EXPECT_EQ(WorkWord(tc::kGunTurnDelay), 1u);
    EXPECT_EQ(WorkWord(tc::kGunTurnPeriod), 1u);
    EXPECT_EQ(WorkWord(tc::kTrackPeriod), 2u);
    uint32_t seed = kSeed;
    int32_t delay = 0;
    // A draw of 0 gives a first delay of 70 in mode 0 and 41 in mode 1, so crawlers that appear
    // together do not fire in step.
    if (r.mode == 0) delay = static_cast<int32_t>(Draw(seed, 15)) - 10 + 80;
    if (r.mode == 1 || r.mode == 2) delay = static_cast<int32_t>(Draw(seed, 15)) - 7 + 48;
    // In mode 2 with the byte clear a second draw replaces the first result. The first draw is
    // still made, so the seed moves on twice.
    if (r.mode == 2 && r.state == 0) delay = static_cast<int32_t>(Draw(seed, 15)) + 64;
    EXPECT_EQ(SignedWork(tc::kFireDelay), delay);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(WorkWord(tc::kStrength), r.strength);
    // The hull's strength is kept apart from the turret's and comes into play once the turret is
    // lost.
    EXPECT_EQ(WorkWord(tc::kHull), r.mode < 3 ? 80u : 0u);
    EXPECT_EQ(WorkWord(tc::kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.fire) : 0u);
    ExpectSlots(sym::TurretCrawler_Update, sym::TurretCrawler_Draw, sym::TurretCrawler_OnRelease);
  }
}

TEST_F(TurretTest, TheCarriedCrawlerTakesItsScriptAndCarrier) {
  const uint32_t scripts = Addr(sym::TurretCrawlerScripts);
  // Numbered entries, so the script pointer found in the object tells which table entry was taken.
  for (uint32_t k = 0; k < 12; ++k) Poke<uint32_t>(scripts + 4 * k, 0x8100 + k);
  struct Row {
    uint32_t script;
    bool starts;
  };
  // 11 is the last of the twelve scripts. 12 lies just past the table and 0xFFFFFFFF is -1, so the
  // range check has to reject both ends.
  for (const Row& r : {Row{3, true}, Row{11, true}, Row{12, false}, Row{0xFFFFFFFF, false}}) {
    SCOPED_TRACE(r.script);
    Poke<uint32_t>(object_ + 4, 87);
    Poke<int32_t>(object_ + 100, 3);
    // Markers: if no script starts, 0x7700 and the 9 below must survive untouched.
    Poke<uint32_t>(object_ + 52, 0x7700);
    Poke<uint32_t>(object_ + 56, 9);
    Poke<uint32_t>(object_ + 96, 0);
    Poke<uint32_t>(object_ + 76, 0);
    Poke<uint32_t>(object_ + 132, r.script);
    Poke<uint32_t>(object_ + 136, 0x6600);
    ClearCalls();
    Init(sym::TurretCrawler_Init, 0);
    // The variant is 3 again, which gave a crawler on its own course layer 2 at depth 120; being
    // carried overrides it with layer 1 at 90.
    EXPECT_EQ(WorkWord(tc::kLayer), 1u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 90);
    EXPECT_EQ(WorkWord(tc::kCarrier), 0x6600u);
    // A script number past the table starts no script.
    EXPECT_EQ(Peek<uint32_t>(object_ + 52), r.starts ? 0x8100 + r.script : 0x7700u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 56), r.starts ? 0u : 9u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), r.starts ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), r.starts ? Addr(sym::TurretCrawler_AnimEvent) : 0u);
    EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), r.starts ? 1u : 0u);
    // A rejected script does not stop the init: the crawler still gets its update, just with no
    // course.
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TurretCrawler_Update));
  }
}

TEST_F(TurretTest, TurretCrawlerScriptEventsSteerAndSwitchTheTarget) {
  struct Row {
    uint32_t event;
    int32_t speed;
    int32_t angle;
    int32_t speed_after;
    uint32_t hittable;
  };
  const uint32_t entry = GiveTarget(tc::kTarget);
  // The rows share one target, so their order matters: event 5 switches it off, the following
  // event 0 leaves it off, and event 4 switches it on again.
  for (const Row& r : {Row{0, 5, 100, 5, 1}, Row{0, 5, 511, 5, 1}, Row{0, 5, 512, 0, 1}, Row{3, 7, 20, 7, 1},
                       Row{5, 7, 20, 7, 0}, Row{0, 7, 20, 7, 0}, Row{4, 7, -3, 7, 1}}) {
    SCOPED_TRACE(r.angle);
    EXPECT_EQ(Call<uint32_t>(sym::TurretCrawler_AnimEvent, r.event, r.speed, r.angle, 0u, object_), 1u);
    // The events tried here store both speed and angle. An angle of 512 is past the circle and
    // stops the crawler, while 511 still moves it.
    EXPECT_EQ(SignedWork(tc::kSpeed), r.speed_after);
    EXPECT_EQ(SignedWork(tc::kDirection), r.angle);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), r.hittable);
  }
}

TEST_F(TurretTest, TurretCrawlerMovesTurnsItsGunAndRunsItsTrack) {
  // The carrier pair is an x and a y step, added on top of the crawler's own movement in each
  // frame.
  const uint32_t carrier = Words({static_cast<uint32_t>(2 * kPx), static_cast<uint32_t>(-kPx)});
  struct Row {
    const char* name;
    uint32_t kind, carrier;
    int32_t speed;
    int32_t dx, dy;  // the carrier's share
  };
  const Row rows[] = {
      {"own course", 40, carrier, 3, 0, 0},
      {"carried", 87, carrier, 3, 2 * kPx, -kPx},
      {"carried, standing", 87, carrier, 0, 2 * kPx, -kPx},
      {"carried without a carrier pair", 87, 0, 3, 0, 0},
  };
  aim_ = 300;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GiveTarget(tc::kTarget);
    SetWorkWord(tc::kSpawnKind, r.kind);
    SetWorkWord(tc::kCarrier, r.carrier);
    SetWorkWord(tc::kSpeed, static_cast<uint32_t>(r.speed));
    SetWorkWord(tc::kDirection, 40);
    SetWorkWord(tc::kLayer, 1);
    // Ten short of the aim at 300, so the last turn has to be cut from 4 to 2.
    SetWorkWord(tc::kGunAngle, 290);
    SetWorkWord(tc::kGunTurnDelay, 1);
    SetWorkWord(tc::kGunTurnPeriod, 1);
    SetWorkWord(tc::kTrackDelay, 0);
    SetWorkWord(tc::kTrackPeriod, 2);
    SetWorkWord(tc::kTrackFrame, 0);
    SetPosition(100 * kPx, 100 * kPx);
    ClearCalls();
    std::vector<uint32_t> gun, track;
    for (int frame = 0; frame < 18; ++frame) {
      Call(sym::TurretCrawler_Update, object_);
      gun.push_back(WorkWord(tc::kGunAngle));
      track.push_back(WorkWord(tc::kTrackFrame));
    }
    // The scroll double moves nothing, so the 18 steps add up exactly. A carried crawler whose
    // carrier word is 0 moves by its own course alone.
    EXPECT_EQ(SignedWork(tc::kX), 100 * kPx + 18 * (r.speed * GameSine(40) + r.dx));
    EXPECT_EQ(SignedWork(tc::kY), 100 * kPx + 18 * (r.speed * GameSine(168) + r.dy));
    EXPECT_EQ(SignedWork(tc::kGunX), SignedWork(tc::kX));
    // The gun follows the moved body in the same frame, four pixels above it.
    EXPECT_EQ(SignedWork(tc::kGunY), SignedWork(tc::kY) - 4 * kPx);
    EXPECT_EQ(CallsOf(sym::ApplyLayerScroll).size(), 18u);
    // The gun turns by 4 every second frame and stops at the aim.
    EXPECT_EQ(gun, (std::vector<uint32_t>{290, 294, 294, 298, 298, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300,
                                          300, 300, 300}));
    // The aim is asked for only in the frames where a turn is due, half of the 18, even after the
    // gun has settled.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 9u);
    if (r.speed == 0) {
      // The track stands still with the crawler, even when the carrier moves it.
      EXPECT_EQ(track, std::vector<uint32_t>(18, 0));
    } else {
      // The zero delay advances the track at once; a period of 2 then holds each picture for three
      // frames, and after picture 5 it returns to 0.
      EXPECT_EQ(track, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 0, 0, 0}));
    }
  }
}

TEST_F(TurretTest, TurretCrawlerBlinksOnlyWithoutItsTurretAndLeavesOnceSeen) {
  struct Row {
    const char* name;
    uint32_t turret_lost;
    int32_t strength;
    int32_t x;
    uint32_t seen;
    uint32_t colour;
    bool leaves;
  };
  // Low strength shows only once the turret is gone: 10 of 80 stays plain with the turret, while
  // 19 without it is under the quarter of 20 and blinks.
  const Row rows[] = {
      {"turret standing", 0, 10, 100 * kPx, 0, kPartColour, false},
      {"turret lost", 1, 19, 100 * kPx, 0, kLowHealthColour, false},
      {"turret lost, a quarter", 1, 20, 100 * kPx, 0, kPartColour, false},
      {"right edge inside", 0, 84, 296 * kPx - 1, 1, kPartColour, false},
      {"right edge, seen", 0, 84, 296 * kPx, 1, kPartColour, true},
      {"left edge, not seen", 0, 84, -56 * kPx, 0, kPartColour, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const uint32_t entry = GiveTarget(tc::kTarget);
    SetWorkWord(tc::kTurretLost, r.turret_lost);
    SetWorkWord(tc::kStrength, static_cast<uint32_t>(r.strength));
    SetWorkWord(tc::kMax, 80);
    SetWorkWord(tc::kSeen, r.seen);
    // Without speed the crawler stays exactly on the edge being tested.
    SetWorkWord(tc::kSpeed, 0);
    SetWorkWord(tc::kGunTurnDelay, 5);
    // A marker: if the update goes on to place the gun, this becomes the body's x.
    SetWorkWord(tc::kGunX, 0);
    SetWord(sym::StageFrameCounter, 0);
    SetPosition(r.x, 100 * kPx);
    ClearCalls();
    Call(sym::TurretCrawler_Update, object_);
    EXPECT_EQ(WorkWord(tc::kColour), r.colour);
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), r.leaves ? 0u : 1u);
    // Leaving ends the update before the gun moves.
    EXPECT_EQ(SignedWork(tc::kGunX), r.leaves ? 0 : r.x);
  }
}

// The delay restarts in each row, fired or not. Modes 0 and 1 use the crawler's own shot, mode 2
// the checked routine. With the byte set mode 2 fires a pair at -10 and -8, with it clear a single
// shot at -20.
TEST_F(TurretTest, TurretCrawlerFiringByMode) {
  struct Row {
    const char* name;
    CodeSymbol routine;
    uint32_t state, special, hold_b, inside, clear;
    int32_t gun_y;
    bool draw_zero;
    std::vector<int32_t> speeds;  // the shots fired
    bool checked;                 // through the checked firing routine (else the crawler's shot)
    uint32_t angle;
    int32_t delay;  // the fire delay after the call
  };
  // The level is 48: 53 - 9, 136 - 24. The gun angle is 116 (120 for mode 2).
  const std::vector<Row> rows = {
      {"mode 0", sym::TurretCrawler_AltMotionMode0, 1, 0, 0, 1, 1, 192 * kPx, false, {4}, false, 116, 112},
      {"mode 0 too high", sym::TurretCrawler_AltMotionMode0, 1, 0, 0, 1, 1, 192 * kPx - 1, false, {}, false, 0, 112},
      {"mode 0 calm", sym::TurretCrawler_AltMotionMode0, 0, 0, 0, 1, 1, 200 * kPx, true, {-1}, false, 116, 112},
      {"mode 0 calm, no luck", sym::TurretCrawler_AltMotionMode0, 0, 0, 0, 1, 1, 200 * kPx, false, {}, false, 0, 112},
      {"mode 0 held", sym::TurretCrawler_AltMotionMode0, 1, 2, 0, 1, 1, 200 * kPx, false, {}, false, 0, 112},
      {"mode 0, other hold word",
       sym::TurretCrawler_AltMotionMode0,
       1,
       0,
       1,
       1,
       1,
       200 * kPx,
       false,
       {4},
       false,
       116,
       112},
      {"mode 1", sym::TurretCrawler_AltMotionMode1, 1, 0, 0, 1, 1, 180 * kPx, false, {-10}, false, 128, 44},
      {"mode 1 near", sym::TurretCrawler_AltMotionMode1, 1, 0, 0, 1, 0, 180 * kPx, false, {}, false, 0, 44},
      {"mode 1 calm", sym::TurretCrawler_AltMotionMode1, 0, 0, 0, 1, 1, 180 * kPx, true, {-10}, false, 128, 44},
      {"mode 1 held", sym::TurretCrawler_AltMotionMode1, 1, 2, 0, 1, 1, 180 * kPx, false, {}, false, 0, 44},
      {"mode 2", sym::TurretCrawler_AltMotionMode2, 1, 0, 0, 1, 1, 10 * kPx, false, {-10, -8}, true, 128, 44},
      {"mode 2 outside", sym::TurretCrawler_AltMotionMode2, 1, 0, 0, 0, 1, 10 * kPx, false, {}, true, 0, 44},
      {"mode 2 calm", sym::TurretCrawler_AltMotionMode2, 0, 0, 0, 1, 1, 10 * kPx, true, {-20}, true, 128, 53},
      {"mode 2 held by the other word",
       sym::TurretCrawler_AltMotionMode2,
       1,
       0,
       1,
       1,
       1,
       10 * kPx,
       false,
       {},
       true,
       0,
       44},
      {"mode 2 calm, held", sym::TurretCrawler_AltMotionMode2, 0, 2, 0, 1, 1, 10 * kPx, false, {}, true, 0, 53},
  };
  SetWord(sym::DifficultyLevel, 48);
  SetWorkWord(tc::kGunX, 30 * kPx);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GiveTarget(tc::kTarget);
    SetPlayerState(r.state);
    // A value of 2 here holds fire in the rows of all three modes that set it. The second hold
    // word stops mode 2 but not mode 0.
    SetWord(sym::SpecialPhaseWord, r.special);
    SetWord(sym::ShotHoldWordB, r.hold_b);
    inside_ = r.inside;
    clear_ = r.clear;
    // The height limit is tested against the gun's y: in mode 0 a gun at 192 pixels fires and one
    // a fraction higher does not.
    SetWorkWord(tc::kGunY, static_cast<uint32_t>(r.gun_y));
    SetWorkWord(tc::kFireDelay, 0);
    const uint32_t routine = Addr(r.routine);
    const uint32_t chance = routine == Addr(sym::TurretCrawler_AltMotionMode0)   ? 5
                            : routine == Addr(sym::TurretCrawler_AltMotionMode1) ? 4
                                                                                 : 3;
    // Rows with the byte set get a seed that would lose the draw, so their shots prove that the
    // chance is not consulted there.
    const uint32_t seed = SeedDrawing(chance, r.draw_zero);
    // The shot angle is not the raw gun angle in each mode: 116 stays 116 in mode 0 but becomes
    // 128 in mode 1, and 120 becomes 128 in mode 2.
    SetWorkWord(tc::kGunAngle, chance == 3 ? 120 : 116);
    SetWord(sym::RandomSeed, seed);
    ClearCalls();
    Call(r.routine, object_);
    // At level 48 mode 1 waits 53 - 9 = 44 frames and mode 0 waits 136 - 24 = 112, while mode 2
    // with the byte clear keeps the full 53.
    EXPECT_EQ(SignedWork(tc::kFireDelay), r.delay);
    const auto checked = CallsOf(sym::FireEnemyBulletChecked);
    const auto bullets = CallsOf(sym::AllocBullet);
    const auto& shots = r.checked ? checked : bullets;
    // The other firing path must stay unused, or a mode could fire twice unnoticed.
    EXPECT_EQ((r.checked ? bullets : checked).size(), 0u);
    ASSERT_EQ(shots.size(), r.speeds.size());
    for (size_t k = 0; k < shots.size(); ++k) {
      const int base = r.checked ? 1 : 0;  // the checked routine takes the shooter first
      if (r.checked) {
        EXPECT_EQ(shots[k].r[0], object_);
      }
      EXPECT_EQ(shots[k].r[base], 15u);
      EXPECT_EQ(static_cast<int32_t>(shots[k].r[base + 1]), 30 * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[k].r[base + 2]), r.gun_y);
      EXPECT_EQ(static_cast<int32_t>(shots[k].r[base + 3]), r.speeds[k]);
      EXPECT_EQ(shots[k].r[base + 4], r.angle);
    }
  }
}

// Losing the turret or having the target off ends the routine before the timer is touched. The
// delay stays at 0 here, unlike a held shot, which restarts it.
TEST_F(TurretTest, TurretCrawlerHoldsFireWithoutItsTurretOrTarget) {
  for (const uint32_t lost : {1u, 0u}) {
    const uint32_t entry = GiveTarget(tc::kTarget);
    if (lost == 0) Poke<uint32_t>(entry + 8, 0);
    SetWorkWord(tc::kTurretLost, lost);
    SetWorkWord(tc::kFireDelay, 0);
    // Low enough on the screen to pass the height limits, so they cannot be what holds the shot.
    SetWorkWord(tc::kGunY, 250 * kPx);
    for (CodeSymbol routine :
         {sym::TurretCrawler_AltMotionMode0, sym::TurretCrawler_AltMotionMode1, sym::TurretCrawler_AltMotionMode2}) {
      ClearCalls();
      Call(routine, object_);
      EXPECT_EQ(WorkWord(tc::kFireDelay), 0u);
      EXPECT_EQ(CallsOf(sym::AllocBullet).size() + CallsOf(sym::FireEnemyBulletChecked).size(), 0u);
    }
  }
}

// Two stages in one hit routine: the first kill trades the turret for the hull and keeps the
// object alive, the second destroys it. The same target and work area carry over from one stage to
// the next, so the order of the calls matters.
TEST_F(TurretTest, TurretCrawlerLosesItsTurretThenItsHull) {
  struct Row {
    const char* name;
    uint32_t kind, carrier, mode;
    bool chained;  // an attacker with a chain word
    bool pools_full;
  };
  // Kind 87 comes with a carrier word, which has to reach the effects; the rows with kind 40 pass
  // 0 on.
  const Row rows[] = {
      {"own course", 40, 0, 0, true, false},
      {"carried", 87, 0x6600, 0, true, false},
      {"carried, chained kill in mode 1", 87, 0x6600, 1, true, false},
      {"mode 1 without an attacker", 40, 0, 1, false, false},
      {"full pools", 87, 0x6600, 0, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetGameWord(84, r.mode);
    const uint32_t entry = GiveTarget(tc::kTarget);
    const uint32_t box = Peek<uint32_t>(entry + 28);
    SetWorkWord(0, object_);
    SetWorkWord(tc::kSpawnKind, r.kind);
    SetWorkWord(tc::kCarrier, r.carrier);
    SetWorkWord(tc::kStrength, 84);
    SetWorkWord(tc::kHull, 80);
    SetWorkWord(tc::kMax, 84);
    SetWorkWord(tc::kTurretLost, 0);
    SetWorkWord(tc::kLayer, 2);
    SetWorkWord(tc::kLinkKey, 0);
    SetPosition(80 * kPx, 120 * kPx);
    SetWorkWord(tc::kGunX, 80 * kPx);
    SetWorkWord(tc::kGunY, 116 * kPx);
    Poke<int32_t>(object_ + 168, 100);  // P = 100 + 2
    Poke<int32_t>(object_ + 184, 2);
    // P and D are both 102 here. The first stage is expected at P + 3 for its pieces and P + 1 for
    // its particles, the hull's pieces at P + 2, the mark at D - 2 and the explosion at D - 1.
    Poke<int32_t>(object_ + 172, -1);  // D = P
    spawners_full_ = r.pools_full;
    const uint32_t attacker = r.chained ? Attacker() : 0;

    // The exact strength: the turret goes, the hull starts at 80 all the same.
    effect_spawns_.clear();
    link_block_.clear();
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    // The return value stays 1, since the crawler itself has survived the loss of its turret.
    EXPECT_EQ(Call<uint32_t>(sym::TurretCrawler_OnHit, HitOf(84, attacker), box + 24, work_), 1u);
    EXPECT_EQ(WorkWord(tc::kStrength), 80u);
    // The box keeps its own copy of the strength, which must change together with the work word.
    EXPECT_EQ(Peek<uint32_t>(box + 48), 80u);
    EXPECT_EQ(WorkWord(tc::kTurretLost), 1u);
    // The maximum drops too, so the blink is now measured against a quarter of 80 and not of 84.
    EXPECT_EQ(WorkWord(tc::kMax), 80u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).at(0).r[2], 160u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).at(0).r[1], 90u);
    const auto first = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(first.size(), 3u);
    const uint32_t kinds[] = {4, 7, 0};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(first[k].kind, kinds[k]);
      EXPECT_EQ(first[k].depth, 105);
      EXPECT_EQ(first[k].x, 80 * kPx);
      // Two pixels above the gun at 116, as these pieces come from the turret and not from the
      // hull.
      EXPECT_EQ(first[k].y, 114 * kPx);
    }
    const auto particles = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(particles.size(), 4u);
    EXPECT_EQ(particles[0].depth, 103);
    EXPECT_EQ(particles[0].y, 116 * kPx);
    uint32_t seed = kSeed;
    // Each piece gets a direction in steps of 8 on the 512-step circle. Both draws are made with
    // full pools as well.
    const uint32_t a1 = Draw(seed, 63) * 8, a2 = Draw(seed, 63) * 8;
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocities.size(), 2u);
    EXPECT_EQ(velocities[0].r[0], first[1].record);
    EXPECT_EQ(velocities[0].r[1], 12u);
    EXPECT_EQ(velocities[0].r[2], a1);
    EXPECT_EQ(velocities[1].r[0], first[2].record);
    EXPECT_EQ(velocities[1].r[2], a2);
    if (!r.pools_full) {
      EXPECT_EQ(Peek<uint32_t>(first[0].record + 140), 112u);
      EXPECT_EQ(Peek<uint32_t>(first[0].record + 100), 2u);
      EXPECT_EQ(Peek<uint32_t>(first[1].record + 112), 2u);
      for (const EffectSpawn& s : first) EXPECT_EQ(Peek<uint32_t>(s.record + 144), 2u);
    }
    // The link is tied to the address of the crawler's position, so whatever it attaches follows
    // the hull. Its last word is P - 1 = 101.
    EXPECT_EQ(link_block_, (std::vector<uint32_t>{0, 0, 0, work_ + 4, 0, 0xC0000, 101}));
    // The returned key has to be kept in the work area.
    EXPECT_EQ(WorkWord(tc::kLinkKey), 0x2Bu);
    EXPECT_EQ(Enlisted(), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);

    // The hull.
    EXPECT_EQ(Call<uint32_t>(sym::TurretCrawler_OnHit, HitOf(79, attacker), box + 24, work_), 1u);
    effect_spawns_.clear();
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::TurretCrawler_OnHit, HitOf(5, attacker), box + 24, work_), 0u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).at(0).r[1], 93u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).at(0).r[2], 380u);
    const auto hull = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(hull.size(), 2u);
    EXPECT_EQ(hull[0].kind, 8u);
    EXPECT_EQ(hull[1].kind, 4u);
    EXPECT_EQ(hull[0].depth, 104);
    // Measured from the hull's own y of 120 this time, not from the gun.
    EXPECT_EQ(hull[0].y, 118 * kPx);
    seed = kSeed;
    // A draw below 8 less 4 gives a drift of -4 to 3, close to angle 0, while the second piece may
    // fly off in any direction.
    const int32_t drift = static_cast<int32_t>(Draw(seed, 8)) - 4;
    const uint32_t a3 = Draw(seed, 63) * 8;
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const auto hull_velocities = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(hull_velocities.size(), 2u);
    EXPECT_EQ(hull_velocities[0].r[1], 4u);
    EXPECT_EQ(static_cast<int32_t>(hull_velocities[0].r[2]), drift);
    EXPECT_EQ(hull_velocities[1].r[2], a3);
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), 1u);
    // The killer's details go to the first hull piece; the loss of the turret set no target.
    EXPECT_EQ(target[0].r[0], hull[0].record);
    EXPECT_EQ(target[0].r[3], attacker);
    if (!r.pools_full) {
      EXPECT_EQ(Peek<uint32_t>(hull[1].record + 140), 96u);
      EXPECT_EQ(Peek<uint32_t>(hull[1].record + 112), 2u);
    }
    const auto mark = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0].kind, 15u);
    EXPECT_EQ(mark[0].depth, 100);
    if (mark[0].record) {
      EXPECT_EQ(*HostOf(mark[0].record + 24), 2u);
      // The carrier is handed on to the mark and, further down, to the explosion; it is 0 for a
      // crawler on its own course.
      EXPECT_EQ(Peek<uint32_t>(mark[0].record + 36), r.carrier);
    }
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    const auto explosion = SpawnsOf(sym::SpawnEffect);
    // As with the ground turret, a mode 1 kill by an attacker leaves out the explosion.
    const bool explodes = r.mode != 1 || !r.chained;
    ASSERT_EQ(explosion.size(), explodes ? 1u : 0u);
    if (explodes) {
      EXPECT_EQ(explosion[0].depth, 101);
      if (explosion[0].record) {
        EXPECT_EQ(Peek<uint32_t>(explosion[0].record + 16), 2u);
        EXPECT_EQ(Peek<uint32_t>(explosion[0].record + 176), r.carrier);
      }
    }
    EXPECT_EQ(Enlisted(), 1u);
  }
}

TEST_F(TurretTest, TurretCrawlerDrawsShadowHullAndTurret) {
  GuestContext c = Guest();
  GameBlock::Current(c).view_x() = 3 * kPx;
  GameBlock::Current(c).view_y() = 5 * kPx;
  // Direction 100 is direction index 6; track frame 4 makes hull frame 40.
  Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 12, 2);
  // Direction 100 falls into sixteenth-step index 6, so the shadow's and turret's pairs start at
  // byte 12. A direction has six track pictures, so the hull frame is 6 * 6 + 4 = 40 and its pair
  // starts at byte 80.
  Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 13, -1);
  Poke<int8_t>(Addr(sym::TurretCrawlerHullOffsets) + 80, -4);
  Poke<int8_t>(Addr(sym::TurretCrawlerHullOffsets) + 81, 6);
  Poke<int8_t>(Addr(sym::TurretCrawlerTurretOffsets) + 12, 1);
  Poke<int8_t>(Addr(sym::TurretCrawlerTurretOffsets) + 13, 2);
  SetPosition(40 * kPx, 60 * kPx);
  SetWorkWord(tc::kGunX, 40 * kPx);
  SetWorkWord(tc::kGunY, 56 * kPx);
  SetWorkWord(tc::kDirection, 100);
  SetWorkWord(tc::kTrackFrame, 4);
  SetWorkWord(tc::kColour, kLowHealthColour);
  Poke<int32_t>(object_ + 168, 120);
  // Added to the depth of 120: the hull draws at 121 and its shadow one below, at 120.
  Poke<int32_t>(object_ + 184, 1);
  for (const uint32_t lost : {0u, 1u}) {
    SCOPED_TRACE(lost);
    SetWorkWord(tc::kTurretLost, lost);
    drawn_.clear();
    Call(sym::TurretCrawler_Draw, object_);
    ASSERT_EQ(drawn_.size(), lost ? 2u : 3u);
    EXPECT_EQ(drawn_[0].id, 15721u + 6);
    // The table's 2, less the view's 3, plus a shift of 4 gives 43; y comes to 60 - 1 - 5 - 4 =
    // 50.
    EXPECT_EQ(drawn_[0].x, (40 + 2 - 3 + 4) * kPx);
    EXPECT_EQ(drawn_[0].y, (60 - 1 - 5 - 4) * kPx);
    EXPECT_EQ(drawn_[0].layer, 120u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(drawn_[1].id, 11457u + 40);
    EXPECT_EQ(drawn_[1].x, (40 - 4 - 3) * kPx);
    EXPECT_EQ(drawn_[1].y, (60 + 6 - 5) * kPx);
    EXPECT_EQ(drawn_[1].layer, 121u);
    EXPECT_EQ(Colour(drawn_[1]), kLowHealthColour);
    // Without the turret the list ends after the hull, and there is no third sprite to look at.
    if (lost) continue;
    EXPECT_EQ(drawn_[2].id, 11425u + 6);
    EXPECT_EQ(drawn_[2].x, (40 + 1 - 3) * kPx);
    // Placed by the gun's y of 56 and not the body's 60: 56 + 2 - 5 = 53.
    EXPECT_EQ(drawn_[2].y, (56 + 2 - 5) * kPx);
    EXPECT_EQ(Colour(drawn_[2]), kLowHealthColour);
  }
}

// ---- [libraries] -----------------------------------------------------------

class TurretBuildTest : public testing::WithParamInterface<const BuildDescriptor*>, public TurretTest {
 protected:
  TurretBuildTest() : TurretTest(*GetParam()) {}
  // True for the builds that read the player-state byte; the others must act as if it were set.
  bool Base() const { return GetParam()->player_state_fire_rules; }
};

// The byte is clear throughout, so each difference between the builds comes from whether they look
// at it.
TEST_P(TurretBuildTest, OnlyTheBaseLibraryReadsThePlayerStateByte) {
  SetPlayerState(0);
  // At level 0 the level takes nothing off the pauses, so the plain numbers appear.
  SetWord(sym::DifficultyLevel, 0);
  // The ground turret's first delay in mode 2.
  Init(sym::GroundTurret_Init, 2);
  EXPECT_EQ(WorkWord(gt::kFireDelay), Base() ? 96u : 8u);

  // Its mode-2 shot: checked in the base build, made directly elsewhere.
  SetWord(sym::RandomSeed, SeedDrawing(3, true));
  SetPosition(60 * kPx, 150 * kPx);
  SetWorkWord(gt::kPhase, 2);
  SetWorkWord(gt::kFrameTimer, 5);
  SetWorkWord(gt::kFireDelay, 0);
  ClearCalls();
  Call(sym::GroundTurret_AltMotionMode2, object_);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), Base() ? 1u : 0u);
  const auto direct = CallsOf(sym::AllocBullet);
  ASSERT_EQ(direct.size(), Base() ? 0u : 1u);
  if (!Base()) {
    EXPECT_EQ(direct[0].r[0], 35u);
    EXPECT_EQ(static_cast<int32_t>(direct[0].r[3]), -9);
    EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), 1u);
  }
  // Builds that ignore the byte keep mode 2's ordinary pause of 52, the full value at level 0.
  EXPECT_EQ(SignedWork(gt::kFireDelay), Base() ? 128 : 52);

  // The crawler's mode-2 delay: a second draw only where the byte is read.
  SetWord(sym::RandomSeed, kSeed);
  Init(sym::TurretCrawler_Init, 2);
  uint32_t seed = kSeed;
  // The draw that all builds share; the base build throws this result away and draws again.
  int32_t delay = static_cast<int32_t>(Draw(seed, 15)) + 48;
  if (Base()) delay = static_cast<int32_t>(Draw(seed, 15)) + 64;
  EXPECT_EQ(SignedWork(tc::kFireDelay), delay);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  // The crawler's own shot from above 160 pixels.
  ClearCalls();
  // At y = 100 the base build refuses the shot for its height, and the other builds let it go.
  Call(sym::TurretCrawler_FireShot, object_, 10 * kPx, 100 * kPx, -10, 96u);
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), Base() ? 0u : 1u);
  SetWord(sym::NoFireTimer, 1);
  Call(sym::TurretCrawler_FireShot, object_, 10 * kPx, 200 * kPx, -10, 96u);
  // The calls were not cleared, so an unchanged count means that the running timer stopped the
  // second shot, even from y = 200.
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), Base() ? 0u : 1u);
  SetWord(sym::NoFireTimer, 0);
}

TEST_P(TurretBuildTest, SpriteIdsAndTheViewFollowTheLibrary) {
  struct Row {
    const BuildDescriptor* build;
    int32_t shift;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 0},    {&kSelaNormalBuild, 0},    {&kTamoRuzareraBuild, 0},    {&kTamoNormalBuild, 0},
      {&kAmbrelRuzareraBuild, 19}, {&kAmbrelNormalBuild, 19}, {&kVostikRuzareraBuild, -2}, {&kVostikNormalBuild, -2},
  };
  // Sprite ids move by a fixed amount per library: 11681 becomes 11700 with a shift of 19 and
  // 11679 with -2.
  const int32_t shift = LibraryRow(rows, GetParam()).shift;
  GuestContext c = Guest();
  GameBlock::Current(c).view_x() = 7 * kPx;
  SetPosition(40 * kPx, 60 * kPx);
  Call(sym::GroundTurret_Draw, object_);
  Call(sym::TurretCrawler_Draw, object_);
  // Two sprites from the ground turret, then three from the crawler. Both draws read the same work
  // area, and the crawler's third sprite needs its turret-lost word to be 0.
  ASSERT_EQ(drawn_.size(), 5u);
  const uint32_t ids[] = {11681, 11649, 15721, 11457, 11425};
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(drawn_[k].id, ids[k] + static_cast<uint32_t>(shift)) << k;
  // The body at 40 less the view's 7 pixels.
  EXPECT_EQ(drawn_[1].x, 33 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TurretBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace ground_turrets_test
}  // namespace orvane::module
