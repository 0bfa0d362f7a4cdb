/*
 * Runs the routines of one spawned craft against simulated module memory and checks the words,
 * calls, fragments and sprites they leave behind. A test usually starts with Init, which rebuilds
 * the heap, makes the child object and runs the set-up routine; the test then overwrites single
 * work-area words and runs the routine it is about. What a routine did is read back from the work
 * area, from the craft's entry and its node, and from recorders such as thrown, sprites and the
 * call log. Those recorders also collect what the set-up does, so tests that count events clear
 * them after Init. Random results are checked by replaying the seed, which fixes both the number
 * of draws and their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/core_children_fixture.h"

namespace orvane::module {
namespace swoop_craft_tests {

// Work-area offsets of the craft.
constexpr uint32_t kParentWork = 0, kParent = 4, kKept = 8, kX = 16, kY = 20, kFrame = 24, kFrameCountdown = 28,
                   kSpeed = 36, kDirection = 40, kFacing = 44, kFirstAim = 48, kPull = 52, kWait = 64, kWaitReload = 68,
                   kShot = 72, kShotReload = 76, kShooting = 80, kShootingValue = 84, kHitPoints = 92, kObject = 96,
                   kScrollIndex = 108, kEntry = 112, kTint = 116, kHitFrames = 120, kAttached = 148, kMode = 152;
// The three-block core's first link slot, which the craft watches.
constexpr uint32_t kSignal = 15696;
// Positions are 16.16 fixed point, so the craft starts at x 96, y 112. That is below y 80, the
// line the shot counter needs, and well inside the screen box.
constexpr int32_t kStartX = 0x600000, kStartY = 0x700000;
// Directions use 512 units for a full turn. The speed is even, so the half-speed fragments checked
// later fly at exactly 3.
constexpr uint32_t kSpawnDirection = 100, kSpawnSpeed = 6;

// Adds the craft's own set-up and short accessors to the child fixture. The accessors look the
// child up at the time of the call, so they follow the craft that the latest Init made.
class SwoopCraftTest : public CoreChildTest {
 protected:
  // A craft spawned by the core on scroll layer 1, drawn on 125 + 5.
  void Init(uint32_t mode, uint8_t state = 1) {
    // The heap, mode and player state have to be in place before the routine runs, because it
    // takes its memory and chooses its hit points, wait and shot slot from them. The object words
    // below can be filled in only once MakeChild has made the child.
    FreshHeap();
    SetMode(mode);
    SetPlayerState(state);
    MakeChild(kStartX, kStartY, kSpawnDirection, kSpawnSpeed, 0);
    // These words are inputs to the set-up: 0x55 must turn up again in the kept word, the parent
    // is linked by hand, and 5 is what lifts the base layer 125 to the drawn layer 130.
    Poke<uint32_t>(child() + 132, 0x55);
    Poke<uint32_t>(child() + 148, parent());
    Poke<int32_t>(child() + 184, 5);
    // A marker in the shot slot. A mode that installs no shot routine must leave it as it is,
    // which a zero could not show as clearly.
    Poke<uint32_t>(child() + 72, 0x1234);
    Run(sym::SwoopCraftInit);
  }
  uint32_t Work(uint32_t offset) { return ChildWord(offset); }
  int32_t SWork(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  uint32_t Entry() { return Work(kEntry); }
  // Calls the hit routine directly with the child as its last argument. The result is 1 while the
  // craft stays and 0 when this hit has ended it.
  uint32_t Hit(int32_t damage) { return Call<uint32_t>(sym::SwoopCraftHit, HitOf(damage), 0u, child()); }
  void Signal(uint32_t signal, uint32_t value) { SetCoreSignal(kSignal, signal, value); }
};

// One expected set-up. When slot_written is false the slot field is not compared; the test then
// looks for the marker that Init put there.
struct ModeRow {
  uint32_t mode;
  uint8_t state;
  int32_t hit_points, wait, shot_reload, shooting_value;
  bool slot_written;
  CodeSymbol slot;
};

TEST_F(SwoopCraftTest, SetsUpByTheMode) {
  const ModeRow rows[] = {
      {0, 1, 256, 0, 8, 2, true, sym::EmptyRoutineSwoopCraft},
      {1, 1, 256, 24, 16, 1, true, sym::EmptyRoutineSwoopCraft},
      {2, 1, 80, 8, 8, 3, true, sym::SwoopCraftAimedShot},
      {2, 0, 80, 128, 64, 3, true, sym::SwoopCraftAimedShot},
      {3, 1, 256, 0, 0, 0, false, sym::SwoopCraftAimedShot},
  };
  // Only mode 2 is listed with both player states: with the byte set it waits 8 and reloads in 8,
  // with the byte clear it waits 128 and reloads in 64. Mode 3 gets 256 hit points but no shot
  // set-up.
  for (const ModeRow& k : rows) {
    SCOPED_TRACE(k.mode * 10 + k.state);
    // The entry list grows with every set-up, so it is emptied per row to let the check below
    // expect exactly one entry.
    entries.clear();
    ClearCalls();
    // Leftover stack contents are made non-zero, so the zero words expected in the attach block
    // have to be written by the set-up itself.
    DirtyStack();
    Init(k.mode, k.state);
    EXPECT_EQ(ObjectWord(2320), Addr(sym::SwoopCraftInit));
    EXPECT_EQ(Work(kParentWork), parent_work());
    EXPECT_EQ(Work(kParent), parent());
    EXPECT_EQ(Work(kKept), 0x55u);
    EXPECT_EQ(SWork(kX), kStartX);
    EXPECT_EQ(SWork(kY), kStartY);
    EXPECT_EQ(Work(kDirection), kSpawnDirection);
    EXPECT_EQ(Work(kFacing), kSpawnDirection);
    EXPECT_EQ(Work(kSpeed), kSpawnSpeed);
    EXPECT_EQ(Work(kFirstAim), kAim);
    const auto aim = CallsOf(sym::AimAtTargetPlayer);
    ASSERT_EQ(aim.size(), 1u);
    EXPECT_EQ(ArgsOf(aim[0], 3), (std::vector<uint32_t>{child(), kStartX, kStartY}));
    EXPECT_EQ(Work(128), 1u);
    EXPECT_EQ(Work(kObject), child());
    // The craft sits on scroll layer 1 but stores 2; the travel test accordingly sets the step of
    // layer 2 and expects it in x.
    EXPECT_EQ(Work(kScrollIndex), 2u);
    EXPECT_EQ(Work(32), 1u);
    // Starting the countdown at 1 lets the first animation call keep frame 0 and the second one
    // move on to frame 1.
    EXPECT_EQ(Work(kFrameCountdown), 1u);
    EXPECT_EQ(Work(124), 128u);
    EXPECT_EQ(ObjectWord(168), 125u);
    EXPECT_EQ(Work(kMode), k.mode);
    EXPECT_EQ(SWork(kHitPoints), k.hit_points);
    EXPECT_EQ(SWork(kWait), k.wait);
    EXPECT_EQ(SWork(kShotReload), k.shot_reload);
    EXPECT_EQ(SWork(kShootingValue), k.shooting_value);
    // Mode 3 does not write the reload word, so its content is left unchecked there.
    if (k.slot_written) {
      EXPECT_EQ(Work(kWaitReload), 64u);
    }
    EXPECT_EQ(Work(kShot), 0u);
    EXPECT_EQ(Work(kShooting), 0u);
    EXPECT_EQ(ObjectWord(72), k.slot_written ? Addr(k.slot) : 0x1234u);

    ASSERT_EQ(entries.size(), 1u);
    const uint32_t entry = Entry();
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    // The entry carries the hit routine and the object to pass to it, which is how a hit finds its
    // way back to this craft.
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::SwoopCraftHit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), child());
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 24), 1u);
    for (uint32_t w = 32; w <= 44; w += 4) {
      EXPECT_EQ(Peek<uint32_t>(Node(0) + w), 16u);
    }
    // The node holds the address of the craft's x word, not a copy of the position, so the work
    // area must outlive the node's use of it.
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 60), ChildWork() + kX);

    // The attached entry follows the position pair and the facing, one
    // layer below the craft; the rest of its block is zeroed.
    const auto attach = CallsOf(sym::AttachObjectEntry);
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(attach[0].r[0], child());
    const auto block = static_cast<uint32_t>(attach[0].r[1]);
    // Word 1 points at the position pair and word 6 at the facing, both inside the work area. Word
    // 4 is the layer: 125 + 5 - 1 = 129.
    const uint32_t expected[9] = {3, ChildWork() + kX, 0, 0, 129, 0, ChildWork() + kFacing, 0, 0};
    for (uint32_t i = 0; i < 9; ++i) {
      EXPECT_EQ(Peek<uint32_t>(block + 4 * i), expected[i]) << i;
    }
    EXPECT_EQ(Work(kAttached), kSerial);

    EXPECT_EQ(ObjectWord(64), Addr(sym::SwoopCraftUpdate));
    EXPECT_EQ(ObjectWord(68), Addr(sym::SwoopCraftDraw));
    EXPECT_EQ(ObjectWord(84), Addr(sym::ReleaseListedEntryF));
  }
}

TEST_F(SwoopCraftTest, ASetUpWithoutWorkOrEntryWritesNothingItCannot) {
  // Init is not used for this part, because its own FreshHeap call would undo the starved heap.
  // The child is made first, while there is still memory for it. The set-up must then enlist the
  // craft and install no update routine.
  MakeChild(kStartX, kStartY, kSpawnDirection, kSpawnSpeed, 0);
  FreshHeap(1);
  Run(sym::SwoopCraftInit);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ObjectWord(64), 0u);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(CallsOf(sym::AttachObjectEntry).empty());

  // Lacking only the entry is not fatal: the craft still gets its update routine, with a null
  // entry word. Update, release and remove therefore each have to cope with that null, as the
  // steps below check.
  entries_left = 0;
  Init(2);
  EXPECT_EQ(Entry(), 0u);
  EXPECT_EQ(ObjectWord(64), Addr(sym::SwoopCraftUpdate));
  SetChildWord(kTint, 0x123);
  Run(sym::SwoopCraftUpdate);
  EXPECT_EQ(Work(kTint), 0x123u);  // no entry: no hit flash step
  // A null entry must not be queued for release, so the count stays at 0. The remove routine still
  // has to enlist the craft.
  Run(sym::ReleaseListedEntryF);
  EXPECT_EQ(ReleaseCount(), 0u);
  Run(sym::RemoveWithEntryF);
  EXPECT_TRUE(Enlisted());
}

// The nose turns toward the reverse of the first aim by at most 4 units a
// frame; the frame steps every second frame through 0 to 3.
TEST_F(SwoopCraftTest, TheNoseTurnsTowardThePull) {
  struct Case {
    uint32_t aim, facing, after;
  };
  // The pull points at aim ^ 256.
  const Case cases[] = {
      {0, 256, 256}, {0, 252, 256}, {0, 251, 255}, {0, 260, 256},  {0, 261, 257},
      {0, 0, 508},   {0, 511, 507}, {300, 44, 44}, {300, 100, 96}, {100, 356 + 512, 356},
  };
  // With aim 0 the goal is 256. Facing 252 is 4 away and lands on it, 251 is 5 away and reaches
  // only 255, and 261 comes down to 257. Facing 0 is exactly opposite and turns downward, wrapping
  // to 508. Aim 300 gives the goal 300 ^ 256 = 44, so 100 drops to 96. The last row starts a full
  // turn too high, at 868, and must come back as 356.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.aim * 1000 + k.facing);
    Init(1);
    SetChildWord(kFirstAim, k.aim);
    SetChildWord(kFacing, k.facing);
    Run(sym::SwoopCraftTurnAndAnimate);
    EXPECT_EQ(Work(kFacing), k.after);
  }
  // A new set-up restarts the countdown. Nine calls are enough to see frame 3 wrap to 0 and hold
  // there for its second call.
  Init(1);
  std::vector<int32_t> frames;
  for (int i = 0; i < 9; ++i) {
    Run(sym::SwoopCraftTurnAndAnimate);
    frames.push_back(SWork(kFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 0, 0}));
}

// Travel along the direction, the scroll step of layer 2 unless paused, and
// the pull that grows on odd counter frames along the reverse of the aim.
TEST_F(SwoopCraftTest, TheUpdateTravelsScrollsAndIsPulledBack) {
  struct Case {
    uint32_t paused, counter;
    int32_t pull_after;
  };
  // Counter 1 is odd and raises the pull from 3 to 4, counter 2 leaves it at 3. The third row
  // shows that a pause stops the scroll but not the growth of the pull.
  for (const Case& k : {Case{0, 1, 4}, Case{0, 2, 3}, Case{1, 3, 4}}) {
    SCOPED_TRACE(k.paused * 10 + k.counter);
    Init(1);
    SetChildWord(kDirection, 128);
    SetChildWord(kFirstAim, 384);  // pulled toward +x
    SetChildWord(kPull, 3);
    SetLayerStep(2, 0x700);
    SetWord(sym::ModulePauseWord, k.paused);
    SetWord(sym::StageFrameCounter, k.counter);
    Run(sym::SwoopCraftUpdate);
    EXPECT_EQ(SWork(kPull), k.pull_after);
    const int32_t scroll = k.paused ? 0 : 0x700;
    // The aim 384 reversed is 384 ^ 256 = 128, the same as the travel direction, so both terms use
    // one sine. The pull counts with its new value in the same frame: at counter 1 the x gain is 6
    // + 4 = 10 sines plus the scroll step. The y word gets no scroll.
    EXPECT_EQ(SWork(kX), kStartX + 6 * SineAt(128) + scroll + k.pull_after * SineAt(128));
    EXPECT_EQ(SWork(kY), kStartY + 6 * SineAt(256) + k.pull_after * SineAt(256));
  }
  // The last case leaves the pause on; it is cleared so that it does not outlast this test.
  SetWord(sym::ModulePauseWord, 0);
}

// The box: 16 of margin around the play area, after the frame's motion.
TEST_F(SwoopCraftTest, TheCraftLeavesTheScreenBox) {
  struct Case {
    const char* name;
    int32_t x, y;
    bool enlisted;
  };
  // The bottom edge is y 336 (0x1500000) and already counts as outside, while one fixed-point unit
  // less is still inside. The other rows are outside at y -16, x -56 and x 296.
  const Case cases[] = {
      {"inside", kStartX, kStartY, false},
      {"above", kStartX, -0x100000, true},
      {"just below the bottom", kStartX, 0x1500000 - 1, false},
      {"at the bottom", kStartX, 0x1500000, true},
      {"left", -0x380000, kStartY, true},
      {"right", 0x1280000, kStartY, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    // The box is tested after the motion, so the craft's own travel is taken out to keep it from
    // carrying the chosen position across an edge.
    SetChildWord(kSpeed, 0);
    SetChildWord(kX, static_cast<uint32_t>(k.x));
    SetChildWord(kY, static_cast<uint32_t>(k.y));
    Run(sym::SwoopCraftUpdate);
    EXPECT_EQ(Enlisted(), k.enlisted);
    // Leaving the box also clears the entry's word 8, which the set-up had put to 1; enlisting the
    // craft alone would leave its entry switched on.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), k.enlisted ? 0u : 1u);
  }
}

// A hit flashes on every second frame with a hit, counted from the old
// count; 63 hit points or fewer blink.
TEST_F(SwoopCraftTest, TheUpdateTintsByHitsAndHitPoints) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t hit_frames, hit_points;
    uint32_t counter, tint;
  };
  const Case cases[] = {
      {"first frame with a hit", 0x1, 0, 256, 0, 0x808080}, {"second frame with a hit", 0x1, 1, 256, 0, 0xC0C000},
      {"low, blink frame", 0, 0, 63, 0x10, 0xFF1010},       {"low, other frame", 0, 0, 63, 0x4, 0x808080},
      {"above the blink", 0, 0, 64, 0, 0x808080},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    SetChildWord(kSpeed, 0);
    // Bit 0 of the node's flag word stands for a hit in this frame. The count in the work area is
    // the one from before this frame: 0 gives the plain tint, 1 gives the flash.
    Poke<uint32_t>(Node(0) + 20, k.flags);
    SetChildWord(kHitFrames, static_cast<uint32_t>(k.hit_frames));
    SetChildWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWord(sym::StageFrameCounter, k.counter);
    Run(sym::SwoopCraftUpdate);
    EXPECT_EQ(Work(kTint), k.tint);
    // The update uses the flags up. If they stayed set, one hit would be counted again in the next
    // frame.
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 20), 0u);
  }
}

// The core's signal: one fragment at half speed along the direction, the
// seed advanced once; signal 1 links it, and without the hitter word marks
// the spot. A core that has gone breaks the craft up plainly.
TEST_F(SwoopCraftTest, TheCoresSignalBreaksTheCraftUp) {
  struct Case {
    const char* name;
    uint32_t signal, value;
    bool gone;
    bool linked, effect;
  };
  const Case cases[] = {
      {"signal 1 without the hitter word", 1, 0, false, true, true},
      {"signal 1 with the hitter word", 1, 9, false, true, false},
      {"signal 2", 2, 0, false, false, false},
      {"the core gone", 0, 0, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    // The parent has to be whole again for the signal to be written into it, and LoseParent must
    // come after Init because the set-up reads the parent.
    RestoreParent();
    Signal(k.signal, k.value);
    if (k.gone) LoseParent(ParentGone::kNoBlocks);
    // Cleared after the set-up, so the single fragment, the single flight and the empty attach
    // list below describe the update alone.
    thrown.clear();
    ClearCalls();
    SetWord(sym::RandomSeed, kSeed);
    Run(sym::SwoopCraftUpdate);

    EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].kind, 0u);
    EXPECT_EQ(thrown[0].layer, 130u);
    EXPECT_EQ(thrown[0].x, kStartX);
    EXPECT_EQ(thrown[0].y, kStartY);
    const uint32_t fragment = thrown[0].record;
    EXPECT_EQ(Peek<uint32_t>(fragment + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(fragment + 140), 80u);
    const auto flight = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(flight.size(), 1u);
    // The fragment takes half the craft's speed, 6 / 2 = 3, and keeps its direction of 100.
    EXPECT_EQ(ArgsOf(flight[0], 3), (std::vector<uint32_t>{fragment, kSpawnSpeed / 2, kSpawnDirection}));
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), k.linked ? 1u : 0u);
    if (k.linked) {
      EXPECT_EQ(ArgsOf(target[0], 6), (std::vector<uint32_t>{fragment, ObjectWord(12), k.value, 0x5000, 0xC, 0xD}));
    }
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.effect ? 1u : 0u);
    // Creation word 3 keeps the layer of the latest creation. The fragment leaves 130 there; the
    // effect that marks the spot comes after it and leaves 140.
    EXPECT_EQ(WordAt(sym::CreationWords, 3), k.effect ? 140u : 130u);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), 0u);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    EXPECT_TRUE(CallsOf(sym::AttachObjectEntry).empty());
  }
}

// Counting only frames below y 80: the wait, the first shot one frame after
// it ran out, then one every reload + 1 frames; the no-fire word keeps the
// rhythm but fires nothing.
TEST_F(SwoopCraftTest, TheAimedShotWaitsThenKeepsShooting) {
  struct Case {
    const char* name;
    uint8_t state;
    int32_t y;
    uint32_t no_fire;
    std::vector<int> shots;
    int32_t speed;
  };
  // Mode 2 with the byte set waits 8 and reloads in 8: the first shot comes at frame 8 + 2 = 10,
  // the next ones 9 frames apart at 19 and 28. With the byte clear it is 128 + 2 = 130, and the
  // following shot at 195 lies beyond the 140 frames. At exactly y 80 nothing is counted; a single
  // fixed-point unit more is enough.
  const Case cases[] = {
      {"player-state byte set", 1, 0x500001, 0, {10, 19, 28}, -16},
      {"byte clear", 0, 0x500001, 0, {130}, -26},
      {"at y 80", 1, 0x500000, 0, {}, 0},
      {"no fire", 1, 0x500001, 3, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(2, k.state);
    SetChildWord(kY, static_cast<uint32_t>(k.y));
    SetWord(sym::NoFireTimer, k.no_fire);
    // The set-up has already aimed once. Dropping that call here is what makes the count of 15
    // aims at the end exact.
    ClearCalls();
    std::vector<int> shots;
    for (int frame = 1; frame <= 140; ++frame) {
      const size_t before = CallsOf(sym::FireEnemyBulletChecked).size();
      // The shot routine is run by itself rather than through the update, so the craft does not
      // move and its y stays on the chosen side of the line.
      Run(sym::SwoopCraftAimedShot);
      if (CallsOf(sym::FireEnemyBulletChecked).size() != before) shots.push_back(frame);
    }
    // The fast rhythm goes on past the three listed shots, so the list is cut to three. The min
    // keeps resize from padding an empty list with zeros.
    if (k.state == 1) shots.resize(std::min<size_t>(shots.size(), 3));
    EXPECT_EQ(shots, k.shots);
    if (!k.shots.empty()) {
      const auto shot = CallsOf(sym::FireEnemyBulletChecked)[0];
      EXPECT_EQ(ArgsOf(shot, 7), (std::vector<uint32_t>{child(), 17, kStartX, static_cast<uint32_t>(k.y),
                                                        static_cast<uint32_t>(k.speed), kAim, 1}));
    }
    if (k.no_fire) {
      // The routine still aims on every beat it would have fired: frames 10, 19 and so on up to
      // 136 make 15 within 140 frames.
      EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 15u);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

// The hit: nothing at 0 hit points; the hit that ends them bursts the craft
// into three fragments with a sound and, with the player-state byte, the
// parting shot of its mode.
TEST_F(SwoopCraftTest, TheLastHitBurstsTheCraft) {
  // The shot field names the bullet routine to count, and shots says how often it must be called,
  // so a row with 0 proves that routine was not used.
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t state;
    int32_t hit_points, damage;
    uint32_t result;
    CodeSymbol shot;
    size_t shots;
  };
  const Case cases[] = {
      {"no hit points", 1, 1, 0, 10, 1, sym::FireEnemyBulletChecked, 0},
      {"some left", 1, 1, 256, 10, 1, sym::FireEnemyBulletVariant3, 0},
      {"mode 0's parting shot", 0, 1, 10, 10, 0, sym::FireEnemyBulletChecked, 1},
      {"mode 1's parting shot", 1, 1, 10, 20, 0, sym::FireEnemyBulletVariant3, 1},
      {"no byte, no shot", 1, 0, 10, 20, 0, sym::FireEnemyBulletVariant3, 0},
      {"mode 2 has none", 2, 1, 10, 20, 0, sym::FireEnemyBulletChecked, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.mode, k.state);
    SetChildWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWord(sym::EmitterShotSpeed, 3);
    SetWord(sym::RandomSeed, kSeed);
    thrown.clear();
    ClearCalls();
    stack_words.clear();
    // Damage equal to the remaining hit points ends the craft, as 10 against 10 does, and so does
    // an overshoot such as 20 against 10.
    EXPECT_EQ(Hit(k.damage), k.result);
    EXPECT_EQ(CallsOf(k.shot).size(), k.shots);
    EXPECT_EQ(Enlisted(), k.result == 0);
    // A hit the craft outlives must leave the random seed untouched as well, or later draws would
    // shift.
    if (k.result == 1) {
      EXPECT_TRUE(thrown.empty());
      EXPECT_EQ(Seed(), kSeed);
      continue;
    }
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
    EXPECT_EQ(ArgsOf(CallsOf(sym::PushSoundCommandB)[0], 4), (std::vector<uint32_t>{5, 90, 40, 32}));
    // Two draws: the spread, then fragment 3's direction.
    EXPECT_EQ(Seed(), SeedAfter(kSeed, 2));
    // The spread skips the middle: m 0 to 6 gives -11 to -5, and m 7 to 14 gives 4 to 11. With
    // direction 100 the first fragment therefore flies at 56 to 80 or at 116 to 144 and keeps
    // clear of the second one, which goes straight on at 100.
    const uint32_t m = (SeedAfter(kSeed, 1) >> 16) % 15;
    const int32_t spread = m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3;
    // The third fragment may fly anywhere, in steps of 8 units from 0 to 504, at a fixed speed of
    // 20 that does not depend on the craft's.
    const uint32_t d3 = 8 * ((SeedAfter(kSeed, 2) >> 16) % 64);
    ASSERT_EQ(thrown.size(), 3u);
    EXPECT_EQ(thrown[0].kind, 4u);
    EXPECT_EQ(thrown[1].kind, 0u);
    EXPECT_EQ(thrown[2].kind, 0u);
    const auto flights = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(flights.size(), 3u);
    EXPECT_EQ(ArgsOf(flights[0], 3),
              (std::vector<uint32_t>{thrown[0].record, kSpawnSpeed, static_cast<uint32_t>(100 + 4 * spread)}));
    EXPECT_EQ(ArgsOf(flights[1], 3), (std::vector<uint32_t>{thrown[1].record, kSpawnSpeed / 2, kSpawnDirection}));
    EXPECT_EQ(ArgsOf(flights[2], 3), (std::vector<uint32_t>{thrown[2].record, 20, d3}));
    const uint32_t alpha[3] = {144, 80, 64}, delay[3] = {0, 2, 1};
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(thrown[i].layer, 130u);
      EXPECT_EQ(Peek<uint32_t>(thrown[i].record + 100), 2u);
      EXPECT_EQ(Peek<uint32_t>(thrown[i].record + 140), alpha[i]);
      EXPECT_EQ(Peek<uint32_t>(thrown[i].record + 112), delay[i]);
    }
    if (k.shots == 0) continue;
    const auto shot = CallsOf(k.shot)[0];
    if (k.mode == 0) {
      EXPECT_EQ(ArgsOf(shot, 7),
                (std::vector<uint32_t>{child(), 25, kStartX, kStartY, static_cast<uint32_t>(-7), kSpawnDirection, 1}));
    } else {
      EXPECT_EQ(ArgsOf(shot, 8), (std::vector<uint32_t>{child(), 25, kStartX, kStartY, static_cast<uint32_t>(1 - 3),
                                                        kSpawnDirection, 1, 8}));
      // The list was cleared just before the hit, so these two words come from this shot alone.
      EXPECT_EQ(stack_words, (std::vector<uint32_t>{1, 1}));
    }
  }
}

// Without free pool records the hit still sounds, still draws and still
// removes the craft.
TEST_F(SwoopCraftTest, AHitWithoutPoolRecordsStillBurstsTheCraft) {
  Init(0);
  SetChildWord(kHitPoints, 5);
  // Set after Init, so that only the fragments of the hit find the pool full. The three velocity
  // calls and both draws are still expected, which keeps the random sequence independent of how
  // full the pool is.
  pool_full = true;
  SetWord(sym::RandomSeed, kSeed);
  ClearCalls();
  EXPECT_EQ(Hit(5), 0u);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2));
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 3u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 1u);
  EXPECT_TRUE(Enlisted());
}

// 17 directions: facing 248 is drawn mirrored, 247 is not. The glow above,
// the body and its copy on layer 217.
TEST_F(SwoopCraftTest, TheDrawMirrorsTheLeftFacings) {
  // The rows agree with rounding to steps of 16 units: (247 + 8) / 16 = 15 and (248 + 8) / 16 =
  // 16. For 264 the step is 17, which folds back to 32 - 17 = 15 and is drawn mirrored.
  struct Case {
    uint32_t facing, g;
    bool mirrored;
  };
  for (const Case& k : {Case{247, 15, false}, Case{248, 16, true}, Case{264, 15, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(k.facing);
    Init(1);
    SetChildWord(kFacing, k.facing);
    SetChildWord(kFrame, 2);
    SetChildWord(kTint, 0xC0C000);
    // Frame 2 is mapped to picture 1 through the table, so the number drawn shows that the table
    // was used and not the frame itself.
    Poke<int8_t>(Addr(sym::SwoopCraftFrameTable) + 2, 1);
    // Each direction has three pictures. Direction 16 with picture 1 gives 3 * 16 + 1 = 49, hence
    // sprite 34048. The same number selects the pair of signed offset bytes, x first and then y.
    const uint32_t n = 3 * k.g + 1;
    Poke<int8_t>(Addr(sym::SwoopCraftDrawOffsets) + 2 * n, 2);
    Poke<int8_t>(Addr(sym::SwoopCraftDrawOffsets) + 2 * n + 1, -3);
    sprites.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Run(sym::SwoopCraftDraw);
    ASSERT_EQ(sprites.size(), 3u);
    // Mirroring turns the sign of the x offset but not of the y offset.
    const int32_t x = kStartX + (k.mirrored ? -2 : 2) * 0x10000, y = kStartY - 3 * 0x10000;
    const uint32_t mirror = k.mirrored ? 0x04000000 : 0;
    for (const Sprite& s : sprites) {
      EXPECT_EQ(s.id, 33999 + n);
    }
    // The glow stands 24 pixels to the right and 88 up, and this shift is not mirrored with the
    // picture.
    EXPECT_EQ(sprites[0].x, x + 0x180000);
    EXPECT_EQ(sprites[0].y, y - 0x580000);
    EXPECT_EQ(sprites[0].layer, 129u);
    EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u | mirror | 0x02238000u);
    EXPECT_EQ(SpriteColour(sprites[0]), 0u);
    EXPECT_EQ(sprites[1].x, x);
    EXPECT_EQ(sprites[1].y, y);
    EXPECT_EQ(sprites[1].layer, 130u);
    EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | mirror);
    EXPECT_EQ(SpriteColour(sprites[1]), 0xC0C000u);
    EXPECT_EQ(sprites[2].x, x);
    EXPECT_EQ(sprites[2].layer, 217u);
    EXPECT_EQ(SpriteMode(sprites[2]), 0x11000000u | mirror | 0x02238000u);
    EXPECT_EQ(SpriteColour(sprites[2]), 0xC0C000u);
    // Three sprites are drawn but the tally rises by two.
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 2);
  }
}

// The release and its second address queue the entry, or switch it off
// when the queue is full; the remove routine switches it off and enlists.
TEST_F(SwoopCraftTest, TheReleaseAndRemoveGiveTheEntryUp) {
  struct Case {
    CodeSymbol routine;
    uint32_t count;
    bool queued;
  };
  // With 5 entries waiting, the new one must go to slot 5. At 3000 the queue is full: the count
  // must not move, and the entry is only switched off.
  const Case cases[] = {{sym::ReleaseListedEntryF, 0, true},
                        {sym::WanderingTwinGun_OnRelease, 5, true},
                        {sym::ReleaseListedEntryF, 3000, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    Init(1);
    SetReleaseCount(k.count);
    Run(k.routine);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    EXPECT_EQ(ReleaseCount(), k.queued ? k.count + 1 : k.count);
    if (k.queued) {
      EXPECT_EQ(Released(k.count), Entry());
    }
    // Releasing gives up the entry without enlisting the craft; that is left to the remove routine
    // tested below.
    EXPECT_FALSE(Enlisted());
  }
  Init(1);
  Run(sym::RemoveWithEntryF);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_TRUE(Enlisted());
}

}  // namespace swoop_craft_tests
}  // namespace orvane::module
