// The orbit ring: a ring of up to 16 parts around a centre that travels in
// a straight line, each part a node of the ring's collision group. The ring
// grows to its full radius, then turns steadily; it scatters into fragments
// as soon as its parent, the two-block core, files its defeat request, and
// leaves once it has been on screen and goes off it.
//
// Sections: [work area] [set-up] [update] [scatter] [drawing and release]
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/two_block_children.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace orbit_ring {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- [work area] ------------------------------------------------------------

struct OrbitPart {
  uint8_t unused_0[4];
  be<int32_t> x, y;  // 16.16; the part's node follows this pair
};
XRT_CHECK_SIZE(OrbitPart, 12);

inline constexpr int32_t kMostParts = 16;

enum OrbitState : int32_t { kGrowing = 0, kTurning = 1, kTurningAlways = 2 };

struct OrbitRingWork {
  be<uint32_t> parent_work;
  be<uint32_t> object;
  be<int32_t> centre_x, centre_y;  // 16.16
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> state;  // OrbitState; 3 or more stands still
  be<int32_t> full_radius;
  be<int32_t> growth;
  be<int32_t> parts;  // 0 to 16
  be<int32_t> radius;
  be<int32_t> turn;  // the upper half is part 0's angle
  be<int32_t> turn_step;
  OrbitPart part[kMostParts];
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
  be<int32_t> frame;  // 0 to 23
  uint8_t unused_256[16];
  be<uint32_t> seen;  // has been inside the screen box
  be<uint32_t> scroll_layer;
  be<uint32_t> entry;
  uint8_t unused_284[4];
  be<uint32_t> mode;
};
XRT_CHECK_OFFSET(OrbitRingWork, state, 24);
XRT_CHECK_OFFSET(OrbitRingWork, turn_step, 48);
XRT_CHECK_OFFSET(OrbitRingWork, part, 52);
XRT_CHECK_OFFSET(OrbitRingWork, frame_countdown, 244);
XRT_CHECK_OFFSET(OrbitRingWork, seen, 272);
XRT_CHECK_OFFSET(OrbitRingWork, entry, 280);
XRT_CHECK_OFFSET(OrbitRingWork, mode, 288);
XRT_CHECK_SIZE(OrbitRingWork, 292);

// The spawn words the ring starts from (object words +132 to +156).
struct OrbitSpawnWords {
  uint8_t spawner_owned_0[12];
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> reversed;
  be<uint32_t> parent;
  be<int32_t> full_radius;
  be<int32_t> parts;
  be<int32_t> growth;
  uint8_t spawner_owned_40[4];
};
XRT_CHECK_OFFSET(OrbitSpawnWords, speed, 12);
XRT_CHECK_OFFSET(OrbitSpawnWords, growth, 36);
XRT_CHECK_SIZE(OrbitSpawnWords, 44);

constexpr uint32_t kWorkTag = 0xFEDCBA98;
constexpr uint32_t kGroupKind = 21;
constexpr uint32_t kNodeFlags = 63;
constexpr int32_t kNodeBox = 10;
constexpr int32_t kDrawOrder = 210;
constexpr uint32_t kStartRadiusDraw = 16;

// Mode 1 grows to a fixed radius, four times as fast a turn meanwhile.
constexpr int32_t kModeOneRadius = 256, kModeOneGrowth = 10, kModeOneSpeedUp = 4;
constexpr int32_t kSpeedUp = 14;
constexpr int32_t kLeastDirection = 224, kMostDirection = 288;
// The part count whose turn pauses on every other frame once grown.
constexpr int32_t kHalfTurnParts = 11;
constexpr int32_t kFrames = 24;
constexpr int32_t kReach = 3;  // a part stands 3 x radius x sine from the centre

// The box the centre must have been inside (16.16; x with the layer's
// offset added).
constexpr int32_t kBoxTop = -0x780000, kBoxBottom = 0x1B80000, kBoxLeft = -0xA00000, kBoxRight = 0x1900000;

gp<OrbitRingWork> RingOf(gp<ObjectRecord> object) { return gp<OrbitRingWork>(object->work_address.get()); }
gp<HitEntry> EntryOf(gp<OrbitRingWork> w) { return gp<HitEntry>(w->entry.get()); }
uint32_t WordAt(gp<OrbitRingWork> w, size_t offset) { return w.address() + static_cast<uint32_t>(offset); }

DefeatRequest RequestOf(gp<OrbitRingWork> w) {
  const gp<ObjectRecord> object(w->object.get());
  const OrbitSpawnWords& spawn = *reinterpret_cast<const OrbitSpawnWords*>(object->parameters);
  return ParentDefeatRequest(spawn.parent.get(), w->parent_work);
}

// ---- [set-up] ---------------------------------------------------------------

void OrbitRingInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitRingWork> w(TakeWorkOrLeave(c, object, sizeof(OrbitRingWork), kWorkTag));
  if (!w) return;
  const OrbitSpawnWords& spawn = *reinterpret_cast<const OrbitSpawnWords*>(object->parameters);
  w->object = object.address();
  // The part records end where the animation words begin: a count past
  // them is held to the sixteen there is room for.
  const int32_t parts = std::clamp(spawn.parts.get(), 0, kMostParts);
  w->parts = parts;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, static_cast<uint32_t>(parts), kGroupKind));
  w->entry = entry.address();
  SetEntryActive(entry, 1);
  for (int32_t k = 0; k < parts; ++k) {
    const gp<HitShape> node = FindCell(entry, static_cast<uint32_t>(k));
    if (!node) break;
    node->params.flags = kNodeFlags;
    node->params.extent_right = kNodeBox;
    node->params.extent_left = kNodeBox;
    node->params.extent_down = kNodeBox;
    node->params.extent_up = kNodeBox;
    node->params.position =
        WordAt(w, offsetof(OrbitRingWork, part) + sizeof(OrbitPart) * static_cast<size_t>(k) + offsetof(OrbitPart, x));
  }

  object->draw_order = kDrawOrder;
  w->centre_x = object->x.get();
  w->centre_y = object->y.get();
  w->speed = spawn.speed.get();
  w->direction = spawn.direction.get();
  w->full_radius = spawn.full_radius.get();
  w->growth = spawn.growth.get();
  const gp<ObjectRecord> parent(spawn.parent.get());
  // A spawn block that names no parent gives the ring none, rather than a
  // work area read through address 0; the ring then scatters as when its
  // parent has gone.
  w->parent_work = parent ? parent->work_address.get() : 0;
  w->turn_step = 1;
  w->frame_period = 1;
  w->scroll_layer = 0;
  w->radius = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kStartRadiusDraw));
  for (int32_t k = 0; k < parts; ++k) {
    w->part[k].x = w->centre_x.get();
    w->part[k].y = w->centre_y.get();
  }

  w->mode = GameBlock::Current(c)->mode.get();
  if (w->mode.get() == 2) {
    // Eleven parts keep the slow turn.
    if (parts == 6) w->turn_step = 3;
    if (parts == 1) {
      w->turn_step = 0;
      w->radius = 0;
    }
  }
  if (spawn.reversed.get() != 0) w->turn_step = SubWrap(0, w->turn_step);

  object->update = c.Address(sym::OrbitRingUpdate);
  object->draw = c.Address(sym::OrbitRingDraw);
  object->release = c.Address(sym::ReleaseListedEntryD);
}

// ---- [update] ---------------------------------------------------------------

void GrowAndTurn(GuestContext& c, OrbitRingWork& w) {
  const int32_t state = w.state.get();
  const int32_t step = w.turn_step.get();
  if (w.mode.get() == 1) {
    if (state == kGrowing) {
      w.turn = AddWrap(w.turn, MulWrap(4, step));
      w.radius = AddWrap(w.radius, kModeOneGrowth);
      if (w.radius.get() >= kModeOneRadius) {
        w.radius = kModeOneRadius;
        w.speed = AddWrap(w.speed, kModeOneSpeedUp);
        w.state = kTurning;
      }
    } else if (state == kTurning || state == kTurningAlways) {
      w.turn = AddWrap(w.turn, step);
    }
    return;
  }
  if (state == kGrowing) {
    w.turn = AddWrap(w.turn, MulWrap(2, step));
    w.radius = AddWrap(w.radius, w.growth);
    if (w.radius.get() >= w.full_radius.get()) {
      w.speed = AddWrap(w.speed, kSpeedUp);
      w.direction = std::clamp(w.direction.get(), kLeastDirection, kMostDirection);
      // A single part comes back to the centre.
      w.radius = w.parts.get() == 1 ? 0 : w.full_radius.get();
      w.state = kTurning;
    }
  } else if (state == kTurning) {
    if (w.parts.get() != kHalfTurnParts || (Word(c, sym::StageFrameCounter).get() & 1) == 0) {
      w.turn = AddWrap(w.turn, step);
    }
  } else if (state == kTurningAlways) {
    w.turn = AddWrap(w.turn, step);
  }
}

bool CentreInBox(GuestContext& c, gp<ObjectRecord> object, const OrbitRingWork& w) {
  const int32_t y = w.centre_y.get();
  const int32_t h =
      AddWrap(w.centre_x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  return kBoxTop < y && y < kBoxBottom && kBoxLeft < h && h < kBoxRight;
}

// The parts, spread evenly from part 0's angle (the remainder of 512 / parts
// is dropped).
void PlaceParts(GuestContext& c, OrbitRingWork& w) {
  const int32_t parts = w.parts.get();
  if (parts <= 0) return;
  const uint32_t a = static_cast<uint32_t>(w.turn.get()) >> 16;
  const int32_t d = 512 / parts;
  const int32_t radius = w.radius.get();
  for (int32_t k = 0; k < parts; ++k) {
    const uint32_t angle = (a + static_cast<uint32_t>(k * d)) & kAngleMask;
    w.part[k].x = AddWrap(w.centre_x, MulWrap(kReach, MulWrap(radius, Sine(c, angle))));
    w.part[k].y = AddWrap(w.centre_y, MulWrap(kReach, MulWrap(radius, Sine(c, angle + 128))));
  }
}

void OrbitRingScatter(GuestContext& c, gp<OrbitRingWork> w);

void OrbitRingUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitRingWork> work = RingOf(object);
  OrbitRingWork& w = *work;
  if (RequestOf(work).kind.get() != 0) {
    OrbitRingScatter(c, work);
    SetEntryActive(EntryOf(work), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  const uint32_t h = static_cast<uint32_t>(w.direction.get());
  w.centre_x = AddWrap(w.centre_x, MulWrap(Sine(c, h), w.speed.get()));
  w.centre_y = AddWrap(w.centre_y, MulWrap(Sine(c, h + 128), w.speed.get()));
  const uint32_t x = WordAt(work, offsetof(OrbitRingWork, centre_x));
  c.Call(sym::ApplyLayerScroll, w.scroll_layer.get(), x, x, WordAt(work, offsetof(OrbitRingWork, centre_y)));

  GrowAndTurn(c, w);

  if (CentreInBox(c, object, w)) {
    w.seen = 1;
  } else if (w.seen.get() != 0) {
    SetEntryActive(EntryOf(work), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  w.frame_countdown = SubWrap(w.frame_countdown, 1);
  if (w.frame_countdown.get() < 0) {
    w.frame_countdown = w.frame_period.get();
    w.frame = w.frame.get() + 1 >= kFrames ? 0 : w.frame.get() + 1;
  }

  PlaceParts(c, w);
}

// ---- [scatter] --------------------------------------------------------------

constexpr uint32_t kFragmentKind = 5, kFragmentLayer = 122;
constexpr uint32_t kEffectKind = 0, kEffectLayer = 140;

// One fragment per part, linked to the player who defeated the parent when
// it was defeated by a hit, and one effect per part unless the request or
// its hitter asks for none.
void OrbitRingScatter(GuestContext& c, gp<OrbitRingWork> w) {
  const DefeatRequest r = RequestOf(w);
  const gp<ObjectRecord> object(w->object.get());
  const int32_t parts = w->parts.get();
  CreationWords& spawn = Creation(c);
  if (parts > 0) {
    spawn.kind = kFragmentKind;
    spawn.number = kFragmentLayer;
    for (int32_t k = 0; k < parts; ++k) {
      spawn.x = w->part[k].x.get();
      spawn.y = w->part[k].y.get();
      const uint32_t fragment = c.Call<uint32_t>(sym::SpawnPoolObject, kFragmentKind, kFragmentLayer);
      if (r.kind.get() == kPhaseEndedByDamage) {
        LinkKill(c, fragment, object->class_word.get(), r.hitter_word_20.get(),
                         r.hitter.get(), r.hitter_word_164.get(), r.hitter_word_176.get());
      }
    }
  }
  if (r.kind.get() == kPhaseTimedOut || r.hitter_word_20.get() != 0) return;
  spawn.kind = kEffectKind;
  spawn.number = kEffectLayer;
  for (int32_t k = 0; k < parts; ++k) {
    spawn.x = w->part[k].x.get();
    spawn.y = w->part[k].y.get();
    c.Call<uint32_t>(sym::SpawnEffect, kEffectKind, kEffectLayer, 0u);
  }
}

// ---- [drawing and release] --------------------------------------------------

constexpr uint32_t kPartSprite = 17617;  // + the frame
constexpr uint32_t kGlowSprite = 17641;
constexpr uint32_t kUnderLayer = 130;
constexpr uint32_t kRingTint = 0x707070;
constexpr uint32_t kPartPattern = 0x213C000;
constexpr uint32_t kGlowPattern = 0x2216000;
constexpr int32_t kGlowOffset = 4 * kUnit;

void OrbitRingDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OrbitRingWork> w = RingOf(object);
  const uint32_t id = kPartSprite + static_cast<uint32_t>(w->frame.get());
  const uint32_t p = static_cast<uint32_t>(BaseDrawOrder(object));
  for (int32_t k = 0; k < w->parts.get(); ++k) {
    const int32_t x = w->part[k].x.get(), y = w->part[k].y.get();
    DrawSprite(c, id, x, y, kUnderLayer);
    FlagSprite(c, DrawSprite(c, id, x, y, p), kPartPattern, kRingTint);
    const int32_t gx = SubWrap(x, kGlowOffset), gy = SubWrap(y, kGlowOffset);
    FlagSprite(c, DrawSprite(c, kGlowSprite, gx, gy, kUnderLayer), kGlowPattern);
    FlagSprite(c, DrawSprite(c, kGlowSprite, gx, gy, p), kGlowPattern);
  }
}

void ReleaseListedEntryD(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(OrbitRingWork, entry));
}

}  // namespace orbit_ring

XRT_GUEST_ROUTINE(sym::OrbitRingInit, orbit_ring::OrbitRingInit);
XRT_GUEST_ROUTINE(sym::OrbitRingUpdate, orbit_ring::OrbitRingUpdate);
XRT_GUEST_ROUTINE(sym::OrbitRingDraw, orbit_ring::OrbitRingDraw);
XRT_GUEST_ROUTINE(sym::OrbitRingScatter, orbit_ring::OrbitRingScatter);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryD, orbit_ring::ReleaseListedEntryD);

}  // namespace orvane::module
