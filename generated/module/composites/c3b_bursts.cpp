// Composite unit B's part bursts: per descriptor a piece flying out of the
// descriptor's sector, a spark and the descriptor's effects. The members
// differ in their table, in whether the pieces follow a target link, in the
// sparks' slowing words and in how the effects are made; the second ring
// burst throws its pieces wider, with lifetimes of a random extra.
#include "generated/module/composites/c3b.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr int32_t kC3BRingDescriptors = 12;
constexpr uint32_t kC3BBurstSparkKind = 11;
constexpr uint32_t kC3BBurstSparkValue = 4;
constexpr int32_t kC3BBurstSparkSpeed = 32;
constexpr int32_t kC3BPieceAlpha = 112;

uint32_t C3BSeedHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The ordinary members, which differ only in their style.
void C3BThrow(GuestContext& c, uint32_t work, uint32_t link, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at,
              int32_t layer, DebrisBurstStyle style) {
  style.links_sparks = false;
  style.sets_link_word = false;
  style.small_effects = sym::SpawnPooledEffect;
  ThrowDebrisBurst(c, work, C3BLinkAt(link), table, count, at, layer, 0, style);
}

}  // namespace

void C3BPartBurstLinked(GuestContext& c, uint32_t work, uint32_t link, gp<DebrisEntry> table, int32_t count,
                        gp<BurstPosition> at, int32_t layer) {
  C3BThrow(c, work, link, table, count, at, layer, {BurstLinking::kWhenEnabled, true});
}

void C3BPartBurst(GuestContext& c, uint32_t work, uint32_t link, gp<DebrisEntry> table, int32_t count,
                  gp<BurstPosition> at, int32_t layer) {
  C3BThrow(c, work, link, table, count, at, layer, {BurstLinking::kWhenEnabled, false});
}

void C3BPartBurstDriven(GuestContext& c, uint32_t work, uint32_t link, uint32_t context, gp<DebrisEntry> table,
                        int32_t count, gp<BurstPosition> at, int32_t layer) {
  DebrisBurstStyle style{BurstLinking::kWhenEnabled, true};
  style.effects_as_unit_entries = true;
  style.unit_entry_context = context;
  C3BThrow(c, work, link, table, count, at, layer, style);
}

void C3BRingBurst(GuestContext& c, gp<BurstPosition> at, int32_t layer) {
  C3BThrow(c, 0, 0, c.Data<DebrisEntry>(sym::Composite3BRingTable), kC3BRingDescriptors, at, layer,
           {BurstLinking::kNever, false});
}

// The second ring: the pieces a sector higher, the sparks at the base
// position itself on the pieces' layer (slowing as the linked burst's do),
// and each lifetime longer by a random 0 or 2.
void C3BRingBurstB(GuestContext& c, uint32_t work, uint32_t link, gp<BurstPosition> at, int32_t layer) {
  constexpr int32_t kSectorLift = 8;
  constexpr int32_t kSparkLifetimeLift = 2;
  const gp<DebrisEntry> table = c.Data<DebrisEntry>(sym::Composite3BRingTableB);
  const gp<PartLink> target = C3BLinkAt(link);
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(layer);
  for (int32_t i = 0; i < kC3BRingDescriptors; ++i) {
    const DebrisEntry& d = table[i];
    const int32_t x = AddWrap(at->x.get(), d.offset_x.get());
    const int32_t y = AddWrap(at->y.get(), d.offset_y.get());

    const gp<DebrisRecord> piece = C3BPiece(c, d.kind.get(), layer, x, y);
    const int32_t angle =
        AddWrap(MulWrap(d.direction.get(), 8), kSectorLift + static_cast<int32_t>(C3BSeedHalf(c) % 17));
    const int32_t piece_lift = static_cast<int32_t>(2 * (C3BSeedHalf(c) & 1));
    if (piece) {
      SetDebrisMotion(piece, c, d.speed.get(), static_cast<uint32_t>(angle));
      piece->value = d.value.get() & 0xFFFF;
      piece->alpha = kC3BPieceAlpha;
      piece->look = AddWrap(d.look.get(), piece_lift);
    }
    if (target->enabled.get() == 1) {
      const uint32_t owner = work == 0 ? 0 : gp<ObjectRecord>(*gp<be<uint32_t>>(work))->class_word.get();
      LinkKill(c, piece, owner, target->words[0].get(), target->words[1].get(), target->words[2].get(),
             target->words[3].get());
    }

    spawn.kind = kC3BBurstSparkKind;
    const gp<DebrisRecord> spark = C3BPiece(c, kC3BBurstSparkKind, layer, at->x.get(), at->y.get());
    if (spark) spark->value = kC3BBurstSparkValue;
    const uint32_t spark_angle = C3BSeedHalf(c) & kAngleMask;
    const int32_t spark_lift = static_cast<int32_t>(2 * (C3BSeedHalf(c) & 1));
    if (spark) {
      SetDebrisMotion(spark, c, kC3BBurstSparkSpeed, spark_angle);
      // The spark slows down as the linked burst's sparks do.
      spark->word_164 = 1;
      spark->word_168 = 1;
      spark->word_172 = 1;
      spark->alpha = kC3BPieceAlpha;
      spark->look = AddWrap(AddWrap(d.look.get(), kSparkLifetimeLift), spark_lift);
    }

    SpawnPoolEffects(c, sym::SpawnPooledEffect, d.particle_kind.get(), d.particle_count.get(), layer, x, y,
                     [](uint32_t) {});
  }
}

XRT_GUEST_ROUTINE(sym::Composite3BPartBurstLinked, C3BPartBurstLinked);
XRT_GUEST_ROUTINE(sym::Composite3BPartBurst, C3BPartBurst);
XRT_GUEST_ROUTINE(sym::Composite3BPartBurstDriven, C3BPartBurstDriven);
XRT_GUEST_ROUTINE(sym::Composite3BRingBurst, C3BRingBurst);
XRT_GUEST_ROUTINE(sym::Composite3BRingBurstB, C3BRingBurstB);

}  // namespace orvane::module
