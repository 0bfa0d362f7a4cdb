// Small routines that the module image's data and the main image reach by
// their guest addresses; each makes one of the commands' stores.

#include "generated/module/entry/module_interface.h"

namespace orvane::module {
namespace {

void SetStartWords(GuestContext& c, uint32_t drawing_word, uint32_t device,
                   uint32_t service_table) {
  Word(c, sym::ServiceTableAddress) = service_table;
  Word(c, sym::ModuleLoaderWord0) = drawing_word;
  Word(c, sym::ModuleDeviceWord) = device;
}

// StartModuleWorker calls the installer with the sound system word and the tick routine's address,
// and StopModuleWorker calls it again with 0. A zero installer skips both calls.
void SetTickInstaller(GuestContext& c, uint32_t installer, uint32_t sound_system) {
  Word(c, sym::SetModuleTickWord) = installer;
  Word(c, sym::SoundSystemWord) = sound_system;
}

// The symbol is a template argument, so each callback gets a guest routine of its own. Tick calls
// pair C with its context and the address of the pad words; while that routine is 0, Tick zeroes
// both words instead.
template <DataSymbol kCallback>
void SetHostCallback(GuestContext& c, uint32_t routine, uint32_t context) {
  Pair(c, kCallback).routine = routine;
  Pair(c, kCallback).argument = context;
}

uint32_t GetTargetTextureAddress(GuestContext& c) { return c.Address(sym::ModuleTargetTexture); }
uint32_t GetTargetSurfaceAddress(GuestContext& c) { return c.Address(sym::ModuleTargetSurface); }
uint32_t GetStatusBytesAddress(GuestContext& c) { return c.Address(sym::ModuleStatusBytes); }

void SetRunState1(GuestContext& c) { Word(c, sym::ModuleRunState) = 1; }
// While the hold byte is set the request is dropped, not kept for later; state 1 has no such
// check.
void SetRunState2(GuestContext& c) {
  if (StatusBytes(c).hold == 0) Word(c, sym::ModuleRunState) = 2;
}

// The pace is read as signed. With 3, Tick does the handshake on every third tick; with -2,
// HandOverFrame doubles its ticks and each one does it. StartModuleWorker sets it back to 1.
void SetTickPace(GuestContext& c, uint32_t pace) { Word(c, sym::TickPace) = pace; }

// A nonzero mode makes HandOverFrame repeat its ticks, with no input step, until the release word
// is set. Clearing that word here keeps an earlier release from ending the new hold.
void SetFrameHold(GuestContext& c, uint32_t hold) {
  Word(c, sym::FrameHoldMode) = hold;
  Word(c, sym::FrameHoldRelease) = 0;
}

void SetSecondFileName(GuestContext& c, gp<const char> text) {
  CopyText(c.Data<char>(sym::ModuleSecondFileName), text);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SetStartWords, SetStartWords);
XRT_GUEST_ROUTINE(sym::SetTickInstaller, SetTickInstaller);
XRT_GUEST_ROUTINE(sym::SetHostCallbackA, SetHostCallback<sym::HostCallbackA>);
XRT_GUEST_ROUTINE(sym::SetHostCallbackB, SetHostCallback<sym::HostCallbackB>);
XRT_GUEST_ROUTINE(sym::SetHostCallbackC, SetHostCallback<sym::HostCallbackC>);
XRT_GUEST_ROUTINE(sym::SetHostCallbackD, SetHostCallback<sym::HostCallbackD>);
XRT_GUEST_ROUTINE(sym::GetTargetTextureAddress, GetTargetTextureAddress);
XRT_GUEST_ROUTINE(sym::GetTargetSurfaceAddress, GetTargetSurfaceAddress);
XRT_GUEST_ROUTINE(sym::GetStatusBytesAddress, GetStatusBytesAddress);
XRT_GUEST_ROUTINE(sym::SetRunState1, SetRunState1);
XRT_GUEST_ROUTINE(sym::SetRunState2, SetRunState2);
XRT_GUEST_ROUTINE(sym::ResetPlayWords, ResetPlayWords);
XRT_GUEST_ROUTINE(sym::SetTickPace, SetTickPace);
XRT_GUEST_ROUTINE(sym::SetFrameHold, SetFrameHold);
XRT_GUEST_ROUTINE(sym::InstallFrameCountQuery, InstallFrameCountQuery);
XRT_GUEST_ROUTINE(sym::SetModuleFileName, SetModuleFileName);
XRT_GUEST_ROUTINE(sym::SetSecondFileName, SetSecondFileName);
XRT_GUEST_ROUTINE(sym::StopModule, StopModule);

}  // namespace orvane::module
