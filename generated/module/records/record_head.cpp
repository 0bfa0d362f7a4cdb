// The record head and body and their mirror in the exchange buffer: resets,
// the head's byte accessors, and the copies into and out of the buffer, whole
// or one halfword per call; and the third character's start display, whose
// frame step and end routine request and set the head's two latches.
#include "generated/module/records/record_head.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/input/play_words.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSignatureSize = 4;
constexpr uint32_t kSizeWord = 4;
constexpr uint32_t kPairFirst = 10, kPairSecond = 11;
constexpr uint32_t kMark = 12;
constexpr uint32_t kFlags = 7, kValues = 8;
constexpr uint32_t kBodySize = 480;
// In the buffer the body follows a head of this size.
constexpr uint32_t kExchangeHead = 28;
constexpr uint32_t kHalfwords = 256;

uint8_t* Head(const GuestContext& c) { return HostOf(c.Address(sym::RecordHead)); }
uint8_t* Flags(const GuestContext& c) { return Head(c) + Build().record_head_flags; }
uint8_t* Values(const GuestContext& c) { return Head(c) + Build().record_head_values; }
uint8_t* Body(const GuestContext& c) { return HostOf(c.Address(sym::RecordBody)); }
uint8_t* Exchange(const GuestContext& c) { return HostOf(c.Address(sym::RecordExchangeBuffer)); }

// Halfword `index` of the exchange buffer (wrapping within its 256).
uint8_t* ExchangeHalf(const GuestContext& c, uint32_t index) {
  return Exchange(c) + 2 * (index & (kHalfwords - 1));
}

void ResetRecordTransfer(GuestContext& c) {
  *RecordTransfer(c) = RecordTransferOffsets{};
  RecordTransferPhase(c) = 0;
}

void LoadDefaultArrays(GuestContext& c) {
  std::memcpy(Flags(c), HostOf(c.Address(sym::RecordHeadDefaultFlags)), kFlags);
  std::memcpy(Values(c), HostOf(c.Address(sym::RecordHeadDefaultValues)), kValues);
}

void ResetRecordHead(GuestContext& c) {
  const uint32_t size = Build().record_head_size;
  std::memset(Head(c), 0, size);
  std::memcpy(Head(c), HostOf(c.Address(sym::RecordHeadSignature)), kSignatureSize);
  *gp<be<uint32_t>>(c.Address(sym::RecordHead) + kSizeWord) = size;
  LoadDefaultArrays(c);
  c.Call(sym::CopyStageParams);
  c.Call(sym::StartStageParams);
  ResetRecordTransfer(c);
  Head(c)[kMark] = 1;
}

void ResetRecordHeadArrays(GuestContext& c) {
  LoadDefaultArrays(c);
  c.Call(sym::CopyStageParams);
}

// The third character's head: its arrays lie a byte later, making room for
// a second latch (+13) beside the mark (+12, its first latch); byte +8 holds
// 31 and the three bytes after it are clear. Both latches only ever go from
// 0 to 1; the second one's first setting snapshots the head.
constexpr uint32_t kAmbrelStyleByte = 8;
constexpr uint8_t kAmbrelStyleValue = 31;
constexpr uint32_t kAmbrelLatchB = 13;

void MarkAmbrelHead(const GuestContext& c) {
  uint8_t* head = Head(c);
  head[kAmbrelStyleByte] = kAmbrelStyleValue;
  std::memset(head + kAmbrelStyleByte + 1, 0, 3);
  head[kMark] = 1;
}

void AmbrelResetInfoBlock(GuestContext& c) {
  const uint32_t size = Build().record_head_size;
  std::memset(Head(c), 0, size);
  std::memcpy(Head(c), HostOf(c.Address(sym::RecordHeadSignature)), kSignatureSize);
  *gp<be<uint32_t>>(c.Address(sym::RecordHead) + kSizeWord) = size;
  LoadDefaultArrays(c);
  MarkAmbrelHead(c);
  c.Call(sym::CopyStageParams);
  c.Call(sym::StartStageParams);
  ResetRecordTransfer(c);
  Head(c)[kMark] = 1;
}

void AmbrelLoadStageTexts(GuestContext& c) {
  LoadDefaultArrays(c);
  MarkAmbrelHead(c);
  c.Call(sym::CopyStageParams);
}

void SetInfoLatchA(GuestContext& c) {
  if (Head(c)[kMark] == 0) Head(c)[kMark] = 1;
}

void SetInfoLatchB(GuestContext& c) {
  if (Head(c)[kAmbrelLatchB] != 0) return;
  Head(c)[kAmbrelLatchB] = 1;
  c.Call(sym::SnapshotInfoBlock);
}

// The start display's work record (the large picture shown as a stage
// starts; the fields its frame step and end routine use). Besides its fade,
// it carries the display's requests for the first latch and, once the player
// has entered the button sequence, for the second.
struct StartDisplayRecord {
  be<uint32_t> faded_in;  // 0 while fading in
  uint8_t owned_4[14];
  be<uint16_t> level_a;  // 0 to 255
  be<uint16_t> level_b;
  uint8_t owned_22[10];
  be<uint32_t> full_level;  // 255 once faded in
  be<uint32_t> fading;      // 1 on every fading frame
  uint8_t owned_40[10];
  be<uint16_t> latch_a_request;
  be<uint16_t> sequence_step;    // presses of the sequence matched so far, 0 to 12
  be<uint16_t> latch_b_request;  // the sequence was entered
  uint8_t owned_56[17912];
  be<uint32_t> full_level_b;  // 255 once faded in
  uint8_t owned_17972[4];
  be<uint32_t> faded_256;         // 256 once faded in
  be<int32_t> after_fade_frames;  // counts from the fade-in's end up to 128
  be<uint32_t> after_fade_word;   // cleared when the count reaches 128
};
XRT_CHECK_OFFSET(StartDisplayRecord, level_a, 18);
XRT_CHECK_OFFSET(StartDisplayRecord, level_b, 20);
XRT_CHECK_OFFSET(StartDisplayRecord, full_level, 32);
XRT_CHECK_OFFSET(StartDisplayRecord, fading, 36);
XRT_CHECK_OFFSET(StartDisplayRecord, latch_a_request, 50);
XRT_CHECK_OFFSET(StartDisplayRecord, sequence_step, 52);
XRT_CHECK_OFFSET(StartDisplayRecord, latch_b_request, 54);
XRT_CHECK_OFFSET(StartDisplayRecord, full_level_b, 17968);
XRT_CHECK_OFFSET(StartDisplayRecord, faded_256, 17976);
XRT_CHECK_OFFSET(StartDisplayRecord, after_fade_frames, 17980);
XRT_CHECK_OFFSET(StartDisplayRecord, after_fade_word, 17984);
XRT_CHECK_SIZE(StartDisplayRecord, 17988);

constexpr uint32_t kFadeStep = 8, kFullLevel = 255, kFaded256 = 256;
constexpr int32_t kAfterFadeFrames = 128;
// The sequence table's twelve button masks; every press must come while the
// first pad holds Back.
constexpr uint32_t kSequenceLength = 12;
constexpr uint32_t kSequenceHoldButton = kPadBack;
constexpr uint32_t kSequenceSound[4] = {5, 241, 105, 254};


// Returns true once the picture is fully faded in (on that very frame too).
bool FadeIn(StartDisplayRecord& d) {
  d.fading = 1;
  d.level_a = std::min<uint32_t>(d.level_a.get() + kFadeStep, kFullLevel);
  const uint32_t level_b = d.level_b.get() + kFadeStep;
  if (level_b < kFullLevel) {
    d.level_b = static_cast<uint16_t>(level_b);
    return false;
  }
  d.full_level = kFullLevel;
  d.full_level_b = kFullLevel;
  d.level_b = kFullLevel;
  d.level_a = kFullLevel;
  d.faded_256 = kFaded256;
  d.faded_in = 1;
  return true;
}

void CountAfterFade(StartDisplayRecord& d) {
  if (d.after_fade_frames.get() == kAfterFadeFrames) return;
  d.after_fade_frames = AddWrap(d.after_fade_frames.get(), 1);
  if (d.after_fade_frames.get() == kAfterFadeFrames) d.after_fade_word = 0;
}

// The button sequence, entered with Back held on the first pad.
void WatchSequence(GuestContext& c, StartDisplayRecord& d) {
  uint32_t step = d.sequence_step.get();
  const bool done = StepButtonSequence(c, sym::StartDisplaySequence, kSequenceLength, 0, kSequenceHoldButton, step);
  d.sequence_step = static_cast<uint16_t>(step);
  if (!done) return;
  d.latch_b_request = 1;
  c.Call(sym::PushSoundCommand, kSequenceSound[0], kSequenceSound[1], kSequenceSound[2], kSequenceSound[3]);
}

}  // namespace

// The start display's frame: fade in, then count the frames after it; ask
// for the first latch while it is clear and watch the button sequence while
// the second is; then draw the picture.
void AmbrelStartDisplayStep(GuestContext& c, uint32_t owner) {
  const gp<EventNode> node(FindEventNode(c, owner));
  // A display no longer listed, or listed without its record, has nothing
  // to step.
  if (!node) return;
  const gp<StartDisplayRecord> record(node->argument.get());
  if (!record) return;
  StartDisplayRecord& d = *record;

  // The count after the fade starts on the frame the fade ends.
  const bool faded = d.faded_in.get() != 0 || FadeIn(d);
  if (faded) CountAfterFade(d);

  if (Head(c)[kMark] == 0) d.latch_a_request = 1;
  if (Head(c)[kAmbrelLatchB] == 0) WatchSequence(c, d);

  c.Call(sym::DrawStartDisplayB, record.address());
  c.Call(sym::DrawStartDisplayA, record.address());
  c.Call(sym::DrawStartDisplayC, record.address());
}

// As the start display ends: the latches it requested are set, copied into
// the mode block, and the display's record is freed.
void AmbrelCommitStartLatches(GuestContext& c, uint32_t, uint32_t record) {
  const StartDisplayRecord& d = *gp<StartDisplayRecord>(record);
  if (d.latch_a_request.get() != 0) {
    SetInfoLatchA(c);
    RankingThirdCategoryWord(c) = Head(c)[kMark];
  }
  if (d.latch_b_request.get() != 0) {
    SetInfoLatchB(c);
    AmbrelModeBlock::Current(c)->latch_b_copy = Head(c)[kAmbrelLatchB];
  }
  c.Call(sym::FreePhysicalBlock, record);
}

namespace {

uint32_t RecordHeadIsDefault(GuestContext& c, uint32_t skip_third) {
  const bool skips = Build().default_test_may_skip_3 && skip_third != 0;
  const uint8_t* defaults = HostOf(c.Address(sym::RecordHeadDefaultValues));
  for (uint32_t i = 0; i < kValues; ++i) {
    if (skips && i == 3) continue;
    if (Values(c)[i] != defaults[i]) return 0;
  }
  return 1;
}

void ClearRecordHeadLastFlag(GuestContext& c) { Flags(c)[kFlags - 1] = 0; }

void LoadRecordHeadFromParams(GuestContext& c) {
  const uint8_t* p = HostOf(c.Address(sym::PlayRecord) + offsetof(PlayRecord, header));
  uint8_t* values = Values(c);
  values[1] = p[1];
  values[2] = p[2];
  values[3] = p[3];
  values[4] = static_cast<uint8_t>(p[4] + 1);
  values[6] = p[5];
  values[7] = p[6];
  Flags(c)[2] = p[7];
  Flags(c)[6] = p[8];
}

void MarkRecordHeadOnce(GuestContext& c) {
  if (Head(c)[kMark] != 0) return;
  Head(c)[kMark] = 1;
  std::memcpy(Exchange(c) + kMark, Head(c) + kMark, 2);
}

void SetRecordHeadPair(GuestContext& c, uint32_t a, uint32_t b) {
  Head(c)[kPairFirst] = static_cast<uint8_t>(a);
  Head(c)[kPairSecond] = static_cast<uint8_t>(b);
}

void ApplyRecordHeadPair(GuestContext& c, uint32_t address) {
  *HostOf(c.Address(sym::RecordPairByte)) = Head(c)[kPairFirst];
  *HostOf(address) = Head(c)[kPairSecond];
}

// Byte `index` of the array at `array` in the head. The indices are the
// callers' own (0..6 and 0..7) and go unchecked: one past the flags is the
// first value. Only an index that would leave the head altogether names no
// byte (null): the accessors then write nothing and read 0.
uint8_t* HeadArrayByte(const GuestContext& c, uint32_t array, uint32_t index) {
  if (index >= Build().record_head_size - array) return nullptr;
  return Head(c) + array + index;
}

void SetRecordHeadFlag(GuestContext& c, uint32_t index, uint32_t value) {
  if (uint8_t* b = HeadArrayByte(c, Build().record_head_flags, index)) *b = static_cast<uint8_t>(value);
}
uint32_t GetRecordHeadFlag(GuestContext& c, uint32_t index) {
  const uint8_t* b = HeadArrayByte(c, Build().record_head_flags, index);
  return b ? *b : 0;
}
void SetRecordHeadValue(GuestContext& c, uint32_t index, uint32_t value) {
  if (uint8_t* b = HeadArrayByte(c, Build().record_head_values, index)) *b = static_cast<uint8_t>(value);
}
uint32_t GetRecordHeadValue(GuestContext& c, uint32_t index) {
  const uint8_t* b = HeadArrayByte(c, Build().record_head_values, index);
  return b ? *b : 0;
}

void CopyRecordHeadOut(GuestContext& c) { std::memcpy(Exchange(c), Head(c), kExchangeHead); }
void CopyRecordBodyOut(GuestContext& c) {
  std::memcpy(Exchange(c) + kExchangeHead, Body(c), kBodySize);
}
void CopyRecordBodyIn(GuestContext& c) {
  std::memcpy(Body(c), Exchange(c) + kExchangeHead, kBodySize);
}

uint32_t CopyToRecordExchange(GuestContext& c, uint32_t source, uint32_t offset, uint32_t count) {
  const uint32_t halfwords = (count & 0xFFFF) / 2;
  const uint32_t first = (offset >> 1) + kExchangeHead / 2;
  for (uint32_t i = 0; i < halfwords; ++i) {
    std::memcpy(ExchangeHalf(c, first + i), HostOf(source), 2);
    source += 2;
  }
  return source;
}

uint32_t RecordExchangeSizeBad(GuestContext& c) {
  return gp<be<uint32_t>>(c.Address(sym::RecordExchangeBuffer) + kSizeWord)->get() != kExchangeHead
             ? 1
             : 0;
}

// One halfword of the head, then of the body, between the record and the
// buffer; 0 after the body's last.
template <bool kOut>
uint32_t StreamRecord(GuestContext& c, gp<be<uint32_t>> progress) {
  RecordTransferOffsets& t = *RecordTransfer(c);
  be<uint32_t>& phase = RecordTransferPhase(c);
  const uint32_t a = t.body_offset, b = t.head_offset;
  *progress = a + b;
  const auto move = [&](uint8_t* record, uint8_t* buffer) {
    if (kOut) {
      std::memcpy(buffer, record, 2);
    } else {
      std::memcpy(record, buffer, 2);
    }
  };
  switch (phase.get()) {
    case 0:
      // The offsets are ours, kept within the head and the body.
      move(Head(c) + b % kExchangeHead, ExchangeHalf(c, b / 2));
      t.head_offset = b + 2;
      if (b + 2 >= kExchangeHead) phase = 1;
      return 1;
    case 1:
      move(Body(c) + a % kBodySize, ExchangeHalf(c, a / 2 + kExchangeHead / 2));
      t.body_offset = a + 2;
      return a + 2 < kBodySize ? 1 : 0;
    default:
      return 1;
  }
}

}  // namespace

uint32_t GetRecordHeadMark(GuestContext& c) { return Head(c)[kMark]; }

uint32_t RecordBodyMirror(const GuestContext& c) {
  return c.Address(sym::RecordExchangeBuffer) + kExchangeHead;
}

gp<RecordTransferOffsets> RecordTransfer(const GuestContext& c) {
  return c.Data<RecordTransferOffsets>(sym::RecordTransferState);
}
be<uint32_t>& RecordTransferPhase(const GuestContext& c) { return Word(c, sym::RecordTransferPhase); }

// The third character's modules reset and refill their own head and have
// its two latch setters.
ORVANE_ROUTINE_VERSIONS(sym::ResetRecordHead, &BuildDescriptor::ambrel_mode_routines, &ResetRecordHead,
                        &AmbrelResetInfoBlock);
ORVANE_ROUTINE_VERSIONS(sym::ResetRecordHeadArrays, &BuildDescriptor::ambrel_mode_routines, &ResetRecordHeadArrays,
                        &AmbrelLoadStageTexts);
ORVANE_ROUTINE_VERSIONS(sym::SetInfoLatchA, &BuildDescriptor::ambrel_mode_routines, kNotBuilt, &SetInfoLatchA);
ORVANE_ROUTINE_VERSIONS(sym::SetInfoLatchB, &BuildDescriptor::ambrel_mode_routines, kNotBuilt, &SetInfoLatchB);
XRT_GUEST_ROUTINE(sym::RecordHeadIsDefault, RecordHeadIsDefault);
XRT_GUEST_ROUTINE(sym::ClearRecordHeadLastFlag, ClearRecordHeadLastFlag);
XRT_GUEST_ROUTINE(sym::LoadRecordHeadFromParams, LoadRecordHeadFromParams);
XRT_GUEST_ROUTINE(sym::MarkRecordHeadOnce, MarkRecordHeadOnce);
XRT_GUEST_ROUTINE(sym::GetRecordHeadMark, GetRecordHeadMark);
XRT_GUEST_ROUTINE(sym::SetRecordHeadPair, SetRecordHeadPair);
XRT_GUEST_ROUTINE(sym::ApplyRecordHeadPair, ApplyRecordHeadPair);
XRT_GUEST_ROUTINE(sym::SetRecordHeadFlag, SetRecordHeadFlag);
XRT_GUEST_ROUTINE(sym::GetRecordHeadFlag, GetRecordHeadFlag);
XRT_GUEST_ROUTINE(sym::SetRecordHeadValue, SetRecordHeadValue);
XRT_GUEST_ROUTINE(sym::GetRecordHeadValue, GetRecordHeadValue);
XRT_GUEST_ROUTINE(sym::CopyRecordBodyOut, CopyRecordBodyOut);
XRT_GUEST_ROUTINE(sym::ResetRecordTransfer, ResetRecordTransfer);
// The libraries that copy the head and a longer body into one block of
// their own have none of the exchange buffer's routines.
ORVANE_ROUTINE_VERSIONS(sym::CopyRecordHeadOut, &BuildDescriptor::record_exchange, &CopyRecordHeadOut, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::CopyRecordBodyIn, &BuildDescriptor::record_exchange, &CopyRecordBodyIn, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::CopyToRecordExchange, &BuildDescriptor::record_exchange, &CopyToRecordExchange,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::RecordExchangeSizeBad, &BuildDescriptor::record_exchange, &RecordExchangeSizeBad,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StreamRecordOut, &BuildDescriptor::record_exchange, &StreamRecord<true>, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StreamRecordIn, &BuildDescriptor::record_exchange, &StreamRecord<false>, kNotBuilt);

}  // namespace orvane::module
