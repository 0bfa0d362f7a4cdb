/*
 * Runs the segment ring's routines on emulated memory and checks the words, nodes, spawned effects
 * and bullets they leave behind. InitRing builds a core and a ring that names it as parent; the
 * tests then overwrite single words of the ring's work area to reach a state directly and call one
 * routine or the whole update. State is shared through that work area, the ring's object record,
 * the core's work area and the hit group, so damage to a segment is also looked for in the core.
 * Recorded calls stand for side effects, and they are cleared once setup ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/killer_words.h"
#include "generated/module/tests/three_phase_fixture.h"

namespace orvane::module {
namespace {

using namespace core_words;

// Ring work-area offsets.
constexpr uint32_t kSegments = 168, kSegmentSize = 48;
// Byte offsets within one 48-byte segment. Segment 1's health, for example, lies at 168 + 48 + 24
// = 240 in the work area. Sixteen segments fill bytes 168 to 935, so the turn word at 936 follows
// directly.
constexpr uint32_t kSegActive = 0, kSegAngle = 4, kSegX = 16, kSegY = 20, kSegHealth = 24, kSegFlash = 28,
                   kSegFlashes = 32, kSegChain = 36, kSegIndex = 40, kSegArmed = 44;

// A ring on the second object record, its parent the core set up on the
// first, its spawn words: variant, direction 100, top speed 4, strength n,
// turn step 3, spawn word 952, full radius 40.
class SegmentRingTest : public ThreePhaseTest {
 protected:
  // The default build lets TEST_F construct the fixture without arguments, while the parameterised
  // fixture below passes in the build under test.
  explicit SegmentRingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ThreePhaseTest(build) {
    ring_ = Addr(sym::ObjectTable) + 2336;
  }

  // The order matters. InitCore comes first because the ring's fourth spawn word is the core's
  // address, and the mode is written before SegmentRingInit because setup copies it to work word
  // 964. The work area's address can be read only after setup has stored it at 2304. Clearing the
  // recorded calls and spawns last means later counts hold nothing from setup, so a test may call
  // this again for each case.
  void InitRing(uint32_t mode = 0, int32_t n = 0, uint32_t variant = 0, uint32_t direction = 100) {
    InitCore();
    Poke<uint32_t>(ring_, 1);
    Poke<uint32_t>(ring_ + 112, 0);
    Poke<int32_t>(ring_ + 32, 0x600000);
    Poke<int32_t>(ring_ + 36, 0x400000);
    const uint32_t words[] = {variant, direction, 4, core_, static_cast<uint32_t>(n), 3, 0x952, 40};
    for (uint32_t k = 0; k < 8; ++k) Poke<uint32_t>(ring_ + 132 + 4 * k, words[k]);
    Poke<uint32_t>(ring_ + 184, 5);
    SetGameWord(84, mode);
    Call(sym::SegmentRingInit, ring_);
    ring_work_ = Peek<uint32_t>(ring_ + 2304);
    ClearCalls();
    spawned_.clear();
    drawn_.clear();
  }
  uint32_t RingWord(uint32_t offset) { return Peek<uint32_t>(ring_work_ + offset); }
  void SetRingWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(ring_work_ + offset, value); }
  uint32_t SegWord(uint32_t i, uint32_t offset) { return RingWord(kSegments + kSegmentSize * i + offset); }
  void SetSegWord(uint32_t i, uint32_t offset, uint32_t value) {
    SetRingWord(kSegments + kSegmentSize * i + offset, value);
  }
  uint32_t Group() { return RingWord(124); }
  // The hit routine takes an address 24 bytes into the node, not the node's start, and finds the
  // struck segment from it. The result is the routine's own return value, which the tests expect
  // to be 1 even when no health is lost.
  uint32_t HitSegment(uint32_t i, int32_t damage, uint32_t source) {
    return Call<uint32_t>(sym::SegmentRingHit, HitRecordOf(damage, source), Node(Group(), i) + 24, ring_);
  }
  // Sum of the 210 that the record holds at 168 after setup and the 5 that InitRing writes at 184.
  // Draws and spawns are checked relative to this 215.
  uint32_t Layer() { return 210 + 5; }
  void Update() { Call(sym::SegmentRingUpdate, ring_); }

  uint32_t ring_ = 0, ring_work_ = 0;
};

// Uses variant 50 and direction 300 instead of the defaults. Work word 100 then becomes -1,
// whereas the next test gets 1 with variant 0 and direction 100.
TEST_F(SegmentRingTest, SetsUpItsSegmentsNodesAndSlots) {
  entry_word_ = 0x77;
  InitRing(0, 0, 50, 300);
  EXPECT_EQ(RingWord(0), core_work_);
  EXPECT_EQ(RingWord(4), core_);
  EXPECT_EQ(RingWord(8), 50u);
  EXPECT_EQ(RingWord(16), 0x600000u);
  EXPECT_EQ(RingWord(20), 0x400000u);
  EXPECT_EQ(RingWord(56), 4u);
  EXPECT_EQ(RingWord(68), 300u);
  EXPECT_EQ(static_cast<int32_t>(RingWord(100)), -1);
  EXPECT_EQ(RingWord(108), ring_);
  for (uint32_t w : {28u, 32u, 120u}) EXPECT_EQ(RingWord(w), 2u);
  for (uint32_t w : {40u, 140u, 152u}) EXPECT_EQ(RingWord(w), 1u);
  EXPECT_EQ(RingWord(116), 32u);
  EXPECT_EQ(RingWord(60), 8u);
  EXPECT_EQ(RingWord(64), 8u);
  EXPECT_EQ(RingWord(948), 3u);
  EXPECT_EQ(RingWord(952), 0x952u);
  EXPECT_EQ(RingWord(960), 40u);
  EXPECT_EQ(RingWord(968), 48u);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 168), 210u);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 64), Addr(sym::SegmentRingUpdate));
  EXPECT_EQ(Peek<uint32_t>(ring_ + 68), Addr(sym::SegmentRingDraw));
  EXPECT_EQ(Peek<uint32_t>(ring_ + 72), 0u);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 84), Addr(sym::ReleaseListedEntryH));
  // InitCore has already taken the first group, so the ring's own group is entry 1.
  ASSERT_EQ(groups_.size(), 2u);
  EXPECT_EQ(groups_[1].nodes, 16u);
  EXPECT_EQ(groups_[1].kind, 0u);
  const uint32_t e = Group();
  EXPECT_EQ(Peek<uint32_t>(e + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(e + 32), Addr(sym::SegmentRingHit));
  EXPECT_EQ(Peek<uint32_t>(e + 36), ring_);
  for (uint32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const uint32_t node = Node(e, i);
    EXPECT_EQ(Peek<uint32_t>(node + 24), 1u);
    for (uint32_t w = 32; w <= 44; w += 4) EXPECT_EQ(Peek<uint32_t>(node + w), 8u);
    // 184 is 168 + 16, the x word of segment 0, so each node points at its own segment's position.
    // Moving the segment words changes what the node refers to without rewriting the node.
    EXPECT_EQ(Peek<uint32_t>(node + 60), ring_work_ + 184 + 48 * i);
    EXPECT_EQ(Peek<uint32_t>(node + 64), i);
    EXPECT_EQ(SegWord(i, kSegActive), 1u);
    EXPECT_EQ(SegWord(i, kSegHealth), 256u);
    EXPECT_EQ(SegWord(i, kSegX), 0x600000u);
    EXPECT_EQ(SegWord(i, kSegIndex), i);
  }
}

// The rows pin two formulas in the strength n: health is 256 + 3072 n and the parameter at 976 is
// 10 (n - 3). With n = 5 that gives 256 + 15360 = 15616 and 20; with n = 0 it gives 256 and -30.
TEST_F(SegmentRingTest, StrengthAndModeSetHitPointsAndVolleys) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t n;
    uint8_t state_byte;
    uint32_t health;
    int32_t parameter;
    uint32_t start_reload, reload, on_value, speed_countdown;
    bool volleys;
    CodeSymbol slot72;
  };
  const Case cases[] = {
      {"n 0, mode 0", 0, 0, 0, 256, -30, 6, 6, 0, 8, false, sym::SegmentRingVolleyA},
      {"n 5, mode 0", 0, 5, 0, 15616, 20, 3, 3, 0, 8, false, sym::SegmentRingVolleyA},
      {"mode 1", 1, 2, 0, 6400, -10, 3, 3, 8, 8, true, sym::SegmentRingVolleyB},
      {"mode 2, byte 0", 2, 0, 0, 256, -30, 16, 8, 4, 32, true, sym::SegmentRingVolleyA},
      {"mode 2, byte set", 2, 1, 1, 3328, -20, 16, 4, 4, 32, true, sym::SegmentRingVolleyA},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Written before InitRing so that setup already sees the byte, as well as the volley routines
    // later.
    Poke<uint8_t>(game_block_ + 144, k.state_byte);
    InitRing(k.mode, k.n);
    EXPECT_EQ(RingWord(964), k.mode);
    EXPECT_EQ(SegWord(15, kSegHealth), k.health);
    EXPECT_EQ(static_cast<int32_t>(RingWord(976)), k.parameter);
    EXPECT_EQ(RingWord(972), 45u);
    EXPECT_EQ(RingWord(76), k.start_reload);
    EXPECT_EQ(RingWord(84), k.reload);
    EXPECT_EQ(RingWord(92), k.on_value);
    EXPECT_EQ(RingWord(60), k.speed_countdown);
    EXPECT_EQ(Peek<uint32_t>(ring_ + 72), k.volleys ? Addr(k.slot72) : 0u);
    EXPECT_EQ(RingWord(100), 1u);
  }
}

TEST_F(SegmentRingTest, WithoutAGroupOrAParentItWritesNothingItCannot) {
  // Makes the group request fail, so Group() is 0. Update, draw, release and dismiss must then do
  // without nodes, and the release must not queue a zero address, hence the removal count of 0.
  // The flag is dropped again before the next InitRing, which needs a group.
  list_full_ = true;
  InitRing();
  EXPECT_EQ(Group(), 0u);
  EXPECT_EQ(SegWord(3, kSegHealth), 256u);
  Update();
  Call(sym::SegmentRingDraw, ring_);
  Call(sym::ReleaseListedEntryH, ring_);
  Call(sym::SegmentRingDismiss, ring_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  list_full_ = false;

  // A parent that has gone takes no damage and breaks the ring up.
  InitRing();
  // A zero first word marks the core's record as no longer in use, although the ring still holds
  // its address. A hit is still answered with 1 but adds nothing to the core's pending damage.
  Poke<uint32_t>(core_, 0);
  EXPECT_EQ(HitSegment(2, 100, player_), 1u);
  EXPECT_EQ(CoreWord(kPending), 0u);
  Update();
  // Two spawns for each of the sixteen segments. None is aimed, as there is no hitter to aim at.
  EXPECT_EQ(spawned_.size(), 32u);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 112), 1u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());

  // A ring spawned without a parent record keeps no parent work area.
  Poke<uint32_t>(core_, 1);
  InitCore();
  Poke<uint32_t>(ring_ + 112, 0);
  Poke<uint32_t>(ring_ + 144, 0);
  // Called directly because InitRing would write the core's address back into the parent word at
  // 144. Work word 0, the parent's work area, has to stay 0.
  Call(sym::SegmentRingInit, ring_);
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(ring_ + 2304)), 0u);
}

TEST_F(SegmentRingTest, EveryHitGoesToTheCoreAndADestroyedSegmentSetsOffTheChain) {
  struct Case {
    const char* name;
    uint32_t hit_proof;
    int32_t health, damage;
    uint32_t flash;
    int32_t health_after;
  };
  const Case cases[] = {
      {"hit-proof", 48, 256, 100, 1, 256},
      {"already destroyed", 0, 0, 100, 0, 0},
      {"takes damage", 0, 256, 100, 1, 156},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitRing();
    // Word 968 is the hit-proof countdown: setup starts it at 48 and each update takes one off.
    // While it runs, a hit flashes the segment without costing health, yet the core still receives
    // the damage.
    SetRingWord(968, k.hit_proof);
    SetSegWord(5, kSegHealth, static_cast<uint32_t>(k.health));
    SetCoreWord(kPending, 7);
    const uint32_t hit = HitRecordOf(k.damage, player_);
    EXPECT_EQ(Call<uint32_t>(sym::SegmentRingHit, hit, Node(Group(), 5) + 24, ring_), 1u);
    // Damage is added to what is already pending, not stored over it: 7 + 100 = 107. This holds in
    // all three rows, even for a segment whose health is already 0.
    EXPECT_EQ(CoreWord(kPending), static_cast<uint32_t>(7 + k.damage));
    EXPECT_EQ(std::memcmp(HostOf(core_work_ + kPendingHit), HostOf(hit), 32), 0);
    EXPECT_EQ(SegWord(5, kSegFlash), k.flash);
    EXPECT_EQ(static_cast<int32_t>(SegWord(5, kSegHealth)), k.health_after);
    EXPECT_EQ(SegWord(5, kSegActive), 1u);
    EXPECT_TRUE(spawned_.empty());
  }

  // Destroying segment 14 arms 15, 0, 1, ..., 13 with 2, 4, ..., 30.
  struct Request {
    const char* name;
    uint32_t mode, hitter;
    bool by_request;
  };
  const Request requests[] = {
      {"mode 1 with a chain word", 1, 1, true},
      {"mode 0", 0, 1, false},
      {"no hitter", 1, 0, false},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    InitRing(r.mode);
    SetRingWord(968, 0);
    const uint32_t source = r.hitter ? player_ : 0;
    // Damage of 256 equals the full health at strength 0, so health reaches exactly 0, which
    // already counts as destroyed.
    EXPECT_EQ(HitSegment(14, 256, source), 1u);
    EXPECT_EQ(SegWord(14, kSegActive), 0u);
    EXPECT_EQ(RingWord(980), r.hitter ? 0x1014u : 0u);
    EXPECT_EQ(RingWord(984), source);
    EXPECT_EQ(Peek<uint32_t>(ring_ + 2328), r.hitter ? 0x10A4u : 0u);
    EXPECT_EQ(Peek<uint32_t>(ring_ + 2332), r.hitter ? 0x10B0u : 0u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[0], ring_);
    EXPECT_EQ(score[0].r[2], 10u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
    // A shard aimed at the hitter and a spark, both on the ring's layer + 1.
    const auto spawns = CallsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0].r[0], 20u);
    EXPECT_EQ(spawns[0].r[1], Layer() + 1);
    EXPECT_EQ(spawns[1].r[0], 21u);
    EXPECT_EQ(spawns[1].r[1], Layer() + 1);
    EXPECT_EQ(Peek<uint32_t>(spawned_[0] + 100), 8u);
    EXPECT_EQ(Peek<uint32_t>(spawned_[1] + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(spawned_[1] + 140), 144u);
    const auto aimed = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(aimed.size(), 1u);
    EXPECT_EQ(aimed[0].r[0], spawned_[0]);
    EXPECT_EQ(aimed[0].r[3], source);
    EXPECT_EQ(aimed[0].r[5], r.hitter ? 0x10B0u : 0u);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 2u);
    EXPECT_EQ(velocity[0].r[1], 8u);
    EXPECT_EQ(velocity[1].r[1], 12u);
    // The burst goes through SetRequestWord only when the mode is 1 and the hitter supplied a
    // chain word. Without a hitter word 980 is 0, so mode 1 falls back to ApplyRequestWord, as
    // mode 0 does.
    EXPECT_EQ(CallsOf(sym::SetRequestWord).size(), r.by_request ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), r.by_request ? 0u : 1u);
    for (uint32_t m = 1; m < 16; ++m) {
      // Counts onward from the destroyed segment and wraps past 15. With m = 1 this is segment 15
      // with countdown 2, with m = 2 segment 0 with 4, and with m = 15 segment 13 with 30.
      const uint32_t j = (14 + m) % 16;
      SCOPED_TRACE(j);
      EXPECT_EQ(SegWord(j, kSegChain), 2 * m);
      EXPECT_EQ(SegWord(j, kSegArmed), 1u);
    }
    // One destroyed segment switches off the nodes of all sixteen, so the segments still waiting
    // for their countdown can't be struck again through the group.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Peek<uint32_t>(Node(Group(), i) + 8), 0u);
  }
}

// The destroying hitter's words, read where each library's player record
// keeps them, go to the ring's record.
class SegmentRingLibraryTest : public SegmentRingTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SegmentRingLibraryTest() : SegmentRingTest(*GetParam()) {}
};

TEST_P(SegmentRingLibraryTest, ADestroyedSegmentKeepsTheHittersWordsOfItsLibrary) {
  const KillerWordsRow& row = KillerWordsOf(GetParam());
  // Each word holds 0x1000 plus its own offset, so a value that arrives in the ring shows which
  // player offset it was read from. Word 980 comes from offset 0x14 in every build here, while the
  // other two offsets are looked up per build.
  for (uint32_t w : kKillerWordOffsets) Poke<uint32_t>(player_ + w, 0x1000 + w);
  InitRing(0);
  SetRingWord(968, 0);
  EXPECT_EQ(HitSegment(14, 256, player_), 1u);
  EXPECT_EQ(RingWord(980), 0x1014u);
  EXPECT_EQ(RingWord(984), player_);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 2332), 0x1000u + row.word_c);
}

// The fourth character's formation takes its hits with a routine of its own.
INSTANTIATE_TEST_SUITE_P(Libraries, SegmentRingLibraryTest,
                         ::testing::Values(&kSelaRuzareraBuild, &kSelaNormalBuild, &kTamoRuzareraBuild,
                                           &kTamoNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild),
                         BuildName);

TEST_F(SegmentRingTest, BreaksUpWithTheCoresSecondPhaseOrAPlayersEnd) {
  struct Case {
    const char* name;
    uint32_t kind, word_20, end_player;  // end_player 2 for none
    size_t targets, effects;
  };
  const Case cases[] = {
      {"phase 1 ended by a hitter without chain word", 1, 0, 2, 16, 16},
      {"phase 1 ended by a hitter with chain word", 1, 5, 2, 16, 0},
      {"phase 1 timed out", 2, 0, 2, 0, 0},
      {"player 0 ended", 0, 0, 0, 0, 0},
      {"player 1 ended", 0, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitRing();
    SetSegWord(4, kSegActive, 0);  // burst already: it breaks up all the same
    SetCoreWord(kRequests + 20, k.kind);
    SetCoreWord(kRequests + 24, k.word_20);
    SetCoreWord(kRequests + 28, player_);
    // The value 2 matches neither index, so both players stay running in those rows. The words are
    // cleared again at the end of the pass, or an ended player would break up the ring in the next
    // case.
    for (uint32_t p = 0; p < 2; ++p) Poke<uint32_t>(PlayerRecord(p) + 12, p == k.end_player ? 1 : 0);
    Update();
    EXPECT_EQ(spawned_.size(), 32u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), k.targets);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.effects);
    if (k.targets) {
      // Here the aimed object is the second one spawned, whereas a direct hit aims the first. The
      // order of a segment's two spawns therefore differs between the two paths.
      EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], spawned_[1]);
      EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[3], player_);
    }
    EXPECT_EQ(Peek<uint32_t>(Group() + 8), 0u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Peek<uint32_t>(Node(Group(), i) + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(ring_ + 112), 1u);
    for (uint32_t p = 0; p < 2; ++p) Poke<uint32_t>(PlayerRecord(p) + 12, 0);
  }
}

TEST_F(SegmentRingTest, TheUpdateMovesTurnsAndLeavesTheScreen) {
  InitRing();
  const int32_t step = 0x20000;
  SetGameWord(208 + 8, static_cast<uint32_t>(step));  // layer 2's scroll step
  // The table has 512 entries for a full turn, so the mask wraps the angle. A lead of 128 is a
  // quarter turn, which is why y uses direction 100 + 128 = 228.
  auto sine = [this](uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); };
  Update();
  EXPECT_EQ(RingWord(968), 47u);
  EXPECT_EQ(RingWord(956), 8u);  // growing: radius 8, speed 1
  EXPECT_EQ(RingWord(52), 1u);
  // The first update raises the speed from 0 to 1 before the ring travels, so exactly one
  // sine(100) is added on top of the scroll step. The segments are then placed around the moved
  // centre, not the old one.
  const int32_t x = 0x600000 + step + sine(100), y = 0x400000 + sine(228);
  EXPECT_EQ(static_cast<int32_t>(RingWord(16)), x);
  EXPECT_EQ(static_cast<int32_t>(RingWord(20)), y);
  for (uint32_t i : {0u, 9u}) {
    const uint32_t a = (32 * i + 100) & 511;
    EXPECT_EQ(SegWord(i, kSegAngle), a);
    EXPECT_EQ(static_cast<int32_t>(SegWord(i, kSegX)), x + 8 * sine(a));
    EXPECT_EQ(static_cast<int32_t>(SegWord(i, kSegY)), y + 8 * sine(a + 128));
  }
  // The turn step of 3 is added after the segments have been placed: their angles above are still
  // 32 i + 100, so this 3 first shows in the next update.
  EXPECT_EQ(RingWord(936), 3u);
  // Paused: no drift, the travel goes on.
  SetWord(sym::ModulePauseWord, 1);
  Update();
  SetWord(sym::ModulePauseWord, 0);
  // The speed still grows during the pause, from 1 to 2, so the centre moves by two sine steps
  // while the scroll step is left out.
  EXPECT_EQ(static_cast<int32_t>(RingWord(16)), x + 2 * sine(100));

  // A segment whose chain countdown runs out bursts with the ring's request.
  SetSegWord(3, kSegArmed, 1);
  // A countdown of 1 runs out in the very next update. The burst takes its hitter and words from
  // the ring, where the first destroyed segment left them, so they are planted by hand here.
  SetSegWord(3, kSegChain, 1);
  SetRingWord(984, player_);
  SetRingWord(980, 0x14);
  Poke<uint32_t>(ring_ + 2332, 0xB0);
  ClearCalls();
  spawned_.clear();
  Update();
  EXPECT_EQ(SegWord(3, kSegActive), 0u);
  const auto set = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].r[0], 3u);
  EXPECT_EQ(set[0].r[1], player_);
  EXPECT_EQ(set[0].r[2], 0x14u);
  EXPECT_EQ(set[0].r[3], 0xB0u);
  const auto spawns = CallsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].r[1], Layer() + 2);
  EXPECT_EQ(spawns[1].r[1], Layer() + 1);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[2], SegWord(3, kSegAngle));
  // Only the segment destroyed by a hit earns a score; those that burst through the chain add
  // none.
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());

  // The screen box, against layer 1's offset (the record's layer word 2).
  Poke<uint32_t>(ring_ + 100, 2);
  SetGameWord(224 + 4, static_cast<uint32_t>(0x100000));
  struct Box {
    int32_t x, y;
    bool leaves;
  };
  // Neighbouring rows bracket an edge: y -0x400000 leaves while -0x3F0000 stays, and x -0x780000
  // leaves while -0x770000 stays. The first value of each pair already counts as outside.
  const Box boxes[] = {{0x100000, -0x400000, true}, {0x100000, -0x3F0000, false}, {0x100000, 0x1800000, true},
                       {-0x780000, 0x100000, true}, {-0x770000, 0x100000, false}, {0x1480000, 0x100000, true}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.x);
    SCOPED_TRACE(b.y);
    // Leaving the screen sets this word and switches the group off, so both are restored before
    // each box. Otherwise a row that should stay would inherit the result of the row before.
    Poke<uint32_t>(ring_ + 112, 0);
    Poke<uint32_t>(Group() + 8, 1);
    SetRingWord(52, 0);
    SetRingWord(112, 2);  // no growth: the centre stays put
    SetGameWord(208 + 8, 0);
    SetRingWord(16, static_cast<uint32_t>(b.x));
    SetRingWord(20, static_cast<uint32_t>(b.y));
    Update();
    EXPECT_EQ(Peek<uint32_t>(ring_ + 112), b.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Group() + 8), b.leaves ? 0u : 1u);
  }
}

TEST_F(SegmentRingTest, NodeHitsTintTheAnimatedSpritesAndTheFramesWrap) {
  InitRing();
  // Frame 23 is the last one. The four updates below make two frame steps, 23 to 0 and 0 to 1,
  // which gives the final 1.
  SetRingWord(44, 23);
  struct Frame {
    uint32_t flags;
    uint32_t tint, hit_frames;
  };
  // Word 132 carries over between rows. Flags 0x1, 0x400 and 0x800 each raise it by one, while
  // 0x40 leaves it at 2. The tint appears only in the row that brings the count to 2. The node's
  // flags are cleared on every pass, so one hit is counted once.
  const Frame frames[] = {{0x1, 0x808080, 1}, {0x400, 0xC0C000, 2}, {0x40, 0x808080, 2}, {0x800, 0x808080, 3}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.flags);
    Poke<uint32_t>(Node(Group(), 7) + 20, f.flags);
    Update();
    EXPECT_EQ(Peek<uint32_t>(Node(Group(), 7) + 20), 0u);
    EXPECT_EQ(RingWord(128), f.tint);
    EXPECT_EQ(RingWord(132), f.hit_frames);
  }
  // Period 1: a frame step every second update, 23 wrapping to 0.
  EXPECT_EQ(RingWord(44), 1u);
}

// Calls the growth step alone, so travel and scrolling can't disturb y. While growing, the radius
// gains 8 a call and is clamped: 36 + 8 = 44 becomes 40 and the state turns to 1. A centre above y
// 0 ends growth early, at radius 16. Once grown, the countdown takes over; at 0 it reloads to 8
// and raises the speed, and the top speed of 4 no longer applies, as 9 becoming 10 shows.
TEST_F(SegmentRingTest, GrowsToItsFullRadiusThenSpeedsUpEveryPeriod) {
  struct Case {
    const char* name;
    uint32_t state, mode;
    int32_t radius, speed, y, countdown;
    int32_t radius_after, speed_after;
    uint32_t state_after;
    int32_t countdown_after;
  };
  const Case cases[] = {
      {"growing", 0, 0, 8, 1, 0x100000, 8, 16, 2, 0, 8},
      {"top speed holds", 0, 0, 8, 4, 0x100000, 8, 16, 4, 0, 8},
      {"reaches the full radius", 0, 0, 36, 0, 0x100000, 8, 40, 1, 1, 8},
      {"mode 2 keeps its speed", 0, 2, 8, 1, 0x100000, 8, 16, 1, 0, 8},
      {"above y 0", 0, 0, 8, 1, -1, 8, 16, 2, 1, 8},
      {"grown", 1, 0, 40, 9, 0x100000, 3, 40, 9, 1, 2},
      {"grown, period over", 1, 0, 40, 9, 0x100000, 0, 40, 10, 1, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitRing(k.mode);
    SetRingWord(112, k.state);
    SetRingWord(956, static_cast<uint32_t>(k.radius));
    SetRingWord(52, static_cast<uint32_t>(k.speed));
    SetRingWord(20, static_cast<uint32_t>(k.y));
    SetRingWord(60, static_cast<uint32_t>(k.countdown));
    Call(sym::SegmentRingGrow, ring_);
    EXPECT_EQ(static_cast<int32_t>(RingWord(956)), k.radius_after);
    EXPECT_EQ(static_cast<int32_t>(RingWord(52)), k.speed_after);
    EXPECT_EQ(RingWord(112), k.state_after);
    EXPECT_EQ(static_cast<int32_t>(RingWord(60)), k.countdown_after);
  }
}

TEST_F(SegmentRingTest, DrawsLiveSegmentsFadingInWithTheirFlash) {
  InitRing(0, 0, 50);
  SetSegWord(2, kSegActive, 0);
  SetSegWord(1, kSegFlash, 1);
  SetSegWord(2, kSegFlash, 1);
  SetRingWord(44, 6);
  SetRingWord(128, 0xC0C000);
  // Read beforehand because the tally may already hold a count; only the rise matters. It is 30,
  // two of the three sprites for each of the fifteen live segments.
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Call(sym::SegmentRingDraw, ring_);
  EXPECT_EQ(RingWord(136), 8u);
  ASSERT_EQ(drawn_.size(), 15u * 3);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 30);
  // Three sprites per live segment, in segment order, so entries 3 to 5 belong to segment 1. Entry
  // 6 then belongs to segment 3, because segment 2 is inactive.
  const DrawnSprite& rim = drawn_[3];  // segment 1
  EXPECT_EQ(rim.id, 403u);
  EXPECT_EQ(rim.layer, Layer());
  EXPECT_EQ(Header(rim), EnemyTest::kEntryHeader | 0x02210000u | (8 + 32) << 8);
  EXPECT_EQ(Colour(rim), 0xC0C000u);
  EXPECT_EQ(drawn_[4].id, 17617u + 6);
  EXPECT_EQ(drawn_[4].layer, Layer() + 1);
  EXPECT_EQ(Colour(drawn_[4]), 0xC0C000u);
  EXPECT_EQ(Header(drawn_[4]), EnemyTest::kEntryHeader);
  EXPECT_EQ(drawn_[5].id, 396u);
  EXPECT_EQ(Header(drawn_[5]), EnemyTest::kEntryHeader | 0x02210000u | 8 << 8);
  EXPECT_EQ(Colour(drawn_[5]), 0xC0C000u);
  EXPECT_EQ(Colour(drawn_[0]), 0x808080u);
  EXPECT_EQ(drawn_[6].x, static_cast<int32_t>(SegWord(3, kSegX)));  // segment 2 skipped
  EXPECT_EQ(SegWord(1, kSegFlash), 0u);
  // The flash of an inactive segment is used up and counted too, although nothing is drawn for it.
  EXPECT_EQ(SegWord(2, kSegFlash), 0u);
  EXPECT_EQ(SegWord(2, kSegFlashes), 1u);

  // The second flash frame shows the plain colour; alpha tops at 160.
  SetSegWord(1, kSegFlash, 1);
  // With the draw above this makes 26 steps of 8. That would be 208, so the fade must have stopped
  // at its limit of 160.
  for (int f = 0; f < 25; ++f) Call(sym::SegmentRingDraw, ring_);
  EXPECT_EQ(RingWord(136), 160u);
  // Drawn nothing while the hold word is set.
  drawn_.clear();
  SetRingWord(12, 1);
  Call(sym::SegmentRingDraw, ring_);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(SegmentRingTest, VolleysFollowTheModeAndThePlayerState) {
  // Mode 2 with the player-state byte 0: nothing while the centre stands,
  // then a volley every 9 frames once started.
  Poke<uint8_t>(game_block_ + 144, 0);
  InitRing(2);
  for (int f = 0; f < 40; ++f) Call(sym::SegmentRingVolleyA, ring_);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  EXPECT_EQ(RingWord(88), 0u);
  // Word 52 is the ring's speed. The volleys wait for it to leave 0, and the 40 calls before this
  // line don't use up any of the wait.
  SetRingWord(52, 1);
  std::vector<int> firing;
  for (int f = 0; f < 40; ++f) {
    const size_t before = CallsOf(sym::FireEnemyBulletChecked).size();
    Call(sym::SegmentRingVolleyA, ring_);
    if (CallsOf(sym::FireEnemyBulletChecked).size() != before) firing.push_back(f);
  }
  // The start countdown (0) lets them start at once: the first volley comes
  // on the next frame, then every 9 frames (reload 8).
  EXPECT_EQ(firing, (std::vector<int>{1, 10, 19, 28, 37}));

  // The patterns per segment: byte 0, volley 0 (count & 3 = 0) and byte set,
  // volley 1 (odd).
  struct Pattern {
    uint8_t byte;
    uint32_t count;
    std::vector<std::vector<int32_t>> shots;  // template, parameter, angle offset
  };
  const Pattern patterns[] = {
      {0, 0, {{27, -40, 0}, {55, -48, 256}}},
      {0, 1, {{27, -40, 0}}},
      {1, 1, {{27, -20, 0}, {27, -24, 32}, {55, -28, 256}}},
      {1, 2, {{27, -20, 0}, {27, -24, 32}}},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.byte * 10 + p.count);
    InitRing(2);
    // Set after InitRing this time, so it is the volley routine itself that must read the byte.
    Poke<uint8_t>(game_block_ + 144, p.byte);
    for (uint32_t i = 1; i < 16; ++i) SetSegWord(i, kSegActive, 0);
    SetSegWord(0, kSegAngle, 40);
    // In mode 2 setup stores 4 as the on-value in word 92. Giving word 88 that value and zeroing
    // the countdown at 80 makes this single call fire, and the count in word 96 then selects the
    // pattern.
    SetRingWord(88, 4);
    SetRingWord(80, 0);
    SetRingWord(96, p.count);
    Call(sym::SegmentRingVolleyA, ring_);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), p.shots.size());
    for (size_t s = 0; s < shots.size(); ++s) {
      EXPECT_EQ(shots[s].r[0], ring_);
      EXPECT_EQ(static_cast<int32_t>(shots[s].r[1]), p.shots[s][0]);
      EXPECT_EQ(shots[s].r[2], SegWord(0, kSegX));
      EXPECT_EQ(static_cast<int32_t>(shots[s].r[4]), p.shots[s][1]);
      // The angle is the segment's own plus the pattern's offset. The shot with offset 256 goes
      // half a turn round: 40 + 256 = 296.
      EXPECT_EQ(static_cast<int32_t>(shots[s].r[5]), 40 + p.shots[s][2]);
      EXPECT_EQ(shots[s].r[6], 0u);
    }
    EXPECT_EQ(RingWord(96), p.count + 1);
  }

  // Mode 1: the first volley on the second frame; with the byte 0 only on
  // frames whose frame word divides by 3.
  struct Mode1 {
    uint8_t byte;
    uint32_t frame;
    int32_t turn_step;
    size_t shots;
    uint32_t angle;
  };
  const Mode1 rows[] = {
      {0, 9, 3, 16, ((41 + 1) & 510) + 128}, {0, 10, 3, 0, 0}, {1, 10, -3, 16, static_cast<uint32_t>(42 - 128)}};
  for (const Mode1& m : rows) {
    SCOPED_TRACE(m.frame);
    InitRing(1, 3);
    Poke<uint8_t>(game_block_ + 144, m.byte);
    SetWord(sym::StageFrameCounter, m.frame);
    SetRingWord(948, static_cast<uint32_t>(m.turn_step));
    SetSegWord(0, kSegAngle, 41);
    Call(sym::SegmentRingVolleyB, ring_);
    EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
    Call(sym::SegmentRingVolleyB, ring_);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), m.shots);
    if (m.shots) {
      EXPECT_EQ(shots[0].r[1], 45u);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), 0);  // 10 (n - 3)
      EXPECT_EQ(shots[0].r[5], m.angle);
    }
  }
}

TEST_F(SegmentRingTest, TheReleaseHandsBackTheGroupAtEachAddressAndTheDismissHidesIt) {
  for (CodeSymbol release : {sym::ReleaseListedEntryH, sym::ReleaseListedEntryHSecond, sym::ReleaseListedEntryHThird}) {
    InitRing();
    // The count is also the next free slot, so with 3 entries the group must land in queue entry 3
    // and the count become 4.
    SetWord(sym::HitRemovalCount, 3);
    Call(release, ring_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 4u);
    EXPECT_EQ(WordAt(sym::HitRemovalQueue, 3), Group());
    EXPECT_EQ(Peek<uint32_t>(Group() + 8), 0u);
  }
  // A full list leaves the group switched off all the same.
  InitRing();
  // At capacity there is no slot left, so the count must not move and nothing may be written past
  // the queue's end.
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
  Call(sym::ReleaseListedEntryH, ring_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(Group() + 8), 0u);

  InitRing();
  Call(sym::SegmentRingDismiss, ring_);
  EXPECT_EQ(Peek<uint32_t>(Group() + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(ring_ + 112), 1u);
}

}  // namespace
}  // namespace orvane::module
