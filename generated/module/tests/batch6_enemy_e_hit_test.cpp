// Batch-6 enemy E's destruction: hits that leave it standing, the killing
// hit in each library (attacker words, score, fragments, links, explosion),
// the last shot of each attack variant as the bullets it takes, with the
// no-fire word and a full pool, and no shot without a reported target.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "generated/module/enemies/batch6_enemy_e_hit.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace batch6_enemy_e_hit_test {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kAim = 0x90;

// The work-area words.
constexpr uint32_t kSpeed = 32, kAngle = 44, kDurability = 112, kEntry = 140, kKillerWord = 144, kKiller = 148,
                   kMode = 152;

// A bullet taken: the pool's arguments and, as the routine left it, the
// entry's byte +0, halfwords +18, +20, +26, +28, word +32, the template's
// owner at +36, and whether the template was copied into it.
struct Taken {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t byte0, half18, half20, half26, half28, word32, owner36;
  bool copied;
  bool operator==(const Taken&) const = default;
};

class Batch6EnemyEHitTest : public EnemyTest {
 protected:
  explicit Batch6EnemyEHitTest(const BuildDescriptor& build = kSelaNormalBuild) : EnemyTest(build) {
    for (CodeSymbol s : {sym::PushSoundCommandB, sym::AwardKillScore, sym::SetVelocityFromAngle,
                         sym::FragmentLinkCommon, sym::SetObjectTarget, sym::SpawnEffect, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::ObjectCommonStep, [this](PPCContext& c, uint8_t*) {
      debris_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                         WordAt(sym::CreationWords, 2), 0});
      c.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::ObjectHitTest, [this](PPCContext& c, uint8_t*) {
      uint32_t record = 0;
      if (!spawner_full_) {
        record = Alloc(192);
        std::memset(HostOf(record), 0, 192);
      }
      fragments_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                            WordAt(sym::CreationWords, 2), record});
      c.r3 = record;
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      c.r3 = randoms_.empty() ? 0 : randoms_.front();
      if (!randoms_.empty()) randoms_.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::StartObjectMotion, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    // The first test leaves its argument registers as a routine may, so a
    // word the second test isn't passed doesn't come through by chance.
    RegisterRoutine(ThisImage(), sym::GetPlayerTargetPositionC, [this](PPCContext& c, uint8_t*) {
      c.r3 = target_c_;
      c.r4 = 0xDEAD0004;
    });
    RegisterRoutine(ThisImage(), sym::GetPlayerTargetPosition, [this](PPCContext& c, uint8_t*) { c.r3 = target_; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      uint32_t entry = 0;
      if (!pool_full_) {
        entry = Alloc(108);
        std::memset(HostOf(entry), 0, 108);
      }
      bullets_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), entry});
      c.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(c.r3), shot = static_cast<uint32_t>(c.r4);
      if (entry == 0) return;
      copies_.push_back(entry);
      std::memcpy(HostOf(entry + 36), HostOf(shot), 72);
    });

    object_ = Alloc(4096);
    std::memset(HostOf(object_), 0, 4096);
    work_ = Alloc(256);
    std::memset(HostOf(work_), 0, 256);
    entry_ = Alloc(64);
    std::memset(HostOf(entry_), 0, 64);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(work_, object_);
    Poke<int32_t>(work_ + 4, 100 * kPx);
    Poke<int32_t>(work_ + 8, 150 * kPx);
    Poke<int32_t>(work_ + kSpeed, 10);
    Poke<int32_t>(work_ + kAngle, 200);
    Poke<int32_t>(work_ + kDurability, 300);
    Poke<uint32_t>(work_ + kEntry, entry_);
    Poke<uint32_t>(object_ + 12, 0x0C0C);
    Poke<int32_t>(object_ + 168, 136);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 184, 4);
    Poke<int32_t>(object_ + 188, 9);
    attacker_ = Alloc(256);
    std::memset(HostOf(attacker_), 0, 256);
    Poke<uint32_t>(attacker_ + 20, 3);
    for (uint32_t offset : {164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(attacker_ + offset, 0x1000 + offset);
  }

  uint32_t Hit(int32_t damage, uint32_t attacker) {
    const uint32_t hit = Alloc(32);
    std::memset(HostOf(hit), 0, 32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::RisingHovererOnHit, hit, 0u, work_); }
  void Kill(uint32_t attacker = 0) { OnHit(Hit(300, attacker)); }

  std::vector<Taken> TakenBullets() {
    std::vector<Taken> out;
    for (const Bullet& b : bullets_) {
      Taken t{b.kind, b.x, b.y, b.speed, b.angle, 0, 0, 0, 0, 0, 0, 0, false};
      if (b.entry) {
        t.byte0 = Peek<uint8_t>(b.entry);
        t.half18 = Peek<uint16_t>(b.entry + 18);
        t.half20 = Peek<uint16_t>(b.entry + 20);
        t.half26 = Peek<uint16_t>(b.entry + 26);
        t.half28 = Peek<uint16_t>(b.entry + 28);
        t.word32 = Peek<uint32_t>(b.entry + 32);
        t.owner36 = Peek<uint32_t>(b.entry + 36);
        for (uint32_t e : copies_) t.copied = t.copied || e == b.entry;
      }
      out.push_back(t);
    }
    return out;
  }

  struct Spawned {
    uint32_t kind, id, x, y, record;
  };
  struct Bullet {
    uint32_t kind;
    int32_t x, y, speed;
    uint32_t angle, entry;
  };
  std::vector<Spawned> debris_, fragments_;
  std::vector<Bullet> bullets_;
  std::vector<uint32_t> copies_;
  std::deque<uint32_t> randoms_;
  bool spawner_full_ = false, pool_full_ = false;
  uint32_t target_c_ = 1, target_ = 1;
  uint32_t object_ = 0, work_ = 0, entry_ = 0, attacker_ = 0;
};

// Hits that leave durability change nothing else; once it is gone, later
// hits are ignored.
TEST_F(Batch6EnemyEHitTest, HitsBeforeAndAfterTheEnd) {
  EXPECT_EQ(OnHit(Hit(299, attacker_)), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + kDurability), 1);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  Kill(attacker_);
  EXPECT_EQ(Peek<int32_t>(work_ + kDurability), -299);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(OnHit(Hit(5, attacker_)), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + kDurability), -299);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
}

// The killing hit: the debris and the three fragments, their courses and
// words; the fragment's turn is 4 to 11 steps to either side.
TEST_F(Batch6EnemyEHitTest, DestructionThrowsDebrisAndFragments) {
  struct Row {
    uint32_t draw, turn_random;
    int32_t first_angle;
    uint32_t id;  // n - 1
  };
  // n from +168 and +184 while +172 is negative, else from +172 and +188.
  const Row rows[] = {{0, 0, 200 - 44, 139}, {0, 13, 200 + 40, 139}, {50, 7, 200 + 16, 58}, {50, 6, 200 - 20, 58}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.turn_random);
    debris_.clear();
    fragments_.clear();
    Poke<int32_t>(object_ + 172, row.draw == 0 ? -1 : static_cast<int32_t>(row.draw));
    Poke<int32_t>(work_ + kDurability, 300);
    randoms_ = {row.turn_random, 40};
    const size_t courses = CallsOf(sym::SetVelocityFromAngle).size();
    Kill(attacker_);

    ASSERT_EQ(debris_.size(), 1u);
    EXPECT_EQ(debris_[0].kind, 0u);
    EXPECT_EQ(debris_[0].id, row.id + 2);
    EXPECT_EQ(debris_[0].x, static_cast<uint32_t>(100 * kPx));
    ASSERT_EQ(fragments_.size(), 3u);
    EXPECT_EQ(fragments_[0].kind, 8u);
    EXPECT_EQ(fragments_[1].kind, 0u);
    EXPECT_EQ(fragments_[2].kind, 0u);
    for (const Spawned& f : fragments_) {
      EXPECT_EQ(f.id, row.id);
      EXPECT_EQ(f.y, static_cast<uint32_t>(150 * kPx));
    }
    EXPECT_EQ(WordAt(sym::CreationWords, 3), row.id);  // spawn parameters of the third
    EXPECT_EQ(Peek<int32_t>(fragments_[0].record + 100), 8);
    EXPECT_EQ(Peek<int32_t>(fragments_[1].record + 100), 8);
    EXPECT_EQ(Peek<int32_t>(fragments_[1].record + 112), 2);
    EXPECT_EQ(Peek<int32_t>(fragments_[2].record + 112), 1);
    EXPECT_EQ(Peek<int32_t>(fragments_[2].record + 148), 1);
    EXPECT_EQ(Peek<int32_t>(fragments_[2].record + 100), 0);

    const auto course = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(course.size(), courses + 3);
    EXPECT_EQ(static_cast<int32_t>(course[courses].r[1]), 10);
    EXPECT_EQ(static_cast<int32_t>(course[courses].r[2]), row.first_angle);
    EXPECT_EQ(static_cast<int32_t>(course[courses + 1].r[1]), 7);  // 3 * 10 / 4
    EXPECT_EQ(static_cast<int32_t>(course[courses + 1].r[2]), 200);
    EXPECT_EQ(static_cast<int32_t>(course[courses + 2].r[1]), 16);
    EXPECT_EQ(static_cast<int32_t>(course[courses + 2].r[2]), 200 + 16);  // 2 * (40 - 32)
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    Poke<uint32_t>(entry_ + 8, 1);
  }
}

// A negative fragment speed gives the trail three quarters truncated
// toward 0; without an attacker and with the spawner full the fragments get
// no course and no words (the random turns are still drawn), the link is
// called with 0 and the explosion comes.
TEST_F(Batch6EnemyEHitTest, WithoutAttackerAndWithTheSpawnerFull) {
  Poke<int32_t>(work_ + kSpeed, -10);
  Kill(attacker_);
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::SetVelocityFromAngle).at(1).r[1]), -7);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());  // the kill carried a chain

  ClearCalls();
  spawner_full_ = true;
  randoms_ = {0, 0};
  Poke<int32_t>(work_ + kDurability, 300);
  Kill(0);
  EXPECT_TRUE(CallsOf(sym::SetVelocityFromAngle).empty());
  EXPECT_TRUE(randoms_.empty());
  EXPECT_EQ(Peek<uint32_t>(work_ + kKillerWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kKiller), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  const auto link = CallsOf(sym::FragmentLinkCommon);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(link[0].r[0]), 0u);
  EXPECT_EQ(static_cast<uint32_t>(link[0].r[2]), 0u);
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(effect[0].r[1]), 125u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// The last shot by attack variant, as the bullets taken, with the no-fire
// word and a full pool.
TEST_F(Batch6EnemyEHitTest, LastShotByVariant) {
  const int32_t x = 100 * kPx, y = 150 * kPx;
  const uint32_t o = 0;  // owner placeholder, filled below
  struct Row {
    uint32_t mode;
    bool no_fire, full;
    std::vector<Taken> want;
  };
  auto fan = [&](bool full) {
    std::vector<Taken> v;
    for (int32_t k = 0; k < 6; ++k) {
      v.push_back(full ? Taken{61, x, y, -6 - k, kAim + 32 + static_cast<uint32_t>(k), 0, 0, 0, 0, 0, 0, 0, false}
                       : Taken{61, x, y, -6 - k, kAim + 32 + static_cast<uint32_t>(k), 2, 8, 64, 0, 0, 0, o, true});
    }
    return v;
  };
  const Row rows[] = {
      {0, false, false, {{61, x, y, -19, kAim, 0, 0, 0, 0, 0, 0, o, true}}},
      {0, true, false, {}},
      {0, false, true, {{61, x, y, -19, kAim, 0, 0, 0, 0, 0, 0, 0, false}}},
      {1, false, false, {{61, x, y, -10, kAim, 2, 0, 0, 3, 0xFFFE, 1, o, false}}},
      {1, true, false, {{61, x, y, -10, kAim, 2, 0, 0, 3, 0xFFFE, 1, o, false}}},
      {1, false, true, {{61, x, y, -10, kAim, 0, 0, 0, 0, 0, 0, 0, false}}},
      {2, false, false, fan(false)},
      {2, true, false, {}},
      {2, false, true, fan(true)},
      {3, false, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.no_fire << " " << row.full);
    bullets_.clear();
    copies_.clear();
    Poke<int32_t>(work_ + kDurability, 300);
    Poke<uint32_t>(work_ + kMode, row.mode);
    SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
    pool_full_ = row.full;
    Kill(attacker_);
    std::vector<Taken> want = row.want;
    for (Taken& t : want) {
      if (t.copied || t.word32 == 1) t.owner36 = object_;
    }
    EXPECT_EQ(TakenBullets(), want);
  }
}

// No last shot unless both target tests report a target; the rest runs.
TEST_F(Batch6EnemyEHitTest, NoTargetNoLastShot) {
  for (const auto& [c, common] : {std::pair{0u, 1u}, std::pair{1u, 0u}}) {
    target_c_ = c;
    target_ = common;
    Poke<int32_t>(work_ + kDurability, 300);
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    Kill(attacker_);
    EXPECT_TRUE(bullets_.empty());
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
  }
  const auto test = CallsOf(sym::GetPlayerTargetPositionC);
  ASSERT_FALSE(test.empty());
  EXPECT_EQ(static_cast<int32_t>(test[0].r[0]), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(test[0].r[1]), 150 * kPx);
}

// Each library's forms: the attacker words kept, the score call, the first
// fragment's link, the target test and the explosion's parameter. The base
// library has no such routine.
struct FormsRow {
  const BuildDescriptor* build;
  uint32_t word_a, word_b;  // attacker offsets kept in object +2328, +2332
  bool common;              // score by hit, common link
  uint32_t end_effect;
};
const std::vector<FormsRow> kLibraryRows = {
    {&kSelaRuzareraBuild, 0, 0, false, 0},  {&kSelaNormalBuild, 168, 184, true, 125},
    {&kTamoRuzareraBuild, 164, 176, false, 140}, {&kTamoNormalBuild, 164, 176, false, 140},
    {&kAmbrelRuzareraBuild, 184, 196, false, 125}, {&kAmbrelNormalBuild, 184, 196, false, 125},
    {&kVostikRuzareraBuild, 164, 176, false, 140}, {&kVostikNormalBuild, 164, 176, false, 140},
};

class Batch6EnemyEHitLibraryTest : public Batch6EnemyEHitTest,
                                   public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Batch6EnemyEHitLibraryTest() : Batch6EnemyEHitTest(*GetParam()) {}
};

TEST_P(Batch6EnemyEHitLibraryTest, LibraryForms) {
  const FormsRow& row = LibraryRow(kLibraryRows, GetParam());
  // The destruction stands at the rising hoverer's hit, which the base
  // library keeps.
  ASSERT_NE(ThisImage().RoutineOf(sym::RisingHovererOnHit), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::RisingHovererOnHit) ==
             &xrt::kit::Entry<&batch6_enemy_e_hit::Batch6EnemyEBehaviour, &ThisImage>),
            row.build != &kSelaRuzareraBuild);
  if (row.build == &kSelaRuzareraBuild) return;
  // A chain of 0 from this attacker leaves the explosion.
  Poke<uint32_t>(attacker_ + 20, 0);
  const uint32_t hit = Hit(300, attacker_);
  OnHit(hit);
  EXPECT_EQ(Peek<uint32_t>(work_ + kKiller), attacker_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000 + row.word_a);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000 + row.word_b);

  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(score[0].r[0]), row.common ? hit : object_);
  EXPECT_EQ(static_cast<uint32_t>(score[0].r[row.common ? 1 : 2]), 180u);

  const uint32_t first = fragments_.at(0).record;
  if (row.common) {
    ASSERT_EQ(CallsOf(sym::FragmentLinkCommon).size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(CallsOf(sym::FragmentLinkCommon)[0].r[0]), first);
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  } else {
    const auto link = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[0]), first);
    // The class word, the killer's word and the killer, and the two
    // attacker words the object keeps.
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[1]), 0x0C0Cu);
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[2]), 0u);
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[3]), attacker_);
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[4]), 0x1000 + row.word_a);
    EXPECT_EQ(static_cast<uint32_t>(link[0].r[5]), 0x1000 + row.word_b);
    EXPECT_TRUE(CallsOf(sym::FragmentLinkCommon).empty());
  }
  // The proximity test takes the point's x and y in every library.
  const auto test = CallsOf(sym::GetPlayerTargetPosition);
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(test[0].r[0]), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(test[0].r[1]), 150 * kPx);

  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(effect[0].r[1]), row.end_effect);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Batch6EnemyEHitLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace batch6_enemy_e_hit_test
}  // namespace orvane::module
