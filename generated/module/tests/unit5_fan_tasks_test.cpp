// The group-5 boss's fan and pair sub-tasks of the common build: the
// requests each makes frame by frame from the blocks their starters leave,
// the end of each task, no-fire and a full pool, the end request, the
// starters' words on dirty task memory, and which library runs which body.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/fourth_character_task_starters.h"
#include "generated/module/composites/unit5_fan_workers.h"
#include "generated/module/composites/unit5_gun_fans.h"
#include "generated/module/composites/unit5_pair_workers.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Aim;
using BlockWords = std::vector<std::pair<uint32_t, int32_t>>;

// The enemy's two points: its position (+8/+12) and its reference point
// (+14664/+14668).
constexpr int32_t kX = 50 * kPx, kY = 60 * kPx;
// The second set of coordinates differs from the first on both axes, so a worker that aims or
// fires from the wrong one of the two points misses the expected shots.
constexpr int32_t kRefX = 70 * kPx, kRefY = 30 * kPx;
constexpr int32_t kU = kPx;

// A request flattened to plain numbers when Shots() reads it back. The frame is the run on which
// the pool was asked, and the other fields are the request's memory as the worker finally left it.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle, state, ways, spacing;
  // Compares the frame as well as the request's values, so one EXPECT_EQ on two vectors of shots
  // checks timing, order, count and contents together.
  bool operator==(const Shot&) const = default;
};
// GoogleTest picks this printer up for failure messages. Positions are divided down to whole
// pixels, so two shots that differ by less than a pixel print alike yet still compare unequal.
void PrintTo(const Shot& s, std::ostream* os) {
  *os << "{f" << s.frame << " k" << s.kind << " (" << s.x / kU << "," << s.y / kU << ") v" << s.speed << " a"
      << s.angle << " st" << s.state << " " << s.ways << "/" << s.spacing << "}";
}
// A single bullet's request: the pool's own words at +0, +18 and +20.
Shot Single(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
  // The request holds its angle as an unsigned halfword, so the expected angle is cut the same
  // way: -5 becomes 65531. The three 1s are what the pool double writes itself, so they hold while
  // the worker leaves those words alone.
  return {frame, kind, x, y, speed, angle & 0xFFFF, 1, 1, 1};
}
// A fan is a single request, not one per bullet: the worker sets state 2 and writes the ways at
// +18 and the spacing at +20 over the pool's 1s.
Shot Fan(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t ways,
         int32_t spacing) {
  // The angle is masked as in Single(), so expected values may be written as an aim plus or minus
  // an offset without minding the wrap.
  return {frame, kind, x, y, speed, angle & 0xFFFF, 2, ways, spacing};
}

// The fixture is built as a local object inside plain TESTs, so that one test can make several,
// one for each library or row. GoogleTest doesn't call SetUp() on such objects, so the constructor
// has to leave everything ready.
class Unit5FanTaskTest : public sub_task_tests::SubTaskTest {
 public:
  explicit Unit5FanTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    // The enemy's work area must reach past the furthest word the tests use, the reference point's
    // y at +14668; 16384 bytes cover it.
    area_ = Alloc(16384);
    // The workers find the work area through this pointer in the owner, so it has to be set before
    // a task is started.
    Poke<uint32_t>(object_ + 2304, area_);
    MoveTo(kX, kY);
    Poke<int32_t>(area_ + 14664, kRefX);
    Poke<int32_t>(area_ + 14668, kRefY);
    // Double of the bullet pool. It takes kind, x, y, speed and angle in r3 to r7 and answers the
    // request's address, or 0 when the pool is to look full. A refused request isn't noted, so
    // Shots() stays empty then.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (pool_full_) {
        ctx.r3 = 0;
        return;
      }
      // A fresh block for each request keeps earlier ones readable after the worker has moved on,
      // since Shots() reads the memory only when a test asks for it.
      const uint32_t r = Alloc(sizeof(BulletRequest));
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      // These halfwords start at 1, so a request the worker doesn't turn into a fan reads back as
      // 1/1, which is what Single() expects.
      for (uint32_t h : {18u, 20u, 22u, 26u}) Poke<uint16_t>(r + h, 1);
      requests_.push_back({frame_, r});
      // The word goes up while the worker is still inside its call for a bullet. A worker that
      // read the word again before its next shot would lose that shot.
      if (hold_after_request_) SetNoFire(true);
      ctx.r3 = r;
    });
    // Double of the template copy: 72 bytes, or 18 words, go from the template to +36 of the
    // request.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      // Counted before the null check, so a call with no request still counts. That is how the
      // tests tell a full pool, where the copy is still called, from held fire, where it isn't.
      ++copies_;
      // With a full pool the worker passes the 0 it got from the pool; without this check the copy
      // would write to low guest memory.
      if (ctx.r3 != 0 && ctx.r4 != 0) {
        for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(ctx.r3 + 36 + i, Peek<uint32_t>(ctx.r4 + i));
      }
      ctx.r3 = 0;
    });
  }
  // testing::Test leaves TestBody() pure virtual, so without this empty body the fixture couldn't
  // be created as a local object.
  void TestBody() override {}

  // Moves the position alone. The reference point stays, so workers that fire from that point
  // aren't affected by this.
  void MoveTo(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + 8, x);
    Poke<int32_t>(area_ + 12, y);
  }
  // Starts `worker` on the 30-pool with a dirty block of `size` bytes in
  // which `words` are written, as its starter would leave it.
  uint32_t StartWith(CodeSymbol worker, uint32_t size, const BlockWords& words) {
    // The memory has to be soiled before the block is taken from it. Words left out of the list
    // then hold garbage, and a worker that reads one its starter doesn't set shows up as a wrong
    // shot.
    DirtyTaskMemory();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    // Restarting the count makes the worker's first run frame 1, which the expected frames rely
    // on.
    frame_ = 0;
    return handle;
  }
  // Runs `frames` worker frames on a soiled stack; the results by frame.
  std::vector<uint32_t> RunFor(uint32_t handle, int frames) {
    std::vector<uint32_t> results;
    // Stops as soon as the task's record is gone, so for a task run from its start the number of
    // results is the frame it ended on, and a generous limit such as 400 costs nothing.
    for (int i = 0; i < frames && Record30(handle) != 0; ++i) {
      // Soiled before each frame, so a worker that counts on values left on the stack by its
      // previous run fails.
      DirtyStack();
      results.push_back(Run(handle));
    }
    return results;
  }
  // Asks the task manager itself rather than trusting the worker's last result, since some workers
  // kill their own task and still answer 1.
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord30, manager_, handle) != 0; }
  // Sets the mark in the task's record directly. The task must still be alive, because a finished
  // one has no record to write to.
  void AskToEnd(uint32_t handle) { Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1); }
  void SetNoFire(bool held) { SetWord(sym::NoFireTimer, held ? 1 : 0); }

  // Reads the requests as they stand now, with what the worker wrote after the pool answered.
  // Speed, ways and spacing are signed halfwords, while the angle is unsigned and so comes back as
  // 0 to 65535.
  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const auto& [f, r] : requests_) {
      out.push_back({f, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
                     Peek<uint16_t>(r + 14), Peek<uint8_t>(r), Peek<int16_t>(r + 18), Peek<int16_t>(r + 20)});
    }
    return out;
  }
  // Every request's template: the owner, then zeros.
  void ExpectOwnerTemplates() {
    // With no requests this loop checks nothing, so the callers compare Shots() with a non-empty
    // list as well.
    for (const auto& [f, r] : requests_) {
      EXPECT_EQ(Peek<uint32_t>(r + 36), object_) << f;
      for (uint32_t i = 4; i < 72; i += 4) EXPECT_EQ(Peek<uint32_t>(r + 36 + i), 0u) << f << " +" << i;
    }
  }
  // One entry for each aim call, so a frame with two aims appears twice. The lists therefore check
  // how often a worker aims as well as when.
  std::vector<int> AimFrames() {
    std::vector<int> out;
    for (const auto& l : log_) {
      if (l.routine == Addr(sym::AimAtTargetPlayer)) out.push_back(l.frame);
    }
    return out;
  }

  // Frame and guest address of each request granted, in the order asked for. The order matters:
  // for the gun pairs the right gun's shot is expected before the left's.
  std::vector<std::pair<int, uint32_t>> requests_;
  bool pool_full_ = false;
  bool hold_after_request_ = false;  // each request raises the no-fire word
  // Calls of the template copy, including those made with no request.
  int copies_ = 0;

  using SubTaskTest::Addr;
  using SubTaskTest::DirtyTaskMemory;
  using SubTaskTest::area_;
  using SubTaskTest::kStarterSeed;
  using SubTaskTest::Launch;
  using SubTaskTest::LaunchStarter;
  using SubTaskTest::log_;
  using SubTaskTest::Of;
  using SubTaskTest::Record;
  using SubTaskTest::Block;
  using SubTaskTest::BlockWord;
  using SubTaskTest::frame_;
  using SubTaskTest::object_;
  using SubTaskTest::Peek;
  using SubTaskTest::Poke;
  using SubTaskTest::Record30;
  using SubTaskTest::Seed;
  using SubTaskTest::SetSeed;
  using SubTaskTest::SetWord;
  using SubTaskTest::SeedAfter;
  using SubTaskTest::SetPlayers;
  using SubTaskTest::RegisterRoutine;
};

// The blocks as their starters leave them.
BlockWords CyclingFanWords(int32_t fans) {
  // The word at +24 is the number of fans after which the task ends. The one at +52 is the ways of
  // the third fan in a cycle, which grows by 1 a cycle: 3, then 4.
  return {{4, 32},  {8, 40},  {12, 0}, {16, 28}, {20, 0}, {24, fans}, {28, 0},  {32, 0},  {36, 256}, {40, 19},
          {44, 0},  {48, 0},  {52, 3}, {56, 6},  {72, 256}, {76, 0},  {80, 3},  {84, 38}, {88, 0}};
}
BlockWords SideStreamWords(int32_t volleys) {
  // The word at +36 counts volleys on from the value given, and its low bit picks the side: even
  // fires from the left, odd from the right with a fan added. +40 is the stream's offset from the
  // aim, and +52 the ways of the next fan.
  return {{0, 0},  {4, 128}, {8, 0},   {12, 14}, {16, 0},  {20, 1},  {32, 13},
          {36, volleys}, {40, 12}, {44, 224}, {52, 3}, {56, 46}, {60, 0}, {64, 0}};
}
BlockWords SwingingPairWords(int32_t shots) {
  // The word at +20 is the number of pairs after which the task ends; a count of 0 leaves it
  // running without a shot.
  return {{0, 0}, {4, 128}, {8, 0}, {12, 3}, {16, 0}, {20, shots}, {32, 1}, {36, 256}, {44, 58}, {48, -3}, {52, -3}};
}
BlockWords MirrorStreamWords(int32_t steps) {
  // The word at +32 counts steps on from the value given, and +48 is the slowly turning aim,
  // starting from 256. +36 is the spread, which grows while the area's flag is set.
  return {{0, 0},  {4, 96},  {8, 0},      {12, 1},  {16, 0},  {20, 4},  {24, 0}, {28, 0},
          {32, steps}, {36, 0}, {48, 256}, {56, 46}, {60, -2}, {64, -2}};
}
BlockWords NarrowingWordsA() {
  // Twenty-four volleys at +24 with 4 at +16, which puts a volley on every fifth frame: 2, 7, 12
  // and so on to 117.
  return {{4, 0},  {8, 16}, {12, 0},  {16, 4},  {20, 0},  {24, 24}, {28, 1},
          {32, 2}, {36, 256}, {48, 19}, {52, -32}, {56, 0}, {68, 0}};
}
BlockWords PairedGunFanWords() {
  // Three volleys a burst at +24 and 4 at +16 give frames 2, 7 and 12. The next burst starts 22
  // frames after the last volley, on frame 34.
  return {{0, 5},  {4, 0},    {8, 16},  {12, 0}, {16, 4}, {20, 0}, {24, 3}, {28, 1},
          {32, 1}, {36, 256}, {48, 19}, {52, 0}, {56, 0}, {60, 1}, {64, 1}, {68, 0}};
}
BlockWords AimedSevenWayWords() {
  // Three fans a burst at +24 and 8 at +16 give frames 2, 11 and 20. The next burst starts 42
  // frames later, on frame 62.
  return {{4, 0}, {8, 32}, {12, 0}, {16, 8}, {20, 0}, {24, 3}, {28, 1}, {32, 256}, {36, 59}, {40, -12}, {44, 0}};
}
BlockWords SideThirteenWayWords(int32_t side, int32_t offset) {
  // The offset is added to the speed at +44, so an offset of 6 fires at -16 + 6 = -10. The side, 1
  // or -1, chooses which side of the reference point the fan leaves from.
  return {{0, 9},  {4, 0},  {8, 32}, {12, 4},   {16, 8},   {20, 0},      {24, 1},
          {28, 0}, {32, 3}, {36, 256}, {40, 40}, {44, -16}, {48, offset}, {52, side}};
}

// ---- the starters of the cycling fan, the lattice, the paired guns and the
// locked twin fans -------------------------------------------------------------

// Each starter, run at the base symbol its callers start, leaves its
// worker's words on dirty task memory and switches to its worker, in every
// common library and whatever the player-state byte holds: the locked twin
// fans at the four-part unit's twin aimed burst take the words that starter
// writes only while the byte is set. The base library's large-unit starters stand at the symbols the
// sway sequences start: in the common libraries they write the words the
// base library writes only while the byte is set (and the words the common
// workers read besides); they draw one random bit and hand the owner's
// target to the other player, as the locked twin fans do.
TEST(Unit5FanStarters, FillTheirWorkersWordsAndSwitchToThem) {
  // One starter with the parameters it is given and the block words it must leave. flips says
  // whether the owner's target word at +8 changes over, and draws how many random numbers the
  // starter takes.
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    BlockWords words;
    bool flips;
    int draws = 0;
    BlockWords vostik_words = {};  // where the fourth character's libraries differ
  };
  // A marker in the rows for a bit known only at run time. It is swapped for the real bit just
  // before the comparison, so it must not equal a word that a starter really writes.
  constexpr int32_t kBit = 0x7FFF0001;  // the drawn bit
  // The second parameter is 0 here, which gives the -1 at both +56 and +60; the test after this
  // one covers the other side.
  const BlockWords lattice = {{4, 32},  {8, 40},   {12, 0},  {16, 12},  {20, 0},  {24, 6},  {28, 0}, {32, 0},
                              {36, 256}, {40, 17}, {44, -20}, {48, -40}, {52, 0}, {56, -1}, {60, -1}};
  const BlockWords locked = {{0, 0}, {4, 32}, {8, 0}, {12, 3}, {16, 0}, {20, 8}, {40, 19}, {44, 10}};
  const std::vector<Row> rows = {
      {"cycling fan", sym::AcceleratingBurstStarter, sym::AcceleratingBurstWorker, {7}, CyclingFanWords(7), false},
      {"double-fan lattice", sym::DoubleFanLatticeStarter, sym::DoubleFanLatticeWorker, {6, 0}, lattice, false},
      {"narrowing pair B", sym::NarrowingPairVolleyStarterB, sym::NarrowingPairVolleyWorkerB, {7},
       {{4, 7}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, 20}, {28, 1}, {32, 2}, {36, 256}, {48, 18}, {52, -16},
        {56, 0}, {60, 2}, {64, 256}, {76, 0}},
       false},
      {"paired-gun fan", sym::TwinMuzzleAimedPairStarter, sym::TwinMuzzleAimedPairWorker, {5, 1}, PairedGunFanWords(),
       false},
      {"locked twin fan", sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, {}, locked, true},
      {"side stream fan", sym::SideVolleyStarter, sym::SideVolleyWorker, {1}, SideStreamWords(kBit), true, 1},
      {"side stream fan, side word 0", sym::SideVolleyStarter, sym::SideVolleyWorker, {0},
       {{32, -13}, {36, kBit}, {40, 12}, {44, 288}, {52, 3}, {60, 0}, {64, 0}}, true, 1},
      {"swinging pair", sym::CrossSweepStarter, sym::CrossSweepWorker, {6},
       {{0, 0}, {4, 128}, {8, 0}, {12, 3}, {16, 0}, {20, 6}, {32, kBit}, {36, 256}, {44, 58}, {48, -3}, {52, -3}},
       true, 1, {{48, 0}, {52, 0}}},
      {"twin-muzzle aimed pair", sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, {3, 9, 5, 7},
       {{0, 0}, {4, 128}, {8, 0}, {12, 5}, {16, 0}, {20, 3}, {32, 7}, {36, kBit}, {40, 256}, {44, 9}, {52, 40},
        {56, -2}, {60, -2}},
       true, 1},
      {"mirror point stream", sym::MirrorSpiralStarter, sym::MirrorSpiralWorker, {}, MirrorStreamWords(kBit), true,
       1},
      {"quickening fan", sym::StartQuickAimedShotG5B, sym::QuickAimedShotG5BWorker, {77},
       {{0, 0}, {4, 24}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {24, 77}, {32, kBit}, {36, 256}, {60, 0}, {72, 25},
        {76, -16}, {80, -16}},
       true, 1},
  };
  for (const BuildDescriptor* build : AllBuilds()) {
    // This library runs its own bodies at these symbols, as the last test of the file checks, so
    // the rows don't describe it.
    if (build == &kSelaRuzareraBuild) continue;
    SCOPED_TRACE(build->library);
    const bool vostik = build->common_sub_tasks == CommonSubTaskVersion::kVostik;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // Both starting targets are tried, so a starter that merely stores a fixed target passes one
      // round and fails the other.
      for (const uint32_t target : {0u, 1u}) {
        Unit5FanTaskTest t(*build);
        t.SetPlayers(false);
        t.DirtyTaskMemory();
        t.Poke<uint32_t>(t.object_ + 8, target);
        t.SetSeed(Unit5FanTaskTest::kStarterSeed);
        // The expected bit is bit 16 of the seed after one draw. It is worked out for all rows,
        // though only those holding the marker use it.
        const int32_t bit = static_cast<int32_t>(Unit5FanTaskTest::SeedAfter(Unit5FanTaskTest::kStarterSeed, 1) >> 16 & 1);
        const uint32_t handle = t.Launch(row.starter, row.params);
        // The starter runs as the task first and then puts its worker in the same record, so the
        // record must name the worker by now.
        EXPECT_EQ(t.Peek<uint32_t>(t.Record30(handle) + offsetof(TaskRecord, routine)), t.Addr(row.worker));
        EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), row.flips ? 1 - target : target);
        // Comparing the seed checks the number of draws. One draw too many or too few would shift
        // the random numbers of everything that runs later.
        EXPECT_EQ(t.Seed(), Unit5FanTaskTest::SeedAfter(Unit5FanTaskTest::kStarterSeed, row.draws));
        BlockWords words = row.words;
        // The library's differing words go at the end because the map below keeps the last value
        // for an offset: for the swinging pair -3 at +48 and +52 is replaced by 0.
        if (vostik) words.insert(words.end(), row.vostik_words.begin(), row.vostik_words.end());
        std::map<uint32_t, int32_t> want;
        for (const auto& [offset, value] : words) want[offset] = value == kBit ? bit : value;
        for (const auto& [offset, value] : want) EXPECT_EQ(t.BlockWord(handle, offset), value) << "+" << offset;
      }
    }
  }
}

// The lattice's and the paired guns' sweeps start on the side the second
// parameter word gives.
TEST(Unit5FanStarters, TheSecondWordPicksTheSweepsSide) {
  // 3 is tried rather than 1 to show that any set value counts as true: it must give a side of 1,
  // not 3.
  for (const uint32_t word : {0u, 3u}) {
    const int32_t side = word != 0 ? 1 : -1;
    Unit5FanTaskTest t;
    const uint32_t lattice = t.Launch(sym::DoubleFanLatticeStarter, {6, word});
    EXPECT_EQ(t.BlockWord(lattice, 56), side);
    EXPECT_EQ(t.BlockWord(lattice, 60), side);
    const uint32_t guns = t.Launch(sym::TwinMuzzleAimedPairStarter, {5, word});
    EXPECT_EQ(t.BlockWord(guns, 60), side);
    EXPECT_EQ(t.BlockWord(guns, 64), side);
  }
}

// ---- the cycling fan ------------------------------------------------------------

TEST(Unit5CyclingFan, FansCycleAndQuickenUntilTheBurstEnds) {
  Unit5FanTaskTest t;
  t.SetPlayers(false);  // the common workers never read the byte
  const uint32_t handle = t.StartWith(sym::AcceleratingBurstWorker, 92, CyclingFanWords(7));
  const std::vector<uint32_t> results = t.RunFor(handle, 400);
  // The gaps between fans are 29, 27, 33, 23, 21 and 27 frames: 2 shorter each time, with 8 more
  // after every third fan (25 + 8 and 19 + 8). From frame 34 they add up to 194.
  EXPECT_EQ(results.size(), 194u);  // ended on the seventh fan
  // The last run answers 1 although the task is gone afterwards, so it was ended within the run
  // and not by a result of 0.
  EXPECT_EQ(results.back(), 1u);
  EXPECT_FALSE(t.Alive(handle));
  const int32_t my = kRefY - 68 * kU;
  const int32_t a = Aim(kRefX, my);
  const std::vector<Shot> expected = {
      Fan(34, 19, kRefX, my, 4, a, 6, 12),  Fan(63, 19, kRefX, my, 16, a, 5, 12), Fan(90, 19, kRefX, my, 0, a, 3, 6),
      Fan(123, 19, kRefX, my, 4, a, 6, 12), Fan(146, 19, kRefX, my, 16, a, 5, 12),
      Fan(167, 19, kRefX, my, 0, a, 4, 6),  Fan(194, 19, kRefX, my, 4, a, 6, 12)};
  EXPECT_EQ(t.Shots(), expected);
  t.ExpectOwnerTemplates();
  // The aim as the wait ends, then one for each fan.
  EXPECT_EQ(t.AimFrames(), (std::vector<int>{33, 34, 63, 90, 123, 146, 167, 194}));
}

TEST(Unit5CyclingFan, HeldFireOrAFullPoolLosesTheFansButNotTheCycle) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "no-fire" : "pool full");
    Unit5FanTaskTest t;
    t.SetNoFire(held);
    t.pool_full_ = !held;
    const uint32_t handle = t.StartWith(sym::CyclingFanWorker, 92, CyclingFanWords(6));
    // Five fans fall due by frame 146 and the sixth on frame 167, so stopping at 166 shows the
    // counters just before the end.
    t.RunFor(handle, 166);
    EXPECT_TRUE(t.Alive(handle));
    EXPECT_EQ(t.BlockWord(handle, 52), 4);  // one cycle done, five fans fired
    EXPECT_EQ(t.BlockWord(handle, 20), 1);
    // Held fire skips the template copy altogether, while a full pool still calls it once for each
    // fan, with no request.
    EXPECT_EQ(t.copies_, held ? 0 : 5);
    // The sixth fan's frame ends the task even though no bullet came of it.
    t.RunFor(handle, 1);
    EXPECT_FALSE(t.Alive(handle));
    EXPECT_TRUE(t.Shots().empty());
  }
}

TEST(Unit5CyclingFan, AnEmptyBurstWaitsForEver) {
  Unit5FanTaskTest t;
  const uint32_t handle = t.StartWith(sym::CyclingFanWorker, 92, CyclingFanWords(0));
  // The wait runs out on frame 33 and then every 41 frames: 74, 115 and 156. Each time the worker
  // aims but has no fan to fire, and so doesn't reach an end.
  t.RunFor(handle, 33 + 41 * 3);
  EXPECT_TRUE(t.Alive(handle));
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_EQ(t.AimFrames(), (std::vector<int>{33, 74, 115, 156}));
}

// ---- the sweeping fan bursts ------------------------------------------------------

TEST(Unit5SweepingFanBurst, StarterFillsItsWordsOnDirtyMemory) {
  for (const int32_t step : {20, -20, 0}) {
    SCOPED_TRACE(step);
    Unit5FanTaskTest t;
    // The step goes through an unsigned parameter word, so -20 must survive as the same 32 bits
    // and read back negative at +68.
    const uint32_t handle = t.LaunchStarter(sym::StartRotatingSweepBurstG5B, sym::RotatingSweepBurstG5BWorker,
                                            {3, 5, static_cast<uint32_t>(step), 1}, true, 0, 1);
    const int32_t bit = static_cast<int32_t>((NextSeed(Unit5FanTaskTest::kStarterSeed) >> 16) & 1);
    // A step of 0 counts with the negative ones: the word at +72 is 12 for a step above 0 and -12
    // otherwise.
    const BlockWords words = {{0, 0},   {4, 2},    {8, 0},    {12, 1},  {16, 0},   {20, 2},   {32, 0},
                         {40, 3},  {44, 3},   {48, 5},   {52, 40}, {56, 0},   {64, bit}, {68, step},
                         {72, step > 0 ? 12 : -12}, {76, 1}, {92, 19}, {96, -10}, {100, -10}};
    for (const auto& [offset, value] : words) EXPECT_EQ(t.BlockWord(handle, offset), value) << "+" << offset;
  }
}

TEST(Unit5SweepingFanBurst, StarterWithoutABlockEndsItsTask) {
  Unit5FanTaskTest t;
  // Replaces the task memory allocator with one that fails, which is the path where the starter
  // has no block to write to.
  t.RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  t.SetSeed(99);
  t.Poke<uint32_t>(t.object_ + 8, 0);
  const uint32_t handle = t.Launch(sym::StartRotatingSweepBurstG5B, {3, 5, 20, 1});
  EXPECT_FALSE(t.Alive(handle));
  // Target and seed must be as they were, so the starter has to check its block before it flips
  // the target or draws a number.
  EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 0u);
  EXPECT_EQ(t.Seed(), 99u);
}

TEST(Unit5SweepingFanBurst, BurstsSweepToAndFroAndEnd) {
  Unit5FanTaskTest t;
  const uint32_t handle = t.LaunchStarter(sym::StartRotatingSweepBurstG5B, sym::RotatingSweepBurstG5BWorker, {2, 7, 20, 1},
                                          true, 0, 1);
  const std::vector<uint32_t> results = t.RunFor(handle, 100);
  ASSERT_EQ(results.size(), 25u);
  EXPECT_EQ(results.back(), 0u);
  EXPECT_FALSE(t.Alive(handle));
  const int32_t sy = kY + 16 * kU;
  const int32_t a = Aim(kX, sy);
  // The expected angles below hold for an aim under 256, where the sweep goes upwards. From 256 on
  // it would go the other way, so the test stops here if the geometry changes.
  ASSERT_LT(a, 256);
  const int32_t frames[] = {2, 4, 9, 11, 16, 18, 23, 25};
  // Within a burst the second fan is 12 further on. The bursts themselves start at a, a + 20, a +
  // 40 and, after the turn, a + 20 again.
  const int32_t angles[] = {a, a + 12, a + 20, a + 32, a + 40, a + 52, a + 20, a + 32};
  std::vector<Shot> expected;
  // The spacing shrinks by 1 with each fan and isn't reset between bursts, so it runs from 40 down
  // to 33.
  for (int i = 0; i < 8; ++i) expected.push_back(Fan(frames[i], 19, kX, sy, -10, angles[i], 7, 40 - i));
  EXPECT_EQ(t.Shots(), expected);
  EXPECT_EQ(t.AimFrames(), (std::vector<int>{2}));  // one aim for the whole task
}

TEST(Unit5SweepingFanBurst, SweepTakesTheSideOfTheFirstAim) {
  // x and y are the enemy's position in pixels, step is the parameter given, and taken is the step
  // the worker should really use: its size kept, its sign chosen by the aim.
  struct Row {
    int32_t x, y, step, taken;
  };
  // Aims 226, 376 and exactly 256 from the shot point.
  const Row rows[] = {{50, 60, 20, 20}, {50, 60, -20, 20}, {100, 60, 20, -20}, {100, 60, -20, -20},
                      {50, 90, 20, -20}, {50, 90, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << "," << row.y << " step " << row.step);
    Unit5FanTaskTest t;
    t.MoveTo(row.x * kU, row.y * kU);
    const uint32_t handle = t.LaunchStarter(sym::StartRotatingSweepBurstG5B, sym::RotatingSweepBurstG5BWorker,
                                            {1, 3, static_cast<uint32_t>(row.step), 1}, true, 0, 1);
    // Four frames cover the first burst, whose two fans come on frames 2 and 4.
    t.RunFor(handle, 4);
    const int32_t a = Aim(row.x * kU, (row.y + 16) * kU);
    // A burst of one: every burst ends its sweep, so the step has flipped back once.
    EXPECT_EQ(t.BlockWord(handle, 68), -row.taken);
    // The next burst's heading is already moved by the step taken: with an aim of 226 and a step
    // of -20 it is 246, not 206.
    EXPECT_EQ(t.BlockWord(handle, 28), a + row.taken);
    // The turn inside a burst keeps the sign of the step as given, even where the sweep itself was
    // turned round by the aim.
    EXPECT_EQ(t.Shots().at(1).angle, (a + (row.step > 0 ? 12 : -12)) & 0xFFFF);
  }
}

TEST(Unit5SweepingFanBurst, HeldFireStillNarrowsAndCounts) {
  Unit5FanTaskTest t;
  t.SetNoFire(true);
  const uint32_t handle = t.LaunchStarter(sym::StartRotatingSweepBurstG5B, sym::RotatingSweepBurstG5BWorker, {2, 7, 20, 1},
                                          true, 0, 1);
  // The same 25 frames as with bullets, so the schedule doesn't depend on whether a shot was made.
  EXPECT_EQ(t.RunFor(handle, 100).size(), 25u);
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_EQ(t.copies_, 0);
}

// ---- the side stream fan ----------------------------------------------------------

TEST(Unit5SideStreamFan, StreamsAlternateAndEveryOtherVolleyAddsAGrowingFan) {
  Unit5FanTaskTest t;
  t.SetPlayers(false);  // the common workers never read the byte
  const uint32_t handle = t.StartWith(sym::SideVolleyWorker, 68, SideStreamWords(0));
  EXPECT_EQ(t.RunFor(handle, 47), std::vector<uint32_t>(47, 1u));
  // The stream and the added fan leave from different heights, 74 and 40 pixels above the
  // position, so their aims have to be worked out separately.
  const int32_t my = kY - 74 * kU, fy = kY - 40 * kU;
  const int32_t a = Aim(kX, my), a2 = Aim(kX, fy);
  std::vector<Shot> expected;
  const int frames[] = {2, 17, 32, 47};
  // The stream's offset drops by 4 after a right-hand volley, so a left and a right volley share
  // each value.
  const int32_t offsets[] = {12, 12, 8, 8};
  for (int v = 0; v < 4; ++v) {
    const bool right = v % 2 == 1;
    for (int32_t k = 0; k < 7; ++k) {
      // Seven bullets 8 apart, counted outwards from the offset: 12, 20 and so on to 60 in the
      // first volley. The left side adds this to its aim and the right side subtracts it.
      const int32_t out = offsets[v] + 8 * k;
      expected.push_back(Single(frames[v], 46, right ? kX + 20 * kU : kX - 20 * kU, my, -16,
                                right ? a - out : a + out));
    }
    // Each added fan is 2 ways wider than the last, and its speed goes up by 5, from -8 to -3.
    if (right) expected.push_back(Fan(frames[v], 19, kX, fy, v == 1 ? -8 : -3, a2, v == 1 ? 3 : 5, 16));
  }
  EXPECT_EQ(t.Shots(), expected);
  t.ExpectOwnerTemplates();
  // The block already holds the values for the next fan: after fans of 3 and 5 ways the word is 7.
  EXPECT_EQ(t.BlockWord(handle, 52), 7);
  EXPECT_EQ(t.BlockWord(handle, 40), 4);
  EXPECT_EQ(t.BlockWord(handle, 44), a);
}

TEST(Unit5SideStreamFan, OffsetBottomsOutAtZeroUnderHeldFire) {
  Unit5FanTaskTest t;
  t.SetNoFire(true);
  const uint32_t handle = t.StartWith(sym::SideStreamFanWorker, 68, SideStreamWords(1));
  // Volleys come on frames 2, 17 and so on to 107. Counting from 1, volleys 1, 3, 5 and 7 are the
  // odd ones that change the fan and the offset.
  t.RunFor(handle, 2 + 15 * 7);  // eight volleys, four of them odd
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_EQ(t.BlockWord(handle, 36), 9);
  // Four drops of 4 from 12 would give -4, so the worker has to stop the offset at 0 (12, 8, 4, 0,
  // 0).
  EXPECT_EQ(t.BlockWord(handle, 40), 0);
  EXPECT_EQ(t.BlockWord(handle, 52), 11);
  EXPECT_EQ(t.BlockWord(handle, 60), 20);
}

TEST(Unit5SideStreamFan, EndRequestEndsTheTaskAfterTheVolley) {
  Unit5FanTaskTest t;
  // Starting the count at 1 makes the first volley an odd one, so it brings the added fan as well
  // as the seven bullets of the stream.
  const uint32_t handle = t.StartWith(sym::SideStreamFanWorker, 68, SideStreamWords(1));
  t.RunFor(handle, 1);
  t.AskToEnd(handle);
  const std::vector<uint32_t> results = t.RunFor(handle, 10);
  // The request to end comes after frame 1, and the single further run both fires the volley of
  // frame 2 and answers 0.
  EXPECT_EQ(results, (std::vector<uint32_t>{0}));
  EXPECT_FALSE(t.Alive(handle));
  EXPECT_EQ(t.Shots().size(), 8u);  // the stream and the fan were fired first
}

// ---- the two aimed pairs ----------------------------------------------------------

TEST(Unit5AimedPairs, SwingingPairCrossesTheAim) {
  Unit5FanTaskTest t;
  t.SetPlayers(false);  // the common workers never read the byte
  const uint32_t handle = t.StartWith(sym::CrossSweepWorker, 56, SwingingPairWords(6));
  const std::vector<uint32_t> results = t.RunFor(handle, 100);
  // Six pairs 4 frames apart, the first on frame 2: 2 + 5 * 4 = 22.
  ASSERT_EQ(results.size(), 22u);
  EXPECT_EQ(results.back(), 0u);
  const int32_t y = kY - 28 * kU, rx = kX + 12 * kU, lx = kX - 12 * kU;
  const int32_t ar = Aim(rx, y), al = Aim(lx, y);
  // The right gun's offset from its own aim. It climbs by 20 twice and by 16 after that, so it
  // crosses the aim between the third and fourth pairs; the left gun uses the same offsets with
  // the sign turned.
  const int32_t rel[] = {-52, -32, -12, 4, 20, 36};
  std::vector<Shot> expected;
  for (int i = 0; i < 6; ++i) {
    expected.push_back(Single(2 + 4 * i, 58, rx, y, -7, ar + rel[i]));
    expected.push_back(Single(2 + 4 * i, 58, lx, y, -3, al - rel[i]));
  }
  EXPECT_EQ(t.Shots(), expected);
  t.ExpectOwnerTemplates();
}

TEST(Unit5AimedPairs, TwinMuzzlePairKeepsItsFirstAims) {
  Unit5FanTaskTest t;
  // The four parameters land in separate words: 3 shots at +20, 9 at +44, the wait of 5 at +12 and
  // 7 at +32. Having them all different shows up any mix-up.
  const uint32_t handle = t.LaunchStarter(sym::TwinFixedAimStarter, sym::TwinFixedAimWorker, {3, 9, 5, 7}, false, 1, 1);
  const int32_t bit = static_cast<int32_t>((NextSeed(Unit5FanTaskTest::kStarterSeed) >> 16) & 1);
  const BlockWords words = {{0, 0},   {4, 128}, {8, 0},   {12, 5},  {16, 0},  {20, 3},  {32, 7},
                       {36, bit}, {40, 256}, {44, 9}, {52, 40}, {56, -2}, {60, -2}};
  for (const auto& [offset, value] : words) EXPECT_EQ(t.BlockWord(handle, offset), value) << "+" << offset;
  const int32_t y = kY - 68 * kU;
  const int32_t ar = Aim(kX + 64 * kU, y), al = Aim(kX - 64 * kU, y);
  // Two frames take in the first pair, on which the aims are fixed, so the move that follows can
  // only show in the positions.
  t.RunFor(handle, 2);
  t.MoveTo(kX + 10 * kU, kY);  // the muzzles move, the aims stay
  const std::vector<uint32_t> results = t.RunFor(handle, 100);
  // Twelve more frames after the first two: the pairs are 6 frames apart, on 2, 8 and 14, and the
  // last one ends the task.
  EXPECT_EQ(results.size(), 12u);
  EXPECT_EQ(results.back(), 0u);
  const std::vector<Shot> expected = {
      Single(2, 40, kX + 64 * kU, y, -2, ar),  Single(2, 40, kX - 64 * kU, y, -2, al),
      Single(8, 40, kX + 74 * kU, y, -2, ar),  Single(8, 40, kX - 54 * kU, y, -2, al),
      Single(14, 40, kX + 74 * kU, y, -2, ar), Single(14, 40, kX - 54 * kU, y, -2, al)};
  EXPECT_EQ(t.Shots(), expected);
}

TEST(Unit5AimedPairs, PairsWithOneShotOrNoneAndUnderHeldFire) {
  {
    Unit5FanTaskTest t;
    const uint32_t handle = t.StartWith(sym::SwingingPairWorker, 56, SwingingPairWords(1));
    // With one shot the first pair is also the last, so the same frame fires it and answers 0.
    EXPECT_EQ(t.RunFor(handle, 10), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(t.Shots().size(), 2u);
  }
  {
    Unit5FanTaskTest t;
    const uint32_t handle = t.StartWith(sym::SwingingPairWorker, 56, SwingingPairWords(0));
    // The end isn't reached with a count of 0, so the frame limit is what stops this loop.
    t.RunFor(handle, 400);
    EXPECT_TRUE(t.Alive(handle));
    EXPECT_TRUE(t.Shots().empty());
  }
  {
    Unit5FanTaskTest t;
    t.SetNoFire(true);
    const uint32_t handle = t.StartWith(sym::SwingingPairWorker, 56, SwingingPairWords(4));
    t.RunFor(handle, 10);
    EXPECT_TRUE(t.Shots().empty());
    const int32_t y = kY - 28 * kU;
    // After the swing past the third shot's -12: +6 on the right.
    EXPECT_EQ(t.BlockWord(handle, 28), Aim(kX + 12 * kU, y) + 6);
    // The left gun's heading is the mirror image, so held fire must not stop either gun from
    // swinging.
    EXPECT_EQ(t.BlockWord(handle, 24), Aim(kX - 12 * kU, y) - 6);
  }
}

TEST(Unit5AimedPairs, TwinMuzzleStarterWithoutABlockEndsItsTask) {
  Unit5FanTaskTest t;
  t.RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  t.Poke<uint32_t>(t.object_ + 8, 1);
  t.SetSeed(5);
  const uint32_t handle = t.Launch(sym::TwinFixedAimStarter, {3, 9, 5, 7});
  EXPECT_FALSE(t.Alive(handle));
  // Starting from target 1 and a known seed, unchanged values show that the starter gave up before
  // its flip and its draw.
  EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 1u);
  EXPECT_EQ(t.Seed(), 5u);
}

// ---- the mirror point stream ------------------------------------------------------

class Unit5MirrorStreamTest : public Unit5FanTaskTest {
 public:
  // Adds the tables that the mirror worker reads from the image. They are written into guest
  // memory here, so they have to be in place before the worker runs.
  explicit Unit5MirrorStreamTest(const BuildDescriptor& build = kSelaNormalBuild) : Unit5FanTaskTest(build) {
    // The base worker's tables: the point pairs and the angle offsets.
    const int8_t points[8] = {3, -5, 0, 7, -8, 2, 10, 10};
    // Signed bytes in pairs of x and y, in pixels. The negative ones check that the worker extends
    // the sign: -5 read as unsigned would put the point 251 pixels the other way.
    for (uint32_t i = 0; i < 8; ++i) Poke<int8_t>(Addr(sym::MirrorSpiralOffsets) + i, points[i]);
    for (uint32_t i = 0; i < 4; ++i) Poke<int32_t>(Addr(sym::MirrorSpiralDirections) + 4 * i, kOffsets[i]);
  }
  // The values differ in size and sign, so a worker that takes the wrong entry or drops a sign
  // gives a wrong angle. The last is far from the others, to stand out if it is used too soon.
  static constexpr int32_t kOffsets[4] = {5, -6, 7, 100};
};

TEST(Unit5MirrorPointStream, MirroredPairsOnASlowAim) {
  Unit5MirrorStreamTest t;
  const uint32_t handle = t.StartWith(sym::MirrorPointStreamWorker, 68, MirrorStreamWords(1));
  EXPECT_EQ(t.RunFor(handle, 10), std::vector<uint32_t>(10, 1u));
  // The tracked aim moves by 1 a step and has come down to 251 by the fifth. The real aim must lie
  // below that, or the tracking would stop or turn within the frames checked.
  ASSERT_LT(Aim(kX, kY - 40 * kU), 250);
  // Steps on frames 2, 4, 6, ...: the tracked aim falls from 256 by 1 a step.
  const std::vector<Shot> expected = {
      Single(2, 19, kX + 3 * kU, kY - 5 * kU, -2, 255 - 5), Single(2, 19, kX - 3 * kU, kY - 5 * kU, -2, 255 + 5),
      Single(6, 19, kX, kY + 7 * kU, -2, 253 + 6),          Single(6, 19, kX, kY + 7 * kU, -2, 253 - 6),
      Single(10, 19, kX - 8 * kU, kY + 2 * kU, -2, 251 - 7), Single(10, 19, kX + 8 * kU, kY + 2 * kU, -2, 251 + 7)};
  EXPECT_EQ(t.Shots(), expected);
  // Five steps but three pairs: a pair is fired on every other step, and these two words advance
  // with the pairs.
  EXPECT_EQ(t.BlockWord(handle, 24), 3);
  EXPECT_EQ(t.BlockWord(handle, 28), 3);
  t.ExpectOwnerTemplates();
}

TEST(Unit5MirrorPointStream, FlagOpensTheSpreadUpTo32AndTheTaskNeverEnds) {
  Unit5MirrorStreamTest t;
  const uint32_t handle = t.StartWith(sym::MirrorPointStreamWorker, 68, MirrorStreamWords(0));
  t.Poke<uint32_t>(t.area_ + 7700, 1);
  // A step comes on every even frame, so 81 frames hold 40 steps. That is 8 more than the spread
  // needs to reach 32, which shows that it stops there.
  t.RunFor(handle, 1 + 2 * 40);
  EXPECT_EQ(t.BlockWord(handle, 36), 32);
  t.Poke<uint32_t>(t.area_ + 7700, 0);
  t.SetNoFire(true);
  t.RunFor(handle, 600);
  EXPECT_TRUE(t.Alive(handle));
  EXPECT_EQ(t.BlockWord(handle, 36), 32);  // held, not shrunk
  // The 600 further frames hold 300 steps, and 40 + 300 = 340, so the count goes on under held
  // fire.
  EXPECT_EQ(t.BlockWord(handle, 32), 340);
}

TEST(Unit5MirrorPointStream, EachLibraryReadsItsOwnFlagWord) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit5_fan_tasks != Unit5FanTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    // The flag's offset in the area differs by library, 4 bytes lower in those other than
    // kSelaNormalBuild.
    const uint32_t flag = build == &kSelaNormalBuild ? 7700 : 7696;
    for (const uint32_t at : {7696u, 7700u}) {
      // Both offsets are tried in each library, so a worker that reads the other one fails twice:
      // it opens on the wrong word and stays shut on its own.
      Unit5MirrorStreamTest t(*build);
      const uint32_t handle = t.StartWith(sym::MirrorPointStreamWorker, 68, MirrorStreamWords(0));
      t.Poke<uint32_t>(t.area_ + at, 1);
      t.RunFor(handle, 5);  // two steps
      EXPECT_EQ(t.BlockWord(handle, 36), at == flag ? 2 : 0) << at;
    }
  }
}

// ---- the quickening fan's starter -------------------------------------------------

TEST(Unit5QuickeningFanStarter, FillsTheWorkersWordsAndFlipsTheTarget) {
  // Run from both targets, as a starter that stores a fixed value instead of flipping would pass
  // from one of them.
  for (const uint32_t target : {0u, 1u}) {
    Unit5FanTaskTest t;
    const uint32_t handle =
        t.LaunchStarter(sym::QuickeningFanStarter, sym::QuickeningFanWorker, {77}, false, target, 1);
    const int32_t bit = static_cast<int32_t>((NextSeed(Unit5FanTaskTest::kStarterSeed) >> 16) & 1);
    const BlockWords words = {{0, 0},    {4, 24},   {8, 0},   {12, 0},  {16, 0},  {20, 1}, {24, 77},
                         {32, bit}, {36, 256}, {60, 0},  {72, 25}, {76, -16}, {80, -16}};
    for (const auto& [offset, value] : words) EXPECT_EQ(t.BlockWord(handle, offset), value) << "+" << offset;
  }
}

TEST(Unit5QuickeningFanStarter, WithoutABlockItEndsItsTask) {
  Unit5FanTaskTest t;
  t.RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  t.Poke<uint32_t>(t.object_ + 8, 0);
  t.SetSeed(7);
  const uint32_t handle = t.Launch(sym::QuickeningFanStarter, {77});
  EXPECT_FALSE(t.Alive(handle));
  // As with the other starters, an unchanged target and seed mean that the block is checked before
  // anything outside it is touched.
  EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 0u);
  EXPECT_EQ(t.Seed(), 7u);
}

// The waves from the starter's words: a wait of 0 then 24, 22, ...; each
// wave one fan of 11, then 12, then 11 ways, aimed as its wait ends.
TEST(Unit5QuickeningFan, WavesQuickenAndAlternateTheirWays) {
  Unit5FanTaskTest t;
  // The kind is given as 0x119 although a request keeps a single byte of it: the shots below carry
  // 0x19, which is 25.
  const BlockWords words = {{0, 0}, {4, 24}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {32, 0}, {36, 256},
                            {60, 0}, {72, 0x119}, {76, -16}};
  t.SetPlayers(false);  // the common workers never read the byte
  const uint32_t handle = t.StartWith(sym::QuickAimedShotG5BWorker, 92, words);
  // The waves come on frames 2, 28 and 52. The gaps are the wait plus 2, with waits of 24 and then
  // 22.
  EXPECT_EQ(t.RunFor(handle, 52), std::vector<uint32_t>(52, 1u));
  const int32_t a = Aim(kX, kY);
  const std::vector<Shot> expected = {Fan(2, 25, kX, kY, -16, a, 11, 16), Fan(28, 25, kX, kY, -16, a, 12, 16),
                                      Fan(52, 25, kX, kY, -16, a, 11, 16)};
  EXPECT_EQ(t.Shots(), expected);
  t.ExpectOwnerTemplates();
  EXPECT_EQ(t.AimFrames(), (std::vector<int>{1, 27, 51}));
  // The wait drops by 2 with each wave, so after three of them 24 has become 18, ready for the
  // wave after next.
  EXPECT_EQ(t.BlockWord(handle, 4), 18);
  // Waves counted from 0. Its low bit gives the ways: 11 for an even count and 12 for an odd one.
  EXPECT_EQ(t.BlockWord(handle, 32), 3);
  EXPECT_EQ(t.BlockWord(handle, 40), 32);
}

// Asked to end, the task goes on to the end of its wave and ends there;
// held fire loses the fan, not the wave.
TEST(Unit5QuickeningFan, EndsAfterTheWaveWhenAskedAndHeldFireLosesTheFan) {
  Unit5FanTaskTest t;
  t.SetNoFire(true);
  const uint32_t handle =
      t.StartWith(sym::QuickeningFanWorker, 92, {{0, 0}, {4, 24}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {60, 0}});
  // Marked before the first run, yet the task still goes through its first wave, so the mark is
  // looked at when a wave ends and not on entry.
  t.AskToEnd(handle);
  EXPECT_EQ(t.RunFor(handle, 5), (std::vector<uint32_t>{1, 0}));
  EXPECT_FALSE(t.Alive(handle));
  EXPECT_TRUE(t.Shots().empty());
  EXPECT_EQ(t.copies_, 0);
}

// ---- the gun pairs ------------------------------------------------------------------

TEST(Unit5GunPairs, NarrowingPairStreamsCrossAndEnd) {
  // The two workers are given the same words and must make the same shots. The block is 80 bytes
  // because worker B's own starter fills words up to +76.
  for (const CodeSymbol worker : {sym::NarrowingPairVolleyWorkerA, sym::NarrowingPairVolleyWorkerB}) {
    Unit5FanTaskTest t;
    const uint32_t handle = t.StartWith(worker, 80, NarrowingWordsA());
    const std::vector<uint32_t> results = t.RunFor(handle, 300);
    ASSERT_EQ(results.size(), 117u);
    EXPECT_EQ(results.back(), 0u);
    const std::vector<Shot> shots = t.Shots();
    ASSERT_EQ(shots.size(), 48u);
    const int32_t gy = kRefY + 41 * kU;
    const int32_t a = Aim(kRefX, gy);
    // The first and last volleys and the two around the crossing are enough to pin down the
    // straight line of offsets.
    for (int v : {0, 11, 12, 23}) {
      SCOPED_TRACE(v);
      // The offset falls by 14 a volley and goes through zero: 160 at first, 6 at volley 11, -8 at
      // volley 12 and -162 at volley 23. From there on each gun fires on the other side of the
      // aim.
      const int32_t offset = 160 - 14 * v;
      EXPECT_EQ(shots[2 * v], Single(2 + 5 * v, 19, kRefX + 45 * kU, gy, -32, a - offset));
      EXPECT_EQ(shots[2 * v + 1], Single(2 + 5 * v, 19, kRefX - 45 * kU, gy, -32, a + offset));
    }
    // One aim serves all 24 volleys, taken on the frame of the first.
    EXPECT_EQ(t.AimFrames(), (std::vector<int>{2}));
  }
}

TEST(Unit5GunPairs, PairedGunFansRepeatUntilAskedAtABurstsEnd) {
  Unit5FanTaskTest t;
  t.SetPlayers(false);  // the common workers never read the byte
  const uint32_t handle = t.StartWith(sym::TwinMuzzleAimedPairWorker, 72, PairedGunFanWords());
  // Thirty-five frames end just inside the second burst, whose first volley came on frame 34, so
  // the request to end arrives with two volleys still owed.
  EXPECT_EQ(t.RunFor(handle, 35), std::vector<uint32_t>(35, 1u));
  t.AskToEnd(handle);
  const std::vector<uint32_t> results = t.RunFor(handle, 100);
  EXPECT_EQ(results.size(), 9u);  // the burst runs out on frame 44
  EXPECT_EQ(results.back(), 0u);
  const int32_t gy = kRefY + 41 * kU;
  const int32_t a = Aim(kRefX, gy);
  std::vector<Shot> expected;
  for (int f : {2, 7, 12, 34, 39, 44}) {
    // Both guns use the one aim taken from the midpoint between them, but their fans differ: the
    // right one is spaced 48 and the left one 24.
    expected.push_back(Fan(f, 19, kRefX + 45 * kU, gy, 0, a, 5, 48));
    expected.push_back(Fan(f, 19, kRefX - 45 * kU, gy, 0, a, 5, 24));
  }
  EXPECT_EQ(t.Shots(), expected);
  EXPECT_EQ(t.AimFrames(), (std::vector<int>{2, 34}));
  t.ExpectOwnerTemplates();
}

TEST(Unit5GunPairs, HeldFireAndAFullPoolStillCountTheVolleys) {
  for (const bool held : {true, false}) {
    Unit5FanTaskTest t;
    t.SetNoFire(held);
    t.pool_full_ = !held;
    const uint32_t handle = t.StartWith(sym::NarrowingPairVolleyWorkerA, 72, NarrowingWordsA());
    EXPECT_EQ(t.RunFor(handle, 300).size(), 117u);
    // With a full pool the copy is still called for both guns in all 24 volleys, which makes 48;
    // held fire skips it.
    EXPECT_EQ(t.copies_, held ? 0 : 48);
    EXPECT_TRUE(t.Shots().empty());
  }
}

// A volley reads the no-fire word once: fire held from within the right
// gun's request doesn't keep the left gun's shot back.
TEST(Unit5GunPairs, AVolleyReadsTheNoFireWordOnce) {
  struct Row {
    const char* name;
    CodeSymbol worker;
    uint32_t size;
    BlockWords words;
  };
  for (const Row& r : {Row{"narrowing pair", sym::NarrowingPairVolleyWorkerA, 80, NarrowingWordsA()},
                       Row{"paired-gun fan", sym::TwinMuzzleAimedPairWorker, 72, PairedGunFanWords()}}) {
    SCOPED_TRACE(r.name);
    Unit5FanTaskTest t;
    t.hold_after_request_ = true;
    const uint32_t handle = t.StartWith(r.worker, r.size, r.words);
    t.RunFor(handle, 3);  // the first volley on frame 2
    // Two shots mean that both guns fired. If the word were read again between them, the right
    // gun's request would have held back the left one's.
    EXPECT_EQ(t.Shots().size(), 2u);
  }
}

// ---- the single-point fans --------------------------------------------------------

TEST(Unit5SinglePointFans, SevenWayFansAimAfreshAndEndOnlyWhenAsked) {
  Unit5FanTaskTest t;
  const uint32_t handle = t.StartWith(sym::AimedSevenWayFanWorker, 60, AimedSevenWayWords());
  t.RunFor(handle, 10);
  // Moved after the first fan and before the second, on frame 11, so a worker that kept its first
  // aim or position would give itself away there.
  t.Poke<int32_t>(t.area_ + 14664, kRefX + 5 * kU);
  t.RunFor(handle, 55);
  // Asked on frame 65, between the second burst's fans on 62 and 71. The burst is finished first,
  // and its last fan comes on frame 80, 15 frames later.
  t.AskToEnd(handle);
  const std::vector<uint32_t> results = t.RunFor(handle, 100);
  EXPECT_EQ(results.size(), 15u);  // ends with the next burst's last fan, frame 80
  EXPECT_EQ(results.back(), 0u);
  const int32_t gy = kRefY - 72 * kU;
  const int32_t x2 = kRefX + 5 * kU;
  const std::vector<Shot> expected = {Fan(2, 59, kRefX, gy, -12, Aim(kRefX, gy), 7, 16),
                                      Fan(11, 59, x2, gy, -12, Aim(x2, gy), 7, 16),
                                      Fan(20, 59, x2, gy, -12, Aim(x2, gy), 7, 16),
                                      Fan(62, 59, x2, gy, -12, Aim(x2, gy), 7, 16),
                                      Fan(71, 59, x2, gy, -12, Aim(x2, gy), 7, 16),
                                      Fan(80, 59, x2, gy, -12, Aim(x2, gy), 7, 16)};
  EXPECT_EQ(t.Shots(), expected);
}

TEST(Unit5SinglePointFans, ThirteenWayFanFromEitherSideFlipsTheTargetAfterItsKill) {
  for (const int32_t side : {1, -1}) {
    SCOPED_TRACE(side);
    Unit5FanTaskTest t;
    t.Poke<uint32_t>(t.object_ + 8, 1);
    const uint32_t handle = t.StartWith(sym::SideThirteenWayFanWorker, 56, SideThirteenWayWords(side, 6));
    // Twenty frames are allowed but six are run, and the sixth still answers 1: the task is killed
    // within the run that fires the fan.
    EXPECT_EQ(t.RunFor(handle, 20), std::vector<uint32_t>(6, 1u));
    EXPECT_FALSE(t.Alive(handle));
    // The target was 1 and must be 0 now, so the flip still takes place although the worker's own
    // task has already been killed.
    EXPECT_EQ(t.Peek<uint32_t>(t.object_ + 8), 0u);
    const int32_t gx = kRefX + side * 24 * kU, gy = kRefY - 80 * kU;
    EXPECT_EQ(t.Shots(), (std::vector<Shot>{Fan(6, 40, gx, gy, -10, Aim(gx, gy), 13, 16)}));
  }
}

// ---- which library runs which body ------------------------------------------------

TEST(Unit5FanTaskLibraries, CommonLibrariesRunTheCommonBodies) {
  for (const BuildDescriptor* build : AllBuilds()) {
    SCOPED_TRACE(build->library);
    const bool common = build->unit5_fan_tasks == Unit5FanTaskVersion::kCommon;
    // Pins down which library is the odd one out, so a new library set to the wrong version fails
    // here rather than in some later comparison.
    EXPECT_EQ(common, build != &kSelaRuzareraBuild);
    Unit5FanTaskTest t(*build);
    // Logs the checked fire, which is the way the base worker makes its bullets. The common worker
    // asks the pool directly, so the two bodies can be told apart by which of the two is called.
    t.Record(sym::FireEnemyBulletChecked, 7);
    const uint32_t handle = t.StartWith(sym::NarrowingPairVolleyWorkerA, 72, NarrowingWordsA());
    // The second frame brings the first volley, one shot from each gun, which is why two calls are
    // expected on one path and none on the other.
    t.RunFor(handle, 2);
    EXPECT_EQ(t.Shots().size(), common ? 2u : 0u);
    EXPECT_EQ(t.Of(sym::FireEnemyBulletChecked).size(), common ? 0u : 2u);
    // The side stream fan, the swinging pair, the twin-muzzle aimed pair and
    // the mirrored point stream stand at the large unit's side volleys,
    // cross sweep, twin fixed aim and mirror spiral; the paired-gun fans and
    // the cycling fan at the boss's twin-muzzle aimed pair and accelerating
    // burst; the sweeping fan bursts and the quickening fan at the second
    // composite's rotating sweep burst and quick aimed shot: routines the
    // base library keeps.
    const bool vostik = build->common_sub_tasks == CommonSubTaskVersion::kVostik;
    // Pairs a symbol with the C++ body that the common libraries must run there. The routines are
    // compared by address and not run, so the table catches a wrong registration but not a wrong
    // body.
    const struct {
      CodeSymbol symbol;
      RecompiledFunction common;
    } kStandIns[] = {
        {sym::SideVolleyStarter, &xrt::kit::Entry<&SideStreamFanStarter, &ThisImage>},
        {sym::SideVolleyWorker, &xrt::kit::Entry<&SideStreamFanWorker, &ThisImage>},
        {sym::CrossSweepStarter, vostik ? &xrt::kit::Entry<&Group5AttackStarter, &ThisImage>
                                        : &xrt::kit::Entry<&SwingingPairStarter, &ThisImage>},
        {sym::CrossSweepWorker, &xrt::kit::Entry<&SwingingPairWorker, &ThisImage>},
        {sym::TwinFixedAimStarter, &xrt::kit::Entry<&CommonTwinMuzzleAimedPairStarter, &ThisImage>},
        {sym::TwinFixedAimWorker, &xrt::kit::Entry<&CommonTwinMuzzleAimedPairWorker, &ThisImage>},
        {sym::MirrorSpiralStarter, &xrt::kit::Entry<&MirrorPointStreamStarter, &ThisImage>},
        {sym::MirrorSpiralWorker, &xrt::kit::Entry<&MirrorPointStreamWorker, &ThisImage>},
        {sym::TwinMuzzleAimedPairWorker, &xrt::kit::Entry<&CommonPairedGunFanWorker, &ThisImage>},
        {sym::AcceleratingBurstWorker, &xrt::kit::Entry<&CyclingFanWorker, &ThisImage>},
        {sym::RotatingSweepBurstG5BWorker, &xrt::kit::Entry<&SweepingFanBurstWorker, &ThisImage>},
        {sym::StartQuickAimedShotG5B, &xrt::kit::Entry<&QuickeningFanStarter, &ThisImage>},
        {sym::QuickAimedShotG5BWorker, &xrt::kit::Entry<&QuickeningFanWorker, &ThisImage>},
    };
    for (const auto& row : kStandIns) {
      SCOPED_TRACE(ThisImage().Address(row.symbol));
      // Checked first so that a symbol with no routine at all is reported as such; in the base
      // library a null would otherwise pass as merely different.
      ASSERT_NE(ThisImage().RoutineOf(row.symbol), nullptr);
      // Works both ways: the common body must stand there in a common library and must not in the
      // base one.
      EXPECT_EQ(ThisImage().RoutineOf(row.symbol) == row.common, common);
    }
  }
}

}  // namespace
}  // namespace orvane::module
