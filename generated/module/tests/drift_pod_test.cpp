/*
 * Runs the pod's set-up, update, hit handler, two motions, draw and release on a child of the
 * parent core, and reads back raw words of the object, its work area and its collision entry. Init
 * gives each case a fresh heap and sets the mode and player state before the set-up, which depends
 * on both. The motions shoot and choose speed and heading; the update then moves the pod by them,
 * tints and animates it, and answers the break-up signal. Breaking up and leaving the box both
 * enlist the pod and switch its entry off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/core_children_fixture.h"

namespace orvane::module {
namespace drift_pod_tests {

// Work-area offsets of the pod.
constexpr uint32_t kParentWork = 0, kObject = 4, kBaseX = 8, kBaseY = 12, kX = 16, kY = 20, kStepCountdown = 32,
                   kStepPeriod = 36, kFacing = 40, kSpeed = 44, kHeading = 48, kHold = 52, kKept = 56, kState = 80,
                   kShotCountdown = 84, kShotPeriod = 88, kFrameCountdown = 112, kFrame = 120, kCoin = 140,
                   kHitPoints = 164, kStartHitPoints = 168, kTint = 172, kHitFrames = 176, kSeen = 180,
                   kScrollIndex = 184, kEntry = 188;
// The parent core's words: its pending damage and hit, and the defeating
// hitter's four link words.
constexpr uint32_t kPendingDamage = 7644, kPendingHit = 7648, kLinkWords = 7700;
// Positions carry 16 fraction bits, so the pod starts at x 80, y 128.
constexpr int32_t kStartX = 0x500000, kStartY = 0x800000;
// The set-up copies this one direction into the facing, the heading and word 108, so a case that
// needs them apart writes them after Init.
constexpr int32_t kDirection = 100;

class DriftPodTest : public CoreChildTest {
 protected:
  // A pod spawned by the parent core on scroll layer 2 (index 1).
  void Init(uint32_t mode, uint8_t state = 1, int32_t direction = kDirection) {
    // The order matters: the heap, mode and player state must be in place before the set-up runs,
    // and the child's words must be written after MakeChild and before the set-up reads them.
    FreshHeap();
    SetMode(mode);
    SetPlayerState(state);
    MakeChild(kStartX, kStartY, 0, static_cast<uint32_t>(direction), 0x77);
    Poke<int32_t>(child() + 100, 2);
    // A marker in the motion slot. Modes 1 and 2 overwrite it with their own motion; modes 0 and 3
    // must leave it as it is.
    Poke<uint32_t>(child() + 72, 0x1234);
    Run(sym::DriftPodInit);
  }
  uint32_t Work(uint32_t offset) { return ChildWord(offset); }
  int32_t SWork(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  uint32_t Entry() { return Work(kEntry); }
  // Calls the handler directly with the work area as its last argument, the same address the
  // set-up stores in word 36 of the entry. The result is 1 while the pod lives on and 0 when the
  // hit broke it up.
  uint32_t Hit(int32_t damage) { return Call<uint32_t>(sym::DriftPodHit, HitOf(damage), 0u, ChildWork()); }
  // The first word decides between linking alone and linking with an effect; the other three are
  // markers that must arrive in the link call unchanged and in this order.
  void SetLinkWords(uint32_t word_20) {
    const uint32_t words[4] = {word_20, 0x5000, 0xC, 0xD};
    for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(parent_work() + kLinkWords + 4 * i, words[i]);
  }
};

struct ModeRow {
  uint32_t mode;
  uint8_t state;
  int32_t hit_points, shot_countdown, shot_period;
  // False where the set-up leaves the object's motion word alone; the motion named in such a row
  // is then not compared.
  bool own_motion;
  CodeSymbol motion;
};

TEST_F(DriftPodTest, SetsUpByTheMode) {
  const ModeRow rows[] = {
      {0, 1, 0, 0, 0, false, sym::DriftPodMotionA},   {1, 0, 1024, 8, 2, true, sym::DriftPodMotionA},
      {2, 1, 1024, 8, 2, true, sym::DriftPodMotionB}, {2, 0, 1024, 8, 6, true, sym::DriftPodMotionB},
      {3, 1, 0, 0, 0, false, sym::DriftPodMotionA},
  };
  for (const ModeRow& k : rows) {
    SCOPED_TRACE(k.mode * 10 + k.state);
    // Reset for each row, because the set-up draws once and the expected coin is worked out from
    // one step after kSeed.
    SetWord(sym::RandomSeed, kSeed);
    entries.clear();
    Init(k.mode, k.state);
    EXPECT_EQ(ObjectWord(2320), 0xFEDCBA98u);
    EXPECT_EQ(Work(kObject), child());
    EXPECT_EQ(Work(kParentWork), parent_work());
    EXPECT_EQ(ObjectWord(12), 0u);
    EXPECT_EQ(ObjectWord(168), 123u);
    EXPECT_EQ(SWork(kX), kStartX);
    EXPECT_EQ(SWork(kY), kStartY);
    // The index is the scroll layer less one: layer 2 gives 1.
    EXPECT_EQ(Work(kScrollIndex), 1u);
    for (uint32_t w : {kFacing, kHeading, 108u}) {
      EXPECT_EQ(SWork(w), kDirection) << w;
    }
    EXPECT_EQ(Work(kKept), 0x77u);
    EXPECT_EQ(Work(kSpeed), 0u);
    EXPECT_EQ(Work(kStepCountdown), 1u);
    EXPECT_EQ(Work(kStepPeriod), 1u);
    EXPECT_EQ(Work(76), 256u);
    EXPECT_EQ(Work(116), 2u);
    EXPECT_EQ(Work(128), 2u);
    EXPECT_EQ(Work(148), 16u);
    EXPECT_EQ(Work(152), 3u);
    // One inline draw: 0 to 2 from the seed's upper half.
    EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
    EXPECT_EQ(Work(kCoin), (SeedAfter(kSeed, 1) >> 16) % 3);

    EXPECT_EQ(SWork(kHitPoints), k.hit_points);
    // The full amount is kept beside the current one, and both start equal.
    EXPECT_EQ(SWork(kStartHitPoints), k.hit_points);
    EXPECT_EQ(SWork(kShotCountdown), k.shot_countdown);
    EXPECT_EQ(SWork(kShotPeriod), k.shot_period);
    // Only the motion depends on the mode here; the update, draw and release checked below are
    // installed in every row.
    EXPECT_EQ(ObjectWord(72), k.own_motion ? Addr(k.motion) : 0x1234u);

    // One node of kind 0, 18 each way, following the pod.
    ASSERT_EQ(entries.size(), 1u);
    const uint32_t entry = Entry();
    EXPECT_EQ(entry, entries[0]);
    EXPECT_EQ(Peek<uint32_t>(entry + 16), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::DriftPodHit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), ChildWork());
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 28), 1u);
    for (uint32_t w = 32; w <= 44; w += 4) {
      // The four words from 32 to 44 are the node's reach to each side.
      EXPECT_EQ(Peek<uint32_t>(Node(0) + w), 18u);
    }
    // The node holds the address of the pod's x, not a copy, so it follows the pod without being
    // rewritten.
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 60), ChildWork() + kX);
    EXPECT_EQ(ObjectWord(64), Addr(sym::DriftPodUpdate));
    EXPECT_EQ(ObjectWord(68), Addr(sym::DriftPodDraw));
    EXPECT_EQ(ObjectWord(84), Addr(sym::ReleaseListedEntryE));
  }
}

// No work area: the pod is enlisted and nothing is installed. A full
// collision list, or an entry without nodes: the pod lives on, writing into
// no node, and its update, release and break-up find no entry to touch.
TEST_F(DriftPodTest, ASetUpWithoutWorkEntryOrNodesWritesNothingItCannot) {
  MakeChild(kStartX, kStartY, 0, kDirection, 0);
  // With this heap the set-up gets no work area. It must give up before it registers a collision
  // entry, hence the empty list below.
  FreshHeap(1);
  Run(sym::DriftPodInit);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ObjectWord(64), 0u);
  EXPECT_TRUE(entries.empty());

  // From here no entry can be registered, so the work area keeps a zero entry address. The update,
  // the release and the break-up each have to test for it before they write through it.
  entries_left = 0;
  Init(1);
  EXPECT_EQ(Entry(), 0u);
  EXPECT_EQ(ObjectWord(64), Addr(sym::DriftPodUpdate));
  Run(sym::DriftPodUpdate);
  EXPECT_EQ(Work(kTint), 0x808080u);
  Run(sym::ReleaseListedEntryE);
  EXPECT_EQ(ReleaseCount(), 0u);
  SetWord(sym::BreakUpSignal, 2);
  Run(sym::DriftPodUpdate);
  EXPECT_TRUE(Enlisted());

  SetWord(sym::BreakUpSignal, 0);
  // Forty bytes hold the entry up to word 36, where the handler's argument goes; there are no
  // nodes behind it. The handler is still filled in, while word 28 stays zero.
  const uint32_t bare = Alloc(40);
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [bare](PPCContext& ctx, uint8_t*) { ctx.r3 = bare; });
  Init(1);
  EXPECT_EQ(Entry(), bare);
  EXPECT_EQ(Peek<uint32_t>(bare + 32), Addr(sym::DriftPodHit));
  EXPECT_EQ(Peek<uint32_t>(bare + 28), 0u);
  Run(sym::DriftPodUpdate);
  EXPECT_EQ(Work(kTint), 0x808080u);
}

// The tint of a frame: a hit flashes on every second frame with a hit; low
// hit points blink on two frames of sixteen. The node's flags are taken.
TEST_F(DriftPodTest, TheUpdateTintsByHitsAndHitPoints) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t hit_frames, hit_points;
    uint32_t counter, tint;
    // The count goes up on each frame with a hit, and its value before that picks the tint: 0 and
    // 2 flash, 1 does not.
    int32_t hit_frames_after;
  };
  // The kinds 0x1, 0x20 and 0x800 count as hits and 0x40 does not. Low means under a quarter of
  // 1024, so 255 blinks and 256 does not, though the last row's counter of 0 is a blink frame. Of
  // the counter the low four bits matter: 0x10 gives 0 and blinks, 2 does not.
  const Case cases[] = {
      {"first frame with a hit", 0x1, 0, 1024, 0, 0xC0C000, 1},
      {"second frame with a hit", 0x20, 1, 1024, 0, 0x808080, 2},
      {"a hit of the high kinds", 0x800, 2, 1024, 0, 0xC0C000, 3},
      {"flags outside the hit kinds", 0x40, 0, 1024, 0, 0x808080, 0},
      {"low hit points, blink frame", 0, 0, 255, 0x10, 0xFF1010, 0},
      {"low hit points, other frame", 0, 0, 255, 0x2, 0x808080, 0},
      {"a quarter exactly", 0, 0, 256, 0, 0x808080, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    Poke<uint32_t>(Node(0) + 20, k.flags);
    SetChildWord(kHitFrames, static_cast<uint32_t>(k.hit_frames));
    SetChildWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWord(sym::StageFrameCounter, k.counter);
    Run(sym::DriftPodUpdate);
    EXPECT_EQ(Work(kTint), k.tint);
    EXPECT_EQ(SWork(kHitFrames), k.hit_frames_after);
    // The flags are cleared once read; left standing, they would count as a new hit on the next
    // update.
    EXPECT_EQ(Peek<uint32_t>(Node(0) + 20), 0u);
  }
}

// Along the heading at the speed, and with the layer's scroll step twice:
// once into the base point, once into x, neither while paused.
TEST_F(DriftPodTest, TheUpdateMovesAlongTheHeadingAndWithTheScroll) {
  for (const uint32_t paused : {0u, 1u}) {
    SCOPED_TRACE(paused);
    Init(1);
    // 640 is a full turn of 512 plus 128. For the pod, x takes the sine entry at the heading and y
    // the one 128 further on, so entries 128 and 256 apply.
    SetChildWord(kHeading, 128 + 512);
    SetChildWord(kSpeed, 2);
    // The base starts away from x, so a step added to the wrong one of the two would show.
    SetChildWord(kBaseX, 0x1000);
    SetWord(sym::LayerStepCopy, 0x300, 1);
    SetWord(sym::ModulePauseWord, paused);
    Run(sym::DriftPodUpdate);
    // A pause takes away the scroll step alone; the pod still flies along its heading.
    const int32_t step = paused ? 0 : 0x300;
    EXPECT_EQ(SWork(kX), kStartX + 2 * SineAt(128) + step);
    EXPECT_EQ(SWork(kY), kStartY + 2 * SineAt(256));
    EXPECT_EQ(SWork(kBaseX), 0x1000 + step);
  }
}

// The box is 32 wider than the screen on each side, with the layer's
// horizontal offset; only a pod that has been inside leaves it.
TEST_F(DriftPodTest, APodLeavesOnlyOnceItHasBeenInsideTheBox) {
  struct Case {
    const char* name;
    int32_t x, y, offset;
    uint32_t seen;
    bool enlisted;
    uint32_t seen_after;
  };
  // The layer offset is added to x before the test. For the left row 16 - 96 = -80, beyond the
  // edge at -32; for the right row 311 + 1 = 312, which is already outside. Likewise y -32 is out,
  // while one unit short of 352 is still in.
  const Case cases[] = {
      {"inside", kStartX, kStartY, 0, 0, false, 1},
      {"far off, never inside", 0x8000000, kStartY, 0, 0, false, 0},
      {"off after being inside", 0x8000000, kStartY, 0, 1, true, 1},
      {"top edge", kStartX, -0x200000, 0, 1, true, 1},
      {"bottom just inside", kStartX, 0x1600000 - 1, 0, 1, false, 1},
      {"left of the box by the layer offset", 0x100000, kStartY, -0x600000, 1, true, 1},
      {"right edge", 0x1380000 - 0x10000, kStartY, 0x10000, 1, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    Poke<uint32_t>(child() + 112, 0);
    SetChildWord(kX, static_cast<uint32_t>(k.x));
    SetChildWord(kY, static_cast<uint32_t>(k.y));
    SetChildWord(kSeen, k.seen);
    SetLayerOffset(1, k.offset);
    Run(sym::DriftPodUpdate);
    EXPECT_EQ(Enlisted(), k.enlisted);
    // The entry goes off in the same update that enlists the pod, so it takes no further hits
    // while it waits to be removed.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), k.enlisted ? 0u : 1u);
    EXPECT_EQ(Work(kSeen), k.seen_after);
  }
}

TEST_F(DriftPodTest, EachOfTheEightFramesShowsForThreeUpdates) {
  Init(1);
  for (int update = 1; update <= 25; ++update) {
    Run(sym::DriftPodUpdate);
    // The countdown starts at 0, so the first update already steps to frame 1. Updates 1 to 3 show
    // 1, updates 22 to 24 show 0 again, and update 25 steps back to 1.
    EXPECT_EQ(SWork(kFrame), (update + 2) / 3 % 8) << update;
  }
  // Update 25 has just stepped, so the full wait of two more updates is loaded again.
  EXPECT_EQ(SWork(kFrameCountdown), 2);
}

// The break-up: the sound, four particles and the linked piece one layer
// up, then the flying piece with an inline draw; signal 1 links the piece
// to the hitter and, without the hitter's word, marks the spot.
TEST_F(DriftPodTest, TheBreakUpSignalBreaksThePodUp) {
  struct Case {
    const char* name;
    uint32_t signal, word_20;
    int32_t override_172;
    bool parent_gone;
    bool linked, effect;
    // Without an override this is the pod's own 123 plus the 4 poked below, 127. An override of 50
    // replaces both and adds its own 3, giving 53.
    uint32_t base;  // the break-up's layer base
  };
  const Case cases[] = {
      {"signal 1 without a hitter word", 1, 0, -1, false, true, true, 127},
      {"signal 1 with a hitter word", 1, 9, 50, false, true, false, 53},
      {"signal 2", 2, 0, -1, false, false, false, 127},
      {"signal 1, the core gone", 1, 0, -1, true, false, false, 127},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    RestoreParent();
    Poke<int32_t>(child() + 184, 4);
    Poke<int32_t>(child() + 172, k.override_172);
    Poke<int32_t>(child() + 188, 3);
    SetLinkWords(k.word_20);
    // The link words are written before the core goes. With signal 1 standing as well, the pod's
    // check for its core is all that can stop the link and the effect in this row.
    if (k.parent_gone) LoseParent(ParentGone::kFreed);
    SetWord(sym::BreakUpSignal, k.signal);
    // Set after Init, whose own draw would otherwise shift the value expected for the piece.
    SetWord(sym::RandomSeed, kSeed);
    thrown.clear();
    ClearCalls();
    Run(sym::DriftPodUpdate);

    const auto sound = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(ArgsOf(sound[0], 4), (std::vector<uint32_t>{5, 93, 40, 32}));
    const auto particles = CallsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(particles.size(), 4u);
    for (const auto& p : particles) {
      EXPECT_EQ(p.r[0], 0u);
      // The particles lie one above the base and both pieces two above: 128 and 129 for a base of
      // 127.
      EXPECT_EQ(p.r[1], k.base + 1);
    }
    ASSERT_EQ(thrown.size(), 2u);
    for (const Thrown& t : thrown) {
      EXPECT_EQ(t.kind, 5u);
      EXPECT_EQ(t.layer, k.base + 2);
      EXPECT_EQ(t.x, kStartX);
      EXPECT_EQ(t.y, kStartY);
    }
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), k.linked ? 1u : 0u);
    if (k.linked) {
      // The first piece thrown is the one linked; the second, read below, flies off.
      EXPECT_EQ(ArgsOf(target[0], 6), (std::vector<uint32_t>{thrown[0].record, 0, k.word_20, 0x5000, 0xC, 0xD}));
    }
    const uint32_t piece = thrown[1].record;
    // Six bits of the draw times 8 give 64 headings from 0 to 504, spread evenly over the turn of
    // 512.
    const uint32_t a = ((SeedAfter(kSeed, 1) >> 16) & 63) * 8;
    EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
    EXPECT_EQ(Peek<uint32_t>(piece + 104), 12u);
    EXPECT_EQ(Peek<uint32_t>(piece + 108), a);
    // The velocity is the speed of 12 times the sine entry, 128 entries on for word 40 and at the
    // heading itself for word 36.
    EXPECT_EQ(Peek<int32_t>(piece + 40), 12 * SineAt(a + 128));
    EXPECT_EQ(Peek<int32_t>(piece + 36), 12 * SineAt(a));
    EXPECT_EQ(Peek<uint32_t>(piece + 140), 96u);
    EXPECT_EQ(Peek<uint32_t>(piece + 112), 2u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.effect ? 1u : 0u);
    // The creation words keep what the last creation wrote. The effect comes last, so it leaves
    // 140 and 0; without it the flying piece's layer and kind remain.
    EXPECT_EQ(WordAt(sym::CreationWords, 3), k.effect ? 140u : k.base + 2);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), k.effect ? 0u : 5u);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  }
  SetWord(sym::BreakUpSignal, 0);
}

// Without pool records the target link is still asked for and the seed
// still advances; the piece is not touched.
TEST_F(DriftPodTest, ABreakUpWithoutPoolRecordsStillDraws) {
  Init(1);
  SetLinkWords(0);
  // Spawning now yields a zero record. The break-up passes that zero on to the link call but must
  // not write the piece's speed and heading through it.
  pool_full = true;
  SetWord(sym::BreakUpSignal, 1);
  SetWord(sym::RandomSeed, kSeed);
  ClearCalls();
  Run(sym::DriftPodUpdate);
  SetWord(sym::BreakUpSignal, 0);
  ASSERT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
  EXPECT_TRUE(Enlisted());
}

// Every hit counts on the parent core while the pod has hit points and the
// core is there; the hit that ends them breaks the pod up.
TEST_F(DriftPodTest, HitsCountOnTheParentAndTheLastOneBreaksThePodUp) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t hit_points, damage;
    bool parent_gone;
    uint32_t result;
    int32_t hit_points_after, parent_total;
  };
  // A pod without hit points ignores the hit altogether. With the core gone the pod still loses
  // its own points, 1024 to 1000, but the core's total stays at 100.
  const Case cases[] = {
      {"no hit points in mode 0", 0, 0, 24, false, 1, 0, 100},
      {"a hit that leaves some", 1, 1024, 24, false, 1, 1000, 124},
      {"from 10 to -5", 1, 10, 15, false, 0, -5, 115},
      {"exactly used up", 1, 15, 15, false, 0, 0, 115},
      {"the core gone", 1, 1024, 24, true, 1, 1000, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.mode);
    RestoreParent();
    if (k.parent_gone) LoseParent(ParentGone::kOtherWorkArea);
    if (k.mode != 0) SetChildWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    // A total that is not zero shows that damage is added to what is already pending: 100 + 24 =
    // 124.
    Poke<int32_t>(parent_work() + kPendingDamage, 100);
    std::memset(HostOf(parent_work() + kPendingHit), 0, 32);
    ClearCalls();
    EXPECT_EQ(Hit(k.damage), k.result);
    EXPECT_EQ(SWork(kHitPoints), k.hit_points_after);
    EXPECT_EQ(Peek<int32_t>(parent_work() + kPendingDamage), k.parent_total);
    // Each row's damage is above zero, so a total still at 100 means that nothing was passed on
    // and the hit record must have stayed zero.
    const bool forwarded = k.parent_total != 100;
    EXPECT_EQ(Peek<uint32_t>(parent_work() + kPendingHit + 4), forwarded ? static_cast<uint32_t>(k.damage) : 0u);
    EXPECT_EQ(Peek<uint32_t>(parent_work() + kPendingHit + 28), forwarded ? 5u : 0u);
    EXPECT_EQ(Enlisted(), k.result == 0);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), k.result == 0 ? 1u : 0u);
  }
}

// The first shot on the 9th run, then every 3rd (every 7th in mode 2 when
// the player-state byte was clear at the set-up); the countdown also runs
// when no shot can be fired.
TEST_F(DriftPodTest, TheMotionsShootAtTheirRhythm) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t state;
    uint32_t no_fire;
    CodeSymbol motion, shot;
    std::vector<int> runs;
  };
  // The set-up loads a countdown of 8, so eight runs count down and the ninth shoots. Each shot
  // reloads the period: 2 gives every third run, 6 every seventh.
  const Case cases[] = {
      {"mode 1", 1, 1, 0, sym::DriftPodMotionA, sym::AllocBullet, {9, 12, 15}},
      {"mode 1, no fire", 1, 1, 5, sym::DriftPodMotionA, sym::AllocBullet, {}},
      {"mode 2", 2, 1, 0, sym::DriftPodMotionB, sym::FireEnemyBullet, {9, 12, 15}},
      {"mode 2 held", 2, 0, 0, sym::DriftPodMotionB, sym::FireEnemyBulletChecked, {9, 16}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(k.mode, k.state);
    SetChildWord(kY, 0xB00000);
    // The timer holds back the shot but not the rhythm: the countdown must end at the same 0 as in
    // the row that fires.
    SetWord(sym::NoFireTimer, k.no_fire);
    std::vector<int> runs;
    for (int run = 1; run <= 17; ++run) {
      const size_t before = CallsOf(k.shot).size();
      Run(k.motion);
      if (CallsOf(k.shot).size() != before) runs.push_back(run);
    }
    EXPECT_EQ(runs, k.runs);
    // With period 2 the shot on run 15 reloads 2, and runs 16 and 17 bring it to 0. With period 6
    // the shot on run 16 reloads 6, and run 17 leaves 5.
    EXPECT_EQ(SWork(kShotCountdown), k.mode == 2 && k.state == 0 ? 5 : 0);
    // Still in state 0: the speed rises by one every second run.
    EXPECT_EQ(SWork(kSpeed), 8);
  }
  SetWord(sym::NoFireTimer, 0);
}

TEST_F(DriftPodTest, TheShotsCarryTheirKindsSpeedsAndFacing) {
  Init(1);
  SetChildWord(kY, 0xB00000);
  // Wider than 16 bits on purpose: the bullet gets the low half, 0x2345.
  SetChildWord(kFacing, 0x12345);
  SetChildWord(kShotCountdown, 0);
  // The template is copied into the bullet allocated, so the allocator has to return an address
  // for the copy to be seen.
  RegisterRoutine(ThisImage(), sym::AllocBullet, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0x9000; });
  // Fills the stack with leftovers first, so the zeros expected in the block after its first word
  // must have been written by the motion.
  DirtyStack();
  Run(sym::DriftPodMotionA);
  const auto bullet = CallsOf(sym::AllocBullet);
  ASSERT_EQ(bullet.size(), 1u);
  EXPECT_EQ(ArgsOf(bullet[0], 5), (std::vector<uint32_t>{30, kStartX, 0xB00000, 8, 0x2345}));
  const auto copy = CallsOf(sym::CopyBulletTemplate);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].r[0], 0x9000u);
  const auto block = static_cast<uint32_t>(copy[0].r[1]);
  EXPECT_EQ(Peek<uint32_t>(block), child());
  for (uint32_t i = 4; i < 72; i += 4) {
    EXPECT_EQ(Peek<uint32_t>(block + i), 0u) << i;
  }

  // Below y 160 only the player-state byte lets mode 1 shoot.
  SetPlayerState(0);
  // This is y 159, just past the limit, with the countdown due. The count of allocations must stay
  // at the one shot from before.
  SetChildWord(kY, 0x9F0000);
  SetChildWord(kShotCountdown, 0);
  Run(sym::DriftPodMotionA);
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 1u);

  for (const uint8_t state : {uint8_t{1}, uint8_t{0}}) {
    Init(2, 1);
    // Changed after the set-up: the byte at the moment of firing picks the routine, while the
    // period was settled by the byte at the set-up. The pod stands at y 128 here and still shoots,
    // so the limit of mode 1 does not apply.
    SetPlayerState(state);
    SetChildWord(kFacing, 300);
    SetChildWord(kShotCountdown, 0);
    ClearCalls();
    ninth_arguments.clear();
    Run(sym::DriftPodMotionB);
    if (state) {
      const auto shot = CallsOf(sym::FireEnemyBullet);
      ASSERT_EQ(shot.size(), 1u);
      EXPECT_EQ(ArgsOf(shot[0], 8), (std::vector<uint32_t>{child(), 35, kStartX, kStartY, 12, 300, 1, 48}));
      // The first eight integer arguments travel in registers; the ninth goes over the stack and
      // is recorded separately.
      EXPECT_EQ(ninth_arguments, std::vector<uint32_t>{0});
    } else {
      const auto shot = CallsOf(sym::FireEnemyBulletChecked);
      ASSERT_EQ(shot.size(), 1u);
      EXPECT_EQ(ArgsOf(shot[0], 7),
                (std::vector<uint32_t>{child(), 35, kStartX, kStartY, static_cast<uint32_t>(-23), 300, 0}));
    }
  }
}

// The wander cycle of states 1 to 3: choose a target, slow down toward it,
// hold 64 runs, choose again.
TEST_F(DriftPodTest, TheWanderStatesCycle) {
  struct Case {
    const char* name;
    int32_t state, hold, speed, countdown;
    int32_t state_after, hold_after, speed_after;
  };
  // State 1 counts its hold to 0 and chooses on the run after that. State 2 takes one off the
  // speed when the step countdown is at 0, and on reaching 3 loads the hold of 64 for state 3.
  // State 3 returns to state 1 on the very run its hold reaches 0. State 4 leaves all three values
  // alone.
  const Case cases[] = {
      {"holding before a choice", 1, 5, 7, 3, 1, 4, 7}, {"the hold's last run", 1, 1, 7, 3, 1, 0, 7},
      {"slowing, not yet due", 2, 0, 10, 1, 2, 0, 10},  {"slowing", 2, 0, 10, 0, 2, 0, 9},
      {"slowed down to 3", 2, 0, 4, 0, 3, 64, 3},       {"holding", 3, 10, 3, 0, 3, 9, 3},
      {"the hold ends", 3, 1, 3, 0, 1, 0, 3},           {"past the cycle", 4, 10, 3, 0, 4, 10, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(1);
    SetChildWord(kState, static_cast<uint32_t>(k.state));
    SetChildWord(kHold, static_cast<uint32_t>(k.hold));
    SetChildWord(kSpeed, static_cast<uint32_t>(k.speed));
    SetChildWord(kStepCountdown, static_cast<uint32_t>(k.countdown));
    SetChildWord(kStepPeriod, 2);
    Run(sym::DriftPodMotionA);
    EXPECT_EQ(SWork(kState), k.state_after);
    EXPECT_EQ(SWork(kHold), k.hold_after);
    EXPECT_EQ(SWork(kSpeed), k.speed_after);
  }

  // A choice: two draws of 0 to 10 around the base point.
  Init(1);
  SetChildWord(kState, 1);
  // A hold of 0 makes this run the one that chooses.
  SetChildWord(kHold, 0);
  SetChildWord(kBaseX, 0x400000);
  SetChildWord(kBaseY, 0x300000);
  SetWord(sym::RandomSeed, kSeed);
  Run(sym::DriftPodMotionA);
  // A draw of 0 to 10 less 5 gives -5 to 5, in steps of 0x80000 or 8 pixels, so the target lies at
  // most 40 pixels from the base on each axis.
  const int32_t dx = static_cast<int32_t>((SeedAfter(kSeed, 1) >> 16) % 11) - 5;
  const int32_t dy = static_cast<int32_t>((SeedAfter(kSeed, 2) >> 16) % 11) - 5;
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2));
  // Words 24 and 28 keep the offset from the base, not the target itself, so the base can go on
  // scrolling.
  EXPECT_EQ(SWork(24), dx * 0x80000);
  EXPECT_EQ(SWork(28), dy * 0x80000);
  EXPECT_EQ(SWork(kState), 2);
  // The heading runs from the pod's position to the target, base plus offset.
  EXPECT_EQ(Work(kHeading),
            Call<uint32_t>(sym::AngleStep, 0x400000 + dx * 0x80000, 0x300000 + dy * 0x80000, kStartX, kStartY));
  EXPECT_EQ(SWork(kStepPeriod), 2);
  EXPECT_EQ(SWork(kSpeed), 32);
  EXPECT_EQ(SWork(kStepCountdown), 2);
}

// 32 facings drawn from 16, the left half mirrored; the glow on top.
TEST_F(DriftPodTest, TheDrawMirrorsTheLeftFacings) {
  struct Case {
    int32_t facing, frame;
    uint32_t k;
    bool mirrored;
  };
  // The facing is rounded to sixteenths: 247 + 8 = 255 gives 15 and 248 + 8 = 256 gives 16. Facing
  // 264 gives 17, which is drawn as 32 - 17 = 15, mirrored.
  const Case cases[] = {{0, 0, 0, false}, {247, 3, 15, false}, {248, 2, 16, true}, {264, 7, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    Init(1);
    Poke<int32_t>(child() + 184, 4);
    SetChildWord(kFacing, static_cast<uint32_t>(c.facing));
    SetChildWord(kFrame, static_cast<uint32_t>(c.frame));
    // Eight frames lie together for each facing. Facing 247 with frame 3 gives 8 * 15 + 3 = 123,
    // so sprite 17823, and the same index finds its pair of offset bytes.
    const uint32_t i = 8 * c.k + static_cast<uint32_t>(c.frame);
    Poke<int8_t>(Addr(sym::DriftPodDrawOffsets) + 2 * i, 3);
    Poke<int8_t>(Addr(sym::DriftPodDrawOffsets) + 2 * i + 1, -2);
    sprites.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Run(sym::DriftPodDraw);
    ASSERT_EQ(sprites.size(), 2u);
    // Mirroring turns the sideways offset round as well, 3 to -3, while the vertical one stays -2.
    const int32_t x = kStartX + (c.mirrored ? -3 : 3) * 0x10000, y = kStartY - 2 * 0x10000;
    EXPECT_EQ(sprites[0].id, 17700 + i);
    EXPECT_EQ(sprites[1].id, 412u);
    for (const Sprite& s : sprites) {
      EXPECT_EQ(s.x, x);
      EXPECT_EQ(s.y, y);
      EXPECT_EQ(s.layer, 127u);
    }
    EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u | (c.mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | 0x2218000u);
    EXPECT_EQ(SpriteColour(sprites[1]), 0x804010u);
    // Two sprites are drawn but the tally rises by one.
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 1);
  }
}

// The release hands the entry to the queue; with the queue full the entry
// is switched off all the same, so no hit reaches a freed pod.
TEST_F(DriftPodTest, TheReleaseQueuesTheEntryOrSwitchesItOff) {
  struct Case {
    uint32_t count;
    bool queued;
  };
  // The queue holds 3000 entries: at 2999 the last place is filled, and at 3000 the count must not
  // move.
  for (const Case& k : {Case{0, true}, Case{2999, true}, Case{3000, false}}) {
    SCOPED_TRACE(k.count);
    Init(1);
    SetReleaseCount(k.count);
    Run(sym::ReleaseListedEntryE);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    EXPECT_EQ(ReleaseCount(), k.queued ? k.count + 1 : k.count);
    if (k.queued) {
      // The entry goes into the place given by the count before it was raised.
      EXPECT_EQ(Released(k.count), Entry());
    }
  }
  // The same body serves the second address.
  Init(1);
  SetReleaseCount(0);
  Call(sym::WaypointGunshipRelease, child());
  EXPECT_EQ(Released(0), Entry());
}

}  // namespace drift_pod_tests
}  // namespace orvane::module
