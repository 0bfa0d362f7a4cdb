// The heavy scripted attacker: its set-up against a fixture record, the
// hit-point thresholds of the sequence clock, the animation event, the hit
// routine (with the mode-1 debris and the partly filled block), the release
// of its entry, and the mended faults of a full heap, a full list and a full
// release stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/heavy_attacker_fixture.h"

namespace orvane::module {
namespace {

TEST_F(HeavyAttackerTest, InitSetsUpWorkAreaEntryAndSlots) {
  // Only the low halves reach the work area: 0xABCD0003 becomes pattern 3 and 0x00010001 becomes
  // 1.
  script_registers_[0] = 0xABCD0003;
  script_registers_[1] = 0x00010001;
  Init(100, 50);
  ASSERT_NE(work_, 0u);
  // 104 is also where the work area ends: its last word, kHwKiller, starts at 100.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 104u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(kHwOwner), object_);
  EXPECT_EQ(WorkInt(kHwX), 100 * 0x10000);
  // The set-up lifts the attacker by 8 pixels, from 50 to 42; x stays as given.
  EXPECT_EQ(WorkInt(kHwY), 42 * 0x10000);
  EXPECT_EQ(WorkInt(kHwBreakX), 64 * 0x10000);
  EXPECT_EQ(WorkInt(kHwBreakY), 32 * 0x10000);
  EXPECT_EQ(WorkWord(kHwLayer), 1u);
  EXPECT_EQ(WorkHalf(kHwPattern), 3u);
  EXPECT_EQ(WorkHalf(kHwPattern + 2), 1u);
  EXPECT_EQ(WorkInt(kHwHitPoints), 1024);
  EXPECT_EQ(WorkHalf(kHwRiseStep), 0x71C7u);
  EXPECT_EQ(WorkInt(kHwGlow), 128);
  EXPECT_EQ(WorkInt(kHwMode), 0);

  // The list entry: handler, argument, active, and its two boxes.
  ASSERT_NE(entry_, 0u);
  EXPECT_EQ(WorkWord(kHwEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Unit29_104_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  // The boxes form a chain: the entry points to the first, whose word 0 points to the second.
  const uint32_t first = Peek<uint32_t>(entry_ + 28);
  const uint32_t second = Peek<uint32_t>(first);
  struct Box {
    uint32_t node;
    uint32_t words[7];  // +24, +32, +36, +40, +44, +52, +60
  };
  // The last word of both boxes is the address of the position in the work area, so they follow
  // the attacker without being rewritten.
  const Box boxes[] = {{first, {0, 48, 48, 22, 10, 0x500000, work_ + kHwX}},
                       {second, {1, 56, 64, 80, static_cast<uint32_t>(-22), 0x500000, work_ + kHwX}}};
  const uint32_t offsets[] = {24, 32, 36, 40, 44, 52, 60};
  for (const Box& b : boxes) {
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Peek<uint32_t>(b.node + offsets[k]), b.words[k]) << offsets[k];
    EXPECT_EQ(Peek<uint32_t>(b.node + 48), 0x7FFFu);
  }

  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 129u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Unit29_104_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_104_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29_104_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29_104_Release));
  ASSERT_EQ(CallsOf(sym::AnimScriptInterpreter).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 2u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 0u);
  // Outside mode 2 nothing is drawn from the generator.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(HeavyAttackerTest, EntryCellWordReachesBothBoxes) {
  // Takes the place of the fixture's routine and presets the word at +24 before the set-up sees
  // the entry; both boxes must then carry it at +64.
  RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) {
    entry_ = NewHitArea(2);
    Poke<uint32_t>(entry_ + 24, 0x5151);
    c.r3 = entry_;
  });
  Init();
  const uint32_t first = Peek<uint32_t>(entry_ + 28);
  EXPECT_EQ(Peek<uint32_t>(first + 64), 0x5151u);
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(first) + 64), 0x5151u);
}

// Hit points and the wreck's rise by the sequence clock, in modes 0 and 2.
TEST_F(HeavyAttackerTest, SequenceClockThresholds) {
  struct Row {
    int32_t clock;
    int32_t hit_points;
    uint16_t rise_step;
  };
  // The rows stand on both sides of each threshold: 2048 hit points from 352 to 496, 1792 from
  // 497, 1024 below 352, and no rise step from 352 to 424. The clock is compared as a signed
  // number; read as unsigned, -5 would fall in the 1792 range.
  const Row rows[] = {{351, 1024, 0x71C7}, {352, 2048, 0}, {424, 2048, 0},
                      {425, 2048, 0x71C7}, {496, 2048, 0x71C7}, {497, 1792, 0x71C7}, {-5, 1024, 0x71C7}};
  for (uint32_t mode : {0u, 2u}) {
    for (const Row& r : rows) {
      SetMode(mode);
      SetClock(r.clock);
      Init();
      // Mode 2 adds 1280 at every clock value, so 1024 becomes 2304 and 1792 becomes 3072.
      EXPECT_EQ(WorkInt(kHwHitPoints), r.hit_points + (mode == 2 ? 1280 : 0)) << r.clock << " mode " << mode;
      EXPECT_EQ(WorkHalf(kHwRiseStep), r.rise_step) << r.clock;
    }
  }
}

TEST_F(HeavyAttackerTest, SpawnVetoEnlistsWithoutSetUp) {
  SetWord(sym::SpawnVetoWord, 1);
  // Cleared so that a 0 after Init proves no work area was stored.
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionEntry).empty());
  // Without a work area the update and release handlers must stay unset, as they would run on an
  // address that isn't there.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

TEST_F(HeavyAttackerTest, FullHeapEnlistsBeforeAnyWorkAreaWrite) {
  // Marks the heap's blocks as taken, so the request for a work area fails inside the real
  // allocator.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionEntry).empty());
  EXPECT_TRUE(CallsOf(sym::AnimScriptInterpreter).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

// Without a free list entry the attacker still flies, draws and breaks up;
// nothing touches an entry at address 0.
TEST_F(HeavyAttackerTest, FullCollisionListLeavesAnAttackerThatCannotBeHit) {
  // Has to be set before Init, which is when the attacker asks for its entry.
  list_full_ = true;
  Init();
  EXPECT_EQ(WorkWord(kHwEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_104_Update));
  Update();
  EXPECT_EQ(WorkWord(kHwTint), 0x808080u);
  // Called directly, since without an entry no hit would be passed on to the handler. 5000 is more
  // than the 1024 hit points, so this one hit destroys it.
  EXPECT_EQ(OnHit(Hit(5000)), 1u);
  EXPECT_EQ(WorkHalf(kHwDestroyed), 1u);
  Update();
  // The update after the kill begins the break-up, which shows that the wreck's sequence doesn't
  // depend on an entry either.
  EXPECT_EQ(WorkHalf(kHwBreakStep), 1u);
  const uint32_t removals = Peek<uint32_t>(Addr(sym::HitRemovalCount));
  Call(sym::Unit29_104_Release, object_);
  // With no entry there is nothing to queue, so the count must not move.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), removals);
}

TEST_F(HeavyAttackerTest, AnimationEventStopsOnFlagsFrom512) {
  Init();
  struct Row {
    uint32_t flags;
    int32_t speed;
  };
  // The flags are compared as a signed number: 0x80000001 is negative and keeps the speed of 7,
  // where an unsigned compare with 512 would stop the attacker. The last row is 1023.
  const Row rows[] = {{511, 7}, {512, 0}, {0x80000001, 7}, {0x1FF | 0x200, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::Unit29_104_AnimEvent, 0u, 7u, r.flags, 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kHwHeading), r.flags);
    EXPECT_EQ(WorkInt(kHwSpeed), r.speed) << r.flags;
  }
}

TEST_F(HeavyAttackerTest, HitsDestroyOnlyAtZeroOrBelow) {
  Init();
  // An odd negative speed tells the two ways of halving apart: division gives -3, an arithmetic
  // shift would give -4.
  SetWorkWord(kHwSpeed, static_cast<uint32_t>(-7));
  // 1024 - 1023 leaves 1, the smallest value that still counts as alive; the next hit of 1 brings
  // it to exactly 0.
  EXPECT_EQ(OnHit(Hit(1023)), 1u);
  EXPECT_EQ(WorkInt(kHwHitPoints), 1);
  EXPECT_EQ(WorkHalf(kHwDestroyed), 0u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());

  const uint32_t attacker = Alloc(256);
  // Each word holds a different number, so a value copied from the wrong offset can be told from
  // the right one. The words at 184 and 196 are the ones other builds read.
  Poke<uint32_t>(attacker + 20, 0x20);
  Poke<uint32_t>(attacker + 164, 0x164);
  Poke<uint32_t>(attacker + 176, 0x176);
  Poke<uint32_t>(attacker + 184, 0x184);
  Poke<uint32_t>(attacker + 196, 0x196);
  // Filled with 9 so that the 0 expected in this word afterwards must have been written by the
  // kill.
  Poke<uint32_t>(Addr(sym::EffectPatternRequest) + 4, 9);
  // Entry 5 belongs to the pattern the kill requests, and its address must turn up in word 4 of
  // the request.
  SetWord(sym::EffectPatternAddresses, 0xCAFE, 5);
  const uint32_t hit = Hit(1, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(WorkInt(kHwHitPoints), 0);
  EXPECT_EQ(WorkHalf(kHwDestroyed), 1u);
  EXPECT_EQ(WorkWord(kHwKillerWord), 0x20u);
  EXPECT_EQ(WorkWord(kHwKiller), attacker);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[0], object_);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[1], hit);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 1120u);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommandC)[0];
  EXPECT_EQ((std::vector<uint32_t>{static_cast<uint32_t>(sound.r[0]), static_cast<uint32_t>(sound.r[1]),
                                   static_cast<uint32_t>(sound.r[2]), static_cast<uint32_t>(sound.r[3])}),
            (std::vector<uint32_t>{5, 92, 70, 34}));
  // The kill switches the entry off at once, so the wreck can't be hit through the list while it
  // breaks up.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(WorkInt(kHwRiseFrames), 32);
  EXPECT_EQ(WorkWord(kHwTint), 0x808080u);
  EXPECT_EQ(WorkInt(kHwSpeed), -3);  // halved toward zero
  EXPECT_EQ(Peek<int16_t>(work_ + kHwStepDelay), 0);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 5u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xCAFEu);
  // Outside mode 1 no debris.
  EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());

  // Later hits change nothing.
  EXPECT_EQ(OnHit(Hit(50)), 1u);
  // The hit points stay at 0 and don't go to -50, and the score isn't awarded a second time.
  EXPECT_EQ(WorkInt(kHwHitPoints), 0);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
}

TEST_F(HeavyAttackerTest, KillWithoutAttackerLeavesKillerWordsZero) {
  Init();
  // Nonzero beforehand, so the test fails if the kill merely leaves these words alone instead of
  // clearing them.
  Poke<uint32_t>(object_ + 2328, 0x11);
  Poke<uint32_t>(object_ + 2332, 0x22);
  OnHit(Hit(2000));
  EXPECT_EQ(WorkWord(kHwKillerWord), 0u);
  EXPECT_EQ(WorkWord(kHwKiller), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
}

// In mode 1 a kill throws five kind-51 objects, four inline draws each, with
// parameter blocks that carry nothing from the stack.
TEST_F(HeavyAttackerTest, ModeOneKillThrowsDebrisWithZeroedBlocks) {
  SetMode(1);
  Init(100, 50);
  std::vector<std::vector<uint32_t>> blocks;
  // The parameter block is copied during the call, because its memory may be reused as soon as the
  // routine returns. Each record is three registers followed by eleven words.
  RegisterRoutine(ThisImage(), sym::StartListedObject, [&](PPCContext& c, uint8_t*) {
    std::vector<uint32_t> call = {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                                  static_cast<uint32_t>(c.r5)};
    for (uint32_t k = 0; k < 11; ++k) call.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k));
    blocks.push_back(call);
    c.r3 = 0;
  });
  // Leaves junk where the blocks will be built, so a word the kill forgets to set would not read
  // as 0.
  DirtyStack();
  OnHit(Hit(4000));
  HeavyDraws draw{kSeed};
  ASSERT_EQ(blocks.size(), 5u);
  for (const auto& b : blocks) {
    // The order of the draws matters, and the declarators run from left to right: x, y, then the
    // two parameters. x falls between 140 and 236 pixels, y between 74 and 122, the parameters
    // between 20 and 28 and between 224 and 288.
    const uint32_t a = draw(96), y = draw(48), s = draw(8), h = draw(16);
    EXPECT_EQ(b[0], 51u);
    EXPECT_EQ(b[1], static_cast<uint32_t>((100 + 40 + a) << 16));
    EXPECT_EQ(b[2], static_cast<uint32_t>((42 + 32 + y) << 16));
    const std::vector<uint32_t> words(b.begin() + 3, b.end());
    EXPECT_EQ(words, (std::vector<uint32_t>{0, 0, 0, s + 20, 224 + 4 * h, 128, 0, 0, 0, 0, 0}));
  }
  // Equal only if the kill took exactly these twenty draws and no more.
  EXPECT_EQ(WordAt(sym::RandomSeed), draw.seed);
}

TEST_F(HeavyAttackerTest, ReleaseQueuesTheEntryOrSwitchesItOffWhenTheQueueIsFull) {
  Init();
  struct Row {
    uint32_t queued;
    bool pushed;
  };
  // The queue holds 3000 entries: with 2999 waiting there is one place left, with 3000 none, and
  // then switching the entry off is all that can be done.
  const Row rows[] = {{0, true}, {2999, true}, {3000, false}};
  for (const Row& r : rows) {
    // The same attacker is released for each row, and each release switches the entry off, so it
    // has to be switched on again.
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(Addr(sym::HitRemovalCount), r.queued);
    Call(sym::Unit29_104_Release, object_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u) << r.queued;
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::HitRemovalCount)), r.queued + (r.pushed ? 1 : 0));
    if (r.pushed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.queued), entry_);
    }
  }
}

// The mode-2 set-up of each build, and where its hit routine reads the
// killing attacker's words.
class HeavyAttackerBuilds : public HeavyAttackerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HeavyAttackerBuilds() : HeavyAttackerTest(*GetParam()) {}
  // Two builds each answer to Base and Third; the rest fall through to the last branch of the ring
  // set-up.
  bool Base() const { return GetParam() == &kSelaRuzareraBuild || GetParam() == &kSelaNormalBuild; }
  bool Third() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
};

TEST_P(HeavyAttackerBuilds, ModeTwoRingSetUp) {
  struct Row {
    uint8_t player_state;
    int32_t x;  // pixels
  };
  // 119 and 120 stand on either side of the position where the spin changes sign; the player state
  // matters only to the builds of Base.
  for (const Row& r : {Row{0, 119}, Row{0, 120}, Row{1, 119}, Row{1, 200}}) {
    SetMode(2);
    SetPlayerState(r.player_state);
    // Init uses up draws, so each row starts again from the seed the prediction uses.
    SetWord(sym::RandomSeed, kSeed);
    Init(r.x);
    HeavyDraws draw{kSeed};
    // The angle is drawn first and may be anything from 0 to 511, one full turn.
    const int32_t angle = static_cast<int32_t>(draw(511));
    int32_t spin, reload, timer;
    if (Third()) {
      spin = r.x >= 120 ? -8 : 8;
      reload = 12;
      timer = static_cast<int32_t>(draw(15)) + 8;
    } else if (Base() && r.player_state == 0) {
      spin = r.x >= 120 ? -5 : 5;
      reload = 18;
      timer = static_cast<int32_t>(draw(15)) + 16;
    } else {
      // This branch takes an extra draw for the direction, between the angle and the timer. Moving
      // it would change both values and the seed compared at the end.
      spin = draw(1) != 0 ? -5 : 5;
      reload = 10;
      timer = static_cast<int32_t>(draw(15)) + 8;
    }
    EXPECT_EQ(WorkInt(kHwRingAngle), angle);
    EXPECT_EQ(WorkInt(kHwRingSpin), spin) << int(r.player_state) << " " << r.x;
    EXPECT_EQ(WorkInt(kHwVolleyReload), reload);
    EXPECT_EQ(WorkInt(kHwVolleyTimer), timer);
    EXPECT_EQ(WordAt(sym::RandomSeed), draw.seed);
  }
}

TEST_P(HeavyAttackerBuilds, SequenceClockLiesAtTheBuildsOffset) {
  // The two candidate words are given clocks with different outcomes: 400 means 2048 hit points
  // and 0 means 1024, so the result shows which word was read.
  SetGameWord(180, 400);
  SetGameWord(176, 0);
  Init();
  EXPECT_EQ(WorkInt(kHwHitPoints), Build().late_words_shift == 0 ? 2048 : 1024);
}

// The killer's words on the library's own player record: the lifetime
// pick-up total +168 and the word +184 in the first character's normal
// module, +184 and +196 in the third character's, else +164 and +176.
TEST_P(HeavyAttackerBuilds, KillerWordsOfTheBuild) {
  Init();
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const uint32_t attacker = Alloc(256);
  // Each word holds its own offset, so the value found in the object names the place it was copied
  // from.
  for (uint32_t off : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(attacker + off, off);
  OnHit(Hit(4000, attacker));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), Third() ? 184u : sela_normal ? 168u : 164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), Third() ? 196u : sela_normal ? 184u : 176u);
}

// A kill in mode 1 throws the five debris objects in every library but the
// fourth character's, whose attacker throws none and draws nothing from the
// generator; the rest of the kill is the same.
TEST_P(HeavyAttackerBuilds, ModeOneKillDebrisOfTheBuild) {
  SetMode(1);
  Init();
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  // Taken after Init, so that only the draws made by the kill can change it.
  const uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(OnHit(Hit(4000)), 1u);
  EXPECT_EQ(WorkHalf(kHwDestroyed), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 5u);
  EXPECT_EQ(CallsOf(sym::StartListedObject).size(), vostik ? 0u : 5u);
  // Holds in both directions: the seed must stay put where no debris is thrown and must have moved
  // everywhere else.
  EXPECT_EQ(WordAt(sym::RandomSeed) == seed, vostik);
}

INSTANTIATE_TEST_SUITE_P(Builds, HeavyAttackerBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
