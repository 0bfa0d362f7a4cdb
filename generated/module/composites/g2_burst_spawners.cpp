// The bursts that G2A and G2C throw when a phase begins, when a countdown
// runs out and when they are destroyed: per table entry a light object at
// the entry's offset flying out of the entry's direction, a scatter record
// near the burst's position in any direction, and the entry's particles.
//
// The link block (mode, then the four link words) ties each entry's record
// to the owner's target when its mode is 1. The owner pointer is the
// caller's work area, whose first word is the owning object.

#include "generated/module/composites/composite_debris.h"

namespace orvane::module {
namespace {
namespace g2_bursts {

constexpr int32_t kG2FixedBurstEntries = 12;

// The link block lies where a link record keeps its enabled word.
gp<PartLink> G2ABurstLink(uint32_t block) { return gp<PartLink>(block - offsetof(PartLink, enabled)); }

void G2ThrowBurst(GuestContext& c, uint32_t owner_pointer, uint32_t link, uint32_t table, int32_t count,
                  gp<BurstPosition> at, int32_t order, int32_t layer, BurstLinking linking, bool marked_scatter) {
  DebrisBurstStyle style{linking, marked_scatter};
  style.links_sparks = false;
  style.small_effects = sym::SpawnPooledEffect;
  ThrowDebrisBurst(c, owner_pointer, G2ABurstLink(link), gp<DebrisEntry>(table), count, at, order,
                   static_cast<uint32_t>(layer), style);
}

void G2ThrowFixedBurst(GuestContext& c, DataSymbol table, gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowBurst(c, 0, 0, c.Address(table), kG2FixedBurstEntries, at, order, layer, BurstLinking::kNever, false);
}

void G2ASpawnBurstFixed(GuestContext& c, gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowFixedBurst(c, sym::G2ABurstTable, at, order, layer);
}

void G2CSpawnBurstFixed(GuestContext& c, gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowFixedBurst(c, sym::G2CBurstTable, at, order, layer);
}

// G2A's and G2C's linked burst (one routine at both addresses): it follows
// the owner pointer and the owner's target word only when both are there.
void G2SpawnMarkedBurst(GuestContext& c, uint32_t owner_pointer, uint32_t link, uint32_t table, int32_t count,
                        gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowBurst(c, owner_pointer, link, table, count, at, order, layer, BurstLinking::kOwnerTarget, true);
}

void G2ASpawnBurstB(GuestContext& c, uint32_t owner_pointer, uint32_t link, uint32_t table, int32_t count,
                    gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowBurst(c, owner_pointer, link, table, count, at, order, layer, BurstLinking::kWithWorkArea, false);
}

// G2C's unmarked burst also follows the owner pointer only when it is there.
void G2CSpawnBurstB(GuestContext& c, uint32_t owner_pointer, uint32_t link, uint32_t table, int32_t count,
                    gp<BurstPosition> at, int32_t order, int32_t layer) {
  G2ThrowBurst(c, owner_pointer, link, table, count, at, order, layer, BurstLinking::kOwnerTarget, false);
}

}  // namespace g2_bursts
}  // namespace

XRT_GUEST_ROUTINE(sym::G2ASpawnBurstFixed, g2_bursts::G2ASpawnBurstFixed);
XRT_GUEST_ROUTINE(sym::G2ASpawnBurst, g2_bursts::G2SpawnMarkedBurst);
XRT_GUEST_ROUTINE(sym::G2ASpawnBurstB, g2_bursts::G2ASpawnBurstB);
XRT_GUEST_ROUTINE(sym::G2CSpawnBurstFixed, g2_bursts::G2CSpawnBurstFixed);
XRT_GUEST_ROUTINE(sym::G2CSpawnBurst, g2_bursts::G2SpawnMarkedBurst);
XRT_GUEST_ROUTINE(sym::G2CSpawnBurstB, g2_bursts::G2CSpawnBurstB);

}  // namespace orvane::module
