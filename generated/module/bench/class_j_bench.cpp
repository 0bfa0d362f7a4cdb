// One frame of 32 class-J objects, update, weapons (mode 1, the centre low
// enough to fire) and drawing, the drawn sprites and the shots recorded,
// against the same loop written as plain host code over host structures.
// Both sides start from the same set-up and must draw the same sprites.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/class_j.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kObjects = 32;
// Lies inside the 192 to 320 range that the host Update clamps to, so the clamp leaves it
// unchanged. An on-screen object starts at aim 0 and turns by 2 a frame, so it takes 125 frames to
// reach 250.
constexpr uint32_t kAim = 250;
using bench::CountShot;
using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_hit_areas;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;
using bench::TakeTwoBoxHitArea;

// Runs 0 to 11 and then starts again, so entry 12 is 0 and entry 21 is 9. kStepValue parts use the
// value directly as a frame, so it must stay below the 13 frames of offset table 7.
int8_t StepValue(uint32_t i) { return static_cast<int8_t>(i % 12); }
int8_t CoreFrame(uint32_t c) { return static_cast<int8_t>(c % 10); }
int8_t OffsetValue(uint32_t t, uint32_t i) { return static_cast<int8_t>(t * 3 + i); }
// Frames per offset table, each frame being an x and a y byte. A count must cover the highest
// frame its parts can reach: table 3 serves kAim8, whose largest frame is (320 - 192) / 8 = 16,
// hence 17, and table 1 serves kStep with m = 3, hence 4.
constexpr uint32_t kOffsetFrames[8] = {10, 4, 9, 17, 6, 8, 10, 13};

int32_t StartX(uint32_t i) { return static_cast<int32_t>(40 + 7 * i) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(150 + 3 * i) * kUnit; }

// --- the guest frame -------------------------------------------------------

void Aim(PPCContext& ctx, uint8_t*) { ctx.r3 = kAim; }

// Holds the objects in guest memory and steps them through guest calls. The constructor registers
// the doubles, then fills the game block and tables, and only then calls UnitJInit, so the init
// code finds all of them in place.
class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    g_hit_areas = space_.Alloc(240 * kObjects);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::RegisterHitEntry), &TakeTwoBoxHitArea);
    space_.code().RegisterFunction(c.Address(sym::ScriptInterpreter), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AddObjectEmitter), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &Aim);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &CountShot);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletChecked), &CountShot);
    space_.code().RegisterFunction(c.Address(sym::EnlistObject), &ReturnsZero);
    // The block is reachable in two ways, through GameBlockPointer and through the game_block
    // field of each record below. Both must hold this same address.
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    *gp<be<uint32_t>>(block + 84) = 1;
    *gp<uint8_t>(block + 144) = 1;
    bench::FillGameSineTable(c);
    for (uint32_t i = 0; i < 22; ++i) *gp<int8_t>(c.Address(sym::UnitJStepTable) + i) = StepValue(i);
    for (uint32_t k = 0; k < 14; ++k) *gp<int8_t>(c.Address(sym::UnitJCoreFrames) + k) = CoreFrame(k);
    // The order is the index used by HostPart::table and by offsets_ on the host side, so table 0
    // is UnitJOffsetsA on both. Reordering it would give the guest other offsets than the host.
    const DataSymbol tables[] = {sym::UnitJOffsetsA, sym::UnitJOffsetsB, sym::UnitJOffsetsC, sym::UnitJOffsetsD,
                                 sym::UnitJOffsetsE, sym::UnitJOffsetsF, sym::UnitJOffsetsG, sym::UnitJOffsetsH};
    for (uint32_t t = 0; t < 8; ++t) {
      for (uint32_t i = 0; i < 2 * kOffsetFrames[t]; ++i) *gp<int8_t>(c.Address(tables[t]) + i) = OffsetValue(t, i);
    }
    for (uint32_t i = 0; i < kObjects; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      o->active = 1;
      o->x = StartX(i);
      o->y = StartY(i);
      o->scroll_layer = 1;
      o->game_block = block;
      c.Call(sym::UnitJInit, o.address());
      objects_[i] = o.address();
      // Written after UnitJInit so that these values replace whatever the init left there. With
      // speed 0 the angles, 0 to 496, leave the centres where they start, which keeps the objects
      // on screen and in firing range run after run.
      UnitJWorkOf(o)->script_speed = 0;
      UnitJWorkOf(o)->script_angle = static_cast<int32_t>(i * 16);
    }
  }

  // Clears the shared recording first, so Positions holds one frame and not a growing list. Each
  // object goes through all three routines before the next one starts, the order HostFrame::Run
  // keeps with Update, Weapons and Draw.
  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    for (uint32_t object : objects_) {
      const gp<ObjectRecord> o(object);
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

struct HostSway {
  // phase is an angle of 512 steps a turn. a and b are running sums that Draw adds to x and y
  // after dividing by 10, except in row 17, which is set afresh from the aim.
  int32_t phase = 0, a = 0, b = 0;
};
struct HostPoint {
  int32_t x = 0, y = 0;
};
// A timer with two states. While shots_left is 0, countdown runs towards the next burst, otherwise
// shot_countdown spaces the shots. Both act on falling below zero, so a stored value n means a
// wait of n + 1 calls.
struct HostCycle {
  int32_t countdown = 0, reload = 0, shot_countdown = 0, shot_interval = 0, shots_left = 0, burst_length = 0;
};
struct HostJ {
  HostPoint centre;
  int32_t speed = 0, angle = 0;
  int32_t hit_points = 3584, max_hit_points = 3584;
  int32_t aim = 0;
  HostCycle a, b;
  int32_t a_speed = 0, a_level = 3, left = 0, right = 0;
  int32_t step_countdown = 0, step_period = 2, step_phase = 0;
  int32_t core_countdown = 0, core_period = 3, core_phase = 0;
  uint32_t tint = 0x808080, flash_count = 0, on_screen = 0;
  int32_t protection = 48;
  uint32_t box_bits[2] = {};
  // Seventeen rows for the oscillators and row 17 for the aim lean. The second index is age in
  // frames, 0 being the current one, so a part can follow a sway up to five frames late.
  HostSway sway[18][6];
  HostPoint trail[108];
};

// gain_b scales the cosine added to b, gain_a the sine added to a. A divisor of 0 means the row
// has no sideways sway, and it also keeps Update from dividing by zero.
struct HostOsc {
  int32_t phase, gain_b, gain_a, divisor;
};
constexpr HostOsc kHostOscillators[17] = {
    {432, 50, 0, 0},  {300, 49, 49, 4}, {344, 49, 49, 4}, {388, 49, 49, 4}, {256, 52, 0, 0}, {432, 50, 50, 3},
    {388, 50, 50, 3}, {344, 50, 50, 3}, {300, 50, 50, 3}, {300, 53, 0, 0},  {344, 53, 0, 0}, {388, 53, 0, 0},
    {432, 50, 0, 0},  {432, 51, 51, 3}, {344, 51, 51, 3}, {388, 51, 51, 3}, {300, 51, 51, 3}};

enum HostFrameRule : uint8_t { kFixed, kCore, kStep, kStepValue, kAim16, kAim8 };
// m is the highest frame of a kStep part and k its lead in the step table. table, anchor and
// aim_age use -1 for none, and an anchor of -1 means the centre itself instead of a trail point.
// aim_divisor is 0 in the rows without an aim_age, so it may be used only after that test.
struct HostPart {
  uint32_t sprite;
  HostFrameRule frame;
  int8_t m, k, table, anchor, facing;
  int16_t fx, fy;
  int8_t sway, age, sway_x, aim_age, aim_divisor;
  bool mirrored;
};
// Row order is drawing order. A mirrored row shares the sway row of its twin but reads it two
// frames older and with sway_x reversed, so the two sides swing out of step. The kStep and
// kStepValue twins also differ by one in k.
constexpr HostPart kHostParts[] = {
    {10309, kCore, 0, 0, 0, 1, 1, 0, 40, 0, 0, 0, -1, 0, false},
    {10319, kFixed, 0, 0, -1, 15, 1, 32, 44, 3, 0, -1, -1, 0, false},
    {10318, kFixed, 0, 0, -1, 9, 1, 20, 40, 2, 0, -1, -1, 0, false},
    {10317, kFixed, 0, 0, -1, 3, 1, 12, 24, 1, 0, -1, -1, 0, false},
    {10319, kFixed, 0, 0, -1, 15, 1, -32, 44, 3, 2, 1, -1, 0, true},
    {10318, kFixed, 0, 0, -1, 9, 1, -20, 40, 2, 2, 1, -1, 0, true},
    {10317, kFixed, 0, 0, -1, 3, 1, -12, 24, 1, 2, 1, -1, 0, true},
    {10320, kFixed, 0, 0, -1, -1, 1, 0, 16, 4, 0, 0, -1, 0, false},
    {10321, kStep, 3, 0, 1, 8, 1, 60, 0, 5, 0, -1, -1, 0, false},
    {10325, kFixed, 0, 0, -1, 6, 1, 40, -4, 6, 0, -1, -1, 0, false},
    {10326, kFixed, 0, 0, -1, 4, 1, 32, 0, 7, 0, -1, -1, 0, false},
    {10327, kFixed, 0, 0, -1, 2, 1, 20, 8, 8, 0, -1, -1, 0, false},
    {10321, kStep, 3, 1, 1, 8, -1, 60, -8, 5, 2, 1, -1, 0, true},
    {10325, kFixed, 0, 0, -1, 6, 1, -40, -4, 6, 2, 1, -1, 0, true},
    {10326, kFixed, 0, 0, -1, 4, 1, -32, 0, 7, 2, 1, -1, 0, true},
    {10327, kFixed, 0, 0, -1, 2, 1, -20, 8, 8, 2, 1, -1, 0, true},
    {10328, kFixed, 0, 0, -1, -1, 1, 0, 4, 9, 0, 1, 5, 30, false},
    {10329, kFixed, 0, 0, -1, -1, 1, 0, -8, 10, 0, 1, 3, 20, false},
    {10330, kAim16, 0, 0, 2, -1, 1, 0, -12, 11, 0, 1, 1, 10, false},
    {10339, kAim8, 0, 0, 3, -1, 1, 0, -20, 12, 0, 1, 0, 10, false},
    {10356, kStep, 5, 1, 4, 9, 1, 60, 12, 13, 0, -1, -1, 0, false},
    {10362, kStep, 7, 2, 5, 7, 1, 56, 16, 14, 0, -1, -1, 0, false},
    {10370, kStep, 9, 3, 6, 5, 1, 48, 20, 15, 0, -1, -1, 0, false},
    {10380, kStepValue, 0, 4, 7, 3, 1, 40, 28, 16, 0, -1, -1, 0, false},
    {10356, kStep, 5, 2, 4, 9, -1, 60, 12, 13, 2, 1, -1, 0, true},
    {10362, kStep, 7, 3, 5, 7, -1, 56, 16, 14, 2, 1, -1, 0, true},
    {10370, kStep, 9, 4, 6, 5, -1, 48, 20, 15, 2, 1, -1, 0, true},
    {10380, kStepValue, 0, 5, 7, 3, -1, 40, 28, 16, 2, 1, -1, 0, true},
};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher.
uint32_t HostAim(const HostJ&, int32_t, int32_t) { return kAim; }
void HostShot(uint32_t& shots, int32_t, int32_t, int32_t, int32_t) { ++shots; }
using AimRoutine = uint32_t (*)(const HostJ&, int32_t, int32_t);
using ShotRoutine = void (*)(uint32_t&, int32_t, int32_t, int32_t, int32_t);

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t i = 0; i < 22; ++i) step_[i] = StepValue(i);
    for (uint32_t k = 0; k < 14; ++k) core_[k] = CoreFrame(k);
    for (uint32_t t = 0; t < 8; ++t) {
      for (uint32_t i = 0; i < 2 * kOffsetFrames[t]; ++i) offsets_[t][i] = OffsetValue(t, i);
    }
    for (uint32_t i = 0; i < kObjects; ++i) {
      HostJ& j = objects_[i];
      j.centre = {StartX(i), StartY(i)};
      // Filling the whole trail with the start point lets parts anchored as far back as point 15
      // appear in place on the first frame.
      for (HostPoint& p : j.trail) p = j.centre;
      for (uint32_t k = 0; k < 17; ++k) j.sway[k][0].phase = kHostOscillators[k].phase;
      // The fields are countdown, reload, shot countdown, shot interval, shots left and burst
      // length. Here the 65th call to Weapons arms a burst of 2, which fires on calls 66 and 72,
      // and the next burst is armed 33 calls later, on call 105.
      j.a = {64, 32, 0, 5, 0, 2};
      j.b = {48, 64, 0, 2, 0, 13};
      j.speed = 0;
      j.angle = static_cast<int32_t>(i * 16);
    }
    // Room for the 28 rows of kHostParts and the shadow of each object, so the list need not grow
    // during a timed run.
    list_.drawn.reserve(kObjects * 29);
  }

  void Run() {
    // Makes the compiler treat the two pointers as unknown, so it can't inline HostAim and
    // HostShot into the loop and the calls stay indirect like the guest's.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(shot_);
    list_.drawn.clear();
    for (HostJ& j : objects_) {
      Update(j);
      Weapons(j);
      Draw(j);
    }
  }
  const std::vector<DrawnSprite>& Positions() const { return list_.drawn; }

 private:
  // The mask wraps any angle into the table, negative ones too: -1 & 511 is 511. Cos reads a
  // quarter turn, 128 entries, further on.
  int32_t Sin(int32_t a) const { return sine_[a & 511]; }
  int32_t Cos(int32_t a) const { return sine_[(a + 128) & 511]; }

  void Update(HostJ& j) {
    const uint32_t bits = j.box_bits[0] | j.box_bits[1];
    j.box_bits[0] = j.box_bits[1] = 0;
    j.tint = 0x808080;
    if (bits & 0xC3F) {
      // The count is tested before it is raised, so the first such frame keeps the normal tint and
      // the second shows the flash, alternating from there.
      if (j.flash_count++ & 1) j.tint = 0xC0C000;
    } else if (j.hit_points < j.max_hit_points / 4 && (frame_counter_ & 14) == 0) {
      // Reached below a quarter of the full hit points, 896 of 3584, and on the first two frames
      // of each sixteen, since the mask 14 ignores the lowest bit of the counter.
      j.tint = 0xFF1010;
    }
    const int32_t a = j.angle & 511;
    j.centre.x += j.speed * Sin(a) + layer_step_;
    j.centre.y += j.speed * Cos(a);
    // Runs from the oldest point down, because going upwards would copy the newest point over all
    // the others. Old points take the layer step here, while the centre stored at index 0 has
    // already had it.
    for (int i = 107; i > 0; --i) j.trail[i] = {j.trail[i - 1].x + layer_step_, j.trail[i - 1].y};
    j.trail[0] = j.centre;
    // The histories shift before the oscillators advance. Age 0 keeps its value and is then
    // stepped in place, so age 1 holds exactly last frame's state.
    for (auto& h : j.sway) {
      for (int e = 5; e > 0; --e) h[e] = h[e - 1];
    }
    for (int k = 0; k < 17; ++k) {
      HostSway& s = j.sway[k][0];
      const HostOsc& r = kHostOscillators[k];
      s.phase = (s.phase + 8) & 511;
      s.b += Cos(s.phase) * r.gain_b;
      if (r.divisor) s.a += Sin(s.phase) * r.gain_a / r.divisor;
    }
    const int32_t t0 = j.aim & 511;
    // Unlike the other rows this one is not summed but worked out from the aim before it turns
    // below, so the lean trails the aim by a frame. Adding 4096 keeps the vertical part from going
    // negative.
    j.sway[17][0].a = Sin(t0) * 1280;
    j.sway[17][0].b = (Cos(t0) + 4096) * 1280;
    const int32_t ys = j.centre.y + 0x400000, xs = j.centre.x + 0x400000;
    // In whole units of 65536 this accepts x above -104 and below 344, and y above -64 and below
    // 384.
    if (ys > 0 && ys - 0x800000 < 0x1400000 && xs > -0x280000 && xs - 0x800000 < 0x1180000) {
      j.on_screen = 1;
    } else if (j.on_screen == 1) {
      // An object that has been on screen and left it stops turning and freezes its animation and
      // protection counters. One that has not yet appeared, with on_screen still 0, carries on
      // below.
      return;
    }
    int32_t t = static_cast<int32_t>(aim_(j, j.centre.x, j.centre.y));
    t = t >= 320 ? 320 : t <= 192 ? 192 : t;
    const int32_t diff = (t - t0) & 511;
    // Turns the shorter way round by at most 2. diff below 256 means forwards, otherwise
    // backwards, where adding 510 is subtracting 2 modulo 512. Within 2 of the target it takes the
    // target itself, so it can't swing back and forth past it.
    if (diff != 0) j.aim = diff < 256 ? (diff <= 2 ? t : (t0 + 2) & 511) : (diff >= 510 ? t : (t0 + 510) & 511);
    // A period of 2 moves the phase on every third frame, starting with the first, as the
    // countdown begins at 0. The 22 phases therefore last 66 frames, and the 14 core phases below,
    // at four frames each, last 56.
    if (--j.step_countdown < 0) {
      j.step_countdown = j.step_period;
      if (++j.step_phase == 22) j.step_phase = 0;
    }
    if (--j.core_countdown < 0) {
      j.core_countdown = j.core_period;
      if (++j.core_phase == 14) j.core_phase = 0;
    }
    if (j.protection) --j.protection;
  }

  void Weapons(HostJ& j) {
    const int32_t x = j.centre.x, y = j.centre.y;
    // At 112 units or higher up the screen nothing is fired and both cycles stand still, to resume
    // where they stopped.
    if (y <= 0x700000) return;
    if (j.a.shots_left == 0) {
      if (--j.a.countdown < 0) {
        j.a.countdown = j.a.reload;
        j.a.shots_left = j.a.burst_length;
        j.a_speed = -4;
      }
    } else if (--j.a.shot_countdown < 0) {
      j.a.shot_countdown = j.a.shot_interval;
      shot_(shots_, x, y - 0x180000, j.a_speed, static_cast<int32_t>(aim_(j, x, y - 0x180000)));
      // The level rises once per finished burst and stops at 5, so from 3 it gets there after two
      // bursts.
      if (--j.a.shots_left == 0) j.a_level = j.a_level + 1 > 5 ? 5 : j.a_level + 1;
    }
    if (j.b.shots_left == 0) {
      if (--j.b.countdown < 0) {
        j.b.countdown = j.b.reload;
        j.b.shots_left = j.b.burst_length;
      }
    } else if (--j.b.shot_countdown < 0) {
      j.b.shot_countdown = j.b.shot_interval;
      // The first shot of a burst resets the fan. The pair closes in by 18 a shot, from 476 and 36
      // to 260 and 252 on the thirteenth, staying mirror images (their sum is 512) and inside 0 to
      // 511 without a mask.
      if (j.b.shots_left == j.b.burst_length) {
        j.left = 476;
        j.right = 36;
      }
      shot_(shots_, x - 0x300000, y - 0x100000, -16, j.left);
      shot_(shots_, x + 0x300000, y - 0x100000, -16, j.right);
      j.left -= 18;
      j.right += 18;
      --j.b.shots_left;
    }
  }

  int32_t Frame(const HostJ& j, const HostPart& p) const {
    const auto value = [&] { return static_cast<int32_t>(step_[(j.step_phase + p.k) % 22]); };
    const auto aim = [&] {
      const int32_t t = j.aim & 511;
      // Clamped again because the stored aim starts at 0 and needs many frames to enter the range.
      // Until then the result is 0, the first frame. An aim of 250 gives 58, so frame 3 for kAim16
      // and 7 for kAim8.
      return (t >= 320 ? 320 : t <= 192 ? 192 : t) - 192;
    };
    switch (p.frame) {
      case kFixed:
        return 0;
      case kCore:
        return core_[j.core_phase];
      case kStep: {
        // Scales a value out of ten to m frames with two truncations, which must stay as they are.
        // For value 6 and m = 5, 6 * 4096 / 10 is 2457 and 5 * 2457 / 4096 is 2, where 5 * 6 / 10
        // would be 3.
        const int32_t n = p.m * (value() * 4096 / 10) / 4096;
        return n > p.m ? p.m : n;
      }
      case kStepValue:
        return value();
      case kAim16:
        return aim() / 16;
      case kAim8:
        return aim() / 8;
    }
    return 0;
  }

  void Draw(const HostJ& j) {
    const int32_t depth = 130;
    list_.Flag(list_.Sprite(10392, j.centre.x + 24 * kUnit, j.centre.y - 72 * kUnit, depth - 1), kShadowPattern);
    for (const HostPart& p : kHostParts) {
      const int32_t f = Frame(j, p);
      int32_t dx = p.fx, dy = p.fy;
      if (p.table >= 0) {
        dx += offsets_[p.table][2 * f];
        dy += offsets_[p.table][2 * f + 1];
      }
      const HostPoint& anchor = p.anchor < 0 ? j.centre : j.trail[p.anchor];
      const HostSway& s = j.sway[p.sway][p.age];
      // facing flips the fixed and the table offset together, while the sway has its own sign in
      // sway_x. The y offset is never flipped.
      int32_t x = anchor.x + p.facing * dx * kUnit + p.sway_x * (s.a / 10);
      int32_t y = anchor.y + dy * kUnit + s.b / 10;
      if (p.aim_age >= 0) {
        x += j.sway[17][p.aim_age].a / p.aim_divisor;
        y += j.sway[17][p.aim_age].b / p.aim_divisor;
      }
      bench::HostSprite* e = list_.Sprite(p.sprite + static_cast<uint32_t>(f), x, y, depth);
      // No entry came back, so there is nothing to tint or mirror, and the remaining parts are
      // still tried.
      if (!e) continue;
      e->colour = j.tint;
      if (p.mirrored) e->header |= kMirrorBit;
    }
  }

  AimRoutine aim_ = &HostAim;
  ShotRoutine shot_ = &HostShot;
  int32_t sine_[512] = {};
  int8_t step_[22] = {}, core_[14] = {};
  // 34 bytes hold the longest table, 17 frames of two bytes. Shorter tables leave the rest of
  // their row at 0.
  int8_t offsets_[8][34] = {};
  int32_t layer_step_ = 0;
  uint32_t frame_counter_ = 0;
  uint32_t shots_ = 0;
  HostJ objects_[kObjects];
  bench::HostSpriteList list_;
};

// Steps each side by one frame and compares the sprites. The static keeps the verdict, so the
// second benchmark gets the same answer without moving the objects again.
bool SidesAgree() {
  static const bool agree = [] {
    xrt::testkit::TheSide<GuestFrame>().Run();
    xrt::testkit::TheSide<HostFrame>().Run();
    return bench::SameSprites(xrt::testkit::TheSide<GuestFrame>().Positions(), xrt::testkit::TheSide<HostFrame>().Positions());
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew different sprites";

void BM_GuestClassJ(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kObjects);
}
BENCHMARK(BM_GuestClassJ);

void BM_HostClassJ(benchmark::State& state) { xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kObjects); }
BENCHMARK(BM_HostClassJ);
// The benchmarks are named by strings, so renaming either function means changing its name here as
// well.
ORVANE_BENCH_RATIO("one frame of 32 class-J objects, guest code against host code", "BM_GuestClassJ", "BM_HostClassJ",
                   3.0);

}  // namespace
}  // namespace orvane::module
