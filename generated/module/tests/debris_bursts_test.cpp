/*
 * Runs the debris bursts, emitters and timed burst tasks against tables and seeds chosen by the
 * tests, and compares the spawned records, particles and sparks with values worked out on the
 * host. A HostSeed started from the same seed repeats the draws in the expected order, so a
 * missing, extra or swapped draw shows up in the final seed or in a later value. DebrisTest
 * prepares the shared tables and the owner object, and its derived classes repeat tests with a
 * full ring or for each build. Burst tasks are started, run once for set-up and then once per
 * frame.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {
namespace {

// Spawn-ring record words.
constexpr uint32_t kRecordVx = 36, kRecordVy = 40, kRecordValue = 100, kRecordSpeed = 104, kRecordAngle = 108, kRecordLook = 112,
                   kRecordAlpha = 140, kRecordLink = 144, kRecordMark = 148;
// A recognisable value: it goes into work word 44, or is passed straight to an emitter, and must
// come back in the record's link word.
constexpr uint32_t kLinkWord = 0xC0DE;

// One table entry of nine words, 36 bytes. The defaults let a test name just the leading fields,
// so Entry{31} is kind 31 with everything else zero.
struct Entry {
  uint32_t kind = 0, value = 0;
  int32_t dx = 0, dy = 0, speed = 0, direction = 0, look = 0;
  uint32_t particle_kind = 0;
  int32_t particles = 0;
};

class DebrisTest : public CompositeTaskTest {
 protected:
  // The two object words add up to 12, the base layer from which the expected layers below are
  // counted, such as 21 = 12 + 8 + 1.
  explicit DebrisTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeTaskTest(build) {
    Poke<int32_t>(object_ + 168, 10);
    Poke<int32_t>(object_ + 184, 2);
    SetWork(44, kLinkWord);
    // A straight ramp replaces the sine values so that every index has its own result, and a wrong
    // angle cannot hide behind the symmetry of a real sine. Sine() below must follow the same
    // formula.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 3 * a - 700);
    for (uint32_t i = 0; i < 4; ++i) {
      SetWord(sym::DebrisMarks, 0x50 + i, i);
      SetWord(sym::SwayBurstKinds, 0x60 + i, i);
    }
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::EffectPatternAddresses, 0x700 + i, i);
  }
  // Writes the entries one after another and returns the table's address, for emitters that take
  // the table as an argument. Entries beyond the vector keep what they held before.
  uint32_t Table(DataSymbol table, const std::vector<Entry>& entries) {
    const uint32_t t = Addr(table);
    for (uint32_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const uint32_t w[9] = {e.kind, e.value, static_cast<uint32_t>(e.dx), static_cast<uint32_t>(e.dy),
                             static_cast<uint32_t>(e.speed), static_cast<uint32_t>(e.direction),
                             static_cast<uint32_t>(e.look), e.particle_kind,
                             static_cast<uint32_t>(e.particles)};
      for (uint32_t k = 0; k < 9; ++k) Poke<uint32_t>(t + 36 * i + 4 * k, w[k]);
    }
    return t;
  }
  void SetPiece(uint32_t anim, int32_t x, int32_t y) {
    Poke<int32_t>(Anim(anim) + 12, x);
    Poke<int32_t>(Anim(anim) + 16, y);
  }
  // Host copy of the ramp, with the index wrapped at 512: Sine(18) is 54 - 700 = -646 and
  // Sine(530) is the same.
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(3 * (a & 511)) - 700; }
  uint32_t Position(int32_t x, int32_t y) {
    const uint32_t p = Alloc(8);
    Poke<int32_t>(p, x);
    Poke<int32_t>(p + 4, y);
    return p;
  }
  // The (record, speed, angle) of each SetVelocityFromAngle call.
  std::vector<std::vector<uint32_t>> Velocities() {
    // Covers every call since the test began, so a test that starts several bursts must remember
    // the earlier size to find its own.
    std::vector<std::vector<uint32_t>> v;
    for (const auto& call : CallsOf(sym::SetVelocityFromAngle)) {
      v.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                   static_cast<uint32_t>(call.r[2])});
    }
    return v;
  }
  // Uses at(), so asking for a record that was not handed out throws instead of reading a stray
  // address.
  uint32_t At(size_t record, uint32_t offset) { return Peek<uint32_t>(records_.at(record) + offset); }
};

class RingFullness : public DebrisTest, public ::testing::WithParamInterface<bool> {
 protected:
  RingFullness() { ring_full_ = GetParam(); }
  // With a full ring the velocity routine is still expected to be called, with 0 in place of the
  // record, so the same expected list serves both parameters.
  uint32_t Record(size_t i) { return ring_full_ ? 0 : records_.at(i); }
};

// Burst A: one step every third frame, the first at once, six in all; its
// draws come in the game's order with or without records.
TEST_P(RingFullness, BurstADrawsInOrderAndStepsEveryThirdFrame) {
  Table(sym::BurstTaskATable, std::vector<Entry>(6, Entry{7, 0x12345, 3 * kPx, -2 * kPx}));
  SetPiece(0, 100 * kPx, 50 * kPx);
  SetSeed(0x1234);
  HostSeed h{0x1234};
  const uint32_t handle = Start(sym::StartBurstA);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 1u);
  EXPECT_EQ(RunTask(handle), 1u);
  // Each draw sits in its own statement, because C++ does not fix the order in which the operands
  // of one expression are evaluated.
  const uint32_t a = h.Int(63) * 8;
  const uint32_t s1 = h.Int(16) + 8;
  const uint32_t s2 = h.Int(16) + 8;
  // The second angle is spread around the first: with a = 80 and a draw of 5 it is 80 - 16 + 5 =
  // 69.
  const uint32_t a2 = a - 16 + h.Int(32);
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_EQ(Velocities(), (std::vector<std::vector<uint32_t>>{{Record(0), s1, a}, {Record(1), s2, a2}}));
  const auto spawns = CallsOf(sym::SpawnRingRecord);
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].r[0], 7u);
  EXPECT_EQ(spawns[0].r[1], 21u);  // the owner's layer 12, +8, +1
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), 3u);
  // The piece's position plus the entry's offset: 100 + 3 across and 50 - 2 down.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), 103 * kPx);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 48 * kPx);
  if (!ring_full_) {
    // Just the low 16 bits of the entry's 0x12345 reach the record.
    EXPECT_EQ(At(0, kRecordValue), 0x2345u);
    EXPECT_EQ(At(0, kRecordAlpha), 112u);
    EXPECT_EQ(At(0, kRecordLink), kLinkWord);
    EXPECT_EQ(At(1, kRecordLook), 2u);
    EXPECT_EQ(At(1, kRecordAlpha), 96u);
  }
  int ended = 0;
  // The run above was frame 1 and made the first step. The other five come at frames 4, 7, 10, 13
  // and 16, and the task ends on the last; six steps of two records give the 12 below.
  for (int frame = 2; frame <= 30 && !ended; ++frame) {
    if (RunTask(handle) == 0) ended = frame;
  }
  EXPECT_EQ(ended, 16);
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 12u);
}

// Burst B's draws: the first record's angle and speed, the second's, then
// a turn per particle.
TEST_P(RingFullness, BurstBDrawsInOrderAndTurnsItsParticles) {
  Table(sym::BurstTaskBTable, std::vector<Entry>(12, Entry{9, 0x10004, 0, 0}));
  SetSeed(77);
  HostSeed h{77};
  const uint32_t handle = Start(sym::StartBurstB, {0});
  RunTask(handle);
  RunTask(handle);
  const uint32_t a = 240 + h.Int(32);
  const uint32_t speed = 72 + h.Int(16);
  // The second speed is doubled after its draw, so a draw of 5 gives (72 + 5) * 2 = 154. It is
  // drawn before the second angle, while the first record takes its angle first.
  const uint32_t speed2 = (72 + h.Int(16)) * 2;
  const uint32_t a2 = a - 16 + h.Int(32);
  std::vector<uint32_t> turns;
  // The turn is kept in a 16-bit field, so the expected value is cut to 16 bits before the
  // comparison.
  for (int k = 0; k < 3; ++k) turns.push_back((a + h.Mod(65) - 32) & 0xFFFF);
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_EQ(Velocities(),
            (std::vector<std::vector<uint32_t>>{{Record(0), speed, a}, {Record(1), speed2, a2}}));
  const auto particles = CallsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(particles.size(), 3u);
  EXPECT_EQ(particles[0].r[0], 0u);
  EXPECT_EQ(particles[1].r[0], 24u);
  EXPECT_EQ(particles[2].r[0], 24u);
  if (!ring_full_) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Peek<uint16_t>(particles_[k] + 26), turns[k]);
    // The entry's value 0x10004 loses its upper half here as well.
    EXPECT_EQ(At(0, kRecordValue), 4u);
    EXPECT_EQ(At(1, kRecordValue), 10u);
    EXPECT_EQ(At(1, kRecordAlpha), 112u);
  }
}

INSTANTIATE_TEST_SUITE_P(Ring, RingFullness, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Full" : "WithRoom"; });

// Burst B's set-up clears the first node of the first target element's hit
// list; without a body or a node there it writes nothing.
TEST_F(DebrisTest, BurstBSetUpClearsTheFirstNodeOnlyWhenThereIsOne) {
  struct Row {
    bool body, node;
  };
  for (const Row& row : {Row{false, false}, Row{true, false}, Row{true, true}}) {
    SCOPED_TRACE(testing::Message() << row.body << row.node);
    const uint32_t body = row.body ? Alloc(40) : 0;
    const uint32_t node = row.node ? Alloc(40) : 0;
    // The chain is body word 28 to node, then node word 24. The set-up must zero the node's word
    // while leaving the body's pointer to the node as it was.
    if (body) Poke<uint32_t>(body + 28, node);
    if (node) Poke<uint32_t>(node + 24, 0x77);
    SetWork(8140, static_cast<int32_t>(body));
    const uint32_t handle = Start(sym::StartBurstB, {0});
    RunTask(handle);
    RunTask(handle);
    // These three words are expected in every row, so a missing body or node must not cut the rest
    // of the set-up short.
    EXPECT_EQ(Peek<int32_t>(Anim(0) + 60), 1);
    EXPECT_EQ(Peek<int32_t>(Anim(0) + 68), 1);
    EXPECT_EQ(Peek<int32_t>(Anim(0) + 64), 4);
    if (node) {
      EXPECT_EQ(Peek<uint32_t>(node + 24), 0u);
    }
    if (body) {
      EXPECT_EQ(Peek<uint32_t>(body + 28), node);
    }
  }
}

// Burst C mirrors its offsets and its spread with its side.
TEST_F(DebrisTest, BurstCMirrorsWithItsSide) {
  struct Row {
    CodeSymbol starter;
    uint32_t piece;
    int32_t d;
  };
  // Both sides read the same table; the mirroring has to come from the sign d and not from
  // separate entries.
  Table(sym::BurstTaskCTable, std::vector<Entry>(17, Entry{5, 0x30003, 6 * kPx, 4 * kPx}));
  for (const Row& row : {Row{sym::StartBurstCRight, 2, 1}, Row{sym::StartBurstCLeft, 1, -1}}) {
    SCOPED_TRACE(row.d);
    SetPiece(row.piece, 60 * kPx, 80 * kPx);
    SetSeed(5);
    HostSeed h{5};
    // The second round follows the first in one fixture, so its calls are found by this offset or
    // taken from the end of the lists.
    const size_t first_velocity = Velocities().size();
    const uint32_t handle = Start(row.starter, {0});
    RunTask(handle);
    RunTask(handle);
    EXPECT_EQ(Work(48), 48);
    // This check also takes the round's first draw, so removing it would shift the angle and speed
    // below. Without the draw the value is 459 on the right and 43 on the left.
    EXPECT_EQ(Work(52), row.d * 208 + static_cast<int32_t>(h.Int(16)) + 251);
    // The side moves the centre of the spread: 248 - 16 = 232 on the right, 248 + 16 = 264 on the
    // left. A dip below zero in the unsigned sum is undone when 248 is added.
    const uint32_t a = h.Int(16) - 16 * row.d + 248;
    const uint32_t speed = (h.Int(16) + 72) * 2;
    // A 6-pixel offset from a piece at 60 gives 66 on the right and 54 on the left.
    EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), (60 + 6 * row.d) * kPx);
    EXPECT_EQ(Velocities().at(first_velocity), (std::vector<uint32_t>{records_.back(), speed, a}));
    EXPECT_EQ(Peek<uint32_t>(records_.back() + 164), 2u);
    EXPECT_EQ(Peek<uint32_t>(records_.back() + kRecordLink), kLinkWord);
    EXPECT_EQ(Peek<int32_t>(Anim(row.piece) + 64), 3);
    EXPECT_EQ(CallsOf(sym::SpawnRingRecord).back().r[1], 22u);  // 12 + 9 + 1
  }
}

// The aiming follows the request pair's mode, with the three-word form of
// the target routine in the library that has it.
class DebrisAimTest : public DebrisTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DebrisAimTest() : DebrisTest(*GetParam()) {}
};

TEST_P(DebrisAimTest, AimsOnlyFromAPairInModeOne) {
  Table(sym::BurstTaskBTable, std::vector<Entry>(12, Entry{9, 0, 0, 0}));
  Poke<uint32_t>(object_ + 12, 0xAB);
  for (uint32_t k = 0; k < 2; ++k) {
    // Pair 0 gets mode 2 and pair 1 gets mode 1. Their words start at 0x100 and 0x200, so the
    // arguments show which pair was read.
    Poke<uint32_t>(work_ + 9060 + 20 * k, k == 1 ? 1 : 2);
    for (uint32_t w = 0; w < 4; ++w) Poke<uint32_t>(work_ + 9064 + 20 * k + 4 * w, 0x100 * (k + 1) + w);
  }
  const bool three_words = GetParam() == &kSelaNormalBuild;
  const CodeSymbol target = three_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget;
  for (uint32_t pair : {0u, 1u}) {
    const uint32_t handle = Start(sym::StartBurstB, {pair});
    RunTask(handle);
    RunTask(handle);
  }
  // Counting both routines together catches a call to the form that this build is not expected to
  // use.
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size() + CallsOf(sym::SetObjectTargetTwoWords).size(), 2u);
  const auto calls = CallsOf(target);
  ASSERT_EQ(calls.size(), 2u);
  // Each started burst takes two records in its first step. Records 0 and 1 belong to pair 0 and
  // stay unaimed; 2 and 3 belong to pair 1.
  EXPECT_EQ(calls[0].r[0], records_.at(2));
  EXPECT_EQ(calls[1].r[0], records_.at(3));
  // Register 0 holds the record. The short form is followed by two words of the pair, the long one
  // by the object's word 12 and four words of the pair.
  const std::vector<uint64_t> args(calls[0].r + 1, calls[0].r + (three_words ? 3 : 6));
  const std::vector<uint64_t> expected =
      three_words ? std::vector<uint64_t>{0x200, 0x201}
                  : std::vector<uint64_t>{0xAB, 0x200, 0x201, 0x202, 0x203};
  EXPECT_EQ(args, expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, DebrisAimTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Emitter B: per entry a record at the entry's place and one at the centre,
// each with its draws, whether or not the ring has records.
TEST_P(RingFullness, EmitterBDrawsInOrder) {
  std::vector<Entry> entries;
  for (int i = 0; i < 4; ++i) {
    // Speed and direction rise with the index, so a record filled from the wrong entry is noticed.
    // Just the first entry asks for particles, two of them.
    entries.push_back(Entry{20u + i, 0, i * kPx, -i * kPx, 40 + i, 3 + i, 6, 2, i == 0 ? 2 : 0});
  }
  const uint32_t table = Table(sym::PieceBurstTable, entries);
  SetSeed(99);
  HostSeed h{99};
  Call(sym::BurstEmitterB, table, Position(50 * kPx, 60 * kPx), 14u, kLinkWord);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Directions count in steps of 8 angle units, starting one step up: direction 3 gives 32 plus
    // a jitter of up to 16.
    const uint32_t d = h.Mod(17) + (entries[i].direction + 1) * 8;
    // The first entry takes no draw here and its look stays 0. Drawing for it anyway would shift
    // everything after.
    const uint32_t bit = i >= 1 ? h.Next() & 1 : 0;
    const uint32_t mark = 0x50 + h.Mod(4);
    const uint32_t centre = h.Mod(512);
    const uint32_t bit2 = h.Next() & 1;
    const uint32_t mark2 = 0x50 + h.Mod(4);
    // The skip comes after all of the entry's draws, so the host seed keeps pace even when there
    // are no records to read.
    if (ring_full_) continue;
    // Records alternate, the one at the entry's place at 2 * i and the one at the centre at 2 * i
    // + 1.
    EXPECT_EQ(At(2 * i, kRecordAngle), d);
    EXPECT_EQ(At(2 * i, kRecordSpeed), 40u + i);
    EXPECT_EQ(Peek<int32_t>(records_[2 * i] + kRecordVy), (40 + i) * Sine(d + 128));
    EXPECT_EQ(Peek<int32_t>(records_[2 * i] + kRecordVx), (40 + i) * Sine(d));
    EXPECT_EQ(At(2 * i, kRecordLook), i >= 1 ? 6 + 2 * bit : 0);
    EXPECT_EQ(At(2 * i, kRecordMark), mark);
    EXPECT_EQ(At(2 * i, kRecordLink), kLinkWord);
    EXPECT_EQ(At(2 * i + 1, kRecordAngle), centre);
    EXPECT_EQ(At(2 * i + 1, kRecordLook), 8 + 2 * bit2);
    EXPECT_EQ(At(2 * i + 1, kRecordMark), mark2);
    EXPECT_EQ(At(2 * i + 1, kRecordAlpha), 112u);
  }
  EXPECT_EQ(Seed(), h.seed);
  const auto spawns = CallsOf(sym::SpawnRingRecord);
  ASSERT_EQ(spawns.size(), 8u);
  EXPECT_EQ(spawns[1].r[0], 13u);
  // The two particles come from the first entry alone, and the seed check above shows that they
  // take no draws in this emitter.
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size(), 2u);
}

TEST_F(DebrisTest, EmitterAThrowsNarrowerFasterAndTurnsItsParticles) {
  std::vector<Entry> entries(5, Entry{3, 0, 0, 0, 41, 40, 4, 8, 1});
  // One entry lies on the low side of direction 32 and the others above it, so both branches of
  // the angle and turn formulas run.
  entries[1].direction = 20;
  const uint32_t table = Table(sym::PartBurstTableRight, entries);
  SetSeed(3);
  HostSeed h{3};
  Call(sym::BurstEmitterA, table, Position(0, 0), 4u, kLinkWord);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const uint32_t u = entries[i].direction;
    const uint32_t spread = h.Mod(9);
    // The spread pushes away from the entry's direction by side: direction 20 gives 168 plus the
    // draw, direction 40 gives 312 minus it.
    const uint32_t d = u <= 32 ? u * 8 + 8 + spread : u * 8 - 8 - spread;
    // Here the first two entries go without this draw, one more than in emitter B.
    const uint32_t bit = i >= 2 ? h.Next() & 1 : 0;
    // These four draws go to the marks and the centre record. Their results are not checked, but
    // they come before the particle's turn and have to be used up.
    h.Mod(4);
    h.Mod(512);
    h.Next();
    h.Mod(4);
    // For direction 40 the turn is 8 * 51 = 408 plus the draw, and for 20 it is 8 * 11 = 88 plus
    // the draw.
    const uint32_t turn = h.Mod(17) + 8 * (u >= 33 ? u + 11 : u - 9);
    EXPECT_EQ(At(2 * i, kRecordAngle), d);
    // Every entry asks for a speed of 41 and its record is expected to hold 61.
    EXPECT_EQ(At(2 * i, kRecordSpeed), 61u);
    EXPECT_EQ(At(2 * i, kRecordLook), i >= 2 ? 4 + 2 * bit : 0);
    EXPECT_EQ(Peek<uint16_t>(particles_.at(i) + 26), turn & 0xFFFF);
  }
  EXPECT_EQ(Seed(), h.seed);
}

TEST_F(DebrisTest, EmitterDWithNoEntriesDrawsNothing) {
  // The count is signed, so -3 must end the loop at once just as 0 does; not even a spawn routine
  // may be called.
  for (int32_t count : {0, -3}) {
    SetSeed(42);
    Call(sym::BurstEmitterD, object_, Addr(sym::FinalBurstTable), count, Position(0, 0), 3u, 0u);
    EXPECT_EQ(Seed(), 42u);
  }
  EXPECT_TRUE(CalledAddresses().empty());
}

// The spark of emitters C and D flies back toward the burst's centre; its
// angle and speed depend on which side of the centre it starts.
TEST_F(DebrisTest, TheSparksTurnTowardTheCentre) {
  struct Row {
    bool heavy;
    Entry entry;
  };
  // The light entry starts level with the centre, so its jitter can land on either side or exactly
  // on it. The heavy one starts 30 pixels to the left, beyond the reach of an 8-pixel jitter.
  for (const Row& row : {Row{false, Entry{1, 0, 0, 40 * kPx, 30, 2, 0, 0, 0}},
                         Row{true, Entry{1, 0, -30 * kPx, 100 * kPx, 30, 2, 0, 0, 0}}}) {
    SCOPED_TRACE(row.heavy);
    const uint32_t table = Table(row.heavy ? sym::EmitterCTable : sym::FinalBurstTable,
                                 std::vector<Entry>(6, row.entry));
    std::set<int> sides;
    // Seeds are tried until all three sides have turned up. The heavy case can show just one side,
    // so it runs through its seven seeds instead.
    for (uint32_t seed = 1; sides.size() < 3 && seed < (row.heavy ? 8u : 400u); ++seed) {
      SetSeed(seed);
      HostSeed h{seed};
      const size_t before = CallsOf(sym::SparkRingAdd).size();
      const int32_t x = 100 * kPx;
      if (row.heavy) {
        // Emitter C is not given a table and reads its own six entries, while D takes the table
        // and a count, here 1.
        Call(sym::BurstEmitterC, object_, Position(x, 0), 20u, 0u);
      } else {
        Call(sym::BurstEmitterD, object_, table, 1, Position(x, 0), 20u, 0u);
      }
      const auto calls = CallsOf(sym::SparkRingAdd);
      ASSERT_EQ(calls.size(), before + (row.heavy ? 6 : 1));
      // The draws of the entry's records come first.
      h.Mod(17);
      h.Next();
      h.Mod(512);
      h.Next();
      const int32_t px = x + row.entry.dx;
      // The x jitter is -8 to 8 whole pixels, and a remainder of 8 puts the light spark exactly on
      // the centre line.
      const int32_t sx = px + (static_cast<int32_t>(h.Mod(17)) - 8) * kPx;
      // The y jitter adds to a fixed drop of 64 or 32 pixels. The burst's own y is 0 here and so
      // does not appear in the sum.
      const int32_t sy = row.entry.dy + (static_cast<int32_t>(h.Mod(17)) + (row.heavy ? 64 : 32)) * kPx;
      // Integer division matters: the heavy base is 16 + 16 - 2 = 30 and the light one is 10.
      const int32_t base = row.heavy ? 100 / 6 + 16 - 30 / 12 : 40 / 4;
      int32_t angle, speed;
      if (x > sx) {
        angle = 260 + static_cast<int32_t>(h.Mod(33));
        speed = base + static_cast<int32_t>(h.Mod(49)) + 56;
      } else if (x == sx) {
        angle = 252 + static_cast<int32_t>(h.Mod(9));
        speed = base + static_cast<int32_t>(h.Mod(65)) + 64;
      } else {
        angle = 252 - static_cast<int32_t>(h.Mod(33));
        speed = base + static_cast<int32_t>(h.Mod(49)) + 56;
      }
      sides.insert(x > sx ? 1 : x == sx ? 0 : -1);
      // This is the spark's last draw, taken after angle and speed: one bit on top of 13 for the
      // heavy emitter, a remainder of 15 for the light one.
      const uint32_t word_28 = row.heavy ? 13 + (h.Next() & 1) : h.Mod(15);
      // The heavy layer is 20 + 1 = 21 by integer division. The spark goes one layer below its
      // records, to 20 or 19.
      const int32_t layer = row.heavy ? 20 + 100 / 64 : 20;
      const auto& spark = calls[before];
      EXPECT_EQ(spark.r[0], object_);
      EXPECT_EQ(static_cast<int32_t>(spark.r[1]), sx);
      EXPECT_EQ(static_cast<int32_t>(spark.r[2]), sy);
      EXPECT_EQ(static_cast<int32_t>(spark.r[3]), layer - 1);
      EXPECT_EQ(static_cast<int32_t>(spark.r[4]), angle);
      EXPECT_EQ(static_cast<int32_t>(spark.r[5]), speed);
      EXPECT_EQ(spark.r[6], word_28);
      const auto spawns = CallsOf(sym::SpawnRingRecord);
      // Counts back over this call's records, two for each of six entries or of one, to reach the
      // first entry's first record.
      EXPECT_EQ(spawns.at(spawns.size() - (row.heavy ? 12 : 2)).r[1], static_cast<uint64_t>(layer));
      // The host repeats the draws of a single entry, so the final seed can be compared just for
      // emitter D, which was given one.
      if (!row.heavy) {
        EXPECT_EQ(Seed(), h.seed);
      }
    }
    // A heavy entry far to the left throws all its sparks from that side.
    EXPECT_EQ(sides.size(), row.heavy ? 1u : 3u);
  }
}

TEST_F(DebrisTest, APartBurstsTowardTheNearerSide) {
  Table(sym::PartBurstTableRight, std::vector<Entry>(5, Entry{31}));
  Table(sym::PartBurstTableLeft, std::vector<Entry>(5, Entry{32}));
  struct Row {
    int32_t x;
    uint32_t kind;
  };
  // The dividing line is 120 pixels, and a part exactly on it takes the left table: 121 gives kind
  // 31, 120 gives 32.
  for (const Row& row : {Row{121 * kPx, 31}, Row{120 * kPx, 32}, Row{0, 32}}) {
    Poke<int32_t>(Part(1) + 8, row.x);
    Poke<int32_t>(Part(1) + 12, 90 * kPx);
    Call(sym::UnitHelperC, object_, 1u);
    // A burst of five entries makes ten records, so ten from the end is the first record of the
    // latest burst.
    const auto spawn = CallsOf(sym::SpawnRingRecord).at(CallsOf(sym::SpawnRingRecord).size() - 10);
    EXPECT_EQ(spawn.r[0], row.kind);
    EXPECT_EQ(spawn.r[1], 17u);  // 12 + 5
  }
}

TEST_F(DebrisTest, APieceBurstMarksThePlace) {
  Table(sym::PieceBurstTable, std::vector<Entry>(4, Entry{8}));
  SetPiece(4, 30 * kPx, 70 * kPx);
  Call(sym::AnimPieceBurst, object_, 1u);
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 8u);
  const auto marks = CallsOf(sym::SpawnPoolRecord);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].r[0], 3u);
  EXPECT_EQ(marks[0].r[1], 11u);
  // The mark is placed 16 pixels above the piece, 70 - 16 = 54, and on layer 11, one below the
  // owner's 12.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 54 * kPx);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 11u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 3u);
}

// The sway bursts' sway value and timelines.
TEST_F(DebrisTest, TheSwayBurstSwingsReachesPhaseTwoAndEnds) {
  const uint32_t handle = Start(sym::StartSwayBurst);
  RunTask(handle);
  std::vector<int32_t> sways;
  int ended = 0;
  int phase_two = 0;
  for (int frame = 1; frame <= 100 && !ended; ++frame) {
    if (RunTask(handle) == 0) ended = frame;
    sways.push_back(Work(6380));
    // Keeps the first frame on which the request reads 5; later frames still see the same value
    // and must not overwrite it.
    if (!phase_two && WordAt(sym::EffectPatternRequest) == 5) phase_two = frame;
  }
  EXPECT_EQ(phase_two, 67);  // v = 178
  EXPECT_EQ(ended, 72);      // v = 298
  // On the ramp table Sine(256) is 68 and Sine(18) is -646, so the swing is seen to change sign
  // between the first and last frame.
  EXPECT_EQ(sways.front(), Sine(256) << 14);
  EXPECT_EQ(sways.back(), Sine(18) << 14);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0x705u);
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 68u);  // both pieces every second frame of phase 1
}

TEST_P(RingFullness, TheSwayBurstsSpawnPassDrawsInOrder) {
  SetPiece(3, 80 * kPx, 90 * kPx);
  SetPiece(4, 140 * kPx, 90 * kPx);
  SetSeed(1000);
  HostSeed h{1000};
  const uint32_t handle = Start(sym::StartSwayBurst);
  RunTask(handle);
  RunTask(handle);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    h.Mod(49);  // the record's spread in x
    const uint32_t kind = 0x60 + h.Mod(4);
    const uint32_t angle = 128 + h.Mod(257);
    const uint32_t look = h.Mod(3);
    const uint32_t mark = 0x50 + h.Mod(4);
    EXPECT_EQ(CallsOf(sym::SpawnRingRecord).at(i).r[0], kind);
    EXPECT_EQ(CallsOf(sym::SpawnRingRecord).at(i).r[1], 12u);
    // Kind and layer are checked first because they are call arguments, which exist even when no
    // record was handed out.
    if (ring_full_) continue;
    EXPECT_EQ(At(i, kRecordAngle), angle);
    EXPECT_EQ(At(i, kRecordLook), look);
    EXPECT_EQ(At(i, kRecordMark), mark);
    // Unlike the other bursts, this one leaves the link word at 0 although work word 44 holds a
    // link.
    EXPECT_EQ(At(i, kRecordLink), 0u);
  }
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_EQ(CallsOf(sym::SpawnPoolRecord).size(), 2u);
  // The words still hold the second piece's mark, placed 16 pixels above it: 90 - 16.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 74 * kPx);
}

class SwayFollowTest : public DebrisTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SwayFollowTest() : DebrisTest(*GetParam()) {}
};

TEST_P(SwayFollowTest, FollowsTheViewForThirtyFramesAndSwingsToItsEnd) {
  // The place of the view offsets differs between builds, so it is taken from the build
  // descriptor. The signs differ so that swapped axes show.
  Poke<int32_t>(game_block_ + GetParam()->view_offsets, 5 * kPx);
  Poke<int32_t>(game_block_ + GetParam()->view_offsets + 4, -7 * kPx);
  const uint32_t handle = Start(sym::StartSwayFollowBurst);
  RunTask(handle);
  // After its first run the task must have switched to its per-frame routine, while the opening
  // spawns are already done.
  EXPECT_EQ(RoutineOf(handle), Addr(sym::SwayFollowBurstTask));
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 32u);  // two tables of four per piece
  EXPECT_EQ(CallsOf(sym::SpawnPoolRecord).size(), 2u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 4u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0x704u);
  int ended = 0;
  for (int frame = 1; frame <= 120 && !ended; ++frame) {
    if (RunTask(handle) == 0) ended = frame;
    if (frame == 30) {
      // The work words hold the view offsets negated, 5 becoming -5 and -7 becoming 7, through
      // frame 30; the next frame must clear them.
      EXPECT_EQ(Work(852), -5 * kPx);
      EXPECT_EQ(Work(856), 7 * kPx);
    }
    if (frame == 31) {
      EXPECT_EQ(Work(852), 0);
      EXPECT_EQ(Work(856), 0);
    }
    if (frame == 72) {
      // The shift is 13 here against 14 in the other sway burst, so the same sine value swings
      // half as far.
      EXPECT_EQ(Work(6380), Sine(14) << 13);  // v = 274
    }
  }
  EXPECT_EQ(ended, 86);
}

INSTANTIATE_TEST_SUITE_P(Builds, SwayFollowTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The final burst: its set-up, then phases 0, 1 and 10 on their countdowns.
class FinalBurstTest : public DebrisTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FinalBurstTest() : DebrisTest(*GetParam()) {}
};

TEST_P(FinalBurstTest, RunsItsPhasesAndEndsWithTheClose) {
  const uint32_t target = Alloc(512);
  // The control block has to point at the target before the task starts, because the words checked
  // at the end are read back from this allocation.
  Poke<uint32_t>(Addr(sym::StageControlBlock) + 32, target);
  const uint32_t handle = Start(sym::Composite3DEntryTaskA);  // as the phased target's entry starts it
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Work(8), 120 * kPx);
  EXPECT_EQ(Work(12), 372 * kPx);
  EXPECT_EQ(Work(48), 64);
  EXPECT_EQ(Work(88), 15);
  EXPECT_EQ(Work(76), 320);
  EXPECT_EQ(Work(80), 1);
  EXPECT_EQ(TasksAt(sym::StartLevelStep), 1u);
  EXPECT_EQ(TasksAt(sym::StartAnimOpen), 1u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0x704u);
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 8u);
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord)[0].r[1], 21u);  // 12 + 9
  // Some builds keep the target's late words at lower offsets, so the shift is subtracted from
  // 240, 244 and 248 below.
  const uint32_t shift = GetParam()->late_words_shift;
  std::vector<std::pair<int, const char*>> events;
  int ended = 0;
  for (int frame = 1; frame <= 50 && !ended; ++frame) {
    // Counting the calls before the frame runs ties a new one to that exact frame.
    const size_t states = CallsOf(sym::SetOwnTaskStateG).size();
    if (RunTask(handle) == 0) ended = frame;
    if (Peek<int32_t>(Addr(sym::StageControlBlock) + 160) == 256 && events.empty()) events.emplace_back(frame, "burst");
    if (CallsOf(sym::SetOwnTaskStateG).size() != states) events.emplace_back(frame, "state");
  }
  EXPECT_EQ(events, (std::vector<std::pair<int, const char*>>{{2, "burst"}, {23, "state"}}));
  EXPECT_EQ(ended, 36);
  EXPECT_EQ(TasksAt(sym::StartAnimClose), 1u);
  EXPECT_EQ(CallsOf(sym::SetOwnTaskStateG)[0].r[0], manager_);
  EXPECT_EQ(CallsOf(sym::SetOwnTaskStateG)[0].r[1], 1u);
  EXPECT_EQ(Work(48), 80);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageControlBlock) + 188), 0x0A000000u);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::StageControlBlock) + 164), 80);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::StageControlBlock) + 172), -5 * kPx);
  EXPECT_EQ(Peek<int32_t>(target + 244 - shift), 5 * kPx);
  EXPECT_EQ(Peek<int32_t>(target + 240 - shift), 20);  // 12 + 7 + 1
  EXPECT_EQ(Peek<int32_t>(target + 248 - shift), 0);
  // The final bursts: twelve entries of D and six of C, two records each.
  EXPECT_EQ(CallsOf(sym::SpawnRingRecord).size(), 8u + 24u + 12u);
  // One spark per entry: four from the set-up, twelve from D and six from C, half the number of
  // ring records.
  EXPECT_EQ(CallsOf(sym::SparkRingAdd).size(), 4u + 12u + 6u);
}

INSTANTIATE_TEST_SUITE_P(Builds, FinalBurstTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(DebrisTest, TheFinalBurstOpensOnlyAClosedPiece) {
  // Both modes are ones in which no open task may be started. The 320 below shows that the set-up
  // ran anyway, so the missing task is not just a burst that did nothing.
  for (int32_t mode : {1, 3}) {
    Poke<int32_t>(Anim(0) + 64, mode);
    const uint32_t handle = Start(sym::StartFinalBurst);
    RunTask(handle);
    EXPECT_EQ(Work(76), 320);
    EXPECT_EQ(TasksAt(sym::StartAnimOpen), 0u);
    // The task is ended before the next mode, so that two final bursts are not alive at once.
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

}  // namespace
}  // namespace orvane::module
