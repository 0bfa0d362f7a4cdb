#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kBodyX = 0x500000, kBodyY = 0x300000;
constexpr int32_t kRingRise = 0x480000;

class G2CObjectTest : public G2CAttackTest {
 protected:
  G2CObjectTest() {
    Poke<int32_t>(area_ + 8, kBodyX);
    Poke<int32_t>(area_ + 12, kBodyY);
    SetRampSine();
    // The bullet pool hands out entries full of garbage, which the copied
    // template has to overwrite.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      uint32_t entry = 0;
      if (!pool_full_) {
        entry = Alloc(108);
        for (uint32_t a = 0; a < 108; a += 4) Poke<uint32_t>(entry + a, 0xEEEEEEEE);
      }
      entries_.push_back(entry);
      ctx.r3 = entry;
    });
  }
  // The spawn block words a listed object got.
  static Args InitOf(const Logged& l) { return Args(l.args.begin() + 4, l.args.end()); }
  // Runs the worker over fresh garbage on the stack each frame until its
  // task has ended; that frame, or 0.
  int RunOverDirtyStack(uint32_t handle, int frames) {
    for (int i = 0; i < frames; ++i) {
      DirtyStack();
      EXPECT_EQ(Run(handle), 1u);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }

  bool pool_full_ = false;
  std::vector<uint32_t> entries_;  // handed out by the pool, 0 when it was full
};

TEST_F(G2CObjectTest, StartersFillTheirBlocksAndSwitchToTheirWorkers) {
  using Row = StarterCase;
  // Seeds whose first draw of 0..1 gives 0 and 1.
  const uint32_t seed_0 = 1, seed_1 = 3;
  ASSERT_EQ(HostSeed{seed_0}.Next() % 2, 0u);
  ASSERT_EQ(HostSeed{seed_1}.Next() % 2, 1u);
  const std::vector<Row> rows = {
      {"sweep spawn",
       sym::G2CSweepSpawnStarter,
       sym::G2CSweepSpawn,
       {},
       true,
       5,
       0,
       {{4, 0}, {8, 16}, {12, 0}, {16, 8}, {20, 0}, {24, 5}, {28, 1}, {32, 256}, {44, 0}, {56, 0}},
       {0, 36, 40, 48, 52}},
      {"sweep spawn, byte clear", sym::G2CSweepSpawnStarter, sym::G2CSweepSpawn, {}, false, 5, 0, {{24, 4}}, {0, 36}},
      {"alternate spawn",
       sym::G2CAlternateSpawnStarter,
       sym::G2CAlternateSpawn,
       {7, 1},
       true,
       5,
       0,
       {{0, 7},
        {4, 0},
        {12, 16},
        {16, 12},
        {20, 4},
        {24, 96},
        {28, 8},
        {32, 64},
        {36, 1},
        {40, 256},
        {44, 0},
        {48, 1},
        {52, 0}},
       {8}},
      {"alternate spawn, flag word 0",
       sym::G2CAlternateSpawnStarter,
       sym::G2CAlternateSpawn,
       {7, 0},
       false,
       5,
       0,
       {{24, 96}, {48, -1}},
       {8}},
      // The sway's phase is what the task memory held.
      {"ring burst",
       sym::G2CRingBurstStarter,
       sym::G2CRingBurst,
       {3},
       true,
       seed_0,
       1,
       {{4, 0},
        {8, 64},
        {12, 0},
        {16, 8},
        {20, 0},
        {24, 10},
        {28, 0},
        {32, 3},
        {36, 3},
        {40, 256},
        {44, 19},
        {48, -8},
        {52, 0},
        {56, 2},
        {60, 1}},
       {0, 64}},
      {"ring burst, byte clear",
       sym::G2CRingBurstStarter,
       sym::G2CRingBurst,
       {3},
       false,
       seed_1,
       1,
       {{8, 80}, {16, 32}, {24, 5}, {48, -30}, {60, -1}},
       {0, 64}},
  };
  for (const Row& row : rows) ExpectStarterFills(row);
}

TEST_F(G2CObjectTest, RoutinesWithoutTaskMemoryEndTheirTask) {
  for (CodeSymbol routine : {sym::G2CSweepSpawnStarter, sym::G2CSweepSpawn, sym::G2CAlternateSpawnStarter,
                             sym::G2CAlternateSpawn, sym::G2CRingBurstStarter, sym::G2CRingBurst}) {
    ExpectEndsWithoutTaskMemory(routine);
  }
}

// Five objects (four with the byte clear) nine frames apart from the second
// frame, their directions stepping across 256 by 20: up from 216 when the
// body is on the right half, down from 296 otherwise.
TEST_F(G2CObjectTest, SweepSpawnStepsItsDirectionsByTheBodysSide) {
  struct Row {
    const char* name;
    bool players;
    int32_t body_x;
    std::vector<int32_t> directions;
    int32_t step;
  };
  const std::vector<Row> rows = {
      {"right half", true, 0x780000, {216, 236, 256, 276, 296}, 20},
      {"left half", true, 0x77FFFF, {296, 276, 256, 236, 216}, -20},
      {"right half, byte clear", false, 0x780000, {216, 236, 256, 276}, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    Poke<int32_t>(area_ + 8, row.body_x);
    const uint32_t handle = Launch(sym::G2CSweepSpawnStarter);
    const int last = 2 + 9 * static_cast<int>(row.directions.size() - 1);
    EXPECT_EQ(RunOverDirtyStack(handle, 100), last);
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    ASSERT_EQ(spawns.size(), row.directions.size());
    for (size_t i = 0; i < spawns.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(spawns[i].frame, 2 + 9 * static_cast<int>(i));
      EXPECT_EQ(Args(spawns[i].args.begin(), spawns[i].args.begin() + 3), (Args{199, 0, 0}));
      EXPECT_EQ(InitOf(spawns[i]), (Args{0, 0, 0, Owner(), row.directions[i], row.step, 0, 0, 0, 0, 0}));
    }
  }
}

// Eight objects at the body, the flag running 1, 0, 1, ... for either flag
// word; each interval 8 shorter than the last (4 with the byte clear, which
// a spawn reads when it shortens the next interval).
TEST_F(G2CObjectTest, AlternateSpawnShortensItsIntervals) {
  struct Row {
    const char* name;
    uint32_t flag_word;
    int clear_after;  // spawns after which the byte is cleared; 0 never
    std::vector<int> frames;
  };
  const std::vector<Row> rows = {
      {"flag word 1", 1, 0, {5, 102, 191, 272, 345, 410, 467, 516}},
      {"flag word 0", 0, 0, {5, 102, 191, 272, 345, 410, 467, 516}},
      {"byte cleared after two spawns", 1, 2, {5, 102, 191, 272, 349, 422, 491, 556}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(true);
    after_spawn_ = [&] {
      if (static_cast<int>(Of(sym::StartListedObject).size()) + 1 == row.clear_after) SetPlayers(false);
    };
    const uint32_t handle = Launch(sym::G2CAlternateSpawnStarter, {0, row.flag_word});
    EXPECT_EQ(RunOverDirtyStack(handle, 600), row.frames.back());
    after_spawn_ = nullptr;
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    ASSERT_EQ(spawns.size(), row.frames.size());
    for (size_t i = 0; i < spawns.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(spawns[i].frame, row.frames[i]);
      EXPECT_EQ(Args(spawns[i].args.begin(), spawns[i].args.begin() + 3), (Args{198, kBodyX, kBodyY}));
      const int32_t flag = (i + 1) % 2 == 1 ? 1 : 0;
      EXPECT_EQ(InitOf(spawns[i]), (Args{0, 0, 0, Owner(), flag, 0, 0, 0, 0, 0, 0}));
    }
  }
}

// Rings of objects around the aim and rings of single bullets around the
// swaying base angle, the first on the second frame; each burst has twice
// the shots of the last and faster bullets. The bullets carry the shot's
// area as their template, zeroed past the words the shot wrote; the
// no-fire word, a muzzle too high with the byte clear and a full pool lose
// the bullets but not the objects.
TEST_F(G2CObjectTest, RingBurstFiresRingsOfObjectsAndBullets) {
  struct Row {
    const char* name;
    bool players;
    int32_t origin_y;
    uint32_t bursts;
    bool no_fire, pool_full;
    int32_t ways, step, interval, pause;
    std::vector<int32_t> speeds;  // of the bursts
    bool bullets;                 // asked of the pool
  };
  const std::vector<Row> rows = {
      {"byte set, two bursts", true, kOriginY, 2, false, false, 16, 32, 9, 64, {-8, 8}, true},
      {"byte clear", false, 0xA00000 + kRingRise, 2, false, false, 4, 128, 33, 80, {-30, -28}, true},
      {"byte clear, muzzle above the firing line",
       false,
       0xA00000 + kRingRise - 1,
       1,
       false,
       false,
       4,
       128,
       33,
       80,
       {-30},
       false},
      {"no-fire word set", true, kOriginY, 1, true, false, 16, 32, 9, 64, {-8}, false},
      {"pool full", true, kOriginY, 1, false, true, 16, 32, 9, 64, {-8}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    entries_.clear();
    SetPlayers(row.players);
    Poke<int32_t>(area_ + 14668, row.origin_y);
    SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
    pool_full_ = row.pool_full;
    SetSeed(555);
    const uint32_t handle = Launch(sym::G2CRingBurstStarter, {row.bursts});
    const int32_t phase = BlockWord(handle, 64);  // as the task memory held it
    HostSeed s{555};
    s.Next();

    // The shots' frames: a reload and a frame apart, and after a burst the
    // wait, the arming frame and a reload.
    std::vector<int> frames;
    int frame = 2, shots = row.players ? 10 : 5;
    for (uint32_t burst = 0; burst < row.bursts; ++burst, shots *= 2) {
      for (int k = 0; k < shots; ++k, frame += row.interval) frames.push_back(frame);
      frame += row.pause + 1;
    }
    EXPECT_EQ(RunOverDirtyStack(handle, frames.back() + 1), frames.back());

    const int32_t y = row.origin_y - kRingRise;
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    const std::vector<Logged> bullets = Of(sym::AllocBullet);
    ASSERT_EQ(objects.size(), frames.size() * static_cast<size_t>(row.ways));
    ASSERT_EQ(bullets.size(), row.bullets ? objects.size() : 0u);
    size_t burst = 0;
    for (size_t shot = 0, limit = row.players ? 10 : 5; shot < frames.size(); ++shot) {
      SCOPED_TRACE(shot);
      if (shot == limit) {
        ++burst;
        limit += (row.players ? 10 : 5) << burst;
      }
      const int f = frames[shot];
      const int32_t aim = Aim(kOriginX, y);
      s.Next();  // drawn and not used
      const int32_t value = row.players ? static_cast<int32_t>(s.Int(24)) + 48 : static_cast<int32_t>(s.Int(8)) + 24;
      int32_t direction = 0;
      for (int32_t i = 0; i < row.ways; ++i) {
        const Logged& object = objects[shot * static_cast<size_t>(row.ways) + static_cast<size_t>(i)];
        EXPECT_EQ(object.frame, f);
        EXPECT_EQ(Args(object.args.begin(), object.args.begin() + 3), (Args{195, kOriginX, y}));
        direction = aim + i * row.step + 2 * (static_cast<int32_t>(s.Int(16)) - 8);
        EXPECT_EQ(InitOf(object), (Args{0, 0, 0, 0, direction, value, 0, Owner(), 0, 0, 0}));
      }
      if (!row.bullets) continue;
      // The phase has moved 4 a frame since the start.
      const int32_t base = 256 + ((15 * Sin(static_cast<uint32_t>(phase + 4 * f))) >> 10);
      for (int32_t i = 0; i < row.ways; ++i) {
        const size_t n = shot * static_cast<size_t>(row.ways) + static_cast<size_t>(i);
        EXPECT_EQ(bullets[n].frame, f);
        EXPECT_EQ(bullets[n].args, (Args{19, kOriginX, y, row.speeds[burst], (base + i * row.step) & 0xFFFF}));
        const uint32_t e = entries_[n];
        if (e == 0) continue;
        EXPECT_EQ(Peek<uint32_t>(e + 32), 1u);
        EXPECT_EQ(Peek<uint16_t>(e + 16), 0xFFFFu);
        std::vector<uint32_t> copied;
        for (uint32_t w = 0; w < 18; ++w) copied.push_back(Peek<uint32_t>(e + 36 + 4 * w));
        std::vector<uint32_t> expected(18, 0);
        expected[0] = object_;
        expected[4] = static_cast<uint32_t>(direction);
        expected[5] = static_cast<uint32_t>(value);
        expected[7] = object_;
        EXPECT_EQ(copied, expected);
      }
    }
    EXPECT_EQ(Seed(), s.seed);
  }
  SetWord(sym::NoFireTimer, 0);
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
