#pragma once
// The 20-pool tasks of the large composite objects: the animation records'
// counters, the parts' open and close sequences, the debris bursts and the
// final burst. Each runs on the owner's task manager and works on the
// owner's work area; its own words live in a block of task memory that its
// starter allocates and its worker reads back.

#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The animation records by role.
inline constexpr uint32_t kOpeningPiece = 0;  // +6800, with its open and close sequence
inline constexpr uint32_t kLeftPiece = 1;     // +6884
inline constexpr uint32_t kRightPiece = 2;    // +6968
inline constexpr uint32_t kBurstPieces = 3;   // +7052 and +7136, the bursting pieces
inline constexpr uint32_t kPartAnims = 7;     // +7388 + 84 x part

inline gp<AnimRecord> AnimAt(gp<PhasedTargetWork> work, uint32_t index) {
  return gp<AnimRecord>(work.address() + offsetof(PhasedTargetWork, anims) + sizeof(AnimRecord) * index);
}
inline gp<PartRecord> PartAt(gp<PhasedTargetWork> work, uint32_t index) {
  return gp<PartRecord>(work.address() + offsetof(PhasedTargetWork, parts) + sizeof(PartRecord) * index);
}

// The words of a spawn-ring record that the bursts set.
struct DebrisRecord {
  uint8_t ring_owned_0[36];
  be<int32_t> velocity_x;
  be<int32_t> velocity_y;
  uint8_t ring_owned_44[56];
  be<uint32_t> value;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> look;
  uint8_t ring_owned_116[24];
  be<int32_t> alpha;
  be<uint32_t> link;
  be<uint32_t> mark;
  uint8_t ring_owned_152[12];
  be<int32_t> word_164, word_168, word_172;
};
XRT_CHECK_OFFSET(DebrisRecord, value, 100);
XRT_CHECK_OFFSET(DebrisRecord, look, 112);
XRT_CHECK_OFFSET(DebrisRecord, alpha, 140);
XRT_CHECK_OFFSET(DebrisRecord, mark, 148);
XRT_CHECK_OFFSET(DebrisRecord, word_172, 172);
XRT_CHECK_SIZE(DebrisRecord, 176);

// A debris table entry (game data).
struct DebrisEntry {
  be<uint32_t> kind;
  be<uint32_t> value;    // its low half becomes the record's value word
  be<int32_t> offset_x;  // from the burst position, 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;
  be<int32_t> direction;  // in eighths of the angle
  be<int32_t> look;       // base of the records' look word
  be<uint32_t> particle_kind;
  be<int32_t> particle_count;
};
XRT_CHECK_OFFSET(DebrisEntry, speed, 16);
XRT_CHECK_OFFSET(DebrisEntry, particle_count, 32);
XRT_CHECK_SIZE(DebrisEntry, 36);

// The arguments of a 20-pool task routine, over the pool task frame.
struct PoolTask {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  uint32_t handle;

  gp<PhasedTargetWork> work() const { return PhasedTargetWorkOf(owner.address()); }
  // The task's block: a starter allocates it with its size, a worker reads
  // it back (0 when the task memory heap had no room for it).
  template <typename Block>
  gp<Block> Allocate() const {
    return gp<Block>(TaskBlock(c, manager.address(), handle, sizeof(Block)));
  }
  template <typename Block>
  gp<Block> Memory() const {
    return gp<Block>(TaskBlock(c, manager.address(), handle, 0));
  }
  uint32_t End() const { return EndTask(c, manager.address(), handle); }
  uint32_t SwitchTo(CodeSymbol worker) const {
    SwitchTask(c, manager.address(), handle, worker);
    return 1;
  }
};

// Draws made with the generator's own arithmetic: the seed's upper half
// modulo n, and its lowest bit.
inline uint32_t DebrisDraw(const GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % n; }
inline uint32_t DebrisBit(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) & 1; }

uint32_t RequestAnimOpen(GuestContext& c, gp<ObjectRecord> owner, int32_t a, int32_t b);
void BurstEmitterA(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer, uint32_t link);
void BurstEmitterB(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer, uint32_t link);
void BurstEmitterC(GuestContext& c, gp<ObjectRecord> owner, gp<BurstPosition> at, int32_t layer, uint32_t link);
void BurstEmitterD(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at,
                   int32_t layer, uint32_t link);
// A spawn-ring record of `kind` on `depth` at (x, y), seen through `Record`;
// 0 when the ring is full.
template <typename Record = DelayedEffectRecord>
gp<Record> SpawnDebrisAt(GuestContext& c, uint32_t kind, int32_t depth, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  return gp<Record>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}
// Three particles (kind 0, then two of kind 24) at (x, y) on `layer`, each
// turned up to 32 units from `heading`.
void ThrowTurnedParticles(GuestContext& c, int32_t x, int32_t y, int32_t layer, int32_t heading);
// A table shot burst: per row an object flying out of the row's direction
// sector, a second one from the burst's centre in a random direction and
// the row's particles; `layer_by_height` raises a row's layer by its height
// over 64 pixels.
void EmitShotTable(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at, int32_t layer,
                   uint32_t link, bool layer_by_height);
// The pool record of `kind` that marks where a piece bursts, at (x, y).
inline constexpr uint32_t kBurstMarkKind = 3;
void SpawnBurstMark(GuestContext& c, int32_t x, int32_t y, uint32_t kind = kBurstMarkKind);
// Sets a debris record's speed and direction and its velocity from them.
void SetDebrisMotion(gp<DebrisRecord> r, const GuestContext& c, int32_t speed, uint32_t angle);

}  // namespace orvane::module
