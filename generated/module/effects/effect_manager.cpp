// The effect manager's pool and list: the reset at a scene start, the
// spawner that object code calls at the spawn position, the release of every
// record, and the small list routines that keep the live list, the free ring
// and the count and limit.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// What SpawnEffectAt gives the spawn words it sets.
constexpr uint32_t kSpawnAtLayer = 140;

// ---- The list
// -----------------------------------------------------------------------

uint32_t LinkEffectRecord(GuestContext&, uint32_t manager, uint32_t record) {
  const EffectManager m(manager);
  const EffectRecord r(record);
  if (m.count() != 0) {
    EffectRecord(m->tail)->next = record;
    r->previous = m->tail.get();
  } else {
    m->head = record;
    r->previous = 0;
  }
  r->next = 0;
  m->tail = record;
  m.count() = AddWrap(m.count(), 1);
  return record;
}

uint32_t UnlinkEffectRecord(GuestContext& c, uint32_t manager, uint32_t record) {
  const EffectManager m(manager);
  const EffectRecord r(record);
  // Back into the free ring (the count is the manager's).
  m.Ring(c).Return(record);
  r->in_use = 0;

  // With the release queue full the hit entry stays registered: it is
  // switched off at once, so that no handler runs on a record that has gone
  // back to the pool.
  RetireHitEntry(c, gp<HitEntry>(r.sprite_entry()));
  r.sprite_entry() = 0;

  const uint32_t previous = r->previous, next = r->next;
  if (previous != 0) {
    EffectRecord(previous)->next = next;
  } else {
    m->head = next;
  }
  if (next != 0) {
    EffectRecord(next)->previous = previous;
  } else {
    m->tail = previous;
  }
  return next;
}

void ClearItemShifts(const EffectManager& m) {
  for (uint32_t k = 0; k < kItemShiftWords; ++k) m.item_shift(k) = 0;
}

void ResetEffectLimit(GuestContext& c) {
  const EffectManager m = EffectManager::Current(c);
  if (!m) return;
  m.limit() = static_cast<int32_t>(EffectManager::records());
  ClearItemShifts(m);
}

int32_t GetEffectCount(GuestContext& c) {
  const EffectManager m = EffectManager::Current(c);
  return m ? m.count().get() : 0;
}

// ---- The pool
// -----------------------------------------------------------------------

void ClearItemTables(const EffectManager& m) {
  ClearItemShifts(m);
  for (uint32_t k = 0; k < kItemTargets; ++k) m.item_target(k) = ItemTarget{};
}

void ResetEffectPool(GuestContext& c, uint32_t game_block) {
  const EffectManager m = EffectManager::Block(c);
  m->head = 0;
  m->tail = 0;
  Word(c, sym::EffectManagerPtr) = m.address();
  ClearItemTables(m);
  m->game_block = game_block;

  // The records keep everything but their links and in-use word.
  for (uint32_t k = 0; k < EffectManager::records(); ++k) {
    m.record(k)->previous = 0;
    m.record(k)->in_use = 0;
  }
  const EffectPoolLayout& layout = EffectManager::Layout();
  m.Ring(c).Reset(m.record(0).address(), layout.record_size);

  m.collect_guard() = layout.collect_guard_reset;
  // The common build's chip display window, the word after the spawn
  // position, starts closed.
  if (EffectManager::has_ceiling_word()) Creation(c).extra = 0;
  if (EffectManager::has_popup_draw_count()) m.popup_draw_count() = 0;
  for (const uint32_t offset : layout.reset_cleared_words) *gp<be<uint32_t>>(m.address() + offset) = 0;
  m.limit() = static_cast<int32_t>(EffectManager::records());
}

// The record at the take index, with the index advanced; 0 (nothing taken)
// without a manager, for a negative kind (a caller's "no effect", which has
// no row in the routine table) or with the pool full.
EffectRecord TakeSpawnRecord(GuestContext& c, const EffectManager& m, int32_t kind) {
  if (!m || kind < 0 || m.count() >= m.limit()) return EffectRecord(0);
  const FreeRing ring = m.Ring(c);
  const uint32_t index = *ring.take;
  const EffectRecord r(ring.ring[index % ring.size]);
  *ring.take = (index + 1) % ring.size;
  return r;
}

// The words every spawn sets; everything else keeps what the record's last
// occupant left.
void StartSpawnedRecord(GuestContext& c, const EffectRecord& r, const GameBlock& stage, int32_t kind,
                        int32_t layer, uint32_t player) {
  const CreationWords& spawn = Creation(c);
  const int32_t x = spawn.x, y = spawn.y;
  r->in_use = 1;
  r->anim_frame = 0;
  r->shift_index = 1;
  r->seen = 0;
  r->anim_countdown = 0;
  r->anim_reload = 1;
  r->motion_state = 0;
  r->kind = kind;
  r->x = AddWrap(x, stage.layer_step(1));
  r->y = y;
  r->nearest_distance = kEffectStartDistance;
  r.layer() = layer;
  r.outside_frames() = 0;
  r.fly_off() = 0;
  r.display_x() = x;
  r.display_y() = y;
  r.fade() = kEffectFullFade;
  r.shown_number() = 0;
  r.target_number() = 0;
  r.display_vx() = 0;
  r.display_vy() = 0;
  r.game_block() = stage.address();
  r.player() = player;
  r.sprite_entry() = 0;
  r.offset_pair() = 0;
}

// The arguments are the kind, the draw layer and the player or 0. Some of
// the callers' notes name them (source or 0, kind, 0); the spawner's own
// order is kept, and the common end effect (0, 125 or 140, 0) is the kind 0
// drawn on that layer either way.
uint32_t SpawnEffect(GuestContext& c, int32_t kind, int32_t layer, uint32_t player) {
  const EffectManager m = EffectManager::Current(c);
  if (!m || kind < 0 || m.count() >= m.limit()) return 0;
  const GameBlock stage(m->game_block);
  if (stage.player(0)->end_signal != 0 || stage.player(1)->end_signal != 0) return 0;
  const EffectRecord r = TakeSpawnRecord(c, m, kind);
  StartSpawnedRecord(c, r, stage, kind, layer, player);
  // The pickup display of an effect spawned for a player starts toward that
  // player's corner of the score panel.
  if (player != 0) {
    const PlayerBlock p(player);
    r.target_number() = p.item_value();
    const CreationWords& spawn = Creation(c);
    AimDisplayAtCorner(c, r, p->number, spawn.x, spawn.y);
  }
  r.routine() = Word(c, sym::EffectRoutineTable, static_cast<uint32_t>(kind));
  return LinkEffectRecord(c, m.address(), r.address());
}

// The first character's normal module spawns while the players' end signals
// are up as well, clears the chip flag, shows the gauge word or, while
// either mode word is 2, the item tally, and sends the pickup display off
// faster.
constexpr int32_t kCommonDisplaySpeed = 28;
constexpr int32_t kTallyModeWord = 2;

uint32_t SpawnEffectCommon(GuestContext& c, int32_t kind, int32_t layer, uint32_t player) {
  const EffectManager m = EffectManager::Current(c);
  const EffectRecord r = TakeSpawnRecord(c, m, kind);
  if (r.address() == 0) return 0;
  const GameBlock stage(m->game_block);
  StartSpawnedRecord(c, r, stage, kind, layer, player);
  r.chip_flag() = 0;
  if (player != 0) {
    const PlayerBlock p(player);
    const bool tally = static_cast<int32_t>(Word(c, sym::ModeWordB)) == kTallyModeWord ||
                       static_cast<int32_t>(Word(c, sym::ModeWordA)) == kTallyModeWord;
    r.target_number() = tally ? p.common_tally() : p.common_gauge();
    const CreationWords& spawn = Creation(c);
    AimDisplayAtCorner(c, r, p->number, spawn.x, spawn.y, kCommonDisplaySpeed);
  }
  r.routine() = Word(c, sym::EffectRoutineTable, static_cast<uint32_t>(kind));
  return LinkEffectRecord(c, m.address(), r.address());
}

uint32_t SpawnEffectAt(GuestContext& c, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.kind = 0;
  spawn.number = kSpawnAtLayer;
  return c.Call<uint32_t>(sym::SpawnEffect, 0, kSpawnAtLayer, 0);
}

// Every record goes back to the free ring in list order.
void ReleaseAllEffects(GuestContext& c) {
  const EffectManager m = EffectManager::Current(c);
  if (!m) return;
  for (uint32_t record = m->head; record != 0;) {
    record = c.Call<uint32_t>(sym::UnlinkEffectRecord, m.address(), record);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::LinkEffectRecord, LinkEffectRecord);
XRT_GUEST_ROUTINE(sym::ResetEffectLimit, ResetEffectLimit);
XRT_GUEST_ROUTINE(sym::GetEffectCount, GetEffectCount);
XRT_GUEST_ROUTINE(sym::ResetEffectPool, ResetEffectPool);
XRT_GUEST_ROUTINE(sym::SpawnEffectAt, SpawnEffectAt);
XRT_GUEST_ROUTINE(sym::ReleaseAllEffects, ReleaseAllEffects);
// The first character's normal module has a spawner of its own.
ORVANE_ROUTINE_VERSIONS(sym::SpawnEffect, &BuildDescriptor::effect_spawn, &SpawnEffect, &SpawnEffectCommon);
// Its release is the shared one on its larger pool and sprite list.
ORVANE_ROUTINE_VERSIONS(sym::UnlinkEffectRecord, &BuildDescriptor::effect_release, &UnlinkEffectRecord,
                        &UnlinkEffectRecord);

}  // namespace orvane::module
