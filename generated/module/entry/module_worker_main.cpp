// The module worker's main routine: it sets up the module's core services
// and words once, then runs the frame loop (the load queue, the pads, the
// game frame, the draw flush and the wait for the next input hand-over) for
// as long as the thread lives. Its two frame callbacks: the input routine,
// which ends the worker's wait and takes the pads, and the lag routine,
// which another thread calls. And the debug dump of a record's words.
//
// The hand-over words (WorkerWaitWord, InputMarkTick, the lag word) are plain
// words without a lock; the lag routine runs on a thread of its caller's, so
// the two words it shares with the worker are each read and stored whole.

#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/input/play_words.h"
#include "generated/module/render/display_list.h"
#include "xrt/kit/atomic_word.h"

namespace orvane::module {
namespace {

// The stopwatch modes the worker uses: cleared, started, read while running.
constexpr uint32_t kStopwatchClear = 0;
constexpr uint32_t kStopwatchStart = 1;
constexpr uint32_t kStopwatchRead = 5;

constexpr uint32_t kFirstRepeatDelay = 16;  // frames
constexpr uint32_t kRepeatInterval = 4;     // frames
constexpr uint32_t kSpriteCacheEntryBytes = 4'000;
constexpr uint32_t kSpriteCacheIndexBytes = 6'000;
constexpr uint32_t kHostChannelBytes = 96;
constexpr uint32_t kDeferredCallNodeBytes = kDeferredCallCapacity * sizeof(DeferredCallNode);
static_assert(kDeferredCallNodeBytes == 360'000);

gp<be<uint32_t>> WordAddress(const GuestContext& c, DataSymbol symbol) { return gp<be<uint32_t>>(c.Address(symbol)); }

void ClearBytes(GuestContext& c, DataSymbol symbol, uint32_t bytes) {
  c.Call(sym::memset, c.Address(symbol), 0u, bytes);
}

void SetCallback(GuestContext& c, DataSymbol word, CodeSymbol routine) {
  Pair(c, word).routine = c.Address(routine);
  Pair(c, word).argument = 0;
}

// --- The worker's set-up and frame loop ---------------------------------

void SetUpWorker(GuestContext& c) {
  Word(c, sym::WorkerClearedWord) = 0;
  Word(c, sym::SegmentMeterRequest) = 0;  // the frame-step word
  c.Call(sym::CreateDisplayList);
  c.Call(sym::StampFrameTick, kStopwatchClear);
  c.Call(sym::StampFrameTick, kStopwatchStart);

  // The ten state words of the sound commands, the input lock and the pads.
  c.Call(sym::ResetSoundRing);
  Word(c, sym::QuitStartedWord) = 0;
  ClearBytes(c, sym::PadStates, kPlayerCount * sizeof(PadState));
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    Pad(c, player).delay = kFirstRepeatDelay;
    Pad(c, player).interval = kRepeatInterval;
  }

  c.Call(sym::OpenArchive);  // the worker goes on without the archive too
  ClearBytes(c, sym::SpriteCacheEntry, kSpriteCacheEntryBytes);
  ClearBytes(c, sym::SpriteCacheIndex, kSpriteCacheIndexBytes);
  c.Call(sym::ResetLoader);

  SetCallback(c, sym::FrameHookA, sym::ReceivePadInput);
  SetCallback(c, sym::FrameHookB, sym::MeasureFrameLag);
  ClearBytes(c, sym::HostChannelRequests, kHostChannelBytes);

  c.Call(sym::ResetPressCounter);
  ClearBytes(c, sym::DeferredCallLevels, kDeferredCallLevels * sizeof(DeferredCallLevel));
  ClearBytes(c, sym::DeferredCallNodes, kDeferredCallNodeBytes);
  Word(c, sym::DeferredCallCount) = 0;
  c.Call(sym::CreateSpritePools);
  c.Call(sym::CreateTileLayers);
  c.Call(sym::InstallSoundTickHook);

  c.Call(sym::CreateTextQueue);
  c.Call(sym::InitAttractFlow);
  c.Call(sym::FinishFrame, 1u);
  // Stage table 0 is loaded at once, before the first frame.
  c.Call(sym::LoadStageTable, 0u, 0u);
  c.Call(sym::ProcessLoadRequests);
}

void ModuleWorkerMain(GuestContext& c) {
  SetUpWorker(c);
  for (;;) {
    c.Call(sym::ProcessLoadRequests);
    c.Call(sym::UpdatePadStates);
    // The frame takes one display frame unless the game frame asks for more.
    Word(c, sym::SegmentMeterRequest) = 1;
    c.Call(sym::UpdateModuleFrame);
    c.Call(sym::RunDeferredCalls);

    // The frame is built; it waits until the input routine has taken the
    // next input. A frame wait that didn't run it only waits once more.
    be<uint32_t>& waiting = Word(c, sym::WorkerWaitWord);
    waiting = 1;
    while (waiting.get() != 0) c.Call(sym::FinishFrame, Word(c, sym::SegmentMeterRequest).get());
  }
}

// --- The frame callbacks -------------------------------------------------

// Called inside the frame wait after each frame signal, on the worker.
void ReceivePadInput(GuestContext& c) {
  be<uint32_t>& waiting = Word(c, sym::WorkerWaitWord);
  if (waiting.get() != 0) {
    waiting = 0;
    const uint32_t now = c.Call<uint32_t>(sym::StampFrameTick, kStopwatchRead);
    xrt::kit::StoreWord(WordAddress(c, sym::InputMarkTick), now);
  }
  c.Call(sym::ReadPadButtons);
  if (Word(c, sym::QuitStartedWord).get() == 0) c.Call(sym::PollPressButtons);
}

// The ticks since the last input hand-over, for the object steps that give
// up on a late frame. Its caller's thread is not the worker's.
void MeasureFrameLag(GuestContext& c) {
  const uint32_t now = c.Call<uint32_t>(sym::StampFrameTick, kStopwatchRead);
  const uint32_t mark = xrt::kit::LoadWord(WordAddress(c, sym::InputMarkTick));
  xrt::kit::StoreWord(WordAddress(c, sym::SpawnLoadWord), now - mark);
}

// --- The word dump -------------------------------------------------------

constexpr uint32_t kDumpLayer = 250;
constexpr uint32_t kValueColour = 0x80508050;
constexpr uint32_t kLabelColour = 0x80808080;
constexpr uint32_t kValueWidth = 8;
constexpr uint32_t kIndexWidth = 1;
constexpr int32_t kValueX = 16;
constexpr int32_t kColumnWidth = 88;
constexpr uint32_t kColumnLines = 8;
constexpr uint32_t kLineHeight = 8;
constexpr uint32_t kFirstListLine = 15;
constexpr uint32_t kListedWords = 16;
constexpr uint32_t kLabelBytes = 4;

// The four words shown above the list, each with its label, and the line
// each takes.
struct HeadWord {
  uint32_t word;  // index in the record
  int32_t y;
};
constexpr HeadWord kHeadWords[] = {{0, 80}, {17, 88}, {18, 96}, {19, 104}};

// Word g of the list (the record's words 1 to 16): two columns of eight.
int32_t ListX(uint32_t g) { return kColumnWidth * static_cast<int32_t>(g / kColumnLines); }
int32_t ListY(uint32_t g) { return static_cast<int32_t>(kLineHeight * (g % kColumnLines + kFirstListLine)); }

void ShowValue(GuestContext& c, int32_t x, int32_t y, uint32_t value, uint32_t width) {
  c.Call(sym::QueueFormattedText, x, y, kDumpLayer, value, width);
}

void ShowLabel(GuestContext& c, int32_t x, int32_t y, uint32_t text) {
  c.Call(sym::QueueDebugText, x, y, kDumpLayer, text);
}

// The number format comes from the image's data; the text queue's number
// formatting bounds what it makes to the line's 40 bytes.
void ShowWordDump(GuestContext& c, gp<be<uint32_t>> record) {
  if (record) {
    be<uint32_t>& colour = Word(c, sym::TextStyleWord);
    colour = kValueColour;
    for (const HeadWord& head : kHeadWords) {
      ShowValue(c, kValueX, head.y, record[head.word], kValueWidth);
    }
    for (uint32_t g = 0; g < kListedWords; ++g) {
      ShowValue(c, ListX(g) + kValueX, ListY(g), record[1 + g], kValueWidth);
    }

    colour = kLabelColour;
    const uint32_t labels = c.Address(sym::WordDumpLabels);
    for (uint32_t i = 0; i < std::size(kHeadWords); ++i) {
      ShowLabel(c, 0, kHeadWords[i].y, labels + kLabelBytes * i);
    }
    for (uint32_t g = 0; g < kListedWords; ++g) {
      ShowLabel(c, ListX(g), ListY(g), c.Address(sym::WordDumpIndexLabel));
      ShowValue(c, ListX(g) + 8, ListY(g), g, kIndexWidth);
    }
    colour = kLabelColour;
  }
  c.Call(sym::RunDeferredCalls);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ModuleWorkerMain, ModuleWorkerMain);
XRT_GUEST_ROUTINE(sym::ReceivePadInput, ReceivePadInput);
XRT_GUEST_ROUTINE(sym::MeasureFrameLag, MeasureFrameLag);
ORVANE_ROUTINE_VERSIONS(sym::ShowWordDump, &BuildDescriptor::word_dump, &ShowWordDump, kNotBuilt);

}  // namespace orvane::module
