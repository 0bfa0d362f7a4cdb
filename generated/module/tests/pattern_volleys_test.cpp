// The three-pattern cycle's volley and swing patterns and the pod attack
// cycles, run on the module's own task manager with probe tasks at the
// routines they start: the probes log their parameter words on their first
// frame and end after a set number of frames or once signalled; the probe
// moves bring the unit to its hover routine after a set number of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/composite_owner_fixture.h"
#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {
namespace {

// A started task or move: the frame of its first run, the routine and its
// first parameter words.
struct Event {
  int frame;
  uint32_t routine;
  std::vector<int32_t> words;
};
bool operator==(const Event& a, const Event& b) {
  return a.frame == b.frame && a.routine == b.routine && a.words == b.words;
}
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.frame << ", 0x" << std::hex << e.routine << std::dec << ",";
  for (int32_t w : e.words) *os << " " << w;
  *os << "}";
}

// How long a probe task runs: a number of frames (-1: for good), or until
// it finds its signal word set (then `after_signal` frames more).
struct Life {
  int frames = 1;
  bool until_signal = false;
  int after_signal = 0;
};

class PatternTest : public CompositeOwnerTest {
 protected:
  explicit PatternTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    SetWord(sym::GameBlockPointer, game_block_);
    SetPlayerByte(1);
    for (CodeSymbol s : {sym::PartMotionA12, sym::PartMotionA13, sym::PartMotionA3, sym::PartMotionB12,
                         sym::PartMotionB13, sym::PartMotionB3, sym::PartSlotAppear0, sym::PartSlotAppear1}) {
      Probe(s, true);
    }
    for (CodeSymbol s : {sym::TrioVolleyLaunch0, sym::TrioVolleyLaunch1, sym::TrioVolleyLaunch2, sym::TrioVolleyAimed1,
                         sym::TrioVolleyAimed2, sym::TrioVolleyFan1, sym::TrioVolleyFan2, sym::TrioSwingSummon0,
                         sym::TrioSwingSummon1, sym::TrioSwingSummon2, sym::TrioSwingSideFire0,
                         sym::TrioSwingSideFire1, sym::TrioSwingSideFire2, sym::PodVolleyStart1, sym::PodVolleyStart2,
                         sym::PodSortieStart1, sym::PodSortieStart2}) {
      Probe(s, false);
    }
    // The moves: logged on their first run; they arrive after move_frames_.
    for (CodeSymbol s : {sym::MoveOwnerToPointC, sym::MoveOwnerToPoint}) {
      const uint32_t address = Addr(s);
      RegisterRoutine(ThisImage(), s, [this, address](PPCContext& ctx, uint8_t*) {
        Log(address, static_cast<uint32_t>(ctx.r6), 3);
        travel_left_ = move_frames_;
        Main().routine = travel_left_ < 0 || travel_left_ > 0 ? Addr(sym::BodyTravelPhase) : Addr(hover_);
        ctx.r3 = 1;
      });
    }
    RegisterRoutine(ThisImage(), sym::BodyTravelPhase, [this](PPCContext& ctx, uint8_t*) {
      if (travel_left_ > 0 && --travel_left_ == 0) Main().routine = Addr(hover_);
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::HoverOwnerStepC, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });
  }

  void SetPlayerByte(uint8_t value) { gp<GameBlockFixed>(game_block_)->fire_anywhere = value; }
  MainTaskRecord& Main() { return gp<TaskManager>(manager_)->main; }
  void SetLife(CodeSymbol s, Life life) { lives_[Addr(s)] = life; }

  uint32_t Start5(CodeSymbol routine, std::vector<int32_t> words = {}) {
    uint32_t block = 0;
    if (!words.empty()) {
      block = Alloc(80);
      for (uint32_t i = 0; i < words.size(); ++i) Poke<int32_t>(block + 4 * i, words[i]);
    }
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), block);
  }
  // One frame, with the guest stack below the frame soiled first, so that
  // a parameter word left unfilled would show in the probes' logs.
  void Step() {
    ++frame_;
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
    Frame();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // The 5-pool record of `handle` (its routine and memory).
  TaskRecord& Record5(uint32_t handle) {
    for (TaskRecord& r : gp<TaskManager>(manager_)->pool5) {
      if (r.handle.get() == handle) return r;
    }
    ADD_FAILURE() << "no record " << handle;
    return gp<TaskManager>(manager_)->pool5[4];
  }
  bool Runs5(uint32_t handle) {
    for (const TaskRecord& r : gp<TaskManager>(manager_)->pool5) {
      if (r.state.get() != 0 && r.handle.get() == handle) return true;
    }
    return false;
  }
  int32_t Mem(uint32_t handle, uint32_t offset) {
    const uint32_t memory = Record5(handle).memory.address.get();
    EXPECT_NE(memory, 0u);
    return memory ? Peek<int32_t>(memory + offset) : 0;
  }
  std::vector<uint32_t> Pool5Routines() {
    std::vector<uint32_t> out;
    for (const TaskRecord& r : gp<TaskManager>(manager_)->pool5) {
      if (r.state.get() != 0) out.push_back(r.routine.get());
    }
    return out;
  }
  std::vector<Event> EventsOf(CodeSymbol s) const {
    std::vector<Event> out;
    const uint32_t address = const_cast<PatternTest*>(this)->Addr(s);
    for (const Event& e : events_) {
      if (e.routine == address) out.push_back(e);
    }
    return out;
  }
  std::vector<int> FramesOf(CodeSymbol s) const {
    std::vector<int> out;
    for (const Event& e : EventsOf(s)) out.push_back(e.frame);
    return out;
  }
  // Every unit of task memory taken, so that no task gets a block.
  uint32_t FillTaskMemory() {
    const uint32_t hog = Start(sym::GuestReturnOne);
    EXPECT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 400u * 64u - 1u), 0u);
    return hog;
  }
  void FreeTaskMemory(uint32_t hog) { Call<uint32_t>(sym::KillTask20, manager_, hog); }

  static uint32_t Draw(uint32_t& seed, uint32_t n) {
    HostSeed s{seed};
    const uint32_t r = s.Int(n);
    seed = s.seed;
    return r;
  }

  int frame_ = 0;
  int move_frames_ = 0;  // -1: a move never arrives
  int travel_left_ = 0;
  CodeSymbol hover_ = sym::HoverOwnerStepC;
  uint32_t aim_ = 256;
  std::vector<Event> events_;

 private:
  void Log(uint32_t routine, uint32_t block, uint32_t words) {
    std::vector<int32_t> w;
    for (uint32_t i = 0; i < words; ++i) w.push_back(block ? Peek<int32_t>(block + 4 * i) : 0);
    events_.push_back({frame_, routine, w});
  }
  void Probe(CodeSymbol s, bool pool20) {
    const uint32_t address = Addr(s);
    RegisterRoutine(ThisImage(), s, [this, address, pool20](PPCContext& ctx, uint8_t*) {
      const uint32_t manager = static_cast<uint32_t>(ctx.r4), handle = static_cast<uint32_t>(ctx.r5);
      int& ran = ran_[(uint64_t{pool20} << 32) | handle];
      if (ran == 0) Log(address, static_cast<uint32_t>(ctx.r6), 4);
      ++ran;
      const Life life = lives_.count(address) ? lives_[address] : Life{};
      bool end = life.frames >= 0 && ran >= life.frames && !life.until_signal;
      if (life.until_signal && !pool20 && Call<uint32_t>(sym::GetTaskWord30, manager, handle) != 0) {
        end = signalled_[handle]++ >= life.after_signal;
      }
      if (end) Call<uint32_t>(pool20 ? sym::KillTask20 : sym::KillTask30, manager, handle);
      ctx.r3 = 1;
    });
  }

  std::map<uint64_t, int> ran_;
  std::map<uint32_t, int> signalled_;
  std::map<uint32_t, Life> lives_;
};

bool IsVostik(const BuildDescriptor& b) { return std::string(b.library).find("vostik") != std::string::npos; }
bool IsBase(const BuildDescriptor& b) { return std::string(b.library) == "orvane_sela_ruzarera"; }

const CodeSymbol kVolleySetups[3] = {sym::PatternTrioVolleySetup0, sym::PatternTrioVolleySetup1,
                                     sym::PatternTrioVolleySetup2};
const CodeSymbol kVolleyWorkers[3] = {sym::PatternTrioVolley0, sym::PatternTrioVolley1, sym::PatternTrioVolley2};
const CodeSymbol kLaunches[3] = {sym::TrioVolleyLaunch0, sym::TrioVolleyLaunch1, sym::TrioVolleyLaunch2};
const CodeSymbol kSwingSetups[3] = {sym::PatternTrioSwingSetup0, sym::PatternTrioSwingSetup1,
                                    sym::PatternTrioSwingSetup2};
const CodeSymbol kSwingWorkers[3] = {sym::PatternTrioSwing0, sym::PatternTrioSwing1, sym::PatternTrioSwing2};
const CodeSymbol kSummons[3] = {sym::TrioSwingSummon0, sym::TrioSwingSummon1, sym::TrioSwingSummon2};
const CodeSymbol kSideFires[3] = {sym::TrioSwingSideFire0, sym::TrioSwingSideFire1, sym::TrioSwingSideFire2};

// ---- rows per library: variant x player-state byte -------------------------

class PatternBuildTest : public PatternTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PatternBuildTest() : PatternTest(*GetParam()) {}
  // The byte counts only in the base library.
  bool ByteClear(uint8_t byte) const { return byte == 0 && IsBase(*GetParam()); }
  // Runs the volley of `variant` until its phase 11 begins; its handle.
  uint32_t VolleyToLaunching(int variant, int32_t side = 1) {
    const uint32_t h = Start5(kVolleySetups[variant], {side});
    const auto launching = [&] { return Runs5(h) && Record5(h).memory.count.get() != 0 && Mem(h, 0) == 11; };
    for (int i = 0; i < 20 && !launching(); ++i) Step();
    EXPECT_TRUE(launching());
    start_ = frame_;
    return h;
  }
  // Frames counted from the first frame of phase 11 (1).
  std::vector<int> Relative(std::vector<int> frames) const {
    for (int& f : frames) f -= start_;
    return frames;
  }
  int start_ = 0;
};

// The set-ups store their memory tables, take one draw (the swing's side)
// and switch to their workers.
TEST_P(PatternBuildTest, SetupsStoreTheirTablesAndInstallTheirWorkers) {
  const bool vostik = IsVostik(*GetParam());
  for (int variant = 0; variant < 3; ++variant) {
    for (uint8_t byte : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(testing::Message() << "variant " << variant << " byte " << int{byte});
      SetPlayerByte(byte);
      move_frames_ = -1;  // the workers' first frames move nothing
      uint32_t seed = 0x1234u + variant;
      SetWord(sym::RandomSeed, seed);
      const uint32_t volley = Start5(kVolleySetups[variant], {-1});
      const uint32_t swing = Start5(kSwingSetups[variant], {1});
      Step();
      EXPECT_EQ(Record5(volley).routine.get(), Addr(kVolleyWorkers[variant]));
      EXPECT_EQ(Record5(swing).routine.get(), Addr(kSwingWorkers[variant]));
      const std::vector<uint32_t> volley_words = {0, 4, 8, 12, 16, 48, 76, 80, 88};
      std::vector<int32_t> want = {0, 0, 0, 0, 0, -1, 64, 64, 1};
      if (variant == 0) want = {0, 0, 0, 0, 0, -1, 0, vostik ? 64 : 96, 1};
      std::vector<int32_t> got;
      for (uint32_t o : volley_words) got.push_back(Mem(volley, o));
      EXPECT_EQ(got, want);
      if (variant == 0) {
        EXPECT_EQ(Mem(volley, 84), vostik ? 7 : 5);
      } else {
        EXPECT_EQ((std::vector<int32_t>{Mem(volley, 52), Mem(volley, 56), Mem(volley, 60), Mem(volley, 68),
                                        Mem(volley, 92)}),
                  (std::vector<int32_t>{0, 32, 3, 2, 0}));
      }
      int32_t gap = variant == 0 ? (vostik ? 24 : 48) : 24;
      if (variant == 2 && ByteClear(byte)) gap = 40;
      const uint32_t side_draw = Draw(seed, 1);
      std::vector<int32_t> swing_got;
      for (uint32_t o : {0u, 4u, 12u, 20u, 24u, 28u, 32u, 40u, 44u, 48u, 52u, 56u, 60u, 64u, 68u, 72u}) {
        swing_got.push_back(Mem(swing, o));
      }
      EXPECT_EQ(swing_got, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, side_draw == 1 ? -1 : 1, 0, 64, 0,
                                                 variant == 0 ? 12 : 10, 0, 3, gap, gap, 3}));
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      Call<uint32_t>(sym::KillTask5, manager_, volley);
      Call<uint32_t>(sym::KillTask5, manager_, swing);
    }
  }
}

// Launch pairs: blocks {0, 0, level} and {8, 1, level}. The first variant
// launches a fixed number of pairs at shrinking intervals, the others one
// pair every 65 frames with the level rising to 7.
TEST_P(PatternBuildTest, LaunchPairsComeOnTheirFramesWithRisingLevels) {
  // The ring attacks the volleys start are not described under their names.
  ExpectKnownUnreached(sym::TrioVolleyAimed1);
  ExpectKnownUnreached(sym::TrioVolleyAimed2);
  const bool vostik = IsVostik(*GetParam());
  struct Row {
    int variant;
    std::vector<int> frames, levels;
  };
  const Row rows[] = {
      {0, vostik ? std::vector<int>{1, 66, 128, 187, 243, 296, 346} : std::vector<int>{1, 98, 190, 277, 359},
       vostik ? std::vector<int>{1, 2, 2, 3, 3, 4, 4} : std::vector<int>{1, 2, 2, 3, 3}},
      {1, {65, 130, 195, 260, 325, 390, 455, 520, 585}, {1, 2, 3, 4, 5, 6, 7, 7, 7}},
      {2, {65, 130, 195, 260, 325, 390, 455, 520, 585}, {1, 2, 3, 4, 5, 6, 7, 7, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "variant " << row.variant);
    events_.clear();
    SetLife(sym::TrioVolleyAimed1, {-1});
    SetLife(sym::TrioVolleyAimed2, {-1});
    const uint32_t h = VolleyToLaunching(row.variant);
    Steps(row.frames.back());
    std::vector<int> pairs;
    std::vector<Event> launches = EventsOf(kLaunches[row.variant]);
    ASSERT_EQ(launches.size(), 2 * row.levels.size());
    for (size_t i = 0; i < row.levels.size(); ++i) {
      const Event& a = launches[2 * i];
      const Event& b = launches[2 * i + 1];
      EXPECT_EQ(a.frame, b.frame);
      EXPECT_EQ(a.words, (std::vector<int32_t>{0, 0, row.levels[i], 0}));
      EXPECT_EQ(b.words, (std::vector<int32_t>{8, 1, row.levels[i], 0}));
      pairs.push_back(a.frame - start_);
    }
    EXPECT_EQ(pairs, row.frames);
    // The first variant holds for 160 frames after its last pair.
    if (row.variant == 0) {
      EXPECT_EQ((std::vector<int32_t>{Mem(h, 0), Mem(h, 4)}), (std::vector<int32_t>{35, 160}));
    }
    Call<uint32_t>(sym::KillTask5, manager_, h);
  }
}

// Variants 1 and 2: aimed words 3 then 4, the second 33 frames after the
// first has ended; the fan (14 in the base library's variant 2 with the
// byte clear, else 28); 128 frames of holding; the parts back; 32 frames
// after they are in, the task ends.
TEST_P(PatternBuildTest, VolleySideTasksAndEndingFollowEachOther) {
  // The ring attacks the volleys start are not described under their names.
  for (CodeSymbol s : {sym::TrioVolleyAimed1, sym::TrioVolleyAimed2, sym::TrioVolleyFan1, sym::TrioVolleyFan2}) {
    ExpectKnownUnreached(s);
  }
  for (int variant = 1; variant < 3; ++variant) {
    for (uint8_t byte : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(testing::Message() << "variant " << variant << " byte " << int{byte});
      SetPlayerByte(byte);
      events_.clear();
      for (CodeSymbol s : {sym::TrioVolleyAimed1, sym::TrioVolleyAimed2, sym::TrioVolleyFan1, sym::TrioVolleyFan2}) {
        SetLife(s, {5});
      }
      const uint32_t h = VolleyToLaunching(variant);
      const CodeSymbol aimed = variant == 1 ? sym::TrioVolleyAimed1 : sym::TrioVolleyAimed2;
      const CodeSymbol fan = variant == 1 ? sym::TrioVolleyFan1 : sym::TrioVolleyFan2;
      Steps(300);
      const int32_t fan_word = variant == 2 && ByteClear(byte) ? 14 : 28;
      EXPECT_EQ(Relative(FramesOf(aimed)), (std::vector<int>{1, 38}));
      EXPECT_EQ(EventsOf(aimed)[1].words, (std::vector<int32_t>{4, 0, 0, 0}));
      ASSERT_EQ(EventsOf(fan).size(), 1u);
      EXPECT_EQ(EventsOf(fan)[0], (Event{start_ + 43, Addr(fan), {fan_word, 0, 0, 0}}));
      // The volley left phase 11 at frame 48, before any launch.
      EXPECT_TRUE(EventsOf(kLaunches[variant]).empty());
      EXPECT_EQ(Relative(FramesOf(sym::PartMotionB12)), (std::vector<int>{176}));
      EXPECT_EQ(Relative(FramesOf(sym::PartMotionB3)), (std::vector<int>{176}));
      EXPECT_FALSE(Runs5(h));
    }
  }
}

// Swing bursts: the gap words of each burst, the frames between pairs, and
// the end after the summon task has gone (64 frames later in variants 1 and
// 2, at once in variant 0).
TEST_P(PatternBuildTest, SwingBurstsCarryTheirGapWords) {
  const bool vostik = IsVostik(*GetParam());
  struct Row {
    int variant;
    uint8_t byte;
  };
  for (const Row row : {Row{0, 1}, Row{1, 0}, Row{2, 0}, Row{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "variant " << row.variant << " byte " << int{row.byte});
    SetPlayerByte(row.byte);
    events_.clear();
    move_frames_ = -1;  // no swinging: only the set-up draws
    SetLife(kSummons[row.variant], {-1, true, 2});
    const int base = frame_;
    const uint32_t h = Start5(kSwingSetups[row.variant], {1});
    Steps(1200);
    // The summon: word 10 in variant 0, nothing in the others.
    ASSERT_EQ(EventsOf(kSummons[row.variant]).size(), 1u);
    EXPECT_EQ(EventsOf(kSummons[row.variant])[0],
              (Event{base + 2, Addr(kSummons[row.variant]), {row.variant == 0 ? 10 : 0, 0, 0, 0}}));
    std::vector<std::vector<int32_t>> bursts;
    std::vector<int> gaps;
    const std::vector<Event> fires = EventsOf(kSideFires[row.variant]);
    ASSERT_FALSE(fires.empty());
    int last = fires[0].frame;
    EXPECT_EQ(last, base + 2 + 64 + 2);  // the 64-frame wait, the burst's preparation, its first pair
    for (size_t i = 0; i + 1 < fires.size(); i += 2) {
      const Event& a = fires[i];
      const Event& b = fires[i + 1];
      const int32_t w0 = row.variant == 0 ? 5 : 0;
      EXPECT_EQ(a.words, (std::vector<int32_t>{w0, 0, a.words[2], 0}));
      EXPECT_EQ(b.words, (std::vector<int32_t>{w0, 1, a.words[2], 0}));
      EXPECT_EQ(a.frame, b.frame);
      const int gap = a.frame - last;
      if (i == 0 || gap > 20) bursts.push_back({});
      if (i != 0) gaps.push_back(gap);
      bursts.back().push_back(a.words[2]);
      last = a.frame;
    }
    const int pair = row.variant == 0 ? 13 : 11;
    std::vector<std::vector<int32_t>> want;
    if (row.variant == 0) {
      const int32_t g = vostik ? 24 : 48, s = vostik ? 8 : 4;
      want = {{g, g - s, g - 2 * s}, {g, g - s, g - 2 * s, g - 3 * s}, {g, g - s, g - 2 * s, g - 3 * s, g - 4 * s}};
    } else if (row.variant == 2 && IsBase(*GetParam()) && row.byte == 0) {
      want = {{40, 39, 38}, {36, 35, 34, 33, 32, 31}, {32, 31, 30, 29, 28, 27, 26, 25, 24}};
    } else {
      want = {{24, 20, 16}, {20, 16, 12, 8, 4, 0}, {16, 12, 8, 4, 0, -4, -8, -12, -16}};
    }
    EXPECT_EQ(bursts, want);
    // Pairs every 11 (13) frames; a new burst 65 frames after the last
    // pair and its first pair 11 (13) frames later.
    std::vector<int> want_gaps;
    for (size_t b = 0; b < want.size(); ++b) {
      if (b != 0) want_gaps.push_back(65 + pair);
      for (size_t k = 1; k < want[b].size(); ++k) want_gaps.push_back(pair);
    }
    EXPECT_EQ(gaps, want_gaps);
    EXPECT_FALSE(Runs5(h));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PatternBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the volley's and the swing's moves and edges ---------------------------

// Roaming: centre and side points alternate, the side starting from the sign
// passed in; each move follows the arrival after the drawn pause.
TEST_F(PatternTest, VolleyRoamsBetweenCentreAndAlternatingSides) {
  SetLife(sym::TrioVolleyLaunch0, {1});
  const uint32_t seed0 = 77;
  SetWord(sym::RandomSeed, seed0);
  Start5(sym::PatternTrioVolleySetup0, {-1});
  Steps(120);
  const std::vector<Event> moves = EventsOf(sym::MoveOwnerToPointC);
  ASSERT_GE(moves.size(), 6u);
  EXPECT_EQ(moves[0].words, (std::vector<int32_t>{5, 0x780000, 0x1180000}));
  const std::vector<std::vector<int32_t>> points = {
      {1, 0x780000, 0xDC0000}, {1, 0xB40000, 0x1040000}, {1, 0x780000, 0xDC0000}, {1, 0x3C0000, 0x1040000},
      {1, 0x780000, 0xDC0000}};
  uint32_t seed = seed0;
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(moves[1 + i].words, points[i]) << i;
    const uint32_t pause = Draw(seed, 16);
    // The move arrives as it first runs; the pause runs down; then the
    // next move.
    EXPECT_EQ(moves[2 + i].frame - moves[1 + i].frame, static_cast<int>(pause) + 1) << i;
  }
  EXPECT_EQ(Peek<int32_t>(work_ + 28), 8);
}

// Phase 5 waits for the hover and the first two parts only.
TEST_F(PatternTest, VolleyWaitsForHoverAndTheFirstTwoParts) {
  move_frames_ = 6;
  SetLife(sym::PartMotionA12, {3});
  SetLife(sym::PartMotionA13, {9});
  SetLife(sym::PartMotionA3, {-1});
  const uint32_t h = Start5(sym::PatternTrioVolleySetup1, {1});
  Steps(2);  // the set-up, then phase 0
  EXPECT_EQ(Mem(h, 0), 5);
  EXPECT_EQ(Peek<int32_t>(work_ + 28), 5);
  // Parts out on frame 2; A13 ends on frame 10; the move on frame 9.
  Steps(7);
  EXPECT_EQ(Mem(h, 0), 5);
  Step();  // frame 10: A13 still ran when the worker looked
  EXPECT_EQ(Mem(h, 0), 5);
  Step();
  EXPECT_EQ(Mem(h, 0), 11);
  EXPECT_EQ((std::vector<int32_t>{Mem(h, 8), Mem(h, 36), Mem(h, 40), Mem(h, 44)}),
            (std::vector<int32_t>{1, 0, 0, 0}));
}

// The swing: the speed 8 + a draw, the side point, then the pause drawn
// after the move; the side starts from the set-up's draw, not the sign
// passed in.
TEST_F(PatternTest, SwingMovesDrawSpeedThenPause) {
  SetLife(sym::TrioSwingSummon1, {-1});
  const uint32_t seed0 = 4242;
  SetWord(sym::RandomSeed, seed0);
  Main().routine = Addr(sym::HoverOwnerStepC);
  Start5(sym::PatternTrioSwingSetup1, {1});
  Step();
  uint32_t seed = seed0;
  int32_t side = Draw(seed, 1) == 1 ? -1 : 1;
  uint32_t draws = seed;
  Step();
  EXPECT_EQ(Peek<int32_t>(work_ + 28), static_cast<int32_t>(8 + Draw(draws, 4)));
  Steps(200);
  const std::vector<Event> moves = EventsOf(sym::MoveOwnerToPointC);
  ASSERT_GE(moves.size(), 4u);
  for (size_t i = 0; i + 1 < 4; ++i) {
    Draw(seed, 4);
    const uint32_t pause = Draw(seed, 32);
    EXPECT_EQ(moves[i].words, (std::vector<int32_t>{1, side == 1 ? 0x3C0000 : 0xB40000, 0x1140000})) << i;
    EXPECT_EQ(moves[i + 1].frame - moves[i].frame, static_cast<int>(pause) + 1) << i;
    side = -side;
  }
}

// The idioms at their edges: a volley's phase 35 holds exactly its count
// (160 frames in variant 0) and phase 90 ends variant 0 on the first frame
// with the parts back, variant 1 32 frames later.
TEST_F(PatternTest, HoldingAndPartsBackCountExactly) {
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    events_.clear();
    const uint32_t h = Start5(kVolleySetups[variant], {1});
    Step();
    Record5(h).routine = Addr(kVolleyWorkers[variant]);
    const uint32_t m = Record5(h).memory.address.get();
    Poke<int32_t>(m + 0, 35);
    Poke<int32_t>(m + 4, 3);
    Poke<int32_t>(m + 8, 0);
    SetLife(sym::PartMotionB13, {4});
    const int from = frame_;
    Steps(2);
    EXPECT_TRUE(EventsOf(sym::PartMotionB12).empty());
    Step();
    EXPECT_EQ(FramesOf(sym::PartMotionB12), (std::vector<int>{from + 3}));
    // B13 ends on its fourth frame (from + 6); the countdown starts after.
    Steps(3);
    EXPECT_TRUE(Runs5(h));
    const int wait = variant == 0 ? 1 : 32;
    Steps(wait - 1);
    EXPECT_TRUE(Runs5(h));
    Step();
    EXPECT_FALSE(Runs5(h));
  }
}

// Unchecked task memory, mended: a set-up or worker without a block writes
// nothing, starts nothing and ends its task.
TEST_F(PatternTest, WithoutTaskMemoryTheTrioRoutinesEndTheirTask) {
  const CodeSymbol routines[] = {sym::PatternTrioVolleySetup0, sym::PatternTrioVolleySetup2,
                                 sym::PatternTrioSwingSetup1, sym::PatternTrioVolley1, sym::PatternTrioSwing2};
  for (const CodeSymbol routine : routines) {
    events_.clear();
    const uint32_t hog = FillTaskMemory();
    const uint32_t seed = WordAt(sym::RandomSeed);
    const uint32_t h = Start5(routine, {1});
    Steps(3);
    EXPECT_FALSE(Runs5(h));
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    FreeTaskMemory(hog);
  }
}

// ---- the pod cycles --------------------------------------------------------

class PodCycleTest : public PatternTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PodCycleTest() : PatternTest(*GetParam()) {}
};

// One whole cycle: root, barrage, sortie set-up, launcher and the next root,
// with the pods' orders, the volley signal and the sortie series.
TEST_P(PodCycleTest, OneCycleRunsItsTimeline) {
  const bool base = IsBase(*GetParam());
  struct Row {
    int variant;
    uint8_t byte;
  };
  for (const Row row : {Row{1, 0}, Row{2, 0}, Row{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "variant " << row.variant << " byte " << int{row.byte});
    SetPlayerByte(row.byte);
    events_.clear();
    move_frames_ = -1;
    const CodeSymbol volley = row.variant == 1 ? sym::PodVolleyStart1 : sym::PodVolleyStart2;
    const CodeSymbol sortie = row.variant == 1 ? sym::PodSortieStart1 : sym::PodSortieStart2;
    const CodeSymbol root = row.variant == 1 ? sym::PatternPodRoot1 : sym::PatternPodRoot2;
    SetLife(volley, {-1, true, 5});
    SetWork(8, 0x700000);
    SetWork(12, 0x1000000);
    aim_ = 100;  // below 256: slot 1 first
    const int f0 = frame_;
    const uint32_t h = Start5(root);
    Step();
    Step();  // the move runs from the next frame
    EXPECT_EQ(EventsOf(sym::MoveOwnerToPoint), (std::vector<Event>{{f0 + 2, Addr(sym::MoveOwnerToPoint),
                                                                     {4, 0x780000, 0x1680000}}}));
    Steps(95);
    EXPECT_EQ(FramesOf(sym::PartSlotAppear0), (std::vector<int>{f0 + 97}));
    EXPECT_EQ(FramesOf(sym::PartSlotAppear1), (std::vector<int>{f0 + 97}));
    for (int k = 0; k < 2; ++k) {
      const uint32_t slot = work_ + 100 + 372 * k;
      EXPECT_EQ(Peek<int32_t>(slot + 52), k == 0 ? 0x700000 - 0x640000 : 0x700000 + 0x640000);
      EXPECT_EQ(Peek<int32_t>(slot + 56), 0x1000000 - 0x640000);
      EXPECT_EQ((std::vector<int32_t>{Peek<int32_t>(slot + 44), Peek<int32_t>(slot + 48), Peek<int32_t>(slot + 64)}),
                (std::vector<int32_t>{8, 0, 4}));
    }
    Steps(32);
    ASSERT_EQ(EventsOf(volley).size(), 2u);
    EXPECT_EQ(EventsOf(volley)[0], (Event{f0 + 129, Addr(volley), {0, 0, 0, 0}}));
    EXPECT_EQ(EventsOf(volley)[1], (Event{f0 + 129, Addr(volley), {1, 0, 0, 0}}));
    // Signalled on frame 321; each volley task ends on the sixth frame after
    // (326); the wait ends on 327; the sortie set-up starts 16 frames on.
    Steps(192 + 6 + 16);
    EXPECT_FALSE(Runs5(h));
    // The set-up ran on the hand-over frame when its record lies after the
    // barrage's, else it runs next frame.
    const uint32_t launcher =
        Addr(row.variant == 1 ? sym::PatternPodSortieLaunch1 : sym::PatternPodSortieLaunch2);
    ASSERT_EQ(Pool5Routines().size(), 1u);
    const int setup_frame = Pool5Routines()[0] == launcher ? frame_ : frame_ + 1;
    const bool sparse = row.variant == 2 && row.byte == 0 && base;
    const std::vector<int> want = sparse ? std::vector<int>{9, 154, 283, 396, 493, 590}
                                         : std::vector<int>{9, 90, 155, 220, 285, 350, 415, 480};
    Steps(want.back() + 96 + 3);
    std::vector<int> got;
    std::vector<int32_t> sides;
    for (const Event& e : EventsOf(sortie)) {
      got.push_back(e.frame - setup_frame);
      sides.push_back(e.words[0]);
    }
    EXPECT_EQ(got, want);
    // Slot 1 first (the target lies below 256), then alternating.
    for (size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(sides[i], i % 2 == 0 ? 1 : 0) << i;
    // The set-up left the move home alone (the main task still ran it);
    // the next root started it again and went on to its barrage.
    EXPECT_EQ(EventsOf(sym::MoveOwnerToPoint).size(), 2u);
    EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{Addr(row.variant == 1 ? sym::PatternPodBarrage1
                                                                            : sym::PatternPodBarrage2)}));
    for (TaskRecord& r : gp<TaskManager>(manager_)->pool5) {
      if (r.state.get() != 0) Call<uint32_t>(sym::KillTask5, manager_, uint32_t{r.handle.get()});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PodCycleTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The sortie set-up: the first slot from the target direction; the move home
// restarted unless the main task's start word is already the move home.
TEST_F(PatternTest, SortieSetupPicksTheFirstSideAndKeepsAMoveHome) {
  const struct {
    uint32_t aim;
    bool moving_home;
    int32_t side;
  } rows[] = {{0, true, 1}, {255, false, 1}, {256, true, 0}, {511, false, 0}};
  for (const auto& row : rows) {
    events_.clear();
    Main().initial = row.moving_home ? Addr(sym::MoveOwnerToPoint) : Addr(sym::HoverOwnerStepC);
    aim_ = row.aim;
    move_frames_ = -1;
    const uint32_t h = Start5(sym::PatternPodSortieSetup1);
    Step();
    EXPECT_EQ(Record5(h).routine.get(), Addr(sym::PatternPodSortieLaunch1));
    EXPECT_EQ((std::vector<int32_t>{Mem(h, 0), Mem(h, 4), Mem(h, 8), Mem(h, 12), Mem(h, 16), Mem(h, 20), Mem(h, 24),
                                    Mem(h, 28)}),
              (std::vector<int32_t>{0, 0, 8, 112, 8, row.side, 0, 0}))
        << row.aim;
    // The move home runs from the next frame.
    Step();
    EXPECT_EQ(EventsOf(sym::MoveOwnerToPoint).size(), row.moving_home ? 0u : 1u) << row.aim;
    Call<uint32_t>(sym::KillTask5, manager_, h);
  }
}

// The barrage waits for both volley tasks; one that never started (handle
// 0) or has already gone is not waited for. A hand-over into a full pool
// ends the pattern.
TEST_F(PatternTest, BarrageWaitsForRunningVolleysAndAFullPoolEndsTheCycle) {
  SetLife(sym::PodVolleyStart1, {-1, true, 20});
  const uint32_t h = Start5(sym::PatternPodRoot1);
  Step();
  const uint32_t m = Record5(h).memory.address.get();
  Poke<int32_t>(m + 0, 20);
  Poke<int32_t>(m + 4, 1);
  Poke<uint32_t>(m + 8, 0);
  Poke<uint32_t>(m + 12, Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::PodVolleyStart1), 0u));
  Step();  // signalled
  EXPECT_EQ(Mem(h, 0), 30);
  Steps(20);
  EXPECT_EQ(Mem(h, 0), 30);
  Steps(2);
  EXPECT_EQ(Mem(h, 0), 40);
  // Fill the rest of the 5-pool: the hand-over finds no room.
  for (int i = 0; i < 4; ++i) Start5(sym::GuestReturnOne);
  Steps(16);
  EXPECT_FALSE(Runs5(h));
  EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>(4, Addr(sym::GuestReturnOne))));
}

// The launcher's pause word runs down before the series goes on; an unknown
// state does nothing.
TEST_F(PatternTest, LauncherPauseRunsDownAndUnknownStatesIdle) {
  const uint32_t h = Start5(sym::PatternPodSortieSetup2);
  Step();
  const uint32_t m = Record5(h).memory.address.get();
  Poke<int32_t>(m + 4, 2);
  Poke<int32_t>(m + 8, 0);
  Steps(2);
  EXPECT_EQ((std::vector<int32_t>{Mem(h, 4), Mem(h, 8)}), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(EventsOf(sym::PodSortieStart2).empty());
  Step();
  EXPECT_EQ(FramesOf(sym::PodSortieStart2), (std::vector<int>{frame_}));
  Poke<int32_t>(m + 0, 7);
  const std::vector<uint8_t> before(base() + m, base() + m + 32);
  Steps(3);
  EXPECT_EQ(std::vector<uint8_t>(base() + m, base() + m + 32), before);
}

// Unchecked task memory, mended: the pod routines without a block write
// nothing, move nothing and keep their routine.
TEST_F(PatternTest, WithoutTaskMemoryThePodRoutinesWaitAFrame) {
  for (CodeSymbol routine : {sym::PatternPodRoot2, sym::PatternPodSortieSetup1, sym::PatternPodBarrage1,
                             sym::PatternPodSortieLaunch2}) {
    events_.clear();
    Main().initial = 0;
    const uint32_t hog = FillTaskMemory();
    const uint32_t h = Start5(routine);
    Steps(3);
    EXPECT_EQ(Record5(h).routine.get(), Addr(routine));
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 0u);
    FreeTaskMemory(hog);
    Call<uint32_t>(sym::KillTask5, manager_, h);
  }
}

}  // namespace
}  // namespace orvane::module
