// One frame of 64 diagonal carriers in their firing stages, each with its
// update (trail, sway, exit test, lean and roll, part animators, turret and
// launch path), its firing routine (volleys and launches) and its draw of
// up to 13 parts with their overlays and afterimages, against the same loop
// written as plain host code over host structures. Both sides start from the
// same set-up and must draw the same sprites, make the same shots and start
// the same launches.
//
// The carriers stand still (their script has halted them) in the four
// facings, a third starting a series of volleys, a third in the middle of
// one and a third launching; every other one tracks with its turret.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/diagonal_carrier.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// With 8 to a row, the start positions form an 8 by 8 grid. The hit-area pool, the host sprite
// reserve and the item count passed to the timers also scale with this.
constexpr uint32_t kCarriers = 64;
constexpr uint32_t kMode = 1;
// Angles count 512 steps to a turn, so these are the four odd multiples of an eighth turn. The
// host draw returns without drawing for any other facing.
constexpr int32_t kFacings[4] = {64, 192, 320, 448};

// The set-up both sides start from.
int8_t OffsetByte(uint32_t j) { return static_cast<int8_t>((j * 13) % 23) - 11; }
// Carrier 9 is in column 1 of row 1 and starts at (64, 70) in whole units. The last one starts at
// (208, 250), well inside the host sight limits.
int32_t StartX(uint32_t i) { return static_cast<int32_t>(40 + 24 * (i % 8)) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(40 + 30 * (i / 8)) * kUnit; }
int32_t FacingOf(uint32_t i) { return kFacings[i % 4]; }
// The offset from the facing runs from 0 to 299 before the wrap. Carrier 10 faces 320, adds 290
// and gets 610 & 511 = 98.
int32_t DirectionOf(uint32_t i) { return (FacingOf(i) + static_cast<int32_t>(i * 29 % 300)) & 511; }
uint32_t StageOf(uint32_t i) { return i % 3 == 2 ? 2 : 1; }
// Six left puts a carrier in the middle of a series. Zero in stage 1 makes the first firing call
// start a new series, because the host series delay also starts at 0.
int32_t VolleysLeftOf(uint32_t i) { return i % 3 == 1 ? 6 : 0; }
// Spreads the volley and pulse timers over 0 to 4, so the carriers don't all act in the same
// frame. Timers are decremented before the test, so a start of 0 acts in the first frame.
int32_t CountdownOf(uint32_t i) { return static_cast<int32_t>(i % 5); }
// Covers 0 to 16, the full range of a launch timer that reloads with 16 and so runs out every 17
// frames.
int32_t LaunchCountdownOf(uint32_t i) { return static_cast<int32_t>(i % 17); }
// Odd carriers face 192 or 448 (index 1 or 3 of the facings), so the tracking turrets are
// exercised in those two facings.
uint32_t TurretOf(uint32_t i) { return i % 2; }
int32_t TurretTargetOf(uint32_t i) { return static_cast<int32_t>(i * 37) & 511; }
int32_t AnimFrameOf(uint32_t i) { return static_cast<int32_t>(i % 16); }

// Equality compares the raw words, including the angle, which is not reduced to 0..511. A host
// angle of -4 is held as 0xFFFFFFFC and has to match the guest's word exactly.
struct ShotMade {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  bool operator==(const ShotMade&) const = default;
};
struct LaunchMade {
  int32_t x, y, index;
  bool operator==(const LaunchMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

std::vector<ShotMade> g_guest_shots;
// The recorders are plain functions with no frame object to reach, so their results go into
// globals that GuestFrame::Run clears.
std::vector<LaunchMade> g_guest_launches;
// Guest address of one 16-byte block, handed back as the result of every recorded launch. The
// GuestFrame constructor must set it before a launch can happen.
uint32_t g_launch_record = 0;

// Stands in for the bullet routine and takes the arguments from registers r4 to r8. It leaves r3
// as it was, so the caller gets no new result.
void RecordCarrierShot(PPCContext& ctx, uint8_t*) {
  g_guest_shots.push_back({static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                           static_cast<int32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8)});
}
void RecordLaunch(PPCContext& ctx, uint8_t* base) {
  // The launch index is not in a register: it is a big-endian word 20 bytes into the block that r6
  // points to.
  g_guest_launches.push_back({static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                              xrt::LoadBE<int32_t>(base, static_cast<uint32_t>(ctx.r6) + 20)});
  ctx.r3 = g_launch_record;
}

// Builds the guest memory once and then keeps it, so timers, angles and positions carry over from
// one Run to the next. The constructor also points shared globals at its own space, so a second
// live instance would take over the first one's recording areas.
class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    bench::g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * bench::kSpriteEntries);
    bench::g_hit_areas = space_.Alloc(240 * kCarriers);
    g_launch_record = space_.Alloc(16);
    // The doubles are registered before the inits run, so calls dispatched to these addresses from
    // then on reach the recorders instead of the real routines.
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &bench::RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::RegisterHitEntry), &bench::TakeTwoBoxHitArea);
    space_.code().RegisterFunction(c.Address(sym::ScriptInterpreter), &bench::ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &RecordCarrierShot);
    space_.code().RegisterFunction(c.Address(sym::StartListedObject), &RecordLaunch);
    space_.code().RegisterFunction(c.Address(sym::EnlistObject), &bench::ReturnsZero);
    // The block's address goes both into the global pointer and into each object record, so both
    // routes lead to the same settings.
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    game->mode = kMode;
    game->fire_anywhere = 1;
    bench::FillGameSineTable(c);
    // The sizes come from 16 frames of two-byte offsets per part, 32 bytes a table: 12 tables on
    // the left and 13 on the right. The different seeds (0, 5 and 9) give the three areas
    // different contents, so reading from the wrong one shifts the sprites.
    for (uint32_t j = 0; j < 384; ++j) *gp<int8_t>(c.Address(sym::DiagonalCarrierLeftOffsets) + j) = OffsetByte(j);
    for (uint32_t j = 0; j < 416; ++j) *gp<int8_t>(c.Address(sym::DiagonalCarrierRightOffsets) + j) = OffsetByte(j + 5);
    for (uint32_t j = 0; j < 32; ++j)
      *gp<int8_t>(c.Address(sym::DiagonalCarrierLeftArmOffsets) + j) = OffsetByte(j + 9);
    for (uint32_t i = 0; i < kCarriers; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      o->active = 1;
      o->x = StartX(i);
      o->y = StartY(i);
      o->scroll_layer = 1;
      o->game_block = game.address();
      // The position and layer are stored before the init call, and the work area is written after
      // it. In the other order the init could overwrite the chosen stage, timers and angles.
      c.Call(sym::DiagonalCarrierInit, o.address());
      objects_[i] = o.address();
      CarrierWorkBack& w = *CarrierWorkOf(o).back;
      w.direction = DirectionOf(i);
      w.facing = FacingOf(i);
      w.turret_angle = FacingOf(i);
      w.fire_stage = StageOf(i);
      w.volleys_left = VolleysLeftOf(i);
      w.volley_countdown = CountdownOf(i);
      w.launch_countdown = LaunchCountdownOf(i);
      w.pulse_countdown = CountdownOf(i);
      w.turret_on = TurretOf(i);
      w.turret_target = TurretTargetOf(i);
      // State 1 means running: the host steps animators A and B only in that state.
      w.anim_a_state = 1;
      w.anim_b_state = 1;
      w.anim_c.frame = AnimFrameOf(i);
    }
  }

  // Keeps the order update, second update, draw for each object, which the host follows with
  // Update, Fire and Draw. Clearing the records first means that they hold a single frame.
  void Run() {
    GuestContext c = Context();
    bench::g_guest_drawn.clear();
    g_guest_shots.clear();
    g_guest_launches.clear();
    for (uint32_t object : objects_) {
      const gp<ObjectRecord> o(object);
      c.Call(o->update.get(), object);
      c.Call(o->second_update.get(), object);
      c.Call(o->draw.get(), object);
    }
  }
  // Refers to the shared record, so the next Run replaces its contents.
  const std::vector<bench::DrawnSprite>& Positions() const { return bench::g_guest_drawn; }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }
  const std::vector<LaunchMade>& Launches() const { return g_guest_launches; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kCarriers] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostAnimator {
  int32_t countdown = 2, reload = 2, frame = 0;
};
// The offset is a running sum of cosine steps, not a function of the angle alone, so both words
// must carry over between frames.
struct HostSway {
  int32_t angle = 0, offset = 0;
};
// The defaults play the part of the guest init, and the HostFrame constructor sets just the values
// that vary or depend on position. A default that changes what is drawn or fired must be kept
// equal to the guest's, or the comparison fails.
struct HostCarrier {
  int32_t x = 0, y = 0;
  int32_t cx = 0, cy = 0;
  int32_t path[8][2] = {};
  // Set once the path points have been placed. After that they are moved, not rebuilt.
  uint32_t path_set = 0;
  int32_t speed = 0, direction = 0, facing = 0, roll = 0;
  HostAnimator anim_a, anim_b, anim_c;
  uint32_t anim_a_state = 0, anim_b_state = 0;
  int32_t turret_frame = 0, turret_angle = 0, turret_target = 0;
  int32_t lean = 0, lean_target = 0, lean_countdown = 0;
  uint32_t lean_ramp = 0, turret_on = 0, stage = 0;
  // A delay of 0 starts the first series at once. Later ones would wait 97 frames, as 96 has to
  // pass below zero.
  int32_t series_delay = 0, series_reload = 96, volley_countdown = 0, volley_reload = 4;
  int32_t volleys_left = 0, volleys = 15, spread = 0, origin_extra = 0;
  int32_t launch_countdown = 0, launch_reload = 16, launches_left = 32, launches_made = 0;
  int32_t pulse_countdown = 0, pulse_reload = 12, pulse_count = 0;
  uint32_t pulse = 0;
  // The low-health tint starts below a quarter of the spawn value: under 1920 for part A and under
  // 2624 for part B.
  int32_t health_a = 7680, spawn_a = 7680, health_b = 10496, spawn_b = 10496;
  uint32_t tint_a = kPartColour, tint_b = kPartColour, contact_flags = 0, seen = 0, dead = 0;
  int32_t layer = 0, depth = 75;
  // Four sway histories of six entries and a trail of 24 positions, all with the newest entry at
  // index 0.
  HostSway sway[4][6];
  int32_t trail[24][2] = {};
};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher.
void HostShot(std::vector<ShotMade>& shots, const ShotMade& s) { shots.push_back(s); }
bool HostLaunch(std::vector<LaunchMade>& launches, const LaunchMade& l) {
  launches.push_back(l);
  return true;
}
using HostShotRoutine = void (*)(std::vector<ShotMade>&, const ShotMade&);
using HostLaunchRoutine = bool (*)(std::vector<LaunchMade>&, const LaunchMade&);

// The limits are exclusive: a carrier exactly on one of them does not count as seen.
constexpr int32_t kHostSightTop = -16 * kUnit, kHostSightBottom = 336 * kUnit;
constexpr int32_t kHostSightLeft = -56 * kUnit, kHostSightRight = 296 * kUnit;

// A part of the draw: its kind (0 turret, 1 body, 2 body under the turret,
// 3 arm), its frame (0 turret, 1 roll, 2..4 animators C, A, B), its sway
// history and, per set, its first sprite, its offset table's first byte and
// its constant offset.
struct HostPart {
  // Index 0 of the paired fields is the left set, used for facings 64 and 448, and index 1 is the
  // right set, used for 320 and 192. The constant offsets are in whole units and are scaled when
  // drawn.
  int kind, frame, sway;
  uint32_t sprite[2];
  int32_t table[2];  // a byte offset; -1 for the left arm table of its own
  int32_t cx[2], cy[2];
};
// The rows are drawn in this order. Two need the turret on and two need it off, so 11 of the 13
// are drawn for a carrier. A new row needs its 32-byte table to lie inside the left and right
// areas.
constexpr HostPart kHostParts[] = {
    {0, 0, 0, {14039, 14247}, {11 * 32, 12 * 32}, {-4, 4}, {24, -48}},
    {0, 0, 0, {14023, 14231}, {10 * 32, 11 * 32}, {48, -48}, {-16, 0}},
    {1, 1, 0, {14007, 14215}, {9 * 32, 10 * 32}, {-72, 72}, {-12, 8}},
    {1, 1, 0, {13991, 14199}, {8 * 32, 9 * 32}, {-48, 48}, {0, -24}},
    {2, 1, 0, {13975, 14183}, {7 * 32, 8 * 32}, {-20, 20}, {20, -40}},
    {1, 1, 0, {13959, 14167}, {6 * 32, 7 * 32}, {-16, 16}, {-68, 52}},
    {1, 1, 0, {13943, 14151}, {5 * 32, 6 * 32}, {8, -8}, {-56, 40}},
    {2, 1, 0, {13927, 14135}, {4 * 32, 5 * 32}, {48, -48}, {-16, 0}},
    {3, 2, 1, {13863, 14071}, {-1, 1 * 32}, {-108, 60}, {-96, 40}},
    {3, 2, 1, {13879, 14087}, {1 * 32, 2 * 32}, {-60, 112}, {-40, 96}},
    {3, 0, 0, {13847, 14055}, {0, 0}, {0, 0}, {0, 0}},
    {3, 3, 2, {13911, 14119}, {3 * 32, 4 * 32}, {-56, 56}, {-28, 44}},
    {3, 4, 3, {13895, 14103}, {2 * 32, 3 * 32}, {-44, 44}, {-36, 52}},
};

class HostFrame {
 public:
  // Fills the tables with the same functions and seeds as the guest side; changing one side alone
  // makes the frames differ.
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t j = 0; j < 384; ++j) left_[j] = OffsetByte(j);
    for (uint32_t j = 0; j < 416; ++j) right_[j] = OffsetByte(j + 5);
    for (uint32_t j = 0; j < 32; ++j) left_arm_[j] = OffsetByte(j + 9);
    for (uint32_t i = 0; i < kCarriers; ++i) {
      HostCarrier& k = carriers_[i];
      k.x = StartX(i);
      k.y = StartY(i);
      // The whole trail starts at the carrier's own position, so no entry points at the origin
      // before 24 frames have passed.
      for (auto& p : k.trail) {
        p[0] = k.x;
        p[1] = k.y;
      }
      const int32_t sway_start[4] = {256, 300, 256, 256};
      // Sets just the newest entry of each history; the five older ones stay zero until the shifts
      // push values into them.
      for (uint32_t h = 0; h < 4; ++h) k.sway[h][0].angle = sway_start[h];
      k.direction = DirectionOf(i);
      k.facing = FacingOf(i);
      k.turret_angle = FacingOf(i);
      k.stage = StageOf(i);
      k.volleys_left = VolleysLeftOf(i);
      k.volley_countdown = CountdownOf(i);
      k.launch_countdown = LaunchCountdownOf(i);
      k.pulse_countdown = CountdownOf(i);
      k.turret_on = TurretOf(i);
      k.turret_target = TurretTargetOf(i);
      k.anim_a_state = 1;
      k.anim_b_state = 1;
      k.anim_c.frame = AnimFrameOf(i);
    }
    // A carrier makes at most 37 sprite calls: 25 for its five arms with four afterimages each,
    // and 12 for six body parts with their overlays. Reserving 40 avoids growing the list during a
    // timed frame.
    list_.drawn.reserve(kCarriers * 40);
  }

  void Run() {
    // Makes the compiler assume that the pointers may have changed, so the shot and launch calls
    // stay indirect and are not inlined.
    benchmark::DoNotOptimize(shot_);
    benchmark::DoNotOptimize(launch_);
    list_.drawn.clear();
    shots_.clear();
    launches_.clear();
    for (HostCarrier& k : carriers_) {
      Update(k);
      Fire(k);
      Draw(k);
    }
  }
  const std::vector<bench::DrawnSprite>& Positions() const { return list_.drawn; }
  const std::vector<ShotMade>& Shots() const { return shots_; }
  const std::vector<LaunchMade>& Launches() const { return launches_; }

 private:
  // The mask lets callers pass any unsigned angle. Adding 128, a quarter turn, gives the cosine,
  // even where the sum passes 511.
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }

  void Tint(uint32_t& tint, int32_t health, int32_t spawn, bool hit) const {
    tint = kPartColour;
    // The mask 14 ignores the lowest bit, so the colour shows for two counter values in every 16
    // (0 and 1). A hit in the same frame keeps the plain colour.
    if (!hit && health < spawn / 4 && (frame_counter_ & 14) == 0) tint = kLowHealthColour;
  }

  void Update(HostCarrier& k) {
    // The flags must be read before they are cleared, since both tints depend on this frame's
    // contacts.
    const bool hit = (k.contact_flags & kCellHitFlags) != 0;
    k.contact_flags = 0;
    Tint(k.tint_b, k.health_b, k.spawn_b, hit);
    Tint(k.tint_a, k.health_a, k.spawn_a, hit);

    const uint32_t d = static_cast<uint32_t>(k.direction) & 511;
    // The speed stays 0 here, so these two lines do their arithmetic but leave the carrier in
    // place.
    k.x += Sin(d) * k.speed;
    k.y += Sin(d + 128) * k.speed;
    k.x += layer_steps_[k.layer] - layer_positions_[k.layer][0];
    k.y -= layer_positions_[k.layer][1];

    // Runs from the oldest entry down, so each position is copied before it is overwritten. Going
    // upwards would spread entry 0 through the whole trail.
    for (int t = 23; t > 0; --t) {
      k.trail[t][0] = k.trail[t - 1][0] + drift_;
      k.trail[t][1] = k.trail[t - 1][1];
    }
    k.trail[0][0] = k.x;
    k.trail[0][1] = k.y;
    const int32_t reach[4] = {20, 16, 20, 20};
    for (int h = 0; h < 4; ++h) {
      // Source and destination overlap by four entries, so the copy has to run from the end. Entry
      // 0 keeps its old value, and the next two lines advance it.
      std::copy_backward(k.sway[h], k.sway[h] + 5, k.sway[h] + 6);
      k.sway[h][0].angle = (k.sway[h][0].angle + 4) & 511;
      k.sway[h][0].offset += reach[h] * Sin(static_cast<uint32_t>(k.sway[h][0].angle) + 128);
    }

    const int32_t sx = k.x + layer_x_offset_;
    // Latched: nothing on the host side sets it back to 0 when the carrier leaves the limits.
    if (kHostSightTop < k.y && k.y < kHostSightBottom && kHostSightLeft < sx && sx < kHostSightRight) k.seen = 1;

    // The wrapped difference is within a quarter turn of the facing when it is at most 128 or at
    // least 384, and the lean is then positive. Direction 98 against facing 320 gives 290, so the
    // lean is negative. With a speed of 0 both targets are 0 and no ramp starts.
    const uint32_t diff = static_cast<uint32_t>(k.direction - k.facing) & 511;
    const int32_t half = k.speed / 2;
    const int32_t t = diff <= 128 || diff >= 384 ? half : -half;
    if (k.lean_target != t) {
      k.lean_target = t;
      k.lean_countdown = 0;
      // Ramp 1 raises the lean and ramp 2 lowers it, one step a frame because the countdown is
      // reset to 0. Reaching the target ends the ramp.
      k.lean_ramp = k.lean < t ? 1 : 2;
    }
    if (k.lean_ramp == 1) {
      if (--k.lean_countdown < 0) {
        ++k.lean;
        k.lean_countdown = 0;
      }
      if (k.lean_target <= k.lean) {
        k.lean = k.lean_target;
        k.lean_ramp = 0;
      } else if (k.lean >= 31) {
        k.lean = 31;
        k.lean_ramp = 0;
      }
    } else if (k.lean_ramp == 2) {
      if (--k.lean_countdown < 0) {
        --k.lean;
        k.lean_countdown = 0;
      }
      if (k.lean_target >= k.lean) {
        k.lean = k.lean_target;
        k.lean_ramp = 0;
      }
    }
    const int32_t roll = k.roll + k.lean;
    // Wraps the roll into 0..511 in both directions: 500 + 20 becomes 8, and 5 - 10 becomes 507.
    // C++ remainders keep the sign, so the negative case is handled separately.
    k.roll = roll < 0 ? roll + 512 : roll % 512;

    // Returns true only in the call that advances the frame, so the end tests below run just then.
    // The && order matters, because calling it has the side effect of counting down.
    const auto step = [](HostAnimator& a) {
      if (--a.countdown >= 0) return false;
      ++a.frame;
      a.countdown = a.reload;
      return true;
    };
    // Animator A stops on frame 15 and leaves state 1. B is held at 15 but stays in state 1, and C
    // starts again from 0, so all three stay within the 16 frames of an offset table.
    if (k.anim_a_state == 1 && step(k.anim_a) && k.anim_a.frame >= 15) {
      k.anim_a.frame = 15;
      k.anim_a_state = 2;
      animator_done_ = 1;
    }
    if (k.anim_b_state == 1 && step(k.anim_b) && k.anim_b.frame >= 15) k.anim_b.frame = 15;
    if (step(k.anim_c) && k.anim_c.frame >= 16) k.anim_c.frame = 0;

    if (k.turret_on == 1) Turret(k);
    // Runs before Fire, so a carrier that reaches stage 2 in Fire gets its path in the next frame.
    if (k.stage >= 2) Path(k);
  }

  // Limits the target to a 64-step arc, turns at most 2 steps towards it and derives the frame
  // from the new angle. Carrier 9 faces 192 with target 333: the limit gives 256, the angle goes
  // from 192 to 194, and the frame is (194 - 190) / 4 = 1.
  void Turret(HostCarrier& k) const {
    const uint32_t t = static_cast<uint32_t>(k.turret_target) & 511;
    uint32_t c = static_cast<uint32_t>(k.turret_angle) & 511;
    uint32_t desired = 0;
    int32_t frame = 0;
    const auto clamp = [](uint32_t v, int32_t lo, int32_t hi) {
      return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v), lo, hi));
    };
    switch (k.facing) {
      case 64:
        // The angle is shifted before clamping so that the arc does not touch the join between 511
        // and 0. For target 500 the shifted value is 180, which clamps to 192 and returns as 0;
        // clamping 500 directly to 0..64 would choose the far end.
        desired = (clamp((t + 192) & 511, 192, 256) - 192) & 511;
        break;
      case 320:
        desired = (clamp((t - 64) & 511, 192, 256) + 64) & 511;
        break;
      case 192:
        desired = (clamp((t + 64) & 511, 256, 320) - 64) & 511;
        break;
      default:
        desired = (clamp((t - 192) & 511, 256, 320) + 192) & 511;
        break;
    }
    // A wrapped gap below 256 means that turning upwards is the shorter way. Gaps of 1, 2, 510 and
    // 511 land on the target, so the turret doesn't swing past it.
    const uint32_t g = (desired - c) & 511;
    if (g != 0 && g < 256) {
      c = g <= 2 ? desired : (c + 2) & 511;
    } else if (g >= 256) {
      c = g >= 510 ? desired : (c + 510) & 511;
    }
    const auto ci = static_cast<int32_t>(c);
    switch (k.facing) {
      case 64:
        frame = (66 - ci) / 4;
        break;
      case 320:
        frame = (322 - ci) / 4;
        break;
      case 192:
        frame = (ci - 190) / 4;
        break;
      default:
        frame = (static_cast<int32_t>((c + 64) & 511) + 2) / 4;
        break;
    }
    k.turret_angle = ci;
    // The far end of each arc works out as 66 / 4 = 16, one past the last frame, so it is held at
    // 15.
    k.turret_frame = std::min(frame, 15);
  }

  void Path(HostCarrier& k) const {
    static constexpr int32_t kShape[8][2] = {{0, 0},      {-40, 0},   {140, 80},  {-200, 100},
                                             {-200, 100}, {-120, 80}, {-160, 20}, {-400, 110}};
    const uint32_t a = static_cast<uint32_t>(k.facing) & 511;
    k.cx = k.x + 384 * Sin(a);
    k.cy = k.y + 384 * Sin(a + 128);
    // The points are placed around the centre of the first call. Later calls recompute the centre
    // but leave the shape where it was set.
    if (k.path_set == 0) {
      k.path_set = 1;
      for (int p = 0; p < 8; ++p) {
        k.path[p][0] = k.cx + kShape[p][0] * kUnit;
        k.path[p][1] = k.cy + kShape[p][1] * kUnit;
      }
    }
    // Starts at 1: point 0 does not move with the layer.
    for (int p = 1; p < 8; ++p) {
      k.path[p][0] += layer_steps_[k.layer];
      k.path[p][1] -= layer_positions_[k.layer][1];
    }
  }

  void Fire(HostCarrier& k) {
    if (k.stage == 1) {
      if (k.volleys_left == 0) {
        // The call that starts a series returns without firing, so its first volley comes in a
        // later call at the earliest.
        if (--k.series_delay < 0) {
          k.series_delay = k.series_reload;
          k.spread = 32;
          k.origin_extra = 0;
          k.volleys_left = k.volleys;
        }
        return;
      }
      if (--k.volley_countdown >= 0) return;
      k.volley_countdown = k.volley_reload;
      const auto a = static_cast<uint32_t>(k.facing) & 511;
      // The origin lies behind the carrier along its facing and moves 32 sine steps further back
      // with each volley, as the extra grows by 8.
      const int32_t reach = 4 * (224 + k.origin_extra);
      const int32_t ox = k.x - Sin(a) * reach, oy = k.y - Sin(a + 128) * reach;
      const auto ai = static_cast<int32_t>(a);
      // Two opposite pairs, spread to either side of the facing. Facing 64 with spread 32 gives
      // 96, 352, 32 and 288. The sums are passed on unwrapped, and the order counts because the
      // shot lists are compared in order.
      for (const int32_t aim : {ai + k.spread, ai + k.spread + 256, ai - k.spread, ai - k.spread + 256}) {
        shot_(shots_, {37, ox, oy, -18, static_cast<uint32_t>(aim)});
      }
      k.origin_extra += 8;
      k.spread += 12;
      if (--k.volleys_left <= 0) k.stage = 2;
    } else if (k.stage == 2) {
      // Once the launches are used up, the first test fails and the countdown stops too.
      if (k.launches_left != 0 && --k.launch_countdown < 0) {
        k.launch_countdown = k.launch_reload;
        const auto a = static_cast<uint32_t>(k.facing) & 511;
        // The index is taken before the counter goes up, so launches are numbered from 0.
        launch_(launches_, {k.x + 256 * Sin(a), k.y + 256 * Sin(a + 128), k.launches_made});
        --k.launches_left;
        ++k.launches_made;
      }
      // Cleared on each stage 2 call, so a pulse lasts one frame and comes back every 13.
      k.pulse = 0;
      if (--k.pulse_countdown < 0) {
        k.pulse = 1;
        ++k.pulse_count;
        k.pulse_countdown = k.pulse_reload;
      }
    }
  }

  // Picks the part set and mirroring from the facing, then places each part by its constant offset
  // plus the offset pair of its current frame. In its first frame carrier 3 (facing 448, turret
  // frame 1) reads the pair (-9, 4) for the first part, which gives (-13, 28), mirrored to +13 in
  // x, and sprite 14040.
  void Draw(HostCarrier& k) {
    int set = -1;
    bool mirror = false;
    switch (k.facing) {
      case 64:
        set = 0;
        break;
      case 448:
        set = 0;
        mirror = true;
        break;
      case 320:
        set = 1;
        break;
      case 192:
        set = 1;
        mirror = true;
        break;
      default:
        return;
    }
    const int32_t p = k.depth;
    const uint32_t tint = k.dead != 0 ? 0x404040 : k.tint_a;
    // The view position is cut to whole units before it is subtracted, so the carrier keeps its
    // own fraction of a unit.
    const int32_t sx = k.x - view_x_ / kUnit * kUnit, sy = k.y - view_y_ / kUnit * kUnit;
    const uint32_t mirror_bit = mirror ? kMirrorBit : 0;
    const int8_t* tables = set == 0 ? left_ : right_;
    for (const HostPart& part : kHostParts) {
      if (part.kind == 0 && k.turret_on != 1) continue;
      if (part.kind == 2 && k.turret_on != 0) continue;
      uint32_t n = 0;
      switch (part.frame) {
        case 0:
          n = static_cast<uint32_t>(k.turret_frame);
          break;
        case 1:
          // 512 roll steps over 16 frames makes 32 steps a frame, so a roll of 507 shows frame 15.
          n = static_cast<uint32_t>(k.roll / 32) & 15;
          break;
        case 2:
          n = static_cast<uint32_t>(k.anim_c.frame);
          break;
        case 3:
          n = static_cast<uint32_t>(k.anim_a.frame);
          break;
        default:
          n = static_cast<uint32_t>(k.anim_b.frame);
          break;
      }
      const int8_t* pair = part.table[set] < 0 ? left_arm_ + 2 * n : tables + part.table[set] + 2 * n;
      const int32_t dx = (pair[0] + part.cx[set]) * kUnit, dy = (pair[1] + part.cy[set]) * kUnit;
      // Mirroring reverses x alone. Vertical offsets are the same for both facings of a set.
      const int32_t x = mirror ? sx - dx : sx + dx, y = sy + dy;
      const uint32_t id = part.sprite[set] + n;
      if (part.kind == 3) {
        // Four afterimages one layer below the arm, with fade values 32, 40, 48 and 56. They use
        // the position without sway, while the arm itself is moved by a tenth of its sway offset.
        // In the flag word, the shift binds tighter than the ors.
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t ax = mirror ? x + (8 + j) * kUnit : x + (8 - j) * kUnit;
          list_.Flag(list_.Sprite(id, ax, y + (j - 36) * kUnit, p - 1),
                     kAdditivePatternB | mirror_bit | static_cast<uint32_t>(32 + 8 * j) << kFadeShift, 0);
        }
        Straight(id, x, y + k.sway[part.sway][0].offset / 10, p, tint, mirror_bit);
      } else {
        Straight(id, x, y, p, tint, mirror_bit);
        if (part.kind != 0) list_.Flag(list_.Sprite(15803, x, y - 28 * kUnit, p - 1), kShadowPattern, 0x008C8C8C);
      }
    }
  }

  void Straight(uint32_t id, int32_t x, int32_t y, int32_t p, uint32_t tint, uint32_t mirror_bit) {
    bench::HostSprite* s = list_.Sprite(id, x, y, p);
    // The list can return null, in which case the colour and mirror bit are skipped.
    if (!s) return;
    s->colour = tint;
    s->header |= mirror_bit;
  }

  HostShotRoutine shot_ = &HostShot;
  HostLaunchRoutine launch_ = &HostLaunch;
  int32_t sine_[512] = {};
  int8_t left_[384] = {}, right_[416] = {}, left_arm_[32] = {};
  int32_t layer_steps_[GameBlock::kLayers] = {};
  int32_t layer_positions_[GameBlock::kLayers][2] = {};
  int32_t layer_x_offset_ = 0, drift_ = 0, view_x_ = 0, view_y_ = 0;
  uint32_t frame_counter_ = 0, animator_done_ = 0;
  HostCarrier carriers_[kCarriers];
  std::vector<ShotMade> shots_;
  std::vector<LaunchMade> launches_;
  bench::HostSpriteList list_;
};

// Runs one frame on each side, once per process, and keeps the answer for both benchmarks. From
// the starting state that frame has 16 shots (carriers 10, 25, 40 and 55) and one launch (carrier
// 17). The tests for empty lists keep two idle sides from passing as equal.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    guest.Run();
    host.Run();
    return !guest.Shots().empty() && !guest.Launches().empty() && guest.Shots() == host.Shots() &&
           guest.Launches() == host.Launches() && bench::SameSprites(guest.Positions(), host.Positions());
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew different sprites, shots or launches";

void BM_GuestDiagonalCarriers(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kCarriers);
}
BENCHMARK(BM_GuestDiagonalCarriers);

void BM_HostDiagonalCarriers(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kCarriers);
}
BENCHMARK(BM_HostDiagonalCarriers);
// The two strings have to stay equal to the names of the registered benchmark functions above.
ORVANE_BENCH_RATIO("one frame of 64 diagonal carriers, guest code against host code", "BM_GuestDiagonalCarriers",
                   "BM_HostDiagonalCarriers", 3.0);

}  // namespace
}  // namespace orvane::module
