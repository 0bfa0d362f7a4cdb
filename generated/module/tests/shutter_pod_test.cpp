// The shutter pod: its init by mode and facing with the mends for a short
// node chain and a full collision list, the volley programmes (timing,
// shots, the kind-146 block, the end of the immunity), its hit routine with
// the core's damage words, its break-up with the seed, its update and its
// draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/core_escorts_fixture.h"

namespace orvane::module::shutter_pod_tests {
namespace {

// Runs the shutter pod's routines in guest memory and checks the words they leave behind and the
// calls they make. The constants are byte offsets into the pod's work block, whose address is read
// from the object once the init has run. The tests then either step the installed volley routine
// frame by frame or call the hit, break-up, update and draw routines directly. Recorders such as
// blocks_, pieces_ and drawn_ keep growing, so a test that counts them row by row clears them
// first. Values a test wants to force into the work block are written after Init, since each Init
// sets up the block anew.
constexpr uint32_t kForm = 12, kX = 16, kY = 20, kFrame = 40, kFrameCountdown = 44, kFrameReload = 48, kSpeed = 56,
                   kDir = 60, kPauseReload = 68, kVolleyCountdown = 72, kVolleyReload = 76, kVolleysLeft = 80,
                   kVolleys = 84, kBursts = 96, kSpreadSpeed = 104, kSweep = 108, kSweepStart = 112, kSweepStep = 116,
                   kDone = 120, kLineSpeed = 128, kHealth = 140, kStartHealth = 144, kPhase = 152, kEntry = 164,
                   kTint = 168, kImmune = 176, kFacing = 180, kFadeIn = 184;

// The pod stands at (100, 100) pixels and its parent's words say (50, 60), so a check on an aim's
// start point can tell which of the two was used.
class PodTest : public CoreEscortTest {
 protected:
  PodTest() {
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 100 * kPx);
    SetSpawnWord(132, 9);
    SetSpawnWord(136, 1);
    SetSpawnWord(140, parent_);
    SetSpawnWord(144, 30);
    SetParentWord(8, static_cast<uint32_t>(50 * kPx));
    SetParentWord(12, static_cast<uint32_t>(60 * kPx));
    // The stub copies the block at the moment of the call, so the checks don't depend on what the
    // guest memory behind r9 holds later. The bytes are kept in guest order; only speed and
    // direction come from registers and are ready to compare.
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic, [this](PPCContext& c, uint8_t*) {
      Block b{};
      std::memcpy(b.words, HostOf(static_cast<uint32_t>(c.r9)), sizeof(b.words));
      b.speed = static_cast<int32_t>(c.r7);
      b.direction = static_cast<int32_t>(c.r8);
      blocks_.push_back(b);
    });
  }
  // The mode and facing must be in place before the init routine runs, because it reads them. The
  // routine slot at offset 72 is zeroed first, so that a mode which installs nothing is seen as 0
  // and not as the routine of an earlier Init. work_ is read last, as the block belongs to the
  // latest init.
  void Init(uint32_t mode, bool state_byte, int32_t facing = 1) {
    SetMode(mode, state_byte);
    SetSpawnWord(136, static_cast<uint32_t>(facing));
    FreeHeaps();
    Poke<uint32_t>(object_ + 72, 0);
    Call(sym::ShutterPodInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // The volley routine the init installed, one frame.
  void Volley() {
    // The slot is read again on each frame, so a routine that replaced itself would be followed.
    // It needs an Init with a mode from 0 to 2 first: mode 3 leaves the slot at 0.
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(object_ + 72), object_);
  }
  // Swaps the bytes because the recorded words are still big-endian. It looks at the last recorded
  // block, so blocks_ must not be empty.
  uint32_t Word32(uint32_t i) const { return __builtin_bswap32(blocks_.back().words[i]); }

  struct Block {
    uint32_t words[18];
    int32_t speed, direction;
  };
  std::vector<Block> blocks_;
};

// One expected programme. The volley value is expected in both the countdown and its reload, and
// the same holds for health, sweep start and frame period.
struct InitRow {
  uint32_t mode;
  bool state_byte;
  int32_t facing;
  int32_t health, pause, volley, volleys, bursts, sweep_start, sweep_step, frame_period;
  uint32_t immune;
  CodeSymbol volley_routine;
};

// Angles run over 512 steps, and a sweep starts one step short of 0 on the side it comes from.
// With facing 1 that is 31 * 16 = 496 and step 16, so the next angle is (496 + 16) & 511 = 0; with
// facing -1 it is 16 and step -16, which also leads to 0. The finer sweep of mode 2 without the
// state byte does the same from 508 or 4.
TEST_F(PodTest, InitSetsUpTheProgrammeOfTheMode) {
  // The init's own address serves as a marker for "no routine installed"; the check on the slot
  // turns it into 0.
  const CodeSymbol none = sym::ShutterPodInit;
  for (const InitRow& row : {
           InitRow{0, true, 1, 256, 40, 1, 5, 1, 31 * 16, 16, 0, 0, sym::ShutterPodVolleyA},
           InitRow{1, true, -1, 128, 44, 1, 9, 2, 16, -16, 1, 1, sym::ShutterPodVolleyB},
           InitRow{2, true, 1, 128, 24, 1, 11, 3, 31 * 16, 16, 1, 1, sym::ShutterPodVolleyC},
           InitRow{2, false, 1, 128, 24, 6, 4, 3, 127 * 4, 4, 1, 1, sym::ShutterPodVolleyC},
           InitRow{2, false, -1, 128, 24, 6, 4, 3, 4, -4, 1, 1, sym::ShutterPodVolleyC},
           InitRow{3, true, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, none},
       }) {
    // Gives each row its own number in a failure message: mode 2 without the state byte and with
    // facing -1 shows as 120.
    SCOPED_TRACE(row.mode * 10 + row.state_byte + 100 * (row.facing < 0));
    entries_.clear();
    ClearCalls();
    aim_ = 222;
    Init(row.mode, row.state_byte, row.facing);
    EXPECT_EQ(WorkWord(0), parent_work_);
    EXPECT_EQ(WorkWord(4), parent_);
    EXPECT_EQ(Work(8), 9);
    EXPECT_EQ(Work(kFacing), row.facing);
    EXPECT_EQ(Work(kHealth), row.health);
    EXPECT_EQ(Work(kStartHealth), row.health);
    EXPECT_EQ(WorkWord(kImmune), row.immune);
    EXPECT_EQ(Work(kPauseReload), row.pause);
    EXPECT_EQ(Work(kVolleyCountdown), row.volley);
    EXPECT_EQ(Work(kVolleyReload), row.volley);
    EXPECT_EQ(Work(kVolleys), row.volleys);
    EXPECT_EQ(Work(kBursts), row.bursts);
    EXPECT_EQ(Work(kSweep), row.sweep_start);
    EXPECT_EQ(Work(kSweepStart), row.sweep_start);
    EXPECT_EQ(Work(kSweepStep), row.sweep_step);
    EXPECT_EQ(Work(kFrameCountdown), row.frame_period);
    EXPECT_EQ(Work(kFrameReload), row.frame_period);
    EXPECT_EQ(Work(kSpeed), 2);
    const bool mode0 = row.mode == 0;
    // 222 is the answer the aim stub was given, so finding it here shows that mode 0 stores the
    // aimed direction, while the other rows keep the fixed 256.
    EXPECT_EQ(Work(kDir), mode0 ? 222 : 256);
    EXPECT_EQ(Work(kSpreadSpeed), mode0 ? 40 : 0);
    EXPECT_EQ(Work(kLineSpeed), mode0 ? 40 : 0);
    if (mode0) {
      const auto aims = CallsOf(sym::AimAtTargetPlayer);
      ASSERT_EQ(aims.size(), 1u);
      EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), 50 * kPx);
      EXPECT_EQ(static_cast<int32_t>(aims[0].r[2]), 60 * kPx);
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(row.volley_routine) == Addr(none) ? 0u : Addr(row.volley_routine));
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 127);
    ExpectSlots(sym::ShutterPodUpdate, sym::ShutterPodDraw, sym::ReleaseListedEntryB);

    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(WorkWord(kEntry), Entry());
    const auto added = CallsOf(sym::RegisterHitEntry);
    EXPECT_EQ(added[0].r[0], 2u);
    EXPECT_EQ(added[0].r[1], 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::ShutterPodHit));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), object_);
    // The first word of a node links to the next one, which is how the second hit box is reached.
    const uint32_t second = Peek<uint32_t>(Node());
    struct NodeRow {
      uint32_t node, on, across, below, above;
    };
    // The first box starts switched on, while the larger second one starts switched off. Both
    // point at the pod's own x and y words in the work block, so they follow the pod without being
    // updated.
    for (const NodeRow& n : {NodeRow{Node(), 1, 4, 16, 8}, NodeRow{second, 0, 12, 28, 16}}) {
      EXPECT_EQ(Peek<uint32_t>(n.node + 24), n.on);
      EXPECT_EQ(Peek<uint32_t>(n.node + 32), n.across);
      EXPECT_EQ(Peek<uint32_t>(n.node + 36), n.across);
      EXPECT_EQ(Peek<uint32_t>(n.node + 40), n.below);
      EXPECT_EQ(Peek<uint32_t>(n.node + 44), n.above);
      EXPECT_EQ(Peek<uint32_t>(n.node + 60), work_ + kX);
    }
  }
}

// A mode-0 pod whose core is no longer there takes its first aim from its own
// position instead of the freed core's words.
TEST_F(PodTest, WithTheCoreGoneTheFirstAimIsTakenFromThePod) {
  SetParentWord(8, static_cast<uint32_t>(50 * kPx));
  SetParentWord(12, static_cast<uint32_t>(60 * kPx));
  FreeParent();
  aim_ = 222;
  Init(0, true);
  const auto aims = CallsOf(sym::AimAtTargetPlayer);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].r[0], object_);
  // Both coordinates are the pod's 100 pixels; 50 and 60 here would mean the parent's words had
  // still been read.
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[2]), 100 * kPx);
  EXPECT_EQ(Work(kDir), 222);
}

// A group handed out with one node gets that node only; with no group the
// pod keeps none and flies unhit.
TEST_F(PodTest, ShortChainOrFullListMends) {
  // Replaces the fixture's registration with one that hands out a single node, or entry 0 once
  // list_full_ is set. The init must then stop at the end of the chain instead of writing through
  // a null link.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
    const uint32_t entry = list_full_ ? 0 : NewHitArea(1);
    if (entry) entries_.push_back(entry);
    c.r3 = entry;
  });
  Init(1, true);
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Node() + 60), work_ + kX);
  EXPECT_EQ(Peek<uint32_t>(Node()), 0u);

  list_full_ = true;
  Init(1, true);
  // entries_ still holds the entry of the first Init, so the pod's own entry word is what shows
  // that none was kept. The update must then run with entry 0 and leave the pod unlisted.
  EXPECT_EQ(WorkWord(kEntry), 0u);
  Call(sym::ShutterPodUpdate, object_);
  EXPECT_EQ(Enlisted(), 0u);
}

// The programme of each mode: its first volley on the third frame, all its
// volleys, then the end of the immunity and the pod leaving.
TEST_F(PodTest, VolleyProgrammesRunTheirBurstsThenLeave) {
  // The aim calls serve as the volley count, one for each volley, so the totals are volleys times
  // bursts: 5 * 1, 9 * 2, 11 * 3 and 4 * 3. The first volley comes two frames after the
  // countdown's length: 1 gives frame 3, 6 gives frame 8.
  struct Row {
    uint32_t mode;
    bool state_byte;
    size_t volleys;
    int first_volley;
  };
  for (const Row& row : {Row{0, true, 5, 3}, Row{1, true, 18, 3}, Row{2, true, 33, 3}, Row{2, false, 12, 8}}) {
    SCOPED_TRACE(row.mode * 10 + row.state_byte);
    Init(row.mode, row.state_byte);
    // Mode 0 already aims once during its init; without this clearing it would count six volleys
    // instead of five.
    ClearCalls();
    int first = 0, done_at = 0;
    // The limit of 2000 frames only keeps a programme that never finishes from hanging the test;
    // done_at then stays 0 and the assertion below reports it.
    for (int frame = 1; frame <= 2000 && done_at == 0; ++frame) {
      const size_t before = CallsOf(sym::AimAtTargetPlayer).size();
      Volley();
      if (first == 0 && CallsOf(sym::AimAtTargetPlayer).size() > before) first = frame;
      if (Work(kDone) == 2) done_at = frame;
    }
    EXPECT_EQ(first, row.first_volley);
    ASSERT_NE(done_at, 0);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), row.volleys);
    EXPECT_EQ(WorkWord(kImmune), 0u);
    EXPECT_EQ(Work(kForm), 1);
    // One frame after the end, the phase has moved on and no further aim is taken, so the
    // programme doesn't start over.
    Volley();
    EXPECT_EQ(Work(kPhase), row.mode == 0 ? 1 : 2);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), row.volleys);
  }
}

// The twelfth call both ends the opening and resets the frame to 0. From then on the pod drifts
// one pixel per frame towards its facing, so 16 frames move it 16 pixels to one side or the other.
TEST_F(PodTest, OpeningTakesTwelveFramesAndThePassingPodsDrift) {
  for (const int32_t facing : {1, -1}) {
    SCOPED_TRACE(facing);
    Init(1, true, facing);
    for (int frame = 1; frame < 12; ++frame) Volley();
    EXPECT_EQ(Work(kPhase), 0);
    EXPECT_EQ(Work(kFrame), 11);
    Volley();
    EXPECT_EQ(Work(kPhase), 1);
    EXPECT_EQ(Work(kFrame), 0);
    EXPECT_EQ(Work(kForm), 1);
    const int32_t x = Work(kX);
    for (int frame = 0; frame < 16; ++frame) Volley();
    EXPECT_EQ(Work(kFrame), 0);  // wrapped at 16
    EXPECT_EQ(Work(kX), x + 16 * facing * kPx);
  }
}

TEST_F(PodTest, ModeZeroFiresOnlyOnTheFirstVolleyOfItsBurst) {
  for (const bool state_byte : {true, false}) {
    SCOPED_TRACE(state_byte);
    Init(0, state_byte);
    ClearCalls();
    aim_ = 200;
    // With a reload of 1 the volleys fall on frames 3, 5 and 7, so eight frames hold three of
    // them. Only the first fires, which leaves two spread calls and one line call.
    for (int frame = 0; frame < 8; ++frame) Volley();
    const auto spreads = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(spreads.size(), 2u);
    const int32_t speed = state_byte ? 40 : 20;
    EXPECT_EQ(spreads[0].r[1], 18u);
    EXPECT_EQ(static_cast<int32_t>(spreads[0].r[4]), speed);
    // The two spreads lie 64 to either side of the aim: 200 - 64 = 136 and 200 + 64 = 264. The
    // line shot goes straight along 200.
    EXPECT_EQ(spreads[0].r[5], 136u);
    EXPECT_EQ(spreads[1].r[5], 264u);
    EXPECT_EQ(spreads[0].r[6], state_byte ? 3u : 2u);
    EXPECT_EQ(spreads[0].r[7], state_byte ? 32u : 20u);
    const auto lines = CallsOf(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(lines[0].r[4]), speed);
    EXPECT_EQ(lines[0].r[5], 200u);
    EXPECT_EQ(lines[0].r[6], state_byte ? 3u : 2u);
    EXPECT_EQ(lines[0].r[7], 3u);
    EXPECT_EQ(Work(kVolleysLeft), 2);  // five volleys, three counted down
  }
}

// Each row lists what is added to the base speed and to the sweep angle for the shots of one
// volley. In mode 2 the outer shots are slower: a base of 50 gives 42, 46, 50, 46 and 42.
TEST_F(PodTest, SweepVolleysFillTheBlockAndFanAroundTheSweep) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    std::vector<int32_t> speeds, turns;
  };
  for (const Row& row :
       {Row{1, true, {0, 0, 0}, {-4, 0, 4}}, Row{2, true, {-8, -4, 0, -4, -8}, {-24, -12, 0, 12, 24}}}) {
    SCOPED_TRACE(row.mode);
    blocks_.clear();
    Init(row.mode, row.state_byte);
    SetWord(sym::EmitterShotSpeed, 100);
    SetWorkWord(kSpreadSpeed, 50);
    // Read before the volley, because the volley fires at this angle and then steps it. Only the
    // stored sweep is wrapped: from 496 the outermost mode-2 shot leaves at 520, while the sweep
    // itself goes on to 0.
    const int32_t sweep = Work(kSweep);
    Volley();
    Volley();
    Volley();
    ASSERT_EQ(blocks_.size(), row.speeds.size());
    for (size_t i = 0; i < blocks_.size(); ++i) {
      EXPECT_EQ(blocks_[i].speed, 50 + row.speeds[i]);
      EXPECT_EQ(blocks_[i].direction, sweep + row.turns[i]);
    }
    // The first volley of the burst: n = 0.
    const int32_t expected[11] = {-1, 2, 2, 32, 0, 1, 100 - 32, 3, 3, 256, 0};
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(static_cast<int32_t>(Word32(2 + i)), expected[i]) << i;
    EXPECT_EQ(Work(kSweep), (sweep + Work(kSweepStep)) & 511);
    const auto lines = CallsOf(row.mode == 1 ? sym::FireEnemyBulletChecked : sym::FireEnemyBullet);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].r[1], 39u);
    EXPECT_EQ(static_cast<int32_t>(lines[0].r[4]), row.mode == 1 ? -24 : -36);
    // The line shot takes the speed before its step, so the stored value is already one step
    // further: -24 becomes -22 in mode 1, and -36 becomes -35 in mode 2.
    EXPECT_EQ(Work(kLineSpeed), row.mode == 1 ? -22 : -35);
    ClearCalls();
  }
  // With the no-fire word set no sweep shot leaves.
  blocks_.clear();
  Init(1, true);
  SetWord(sym::NoFireTimer, 1);
  for (int frame = 0; frame < 3; ++frame) Volley();
  EXPECT_TRUE(blocks_.empty());
  // The line shot ignores the no-fire word. Its one call also proves that the volley was reached,
  // so the empty blocks_ really comes from the word.
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 1u);
}

struct HitRow {
  int32_t health;
  uint32_t immune;
  bool parent_gone;
  int32_t health_after;
  uint32_t result;
};

// The hit carries 30 damage in its second word. The core's total goes from 5 to 35 even when the
// pod is immune or already at 0 health, while the pod itself drops from 100 to 70 only when it can
// be hurt. Result 0 means this hit broke the pod up; a pod already at 0 returns 1 and isn't broken
// up twice. With the parent gone its words stay untouched, but the pod still breaks.
TEST_F(PodTest, HitsAddToTheCoresTotalAndLowerTheHealthUnlessImmune) {
  for (const HitRow& row : {HitRow{100, 0, false, 70, 1}, HitRow{100, 1, false, 100, 1}, HitRow{0, 0, false, 0, 1},
                            HitRow{30, 0, false, 0, 0}, HitRow{30, 0, true, 0, 0}}) {
    SCOPED_TRACE(row.health * 10 + row.immune + 100 * row.parent_gone);
    Poke<uint32_t>(parent_, 1);
    Init(1, true);
    ClearCalls();
    pieces_.clear();
    SetParentWord(kChildDamage, 5);
    for (uint32_t k = 0; k < 32; k += 4) SetParentWord(kChildHit + k, 0);
    if (row.parent_gone) FreeParent();
    SetWorkWord(kHealth, static_cast<uint32_t>(row.health));
    SetWorkWord(kImmune, row.immune);
    // All eight words are copied to the core's hit record; the checks sample word 2 at offset 8
    // and word 7 at offset 28.
    const uint32_t hit = Words({0x40, 30, 0x77, 1, 2, 3, 4, 5});
    EXPECT_EQ(Call<uint32_t>(sym::ShutterPodHit, hit, Node() + 24, object_), row.result);
    EXPECT_EQ(Work(kHealth), row.health_after);
    EXPECT_EQ(ParentWord(kChildDamage), row.parent_gone ? 5u : 35u);
    EXPECT_EQ(ParentWord(kChildHit + 8), row.parent_gone ? 0u : 0x77u);
    EXPECT_EQ(ParentWord(kChildHit + 28), row.parent_gone ? 0u : 5u);
    EXPECT_EQ(Enlisted(), row.result == 0 ? 1u : 0u);
    EXPECT_EQ(pieces_.size(), row.result == 0 ? 4u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), row.result == 0 ? 0u : 1u);
  }
}

TEST_F(PodTest, BreakUpThrowsFourFragmentsWithTheSeedsDraws) {
  struct Row {
    uint32_t kind, w1;
    bool sound, links, effect;
  };
  for (const Row& row : {Row{0, 0, true, false, false}, Row{1, 0, false, true, true}, Row{1, 9, false, true, false},
                         Row{2, 0, false, false, false}}) {
    SCOPED_TRACE(row.kind * 10 + row.w1);
    Init(1, true);
    ClearCalls();
    pieces_.clear();
    effects_.clear();
    SetRequest(1, row.kind, row.w1, 0x61, 0x62, 0x63);
    // The values 3, 7 and 40 differ so that each fragment's speed and direction can be traced to
    // the word it came from.
    Poke<int32_t>(object_ + 184, 3);
    SetWorkWord(kSpeed, 7);
    SetWorkWord(kDir, 40);
    uint32_t seed = WordAt(sym::RandomSeed);
    // Repeats the game's generator: the seed wraps at 32 bits and the upper half is the draw. The
    // draws below must keep the routine's order, or every later value shifts.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const uint32_t m = next() % 15;
    // Leaves a gap around straight ahead: m from 0 to 6 gives -11 to -5, and m from 7 to 14 gives
    // 4 to 11. The second fragment turns by four times this, so m = 6 sends it to 40 - 20 = 20 and
    // m = 7 to 40 + 16 = 56.
    const int32_t d = m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3;
    const uint32_t t2 = next(), t3 = next();
    // The mask keeps multiples of 8 from 0 to 504. A draw of 0x1234 shifts to 145 and is cut to
    // 144.
    const uint32_t angle = (next() >> 5) & 0x1F8;
    Call(sym::ShutterPodBreakUp, work_);
    // The seeds match only if the routine drew as many numbers as the test did, four in all.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), row.sound ? 1u : 0u);
    ASSERT_EQ(pieces_.size(), 4u);
    struct Piece {
      uint32_t kind;
      int32_t speed, direction;
      uint32_t delay, alpha;
    };
    const Piece want[4] = {{1, static_cast<int32_t>(t2 % 5) + 14, 40 + static_cast<int32_t>(t3 % 17) - 8, 1, 64},
                           {4, 7, 40 + 4 * d, 0, 144},
                           {0, 3, 40, 2, 80},
                           {0, 20, static_cast<int32_t>(angle), 1, 64}};
    for (uint32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const uint32_t f = pieces_[i].record;
      EXPECT_EQ(pieces_[i].kind, want[i].kind);
      EXPECT_EQ(pieces_[i].parameter, 130u);
      EXPECT_EQ(Peek<uint32_t>(f + 100), 2u);
      EXPECT_EQ(Peek<int32_t>(f + 104), want[i].speed);
      EXPECT_EQ(Peek<int32_t>(f + 108), want[i].direction);
      EXPECT_EQ(Peek<int32_t>(f + 36), want[i].speed * SineOf(static_cast<uint32_t>(want[i].direction)));
      EXPECT_EQ(Peek<uint32_t>(f + 112), want[i].delay);
      EXPECT_EQ(Peek<uint32_t>(f + 140), want[i].alpha);
    }
    EXPECT_EQ(pieces_[3].parameter_word, 130u);
    EXPECT_EQ(pieces_[3].kind_word, 0u);
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), row.links ? 1u : 0u);
    if (row.links) {
      EXPECT_EQ(links[0].r[0], pieces_[0].record);
      EXPECT_EQ(links[0].r[2], row.w1);
      EXPECT_EQ(links[0].r[3], 0x61u);
    }
    EXPECT_EQ(effects_.size(), row.effect ? 1u : 0u);
  }
}

TEST_F(PodTest, UpdateBreaksUpOnTheSecondRequestAndBlinksBelowAQuarter) {
  Init(1, true);
  SetRequest(0, 1);  // the dashers' request leaves the pod alone
  // The pod starts with 128 health, so a quarter is 32: 31 must change the tint and 32 must not.
  // The frame counter is held at 0 so that both updates see the same moment of the blink.
  SetWorkWord(kHealth, 31);
  SetWord(sym::StageFrameCounter, 0);
  Call(sym::ShutterPodUpdate, object_);
  EXPECT_EQ(WorkWord(kTint), 0xFF1010u);
  SetWorkWord(kHealth, 32);
  Call(sym::ShutterPodUpdate, object_);
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
  EXPECT_EQ(Enlisted(), 0u);
  SetRequest(1, 2);
  Call(sym::ShutterPodUpdate, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(pieces_.size(), 4u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
}

// The fade has already stepped to 4 when the second sprite's header is built, as the same 4 stands
// in its bits from 8 up.
TEST_F(PodTest, DrawPlacesTheShadowAndMirrorsThePartByFacing) {
  for (const int32_t facing : {1, -1}) {
    SCOPED_TRACE(facing);
    Init(1, true, facing);
    drawn_.clear();
    SetGameWord(224, static_cast<uint32_t>(8 * kPx));
    SetWorkWord(kForm, 1);
    SetWorkWord(kFrame, 3);
    SetWorkWord(kTint, 0xC0C000);
    Poke<int8_t>(Addr(sym::ShutterOpenOffsets) + 6, 5);
    // The table holds a pair of signed bytes per frame, so frame 3 reads bytes 6 and 7. The 5 puts
    // the part 4 pixels out, to the side the pod faces, and the -2 puts it at y plus 2.
    Poke<int8_t>(Addr(sym::ShutterOpenOffsets) + 7, -2);
    Call(sym::ShutterPodDraw, object_);
    ASSERT_EQ(drawn_.size(), 3u);
    // The shadow: three quarters of the way from screen x 160 to x + 8.
    const int32_t sx = 100 + 8;
    EXPECT_EQ(drawn_[0].id, 44292u);
    // Worked through: 108 * 120 - 19200 = -6240, divided by 160 is -39, and 160 - 39 = 121. Taking
    // off the 8 pixels of scroll again gives 113.
    EXPECT_EQ(drawn_[0].x, (((sx * 120 - 19200) / 160 + 160) << 16) - 8 * kPx);
    EXPECT_EQ(drawn_[0].y, Work(kY) + Work(28));
    EXPECT_EQ(drawn_[0].layer, 209u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2070000);
    EXPECT_EQ(Colour(drawn_[0]), 0x505050u);
    EXPECT_EQ(Work(kFadeIn), 4);
    EXPECT_EQ(drawn_[1].id, 403u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x2210000 | 4 << 8);
    EXPECT_EQ(Colour(drawn_[1]), 0x800080u);
    EXPECT_EQ(drawn_[2].id, 32543u + 3);
    EXPECT_EQ(drawn_[2].x, Work(kX) + 4 * facing * kPx);
    EXPECT_EQ(drawn_[2].y, Work(kY) + (2 << 16));
    EXPECT_EQ(drawn_[2].layer, 210u);
    EXPECT_EQ(Colour(drawn_[2]), 0xC0C000u);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | (facing < 0 ? 0x4000000u : 0u));
  }
}

}  // namespace
}  // namespace orvane::module::shutter_pod_tests
