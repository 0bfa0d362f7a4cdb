// The phased target: its set-up with its mends, the elements' flashes, the
// gauge, the release of its bodies, the spark ring, and its phases as frame
// timelines (ended by damage or by time, with the end allowed or not), with
// the build's attacker and bonus words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Runs the phased target's set-up, update, tick, hit and release routines on a simulated object
// and checks the memory words and recorded calls they leave behind. The fixture's constructor
// replaces outside routines with doubles and fills the set-up tables; Init then runs the real
// set-up and stores the work area's address in work_, which the word helpers read through. A test
// that changes a table or a double must do so before it calls Init. In the phase timelines a hit
// lands before the frame's tick, so one frame shows the effect of both. The last suites repeat the
// final blow and the release for each build.
constexpr int32_t kTargetPx = 0x10000;
// Work-area words.
constexpr uint32_t kElements = 8140, kElementSize = 144;
// Offsets inside one element, not the work area: element 2's health is at 8140 + 2 * 144 + 100 =
// 8528. The words from 4 to 99 hold twelve 8-byte points, so point 11 is the last one before the
// health word.
constexpr uint32_t kHealth = 100, kFullHealth = 104, kLow = 108, kLatch = 112, kNoFlash = 116, kColour = 120,
                   kCore = 136;
// These offsets count from the start of the work area. They begin just after the six elements,
// which end at 8140 + 6 * 144 = 9004.
constexpr uint32_t kEnded = 9012, kIgnored = 9016, kPhase = 9020, kTransition = 9024, kS2 = 9028, kS1 = 9032;
// Each of the two phases has its own clock and its own over word. The records at kR1 and kR2 are
// five words each, so the first ends where the second starts: 9060 + 20 = 9080.
constexpr uint32_t kTime0 = 9044, kTime1 = 9048, kOver0 = 9052, kOver1 = 9056, kR1 = 9060, kR2 = 9080;
// The ring has 128 sparks of 56 bytes, and its index follows directly: 9112 + 128 * 56 = 16280. A
// change to the spark's size or count moves the index too.
constexpr uint32_t kSparks = 9112, kSparkIndex = 16280;
constexpr uint32_t kManager = 0x00A00000;  // what the task-manager double hands out
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48;

// One kill award as the scoring double received it, decoded from the call's three registers.
struct Award {
  uint32_t object, hit, score;
};

class PhasedTargetTest : public EnemyTest {
 protected:
  // The build is chosen at construction because offsets such as the late game words and the
  // queue's size depend on it. Tests that name no build run on the default one.
  explicit PhasedTargetTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // The double reads manager_ at call time, so a test can set it to 0 before Init to act out a
    // full set of task managers.
    RegisterRoutine(ThisImage(), sym::InitTaskManager, [this](PPCContext& c, uint8_t*) { c.r3 = manager_; });
    // On entry r3 holds the number of nodes asked for, and on return the new body or 0. A non-zero
    // body_nodes_ overrides that number, which gives a chain shorter than the table's count.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(body_nodes_ ? body_nodes_ : static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& c, uint8_t*) {
      const KillAward award = KillAwardOf(c.r3, c.r4, c.r5);
      awards_.push_back({award.object, award.hit, award.points});
    });
    RegisterRoutine(ThisImage(), sym::GetLayerDrift, [this](PPCContext& c, uint8_t*) {
      c.r3 = static_cast<uint32_t>(drift_);
    });
    // These routines get a double without a body: the call is recorded for CallsOf but nothing
    // runs. A started task therefore never does its work, and a test that depends on its effect
    // has to supply it.
    for (CodeSymbol s : {sym::StartTask5, sym::KillAllTasks30, sym::KillAllTasks5, sym::KillAllTasks20,
                         sym::SetRequestWord, sym::ApplyRequestWord, sym::MarkEntriesAndNotifyHost,
                         sym::SignalOneShotEvent, sym::PushSoundCommandC}) {
      RegisterRoutine(ThisImage(), s);
    }
    request_block_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, request_block_);
    // Each item names an element and a point in it, then the values for one hit box. Their numbers
    // differ so that a value copied to the wrong box word shows up.
    items_ = Alloc(3 * 32);
    SetItem(0, {0, 2, 0x11, 0x20000, 0x30000, 5, -6, 7, -8, 0x21});
    SetItem(1, {3, 11, 0x12, 0, 0, 1, 2, 3, 4, 0x22});
    SetItem(2, {1, 0, 0x13, 0, 0, 2, 2, 2, 2, 0x23});
    // A table's five words are the element, its health, the hit routine, the items' address and
    // the item count. The three modes share one item list but use 3, 1 and 2 of its entries.
    SetTable(sym::PhasedTargetSetUpMode0, {0, 0x20000, 0x4444, items_, 3});
    SetTable(sym::PhasedTargetSetUpMode1, {2, 0x8000, 0x5555, items_, 1});
    SetTable(sym::PhasedTargetSetUpMode2, {0, 0x30000, 0x6666, items_, 2});
    // Very short limits, 3 frames for phase 0 and 2 for phase 1, keep the timelines small enough
    // to list frame by frame.
    SetWord(sym::PhasedTargetTimeLimits, 3, 0);
    SetWord(sym::PhasedTargetTimeLimits, 2, 1);
    for (uint32_t m = 0; m < 4; ++m) {
      // Scores are indexed by mode, so mode 2 earns 3000 for the first phase and 15000 for the
      // last.
      SetWord(sym::PhasedTargetPhaseScores, 1000 * (m + 1), m);
      SetWord(sym::PhasedTargetFinalScores, 5000 * (m + 1), m);
    }
    // The attacker: every word it could be asked for holds 1000 + its offset.
    attacker_ = PlayerRecord(0);
    // A copied word or a score now tells which offset was read: 1164 can only have come from +164.
    for (uint32_t offset : {20u, 160u, 164u, 168u, 176u, 180u, 184u, 196u}) Poke<uint32_t>(attacker_ + offset, 1000 + offset);
    hit_ = Alloc(32);
    Poke<uint32_t>(hit_ + 8, attacker_);
    SetGameWord(328 - Build().late_words_shift, 1);  // the fight may end
  }

  // Takes ten values: five words at 0 to 16, four signed halfwords at 20 to 26 and a word at 28,
  // which fill the 32 bytes. A shorter vector would be read past its end.
  void SetItem(uint32_t i, std::vector<int32_t> v) {
    const uint32_t item = items_ + 32 * i;
    for (uint32_t w = 0; w < 5; ++w) Poke<int32_t>(item + 4 * w, v[w]);
    for (uint32_t h = 0; h < 4; ++h) Poke<int16_t>(item + 20 + 2 * h, static_cast<int16_t>(v[5 + h]));
    Poke<int32_t>(item + 28, v[9]);
  }
  void SetTable(DataSymbol table, std::vector<uint32_t> v) {
    for (uint32_t w = 0; w < 5; ++w) SetWord(table, v[w], w);
  }
  // A fresh object with all work blocks free.
  void Init(uint32_t mode = 0) {
    // Clearing the map frees the blocks of earlier calls, so a test can call Init again and again
    // without running out of them.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    // Set-up replaces this routine address with the update's when it succeeds. Putting the set-up
    // address back each time lets a test tell a finished set-up from one that gave up.
    Poke<uint32_t>(object_ + 64, Addr(sym::PhasedTargetInit));
    Poke<uint32_t>(object_ + 112, 0);
    SetGameWord(84, mode);
    Call(sym::PhasedTargetInit, object_);
    // The helpers below go through this address, so they are meaningful only after a set-up that
    // got its work area, and they follow the latest Init.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  uint32_t Element(uint32_t e) { return work_ + kElements + kElementSize * e; }
  uint32_t E(uint32_t e, uint32_t offset) { return Peek<uint32_t>(Element(e) + offset); }
  void SetE(uint32_t e, uint32_t offset, uint32_t value) { Poke<uint32_t>(Element(e) + offset, value); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Body(uint32_t e) { return E(e, 0); }
  // Walks the box chain from the head at body + 28; the first word of each node is the next node's
  // address, and 0 ends the chain.
  std::vector<uint32_t> Nodes(uint32_t body) {
    std::vector<uint32_t> nodes;
    for (uint32_t n = Peek<uint32_t>(body + 28); n; n = Peek<uint32_t>(n)) nodes.push_back(n);
    return nodes;
  }
  // Reuses the one hit record, whose word at 8 already names the player record, and changes only
  // the damage. The second argument is a filler value. The result is 0 for the blow that ends the
  // fight and 1 for the other hits tested here.
  uint32_t Hit(int32_t damage) {
    Poke<int32_t>(hit_ + 4, damage);
    return Call<uint32_t>(sym::PhasedTargetHit, hit_, 0x5A5A5A5Au, object_);
  }
  // The second argument of each recorded start is the task's routine, which is what tells the
  // tasks apart.
  std::vector<uint32_t> StartedTasks() {
    std::vector<uint32_t> routines;
    for (const auto& call : CallsOf(sym::StartTask5)) routines.push_back(static_cast<uint32_t>(call.r[1]));
    return routines;
  }
  // The last request written to the request block: (code, flag).
  std::pair<uint32_t, int32_t> Request() {
    const BulletManager manager(request_block_);
    return {static_cast<uint32_t>(manager->cancel_countdown.get()), manager->cancel_value.get()};
  }
  uint32_t GaugeWord(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }

  uint32_t manager_ = kManager;
  bool list_full_ = false;
  uint32_t body_nodes_ = 0;  // non-zero: bodies have this many nodes whatever is asked
  int32_t drift_ = 0;
  std::vector<Award> awards_;
  uint32_t request_block_ = 0, items_ = 0, attacker_ = 0, hit_ = 0;
};

// ---- set-up ----------------------------------------------------------------

TEST_F(PhasedTargetTest, InitSetsUpEachModesElementsAndGauge) {
  struct Row {
    uint32_t mode, element;
    int32_t s1, s2, health;
    uint32_t boxes, handler;
  };
  const Row rows[] = {
      {0, 0, 0x19600, 0x10500, 0x20000, 3, 0x4444},
      {1, 2, 0x18780, 0xAE00, 0x8000, 1, 0x5555},
      {2, 0, 0x24400, 0x10500, 0x30000, 2, 0x6666},
      {7, 0, 0x19600, 0x10500, 0x20000, 3, 0x4444},  // other modes play as mode 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    ClearCalls();
    // A non-zero handle goes in first, so the later check for 0 proves that set-up cleared it
    // rather than that it was never set.
    SetWord(sym::CompositeBodyDrawHandle, 9);
    Poke<int32_t>(game_block_ + Build().layer_x_offsets, 6 * kTargetPx);
    Init(row.mode);
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(WorkWord(4), game_block_);
    EXPECT_EQ(WorkWord(36), kManager);
    EXPECT_EQ(WorkWord(40), row.mode);
    EXPECT_EQ(W(kS1), row.s1);
    EXPECT_EQ(W(kS2), row.s2);
    EXPECT_EQ(W(9036), row.s2);
    EXPECT_EQ(E(0, kCore), 1u);
    // The core's low threshold comes from S2 and not from its own health: in mode 0 it is 0x10500
    // / 4 = 0x4140, while a quarter of 0x20000 would be 0x8000. Other elements use a quarter of
    // their health, as with 0x8000 / 4 = 0x2000 in mode 1.
    EXPECT_EQ(static_cast<int32_t>(E(0, kLow)), row.s2 / 4);
    EXPECT_EQ(static_cast<int32_t>(E(row.element, kHealth)), row.health);
    EXPECT_EQ(static_cast<int32_t>(E(row.element, kFullHealth)), row.health);
    if (row.element != 0) {
      EXPECT_EQ(static_cast<int32_t>(E(row.element, kLow)), row.health / 4);
    }
    EXPECT_EQ(W(8), 114 * kTargetPx);
    EXPECT_EQ(W(12), 500 * kTargetPx);
    // Pair 71 of the list at 7556 must hold the start position as well, not only the current
    // position at 8 and 12.
    EXPECT_EQ(W(7556 + 8 * 71), 114 * kTargetPx);
    EXPECT_EQ(W(7556 + 8 * 71 + 4), 500 * kTargetPx);
    EXPECT_EQ(W(28), 16);
    // Entries are 288 bytes apart, and both checked values fit 492 - 4 * i: 476 for entry 4 and
    // 432 for entry 15.
    EXPECT_EQ(W(900 + 288 * 4), 476);
    EXPECT_EQ(W(900 + 288 * 15), 432);
    EXPECT_EQ(W(7136), 256);
    EXPECT_EQ(W(kTime0), 3);
    EXPECT_EQ(W(kTime1), 2);
    EXPECT_EQ(WordAt(sym::CompositeBodyDrawHandle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PhasedTargetUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::PhasedTargetRelease));
    for (uint32_t e = 0; e < 6; ++e) EXPECT_EQ(E(e, kColour), 0x808080u) << e;
    EXPECT_EQ(StartedTasks(), std::vector<uint32_t>{Addr(sym::PhasedTargetStartTask)});
    const auto sound = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].r[0], 5u);
    EXPECT_EQ(sound[0].r[1], 96u);

    // The element's body: its hit routine and owner, and a box per item.
    const uint32_t body = Body(row.element);
    ASSERT_NE(body, 0u);
    EXPECT_EQ(Peek<uint32_t>(body + 32), row.handler);
    EXPECT_EQ(Peek<uint32_t>(body + 36), object_);
    const auto boxes = Nodes(body);
    ASSERT_EQ(boxes.size(), row.boxes);
    EXPECT_EQ(Peek<uint32_t>(boxes[0] + 24), 0x11u);
    // The box follows the element its item names, not the one that owns the body. In mode 1 the
    // body belongs to element 2, yet the box still points at point 2 of element 0, at offset 4 + 8
    // * 2 = 20.
    EXPECT_EQ(Peek<uint32_t>(boxes[0] + 60), Element(0) + 4 + 8 * 2);
    EXPECT_EQ(Peek<uint32_t>(boxes[0] + 52), 0x20000u);
    EXPECT_EQ(Peek<uint32_t>(boxes[0] + 56), 0x30000u);
    EXPECT_EQ(Peek<int32_t>(boxes[0] + 32), 5);
    EXPECT_EQ(Peek<int32_t>(boxes[0] + 36), -6);
    EXPECT_EQ(Peek<int32_t>(boxes[0] + 40), 7);
    EXPECT_EQ(Peek<int32_t>(boxes[0] + 44), -8);
    EXPECT_EQ(Peek<uint32_t>(boxes[0] + 48), 0x21u);
    if (row.boxes > 1) {
      EXPECT_EQ(Peek<uint32_t>(boxes[1] + 60), Element(3) + 4 + 8 * 11);
    }
  }
}

// Each block takes away one thing set-up relies on, checks how far it still gets, and restores it
// before the next block, since the fixture's state carries over.
TEST_F(PhasedTargetTest, SetUpMends) {
  // Without a work area the object goes, unset up.
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Init();
  EXPECT_NE(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PhasedTargetInit));
  EXPECT_TRUE(CallsOf(sym::InitTaskManager).empty());
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  // The module's own allocator goes back in, because the blocks below need a work area.
  UseModuleRoutine(sym::AllocWorkBlocks);

  // With all task managers in use it starts no task, but is set up.
  ClearCalls();
  manager_ = 0;
  Init();
  EXPECT_TRUE(StartedTasks().empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::PhasedTargetUpdate));
  EXPECT_NE(Body(0), 0u);
  manager_ = kManager;

  // A table naming element 6 sets up no element and no body.
  ClearCalls();
  SetTable(sym::PhasedTargetSetUpMode0, {6, 0x20000, 0x4444, items_, 3});
  Init();
  EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());
  for (uint32_t e = 0; e < 6; ++e) EXPECT_EQ(Body(e), 0u) << e;
  EXPECT_EQ(E(0, kHealth), 0u);
  // Element 6 would start at 9004, on top of the phase words, and its health would be at 9104. The
  // word must still be 0, which shows that the index was refused before anything was written.
  EXPECT_EQ(WorkWord(kElements + 6 * kElementSize + kHealth), 0u);
  SetTable(sym::PhasedTargetSetUpMode0, {0, 0x20000, 0x4444, items_, 3});

  // A body with fewer boxes than the table counts: the fill stops at the
  // end of its chain.
  body_nodes_ = 2;
  Init();
  ASSERT_EQ(Nodes(Body(0)).size(), 2u);
  // The second box is still filled from the second item, so the short chain cuts off the third
  // item only.
  EXPECT_EQ(Peek<uint32_t>(Nodes(Body(0))[1] + 24), 0x12u);
  body_nodes_ = 0;

  // No room in the list: the element keeps no body.
  list_full_ = true;
  Init();
  EXPECT_EQ(Body(0), 0u);
}

// ---- frame -----------------------------------------------------------------

TEST_F(PhasedTargetTest, HitsFlashTheirElementAndLowHealthBlinks) {
  Init();
  // Mode 0 sets up the core alone, so element 1 gets its health and threshold by hand. At 100
  // against 10 it stays above the threshold for the first part.
  SetE(1, kHealth, 100);
  SetE(1, kLow, 10);
  SetE(0, kHealth, 0x20000);
  const uint32_t box = Nodes(Body(0))[0];
  // A hit on element 0's box each frame: it blinks on every other update.
  std::vector<uint32_t> core_colours;
  for (uint32_t f = 1; f <= 4; ++f) {
    SetWord(sym::StageFrameCounter, 1);
    // The update clears both the box's hit word and the element's latch, so each pass has to set
    // them again to stand for a new hit.
    Poke<uint32_t>(box + 20, 0x400);
    SetE(0, kLatch, 1);
    Call(sym::PhasedTargetUpdate, object_);
    core_colours.push_back(E(0, kColour));
    EXPECT_EQ(Peek<uint32_t>(box + 20), 0u);
    EXPECT_EQ(E(0, kLatch), 0u);
    EXPECT_EQ(E(1, kColour), 0x808080u);
  }
  // The first hit shows the plain colour and the second the flash: the blink counts updates, not
  // the stage frame, which is held at 1 here.
  EXPECT_EQ(core_colours, (std::vector<uint32_t>{0x808080, 0xC0C000, 0x808080, 0xC0C000}));

  // Below their thresholds: the core turns every element red, but the
  // elements after it reset theirs; element 1 blinks its own colour, unless
  // it is kept from flashing; only on frames with bits 1 to 3 clear.
  SetE(0, kHealth, 0x100);
  SetE(1, kHealth, 5);
  struct Row {
    uint32_t frame, no_flash, core, one, two;
  };
  // Frames 16 and 17 are 10000 and 10001 in binary, so bits 1 to 3 are clear and the colours show.
  // Frame 18 is 10010, with bit 1 set, and every checked element is plain.
  const Row rows[] = {
      {16, 0, 0xFF1010, 0xC0C000, 0x808080},
      {17, 0, 0xFF1010, 0xC0C000, 0x808080},
      {18, 0, 0x808080, 0x808080, 0x808080},
      {32, 1, 0xFF1010, 0x808080, 0x808080},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame);
    SetWord(sym::StageFrameCounter, row.frame);
    SetE(1, kNoFlash, row.no_flash);
    Call(sym::PhasedTargetUpdate, object_);
    EXPECT_EQ(E(0, kColour), row.core);
    EXPECT_EQ(E(1, kColour), row.one);
    EXPECT_EQ(E(2, kColour), row.two);
  }

  // Once ended, hits are neither read nor flashed.
  SetWorkWord(kEnded, 1);
  Poke<uint32_t>(box + 20, 0x400);
  Call(sym::PhasedTargetUpdate, object_);
  EXPECT_EQ(Peek<uint32_t>(box + 20), 0x400u);
}

TEST_F(PhasedTargetTest, TheGaugeShowsTheCoreAboveAndBelowTheSecondBar) {
  Init();
  struct Row {
    int32_t health;
    uint32_t first, second;
  };
  // The first bar shows the health above S2 and the second the rest, up to S2. With S2 at 0x10500,
  // a health of 0x10600 gives 0x100 and 0x10500; at exactly 0x10500 the first bar is empty.
  const Row rows[] = {{0x10600, 0x100, 0x10500}, {0x10500, 0, 0x10500}, {0x800, 0, 0x800}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.health);
    SetE(0, kHealth, static_cast<uint32_t>(row.health));
    SetWorkWord(kEnded, 1);  // the gauge is written all the same
    Call(sym::PhasedTargetUpdate, object_);
    EXPECT_EQ(GaugeWord(kGaugeMaxima), 0x19600u);
    EXPECT_EQ(GaugeWord(kGaugeMaxima + 4), 0x10500u);
    EXPECT_EQ(GaugeWord(kGaugeValues), row.first);
    EXPECT_EQ(GaugeWord(kGaugeValues + 4), row.second);
  }
}

// ---- release ---------------------------------------------------------------

TEST_F(PhasedTargetTest, ReleaseQueuesTheBodiesOrSwitchesThemOffWhenTheQueueIsFull) {
  SetTable(sym::PhasedTargetSetUpMode1, {2, 0x8000, 0x5555, items_, 1});
  // Mode 1 puts the only body on element 2, so the release has to look beyond the core to find it.
  Init(1);
  const uint32_t body = Body(2);
  Poke<uint32_t>(body + 8, 1);
  const uint32_t control = Addr(sym::HitRemovalCount);
  // With 7 entries queued, the body must go into slot 7 and the count become 8; the earlier slots
  // are not touched by this check.
  Poke<uint32_t>(control, 7);
  Call(sym::PhasedTargetRelease, object_);
  EXPECT_EQ(Peek<uint32_t>(control), 8u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 7), body);
  EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);

  // A full queue: the body stays listed, switched off, so a hit on it later
  // finds it inactive and calls no routine on the gone record.
  Poke<uint32_t>(body + 8, 1);
  // The limit is the build's entry count. The count must stay there, since one more entry would be
  // written past the queue's end.
  Poke<uint32_t>(control, Build().sprite_list_entries);
  Call(sym::PhasedTargetRelease, object_);
  EXPECT_EQ(Peek<uint32_t>(control), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(body + 32), 0u) << "and it loses its hit routine";
}

// ---- sparks ----------------------------------------------------------------

TEST_F(PhasedTargetTest, SparkRingAddsAfterItsIndexAndDropsWhenFull) {
  Init();
  // The index moves before it is tested. From 126 it steps to 127, which is busy, then wraps to 0,
  // which is free, so the new spark lands in slot 0.
  SetWorkWord(kSparkIndex, 126);
  SetWorkWord(kSparks + 56 * 127, 1);  // busy
  SetWord(sym::RandomSeed, 0x10000);
  Call(sym::SparkRingAdd, object_, 3 * kTargetPx, 4 * kTargetPx, 44u, 200u, 9, 28u);
  EXPECT_EQ(WorkWord(kSparkIndex), 0u);
  const uint32_t s = kSparks;
  EXPECT_EQ(WorkWord(s), 1u);
  EXPECT_EQ(W(s + 12), 3 * kTargetPx);
  EXPECT_EQ(W(s + 16), 4 * kTargetPx);
  EXPECT_EQ(WorkWord(s + 20), 200u);
  EXPECT_EQ(W(s + 24), 9);
  EXPECT_EQ(WorkWord(s + 28), 28u);
  EXPECT_EQ(WorkWord(s + 40), 255u);
  EXPECT_EQ(WorkWord(s + 44), 44u);
  EXPECT_EQ(WorkWord(s + 48), 30u);
  // Adding a spark draws one random number, and bit 16 of the new seed goes into the spark. From
  // 0x10000 the product wraps at 32 bits to 0x4E6D0000; adding 12345 gives 0x4E6D3039, whose bit
  // 16 is 1.
  const uint32_t seed = 0x10000u * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(WorkWord(s + 52), (seed >> 16) & 1);

  // All 128 in use: a full turn of the index, nothing added, no draw.
  for (uint32_t i = 0; i < 128; ++i) SetWorkWord(kSparks + 56 * i, 1);
  // A marker in slot 5 would be overwritten if the full ring reused a busy slot. The unchanged
  // seed shows that the draw comes only after a free slot is found.
  SetWorkWord(kSparks + 56 * 5 + 12, 0x77);
  Call(sym::SparkRingAdd, object_, 1, 2, 3u, 4u, 5, 6u);
  EXPECT_EQ(WorkWord(kSparkIndex), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(WorkWord(kSparks + 56 * 5 + 12), 0x77u);
}

TEST_F(PhasedTargetTest, SparkRingStepMovesAndFreesAtTheBandEdges) {
  Init();
  // A drift of one pixel is added to x in the stages that move. Angle 0 adds nothing to x, so the
  // expected x values come from the drift alone.
  drift_ = kTargetPx;
  struct Row {
    int32_t x, y;
    uint32_t stage;
    bool kept;
    int32_t moved_x;
  };
  // Angle 0 moves straight down at speed 1: one sine-table unit.
  const int32_t down = static_cast<int32_t>(WordAt(sym::SineTable512, 128));
  // The edges themselves count as outside: x moving from 278 to 279 is kept, while 279 to 280 and
  // -41 to -40 free the spark. The bottom row starts one step short of 392, using the table's own
  // value, so that it lands exactly on the edge. A freed spark still has its moved position.
  const Row rows[] = {
      {100 * kTargetPx, 100 * kTargetPx, 0, true, 101 * kTargetPx},
      {100 * kTargetPx, 100 * kTargetPx, 1, true, 101 * kTargetPx},
      {100 * kTargetPx, 100 * kTargetPx, 2, true, 100 * kTargetPx},        // not moved past stage 1
      {100 * kTargetPx, 392 * kTargetPx - down, 0, false, 101 * kTargetPx},  // reaches the bottom edge
      {100 * kTargetPx, -41 * kTargetPx, 1, false, 101 * kTargetPx},  // reaches the top edge
      {-41 * kTargetPx, 100 * kTargetPx, 0, false, -40 * kTargetPx},
      {278 * kTargetPx, 100 * kTargetPx, 0, true, 279 * kTargetPx},
      {279 * kTargetPx, 100 * kTargetPx, 0, false, 280 * kTargetPx},
  };
  for (uint32_t i = 0; i < std::size(rows); ++i) {
    const uint32_t s = kSparks + 56 * i;
    SetWorkWord(s, 1);
    SetWorkWord(s + 4, rows[i].stage);
    SetWorkWord(s + 12, static_cast<uint32_t>(rows[i].x));
    SetWorkWord(s + 16, static_cast<uint32_t>(rows[i].y));
    SetWorkWord(s + 20, 512);  // masked to 0
    SetWorkWord(s + 24, 1);
  }
  Call(sym::SparkRingStep, object_);
  for (uint32_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const uint32_t s = kSparks + 56 * i;
    EXPECT_EQ(WorkWord(s), rows[i].kept ? 1u : 0u);
    EXPECT_EQ(W(s + 12), rows[i].moved_x);
  }
}

// ---- phases ----------------------------------------------------------------

// A scenario as a frame timeline: each frame the target's tick runs and,
// on the frames named, a hit lands first.
struct PhaseFrame {
  // The number only labels a failure; the order of the list is what sets the time. A frame left
  // out of the list is a frame that never runs.
  uint32_t frame;
  int32_t damage;       // 0: no hit this frame
  uint32_t returned;    // the hit routine's result
  // Both words, like the health after them, are compared after the tick, so they include the
  // effect of this frame's hit.
  uint32_t phase, ended;
  int32_t health;
  std::string tasks;    // tasks started this frame: "1" phase 1, "F" final
  int32_t score;        // awarded this frame, -1 for none
  int32_t request;      // the bullet request's flag after the frame, 9 for untouched
};

// One timeline and its name, which also becomes the test's name and so must be unique and made of
// letters, digits or underscores.
struct PhaseScenario {
  const char* name;
  bool end_allowed;
  std::vector<PhaseFrame> frames;
};

class PhasedTargetPhases : public PhasedTargetTest, public ::testing::WithParamInterface<PhaseScenario> {};

TEST_P(PhasedTargetPhases, RunsItsTimeline) {
  const PhaseScenario& s = GetParam();
  SetGameWord(328 - Build().late_words_shift, s.end_allowed ? 1 : 0);
  SetGameWord(84, 2);  // no chain mode: the bonus counts, the requests go by flag
  SetGameWord(88, 1);  // an early stage
  Init(2);
  ClearCalls();
  awards_.clear();
  const BulletManager manager(request_block_);
  // Remembers for one frame that the phase-1 task was started. The double runs no task, so the
  // loop itself clears the ignore word on the next frame, before that frame's hit.
  bool phase1_started = false;
  for (const PhaseFrame& f : s.frames) {
    SCOPED_TRACE(f.frame);
    // The phase-1 routine, once started, lets hits in again.
    if (phase1_started) SetWorkWord(kIgnored, 0);
    phase1_started = false;
    ClearCalls();
    awards_.clear();
    // The value 9 is neither of the flags a request writes, -1 and 0, so finding it afterwards
    // means that no request was made in this frame.
    manager->cancel_value = 9;
    if (f.damage != 0) {
      EXPECT_EQ(Hit(f.damage), f.returned);
    }
    Call(sym::PhasedTargetTick, object_);
    EXPECT_EQ(WorkWord(kPhase), f.phase);
    EXPECT_EQ(WorkWord(kEnded), f.ended);
    EXPECT_EQ(static_cast<int32_t>(E(0, kHealth)), f.health);
    std::string tasks;
    // Only the phase-1 routine is recognised; any other started task counts as the final one.
    for (uint32_t r : StartedTasks()) tasks += r == Addr(sym::PhasedTargetPhase1Task) ? "1" : "F";
    EXPECT_EQ(tasks, f.tasks);
    phase1_started = tasks == "1";
    if (!tasks.empty()) {
      // Every task stops first: 30, 5, then 20.
      const auto order = CalledAddresses();
      std::vector<uint32_t> kills;
      for (uint32_t a : order) {
        if (a == Addr(sym::KillAllTasks30) || a == Addr(sym::KillAllTasks5) || a == Addr(sym::KillAllTasks20)) {
          kills.push_back(a);
        }
      }
      EXPECT_EQ(kills, (std::vector<uint32_t>{Addr(sym::KillAllTasks30), Addr(sym::KillAllTasks5),
                                              Addr(sym::KillAllTasks20)}));
    }
    if (f.score < 0) {
      EXPECT_TRUE(awards_.empty());
    } else {
      ASSERT_EQ(awards_.size(), 1u);
      EXPECT_EQ(awards_[0].object, object_);
      EXPECT_EQ(awards_[0].hit, hit_);
      EXPECT_EQ(static_cast<int32_t>(awards_[0].score), f.score);
    }
    EXPECT_EQ(manager->cancel_value.get(), f.request);
    if (f.request != 9) {
      EXPECT_EQ(manager->cancel_countdown.get(), 176);
    }
  }
}

// Mode 2: S2 0x10500, full core health 0x30000; limits 3 and 2 frames. The
// bonus is the attacker's word +160 (1160) a hundred times.
constexpr int32_t kFull = 0x30000, kS2Health = 0x10500;
constexpr int32_t kBonus = 100 * 1160;
// A limit of 3 lasts through frames 1 to 3, and frame 4 changes phase; the limit of 2 covers
// frames 5 and 6, and frame 7 ends the fight. Time-outs earn no score and send flag -1, damage
// sends 0. A phase change sets the health to S2 whatever the damage: 0x30000 - 0x20000 = 0x10000
// is below 0x10500, so it goes up to 0x10500. Where the end is not allowed, health stops at 512,
// even for a hit of exactly 0x200. The first-phase award is 3000 + 116000 = 119000.
const PhaseScenario kScenarios[] = {
    {"TimedOutEndAllowed",
     true,
     {{1, 0, 0, 0, 0, kFull, "", -1, 9},
      {2, 0, 0, 0, 0, kFull, "", -1, 9},
      {3, 0, 0, 0, 0, kFull, "", -1, 9},
      {4, 0, 0, 1, 0, kS2Health, "1", -1, -1},
      {5, 0, 0, 1, 0, kS2Health, "", -1, 9},
      {6, 0, 0, 1, 0, kS2Health, "", -1, 9},
      {7, 0, 0, 1, 1, 0, "F", -1, -1},
      {8, 0, 0, 1, 1, 0, "", -1, 9}}},
    {"TimedOutEndNotAllowed",
     false,
     {{1, 0, 0, 0, 0, kFull, "", -1, 9},
      {2, 0, 0, 0, 0, kFull, "", -1, 9},
      {3, 0, 0, 0, 0, kFull, "", -1, 9},
      {4, 0, 0, 1, 0, kS2Health, "1", -1, -1},
      {5, 0, 0, 1, 0, kS2Health, "", -1, 9},
      {6, 0, 0, 1, 0, kS2Health, "", -1, 9},
      // Out of time again, but the fight may not end: 300 more frames.
      {7, 0, 0, 1, 0, kS2Health, "", -1, 9},
      {8, 0, 0, 1, 0, kS2Health, "", -1, 9}}},
    {"DamageEndAllowed",
     true,
     {{1, 0x10000, 1, 0, 0, 0x20000, "", -1, 9},
      // From above S2 to below 0 in one hit ends phase 0 only.
      {2, 0x40000, 1, 1, 0, kS2Health, "1", 1000 * 3 + kBonus, 0},
      {3, 0x10000, 1, 1, 0, 0x500, "", -1, 9},
      {4, 0x500, 0, 1, 1, 0, "F", 5000 * 3 + kBonus, 0},
      // After the final blow hits change nothing.
      {5, 0x500, 1, 1, 1, 0, "", -1, 9}}},
    {"DamageEndNotAllowed",
     false,
     {{1, 0x20000, 1, 1, 0, kS2Health, "1", 1000 * 3 + kBonus, 0},
      {2, 0x20000, 1, 1, 0, 512, "", -1, 9},
      {3, 0x200, 1, 1, 0, 512, "", -1, 9}}},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, PhasedTargetPhases, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhasedTargetTest, ThePhaseTimeRestartsAt300WhileTheFightMayNotEnd) {
  SetGameWord(328 - Build().late_words_shift, 0);
  Init();
  // Puts the target straight into phase 1 with its clock run out, instead of playing through the
  // first phase.
  SetWorkWord(kPhase, 1);
  SetWorkWord(kTime1, 0);
  Call(sym::PhasedTargetTick, object_);
  EXPECT_EQ(W(kTime1), 300);
  // The clock is refilled without marking the phase as over, so the fight goes on and the next
  // run-out is handled in the same way.
  EXPECT_EQ(WorkWord(kOver1), 0u);
  // Paused, the clocks stand.
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::PhasedTargetTick, object_);
  EXPECT_EQ(W(kTime1), 300);
}

TEST_F(PhasedTargetTest, AHitWhileIgnoredOnlyMarksTheCore) {
  Init();
  SetWorkWord(kIgnored, 1);
  // The damage is twice the core's health, so any part of it that counted would show. The hit sets
  // only the latch, which the update uses for the flash.
  EXPECT_EQ(Hit(0x40000), 1u);
  EXPECT_EQ(E(0, kLatch), 1u);
  EXPECT_EQ(static_cast<int32_t>(E(0, kHealth)), 0x20000);
  EXPECT_EQ(WorkWord(kTransition), 0u);
}

TEST_F(PhasedTargetTest, OtherTransitionKindsOnlyRaiseTheFlag) {
  Init();
  // Calls the transition routine directly with kind 3. It must leave hits enabled and award
  // nothing, unlike the phase changes in the timelines.
  Call(sym::PhasedTargetTransition, 3u, work_, hit_);
  EXPECT_EQ(WorkWord(kTransition), 1u);
  EXPECT_EQ(WorkWord(kIgnored), 0u);
  EXPECT_TRUE(awards_.empty());
}

// The request pair's four cases.
TEST_F(PhasedTargetTest, RequestPairsCancelTheBulletsByHowThePhaseEnded) {
  struct Row {
    const char* name;
    uint32_t mode, value, game_mode;
    bool through_request_word;
    int32_t flag;
  };
  // The first row keeps a chain word and chain mode and still gets flag -1, so a first word of 2
  // outranks both. With a first word of 1, the request word is used only when the value is
  // non-zero and the game mode is 1; either one alone falls back to flag 0.
  const Row rows[] = {
      {"timed out", 2, 5, 1, false, -1},
      {"no chain word", 1, 0, 1, false, 0},
      {"chain mode", 1, 5, 1, true, 0},
      {"other mode", 1, 5, 0, false, 0},
  };
  const uint32_t pair = Words({0, 0, 0x1234, 0, 0x40});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    SetGameWord(84, row.game_mode);
    Poke<uint32_t>(pair, row.mode);
    Poke<uint32_t>(pair + 4, row.value);
    BulletManager(request_block_)->cancel_value = 9;
    Call(sym::SetRequestWordPair, pair);
    const auto words = CallsOf(sym::SetRequestWord);
    if (row.through_request_word) {
      ASSERT_EQ(words.size(), 1u);
      EXPECT_EQ(words[0].r[0], 176u);
      EXPECT_EQ(words[0].r[1], 0x1234u);
      EXPECT_EQ(words[0].r[2], row.value);
      EXPECT_EQ(words[0].r[3], 0x40u);
      // The request word's double writes nothing, so the flag keeps its 9. This shows that the
      // chain case does not also write the block directly.
      EXPECT_EQ(BulletManager(request_block_)->cancel_value.get(), 9);
    } else {
      EXPECT_TRUE(words.empty());
      EXPECT_EQ(BulletManager(request_block_)->cancel_value.get(), row.flag);
    }
  }
  // Without a request block nothing is written or applied.
  SetWord(sym::BulletManagerPtr, 0);
  ClearCalls();
  // A first word of 2 would normally write the flag straight into the block, so this is the case
  // where a zero block pointer has to be noticed. The twin routine is held to the same rule.
  Poke<uint32_t>(pair, 2);
  Call(sym::SetRequestWordPair, pair);
  Call(sym::SetRequestWordPairTwin, pair);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

TEST_F(PhasedTargetTest, UnitHelperBSetsEveryBodysActiveWord) {
  // Only element 3 has a body here, so the helper must pass over empty elements both before and
  // after it.
  SetTable(sym::PhasedTargetSetUpMode0, {3, 0x20000, 0x4444, items_, 1});
  Init();
  Call(sym::UnitHelperB, object_, 7u);
  EXPECT_EQ(Peek<uint32_t>(Body(3) + 8), 7u);
  for (uint32_t e : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(Body(e), 0u);
}

// Per build: the attacker's words the final blow keeps and scores with,
// and the one-shot event only the base and second character's builds raise.
class PhasedTargetBuilds : public PhasedTargetTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter can be read this early because googletest sets it before it constructs the
  // fixture.
  PhasedTargetBuilds() : PhasedTargetTest(*GetParam()) {}
};

TEST_P(PhasedTargetBuilds, TheFinalBlowReadsTheBuildsAttackerWords) {
  // Offsets into the player record: word and power are the two copied on the final blow, early and
  // late the ones that feed the bonus below and from stage 4.
  struct Words {
    uint32_t word, power, early, late;
    bool event;
  };
  const BuildDescriptor* b = GetParam();
  Words expected{164, 176, 160, 164, true};
  if (b == &kSelaNormalBuild) expected = {168, 184, 164, 168, false};
  if (b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild) expected = {184, 196, 180, 184, false};
  if (b == &kVostikRuzareraBuild || b == &kVostikNormalBuild) expected = {164, 176, 160, 160, false};
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 2);
  // Stages 1 and 5 lie on either side of the change at stage 4, so each build's early and late
  // words are both read.
  for (uint32_t stage : {1u, 5u}) {
    SCOPED_TRACE(stage);
    SetGameWord(88, stage);
    Init();
    // Sets up the last phase by hand: phase 1 running, phase 0 marked as over and 0x100 health
    // left, so that one hit of 0x200 is the final blow.
    SetWorkWord(kPhase, 1);
    SetWorkWord(kOver0, 1);
    SetE(0, kHealth, 0x100);
    ClearCalls();
    awards_.clear();
    EXPECT_EQ(Hit(0x200), 0u);
    EXPECT_EQ(WorkWord(kR2), 1u);
    // The record keeps the player's word at +20, which holds 1000 + 20 = 1020.
    EXPECT_EQ(WorkWord(kR2 + 4), 1020u);
    EXPECT_EQ(WorkWord(kR2 + 8), attacker_);
    EXPECT_EQ(WorkWord(kR2 + 12), 1000 + expected.word);
    EXPECT_EQ(WorkWord(kR2 + 16), 1000 + expected.power);
    // The same two words are also copied to the object itself, so both copies must follow the
    // build's offsets.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 1000 + expected.word);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 1000 + expected.power);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
    ASSERT_EQ(awards_.size(), 1u);
    // In the default build stage 1 reads +160, giving 5000 + 100 * 1160 = 121000, and stage 5
    // reads +164, giving 121400.
    const uint32_t bonus = 1000 + (stage < 4 ? expected.early : expected.late);
    EXPECT_EQ(awards_[0].score, 5000u + 100 * bonus);
    const auto events = CallsOf(sym::SignalOneShotEvent);
    EXPECT_EQ(events.size(), expected.event ? 1u : 0u);
    if (!events.empty()) {
      EXPECT_EQ(events[0].r[0], 1u);
    }
    EXPECT_EQ(CallsOf(sym::MarkEntriesAndNotifyHost).size(), 2u);
  }
}

TEST_P(PhasedTargetBuilds, TheReleaseQueueHoldsTheBuildsEntryCount) {
  Init();
  const uint32_t body = Body(0);
  const uint32_t control = Addr(sym::HitRemovalCount);
  // The limits are written out here rather than taken from the build's descriptor, so a wrong
  // entry count in the descriptor would make this test fail.
  const uint32_t limit = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  for (uint32_t count : {limit - 1, limit}) {
    SCOPED_TRACE(count);
    // The previous release switched the body off, so it is made active again before each count.
    Poke<uint32_t>(body + 8, 1);
    Poke<uint32_t>(control, count);
    Call(sym::PhasedTargetRelease, object_);
    // With a limit of 3000, a count of 2999 takes the last entry and becomes 3000, and 3000 stays
    // as it is. The body ends up inactive in both cases.
    EXPECT_EQ(Peek<uint32_t>(control), std::min(count + 1, limit));
    EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, PhasedTargetBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
