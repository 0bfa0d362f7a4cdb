// System time, the performance counter and calendar fields.

#include "xrt/kernel/clock.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/time_fields.h"

namespace xrt::kernel::exports {
namespace {

// The guest TIME_FIELDS record: eight 16-bit fields in TimeFields order.
TimeFields LoadTimeFields(uint8_t* base, uint32_t address) {
  // The guest's record is big-endian, so LoadBE swaps each field as needed. Field i sits at byte
  // offset i * 2, which puts the weekday, field 7, at +14.
  auto field = [&](uint32_t i) { return LoadBE<int16_t>(base, address + i * 2); };
  return TimeFields{field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)};
}

// The array must keep the order that LoadTimeFields reads, or a record written here would read
// back with its fields exchanged. The eight stores cover 16 bytes of guest memory.
void StoreTimeFields(uint8_t* base, uint32_t address, const TimeFields& f) {
  const int16_t fields[] = {f.year,   f.month,  f.day,          f.hour,
                            f.minute, f.second, f.milliseconds, f.weekday};
  for (uint32_t i = 0; i < 8; ++i) StoreBE<int16_t>(base, address + i * 2, fields[i]);
}

// KeQuerySystemTime(time out)
void KeQuerySystemTime(PPCContext& ctx, uint8_t* base) {
  StoreIf<uint64_t>(base, Arg(ctx, base, 0), QuerySystemTime());
}

// KeQueryPerformanceFrequency() -> counts per second
void KeQueryPerformanceFrequency(PPCContext& ctx, uint8_t*) {
  Return(ctx, QueryPerformanceFrequency());
}

// RtlTimeToTimeFields(time, fields out)
void RtlTimeToTimeFields(PPCContext& ctx, uint8_t* base) {
  const uint32_t time = Arg(ctx, base, 0);
  const uint32_t fields = Arg(ctx, base, 1);
  // With either address null nothing is read or written, and the guest gets no error, as this call
  // has no result.
  if (!time || !fields) return;
  StoreTimeFields(base, fields, TimeToTimeFields(LoadBE<uint64_t>(base, time)));
}

// RtlTimeFieldsToTime(fields, time out) -> BOOLEAN
void RtlTimeFieldsToTime(PPCContext& ctx, uint8_t* base) {
  const uint32_t fields = Arg(ctx, base, 0);
  const uint32_t time = Arg(ctx, base, 1);
  // A null record takes the same failure path as fields that TimeFieldsToTime turns down: both
  // leave the value empty.
  const std::optional<uint64_t> value =
      fields ? TimeFieldsToTime(LoadTimeFields(base, fields)) : std::nullopt;
  // On failure the guest sees 0 and its time word stays as it was. A null output address fails
  // too, even when the fields convert.
  if (!value || !time) return Return(ctx, 0);
  StoreBE<uint64_t>(base, time, *value);
  Return(ctx, 1);
}

const Export kTimeExports[] = {
    {"KeQuerySystemTime", &KeQuerySystemTime},
    {"KeQueryPerformanceFrequency", &KeQueryPerformanceFrequency},
    {"RtlTimeToTimeFields", &RtlTimeToTimeFields},
    {"RtlTimeFieldsToTime", &RtlTimeFieldsToTime},
};

}  // namespace

void RegisterTimeExports() { RegisterAll(kTimeExports); }

}  // namespace xrt::kernel::exports
