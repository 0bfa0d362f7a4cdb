// The alternate-motion routines (slot +72) of the enemies that shoot along
// their own facing rather than at a player, as the common build carries
// them: one routine per play mode, chosen by each type's initialiser.
//
// The facing-shot pair (one type shoots bursts with a shots-left count, the
// other single volleys; the latter's play-mode-2 routine is the gun carrier's
// own, enemy_41c.cpp, which fires under the common build's rules in these
// libraries) waits out a countdown, then fires only while the
// muzzle is inside the play area and clear of both players. The facing-burst
// pair fires short bursts from a muzzle 128 units ahead along the snapped
// facing. A set hold word restarts the pause at once. Shots meeting the
// no-fire word or a full pool are dropped while the counters run on.
//
// FireKind18Shot and FireKind17Volley are the plain-shot step of the first
// type and the kind-17 volley that the hover gunship's three flight patterns
// fire, in the place of its spread shot.

#include "generated/module/enemies/facing_shot_motions.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace facing_shot_motions {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The facing-shot type that fires bursts of shots.
struct FacingShotWork {
  uint8_t type_owned_0[20];
  be<int32_t> muzzle_x, muzzle_y;  // +20, +24
  uint8_t type_owned_28[8];
  be<uint32_t> facing;             // +36
  uint8_t type_owned_40[24];
  be<int32_t> countdown;           // +64
  uint8_t type_owned_68[12];
  be<int32_t> shots_left;          // +80
  be<int32_t> shots_reload;        // +84
  be<uint32_t> stopped;            // +88: no shooting while set
  uint8_t type_owned_92[36];
  be<uint32_t> hit_entry;          // +128
};
XRT_CHECK_OFFSET(FacingShotWork, muzzle_x, 20);
XRT_CHECK_OFFSET(FacingShotWork, facing, 36);
XRT_CHECK_OFFSET(FacingShotWork, countdown, 64);
XRT_CHECK_OFFSET(FacingShotWork, shots_left, 80);
XRT_CHECK_OFFSET(FacingShotWork, stopped, 88);
XRT_CHECK_OFFSET(FacingShotWork, hit_entry, 128);

// The facing-shot type that fires single volleys.
struct FacingShotWorkB {
  uint8_t type_owned_0[20];
  be<int32_t> muzzle_x, muzzle_y;  // +20, +24
  uint8_t type_owned_28[8];
  be<uint32_t> facing;             // +36
  uint8_t type_owned_40[20];
  be<int32_t> countdown;           // +60
  uint8_t type_owned_64[4];
  be<uint32_t> stopped;            // +68
  uint8_t type_owned_72[48];
  be<uint32_t> hit_entry;          // +120
};
XRT_CHECK_OFFSET(FacingShotWorkB, countdown, 60);
XRT_CHECK_OFFSET(FacingShotWorkB, stopped, 68);
XRT_CHECK_OFFSET(FacingShotWorkB, hit_entry, 120);

// The work words of the type whose attacks call the kind-17 volley.
struct VolleyWork {
  uint8_t type_owned_0[12];
  be<uint32_t> pattern;   // +12: the third character's jittered shots need 16
  uint8_t type_owned_16[84];
  be<uint32_t> variant;   // +100
};
XRT_CHECK_OFFSET(VolleyWork, pattern, 12);
XRT_CHECK_OFFSET(VolleyWork, variant, 100);

// The facing-burst types: the same frame words, the hit entry, hold flags
// and the two words written at each volley in each type's own order.
struct FacingBurstWords {
  uint8_t type_owned_0[12];
  be<int32_t> x, y;               // +12, +16
  uint8_t type_owned_20[8];
  be<uint32_t> facing;            // +28
  uint8_t type_owned_32[8];
  be<uint32_t> in_burst;          // +40
  uint8_t type_owned_44[12];
  be<int32_t> countdown;          // +56
  uint8_t type_owned_60[4];
  be<int32_t> volleys_left;       // +64
  be<uint32_t> stopped;           // +68
};
XRT_CHECK_OFFSET(FacingBurstWords, x, 12);
XRT_CHECK_OFFSET(FacingBurstWords, facing, 28);
XRT_CHECK_OFFSET(FacingBurstWords, in_burst, 40);
XRT_CHECK_OFFSET(FacingBurstWords, countdown, 56);
XRT_CHECK_OFFSET(FacingBurstWords, volleys_left, 64);
XRT_CHECK_OFFSET(FacingBurstWords, stopped, 68);
XRT_CHECK_SIZE(FacingBurstWords, 72);

struct FacingBurstWork {
  FacingBurstWords words;
  uint8_t type_owned_72[28];
  be<uint32_t> hit_entry;   // +100
  uint8_t type_owned_104[4];
  be<uint32_t> marker;      // +108: 32 at each volley
  be<uint32_t> reverse;     // +112: the shot's reverse direction
  be<uint32_t> hold_flags;  // +116: bit 0x400 holds the shooting
};
XRT_CHECK_OFFSET(FacingBurstWork, hit_entry, 100);
XRT_CHECK_OFFSET(FacingBurstWork, marker, 108);
XRT_CHECK_OFFSET(FacingBurstWork, reverse, 112);
XRT_CHECK_OFFSET(FacingBurstWork, hold_flags, 116);

struct FacingBurstWorkB {
  FacingBurstWords words;
  uint8_t type_owned_72[28];
  be<uint32_t> hold_flags;  // +100
  be<uint32_t> hit_entry;   // +104
  uint8_t type_owned_108[4];
  be<uint32_t> marker;      // +112
  be<uint32_t> reverse;     // +116
};
XRT_CHECK_OFFSET(FacingBurstWorkB, hold_flags, 100);
XRT_CHECK_OFFSET(FacingBurstWorkB, hit_entry, 104);
XRT_CHECK_OFFSET(FacingBurstWorkB, marker, 112);
XRT_CHECK_OFFSET(FacingBurstWorkB, reverse, 116);

constexpr uint32_t kHoldFlag = 0x400;

template <typename W>
gp<W> WorkOf(gp<ObjectRecord> object) {
  return gp<W>(object->work_address.get());
}

bool EntryLive(uint32_t hit_entry) { return gp<HitEntry>(hit_entry)->enabled.get() != 0; }

uint32_t Tempo(const GuestContext& c) { return Word(c, sym::TempoWord).get(); }
bool PhaseHolds(const GuestContext& c) { return Word(c, sym::FireHoldPhaseWord).get() == 2; }
bool WordSet(const GuestContext& c, DataSymbol word) { return Word(c, word).get() != 0; }

// Counts a countdown down by one: true when it went below 0.
bool RunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

bool InsidePlayArea(GuestContext& c, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::IsInsidePlayArea, x, y) != 0;
}
bool AwayFromPlayers(GuestContext& c, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) != 0;
}
bool ClearToShoot(GuestContext& c, int32_t x, int32_t y) {
  return InsidePlayArea(c, x, y) && AwayFromPlayers(c, x, y);
}

// The facing snapped to the nearest multiple of `step` (16 or 32); the top
// values wrap round to 0.
uint32_t Snapped(uint32_t facing, uint32_t step) {
  const int shift = step == 16 ? 4 : 5;
  const int32_t f = AddWrap(static_cast<int32_t>(facing), static_cast<int32_t>(step / 2));
  return static_cast<uint32_t>((f >> shift) & static_cast<int32_t>(512 / step - 1)) * step;
}

// A plain shot: unless fire is held, a bullet with the shooter's template;
// the pool's defaults stay.
void PlainShot(GuestContext& c, uint32_t shooter, int32_t kind, int32_t x, int32_t y, int32_t speed,
               uint32_t direction) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, shooter, {kind, x, y, speed, static_cast<int32_t>(direction)});
}

// --- The facing-shot type with bursts --------------------------------------

int32_t BurstPause(const GuestContext& c) {
  return SubWrap(56, static_cast<int32_t>(MulWrap(3u, Tempo(c)) >> 4));
}

void Mode2Shots(GuestContext& c, uint32_t shooter, int32_t x, int32_t y, uint32_t facing) {
  const uint32_t q = Snapped(facing, 16);
  c.Call(sym::FireEnemyBullet, shooter, 17u, x, y, -8, q, 2u, 8u, 0u);
  PlainShot(c, shooter, 18, x, y, -6, q);
}
void Mode1Shots(GuestContext& c, uint32_t shooter, int32_t x, int32_t y, uint32_t facing) {
  PlainShot(c, shooter, 18, x, y, -8, Snapped(facing, 32));
}
void Mode0Shots(GuestContext& c, uint32_t shooter, int32_t x, int32_t y, uint32_t facing) {
  PlainShot(c, shooter, 18, x, y, 4, facing);
}

using Shots = void (*)(GuestContext&, uint32_t, int32_t, int32_t, uint32_t);

void FacingShotFrame(GuestContext& c, gp<ObjectRecord> object, Shots shots) {
  const gp<FacingShotWork> w = WorkOf<FacingShotWork>(object);
  if (w->stopped.get() != 0 || !EntryLive(w->hit_entry.get())) return;
  if (!PhaseHolds(c) && !WordSet(c, sym::FireHoldWordB)) {
    if (!RunsOut(w->countdown)) return;
    w->countdown = 5;
    const int32_t x = w->muzzle_x.get(), y = w->muzzle_y.get();
    if (ClearToShoot(c, x, y)) shots(c, object.address(), x, y, w->facing.get());
    if (!RunsOut(w->shots_left)) return;
  }
  // The pause; a hold restarts it and the burst's shot count too.
  w->shots_left = w->shots_reload.get();
  w->countdown = BurstPause(c);
}

// --- The facing-shot type with single volleys ------------------------------

int32_t VolleyPause(const GuestContext& c, int32_t longest) {
  return SubWrap(longest, static_cast<int32_t>(Tempo(c) >> 2));
}

void FacingShotFrameB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FacingShotWorkB> w = WorkOf<FacingShotWorkB>(object);
  if (w->stopped.get() != 0 || !EntryLive(w->hit_entry.get())) return;
  if (PhaseHolds(c) || WordSet(c, sym::FireHoldWordB) || WordSet(c, sym::FireHoldWordC)) {
    w->countdown = VolleyPause(c, 69);
    return;
  }
  if (!RunsOut(w->countdown)) return;
  w->countdown = VolleyPause(c, 69);
  const int32_t x = w->muzzle_x.get(), y = w->muzzle_y.get();
  if (!ClearToShoot(c, x, y)) return;
  const uint32_t q = Snapped(w->facing.get(), 32);
  PlainShot(c, object.address(), 15, x, y, -10, q);
}

// The slowest mode holds only on the phase word, and fires low on the
// screen only.
constexpr int32_t kLowestMode0Muzzle = 0x700000;

void FacingShotFrameBMode0(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FacingShotWorkB> w = WorkOf<FacingShotWorkB>(object);
  if (w->stopped.get() != 0 || !EntryLive(w->hit_entry.get())) return;
  if (PhaseHolds(c)) {
    w->countdown = VolleyPause(c, 72);
    return;
  }
  if (!RunsOut(w->countdown)) return;
  w->countdown = VolleyPause(c, 72);
  const int32_t x = w->muzzle_x.get(), y = w->muzzle_y.get();
  if (y >= kLowestMode0Muzzle && AwayFromPlayers(c, x, y)) {
    PlainShot(c, object.address(), 15, x, y, -2, w->facing.get());
  }
}

// --- The facing-burst types ------------------------------------------------

// One routine's burst: its volley's shots (the second empty for single-shot
// volleys), whether it snaps the shot direction, its pause and the words of
// its type.
struct BurstShot {
  int32_t kind, speed;
};
struct BurstForm {
  BurstShot first, second;  // second.kind 0: none
  bool snapped;             // false: along the unchanged facing
  int32_t longest_pause;
  bool reads_hold_word_d_always;  // modes 0; the others ask the library
};

template <typename W>
struct BurstType;
template <>
struct BurstType<FacingBurstWork> {
  static constexpr int32_t kVolleyGap = 3;
  static constexpr int32_t kVolleysPerBurst = 2;
};
template <>
struct BurstType<FacingBurstWorkB> {
  static constexpr int32_t kVolleyGap = 4;
  static constexpr int32_t kVolleysPerBurst = 1;
};

constexpr int32_t kMuzzleReach = 128;

template <typename W, const BurstForm& kForm>
void FacingBurstFrame(GuestContext& c, gp<ObjectRecord> object) {
  const gp<W> w = WorkOf<W>(object);
  FacingBurstWords& f = w->words;
  if (f.stopped.get() != 0 || !EntryLive(w->hit_entry.get())) return;
  const bool holds_on_d = kForm.reads_hold_word_d_always || !Build().facing_bursts_skip_hold_word_d;
  const bool held = (w->hold_flags.get() & kHoldFlag) != 0 || PhaseHolds(c) || WordSet(c, sym::FireHoldWordB) ||
                    (holds_on_d && WordSet(c, sym::FireHoldWordD));
  if (!held) {
    if (!RunsOut(f.countdown)) return;
    f.countdown = BurstType<W>::kVolleyGap;
    const int32_t x = f.x.get(), y = f.y.get();
    // A volley refused here is not counted.
    if (!InsidePlayArea(c, x, y) || !AwayFromPlayers(c, x, y)) return;

    const uint32_t facing = f.facing.get();
    const uint32_t q = Snapped(facing, 16);
    const int32_t mx = AddWrap(x, MulWrap(kMuzzleReach, Sine(c, q)));
    const int32_t my = AddWrap(y, MulWrap(kMuzzleReach, Sine(c, q + 128)));
    const uint32_t direction = kForm.snapped ? q : facing;
    w->reverse = kForm.snapped ? q ^ 256 : (facing - 256) & 511;
    w->marker = 32;
    if (!PoolNoFire(c)) {
      TakeOwnedPoolShot(c, object.address(),
                        {kForm.first.kind, mx, my, kForm.first.speed, static_cast<int32_t>(direction)});
      if (kForm.second.kind != 0) {
        TakeOwnedPoolShot(c, object.address(),
                          {kForm.second.kind, mx, my, kForm.second.speed, static_cast<int32_t>(direction)});
      }
    }
    f.in_burst = 1;
    f.volleys_left = SubWrap(f.volleys_left.get(), 1);
    if (f.volleys_left.get() > 0) return;
    f.in_burst = 0;
    f.volleys_left = BurstType<W>::kVolleysPerBurst;
  }
  // The pause; a hold leaves the burst's volleys-left count as it stands.
  f.countdown = SubWrap(kForm.longest_pause, static_cast<int32_t>(Tempo(c) >> 2));
}

constexpr BurstForm kBurstMode2{{17, -16}, {18, -14}, true, 68, false};
constexpr BurstForm kBurstMode1{{18, -16}, {0, 0}, true, 68, false};
constexpr BurstForm kBurstMode0{{18, 4}, {0, 0}, false, 68, true};
constexpr BurstForm kBurstBMode2{{17, -16}, {15, -14}, true, 72, false};
constexpr BurstForm kBurstBMode1{{15, -16}, {0, 0}, true, 72, false};
constexpr BurstForm kBurstBMode0{{15, -2}, {0, 0}, false, 68, true};

// --- The routines ----------------------------------------------------------

}  // namespace facing_shot_motions
}  // namespace

using namespace facing_shot_motions;

void FacingShotMotionBMode0(GuestContext& c, gp<ObjectRecord> object) { FacingShotFrameBMode0(c, object); }
void FacingShotMotionBMode1(GuestContext& c, gp<ObjectRecord> object) { FacingShotFrameB(c, object); }
void FacingShotMotionMode0(GuestContext& c, gp<ObjectRecord> object) { FacingShotFrame(c, object, &Mode0Shots); }
void FacingShotMotionMode1(GuestContext& c, gp<ObjectRecord> object) { FacingShotFrame(c, object, &Mode1Shots); }
void FacingShotMotionMode2(GuestContext& c, gp<ObjectRecord> object) { FacingShotFrame(c, object, &Mode2Shots); }
void FireKind18Shot(GuestContext& c, uint32_t shooter, int32_t x, int32_t y, int32_t speed, uint32_t direction) {
  PlainShot(c, shooter, 18, x, y, speed, direction);
}
void FireKind17Volley(GuestContext& c, uint32_t work, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t speed,
                      uint32_t direction) {
  const gp<VolleyWork> w(work);
  const uint32_t shooter = object.address();
  const uint32_t variant = w->variant.get();
  if (variant <= 1) return PlainShot(c, shooter, 17, x, y, speed, direction);
  if (variant != 2) return;
  // The no-fire word is read once for the three shots; the two draws are
  // made whether or not they fire.
  const bool fire = !PoolNoFire(c);
  if (fire) TakeOwnedPoolShot(c, shooter, {17, x, y, speed, static_cast<int32_t>((direction + 8) & 0x1F0)});
  const bool jittered = !Build().kind_17_volley_needs_word_16 || w->pattern.get() == 16;
  for (const int32_t faster : {2, 4}) {
    const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 8u);
    if (fire && jittered) {
      TakeOwnedPoolShot(c, shooter,
                        {17, x, y, AddWrap(speed, faster), static_cast<int32_t>((direction + 2 * r) & 0x1F0)});
    }
  }
}
void FacingBurstMotionMode0(GuestContext& c, gp<ObjectRecord> o) { FacingBurstFrame<FacingBurstWork, kBurstMode0>(c, o); }
void FacingBurstMotionMode1(GuestContext& c, gp<ObjectRecord> o) { FacingBurstFrame<FacingBurstWork, kBurstMode1>(c, o); }
void FacingBurstMotionMode2(GuestContext& c, gp<ObjectRecord> o) { FacingBurstFrame<FacingBurstWork, kBurstMode2>(c, o); }
void FacingBurstMotionBMode0(GuestContext& c, gp<ObjectRecord> o) {
  FacingBurstFrame<FacingBurstWorkB, kBurstBMode0>(c, o);
}
void FacingBurstMotionBMode1(GuestContext& c, gp<ObjectRecord> o) {
  FacingBurstFrame<FacingBurstWorkB, kBurstBMode1>(c, o);
}
void FacingBurstMotionBMode2(GuestContext& c, gp<ObjectRecord> o) {
  FacingBurstFrame<FacingBurstWorkB, kBurstBMode2>(c, o);
}

}  // namespace orvane::module
