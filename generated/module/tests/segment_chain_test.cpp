/*
 * Runs a chain of sixteen segments through its set-up, update, hit, draw and release routines,
 * with the anchor and core it depends on built by hand. Init makes the chain's work area and hit
 * entry, Update moves the head and spaces the segments behind it, and the chain exchanges trigger,
 * damage and end words with the anchor's work area. Init rebuilds only the chain: anchor and core
 * words last from one case to the next, so the tests that loop over cases put back what they
 * changed.
 */
#include "generated/module/enemies/segment_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Work-area offsets of the chain, of its parent anchor and of the core.
constexpr uint32_t kChainHeadX = 8, kChainHeadY = 12, kChainFlight = 608, kChainSpeed = 612;
constexpr uint32_t kChainAngle = 620, kChainFrame = 652, kChainDamage = 664, kChainEntry = 704;
constexpr uint32_t kChainBurstKind = 748;
constexpr uint32_t kParentX = 8, kParentY = 12, kParentDamage = 28, kParentTrigger = 32;
constexpr uint32_t kParentColour = 44, kParentEnd = 88, kParentHit = 128;
// The segment records are 36 bytes each from +16 on; the armed word of segment 15 is at 16 + 540 +
// 28 = 584, still below the flight word at 608.
uint32_t SegmentWord(uint32_t i, uint32_t offset) { return 16 + 36 * i + offset; }

// A chain (record 0) of an anchor (record 1) of a core (record 2), their
// work areas in scratch memory, with doubles of the hit-area list, the
// aim, the particle pools, the bullets and the point direction.
class SegmentChainTest : public EnemyTest {
 protected:
  // The doubles read list_full_ and particle_ when they are called, not when they are registered,
  // so a test may switch list_full_ later and particle_ may be allocated further down.
  explicit SegmentChainTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::PointDirection, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::AllocParticleA, [this](PPCContext& c, uint8_t*) {
      c.r3 = particle_;
    });
    for (CodeSymbol s : {sym::AimAtPlayer, sym::AllocParticleB, sym::SetObjectTarget,
                         sym::SpawnEffect, sym::PushSoundCommandC, sym::FireEnemyBullet,
                         sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s);
    }
    particle_ = Alloc(188);
    // Object records lie 2336 bytes apart, so the anchor and the core take the two records after
    // the chain's own.
    anchor_object_ = object_ + 2336;
    core_object_ = object_ + 2 * 2336;
    anchor_ = Alloc(172);
    core_ = Alloc(7152);
    for (auto [record, work] : {std::pair{anchor_object_, anchor_}, std::pair{core_object_, core_}}) {
      Poke<uint32_t>(record, 1);
      Poke<uint32_t>(record + 2304, work);
      Poke<uint32_t>(record + 2312, 1);
    }
    Poke<uint32_t>(anchor_ + 0, core_);
    Poke<uint32_t>(anchor_ + 4, anchor_object_);
    Poke<uint32_t>(anchor_object_ + 132, core_object_);
    Poke<uint32_t>(object_ + 132, anchor_object_);
    Poke<int32_t>(object_ + 32, 0x700000);
    Poke<int32_t>(object_ + 36, 0xE00000);
    SetParent(kParentX, 0x700000);
    SetParent(kParentY, 0xA00000);
  }

  // Follows the hit entry's linked list, where word 0 of a node is the next one. It needs a chain
  // that got its hit area, and i below 16, as nothing checks for the list's end.
  uint32_t Node(uint32_t i) {
    uint32_t node = Peek<uint32_t>(WorkWord(kChainEntry) + 28);
    for (uint32_t k = 0; k < i; ++k) node = Peek<uint32_t>(node);
    return node;
  }
  void SetParent(uint32_t offset, uint32_t value) { Poke<uint32_t>(anchor_ + offset, value); }
  uint32_t Parent(uint32_t offset) { return Peek<uint32_t>(anchor_ + offset); }
  // Starts the chain afresh, and may be called repeatedly in one test. Clearing the block map
  // gives the set-up room, and clearing +112 takes back the mark a finished chain leaves. Speed
  // and angle go in through the object record before the call; work_ is read after it, because the
  // set-up chooses the work area.
  void Init(uint32_t speed = 0, uint32_t angle = 0) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Poke<uint32_t>(object_ + 2304, 0);
    Poke<uint32_t>(object_ + 112, 0);
    SetWord(sym::RemovalCount, 0);
    Poke<uint32_t>(object_ + 136, speed);
    Poke<uint32_t>(object_ + 140, angle);
    Call(sym::SegmentChainInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::SegmentChainUpdate, object_); }

  uint32_t anchor_object_ = 0, core_object_ = 0, anchor_ = 0, core_ = 0, particle_ = 0;
  bool list_full_ = false;
};

TEST_F(SegmentChainTest, SetsUpItsSixteenNodesAndSegments) {
  SetWord(sym::RandomSeed, 0x00010000);
  Init(5, 77);
  EXPECT_EQ(WorkWord(0), anchor_);
  EXPECT_EQ(WorkWord(4), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(kChainHeadX), 0x700000u);
  EXPECT_EQ(WorkWord(kChainHeadY), 0xE00000u);
  EXPECT_EQ(WorkWord(kChainSpeed), 5u);
  EXPECT_EQ(WorkWord(616), 77u);
  EXPECT_EQ(WorkWord(632), 77u);
  EXPECT_EQ(WorkWord(648), 2u);
  EXPECT_NE(WordAt(sym::RandomSeed), 0x00010000u);  // one draw for the frame
  EXPECT_LE(WorkWord(kChainFrame), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 100u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SegmentChainUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::SegmentChainDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::SegmentChainRelease));
  const uint32_t entry = WorkWord(kChainEntry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::SegmentChainHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Node(15) + 28), 1u);
  EXPECT_EQ(Peek<uint32_t>(Node(15) + 40), 8u);
  // Segment 15's burst count is 3 * 15 = 45, the frame in which the last segment goes. Looking at
  // the last record also shows that the set-up loop reaches all sixteen.
  EXPECT_EQ(WorkWord(SegmentWord(15, 4)), 45u);
  EXPECT_EQ(WorkWord(SegmentWord(15, 16)), 60u);
}

TEST_F(SegmentChainTest, ASetUpWithoutRoomStillDrawsItsFrameAndRunsAgain) {
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + 64, Addr(sym::SegmentChainInit));
  Poke<uint32_t>(object_ + 2304, 0);
  SetWord(sym::RandomSeed, 0x1234);
  Call(sym::SegmentChainInit, object_);
  EXPECT_NE(WordAt(sym::RandomSeed), 0x1234u);
  // The update pointer still names the set-up, so the next frame tries again.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SegmentChainInit));
  EXPECT_TRUE(CallsOf(sym::AddHitArea).empty());
  // Without a hit area the chain plays on and gives nothing back.
  list_full_ = true;
  // Init empties the block map again, so this time the work area is granted and only the hit area
  // is refused.
  Init();
  Update();
  Call(sym::SegmentChainRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

TEST_F(SegmentChainTest, TheReleaseQueuesItsEntryAndAFullQueueSwitchesItOff) {
  Init();
  const uint32_t entry = WorkWord(kChainEntry);
  Call(sym::SegmentChainRelease, object_);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), entry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  ExpectFullQueueSwitchesOff(sym::SegmentChainRelease, object_, entry);
}

TEST_F(SegmentChainTest, TheHeadFliesToTheEdgeAndTheSegmentsStandEvenlyOnTheLine) {
  // Angle 128: the sine leads x, so the head flies right, speeding up by 2.
  Init(0x40, 128);
  int frames = 0;
  while (WorkWord(kChainFlight) == 0 && frames < 1000) {
    Update();
    ++frames;
  }
  // From 112 the head goes to 112 + 64 = 176 and then to 176 + 66 = 242, which is past the edge
  // and is held at 240.
  EXPECT_EQ(WorkWord(kChainHeadX), 0xF00000u);  // clamped to exactly 240
  EXPECT_NE(WorkWord(kChainSpeed), 0u);
  Update();
  EXPECT_EQ(WorkWord(kChainSpeed), 0u);
  const int32_t hx = static_cast<int32_t>(WorkWord(kChainHeadX));
  // (112 - 240) / 16 is -8.0, so segment 0 stands at 112, segment 1 at 120 and segment 15 at 232,
  // one step short of the head.
  const int32_t step = (0x700000 - hx) / 16;
  for (uint32_t i : {0u, 1u, 15u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(SegmentWord(i, 20))), 0x700000 - step * static_cast<int32_t>(i));
    EXPECT_EQ(Peek<int32_t>(Node(i) + 52), static_cast<int32_t>(WorkWord(SegmentWord(i, 20))));
  }
  // A head launched without speed, as the anchors launch theirs, speeds
  // up by 2 a frame from the first.
  Init(0, 0);
  Update();
  EXPECT_EQ(WorkWord(kChainHeadY), 0xE00000u);
  // The head moves by its old speed before the 2 is added: the first frame moves it by 0, the
  // second by 2.0.
  EXPECT_EQ(WorkWord(kChainSpeed), 2u);
  Update();
  EXPECT_EQ(WorkWord(kChainHeadY), 0xE00000u + 2 * 0x10000);
}

TEST_F(SegmentChainTest, EachModeArmsItsSegmentsAndFiresOnTheParentsTrigger) {
  struct Case {
    uint32_t mode;
    uint32_t variant;  // mode 2's firing variant
    std::vector<uint32_t> armed;
    CodeSymbol fire;
  };
  const Case cases[] = {
      {0, 0, {3, 5, 7, 9, 11, 13}, sym::FireEnemyBulletChecked},
      {1, 0, {3, 5, 7, 9, 11, 13, 15}, sym::FireEnemyBulletChecked},
      {2, 0, {3, 5, 7, 9, 11, 13, 15}, sym::FireEnemyBulletChecked},
      {2, 1, {3, 5, 7, 9, 11, 13, 15}, sym::FireEnemyBullet},
      {3, 0, {}, sym::FireEnemyBulletChecked},
  };
  // The switched shots' ninth argument, the bullet's tag: it comes on the
  // stack, whose slot holds a stale word here.
  std::vector<uint64_t> tags;
  RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [&tags](PPCContext& c, uint8_t* base) {
    tags.push_back(xrt::LoadBE<uint64_t>(base, xrt::kit::detail::StackSlot(c, 8)));
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    SetGameWord(84, k.mode);
    SetGameWord(144, 0x01000000);  // the player-state byte set: every shot
    Init();
    // Written after Init, since the set-up hands out the work area that holds it.
    Poke<uint32_t>(work_ + 692, k.variant);
    SetParent(kParentTrigger, 1);
    tags.clear();
    Poke<uint64_t>(static_cast<uint32_t>(ctx().r1) + 0x50, 0xABCDu);
    // Recorded calls pile up over the cases, so only the difference counts.
    const size_t before = CallsOf(k.fire).size();
    Update();
    for (uint64_t tag : tags) EXPECT_EQ(tag, 0u);
    EXPECT_EQ(tags.size(), k.variant == 1 ? k.armed.size() : 0u);
    std::vector<uint32_t> armed;
    for (uint32_t i = 0; i < 16; ++i) {
      if (WorkWord(SegmentWord(i, 28))) armed.push_back(i);
    }
    EXPECT_EQ(armed, k.armed);
    // Mode 2 in its first variant fires twice from each armed segment: 7 segments make 14 calls.
    const size_t per_segment = k.mode == 2 && k.variant == 0 ? 2 : 1;
    if (k.variant == 0) {
      EXPECT_EQ(CallsOf(k.fire).size() - before, k.armed.size() * per_segment);
    }
    SetParent(kParentTrigger, 0);
  }
}

TEST_F(SegmentChainTest, ThePartsEndBurstsTheSegmentsThreeFramesApart) {
  struct Case {
    const char* name;
    uint32_t end;
    uint32_t killer_info;
    bool anchor_freed;
    uint32_t kind;
    size_t links, effects;
  };
  const Case cases[] = {
      {"core shot down", 1, 0, false, 1, 16, 16},
      {"shot down by a chaining player", 1, 5, false, 1, 16, 0},
      {"timed out", 2, 0, false, 2, 0, 0},
      {"anchor freed", 0, 0, true, 2, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    Update();
    SetParent(kParentEnd, k.end);
    Poke<uint32_t>(core_ + 7132, k.killer_info);
    // A chain whose anchor record is no longer in use must end by itself, although the end word is
    // still 0.
    Poke<uint32_t>(anchor_object_, k.anchor_freed ? 0 : 1);
    const size_t links = CallsOf(sym::SetObjectTarget).size();
    const size_t effects = CallsOf(sym::SpawnEffect).size();
    std::vector<int> bursts;
    int frame = 0, gone = 0;
    for (frame = 1; frame <= 60 && !gone; ++frame) {
      std::vector<uint32_t> hidden_before;
      for (uint32_t i = 0; i < 16; ++i) hidden_before.push_back(WorkWord(SegmentWord(i, 8)));
      Update();
      for (uint32_t i = 0; i < 16; ++i) {
        // Notes the frame in which a segment's hidden word first becomes set. The list can be read
        // by segment number only because the segments go in order, one a frame.
        if (!hidden_before[i] && WorkWord(SegmentWord(i, 8))) bursts.push_back(frame);
      }
      if (Peek<uint32_t>(object_ + 112)) gone = frame;
    }
    EXPECT_EQ(WorkWord(kChainBurstKind), k.kind);
    EXPECT_EQ(Peek<uint32_t>(WorkWord(kChainEntry) + 8), 0u);
    ASSERT_EQ(bursts.size(), 16u);
    // Segment 0 has a count of 0 but can go no earlier than the first update, hence 1; the others
    // follow at 3, 6 and so on up to 45, when the object is marked as gone too.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(bursts[i], static_cast<int>(3 * i < 1 ? 1 : 3 * i));
    EXPECT_EQ(gone, 45);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() - links, k.links);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size() - effects, k.effects);
    Poke<uint32_t>(anchor_object_, 1);
    SetParent(kParentEnd, 0);
  }
}

TEST_F(SegmentChainTest, HitsGoToTheParentAsTheLargestDamageOfTheFrame) {
  Init();
  const uint32_t hit = Words({0, 300, 0x4444, 1, 2, 3, 4, 5});
  EXPECT_EQ(Call<uint32_t>(sym::SegmentChainHit, hit, Node(0), work_), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::SegmentChainHit, hit, Node(1), work_), 1u);
  // Hits on different nodes add up within a frame: 300 + 300.
  EXPECT_EQ(WorkWord(kChainDamage), 600u);
  EXPECT_EQ(Parent(kParentHit + 8), 0x4444u);
  EXPECT_EQ(Parent(kParentHit + 28), 5u);
  SetParent(kParentDamage, 700);
  Update();
  EXPECT_EQ(Parent(kParentDamage), 700u);
  Call<uint32_t>(sym::SegmentChainHit, hit, Node(0), work_);
  SetParent(kParentDamage, 100);
  Update();
  // The larger of 100 and 300 wins. Had the earlier 600 not been cleared by the update that lost
  // to 700, this would read 900.
  EXPECT_EQ(Parent(kParentDamage), 300u);
  EXPECT_EQ(WorkWord(kChainDamage), 0u);
  // A parent that has gone gets nothing written.
  Poke<uint32_t>(anchor_object_, 0);
  // Cleared first, as the earlier hits left 0x4444 here.
  SetParent(kParentHit + 8, 0);
  Call<uint32_t>(sym::SegmentChainHit, hit, Node(0), work_);
  EXPECT_EQ(Parent(kParentHit + 8), 0u);
}

TEST_F(SegmentChainTest, TheBodyFacesTheChainAngle) {
  struct Case {
    uint32_t angle;
    uint32_t frame, mirror;
  };
  // A turn is 512 and a frame covers 4, rounded to the nearest. 130 gives (130 + 2) / 4 = 33,
  // folded back to 64 - 33 = 31 with mirror 2; 258 gives 65 - 64 = 1 with mirror 3; 510 gives 128,
  // a whole turn, and so frame 0.
  const Case cases[] = {{0, 0, 0}, {126, 32, 0}, {130, 31, 2}, {258, 1, 3}, {384, 32, 1}, {510, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    Init();
    RegisterRoutine(ThisImage(), sym::PointDirection,
                    [a = k.angle](PPCContext& c, uint8_t*) { c.r3 = a; });
    SetParent(kParentColour, 0x123456);
    Update();
    drawn_.clear();
    Call(sym::SegmentChainDraw, object_);
    // Two sprites for each of the sixteen segments: the body in the parent's colour, then a second
    // one 3.0 further along y in a fixed colour.
    ASSERT_EQ(drawn_.size(), 32u);
    EXPECT_EQ(drawn_[0].id, 20192 + k.frame);
    EXPECT_EQ(drawn_[0].layer, 208u);
    EXPECT_EQ(Header(drawn_[0]) >> 26 & 3, k.mirror);
    EXPECT_EQ(Colour(drawn_[0]), 0x123456u);
    EXPECT_EQ(drawn_[1].id, 400u);
    EXPECT_EQ(drawn_[1].y, drawn_[0].y + 0x30000);
    EXPECT_EQ(Colour(drawn_[1]), 0x800080u);
  }
}

// Every library draws its own segment strip.
class SegmentChainLibraryTest : public SegmentChainTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and its value is set before the fixture is built, so it can be used here
  // although the parameter base is constructed second.
  SegmentChainLibraryTest() : SegmentChainTest(*GetParam()) {}
};

TEST_P(SegmentChainLibraryTest, DrawsItsLibrarysStrip) {
  SetGameWord(84, 0);
  Init();
  Call(sym::SegmentChainDraw, object_);
  ASSERT_FALSE(drawn_.empty());
  // No update has turned the body yet, so the first id is the bare start of the strip, with frame
  // 0 added.
  EXPECT_EQ(drawn_[0].id, (ByCharacter{20192u, 20211u, 20190u}.Of(*GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Libraries, SegmentChainLibraryTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
