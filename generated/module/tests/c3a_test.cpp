#include "generated/module/composites/c3a.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace c3a_tests {

// Work-area words.
constexpr uint32_t kX = 8, kY = 12, kWord16 = 16, kWord20 = 20, kMode = 28, kLink = 32, kSoundPeriod = 44,
                   kOverlay = 48, kRampTarget = 68, kRampPeriod = 72, kCoreX = 6152, kCoreY = 6156, kSecondX = 8000,
                   kSecondY = 8004, kColour0 = 8860, kColour1 = 9004, kBrightness = 9056, kLocked = 9060,
                   kFightFrames = 9064, kRequest = 9068, kTargetWords = 9072;
// Pool-object words.
constexpr uint32_t kVx = 36, kVy = 40, kValue = 100, kSpeed = 104, kAngle = 108, kLook = 112, kAlpha = 140,
                   kLinkWord = 144, kMarkWord = 148;
constexpr uint32_t kClassWord = 0x5151;
constexpr int32_t kPieceKind = 20;  // K: the object's draw order and offset, plus 5

// One call of a spawner, with the spawn words as they stood.
struct Spawn {
  uint32_t routine;
  uint32_t a0, a1;
  int32_t x, y;
  uint32_t number, kind;  // the spawn words' kind and effect kind
  uint32_t record;        // 0 when the pool was full
};

// The unit's object, work area, game block and task manager; doubles at
// the spawners, the velocity and link services, sound, drawing and the
// neighbours' tasks; the task system and the level ramp's setter are the
// module's.
class C3ATest : public ModuleTest {
 protected:
  explicit C3ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(sizeof(TwinBlockCoreWork));
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + 12, kClassWord);
    Poke<int32_t>(object_ + 168, 10);
    Poke<int32_t>(object_ + 184, 5);
    Poke<uint32_t>(object_ + 96, 7);
    Poke<uint32_t>(object_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    SetWork(0, object_);
    SetWork(4, game_block_);
    SetWork(24, manager_);
    SetWork(kX, 100 * kPx);
    SetWork(kY, 80 * kPx);
    SetWork(kLink, 3);
    SetWork(kCoreX, 120 * kPx);
    SetWork(kCoreY, 90 * kPx);
    SetWork(kSecondX, 60 * kPx);
    SetWork(kSecondY, 40 * kPx);
    for (uint32_t k = 0; k < 4; ++k) SetWork(kTargetWords + 4 * k, 0x60 + k);
    for (uint32_t a = 0; a < 512; ++a)
      Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, 5 * static_cast<int32_t>(a) - 900);
    SetWord(sym::RandomSeed, 0x2468);

    for (CodeSymbol s : {sym::SpawnPoolObject, sym::SpawnPooledEffect, sym::SpawnEffect, sym::SpawnLayerSprite}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        const uint32_t r = pools_full_ ? 0 : Alloc(192);
        spawns_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), SpawnWord<int32_t>(0),
                           SpawnWord<int32_t>(8), SpawnWord<uint32_t>(12), SpawnWord<uint32_t>(16), r});
        // A pool that draws from the generator itself.
        if (spawner_draws_ && Addr(s) == Addr(sym::SpawnPoolObject))
          SetWord(sym::RandomSeed, WordAt(sym::RandomSeed) * 3 + 1);
        c.r3 = r;
      });
    }
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t e = NewDrawCommand();
      Poke<uint32_t>(e, 0x11000000);
      Poke<uint32_t>(e + 12, static_cast<uint32_t>(c.r4) + 1);
      Poke<uint32_t>(e + 16, static_cast<uint32_t>(c.r5) + 2);
      ++tiles_;
      c.r3 = e;
    });
    for (CodeSymbol s : {sym::SetOwnTaskStateF, sym::UnitAccessorB, sym::LayerPriorityRoutine, sym::CarrierAttackStart,
                         sym::FollowUpStartA, sym::FollowUpStartB, sym::FollowUpStartC, sym::RetreatTaskA,
                         sym::RetreatTaskB, sym::RetreatTaskC, sym::RetreatTaskD, sym::EntryMainRoutine,
                         sym::DestructionMainRoutine, sym::BurstFlightStart, sym::LevelRampStart,
                         sym::PushSoundCommandC, sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    }
  }

  template <typename T>
  T SpawnWord(uint32_t offset) {
    return Peek<T>(Addr(sym::CreationWords) + offset);
  }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWork(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + offset, value); }
  void SetWork(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  TaskManager& M() { return *gp<TaskManager>(manager_); }

  void Frame() { Call(sym::RunTasks, object_, manager_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  uint32_t Start5(CodeSymbol routine) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), 0u); }
  const TaskRecord* Record5(uint32_t handle) {
    for (const TaskRecord& r : M().pool5)
      if (r.state != 0 && r.handle == handle) return &r;
    return nullptr;
  }
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u); }
  int32_t BlockWord(uint32_t handle, uint32_t offset) { return Peek<int32_t>(Block(handle) + offset); }
  std::vector<uint32_t> Running(const TaskRecord* pool, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i)
      if (pool[i].state != 0) out.push_back(pool[i].routine);
    return out;
  }
  std::vector<uint32_t> Running5() { return Running(M().pool5, 5); }
  std::vector<uint32_t> Running20() { return Running(M().pool20, 20); }
  // Takes every unit of the task memory.
  void FillTaskMemory() { Call<uint32_t>(sym::AllocTaskMemoryUnits, Alloc(8), 400u * 64 - 1); }
  // Fills the stack below r1 with a pattern that a block handed on without
  // being zeroed would carry.
  void DirtyStack() {
    const auto sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
  std::vector<Spawn> SpawnsOf(CodeSymbol s) const {
    std::vector<Spawn> out;
    for (const Spawn& p : spawns_)
      if (p.routine == ThisImage().Address(s)) out.push_back(p);
    return out;
  }
  std::vector<uint32_t> Args(CodeSymbol s, size_t k, size_t n) {
    const auto calls = CallsOf(s);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(calls.at(k).r[i]));
    return out;
  }
  void ClearLogs() {
    ClearCalls();
    spawns_.clear();
    tiles_ = 0;
  }
  void Table(DataSymbol table, uint32_t count, uint32_t kind_base, int32_t effects) {
    FillDebrisTable(Addr(table), count, kind_base, effects);
  }

  uint32_t object_ = 0, work_ = 0, game_block_ = 0, manager_ = 0;
  bool pools_full_ = false, spawner_draws_ = false;
  std::vector<Spawn> spawns_;
  int tiles_ = 0;
};

// ---------------------------------------------------------------------------
// The entry task.

// Arrival on the first frame, the 384-frame hold, 129 frames of arming,
// then the wait for the position and the hand-over.
TEST_F(C3ATest, EntryTaskArrivesHoldsArmsAndHandsOver) {
  const uint32_t main_memory = manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory);
  Call<uint32_t>(sym::AllocTaskMemoryUnits, main_memory, 64u);
  SetWork(kMode, 1u);
  const uint32_t task = Start5(sym::Composite3AEntryStarter);
  Frame();
  EXPECT_EQ(Record5(task)->routine, Addr(sym::Composite3AEntrySequence));
  EXPECT_EQ(BlockWord(task, 0), 0);
  EXPECT_EQ(BlockWord(task, 4), 0);
  Poke<uint32_t>(Block(task) + 8, 0x77);

  DirtyStack();
  Frame();
  ASSERT_EQ(M().priority_count, 1u);
  const PriorityTask& layer = M().entries[0];
  EXPECT_EQ(layer.routine, Addr(sym::LayerPriorityRoutine));
  EXPECT_EQ(layer.priority, 30u);
  EXPECT_EQ(WordAt(sym::LayerHandleA), layer.handle);
  const gp<be<uint32_t>> parameters(manager_ + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters));
  EXPECT_EQ(parameters[0], work_ + kColour0);
  for (uint32_t i = 1; i < kTaskParameterSize / 4; ++i) EXPECT_EQ(parameters[i], 0u) << i;
  // The sequence mode is the spawn veto word: while the unit enters, no
  // enemy fires or spawns.
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 2u);
  EXPECT_EQ(Args(sym::SetOwnTaskStateF, 0, 2), (std::vector<uint32_t>{manager_, 1}));
  EXPECT_EQ(BlockWord(task, 8), 0);
  EXPECT_EQ(M().main.routine, Addr(sym::EntryMainRoutine));
  EXPECT_EQ(M().main.initial, Addr(sym::EntryMainRoutine));
  EXPECT_EQ(M().main.memory.count, 0u);
  EXPECT_EQ(Work(kRampTarget), -8);
  EXPECT_EQ(Work(kRampPeriod), 32);
  EXPECT_EQ(Running20(), std::vector<uint32_t>{Addr(sym::LevelRampStart)});
  EXPECT_EQ(BlockWord(task, 0), 1);
  EXPECT_EQ(BlockWord(task, 4), 384);

  Frames(384);
  EXPECT_EQ(BlockWord(task, 0), 1);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  Frame();
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
  EXPECT_EQ(BlockWord(task, 0), 10);
  EXPECT_EQ(BlockWord(task, 4), 128);

  Frames(128);
  EXPECT_EQ(BlockWord(task, 0), 10);
  EXPECT_TRUE(CallsOf(sym::UnitAccessorB).empty());
  Frame();
  EXPECT_EQ(BlockWord(task, 0), 20);
  ASSERT_EQ(CallsOf(sym::CarrierAttackStart).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(BlockWord(task, 8)), M().pool20[1].handle);
  EXPECT_EQ(M().pool20[1].routine, Addr(sym::CarrierAttackStart));
  EXPECT_EQ(Args(sym::UnitAccessorB, 0, 2), (std::vector<uint32_t>{object_, 1}));

  // Above the line nothing happens; the mode counts as it stands when the
  // unit reaches it.
  SetWork(kY, 280 * kPx - 1);
  Frames(3);
  EXPECT_EQ(Running5(), std::vector<uint32_t>{Addr(sym::Composite3AEntrySequence)});
  SetWork(kMode, 2u);
  SetWork(kY, 280 * kPx);
  Frame();
  EXPECT_EQ(Running5(), std::vector<uint32_t>{Addr(sym::FollowUpStartC)});
  EXPECT_EQ(Record5(task), nullptr);
}

// The hand-over by the mode word: modes 0 to 2 start their follow-up, any
// other starts none; the entry task ends either way.
TEST_F(C3ATest, HandsOverToTheModesFollowUp) {
  struct Row {
    uint32_t mode;
    std::vector<uint32_t> follow_up;
  };
  const Row rows[] = {{0, {Addr(sym::FollowUpStartA)}},
                      {1, {Addr(sym::FollowUpStartB)}},
                      {2, {Addr(sym::FollowUpStartC)}},
                      {3, {}},
                      {0xFFFFFFFF, {}}};
  SetWork(kY, 300 * kPx);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    SetWork(kMode, row.mode);
    const uint32_t task = Start5(sym::Composite3AEntryStarter);
    Frame();
    Poke<int32_t>(Block(task), 20);
    Frame();
    EXPECT_EQ(Running5(), row.follow_up);
  }
}

// The arrival leaves the main record's memory when the record already has
// the entry routine, and starts no level ramp for the setting it has.
TEST_F(C3ATest, ArrivalKeepsWhatAlreadyStands) {
  struct Row {
    const char* name;
    bool main_installed, ramp_set;
  };
  const Row rows[] = {{"main record", true, false}, {"level ramp", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_,
                   Addr(row.main_installed ? sym::EntryMainRoutine : sym::EnlistObject), 0u);
    const uint32_t main_memory = manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory);
    Call<uint32_t>(sym::AllocTaskMemoryUnits, main_memory, 64u);
    SetWork(kRampTarget, row.ramp_set ? -8 : 0);
    SetWork(kRampPeriod, row.ramp_set ? 32 : 0);
    Start5(sym::Composite3AEntryStarter);
    Frames(2);
    EXPECT_EQ(M().main.memory.count != 0, row.main_installed);
    EXPECT_EQ(Running20().empty(), row.ramp_set);
  }
}

// ---------------------------------------------------------------------------
// The watch task.

// On its 1,500th frame the watch ends every task, itself among them, and
// still starts the retreat and writes the unit's words in that frame.
TEST_F(C3ATest, WatchGivesUpTheFightAfter1500Frames) {
  // The four tasks the time-out starts are not described.
  for (CodeSymbol retreat : {sym::RetreatTaskA, sym::RetreatTaskB, sym::RetreatTaskC, sym::RetreatTaskD}) {
    ExpectKnownUnreached(retreat);
  }
  const uint32_t watch = Start5(sym::Composite3ATimeoutStarter);
  Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::EnlistObject), 0u);
  Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::BurstFlightStart), 0u);
  SetWork(kWord16, 4);
  SetWork(kWord20, 6);
  SetWord(sym::SequenceModeWord, 2);
  HoldEndFlag(Guest()) = 1;
  Frame();
  EXPECT_EQ(Record5(watch)->routine, Addr(sym::Composite3ATimeoutWatch));
  EXPECT_EQ(Work(kFightFrames), 0);

  Frames(1499);
  EXPECT_EQ(Work(kFightFrames), 1499);
  EXPECT_EQ(Running20(), std::vector<uint32_t>{Addr(sym::BurstFlightStart)});
  EXPECT_EQ(WordAt(sym::SequenceEndFlag), 0u);
  Frame();
  EXPECT_EQ(Work(kFightFrames), 1500);
  EXPECT_TRUE(Running5().empty());
  EXPECT_TRUE(Running(M().pool30, 30).empty());
  EXPECT_EQ(Running20(),
            (std::vector<uint32_t>{Addr(sym::RetreatTaskA), Addr(sym::RetreatTaskB), Addr(sym::RetreatTaskC),
                                   Addr(sym::RetreatTaskD), Addr(sym::LevelRampStart)}));
  EXPECT_EQ(Work(kWord16), 9);
  EXPECT_EQ(Work(kWord20), 0);
  EXPECT_EQ(Work(kRampTarget), -9);
  EXPECT_EQ(Work(kRampPeriod), 2);
  EXPECT_EQ(Work(kRequest), 2);
  EXPECT_EQ(Work(kLocked), 1);
  EXPECT_EQ(WordAt(sym::SequenceModeWord), 0u);
  EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);  // the sequence-end flag
  EXPECT_EQ(Args(sym::UnitAccessorB, 0, 2), (std::vector<uint32_t>{object_, 0}));
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  Frame();
  EXPECT_EQ(Work(kFightFrames), 1500);
}

// ---------------------------------------------------------------------------
// Tasks without task memory.

// A starter or worker that finds no block ends its task and writes nothing.
TEST_F(C3ATest, TasksWithoutTaskMemoryEndAndWriteNothing) {
  const CodeSymbol routines[] = {sym::Composite3AEntryStarter, sym::Composite3AEntrySequence,
                                 sym::Composite3ADestructionStarter, sym::Composite3ADestructionStep};
  FillTaskMemory();
  SetWork(kWord16, 4);
  SetWork(kOverlay, 50);
  GameBlock(game_block_).stage_word_176() = 400;
  SetWord(sym::SequenceModeWord, 2);
  HoldEndFlag(Guest()) = 1;
  for (CodeSymbol routine : routines) {
    SCOPED_TRACE(ThisImage().Address(routine));
    ClearLogs();
    const uint32_t task = Start5(routine);
    Frame();
    EXPECT_EQ(Record5(task), nullptr);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 7u);
    EXPECT_EQ(Work(kWord16), 4);
    EXPECT_EQ(WordAt(sym::SequenceModeWord), 2u);
    EXPECT_EQ(WordAt(sym::SequenceEndFlag), 0u);
    EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);
    EXPECT_TRUE(Running20().empty());
    EXPECT_EQ(M().priority_count, 0u);
    EXPECT_EQ(tiles_, 0);
    EXPECT_TRUE(spawns_.empty());
  }
}

// ---------------------------------------------------------------------------
// The destruction sequence.

class C3ADestructionTest : public C3ATest {
 protected:
  explicit C3ADestructionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : C3ATest(build) {
    Table(sym::Composite3APartsA, 4, 100, 1);
    Table(sym::Composite3APartsB, 6, 110, 0);
    Table(sym::Composite3APartsC, 6, 120, 0);
    Table(sym::Composite3APartsD, 7, 130, 1);
    Table(sym::Composite3APartsI, 12, 140, 0);
    Table(sym::Composite3AVolleyParts, 8, 150, 2);
    for (uint32_t k = 0; k < 8; ++k) {
      Poke<int32_t>(Addr(sym::Composite3AVolleyOffsets) + 8 * k, static_cast<int32_t>(k) * kPx);
      Poke<int32_t>(Addr(sym::Composite3AVolleyOffsets) + 8 * k + 4, -static_cast<int32_t>(k) * kPx);
    }
    for (uint32_t k = 0; k < 10; ++k) {
      Poke<int32_t>(Addr(sym::Composite3AEffectOffsets) + 8 * k, static_cast<int32_t>(k + 1) * 8 * kPx);
      Poke<int32_t>(Addr(sym::Composite3AEffectOffsets) + 8 * k + 4, static_cast<int32_t>(k + 1) * 4 * kPx);
    }
    for (uint32_t i = 0; i < 61; ++i) {
      const uint32_t r = Addr(sym::Composite3AFinalPieces) + 40 * i;
      // Sectors 0, 16, 17, ... 48: angles 0 and 128 to 384 in steps of 8.
      const uint32_t w[10] = {200 + i,
                              0x5550000u + i,
                              static_cast<uint32_t>(static_cast<int32_t>(i) * kPx),
                              static_cast<uint32_t>(-7 * kPx),
                              41,
                              i == 0 ? 0 : 15 + i,
                              3,
                              60 + i,
                              i % 2,
                              0x900 + i};
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(r + 4 * k, w[k]);
    }
    Poke<uint32_t>(Addr(sym::EffectPatternAddresses) + 16, 0xCAFE0000);
  }

  // The destruction task as the defeat starts it, run through its
  // starter's frame.
  void StartDestruction() {
    task_ = Start5(sym::Composite3ADestructionStarter);
    Frame();
  }
  int32_t State() { return BlockWord(task_, 0); }
  // Runs frames until the state changes; the frames it took.
  int RunUntilStateChanges() {
    const int32_t state = State();
    for (int n = 1; n < 1000; ++n) {
      Frame();
      if (State() != state) return n;
    }
    return -1;
  }

  uint32_t task_ = 0;
};

TEST_F(C3ADestructionTest, StarterPreparesTheDestruction) {
  SetWork(kWord16, 4);
  HoldEndFlag(Guest()) = 1;
  StartDestruction();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(M().pool5[0].memory.count, 1u);
  EXPECT_EQ(Record5(task_)->routine, Addr(sym::Composite3ADestructionStep));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
  EXPECT_EQ(Work(kWord16), 1);
  EXPECT_EQ(WordAt(sym::SequenceEndFlag), 1u);
  EXPECT_EQ(Work(kRampTarget), 0);
  EXPECT_EQ(Work(kRampPeriod), 1);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);

  // A word 16 not above 0 stays.
  Call<uint32_t>(sym::KillAllTasks5, manager_);
  SetWork(kWord16, -3);
  StartDestruction();
  EXPECT_EQ(Work(kWord16), -3);
}

// The whole sequence frame by frame: its timeline, bursts, volleys,
// colours, the final explosion, the directors, the white-out and the
// removal.
TEST_F(C3ADestructionTest, PlaysTheDestructionFrameByFrame) {
  StartDestruction();
  ClearLogs();

  // The set-up frame: sound, main routine, the first salvo of 4 + 6 + 6
  // parts from the core, and the first wait already counted once.
  Frame();
  EXPECT_EQ(Args(sym::PushSoundCommandC, 0, 4), (std::vector<uint32_t>{5, 95, 50, 35}));
  EXPECT_EQ(M().main.initial, Addr(sym::DestructionMainRoutine));
  const auto first = SpawnsOf(sym::SpawnPoolObject);
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(first[0].a0, 100u);
  EXPECT_EQ(first[0].a1, static_cast<uint32_t>(kPieceKind + 1));
  EXPECT_EQ(first[8].a0, 110u);
  EXPECT_EQ(first[8].a1, static_cast<uint32_t>(kPieceKind));
  EXPECT_EQ(first[1].x, 120 * kPx);
  EXPECT_EQ(first[1].y, 90 * kPx);
  EXPECT_EQ(Peek<uint32_t>(first[0].record + kLinkWord), 3u);
  EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 4u);
  EXPECT_EQ(State(), 1);
  const int32_t wait = BlockWord(task_, 24);
  EXPECT_GE(wait, 33);
  EXPECT_LE(wait, 37);
  const int32_t spare = BlockWord(task_, 28), spare_word = BlockWord(task_, 32);
  EXPECT_TRUE(spare >= 10 && spare <= 14) << spare;
  EXPECT_TRUE(spare_word >= 16 && spare_word <= 20) << spare_word;

  // The second burst from the core element 34 to 38 frames after the start,
  // with the flight task.
  ClearLogs();
  EXPECT_EQ(RunUntilStateChanges(), wait);
  EXPECT_EQ(State(), 2);
  const auto second = SpawnsOf(sym::SpawnPoolObject);
  ASSERT_EQ(second.size(), 14u);
  EXPECT_EQ(second[0].a0, 130u);
  EXPECT_EQ(second[0].a1, static_cast<uint32_t>(kPieceKind + 2));
  EXPECT_EQ(second[1].x, 60 * kPx);
  EXPECT_EQ(second[1].y, 40 * kPx);
  // Behind the ramp the starter asked for.
  EXPECT_EQ(Running20(), (std::vector<uint32_t>{Addr(sym::LevelRampStart), Addr(sym::BurstFlightStart)}));

  EXPECT_EQ(RunUntilStateChanges(), 1);
  EXPECT_EQ(State(), 10);
  EXPECT_EQ(BlockWord(task_, 8), 4);
  EXPECT_EQ(BlockWord(task_, 20), 32);
  EXPECT_EQ(Work(kSoundPeriod), 4);
  const int32_t first_offset = BlockWord(task_, 12);
  EXPECT_TRUE(first_offset >= 0 && first_offset <= 7);

  // 32 volleys, the first on the next frame and then one every 5 frames;
  // the blocks brighten by one per volley.
  std::vector<int> volley_frames;
  for (int frame = 1; State() == 10; ++frame) {
    ASSERT_LT(frame, 400);
    ClearLogs();
    Frame();
    const auto pieces = SpawnsOf(sym::SpawnPoolObject);
    if (State() == 10 && pieces.empty()) continue;
    volley_frames.push_back(frame);
    const uint32_t v = static_cast<uint32_t>(volley_frames.size() - 1);
    SCOPED_TRACE(v);
    // The volley sound comes with every volley, in one of its two forms.
    const auto sound = Args(sym::PushSoundCommandC, 0, 4);
    EXPECT_TRUE(sound == (std::vector<uint32_t>{5, 91, 60, 33}) || sound == (std::vector<uint32_t>{5, 93, 40, 32}));
    const uint32_t offset = (static_cast<uint32_t>(first_offset) + v) & 7;
    EXPECT_EQ(pieces[0].a0, 150 + v % 8);
    EXPECT_EQ(pieces[0].x, (100 + static_cast<int32_t>(offset)) * kPx);
    EXPECT_EQ(pieces[0].y, (80 - static_cast<int32_t>(offset) - 10) * kPx);
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + kValue), v % 8);
    EXPECT_EQ(pieces[1].a0, 5u);
    EXPECT_EQ(pieces[1].kind, 5u);
    EXPECT_EQ(pieces[1].number, static_cast<uint32_t>(kPieceKind));
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + kLook), 3u);
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + kValue), 2u);
    const auto effects = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0].a0, 40 + v % 8);
    EXPECT_EQ(effects[0].a1, static_cast<uint32_t>(kPieceKind + 1));
    const uint32_t angle = static_cast<uint32_t>(CallsOf(sym::SetVelocityFromAngle).at(0).r[2]);
    EXPECT_EQ(Peek<uint16_t>(effects[1].record + 26), angle);
    if (v < 31) {
      EXPECT_EQ(Work(kBrightness), static_cast<int32_t>(v) + 1);
      EXPECT_EQ(static_cast<uint32_t>(Work(kColour0)), (v + 129) * 0x010101u);
      EXPECT_EQ(Work(kColour1), Work(kColour0));
    }
  }
  ASSERT_EQ(volley_frames.size(), 32u);
  for (size_t v = 0; v < 32; ++v) EXPECT_EQ(volley_frames[v], 1 + 5 * static_cast<int>(v)) << v;
  // The last volley ends with the second base's burst and turns the level.
  EXPECT_EQ(SpawnsOf(sym::SpawnPoolObject).size(), 2u + 14u);
  EXPECT_EQ(Work(kBrightness), 128 - 32);
  EXPECT_EQ(State(), 20);

  // The flash: 24 frames at the turned level, then 8 up per frame to 255.
  Frames(24);
  EXPECT_EQ(static_cast<uint32_t>(Work(kColour0)), 96u * 0x010101u);
  std::vector<int32_t> climb;
  while (State() == 20) {
    Frame();
    climb.push_back(Work(kBrightness));
  }
  EXPECT_EQ(climb.size(), 20u);
  EXPECT_EQ(climb.front(), 104);
  EXPECT_EQ(climb.back(), 255);
  EXPECT_EQ(static_cast<uint32_t>(Work(kColour1)), 0xFFFFFFu);

  // 17 frames later, the final explosion.
  EXPECT_EQ(RunUntilStateChanges(), 17);
  EXPECT_EQ(State(), 30);
  ClearLogs();
  const uint32_t drawn = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  EXPECT_EQ(RunUntilStateChanges(), 1);
  EXPECT_EQ(State(), 34);
  const auto ring = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(ring.size(), 10u);
  EXPECT_EQ(ring[0].a0, 3u);
  EXPECT_EQ(ring[0].a1, static_cast<uint32_t>(kPieceKind));
  EXPECT_EQ(Peek<uint32_t>(ring[0].record + 16), 3u);
  EXPECT_EQ(Args(sym::PushSoundCommandC, 0, 4), (std::vector<uint32_t>{5, 97, 70, 37}));
  EXPECT_EQ(Args(sym::PushSoundCommandC, 1, 4), (std::vector<uint32_t>{6, 100, 110, 50}));
  const auto explosion = SpawnsOf(sym::SpawnPoolObject);
  // 61 pieces, a spark with every third, then the 12 parts of table I.
  ASSERT_EQ(explosion.size(), 61u + 21u + 24u);
  EXPECT_EQ(explosion[0].a0, 200u);
  EXPECT_EQ(explosion[0].a1, static_cast<uint32_t>(kPieceKind + 4));
  EXPECT_EQ(explosion[0].kind, 200u);
  EXPECT_EQ(explosion[2].y, (80 * kPx - 7 * kPx / 3));
  EXPECT_EQ(Peek<uint32_t>(explosion[0].record + kLook), 6u);
  EXPECT_EQ(Peek<uint32_t>(explosion[0].record + kAlpha), 112u);
  EXPECT_EQ(Peek<uint32_t>(explosion[0].record + kMarkWord), 0x900u);
  EXPECT_EQ(Peek<uint32_t>(explosion[0].record + kValue), 0x0000u);
  EXPECT_EQ(explosion[1].a0, 1u);
  EXPECT_EQ(Peek<uint32_t>(explosion[1].record + kAlpha), 80u);
  EXPECT_EQ(explosion[82].a0, 140u);
  EXPECT_EQ(explosion[82].a1, static_cast<uint32_t>(kPieceKind + 5));
  EXPECT_EQ(explosion[82].x, 100 * kPx);
  EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 30u);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 61u);
  EXPECT_EQ(Args(sym::SetObjectTarget, 0, 6),
            (std::vector<uint32_t>{explosion[0].record, kClassWord, 0x60, 0x61, 0x62, 0x63}));
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 4u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xCAFE0000u);
  EXPECT_EQ(tiles_, 80);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), drawn + 80);
  EXPECT_EQ(Work(kOverlay), 192);

  // The white-out fades by 3 a frame; the directors come 19 frames later.
  ClearLogs();
  EXPECT_EQ(RunUntilStateChanges(), 19);
  EXPECT_EQ(State(), 35);
  EXPECT_EQ(Work(kOverlay), 192 - 3 * 19);
  EXPECT_EQ(Args(sym::SetOwnTaskStateF, 0, 2), (std::vector<uint32_t>{manager_, 0}));
  const auto directors = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(directors.size(), 10u);
  EXPECT_EQ(directors[0].a0, 3u);
  EXPECT_EQ(directors[0].a1, 12u);
  EXPECT_EQ(directors[0].kind, 3u);
  EXPECT_EQ(directors[0].number, 12u);
  EXPECT_EQ(tiles_, 80 * 19);

  EXPECT_EQ(RunUntilStateChanges(), 73);
  EXPECT_EQ(State(), 40);
  EXPECT_EQ(Work(kOverlay), 0);
  // The removal frame draws no white-out.
  Frames(120);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  SetWork(kOverlay, 30);
  SetWord(sym::SequenceModeWord, 2);
  ClearLogs();
  Frame();
  EXPECT_EQ(Args(sym::EnlistObject, 0, 1), std::vector<uint32_t>{object_});
  EXPECT_EQ(WordAt(sym::SequenceModeWord), 0u);
  EXPECT_EQ(tiles_, 0);
  EXPECT_EQ(Work(kOverlay), 27);
}

// The watched game word turns the sequence mode off in every state, the
// set-up's frame included, from 346 on.
TEST_F(C3ADestructionTest, WatchedWordTurnsTheSequenceModeOff) {
  struct Row {
    int32_t word;
    uint32_t mode_after;
  };
  const Row rows[] = {{345, 2}, {346, 0}, {1000, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    StartDestruction();
    GameBlock(game_block_).stage_word_176() = row.word;
    SetWord(sym::SequenceModeWord, 2);
    Frame();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(WordAt(sym::SequenceModeWord), row.mode_after);
  }
}

// The watched word is one of the game block's late words: 4 bytes lower in
// the tamo, ambrel and vostik libraries.
class C3ABuildTest : public C3ADestructionTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  C3ABuildTest() : C3ADestructionTest(*GetParam()) {}
};

TEST_P(C3ABuildTest, WatchesTheLibrarysLateWord) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t offset;
  };
  const std::vector<Row> rows = {{&kSelaRuzareraBuild, 176},   {&kSelaNormalBuild, 176},     {&kTamoRuzareraBuild, 172},
                                 {&kTamoNormalBuild, 172},     {&kAmbrelRuzareraBuild, 172}, {&kAmbrelNormalBuild, 172},
                                 {&kVostikRuzareraBuild, 172}, {&kVostikNormalBuild, 172}};
  const Row& row = LibraryRow(rows, GetParam());
  StartDestruction();
  Poke<int32_t>(game_block_ + row.offset, 346);
  SetWord(sym::SequenceModeWord, 2);
  Frame();
  EXPECT_EQ(WordAt(sym::SequenceModeWord), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, C3ABuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The explosion's ring is spared only in mode 1 with a defeating hitter's
// word; pieces thrown up fly at half speed, those at exactly 128 or 384
// keep theirs.
TEST_F(C3ADestructionTest, ExplosionRingAndPieceSpeeds) {
  struct Row {
    uint32_t mode, hitter_word;
    size_t ring;
  };
  const Row rows[] = {{0, 0x60, 10}, {1, 0x60, 0}, {1, 0, 10}, {2, 0x60, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode * 10 + (row.hitter_word != 0));
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    StartDestruction();
    Poke<int32_t>(Block(task_), 30);
    Poke<int32_t>(Block(task_) + 24, 0);
    Poke<uint32_t>(game_block_ + 84, row.mode);
    SetWork(kTargetWords, row.hitter_word);
    ClearLogs();
    HostSeed h{WordAt(sym::RandomSeed)};
    Frame();
    const auto ring = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(ring.size(), row.ring);
    if (ring.empty()) continue;
    // Far off the table's first pair, with no unit position added.
    const int32_t dx = h.Int(8) - 16388, dy = h.Int(8) - 16388;
    EXPECT_EQ(ring[0].x, static_cast<int32_t>(8u * kPx + static_cast<uint32_t>(dx) * kPx));
    EXPECT_EQ(ring[0].y, static_cast<int32_t>(4u * kPx + static_cast<uint32_t>(dy) * kPx));
  }
  const auto calls = CallsOf(sym::SetVelocityFromAngle);
  struct Speed {
    uint32_t piece, angle;
    uint32_t speed;
  };
  const Speed speeds[] = {{0, 0, 41}, {1, 128, 41}, {2, 136, 20}, {32, 376, 20}, {33, 384, 41}, {34, 392, 41}};
  for (const Speed& k : speeds) {
    SCOPED_TRACE(k.piece);
    const auto& call = calls.at(k.piece + (k.piece + 2) / 3);
    EXPECT_EQ(static_cast<uint32_t>(call.r[2]), k.angle);
    EXPECT_EQ(static_cast<uint32_t>(call.r[1]), k.speed);
  }
}

// With every pool full the explosion still sets the velocity and the
// target of each missing piece (with 0) and goes on to the end of its step.
TEST_F(C3ADestructionTest, ExplosionGoesOnWithFullPools) {
  StartDestruction();
  Poke<int32_t>(Block(task_), 30);
  Poke<int32_t>(Block(task_) + 24, 0);
  pools_full_ = true;
  ClearLogs();
  Frame();
  EXPECT_EQ(State(), 34);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocities.size(), 61u + 21u);
  for (const auto& call : velocities) EXPECT_EQ(call.r[0], 0u);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 61u);
  for (const auto& call : targets) EXPECT_EQ(call.r[0], 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 4u);
  EXPECT_EQ(Work(kOverlay), 192);
}

// ---------------------------------------------------------------------------
// The part burst.

// Per descriptor a piece, a spark and the effects; three advances of the
// burst's own copy of the seed, whether or not the pools have room and
// whatever the pools draw in between.
TEST_F(C3ATest, PartBurstDrawsFromItsCopyOfTheSeed) {
  Table(sym::Composite3APartsA, 3, 30, 2);
  const uint32_t base = Alloc(8);
  Poke<int32_t>(base, 50 * kPx);
  Poke<int32_t>(base + 4, 70 * kPx);
  spawner_draws_ = true;
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    pools_full_ = full;
    ClearLogs();
    HostSeed h{WordAt(sym::RandomSeed)};
    Call(sym::Composite3APartBurst, Addr(sym::Composite3APartsA), 3u, base, 17u, 9u);
    const auto objects = SpawnsOf(sym::SpawnPoolObject);
    const auto effects = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(objects.size(), 6u);
    ASSERT_EQ(effects.size(), 6u);
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const uint32_t angle = h.Next() % 17 + (10 + i + 1) * 8;
      const uint32_t spark_angle = h.Next() & 511;
      const uint32_t bit = h.Next() & 1;
      const Spawn& piece = objects[2 * i];
      const Spawn& spark = objects[2 * i + 1];
      EXPECT_EQ(piece.a0, 30 + i);
      EXPECT_EQ(piece.a1, 17u);
      EXPECT_EQ(piece.number, 17u);
      EXPECT_EQ(piece.x, (50 + static_cast<int32_t>(i)) * kPx);
      EXPECT_EQ(piece.y, 68 * kPx);
      EXPECT_EQ(spark.a0, 1u);
      EXPECT_EQ(spark.kind, 1u);
      EXPECT_EQ(spark.x, 50 * kPx);
      EXPECT_EQ(spark.y, 70 * kPx);
      for (uint32_t k = 0; k < 2; ++k) {
        const Spawn& e = effects[2 * i + k];
        EXPECT_EQ(e.a0, 40 + i);
        EXPECT_EQ(e.a1, 17u);
        EXPECT_EQ(e.kind, 40 + i);
        EXPECT_EQ(e.x, piece.x);
        EXPECT_EQ(e.y, piece.y);
      }
      if (full) continue;
      const int32_t speed = 20 + static_cast<int32_t>(i);
      const auto sine = [](uint32_t a) { return 5 * static_cast<int32_t>(a & 511) - 900; };
      EXPECT_EQ(Peek<uint32_t>(piece.record + kAngle), angle);
      EXPECT_EQ(Peek<int32_t>(piece.record + kSpeed), speed);
      EXPECT_EQ(Peek<int32_t>(piece.record + kVy), speed * sine(angle + 128));
      EXPECT_EQ(Peek<int32_t>(piece.record + kVx), speed * sine(angle));
      EXPECT_EQ(Peek<uint32_t>(piece.record + kLinkWord), 9u);
      EXPECT_EQ(Peek<uint32_t>(piece.record + kAlpha), 112u);
      EXPECT_EQ(Peek<uint32_t>(piece.record + kLook), 5u);
      EXPECT_EQ(Peek<uint32_t>(piece.record + kValue), i);
      EXPECT_EQ(Peek<uint32_t>(spark.record + kLinkWord), 9u);
      EXPECT_EQ(Peek<uint32_t>(spark.record + kAngle), spark_angle);
      EXPECT_EQ(Peek<int32_t>(spark.record + kSpeed), 64);
      EXPECT_EQ(Peek<int32_t>(spark.record + kVx), 64 * sine(spark_angle));
      EXPECT_EQ(Peek<uint32_t>(spark.record + kAlpha), 88u);
      EXPECT_EQ(Peek<uint32_t>(spark.record + kValue), 4u);
      EXPECT_EQ(Peek<uint32_t>(spark.record + kLook), 7 + 2 * bit);
    }
    // The last draws the pools made are written over by the burst's own.
    EXPECT_EQ(WordAt(sym::RandomSeed), h.seed);
  }
}

// An empty burst leaves the seed and the spawn words; a descriptor without
// effects spawns none.
TEST_F(C3ATest, PartBurstCounts) {
  Table(sym::Composite3APartsA, 2, 30, 0);
  const uint32_t base = Alloc(8);
  struct Row {
    int32_t count;
    size_t objects;
  };
  const Row rows[] = {{0, 0}, {-1, 0}, {2, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    ClearLogs();
    Poke<uint32_t>(Addr(sym::CreationWords) + 12, 0x4444);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Call(sym::Composite3APartBurst, Addr(sym::Composite3APartsA), row.count, base, 17u, 9u);
    EXPECT_EQ(SpawnsOf(sym::SpawnPoolObject).size(), row.objects);
    EXPECT_TRUE(SpawnsOf(sym::SpawnPooledEffect).empty());
    EXPECT_EQ(WordAt(sym::RandomSeed) == seed, row.objects == 0);
    EXPECT_EQ(SpawnWord<uint32_t>(12) == 0x4444, row.objects == 0);
  }
}

}  // namespace c3a_tests
}  // namespace orvane::module
