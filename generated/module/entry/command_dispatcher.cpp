// ModuleEntry, the module image's ordinal-1 procedure: the main image starts
// the module, runs its frames, passes parameters and stops it through
// numbered commands with one argument word.

#include <array>
#include <cstddef>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_commands.h"
#include "generated/module/input/play_words.h"
#include "generated/module/render/module_render.h"

namespace orvane::module {
namespace {

using Command = uint32_t (*)(GuestContext& c, uint32_t argument);

constexpr uint32_t kEntryOrdinal = 1;

// Word `index` of the argument block. The main image always passes a block
// where one is read; a missing one (0) makes the command do nothing.
be<uint32_t>& ArgumentWord(uint32_t argument, uint32_t index) {
  return *gp<be<uint32_t>>(argument + index * 4);
}

// 1: the main image's start block.
uint32_t TakeStartBlock(GuestContext& c, uint32_t argument) {
  if (!argument) return 0;
  const ModuleStartBlock& block = *gp<ModuleStartBlock>(argument);
  Word(c, sym::ModuleLoaderWord0) = block.drawing_word.get();
  Word(c, sym::ModuleDeviceWord) = block.device.get();
  Word(c, sym::ServiceTableAddress) = block.service_table.get();
  Word(c, sym::SoundEngineWord) = block.sound_engine.get();
  Word(c, sym::SoundLockWord) = block.sound_lock.get();
  Word(c, sym::SetModuleTickWord) = block.tick_installer.get();
  Word(c, sym::SoundSystemWord) = block.sound_system.get();
  // The bank records stay as they are when the main image has no sound
  // system.
  if (const uint32_t banks = block.bank_records.get()) {
    std::memcpy(HostOf(c.Address(sym::SoundBankRecords)), HostOf(banks), kSoundBankRecordsSize);
  }
  return 0;
}

// 2: start the module. Its steps around the one-shot events are the
// library's version.
void PrepareStart(GuestContext& c, uint32_t argument) {
  ModuleCommand2Prepare(c, gp<const char>(argument));
  SetModuleFileName(c);
  const gp<char> second = c.Data<char>(sym::ModuleSecondFileName);
  switch (Build().second_file_name) {
    case SecondFileName::kCleared:
      std::memset(second.get(), 0, 256);
      break;
    case SecondFileName::kImageText:
      CopyText(second, c.Data<const char>(sym::SecondFileNameText));
      break;
  }
  Pair(c, sym::HostCallbackB) = RoutinePair{};
}

void InstallFrameCountQueryIfBuilt(GuestContext& c) {
  if (Build().installs_frame_count_query) InstallFrameCountQuery(c);
}

uint32_t StartWithOneShotEvents(GuestContext& c, uint32_t argument) {
  PrepareStart(c, argument);
  Word(c, sym::OneShotCount) = 60;
  Word(c, sym::OneShotFiredCount) = 0;
  Word(c, sym::OneShotEnabled) = 1;
  std::memset(HostOf(c.Address(sym::OneShotDoneBits)), 0, 8);
  InstallFrameCountQueryIfBuilt(c);
  ClearModuleState(c);
  StartModuleWorker(c);
  return 0;
}

uint32_t StartWithoutOneShotEvents(GuestContext& c, uint32_t argument) {
  PrepareStart(c, argument);
  Word(c, sym::OneShotCount) = 0;
  Word(c, sym::OneShotFiredCount) = 0;
  Word(c, sym::OneShotEnabled) = 0;
  InstallFrameCountQueryIfBuilt(c);
  StartModuleWorker(c);
  return 0;
}

uint32_t StartModule(GuestContext& c, uint32_t argument) {
  return RunVersion<StartWithOneShotEvents, StartWithoutOneShotEvents>(Build().start, c, argument);
}

// 3: stop the module.
uint32_t StopModuleCommand(GuestContext& c, uint32_t) {
  StopModule(c);
  return 0;
}

uint32_t NoCommand(GuestContext&, uint32_t) { return kNoCommand; }

// 5: run one frame and draw it.
uint32_t RunFrame(GuestContext& c, uint32_t) {
  SignalWorkerFrame(c);
  RenderModuleFrame(c);
  return 0;
}

// 6, 7, 8: report the addresses of the words the main image fills or reads.
uint32_t ReportAddress(uint32_t argument, uint32_t address) {
  if (argument) ArgumentWord(argument, 0) = address;
  return 0;
}
uint32_t ReportTextureWord(GuestContext& c, uint32_t argument) {
  return ReportAddress(argument, c.Address(sym::ModuleTargetTexture));
}
uint32_t ReportSurfaceWord(GuestContext& c, uint32_t argument) {
  return ReportAddress(argument, c.Address(sym::ModuleTargetSurface));
}
uint32_t ReportStatusBytes(GuestContext& c, uint32_t argument) {
  return ReportAddress(argument, c.Address(sym::ModuleStatusBytes));
}

// 9: the four host callbacks.
uint32_t TakeHostCallbacks(GuestContext& c, uint32_t argument) {
  if (!argument) return 0;
  const DataSymbol callbacks[] = {sym::HostCallbackA, sym::HostCallbackB, sym::HostCallbackC,
                                  sym::HostCallbackD};
  for (uint32_t i = 0; i < 4; ++i) {
    Pair(c, callbacks[i]) = *gp<RoutinePair>(argument + i * sizeof(RoutinePair));
  }
  return 0;
}

// 10: hold or release the frame loop.
uint32_t HoldFrameLoop(GuestContext& c, uint32_t argument) {
  if (!argument) return 0;
  const uint32_t hold = ArgumentWord(argument, 0);
  Word(c, sym::FrameHoldMode) = hold;
  Word(c, sym::FrameHoldRelease) = hold;
  return 0;
}

// 11: ticks per handshake.
uint32_t SetPace(GuestContext& c, uint32_t argument) {
  if (argument) Word(c, sym::TickPace) = ArgumentWord(argument, 0).get();
  return 0;
}

// 12 to 14: play words and run states. The run state is the request word
// the attract flow takes each frame: 1 restarts play, 2 begins the segment
// transition, which waits while the status is held after the last one.
uint32_t ResetPlay(GuestContext& c, uint32_t) {
  ResetPlayWords(c);
  return 0;
}
uint32_t RunState1(GuestContext& c, uint32_t) {
  Word(c, sym::ModuleRunState) = 1;
  return 0;
}
uint32_t RunState2(GuestContext& c, uint32_t) {
  if (StatusBytes(c).hold == 0) Word(c, sym::ModuleRunState) = 2;
  return 0;
}

// 15 to 18 and 20: the play handlers. Command 15's selector is word 4 of its
// block; without a block there is no selector, and 2 is the one that leaves
// the selection and the input mask alone.
uint32_t PlayHeader(GuestContext& c, uint32_t argument) {
  const uint32_t selector = argument ? ArgumentWord(argument, 4).get() : 2u;
  PlayHeaderCommand(c, gp<const uint8_t>(argument), selector);
  return 0;
}
uint32_t PlayWord(GuestContext& c, uint32_t argument) {
  if (argument) PlayWordCommand(c, ArgumentWord(argument, 0).get());
  return 0;
}
uint32_t PlayRecordHandOver(GuestContext& c, uint32_t argument) {
  if (argument) {
    PlayRecordCommand(c, gp<const be<uint32_t>>(ArgumentWord(argument, 0).get()),
                      gp<be<uint32_t>>(ArgumentWord(argument, 1).get()));
  }
  return 0;
}
uint32_t PadBlockHandOver(GuestContext& c, uint32_t argument) {
  PadBlockCommand(c, gp<const uint8_t>(argument));
  return 0;
}
uint32_t PlayExtraBlock(GuestContext& c, uint32_t argument) {
  if (argument) {
    PlayExtraCommand(c, gp<const uint8_t>(ArgumentWord(argument, 0).get()),
                     ArgumentWord(argument, 1).get());
  }
  return 0;
}

// 19: post a selection (0 to 4 and 10 to 14; anything else is none): the
// phase whose stage tables the attract flow prefetches next.
uint32_t PostSelection(GuestContext& c, uint32_t argument) {
  if (!argument) return 0;
  const uint32_t v = ArgumentWord(argument, 0);
  Word(c, sym::PendingSelection) = IsSelection(v) ? v : static_cast<uint32_t>(kNoSelection);
  return 0;
}

constexpr std::array<Command, kCommandCount> kCommands = {
    TakeStartBlock,    StartModule,       StopModuleCommand, NoCommand,
    RunFrame,          ReportTextureWord, ReportSurfaceWord, ReportStatusBytes,
    TakeHostCallbacks, HoldFrameLoop,     SetPace,           ResetPlay,
    RunState1,         RunState2,         PlayHeader,        PlayWord,
    PlayRecordHandOver, PadBlockHandOver, PostSelection,     PlayExtraBlock,
};

uint32_t ModuleEntry(GuestContext& c, uint32_t command, uint32_t argument) {
  const uint32_t index = command - 1;
  if (index >= kCommandCount) return kNoCommand;
  return kCommands[index](c, argument);
}

}  // namespace

void CopyText(gp<char> destination, gp<const char> source) {
  constexpr size_t kLongest = 255;
  char* out = destination.get();
  const char* in = source.get();
  size_t length = 0;
  if (in) length = strnlen(in, kLongest);
  std::memcpy(out, in ? in : "", length);
  out[length] = '\0';
}

void ModuleCommand2Prepare(GuestContext& c, gp<const char> root_path) {
  CopyText(c.Data<char>(sym::ModuleRootPath),
           root_path ? root_path : c.Data<const char>(sym::DefaultRootPathText));
}

void SetModuleFileName(GuestContext& c) {
  CopyText(c.Data<char>(sym::ModuleFileName), c.Data<const char>(sym::ModuleFileNameText));
}

uint32_t InstallFrameCountQuery(GuestContext& c) {
  const gp<FlowStatusBlock> block = c.Data<FlowStatusBlock>(sym::FlowStatusBlock);
  block->frame_count_query = c.Address(sym::FrameCountRoutine);
  return block.address() + static_cast<uint32_t>(offsetof(FlowStatusBlock, frame_count_query));
}

void StopModule(GuestContext& c) {
  StopModuleWorker(c);
  ReleaseModuleResources(c);
  ShutdownModuleRender(c);
}

void ResetPlayWords(GuestContext& c) {
  Word(c, sym::PendingSelection) = static_cast<uint32_t>(kNoSelection);
  StatusBytes(c).play_mode = 3;
  StatusBytes(c).play_input_mask = 0x8000;
}

XRT_GUEST_ROUTINE(sym::ModuleEntry, ModuleEntry);
// The main image finds the dispatcher as the module image's procedure of
// ordinal 1, so with the player's image it stands where that image's export
// table says.
XRT_GUEST_EXPORT(sym::ModuleEntry, kEntryOrdinal);
XRT_GUEST_ROUTINE(sym::ModuleCommand2Prepare, ModuleCommand2Prepare);

}  // namespace orvane::module
