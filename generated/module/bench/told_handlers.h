#pragma once
// The probe handlers of the collision benchmarks: what each handler was told
// (whom, the kind and the value of its report), recorded on the guest and the
// host side alike, and the check that one pass of each side told the
// handlers the same, decided once.

#include <cstdint>
#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module::bench {

struct Told {
  uint32_t context, kind, value;
  bool operator==(const Told&) const = default;
};

// Where the running side records; null while neither side's first pass runs.
inline std::vector<Told>* g_told = nullptr;

inline void RecordTold(uint32_t context, uint32_t kind, uint32_t value) {
  if (g_told) g_told->push_back({context, kind, value});
}

// The guest handler: r3 the report, r5 the handler's context; answers 1.
inline void RecordingGuestHandler(PPCContext& ctx, uint8_t*) {
  if (g_told) {
    const gp<HitReport> report(static_cast<uint32_t>(ctx.r3));
    RecordTold(static_cast<uint32_t>(ctx.r5), report->kind, report->value);
  }
  ctx.r3 = 1;
}

// Whether the two sides' first passes, the guest side first, told their
// handlers the same non-empty list.
template <class Guest, class Host>
bool HandlersToldAlike() {
  static const bool agree = [] {
    std::vector<Told> guest, host;
    g_told = &guest;
    xrt::testkit::TheSide<Guest>().Run();
    g_told = &host;
    xrt::testkit::TheSide<Host>().Run();
    g_told = nullptr;
    return !guest.empty() && guest == host;
  }();
  return agree;
}

}  // namespace orvane::module::bench
