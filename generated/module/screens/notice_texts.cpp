// The module's fixed notice line: queued every frame, or blinking in 16-frame
// spans after an event routine that clears the notice flags and turns its
// own event entry into the blinking routine.
#include <cstring>

#include "generated/module/screens/page_nodes.h"

namespace orvane::module {
namespace {
namespace notice_texts {

constexpr int32_t kNoticeX = 0, kNoticeY = 232;
constexpr uint32_t kNoticeLayer = 250;
constexpr uint32_t kBlinkBit = 16;
constexpr size_t kNoticeFlagBytes = 8;

void DrawFixedNotice(GuestContext& c) {
  c.Call(sym::QueueDebugText, kNoticeX, kNoticeY, kNoticeLayer, c.Address(sym::NoticeText));
}

void DrawBlinkingNotice(GuestContext& c) {
  if ((Word(c, sym::StageFrameCounter).get() & kBlinkBit) == 0) DrawFixedNotice(c);
}

// Without an entry of its id it only clears the flags, and runs again in the
// next frame.
void StartBlinkingNotice(GuestContext& c, uint32_t id) {
  std::memset(c.Data<uint8_t>(sym::NoticeFlagBytes).get(), 0, kNoticeFlagBytes);
  if (const gp<EventNode> node = FindPageNode(c, id); node) node->routine = c.Address(sym::DrawBlinkingNotice);
}

}  // namespace notice_texts
}  // namespace

XRT_GUEST_ROUTINE(sym::DrawFixedNotice, notice_texts::DrawFixedNotice);
XRT_GUEST_ROUTINE(sym::DrawBlinkingNotice, notice_texts::DrawBlinkingNotice);
XRT_GUEST_ROUTINE(sym::StartBlinkingNotice, notice_texts::StartBlinkingNotice);

}  // namespace orvane::module
