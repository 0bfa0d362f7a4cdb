#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Doubles at the neighbours of the kill routines: the ring hands out the
// queued entries (0 once they run out), the random numbers are queued, the
// bullet pool hands out one entry, and the rest record their calls.
class KillHandlingTest : public ModuleTest {
 protected:
  explicit KillHandlingTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, block_);
    bullet_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      origins.push_back(*Guest().Data<CreationWords>(sym::CreationWords));
      c.r3 = 0;
      if (ring.empty()) return;
      c.r3 = ring.front();
      ring.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      c.r3 = 0;
      if (random.empty()) return;
      c.r3 = random.front();
      random.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      c.r3 = pool_full ? 0 : bullet_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      const auto entry = static_cast<uint32_t>(c.r3), source = static_cast<uint32_t>(c.r4);
      c.r3 = 0;
      if (!entry || !source) return;
      std::memcpy(base + entry + 36, base + source, 72);
      c.r3 = 1;
    });
    for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::PushSoundCommandB, sym::EnlistObject, sym::SpawnEffect,
                         sym::ApplyRequestWord, sym::SetRequestWord}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    }
  }

  uint32_t NewEntry() {
    const uint32_t entry = Alloc(kDelayedEffectSize);
    ring.push_back(entry);
    return entry;
  }
  gp<DelayedEffectRecord> Entry(uint32_t address) { return gp<DelayedEffectRecord>(address); }
  int32_t Signed(uint64_t r) { return static_cast<int32_t>(static_cast<uint32_t>(r)); }
  size_t Removed() { return CallsOf(sym::EnlistObject).size(); }

  uint32_t block_ = 0, bullet_ = 0;
  std::deque<uint32_t> ring, random;
  std::vector<CreationWords> origins;  // the origin words at each ring call
  bool pool_full = false;
};

// ---- The damage burst ----------------------------------------------------------

class ShotDamageBurstTest : public KillHandlingTest {
 protected:
  ShotDamageBurstTest() {
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    work_ = Alloc(256);
    object_->work_address = work_;
    object_->draw_order = 300;        // +168
    object_->draw_order_offset = 45;  // +184
    hit_entry_ = gp<HitEntry>(Alloc(kHitEntrySize));
    hit_entry_->enabled = 1;
    Poke<uint32_t>(work_ + 16, 0x500000);
    Poke<uint32_t>(work_ + 20, 0x600000);
    Poke<int32_t>(work_ + 36, -7);    // speed
    Poke<int32_t>(work_ + 40, 100);   // direction
    Poke<int32_t>(work_ + 92, 5);     // hit points
    Poke<uint32_t>(work_ + 96, object_.address());
    Poke<uint32_t>(work_ + 112, hit_entry_.address());
  }
  void Hit(int32_t damage) {
    Call(sym::ShotDamageBurst, Words({0, static_cast<uint32_t>(damage)}), 0u, object_.address());
  }
  int32_t HitPoints() { return Peek<int32_t>(work_ + 92); }

  gp<ObjectRecord> object_;
  uint32_t work_ = 0;
  gp<HitEntry> hit_entry_;
};

TEST_F(ShotDamageBurstTest, BurstsOnceTheHitPointsAreUsedUp) {
  struct Case {
    int32_t hit_points, damage, left;
    bool bursts;
  };
  for (const Case& k : {Case{5, 4, 1, false}, Case{5, 5, 0, true}, Case{5, 9, -4, true}, Case{0, 1, 0, false},
                        Case{-2, 1, -2, false}}) {
    ClearCalls();
    Poke<int32_t>(work_ + 92, k.hit_points);
    Hit(k.damage);
    EXPECT_EQ(HitPoints(), k.left) << k.hit_points << " " << k.damage;
    EXPECT_EQ(Removed(), k.bursts ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), k.bursts ? 1u : 0u);
  }
}

TEST_F(ShotDamageBurstTest, ThrowsThreeShardsAndRemovesTheObject) {
  const uint32_t debris = NewEntry(), flash = NewEntry(), tumble = NewEntry();
  random = {6, 10};  // offset -5; tumble angle 80
  Hit(5);

  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[0], 5u);
  EXPECT_EQ(sound[0].r[1], 90u);
  EXPECT_EQ(sound[0].r[2], 40u);
  EXPECT_EQ(sound[0].r[3], 32u);

  const auto spawns = CallsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(spawns.size(), 3u);
  const uint32_t kinds[] = {4, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spawns[i].r[0], kinds[i]);
    EXPECT_EQ(spawns[i].r[1], 345u);  // the score words +168 and +184
    EXPECT_EQ(origins[i].x.get(), 0x500000);
    EXPECT_EQ(origins[i].y.get(), 0x600000);
  }
  // Only the last shard sets the value and flag words.
  EXPECT_EQ(origins[2].number.get(), 345u);
  EXPECT_EQ(origins[2].kind.get(), 0u);

  const auto throws = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(throws.size(), 3u);
  EXPECT_EQ(throws[0].r[0], debris);
  EXPECT_EQ(Signed(throws[0].r[1]), -7);
  EXPECT_EQ(Signed(throws[0].r[2]), 80);  // 100 - 4 x 5
  EXPECT_EQ(throws[1].r[0], flash);
  EXPECT_EQ(Signed(throws[1].r[1]), -3);  // halved toward zero
  EXPECT_EQ(Signed(throws[1].r[2]), 100);
  EXPECT_EQ(throws[2].r[0], tumble);
  EXPECT_EQ(Signed(throws[2].r[1]), 20);
  EXPECT_EQ(Signed(throws[2].r[2]), 80);  // 8 x 10

  struct Shard {
    uint32_t entry;
    int32_t delay, alpha;
  };
  for (const Shard& p : {Shard{debris, 0, 144}, Shard{flash, 2, 80}, Shard{tumble, 1, 64}}) {
    EXPECT_EQ(Entry(p.entry)->flags.get(), 2u);
    EXPECT_EQ(Entry(p.entry)->start_delay.get(), p.delay);
    EXPECT_EQ(Entry(p.entry)->alpha.get(), p.alpha);
  }

  EXPECT_EQ(hit_entry_->enabled.get(), 0u);
  ASSERT_EQ(Removed(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_.address());
}

TEST_F(ShotDamageBurstTest, TheFirstShardNeverFliesStraightOn) {
  struct Case {
    uint32_t random;
    int32_t direction;
  };
  for (const Case& k : {Case{0, 100 - 44}, Case{6, 100 - 20}, Case{7, 100 + 16}, Case{14, 100 + 44}}) {
    ClearCalls();
    Poke<int32_t>(work_ + 92, 1);
    random = {k.random};
    Hit(1);
    const auto throws = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(throws.size(), 3u);
    EXPECT_EQ(Signed(throws[0].r[2]), k.direction) << k.random;
  }
}

TEST_F(ShotDamageBurstTest, AFullRingStillThrowsAndWritesNoShard) {
  Hit(5);
  const auto throws = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(throws.size(), 3u);
  for (const auto& t : throws) EXPECT_EQ(t.r[0], 0u);
  EXPECT_EQ(CallsOf(sym::RandomInt).size(), 2u);
  EXPECT_EQ(Removed(), 1u);
  // No collision entry: nothing is written through 0.
  ClearCalls();
  Poke<uint32_t>(work_ + 112, 0);
  Poke<int32_t>(work_ + 92, 1);
  Hit(1);
  EXPECT_EQ(Removed(), 1u);
}

TEST_F(ShotDamageBurstTest, FiresTheStylesBulletWhileTheNoFireWordAllows) {
  SetWord(sym::BurstShotSpeedWord, 5);
  struct Case {
    int32_t style;
    uint32_t no_fire;
    bool full;
    size_t placed;
    int32_t speed;
    uint16_t timed;
    uint32_t steps[4];
  };
  const Case cases[] = {
      {0, 0, false, 1, -7, 0, {0, 0, 0, 0}},
      {1, 0, false, 1, -4, 1, {1, 8, 1, 0xFFFFFFFF}},  // 1 - 5
      {0, 1, false, 0, 0, 0, {}},
      {1, 1, false, 0, 0, 0, {}},
      {2, 0, false, 0, 0, 0, {}},
      {0, 0, true, 1, -7, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style * 10 + static_cast<int32_t>(k.no_fire));
    ClearCalls();
    std::memset(HostOf(bullet_), 0, 108);
    pool_full = k.full;
    SetWord(sym::NoFireTimer, k.no_fire);
    Poke<int32_t>(work_ + 152, k.style);
    Poke<int32_t>(work_ + 92, 1);
    Hit(1);
    const auto placed = CallsOf(sym::AllocBullet);
    ASSERT_EQ(placed.size(), k.placed);
    EXPECT_EQ(Removed(), 1u);
    if (k.placed == 0) continue;
    EXPECT_EQ(placed[0].r[0], 25u);
    EXPECT_EQ(placed[0].r[1], 0x500000u);
    EXPECT_EQ(placed[0].r[2], 0x600000u);
    EXPECT_EQ(static_cast<int16_t>(placed[0].r[3]), k.speed);
    EXPECT_EQ(placed[0].r[4], 100u);
    if (k.full) {
      EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 0u);
      continue;
    }
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 1u);
    EXPECT_EQ(Peek<uint32_t>(bullet_ + 36), object_.address());
    EXPECT_EQ(Peek<uint16_t>(bullet_ + 36 + 6), k.timed);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Peek<uint32_t>(bullet_ + 36 + 8 + 4 * i), k.steps[i]) << i;
  }
}

// ---- The score effect of a destroyed object --------------------------------------

class DestroyedScoreEntryTest : public KillHandlingTest {
 protected:
  DestroyedScoreEntryTest() {
    unit_ = Alloc(1640);
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    player_ = gp<SlotPlayerRecord>(Alloc(kSlotPlayerRecordSize));
    record_ = Words({unit_, 0, object_.address(), 0x300000, 0x400000});
  }
  void Kill(uint32_t kind, uint32_t switch_word) {
    Poke<uint32_t>(unit_ + 1624, kind);
    Poke<uint32_t>(unit_ + 1628, switch_word);
    Poke<uint32_t>(unit_ + 1632, player_.address());
  }
  uint32_t unit_ = 0, record_ = 0;
  gp<ObjectRecord> object_;
  gp<SlotPlayerRecord> player_;
};

TEST_F(DestroyedScoreEntryTest, ValuesTheEntryByTheBonusScore) {
  struct Case {
    int32_t w168, w172, w184, w188;
    uint32_t value;
  };
  for (const Case& k : {Case{100, 0, 20, 7, 9}, Case{100, 30, 20, 7, 39}, Case{100, -1, 20, 7, 122}}) {
    ClearCalls();
    origins.clear();
    object_->draw_order = k.w168;
    object_->draw_order_overrides[0] = k.w172;
    object_->draw_order_offset = k.w184;
    object_->draw_order_offsets[0] = k.w188;
    Call(sym::DestroyedScoreEntry, record_);
    const auto spawns = CallsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].r[0], 1u);
    EXPECT_EQ(spawns[0].r[1], k.value);
    EXPECT_EQ(origins[0].x.get(), 0x300000);
    EXPECT_EQ(origins[0].y.get(), 0x400000);
    EXPECT_EQ(origins[0].number.get(), k.value);
    EXPECT_EQ(origins[0].kind.get(), 1u);
  }
}

TEST_F(DestroyedScoreEntryTest, LinksAPlayersKillAndGivesAnUncreditedOneTheEffect) {
  struct Case {
    uint32_t kind, switch_word;
    bool linked, effect;
  };
  for (const Case& k : {Case{1, 1, true, false}, Case{1, 0, true, true}, Case{0, 1, false, false},
                        Case{2, 0, false, false}}) {
    ClearCalls();
    const uint32_t entry = NewEntry();
    Entry(entry)->burst_count = 7;
    Kill(k.kind, k.switch_word);
    Call(sym::DestroyedScoreEntry, record_);
    EXPECT_EQ(Entry(entry)->burst_count.get(), k.linked ? 1 : 7) << k.kind << " " << k.switch_word;
    if (k.linked) {
      EXPECT_EQ(Entry(entry)->burst_object.get(), k.switch_word ? player_.address() : 0u);
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), k.effect ? 1u : 0u);
    if (!k.effect) continue;
    EXPECT_EQ(effects[0].r[0], 0u);
    EXPECT_EQ(effects[0].r[1], 125u);
    EXPECT_EQ(effects[0].r[2], 0u);
    const CreationWords& origin = *Guest().Data<CreationWords>(sym::CreationWords);
    EXPECT_EQ(origin.x.get(), 0x300000);
    EXPECT_EQ(origin.y.get(), 0x400000);
    EXPECT_EQ(origin.number.get(), 125u);
    EXPECT_EQ(origin.kind.get(), 0u);
  }
  // A full ring: no link, and the uncredited kill still gets its effect.
  ClearCalls();
  Kill(1, 0);
  Call(sym::DestroyedScoreEntry, record_);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
}

// ---- The kill request -------------------------------------------------------------

class PostKillRequestTest : public KillHandlingTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PostKillRequestTest() : KillHandlingTest(*GetParam()) {
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    work_ = Alloc(8192);
    object_->work_address = work_;
    manager_ = Alloc(BulletManager::Size());
  }
  bool Vostik() const { return std::string(GetParam()->library).find("vostik") != std::string::npos; }
  uint32_t RequestWords() const { return Vostik() ? 7688 : 7692; }
  void Set(uint32_t cancel, uint32_t switch_word, uint32_t mode) {
    Poke<uint32_t>(work_ + RequestWords(), cancel);
    Poke<uint32_t>(work_ + RequestWords() + 12, switch_word);
    Poke<uint32_t>(work_ + RequestWords() + 16, 0x40005000);
    Poke<uint32_t>(block_ + 84, mode);
  }
  BulletManager Manager() const { return BulletManager(manager_); }

  gp<ObjectRecord> object_;
  uint32_t work_ = 0, manager_ = 0;
};

TEST_P(PostKillRequestTest, PostsTheCancelOrTheKillRequest) {
  struct Case {
    uint32_t cancel, switch_word, mode;
    bool manager;
    int32_t countdown, flag;  // 0, 0: nothing posted
    bool credits;
  };
  const int32_t kill_flag = Vostik() ? 0 : 1;
  const Case cases[] = {
      {1, 1, 1, true, 96, -1, false},  // the cancel wins over everything
      {0, 1, 1, true, 0, 0, true},     // a switch kill in the middle mode
      {0, 1, 0, true, 176, kill_flag, false},
      {0, 0, 1, true, 176, kill_flag, false},
      {1, 0, 0, false, 0, 0, false},   // no manager yet: nothing posted
      {0, 1, 1, false, 0, 0, true},    // but the switch kill is still handed on
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cancel * 100 + k.switch_word * 10 + k.mode);
    ClearCalls();
    std::memset(HostOf(manager_), 0, BulletManager::Size());
    SetWord(sym::BulletManagerPtr, k.manager ? manager_ : 0);
    Set(k.cancel, k.switch_word, k.mode);
    Call(sym::PostKillRequest, object_.address());

    EXPECT_EQ(Manager()->cancel_countdown.get(), k.countdown);
    EXPECT_EQ(Manager()->cancel_value.get(), k.flag);
    const auto applied = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(applied.size(), k.countdown != 0 ? 1u : 0u);
    if (!applied.empty()) {
      EXPECT_EQ(Signed(applied[0].r[0]), k.flag);
      EXPECT_EQ(applied[0].r[1], 0u);
    }
    const auto credited = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(credited.size(), k.credits ? 1u : 0u);
    if (!credited.empty()) {
      EXPECT_EQ(credited[0].r[0], 176u);
      EXPECT_EQ(credited[0].r[1], 0x40005000u);
      if (!Vostik()) {
        EXPECT_EQ(credited[0].r[2], 1u);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PostKillRequestTest,
                         ::testing::Values(&kSelaNormalBuild, &kVostikRuzareraBuild, &kVostikNormalBuild), BuildName);

// ---- Which library carries which ----------------------------------------------------

class KillHandlingLibraryTest : public KillHandlingTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  KillHandlingLibraryTest() : KillHandlingTest(*GetParam()) {}
};

TEST_P(KillHandlingLibraryTest, EachLibraryRegistersItsForms) {
  const std::string library = GetParam()->library;
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool vostik = library.find("vostik") != std::string::npos;
  const auto has = [&](CodeSymbol s) { return ThisImage().RoutineOf(s) != nullptr; };
  EXPECT_EQ(has(sym::ShotDamageBurst), !base);
  EXPECT_EQ(has(sym::PartRingBurstMotion), !base);
  EXPECT_EQ(has(sym::PartSweepShotMotion), !base);
  EXPECT_EQ(has(sym::DestroyedScoreEntry), sela_normal);
  // The kill request runs at the timed core's request symbol.
  const RecompiledFunction kill_request = &::xrt::kit::Entry<&PostKillRequest, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::TimedCoreRequest) == kill_request, sela_normal || vostik);
}

INSTANTIATE_TEST_SUITE_P(Libraries, KillHandlingLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The attached parts' firing motions -----------------------------------------------

class AttachedPartMotionTest : public KillHandlingTest {
 protected:
  AttachedPartMotionTest() {
    object_ = gp<ObjectRecord>(Alloc(kObjectRecordSize));
    work_ = Alloc(256);
    object_->work_address = work_;
    parent_ = Alloc(64);
    Poke<uint32_t>(work_, parent_);
    Poke<int32_t>(parent_ + 8, 0x700000);
    Poke<int32_t>(parent_ + 12, 0x900000);
    hit_entry_ = gp<HitEntry>(Alloc(kHitEntrySize));
    // A sine table whose entry a is a x 16.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, static_cast<int32_t>(a * 16));
  }
  template <typename T>
  T At(uint32_t offset) {
    return Peek<T>(work_ + offset);
  }
  template <typename T>
  void Set(uint32_t offset, T value) {
    Poke<T>(work_ + offset, value);
  }
  void Ring() { Call(sym::PartRingBurstMotion, object_.address()); }
  void Sweep() { Call(sym::PartSweepShotMotion, object_.address()); }

  gp<ObjectRecord> object_;
  uint32_t work_ = 0, parent_ = 0;
  gp<HitEntry> hit_entry_;
};

TEST_F(AttachedPartMotionTest, TheRingPartFollowsItsParentAndWakesAfterItsEntry) {
  Set<int32_t>(4, 0x10000);
  Set<int32_t>(8, -0x20000);
  Set<int16_t>(24, 46);
  Set<int16_t>(26, 0);
  Set<int16_t>(28, 3);
  Set<int32_t>(80, 5);
  Set<int32_t>(124, 9);
  Set<uint32_t>(192, hit_entry_.address());
  Ring();
  EXPECT_EQ(At<int32_t>(12), 0x710000);
  EXPECT_EQ(At<int32_t>(16), 0x8E0000);
  EXPECT_EQ(At<int16_t>(26), 3);
  EXPECT_EQ(At<int16_t>(24), 47);
  EXPECT_EQ(At<int32_t>(20), 1);
  EXPECT_EQ(At<int32_t>(124), 0);
  EXPECT_EQ(At<int32_t>(132), 240);
  EXPECT_EQ(At<int32_t>(116), 40);
  EXPECT_EQ(hit_entry_->enabled.get(), 1u);
  // A part turning the other way takes the other picture.
  Set<int32_t>(20, 0);
  Set<int16_t>(24, 47);
  Set<int32_t>(80, -5);
  Ring();
  EXPECT_EQ(At<int32_t>(132), 272);
}

TEST_F(AttachedPartMotionTest, TheRingPartFiresEightBulletsAroundItselfInGroups) {
  Set<int32_t>(20, 1);
  Set<int32_t>(12, 0x500000);
  Set<int32_t>(16, 0x400000);
  Set<int16_t>(30, 100);
  Set<int16_t>(34, 0);
  Set<int16_t>(36, 10);
  Set<int16_t>(38, 2);
  Set<int16_t>(40, 3);
  Set<int32_t>(76, 500);
  Set<int32_t>(80, 4);
  Set<int32_t>(116, 2);

  // The start delay holds everything but the growth countdown.
  Ring();
  Ring();
  EXPECT_EQ(At<int32_t>(116), 0);
  EXPECT_EQ(At<int32_t>(76), 500);
  EXPECT_EQ(At<int16_t>(30), 98);

  Ring();  // the first burst
  EXPECT_EQ(At<int32_t>(76), 504);
  const auto placed = CallsOf(sym::AllocBullet);
  ASSERT_EQ(placed.size(), 8u);
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t a = 504 + 64 * k;
    EXPECT_EQ(placed[k].r[0], 20u);
    EXPECT_EQ(Signed(placed[k].r[1]), 0x500000 + static_cast<int32_t>((a & 511) * 16 * 512));
    EXPECT_EQ(Signed(placed[k].r[2]), 0x400000 + static_cast<int32_t>(((a + 128) & 511) * 16 * 512));
    EXPECT_EQ(static_cast<int16_t>(placed[k].r[3]), -32);
    EXPECT_EQ(placed[k].r[4], a);
  }
  EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 0xFFFFu);
  EXPECT_EQ(Peek<uint32_t>(bullet_ + 36), object_.address());
  EXPECT_EQ(At<int16_t>(34), 10);
  EXPECT_EQ(At<int16_t>(38), 1);

  // The group's last burst: a no-fire word costs it all the same, and the
  // next burst comes after the short pause.
  Set<int16_t>(34, 0);
  SetWord(sym::NoFireTimer, 1);
  ClearCalls();
  Ring();
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
  EXPECT_EQ(At<int16_t>(34), 16);
  EXPECT_EQ(At<int16_t>(38), 3);

  // Higher up than 64.0 the ring turns but holds its countdown.
  SetWord(sym::NoFireTimer, 0);
  Set<int32_t>(16, 0x3FFFFF);
  Set<int16_t>(34, 0);
  Ring();
  EXPECT_EQ(At<int16_t>(34), 0);
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
}

TEST_F(AttachedPartMotionTest, TheGrowthValuesStopAtTheirTops) {
  Set<int32_t>(20, 1);
  Set<int32_t>(116, 5);
  Set<int16_t>(30, 0);
  Set<int16_t>(32, 0);
  Set<int32_t>(124, 23);
  for (int i = 0; i < 3; ++i) Ring();
  EXPECT_EQ(At<int32_t>(124), 24);

  Set<int32_t>(12, 20);
  Set<int32_t>(156, 0);
  Set<int32_t>(36, 100);
  Set<int16_t>(24, 0);
  Set<int16_t>(26, 0);
  Set<int32_t>(148, 19);
  for (int i = 0; i < 3; ++i) Sweep();
  EXPECT_EQ(At<int32_t>(148), 20);
}

TEST_F(AttachedPartMotionTest, TheSweepPartRisesFromItsParentAndPicksItsSide) {
  Set<int32_t>(92, 42);
  Sweep();
  EXPECT_EQ(At<int32_t>(16), 0x700000);
  EXPECT_EQ(At<int32_t>(20), 0x900000 - 0x480000);
  EXPECT_EQ(At<int32_t>(92), 44);
  EXPECT_EQ(At<int32_t>(12), 0);
  Sweep();
  Sweep();
  EXPECT_EQ(At<int32_t>(92), 47);
  EXPECT_EQ(At<int32_t>(12), 10);

  struct Case {
    int32_t x, side;
  };
  for (const Case& k : {Case{0x77FFFF, 128}, Case{0x780000, 384}}) {
    Set<int32_t>(12, 10);
    Set<int32_t>(16, k.x);
    Set<int32_t>(20, 0x218000);
    Set<int32_t>(96, 0x10000);
    Sweep();  // 0x208000: still rising
    EXPECT_EQ(At<int32_t>(12), 10);
    EXPECT_EQ(At<int32_t>(96), 0x10800);
    Sweep();
    EXPECT_EQ(At<int32_t>(20), 0x200000);
    EXPECT_EQ(At<int32_t>(12), 20);
    EXPECT_EQ(At<int32_t>(156), k.side);
  }
}

TEST_F(AttachedPartMotionTest, TheSweepPartFiresItsSpreadAndLeavesPastTheEdge) {
  Set<int32_t>(12, 20);
  Set<int32_t>(16, 0x100000);
  Set<int32_t>(20, 0x200000);
  Set<int32_t>(36, 0);
  Set<int32_t>(40, 6);
  Set<int32_t>(104, 500);
  Set<int32_t>(156, 128);
  Set<uint32_t>(212, hit_entry_.address());
  hit_entry_->enabled = 1;
  Sweep();
  const auto placed = CallsOf(sym::AllocBullet);
  ASSERT_EQ(placed.size(), 3u);
  const uint32_t directions[] = {500, 670, 840};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(placed[k].r[0], 51u);
    EXPECT_EQ(placed[k].r[1], 0x100000u);
    EXPECT_EQ(placed[k].r[2], 0x200000u);
    EXPECT_EQ(static_cast<int16_t>(placed[k].r[3]), -40);
    EXPECT_EQ(placed[k].r[4], directions[k]);
  }
  EXPECT_EQ(Peek<uint16_t>(bullet_ + 16), 0u);  // no trailing parameter
  EXPECT_EQ(At<int32_t>(36), 6);
  EXPECT_EQ(At<int32_t>(104), 504);
  EXPECT_EQ(Removed(), 0u);

  struct Case {
    int32_t side, x, turned;
    bool leaves;
  };
  for (const Case& k : {Case{128, 0x12BFFFF, 4, false}, Case{128, 0x12C0000, 4, true}, Case{384, -0x3BFFFF, -4, false},
                        Case{384, -0x3C0000, -4, true}, Case{0, 0x7FFFFFFF, 0, false}}) {
    ClearCalls();
    hit_entry_->enabled = 1;
    Set<int32_t>(156, k.side);
    Set<int32_t>(16, k.x);
    Set<int32_t>(104, 100);
    SetWord(sym::NoFireTimer, 1);
    Set<int32_t>(36, 0);
    Sweep();
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 0u);
    EXPECT_EQ(At<int32_t>(104), 100 + k.turned);
    EXPECT_EQ(Removed(), k.leaves ? 1u : 0u) << k.side << " " << k.x;
    EXPECT_EQ(hit_entry_->enabled.get(), k.leaves ? 0u : 1u);
  }
}

}  // namespace
}  // namespace orvane::module
