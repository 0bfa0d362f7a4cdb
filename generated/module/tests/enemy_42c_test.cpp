// Enemy42C through its entries: the set-up by game mode, level, player-state
// byte and library, its draw orders and parent, the drawing and removal,
// the watch on its parent (a parent that has gone leaves it alone), the
// flash and blink, the ride and view bounds, the flight home and the
// wander, the three shot routines with their gates and the libraries'
// firing, and the hit routine's burst, blast and last shots.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_42_fixture.h"

namespace orvane::module {
namespace enemy_42c_test {

using namespace enemy_42;

// The drone's record and its parent's sit side by side in one table, and the tests steer the
// parent through both its record and its work area. Cases that use this class directly run on the
// default build; the parameterised class below passes its own.
class Enemy42CTest : public Enemy42Test {
 protected:
  explicit Enemy42CTest(const BuildDescriptor& build = kSelaRuzareraBuild) : Enemy42Test(build) {
    parent_ = object_ + 2336;  // the next record of the table
    // The drone's set-up keeps this address as its link to the parent, so the tests can free the
    // record or swap its work area independently of the link.
    parent_work_ = Alloc(180);
    // Word 0 is nonzero while the record is in use; the parent-watch test clears it to stand for a
    // freed parent.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_ + 2312, 3);  // its work blocks
  }

  // Writes the spawn words into the record and then runs the set-up. Position (100, 150) and home
  // (130, 160) differ on both axes, so a swapped or skipped copy shows. The default 0xFFFFFFFF
  // picks the fixture's parent, because 0 has a meaning of its own here: a drone with no parent.
  uint32_t NewDrone(uint32_t group = 2, uint32_t parent = 0xFFFFFFFF) {
    Poke<uint32_t>(object_ + 32, 100 * kPx);
    Poke<uint32_t>(object_ + 36, 150 * kPx);
    Poke<uint32_t>(object_ + 132, static_cast<uint32_t>(130 * kPx));
    Poke<uint32_t>(object_ + 136, static_cast<uint32_t>(160 * kPx));
    Poke<uint32_t>(object_ + 140, group);
    Poke<uint32_t>(object_ + 144, parent == 0xFFFFFFFF ? parent_ : parent);
    // The result is the address of the drone's work area, or 0 when no work block could be had.
    return Init(sym::Enemy42CInit);
  }
  // A drone set up by hand in mode `mode`, in view.
  uint32_t Drone(uint32_t mode = 0, uint32_t group = 2) {
    FreeHeaps();
    SetMode(mode);
    const uint32_t w = NewDrone(group);
    // Marked as seen, the drone is subject to the view bounds from its first frame; at (100, 150)
    // it passes them, so the other rules can be tested undisturbed.
    SetW(w, kCSeen, 1);
    return w;
  }
  void Update() { Call(sym::Enemy42CUpdate, object_); }

  uint32_t parent_ = 0, parent_work_ = 0;
};

TEST_F(Enemy42CTest, TheSetUpTakesItsShotWaitsAndStrengthByModeLevelAndByte) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    int32_t delay, reload, strength;
    CodeSymbol motion;
  };
  // 43 shifted right by 2 is 10. Mode 2's reload of 62 here and of 70 at level 8 (2 after the
  // shift) both fit 72 less the shifted level.
  SetWord(sym::DifficultyLevel, 43);  // 10 after the shift
  // With the byte clear, mode 2 waits longer: 96 and 128 against 16 and 62. Mode 3 has no case of
  // its own, so its waits and strength stay 0 and no motion routine is put in.
  const Row rows[] = {{0, false, 32, 64, 128, sym::Enemy42CMotionA},
                      {1, true, 32, 66, 128, sym::Enemy42CMotionB},
                      {2, true, 16, 62, 128, sym::Enemy42CMotionC},
                      {2, false, 96, 128, 128, sym::Enemy42CMotionC},
                      {3, true, 0, 0, 0, sym::Enemy42CMotionA}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.state_byte);
    FreeHeaps();
    asked_.clear();
    // Set to 1 beforehand so that the zero expected below proves that the set-up writes this word.
    Poke<uint32_t>(object_ + 12, 1);
    // Cleared for each row; otherwise mode 3, which leaves the slot alone, would still show the
    // motion routine of the row before.
    Poke<uint32_t>(object_ + 72, 0);
    SetWord(sym::RandomSeed, kSeed);
    SetMode(r.mode, r.state_byte);
    const uint32_t w = NewDrone();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
    EXPECT_EQ(W(w, kCOwner), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    // The link is the parent's work area, read from word 2304 of its record, and not the record
    // passed in at word 144.
    EXPECT_EQ(W(w, kCParent), parent_work_);
    EXPECT_EQ(SW(w, kCX), 100 * kPx);
    EXPECT_EQ(SW(w, kCY), 150 * kPx);
    EXPECT_EQ(SW(w, kCHomeX), 130 * kPx);
    EXPECT_EQ(SW(w, kCHomeY), 160 * kPx);
    EXPECT_EQ(W(w, kCGroup), 2u);
    EXPECT_EQ(W(w, kCLayer), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 70u);
    EXPECT_EQ(SW(w, kCShotDelay), r.delay);
    EXPECT_EQ(SW(w, kCShotReload), r.reload);
    EXPECT_EQ(SW(w, kCHitPoints), r.strength);
    EXPECT_EQ(SW(w, kCFull), r.strength);
    EXPECT_EQ(SW(w, kCAnimReload), 2);
    // Bit 16 of the seed after one step chooses between frames 0 and 1, so drones set up one after
    // another need not animate in step. The next check proves that the seed was stepped exactly
    // once.
    EXPECT_EQ(W(w, kCFrame), (NextSeed(kSeed) >> 16) & 1);
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(kSeed));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.motion) : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy42CUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Enemy42CDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Enemy42CRelease));
    ExpectHitTarget(W(w, kCTarget), sym::Enemy42CHitRoutine, w, 1, {18, 18, 18, 18}, w + kCX);
  }
}

TEST_F(Enemy42CTest, TheDrawOrderFollowsTheLayerAndTheGroup) {
  struct Row {
    uint32_t layer_number, group, order;
  };
  // Group 2 is drawn at 100 on layer 3 but at 70 on layer 1, as the set-up test shows. Groups 1, 3
  // and 4 get 81 on layers 3, 2 and 1, and group 0 on layer 1 gets 70.
  for (const Row& r : {Row{3, 2, 100}, Row{3, 1, 81}, Row{2, 3, 81}, Row{1, 4, 81}, Row{1, 0, 70}}) {
    SCOPED_TRACE(testing::Message() << r.layer_number << " " << r.group);
    FreeHeaps();
    SetMode(0);
    Poke<uint32_t>(object_ + 100, r.layer_number);
    NewDrone(r.group);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), r.order);
  }
}

TEST_F(Enemy42CTest, WithoutAParentWorkAreaOrHitTargetTheSetUpIsSound) {
  SetMode(0);
  // No parent: nothing is read through record 0.
  uint32_t w = NewDrone(2, 0);
  EXPECT_EQ(W(w, kCParent), 0u);
  // Having no parent is no failure: the record is not enlisted for removal and the drone lives on.
  EXPECT_FALSE(Enlisted(object_));

  FreeHeaps();
  // The routine slots are emptied first, so that one filled by the set-up just before cannot pass
  // for one written by the failing set-up below.
  for (uint32_t slot : {64u, 68u, 72u, 84u}) Poke<uint32_t>(object_ + slot, 0);
  // Without a hit target the set-up enlists the record for removal and leaves the release and
  // motion slots empty, so no release routine runs on a target that was not made.
  target_fails_ = true;
  w = NewDrone();
  EXPECT_TRUE(Enlisted(object_));
  EXPECT_EQ(W(w, kCTarget), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);

  FreeHeaps();
  target_fails_ = false;
  // Every byte of the block map is marked as taken, so the work area cannot be allocated. The
  // set-up must return 0 and still enlist the record, or it would stay in the table without a work
  // area.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  EXPECT_EQ(NewDrone(), 0u);
  EXPECT_TRUE(Enlisted(object_));
}

// Cases of this class run once for each build description, for the rules on which the libraries
// differ.
class Enemy42CLibraryTest : public Enemy42CTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy42CLibraryTest() : Enemy42CTest(*GetParam()) {}
};

// The first character's normal style keeps mode 2's short waits whatever
// the player-state byte.
TEST_P(Enemy42CLibraryTest, ModeTwoWaitsByTheLibrarysRules) {
  // Level 8 is 2 after the shift, which gives the short reload of 72 - 2 = 70. The long pair, 96
  // and 128, does not depend on the level: 128 is also the reload at level 43.
  SetWord(sym::DifficultyLevel, 8);
  SetMode(2, false);
  const uint32_t w = NewDrone();
  const bool fixed = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(SW(w, kCShotDelay), fixed ? 16 : 96);
  EXPECT_EQ(SW(w, kCShotReload), fixed ? 70 : 128);
}

TEST_F(Enemy42CTest, TheDrawPicksTheDirectionAndFrameAndTakesTheColour) {
  struct Row {
    int32_t target_heading;
    uint32_t frame, id;
  };
  // The circle has 512 steps and 32 directions of 16 steps each, rounded to the nearest: (heading
  // + 8) >> 4, kept to 5 bits. Heading 7 gives 0, 8 gives 1, 511 wraps to 0 and -9 gives 31. The
  // sprite is 12849 + 4 * direction + frame, so heading 8 with frame 3 is 12849 + 4 + 3 = 12856.
  for (const Row& r :
       {Row{0, 0, 12849}, Row{7, 1, 12850}, Row{8, 3, 12856}, Row{511, 2, 12851}, Row{-9, 0, 12849 + 4 * 31}}) {
    SCOPED_TRACE(r.target_heading);
    const uint32_t w = Drone();
    drawn_.clear();
    // The view's scroll counts in whole pixels: the 0xFFFF below them is dropped, and the drone at
    // 100 is drawn at exactly 100 - 4 = 96.
    SetGameWord(160, 4 * kPx + 0xFFFF);
    SetW(w, kCTargetHeading, static_cast<uint32_t>(r.target_heading));
    SetW(w, kCFrame, r.frame);
    SetW(w, kCColour, 0xFF1010);
    // The layer drawn on is the record's order plus this word: 70 + 3 = 73.
    Poke<uint32_t>(object_ + 184, 3);
    Call(sym::Enemy42CDraw, object_);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, r.id);
    EXPECT_EQ(drawn_[0].x, 96 * kPx);
    EXPECT_EQ(drawn_[0].y, 150 * kPx);
    EXPECT_EQ(drawn_[0].layer, 73u);
    EXPECT_EQ(Colour(drawn_[0]), 0xFF1010u);
  }
  // No expectation follows: the draw has only to return when it gets no sprite to fill in.
  draw_fails_ = true;
  Call(sym::Enemy42CDraw, object_);
}

TEST_F(Enemy42CTest, TheRemovalQueuesTheEntryOrSwitchesItOffWithTheQueueFull) {
  // Both release entries must behave alike, so the same checks run on each.
  for (CodeSymbol release : {sym::Enemy42CRelease, sym::Enemy42CReleaseTwin}) {
    const uint32_t w = Drone();
    const uint32_t target = W(w, kCTarget);
    // With two entries queued, the new one goes to index 2 and the count becomes 3.
    SetWord(sym::HitRemovalCount, 2);
    Call(release, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 3u);
    EXPECT_EQ(WordAt(sym::HitRemovalQueue, 2), target);
    EXPECT_EQ(Peek<uint32_t>(target + 8), 0u);

    // Switched on again, so that the second release has to switch it off itself.
    Poke<uint32_t>(target + 8, 1);
    // 3000 is the full queue. The count must not move, since a further entry would be written past
    // the queue's end; the target is disabled in place instead.
    SetWord(sym::HitRemovalCount, 3000);
    Call(release, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 3000u);
    EXPECT_EQ(Peek<uint32_t>(target + 8), 0u);
    // The entry left registered takes no more hits: its handler is gone.
    EXPECT_EQ(Peek<uint32_t>(target + 32), 0u);
  }
}

// ---- the frame ---------------------------------------------------------------

TEST_F(Enemy42CTest, TheDroneWatchesItsParentUntilItDetaches) {
  struct Row {
    const char* name;
    uint32_t life;
    bool parent_gone;
    bool collapses;
  };
  // The parent's word 148 decides: 0 keeps the link, 1 detaches and collapses the drone, 2
  // detaches it and lets it fly on. A freed record counts like 2, whatever the word says.
  const Row rows[] = {{"alive", 0, false, false},
                      {"leaving", 2, false, false},
                      {"destroyed", 1, false, true},
                      {"record freed", 0, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const uint32_t w = Drone(0);
    SetW(parent_work_, 148, r.life);
    if (r.parent_gone) Poke<uint32_t>(parent_, 0);
    // A nonzero speed makes the flight visible: a drone that gets as far as moving shifts by 3 *
    // 65536 in y, and one that collapses stays at 150.
    SetW(w, kCSpeed, 3);
    spawned_.clear();
    Update();
    EXPECT_EQ(W(w, kCDetached), r.life != 0 || r.parent_gone ? 1u : 0u);
    EXPECT_EQ(Enlisted(object_), r.collapses);
    EXPECT_EQ(spawned_.empty(), !r.collapses);
    // A collapsing drone does not move.
    EXPECT_EQ(SW(w, kCY), r.collapses ? 150 * kPx : 150 * kPx + 3 * 65536);
    // The record is in use again for the next row. It also means that below, only the detached
    // flag keeps the drone from reading a parent that now says destroyed.
    Poke<uint32_t>(parent_, 1);
    // Once detached it reads its parent no more.
    if (r.life == 2 || r.parent_gone) {
      SetW(parent_work_, 148, 1);
      spawned_.clear();
      Update();
      EXPECT_TRUE(spawned_.empty());
      EXPECT_FALSE(Enlisted(object_));
    }
  }
}

TEST_F(Enemy42CTest, ADroneWhoseParentRecordWasTakenByAnotherObjectCarriesOnAlone) {
  const uint32_t w = Drone(0);
  Poke<uint32_t>(parent_ + 2304, Alloc(180));  // the record reused, with a work area of its own
  // The new owner's work area says destroyed, and the record's in-use word is still 1. Only the
  // changed work area address tells the drone that this is no longer its parent; without that
  // comparison it would collapse with a stranger.
  SetW(Peek<uint32_t>(parent_ + 2304), 148, 1);
  Update();
  EXPECT_EQ(W(w, kCDetached), 1u);
  EXPECT_FALSE(Enlisted(object_));
  EXPECT_TRUE(spawned_.empty());
}

TEST_F(Enemy42CTest, TheCollapseSpendsTheParentsScorerWordsAndShowsABlastUnlessMode1ChainKill) {
  struct Row {
    uint32_t mode, chain_word;
    bool blast;
  };
  // Both conditions are needed to drop the blast: mode 1 with chain word 0 shows it, and so does
  // mode 0 with chain word 5.
  for (const Row& r : {Row{0, 5, true}, Row{1, 0, true}, Row{1, 5, false}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.chain_word);
    const uint32_t w = Drone(r.mode);
    Poke<uint32_t>(object_ + 12, 0x66);
    // The burst piece is drawn 2 above the second group's order: 40 + 2 + 2 = 44.
    Poke<uint32_t>(object_ + 172, 40);  // the second group's order: 40 + 2
    Poke<uint32_t>(object_ + 188, 2);
    SetW(parent_work_, 148, 1);
    SetW(parent_work_, 156, r.chain_word);
    // Each scorer word gets a value that names its offset, so the checks on the bonus link catch a
    // word taken from the wrong place or passed in the wrong order.
    SetW(parent_work_, 160, 0xA0);
    SetW(parent_work_, 164, 0xA4);
    SetW(parent_work_, 168, 0xA8);
    spawned_.clear();
    ClearCalls();
    Update();
    const auto pieces = SpawnedBy(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, 4u);
    EXPECT_EQ(pieces[0].value, 44u);
    EXPECT_EQ(pieces[0].number, 44u);
    EXPECT_EQ(pieces[0].kind_word, 4u);
    EXPECT_EQ(pieces[0].x, 100 * kPx);
    EXPECT_EQ(pieces[0].y, 150 * kPx);
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 1u);
    const auto bonuses = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(bonuses[0].r[0], pieces[0].record);
    EXPECT_EQ(bonuses[0].r[1], 0x66u);
    EXPECT_EQ(bonuses[0].r[2], r.chain_word);
    EXPECT_EQ(bonuses[0].r[3], 0xA0u);
    EXPECT_EQ(bonuses[0].r[4], 0xA4u);
    EXPECT_EQ(bonuses[0].r[5], 0xA8u);
    const auto blasts = SpawnedBy(sym::SpawnEffect);
    ASSERT_EQ(blasts.size(), r.blast ? 1u : 0u);
    if (r.blast) {
      EXPECT_EQ(blasts[0].kind, 2u);
      // One below the drone's own order: 70 - 1 = 69.
      EXPECT_EQ(blasts[0].value, 69u);
      EXPECT_EQ(blasts[0].number, 69u);
      EXPECT_EQ(blasts[0].kind_word, 2u);
      EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 16), 1u);
    }
    // A collapse links the parent's scorer to the burst piece but awards no kill score, unlike a
    // fatal hit on the drone itself.
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    EXPECT_EQ(Peek<uint32_t>(W(w, kCTarget) + 8), 0u);
    EXPECT_TRUE(Enlisted(object_));
  }
}

TEST_F(Enemy42CTest, TheFlashAndTheBlinkSetTheColour) {
  struct Row {
    uint32_t bits;
    int32_t strength, hit_count;
    uint32_t frame_counter;
    uint32_t colour;
    int32_t hit_count_after;
  };
  // Bits 0x001 and 0x800 count as hits and raise the hit count; 0x1000 does not. The flash shows
  // at count 0 and gives way to the plain colour at count 1. Below a quarter of full strength (128
  // / 4 = 32) the drone blinks red by the frame counter: 31 is red at counters 0 and 16 and plain
  // at 2, while 32 stays plain.
  const Row rows[] = {{0x001, 128, 0, 0, 0xC0C000, 1}, {0x800, 128, 1, 0, 0x808080, 2},
                      {0x000, 31, 0, 16, 0xFF1010, 0}, {0x000, 32, 0, 16, 0x808080, 0},
                      {0x000, 31, 0, 2, 0x808080, 0},  {0x1000, 31, 0, 0, 0xFF1010, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.bits << std::dec << " " << r.strength);
    const uint32_t w = Drone(1);
    SetW(w, kCHitPoints, static_cast<uint32_t>(r.strength));
    SetW(w, kCHitCount, static_cast<uint32_t>(r.hit_count));
    SetWord(sym::StageFrameCounter, r.frame_counter);
    // The hit bits lie in the box that the target points to. The update clears them after reading,
    // so one hit is not counted again on the next frame.
    const uint32_t box = Peek<uint32_t>(W(w, kCTarget) + 28);
    Poke<uint32_t>(box + 20, r.bits);
    Update();
    EXPECT_EQ(W(w, kCColour), r.colour);
    EXPECT_EQ(SW(w, kCHitCount), r.hit_count_after);
    EXPECT_EQ(Peek<uint32_t>(box + 20), 0u);
  }
}

TEST_F(Enemy42CTest, TheDroneAndItsHomeRideTheLayerAndTheGroupsChannel) {
  struct Row {
    uint32_t group;
    int32_t dx;
  };
  for (const Row& r : {Row{2, 0}, Row{3, 3 * kPx}, Row{4, -2 * kPx}}) {
    SCOPED_TRACE(r.group);
    const uint32_t w = Drone(1, r.group);
    // A channel takes two words of the table, so channel 2's x step is word 4 and channel 3's is
    // word 6. Group 3 follows channel 2, group 4 follows channel 3, and group 2 follows neither.
    SetWord(sym::MotionChannelTable, static_cast<uint32_t>(3 * kPx), 4);   // channel 2's x step
    SetWord(sym::MotionChannelTable, static_cast<uint32_t>(-2 * kPx), 6);  // channel 3's
    SetW(w, kCFlight, 5);                                                  // no flight rule moves it
    SetW(w, kCSpeed, 2);
    // 896 wraps to 384 on the circle of 512, three quarters of the way round: the drone moves
    // straight left by 2 * 65536 and its y stays put. This shows that headings past a full turn
    // are accepted.
    SetW(w, kCHeading, 384 + 512);
    ClearCalls();
    SetWord(sym::ChainModeCounter, 7);
    Update();
    EXPECT_EQ(SW(w, kCX), 100 * kPx - 2 * 65536 + r.dx);
    EXPECT_EQ(SW(w, kCY), 150 * kPx);
    EXPECT_EQ(WordAt(sym::ChainModeCounter), 7u);  // counted in mode 0 only
    // The layer's scroll goes to the position first and then to home. If home were left out, the
    // drone would fly back to a point that no longer moves with its layer.
    const auto scrolls = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].r[0], 1u);
    EXPECT_EQ(scrolls[0].r[1], w + kCX);
    EXPECT_EQ(scrolls[0].r[2], w + kCX);
    EXPECT_EQ(scrolls[0].r[3], w + kCY);
    EXPECT_EQ(scrolls[1].r[1], w + kCHomeX);
    EXPECT_EQ(scrolls[1].r[2], w + kCHomeX);
    EXPECT_EQ(scrolls[1].r[3], w + kCHomeY);
  }
  Drone(0);
  // In mode 0 each update adds 10 to the counter, so 7 becomes 17; in mode 1 above it stays at 7.
  SetWord(sym::ChainModeCounter, 7);
  Update();
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 17u);
}

TEST_F(Enemy42CTest, TheViewHoldsTheDroneWithinItsBoundsOnceItHasBeenInside) {
  struct Row {
    int32_t y, x;
    bool seen_before, in_view;
  };
  // The bounds themselves are outside: y must lie strictly between -16 and 336 and x strictly
  // between -56 and 296. The last row is out of view but has not been seen yet, so it stays;
  // otherwise a drone that starts off screen would be removed before it could fly in.
  const Row rows[] = {{-16 * kPx + 1, 50 * kPx, true, true}, {-16 * kPx, 50 * kPx, true, false},
                      {336 * kPx - 1, 50 * kPx, true, true}, {336 * kPx, 50 * kPx, true, false},
                      {50 * kPx, -56 * kPx + 1, true, true}, {50 * kPx, -56 * kPx, true, false},
                      {50 * kPx, 296 * kPx - 1, true, true}, {50 * kPx, 296 * kPx, true, false},
                      {400 * kPx, 50 * kPx, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << " " << r.x << " " << r.seen_before);
    const uint32_t w = Drone(1);
    SetGameWord(228, static_cast<uint32_t>(6 * kPx));
    SetW(w, kCSeen, r.seen_before ? 1 : 0);
    // The update adds word 228 to x before the test, so the 6 pixels are taken off here to make
    // the sum land on the row's value.
    SetW(w, kCX, static_cast<uint32_t>(r.x - 6 * kPx));
    SetW(w, kCY, static_cast<uint32_t>(r.y));
    Update();
    const bool leaves = r.seen_before && !r.in_view;
    EXPECT_EQ(Enlisted(object_), leaves);
    EXPECT_EQ(Peek<uint32_t>(W(w, kCTarget) + 8), leaves ? 0u : 1u);
    EXPECT_EQ(W(w, kCSeen), r.in_view || r.seen_before ? 1u : 0u);
    // A drone that left ends its frame before it flies.
    EXPECT_EQ(SW(w, kCSpeed), leaves ? 0 : 20);
  }
}

TEST_F(Enemy42CTest, TheDroneFliesHomeThenWandersFromWithinSixteenPixels) {
  struct Row {
    int32_t dx, dy;
    bool arrives;
  };
  // The estimate: the larger difference plus half the smaller.
  for (const Row& r : {Row{-12 * kPx, -8 * kPx, true}, Row{12 * kPx, 8 * kPx + 2, false}, Row{16 * kPx, 0, true}}) {
    SCOPED_TRACE(testing::Message() << r.dx << " " << r.dy);
    const uint32_t w = Drone(1);
    SetW(w, kCX, static_cast<uint32_t>(130 * kPx + r.dx));
    SetW(w, kCY, static_cast<uint32_t>(160 * kPx + r.dy));
    // This is the answer the stubbed angle routine gives, so the heading expected on the way home
    // is 300.
    angle_ = 300;
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    Update();
    const auto aims = CallsOf(sym::AngleStep);
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[0]), 130 * kPx);
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), 160 * kPx);
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[2]), 130 * kPx + r.dx);
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[3]), 160 * kPx + r.dy);
    // On the way home the heading is set to the aim at once, without the gradual turn used when
    // wandering.
    if (!r.arrives) {
      EXPECT_EQ(W(w, kCFlight), 0u);
      EXPECT_EQ(SW(w, kCSpeed), 20);
      EXPECT_EQ(SW(w, kCHeading), 300);
      EXPECT_EQ(SW(w, kCTargetHeading), 300);
      continue;
    }
    // Each draw steps the seed, so the order matters: speed first, then heading, then the length
    // of the leg. Speeds come out as multiples of 3. Reordering the draws in the routine changes
    // all the values after the first.
    uint32_t seed = kSeed;
    const int32_t speed = 3 * (static_cast<int32_t>(Draw(seed, 2)) + 1);
    const auto heading = static_cast<int32_t>(Draw(seed, 511));
    const int32_t leg = 16 + static_cast<int32_t>(Draw(seed, 10));
    EXPECT_EQ(W(w, kCFlight), 1u);
    EXPECT_EQ(SW(w, kCSpeed), speed);
    EXPECT_EQ(SW(w, kCHeading), heading);
    EXPECT_EQ(SW(w, kCTargetHeading), heading);
    EXPECT_EQ(W(w, kCReturning), 0u);
    EXPECT_EQ(SW(w, kCLeg), leg);
  }
}

TEST_F(Enemy42CTest, AWanderingDroneTurnsTowardItsHeadingAndTakesNewLegs) {
  UseGameSineTable();
  // Inside the box round home, its leg running: it turns by at most 4.
  uint32_t w = Drone(1);
  SetW(w, kCFlight, 1);
  // 0x180000 on either axis is the edge of the box round home and still counts as inside; the case
  // further down is one unit past it.
  SetW(w, kCX, static_cast<uint32_t>(130 * kPx + 0x180000));
  SetW(w, kCY, static_cast<uint32_t>(160 * kPx - 0x180000));
  SetW(w, kCSpeed, 0);
  SetW(w, kCHeading, 10);
  SetW(w, kCTargetHeading, 100);
  // The leg counts down to 0 in this update without taking a new one, so the seed must stay
  // untouched. The turn from 10 toward 100 is cut to 4 and gives 14.
  SetW(w, kCLeg, 1);
  SetWord(sym::RandomSeed, kSeed);
  Update();
  EXPECT_EQ(SW(w, kCHeading), 14);
  EXPECT_EQ(SW(w, kCLeg), 0);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);

  // The leg runs out: a new one from three inline steps of the seed.
  Update();
  // The three steps give, in order, a speed of 3, 6 or 9, a turn and a leg of 16 to 36 frames. The
  // turn is a multiple of 8 from -256 to 256, up to half a circle either way from the old target
  // of 100; the sum is stored without wrapping.
  uint32_t seed = kSeed;
  const uint32_t u1 = (seed = NextSeed(seed)) >> 16, u2 = (seed = NextSeed(seed)) >> 16,
                 u3 = (seed = NextSeed(seed)) >> 16;
  EXPECT_EQ(SW(w, kCSpeed), 3 * static_cast<int32_t>(u1 % 3 + 1));
  EXPECT_EQ(SW(w, kCTargetHeading), 100 + 8 * (static_cast<int32_t>(u2 % 65) - 32));
  EXPECT_EQ(SW(w, kCLeg), 16 + static_cast<int32_t>(u3 % 21));
  EXPECT_EQ(W(w, kCReturning), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  // Outside the box: a return point right of and below home, a new leg at
  // half speed; then it steers to the return point.
  w = Drone(1);
  SetW(w, kCFlight, 1);
  SetW(w, kCX, static_cast<uint32_t>(130 * kPx + 0x180001));
  SetW(w, kCSpeed, 0);
  // The leg still has 50 frames to run: leaving the box starts a new one regardless.
  SetW(w, kCLeg, 50);
  SetWord(sym::RandomSeed, kSeed);
  Update();
  seed = kSeed;
  // The return point takes two draws, x before y, ahead of the three steps for the new leg. Both
  // offsets are added to home, so the point never lies left of or above it.
  const int32_t rx = 130 * kPx + static_cast<int32_t>(Draw(seed, 4)) * 0x80000;
  const int32_t ry = 160 * kPx + static_cast<int32_t>(Draw(seed, 4)) * 0x80000;
  const uint32_t v1 = (seed = NextSeed(seed)) >> 16;
  // The heading and leg steps are not compared here, but they must be taken for the final seed to
  // match.
  seed = NextSeed(NextSeed(seed));
  EXPECT_EQ(SW(w, kCReturnX), rx);
  EXPECT_EQ(SW(w, kCReturnY), ry);
  EXPECT_EQ(W(w, kCReturning), 1u);
  // The halving drops the remainder: speeds of 3, 6 and 9 become 1, 3 and 4.
  EXPECT_EQ(SW(w, kCSpeed), 3 * static_cast<int32_t>(v1 % 3 + 1) / 2);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // While returning, the target heading comes from the angle routine, aimed at the return point
  // and no longer at home.
  angle_ = 200;
  ClearCalls();
  Update();
  const auto aims = CallsOf(sym::AngleStep);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[0]), rx);
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), ry);
  EXPECT_EQ(SW(w, kCTargetHeading), 200);
}

TEST_F(Enemy42CTest, TheAnimationRunsOnlyWhileTheDroneMoves) {
  const uint32_t w = Drone(1);
  SetW(w, kCFlight, 5);
  // Frame 3 is the last, so the next change must wrap to 0.
  SetW(w, kCFrame, 3);
  SetW(w, kCAnimDelay, 0);
  Update();  // speed 0
  EXPECT_EQ(W(w, kCFrame), 3u);
  EXPECT_EQ(SW(w, kCAnimDelay), 0);
  SetW(w, kCSpeed, 1);
  Update();
  // A delay of 0 changes the frame and reloads the delay with 2. The next two updates count it
  // down to 0 and the third changes the frame, so a moving drone shows each frame for three
  // updates.
  EXPECT_EQ(W(w, kCFrame), 0u);
  EXPECT_EQ(SW(w, kCAnimDelay), 2);
  Update();
  Update();
  EXPECT_EQ(W(w, kCFrame), 0u);
  Update();
  EXPECT_EQ(W(w, kCFrame), 1u);
}

// ---- shots --------------------------------------------------------------------

TEST_F(Enemy42CTest, ModeZeroFiresAimedShotsOnlyWhileTheGroupWasHitLately) {
  struct Row {
    uint8_t timer;
    bool in_area, clear, state_byte;
    bool counts;  // the wait runs
  };
  // The first three rows each close one gate: the group's timer, the firing area, the clear test.
  // A closed gate holds the wait at 0 without reloading it, so the drone is ready as soon as the
  // gate opens. The last two rows differ in the player-state byte, which affects the shot and not
  // the wait.
  const Row rows[] = {{0, true, true, true, false},
                      {3, false, true, true, false},
                      {3, true, false, true, false},
                      {3, true, true, true, true},
                      {3, true, true, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int{r.timer} << r.in_area << r.clear << r.state_byte);
    const uint32_t w = Drone(0, 4);
    SetMode(0, r.state_byte);
    SetGroupTimer(4, r.timer);
    in_area_ = r.in_area;
    clear_ = r.clear;
    SetW(w, kCShotDelay, 0);
    shots_.clear();
    ClearCalls();
    for (uint32_t seed : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
      SetWord(sym::RandomSeed, seed * 0x01000193u);
      SetW(w, kCShotDelay, 0);
      const size_t before = shots_.size();
      // The motion routine is called directly, so nothing else in the frame steps the seed or
      // moves the drone.
      Call(sym::Enemy42CMotionA, object_);
      if (!r.counts) {
        EXPECT_EQ(SW(w, kCShotDelay), 0);
        continue;
      }
      EXPECT_EQ(SW(w, kCShotDelay), 64);
      uint32_t s = seed * 0x01000193u;
      int32_t speed = 0;
      bool fires = true;
      // With the byte clear, a first draw decides whether to fire at all, and only a 0 does; the
      // speed then starts from -40. With the byte set there is no such draw, and the speed starts
      // from -35.
      if (!r.state_byte) {
        fires = Draw(s, 8) == 0;
        if (fires) speed = -40 + static_cast<int32_t>(Draw(s, 8));
      } else {
        speed = -35 + static_cast<int32_t>(Draw(s, 8));
      }
      // Comparing the seed also catches an extra draw: a wait that ends without a shot takes
      // exactly one.
      EXPECT_EQ(WordAt(sym::RandomSeed), s);
      ASSERT_EQ(shots_.size(), before + (fires ? 1 : 0));
      if (!fires) continue;
      const Shot& shot = shots_.back();
      EXPECT_EQ(shot.routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(shot.kind, 48u);
      EXPECT_EQ(shot.x, 100 * kPx);
      EXPECT_EQ(shot.speed, speed);
      EXPECT_EQ(shot.angle, aim_);
      EXPECT_EQ(shot.extra, 0u);
    }
    // The aim is taken on every expired wait, shot or not.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), r.counts ? 10u : 0u);
  }
  // A group past the timer table has no timer: its drones never fire.
  const uint32_t w = Drone(0, 9);
  // A nonzero byte is placed at index 9, past the table, so a routine that read it without
  // checking the range would find a running timer and fire. The last row left the other gates
  // open.
  Poke<uint8_t>(Addr(sym::Enemy42GroupTimers) + 9, 5);
  SetW(w, kCShotDelay, 0);
  shots_.clear();
  Call(sym::Enemy42CMotionA, object_);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(SW(w, kCShotDelay), 0);
}

TEST_F(Enemy42CTest, ModesOneAndTwoFireThreeWayBurstsAlongTheHeading) {
  struct Row {
    uint32_t mode;
    bool state_byte;
  };
  for (const Row& r : {Row{1, true}, Row{1, false}, Row{2, true}, Row{2, false}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.state_byte);
    const uint32_t w = Drone(r.mode);
    SetMode(r.mode, r.state_byte);
    SetW(w, kCHeading, 77);
    const CodeSymbol motion = r.mode == 1 ? sym::Enemy42CMotionB : sym::Enemy42CMotionC;
    for (uint32_t k = 0; k < 8; ++k) {
      const uint32_t seed0 = 0x1234 * (k + 1);
      SetWord(sym::RandomSeed, seed0);
      SetW(w, kCShotDelay, 0);
      // The 9 is a marker: finding it in the delay proves that the wait is reloaded from the work
      // area and not from a constant.
      SetW(w, kCShotReload, 9);
      shots_.clear();
      Call(motion, object_);
      EXPECT_EQ(SW(w, kCShotDelay), 9);
      uint32_t s = seed0;
      bool fires = true;
      int32_t speed = -42;
      uint32_t step = 48;
      // Mode 1 uses a step of 24 and, with the byte clear, a draw that must be 0 to fire. Mode 2
      // fires on every expired wait: with the byte set at a drawn speed and a step of 32, with it
      // clear at a fixed -42 and a step of 48, without touching the seed.
      if (r.mode == 1) {
        if (!r.state_byte) fires = Draw(s, 3) == 0;
        if (fires) speed = static_cast<int32_t>(Draw(s, 16)) - 32;
        step = 24;
      } else if (r.state_byte) {
        speed = static_cast<int32_t>(Draw(s, 16)) - 32;
        step = 32;
      }
      EXPECT_EQ(WordAt(sym::RandomSeed), s);
      ASSERT_EQ(shots_.size(), fires ? 1u : 0u);
      if (!fires) continue;
      EXPECT_EQ(shots_[0].routine, Addr(sym::FireEnemyBullet));
      EXPECT_EQ(shots_[0].kind, 48u);
      EXPECT_EQ(shots_[0].speed, speed);
      EXPECT_EQ(shots_[0].angle, 77u);
      EXPECT_EQ(shots_[0].ways, 3u);
      EXPECT_EQ(shots_[0].step, step);
      EXPECT_EQ(shots_[0].extra, 0u);
    }
    // Outside the firing area the wait stands.
    in_area_ = false;
    SetW(w, kCShotDelay, 0);
    Call(motion, object_);
    EXPECT_EQ(SW(w, kCShotDelay), 0);
    // The gate belongs to the fixture and outlives the row, so it is opened again for the next
    // one.
    in_area_ = true;
  }
}

// The other libraries fire as with a set byte, straight from the pool.
TEST_P(Enemy42CLibraryTest, TheShotsFollowTheLibrarysFiring) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const uint32_t w = Drone(2);
  SetMode(2, false);
  SetW(w, kCHeading, 40);
  SetW(w, kCShotDelay, 0);
  SetWord(sym::RandomSeed, kSeed);
  Call(sym::Enemy42CMotionC, object_);
  ASSERT_EQ(shots_.size(), 1u);
  // The default library keeps the rule for a clear byte: a fixed speed of -42 through the usual
  // firing routine.
  if (base) {
    EXPECT_EQ(shots_[0].routine, Addr(sym::FireEnemyBullet));
    EXPECT_EQ(shots_[0].speed, -42);
    return;
  }
  uint32_t seed = kSeed;
  EXPECT_EQ(shots_[0].routine, Addr(sym::AllocBullet));
  EXPECT_EQ(shots_[0].kind, 48u);
  EXPECT_EQ(shots_[0].speed, static_cast<int32_t>(Draw(seed, 16)) - 32);
  EXPECT_EQ(shots_[0].angle, 40u);
  // The drone fills in the allocated bullet itself. Byte 0 is 2 for the three-way burst and 1 for
  // the single aimed shot further down; the count of ways and the angle step follow as 16-bit
  // words.
  EXPECT_EQ(Peek<uint8_t>(shots_[0].bullet), 2u);
  EXPECT_EQ(Peek<uint16_t>(shots_[0].bullet + 18), 3u);
  EXPECT_EQ(Peek<uint16_t>(shots_[0].bullet + 20), 32u);

  // Mode 0 fires on every expired wait, at the set byte's speed.
  shots_.clear();
  SetMode(0, false);
  // Mode 0 needs its group's timer running, and 1 is enough.
  SetGroupTimer(2, 1);
  SetW(w, kCShotDelay, 0);
  SetWord(sym::RandomSeed, kSeed);
  Call(sym::Enemy42CMotionA, object_);
  seed = kSeed;
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].speed, -35 + static_cast<int32_t>(Draw(seed, 8)));
  EXPECT_EQ(Peek<uint8_t>(shots_[0].bullet), 1u);

  shots_.clear();
  // With the pool full the allocation is still asked for but yields 0, and the drone must get
  // through without a bullet to fill in. Address 0 is not a record to write to.
  pool_full_ = true;
  SetW(w, kCShotDelay, 0);
  Call(sym::Enemy42CMotionA, object_);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].bullet, 0u);
}

// ---- hits ---------------------------------------------------------------------

TEST_F(Enemy42CTest, HitsWearTheDroneDownAndExactlyZeroDestroysIt) {
  struct Row {
    int32_t strength, damage;
    uint32_t result;
    int32_t after;
  };
  // Result 0 reports the kill and 1 anything else. A drone already at 0 or below is left as it is,
  // so a second hit in the same frame cannot burst it twice. Damage beyond the strength kills too:
  // the tests below use 200 and 500 against 128.
  for (const Row& r : {Row{128, 127, 1, 1}, Row{128, 128, 0, 0}, Row{0, 5, 1, 0}, Row{-3, 5, 1, -3}}) {
    SCOPED_TRACE(testing::Message() << r.strength << " " << r.damage);
    const uint32_t w = Drone(2);
    SetW(w, kCHitPoints, static_cast<uint32_t>(r.strength));
    spawned_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::Enemy42CHitRoutine, Hit(r.damage), 0u, w), r.result);
    EXPECT_EQ(SW(w, kCHitPoints), r.after);
    EXPECT_EQ(Enlisted(object_), r.result == 0);
    EXPECT_EQ(spawned_.empty(), r.result != 0);
  }
}

TEST_F(Enemy42CTest, TheFatalHitBurstsTheDroneWithItsScorerAndAwards110) {
  struct Row {
    uint32_t mode, chain_word, group;
    bool blast;
    uint32_t follow;  // the channel the mark and blast follow, 0 for none
  };
  // Mode 2 with a chain word still shows the blast; among these rows only mode 1 drops it. The
  // followed channel is the group less 1 for groups 3 and 4, and group 2 follows none.
  for (const Row& r : {Row{0, 0, 3, true, 2}, Row{1, 4, 4, false, 3}, Row{2, 4, 2, true, 0}}) {
    SCOPED_TRACE(r.mode);
    const uint32_t w = Drone(r.mode, r.group);
    Poke<uint32_t>(object_ + 12, 0x55);
    Poke<uint32_t>(object_ + 184, 5);   // base order 75 (81 for groups 3 and 4)
    // The mark is drawn 2 below the third group's order: 20 + 1 - 2 = 19.
    Poke<uint32_t>(object_ + 176, 20);  // the third group's order: 20 + 1
    Poke<uint32_t>(object_ + 192, 1);
    const uint32_t scorer = Scorer(r.chain_word);
    const uint32_t hit = Hit(200, scorer);
    spawned_.clear();
    shots_.clear();
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::Enemy42CHitRoutine, hit, 0u, w), 0u);
    // Group 2 gives 70 + 5 = 75, with the piece at 77 and the blast at 74. Groups 3 and 4 give 81
    // + 5 = 86, with the piece at 88 and, for group 3, the blast at 85.
    const uint32_t base = Peek<uint32_t>(object_ + 168) + 5;
    EXPECT_EQ(W(w, kCKillerWord), r.chain_word);
    EXPECT_EQ(W(w, kCKiller), scorer);
    // The kill copies the scorer's words into the drone's record. Their values are 0x1000 plus an
    // offset, which shows that they come from offsets 164 and 176.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + 164);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + 176);

    const auto pieces = SpawnedBy(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, 4u);
    EXPECT_EQ(pieces[0].value, base + 2);  // no second group order: the base
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 1u);
    const auto bonuses = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(bonuses[0].r[1], 0x55u);
    EXPECT_EQ(bonuses[0].r[2], r.chain_word);
    EXPECT_EQ(bonuses[0].r[3], scorer);
    EXPECT_EQ(bonuses[0].r[4], 0x1000u + 164);
    EXPECT_EQ(bonuses[0].r[5], 0x1000u + 176);
    // Eight bytes to a channel; the mark and the blast hold the address of the channel's entry, or
    // 0 when the group has none.
    const uint32_t channel = r.follow ? Addr(sym::MotionChannelTable) + 8 * r.follow : 0u;
    const auto marks = SpawnedBy(sym::SpawnLayerSprite);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, 0u);
    EXPECT_EQ(marks[0].value, 19u);
    EXPECT_EQ(marks[0].number, 19u);
    EXPECT_EQ(marks[0].kind_word, 0u);
    EXPECT_EQ(Peek<uint8_t>(marks[0].record + 24), 1u);
    EXPECT_EQ(Peek<uint32_t>(marks[0].record + 36), channel);
    const auto blasts = SpawnedBy(sym::SpawnEffect);
    ASSERT_EQ(blasts.size(), r.blast ? 1u : 0u);
    if (r.blast) {
      EXPECT_EQ(blasts[0].kind, 2u);
      EXPECT_EQ(blasts[0].value, base - 1);
      EXPECT_EQ(blasts[0].kind_word, 2u);
      EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 16), 1u);
      EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 176), channel);
    }
    const auto sounds = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].r[1], 90u);
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[0], object_);
    EXPECT_EQ(awards[0].r[1], hit);
    EXPECT_EQ(awards[0].r[2], 110u);
    EXPECT_EQ(Peek<uint32_t>(W(w, kCTarget) + 8), 0u);
    EXPECT_TRUE(Enlisted(object_));
  }
}

TEST_F(Enemy42CTest, TheLastShotsFollowTheModeAndThePlayerStateByte) {
  struct Row {
    uint32_t mode;
    bool state_byte, in_area;
    std::vector<int32_t> angle_steps;  // from the aim
  };
  // Steps are measured from the aim at the player, in firing order: the straight shot, then 24 to
  // one side and 24 to the other. Mode 2 fires no last shots, and neither does a drone outside the
  // firing area.
  const Row rows[] = {{0, true, true, {0}},
                      {1, false, true, {0}},
                      {1, true, true, {0, 24, -24}},
                      {2, true, true, {}},
                      {1, true, false, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.state_byte << " " << r.in_area);
    const uint32_t w = Drone(r.mode);
    SetMode(r.mode, r.state_byte);
    in_area_ = r.in_area;
    shots_.clear();
    SetWord(sym::RandomSeed, kSeed);
    Call<uint32_t>(sym::Enemy42CHitRoutine, Hit(500), 0u, w);
    ASSERT_EQ(shots_.size(), r.angle_steps.size());
    uint32_t seed = kSeed;
    for (size_t i = 0; i < shots_.size(); ++i) {
      const Shot& s = shots_[i];
      EXPECT_EQ(s.routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(s.angle, aim_ + static_cast<uint32_t>(r.angle_steps[i]));
      if (r.mode == 0) {
        EXPECT_EQ(s.kind, 48u);
        // The seed runs on through the loop, so each shot of a three-shot row must take its own
        // draw and the speeds can differ.
        EXPECT_EQ(s.speed, -35 + static_cast<int32_t>(Draw(seed, 8)));
        EXPECT_EQ(s.extra, 0u);
      } else {
        EXPECT_EQ(s.kind, 44u);
        EXPECT_EQ(s.speed, static_cast<int32_t>(Draw(seed, 16)) - 32);
        EXPECT_EQ(s.extra, 0xFFFFFFFFu);
      }
    }
    // The aim is also stored as the drone's heading, replacing the one it was flying on.
    if (r.mode < 2 && r.in_area) {
      EXPECT_EQ(W(w, kCHeading), aim_);
    }
    in_area_ = true;
  }
}

// The scorer's words by the library's player record layout, the award's
// form, and the last shots straight from the pool as with a set byte.
// The kill keeps the library's scorer words, links the burst's piece in the
// library's form (the first character's normal module with the scorer's
// words alone, the others with the object's class word and the kept words
// too) and fires the library's last shots.
TEST_P(Enemy42CLibraryTest, TheKillKeepsTheLibrarysScorerWordsAndFiresItsLastShots) {
  // The two-word link routine is registered as well, so that its calls are recorded and the test
  // can check that just one of the two forms was used.
  RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  const uint32_t w = Drone(1);
  SetMode(1, false);
  Poke<uint32_t>(object_ + 12, 0x55);
  const uint32_t scorer = Scorer(6);
  const uint32_t hit = Hit(500, scorer);
  Call<uint32_t>(sym::Enemy42CHitRoutine, hit, 0u, w);
  const BuildDescriptor& b = *GetParam();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + b.hit_source_words.c);
  const auto pieces = SpawnedBy(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 1u);
  // One build links the piece with the chain word and the scorer alone; the other form also passes
  // the record's word 12 and the two words kept at 2328 and 2332.
  const bool two_words = &b == &kSelaNormalBuild;
  const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_TRUE(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).empty());
  const std::vector<uint64_t> link =
      two_words ? std::vector<uint64_t>{pieces[0].record, 6, scorer}
                : std::vector<uint64_t>{pieces[0].record, 0x55, 6, scorer, 0x1000u + b.hit_source_words.b,
                                        0x1000u + b.hit_source_words.c};
  EXPECT_EQ(std::vector<uint64_t>(links[0].r, links[0].r + link.size()), link);
  const auto awards = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(awards.size(), 1u);
  // The points come one argument earlier in builds whose award starts from the hit report, so the
  // place to look depends on the build.
  EXPECT_EQ(awards[0].r[b.kill_score_from_report ? 1 : 2], 110u);
  const bool base = &b == &kSelaRuzareraBuild;
  // With the byte clear the default library fires one shot; the others fire three, as they would
  // with it set.
  ASSERT_EQ(shots_.size(), base ? 1u : 3u);
  if (base) return;
  for (const Shot& s : shots_) {
    EXPECT_EQ(s.routine, Addr(sym::AllocBullet));
    // The low 16 bits of the 0xFFFFFFFF that the default library passes as the extra argument for
    // these shots.
    EXPECT_EQ(Peek<uint16_t>(s.bullet + 16), 0xFFFFu);
  }
}

// The default build is among the parameters, which is why the cases above branch on it.
INSTANTIATE_TEST_SUITE_P(Libraries, Enemy42CLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace enemy_42c_test
}  // namespace orvane::module
