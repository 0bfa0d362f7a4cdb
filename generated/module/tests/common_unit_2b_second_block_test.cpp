// Composite unit 2B's sweeping, arm-swing and twin-column sub-tasks as the
// common build runs them: the starters' blocks with the player-state byte
// clear (never read), the sweep pair's requests taken from the pool with
// their words and attached template (made also while fire is held, none
// from a full pool) and the pause shots it starts, the sweep shot's bursts,
// speeds and held fire, the arm swing's guns, pace by the unit's tempo word
// and held fire, and the twin column's burst with its trail marks; a row
// per library; the twin fan's starter and its drawn first side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace common_unit_2b_sweeps_tests {
namespace {

using sub_task_tests::Args;
using sub_task_tests::Logged;
using sub_task_tests::BlockWords;
using sub_task_tests::kOriginX;
using sub_task_tests::kOriginY;

bool IsVostik(const BuildDescriptor& b) { return &b == &kVostikRuzareraBuild || &b == &kVostikNormalBuild; }

std::vector<const BuildDescriptor*> CommonBuilds() {
  std::vector<const BuildDescriptor*> builds;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b != &kSelaRuzareraBuild) builds.push_back(b);
  }
  return builds;
}

class Unit2BSweepsTest : public sub_task_tests::G2CAttackTest,
                         public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Unit2BSweepsTest() {
    SetBuild(*GetParam());
    SetPlayers(false);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      uint32_t request = 0;
      if (!pool_full_) {
        // A fresh request: state 1, its other words marked.
        request = Alloc(108);
        for (uint32_t i = 0; i < 27; ++i) Poke<uint32_t>(request + 4 * i, 0x77777777);
        Poke<uint8_t>(request, 1);
      }
      requests_.push_back({frame_,
                           {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                            static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)},
                           request});
      ctx.r3 = request;
    });
    Record(sym::CopyBulletTemplate, 2);
    Record(sym::AddWorkAreaEffect, 6);
  }

  struct Taken {
    int frame;
    Args taken;  // kind, x, y, speed, angle
    uint32_t request;
  };
  // A request's state byte, words +16 to +28, template flag and template
  // owner word.
  Args RequestWords(uint32_t request) {
    Args out{Peek<uint8_t>(request)};
    for (uint32_t off = 16; off <= 28; off += 2) out.push_back(Peek<int16_t>(request + off));
    out.push_back(Peek<int32_t>(request + 32));
    out.push_back(Peek<int32_t>(request + 36));
    return out;
  }
  std::vector<Taken> TakenOn(int frame) const {
    std::vector<Taken> out;
    for (const Taken& t : requests_) {
      if (t.frame == frame) out.push_back(t);
    }
    return out;
  }
  std::vector<int> BurstStarts() const {
    std::vector<int> out;
    int last = -10;
    for (const Taken& t : requests_) {
      if (t.frame > last + 3) out.push_back(t.frame);
      last = t.frame;
    }
    return out;
  }

  std::vector<Taken> requests_;
  bool pool_full_ = false;
};

constexpr int32_t kMuzzleY = kOriginY - 0xC0000;
constexpr int32_t kU = 0x77777777 & 0xFFFF;  // a request half-word the worker left alone
constexpr int32_t kUntouchedWord = 0x77777777;

// ---- [starters] -----------------------------------------------------------------------

// The values of a set byte with the byte clear; the pause-shot starter's
// interval and shot count are the library's, its random bit from one draw.
TEST_P(Unit2BSweepsTest, StartersFillTheirBlocksWithoutReadingTheByte) {
  const bool vostik = IsVostik(*GetParam());
  const uint32_t bit = (SeedAfter(kStarterSeed, 1) >> 16) & 1;
  const BlockWords head = {{0, 20},  {4, 30},  {8, 16},  {12, 0},  {16, 2},   {20, 0},  {24, 16},
                           {28, 0},  {32, 3},  {36, 64}, {40, 49}, {44, -16}, {48, 0}};
  BlockWords pair = head;
  pair.insert(pair.end(), {{52, 1}, {56, 0}, {60, 0}, {64, 1}, {68, 11}, {76, 1}, {80, 1}});
  BlockWords sweep = head;
  sweep.insert(sweep.end(), {{52, 1}, {56, 16}, {60, -1}, {64, 0}, {68, 0}, {72, 1}, {76, 11}, {84, 0}});
  const StarterCase rows[] = {
      {"sweep pair", sym::G2CNarrowingPairsStarter, sym::G2CNarrowingPairs, {20, 1, 3}, false, kStarterSeed, 0, pair,
       {72}},
      {"sweep shot", sym::G2CEndlessSweepStarter, sym::G2CEndlessSweep, {20, 0, 3}, false, kStarterSeed, 0, sweep,
       {80}},
      {"pause shot",
       sym::G2CAimedFanBurstStarter,
       sym::G2CAimedFanBurst,
       {7},
       false,
       kStarterSeed,
       1,
       {{4, 30}, {8, 16}, {12, 0}, {16, vostik ? 4 : 8}, {20, 0}, {24, vostik ? 7 : 3}, {28, 0}, {36, 256},
        {40, 49}, {44, -16}, {48, 0}, {56, 0}, {60, 0}, {64, static_cast<int32_t>(bit)}},
       {0, 32, 52}},
  };
  for (const StarterCase& row : rows) ExpectStarterFills(row);
}

// The common build's starters of the closing pair and the flank shot store
// a set byte's values with the byte clear (they used to read the byte).
TEST_P(Unit2BSweepsTest, ClosingPairAndFlankShotStartersStoreASetBytesValuesWithTheByteClear) {
  ExpectStarterFills({"closing pair",
                      sym::G2CPincerStreamStarter,
                      sym::G2CPincerStream,
                      {7},
                      false,
                      kStarterSeed,
                      0,
                      {{4, 7}, {8, 16}, {12, 0}, {16, 2}, {20, 0}, {24, 12}, {28, 1}, {32, 2}, {48, 19}, {52, -24}},
                      {}});
  ExpectStarterFills({"flank shot",
                      sym::G2CFlankStackShotStarter,
                      sym::G2CFlankStackShot,
                      {5, 0, 8},
                      false,
                      kStarterSeed,
                      0,
                      {{0, 5}, {4, 0}, {8, 32}, {12, 4}, {16, 8}, {20, 0}, {24, 1}, {28, 0}, {32, 3}, {36, 256},
                       {40, 40}, {44, -16}, {48, 8}, {52, -1}},
                      {}});
}

// The common build's aimed shot starter, its side-burst starters (the side
// pairs' and the sweep streams') and its turning guns' starter store a set byte's values with
// the byte clear (a side burst: wait 6 frames, five volleys 4 frames apart at
// -16; the turning guns: the whole volley count), their random bit from one
// draw; the side-burst starters install that build's first and second side
// bursts. Each flips the owner's target player.
TEST_P(Unit2BSweepsTest, SideBurstAndTurningGunStartersStoreASetBytesValues) {
  const int32_t bit = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1);
  const BlockWords burst = {{0, 0},    {4, 5},    {8, 0},   {12, 3},  {16, 0},   {20, 5},
                            {32, bit}, {36, 256}, {40, 77}, {76, 33}, {80, -16}, {84, -16}};
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    BlockWords words;
  };
  const Row rows[] = {
      // The first block's aimed shot: one volley a burst at the parameter's
      // speed + 6, 4 frames apart.
      {"aimed shot",
       sym::G2BAimedShotStarter,
       sym::G2BAimedShot,
       {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, 1}, {44, 46}, {48, 83}, {52, 83}}},
      {"side pairs", sym::G2BSidePairStarter, sym::CompositeUnit2BSideBurstTask, burst},
      {"sweep streams", sym::G2BSideSweepStreamsStarter, sym::CompositeUnit2BSideBurstTaskB, burst},
      {"turning guns",
       sym::G2BTurningGunPairStarter,
       sym::G2BTurningGunPair,
       {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, 77}, {32, bit}, {36, 256}, {44, 19}, {48, 4}, {52, 4}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, {77});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, 1));
    for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
  }
}

// The common build's pause shots are its aimed shots: one bullet of kind 58
// at speed 0 a volley, placed from the pool whatever the byte, its +18
// alternating from 9 + the starter's bit (17 + the bit in the fourth
// character's libraries) and its +20 12 (6 there).
TEST_P(Unit2BSweepsTest, PauseShotsPlaceTheLibrarysAimedShotsWithTheByteClear) {
  const bool vostik = IsVostik(*GetParam());
  const uint32_t handle = Launch(sym::G2CAimedFanBurstStarter, {4});
  for (int f = 0; f < 80 && Alive(handle); ++f) Run(handle);
  EXPECT_FALSE(Alive(handle));
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  ASSERT_EQ(requests_.size(), vostik ? 4u : 2u);
  const int32_t low = vostik ? 17 : 9;
  const int32_t first = Peek<int16_t>(requests_[0].request + 18);
  EXPECT_TRUE(first == low || first == low + 1) << first;
  for (size_t i = 0; i < requests_.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t r = requests_[i].request;
    EXPECT_EQ(requests_[i].taken[0], 58);
    EXPECT_EQ(requests_[i].taken[3], 0);
    EXPECT_EQ(Peek<uint8_t>(r), 2);
    EXPECT_EQ(Peek<int16_t>(r + 18), i % 2 == 0 ? first : 2 * low + 1 - first);
    EXPECT_EQ(Peek<int16_t>(r + 20), vostik ? 6 : 12);
  }
}

// The twin fan's starter stores a set byte's values with the byte clear and
// draws its first side for +76 (one step of the shared generator); the
// words it doesn't set (+0, +40, +44, +60 and +96) keep what the task
// memory held; the fourth character's wait reload is 20.
TEST_P(Unit2BSweepsTest, TwinFanStarterStoresASetBytesValuesAndDrawsItsFirstSide) {
  const bool vostik = IsVostik(*GetParam());
  const int32_t side = ((SeedAfter(kStarterSeed, 1) >> 16) & 1) != 0 ? -1 : 1;
  ExpectStarterFills({"twin fan",
                      sym::G2CSplitFanVolleyStarter,
                      sym::G2CSplitFanVolley,
                      {3, 9, 5},
                      false,
                      kStarterSeed,
                      1,
                      {{4, 24},   {8, vostik ? 20 : 28}, {12, 0}, {16, 2},  {20, 0},    {24, 6},  {28, 0},
                       {32, 3},   {36, 3},              {48, 20}, {52, 18}, {56, -16},  {64, 0},  {68, 1},
                       {72, 7},   {76, side},           {80, 9},  {84, 0},  {88, 2},    {92, 2}},
                      {0, 40, 44, 60, 96}});
}

// ---- [sweep pair] ---------------------------------------------------------------------

// The first volley on the 32nd frame after the start, 16 volleys 3 frames apart: two
// requests a volley from 12 pixels above the gun point, a + 92 and a - 92,
// closing by 11 a volley (a + 4, a - 4 on the ninth), each of state 2 with
// the layers at +26, -4 at +28 and the owner's template attached. It fires
// while fire is held. The burst's end starts the pause shots, and the next
// burst sweeps from the other side, 2 faster, its volleys 2 frames apart;
// the end leaves +48 and +64 as they were.
TEST_P(Unit2BSweepsTest, SweepPairTakesItsRequestsAndStartsThePauseShots) {
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 1, 2});
  Poke<int32_t>(Block(handle) + 48, 7);
  for (int f = 0; f < 32 + 3 * 15; ++f) Run(handle);
  const int32_t a = Aimed(kOriginX, kMuzzleY);
  std::vector<int> frames;
  for (int k = 0; k < 16; ++k) frames.push_back(32 + 3 * k);
  EXPECT_EQ(BurstStarts(), std::vector<int>{32});
  for (int k = 0; k < 16; ++k) {
    const auto volley = TakenOn(frames[k]);
    ASSERT_EQ(volley.size(), 2u) << k;
    const int32_t out = 88 - 11 * k + 4;
    EXPECT_EQ(volley[0].taken, (Args{20, kOriginX, kMuzzleY, -16, (a + out) & 0xFFFF})) << k;
    EXPECT_EQ(volley[1].taken, (Args{20, kOriginX, kMuzzleY, -16, (a - out) & 0xFFFF})) << k;
    for (const Taken& t : volley) {
      EXPECT_EQ(RequestWords(t.request), (Args{2, kU, kU, kU, kU, kU, 1, -4, 1, Owner()})) << k;
    }
  }
  EXPECT_EQ(TakenOn(32 + 3 * 8)[0].taken[4], (a + 4) & 0xFFFF);
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(TasksOf(sym::G2CAimedFanBurstStarter, 1), (std::vector<Args>{{1}}));
  EXPECT_EQ(BlockWord(handle, 48), 7);
  EXPECT_EQ(BlockWord(handle, 64), 1);

  // The second burst: mirrored (a - 84 first), 2 faster, two layers.
  requests_.clear();
  for (int f = 0; f < 40; ++f) Run(handle);
  ASSERT_FALSE(requests_.empty());
  const Taken first = requests_.front();
  EXPECT_EQ(first.taken[3], -14);
  EXPECT_EQ(first.taken[4], (a - 84) & 0xFFFF);
  EXPECT_EQ(RequestWords(first.request)[6], 2);
  EXPECT_EQ(requests_[2].frame - requests_[0].frame, 2);
}

// A full pool: no request, nothing written, and the bursts go on; the task
// ends after its bursts.
TEST_P(Unit2BSweepsTest, SweepPairWithAFullPoolGoesOnAndEndsAfterItsBursts) {
  pool_full_ = true;
  const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 0, 1});
  EXPECT_NE(RunUntilEnded(handle, 200), 0);
  EXPECT_EQ(requests_.size(), 32u);
  for (const Taken& t : requests_) EXPECT_EQ(t.request, 0u);
  EXPECT_EQ(TasksOf(sym::G2CAimedFanBurstStarter, 1), (std::vector<Args>{{1}}));
}

// ---- [sweep shot] ---------------------------------------------------------------------

// Bursts after 31, 17, 12, 7 and 2 frames of waiting, then 1 (the gaps
// from the last volley also hold the volley countdown the burst left: 1
// frame before the first burst, 3 before the second, 2 later); one request a volley
// of state 1 with the owner's template, its speed rising by the library's
// step per burst to its top; the bursts counted at +84.
TEST_P(Unit2BSweepsTest, SweepShotBurstsComeEverSoonerAndSpeedUpToTheTop) {
  const bool vostik = IsVostik(*GetParam());
  const uint32_t handle = Launch(sym::G2CEndlessSweepStarter, {20, 1, 0});
  int32_t speed = -16;
  int burst_end = 0;
  const int gaps[] = {31 + 1, 17 + 3, 12 + 2, 7 + 2, 2 + 2, 1 + 2, 1 + 2, 1 + 2, 1 + 2, 1 + 2};
  for (int k = 0; k < 10; ++k) {
    requests_.clear();
    while (requests_.empty()) Run(handle);
    EXPECT_EQ(requests_.front().frame - burst_end, gaps[k]) << k;
    EXPECT_EQ(requests_.front().taken[3], speed) << k;
    EXPECT_EQ(BlockWord(handle, 84), k) << k;
    // The rest of the burst: 16 volleys; its last frame counts it.
    while (static_cast<int>(requests_.size()) < 16) Run(handle);
    burst_end = requests_.back().frame;
    EXPECT_EQ(BlockWord(handle, 84), k + 1) << k;
    speed = std::min(speed + (vostik ? 8 : 4), vostik ? 32 : 20);
  }
  const int32_t a = Aimed(kOriginX, kMuzzleY);
  requests_.clear();
  while (requests_.empty()) Run(handle);
  const Taken t = requests_.front();
  // Burst 10 sweeps from the +1 side again: a + 11 * 8.
  EXPECT_EQ(t.taken, (Args{20, kOriginX, kMuzzleY, vostik ? 32 : 20, (a + 88) & 0xFFFF}));
  EXPECT_EQ(RequestWords(t.request)[0], 1);
  const auto copies = Of(sym::CopyBulletTemplate);
  ASSERT_FALSE(copies.empty());
  EXPECT_EQ(static_cast<uint32_t>(copies.back().args[0]), t.request);
  EXPECT_EQ(Peek<int32_t>(static_cast<uint32_t>(copies.back().args[1])), Owner());
  EXPECT_EQ(Peek<int32_t>(t.request + 32), kUntouchedWord);
}

// With fire held the sweep takes nothing, and the sweep still moves on.
TEST_P(Unit2BSweepsTest, SweepShotTakesNothingWhileFireIsHeld) {
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = Launch(sym::G2CEndlessSweepStarter, {20, 0, 0});
  for (int f = 0; f < 32 + 3 * 15; ++f) Run(handle);
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  EXPECT_EQ(BlockWord(handle, 84), 1);
  EXPECT_EQ(BlockWord(handle, 44), IsVostik(*GetParam()) ? -8 : -12);
}

// ---- [arm swing] ----------------------------------------------------------------------

// The unit's tempo word where the library keeps it: 2 gives a volley every
// 2 frames, 1 every 3 (the other place is set the other way, unread).
// Every fourth volley fires: gun 2 at 192 with side 1 and a swing of 64,
// gun 1 at 232 for variant 0, gun 3 at 152 otherwise; with side -1 gun 2 at
// 320. Each a request of kind 18, speed -4, state 2, +18 = 2, +20 = 20.
TEST_P(Unit2BSweepsTest, ArmSwingFiresTwoGunsAtTheTemposPace) {
  const bool late = GetParam() == &kSelaNormalBuild;
  const uint32_t read = late ? 15648 : 15644, unread = late ? 15644 : 15648;
  const struct {
    int32_t variant, tempo, side;
    int gap;
    std::vector<int32_t> angles;
  } rows[] = {
      {1, 2, 1, 2, {192, 152}},
      {0, 1, 1, 3, {232, 192}},
      {0, 2, -1, 2, {280, 320}},
  };
  for (const auto& r : rows) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    requests_.clear();
    Poke<int32_t>(area_ + read, r.tempo);
    Poke<int32_t>(area_ + unread, 3 - r.tempo);
    const uint32_t handle = Launch(sym::G2CArcSideVolleyStarter, {0, static_cast<uint32_t>(r.side > 0 ? 1 : 0)});
    Poke<int32_t>(Block(handle), r.variant);
    for (int f = 0; f < 6 + 4 * r.gap; ++f) Run(handle);
    std::vector<int> frames;
    for (const Taken& t : requests_) {
      if (frames.empty() || frames.back() != t.frame) frames.push_back(t.frame);
    }
    ASSERT_EQ(frames.size(), 2u) << r.variant << "/" << r.tempo;
    EXPECT_EQ(frames[1] - frames[0], 4 * r.gap) << r.tempo;
    const auto first = TakenOn(frames[0]);
    ASSERT_EQ(first.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(first[k].taken[0], 18);
      EXPECT_EQ(first[k].taken[3], -4);
      EXPECT_EQ(first[k].taken[4], r.angles[k]) << r.variant << "/" << r.side << "/" << k;
      EXPECT_EQ(RequestWords(first[k].request), (Args{2, kU, 2, 20, kU, kU, kU, kU, kUntouchedWord, kUntouchedWord}));
    }
    // Gun 2 sits 72 pixels out on the side, 36 further along the arm and
    // 13 above the gun point at the widest swing.
    const Taken& gun2 = first[r.angles[0] == 192 || r.angles[0] == 320 ? 0 : 1];
    EXPECT_EQ(gun2.taken[1], kOriginX + r.side * (0x480000 + 36 * 0x10000));
    EXPECT_EQ(gun2.taken[2], kOriginY - 0x100000 + 3 * 0x10000);
    // The swing published at the fifth volley: 64 - 4 * 4.
    EXPECT_EQ(Peek<int32_t>(area_ + 14128), 48 / 4 + 16);
  }
}

// With fire held the arm swings on, publishing its swing, and takes nothing.
TEST_P(Unit2BSweepsTest, ArmSwingTakesNothingWhileFireIsHeld) {
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = Launch(sym::G2CArcSideVolleyStarter, {0, 1});
  for (int f = 0; f < 40; ++f) Run(handle);
  EXPECT_TRUE(requests_.empty());
  EXPECT_LT(BlockWord(handle, 36), 64);
  EXPECT_GE(Peek<int32_t>(area_ + 14128), 16);
  EXPECT_LT(Peek<int32_t>(area_ + 14128), 31);
}

// ---- [twin column] --------------------------------------------------------------------

// With the starter's values: 16 volleys 5 frames apart, both guns 48 pixels
// either side of 88 above the gun point, straight down at speeds -8 .. 7,
// state 2 with +18 = P0 and +20 = 36; trail marks with the guns on volleys
// 1, 5, 9 and 13, also while fire is held; the task ends after its burst.
TEST_P(Unit2BSweepsTest, TwinColumnFiresOneBurstWithItsTrailMarks) {
  for (bool held : {false, true}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    requests_.clear();
    log_.clear();
    SetWord(sym::NoFireTimer, held ? 1 : 0);
    const uint32_t handle = Launch(sym::G2CMirrorPairVolleyStarter, {5, 1});
    const int end = RunUntilEnded(handle, 200);
    EXPECT_EQ(end, 2 + 5 * 15) << held;
    std::vector<int> marks;
    for (const auto& l : Of(sym::AddWorkAreaEffect)) marks.push_back(l.frame);
    EXPECT_EQ(marks, (std::vector<int>{2, 2, 22, 22, 42, 42, 62, 62})) << held;
    if (held) {
      EXPECT_TRUE(requests_.empty());
      continue;
    }
    ASSERT_EQ(requests_.size(), 32u);
    for (int k = 0; k < 16; ++k) {
      for (int g = 0; g < 2; ++g) {
        const Taken& t = requests_[2 * k + g];
        EXPECT_EQ(t.frame, 2 + 5 * k);
        EXPECT_EQ(t.taken, (Args{27, kOriginX + (g == 0 ? 0x300000 : -0x300000), kOriginY - 0x580000, -8 + k, 256}))
            << k << "/" << g;
        EXPECT_EQ(RequestWords(t.request), (Args{2, kU, 5, 36, kU, kU, kU, kU, kUntouchedWord, kUntouchedWord}));
      }
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(CommonBuilds, Unit2BSweepsTest, ::testing::ValuesIn(CommonBuilds()), BuildName);

}  // namespace
}  // namespace common_unit_2b_sweeps_tests
}  // namespace orvane::module
