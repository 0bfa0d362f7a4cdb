// The parent-linked enemy classes: the boss core's pulsing part (its hits
// by mode, its pulse, the core's end and a core that has gone), the twin
// children and the unshootable child (the parent's signals 0 to 2 and a
// parent that has gone, the players' end signals, hits, flash, field,
// drawing, arming and flank shots), their set-up failures and full
// release queue, and their per-library values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module::parent_children_tests {
namespace {

// The kind matters in one place: the end-signal test, where the unshootable child keeps its entry
// on for some ends while the other two switch it off.
enum class Kind { kThrown, kRising, kUnshootable };

// One row per child class, so a test body can loop over all three. The numbers are byte offsets:
// end_words counts from the start of the parent's work area, entry_word from the start of the
// child's own.
struct ClassSymbols {
  const char* name;
  Kind kind;
  CodeSymbol init, update, draw, release;
  uint32_t end_words;  // the parent's signal word
  // entry_word is where set-up stores the address of the child's hit entry; mover_kind is the
  // first argument the class passes to SpawnDelayedEffect when it ends.
  uint32_t entry_word, mover_kind;
};
const ClassSymbols kThrown{
    "Thrown", Kind::kThrown, sym::UnitGInit, sym::UnitGUpdate, sym::UnitGDraw, sym::UnitGRelease, 9080, 180, 1};
const ClassSymbols kRising{
    "Rising", Kind::kRising, sym::UnitHInit, sym::UnitHUpdate, sym::UnitHDraw, sym::UnitHRelease, 9060, 168, 1};
// This class shares the signal block at 9060 with the rising one. That block is five words long,
// so it stops exactly where the thrown class's block begins: 9060 + 5 * 4 = 9080.
const ClassSymbols kUnshootable{"Unshootable",
                                Kind::kUnshootable,
                                sym::UnitIInit,
                                sym::UnitIUpdate,
                                sym::UnitIDraw,
                                sym::UnitIRelease,
                                9060,
                                156,
                                18};
const ClassSymbols* const kAllClasses[] = {&kThrown, &kRising, &kUnshootable};

class ParentChildTest : public ChildTest {
 protected:
  explicit ParentChildTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChildTest(build) {
    // Stands in for the end-mover spawner. The call is logged before the pool check, so a refused
    // spawn still counts in movers, with record 0; a granted one returns a fresh 188-byte block
    // that tests read back for heading, speed and velocity.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) {
      movers.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), 0});
      if (movers_full) {
        ctx.r3 = 0;
        return;
      }
      movers.back().record = Alloc(188);
      ctx.r3 = movers.back().record;
    });
    for (CodeSymbol routine :
         {sym::SetObjectTargetTwoWords, sym::PushSoundCommandB, sym::SetVelocityFromAngle, sym::StartListedObject}) {
      // These need no behaviour of their own here; registering them lets the code under test call
      // them, and tests can read the calls back with CallsOf.
      RegisterRoutine(ThisImage(), routine);
    }
    // The first word of the parent's work area names the parent object. Set-up is expected to
    // leave that same address in the child, at word 140 for the thrown class.
    Poke<uint32_t>(parent_work(), parent());
  }

  // The child with the parent's work area in spawn word 3.
  void MakeClass(const ClassSymbols& k, int32_t x, int32_t y, uint32_t p4 = 0, uint32_t p5 = 0, uint32_t p6 = 0) {
    MakeChild(x, y, p4, p5, p6);
    // This has to come after MakeChild, which lays out the spawn words, and before init, which
    // reads the work area from here.
    Poke<uint32_t>(child() + 132, parent_work());
    Run(k.init);
  }
  uint32_t Entry(const ClassSymbols& k) { return ChildWord(k.entry_word); }
  // Word 8 of a hit entry is its on/off switch: 1 takes part in hit checks, 0 does not.
  uint32_t EntryEnabled(const ClassSymbols& k) { return Peek<uint32_t>(Entry(k) + 8); }
  // Writes five consecutive words: the signal (0 running, 1 end with link, 2 end without), the
  // killer's first word, then three marker values. The markers are distinct so that a test can
  // recognise each one among the link call's arguments.
  void SetKillWords(uint32_t end_words, uint32_t signal, uint32_t first) {
    const uint32_t words[] = {signal, first, 0x5000, 0xA, 0xB};
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(parent_work() + end_words + 4 * i, words[i]);
  }
  // Calls a hit routine directly with an eight-word block whose second word is the damage. The
  // result is 1 while the target stands, or was already down, and 0 for the hit that brings it
  // down.
  uint32_t Hit(CodeSymbol hit, uint32_t box, int32_t damage) {
    return Call<uint32_t>(hit, Words({0, static_cast<uint32_t>(damage), 0, 0, 0, 0, 0, 0}), box + 24, child());
  }

  struct Mover {
    uint32_t kind, priority, record;
  };
  std::vector<Mover> movers;
  // Set to true to have the spawner return 0, as a full pool would.
  bool movers_full = false;
};

// ---- the children's ends ----------------------------------------------------------

TEST_F(ParentChildTest, ParentSignalsEndTheChildren) {
  // The effect column depends on two words: it is true for signal 1 with a killer's first word of
  // 0, and false for the same signal with first word 7.
  const struct {
    const char* name;
    uint32_t signal, first_kill_word;
    bool ends, link, effect;
  } kRows[] = {
      {"Running", 0, 0, false, false, false},
      {"EndedWithLink", 1, 0, true, true, true},
      {"EndedByAKillerWithFirstWord", 1, 7, true, true, false},
      {"EndedWithoutLink", 2, 0, true, false, false},
  };
  for (const ClassSymbols* k : kAllClasses) {
    for (const auto& row : kRows) {
      SCOPED_TRACE(std::string(k->name) + row.name);
      movers.clear();
      // The signal from the previous row is cleared before set-up, then raised after it, so that
      // the update under test is the first code to meet it.
      SetKillWords(k->end_words, 0, 0);
      MakeClass(*k, 100 * kPixel, 100 * kPixel);
      // The unshootable child starts with its entry off. Forcing it on lets the last check tell an
      // entry that was switched off from one that was never on.
      Poke<uint32_t>(Entry(*k) + 8, 1);
      SetKillWords(k->end_words, row.signal, row.first_kill_word);
      ClearCalls();
      Run(k->update);
      EXPECT_EQ(Enlisted(), row.ends);
      // An assertion rather than an expectation, because the lines below index movers[0].
      ASSERT_EQ(movers.size(), row.ends ? 1u : 0u);
      if (row.ends) {
        EXPECT_EQ(movers[0].kind, k->mover_kind);
      }
      const auto link = CallsOf(sym::SetObjectTarget);
      ASSERT_EQ(link.size(), row.link ? 1u : 0u);
      if (row.link) {
        // The link goes to the mover's record, not to the child: the mover is what remains to
        // carry the kill once the child is on the release list.
        EXPECT_EQ(link[0].r[0], movers[0].record);
        EXPECT_EQ(link[0].r[1], 1u);  // the category word
        EXPECT_EQ(link[0].r[2], row.first_kill_word);
        EXPECT_EQ(link[0].r[3], 0x5000u);
        EXPECT_EQ(link[0].r[4], 0xAu);
        EXPECT_EQ(link[0].r[5], 0xBu);
      }
      const auto effect = CallsOf(sym::SpawnEffect);
      ASSERT_EQ(effect.size(), row.effect ? 1u : 0u);
      if (row.effect) {
        EXPECT_EQ(effect[0].r[1], 140u);
      }
      // The unshootable child leaves its entry to the release routine when
      // it ends without a link.
      const bool entry_off = row.ends && (k->kind != Kind::kUnshootable || row.link);
      EXPECT_EQ(EntryEnabled(*k), entry_off ? 0u : 1u);
    }
  }
}

// A parent that has gone ends its children as signal 2 does, whatever its
// freed work area holds.
TEST_F(ParentChildTest, ChildOfAParentThatHasGoneEndsWithoutLink) {
  for (const ClassSymbols* k : kAllClasses) {
    for (ParentGone how : kParentGoneWays) {
      SCOPED_TRACE(k->name);
      // Undoes the LoseParent of the previous pass; set-up needs a live parent.
      RestoreParent();
      movers.clear();
      SetKillWords(k->end_words, 0, 0);
      MakeClass(*k, 100 * kPixel, 100 * kPixel);
      // Signal 1 with first word 0 would give both a link and an effect if the update read it. The
      // two empty call lists below therefore show that the lost parent is noticed before its words
      // are used.
      SetKillWords(k->end_words, 1, 0);
      LoseParent(how);
      ClearCalls();
      Run(k->update);
      EXPECT_TRUE(Enlisted());
      EXPECT_EQ(movers.size(), 1u);
      EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
      EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
    }
  }
}

TEST_F(ParentChildTest, PlayersEndSignalEndsWithTheMoverOnly) {
  for (const ClassSymbols* k : kAllClasses) {
    // The two offsets into the game block are the end signals of the two players; either one alone
    // is enough to end a child.
    for (uint32_t player : {1464u, 1660u}) {
      SCOPED_TRACE(k->name);
      movers.clear();
      MakeClass(*k, 100 * kPixel, 100 * kPixel);
      Poke<uint32_t>(game_block() + player, 1);
      ClearCalls();
      Run(k->update);
      // Cleared again at once, so the next child is not set up and updated under an old signal.
      Poke<uint32_t>(game_block() + player, 0);
      EXPECT_TRUE(Enlisted());
      EXPECT_EQ(movers.size(), 1u);
      EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    }
  }
}

// The end mover of the twin children flies along the child's heading at
// its end speed, placed one above the child's draw order.
TEST_F(ParentChildTest, TwinEndMoverGetsTheChildsVelocity) {
  // Entries 0 and 128 get different values, 0x100 and 0x200, so a swap of the two axes would show.
  // The mover's word 36 follows entry 0 and its word 40 follows entry 128, a quarter turn further
  // on in the 512-step table.
  SetWord(sym::SineTable512, 0x100, 0);
  SetWord(sym::SineTable512, 0x200, 128);
  MakeClass(kThrown, 100 * kPixel, 100 * kPixel, 0, 0);
  SetKillWords(kThrown.end_words, 2, 0);
  Run(kThrown.update);
  ASSERT_EQ(movers.size(), 1u);
  // Word 88 is the end speed drawn at set-up, 10 to 22, so the expected velocities are computed
  // from it instead of from a constant.
  const int32_t speed = static_cast<int32_t>(ChildWord(88));
  EXPECT_EQ(movers[0].priority, 131u);
  EXPECT_EQ(Peek<uint32_t>(movers[0].record + 108), 0u);
  EXPECT_EQ(Peek<int32_t>(movers[0].record + 104), speed);
  EXPECT_EQ(Peek<int32_t>(movers[0].record + 40), speed * 0x200);
  EXPECT_EQ(Peek<int32_t>(movers[0].record + 36), speed * 0x100);
  // A full mover pool leaves nothing to set.
  movers_full = true;
  movers.clear();
  // The spawner now returns 0, so there is no record to write heading or speed to. The child must
  // still reach the release list and spawn its effect; the single SpawnEffect call is this
  // child's, since the thrown one ended on signal 2.
  MakeClass(kRising, 100 * kPixel, 100 * kPixel);
  SetKillWords(kRising.end_words, 1, 0);
  Run(kRising.update);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
}

// ---- the twin children ----------------------------------------------------------

TEST_F(ParentChildTest, ThrownSetUpDrawsInOrder) {
  SetWord(sym::RandomSeed, 0x12345678);
  const uint32_t seed = Seed();
  MakeClass(kThrown, 50 * kPixel, 60 * kPixel, 100, 24);
  std::vector<uint32_t> r;
  // Draw i is the upper 16 bits of the seed after i steps, so r[0] is the first draw. The order
  // matters as much as the ranges: swapping two draws in set-up changes every field that depends
  // on them.
  for (int i = 1; i <= 9; ++i) r.push_back(SeedAfter(seed, i) >> 16);
  // The heading is spread by an even amount from -16 to 16, so a spawn heading of 100 gives 84 to
  // 116.
  EXPECT_EQ(ChildWord(76), 100 + 2 * (r[0] % 17) - 16);
  EXPECT_EQ(ChildWord(164), r[1] % 2 + 2);
  EXPECT_EQ(ChildWord(168), r[2] % 2 + 1);
  EXPECT_EQ(ChildWord(88), r[3] % 13 + 10);
  EXPECT_EQ(ChildWord(12), r[4] % 15 + 32);
  // r[5], the sixth draw, is used up by set-up but not tied to a field here. A result below zero
  // wraps as unsigned, matching the stored word: -16 is 0xFFFFFFF0.
  EXPECT_EQ(ChildWord(112), r[6] % 33 - 16);
  EXPECT_EQ(ChildWord(16), r[7] % 4);
  EXPECT_EQ(ChildWord(20), r[8] % 4);
  // Exactly nine draws. One more or fewer would shift the random numbers of everything that draws
  // after this child.
  EXPECT_EQ(Seed(), SeedAfter(seed, 9));
  EXPECT_EQ(ChildWord(72), 24u);
  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(ChildWord(140), parent());
  // Word 132 holds the hit points. The hit test relies on this 128: 127 damage leaves one point
  // and 1 more ends the child.
  EXPECT_EQ(ChildWord(132), 128u);
  // The object carries the addresses of its own routines: set-up at 2320, update at 64, draw at 68
  // and release at 84.
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::UnitGInit));
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::UnitGUpdate));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::UnitGDraw));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::UnitGRelease));
  const uint32_t entry = Entry(kThrown);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::UnitGHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), child());
}

TEST_F(ParentChildTest, ThrownPullTurnsBackBentAQuarter) {
  // With 512 steps to a turn, straight back is 256 away. Headings below 256 get 64 less than that
  // (128 + 192 = 320), the others 64 more (256 + 320 = 576). The sum is not wrapped to 511, and it
  // uses the spawn heading, without the random spread. The pair 255 and 256 pins the switch.
  const struct { uint32_t angle, pull; } kRows[] = {{0, 192}, {128, 320}, {255, 447}, {256, 576}, {384, 704}};
  for (const auto& row : kRows) {
    MakeClass(kThrown, 0, 0, row.angle, 0);
    EXPECT_EQ(ChildWord(84), row.pull) << row.angle;
  }
}

// Thrown down the screen, the pull (straight back up in this table) grows
// by one per speed tick: the child stops and comes back past its spawn
// point, and is not removed while it stays in the field.
TEST_F(ParentChildTest, ThrownFliesOutAndComesBack) {
  SetWord(sym::SineTable512, 0x100, 128);                          // heading 0: down
  // The pull of heading 0 is 192, and the vertical part is looked up 128 further on, which gives
  // entry 320.
  SetWord(sym::SineTable512, static_cast<uint32_t>(-0x100), 320);  // the pull of heading 0: up
  const int32_t start = 100 * kPixel;
  MakeClass(kThrown, 100 * kPixel, start, 0, 40);
  SetChildWord(76, 0);  // no spread of the drift
  // Set-up draws 2 or 3 for this word and 1 or 2 for the next, so both are overwritten to make the
  // path predictable.
  SetChildWord(164, 1);
  SetChildWord(168, 1);  // a tick every frame
  int32_t furthest = start;
  for (int t = 1; t <= 100; ++t) {
    Run(kThrown.update);
    const int32_t y = static_cast<int32_t>(ChildWord(8));
    // The pull grows before the move, so update i adds 40 - i. The sum peaks at 780 for t = 39 and
    // 40, is back to 0 at t = 79 and stands at -1050 at t = 100.
    EXPECT_EQ(y, start + 0x100 * (40 * t - t * (t + 1) / 2)) << t;
    // The peak is kept so that the checks after the loop can show the child went beyond its start
    // before it came back past it.
    furthest = std::max(furthest, y);
  }
  EXPECT_GT(furthest, start);
  EXPECT_LT(static_cast<int32_t>(ChildWord(8)), start);
  EXPECT_FALSE(Enlisted());
}

TEST_F(ParentChildTest, RisingStartsBelowTheField) {
  // The layer's offset is taken off the spawn position: 40 - 5 = 35 pixels. The spawn y of 0 is
  // ignored, as the fixed start height below shows.
  SetLayerOffset(1, 5 * kPixel);
  SetWord(sym::RandomSeed, 99);
  const uint32_t seed = Seed();
  MakeClass(kRising, 40 * kPixel, 0);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(4)), 35 * kPixel);
  EXPECT_EQ(ChildWord(8), 0x1900000u);
  // The first draw gives 120 to 136, doubled to an even heading from 240 to 272, that is, within
  // 16 of 256.
  EXPECT_EQ(ChildWord(80), 2 * (120 + (SeedAfter(seed, 1) >> 16) % 17));
  EXPECT_EQ(ChildWord(84), 0u);
  EXPECT_EQ(ChildWord(72), (SeedAfter(seed, 4) >> 16) % 13 + 10);
  EXPECT_EQ(Seed(), SeedAfter(seed, 9));
}

TEST_F(ParentChildTest, HitsEndTheTwinAtZero) {
  // The hit routine is paired with its class here because the unshootable child has none of its
  // own and is left out.
  for (const auto& [k, hit] : {std::pair{&kThrown, sym::UnitGHit}, std::pair{&kRising, sym::UnitHHit}}) {
    SCOPED_TRACE(k->name);
    movers.clear();
    MakeClass(*k, 100 * kPixel, 100 * kPixel);
    // Either box leads to the same hit points; the lethal hits go to box 1 and the late one to box
    // 0.
    const uint32_t box = Cell(Entry(*k), 1);
    EXPECT_EQ(Hit(hit, box, 127), 1u);
    EXPECT_FALSE(Enlisted());
    EXPECT_EQ(Hit(hit, box, 1), 0u);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(EntryEnabled(*k), 0u);
    EXPECT_EQ(movers.size(), 1u);
    // Shot down by a hit, the child leaves a mover but no link, since the link belongs to the
    // parent's end signal.
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    // Already down: a second box's hit in the same frame changes nothing.
    EXPECT_EQ(Hit(hit, Cell(Entry(*k), 0), 50), 1u);
    EXPECT_EQ(movers.size(), 1u);
  }
}

TEST_F(ParentChildTest, HitFlashOnOddCountsOfFlashingHits) {
  MakeClass(kThrown, 100 * kPixel, 100 * kPixel);
  // The steps build on each other and must stay in this order. 0x001, 0x800 and 0x400 each raise
  // the count, while 0x1000 and 0 leave it; an odd count (1, 3) shows 0xC0C000 and an even one
  // 0x808080.
  const struct {
    uint32_t bits;
    uint32_t colour, count;
  } kSteps[] = {
      {0x001, 0xC0C000, 1}, {0x800, 0x808080, 2}, {0x1000, 0x808080, 2}, {0, 0x808080, 2}, {0x400, 0xC0C000, 3}};
  for (const auto& step : kSteps) {
    Poke<uint32_t>(Cell(Entry(kThrown), 1) + 20, step.bits);
    Run(kThrown.update);
    EXPECT_EQ(ChildWord(148), step.colour) << step.bits;
    EXPECT_EQ(ChildWord(152), step.count) << step.bits;
    // The update clears the bits it has read; otherwise one hit would be counted again on every
    // following frame.
    EXPECT_EQ(Peek<uint32_t>(Cell(Entry(kThrown), 1) + 20), 0u);
  }
}

TEST_F(ParentChildTest, TheFieldEndsOnlyAChildThatWasInIt) {
  SetWord(sym::SineTable512, 0x10000, 128);  // heading 0 moves down
  for (const ClassSymbols* k : {&kThrown, &kRising}) {
    SCOPED_TRACE(k->name);
    movers.clear();
    MakeClass(*k, 100 * kPixel, 100 * kPixel);
    // Outside and never inside: it goes on.
    SetChildWord(8, static_cast<uint32_t>(500 * kPixel));
    Run(k->update);
    EXPECT_FALSE(Enlisted());
    SetChildWord(8, static_cast<uint32_t>(100 * kPixel));
    Run(k->update);
    EXPECT_FALSE(Enlisted());
    SetChildWord(8, static_cast<uint32_t>(360 * kPixel));
    Run(k->update);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(EntryEnabled(*k), 0u);
    // Leaving the field is not a death, so no mover is spawned.
    EXPECT_TRUE(movers.empty());
  }
}

TEST_F(ParentChildTest, TwinDrawMirrorsByMode) {
  const uint32_t table = Addr(sym::TwinChildFrameOffsets);
  // Mirror bit 0 negates the x offset and sets mode bit 26; bit 1 does the same for y with bit 27.
  // Mode 3 therefore turns (3, -2) into (-3, 2) and sets both bits.
  const struct {
    uint32_t mirror;
    int32_t dx, dy;
    uint32_t bits;
  } kRows[] = {{0, 3, -2, 0}, {1, -3, -2, 1u << 26}, {2, 3, 2, 1u << 27}, {3, -3, 2, 3u << 26}};
  for (const auto& row : kRows) {
    MakeClass(kThrown, 100 * kPixel, 80 * kPixel);
    SetChildWord(20, 1);  // variant 1
    SetChildWord(128, 5);
    SetChildWord(16, row.mirror);
    // No update runs in this test, so the colour word is filled by hand.
    SetChildWord(148, 0x808080);  // the colour of an update without hits
    // The table holds a signed x, y byte pair per frame, 24 frames to a variant. Variant 1, frame
    // 5 is pair 29, so its bytes are 58 and 59.
    Poke<int8_t>(table + 2 * (24 + 5), 3);
    Poke<int8_t>(table + 2 * (24 + 5) + 1, -2);
    sprites.clear();
    // Read before the draw because the check is on the increase, one per draw, not on the total.
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Run(kThrown.draw);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].id, 419u);
    EXPECT_EQ(sprites[0].layer, 129u);
    EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u | 0x0221A000u);
    EXPECT_EQ(SpriteColour(sprites[0]), 0x308070u);
    EXPECT_EQ(sprites[1].id, 10894u + 5);
    EXPECT_EQ(sprites[1].layer, 130u);
    EXPECT_EQ(sprites[1].x, (100 + row.dx) * kPixel) << row.mirror;
    EXPECT_EQ(sprites[1].y, (80 + row.dy) * kPixel) << row.mirror;
    EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | row.bits);
    EXPECT_EQ(SpriteColour(sprites[1]), 0x707070u);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 1);
  }
}

// ---- the unshootable child ----------------------------------------------------------

TEST_F(ParentChildTest, UnshootableArmsAfterEightUpdates) {
  SetWord(sym::RandomSeed, 7);
  MakeClass(kUnshootable, 100 * kPixel, 100 * kPixel, 0, 0, 0);
  EXPECT_EQ(Seed(), SeedAfter(7, 4));
  const uint32_t entry = Entry(kUnshootable);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 16), 21u);
  // The hit slot holds a shared routine instead of one belonging to this class, which is why the
  // hit tests loop over the twins alone.
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::GuestReturnOne));
  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[0], 6u);
  EXPECT_EQ(sound[0].r[1], 121u);
  // Each pass draws before it updates, so the eighth draw has seen seven updates and still uses
  // the low layer. The eighth update switches the entry on, and the draw after the loop moves to
  // layer 210.
  for (int i = 1; i <= 8; ++i) {
    sprites.clear();
    Run(kUnshootable.draw);
    EXPECT_EQ(sprites[0].layer, 124u);
    Run(kUnshootable.update);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), i == 8 ? 1u : 0u) << i;
  }
  sprites.clear();
  Run(kUnshootable.draw);
  EXPECT_EQ(sprites[0].layer, 210u);
  // Three frames per animation step, never wrapped; the load counts on.
  EXPECT_EQ(ChildWord(104), 2u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 16), 800u);
}

// Unlike the twins, this child need not have been inside first: an update that finds it outside
// the field removes it.
TEST_F(ParentChildTest, UnshootableOutsideTheFieldGoesAtOnce) {
  MakeClass(kUnshootable, 100 * kPixel, -40 * kPixel);
  Run(kUnshootable.update);
  EXPECT_TRUE(Enlisted());
  EXPECT_TRUE(movers.empty());
}

TEST_F(ParentChildTest, UnshootableFiresFromBothFlanksByTheFrameCounter) {
  // In state 0, frames 0 and 128 fire but 64 does not, which rules out a period of 64. In state 1,
  // frames 0, 1 and 33 fire while 2 and 80 do not, which fits the first two frames of every 32.
  // State also sets the speed, -40 or -30.
  const struct {
    uint8_t state;
    uint32_t frame;
    bool fires;
    int32_t speed;
  } kRows[] = {{0, 0, true, -40}, {0, 128, true, -40}, {0, 64, false, 0}, {1, 0, true, -30},
               {1, 1, true, -30}, {1, 33, true, -30},  {1, 2, false, 0},  {1, 64 + 16, false, 0}};
  SetWord(sym::SineTable512, 0x10, 128);
  SetWord(sym::SineTable512, 0x20, 256);
  for (const auto& row : kRows) {
    MakeClass(kUnshootable, 100 * kPixel, 200 * kPixel, 0, 0, 1);
    SetPlayerState(row.state);
    SetWord(sym::StageFrameCounter, row.frame);
    ClearCalls();
    Run(kUnshootable.update);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), row.fires ? 2u : 0u) << row.frame;
    if (!row.fires) continue;
    for (uint32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(shots[k].r[0], child());
      EXPECT_EQ(shots[k].r[1], 61u);
      EXPECT_EQ(static_cast<int16_t>(shots[k].r[4]), row.speed);
      // The two shots are half a turn apart: headings 128 and 384.
      EXPECT_EQ(static_cast<uint32_t>(shots[k].r[5]), 128u + 256u * k);
      EXPECT_EQ(shots[k].r[6], 0u);
    }
    // Heading 0: the flanks at b = 128 and -128 (sine 0x10 and 0).
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 100 * kPixel + 0x10 * 320);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), 200 * kPixel + 0x20 * 320);
  }
}

// ---- set-up failures and the full release queue ------------------------------------

TEST_F(ParentChildTest, FullRegistryEnlistsBeforeInstalling) {
  for (const ClassSymbols* k : kAllClasses) {
    SCOPED_TRACE(k->name);
    // With no entries left the registration fails. Set-up must then hand the child over for
    // release without installing its routines, which would work on an entry that does not exist.
    entries_left = 0;
    MakeClass(*k, 100 * kPixel, 100 * kPixel);
    EXPECT_TRUE(Enlisted());
    // Nothing installed: the update slot keeps what the spawner left.
    EXPECT_EQ(Peek<uint32_t>(child() + 64), 0u);
    EXPECT_EQ(Peek<uint32_t>(child() + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
    entries_left = -1;
  }
}

TEST_F(ParentChildTest, FullReleaseQueueSwitchesTheEntryOff) {
  for (const ClassSymbols* k : kAllClasses) {
    SCOPED_TRACE(k->name);
    MakeClass(*k, 100 * kPixel, 100 * kPixel);
    // Forced on for the unshootable child, whose entry starts off; otherwise the check after the
    // release would pass by itself.
    Poke<uint32_t>(Entry(*k) + 8, 1);
    // A count equal to the capacity means the queue has no room. The release must not write past
    // the end, so it switches the entry off instead and leaves the count alone.
    Poke<uint32_t>(Addr(sym::HitRemovalCount), Build().sprite_list_entries);
    Run(k->release);
    EXPECT_EQ(EntryEnabled(*k), 0u);
    EXPECT_EQ(ReleaseCount(), Build().sprite_list_entries);
    Poke<uint32_t>(Addr(sym::HitRemovalCount), 0);
    // With room again, the same routine queues the entry as the first item.
    Run(k->release);
    EXPECT_EQ(ReleaseCount(), 1u);
    EXPECT_EQ(Released(0), Entry(*k));
  }
}

// ---- the pulsing part ------------------------------------------------------------

class PulsingPartTest : public ParentChildTest {
 protected:
  static constexpr uint32_t kCoreWorkSize = 4096;
  PulsingPartTest() {
    core_work_ = Alloc(kCoreWorkSize);
    Poke<uint32_t>(parent() + 2304, core_work_);
  }
  void MakePart(int32_t x = 100 * kPixel, int32_t y = 100 * kPixel) {
    MakeChild(x, y, 0, 0);
    Run(sym::UnitEInit);
  }
  uint32_t EntryE() { return ChildWord(208); }
  uint32_t HitE(uint32_t box, int32_t damage) { return Hit(sym::UnitEHit, box, damage); }
  uint32_t core_work_ = 0;
};

TEST_F(PulsingPartTest, SetUpDrawsInOrder) {
  SetWord(sym::RandomSeed, 0xCAFE);
  MakeChild(100 * kPixel, 100 * kPixel, 64, 0);
  Run(sym::UnitEInit);
  std::vector<uint32_t> r;
  for (int i = 1; i <= 4; ++i) r.push_back(SeedAfter(0xCAFE, i) >> 16);
  // The ranges are 3 to 11 here, then 56 to 72 for word 60, 0 to 4 for the start delay in word
  // 200, and 0 to 511 for word 12.
  EXPECT_EQ(ChildWord(192), 3 + r[0] % 9);
  EXPECT_EQ(ChildWord(60), 56 + r[1] % 17);
  EXPECT_EQ(ChildWord(200), r[2] % 5);
  EXPECT_EQ(ChildWord(12), r[3] & 511);
  EXPECT_EQ(Seed(), SeedAfter(0xCAFE, 4));
  EXPECT_EQ(ChildWord(0), Peek<uint32_t>(parent() + 2304));
  EXPECT_EQ(ChildWord(160), parent());
  EXPECT_EQ(ChildWord(68), 64u);
  EXPECT_EQ(Peek<uint32_t>(EntryE() + 32), Addr(sym::UnitEHit));
  EXPECT_EQ(Peek<uint32_t>(EntryE() + 36), child());
  // The burst draws four more: two bits, the kind and the spread.
  Poke<uint32_t>(core_work_ + 3844, 2);
  // End word 2 gives the burst without the effect, so the count of eight draws is four from set-up
  // plus four from the burst.
  Run(sym::UnitEUpdate);
  EXPECT_EQ(Seed(), SeedAfter(0xCAFE, 8));
}

TEST_F(PulsingPartTest, OnlyTheLargerBoxTakesDamage) {
  MakePart();
  // Cell 0 is the smaller box. A hit on it is acknowledged with 1 but leaves the 32 hit points in
  // word 152 untouched, even at 100 damage.
  const uint32_t inner = Cell(EntryE(), 0), outer = Cell(EntryE(), 1);
  EXPECT_EQ(Peek<uint32_t>(inner + 64), 1u);
  EXPECT_EQ(HitE(inner, 100), 1u);
  EXPECT_EQ(ChildWord(152), 32u);
  EXPECT_EQ(HitE(outer, 31), 1u);
  EXPECT_EQ(ChildWord(152), 1u);
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(HitE(outer, 1), 0u);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(EntryE() + 8), 0u);
  // A hit after the end returns 1 like a harmless one, so the caller does not see a second kill.
  EXPECT_EQ(HitE(outer, 1), 1u);
}

TEST_F(PulsingPartTest, DeathByMode) {
  // Mode 0 starts a follow-up object, mode 1 the four-mover burst, mode 2 one mover plus shots,
  // mode 3 nothing. The mode 2 rows sit on both sides of the height limits: one shot from 144
  // pixels down in state 0, four from 80 in state 1.
  const struct {
    const char* name;
    uint32_t mode;
    uint8_t state;
    int32_t y;
    size_t follow_ups, movers, bullets;
  } kRows[] = {
      {"FollowUp", 0, 0, 100, 1, 0, 0},       {"Burst", 1, 0, 100, 0, 4, 0},       {"CalmShotLow", 2, 0, 144, 0, 1, 1},
      {"CalmHigh", 2, 0, 143, 0, 1, 0},       {"EngagedShots", 2, 1, 80, 0, 1, 4}, {"EngagedHigh", 2, 1, 79, 0, 1, 0},
      {"NothingInMode3", 3, 0, 200, 0, 0, 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    SetMode(row.mode);
    SetPlayerState(row.state);
    MakePart(100 * kPixel, row.y * kPixel);
    movers.clear();
    ClearCalls();
    // Fills the stack with leftovers, so the zero words checked in the follow-up's block must have
    // been written by the routine itself.
    DirtyStack();
    // 40 damage against 32 hit points: a hit larger than what is left ends the part as an exact
    // one would.
    EXPECT_EQ(HitE(Cell(EntryE(), 1), 40), 0u);
    EXPECT_TRUE(Enlisted());
    const auto follow = CallsOf(sym::StartListedObject);
    ASSERT_EQ(follow.size(), row.follow_ups);
    if (row.follow_ups) {
      EXPECT_EQ(follow[0].r[0], 130u);
      const auto p = static_cast<uint32_t>(follow[0].r[3]);
      EXPECT_EQ(Peek<uint32_t>(p), 0u);  // the block is zeroed
      EXPECT_EQ(Peek<uint32_t>(p + 12), parent());
      EXPECT_EQ(Peek<uint32_t>(p + 16), ChildWord(60));
      EXPECT_EQ(Peek<uint32_t>(p + 40), 0u);
    }
    EXPECT_EQ(movers.size(), row.movers);
    const auto bullets = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(bullets.size(), row.bullets);
    if (row.bullets == 4) {
      // Each shot is 5 faster than the one before, and the second and fourth are turned 8 steps
      // from the first.
      const int16_t speeds[] = {-8, -13, -18, -23};
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int16_t>(bullets[i].r[4]), speeds[i]);
        EXPECT_EQ(bullets[i].r[5], bullets[0].r[5] + (i % 2 ? 8 : 0));
      }
    }
  }
}

TEST_F(PulsingPartTest, PulseGrowsToFifteenThenSwings) {
  MakePart();
  // Set-up draws 0 to 4 here, which would otherwise shift the whole sequence by a random number of
  // frames.
  SetChildWord(200, 1);  // no start delay
  std::vector<int32_t> pulse, inner;
  for (int i = 0; i < 22; ++i) {
    Run(sym::UnitEUpdate);
    pulse.push_back(static_cast<int32_t>(ChildWord(132)));
    inner.push_back(Peek<int32_t>(Cell(EntryE(), 0) + 32));
  }
  // The first climb runs from 1 to 15; from then on the pulse turns at 10 and at 15.
  EXPECT_EQ(pulse,
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 11, 12}));
  // Negative (no overlap possible) while the pulse is below 8.
  EXPECT_EQ(inner[0], -4);
  EXPECT_EQ(inner[6], -1);
  EXPECT_EQ(inner[14], 3);
  EXPECT_EQ(Peek<int32_t>(Cell(EntryE(), 1) + 32), 17);
}

TEST_F(PulsingPartTest, CoreEndBurstsEveryPart) {
  const struct {
    const char* name;
    uint32_t end, hitter;
    bool core_gone, effect;
  } kRows[] = {
      {"EndNoHitter", 1, 0, false, true},
      {"EndWithHitter", 1, 5, false, false},
      {"OtherEnd", 2, 0, false, false},
      {"CoreGone", 0, 0, true, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    RestoreParent();
    // Pointed at the core's work area again after RestoreParent, and before MakePart, because
    // set-up copies this address into the part.
    Poke<uint32_t>(parent() + 2304, core_work_);
    MakePart();
    Poke<uint32_t>(core_work_ + 3844, row.end);
    Poke<uint32_t>(core_work_ + 3836, row.hitter);
    // The end word is 0 in this row, so the burst can come from nothing but the lost parent, and
    // it stays without the effect.
    if (row.core_gone) LoseParent(ParentGone::kFreed);
    movers.clear();
    ClearCalls();
    Run(sym::UnitEUpdate);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(EntryE() + 8), 0u);
    ASSERT_EQ(movers.size(), 4u);
    EXPECT_EQ(movers[0].kind, 18u);
    // The first two movers of the burst differ in priority, 135 and 127, and in word 100, 10 and
    // 8.
    EXPECT_EQ(movers[0].priority, 135u);
    EXPECT_EQ(movers[1].priority, 127u);
    EXPECT_EQ(Peek<uint32_t>(movers[0].record + 140), 128u);
    EXPECT_EQ(Peek<uint32_t>(movers[0].record + 100), 10u);
    EXPECT_EQ(Peek<uint32_t>(movers[1].record + 100), 8u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), row.effect ? 1u : 0u);
    // Keeps the old end signal from reaching the part that the next row sets up.
    Poke<uint32_t>(core_work_ + 3844, 0);
  }
}

// ---- per-library values ----------------------------------------------------------

class ParentChildBuildTest : public ParentChildTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the build under test to the fixture, which otherwise uses its default build.
  ParentChildBuildTest() : ParentChildTest(*GetParam()) {}
};

TEST_P(ParentChildBuildTest, SpritesEffectLinkAndBoxes) {
  const BuildDescriptor* b = GetParam();
  // shift is added to most sprite ids, and two_word_link selects which of the two link routines
  // must be called. A build without a row here has no expected values.
  struct Row {
    const BuildDescriptor* build;
    int32_t shift;
    uint32_t effect;
    bool two_word_link;
    int32_t thrown_inner, rising_inner;
    uint32_t rising_boxes;
    uint32_t break_up_effect;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 0, 140, false, 4, 4, 2, 140},
      {&kSelaNormalBuild, 0, 125, true, 4, 4, 2, 125},
      {&kTamoRuzareraBuild, 0, 140, false, 4, 4, 2, 140},
      {&kTamoNormalBuild, 0, 140, false, 4, 4, 2, 140},
      {&kAmbrelRuzareraBuild, 19, 125, false, 4, 4, 2, 125},
      {&kAmbrelNormalBuild, 19, 125, false, 4, 4, 2, 125},
      {&kVostikRuzareraBuild, -2, 140, false, 16, 32, 1, 140},
      {&kVostikNormalBuild, -2, 140, false, 16, 32, 1, 140},
  };
  const Row& row = LibraryRow(rows, b);

  MakeClass(kThrown, 100 * kPixel, 100 * kPixel);
  SetChildWord(20, 0);
  SetChildWord(128, 3);
  sprites.clear();
  Run(kThrown.draw);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, 419u);
  // Frame 3 of variant 0, so a shift of 19 gives 10988 and one of -2 gives 10967. The first
  // sprite, 419, is the same in every library.
  EXPECT_EQ(sprites[1].id, static_cast<uint32_t>(10966 + row.shift + 3));
  EXPECT_EQ(Peek<int32_t>(Cell(Entry(kThrown), 0) + 32), row.thrown_inner);

  SetKillWords(kThrown.end_words, 1, 0);
  ClearCalls();
  Run(kThrown.update);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), row.two_word_link ? 0u : 1u);
  EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size(), row.two_word_link ? 1u : 0u);
  ASSERT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], row.effect);

  MakeClass(kRising, 100 * kPixel, 100 * kPixel);
  const uint32_t entry = Entry(kRising);
  // back() is the latest registration, the one made by the rising child just set up; its first
  // argument is the number of boxes.
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry).back().r[0], row.rising_boxes);
  EXPECT_EQ(Peek<uint32_t>(Cell(entry, 0) + 24), 1u);
  EXPECT_EQ(Peek<int32_t>(Cell(entry, 0) + 32), row.rising_inner);
  EXPECT_EQ(Peek<uint32_t>(Cell(entry, 0) + 64), 1u);

  MakeClass(kUnshootable, 100 * kPixel, 100 * kPixel);
  sprites.clear();
  Run(kUnshootable.draw);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, static_cast<uint32_t>(27213 + row.shift));
  EXPECT_EQ(sprites[1].id, static_cast<uint32_t>(27229 + row.shift));
  // The other libraries run the common build's drifting gunner frame in
  // the class's update slot; either frame counts the unit into the frame's
  // load counter.
  SetWord(sym::FrameTallies, 0, kObjectLoadTally);
  Run(kUnshootable.update);
  EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 100u);

  // The break-up the common build's drifting gunner calls: the end mover
  // takes the kill in the library's form of the link (the three-argument
  // link with the killer's word and the killer alone) and, with no first
  // kill word, the library's end effect.
  SetKillWords(kUnshootable.end_words, 1, 0);
  ClearCalls();
  movers.clear();
  Call(sym::Batch1EnemyIBreakUp, ChildWork(), 1u);
  ASSERT_EQ(movers.size(), 1u);
  const auto four = CallsOf(sym::SetObjectTarget);
  const auto two = CallsOf(sym::SetObjectTargetTwoWords);
  ASSERT_EQ(four.size(), row.two_word_link ? 0u : 1u);
  ASSERT_EQ(two.size(), row.two_word_link ? 1u : 0u);
  const auto& link = row.two_word_link ? two[0] : four[0];
  EXPECT_EQ(link.r[0], movers[0].record);
  // The two-word form has no category argument, so the killer's words each sit one place earlier
  // than in the longer form.
  EXPECT_EQ(link.r[row.two_word_link ? 1 : 2], 0u);
  EXPECT_EQ(link.r[row.two_word_link ? 2 : 3], 0x5000u);
  ASSERT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], row.break_up_effect);
}

// Runs the test once per build and names each case after its build.
INSTANTIATE_TEST_SUITE_P(Libraries, ParentChildBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::parent_children_tests
