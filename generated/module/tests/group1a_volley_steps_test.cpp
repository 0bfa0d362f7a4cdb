// The type 1a-10 enemy's flank-burst, twin-gun salvo, pair-wheel,
// ellipse-fan and spiral-pair steps through their entries: the starters'
// blocks and draws, each worker's schedule as the runs on which it fires in
// both states of the player-state byte, and the cases where the game's own
// steps went wrong.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

class VolleyStepsTest : public ModuleTest {
 protected:
  static constexpr uint32_t kHandle = 9;
  static constexpr uint32_t kSeed = 0x2468ACE1;

  struct Logged {
    int run;
    uint32_t routine;
    std::vector<int32_t> args;
  };

  VolleyStepsTest() {
    owner_ = Alloc(2400);
    work_ = Alloc(Type1a10WorkSize());
    part_entry_ = Alloc(64);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 8, 0);
    W()->x = 300 * kPx;
    W()->y = 200 * kPx;
    W()->part.entry = part_entry_;
    // Every gun point apart from the others, all low enough to fire.
    auto* points = reinterpret_cast<Type1a10Point*>(&W()->Tail().anchors);
    for (uint32_t k = 0; k < sizeof(Type1a11Anchors) / sizeof(Type1a10Point); ++k) {
      points[k].x = static_cast<int32_t>(20 + 16 * k) * kPx;
      points[k].y = static_cast<int32_t>(200 + 8 * k) * kPx;
    }
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    SetByte(true);
    SetWord(sym::RandomSeed, kSeed);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 1000 * a, a);
    block_ = Alloc(160);
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // task memory isn't cleared
    entry_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = block_; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
      Log(sym::AimAtTargetPlayer, ctx, 0);
    });
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30}) Record(s, 3);
    Record(sym::StartTask20, 3);
    Record(sym::FireEnemyBullet, 9);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant6, 11);
    Record(sym::AllocBullet, 5, [this](PPCContext& ctx) { ctx.r3 = pool_full_ ? 0 : entry_; });
    Record(sym::CopyBulletTemplate, 2, [this](PPCContext& ctx) {
      for (uint32_t i = 0; i < 18; ++i)
        log_.back().args.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
    });
    Record(sym::GetTargetPlayerPosition, 3, [this](PPCContext& ctx) {
      // No target: the words are left as they were.
      log_.back().args.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r4)));
      log_.back().args.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r5)));
      ctx.r3 = 0;
    });
  }

  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }
  static int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }
  static int32_t AimAt(const Type1a10Point& p) { return Aim(p.x.get(), p.y.get()); }

  void SetByte(bool set) { GameBlock::Current(Guest())->fire_anywhere = set ? 1 : 0; }
  void Log(CodeSymbol s, PPCContext& ctx, int args) {
    Logged l{run_, Addr(s), {}};
    for (int i = 0; i < args; ++i) {
      l.args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, base(), static_cast<unsigned>(i))));
    }
    log_.push_back(l);
  }
  void Record(
      CodeSymbol s, int args, std::function<void(PPCContext&)> more = [](PPCContext& ctx) { ctx.r3 = 1; }) {
    RegisterRoutine(ThisImage(), s, [this, s, args, more](PPCContext& ctx, uint8_t*) {
      Log(s, ctx, args);
      more(ctx);
    });
  }
  std::vector<Logged> Of(CodeSymbol s) const {
    std::vector<Logged> out;
    for (const Logged& l : log_)
      if (l.routine == ThisImage().Address(s)) out.push_back(l);
    return out;
  }
  // The runs on which `s` fired a bullet of `kind` (any for -1) from x
  // (any for -1), one entry per call.
  std::vector<int> Runs(CodeSymbol s, int32_t kind = -1, int32_t x = -1) const {
    std::vector<int> out;
    for (const Logged& l : Of(s)) {
      const bool pool = ThisImage().Address(s) == ThisImage().Address(sym::AllocBullet);
      const int32_t k = pool ? l.args[0] : l.args[1];
      const int32_t at = pool ? l.args[1] : l.args[2];
      if ((kind < 0 || k == kind) && (x < 0 || at == x)) out.push_back(l.run);
    }
    return out;
  }
  static std::vector<int> Distinct(const std::vector<int>& runs) {
    std::vector<int> out;
    for (int r : runs)
      if (out.empty() || out.back() != r) out.push_back(r);
    return out;
  }

  uint32_t Start(CodeSymbol starter) {
    run_ = 0;
    return Call<uint32_t>(starter, owner_, manager_, kHandle, Alloc(80));
  }
  // Runs the worker `runs` times, or until it ends its task.
  int RunWorker(CodeSymbol worker, int limit) {
    for (run_ = 1; run_ <= limit; ++run_) {
      Call<uint32_t>(worker, owner_, manager_, kHandle);
      if (!Of(sym::KillTask30).empty()) return run_;
    }
    return 0;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  void SetBlockWord(uint32_t offset, int32_t value) { Poke<int32_t>(block_ + offset, value); }
  // The upper halves of the seed after each of `n` steps from the test seed.
  static std::vector<int32_t> Draws(int n) {
    std::vector<int32_t> out;
    uint32_t s = kSeed;
    for (int i = 0; i < n; ++i) {
      s = s * 1103515245u + 12345u;
      out.push_back(static_cast<int32_t>(s >> 16));
    }
    return out;
  }
  static uint32_t SeedAfter(int n) {
    uint32_t s = kSeed;
    for (int i = 0; i < n; ++i) s = s * 1103515245u + 12345u;
    return s;
  }

  uint32_t owner_ = 0, work_ = 0, part_entry_ = 0, game_ = 0, block_ = 0, entry_ = 0, manager_ = 0x200;
  bool pool_full_ = false;
  int run_ = 0;
  std::vector<Logged> log_;
};

std::vector<int> Every(int first, int gap, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
std::vector<int> Join(std::vector<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<int> Head(std::vector<int> v, size_t n) {
  if (v.size() > n) v.resize(n);
  return v;
}

// ---- starters ------------------------------------------------------------------

// A starter word: `value`, plus draw `draw` (1-based; 0 none) mod `mod`.
struct StarterWord {
  uint32_t offset;
  int32_t value;
  int draw = 0;
  int32_t mod = 1;
};

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  bool byte_set;
  std::vector<StarterWord> words;
  int draws;
  bool flips, arms_part, opens_part;
};

class VolleyStarterTest : public VolleyStepsTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(VolleyStarterTest, FillsItsBlockAndSwitchesToItsWorker) {
  const StarterRow& row = GetParam();
  SetByte(row.byte_set);
  Poke<uint32_t>(owner_ + 8, 1);
  Poke<uint32_t>(part_entry_ + 8, 0);
  EXPECT_EQ(Start(row.starter), 1u);
  const std::vector<int32_t> r = Draws(row.draws);
  for (const StarterWord& w : row.words) {
    SCOPED_TRACE(w.offset);
    const int32_t expected = w.value + (w.draw == 0 ? 0 : r[static_cast<size_t>(w.draw - 1)] % w.mod);
    EXPECT_EQ(BlockWord(w.offset), expected);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(row.draws));
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), row.flips ? 0u : 1u);
  EXPECT_EQ(Peek<uint32_t>(part_entry_ + 8), row.arms_part ? 1u : 0u);
  const std::vector<Logged> parts = Of(sym::StartTask20);
  ASSERT_EQ(parts.size(), row.opens_part ? 1u : 0u);
  if (row.opens_part) {
    EXPECT_EQ(static_cast<uint32_t>(parts[0].args[1]), Addr(sym::StartPartModeAnimC));
  }
  ASSERT_EQ(Of(sym::SetTaskRoutine30).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Of(sym::SetTaskRoutine30)[0].args[2]), Addr(row.worker));
}

std::vector<StarterWord> RingFlankWords(bool set) {
  return {{0, 192},          {4, 80},           {8, 0},    {12, 1},       {16, 14},      {20, 14},
          {24, 7},           {28, 3},           {32, 3},   {36, 1},       {48, 0},       {52, 64},
          {56, 256, 1, 64},  {60, 192, 2, 64},  {64, 5},   {68, 0, 3, 2}, {72, 0, 4, 2}, {76, set ? 9 : 5},
          {80, set ? 9 : 5}, {84, set ? 7 : 3}, {88, -29}, {92, -29},     {100, 0},      {108, 7},
          {112, 7},          {116, 0}};
}
std::vector<StarterWord> PairFlankWords(bool set) {
  // +88, which the game left as the heap held it, starts as the first
  // cycle's centre speed.
  return {{0, set ? 192 : 384},
          {4, set ? 80 : 160},
          {8, 0},
          {12, 2},
          {16, 2},
          {20, 2},
          {24, 7},
          {28, 4},
          {32, 4},
          {36, 2},
          {52, 0},
          {64, 64},
          {68, 0},
          {72, 512},
          {76, 3},
          {80, 0, 1, 2},
          {84, set ? 15 : 5},
          {88, set ? 15 : 5},
          {92, set ? 7 : 5},
          {96, set ? 7 : 3}};
}
std::vector<StarterWord> SweepWords(bool set) {
  return {{0, 64},   {4, 32},   {8, 7},    {12, 7},   {16, set ? 4 : 1}, {20, 0},       {28, 264},
          {32, 224}, {36, 232}, {40, 248}, {44, 288}, {48, 280},         {60, -25},     {64, 128},
          {68, 192}, {72, 256}, {76, 16},  {80, -20}, {84, 0},           {88, 0, 1, 2}, {92, 0}};
}
std::vector<StarterWord> ConvergingWords(bool set) {
  return {{0, set ? 64 : 128},
          {4, set ? 18 : 36},
          {8, set ? 9 : 6},
          {12, set ? 9 : 3},
          {16, 3},
          {20, 0},
          {28, 384},
          {32, 128},
          {36, -12},
          {40, set ? 16 : 22},
          {44, -30},
          {48, 0},
          {52, 0, 1, 2},
          {56, 0}};
}
std::vector<StarterWord> PairWheelWords(bool set) {
  // +76 and +80 depend on the second draw's parity: their own test.
  return {{0, 96},           {4, 32},         {8, 1},
          {12, 10},          {16, 10},        {20, set ? 4 : 2},
          {24, set ? 4 : 2}, {28, 2},         {40, set ? -10 : -20},
          {44, 2},           {48, 1},         {52, 0},
          {56, 16},          {60, 20, 1, 41}, {64, 20, 1, 41},
          {68, 7},           {72, 0, 3, 512}, {84, 0}};
}
std::vector<StarterWord> EllipseWords(bool set) {
  return {{0, set ? 64 : 79},
          {4, set ? 32 : 52},
          {8, 32},
          {12, 2},
          {16, 2},
          {20, set ? 14 : 4},
          {24, set ? 24 : 29},
          {36, 58},
          {40, set ? 47 : 37},
          {44, set ? 7 : 4},
          {48, set ? 21 : 31},
          {52, set ? 13 : 23},
          {56, set ? 16 : 26},
          {60, 0, 1, 2},
          {64, 0},
          {68, 8},
          {72, 8},
          {76, 1}};
}
std::vector<StarterWord> SpiralWords(bool set) {
  // +52 mirrors +48: its own test.
  return {{0, 0, 3, 2},       {4, 0},    {8, 64},  {12, 1},  {16, 120, 1, 5}, {20, 120, 1, 5}, {24, 1},
          {32, -23},          {36, -23}, {40, 12}, {44, 12}, {48, 0, 2, 512}, {56, 96},        {60, set ? 72 : 6},
          {64, set ? 72 : 6}, {68, -5},  {72, -5}};
}

std::vector<StarterRow> StarterRows() {
  std::vector<StarterRow> rows;
  for (bool set : {true, false}) {
    rows.push_back({set ? "RingFlank" : "RingFlankThin", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, set,
                    RingFlankWords(set), 4, false, true, false});
    rows.push_back({set ? "PairFlank" : "PairFlankThin", sym::StartOppositePairFlankBurst,
                    sym::OppositePairFlankBurstWorker, set, PairFlankWords(set), 1, false, false, false});
    rows.push_back({set ? "Sweep" : "SweepThin", sym::StartTwinGunSweepSalvo, sym::TwinGunSweepSalvoWorker, set,
                    SweepWords(set), 1, true, true, true});
    rows.push_back({set ? "Converging" : "ConvergingThin", sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker,
                    set, ConvergingWords(set), 1, true, true, true});
    rows.push_back({set ? "PairWheel" : "PairWheelThin", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, set,
                    PairWheelWords(set), 3, false, false, false});
    rows.push_back({set ? "Ellipse" : "EllipseThin", sym::StartEllipseFanRing, sym::EllipseFanRingWorker, set,
                    EllipseWords(set), 1, false, false, false});
    rows.push_back({set ? "Spiral" : "SpiralThin", sym::StartSpiralPairBurst, sym::SpiralPairBurstWorker, set,
                    SpiralWords(set), 3, false, false, true});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Blocks, VolleyStarterTest, ::testing::ValuesIn(StarterRows()),
                         [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

TEST_F(VolleyStepsTest, StartersDeriveTheirOtherWordsFromTheirDraws) {
  const std::vector<int32_t> r = Draws(3);
  Start(sym::StartAimedPairWheel);
  const int32_t turn = (r[1] & 1) != 0 ? -3 : 3;
  EXPECT_EQ(BlockWord(76), turn);
  EXPECT_EQ(BlockWord(80), turn);

  SetWord(sym::RandomSeed, kSeed);
  Start(sym::StartSpiralPairBurst);
  EXPECT_EQ(BlockWord(52), (512 - (r[1] & 511)) & 511);
}

// Every starter, without task memory, ends its own task and leaves the
// enemy, the seed and the part alone.
TEST_F(VolleyStepsTest, StartersWithoutTaskMemoryEndTheirTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  for (CodeSymbol s :
       {sym::StartRingAndFlankBurst, sym::StartOppositePairFlankBurst, sym::StartTwinGunSweepSalvo,
        sym::StartConvergingGunSalvo, sym::StartAimedPairWheel, sym::StartEllipseFanRing, sym::StartSpiralPairBurst}) {
    log_.clear();
    Poke<uint32_t>(owner_ + 8, 1);
    Poke<uint32_t>(part_entry_ + 8, 0);
    EXPECT_EQ(Start(s), 0u);
    ASSERT_EQ(Of(sym::KillTask30).size(), 1u);
    EXPECT_EQ(Of(sym::KillTask30)[0].args[1], static_cast<int32_t>(kHandle));
    EXPECT_TRUE(Of(sym::SetTaskRoutine30).empty());
    EXPECT_TRUE(Of(sym::StartTask20).empty());
    EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(part_entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  }
  // So does a worker whose block has gone.
  log_.clear();
  EXPECT_EQ(Call<uint32_t>(sym::RingAndFlankBurstWorker, owner_, manager_, kHandle), 0u);
  EXPECT_EQ(Of(sym::KillTask30).size(), 1u);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
}

// ---- schedules -----------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter, worker;
  bool byte_set;
  CodeSymbol firing;
  int32_t kind;
  std::function<int32_t(gp<Type1a10Work>)> from;  // the x fired from, or -1
  std::vector<int> runs;                          // the first runs of the shots, one per run
  int ended;                                      // the run of the task's end, 0 for none within the limit
  int limit;
};

class VolleyScheduleTest : public VolleyStepsTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(VolleyScheduleTest, FiresOnItsRunsAndEnds) {
  const ScheduleRow& row = GetParam();
  SetByte(row.byte_set);
  Start(row.starter);
  EXPECT_EQ(RunWorker(row.worker, row.limit), row.ended);
  const int32_t x = row.from ? row.from(W()) : -1;
  EXPECT_EQ(Head(Distinct(Runs(row.firing, row.kind, x)), row.runs.size()), row.runs);
}

int32_t ShotX(gp<Type1a10Work> w) { return w->x.get(); }
int32_t Flank1X(gp<Type1a10Work> w) { return w->Tail().anchors.part15.x.get() - 0xF0000; }  // variant 0 at flank point 1
int32_t Gun2X(gp<Type1a10Work> w) { return w->Tail().anchors.part21.x.get(); }

// Runs of one flank volley of `shots` shots two frames apart from `first`,
// those of variant 0 (shots left a multiple of 3) only.
std::vector<int> Variant0(int first, int shots) {
  std::vector<int> out;
  for (int i = 0; i < shots; ++i)
    if ((shots - 1 - i) % 3 == 0) out.push_back(first + 2 * i);
  return out;
}

std::vector<ScheduleRow> ScheduleRows() {
  const auto ring_set = Join({Every(65, 3, 10), Every(97, 3, 10)});
  const auto ring_thin = Join({Every(65, 3, 6), Every(85, 3, 6), Every(105, 3, 6), Every(125, 3, 6),
                               Every(221, 3, 6)});  // after four volleys the long pause
  return {
      // Rings of the ring step: ten rings three frames apart, volleys five
      // frames apart.
      {"Rings", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, true, sym::AllocBullet, 46, nullptr,
       ring_set, 1266, 1400},
      {"RingsThin", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, false, sym::AllocBullet, 46, nullptr,
       ring_thin, 0, 240},
      // The flank volleys: fifteen shots two frames apart, 81 frames between
      // volleys; with the byte clear only every third shot fires.
      {"Flanks", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, true, sym::FireEnemyBulletAlt, -1, nullptr,
       Join({Every(193, 2, 15), Every(302, 2, 15), Every(411, 2, 15), Every(731, 2, 15)}), 1266, 1400},
      {"FlanksThin", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, false, sym::FireEnemyBulletAlt, -1,
       nullptr, Join({Variant0(193, 15), Variant0(302, 15), Variant0(411, 15), Variant0(731, 3)}), 0, 740},
      // The centre volleys: eight shots six frames apart after 89 frames,
      // then 161 frames to the next cycle.
      {"Centre", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, true, sym::FireEnemyBullet, 19, ShotX,
       Join({Every(528, 6, 8), Every(1224, 6, 8)}), 1266, 1400},
      {"CentreThin", sym::StartRingAndFlankBurst, sym::RingAndFlankBurstWorker, false, sym::FireEnemyBullet, 19, ShotX,
       Every(528, 6, 8), 0, 700},
      // The opposite pairs: every four frames, every nine with the byte clear.
      {"Pairs", sym::StartOppositePairFlankBurst, sym::OppositePairFlankBurstWorker, true, sym::FireEnemyBulletChecked,
       46, nullptr, Every(65, 4, 30), 2315, 2400},
      {"PairsThin", sym::StartOppositePairFlankBurst, sym::OppositePairFlankBurstWorker, false, sym::AllocBullet, 46,
       nullptr, Every(65, 9, 30), 0, 400},
      // Three cycles of flank volleys of three shots and a centre volley of
      // 8, 10 and 12 shots 25 frames apart.
      {"PairFlanks",
       sym::StartOppositePairFlankBurst,
       sym::OppositePairFlankBurstWorker,
       true,
       sym::FireEnemyBullet,
       -1,
       Flank1X,
       {286, 460, 891, 1041, 1191, 1723, 1849, 1975},
       2315,
       2400},
      {"PairCentre", sym::StartOppositePairFlankBurst, sym::OppositePairFlankBurstWorker, true, sym::FireEnemyBullet,
       19, ShotX, Join({Every(549, 25, 8), Every(1268, 25, 10), Every(2040, 25, 12)}), 2315, 2400},
      {"PairCentreThin", sym::StartOppositePairFlankBurst, sym::OppositePairFlankBurstWorker, false,
       sym::FireEnemyBullet, 19, ShotX, Every(549 + 192, 25, 8), 0, 1000},
      // The sweep step's volleys every second frame; salvos in five groups
      // of eight (two with the byte clear), each group's period 2 shorter.
      {"SweepVolleys", sym::StartTwinGunSweepSalvo, sym::TwinGunSweepSalvoWorker, true, sym::FireEnemyBulletChecked, 18,
       nullptr, Every(17, 2, 40), 1200, 1300},
      {"SweepSalvos", sym::StartTwinGunSweepSalvo, sym::TwinGunSweepSalvoWorker, true, sym::FireEnemyBullet, 46,
       nullptr, Join({Every(65, 33, 8), Every(329, 31, 8), Every(577, 29, 8), Every(809, 27, 8), Every(1025, 25, 8)}),
       1200, 1300},
      {"SweepSalvosThin", sym::StartTwinGunSweepSalvo, sym::TwinGunSweepSalvoWorker, false, sym::FireEnemyBullet, 46,
       nullptr, Join({Every(65, 48, 8), Every(449, 46, 8)}), 771, 900},
      // The converging step's volleys every fourth frame; four groups of ten
      // salvos (seven, then four, with the byte clear).
      {"ConvergingVolleys", sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, true, sym::AllocBullet, 19,
       nullptr, Every(17, 4, 40), 692, 800},
      {"ConvergingVolleysThin", sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, false, sym::AllocBullet,
       19, nullptr, Every(23, 4, 40), 753, 800},
      {"ConvergingSalvos", sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, true, sym::FireEnemyBullet, 46,
       nullptr, Join({Every(65, 19, 10), Every(255, 17, 10), Every(425, 15, 10), Every(575, 13, 10)}), 692, 800},
      {"ConvergingSalvosThin", sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, false, sym::FireEnemyBullet,
       46, nullptr, Join({Every(129, 37, 7), Every(388, 35, 4), Every(528, 33, 4), Every(660, 31, 4)}), 753, 800},
      // Bursts of eleven pairs two frames apart, 33 frames between bursts,
      // series of 5, 7 and 9 bursts (3, 1 and 2 with the byte clear).
      {"PairBursts", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, true, sym::FireEnemyBullet, 61, nullptr,
       Join({Every(97, 2, 11), Every(150, 2, 11), Every(203, 2, 11), Every(256, 2, 11), Every(309, 2, 11),
             Every(426, 2, 11)}),
       1305, 1400},
      {"PairBurstsThin", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, false, sym::FireEnemyBullet, 61, nullptr,
       Join({Every(97, 2, 11), Every(150, 2, 11), Every(203, 2, 11), Every(320, 2, 11), Every(437, 2, 11),
             Every(490, 2, 11)}),
       510, 600},
      // The wheels: every 9 frames, every 24 with the byte clear, until the
      // task ends.
      {"Wheels", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, true, sym::FireEnemyBulletChecked, 17, Gun2X,
       Every(17, 9, 20), 1305, 1400},
      {"WheelsThin", sym::StartAimedPairWheel, sym::AimedPairWheelWorker, false, sym::FireEnemyBulletChecked, -1,
       nullptr, Every(17, 24, 21), 510, 600},
      // Ellipse fans: volleys 33 frames apart (48 with the byte clear), in
      // groups of three with the group's pause after the last.
      {"EllipseFans",
       sym::StartEllipseFanRing,
       sym::EllipseFanRingWorker,
       true,
       sym::FireEnemyBulletVariant6,
       -1,
       nullptr,
       {65, 98, 131, 155, 186, 217, 240, 269, 298},
       0,
       298},
      {"EllipseFansThin",
       sym::StartEllipseFanRing,
       sym::EllipseFanRingWorker,
       false,
       sym::FireEnemyBulletVariant6,
       -1,
       nullptr,
       {80, 128, 176, 205, 251, 297, 325, 369, 413, 440, 482, 524, 550, 590, 630},
       630,
       700},
  };
}

INSTANTIATE_TEST_SUITE_P(Runs, VolleyScheduleTest, ::testing::ValuesIn(ScheduleRows()),
                         [](const ::testing::TestParamInfo<ScheduleRow>& info) {
                           return std::string(info.param.name);
                         });

// The spiral step's phases depend on the sweep length it drew: a sweep of
// L + 1 shots, then a burst phase of 73 bursts (7 with the byte clear)
// from 96 frames after the sweep's end, then a sweep 30 shots longer and a
// burst phase of 81 (9) bursts 80 frames after it; the task ends on the
// last burst.
TEST_F(VolleyStepsTest, SpiralPhasesFollowTheDrawnSweep) {
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    SetByte(set);
    SetWord(sym::RandomSeed, kSeed);
    SetWord(sym::StageFrameCounter, 0);  // every frame counts as a third frame
    Start(sym::StartSpiralPairBurst);
    const int l = 120 + Draws(1)[0] % 5;
    const int gap = set ? 2 : 5;
    const int sweep_end = 65 + gap * l;
    const int bursts1 = set ? 73 : 7, bursts2 = set ? 81 : 9;
    const int burst1_end = sweep_end + 96 + 2 * (bursts1 - 1);
    // The burst phase's spirals come every four frames from the sweep's
    // end; the next sweep starts on the first of them after the phase.
    int next = sweep_end + 2;
    while (next <= burst1_end) next += 4;
    const int sweep2_end = next + gap * (l + 30);
    const int end = sweep2_end + 80 + 2 * (bursts2 - 1);
    EXPECT_EQ(RunWorker(sym::SpiralPairBurstWorker, 3000), end);
    const int32_t pa = W()->Tail().anchors.part8_left.x.get();
    std::vector<int> spirals = Distinct(Runs(sym::FireEnemyBullet, 20, pa));
    const std::vector<int> spirals45 = Distinct(Runs(sym::FireEnemyBullet, 45, pa));
    spirals.insert(spirals.end(), spirals45.begin(), spirals45.end());
    std::sort(spirals.begin(), spirals.end());
    EXPECT_EQ(Head(spirals, static_cast<size_t>(l + 1)), Every(65, gap, l + 1));
    const std::vector<int> bursts = Distinct(Runs(sym::FireEnemyBullet, 19, pa));
    EXPECT_EQ(Head(bursts, static_cast<size_t>(bursts1)), Every(sweep_end + 96, 2, bursts1));
    ASSERT_EQ(bursts.size(), static_cast<size_t>(bursts1 + bursts2));
    EXPECT_EQ(bursts[static_cast<size_t>(bursts1)], sweep2_end + 80);
  }
}

// ---- the mended cases and the edge cases ------------------------------------------

// The spiral pair's shots by the parity of the shots left and the byte (the
// thinned odd shots half a turn round, words halved), and the aimed bursts'
// four bullets (slower with the byte clear), from points A and B.
TEST_F(VolleyStepsTest, SpiralPairAndBurstShotsCarryTheirValues) {
  const Type1a10Point& pa = W()->Tail().anchors.part8_left;
  const Type1a10Point& pb = W()->Tail().anchors.part8_right;
  const int32_t o = static_cast<int32_t>(owner_), ax = pa.x.get(), ay = pa.y.get(), bx = pb.x.get(), by = pb.y.get();
  using Args = std::vector<std::vector<int32_t>>;
  struct Case {
    bool set;
    int32_t left;
    Args shots;
  };
  const Case spirals[] = {
      {true, 11, {{o, 20, ax, ay, -23, 100, 12, 42, 0}, {o, 20, bx, by, -23, 412, 12, 42, 0}}},
      {false, 11, {{o, 20, ax, ay, -38, 356, 6, 21, 0}, {o, 20, bx, by, -38, 156, 6, 21, 0}}},
      {true, 10, {{o, 45, ax, ay, -32, 79, 12, 42, 1}, {o, 45, bx, by, -32, 433, 12, 42, 1}}},
      {false, 10, {{o, 45, ax, ay, -37, 79, 6, 21, 1}, {o, 45, bx, by, -37, 433, 6, 21, 1}}},
  };
  SetWord(sym::StageFrameCounter, 3);
  for (const Case& k : spirals) {
    SCOPED_TRACE(k.left);
    SetByte(k.set);
    log_.clear();
    Start(sym::StartSpiralPairBurst);
    SetBlockWord(16, k.left);
    SetBlockWord(20, k.left);
    SetBlockWord(52, 100);
    SetBlockWord(48, 412);
    SetBlockWord(8, 0);
    RunWorker(sym::SpiralPairBurstWorker, 1);
    Args shots;
    for (const Logged& l : Of(sym::FireEnemyBullet)) shots.push_back(l.args);
    EXPECT_EQ(shots, k.shots);
  }
  const int32_t a = AimAt(pa), b = AimAt(pb);
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetByte(set);
    log_.clear();
    Start(sym::StartSpiralPairBurst);
    SetBlockWord(4, 1);
    SetBlockWord(8, 100);
    SetBlockWord(56, 0);
    RunWorker(sym::SpiralPairBurstWorker, 1);
    Args shots;
    for (const Logged& l : Of(sym::FireEnemyBullet)) shots.push_back(l.args);
    const int32_t fast = set ? -5 : -30, slow = set ? -15 : -35;
    EXPECT_EQ(shots, (Args{{o, 19, ax, ay, fast, a, 7, 26, 0},
                           {o, 18, ax, ay, slow, a, 6, 26, 0},
                           {o, 19, bx, by, fast, b, 7, 26, 0},
                           {o, 18, bx, by, slow, b, 6, 26, 0}}));
  }
}

TEST_F(VolleyStepsTest, DirectBulletsCarryAZeroedTemplateNamingTheEnemy) {
  // Dirty the stack below the caller: none of it may reach the template.
  const uint32_t sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  Start(sym::StartRingAndFlankBurst);
  RunWorker(sym::RingAndFlankBurstWorker, 65);
  const std::vector<Logged> copies = Of(sym::CopyBulletTemplate);
  ASSERT_EQ(copies.size(), 8u);
  for (const Logged& c : copies) {
    EXPECT_EQ(static_cast<uint32_t>(c.args[0]), entry_);
    EXPECT_EQ(static_cast<uint32_t>(c.args[2]), owner_);
    for (size_t i = 3; i < c.args.size(); ++i) EXPECT_EQ(c.args[i], 0) << i;
  }
  // A full pool takes no template.
  log_.clear();
  pool_full_ = true;
  SetBlockWord(52, 0);
  RunWorker(sym::RingAndFlankBurstWorker, 1);
  EXPECT_EQ(Of(sym::AllocBullet).size(), 8u);
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
}

TEST_F(VolleyStepsTest, RingsTurnBeforeFiringAndThinRingsOnlyTurn) {
  // For the same odd sense gun 1 turns up and spreads its bullets down, gun
  // 2 the other way round.
  struct Case {
    int32_t gun;
    uint32_t start_word;
    int32_t start, turned, spread;
  };
  for (const Case& k : {Case{1, 56, 300, 305, -64}, Case{0, 60, 100, 95, 64}}) {
    SCOPED_TRACE(k.gun);
    log_.clear();
    Start(sym::StartRingAndFlankBurst);
    SetBlockWord(68, k.gun);
    SetBlockWord(72, 1);
    SetBlockWord(k.start_word, k.start);
    SetBlockWord(52, 0);
    RunWorker(sym::RingAndFlankBurstWorker, 1);
    EXPECT_EQ(BlockWord(k.start_word), k.turned);
    const std::vector<Logged> ring = Of(sym::AllocBullet);
    ASSERT_EQ(ring.size(), 8u);
    const int32_t speeds[8] = {-29, -29, -29, -21, -13, -5, 3, 11};
    const Type1a10Point& gun = k.gun == 1 ? W()->Tail().anchors.part5_tip : W()->Tail().anchors.part6;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(ring[static_cast<size_t>(i)].args[4], (k.turned + k.spread * i) & 511);
      EXPECT_EQ(ring[static_cast<size_t>(i)].args[3], speeds[i]);
      EXPECT_EQ(ring[static_cast<size_t>(i)].args[1], gun.x.get());
    }
  }
  SetBlockWord(68, 1);
  SetBlockWord(56, 305);
  // The byte clear and the stage counter odd: no bullets, the turn still
  // taken.
  log_.clear();
  SetByte(false);
  SetWord(sym::StageFrameCounter, 3);
  SetBlockWord(52, 0);
  RunWorker(sym::RingAndFlankBurstWorker, 1);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
  EXPECT_EQ(BlockWord(56), 310);
  // The no-fire word stops them whatever the byte.
  SetByte(true);
  SetWord(sym::NoFireTimer, 1);
  SetBlockWord(52, 0);
  RunWorker(sym::RingAndFlankBurstWorker, 1);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
}

// The flank volleys' three variants in turn, from flank point 1 on the
// first volley and mirrored in x at flank point 2 on the second, aimed from
// the points themselves; the centre volley's three bullets from the shot
// point, then one faster with a higher word.
TEST_F(VolleyStepsTest, FlankAndCentreVolleysFireTheirVariants) {
  Start(sym::StartRingAndFlankBurst);
  RunWorker(sym::RingAndFlankBurstWorker, 700);
  const Type1a10Point& f1 = W()->Tail().anchors.part15;
  const Type1a10Point& f2 = W()->Tail().anchors.part16;
  const int32_t o = static_cast<int32_t>(owner_);
  const std::vector<Logged> flank = Of(sym::FireEnemyBulletAlt);
  ASSERT_GE(flank.size(), 16u);
  const int32_t a1 = AimAt(f1), a2 = AimAt(f2);
  EXPECT_EQ(flank[0].args, (std::vector<int32_t>{o, 15, f1.x.get() + 0x60000, f1.y.get() - 0x160000, -10, a1, 3, 52,
                                                 3, 16, 1}));
  EXPECT_EQ(flank[1].args, (std::vector<int32_t>{o, 18, f1.x.get() - 0x50000, f1.y.get() - 0x80000, -5, a1, 3, 52,
                                                 3, 16, 2}));
  EXPECT_EQ(flank[2].args, (std::vector<int32_t>{o, 19, f1.x.get() - 0xF0000, f1.y.get() + 0x80000, 0, a1, 3, 52, 3,
                                                 16, 3}));
  EXPECT_EQ(flank[15].args, (std::vector<int32_t>{o, 15, f2.x.get() - 0x60000, f2.y.get() - 0x160000, -10, a2, 3,
                                                  52, 3, 16, 1}));
  EXPECT_EQ(flank[17].args, (std::vector<int32_t>{o, 19, f2.x.get() + 0xF0000, f2.y.get() + 0x80000, 0, a2, 3, 52,
                                                  3, 16, 3}));
  std::vector<Logged> centre;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    if (l.args[2] == W()->x.get()) centre.push_back(l);
  ASSERT_GE(centre.size(), 4u);
  const int32_t px = W()->x.get(), py = W()->y.get() + 0x340000, d = Aim(px, py);
  EXPECT_EQ(centre[0].args, (std::vector<int32_t>{o, 15, px, py, -20, d, 7, 14, 1}));
  EXPECT_EQ(centre[1].args, (std::vector<int32_t>{o, 18, px, py, -10, d, 7, 19, 2}));
  EXPECT_EQ(centre[2].args, (std::vector<int32_t>{o, 19, px, py, 0, d, 7, 24, 3}));
  EXPECT_EQ(centre[3].args, (std::vector<int32_t>{o, 15, px, py, -19, d, 9, 14, 1}));
}

// The opposite-pair step's flank volleys: every variant fires with either
// byte, from flank point 2 and then mirrored at point 1, the byte clear
// slower with other words; and its centre shot.
TEST_F(VolleyStepsTest, PairFlankVolleysFireEveryVariantByTheByte) {
  struct Case {
    bool byte_set;
    int32_t slower, a, b;                  // the flank shots' speed less, A less, B more
    int32_t centre_speed, centre_a, centre_b;  // the first centre shot
  };
  for (const Case& k : {Case{true, 16, 0, 0, -1, 7, 8}, Case{false, 31, 2, 15, -21, 2, 23}}) {
    SCOPED_TRACE(k.byte_set);
    log_.clear();
    SetByte(k.byte_set);
    Start(sym::StartOppositePairFlankBurst);
    RunWorker(sym::OppositePairFlankBurstWorker, 1000);
    const Type1a10Point& f1 = W()->Tail().anchors.part15;
    const Type1a10Point& f2 = W()->Tail().anchors.part16;
    const int32_t o = static_cast<int32_t>(owner_), px = W()->x.get(), py = W()->y.get() + 0x340000;
    std::vector<Logged> flank, centre;
    for (const Logged& l : Of(sym::FireEnemyBullet)) (l.args[2] == px ? centre : flank).push_back(l);
    ASSERT_GE(flank.size(), 6u);
    const int32_t a1 = AimAt(f1), a2 = AimAt(f2);
    // Four volleys a cycle: the first (an even count) at point 2.
    EXPECT_EQ(flank[0].args, (std::vector<int32_t>{o, 18, f2.x.get() - 0x80000, f2.y.get() - 0x160000,
                                                   -10 - k.slower, a2, 7 - k.a, 16 + k.b, 0}));
    EXPECT_EQ(flank[1].args, (std::vector<int32_t>{o, 18, f2.x.get() + 0x50000, f2.y.get() - 0x80000, -5 - k.slower,
                                                   a2, 7 - k.a, 14 + k.b, 0}));
    EXPECT_EQ(flank[2].args, (std::vector<int32_t>{o, 19, f2.x.get() + 0xF0000, f2.y.get() + 0x80000, -k.slower, a2,
                                                   7 - k.a, 12 + k.b, 0}));
    EXPECT_EQ(flank[3].args, (std::vector<int32_t>{o, 18, f1.x.get() + 0x80000, f1.y.get() - 0x160000,
                                                   -10 - k.slower, a1, 7 - k.a, 16 + k.b, 0}));
    ASSERT_FALSE(centre.empty());
    EXPECT_EQ(centre[0].args, (std::vector<int32_t>{o, 19, px, py, k.centre_speed, Aim(px, py), k.centre_a, k.centre_b,
                                                    0}));
  }
}

// After the last volley before the long pause the other gun takes over
// from two new start directions, drawn in turn.
TEST_F(VolleyStepsTest, TheLongRingPauseDrawsNewStartDirections) {
  Start(sym::StartRingAndFlankBurst);
  SetBlockWord(52, 0);
  SetBlockWord(76, 0);
  SetBlockWord(84, 0);
  SetBlockWord(68, 4);
  const uint32_t seed = WordAt(sym::RandomSeed);
  RunWorker(sym::RingAndFlankBurstWorker, 1);
  const uint32_t s1 = seed * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), s2);
  EXPECT_EQ(BlockWord(52), 80);
  EXPECT_EQ(BlockWord(68), 5);
  EXPECT_EQ(BlockWord(84), 7);
  EXPECT_EQ(BlockWord(76), BlockWord(80));
  EXPECT_EQ(BlockWord(56), 256 + static_cast<int32_t>((s1 >> 16) & 63));
  EXPECT_EQ(BlockWord(60), 192 + static_cast<int32_t>((s2 >> 16) & 63));
}

TEST_F(VolleyStepsTest, TheLastCycleEndsTheTaskAndStillClosesThePart) {
  for (CodeSymbol starter : {sym::StartRingAndFlankBurst, sym::StartOppositePairFlankBurst}) {
    log_.clear();
    Start(starter);
    // The last centre shot of the last cycle is due.
    SetBlockWord(0, 0);
    SetBlockWord(16, 0);
    SetBlockWord(28, 0);
    SetBlockWord(36, 0);
    const CodeSymbol worker = Addr(starter) == Addr(sym::StartRingAndFlankBurst) ? sym::RingAndFlankBurstWorker
                                                                                 : sym::OppositePairFlankBurstWorker;
    EXPECT_EQ(RunWorker(worker, 1), 1);
    std::vector<uint32_t> order;
    for (const Logged& c : log_) {
      if (c.routine == Addr(sym::KillTask30) || c.routine == Addr(sym::StartTask20)) order.push_back(c.routine);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{Addr(sym::KillTask30), Addr(sym::StartTask20)}));
    EXPECT_EQ(static_cast<uint32_t>(Of(sym::StartTask20)[0].args[1]), Addr(sym::StartPartModeAnimD));
  }
}

// Once a step has ended its task nothing of it runs on in that frame: no
// wheel after the last pair, no draw of the next volley's kind.
TEST_F(VolleyStepsTest, NothingRunsOnAfterAStepEndsItsTask) {
  Start(sym::StartAimedPairWheel);
  for (uint32_t offset : {0u, 12u, 20u, 28u, 56u}) SetBlockWord(offset, 0);
  EXPECT_EQ(RunWorker(sym::AimedPairWheelWorker, 1), 1);
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 2u);
  EXPECT_TRUE(Of(sym::FireEnemyBulletChecked).empty());
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
  EXPECT_EQ(BlockWord(56), 0);  // the wheel countdown untouched

  log_.clear();
  Start(sym::StartEllipseFanRing);
  for (uint32_t offset : {0u, 12u, 20u}) SetBlockWord(offset, 0);
  SetBlockWord(40, 60);
  const uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(RunWorker(sym::EllipseFanRingWorker, 1), 1);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(BlockWord(76), 1);
}

TEST_F(VolleyStepsTest, TheSecondCycleCentreSpeedGrowsFromTheFirstCycles) {
  Start(sym::StartOppositePairFlankBurst);
  // End the first cycle at once.
  SetBlockWord(0, 0);
  SetBlockWord(16, 0);
  SetBlockWord(28, 0);
  SetBlockWord(84, 60);  // the first cycle's centre volley sped up
  RunWorker(sym::OppositePairFlankBurstWorker, 1);
  EXPECT_EQ(BlockWord(88), 20);
  EXPECT_EQ(BlockWord(84), 20);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);  // the cycle's end flips the target
}

TEST_F(VolleyStepsTest, GunTwosFirstPairFliesAt512) {
  Start(sym::StartOppositePairFlankBurst);
  SetBlockWord(80, 1);  // gun 2 next
  SetBlockWord(64, 0);
  RunWorker(sym::OppositePairFlankBurstWorker, 1);
  const std::vector<Logged> pair = Of(sym::FireEnemyBulletChecked);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].args[5], 512);
  EXPECT_EQ(pair[0].args[4], -10);
  EXPECT_EQ(pair[1].args[5], 256);
  EXPECT_EQ(pair[1].args[4], -30);
  EXPECT_EQ(pair[0].args[2], W()->Tail().anchors.part6.x.get());
  EXPECT_EQ(BlockWord(68), 3);
  EXPECT_EQ(BlockWord(72), 509);
  // With the byte clear the pairs skip the height rule: a gun above the
  // line still fires from the pool.
  log_.clear();
  SetByte(false);
  W()->Tail().anchors.part5_tip.y = 0;
  SetBlockWord(64, 0);
  RunWorker(sym::OppositePairFlankBurstWorker, 1);
  ASSERT_EQ(Of(sym::AllocBullet).size(), 2u);
  EXPECT_EQ(Of(sym::AllocBullet)[0].args[4], 3);
  EXPECT_EQ(Of(sym::AllocBullet)[1].args[4], 259);
}

TEST_F(VolleyStepsTest, SalvoPhasesAndTheirDraws) {
  Start(sym::StartTwinGunSweepSalvo);
  SetBlockWord(88, 0);
  SetBlockWord(76, 100);  // keep the volleys quiet
  const int32_t aim = Aim(W()->x.get(), W()->y.get() + 0x340000);
  const int32_t expected[4][2] = {{246, 3}, {aim + 8, 10}, {aim - 8, 10}, {266, 3}};  // q = 1, 2, 3, 0
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    log_.clear();
    SetBlockWord(0, 0);
    const uint32_t seed = WordAt(sym::RandomSeed);
    RunWorker(sym::TwinGunSweepSalvoWorker, 1);
    const std::vector<Logged> salvo = Of(sym::FireEnemyBullet);
    ASSERT_EQ(salvo.size(), 1u);
    EXPECT_EQ(salvo[0].args[5], expected[i][0]);
    EXPECT_EQ(salvo[0].args[7], expected[i][1]);
    const bool extra = i != 3;
    ASSERT_EQ(Of(sym::FireEnemyBulletChecked).size(), extra ? 1u : 0u);
    if (extra) {
      const uint32_t next = seed * 1103515245u + 12345u;
      EXPECT_EQ(Of(sym::FireEnemyBulletChecked)[0].args[5], aim - 8 + static_cast<int32_t>((next >> 16) % 16));
      EXPECT_EQ(WordAt(sym::RandomSeed), next);
    } else {
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    }
  }
  // The converging step draws word B for every salvo, phase 0 included.
  log_.clear();
  Start(sym::StartConvergingGunSalvo);
  SetBlockWord(52, 3);
  SetBlockWord(40, 100);
  SetBlockWord(0, 0);
  const uint32_t seed = WordAt(sym::RandomSeed);
  RunWorker(sym::ConvergingGunSalvoWorker, 1);
  const uint32_t next = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), next);
  ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[7], (next >> 16) % 3 == 0 ? 10 : 3);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[5], 266);
}

// The first volley of each two-gun step and its first salvo: the sweep's
// main, second and side shots from guns A and B (the byte clear leaving out
// the second shots and turning the others 30 units apart), the converging
// guns' bullets from the pool, and the salvos' speed and words.
TEST_F(VolleyStepsTest, TwoGunVolleysAndSalvosCarryTheirValues) {
  const Type1a10Point& ga = W()->Tail().anchors.part13;
  const Type1a10Point& gb = W()->Tail().anchors.part14;
  const int32_t o = static_cast<int32_t>(owner_), ax = ga.x.get(), ay = ga.y.get(), bx = gb.x.get(), by = gb.y.get();
  using Args = std::vector<std::vector<int32_t>>;
  auto args = [&](CodeSymbol s) {
    Args out;
    for (const Logged& l : Of(s)) out.push_back(l.args);
    return out;
  };
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetByte(set);
    log_.clear();
    Start(sym::StartTwinGunSweepSalvo);
    SetBlockWord(0, 10000);
    RunWorker(sym::TwinGunSweepSalvoWorker, 17);
    if (set) {
      EXPECT_EQ(args(sym::FireEnemyBullet), (Args{{o, 18, ax, ay, 0, 232, 2, 408, 0},
                                                  {o, 19, ax, ay, -10, 224, 2, 256, 0},
                                                  {o, 18, bx, by, 0, 280, 2, 408, 0},
                                                  {o, 19, bx, by, -10, 288, 2, 256, 0}}));
      EXPECT_EQ(args(sym::FireEnemyBulletChecked), (Args{{o, 18, ax, ay, -20, 392, 0}, {o, 18, bx, by, -20, 120, 0}}));
    } else {
      EXPECT_EQ(args(sym::FireEnemyBullet),
                (Args{{o, 18, ax, ay, 0, 262, 2, 408, 0}, {o, 18, bx, by, 0, 250, 2, 408, 0}}));
      EXPECT_EQ(args(sym::FireEnemyBulletChecked), (Args{{o, 18, ax, ay, -20, 422, 0}, {o, 18, bx, by, -20, 90, 0}}));
    }
    log_.clear();
    Start(sym::StartConvergingGunSalvo);
    SetBlockWord(0, 10000);
    RunWorker(sym::ConvergingGunSalvoWorker, set ? 17 : 23);
    Args pool;
    for (const Logged& l : Of(sym::AllocBullet)) pool.push_back({l.args[0], l.args[1], l.args[2], l.args[3], l.args[4]});
    EXPECT_EQ(pool, (Args{{19, ax, ay, -46, 399}, {19, bx, by, -46, 113}}));
  }
  // The salvos' phase shot (its phase one past the counter as set): the
  // speed base less 10 and word A 5 for the sweep step; less 26 and word A
  // 4, 4, 5, 5 by phase 0..3 for the converging one (less 29 and 3, 2, 3, 2
  // with the byte clear).
  struct Salvo {
    CodeSymbol starter, worker;
    bool set;
    uint32_t phase_word, volley_word;
    int32_t counter, speed, a;
  };
  const Salvo salvos[] = {{sym::StartTwinGunSweepSalvo, sym::TwinGunSweepSalvoWorker, true, 88, 76, 0, -35, 5},
                          {sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, true, 52, 40, 0, -38, 4},
                          {sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, true, 52, 40, 2, -38, 5},
                          {sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, false, 52, 40, 0, -41, 2},
                          {sym::StartConvergingGunSalvo, sym::ConvergingGunSalvoWorker, false, 52, 40, 1, -41, 3}};
  for (const Salvo& k : salvos) {
    SCOPED_TRACE(k.counter);
    SetByte(k.set);
    log_.clear();
    Start(k.starter);
    SetBlockWord(k.phase_word, k.counter);
    SetBlockWord(k.volley_word, 100);
    SetBlockWord(0, 0);
    RunWorker(k.worker, 1);
    const std::vector<Logged> shot = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].args[4], k.speed);
    EXPECT_EQ(shot[0].args[6], k.a);
  }
}

TEST_F(VolleyStepsTest, SweepsHoldWhileTheWordsRampAndTurnBackAtTheEnds) {
  Start(sym::StartTwinGunSweepSalvo);
  SetBlockWord(0, 10000);  // no salvos
  SetBlockWord(76, 0);
  const uint32_t seed = WordAt(sym::RandomSeed);
  RunWorker(sym::TwinGunSweepSalvoWorker, 1);
  // The second shots' word still ramps: the sweep is armed, its sense
  // drawn, and its countdown set back to 48 before it counts.
  const uint32_t next = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), next);
  EXPECT_EQ(BlockWord(52), (next >> 16) % 2 != 0 ? -1 : 1);
  EXPECT_EQ(BlockWord(56), 47);
  EXPECT_EQ(BlockWord(92), 1);
  EXPECT_EQ(BlockWord(68), 186);
  EXPECT_EQ(BlockWord(64), 124);
  EXPECT_EQ(BlockWord(72), 248);
  // Ramps done: one step up reaches 248 and turns the sweep back, all six
  // directions moving together.
  SetBlockWord(68, 0);
  SetBlockWord(56, 0);
  SetBlockWord(52, 1);
  SetBlockWord(32, 247);
  SetBlockWord(76, 0);
  RunWorker(sym::TwinGunSweepSalvoWorker, 1);
  EXPECT_EQ(BlockWord(32), 248);
  EXPECT_EQ(BlockWord(44), 287);
  EXPECT_EQ(BlockWord(28), 263);
  EXPECT_EQ(BlockWord(40), 249);
  EXPECT_EQ(BlockWord(36), 231);
  EXPECT_EQ(BlockWord(48), 281);
  EXPECT_EQ(BlockWord(56), 48);
  EXPECT_EQ(BlockWord(52), -1);
}

TEST_F(VolleyStepsTest, GunsConvergeThenTrackAndRestartOnce) {
  Start(sym::StartConvergingGunSalvo);
  SetBlockWord(0, 10000);  // no salvos
  RunWorker(sym::ConvergingGunSalvoWorker, 16 + 4 * 31);
  EXPECT_EQ(BlockWord(28), 260);
  EXPECT_EQ(BlockWord(56), 0);
  RunWorker(sym::ConvergingGunSalvoWorker, 4);
  EXPECT_EQ(BlockWord(28), 256);
  EXPECT_EQ(BlockWord(32), 256);
  EXPECT_EQ(BlockWord(56), 1);
  // A player record's word raised, then cleared: one restart, tracking
  // stays on.
  GameBlock::Current(Guest()).player(1).event_word() = 1;
  SetBlockWord(40, 0);
  RunWorker(sym::ConvergingGunSalvoWorker, 1);
  EXPECT_EQ(BlockWord(48), 1);
  GameBlock::Current(Guest()).player(1).event_word() = 0;
  SetBlockWord(40, 0);
  RunWorker(sym::ConvergingGunSalvoWorker, 1);
  EXPECT_EQ(BlockWord(48), 0);
  EXPECT_EQ(BlockWord(28), 384);
  EXPECT_EQ(BlockWord(32), 128);
  EXPECT_EQ(BlockWord(56), 1);
}

TEST_F(VolleyStepsTest, WheelSpokesFireInTheLowerHalfTurnOnly) {
  Start(sym::StartAimedPairWheel);
  SetBlockWord(72, 136);  // gun 2's spokes from 128, gun 1's from 144
  SetBlockWord(76, 0);
  SetBlockWord(80, 0);
  SetBlockWord(56, 0);
  for (uint32_t i = 0; i < 108; ++i) Poke<uint8_t>(entry_ + i, 0xCD);
  RunWorker(sym::AimedPairWheelWorker, 1);
  // Gun 2: 128, 179, ..., 383 (six spokes); gun 1: 144 ... 348 (five).
  EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), 6u * 4);
  EXPECT_EQ(Of(sym::FireEnemyBulletChecked)[0].args[5], 128);
  EXPECT_EQ(Of(sym::AllocBullet).size(), 5u * 4);
  // Gun 1's bullets get the template as the pool's copy gives it.
  EXPECT_EQ(Peek<int32_t>(entry_ + 32), 1);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), owner_);
  for (uint32_t i = 40; i < 108; i += 4) EXPECT_EQ(Peek<uint32_t>(entry_ + i), 0u) << i;
}

// Each spoke's line: four bullets of their own kinds, offsets and speeds
// (the middle two, closer and slower, with the byte clear), gun 2's checked
// and gun 1's from the pool; and the pairs, one from each gun, aimed from
// the guns and swept apart a unit a shot.
TEST_F(VolleyStepsTest, WheelLinesAndPairsCarryTheirValues) {
  const Type1a10Point& g1 = W()->Tail().anchors.part22;
  const Type1a10Point& g2 = W()->Tail().anchors.part21;
  const int32_t o = static_cast<int32_t>(owner_);
  using Args = std::vector<std::vector<int32_t>>;
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetByte(set);
    log_.clear();
    Start(sym::StartAimedPairWheel);
    SetBlockWord(72, 136);
    SetBlockWord(76, 0);
    SetBlockWord(80, 0);
    SetBlockWord(56, 0);
    RunWorker(sym::AimedPairWheelWorker, 1);
    Args checked, pool;
    for (const Logged& l : Of(sym::FireEnemyBulletChecked)) checked.push_back(l.args);
    for (const Logged& l : Of(sym::AllocBullet)) pool.push_back({l.args[0], l.args[1], l.args[2], l.args[3], l.args[4]});
    const int32_t x2 = g2.x.get(), y2 = g2.y.get(), x1 = g1.x.get(), y1 = g1.y.get();
    if (set) {
      ASSERT_GE(checked.size(), 4u);
      EXPECT_EQ(Args(checked.begin(), checked.begin() + 4),
                (Args{{o, 17, x2, y2 - 0x30000, -18, 128, 0},
                      {o, 15, x2 - 0x40000, y2 + 0xA0000, -15, 128, 0},
                      {o, 18, x2 - 0xA0000, y2 + 0x170000, -12, 128, 0},
                      {o, 19, x2 - 0x100000, y2 + 0x240000, -9, 128, 0}}));
      ASSERT_FALSE(pool.empty());
      EXPECT_EQ(pool[0], (std::vector<int32_t>{17, x1, y1 - 0x30000, -18, 144}));
    } else {
      ASSERT_GE(checked.size(), 2u);
      EXPECT_EQ(Args(checked.begin(), checked.begin() + 2),
                (Args{{o, 15, x2 - 0x40000, y2 + 0x5000, -30, 128, 0}, {o, 18, x2 - 0xA0000, y2 + 0xD5000, -27, 128, 0}}));
      ASSERT_FALSE(pool.empty());
      EXPECT_EQ(pool[0], (std::vector<int32_t>{15, x1 - 0x40000, y1 + 0x5000, -30, 144}));
    }
    log_.clear();
    Start(sym::StartAimedPairWheel);
    SetBlockWord(56, 10000);  // no wheels
    RunWorker(sym::AimedPairWheelWorker, 99);
    Args pairs;
    for (const Logged& l : Of(sym::FireEnemyBullet)) pairs.push_back(l.args);
    ASSERT_EQ(pairs.size(), 4u);
    const int32_t a1 = AimAt(g1), a2 = AimAt(g2), speed = set ? -10 : -30, word_b = set ? 32 : 42;
    EXPECT_EQ(pairs, (Args{{o, 61, x1, y1, speed, a1, 2, word_b, 0},
                           {o, 61, x2, y2, speed, a2, 2, word_b, 0},
                           {o, 61, x1, y1, speed + 2, a1 + 1, 2, word_b, 0},
                           {o, 61, x2, y2, speed + 2, a2 - 1, 2, word_b, 0}}));
  }
}

TEST_F(VolleyStepsTest, WheelTurnDriftsToANewTargetOfTheOtherSign) {
  Start(sym::StartAimedPairWheel);
  SetBlockWord(76, 3);
  SetBlockWord(80, 5);
  SetBlockWord(60, 0);
  SetBlockWord(56, 0);
  SetBlockWord(72, 0);
  const uint32_t seed = WordAt(sym::RandomSeed);
  RunWorker(sym::AimedPairWheelWorker, 1);
  EXPECT_EQ(BlockWord(72), 3);
  EXPECT_EQ(BlockWord(76), 4);
  const uint32_t s1 = seed * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), s2);
  EXPECT_EQ(BlockWord(60), 20 + static_cast<int32_t>((s1 >> 16) % 41));
  EXPECT_EQ(BlockWord(80), -(static_cast<int32_t>((s2 >> 16) % 11) + 3));
}

TEST_F(VolleyStepsTest, ARingWithNoTargetAimsFromTheEmitter) {
  Start(sym::StartEllipseFanRing);
  SetBlockWord(76, 0);  // a converging ring next
  SetBlockWord(0, 0);
  SetBlockWord(44, 4);
  SetBlockWord(60, 0);  // n = 5: odd, s = 110
  RunWorker(sym::EllipseFanRingWorker, 1);
  const int32_t ex = W()->Tail().anchors.part9.x.get(), ey = W()->Tail().anchors.part9.y.get() + 0x180000;
  const std::vector<Logged> asked = Of(sym::GetTargetPlayerPosition);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].args[3], ex);
  EXPECT_EQ(asked[0].args[4], ey);
  // The aim point is then 10% of the way past the emitter's lowered point.
  const int32_t tx = ex, ty = ey + 0x100000 + (ey - ey - 0x100000) * 110 / 100;
  const std::vector<Logged> ring = Of(sym::FireEnemyBullet);
  ASSERT_EQ(ring.size(), 15u);
  GuestContext c = Guest();
  const int32_t d =
      static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionBetween, tx, ty, ring[2].args[2], ring[2].args[3]));
  EXPECT_EQ(ring[2].args[5], d);
  EXPECT_EQ(ring[0].args[8], 1);
}

// A fan: n bullets spread by the fan spacing about the aim from the point
// beyond the emitter, each starting on the ellipse in its own direction. A
// converging ring: n points on the wide arc below the emitter, walking from
// 256 less half the arc, each firing three bullets at the aim point, the
// first two turned in (sine of a is 1000a here).
TEST_F(VolleyStepsTest, EllipseFansAndRingsCarryTheirValues) {
  const int32_t ex = W()->Tail().anchors.part9.x.get(), ey = W()->Tail().anchors.part9.y.get() + 0x180000;
  auto sine = [](int32_t a) { return 1000 * (a & 511); };
  const int32_t o = static_cast<int32_t>(owner_);
  Start(sym::StartEllipseFanRing);
  SetBlockWord(60, 0);  // n = 8: kind 18
  SetBlockWord(0, 0);
  RunWorker(sym::EllipseFanRingWorker, 1);
  const int32_t a = Aim(ex, ey);
  const int32_t b = Aim(ex + 768 * sine(a), ey + 0x180000 + 576 * sine(a + 128));
  const std::vector<Logged> fan = Of(sym::FireEnemyBulletVariant6);
  ASSERT_EQ(fan.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t t = b - 21 * 7 / 2 + 21 * i;
    EXPECT_EQ(fan[static_cast<size_t>(i)].args,
              (std::vector<int32_t>{o, 18, ex + 768 * sine(t), ey + 384 * sine(t + 128), -15, t, 3, 80, 4, -3, 0}))
        << i;
  }

  log_.clear();
  Start(sym::StartEllipseFanRing);
  SetBlockWord(76, 0);
  SetBlockWord(60, 1);  // n = 7: kind 58, 10% beyond the target
  SetBlockWord(0, 0);
  RunWorker(sym::EllipseFanRingWorker, 1);
  const int32_t tx = ex, ty = ey + 0x100000 + (-0x100000) * 110 / 100;
  const std::vector<Logged> ring = Of(sym::FireEnemyBullet);
  ASSERT_EQ(ring.size(), 21u);
  GuestContext c = Guest();
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t u = 256 - 13 * 6 / 2 + 13 * i;
    const int32_t px = ex + 1536 * sine(u), py = ey + 0x780000 + 2304 * sine(u + 128);
    const int32_t d = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionBetween, tx, ty, px, py));
    const size_t k = 3 * static_cast<size_t>(i);
    EXPECT_EQ(ring[k].args, (std::vector<int32_t>{o, 58, px, py, 44 - 76, d + 16 * 8 / 10, 9, 16, 1})) << i;
    EXPECT_EQ(ring[k + 1].args, (std::vector<int32_t>{o, 58, px, py, 44 - 69, d + 16 * 4 / 10, 9, 16, 1})) << i;
    EXPECT_EQ(ring[k + 2].args, (std::vector<int32_t>{o, 58, px, py, 44 - 62, d, 9, 16, 1})) << i;
  }
}

TEST_F(VolleyStepsTest, FastEllipseVolleysDrawTheirKindAndPause) {
  Start(sym::StartEllipseFanRing);
  SetBlockWord(40, 60);
  SetBlockWord(76, 0);
  SetBlockWord(12, 5);
  SetBlockWord(0, 0);
  const uint32_t seed = WordAt(sym::RandomSeed);
  RunWorker(sym::EllipseFanRingWorker, 1);
  const uint32_t next = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), next);
  const int32_t r = static_cast<int32_t>((next >> 16) % 3);
  EXPECT_EQ(BlockWord(76), r);
  EXPECT_EQ(BlockWord(0), r != 0 ? 300 * 32 / 100 : 5 * 32 / 2);
}

}  // namespace
}  // namespace orvane::module
