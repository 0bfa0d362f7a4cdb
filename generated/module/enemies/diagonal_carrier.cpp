// The diagonal carrier: a large enemy that faces one of the four diagonals,
// moves on its script's course with its layer and, once the script halts
// it, fires volleys from behind and launches 32 listed objects in front of
// it. Hits on its two boxes drain pool A, damage that other objects write
// into its work area pool B; either pool's end starts its death sequence,
// and only pool A's scores. It leaves once every object it launched has
// reported back.
//
// Index:
//   [view]     the carrier as other objects see it
//   [set-up]   the init by facing and game mode
//   [events]   the script event, the hit, the lean target and the release
//
// The update and its death sequence are in diagonal_carrier_update.cpp, the
// draw in diagonal_carrier_draw.cpp and the firing routines in
// diagonal_carrier_fire.cpp.

#include "generated/module/enemies/diagonal_carrier.h"

#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [view] ----------------------------------------------------------------

CarrierView CarrierOf(uint32_t record, uint32_t kept) {
  const uint32_t work = LiveParentWork(record, kept);
  if (work == 0) return {};
  return {work, gp<ObjectRecord>(record)->work_size.get()};
}

namespace {

// ---- [set-up] --------------------------------------------------------------

constexpr UnitBox kCarrierCoreBox{36, 36, 36, 36};
constexpr UnitBox kCarrierSideBox{48, 48, 30, 30};
constexpr int32_t kCarrierDepth = 75, kCarrierDepthLayer2 = 105;
constexpr int32_t kCarrierAnimatorReload = 2;
constexpr int32_t kSwayStartAngles[kCarrierSwayHistories] = {256, 300, 256, 256};

// The facing a spawn direction gives, and where the side box sits off the
// carrier in that facing.
struct CarrierFacingRow {
  int32_t facing;
  int32_t box_x, box_y;  // pixels
};
constexpr CarrierFacingRow kCarrierFacings[] = {
    {64, -88, -48},
    {192, 0, 0},
    {320, 88, 80},
    {448, 88, -48},
};

// The firing routine and the carrier's words by game mode; the player-state
// byte set gives the larger values of the pairs.
struct CarrierModeRow {
  CodeSymbol fire;
  int32_t health_a[2], health_b[2];  // byte clear, byte set
  int32_t volleys[2];
  int32_t volley_reload;
  int32_t launch_reload;
  bool random_pulse;  // 3 x RandomInt(16), else 16
  int32_t pulse_reload;
  int32_t request_value;
  int32_t end_value;
  bool mode0_words;  // 9 with the byte clear, 19 with it set
};
constexpr CarrierModeRow kCarrierModes[] = {
    {sym::DiagonalCarrierFireMode0, {5312, 6912}, {8896, 10496}, {7, 12}, 4, 16, true, 2, 32, 32, true},
    {sym::DiagonalCarrierFireMode1, {6080, 7680}, {8896, 10496}, {8, 15}, 4, 16, true, 12, 48, 16, false},
    {sym::DiagonalCarrierFireMode2, {6336, 7936}, {8128, 9728}, {17, 17}, 6, 8, false, 24, 64, 32, false},
};
constexpr int32_t kSeriesReload = 96, kFirstLaunchDelay = 16, kFixedPulseDelay = 16;

// The third character's health of the two pools by game mode.
constexpr int32_t kAmbrelCarrierHealth[3][2] = {{9984, 13568}, {9728, 11008}, {12032, 12288}};

void SetUpCarrierMode(GuestContext& c, gp<ObjectRecord> object, CarrierWorkBack& w, uint32_t mode,
                      DiagonalCarrierVersion version) {
  const CarrierModeRow& row = kCarrierModes[mode];
  // Only the base build reads the player-state byte; the others always take
  // its values for a set byte.
  const size_t held =
      version != DiagonalCarrierVersion::kBase || GameBlock::Current(c)->fire_anywhere != 0 ? 1 : 0;
  if (version == DiagonalCarrierVersion::kAmbrel) {
    w.health_a = kAmbrelCarrierHealth[mode][0];
    w.health_b = kAmbrelCarrierHealth[mode][1];
  } else {
    w.health_a = row.health_a[held];
    w.health_b = row.health_b[held];
  }
  w.volleys_per_series = row.volleys[held];
  w.volley_reload = row.volley_reload;
  w.series_delay = 0;
  w.series_reload = kSeriesReload;
  w.launches_left = static_cast<int32_t>(kCarrierLaunches);
  w.launch_countdown = kFirstLaunchDelay;
  w.launch_reload = row.launch_reload;
  if (!row.random_pulse) {
    w.pulse_countdown = kFixedPulseDelay;
  } else {
    // The base build asks the generator for 0 .. 16; the others step the
    // seed inline for the same range.
    const uint32_t r = version == DiagonalCarrierVersion::kBase ? c.Call<uint32_t>(sym::RandomInt, 16u)
                                                                : StepUnitSeed(c) % 17;
    w.pulse_countdown = MulWrap(3, static_cast<int32_t>(r));
  }
  w.pulse_reload = row.pulse_reload;
  w.request_value = row.request_value;
  w.end_value = row.end_value;
  if (row.mode0_words) {
    const int32_t word = held != 0 ? 19 : 9;
    w.mode0_words[0] = word;
    w.mode0_words[1] = word;
  }
  object->second_update = c.Address(row.fire);
}

void SetUpCarrier(GuestContext& c, gp<ObjectRecord> object, DiagonalCarrierVersion version) {
  // Without room in the heap or a hit target the object is enlisted and the
  // init goes no further. The record's score link stays for the debris.
  const uint32_t size = kCarrierWorkSize + Build().diagonal_carrier_shift;
  const gp<UnitHead> head = TakeUnitWork(c, object, size, sym::DiagonalCarrierInit, ScoreLink::kKeep);
  if (!head) return;
  const CarrierWork work(head.address());
  CarrierWorkBack& w = *work.back;
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 2, 0, sym::DiagonalCarrierOnHit, kCarrierCoreBox, 0);
  w.hit_target = entry.address();
  if (!entry) return;
  // The hit routine is handed the record.
  entry->context = object.address();
  SetUpUnitBox(entry, 1, head, kCarrierSideBox, 0);

  head->x = object->x.get();
  head->y = object->y.get();
  StartScriptNow(c, object, sym::DiagonalCarrierAnimEvent);

  w.layer = LayerIndex(object);
  object->draw_order = w.layer == 2 ? kCarrierDepthLayer2 : kCarrierDepth;
  w.path_shape = static_cast<int32_t>(object->spawn_word_b.get());
  for (CarrierAnimator* a : {&w.anim_a, &w.anim_b, &w.anim_c}) {
    a->reload = kCarrierAnimatorReload;
    a->countdown = kCarrierAnimatorReload;
  }
  w.anim_a.frame = 0;
  w.anim_b.frame = 0;
  w.anim_c.frame = static_cast<int32_t>(StepUnitSeed(c) & 15);
  for (CarrierPoint& p : w.trail) {
    p.x = head->x.get();
    p.y = head->y.get();
  }

  w.cleared_536 = 0;
  w.initial_direction = w.direction & static_cast<int32_t>(kAngleMask);
  for (uint32_t h = 0; h < kCarrierSwayHistories; ++h) w.sway[h][0].angle = kSwayStartAngles[h];

  const CarrierFacingRow& facing = kCarrierFacings[static_cast<uint32_t>(w.initial_direction.get()) / 128];
  w.facing = facing.facing;
  if (const gp<HitShape> side = LayoutCell(entry, 1)) {
    side->params.offset_word_x = static_cast<uint32_t>(facing.box_x * kUnit);
    side->params.offset_word_y = static_cast<uint32_t>(facing.box_y * kUnit);
  }
  w.turret_angle = facing.facing;
  w.turret_target = facing.facing;

  // A game mode of 3 or more sets none of this: the carrier never fires and
  // both pools start empty.
  const uint32_t mode = GameBlock::Current(c)->mode;
  w.mode = mode;
  if (mode < 3) SetUpCarrierMode(c, object, w, mode, version);
  w.spawn_health_a = w.health_a.get();
  w.spawn_health_b = w.health_b.get();

  SetClassRoutines(c, object, sym::DiagonalCarrierUpdate, sym::DiagonalCarrierDraw, sym::DiagonalCarrierRelease);
}

void DiagonalCarrierInit(GuestContext& c, gp<ObjectRecord> object) {
  SetUpCarrier(c, object, DiagonalCarrierVersion::kBase);
}
void DiagonalCarrierInitCommon(GuestContext& c, gp<ObjectRecord> object) {
  SetUpCarrier(c, object, DiagonalCarrierVersion::kCommon);
}
void DiagonalCarrierInitAmbrel(GuestContext& c, gp<ObjectRecord> object) {
  SetUpCarrier(c, object, DiagonalCarrierVersion::kAmbrel);
}

// ---- [events] --------------------------------------------------------------

uint32_t DiagonalCarrierAnimEvent(GuestContext&, uint32_t event, int32_t speed, uint32_t angle, uint32_t,
                                  gp<ObjectRecord> object) {
  const CarrierWork work = CarrierWorkOf(object);
  return FollowScriptEvent(event, work.back->direction, work.back->speed, static_cast<uint32_t>(speed), angle,
                           work.target());
}

// The frame's largest hit is kept for the update (the later of two equal
// ones), with its message.
uint32_t DiagonalCarrierOnHit(GuestContext&, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  CarrierWorkFront& w = *CarrierWorkOf(object).front;
  const auto damage = static_cast<uint32_t>(hit->damage.get());
  if (damage >= w.damage_a) {
    w.damage_a = damage;
    const uint32_t length = Build().long_hit_messages ? sizeof(HitRecord) + 4 : sizeof(HitRecord);
    std::memmove(&w.kept_hit, hit.get(), length);
  }
  return 1;
}

void DiagonalCarrierSetLeanTarget(GuestContext&, gp<ObjectRecord> object, int32_t target) {
  SetCarrierLeanTarget(*CarrierWorkOf(object).back, target);
}

void DiagonalCarrierRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, CarrierWorkOf(object).target());
  Word(c, sym::AnimatorDoneWord) = 0;
}

}  // namespace

void SetCarrierLeanTarget(CarrierWorkBack& w, int32_t target) {
  if (w.lean_target == target && w.lean_hold == 0) return;
  w.lean_target = target;
  w.lean_hold = 0;
  w.lean_countdown = 0;
  w.lean_reload = 0;
  w.lean_ramp = w.lean < target ? 1 : 2;
}

XRT_GUEST_ROUTINE(sym::DiagonalCarrierRelease, DiagonalCarrierRelease);
XRT_GUEST_ROUTINE(sym::DiagonalCarrierOnHit, DiagonalCarrierOnHit);
XRT_GUEST_ROUTINE(sym::DiagonalCarrierSetLeanTarget, DiagonalCarrierSetLeanTarget);
XRT_GUEST_ROUTINE(sym::DiagonalCarrierAnimEvent, DiagonalCarrierAnimEvent);
ORVANE_ROUTINE_VERSIONS(sym::DiagonalCarrierInit, &BuildDescriptor::diagonal_carrier_set_up, &DiagonalCarrierInit,
                        &DiagonalCarrierInitCommon, &DiagonalCarrierInitAmbrel);

}  // namespace orvane::module
