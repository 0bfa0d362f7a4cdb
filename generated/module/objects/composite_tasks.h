#pragma once
// The 20-pool tasks of the large composite objects: the animation records'
// counters, the parts' open and close sequences, the debris bursts and the
// final burst. Each runs on the owner's task manager and works on the
// owner's work area; its own words live in a block of task memory that its
// starter allocates and its worker reads back.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// An animation record of the owner's work area: a frame counter that the
// tasks move, the drawn position of its piece and the mode that says which
// movement is wanted.
struct AnimRecord {
  be<int32_t> frame;
  uint8_t owner_owned_4[8];
  be<int32_t> x, y;           // the piece's position, 16.16
  uint8_t owner_owned_20[28];
  be<int32_t> completion;     // 256 once an opening has finished
  uint8_t owner_owned_52[8];
  be<int32_t> burst_flag_a;
  be<int32_t> mode;           // 0 idle, 1 rising or opening, 2 falling or closing, 3 open
  be<int32_t> burst_flag_b;
  be<int32_t> opened;
  uint8_t owner_owned_76[8];
};
XRT_CHECK_OFFSET(AnimRecord, x, 12);
XRT_CHECK_OFFSET(AnimRecord, completion, 48);
XRT_CHECK_OFFSET(AnimRecord, burst_flag_a, 60);
XRT_CHECK_OFFSET(AnimRecord, mode, 64);
XRT_CHECK_OFFSET(AnimRecord, opened, 72);
XRT_CHECK_SIZE(AnimRecord, 84);

inline constexpr int32_t kAnimIdle = 0;
inline constexpr int32_t kAnimRising = 1;
inline constexpr int32_t kAnimFalling = 2;
inline constexpr int32_t kAnimOpen = 3;
inline constexpr int32_t kAnimComplete = 256;

// One of the owner's two moving parts, as its open and close sequences
// drive it.
struct PartRecord {
  be<int32_t> active;         // 1 once opened, 0 while closing
  be<int32_t> opening;        // 1 while opening or open
  be<int32_t> x, y;
  uint8_t owner_owned_16[32];
  be<int32_t> stage;          // 0 opened, 5 closing, 7 closed
  uint8_t owner_owned_52[36];
  be<uint32_t> angle;
  be<int32_t> closing_a;
  uint8_t owner_owned_96[8];
  be<int32_t> frame;          // 7 to 15
  be<uint32_t> driver;        // handle of the task that drives the part, 0 = none
  be<int32_t> word_112;
  be<int32_t> word_116;
  uint8_t owner_owned_120[8];
  be<int32_t> pairs[48];      // cleared as an opening starts
  uint8_t owner_owned_320[12];
  be<int32_t> x_copy_a, y_copy_a, x_copy_b, y_copy_b;
  be<int32_t> cleared_a, cleared_b;
  be<int32_t> closing_b;
  uint8_t owner_owned_360[8];
  be<int32_t> close_timer;
};
XRT_CHECK_OFFSET(PartRecord, stage, 48);
XRT_CHECK_OFFSET(PartRecord, angle, 88);
XRT_CHECK_OFFSET(PartRecord, frame, 104);
XRT_CHECK_OFFSET(PartRecord, pairs, 128);
XRT_CHECK_OFFSET(PartRecord, x_copy_a, 332);
XRT_CHECK_OFFSET(PartRecord, closing_b, 356);
XRT_CHECK_OFFSET(PartRecord, close_timer, 368);
XRT_CHECK_SIZE(PartRecord, 372);

// A part's entries that the body drawing reads; an opening clears their
// first words.
struct PartEntry {
  be<uint32_t> live;
  uint8_t owner_owned_4[44];
};
XRT_CHECK_SIZE(PartEntry, 48);

// The words of a request pair that the debris aims by: the mode (the debris
// is aimed only in mode 1) and the four target words.
struct RequestPairWords {
  be<uint32_t> mode;
  be<uint32_t> words[4];
};
XRT_CHECK_SIZE(RequestPairWords, 20);

// The owner's work area, in the words the pool tasks read and write.
struct CompositeTaskWork {
  be<uint32_t> owner;
  uint8_t owner_owned_4[4];
  be<int32_t> burst_x, burst_y;
  uint8_t owner_owned_16[12];
  be<int32_t> word_28, word_32;
  be<uint32_t> manager;       // the owner's task manager
  uint8_t owner_owned_40[4];
  be<uint32_t> link;          // copied into the spawned records
  be<int32_t> param_a, param_b;
  uint8_t owner_owned_56[20];
  be<int32_t> request_a, request_b;
  be<int32_t> level;
  be<int32_t> level_target;
  uint8_t owner_owned_92[8];
  PartRecord parts[2];
  be<int32_t> follow_x, follow_y;
  be<int32_t> second_follow_x, second_follow_y;
  be<int32_t> pulse_counter;
  uint8_t owner_owned_864[4076];
  PartEntry part_entries[2][6];
  uint8_t owner_owned_5516[864];
  be<int32_t> sway;
  uint8_t owner_owned_6384[416];
  AnimRecord anims[9];
  uint8_t owner_owned_7556[584];
  be<uint32_t> first_element_body;  // collision body of the first target element
  uint8_t owner_owned_8144[916];
  RequestPairWords request_pairs[2];
  uint8_t owner_owned_9100[7184];
};
XRT_CHECK_OFFSET(CompositeTaskWork, manager, 36);
XRT_CHECK_OFFSET(CompositeTaskWork, link, 44);
XRT_CHECK_OFFSET(CompositeTaskWork, request_a, 76);
XRT_CHECK_OFFSET(CompositeTaskWork, level_target, 88);
XRT_CHECK_OFFSET(CompositeTaskWork, parts, 100);
XRT_CHECK_OFFSET(CompositeTaskWork, second_follow_x, 852);
XRT_CHECK_OFFSET(CompositeTaskWork, pulse_counter, 860);
XRT_CHECK_OFFSET(CompositeTaskWork, part_entries, 4940);
XRT_CHECK_OFFSET(CompositeTaskWork, sway, 6380);
XRT_CHECK_OFFSET(CompositeTaskWork, anims, 6800);
XRT_CHECK_OFFSET(CompositeTaskWork, first_element_body, 8140);
XRT_CHECK_OFFSET(CompositeTaskWork, request_pairs, 9060);
XRT_CHECK_SIZE(CompositeTaskWork, 16284);

// The animation records by role.
inline constexpr uint32_t kOpeningPiece = 0;  // +6800, with its open and close sequence
inline constexpr uint32_t kLeftPiece = 1;     // +6884
inline constexpr uint32_t kRightPiece = 2;    // +6968
inline constexpr uint32_t kBurstPieces = 3;   // +7052 and +7136, the bursting pieces
inline constexpr uint32_t kPartAnims = 7;     // +7388 + 84 x part

inline gp<AnimRecord> AnimAt(gp<CompositeTaskWork> work, uint32_t index) {
  return gp<AnimRecord>(work.address() + offsetof(CompositeTaskWork, anims) + sizeof(AnimRecord) * index);
}
inline gp<PartRecord> PartAt(gp<CompositeTaskWork> work, uint32_t index) {
  return gp<PartRecord>(work.address() + offsetof(CompositeTaskWork, parts) + sizeof(PartRecord) * index);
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
  be<uint32_t> value;       // its low half becomes the record's value word
  be<int32_t> offset_x;     // from the burst position, 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;
  be<int32_t> direction;    // in eighths of the angle
  be<int32_t> look;         // base of the records' look word
  be<uint32_t> particle_kind;
  be<int32_t> particle_count;
};
XRT_CHECK_OFFSET(DebrisEntry, speed, 16);
XRT_CHECK_OFFSET(DebrisEntry, particle_count, 32);
XRT_CHECK_SIZE(DebrisEntry, 36);

// The arguments of a 20-pool task routine.
struct PoolTask {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  uint32_t handle;

  gp<CompositeTaskWork> work() const { return gp<CompositeTaskWork>(owner->work_address.get()); }
  // The task's block: a starter allocates it with its size, a worker reads
  // it back (0 when the task memory heap had no room for it).
  template <typename Block>
  gp<Block> Allocate() const {
    return gp<Block>(AllocTaskMemory20(c, manager, handle, sizeof(Block)));
  }
  template <typename Block>
  gp<Block> Memory() const {
    return gp<Block>(AllocTaskMemory20(c, manager, handle, 0));
  }
  uint32_t End() const {
    KillTask20(c, manager, handle);
    return 0;
  }
  uint32_t SwitchTo(CodeSymbol worker) const {
    SetTaskRoutine20(c, manager, handle, c.Address(worker));
    return 1;
  }
};

// A pool task's countdown: true on the frames the task steps. It steps when
// the decremented countdown is no longer positive (`or_zero` false) or has
// gone negative (`or_zero` true), and is then reloaded with the interval.
inline bool CountdownStep(be<int32_t>& countdown, int32_t interval, bool or_zero) {
  const int32_t left = SubWrap(countdown.get(), 1);
  countdown = left;
  if (or_zero ? left >= 0 : left > 0) return false;
  countdown = interval;
  return true;
}

// Draws made with the generator's own arithmetic: the seed's upper half
// modulo n, and its lowest bit.
inline uint32_t DebrisDraw(const GuestContext& c, uint32_t n) {
  return (AdvanceRandomSeed(c) >> 16) % n;
}
inline uint32_t DebrisBit(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) & 1; }

uint32_t RequestAnimOpen(GuestContext& c, gp<ObjectRecord> owner, int32_t a, int32_t b);
void BurstEmitterA(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer,
                   uint32_t link);
void BurstEmitterB(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer,
                   uint32_t link);
void BurstEmitterC(GuestContext& c, gp<ObjectRecord> owner, gp<BurstPosition> at, int32_t layer,
                   uint32_t link);
void BurstEmitterD(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisEntry> table, int32_t count,
                   gp<BurstPosition> at, int32_t layer, uint32_t link);
// The effect-kind record shared with other object routines: the kind and
// the kind's word from its table.
void SetEffectKind(GuestContext& c, uint32_t kind);
// The pool record that marks where a piece bursts, at (x, y).
void SpawnBurstMark(GuestContext& c, int32_t x, int32_t y);

}  // namespace orvane::module
