#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kBurstPx = 0x10000;
constexpr uint32_t kBurstSeed = 0x1357;
constexpr uint32_t kTargetWord = 0x5151;
// The light-object record's words the bursts write.
constexpr uint32_t kVx = 36, kVy = 40, kValue = 100, kSpeed = 104, kDirection = 108, kLook = 112, kAlpha = 140,
                   kLayerWord = 144, kMarks = 164;

struct BurstSpawn {
  uint32_t kind;
  int32_t order, x, y;
  uint32_t spawn_order, spawn_kind;  // the spawn context's words at the call
  uint32_t record;                   // 0 when the pool was full
};

// The light-object and particle allocators doubled (the light objects can
// run out), a sine table, a known seed, an owner object with a target word
// behind a work area whose first word points at it, and a link block.
class G2BurstTest : public ModuleTest {
 protected:
  G2BurstTest() {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 7 * a - 1500, a);
    SetWord(sym::RandomSeed, kBurstSeed);
    object_ = Addr(sym::ObjectTable);
    Poke<uint32_t>(object_ + 12, kTargetWord);
    work_ = Alloc(16);
    Poke<uint32_t>(work_, object_);
    link_ = Alloc(20);
    for (uint32_t k = 0; k < 5; ++k) Poke<uint32_t>(link_ + 4 * k, k == 0 ? 1 : 0x40 + k);
    at_ = Alloc(8);
    Poke<int32_t>(at_, 100 * kBurstPx);
    Poke<int32_t>(at_ + 4, 50 * kBurstPx);
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = full_ ? 0 : Alloc(188);
      lights_.push_back(Spawned(c, r));
      c.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      particles_.push_back(Spawned(c, 0));
      c.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::SetObjectTarget);
  }
  BurstSpawn Spawned(const PPCContext& c, uint32_t record) {
    const CreationWords& w = *gp<CreationWords>(Addr(sym::CreationWords));
    return {static_cast<uint32_t>(c.r3),
            static_cast<int32_t>(c.r4),
            w.x.get(),
            w.y.get(),
            w.number.get(),
            w.kind.get(),
            record};
  }
  // Entry k of a table at `table`: kind 30 + k, value 0x10007 + k, offset
  // (k, -2) pixels, speed 20 + k, direction `direction` + k (in 64ths), look
  // 60 + k, particles of kind 9 + k, `particles` of them.
  void Table(uint32_t table, uint32_t entries, int32_t direction, int32_t particles) {
    for (uint32_t k = 0; k < entries; ++k) {
      const int32_t n = static_cast<int32_t>(k);
      const int32_t words[9] = {30 + n,        0x10007 + n, n * kBurstPx, -2 * kBurstPx, 20 + n,
                                direction + n, 60 + n,      9 + n,        particles};
      for (uint32_t i = 0; i < 9; ++i) Poke<int32_t>(table + 36 * k + 4 * i, words[i]);
    }
  }
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(7 * (a & 511)) - 1500; }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  uint32_t object_ = 0, work_ = 0, link_ = 0, at_ = 0;
  bool full_ = false;
  std::vector<BurstSpawn> lights_, particles_;
};

uint32_t BurstDraw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) % (n + 1);
}

// Every member, with a free and with a full light-object pool: per entry
// the entry record, the scatter record and the particles, four draws of
// the shared generator each, and the marks and links as the member's rule
// says.
class G2BurstMemberTest : public G2BurstTest, public ::testing::WithParamInterface<bool> {};

TEST_P(G2BurstMemberTest, EachEntryThrowsItsRecordsInSeedOrder) {
  full_ = GetParam();
  struct Row {
    const char* name;
    CodeSymbol routine;
    DataSymbol fixed;  // the built-in table, or unused for the linked members
    bool linked_member, marks;
  };
  const Row rows[] = {
      {"G2A fixed", sym::G2ASpawnBurstFixed, sym::G2ABurstTable, false, false},
      {"G2C fixed", sym::G2CSpawnBurstFixed, sym::G2CBurstTable, false, false},
      {"G2A burst", sym::G2ASpawnBurst, sym::G2ABurstTable, true, true},
      {"G2C burst", sym::G2CSpawnBurst, sym::G2ABurstTable, true, true},
      {"G2A burst B", sym::G2ASpawnBurstB, sym::G2ABurstTable, true, false},
      {"G2C burst B", sym::G2CSpawnBurstB, sym::G2ABurstTable, true, false},
  };
  const uint32_t given = Alloc(36 * 2);
  Table(given, 2, 10, 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t entries = row.linked_member ? 2 : 12;
    if (!row.linked_member) Table(Addr(row.fixed), 12, 10, 2);
    lights_.clear();
    particles_.clear();
    ClearCalls();
    uint32_t seed = Seed();
    if (row.linked_member) {
      Call(row.routine, work_, link_, given, 2u, at_, 7u, 3u);
    } else {
      Call(row.routine, at_, 7u, 3u);
    }
    ASSERT_EQ(lights_.size(), 2 * entries);
    ASSERT_EQ(particles_.size(), 2 * entries);
    for (uint32_t k = 0; k < entries; ++k) {
      SCOPED_TRACE(k);
      const int32_t n = static_cast<int32_t>(k);
      const int32_t d = (10 + n) * 8 + static_cast<int32_t>(BurstDraw(seed, 16)) - 8;
      const int32_t dx = static_cast<int32_t>(BurstDraw(seed, 8)) - 4;
      const int32_t dy = static_cast<int32_t>(BurstDraw(seed, 8)) - 4;
      const uint32_t a = BurstDraw(seed, 511);
      const BurstSpawn& entry = lights_[2 * k];
      const BurstSpawn& scatter = lights_[2 * k + 1];
      EXPECT_EQ(entry.kind, 30 + k);
      EXPECT_EQ(entry.order, 7);
      EXPECT_EQ(entry.x, (100 + n) * kBurstPx);
      EXPECT_EQ(entry.y, 48 * kBurstPx);
      EXPECT_EQ(scatter.kind, 11u);
      EXPECT_EQ(scatter.order, 8);
      EXPECT_EQ(scatter.spawn_order, 8u);
      EXPECT_EQ(scatter.spawn_kind, 11u);
      EXPECT_EQ(scatter.x, (100 + dx) * kBurstPx);
      EXPECT_EQ(scatter.y, (50 + dy) * kBurstPx);
      for (uint32_t p = 0; p < 2; ++p) {
        const BurstSpawn& particle = particles_[2 * k + p];
        EXPECT_EQ(particle.kind, 9 + k);
        EXPECT_EQ(particle.order, 7);
        EXPECT_EQ(particle.spawn_order, 7u);
        EXPECT_EQ(particle.spawn_kind, 9 + k);
        EXPECT_EQ(particle.x, (100 + n) * kBurstPx);
        EXPECT_EQ(particle.y, 48 * kBurstPx);
      }
      if (full_) continue;
      const uint32_t r = entry.record, q = scatter.record;
      EXPECT_EQ(Peek<int32_t>(r + kDirection), d);
      EXPECT_EQ(Peek<int32_t>(r + kSpeed), 20 + n);
      EXPECT_EQ(Peek<int32_t>(r + kVx), (20 + n) * Sine(static_cast<uint32_t>(d)));
      EXPECT_EQ(Peek<int32_t>(r + kVy), (20 + n) * Sine(static_cast<uint32_t>(d) + 128));
      EXPECT_EQ(Peek<uint32_t>(r + kValue), 7 + k);
      EXPECT_EQ(Peek<int32_t>(r + kLayerWord), 3);
      EXPECT_EQ(Peek<int32_t>(r + kAlpha), 112);
      EXPECT_EQ(Peek<int32_t>(r + kLook), 60 + n);
      EXPECT_EQ(Peek<int32_t>(q + kValue), 4);
      EXPECT_EQ(Peek<int32_t>(q + kLayerWord), 3);
      EXPECT_EQ(Peek<int32_t>(q + kSpeed), 32);
      EXPECT_EQ(Peek<uint32_t>(q + kDirection), a);
      EXPECT_EQ(Peek<int32_t>(q + kVx), 32 * Sine(a));
      EXPECT_EQ(Peek<int32_t>(q + kAlpha), 80);
      for (uint32_t m = 0; m < 3; ++m) EXPECT_EQ(Peek<int32_t>(q + kMarks + 4 * m), row.marks ? 1 : 0) << m;
    }
    EXPECT_EQ(Seed(), seed);
    // The linked members tie each entry record (even a refused one) to the
    // owner's target; the scatter records never.
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), row.linked_member ? entries : 0u);
    for (uint32_t k = 0; k < links.size(); ++k) {
      EXPECT_EQ(links[k].r[0], lights_[2 * k].record);
      EXPECT_EQ(links[k].r[1], kTargetWord);
      for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(links[k].r[2 + w], 0x41 + w) << w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pools, G2BurstMemberTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Full" : "Free"); });

// When the linked members link: mode 1 only; without an owner pointer
// none links (there is no owner word to read); an owner whose target word
// is 0 is linked with 0 by all four.
TEST_F(G2BurstTest, LinksFollowTheModeTheOwnerAndItsTarget) {
  struct Row {
    const char* name;
    uint32_t mode;
    bool owner;
    uint32_t target;
    bool burst, burst_b_a, burst_b_c;  // linked by G2A/G2C burst, G2A burst B, G2C burst B
  };
  const Row rows[] = {
      {"linked", 1, true, kTargetWord, true, true, true},
      {"mode 2", 2, true, kTargetWord, false, false, false},
      {"mode 0", 0, true, kTargetWord, false, false, false},
      {"no owner pointer", 1, false, kTargetWord, false, false, false},
      {"owner without a target", 1, true, 0, true, true, true},
  };
  const uint32_t table = Alloc(36);
  Table(table, 1, 0, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(link_, row.mode);
    Poke<uint32_t>(object_ + 12, row.target);
    const uint32_t owner = row.owner ? work_ : 0u;
    const std::pair<CodeSymbol, bool> members[] = {{sym::G2ASpawnBurst, row.burst},
                                                   {sym::G2CSpawnBurst, row.burst},
                                                   {sym::G2ASpawnBurstB, row.burst_b_a},
                                                   {sym::G2CSpawnBurstB, row.burst_b_c}};
    for (const auto& [routine, linked] : members) {
      ClearCalls();
      Call(routine, owner, link_, table, 1u, at_, 7u, 3u);
      const auto calls = CallsOf(sym::SetObjectTarget);
      EXPECT_EQ(calls.size(), linked ? 1u : 0u) << Addr(routine);
      if (linked && !calls.empty()) {
        EXPECT_EQ(calls[0].r[1], row.target) << Addr(routine);
      }
    }
  }
}

TEST_F(G2BurstTest, EntriesWithoutParticlesLeaveTheScattersOrderWord) {
  const uint32_t table = Alloc(36 * 2);
  Table(table, 2, 0, 0);
  Poke<int32_t>(table + 36 + 32, -1);
  Call(sym::G2ASpawnBurstB, work_, link_, table, 2u, at_, 7u, 3u);
  EXPECT_TRUE(particles_.empty());
  EXPECT_EQ(gp<CreationWords>(Addr(sym::CreationWords))->number.get(), 8u);
  EXPECT_EQ(gp<CreationWords>(Addr(sym::CreationWords))->kind.get(), 11u);
}

// Directions near 0 keep their sign in the record; the velocity uses them
// masked to a turn.
TEST_F(G2BurstTest, NegativeDirectionsAreStoredAsTheyAre) {
  const uint32_t table = Alloc(36);
  Table(table, 1, 0, 0);
  uint32_t seed = Seed();
  bool negative = false;
  for (int i = 0; i < 20 && !negative; ++i) {
    lights_.clear();
    const int32_t d = static_cast<int32_t>(BurstDraw(seed, 16)) - 8;
    for (int skip = 0; skip < 3; ++skip) BurstDraw(seed, 8);
    Call(sym::G2CSpawnBurstB, work_, link_, table, 1u, at_, 7u, 3u);
    const uint32_t r = lights_[0].record;
    EXPECT_EQ(Peek<int32_t>(r + kDirection), d);
    EXPECT_EQ(Peek<int32_t>(r + kVx), 20 * Sine(static_cast<uint32_t>(d)));
    negative = d < 0;
  }
  EXPECT_TRUE(negative);
}

TEST_F(G2BurstTest, ABurstOfNoEntriesThrowsNothing) {
  for (const CodeSymbol routine : {sym::G2ASpawnBurst, sym::G2ASpawnBurstB, sym::G2CSpawnBurst, sym::G2CSpawnBurstB}) {
    const uint32_t before = Seed();
    Call(routine, work_, link_, Alloc(36), 0u, at_, 7u, 3u);
    EXPECT_TRUE(lights_.empty());
    EXPECT_EQ(Seed(), before);
  }
}

}  // namespace
}  // namespace orvane::module
