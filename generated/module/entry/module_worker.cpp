// The module worker: the guest thread that runs the game logic one frame at
// a time in lock-step with the main image's thread, its start, its frame
// hand-over and its stop.

#include <cstring>

#include "generated/module/archive/archive_records.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_commands.h"
#include "generated/module/input/play_words.h"
#include "generated/module/render/display_list.h"
#include "generated/module/render/draw_list.h"
#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"
#include "generated/module/sound/cue_slots.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/system/system_library.h"

namespace orvane::module {
namespace {

// The debugger's thread-naming exception and the type word of its record.
constexpr uint32_t kThreadNameException = 0x406D1388;
constexpr uint32_t kThreadNameInfoType = 0x1000;
constexpr uint32_t kCallingThread = 0xFFFFFFFF;

uint32_t Event(GuestContext& c, uint32_t index) { return Word(c, sym::WorkerEvents, index); }

int32_t Signed(be<uint32_t>& word) { return static_cast<int32_t>(word.get()); }

}  // namespace

void SetThreadName(GuestContext& c, uint32_t thread_id, uint32_t name) {
  StackFrame frame(c.ctx, c.base, 16);
  gp<be<uint32_t>> info = frame.Alloc<be<uint32_t>>(4);
  info[0] = kThreadNameInfoType;
  info[1] = name;
  info[2] = thread_id;
  info[3] = 0;
  c.Call(sym::RaiseException, kThreadNameException, 0u, 4u, info);
}

namespace {

// The filter of SetThreadName's handler: the naming exception continues.
uint32_t ThreadNameFilter(GuestContext&, gp<be<uint32_t>> pointers) {
  const gp<be<uint32_t>> record(pointers[0].get());
  return record[0].get() == kThreadNameException ? kExceptionContinueExecution
                                                 : kExceptionExecuteHandler;
}

uint32_t WorkerThreadEntry(GuestContext& c, uint32_t routine) {
  c.Call(routine);
  return 0;
}

void RunThreadRoutine(GuestContext& c, uint32_t routine) {
  if (routine) c.Call(routine);
  c.Call(sym::ExitThread, 0u);
}

void WaitForever(GuestContext& c, uint32_t handle) {
  c.Call(sym::WaitForSingleObject, handle, kInfinite);
}

template <DataSymbol kHook>
void SetFrameHook(GuestContext& c, uint32_t routine) {
  Pair(c, kHook).routine = routine ? routine : c.Address(sym::EmptyRoutine);
  Pair(c, kHook).argument = 0;
}

void EmptyRoutine(GuestContext&) {}

// One tick of the frame loop: a handshake when the pace is reached (the
// worker ends here when it is told to quit), then the pad words.
void Tick(GuestContext& c) {
  be<uint32_t>& counter = Word(c, sym::TickCounter);
  counter = counter.get() + 1;
  if (Signed(counter) >= Signed(Word(c, sym::TickPace))) {
    counter = 0;
    c.Call(sym::SetEvent, Event(c, kFrameDoneEvent));
    StackFrame frame(c.ctx, c.base, 8);
    gp<be<uint32_t>> handles = frame.Alloc<be<uint32_t>>(2);
    handles[0] = Event(c, kFrameGoEvent);
    handles[1] = Event(c, kWorkerQuitEvent);
    const uint32_t woken =
        c.Call<uint32_t>(sym::WaitForMultipleObjects, 2u, handles, 0u, kInfinite);
    if (woken == kWaitObject0 + 1) c.Call(sym::ExitThread, 0u);
  }
  const RoutinePair pads = Pair(c, sym::HostCallbackC);
  if (pads.routine.get()) {
    c.Call(pads.routine.get(), pads.argument.get(), c.Address(sym::PadWords));
  } else {
    Word(c, sym::PadWords, 0) = 0;
    Word(c, sym::PadWords, 1) = 0;
  }
}

}  // namespace

void StartModuleWorker(GuestContext& c) {
  Word(c, sym::FrameHoldMode) = 0;
  Word(c, sym::FrameHoldRelease) = 0;
  SetFrameHook<sym::FrameHookA>(c, 0);
  SetFrameHook<sym::FrameHookB>(c, 0);
  Word(c, sym::TickCounter) = 0;
  Word(c, sym::TickPace) = 1;
  StatusBytes(c).transition_countdown = 0;
  Word(c, sym::WorkerSpareWord) = 0;
  std::memset(&StatusBytes(c), 0, kStatusBytes);
  StatusBytes(c).started = 1;

  PlaySetUp(c);
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) {
    Word(c, sym::WorkerEvents, i) = c.Call<uint32_t>(sym::CreateEvent, 0u, 0u, 0u, 0u);
  }
  InitModuleSound(c);
  if (const uint32_t installer = Word(c, sym::SetModuleTickWord)) {
    c.Call(installer, Word(c, sym::SoundSystemWord).get(), c.Address(sym::ModuleSoundTick));
  }
  SetUpModuleRender(c);

  const uint32_t thread =
      c.Call<uint32_t>(sym::CreateThread, 0u, 0u, c.Address(sym::WorkerThreadEntry),
                       c.Address(sym::ModuleWorkerMain), kCreateSuspended,
                       c.Address(sym::WorkerThreadId));
  Word(c, sym::WorkerThreadHandle) = thread;
  c.Call(sym::XSetThreadProcessor, thread, kWorkerHardwareThread);
  SetThreadName(c, Word(c, sym::WorkerThreadId), c.Address(sym::WorkerThreadNameText));
  SetThreadName(c, kCallingThread, c.Address(sym::CallerThreadNameText));
  c.Call(sym::ResumeThread, thread);
}

void SignalWorkerFrame(GuestContext& c) {
  c.Call(sym::ResetEvent, Event(c, kFrameDoneEvent));
  c.Call(sym::SetEvent, Event(c, kFrameGoEvent));
  c.Call(sym::WaitForSingleObject, Event(c, kFrameDoneEvent), kInfinite);
}

void HandOverFrame(GuestContext& c, int32_t frames) {
  int32_t n = frames;
  if (const uint32_t query = StatusBytes(c).frame_count_query) {
    StackFrame frame(c.ctx, c.base, sizeof(FrameLoadRecord));
    gp<FrameLoadRecord> record = frame.Alloc<FrameLoadRecord>();
    EstimateFrameLoad(c, record);
    const int32_t wanted = c.Call<int32_t>(query, record);
    if (wanted > n) n = wanted;
  }
  // Ticks that pass without an input step of their own.
  if (n > 1 && StatusBytes(c).record_mode.get() == kRecording) {
    be<uint32_t>& added = Record(c).added_frames;
    added = added.get() + static_cast<uint32_t>(n - 1);
  }
  const int32_t pace = Signed(Word(c, sym::TickPace));
  if (pace < 0) n = static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(-pace));

  BuildDrawList(c);
  // Without a display list there is nothing to reset.
  if (const uint32_t start = Word(c, sym::DisplayListStart)) {
    Word(c, sym::DisplayListWrite) = start;
    *gp<be<uint32_t>>(start) = kDisplayListEnd;
  }

  for (;;) {
    for (int32_t i = 0; i < n; ++i) Tick(c);
    if (Word(c, sym::FrameHoldMode) == 0 || Word(c, sym::FrameHoldRelease) != 0) break;
  }
  Word(c, sym::FrameHoldRelease) = 0;

  RunInputStep(c);
  const RoutinePair hook = Pair(c, sym::FrameHookA);
  c.Call(hook.routine.get(), hook.argument.get());
  be<uint32_t>& countdown = StatusBytes(c).transition_countdown;
  if (countdown.get() != 0) {
    countdown = countdown.get() - 1;
    if (countdown.get() == 0) StatusBytes(c).hold = 0;
  }
}

void StopModuleWorker(GuestContext& c) {
  if (const uint32_t installer = Word(c, sym::SetModuleTickWord)) {
    c.Call(installer, Word(c, sym::SoundSystemWord).get(), 0u);
  }
  ShutdownCueSlots(c);
  if (const uint32_t thread = Word(c, sym::WorkerThreadHandle)) {
    c.Call(sym::SetEvent, Event(c, kWorkerQuitEvent));
    c.Call(sym::WaitForSingleObject, thread, kInfinite);
    c.Call(sym::CloseHandle, thread);
    Word(c, sym::WorkerThreadHandle) = 0;
  }
  for (uint32_t i = 0; i < kWorkerEventCount; ++i) {
    if (const uint32_t event = Event(c, i)) c.Call(sym::CloseHandle, event);
    Word(c, sym::WorkerEvents, i) = 0;
  }
}

void ReleaseModuleResources(GuestContext& c) {
  CloseArchive(c);
  // The text queue and the display list are blocks of the physical-block
  // list: freeing them takes them off it, so its release doesn't free them
  // a second time.
  if (const uint32_t queue = Word(c, sym::TextQueueBuffer)) {
    FreePhysicalBlock(c, queue);
    Word(c, sym::TextQueueBuffer) = 0;
  }
  ReleaseSpritePools(c);
  ReleaseTileLayers(c);
  for (uint32_t slot = 0; slot < kSlotTextureCount; ++slot) ReleaseSlotTexture(c, slot);
  if (const uint32_t list = Word(c, sym::DisplayListStart)) {
    FreePhysicalBlock(c, list);
    Word(c, sym::DisplayListStart) = 0;
  }
  ReleasePhysicalBlockList(c);
}

XRT_GUEST_ROUTINE(sym::StartModuleWorker, StartModuleWorker);
XRT_GUEST_ROUTINE(sym::SignalWorkerFrame, SignalWorkerFrame);
XRT_GUEST_ROUTINE(sym::HandOverFrame, HandOverFrame);
XRT_GUEST_ROUTINE(sym::StopModuleWorker, StopModuleWorker);
XRT_GUEST_ROUTINE(sym::ReleaseModuleResources, ReleaseModuleResources);
XRT_GUEST_ROUTINE(sym::WorkerThreadEntry, WorkerThreadEntry);
XRT_GUEST_ROUTINE(sym::RunThreadRoutine, RunThreadRoutine);
XRT_GUEST_ROUTINE(sym::WaitForever, WaitForever);
XRT_GUEST_ROUTINE(sym::SetThreadName, SetThreadName);
XRT_GUEST_ROUTINE(sym::ThreadNameFilter, ThreadNameFilter);
XRT_GUEST_ROUTINE(sym::SetFrameHookA, SetFrameHook<sym::FrameHookA>);
XRT_GUEST_ROUTINE(sym::SetFrameHookB, SetFrameHook<sym::FrameHookB>);
XRT_GUEST_ROUTINE(sym::EmptyRoutine, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineChoiceScreen, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineDrumChoice, EmptyRoutine);

XRT_GUEST_ROUTINE(sym::EmptyRoutineDescentBurst, EmptyRoutine);
// The status overlay's release routine and the fade and emblem scenes' end
// routines.
XRT_GUEST_ROUTINE(sym::EmptyRoutineStatusOverlay, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineFadeSceneA, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineFadeSceneB, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineEmblemScene, EmptyRoutine);

// The name entry screen's node release
XRT_GUEST_ROUTINE(sym::EmptyRoutineNameEntry, EmptyRoutine);

// The removal slots of the player event runner and the fading tile layers
XRT_GUEST_ROUTINE(sym::EmptyRoutinePlayerEventRunner, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineTileLayers, EmptyRoutine);

// The rising wave emitter's release routine
XRT_GUEST_ROUTINE(sym::EmptyRoutineWaveEmitter, EmptyRoutine);

// The swoop craft's alternate motion in the modes where it doesn't shoot
XRT_GUEST_ROUTINE(sym::EmptyRoutineSwoopCraft, EmptyRoutine);

// The release routines of the layer-bound sprite groups, the pattern mover
// and the tile structure
XRT_GUEST_ROUTINE(sym::EmptyRoutineSpriteGroupA, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineSpriteGroupB, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineSpriteGroupC, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutinePatternMover, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineTileStructure, EmptyRoutine);

// The scene managers' node end
XRT_GUEST_ROUTINE(sym::EmptyRoutineSceneManagers, EmptyRoutine);

// The release routines of the drifting decoration and the two covers
XRT_GUEST_ROUTINE(sym::EmptyRoutineUnit29XA, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineTimedShooter, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineUnit29XB, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineUnit29XC, EmptyRoutine);

// The sideways shooter's release routine
XRT_GUEST_ROUTINE(sym::EmptyRoutineSidewaysShooter, EmptyRoutine);

// The player entry sequence's release routine
XRT_GUEST_ROUTINE(sym::EmptyRoutinePlayerEntry, EmptyRoutine);

// The dropping launcher's alternate motion in the modes without bullet rings
XRT_GUEST_ROUTINE(sym::EmptyRoutineDropLauncher, EmptyRoutine);

// The pivot dasher's contact routine: its hits only flash it
XRT_GUEST_ROUTINE(sym::EmptyRoutinePivotDasher, EmptyRoutine);

// The burst emitter's release routine
XRT_GUEST_ROUTINE(sym::EmptyRoutineBurstEmitter, EmptyRoutine);
// The release routines of the sliding panel, the layer decoration and the
// haze layer
XRT_GUEST_ROUTINE(sym::EmptyRoutineSlidingPanel, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineLayerDecoration, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineHazeLayer, EmptyRoutine);

// The rising hoverer's alternate motion in each game mode
XRT_GUEST_ROUTINE(sym::EmptyRoutineHovererMode2, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineHovererMode1, EmptyRoutine);
XRT_GUEST_ROUTINE(sym::EmptyRoutineHovererMode0, EmptyRoutine);

}  // namespace orvane::module
