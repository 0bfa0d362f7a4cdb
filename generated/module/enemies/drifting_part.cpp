// The drifting part: a shrinking orb that flies straight along its spawn
// heading and drifts with the module's horizontal drift. In mode 1 it pops
// at a screen edge with a burst back into the screen; in mode 2 it fires
// turning twin shots and pops at the top. It leaves silently once it has
// been inside the visible area and left it, and breaks up quietly when the
// parent's second link record or either player's end signal ends it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/part_objects.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace drifting_part {
namespace {

// The spawn words: speed, heading, first size step, and in mode 0 the
// frames before the first size step and the sprites' priority adjustment.
constexpr uint32_t kSpeedParameter = 4;
constexpr uint32_t kHeadingParameter = 5;
constexpr uint32_t kSizeParameter = 6;
constexpr uint32_t kFirstShrinkParameter = 7;
constexpr uint32_t kDepthAdjustParameter = 8;

constexpr int32_t kDepthBase = 100;
constexpr uint32_t kListGroup = 21;
constexpr uint32_t kListShape = 31;
constexpr int32_t kEntrySize = 14;
constexpr uint32_t kPartColour = 0x00808080;

constexpr int32_t kSmallestStep = 16;
constexpr int32_t kMode1FirstShrink = 16;
constexpr int32_t kMode0ShrinkPeriod = 1, kMode1ShrinkPeriod = 2;
constexpr int32_t kMode2FirstShot = 16, kMode2ShotPeriod = 2, kMode2ShotTurn = 4;

// Mode 1's pop: the edge lines and the burst's heading back into the screen
// from each edge, in the order the tests are made (a later one wins).
struct EdgeTest {
  bool vertical;  // tests y, else x
  bool at_least;  // position >= line, else <= line
  int32_t line;
  uint32_t burst_heading;
};
constexpr EdgeTest kEdges[] = {
    {false, false, 8 * kUnit, 128},
    {false, true, 232 * kUnit, 384},
    {true, false, 16 * kUnit, 0},
    {true, true, 352 * kUnit, 256},
};
constexpr uint32_t kEdgeBurstTemplate = 44;
constexpr int32_t kEdgeBurstSpeed = -40;

constexpr uint32_t kTwinShotTemplate = 45;
constexpr int32_t kTwinShotRadius = 384;
constexpr int32_t kTwinShotSlowSpeed = -25;
constexpr int32_t kTopLine = 16 * kUnit;
constexpr uint32_t kTopPopTemplate = 48;

constexpr uint32_t kCorePriority = 210;
constexpr uint32_t kGlowPriority = 211;
constexpr uint32_t kGlowStrip = 372;
constexpr int32_t kLastGlow = 47;
constexpr uint32_t kGlowPattern = 0x02218000;
constexpr uint32_t kGlowColour = 0x00FF00FF;

gp<DriftPartWork> WorkOf(gp<ObjectRecord> object) { return gp<DriftPartWork>(object->work_address); }

bool StrongFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// Whether the parent or either player ends the part.
bool EndGate(const GuestContext& c, const DriftPartWork& w) {
  const GameBlock game = GameBlock::Current(c);
  return PartEndLinkOf(w.parent_work, PartEndLink::kSecond)->enabled != 0 || game.player(0)->end_signal.get() != 0 ||
         game.player(1)->end_signal.get() != 0;
}

// The edge the part has reached in mode 1, 0 for none.
uint32_t EdgeReached(const DriftPartWork& w) {
  uint32_t edge = 0;
  for (uint32_t k = 0; k < std::size(kEdges); ++k) {
    const EdgeTest& t = kEdges[k];
    const int32_t v = t.vertical ? w.y.get() : w.x.get();
    if (t.at_least ? v >= t.line : v <= t.line) edge = k + 1;
  }
  return edge;
}

void FireTwinShots(GuestContext& c, gp<ObjectRecord> object, const DriftPartWork& w) {
  const bool strong = StrongFire(c);
  const int32_t speed =
      strong ? SubWrap(0, static_cast<int32_t>(Word(c, sym::ShotParamWord).get())) : kTwinShotSlowSpeed;
  for (const uint32_t turn : {128u, static_cast<uint32_t>(-128)}) {
    const uint32_t b = (w.shot_angle.get() + turn) & kAngleMask;
    const int32_t x = AddWrap(w.x, MulWrap(kTwinShotRadius, Sine(c, b)));
    const int32_t y = AddWrap(w.y, MulWrap(kTwinShotRadius, Sine(c, b + 128)));
    c.Call(sym::FireEnemyBulletVariant3, object, kTwinShotTemplate, x, y, speed, w.heading.get(), 1u, 16u, 4u, 1u);
  }
}

// ---- routines ---------------------------------------------------------------

void DriftPartInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftPartWork> work(TakeWorkOrLeave(c, object, DriftPartWork::kSize, sym::DriftPartInit));
  if (!work) return;
  DriftPartWork& w = *work;

  w.owner = object.address();
  // A full list gives no record: the part flies on without hit boxes.
  const gp<HitEntry> list(c.Call<uint32_t>(sym::AddSpriteToList, 1u, kListGroup));
  w.list_record = list.address();
  if (list) {
    list->enabled = 1;
    if (const gp<HitShape> entry(list->first_shape); entry) {
      entry->params.flags = kListShape;
      entry->params.extent_right = kEntrySize;
      entry->params.extent_left = kEntrySize;
      entry->params.extent_down = kEntrySize;
      entry->params.extent_up = kEntrySize;
      entry->params.position = work.address() + offsetof(DriftPartWork, x);
    }
  }
  w.entry_size = kEntrySize;

  w.parent_work = ParentWorkAtSetUp(object);
  w.x = object->x.get();
  w.y = object->y.get();
  w.move_speed = static_cast<int32_t>(SpawnParameter(object, kSpeedParameter).get());
  w.heading = SpawnParameter(object, kHeadingParameter).get();
  w.size_step = static_cast<int32_t>(SpawnParameter(object, kSizeParameter).get());
  w.colour = kPartColour;
  object->draw_order = kDepthBase;
  w.mode = GameBlock::Current(c)->mode.get();
  switch (w.mode.get()) {
    case 0:
      w.shrink_countdown = static_cast<int32_t>(SpawnParameter(object, kFirstShrinkParameter).get());
      w.shrink_period = kMode0ShrinkPeriod;
      w.draw_depth_adjust = static_cast<int32_t>(SpawnParameter(object, kDepthAdjustParameter).get());
      break;
    case 1:
      w.shrink_countdown = kMode1FirstShrink;
      w.shrink_period = kMode1ShrinkPeriod;
      break;
    case 2:
      w.shot_countdown = kMode2FirstShot;
      w.shot_period = kMode2ShotPeriod;
      w.shot_angle = w.heading.get();
      w.shot_angle_step = kMode2ShotTurn;
      break;
    default:
      break;
  }

  SetClassRoutines(c, object, sym::DriftPartUpdate, sym::DriftPartDraw, sym::DriftPartRelease);
}

void DriftPartUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftPartWork> work = WorkOf(object);
  DriftPartWork& w = *work;
  if (EndGate(c, w)) {
    PartBreakStepB(c, work, 1);
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.colour = kPartColour;

  if (w.mode != 2) {
    if (IntervalStep(w.shrink_countdown, w.shrink_period)) {
      w.size_step = std::max(SubWrap(w.size_step, 1), kSmallestStep);
    }
  }

  const uint32_t a = w.heading.get() & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(w.move_speed, Sine(c, a)));
  w.y = AddWrap(w.y, MulWrap(w.move_speed, Sine(c, a + 128)));
  if (!ModulePaused(c)) {
    w.x = AddWrap(w.x, static_cast<int32_t>(Word(c, sym::DriftTable, w.drift_index).get()));
  }

  const bool strong = StrongFire(c);
  if (w.mode == 1) {
    if (const uint32_t edge = EdgeReached(w); edge != 0) {
      PartBreakStepB(c, work, 0);
      c.Call(sym::FireEnemyBullet, object, kEdgeBurstTemplate, w.x.get(), w.y.get(), kEdgeBurstSpeed,
             kEdges[edge - 1].burst_heading, strong ? 4u : 2u, strong ? 64u : 128u, 1u);
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  if (w.mode == 2) {
    w.shot_angle = w.shot_angle.get() + static_cast<uint32_t>(w.shot_angle_step.get());
    if (IntervalStepPastZero(w.shot_countdown, w.shot_period) &&
        (strong || c.Call<uint32_t>(sym::RandomInt, 3u) == 0)) {
      FireTwinShots(c, object, w);
    }
    if (w.y.get() <= kTopLine) {
      PartBreakStepB(c, work, 0);
      if (strong) {
        const int32_t speed = SubWrap(8, static_cast<int32_t>(Word(c, sym::ShotParamWord).get()));
        c.Call(sym::FireEnemyBullet, object, kTopPopTemplate, w.x.get(), w.y.get(), speed, 0u, 6u, 42u, 2u);
      }
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  if (PartHasLeft(c, object, w.x, w.y, w.shown)) {
    if (const gp<HitEntry> list(w.list_record); list) list->enabled = 0;
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (const gp<HitEntry> list(w.list_record); list) {
    if (const gp<HitShape> entry(list->first_shape); entry) {
      const int32_t size = w.entry_size.get() / 3;
      entry->params.extent_right = size;
      entry->params.extent_left = size;
      entry->params.extent_down = size;
      entry->params.extent_up = size;
    }
  }
}

void DriftPartDraw(GuestContext& c, gp<ObjectRecord> object) {
  DriftPartWork& w = *WorkOf(object);
  const int32_t t = w.size_step.get();
  const PartCore core = PartCoreSprite(c, t, w.loop_timer, w.loop_frame, 1, true, w.x, w.y);
  const uint32_t adjust = static_cast<uint32_t>(w.draw_depth_adjust.get());
  if (const gp<SpriteCommand> s = DrawSprite(c, core.id, core.x, core.y, kCorePriority + adjust); s) {
    s->colour = w.colour.get();
  }
  const uint32_t glow = kGlowStrip + static_cast<uint32_t>(std::min(AddWrap(t, 8), kLastGlow));
  FlagSprite(c, DrawSprite(c, glow, w.x, w.y, kGlowPriority + adjust), kGlowPattern, kGlowColour);
}

// A full return list can't take the record back: it is switched off, so
// that no hit reaches the part's freed work area.
void DriftPartRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, gp<HitEntry>(WorkOf(object)->list_record));
}

}  // namespace
}  // namespace drifting_part

XRT_GUEST_ROUTINE(sym::DriftPartInit, drifting_part::DriftPartInit);
XRT_GUEST_ROUTINE(sym::DriftPartUpdate, drifting_part::DriftPartUpdate);
XRT_GUEST_ROUTINE(sym::DriftPartDraw, drifting_part::DriftPartDraw);
XRT_GUEST_ROUTINE(sym::DriftPartRelease, drifting_part::DriftPartRelease);

}  // namespace orvane::module
