// The effect pool: its reset at a scene start, the spawn, the per-frame
// update, and the small routines that module data reaches by address.
#include <algorithm>
#include <cstring>

#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/kind_table.h"
#include "generated/module/effects/spawn_load_limit.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEffectRecordSize = sizeof(PooledEffectRecord);
// The kind table serves kinds 0 to 24.
constexpr int32_t kLastEffectKind = 24;
constexpr uint16_t kFadeInStep = 8;
constexpr int16_t kFullFadeIn = 128;

gp<PooledEffectRecord> EffectAt(uint32_t record) { return gp<PooledEffectRecord>(record); }

void ResetManagerB(GuestContext& c, uint32_t stage_block) {
  Word(c, sym::EffectPoolStage) = stage_block;
  const uint32_t records = c.Address(sym::EffectPoolRecords);
  std::memset(HostOf(records), 0, kEffectPoolSize * kEffectRecordSize);
  EffectRing(c).Reset(records, kEffectRecordSize);
}

uint32_t SpawnPooledEffect(GuestContext& c, uint32_t kind, uint32_t parameter) {
  const FreeRing ring = EffectRing(c);
  if (*ring.count >= kEffectPoolSize) return 0;
  if (SpawnLoadLimitHolds(c)) return 0;
  const uint32_t record = ring.Take();

  // Everything else keeps what the record's last user left.
  const gp<PooledEffectRecord> e = EffectAt(record);
  const CreationWords& spawn = Creation(c);
  e->kind = static_cast<uint8_t>(kind);
  e->state = kEffectSpawned;
  e->x = spawn.x.get();
  e->y = spawn.y.get();
  e->parameter = static_cast<uint16_t>(parameter);
  e->word_26 = 0;
  e->fade_in = 0;
  e->word_48 = 0;
  return record;
}

void UpdatePooledEffects(GuestContext& c) {
  const FreeRing ring = EffectRing(c);
  const uint32_t live = *ring.count;
  if (live == 0) return;

  // The drift word is chosen once a frame.
  const GameBlock stage(Word(c, sym::EffectPoolStage));
  const int32_t drift = stage->stage != 0 ? stage.layer_step(1) : stage.layer_step(2);

  const uint32_t records = c.Address(sym::EffectPoolRecords);
  WalkLiveRecords(
      records, kEffectRecordSize, kEffectPoolSize, live,
      [](uint32_t record) { return EffectAt(record)->state != kEffectFree; },
      [&](uint32_t record) {
        const gp<PooledEffectRecord> e = EffectAt(record);
        // The update never reads past the table's last row: a larger kind
        // runs row 24's routines, as the getters serve it.
        const KindRoutines& row =
            KindRow(c, sym::PooledEffectKindTable, std::min<uint32_t>(e->kind, kLastEffectKind));
        if (e->state == kEffectSpawned) {
          c.Call<uint32_t>(row.start.get(), record);
          e->state = kEffectRunning;
        }
        e->fade_in = static_cast<uint16_t>(e->fade_in + kFadeInStep);
        if (static_cast<int16_t>(e->fade_in.get()) >= kFullFadeIn) e->fade_in = kFullFadeIn;
        e->x = AddWrap(e->x.get(), drift);

        if (c.Call<uint32_t>(row.step.get(), record) != 0) return;
        e->state = kEffectFree;
        ring.Return(record);
      });
}

void SetEffectWord26(GuestContext&, uint32_t record, uint32_t value) {
  if (record != 0) EffectAt(record)->word_26 = static_cast<uint16_t>(value);
}

// A kind above the table's last row is served row 24; a negative kind is
// used as it stands.
uint32_t EffectKindRow(int32_t kind) { return static_cast<uint32_t>(std::min(kind, kLastEffectKind)); }

uint32_t GetEffectStepRoutine(GuestContext& c, int32_t kind) {
  return KindRow(c, sym::PooledEffectKindTable, EffectKindRow(kind)).step;
}

uint32_t GetEffectStartRoutine(GuestContext& c, int32_t kind) {
  return KindRow(c, sym::PooledEffectKindTable, EffectKindRow(kind)).start;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ResetManagerB, ResetManagerB);
XRT_GUEST_ROUTINE(sym::SpawnPooledEffect, SpawnPooledEffect);
XRT_GUEST_ROUTINE(sym::UpdatePooledEffects, UpdatePooledEffects);
XRT_GUEST_ROUTINE(sym::SetEffectWord26, SetEffectWord26);
XRT_GUEST_ROUTINE(sym::GetEffectStepRoutine, GetEffectStepRoutine);
XRT_GUEST_ROUTINE(sym::GetEffectStartRoutine, GetEffectStartRoutine);

}  // namespace orvane::module
