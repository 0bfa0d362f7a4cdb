// The hatch enemy through its entries: the set-up by game mode and
// player-state byte (and without room for its work area or hit entry), its
// script events, drawing, the damage of its two boxes, the tint, the
// visible area and exit, the dying stage and the 28 pieces of the final
// burst with the seed's order, and the three attacks: volleys, the hatch,
// aimed spreads, fans and the launcher; with rows per library.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"
#include "generated/module/tests/request_words.h"

namespace orvane::module {
namespace enemy_41a_test {

// One pixel in 16.16 fixed point, so 60 pixels is 0x3C0000.
constexpr int32_t kPx = 0x10000;
// A fixed start for the random seed, from which Steps and SeedModel predict each draw.
constexpr uint32_t kSeed = 0x2468ACE1;

// Work words in the base layout; those from +84 on lie 8 bytes further with
// the longer hit copies.
enum WorkWord : uint32_t {
  kX = 4,
  kY = 8,
  // 0 is shut, 1 opening, 2 open and 3 closing. This is the first word that moves with the longer
  // hit copies, as the two copies lie just before it.
  kHatchState = 84,
  kSpeed = 104,
  // Set when the attack runs at speed 16 or more, where 15 is not enough. Coming to rest
  // afterwards makes the hatch open or close.
  kMovedFast = 108,
  // An angle of 512 steps to the turn, of which the movement uses the low nine bits. At 256 the
  // unit drifts toward smaller y.
  kHeading = 112,
  kFrameCountdown = 140,
  kFramePeriod = 144,
  kFrame = 148,
  // Damage is subtracted as a signed value and can take this below 0. A unit that stands at 0
  // already takes no damage.
  kHitPoints = 156,
  kFullHitPoints = 160,
  kTint = 164,
  // Counts the counted hits; the tint flashes when the count was odd before the hit.
  kFlashCount = 168,
  kSeen = 172,
  kPlane = 176,
  kHitEntry = 180,
  // A burst starts in the frame that takes this below 0, so a value of 16 starts one on the 17th
  // frame.
  kBurstCountdown = 184,
  kBurstInterval = 188,
  // The frames left out between volleys: 2 means a volley every third frame.
  kVolleyInterval = 196,
  kVolleysLeft = 200,
  kVolleysPerBurst = 204,
  kHatchFrame = 236,
  kFanAngle = 264,
  kAimedSpeed = 268,
  // Its lowest bit chooses the gun, even for the right one at +16 pixels and odd for the left one
  // at -16. It is drawn from the seed when the hatch opens and changes side with each shot.
  kSideCounter = 272,
  kLauncherOn = 304,
  // 0 while the unit is in play and 2 once it is leaving.
  kExitState = 308,
  kExitCountdown = 312,
  // Zero or not decides two things: how the fatal hit cancels bullets in mode 1, and whether the
  // final burst adds its closing effect.
  kScorerWord = 316,
  kScorer = 320,
  kScorerLevel = 328,
  // 0 is alive, 1 destroyed, 2 dying and 3 due for the final burst. A fatal hit shows as 2 in the
  // same frame, and the attacks do nothing at 1.
  kLifeState = 352,
  kDyingTimer = 356,
  kDebrisIndex = 368,
  kDrift = 372,
  // Counted down before the frame's damage and tint are worked out, so a unit that enters the
  // frame with 1 can be hurt in it.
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
      // Returning 0 plays a full hit-entry pool; otherwise the fixture builds an area with the
      // number of boxes asked for.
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
      // The block's nine words are copied at the moment of the call, since the caller may reuse
      // the memory behind the pointer.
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
    // The three spawn routines share one log in call order; the routine's address is kept so that
    // SpawnsOf can separate them again.
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        // The creation words are read during the call because the next spawn writes over them. The
        // position is at +0 and +8, the number word at +12 and the kind word at +16.
        const uint32_t words = Addr(sym::CreationWords);
        // Each spawn gets a record of its own, so the words written into a piece can be checked
        // afterwards. Address 0 plays a pool without room.
        const uint32_t record = spawns_fail_ ? 0 : Alloc(200);
        spawned_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                            static_cast<int32_t>(Peek<uint32_t>(words)),
                            static_cast<int32_t>(Peek<uint32_t>(words + 8)), Peek<uint32_t>(words + 12),
                            Peek<uint32_t>(words + 16), record});
        c.r3 = record;
      });
    }
    // A fixed aim makes the expected bullet angle a constant; tests can still read the gun
    // position from the recorded call.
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

  // A new unit at (x, y) pixels; its work area.
  uint32_t NewUnit(int32_t x = 100, int32_t y = 100) {
    // Tests call this once per table row, so the heaps are released first and the units of earlier
    // rows do not use them up.
    FreeHeaps();
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x * kPx));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y * kPx));
    Call(sym::Enemy41AInit, object_);
    // Set-up leaves the work area's address at the object's +2304. The accessors below all go
    // through work_, so they refer to the newest unit.
    work_ = Peek<uint32_t>(object_ + 2304);
    return work_;
  }
  // Two hit copies of 32 bytes from +20 end at 84, two of 36 bytes end at 92. Words from 84 on
  // therefore move by 8: the hatch state is read at 92, while y stays at 8.
  uint32_t Shift(uint32_t offset) const { return offset >= 84 && Build().long_hit_messages ? offset + 8 : offset; }
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(work_ + Shift(offset)); }
  int32_t SW(uint32_t offset) { return static_cast<int32_t>(W(offset)); }
  void SetW(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + Shift(offset), value); }
  uint32_t HitCopy(uint32_t k) { return work_ + 20 + k * (Build().long_hit_messages ? 36 : 32); }
  uint32_t Entry() { return W(kHitEntry); }
  // Follows the list from the entry's +28; the first word of a box is the address of the next one.
  // k must be below the number of boxes the entry was made with.
  uint32_t Box(uint32_t k) {
    uint32_t box = Peek<uint32_t>(Entry() + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }
  // A nonzero word at +112 means the object has been put on the removal list.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  void Update() { Call(sym::Enemy41AUpdate, object_); }
  // Calls through the object's own attack slot, so the routine under test is the one set-up chose
  // for the mode.
  void Attack() {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(object_ + 72), object_);
  }

  uint32_t script_event_ = 0, aim_ = 200;
  // Starts at 99 so that the list number 0 the tests expect can only come from the call.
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
    // Cleared so that a mode without an attack is seen to leave the slot empty, not to keep the
    // previous row's routine.
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 12, 7);  // the score link, which the set-up keeps
    // Restarted for each row, since the checks below compare with a fixed number of steps from
    // kSeed.
    SetWord(sym::RandomSeed, kSeed);
    emitters_.clear();
    ASSERT_NE(NewUnit(), 0u);
    EXPECT_EQ(SW(kHitPoints), r.hit_points);
    EXPECT_EQ(SW(kFullHitPoints), r.hit_points);
    // The modes outside 0 to 2 still get a work area, the seed steps and the emitters; what they
    // lack is hit points, timers and an attack.
    EXPECT_EQ(SW(kGrace), r.grace);
    EXPECT_EQ(SW(kBurstCountdown), r.first_burst);
    EXPECT_EQ(SW(kBurstInterval), r.burst);
    EXPECT_EQ(SW(kVolleyInterval), r.volley);
    EXPECT_EQ(SW(kVolleysPerBurst), r.volleys);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.attack);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 7u);
    // Three seed steps in every mode; the second gives the frame.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 3));
    // The starting frame is the low three bits of the second step's high half, so 0 to 7.
    EXPECT_EQ(W(kFrame), (Steps(kSeed, 2) >> 16) & 7);
    EXPECT_EQ(emitters_.size(), 4u);
  }
}

TEST_F(Enemy41ATest, TheSetUpFillsItsWorkAreaBoxesSlotsAndEmitters) {
  SetMode(0);
  // This word and the next three start at the opposite of what set-up should leave, so that each
  // check proves a write.
  SetWord(sym::ShotHoldWordB, 0);
  SetWord(sym::BreakUpSignal, 5);
  Poke<uint32_t>(object_ + 104, 7);
  Poke<uint32_t>(object_ + 108, 300);
  Poke<uint32_t>(object_ + 184, 4);  // a layer offset: draw layer 134
  Poke<uint32_t>(object_ + 80, 9);
  // Fills the stack with junk so that block words the routine forgets to clear would show in the
  // emitter blocks.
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
  // The entry carries its callback and the work area as the callback's argument; hits on either
  // box end up in this unit's hit copies.
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::RecordBoxHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), w);
  struct BoxRow {
    uint32_t right, left, down, up, number;
  };
  // Reaches in pixels from the unit's position: box 0 is the narrow body, 56 wide and 64 high, box
  // 1 a flat strip 192 wide and 40 high.
  const BoxRow boxes[] = {{28, 28, 32, 32, 0}, {96, 96, 20, 20, 1}};
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t box = Box(k);
    EXPECT_EQ(Peek<uint32_t>(box + 24), 1u);  // box flags
    EXPECT_EQ(Peek<uint32_t>(box + 28), 0u);  // no hit word
    EXPECT_EQ(Peek<uint32_t>(box + 32), boxes[k].right);
    EXPECT_EQ(Peek<uint32_t>(box + 36), boxes[k].left);
    EXPECT_EQ(Peek<uint32_t>(box + 40), boxes[k].down);
    EXPECT_EQ(Peek<uint32_t>(box + 44), boxes[k].up);
    // The box holds the address of the position words, not a copy, so it follows the unit without
    // being updated.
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
    // 2 holds the spawn off, while 1 lets it through to the two other failures.
    SetWord(sym::SpawnVetoWord, fail == Fail::kHeld ? 2 : 1);
    entry_fails_ = fail == Fail::kHitEntry;
    SetWord(sym::ShotHoldWordB, 0);
    asked_boxes_ = 0;
    // The update slot starts with the set-up routine, and the check below expects to find it still
    // there.
    Poke<uint32_t>(object_ + 64, Addr(sym::Enemy41AInit));
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 84, 0);
    // Marks the blocks in the map as taken, so the work area cannot be allocated.
    if (fail == Fail::kWorkArea) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    Call(sym::Enemy41AInit, object_);
    EXPECT_TRUE(Enlisted());
    // The boxes are asked for after the work area was obtained, so just the last failure gets that
    // far.
    EXPECT_EQ(asked_boxes_, fail == Fail::kHitEntry ? 2u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy41AInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    // The hold word is raised after the hit entry is secured; a failed spawn must not leave it set
    // with no unit to release it.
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
  // The row for a cleared state byte exists only in libraries with the player-state fire rules.
  // The others use 16 and 6, the same values the base library uses when the byte is set.
  EXPECT_EQ(SW(kBurstCountdown), base ? 32 : 16);
  EXPECT_EQ(SW(kVolleysPerBurst), base ? 4 : 6);
  // One mode-2 attack in every library, its own version there.
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::Enemy41AAttackC));
  EXPECT_NE(ThisImage().RoutineOf(sym::Enemy41AAttackC), nullptr);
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
  // A heading of 512 or more stores speed 0, but 0xFFFFFFFF keeps it because the comparison is
  // signed and reads it as -1. Event 5 switches the boxes off, event 4 switches them on and event
  // 3 leaves them.
  const Row rows[] = {
      {0, 7, 511, 7, 1}, {0, 7, 512, 0, 1}, {0, 7, 0xFFFFFFFF, 7, 1},
      {5, 3, 100, 3, 0}, {4, 3, 100, 3, 1}, {3, 3, 100, 3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "event " << r.event << " heading " << r.heading);
    // Event 4 starts from 0, since a box that was already hittable could not show that the event
    // switched it on.
    Poke<uint32_t>(Entry() + 8, r.event == 4 ? 0 : 1);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy41AAnimEvent, r.event, r.speed, r.heading, 0u, object_), 1u);
    EXPECT_EQ(W(kHeading), r.heading);
    EXPECT_EQ(SW(kSpeed), r.stored_speed);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), r.hittable);
  }
}

// ---- drawing -------------------------------------------------------------------

TEST_P(Enemy41ABuildTest, TheDrawMirrorsTheArmsAndTintsAllButTheShadow) {
  const int32_t shift = LibrarySpriteShift(*GetParam());
  SetMode(0);
  ASSERT_NE(NewUnit(50, 80), 0u);
  Poke<uint32_t>(object_ + 184, 2);  // draw layer 132
  SetW(kFrame, 33);                  // frame 1 of 32
  SetW(kHatchFrame, 9);
  SetW(kTint, 0x123456);
  // Bytes 2 and 3 are the second pair of the offset table, the one for frame 1. The -3 appears in
  // the y of both arms.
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
  // Listed in drawing order: the shadow first and one layer lower, then the parts at layer 130 +
  // 2. The two arms share an id and lie 43 pixels to either side.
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
    // The shadow carries flags of its own, and the right arm has the mirror flag so that one
    // picture serves both sides.
    const uint32_t flags = i == 0 ? 0x02060000u : i == 3 ? 0x04000000u : 0u;
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | flags);
  }
  // Six sprites were drawn and one was counted, so the tally follows the flagged shadow and not
  // the number of sprites.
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
  // The sum of both damages wraps at 32 bits: 0xFFFFFFFF + 5 is 4, and 3 - 4 leaves -1. The slot
  // is chosen from the separate values, where 0xFFFFFFFF is the larger.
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
    // The damage words are cleared in every row, including those where the grace dropped the
    // damage. Otherwise it would be applied once the grace had run out.
    EXPECT_EQ(Peek<uint32_t>(HitCopy(0) + 4), 0u);
    EXPECT_EQ(Peek<uint32_t>(HitCopy(1) + 4), 0u);
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), r.destroyed ? 1u : 0u);
    if (!r.destroyed) {
      EXPECT_EQ(W(kLifeState), 0u);
      continue;
    }
    // Some libraries leave out the object as first argument, which moves the hit copy and the
    // score of 13980 one register down.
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
  // The direct cancel writes into the bullet manager, so a real block has to stand behind the
  // pointer.
  const uint32_t manager = Alloc(BulletManager::Size());
  SetWord(sym::BulletManagerPtr, manager);
  struct Row {
    uint32_t mode, scorer_word;
    bool requested;  // through the request routine, with the scorer
  };
  // The request routine needs both mode 1 and a nonzero scorer word. The two other rows each take
  // one of these away and fall back to the direct cancel.
  for (const Row& r : {Row{1, 9, true}, Row{1, 0, false}, Row{0, 9, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " scorer word " << r.scorer_word);
    SetMode(r.mode);
    ASSERT_NE(NewUnit(), 0u);
    SetW(kGrace, 0);
    SetW(kScorerWord, r.scorer_word);
    SetW(kScorer, 0x12340);
    SetW(kScorerLevel, 41);
    // More than the full 4080 hit points, so this single hit is fatal.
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
      // The libraries pass between two and four words; those a library does not pass are not
      // compared.
      if (RequestWordsOf(build) > 2) { EXPECT_EQ(requests[0].r[2], 9u); }
      if (RequestWordsOf(build) > 3) { EXPECT_EQ(requests[0].r[3], 41u); }
    } else {
      const uint32_t flag = build.unit_cancel_flag;
      EXPECT_EQ(cancels[0].r[0], flag);
      EXPECT_EQ(cancels[0].r[1], 0u);
      // The direct way starts the same 96-frame countdown that the request passes as its first
      // word.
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
  // The low limit is below a quarter: 249 of 1000 blinks and 250 does not. The counter 0x11 has
  // bits 1 to 3 clear and shows red, while 0x12 has bit 1 set and does not.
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
    // Hits are reported through box 1 here, which shows that the tint does not look at box 0
    // alone.
    Poke<uint32_t>(Box(1) + 20, r.hit_bits);
    Update();
    EXPECT_EQ(W(kTint), r.tint);
    EXPECT_EQ(SW(kFlashCount), r.count_after);
    // The hit bits are consumed each frame whether or not they counted. Left in place, one hit
    // would count again in the next frame.
    EXPECT_EQ(Peek<uint32_t>(Box(1) + 20), 0u);
  }
}

TEST_P(Enemy41ABuildTest, TheUnitMovesAlongItsCourseAndRidesItsLayer) {
  UseGameSineTable();
  SetMode(0);
  ASSERT_NE(NewUnit(100, 100), 0u);
  // 128 + 512 must act like 128; an index without the mask would read past one turn of the sine
  // table.
  SetW(kHeading, 128 + 512);  // the low nine bits
  // This is 48, and with a sine peak of 4096 it moves the unit 3 pixels a frame.
  SetW(kSpeed, 3 * kPx / 4096);
  Poke<uint32_t>(game_block_ + GetParam()->layer_step_words + 4, static_cast<uint32_t>(kPx / 2));
  Update();
  // x takes the sine of the heading, y the sine a quarter turn (128 steps) on, and the layer's
  // half pixel is added to x alone.
  EXPECT_EQ(SW(kX), 100 * kPx + GameSine(128) * (3 * kPx / 4096) + kPx / 2);
  EXPECT_EQ(SW(kY), 100 * kPx + GameSine(256) * (3 * kPx / 4096));
  // Off the axes both the sine and the cosine term count.
  SetW(kHeading, 40);
  const int32_t x0 = SW(kX), y0 = SW(kY);
  Update();
  EXPECT_EQ(SW(kX), x0 + GameSine(40) * (3 * kPx / 4096) + kPx / 2);
  EXPECT_EQ(SW(kY), y0 + GameSine(168) * (3 * kPx / 4096));
  SetWord(sym::ModulePauseWord, 1);
  // With no speed of its own the unit could move only by its layer, so an unchanged x shows that
  // the pause word stops the layer step.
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
  // The bounds themselves are outside: y must lie between -48 and 368 pixels, and x plus the layer
  // offset between -104 and 344. Each pair sits one 16.16 unit apart across a bound.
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
      // At 0 the animation is due in this very frame, so a frame that did not advance means the
      // step was skipped.
      SetW(kFrameCountdown, 0);
      const uint32_t frame = W(kFrame);
      Update();
      // A unit outside that has not been seen yet is still on its way in and stays; being seen is
      // what makes leaving possible.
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
  // Below the lower bound of 368 pixels, so the next update starts the exit.
  SetW(kY, static_cast<uint32_t>(400 * kPx));
  SetW(kSpeed, 1000);
  Update();
  ASSERT_EQ(W(kExitState), 2u);
  const uint32_t x = W(kX);
  // The unit is checked before each update and must still be in play, which places the removal in
  // the sixteenth.
  for (int frame = 1; frame <= 16; ++frame) {
    SCOPED_TRACE(frame);
    Poke<uint32_t>(HitCopy(0) + 4, 50);  // ignored meanwhile
    EXPECT_FALSE(Enlisted());
    Update();
    // A speed of 1000 is still set, so a constant x shows that the movement is skipped while
    // leaving.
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
    // Counted from the starting frame, which set-up drew from the seed. The countdown starts at 0
    // and reloads with 1, hence a step in the first and third update.
    frames.push_back(W(kFrame) - first);
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 2, 2}));
}

// ---- destruction -----------------------------------------------------------------

// RandomInt(n) on a copy of the seed, as the landed routine draws.
struct SeedModel {
  uint32_t seed;
  // Steps the seed and takes its high half modulo n + 1, so n itself can come up: Draw(1) is 0 or
  // 1 and Draw(128) is 0 to 128. Each call moves the seed by one step, so the tests must call it
  // in the routine's order.
  int32_t Draw(uint32_t n) {
    seed = NextSeed(seed);
    return static_cast<int32_t>(((seed >> 16) % (n + 1)) & 0xFFFF);
  }
};

class Enemy41ADestructionTest : public Enemy41ATest {
 protected:
  explicit Enemy41ADestructionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Enemy41ATest(build) {
    UseGameSineTable();  // the wreck drifts a pixel a frame at most
    SetMode(0);
    // The unit is made before the words below are poked, so they replace what set-up left and the
    // destruction sees them.
    NewUnit(100, 200);
    Poke<uint32_t>(object_ + 12, 5);
    Poke<uint32_t>(object_ + 172, 40);  // the destruction depth E = 40 + 2
    Poke<uint32_t>(object_ + 188, 2);
    Poke<uint32_t>(object_ + 2328, 61);
    Poke<uint32_t>(object_ + 2332, 62);
    SetW(kScorer, 0x5000);
    // Each field differs from entry to entry, so a piece shows which of the four 40-byte entries
    // it came from. The flag word has a filled high half, of which the pieces should take only the
    // low one.
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t entry = Addr(sym::Enemy41ADebris) + 40 * i;
      Poke<uint32_t>(entry, 11 + i);
      Poke<uint32_t>(entry + 4, 0x70000 + 20 + i);
      Poke<uint32_t>(entry + 16, 2 + i);
      Poke<uint32_t>(entry + 20, 100 + i);
      Poke<uint32_t>(entry + 36, 1 + i);
    }
    // Eight consecutive kinds from 201 to 208, so a draw of 0 to 7 maps to 201 plus the draw. 300
    // lies outside them and marks the final item kind.
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::Enemy41AItemKinds, 201 + i, i);
    SetWord(sym::Enemy41AFinalItemKind, 300);
  }
  std::vector<Spawned> SpawnsOf(CodeSymbol s) const {
    std::vector<Spawned> out;
    for (const Spawned& x : spawned_) {
      if (x.routine == ThisImage().Address(s)) out.push_back(x);
    }
    return out;
  }
  // The kill credit a piece got: the record of each SetObjectTarget call.
  std::vector<uint32_t> Credited() const {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::SetObjectTarget)) out.push_back(static_cast<uint32_t>(call.r[0]));
    return out;
  }
  // Checks the words after the record in a kill credit. The shorter form passes the scorer's two
  // words; the longer one wraps them in the object's words +12, +2328 and +2332.
  void ExpectCredit(const xrt::testkit::RecordedCall& call) {
    if (Build().short_kill_calls) {
      EXPECT_EQ(call.r[1], W(kScorerWord));
      EXPECT_EQ(call.r[2], 0x5000u);
    } else {
      EXPECT_EQ(call.r[1], 5u);
      EXPECT_EQ(call.r[2], W(kScorerWord));
      EXPECT_EQ(call.r[3], 0x5000u);
      EXPECT_EQ(call.r[4], 61u);
      EXPECT_EQ(call.r[5], 62u);
    }
  }
};

class Enemy41ADestructionBuildTest : public Enemy41ADestructionTest,
                                     public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41ADestructionBuildTest() : Enemy41ADestructionTest(*GetParam()) {}
};

TEST_P(Enemy41ADestructionBuildTest, TheDyingStageDriftsCracklesAndThrowsTheTableInTurn) {
  SetW(kGrace, 0);
  Poke<uint32_t>(HitCopy(0) + 4, 5000);
  const uint32_t x = W(kX);
  SeedModel model{WordAt(sym::RandomSeed)};
  struct Throw {
    size_t frame;
    int32_t dx, dy;
    bool fast;
  };
  std::vector<Throw> throws;
  std::vector<uint32_t> crackles, speeds;
  // The starting counters of the stage. This loop predicts the whole sequence first, and the
  // updates are compared with it afterwards.
  int32_t crackle = 4, tick = 0, timer = 64, drift = 256;
  for (;;) {
    // The frame moves with the drift it found, and a throw slows the next one: frame 0 has speed
    // 256 / 16 = 16 and frame 1 has 248 / 16 = 15.
    speeds.push_back(static_cast<uint32_t>(drift / 16));
    // The crackle comes before the throw because both draw from the seed in the same frame. The
    // first falls on the fifth frame and the next ones follow nine frames apart.
    if (--crackle < 0) {
      crackle = 8;
      crackles.push_back(model.Draw(1) == 0 ? 94 : 91);
    }
    if (--tick < 0) {
      // Throws come every second frame while the timer is above 32, then every fifth. That gives
      // frames 0 to 30 with 16 throws and frames 32 to 62 with 7, together 23.
      tick = timer > 32 ? 1 : 4;
      // x is drawn before y, giving -64 to 64 and -24 to 40 pixels.
      const int32_t dx = model.Draw(128) - 64;
      throws.push_back({speeds.size() - 1, dx, model.Draw(64) - 24, timer > 32});
      drift -= 8;
    }
    // The timer goes from 64 to -1, which makes 65 frames.
    if (--timer < 0) break;
  }
  ASSERT_EQ(speeds.size(), 65u);
  ASSERT_EQ(throws.size(), 23u);

  // The wreck drifts: each tick throws from where the frame found it.
  std::vector<int32_t> ys;
  ClearCalls();
  for (size_t frame = 0; frame < speeds.size(); ++frame) {
    SCOPED_TRACE(frame);
    // Taken before the update, since the frame's own movement comes after its throw position is
    // fixed.
    ys.push_back(SW(kY));
    Update();
    // The last frame of the stage only changes the state to 3; the burst itself waits for the
    // following update.
    ASSERT_EQ(W(kLifeState), frame + 1 < speeds.size() ? 2u : 3u);
    EXPECT_EQ(W(kHeading), 256u);
    EXPECT_EQ(W(kSpeed), speeds[frame]);
    EXPECT_FALSE(Enlisted());
  }
  // One comparison at the end covers each draw of the stage: an extra or missing one would leave
  // another seed.
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);

  const auto explosions = SpawnsOf(sym::SpawnPooledEffect);
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  const auto credits = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(explosions.size(), 23u);
  ASSERT_EQ(pieces.size(), 23u);
  ASSERT_EQ(velocities.size(), 23u);
  ASSERT_EQ(credits.size(), 23u);
  for (size_t i = 0; i < throws.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t t = i % 4;  // the entries in turn
    EXPECT_EQ(explosions[i].kind, 0u);
    // The destruction depth 42 plus 1. The pieces below use the draw layer 130 plus 1 instead.
    EXPECT_EQ(explosions[i].depth, 43u);
    EXPECT_EQ(explosions[i].x, static_cast<int32_t>(x));
    EXPECT_EQ(pieces[i].kind, 11 + t);
    EXPECT_EQ(pieces[i].depth, 131u);
    EXPECT_EQ(pieces[i].number_word, 131u);
    EXPECT_EQ(pieces[i].kind_word, 11 + t);
    EXPECT_EQ(pieces[i].x, static_cast<int32_t>(x) + throws[i].dx * kPx);
    EXPECT_EQ(pieces[i].y, ys[throws[i].frame] + throws[i].dy * kPx);
    const uint32_t r = pieces[i].record;
    EXPECT_EQ(Peek<uint32_t>(r + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(r + 148), 1 + t);
    // The entry's flag word is passed on in the first half only; pieces thrown with the timer at
    // 32 or less keep 0.
    EXPECT_EQ(Peek<uint32_t>(r + 100), throws[i].fast ? 20 + t : 0u);
    EXPECT_EQ(Peek<uint32_t>(r + 144), 1u);
    EXPECT_EQ(velocities[i].r[0], r);
    // The table's speed is multiplied by 4, so entry 0 with 2 flies at 8.
    EXPECT_EQ(velocities[i].r[1], 4 * (2 + t));
    EXPECT_EQ(velocities[i].r[2], 100 + t);
    EXPECT_EQ(credits[i].r[0], r);
    ExpectCredit(credits[i]);
  }
  std::vector<uint32_t> sounds;
  for (const auto& call : CallsOf(sym::PushSoundCommandC)) sounds.push_back(static_cast<uint32_t>(call.r[1]));
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], 91u);
  EXPECT_EQ(sounds[1], 92u);
  // The first two sounds belong to the kill, and those after them must be the predicted crackles
  // in order.
  EXPECT_EQ(std::vector<uint32_t>(sounds.begin() + 2, sounds.end()), crackles);

  // The final burst, in the next frame, ends the unit.
  Update();
  EXPECT_TRUE(Enlisted());
}

// The final burst's pieces: kind (-1 one of the item kinds, -2 the final
// item kind), x offset d(xn) + xb, y offset ym d(yn) + yb, the layer above E,
// speed d(sn) + sb, angle am d(an) + ab, the piece's words (-1 unset) and
// whether it is credited; d(0) is 0 and draws nothing.
struct PieceRow {
  int32_t kind;
  uint32_t xn;
  int32_t xb, ym;
  uint32_t yn;
  int32_t yb, layer;
  uint32_t sn;
  int32_t sb, am;
  uint32_t an;
  int32_t ab;
  int32_t delay, alpha, flags, mirror;
  bool credited;
};
// Kinds in the table are positive, so negative values are free to stand for a drawn kind and for
// the final item kind.
constexpr int32_t kA = -1, kK = -2;
// The fifth row reads: x 32 to 48, y -16 to 16 in steps of 2, a kind drawn from 201 to 208, speed
// 8 to 12 and angle 40 to 56. The order of the rows matters, because each row takes up the seed
// where the last one left it.
constexpr PieceRow kPieceRows[] = {
    {3, 0, -32, 0, 0, 24, 2, 0, 5, 1, 15, -16, -1, 192, 10, 1, true},
    {3, 0, 32, 0, 0, 24, 2, 0, 5, 1, 15, 16, 6, 192, 10, -1, false},
    {2, 0, 40, 0, 0, 0, 2, 0, 10, 0, 0, 48, -1, 160, 10, -1, true},
    {2, 0, 40, 0, 0, 0, 2, 0, 10, 0, 0, 48, 3, 160, 10, -1, false},
    {kA, 16, 32, 2, 16, -16, 2, 4, 8, 2, 8, 40, 3, 160, 10, -1, true},
    {kK, 16, 32, 2, 16, -16, 2, 16, 32, 1, 8, 204, 3, 160, 10, -1, false},
    {5, 0, 80, 0, 0, 0, 2, 0, 5, 0, 0, 64, 6, 160, 10, -1, true},
    {5, 0, 80, 0, 0, 0, 1, 0, 20, 0, 0, 96, 6, 144, 10, -1, false},
    {5, 0, 80, 0, 0, 0, 1, 0, 20, 0, 0, 144, 6, 144, 10, -1, false},
    {kA, 16, 72, 2, 16, -16, 2, 4, 16, 2, 8, 56, 6, 160, 10, -1, true},
    {kA, 16, 72, 2, 16, -16, 2, 16, 4, 2, 8, 248, 6, 160, 10, -1, false},
    {1, 0, 120, 0, 0, 0, 2, 0, 5, 0, 0, 80, 9, 160, 10, -1, true},
    {kA, 16, 112, 2, 16, -16, 2, 4, 16, 2, 8, 72, 9, 160, 10, -1, true},
    {kA, 16, 112, 2, 16, -16, 2, 16, 4, 2, 8, 248, 9, 160, 10, -1, false},
    {2, 0, -40, 0, 0, 0, 2, 0, 10, 0, 0, 464, -1, 160, 10, -1, true},
    {2, 0, -40, 0, 0, 0, 2, 0, 10, 0, 0, 464, 3, 160, 10, -1, false},
    {kA, 16, -48, 2, 16, -16, 2, 4, 8, 2, 8, -56, 3, 160, 10, -1, true},
    {kK, 16, -48, 2, 16, -16, 2, 16, 32, 1, 8, 300, 3, 160, 10, -1, false},
    {5, 0, -80, 0, 0, 0, 2, 0, 5, 0, 0, 448, 6, 160, 10, -1, true},
    {5, 0, -80, 0, 0, 0, 1, 0, 20, 0, 0, 416, 6, 144, 10, -1, false},
    {5, 0, -80, 0, 0, 0, 1, 0, 20, 0, 0, 368, 6, 144, 10, -1, false},
    {kA, 16, -88, 2, 16, -16, 2, 4, 16, 2, 8, -72, 6, 160, 10, -1, true},
    {kA, 16, -88, 2, 16, -16, 2, 16, 4, 2, 8, 248, 6, 160, 10, -1, false},
    {1, 0, -120, 0, 0, 0, 2, 0, 5, 0, 0, 432, 9, 160, 10, -1, true},
    {kA, 16, -128, 2, 16, -16, 2, 4, 16, 2, 8, -88, 9, 160, 10, -1, true},
    {kA, 16, -128, 2, 16, -16, 2, 16, 4, 2, 8, 248, 9, 160, 10, -1, false},
    {3, 0, 0, 0, 0, -32, 2, 0, 3, 0, 0, 80, -1, -1, 10, -1, true},
    {6, 0, -4, 0, 0, -32, 2, 0, 3, 0, 0, 432, -1, -1, -1, -1, true},
};

TEST_P(Enemy41ADestructionBuildTest, TheFinalBurstThrowsItsTwentyEightPiecesInOrder) {
  const uint32_t x = W(kX), y = W(kY);
  for (uint32_t scorer_word : {0u, 7u}) {
    SCOPED_TRACE(scorer_word);
    SetW(kScorerWord, scorer_word);
    // The test enters the last state directly. The removal mark and count are reset below so that
    // the second pass can run the burst on the same unit.
    SetW(kLifeState, 3);
    Poke<uint32_t>(object_ + 112, 0);
    SetWord(sym::RemovalCount, 0);
    spawned_.clear();
    ClearCalls();
    SeedModel model{WordAt(sym::RandomSeed)};
    // The burst's first draw chooses the first explosion's kind, before any piece draws.
    const int32_t first_kind = model.Draw(1);
    Update();
    EXPECT_TRUE(Enlisted());

    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].r[0], 5u);
    EXPECT_EQ(sounds[0].r[1], 92u);
    EXPECT_EQ(sounds[1].r[0], 6u);
    EXPECT_EQ(sounds[1].r[1], 102u);
    const auto explosions = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(explosions.size(), 2u);
    EXPECT_EQ(explosions[0].kind, static_cast<uint32_t>(first_kind));
    EXPECT_EQ(explosions[1].kind, 0u);
    EXPECT_EQ(explosions[0].depth, 43u);

    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    const auto credits = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(pieces.size(), 28u);
    ASSERT_EQ(velocities.size(), 28u);
    size_t credit = 0;
    for (size_t i = 0; i < 28; ++i) {
      SCOPED_TRACE(i + 1);
      const PieceRow& row = kPieceRows[i];
      // The draws follow the order x, y, kind, speed, angle. A range of 0 must skip the call
      // altogether, since Draw(0) would give 0 but still step the seed.
      const int32_t dx = (row.xn ? model.Draw(row.xn) : 0) + row.xb;
      const int32_t dy = row.ym * (row.yn ? model.Draw(row.yn) : 0) + row.yb;
      const uint32_t kind = row.kind == kA   ? 201 + static_cast<uint32_t>(model.Draw(7))
                            : row.kind == kK ? 300
                                             : static_cast<uint32_t>(row.kind);
      const int32_t speed = (row.sn ? model.Draw(row.sn) : 0) + row.sb;
      const int32_t angle = row.am * (row.an ? model.Draw(row.an) : 0) + row.ab;
      EXPECT_EQ(pieces[i].kind, kind);
      // The depth counts from the destruction depth, 42 + 2 = 44 for most pieces and 43 for those
      // on the lower layer.
      EXPECT_EQ(pieces[i].depth, static_cast<uint32_t>(42 + row.layer));
      EXPECT_EQ(pieces[i].x, static_cast<int32_t>(x) + dx * kPx);
      EXPECT_EQ(pieces[i].y, static_cast<int32_t>(y) + dy * kPx);
      if (i == 27) {
        EXPECT_EQ(pieces[i].number_word, 44u);
        EXPECT_EQ(pieces[i].kind_word, 6u);
      }
      const uint32_t r = pieces[i].record;
      EXPECT_EQ(velocities[i].r[0], r);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), speed);
      EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), angle);
      // An unset word is marked -1 in the table and reads as 0 in the record, which max turns into
      // the expected value.
      EXPECT_EQ(Peek<uint32_t>(r + 112), static_cast<uint32_t>(std::max(row.delay, 0)));
      EXPECT_EQ(Peek<uint32_t>(r + 140), static_cast<uint32_t>(std::max(row.alpha, 0)));
      EXPECT_EQ(Peek<uint32_t>(r + 100), static_cast<uint32_t>(std::max(row.flags, 0)));
      EXPECT_EQ(Peek<uint32_t>(r + 148), static_cast<uint32_t>(std::max(row.mirror, 0)));
      if (row.credited) {
        // Credits are logged for the credited pieces alone, so they need an index of their own
        // that advances more slowly than i.
        ASSERT_LT(credit, credits.size());
        EXPECT_EQ(credits[credit].r[0], r);
        ExpectCredit(credits[credit]);
        ++credit;
      }
    }
    // Catches a credit beyond those the table asks for, which the loop would not notice.
    EXPECT_EQ(credit, credits.size());
    EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);

    // The closing effect only for a kill no chaining scorer made.
    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), scorer_word == 0 ? 1u : 0u);
    if (scorer_word == 0) {
      const uint32_t value = GetParam()->end_effect_value;
      EXPECT_EQ(effects[0].kind, 0u);
      EXPECT_EQ(effects[0].depth, value);
      EXPECT_EQ(effects[0].number_word, value);
      EXPECT_EQ(effects[0].kind_word, 0u);
      EXPECT_EQ(effects[0].x, static_cast<int32_t>(x));
      EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[3], 0x5000u);
    }
  }
}

TEST_F(Enemy41ADestructionTest, APoolWithoutRoomLosesPiecesButNotTheSequence) {
  spawns_fail_ = true;
  SetW(kLifeState, 3);
  Update();
  EXPECT_TRUE(Enlisted());
  // Velocity and credit are still requested for each piece, with record 0, so a full pool leaves
  // the sequence of calls and draws as it was.
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 28u);
  for (uint32_t record : Credited()) EXPECT_EQ(record, 0u);

  // With the removal list full the burst runs again in the next frame.
  SetWord(sym::RemovalCount, 128);
  Poke<uint32_t>(object_ + 112, 0);
  spawned_.clear();
  // The unit cannot be enlisted, so it stays in state 3, and the same 28 pieces' worth of spawns
  // is made once more in the update after it.
  Update();
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(W(kLifeState), 3u);
  Update();
  EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), 56u);
}

TEST_F(Enemy41ADestructionTest, ADyingUnitThatDriftsOutOfSightIsRemovedWithoutItsBurst) {
  SetW(kGrace, 0);
  SetW(kSeen, 1);
  // Eight pixels inside the upper bound; drifting at most a pixel a frame, the wreck crosses it
  // well before its 65 frames are over.
  SetW(kY, static_cast<uint32_t>(-40 * kPx));
  Poke<uint32_t>(HitCopy(1) + 4, 5000);
  int frames = 0;
  // The limit of 100 ends the loop if the unit is not removed at all.
  while (!Enlisted() && frames < 100) {
    Update();
    ++frames;
  }
  ASSERT_TRUE(Enlisted());
  EXPECT_LT(frames, 65);
  EXPECT_EQ(W(kExitState), 2u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), 0u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).back().r[0], 5u);  // no burst sound (6, 102)
}

INSTANTIATE_TEST_SUITE_P(Builds, Enemy41ADestructionBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- attacks ---------------------------------------------------------------------

// A bullet as the library fired it: through the firing routines in the base
// library, straight from the pool in the others.
struct Shot {
  // The common form in which bullets are compared, whichever way a library fires them.
  uint32_t kind;
  int32_t x, y;
  // Signed, because several attacks use speeds below 0, down to -24.
  int16_t speed;
  uint16_t angle;
  uint32_t directions, step;  // 0 for a single bullet
  bool operator==(const Shot&) const = default;
};

class Enemy41AAttackTest : public Enemy41ATest {
 protected:
  explicit Enemy41AAttackTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Enemy41ATest(build) {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t bullet = Alloc(148);
      pool_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                       static_cast<int16_t>(c.r6), static_cast<uint16_t>(c.r7), 0, 0});
      // Kept in step with pool_, so entry i of both lists describes the same bullet.
      pool_bullets_.push_back(bullet);
      c.r3 = bullet;
    });
  }
  // Runs the attack routine alone. The unit does not move, age or take damage meanwhile, so
  // positions and speed stay as the test set them.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Attack();
  }
  // The bullets of `kind` fired so far.
  std::vector<Shot> Shots(uint32_t kind) {
    std::vector<Shot> out;
    if (!Build().player_state_fire_rules) {
      for (size_t i = 0; i < pool_.size(); ++i) {
        if (pool_[i].kind != kind) continue;
        Shot s = pool_[i];
        // A first byte of 2 marks a spread. Its directions and step are read here and not at the
        // allocation, because the caller fills them in after it gets the bullet.
        if (Peek<uint8_t>(pool_bullets_[i]) == 2) {
          s.directions = Peek<uint16_t>(pool_bullets_[i] + 18);
          s.step = Peek<uint16_t>(pool_bullets_[i] + 20);
        }
        out.push_back(s);
      }
      return out;
    }
    // Single shots are listed before spreads, so the result is in firing order only among bullets
    // fired by the same routine.
    for (const auto& call : CallsOf(sym::FireEnemyBulletChecked)) {
      if (call.r[1] == kind) out.push_back(ShotOf(call, false));
    }
    for (const auto& call : CallsOf(sym::FireEnemyBullet)) {
      if (call.r[1] == kind) out.push_back(ShotOf(call, true));
    }
    return out;
  }
  // Register 0 is passed over. The pattern words exist only in the spread routine's call, and a
  // single bullet gets 0 in their place.
  static Shot ShotOf(const xrt::testkit::RecordedCall& call, bool pattern) {
    return {static_cast<uint32_t>(call.r[1]),
            static_cast<int32_t>(call.r[2]),
            static_cast<int32_t>(call.r[3]),
            static_cast<int16_t>(call.r[4]),
            static_cast<uint16_t>(call.r[5]),
            pattern ? static_cast<uint32_t>(call.r[6]) : 0,
            pattern ? static_cast<uint32_t>(call.r[7]) : 0};
  }
  // Brings a mode 1 or 2 unit whose burst is due to rest after moving fast,
  // to the end of that burst: the hatch starts opening and the launcher
  // starts.
  void RestAfterFastMove() {
    // With the countdown at 0 the next frame takes it below 0 and starts the burst.
    SetW(kBurstCountdown, 0);
    SetW(kSpeed, 16);
    Run(1);  // the burst starts
    EXPECT_EQ(W(kMovedFast), 1u);
    SetW(kSpeed, 8);
    // One frame to the first volley and interval + 1 for each further one. With interval 2 and
    // four volleys this is 1 + 3 * 3 = 10 frames, with six volleys 16.
    Run(1 + (SW(kVolleyInterval) + 1) * (SW(kVolleysPerBurst) - 1));
    EXPECT_EQ(W(kHatchState), 1u);
    EXPECT_EQ(W(kLauncherOn), 1u);
  }
  void ClearShots() {
    // Both logs must go, since Shots reads the calls in one kind of library and the pool in the
    // other.
    ClearCalls();
    pool_.clear();
    pool_bullets_.clear();
  }
  // A volley bullet of kind 25 starts 16 pixels above the given y. The angle is cut to 16 bits as
  // the library stores it.
  static Shot Volley(int32_t x, int32_t y, int32_t speed, int32_t angle) {
    return {25, x, y - 16 * kPx, static_cast<int16_t>(speed), static_cast<uint16_t>(angle), 0, 0};
  }

  std::vector<Shot> pool_;
  std::vector<uint32_t> pool_bullets_;
};

class Enemy41AAttackBuildTest : public Enemy41AAttackTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41AAttackBuildTest() : Enemy41AAttackTest(*GetParam()) {}
};

TEST_F(Enemy41AAttackTest, NoAttackRunsOnceTheUnitIsDestroyed) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    ASSERT_NE(NewUnit(), 0u);
    SetW(kSeen, 1);
    // The burst is due at once, so an attack that ignored the life state would show in the very
    // first frame.
    SetW(kBurstCountdown, 0);
    SetW(kLifeState, 1);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Run(40);
    EXPECT_EQ(W(kBurstCountdown), 0u);
    EXPECT_EQ(W(kHatchState), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
}

TEST_P(Enemy41AAttackBuildTest, ModeZeroBurstsFireTheirVolleysOrCountOnWhileFireIsHeld) {
  const BuildDescriptor& build = *GetParam();
  for (bool state_byte : {true, false}) {
    SCOPED_TRACE(state_byte);
    SetMode(0, state_byte);
    ASSERT_NE(NewUnit(100, 200), 0u);
    ClearShots();
    const int32_t x = 100 * kPx, y = 200 * kPx;
    // The first burst starts on the 17th frame; a volley every third frame
    // from the next.
    Run(17);
    EXPECT_EQ(W(kVolleysLeft), 4u);
    EXPECT_TRUE(Shots(25).empty());
    // The volleys fall on frames 1, 4, 7 and 10 of these ten, and the countdown is reloaded as the
    // last one is fired.
    Run(10);
    EXPECT_EQ(W(kVolleysLeft), 0u);
    EXPECT_EQ(W(kBurstCountdown), 8u);
    std::vector<Shot> expected;
    // In the base library a cleared state byte holds the fire: the volleys are counted down in the
    // same rhythm but no bullet leaves.
    if (state_byte || !build.player_state_fire_rules) {
      for (int32_t v = 0; v < 4; ++v) {
        const int32_t wo = -v, speed = 1 + 3 * v;
        if (build.enemy41a_four_gun_volleys) {
          // Left and right angles mirror each other and add up to 512, as 272 + 240 and 308 + 204
          // do. Each volley turns one side down a step and the other up, and speeds run 1, 4, 7,
          // 10.
          for (int32_t a : {272 + wo, 308 + wo}) expected.push_back(Volley(x - 48 * kPx, y, speed, a));
          for (int32_t a : {240 - wo, 204 - wo}) expected.push_back(Volley(x + 48 * kPx, y, speed, a));
        } else {
          expected.push_back(Volley(x - 48 * kPx, y, speed, 290 + wo));
          expected.push_back(Volley(x + 48 * kPx, y, speed, 222 - wo));
        }
      }
    }
    EXPECT_EQ(Shots(25), expected);
  }
}

TEST_P(Enemy41AAttackBuildTest, ModeZeroOpensOnceSeenAndFiresAimedSpreadsFromAlternatingSides) {
  const BuildDescriptor& build = *GetParam();
  for (bool state_byte : {true, false}) {
    SCOPED_TRACE(state_byte);
    SetMode(0, state_byte);
    ASSERT_NE(NewUnit(100, 200), 0u);
    SetW(kBurstCountdown, 100000);  // no volleys meanwhile
    // The unit has not been seen yet, so these frames must not count toward opening.
    Run(5);
    EXPECT_EQ(W(kHatchState), 0u);
    SetW(kSeen, 1);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Run(143);
    EXPECT_EQ(W(kHatchState), 1u);
    EXPECT_EQ(W(kHatchFrame), 14u);
    Run(1);
    ASSERT_EQ(W(kHatchState), 2u);
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(seed, 1));
    const uint32_t side = W(kSideCounter);
    // The opening takes one seed step, and the lowest bit of its high half becomes the first side.
    EXPECT_EQ(side, (Steps(seed, 1) >> 16) % 2);

    const bool held = build.player_state_fire_rules && !state_byte;
    const int32_t period = held ? 32 : 17;
    ClearShots();
    Run(1);
    EXPECT_TRUE(Shots(46).empty());
    Run(1);  // the first shot on the second frame
    Run(2 * period);
    const auto shots = Shots(46);
    ASSERT_EQ(shots.size(), 3u);
    // Holding the fire does not silence this attack but thins it to three slow bullets spread
    // wider.
    const int32_t speed = held ? -11 : build.enemy41a_four_gun_volleys ? 8 : 4;
    const uint32_t directions = held ? 3 : 5, step = held ? 62 : build.enemy41a_four_gun_volleys ? 24 : 32;
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    ASSERT_EQ(aims.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The side counter goes up with each shot, so even values fire from the right gun and odd
      // ones from the left.
      const int32_t gun_x = 100 * kPx + (((side + i) & 1) == 0 ? 16 : -16) * kPx;
      EXPECT_EQ(shots[i], (Shot{46, gun_x, 200 * kPx, static_cast<int16_t>(speed), 200, directions, step}));
      // The aim is taken from the gun that fires, 16 pixels off the unit's centre.
      EXPECT_EQ(static_cast<int32_t>(aims[i].r[1]), gun_x);
    }
    // Exactly one period apart.
    Run(period - 1);
    EXPECT_EQ(Shots(46).size(), 3u);
    Run(1);
    EXPECT_EQ(Shots(46).size(), 4u);
  }
}

TEST_P(Enemy41AAttackBuildTest, ModeOneFiresFourGunVolleysUntilItRestsAfterMovingFast) {
  const BuildDescriptor& build = *GetParam();
  SetMode(1);
  ASSERT_NE(NewUnit(100, 200), 0u);
  const int32_t x = 100 * kPx, y = 200 * kPx;
  // A unit that never moves fast keeps its hatch shut.
  SetW(kSpeed, 15);
  Run(27);
  EXPECT_EQ(W(kVolleysLeft), 0u);
  Run(40);
  EXPECT_EQ(W(kHatchState), 0u);
  const auto shots = Shots(25);
  // Later bursts add more bullets in the 40 extra frames; the checks below look at the first burst
  // alone.
  ASSERT_GE(shots.size(), 4u * 4u);
  const int32_t left = build.enemy41a_four_gun_volleys ? 272 : 288, right = build.enemy41a_four_gun_volleys ? 240 : 224;
  const int32_t spread = build.enemy41a_four_gun_volleys ? 36 : 32;
  for (int32_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    // Each volley turns by 3 steps, outward angles falling on the left and rising on the right,
    // and is faster by 1.
    const int32_t wo = -3 * v, speed = 1 + v;
    EXPECT_EQ(shots[4 * v], Volley(x - 48 * kPx, y, speed, left + wo));
    EXPECT_EQ(shots[4 * v + 1], Volley(x - 48 * kPx, y, speed, left + spread + wo));
    EXPECT_EQ(shots[4 * v + 2], Volley(x + 48 * kPx, y, speed, right - wo));
    EXPECT_EQ(shots[4 * v + 3], Volley(x + 48 * kPx, y, speed, right - spread - wo));
  }
}

TEST_P(Enemy41AAttackBuildTest, ModeOneOpensLaunchesFiresFansAndClosesAgain) {
  const BuildDescriptor& build = *GetParam();
  SetMode(1);
  ASSERT_NE(NewUnit(100, 200), 0u);
  DirtyStack();
  RestAfterFastMove();
  // The launcher's first launch comes in the frame it starts, at the sweep's
  // start for a unit left of 120 pixels.
  ASSERT_EQ(launched_.size(), 1u);
  // Word 4 is the launch angle, word 6 the launch number, word 7 the sweep's step of -1 and word 8
  // the object. The stack was filled with junk, so the zeros are written ones.
  EXPECT_EQ(launched_[0], (std::array<uint32_t, 11>{0, 0, 0, 64, 352, 3, 0, 0xFFFFFFFF, object_, 0, 0}));

  // Fifteen frames open the hatch, one frame each; the side is drawn.
  const uint32_t seed = WordAt(sym::RandomSeed);
  Run(14);
  EXPECT_EQ(W(kHatchFrame), 14u);
  Run(1);
  ASSERT_EQ(W(kHatchState), 2u);
  // Cleared as the hatch opens, so the unit has to move fast again before coming to rest can close
  // it.
  EXPECT_EQ(W(kMovedFast), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(seed, 1));
  const uint32_t side = W(kSideCounter);

  // Launches every fifth frame; the sweep moves toward 0 every second one.
  std::vector<uint32_t> angles, numbers;
  for (const auto& block : launched_) {
    angles.push_back(block[4]);
    numbers.push_back(block[6]);
  }
  // Launches 0, 5, 10 and 15 frames after the launcher started; the angle drops by one after every
  // second launch.
  EXPECT_EQ(angles, (std::vector<uint32_t>{352, 352, 351, 351}));
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 3}));

  const bool narrow = build.enemy41a_four_gun_volleys;
  const int32_t interval = narrow ? 8 : 20;
  ClearShots();
  // The three waits follow the salvo's timing: a fan on the second frame, another after the
  // interval, then a pause of 8 more frames before the next salvo begins.
  Run(2);  // the first fan on the second frame
  Run(interval + 1);
  Run(1 + 8 + interval + 1);  // the pause before the next salvo
  const auto fans = Shots(58);
  const uint32_t bullets = 6;
  ASSERT_EQ(fans.size(), 3 * bullets);
  const int32_t step = narrow ? 20 : 26, speed = narrow ? -12 : -15;
  // A salvo is two fans, and the base angle grows by 16 between salvos, so the third fan is the
  // first one turned.
  const int32_t bases[] = {0, 0, 16};
  for (uint32_t f = 0; f < 3; ++f) {
    for (uint32_t i = 0; i < bullets; ++i) {
      SCOPED_TRACE(testing::Message() << "fan " << f << " bullet " << i);
      const bool right = ((side + f) & 1) == 0;
      // Right fans count up from 160 and left ones down from 352, which mirrors them about 256.
      // With step 20, bullet 1 of a left fan flies at 332.
      const int32_t angle =
          right ? bases[f] + 160 + step * static_cast<int32_t>(i) : 352 - bases[f] - step * static_cast<int32_t>(i);
      EXPECT_EQ(fans[f * bullets + i],
                (Shot{58, 100 * kPx + (right ? 16 : -16) * kPx, 200 * kPx - 2 * static_cast<int32_t>(i) * kPx,
                      static_cast<int16_t>(speed), static_cast<uint16_t>(angle), 0, 0}));
    }
  }
  EXPECT_EQ(W(kFanAngle), 16u);

  // Moving fast and coming to rest again closes the hatch and stops the
  // launcher; the bursts resume once it is shut.
  SetW(kSpeed, 16);
  Run(1);
  // Moving fast by itself changes nothing; the hatch starts to close when the speed falls again.
  EXPECT_EQ(W(kHatchState), 2u);
  SetW(kSpeed, 8);
  Run(1);
  EXPECT_EQ(W(kHatchState), 3u);
  EXPECT_EQ(W(kLauncherOn), 0u);
  const size_t launches = launched_.size();
  Run(14);
  EXPECT_EQ(W(kHatchFrame), 1u);
  Run(1);
  EXPECT_EQ(W(kHatchState), 0u);
  EXPECT_EQ(W(kHatchFrame), 0u);
  // No launch was added while the hatch closed, which shows that the launcher stopped at once.
  EXPECT_EQ(launched_.size(), launches);
}

TEST_F(Enemy41AAttackTest, ModeOneFansNarrowWhileFireIsHeld) {
  SetMode(1, false);
  ASSERT_NE(NewUnit(100, 200), 0u);
  RestAfterFastMove();
  Run(15);
  ASSERT_EQ(W(kHatchState), 2u);
  const uint32_t side = W(kSideCounter);
  ClearShots();
  Run(2);
  const auto fans = Shots(58);
  ASSERT_EQ(fans.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    const bool right = (side & 1) == 0;
    // Three bullets 52 steps apart: 160, 212 and 264 from the right gun, or 352, 300 and 248 from
    // the left.
    EXPECT_EQ(fans[static_cast<size_t>(i)].angle, static_cast<uint16_t>(right ? 160 + 52 * i : 352 - 52 * i));
  }
}

TEST_F(Enemy41AAttackTest, TheLauncherSweepStartsOnTheFarSideOfTheMiddle) {
  struct Row {
    int32_t x;
    uint32_t first_angle;
    uint32_t step;
  };
  // 119 and 120 lie on either side of the deciding x. The left one starts at 352 and sweeps down,
  // the right one at 160 and sweeps up.
  for (const Row& r : {Row{119, 352, 0xFFFFFFFF}, Row{120, 160, 1}}) {
    SCOPED_TRACE(r.x);
    launched_.clear();
    SetMode(1);
    ASSERT_NE(NewUnit(r.x, 200), 0u);
    RestAfterFastMove();
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0][4], r.first_angle);
    EXPECT_EQ(launched_[0][7], r.step);
  }
}

TEST_F(Enemy41AAttackTest, ModeTwoFiresWideVolleysAndLaunchesByTheStateByte) {
  struct Row {
    bool state_byte;
    int32_t count, left, right, spread, offset_step, start_speed, speed_step, volleys;
    uint32_t launch_word;
  };
  // With the byte set, each side fires 10 bullets 28 steps apart, and volley 5 has speed -9 + 5 =
  // -4 and starts at 160 - 5 = 155 on the left. With it clear, each side fires 6 bullets 60 apart
  // at a constant -24.
  for (const Row& r : {Row{true, 10, 160, 352, 28, -1, -9, 1, 6, 96}, Row{false, 6, 152, 360, 60, 0, -24, 0, 4, 32}}) {
    SCOPED_TRACE(r.state_byte);
    SetMode(2, r.state_byte);
    ASSERT_NE(NewUnit(100, 200), 0u);
    ClearShots();
    launched_.clear();
    const uint32_t seed = WordAt(sym::RandomSeed);
    RestAfterFastMove();
    const auto shots = Shots(25);
    // Both sides count: 2 * 10 * 6 = 120 bullets with the byte set and 2 * 6 * 4 = 48 without.
    ASSERT_EQ(shots.size(), static_cast<size_t>(2 * r.count * r.volleys));
    for (int32_t v = 0; v < r.volleys; ++v) {
      const int32_t wo = r.offset_step * v, speed = r.start_speed + r.speed_step * v;
      for (int32_t i = 0; i < r.count; ++i) {
        SCOPED_TRACE(testing::Message() << "volley " << v << " bullet " << i);
        // A volley lists its left gun's bullets first and then the right gun's, so the right side
        // starts count places further on.
        const size_t at = static_cast<size_t>(2 * r.count * v);
        EXPECT_EQ(shots[at + i], Volley(100 * kPx - 48 * kPx, 200 * kPx, speed, r.left + r.spread * i + wo));
        EXPECT_EQ(shots[at + r.count + i], Volley(100 * kPx + 48 * kPx, 200 * kPx, speed, r.right - r.spread * i - wo));
      }
    }
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0][3], r.launch_word);
    // Every fourth frame; the side drawn as the hatch opens goes unused.
    Run(4);
    EXPECT_EQ(launched_.size(), 2u);
    // Together with the four frames above this makes the fifteen that open the hatch.
    Run(11);
    EXPECT_EQ(W(kHatchState), 2u);
    // The seed was read before the burst, so the volleys and launches took no draw and the opening
    // took the single one.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(seed, 1));
    EXPECT_EQ(W(kSideCounter), 0u);
    // The open hatch fires nothing of its own.
    ClearShots();
    Run(40);
    EXPECT_TRUE(Shots(58).empty());
    EXPECT_TRUE(Shots(25).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, Enemy41AAttackBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

INSTANTIATE_TEST_SUITE_P(Builds, Enemy41ABuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace enemy_41a_test
}  // namespace orvane::module
