// Type 1a-10's twin-point barrage, arc volley, stream and rings, six- and
// four-point fan steps through their entries: the starters' blocks and
// draws, each worker's schedule as the runs on which it fires, in both
// states of the player-state byte, and the guarded cases.
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point, so this is one pixel. The raw hexadecimal offsets further down
// read the same way: 0x100000 is 16 pixels, 0x180000 is 24, 0x340000 is 52 and 0x780000 is 120.
constexpr int32_t kPixel = 0x10000;
// The seed every test starts from.
constexpr uint32_t kStepSeed = 0x2468ACE;
using Runs = std::vector<int>;

// The module's generator as the steps draw from it.
struct Draws {
  // Advanced by Int, so one instance must make its draws in the same order as the routine under
  // test. Afterwards the value can be compared directly with the module's own seed word.
  uint32_t seed;
  int32_t Int(uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The result runs from 0 to n with n included, hence the n + 1. From kStepSeed the first step
    // leaves 8104 in the upper half, so a first draw with n = 4 gives 4 and one with n = 1 gives
    // 0.
    return static_cast<int32_t>((seed >> 16) % (n + 1));
  }
};

// Builds count runs from first, gap apart: Every(97, 29, 6) is 97, 126, 155, 184, 213, 242. The
// gap is the distance between runs, which is one more than the reload value of a countdown that
// fires on reaching zero.
Runs Every(int first, int gap, int count) {
  Runs out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
// Repeats each run in place, so {97, 177} taken twice becomes 97, 97, 177, 177. That is the order
// in which a log of several shots per run lists them, and the comparisons are order sensitive.
Runs Times(const Runs& runs, int each) {
  Runs out;
  for (int r : runs)
    for (int i = 0; i < each; ++i) out.push_back(r);
  return out;
}
// Concatenates without sorting. The parts have to be given in ascending order of runs, or the
// result won't match a log that is read from front to back.
Runs Join(std::initializer_list<Runs> parts) {
  Runs out;
  for (const Runs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Runs the real starters and workers against doubles of the routines they call. The doubles append
// to log_, and the tests read that log together with the task block and the seed. A worker keeps
// its state in block_ between runs, so Start must come before the worker and SetBlock after Start,
// because the starter would overwrite the poked words.
class GunPointStepsTest : public ModuleTest {
 protected:
  static constexpr uint32_t kManager = 0x100, kHandle = 9;
  static constexpr uint32_t kSeed = kStepSeed;

  // One call of a doubled routine. The run is the value of run_ at the time, which is 0 for calls
  // made by a starter before any run is counted; the routine is kept as its guest address, so it
  // compares with Addr.
  struct Logged {
    int run;
    uint32_t routine;
    std::vector<int32_t> args;
  };

  GunPointStepsTest() {
    owner_ = Alloc(2400);
    work_ = Alloc(Type1a10WorkSize());
    hit_ = Alloc(40);
    // The workers reach their positions through this pointer in the owner, so it has to be in
    // place before the first call.
    Poke<uint32_t>(owner_ + 2304, work_);
    // Any value the starters would not write by chance serves here: the starter test reads it back
    // to show that the word was left alone.
    Poke<uint32_t>(owner_ + 8, 1);
    Type1a10Work& w = *W();
    w.x = 200 * kPixel;
    w.y = 190 * kPixel;
    Set(w.Tail().anchors.part17, 150, 200);  // B0
    Set(w.Tail().anchors.part18, 250, 200);  // B1
    Set(w.Tail().anchors.part8_left, 170, 180);
    Set(w.Tail().anchors.part8_right, 230, 180);
    Set(w.Tail().anchors.part9, 200, 170);
    Set(w.Tail().anchors.part21, 180, 210);  // gun point B
    Set(w.Tail().anchors.part22, 220, 210);  // gun point A
    w.part.entry = hit_;
    block_ = Alloc(160);
    // Words that a starter fails to write keep the 0xAB pattern and so differ from the expected
    // value, where a cleared block would hide a missing store of zero.
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // the heap isn't cleared
    entry_ = Alloc(128);
    // SetPlayers writes through the game block, so the pointer has to be set before the next line.
    SetWord(sym::GameBlockPointer, Alloc(512));
    SetPlayers(true);
    SetWord(sym::RandomSeed, kSeed);
    // Small sine values that all differ, so every offset is seen.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);

    // Hands out the same block on each call, which is how a worker finds what its starter wrote.
    // It isn't logged, so the test without memory can demand that the kill is the single entry in
    // the log.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = memory_ ? block_ : 0; });
    // Logging comes before r3 is written, because r3 carries the first argument on entry and the
    // result on return. The same order holds in the other doubles.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t* b) {
      Log(sym::AimAtTargetPlayer, ctx, b, 3);
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t* b) {
      Log(sym::GetTargetPlayerPosition, ctx, b, 3);
      // With no target the two output words stay as the caller left them, so a worker that used
      // them in spite of the zero result would compute from whatever they held.
      if (no_target_) {
        ctx.r3 = 0;
        return;
      }
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), target_x_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), target_y_);
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t* b) {
      Log(sym::AngleStep, ctx, b, 4);
      // A constant result lets the arc test recognise that a bullet's direction came from this
      // call, whatever points were passed; the points themselves are checked from the log.
      ctx.r3 = 77;
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t* b) {
      Log(sym::AllocBullet, ctx, b, 5);
      // Bullets share one entry. That is enough because the tests look at the arguments and the
      // copied template, not at the entry's contents.
      ctx.r3 = entry_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t* b) {
      Log(sym::CopyBulletTemplate, ctx, b, 2);
      // Appends the 18 words the second argument points to while the call is still running, since
      // a template built on the caller's stack is gone once it returns. They sit in args from
      // index 2 on, after the two logged arguments.
      for (uint32_t i = 0; i < 18; ++i) {
        log_.back().args.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      }
    });
    // The number beside a routine is how many arguments get logged. It must cover the highest
    // index a test reads, and a whole-vector comparison needs it to equal the length of the
    // expected list.
    for (auto [s, n] : {std::pair{sym::FireEnemyBullet, 9}, std::pair{sym::FireEnemyBulletChecked, 7},
                        std::pair{sym::FireEnemyBulletAlt, 11}, std::pair{sym::SetTaskRoutine30, 3},
                        std::pair{sym::KillTask30, 2}, std::pair{sym::StartTask20, 3}}) {
      // The init captures copy s and n into the lambda. Capturing structured bindings by name is
      // not allowed before C++20, and a reference would dangle once the loop moves on.
      RegisterRoutine(ThisImage(), s, [this, s = s, n = n](PPCContext& ctx, uint8_t* b) {
        Log(s, ctx, b, n);
        ctx.r3 = 1;
      });
    }
  }

  // A ramp rather than a sine: 0 gives -256, 256 gives 0 and 511 gives 255. Masking with 511 makes
  // a full turn 512 units, so negative angles cast to unsigned wrap correctly.
  static int32_t Sin(uint32_t a) { return static_cast<int32_t>(a & 511) - 256; }
  // A quarter turn is 128 units, which matches reading the cosine from the same table. Cos(282) is
  // Sin(410), that is 154.
  static int32_t Cos(uint32_t a) { return Sin(a + 128); }
  // The aim the double gives from (x, y): different for every point used.
  static int32_t Aim(int32_t x, int32_t y) { return no_target_ ? 256 : (3 * (x >> 16) + (y >> 16)) & 511; }
  static void Set(Type1a10Point& p, int32_t x, int32_t y) {
    p.x = x * kPixel;
    p.y = y * kPixel;
  }

  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }
  void SetPlayers(bool set) { GameBlock::Current(Guest())->fire_anywhere = set ? 1 : 0; }
  // Reads the arguments by position from the guest context. The guest memory base is needed as
  // well because the PowerPC convention passes only the first eight integer arguments in
  // registers, and the longest call here has eleven.
  void Log(CodeSymbol s, PPCContext& ctx, uint8_t* b, int n) {
    Logged l{run_, Addr(s), {}};
    for (int i = 0; i < n; ++i) {
      l.args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, static_cast<unsigned>(i))));
    }
    log_.push_back(l);
  }

  uint32_t Start(CodeSymbol starter) { return Call<uint32_t>(starter, owner_, kManager, kHandle); }
  // Runs the worker until it kills its task, at most `limit` runs; the run
  // it did so on, 0 for none. Every run returns 1.
  int Drive(CodeSymbol worker, int limit) {
    // run_ is the member that Log stamps on its entries, so the loop counts in it directly. An old
    // kill left in the log would stop the loop on the first run; a test that has one must clear
    // the log before driving.
    for (run_ = 1; run_ <= limit; ++run_) {
      EXPECT_EQ(Call<uint32_t>(worker, owner_, kManager, kHandle), 1u) << "run " << run_;
      if (!Of(sym::KillTask30).empty()) return run_;
    }
    return 0;
  }
  std::vector<Logged> Of(CodeSymbol routine) const {
    std::vector<Logged> out;
    // Copies keep the order of the calls, which RunsOf, Unique and the comparisons of whole
    // argument lists rely on.
    for (const Logged& l : log_)
      if (l.routine == ThisImage().Address(routine)) out.push_back(l);
    return out;
  }
  // The runs of the calls of `routine` whose argument `at` is `value`, one
  // per call.
  Runs RunsOf(CodeSymbol routine, size_t at, int32_t value) const {
    Runs out;
    for (const Logged& l : Of(routine))
      if (l.args.size() > at && l.args[at] == value) out.push_back(l.run);
    return out;
  }
  // The pool's bullets of `kind` (AllocBullet's first argument).
  Runs PoolRuns(int32_t kind) const { return RunsOf(sym::AllocBullet, 0, kind); }
  static Runs Unique(Runs runs) {
    // std::unique drops only neighbouring duplicates. That suffices because runs come from the log
    // in ascending order, so shots of one run lie next to each other.
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    return runs;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  void SetBlock(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    for (const auto& [offset, value] : words) Poke<int32_t>(block_ + offset, value);
  }
  // Leaves garbage on the guest stack below the current frame.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    // Fills the 4096 bytes below the stack pointer, where the next calls place their frames. A
    // local that a routine leaves unset then shows up as 0xA5A5A5A5 instead of a lucky zero.
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  // Static because Aim is static and has to see it, which also means that it outlives a test. The
  // destructor resets it, or the next test would run without a target.
  static inline bool no_target_ = false;
  ~GunPointStepsTest() override { no_target_ = false; }

  uint32_t owner_ = 0, work_ = 0, hit_ = 0, block_ = 0, entry_ = 0;
  // Set to false before a call to make the task memory allocator return 0.
  bool memory_ = true;
  // The position reported for the target: 100 pixels left of the body's x of 200 and well below
  // it, so offsets toward it differ in sign between x and y.
  int32_t target_x_ = 100 * kPixel, target_y_ = 400 * kPixel;
  int run_ = 0;
  std::vector<Logged> log_;
};

// ---- starters ------------------------------------------------------------------

using Words = std::vector<std::pair<uint32_t, int32_t>>;

// One starter in one state of the byte. Only the offsets listed in words are compared; draws
// counts generator steps, including one whose result is stored outside the listed words.
struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  bool players;
  Words words;  // offset, value
  int draws;
  std::vector<CodeSymbol> animations;  // started on the 20-record pool
  bool arms_link;                      // the linked hit entry's word +8 set
};

// The barrage's drawn words from the starting seed, in the order drawn.
Words BarrageDraws() {
  Draws d{kStepSeed};
  // Declarators in one declaration are evaluated left to right, so speed_a takes the first draw
  // and speed_b the second. Merging these into the braces below is only right if the textual order
  // there becomes the draw order. The speeds lie between -20 and -17.
  const int32_t speed_a = -20 + d.Int(3), speed_b = -20 + d.Int(3);
  const int32_t s = 6 + d.Int(6), t = 6 + d.Int(6);
  // One draw decides the sign of both turns, so the two directions start turning the same way, by
  // 6 to 12 units each.
  const bool backward = d.Int(1) == 1;
  const int32_t dir_b = d.Int(511);
  // The mask is itself drawn, from 479 to 542, and applied to the direction a quarter turn on from
  // dir_b. It is the seventh of the eight draws, so dir_b must already have taken the sixth.
  const int32_t dir_a = (dir_b + 128) & (479 + d.Int(63));
  const int32_t bit = d.Int(1);
  return {{36, speed_a}, {40, speed_b}, {60, backward ? -s : s}, {64, backward ? -t : t}, {28, dir_b},
          {24, dir_a},   {68, bit}};
}
// Works on a temporary generator, so repeated calls return the same first draw. That lets a table
// use it for several words that come from one draw, such as +40 and +44 of the stream.
int32_t FirstDraw(uint32_t n) { return Draws{kStepSeed}.Int(n); }
// Appends without replacing. The two lists must not share an offset with different values, since
// both entries would be checked and one would fail.
Words With(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class GunPointStarterTest : public GunPointStepsTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(GunPointStarterTest, FillsItsBlockDrawsAndSwitchesToItsWorker) {
  const StarterRow& row = GetParam();
  SetPlayers(row.players);
  // The result 1 goes with the task being kept; the same starter returns 0 when it has no memory.
  EXPECT_EQ(Start(row.starter), 1u);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(offset), value);
  }
  const auto switched = Of(sym::SetTaskRoutine30);
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].args, (std::vector<int32_t>{static_cast<int32_t>(kManager), static_cast<int32_t>(kHandle),
                                                    static_cast<int32_t>(Addr(row.worker))}));
  // Comparing the seed after a known number of steps catches an extra or a missing draw even when
  // the block words happen to agree.
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(kSeed, static_cast<uint32_t>(row.draws)));
  // The pool starts are compared as one ordered list, so an empty expectation also proves that the
  // starter began no animation.
  std::vector<uint32_t> started, expected;
  for (const Logged& l : Of(sym::StartTask20)) {
    EXPECT_EQ(l.args[2], 0) << "no parameter block";
    started.push_back(static_cast<uint32_t>(l.args[1]));
  }
  for (CodeSymbol s : row.animations) expected.push_back(Addr(s));
  EXPECT_EQ(started, expected);
  // The word starts at zero and is checked in both directions: the point fans must set it to 1 and
  // the other starters must leave it.
  EXPECT_EQ(Peek<uint32_t>(hit_ + 8), row.arms_link ? 1u : 0u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u) << "these starters leave the target player alone";
  EXPECT_TRUE(Of(sym::KillTask30).empty());
}

// Words that have the same value in both states of the byte. The ones that depend on it or on the
// generator are joined on in the rows, so a change to the tuning of one state belongs there and
// not here.
const Words kBarrageCommon = {{12, 59}, {16, 59},  {72, 96}, {84, 0},  {88, 0}, {92, 0},
                              {128, 0}, {100, 20}, {112, 1}, {116, 4}, {120, 4}};
const Words kArcCommon = {{12, 2}, {36, 37}, {40, 20}, {44, 7}, {48, 21}, {52, 3}, {60, 0}, {64, 8}, {68, 8}, {72, 1}};
const Words kStreamCommon = {{56, -23}, {60, -23}, {0, 32}, {16, 256}, {20, -10}, {24, 0}, {28, 0}, {64, 1}, {68, 1}};
Words SixFanWords() {
  Draws d{kStepSeed};
  // Only the first of the starter's two draws is listed, at +68. The second goes to a single byte
  // at +112, and BlockWord reads four bytes, so it has a test of its own.
  const int32_t order = d.Int(1);
  return {{0, 16},  {4, 128}, {8, 36},   {12, 5},  {16, 5},   {20, 0},     {28, 1},  {32, 10},  {36, 7},
          {40, 12}, {44, 0},  {56, 5},   {60, 16}, {64, -28}, {68, order}, {72, 19}, {76, -15}, {80, -15},
          {84, 0},  {88, 96}, {92, 192}, {96, 28}, {100, 0},  {104, 0},    {108, 11}};
}
Words FourFanWords() {
  return {{0, 16},  {4, 128},  {8, 3},    {12, 1},   {16, 1},   {20, 0},    {28, 1},   {32, -5},  {36, 7},
          {40, 7},  {44, 14},  {48, 0},   {60, 256}, {64, 256}, {68, 4},    {72, 2},   {76, -34}, {80, FirstDraw(1)},
          {84, 15}, {88, -33}, {92, -33}, {96, 0},   {100, 96}, {104, 128}, {108, 76}, {112, 0},  {116, 0},
          {120, 5}};
}

// The pairs of rows show what the byte changes. For the stream the first draw is 4, so +40 and +44
// are 8 + 4 = 12 with the byte set and 12 / 2 = 6 with it clear. Both rows of a point fan share
// one word list, which is what proves that the byte has no effect there.
INSTANTIATE_TEST_SUITE_P(
    Blocks, GunPointStarterTest,
    ::testing::Values(
        StarterRow{"BarrageByteClear",
                   sym::StartTwinPointBarrage,
                   sym::TwinPointBarrageWorker,
                   false,
                   With(With(kBarrageCommon, BarrageDraws()),
                        {{0, 64}, {8, 12}, {76, 1}, {80, -1}, {96, -3}, {108, -1}, {124, -3}}),
                   8,
                   {},
                   false},
        StarterRow{"BarrageByteSet",
                   sym::StartTwinPointBarrage,
                   sym::TwinPointBarrageWorker,
                   true,
                   With(With(kBarrageCommon, BarrageDraws()),
                        {{0, 32}, {8, 6}, {76, 3}, {80, 3}, {96, -5}, {108, 5}, {124, -7}}),
                   8,
                   {},
                   false},
        StarterRow{"ArcByteClear",
                   sym::StartArcVolley,
                   sym::ArcVolleyWorker,
                   false,
                   With(kArcCommon, {{0, 128}, {4, 64}, {8, 32}, {16, -3}, {20, 8}, {24, 72}, {56, FirstDraw(1)}}),
                   1,
                   {},
                   false},
        StarterRow{"ArcByteSet",
                   sym::StartArcVolley,
                   sym::ArcVolleyWorker,
                   true,
                   With(kArcCommon, {{0, 64}, {4, 32}, {8, 16}, {16, 2}, {20, 13}, {24, 24}, {56, FirstDraw(1)}}),
                   1,
                   {},
                   false},
        StarterRow{"StreamByteClear",
                   sym::StartStreamAndRings,
                   sym::StreamAndRingsWorker,
                   false,
                   With(kStreamCommon, {{4, 17},
                                        {8, 3},
                                        {12, 3},
                                        {32, 128},
                                        {36, 128},
                                        {40, (8 + FirstDraw(4)) / 2},
                                        {44, (8 + FirstDraw(4)) / 2},
                                        {48, 2},
                                        {72, 19},
                                        {76, 6},
                                        {80, 3},
                                        {84, -25},
                                        {88, -25}}),
                   1,
                   {sym::StartPartModeAnimC},
                   false},
        StarterRow{"StreamByteSet",
                   sym::StartStreamAndRings,
                   sym::StreamAndRingsWorker,
                   true,
                   With(kStreamCommon, {{4, 7},
                                        {8, 10},
                                        {12, 10},
                                        {32, 64},
                                        {36, 64},
                                        {40, 8 + FirstDraw(4)},
                                        {44, 8 + FirstDraw(4)},
                                        {48, 3},
                                        {72, 24},
                                        {76, 12},
                                        {80, 12},
                                        {84, -35},
                                        {88, -35}}),
                   1,
                   {sym::StartPartModeAnimC},
                   false},
        // The byte is read but changes nothing.
        StarterRow{"SixFanByteClear", sym::StartSixPointFan, sym::SixPointFanWorker, false, SixFanWords(), 2, {}, true},
        StarterRow{"SixFanByteSet", sym::StartSixPointFan, sym::SixPointFanWorker, true, SixFanWords(), 2, {}, true},
        StarterRow{
            "FourFanByteClear", sym::StartFourPointFan, sym::FourPointFanWorker, false, FourFanWords(), 1, {}, true},
        StarterRow{
            "FourFanByteSet", sym::StartFourPointFan, sym::FourPointFanWorker, true, FourFanWords(), 1, {}, true}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

TEST_F(GunPointStepsTest, TheSixFanStarterDrawsItsUnreadByteAfterThePointOrder) {
  Draws d{kSeed};
  // Consumes the draw that belongs to the point order, so the next one is the byte's.
  d.Int(1);
  const uint8_t second = static_cast<uint8_t>(d.Int(1));
  Start(sym::StartSixPointFan);
  EXPECT_EQ(Peek<uint8_t>(block_ + 112), second);
}

struct PairRow {
  const char* name;
  CodeSymbol starter, worker;
};
// Takes the starter and the worker of each step as a pair, since both fetch the task memory for
// themselves and both have to cope with a null result.
class GunPointNoMemoryTest : public GunPointStepsTest, public ::testing::WithParamInterface<PairRow> {};

// Without task memory a starter ends its own task and writes nothing, and
// a worker does the same.
TEST_P(GunPointNoMemoryTest, EndsItsTaskAndTouchesNothing) {
  memory_ = false;
  EXPECT_EQ(Start(GetParam().starter), 0u);
  ASSERT_EQ(Of(sym::KillTask30).size(), 1u);
  EXPECT_EQ(Of(sym::KillTask30)[0].args,
            (std::vector<int32_t>{static_cast<int32_t>(kManager), static_cast<int32_t>(kHandle)}));
  EXPECT_TRUE(Of(sym::SetTaskRoutine30).empty());
  EXPECT_TRUE(Of(sym::StartTask20).empty());
  // An untouched seed shows that the starter gave up before its draws, and the next check that it
  // did so before writing to the linked hit entry.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(Peek<uint32_t>(hit_ + 8), 0u);
  log_.clear();
  EXPECT_EQ(Call<uint32_t>(GetParam().worker, owner_, kManager, kHandle), 0u);
  // One entry in total means that the worker called no other logged routine: no aim, no shot, no
  // animation.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].routine, Addr(sym::KillTask30));
}

INSTANTIATE_TEST_SUITE_P(Pairs, GunPointNoMemoryTest,
                         ::testing::Values(PairRow{"Barrage", sym::StartTwinPointBarrage, sym::TwinPointBarrageWorker},
                                           PairRow{"Arc", sym::StartArcVolley, sym::ArcVolleyWorker},
                                           PairRow{"StreamAndRings", sym::StartStreamAndRings,
                                                   sym::StreamAndRingsWorker},
                                           PairRow{"SixFan", sym::StartSixPointFan, sym::SixPointFanWorker},
                                           PairRow{"FourFan", sym::StartFourPointFan, sym::FourPointFanWorker}),
                         [](const ::testing::TestParamInfo<PairRow>& info) { return std::string(info.param.name); });

// ---- schedules -----------------------------------------------------------------

// The shots of one kind through one routine, as runs (one per shot, or one
// per volley when `volleys`).
struct ShotRuns {
  CodeSymbol routine;  // AllocBullet for the pool's own bullets
  int32_t kind;
  Runs runs;
  // Needed where the number of shots in a volley varies. The barrage's sweep drops directions in
  // its last stage, so counting shots would tie the row to the drawn directions, while the runs of
  // the volleys are fixed.
  bool volleys = false;
};

// A whole life of one worker. The order of the shots entries has no meaning because each is
// filtered from the log by routine and kind; within an entry the runs must be ascending.
struct ScheduleRow {
  const char* name;
  CodeSymbol starter, worker;
  bool players;
  std::vector<ShotRuns> shots;
  std::vector<std::pair<CodeSymbol, Runs>> animations;
  int ended;  // the run on which the worker killed its task
  int draws;  // the worker's
};

class GunPointScheduleTest : public GunPointStepsTest, public ::testing::WithParamInterface<ScheduleRow> {
 protected:
  void Check(const ScheduleRow& row) {
    SetPlayers(row.players);
    Start(row.starter);
    // Taken after Start, so the draws in a row are the worker's own and the starter's are left
    // out.
    const uint32_t seed = WordAt(sym::RandomSeed);
    // Removes what the starter logged. Otherwise an animation started by it would appear in the
    // row with run 0.
    log_.clear();
    // The limit of 2000 is above the longest row, which ends on run 1235. A worker that doesn't
    // finish gives 0 here, and the checks below still run to show how far it came.
    EXPECT_EQ(Drive(row.worker, 2000), row.ended);
    for (const ShotRuns& s : row.shots) {
      SCOPED_TRACE(s.kind);
      // The kind is the first argument of AllocBullet but the second of the firing routines, whose
      // first is the owner.
      const Runs got = Addr(s.routine) == Addr(sym::AllocBullet) ? PoolRuns(s.kind) : RunsOf(s.routine, 1, s.kind);
      EXPECT_EQ(s.volleys ? Unique(got) : got, s.runs);
    }
    for (const auto& [starter, runs] : row.animations) {
      EXPECT_EQ(RunsOf(sym::StartTask20, 1, static_cast<int32_t>(Addr(starter))), runs);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(seed, static_cast<uint32_t>(row.draws)));
  }
};

TEST_P(GunPointScheduleTest, FiresOnItsRunsAndEnds) { Check(GetParam()); }

// The six-point fans' side volleys: six a segment, the period 36, 30, 24,
// 18, then 14, a pause of 41 runs after each segment.
Runs SixSideVolleys(int until) {
  Runs out;
  // The starter leaves 16 in +0, so the first volley falls on run 17.
  int run = 17, period = 36;
  while (run <= until) {
    for (int i = 0; i < 6 && run <= until; ++i) {
      out.push_back(run);
      // The step is skipped after the sixth volley so that run still holds that volley's run and
      // the pause counts from there. The first segment is 17, 54, 91, 128, 165, 202, and the
      // second begins at 202 + 41 = 243 with a distance of 31.
      if (i < 5) run += period + 1;
    }
    // The last reduction would go from 18 to 12, and the floor stops it at 14; from the fifth
    // segment on the volleys stay 15 runs apart.
    period = std::max(period - 6, 14);
    run += 41;
  }
  return out;
}

// The four-point fans' side volleys: two volleys 4 runs apart every 21.
Runs FourSideVolleys(int until) {
  Runs out;
  for (int start = 17; start <= until; start += 21) {
    out.push_back(start);
    // The second volley of a couple is dropped when it falls after the end. With until at 1235 the
    // last start is 17 + 58 * 21 = 1235, and its partner on 1239 doesn't happen.
    if (start + 4 <= until) out.push_back(start + 4);
  }
  return out;
}

// The schedule is one round played twice, the second 466 runs later: 97 becomes 563, 315 becomes
// 781 and 393 becomes 859. The second animation on 456 has no repeat because the task ends on 891,
// before 922. The byte changes just the size of a side volley, from 4 shots to 6.
ScheduleRow SixFan(bool players) {
  return {
      players ? "SixFanByteSet" : "SixFanByteClear",
      sym::StartSixPointFan,
      sym::SixPointFanWorker,
      players,
      {{sym::FireEnemyBullet, 59, Join({Every(97, 29, 6), Every(315, 11, 6), Every(563, 29, 6), Every(781, 11, 6)})},
       {sym::FireEnemyBullet, 46, {393, 425, 859, 891}},
       {sym::FireEnemyBullet, 19, Times(SixSideVolleys(891), players ? 6 : 4)}},
      {{sym::StartPartModeAnimC, {370, 836}}, {sym::StartPartModeAnimD, {456}}},
      891,
      2};
}

// Unlike the six-point fans, the second round is longer: eight pairs of shots instead of six. The
// low fans follow 31 runs after the last pair, on 482 + 31 = 513 and 1150 + 31 = 1181, and the
// last of them, 1181 + 9 * 6 = 1235, ends the task.
ScheduleRow FourFan(bool players) {
  return {players ? "FourFanByteSet" : "FourFanByteClear",
          sym::StartFourPointFan,
          sym::FourPointFanWorker,
          players,
          {{sym::FireEnemyBulletAlt, 61, Times(Join({Every(97, 77, 6), Every(611, 77, 8)}), 2)},
           {sym::FireEnemyBullet, 58, Join({Every(513, 6, 10), Every(1181, 6, 10)})},
           // The last volley comes in the frame that ends the task.
           {sym::FireEnemyBullet, 15, Times(FourSideVolleys(1235), 6)}},
          {{sym::StartPartModeAnimC, {482, 1150}}, {sym::StartPartModeAnimD, {598}}},
          1235,
          2};
}

// A countdown holding n fires on run n + 1, which links these rows to the starters' words. The
// barrage's +0 of 64 or 32 puts the first sweep on run 65 or 33, and +72 of 96 puts the first
// opening line on 97 in both states. A line counts 10 shots because both gun points fire five, and
// the closing 38 are 19 from each gun.
INSTANTIATE_TEST_SUITE_P(
    Steps, GunPointScheduleTest,
    ::testing::Values(
        // Two opening lines 80 runs apart, a burst of three and one of two,
        // then the closing fans.
        ScheduleRow{"BarrageByteClear",
                    sym::StartTwinPointBarrage,
                    sym::TwinPointBarrageWorker,
                    false,
                    {{sym::FireEnemyBulletChecked, 46, Every(65, 18, 17), true},
                     {sym::AllocBullet, 19, Join({Times({97, 177}, 10), Times({258}, 6), Times({299}, 4)})},
                     {sym::FireEnemyBulletChecked, 37, Times({356}, 38)}},
                    {},
                    356,
                    5},
        // Four opening lines 65 runs apart, six bursts of three, seven of
        // two; the sweep's first segment ends after 60 volleys.
        ScheduleRow{"BarrageByteSet",
                    sym::StartTwinPointBarrage,
                    sym::TwinPointBarrageWorker,
                    true,
                    {{sym::FireEnemyBulletChecked, 46, Join({Every(33, 7, 60), Every(453, 6, 30)}), true},
                     {sym::AllocBullet, 19,
                      Join({Times(Every(97, 65, 4), 10), Times(Every(373, 21, 6), 6), Times(Every(519, 9, 7), 4)})},
                     {sym::FireEnemyBulletChecked, 37, Times({630}, 38)}},
                    {},
                    630,
                    30},
        SixFan(false), SixFan(true), FourFan(false), FourFan(true)),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// The stream and rings: its rings phases have a drawn length, so the rows
// are built from the draw.
ScheduleRow StreamAndRings(bool players) {
  // The starter's only draw, and 4 with the seed used here. It is repeated from the seed instead
  // of being read from the block, so the row can be built before any test runs.
  const int r = FirstDraw(4);
  // Kept as a countdown, so a phase fires one volley more than this says: 12 gives 13 volleys with
  // the byte set, 6 gives 7 with it clear.
  int volleys = players ? 8 + r : (8 + r) / 2;  // +44
  int ring_wait = players ? 64 : 128, next_ring_wait = ring_wait;
  // These three match the starter's words at +72, +76 and +80. The first phase uses pairs
  // directly; later ones take the count from the reload after it has grown.
  int pair_wait = players ? 24 : 19, pairs = players ? 12 : 6, pair_reload = players ? 12 : 3;
  const int phases = players ? 4 : 3;
  Runs rings, pair_runs;
  int last = 0;
  for (int p = 0; p < phases; ++p) {
    // Each phase is timed from the last pair of the one before. With the byte set the first rings
    // come on 0 + 64 + 1 = 65 and run to 65 + 5 * 12 = 125; the pairs then start on 125 + 24 + 1 =
    // 150 and end on 186, so the second phase opens on 251.
    const int first = last + ring_wait + 1;
    for (int i = 0; i <= volleys; ++i) rings.push_back(first + 5 * i);
    last = first + 5 * volleys;
    // The wait takes the old value before it is lowered, so the second phase waits as long as the
    // first. With the byte set the four waits are 64, 64, 56 and 48.
    ring_wait = next_ring_wait;
    next_ring_wait -= 8;
    // Grows by two a phase up to 16: 12, 14, 16, 16 with the byte set, and 6, 8, 10 with it clear,
    // where the limit is not reached.
    volleys = std::min(volleys + 2, 16);
    for (int i = 0; i <= pairs; ++i) pair_runs.push_back(last + pair_wait + 1 + 3 * i);
    last = pair_runs.back();
    pair_wait = 2;
    // Raised before it is copied, so the second phase already has the longer count. With the byte
    // clear the counts are 6, then 3 + 4 = 7, then 11; with it set they are 12, 16, 20 and 24.
    pair_reload += 4;
    pairs = pair_reload;
  }
  Runs stream;
  // The stream runs beside the phases on its own clock until the task ends, last run included. The
  // spacing of 8 or 18 is one more than the starter's +4 of 7 or 17.
  for (int run = 33; run <= last; run += players ? 8 : 18) stream.push_back(run);
  return {players ? "StreamAndRingsByteSet" : "StreamAndRingsByteClear",
          sym::StartStreamAndRings,
          sym::StreamAndRingsWorker,
          players,
          {{sym::AllocBullet, 59, stream},
           {sym::FireEnemyBullet, 58, Times(rings, 2)},
           {sym::FireEnemyBulletChecked, 21, Times(pair_runs, 2)}},
          {},
          last,
          phases};
}

INSTANTIATE_TEST_SUITE_P(Rings, GunPointScheduleTest, ::testing::Values(StreamAndRings(false), StreamAndRings(true)),
                         [](const ::testing::TestParamInfo<ScheduleRow>& info) {
                           return std::string(info.param.name);
                         });

// The arc volleys choose their shape at random from the second segment on:
// the first segment's runs, the count of volleys and of draws are fixed.
struct ArcScheduleRow {
  // The row fixes what the random shapes can't change. The first three runs follow from the
  // starter's words: +0 of 128 gives run 129 and +8 of 32 a distance of 33, or 65 and 17 with the
  // byte set.
  const char* name;
  bool players;
  Runs first_segment;
  size_t volleys;
  int draws;
};
class ArcScheduleTest : public GunPointStepsTest, public ::testing::WithParamInterface<ArcScheduleRow> {};

TEST_P(ArcScheduleTest, FiresItsVolleysAndEndsOnTheLast) {
  const ArcScheduleRow& row = GetParam();
  SetPlayers(row.players);
  Start(sym::StartArcVolley);
  const uint32_t seed = WordAt(sym::RandomSeed);
  log_.clear();
  const int ended = Drive(sym::ArcVolleyWorker, 3000);
  Runs volleys;
  // Takes pool bullets of any kind, because a later segment may fire either the fan's 37 or the
  // arc's 19. Reducing them to distinct runs gives one entry per volley.
  for (const Logged& l : Of(sym::AllocBullet)) volleys.push_back(l.run);
  volleys = Unique(volleys);
  // Has to stop the test on a mismatch, since the next line reads three elements from the front
  // and a later one the last.
  ASSERT_EQ(volleys.size(), row.volleys);
  EXPECT_EQ(Runs(volleys.begin(), volleys.begin() + 3), row.first_segment);
  // The first segment's volleys are centred fans of seven.
  const Runs fans = PoolRuns(37);
  for (int run : row.first_segment) EXPECT_EQ(std::count(fans.begin(), fans.end(), run), 7) << run;
  EXPECT_EQ(ended, volleys.back()) << "the last volley is fired in the frame that ends the task";
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(seed, static_cast<uint32_t>(row.draws)));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArcScheduleTest,
                         ::testing::Values(ArcScheduleRow{"ByteClear", false, {129, 162, 195}, 11, 8},
                                           ArcScheduleRow{"ByteSet", true, {65, 82, 99}, 42, 39}),
                         [](const ::testing::TestParamInfo<ArcScheduleRow>& info) {
                           return std::string(info.param.name);
                         });

// ---- the barrage's sweep -------------------------------------------------------

struct WindowRow {
  const char* name;
  // The number of stages still to come, so 0 is the last one.
  int32_t stage_left;  // +76
  std::vector<int32_t> directions;
};
class BarrageWindowTest : public GunPointStepsTest, public ::testing::WithParamInterface<WindowRow> {};

// In the last stage the sweep fires only downward, both ends included.
TEST_P(BarrageWindowTest, FiresTheDirectionsOfItsStage) {
  Start(sym::StartTwinPointBarrage);
  // Makes a sweep volley due now by clearing +0, and holds off the other parts: +12 of 10 is far
  // from a segment end and +72 of 100 keeps the gun points waiting. The two directions are 128 and
  // 100, and each also fires half a turn on, at 384 and 356. The last stage keeps 128 to 384, so
  // 100 is dropped while the two boundary values stay.
  SetBlock({{0, 0}, {12, 10}, {24, 128}, {28, 100}, {72, 100}, {76, GetParam().stage_left}, {84, 0}, {112, 0}});
  log_.clear();
  Call<uint32_t>(sym::TwinPointBarrageWorker, owner_, kManager, kHandle);
  std::vector<int32_t> got;
  for (const Logged& l : Of(sym::FireEnemyBulletChecked)) got.push_back(l.args[5]);
  EXPECT_EQ(got, GetParam().directions);
}

INSTANTIATE_TEST_SUITE_P(Stages, BarrageWindowTest,
                         ::testing::Values(WindowRow{"LastStage", 0, {128, 384, 356}},
                                           WindowRow{"Earlier", 1, {128, 384, 100, 356}}),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

TEST_F(GunPointStepsTest, TheBarragesSegmentEndKeepsItsLimitsAndReversesTheTurns) {
  Start(sym::StartTwinPointBarrage);
  // With +0 and +12 both at zero this run fires and closes a segment. +8 and +40 are poked at
  // their limits, 3 and -4, and must stay there, while +36 moves one step from -5 to -4.
  SetBlock({{0, 0}, {8, 3}, {12, 0}, {36, -5}, {40, -4}, {60, 5}, {64, 7}, {72, 100}, {76, 1}});
  const uint32_t seed = WordAt(sym::RandomSeed);
  Draws d{seed};
  // Same order as in the worker: the length of the next segment first, then the two turns. The
  // length is odd, from 59 to 97. Both turns were positive before the call, so the new ones are
  // expected negative.
  const int32_t left = 59 + 2 * d.Int(19);
  const int32_t s = 6 + d.Int(6), t = 6 + d.Int(6);
  Call<uint32_t>(sym::TwinPointBarrageWorker, owner_, kManager, kHandle);
  EXPECT_EQ(BlockWord(8), 3);
  EXPECT_EQ(BlockWord(36), -4);
  EXPECT_EQ(BlockWord(40), -4);
  EXPECT_EQ(BlockWord(12), left);
  EXPECT_EQ(BlockWord(60), -s);
  EXPECT_EQ(BlockWord(64), -t);
  EXPECT_EQ(BlockWord(0), 6);
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
}

// A segment end of the arc volleys: the next segment's volleys come sooner,
// faster, denser and closer, each level held at its limit; the word at +68
// that the starter leaves is not touched.
TEST_F(GunPointStepsTest, TheArcsSegmentEndHardensTheNextAndKeepsItsLimits) {
  // The first case stops at a limit in +48: the second shows a step of 2, from 13 to 11, but 11
  // ends at 10 and not 9. The second case starts +44 at 15, which must not grow, where the first
  // case goes from 6 to 7.
  const struct {
    std::vector<std::pair<uint32_t, int32_t>> before, after;
  } cases[] = {
      {{{44, 6}, {48, 11}, {68, 3}},
       {{12, 2}, {40, 25}, {44, 7}, {48, 10}, {68, 3}, {24, 23}, {0, 23}, {20, 4}, {72, 1}}},
      {{{44, 15}, {48, 13}, {68, 2}}, {{44, 15}, {48, 11}, {68, 2}, {20, 4}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.before[0].second);
    SetPlayers(true);
    Start(sym::StartArcVolley);
    SetBlock({{0, 0}, {12, 0}, {16, 2}, {20, 5}, {24, 24}, {40, 20}, {56, 0}, {72, 1}});
    // Poked after the shared words, so a case can override them. Start rebuilds the block for each
    // case, which keeps one case's results out of the next.
    for (const auto& [offset, value] : k.before) Poke<int32_t>(block_ + offset, value);
    Call<uint32_t>(sym::ArcVolleyWorker, owner_, kManager, kHandle);
    for (const auto& [offset, value] : k.after) EXPECT_EQ(BlockWord(offset), value) << "+" << offset;
  }
}

// The barrage's stages from gun points B then A: the opening lines of five,
// each bullet a step slower (the byte clear taking 21 off rather than 16),
// the bursts aimed with a drawn offset, and the closing fans that start 640
// out on the far side of each gun.
TEST_F(GunPointStepsTest, TheBarragesStagesCarryTheirValues) {
  const int32_t bx = 180 * kPixel, by = 210 * kPixel, ax = 220 * kPixel, ay = 210 * kPixel;
  const int32_t aim_b = Aim(bx, by), aim_a = Aim(ax, ay);
  using Args = std::vector<std::vector<int32_t>>;
  // Collects the pool bullets in call order, so the comparisons also fix that gun point B fires
  // before A.
  auto pool = [&] {
    Args out;
    for (const Logged& l : Of(sym::AllocBullet)) out.push_back(l.args);
    return out;
  };
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    Start(sym::StartTwinPointBarrage);
    // +72 at zero makes the gun points due on this run, and +0 of 1000 keeps the sweep from adding
    // shots or draws. The same two words are poked again before each later stage, as the worker
    // has counted them since.
    SetBlock({{0, 1000}, {72, 0}});
    Call<uint32_t>(sym::TwinPointBarrageWorker, owner_, kManager, kHandle);
    // The speeds are -16, -21, -26, -31, -36 with the byte set and -21, -24, -27, -30, -33 with it
    // clear.
    const int32_t step = set ? -5 : -3, less = set ? 16 : 21;
    Args lines;
    for (const auto& [x, y, aim] : {std::tuple{bx, by, aim_b}, std::tuple{ax, ay, aim_a}})
      for (int32_t i = 0; i < 5; ++i) lines.push_back({19, x, y, i * step - less, aim});
    EXPECT_EQ(pool(), lines);
  }
  SetPlayers(true);
  log_.clear();
  Start(sym::StartTwinPointBarrage);
  // +128 at 1 puts the worker past the opening lines, and +112 at 1 with stages left selects a
  // burst of three. Clearing +76 and +112 further down brings on the closing fans instead.
  SetBlock({{0, 1000}, {72, 0}, {128, 1}, {76, 3}, {112, 1}, {84, 0}});
  Draws d{WordAt(sym::RandomSeed)};
  // The offset is -8, -4, 0 or 4, drawn once per gun point, B first, and shared by the three
  // bullets of that burst. Drawing per bullet or in the other order would give different
  // directions.
  const int32_t db = aim_b + 4 * d.Int(3) - 8, da = aim_a + 4 * d.Int(3) - 8;
  Call<uint32_t>(sym::TwinPointBarrageWorker, owner_, kManager, kHandle);
  EXPECT_EQ(pool(), (Args{{19, bx, by, -12, db}, {19, bx, by, -19, db}, {19, bx, by, -26, db},
                          {19, ax, ay, -12, da}, {19, ax, ay, -19, da}, {19, ax, ay, -26, da}}));
  log_.clear();
  SetBlock({{0, 1000}, {72, 0}, {128, 1}, {76, 0}, {112, 0}, {84, 0}});
  Call<uint32_t>(sym::TwinPointBarrageWorker, owner_, kManager, kHandle);
  const std::vector<Logged> fan = Of(sym::FireEnemyBulletChecked);
  ASSERT_EQ(fan.size(), 38u);
  const int32_t o = static_cast<int32_t>(owner_);
  // Checks the first and the last pair of the 19. Shots alternate between the guns, so pair k is
  // at 2k and 2k + 1. B's directions climb by 4 from 2 below its aim, to 70 above it, and A's
  // mirror them. Subtracting 256 is half a turn, which puts the start behind the bullet's own
  // direction.
  for (int32_t k : {0, 18}) {
    const int32_t t = aim_b - 2 + 4 * k, f = aim_a + 2 - 4 * k;
    EXPECT_EQ(fan[static_cast<size_t>(2 * k)].args,
              (std::vector<int32_t>{o, 37, bx + 640 * Sin(static_cast<uint32_t>(t - 256)),
                                    by + 640 * Cos(static_cast<uint32_t>(t - 256)), -48, t, 0}));
    EXPECT_EQ(fan[static_cast<size_t>(2 * k + 1)].args,
              (std::vector<int32_t>{o, 37, ax + 640 * Sin(static_cast<uint32_t>(f - 256)),
                                    ay + 640 * Cos(static_cast<uint32_t>(f - 256)), -48, f, 0}));
  }
  EXPECT_EQ(Of(sym::KillTask30).size(), 1u);
}

// ---- the arc volley's shapes ----------------------------------------------------

struct ArcShapeRow {
  const char* name;
  int32_t fan;      // +72
  int32_t counter;  // +56: even adds a bullet
  bool target;
  size_t bullets;
  int32_t arc_counter = 0;  // +60: an odd one after the step runs the arc forward
  bool players = true;  // the byte clear slows the fan by 10 more
};
class ArcShapeTest : public GunPointStepsTest, public ::testing::WithParamInterface<ArcShapeRow> {};

TEST_P(ArcShapeTest, FiresItsShape) {
  const ArcShapeRow& row = GetParam();
  no_target_ = !row.target;
  SetPlayers(row.players);
  Start(sym::StartArcVolley);
  // Forces one volley of a chosen shape: +44 gives 8 bullets, +48 a spacing of 21, and +12 of 5
  // keeps the segment from ending. Whether a bullet is added depends on +56, so 8 becomes 9 for an
  // even counter.
  SetBlock({{0, 0}, {12, 5}, {44, 8}, {48, 21}, {56, row.counter}, {60, row.arc_counter}, {72, row.fan}});
  log_.clear();
  Call<uint32_t>(sym::ArcVolleyWorker, owner_, kManager, kHandle);
  // The centre lies 24 pixels below the part at (200, 170), so at y = 194. With a target the
  // double's aim from there is (600 + 194) & 511 = 282.
  const int32_t cx = 200 * kPixel, cy = 170 * kPixel + 0x180000;
  const uint32_t w = static_cast<uint32_t>(Aim(cx, cy)) & 511;
  // Q is found from the first aim on a wide ellipse 24 pixels lower, and the aim is then taken
  // again from Q. Here Q falls in pixel (200, 219), so the second aim is 307, not 282; using the
  // first would shift the whole fan by 25.
  const int32_t qx = cx + 768 * Sin(w), qy = cy + 0x180000 + 576 * Cos(w);
  const int32_t aim = Aim(qx, qy);
  const auto shots = Of(sym::AllocBullet);
  ASSERT_EQ(shots.size(), row.bullets);
  const int32_t n = static_cast<int32_t>(row.bullets);
  if (row.fan != 0) {
    // Centred on the aim at Q, 21 apart, from the narrow ellipse.
    for (int32_t i = 0; i < n; ++i) {
      // A fan fires an odd number so that one bullet lies on the aim. Nine run from 307 - 84 = 223
      // to 391, and a count of 8 is fired as seven, from 244 to 370.
      const int32_t phi = aim - 21 * ((n - 1) / 2) + 21 * i;
      EXPECT_EQ(shots[i].args, (std::vector<int32_t>{37, cx + 768 * Sin(phi), cy + 384 * Cos(phi),
                                                     row.players ? -31 : -41, phi & 0xFFFF}));
    }
    return;
  }
  // Every bullet is aimed at V, on the line from D toward the target (or,
  // with no target, toward Q): 1.5 times as far for an odd count, 0.4 times
  // for an even one.
  const int32_t tx = row.target ? target_x_ : qx, ty = row.target ? target_y_ : qy;
  const int32_t dx = tx - cx, dy = ty - (cy + 0x100000);
  // Integer arithmetic, multiplied before dividing to keep the precision. The target is 100 pixels
  // left of D, so V lies at x = 200 - 150 = 50 for an odd count and 200 - 40 = 160 for an even
  // one.
  const int32_t vx = cx + (n % 2 ? 3 * dx / 2 : 40 * dx / 100);
  const int32_t vy = cy + 0x100000 + (n % 2 ? 3 * dy / 2 : 40 * dy / 100);
  const auto aims = Of(sym::AngleStep);
  ASSERT_EQ(aims.size(), row.bullets);
  // Nine bullets reach 84 units to either side of 256. For eight the half is 147 / 2 = 73, rounded
  // down, so the arc runs from 183 to 330 and leans one unit to one side.
  const int32_t half = n % 2 ? ((n - 1) / 2) * 21 : ((n - 1) * 21) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const bool forward = row.arc_counter % 2 == 0;  // the step turns the arc counter odd
    const int32_t psi = forward ? 256 - half + 21 * i : 256 + half - 21 * i;
    const int32_t sx = cx + 1536 * Sin(psi), sy = cy + 0x780000 + 2304 * Cos(psi);
    EXPECT_EQ(aims[i].args, (std::vector<int32_t>{vx, vy, sx, sy}));
    // The speed is 80 percent of the 20 the starter leaves at +40, less 51, which is -35. The
    // direction is the constant of the AngleStep double, so it shows that the result of that call
    // was used.
    EXPECT_EQ(shots[i].args, (std::vector<int32_t>{19, sx, sy, (80 * 20) / 100 - 51, 77}));
  }
}

// The starting counter decides parity: 0 turns 8 into 9, and 1 leaves 8. The row with the byte
// clear expects the fan at -41 instead of -31, with its shape unchanged.
INSTANTIATE_TEST_SUITE_P(Shapes, ArcShapeTest,
                         ::testing::Values(ArcShapeRow{"FanOfEightFiresSeven", 1, 1, true, 7},
                                           ArcShapeRow{"FanOfNine", 1, 0, true, 9},
                                           ArcShapeRow{"FanOfNineThinned", 1, 0, true, 9, 0, false},
                                           ArcShapeRow{"OddArcBeyondTheTarget", 0, 0, true, 9},
                                           ArcShapeRow{"EvenArcShortOfTheTarget", 0, 1, true, 8},
                                           ArcShapeRow{"EvenArcCounterRunsTheArcBack", 0, 0, true, 9, 1},
                                           ArcShapeRow{"ArcWithoutTargetClosesOnTheAimPoint", 0, 0, false, 9}),
                         [](const ::testing::TestParamInfo<ArcShapeRow>& info) {
                           return std::string(info.param.name);
                         });

// ---- the stream and its pool bullets --------------------------------------------

TEST_F(GunPointStepsTest, TheStreamTakesTheAimFirstThenTurnsByFourAtMost) {
  Start(sym::StartStreamAndRings);
  log_.clear();
  // Counts in run_ by hand because the test has to move the body halfway. It leaves the loop at
  // 34, so the second loop goes on with the next run and the log's runs stay continuous.
  for (run_ = 1; run_ <= 33; ++run_) Call<uint32_t>(sym::StreamAndRingsWorker, owner_, kManager, kHandle);
  const int32_t sy = 190 * kPixel + 0x340000;
  // Aim from 52 pixels below the body, (600 + 242) & 511 = 330. Moving the body 20 pixels right
  // makes it 390, and the shot on run 41 must have 334, 4 of the 60 units.
  const int32_t first = Aim(200 * kPixel, sy);
  ASSERT_EQ(PoolRuns(59), Runs{33});
  EXPECT_EQ(Of(sym::AllocBullet)[0].args[4], first);
  // The aim jumps by 60; the next shot turns 4 toward it.
  W()->x = 220 * kPixel;
  for (; run_ <= 33 + 8; ++run_) Call<uint32_t>(sym::StreamAndRingsWorker, owner_, kManager, kHandle);
  ASSERT_EQ(PoolRuns(59), (Runs{33, 41}));
  EXPECT_EQ(Of(sym::AllocBullet)[1].args[4], first + 4);
}

struct PoolShotRow {
  const char* name;
  bool no_fire, players;
  int32_t enemy_y;  // the stream starts 52 pixels below
  bool fires;
};
class PoolShotTest : public GunPointStepsTest, public ::testing::WithParamInterface<PoolShotRow> {};

// The bullets the steps take from the pool themselves follow the firing
// family's rules, and their template names only the owner, whatever the
// stack held.
TEST_P(PoolShotTest, FiresUnderTheFiringRules) {
  const PoolShotRow& row = GetParam();
  SetPlayers(row.players);
  // Both settings are in place before the worker runs. The double of AllocBullet applies no rule
  // of its own, so a missing shot means that the worker itself held it back before asking for a
  // bullet.
  SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
  W()->y = row.enemy_y * kPixel;
  Start(sym::StartStreamAndRings);
  DirtyStack();
  for (run_ = 1; run_ <= 33; ++run_) Call<uint32_t>(sym::StreamAndRingsWorker, owner_, kManager, kHandle);
  EXPECT_EQ(PoolRuns(59).size(), row.fires ? 1u : 0u);
  const auto copies = Of(sym::CopyBulletTemplate);
  // The copy has to follow the allocation exactly, so a shot that is held back may not copy a
  // template either.
  ASSERT_EQ(copies.size(), row.fires ? 1u : 0u);
  if (!row.fires) return;
  std::vector<int32_t> expected(18, 0);
  expected[0] = static_cast<int32_t>(owner_);
  EXPECT_EQ(copies[0].args[0], static_cast<int32_t>(entry_));
  // Skips the two logged arguments and compares the 18 template words. The zeros must have been
  // stored by the code, since the stack below the caller was filled with 0xA5A5A5A5 after the
  // starter returned.
  EXPECT_EQ(std::vector<int32_t>(copies[0].args.begin() + 2, copies[0].args.end()), expected);
}

// The shot starts at y = 100 + 52 = 152 in the two rows above the line and at 242 in the others.
// The byte lifts the rule about the line, but not the one about the no-fire word, which still
// blocks with the byte set.
INSTANTIATE_TEST_SUITE_P(Rules, PoolShotTest,
                         ::testing::Values(PoolShotRow{"Fires", false, false, 190, true},
                                           PoolShotRow{"NoFireWordSet", true, true, 190, false},
                                           PoolShotRow{"ByteClearAboveTheLine", false, false, 100, false},
                                           PoolShotRow{"ByteSetAboveTheLine", false, true, 100, true}),
                         [](const ::testing::TestParamInfo<PoolShotRow>& info) {
                           return std::string(info.param.name);
                         });

// ---- the point fans ------------------------------------------------------------

struct LastFrameRow {
  const char* name;
  CodeSymbol starter, worker;
  // The two workers keep the same roles at different offsets, so each row pokes its own, after the
  // starter.
  Words block;  // the last low fan, the part animation and a side volley all due
  int32_t side_kind;
};
class PointFanLastFrameTest : public GunPointStepsTest, public ::testing::WithParamInterface<LastFrameRow> {};

// The frame of the last low fan still starts the part animation and fires
// the side volley; the task is killed only after them.
TEST_P(PointFanLastFrameTest, EndsTheTaskAfterTheFramesLastUses) {
  const LastFrameRow& row = GetParam();
  Start(row.starter);
  for (const auto& [offset, value] : row.block) Poke<int32_t>(block_ + offset, value);
  log_.clear();
  EXPECT_EQ(Call<uint32_t>(row.worker, owner_, kManager, kHandle), 1u);
  std::vector<uint32_t> order;
  for (const Logged& l : log_)
    if (l.routine != Addr(sym::AimAtTargetPlayer)) order.push_back(l.routine);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.back(), Addr(sym::KillTask30));
  const auto fires = Of(sym::FireEnemyBullet);
  // Six side shots need the byte set, which is how the fixture starts.
  ASSERT_EQ(fires.size(), 7u) << "the low fan and six side shots";
  EXPECT_EQ(fires.back().args[1], row.side_kind);
  const auto animations = Of(sym::StartTask20);
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].args[1], static_cast<int32_t>(Addr(sym::StartPartModeAnimD)));
  EXPECT_EQ(Of(sym::KillTask30).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, PointFanLastFrameTest,
                         ::testing::Values(LastFrameRow{"SixFan",
                                                        sym::StartSixPointFan,
                                                        sym::SixPointFanWorker,
                                                        {{20, 1}, {24, 0}, {28, 0}, {44, 1}, {0, 0}, {88, 100}},
                                                        19},
                                           LastFrameRow{"FourFan",
                                                        sym::StartFourPointFan,
                                                        sym::FourPointFanWorker,
                                                        {{20, 1}, {24, 0}, {28, 0}, {48, 1}, {0, 0}, {100, 100}},
                                                        15}),
                         [](const ::testing::TestParamInfo<LastFrameRow>& info) {
                           return std::string(info.param.name);
                         });

// The six-point fans take their points in turn about the two base points,
// the order mirrored by the drawn word; the side volleys fire about both
// base points, the two middle shots only with the byte set.
TEST_F(GunPointStepsTest, TheSixPointFansAndSideVolleysFireFromTheirPoints) {
  const int32_t o = static_cast<int32_t>(owner_);
  struct Order {
    int32_t order;
    std::vector<std::pair<int32_t, int32_t>> points;  // in pixels
  };
  for (const Order& k : {Order{0, {{226, 186}, {174, 186}, {250, 200}, {150, 200}, {266, 214}, {134, 214}}},
                         Order{1, {{174, 186}, {226, 186}, {150, 200}, {250, 200}, {134, 214}, {266, 214}}}}) {
    SCOPED_TRACE(k.order);
    log_.clear();
    Start(sym::StartSixPointFan);
    // Replaces the drawn order, so both directions are tested whatever the seed gives. 250 runs
    // are enough for the first six fans, the last of which falls on 242.
    SetBlock({{68, k.order}});
    Drive(sym::SixPointFanWorker, 250);
    std::vector<std::vector<int32_t>> fans, expected;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      if (l.args[1] == 59) fans.push_back(l.args);
    for (const auto& [x, y] : k.points) {
      // Each fan aims from its own point, not from the body, so the expected direction changes
      // with the point.
      const int32_t ex = x * kPixel, ey = y * kPixel;
      expected.push_back({o, 59, ex, ey, -44, Aim(ex, ey), 5, 16, 0});
    }
    ASSERT_GE(fans.size(), 6u);
    EXPECT_EQ(std::vector<std::vector<int32_t>>(fans.begin(), fans.begin() + 6), expected);
  }
  const int32_t a = Aim(200 * kPixel, 190 * kPixel);
  auto side = [&](int32_t x, int32_t y, int32_t speed, int32_t direction) {
    return std::vector<int32_t>{o, 19, x * kPixel, y * kPixel, speed, direction, 1, 16, 0};
  };
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    Start(sym::StartSixPointFan);
    // Stops on the run of the first side volley, before any point fan fires on 97.
    Drive(sym::SixPointFanWorker, 17);
    std::vector<std::vector<int32_t>> shots, expected;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      if (l.args[1] == 19) shots.push_back(l.args);
    // The body's aim is 278. The pairs mirror it, and their offsets go from 24 outward through 8
    // to 8 the other way, so the last two cross over, while the shots slow from -15 at the outer
    // points to -31 at the inner ones.
    expected.push_back(side(226, 186, -31, a + 24));
    expected.push_back(side(174, 186, -31, a - 24));
    if (set) {
      expected.push_back(side(246, 200, -23, a + 8));
      expected.push_back(side(154, 200, -23, a - 8));
    }
    expected.push_back(side(262, 214, -15, a - 8));
    expected.push_back(side(138, 214, -15, a + 8));
    EXPECT_EQ(shots, expected);
  }
}

TEST_F(GunPointStepsTest, TheSixFansFirstLowFanFliesStraightDownAndTheSecondIsAimed) {
  Start(sym::StartSixPointFan);
  Drive(sym::SixPointFanWorker, 2000);
  std::vector<int32_t> directions;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    if (l.args[1] == 46) directions.push_back(l.args[5]);
  // Four low fans, on runs 393, 425, 859 and 891. The alternation starts again in the second
  // round, and the aimed ones take the aim from 52 pixels below the body, which is 330.
  const int32_t aimed = Aim(200 * kPixel, 190 * kPixel + 0x340000);
  EXPECT_EQ(directions, (std::vector<int32_t>{256, aimed, 256, aimed}));
}

// The four-point fans' pairs: two templated bullets from each point in
// turn, the second slower with other words; the byte clear takes word a1 2
// and raises the last words.
TEST_F(GunPointStepsTest, TheFourPointFansFireTheirPairsFromTheirPoints) {
  const int32_t o = static_cast<int32_t>(owner_);
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    Start(sym::StartFourPointFan);
    SetBlock({{80, 0}});
    // Reaches the pairs on runs 97 and 174 and stops before the third on 251, so two points are
    // seen.
    Drive(sym::FourPointFanWorker, 180);
    std::vector<std::vector<int32_t>> pairs, expected;
    for (const Logged& l : Of(sym::FireEnemyBulletAlt)) pairs.push_back(l.args);
    const int32_t a1 = set ? 4 : 2, b1 = set ? 12 : 27, b2 = set ? 18 : 33;
    for (const auto& [x, y] : {std::pair{226, 186}, std::pair{174, 186}}) {
      const int32_t ex = x * kPixel, ey = y * kPixel, a = Aim(ex, ey);
      expected.push_back({o, 61, ex, ey, -34, a, a1, 2, 7, b1, 0});
      expected.push_back({o, 61, ex, ey, -42, a, a1, 2, 6, b2, 0});
    }
    EXPECT_EQ(pairs, expected);
  }
}

struct SideRow {
  const char* name;
  bool players;
  std::vector<int32_t> first_directions;  // the first volley's six
};
class FourFanSidesTest : public GunPointStepsTest, public ::testing::WithParamInterface<SideRow> {};

// The side directions open about 256 and follow the aim from the body by 2
// units a segment.
TEST_P(FourFanSidesTest, OpenAboutTheReferenceAndFollowTheTargetSlowly) {
  SetPlayers(GetParam().players);
  Start(sym::StartFourPointFan);
  // The second side volley comes on run 21 and closes the segment, after which the centre at +60
  // has turned. Picking the shots of run 17 keeps that volley out of the directions.
  for (run_ = 1; run_ <= 21; ++run_) Call<uint32_t>(sym::FourPointFanWorker, owner_, kManager, kHandle);
  std::vector<int32_t> first;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    if (l.run == 17) first.push_back(l.args[5]);
  EXPECT_EQ(first, GetParam().first_directions);
  const uint32_t aim = static_cast<uint32_t>(Aim(200 * kPixel, 190 * kPixel));
  // The aim is 278, 22 units from 256, so a turn of at most 2 can't reach it. The check after this
  // one makes sure the word really moved, as the equality alone would also hold if TurnAngle
  // returned its start.
  EXPECT_EQ(BlockWord(60), static_cast<int32_t>(TurnAngle(aim, 256, 2)));
  EXPECT_NE(BlockWord(60), 256);
}

// With the byte set the pairs lie 24, 32 and 40 to either side of 256. With it clear they are
// wider apart, 24, 40 and 56, about 261.
INSTANTIATE_TEST_SUITE_P(Modes, FourFanSidesTest,
                         ::testing::Values(SideRow{"ByteSet", true, {232, 280, 224, 288, 216, 296}},
                                           SideRow{"ByteClear", false, {237, 285, 221, 301, 205, 317}}),
                         [](const ::testing::TestParamInfo<SideRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
