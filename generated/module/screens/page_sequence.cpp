// The page sequence: a node that runs once through the first stage table,
// the host's two request lists, the check of the save image (loaded when
// valid, rebuilt from the defaults and stored when not) and the text page,
// and ends itself after the page. With it, the sound that the button-press
// hook plays (the hook itself is the press counter's).
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/records/stored_image.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/stage/stage_loader.h"

namespace orvane::module {
namespace {
namespace page_sequence {

enum SequenceState : uint32_t {
  kStartTable = 0,
  kWaitTable = 1,
  kWaitRequests = 2,
  kSyncImage = 3,
  kStartPage = 4,
  kWaitPage = 5,
};

enum ImageState : uint32_t {
  kReadHeader = 0,
  kStoreImage = 1,
  kLoadImage = 2,
  kLoaded = 3,
  kStored = 4,
};

struct SequenceBlock {
  be<uint32_t> state;
  be<uint32_t> table;      // handle of the running stage table
  be<uint32_t> page;       // key of the text page's node
  be<uint32_t> image_state;
  be<uint32_t> wait;
  be<uint32_t> fade_level;
  be<uint32_t> holds[2];   // both 0 before the image is checked
  uint8_t unused_32[20];
  be<uint32_t> image_position;
  uint8_t header[4];
};
XRT_CHECK_OFFSET(SequenceBlock, image_state, 12);
XRT_CHECK_OFFSET(SequenceBlock, holds, 24);
XRT_CHECK_OFFSET(SequenceBlock, image_position, 52);
XRT_CHECK_SIZE(SequenceBlock, 60);


constexpr uint32_t kFirstStageTable = 1, kTableMode = 1;
constexpr uint32_t kOpeningRequests = 2, kImageRequests = 7, kRequestArgument = 1;
constexpr uint32_t kTextPageEvent = 31;
constexpr uint32_t kStagePairWord = 14;  // the table's last pair
constexpr uint32_t kTextStyle = 0x80808080;
constexpr uint32_t kCovered = 255;
constexpr uint32_t kImageHeaderSize = 28;
constexpr uint32_t kSaveImageBytes = 512;
constexpr uint32_t kTagSize = 4;
// Held on both pads while the header is read, these rebuild the image.
constexpr uint32_t kRebuildButtonsA = kPadRight | kPadStart | kPadBack | kPadLeftThumb;
constexpr uint32_t kRebuildButtonsB = kPadLeft | kPadStart | kPadBack | kPadLeftThumb;
constexpr uint32_t kHookSound = 7, kHookSoundLevel = 255;
constexpr uint32_t kHookTriple[3] = {64, 95, 255};

void PressHookSound(GuestContext& c, uint32_t /*kind*/) {
  const uint32_t channel = c.Call<uint32_t>(sym::PlaySoundPreset, kHookSound, kHookSoundLevel);
  if (channel != 0) c.Call(sym::SendChannelTriple, channel & 0xFF, kHookTriple[0], kHookTriple[1], kHookTriple[2]);
}

// The press hook's words cleared and the hook left off, with this sound as
// its routine for when it is turned on again.
void ResetPressHook(GuestContext& c) {
  Word(c, sym::PressCount) = 0;
  Word(c, sym::PressAux) = 0;
  Word(c, sym::PressLastButtons) = 0;
  Word(c, sym::PressEnabled) = 0;
  Word(c, sym::PressHandler) = c.Address(sym::PressHookSound);
}

void InitPageSequence(GuestContext& c, uint32_t key) {
  const uint32_t block = AllocPageBlock(c, key, sizeof(SequenceBlock), c.Address(sym::ReleasePageSequence));
  if (block == 0) return;
  SetPageNodeBlock(c, key, block);
  const gp<SequenceBlock> s(block);
  std::memset(s.get(), 0, sizeof(SequenceBlock));
  InstallPageNode(c, key, block, c.Address(sym::ReleasePageSequence), c.Address(sym::RunPageSequence));
  SetScreenFade(c, static_cast<int32_t>(s->fade_level.get()), 0);
}

void ReleasePageSequence(GuestContext& c, uint32_t /*key*/, uint32_t block) {
  if (block == 0) return;
  c.Call(sym::CallTableEntryRoutine, gp<SequenceBlock>(block)->page.get());
  c.Call(sym::FreePhysicalBlock, block);
}

// The header's four tag bytes, its size word and the rebuild buttons decide
// between loading the image and rebuilding it.
bool HeaderValid(GuestContext& c, const SequenceBlock& s, const uint8_t* image) {
  const uint8_t* tag = HostOf(c.Address(sym::RecordHeadSignature));
  bool valid = std::memcmp(s.header, tag, kTagSize) == 0;
  const uint32_t size = static_cast<uint32_t>(image[4]) << 24 | static_cast<uint32_t>(image[5]) << 16 |
                        static_cast<uint32_t>(image[6]) << 8 | image[7];
  if (size != kImageHeaderSize) valid = false;
  if ((Pad(c, 0).held.get() & kRebuildButtonsA) == kRebuildButtonsA &&
      (Pad(c, 1).held.get() & kRebuildButtonsB) == kRebuildButtonsB) {
    valid = false;
  }
  return valid;
}

uint32_t SyncSaveImageStep(GuestContext& c, gp<SequenceBlock> s) {
  const uint32_t position = s.address() + static_cast<uint32_t>(offsetof(SequenceBlock, image_position));
  switch (s->image_state.get()) {
    case kReadHeader: {
      // The header's tag, one halfword a frame.
      uint8_t* image = HostOf(c.Address(sym::RecordExchangeBuffer));
      const uint32_t n = s->image_position;
      std::memcpy(s->header + n, image + (n & 0x1FE), 2);
      s->image_position = n + 2;
      if (n + 2 < kTagSize) break;
      s->image_position = 0;
      if (!HeaderValid(c, *s, image)) {
        // A fresh header and the default rankings, stored next.
        s->image_state = kStoreImage;
        c.Call(sym::FormatSaveImage);
      } else {
        s->image_state = kLoadImage;
        c.Call(sym::ResetRecordTransfer);
      }
      break;
    }
    case kStoreImage:
      while (c.Call<uint32_t>(sym::StoreSaveImageStep, position) != 0) {
      }
      s->image_state = kStored;
      break;
    case kLoadImage:
      while (c.Call<uint32_t>(sym::LoadSaveImageStep, position) != 0) {
      }
      s->image_state = kLoaded;
      c.Call(sym::ResetWorkingRankings);
      break;
    default:
      break;
  }
  return s->image_state.get() < kLoaded ? 1 : 0;
}

bool StageTableRunning(GuestContext& c, uint32_t table) {
  const gp<LoadRequest> requests = c.Data<LoadRequest>(sym::StageTableRunSlots);
  for (uint32_t i = 0; i < kLoadRequests; ++i) {
    if (requests[i].in_use.get() != 0 && requests[i].serial.get() == table) return true;
  }
  return false;
}

void RunPageSequence(GuestContext& c, uint32_t key) {
  const gp<SequenceBlock> s(PageNodeBlock(c, key));
  Word(c, sym::TextStyleWord) = kTextStyle;

  switch (s->state.get()) {
    case kStartTable:
      Word(c, sym::CurrentStagePair, 0) = Word(c, sym::StagePairTable, kStagePairWord).get();
      Word(c, sym::CurrentStagePair, 1) = Word(c, sym::StagePairTable, kStagePairWord + 1).get();
      s->table = c.Call<uint32_t>(sym::LoadStageTable, kFirstStageTable, kTableMode);
      s->image_state = 0;
      s->wait = 0;
      s->state = kWaitTable;
      break;
    case kWaitTable:
      if (StageTableRunning(c, s->table)) break;
      c.Call(sym::PostRequestList, kOpeningRequests, kRequestArgument);
      s->state = kWaitRequests;
      break;
    case kWaitRequests:
      if (c.Call<uint32_t>(sym::HostRequestsIdle) == 0) break;
      c.Call(sym::PostRequestList, kImageRequests, kRequestArgument);
      StatusBytes(c).started = 0;
      if (s->holds[0].get() != 0 || s->holds[1].get() != 0) break;
      if (s->wait.get() != 0) {
        s->wait = s->wait.get() - 1;
        break;
      }
      std::memset(HostOf(c.Address(sym::RecordExchangeBuffer)), 0, kSaveImageBytes);
      s->image_state = 0;
      s->state = kSyncImage;
      break;
    case kSyncImage:
      // The libraries whose rankings keep decimal digits check their larger
      // save image with a step of their own at the image step's symbol: the
      // same block, the same answers (1 while the check goes on, 0 once the
      // image is in place).
      if (c.Call<uint32_t>(sym::SyncSaveImageStep, s) != 0) break;
      if (s->wait.get() != 0) {
        s->wait = s->wait.get() - 1;
        break;
      }
      s->image_state = 0;
      s->state = kStartPage;
      ResetPressHook(c);
      break;
    case kStartPage:
      s->fade_level = kCovered;
      s->page = c.Call<uint32_t>(sym::SetEventEntry, c.Address(sym::InitTextPage), kTextPageEvent, 0u);
      s->state = kWaitPage;
      SetScreenFade(c, kCovered, 0);
      [[fallthrough]];
    case kWaitPage:
      if (c.Call<uint32_t>(sym::EventTableLookup, s->page.get()) == 0) {
        EndPageNode(c, key, c.Address(sym::ReleasePageSequence));
      }
      break;
    default:
      break;
  }
}

}  // namespace page_sequence
}  // namespace

XRT_GUEST_ROUTINE(sym::InitPageSequence, page_sequence::InitPageSequence);
XRT_GUEST_ROUTINE(sym::ReleasePageSequence, page_sequence::ReleasePageSequence);
XRT_GUEST_ROUTINE(sym::PressHookSound, page_sequence::PressHookSound);
XRT_GUEST_ROUTINE(sym::ResetPressHook, page_sequence::ResetPressHook);
XRT_GUEST_ROUTINE(sym::RunPageSequence, page_sequence::RunPageSequence);
// The libraries whose rankings keep decimal digits have no save-image step
// of this form: their stored-data check stands in its place.
ORVANE_ROUTINE_VERSIONS(sym::SyncSaveImageStep, &BuildDescriptor::ranking_scores, &page_sequence::SyncSaveImageStep,
                        &RunStoredDataCheck);

}  // namespace orvane::module
