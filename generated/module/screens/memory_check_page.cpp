// The debug menu's memory check page: a walk over the whole guest address
// space, a slice of 4,096 words per frame, in three passes (a read pass
// from 0x0C000000 to the top, a write-and-compare pattern pass over the
// low range, a read pass over the page behind it), with its progress and
// the first failing address on screen.
//
// Words that are not plain memory (the null guard, unmapped pages, the GPU
// register window) are counted as handled without being touched, and the
// other guest threads are held while the pattern pass writes, so that none
// of them sees a pattern. A failing word is reported and given back its
// value.
#include "generated/module/screens/memory_check_page.h"

#include <optional>

#include "generated/module/screens/debug_page_lines.h"
#include "xrt/guest/memory.h"
#include "xrt/kernel/kernel_state.h"

namespace orvane::module {
namespace {
namespace memory_check_page {

struct MemoryCheckState {
  be<uint32_t> phase;
  be<uint32_t> index;          // word within the phase
  be<uint32_t> read_bytes;     // phase 0
  be<uint32_t> pattern_bytes;  // phases 1 and 2
  be<uint32_t> read_done;
  be<uint32_t> pattern_done;
  be<uint32_t> unused_24;
  be<uint32_t> failed_address;  // 0 while no word has failed
};
XRT_CHECK_OFFSET(MemoryCheckState, read_bytes, 8);
XRT_CHECK_OFFSET(MemoryCheckState, read_done, 16);
XRT_CHECK_OFFSET(MemoryCheckState, failed_address, 28);
XRT_CHECK_SIZE(MemoryCheckState, 32);

// The three passes: where each starts and how many words it handles.
constexpr uint32_t kReadStart = 0x0C000000, kReadWords = 0x3D000000;
constexpr uint32_t kPatternWords = 0x031FFC00;
constexpr uint32_t kTailStart = 0x0C7FF000, kTailWords = 1024;
constexpr uint32_t kStepsPerFrame = 4096;
constexpr uint32_t kPatternA = 0xA5A5A5A5, kPatternB = 0x5A5A5A5A;
constexpr uint32_t kPageBytes = 0x1000;

constexpr int32_t kLabelX = 0, kNumberX = 104, kReadY = 88, kPatternY = 104, kFailureY = 112;
constexpr uint32_t kNumberWidth = 8;
constexpr uint32_t kTextLines = 2;
constexpr uint32_t kTopPageEntry = 7;

void PlainStore(volatile uint8_t* host, uint32_t pattern) {
  *reinterpret_cast<volatile uint32_t*>(host) = xrt::ByteSwap(pattern);
}
MemoryCheckStore g_store = &PlainStore;

uint32_t LoadWord(volatile const uint8_t* host) {
  return xrt::ByteSwap(*reinterpret_cast<volatile const uint32_t*>(host));
}

// What backs the words of one page at a time, asked once per page.
class PageCursor {
 public:
  explicit PageCursor(uint8_t* base) : base_(base) {}

  // The word's host location, or null when the word is not plain memory.
  volatile uint8_t* Plain(uint32_t address) {
    const uint32_t page = address & ~(kPageBytes - 1);
    if (!known_ || page != page_) {
      const xrt::memory::PageKind kind = xrt::memory::ActiveMemory()->QueryPage(page);
      plain_ = kind == xrt::memory::PageKind::kAllocated || kind == xrt::memory::PageKind::kPhysicalView;
      page_ = page;
      known_ = true;
    }
    return plain_ ? xrt::memory::TranslateVirtual(base_, address) : nullptr;
  }

 private:
  uint8_t* base_;
  uint32_t page_ = 0;
  bool known_ = false;
  bool plain_ = false;
};

void ReadWord(PageCursor& pages, uint32_t address) {
  if (volatile uint8_t* host = pages.Plain(address)) (void)LoadWord(host);
}

// Writes both patterns and reads each back; the word gets its value back
// whether it holds them or not. False when a read-back differed.
bool WordHoldsPatterns(volatile uint8_t* host) {
  const uint32_t saved = LoadWord(host);
  bool holds = true;
  for (uint32_t pattern : {kPatternA, kPatternB}) {
    g_store(host, pattern);
    if (LoadWord(host) != pattern) {
      holds = false;
      break;
    }
  }
  PlainStore(host, saved);
  return holds;
}

// Counts the handled word and moves to the next; true when it was the
// phase's last (the index then starts again at 0).
bool CountWord(MemoryCheckState& s, be<uint32_t>& bytes, uint32_t index, uint32_t words) {
  bytes = bytes.get() + 4;
  s.index = index + 1 == words ? 0 : index + 1;
  return index + 1 == words;
}

// The slice of one frame. Returns early when a word fails, or when the
// other guest threads cannot be held for the pattern pass (the slice is
// then taken up again next frame).
void RunSteps(GuestContext& c, MemoryCheckState& s) {
  PageCursor pages(c.base);
  std::optional<xrt::system::OtherThreadsHold> hold;
  for (uint32_t step = 0; step < kStepsPerFrame; ++step) {
    const uint32_t index = s.index.get();
    switch (s.phase.get()) {
      case 0:
        ReadWord(pages, kReadStart + 4 * index);
        if (CountWord(s, s.read_bytes, index, kReadWords)) {
          s.phase = 1;
          s.read_done = 1;
        }
        break;
      case 1: {
        const uint32_t address = 4 * index;
        if (volatile uint8_t* host = pages.Plain(address)) {
          if (!hold) hold.emplace(xrt::system::kernel_state());
          if (!hold->held()) return;
          if (!WordHoldsPatterns(host)) {
            s.failed_address = address;
            return;
          }
        }
        if (CountWord(s, s.pattern_bytes, index, kPatternWords)) {
          s.pattern_done = 1;
          s.phase = 2;
        }
        break;
      }
      case 2:
        ReadWord(pages, kTailStart + 4 * index);
        if (CountWord(s, s.pattern_bytes, index, kTailWords)) s.phase = 3;
        break;
      default:
        break;
    }
  }
}

void DrawProgress(GuestContext& c, const MemoryCheckState& s) {
  QueueDebugPageText(c, kLabelX, kReadY, c.Address(sym::MemoryCheckReadLabel));
  QueueDebugPageNumber(c, kNumberX, kReadY, s.read_bytes.get(), kNumberWidth);
  if (s.read_done.get() == 1) QueueDebugPageText(c, kLabelX, kReadY, c.Address(sym::MemoryCheckReadDoneMark));
  if (s.phase.get() == 0) return;

  QueueDebugPageText(c, kLabelX, kPatternY, c.Address(sym::MemoryCheckPatternLabel));
  QueueDebugPageNumber(c, kNumberX, kPatternY, s.pattern_bytes.get(), kNumberWidth);
  if (s.failed_address.get() != 0) {
    QueueDebugPageNumber(c, kNumberX, kFailureY, s.failed_address.get(), kNumberWidth);
    QueueDebugPageText(c, kLabelX, kFailureY, c.Address(sym::MemoryCheckFailureLabel));
  }
  if (s.pattern_done.get() == 1) {
    QueueDebugPageText(c, kLabelX, kPatternY, c.Address(sym::MemoryCheckPatternDoneMark));
  }
}

uint32_t StartMemoryCheckPage(GuestContext& c, uint32_t argument) {
  *c.Data<MemoryCheckState>(sym::MemoryCheckState) = {};
  InstallDebugPage(c, c.Address(sym::MemoryCheckPage), argument);
  return 1;
}

uint32_t MemoryCheckPage(GuestContext& c, uint32_t) {
  MemoryCheckState& s = *c.Data<MemoryCheckState>(sym::MemoryCheckState);
  if (s.failed_address.get() == 0) RunSteps(c, s);

  DrawProgress(c, s);

  if (DebugPageBackHeld(c)) ReturnToDebugTop(c, kTopPageEntry);

  SetDebugTextColour(c, kScreenGrey);
  for (uint32_t k = 0; k < kTextLines; ++k) QueueScreenLine(c, c.Address(sym::MemoryCheckTexts), k);
  return 1;
}

}  // namespace memory_check_page
}  // namespace

void SetMemoryCheckStore(MemoryCheckStore store) {
  memory_check_page::g_store = store ? store : &memory_check_page::PlainStore;
}

XRT_GUEST_ROUTINE(sym::StartMemoryCheckPage, memory_check_page::StartMemoryCheckPage);
XRT_GUEST_ROUTINE(sym::MemoryCheckPage, memory_check_page::MemoryCheckPage);

}  // namespace orvane::module
