// Composite enemy B's debris bursts and the steps its phases share. The
// break bursts link their pieces (not the sparks) to the break's source
// when the break came from a hit; the list burst links nothing and throws
// a spark for every other record only.
#include "generated/module/composites/composite_b.h"

#include <cstddef>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composite_b_bursts {

// Flat-argument form for callers that come through the routine symbol; the struct form does the
// work. The braces fill CompositeBBurst by position, and priority and layer share a type, so
// swapping those two fields would still compile.
void SpawnBreakDebrisBurstEntry(GuestContext& c, uint32_t area, gp<BreakRecord> record, uint32_t table, int32_t count,
                                uint32_t at, int32_t priority, int32_t layer) {
  SpawnBreakDebrisBurst(c, area, record, {table, count, at, priority, layer});
}
void SpawnBreakDebrisBurstBEntry(GuestContext& c, uint32_t area, gp<BreakRecord> record, uint32_t table, int32_t count,
                                 uint32_t at, int32_t priority, int32_t layer) {
  SpawnBreakDebrisBurstB(c, area, record, {table, count, at, priority, layer});
}
// Takes no work area or break record, because the list burst links nothing.
void SpawnDebrisBurstListEntry(GuestContext& c, uint32_t table, int32_t count, uint32_t at, int32_t priority,
                               int32_t layer) {
  SpawnDebrisBurstList(c, {table, count, at, priority, layer});
}

}  // namespace composite_b_bursts
}  // namespace

// ---- the phases' frame --------------------------------------------------------------

uint32_t CompositeBPhase::StartSubTask(CodeSymbol starter, uint32_t on) const {
  // The final 0 stands where the other overload passes its parameter block. SubTaskRuns asks this
  // phase's own manager, so a returned handle suits it only when `on` is that manager.
  return c.Call<uint32_t>(sym::StartTask20, on, c.Address(starter), 0u);
}

uint32_t CompositeBPhase::StartSubTask(CodeSymbol starter, uint32_t on, int32_t first) const {
  // The first lambda fills the block before the second passes its address on; only the first word
  // is set here.
  return WithParameterBlock(
      c, kTaskParameterBytes, [&](gp<be<int32_t>> p) { p[0] = first; },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask20, on, c.Address(starter), p.address()); });
}

void CompositeBPhase::StartByMode(const CodeSymbol (&starters)[3]) const {
  // Read as unsigned, so one comparison covers both ends: mode 1 picks starters[1], while a stored
  // -1 becomes 4294967295 and starts nothing.
  const uint32_t mode = words->mode;
  if (mode < 3) StartPhase(starters[mode]);
}

void CompositeBPhase::Approach(int32_t speed_class, int32_t x, int32_t y, bool unless_running) const {
  constexpr int32_t kApproachReach = 0x180000;
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = speed_class;
        p[1] = x;
        p[2] = y;
        p[3] = kApproachReach;
        p[4] = kApproachReach;
      },
      [&](gp<be<int32_t>> p) {
        // With unless_running, a record already started with this starter stays as it is, so a new
        // x, y or speed class has no effect; without it the record is set up afresh.
        return c.Call<uint32_t>(unless_running ? sym::EnsureMainTask : sym::InitMainTaskRecord, manager,
                                c.Address(sym::StartMotionApproachC), p.address());
      });
}

void CompositeBPhase::InstallMotion(CodeSymbol starter) const {
  // Repeating the call with the same starter does not restart the motion.
  c.Call<uint32_t>(sym::EnsureMainTask, manager, c.Address(starter), 0u);
}

void CompositeBPhase::BreakSpark(gp<BreakRecord> record, int32_t x, int32_t y) const {
  constexpr uint32_t kSparkEffect = 0, kSparkPriority = 140;
  // Mode 1 with source 0 goes on to the spark; mode 2, or mode 1 with a source, returns before the
  // shared creation words are touched.
  if (record->mode.get() != kBreakByHit || record->source.get() != 0) return;
  // The position travels only in these words, not in the call's arguments, so they must be written
  // before SpawnEffect.
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.number = kSparkPriority;
  spawn.kind = kSparkEffect;
  c.Call<uint32_t>(sym::SpawnEffect, kSparkEffect, kSparkPriority, 0u);
}

// B's bursts link only their pieces; its list burst throws a spark for
// every other record.
void SpawnBreakDebrisBurst(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst) {
  // BreakLink's pointer starts 8 bytes before the record, so that PartLink's enabled falls on
  // mode. The two words ahead are not the record's own: for the second break, at +10008, they are
  // link_c and link_d of the first, at +10000.
  ThrowDebrisBurst(c, area, BreakLink(record), gp<DebrisEntry>(burst.table), burst.count, gp<BurstPosition>(burst.at),
                   burst.priority, static_cast<uint32_t>(burst.layer),
                   {.linking = BurstLinking::kWithWorkArea, .slowing_sparks = false, .links_sparks = false});
}
void SpawnBreakDebrisBurstB(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst) {
  // Unlike the burst above, linking here hangs on the enabled word, which is the record's mode,
  // and the sparks are the slowing kind.
  ThrowDebrisBurst(c, area, BreakLink(record), gp<DebrisEntry>(burst.table), burst.count, gp<BurstPosition>(burst.at),
                   burst.priority, static_cast<uint32_t>(burst.layer),
                   {.linking = BurstLinking::kWhenEnabled, .slowing_sparks = true, .links_sparks = false});
}
void SpawnDebrisBurstList(GuestContext& c, const CompositeBBurst& burst) {
  // The zero area and null link go together with kNever; another linking mode would need real
  // ones.
  ThrowDebrisBurst(c, 0, gp<PartLink>(0), gp<DebrisEntry>(burst.table), burst.count, gp<BurstPosition>(burst.at),
                   burst.priority, static_cast<uint32_t>(burst.layer),
                   {.linking = BurstLinking::kNever,
                    .slowing_sparks = false,
                    .links_sparks = false,
                    .even_sparks_only = true,
                    .piece_spawn_words = true});
}

// The symbols are bound to the flat forms, while the phases call the struct forms directly; both
// end in the same burst code.
XRT_GUEST_ROUTINE(sym::SpawnBreakDebrisBurst, composite_b_bursts::SpawnBreakDebrisBurstEntry);
XRT_GUEST_ROUTINE(sym::SpawnBreakDebrisBurstB, composite_b_bursts::SpawnBreakDebrisBurstBEntry);
XRT_GUEST_ROUTINE(sym::SpawnDebrisBurstList, composite_b_bursts::SpawnDebrisBurstListEntry);

}  // namespace orvane::module
