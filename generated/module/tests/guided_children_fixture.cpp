/*
 * Sets up a live parent record beside the child under test and replaces the routines that child
 * calls with doubles that log their arguments and answer as the test tells them. The constructor
 * wires everything once. Later a test changes the full flags and the angle words, which the
 * doubles read at call time, and checks the child through entries_, pieces_, effects_ and shots_.
 * A bullet taken straight from the pool needs two calls, AllocBullet and then CopyBulletTemplate,
 * and the second completes the log entry that the first one made.
 */
#include "generated/module/tests/guided_children_fixture.h"

#include <cstring>

#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

constexpr uint32_t kParentWorkSize = 4400;

}  // namespace

GuidedChildTest::GuidedChildTest(const BuildDescriptor& build) : EnemyTest(build) {
  UseGameSineTable();
  // The parent stands 2336 bytes after the child's record, and the child finds it through the
  // spawn word at 132. Its first word must be non-zero for the parent to count as alive, since
  // FreeParent clears just that word.
  parent_ = object_ + 2336;
  parent_work_ = Alloc(kParentWorkSize);
  Poke<uint32_t>(parent_, 1);
  Poke<uint32_t>(parent_ + 2304, parent_work_);
  Poke<uint32_t>(parent_ + 2312, 70);  // its work blocks
  Poke<uint32_t>(object_ + 132, parent_);
  Poke<uint32_t>(object_ + 100, 2);
  SetWord(sym::RandomSeed, 0x2468ACE1);

  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
    // A full list answers 0 and adds nothing to entries_, so Entry() then gives 0 or an entry from
    // an earlier success.
    const uint32_t entry = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    if (entry) entries_.push_back(entry);
    c.r3 = entry;
  });
  // The log and the full flag are references to the fixture's members, so a flag changed after
  // construction takes effect at the next spawn. The spawn words are copied during the call
  // because a later spawn may overwrite them. A refused spawn is still logged, with record 0.
  auto spawner = [this](std::vector<Spawn>& log, const bool& full, uint32_t size) {
    return [this, &log, &full, size](PPCContext& c, uint8_t*) {
      const uint32_t creation = Addr(sym::CreationWords);
      Spawn s{static_cast<uint32_t>(c.r3),        static_cast<uint32_t>(c.r4),
              Peek<int32_t>(creation),            Peek<int32_t>(creation + 8),
              Peek<uint32_t>(creation + 16),      Peek<uint32_t>(creation + 12),
              full ? 0 : Alloc(size)};
      log.push_back(s);
      c.r3 = s.record;
    };
  };
  RegisterRoutine(ThisImage(), sym::SpawnListObject, spawner(pieces_, pool_full_, 188));
  RegisterRoutine(ThisImage(), sym::SpawnEffect, spawner(effects_, effects_full_, 200));
  RegisterRoutine(ThisImage(), sym::AngleBetweenPoints, [this](PPCContext& c, uint8_t*) { c.r3 = angle_; });
  RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  for (CodeSymbol fire : {sym::FireEnemyBulletChecked, sym::FireEnemyBulletNoHeight, sym::FireEnemyBulletVariant4}) {
    RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
      Shot s{Addr(fire),
             static_cast<uint32_t>(c.r3),
             static_cast<uint32_t>(c.r4),
             static_cast<int32_t>(c.r5),
             static_cast<int32_t>(c.r6),
             static_cast<int32_t>(c.r7),
             static_cast<uint32_t>(c.r8),
             {static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10),
              static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8)),
              static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 9))}};
      shots_.push_back(s);
    });
  }
  // Shots taken straight from the pool: the pool's arguments, then the
  // shooter and the stray bytes of the template they copy.
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
    shots_.push_back({Addr(sym::AllocBullet), 0, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                      static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), {}});
    if (bullets_full_) {
      c.r3 = 0;
      return;
    }
    if (bullet_ == 0) bullet_ = Alloc(108);
    c.r3 = bullet_;
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
    const uint32_t block = static_cast<uint32_t>(c.r4);
    // Completes the last shot, so an AllocBullet call must have come before it. The stray value
    // counts the non-zero bytes at offsets 4 to 71 and does not add them up: bytes 0, 3 and 200
    // give 2.
    shots_.back().shooter = Peek<uint32_t>(block);
    uint32_t stray = 0;
    for (uint32_t i = 4; i < 72; ++i) stray += Peek<uint8_t>(block + i) != 0 ? 1 : 0;
    shots_.back().words[0] = stray;
    c.r3 = 1;
  });
  for (CodeSymbol symbol : {sym::EnlistObject, sym::SetObjectTarget, sym::SetVelocityFromAngle,
                            sym::AwardKillScore, sym::ApplyLayerScroll}) {
    RegisterRoutine(ThisImage(), symbol);
  }
}

void GuidedChildTest::ExpectHitArea(uint32_t group, CodeSymbol hit, uint32_t extent, uint32_t position) {
  ASSERT_EQ(entries_.size(), 1u);
  const auto added = CallsOf(sym::RegisterHitEntry);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].r[0], 1u);
  EXPECT_EQ(added[0].r[1], group);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(hit));
  EXPECT_EQ(Peek<uint32_t>(Entry() + 36), work_);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Node() + k), extent) << k;
  EXPECT_EQ(Peek<uint32_t>(Node() + 60), position);
}

void GuidedChildTest::ExpectSlots(CodeSymbol update, CodeSymbol draw, CodeSymbol release) {
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(release));
}

void GuidedChildTest::FillHeap() { std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500); }

}  // namespace orvane::module
