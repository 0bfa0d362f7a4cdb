// Composite enemy G5B's attack steps through their entries: the starters'
// blocks, each worker's schedule as the runs on which it fires in both
// states of the mode byte, the words the shots get, and the libraries that
// take the hard values whatever the byte holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point, so one pixel is 0x10000. Multiply pixel counts by this before
// comparing them with a logged coordinate; Aim shifts right by 16 to get back to pixels.
constexpr int32_t kPx = 0x10000;
using Args = std::vector<int32_t>;

// A call of a double: the worker run it came on and its arguments (a listed
// object's block words and a bullet template's words after them).
struct Logged {
  // Copied from run_ when the call comes in. Calls made inside a starter carry 0, and a second
  // RunWorker on the same block numbers its runs from 1 again.
  int run;
  uint32_t routine;
  // Signed words throughout, so an expected guest address such as owner_ has to be cast to int32_t
  // before it can stand in an Args list.
  Args args;
};

// A test calls Start, which lets a starter fill block_, then RunWorker, which calls the worker
// once per frame on that same block. The doubles append to log_ with the current run number, and
// the tests read the log back through Of and Runs. Start leaves log_, stop_, the work area and the
// mode byte alone, so a test that loops over modes must clear or restore these itself.
class G5BStepsTest : public ModuleTest {
 protected:
  static constexpr uint32_t kHandle = 7;
  // A fixed seed makes the draws predictable: its first value is 8104, whose low bit is 0. Rows
  // and tests that depend on a draw compute it from this constant.
  static constexpr uint32_t kSeed = 0x2468ACE;
  static constexpr int32_t kBodyX = 100 * kPx, kBodyY = 200 * kPx;

  // The base fixture loads the given library. Tests that name none run on the base library, whose
  // workers follow the mode byte.
  explicit G5BStepsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Alloc(2400);
    work_ = Alloc(sizeof(G2AWorkArea));
    // The owner holds the work area's address at +2304, and +8 is its target player, 0 or 1. The
    // starters that flip it and the aim double both work on that word.
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 8, 0);
    G2AWorkArea& w = *gp<G2AWorkArea>(work_);
    w.origin_x = kBodyX;
    w.origin_y = kBodyY;
    // Part records 21 to 24 get points that differ in x by 10 pixels, so a shot's x alone tells
    // which point it came from: 320 pixels is point 2.
    for (uint32_t k = 0; k < 4; ++k) {
      w.part_records[21 + k].anchor_x = PartX(k);
      w.part_records[21 + k].anchor_y = PartY(k);
    }
    game_ = Alloc(8192);
    // The game block has to be in place before SetHard, which writes the mode byte at +144 inside
    // it. Hard is the state a test gets unless it says otherwise.
    SetWord(sym::GameBlockPointer, game_);
    SetHard(true);
    block_ = Alloc(160);
    // With this fill, a word the starter leaves alone reads back as 0xABABABAB, so an expected 0
    // in a StarterRow shows that the starter really wrote it.
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // task memory isn't cleared
    SetWord(sym::RandomSeed, kSeed);

    // Starter and worker get the same block, which is how the worker finds what the starter
    // stored. The flag is read at call time, so a test can set no_memory_ after construction.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = no_memory_ ? 0 : block_; });
    // Stands for the task's stop request: 0 lets a step go on, nonzero asks it to end. The steps
    // that look at it do so after a shot, so the value in stop_ at that moment is what counts.
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_; });
    // The answer depends on the owner's target player at the moment of the call, so an aim taken
    // before a flip differs by 100 from one taken after it. That lets a test tell from a bullet's
    // angle when its aim was taken and at whom.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back(
          {run_, Addr(sym::AimAtTargetPlayer), {static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)}});
      ctx.r3 = static_cast<uint32_t>(
          Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), Peek<uint32_t>(owner_ + 8)));
    });
    // These two are counted through CallsOf and not through log_, so clearing log_ between passes
    // doesn't reset their counts.
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30}) RegisterRoutine(ThisImage(), s);
    // The number is how many argument positions are logged. The PowerPC convention passes the
    // first eight integers in registers, so the ninth and later ones come from the caller's stack
    // frame.
    Record(sym::FireEnemyBullet, 9);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::RandomInt, 1,
           [](PPCContext& ctx, const Logged& l) { ctx.r3 = static_cast<uint32_t>(l.args[0]); });  // the largest value
    // The fourth argument points at a block of words. Its first 11 words are copied during the
    // call and land at args[4] to args[14], so args[8] is the block's word 4.
    Record(sym::StartListedObject, 4, [this](PPCContext&, Logged& l) {
      for (uint32_t i = 0; i < 11; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[3]) + 4 * i));
    });
    // A nonzero marker for a bullet, enough to check that it is handed on to CopyBulletTemplate. A
    // test whose worker writes into the bullet must register a double that returns real memory.
    Record(sym::AllocBullet, 5, [](PPCContext& ctx, const Logged&) { ctx.r3 = 0x5000; });
    // The second argument points at the template, whose 18 words follow as args[2] to args[19].
    // Template word 0 is therefore args[2].
    Record(sym::CopyBulletTemplate, 2, [this](PPCContext&, Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]) + 4 * i));
    });
    // The curves' points: curve 1 at (1000 + t, t), curve 0 at (2000 + t, t).
    Record(sym::UnitPatternStep, 2, [this](PPCContext& ctx, const Logged& l) {
      // The third and fourth arguments are the addresses the point is written to. They aren't
      // logged, so an expected entry holds just the curve and t.
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), CurveX(l.args[0], l.args[1]));
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), CurveY(l.args[1]));
    });
  }

  // The aim the double gives from (x, y) at target player `target`.
  static int32_t Aim(int32_t x, int32_t y, uint32_t target) {
    // Wraps into 0 to 511, a full turn. From 16 pixels below the body at (100, 216) it gives 532 &
    // 511 = 20 for player 0 and 120 for player 1; the factor 2 on y makes a swap of x and y show
    // up.
    return ((x >> 16) + 2 * (y >> 16) + 100 * static_cast<int32_t>(target)) & 511;
  }
  static int32_t PartX(uint32_t k) { return (300 + 10 * static_cast<int32_t>(k)) * kPx; }
  static int32_t PartY(uint32_t k) { return (400 + 20 * static_cast<int32_t>(k)) * kPx; }
  // The two curves' x ranges are 1000 pixels apart, so for t from 0 to 128 a bullet's x gives both
  // its curve and its t.
  static int32_t CurveX(int32_t curve, int32_t t) { return ((curve != 0 ? 1000 : 2000) + t) * kPx; }
  static int32_t CurveY(int32_t t) { return t * kPx; }
  // The seed's step; the value drawn is the new seed shifted right by 16. The arithmetic is
  // unsigned so that it wraps at 32 bits as intended.
  static uint32_t NextSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }
  // Compared with the guest's seed word, this proves how many draws a step made and not merely
  // that it drew.
  static uint32_t SeedAfter(uint32_t seed, int draws) {
    for (int i = 0; i < draws; ++i) seed = NextSeed(seed);
    return seed;
  }

  // Registers a double that logs `args` arguments and returns 0. The default type is a plain
  // function pointer because the empty default lambda converts to one; a caller passing a
  // capturing lambda gets its own type deduced.
  template <typename More = void (*)(PPCContext&, Logged&)>
  void Record(
      CodeSymbol routine, int args, More more = [](PPCContext&, Logged&) {}) {
    // routine, args and more are captured by value because the double runs long after Record has
    // returned.
    RegisterRoutine(ThisImage(), routine, [this, routine, args, more](PPCContext& ctx, uint8_t* b) {
      Logged l{run_, Addr(routine), {}};
      for (int i = 0; i < args; ++i) {
        // Must come before r3 is cleared: that register carries the first argument in and the
        // result out.
        l.args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, static_cast<unsigned>(i))));
      }
      ctx.r3 = 0;
      // Runs after the default result is set, so it may replace r3, and before the entry is
      // stored, so words it appends to l.args end up in the log.
      more(ctx, l);
      log_.push_back(l);
    });
  }
  // Returns copies in call order, so the result stays valid when log_ is cleared or grows.
  std::vector<Logged> Of(CodeSymbol routine) const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
      if (l.routine == ThisImage().Address(routine)) out.push_back(l);
    }
    return out;
  }
  // The runs on which `routine` was called, each once.
  std::vector<int> Runs(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) {
      // Comparing with the last entry is enough because runs only rise within one RunWorker. A
      // pair of bullets on run 2 gives a single 2.
      if (out.empty() || out.back() != l.run) out.push_back(l.run);
    }
    return out;
  }

  void SetHard(bool hard) { Poke<uint8_t>(game_ + 144, hard ? 1 : 0); }
  // Puts the parameter words at the start of an 80-byte list, which holds at most 20 of them. The
  // result is 1 when the starter handed over to its worker and 0 when it got no task memory.
  uint32_t Start(CodeSymbol starter, const std::vector<int32_t>& words = {}) {
    const uint32_t parameters = Alloc(80);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<int32_t>(parameters + 4 * i, words[i]);
    run_ = 0;
    // The player is set anew on each start. It is 0 unless a test changes target_on_start_, so
    // after a starter that flips it the shots go to player 1, which is why most expected aims use
    // 1.
    Poke<uint32_t>(owner_ + 8, target_on_start_);
    return Call<uint32_t>(starter, owner_, manager_, kHandle, parameters);
  }
  // Runs the worker until it ends or `limit` runs have passed, `each` before
  // every run; the run it ended on, or 0.
  template <typename Each = void (*)(int)>
  int RunWorker(
      CodeSymbol worker, int limit, Each each = [](int) {}) {
    // run_ is the member the doubles log, not a local counter. Each call begins again at 1 while
    // the block carries on, so after 194 runs a shot on the 211th frame run appears as run 17.
    for (run_ = 1; run_ <= limit; ++run_) {
      // `each` acts before the worker, so a word it changes is seen by that same run, and a block
      // word it reads is still the one the previous run left.
      each(run_);
      // A worker returns 0 when it has ended its task. Going on after that would run a step whose
      // task is gone.
      if (Call<uint32_t>(worker, owner_, manager_, kHandle) == 0) return run_;
    }
    return 0;
  }
  // Reads the live block, so the result is the state after the last run made.
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  G2AWorkArea& Work() { return *gp<G2AWorkArea>(work_); }

  // manager_ is a marker passed as the second argument of starters and workers. stop_ is what the
  // stop request answers until a test resets it.
  uint32_t owner_ = 0, work_ = 0, game_ = 0, block_ = 0, manager_ = 0x100, stop_ = 0;
  bool no_memory_ = false;
  uint32_t target_on_start_ = 0;
  int run_ = 0;
  std::vector<Logged> log_;
};

// Lists shorter than n come back unchanged, so a comparison still fails when too few entries were
// recorded.
std::vector<int> Prefix(std::vector<int> runs, size_t n) {
  if (runs.size() > n) runs.resize(n);
  return runs;
}

// ---- the starters -----------------------------------------------------------------

struct StarterRow {
  const char* name;
  // The worker is the routine the starter must hand its task to.
  CodeSymbol starter, worker;
  bool hard;
  // The list the starter is given, one word per entry from offset 0.
  std::vector<int32_t> parameters;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
  // Whether the starter turns the owner to the other target player.
  bool flips;
  // How many times the starter steps the random seed, checked exactly so that an extra draw is
  // noticed.
  int draws;
};

// Rows are separate tests with their own fixture, so block, seed and call counts start fresh for
// each.
class G5BStarterTest : public G5BStepsTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(G5BStarterTest, FillsTheBlockAndHandsOverToTheWorker) {
  const StarterRow& row = GetParam();
  SetHard(row.hard);
  // Starting at player 1 makes a flip visible as 0, while a starter that leaves the player alone
  // still shows 1.
  target_on_start_ = 1;
  EXPECT_EQ(Start(row.starter, row.parameters), 1u);
  // Only the listed offsets are checked; a word missing from a row is simply not looked at.
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(offset), value);
  }
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), row.flips ? 0u : 1u);
  ASSERT_EQ(CallsOf(sym::SetTaskRoutine30).size(), 1u);
  // The hand-over must name the worker's entry as the task's next routine. Being called exactly
  // once also rules out a second hand-over that would replace it.
  EXPECT_EQ(CallsOf(sym::SetTaskRoutine30)[0].r[2], Addr(row.worker));
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, row.draws));
}

// The six words at +0 to +20 that most blocks begin with. Head(0, 16, 0, 12, 2) expects wait 0,
// pause 16, countdown 0, interval 12, a 0 at +16 and 2 shots.
const std::vector<std::pair<uint32_t, int32_t>> Head(int32_t wait, int32_t pause, int32_t countdown, int32_t interval,
                                                     int32_t shots) {
  return {{0, wait}, {4, pause}, {8, countdown}, {12, interval}, {16, 0}, {20, shots}};
}
// Adds the words particular to one step to the common six.
std::vector<std::pair<uint32_t, int32_t>> With(std::vector<std::pair<uint32_t, int32_t>> head,
                                               std::vector<std::pair<uint32_t, int32_t>> more) {
  head.insert(head.end(), more.begin(), more.end());
  return head;
}

// The first value the fixture's seed draws, and its low bit.
constexpr uint32_t kFirstValue = ((0x2468ACEu * 1103515245u + 12345u) >> 16);

// kFirstValue comes to 8104, which is even: the Interval row expects 0 at +68, and the
// RotatingHard row a start index of 0 and a sense of 1. Rows with parameters use a different
// number per word to show where each goes; Pincer's 5, 6, 7, 8, 9 land at +64, +72, +56, +60 and
// +20. Some easy rows list just the words that change with the mode byte.
INSTANTIATE_TEST_SUITE_P(
    Blocks, G5BStarterTest,
    ::testing::Values(
        StarterRow{"Switching",
                   sym::StartSwitchingAimedBurstG5B,
                   sym::SwitchingAimedBurstG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 0, 12, 2), {{84, 3}, {88, 3}, {96, -20}}),
                   false,
                   0},
        StarterRow{"PairedHard",
                   sym::StartPairedAimedBurstG5B,
                   sym::PairedAimedBurstG5BWorker,
                   true,
                   {},
                   With(Head(0, 24, 0, 2, 4), {{48, 64}, {76, 1}, {80, 3}, {84, 3}, {92, -20}}),
                   false,
                   0},
        StarterRow{"PairedEasy",
                   sym::StartPairedAimedBurstG5B,
                   sym::PairedAimedBurstG5BWorker,
                   false,
                   {},
                   Head(0, 24, 0, 2, 1),
                   false,
                   0},
        StarterRow{"HomingHard",
                   sym::StartHomingAimedBurstG5B,
                   sym::HomingAimedBurstG5BWorker,
                   true,
                   {},
                   With(Head(0, 32, 0, 2, 2), {{76, 3}, {88, -32}}),
                   true,
                   0},
        StarterRow{"HomingEasy",
                   sym::StartHomingAimedBurstG5B,
                   sym::HomingAimedBurstG5BWorker,
                   false,
                   {},
                   Head(0, 32, 0, 2, 1),
                   true,
                   0},
        StarterRow{"Delayed",
                   sym::StartDelayedAimedBurstG5B,
                   sym::DelayedAimedBurstG5BWorker,
                   true,
                   {},
                   With(Head(192, 64, 0, 16, 3), {{52, 19}, {60, -24}}),
                   true,
                   0},
        StarterRow{"SpreadHard",
                   sym::StartRandomSpreadStreamG5B,
                   sym::RandomSpreadStreamG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 0, 4, 6), {{40, 1}, {52, 40}, {60, -52}}),
                   true,
                   0},
        StarterRow{"SpreadEasy",
                   sym::StartRandomSpreadStreamG5B,
                   sym::RandomSpreadStreamG5BWorker,
                   false,
                   {},
                   Head(0, 16, 0, 8, 6),
                   true,
                   0},
        // Two draws; the first one's low bit picks word B's offset.
        StarterRow{"Interval",
                   sym::StartIntervalAimedShotG5B,
                   sym::IntervalAimedShotG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 0, 0, 1), {{68, static_cast<int32_t>(kFirstValue & 1)}, {80, 46}, {88, -28}}),
                   true,
                   2},
        StarterRow{"AlternatingHard",
                   sym::StartAlternatingGunShotG5B,
                   sym::AlternatingGunShotG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 32, 31, 6), {{28, 0}, {44, 5}, {48, 19}, {56, -20}}),
                   true,
                   0},
        StarterRow{"AlternatingEasy",
                   sym::StartAlternatingGunShotG5B,
                   sym::AlternatingGunShotG5BWorker,
                   false,
                   {},
                   {{44, 2}},
                   true,
                   0},
        StarterRow{"CrossingHard",
                   sym::StartCrossingGunStreamsG5B,
                   sym::CrossingGunStreamsG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 0, 4, 7), {{28, 3}, {48, 19}, {56, -8}}),
                   true,
                   0},
        StarterRow{"CrossingEasy",
                   sym::StartCrossingGunStreamsG5B,
                   sym::CrossingGunStreamsG5BWorker,
                   false,
                   {},
                   {{12, 8}},
                   true,
                   0},
        StarterRow{
            "Pincer",
            sym::StartPincerSweepG5B,
            sym::PincerSweepG5BWorker,
            true,
            {5, 6, 7, 8, 9},
            With(Head(0, 0, 0, 0, 9), {{48, 256}, {56, 7}, {60, 8}, {64, 5}, {72, 6}, {96, 20}, {100, -7}, {104, -7}}),
            true,
            0},
        StarterRow{"CurveVolley",
                   sym::StartCurveVolleyG5B,
                   sym::CurveVolleyG5BWorker,
                   true,
                   {},
                   With(Head(0, 0, 0, 0, 1), {{48, 40}, {56, 10}}),
                   true,
                   0},
        StarterRow{"RotatingHard",
                   sym::StartRotatingPointBurstG5B,
                   sym::RotatingPointBurstG5BWorker,
                   true,
                   {},
                   With(Head(0, 16, 0, 2, 3), {{60, static_cast<int32_t>(kFirstValue & 1)},
                                               {64, (kFirstValue & 1) != 0 ? -1 : 1},
                                               {68, 25},
                                               {76, -12}}),
                   true,
                   1},
        StarterRow{"RotatingEasy",
                   sym::StartRotatingPointBurstG5B,
                   sym::RotatingPointBurstG5BWorker,
                   false,
                   {},
                   {{20, 1}},
                   true,
                   1},
        StarterRow{"FanHard",
                   sym::StartCurveFanG5B,
                   sym::CurveFanG5BWorker,
                   true,
                   {3, 4},
                   With(Head(0, 0, 0, 24, 1), {{88, -18}}),
                   true,
                   1},
        StarterRow{"FanEasy", sym::StartCurveFanG5B, sym::CurveFanG5BWorker, false, {}, {{12, 48}}, true, 1},
        StarterRow{"CrawlerHard",
                   sym::StartCurveCrawlerG5B,
                   sym::CurveCrawlerG5BWorker,
                   true,
                   {1, 2, 16},
                   With(Head(0, 24, 0, 1, 3), {{24, 0}, {28, 2}, {32, 1}, {36, 16}, {96, -10}, {100, -10}}),
                   true,
                   1},
        StarterRow{"CrawlerEasy",
                   sym::StartCurveCrawlerG5B,
                   sym::CurveCrawlerG5BWorker,
                   false,
                   {1, 2, 16},
                   {{4, 48}, {20, 1}},
                   true,
                   1},
        StarterRow{"Muzzle",
                   sym::StartMuzzleTableBurstG5B,
                   sym::MuzzleTableBurstG5BWorker,
                   true,
                   {1, 2, 3},
                   With(Head(0, 16, 0, 16, 2), {{24, 0}, {28, 2}, {48, 11}, {56, 4}, {60, 19}, {68, -4}}),
                   true,
                   0},
        StarterRow{"SideTriple",
                   sym::StartSideTripleLaunchG5B,
                   sym::SideTripleLaunchG5BWorker,
                   true,
                   {1},
                   With(Head(0, 16, 0, 32, 10), {{24, 1}, {36, 256}, {44, 64}}),
                   true,
                   1},
        StarterRow{
            "Relocating",
            sym::StartRelocatingVolleyG5B,
            sym::RelocatingVolleyG5BWorker,
            true,
            {2, 1, 3, 4, 5},
            {{0, 0},  {12, 5}, {16, 8}, {20, 0},  {24, 4},    {28, 0},    {32, 4},    {56, 2},  {60, 0},  {64, 3},
             {72, 1}, {76, 0}, {80, 0}, {96, 17}, {100, -16}, {104, -16}, {112, -16}, {120, 1}, {124, 1}, {136, 5}},
            true,
            1}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// Every starter and worker without task memory ends its task at once and
// writes nothing: no hand-over, the target player as it was.
TEST_F(G5BStepsTest, WithoutTaskMemoryEveryStepEndsAtOnce) {
  // Must be set before the starters run; from here the allocation double answers 0 for starters
  // and workers alike.
  no_memory_ = true;
  const std::vector<std::pair<CodeSymbol, CodeSymbol>> steps = {
      {sym::StartSwitchingAimedBurstG5B, sym::SwitchingAimedBurstG5BWorker},
      {sym::StartPairedAimedBurstG5B, sym::PairedAimedBurstG5BWorker},
      {sym::StartHomingAimedBurstG5B, sym::HomingAimedBurstG5BWorker},
      {sym::StartDelayedAimedBurstG5B, sym::DelayedAimedBurstG5BWorker},
      {sym::StartRandomSpreadStreamG5B, sym::RandomSpreadStreamG5BWorker},
      {sym::StartIntervalAimedShotG5B, sym::IntervalAimedShotG5BWorker},
      {sym::StartAlternatingGunShotG5B, sym::AlternatingGunShotG5BWorker},
      {sym::StartCrossingGunStreamsG5B, sym::CrossingGunStreamsG5BWorker},
      {sym::StartPincerSweepG5B, sym::PincerSweepG5BWorker},
      {sym::StartCurveVolleyG5B, sym::CurveVolleyG5BWorker},
      {sym::StartRotatingPointBurstG5B, sym::RotatingPointBurstG5BWorker},
      {sym::StartCurveFanG5B, sym::CurveFanG5BWorker},
      {sym::StartCurveCrawlerG5B, sym::CurveCrawlerG5BWorker},
      {sym::StartMuzzleTableBurstG5B, sym::MuzzleTableBurstG5BWorker},
      {sym::StartSideTripleLaunchG5B, sym::SideTripleLaunchG5BWorker},
      {sym::StartRelocatingVolleyG5B, sym::RelocatingVolleyG5BWorker},
  };
  size_t kills = 0;
  for (const auto& [starter, worker] : steps) {
    SCOPED_TRACE(Addr(starter));
    EXPECT_EQ(Start(starter, {1, 1, 1, 1, 1}), 0u);
    // The worker is called directly, since the starter made no hand-over. It asks for task memory
    // itself and has to cope with getting none.
    EXPECT_EQ(Call<uint32_t>(worker, owner_, manager_, kHandle), 0u);
    // One kill from the starter and one from the worker. The count runs on over the whole loop, so
    // after the 16 pairs it is 32, and a step that kills twice or not at all fails at its own row.
    kills += 2;
    EXPECT_EQ(CallsOf(sym::KillTask30).size(), kills);
  }
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine30).empty());
  // Start set the player to 0, so a starter that flipped it before checking its memory would leave
  // 1 here. The seed and the empty log rule out early draws, aims and shots in the same way.
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_TRUE(log_.empty());
}

// ---- the schedules -------------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter, worker;
  bool hard;
  std::vector<int32_t> parameters;
  // The call whose runs are compared. A step that makes several kinds of calls gets a row for
  // each, as MuzzleHard and MuzzleBullets do.
  CodeSymbol firing;
  std::vector<int> runs;  // the first runs on which it fires
  int end;                // the run it ends on, 0 when it runs on
  // The most runs to make. It has to lie past the last listed run, and past the end for a step
  // that ends.
  int limit;
};

class G5BScheduleTest : public G5BStepsTest, public ::testing::WithParamInterface<ScheduleRow> {};

// Run n is the task's frame n + 1, because the starter takes the first frame. A shot on run 2
// therefore falls on the third frame.
TEST_P(G5BScheduleTest, FiresOnItsRunsAndEndsWhenItShould) {
  const ScheduleRow& row = GetParam();
  SetHard(row.hard);
  Start(row.starter, row.parameters);
  EXPECT_EQ(RunWorker(row.worker, row.limit), row.end);
  // A step that runs on may fire more often than the row lists, so just the leading runs are
  // compared.
  EXPECT_EQ(Prefix(Runs(row.firing), row.runs.size()), row.runs);
  if (row.end != 0) {
    // Once the step has ended, nothing may follow the listed runs, so the counts must agree as
    // well. This also makes an empty list mean that it fired nothing.
    EXPECT_EQ(Runs(row.firing).size(), row.runs.size());
    EXPECT_EQ(CallsOf(sym::KillTask30).size(), 1u);
  }
}

// An interval word n puts shots n + 1 frames apart, and a pause word p adds p + 1 frames.
// Switching has interval 12 and pause 16: its shots come on 2 and 15, and the next burst on 15 +
// 13 + 17 = 45. Delayed's wait of 192 moves its first shot from run 2 to run 194. A crawler covers
// t from 0 to 128: a step of 16 gives 9 shots in bursts of three, a step of 32 gives 5 and a step
// of 128 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Runs, G5BScheduleTest,
    ::testing::Values(
        // The first shot on the task's third frame; 13 frames apart; after
        // every third burst a long pause and a shot more.
        ScheduleRow{"Switching",
                    sym::StartSwitchingAimedBurstG5B,
                    sym::SwitchingAimedBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {2, 15, 45, 58, 88, 101, 195, 208, 221},
                    0,
                    230},
        ScheduleRow{"SwitchingEasy",
                    sym::StartSwitchingAimedBurstG5B,
                    sym::SwitchingAimedBurstG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBullet,
                    {2, 15, 45, 58, 88, 101, 195, 208, 221},
                    0,
                    230},
        ScheduleRow{"PairedHard",
                    sym::StartPairedAimedBurstG5B,
                    sym::PairedAimedBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {2, 5, 8, 11, 39, 42, 45, 48, 76, 79, 82, 85, 133, 136, 139, 142, 145},
                    0,
                    150},
        ScheduleRow{"PairedEasy",
                    sym::StartPairedAimedBurstG5B,
                    sym::PairedAimedBurstG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBullet,
                    {2, 30, 58, 106, 109},
                    0,
                    110},
        ScheduleRow{"HomingHard",
                    sym::StartHomingAimedBurstG5B,
                    sym::HomingAimedBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {2, 5, 39, 42, 45},
                    0,
                    50},
        ScheduleRow{"HomingEasy",
                    sym::StartHomingAimedBurstG5B,
                    sym::HomingAimedBurstG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBullet,
                    {2, 46, 90},
                    0,
                    100},
        // The first shot in the task's 195th frame.
        ScheduleRow{"DelayedHard",
                    sym::StartDelayedAimedBurstG5B,
                    sym::DelayedAimedBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBulletAlt,
                    {194, 211, 228, 310, 327, 344},
                    0,
                    350},
        ScheduleRow{"DelayedEasy",
                    sym::StartDelayedAimedBurstG5B,
                    sym::DelayedAimedBurstG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBulletAlt,
                    {194, 231, 268, 370, 407, 444},
                    0,
                    450},
        ScheduleRow{"SpreadHard",
                    sym::StartRandomSpreadStreamG5B,
                    sym::RandomSpreadStreamG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 7, 12, 17, 22, 27, 32, 37},
                    0,
                    40},
        ScheduleRow{"SpreadEasy",
                    sym::StartRandomSpreadStreamG5B,
                    sym::RandomSpreadStreamG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 11, 20, 29, 38, 47, 56, 65},
                    0,
                    70},
        // 18, 17, 16 and then 16 frames apart.
        ScheduleRow{"Interval",
                    sym::StartIntervalAimedShotG5B,
                    sym::IntervalAimedShotG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {2, 20, 37, 53, 69},
                    0,
                    70},
        ScheduleRow{"IntervalEasy",
                    sym::StartIntervalAimedShotG5B,
                    sym::IntervalAimedShotG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBullet,
                    {},
                    0,
                    70},
        // 33 frames, then 32, 29, 26, 23 and 20; the sixth shot ends it.
        ScheduleRow{"AlternatingHard",
                    sym::StartAlternatingGunShotG5B,
                    sym::AlternatingGunShotG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {34, 66, 95, 121, 144, 164},
                    164,
                    200},
        ScheduleRow{"AlternatingEasy",
                    sym::StartAlternatingGunShotG5B,
                    sym::AlternatingGunShotG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBullet,
                    {34, 66, 95, 121, 144, 164},
                    164,
                    200},
        ScheduleRow{"CrossingHard",
                    sym::StartCrossingGunStreamsG5B,
                    sym::CrossingGunStreamsG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 7, 12, 17, 22, 27, 32, 54, 59, 64, 69, 74, 79, 84, 106, 111, 116, 121, 126, 131, 136},
                    136,
                    300},
        ScheduleRow{"CrossingEasy",
                    sym::StartCrossingGunStreamsG5B,
                    sym::CrossingGunStreamsG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 11, 20, 29, 38, 47, 56, 82, 91, 100, 109, 118, 127, 136, 162, 171, 180, 189, 198, 207, 216},
                    216,
                    300},
        // Bursts of parameter word 4 shots, one a frame, a waiting frame
        // between them; with the mode byte each burst is six longer.
        ScheduleRow{"PincerHard",
                    sym::StartPincerSweepG5B,
                    sym::PincerSweepG5BWorker,
                    true,
                    {2, 10, 0, 8, 3},
                    sym::FireEnemyBulletVariant5,
                    {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                    14,
                    100},
        ScheduleRow{"PincerEasy",
                    sym::StartPincerSweepG5B,
                    sym::PincerSweepG5BWorker,
                    false,
                    {2, 10, 0, 8, 3},
                    sym::FireEnemyBulletVariant5,
                    {2, 3, 4, 6, 7, 8},
                    8,
                    100},
        ScheduleRow{"PincerOneShot",
                    sym::StartPincerSweepG5B,
                    sym::PincerSweepG5BWorker,
                    true,
                    {2, 10, 0, 8, 1},
                    sym::FireEnemyBulletVariant5,
                    {2, 4, 5, 6, 7, 8, 9, 10},
                    10,
                    100},
        ScheduleRow{"PincerNoBursts",
                    sym::StartPincerSweepG5B,
                    sym::PincerSweepG5BWorker,
                    true,
                    {0, 10, 0, 8, 2},
                    sym::FireEnemyBulletVariant5,
                    {2, 3},
                    3,
                    100},
        ScheduleRow{"CurveVolleyHard",
                    sym::StartCurveVolleyG5B,
                    sym::CurveVolleyG5BWorker,
                    true,
                    {},
                    sym::AllocBullet,
                    {2},
                    2,
                    100},
        ScheduleRow{"CurveVolleyEasy",
                    sym::StartCurveVolleyG5B,
                    sym::CurveVolleyG5BWorker,
                    false,
                    {},
                    sym::AllocBullet,
                    {},
                    2,
                    100},
        ScheduleRow{"RotatingHard",
                    sym::StartRotatingPointBurstG5B,
                    sym::RotatingPointBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 5, 8, 28, 31, 34, 37},
                    0,
                    40},
        ScheduleRow{"RotatingEasy",
                    sym::StartRotatingPointBurstG5B,
                    sym::RotatingPointBurstG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 22, 42},
                    0,
                    50},
        ScheduleRow{"FanHard",
                    sym::StartCurveFanG5B,
                    sym::CurveFanG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 27, 52},
                    0,
                    60},
        ScheduleRow{"FanEasy",
                    sym::StartCurveFanG5B,
                    sym::CurveFanG5BWorker,
                    false,
                    {},
                    sym::FireEnemyBulletChecked,
                    {2, 51, 100},
                    0,
                    110},
        ScheduleRow{"CrawlerHard",
                    sym::StartCurveCrawlerG5B,
                    sym::CurveCrawlerG5BWorker,
                    true,
                    {0, 1, 16},
                    sym::FireEnemyBulletChecked,
                    {2, 4, 6, 33, 35, 37, 64, 66, 68},
                    68,
                    200},
        ScheduleRow{"CrawlerEasy",
                    sym::StartCurveCrawlerG5B,
                    sym::CurveCrawlerG5BWorker,
                    false,
                    {0, 1, 32},
                    sym::FireEnemyBulletChecked,
                    {2, 53, 104, 155, 206},
                    206,
                    300},
        // Two shots, one at each end of the curve.
        ScheduleRow{"CrawlerWholeCurve",
                    sym::StartCurveCrawlerG5B,
                    sym::CurveCrawlerG5BWorker,
                    true,
                    {0, 1, 128},
                    sym::FireEnemyBulletChecked,
                    {2, 4},
                    4,
                    100},
        ScheduleRow{"MuzzleHard",
                    sym::StartMuzzleTableBurstG5B,
                    sym::MuzzleTableBurstG5BWorker,
                    true,
                    {},
                    sym::StartListedObject,
                    {2, 53, 104, 155, 206, 257},
                    274,
                    400},
        ScheduleRow{"MuzzleEasy",
                    sym::StartMuzzleTableBurstG5B,
                    sym::MuzzleTableBurstG5BWorker,
                    false,
                    {},
                    sym::StartListedObject,
                    {2, 103, 204, 305, 406, 507},
                    549,
                    600},
        ScheduleRow{"MuzzleBullets",
                    sym::StartMuzzleTableBurstG5B,
                    sym::MuzzleTableBurstG5BWorker,
                    true,
                    {},
                    sym::FireEnemyBullet,
                    {2, 19, 53, 70},
                    274,
                    400},
        ScheduleRow{"SideTripleHard",
                    sym::StartSideTripleLaunchG5B,
                    sym::SideTripleLaunchG5BWorker,
                    true,
                    {0},
                    sym::StartListedObject,
                    {2, 35, 68, 101},
                    0,
                    110},
        ScheduleRow{"SideTripleEasy",
                    sym::StartSideTripleLaunchG5B,
                    sym::SideTripleLaunchG5BWorker,
                    false,
                    {0},
                    sym::StartListedObject,
                    {2, 65, 128},
                    0,
                    130}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// ---- the aimed bursts' words ---------------------------------------------------------

TEST_F(G5BStepsTest, SwitchingBurstsKeepTheirAimAndTurnToTheOtherPlayer) {
  // Bullets leave 16 pixels below the body, and the aim is taken from there too. Player 0 gives 20
  // here, player 1 gives 120.
  const int32_t below = Aim(kBodyX, kBodyY + 16 * kPx, 0);
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    log_.clear();
    SetHard(hard);
    Poke<uint32_t>(owner_ + 8, 0);
    Start(sym::StartSwitchingAimedBurstG5B);
    // 60 runs cover the shots on runs 2, 15, 45 and 58, two whole bursts.
    RunWorker(sym::SwitchingAimedBurstG5BWorker, 60);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 4u);
    // Burst one at player 1 (flipped at the first reload), burst two at 0.
    const std::vector<int32_t> aims = {(below + 100) & 511, (below + 100) & 511, below, below};
    for (size_t i = 0; i < shots.size(); ++i) {
      // After the owner, the kind and the position come word A, the angle, words B and C and a
      // last 0. Without the byte A is 5 lower, and B and C trade places.
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(owner_), 18, kBodyX, kBodyY + 16 * kPx, hard ? -20 : -25,
                                     aims[i], hard ? 32 : 16, hard ? 16 : 32, 0}));
    }
  }
}

TEST_F(G5BStepsTest, PairedBurstsGrowTheirWordsAndStartAgainAtFourWithoutTheByte) {
  SetHard(false);
  Start(sym::StartPairedAimedBurstG5B);
  std::vector<int32_t> lengths;
  // The lambda looks before each run, so the first entry is the length the starter stored. Adding
  // a length only when it changes gives one entry per step of growth, however many runs a burst
  // takes.
  RunWorker(sym::PairedAimedBurstG5BWorker, 2000, [&](int) {
    if (lengths.empty() || lengths.back() != BlockWord(20)) lengths.push_back(BlockWord(20));
  });
  // With the byte clear the length climbs from 1 to 6 and then falls back to 4, not to 1.
  EXPECT_EQ(Prefix(std::vector<int>(lengths.begin(), lengths.end()), 10),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 4, 5, 6, 4}));
  // Word B stops at 4, word C at 40.
  EXPECT_EQ(BlockWord(76), 4);
  EXPECT_EQ(BlockWord(48), 40);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_GE(shots.size(), 2u);
  // The second bullet has word A 8 higher and word B 1 higher than the first.
  EXPECT_EQ(shots[0].args[4], -20);
  EXPECT_EQ(shots[1].args[4], -12);
  EXPECT_EQ(shots[0].args[6], 1);
  EXPECT_EQ(shots[1].args[6], 2);
  EXPECT_EQ(shots[0].args[7], 64);
}

TEST_F(G5BStepsTest, PairedBurstsWithTheByteStayAtSevenShots) {
  // The fixture's default is hard, which starts the length at 4 and word B at 1. After 2000 runs
  // both must rest at 7, with no fall back as in the easy mode.
  Start(sym::StartPairedAimedBurstG5B);
  RunWorker(sym::PairedAimedBurstG5BWorker, 2000);
  EXPECT_EQ(BlockWord(20), 7);
  EXPECT_EQ(BlockWord(76), 7);
}

TEST_F(G5BStepsTest, HomingBurstsTurnAfterTheTargetByTwoUnitsAShot) {
  Start(sym::StartHomingAimedBurstG5B);  // flips to player 1
  // Two runs make just the first shot, leaving the burst's second shot for run 5.
  RunWorker(sym::HomingAimedBurstG5BWorker, 2);
  const int32_t first = Aim(kBodyX, kBodyY + 16 * kPx, 1);
  // The target moves 40 units round before the second shot.
  Work().origin_x = kBodyX + 40 * kPx;
  // Calls the worker directly because RunWorker would number the runs from 1 again; this keeps the
  // log at 3 to 5.
  for (run_ = 3; run_ <= 5; ++run_) Call<uint32_t>(sym::HomingAimedBurstG5BWorker, owner_, manager_, kHandle);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].args[5], first);
  // The angle goes from 120 to 122 and not to 160: a shot within a burst follows the target by at
  // most 2 units.
  EXPECT_EQ(shots[1].args[5], first + 2);
  EXPECT_EQ(shots[0].args[1], 37);
  EXPECT_EQ(shots[0].args[4], -32);
  EXPECT_EQ(shots[0].args[6], 3);
  EXPECT_EQ(shots[0].args[7], 24);
  // After the burst the bullets are faster and the bursts a shot longer.
  EXPECT_EQ(BlockWord(88), -31);
  EXPECT_EQ(BlockWord(76), 4);
  EXPECT_EQ(BlockWord(20), 3);
}

TEST_F(G5BStepsTest, HomingWordsClimbToTheirLimits) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    // The starter rewrites the block, so the second pass climbs from the beginning again and owes
    // nothing to the first.
    Start(sym::StartHomingAimedBurstG5B);
    RunWorker(sym::HomingAimedBurstG5BWorker, 1500);
    // The words in the block climb to the same limits in both modes except for the burst length,
    // which stays at 1 without the byte.
    EXPECT_EQ(BlockWord(88), -16);
    EXPECT_EQ(BlockWord(76), 7);
    EXPECT_EQ(BlockWord(20), hard ? 6 : 1);
    const Logged last = Of(sym::FireEnemyBullet).back();
    // The mode changes what the shot is given, not what the block holds: with -16 stored, the easy
    // bullet gets -31, and its word C is 45 higher.
    EXPECT_EQ(last.args[4], hard ? -16 : -31);
    EXPECT_EQ(last.args[6], hard ? 7 : 4);
    EXPECT_EQ(last.args[7], hard ? 24 : 69);
  }
}

TEST_F(G5BStepsTest, DelayedBurstsAimEveryShotAfresh) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartDelayedAimedBurstG5B);
    // Stops right on the first shot, so the body can move before the second one takes its aim.
    RunWorker(sym::DelayedAimedBurstG5BWorker, 194);
    Work().origin_x = kBodyX + 5 * kPx;
    // Numbering starts again at 1. The second shot comes 17 runs later with the byte and 37
    // without it, so 40 runs reach it in both modes.
    RunWorker(sym::DelayedAimedBurstG5BWorker, 40);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletAlt);
    ASSERT_GE(shots.size(), 2u);
    const int32_t y = kBodyY + 16 * kPx;
    EXPECT_EQ(shots[0].args, (Args{static_cast<int32_t>(owner_), 19, kBodyX, y, hard ? -24 : -34, Aim(kBodyX, y, 1),
                                   hard ? 5 : 1, 4, 16, 32, 0}));
    // Moving the body 5 pixels moves the angle by 5, from 120 to 125. A burst that kept its first
    // aim would still show 120.
    EXPECT_EQ(shots[1].args[5], Aim(kBodyX + 5 * kPx, y, 1));
    // Start doesn't put the work area back, so the second pass needs the body returned here.
    Work().origin_x = kBodyX;
  }
}

// ---- the stream and the interval shots -----------------------------------------

TEST_F(G5BStepsTest, TheStreamScattersWiderAndStopsAfterTheShotOnRequest) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartRandomSpreadStreamG5B);
    // The double draws the largest value: d + 2, d + 2, d + 4, d + 4, ...
    int end = RunWorker(sym::RandomSpreadStreamG5BWorker, 30, [&](int run) { stop_ = run >= 25 ? 1 : 0; });
    // Otherwise the next pass would begin with the request already standing.
    stop_ = 0;
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    ASSERT_GE(shots.size(), 3u);
    const int32_t d = Aim(kBodyX, kBodyY + 16 * kPx, 1);
    // The bound handed to RandomInt grows from 1 to 3, and since the double returns the bound
    // itself, the scatter shown is the widest allowed at that point.
    EXPECT_EQ(Of(sym::RandomInt)[0].args[0], 1);
    EXPECT_EQ(Of(sym::RandomInt)[2].args[0], 3);
    EXPECT_EQ(shots[0].args[5], d + 2);
    EXPECT_EQ(shots[1].args[5], d + 2);
    EXPECT_EQ(shots[2].args[5], d + 4);
    EXPECT_EQ(shots[0].args[1], 40);
    // Word A also rises from shot to shot, by 3 with the byte and by 1 without it.
    EXPECT_EQ(shots[0].args[4], hard ? -52 : -26);
    EXPECT_EQ(shots[1].args[4], hard ? -49 : -25);
    EXPECT_EQ(shots[0].args[6], 0);
    // The request is read right after a shot: the shot of run 27 (hard) or
    // 29 ends the step.
    EXPECT_EQ(end, hard ? 27 : 29);
  }
}

TEST_F(G5BStepsTest, IntervalShotsAimFromTheBodyAndAlternateWordB) {
  Start(sym::StartIntervalAimedShotG5B);
  // The same low bit the starter stores at +68. It is 0 with this seed, so word B is 9 on the
  // first shot and 10 on the second.
  const int32_t offset = static_cast<int32_t>(kFirstValue & 1);
  // One run takes the aim and the shot follows on the next, which leaves a gap in which to move
  // the body.
  RunWorker(sym::IntervalAimedShotG5BWorker, 1);
  Work().origin_x = kBodyX + 9 * kPx;  // moves after the aim was taken
  RunWorker(sym::IntervalAimedShotG5BWorker, 25);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 2u);
  // The bullet starts from the moved body but flies along the aim taken at (100, 200), which is
  // 600 & 511 = 88. Taking both from the same moment would fail one of the two fields.
  EXPECT_EQ(shots[0].args, (Args{static_cast<int32_t>(owner_), 46, kBodyX + 9 * kPx, kBodyY, -28,
                                 Aim(kBodyX, kBodyY, 1), 9 + offset, 14, 1}));
  // The offset switches between 0 and 1 after a shot, so the two word B values add up to 19
  // whichever way the draw fell.
  EXPECT_EQ(shots[1].args[6], 10 - offset);
}

TEST_F(G5BStepsTest, IntervalShotsWithoutTheByteFireNothingButStopOnRequest) {
  SetHard(false);
  Start(sym::StartIntervalAimedShotG5B);
  // A request while it waits ends it only after its next shot (run 20).
  const int end = RunWorker(sym::IntervalAimedShotG5BWorker, 40, [&](int run) { stop_ = run >= 5 ? 1 : 0; });
  EXPECT_EQ(end, 20);
  // Without the byte the schedule still counts and the request is still read where a shot would
  // be; it is just that no bullet is made.
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// ---- the gun-point patterns --------------------------------------------------------

TEST_F(G5BStepsTest, AlternatingShotsTakeTheGunsInTurn) {
  // The guns sit 48 pixels to either side of the body and 16 pixels above it. On screen y grows
  // downward, hence the minus.
  const int32_t gy = kBodyY - 16 * kPx;
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartAlternatingGunShotG5B);
    RunWorker(sym::AlternatingGunShotG5BWorker, 200);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 6u);
    // The hard values are the starter's 5 going up by one a shot. The easy ones equal its 2 going
    // up the same way and halved: 2/2, 3/2, 4/2, 5/2, 6/2, 7/2.
    const std::vector<int32_t> b =
        hard ? std::vector<int32_t>{5, 6, 7, 8, 9, 10} : std::vector<int32_t>{1, 1, 2, 2, 3, 3};
    for (size_t i = 0; i < 6; ++i) {
      const int32_t x = i % 2 == 0 ? kBodyX + 48 * kPx : kBodyX - 48 * kPx;
      const int32_t speed = hard ? -20 + 6 * static_cast<int32_t>(i) : -35 + 2 * static_cast<int32_t>(i);
      // The aim is taken from the gun that fires and not from the body: 104 from the right gun at
      // x 148, 8 from the left one at x 52.
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(owner_), 19, x, gy, speed, Aim(x, gy, 1), b[i], 5, 0}));
    }
  }
}

TEST_F(G5BStepsTest, CrossingStreamsSweepInwardFromBothGuns) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartCrossingGunStreamsG5B);
    RunWorker(sym::CrossingGunStreamsG5BWorker, 300);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    // Three bursts of seven firing runs, with a bullet from both guns on each: 3 * 7 * 2.
    ASSERT_EQ(shots.size(), 42u);
    const int32_t d = Aim(kBodyX, kBodyY, 1);
    // How far both guns turn from one pair to the next.
    const int32_t sweep = hard ? 22 : 44;
    for (size_t pair = 0; pair < 7; ++pair) {
      const int32_t s = sweep * static_cast<int32_t>(pair);
      EXPECT_EQ(shots[2 * pair].args[2], kBodyX - 48 * kPx);
      // The aim is 88, so with the byte the left gun fires at 184, 162, 140 and on down, while the
      // right gun starts at 88 - 96 = -8 and climbs. The angles are handed on unwrapped, so a
      // negative one is expected here.
      EXPECT_EQ(shots[2 * pair].args[5], d - s + 96);
      EXPECT_EQ(shots[2 * pair + 1].args[2], kBodyX + 48 * kPx);
      EXPECT_EQ(shots[2 * pair + 1].args[5], d + s - 96);
    }
    // Each burst starts outside again.
    EXPECT_EQ(shots[14].args[5], d + 96);
    EXPECT_EQ(shots[0].args[4], hard ? -8 : -28);
    EXPECT_EQ(shots[1].args[4], hard ? -8 : -23);
  }
}

TEST_F(G5BStepsTest, PincerBurstsCloseInOnTheTurningDirection) {
  // The aim from the point above the body: the turning direction starts at
  // 256 and moves 2 a frame toward it, waiting or not.
  const int32_t aim = Aim(kBodyX, kBodyY - 16 * kPx, 1);
  // The aim is 56 here. The check makes sure the direction is still on its way down from 256
  // during the frames examined; an aim reached too early would stop it and spoil the expected
  // angles.
  ASSERT_LT(aim, 256 - 20);
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartPincerSweepG5B, {2, 10, 0, 8, 3});
    // One run on its own shows that the direction already turns while no shot is due: 256 becomes
    // 254.
    RunWorker(sym::PincerSweepG5BWorker, 1);
    EXPECT_EQ(BlockWord(48), 254);
    RunWorker(sym::PincerSweepG5BWorker, 100);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
    ASSERT_GE(shots.size(), 6u);
    const int32_t closing = hard ? 7 : 22;
    // Burst one from the right gun (frames 2 to 4, turning 252 at its first).
    for (int32_t k = 0; k < 3; ++k) {
      // The direction is 252 on frame 2, so the hard shots go at 292, 285 and 278 and the easy
      // ones at 292, 270 and 248.
      EXPECT_EQ(shots[k].args, (Args{static_cast<int32_t>(owner_), 20, kBodyX + 48 * kPx, kBodyY - 16 * kPx,
                                     hard ? -7 : -27, 252 + 48 - 8 - closing * k, hard ? 10 : 4, hard ? -2 : -1, -1}));
    }
    // Burst two from the left gun (first shot at frame 6, turning 244),
    // sweep 8 - 16.
    EXPECT_EQ(shots[3].args[2], kBodyX - 48 * kPx);
    // By frame 6 the direction has turned six times by 2, to 256 - 12 = 244. The left gun's offset
    // is the right one's mirrored, and its first angle is 188.
    EXPECT_EQ(shots[3].args[5], 244 - 48 - 8);
    EXPECT_EQ(shots[3].args[4], hard ? -7 : -22);
    EXPECT_EQ(shots[3].args[6], hard ? 14 : 4);
  }
}

// ---- the part-point and curve patterns ----------------------------------------------

TEST_F(G5BStepsTest, CurveVolleyMakesItsBulletsStraightFromThePool) {
  Work().origin_y = 10 * kPx;  // near the top: made all the same
  // The volley checks this word itself because it takes bullets straight from the pool; it must be
  // 0 for any to be made.
  SetWord(sym::NoFireTimer, 0);
  Start(sym::StartCurveVolleyG5B);
  RunWorker(sym::CurveVolleyG5BWorker, 10);
  const std::vector<Logged> made = Of(sym::AllocBullet);
  ASSERT_EQ(made.size(), 16u);
  for (size_t i = 0; i < made.size(); ++i) {
    // The bullets come in twos, curve 1 first and then curve 0 at the same t, with t going 0, 16,
    // up to 112. Entry 3 is therefore curve 0 at t 16, x 2016 pixels.
    const int32_t t = 16 * static_cast<int32_t>(i / 2);
    const int32_t curve = i % 2 == 0 ? 1 : 0;
    EXPECT_EQ(made[i].args, (Args{40, CurveX(curve, t), CurveY(t), 10, Aim(CurveX(curve, t), CurveY(t), 1)}));
  }
  // The template: the owner and nothing else.
  const std::vector<Logged> copies = Of(sym::CopyBulletTemplate);
  // One template copy per bullet made.
  ASSERT_EQ(copies.size(), 16u);
  EXPECT_EQ(copies[0].args[0], 0x5000);
  EXPECT_EQ(copies[0].args[2], static_cast<int32_t>(owner_));
  // The template's words 1 to 17, all expected to be 0 so that no stray stack contents reach the
  // bullet.
  for (size_t i = 3; i < copies[0].args.size(); ++i) EXPECT_EQ(copies[0].args[i], 0) << i;
}

TEST_F(G5BStepsTest, CurveVolleyMakesNothingWithoutTheByteOrWhileFireIsHeld) {
  // Two separate reasons for no bullets: the first pass has the byte clear and fire free, the
  // second has the byte set and fire held by a nonzero timer.
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    SetWord(sym::NoFireTimer, hard ? 5 : 0);
    log_.clear();
    Start(sym::StartCurveVolleyG5B);
    EXPECT_EQ(RunWorker(sym::CurveVolleyG5BWorker, 10), 2);
    EXPECT_TRUE(Of(sym::AllocBullet).empty());
    // The curve points are still worked out although nothing is fired, so the calls to
    // UnitPatternStep show that the step went through its loop and held back just the bullets.
    EXPECT_EQ(Of(sym::UnitPatternStep).size(), hard ? 16u : 4u);
  }
}

TEST_F(G5BStepsTest, RotatingBurstsGoRoundThePartPointsInTheDrawnSense) {
  for (int32_t sense : {1, -1}) {
    SCOPED_TRACE(sense);
    log_.clear();
    Start(sym::StartRotatingPointBurstG5B);
    // The starter draws the first point and the sense at random, so both are overwritten after
    // Start to test the two senses in turn.
    Poke<int32_t>(block_ + 60, sense == 1 ? 0 : 1);
    Poke<int32_t>(block_ + 64, sense);
    RunWorker(sym::RotatingPointBurstG5BWorker, 140);
    std::vector<int32_t> points;
    for (const Logged& l : Of(sym::FireEnemyBulletChecked)) {
      // Turns the bullet's x back into the point it left from: 330 pixels gives 3.
      const int32_t k = (l.args[2] / kPx - 300) / 10;
      if (points.empty() || points.back() != k) points.push_back(k);
      // Every shot along the aim its point had.
      EXPECT_EQ(l.args[5], Aim(PartX(k), PartY(k), 1));
    }
    // The index wraps at four points both ways: upward 3 is followed by 0, downward 0 is followed
    // by 3.
    EXPECT_EQ(Prefix(std::vector<int>(points.begin(), points.end()), 5),
              sense == 1 ? (std::vector<int>{0, 1, 2, 3, 0}) : (std::vector<int>{1, 0, 3, 2, 1}));
  }
}

TEST_F(G5BStepsTest, CurveFansSpreadAlongCurveOne) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartCurveFanG5B);
    RunWorker(sym::CurveFanG5BWorker, 2);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    // Bullets per fan and the distance between them along the curve: with the byte t runs from 0
    // to 110 in steps of 11, without it from 0 to 100 in steps of 25.
    const int32_t n = hard ? 11 : 5, dt = hard ? 11 : 25;
    ASSERT_EQ(shots.size(), static_cast<size_t>(n));
    const int32_t d = Aim(kBodyX, kBodyY - 16 * kPx, 1);
    for (int32_t i = 0; i < n; ++i) {
      // One aim, 56, serves the whole fan. The angle starts 64 above it and drops by as much as t
      // grows, so the hard fan runs from 120 down to 10.
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(owner_), 20, CurveX(1, dt * i), CurveY(dt * i),
                                     hard ? -18 : -33, d + 64 - dt * i, 1}));
    }
    EXPECT_EQ(BlockWord(84), hard ? -16 : -18);
  }
}

TEST_F(G5BStepsTest, CrawlersRunEitherWayAndStopOnTheBodysWord) {
  // Reversed on curve 0: from t' = 128 down, one aim per burst.
  Start(sym::StartCurveCrawlerG5B, {1, 0, 16});
  RunWorker(sym::CurveCrawlerG5BWorker, 6);
  std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shots[i].args[2], CurveX(0, 128 - 16 * i));
    // The angle is the one from the burst's first point for the three bullets, although their x
    // goes 2128, 2112, 2096.
    EXPECT_EQ(shots[i].args[5], Aim(CurveX(0, 128), CurveY(128), 1));
  }
  EXPECT_EQ(Of(sym::UnitPatternStep)[0].args, (Args{0, 128}));
  // The stop word ends it after its next shot.
  Work().Tail().walk_stop = 1;
  EXPECT_EQ(RunWorker(sym::CurveCrawlerG5BWorker, 100), 27);
  EXPECT_EQ(Runs(sym::FireEnemyBulletChecked).back(), 27);
  Work().Tail().walk_stop = 0;
}

TEST_F(G5BStepsTest, ACrawlerWithoutAStepRunsOn) {
  // With a step of 0, t stays at 0 and so doesn't reach the far end, which is what would finish
  // the walk. The stop word is then the way left to end it.
  Start(sym::StartCurveCrawlerG5B, {0, 1, 0});
  EXPECT_EQ(RunWorker(sym::CurveCrawlerG5BWorker, 500), 0);
  for (const Logged& l : Of(sym::UnitPatternStep)) EXPECT_EQ(l.args, (Args{1, 0}));
}

// ---- the muzzle table and the side launches -----------------------------------------

class G5BMuzzleTest : public G5BStepsTest {
 protected:
  // Fills the three tables with values that differ per burst, so a wrong index shows. The byte and
  // halfword entries are negative, which also checks that the worker widens them with their sign.
  G5BMuzzleTest() {
    for (uint32_t i = 0; i < 6; ++i) {
      // The offsets lie as pairs of words, x at 2 * i and y right after it.
      SetWord(sym::MuzzleOffsetsG5B, static_cast<uint32_t>(Dx(i)), 2 * i);
      SetWord(sym::MuzzleOffsetsG5B, static_cast<uint32_t>(Dy(i)), 2 * i + 1);
      Poke<int8_t>(Addr(sym::MuzzleBytesG5B) + i, static_cast<int8_t>(-3 - static_cast<int32_t>(i)));
      Poke<int16_t>(Addr(sym::MuzzleHalfwordsG5B) + 2 * i, static_cast<int16_t>(-300 - static_cast<int32_t>(i)));
    }
  }
  // Gives -20, -13, -6, 1, 8 and 15 pixels, so offsets to both sides of the body are covered.
  static int32_t Dx(uint32_t i) { return (static_cast<int32_t>(i) * 7 - 20) * kPx; }
  static int32_t Dy(uint32_t i) { return (static_cast<int32_t>(i) * 3 + 5) * kPx; }
};

TEST_F(G5BMuzzleTest, EachBurstOpensAtItsOffsetAndOnlyTheFirstTwoFire) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    Start(sym::StartMuzzleTableBurstG5B);
    RunWorker(sym::MuzzleTableBurstG5BWorker, 600, [&](int) {
      // Reaches guest memory below the frame: the block's unset words stay 0.
      const uint32_t sp = static_cast<uint32_t>(ctx().r1);
      // Fills the 1024 bytes below the stack pointer, where the worker's frame will lie, before
      // each run. A word of the object's block that the worker fails to write would then read
      // 0xA5A5A5A5 in place of the expected 0.
      for (uint32_t a = sp - 1024; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
    });
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
      // The block's address depends on the frame, so args[3] is compared with itself; the words
      // copied from it are what is checked.
      EXPECT_EQ(objects[i].args,
                (Args{211, kBodyX, kBodyY, objects[i].args[3], 0, 0, 0, static_cast<int32_t>(owner_), Dx(i), Dy(i),
                      -3 - static_cast<int32_t>(i), -300 - static_cast<int32_t>(i), 0, 0, 0}));
    }
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    const size_t per_shot = hard ? 4 : 2;
    // Two bursts of two shots each; the four later bursts open their object and fire nothing.
    ASSERT_EQ(shots.size(), 4 * per_shot);
    // Burst 0's first shot: word A in steps of 4, B 11, C 4; its second
    // 20, 6, 6 more; burst 1 starts B at 13.
    const int32_t x0 = kBodyX + Dx(0), y0 = kBodyY + Dy(0);
    for (size_t j = 0; j < per_shot; ++j) {
      const int32_t a = -4 - 4 * static_cast<int32_t>(j);
      // Without the byte word A is 25 lower and words B and C are halved, rounding down: 11
      // becomes 5 and 4 becomes 2.
      EXPECT_EQ(shots[j].args, (Args{static_cast<int32_t>(owner_), 19, x0, y0, hard ? a : a - 25, Aim(x0, y0, 1),
                                     hard ? 11 : 5, hard ? 4 : 2, 0}));
    }
    // The first bullet of the second shot: -4 + 20 = 16 and 11 + 6 = 17, or -9 and 8 without the
    // byte.
    EXPECT_EQ(shots[per_shot].args[4], hard ? 16 : -9);
    EXPECT_EQ(shots[per_shot].args[6], hard ? 17 : 8);
    EXPECT_EQ(shots[2 * per_shot].args[2], kBodyX + Dx(1));
    EXPECT_EQ(shots[2 * per_shot].args[6], hard ? 13 : 6);
    EXPECT_EQ(BlockWord(28), 0);
  }
}

// The burst index stays within the six offsets: an index past them fires
// from the last and ends the step.
TEST_F(G5BMuzzleTest, AnIndexPastTheTableUsesTheLastOffsetAndEnds) {
  Start(sym::StartMuzzleTableBurstG5B);
  // Written after Start, because the starter sets the burst index to 0.
  Poke<int32_t>(block_ + 24, 40);
  // Run 19 is the second shot of that one burst. Ending there shows that the step doesn't step
  // through further indexes.
  EXPECT_EQ(RunWorker(sym::MuzzleTableBurstG5BWorker, 100), 19);
  ASSERT_EQ(Of(sym::StartListedObject).size(), 1u);
  EXPECT_EQ(Of(sym::StartListedObject)[0].args[8], Dx(5));
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[2], kBodyX + Dx(5));
}

TEST_F(G5BStepsTest, SideLaunchFansCloseInOnStraightDown) {
  for (int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    log_.clear();
    Start(sym::StartSideTripleLaunchG5B, {side});
    // Volleys come on runs 2, 35, 68 and so on. The request from run 401 on is first seen at the
    // next volley, run 431, which makes 14 volleys.
    const int end = RunWorker(sym::SideTripleLaunchG5BWorker, 500, [&](int run) { stop_ = run > 400 ? 1 : 0; });
    stop_ = 0;
    EXPECT_EQ(end, 398 + 33);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), 3u * 14);
    const int32_t x = side == 0 ? kBodyX + 60 * kPx : kBodyX - 60 * kPx;
    // 64 to either side of 256, straight down: the launch point on the right starts at 192 and the
    // one on the left at 320.
    const int32_t middle = side == 0 ? 192 : 320;
    const std::vector<int32_t> headings = {middle, middle + 48, middle - 48};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(objects[k].args, (Args{210, x, kBodyY - 32 * kPx, objects[k].args[3], 0, 0, 0, 32, headings[k],
                                       static_cast<int32_t>(owner_), 0, 0, 0, 0, 0}));
    }
    // 4 closer a volley, 24 from 256 from the eleventh on.
    EXPECT_EQ(objects[3].args[8], side == 0 ? 196 : 316);
    EXPECT_EQ(objects[30].args[8], side == 0 ? 232 : 280);
    EXPECT_EQ(objects[36].args[8], side == 0 ? 232 : 280);
  }
}

// ---- the relocating side unit -----------------------------------------------------

class G5BRelocatingTest : public G5BStepsTest {
 protected:
  // Records 33 and 34 are the anchors for side 0 and side 1, placed apart so that using the wrong
  // one shows. The layer step of 3 pixels is the drift per frame.
  G5BRelocatingTest() {
    G2AWorkArea& w = Work();
    w.part_records[33].pos_x = 500 * kPx;
    w.part_records[33].pos_y = 600 * kPx;
    w.part_records[34].pos_x = 700 * kPx;
    w.part_records[34].pos_y = 800 * kPx;
    w.burst_copy_word = 1;
    GameBlock::Current(Guest()).layer_step(1) = 3 * kPx;
  }
  // The unit the worker moves for that side; the references reach into guest memory, so the tests
  // can both set it up and read it back.
  G2AArm& Unit(int32_t side) { return side == 0 ? Work().mover_a : Work().mover_b; }
  // The spot that draws g and h give.
  static std::pair<int32_t, int32_t> Spot(int32_t side, uint32_t seed_before) {
    const uint32_t g = NextSeed(seed_before) >> 16, h = NextSeed(NextSeed(seed_before)) >> 16;
    const int32_t sign = side == 0 ? 1 : -1;
    const int32_t ax = side == 0 ? 500 * kPx : 700 * kPx, ay = side == 0 ? 600 * kPx : 800 * kPx;
    // 0x80000 is 8 pixels. The spot lies 16 to 32 pixels from the anchor in x, to the left for
    // side 0 and to the right for side 1, and 0 to 32 pixels above it. Side 0 thus lands between x
    // 468 and 484.
    return {ax - static_cast<int32_t>(g % 3 + 2) * sign * 0x80000, ay + (static_cast<int32_t>(h % 5) - 4) * 0x80000};
  }
  // Runs the worker with the unit arriving on run `arrives`.
  int Run(int32_t side, int limit, int arrives = 2) {
    // The worker sets `travelling` on its first run, so the arrival has to come on run 2 or later.
    // It is given once per call, so a step that places its unit again stays in its travelling
    // phase.
    return RunWorker(sym::RelocatingVolleyG5BWorker, limit, [&](int run) {
      if (run == arrives) Unit(side).travelling = 0;
    });
  }
};

TEST_F(G5BRelocatingTest, PlacesTheUnitBesideItsAnchor) {
  for (int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    Start(sym::StartRelocatingVolleyG5B, {1, side, 3, 2, 2});
    // Read after Start because the starter has already made one draw; the spot comes from the two
    // that follow.
    const uint32_t seed = WordAt(sym::RandomSeed);
    RunWorker(sym::RelocatingVolleyG5BWorker, 1);
    const auto [x, y] = Spot(side, seed);
    EXPECT_EQ(Unit(side).mover_target_x.get(), x);
    EXPECT_EQ(Unit(side).mover_target_y.get(), y);
    EXPECT_EQ(Unit(side).relocating.get(), 1);
    EXPECT_EQ(Unit(side).travelling.get(), 1);
    // Exactly two draws, one for x and one for y, with none repeated.
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 2));
    // While it travels only the drift runs: 3 pixels a frame.
    RunWorker(sym::RelocatingVolleyG5BWorker, 3);
    EXPECT_EQ(Unit(side).mover_target_x.get(), x + 9 * kPx);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(G5BRelocatingTest, TheSameSpotIsDrawnAgain) {
  Start(sym::StartRelocatingVolleyG5B, {1, 0, 3, 2, 2});
  const uint32_t seed = WordAt(sym::RandomSeed);
  const auto [x, y] = Spot(0, seed);
  // Puts the unit's target on the very spot the first two draws give, so that the worker has to
  // reject it.
  Unit(0).mover_target_x = x;
  Unit(0).mover_target_y = y;
  // Draws until the spot differs; with this seed at least one redraw.
  RunWorker(sym::RelocatingVolleyG5BWorker, 1);
  uint32_t s = seed;
  int draws = 0;
  // Follows the worker's redraws on the host: each rejected spot uses up two draws. It goes on
  // until a different spot comes up, in case neighbouring draws give the same one again.
  while (Spot(0, s) == std::make_pair(x, y)) {
    s = SeedAfter(s, 2);
    draws += 2;
  }
  EXPECT_GE(draws, 2);
  EXPECT_EQ(Unit(0).mover_target_x.get(), Spot(0, s).first);
  EXPECT_EQ(Unit(0).mover_target_y.get(), Spot(0, s).second);
  // The rejected pairs plus the pair that was accepted.
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, draws + 2));
}

TEST_F(G5BRelocatingTest, NoDriftWhileThePauseWordIsSet) {
  Start(sym::StartRelocatingVolleyG5B, {1, 0, 3, 2, 2});
  RunWorker(sym::RelocatingVolleyG5BWorker, 1);
  const int32_t x = Unit(0).mover_target_x.get();
  SetWord(sym::ModulePauseWord, 1);
  // Two runs would normally move the target by 6 pixels; with the pause word set it must stay
  // where it was.
  RunWorker(sym::RelocatingVolleyG5BWorker, 2);
  EXPECT_EQ(Unit(0).mover_target_x.get(), x);
  SetWord(sym::ModulePauseWord, 0);
}

struct CycleRow {
  const char* name;
  bool hard;
  std::vector<int32_t> parameters;  // cycles, side, n, shots, wait and volley size
  std::vector<int> volley_runs;     // the first
  std::vector<int> shot_runs;       // the pairs' runs
  // Here a step has to end within the 300 runs the test allows; there is no row that runs on.
  int end;
};

class G5BCycleTest : public G5BRelocatingTest, public ::testing::WithParamInterface<CycleRow> {};

TEST_P(G5BCycleTest, HoldsFiresItsCycleAndReleasesTheUnit) {
  const CycleRow& row = GetParam();
  SetHard(row.hard);
  Start(sym::StartRelocatingVolleyG5B, row.parameters);
  const int32_t side = row.parameters[1];
  // The unit arrives on run 2, which the expected runs in the rows count from.
  EXPECT_EQ(Run(side, 300), row.end);
  std::vector<int> volleys, pairs;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    // The bullets are told apart by their kind, the second argument: 37 is a volley's, 17 a
    // pair's. Kind 18, the extra bullet, comes on the same runs as some pairs and is left out
    // below.
    std::vector<int>& runs = l.args[1] == 37 ? volleys : l.args[1] == 17 ? pairs : volleys;
    if (l.args[1] == 18) continue;
    if (runs.empty() || runs.back() != l.run) runs.push_back(l.run);
  }
  EXPECT_EQ(Prefix(volleys, row.volley_runs.size()), row.volley_runs);
  EXPECT_EQ(pairs, row.shot_runs);
  // The step must give the unit back when it ends, or it would stay claimed for a relocation that
  // is over.
  EXPECT_EQ(Unit(side).relocating.get(), 0);
}

// The first pair comes 33 frames after the wait runs out: 4 + 33 = 37, or 2 + 33 = 35 with empty
// volleys. A cycle count of 0 gives the same runs as a count of 1, so a cycle is played in full
// before the count is looked at.
INSTANTIATE_TEST_SUITE_P(Cycles, G5BCycleTest,
                         ::testing::Values(
                             // Arrives on run 2: a volley every second frame from run 3; the wait
                             // of 2 runs out on run 4, the first shot 33 frames later, then every
                             // 5 frames.
                             CycleRow{"OneCycle", true, {1, 0, 3, 2, 2}, {3, 5, 7, 9}, {37, 42}, 42},
                             CycleRow{"NoCycles", false, {0, 1, 3, 2, 2}, {3, 5, 7, 9}, {37, 42}, 42},
                             // Without volley bullets the wait of 0 runs out on the first
                             // holding frame.
                             CycleRow{"EmptyVolleys", true, {1, 0, 3, 2, 0}, {}, {35, 40}, 40}),
                         [](const ::testing::TestParamInfo<CycleRow>& info) { return std::string(info.param.name); });

TEST_F(G5BRelocatingTest, VolleysAndPairsCarryTheirWords) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard);
    SetHard(hard);
    log_.clear();
    // The bullets leave from where the unit is, not from its target, so its position is given
    // values of its own. The aim from (510, 590) at player 1 is 254.
    Unit(0).mover_x = 510 * kPx;
    Unit(0).mover_y = 590 * kPx;
    Start(sym::StartRelocatingVolleyG5B, {1, 0, 3, 4, 2});
    Run(0, 300);
    const std::vector<Logged> all = Of(sym::FireEnemyBullet);
    std::vector<Logged> volley, pairs, extras;
    for (const Logged& l : all) (l.args[1] == 37 ? volley : l.args[1] == 17 ? pairs : extras).push_back(l);
    const int32_t x = 510 * kPx, y = 590 * kPx;
    const int32_t d = Aim(x, y, 1);
    // The first volley: two bullets, C 192 apart (+15 without the byte).
    ASSERT_GE(volley.size(), 4u);
    EXPECT_EQ(volley[0].args, (Args{static_cast<int32_t>(owner_), 37, x, y, 16, d, 2, hard ? 192 : 207, -1}));
    // The second bullet of a volley has twice the first one's 192, plus the same 15 without the
    // byte. The next volley starts 4 lower, at 188.
    EXPECT_EQ(volley[1].args[7], hard ? 384 : 399);
    EXPECT_EQ(volley[2].args[7], hard ? 188 : 203);
    // The pairs: B q + 1 and q, C from the pair word, word A +1 a shot.
    ASSERT_EQ(pairs.size(), 8u);
    const int32_t q = hard ? 1 : 0;
    EXPECT_EQ(pairs[0].args, (Args{static_cast<int32_t>(owner_), 17, x, y, -30, d, q + 1, 32, 1}));
    EXPECT_EQ(pairs[1].args[6], q);
    EXPECT_EQ(pairs[2].args[4], -29);
    EXPECT_EQ(pairs[2].args[7], hard ? 33 : 36);
    // The extra bullet on the second and fourth shots.
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(extras[0].args, (Args{static_cast<int32_t>(owner_), 18, x, y, -15, d, hard ? 3 : 1, hard ? 12 : 48, 0}));
    EXPECT_EQ(extras[1].args[6], hard ? 4 : 2);
    EXPECT_EQ(extras[1].args[4], -13);
  }
}

TEST_F(G5BRelocatingTest, ThePairsAimFollowsTheTargetAndEachCycleMovesOnAtTheOtherPlayer) {
  // Two cycles of two shots with empty volleys, so the first cycle ends on run 40 as in the
  // EmptyVolleys row.
  Start(sym::StartRelocatingVolleyG5B, {2, 0, 1, 2, 0});
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);
  Run(0, 40);  // the first cycle ends on run 40
  // Between cycles the phase word is back at its start and the player has flipped once more, from
  // 1 to 0. The unit is still claimed because another cycle is due.
  EXPECT_EQ(BlockWord(0), 0);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  EXPECT_EQ(Unit(0).relocating.get(), 1);
  // The next cycle places the unit anew and aims afresh.
  RunWorker(sym::RelocatingVolleyG5BWorker, 1);
  EXPECT_EQ(Unit(0).travelling.get(), 1);
  EXPECT_EQ(BlockWord(60), 0);
  std::vector<Logged> pairs;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    if (l.args[1] == 17) pairs.push_back(l);
  // Two shots of two bullets from the first cycle; the one run of the second cycle only places the
  // unit.
  ASSERT_EQ(pairs.size(), 4u);
  // n = 1: B words 1 and 0.
  EXPECT_EQ(pairs[0].args[6], 1);
  EXPECT_EQ(pairs[1].args[6], 0);
}

// ---- per library -------------------------------------------------------------------------

class G5BBuildTest : public G5BStepsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Loads the row's library in place of the base one, so the symbols resolve to that library's own
  // routines.
  G5BBuildTest() : G5BStepsTest(*GetParam()) {}
};

// Every library but the base one fires the interval shots and launches at
// the hard values whatever the mode byte holds.
TEST_P(G5BBuildTest, TheCommonWorkersIgnoreTheModeByte) {
  const bool common = GetParam()->step_workers_ignore_mode_byte;
  // Ties the descriptor's flag to the library's name, so the expectations below can't hang on a
  // flag set for the wrong library.
  EXPECT_EQ(common, std::string(GetParam()->library) != "orvane_sela_ruzarera");

  SetHard(false);
  Start(sym::StartIntervalAimedShotG5B);
  RunWorker(sym::IntervalAimedShotG5BWorker, 40);
  // With the byte clear the others keep the hard schedule and the base library fires nothing.
  EXPECT_EQ(Runs(sym::FireEnemyBullet), common ? (std::vector<int>{2, 20, 37}) : (std::vector<int>{}));

  log_.clear();
  Start(sym::StartSideTripleLaunchG5B, {0});
  RunWorker(sym::SideTripleLaunchG5BWorker, 70);
  EXPECT_EQ(Runs(sym::StartListedObject), common ? (std::vector<int>{2, 35, 68}) : (std::vector<int>{2, 65}));
  ASSERT_GE(Of(sym::StartListedObject).size(), 2u);
  // The volley's second heading: 192 + 48 = 240 with the hard spread, 192 + 78 = 270 with the base
  // library's easy one.
  EXPECT_EQ(Of(sym::StartListedObject)[1].args[8], common ? 240 : 270);
}

// The other libraries' switching bursts and curve crawlers never read the
// mode byte: started with it set and run with it clear, they shoot as the
// base library's workers do with it set, but take each bullet from the pool
// themselves (the switching bursts with their words at +18 and +20), held
// back only by the no-fire word. The base library's workers follow the byte.
TEST_P(G5BBuildTest, TheSwitchingBurstsAndCrawlersOfTheOthersTakeTheirBulletsFromThePool) {
  const bool common = GetParam()->step_workers_ignore_mode_byte;
  std::vector<uint32_t> requests;
  // Replaces the fixture's marker with real memory, because these workers write fields into the
  // bullet they get. The addresses are kept so that the fields can be read after the run.
  Record(sym::AllocBullet, 5, [&](PPCContext& ctx, const Logged&) {
    requests.push_back(Alloc(sizeof(BulletRequest)));
    ctx.r3 = requests.back();
  });
  // Joins the five logged arguments with the three fields written afterwards. The k-th request
  // belongs to the k-th logged call as long as log_ and requests are cleared together.
  const auto taken = [&](size_t k) {
    const BulletRequest& r = *gp<BulletRequest>(requests[k]);
    Args a = Of(sym::AllocBullet)[k].args;
    a.insert(a.end(), {r.state, r.fan_count.get(), r.fan_spacing.get()});
    return a;
  };
  const int32_t gun_y = kBodyY + 16 * kPx, below = Aim(kBodyX, gun_y, 0);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    SetWord(sym::NoFireTimer, held ? 1 : 0);
    log_.clear();
    requests.clear();
    // The starter reads the byte as well, so it is set while the block is filled and cleared
    // before the worker runs. Any easy value seen after that comes from the worker's own reading.
    SetHard(true);
    Start(sym::StartSwitchingAimedBurstG5B);
    SetHard(false);
    RunWorker(sym::SwitchingAimedBurstG5BWorker, 60);
    EXPECT_EQ(Of(sym::FireEnemyBullet).size(), common ? 0u : 4u);
    // When fire is held the others ask the pool for nothing, while the base library still calls
    // its firing routine and leaves the check to it.
    ASSERT_EQ(Of(sym::AllocBullet).size(), common && !held ? 4u : 0u);
    if (common && !held) {
      // The first burst goes to player 1 at 120 and the second to player 0 at 20, with the hard
      // words 32 and 16.
      EXPECT_EQ(taken(0), (Args{18, kBodyX, gun_y, -20, (below + 100) & 511, 2, 32, 16}));
      EXPECT_EQ(taken(3), (Args{18, kBodyX, gun_y, -20, below, 2, 32, 16}));
    } else if (!common) {
      // The block holds the hard -20, yet the base worker fires at -25 because it looks at the
      // byte when it shoots.
      EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[4], -25);
    }

    log_.clear();
    requests.clear();
    SetHard(true);
    Start(sym::StartCurveCrawlerG5B, {1, 0, 16});
    SetHard(false);
    RunWorker(sym::CurveCrawlerG5BWorker, 6);
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), common ? 0u : 3u);
    ASSERT_EQ(Of(sym::AllocBullet).size(), common && !held ? 3u : 0u);
    const int32_t aim = Aim(CurveX(0, 128), CurveY(128), 1);
    if (common && !held) {
      for (size_t k = 0; k < 3; ++k) {
        // Walks back from the far end: 128, 112, 96, with the angle of the first point kept.
        const int32_t t = 128 - 16 * static_cast<int32_t>(k);
        EXPECT_EQ(Of(sym::AllocBullet)[k].args, (Args{18, CurveX(0, t), CurveY(t), -10, aim}));
        // The template has to go into the very request just taken from the pool, and its first
        // word names the owner.
        EXPECT_EQ(Of(sym::CopyBulletTemplate)[k].args[0], static_cast<int32_t>(requests[k]));
        EXPECT_EQ(Of(sym::CopyBulletTemplate)[k].args[2], static_cast<int32_t>(owner_));
      }
    } else if (!common) {
      // Started with -10 in the block, the base crawler fires 10 lower once the byte is clear.
      EXPECT_EQ(Of(sym::FireEnemyBulletChecked)[0].args[4], -20);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G5BBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
