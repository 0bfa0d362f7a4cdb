// One frame of 16 chain-hook enemies, each with its update (tint, death
// step, debris, body and segments, screen bounds, body points, gun mounts,
// cover, hook and chain), its mode-0 attack routine and its chain drawing,
// against the same steps written as plain host code over host structures.
// Both sides start from the same set-up and must draw the same sprites and
// make the same shots.
//
// Twelve units fight (eight in the first form, four in the second), four are
// in the blast phases of their death with their hooks left hovering,
// following, recalled or braking. Every body moves along +x at the speed its
// field scrolls back by (the dying ones drift that way too), and the dying
// units' timers are far from running out, so that the frames repeat without
// a unit leaving the screen or bursting.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kUnits = 16;
// The game block's layers are numbered from 0, while an object record's scroll_layer holds the
// number plus one.
constexpr uint32_t kField = 1;  // the units' layer 2
// Neither the set-up nor Run advances this counter. Its bits under the mask 0xE are clear, so the
// low-health tint shows on every frame in which a weakened core isn't hit.
constexpr uint32_t kFrameCounter = 0x40;
constexpr uint32_t kSeed = 0x2468ACE1;
constexpr int32_t kFar = 1 << 28;  // a timer that does not run out in a benchmark
constexpr uint32_t kSpeedRows = 16;
constexpr int32_t kScroll = -4096;  // one speed step along +x, taken back
constexpr uint32_t kAlongX = 128;
// The drift side that turns a dying body's drift along +x, and the drift
// speed of one speed step.
constexpr int32_t kDriftSide = -8;
// BlastPhase turns the pair into the heading (-8 + 16) * 16 = 128 and the speed 16 / 16 = 1, which
// are the heading and speed the fighting units start with.
constexpr int32_t kDriftSpeed = 16;

// --- the set-up both sides start from --------------------------------------

enum class Role { kFirstForm, kSecondForm, kDying };
// Of each four units, 0 and 1 are in the first form, 2 is in the second and 3 is dying, which
// gives 8, 4 and 4 of the 16.
Role RoleOf(uint32_t i) {
  if (i % 4 == 3) return Role::kDying;
  return i % 4 == 2 ? Role::kSecondForm : Role::kFirstForm;
}
int32_t StartX(uint32_t i) { return static_cast<int32_t>(40 + 12 * i) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(150 + 6 * (i % 5)) * kUnit; }
int32_t MountDx(uint32_t n) { return static_cast<int32_t>(n * 24) * kUnit - 36 * kUnit; }
int32_t MountDy(uint32_t n) { return static_cast<int32_t>(n % 2 == 0 ? 20 : 28) * kUnit; }
int32_t SpeedInterval(uint32_t r) { return static_cast<int32_t>(r % 3); }
int32_t SpeedAcceleration(uint32_t r) { return static_cast<int32_t>(1 + r % 4); }
// The remainder runs from 0 to 16 and is made signed before the 8 is taken off, so the offsets run
// from -8 to 8; an unsigned subtraction would wrap for small remainders.
int8_t HeadOffset(uint32_t j) { return static_cast<int8_t>(static_cast<int32_t>((j * 11) % 17) - 8); }
uint32_t SegmentPhase(uint32_t i, uint32_t k, uint32_t n) { return (i * 29 + k * 37 + n * 8) & kAngleMask; }
int32_t SegmentOffset(uint32_t i, uint32_t k, uint32_t n) {
  return static_cast<int32_t>((i * 7 + k * 13 + n * 5) % 41) * 4096 - 20 * 4096;
}
// A dying unit's hook mode: hovering, following, recalled, braking.
uint32_t DyingHookMode(uint32_t i) {
  // Units 3, 7, 11 and 15 take modes 4, 7, 6 and 2 in that order.
  constexpr uint32_t kModes[] = {4, 7, 6, 2};
  return kModes[(i / 4) % 4];
}
// The flag 0x1 lies within the mask that Tint tests, so it counts as a hit. Tint clears the flags
// as it reads them, so these contacts act on the first frame only.
uint32_t ContactFlags(uint32_t i, uint32_t box) { return (i + box) % 3 == 0 ? 0x1 : 0; }

// The neighbours' answers on both sides.
int32_t AimFrom(int32_t x, int32_t y) { return ((x / kUnit) * 3 + y / kUnit) & 511; }
// The direction from (x2, y2) to (x1, y1): 0 along +y, 128 along +x.
uint32_t DirectionFrom(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The arguments of atan2 are swapped from the usual order, which puts 0 along +y. A point
  // straight along +x gives a quarter turn, 0.25 * 512 = 128; one along -x gives -128, which the
  // mask wraps to 384. Equal points give 0. Converting to double before subtracting avoids integer
  // overflow.
  const double turn = std::atan2(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2) / (2 * std::numbers::pi);
  return static_cast<uint32_t>(static_cast<int32_t>(std::lround(turn * 512))) & kAngleMask;
}

// The work words of one unit, laid out for its role.
struct UnitStart {
  Role role;
  int32_t x, y;
  uint32_t second_form, second_form_step, first_form_step;
  int32_t opening_wait, rise_distance, core_hit_points;
  uint32_t cover_state;
  int32_t cover_step, cover_timer, core_shield;
  int32_t death_state, debris_stage;
  uint32_t hook_mode, hook_burst;
  int32_t hook_x, hook_y, hook_speed, hook_push_speed;
  uint32_t hook_direction, hook_push_direction;
  int32_t hook_target_x, hook_target_y;
};

// Spreads the units over the branches of the update and the attack by remainders of i, so that one
// frame of 16 units runs many of them side by side.
UnitStart StartOf(uint32_t i) {
  UnitStart s{};
  s.role = RoleOf(i);
  s.x = StartX(i);
  s.y = StartY(i);
  s.second_form = s.role == Role::kFirstForm ? 0 : 1;
  // Units 2 and 10 start ready for the volley, while 6 and 14 still have to rise.
  s.second_form_step = i % 8 == 2 ? 1 : 0;
  // SecondForm adds one unit a frame until 128 is reached: unit 6 starts at 24 and rises for 104
  // frames, unit 14 starts at 56 and rises for 72. Both are still on the screen when they stop.
  s.rise_distance = static_cast<int32_t>(i * 4) * kUnit;
  s.first_form_step = i % 8 == 0 ? 0 : 1;
  // Unit 0 spends three frames waiting and opens its cover on the fourth; unit 8, also at step 0,
  // has no wait and opens it on its first attack.
  s.opening_wait = i % 16 == 0 ? 3 : 0;
  // Tint compares the core's points with 6656, so every third unit shows the low-health colour and
  // the others don't.
  s.core_hit_points = i % 3 == 0 ? 4000 : 20000;
  s.cover_state = i % 4;
  s.cover_step = static_cast<int32_t>(i % 8);
  s.cover_timer = static_cast<int32_t>(i % 3);
  s.core_shield = static_cast<int32_t>(i % 2);
  s.death_state = s.role == Role::kDying ? (i % 8 == 3 ? 2 : 3) : 0;
  // The two death states get different debris stages: at 5 StepDebris counts the timer down, at 20
  // it does nothing.
  s.debris_stage = s.death_state == 2 ? 5 : (s.death_state == 3 ? 20 : 0);
  s.hook_mode = s.role == Role::kDying ? DyingHookMode(i) : 0;
  // With its hook burst, unit 15 still has its chain drawn, but DrawHead returns before the head
  // and plate sprites.
  s.hook_burst = i == 15 ? 1 : 0;
  s.hook_x = s.x + static_cast<int32_t>(i % 5) * 6 * kUnit;
  s.hook_y = s.y + static_cast<int32_t>(80 + 10 * (i % 4)) * kUnit;
  s.hook_speed = static_cast<int32_t>(4 + i % 4);
  s.hook_direction = (i * 53) & kAngleMask;
  // StepMode takes 3 a frame off the push, so 12 lasts four frames: 12, 9, 6, 3, then 0.
  s.hook_push_speed = i % 5 == 0 ? 12 : 0;
  s.hook_push_direction = (i * 97) & kAngleMask;
  s.hook_target_x = s.x + static_cast<int32_t>(i % 3) * 5 * kUnit;
  s.hook_target_y = s.y + 120 * kUnit;
  return s;
}

// The attack's timers, which both sides start from the same values.
struct AttackStart {
  int32_t interval, burst, rest, long_rest, bursts;
};
AttackStart AttackOf(uint32_t i) {
  return {static_cast<int32_t>(2 + i % 3), static_cast<int32_t>(3 + i % 4), static_cast<int32_t>(10 + i % 7),
          static_cast<int32_t>(30 + i % 5), static_cast<int32_t>(2 + i % 2)};
}

// The words both sides' units start with, in the guest's work area or the
// host's structure of the same names.
template <class Unit>
void LayUnitWords(Unit& u, uint32_t i) {
  // Being a template over the unit type, this one body fills both the guest's work area and the
  // host's structure. A word set here must exist under the same name in both, and words not set
  // here must start equal by other means.
  const UnitStart s = StartOf(i);
  const AttackStart a = AttackOf(i);
  u.anchor_x = s.x;
  u.anchor_y = s.y;
  u.entered = 1;
  u.gun_aim_interval = 3;
  u.cover_angle = 256;
  u.cover_state = s.cover_state;
  u.cover_step = s.cover_step;
  u.cover_timer = s.cover_timer;
  u.cover_step_interval = 5;
  u.cover_close_request = i % 6 == 1 ? 1 : 0;
  u.core_shield = s.core_shield;
  u.core_hit_points = s.core_hit_points;
  u.core_x = s.x;
  u.core_y = s.y + 8 * kUnit;
  u.second_form = s.second_form;
  u.second_form_step = s.second_form_step;
  u.rise_distance = s.rise_distance;
  u.first_form_step = s.first_form_step;
  u.opening_wait = s.opening_wait;
  u.gun_a_interval = a.interval;
  u.gun_a_burst_size = a.burst;
  // Gun A starts with a full burst. Gun B's shots left are not set, so it begins with its rest and
  // loads its first burst when that runs out.
  u.gun_a_shots_left = a.burst;
  u.gun_b_interval = a.interval + 1;
  u.gun_b_burst_size = a.burst;
  u.gun_b_rest = a.rest;
  u.gun_b_long_rest = a.long_rest;
  u.gun_b_bursts_per_cycle = a.bursts;
  u.gun_b_bursts_left = a.bursts;
  u.volley_rest = a.rest;
  u.volley_tick_interval = a.interval;
  // Volley adds one to this each time it loads a volley, up to 4.
  u.volley_length = 2;
  u.cannon_step_interval = 1;
  u.cannon_frame_a = static_cast<int32_t>(i % 16);
  u.cannon_frame_b = static_cast<int32_t>(i % 16);
  u.cannon_rest = a.rest;
  u.cannon_interval = a.interval;
  u.cannon_burst_size = a.burst;
  u.hook_gun_delay = static_cast<int32_t>(i % 3);
  u.hook_gun_rest = a.rest;
  u.hook_gun_interval = a.interval;
  u.hook_gun_burst_size = a.burst;
  u.death_state = s.death_state;
  u.death_timer = kFar;
  u.blast_timer = kFar;
  u.boom_timer = kFar;
  u.anim_value = 1;
  u.anim_cell = kAlongX;
  u.drift_side = kDriftSide;
  u.drift_speed = kDriftSpeed;
  u.debris_stage = s.debris_stage;
  u.debris_timer = kFar;
  u.hook_mode = s.hook_mode;
  u.hook_burst = s.hook_burst;
  u.hook_x = s.hook_x;
  u.hook_y = s.hook_y;
  u.hook_speed = s.hook_speed;
  u.hook_direction = s.hook_direction;
  u.hook_push_speed = s.hook_push_speed;
  u.hook_push_direction = s.hook_push_direction;
  u.hook_target_x = s.hook_target_x;
  u.hook_target_y = s.hook_target_y;
  u.hook_anchor_x = s.hook_target_x;
  u.hook_anchor_y = s.hook_target_y;
  u.hook_step_interval = 2;
  u.hook_acceleration = 1;
  u.hook_aim = 256;
  // The past positions start at the body itself, so that StringChain, which reads the point six
  // frames back, has a sensible one on the first frame.
  for (auto& p : u.history) {
    p.x = s.x;
    p.y = s.y;
  }
  for (uint32_t k = 0; k < kChainHookHookSegments; ++k) {
    u.hook_segment[k].phase = SegmentPhase(i, k, 0);
    // DrawChain still places loose segments but doesn't draw them, so the dying units show only
    // their first seven.
    u.hook_segment[k].loose = s.role == Role::kDying && k >= 7 ? 1 : 0;
  }
  // Staggers the mounts: mount n first turns its aim on frame n + 1 instead of all of them turning
  // together.
  for (uint32_t n = 0; n < kChainHookMounts; ++n) u.mount[n].aim_timer = static_cast<int32_t>(n);
}

// The compiler-made equality covers every field, so two shots agree only if kind, place, speed,
// direction and parameters all match.
struct ShotMade {
  bool checked;
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t direction, p1, p2;
  int32_t extra;
  bool operator==(const ShotMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

std::vector<ShotMade> g_guest_shots;

// Reads x and y from the second and third argument registers; the first isn't needed because the
// aim depends on the position alone.
void AimDouble(PPCContext& ctx, uint8_t*) {
  ctx.r3 = static_cast<uint32_t>(AimFrom(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
}
void DirectionDouble(PPCContext& ctx, uint8_t*) {
  ctx.r3 = DirectionFrom(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<int32_t>(ctx.r6));
}
// The first argument register is not recorded, while the shot's own values are taken from r4 on.
void RecordShot(PPCContext& ctx, uint8_t* base) {
  // The ninth argument is the kit's stack word of the call.
  g_guest_shots.push_back({false, static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                           static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8),
                           static_cast<uint32_t>(ctx.r9), static_cast<uint32_t>(ctx.r10),
                           static_cast<int32_t>(xrt::LoadBE<uint32_t>(base, static_cast<uint32_t>(ctx.r1) + 84))});
}
// This call carries its extra word in r9 and has no p1 and p2, which are stored as 0. The host's
// volley writes 0 for them too, or the comparison would fail.
void RecordCheckedShot(PPCContext& ctx, uint8_t*) {
  g_guest_shots.push_back({true, static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                           static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8), 0,
                           0, static_cast<int32_t>(ctx.r9)});
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    // RecordSprite works on this shared pool, so it must be allocated before any guest drawing
    // runs.
    bench::g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * bench::kSpriteEntries);
    // Host functions are registered at the guest addresses of the neighbouring routines, so that
    // the guest code's calls reach them. They use the same AimFrom and DirectionFrom as the host
    // side, which keeps both sides' aims equal.
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &bench::RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &AimDouble);
    space_.code().RegisterFunction(c.Address(sym::AngleStep), &DirectionDouble);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &RecordShot);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletChecked), &RecordCheckedShot);
    space_.code().RegisterFunction(c.Address(sym::EnlistObject), &bench::ReturnsZero);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    game->mode = 0;
    game->fire_anywhere = 0;
    game.layer_step(kField) = kScroll;
    Word(c, sym::StageFrameCounter) = kFrameCounter;
    Word(c, sym::RandomSeed) = kSeed;
    bench::FillGameSineTable(c);
    const gp<ChainHookPoint> mounts(c.Address(sym::ChainHookMountOffsets));
    for (uint32_t n = 0; n < kChainHookMounts; ++n) {
      mounts[n].x = MountDx(n);
      mounts[n].y = MountDy(n);
    }
    // The table holds two words a row: the interval at 2r and the acceleration at 2r + 1.
    for (uint32_t r = 0; r < kSpeedRows; ++r) {
      Word(c, sym::ChainHookSpeedTable, 2 * r) = static_cast<uint32_t>(SpeedInterval(r));
      Word(c, sym::ChainHookSpeedTable, 2 * r + 1) = static_cast<uint32_t>(SpeedAcceleration(r));
    }
    // Seventeen head frames with an x and a y byte each make 34; DrawHead's frame runs from 0 to
    // 16.
    for (uint32_t j = 0; j < 34; ++j) *gp<int8_t>(c.Address(sym::ChainHookHeadOffsets) + j) = HeadOffset(j);

    for (uint32_t i = 0; i < kUnits; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      o->active = 1;
      o->scroll_layer = static_cast<int32_t>(kField + 1);
      o->game_block = game.address();
      o->work_address = space_.Alloc(kChainHookWorkSize);
      objects_[i] = o.address();
      // Lay reaches the work area through the object record, so the work address must be stored
      // before this call.
      Lay(i, o);
    }
  }

  void Run() {
    GuestContext c = Context();
    // Both lists are emptied first, so Positions and Shots describe the last frame only, and a
    // reference taken from them changes with the next Run.
    bench::g_guest_drawn.clear();
    g_guest_shots.clear();
    for (uint32_t i = 0; i < kUnits; ++i) {
      const uint32_t object = objects_[i];
      c.Call(sym::ChainHookEnemy_Update, object);
      c.Call(sym::ChainHookEnemy_AttackMode0, object);
      c.Call(sym::ChainHookEnemy_DrawChain, gp<ObjectRecord>(object)->work_address.get(), 100 + 2 * i);
    }
  }
  const std::vector<bench::DrawnSprite>& Positions() const { return bench::g_guest_drawn; }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }

 private:
  GuestContext Context() { return space_.Context(); }

  // A hit entry with `boxes` boxes, box k touched with ContactFlags(i, k).
  uint32_t HitEntryOf(uint32_t i, uint32_t boxes, uint32_t first) {
    const gp<HitEntry> entry(space_.Alloc(kHitEntrySize));
    // Points at the word that the next shape's address goes into: first the entry's own head, then
    // each new shape's next field. The shapes are thus chained in box order.
    be<uint32_t>* link = &entry->first_shape;
    for (uint32_t k = 0; k < boxes; ++k) {
      const gp<HitShape> shape(space_.Alloc(sizeof(HitShape)));
      shape->contact_flags = ContactFlags(i, first + k);
      *link = shape.address();
      link = &shape->next;
    }
    return entry.address();
  }

  void Lay(uint32_t i, gp<ObjectRecord> o) {
    ChainHookEnemyWork& w = *ChainHookWorkOf(o);
    LayUnitWords(w, i);
    w.owner = o.address();
    w.debris_tag = static_cast<int32_t>(kField);
    w.hit_entry_b = HitEntryOf(i, kChainHookBodyBoxes, 0);
    // The core's boxes are numbered from 2, which matches the single core_contacts word that the
    // host lays from ContactFlags(i, 2).
    w.hit_entry_a = HitEntryOf(i, kChainHookCoreBoxes, 2);
    for (uint32_t k = 0; k < kChainHookBodySegments; ++k) {
      for (uint32_t n = 0; n < kChainHookSegmentSlots; ++n) {
        ChainHookSegmentSlot& slot = w.segment[k].slot[n];
        slot.phase = SegmentPhase(i, k, n);
        slot.x_offset = SegmentOffset(i, k, n);
        // Taking k + 3 gives y offsets that differ from the x offsets without a second formula;
        // the host's Lay must use the same shift.
        slot.y_offset = SegmentOffset(i, k + 3, n);
      }
    }
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kUnits] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostPoint {
  int32_t x = 0, y = 0;
};
struct HostSlot {
  uint32_t phase = 0;
  int32_t x_offset = 0, y_offset = 0;
};
struct HostHookSegment {
  uint32_t phase = 0;
  int32_t swing = 0, x = 0, y = 0;
  uint32_t loose = 0;
};
struct HostMount {
  int32_t x = 0, y = 0, recoil = 0;
  uint32_t aim = 0;
  int32_t aim_timer = 0;
  uint32_t aim_lock = 0;
};

// The field names follow the guest work area so that LayUnitWords can fill either. The zero
// defaults matter: a link pair at (0, 0) tells StringChain that the chain hasn't been strung yet,
// and timers at 0 run out on their first count.
struct HostUnit {
  int32_t anchor_x = 0, anchor_y = 0, anim_value = 0;
  uint32_t anim_cell = 0;
  uint32_t body_contacts[kChainHookBodyBoxes] = {}, core_contacts = 0;
  uint32_t body_tint = 0, body_flash_count = 0, core_tint = 0, core_flash_count = 0;
  int32_t core_hit_points = 0, core_shield = 0, core_x = 0, core_y = 0;
  uint32_t entered = 0;
  // death
  int32_t death_state = 0, death_timer = 0, blast_timer = 0, boom_timer = 0, drift_speed = 0, drift_side = 0;
  int32_t debris_stage = 0, debris_timer = 0;
  // body
  HostSlot segment[kChainHookBodySegments][kChainHookSegmentSlots];
  HostPoint history[kChainHookHistory];
  HostPoint part_anchor[6];
  HostMount mount[kChainHookMounts];
  int32_t gun_aim_interval = 0;
  uint32_t cover_state = 0, cover_close_request = 0, cover_angle = 0;
  int32_t cover_step = 0, cover_timer = 0, cover_step_interval = 0;
  // hook
  int32_t hook_x = 0, hook_y = 0, hook_speed = 0, hook_push_speed = 0;
  uint32_t hook_direction = 0, hook_push_direction = 0, hook_aim = 0, hook_aim_lock = 0, hook_mode = 0;
  int32_t hook_target_x = 0, hook_target_y = 0, hook_anchor_x = 0, hook_anchor_y = 0;
  int32_t hook_acceleration = 0, hook_half_distance = 0, hook_step_timer = 0, hook_step_interval = 0;
  uint32_t hook_speed_row = 0, hook_segment_count = 0, hook_burst = 0;
  HostHookSegment hook_segment[kChainHookHookSegments];
  HostPoint link[kChainHookLinks][kChainHookLinkPairs];
  // attack
  uint32_t second_form = 0, second_form_step = 0, first_form_step = 0, body_down = 0;
  int32_t opening_wait = 0, rise_distance = 0;
  int32_t gun_a_timer = 0, gun_a_interval = 0, gun_a_shots_left = 0, gun_a_burst_size = 0;
  uint32_t gun_a_shot_count = 0, gun_a_aim = 0;
  int32_t gun_b_rest_timer = 0, gun_b_rest = 0, gun_b_long_rest = 0, gun_b_timer = 0, gun_b_interval = 0;
  int32_t gun_b_shots_left = 0, gun_b_burst_size = 0, gun_b_bursts_left = 0, gun_b_bursts_per_cycle = 0;
  uint32_t gun_b_aim = 0, gun_b_shot_count = 0;
  int32_t volley_rest_timer = 0, volley_rest = 0, volley_tick_timer = 0, volley_tick_interval = 0;
  int32_t volley_ticks_left = 0, volley_length = 0;
  uint32_t volley_word = 0;
  uint32_t cannon_state = 0, cannon_sway_phase = 0;
  int32_t cannon_step_timer = 0, cannon_step_interval = 0, cannon_frame_a = 0, cannon_frame_b = 0;
  int32_t cannon_rest_timer = 0, cannon_rest = 0, cannon_timer = 0, cannon_interval = 0;
  int32_t cannon_shots_left = 0, cannon_burst_size = 0;
  uint32_t hook_gun_state = 0, hook_gun_aim = 0;
  int32_t hook_gun_delay = 0, hook_gun_rest_timer = 0, hook_gun_rest = 0, hook_gun_timer = 0;
  int32_t hook_gun_interval = 0, hook_gun_shots_left = 0, hook_gun_burst_size = 0;
};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher.
uint32_t HostAim(const HostUnit&, int32_t x, int32_t y) { return static_cast<uint32_t>(AimFrom(x, y)); }
uint32_t HostDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return DirectionFrom(x1, y1, x2, y2); }
void HostShot(std::vector<ShotMade>& shots, const ShotMade& s) { shots.push_back(s); }
using HostAimRoutine = uint32_t (*)(const HostUnit&, int32_t, int32_t);
using HostDirectionRoutine = uint32_t (*)(int32_t, int32_t, int32_t, int32_t);
using HostShotRoutine = void (*)(std::vector<ShotMade>&, const ShotMade&);

// Each row is the y amplitude, then the x amplitude. Row 5 is empty because MoveBody places that
// segment from the cover angle instead.
constexpr int32_t kHostSway[kChainHookBodySegments][2] = {
    {52, 0},  {48, 0}, {48, 0},  {48, 0}, {46, 0},  {0, 0},   {52, 13}, {48, 12}, {52, 13},
    {56, 28}, {56, 0}, {56, 14}, {56, 0}, {56, 14}, {52, 13}, {50, 0},  {50, 0},
};
// Each row names a segment, the slot within it (0 is this frame, 1 the last) and the side: 1 adds
// the x offset to the anchor, 0 subtracts it.
constexpr uint32_t kHostBodyPoints[6][3] = {{9, 0, 1}, {9, 1, 0}, {8, 0, 1}, {8, 1, 0}, {6, 0, 1}, {6, 1, 0}};

// Approximates the length without a square root as the larger difference plus half the smaller:
// differences of 30 and 40 give 55, where the true distance is 50. The thresholds in StepMode are
// in this measure.
int32_t HostDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t a = std::abs(x1 - x2), b = std::abs(y1 - y2);
  return a < b ? b + a / 2 : a + b / 2;
}
// Turns by at most step along the shorter way round and lands on the target instead of passing it.
// From 500 towards 10 the difference is 22, so a step of 4 gives 504; from 10 towards 500 it is
// 490, so the turn goes down to 6. Exactly opposite angles turn downwards.
uint32_t HostTurn(uint32_t target, uint32_t current, uint32_t step) {
  const uint32_t t = target & 511, now = current & 511, diff = (t - now) & 511;
  if (diff == 0) return now;
  if (diff < 256) return diff <= step ? t : (now + step) & 511;
  return step >= 512 - diff ? t : (now - step) & 511;
}
// Division rounds towards zero, so half a unit below zero gives 0, where a right shift would give
// -1.
int32_t HostPx(int32_t v) { return v / kUnit; }

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t n = 0; n < kChainHookMounts; ++n) mount_offsets_[n] = {MountDx(n), MountDy(n)};
    for (uint32_t r = 0; r < kSpeedRows; ++r) speed_rows_[r] = {SpeedInterval(r), SpeedAcceleration(r)};
    for (uint32_t j = 0; j < 34; ++j) head_offsets_[j] = HeadOffset(j);
    segment_shadow_sprite_ = BuildSpriteId(15721);
    segment_sprite_ = BuildSpriteId(15719);
    head_sprite_ = BuildSpriteId(15697);
    plate_sprite_ = BuildSpriteId(15802);
    layer_steps_[kField] = kScroll;
    for (uint32_t i = 0; i < kUnits; ++i) Lay(i);
    list_.drawn.reserve(kUnits * 20);
  }

  void Run() {
    // Hiding the pointers' values keeps the compiler from seeing through them and inlining the
    // neighbours' routines, so the host pays for an indirect call as the guest does.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(direction_);
    benchmark::DoNotOptimize(shot_);
    list_.drawn.clear();
    shots_.clear();
    // Each unit is updated, attacks and is drawn before the next, as on the guest side. The shots
    // are compared in order and the random seed is shared by all units, so another order would
    // change the results.
    for (uint32_t i = 0; i < kUnits; ++i) {
      HostUnit& u = units_[i];
      Update(u);
      Attack(u);
      DrawChain(u, static_cast<int32_t>(100 + 2 * i));
    }
  }
  const std::vector<bench::DrawnSprite>& Positions() const { return list_.drawn; }
  const std::vector<ShotMade>& Shots() const { return shots_; }

 private:
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }
  // The set-up leaves fire_anywhere_ at 0, as on the guest side, so the attack takes the branches
  // for a false P().
  bool P() const { return fire_anywhere_ != 0; }

  void Lay(uint32_t i) {
    HostUnit& u = units_[i];
    LayUnitWords(u, i);
    for (uint32_t k = 0; k < kChainHookBodyBoxes; ++k) u.body_contacts[k] = ContactFlags(i, k);
    u.core_contacts = ContactFlags(i, 2);
    for (uint32_t k = 0; k < kChainHookBodySegments; ++k) {
      for (uint32_t n = 0; n < kChainHookSegmentSlots; ++n) {
        u.segment[k][n] = {SegmentPhase(i, k, n), SegmentOffset(i, k, n), SegmentOffset(i, k + 3, n)};
      }
    }
  }

  // --- the update ---

  void Update(HostUnit& u) {
    Tint(u);
    if (u.death_state == 2 || u.death_state == 3) {
      BlastPhase(u);
    } else if (u.death_state != 0) {
      return;  // the set-up has no unit bursting or inert
    }
    // The steps below depend on their order: MoveBody shifts the history and the slots that
    // PlaceParts and StringChain read, MoveHook sets the position that the chain's far end hangs
    // from, and StepMode comes last, so its new direction first moves the hook on the next frame.
    StepDebris(u);
    const int32_t scroll = paused_ ? 0 : layer_steps_[kField];
    MoveBody(u, scroll);
    if (LeavesScreen(u)) return;
    PlaceParts(u);
    MoveHook(u, scroll);
    StringChain(u, scroll);
    StepMode(u);
  }

  void Tint(HostUnit& u) {
    uint32_t body = 0;
    // Merges all boxes into one word and clears them, so that several boxes touched in one frame
    // count as one hit and a contact isn't seen twice.
    for (uint32_t& flags : u.body_contacts) {
      body |= flags;
      flags = 0;
    }
    u.body_tint = kChainHookNormalTint;
    // The count rises only on a hit, because the first test guards it. It is tested before the
    // increment, so the first hit doesn't flash and the second does.
    if ((body & 0x83F) != 0 && (u.body_flash_count++ & 1) != 0) u.body_tint = kHitFlashColour;
    const uint32_t core = u.core_contacts;
    u.core_contacts = 0;
    u.core_tint = kChainHookNormalTint;
    if ((core & 0x83F) == 0) {
      // Only a core that wasn't hit this frame can show low health; the flash takes precedence.
      if (u.core_hit_points < 6656 && (frame_counter_ & 0xE) == 0) u.core_tint = kLowHealthColour;
    } else if ((++u.core_flash_count & 1) != 0) {
      // Here the count is incremented before the test, so, unlike the body's, the core's first hit
      // flashes at once.
      u.core_tint = kHitFlashColour;
    }
    // Comes last because it overrides any flash chosen above for a dying body.
    if (u.death_state > 0) u.body_tint = 0xFFFFFF;
  }

  // The blast phase with its blast, boom and phase timers far from running
  // out.
  void BlastPhase(HostUnit& u) {
    u.anim_value = u.drift_speed / 16;
    u.anim_cell = static_cast<uint32_t>((u.drift_side + 16) * 16);
    --u.boom_timer;
    --u.blast_timer;
    --u.death_timer;
  }

  void StepDebris(HostUnit& u) {
    if (u.debris_stage == 5 || u.debris_stage == 10) --u.debris_timer;
  }

  void MoveBody(HostUnit& u, int32_t scroll) {
    const uint32_t d = u.anim_cell & 511;
    // For these units the sine at 128 is one speed step, 4096, times a speed of 1, and the scroll
    // of -4096 takes it back, so the body stays where it is on the screen.
    u.anchor_x += Sin(d) * u.anim_value + scroll;
    u.anchor_y += Sin(d + 128) * u.anim_value;
    // Runs from the oldest point down so that none is overwritten before it is copied. Moved
    // points get the scroll as well, so they stay fixed to the field: after six frames history[6]
    // lies 6 * 4096 = 24576, or 0.375 units, to the left of a body that stands still on the
    // screen.
    for (uint32_t n = kChainHookHistory - 1; n >= 1; --n) {
      u.history[n] = u.history[n - 1];
      u.history[n].x += scroll;
    }
    u.history[0] = {u.anchor_x, u.anchor_y};

    for (auto& s : u.segment) {
      for (uint32_t n = kChainHookSegmentSlots - 1; n >= 1; --n) s[n] = s[n - 1];
    }
    for (uint32_t k = 0; k < kChainHookBodySegments; ++k) {
      // Segment 5 has its slots shifted with the others, but its new offsets come from the cover
      // angle after the loop.
      if (k == 5) continue;
      HostSlot& now = u.segment[k][0];
      now.phase = (now.phase + 8) & 511;
      // The offsets accumulate the sine of a phase that gains 8 a frame, so a sway repeats after
      // 64 frames. Slot 0 was copied to slot 1 just before, which leaves last frame's value there.
      now.y_offset += kHostSway[k][0] * Sin(now.phase + 128);
      now.x_offset += kHostSway[k][1] * Sin(now.phase);
    }
    const uint32_t angle = u.cover_angle & 511;
    u.segment[5][0].x_offset = 5120 * Sin(angle);
    // Adding 4096 makes the offset 0 when the cover points to 256, where the cosine is -4096, and
    // larger as it turns away.
    u.segment[5][0].y_offset = 5120 * (Sin(angle + 128) + 4096);
  }

  bool LeavesScreen(HostUnit& u) {
    const int32_t x = u.anchor_x + layer_x_offsets_[kField];
    const int32_t y = u.anchor_y;
    // The body counts as on the screen while a box of 160 units up and down and 64 to each side
    // touches the area from 0 to 320 in y and from -40 to 280 in x.
    if (y + 160 * kUnit > 0 && y - 160 * kUnit < 320 * kUnit && x + 64 * kUnit > -40 * kUnit &&
        x - 64 * kUnit < 280 * kUnit) {
      u.entered = 1;
      return false;
    }
    // Being off the screen counts as leaving only once the unit has been on it, so one still on
    // its way in is kept.
    return u.entered != 0;  // the set-up keeps every body on the screen
  }

  void PlaceParts(HostUnit& u) {
    for (uint32_t p = 0; p < 6; ++p) {
      const HostSlot& slot = u.segment[kHostBodyPoints[p][0]][kHostBodyPoints[p][1]];
      const int32_t dx = slot.x_offset / 10;
      u.part_anchor[p] = {kHostBodyPoints[p][2] != 0 ? u.anchor_x + dx : u.anchor_x - dx,
                          u.anchor_y + slot.y_offset / 10};
    }
    for (uint32_t n = 0; n < kChainHookMounts; ++n) {
      HostMount& m = u.mount[n];
      m.x = u.anchor_x + mount_offsets_[n].x;
      m.y = u.anchor_y + mount_offsets_[n].y;
      // A locked mount doesn't count its timer either, because the lock is tested first. An
      // interval of 3 lets a free mount turn on every fourth frame, by up to 4 steps.
      if (m.aim_lock == 0 && --m.aim_timer < 0) {
        m.aim_timer = u.gun_aim_interval;
        m.aim = HostTurn(aim_(u, m.x, m.y), m.aim, 4);
      }
      if (m.recoil != 0) m.recoil = std::max(m.recoil - 8, 0);
    }
    u.core_shield = std::max(u.core_shield - 1, 0);
    StepCover(u);
  }

  // The blocks are separate tests rather than alternatives, so a state reached in one is handled
  // by the next in the same frame: a cover that finishes opening starts to aim at once, and one
  // that has turned back to 256 starts to close at once.
  void StepCover(HostUnit& u) {
    // A request to close waits until the cover is fully open, and is dropped once the cover has
    // turned to 256.
    if (u.cover_close_request != 0 && u.cover_state == kChainHookCoverOpen) {
      u.cover_angle = HostTurn(256, u.cover_angle, 8);
      if (u.cover_angle == 256) {
        u.cover_close_request = 0;
        u.cover_state = kChainHookCoverClosing;
      }
    }
    if (u.cover_state == kChainHookCoverOpening) {
      // With an interval of 5 each step takes six frames, since the timer must pass below 0.
      if (--u.cover_timer < 0) {
        ++u.cover_step;
        u.cover_timer = u.cover_step_interval;
      }
      if (u.cover_step > 7) {
        u.cover_step = 7;
        u.cover_state = kChainHookCoverOpen;
      }
    }
    if (u.cover_state == kChainHookCoverClosing) {
      if (--u.cover_timer < 0) {
        --u.cover_step;
        u.cover_timer = u.cover_step_interval;
      }
      if (u.cover_step <= 0) {
        u.cover_step = 0;
        u.cover_state = kChainHookCoverClosed;
      }
    }
    if (u.cover_state == kChainHookCoverOpen) {
      // Limits the aim to 64 steps either side of 256 before turning, so the cover can't be drawn
      // beyond that range by its target.
      const int32_t aim = std::clamp(static_cast<int32_t>(aim_(u, u.anchor_x, u.anchor_y)), 192, 320);
      u.cover_angle = HostTurn(static_cast<uint32_t>(aim), u.cover_angle, 2);
    }
  }

  void Advance(int32_t& x, int32_t& y, uint32_t d, int32_t speed) const {
    x += Sin(d & 511) * speed;
    y += Sin((d & 511) + 128) * speed;
  }

  // Uses the direction and speed that the previous frame's StepMode and attack left behind.
  void MoveHook(HostUnit& u, int32_t scroll) {
    Advance(u.hook_x, u.hook_y, u.hook_direction, u.hook_speed);
    u.hook_x += scroll;
    for (HostHookSegment& s : u.hook_segment) {
      s.phase = (s.phase + 8) & 511;
      s.swing += 50 * Sin(s.phase + 128);
    }
    if (u.hook_push_speed != 0) Advance(u.hook_x, u.hook_y, u.hook_push_direction, u.hook_push_speed);
    if (u.hook_aim_lock == 0) {
      const int32_t a = static_cast<int32_t>(aim_(u, u.hook_x, u.hook_y));
      // The hook's aim stays within a quarter turn of 256, which is also the range that DrawHead
      // has frames for.
      u.hook_aim = HostTurn(static_cast<uint32_t>(std::clamp(a, 128, 384)), u.hook_aim, 2);
    }
  }

  // Works out the four control points of the curve that DrawChain draws, in whole units: the body,
  // where the body was six frames ago, a point off the hook and the hook itself.
  void StringChain(HostUnit& u, int32_t scroll) {
    u.hook_segment_count = kChainHookHookSegments;
    HostPoint anchor[kChainHookLinks];
    const HostPoint& past = u.history[6];
    anchor[0] = {HostPx(u.anchor_x), HostPx(u.anchor_y) + HostPx(u.segment[12][2].y_offset / 10) + 124};
    anchor[1] = {HostPx(past.x), HostPx(past.y) + HostPx(u.segment[15][1].y_offset / 10) + 172};
    anchor[3] = {HostPx(u.hook_x), HostPx(u.hook_y) + HostPx(u.segment[16][2].y_offset / 10)};
    // Turns the aim by half a circle, so control point 2 lies behind the hook. For an aim of 256
    // this is 0, and the offset is 512 * 4096, or 32 units along +y.
    const uint32_t t = (u.hook_aim - 256) & 511;
    anchor[2] = {HostPx(u.hook_x) + HostPx(512 * Sin(t)),
                 anchor[3].y + HostPx(512 * Sin(t + 128)) + HostPx(u.segment[15][2].y_offset / 10)};
    for (uint32_t m = 0; m < kChainHookLinks; ++m) {
      HostPoint* pair = u.link[m];
      // A first pair at (0, 0) means that nothing is stored yet; all pairs then take the present
      // anchor, so no old point sits at the corner of the screen.
      if (pair[0].x == 0 && pair[0].y == 0) {
        for (uint32_t j = 0; j < kChainHookLinkPairs; ++j) pair[j] = anchor[m];
        continue;
      }
      for (uint32_t j = kChainHookLinkPairs - 1; j >= 1; --j) {
        pair[j] = pair[j - 1];
        // In whole units a scroll of -4096 rounds to 0, so in this set-up the older pairs keep
        // their x.
        pair[j].x += HostPx(scroll);
      }
      pair[0] = anchor[m];
    }
  }

  uint32_t SeedStep() {
    seed_ = NextSeed(seed_);
    return seed_ >> 16;
  }
  // The remainder 0 to 48 less 24 gives -24 to 24 whole units. Each call draws once from the
  // shared seed.
  int32_t HoverOffset() { return (static_cast<int32_t>(SeedStep() % 49) - 24) * kUnit; }

  void StepMode(HostUnit& u) {
    if (u.hook_push_speed != 0) u.hook_push_speed = std::max(u.hook_push_speed - 3, 0);
    const int32_t field = layer_x_offsets_[kField];
    // Modes 0, 3 and 6 only prepare and go round again, so the mode they lead to runs in the same
    // frame. The target and the distance are worked out anew on each pass because those modes
    // change them.
    for (;;) {
      const int32_t tx = u.hook_target_x - field, ty = u.hook_target_y;
      const int32_t d = HostDistance(tx, ty, u.hook_x, u.hook_y);
      switch (u.hook_mode) {
        case 0: {
          // A target of (0, 0) stands for none, and the hook then takes its own position.
          if (u.hook_target_x == 0 && u.hook_target_y == 0) {
            u.hook_target_x = u.hook_x;
            u.hook_target_y = u.hook_y;
          }
          const SpeedRow& row = speed_rows_[u.hook_speed_row];
          u.hook_step_timer = row.interval;
          u.hook_step_interval = row.interval;
          u.hook_acceleration = row.acceleration;
          if (u.anim_value == 0) u.anim_value = 1;
          const int32_t sx = u.hook_target_x - field, sy = u.hook_target_y;
          u.hook_half_distance = HostDistance(sx, sy, u.hook_x, u.hook_y) / 2;
          u.hook_direction = direction_(sx, sy, u.hook_x, u.hook_y);
          u.hook_mode = 1;
          continue;
        }
        case 1:
          u.hook_direction = HostTurn(direction_(tx, ty, u.hook_x, u.hook_y), u.hook_direction, 4);
          // The hook speeds up over the first half of the way, measured when mode 0 set it off,
          // and brakes over the second. Within 8 units (0x80000) it brakes in any case.
          if (d <= u.hook_half_distance) {
            u.hook_mode = 2;
            return;
          }
          if (--u.hook_step_timer < 0) {
            u.hook_step_timer = u.hook_step_interval;
            u.hook_speed += u.hook_acceleration;
          }
          if (d <= 0x80000) u.hook_mode = 2;
          return;
        case 2:
          if (--u.hook_step_timer < 0) {
            u.hook_step_timer = u.hook_step_interval;
            u.hook_speed -= u.hook_acceleration;
          }
          // Braking ends when the speed is used up or the target is closer than 4 units (0x40000).
          // The speed of 4 set here is the one it hovers with, as modes 3 and 4 don't change it.
          if (u.hook_speed <= 0 || d < 0x40000) {
            u.hook_mode = 3;
            u.hook_speed = 4;
          }
          return;
        case 3:
          u.hook_anchor_x = u.hook_x + field;
          u.hook_anchor_y = u.hook_y;
          // The target becomes the hook's own position, so the distance is 0 when mode 4 follows
          // and a first hover target is drawn in this same frame.
          u.hook_target_x = u.hook_x + field;
          u.hook_target_y = u.hook_y;
          u.hook_mode = 4;
          continue;
        case 4: {
          u.hook_direction = HostTurn(direction_(tx, ty, u.hook_x, u.hook_y), u.hook_direction, 4);
          if (d > 0x100000) return;
          // Two separate statements fix the order of the draws: x takes the first number from the
          // seed and y the second. As arguments of one call their order would be open.
          const int32_t dx = HoverOffset();
          const int32_t dy = HoverOffset();
          u.hook_target_x = u.hook_anchor_x + dx;
          u.hook_target_y = u.hook_anchor_y + dy;
          return;
        }
        case 6:
          u.hook_target_x = u.anchor_x + field;
          u.hook_target_y = u.anchor_y + 0x840000;
          u.hook_speed = 4;
          u.hook_mode = 7;
          continue;
        case 7: {
          u.hook_direction = HostTurn(direction_(tx, ty, u.hook_x, u.hook_y), u.hook_direction, 4);
          // Adds the body's own movement to the hook's, so that it keeps up with the body;
          // hovering in mode 4 it has only the scroll and its own speed.
          Advance(u.hook_x, u.hook_y, u.anim_cell, u.anim_value);
          if (d > 0x100000) return;
          const int32_t dx = HoverOffset();
          const int32_t dy = HoverOffset();
          u.hook_target_x = u.anchor_x + field + dx;
          u.hook_target_y = u.anchor_y + 0x840000 + dy;
          return;
        }
        default:
          return;
      }
    }
  }

  // --- the attack routine, mode 0 ---

  void Fire(uint32_t kind, int32_t x, int32_t y, int32_t speed, uint32_t direction, uint32_t p1, uint32_t p2) {
    shot_(shots_, {false, kind, x, y, speed, direction, p1, p2, 0});
  }
  // Counts down and reports passing below 0, so a timer set to n runs out on the call n + 1, and
  // one at 0 on the next call. Each call costs one count, so it must be reached just once a frame
  // for each timer.
  static bool RunOut(int32_t& timer) { return --timer < 0; }
  static void CountDown(int32_t& count) { count = std::max(count - 1, 0); }
  // Puts the hook back in mode 0 on every frame of the attack. The next update goes through modes
  // 0 and 1 and may raise the speed, but the attack then sets it again, so the hook moves at the
  // speed given here.
  void HoldHook(HostUnit& u, int32_t depth, int32_t speed) {
    u.hook_speed_row = 0;
    u.hook_speed = speed;
    u.hook_target_y = u.anchor_y + depth;
    u.hook_target_x = u.anchor_x;
    u.hook_mode = 0;
  }

  void Attack(HostUnit& u) {
    if (u.death_state != 0) return;
    if (u.second_form == 0) {
      FirstForm(u);
    } else {
      SecondForm(u);
    }
  }

  void FirstForm(HostUnit& u) {
    HoldHook(u, 128 * kUnit, 8);
    mode_counter_ += 1000000;
    if (u.first_form_step == 0) {
      if (u.opening_wait != 0) {
        CountDown(u.opening_wait);
        return;
      }
      u.cover_state = kChainHookCoverOpening;
      u.first_form_step = 1;
      return;
    }
    if (u.first_form_step != 1) return;
    const int32_t gun_y = u.core_y - 24 * kUnit;
    // Gun A comes before gun B because gun B's part returns early while it waits. The shots are
    // tested first, so an empty gun doesn't count its timer.
    if (u.gun_a_shots_left != 0 && RunOut(u.gun_a_timer)) {
      u.gun_a_timer = u.gun_a_interval;
      const uint32_t a = aim_(u, u.core_x, gun_y);
      // The first shot of a burst aims straight at the target, since the turn below then has
      // nothing left to do; later shots follow by at most 4 steps.
      if (u.gun_a_shots_left == u.gun_a_burst_size) u.gun_a_aim = a;
      u.gun_a_aim = HostTurn(a, u.gun_a_aim, 4);
      const bool q = P();
      Fire(25, u.core_x, gun_y, q ? 4 : -6, u.gun_a_aim, q ? 5 : 3, q ? 32 : 47);
      CountDown(u.gun_a_shots_left);
    }
    if (u.gun_b_shots_left == 0) {
      if (!RunOut(u.gun_b_rest_timer)) return;
      // The ordinary rest is set as the burst is loaded, so it is ready when the burst ends; only
      // the end of a cycle replaces it.
      u.gun_b_rest_timer = u.gun_b_rest;
      u.gun_b_shots_left = u.gun_b_burst_size;
      u.gun_b_aim = aim_(u, u.core_x, gun_y);
      return;
    }
    if (!RunOut(u.gun_b_timer)) return;
    u.gun_b_timer = u.gun_b_interval;
    const uint32_t a = aim_(u, u.core_x, gun_y);
    if (u.gun_b_shots_left == u.gun_b_burst_size) u.gun_b_aim = a;
    u.gun_b_aim = HostTurn(a, u.gun_b_aim, 4);
    const bool even = (u.gun_b_shot_count & 1) == 0;
    if (!P()) {
      Fire(19, u.core_x, gun_y, even ? -46 : -22, u.gun_b_aim, even ? 4 : 5, 44);
    } else {
      Fire(19, u.core_x, gun_y, even ? -36 : -12, u.gun_b_aim, even ? 8 : 7, 24);
    }
    ++u.gun_b_shot_count;
    if (--u.gun_b_shots_left > 0) return;
    // Gun A is reloaded only when gun B finishes a burst. The timer of 16 puts its first shot 17
    // frames later.
    u.gun_a_timer = 16;
    u.gun_a_shot_count = 0;
    u.gun_a_shots_left = u.gun_a_burst_size;
    if (--u.gun_b_bursts_left > 0) return;
    u.gun_b_bursts_left = u.gun_b_bursts_per_cycle;
    // After the cycle's last burst the long rest replaces the ordinary one: for unit 0, two bursts
    // of three shots are followed by a rest of 30 instead of 10.
    u.gun_b_rest_timer = u.gun_b_long_rest;
  }

  void SecondForm(HostUnit& u) {
    mode_counter_ += 100000;
    if (u.second_form_step == 0) {
      u.anchor_y -= kUnit;
      u.rise_distance += kUnit;
      // Set again on each rising frame, so the count in PlaceParts can't run it down. The 16 set
      // at the top is then used up in 16 frames.
      u.core_shield = 256;
      if (u.rise_distance >= 128 * kUnit) {
        u.second_form_step = 1;
        u.core_shield = 16;
      }
    } else if (u.second_form_step == 1) {
      Volley(u);
    }

    if (u.cannon_state == 0) {
      if (RunOut(u.cannon_step_timer)) {
        ++u.cannon_frame_b;
        ++u.cannon_frame_a;
        u.cannon_step_timer = u.cannon_step_interval;
        // Unit 2 starts at frame 2 and steps on every second frame from the first, so it reaches
        // 15 on frame 25; unit 14 needs just one step.
        if (u.cannon_frame_a >= 15) {
          u.cannon_state = 1;
          u.cannon_frame_a = 15;
          u.cannon_frame_b = 15;
        }
      }
    } else if (u.cannon_state == 1 && u.body_down == 0) {
      Cannons(u);
    }

    // The hook gun comes last because its waiting states return from the routine, which would
    // otherwise skip the cannons.
    if (u.hook_gun_state == 0) {
      if (u.hook_gun_delay != 0) {
        CountDown(u.hook_gun_delay);
        return;
      }
      HoldHook(u, 48 * kUnit, 16);
      // The hook is drawn in at speed 16 until it is within 16 units of its place, 48 units below
      // the body, and only then may its gun fire.
      if (HostDistance(u.anchor_x, u.anchor_y + 48 * kUnit, u.hook_x, u.hook_y) <= 16 * kUnit) u.hook_gun_state = 1;
      return;
    }
    if (u.hook_gun_state != 1) return;
    HoldHook(u, 48 * kUnit, 8);
    HookGun(u);
  }

  void Volley(HostUnit& u) {
    if (u.volley_ticks_left == 0) {
      if (!RunOut(u.volley_rest_timer)) return;
      u.volley_rest_timer = u.volley_rest;
      u.volley_ticks_left = u.volley_length;
      // Volleys lengthen by one each time: the first loaded has 2 ticks, the next 3, and from then
      // on 4.
      u.volley_length = std::min(u.volley_length + 1, 4);
      u.volley_word = 0;
      return;
    }
    if (!RunOut(u.volley_tick_timer)) return;
    u.volley_tick_timer = u.volley_tick_interval + (!P() ? 10 : 0);
    // The last tick fires nothing and only releases the mounts, so a volley of 2 ticks fires once
    // and one of 4 fires three times.
    if (u.volley_ticks_left != 1) {
      for (const uint32_t n : {2u, 3u}) {
        HostMount& m = u.mount[n];
        const uint32_t a = m.aim & 511;
        // Starts the shot ahead of the mount along its aim, by 128 * 4096 or 8 units at full sine.
        // The shift is done unsigned so that a negative sine is handled bit by bit.
        const int32_t x = m.x + static_cast<int32_t>(static_cast<uint32_t>(Sin(a)) << 7);
        const int32_t y = m.y + static_cast<int32_t>(static_cast<uint32_t>(Sin(a + 128)) << 7);
        shot_(shots_, {true, 19, x, y, P() ? -4 : -14, m.aim, 0, 0, 0});
        // The mount keeps its aim until the volley ends, so the shots of one volley follow one
        // line.
        m.aim_lock = 1;
      }
    }
    if (--u.volley_ticks_left > 0) return;
    for (HostMount& m : u.mount) m.aim_lock = 0;
  }

  void Cannons(HostUnit& u) {
    u.cannon_sway_phase += 4;
    // Amounts to the sine over 128, from -32 to 32. The phase moves on during the rests too, so
    // each burst starts at another point of the sway.
    const int32_t sway = static_cast<int32_t>(static_cast<uint32_t>(Sin(u.cannon_sway_phase)) << 4) >> 11;
    if (u.cannon_shots_left == 0) {
      if (!RunOut(u.cannon_rest_timer)) return;
      u.cannon_rest_timer = u.cannon_rest;
      u.cannon_shots_left = u.cannon_burst_size;
      return;
    }
    if (!RunOut(u.cannon_timer)) return;
    u.cannon_timer = u.cannon_interval;
    const int32_t y = u.anchor_y - 36 * kUnit;
    const int32_t left = u.anchor_x - 58 * kUnit, right = u.anchor_x + 58 * kUnit;
    const uint32_t s = static_cast<uint32_t>(sway);
    if (P()) {
      Fire(46, left, y, -40, 272 + s, 3, 32);
      Fire(46, right, y, -40, 240 - s, 3, 32);
    } else {
      // The two directions add up to 512, which mirrors them about 256; adding the sway on one
      // side and taking it off on the other keeps them so. A negative sway wraps as unsigned and
      // still gives the right sum: 302 less 32 is 270.
      Fire(46, left, y, -50, 302 + s, 2, 52);
      Fire(46, right, y, -50, 210 - s, 2, 52);
    }
    --u.cannon_shots_left;
  }

  void HookGun(HostUnit& u) {
    if (u.hook_gun_shots_left == 0) {
      if (!RunOut(u.hook_gun_rest_timer)) return;
      // Each burst starts 64 steps further round, on top of the 17 steps between the shots of a
      // burst when P() is false.
      u.hook_gun_aim += 64;
      u.hook_gun_rest_timer = u.hook_gun_rest;
      u.hook_gun_shots_left = u.hook_gun_burst_size;
      return;
    }
    if (!RunOut(u.hook_gun_timer)) return;
    const bool p = P();
    u.hook_gun_timer = u.hook_gun_interval + (!p ? 5 : 0);
    Fire(59, u.hook_x, u.hook_y, p ? -6 : -25, u.hook_gun_aim, p ? 4 : 3, p ? 128 : 170);
    u.hook_gun_aim += p ? 12 : 17;
    --u.hook_gun_shots_left;
  }

  // --- the chain's drawing ---

  void DrawChain(HostUnit& u, int32_t depth) {
    const int32_t n = static_cast<int32_t>(u.hook_segment_count);
    for (int32_t k = 0; k < n; ++k) {
      HostHookSegment& s = u.hook_segment[k];
      // Runs from 0 at the first segment to 127 at the last; a chain of one segment would
      // otherwise divide by 0.
      const uint32_t a = n == 1 ? 0 : static_cast<uint32_t>(127 * k / (n - 1));
      const uint32_t b = 128 - a;
      // The weights of a cubic Bezier curve for a / 128. They add up to 128 cubed, or 2 to the
      // 21st, so shifting the sums right by 5 leaves 16 fraction bits, the scale of the other
      // positions.
      const uint32_t weight[kChainHookLinks] = {b * b * b, 3 * a * b * b, 3 * a * a * b, a * a * a};
      uint32_t x = 0, y = 0;
      for (uint32_t i = 0; i < kChainHookLinks; ++i) {
        // The 128 keeps the unsigned sum from going below 0 for points up to 128 units left of the
        // screen. After the shift it is worth 128 * 0x10000 = 0x800000, which is taken off again
        // below.
        x += weight[i] * (static_cast<uint32_t>(u.link[i][0].x) + 128);
        y += weight[i] * static_cast<uint32_t>(u.link[i][0].y);
      }
      s.x = static_cast<int32_t>((x >> 5) - 0x800000) + 2 * kUnit;
      // The swing grows along the chain as the divisor falls from 28 by 2 a segment. It would be 0
      // at k = 14, so the chain must have fewer than 15 segments.
      s.y = static_cast<int32_t>(y >> 5) + s.swing / (28 - 2 * k);
      if (s.loose != 0) continue;
      const int32_t layer = depth + k;
      list_.Flag(list_.Sprite(segment_shadow_sprite_, s.x + 3 * kUnit * k, s.y - 11 * kUnit * k, layer - 1),
                 kShadowPattern, 0xC0C0C0);
      bench::HostSprite* sprite = list_.Sprite(segment_sprite_, s.x, s.y, layer);
      if (sprite) {
        // Without a flash each segment is a grey that lightens along the chain: 0x404040 for the
        // first, 8 more in each channel for every one after it. A flash or death tint replaces the
        // shading.
        sprite->colour =
            u.body_tint == kChainHookNormalTint ? static_cast<uint32_t>(8 * k + 64) * 0x010101 : u.body_tint;
      }
    }
    DrawHead(u, n > 0 ? depth + n : depth);
  }

  void DrawHead(const HostUnit& u, int32_t depth) {
    const uint32_t t = std::clamp<uint32_t>(u.hook_aim, 128, 384);
    const int32_t x = u.hook_x + 2 * kUnit + Sin(t) * 256;
    const int32_t y = u.hook_y + 8 * kUnit + Sin(t + 128) * 256;
    const bool flip = t > 256;
    // The frames cover one side only, in steps of 8 from straight down at 256: an aim of 200 gives
    // frame 7, and 312 gives the same frame mirrored.
    const uint32_t frame = (flip ? t - 256 : 256 - t) / 8;
    const int32_t dx = head_offsets_[2 * frame] * kUnit;
    // The mirrored head takes its x offset the other way, with 4 units more to the left.
    const int32_t head_x = flip ? x - dx - 4 * kUnit : x + dx;
    const int32_t head_y = y + head_offsets_[2 * frame + 1] * kUnit + u.segment[16][0].y_offset / 8;
    if (u.hook_burst != 0) return;
    const uint32_t head = head_sprite_ + frame;
    const uint32_t mirror = flip ? kMirrorBit : 0;
    const int32_t plate_x = head_x + 24 * kUnit, plate_y = head_y - 88 * kUnit;
    for (int32_t k = 0; k < 4; ++k) {
      // The four copies step left and down by one unit each, with fade values of 24, 32, 40 and 48
      // placed in the upper bits of the flags.
      list_.Flag(list_.Sprite(head, plate_x - k * kUnit, plate_y + k * kUnit, depth - 1),
                 kAdditivePatternB | static_cast<uint32_t>(24 + 8 * k) << kFadeShift | mirror, 0);
    }
    list_.Flag(list_.Sprite(plate_sprite_, plate_x, plate_y, depth - 1), kShadowPattern);
    bench::HostSprite* sprite = list_.Sprite(head, head_x, head_y, depth);
    if (!sprite) return;
    sprite->colour = u.body_tint;
    if (flip) sprite->header |= kMirrorBit;
  }

  struct SpeedRow {
    int32_t interval = 0, acceleration = 0;
  };

  HostAimRoutine aim_ = &HostAim;
  HostDirectionRoutine direction_ = &HostDirection;
  HostShotRoutine shot_ = &HostShot;
  int32_t sine_[512] = {};
  HostPoint mount_offsets_[kChainHookMounts];
  SpeedRow speed_rows_[kSpeedRows];
  int8_t head_offsets_[34] = {};
  uint32_t segment_shadow_sprite_ = 0, segment_sprite_ = 0, head_sprite_ = 0, plate_sprite_ = 0;
  int32_t layer_steps_[GameBlock::kLayers] = {};
  int32_t layer_x_offsets_[GameBlock::kLayers] = {};
  bool paused_ = false;
  uint8_t fire_anywhere_ = 0;
  uint32_t frame_counter_ = kFrameCounter, seed_ = kSeed, mode_counter_ = 0;
  HostUnit units_[kUnits];
  std::vector<ShotMade> shots_;
  bench::HostSpriteList list_;
};

// The frames the sides are compared over before timing: long enough for
// every gun of the attack to have fired.
constexpr int kComparedFrames = 600;

// Runs once and keeps its answer, so both benchmarks share one comparison. The frames are compared
// one by one, because the lists hold only the latest frame and a difference could vanish later.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    size_t shots = 0;
    for (int frame = 0; frame < kComparedFrames; ++frame) {
      guest.Run();
      host.Run();
      if (guest.Shots() != host.Shots() || !bench::SameSprites(guest.Positions(), host.Positions())) return false;
      shots += guest.Shots().size();
    }
    // Two sides that never fire would agree as well, so the comparison counts only if shots were
    // made.
    return shots != 0;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew different sprites or made different shots";

void BM_GuestChainHooks(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kUnits);
}
BENCHMARK(BM_GuestChainHooks);

void BM_HostChainHooks(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kUnits);
}
BENCHMARK(BM_HostChainHooks);
ORVANE_BENCH_RATIO("one frame of 16 chain-hook enemies, guest code against host code", "BM_GuestChainHooks",
                   "BM_HostChainHooks", 3.0);

}  // namespace
}  // namespace orvane::module
