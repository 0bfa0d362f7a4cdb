// The common build's arc volley, stream and rings and six-point fan steps
// of the type 1a-10 enemy's second sequencer: the set player-state byte's
// values whatever the byte holds, every bullet a request of the step's own
// (kind, point, speed, angle, state and fan words, the owner's template),
// held back only by the no-fire word, and the gun points where each
// library keeps them.
#include <cstring>
#include <utility>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {
namespace common_twin_gun_ring_steps_test {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kSeed = 0x13579BDF;

// One request the step took from the pool, as it stood at the end of the
// frame.
struct Request {
  int run;
  int32_t kind, x, y, speed, angle;
  uint32_t entry;  // 0 when the pool was full
};

class RingStepsFixture : public ModuleTest {
 protected:
  static constexpr uint32_t kManager = 0x100, kHandle = 7;

  explicit RingStepsFixture(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    owner_ = Alloc(2400);
    work_ = Alloc(Type1a10WorkSize() + 64);
    hit_ = Alloc(40);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 8, 1);
    Type1a10Work& w = *W();
    w.x = 200 * kPixel;
    w.y = 100 * kPixel;  // well above the lowest firing line
    w.part.entry = hit_;
    Set(w.Tail().anchors.part17, 150, 90);     // Q
    Set(w.Tail().anchors.part18, 250, 90);     // P
    Set(w.Tail().anchors.part8_left, 170, 80);   // gun A
    Set(w.Tail().anchors.part8_right, 230, 80);  // gun B
    Set(w.Tail().anchors.part9, 200, 70);        // the arc's gun
    block_ = Alloc(160);
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // task memory isn't cleared
    SetWord(sym::GameBlockPointer, Alloc(512));
    GameBlock::Current(Guest())->fire_anywhere = 0;  // the common steps never look
    SetWord(sym::RandomSeed, kSeed);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);

    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = memory_ ? block_ : 0; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)});
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = 0;  // no player in play: nothing written
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      focus_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)});
      ctx.r3 = 77;
    });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext&, uint8_t*) {});  // lands on the aim
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = pool_full_ ? 0 : Alloc(112);
      if (entry != 0) std::memset(gp<uint8_t>(entry).get(), 0, 112);
      requests_.push_back({run_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                           static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7),
                           entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      templates_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(static_cast<uint32_t>(ctx.r4)),
                            Peek<uint16_t>(static_cast<uint32_t>(ctx.r4) + 6),
                            Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 40)});
    });
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30, sym::StartTask20, sym::FireEnemyBullet,
                         sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
        calls_.push_back({run_, Addr(s), static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          static_cast<uint32_t>(ctx.r5)});
        ctx.r3 = 1;
      });
    }
  }

  struct Template {
    uint32_t entry, owner;
    uint16_t word_6;
    uint32_t word_40;
  };
  struct Called {
    int run;
    uint32_t routine, a, b, c;
  };

  static int32_t Sin(uint32_t a) { return static_cast<int32_t>(a & 511) - 256; }
  static int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }
  static void Set(Type1a10Point& p, int32_t x, int32_t y) {
    p.x = x * kPixel;
    p.y = y * kPixel;
  }
  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }

  uint32_t Start(CodeSymbol starter) {
    DirtyStack();
    return Call<uint32_t>(starter, owner_, kManager, kHandle, 0u);
  }
  // Runs the worker `runs` times or until it ends its task; the run it
  // ended on, 0 for none. Every run returns 1.
  int Drive(CodeSymbol worker, int runs) {
    for (run_ = 1; run_ <= runs; ++run_) {
      DirtyStack();
      EXPECT_EQ(Call<uint32_t>(worker, owner_, kManager, kHandle, 0u), 1u) << "run " << run_;
      if (Count(sym::KillTask30) != 0) return run_;
    }
    return 0;
  }
  size_t Count(CodeSymbol s) {
    size_t n = 0;
    for (const Called& c : calls_) n += c.routine == Addr(s) ? 1 : 0;
    return n;
  }
  std::vector<Called> Of(CodeSymbol s) {
    std::vector<Called> out;
    for (const Called& c : calls_)
      if (c.routine == Addr(s)) out.push_back(c);
    return out;
  }
  std::vector<Request> OfKind(int32_t kind) const {
    std::vector<Request> out;
    for (const Request& r : requests_)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  std::vector<int> RunsOfKind(int32_t kind) const {
    std::vector<int> out;
    for (const Request& r : OfKind(kind))
      if (out.empty() || out.back() != r.run) out.push_back(r.run);
    return out;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  void SetBlock(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    for (const auto& [offset, value] : words) Poke<int32_t>(block_ + offset, value);
  }
  std::vector<int32_t> BlockWords(uint32_t size) {
    std::vector<int32_t> out;
    for (uint32_t o = 0; o < size; o += 4) out.push_back(BlockWord(o));
    return out;
  }
  // Garbage below the current frame, so a template the step didn't zero
  // shows it.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
  void Snapshot() { saved_ = std::vector<uint8_t>(gp<uint8_t>(block_).get(), gp<uint8_t>(block_).get() + 160); }
  void Restore() { std::memcpy(gp<uint8_t>(block_).get(), saved_.data(), saved_.size()); }
  // The words a request carries past its angle: +0 state, +16 to +28.
  std::vector<int32_t> Marks(const Request& r) {
    if (r.entry == 0) return {};
    return {Peek<uint8_t>(r.entry), Peek<int16_t>(r.entry + 16), Peek<uint16_t>(r.entry + 18),
            Peek<uint16_t>(r.entry + 20), Peek<uint16_t>(r.entry + 22), Peek<uint16_t>(r.entry + 24),
            Peek<uint16_t>(r.entry + 26), Peek<int16_t>(r.entry + 28)};
  }
  void ExpectOwnerTemplates() {
    ASSERT_FALSE(templates_.empty());
    for (const Template& t : templates_) {
      EXPECT_EQ(t.owner, owner_);
      EXPECT_EQ(t.word_6, 0u);
      EXPECT_EQ(t.word_40, 0u) << "the rest of the template is zeroed";
    }
  }

  uint32_t owner_ = 0, work_ = 0, hit_ = 0, block_ = 0;
  bool memory_ = true, pool_full_ = false;
  int run_ = 0;
  std::vector<std::pair<int32_t, int32_t>> aims_, focus_;
  std::vector<Request> requests_;
  std::vector<Template> templates_;
  std::vector<Called> calls_;
  std::vector<uint8_t> saved_;
};

class CommonTwinGunRingSteps : public RingStepsFixture {};

int32_t Draw(uint32_t& seed, uint32_t n) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<int32_t>((seed >> 16) % (n + 1));
}

// ---- starters ------------------------------------------------------------------

TEST_F(CommonTwinGunRingSteps, StartersWriteTheSetBytesValuesWithTheByteClear) {
  uint32_t seed = kSeed;
  const int32_t parity = Draw(seed, 1);
  ASSERT_EQ(Start(sym::RingFanStarter), 1u);
  const std::vector<std::pair<uint32_t, int32_t>> arc = {
      {0, 64},  {4, 32},  {8, 16},  {12, 2},  {16, 2}, {20, 13}, {24, 24},     {36, 37}, {40, 20},
      {44, 7},  {48, 21}, {52, 3},  {56, parity}, {60, 0}, {64, 8}, {68, 8}, {72, 1}};
  for (const auto& [o, v] : arc) EXPECT_EQ(BlockWord(o), v) << "+" << o;

  seed = kSeed;
  Draw(seed, 1);
  const int32_t length = 8 + Draw(seed, 4);
  ASSERT_EQ(Start(sym::RingSweepStarter), 1u);
  const std::vector<std::pair<uint32_t, int32_t>> sweep = {
      {0, 32},       {4, 7},        {8, 10},  {12, 10}, {16, 256}, {20, -10}, {24, 0},   {28, 0},   {32, 64},
      {36, 64},      {40, length},  {44, length}, {48, 3}, {56, -23}, {60, -23}, {64, 1},   {68, 1},   {72, 24},
      {76, 12},      {80, 12},      {84, -35}, {88, -35}};
  for (const auto& [o, v] : sweep) EXPECT_EQ(BlockWord(o), v) << "+" << o;
  // The part-mode sub-task goes on the 20-record pool without a block.
  const auto parts = Of(sym::StartTask20);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].b, Addr(sym::StartPartModeAnimC));
  EXPECT_EQ(parts[0].c, 0u);
  const auto switched = Of(sym::SetTaskRoutine30);
  ASSERT_EQ(switched.size(), 2u);
  EXPECT_EQ(switched[0].c, Addr(sym::RingFanWorker));
  EXPECT_EQ(switched[1].c, Addr(sym::RingSweepWorker));

  // The spot fans' starter steps the seed twice and keeps the second draw
  // as the spot order and in the unread byte (a seed whose two draws
  // differ).
  SetWord(sym::RandomSeed, 2);
  seed = 2;
  Draw(seed, 1);
  const int32_t order = Draw(seed, 1);
  ASSERT_EQ(Start(sym::SpotFanStarter), 1u);
  const std::vector<std::pair<uint32_t, int32_t>> spot = {
      {0, 16},  {4, 128}, {8, 36},   {12, 5},  {16, 5},   {20, 0},     {28, 1},  {32, 10},  {36, 7},
      {40, 12}, {44, 0},  {56, 5},   {60, 16}, {64, -28}, {68, order}, {72, 19}, {76, -15}, {80, -15},
      {84, 0},  {88, 96}, {92, 192}, {96, 28}, {100, 0},  {104, 0},    {108, 11}};
  for (const auto& [o, v] : spot) EXPECT_EQ(BlockWord(o), v) << "+" << o;
  EXPECT_EQ(Peek<uint8_t>(block_ + 112), order);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(CommonTwinGunRingSteps, StarterWithoutABlockEndsItsTaskAndWritesNothing) {
  memory_ = false;
  for (CodeSymbol s : {sym::RingFanStarter, sym::RingSweepStarter}) {
    calls_.clear();
    Snapshot();
    Start(s);
    EXPECT_EQ(Count(sym::KillTask30), 1u);
    EXPECT_EQ(Count(sym::SetTaskRoutine30), 0u);
    EXPECT_EQ(Count(sym::StartTask20), 0u);
    EXPECT_EQ(std::memcmp(gp<uint8_t>(block_).get(), saved_.data(), saved_.size()), 0);
  }
}

// ---- the arc volleys ------------------------------------------------------------------

TEST_F(CommonTwinGunRingSteps, ArcFirstFanComesOnRun65AsPoolRequests) {
  SetWord(sym::RandomSeed, 0);  // the parity draw gives 0: the first fan is of 8, fired as 7
  ASSERT_EQ(Start(sym::RingFanStarter), 1u);
  requests_.clear();
  templates_.clear();
  Drive(sym::RingFanWorker, 65);
  ASSERT_EQ(RunsOfKind(37), (std::vector<int>{65}));
  const std::vector<Request> fan = OfKind(37);
  // Fans of 7 (or 8, fired as 7) bullets 21 apart about the aim.
  ASSERT_EQ(fan.size(), 7u);
  const int32_t gx = 200 * kPixel, gy = 70 * kPixel;
  const uint32_t l = static_cast<uint32_t>(Aim(gx, gy + 0x180000)) & 511;
  const int32_t a0 = Aim(gx + 768 * Sin(l), gy + 0x300000 + 576 * Sin(l + 128));
  for (size_t i = 0; i < fan.size(); ++i) {
    const int32_t a = a0 - 21 * 3 + 21 * static_cast<int32_t>(i);
    EXPECT_EQ(fan[i].x, gx + 768 * Sin(static_cast<uint32_t>(a))) << i;
    EXPECT_EQ(fan[i].y, gy + 0x180000 + 384 * Sin(static_cast<uint32_t>(a + 128))) << i;
    EXPECT_EQ(fan[i].speed, 20 - 51);
    EXPECT_EQ(fan[i].angle, a & 0xFFFF);
    EXPECT_EQ(Marks(fan[i]), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0})) << "single bullets";
  }
  ExpectOwnerTemplates();
  EXPECT_EQ(Count(sym::FireEnemyBullet) + Count(sym::FireEnemyBulletChecked), 0u);
}

TEST_F(CommonTwinGunRingSteps, ArcNoFireAndAFullPoolStillAdvanceEverything) {
  ASSERT_EQ(Start(sym::RingFanStarter), 1u);
  // A shot whose fan size is 8, so the next shot's mode is drawn.
  SetBlock({{0, 0}, {44, 8}});
  Snapshot();
  const uint32_t seed = WordAt(sym::RandomSeed);
  Drive(sym::RingFanWorker, 1);
  const std::vector<int32_t> fired = BlockWords(76);
  const uint32_t drawn = WordAt(sym::RandomSeed);
  EXPECT_EQ(drawn, SeedAfterSteps(seed, 1));
  ASSERT_EQ(requests_.size(), 7u);

  for (bool no_fire : {true, false}) {
    SCOPED_TRACE(no_fire);
    Restore();
    SetWord(sym::RandomSeed, seed);
    requests_.clear();
    templates_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 3 : 0);
    pool_full_ = !no_fire;
    Drive(sym::RingFanWorker, 1);
    EXPECT_EQ(BlockWords(76), fired);
    EXPECT_EQ(WordAt(sym::RandomSeed), drawn);
    EXPECT_EQ(requests_.size(), no_fire ? 0u : 7u);
    EXPECT_TRUE(templates_.empty()) << "nothing to attach";
  }
}

TEST_F(CommonTwinGunRingSteps, ArcWithNoTargetClosesOnTheGunPoint) {
  ASSERT_EQ(Start(sym::RingFanStarter), 1u);
  // A converging arc of an even count (8) next frame.
  SetBlock({{0, 0}, {72, 0}, {44, 8}, {56, 1}});
  Drive(sym::RingFanWorker, 1);
  ASSERT_FALSE(focus_.empty());
  const int32_t gx = 200 * kPixel, gy = 70 * kPixel;
  const int32_t g_y = gy + 0x280000;
  // P is the gun point itself: F = G + 40 * (P - G) / 100.
  EXPECT_EQ(focus_[0].first, gx);
  EXPECT_EQ(focus_[0].second, g_y + (40 * (gy - g_y)) / 100);
  EXPECT_EQ(OfKind(19).size(), 8u);
  for (const Request& r : OfKind(19)) EXPECT_EQ(r.angle, 77);
}

TEST_F(CommonTwinGunRingSteps, ArcLastSeriesFiresItsFanAndEndsTheTask) {
  ASSERT_EQ(Start(sym::RingFanStarter), 1u);
  SetBlock({{0, 0}, {12, 0}, {20, 0}});
  EXPECT_EQ(Drive(sym::RingFanWorker, 1), 1);
  EXPECT_FALSE(OfKind(37).empty());
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u) << "the series end flips the target player";
}

// ---- the stream and rings ----------------------------------------------------------------

TEST_F(CommonTwinGunRingSteps, StreamRingsAndPairsAreTheStepsOwnRequests) {
  ASSERT_EQ(Start(sym::RingSweepStarter), 1u);
  const int32_t length = BlockWord(44);
  requests_.clear();
  Drive(sym::RingSweepWorker, 66);
  // The stream from 52 pixels below the body, after 33 frames and every 8.
  EXPECT_EQ(RunsOfKind(59), (std::vector<int>{33, 41, 49, 57, 65}));
  const Request s = OfKind(59)[0];
  EXPECT_EQ(s.x, 200 * kPixel);
  EXPECT_EQ(s.y, 100 * kPixel + 0x340000);
  EXPECT_EQ(s.speed, -26);
  EXPECT_EQ(s.angle, Aim(s.x, s.y));
  // The first sweep's first ring shots on run 65, gun A then gun B, each a
  // ring of one bullet.
  const std::vector<Request> rings = OfKind(58);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].x, 170 * kPixel);
  EXPECT_EQ(rings[1].x, 230 * kPixel);
  const int32_t aim = Aim(200 * kPixel, 80 * kPixel);
  const int32_t k6 = 8 * ((6 * length) / 8);
  // +24 is 1 (odd): gun A fires at aim + k6, gun B at aim - k6.
  EXPECT_EQ(rings[0].angle, (aim + k6) & 0xFFFF);
  EXPECT_EQ(rings[1].angle, (aim - k6) & 0xFFFF);
  for (const Request& r : rings) {
    EXPECT_EQ(r.speed, -39);
    EXPECT_EQ(Marks(r), (std::vector<int32_t>{2, 0, 1, 512, 0, 0, 0, 0}));
  }
  ExpectOwnerTemplates();
  EXPECT_EQ(Count(sym::FireEnemyBullet) + Count(sym::FireEnemyBulletChecked), 0u);
  EXPECT_EQ(BlockWord(52), 8);

  // A sweep that starts with +24 turning even opens by k3 the other way
  // round and steps by -8.
  requests_.clear();
  SetBlock({{0, 100}, {32, 0}, {24, 1}, {40, 10}, {44, 10}});
  Drive(sym::RingSweepWorker, 1);
  const int32_t k3 = 8 * ((3 * 10) / 8);
  const std::vector<Request> even = OfKind(58);
  ASSERT_EQ(even.size(), 2u);
  EXPECT_EQ(even[0].angle, (aim - k3) & 0xFFFF);
  EXPECT_EQ(even[1].angle, (aim + k3) & 0xFFFF);
  EXPECT_EQ(BlockWord(52), -8);
  EXPECT_EQ(BlockWord(92), (aim + k3 - 8) & 511);
  EXPECT_EQ(BlockWord(96), (aim - k3 + 8) & 511);
}

TEST_F(CommonTwinGunRingSteps, RingSizeZeroGivesSpacingZeroAndPairsSpeedUpBy10PerRun) {
  ASSERT_EQ(Start(sym::RingSweepStarter), 1u);
  // A sweep shot with a ring size of 0.
  SetBlock({{0, 100}, {28, 0}, {32, 0}, {40, 3}, {44, 5}, {64, 0}});
  Drive(sym::RingSweepWorker, 1);
  ASSERT_EQ(OfKind(58).size(), 2u);
  EXPECT_EQ(Marks(OfKind(58)[0]), (std::vector<int32_t>{2, 0, 0, 0, 0, 0, 0, 0}));

  // The last pair of a run that isn't the last: the run reload rises by 10
  // whatever the enemy's mode word holds.
  W()->mode = 1;
  requests_.clear();
  SetBlock({{0, 100}, {28, 1}, {72, 0}, {76, 0}, {48, 2}, {84, 78}, {88, -35}, {80, 12}});
  Drive(sym::RingSweepWorker, 1);
  const std::vector<Request> pairs = OfKind(21);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].x, 170 * kPixel);
  EXPECT_EQ(pairs[1].x, 230 * kPixel);
  EXPECT_EQ(pairs[0].speed, 78 - 16);
  EXPECT_EQ(BlockWord(88), -25);
  EXPECT_EQ(BlockWord(84), -25);
  EXPECT_EQ(BlockWord(80), 16);
  EXPECT_EQ(BlockWord(76), 16);
  EXPECT_EQ(BlockWord(28), 0);
  EXPECT_EQ(BlockWord(48), 1);
}

TEST_F(CommonTwinGunRingSteps, StreamRingsEndAtTheFourthRunsEnd) {
  ASSERT_EQ(Start(sym::RingSweepStarter), 1u);
  SetBlock({{0, 100}, {28, 1}, {72, 0}, {76, 0}, {48, 0}});
  EXPECT_EQ(Drive(sym::RingSweepWorker, 1), 1);
  EXPECT_EQ(OfKind(21).size(), 2u) << "the last pair still fires";
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u) << "no flip at the end";
}

// ---- the six-point fans -----------------------------------------------------------------

TEST_F(CommonTwinGunRingSteps, SpotFansAndVolleysAreFanRequestsAtFullSize) {
  ASSERT_EQ(Start(sym::SpotFanStarter), 1u);
  SetBlock({{68, 0}});
  requests_.clear();
  Drive(sym::SpotFanWorker, 97);
  // Volleys from run 17, then every 37; six bullets of kind 19, also with
  // the byte clear.
  EXPECT_EQ(RunsOfKind(19), (std::vector<int>{17, 54, 91}));
  EXPECT_EQ(OfKind(19).size(), 18u);
  const Request v = OfKind(19)[0];
  EXPECT_EQ(v.x, 250 * kPixel - 0x180000);
  EXPECT_EQ(v.y, 90 * kPixel - 0xE0000);
  EXPECT_EQ(v.speed, -31);
  EXPECT_EQ(v.angle, (Aim(200 * kPixel, 100 * kPixel) - 8 + 32) & 0xFFFF);
  EXPECT_EQ(Marks(v), (std::vector<int32_t>{2, 0, 1, 16, 0, 0, 0, 0}));
  // The first spot fan on run 97: five bullets 16 apart from P's upper spot.
  ASSERT_EQ(RunsOfKind(59), (std::vector<int>{97}));
  const Request f = OfKind(59)[0];
  EXPECT_EQ(f.x, 250 * kPixel - 0x180000);
  EXPECT_EQ(f.speed, -44);
  EXPECT_EQ(Marks(f), (std::vector<int32_t>{2, 0, 5, 16, 0, 0, 0, 0}));
  ExpectOwnerTemplates();
  EXPECT_EQ(Count(sym::FireEnemyBullet), 0u);
}

TEST_F(CommonTwinGunRingSteps, SpotFanEndsAtTheLastBodyFanBeforeTheVolleys) {
  ASSERT_EQ(Start(sym::SpotFanStarter), 1u);
  // The second body fan of the last pair, with a volley due the same frame.
  SetBlock({{20, 1}, {24, 0}, {28, 0}, {0, 0}, {88, 50}, {44, 0}});
  EXPECT_EQ(Drive(sym::SpotFanWorker, 1), 1);
  const std::vector<Request> body = OfKind(46);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].angle, Aim(200 * kPixel, 100 * kPixel + 0x340000));
  EXPECT_TRUE(OfKind(19).empty()) << "the task ends before its volleys";
}

// ---- a row per library ------------------------------------------------------------

class CommonTwinGunRingStepsBuild : public RingStepsFixture,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonTwinGunRingStepsBuild() : RingStepsFixture(*GetParam()) {}
};

TEST_P(CommonTwinGunRingStepsBuild, ReadsItsGunsAtTheLibrarysOffsetsAndIgnoresTheByteOutsideTheBase) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool lower = GetParam() != &kSelaNormalBuild;
  // The arc's gun, straight at its offset in the work area.
  const uint32_t gun = lower ? 10092 : 10096;
  Poke<int32_t>(work_ + gun, 300 * kPixel);
  Poke<int32_t>(work_ + gun + 4, 60 * kPixel);
  ASSERT_EQ(Start(sym::StartArcVolley), 1u);
  EXPECT_EQ(BlockWord(0), base ? 128 : 64) << "the byte is clear";
  SetBlock({{0, 0}, {72, 1}, {44, 7}, {56, 0}});
  requests_.clear();
  Drive(sym::ArcVolleyWorker, 1);
  if (base) {
    // The base build holds the shots above the lowest firing line.
    EXPECT_TRUE(requests_.empty());
    return;
  }
  ASSERT_FALSE(requests_.empty());
  const std::vector<Request> fan = OfKind(37);
  ASSERT_EQ(fan.size(), 7u);
  const int32_t l = Aim(300 * kPixel, 60 * kPixel + 0x180000) & 511;
  const int32_t a0 = Aim(300 * kPixel + 768 * Sin(static_cast<uint32_t>(l)),
                         60 * kPixel + 0x300000 + 576 * Sin(static_cast<uint32_t>(l + 128)));
  EXPECT_EQ(fan[3].angle, a0 & 0xFFFF);
  EXPECT_EQ(fan[3].x, 300 * kPixel + 768 * Sin(static_cast<uint32_t>(a0)));
  EXPECT_EQ(fan[3].speed, -31);
}

TEST_P(CommonTwinGunRingStepsBuild, ThePairsAndVolleysComeFromTheLibrarysGunAndSidePoints) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const uint32_t shift = GetParam() == &kSelaNormalBuild ? 4 : 0;
  GameBlock::Current(Guest())->fire_anywhere = 1;  // the base build fires at this height too
  // Gun A and Q straight at their offsets in the work area.
  Poke<int32_t>(work_ + 10076 + shift, 111 * kPixel);
  Poke<int32_t>(work_ + 10060 + shift, 122 * kPixel);
  ASSERT_EQ(Start(sym::RingSweepStarter), 1u);
  SetBlock({{0, 100}, {28, 1}, {72, 0}, {76, 5}});
  Drive(sym::RingSweepWorker, 1);
  const auto pairs = OfKind(21);
  if (base) {
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), 2u);
    EXPECT_TRUE(pairs.empty());
  } else {
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].x, 111 * kPixel);
  }
  requests_.clear();
  calls_.clear();
  ASSERT_EQ(Start(sym::SpotFanStarter), 1u);
  SetBlock({{0, 0}, {88, 50}, {20, 0}, {44, 0}});
  Drive(sym::SpotFanWorker, 1);
  if (base) {
    EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 6u);
    EXPECT_EQ(Of(sym::FireEnemyBullet)[1].c, 122 * kPixel + 0x180000) << "bullet 2 from Q";
  } else {
    ASSERT_EQ(OfKind(19).size(), 6u);
    EXPECT_EQ(OfKind(19)[1].x, 122 * kPixel + 0x180000) << "bullet 2 from Q";
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonTwinGunRingStepsBuild, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace common_twin_gun_ring_steps_test
}  // namespace
}  // namespace orvane::module
