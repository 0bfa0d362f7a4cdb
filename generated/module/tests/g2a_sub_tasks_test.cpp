// G2A's attack sub-tasks, run frame by frame on the owner's 30-record pool:
// their starters' blocks, each worker's volleys as rows of bullet arguments
// with the player-state byte set and clear, the frames the schedules fire
// on and end on, and the stop word.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The body at (160, 120) pixels; the reach points of segments 21 to 24 at
// (20 + 10 i, 30 + 5 i).
constexpr int32_t kX = 160 * kPx, kY = 120 * kPx;
// Both differ from 256, the angle the byte-clear curve fan starts from (320 is 256 + 64), so a
// worker that reads the wrong source shows up in its rows.
constexpr int32_t kSwing = 200, kArm = 300;
// The side muzzles sit 48 pixels left and right of the body and 16 pixels above it: 160 - 48 =
// 112, 160 + 48 = 208, 120 - 16 = 104.
constexpr int32_t kLeftX = 112 * kPx, kRightX = 208 * kPx, kMuzzleY = 104 * kPx;
int32_t ReachX(int32_t i) { return (20 + 10 * i) * kPx; }
int32_t ReachY(int32_t i) { return (30 + 5 * i) * kPx; }
// The point the curve double gives: different for every curve and t.
int32_t CurveX(int32_t curve, int32_t t) { return (100 + 200 * curve + t) * kPx; }
// For t from 0 to 128, curve 0 covers x from 100 to 228 pixels and curve 1 from 300 to 428, so the
// x alone tells which curve and t a bullet came from.
int32_t CurveY(int32_t curve, int32_t t) { return (40 + 2 * t + curve) * kPx; }

// Gives the owner a work area with known angles and reach points, and replaces the curve, firing
// and bullet-pool routines with doubles that log each call with its frame. The tests run a
// sub-task frame by frame and then read that log. Derived fixtures can pass another build.
class G2ASubTaskTest : public SubTaskTest {
 protected:
  explicit G2ASubTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    area_ = Alloc(G2AWorkArea::Size());
    // The sub-tasks are handed the owner, so its work address has to point at this area for the
    // values set below to reach them.
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), area_);
    W()->origin_x = kX;
    W()->origin_y = kY;
    W()->Tail().swing_angle = kSwing;
    W()->Tail().arm_angle = kArm;
    for (int32_t i = 0; i < 4; ++i) SetReach(i, ReachX(i), ReachY(i));

    // The double takes the curve in r3 and t in r4, and returns the point through the two
    // addresses in r5 and r6. Its log row has no owner in front: args[0] is the curve. RowsOn
    // drops the first argument, so the tests read this routine through Of instead.
    RegisterRoutine(ThisImage(), sym::UnitPatternStep, [this](PPCContext& ctx, uint8_t*) {
      const auto curve = static_cast<int32_t>(ctx.r3), t = static_cast<int32_t>(ctx.r4);
      log_.push_back({frame_, Addr(sym::UnitPatternStep), {curve, t}});
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), CurveX(curve, t));
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), CurveY(curve, t));
    });
    // The counts include the owner. A single bullet is the owner plus six values (kind, x, y,
    // speed, angle, tag), and a layered pair is the owner plus eight.
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    // The bullet pool hands out entries 0x1000, 0x1001, ...
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // The five logged arguments are kind, x, y, speed and angle, again without an owner in
      // front.
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      // The call is logged before the entry is computed, so the count is already 1 on the first
      // call and the result is 0x1000. Clearing the log in Reset starts the numbering over.
      ctx.r3 = 0x1000 + static_cast<uint32_t>(Of(sym::AllocBullet).size()) - 1;
    });
    // The copy's row: the entry, the template's owner word and its 16-bit
    // word +6.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      // The template is read during the call because the log keeps values, not addresses: whatever
      // happens to that memory afterwards can't change the row.
      const auto t = static_cast<uint32_t>(ctx.r4);
      log_.push_back({frame_,
                      Addr(sym::CopyBulletTemplate),
                      {static_cast<int32_t>(ctx.r3), Peek<int32_t>(t), static_cast<int32_t>(Peek<uint16_t>(t + 6))}});
    });
  }

  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(area_); }
  // Reach point i lives in part record 21 + i, so i must stay within 0 to 3 to mean segments 21 to
  // 24.
  void SetReach(int32_t i, int32_t x, int32_t y) {
    W()->part_records[21 + i].anchor_x = x;
    W()->part_records[21 + i].anchor_y = y;
  }
  // Sets the stop word of a running task. The task isn't ended here; its worker decides on which
  // later frame to finish.
  void Stop(uint32_t handle) { Call<uint32_t>(sym::MarkTask30, manager_, handle); }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // The parameter words of the streams started since the last call, which
  // are then ended so that the pool never fills.
  std::vector<Args> TakeStreams() {
    // Rows come out in the order of the pool's records. The sweep test reads row 2s as the left
    // stream and row 2s + 1 as the right one, so it also depends on the left stream taking the
    // lower record.
    std::vector<Args> out;
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool30) + sizeof(TaskRecord) * i;
      // A record counts only while it is in use and its routine is still the stream starter. A
      // stream that has already switched to its worker is passed over, so this has to be called
      // before the streams get a frame of their own.
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0 ||
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) != Addr(sym::G2AStreamStarter)) {
        continue;
      }
      Args words;
      // All twenty parameter words are taken, not just the three that carry values, so that a test
      // can also check that the rest are zero.
      for (uint32_t k = 0; k < 20; ++k)
        words.push_back(Peek<int32_t>(record + offsetof(TaskRecord, parameters) + 4 * k));
      out.push_back(words);
      // Ending the task by its own handle leaves the spawner and every other task in the pool
      // running.
      Call<uint32_t>(sym::KillTask30, manager_,
                     static_cast<uint32_t>(Peek<uint16_t>(record + offsetof(TaskRecord, handle))));
    }
    return out;
  }
  // Only the tasks of the 30-record pool and the log are cleared. The seed, the player-state byte,
  // the global words and the work area keep their values, so each case of a loop has to set the
  // ones it depends on.
  void Reset() {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
  }

  // The rows `routine` got on `frame`, the owner left off.
  std::vector<Args> RowsOn(CodeSymbol routine, int frame) const {
    // Rows keep the order of the calls, so comparing them with a list also checks which muzzle or
    // curve point fires first.
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) {
      if (l.frame == frame) out.push_back(Args(l.args.begin() + 1, l.args.end()));
    }
    return out;
  }
  // The frames `routine` was called on, each once.
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) {
      // Comparing with the last entry is enough because the log is in frame order: calls of one
      // frame lie next to each other. Eight curve-fan calls on frame 2 and eight on frame 7 give
      // {2, 7}.
      if (out.empty() || out.back() != l.frame) out.push_back(l.frame);
    }
    return out;
  }
};

int32_t Aimed(int32_t x, int32_t y) { return Aim(x, y); }

// ---- [starters] ----------------------------------------------------------------

TEST_F(G2ASubTaskTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  // One starter launch: the parameters it is given, the state of the player byte, and the words
  // expected in the block its worker receives. Offsets are in bytes, and an offset that isn't
  // listed isn't checked.
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    bool players;
    int draws;                                        // inline draws of the random bit
    std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value; kBit for the drawn bit
  };
  // A marker, not a block value. It must differ from every real value in the table, or that word
  // would be compared with the drawn bit instead.
  constexpr int32_t kBit = -100;
  // The second entry of a starter lists mainly the words that change with the byte or the
  // parameters. Parameters needn't land in order: the walk and the sweep take mirror flag, curve
  // and step, which go to offsets 32, 28 and 36, as the sweep's {1, 0, 1} giving 1 at offset 32
  // shows. A stream's third parameter is its shot count at offset 20: 12 stays 12 with the byte
  // set and becomes 12 / 3 = 4 with it clear.
  const std::vector<Case> cases = {
      {"curve fan",
       sym::G2ACurveFanStarter,
       sym::G2ACurveFan,
       {7, 9},
       true,
       1,
       {{0, 0},
        {4, 0},
        {8, 0},
        {12, 4},
        {16, 0},
        {20, 1},
        {24, 7},
        {28, 9},
        {40, kBit},
        {44, 256},
        {52, 64},
        {64, 64},
        {92, 68},
        {96, -32},
        {100, -32}}},
      {"curve line",
       sym::G2ACurveLineStarter,
       sym::G2ACurveLine,
       {1, 2},
       false,
       1,
       {{0, 0},
        {4, 0},
        {8, 0},
        {12, 24},
        {16, 0},
        {20, 1},
        {24, 1},
        {28, 2},
        {40, kBit},
        {92, 68},
        {96, -32},
        {100, -32}}},
      {"curve walk",
       sym::G2ACurveWalkStarter,
       sym::G2ACurveWalk,
       {1, 1, 4},
       false,
       1,
       {{0, 0},
        {4, 20},
        {8, 0},
        {12, 8},
        {16, 0},
        {20, 1},
        {24, 0},
        {28, 1},
        {32, 1},
        {36, 4},
        {40, kBit},
        {44, 256},
        {52, 64},
        {64, 64},
        {92, 18},
        {96, -20},
        {100, -20}}},
      {"curve sweep, byte set",
       sym::G2ACurveSweepStarter,
       sym::G2ACurveSweep,
       {0, 0, 1},
       true,
       1,
       {{4, 20}, {12, 2}, {16, 0}, {20, 6}, {24, 0}, {28, 0}, {32, 0}, {36, 1}, {40, kBit}, {92, 18}, {96, -20}}},
      {"curve sweep, byte clear",
       sym::G2ACurveSweepStarter,
       sym::G2ACurveSweep,
       {1, 0, 1},
       false,
       1,
       {{4, 60}, {12, 2}, {20, 2}, {32, 1}}},
      {"curve mines",
       sym::G2ACurveMinesStarter,
       sym::G2ACurveMines,
       {},
       true,
       0,
       {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {44, 1}, {48, 40}, {52, 0}, {56, 0}}},
      {"aimed fan",
       sym::G2AAimedFanStarter,
       sym::G2AAimedFan,
       {},
       false,
       0,
       {{0, 0}, {4, 16}, {8, 0}, {12, 14}, {16, 0}, {20, 6}, {44, 13}, {48, 52}, {52, -32}, {56, -32}}},
      {"growing fan",
       sym::G2AGrowingFanStarter,
       sym::G2AGrowingFan,
       {},
       true,
       0,
       {{4, 16}, {12, 14}, {20, 6}, {44, 1}, {48, 40}, {52, -16}, {56, -16}}},
      // The pincer's and the side fan's volley counter starts at 0, not at
      // what the task memory held.
      {"pincer fan, byte set",
       sym::G2APincerFanStarter,
       sym::G2APincerFan,
       {},
       true,
       0,
       {{4, 16}, {12, 16}, {20, 12}, {28, 0}, {44, 100}, {48, 19}, {52, -32}, {56, -32}}},
      {"pincer fan, byte clear", sym::G2APincerFanStarter, sym::G2APincerFan, {}, false, 0, {{20, 6}, {28, 0}}},
      {"side fan",
       sym::G2ASideFanStarter,
       sym::G2ASideFan,
       {},
       true,
       0,
       {{4, 16}, {12, 34}, {20, 6}, {28, 0}, {44, 5}, {48, 19}, {52, -28}, {56, -28}}},
      {"segment aimed fan, byte set",
       sym::G2ASegmentAimedFanStarter,
       sym::G2ASegmentAimedFan,
       {},
       true,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 2}, {16, 0}, {20, 6}, {64, 25}, {68, -24}, {72, -24}}},
      {"segment aimed fan, byte clear",
       sym::G2ASegmentAimedFanStarter,
       sym::G2ASegmentAimedFan,
       {},
       false,
       0,
       {{20, 1}}},
      {"segment fixed fan",
       sym::G2ASegmentFixedFanStarter,
       sym::G2ASegmentFixedFan,
       {},
       false,
       0,
       {{4, 32}, {12, 2}, {20, 6}, {48, 25}, {52, -24}, {56, -24}}},
      {"stream spawner, byte set",
       sym::G2AStreamSpawnerStarter,
       sym::G2AStreamSpawner,
       {},
       true,
       0,
       {{0, 0}, {4, 16}, {8, 0}, {12, 2}, {16, 0}, {20, 14}, {28, 3}, {32, 6}, {52, 1}, {56, 19}, {60, 4}, {64, 4}}},
      {"stream spawner, byte clear", sym::G2AStreamSpawnerStarter, sym::G2AStreamSpawner, {}, false, 0, {{20, 7}}},
      {"stream, byte set",
       sym::G2AStreamStarter,
       sym::G2AStream,
       {1, 77, 12},
       true,
       0,
       {{0, 0}, {4, 16}, {8, 0}, {12, 2}, {16, 0}, {20, 12}, {32, 77}, {44, 1}, {48, 18}, {52, -8}, {56, -8}}},
      {"stream, byte clear", sym::G2AStreamStarter, sym::G2AStream, {0, 77, 12}, false, 0, {{4, 32}, {20, 4}, {44, 0}}},
      {"split pair",
       sym::G2ASplitPairStarter,
       sym::G2ASplitPair,
       {},
       false,
       0,
       {{0, 0}, {4, 16}, {8, 0}, {12, 4}, {16, 0}, {20, 7}, {28, 3}, {48, 1}, {52, 19}, {56, 4}, {60, 4}}},
  };
  for (const Case& k : cases) {
    // Starting from both targets tells a flip from a store of a fixed value, which a single start
    // value couldn't.
    for (uint32_t target : {0u, 1u}) {
      SCOPED_TRACE(k.name);
      SCOPED_TRACE(target);
      const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, k.players, target, k.draws);
      // Replays the first draw from the starter's seed on the host. It is computed for every case
      // but used only where the table holds kBit, which is in the curve starters that make one
      // draw.
      const auto bit = static_cast<int32_t>(HostSeed{kStarterSeed}.Next() % 2);
      for (const auto& [offset, value] : k.words) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(BlockWord(handle, offset), value == kBit ? bit : value);
      }
    }
  }
}

// The no-memory test walks this list and the workers' list below. A new sub-task has to be added
// to both, or that test passes without running it.
const std::vector<CodeSymbol> kStarters = {
    sym::G2ACurveFanStarter,        sym::G2ACurveLineStarter,       sym::G2ACurveWalkStarter,
    sym::G2ACurveSweepStarter,      sym::G2ACurveMinesStarter,      sym::G2AAimedFanStarter,
    sym::G2AGrowingFanStarter,      sym::G2APincerFanStarter,       sym::G2ASideFanStarter,
    sym::G2ASegmentAimedFanStarter, sym::G2ASegmentFixedFanStarter, sym::G2AStreamSpawnerStarter,
    sym::G2AStreamStarter,          sym::G2ASplitPairStarter};
const std::vector<CodeSymbol> kWorkers = {
    sym::G2ACurveFan,        sym::G2ACurveLine,     sym::G2ACurveWalk, sym::G2ACurveSweep, sym::G2ACurveMines,
    sym::G2AAimedFan,        sym::G2AGrowingFan,    sym::G2APincerFan, sym::G2ASideFan,    sym::G2ASegmentAimedFan,
    sym::G2ASegmentFixedFan, sym::G2AStreamSpawner, sym::G2AStream,    sym::G2ASplitPair};

// A starter without task memory ends its task before it draws or flips the
// target; a worker without a block ends at once and fires nothing.
TEST_F(G2ASubTaskTest, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndWriteNothing) {
  // Starters and workers go through the same steps. A worker started directly has had no starter
  // to give it a block, which is the situation under test.
  for (const std::vector<CodeSymbol>* routines : {&kStarters, &kWorkers}) {
    for (CodeSymbol routine : *routines) {
      SCOPED_TRACE(Addr(routine));
      Reset();
      FillTaskMemory();
      // Any draw would move the seed away from 99, so finding it unchanged after the frame shows
      // that nothing was drawn.
      SetSeed(99);
      // The task is started directly on the routine's address, so that workers can run without
      // their starters. The 80 bytes are the twenty parameter words of a task.
      const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
      EXPECT_EQ(Run(handle), 0u);
      EXPECT_FALSE(Alive(handle));
      // The target word still holds 0; a flip would have changed it.
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
      EXPECT_EQ(Seed(), 99u);
      EXPECT_TRUE(log_.empty());
      // Reset empties only the 30-record pool, so the other pool is cleared here before the next
      // routine is tried.
      Call<uint32_t>(sym::KillAllTasks20, manager_);
    }
  }
}

// ---- [schedules] ---------------------------------------------------------------

// Every worker arms on its first frame and fires first on its second; the
// open-ended ones end at the volley (or burst end) after their stop word is
// set, the others after their last volley.
TEST_F(G2ASubTaskTest, SchedulesFireOnTheirFramesAndEndAsTheyShould) {
  // One run of a sub-task. The list of first frames may be shorter than the run, and the frames
  // beyond it aren't compared.
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    bool players;
    int stop_at;  // the frame before which the stop word is set, 0 never
    CodeSymbol fires;
    std::vector<int> first;  // the first frames it fires on
    // With 0 the task must still be alive after kOpenEnded frames. That covers open-ended workers
    // and also ones that are merely too slow to finish in that time.
    int end;                 // the frame it ends on
  };
  // The ends follow from the intervals. The walk makes 33 steps 9 frames apart: 2 + 32 * 9 = 290.
  // The sweep with the byte set fires 129 shots in bursts of six, 39 frames from burst to burst:
  // 21 full bursts and three more shots end on 2 + 21 * 39 + 6 = 827. The split pair makes three
  // cycles of seven pairs: 2 + 2 * 52 + 30 = 136. The side fan's gaps shrink by 2 a volley: 35,
  // 33, 31, 29, 27.
  const std::vector<Case> cases = {
      {"curve fan", sym::G2ACurveFanStarter, {}, true, 10, sym::FireEnemyBullet, {2, 7, 12}, 12},
      {"curve line", sym::G2ACurveLineStarter, {}, false, 3, sym::FireEnemyBulletChecked, {2, 27}, 27},
      {"curve walk", sym::G2ACurveWalkStarter, {0, 1, 4}, true, 0, sym::FireEnemyBulletChecked, {2, 11, 20}, 290},
      {"curve sweep, byte set",
       sym::G2ACurveSweepStarter,
       {0, 0, 1},
       true,
       0,
       sym::FireEnemyBulletChecked,
       {2, 5, 8, 11, 14, 17, 41, 44},
       827},
      {"curve sweep, byte clear",
       sym::G2ACurveSweepStarter,
       {1, 0, 1},
       false,
       0,
       sym::FireEnemyBulletChecked,
       {2, 7, 73, 78},
       0},
      {"curve mines", sym::G2ACurveMinesStarter, {}, true, 0, sym::AllocBullet, {2}, 2},
      {"aimed fan, byte set", sym::G2AAimedFanStarter, {}, true, 20, sym::FireEnemyBullet, {2, 17, 32}, 32},
      {"aimed fan, byte clear", sym::G2AAimedFanStarter, {}, false, 0, sym::FireEnemyBullet, {2, 27, 52}, 0},
      {"growing fan", sym::G2AGrowingFanStarter, {}, true, 18, sym::FireEnemyBullet, {2, 17, 32}, 32},
      {"growing fan, byte clear", sym::G2AGrowingFanStarter, {}, false, 0, sym::FireEnemyBullet, {2, 31, 60}, 0},
      {"pincer fan, byte set", sym::G2APincerFanStarter, {}, true, 0, sym::FireEnemyBullet, {2, 19, 36}, 189},
      {"pincer fan, byte clear", sym::G2APincerFanStarter, {}, false, 0, sym::FireEnemyBullet, {2, 19}, 87},
      {"side fan", sym::G2ASideFanStarter, {}, false, 0, sym::FireEnemyBullet, {2, 37, 70, 101, 130, 157}, 157},
      // A stop word set inside a burst lets the burst finish.
      {"segment aimed fan, byte set",
       sym::G2ASegmentAimedFanStarter,
       {},
       true,
       30,
       sym::FireEnemyBullet,
       {2, 5, 8, 11, 14, 17, 53, 56},
       68},
      {"segment aimed fan, byte clear",
       sym::G2ASegmentAimedFanStarter,
       {},
       false,
       0,
       sym::FireEnemyBullet,
       {2, 58, 114},
       0},
      {"segment fixed fan",
       sym::G2ASegmentFixedFanStarter,
       {},
       false,
       5,
       sym::FireEnemyBullet,
       {2, 5, 8, 11, 14, 17},
       17},
      {"stream", sym::G2AStreamStarter, {0, 100, 3}, true, 0, sym::FireEnemyBulletChecked, {2, 5, 8}, 8},
      {"split pair, byte set",
       sym::G2ASplitPairStarter,
       {},
       true,
       0,
       sym::FireEnemyBulletVariant5,
       {2, 7, 12, 17, 22, 27, 32, 54},
       136},
      {"split pair, byte clear",
       sym::G2ASplitPairStarter,
       {},
       false,
       0,
       sym::FireEnemyBulletVariant5,
       {2, 12, 22, 32, 42, 52, 62, 89},
       236},
  };
  // Long enough to pass every listed first frame of the open-ended cases, the latest of which is
  // 114.
  constexpr int kOpenEnded = 400;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter, k.params);
    int end = 0;
    // A case with a known end gets 50 frames more than it should need, so a late end is reported
    // with its real frame. One that is later still leaves end at 0.
    while (frame_ < (k.end ? k.end + 50 : kOpenEnded)) {
      // Run moves frame_ on, so the stop word is set just before the frame named by stop_at. With
      // 10, the curve fan has fired on 2 and 7, sees the word at its volley on 12 and ends there.
      if (k.stop_at != 0 && frame_ + 1 == k.stop_at) Stop(handle);
      if (Run(handle) == 0) {
        end = frame_;
        break;
      }
    }
    EXPECT_EQ(end, k.end);
    EXPECT_EQ(Alive(handle), k.end == 0);
    std::vector<int> frames = FramesOf(k.fires);
    // The list is only ever shortened. Growing it would pad with zeros, whereas a worker that
    // fired too seldom should show its true, shorter list.
    if (frames.size() > k.first.size()) frames.resize(k.first.size());
    EXPECT_EQ(frames, k.first);
  }
}

// The stream spawner: three cycles of 14 (7) shots 3 frames apart, each
// cycle's first shot 20 frames after the last one's.
TEST_F(G2ASubTaskTest, StreamSpawnerStartsItsStreamsOnItsScheduleAndEndsAfterThreeCycles) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::G2AStreamSpawnerStarter);
    // With the byte set a cycle is 3 * 13 + 20 = 59 frames, with it clear 3 * 6 + 20 = 38. The
    // third cycle's last shot therefore falls on frame 2 + 118 + 39 = 159 or 2 + 76 + 18 = 96.
    const int shots = players ? 14 : 7, cycle = 3 * (shots - 1) + 20;
    std::vector<int> started;
    int end = 0;
    while (end == 0 && frame_ < 400) {
      if (Run(handle) == 0) end = frame_;
      // Streams are collected even on the frame the spawner ends, because its last shot falls on
      // that same frame. With the byte set it starts 3 * 14 * 2 = 84 streams in all, far more than
      // the pool's 30 records, so they have to be cleared as they come.
      const size_t streams = TakeStreams().size();
      if (streams != 0) {
        EXPECT_EQ(streams, 2u);
        started.push_back(frame_);
      }
    }
    // The end is the frame of the last shot itself; there is no closing pause after the third
    // cycle.
    EXPECT_EQ(end, 2 + 2 * cycle + 3 * (shots - 1));
    std::vector<int> expected;
    for (int n = 0; n < 3; ++n) {
      for (int s = 0; s < shots; ++s) expected.push_back(2 + n * cycle + 3 * s);
    }
    EXPECT_EQ(started, expected);
  }
}

// ---- [volleys] -----------------------------------------------------------------

// The volleys' bullets as rows (kind, x, y, speed, angle, count, spacing,
// tag), or for the single bullets (kind, x, y, speed, angle, tag), and for
// the layered pairs (kind, x, y, speed, angle, layers, layer step, tag).
TEST_F(G2ASubTaskTest, VolleysFireTheirMembersBullets) {
  const int32_t below = Aimed(kX, kY + 16 * kPx);  // the aimed fans' muzzle
  // The pincer takes a single aim from the body's x at muzzle height and turns it by an offset for
  // each side. It doesn't aim from the two muzzles, so both rows share this angle.
  const int32_t sides = Aimed(kX, kMuzzleY);
  // The split pair likewise leaves from the side muzzles but takes its angle from the body's own
  // position.
  const int32_t body = Aimed(kX, kY);
  // Builds the eight rows of one curve volley from the member number k; the points lie at t = 16k,
  // from 0 to 112.
  auto row8 = [](auto make) {
    std::vector<Args> out;
    for (int32_t k = 0; k < 8; ++k) out.push_back(make(k));
    return out;
  };
  // The four segments' fans share kind 25, spacing 32 and tag 0, so the table states only the
  // speed, angle and count.
  auto reach = [](int32_t i, int32_t speed, int32_t angle, int32_t ways) {
    return Args{25, ReachX(i), ReachY(i), speed, angle, ways, 32, 0};
  };
  auto reach_aim = [](int32_t i) { return Aimed(ReachX(i), ReachY(i)); };
  // One volley: the worker runs up to the given frame, and the calls logged on exactly that frame
  // are compared with the rows, in order.
  struct Case {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    bool players;
    int frame;
    CodeSymbol fires;
    std::vector<Args> rows;  // jitter rows hold the jitter-free angle
    bool jittered;
  };
  // The burst fans gain 2 in speed a volley: the fixed fan starts at -24, so its third volley on
  // frame 8 has -20. A mirrored walk counts t down from 128, which puts its second step of 4 at
  // 124. The sweep's angle moves by one with t, giving 300 - 32 - 1 = 267 on the second shot and
  // 300 + 32 + 1 = 333 when mirrored. The split pair's second cycle adds a layer and starts 5
  // lower: 4 - 5 = -1.
  const std::vector<Case> cases = {
      {"curve fan, byte set",
       sym::G2ACurveFanStarter,
       {},
       true,
       2,
       sym::FireEnemyBullet,
       row8([](int32_t k) {
         // The angle drops as the point moves along the curve: from 200 + 64 = 264 at k = 0 to 264
         // - 112 = 152 at k = 7. With the byte clear the base is 256 instead of the swing angle,
         // and each member fires one bullet, not three.
         return Args{20, CurveX(1, 16 * k), CurveY(1, 16 * k), -32, kSwing + 64 - 16 * k, 3, 32, -1};
       }),
       false},
      {"curve fan, byte clear",
       sym::G2ACurveFanStarter,
       {},
       false,
       7,
       sym::FireEnemyBullet,
       row8([](int32_t k) { return Args{20, CurveX(1, 16 * k), CurveY(1, 16 * k), -32, 320 - 16 * k, 1, 32, -1}; }),
       false},
      {"curve line",
       sym::G2ACurveLineStarter,
       {},
       false,
       27,
       sym::FireEnemyBulletChecked,
       row8([](int32_t k) { return Args{20, CurveX(1, 16 * k), CurveY(1, 16 * k), -32, kSwing + 64 - 16 * k, 1}; }),
       false},
      {"curve walk, second step",
       sym::G2ACurveWalkStarter,
       {0, 1, 4},
       true,
       11,
       sym::FireEnemyBulletChecked,
       {{18, CurveX(1, 4), CurveY(1, 4), -20, 256, 0}},
       false},
      {"curve walk, mirrored",
       sym::G2ACurveWalkStarter,
       {1, 0, 4},
       true,
       11,
       sym::FireEnemyBulletChecked,
       {{18, CurveX(0, 124), CurveY(0, 124), -20, 256, 0}},
       false},
      {"curve sweep, second shot",
       sym::G2ACurveSweepStarter,
       {0, 0, 1},
       true,
       5,
       sym::FireEnemyBulletChecked,
       {{18, CurveX(0, 1), CurveY(0, 1), -20, kArm - 32 - 1, 0}},
       false},
      {"curve sweep, mirrored",
       sym::G2ACurveSweepStarter,
       {1, 0, 1},
       false,
       7,
       sym::FireEnemyBulletChecked,
       {{18, CurveX(0, 127), CurveY(0, 127), -20, kArm + 32 + 1, 0}},
       false},
      {"aimed fan, byte set",
       sym::G2AAimedFanStarter,
       {},
       true,
       2,
       sym::FireEnemyBullet,
       {{52, kX, kY + 16 * kPx, -32, below, 13, 24, -1}},
       true},
      {"aimed fan, byte clear",
       sym::G2AAimedFanStarter,
       {},
       false,
       2,
       sym::FireEnemyBullet,
       {{52, kX, kY + 16 * kPx, -32, below, 13, 29, -1}},
       true},
      {"growing fan, third volley",
       sym::G2AGrowingFanStarter,
       {},
       true,
       32,
       sym::FireEnemyBullet,
       {{40, kX, kY + 16 * kPx, -18, below, 3, 12, 2}},
       true},
      {"pincer fan, first volley",
       sym::G2APincerFanStarter,
       {},
       true,
       2,
       sym::FireEnemyBullet,
       {{19, kLeftX, kMuzzleY, -32, sides + 100, 25, 4, 1}, {19, kRightX, kMuzzleY, -32, sides - 100, 25, 4, 1}},
       false},
      {"pincer fan, second volley",
       sym::G2APincerFanStarter,
       {},
       false,
       19,
       sym::FireEnemyBullet,
       {{19, kLeftX, kMuzzleY, -32, sides + 93, 25, 4, 1}, {19, kRightX, kMuzzleY, -32, sides - 93, 25, 4, 1}},
       false},
      {"side fan, first volley from the right",
       sym::G2ASideFanStarter,
       {},
       true,
       2,
       sym::FireEnemyBullet,
       {{19, kRightX, kMuzzleY, -28, 256, 5, 6, 1}},
       false},
      {"side fan, second from the left",
       sym::G2ASideFanStarter,
       {},
       true,
       37,
       sym::FireEnemyBullet,
       {{19, kLeftX, kMuzzleY, -30, 256, 6, 6, 1}},
       false},
      {"side fan, byte clear",
       sym::G2ASideFanStarter,
       {},
       false,
       37,
       sym::FireEnemyBullet,
       {{19, kLeftX, kMuzzleY, -30, 256, 3, 12, 1}},
       false},
      {"segment aimed fan, second volley",
       sym::G2ASegmentAimedFanStarter,
       {},
       true,
       5,
       sym::FireEnemyBullet,
       {reach(0, -22, reach_aim(0), 5), reach(1, -22, reach_aim(1), 5), reach(2, -22, reach_aim(2), 5),
        reach(3, -22, reach_aim(3), 5)},
       false},
      {"segment aimed fan, byte clear",
       sym::G2ASegmentAimedFanStarter,
       {},
       false,
       58,
       sym::FireEnemyBullet,
       {reach(0, -25, reach_aim(0), 5), reach(1, -25, reach_aim(1), 5), reach(2, -25, reach_aim(2), 5),
        reach(3, -25, reach_aim(3), 5)},
       false},
      {"segment fixed fan, third volley",
       sym::G2ASegmentFixedFanStarter,
       {},
       false,
       8,
       sym::FireEnemyBullet,
       {reach(0, -20, 272, 3), reach(1, -20, 240, 3), reach(2, -20, 256, 3), reach(3, -20, 256, 3)},
       false},
      {"stream from the right",
       sym::G2AStreamStarter,
       {1, 100, 3},
       true,
       2,
       sym::FireEnemyBulletChecked,
       {{18, kRightX, kMuzzleY, -8, 100, 0}},
       false},
      {"stream from the left, byte clear",
       sym::G2AStreamStarter,
       {0, 100, 3},
       false,
       2,
       sym::FireEnemyBulletChecked,
       {{18, kLeftX, kMuzzleY, -20, 100, 0}},
       false},
      {"split pair, second pair",
       sym::G2ASplitPairStarter,
       {},
       true,
       7,
       sym::FireEnemyBulletVariant5,
       {{19, kLeftX, kMuzzleY, 4, body - 24 + 96, 1, -5, 0}, {19, kRightX, kMuzzleY, 4, body + 24 - 96, 1, -5, 0}},
       false},
      {"split pair, second cycle, byte clear",
       sym::G2ASplitPairStarter,
       {},
       false,
       12 + 10 * 5 + 27,
       sym::FireEnemyBulletVariant5,
       {{19, kLeftX, kMuzzleY, -1, body + 96, 2, -5, 0}, {19, kRightX, kMuzzleY, -1, body - 96, 2, -5, 0}},
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetPlayers(k.players);
    // The seed is set before the launch because some starters draw from it too. The starters of
    // the two jittered fans draw nothing, so the replay below begins directly with the volleys'
    // draws.
    SetSeed(2024);
    const uint32_t handle = Launch(k.starter, k.params);
    while (frame_ < k.frame) ASSERT_EQ(Run(handle), 1u) << frame_;
    std::vector<Args> rows = k.rows;
    if (k.jittered) {
      // One draw of 0..8 a volley: the jitter is 2r - 8.
      HostSeed s{2024};
      int32_t r = 0;
      // Replays one draw for every volley fired so far and keeps the last, which belongs to the
      // volley under test. The growing fan on frame 32 has fired on 2, 17 and 32, so its jitter
      // comes from the third draw.
      for (size_t v = 0; v < FramesOf(k.fires).size(); ++v) r = static_cast<int32_t>(s.Int(8));
      // Index 4 is the angle of a row without its owner. A draw of 0 turns the fan by -8, 4 leaves
      // it alone and 8 turns it by +8.
      rows[0][4] += 2 * r - 8;
      // Equal seeds show that the worker drew exactly once a volley and for nothing else.
      EXPECT_EQ(Seed(), s.seed);
    }
    EXPECT_EQ(RowsOn(k.fires, k.frame), rows);
  }
}

// The aimed fan closes with one dense fan when its stop word is already set
// at its first volley: 35 bullets at spacing 4, or 8 at spacing 12.
TEST_F(G2ASubTaskTest, AimedFanClosesWithOneDenseFanWhenStopped) {
  const int32_t below = Aimed(kX, kY + 16 * kPx);
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    SetSeed(31);
    const uint32_t handle = Launch(sym::G2AAimedFanStarter);
    // The word is set before the worker has had a frame. The first Run only arms and returns 1;
    // the second fires the closing fan and returns 0.
    Stop(handle);
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    HostSeed s{31};
    const int32_t jitter = 2 * static_cast<int32_t>(s.Int(8)) - 8;
    // The closing fan replaces the usual 13 bullets at spacing 24 or 29, but keeps the muzzle, the
    // speed and the one jitter draw.
    EXPECT_EQ(
        RowsOn(sym::FireEnemyBullet, 2),
        (std::vector<Args>{{52, kX, kY + 16 * kPx, -32, below + jitter, players ? 35 : 8, players ? 4 : 12, -1}}));
    EXPECT_EQ(Seed(), s.seed);
  }
}

// The aims of a burst's first volley hold for the whole burst even when the
// reach points move; all four are aimed from anew on every volley.
TEST_F(G2ASubTaskTest, SegmentAimedFanKeepsTheAimsOfItsBurstsFirstVolley) {
  // This needs the byte set, as the fixture leaves it: with the byte clear the next volley after
  // frame 2 comes on frame 58 and there would be none on frame 5.
  const uint32_t handle = Launch(sym::G2ASegmentAimedFanStarter);
  while (frame_ < 2) Run(handle);
  // The points move 64 pixels to the right between the first and second volley of the burst, so a
  // new aim would give a different angle from the stored one.
  for (int32_t i = 0; i < 4; ++i) SetReach(i, ReachX(i) + 64 * kPx, ReachY(i));
  while (frame_ < 5) Run(handle);
  const std::vector<Args> second = RowsOn(sym::FireEnemyBullet, 5);
  ASSERT_EQ(second.size(), 4u);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The bullets leave from the moved points, but their angles are those taken at the old ones.
    EXPECT_EQ(second[static_cast<size_t>(i)],
              (Args{25, ReachX(i) + 64 * kPx, ReachY(i), -22, Aimed(ReachX(i), ReachY(i)), 5, 32, 0}));
    // The four kept aims are the block words at offsets 44, 48, 52 and 56, one for each segment.
    EXPECT_EQ(BlockWord(handle, 44 + 4 * static_cast<uint32_t>(i)), Aimed(ReachX(i), ReachY(i)));
  }
  EXPECT_EQ(RowsOn(sym::AimAtTargetPlayer, 5).size(), 4u);
}

// The growing fan's k-th volley has k + 1 bullets at speed -16 - k.
TEST_F(G2ASubTaskTest, GrowingFanGainsABulletAndAUnitOfSpeedAVolley) {
  // Volleys come 15 frames apart with the byte set, so running to frame 77 takes in six of them:
  // 2, 17, 32, 47, 62 and 77.
  const uint32_t handle = Launch(sym::G2AGrowingFanStarter);
  while (frame_ < 2 + 15 * 5) Run(handle);
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 6u);
  for (size_t k = 0; k < fans.size(); ++k) {
    SCOPED_TRACE(k);
    // Rows read through Of keep the owner at index 0, so speed is index 4, angle 5 and count 6,
    // one higher than in RowsOn's rows.
    EXPECT_EQ(fans[k].args[4], -16 - static_cast<int32_t>(k));
    EXPECT_EQ(fans[k].args[6], 1 + static_cast<int32_t>(k));
  }
}

// The pincer's offsets close in by 7 a volley: 100, 93, ..., 23.
TEST_F(G2ASubTaskTest, PincerFanOffsetsCloseInBySevenAVolley) {
  const int32_t sides = Aimed(kX, kMuzzleY);
  const uint32_t handle = Launch(sym::G2APincerFanStarter);
  RunToEnd(handle);
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  // Twelve volleys of two fans each, which is the length of the run with the byte set; with it
  // clear there are only six volleys.
  ASSERT_EQ(fans.size(), 24u);
  for (size_t v = 0; v < 12; ++v) {
    SCOPED_TRACE(v);
    const int32_t offset = 100 - 7 * static_cast<int32_t>(v);
    // Each volley fires its left fan first, so even entries carry the plus offset and odd ones the
    // minus. The twelfth volley's offset is 100 - 7 * 11 = 23.
    EXPECT_EQ(fans[2 * v].args[5], sides + offset);
    EXPECT_EQ(fans[2 * v + 1].args[5], sides - offset);
  }
}

// The side fan's muzzles alternate from the right, with counts 5 to 10
// (2, 3, 3, 4, 4, 5 with the byte clear) and speeds -28 to -38.
TEST_F(G2ASubTaskTest, SideFanAlternatesItsMuzzlesAndGrows) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    RunToEnd(Launch(sym::G2ASideFanStarter));
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 6u);
    // These are the byte-set counts halved and rounded down: 5, 6, 7, 8, 9, 10 become 2, 3, 3, 4,
    // 4, 5.
    const std::vector<int32_t> clear = {2, 3, 3, 4, 4, 5};
    for (size_t v = 0; v < 6; ++v) {
      SCOPED_TRACE(v);
      const auto n = static_cast<int32_t>(v);
      EXPECT_EQ(fans[v].args[2], v % 2 == 0 ? kRightX : kLeftX);
      EXPECT_EQ(fans[v].args[4], -28 - 2 * n);
      EXPECT_EQ(fans[v].args[6], players ? 5 + n : clear[v]);
    }
  }
}

// ---- [curves] ------------------------------------------------------------------

// The walk takes 33 steps t = 0, 4, ..., 128; with the byte clear each step
// fires only when its draw of 0..3 gives 0.
TEST_F(G2ASubTaskTest, CurveWalkStepsAlongItsCurveAndThinsOutWithTheByteClear) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    SetSeed(555);
    const uint32_t handle = Launch(sym::G2ACurveWalkStarter, {0, 1, 4});
    // The walk takes as long with the byte clear as with it set: a draw that fails skips the shot
    // but not the step or its 9 frames.
    EXPECT_EQ(RunToEnd(handle), 2 + 9 * 32);
    std::vector<Args> points;
    for (const Logged& l : Of(sym::UnitPatternStep)) points.push_back(l.args);
    ASSERT_EQ(points.size(), 33u);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], (Args{1, 4 * static_cast<int32_t>(i)}));
    HostSeed s{555};
    // The starter draws its bit from the same seed before the worker's first step, so the replay
    // has to skip one draw to stay in line.
    s.Next();  // the starter's bit
    size_t fired = 0;
    for (int i = 0; i < 33; ++i) {
      // With the byte set the short circuit leaves the seed alone, just as the worker makes no
      // draw then. Swapping the two conditions would break the seed check below.
      if (players || s.Int(3) == 0) ++fired;
    }
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), fired);
    EXPECT_EQ(Seed(), s.seed);
  }
}

// A walk-stop flag set before a shot still lets the shot fire; the walk
// ends right after it. The sweep stops the same way.
TEST_F(G2ASubTaskTest, TheWalkStopFlagEndsTheWalkersAfterTheirNextShot) {
  for (CodeSymbol starter : {sym::G2ACurveWalkStarter, sym::G2ACurveSweepStarter}) {
    SCOPED_TRACE(Addr(starter));
    Reset();
    // The flag lives in the work area, which Reset doesn't touch, so the 1 set for the previous
    // starter has to be cleared before the next one is launched.
    W()->Tail().walk_stop = 0;
    const uint32_t handle = Launch(starter, {0, 1, 4});
    while (frame_ < 2) Run(handle);
    // The first shot has gone out on frame 2. The next one, on frame 11 for the walk or 5 for the
    // sweep, must still be fired and must be the last, which makes two in all.
    W()->Tail().walk_stop = 1;
    const int end = RunToEnd(handle);
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletChecked).back(), end);
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), 2u);
  }
}

// The mines: 16 points on each curve, one still bullet aimed from each,
// taken from the bullet pool with the owner in the template; none while the
// no-fire word is set, and none with the byte clear.
TEST_F(G2ASubTaskTest, CurveMinesLayStillAimedBulletsOnBothCurves) {
  struct Case {
    const char* name;
    bool players;
    uint32_t no_fire;
    uint32_t stage_counter;
    size_t bullets, curve0_points, aims;
  };
  // One aim is taken from under the body and then one for each point. The no-fire word therefore
  // holds back the bullets but not the 32 aims. With the byte clear, curve 0 is visited only when
  // the stage counter divides by 3: 9 gives both curves and 1 + 32 aims, 10 gives curve 1 alone
  // and 1 + 16.
  const std::vector<Case> cases = {
      {"byte set", true, 0, 0, 32, 16, 1 + 32},
      {"no fire", true, 5, 0, 0, 16, 1 + 32},
      {"byte clear, counter a multiple of 3", false, 0, 9, 0, 16, 1 + 32},
      {"byte clear, other counter", false, 0, 10, 0, 0, 1 + 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetPlayers(k.players);
    SetWord(sym::NoFireTimer, k.no_fire);
    SetWord(sym::StageFrameCounter, k.stage_counter);
    const uint32_t handle = Launch(sym::G2ACurveMinesStarter);
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Of(sym::AllocBullet).size(), k.bullets);
    EXPECT_EQ(Of(sym::CopyBulletTemplate).size(), k.bullets);
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), k.aims);
    size_t curve0 = 0;
    // The curve double logs the curve as its first argument, so this counts only the points taken
    // on curve 0.
    for (const Logged& l : Of(sym::UnitPatternStep)) curve0 += l.args[0] == 0 ? 1 : 0;
    EXPECT_EQ(curve0, k.curve0_points);
    EXPECT_EQ(Of(sym::AimAtTargetPlayer)[0].args, (Args{static_cast<int32_t>(object_), kX, kY + 16 * kPx}));
  }
  Reset();
  SetWord(sym::NoFireTimer, 0);
  // The last case left the byte clear, which would give no bullets. The stage counter still holds
  // 10 from that case, so this run also shows that it doesn't matter while the byte is set.
  SetPlayers(true);
  const uint32_t handle = Launch(sym::G2ACurveMinesStarter);
  Run(handle);
  Run(handle);
  const std::vector<Logged> bullets = Of(sym::AllocBullet), copies = Of(sym::CopyBulletTemplate);
  ASSERT_EQ(bullets.size(), 32u);
  for (int32_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    // The two curves take turns at each t, curve 1 first. Bullet 5 is thus on curve 0 at t = 8 * 2
    // = 16, which is the point (116, 72) in pixels; the last pair is at t = 120.
    const int32_t curve = i % 2 == 0 ? 1 : 0, t = 8 * (i / 2);
    const int32_t x = CurveX(curve, t), y = CurveY(curve, t);
    EXPECT_EQ(bullets[static_cast<size_t>(i)].args, (Args{40, x, y, 0, Aimed(x, y)}));
    // Bullet i's template must be copied to the entry its own allocation returned, not to an
    // earlier or later one.
    EXPECT_EQ(copies[static_cast<size_t>(i)].args, (Args{0x1000 + i, static_cast<int32_t>(object_), 0}));
  }
}

// ---- [streams] -----------------------------------------------------------------

// Each shot starts two streams whose angles sweep across the aim from
// either side: a + 96 down to a - 216 on the left (a + 156 down to a + 12
// with the byte clear); the parameter block holds nothing but the three
// words.
TEST_F(G2ASubTaskTest, StreamSpawnerHandsItsStreamsSweepingAnglesInZeroedBlocks) {
  const int32_t body = Aimed(kX, kY);
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::G2AStreamSpawnerStarter);
    std::vector<Args> blocks;
    const int shots = players ? 14 : 7, wide = players ? 96 : 156;
    // Runs to the first shot of the second cycle, frame 61 with the byte set and 40 with it clear,
    // to see what changes from one cycle to the next.
    while (frame_ < 2 + 3 * (shots - 1) + 20) {
      // Leaves junk on the stack before every frame, so that a parameter block built there without
      // being cleared would carry it into the streams' unused words.
      DirtyStack();
      ASSERT_EQ(Run(handle), 1u);
      for (const Args& words : TakeStreams()) blocks.push_back(words);
    }
    ASSERT_EQ(blocks.size(), 2u * static_cast<size_t>(shots) + 2u);
    for (int s = 0; s <= shots; ++s) {
      SCOPED_TRACE(s);
      // The last pair, s equal to shots, opens the second cycle: its sweep starts over at offset 0
      // and its streams get 12 shots instead of 6.
      const int32_t offset = s < shots ? 24 * s : 0, count = s < shots ? 6 : 12;
      // The right stream mirrors the left about the aim. With the byte set, s = 13 gives an offset
      // of 312, so the left is at the aim + 96 - 312 = -216 and the right at +216.
      Args left = {0, body - offset + wide, count}, right = {1, body + offset - wide, count};
      // Resizing pads with zeros, so the comparison also demands that the other seventeen words of
      // the block are zero.
      left.resize(20);
      right.resize(20);
      EXPECT_EQ(blocks[2 * static_cast<size_t>(s)], left);
      EXPECT_EQ(blocks[2 * static_cast<size_t>(s) + 1], right);
    }
  }
}

// ---- [libraries] ---------------------------------------------------------------

// Only the base library's growing fan slows down while the player-state
// byte is clear: its second volley comes 29 frames after the first, in the
// other libraries 15.
class G2AGrowingFanBuildTest : public G2ASubTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so the build can be read here before the base fixture is constructed with
  // it.
  G2AGrowingFanBuildTest() : G2ASubTaskTest(*GetParam()) {}
};

TEST_P(G2AGrowingFanBuildTest, SlowsDownWithTheByteClearOnlyInTheBaseLibrary) {
  // The base library is recognised by the address of its descriptor, so the parameter list has to
  // hold a pointer to that very object and not to a copy.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Reset();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::G2AGrowingFanStarter);
    while (frame_ < 40) Run(handle);
    const int gap = !players && base ? 29 : 15;
    std::vector<int> frames = FramesOf(sym::FireEnemyBullet);
    // Forty frames hold a third volley on 32 when the gap is 15, but only 2 and 31 when it is 29.
    // Cutting to two leaves the one gap to compare.
    frames.resize(2);
    EXPECT_EQ(frames, (std::vector<int>{2, 2 + gap}));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2AGrowingFanBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
