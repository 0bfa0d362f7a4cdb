#pragma once
// Composite unit B (the three-phase core's work area, ThreePhaseCoreWork):
// the blocks of its entry, phase-end and destruction tasks on the 5-record
// pool, the game-data records they read, and the family of part bursts its
// phase ends and destruction throw.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_b.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- task blocks ------------------------------------------------------------

struct C3BDestructionBlock {
  be<int32_t> state;
  be<int32_t> shot_countdown;
  be<int32_t> shot_period;
  be<int32_t> offset_index;  // into the burst offsets, 0..7
  be<int32_t> piece_index;   // into the piece table, 0..7
  be<int32_t> shots_left;
  be<int32_t> countdown;
  be<int32_t> part_countdowns[2];  // the outer parts, until they break off
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(C3BDestructionBlock, countdown, 24);
XRT_CHECK_OFFSET(C3BDestructionBlock, part_countdowns, 28);
XRT_CHECK_SIZE(C3BDestructionBlock, 56);

// The block of both phase ends.
struct C3BPhaseEndBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<int32_t> second_countdown;  // the second outer part's (phase B)
  be<int32_t> third_countdown;   // phase B
  uint8_t unused_16[16];
  be<uint32_t> side_task;  // phase B's 20-pool task
};
XRT_CHECK_OFFSET(C3BPhaseEndBlock, third_countdown, 12);
XRT_CHECK_OFFSET(C3BPhaseEndBlock, side_task, 32);
XRT_CHECK_SIZE(C3BPhaseEndBlock, 36);

struct C3BEntryBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> side_task;  // the entry's 20-pool side task
};
XRT_CHECK_SIZE(C3BEntryBlock, 12);

// A row of the first phase end's fan table (game data).
struct C3BFanEntry {
  be<uint32_t> kind;
  be<int32_t> dx, dy;  // 16.16
  be<int32_t> angle;
  be<int32_t> speed;
  be<int32_t> bullet_kind;
};
XRT_CHECK_SIZE(C3BFanEntry, 24);

// ---- the unit's frame ---------------------------------------------------------

inline gp<ThreePhaseCoreWork> C3BWorkOf(uint32_t object) {
  return gp<ThreePhaseCoreWork>(gp<ObjectRecord>(object)->work_address.get());
}
// The unit's base layer: the object's draw order and offset.
inline int32_t C3BBaseLayer(uint32_t object) { return BaseDrawOrder(gp<ObjectRecord>(object)); }
inline int32_t C3BRandom(GuestContext& c, uint32_t n) {
  return static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, n));
}
// The bursts take a target link by the address of its enable word; the
// unit's links are the core's defeat requests (the kind word enables).
inline gp<PartLink> C3BLinkAt(uint32_t link) { return BreakLink(gp<BreakRecord>(link)); }
inline uint32_t C3BLink(gp<ThreePhaseCoreWork> work, uint32_t index) {
  return work.address() + offsetof(ThreePhaseCoreWork, requests) + sizeof(DefeatRequest) * index;
}
inline constexpr uint32_t kC3BPhaseALink = 0, kC3BPhaseBLink = 1, kC3BDestructionLink = 2;

// The outer parts' records, which the destruction breaks off, and the two
// the second phase end throws.
inline constexpr uint32_t kC3BOuterPart = 6, kC3BThrownPart = 0;
inline gp<BurstPosition> C3BPartPosition(gp<ThreePhaseCoreWork> work, uint32_t record) {
  return gp<BurstPosition>(work.address() + offsetof(ThreePhaseCoreWork, ramps) + sizeof(LevelRampRecord) * record +
                           offsetof(LevelRampRecord, x));
}
inline gp<BurstPosition> C3BUnitPosition(gp<ThreePhaseCoreWork> work) {
  return gp<BurstPosition>(work.address() + offsetof(ThreePhaseCoreWork, x));
}
// The colour words the destruction's flash greys: they start one entry
// below the layer entries' own, so the last entry keeps its colour.
inline be<uint32_t>& C3BFlashColourWord(gp<ThreePhaseCoreWork> work, uint32_t k) {
  return *gp<be<uint32_t>>(work.address() + offsetof(ThreePhaseCoreWork, blocks) + sizeof(TwinBlock) * k +
                           offsetof(TwinBlock, colour) - sizeof(TwinBlock));
}
// A particle's u16 angle word.
inline constexpr uint32_t kC3BParticleAngle = 26;

// ---- module words -------------------------------------------------------------

// A sound command and its three argument bytes.
inline void C3BSound(GuestContext& c, uint32_t command, uint32_t a, uint32_t b, uint32_t d) {
  c.Call<uint32_t>(sym::PushSoundCommandC, command, a, b, d);
}

// ---- the tasks' shared steps ------------------------------------------------

// A countdown that stops at 0; true while it is 0 (also on the frame it got
// there).
inline bool C3BCountedOut(be<int32_t>& countdown) {
  if (countdown.get() > 0) countdown = countdown.get() - 1;
  return countdown.get() == 0;
}
// Starts the 5-pool task the unit's mode word picks (none for a mode
// outside 0..2).
inline void C3BStartByMode(GuestContext& c, uint32_t manager, uint32_t mode, const CodeSymbol (&tasks)[3]) {
  if (mode < 3) c.Call<uint32_t>(sym::StartTask5, manager, c.Address(tasks[mode]), 0u);
}
// The unit's motion: the main record on PhaseMainRoutine with a speed entry
// and a goal. The phase ends start it afresh whatever it ran before, which
// sends the unit on to their own goals; the entry keeps a move that is
// under way.
inline auto C3BPhaseMotionWords(int32_t goal_x, int32_t goal_y) {
  return [=](gp<be<int32_t>> words) {
    words[0] = 4;
    words[1] = goal_x;
    words[2] = goal_y;
  };
}
inline void C3BStartPhaseMotion(GuestContext& c, uint32_t manager, int32_t goal_x, int32_t goal_y) {
  StartMotion(c, gp<TaskManager>(manager), sym::PhaseMainRoutine, C3BPhaseMotionWords(goal_x, goal_y));
}
inline void C3BRestartPhaseMotion(GuestContext& c, uint32_t manager, int32_t goal_x, int32_t goal_y) {
  RestartMotion(c, gp<TaskManager>(manager), sym::PhaseMainRoutine, C3BPhaseMotionWords(goal_x, goal_y));
}

// ---- part bursts --------------------------------------------------------------

void C3BPartBurstLinked(GuestContext& c, uint32_t work, uint32_t link, gp<DebrisEntry> table, int32_t count,
                        gp<BurstPosition> at, int32_t layer);
void C3BPartBurst(GuestContext& c, uint32_t work, uint32_t link, gp<DebrisEntry> table, int32_t count,
                  gp<BurstPosition> at, int32_t layer);
void C3BPartBurstDriven(GuestContext& c, uint32_t work, uint32_t link, uint32_t context, gp<DebrisEntry> table,
                        int32_t count, gp<BurstPosition> at, int32_t layer);
void C3BRingBurst(GuestContext& c, gp<BurstPosition> at, int32_t layer);
void C3BRingBurstB(GuestContext& c, uint32_t work, uint32_t link, gp<BurstPosition> at, int32_t layer);

// A pool object of `kind` on `layer` at (x, y) (0 when the pool is full).
inline gp<DebrisRecord> C3BPiece(GuestContext& c, uint32_t kind, int32_t layer, int32_t x, int32_t y) {
  return SpawnDebrisAt<DebrisRecord>(c, kind, layer, x, y);
}
// The piece's velocity from its speed and angle, when there is a piece.
inline void C3BSetVelocity(GuestContext& c, gp<DebrisRecord> piece, int32_t speed, int32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
}

// The 45 pieces of a debris table: each at `position`(entry) on `layer`,
// thrown at ((3 speed) / 2 + 80) / 2 and its angle turned by 480, linked
// through `link` when the link is enabled; `effects`(entry, x, y) makes the
// entry's effects.
template <typename Position, typename Effects>
void C3BThrowDebris(GuestContext& c, uint32_t work, uint32_t link_address, gp<FinalDebrisRecord> table, int32_t layer,
                    Position&& position, Effects&& effects) {
  constexpr int32_t kC3BDebrisEntries = 45;
  constexpr int32_t kC3BDebrisAlpha = 112;
  constexpr int32_t kC3BDebrisTurn = 480;
  CreationWords& spawn = Creation(c);
  for (int32_t k = 0; k < kC3BDebrisEntries; ++k) {
    const FinalDebrisRecord& e = table[k];
    const BurstPosition at = position(e);
    spawn.number = static_cast<uint32_t>(layer);
    spawn.kind = e.kind.get();
    const gp<DebrisRecord> p = C3BPiece(c, e.kind.get(), layer, at.x.get(), at.y.get());
    if (p) p->value = e.value.get() & 0xFFFF;
    const int32_t speed = (xrt::kit::MulWrap(3, e.speed_factor.get()) / 2 + 80) / 2;
    C3BSetVelocity(c, p, speed, xrt::kit::AddWrap(e.direction.get(), kC3BDebrisTurn));
    if (p) {
      p->look = e.look.get();
      p->alpha = kC3BDebrisAlpha;
      p->mark = e.mark.get();
    }
    const gp<PartLink> link = C3BLinkAt(link_address);
    if (link_address != 0 && link->enabled.get() == 1) {
      const uint32_t owner = gp<ObjectRecord>(*gp<be<uint32_t>>(work))->class_word.get();
      LinkKill(c, p, owner, link->words[0].get(), link->words[1].get(), link->words[2].get(),
             link->words[3].get());
    }
    effects(e, at.x.get(), at.y.get());
  }
}

}  // namespace orvane::module
