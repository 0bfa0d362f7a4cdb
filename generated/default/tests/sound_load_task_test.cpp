/*
 * Drives the sound loading task step by step and compares the calls it makes, logged in order by
 * faked routines, with the expected list. Each step runs the routine stored in the task, which
 * stores the next one when it moves on. No file is really read: between steps a test writes the
 * words a finished read would leave and empties the wait list. Five steps lead from construction
 * to ready: one that only moves on, the settings read, the start of the sound system, the bank
 * files, and the creation of the banks.
 */
#include "generated/default/engine/task_group.h"
#include "generated/default/sound/front_end_sound.h"
#include "generated/default/tests/save_data_test.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

constexpr float kNeutral = 0.125f;
constexpr int32_t kOpenedHandle = 0x51;

class SoundLoadTaskTest : public SaveDataTest {
 protected:
  SoundLoadTaskTest() {
    SeedTaskModel();
    SeedTable(sym::SoundLoadTask_vtable, {FreeingDestructor()});
    Poke<float>(Addr(sym::SoundNeutralLevel), kNeutral);
    const uint32_t hub = Peek<uint32_t>(Addr(sym::ServiceHubPointer));
    // A mere tag: the faked submit routine compares it and does not read memory behind it.
    Poke<uint32_t>(hub + offsetof(ServiceHub, file_queue), kQueue);
    const char settings[] = "sound/global.xg";
    for (uint32_t i = 0; i < 15; ++i) Poke<uint8_t>(Addr(sym::SoundSettingsFileName) + i, uint8_t(settings[i]));

    // Banks 2 (in memory), 8 (skipped), 5 (streamed), -1 (skipped), 0.
    const struct {
      int32_t bank;
      uint32_t stream;
    } files[] = {{2, 0}, {8, 0}, {5, 1}, {-1, 0}, {0, 0}};
    for (uint32_t i = 0; i < 5; ++i) {
      // Each record is 16 bytes: the bank number, the streaming flag, then the names of the wave
      // file and the sound file. Banks 8 and -1 lie just outside the range 0 to 7 on either side.
      const uint32_t e = Addr(sym::SoundBankFiles) + 16 * i;
      Poke<int32_t>(e, files[i].bank);
      Poke<uint32_t>(e + 4, files[i].stream);
      Poke<uint32_t>(e + 8, String("w" + std::to_string(files[i].bank)));
      Poke<uint32_t>(e + 12, String("s" + std::to_string(files[i].bank)));
    }
    Poke<uint32_t>(Addr(sym::SoundVariableNames), String("music"));
    Poke<uint32_t>(Addr(sym::SoundVariableNames) + 4, String("voice"));

    // r4 is the file name, r5 and r6 the addresses where the data pointer and the size are to go.
    // Nothing is stored there, so those words keep what the test put in them.
    RegisterRoutine(ThisImage(), sym::FileRequestQueue_Submit, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kQueue);
      EXPECT_EQ(uint32_t(ctx.r9), 0x400000u);
      log_.push_back({"read " + ReadString(uint32_t(ctx.r4)), {uint32_t(ctx.r5), uint32_t(ctx.r6)}});
    });
    RegisterRoutine(ThisImage(), sym::FileRequest_New, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = wait_tasks_ ? Alloc(32) : 0;
    });
    RegisterRoutine(ThisImage(), sym::FileRequest_Open, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"open " + ReadString(uint32_t(ctx.r3)), {uint32_t(ctx.r4)}});
      ctx.r3 = uint32_t(kOpenedHandle);
    });
    // Logged before the flag is looked at, so a start that yields no sound system is still seen in
    // the log.
    RegisterRoutine(ThisImage(), sym::StartSoundSystem, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"start", {uint32_t(ctx.r3), uint32_t(ctx.r4)}});
      if (sound_made_) StartSoundSystem();
    });
    RegisterRoutine(ThisImage(), sym::SoundSystem_CreateBank, [this](PPCContext& ctx, uint8_t*) {
      // Turns the record's address back into a bank number: bank 5 lies 160 bytes into the array,
      // and 160 / 32 = 5.
      log_.push_back({"create", {(uint32_t(ctx.r3) - sound_ - uint32_t(offsetof(SoundSystem, banks))) / 32}});
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::SoundSystem_Stop, [this](PPCContext&, uint8_t*) { log_.push_back({"stop"}); });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) { log_.push_back({"close", {uint32_t(ctx.r3)}}); });

    task_ = gp<SoundLoadTask>(Alloc(sizeof(SoundLoadTask)));
    Call(sym::SoundLoadTask_SoundLoadTask, task_.address());
  }

  // One update while the first child list is empty: the stored step.
  void Step() {
    // Calls the routine directly and not through the group's update, so tasks in the wait list
    // neither run nor hold the step back.
    GuestContext c = Guest();
    c.Call(task_->state_routine.get(), task_.address());
  }
  uint32_t Waiting() {
    uint32_t n = 0;
    for (uint32_t t = task_->group.sequence.head.address(); t != 0; t = Peek<uint32_t>(t + 4)) ++n;
    return n;
  }
  // The reads are done: their waiting tasks have left the list.
  void EmptyWaitList() {
    const uint32_t list = task_.address() + offsetof(TaskGroup, sequence);
    Poke<uint32_t>(list + offsetof(TaskList, head), 0);
    // An empty list has its tail link pointing at its own head word. Clearing the head alone would
    // leave the next task to be linked behind one that is no longer in the list.
    Poke<uint32_t>(list + offsetof(TaskList, tail_link), list + offsetof(TaskList, head));
  }
  uint32_t Bank(uint32_t b, uint32_t field) { return sound_ + offsetof(SoundSystem, banks) + 32 * b + field; }

  static constexpr uint32_t kQueue = 0x1234;
  gp<SoundLoadTask> task_;
  bool wait_tasks_ = true;
  bool sound_made_ = true;
};

TEST_F(SoundLoadTaskTest, LoadsSettingsThenBanksAndListsTheVariables) {
  EXPECT_EQ(task_->state_routine.get(), Addr(sym::BeginSoundLoad));
  EXPECT_EQ(task_->ready.get(), 0u);
  Step();
  EXPECT_TRUE(log_.empty());
  Step();
  const uint32_t t = task_.address();
  EXPECT_EQ(log_, (std::vector<Logged>{{"read sound/global.xg", {t + 80, t + 84}}}));
  EXPECT_EQ(Waiting(), 1u);

  EmptyWaitList();
  task_->settings_data = 0x4000;
  task_->settings_size = 96;
  log_.clear();
  Step();
  EXPECT_EQ(log_, (std::vector<Logged>{{"start", {0x4000, 96}}}));

  log_.clear();
  Step();
  // Files follow the table's order, the sound file before the wave file. Bank 5 streams, so its
  // wave file is opened and not read, and its handle goes into the word at 24, which is -1 for the
  // in-memory bank 2.
  EXPECT_EQ(log_, (std::vector<Logged>{{"read s2", {Bank(2, 12), Bank(2, 20)}},
                                       {"read w2", {Bank(2, 8), Bank(2, 16)}},
                                       {"read s5", {Bank(5, 12), Bank(5, 20)}},
                                       {"open w5", {2}},
                                       {"read s0", {Bank(0, 12), Bank(0, 20)}},
                                       {"read w0", {Bank(0, 8), Bank(0, 16)}}}));
  EXPECT_EQ(Peek<int32_t>(Bank(2, 24)), -1);
  EXPECT_EQ(Peek<int32_t>(Bank(5, 24)), kOpenedHandle);
  // Two reads each for banks 2 and 0 and one for bank 5; the open adds no waiting task.
  EXPECT_EQ(Waiting(), 5u);
  EXPECT_EQ(task_->ready.get(), 0u) << "not before the reads are done";

  EmptyWaitList();
  log_.clear();
  Step();
  EXPECT_EQ(log_, (std::vector<Logged>{{"create", {2}}, {"create", {5}}, {"create", {0}}}));
  const gp<SoundSystem> sound(sound_);
  EXPECT_EQ(CategoryCount(sound), 2u);
  // The name strings lie 28 bytes apart, so this is the second one.
  EXPECT_EQ(ReadString(sound->category_names.first + 28), "voice");
  EXPECT_EQ(CategoryVolume(sound, 1)->get(), kNeutral);
  EXPECT_EQ(task_->ready.get(), 1u);
  EXPECT_EQ(task_->state_routine.get(), Addr(sym::SoundLoadTask_Idle));
}

// A sound system that could not be made has no banks to fill.
TEST_F(SoundLoadTaskTest, WithoutASoundSystemTheBanksAreLeftAndLoadingEnds) {
  sound_made_ = false;
  for (int i = 0; i < 5; ++i) Step();
  // The settings words were not filled in here, hence the zeros passed to the start. No bank file
  // is asked for, although the table still lists three usable banks.
  EXPECT_EQ(log_, (std::vector<Logged>{{"read sound/global.xg", {task_.address() + 80, task_.address() + 84}},
                                       {"start", {0, 0}}}));
  EXPECT_EQ(task_->ready.get(), 1u);
}

// A waiting task that could not be made leaves nothing in the list.
TEST_F(SoundLoadTaskTest, ReadsWithoutWaitingTasksQueueNothing) {
  wait_tasks_ = false;
  Step();
  Step();
  EXPECT_EQ(Waiting(), 0u);
  // The settings read is submitted all the same; it just has no task waiting for it.
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(SoundLoadTaskTest, DestructionStopsTheSoundSystemAtAnyStep) {
  // A real heap block, so that its release can be observed. No step has run, so the stop is
  // expected even though the sound system was not started by this task.
  const uint32_t settings = HeapAlloc(64);
  task_->settings_data = settings;
  task_->handle = 0x77;
  Call(sym::SoundLoadTask_Destructor, task_.address());
  EXPECT_EQ(log_, (std::vector<Logged>{{"close", {0x77}}, {"stop"}}));
  EXPECT_FALSE(IsLiveBlock(settings));
  EXPECT_EQ(task_->settings_data.get(), 0u);
  EXPECT_EQ(task_->handle.get(), 0u);
}

}  // namespace
}  // namespace orvane::main_image
