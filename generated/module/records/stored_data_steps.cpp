// The stored-data check and its transfer steps in the modules that keep no
// second copy of the stored image: each transfer assembles the header and
// the body in a passing physical block and gives it back at once, so a
// write leaves no trace, a read yields zeros, and the check never finds
// valid stored data (it always ends in a write of the defaults). The steps
// still move two bytes a call, so the stage that runs them keeps its pace.

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/module_image.h"
#include "generated/module/records/record_head.h"
#include "generated/module/records/stored_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace stored_data_steps {

using xrt::kit::AddWrap;

constexpr uint32_t kStoredBodyBytes = 630;
constexpr uint32_t kImageAlignment = 256;
constexpr uint32_t kCursorStep = 2;
constexpr uint32_t kSignatureBytes = 4;
constexpr int32_t kSignatureDelay = 4;

enum CheckState : int32_t { kCheckStart, kCheckWrite, kCheckRead, kCheckDone, kCheckWritten };
enum Phase : uint32_t { kHeaderPhase, kBodyPhase };

// The stage routine's work area as the check uses it.
struct StoredCheckRecord {
  uint8_t stage_owned_0[12];
  be<int32_t> state;
  uint8_t stage_owned_16[36];
  be<int32_t> position;
  uint8_t signature[kSignatureBytes];
};
XRT_CHECK_OFFSET(StoredCheckRecord, state, 12);
XRT_CHECK_OFFSET(StoredCheckRecord, position, 52);
XRT_CHECK_OFFSET(StoredCheckRecord, signature, 56);

uint32_t HeaderBytes() { return Build().stored_header_bytes; }
uint8_t* Host(uint32_t address) { return gp<uint8_t>(address).get(); }
uint32_t Header() { return ThisImage().Address(sym::StoredHeader); }
// The body is the build's stored ranking table, as the base build's record
// body is its own.
uint32_t Body() { return ThisImage().Address(sym::StoredBody); }
// The steps move the image by the record head's transfer words.
be<uint32_t>& HeaderCursor(GuestContext& c) { return RecordTransfer(c)->head_offset; }
be<uint32_t>& BodyCursor(GuestContext& c) { return RecordTransfer(c)->body_offset; }
be<uint32_t>& Phase(GuestContext& c) { return RecordTransferPhase(c); }

// A passing block for the image: header first, the body behind it. 0 when
// the physical memory could not be had; the callers then copy nothing.
uint32_t TakeImage(GuestContext& c) {
  return c.Call<uint32_t>(sym::AllocPhysicalBlock, HeaderBytes() + kStoredBodyBytes, kImageAlignment);
}

void AssembleImage(uint32_t image) {
  std::memcpy(Host(image), Host(Header()), HeaderBytes());
  std::memcpy(Host(image + HeaderBytes()), Host(Body()), kStoredBodyBytes);
}

// The body of a cleared image over the live body.
void ReadBodyFrom(uint32_t image) {
  std::memset(Host(image), 0, HeaderBytes() + kStoredBodyBytes);
  std::memcpy(Host(Body()), Host(image + HeaderBytes()), kStoredBodyBytes);
}

void WritePosition(GuestContext& c, gp<be<int32_t>> position) {
  position.get()->set(static_cast<int32_t>(HeaderCursor(c).get() + BodyCursor(c).get()));
}

void LoadStoredBody(GuestContext& c) {
  const uint32_t image = TakeImage(c);
  if (image == 0) return;
  std::memset(Host(image), 0, HeaderBytes() + kStoredBodyBytes);
  std::memcpy(Host(image), Host(Header()), HeaderBytes());
  std::memcpy(Host(Body()), Host(image + HeaderBytes()), kStoredBodyBytes);
  c.Call(sym::FreePhysicalBlock, image);
}

void WriteStoredBytes(GuestContext& c, uint32_t source, uint32_t offset, uint32_t count) {
  const uint32_t image = TakeImage(c);
  if (image == 0) return;
  AssembleImage(image);
  // The bytes land inside the body only: an offset past it writes nothing,
  // a count past its end is cut at the end.
  if (offset < kStoredBodyBytes) {
    const uint32_t n = std::min(count, kStoredBodyBytes - offset);
    std::memcpy(Host(image + HeaderBytes() + offset), Host(source), n);
  }
  c.Call(sym::FreePhysicalBlock, image);
}

uint32_t StoredDataWriteStep(GuestContext& c, gp<be<int32_t>> position) {
  WritePosition(c, position);
  if (Phase(c).get() == kHeaderPhase) {
    HeaderCursor(c) = HeaderCursor(c).get() + kCursorStep;
    if (HeaderCursor(c).get() >= HeaderBytes()) Phase(c) = kBodyPhase;
    return 1;
  }
  if (Phase(c).get() != kBodyPhase) return 1;
  BodyCursor(c) = BodyCursor(c).get() + kCursorStep;
  if (BodyCursor(c).get() < kStoredBodyBytes) return 1;
  PassStoredImage(c);
  BodyCursor(c) = kStoredBodyBytes;
  return 0;
}

uint32_t StoredDataReadStep(GuestContext& c, gp<be<int32_t>> position) {
  WritePosition(c, position);
  if (Phase(c).get() == kHeaderPhase) {
    HeaderCursor(c) = HeaderCursor(c).get() + kCursorStep;
    if (HeaderCursor(c).get() >= HeaderBytes()) {
      std::memset(Host(Header()), 0, HeaderBytes());
      Phase(c) = kBodyPhase;
    }
    return 1;
  }
  if (Phase(c).get() != kBodyPhase) return 1;
  BodyCursor(c) = BodyCursor(c).get() + kCursorStep;
  if (BodyCursor(c).get() < kStoredBodyBytes) return 1;
  const uint32_t image = TakeImage(c);
  if (image != 0) ReadBodyFrom(image);
  BodyCursor(c) = kStoredBodyBytes;
  if (image != 0) c.Call(sym::FreePhysicalBlock, image);
  return 0;
}

}  // namespace stored_data_steps
}  // namespace

uint32_t RunStoredDataCheck(GuestContext& c, uint32_t record_address) {
  using namespace stored_data_steps;
  StoredCheckRecord& r = *gp<StoredCheckRecord>(record_address);
  const gp<be<int32_t>> position(record_address + static_cast<uint32_t>(offsetof(StoredCheckRecord, position)));
  switch (r.state.get()) {
    case kCheckStart: {
      r.position = AddWrap(r.position.get(), kCursorStep);
      if (r.position.get() < kSignatureDelay) break;
      // Nothing is kept to read: the signature and the header come back
      // cleared, so the check always asks for the defaults.
      std::memset(r.signature, 0, kSignatureBytes);
      r.position = 0;
      if (std::memcmp(r.signature, Host(ThisImage().Address(sym::StoredSignature)), kSignatureBytes) != 0) {
        r.state = kCheckWrite;
      }
      const uint32_t read_length = 0;
      if (read_length != HeaderBytes()) r.state = kCheckWrite;
      // Both players holding the reset combination asks for the defaults as well.
      bool held = true;
      for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t mask = Word(c, sym::StoredResetInputMasks, k).get();
        held = held && (Pad(c, k).held.get() & mask) == mask;
      }
      if (held) r.state = kCheckWrite;
      if (r.state.get() == kCheckWrite) {
        c.Call(sym::InitStoredDefaults);
      } else {
        r.state = kCheckRead;
        HeaderCursor(c) = 0;
        BodyCursor(c) = 0;
        Phase(c) = kHeaderPhase;
      }
      break;
    }
    case kCheckWrite:
      while (StoredDataWriteStep(c, position) != 0) {
      }
      r.state = kCheckWritten;
      break;
    case kCheckRead:
      while (StoredDataReadStep(c, position) != 0) {
      }
      r.state = kCheckDone;
      c.Call(sym::CopyStageParams);
      break;
    default:
      break;
  }
  return r.state.get() < kCheckDone ? 1 : 0;
}

void PassStoredImage(GuestContext& c) {
  using namespace stored_data_steps;
  if (const uint32_t image = TakeImage(c); image != 0) {
    AssembleImage(image);
    c.Call(sym::FreePhysicalBlock, image);
  }
}

#define ORVANE_STORED_DATA_ROUTINE(name)                                                   \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::stored_data_steps, kNotBuilt, \
                          &stored_data_steps::name)
ORVANE_STORED_DATA_ROUTINE(StoredDataWriteStep);
ORVANE_STORED_DATA_ROUTINE(StoredDataReadStep);
ORVANE_STORED_DATA_ROUTINE(LoadStoredBody);
ORVANE_STORED_DATA_ROUTINE(WriteStoredBytes);
#undef ORVANE_STORED_DATA_ROUTINE
// The third character's latch B takes one store of the image when it is
// first set.
ORVANE_ROUTINE_VERSIONS(sym::SnapshotInfoBlock, &BuildDescriptor::ambrel_unit_variants, kNotBuilt, &PassStoredImage);

}  // namespace orvane::module
