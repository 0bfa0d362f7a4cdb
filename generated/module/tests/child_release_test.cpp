/*
 * Checks how child objects move, leave the visible area and end, and what their release leaves
 * behind. Tables of routines and work-word offsets let one test body cover several child types. A
 * test builds a child with MakeWork, writes a phase-end record into the parent's work area where
 * it needs one, runs the release or update, and reads the calls and memory back. The parent's work
 * area and the game block outlive a loop pass, so the loops put back what they changed there.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

class ChildReleaseTest : public ChildTest {
 protected:
  // A child with a work area of its own (parent, object, position) and an
  // active display entry in work word `entry_word`.
  uint32_t MakeWork(uint32_t entry_word, int32_t x = 50 * kPixel, int32_t y = 60 * kPixel) {
    // Resets the record, so a child enlisted in an earlier loop pass starts afresh. The work area
    // and entry_ are new on each call too.
    MakeChild(0, 0, 0, 0);
    Poke<int32_t>(child() + 168, 216);
    const uint32_t work = Alloc(600);
    Poke<uint32_t>(child() + 2304, work);
    Poke<uint32_t>(work, parent_work());
    Poke<uint32_t>(work + 4, child());
    Poke<int32_t>(work + 8, x);
    Poke<int32_t>(work + 12, y);
    entry_ = Alloc(40);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(work + entry_word, entry_);
    return work;
  }
  // Writes the parent's record of a finished phase, with the source words that ExpectBurst looks
  // for. Kind 0 takes the end back, as the tests do before the next pass.
  void EndPhase(uint32_t phase, uint32_t kind, uint32_t word_c) {
    const uint32_t r = parent_work() + phase;
    Poke<uint32_t>(r + kEndKind, kind);
    Poke<uint32_t>(r + kEndWordC, word_c);
    Poke<uint32_t>(r + kEndSource, 0x5000);
    Poke<uint32_t>(r + kEndWordA, 0xA);
    Poke<uint32_t>(r + kEndWordB, 0xB);
  }
  uint32_t entry_ = 0;
};

// How one kind of phase end releases a child.
struct EndRow {
  uint32_t kind, word_c;
  bool target, effect;
};
// Kind 1 is an end by damage and links a target; its effect appears only when word C is 0. Kind 2,
// the time-out, gives neither.
const EndRow kEnds[] = {
    {1, 0, true, true},
    {1, 9, true, false},
    {2, 0, false, false},
};

struct ReleaseRow {
  const char* name;
  CodeSymbol routine;
  uint32_t phase;
  bool part;  // type 1a-4's release of one part, at the part's position
};
const ReleaseRow kReleases[] = {
    {"1a-5", sym::Type1a5Release, kPhaseEndA, false},
    {"1a-6", sym::Type1a6Release, kPhaseEndA, false},
    {"1a-7", sym::Type1a7Release, kPhaseEndB, false},
    {"1a-4 part", sym::Type1a4ReleasePart, kPhaseEndB, true},
};

TEST_F(ChildReleaseTest, ReleasesLeaveAPoolEntryAndAfterDamageATargetAndAnEffect) {
  for (const ReleaseRow& row : kReleases) {
    for (const EndRow& end : kEnds) {
      const uint32_t work = MakeWork(96);
      Poke<int32_t>(child() + 12, 77);
      EndPhase(row.phase, end.kind, end.word_c);
      const uint32_t part = Alloc(28);
      Poke<int32_t>(part + 12, 5 * kPixel);
      Poke<int32_t>(part + 16, 6 * kPixel);
      ClearCalls();
      // Every routine is handed the part, but only the row marked as a part release may take its
      // position from it; the others must use the work area's 50, 60.
      Call(row.routine, work, part);
      const int32_t x = row.part ? 5 * kPixel : 50 * kPixel;
      const int32_t y = row.part ? 6 * kPixel : 60 * kPixel;

      SCOPED_TRACE(row.name);
      // Sprite number 216, plus 2.
      ExpectBurst({218, 77, end.word_c, end.target, end.effect}, x, y);
      EndPhase(row.phase, 0, 0);
    }
  }
}

// The value at 172 replaces the 216 that MakeWork put at 168, and the one at 188 is added: 5 + 3,
// plus the release's own 2, makes 10.
TEST_F(ChildReleaseTest, TheSpriteNumberFollowsTheScriptsOverride) {
  const uint32_t work = MakeWork(96);
  Poke<int32_t>(child() + 172, 5);
  Poke<int32_t>(child() + 188, 3);
  Call(sym::Type1a5Release, work);
  EXPECT_EQ(CallsOf(sym::StartRingEntry).back().r[1], 10u);
}

struct UpdateRow {
  const char* name;
  CodeSymbol update;
  uint32_t phase;
  // Work words: speed, angle, countdown, reload, frame, on screen, drift
  // index, display entry.
  uint32_t speed, angle, countdown, reload, frame, seen, drift, entry;
};
// The 1a-7 offsets lie 108 bytes beyond those of the other two, for example speed at 128 against
// 20. The position stays at 8 and 12 in all three.
const UpdateRow kUpdates[] = {
    {"1a-5", sym::Type1a5Update, kPhaseEndA, 20, 24, 44, 48, 52, 88, 92, 96},
    {"1a-6", sym::Type1a6Update, kPhaseEndA, 20, 24, 44, 48, 52, 88, 92, 96},
    {"1a-7", sym::Type1a7Update, kPhaseEndB, 128, 132, 152, 156, 160, 196, 200, 204},
};

TEST_F(ChildReleaseTest, AnUpdateEndsTheChildWithItsParentsPhase) {
  for (const UpdateRow& row : kUpdates) {
    // Ends each phase in turn, because a child must ignore the record that is not its own: 1a-7
    // runs on after an end at kPhaseEndA and stops at kPhaseEndB.
    for (uint32_t phase : {kPhaseEndA, kPhaseEndB}) {
      MakeWork(row.entry);
      EndPhase(phase, 2, 0);
      ClearCalls();
      Run(row.update);
      const bool ends = phase == row.phase;
      EXPECT_EQ(Enlisted(), ends) << row.name << " " << phase;
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), ends ? 0u : 1u) << row.name;
      EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), ends ? 1u : 0u) << row.name;
      EndPhase(phase, 0, 0);
    }
  }
}

TEST_F(ChildReleaseTest, AChildWhoseParentHasGoneIsReleasedAsAtATimeOut) {
  for (const UpdateRow& row : kUpdates) {
    for (ParentGone how : kParentGoneWays) {
      RestoreParent();
      MakeWork(row.entry);
      // With a live parent this record would bring a target and an effect. Their absence below
      // shows that a lost parent overrides the record.
      EndPhase(row.phase, 1, 0);
      LoseParent(how);
      ClearCalls();
      Run(row.update);
      EXPECT_TRUE(Enlisted()) << row.name << " " << int(how);
      EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 1u);
      EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 0u);
      EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 0u);
      EndPhase(row.phase, 0, 0);
    }
    // Spawned without a parent.
    RestoreParent();
    // The parent record is whole again, so the null parent in the work area and in spawn parameter
    // 3 is what must end the child.
    const uint32_t work = MakeWork(row.entry);
    Poke<uint32_t>(work, 0);
    Poke<uint32_t>(child() + 132, 0);
    Run(row.update);
    EXPECT_TRUE(Enlisted()) << row.name;
  }
}

TEST_F(ChildReleaseTest, AnUpdateMovesDriftsAndAnimates) {
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 10, 0x100);
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 138, -0x200);
  for (const UpdateRow& row : kUpdates) {
    const uint32_t work = MakeWork(row.entry);
    Poke<uint32_t>(work + row.speed, 3);
    // The angle wraps at 512, so 522 reads table entry 10 for x and entry 138, a quarter turn of
    // 128 further on, for y. At speed 3 that gives 3 * 0x100 and 3 * -0x200.
    Poke<uint32_t>(work + row.angle, 512 + 10);
    Poke<uint32_t>(work + row.reload, 1);
    Poke<uint32_t>(work + row.frame, 7);
    // The drift takes the work area's index, the visible area the record's.
    Poke<uint32_t>(work + row.drift, 2);
    SetLayerStep(2, 5);
    // A large step on the other layer would show in x if the update drifted by the wrong index.
    SetLayerStep(1, 1000);
    Run(row.update);
    EXPECT_EQ(Peek<int32_t>(work + 8), 50 * kPixel + 3 * 0x100 + 5) << row.name;
    EXPECT_EQ(Peek<int32_t>(work + 12), 60 * kPixel - 3 * 0x200) << row.name;
    EXPECT_EQ(Peek<uint32_t>(work + row.frame), 0u) << row.name;
    EXPECT_EQ(Peek<uint32_t>(work + row.seen), 1u) << row.name;
    // The first update wrapped frame 7 to 0. A reload of 1 makes a frame last two updates, so this
    // one keeps frame 0 and the next moves to 1.
    Run(row.update);
    EXPECT_EQ(Peek<uint32_t>(work + row.frame), 0u) << row.name;
    Run(row.update);
    EXPECT_EQ(Peek<uint32_t>(work + row.frame), 1u) << row.name;
  }
}

TEST_F(ChildReleaseTest, TheVisibleAreasBoundsAreOutside) {
  struct Case {
    int32_t x, y;
    bool inside;
  };
  const Case cases[] = {
      {100, -64, false}, {100, -63, true}, {100, 384, false}, {100, 383, true},
      {-104, 100, false}, {-103, 100, true}, {344, 100, false}, {343, 100, true},
  };
  for (const UpdateRow& row : kUpdates) {
    for (const Case& k : cases) {
      const uint32_t work = MakeWork(row.entry, k.x * kPixel, k.y * kPixel);
      // A child that has not been on screen yet may stay outside without being released; the
      // second run, with the seen word forced to 1, must release it there.
      Run(row.update);
      EXPECT_EQ(Peek<uint32_t>(work + row.seen), k.inside ? 1u : 0u) << row.name << " " << k.x << "," << k.y;
      EXPECT_FALSE(Enlisted());
      Poke<uint32_t>(work + row.seen, 1);
      Run(row.update);
      EXPECT_EQ(Enlisted(), !k.inside) << row.name << " " << k.x << "," << k.y;
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), k.inside ? 1u : 0u);
    }
    // The layer's x offset moves the area.
    const uint32_t work = MakeWork(row.entry);
    Poke<uint32_t>(work + row.seen, 1);
    // The offset is added to the child's x: 50 - 200 = -150, which is past the left bound of -104.
    SetLayerOffset(1, -200 * kPixel);
    Run(row.update);
    EXPECT_TRUE(Enlisted()) << row.name;
    SetLayerOffset(1, 0);
  }
}

}  // namespace
}  // namespace orvane::module
