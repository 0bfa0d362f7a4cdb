/*
 * Checks the life of the sound thread: its start, the engine set-up, the loop with its tick and
 * service passes, slot fades, category muting, shutdown and stop. The fixture replaces kernel and
 * engine calls with handlers that append a line of text to one event list, and several tests
 * compare that list as a whole, so the order of calls is part of what they check. CreateThread
 * only hands out a handle. The thread's routine runs inside the test itself, except in the last
 * test, which starts real threads.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "generated/default/tests/sound_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The event texts show these numbers in decimal: 0x100 is 256, 0x101 is 257, 0x200 is 512 and
// kForever is 4294967295.
constexpr uint32_t kStartEvent = 0x100;
constexpr uint32_t kStopEvent = 0x101;
constexpr uint32_t kThread = 0x200;
constexpr uint32_t kForever = 0xFFFFFFFF;
constexpr uint32_t kTimedOut = 0x102;

class SoundThreadTest : public SoundTest {
 protected:
  SoundThreadTest() {
    FakeImport("CreateEvent", [this](PPCContext& ctx, uint8_t*) {
      Event("CreateEvent " + Args(ctx, 4));
      // A start creates two events, which get 0x100 and 0x101, the values of kStartEvent and
      // kStopEvent. This holds for a further start only if next_event_ is set back first.
      ctx.r3 = next_event_++;
    });
    FakeImport("CreateThread", [this](PPCContext& ctx, uint8_t*) {
      Event("CreateThread " + Args(ctx, 6));
      ctx.r3 = kThread;
    });
    for (const char* name : {"XSetThreadProcessor", "SetThreadPriority", "ResumeThread", "SetEvent", "CloseHandle",
                             "ExitThread"}) {
      const int count = std::string(name) == "XSetThreadProcessor" || std::string(name) == "SetThreadPriority" ? 2 : 1;
      // ExitThread returns here instead of ending the thread, so a test that calls the thread
      // entry gets control back.
      FakeImport(name, [this, name, count](PPCContext& ctx, uint8_t*) { Event(name + (" " + Args(ctx, count))); });
    }
    // Every timed wait times out until the loop is told to stop.
    FakeImport("WaitForSingleObject", [this](PPCContext& ctx, uint8_t*) {
      Event("Wait " + Args(ctx, 2));
      // An endless wait succeeds at once and, because || stops there, uses up no pass. With
      // passes_left_ at 33, the first 32 timed waits time out and the 33rd returns 0, which ends
      // the loop.
      ctx.r3 = uint32_t(ctx.r4) == kForever || --passes_left_ <= 0 ? 0 : kTimedOut;
    });
    RegisterRoutine(ThisImage(), sym::XACT3CreateEngine, [this](PPCContext& ctx, uint8_t* base) {
      Event("CreateEngine " + Args(ctx, 1));
      if (factory_status_ >= 0) xrt::StoreBE<uint32_t>(base, uint32_t(ctx.r4), engine_);
      ctx.r3 = uint64_t(uint32_t(factory_status_));
    });
    RegisterRoutine(ThisImage(), sym::XMemAlloc, [this](PPCContext& ctx, uint8_t*) {
      Event("XMemAlloc " + Args(ctx, 2));
      ctx.r3 = settings_copy_;
    });
    OnSlot(engine_, kEngineGetFinalMixFormat, [this](PPCContext& ctx, uint8_t* base) {
      Event("mix format");
      // The channel count is stored even when the status is a failure, so code that ignored the
      // status would be caught.
      xrt::StoreBE<uint16_t>(base, uint32_t(ctx.r4) + 2, uint16_t(channels_));
      ctx.r3 = uint64_t(uint32_t(mix_status_));
    });
    OnSlot(engine_, kEngineInitialize, [this](PPCContext& ctx, uint8_t*) {
      Event("initialise");
      parameters_.clear();
      for (uint32_t at = 0; at < 44; at += 4) parameters_.push_back(Peek<uint32_t>(uint32_t(ctx.r4) + at));
      ctx.r3 = uint64_t(uint32_t(initialise_status_));
    });
    const std::pair<int, const char*> named[] = {{kEngineRegisterNotification, "register"},
                                                 {kEngineDoWork, "work"},
                                                 {kEngineShutDown, "shut down"},
                                                 {kEngineRelease, "release"}};
    for (const auto& [slot, name] : named) {
      OnSlot(engine_, slot, [this, name = std::string(name)](PPCContext& ctx, uint8_t*) {
        EXPECT_EQ(SoundLockDepth(), 0) << name << " under SoundLock";
        Event(name);
        ctx.r3 = 0;
      });
    }
  }

  static std::string Args(const PPCContext& ctx, int count) {
    const uint64_t r[] = {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8};
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::to_string(uint32_t(r[i]));
    return out;
  }
  void Event(const std::string& event) {
    std::lock_guard guard(events_lock_);
    events_.push_back(event);
  }
  std::vector<std::string> TakeEvents() {
    std::lock_guard guard(events_lock_);
    return std::exchange(events_, {});
  }
  uint32_t NewTick() {
    return NewRoutine([this](PPCContext&, uint8_t*) { Event("tick"); });
  }
  // A sound system as the start leaves it, with its events and thread.
  void NewRunningSoundSystem() {
    NewSoundSystem();
    Poke<uint32_t>(sound_, 0);
    Poke<uint32_t>(sound_ + 560, kThread);
    Poke<uint32_t>(sound_ + 564, kStartEvent);
    Poke<uint32_t>(sound_ + 568, kStopEvent);
  }
  // Builds the pointer chain the service follows to the gate: the storage task, its listener at
  // +76, the state at +72 of that, and the gate at +44. The blocks are new on each call, so a
  // later gate does not depend on an earlier one.
  void SetGate(uint32_t gate) {
    const uint32_t storage = Alloc(128);
    const uint32_t listener = Alloc(80);
    const uint32_t state = Alloc(48);
    Poke<uint32_t>(Addr(sym::StorageTaskPtr), storage);
    Poke<uint32_t>(storage + 76, listener);
    Poke<uint32_t>(listener + 72, state);
    Poke<uint32_t>(state + 44, gate);
  }
  // The volumes applied to a cue after the first, the start's own.
  std::vector<float> FadeVolumes(uint32_t cue) {
    std::vector<float> out;
    for (size_t i = 1; i < coefficients_[cue].size(); ++i) out.push_back(coefficients_[cue][i].at(0));
    return out;
  }

  std::mutex events_lock_;
  std::vector<std::string> events_;
  uint32_t next_event_ = kStartEvent;
  std::atomic<int> passes_left_ = 1;
  std::atomic<bool> stop_ = false;
  int32_t factory_status_ = 0;
  int32_t initialise_status_ = 0;
  int32_t mix_status_ = 0;
  uint32_t channels_ = 2;
  uint32_t settings_copy_ = 0;
  std::vector<uint32_t> parameters_;
};

// Four starts vary the settings data, its size and the room for a copy. A missing copy does not
// stop the start: the stored address and size are then both 0, and the events and the thread are
// still created.
TEST_F(SoundThreadTest, TheStartCreatesTheObjectAndTheThreadAndWaitsForTheEngine) {
  struct Case {
    const char* what;
    uint32_t size;
    bool data;
    bool copy_room;
    uint32_t settings;  // 1: the copy
  };
  const Case cases[] = {
      {"settings copied", 16, true, true, 1},
      {"size 0: no copy", 0, true, true, 0},
      {"no data: no copy", 16, false, true, 0},
      {"no room for the copy", 16, true, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Without this the next case would find a running system and do nothing, as the second start
    // at the end of each case shows.
    Poke<uint32_t>(Addr(sym::SoundSystemPointer), 0);
    next_event_ = kStartEvent;
    const uint32_t data = k.data ? Alloc(16) : 0;
    if (data) std::memcpy(base() + data, "global settings", 16);
    settings_copy_ = k.copy_room ? Alloc(16) : 0;
    TakeEvents();
    Call(sym::StartSoundSystem, data, k.size);

    const uint32_t sound = Peek<uint32_t>(Addr(sym::SoundSystemPointer));
    ASSERT_NE(sound, 0u);
    std::vector<std::string> expected;
    if (k.data && k.size) expected.push_back("XMemAlloc 16 2684354560");
    // The thread is created suspended, flag 4, so that its processor and priority are set before
    // ResumeThread lets it run. The last wait is on the start event, 256, without a time limit.
    const std::vector<std::string> thread = {
        "CreateEvent 0 0 0 0",
        "CreateEvent 0 0 0 0",
        "CreateThread 0 0 " + std::to_string(Addr(sym::SoundThreadEntry)) + " " + std::to_string(sound) + " 4 0",
        "XSetThreadProcessor 512 4",
        "SetThreadPriority 512 15",
        "ResumeThread 512",
        "Wait 256 4294967295"};
    expected.insert(expected.end(), thread.begin(), thread.end());
    EXPECT_EQ(TakeEvents(), expected);
    EXPECT_EQ(Peek<uint32_t>(sound + 4), k.settings ? settings_copy_ : 0);
    EXPECT_EQ(Peek<uint32_t>(sound + 8), k.settings ? 16u : 0u);
    if (k.settings) {
      EXPECT_EQ(std::memcmp(base() + settings_copy_, "global settings", 16), 0);
    }
    EXPECT_EQ(Peek<uint32_t>(sound + 560), kThread);
    EXPECT_EQ(Peek<uint32_t>(sound + 564), kStartEvent);
    EXPECT_EQ(Peek<uint32_t>(sound + 568), kStopEvent);
    EXPECT_EQ(Peek<uint32_t>(sound + 572), 0u);
    EXPECT_EQ(Peek<uint32_t>(sound + 628), 0u);

    Call(sym::StartSoundSystem, data, k.size);
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "a second start changes nothing";
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::SoundSystemPointer)), sound);
  }
}

TEST_F(SoundThreadTest, AFailedAllocationStartsNoThread) {
  // When the allocation fails, the start leaves the global pointer at 0 and creates no event or
  // thread.
  xrt::testkit::FailingAllocator fail(1);
  xrt::crt::ScopedActiveAllocator active(fail);
  Call(sym::StartSoundSystem, 0u, 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SoundSystemPointer)), 0u);
  EXPECT_THAT(TakeEvents(), IsEmpty());
}

// Runs the set-up alone and makes the factory, the initialisation and the mix format fail in turn.
// A failed step ends the set-up, so the later calls do not happen and the channel count and
// template stay untouched. An engine that was created remains in the sound system even if a later
// step fails.
TEST_F(SoundThreadTest, TheEngineIsCreatedInitialisedAndToldAboutWaveBanks) {
  struct Case {
    const char* what;
    uint32_t settings_size;
    int32_t factory;
    int32_t initialise;
    int32_t mix;
    uint32_t channels;
    std::vector<std::string> events;
    uint32_t channel_count;
    uint32_t template_entries;
  };
  const std::vector<std::string> all = {"CreateEngine 0", "initialise", "mix format", "register"};
  // The template gets two entries per channel, up to 16: 2 channels fill 4, 6 fill 12, and 10
  // would need 20 but stop at 16, while the stored count stays 10.
  const Case cases[] = {
      {"stereo with settings", 16, 0, 0, 0, 2, all, 2, 4},
      {"six channels without settings", 0, 0, 0, 0, 6, all, 6, 12},
      {"ten channels fill the template only", 0, 0, 0, 0, 10, all, 10, 16},
      {"the factory fails", 0, kFailure, 0, 0, 2, {"CreateEngine 0"}, 0, 0},
      {"the initialisation fails", 0, 0, kFailure, 0, 2, {"CreateEngine 0", "initialise"}, 0, 0},
      {"the mix format fails", 0, 0, 0, kFailure, 2, {"CreateEngine 0", "initialise", "mix format"}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewSoundSystem();
    Poke<uint32_t>(sound_, 0);
    Poke<uint32_t>(sound_ + 492, 0);
    Poke<uint32_t>(sound_ + 4, k.settings_size ? 0x5000 : 0);
    Poke<uint32_t>(sound_ + 8, k.settings_size);
    // 9.0 marks the template entries that must not be written. The 0xAB bytes cover the bank and
    // slot records, 256 and 224 bytes from offset 12, to prove that these are cleared even when
    // the factory fails.
    for (uint32_t i = 0; i < 16; ++i) Poke<float>(sound_ + 496 + 4 * i, 9.0f);
    std::memset(base() + sound_ + 12, 0xAB, 256 + 224);
    factory_status_ = k.factory;
    initialise_status_ = k.initialise;
    mix_status_ = k.mix;
    channels_ = k.channels;
    TakeEvents();
    ClearCalls();
    Call(sym::SoundSystem_CreateEngine, sound_);

    EXPECT_EQ(TakeEvents(), k.events);
    EXPECT_EQ(Peek<uint32_t>(sound_), k.factory < 0 ? 0 : engine_);
    for (uint32_t at = 12; at < 12 + 256 + 224; at += 4) ASSERT_EQ(Peek<uint32_t>(sound_ + at), 0u) << at;
    EXPECT_EQ(Peek<uint32_t>(sound_ + 492), k.channel_count);
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(Peek<float>(sound_ + 496 + 4 * i), i < k.template_entries ? kNeutralLevel : 9.0f) << i;
    }
    // After a failed factory the initialisation is not reached, and parameters_ would still hold
    // the previous case's block.
    if (k.factory >= 0) {
      const uint32_t settings = k.settings_size ? 0x5000 : 0;
      EXPECT_THAT(parameters_, ElementsAre(250, settings, k.settings_size, k.settings_size ? 1 : 0, 0, 0, 0,
                                           Addr(sym::SoundSystem_OnNotification), 0, 0, 0));
    }
    const auto registered = CallsOn(engine_, kEngineRegisterNotification);
    if (!registered.empty()) {
      const uint32_t description = uint32_t(registered[0].r[1]);
      EXPECT_EQ(Peek<uint8_t>(description), 17u);
      EXPECT_EQ(Peek<uint8_t>(description + 1), 1u);
      EXPECT_EQ(Peek<uint32_t>(description + 2), 0u);
      EXPECT_EQ(Peek<uint32_t>(description + 10), 0u);
      EXPECT_EQ(Peek<uint16_t>(description + 18), 0xFFFFu);
      EXPECT_EQ(Peek<uint32_t>(description + 22), 0u);
    }
  }
}

// Within a pass the order is tick, engine work, wait. 33 passes put the work at passes 16 and 32
// and add one pass after it, so the counter at +576 ends at 33 - 32 = 1 and does not simply grow.
TEST_F(SoundThreadTest, TheLoopTicksEveryPassAndServicesEverySixteenth) {
  for (bool engine : {true, false}) {
    SCOPED_TRACE(engine ? "with an engine" : "without one");
    NewRunningSoundSystem();
    factory_status_ = engine ? 0 : kFailure;
    Poke<uint32_t>(sound_ + 572, NewTick());
    passes_left_ = 33;
    TakeEvents();
    Call(sym::SoundThreadEntry, sound_);

    std::vector<std::string> expected = {"CreateEngine 0"};
    if (engine) expected.insert(expected.end(), {"initialise", "mix format", "register"});
    // The start event is set even if the engine could not be created, because the starter waits
    // for it without a time limit.
    expected.push_back("SetEvent 256");
    for (int pass = 1; pass <= 33; ++pass) {
      expected.push_back("tick");
      if (engine && pass % 16 == 0) expected.push_back("work");
      expected.push_back("Wait 257 1");
    }
    if (engine) expected.insert(expected.end(), {"shut down", "release"});
    expected.push_back("ExitThread 0");
    EXPECT_EQ(TakeEvents(), expected);
    EXPECT_EQ(Peek<uint32_t>(sound_), 0u);
    EXPECT_EQ(Peek<uint32_t>(sound_ + 576), 1u) << "33 passes";
  }
}

// A fade of length n scales the current volume by the passes left over n. Length 4 from 0.8 gives
// 0.8 * 3/4 = 0.6, then 0.6 * 2/4 = 0.3, then 0.3 * 1/4 = 0.075. On the fourth pass the end level
// of -1, below neutral, is not applied; the cue is destroyed and the slot cleared instead. An end
// level of 0.3 is applied and the cue stays.
TEST_F(SoundThreadTest, SlotFadesStepDownToTheEndLevel) {
  struct Case {
    const char* what;
    uint32_t length;
    float end_level;
    std::vector<float> applied;  // the volumes the passes apply after the start's
    bool reset;
  };
  const Case cases[] = {
      {"length 1 ends on the first pass", 1, kFadeEndLevel, {}, true},
      // Each pass scales the volume the previous pass set.
      {"length 4 scales by 3/4, 2/4, 1/4", 4, kFadeEndLevel, {0.6f, 0.6f * 2 / 4, 0.6f * 2 / 4 * 1 / 4}, true},
      {"an end level above neutral stays applied", 2, 0.3f, {0.8f * 1 / 2, 0.3f}, false},
      {"no fade leaves the slot alone", 0, kFadeEndLevel, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewSoundSystem();
    plays_ = 0;
    coefficients_.clear();
    PrepareBank(0, {"a"});
    Poke<float>(Addr(sym::SoundFadeEndLevel), k.end_level);
    ASSERT_EQ(Call<uint32_t>(sym::SoundSystem_QueueCue, sound_, 6u, 0u, 0u, 0.8f), 1u);
    if (k.length) Call(sym::SoundSystem_StartSlotFade, 6u, k.length);
    ClearCalls();
    // Five passes go beyond the longest fade, so a pass that kept fading after the end would show.
    for (uint32_t pass = 0; pass < 5; ++pass) Call(sym::SoundSystem_ProcessRequests, sound_);

    EXPECT_EQ(FadeVolumes(cues_[0]), k.applied);
    EXPECT_EQ(CallsOn(cues_[0], kCueDestroy).size(), k.reset ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Slot(6)), k.reset ? 0u : cues_[0]);
    EXPECT_EQ(Peek<uint32_t>(Slot(6) + 20), 0u) << "the fade is over";
    EXPECT_EQ(CallsOn(engine_, kEngineDoWork).size(), 5u);
  }
}

// Volumes go to the engine only when the muted state at +628 changes, and a missing storage task
// counts as a closed gate. Ghost is listed but has no engine index, so no volume is sent for it.
TEST_F(SoundThreadTest, ClosedGateHoldsTheListedCategoriesAtTheNeutralLevel) {
  NewSoundSystem();
  AddCategory("Music", 3);
  AddCategory("Effects", 5);
  ListCategory("Music", 0.7f);
  ListCategory("Ghost", 0.1f);  // the engine has no such category
  ListCategory("Effects", 0.9f);
  const auto volumes_set = [this] {
    std::vector<std::pair<uint64_t, double>> out;
    for (const auto& call : CallsOn(engine_, kEngineSetVolume)) out.emplace_back(call.r[1], call.f1);
    ClearCalls();
    return out;
  };
  using Set = std::vector<std::pair<uint64_t, double>>;

  Call(sym::SoundSystem_ProcessRequests, sound_);
  EXPECT_EQ(volumes_set(), (Set{{3, kNeutralLevel}, {5, kNeutralLevel}})) << "no services task yet";
  EXPECT_EQ(Peek<uint32_t>(sound_ + 628), 1u);

  SetGate(0);
  Call(sym::SoundSystem_ProcessRequests, sound_);
  EXPECT_EQ(volumes_set(), Set{}) << "already muted";
  Call(sym::SoundSystem_SetCategoryVolume, String("Effects"), 0.25f);
  EXPECT_EQ(volumes_set(), Set{}) << "stored while muted";

  SetGate(1);
  Call(sym::SoundSystem_ProcessRequests, sound_);
  // Effects comes back at 0.25 and not at its listed 0.9, because the change made while muted was
  // stored.
  EXPECT_EQ(volumes_set(), (Set{{3, 0.7f}, {5, 0.25f}}));
  EXPECT_EQ(Peek<uint32_t>(sound_ + 628), 0u);
  Call(sym::SoundSystem_ProcessRequests, sound_);
  EXPECT_EQ(volumes_set(), Set{});

  SetGate(0);
  Call(sym::SoundSystem_ProcessRequests, sound_);
  EXPECT_EQ(volumes_set(), (Set{{3, kNeutralLevel}, {5, kNeutralLevel}}));
}

// With nothing listed, the missing services task does not set the muted flag, and the engine is
// only asked to do its work. With a listed category but no engine, or with a null sound system,
// the routine makes no engine call.
TEST_F(SoundThreadTest, WithoutListedCategoriesOrAnEngineTheServiceDoesNothing) {
  NewSoundSystem();
  Call(sym::SoundSystem_ProcessRequests, sound_);
  EXPECT_THAT(SlotsCalledOn(engine_), ElementsAre(kEngineDoWork));
  EXPECT_EQ(Peek<uint32_t>(sound_ + 628), 0u);
  ClearCalls();
  ListCategory("Music", 0.7f);
  Poke<uint32_t>(sound_, 0);
  Call(sym::SoundSystem_ProcessRequests, sound_);
  Call(sym::SoundSystem_ProcessRequests, 0u);
  EXPECT_THAT(SlotsCalledOn(engine_), IsEmpty());
}

TEST_F(SoundThreadTest, TheShutDownClosesStreamingFilesAndFreesTheBankData) {
  std::vector<uint32_t> freed;
  // Deletes are recorded and nothing is freed, so made-up addresses such as 0x1000 can stand for
  // bank data.
  RegisterRoutine(ThisImage(), sym::operator_delete__, [&](PPCContext& ctx, uint8_t*) { freed.push_back(uint32_t(ctx.r3)); });
  NewSoundSystem();
  // Both -1 and 0 mean that there is no file to close. Only 0x55, printed as 85, is closed, and
  // that after the engine has been released. Bank 1 has no data at +8, so 0x1001 is missing from
  // the deletes.
  const int32_t files[] = {-1, 0, 0x55};
  for (uint32_t i = 0; i < 3; ++i) {
    Poke<int32_t>(Bank(i) + 24, files[i]);
    Poke<uint32_t>(Bank(i) + 8, i == 1 ? 0 : 0x1000 + i);
    Poke<uint32_t>(Bank(i) + 12, 0x2000 + i);
  }
  Call(sym::SoundSystem_ShutdownEngine, sound_);
  EXPECT_THAT(TakeEvents(), ElementsAre("shut down", "release", "CloseHandle 85"));
  EXPECT_THAT(freed, ElementsAre(0x1000, 0x2000, 0x2001, 0x1002, 0x2002));
  EXPECT_EQ(Peek<uint32_t>(sound_), 0u);
  for (uint32_t at = 12; at < 12 + 256; at += 4) ASSERT_EQ(Peek<uint32_t>(sound_ + at), 0u);
}

TEST_F(SoundThreadTest, TheStopRemovesTheTickFirstAndFreesEverything) {
  Call(sym::SoundSystem_Stop);
  EXPECT_THAT(TakeEvents(), IsEmpty()) << "nothing runs";

  NewRunningSoundSystem();
  ListCategory("Music", 0.7f);
  Poke<uint32_t>(sound_ + 572, NewTick());
  FakeImport("SetEvent", [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(Peek<uint32_t>(sound_ + 572), 0u) << "the tick is removed before the thread is told to stop";
    Event("SetEvent " + Args(ctx, 1));
  });
  const uint32_t stopped = sound_;
  Call(sym::SoundSystem_Stop);
  // The thread uses the sound system until it ends, so the handles are closed only after the
  // endless wait on the thread, 512, has returned.
  EXPECT_THAT(TakeEvents(), ElementsAre("SetEvent 257", "Wait 512 4294967295", "CloseHandle 512", "CloseHandle 256",
                                        "CloseHandle 257"));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SoundSystemPointer)), 0u);
  EXPECT_FALSE(IsLiveBlock(stopped));

  settings_copy_ = Alloc(16);
  next_event_ = kStartEvent;
  Call(sym::StartSoundSystem, 0u, 0u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::SoundSystemPointer)), 0u) << "the system starts again";
}

// A module removes its tick routine while the sound thread is inside a call
// of it: the removal returns only once that call is over, and the routine is
// never called again.
TEST_F(SoundThreadTest, RemovingTheTickWaitsForItsRunningCall) {
  NewRunningSoundSystem();
  // A timed wait really sleeps here and reports the stop once stop_ is set, so the number of
  // passes depends on time and not on passes_left_.
  FakeImport("WaitForSingleObject", [this](PPCContext& ctx, uint8_t*) {
    if (uint32_t(ctx.r4) == kForever) return void(ctx.r3 = 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ctx.r3 = stop_.load() ? 0 : kTimedOut;
  });
  std::atomic<bool> entered = false;
  std::atomic<bool> release = false;
  std::atomic<int> calls_after_removal = 0;
  std::atomic<bool> removed = false;
  // The first call holds the sound thread inside the tick until release is set; later calls return
  // at once. The ten-second limit lets the call end even if release is not set in time.
  const uint32_t tick = NewRoutine([&](PPCContext&, uint8_t*) {
    if (removed) ++calls_after_removal;
    if (entered.exchange(true)) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!release && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    Event("tick returns");
  });
  Poke<uint32_t>(sound_ + 572, tick);

  // Each guest thread needs its own registers and its own stack. The stack grows downwards, so r1
  // starts 0x3F00 into a block of 0x4000 bytes, with 0x100 bytes left above it.
  const auto guest_thread = [this](auto body) {
    return std::thread([this, body] {
      PPCContext ctx{};
      ctx.r1 = Alloc(0x4000) + 0x3F00;
      GuestContext c{ctx, base(), ThisImage()};
      body(c);
    });
  };
  std::thread sound_thread = guest_thread([this](GuestContext& c) { c.Call(sym::SoundThreadMain, sound_); });
  while (!entered) std::this_thread::yield();
  std::thread remover = guest_thread([&](GuestContext& c) {
    c.Call(sym::SoundSystem_SetTickCallback, sound_, 0u);
    removed = true;
    Event("removal returns");
  });
  // Time for a removal that does not wait to return first.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  release = true;
  remover.join();
  // Gives the loop time for more passes, in which a tick call made after the removal would be
  // counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop_ = true;
  sound_thread.join();

  std::vector<std::string> order;
  for (const std::string& event : TakeEvents()) {
    if (event == "tick returns" || event == "removal returns") order.push_back(event);
  }
  EXPECT_THAT(order, ElementsAre("tick returns", "removal returns"));
  EXPECT_EQ(calls_after_removal, 0);
}

}  // namespace
}  // namespace orvane::main_image
