// The bursting structure: its init (with and without room or a collision
// entry), the standing structure's tint, move, window and frames, the
// killing hit that leaves a wreck, the wreck's rings of bullets and the
// bullet manager's request, its smoke, and its draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {


// Runs the structure's init, update, hit, release and draw routines by symbol and reads the
// results as words at fixed offsets in the object, its work area and its collision entry. The
// constructor installs the stubs, prepares the kill data and runs Init, so a test body starts with
// a standing structure. Word 136 of the work area steers the flow: 0 stands, a killing hit moves
// it to 1 (firing) or 2 (smoking), and a last ring fired near a player moves it to 3. Tests often
// write that word and its countdowns directly to reach one stage without playing the earlier ones.
// Derived fixtures repeat this on other builds, two of them with shots taken straight from the
// pool.
class BurstingStructureTest : public LayerTargetsTest {
 protected:
  explicit BurstingStructureTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    for (CodeSymbol s : {sym::FireEnemyBulletChecked, sym::ApplyRequestWord, sym::SetVelocityFromAngle,
                         sym::SignalOneShotEvent}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The answer is read from player_away_ at each call, through the captured this, so a test can
    // move the player between cases without registering the routine again.
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayersBy,
                    [this](PPCContext& c, uint8_t*) { c.r3 = player_away_ ? 1 : 0; });
    // Fixed answers make random values checkable: an argument of 63 gives 5, any other gives 300.
    // The 300 turns up in word 156 after a kill.
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      c.r3 = c.r3 == 63 ? 5 : 300;
    });
    PrepareKill();
    Init();
  }
  // Can be called again within a test to get a fresh structure on the same object. The word at
  // 2304 is cleared first, and work_ is taken anew because WorkWord and SetWorkWord must address
  // the latest area; with a full heap it ends up 0.
  void Init() {
    Poke<uint32_t>(object_ + 2304, 0);
    Call(sym::Unit29XI_Init, object_);
    work_ = TakenWork();
  }
  void Update() { Call(sym::Unit29XI_Update, object_); }
  // The hit routine gets a block of eight words of which the first three are filled. Damage is
  // signed here and passed as its bit pattern. The tests expect 0 back from the killing hit and 1
  // from any hit that leaves the state as it was or merely lowers the hit points.
  uint32_t Hit(uint32_t flags, int32_t damage, uint32_t source) {
    return Call<uint32_t>(sym::Unit29XI_OnHit, Words({flags, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0}),
                          0u, object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // Word 120 holds the collision entry, or 0 when init could not get one.
  uint32_t Entry() { return WorkWord(120); }
  // Follows the entry's pointer at 28, so it needs an entry: do not use it after an init with
  // entries_left_ at 0.
  uint32_t Box() { return Peek<uint32_t>(Entry() + 28); }

  bool player_away_ = true;
};

TEST_F(BurstingStructureTest, InitSetsUpTheStandingStructure) {
  struct Case {
    int32_t variant_word;
    uint32_t variant;
    int32_t layer;
  };
  // The variant is the object's word less one, held at 0: 0 and 1 both give 0, 3 gives 2, 4 gives
  // 3. Of these, variant 2 alone starts on layer 80 instead of 50.
  for (const Case& k : {Case{0, 0, 50}, Case{1, 0, 50}, Case{3, 2, 80}, Case{4, 3, 50}}) {
    Poke<int32_t>(object_ + 100, k.variant_word);
    // Init copies this game word into word 132, the course that later decides tallies and what the
    // wreck does; hence the 2 expected there.
    SetGameWord(84, 2);
    Init();
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit29XI_Init));
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(W(4), kKillX);
    EXPECT_EQ(W(8), kKillY);
    EXPECT_EQ(WorkWord(44), k.variant) << k.variant_word;
    EXPECT_EQ(Peek<int32_t>(object_ + 168), k.layer) << k.variant_word;
    EXPECT_EQ(W(100), 0x500);
    EXPECT_EQ(W(104), 0x500);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(W(132), 2);
    EXPECT_EQ(W(136), 0);
    EXPECT_EQ(W(140), 0);
    // Starting values for the firing stage: 144 is the reload of the ring countdown in 140, 148
    // the rings left, 152 the bullet speed. Word 160 is the frame timer and 164 the frame.
    EXPECT_EQ(W(144), 4);
    EXPECT_EQ(W(148), 2);
    EXPECT_EQ(W(152), -32);
    EXPECT_EQ(W(160), 3);
    EXPECT_EQ(W(164), 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29XI_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XI_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29XI_Release));
  }
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::Unit29XI_OnHit));
  EXPECT_EQ(Peek<uint32_t>(Entry() + 36), object_);
  const uint32_t box = Box();
  EXPECT_EQ(Peek<uint32_t>(box + 28), 1u);
  EXPECT_EQ(Peek<int32_t>(box + 32), 18);
  EXPECT_EQ(Peek<int32_t>(box + 36), 18);
  EXPECT_EQ(Peek<int32_t>(box + 40), 24);
  EXPECT_EQ(Peek<int32_t>(box + 44), 20);
  // The box holds the address of the position words inside the work area, not a copy, so it
  // follows the structure as the update moves it.
  EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + 4);
  ASSERT_EQ(CallsOf(sym::AddCollisionEntry).size(), 5u);  // the fixture's init and the four
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 0u);
}

TEST_F(BurstingStructureTest, InitWithoutRoomOrEntry) {
  // Without a collision entry the body word stays 0 and the structure still
  // starts; its release then has nothing to give back.
  entries_left_ = 0;
  Init();
  EXPECT_EQ(Entry(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29XI_Update));
  Call(sym::Unit29XI_Release, object_);
  // The update has to skip its reading of the contact word here, since there is no entry to read
  // it from; the plain tint shows that it ran to that point.
  Update();  // a hit-less structure still stands
  EXPECT_EQ(WorkWord(108), 0x808080u);
  // Without a work area it is listed for removal and touches nothing.
  Poke<uint32_t>(object_ + 64, 0);
  // The update pointer was cleared just before, so finding it still 0 proves that this init did
  // not install it, rather than that an earlier one had.
  FillHeap();
  Init();
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

TEST_F(BurstingStructureTest, TalliesGrowOnlyOnTheFirstCourse) {
  for (const uint32_t course : {0u, 1u}) {
    SetWord(sym::ChainModeCounter, 5);
    // Starting at the highest value checks that the tally wraps as an unsigned word: 0xFFFFFFFF
    // plus 20000 is 19999.
    SetWord(sym::ArrivalMarkerCounter, 0xFFFFFFFF);
    SetWorkWord(132, course);
    for (const uint32_t state : {0u, 1u}) {
      SetWorkWord(136, state);
      // A countdown of 3 cannot run out in one update, so the pass with state 1 adds to the
      // tallies without firing a ring.
      SetWorkWord(140, 3);
      Update();
    }
    // The total covers both updates, one standing and one as a wreck: 5 becomes 20005 on course 0
    // and stays 5 on course 1.
    EXPECT_EQ(WordAt(sym::ChainModeCounter), course == 0 ? 20005u : 5u);
    EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), course == 0 ? 19999u : 0xFFFFFFFFu);
  }
}

TEST_F(BurstingStructureTest, StandingTint) {
  struct Case {
    uint32_t contact;
    int32_t hit_frames, hit_points;
    uint32_t frame_counter;
    uint32_t want_tint;
    int32_t want_frames;
  };
  // Contact bits within 0x83F add one to the hit frames, and an odd count flashes: 0 to 1 gives
  // 0xC0C000, 1 to 2 gives the plain tint. The red blink needs fewer than 0x500 / 4 = 0x140 hit
  // points and a frame counter in the right phase: 0x10 blinks, 0x02 does not.
  const Case cases[] = {
      {0, 0, 0x500, 0, 0x808080, 0},
      {0x001, 0, 0x500, 0, 0xC0C000, 1},    // the first hit frame flashes
      {0x800, 1, 0x500, 0, 0x808080, 2},
      {0x400, 0, 0x13F, 0, 0xFF1010, 0},    // bits outside 0x83F are no hit
      {0, 0, 0x140, 0, 0x808080, 0},        // a quarter of 0x500 is not low
      {0, 0, 0x13F, 0x10, 0xFF1010, 0},
      {0, 0, 0x13F, 0x02, 0x808080, 0},
      {0x002, 0, 0x10, 0, 0xC0C000, 1},     // a hit outshines the low blink
  };
  for (const Case& k : cases) {
    // The contact word has to be set for each case because the update clears it, as the last check
    // of the loop confirms. Without that clearing one touch would count on every later frame.
    Poke<uint32_t>(Box() + 20, k.contact);
    SetWorkWord(112, static_cast<uint32_t>(k.hit_frames));
    SetWorkWord(100, static_cast<uint32_t>(k.hit_points));
    SetWord(sym::StageFrameCounter, k.frame_counter);
    Update();
    EXPECT_EQ(WorkWord(108), k.want_tint) << k.contact << " " << k.hit_points << " " << k.frame_counter;
    EXPECT_EQ(W(112), k.want_frames) << k.contact;
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

TEST_F(BurstingStructureTest, StandingStructureRidesItsLayerAndAnimates) {
  SetLayer(1, 0, 0x10000, 0x20000);  // variant 1 rides layer 1
  Update();
  // The layer's movement is subtracted from the position, so a layer that moves on by 0x10000
  // carries the structure back by the same amount.
  EXPECT_EQ(W(4), kKillX - 0x10000);
  EXPECT_EQ(W(8), kKillY - 0x20000);
  // Word 116 records that the structure has been inside the window. Removal depends on it.
  EXPECT_EQ(W(116), 1);
  // Frames: the timer runs 3, 2, 1, 0, -1 -> the frame moves on and the
  // timer reloads with 5; the frame wraps after 25.
  SetLayer(1, 0, 0, 0);
  EXPECT_EQ(W(160), 2);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(W(164), 1);
  EXPECT_EQ(W(160), 5);
  // Frame 25 is the last one. With the timer at 0 the next update takes it to -1, which steps the
  // frame to 26 and so back to 0.
  SetWorkWord(164, 25);
  SetWorkWord(160, 0);
  Update();
  EXPECT_EQ(W(164), 0);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());  // standing: never fires
}

TEST_F(BurstingStructureTest, ScreenWindowRemovesOnlyWhatWasSeen) {
  // The shares are an array of words, one for each layer, indexed by the variant.
  const uint32_t share = Build().layer_x_offsets + 4 * 1;  // variant 1 is layer index 1
  SetGameWord(share, 0x80000);
  struct Case {
    int32_t x, y;
    bool inside;
  };
  // Coordinates have 16 fraction bits, so 0x10000 is one pixel. With a share of 8 pixels and a
  // margin of 16, x is inside strictly between -40 - 16 - 8 = -64 and 280 + 16 - 8 = 288 pixels.
  // For y the limits are -32 and 352, also exclusive. The pairs one unit apart pin down each
  // limit.
  const Case cases[] = {
      {0, 0, true},
      {-0x280000 - 0x100000 - 0x80000, 0, false},      // x + share + 16 at -40.0
      {-0x280000 - 0x100000 - 0x80000 + 1, 0, true},
      {0x1180000 + 0x100000 - 0x80000, 0, false},      // 280.0 exactly
      {0x1180000 + 0x100000 - 0x80000 - 1, 0, true},
      {0, -0x200000, false},
      {0, -0x1FFFFF, true},
      {0, 0x1600000, false},
      {0, 0x15FFFF, true},
  };
  for (const Case& k : cases) {
    for (const uint32_t seen : {0u, 1u}) {
      // A removed structure has its entry switched off and its seen word set, so each combination
      // needs a fresh one. The new init also puts the frame timer back to 3, which the last check
      // relies on.
      Init();
      SetGameWord(share, 0x80000);
      SetWorkWord(4, static_cast<uint32_t>(k.x));
      SetWorkWord(8, static_cast<uint32_t>(k.y));
      SetWorkWord(116, seen);
      // The removal list keeps growing over the cases, so the difference is compared and not the
      // total.
      const size_t before = Enlisted();
      Update();
      const bool removed = !k.inside && seen == 1;
      EXPECT_EQ(Enlisted() - before, removed ? 1u : 0u) << k.x << " " << k.y << " " << seen;
      // Word 8 of the entry marks it active. Removal clears it, so a structure waiting to be
      // removed no longer takes hits.
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), removed ? 0u : 1u) << k.x << " " << k.y;
      EXPECT_EQ(W(116), k.inside ? 1 : static_cast<int32_t>(seen));
      EXPECT_EQ(W(160), removed ? 3 : 2);  // no frame step on the frame it goes
    }
  }
}

// One kill and what it should leave: closing tells whether the closing effect is spawned with the
// kill, state is the value expected in word 136.
struct KillCase {
  const char* name;
  uint32_t course, source_owner;
  bool closing;
  uint32_t state;
};

TEST_F(BurstingStructureTest, HitsThatDoNotKill) {
  SetWorkWord(100, 100);
  // Flag 0x400 cancels the damage altogether: 1000 points against 100 change nothing.
  EXPECT_EQ(Hit(0x400, 1000, attacker_), 1u);
  EXPECT_EQ(W(100), 100);
  EXPECT_EQ(Hit(0, 99, attacker_), 1u);
  EXPECT_EQ(W(100), 1);
  // At 0 hit points the structure counts as dead already, so a further hit must not lower the word
  // below 0 or award the kill again.
  SetWorkWord(100, 0);
  EXPECT_EQ(Hit(0, 5, attacker_), 1u);
  EXPECT_EQ(W(100), 0);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
}

TEST_F(BurstingStructureTest, KillingHitLeavesAWreck) {
  // Course 2 alone goes on to state 1 and its rings; the others go straight to smoking. The
  // closing effect is left out in just one case, course 1 with a nonzero owner word in the
  // attacker.
  const KillCase cases[] = {
      {"first course", 0, 7, true, 2},
      {"third course fires rings", 2, 7, true, 1},
      {"chain course with a chain word", 1, 7, false, 2},
      {"chain course without one", 1, 0, true, 2},
  };
  uint32_t chain = 3;
  for (const KillCase& k : cases) {
    Init();
    SetWorkWord(132, k.course);
    SetWorkWord(100, 10);
    // The chain count lives outside the structure, so Init does not reset it. It climbs by one
    // with each kill of the loop, from 3 to 7.
    SetWord(sym::BurstChainCount, chain);
    Poke<uint32_t>(attacker_ + 20, k.source_owner);
    // Sizes before the hit, since the lists also hold what the earlier cases spawned.
    const size_t puffs = puffs_.size(), pieces = pieces_.size(), explosions = explosions_.size();
    const size_t effects = effects_.size(), scores = CallsOf(sym::AwardKillScore).size();
    EXPECT_EQ(Hit(0, 10, attacker_), 0u) << k.name;
    ++chain;
    EXPECT_EQ(WordAt(sym::BurstChainCount), chain);
    // The kill keeps the attacker and the attacker's owner word in the work area, and two further
    // words in the object; the same four values are handed on when the smoke is given its target
    // below.
    EXPECT_EQ(W(124), static_cast<int32_t>(k.source_owner));
    EXPECT_EQ(WorkWord(128), attacker_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
    const auto sound = CallsOf(sym::PushSoundCommandC).back();
    EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
              (std::vector<uint64_t>{5, 94, 60, 33}));
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), scores + 1);
    // The score uses the count after this kill: the first case goes from 3 to 4 and awards 150000
    // * 4 = 600000.
    EXPECT_EQ(CallsOf(sym::AwardKillScore).back().r[2], 150000u * chain) << k.name;
    // Three pieces of debris at the structure, one layer up.
    ASSERT_EQ(puffs_.size(), puffs + 3);
    const auto debris = CallsOf(sym::SpawnPooledEffect);
    for (size_t i = debris.size() - 3; i < debris.size(); ++i) {
      EXPECT_EQ(debris[i].r[0], 0u);
      EXPECT_EQ(debris[i].r[1], 54u);  // layer 50 + 3, one up
    }
    // The smoke and flame: kinds 22 and 21, their anchor the variant.
    ASSERT_EQ(pieces_.size(), pieces + 2);
    const uint32_t smoke = pieces_[pieces], flame = pieces_[pieces + 1];
    const auto& delayed = CallsOf(sym::SpawnDelayedEffect);
    EXPECT_EQ(delayed[delayed.size() - 2].r[0], 22u);
    EXPECT_EQ(delayed[delayed.size() - 2].r[1], 56u);
    EXPECT_EQ(delayed.back().r[0], 21u);
    EXPECT_EQ(delayed.back().r[1], 57u);
    EXPECT_EQ(Peek<uint32_t>(smoke + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(smoke + 100), 8u);
    EXPECT_EQ(Peek<uint32_t>(flame + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(flame + 112), 2u);
    EXPECT_EQ(Peek<uint32_t>(flame + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(flame + 100), 10u);
    const auto link = CallsOf(sym::SetObjectTarget).back();
    EXPECT_EQ((std::vector<uint64_t>{link.r[0], link.r[1], link.r[2], link.r[3], link.r[4], link.r[5]}),
              (std::vector<uint64_t>{smoke, 0, k.source_owner, attacker_, 0x164, 0x176}));
    const auto velocity = CallsOf(sym::SetVelocityFromAngle).back();
    EXPECT_EQ((std::vector<uint64_t>{velocity.r[0], velocity.r[1], velocity.r[2]}),
              (std::vector<uint64_t>{flame, 12, 40}));
    // The follow-up at the follow-up layer (50 + 4) less 2, marked with the
    // variant.
    ASSERT_EQ(explosions_.size(), explosions + 1);
    EXPECT_EQ(CallsOf(sym::SpawnExplosion).back().r[0], 1u);
    EXPECT_EQ(CallsOf(sym::SpawnExplosion).back().r[1], 52u);
    EXPECT_EQ(Peek<uint8_t>(explosions_.back() + 24), 1u);
    // The entry is switched off though the object lives on, so the wreck no longer collides.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    EXPECT_EQ(effects_.size(), effects + (k.closing ? 1 : 0)) << k.name;
    if (k.closing) {
      EXPECT_EQ(CallsOf(sym::SpawnEffect).back().r[0], 2u);
      EXPECT_EQ(CallsOf(sym::SpawnEffect).back().r[1], 52u);
      EXPECT_EQ(Peek<uint32_t>(effects_.back() + 16), 1u);
    }
    EXPECT_EQ(WorkWord(136), k.state) << k.name;
    EXPECT_EQ(W(168), 0);
    // The start angle of the rings, drawn once at the kill; 300 is the stub's answer.
    EXPECT_EQ(W(156), 300);
    EXPECT_EQ(Enlisted(), 0u);  // the wreck stays
    // A second hit on the wreck does nothing.
    EXPECT_EQ(Hit(0, 10, attacker_), 1u);
    EXPECT_EQ(WordAt(sym::BurstChainCount), chain);
  }
}

TEST_F(BurstingStructureTest, KillWithoutAttackerOrEffects) {
  // With all pools empty each spawn gives 0. The kill must still finish, and the two linking
  // routines are still called, with 0 as their object.
  puffs_left_ = pieces_left_ = explosions_left_ = effects_left_ = 0;
  SetWorkWord(100, 1);
  EXPECT_EQ(Hit(0, 1, 0), 0u);
  // An attacker of 0 leaves the saved attacker words at 0 instead of reading an owner from it.
  EXPECT_EQ(W(124), 0);
  EXPECT_EQ(W(128), 0);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).back().r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).back().r[0], 0u);
}

TEST_F(BurstingStructureTest, LongChainsRaiseTheirEvent) {
  struct Case {
    uint32_t chain_before, enabled, limit, hold;
    bool signalled, pending;
  };
  // The count is tested after the kill adds to it, so 27 becomes 28 and raises event 23 while 26
  // becomes 27 and does not. The event also needs the enable word set and an event count above 23.
  // A nonzero hold word turns the signal into a pending mark.
  const Case cases[] = {
      {26, 1, 24, 0, false, false}, {27, 1, 24, 0, true, false}, {27, 0, 24, 0, false, false},
      {27, 1, 23, 0, false, false}, {27, 1, 24, 1, false, true},
  };
  for (const Case& k : cases) {
    Init();
    SetWord(sym::BurstChainCount, k.chain_before);
    SetWord(sym::OneShotEnabled, k.enabled);
    SetWord(sym::OneShotCount, k.limit);
    // Each event has two words in this table: for event 23 the hold word is at 2 * 23 = 46 and the
    // pending word at 47.
    SetWord(sym::OneShotKeys, k.hold, 46);
    SetWord(sym::OneShotKeys, 0, 47);
    const size_t before = CallsOf(sym::SignalOneShotEvent).size();
    SetWorkWord(100, 1);
    Hit(0, 1, attacker_);
    EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size() - before, k.signalled ? 1u : 0u) << k.chain_before;
    if (k.signalled) {
      EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).back().r[0], 23u);
    }
    EXPECT_EQ(WordAt(sym::OneShotKeys, 47), k.pending ? 1u : 0u);
  }
}

TEST_F(BurstingStructureTest, WreckFiresItsRings) {
  struct Case {
    const char* name;
    uint8_t player_state;
    int32_t rings_left;
    bool player_near;
    uint32_t kind;
    size_t bullets;
    uint32_t step;
    int32_t speed;
    uint32_t state_after;
    int32_t rings_after;
  };
  // The player byte picks the density: 24 bullets 21 apart cover 504 of the 512 angle units, 64
  // bullets 8 apart the full circle. The last ring changes kind and speed: -32 becomes -27 when
  // sparse and -8 when dense. With a player near, the last ring is not counted off, so one remains
  // and the state becomes 3.
  const Case cases[] = {
      {"sparse ring", 0, 2, false, 31, 24, 21, -32, 1, 1},
      {"dense ring", 1, 2, false, 31, 64, 8, -32, 1, 1},
      {"last sparse ring", 0, 1, false, 42, 24, 21, -27, 2, 0},
      {"last dense ring", 1, 1, false, 42, 64, 8, -8, 2, 0},
      {"last ring with a player on it", 0, 1, true, 42, 24, 21, -27, 3, 1},
  };
  // The case with a player near writes its request into the bullet manager, so real storage must
  // stand behind the pointer.
  const uint32_t manager = Alloc(BulletManager::Size());
  SetWord(sym::BulletManagerPtr, manager);
  for (const Case& k : cases) {
    Init();
    Poke<uint8_t>(game_block_ + 144, k.player_state);
    SetWorkWord(136, 1);
    // At 0 the countdown passes below zero in the next update, so a single call fires exactly one
    // ring.
    SetWorkWord(140, 0);
    SetWorkWord(148, static_cast<uint32_t>(k.rings_left));
    SetWorkWord(156, 500);
    player_away_ = !k.player_near;
    // A moving layer gives the position checks at the end of the loop their meaning: a wreck that
    // still rode it would be off by 0x10000.
    SetLayer(1, 0, 0x10000, 0x10000);
    const size_t fired = CallsOf(sym::FireEnemyBulletChecked).size();
    const size_t requests = CallsOf(sym::ApplyRequestWord).size();
    Update();
    const auto calls = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(calls.size() - fired, k.bullets) << k.name;
    for (size_t i = 0; i < k.bullets; ++i) {
      const auto& b = calls[fired + i];
      // The angle handed to the bullet is not wrapped: the last sparse one is 500 + 23 * 21 = 983.
      // It is masked to 511 just for the table lookup, where adding 128, a quarter turn, gives the
      // y part. Each bullet so starts out on the ring and not at its centre.
      const uint32_t a = 500 + static_cast<uint32_t>(i) * k.step;
      EXPECT_EQ(b.r[0], object_);
      EXPECT_EQ(b.r[1], k.kind) << k.name;
      EXPECT_EQ(static_cast<int32_t>(b.r[2]), kKillX + static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)) * 256);
      EXPECT_EQ(static_cast<int32_t>(b.r[3]),
                kKillY + static_cast<int32_t>(WordAt(sym::SineTable512, (a + 128) & 511)) * 256);
      EXPECT_EQ(static_cast<int32_t>(b.r[4]), k.speed) << k.name;
      EXPECT_EQ(b.r[5], a);
      EXPECT_EQ(b.r[6], 0u);
    }
    EXPECT_EQ(WorkWord(136), k.state_after) << k.name;
    EXPECT_EQ(W(148), k.rings_after) << k.name;
    // The countdown reloads from word 144, even after the last ring.
    EXPECT_EQ(W(140), 4);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size() - requests, k.player_near ? 1u : 0u);
    if (k.player_near) {
      EXPECT_EQ(static_cast<uint32_t>(BulletManager(manager)->cancel_countdown.get()), 50u);
      EXPECT_EQ(static_cast<uint32_t>(BulletManager(manager)->cancel_value.get()), 0u);
    }
    // While firing the wreck neither rides its layer nor leaves.
    EXPECT_EQ(W(4), kKillX);
    EXPECT_EQ(W(8), kKillY);
    EXPECT_EQ(Enlisted(), 0u);
  }
  // The next ring follows five frames later.
  Init();
  SetWorkWord(136, 1);
  SetWorkWord(140, 0);
  Update();
  const size_t fired = CallsOf(sym::FireEnemyBulletChecked).size();
  // The reload of 4 runs 3, 2, 1, 0 over these updates without firing; the fifth takes it to -1
  // and fires.
  for (int i = 0; i < 4; ++i) Update();
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), fired);
  Update();
  EXPECT_GT(CallsOf(sym::FireEnemyBulletChecked).size(), fired);
}

// The first character's normal module fires the dense rings with the byte
// clear, straight from the pool; each bullet tests the no-fire word, and a
// pool that runs out leaves the rest of the ring unfired.
class BurstingStructureDirectTest : public DirectShotsTest<BurstingStructureTest> {
 protected:
  BurstingStructureDirectTest() : DirectShotsTest<BurstingStructureTest>(kSelaNormalBuild) {}
  // Fires one ring from a fresh wreck. The lists are cleared after Init so that they hold the
  // shots and calls of this one update.
  void Ring(uint32_t rings_left) {
    Init();
    Poke<uint8_t>(game_block_ + 144, 0);
    SetWorkWord(136, 1);
    SetWorkWord(140, 0);
    SetWorkWord(148, rings_left);
    SetWorkWord(156, 500);
    pool_shots_.clear();
    ClearCalls();
    Update();
  }
};

TEST_F(BurstingStructureDirectTest, DenseRingsStraightFromThePool) {
  SetWord(sym::BulletManagerPtr, 0);
  Ring(2);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  ASSERT_EQ(pool_shots_.size(), 64u);
  EXPECT_EQ(pool_shots_[0].kind, 31u);
  EXPECT_EQ(pool_shots_[1].second, 508u);
  // As with the checked routine, the angle runs on past 512: the last bullet gets 500 + 504 =
  // 1004.
  EXPECT_EQ(pool_shots_[63].second, 500u + 63 * 8);
  EXPECT_EQ(pool_shots_[5].shooter, object_);
  EXPECT_EQ(pool_shots_[5].stray, 0u);
  EXPECT_EQ(Copied(), 64u);
  // The last ring: kind 42, 24 faster.
  const int32_t speed = static_cast<int32_t>(WorkWord(152));
  Ring(1);
  ASSERT_EQ(pool_shots_.size(), 64u);
  EXPECT_EQ(pool_shots_[0].kind, 42u);
  EXPECT_EQ(pool_shots_[0].first, speed + 24);
  // A pool with ten entries left: every bullet asks, ten are copied.
  entries_left_ = 10;
  Ring(2);
  // The recorder also notes requests that got no entry, so 64 shows that the ring does not stop at
  // the first refusal.
  EXPECT_EQ(pool_shots_.size(), 64u);
  EXPECT_EQ(Copied(), 10u);
  // The no-fire word: nothing is taken.
  SetWord(sym::NoFireTimer, 1);
  Ring(2);
  // The pool still has to be asked for a request to be noted, so an empty list means that the
  // no-fire word is tested before the pool is touched.
  EXPECT_TRUE(pool_shots_.empty());
}

TEST_F(BurstingStructureTest, WreckNearPlayerWithoutBulletManagerStillEndsItsRings) {
  SetWord(sym::BulletManagerPtr, 0);
  player_away_ = false;
  SetWorkWord(136, 1);
  SetWorkWord(148, 1);
  SetWorkWord(140, 0);
  Update();
  // The move to state 3 depends on the player's distance alone. Without a manager the request is
  // left out, and nothing may be written through the zero pointer.
  EXPECT_EQ(WorkWord(136), 3u);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

TEST_F(BurstingStructureTest, WreckSmokesAboveTheFloorUntilItLeaves) {
  struct Case {
    uint32_t state;
    int32_t y;
    int32_t countdown;
    bool smokes;
    int32_t countdown_after;
  };
  // The countdown is lowered first and smokes at 0 or below, so both 1 and 0 fire. It then reloads
  // with 3 in state 2 and 4 in state 3. Above y = 24 pixels (0x180000) it is not even lowered, as
  // the case that stays at -5 shows.
  const Case cases[] = {
      {2, 0x180000, 1, true, 3},  {3, 0x180000, 0, true, 4},   {2, 0x180000, 2, false, 1},
      {2, 0x17FFFF, 0, false, 0}, {3, 0x17FFFF, -5, false, -5},
  };
  for (const Case& k : cases) {
    Init();
    SetWorkWord(136, k.state);
    SetWorkWord(8, static_cast<uint32_t>(k.y));
    SetWorkWord(168, static_cast<uint32_t>(k.countdown));
    const size_t effects = CallsOf(sym::SpawnEffect).size();
    Update();
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size() - effects, k.smokes ? 1u : 0u) << k.state << " " << k.y;
    EXPECT_EQ(W(168), k.countdown_after) << k.state << " " << k.y;
    if (k.smokes) {
      const auto call = CallsOf(sym::SpawnEffect).back();
      const uint32_t kind = k.state == 2 ? 0 : 1;
      EXPECT_EQ((std::vector<uint64_t>{call.r[0], call.r[1], call.r[2]}), (std::vector<uint64_t>{kind, 140, 0}));
      EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), kKillX);
      // The smoke starts 16 pixels higher than the wreck's own position.
      EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), k.y - 0x100000);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 140u);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), kind);
    }
    EXPECT_EQ(WorkWord(108), 0x808080u);  // the rest of the standing step runs
  }
  // A wreck that scrolls away is removed.
  SetWorkWord(136, 2);
  // The seen word is set by hand so that the y beyond the window's edge leads to removal. The
  // smoking states use the same window test as the standing one.
  SetWorkWord(116, 1);
  SetWorkWord(8, 0x1600000);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(BurstingStructureTest, DrawsItsBodyAndItsFrame) {
  // The fractions of the view offsets are dropped toward zero: 1.5 pixels shift the sprite by 1,
  // and -2.5 pixels shift it by -2, hence the expected +0x20000.
  SetGameWord(Build().view_offsets, 0x18000);
  SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-0x28000));
  // Entry 7 of the frame table gets 1100, and word 164 selects it. The draw adds 372 to the table
  // value, giving sprite 1472.
  SetWord(sym::Unit29XIFrames, 1100, 7);
  SetWorkWord(164, 7);
  SetWorkWord(108, 0xFF1010);
  // Added to the structure's base layer: 50 + 3 = 53.
  Poke<int32_t>(object_ + 184, 3);
  Call(sym::Unit29XI_Draw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 1519u);
  EXPECT_EQ(drawn_[1].id, 1100u + 372);
  for (const DrawnSprite& s : drawn_) {
    EXPECT_EQ(s.x, kKillX - 0x10000);
    EXPECT_EQ(s.y, kKillY + 0x20000);
    EXPECT_EQ(s.layer, 53u);
    EXPECT_EQ(Colour(s), 0xFF1010u);
  }
  // Without the body sprite the frame is not drawn.
  drawn_.clear();
  // The recorder keeps the failed attempt as well, so the one entry is the body and the frame was
  // not tried.
  draw_fails_ = true;
  Call(sym::Unit29XI_Draw, object_);
  EXPECT_EQ(drawn_.size(), 1u);
}

class BurstingStructureBuildTest : public BurstingStructureTest,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and the parameter is set before the fixture is built, so it can be used
  // here although the parameter base is constructed after the fixture base.
  BurstingStructureBuildTest() : BurstingStructureTest(*GetParam()) {}
};

// The builds place the view and the layers' shares apart; the body is
// sprite 1519 in every one.
TEST_P(BurstingStructureBuildTest, ViewSharesAndSpritesOfTheBuild) {
  const BuildDescriptor& build = *GetParam();
  // The third character's structure is its ring unit: the body with the
  // glow, the frame overlay and the ring sprite over it.
  if (&build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild) {
    Call(sym::Unit29XI_Draw, object_);
    ASSERT_EQ(drawn_.size(), 4u);
    EXPECT_EQ(drawn_[0].id, 1519u);
    EXPECT_EQ(drawn_[1].id, 419u);
    EXPECT_EQ(drawn_[3].id, 390u);
    // The view and window checks below are skipped for these two builds.
    return;
  }
  const bool fourth = &build == &kVostikRuzareraBuild || &build == &kVostikNormalBuild;
  // The offsets come from the build's own descriptor, so a routine that read the view at another
  // build's place would miss these values.
  Poke<int32_t>(game_block_ + build.view_offsets, 0x30000);
  Poke<int32_t>(game_block_ + build.view_offsets + 4, 0x20000);
  Call(sym::Unit29XI_Draw, object_);
  // The fourth character's structure draws its body alone.
  ASSERT_EQ(drawn_.size(), fourth ? 1u : 2u);
  EXPECT_EQ(drawn_[0].id, 1519u);
  EXPECT_EQ(drawn_[0].x, kKillX - 0x30000);
  EXPECT_EQ(drawn_[0].y, kKillY - 0x20000);

  // Variant 1's share moves the window: with 8 pixels of share x = -64.0
  // lies on its left edge.
  Poke<int32_t>(game_block_ + build.layer_x_offsets + 4, 0x80000);
  // Marked as seen, since otherwise neither position could lead to a removal.
  SetWorkWord(116, 1);
  SetWorkWord(4, static_cast<uint32_t>(-0x400000 + 1));
  Update();
  EXPECT_EQ(Enlisted(), 0u);
  SetWorkWord(4, static_cast<uint32_t>(-0x400000));
  Update();
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- The fourth character's structure ---------------------------------------
// Its wreck fires one shot per volley straight from the pool, only from 96
// pixels down, and uses its volleys up either way.
class BurstingStructureVolleyTest : public DirectShotsTest<BurstingStructureTest> {
 protected:
  BurstingStructureVolleyTest() : DirectShotsTest<BurstingStructureTest>(kVostikRuzareraBuild) {}
  // Puts a standing structure straight into the firing state without a hit. The countdown of 0
  // fires at the next update, and the reload of 2 then gives a volley on every third frame.
  void Wreck(int32_t y, int32_t volleys) {
    SetWorkWord(136, 1);
    SetWorkWord(8, static_cast<uint32_t>(y));
    SetWorkWord(140, 0);
    SetWorkWord(144, 2);
    SetWorkWord(148, static_cast<uint32_t>(volleys));
    SetWorkWord(152, static_cast<uint32_t>(-32));
    SetWorkWord(156, 300);
  }
};

TEST_F(BurstingStructureVolleyTest, WreckFiresOneShotPerVolleyThenLeaves) {
  // Exactly 96 pixels, the lowest y that may still fire.
  Wreck(96 * 0x10000, 2);
  // Frame 1: the countdown runs out at once.
  Update();
  ASSERT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(pool_shots_[0].kind, 31u);
  EXPECT_EQ(pool_shots_[0].x, kKillX);
  EXPECT_EQ(pool_shots_[0].y, 96 * 0x10000);
  EXPECT_EQ(pool_shots_[0].first, -32);
  EXPECT_EQ(pool_shots_[0].second, 300u);
  EXPECT_EQ(pool_shots_[0].shooter, WorkWord(0));
  EXPECT_EQ(pool_shots_[0].stray, 0u);
  EXPECT_EQ(EntryByte(pool_shots_[0], 0), 2);
  EXPECT_EQ(EntryHalf(pool_shots_[0], 18), 64);
  EXPECT_EQ(EntryHalf(pool_shots_[0], 20), 8);
  EXPECT_EQ(W(148), 1);
  EXPECT_EQ(Enlisted(), 0u);
  // Two quiet frames, then the last volley: kind 42, 24 faster.
  Update();
  Update();
  EXPECT_EQ(pool_shots_.size(), 1u);
  Update();
  ASSERT_EQ(pool_shots_.size(), 2u);
  EXPECT_EQ(pool_shots_[1].kind, 42u);
  EXPECT_EQ(pool_shots_[1].first, -8);
  // This wreck has no smoking stage: it is listed for removal in the update that uses up its last
  // volley.
  EXPECT_EQ(Enlisted(), 1u);
  // The wreck neither rides its layer nor takes hits' flags.
  EXPECT_EQ(W(4), kKillX);
}

TEST_F(BurstingStructureVolleyTest, HighOrHeldWreckUsesItsVolleysWithoutFiring) {
  struct Row {
    const char* name;
    int32_t y;
    uint32_t no_fire;
  };
  // The first row lies one unit short of the firing line, the second well below it but with the
  // no-fire word set.
  const Row rows[] = {{"above the line", 96 * 0x10000 - 1, 0}, {"fire held", 200 * 0x10000, 30}};
  for (const Row& r : rows) {
    Init();
    Wreck(r.y, 2);
    SetWord(sym::NoFireTimer, r.no_fire);
    const size_t enlisted = Enlisted();
    Update();
    // With the update before it this makes four frames, the same time two fired volleys take, so
    // holding fire does not change when the wreck leaves.
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_TRUE(pool_shots_.empty()) << r.name;
    EXPECT_EQ(W(148), 0) << r.name;
    EXPECT_EQ(Enlisted() - enlisted, 1u) << r.name;
  }
}

// A full pool: no entry, the template copy changes nothing, the volley is
// still counted.
TEST_F(BurstingStructureVolleyTest, FullPoolStillCountsTheVolley) {
  entries_left_ = 0;
  Wreck(150 * 0x10000, 3);
  Update();
  // The request is recorded even though no entry came back.
  ASSERT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(pool_shots_[0].entry, 0u);
  EXPECT_EQ(W(148), 2);
}

TEST_F(BurstingStructureVolleyTest, StandingStructureFlashesOnOddHitsAndDoesNotAnimate) {
  const uint32_t box = Box();
  SetWorkWord(160, 3);
  for (int frame = 1; frame <= 4; ++frame) {
    // Set again on each pass because the update clears it. The hit frames thus count 1 to 4 and
    // the flash shows on 1 and 3.
    Poke<uint32_t>(box + 20, 0x1);
    Update();
    EXPECT_EQ(WorkWord(108), frame % 2 == 1 ? 0xC0C000u : 0x808080u) << frame;
    EXPECT_EQ(Peek<uint32_t>(box + 20), 0u);
  }
  EXPECT_EQ(W(160), 3);  // the frame timer is left alone
  // Below a quarter of its hit points it blinks red on frames with (counter & 0xE) = 0.
  SetWorkWord(100, 0x500 / 4 - 1);
  // The lowest bit does not matter: 0x11 & 0xE is 0 and blinks, 0x12 & 0xE is 2 and does not.
  SetWord(sym::StageFrameCounter, 0x11);
  Update();
  EXPECT_EQ(WorkWord(108), 0xFF1010u);
  SetWord(sym::StageFrameCounter, 0x12);
  Update();
  EXPECT_EQ(WorkWord(108), 0x808080u);
}

// Spawned outside the window it stays until it has been inside once.
TEST_F(BurstingStructureVolleyTest, RemovedOnlyAfterBeingSeen) {
  SetWorkWord(8, static_cast<uint32_t>(-0x300000));
  Update();
  EXPECT_EQ(Enlisted(), 0u);
  // 80 pixels down is inside the window, so this update sets the seen word that lets the later one
  // remove it.
  SetWorkWord(8, 0x500000);
  Update();
  EXPECT_EQ(WorkWord(116), 1u);
  EXPECT_EQ(Enlisted(), 0u);
  SetWorkWord(8, 0x1600000);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
}

TEST_F(BurstingStructureVolleyTest, DrawsTheStandingBodyAloneAndNotTheWreck) {
  SetWorkWord(108, 0xC0C000);
  Call(sym::Unit29XI_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 1519u);
  EXPECT_EQ(drawn_[0].layer, 53u);
  EXPECT_EQ(Colour(drawn_[0]), 0xC0C000u);
  SetWorkWord(136, 1);
  // The list is not cleared in between, so a size still at 1 means the wreck added no sprite.
  Call(sym::Unit29XI_Draw, object_);
  EXPECT_EQ(drawn_.size(), 1u);
}

// Runs the suite's tests once for each build, with BuildName supplying the name suffix.
INSTANTIATE_TEST_SUITE_P(Builds, BurstingStructureBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
