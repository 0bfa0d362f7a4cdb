// Tests of the batch-7 units' shared routine families, each against the
// rows of every unit that carries a copy: the course copy and hit switch of
// the anim event, the release of overlays, hold-fire words and hit entries,
// and the emitters of the defaults set-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/object_overlays.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

class FamiliesTest : public EnemyTest {
 protected:
  explicit FamiliesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {}

  // A hit entry, switched on and with a handler, at work-area `offset`.
  uint32_t PlaceEntry(uint32_t offset) {
    const uint32_t entry = NewHitArea(1);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(entry + 32, kHandler);
    Poke<uint32_t>(entry + 36, object_);
    SetWorkWord(offset, entry);
    return entry;
  }
  uint32_t Enabled(uint32_t entry) { return Peek<uint32_t>(entry + 8); }
  uint32_t Handler(uint32_t entry) { return Peek<uint32_t>(entry + 32); }

  static constexpr uint32_t kHandler = 0x881CCB38;
};

// ---- The anim event -------------------------------------------------------------

struct AnimMember {
  CodeSymbol routine;
  uint32_t heading, speed, entry;
};
const AnimMember kAnimMembers[] = {
    {sym::TwinGunCannonEnemy_AnimEvent, 48, 44, 420},  {sym::CannonTankEnemy_AnimEvent, 24, 20, 172},
    {sym::HeavyTurretEnemy_AnimEvent, 24, 20, 100},    {sym::LightTurretEnemy_AnimEvent, 24, 20, 104},
    {sym::TurretCarrierEnemy_AnimEvent, 24, 20, 224},  {sym::TwinTurretFortressEnemy_AnimEvent, 48, 44, 320},
    {sym::TurningChargerEnemy_AnimEvent, 24, 20, 200}, {sym::ChainHookEnemy_AnimEvent, 16, 12, 364},
};

TEST_F(FamiliesTest, AnimEventCopiesTheCourseUnlessStandingStill) {
  struct Case {
    int32_t direction;
    int32_t speed_word;  // what the speed word holds after a speed of 0x30000
  };
  const Case cases[] = {{0, 0x30000}, {511, 0x30000}, {512, 0}, {600, 0}, {-5, 0x30000}};
  for (const AnimMember& m : kAnimMembers) {
    for (const Case& k : cases) {
      SetWorkWord(m.speed, 0x1234);
      const uint32_t r = Call<uint32_t>(m.routine, 7u, 0x30000u, static_cast<uint32_t>(k.direction), 0xDEADu, object_);
      EXPECT_EQ(r, 1u);
      EXPECT_EQ(static_cast<int32_t>(WorkWord(m.heading)), k.direction) << m.heading;
      EXPECT_EQ(static_cast<int32_t>(WorkWord(m.speed)), k.speed_word) << m.speed << " " << k.direction;
    }
  }
}

TEST_F(FamiliesTest, AnimEventSwitchesTheUnitsHitEntry) {
  struct Case {
    std::vector<uint32_t> events;
    uint32_t start, enabled;
  };
  const Case cases[] = {
      {{4}, 0, 1}, {{5}, 1, 0}, {{4, 5}, 0, 0}, {{5, 4}, 0, 1}, {{0}, 1, 1}, {{3, 6}, 0, 0},
  };
  for (const AnimMember& m : kAnimMembers) {
    for (const Case& k : cases) {
      const uint32_t entry = PlaceEntry(m.entry);
      Poke<uint32_t>(entry + 8, k.start);
      for (uint32_t event : k.events) Call(m.routine, event, 0x10000u, 100u, 0u, object_);
      EXPECT_EQ(Enabled(entry), k.enabled) << m.entry << " first event " << k.events[0];
      // The other codes still refresh both words.
      EXPECT_EQ(WorkWord(m.heading), 100u);
      EXPECT_EQ(WorkWord(m.speed), 0x10000u);
    }
  }
}

TEST_F(FamiliesTest, AnimEventWithoutAHitEntrySwitchesNothing) {
  for (const AnimMember& m : kAnimMembers) {
    SetWorkWord(m.entry, 0);
    for (uint32_t event : {4u, 5u}) {
      EXPECT_EQ(Call<uint32_t>(m.routine, event, 0x20000u, 64u, 0u, object_), 1u);
      EXPECT_EQ(WorkWord(m.heading), 64u);
      EXPECT_EQ(WorkWord(m.speed), 0x20000u);
      EXPECT_EQ(WorkWord(m.entry), 0u);
    }
  }
}

// ---- The release ----------------------------------------------------------------

enum class Hold { kNone, kA, kB };

struct ReleaseMember {
  CodeSymbol routine;
  uint32_t part_link;  // 0 for none
  Hold hold;
  std::vector<uint32_t> entries;
};
const ReleaseMember kReleaseMembers[] = {
    {sym::TwinGunCannonEnemy_MessageHandler, 424, Hold::kA, {420}},
    {sym::CannonTankEnemy_MessageHandler, 176, Hold::kNone, {172}},
    {sym::HeavyTurretEnemy_MessageHandler, 104, Hold::kNone, {100}},
    {sym::LightTurretEnemy_MessageHandler, 108, Hold::kNone, {104}},
    {sym::TwinTurretFortressEnemy_MessageHandler, 324, Hold::kB, {320}},
    {sym::FixedTurretEnemy_MessageHandler, 0, Hold::kNone, {104}},
    {sym::ChainHookEnemy_MessageHandler, 372, Hold::kB, {368, 364}},
};

constexpr uint32_t kLink = 0x51;

class FamilyReleaseTest : public FamiliesTest {
 protected:
  // Every word of the work area's first 500 bytes holds the link value, so
  // that a member that reads a link at a word not its own shows it; the
  // hit entries go at the member's words.
  std::vector<uint32_t> SetUpUnit(const ReleaseMember& m) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 2304, work_);
    for (uint32_t offset = 0; offset < 500; offset += 4) SetWorkWord(offset, kLink);
    std::vector<uint32_t> entries;
    for (uint32_t offset : m.entries) entries.push_back(PlaceEntry(offset));
    // Overlays 2 and 7 carry the link, 4 another serial, 5 the link but
    // not in use.
    for (uint32_t k = 0; k < kObjectOverlays; ++k) {
      const uint32_t overlay = OverlayOf(gp<ObjectRecord>(object_), k).address();
      Poke<uint32_t>(overlay, k == 2 || k == 4 || k == 7 ? 1 : 0);
      Poke<uint32_t>(overlay + 16, k == 4 ? kLink + 1 : k == 2 || k == 5 || k == 7 ? kLink : 0);
    }
    SetWord(sym::HoldFireWordA, 1);
    SetWord(sym::HoldFireWordB, 1);
    return entries;
  }
  uint32_t OverlayInUse(uint32_t k) { return Peek<uint32_t>(OverlayOf(gp<ObjectRecord>(object_), k).address()); }
};

TEST_F(FamilyReleaseTest, ReleasesTheMembersOverlaysHoldWordAndEntries) {
  for (const ReleaseMember& m : kReleaseMembers) {
    const std::vector<uint32_t> entries = SetUpUnit(m);
    Call(m.routine, object_);

    const uint32_t cleared = m.part_link != 0 ? 0 : 1;
    EXPECT_EQ(OverlayInUse(2), cleared) << m.part_link;
    EXPECT_EQ(OverlayInUse(7), cleared) << m.part_link;
    EXPECT_EQ(OverlayInUse(4), 1u);
    EXPECT_EQ(WordAt(sym::HoldFireWordA), m.hold == Hold::kA ? 0u : 1u) << m.part_link;
    EXPECT_EQ(WordAt(sym::HoldFireWordB), m.hold == Hold::kB ? 0u : 1u) << m.part_link;
    ASSERT_EQ(WordAt(sym::HitRemovalCount), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, static_cast<uint32_t>(i)), entries[i]);
      EXPECT_EQ(Enabled(entries[i]), 0u);
    }
  }
}

TEST_F(FamilyReleaseTest, APartLinkOf0TouchesNoOverlay) {
  for (const ReleaseMember& m : kReleaseMembers) {
    if (m.part_link == 0) continue;
    SetUpUnit(m);
    SetWorkWord(m.part_link, 0);
    Poke<uint32_t>(OverlayOf(gp<ObjectRecord>(object_), 0).address(), 1);  // in use, serial 0
    Call(m.routine, object_);
    EXPECT_EQ(OverlayInUse(0), 1u);
    EXPECT_EQ(OverlayInUse(2), 1u);
  }
}

TEST_F(FamilyReleaseTest, TheHoldWordIsClearedWithoutAHitEntry) {
  for (const ReleaseMember& m : kReleaseMembers) {
    SetUpUnit(m);
    for (uint32_t offset : m.entries) SetWorkWord(offset, 0);
    Call(m.routine, object_);
    EXPECT_EQ(WordAt(sym::HoldFireWordA), m.hold == Hold::kA ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::HoldFireWordB), m.hold == Hold::kB ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  }
}

// The queue's capacity is the library's: 10,000 in sela_normal, 3,000
// elsewhere. With one place left the chain-hook unit queues entry A; entry
// B is refused and switched off without its handler all the same.
class FamilyQueueLibraryTest : public FamiliesTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FamilyQueueLibraryTest() : FamiliesTest(*GetParam()) {}
};

TEST_P(FamilyQueueLibraryTest, AQueueWithOnePlaceLeftTakesTheFirstEntryOnly) {
  const uint32_t capacity = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  const uint32_t a = PlaceEntry(368), b = PlaceEntry(364);
  SetWord(sym::HitRemovalCount, capacity - 1);
  Call(sym::ChainHookEnemy_MessageHandler, object_);

  EXPECT_EQ(WordAt(sym::HitRemovalCount), capacity);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, capacity - 1), a);
  EXPECT_EQ(Enabled(a), 0u);
  EXPECT_EQ(Handler(a), kHandler);  // freed by the next pass
  EXPECT_EQ(Enabled(b), 0u);
  EXPECT_EQ(Handler(b), 0u);

  // A full queue: both stay registered, switched off.
  const uint32_t c = PlaceEntry(368), d = PlaceEntry(364);
  Call(sym::ChainHookEnemy_MessageHandler, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), capacity);
  for (uint32_t e : {c, d}) {
    EXPECT_EQ(Enabled(e), 0u);
    EXPECT_EQ(Handler(e), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, FamilyQueueLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The defaults set-up --------------------------------------------------------

// The nine words of an emitter block.
struct EmitterBlock {
  uint32_t kind, position_offset;
  int32_t dx, dy, depth, particle_depth;
  uint32_t heading_offset;
  int32_t direction;
};
struct DefaultsMember {
  CodeSymbol routine;
  std::vector<EmitterBlock> blocks;
};

// S = 75 below.
const DefaultsMember kDefaultsMembers[] = {
    {sym::TurretCarrierEnemy_DefaultsSetup,
     {{0, 4, -0x1C0000, -0x100000, 74, 75, 24, 232}, {0, 4, 0x1C0000, -0x100000, 74, 75, 24, 280}}},
    {sym::TwinTurretFortressEnemy_DefaultsSetup,
     {{0, 4, -0x1C0000, -0x100000, 74, 75, 48, 232}, {0, 4, 0x1C0000, -0x100000, 74, 75, 48, 280}}},
    {sym::TurningChargerEnemy_DefaultsSetup, {{0, 4, 0, 0, 74, 0, 36, 0}}},
    {sym::ChainHookEnemy_DefaultsSetup,
     {{2, 4364, -0x400000, 0x400000, 74, 73, 16, 488}, {2, 4372, 0x400000, 0x400000, 74, 73, 16, 536}}},
};

TEST_F(FamiliesTest, DefaultsSetUpAttachesTheMembersEmitters) {
  std::vector<std::vector<uint32_t>> blocks;
  RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [&](PPCContext& c, uint8_t*) {
    EXPECT_EQ(static_cast<uint32_t>(c.r3), object_);
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 9; ++k) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * k));
    blocks.push_back(words);
    c.r3 = 0;  // the object's table is full: the set-up goes on
  });
  Poke<int32_t>(object_ + 168, 70);
  Poke<int32_t>(object_ + 184, 5);
  for (const DefaultsMember& m : kDefaultsMembers) {
    blocks.clear();
    DirtyStack();
    Call(m.routine, object_);
    ASSERT_EQ(blocks.size(), m.blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      const EmitterBlock& e = m.blocks[i];
      const std::vector<uint32_t> want = {e.kind,
                                          work_ + e.position_offset,
                                          static_cast<uint32_t>(e.dx),
                                          static_cast<uint32_t>(e.dy),
                                          static_cast<uint32_t>(e.depth),
                                          static_cast<uint32_t>(e.particle_depth),
                                          work_ + e.heading_offset,
                                          static_cast<uint32_t>(e.direction),
                                          0};
      EXPECT_EQ(blocks[i], want) << i << " heading +" << e.heading_offset;
    }
  }
}

}  // namespace
}  // namespace orvane::module
