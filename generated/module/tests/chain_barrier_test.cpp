// The chain barrier: its set-up by mode, the links on the line between the
// end pieces, the removal above the view, the burst at its parent's end,
// its drawing and release, what it does without a work area, an entry or a
// parent, and what each library registers and draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/chain_barrier_fixture.h"

namespace orvane::module {
namespace {

// Checks the parts of the barrier that don't depend on a motion routine: the init's layout, the
// update's link placement and endings, drawing and release. MakeBarrier runs the init, after which
// tests poke work words or the parent's end words and run single frames or slots. Many use mode 3,
// which sets no motion routine, so a frame is the update alone. The hit entry, where there is one,
// is made by the init, switched off at either ending and queued by the release. The last tests
// repeat what differs between libraries.
constexpr uint32_t kSpriteTally = 9;

// Where a hit node's piece keeps its position: the two end pieces, then
// the ten links.
uint32_t Anchor(uint32_t node) { return node < 2 ? 20 + 8 * node : 76 + 8 * (node - 2); }

TEST_F(BarrierTest, InitLaysOutTheWorkAreaTheEntryAndTheSlots) {
  const uint32_t seed = Seed();
  MakeBarrier(0);
  // The heading comes from the second of the two draws and lies between 256 and 288.
  const uint32_t heading = 256 + (SeedAfter(seed, 2) >> 16) % 33;
  EXPECT_EQ(Seed(), SeedAfter(seed, 2));
  EXPECT_EQ(ChildWord(340), heading);
  EXPECT_EQ(W(72), 5);
  // With a heading of 256 these are 384 and 128, straight left and straight right in the 512-step
  // circle; larger headings turn both runs by the same amount.
  EXPECT_EQ(ChildWord(kRunDirection), heading + 128);
  EXPECT_EQ(ChildWord(kRunDirection + 4), heading - 128);
  EXPECT_EQ(ChildWord(188), heading + 256);

  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(ChildWord(4), parent());
  EXPECT_EQ(ChildWord(376), child());
  EXPECT_EQ(W(224), 30 * kPixel);
  EXPECT_EQ(W(228), 10 * kPixel);
  EXPECT_EQ(ChildWord(252), 0x5151u);
  const struct {
    uint32_t offset, value;
  } words[] = {{kLinks, 5}, {260, 47}, {332, 32}, {156, 56}, {160, 16}, {164, 0}, {168, 4},
               {172, 0},    {176, 4},  {396, 0},  {kState, 0}};
  for (const auto& w : words) EXPECT_EQ(ChildWord(w.offset), w.value) << w.offset;
  EXPECT_EQ(Peek<uint16_t>(ChildWork() + 232), 2u);
  EXPECT_EQ(Peek<uint16_t>(ChildWork() + 234), 2u);
  EXPECT_EQ(Peek<uint16_t>(ChildWork() + 236), 40u);
  EXPECT_EQ(Peek<uint16_t>(ChildWork() + 238), 40u);
  // Every piece starts 64 pixels below the parent.
  for (uint32_t piece = 0; piece < 12; ++piece) {
    // All ten links are placed, not just the five in use, and the end pieces share their place.
    EXPECT_EQ(W(Anchor(piece)), kParentX) << piece;
    EXPECT_EQ(W(Anchor(piece) + 4), kStartY) << piece;
  }

  EXPECT_EQ(Peek<uint32_t>(child() + 168), 100u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::ChainBarrierInit));
  // The init replaces itself in the update slot, so it runs once; MakeBarrier had put its address
  // there.
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ChainBarrierUpdate));
  EXPECT_EQ(Peek<uint32_t>(child() + kDrawSlot), Addr(sym::ChainBarrierDraw));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::ChainBarrierRelease));

  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entry(), entries[0]);
  EXPECT_EQ(Peek<uint32_t>(entry() + 16), 21u);
  // Twelve nodes for two end pieces and ten links, whatever number of links the mode uses.
  EXPECT_EQ(Peek<uint32_t>(entry() + 20), 12u);
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry() + 32), Addr(sym::GuestReturnOne));
  EXPECT_EQ(Peek<uint32_t>(entry() + 36), ChildWork());
  for (uint32_t node = 0; node < 12; ++node) {
    SCOPED_TRACE(node);
    const uint32_t cell = Cell(entry(), node);
    EXPECT_EQ(Peek<uint32_t>(cell + 24), 63u);
    for (uint32_t extent = 32; extent <= 44; extent += 4) {
      EXPECT_EQ(Peek<uint32_t>(cell + extent), node < 2 ? 24u : 4u);
    }
    // Each node points at its piece's position inside the work area, so the node order has to
    // match Anchor: node 0 at 20, node 1 at 28, node 2 at 76 and node 11 at 148.
    EXPECT_EQ(Peek<uint32_t>(cell + 60), ChildWork() + Anchor(node));
  }
}

TEST_F(BarrierTest, TheEntrysCellWordIsCopiedIntoEveryNode) {
  // Stands in for the registering routine to give the entry a known word at 24, which is expected
  // in word 64 of every node.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t e = Alloc(40);
    Poke<uint32_t>(e + 24, 0x2424);
    // Chains the nodes: the entry's word 28 points to the first, and word 0 of each node to the
    // next.
    uint32_t previous = e + 28;
    for (uint32_t i = 0; i < ctx.r3; ++i) {
      const uint32_t cell = Alloc(100);
      Poke<uint32_t>(previous, cell);
      previous = cell;
    }
    // Set last because the loop reads its node count from the same register.
    ctx.r3 = e;
  });
  MakeBarrier(0);
  for (uint32_t node = 0; node < 12; ++node) EXPECT_EQ(Peek<uint32_t>(Cell(entry(), node) + 64), 0x2424u);
}

TEST_F(BarrierTest, TheModeChoosesTheMotionAndTheFiringValues) {
  struct Row {
    const char* what;
    uint32_t mode;
    uint8_t state;
    bool moves;
    CodeSymbol motion;
    int32_t links, delay, end_countdown, end_period, volleys, pair_period, pair_speed, pairs;
  };
  // Modes 3 and 7 have no motion routine; the symbol in those rows just fills the column and isn't
  // compared. The state byte matters to mode 2 alone among these rows' paired cases.
  const Row rows[] = {
      {"mode 0", 0, 1, true, sym::ChainBarrierAimedMotion, 5, 56, 0, 2, 8, 0, 0, 0},
      {"mode 1", 1, 1, true, sym::ChainBarrierMirrorMotion, 5, 72, 0, 5, 0, 0, 0, 0},
      {"mode 2", 2, 1, true, sym::ChainBarrierScatterMotion, 7, 72, 7, 2, 0, 32, -16, 1},
      {"mode 2, state byte clear", 2, 0, true, sym::ChainBarrierScatterMotion, 3, 72, 16, 4, 0, 32, -16, 1},
      {"mode 3", 3, 1, false, sym::ChainBarrierInit, 5, 56, 0, 0, 0, 0, 0, 0},
      {"mode 7", 7, 0, false, sym::ChainBarrierInit, 5, 56, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeBarrier(row.mode, row.state);
    // An empty slot makes Frame skip the motion step.
    const uint32_t motion = row.moves ? Addr(row.motion) : 0;
    EXPECT_EQ(Peek<uint32_t>(child() + kMotionSlot), motion);
    EXPECT_EQ(W(kLinks), row.links);
    EXPECT_EQ(W(156), row.delay);
    EXPECT_EQ(W(180), row.end_countdown);
    EXPECT_EQ(W(184), row.end_period);
    EXPECT_EQ(W(192), 0);
    EXPECT_EQ(W(196), row.volleys);
    EXPECT_EQ(W(204), row.pair_period);
    EXPECT_EQ(W(216), row.pair_speed);
    EXPECT_EQ(W(220), row.pairs);
  }
}

TEST_F(BarrierTest, ABarrierOnTheOtherSideDrawsAThirdTimeAndCreepsBackwards) {
  const uint32_t seed = Seed();
  MakeBarrier(0, 1, 1);
  EXPECT_EQ(Seed(), SeedAfter(seed, 3));
  // Side flag 1 moves the range to 224 to 256 and takes the third draw for it, where side 0 uses
  // 256 to 288.
  EXPECT_EQ(ChildWord(340), 224 + (SeedAfter(seed, 3) >> 16) % 33);
  EXPECT_EQ(W(72), -5);
}

TEST_F(BarrierTest, TheLinksDivideTheLineFromEndPiece2TowardEndPiece1) {
  struct Row {
    const char* what;
    int32_t links, phase;
  };
  for (const Row& row : {Row{"five links", 5, 0}, Row{"five links, shifted", 5, 100},
                         Row{"three links", 3, 255}, Row{"seven links", 7, 17}}) {
    SCOPED_TRACE(row.what);
    // With no motion routine the phase and end positions poked below reach the link placement as
    // they are.
    MakeBarrier(3);
    SetChildWord(kLinks, static_cast<uint32_t>(row.links));
    SetChildWord(kPhase, static_cast<uint32_t>(row.phase));
    // The odd 123 makes the height difference indivisible, so the order of the arithmetic shows:
    // for five links 3932037 / 1280 is cut to 3071, and the next link is 3071 * 256 = 786176
    // lower, where dividing by 5 alone would give 786407.
    const int32_t x1 = 0, y1 = 100 * kPixel, x2 = 240 * kPixel, y2 = 40 * kPixel + 123;
    SetChildWord(kEnd1, x1);
    SetChildWord(kEnd1 + 4, y1);
    SetChildWord(kEnd2, x2);
    SetChildWord(kEnd2 + 4, y2);
    Frame();
    // A step is 1/256 of a link's spacing, so a full turn of the phase would bring each link to
    // the place of the next. For five links dx is -12288, 48 pixels over 256 steps.
    const int32_t dx = (x1 - x2) / (row.links * 256), dy = (y1 - y2) / (row.links * 256);
    for (int32_t k = 0; k < 10; ++k) {
      SCOPED_TRACE(k);
      if (k < row.links) {
        EXPECT_EQ(W(kLink + 8 * k), x2 + row.phase * dx + k * dx * 256);
        EXPECT_EQ(W(kLink + 8 * k + 4), y2 + row.phase * dy + k * dy * 256);
      } else {
        // The links from N on keep their place of creation.
        EXPECT_EQ(W(kLink + 8 * k), kParentX);
        EXPECT_EQ(W(kLink + 8 * k + 4), kStartY);
      }
    }
  }
}

TEST_F(BarrierTest, TheEndPiecesDriftWithTheirLayerUnlessPausedAndRiseByTheirSpeeds) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    MakeBarrier(3);
    SetWord(sym::LayerStepCopy, 3 * kPixel, 0);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    SetChildWord(kRise, 2 * kPixel);
    SetChildWord(kRise + 4, kPixel);
    Frame();
    // The pause stops the sideways drift but not the rise, which is checked below for both cases.
    const int32_t x = kParentX + (paused ? 0 : 3 * kPixel);
    EXPECT_EQ(W(kEnd1), x);
    EXPECT_EQ(W(kEnd2), x);
    EXPECT_EQ(W(kEnd1 + 4), kStartY - 2 * kPixel);
    EXPECT_EQ(W(kEnd2 + 4), kStartY - kPixel);
  }
}

TEST_F(BarrierTest, ItLeavesQuietlyOnlyOnceBothEndPiecesAreAboveTheView) {
  MakeBarrier(3);
  SetChildWord(kEnd1 + 4, static_cast<uint32_t>(-500 * kPixel));
  // One unit short of the limit, so this piece alone keeps the barrier although the other is far
  // above.
  SetChildWord(kEnd2 + 4, static_cast<uint32_t>(-64 * kPixel + 1));
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 1u);
  // A rise of 1 brings it to exactly -64 pixels, which already counts as above the view.
  SetChildWord(kRise + 4, 1);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
  // Leaving the view switches the entry off but starts no burst.
  EXPECT_TRUE(CallsOf(sym::StartRingEntry).empty());
}

TEST_F(BarrierTest, ItBurstsAtEveryLinkAndBothEndPiecesAtTheParentsEndCode) {
  struct Row {
    const char* what;
    uint32_t code, first_target_word;
    bool target, effect;
  };
  // Code 1 links the burst to a target and adds an effect when the first target word is 0; the
  // other codes tried do neither, yet still burst.
  const Row rows[] = {
      {"end code 1", 1, 0, true, true},
      {"end code 1 with a first target word", 1, 7, true, false},
      {"end code 2", 2, 0, false, false},
      {"end code 9", 9, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the code left by the previous row, which would otherwise end the new barrier on the
    // frame meant to lay out its links.
    Poke<uint32_t>(parent_work() + kParentEnd, 0);
    MakeBarrier(3);
    Frame();
    // Marks the object's word 12, which has to come out as the second argument of the target call.
    Poke<uint32_t>(child() + 12, 0x77);
    Poke<uint32_t>(child() + 168, 40);
    Poke<uint32_t>(child() + 172, 0xFFFFFFFF);
    SetChildWord(kEnd1, 11 * kPixel);
    SetChildWord(kEnd2 + 4, 22 * kPixel);
    const uint32_t words[] = {row.code, row.first_target_word, 0x5000, 0xA, 0xB};
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(parent_work() + kParentEnd + 4 * i, words[i]);
    // Markers in the words for number and kind, so that a burst that writes them can be told from
    // one that doesn't.
    SetWord(sym::CreationWords, 0x99, 3);
    SetWord(sym::CreationWords, 0x98, 4);
    ClearCalls();
    EXPECT_FALSE(Frame());

    EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
    const auto ring = CallsOf(sym::StartRingEntry);
    // Five links with kind 5 come first, then the two end pieces with kind 6.
    ASSERT_EQ(ring.size(), 7u);
    for (size_t i = 0; i < ring.size(); ++i) {
      EXPECT_EQ(ring[i].r[0], i < 5 ? 5u : 6u) << i;
      EXPECT_EQ(ring[i].r[1], 42u) << i;
    }
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), row.target ? 7u : 0u);
    for (const auto& call : target) {
      // The ring entry and the object's word are followed by the parent's four words after the end
      // code, in order.
      const uint64_t expected[] = {kRingEntry, 0x77, row.first_target_word, 0x5000, 0xA, 0xB};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(call.r[i], expected[i]) << i;
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), row.effect ? 7u : 0u);
    for (const auto& call : effects) EXPECT_EQ(call.r[1], 140u);
    // End piece 2 bursts last, and alone sets the words' number and kind.
    EXPECT_EQ(W(kEnd2), static_cast<int32_t>(WordAt(sym::CreationWords, 0)));
    EXPECT_EQ(22 * kPixel, static_cast<int32_t>(WordAt(sym::CreationWords, 2)));
    // With an effect, its own number and kind 0 replace those of the ring entry.
    EXPECT_EQ(WordAt(sym::CreationWords, 3), row.effect ? 140u : 42u);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), row.effect ? 0u : 6u);
  }
}

TEST_F(BarrierTest, LinksAndEndPiece1LeaveTheCreationWordsNumberAndKindAsTheyStand) {
  MakeBarrier(3);
  Frame();
  Poke<uint32_t>(child() + 168, 40);
  Poke<uint32_t>(child() + 172, 0xFFFFFFFF);
  Poke<uint32_t>(parent_work() + kParentEnd, 1);
  SetWord(sym::CreationWords, 0x99, 3);
  SetWord(sym::CreationWords, 0x98, 4);
  std::vector<uint32_t> seen;
  // Reads the word at the moment of each burst, as the end state would show just the last one. It
  // must still return an entry for the burst to go on with.
  RegisterRoutine(ThisImage(), sym::StartRingEntry, [this, &seen](PPCContext& ctx, uint8_t*) {
    seen.push_back(WordAt(sym::CreationWords, 3));
    ctx.r3 = kRingEntry;
  });
  Frame();
  // Five links and end piece 1 see the marker; end piece 2 has written 42 before its call.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 42}));
}

TEST_F(BarrierTest, AParentThatHasGoneOrNeverWasEndsItAsEndCode2) {
  Poke<uint32_t>(parent_work() + kParentEnd, 1);
  for (ParentGone how : kParentGoneWays) {
    SCOPED_TRACE(static_cast<int>(how));
    RestoreParent();
    MakeBarrier(3);
    // No end code yet, so the first frame passes and the loss of the parent is what ends the
    // barrier.
    Poke<uint32_t>(parent_work() + kParentEnd, 0);
    EXPECT_TRUE(Frame());
    // A code of 1 now stands in the lost parent's memory. If it were read, target calls would
    // follow; their absence below shows the barrier ends as with code 2.
    Poke<uint32_t>(parent_work() + kParentEnd, 1);
    LoseParent(how);
    ClearCalls();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 7u);
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  }

  // Made without a parent: nothing is read through record 0; the pieces
  // start below the spawn point and the barrier ends at its first step.
  RestoreParent();
  SetMode(3);
  MakeChild(30 * kPixel, 10 * kPixel, 0, 0);
  // The parent is removed between MakeChild and the init, a point MakeBarrier offers no way into,
  // so its steps are spelled out here.
  Poke<uint32_t>(child() + 132, 0);
  Run(sym::ChainBarrierInit);
  EXPECT_EQ(ChildWord(0), 0u);
  EXPECT_EQ(W(kEnd1), 30 * kPixel);
  // 10 + 64 = 74: the same drop as below a parent, measured from the spawn point.
  EXPECT_EQ(W(kEnd2 + 4), 74 * kPixel);
  ClearCalls();
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

TEST_F(BarrierTest, AParentFreedBeforeTheBarrierIsMadeIsNotRead) {
  // A decoy in the parent's x word; it would show up in the end pieces' position if the freed
  // record were read.
  Poke<int32_t>(parent_work() + 8, 0x7777777);
  LoseParent(ParentGone::kFreed);
  MakeBarrier(3);
  EXPECT_EQ(W(kEnd1), 30 * kPixel);
  EXPECT_EQ(W(kEnd1 + 4), 74 * kPixel);
  EXPECT_FALSE(Frame());
}

TEST_F(BarrierTest, DrawsTheLinksAndEndPiecesWithTheirTintedGlows) {
  MakeBarrier(3);
  SetChildWord(kLinks, 3);
  // Gives all ten links different places, so drawing more than the three in use or the wrong ones
  // would be noticed.
  for (uint32_t k = 0; k < 10; ++k) SetChildWord(kLink + 8 * k, (k + 1) * kPixel);
  SetChildWord(kEnd1 + 4, 7 * kPixel);
  const uint32_t tally = WordAt(sym::FrameTallies, kSpriteTally);
  RunSlot(kDrawSlot);
  // Two sprites for each of the three links, and three for each of the two end pieces: 12.
  ASSERT_EQ(sprites.size(), 3 * 2 + 2 * 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Sprite* s = &sprites[2 * k];
    EXPECT_EQ(s[0].id, 34441u);
    EXPECT_EQ(s[0].layer, 211u);
    EXPECT_EQ(SpriteMode(s[0]), 0x11000000u);
    EXPECT_EQ(SpriteColour(s[0]), 0x00808080u);
    EXPECT_EQ(s[0].x, static_cast<int32_t>((k + 1) * kPixel));
    EXPECT_EQ(s[1].id, 403u);
    EXPECT_EQ(s[1].layer, 218u);
    EXPECT_EQ(SpriteMode(s[1]), 0x1321C000u);
    EXPECT_EQ(SpriteColour(s[1]), 0x00FF00FFu);
  }
  for (uint32_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    const Sprite* s = &sprites[6 + 3 * e];
    const int32_t y = e == 0 ? 7 * kPixel : kStartY;
    EXPECT_EQ(s[0].id, 34409u);
    EXPECT_EQ(s[0].y, y);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(s[i].id, 419u);
      EXPECT_EQ(s[i].layer, 211u);
      EXPECT_EQ(s[i].y, y + (i == 1 ? 4 : -4) * kPixel);
      EXPECT_EQ(SpriteMode(s[i]), 0x1321C000u);
      EXPECT_EQ(SpriteColour(s[i]), 0x00FF00FFu);
    }
  }
  // Only the tinted glows are counted: 3 from the links and 4 from the end pieces.
  EXPECT_EQ(WordAt(sym::FrameTallies, kSpriteTally), tally + 7);

  // A glow that isn't drawn is neither tinted nor counted.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  RunSlot(kDrawSlot);
  EXPECT_EQ(WordAt(sym::FrameTallies, kSpriteTally), tally + 7);
}

TEST_F(BarrierTest, ReleaseQueuesItsEntryOrSwitchesItOffWithTheQueueFull) {
  MakeBarrier(0);
  Run(sym::ChainBarrierRelease);
  ASSERT_EQ(ReleaseCount(), 1u);
  EXPECT_EQ(Released(0), entry());
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);

  MakeBarrier(0);
  // Fills the queue by setting its count to the capacity.
  Poke<uint32_t>(Addr(sym::HitRemovalCount), Build().sprite_list_entries);
  Run(sym::ChainBarrierRelease);
  // The count must not pass the capacity; switching the entry off is what remains, and it happens
  // in both cases.
  EXPECT_EQ(ReleaseCount(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
}

TEST_F(BarrierTest, AFailedWorkAreaLeavesTheInitToRunAgainAfterItsDraws) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const uint32_t seed = Seed();
  MakeBarrier(0);
  // The draws come before the allocation, so a failed attempt still uses up two of them.
  EXPECT_EQ(Seed(), SeedAfter(seed, 2));
  // The update slot still holds the init, which is how the next frame tries again.
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ChainBarrierInit));
  for (uint32_t slot : {kDrawSlot, kMotionSlot, 84u}) EXPECT_EQ(Peek<uint32_t>(child() + slot), 0u);
  EXPECT_FALSE(Enlisted());
  EXPECT_TRUE(entries.empty());

  UseModuleRoutine(sym::AllocWorkBlocks);
  // This frame runs the init from the update slot and, as the motion slot is then filled, mode 0's
  // motion routine after it.
  Frame();
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ChainBarrierUpdate));
  EXPECT_EQ(entries.size(), 1u);
}

TEST_F(BarrierTest, WithoutAnEntryItRunsBurstsAndIsReleasedAllTheSame) {
  // Leaves no entry to hand out, so the barrier's entry word stays 0 and each later step has to do
  // without it.
  entries_left = 0;
  MakeBarrier(0);
  EXPECT_EQ(entry(), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + kUpdateSlot), Addr(sym::ChainBarrierUpdate));
  Frames(3);
  EXPECT_FALSE(Enlisted());
  Poke<uint32_t>(parent_work() + kParentEnd, 2);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 7u);
  Run(sym::ChainBarrierRelease);
  // With no entry there is nothing to queue.
  EXPECT_EQ(ReleaseCount(), 0u);

  // And it leaves the view without one.
  MakeBarrier(3);
  for (uint32_t e = 0; e < 2; ++e) SetChildWord(kEnd1 + 8 * e + 4, static_cast<uint32_t>(-100 * kPixel));
  EXPECT_FALSE(Frame());
}

// A row per library: which routines it registers, the sprites it draws, its
// burst's effect and its mode-2 set-up.
class BarrierBuildTest : public BarrierTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BarrierBuildTest() : BarrierTest(*GetParam()) {}
};

TEST_P(BarrierBuildTest, DrawsItsLibrarysSpritesAndLinksItsBurstByItsTargetRoutine) {
  const std::string library = GetParam()->library;
  for (CodeSymbol routine : {sym::ChainBarrierInit, sym::ChainBarrierUpdate, sym::ChainBarrierDraw,
                             sym::ChainBarrierRelease, sym::ChainBarrierBurst, sym::ChainBarrierAimedMotion,
                             sym::ChainBarrierMirrorMotion, sym::ChainBarrierScatterMotion}) {
    // Each library must register all eight routines, its own choice of mode and sprites aside.
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  MakeBarrier(3);
  // One link keeps the list short: 2 sprites for it and 3 for each end piece.
  SetChildWord(kLinks, 1);
  RunSlot(kDrawSlot);
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool vostik = library.find("vostik") != std::string::npos;
  const uint32_t link = ambrel ? 34460 : vostik ? 34439 : 34441;
  const uint32_t end = ambrel ? 34428 : vostik ? 34407 : 34409;
  std::vector<uint32_t> ids;
  for (const Sprite& s : sprites) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{link, 403, end, 419, 419, end, 419, 419}));

  // The library with a target routine of its own hands it the first two
  // target words; a first word that is not 0 keeps the effect away there too.
  RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  const bool two_words = library == "orvane_sela_normal";
  const bool effect_125 = ambrel || two_words;
  for (uint32_t first : {0u, 7u}) {
    SCOPED_TRACE(first);
    // Resets the end code between the two rounds, so the second barrier isn't ended by the first
    // one's words.
    Poke<uint32_t>(parent_work() + kParentEnd, 0);
    MakeBarrier(3);
    SetChildWord(kLinks, 1);
    Poke<uint32_t>(child() + 12, 0x77);
    const uint32_t words[] = {1, first, 0x5000, 0xA, 0xB};
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(parent_work() + kParentEnd + 4 * i, words[i]);
    ClearCalls();
    EXPECT_FALSE(Frame());
    const auto four = CallsOf(sym::SetObjectTarget);
    const auto two = CallsOf(sym::SetObjectTargetTwoWords);
    // One link and two end pieces make three bursts, all through the same target routine.
    ASSERT_EQ(four.size(), two_words ? 0u : 3u);
    ASSERT_EQ(two.size(), two_words ? 3u : 0u);
    const auto& links = two_words ? two : four;
    // The three-argument link takes the two kill words alone.
    const uint32_t word = two_words ? 1 : 2;
    EXPECT_EQ(links[0].r[0], kRingEntry);
    if (!two_words) {
      EXPECT_EQ(links[0].r[1], 0x77u);
    }
    EXPECT_EQ(links[0].r[word], first);
    EXPECT_EQ(links[0].r[word + 1], 0x5000u);
    if (!two_words) {
      EXPECT_EQ(links[0].r[5], 0xBu);
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), first == 0 ? 3u : 0u);
    for (const auto& effect : effects) EXPECT_EQ(effect.r[1], effect_125 ? 125u : 140u);
  }
}

TEST_P(BarrierBuildTest, Mode2SetsUpByTheStateByteOnlyInTheBaseLibrary) {
  const BuildDescriptor& build = *GetParam();
  for (uint8_t state : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(state));
    MakeBarrier(2, state);
    // The state byte has a say just where the library has the state rules; elsewhere both values
    // must give the full set-up.
    const bool soft = build.player_state_fire_rules && state == 0;
    EXPECT_EQ(W(kLinks), soft ? 3 : 7);
    EXPECT_EQ(W(184), soft ? 4 : 2);
    // The first stream waits 16 frames in the soft set-up; otherwise the wait is 7 where pairs are
    // counted and 0 where they aren't.
    EXPECT_EQ(W(180), soft ? 16 : build.barrier_counts_pairs ? 7 : 0);
    EXPECT_EQ(W(220), build.barrier_counts_pairs ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BarrierBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
