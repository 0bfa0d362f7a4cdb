// Composite enemy B's debris bursts: per record of a debris table one piece
// of the fragment pool thrown out of the record's direction, a spark beside
// the burst point and the record's small effects. The break bursts link
// their pieces (not the sparks) to the break's source when the break came
// from a hit; the list burst links nothing and throws a spark for every
// other record only.
//
// Every record draws the seed four times, pieces and sparks or not, so the
// random sequence doesn't depend on how full the pools are.
#include "generated/module/composites/composite_b.h"

#include <cstddef>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composite_b_bursts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

enum class BurstKind { kBreak, kBreakB, kList };

constexpr uint32_t kSparkKind = 11;
constexpr int32_t kPieceAlpha = 112, kSparkAlpha = 80;
constexpr int32_t kSparkSpeed = 32;
constexpr uint32_t kSparkValue = 4;
constexpr uint32_t kPieceSpread = 17;  // the piece turns -8..+8 units off its direction
constexpr uint32_t kSparkShake = 9;    // the spark sits -4..+4 pixels off the point

uint32_t SeedDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

template <BurstKind kKind>
void SpawnBurst(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst) {
  CreationWords& spawn = Creation(c);
  const gp<DebrisEntry> table(burst.table);
  const gp<BurstPosition> at(burst.at);
  for (int32_t i = 0; i < burst.count; ++i) {
    const DebrisEntry& d = table[i];
    const int32_t x = at->x, y = at->y;

    spawn.x = AddWrap(x, d.offset_x.get());
    spawn.y = AddWrap(y, d.offset_y.get());
    if constexpr (kKind == BurstKind::kList) {
      spawn.number = static_cast<uint32_t>(burst.priority);
      spawn.kind = d.kind;
    }
    const gp<DebrisRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, d.kind.get(), burst.priority));
    const int32_t angle = AddWrap(MulWrap(d.direction.get(), 8), static_cast<int32_t>(SeedDraw(c) % kPieceSpread) - 8);
    if (piece) {
      SetDebrisMotion(piece, c, d.speed, static_cast<uint32_t>(angle));
      piece->value = d.value.get() & 0xFFFF;
      piece->link = static_cast<uint32_t>(burst.layer);
      piece->alpha = kPieceAlpha;
      piece->look = d.look.get();
    }

    // The break bursts link the piece to the break's source. B's calls come
    // with a work area always; it is tested all the same, as the other
    // break burst tests it, before its first word is read.
    if constexpr (kKind != BurstKind::kList) {
      if (area != 0 && record->mode.get() == kBreakByHit) {
        const gp<ObjectRecord> object(*gp<be<uint32_t>>(area));
        c.Call<uint32_t>(sym::SetObjectTarget, piece.address(), object->class_word.get(), record->source.get(),
                         record->link_b.get(), record->link_c.get(), record->link_d.get());
      }
    }

    if (kKind != BurstKind::kList || i % 2 == 0) {
      const int32_t spark_priority = AddWrap(burst.priority, 1);
      spawn.number = static_cast<uint32_t>(spark_priority);
      const int32_t dx = static_cast<int32_t>(SeedDraw(c) % kSparkShake) - 4;
      const int32_t dy = static_cast<int32_t>(SeedDraw(c) % kSparkShake) - 4;
      spawn.x = AddWrap(x, MulWrap(dx, 0x10000));
      spawn.y = AddWrap(y, MulWrap(dy, 0x10000));
      spawn.kind = kSparkKind;
      const gp<DebrisRecord> spark(c.Call<uint32_t>(sym::SpawnDelayedEffect, kSparkKind, spark_priority));
      if (spark) {
        spark->value = kSparkValue;
        spark->link = static_cast<uint32_t>(burst.layer);
      }
      const uint32_t heading = SeedDraw(c) & kAngleMask;
      if (spark) {
        SetDebrisMotion(spark, c, kSparkSpeed, heading);
        spark->alpha = kSparkAlpha;
        if constexpr (kKind == BurstKind::kBreakB) {
          spark->word_164 = 1;
          spark->word_168 = 1;
          spark->word_172 = 1;
        }
      }
    }

    if (d.particle_count.get() > 0) {
      spawn.number = static_cast<uint32_t>(burst.priority);
      for (int32_t n = 0; n < d.particle_count.get(); ++n) {
        spawn.x = AddWrap(x, d.offset_x.get());
        spawn.y = AddWrap(y, d.offset_y.get());
        spawn.kind = d.particle_kind;
        c.Call<uint32_t>(sym::SpawnSmallEffect, d.particle_kind.get(), burst.priority);
      }
    }
  }
}

void SpawnBreakDebrisBurstEntry(GuestContext& c, uint32_t area, gp<BreakRecord> record, uint32_t table, int32_t count,
                                uint32_t at, int32_t priority, int32_t layer) {
  SpawnBreakDebrisBurst(c, area, record, {table, count, at, priority, layer});
}
void SpawnBreakDebrisBurstBEntry(GuestContext& c, uint32_t area, gp<BreakRecord> record, uint32_t table, int32_t count,
                                 uint32_t at, int32_t priority, int32_t layer) {
  SpawnBreakDebrisBurstB(c, area, record, {table, count, at, priority, layer});
}
void SpawnDebrisBurstListEntry(GuestContext& c, uint32_t table, int32_t count, uint32_t at, int32_t priority,
                               int32_t layer) {
  SpawnDebrisBurstList(c, {table, count, at, priority, layer});
}

}  // namespace composite_b_bursts
}  // namespace

// ---- the phases' frame --------------------------------------------------------------

uint32_t CompositeBPhase::StartSubTask(CodeSymbol starter, uint32_t on) const {
  return c.Call<uint32_t>(sym::StartTask20, on, c.Address(starter), 0u);
}

uint32_t CompositeBPhase::StartSubTask(CodeSymbol starter, uint32_t on, int32_t first) const {
  return WithParameterBlock(
      c, kTaskParameterBytes, [&](gp<be<int32_t>> p) { p[0] = first; },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask20, on, c.Address(starter), p.address()); });
}

void CompositeBPhase::StartByMode(const CodeSymbol (&starters)[3]) const {
  const uint32_t mode = words->mode;
  if (mode < 3) StartPhase(starters[mode]);
}

void CompositeBPhase::Approach(int32_t speed_class, int32_t x, int32_t y) const {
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
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::StartMotionApproachC), p.address());
      });
}

bool CompositeBPhase::MotionIs(CodeSymbol starter) const {
  return gp<TaskManager>(manager)->main.initial.get() == c.Address(starter);
}

void CompositeBPhase::InstallMotion(CodeSymbol starter) const {
  if (MotionIs(starter)) return;
  MainTaskRecord& record = gp<TaskManager>(manager)->main;
  record.manager = manager;
  record.routine = c.Address(starter);
  record.initial = c.Address(starter);
  if (record.memory.address.get() != 0)
    c.Call(sym::FreeTaskMemory, manager + offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory));
}

void DrawWhiteOut(GuestContext& c, int32_t alpha) {
  constexpr uint32_t kTileSprite = 368, kTilePriority = 135;
  constexpr uint32_t kColumns = 8, kTiles = 80;
  constexpr int32_t kTileSize = 0x200000;
  constexpr uint32_t kBlendBits = 0x02230000, kWhite = 0x00FFFFFF;
  if (alpha == 0) return;
  uint32_t drawn = 0;
  for (uint32_t t = 0; t < kTiles; ++t) {
    const int32_t x = static_cast<int32_t>(t % kColumns) * kTileSize;
    const int32_t y = static_cast<int32_t>(t / kColumns) * kTileSize;
    const gp<be<uint32_t>> entry(c.Call<uint32_t>(sym::DrawSpriteById, kTileSprite, x, y, kTilePriority));
    if (!entry) continue;
    ++drawn;
    entry[0] = entry[0].get() | kBlendBits | ((static_cast<uint32_t>(alpha) & 0xFF) << 8);
    // Placed by its corner, not by its centre as the draw placed it.
    entry[1] = entry[3].get();
    entry[2] = entry[4].get();
    entry[12] = kWhite;
  }
  be<uint32_t>& count = Word(c, sym::ModuleSpriteCount);
  count = count.get() + drawn;
}

void CompositeBPhase::BreakSpark(gp<BreakRecord> record, int32_t x, int32_t y) const {
  constexpr uint32_t kSparkEffect = 0, kSparkPriority = 140;
  if (record->mode.get() != kBreakByHit || record->source.get() != 0) return;
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.number = kSparkPriority;
  spawn.kind = kSparkEffect;
  c.Call<uint32_t>(sym::SpawnEffect, kSparkEffect, kSparkPriority, 0u);
}

void SpawnBreakDebrisBurst(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst) {
  composite_b_bursts::SpawnBurst<composite_b_bursts::BurstKind::kBreak>(c, area, record, burst);
}
void SpawnBreakDebrisBurstB(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst) {
  composite_b_bursts::SpawnBurst<composite_b_bursts::BurstKind::kBreakB>(c, area, record, burst);
}
void SpawnDebrisBurstList(GuestContext& c, const CompositeBBurst& burst) {
  composite_b_bursts::SpawnBurst<composite_b_bursts::BurstKind::kList>(c, 0, gp<BreakRecord>(0), burst);
}

XRT_GUEST_ROUTINE(sym::SpawnBreakDebrisBurst, composite_b_bursts::SpawnBreakDebrisBurstEntry);
XRT_GUEST_ROUTINE(sym::SpawnBreakDebrisBurstB, composite_b_bursts::SpawnBreakDebrisBurstBEntry);
XRT_GUEST_ROUTINE(sym::SpawnDebrisBurstList, composite_b_bursts::SpawnDebrisBurstListEntry);

}  // namespace orvane::module
