// The phase unit's volley sequence (controller, ring volley with its hold
// and bursts) and its attack cycle, on the landed task manager with doubles
// of the bullet pool, the listed objects, the aim and the unit's motion.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Each test starts a task through its starter, which fills the task's memory and puts the worker
// routine in its record, then runs that worker by hand, one call at a time. Nothing runs by
// itself: a task started by the code under test stays in its pool until a test kills it, and this
// is how the tests find it. Doubles registered in the fixture record bullets, listed objects and
// moves, and answer random draws and aims with fixed values. Tests reach into the task block by
// byte offset, to skip long countdowns or to read state, so they depend on its layout.
constexpr int32_t kPx = 0x10000;
// An angle on a circle of 512 units. It isn't a multiple of 8 and differs from the 40 that
// DirectionToward answers, so a test can tell which source a bullet's direction came from.
constexpr uint32_t kAim = 100;

// One bullet request as the AllocBullet double saw it. Positions are fixed point with 16 fraction
// bits, so 120 * kPx is 120.0. The request field is the address of the block handed back, or 0
// when the pool was made to look full. The caller fills that block after the double returns, so
// its fields have to be peeked later.
struct Shot {
  int call;
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t direction, request;
};
// One StartListedObject call. The parameter words are copied during the call: words[0] is the word
// at +12 and words[7] the one at +40.
struct Listed {
  int call;
  uint32_t kind;
  int32_t x, y;
  std::vector<int32_t> words;  // +12 to +40
};
// One move request. Speed and heading come from the unit's work, the other three from the
// parameter block passed to the task start.
struct Move {
  int32_t speed, heading, profile, x, y;
};

class PhaseUnitVolleyTest : public EnemyTest {
 protected:
  PhaseUnitVolleyTest() : EnemyTest(kAmbrelRuzareraBuild) {
    Unit().object = object_;
    Unit().player_block = game_block_;
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    Unit().manager = manager_;
    Log(sym::PushSoundCommand, 4);
    // Every draw through RandomInt gets the same answer, whatever range was asked for. Draws that
    // step the RandomSeed word don't come through here, so tests predict those with NextSeed.
    Log(sym::RandomInt, 1, [this] { return random_; });
    Log(sym::AimAtTargetPlayer, 3, [] { return kAim; });
    Log(sym::DirectionToward, 4, [] { return 40u; });
    // A full pool still records the shot, with request 0, so tests can count attempts separately
    // from successful allocations.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t r = pool_full_ ? 0 : Alloc(108);
      shots_.push_back({call_, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int16_t>(c.r6), static_cast<uint32_t>(c.r7), r});
      c.r3 = r;
    });
    // Answers 0 and creates no object; the tests judge these objects by their parameters alone.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Listed l{call_, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t i = 3; i <= 10; ++i) l.words.push_back(static_cast<int32_t>(Peek<uint32_t>(c.r6 + 4 * i)));
      listed_.push_back(l);
      c.r3 = 0;
    });
    // Stands in for starting the move task. Speed and heading are read from the unit at this
    // moment, so the code under test must have stored them before this call.
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r4, Addr(sym::MoveToPointTask));
      moves_.push_back({Unit().move_speed.get(), Unit().move_heading.get(),
                        static_cast<int32_t>(Peek<uint32_t>(c.r5)), static_cast<int32_t>(Peek<uint32_t>(c.r5 + 4)),
                        static_cast<int32_t>(Peek<uint32_t>(c.r5 + 8))});
      c.r3 = 1;
    });
    // Each table entry gets a value that names its index, 0x700 to 0x703, so a parameter word
    // shows which entry was picked.
    for (uint32_t i = 0; i < 4; ++i) SetWord(sym::RingVolleyListedWords, 0x700 + i, i);
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  TaskManager& Manager() { return *gp<TaskManager>(manager_); }
  // Starts `starter` in a pool and runs it once; the handle.
  uint32_t Start(CodeSymbol pool_start, CodeSymbol starter) {
    // The pool start only records the routine, so the starter has to be called separately. After
    // that call the record holds the worker, and Run must be given the worker's symbol, not the
    // starter's.
    const uint32_t handle = Call<uint32_t>(pool_start, manager_, Addr(starter), 0u);
    EXPECT_EQ(Call<uint32_t>(starter, object_, manager_, handle, 0u), 1u);
    return handle;
  }
  void Run(CodeSymbol worker, uint32_t handle) { EXPECT_EQ(Call<uint32_t>(worker, object_, manager_, handle, 0u), 1u); }
  // The routines started in the 20-record pool, in record order.
  std::vector<uint32_t> Started20() {
    std::vector<uint32_t> out;
    // A nonzero state marks a record in use. The tests that use this never run the 20-record
    // pool's tasks, so a start stays visible and a second start would raise the count.
    for (const TaskRecord& r : Manager().pool20) {
      if (r.state.get() != 0) out.push_back(r.routine.get());
    }
    return out;
  }
  // Finds the routine by handle among the records in use. The result 0 means that no live task has
  // this handle, which also covers a task that has ended.
  uint32_t Routine(const TaskRecord* pool, size_t n, uint32_t handle) {
    for (size_t i = 0; i < n; ++i) {
      if (pool[i].state.get() != 0 && pool[i].handle.get() == handle) return pool[i].routine.get();
    }
    return 0;
  }
  uint32_t manager_ = 0;
  uint32_t random_ = 0;
  // Stamps the recorded events. Only the cycle attack tests advance it; elsewhere it stays 0 and
  // says nothing about timing.
  int call_ = 0;
  bool pool_full_ = false;
  std::vector<Shot> shots_;
  std::vector<Listed> listed_;
  std::vector<Move> moves_;
};

// ---- the controller ---------------------------------------------------------

using PhaseUnitVolleySequence = PhaseUnitVolleyTest;

// Follows the controller by its call count: the move on call 1, the burst task on call 65, which
// is 64 calls later, and the ring volley on call 257, a further 192 calls on. The two picks show
// that the RandomInt answer chooses between burst tasks A and B.
TEST_F(PhaseUnitVolleySequence, ControllerMovesBurstsThenStartsTheVolleyAndIdles) {
  for (uint32_t pick : {0u, 1u}) {
    SCOPED_TRACE(pick);
    // The second pass must not see the first pass's tasks, so heaps and manager are rebuilt, and
    // the object's pointer to its work and the unit's manager are set again.
    FreeHeaps();
    Poke<uint32_t>(object_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    Unit().manager = manager_;
    moves_.clear();
    random_ = pick;
    const uint32_t seed = 0x1234567u + pick;
    SetWord(sym::RandomSeed, seed);
    const uint32_t handle = Start(sym::StartTask5, sym::AmbrelStartVolleyPhase);
    EXPECT_EQ(WordAt(sym::RandomSeed), NextSeed(seed));  // one draw
    // Asking for the memory of a handle that already has some gives the block its starter filled,
    // so the tests can read and change the live state.
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
    // Bit 16 of the stepped seed chooses the sign: set gives -16, clear gives 16.
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(block + 8)), ((NextSeed(seed) >> 16) & 1) ? -16 : 16);
    EXPECT_EQ(Routine(Manager().pool5, 5, handle), Addr(sym::AmbrelVolleyPhase));

    Run(sym::AmbrelVolleyPhase, handle);  // call 1: the move to the firing point
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0].speed, 2);
    EXPECT_EQ(moves_[0].heading, 256);
    EXPECT_EQ(moves_[0].profile, 4);
    EXPECT_EQ(moves_[0].x, 120 * kPx);
    EXPECT_EQ(moves_[0].y, 168 * kPx);
    for (int call = 2; call <= 64; ++call) Run(sym::AmbrelVolleyPhase, handle);
    EXPECT_TRUE(Started20().empty());
    Run(sym::AmbrelVolleyPhase, handle);  // call 65: the burst task
    ASSERT_EQ(Started20().size(), 1u);
    EXPECT_EQ(Started20()[0], Addr(pick == 0 ? sym::StartPhaseUnitBurstTaskA : sym::StartPhaseUnitBurstTaskB));
    // The sound log runs on through both passes, so the check compares with the count taken here
    // and not with a fixed number.
    const size_t sounds = Count(sym::PushSoundCommand);
    for (int call = 66; call <= 256; ++call) Run(sym::AmbrelVolleyPhase, handle);
    // The word at +12 must not name a live task before call 257; from that call on it holds the
    // volley's handle.
    EXPECT_EQ(Routine(Manager().pool30, 30, Peek<uint32_t>(block + 12)), 0u);
    Run(sym::AmbrelVolleyPhase, handle);  // call 257: the volley and its sound
    const uint32_t volley = Peek<uint32_t>(block + 12);
    EXPECT_EQ(Routine(Manager().pool30, 30, volley), Addr(sym::AmbrelStartRingVolley));
    ASSERT_EQ(Count(sym::PushSoundCommand), sounds + 1);
    EXPECT_EQ(Logged(sym::PushSoundCommand).back(), (std::vector<uint32_t>{6, 250, 125, 254}));
    // The volley task is never run, so it stays alive; in 300 more calls the controller keeps
    // state 40 and neither moves nor pushes a sound again.
    for (int call = 0; call < 300; ++call) Run(sym::AmbrelVolleyPhase, handle);  // idles
    EXPECT_EQ(Peek<uint32_t>(block), 40u);
    EXPECT_EQ(moves_.size(), 1u);
    EXPECT_EQ(Count(sym::PushSoundCommand), sounds + 1);
  }
}

// ---- the ring volley --------------------------------------------------------

class PhaseUnitRingVolley : public PhaseUnitVolleyTest {
 protected:
  PhaseUnitRingVolley() {
    Unit().x = 120 * kPx;
    Unit().y = 100 * kPx;
    // Ring i sits at x = i pixels, so the x of a shot tells which ring fired it.
    for (uint32_t i = 0; i < PhaseUnitWork::kRings; ++i) {
      Unit().rings[i].x = static_cast<int32_t>(i) * kPx;  // none of them in use
      Unit().rings[i].y = 7 * kPx;
    }
  }
  // The seed is set just before the starter runs because the starter draws from it; a different
  // seed may give a different turning sign.
  void StartVolley(uint32_t seed = 5) {
    SetWord(sym::RandomSeed, seed);
    handle_ = Start(sym::StartTask30, sym::AmbrelStartRingVolley);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle_, 0u);
  }
  int32_t V(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(block_ + offset)); }
  void SetV(uint32_t offset, int32_t v) { Poke<uint32_t>(block_ + offset, static_cast<uint32_t>(v)); }
  void Step() { Run(sym::AmbrelRingVolley, handle_); }
  // Sets the word in the player block that makes an armed volley hold its fire. A running
  // NoFireTimer has the same effect.
  void SetHeld(bool held) { Poke<uint32_t>(game_block_ + 1712, held ? 1 : 0); }
  uint32_t handle_ = 0, block_ = 0;
};

// Checks the starting block for two seeds, each with the unit's burst_stop clear and set. With
// burst_stop set the starter still fills its block, raises VolleyFlagWord and installs the worker,
// but leaves the unit's turn target and step alone.
TEST_F(PhaseUnitRingVolley, StarterFillsTheBlockDrawsThreeTimesAndPostsABurst) {
  for (bool stopped : {false, true}) {
    for (uint32_t seed : {5u, 0x89ABCDEFu}) {
      SCOPED_TRACE(testing::Message() << stopped << " " << seed);
      Unit().burst_stop = stopped ? 1 : 0;
      Unit().turn_target = 0;
      Unit().turn_step = 0;
      SetWord(sym::VolleyFlagWord, 0);
      // Fills the task memory with a known leftover value, so that words the starter doesn't write
      // can be told from words it sets to zero.
      SoilTaskMemoryUnits(2);
      StartVolley(seed);
      // The order of the draws matters: the first gives the turning sign from one bit, the second
      // a table index from 0 to 3 from two bits, the third a single bit.
      const uint32_t s1 = NextSeed(seed), s2 = NextSeed(s1), s3 = NextSeed(s2);
      EXPECT_EQ(WordAt(sym::RandomSeed), s3);
      const int32_t sign = ((s1 >> 16) & 1) ? -1 : 1;
      EXPECT_EQ(V(60), sign);
      EXPECT_EQ(V(84), static_cast<int32_t>((s2 >> 16) & 3));
      EXPECT_EQ(V(92), static_cast<int32_t>((s3 >> 16) & 1));
      // Several neighbours start equal, such as +16 and +20 at 400 or +36 and +40 at -45. The
      // first of each pair changes during a burst and is back at this starting value once the
      // burst ends.
      const std::vector<std::pair<uint32_t, int32_t>> start = {{0, 64},   {8, 8},    {16, 400}, {20, 400}, {24, 4},
                                                               {36, -45}, {40, -45}, {44, -33}, {48, -33}, {52, -46},
                                                               {56, -46}, {64, 10},  {72, 0},   {76, 0},   {80, 0},
                                                               {88, 16}};
      for (const auto& [offset, value] : start) EXPECT_EQ(V(offset), value) << offset;
      // The words the starter doesn't write, the emission direction among
      // them, keep what the task memory held.
      for (const uint32_t offset : {4u, 12u, 28u, 32u, 68u}) {
        EXPECT_EQ(static_cast<uint32_t>(V(offset)), kTaskMemoryLeftover) << offset;
      }
      // The turn is 16 units toward the drawn sign, in steps of 1.
      EXPECT_EQ(Unit().turn_target.get(), stopped ? 0 : 16 * sign);
      EXPECT_EQ(Unit().turn_step.get(), stopped ? 0 : 1);
      EXPECT_EQ(WordAt(sym::VolleyFlagWord), 1u);
      EXPECT_EQ(Routine(Manager().pool30, 30, handle_), Addr(sym::AmbrelRingVolley));
      // Frees the record and its memory for the next combination; each pass starts a volley of its
      // own.
      Call(sym::KillTask30, manager_, handle_);
    }
  }
}

// Walks through the first two volleys with arguments and order checked. The first volley comes on
// call 65 and arms the task, shown by the word at +80; the second follows nine calls later.
TEST_F(PhaseUnitRingVolley, FirstVolleyArmsAndAimsOppositeTheTargetThenEveryNinthCall) {
  StartVolley();
  Unit().phase_changed = 1;
  random_ = 1;
  // A sine table whose every entry differs, so that the emission point's
  // two terms and their radius show.
  const auto sine = [](uint32_t a) { return 1000 * static_cast<int32_t>(a & 511) - 256000; };
  // With aim 100 the opposite direction is (100 - 256) & 511 = 356. The table gives 356000 -
  // 256000 = 100000 there and 228000 at 356 + 128 = 484, so swapping the x and y terms would show
  // at once.
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(sine(a)), a);
  int call = 1;
  for (; call <= 64; ++call) {
    Step();
    if (call == 56) {
      ASSERT_EQ(Started20().size(), 1u);  // 8 calls before the first volley
      EXPECT_EQ(Started20()[0], Addr(sym::StartAttackCode4));
    }
  }
  EXPECT_TRUE(shots_.empty());
  Step();  // call 65: the first volley
  EXPECT_EQ(V(80), 1);
  EXPECT_EQ(Unit().phase_changed.get(), 0);
  const auto aim = Logged(sym::AimAtTargetPlayer);
  ASSERT_EQ(aim.size(), 1u);
  // The aim is taken from 8 pixels above the unit's centre: 100 - 8 = 92.
  EXPECT_EQ(aim[0], (std::vector<uint32_t>{object_, 120u * kPx, 92u * kPx}));
  // Each ring aims from its position at the emission point, 3584 sine units
  // out from the unit opposite the aim; the two other bullets of a position
  // take their direction from the ring toward the unit's centre.
  const uint32_t d = (kAim - 256) & 511;
  const uint32_t ex = static_cast<uint32_t>(120 * kPx + sine(d) * 3584);
  const uint32_t ey = static_cast<uint32_t>(100 * kPx + sine(d + 128) * 3584);
  const auto directions = Logged(sym::DirectionToward);
  // Ten positions ask for one direction and six ask for two, which makes 22 calls.
  ASSERT_EQ(directions.size(), 10u + 6 * 2);
  // The target point comes first in the arguments, then the ring's own position.
  EXPECT_EQ(directions[0], (std::vector<uint32_t>{ex, ey, 0u, 7u * kPx}));
  EXPECT_EQ(directions[10], (std::vector<uint32_t>{ex, ey, 10u * kPx, 7u * kPx}));
  // Entry 10 is ring 10's aim at the emission point; entry 11 is the same ring's call toward the
  // unit's centre, shared by its two extra bullets.
  EXPECT_EQ(directions[11], (std::vector<uint32_t>{120u * kPx, 100u * kPx, 10u * kPx, 7u * kPx}));
  // Ten ring positions fire the aimed bullet only, the other six all three.
  ASSERT_EQ(shots_.size(), 10u + 6 * 3);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(shots_[i].kind, 20u);  // 400 volleys left: even
    EXPECT_EQ(shots_[i].x, static_cast<int32_t>(i) * kPx);
    EXPECT_EQ(shots_[i].y, 7 * kPx);
    EXPECT_EQ(shots_[i].speed, -45);
  }
  const int32_t sign = V(60);
  for (size_t r = 10; r < 16; ++r) {
    // Shots come in ring order, so ring 10's three bullets are entries 10 to 12 and ring 11's
    // begin at 13.
    const Shot* s = &shots_[10 + (r - 10) * 3];
    EXPECT_EQ(s[0].kind, 20u);
    EXPECT_EQ(s[1].kind, 18u);
    EXPECT_EQ(s[1].speed, -33);
    // Half a circle added to the direction toward the centre, so this bullet leaves outward.
    EXPECT_EQ(s[1].direction, 40u + 256);
    EXPECT_EQ(Peek<uint16_t>(s[1].request + 16), 1u);
    EXPECT_EQ(s[2].kind, 17u);
    EXPECT_EQ(s[2].speed, -46);
    // The direction isn't reduced to 512 units but kept as 16 bits. For sign 1 it is 40 - 192 =
    // -152, stored as 65384; for sign -1 it is 232.
    EXPECT_EQ(s[2].direction, static_cast<uint32_t>(40 - 192 * sign) & 0xFFFF);
    EXPECT_EQ(Peek<uint16_t>(s[2].request + 16), 2u);
    EXPECT_EQ(Peek<uint32_t>(s[2].request + 32), 1u);
    EXPECT_EQ(Peek<uint32_t>(s[2].request + 36), object_);
  }
  // After firing, the stored emission direction moves on by 8 units in the turning sense: from 356
  // to 364 for sign 1, or to 348 for sign -1.
  EXPECT_EQ(V(68), static_cast<int32_t>(((kAim - 256) & 511) + 8 * sign));
  EXPECT_EQ(V(16), 399);
  // The next volley nine calls on: every position fires three, the aimed
  // kind 45 for an odd count; the start of the attack code came only once.
  shots_.clear();
  for (int n = 0; n < 8; ++n) Step();
  EXPECT_TRUE(shots_.empty());
  Step();
  ASSERT_EQ(shots_.size(), 48u);
  EXPECT_EQ(shots_[0].kind, 45u);
  EXPECT_EQ(Started20().size(), 1u);
  EXPECT_EQ(Logged(sym::AimAtTargetPlayer).size(), 2u);  // refreshed, not kept
}

// With the timer running the countdown goes on and call 65 still arms the volley, but no bullet
// leaves. The hold can begin only on the call after that.
TEST_F(PhaseUnitRingVolley, NoFireBeforeArmingFiresNothingThenHoldsAndThrowsRings) {
  StartVolley();
  SetWord(sym::NoFireTimer, 30);
  for (int call = 1; call <= 65; ++call) Step();
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(V(72), 0);  // not held before it was armed
  EXPECT_EQ(V(80), 1);
  const int32_t sign = V(60);
  const uint32_t target = Peek<uint32_t>(object_ + 8);
  const size_t sounds = Count(sym::PushSoundCommand);
  // Entering the hold flips the turning sign, sets a wide fast turn of 128 units in steps of 8,
  // toggles the target word at +8 of the object between 0 and 1, and pushes one sound. The first
  // ring comes one call later.
  Step();  // the hold begins
  EXPECT_EQ(V(72), 1);
  EXPECT_EQ(V(60), -sign);
  EXPECT_EQ(Unit().turn_target.get(), -128 * sign);
  EXPECT_EQ(Unit().turn_step.get(), 8);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), (target - 1) & 1);
  EXPECT_EQ(Count(sym::PushSoundCommand), sounds + 1);
  EXPECT_TRUE(listed_.empty());
  // This answer serves as the ring's start angle and also counts as a nonzero choice. So k = 15
  // gets angle 3 + 480 = 483, and s is -1, which puts -1 at +28 and 5 at +32.
  random_ = 3;
  Step();  // the first ring
  ASSERT_EQ(listed_.size(), 16u);
  // The sixteen objects step through the four table words from this index on, wrapping with & 3,
  // so neighbours differ.
  const int32_t index = V(84);
  for (int32_t k = 0; k < 16; ++k) {
    const Listed& l = listed_[k];
    EXPECT_EQ(l.kind, 253u);
    EXPECT_EQ(l.x, 120 * kPx);
    EXPECT_EQ(l.y, 100 * kPx);
    // +12 the unit, +16 a0 + 32k, +20 0, +24 table word, +28 s, +32 -5s, +36 2k, +40 0
    const int32_t s = 1 - 2 * static_cast<int32_t>(random_ == 0 ? 0 : 1);
    EXPECT_EQ(l.words, (std::vector<int32_t>{static_cast<int32_t>(object_), 3 + 32 * k, 0,
                                             0x700 + ((index + k) & 3), s, -5 * s, 2 * k, 0}));
  }
  // Twelve silent calls, then a ring on the thirteenth, for as long as the hold lasts.
  for (int n = 0; n < 12; ++n) Step();
  EXPECT_EQ(listed_.size(), 16u);
  Step();  // every 13th call
  EXPECT_EQ(listed_.size(), 32u);
  EXPECT_TRUE(shots_.empty());
}

// Leaving the hold sets the number of volleys left. More than 10 is replaced by 10 plus the random
// answer, here 10 + 7 = 17; 10 or fewer are kept. Rows 11 and 10 pin the boundary.
TEST_F(PhaseUnitRingVolley, ReleaseReversesAndCutsALongBurst) {
  struct Row {
    int32_t left, left_after;
  };
  for (const Row& r : {Row{400, 17}, Row{11, 17}, Row{10, 10}, Row{3, 3}}) {
    SCOPED_TRACE(r.left);
    StartVolley();
    // Marks the volley as armed at once, since an unarmed one doesn't enter the hold; this saves
    // the 65 calls that would arm it.
    SetV(80, 1);
    SetHeld(true);
    Step();
    ASSERT_EQ(V(72), 1);
    SetV(16, r.left);
    SetV(0, 5);
    SetHeld(false);
    random_ = 7;
    // Read after the hold has begun, so this is the already flipped sign, and the release must
    // flip it again.
    const int32_t sign = V(60);
    const uint32_t target = Peek<uint32_t>(object_ + 8);
    Step();
    EXPECT_EQ(V(72), 0);
    EXPECT_EQ(V(76), 0);
    EXPECT_EQ(V(60), -sign);
    EXPECT_EQ(Unit().turn_target.get(), -16 * sign);
    EXPECT_EQ(Unit().turn_step.get(), 2);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), (target - 1) & 1);
    EXPECT_EQ(V(16), r.left_after);
    Call(sym::KillTask30, manager_, handle_);
  }
}

// Sets up the last volley of a burst: no wait left at +0, no volleys left at +16, and speeds that
// differ from their starting values. A single call must fire all 48 bullets, restore the 64-call
// pause, the 400 volleys and the three speeds, and reverse the turn.
TEST_F(PhaseUnitRingVolley, BurstEndPausesReloadsAndTurnsTheOtherWay) {
  StartVolley();
  SetV(80, 1);
  SetV(0, 0);
  SetV(16, 0);
  SetV(36, -30);
  SetV(44, -20);
  SetV(52, -10);
  SetV(64, 0);
  const int32_t sign = V(60);
  // AllocBullet now answers 0, so the worker has no request block to fill and must still finish
  // the whole ring.
  pool_full_ = true;  // a full pool changes nothing of the count
  Step();
  EXPECT_EQ(shots_.size(), 48u);
  EXPECT_EQ(V(0), 64);
  EXPECT_EQ(V(16), 400);
  EXPECT_EQ(V(36), -45);
  EXPECT_EQ(V(44), -33);
  EXPECT_EQ(V(52), -46);
  EXPECT_EQ(V(60), -sign);
  EXPECT_EQ(Unit().turn_target.get(), -16 * sign);
  EXPECT_EQ(Unit().turn_step.get(), 1);
}

// ---- the attack cycle -------------------------------------------------------

class PhaseUnitCrossingCycle : public PhaseUnitVolleyTest {
 protected:
  // The cycle's block holds its state at +0 and the handles of the column fire, crossfire and
  // barrage at +8, +12 and +16.
  void StartCycle() {
    handle_ = Start(sym::StartTask5, sym::AmbrelStartCrossingCycle);
    block_ = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle_, 0u);
  }
  void Step() { Run(sym::AmbrelCrossingCycle, handle_); }
  int32_t State() { return static_cast<int32_t>(Peek<uint32_t>(block_)); }
  uint32_t Handle(uint32_t offset) { return Peek<uint32_t>(block_ + offset); }
  // Steps until the 30-record pool holds a task of `starter`; the calls.
  int StepsUntilStarted(CodeSymbol starter, int limit = 2000) {
    // Looks for a record that still holds the starter routine, which works because these tests
    // never run the attack tasks. An earlier task of the same starter must be killed first, or the
    // search succeeds on its first step.
    for (int n = 1; n <= limit; ++n) {
      Step();
      for (const TaskRecord& r : Manager().pool30) {
        if (r.state.get() != 0 && r.routine.get() == Addr(starter)) return n;
      }
    }
    return -1;
  }
  uint32_t handle_ = 0, block_ = 0;
};

// Killing an attack task is how the test tells the cycle that the attack is over, since the cycle
// goes on only when the handle it waits for no longer names a running task.
TEST_F(PhaseUnitCrossingCycle, RunsTheThreeAttacksInTurnAndMovesAroundTheBarrage) {
  StartCycle();
  Step();
  EXPECT_EQ(State(), 10);  // countdown 0 became -1
  Step();
  const uint32_t column = Handle(8);
  EXPECT_EQ(Routine(Manager().pool30, 30, column), Addr(sym::AmbrelStartColumnFire));
  // The cycle waits while the column fire runs.
  for (int n = 0; n < 500; ++n) Step();
  EXPECT_EQ(State(), 30);
  Call(sym::KillTask30, manager_, column);
  // One call to notice the end, then waits of 64 and 32 calls: 97 in all. Before the barrage the
  // second wait is 192, which gives 257.
  EXPECT_EQ(StepsUntilStarted(sym::AmbrelStartCrossfire), 1 + 64 + 32);
  const uint32_t crossfire = Handle(12);
  for (int n = 0; n < 500; ++n) Step();
  EXPECT_EQ(State(), 130);
  Call(sym::KillTask30, manager_, crossfire);
  EXPECT_EQ(StepsUntilStarted(sym::AmbrelStartRingBarrage), 1 + 64 + 192);
  EXPECT_TRUE(moves_.empty());
  // 256 calls after the barrage started, the unit moves to (120.0, 160.0)
  // while it fires; the move to (120.0, 240.0) waits for its end.
  for (int n = 1; n < 256; ++n) Step();
  EXPECT_TRUE(moves_.empty());
  Step();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].speed, 2);
  EXPECT_EQ(moves_[0].heading, 256);
  EXPECT_EQ(moves_[0].profile, 4);
  EXPECT_EQ(moves_[0].x, 120 * kPx);
  EXPECT_EQ(moves_[0].y, 160 * kPx);
  for (int n = 0; n < 300; ++n) Step();
  EXPECT_EQ(moves_.size(), 1u);
  // The barrage's end is noticed on the very next call, which already makes the second move, with
  // speed 4 and heading 0.
  Call(sym::KillTask30, manager_, Handle(16));
  Step();
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(moves_[1].speed, 4);
  EXPECT_EQ(moves_[1].heading, 0);
  EXPECT_EQ(moves_[1].y, 240 * kPx);
  // 128 calls on, the next cycle starts with the column fire.
  EXPECT_EQ(StepsUntilStarted(sym::AmbrelStartColumnFire), 128 + 1);
}

TEST_F(PhaseUnitCrossingCycle, ATaskThatCouldNotStartCountsAsEndedAtOnce) {
  // Only the 30-record pool's start is replaced. The cycle itself lives in the 5-record pool and
  // still starts normally.
  Log(sym::StartTask30, 3);  // no free record: handle 0
  // The marks pair a total call count with the state reached by then. A failed start on call 2
  // leaves state 20 until call 18, and call 19 treats handle 0 as ended and goes to 100, so the
  // cycle can't get stuck.
  StartCycle();
  const std::vector<std::pair<int, int32_t>> marks = {{2, 20}, {18, 30}, {19, 100}, {19 + 64 + 32, 120},
                                                      {19 + 64 + 32 + 16, 130}, {19 + 64 + 32 + 17, 200}};
  int call = 0;
  for (const auto& [at, state] : marks) {
    for (; call < at; ++call) Step();
    EXPECT_EQ(State(), state) << at;
  }
  // The marks end before the barrage is started, so only the column fire and the crossfire were
  // tried.
  EXPECT_EQ(Count(sym::StartTask30), 2u);
}

// ---- the attack cycle's attack tasks ----------------------------------------

struct Started {
  int call;
  uint32_t routine;
};

class PhaseUnitCycleAttacks : public PhaseUnitVolleyTest {
 protected:
  PhaseUnitCycleAttacks() {
    Unit().x = 120 * kPx;
    Unit().y = 100 * kPx;
    // Here starts in the 20-record pool are recorded with their call number and fail with handle
    // 0, so Started20 stays empty in these tests; StartsOf replaces it.
    RegisterRoutine(ThisImage(), sym::StartTask20, [this](PPCContext& c, uint8_t*) {
      started_.push_back({call_, static_cast<uint32_t>(c.r4)});
      c.r3 = 0;
    });
    // Both fire routines add to the same list of call numbers, so it shows when something fired
    // but not through which routine; the logs keep them apart.
    Log(sym::FireBulletFromPoolCommon, 9, [this] {
      fired_calls_.push_back(call_);
      return 0u;
    });
    Log(sym::FireBulletFromPoolTemplated, 11, [this] {
      fired_calls_.push_back(call_);
      return 0u;
    });
    // Each table gets its own range of values, so a parameter word shows both the table and the
    // index it came from.
    for (uint32_t i = 0; i < 2; ++i) {
      SetWord(sym::ColumnStreamWordsA, 0x10 + i, i);
      SetWord(sym::ColumnStreamWordsB, 0x20 + i, i);
      SetWord(sym::CrossfireStreamWordsA, 0x30 + i, i);
      SetWord(sym::CrossfireStreamWordsB, 0x40 + i, i);
    }
    for (uint32_t i = 0; i < 4; ++i) {
      SetWord(sym::BarrageBigRingWords, 0x50 + i, i);
      SetWord(sym::BarrageSmallRingWords, 0x60 + i, i);
    }
  }
  void StartAttack(CodeSymbol starter, uint32_t seed = 9) {
    SetWord(sym::RandomSeed, seed);
    handle_ = Start(sym::StartTask30, starter);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle_, 0u);
  }
  int32_t B(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(block_ + offset)); }
  void SetB(uint32_t offset, int32_t v) { Poke<uint32_t>(block_ + offset, static_cast<uint32_t>(v)); }
  bool Running() { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle_) == 1; }
  // Runs `worker` call by call until its task has ended; the call it ended on.
  int RunToEnd(CodeSymbol worker, int limit = 3000) {
    // The doubles stamp events with call_, so it has to advance together with the worker. Call 1
    // is the worker's first run; the starter isn't counted. The result -1 means that the task was
    // still running at the limit.
    for (call_ = 1; call_ <= limit; ++call_) {
      Run(worker, handle_);
      if (!Running()) return call_;
    }
    return -1;
  }
  std::vector<int> StartsOf(CodeSymbol s) {
    std::vector<int> out;
    for (const Started& st : started_) {
      if (st.routine == Addr(s)) out.push_back(st.call);
    }
    return out;
  }
  std::vector<int> ShotCalls(uint32_t kind) {
    std::vector<int> out;
    for (const Shot& sh : shots_) {
      if (sh.kind == kind) out.push_back(sh.call);
    }
    return out;
  }
  uint32_t handle_ = 0, block_ = 0;
  std::vector<Started> started_;
  std::vector<int> fired_calls_;
};

// Starts each attack from the same seed and compares its block, its two timer words and the number
// of seed draws. Block offsets that a row leaves out aren't checked.
TEST_F(PhaseUnitCycleAttacks, StartersFillTheirBlocksAndTimerWords) {
  struct Row {
    CodeSymbol starter, worker;
    uint32_t draws;
    std::vector<std::pair<uint32_t, int32_t>> block;
    DataSymbol timer_a, timer_b;
    uint32_t a, b;
  };
  const uint32_t seed = 0x2468ACE1u;
  const uint32_t s1 = NextSeed(seed), s2 = NextSeed(s1), s3 = NextSeed(s2);
  // The first draw's bit 16 picks the side. For the crossfire a set bit means a sweep that starts
  // at 128 with step -4, a clear one -128 with step 4.
  const int32_t bit = static_cast<int32_t>((s1 >> 16) & 1);
  const std::vector<Row> rows = {
      {sym::AmbrelStartColumnFire, sym::AmbrelColumnFire, 1,
       {{0, 96}, {4, 16}, {8, 0}, {12, 32}, {16, 320}, {20, 13}, {24, 15}, {28, 15}, {32, 2}, {36, -43}, {40, 192},
        {44, 32}, {48, 0}, {52, 0}, {56, bit}},
       sym::ColumnTimerA, sym::ColumnTimerB, 192, 32},
      {sym::AmbrelStartCrossfire, sym::AmbrelCrossfire, 1,
       {{0, 32}, {4, 16}, {12, bit ? 128 : -128}, {16, bit ? 128 : -128}, {20, bit ? -4 : 4}, {24, 64}, {28, 64},
        {32, 384}, {36, 256}, {40, 0}, {44, 0}, {48, 3}, {52, -38}, {56, -45}, {60, 192}, {64, 192}, {68, 0},
        {72, 0}, {76, bit}},
       sym::CrossfireTimerA, sym::CrossfireTimerB, 192, 192},
      {sym::AmbrelStartRingBarrage, sym::AmbrelRingBarrage, 3,
       {{12, 128}, {16, -4}, {20, 384}, {24, 4}, {28, 59}, {32, 59}, {36, 3}, {40, -45}, {48, 160}, {52, 160},
        {56, 49}, {60, 7}, {64, static_cast<int32_t>((s2 >> 16) & 3)}, {68, static_cast<int32_t>((s3 >> 16) & 3)},
        {72, 48}, {76, 144}, {80, bit}},
       sym::BarrageTimerA, sym::BarrageTimerB, 160, 160},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.draws);
    // Both flags start at the opposite of what the starters should write, so a missing write would
    // show.
    SetWord(sym::CrossfireFlagWord, 7);
    SetWord(sym::VolleyFlagWord, 0);
    StartAttack(r.starter, seed);
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(seed, r.draws));
    for (const auto& [offset, value] : r.block) EXPECT_EQ(B(offset), value) << offset;
    EXPECT_EQ(WordAt(r.timer_a), r.a);
    EXPECT_EQ(WordAt(r.timer_b), r.b);
    EXPECT_EQ(Routine(Manager().pool30, 30, handle_), Addr(r.worker));
    if (Addr(r.starter) == Addr(sym::AmbrelStartCrossfire)) {
      EXPECT_EQ(WordAt(sym::CrossfireFlagWord), 0u);
      // The sweep position is kept in the block and also copied to this global word, which must
      // agree from the start.
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CrossfireSweepWord)), B(12));
    }
    if (Addr(r.starter) == Addr(sym::AmbrelStartRingBarrage)) {
      EXPECT_EQ(WordAt(sym::VolleyFlagWord), 1u);
    }
    Call(sym::KillTask30, manager_, handle_);
  }
}

// The wave timing must not depend on NoFireTimer: a running timer removes the shots, while the
// code 1 and code 3 starts and the end on call 1103 stay where they are.
TEST_F(PhaseUnitCycleAttacks, ColumnFireRunsThreeWavesAndEndsOnTimeWithOrWithoutFire) {
  for (bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    shots_.clear();
    started_.clear();
    listed_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 30 : 0);
    StartAttack(sym::AmbrelStartColumnFire);
    EXPECT_EQ(RunToEnd(sym::AmbrelColumnFire), 1103);
    std::vector<int> expected;
    // Waves have 16, 21 and 26 shots, spaced 14, 12 and 10 calls apart. The first runs from 321 to
    // 321 + 15 * 14 = 531, the next starts 41 calls later at 572 and ends at 812, and the last
    // runs from 853 to 1103, the call on which the task ends.
    int at = 321;
    for (int wave = 0; wave < 3; ++wave) {
      for (int i = 0; i < 16 + 5 * wave; ++i) expected.push_back(at + i * (14 - 2 * wave));
      at = expected.back() + 41;
    }
    EXPECT_EQ(ShotCalls(50), no_fire ? std::vector<int>{} : expected);
    if (!no_fire) {
      for (const Shot& s : shots_) {
        EXPECT_EQ(s.direction % 8, 0u);
        EXPECT_EQ(s.y, 92 * kPx);
        EXPECT_EQ(Peek<uint16_t>(s.request + 16), 1u);
      }
      EXPECT_EQ(shots_.front().speed, -43);
      EXPECT_EQ(shots_.back().speed, -35);
    }
    // Code 1 with eight counting calls left before each wave's first shot,
    // code 3 with each wave's last.
    EXPECT_EQ(StartsOf(sym::StartAttackCode1), (std::vector<int>{312, 563, 844}));
    EXPECT_EQ(StartsOf(sym::StartAttackCode3), (std::vector<int>{531, 812, 1103}));
    EXPECT_EQ(WordAt(sym::ColumnTimerA), 255u);
    EXPECT_EQ(WordAt(sym::ColumnTimerB), 255u);
    // First streams from call 97 every 17 calls, second streams every 33.
    ASSERT_GE(listed_.size(), 4u);
    // Each stream start makes a left and a right object, so entry 2 belongs to the second start,
    // 33 calls after the first.
    EXPECT_EQ(listed_[0].call, 1);  // the second stream's countdown starts at 0
    EXPECT_EQ(listed_[2].call, 34);
  }
  SetWord(sym::NoFireTimer, 0);
}

// Each stream is a pair of objects mirrored about x = 120. The side word decides which end each
// pair enters from: side 1 sends the first pair from y = -24 and the second from y = 344, side 0
// the other way round.
TEST_F(PhaseUnitCycleAttacks, ColumnStreamsStartAtTheSideTheDrawPicked) {
  struct Row {
    int32_t side;
    int32_t first_y, second_y;
    std::vector<int32_t> left, right, second_left, second_right;  // +16 to +40
  };
  const int32_t low = -24 * kPx, high = 344 * kPx;
  for (const Row& r : {Row{1, low, high, {0, 32, 0x11, 140, 1, 0, 1}, {0, 32, 0x11, 372, 1, 0, 1},
                           {256, 16, 0x20, 112, 0, -6, 0}, {256, 16, 0x20, 400, 0, -6, 0}},
                       Row{0, high, low, {256, 32, 0x11, 116, 1, 0, 1}, {256, 32, 0x11, 396, 1, 0, 1},
                           {0, 16, 0x20, 144, 0, -6, 0}, {0, 16, 0x20, 368, 0, -6, 0}}}) {
    SCOPED_TRACE(r.side);
    listed_.clear();
    StartAttack(sym::AmbrelStartColumnFire);
    // Overrides the drawn side and clears both stream countdowns, so one call starts both pairs.
    // The index at +48 is set to 1 while +52 stays 0, so the words must be 0x11 and 0x20.
    SetB(56, r.side);
    SetB(0, 0);
    SetB(8, 0);
    SetB(48, 1);
    Run(sym::AmbrelColumnFire, handle_);
    ASSERT_EQ(listed_.size(), 4u);
    const std::vector<int32_t> xs = {12 * kPx, 228 * kPx, 42 * kPx, 198 * kPx};
    const std::vector<int32_t> ys = {r.first_y, r.first_y, r.second_y, r.second_y};
    const std::vector<std::vector<int32_t>> words = {r.left, r.right, r.second_left, r.second_right};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(listed_[i].kind, 250u);
      EXPECT_EQ(listed_[i].x, xs[i]);
      EXPECT_EQ(listed_[i].y, ys[i]);
      EXPECT_EQ(listed_[i].words[0], static_cast<int32_t>(object_));
      EXPECT_EQ(std::vector<int32_t>(listed_[i].words.begin() + 1, listed_[i].words.end()), words[i]) << i;
    }
    // Each start advances its own table index, wrapping between 0 and 1.
    EXPECT_EQ(B(48), 0);
    EXPECT_EQ(B(52), 1);
    Call(sym::KillTask30, manager_, handle_);
  }
}

// 64 directions on a circle of 512 lie 8 units apart. 100 is halfway between 96 and 104 and goes
// up to 104; 3 goes down to 0, 4 goes up to 8, and 509 rounds to 512, which wraps to 0.
TEST_F(PhaseUnitCycleAttacks, ColumnShotsTakeTheNearestOfSixtyFourDirections) {
  for (const auto& [aim, d] : std::vector<std::pair<uint32_t, uint32_t>>{{100, 104}, {3, 0}, {4, 8}, {509, 0}}) {
    SCOPED_TRACE(aim);
    shots_.clear();
    // The init-capture makes a copy, because C++17 lambdas can't capture a structured binding by
    // name.
    Log(sym::AimAtTargetPlayer, 3, [aim = aim] { return aim; });
    StartAttack(sym::AmbrelStartColumnFire);
    // Clears the wait before the first shot, which would otherwise come on call 321.
    SetB(16, 0);
    Run(sym::AmbrelColumnFire, handle_);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(shots_[0].direction, d);
    Call(sym::KillTask30, manager_, handle_);
  }
}

// Sweep steps come every 9 calls from call 192 on. Four sweeps of 39 steps make 156 steps, so the
// last one falls on 192 + 155 * 9 = 1587 and ends the task. A sixth formation would be due on call
// 1670, after that end.
TEST_F(PhaseUnitCycleAttacks, CrossfireSweepsFourTimesAndFiresAFormationEvery257Calls) {
  for (uint32_t seed : {9u, 10u, 11u, 12u}) {
    SetWord(sym::RandomSeed, seed);
    const int32_t bit = static_cast<int32_t>((NextSeed(seed) >> 16) & 1);
    SCOPED_TRACE(bit);
    fired_calls_.clear();
    started_.clear();
    const size_t logged = Count(sym::FireBulletFromPoolCommon);
    random_ = 1;
    StartAttack(sym::AmbrelStartCrossfire, seed);
    std::vector<int32_t> sweep;
    // Steps by hand instead of using RunToEnd, so that the sweep word can be sampled on call 192,
    // its first step: 128 - 4 = 124, or the mirrored value. The loop advances call_ once more
    // after the last run, hence the call_ - 1 below.
    for (call_ = 1; call_ <= 3000 && Running(); ++call_) {
      Run(sym::AmbrelCrossfire, handle_);
      if (call_ == 192) sweep.push_back(static_cast<int32_t>(WordAt(sym::CrossfireSweepWord)));
    }
    EXPECT_EQ(call_ - 1, 192 + (4 * 39 - 1) * 9);
    EXPECT_EQ(sweep, (std::vector<int32_t>{bit ? 124 : -124}));
    EXPECT_EQ(fired_calls_, (std::vector<int>{385, 642, 899, 1156, 1413}));
    // Attack code 4 starts nine calls ahead of each formation, for example 376 before 385.
    EXPECT_EQ(StartsOf(sym::StartAttackCode4), (std::vector<int>{376, 633, 890, 1147, 1404}));
    const auto fired = Logged(sym::FireBulletFromPoolCommon);
    ASSERT_EQ(fired.size(), logged + 5);
    // Choice 1: speed -38, 12 bullets at +18, 13 at +20, spin 1.
    EXPECT_EQ(fired.back(), (std::vector<uint32_t>{object_, 18, 120u * kPx, 92u * kPx, static_cast<uint32_t>(-38),
                                                   kAim, 12, 13, 1}));
    EXPECT_EQ(WordAt(sym::CrossfireTimerA), 255u);
    EXPECT_EQ(WordAt(sym::CrossfireTimerB), 255u);
    // The sweep word keeps its last value: 4 steps short of the end.
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CrossfireSweepWord)), bit ? -24 : 24);
  }
}

// Two pairs of streams enter from opposite edges, x = 264 with angle 384 and x = -24 with angle
// 128. The side word swaps the two heights within each pair: 250 and 46 for the first, 272 and 24
// for the second.
TEST_F(PhaseUnitCycleAttacks, CrossfireStreamsCrossAtTheTwoHeights) {
  for (int32_t side : {1, 0}) {
    SCOPED_TRACE(side);
    listed_.clear();
    StartAttack(sym::AmbrelStartCrossfire);
    SetB(76, side);
    // Clears both stream countdowns, so a single call starts all four objects.
    SetB(0, 0);
    SetB(24, 0);
    Run(sym::AmbrelCrossfire, handle_);
    ASSERT_EQ(listed_.size(), 4u);
    const int32_t h = side == 1 ? 1 : 0;
    const struct {
      int32_t x, y, p16, p20, p24, p28, p36, p40;
    } want[] = {{264 * kPx, h ? 250 * kPx : 46 * kPx, 384, 32, 0x30, h ? 256 : 0, -2, 1},
                {-24 * kPx, h ? 46 * kPx : 250 * kPx, 128, 32, 0x30, h ? 0 : 256, -2, 1},
                {-24 * kPx, h ? 272 * kPx : 24 * kPx, 128, 16, 0x40, h ? 256 : 0, -4, 0},
                {264 * kPx, h ? 24 * kPx : 272 * kPx, 384, 16, 0x40, h ? 0 : 256, -4, 0}};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(listed_[i].kind, 251u);
      EXPECT_EQ(listed_[i].x, want[i].x);
      EXPECT_EQ(listed_[i].y, want[i].y);
      EXPECT_EQ(listed_[i].words, (std::vector<int32_t>{static_cast<int32_t>(object_), want[i].p16, want[i].p20,
                                                        want[i].p24, want[i].p28, 0, want[i].p36, want[i].p40}))
          << i;
    }
    Call(sym::KillTask30, manager_, handle_);
  }
}

// NoFireTimer removes only the bullets taken through AllocBullet. The listed rings, the attack
// code starts, the shots at each wave's end and the length of 1442 calls must be the same with and
// without it.
TEST_F(PhaseUnitCycleAttacks, RingBarrageRunsFourWavesWithItsRingsOnceAndEnds) {
  for (bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    shots_.clear();
    started_.clear();
    listed_.clear();
    fired_calls_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 30 : 0);
    random_ = 5;
    StartAttack(sym::AmbrelStartRingBarrage);
    // The side and the two table indices were drawn by the starter, so they are read here, before
    // the run can change the block or end the task.
    const int32_t sign = B(80) != 0 ? 1 : -1;
    const int32_t big = B(64), small = B(68);
    EXPECT_EQ(RunToEnd(sym::AmbrelRingBarrage), 1442);
    // Each volley has three bullets, and the waves have 60, 55, 50 and 45 volleys, so 630 bullets
    // in all.
    EXPECT_EQ(shots_.size(), no_fire ? 0u : 3u * (60 + 55 + 50 + 45));
    if (!no_fire) {
      EXPECT_EQ(shots_[0].call, 385);
      EXPECT_EQ(shots_[0].direction, kAim);
      EXPECT_EQ(shots_[0].speed, -45);
      EXPECT_EQ(Peek<uint8_t>(shots_[0].request), 2u);
      EXPECT_EQ(Peek<uint16_t>(shots_[0].request + 18), 2u);
      EXPECT_EQ(Peek<uint16_t>(shots_[0].request + 20), 408u);
      EXPECT_EQ(Peek<uint16_t>(shots_[1].request + 20), 204u);
      EXPECT_EQ(shots_[2].kind, 19u);
      // 0xFFFF is -1 read back as an unsigned 16-bit field.
      EXPECT_EQ(Peek<uint16_t>(shots_[2].request + 16), 0xFFFFu);
      EXPECT_EQ(shots_[3].call, 390);
      EXPECT_EQ(shots_[3].speed, -44);
      EXPECT_EQ(shots_.back().speed, -35);
    }
    EXPECT_EQ(StartsOf(sym::StartAttackCode6), (std::vector<int>{376}));
    // Volleys are 5 calls apart, so the first wave ends on 385 + 59 * 5 = 680. The later ends fit
    // nine calls between waves: 680 + 9 + 54 * 5 = 959.
    EXPECT_EQ(StartsOf(sym::StartAttackCode5), (std::vector<int>{680, 959, 1213, 1442}));
    EXPECT_EQ(fired_calls_, (std::vector<int>{680, 680, 680, 959, 959, 959, 1213, 1213, 1213, 1442, 1442, 1442}));
    const auto spread = Logged(sym::FireBulletFromPoolTemplated);
    EXPECT_EQ(spread.back(), (std::vector<uint32_t>{object_, 46, 120u * kPx, 92u * kPx, static_cast<uint32_t>(-50),
                                                    40 + 340, 4, 25, 1, 128, 2}));
    // The big ring at call 48 and the small one at call 144, once each.
    ASSERT_EQ(listed_.size(), 24u);
    // Sixteen objects 32 units apart close the circle of 512. The word at +28 is the opposite
    // angle: k = 3 has angle 96 and (96 - 256) & 511 = 352.
    for (int32_t k = 0; k < 16; ++k) {
      const Listed& l = listed_[k];
      EXPECT_EQ(l.call, 48);
      EXPECT_EQ(l.kind, 252u);
      EXPECT_EQ(l.x, 120 * kPx);
      EXPECT_EQ(l.y, 160 * kPx);
      EXPECT_EQ(l.words, (std::vector<int32_t>{static_cast<int32_t>(object_), 32 * k, 232, 0x50 + ((big + k) & 3),
                                               (32 * k - 256) & 511, sign, 2 * k, 0}));
    }
    // The small ring has eight objects 64 units apart and the opposite sign of the big ring, so
    // the two turn word signs differ.
    for (int32_t k = 0; k < 8; ++k) {
      const Listed& l = listed_[16 + k];
      EXPECT_EQ(l.call, 144);
      EXPECT_EQ(l.words, (std::vector<int32_t>{static_cast<int32_t>(object_), 64 * k, 88, 0x60 + ((small + k) & 3),
                                               (64 * k - 256) & 511, -sign, 2 * k, 2}));
    }
    EXPECT_EQ(WordAt(sym::BarrageTimerA), 255u);
    EXPECT_EQ(WordAt(sym::BarrageTimerB), 255u);
    // The starter set this flag to 1; the worker has to clear it again when the barrage ends.
    EXPECT_EQ(WordAt(sym::VolleyFlagWord), 0u);
  }
  // The timer word was left at 30 by the last pass and is cleared here, as the starters don't
  // reset it.
  SetWord(sym::NoFireTimer, 0);
}

class PhaseUnitSequenceLibraries : public EnemyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Each parameter loads its own build, so the same check runs against every build in the list.
  PhaseUnitSequenceLibraries() : EnemyTest(*GetParam()) {}
};

TEST_P(PhaseUnitSequenceLibraries, CarriedByTheThirdCharacterOnly) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (CodeSymbol s :
       {sym::AmbrelStartVolleyPhase, sym::AmbrelVolleyPhase, sym::AmbrelStartRingVolley, sym::AmbrelRingVolley,
        sym::AmbrelStartColumnFire, sym::AmbrelColumnFire, sym::AmbrelStartCrossfire,
        sym::AmbrelCrossfire, sym::AmbrelStartRingBarrage, sym::AmbrelRingBarrage}) {
    // Checks both directions: the two Ambrel builds must have each of these routines, and every
    // other build must have none of them.
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllLibraries, PhaseUnitSequenceLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
