// Composite unit D's part bursts: the debris bursts of the composites, with
// the piece keeping the descriptor's whole value word and the effects from
// the particle pool.
#include "generated/module/composites/c3d.h"

namespace orvane::module {
namespace {

// A target link is a part link without its first two words.
gp<PartLink> Composite3DBurstLink(gp<RequestPair> pair) {
  // Moves the pointer back so that the pair's first word lies on `enabled` and its value on
  // `words`; the assertion keeps the two layouts in step. With `enabled` at offset 8, a pair at
  // 0x1000 becomes a link at 0xFF8. Fields before `enabled` lie outside the pair and must not be
  // touched through the result. A null pair would not stay null.
  static_assert(offsetof(PartLink, words) - offsetof(PartLink, enabled) == offsetof(RequestPair, value));
  return gp<PartLink>(pair.address() - offsetof(PartLink, enabled));
}

constexpr DebrisBurstStyle kComposite3DLinked{.linking = BurstLinking::kWhenEnabled,
                                              .slowing_sparks = false,
                                              .small_effects = sym::SpawnPooledEffect,
                                              .whole_value = true};
// Differs from the first linked style only in its slowing sparks.
constexpr DebrisBurstStyle kComposite3DLinkedB{.linking = BurstLinking::kWhenEnabled,
                                               .slowing_sparks = true,
                                               .small_effects = sym::SpawnPooledEffect,
                                               .whole_value = true};
constexpr DebrisBurstStyle kComposite3DUnlinked{.linking = BurstLinking::kNever,
                                                .slowing_sparks = false,
                                                .small_effects = sym::SpawnPooledEffect,
                                                .whole_value = true};

}  // namespace

// The defeat throws its linked bursts through this one, using link 1 of the work area.
void Composite3DLinkedBurst(GuestContext& c, uint32_t work, gp<RequestPair> link, gp<DebrisEntry> table, int32_t count,
                            gp<BurstPosition> base, int32_t kind, uint32_t tag) {
  ThrowDebrisBurst(c, work, Composite3DBurstLink(link), table, count, base, kind, tag, kComposite3DLinked);
}

// The break uses this variant with link 0.
void Composite3DLinkedBurstB(GuestContext& c, uint32_t work, gp<RequestPair> link, gp<DebrisEntry> table, int32_t count,
                             gp<BurstPosition> base, int32_t kind, uint32_t tag) {
  ThrowDebrisBurst(c, work, Composite3DBurstLink(link), table, count, base, kind, tag, kComposite3DLinkedB);
}

void Composite3DBurst(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> base, int32_t kind,
                      uint32_t tag) {
  // With linking set to never, there is no work area or link to give, so both are zero. The null
  // link is built directly, because the pair conversion would turn it into a nonzero address.
  ThrowDebrisBurst(c, 0, gp<PartLink>(0), table, count, base, kind, tag, kComposite3DUnlinked);
}

XRT_GUEST_ROUTINE(sym::Composite3DLinkedBurst, Composite3DLinkedBurst);
XRT_GUEST_ROUTINE(sym::Composite3DLinkedBurstB, Composite3DLinkedBurstB);
XRT_GUEST_ROUTINE(sym::Composite3DBurst, Composite3DBurst);

}  // namespace orvane::module
