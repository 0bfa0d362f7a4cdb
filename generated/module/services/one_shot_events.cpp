// One-shot events: numbered flags that fire at most once each and are
// reported to the main image the first time they fire.

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/math/bcd.h"

namespace orvane::module {
namespace {

// The bitmaps hold 64 events, and the key table as many entries. The score
// routines of the first character's normal style and of the second
// character read the event data as a 256-entry table followed by two 32-byte
// bitmaps, for event numbers up to 255; the event service itself keeps
// 8-byte bitmaps in every module that has the events, and that holds here:
// every event those routines raise lies below 64.
constexpr uint32_t kMaximumEvents = 64;

uint8_t* Bits(const GuestContext& c, DataSymbol bitmap) { return HostOf(c.Address(bitmap)); }

// The events the table holds: the count, kept within the bitmaps.
uint32_t EventCount(const GuestContext& c) {
  return std::min<uint32_t>(Word(c, sym::OneShotCount), kMaximumEvents);
}

void SetUpOneShotEvents(GuestContext& c, uint32_t table, uint32_t bitmap, uint32_t count) {
  if (!table || !bitmap || !count) return;
  // A count beyond the bitmaps' 64 events is held at 64.
  count = std::min(count, kMaximumEvents);
  Word(c, sym::OneShotEnabled) = 1;
  Word(c, sym::OneShotCount) = count;
  std::memcpy(Bits(c, sym::OneShotDoneBits), HostOf(bitmap), (count + 7) / 8);
  ClearModuleState(c);
}

uint32_t SetOneShotEnabled(GuestContext& c, uint32_t enabled) {
  const uint32_t stored = Word(c, sym::OneShotCount) != 0 ? enabled : 0;
  Word(c, sym::OneShotEnabled) = stored;
  return stored;
}

}  // namespace

void SignalOneShotEvent(GuestContext& c, uint32_t event) {
  // Numbers beyond the bitmaps name no event.
  if (event >= kMaximumEvents) return;
  const uint8_t bit = static_cast<uint8_t>(1u << (event % 8));
  uint8_t& done = Bits(c, sym::OneShotDoneBits)[event / 8];
  if (done & bit) return;
  Word(c, sym::OneShotFiredCount) = Word(c, sym::OneShotFiredCount) + 1;
  done |= bit;
  Bits(c, sym::OneShotRunBits)[event / 8] |= bit;
  const RoutinePair callback = Pair(c, sym::HostCallbackB);
  if (callback.routine.get()) c.Call(callback.routine.get(), callback.argument.get(), event);
}

namespace {

void ArmOneShotEvent(GuestContext& c, uint32_t event) {
  if (Word(c, sym::OneShotEnabled) == 0 || event >= EventCount(c)) return;
  OneShotKey& key = OneShotKeys(c)[event];
  if (key.key.get() == 0) {
    SignalOneShotEvent(c, event);
  } else {
    key.armed = 1;
  }
}

void SignalKeyedEvents(GuestContext& c, uint32_t key) {
  // The count is read again after each event: a host callback may change it.
  for (uint32_t i = 0; i < EventCount(c); ++i) {
    OneShotKey& entry = OneShotKeys(c)[i];
    if (entry.armed.get() != 0 && entry.key.get() == key) {
      SignalOneShotEvent(c, i);
      entry.armed = 0;
    }
  }
}

}  // namespace

uint32_t ToBcd(GuestContext&, uint32_t value) { return BcdByte(value); }

namespace {

void ClearOneShotState(GuestContext& c) {
  if (const uint32_t n = EventCount(c)) {
    for (uint32_t i = 0; i < n; ++i) OneShotKeys(c)[i].armed = 0;
    std::memset(Bits(c, sym::OneShotRunBits), 0, (n + 7) / 8);
  }
  Word(c, sym::OneShotFiredCount) = 0;
}

// A module without one-shot events only restarts the fired count here.
void ResetOneShotFiredCount(GuestContext& c) { Word(c, sym::OneShotFiredCount) = 0; }

}  // namespace

void ClearModuleState(GuestContext& c) {
  RunVersion<ClearOneShotState, ResetOneShotFiredCount>(Build().start, c);
}

XRT_GUEST_ROUTINE(sym::ClearModuleState, ClearModuleState);
// A module without one-shot events has none of their routines.
ORVANE_ROUTINE_VERSIONS(sym::SetUpOneShotEvents, &BuildDescriptor::start, &SetUpOneShotEvents, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SetOneShotEnabled, &BuildDescriptor::start, &SetOneShotEnabled, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::ArmOneShotEvent, &BuildDescriptor::start, &ArmOneShotEvent, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SignalOneShotEvent, &BuildDescriptor::start, &SignalOneShotEvent, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SignalKeyedEvents, &BuildDescriptor::start, &SignalKeyedEvents, kNotBuilt);
XRT_GUEST_ROUTINE(sym::ToBcd, ToBcd);

}  // namespace orvane::module
