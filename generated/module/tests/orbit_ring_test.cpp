/*
 * Checks a ring of up to sixteen parts that grows out from a travelling centre, turns, and leaves
 * by scattering or by going off the screen. Init fills the work area from the object's record and
 * the game's mode word, and Update then advances that area by one frame per call. Most tests
 * overwrite single work words between the two, so that one update shows one rule. The hit nodes
 * point into the part records, which ties the set-up, the spreading of the parts and the drawing
 * to the same positions. Init has to come first in each case, because it renews the work heap and
 * the cached work address.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/two_block_child_fixture.h"

namespace orvane::module {
namespace orbit_ring_tests {

// Work-area offsets of the ring.
constexpr uint32_t kParentWork = 0, kObject = 4, kX = 8, kY = 12, kSpeed = 16, kDirection = 20, kState = 24,
                   kFullRadius = 28, kGrowth = 32, kParts = 36, kRadius = 40, kTurn = 44, kTurnStep = 48,
                   kPartRecords = 52, kFrameCountdown = 244, kFramePeriod = 248, kFrame = 252, kSeen = 272,
                   kEntry = 280, kMode = 288;
// A fixed seed makes the start radius repeatable, and lets the tests count the random draws by
// comparing the seed afterwards.
constexpr uint32_t kStartSeed = 0x2468ACE;

// Part records are 12 bytes with x at +4 and y at +8. Part 0 has its x at 56 and part 15 at 236;
// sixteen records end at 52 + 192 = 244, exactly where the frame countdown begins, so a
// seventeenth would overwrite it.
uint32_t PartX(uint32_t k) { return kPartRecords + 12 * k + 4; }

// Holds an object whose record already carries a position, speed, direction, parent, full radius
// and growth, leaving the part count, mode and turn direction to Init. Tests may change the record
// or the work area after that call.
class OrbitRingTest : public TwoBlockChildTest {
 protected:
  OrbitRingTest() {
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 80 * kPx);
    Poke<int32_t>(object_ + 132, 2);    // speed
    Poke<int32_t>(object_ + 136, 256);  // direction
    Poke<uint32_t>(object_ + 144, parent_);
    Poke<int32_t>(object_ + 148, 40);  // full radius
    Poke<int32_t>(object_ + 156, 6);   // growth
  }
  void Init(int32_t parts, uint32_t mode = 0, uint32_t reversed = 0) {
    // A new heap for each Init keeps the loops over many cases from running out of work blocks.
    FreshWorkHeap();
    Poke<int32_t>(object_ + 152, parts);
    Poke<uint32_t>(object_ + 140, reversed);
    SetGameWord(84, mode);
    SetWord(sym::RandomSeed, kStartSeed);
    Call(sym::OrbitRingInit, object_);
    // The work address is read back from the object after each set-up; one kept from an earlier
    // Init would point into the old heap.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // Calls the update directly, not through the slot at +64, and does not step the frame counter.
  // Tests that depend on the counter set it themselves.
  void Update() { Call(sym::OrbitRingUpdate, object_); }
};

TEST_F(OrbitRingTest, SetsUpTheRingAndItsNodes) {
  Init(4);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(kObject), object_);
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  EXPECT_EQ(Work(kParts), 4);
  EXPECT_EQ(Work(kX), 100 * kPx);
  EXPECT_EQ(Work(kY), 80 * kPx);
  EXPECT_EQ(Work(kSpeed), 2);
  EXPECT_EQ(Work(kDirection), 256);
  EXPECT_EQ(Work(kFullRadius), 40);
  EXPECT_EQ(Work(kGrowth), 6);
  EXPECT_EQ(Work(kTurnStep), 1);
  EXPECT_EQ(Work(kFramePeriod), 1);
  EXPECT_EQ(Work(kMode), 0);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 210);
  // One draw of 0 to 16 for the start radius.
  HostSeed s{kStartSeed};
  EXPECT_EQ(WorkWord(kRadius), s.Int(16));
  EXPECT_EQ(WordAt(sym::RandomSeed), s.seed);

  ASSERT_EQ(group_requests_, std::vector<uint32_t>{4});
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 21u);
  const uint32_t entry = Entry(kEntry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), 0u);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const uint32_t node = Node(entry, k);
    EXPECT_EQ(Peek<uint32_t>(node + 24), 63u);
    for (uint32_t w = 32; w <= 44; w += 4) EXPECT_EQ(Peek<uint32_t>(node + w), 10u);
    // The node holds the address of the part's x, so it follows the part when the update rewrites
    // the record.
    EXPECT_EQ(Peek<uint32_t>(node + 60), work_ + PartX(k));
    EXPECT_EQ(Work(PartX(k)), 100 * kPx);
    EXPECT_EQ(Work(PartX(k) + 4), 80 * kPx);
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::OrbitRingUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::OrbitRingDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseListedEntryD));
}

// Mode 2 gives six parts a faster turn and a single part none, from the
// centre; record +140 reverses the turn.
TEST_F(OrbitRingTest, TheTurnStepFollowsModeCountAndDirection) {
  struct Case {
    int32_t parts;
    uint32_t mode, reversed;
    int32_t step;
    bool centred;
  };
  // In mode 2, six parts turn by 3 and a single part by 0, while five or eleven keep the ordinary
  // 1. Reversal only changes the sign, as 3 becomes -3.
  const Case cases[] = {{11, 2, 0, 1, false}, {6, 2, 0, 3, false},  {1, 2, 0, 0, true},   {5, 2, 0, 1, false},
                        {6, 0, 0, 1, false},  {6, 2, 1, -3, false}, {4, 1, 1, -1, false}, {1, 0, 0, 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.parts * 100 + k.mode * 10 + k.reversed);
    Init(k.parts, k.mode, k.reversed);
    EXPECT_EQ(Work(kTurnStep), k.step);
    EXPECT_EQ(Work(kMode), static_cast<int32_t>(k.mode));
    if (k.centred) {
      EXPECT_EQ(Work(kRadius), 0);
    }
    // The random number is drawn even where the radius is then forced to 0, so the sequence for
    // later users does not depend on the mode.
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(kStartSeed));
  }
}

// A part count past the sixteen part records is held to 16; a group with
// fewer nodes than parts has only those written; without a group or a
// work area nothing is written through them.
TEST_F(OrbitRingTest, BadCountsAndMissingGroupsWriteOnlyWhatExists) {
  Init(40);
  EXPECT_EQ(Work(kParts), 16);
  EXPECT_EQ(group_requests_.back(), 16u);
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(kEntry), 15) + 60), work_ + PartX(15));
  // This word lies directly behind the sixteenth part record and would be the first one hit by a
  // part too many.
  EXPECT_EQ(Work(kFrameCountdown), 0);

  // The group now has two nodes for four parts, so the node loop has to stop at the end of the
  // chain and not at the part count.
  nodes_ = 2;
  Init(4);
  EXPECT_EQ(Peek<uint32_t>(Node(Entry(kEntry), 1) + 60), work_ + PartX(1));
  EXPECT_EQ(Node(Entry(kEntry), 2), 0u);
  nodes_ = -1;

  no_group_ = true;
  Init(4);
  EXPECT_EQ(Entry(kEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::OrbitRingUpdate));
  Update();  // no group to switch or read
  // The scatter normally switches the hit entry off, so it has to cope with an entry of 0 as well.
  SetRequest(1);
  Update();
  EXPECT_TRUE(Enlisted());
  no_group_ = false;
  SetRequest(0);

  // Marks the work blocks as taken so that the allocation fails. The init is called directly
  // below, because the Init helper would renew the heap and undo this.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + 2304, 0);
  Poke<uint32_t>(object_ + 112, 0);
  // Cleared so that the final check can tell a slot left alone from one still filled by an earlier
  // set-up. Here a failed allocation enlists the object for removal and leaves no routine behind
  // to try again.
  Poke<uint32_t>(object_ + 64, 0);
  Call(sym::OrbitRingInit, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

// One frame of growing or turning, by mode and state.
TEST_F(OrbitRingTest, GrowsThenTurnsByModeAndState) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t parts, state, radius;
    uint32_t counter;
    int32_t turn, new_radius, new_state, speed, direction;
  };
  // Growth is limited by the target radius: 36 + 6 = 42 is held to 40 and 250 + 10 = 260 to 256.
  // The frame that reaches it also enters state 1 and raises the speed, by 14 in mode 0 and by 4
  // in mode 1. The turn column counts turn steps, which the check multiplies by the ring's own
  // step.
  const Case cases[] = {
      {"mode 1 grows fast", 1, 4, 0, 100, 0, 4, 110, 0, 2, 256},
      {"mode 1 reaches 256", 1, 4, 0, 250, 0, 4, 256, 1, 6, 256},
      {"mode 1 turns", 1, 4, 1, 256, 0, 1, 256, 1, 2, 256},
      {"mode 1 state 2", 1, 4, 2, 256, 0, 1, 256, 2, 2, 256},
      {"grows by its growth", 0, 4, 0, 10, 0, 2, 16, 0, 2, 256},
      {"ends growth clamped", 0, 4, 0, 36, 0, 2, 40, 1, 16, 256},
      {"single part returns", 2, 1, 0, 36, 0, 0, 0, 1, 16, 256},
      {"single part, mode 0", 0, 1, 0, 36, 0, 2, 0, 1, 16, 256},
      {"eleven pause on odd", 0, 11, 1, 40, 1, 0, 40, 1, 2, 256},
      {"eleven turn on even", 0, 11, 1, 40, 2, 1, 40, 1, 2, 256},
      {"state 2 always", 0, 11, 2, 40, 1, 1, 40, 2, 2, 256},
      {"frozen", 0, 4, 3, 40, 0, 0, 40, 3, 2, 256},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.parts, k.mode);
    SetWorkWord(kState, static_cast<uint32_t>(k.state));
    SetWorkWord(kRadius, static_cast<uint32_t>(k.radius));
    SetWorkWord(kDirection, 0);  // no travel along x for the box
    SetWord(sym::StageFrameCounter, k.counter);
    const int32_t step = Work(kTurnStep);
    Update();
    EXPECT_EQ(Work(kTurn), k.turn * step);
    EXPECT_EQ(Work(kRadius), k.new_radius);
    EXPECT_EQ(Work(kState), k.new_state);
    EXPECT_EQ(Work(kSpeed), k.speed);
  }
}

TEST_F(OrbitRingTest, TheDirectionIsClampedOnceWhenGrowthEnds) {
  for (const int32_t direction : {100, 250, 400}) {
    Init(4);
    SetWorkWord(kDirection, static_cast<uint32_t>(direction));
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kRadius, 39);
    Update();
    // The limits are 32 units either side of 256: 100 becomes 224, 400 becomes 288 and 250 stays.
    // A radius of 39 plus a growth of 6 passes 40, so this update is the one that ends growth.
    EXPECT_EQ(Work(kDirection), direction < 224 ? 224 : direction > 288 ? 288 : direction);
    EXPECT_EQ(Work(kSpeed), 14);
    SetWorkWord(kDirection, static_cast<uint32_t>(direction));
    // The ring is now in state 1, so the same out-of-range direction must pass through unchanged.
    Update();
    EXPECT_EQ(Work(kDirection), direction);
  }
}

// The centre travels, the frame steps every second frame, and the parts
// stand 512 / count units apart at three times the radius.
TEST_F(OrbitRingTest, TravelsAndSpreadsItsParts) {
  Init(6);
  SetWorkWord(kState, 1);
  SetWorkWord(kRadius, 20);
  // One step makes the turn 0x00300000, whose upper half is 0x30 = 48; the angle is that upper
  // half, so slow turns build up in the lower one.
  SetWorkWord(kTurn, 0x00300000 - 1);  // turns to angle 48
  Update();
  const int32_t x = 100 * kPx + Peek<int32_t>(Addr(sym::SineTable512) + 4 * 256) * 2;
  const int32_t y = 80 * kPx + Peek<int32_t>(Addr(sym::SineTable512) + 4 * 384) * 2;
  EXPECT_EQ(Work(kX), x);
  EXPECT_EQ(Work(kY), y);
  for (uint32_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // The spacing is the whole part of 512 / 6, which is 85, so the last gap is 87 units. The mask
    // wraps angles past a full turn.
    const uint32_t a = (48 + 85 * k) & 511;
    EXPECT_EQ(Work(PartX(k)), x + 3 * (20 * static_cast<int32_t>(WordAt(sym::SineTable512, a))));
    EXPECT_EQ(Work(PartX(k) + 4), y + 3 * (20 * static_cast<int32_t>(WordAt(sym::SineTable512, (a + 128) & 511))));
  }
  std::vector<int32_t> frames;
  // Frame 22 with the countdown at 0 steps at once to 23, holds for one update, then wraps to 0,
  // so the animation has 24 frames.
  SetWorkWord(kFrame, 22);
  SetWorkWord(kFrameCountdown, 0);
  for (int i = 0; i < 4; ++i) {
    Update();
    frames.push_back(Work(kFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{23, 23, 0, 0}));
}

// The spacing is a division by the part count, so a count of 0 must get through the update without
// it and without removing the ring.
TEST_F(OrbitRingTest, WithoutPartsNothingIsSpread) {
  Init(0);
  Update();
  EXPECT_EQ(Work(kParts), 0);
  EXPECT_FALSE(Enlisted());
}

// The box counts only once the centre has been inside it.
TEST_F(OrbitRingTest, LeavesTheScreenOnlyAfterHavingBeenOnIt) {
  struct Case {
    int32_t x, y, layer_offset;
    uint32_t seen;
    bool inside, removed;
  };
  // The layer offset is added before the test: 390 + 20 = 410 pixels is outside and 390 - 20 = 370
  // is inside. The same y of -120 is kept while unseen and removed once seen.
  const Case cases[] = {
      {100 * kPx, 80 * kPx, 0, 0, true, false},        {100 * kPx, -120 * kPx, 0, 0, false, false},
      {100 * kPx, -120 * kPx, 0, 1, false, true},      {100 * kPx, 440 * kPx, 0, 1, false, true},
      {390 * kPx, 80 * kPx, 20 * kPx, 1, false, true}, {390 * kPx, 80 * kPx, -20 * kPx, 1, true, false},
      {-159 * kPx, 80 * kPx, 0, 1, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x / kPx * 1000 + k.y / kPx);
    Init(3);
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kX, static_cast<uint32_t>(k.x));
    SetWorkWord(kY, static_cast<uint32_t>(k.y));
    SetWorkWord(kSeen, k.seen);
    Poke<uint32_t>(object_ + 100, 2);
    SetGameWord(224 + 4, static_cast<uint32_t>(k.layer_offset));
    Update();
    EXPECT_EQ(WorkWord(kSeen), k.inside ? 1u : k.seen);
    EXPECT_EQ(Enlisted(), k.removed);
    EXPECT_EQ(Peek<uint32_t>(Entry(kEntry) + 8), k.removed ? 0u : 1u);
    // A ring that leaves stops before its frame steps.
    EXPECT_EQ(Work(kFrame), k.removed ? 0 : 1);
  }
}

// The parent's request scatters the ring: a fragment per part, linked to
// the hitter after a defeat by a hit, and an effect per part unless the
// request or the hitter asks for none. A core that has gone counts as a
// request without effects.
TEST_F(OrbitRingTest, TheParentsRequestScattersTheRing) {
  struct Case {
    const char* name;
    uint32_t kind, hitter_word_20;
    bool parent_gone, linked, effects;
  };
  const Case cases[] = {
      {"by a hit", 1, 0, false, true, true},     {"by a hit of a hitter with word 20", 1, 5, false, true, false},
      {"timed out", 2, 0, false, false, false},  {"another kind", 3, 0, false, false, true},
      {"parent gone", 0, 0, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(3);
    objects_.clear();
    effects_.clear();
    // The call log is not cleared between cases, so the links made by this one are found by
    // subtracting the earlier count.
    const size_t links = CallsOf(sym::SetObjectTarget).size();
    SetRequest(k.kind, k.hitter_word_20);
    if (k.parent_gone) Poke<uint32_t>(parent_, 0);
    Poke<uint32_t>(object_ + 12, 0xAB);
    // Each part gets its own position. The fragments must appear exactly there, which shows that
    // the request is handled before the parts are spread again.
    for (uint32_t p = 0; p < 3; ++p) {
      SetWorkWord(PartX(p), static_cast<uint32_t>((10 + p) * kPx));
      SetWorkWord(PartX(p) + 4, static_cast<uint32_t>((20 + p) * kPx));
    }
    Update();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(Entry(kEntry) + 8), 0u);
    ASSERT_EQ(objects_.size(), 3u);
    for (uint32_t p = 0; p < 3; ++p) {
      EXPECT_EQ(objects_[p].kind, 5u);
      EXPECT_EQ(objects_[p].layer, 122u);
      EXPECT_EQ(objects_[p].block_kind, 5u);
      EXPECT_EQ(objects_[p].block_layer, 122u);
      EXPECT_EQ(objects_[p].x, static_cast<int32_t>((10 + p) * kPx));
      EXPECT_EQ(objects_[p].y, static_cast<int32_t>((20 + p) * kPx));
    }
    const auto all_links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(all_links.size() - links, k.linked ? 3u : 0u);
    if (k.linked) {
      EXPECT_EQ(all_links.back().r[0], objects_[2].record);
      EXPECT_EQ(std::vector<uint64_t>(all_links.back().r + 1, all_links.back().r + 6),
                (std::vector<uint64_t>{0xAB, k.hitter_word_20, 0x701, 0x702, 0x703}));
    }
    ASSERT_EQ(effects_.size(), k.effects ? 3u : 0u);
    for (const Spawned& e : effects_) {
      EXPECT_EQ(e.kind, 0u);
      EXPECT_EQ(e.layer, 140u);
      EXPECT_EQ(e.block_kind, 0u);
      EXPECT_EQ(e.block_layer, 140u);
    }
    // Brings the parent back for the next case, since Init does not restore it.
    Poke<uint32_t>(parent_, 1);
  }
}

TEST_F(OrbitRingTest, DrawsEachPartTwiceWithItsGlow) {
  Init(2);
  SetWorkWord(kFrame, 5);
  Poke<int32_t>(object_ + 168, 200);
  Poke<int32_t>(object_ + 184, 7);
  SetWorkWord(PartX(1), static_cast<uint32_t>(30 * kPx));
  SetWorkWord(PartX(1) + 4, static_cast<uint32_t>(40 * kPx));
  const uint32_t tally = WordAt(sym::FrameTallies, 9);
  Call(sym::OrbitRingDraw, object_);
  ASSERT_EQ(drawn_.size(), 8u);
  // Each part draws four sprites, so index 4 is the first one of part 1.
  const DrawnSprite* s = &drawn_[4];
  EXPECT_EQ(s[0].id, 17622u);
  EXPECT_EQ(s[0].layer, 130u);
  EXPECT_EQ(Header(s[0]), kEntryHeader);
  EXPECT_EQ(s[1].layer, 207u);
  EXPECT_EQ(Header(s[1]), kEntryHeader | 0x213C000u);
  EXPECT_EQ(Colour(s[1]), 0x707070u);
  for (int g = 2; g < 4; ++g) {
    EXPECT_EQ(s[g].id, 17641u);
    // The glow is drawn 4 pixels left of and above the part: 30 - 4 = 26 and 40 - 4 = 36.
    EXPECT_EQ(s[g].x, 26 * kPx);
    EXPECT_EQ(s[g].y, 36 * kPx);
    EXPECT_EQ(Header(s[g]), kEntryHeader | 0x2216000u);
    EXPECT_EQ(Colour(s[g]), kEntryColour);
  }
  EXPECT_EQ(s[3].layer, 207u);
  EXPECT_EQ(s[0].x, 30 * kPx);
  // Eight sprites were drawn but the tally rises by 6, three for each part.
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), tally + 6);

  // With failing draws there is no sprite to adjust, and the tally must not count what was not
  // drawn.
  draw_fails_ = true;
  Call(sym::OrbitRingDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), tally + 6);
}

// The release hands the group back, and a full list still switches it off.
TEST_F(OrbitRingTest, ReleaseHandsTheGroupBack) {
  Init(2);
  const uint32_t entry = Entry(kEntry);
  // Starting with seven entries already listed shows that the group is appended at index 7 and
  // overwrites none of them.
  SetWord(sym::HitRemovalCount, 7);
  Call(sym::ReleaseListedEntryD, object_);
  EXPECT_EQ(ReleaseCount(), 8u);
  EXPECT_EQ(Released(7), entry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);

  // The entry is switched on again first, because the release above has already cleared this word
  // and the last check would otherwise prove nothing.
  Poke<uint32_t>(entry + 8, 1);
  SetWord(sym::HitRemovalCount, Build().sprite_list_entries);
  Call(sym::ReleaseListedEntryD, object_);
  EXPECT_EQ(ReleaseCount(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
}

}  // namespace orbit_ring_tests
}  // namespace orvane::module
