#pragma once
// The chain-hook enemy: a body of seventeen swaying segments with a cover,
// four gun mounts, twin cannons and a core, and a hook that flies out on a
// chain of four links. It fights first with its core as the target (hit
// entry A), then, once the core has burst, with the body (hit entry B).
//
// This is the view of its whole work area, the layout of its two hit
// entries and the bodies its routines share between files: the core's hit
// handler, bursts, chain drawing and script hooks are in
// chain_hook_enemy.cpp, the three attack routines in chain_hook_attacks.cpp.

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kChainHookWorkSize = 4484;
inline constexpr uint32_t kChainHookBodySegments = 17;
inline constexpr uint32_t kChainHookSegmentSlots = 6;
inline constexpr uint32_t kChainHookHistory = 102;
inline constexpr uint32_t kChainHookLinks = 4;
inline constexpr uint32_t kChainHookLinkPairs = 6;
inline constexpr uint32_t kChainHookHookSegments = 9;
inline constexpr uint32_t kChainHookMounts = 4;

// The cover's states (+52).
enum ChainHookCover : uint32_t {
  kChainHookCoverClosed = 0,
  kChainHookCoverOpening = 1,
  kChainHookCoverClosing = 2,
  kChainHookCoverOpen = 3
};

struct ChainHookPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(ChainHookPoint, 8);

// One of a body segment's six slots.
struct ChainHookSegmentSlot {
  be<uint32_t> phase;
  be<int32_t> x_offset, y_offset;
  uint8_t unused_12[12];
};
XRT_CHECK_SIZE(ChainHookSegmentSlot, 24);

struct ChainHookSegment {
  ChainHookSegmentSlot slot[kChainHookSegmentSlots];
};
XRT_CHECK_SIZE(ChainHookSegment, 144);

// One link of the hook's chain: six (x, y) pairs of whole pixels, pair 0
// the newest.
struct ChainHookLink {
  ChainHookPoint pair[kChainHookLinkPairs];
};
XRT_CHECK_SIZE(ChainHookLink, 48);

// One drawn segment of the chain between the body and the hook.
struct ChainHookHookSegment {
  be<uint32_t> phase;
  uint8_t unused_4[4];
  be<int32_t> swing;
  be<int32_t> x, y;
  be<uint32_t> loose;
};
XRT_CHECK_SIZE(ChainHookHookSegment, 24);

struct ChainHookMount {
  be<int32_t> x, y;
  be<int32_t> recoil;
  be<uint32_t> recoil_direction;  // the recoil pushes the drawn gun along it
  be<uint32_t> aim;
  be<int32_t> aim_timer;
  be<uint32_t> aim_lock;  // non-zero: the aim is kept for the rest of a volley
  uint8_t unused_28[12];
};
XRT_CHECK_SIZE(ChainHookMount, 40);

struct ChainHookEnemyWork {
  be<uint32_t> owner;              // the object record
  be<int32_t> anchor_x, anchor_y;  // the body; hit entry B's boxes follow it
  be<int32_t> anim_value;          // the body's speed, from the script
  be<uint32_t> anim_cell;          // the body's direction, from the script
  be<int32_t> gun_aim_interval;    // reload of the mounts' aim timers
  be<int32_t> cover_timer;
  be<int32_t> cover_step_interval;
  be<int32_t> cover_step;         // 0 closed .. 7 open
  be<int32_t> cannon_step_timer;  // while the twin cannons open
  be<int32_t> cannon_step_interval;
  be<int32_t> cannon_frame_a;  // 0..15
  be<int32_t> cannon_frame_b;
  be<uint32_t> cover_state;  // a ChainHookCover
  be<uint32_t> cover_close_request;
  uint8_t unused_60[4];
  be<uint32_t> cover_angle;       // 256 at rest
  be<uint32_t> second_form_step;  // 0 rising, 1 gun mounts firing
  be<int32_t> rise_distance;      // the rise ends at 128.0
  be<uint32_t> hook_gun_state;    // 0 hook returning, 1 hook gun firing
  be<int32_t> hook_gun_delay;
  uint8_t unused_84[24];
  be<int32_t> hook_gun_rest_timer;
  be<int32_t> hook_gun_rest;
  be<int32_t> hook_gun_timer;
  be<int32_t> hook_gun_interval;
  be<int32_t> hook_gun_shots_left;
  be<int32_t> hook_gun_burst_size;
  be<uint32_t> hook_gun_aim;
  be<int32_t> volley_rest_timer;
  be<int32_t> volley_rest;
  be<int32_t> volley_tick_timer;
  be<int32_t> volley_tick_interval;
  be<int32_t> volley_ticks_left;  // 0 while resting
  be<int32_t> volley_length;
  uint8_t unused_160[4];
  be<uint32_t> volley_word;  // cleared as a volley starts, never read
  be<int32_t> volley_aim_offset;
  be<int32_t> volley_aim_step;
  be<int32_t> volley_speed;
  be<uint32_t> cannon_state;  // 0 cannons opening, 1 cannons firing
  be<int32_t> cannon_rest_timer;
  be<int32_t> cannon_rest;
  be<int32_t> cannon_timer;
  be<int32_t> cannon_interval;
  be<int32_t> cannon_shots_left;
  be<int32_t> cannon_burst_size;
  uint8_t unused_208[8];
  be<uint32_t> cannon_sway_phase;
  uint8_t unused_220[4];
  be<int32_t> gun_b_rest_timer;
  be<int32_t> gun_b_rest;
  be<int32_t> gun_b_long_rest;  // after the last burst of a cycle
  be<int32_t> gun_b_timer;
  be<int32_t> gun_b_interval;
  be<int32_t> gun_b_shots_left;  // 0 while resting
  be<int32_t> gun_b_burst_size;
  be<int32_t> gun_b_bursts_left;
  be<int32_t> gun_b_bursts_per_cycle;
  be<uint32_t> gun_b_aim;
  be<uint32_t> first_form_step;  // 0 opening wait, 1 core guns firing
  be<int32_t> opening_wait;
  be<uint32_t> gun_b_shot_count;
  uint8_t unused_276[8];
  be<int32_t> gun_a_timer;
  be<int32_t> gun_a_interval;
  be<int32_t> gun_a_shots_left;
  be<int32_t> gun_a_burst_size;
  be<uint32_t> gun_a_shot_count;
  be<uint32_t> gun_a_aim;
  uint8_t unused_308[4];
  be<uint32_t> body_down;  // the body's hit points have run out
  be<int32_t> body_hit_points;
  be<int32_t> body_start_hit_points;
  be<int32_t> body_full_hit_points;
  be<uint32_t> second_form;  // 1 from the core's burst on
  be<int32_t> core_hit_points;
  be<uint32_t> core_tint;
  be<uint32_t> core_flash_count;
  be<uint32_t> body_tint;  // 0x808080 when normal
  be<uint32_t> body_flash_count;
  be<uint32_t> entered;  // the body has been inside the screen
  be<int32_t> debris_tag;
  be<int32_t> core_shield;   // non-zero: the core takes no hits
  be<uint32_t> hit_entry_b;  // the body's entry (2 boxes)
  be<uint32_t> hit_entry_a;  // the core's entry (1 box)
  be<uint32_t> part_link;
  ChainHookSegment segment[kChainHookBodySegments];
  ChainHookPoint history[kChainHookHistory];  // the anchor n frames ago
  be<int32_t> core_x, core_y;                 // hit entry A's box follows them
  be<int32_t> hook_x, hook_y;
  uint8_t unused_3656[24];
  be<uint32_t> hook_direction;
  be<int32_t> hook_speed;
  be<uint32_t> hook_mode;  // 0..7
  be<int32_t> hook_target_x, hook_target_y;
  be<int32_t> hook_acceleration;
  be<uint32_t> hook_speed_row;  // row of the hook speed table
  be<int32_t> hook_half_distance;
  be<int32_t> hook_step_timer;
  be<int32_t> hook_step_interval;
  be<int32_t> hook_anchor_x, hook_anchor_y;
  be<uint32_t> hook_aim;
  be<uint32_t> hook_aim_lock;
  uint8_t unused_3736[16];
  be<int32_t> hook_push_speed;
  be<uint32_t> hook_push_direction;
  ChainHookLink link[kChainHookLinks];
  be<uint32_t> hook_segment_count;
  uint8_t unused_3956[24];
  ChainHookHookSegment hook_segment[kChainHookHookSegments];
  uint8_t unused_4196[4];
  be<uint32_t> hook_burst;  // the death sequence has burst the hook
  ChainHookMount mount[kChainHookMounts];
  ChainHookPoint part_anchor[6];  // A and B followed by the attached sprites
  be<int32_t> death_state;        // 0 alive, 1..7 the death sequence
  be<int32_t> death_timer;
  be<int32_t> blast_timer;
  be<int32_t> blast_interval;
  be<int32_t> boom_timer;
  be<int32_t> boom_interval;
  be<uint32_t> piece_index;       // 0..7
  be<uint32_t> blast_spot_index;  // 0..15
  be<int32_t> drift_speed;        // x 16
  be<int32_t> debris_stage;
  be<int32_t> debris_timer;
  be<int32_t> debris_count;
  uint8_t unused_4460[8];
  be<uint32_t> killer_word;  // word +20 of the last contact's dealer
  be<uint32_t> killer;       // that dealer, 0 for none
  be<int32_t> drift_side;    // +1 or -1
  be<uint32_t> wreck;
};
XRT_CHECK_OFFSET(ChainHookEnemyWork, anchor_x, 4);
XRT_CHECK_OFFSET(ChainHookEnemyWork, anim_cell, 16);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cover_step, 32);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cannon_frame_b, 48);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cover_close_request, 56);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cover_angle, 64);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_gun_delay, 80);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_gun_rest_timer, 108);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_gun_aim, 132);
XRT_CHECK_OFFSET(ChainHookEnemyWork, volley_length, 156);
XRT_CHECK_OFFSET(ChainHookEnemyWork, volley_word, 164);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cannon_state, 180);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cannon_burst_size, 204);
XRT_CHECK_OFFSET(ChainHookEnemyWork, cannon_sway_phase, 216);
XRT_CHECK_OFFSET(ChainHookEnemyWork, gun_b_rest_timer, 224);
XRT_CHECK_OFFSET(ChainHookEnemyWork, gun_b_aim, 260);
XRT_CHECK_OFFSET(ChainHookEnemyWork, gun_b_shot_count, 272);
XRT_CHECK_OFFSET(ChainHookEnemyWork, gun_a_timer, 284);
XRT_CHECK_OFFSET(ChainHookEnemyWork, gun_a_aim, 304);
XRT_CHECK_OFFSET(ChainHookEnemyWork, body_down, 312);
XRT_CHECK_OFFSET(ChainHookEnemyWork, body_full_hit_points, 324);
XRT_CHECK_OFFSET(ChainHookEnemyWork, core_hit_points, 332);
XRT_CHECK_OFFSET(ChainHookEnemyWork, body_tint, 344);
XRT_CHECK_OFFSET(ChainHookEnemyWork, debris_tag, 356);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hit_entry_b, 364);
XRT_CHECK_OFFSET(ChainHookEnemyWork, part_link, 372);
XRT_CHECK_OFFSET(ChainHookEnemyWork, segment, 376);
XRT_CHECK_OFFSET(ChainHookEnemyWork, segment[16].slot[0].y_offset, 2688);
XRT_CHECK_OFFSET(ChainHookEnemyWork, history, 2824);
XRT_CHECK_OFFSET(ChainHookEnemyWork, core_x, 3640);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_x, 3648);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_direction, 3680);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_speed_row, 3704);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_anchor_x, 3720);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_aim_lock, 3732);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_push_speed, 3752);
XRT_CHECK_OFFSET(ChainHookEnemyWork, link, 3760);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_segment_count, 3952);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_segment, 3980);
XRT_CHECK_OFFSET(ChainHookEnemyWork, hook_burst, 4200);
XRT_CHECK_OFFSET(ChainHookEnemyWork, mount, 4204);
XRT_CHECK_OFFSET(ChainHookEnemyWork, part_anchor, 4364);
XRT_CHECK_OFFSET(ChainHookEnemyWork, death_state, 4412);
XRT_CHECK_OFFSET(ChainHookEnemyWork, blast_spot_index, 4440);
XRT_CHECK_OFFSET(ChainHookEnemyWork, debris_count, 4456);
XRT_CHECK_OFFSET(ChainHookEnemyWork, killer_word, 4468);
XRT_CHECK_OFFSET(ChainHookEnemyWork, wreck, 4480);
XRT_CHECK_SIZE(ChainHookEnemyWork, kChainHookWorkSize);

inline gp<ChainHookEnemyWork> ChainHookWorkOf(gp<ObjectRecord> object) {
  return gp<ChainHookEnemyWork>(object->work_address);
}

// The hit entries, both in hit group 0 with the object record as handler
// argument. Entry A (the core) has one box that follows core x/y; entry B
// (the body) two that follow the anchor, moved 20 pixels down and up.
inline constexpr uint32_t kChainHookCoreBoxes = 1;
inline constexpr uint32_t kChainHookBodyBoxes = 2;
inline constexpr uint32_t kChainHookBoxPower = 1;
inline constexpr UnitBox kChainHookCoreBox{40, 40, 32, 32};
inline constexpr UnitBox kChainHookCoreBoxMode2{70, 70, 32, 32};
inline constexpr UnitBox kChainHookBodyBox[kChainHookBodyBoxes] = {{100, 100, 128, 32}, {60, 60, 64, 24}};
inline constexpr uint32_t kChainHookBodyBoxYOffset[kChainHookBodyBoxes] = {0x00140000, 0xFFEC0000};

// The body's tint while it is neither flashing nor low.
inline constexpr uint32_t kChainHookNormalTint = 0x808080;

// A row of the burst tables the core's burst and the death sequence throw
// pieces from. The core's table holds half of each piece's start delay and
// its chips in pairs; the death's piece table leaves the offsets and the
// start delay unused and holds a quarter of the speed.
struct ChainHookBurstRow {
  be<uint32_t> kind;
  be<uint32_t> value;  // its low half goes to the piece
  be<int32_t> dx, dy;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> start_delay;
  be<uint32_t> chip_kind;
  be<int32_t> chips;
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(ChainHookBurstRow, speed, 16);
XRT_CHECK_OFFSET(ChainHookBurstRow, chip_kind, 28);
XRT_CHECK_SIZE(ChainHookBurstRow, 40);

// The piece (delayed effect) and chip (pooled effect) of `kind` on `depth`
// at the spawn words; 0 when the effect's ring or pool is full.
inline gp<DelayedEffectRecord> ChainHookTakePiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}
inline gp<PooledEffectRecord> ChainHookTakeChip(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<PooledEffectRecord>(c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth));
}

// Bursts the core at the pair (x, y) whose guest address is `pair`: the
// pieces and chips of the core burst table at depth `depth`, each piece
// tagged `tag` and credited to the killer.
void ChainHookBurstCore(GuestContext& c, gp<ChainHookEnemyWork> work, uint32_t pair, int32_t depth, int32_t tag);
// Bursts the hook at the pair (x, y) whose guest address is `pair`: the
// pieces, sparks and chips of the hook burst table at depth `depth`.
void ChainHookBurstHook(GuestContext& c, uint32_t pair, int32_t depth);
// The five chips the core's and the body's bursts leave at the anchor, at
// depth `depth` + 1.
void ChainHookAnchorChips(GuestContext& c, const ChainHookEnemyWork& w, int32_t depth);
// Draws the chain's segments along the curve through the four links and
// the hook's head, from depth `depth` on.
void ChainHookDrawChain(GuestContext& c, gp<ChainHookEnemyWork> work, int32_t depth);

}  // namespace orvane::module
