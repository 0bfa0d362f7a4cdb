/*
 * These tests drive an enemy's set-up, update, draw, release and hit callbacks by symbol through
 * Call, with its record and work area laid out in emulated memory. Results are read back as words
 * at fixed offsets, as calls recorded by the doubles, or as drawn entries. Init has to come before
 * Update, Hit or any WorkWord check, because it runs the set-up and picks up the work-area address
 * the others use. The second record stands for the parent: tests steer it with SetCoreWord and
 * check what the enemy writes back.
 */
#include "generated/module/enemies/chain_anchor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets of the anchor and of the core.
constexpr uint32_t kAnchorX = 8, kAnchorY = 12, kAnchorState = 16, kAnchorHealth = 20, kAnchorChainDamage = 28, kAnchorTrigger = 32;
constexpr uint32_t kAnchorColour = 44, kAnchorOwnDamage = 60, kAnchorEntry = 64, kAnchorEndKind = 88, kAnchorRemoval = 92;
constexpr uint32_t kAnchorChainHit = 128, kAnchorShade = 164;
constexpr uint32_t kAnchorCoreX = 8, kAnchorCoreY = 12, kAnchorCoreOffsetY = 56, kAnchorCoreRelease = 64;
// The pending damage is one word, and the hit record follows it directly. Hit builds records of
// eight words, so a copy starting at 7080 ends at 7111, below the killer info at 7132.
constexpr uint32_t kAnchorCorePending = 7076, kAnchorCorePendingHit = 7080, kAnchorCoreShotDown = 7140;
constexpr uint32_t kAnchorCoreKillerInfo = 7132;

// An anchor (record 0) spawned by a core (record 1) whose work area lies
// in scratch memory, with doubles of the hit-area list, the spawner, the
// particle pools, the bullets and the aim.
class ChainAnchorTest : public EnemyTest {
 protected:
  explicit ChainAnchorTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // The flag is read when the double is called, not when it is registered, so a test can set
    // list_full_ later and the next set-up gets 0 instead of an entry.
    RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(1);
    });
    RegisterRoutine(ThisImage(), sym::AimAtPlayer, [](PPCContext& c, uint8_t*) { c.r3 = 100; });
    // Capturing this rather than the value matters here: particle_ is still 0 at this point and
    // gets its address only further down in the constructor.
    RegisterRoutine(ThisImage(), sym::AllocParticleA, [this](PPCContext& c, uint8_t*) {
      c.r3 = particle_;
    });
    for (CodeSymbol s : {sym::StartListedObject, sym::AllocParticleB, sym::SetObjectTarget,
                         sym::SpawnEffect, sym::PushSoundCommandC, sym::FireEnemyBullet}) {
      RegisterRoutine(ThisImage(), s);
    }
    particle_ = Alloc(188);
    core_object_ = object_ + 2336;
    core_ = Alloc(7152);
    // A non-zero first word marks the record as in use. The burst test writes 0 here to play a
    // core that has gone.
    Poke<uint32_t>(core_object_, 1);
    Poke<uint32_t>(core_object_ + 2304, core_);
    Poke<uint32_t>(core_object_ + 2312, 112);  // its block count
    // The anchor's link to its core's record. The set-up must end with the core's work area in
    // word 0 of its own.
    Poke<uint32_t>(object_ + 132, core_object_);
    Poke<int32_t>(object_ + 32, 0x500000);
    Poke<int32_t>(object_ + 36, 0x600000);
    // The core's position differs from the anchor's start of 0x500000, 0x600000 on purpose, so a
    // test can tell whether the anchor has moved to its core.
    SetCoreWord(kAnchorCoreX, 0x700000);
    SetCoreWord(kAnchorCoreY, 0x1000000);
    SetCoreWord(kAnchorCoreOffsetY, 0x40000);
  }

  void SetCoreWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(core_ + offset, value); }
  uint32_t CoreWord(uint32_t offset) { return Peek<uint32_t>(core_ + offset); }
  // Puts the record back to its state before set-up, so one test can run several cases on it. A
  // map filled with 1 leaves no free block; one filled with 0 leaves them all free. The removal
  // flag at 112 and the removal count must be cleared too, or a finished case would show through
  // in the next.
  void FreeHeap(bool full = false) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), full ? 1 : 0, 1500);
    Poke<uint32_t>(object_ + 64, Addr(sym::ChainAnchorInit));
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(object_ + 2304, 0);
    SetWord(sym::RemovalCount, 0);
  }
  void Init() {
    FreeHeap();
    Call(sym::ChainAnchorInit, object_);
    // Each set-up may place the work area elsewhere, so the address is read again every time.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::ChainAnchorUpdate, object_); }
  // Follows the entry to its node, so it needs a set-up that got a hit area; with list_full_ the
  // entry is 0.
  uint32_t Node() { return Peek<uint32_t>(WorkWord(kAnchorEntry) + 28); }
  // Builds the eight-word hit record with the damage at byte 4, the marker 0x4444 at byte 8 and 9
  // at byte 28, which lets a test check both ends of a copy. The callback must return 1.
  uint32_t Hit(int32_t damage) {
    const uint32_t hit = Words({0, static_cast<uint32_t>(damage), 0x4444, 5, 6, 7, 8, 9});
    EXPECT_EQ(Call<uint32_t>(sym::ChainAnchorHit, hit, Node(), work_), 1u);
    return hit;
  }

  uint32_t core_object_ = 0, core_ = 0, particle_ = 0;
  bool list_full_ = false;
};

TEST_F(ChainAnchorTest, SetsUpItsHitNodeAndEachModesPatterns) {
  struct Case {
    uint32_t mode;
    uint32_t shot_countdown, shot_interval, pacing_reload;
  };
  const Case cases[] = {{0, 32, 8, 8}, {1, 64, 16, 8}, {2, 64, 3, 2}, {3, 0, 0, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // The mode has to be in place before Init, since the set-up picks the countdowns from it and
    // keeps it in word 160.
    SetGameWord(84, k.mode);
    Init();
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::ChainAnchorInit));
    EXPECT_EQ(WorkWord(0), core_);
    EXPECT_EQ(WorkWord(4), object_);
    EXPECT_EQ(WorkWord(kAnchorX), 0x500000u);
    EXPECT_EQ(WorkWord(kAnchorY), 0x600000u);
    EXPECT_EQ(WorkWord(kAnchorHealth), 0xE000u);
    EXPECT_EQ(WorkWord(24), 0xE000u);
    EXPECT_EQ(WorkWord(76), 8u);
    EXPECT_EQ(WorkWord(96), 96u);
    EXPECT_EQ(WorkWord(100), k.pacing_reload);
    EXPECT_EQ(WorkWord(108), k.shot_countdown);
    EXPECT_EQ(WorkWord(112), k.shot_interval);
    EXPECT_EQ(WorkWord(160), k.mode);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 100u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::ChainAnchorUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::ChainAnchorDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ChainAnchorRelease));
    const uint32_t entry = WorkWord(kAnchorEntry);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::ChainAnchorHit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    EXPECT_EQ(Peek<uint32_t>(Node() + 28), 1u);
    EXPECT_EQ(Peek<uint32_t>(Node() + 44), 18u);
    // The node holds the address of the X word, not a copy of its value.
    EXPECT_EQ(Peek<uint32_t>(Node() + 60), work_ + kAnchorX);
  }
}

TEST_F(ChainAnchorTest, ASetUpWithoutRoomInTheHeapRunsAgainNextFrame) {
  FreeHeap(true);
  // Called directly, because Init would free the heap again first. The step at 64 stays on the
  // set-up, nothing is flagged for removal, and no hit area is asked for before the memory is
  // there.
  Call(sym::ChainAnchorInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::ChainAnchorInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u);
  EXPECT_TRUE(CallsOf(sym::AddHitArea).empty());
  // Without a hit area it plays on and gives nothing back.
  list_full_ = true;
  Init();
  EXPECT_EQ(WorkWord(kAnchorEntry), 0u);
  Update();
  Call(sym::ChainAnchorRelease, object_);
  SetCoreWord(kAnchorCoreShotDown, 2);
  Update();
  EXPECT_EQ(WorkWord(kAnchorEndKind), 2u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

TEST_F(ChainAnchorTest, AHitReachesTheCoreTwice) {
  Init();
  Hit(300);
  // At once, stored over what was there ...
  EXPECT_EQ(CoreWord(kAnchorCorePending), 300u);
  EXPECT_EQ(CoreWord(kAnchorCorePendingHit + 8), 0x4444u);
  EXPECT_EQ(CoreWord(kAnchorCorePendingHit + 28), 9u);
  EXPECT_EQ(WorkWord(kAnchorOwnDamage), 300u);
  // ... and again with the next update, added.
  Update();
  EXPECT_EQ(CoreWord(kAnchorCorePending), 600u);
  // 0xE000 is 57344, so 57044 is left. The anchor loses the 300 once, although the core is given
  // it twice.
  EXPECT_EQ(WorkWord(kAnchorHealth), 0xE000u - 300);
  EXPECT_EQ(WorkWord(kAnchorOwnDamage), 0u);
  // The chains' damage goes on with their last hit.
  SetCoreWord(kAnchorCorePending, 0);
  // The pending word was cleared just before, so the 40 found there can come only from the chains.
  // The marker 0x5555 shows that the record at 128 is the one passed on.
  SetWorkWord(kAnchorChainDamage, 40);
  SetWorkWord(kAnchorChainHit + 4, 40);
  SetWorkWord(kAnchorChainHit + 8, 0x5555);
  Update();
  EXPECT_EQ(CoreWord(kAnchorCorePending), 40u);
  EXPECT_EQ(CoreWord(kAnchorCorePendingHit + 8), 0x5555u);
  EXPECT_EQ(WorkWord(kAnchorChainDamage), 0u);
}

TEST_F(ChainAnchorTest, ItBurstsWithTheCoreOnItsOwnOrWhenTheCoreHasGone) {
  struct Case {
    const char* name;
    uint32_t shot_down, killer_info;
    int32_t damage;  // its own, beyond its hit points
    bool core_freed;
    uint32_t end_kind;
    bool linked, effect;
  };
  // The limit lies below zero: 0xE000 damage leaves 0 and the anchor stays, while 0xE001 leaves -1
  // and it bursts with kind 2. A freed core also gives kind 2, even with its shot-down word at 1,
  // so that word no longer counts once the record is free.
  const Case cases[] = {
      {"intact", 0, 0, 0, false, 0, false, false},
      {"core shot down", 1, 0, 0, false, 1, true, true},
      {"core shot down by a chaining player", 1, 7, 0, false, 1, true, false},
      {"core timed out", 2, 0, 0, false, 2, false, false},
      {"hit points exactly 0", 0, 0, 0xE000, false, 0, false, false},
      {"hit points below 0", 0, 0, 0xE001, false, 2, false, false},
      {"core freed", 1, 0, 0, true, 2, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    Poke<uint32_t>(core_object_, k.core_freed ? 0 : 1);
    SetCoreWord(kAnchorCoreShotDown, k.shot_down);
    SetCoreWord(kAnchorCoreKillerInfo, k.killer_info);
    // Distinct values around the shot-down word at 7140, so the link's last three arguments show
    // which word each came from.
    SetCoreWord(7136, 0x61);
    SetCoreWord(7144, 0x62);
    SetCoreWord(7148, 0x63);
    Poke<uint32_t>(object_ + 12, 0x21);
    if (k.damage) SetWorkWord(kAnchorOwnDamage, static_cast<uint32_t>(k.damage));
    // The recorded calls pile up over the cases, so each case compares the count before and after
    // its update.
    const size_t targets = CallsOf(sym::SetObjectTarget).size();
    const size_t effects = CallsOf(sym::SpawnEffect).size();
    Update();
    EXPECT_EQ(WorkWord(kAnchorEndKind), k.end_kind);
    const bool burst = k.end_kind != 0;
    EXPECT_EQ(WorkWord(kAnchorState), burst ? 2u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), burst ? 0u : Addr(sym::ChainAnchorDraw));
    EXPECT_EQ(Peek<uint32_t>(WorkWord(kAnchorEntry) + 8), burst ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(particle_ + 144), 0u);
    const auto link = CallsOf(sym::SetObjectTarget);
    EXPECT_EQ(link.size() - targets, k.linked ? 1u : 0u);
    if (k.linked) {
      EXPECT_EQ(link.back().r[0], particle_);
      EXPECT_EQ(link.back().r[1], 0x21u);
      EXPECT_EQ(link.back().r[2], k.killer_info);
      EXPECT_EQ(link.back().r[3], 0x61u);
      EXPECT_EQ(link.back().r[4], 0x62u);
      EXPECT_EQ(link.back().r[5], 0x63u);
    }
    const auto effect = CallsOf(sym::SpawnEffect);
    EXPECT_EQ(effect.size() - effects, k.effect ? 1u : 0u);
    if (k.effect) {
      EXPECT_EQ(effect.back().r[1], 140u);
    }
    Poke<uint32_t>(core_object_, 1);
  }
}

TEST_F(ChainAnchorTest, ABurstAnchorGoes256FramesLater) {
  Init();
  SetCoreWord(kAnchorCoreShotDown, 2);
  // The limit of 300 ends the loop if the removal flag never comes.
  int frames = 0;
  while (Peek<uint32_t>(object_ + 112) == 0 && frames < 300) {
    Update();
    ++frames;
  }
  EXPECT_EQ(frames, 256);  // the frame of the burst counts the first
  EXPECT_EQ(WorkWord(kAnchorRemoval), 0u);
}

TEST_F(ChainAnchorTest, AttachedItFollowsTheCoreLaunchesEightChainsAndPacesTheirFire) {
  Init();
  std::vector<int> triggers;
  for (int frame = 1; frame <= 120; ++frame) {
    Update();
    if (WorkWord(kAnchorTrigger)) triggers.push_back(frame);
  }
  EXPECT_EQ(WorkWord(kAnchorX), 0x700000u);
  // The core's Y plus its offset, less 0x200000, which makes 0xE40000.
  EXPECT_EQ(WorkWord(kAnchorY), 0x1000000u + 0x40000 - 0x200000);
  // The first trigger comes once the countdown of 96 has run out, in frame 97. The reload of 8
  // then gives one every 9 frames: 106 and 115, with the next past frame 120.
  EXPECT_EQ(triggers, (std::vector<int>{97, 106, 115}));
  EXPECT_EQ(WorkWord(36), 3u);
  const auto launches = CallsOf(sym::StartListedObject);
  ASSERT_EQ(launches.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(launches[i].r[0], 146u);
    EXPECT_EQ(launches[i].r[1], 0x700000u);
    const uint32_t parameters = static_cast<uint32_t>(launches[i].r[3]);
    ASSERT_NE(parameters, 0u);
  }
  // 100 is what the aim double returns; 32 and eight steps of 64, one for each launch, bring it to
  // 644.
  EXPECT_EQ(WorkWord(84), 100u + 32 + 8 * 64);
  EXPECT_EQ(WorkWord(kAnchorShade), 80u);
  // Released by the core, it drifts and fires its pattern.
  SetCoreWord(kAnchorCoreRelease, 1);
  Update();
  EXPECT_EQ(WorkWord(kAnchorState), 1u);
}

TEST_F(ChainAnchorTest, ModeOnesPatternSpeedsUpToMinusEight) {
  SetGameWord(84, 1);
  Init();
  // Sets the released state and an expired shot countdown by hand, which skips the wait for the
  // core and mode 1's first 64 frames.
  SetWorkWord(kAnchorState, 1);
  SetWorkWord(108, 0);
  std::vector<uint32_t> kinds;
  std::vector<int32_t> speeds;
  for (int frame = 0; frame < 16 * 14; ++frame) Update();
  for (const auto& shot : CallsOf(sym::FireEnemyBullet)) {
    kinds.push_back(static_cast<uint32_t>(shot.r[1]));
    speeds.push_back(static_cast<int32_t>(shot.r[4]));
  }
  // Stops here if there are too few shots, since index 12 is read below.
  ASSERT_GE(kinds.size(), 13u);
  EXPECT_EQ(kinds[0], 46u);
  EXPECT_EQ(kinds[1], 37u);
  EXPECT_EQ(kinds[3], 46u);
  EXPECT_EQ(speeds[0], 0);
  EXPECT_EQ(speeds[1], -12);
  EXPECT_EQ(speeds[3], -2);
  EXPECT_EQ(speeds[12], -8);  // the 12th shot reached -8
  EXPECT_EQ(static_cast<int32_t>(WorkWord(124)), -8);
}

TEST_F(ChainAnchorTest, HitsFlashAtOnceAndTheBodyTakesItsColour) {
  Init();
  Poke<uint32_t>(Node() + 20, 0x1);
  Update();
  EXPECT_EQ(WorkWord(kAnchorColour), 0xC0C000u);
  Update();
  EXPECT_EQ(WorkWord(kAnchorColour), 0x808080u);
  Call(sym::ChainAnchorDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 20190u);
  EXPECT_EQ(drawn_[0].layer, 210u);
  EXPECT_EQ(Colour(drawn_[0]), 0x808080u);
  EXPECT_EQ(drawn_[1].id, 412u);
  // The two updates have already moved the anchor to its core, so this is its Y of 0xE40000 plus
  // 0x60000.
  EXPECT_EQ(drawn_[1].y, 0x1000000 + 0x40000 - 0x200000 + 0x60000);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02210000 | 2u << 8);
  EXPECT_EQ(Colour(drawn_[1]), 0x800080u);
}

TEST_F(ChainAnchorTest, TheReleaseQueuesItsEntryWhileTheQueueHasRoom) {
  Init();
  Call(sym::ChainAnchorRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), WorkWord(kAnchorEntry));
  EXPECT_EQ(Peek<uint32_t>(WorkWord(kAnchorEntry) + 8), 0u);
  ExpectFullQueueSwitchesOff(sym::ChainAnchorRelease, object_, WorkWord(kAnchorEntry));
}

// Every library draws its own body sprite.
class ChainAnchorLibraryTest : public ChainAnchorTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can be used here although the parameter base is constructed after
  // ChainAnchorTest.
  ChainAnchorLibraryTest() : ChainAnchorTest(*GetParam()) {}
};

TEST_P(ChainAnchorLibraryTest, DrawsItsLibrarysBody) {
  Init();
  Call(sym::ChainAnchorDraw, object_);
  ASSERT_FALSE(drawn_.empty());
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(drawn_[0].id, (ByCharacter{20190u, 20209u, 20188u}.Of(*GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Libraries, ChainAnchorLibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
