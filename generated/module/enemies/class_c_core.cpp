// Class C, the core of a large composite enemy: its set-up (hit points by
// mode, the gauge, the companion object, its task manager and the first two
// tasks, three hit boxes), the update that tints the enemy and draws the
// death overlay, the hit routine with the death sequence, the task
// manager's main routine that shows the gauge and removes the core below
// the playfield, the release and the switch of its hit boxes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace class_c_core {
namespace {

constexpr uint32_t kCoreCategory = 5;
constexpr uint32_t kCoreCompanionKind = 131;
constexpr uint32_t kCoreCompanionWord = 3;  // the companion's spawn word +12: the core
constexpr uint32_t kCoreHitLayer = 1;
constexpr uint32_t kCoreBoxFlags = 1;
constexpr int32_t kCoreHitPoints[3] = {19488, 30624, 38048};  // modes 0 to 2
constexpr int32_t kCoreLeaveBelowY = 512 * kUnit;
constexpr uint32_t kCoreOverlaySprite = 368;
constexpr uint32_t kCoreOverlayDepth = 137;
constexpr uint32_t kCoreOverlayColumns = 8, kCoreOverlayCells = 80;
constexpr int32_t kCoreOverlayCell = 32 * kUnit;
constexpr uint32_t kCoreOverlayColour = 0xFFFFFF;
constexpr uint32_t kCoreRequestValue = 176;
constexpr uint32_t kCoreRequestMode = 1;

// The three boxes around the core: the centre's offsets (16.16) and the
// extents to the right, left, down and up.
struct CoreBox {
  int32_t offset_x, offset_y;
  int32_t right, left, down, up;
};
constexpr CoreBox kCoreBoxes[UnitCCoreWork::kBoxes] = {
    {0, -44 * kUnit, 8, 8, 32, 16},
    {0, 0, 136, 136, 8, 8},
    {0, 0, 72, 72, 16, 24},
};

// The body the core carries starts at speed 5, with its ten parts' drift
// angles.
constexpr int32_t kCoreStartSpeed = 5;
constexpr uint32_t kCorePartDriftAngles[UnitCCoreWork::kParts] = {256, 300, 308, 300, 308, 300, 352, 344, 256, 256};
// The position goes into the trail and the first two points of the
// unshifted trail.
constexpr uint32_t kCoreUnshiftedCopies = 2;

gp<UnitCCoreWork> CoreWorkOf(uint32_t object) { return gp<UnitCCoreWork>(gp<ObjectRecord>(object)->work_address.get()); }

void StartCoreCompanion(GuestContext& c, uint32_t object) {
  StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
  const gp<be<uint32_t>> spawn = frame.Alloc<be<uint32_t>>(sizeof(ObjectRecord::parameters) / 4);
  spawn[kCoreCompanionWord] = object;
  c.Call<uint32_t>(sym::StartListedObject, kCoreCompanionKind, 0u, 0u, spawn.address());
}

// The boxes follow the core's position and deal its start hit points.
void LayOutCoreBoxes(gp<UnitCCoreWork> work, gp<HitEntry> entry) {
  for (uint32_t k = 0; k < UnitCCoreWork::kBoxes; ++k) {
    const gp<HitShape> box = LayoutCell(entry, k);
    if (!box) continue;
    const CoreBox& b = kCoreBoxes[k];
    HitShapeParams& p = box->params;
    p.position = work.address() + static_cast<uint32_t>(offsetof(UnitCCoreWork, x));
    p.flags = kCoreBoxFlags;
    p.value = static_cast<uint32_t>(work->start_hit_points.get());
    p.offset_word_x = static_cast<uint32_t>(b.offset_x);
    p.offset_word_y = static_cast<uint32_t>(b.offset_y);
    p.extent_right = b.right;
    p.extent_left = b.left;
    p.extent_down = b.down;
    p.extent_up = b.up;
  }
}

void UnitCInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<UnitCCoreWork> work(TakeWorkOrLeave(c, object, kUnitCWorkSize, sym::UnitCInit));
  if (!work) return;
  UnitCCoreWork& w = *work;
  std::memset(c.Data<uint8_t>(sym::UnitCClearedBytes).get(), 0, 8);
  object->class_word = kCoreCategory;
  w.speed = kCoreStartSpeed;
  w.object = o;
  w.mode = GameBlock::Current(c)->mode.get();

  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::UnitCControl));
  w.task_manager = manager;
  ResetGauge(c);
  StartCoreCompanion(c, o);
  w.blink_enable = 1;

  if (w.mode.get() < std::size(kCoreHitPoints)) w.hit_points = kCoreHitPoints[w.mode.get()];
  w.start_hit_points = w.hit_points.get();
  w.low_hit_points = w.hit_points.get() / 4;

  // Without a task manager (all ten in use) no task is started on it.
  if (manager != 0) {
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::UnitCTaskStarterB), 0u);
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::UnitCTaskStarterA), 0u);
  }

  w.x = object->x.get();
  w.y = object->y.get();
  for (auto& point : w.trail) {
    point[0] = object->x.get();
    point[1] = object->y.get();
  }
  for (uint32_t k = 0; k < kCoreUnshiftedCopies; ++k) {
    w.unshifted_trail[k][0] = object->x.get();
    w.unshifted_trail[k][1] = object->y.get();
  }
  w.layer = 2;
  object->draw_order = 130;
  w.spawn_words[0] = SpawnParameter(object, 3).get();
  w.spawn_words[1] = SpawnParameter(object, 4).get();
  object->update = c.Address(sym::UnitCUpdate);
  object->release = c.Address(sym::UnitCRelease);

  // The boxes stay inactive until the composite's tasks switch them on.
  // Without room for them the core gives up its set-up and goes with the
  // next frame step.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, UnitCCoreWork::kBoxes, kCoreHitLayer));
  if (!entry) {
    c.Call(sym::EnlistObject, o);
    return;
  }
  w.entry = entry.address();
  entry->context = o;
  entry->handler = c.Address(sym::UnitCHit);
  LayOutCoreBoxes(work, entry);

  for (uint32_t k = 0; k < UnitCCoreWork::kParts; ++k) w.parts[k].slots[0].drift_angle = kCorePartDriftAngles[k];
  w.body_animations[0].frame = 0;
  w.body_animations[1].frame = 3;
  w.word_68 = 0;
  w.word_72 = 3;
  w.word_76 = 3;
}

void UnitCSetHitActive(GuestContext&, uint32_t object, uint32_t value) {
  SetEntryActive(gp<HitEntry>(CoreWorkOf(object)->entry), value);
}

// A hit shows as a flash on every second hit frame; below a quarter of its
// hit points the enemy blinks red on 2 frames of 16.
void TintCore(GuestContext& c, UnitCCoreWork& w) {
  const uint32_t flags = TakeHitContactFlags(gp<HitEntry>(w.entry));
  w.tint = kPartColour;
  if ((flags & kCellHitFlags) != 0) {
    w.hit_frame = 0;
    const uint32_t count = w.flash_counter;
    w.flash_counter = count + 1;
    if ((count & 1) != 0) w.tint = kHitFlashColour;
  } else if (w.hit_points.get() < w.low_hit_points.get() && (Word(c, sym::StageFrameCounter).get() & 14) == 0 &&
             (w.blink_enable.get() != 0 || w.overlay_level.get() == 0)) {
    w.tint = kLowHealthColour;
  }
}

// The full-screen overlay of the death: an 8 x 10 grid of cells placed by
// their corners.
void DrawCoreOverlay(GuestContext& c, const UnitCCoreWork& w) {
  const uint32_t mode = kAdditivePatternB | (w.overlay_level.get() & 0xFF) << kFadeShift;
  for (uint32_t i = 0; i < kCoreOverlayCells; ++i) {
    const int32_t x = static_cast<int32_t>(i % kCoreOverlayColumns) * kCoreOverlayCell;
    const int32_t y = static_cast<int32_t>(i / kCoreOverlayColumns) * kCoreOverlayCell;
    const gp<SpriteCommand> cell = DrawSprite(c, kCoreOverlaySprite, x, y, kCoreOverlayDepth);
    FlagSprite(c, cell, mode, kCoreOverlayColour);
    PlaceByCorner(cell);
  }
}

void UnitCUpdate(GuestContext& c, uint32_t object) {
  UnitCCoreWork& w = *CoreWorkOf(object);
  if (w.dead.get() == 0) TintCore(c, w);
  if (w.overlay_level.get() != 0) DrawCoreOverlay(c, w);
}

// The bullet cancel of the death: through the request word for a hitter
// with a chain word in the request modes, else plainly.
void RequestCoreCancel(GuestContext& c, gp<ObjectRecord> object, const UnitCCoreWork& w) {
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  const bool request_mode = Build().boss_core_request_any_mode ? mode != 0 : mode == kCoreRequestMode;
  if (w.hitter_word.get() != 0 && request_mode) {
    RequestBulletCancel(c, kCoreRequestValue, w.hitter.get(), w.hitter_word.get(), object->free_words[1].get());
    return;
  }
  ApplyBulletRequest(c, kCoreRequestValue, 0);
}

uint32_t UnitCHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t object_address) {
  const gp<ObjectRecord> object(object_address);
  const gp<HitRecord> hit(hit_address);
  UnitCCoreWork& w = *CoreWorkOf(object_address);
  w.hit_frame = 1;
  if (w.dying.get() != 0 || w.hit_points.get() <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.invulnerable.get() != 0 || w.hit_points.get() > 0) return 1;

  w.dying = 1;
  const uint32_t h = hit->source;
  const HitSource from = HitSourceOf(h);
  w.hitter_word = from.value;
  w.hitter = h;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;

  AwardKill(c, object_address, hit_address, Word(c, sym::UnitCKillScores, w.mode).get());

  w.dead = 1;
  w.hit_points = 0;
  w.overlay_level = 1;
  UnitCSetHitActive(c, object_address, 0);
  RequestCoreCancel(c, object, w);

  w.end_task_started = 1;
  if (const uint32_t manager = w.task_manager) {
    EndAllPhaseTasks(c, manager);
    c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::UnitCEndTask), 0u);
  }
  return 0;  // the box that took the killing hit is disabled
}

void UnitCControl(GuestContext& c, uint32_t object, uint32_t, uint32_t) {
  const UnitCCoreWork& w = *CoreWorkOf(object);
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  gauge.values[0] = w.hit_points.get();
  gauge.maxima[0] = w.start_hit_points.get();
  if (w.y.get() > kCoreLeaveBelowY) {
    UnitCSetHitActive(c, object, 0);
    c.Call(sym::EnlistObject, object);
  }
}

void UnitCRelease(GuestContext& c, gp<ObjectRecord> object) { RemoveChildEntry(c, object, offsetof(UnitCCoreWork, entry)); }

}  // namespace
}  // namespace class_c_core

XRT_GUEST_ROUTINE(sym::UnitCInit, class_c_core::UnitCInit);
XRT_GUEST_ROUTINE(sym::UnitCUpdate, class_c_core::UnitCUpdate);
XRT_GUEST_ROUTINE(sym::UnitCRelease, class_c_core::UnitCRelease);
XRT_GUEST_ROUTINE(sym::UnitCHit, class_c_core::UnitCHit);
XRT_GUEST_ROUTINE(sym::UnitCControl, class_c_core::UnitCControl);
XRT_GUEST_ROUTINE(sym::UnitCSetHitActive, class_c_core::UnitCSetHitActive);

}  // namespace orvane::module
