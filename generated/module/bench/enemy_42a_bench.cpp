// One frame of 40 large swaying gunships in mode 0, update, attack and
// drawing, the drawn sprites and the shots recorded, against the same loop
// written as plain host code over host structures. Both sides start from
// the same set-up (volley, run and arm countdowns staggered so that the
// frame fires) and must draw the same sprites.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/enemy_42a.h"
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

constexpr uint32_t kObjects = 40;
// Lies inside the turret's range of 216 to 296, so the clamp in Update leaves it unchanged, and
// both sides get the same angle whatever points they pass.
constexpr uint32_t kAim = 250;
// Goes into the guest's seed word and into seed_ on the host, so that both random sequences begin
// at the same value.
constexpr uint32_t kStartSeed = 0x2468ACE1;
using bench::CountShot;
using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_hit_areas;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;
using bench::TakeTwoBoxHitArea;

// Stays in 0 to 3 because frame f reads bytes 2f and 2f + 1 of an 8-byte offset table; a larger
// frame would read past its end.
int8_t GroupFrame(uint32_t i) { return static_cast<int8_t>(i % 4); }
int8_t FlareFrame(uint32_t i) { return static_cast<int8_t>(i % 3); }
// Neighbouring tables differ at the same index, so a part placed from the wrong one lands
// elsewhere. Table 0 begins at -3, and the turret's last byte is 2 * 5 + 17 - 3 = 24.
int8_t OffsetValue(uint32_t t, uint32_t i) { return static_cast<int8_t>(2 * t + i - 3); }
// The offset tables: the five of the side parts (frames 0 to 3 drawn), then
// the turret's (frames 0 to 8).
constexpr uint32_t kOffsetTables = 6;
// Two bytes, x then y, for each frame: four frames in the first five tables and nine in the
// turret's.
constexpr uint32_t kOffsetBytes[kOffsetTables] = {8, 8, 8, 8, 8, 18};

// Over the 40 units x runs from 40 to 235 and y from 60 to 216, inside the bounds that Update
// tests before it sets seen.
int32_t StartX(uint32_t i) { return static_cast<int32_t>(40 + 5 * i) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(60 + 4 * i) * kUnit; }
int32_t StartHeading(uint32_t i) { return static_cast<int32_t>(i * 13); }
// The staggered countdowns: volley, run and arm.
int32_t VolleyDelay(uint32_t i) { return static_cast<int32_t>(i % 5); }
// A countdown fires when it drops below zero, so a delay of 0 starts the run in the first frame, 1
// in the second and 2 in the third.
int32_t RunDelay(uint32_t i) { return static_cast<int32_t>(i % 3); }

// The host has no init routine to call, so its 14 sway records take their first phases from here.
// The index is the one that kHostSway and HostPart::sway use.
constexpr int32_t kSwayPhases[14] = {256, 388, 392, 396, 400, 300, 344, 388, 256, 264, 344, 348, 352, 356};

// --- the guest frame -------------------------------------------------------

void Aim(PPCContext& ctx, uint8_t*) { ctx.r3 = kAim; }

class GuestFrame {
 public:
  // The replacement routines are registered and the tables filled before the first guest routine
  // is called, which is the init call in the object loop.
  GuestFrame() {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    g_hit_areas = space_.Alloc(240 * kObjects);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::RegisterHitEntry), &TakeTwoBoxHitArea);
    space_.code().RegisterFunction(c.Address(sym::ScriptInterpreter), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AddObjectEmitter), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &Aim);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletChecked), &CountShot);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletVariant6), &CountShot);
    space_.code().RegisterFunction(c.Address(sym::EnlistObject), &ReturnsZero);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    *gp<uint8_t>(block + 144) = 1;
    Word(c, sym::RandomSeed) = kStartSeed;
    bench::FillGameSineTable(c);
    // Both groups get the same frames because the host keeps a single group_frames_ table for the
    // two.
    for (DataSymbol t : {sym::Enemy42AGroup1Frames, sym::Enemy42AGroup2Frames}) {
      for (uint32_t i = 0; i < 14; ++i) *gp<int8_t>(c.Address(t) + i) = GroupFrame(i);
    }
    for (uint32_t i = 0; i < 38; ++i) *gp<int8_t>(c.Address(sym::Enemy42AFlareFrames) + i) = FlareFrame(i);
    // This order fixes the table numbers that HostPart::table and offsets_ rely on: flare 0, inner
    // 1, lower 2, tail 3, side 4, turret 5.
    const DataSymbol offsets[kOffsetTables] = {sym::Enemy42AFlareOffsets,     sym::Enemy42AInnerPairOffsets,
                                               sym::Enemy42ALowerPairOffsets, sym::Enemy42ATailPairOffsets,
                                               sym::Enemy42ASidePairOffsets,  sym::Enemy42ATurretOffsets};
    for (uint32_t t = 0; t < kOffsetTables; ++t) {
      for (uint32_t i = 0; i < kOffsetBytes[t]; ++i) *gp<int8_t>(c.Address(offsets[t]) + i) = OffsetValue(t, i);
    }
    for (uint32_t i = 0; i < kObjects; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      o->active = 1;
      o->x = StartX(i);
      o->y = StartY(i);
      o->scroll_layer = 1;
      o->draw_order_overrides[0] = -1;
      // Has to run before the work area is written, so that the staggered values below replace
      // whatever it stored. The routine addresses that Run reads from the record are not set by
      // this loop either.
      c.Call(sym::Enemy42AInit, o.address());
      objects_[i] = o.address();
      Enemy42AWork& w = Enemy42AWorkOf(o);
      w.heading = StartHeading(i);
      w.speed = 0;  // the units hold their place, so that every run draws them all
      w.seen = 1;
      w.presence_delay = 0;
      w.volley_delay = VolleyDelay(i);
      w.run_delay = RunDelay(i);
    }
  }

  // Emptying the list first leaves just this frame's sprites in it. The objects themselves are not
  // reset, so countdowns and sways go on from one run to the next.
  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    for (uint32_t object : objects_) {
      const gp<ObjectRecord> o(object);
      // One object goes through all three steps before the next one starts, as in the host's Run,
      // which gives both sprite lists the same object order.
      c.Call(o->update.get(), object);
      c.Call(o->second_update.get(), object);
      c.Call(o->draw.get(), object);
    }
  }
  const std::vector<DrawnSprite>& Positions() const { return g_guest_drawn; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kObjects] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostPoint {
  int32_t x = 0, y = 0;
};
// dx and dy are running sums that are ten times too large for the screen; the drawing code divides
// them by 10.
struct HostSway {
  int32_t phase = 0, dx = 0, dy = 0;
};
struct HostCountdown {
  int32_t delay = 0, period = 0;
  // Returns true once in period + 1 calls. With {1, 1} the first call leaves 0 and returns false,
  // the second reaches -1, reloads 1 and returns true. The default {0, 0} returns true on each
  // call.
  bool Runs() {
    if (--delay >= 0) return false;
    delay = period;
    return true;
  }
};
struct HostGunship {
  HostPoint at;
  int32_t speed = 0, heading = 0, aim_heading = 0;
  HostCountdown aim{1, 1};
  int32_t hit_points = 18944, full = 18944;
  uint32_t tint = 0x808080, flash = 0, seen = 1;
  uint32_t box_bits[2] = {};
  int32_t turret = 0;
  HostCountdown groups[2] = {{3, 3}, {2, 2}};
  int32_t group_frames[2][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}};
  HostCountdown flares[2];
  int32_t flare_frames[2] = {};
  bool flare_running[2] = {};
  // Six poses for each of 14 records, the newest at index 0; the drawing code reads that one
  // alone.
  HostSway sway[14][6];
  HostPoint history[84];
  // The attack machines.
  int32_t volley_delay = 96, volley_period = 4, shot_delay = 0, shot_period = 2, volley_left = 0, volley_size = 5;
  // Aimed once, at a volley's first shot, and kept for the shots that follow.
  int32_t angles[4] = {};
  int32_t volley_speed = 4;
  uint32_t next_muzzle = 0;
  int32_t run_delay = 256, run_period = 64, arm_delay = 0, arm_period = 26, arm_left = 0, arm_per_run = 6;
  int32_t arm_index = 0, arm_length = 0, fan_directions = 0, fan_speed = 0, left_arm = 0, right_arm = 0;
  int32_t left_root = 0, right_root = 0;
};

// Keeps the low 32 bits, so a sum formed in 64 bits wraps round as a guest register does instead
// of overflowing a signed int.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher.
uint32_t HostAim(const HostGunship&, int32_t, int32_t) { return kAim; }
void HostShot(uint32_t& shots, int32_t, int32_t, int32_t, int32_t) { ++shots; }
using AimRoutine = uint32_t (*)(const HostGunship&, int32_t, int32_t);
using ShotRoutine = void (*)(uint32_t&, int32_t, int32_t, int32_t, int32_t);

// One sprite of the hull. table picks the row of offsets_, sway the sway record; mirrored flips
// the sprite and the table's x offset, and on_body adds the body's own sway to y.
struct HostPart {
  uint32_t sprite;
  int8_t group, index;  // group 2: a flare
  int8_t table, sway;
  int16_t x, y;
  bool mirrored, on_body;
};
constexpr HostPart kLower[] = {{0x342A, 0, 2, 2, 3, -16, 56, false, false},
                               {0x342A, 0, 3, 2, 4, 16, 56, true, false},
                               {0x3422, 0, 0, 1, 1, -20, 4, false, false},
                               {0x3422, 0, 1, 1, 2, 20, 4, true, false}};
constexpr HostPart kSide[] = {{0x343A, 1, 2, 4, 12, -44, 16, false, false}, {0x343A, 1, 3, 4, 13, 44, 16, true, false}};
// Index 0 is the left flare and 1 the right, the same numbering as flare_running in Attack.
constexpr HostPart kFlare[] = {{0x3406, 2, 0, 0, 8, -32, -36, false, true}, {0x3406, 2, 1, 0, 9, 32, -36, true, true}};
constexpr HostPart kTail[] = {{0x3432, 1, 0, 3, 10, -28, 52, false, false}, {0x3432, 1, 1, 3, 11, 28, 52, true, false}};
struct HostSwayRule {
  int32_t dy, dx;
};
// dy scales the cosine and dx the sine of a record's phase. Left and right partners, such as
// records 1 and 2, share dy and have opposite dx, so they swing apart and together.
constexpr HostSwayRule kHostSway[14] = {{24, 0}, {64, -16}, {64, 16}, {64, -16}, {64, 16}, {52, 0},   {52, 0},
                                        {52, 0}, {64, -16}, {64, 16}, {52, -13}, {52, 13}, {52, -13}, {52, 13}};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t i = 0; i < 14; ++i) group_frames_[i] = GroupFrame(i);
    for (uint32_t i = 0; i < 38; ++i) flare_frames_[i] = FlareFrame(i);
    for (uint32_t t = 0; t < kOffsetTables; ++t) {
      for (uint32_t i = 0; i < kOffsetBytes[t]; ++i) offsets_[t][i] = OffsetValue(t, i);
    }
    for (uint32_t i = 0; i < kObjects; ++i) {
      HostGunship& g = units_[i];
      g.at = {StartX(i), StartY(i)};
      // A full history of the start place means that no entry is undefined before 84 frames have
      // passed.
      for (HostPoint& p : g.history) p = g.at;
      for (uint32_t k = 0; k < 14; ++k) g.sway[k][0].phase = kSwayPhases[k];
      g.heading = StartHeading(i);
      g.volley_delay = VolleyDelay(i);
      g.run_delay = RunDelay(i);
      // Holds for units 0 to 16, since unit 16 starts at 40 + 5 * 16 = 120. The start of a run
      // sets the index back to 0.
      if (g.at.x <= 120 * kUnit) g.arm_index = 1;
    }
    // Draw asks for 15 sprites a unit: the shadow, ten side parts, three body pieces and the
    // turret. Clearing a vector keeps its capacity, so timed frames need not grow it.
    list_.drawn.reserve(kObjects * 15);
  }

  void Run() {
    // Hides the pointer values from the compiler, which could otherwise inline HostAim and
    // HostShot and drop the cost of the calls.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(shot_);
    list_.drawn.clear();
    for (HostGunship& g : units_) {
      Update(g);
      Attack(g);
      Draw(g);
    }
  }
  const std::vector<DrawnSprite>& Positions() const { return list_.drawn; }

 private:
  int32_t Sin(int32_t a) const { return sine_[a & 511]; }
  // A circle has 512 steps, so a quarter turn is 128; the mask brings any angle back into the
  // table.
  int32_t Cos(int32_t a) const { return sine_[(a + 128) & 511]; }
  // Gives 0 to n inclusive, taken from the upper half of the new seed. Each call advances the
  // seed, so the order of calls decides which value each user gets.
  uint32_t Roll(uint32_t n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) % (n + 1);
  }
  static int32_t Turn(int32_t target, int32_t now, int32_t step) {
    return static_cast<int32_t>(
        TurnAngle(static_cast<uint32_t>(target), static_cast<uint32_t>(now), static_cast<uint32_t>(step)));
  }

  // Must run before Draw in a frame: turret starts at 0, and only the clamp here brings it to 216
  // or more, which the turret's frame index needs.
  void Update(HostGunship& g) {
    const uint32_t bits = g.box_bits[0] | g.box_bits[1];
    g.box_bits[0] = g.box_bits[1] = 0;
    g.tint = 0x808080;
    // A hit takes precedence over the low hit point colour. The old value of flash is tested, so
    // the first hit frame keeps the plain tint and the second is coloured.
    if (bits & 0xC3F) {
      if (g.flash++ & 1) g.tint = 0xC0C000;
    } else if (g.hit_points < g.full / 4 && (frame_counter_ & 14) == 0) {
      g.tint = 0xFF1010;
    }
    const int32_t a = g.heading & 511;
    g.at.x = Wrap(int64_t{g.at.x} + int64_t{Sin(a)} * g.speed + layer_step_);
    g.at.y = Wrap(int64_t{g.at.y} + int64_t{Cos(a)} * g.speed);
    // Runs from the oldest entry down, or the newest would be copied over all the others. The
    // layer step is added on the way, so that old places scroll with the background.
    for (int i = 83; i > 0; --i) g.history[i] = {g.history[i - 1].x + layer_step_, g.history[i - 1].y};
    g.history[0] = g.at;
    for (auto& record : g.sway) {
      for (int j = 5; j > 0; --j) record[j] = record[j - 1];
    }
    for (int k = 0; k < 14; ++k) {
      HostSway& s = g.sway[k][0];
      // Eight steps a frame make a full sway last 512 / 8 = 64 frames.
      s.phase = (s.phase + 8) & 511;
      s.dy += kHostSway[k].dy * Cos(s.phase);
      s.dx += kHostSway[k].dx * Sin(s.phase);
    }
    const int32_t x = g.at.x, y = g.at.y;
    if (-16 * kUnit < y && y < 336 * kUnit && -56 * kUnit < x && x < 296 * kUnit) g.seen = 1;
    if (g.aim.Runs()) g.aim_heading = Turn(static_cast<int32_t>(aim_(g, x, y) & 511), g.aim_heading & 511, 4);
    int32_t t = static_cast<int32_t>(aim_(g, x, y - 24 * kUnit));
    t = t > 296 ? 296 : t < 216 ? 216 : t;
    // Clamped before the turn and again after it, since the turn starts from the old angle, which
    // may lie outside the range.
    int32_t turret = Turn(t, g.turret, 4);
    g.turret = turret > 296 ? 296 : turret < 216 ? 216 : turret;
    for (int n = 0; n < 2; ++n) {
      if (!g.groups[n].Runs()) continue;
      for (int32_t& f : g.group_frames[n]) f = f + 1 >= 14 ? 0 : f + 1;
    }
    // A flare moves only while Attack has it running. After its 38th frame it rewinds to 0 and
    // stops until the next arm shot on its side.
    for (int side = 0; side < 2; ++side) {
      if (!g.flare_running[side] || !g.flares[side].Runs()) continue;
      if (++g.flare_frames[side] >= 38) {
        g.flare_frames[side] = 0;
        g.flare_running[side] = false;
      }
    }
  }

  void Attack(HostGunship& g) {
    static constexpr int32_t kMuzzleX[4] = {-32, -56, 32, 56};
    // Successive volleys alternate sides, inner pair first: x offsets -32, 32, -56, 56.
    static constexpr uint32_t kOrder[4] = {0, 2, 1, 3};
    const int32_t x = g.at.x, y = g.at.y;
    if (g.volley_left != 0) {
      // shot_delay is 0 when a volley starts, so the first shot goes off in the next frame and the
      // others every third frame after it.
      if (--g.shot_delay < 0) {
        g.shot_delay = g.shot_period;
        int32_t aims[4];
        for (int i = 0; i < 4; ++i) aims[i] = static_cast<int32_t>(aim_(g, x + kMuzzleX[i] * kUnit, y + 12 * kUnit));
        if (g.volley_left == g.volley_size) {
          for (int i = 0; i < 4; ++i) g.angles[i] = aims[i];
        }
        const uint32_t m = kOrder[g.next_muzzle & 3];
        shot_(shots_, x + kMuzzleX[m] * kUnit, y + 12 * kUnit, g.volley_speed, g.angles[m]);
        // The muzzle and the speed change only after a volley's last shot. Speed climbs 4, 8, 12,
        // 16, 20 from volley to volley and then stays at 20.
        if (--g.volley_left <= 0) {
          g.next_muzzle = (g.next_muzzle + 1) & 3;
          g.volley_speed = g.volley_speed + 4 > 20 ? 20 : g.volley_speed + 4;
        }
      }
    } else if (g.arm_left == 0 && g.seen && --g.volley_delay < 0) {
      g.shot_delay = 0;
      g.volley_delay = g.volley_period;
      g.volley_left = g.volley_size;
    }
    if (g.arm_left == 0) {
      // The run countdown stands still while a run is under way. A run that starts here returns at
      // once, so its first arm shot comes in the next frame.
      if (--g.run_delay < 0) {
        g.run_delay = g.run_period;
        g.fan_speed = 0;
        g.fan_directions = 3;
        g.arm_left = g.arm_per_run;
        g.arm_index = 0;
      }
      return;
    }
    // Rewritten in every frame of a run, which holds off a new volley until 25 frames after the
    // run's last one. A volley already under way goes on firing.
    g.volley_delay = 24;
    if (--g.arm_delay >= 0) return;
    g.arm_delay = g.arm_period;
    if (g.arm_left == g.arm_per_run) {
      // The left angle falls in 368 to 400 and the right in 112 to 144, in even steps. Swapping
      // the two rolls would swap the random values.
      g.left_arm = 368 + 2 * static_cast<int32_t>(Roll(16));
      g.right_arm = 2 * (static_cast<int32_t>(Roll(16)) + 56);
      g.left_root = static_cast<int32_t>(aim_(g, x - 32 * kUnit, y - 12 * kUnit));
      g.right_root = static_cast<int32_t>(aim_(g, x + 32 * kUnit, y - 12 * kUnit));
      g.arm_length = 128;
    }
    // The index is 0 at the start of a run, so the left arm fires first and the six shots split
    // three to a side.
    const bool right = (g.arm_index & 1) != 0;
    g.flare_running[right ? 1 : 0] = true;
    const int32_t angle = right ? g.right_arm : g.left_arm;
    // The products are formed in 64 bits and wrapped once at the end, so no step in between can
    // overflow.
    const int32_t tx = Wrap(int64_t{x} + int64_t{4 * g.arm_length} * Sin(angle) + (right ? 16 : -16) * kUnit);
    const int32_t ty = Wrap(int64_t{y} + int64_t{4 * g.arm_length} * Cos(angle) - 8 * kUnit);
    shot_(shots_, tx, ty, g.fan_speed, static_cast<int32_t>(aim_(g, tx, ty)));
    g.fan_speed += 8;
    ++g.arm_index;
    ++g.fan_directions;
    --g.arm_left;
  }

  int32_t FrameOf(const HostGunship& g, const HostPart& p) const {
    if (p.group == 2) return flare_frames_[g.flare_frames[p.index]];
    return group_frames_[g.group_frames[p.group][p.index]];
  }

  void DrawParts(const HostGunship& g, const HostPart* parts, int n, int32_t body) {
    for (int i = 0; i < n; ++i) {
      const HostPart& p = parts[i];
      const int32_t f = FrameOf(g, p);
      const int32_t ox = offsets_[p.table][2 * f] * kUnit, oy = offsets_[p.table][2 * f + 1] * kUnit;
      const HostSway& s = g.sway[p.sway][0];
      // Only the table's offset is negated for a mirrored part, as p.x already has its sign. With
      // table 2 and frame 0 the offset is 1, so the lower pair sits at -16 + 1 = -15 and 16 - 1 =
      // 15.
      const int32_t x = g.at.x + s.dx / 10 + (p.mirrored ? -ox : ox) + p.x * kUnit;
      const int32_t y = g.at.y + s.dy / 10 + oy + (p.on_body ? body : 0) + p.y * kUnit;
      Hull(p.sprite + static_cast<uint32_t>(f), x, y, g.tint, p.mirrored);
    }
  }
  // The list may return null instead of an entry; the sprite is then left out.
  void Hull(uint32_t id, int32_t x, int32_t y, uint32_t tint, bool mirrored = false) {
    bench::HostSprite* e = list_.Sprite(id, x, y, 130);
    if (!e) return;
    e->colour = tint;
    if (mirrored) e->header |= kMirrorBit;
  }

  void Draw(const HostGunship& g) {
    const int32_t x = g.at.x, y = g.at.y;
    const int32_t body = g.sway[5][0].dy / 10;
    list_.Flag(list_.Sprite(0x3442, x + 24 * kUnit, y - 88 * kUnit, 129), kShadowPattern);
    DrawParts(g, kLower, 4, body);
    Hull(0x3418, x, y + g.sway[7][0].dy / 10 + 44 * kUnit, g.tint);
    DrawParts(g, kSide, 2, body);
    DrawParts(g, kFlare, 2, body);
    Hull(0x3416, x, y + body, g.tint);
    Hull(0x3417, x, y + g.sway[6][0].dy / 10 + 8 * kUnit, g.tint);
    DrawParts(g, kTail, 2, body);
    // Maps 216 to 296 onto frames 0 to 8, so an angle of 250 gives frame 3. The sprite id and the
    // offset pair both follow from it.
    const int32_t i = (g.turret - 216) / 10;
    Hull(0x3419 + static_cast<uint32_t>(i), x + offsets_[5][2 * i] * kUnit,
         y + g.sway[0][0].dy / 10 + body + offsets_[5][2 * i + 1] * kUnit - 24 * kUnit, g.tint);
  }

  AimRoutine aim_ = &HostAim;
  ShotRoutine shot_ = &HostShot;
  int32_t sine_[512] = {};
  int8_t group_frames_[14] = {}, flare_frames_[38] = {};
  // Rows are as long as the turret's table; the shorter tables leave the rest of theirs at zero.
  int8_t offsets_[kOffsetTables][18] = {};
  int32_t layer_step_ = 0;
  uint32_t frame_counter_ = 0;
  uint32_t seed_ = kStartSeed;
  uint32_t shots_ = 0;
  HostGunship units_[kObjects];
  bench::HostSpriteList list_;
};

bool SidesAgree() {
  // The static runs one frame on each side at the first call and keeps the answer, so asking again
  // costs no further frame.
  static const bool agree = [] {
    xrt::testkit::TheSide<GuestFrame>().Run();
    xrt::testkit::TheSide<HostFrame>().Run();
    return bench::SameSprites(xrt::testkit::TheSide<GuestFrame>().Positions(), xrt::testkit::TheSide<HostFrame>().Positions());
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew different sprites";

void BM_GuestEnemy42A(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kObjects);
}
BENCHMARK(BM_GuestEnemy42A);

void BM_HostEnemy42A(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kObjects);
}
BENCHMARK(BM_HostEnemy42A);
ORVANE_BENCH_RATIO("one frame of 40 large swaying gunships, guest code against host code", "BM_GuestEnemy42A",
                   "BM_HostEnemy42A", 3.0);

}  // namespace
}  // namespace orvane::module
