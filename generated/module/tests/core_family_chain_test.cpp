// The gauged core family as one chain: a core, its anchor started through
// the spawner, the anchor's eight segment chains, a segment hit that the
// anchor relays to the core, the core's defeat, the bursts and releases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRecordSize = 2336;
constexpr int32_t kCoreHealth = 0x10000;

// Under the base library and under the first character's normal style,
// which fires its own way and links its bursts with two target words.
class CoreFamilyChainTest : public EnemyTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CoreFamilyChainTest() : EnemyTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& c, uint8_t*) {
      c.r3 = NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AllocParticleA, [this](PPCContext& c, uint8_t*) {
      c.r3 = Alloc(188);
      particles_.push_back(static_cast<uint32_t>(c.r3));
    });
    // The spawner takes the next free record and runs the kind's set-up,
    // a segment chain's for kind 146.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      const uint32_t kind = static_cast<uint32_t>(c.r3);
      const uint32_t record = NextRecord();
      Poke<uint32_t>(record + 4, kind);
      Poke<uint32_t>(record + 32, static_cast<uint32_t>(c.r4));
      Poke<uint32_t>(record + 36, static_cast<uint32_t>(c.r5));
      std::memcpy(HostOf(record + 120), HostOf(static_cast<uint32_t>(c.r6)), 44);
      chains_.push_back(record);
      c.r3 = record;
      Call(sym::SegmentChainInit, record);
    });
    for (CodeSymbol s : {sym::AwardKillScore, sym::AddScore, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::SignalOneShotEvent, sym::AimAtPlayer, sym::PointDirection,
                         sym::AllocParticleB, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::SpawnEffect, sym::PushSoundCommandC, sym::FireEnemyBullet,
                         sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s);
    }
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    std::memset(HostOf(Addr(sym::TaskManagerArray)), 0, 88480);
    const uint32_t templates = Alloc(32);
    Poke<uint32_t>(templates + 28, 1);
    for (uint32_t m = 0; m < 3; ++m) {
      SetWord(sym::CoreModeRecords, 0, 5 * m);
      SetWord(sym::CoreModeRecords, static_cast<uint32_t>(kCoreHealth), 5 * m + 1);
      SetWord(sym::CoreModeRecords, Addr(sym::GaugedCoreHitEntry), 5 * m + 2);
      SetWord(sym::CoreModeRecords, templates, 5 * m + 3);
      SetWord(sym::CoreModeRecords, 1, 5 * m + 4);
      SetWord(sym::CoreScores, 50000, m);
    }
    SetDefeatSwitch(1);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 20, 0);      // a player without a chain: the effects spawn
    Poke<uint32_t>(player_ + 164, 0x51);
    Poke<uint32_t>(player_ + 176, 0x52);
  }

  uint32_t NextRecord() {
    for (uint32_t r = Addr(sym::ObjectTable);; r += kRecordSize) {
      if (Peek<uint32_t>(r) == 0) {
        std::memset(HostOf(r), 0, kRecordSize);
        Poke<uint32_t>(r, 1);
        return r;
      }
    }
  }
  uint32_t Work(uint32_t record) { return Peek<uint32_t>(record + 2304); }

  uint32_t player_ = 0;
  std::vector<uint32_t> chains_, particles_;
};

TEST_P(CoreFamilyChainTest, ASegmentHitReachesTheCoreWhoseDefeatBurstsTheFamily) {
  const bool two_words = Build().target_link == TargetLinkVersion::kTwoWords;
  const CodeSymbol link = two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget;
  // The core, hittable, and its anchor spawned with it as the parent.
  const uint32_t core = object_;
  Call(sym::GaugedCoreInit, core);
  const uint32_t core_work = Work(core);
  Call(sym::GaugedCoreSetHittable, core, 1u);
  const uint32_t anchor = NextRecord();
  Poke<uint32_t>(anchor + 132, core);
  Call(sym::ChainAnchorInit, anchor);
  const uint32_t anchor_work = Work(anchor);

  // Eight frames launch the eight chains, 64 apart.
  for (int frame = 0; frame < 8; ++frame) {
    Call(sym::ChainAnchorUpdate, anchor);
    for (uint32_t chain : chains_) Call(sym::SegmentChainUpdate, chain);
  }
  ASSERT_EQ(chains_.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Peek<uint32_t>(chains_[i] + 132), anchor);
    EXPECT_EQ(Peek<uint32_t>(chains_[i] + 140) - Peek<uint32_t>(chains_[0] + 140), 64 * i);
    EXPECT_EQ(Peek<uint32_t>(Work(chains_[i])), anchor_work);
  }

  // A segment is hit: the chain raises the anchor's chain damage, the
  // anchor relays it with the hit to the core, the core takes it.
  const uint32_t chain_work = Work(chains_[3]);
  const uint32_t node = Peek<uint32_t>(Peek<uint32_t>(chain_work + 704) + 28);
  const uint32_t hit = Words({0, 0x100, player_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::SegmentChainHit, hit, node, chain_work), 1u);
  Call(sym::SegmentChainUpdate, chains_[3]);
  EXPECT_EQ(Peek<uint32_t>(anchor_work + 28), 0x100u);
  Call(sym::ChainAnchorUpdate, anchor);
  EXPECT_EQ(Peek<uint32_t>(core_work + 7076), 0x100u);
  EXPECT_EQ(Peek<uint32_t>(core_work + 7080 + 8), player_);
  Call(sym::GaugedCoreUpdate, core);
  EXPECT_EQ(Peek<int32_t>(core_work + 6764 + 100), kCoreHealth - 0x100);

  // The deciding hit on the core: score, request 176, shot down.
  const uint32_t deciding = Words({0, static_cast<uint32_t>(kCoreHealth), player_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::GaugedCoreHitEntry, deciding, 0u, core), 0u);
  // The first character's normal module keeps the deciding hit's words a
  // word further on and adds the score itself.
  const uint32_t kill_words = core_work + Build().gauged_core_kill_shift;
  EXPECT_EQ(Peek<uint32_t>(kill_words + 7140), 1u);
  if (Build().unit_defeat == UnitDefeatVersion::kCommon) {
    const auto scores = CallsOf(sym::AddScore);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].r[0], player_);
    EXPECT_EQ(scores[0].r[1], 50000u);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  } else {
    const auto awards = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[0], core);
    EXPECT_EQ(awards[0].r[1], deciding);
    EXPECT_EQ(awards[0].r[2], 50000u);
  }
  EXPECT_EQ(static_cast<uint32_t>(BulletManager(WordAt(sym::BulletManagerPtr))->cancel_countdown.get()), 176u);
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), 1u);
  Poke<uint32_t>(kill_words + 7144, 0x63);
  Poke<uint32_t>(kill_words + 7148, 0x64);

  // The anchor bursts with end kind 1 and links its particle to the
  // killer; the chains burst segment by segment, 3 frames apart.
  particles_.clear();
  Call(sym::ChainAnchorUpdate, anchor);
  EXPECT_EQ(Peek<uint32_t>(anchor_work + 88), 1u);
  const auto anchor_links = CallsOf(link);
  ASSERT_EQ(anchor_links.size(), 1u);
  // The three-argument link takes the two kill words alone.
  const uint32_t word = two_words ? 1 : 2;
  EXPECT_EQ(anchor_links[0].r[0], particles_[0]);
  EXPECT_EQ(anchor_links[0].r[word], 0u);
  EXPECT_EQ(anchor_links[0].r[word + 1], player_);
  if (!two_words) {
    EXPECT_EQ(anchor_links[0].r[4], 0x63u);
    EXPECT_EQ(anchor_links[0].r[5], 0x64u);
  }
  std::vector<int> gone(8, 0);
  for (int frame = 1; frame <= 50; ++frame) {
    for (uint32_t i = 0; i < 8; ++i) {
      if (gone[i]) continue;
      Call(sym::SegmentChainUpdate, chains_[i]);
      if (Peek<uint32_t>(chains_[i] + 112)) gone[i] = frame;
    }
  }
  EXPECT_EQ(gone, std::vector<int>(8, 45));
  EXPECT_EQ(CallsOf(link).size(), 1u + 8 * 16);
  const auto effects = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u + 8 * 16);
  for (const auto& effect : effects) EXPECT_EQ(effect.r[1], Build().end_effect_value);

  // The releases hand every entry back.
  const uint32_t before = WordAt(sym::HitRemovalCount);
  for (uint32_t chain : chains_) Call(sym::SegmentChainRelease, chain);
  Call(sym::ChainAnchorRelease, anchor);
  Call(sym::GaugedCoreRelease, core);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), before + 10);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, before + 8), Peek<uint32_t>(anchor_work + 64));
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, before + 9), Peek<uint32_t>(core_work + 6764));
  EXPECT_EQ(WordAt(sym::LiveCoreWord), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CoreFamilyChainTest,
                         ::testing::Values(&kSelaRuzareraBuild, &kSelaNormalBuild), BuildName);

}  // namespace
}  // namespace orvane::module
