// The orbit pair: a centre that travels in a straight line and carries two
// pieces orbiting it on opposite sides. The pieces are hittable but ignore
// their hits; in mode 2 they fire along the travel direction while the
// orbit tightens. The pair leaves quietly once it has been inside the view
// and is outside again, and bursts when its parent posts its end code or a
// player record signals the end.
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kOrbitPairWorkSize = 160;
constexpr uint32_t kOrbitPairDrawOrder = 100;
constexpr uint32_t kOrbitPairHitKey = 21;
constexpr uint32_t kOrbitPairPieces = 2;
constexpr int32_t kOrbitRadius = 128;
constexpr int32_t kMode2OrbitRadius = 384;
constexpr int32_t kOrbitPairShrink = 4;
constexpr uint32_t kOrbitStep = 3;
constexpr uint32_t kFiringMode = 2;

// The pieces' hit cells: 8 pixels to each side.
constexpr HitBox kOrbitPieceBox{31, 8, 0};
constexpr uint32_t kOrbitPieceCellWord = 1;

// The pieces' sprites: an eight-frame strip, a glow and, in mode 2, a halo.
constexpr uint32_t kOrbitPieceStrip = 38914;
constexpr uint32_t kOrbitPieceLayer = 210;
constexpr uint32_t kOrbitGlow = 402;
constexpr uint32_t kOrbitGlowLayer = 213;
constexpr uint32_t kOrbitHalo = 396;
constexpr uint32_t kOrbitHaloLayer = 218;
constexpr uint32_t kOrbitGlowMode = 0x0221C000;
constexpr uint32_t kOrbitGlowColour = 0x00FF0080;

// The pieces' bullets: kind 45 with the spread words of the template.
constexpr uint32_t kOrbitBulletKind = 45;
constexpr uint32_t kOrbitTemplateSize = 72;
constexpr int32_t kOrbitSpreadA = 14;
constexpr int32_t kOrbitSpreadB = 2;
constexpr int32_t kOrbitTurnSet = -1;     // the template's last word with the state byte set
constexpr int32_t kOrbitTurnClear = -25;  // and the firing routine's with it clear
// With the byte clear the base build fires only on every fifth frame. The
// orbit pair's own description gives a multiple of 5; the common build's
// description of its pattern, in passing, says the base fires on multiples
// of 10. The routine's own description holds: 5.
constexpr uint32_t kOrbitClearVolleyFrames = 5;

// The view test's bounds: the centre 16 pixels either way inside y 0 to
// 320 and the side-shifted x -40 to 280.
constexpr int32_t kOrbitReach = 16 * kUnit;
constexpr int32_t kOrbitViewTop = 0;
constexpr int32_t kOrbitViewBottom = 320 * kUnit;
constexpr int32_t kOrbitViewLeft = -40 * kUnit;
constexpr int32_t kOrbitViewRight = 280 * kUnit;

// The parent's end record (the end code and the four target words) lies
// where the library's parent keeps it (Build().orbit_parent_end).

// The burst: four pool-B particles and a pool-A particle of kind 4.
constexpr uint32_t kOrbitBurstSparks = 4;
constexpr uint32_t kOrbitBurstKind = 4;

struct OrbitPairWork {
  be<uint32_t> parent;         // the parent's work area (P)
  be<uint32_t> parent_object;
  be<int32_t> x, y;            // the centre
  be<uint32_t> orbit_angle;
  be<int32_t> radius;
  be<int32_t> piece[kOrbitPairPieces][2];
  uint8_t unused_40[36];
  be<int32_t> speed;
  uint8_t unused_80[4];
  be<uint32_t> angle;          // the travel angle, also the bullets'
  uint8_t unused_88[20];
  be<int32_t> frame_countdown;
  uint8_t unused_112[4];
  be<uint32_t> frame;          // 0..7
  be<uint32_t> object;
  uint8_t unused_124[12];
  be<uint32_t> seen;           // 1 once the centre was inside the view
  be<uint32_t> drift;          // the scroll layer it drifts with
  be<int32_t> fire_countdown;
  be<int32_t> fire_period;
  be<uint32_t> mode;
  be<uint32_t> entry;
};
XRT_CHECK_OFFSET(OrbitPairWork, piece, 24);
XRT_CHECK_OFFSET(OrbitPairWork, speed, 76);
XRT_CHECK_OFFSET(OrbitPairWork, angle, 84);
XRT_CHECK_OFFSET(OrbitPairWork, frame_countdown, 108);
XRT_CHECK_OFFSET(OrbitPairWork, frame, 116);
XRT_CHECK_OFFSET(OrbitPairWork, seen, 136);
XRT_CHECK_OFFSET(OrbitPairWork, fire_countdown, 144);
XRT_CHECK_OFFSET(OrbitPairWork, entry, 156);
XRT_CHECK_SIZE(OrbitPairWork, kOrbitPairWorkSize);

// The parent's end record as the pair reads it. A parent that has gone (or
// that the pair never had) ends the pair as end code 2 would.
struct OrbitParentEnd {
  uint32_t code;
  uint32_t target[4];
};

OrbitParentEnd ParentEndOf(gp<OrbitPairWork> w) {
  const uint32_t parent = LiveParentWork(w->parent_object.get(), w->parent);
  if (!parent) return {kPhaseTimedOut, {}};
  const gp<be<uint32_t>> end(parent + Build().orbit_parent_end);
  return {end[0], {end[1], end[2], end[3], end[4]}};
}

bool PlayersSignalEnd(const GuestContext& c) {
  const GameBlock block = GameBlock::Current(c);
  return block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0;
}

void SwitchOffEntry(gp<OrbitPairWork> w) {
  const gp<HitEntry> entry(w->entry);
  if (entry) entry->enabled = 0;
}

// Whether the pair fires as for a set player-state byte: always, in a
// library whose fire ignores the byte.
bool FiresAsForSetByte(const GuestContext& c) {
  return !Build().player_state_fire_rules || GameBlock::Current(c)->fire_anywhere != 0;
}

// One shot from each piece, with the template's spread words and the last
// word the state byte chooses.
void FireOrbitVolley(GuestContext& c, gp<ObjectRecord> object, gp<OrbitPairWork> w) {
  const int32_t speed = SubWrap(0, static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get()));
  const uint32_t angle = w->angle;
  if (FiresAsForSetByte(c)) {
    StackFrame frame(c.ctx, c.base, kOrbitTemplateSize);
    const uint32_t shot = frame.Alloc<uint8_t>(kOrbitTemplateSize).address();
    *gp<be<uint32_t>>(shot) = object.address();
    *gp<be<uint16_t>>(shot + 6) = 1;
    *gp<be<int32_t>>(shot + 8) = 1;
    *gp<be<int32_t>>(shot + 12) = kOrbitSpreadA;
    *gp<be<int32_t>>(shot + 16) = kOrbitSpreadB;
    *gp<be<int32_t>>(shot + 20) = kOrbitTurnSet;
    for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
      if (Word(c, sym::NoFireTimer).get() != 0) continue;
      const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kOrbitBulletKind,
                                               w->piece[p][0].get(), w->piece[p][1].get(), speed,
                                               angle);
      c.Call(sym::CopyBulletTemplate, bullet, shot);
    }
    return;
  }
  for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
    c.Call(sym::FireEnemyBulletVariant4, object, kOrbitBulletKind, w->piece[p][0].get(),
           w->piece[p][1].get(), speed, angle, kOrbitTurnClear, kOrbitSpreadA, kOrbitSpreadB, 0u);
  }
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------

void OrbitPairInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitPairWork> w(TakeClassWork(c, object, kOrbitPairWorkSize, sym::OrbitPairInit));
  if (!w) return;
  w->object = object.address();
  object->class_word = 0;

  // Without an entry the pieces can't be hit; the pair flies all the same.
  const gp<HitEntry> entry(
      c.Call<uint32_t>(sym::RegisterHitEntry, kOrbitPairPieces, kOrbitPairHitKey));
  w->entry = entry.address();
  if (entry) {
    entry->context = w.address();
    entry->handler = c.Address(sym::GuestReturnOne);
    entry->enabled = 1;
    for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
      const gp<HitShape> cell = FindCell(entry, p);
      SetUpHitCell(cell, kOrbitPieceBox, w.address() + offsetof(OrbitPairWork, piece) + 8 * p);
      if (!cell) continue;
      cell->params.tag = kOrbitPieceCellWord;
      if (entry->copy_word != 0) cell->params.copy_word = entry->copy_word.get();
    }
  }

  object->draw_order = kOrbitPairDrawOrder;
  w->x = object->x.get();
  w->y = object->y.get();
  w->speed = SpawnParameter(object, 3).get();
  w->angle = SpawnParameter(object, 4).get();
  // A pair spawned without a parent keeps none: nothing is read through
  // record 0.
  const uint32_t parent = SpawnParameter(object, 5);
  w->parent = parent ? gp<ObjectRecord>(parent)->work_address.get() : 0;
  w->parent_object = parent;

  w->radius = kOrbitRadius;
  for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
    w->piece[p][0] = w->x.get();
    w->piece[p][1] = w->y.get();
  }
  const GameBlock block = GameBlock::Current(c);
  w->mode = block->mode.get();
  if (w->mode == kFiringMode) {
    w->fire_countdown = 0;
    w->fire_period = 1;
    w->radius = kMode2OrbitRadius;
  }

  SetClassRoutines(c, object, sym::OrbitPairUpdate, sym::OrbitPairDraw, sym::OrbitPairRelease);
}

// ---- Step ------------------------------------------------------------------

void OrbitPairBurst(GuestContext& c, gp<OrbitPairWork> w) {
  const gp<ObjectRecord> object(w->object);
  const uint32_t d = static_cast<uint32_t>(DrawOrderOverride(object, 0));
  CreationWords& words = Creation(c);
  for (uint32_t i = 0; i < kOrbitBurstSparks; ++i) {
    words.x = w->x.get();
    words.y = w->y.get();
    c.Call(sym::StartCreationRecord, 0u, d + 1);
  }
  words.x = w->x.get();
  words.y = w->y.get();
  words.number = d + 2;
  words.kind = kOrbitBurstKind;
  const uint32_t particle = c.Call<uint32_t>(sym::StartRingEntry, kOrbitBurstKind, d + 2);

  const OrbitParentEnd end = ParentEndOf(w);
  if (end.code == kPhaseEndedByDamage) {
    LinkParticleToTarget(c, particle, object->class_word.get(), end.target[0], end.target[1], end.target[2],
                         end.target[3]);
    if (end.target[0] == 0) {
      const uint32_t effect = Build().end_effect_value;
      words.x = w->x.get();
      words.y = w->y.get();
      words.number = effect;
      words.kind = 0;
      c.Call(sym::SpawnEffect, 0u, effect, 0u);
    }
  }
  SwitchOffEntry(w);
}

void OrbitPairUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitPairWork> w(object->work_address);
  if (ParentEndOf(w).code != kPhaseRunning || PlayersSignalEnd(c)) {
    OrbitPairBurst(c, w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t angle = w->angle;
  const int32_t speed = w->speed;
  w->x = AddWrap(w->x, MulWrap(Sine(c, angle), speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, angle + 128), speed));
  if (!ModulePaused(c)) {
    w->x = AddWrap(w->x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, w->drift).get()));
  }
  w->orbit_angle = w->orbit_angle + kOrbitStep;

  const GameBlock block = GameBlock::Current(c);
  const int32_t x = w->x, y = w->y;
  const int32_t shifted = AddWrap(x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  const bool inside = AddWrap(y, kOrbitReach) > kOrbitViewTop &&
                      SubWrap(y, kOrbitReach) < kOrbitViewBottom &&
                      AddWrap(shifted, kOrbitReach) > kOrbitViewLeft &&
                      SubWrap(shifted, kOrbitReach) < kOrbitViewRight;
  if (inside) {
    w->seen = 1;
  } else if (w->seen != 0) {
    SwitchOffEntry(w);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const int32_t radius = w->radius;
  for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
    const uint32_t a = (w->orbit_angle & kAngleMask) ^ (p == 0 ? 0 : 256);
    w->piece[p][0] = AddWrap(x, MulWrap(radius, Sine(c, a)));
    w->piece[p][1] = AddWrap(y, MulWrap(radius, Sine(c, a + 128)));
  }

  if (w->mode != kFiringMode) return;
  w->fire_countdown = SubWrap(w->fire_countdown, 1);
  if (w->fire_countdown >= 0) return;
  if (FiresAsForSetByte(c) || Word(c, sym::StageFrameCounter).get() % kOrbitClearVolleyFrames == 0) {
    w->fire_countdown = w->fire_period.get();
    FireOrbitVolley(c, object, w);
  }
  w->radius = std::max(SubWrap(w->radius, kOrbitPairShrink), kOrbitRadius);
}

// ---- Drawing ---------------------------------------------------------------

void OrbitPairDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitPairWork> w(object->work_address);
  w->frame_countdown = SubWrap(w->frame_countdown, 1);
  if (w->frame_countdown < 0) {
    w->frame_countdown = 1;
    w->frame = (w->frame + 1) & 7;
  }

  const uint32_t strip = BuildSpriteId(kOrbitPieceStrip);
  for (uint32_t p = 0; p < kOrbitPairPieces; ++p) {
    const int32_t x = w->piece[p][0], y = w->piece[p][1];
    DrawChildSprite(c, strip + ((w->frame + p) & 7), x, y, kOrbitPieceLayer, 0);
    DrawChildSprite(c, kOrbitGlow, x, y, kOrbitGlowLayer, kOrbitGlowMode, kOrbitGlowColour);
    if (w->mode == kFiringMode) {
      DrawChildSprite(c, kOrbitHalo, x, y, kOrbitHaloLayer, kOrbitGlowMode, kOrbitGlowColour);
    }
  }
}

// ---- Removal ---------------------------------------------------------------

void OrbitPairRelease(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(OrbitPairWork, entry));
}

XRT_GUEST_ROUTINE(sym::OrbitPairInit, OrbitPairInit);
// The common build's update, which the seven libraries other than the base
// one run, is the base update's steps as for a set player-state byte, with
// the parent's end code and the players' end words read where its library
// keeps them; so one body serves both versions, the differences coming from
// the descriptor (player_state_fire_rules, orbit_parent_end, the player
// record layout).
ORVANE_ROUTINE_VERSIONS(sym::OrbitPairUpdate, &BuildDescriptor::orbit_pair_update, &OrbitPairUpdate,
                        &OrbitPairUpdate);
XRT_GUEST_ROUTINE(sym::OrbitPairBurst, OrbitPairBurst);
XRT_GUEST_ROUTINE(sym::OrbitPairDraw, OrbitPairDraw);
XRT_GUEST_ROUTINE(sym::OrbitPairRelease, OrbitPairRelease);

}  // namespace orvane::module
