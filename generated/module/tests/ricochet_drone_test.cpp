/*
 * Drives the drone's routines one at a time and compares the memory they leave, the calls they
 * make and the random seed with values worked out from each case's inputs. Init puts a fresh child
 * through the set-up routine; the tests then poke work-area words into the state they need and run
 * the behaviour, update, hit, burst, draw or remove routine. These routines meet in that work
 * area: set-up fills it, the behaviour turns the direction and shrinks the dash, the update moves
 * the drone by both, and the draw reads the result. Since the seed is part of the expectation, the
 * number and order of random draws matter as much as the visible outcome.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/core_children_fixture.h"

namespace orvane::module {
namespace ricochet_drone_tests {

// Work-area offsets of the drone.
constexpr uint32_t kParentWork = 0, kParent = 4, kKept = 8, kHidden = 12, kX = 16, kY = 20, kFrame = 24,
                   kGlowPhase = 36, kGlowSize = 40, kSpeed = 52, kDirection = 56, kSide = 60, kHitPoints = 64,
                   kObject = 68, kEdgeSwitch = 72, kScrollIndex = 80, kEntry = 84, kMode = 96, kFade = 100,
                   kTakesEntry = 104, kDash = 108, kDashDirection = 112, kLatch = 120;
// The three-block core's second link slot, which the drone watches.
constexpr uint32_t kSignal = 15716;
// Positions are 16.16 fixed point: 0x600000 is column 96 and 0x700000 is row 112. Column 96 lies
// well between the side edges at 0 and 240, so a drone left at its start does not bounce.
constexpr int32_t kStartX = 0x600000, kStartY = 0x700000;
// Directions count 512 to a full turn. X moves by the sine of the direction and Y by the sine of
// the direction plus 128, so at 100 both coordinates grow.
constexpr uint32_t kSpawnDirection = 100, kSpawnSpeed = 6;

class RicochetDroneTest : public CoreChildTest {
 protected:
  // A drone spawned by the core, drawn on 121 + 3.
  void Init(uint32_t mode, uint32_t direction = kSpawnDirection, uint8_t state = 1) {
    // The mode and the child's fields must be in place before the set-up routine runs, because it
    // reads them. A test that wants other work words pokes them after Init, as set-up would
    // overwrite them.
    FreshHeap();
    SetMode(mode);
    SetPlayerState(state);
    MakeChild(kStartX, kStartY, direction, kSpawnSpeed, parent());
    // Two object words that set-up picks up: 0x55 comes back as kKept, and the 3 below is the part
    // added to 121 to give layer 124, where the fragments and the glow are expected.
    Poke<uint32_t>(child() + 132, 0x55);
    Poke<int32_t>(child() + 184, 3);
    Run(sym::RicochetDroneInit);
  }
  uint32_t Work(uint32_t offset) { return ChildWord(offset); }
  int32_t SWork(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  uint32_t Entry() { return Work(kEntry); }
  // The hit routine gets an address 24 bytes into the node, which is where set-up stores the flag
  // that tells the small node (1) from the large one (0).
  uint32_t HitOn(uint32_t node, int32_t damage) {
    return Call<uint32_t>(sym::RicochetDroneHit, HitOf(damage), Node(node) + 24, child());
  }
  void Signal(uint32_t signal, uint32_t value) { SetCoreSignal(kSignal, signal, value); }
};

// Only modes 1 and 3 up take a collision entry: two nodes, the small one
// taking no damage.
TEST_F(RicochetDroneTest, SetsUpByTheMode) {
  // Directions 256 and 257 sit on both sides of the limit for kSide: up to 256 it is 1, above that
  // it is -1.
  struct Case {
    uint32_t mode, direction;
    bool entry;
    int32_t side;
  };
  for (const Case& k :
       {Case{0, 100, false, 1}, Case{1, 256, true, 1}, Case{2, 257, false, -1}, Case{3, 300, true, -1}}) {
    SCOPED_TRACE(k.mode);
    // The list of registered entries grows from case to case, so it is emptied before each Init to
    // let the size check below count this case's entry alone.
    entries.clear();
    Init(k.mode, k.direction);
    EXPECT_EQ(ObjectWord(2320), Addr(sym::RicochetDroneInit));
    EXPECT_EQ(Work(kParentWork), parent_work());
    EXPECT_EQ(Work(kParent), parent());
    EXPECT_EQ(Work(kKept), 0x55u);
    EXPECT_EQ(SWork(kX), kStartX);
    EXPECT_EQ(SWork(kY), kStartY);
    EXPECT_EQ(Work(kDirection), k.direction);
    EXPECT_EQ(Work(kDashDirection), k.direction);
    EXPECT_EQ(Work(kSpeed), kSpawnSpeed);
    EXPECT_EQ(SWork(kSide), k.side);
    EXPECT_EQ(Work(kObject), child());
    for (uint32_t w : {28u, 32u, 44u, 48u, 116u}) {
      EXPECT_EQ(Work(w), 1u) << w;
    }
    EXPECT_EQ(Work(kDash), 48u);
    EXPECT_EQ(Work(kEdgeSwitch), 0u);
    EXPECT_EQ(Work(kScrollIndex), 2u);
    EXPECT_EQ(Work(kFade), 128u);
    EXPECT_EQ(Work(kMode), k.mode);
    EXPECT_EQ(Work(kTakesEntry), k.entry ? 1u : 0u);
    EXPECT_EQ(Work(kHitPoints), 96u);
    EXPECT_EQ(ObjectWord(168), 121u);
    EXPECT_EQ(ObjectWord(64), Addr(sym::RicochetDroneUpdate));
    EXPECT_EQ(ObjectWord(68), Addr(sym::RicochetDroneDraw));
    EXPECT_EQ(ObjectWord(84), Addr(sym::ReleaseListedEntryG));
    ASSERT_EQ(entries.size(), k.entry ? 1u : 0u);
    if (!k.entry) {
      EXPECT_EQ(Entry(), 0u);
      // Without an entry there are no nodes, and Node() in the checks below would have nothing to
      // read.
      continue;
    }
    EXPECT_EQ(Entry(), entries[0]);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 20), 2u);
    // This word is 1 while the entry is in use; the update and remove tests expect it to be 0 once
    // the drone has left.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::RicochetDroneHit));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), child());
    // Index 0 is the small node, with 8 in all four extent words and damage 0; index 1 is the
    // large one, with 20 and damage 1.
    const uint32_t flags[2] = {1, 0}, extent[2] = {8, 20}, damage[2] = {0, 1};
    for (uint32_t i = 0; i < 2; ++i) {
      // The node holds the address of the work area's X word instead of a copy of the position, so
      // it follows the drone without being rewritten each frame.
      EXPECT_EQ(Peek<uint32_t>(Node(i) + 60), ChildWork() + kX);
      EXPECT_EQ(Peek<uint32_t>(Node(i) + 24), flags[i]);
      for (uint32_t w = 32; w <= 44; w += 4) {
        EXPECT_EQ(Peek<uint32_t>(Node(i) + w), extent[i]);
      }
      EXPECT_EQ(Peek<uint32_t>(Node(i) + 64), damage[i]);
    }
  }
}

// No work area: enlisted, nothing installed. A full list: no entry, and the
// drone still bursts at an edge without touching one. An entry with one
// node lays out only that node.
TEST_F(RicochetDroneTest, ASetUpWithoutWorkEntryOrNodesWritesNothingItCannot) {
  // The child is made before the heap is cut down, so that only the work area requested by the
  // set-up routine is refused.
  MakeChild(kStartX, kStartY, kSpawnDirection, kSpawnSpeed, parent());
  FreshHeap(1);
  SetMode(1);
  Run(sym::RicochetDroneInit);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ObjectWord(64), 0u);
  EXPECT_TRUE(entries.empty());

  entries_left = 0;
  Init(1);
  EXPECT_EQ(Entry(), 0u);
  // X 0 is the left edge, and mode 0 makes the drone burst there. The mode is changed only after
  // Init, because set-up has to run in mode 1 to ask for an entry and be refused.
  SetChildWord(kX, 0);
  SetChildWord(kMode, 0);
  Run(sym::RicochetDroneUpdate);
  EXPECT_TRUE(Enlisted());
  // The remove routine has to cope with the missing entry too.
  Run(sym::RemoveWithEntryG);

  // An entry with its first node linked at +28 and no second node behind it. Set-up must stop at
  // the end of the chain: the node gets the small extent of 8, and its link word stays 0.
  const uint32_t short_entry = Alloc(40), node = Alloc(100);
  Poke<uint32_t>(short_entry + 28, node);
  // Replaces the registration for the rest of the test, so this case comes last. Under the PowerPC
  // calling convention r3 carries the return value.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                  [short_entry](PPCContext& ctx, uint8_t*) { ctx.r3 = short_entry; });
  Init(1);
  EXPECT_EQ(Entry(), short_entry);
  EXPECT_EQ(Peek<uint32_t>(node + 32), 8u);
  EXPECT_EQ(Peek<uint32_t>(node), 0u);
}

// The dash dies away over eleven frames of motion, the frame steps every
// second frame through 0 to 2, and the glow grows along a quarter sine wave
// to its full size after 32 frames.
TEST_F(RicochetDroneTest, TheDashDiesTheFramesTurnAndTheGlowGrows) {
  Init(1);
  std::vector<int32_t> dash, frames;
  // Each pass takes 4 off the dash and adds 4 to the glow phase. The dash falls from 48 to 44 on
  // the first pass and reaches 0 on the twelfth; the thirteenth shows that it stays there. The
  // phase reaches 128 on pass 32, and pass 33 shows that it stops instead of going on to 132.
  for (int i = 1; i <= 33; ++i) {
    Run(sym::RicochetDroneBehaviour);
    if (i <= 13) dash.push_back(SWork(kDash));
    if (i <= 7) frames.push_back(SWork(kFrame));
    if (i == 1) {
      EXPECT_EQ(SWork(kGlowSize), SineAt(4) * 256 / 0x10000);
    }
    if (i == 16) {
      EXPECT_EQ(SWork(kGlowSize), SineAt(64) * 256 / 0x10000);
    }
  }
  EXPECT_EQ(dash, (std::vector<int32_t>{44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0, 0}));
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 0, 0}));
  EXPECT_EQ(SWork(kGlowPhase), 128);
  EXPECT_EQ(SWork(kGlowSize), SineAt(128) * 256 / 0x10000);
}

// At a side edge (0 and 240 included) the direction mirrors with a draw of
// 0 to 8, once until the drone has been back inside; modes 0 and 2 burst
// there instead of flying on.
TEST_F(RicochetDroneTest, ASideEdgeBouncesOrBurstsTheDrone) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t x;
    uint32_t latch, edge_switch;
    bool bounced, burst;
    uint32_t latch_after;
  };
  // The latch is what keeps a drone that is still at the edge from turning round again on the next
  // frame. One pixel inside, at 0x10000, is enough to clear it, and with the edges switched off it
  // is not set at all.
  const Case cases[] = {
      {"left edge", 1, 0, 0, 0, true, false, 1},
      {"right edge", 3, 0xF00000, 0, 0, true, false, 1},
      {"past the left edge", 1, -0x10000, 0, 0, true, false, 1},
      {"still at the edge", 1, 0, 1, 0, false, false, 1},
      {"back inside", 1, 0x10000, 1, 0, false, false, 0},
      {"edges switched off", 1, 0, 0, 1, false, false, 0},
      {"mode 0 bursts", 0, 0, 0, 0, true, true, 1},
      {"mode 2 bursts", 2, 0xF00000, 0, 0, true, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.mode);
    SetChildWord(kX, static_cast<uint32_t>(k.x));
    SetChildWord(kLatch, k.latch);
    SetChildWord(kEdgeSwitch, k.edge_switch);
    SetChildWord(kDirection, 100);
    // Seeded after Init, so that the count of draws starts at the behaviour routine.
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    Run(sym::RicochetDroneBehaviour);
    const uint32_t r = (SeedAfter(kSeed, 1) >> 16) % 9;
    // Negating the direction reverses X and keeps Y. From 100 the exact mirror is 412, and the
    // draw of 0 to 8 less 4 spreads the result over 408 to 416. The bursting modes have their
    // direction turned as well.
    EXPECT_EQ(Work(kDirection), k.bounced ? (r - 100 - 4) & 511 : 100u);
    EXPECT_EQ(Work(kLatch), k.latch_after);
    // The bounce's draw, and the burst's two more.
    EXPECT_EQ(Seed(), SeedAfter(kSeed, k.burst ? 3 : k.bounced ? 1 : 0));
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), k.burst ? 1u : 0u);
    EXPECT_EQ(Enlisted(), k.burst);
  }
}

// The scroll step of layer 2 unless paused, the drift and the dash.
TEST_F(RicochetDroneTest, TheUpdateScrollsDriftsAndDashes) {
  for (const uint32_t paused : {0u, 1u}) {
    SCOPED_TRACE(paused);
    Init(1);
    // The drift and the dash get different directions so that their shares can be told apart in
    // the sums below.
    SetChildWord(kDirection, 128);
    SetChildWord(kDashDirection, 256);
    SetLayerStep(2, 0x700);
    SetWord(sym::ModulePauseWord, paused);
    Run(sym::RicochetDroneUpdate);
    const int32_t scroll = paused ? 0 : 0x700;
    // The dash counts with 44, not 48, because the update takes its 4 off before moving the drone.
    // The pause word stops the scroll alone; drift and dash go on.
    EXPECT_EQ(SWork(kX), kStartX + scroll + 6 * SineAt(128) + 44 * SineAt(256));
    EXPECT_EQ(SWork(kY), kStartY + 6 * SineAt(256) + 44 * SineAt(384));
    EXPECT_FALSE(Enlisted());
  }
  // The pause word still holds 1 from the loop's last pass and would carry over into this case.
  SetWord(sym::ModulePauseWord, 0);
  Init(1);
  // Row -64 is outside the area the drone may fly in: the update enlists it and switches its entry
  // off.
  SetChildWord(kY, static_cast<uint32_t>(-0x400000));
  Run(sym::RicochetDroneUpdate);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
}

// Break-up is a different ending from the burst: one fragment instead of three, no sound and a
// single draw. The signal only decides whether a target is set and whether an effect is spawned.
TEST_F(RicochetDroneTest, TheCoresSignalBreaksTheDroneUp) {
  struct Case {
    const char* name;
    uint32_t signal, value;
    bool gone, linked, effect;
  };
  const Case cases[] = {
      {"signal 1 without the hitter word", 1, 0, false, true, true},
      {"signal 3", 3, 0, false, false, false},
      {"the core gone", 0, 0, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    // Undoes what LoseParent does for a case, so that each row starts with the core present.
    RestoreParent();
    Signal(k.signal, k.value);
    // With a 1 here, a drone that read the first slot would not see the signal 3 of the second
    // row.
    Poke<uint32_t>(parent_work() + kSignal - 20, 1);  // the first slot is the swoop craft's
    if (k.gone) LoseParent(ParentGone::kOtherWorkArea);
    thrown.clear();
    ClearCalls();
    SetWord(sym::RandomSeed, kSeed);
    Run(sym::RicochetDroneUpdate);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].layer, 124u);
    const auto flight = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(flight.size(), 1u);
    // The fragment keeps the drone's direction and takes half its speed, 6 / 2 = 3.
    EXPECT_EQ(ArgsOf(flight[0], 3), (std::vector<uint32_t>{thrown[0].record, kSpawnSpeed / 2, kSpawnDirection}));
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), k.linked ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.effect ? 1u : 0u);
    EXPECT_TRUE(Enlisted());
    EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  }
}

// Only the larger node's hits take hit points; the hit that uses them up
// bursts the drone.
TEST_F(RicochetDroneTest, OnlyTheLargerNodeTakesDamage) {
  // A result of 0 goes with the hit that uses up the last points, 20 - 20 = 0, and only then does
  // the drone burst. A hit on a drone that already has 0 points returns 1, so it cannot burst a
  // second time.
  struct Case {
    const char* name;
    uint32_t node;
    int32_t hit_points, damage;
    uint32_t result;
    int32_t after;
  };
  const Case cases[] = {
      {"small node", 0, 96, 200, 1, 96},
      {"large node", 1, 96, 20, 1, 76},
      {"exactly used up", 1, 20, 20, 0, 0},
      {"none left", 1, 0, 20, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    SetChildWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    ClearCalls();
    EXPECT_EQ(HitOn(k.node, k.damage), k.result);
    EXPECT_EQ(SWork(kHitPoints), k.after);
    EXPECT_EQ(Enlisted(), k.result == 0);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), k.result == 0 ? 1u : 0u);
  }
}

// The burst: sound, three fragments set up inline, and the mode's shot; the
// seed after it.
TEST_F(RicochetDroneTest, TheBurstThrowsThreeFragmentsAndTheModesShot) {
  // Two draws belong to the fragments in every mode; mode 1 makes three more for its shot, hence
  // 5. The state byte is varied for mode 2, whose shot depends on it.
  struct Case {
    const char* name;
    uint32_t mode, direction;
    uint8_t state;
    CodeSymbol shot;
    int draws;
  };
  const Case cases[] = {
      {"mode 0, heading right", 0, 256, 1, sym::FireEnemyBulletChecked, 2},
      {"mode 0, heading left", 0, 300, 1, sym::FireEnemyBulletChecked, 2},
      {"mode 1", 1, 100, 1, sym::FireEnemyBulletBasic, 5},
      {"mode 2", 2, 100, 1, sym::FireEnemyBulletVariant5, 2},
      {"mode 2 without the byte", 2, 100, 0, sym::FireEnemyBulletVariant5, 2},
      {"mode 3", 3, 100, 1, sym::FireEnemyBulletChecked, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.mode, k.direction, k.state);
    SetChildWord(kHitPoints, 5);
    SetWord(sym::EmitterShotSpeed, 2);
    SetWord(sym::RandomSeed, kSeed);
    thrown.clear();
    ninth_arguments.clear();
    ClearCalls();
    // Fills the stack with leftovers, so that a word of mode 1's argument block that the burst
    // fails to clear does not happen to read as 0.
    DirtyStack();
    Call(sym::RicochetDroneBurst, ChildWork());

    EXPECT_EQ(Seed(), SeedAfter(kSeed, k.draws));
    EXPECT_EQ(ArgsOf(CallsOf(sym::PushSoundCommandB).at(0), 4), (std::vector<uint32_t>{5, 90, 40, 32}));
    // The first draw turns the first fragment aside: m from 0 to 6 gives -11 to -5, and 7 to 14
    // gives 4 to 11. Values near 0 are left out, so with the factor 4 it goes at least 16 units
    // off the drone's direction.
    const uint32_t m = (SeedAfter(kSeed, 1) >> 16) % 15;
    const int32_t spread = m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3;
    ASSERT_EQ(thrown.size(), 3u);
    struct Fragment {
      uint32_t kind;
      int32_t speed;
      uint32_t direction, delay, alpha;
    };
    // The second fragment follows the drone at half speed. The third picks one of 64 directions, 8
    // units apart, with the second draw.
    const Fragment fragments[3] = {
        {4, 6, k.direction + static_cast<uint32_t>(4 * spread), 0, 144},
        {0, 3, k.direction, 2, 80},
        {0, 20, ((SeedAfter(kSeed, 2) >> 16) & 63) * 8, 1, 64},
    };
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Fragment& f = fragments[i];
      const uint32_t r = thrown[i].record;
      EXPECT_EQ(thrown[i].kind, f.kind);
      EXPECT_EQ(thrown[i].layer, 124u);
      EXPECT_EQ(thrown[i].x, kStartX);
      EXPECT_EQ(Peek<uint32_t>(r + 100), 2u);
      EXPECT_EQ(Peek<int32_t>(r + 104), f.speed);
      EXPECT_EQ(Peek<uint32_t>(r + 108), f.direction);
      EXPECT_EQ(Peek<int32_t>(r + 40), f.speed * SineAt(f.direction + 128));
      EXPECT_EQ(Peek<int32_t>(r + 36), f.speed * SineAt(f.direction));
      EXPECT_EQ(Peek<uint32_t>(r + 112), f.delay);
      EXPECT_EQ(Peek<uint32_t>(r + 140), f.alpha);
    }
    // The burst works out the velocities itself, unlike the break-up, which calls this routine.
    EXPECT_TRUE(CallsOf(sym::SetVelocityFromAngle).empty());

    const auto shots = CallsOf(k.shot);
    // For mode 3 the routine named in the table is one that must not be called.
    ASSERT_EQ(shots.size(), k.mode == 3 ? 0u : 1u);
    if (k.mode == 3) continue;
    const auto& s = shots[0];
    if (k.mode == 0) {
      // The aim turns 20 units away from 256 on the drone's own side: 256 becomes 236 and 300
      // becomes 320.
      const uint32_t aim = k.direction <= 256 ? k.direction - 20 : k.direction + 20;
      EXPECT_EQ(ArgsOf(s, 7),
                (std::vector<uint32_t>{child(), 25, kStartX, kStartY, static_cast<uint32_t>(-24), aim, 1}));
    } else if (k.mode == 1) {
      // The order of the draws counts: the third sets the aim, 224 to 288 around 256; the fourth a
      // word of the block, 252 to 260; the fifth the argument from -2 to 2.
      const uint32_t q1 = (SeedAfter(kSeed, 3) >> 16) & 0xFFFF, q2 = (SeedAfter(kSeed, 4) >> 16) & 0xFFFF,
                     q3 = (SeedAfter(kSeed, 5) >> 16) & 0xFFFF;
      EXPECT_EQ(ArgsOf(s, 6),
                (std::vector<uint32_t>{child(), 144, kStartX, kStartY, q3 % 5 - 2, (224 + q1 % 65) & 511}));
      // The seventh argument is the address of an 18-word block, so its contents are compared
      // separately from the six plain values.
      const auto block = static_cast<uint32_t>(s.r[6]);
      const uint32_t words[18] = {0, 0, 1, 4, 4, 252 + q2 % 9, 0, 1, 16, 56, 56, 0, 0, 0, 0, 0, 0, 0};
      for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(Peek<uint32_t>(block + 4 * i), words[i]) << i;
      }
    } else {
      const bool held = k.state == 0;
      EXPECT_EQ(ArgsOf(s, 8),
                (std::vector<uint32_t>{child(), 25, kStartX, kStartY, static_cast<uint32_t>(held ? -17 : -6),
                                       k.direction, held ? 2u : 8u, static_cast<uint32_t>(-2)}));
      // Eight arguments travel in registers; the ninth goes over the stack and is therefore
      // recorded apart.
      EXPECT_EQ(ninth_arguments, std::vector<uint32_t>{0xFFFFFFFF});
    }
  }
}

// Without pool records the third fragment's draw is still made.
TEST_F(RicochetDroneTest, ABurstWithoutPoolRecordsStillDraws) {
  Init(0);
  // Set after Init, so only the burst finds the pool empty. Keeping the draws keeps the seed in
  // step whether or not fragments appear, and the shot is still fired.
  pool_full = true;
  SetWord(sym::RandomSeed, kSeed);
  ClearCalls();
  Call(sym::RicochetDroneBurst, ChildWork());
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2));
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 1u);
}

// The shadow every frame, the fade stepping up to 160; the glow and the
// body from the direction table only while the hide word is 0.
TEST_F(RicochetDroneTest, TheDrawShowsShadowGlowAndBody) {
  for (const uint32_t hidden : {0u, 1u}) {
    SCOPED_TRACE(hidden);
    Init(1);
    SetChildWord(kHidden, hidden);
    SetChildWord(kDirection, 100);  // table entry (104 >> 3) = 13
    SetChildWord(kFrame, 2);
    SetChildWord(kGlowSize, 5);
    // One step of 4 below the limit. The body's mode word carries 160, so the fade is raised
    // before the body is drawn.
    SetChildWord(kFade, 156);
    SetChildWord(kX, 0x400000);
    SetLayerOffset(0, 0x200000);
    Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * 13, 7);
    Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * 13 + 2, 1);
    sprites.clear();
    // The tally runs on across draws, so the check compares growth: one for each sprite, 1 when
    // hidden and 3 otherwise.
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Run(sym::RicochetDroneDraw);
    EXPECT_EQ(Work(kFade), 160u);
    ASSERT_EQ(sprites.size(), hidden ? 1u : 3u);
    // (0x40 + 0x20 - 160) * 240 / 2 / 160 = -48 pixels from column 160.
    EXPECT_EQ(sprites[0].id, 15721u);
    EXPECT_EQ(sprites[0].x, -48 * 0x10000 + 0xA00000 - 0x200000);
    EXPECT_EQ(sprites[0].y, kStartY - 0x200000);
    EXPECT_EQ(sprites[0].layer, 123u);
    EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u | 0x02060000u);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + (hidden ? 1 : 3));
    if (hidden) continue;
    EXPECT_EQ(sprites[1].id, 45194u);
    EXPECT_EQ(sprites[1].layer, 124u);
    EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | 0x0221FF00u);
    EXPECT_EQ(SpriteColour(sprites[1]), 0x108010u);
    EXPECT_EQ(sprites[2].id, 3085u + 3 * 3 + 2);
    EXPECT_EQ(sprites[2].x, 0x400000);
    EXPECT_EQ(sprites[2].layer, 125u);
    EXPECT_EQ(SpriteMode(sprites[2]), 0x11000000u | 0x04000000u | (160u << 8) | 0x02210000u);
    EXPECT_EQ(SpriteColour(sprites[2]), 0x408040u);
  }
}

// Both parts are needed when a drone is removed: the entry must stop taking hits as the object
// goes onto the list.
TEST_F(RicochetDroneTest, TheRemoveRoutineSwitchesTheEntryOffAndEnlists) {
  Init(1);
  Run(sym::RemoveWithEntryG);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_TRUE(Enlisted());
}

}  // namespace ricochet_drone_tests
}  // namespace orvane::module
